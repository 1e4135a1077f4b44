// The normal view's input: gamepad and keypad turned into keystrokes for the player and the
// front end, and the ways into the mixer view and the panels.
#include "zortsr/views.h"

#include "common/keyboard.h"  // PushKey
#include "zortsr/keypad.h"    // keypad keys and the keystrokes typed for the player

namespace {

// Rows that type one key for the player. Left and Right act on every call while held (about
// nine times a second), the others once per press.
enum class Trigger : uint8_t { kActive, kNewPress };
struct PlayerKeyRow {
  GamepadInput input;
  Trigger trigger;
  uint16_t key;
  uint16_t typed;
};

// With Select down, the track buttons are presses of the mixer chord (Select, then PrevTrack,
// NextTrack, Stop and Play, in any order and at any pace): their own rows keep still, so the
// chord sends the player nothing. Their keypad keys still act.
bool PartOfTheMixerChord(const GamepadDecoder& pad, GamepadInput input) {
  if (!pad.PadActive(GamepadInput::kSelect)) return false;
  return input == GamepadInput::kPrevTrack || input == GamepadInput::kNextTrack ||
         input == GamepadInput::kStop || input == GamepadInput::kPlay;
}
constexpr PlayerKeyRow kPlayerKeyRows[] = {
    {GamepadInput::kLeft, Trigger::kActive, kKeypad1, kKeyCtrlLeft},
    {GamepadInput::kRight, Trigger::kActive, kKeypad3, kKeyGrayRight},
    {GamepadInput::kStart, Trigger::kNewPress, kKeypad2, kKeyLetterP},
    {GamepadInput::kPrevTrack, Trigger::kNewPress, kKeypad4, kKeyMainMinus},
    {GamepadInput::kNextTrack, Trigger::kNewPress, kKeypad6, kKeypadPlus},
};

// Rows that make the player quit with Esc. A disc or directory change leaves its key for the
// front end, which gets it once the player screen has gone.
struct QuitRow {
  GamepadInput input;
  uint16_t key;
  uint16_t pending;  // for the front end; 0 none
  bool forgetsPacket;
};
constexpr QuitRow kQuitRows[] = {
    {GamepadInput::kStop, kKeypad5, 0, false},
    {GamepadInput::kPrevDisc, kKeypadMinus, kKeypadMinus, true},
    {GamepadInput::kNextDisc, kKeypadPlus, kKeypadPlus, true},
    {GamepadInput::kPrevDir, kKeypadSlash, kKeypadSlash, true},
    {GamepadInput::kNextDir, kKeypadStar, kKeypadStar, true},
};

// The player's screen after its playlist has run out: "No file" on row 4 and a count above
// zero on row 7. It is asked to play again on every call while it shows so.
constexpr uint8_t kNoFileRow = 4, kNoFileColumn = 34;
constexpr char kNoFileText[] = "No file";
constexpr uint8_t kNoFileLength = 7;
constexpr uint8_t kNoFileCountRow = 7, kNoFileCountColumn = 39;

}  // namespace

void ViewInputs::MapNormalInput() {
  const uint16_t key = task_.CapturedKey;
  TypePlayerKeys(key);
  QuitPlayer(key);
  if (NoFileShown()) PushKey(kKeyLetterP);
  OpenOtherViews(key);
}

void ViewInputs::TypePlayerKeys(uint16_t key) {
  for (const PlayerKeyRow& row : kPlayerKeyRows) {
    const bool pad = !PartOfTheMixerChord(gamepad_, row.input) &&
                     (row.trigger == Trigger::kActive ? gamepad_.PadActive(row.input)
                                                      : gamepad_.PadNewPress(row.input));
    if (pad || key == row.key) PushKey(row.typed);
  }
}

// The track slots are emptied so that the next track's directory, band and album are read
// afresh; the adapter's last packet is marked as read for the front end.
void ViewInputs::QuitPlayer(uint16_t key) {
  for (const QuitRow& row : kQuitRows) {
    const bool pad = gamepad_.PadNewPress(row.input) && !PartOfTheMixerChord(gamepad_, row.input);
    if (!pad && key != row.key) continue;
    PushKey(kKeyEscape);
    task_.PendingKey = row.pending;
    screen_.ForgetDisc();
    if (row.forgetsPacket) gamepad_.state.NewPacket = 0;
  }
}

bool ViewInputs::NoFileShown() const {
  for (uint8_t i = 0; i < kNoFileLength; ++i) {
    if (PlayerScreenCharacter(kNoFileRow, uint8_t(kNoFileColumn + i)) != uint8_t(kNoFileText[i])) {
      return false;
    }
  }
  return PlayerScreenCharacter(kNoFileCountRow, kNoFileCountColumn) > uint8_t('0');
}

// With Select held: the four track buttons open the mixer, Down the lyrics, Up the description.
void ViewInputs::OpenOtherViews(uint16_t key) {
  const bool select = gamepad_.PadHeld(GamepadInput::kSelect);
  const bool trackButtons = gamepad_.PadActive(GamepadInput::kPrevTrack) &&
                            gamepad_.PadActive(GamepadInput::kNextTrack) &&
                            gamepad_.PadActive(GamepadInput::kStop) &&
                            gamepad_.PadActive(GamepadInput::kPlay);
  if ((select && trackButtons) || key == kKeypadPoint) panels_.EnterMixerView();
  if ((select && gamepad_.PadActive(GamepadInput::kDown)) || key == kKeypad8) {
    panels_.OpenPanel(PanelKind::kLyrics);
  }
  if ((select && gamepad_.PadActive(GamepadInput::kUp)) || key == kKeypad7) {
    panels_.OpenPanel(PanelKind::kDescription);
  }
}
