// Tests of the gamepad library, its menu and the gamepad configuration form on the simulated PC:
// ZORGP.INI and zor.ini as they are left, and a scripted user at the keyboard and the pad.
#include "zorcfg/gamepad_defs.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/bounded_string.h"
#include "common/config_records.h"
#include "common/serial.h"
#include "devices/gamepad_adapter.h"
#include "pc/pc.h"
#include "pc/sim/console.h"
#include "pc/sim/dos.h"
#include "pc/sim/dos_files.h"
#include "pc/sim/keyboard_controller.h"
#include "pc/sim/machine.h"
#include "pc/sim/uart.h"
#include "tests/keys.h"
#include "zorcfg/form.h"
#include "zorcfg/ini.h"
#include "zorcfg/ui.h"

namespace {

using dev::GamepadAdapter;
using dev::GamepadAdapterOptions;
using dev::PadButton;
using dev::StickX;
using dev::StickY;

using namespace keys;  // kEsc, kEnter and the other keys

// Checks the gamepad library, its menu and its form by putting INI files on the simulated drive,
// running an operation and comparing the whole file afterwards. The drive keeps its files from one
// program run to the next, so a test can prepare them before Start and a loop can run the program
// once for each case. The menu blocks while it is open; a scripted user therefore has to be set
// going first, and then polls the screen on virtual time and answers with keys or by moving the
// pad. Expected files are built from small helpers that follow the engine's layout to the byte.
constexpr uint8_t kBoxTop = 8;
constexpr uint8_t kBlueOnLightGrey = 0x71;
constexpr uint8_t kDoubleTopLeft = 0xC9;

// The lines as the engine writes them: each followed by CR LF.
std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The left operand is taken by value, so it is extended and returned without changing the caller's
// vector. The expected files and the user scripts are put together with it.
template <class T>
std::vector<T> operator+(std::vector<T> a, const std::vector<T>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The list section naming `names` as GAMEPAD1, GAMEPAD2, ...
std::vector<std::string> ListSection(const std::vector<std::string>& names) {
  std::vector<std::string> lines = {"[GAMEPADS]"};
  for (size_t i = 0; i < names.size(); ++i) {
    lines.push_back("GAMEPAD" + std::to_string(i + 1) + "=" + names[i]);
  }
  return lines;
}

// A gamepad's section with every key, as WriteGamepadDefinition writes it (values as stored).
std::vector<std::string> PadSection(const std::string& name, const std::vector<int>& values) {
  std::vector<std::string> lines = {"[" + name + "]"};
  for (uint8_t key = 0; key < kGamepadKeyCount; ++key) {
    lines.push_back(std::string(kGamepadKeys[key]) + "=" + std::to_string(values.at(key)));
  }
  return lines;
}

// Sections one after the other, a blank line before each but the first, as the engine saves.
std::string Sections(const std::vector<std::vector<std::string>>& sections) {
  std::vector<std::string> lines;
  for (const std::vector<std::string>& section : sections) {
    if (!lines.empty()) lines.push_back("");
    lines = lines + section;
  }
  return Crlf(lines);
}

// Gives each key a value of its own, so two keys that were swapped or a value from another pad
// would show. ValuesFrom(101) runs from 101 to 116, which puts 105 on YUP, the fifth key.
std::vector<int> ValuesFrom(int first) {
  std::vector<int> values;
  for (int key = 0; key < kGamepadKeyCount; ++key) values.push_back(first + key);
  return values;
}

const std::vector<int> kDefaultValues = {255, 128, 127, 255, 128, 127, 1,   4,
                                         8,   2,   16,  32,  64,  128, 256, 512};

// The default pad, except that START sets bit 15 of the button word.
GamepadAdapterOptions PadWithBit15() {
  GamepadAdapterOptions pad;
  // Index 9 is the Start button, the tenth and last. As a signed 16-bit number 0x8000 is -32768,
  // which is how it appears at the end of kLearnedValues.
  pad.buttonMasks[9] = 0x8000;
  return pad;
}
// What learning PadWithBit15 stores: START as the signed number it is written as.
const std::vector<int> kLearnedValues = {255, 128, 127, 255, 128, 127, 1,   4,
                                         8,   2,   16,  32,  64,  128, 256, -32768};

// The texts stand in the order of the PadButton numbers, because PadSession uses one index for the
// prompt, the button and its mask. They have to agree letter for letter with what the screen
// shows, trailing blank included, since they are searched for and the answer is appended directly.
const char* const kButtonPrompts[kGamepadButtonCount] = {
    "Press and release the Left / Prev Track button: ",
    "Press and release the Right / Next Track button: ",
    "Press and release the the Up / Stop button: ",
    "Press and release the Down / Play button: ",
    "Press and release the top-left trigger / Prev Disc: ",
    "Press and release the top-right trigger / Next Disc: ",
    "Press and release the bottom-left trigger / Prev Dir: ",
    "Press and release the buttom-right trigger / Next Dir: ",
    "Press and release the Select / Shift button: ",
    "Press and release the Start / Pause button: "};

// The keys of `text` typed, then Enter.
std::vector<uint16_t> TypedLine(const std::string& text) {
  std::vector<uint16_t> keys;
  for (char c : text) keys.push_back(Char(c));
  keys.push_back(kEnter);
  return keys;
}

// A screen that waits for a key nobody types fails the test after 10 s of virtual time.
sim::MachineOptions LimitedRuns() {
  sim::MachineOptions options;
  // This is longer than the two seconds a reaction may take, so a script that gets stuck reports
  // what it was waiting for before the machine gives up.
  options.stallLimit = 10 * sim::kSecond;
  return options;
}

class GamepadDefsTest : public ::testing::Test {
 protected:
  struct Host {
    IniEngine ini;
    TextUi ui;
    UartDriver uart;
    // Declared after the three objects it is built from, because members are initialised in the
    // order of their declaration.
    GamepadDefinitions gamepads{ini, ui, uart};
    GamepadConfigurationForm form;
    void Main() {}
  };

  // One thing the user waits for, and what they do then.
  struct Reaction {
    std::string what;
    std::function<bool()> ready;
    std::function<void()> act;
  };

  // Connects the pad but does not start the program, so that a test can put its files on the drive
  // first.
  void SetUp() override {
    adapter = std::make_unique<GamepadAdapter>(pc.Uart(2), PadWithBit15());
    pc.Uart(2).Attach(adapter.get());
  }
  void TearDown() override {
    // Tests that run the program once for each case end it themselves, so there may be nothing
    // left to end.
    if (pc.Running()) pc.End();
  }
  void Start() {
    // Begin makes a new Host, so the gamepad list, the engine's cache and the form of an earlier
    // run are gone; what carries over is on the drive.
    host = &pc.Begin<Host>("");
    host->uart.UartInitialise();
  }

  sim::DosFiles& Drive() { return pc.Dos().Files(); }
  std::string File(const char* name) {
    std::string content;
    return Drive().Get(name, content) ? content : "<none>";
  }
  GamepadDefinitions& Gamepads() { return host->gamepads; }
  IniEngine& Ini() { return host->ini; }
  // The leading line break puts the screen on lines of its own in a failure message. It does no
  // harm to the search in Shows.
  std::string Screen() { return std::string("\n").append(pc.Console().ScreenText()); }
  bool Shows(const std::string& text) { return Screen().find(text) != std::string::npos; }

  std::vector<std::string> FormOptions() {
    const SettingsField& field = host->form.field;
    std::vector<std::string> options;
    for (uint8_t i = 0; i < field.count; ++i) {
      options.emplace_back(field.options[i].label.chars, field.options[i].label.length);
    }
    return options;
  }
  // An empty result means that Disabled is selected.
  std::string Chosen() {
    const TextView name = GamepadDefinitions::ChosenGamepadName(host->form);
    return std::string(name.chars, name.length);
  }

  // ---- The scripted user ----
  void Type(const std::vector<uint16_t>& keys) {
    for (uint16_t key : keys) pc.Keyboard().Type(key);
  }
  Reaction WhenShown(const std::string& text, std::function<void()> act) {
    // The text is captured by value because the check runs long after the caller's string may have
    // gone.
    return {"\"" + text + "\" shown", [this, text] { return Shows(text); }, std::move(act)};
  }
  Reaction WhenShownType(const std::string& text, std::vector<uint16_t> keys) {
    return WhenShown(text, [this, keys] { Type(keys); });
  }
  // Works through the reactions in order, each as soon as it is ready. One that is not ready
  // within two seconds is noted with the screen, and Esc is typed until the menu has gone.
  void React(std::vector<Reaction> reactions) {
    script = std::move(reactions);
    missed.clear();
    Poll(0, pc.Now() + 2 * sim::kSecond);
  }
  // Looks at one reaction and schedules itself again, so at most one poll is pending. `limit` is
  // the time by which this reaction must be ready; moving on to the next one sets a new limit of
  // two seconds from then.
  void Poll(size_t next, sim::Nanos limit) {
    if (next == script.size()) return;
    pc.ScheduleAfter(2 * sim::kMillisecond, [this, next, limit] {
      // A poll can still come due after the program has ended, and must not read its screen or
      // type keys then.
      if (!pc.Running()) return;
      if (!script[next].ready()) {
        if (pc.Now() < limit) return Poll(next, limit);
        missed = "never saw " + script[next].what + Screen();
        // Six Escs are typed so that the menu closes even from within nested boxes. No further
        // poll is scheduled, so the rest of the script is dropped, and RunMenu reports the
        // message.
        return Type({kEsc, kEsc, kEsc, kEsc, kEsc, kEsc});
      }
      script[next].act();
      Poll(next + 1, pc.Now() + 2 * sim::kSecond);
    });
  }

  // Pressing and releasing every control of the pad in turn, each when its question shows.
  std::vector<Reaction> PadSession() {
    // The two helpers return actions instead of moving the stick at once. They hold `this` and not
    // the adapter, so a session built early still works on an adapter that is put in place later.
    auto x = [this](StickX to) { return [this, to] { adapter->MoveStick(to); }; };
    auto y = [this](StickY to) { return [this, to] { adapter->MoveStick(to); }; };
    std::vector<Reaction> steps = {
        {"adapter started", [this] { return adapter->Started() && Shows("any button:"); },
         [this] { adapter->Press(PadButton::kSelect); }},
        WhenShown("any button:", [this] { adapter->Release(PadButton::kSelect); }),
        WhenShown("Rewind: ", x(StickX::kLeft)),
        WhenShown("x-Axis-Left=", x(StickX::kCentre)),
        WhenShown("Fast Forward: ", x(StickX::kRight)),
        WhenShown("x-Axis-Right=", x(StickX::kCentre)),
        WhenShown("Up-Axis: ", y(StickY::kUp)),
        WhenShown("y-Axis-Up=", y(StickY::kCentre)),
        WhenShown("Down-Axis: ", y(StickY::kDown)),
        WhenShown("y-Axis-Down=", y(StickY::kCentre)),
    };
    const GamepadAdapterOptions options = PadWithBit15();
    for (uint8_t i = 0; i < kGamepadButtonCount; ++i) {
      const PadButton button = PadButton(i);
      // A button is held until its prompt is followed by the value read from it. For the first
      // button the mask is 1, so the release waits for "Press and release the Left / Prev Track
      // button: 1". Releasing earlier could let the program miss the press.
      const std::string answered = kButtonPrompts[i] + std::to_string(options.buttonMasks[i]);
      steps.push_back(WhenShown(kButtonPrompts[i], [this, button] { adapter->Press(button); }));
      steps.push_back(WhenShown(answered, [this, button] { adapter->Release(button); }));
    }
    return steps;
  }

  // Runs the definitions menu while the user reacts; the menu must be left with Esc.
  void RunMenu(std::vector<Reaction> reactions) {
    React(std::move(reactions));
    // Returns once the script has typed the Esc that leaves the menu, so `missed` is final when it
    // is checked.
    Gamepads().GamepadDefinitionsMenu();
    EXPECT_EQ(missed, "");
  }

  // A dialog box whose frame starts at (x1, 8), blue on light grey.
  void ExpectBoxAt(uint8_t x1) {
    // Checks the corner alone: its character shows where the frame starts, its attribute the
    // colours.
    EXPECT_EQ(pc.Console().CharAt(x1, kBoxTop), kDoubleTopLeft) << Screen();
    EXPECT_EQ(pc.Console().AttributeAt(x1, kBoxTop), kBlueOnLightGrey) << Screen();
  }

  // What the configuration program does at its end with the gamepad form's choice.
  // The definition is read first: the engine caches one file at a time.
  void WriteChosenGamepad() {
    const TextView zor = View(kActiveConfigBase);
    const TextView section = View(kGamepadSection);
    const TextView name = GamepadDefinitions::ChosenGamepadName(host->form);
    if (name.length != 0) {
      EXPECT_EQ(Gamepads().ReadGamepadDefinition(name), IniProblem::kNone);
    }
    // The cache still holds the library that was just read. Dropping it makes the writes below
    // start from zor.ini, while the definition itself stays in the working copy that
    // WriteGamepadKeys uses.
    Ini().IniDropCache();
    if (name.length == 0) {
      Ini().IniWriteString(zor, section, View(kNameKey), View(kNoDeviceName));
      // NAME=NONE alone would leave the key values of the former gamepad in the section, so they
      // are removed as well.
      Gamepads().EraseGamepadKeys(zor, section);
    } else {
      Ini().IniWriteString(zor, section, View(kNameKey), name);
      Gamepads().WriteGamepadKeys(zor, section);
    }
    EXPECT_EQ(Ini().IniSave(zor), IniEngine::kSaved);
  }

  sim::Machine pc{LimitedRuns()};
  std::unique_ptr<GamepadAdapter> adapter;
  Host* host = nullptr;
  std::vector<Reaction> script;
  std::string missed;
};

// ---- The library operations ----

TEST_F(GamepadDefsTest, ListIsTheRunOfNamedEntriesFromTheFirst) {
  std::vector<std::string> twenty;
  for (int i = 1; i <= 20; ++i) twenty.push_back("Pad " + std::to_string(i));
  struct Case {
    const char* what;
    std::vector<std::string> file;  // empty: no ZORGP.INI
    std::vector<std::string> names;
  };
  // The first case must stay first: it puts no file on the drive, and a file from an earlier case
  // would still be there. The list ends at the first missing or empty entry, so GAMEPAD3 after a
  // gap is not reached, and a twenty-first entry is not taken.
  const std::vector<Case> cases = {
      {"no library", {}, {}},
      {"two", ListSection({"Alpha", "Beta"}), {"Alpha", "Beta"}},
      {"a gap ends the list", {"[GAMEPADS]", "GAMEPAD1=A", "GAMEPAD3=C"}, {"A"}},
      {"an empty first entry", {"[GAMEPADS]", "GAMEPAD1=", "GAMEPAD2=B"}, {}},
      {"any letter case", {"[gamepads]", "gamepad1=low", "Gamepad2=Mixed"}, {"low", "Mixed"}},
      {"twenty", ListSection(twenty), twenty},
      {"nothing beyond twenty", ListSection(twenty + std::vector<std::string>{"Extra"}), twenty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.file.empty()) Drive().Put("ZORGP.INI", Crlf(c.file));
    Start();
    Gamepads().LoadGamepadList();
    std::vector<std::string> names;
    for (uint8_t n = 1; n <= Gamepads().GamepadCount(); ++n) {
      names.emplace_back(Gamepads().GamepadName(n).cells, Gamepads().GamepadName(n).length);
    }
    EXPECT_EQ(names, c.names);
    pc.End();
  }
}

TEST_F(GamepadDefsTest, ReadingTakesEachKeyOrItsDefaultAndTakesNegativeNumbersAsWords) {
  struct Case {
    std::string text;                  // the value of every key of the section
    std::optional<uint16_t> expected;  // none: each key's default
  };
  // Accepted values run from -32768 to 65535, and a negative one is stored as the word with the
  // same bits: -1 becomes 65536 - 1, or 0xFFFF. Anything else, such as "12x", -40000 or 70000,
  // gives the key's default, exactly as a missing key does.
  const std::vector<Case> cases = {
      {"<no keys>", {}}, {"7", 7},           {"0", 0},       {"65535", 65535},
      {"40000", 40000},  {"-32768", 0x8000}, {"-1", 0xFFFF}, {"", {}},
      {"12x", {}},       {"-40000", {}},     {"70000", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("value \"" + c.text + "\"");
    // This name is exactly 20 characters long, so the longer name asked for below finds this
    // section only if it is cut there.
    std::vector<std::string> lines = {"[Twenty Characters Ok]"};
    for (const char* key : kGamepadKeys) {
      if (c.text != "<no keys>") lines.push_back(std::string(key) + "=" + c.text);
    }
    Drive().Put("ZORGP.INI", Crlf(lines));
    Start();
    // The name is cut to 20 characters before it selects the section.
    Gamepads().ReadGamepadDefinition(View("Twenty Characters Ok and more"));
    for (uint8_t key = 0; key < kGamepadKeyCount; ++key) {
      EXPECT_EQ(Gamepads().WorkingDefinition().Value(key),
                c.expected.value_or(kDefaultGamepadDefinition.Value(key)))
          << kGamepadKeys[key];
    }
    pc.End();
  }
}

TEST_F(GamepadDefsTest, AddedGamepadIsListedAndWrittenAndReadsBackWithBit15) {
  Drive().Put("ZORGP.INI",
              Sections({ListSection({"Pad One"}), PadSection("Pad One", ValuesFrom(1))}));
  Start();
  GamepadDefinition& working = Gamepads().WorkingDefinition();
  // The button words straddle the sign change: 0x7FFF is written as 32767, 0x8000 as -32768 and
  // 0xFFFF as -1.
  working =
      GamepadDefinition{{1, 2, 3, 4, 5, 6}, {0x8000, 0xFFFF, 0x7FFF, 9, 10, 11, 12, 13, 14, 0}};
  // `working` refers to the library's own definition, which is cleared and read again below, so
  // the comparison needs a copy.
  const GamepadDefinition added = working;
  // The new name takes entry 2, right after the one in the file. It is stored as its first 20
  // characters, "New Pad Name Of More", both in the list and as the section's name.
  Gamepads().AddGamepadToList(View("New Pad Name Of More Than Twenty"), 2);

  EXPECT_EQ(File("ZORGP.INI"),
            Sections({ListSection({"Pad One", "New Pad Name Of More"}),
                      PadSection("Pad One", ValuesFrom(1)),
                      PadSection("New Pad Name Of More", {1, 2, 3, 4, 5, 6, -32768, -1, 32767, 9,
                                                          10, 11, 12, 13, 14, 0})}));

  // Without clearing it first, the old values would still be there and the comparison would pass
  // even if nothing had been read.
  working = GamepadDefinition{};
  Gamepads().ReadGamepadDefinition(View("New Pad Name Of More"));
  for (uint8_t key = 0; key < kGamepadKeyCount; ++key) {
    EXPECT_EQ(working.Value(key), added.Value(key)) << kGamepadKeys[key];
  }
}

TEST_F(GamepadDefsTest, ErasingRemovesTheSixteenKeysAndLeavesEverythingElse) {
  // XNONE and START are gamepad keys and go. NAME and OTHER are not, and they stay along with the
  // note; saving also puts a blank line before the second section.
  Drive().Put("ZOR.INI", Crlf({"[GAMEPAD]", "NAME=Old", "XNONE=1", "; a note", "START=5",
                               "OTHER=kept", "[LCD]", "NAME=NONE"}));
  Start();
  Gamepads().EraseGamepadKeys(View("ZOR"), View("GAMEPAD"));
  EXPECT_EQ(Ini().IniSave(View("ZOR")), IniEngine::kSaved);
  EXPECT_EQ(File("ZOR.INI"),
            Crlf({"[GAMEPAD]", "NAME=Old", "; a note", "OTHER=kept", "", "[LCD]", "NAME=NONE"}));
}

// ---- The configuration form ----

TEST_F(GamepadDefsTest, FormOffersDisabledAndTheLibraryWithTheActiveNameSelected) {
  struct Case {
    const char* what;
    std::vector<std::string> zor;
    uint8_t selection;
  };
  // The case without a zor.ini has to come first, since the later ones leave their file on the
  // drive. Position 1 is Disabled, so the second gamepad of the library is selection 3. Here the
  // name must match in letter case too, and an unknown name selects Disabled.
  const std::vector<Case> cases = {
      {"no zor.ini", {}, 1},
      {"NONE", {"[GAMEPAD]", "NAME=NONE"}, 1},
      {"the second", {"[GAMEPAD]", "NAME=Pad Two"}, 3},
      {"letter case differs", {"[GAMEPAD]", "NAME=pad two"}, 1},
      {"not in the library", {"[GAMEPAD]", "NAME=Pad Nine"}, 1},
  };
  Drive().Put("ZORGP.INI", Crlf(ListSection({"Pad One", "Pad Two"})));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.zor.empty()) Drive().Put("ZOR.INI", Crlf(c.zor));
    Start();
    Gamepads().BuildGamepadConfiguration(host->form);
    const SettingsField& field = host->form.field;
    EXPECT_EQ(std::string(field.label.chars, field.label.length), "Gamepad");
    EXPECT_EQ(std::string(field.help.chars, field.help.length), "Gamepad Type");
    EXPECT_EQ(field.kind, kChoiceField);
    EXPECT_EQ(FormOptions(), (std::vector<std::string>{"Disabled", "Pad One", "Pad Two"}));
    EXPECT_EQ(field.selection, c.selection);
    pc.End();
  }
}

TEST_F(GamepadDefsTest, ChoiceOnTheFormReachesTheGamepadSectionOfZorIni) {
  // Ends with the header of the gamepad section, so the lines of that section can simply be
  // appended for both the starting file and the expected one.
  const std::vector<std::string> top = {"[LCD]",   "NAME=NONE", "",          "[LCDCFG]",
                                        "LINE1=B", "LINE2=A",   "LINE3=TNN", "LINE4=TSB",
                                        "",        "[GAMEPAD]"};
  struct Case {
    const char* what;
    std::vector<uint16_t> keys;
    std::string chosen;
    std::vector<std::string> gamepadSection;
  };
  const std::vector<Case> cases = {
      {"the next gamepad",
       {kPgDn, kEsc},
       "Pad Two",
       // YUP is replaced where it stands; the missing keys follow in their order.
       {"NAME=Pad Two", "; learned last week", "YUP=105", "XNONE=101", "XLEFT=102", "XRIGHT=103",
        "YNONE=104", "YDOWN=106", "PREVTRACK=107", "NEXTTRACK=108", "STOP=109", "PLAY=110",
        "PREVDISC=111", "NEXTDISC=112", "PREVDIR=113", "NEXTDIR=114", "SELECT=115", "START=116"}},
      {"Disabled", {kPgUp, kEsc}, "", {"NAME=NONE", "; learned last week"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drive().Put("ZORGP.INI",
                Sections({ListSection({"Pad One", "Pad Two"}), PadSection("Pad One", ValuesFrom(1)),
                          PadSection("Pad Two", ValuesFrom(101))}));
    // YUP is the one pad key present, in third place. The first case shows that its value is
    // replaced there and the missing keys are added behind it, the second that it is removed while
    // the note stays.
    Drive().Put("ZOR.INI", Crlf(top + std::vector<std::string>{"NAME=Pad One",
                                                               "; learned last week", "YUP=5"}));
    Start();
    Gamepads().BuildGamepadConfiguration(host->form);
    // The keys move by one option from the current selection, so the cases mean something only if
    // they start at Pad One.
    ASSERT_EQ(Chosen(), "Pad One");
    Type(c.keys);
    EditSettingsForm(host->ui, &host->form.field, kGamepadFormFields);
    EXPECT_EQ(Chosen(), c.chosen) << Screen();
    WriteChosenGamepad();
    EXPECT_EQ(File("ZOR.INI"), Crlf(top + c.gamepadSection));
    pc.End();
  }
}

// ---- The definitions menu ----

TEST_F(GamepadDefsTest, AddNewLearnsTheGamepadAndSavesItAfterYes) {
  Drive().Put("ZORGP.INI",
              Sections({ListSection({"Pad One", "Pad Two"}), PadSection("Pad One", ValuesFrom(1)),
                        PadSection("Pad Two", ValuesFrom(101))}));
  Start();
  // Built before the menu opens, so the last check can show that adding a gamepad leaves the
  // form's options as they were.
  Gamepads().BuildGamepadConfiguration(host->form);

  std::vector<Reaction> user = {
      WhenShown("Add New",
                [this] {
                  // White on dark grey for the selected item, black on light grey for the rest.
                  EXPECT_EQ(pc.Console().AttributeAt(38, 12), 0x8F) << Screen();
                  EXPECT_EQ(pc.Console().AttributeAt(38, 13), 0x70) << Screen();
                  Type({kEnter});
                }),
      WhenShown("Enter a name for",
                [this] {
                  EXPECT_TRUE(Shows(" Add Gamepad Defnition ")) << Screen();
                  EXPECT_EQ(pc.Console().CharAt(25, 10), kDoubleTopLeft) << Screen();
                  EXPECT_EQ(pc.Console().AttributeAt(25, 10), 0x70) << Screen();
                  Type(TypedLine("Pad Three"));
                }),
      {"the learning window", [this] { return Shows("any button:"); },
       [this] {
         // The window covers (3,3)-(78,24) in blue on light grey; learning cleared its frame.
         EXPECT_EQ(pc.Console().AttributeAt(3, 3), kBlueOnLightGrey) << Screen();
         // With the frame cleared, the corner holds the first letter of the learning text instead
         // of a frame character.
         EXPECT_EQ(pc.Console().CharAt(3, 3), 'P') << Screen();
         EXPECT_EQ(pc.Console().AttributeAt(78, 24), kBlueOnLightGrey) << Screen();
         EXPECT_EQ(pc.Console().CharAt(78, 24), ' ') << Screen();
       }},
  };
  // The step before this one only looks at the window. It is still waiting for a button then, so
  // the session can begin with its first press.
  user = user + PadSession();
  user.push_back(WhenShown("Save new gamepad", [this] {
    ExpectBoxAt(28);
    // Enter takes Yes, which is already selected, and Esc then leaves the menu.
    Type({kEnter, kEsc});
  }));
  RunMenu(user);

  EXPECT_EQ(File("ZORGP.INI"),
            Sections({ListSection({"Pad One", "Pad Two", "Pad Three"}),
                      PadSection("Pad One", ValuesFrom(1)), PadSection("Pad Two", ValuesFrom(101)),
                      PadSection("Pad Three", kLearnedValues)}));
  EXPECT_EQ(adapter->HexOnCount(), 1);
  // Leaving the learning window must also close the serial port that it opened.
  EXPECT_EQ(host->uart.PortState(2).active, 0);
  // The form is built again only after a deletion or at the next start.
  EXPECT_EQ(FormOptions(), (std::vector<std::string>{"Disabled", "Pad One", "Pad Two"}));
}

TEST_F(GamepadDefsTest, AddNewStoresNothingAfterNoOrEscDuringLearning) {
  struct Case {
    const char* what;
    std::vector<Reaction> end;  // after the name has been given
  };
  const std::vector<Case> cases = {
      {"No", PadSession() +
                 std::vector<Reaction>{WhenShownType("Save new gamepad", {kRight, kEnter, kEsc})}},
      {"Esc while learning",
       {{"adapter started", [this] { return adapter->Started() && Shows("any button:"); },
         [this] {
           // The first Esc ends the learning and the second leaves the menu. The question about
           // saving is not expected in between.
           Type({kEsc, kEsc});
         }}}},
  };
  const std::string before =
      Sections({ListSection({"Pad One"}), PadSection("Pad One", ValuesFrom(1))});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Drive().Put("ZORGP.INI", before);
    // Each case gets a new adapter. The one used by the case before has already been started, and
    // the script would then press a button too early.
    adapter = std::make_unique<GamepadAdapter>(pc.Uart(2), PadWithBit15());
    pc.Uart(2).Attach(adapter.get());
    Start();
    std::vector<Reaction> user = {WhenShownType("Add New", {kEnter}),
                                  WhenShownType("Enter a name for", TypedLine("Spare"))};
    RunMenu(user + c.end);
    EXPECT_EQ(File("ZORGP.INI"), before);
    EXPECT_EQ(host->uart.PortState(2).active, 0);
    pc.End();
  }
}

TEST_F(GamepadDefsTest, AddNewRefusesTakenAndReservedNamesAndIgnoresAnEmptyOne) {
  struct Case {
    std::string name;
    bool notice;
  };
  // "PAD ONE" is taken, as names are compared without regard to letter case. "GAMEPADS" is the
  // name of the list's own section, and a name that begins with NONE is refused even when more
  // follows, as in "NONEPAD". An empty name leads back to the menu without a notice.
  const std::vector<Case> cases = {
      {"PAD ONE", true}, {"gamepads", true}, {"GAMEPADS", true}, {"Nill", true},
      {"NILL", true},    {"NONE Pad", true}, {"NONEPAD", true},  {"", false},
  };
  const std::string before =
      Sections({ListSection({"Pad One"}), PadSection("Pad One", ValuesFrom(1))});
  Drive().Put("ZORGP.INI", before);
  for (const Case& c : cases) {
    SCOPED_TRACE("name \"" + c.name + "\"");
    Start();
    std::vector<Reaction> user = {WhenShownType("Add New", {kEnter}),
                                  WhenShownType("Enter a name for", TypedLine(c.name))};
    if (c.notice) {
      user.push_back(WhenShown("Names for gamepads", [this] {
        ExpectBoxAt(30);
        Type({kEnter});
      }));
    }
    // Waiting for the menu again shows that a refused name leads back to it; the file is compared
    // after the menu has been left.
    user.push_back(WhenShownType("Add New", {kEsc}));
    RunMenu(user);
    EXPECT_EQ(adapter->HexOnCount(), 0) << "no learning";
    EXPECT_EQ(File("ZORGP.INI"), before);
    pc.End();
  }
}

TEST_F(GamepadDefsTest, AddNewWithTwentyGamepadsShowsTheLimit) {
  std::vector<std::string> twenty;
  for (int i = 1; i <= 20; ++i) twenty.push_back("Pad " + std::to_string(i));
  // The list alone is enough to reach the limit; no gamepad needs a section of its own for this.
  Drive().Put("ZORGP.INI", Crlf(ListSection(twenty)));
  Start();
  RunMenu({WhenShownType("Add New", {kEnter}), WhenShown("Limit of 20", [this] {
             ExpectBoxAt(30);
             EXPECT_FALSE(Shows("Enter a name"));
             Type({kEnter, kEsc});
           })});
  EXPECT_EQ(File("ZORGP.INI"), Crlf(ListSection(twenty)));
}

// A gamepad added in the run appears on the form after the deletion, which also drops the
// deleted active gamepad from the form's choice.
TEST_F(GamepadDefsTest, DeleteRewritesTheListAtTheEndAndBuildsTheFormAgain) {
  Drive().Put("ZORGP.INI", Sections({ListSection({"Pad One", "Pad Two", "Pad Three"}),
                                     PadSection("Pad One", ValuesFrom(1)),
                                     PadSection("Pad Two", ValuesFrom(101)),
                                     PadSection("Pad Three", ValuesFrom(201))}));
  Drive().Put("ZOR.INI", Crlf({"[GAMEPAD]", "NAME=Pad Two"}));
  Start();
  Gamepads().BuildGamepadConfiguration(host->form);
  ASSERT_EQ(Chosen(), "Pad Two");

  std::vector<Reaction> user = {WhenShownType("Add New", {kEnter}),
                                WhenShownType("Enter a name for", TypedLine("Pad Four"))};
  user = user + PadSession();
  user.push_back(WhenShownType("Save new gamepad", {kEnter}));
  user.push_back(WhenShownType("Add New", {kDown, kEnter}));   // Delete
  // Pad Four is the last name, so once it shows the list is complete. The selection starts on Pad
  // One, and one Down reaches Pad Two.
  user.push_back(WhenShownType("Pad Four", {kDown, kEnter}));  // the second name
  user.push_back(WhenShown("Are you sure?", [this] {
    ExpectBoxAt(28);
    // Four options are Disabled and the three gamepads of the start; Pad Four is in the library by
    // now but not on the form.
    EXPECT_EQ(FormOptions().size(), 4u) << "not built again by the addition";
    Type({kEnter});
  }));
  user.push_back(WhenShownType("Add New", {kEsc}));
  RunMenu(user);

  // The section of Pad Two is gone and the list now stands at the end of the file. Its entries are
  // numbered anew, so Pad Three moves from GAMEPAD3 to GAMEPAD2 and no gap cuts the list short.
  EXPECT_EQ(File("ZORGP.INI"), Sections({PadSection("Pad One", ValuesFrom(1)),
                                         PadSection("Pad Three", ValuesFrom(201)),
                                         PadSection("Pad Four", kLearnedValues),
                                         ListSection({"Pad One", "Pad Three", "Pad Four"})}));
  EXPECT_EQ(FormOptions(),
            (std::vector<std::string>{"Disabled", "Pad One", "Pad Three", "Pad Four"}));
  EXPECT_EQ(Chosen(), "") << "the active gamepad is gone: Disabled";
}

TEST_F(GamepadDefsTest, DeleteAsksFirstAndTellsWhenThereIsNothingToDelete) {
  const std::string two =
      Sections({ListSection({"Pad One", "Pad Two"}), PadSection("Pad One", ValuesFrom(1)),
                PadSection("Pad Two", ValuesFrom(101))});
  Drive().Put("ZORGP.INI", two);
  Start();
  // Right moves from Yes to No in the question, so the deletion is called off and the file must be
  // the same to the byte.
  RunMenu({WhenShownType("Add New", {kDown, kEnter}), WhenShownType("Pad Two", {kDown, kEnter}),
           WhenShownType("Are you sure?", {kRight, kEnter}), WhenShownType("Add New", {kEsc})});
  EXPECT_EQ(File("ZORGP.INI"), two);
  pc.End();

  // Done between two runs, so the new program starts without a library and without a cached copy
  // of it.
  Drive().Delete(View("ZORGP.INI"));
  Start();
  RunMenu({WhenShownType("Add New", {kDown, kEnter}), WhenShown("There are no", [this] {
             ExpectBoxAt(28);
             Type({kEnter, kEsc});
           })});
  // Opening the menu and being told that there is nothing to delete must not create a library
  // file.
  EXPECT_EQ(File("ZORGP.INI"), "<none>");
}

}  // namespace
