// The normal view's input mapping: each of its rows by gamepad and by keypad key, the "No file"
// screen, several rows in one call, and the ways into the other views.
#include "zortsr/views.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/keyboard.h"
#include "tests/zortsr/display_path.h"
#include "zortsr/keypad.h"

namespace {

using Pad = std::vector<std::pair<GamepadInput, GamepadInputState>>;
// The first value says whether the input is active, the second is its held byte: {1, 0} is a press
// seen for the first time and {1, 1} one that continues.
constexpr GamepadInputState kNewPress = {1, 0};
constexpr GamepadInputState kHeld = {1, 1};
// It must differ from 0 and from the keys the rows store, so that a row which clears PendingKey,
// as Stop does, can be told from one that does not touch it.
constexpr uint16_t kNoPendingKey = 0x1111;  // stands for "left as it was"

const std::string kLines[4] = {"B", "A", "TNN", "N"};

// The views wired to the display path's modules, with a track known: directory, band, album.
class ViewsBench {
 public:
  // Members are built in declaration order, so path exists by the time task(), screen() and pad()
  // reach into it, and panels exists before views takes it. The body then gives each field that a
  // row may change a recognisable starting value: all five track slots are filled, PendingKey
  // holds the sentinel and NewPacket is 1, so that both a change and the lack of one can be seen.
  ViewsBench()
      : path(20, 4, kLines),
        panels(path.host->config, task(), screen(), pad(), path.host->lcd),
        views(task(), screen(), pad(), panels) {
    task().SetViewHandlers(&views);
    screen().MediaDirectory.Assign("C:\\MUSIC");
    for (SlotText* slot : {&screen().BandText, &screen().PreviousBandText}) slot->Assign("Band");
    for (SlotText* slot : {&screen().AlbumText, &screen().PreviousAlbumText}) {
      slot->Assign("Album");
    }
    task().PendingKey = kNoPendingKey;
    pad().state.NewPacket = 1;
  }

  BackgroundTask& task() { return path.host->task; }
  PlayerScreen& screen() { return path.host->screen; }
  GamepadDecoder& pad() { return path.host->gamepad; }

  // Calls the mapping directly, without the task and its phases, and therefore clears CapturedKey
  // itself as the task would after an input phase. The gamepad states are not reset: an input set
  // by one call keeps its state in the next until it is listed again, so Map({}, 0) repeats the
  // previous pad state with no key.
  void Map(const Pad& inputs, uint16_t key) {
    for (const auto& [input, state] : inputs) pad().TaskInput(input) = state;
    task().CapturedKey = key;
    views.MapNormalInput();
    task().CapturedKey = 0;
  }
  // Empties the keyboard buffer as it reads, so successive calls in one test each see just the
  // keys typed in between.
  std::vector<uint16_t> KeysInBuffer() {
    std::vector<uint16_t> keys;
    while (KeyWaiting()) keys.push_back(ReadKey());
    return keys;
  }
  // Not the opposite of TrackSlotsKept: if just some of the five slots were emptied, both return
  // false, so a row that clears them partly fails whichever of the two it is checked against.
  bool TrackSlotsEmpty() const {
    const PlayerScreen& s = path.host->screen;
    return s.MediaDirectory.Empty() && s.BandText.Empty() && s.AlbumText.Empty() &&
           s.PreviousBandText.Empty() && s.PreviousAlbumText.Empty();
  }
  bool TrackSlotsKept() const {
    const PlayerScreen& s = path.host->screen;
    return s.MediaDirectory.Equals("C:\\MUSIC") && s.BandText.Equals("Band") &&
           s.AlbumText.Equals("Album") && s.PreviousBandText.Equals("Band") &&
           s.PreviousAlbumText.Equals("Album");
  }

  test::DisplayPath path;
  Panels panels;
  ViewInputs views;
};

// One row of the mapping with its full expected outcome. The fields after key list the effects
// that must be absent as well as those that must occur, so a row that does too much fails too.
struct MappingRow {
  const char* name;
  Pad pad;       // the gamepad condition of the row
  uint16_t key;  // or the keypad key; 0: the row has none
  std::vector<uint16_t> typed;
  uint16_t pending;  // kNoPendingKey: not set
  bool emptiesTrackSlots;
  bool forgetsPacket;
  uint8_t displayMode;
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter, so a
// failure shows the row's name and not a dump of its fields.
void PrintTo(const MappingRow& row, std::ostream* out) {
  *out << row.name;
}

// Each row alone, by its gamepad condition and then by its key.
class NormalMapping : public testing::TestWithParam<MappingRow> {};

// Compares against the starting values set by the ViewsBench constructor, so it needs a fresh
// bench and a single Map call before it. Reading the keys empties the buffer.
void ExpectRowActed(ViewsBench& bench, const MappingRow& row) {
  EXPECT_EQ(bench.KeysInBuffer(), row.typed);
  EXPECT_EQ(bench.task().PendingKey, row.pending);
  EXPECT_TRUE(row.emptiesTrackSlots ? bench.TrackSlotsEmpty() : bench.TrackSlotsKept());
  EXPECT_EQ(bench.pad().state.NewPacket, row.forgetsPacket ? 0 : 1);
  EXPECT_EQ(bench.task().DisplayMode, row.displayMode);
}

TEST_P(NormalMapping, ByGamepad) {
  ViewsBench bench;
  bench.Map(GetParam().pad, 0);
  ExpectRowActed(bench, GetParam());
}

// The pad list is empty, so the key alone must give the same outcome as the gamepad condition did
// in ByGamepad. This needs a nonzero key in every row of the table, since 0 means that no key was
// captured.
TEST_P(NormalMapping, ByKeypad) {
  ViewsBench bench;
  bench.Map({}, GetParam().key);
  ExpectRowActed(bench, GetParam());
}

// The inputs that the three Select rows need without making the track rows act.
const Pad kMixerChord = {{GamepadInput::kSelect, kHeld},
                         {GamepadInput::kPrevTrack, kHeld},
                         {GamepadInput::kNextTrack, kHeld},
                         {GamepadInput::kStop, kHeld},
                         {GamepadInput::kPlay, kHeld}};

// Thirteen rows run through both tests, which makes 26 cases, named by the lambda at the end;
// GoogleTest requires these names to be unique. Stop and the four disc and directory rows all type
// Esc (0x011B) and empty the track slots, but they differ in PendingKey: Stop sets it to 0, while
// the others leave their own keypad key there for the task to push once the player screen has
// gone. The same code can play two parts: 0x4E2B is what NextTrack types for the player and also
// the keypad key that triggers NextDisc.
INSTANTIATE_TEST_SUITE_P(
    Rows, NormalMapping,
    testing::Values(MappingRow{"LeftHeld",
                               {{GamepadInput::kLeft, kHeld}},
                               0x4F31,
                               {0x7300},
                               kNoPendingKey,
                               false,
                               false,
                               kNormalView},
                    MappingRow{"RightHeld",
                               {{GamepadInput::kRight, kHeld}},
                               0x5133,
                               {0x4DE0},
                               kNoPendingKey,
                               false,
                               false,
                               kNormalView},
                    MappingRow{"Start",
                               {{GamepadInput::kStart, kNewPress}},
                               0x5032,
                               {0x1970},
                               kNoPendingKey,
                               false,
                               false,
                               kNormalView},
                    MappingRow{"PrevTrack",
                               {{GamepadInput::kPrevTrack, kNewPress}},
                               0x4B34,
                               {0x0C2D},
                               kNoPendingKey,
                               false,
                               false,
                               kNormalView},
                    MappingRow{"NextTrack",
                               {{GamepadInput::kNextTrack, kNewPress}},
                               0x4D36,
                               {0x4E2B},
                               kNoPendingKey,
                               false,
                               false,
                               kNormalView},
                    MappingRow{"Stop",
                               {{GamepadInput::kStop, kNewPress}},
                               0x4C35,
                               {0x011B},
                               0,
                               true,
                               false,
                               kNormalView},
                    MappingRow{"PrevDisc",
                               {{GamepadInput::kPrevDisc, kNewPress}},
                               0x4A2D,
                               {0x011B},
                               0x4A2D,
                               true,
                               true,
                               kNormalView},
                    MappingRow{"NextDisc",
                               {{GamepadInput::kNextDisc, kNewPress}},
                               0x4E2B,
                               {0x011B},
                               0x4E2B,
                               true,
                               true,
                               kNormalView},
                    MappingRow{"PrevDir",
                               {{GamepadInput::kPrevDir, kNewPress}},
                               0xE02F,
                               {0x011B},
                               0xE02F,
                               true,
                               true,
                               kNormalView},
                    MappingRow{"NextDir",
                               {{GamepadInput::kNextDir, kNewPress}},
                               0x372A,
                               {0x011B},
                               0x372A,
                               true,
                               true,
                               kNormalView},
                    MappingRow{
                        "Mixer", kMixerChord, 0x532E, {}, kNoPendingKey, false, false, kMixerView},
                    MappingRow{"Lyrics",
                               {{GamepadInput::kSelect, kHeld}, {GamepadInput::kDown, kHeld}},
                               0x4838,
                               {},
                               kNoPendingKey,
                               false,
                               false,
                               kLyricsPanel},
                    MappingRow{"Description",
                               {{GamepadInput::kSelect, kHeld}, {GamepadInput::kUp, kHeld}},
                               0x4737,
                               {},
                               kNoPendingKey,
                               false,
                               false,
                               kDescriptionPanel}),
    [](const auto& info) { return std::string(info.param.name); });

struct PadCase {
  const char* name;
  Pad pad;
  std::vector<uint16_t> typed;
  uint8_t displayMode;
};

// Conditions just short of a row's: a held button, Select not yet held, a chord without Play.
TEST(NormalMapping, GamepadConditionsThatDoNotAct) {
  // SelectJustPressed differs from the Lyrics row just in Select's held byte, 0 where the row
  // needs 1. ChordWithoutPlay keeps its track buttons held and not newly pressed, because a new
  // press would make the PrevTrack, NextTrack and Stop rows type keys of their own.
  const PadCase cases[] = {
      {"StartHeld", {{GamepadInput::kStart, kHeld}}, {}, kNormalView},
      {"PrevTrackHeld", {{GamepadInput::kPrevTrack, kHeld}}, {}, kNormalView},
      {"StopHeld", {{GamepadInput::kStop, kHeld}}, {}, kNormalView},
      {"NextDiscHeld", {{GamepadInput::kNextDisc, kHeld}}, {}, kNormalView},
      {"LeftReleasedButHeldByte", {{GamepadInput::kLeft, {0, 1}}}, {}, kNormalView},
      {"SelectJustPressed",
       {{GamepadInput::kSelect, kNewPress}, {GamepadInput::kDown, kHeld}},
       {},
       kNormalView},
      {"ChordWithoutPlay",
       {{GamepadInput::kSelect, kHeld},
        {GamepadInput::kPrevTrack, kHeld},
        {GamepadInput::kNextTrack, kHeld},
        {GamepadInput::kStop, kHeld}},
       {},
       kNormalView},
      {"DownWithoutSelect", {{GamepadInput::kDown, kNewPress}}, {}, kNormalView},
  };
  // Each case gets its own bench, because pad states set by Map would carry over into the next
  // case.
  for (const PadCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViewsBench bench;
    bench.Map(c.pad, 0);
    EXPECT_EQ(bench.KeysInBuffer(), c.typed);
    EXPECT_EQ(bench.task().DisplayMode, c.displayMode);
    EXPECT_TRUE(bench.TrackSlotsKept());
    EXPECT_EQ(bench.task().PendingKey, kNoPendingKey);
  }
}

// The first call types 0x7300 for Left and 0x1970 for Start. In the second both are held, and Left
// alone types again. The third lists no inputs, so both stay held and Left types once more: four
// keys in all.
TEST(NormalMapping, LeftRepeatsWhileHeldStartOncePerPress) {
  ViewsBench bench;
  bench.Map({{GamepadInput::kLeft, kNewPress}, {GamepadInput::kStart, kNewPress}}, 0);
  bench.Map({{GamepadInput::kLeft, kHeld}, {GamepadInput::kStart, kHeld}}, 0);
  bench.Map({}, 0);
  EXPECT_EQ(bench.KeysInBuffer(), (std::vector<uint16_t>{0x7300, 0x1970, 0x7300, 0x7300}));
}

// Rows act in table order, each on its own: a later row can undo what an earlier one set.
TEST(NormalMapping, SeveralRowsInOneCall) {
  ViewsBench bench;
  // Puts up the "No file" screen with a count above zero, which makes the mapping type 0x1970 at
  // the end of each call, whatever the inputs do.
  bench.path.player.PutText(4, 34, "No file");
  bench.path.player.PutText(7, 39, "3");
  bench.Map({{GamepadInput::kLeft, kHeld}, {GamepadInput::kRight, kNewPress}}, 0x5032);
  // Left, Right, the Start row through its key 0x5032, then the "No file" row: the last two both
  // type 0x1970, so the code appears twice.
  EXPECT_EQ(bench.KeysInBuffer(), (std::vector<uint16_t>{0x7300, 0x4DE0, 0x1970, 0x1970}));

  // Left and Right must be released explicitly, since Map would otherwise leave them active and
  // they would type again. Stop acts through its key and PrevDisc through the pad; each types Esc,
  // so the keys alone do not show which ran first. PendingKey does: it would end as 0 if Stop came
  // last.
  bench.Map({{GamepadInput::kLeft, {0, 0}},
             {GamepadInput::kRight, {0, 0}},
             {GamepadInput::kPrevDisc, kNewPress}},
            0x4C35);
  EXPECT_EQ(bench.KeysInBuffer(), (std::vector<uint16_t>{0x011B, 0x011B, 0x1970}));
  EXPECT_EQ(bench.task().PendingKey, 0x4A2D) << "Stop cleared it, PrevDisc set it";
}

struct ScreenCase {
  const char* name;
  std::string row4;  // from column 34
  char count;        // row 7, column 39
  bool typesP;
};

// The text must match exactly, including case and starting column, and the count must be a
// character above '0': '1' and 'A' act, '0' and a blank do not. No input is given, so the two Map
// calls also show that the row repeats for as long as the screen stays, with two keys expected and
// not one.
TEST(NormalMapping, NoFileScreenTypesPOnEveryCall) {
  const ScreenCase cases[] = {
      {"NoFileAndCount", "No file", '1', true}, {"CountAboveDigits", "No file", 'A', true},
      {"CountZero", "No file", '0', false},     {"CountBlank", "No file", ' ', false},
      {"OtherCase", "No File", '1', false},     {"OtherText", "No fil_", '1', false},
      {"ShiftedText", " No file", '1', false},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViewsBench bench;
    bench.path.player.PutText(4, 34, c.row4);
    bench.path.player.PutText(7, 39, std::string(1, c.count));
    bench.Map({}, 0);
    bench.Map({}, 0);
    const std::vector<uint16_t> typed = {0x1970, 0x1970};
    EXPECT_EQ(bench.KeysInBuffer(), c.typesP ? typed : std::vector<uint16_t>{});
  }
}

TEST(NormalMapping, EnteringTheMixerClearsTheLcdAndTheMixerTexts) {
  ViewsBench bench;
  bench.path.host->lcd.LcdSendText(View("Track title"));
  // The texts are filled first, since empty ones would pass the check below even if entering the
  // mixer cleared nothing.
  for (MixerText& text : bench.screen().MixerTexts) text.Assign("100");
  bench.Map({}, 0x532E);
  // LCD bytes take simulated time to go out, so the display is read after they have arrived.
  bench.path.Settle();
  EXPECT_EQ(bench.task().DisplayMode, kMixerView);
  for (const MixerText& text : bench.screen().MixerTexts) EXPECT_TRUE(text.Empty());
  EXPECT_EQ(bench.path.lcd.RenderRow(1), std::string(20, ' '));
}

TEST(NormalMapping, PanelsOpenWithTheirFiles) {
  ViewsBench bench;
  bench.screen().TrackNumber.Assign("07");
  // The file lies in the bench's MediaDirectory and is named after TrackNumber. It is stored in
  // upper case while the panel asks for "07.lyr", so the lookup must ignore case for the text to
  // be found.
  bench.path.pc.Dos().Files().Put("C:\\MUSIC\\07.LYR", "La la la\r\n");
  bench.Map({}, 0x4838);
  EXPECT_TRUE(bench.panels.PanelFileName.Equals("07.lyr"));
  // Takes exactly eight characters, so the check does not depend on what follows them in the
  // buffer.
  EXPECT_EQ(std::string(bench.panels.PanelText, 8), "La la la");
  // Map bypasses the task's choice by DisplayMode, so the normal mapping still runs although the
  // lyrics panel is open. No disc.nfo has been stored: the panel opens and keeps the file name
  // even so.
  bench.Map({}, 0x4737);
  EXPECT_TRUE(bench.panels.PanelFileName.Equals("disc.nfo"));
  EXPECT_EQ(bench.task().DisplayMode, kDescriptionPanel);
}

// Through the background task: the keypad opens the lyrics panel in an input phase, the next
// display phase draws it, and the panel's keys reach the panel input.
TEST(ViewHandlers, TheTaskReachesThePanelsThroughTheViews) {
  ViewsBench bench;
  bench.path.player.SetTrack("Band", "Title", "Album");
  bench.path.player.SetPlaylist({"Title"}, 1);
  bench.path.player.Show();
  bench.path.Tick();
  // Set before a display phase, which leaves the key alone; the input phase after it consumes it.
  // Two separate Run calls are used here so that the mode is checked before the panel has been
  // drawn.
  bench.task().CapturedKey = 0x4838;
  bench.path.Run();  // display phase
  bench.path.Run();  // input phase: the mapping opens the lyrics panel
  ASSERT_EQ(bench.task().DisplayMode, kLyricsPanel);
  bench.path.Tick();
  // No lyrics file was stored for this track, so the panel shows its message for a missing one.
  EXPECT_EQ(bench.path.lcd.RenderRow(1), "  Lyrics Not        ") << bench.path.lcd.Render();
  // Keypad Enter leaves the panel during the input phase of this tick. The normal view must be
  // back before the next step, because 0x532E has to reach the normal mapping to open the mixer.
  bench.task().CapturedKey = 0xE00D;
  bench.path.Tick();
  EXPECT_EQ(bench.task().DisplayMode, kNormalView);

  bench.task().CapturedKey = 0x532E;
  bench.path.Tick();
  ASSERT_EQ(bench.task().DisplayMode, kMixerView);
  // In the normal view this key is the PrevDisc row, which would type Esc and set PendingKey.
  // Getting 0x332C shows that the task passed it to the mixer's input instead. The buffer has not
  // been read before in this test, so a single key also proves that opening and leaving the views
  // typed nothing.
  bench.task().CapturedKey = 0x4A2D;
  bench.path.Tick();
  EXPECT_EQ(bench.KeysInBuffer(), std::vector<uint16_t>{0x332C}) << "keypad minus is Down";
}

}  // namespace
