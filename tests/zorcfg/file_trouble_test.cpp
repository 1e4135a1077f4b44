// Whole runs of ZORCFG with files of realistic and hostile size, reads that fail and every step of
// every save failing in turn: the configuration is never lost, and the user is told.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include "tests/zorcfg/session.h"

namespace {

using namespace zorcfg_test;

// ---- Files ----

std::string LcdSection(const std::string& name, const std::string& baud, int x, int y) {
  return Lines({"[" + name + "]", "BAUD=" + baud, "LENGTH=8", "PARITY=N", "STOP=1",
                "X=" + std::to_string(x), "Y=" + std::to_string(y), "STARTX=1", "STARTY=1",
                "CLRSCR=FE58", "HIDECURSOR=FE54FE4B", "GOTOXY=FE47", "XYOFFSET=0", "CUSTCHAR=FE4E",
                "CUSTSTART=0"});
}

// The keys of a definition as they stand in zor.ini's [LCD], after NAME.
std::vector<std::string> LcdKeys(const std::string& baud, int x, int y) {
  return {"BAUD=" + baud,
          "LENGTH=8",
          "PARITY=N",
          "STOP=1",
          "X=" + std::to_string(x),
          "Y=" + std::to_string(y),
          "STARTX=1",
          "STARTY=1",
          "CLRSCR=FE58",
          "HIDECURSOR=FE54FE4B",
          "GOTOXY=FE47",
          "XYOFFSET=0",
          "CUSTCHAR=FE4E",
          "CUSTSTART=0"};
}

const char* const kGamepadKeyNames[] = {
    "XNONE", "XLEFT", "XRIGHT",   "YNONE",    "YUP",     "YDOWN",   "PREVTRACK", "NEXTTRACK",
    "STOP",  "PLAY",  "PREVDISC", "NEXTDISC", "PREVDIR", "NEXTDIR", "SELECT",    "START"};

// A gamepad's keys, each value `first` + its position.
std::vector<std::string> PadKeys(int first) {
  std::vector<std::string> keys;
  for (int i = 0; i < 16; ++i)
    keys.push_back(std::string(kGamepadKeyNames[i]) + "=" + std::to_string(first + i));
  return keys;
}

std::string Join(std::vector<std::string> head, const std::vector<std::string>& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  std::string text;
  for (const std::string& line : head) text += line + "\r\n";
  return text;
}

// Libraries of `count` definitions each: "LCD n" (115200 baud, 40x2) and "Pad n".
std::string LcdLibrary(int count, const std::string& extra = "") {
  std::vector<std::string> list = {"[LCDS]"};
  for (int n = 1; n <= count; ++n)
    list.push_back("LCD" + std::to_string(n) + "=LCD " + std::to_string(n));
  std::string text = Join(list, {}) + extra;
  for (int n = 1; n <= count; ++n)
    text += "\r\n" + LcdSection("LCD " + std::to_string(n), "115200", 40, 2);
  return text;
}

std::string PadLibrary(int count, const std::string& extra = "") {
  std::vector<std::string> list = {"[GAMEPADS]"};
  for (int n = 1; n <= count; ++n) {
    list.push_back("GAMEPAD" + std::to_string(n) + "=Pad " + std::to_string(n));
  }
  std::string text = Join(list, {}) + extra;
  for (int n = 1; n <= count; ++n) {
    text += "\r\n" + Join({"[Pad " + std::to_string(n) + "]"}, PadKeys(100 * n));
  }
  return text;
}

// zor.ini as ZORCFG writes it for `lcd` and `pad` from the libraries above, `rest` after it.
std::string ActiveConfig(const std::string& lcd, const std::string& pad, const std::string& rest) {
  return Join({"[LCD]", "NAME=" + lcd}, LcdKeys("115200", 40, 2)) +
         Lines({"", "[LCDCFG]", "LINE1=B", "LINE2=A", "LINE3=TNN", "LINE4=TSB", ""}) +
         Join({"[GAMEPAD]", "NAME=" + pad}, PadKeys(100 * std::stoi(pad.substr(4)))) + rest;
}

// `count` sections of other programs, each with a blank line before it.
std::string OtherSections(int count, const std::string& name, int keys) {
  std::string text;
  for (int n = 0; n < count; ++n) {
    text += "\r\n[" + name + std::to_string(n) + "]\r\n";
    for (int k = 0; k < keys; ++k)
      text += "KEY" + std::to_string(k) + "=value " + std::to_string(n) + "\r\n";
  }
  return text;
}

// A notice or question box at (x, 8) to column 52: the words of its text.
std::string DialogText(const Screen& screen, int x) {
  const int width = 52 - x - 3;
  int rows = 0;
  while (rows < 12 && screen.Text(x + 2, 10 + rows, width) != std::string(width, ' ')) ++rows;
  return screen.Words(x + 2, 10, width, rows);
}

std::string File(sim::Machine& pc, const std::string& name) {
  std::string content;
  return pc.Dos().Files().Get(name, content) ? content : "<missing>";
}

// ---- Large files ----

struct LargeCase {
  const char* what;
  std::string zor, lcds, pads;
};

// The user visits every screen with full libraries: the LCD configuration (choosing LCD 20), the
// definition form of LCD 20, the limit notice of a full library, the gamepad configuration
// (choosing Pad 20) and the gamepad list. The run has the stack and heap of the DOS build.
void VisitEveryScreen(Session& session) {
  session.Keys({kEnter});
  for (int i = 0; i < 19; ++i) session.Keys({kPgDn});
  session.Look(
      [](const Screen& screen) { EXPECT_EQ(screen.Text(29, 6, 6), "LCD 20") << screen.picture; });
  session.Keys({kEsc, kDown, kEnter, kEnter});  // the definitions menu, Edit
  for (int i = 0; i < 19; ++i) session.Keys({kDown});
  session.Keys({kEnter}).Look([](const Screen& screen) {
    EXPECT_EQ(screen.Text(29, 6, 6), "115200") << screen.picture;
    EXPECT_EQ(screen.Text(29, 10, 4), "40x2") << screen.picture;
  });
  session.Keys({kEsc, kUp, kEnter}).Look([](const Screen& screen) {
    EXPECT_EQ(DialogText(screen, 30).substr(0, 28), "Limit of 20 LCD definitions ")
        << screen.picture;
  });
  session.Keys({kEnter, kEsc, kDown, kEnter});
  for (int i = 0; i < 19; ++i) session.Keys({kPgDn});
  session.Look(
      [](const Screen& screen) { EXPECT_EQ(screen.Text(29, 6, 6), "Pad 20") << screen.picture; });
  session.Keys({kEsc, kDown, kEnter, kDown, kEnter}).Look([](const Screen& screen) {
    EXPECT_NE(screen.picture.find("Pad 20"), std::string::npos) << screen.picture;
  });
  session.Keys({kEsc, kEsc, kEsc});
}

TEST(FileTroubleTest, LargeFilesAreHeldWhileEveryWindowOpens) {
  const std::string comments = [] {
    std::string text;
    for (int i = 0; i < 200; ++i) text += "; note " + std::to_string(i) + " about the displays\r\n";
    return text;
  }();
  const std::vector<LargeCase> cases = {
      {"zor.ini with 240 sections of other programs",
       ActiveConfig("LCD 1", "Pad 1", OtherSections(240, "OTHER", 1)), LcdLibrary(20),
       PadLibrary(20)},
      {"ZORLCD.INI with 200 comment lines", ActiveConfig("LCD 1", "Pad 1", ""),
       LcdLibrary(20, comments), PadLibrary(20)},
      {"ZORGP.INI of 1000 sections", ActiveConfig("LCD 1", "Pad 1", ""), LcdLibrary(20),
       PadLibrary(20, OtherSections(980, "Old Pad ", 1))},
  };
  for (const LargeCase& c : cases) {
    SCOPED_TRACE(c.what);
    sim::Machine pc;
    pc.Dos().Files().Put("zor.ini", c.zor);
    pc.Dos().Files().Put("ZORLCD.INI", c.lcds);
    pc.Dos().Files().Put("ZORGP.INI", c.pads);
    Session session(pc);
    VisitEveryScreen(session);
    EXPECT_EQ(session.Run(), 0);
    EXPECT_EQ(pc.LastRuntimeError(), "") << pc.Console().ScreenText();

    const std::string rest = c.zor.substr(ActiveConfig("LCD 1", "Pad 1", "").size());
    EXPECT_EQ(File(pc, "ZOR.INI"), ActiveConfig("LCD 20", "Pad 20", rest));
    EXPECT_EQ(File(pc, "ZORLCD.INI"), c.lcds);
    EXPECT_EQ(File(pc, "ZORGP.INI"), c.pads);
    std::cout << c.what << ": heap high-water mark " << pc.LastHeapHighWater() << " bytes\n";
  }
}

// A file whose lines need more than one segment is told about at the start, offered as empty and
// never rewritten; what is built from the other files still reaches zor.ini.
TEST(FileTroubleTest, AFileTooLargeToHoldIsToldAndLeftAlone) {
  const std::string huge = OtherSections(300, "S", 1) + [] {
    std::string text;
    for (int i = 0; i < 300; ++i) text += "; " + std::string(240, 'x') + "\r\n";
    return text;
  }();
  struct Case {
    const char* file;
    std::string notice;
  };
  for (const Case& c : std::vector<Case>{
           {"ZOR.INI", "ZOR.INI is too large to be read. It is left as it is."},
           {"ZORLCD.INI", "ZORLCD.INI is too large to be read. It is left as it is."},
           {"ZORGP.INI", "ZORGP.INI is too large to be read. It is left as it is."}}) {
    SCOPED_TRACE(c.file);
    sim::Machine pc;
    const std::string zor = ActiveConfig("LCD 1", "Pad 1", "");
    pc.Dos().Files().Put("ZOR.INI", zor);
    pc.Dos().Files().Put("ZORLCD.INI", LcdLibrary(2));
    pc.Dos().Files().Put("ZORGP.INI", PadLibrary(2));
    const std::string large = File(pc, c.file) + huge;
    pc.Dos().Files().Put(c.file, large);
    Session session(pc);
    session.Look([&c](const Screen& screen) {
      EXPECT_EQ(DialogText(screen, 30), c.notice) << screen.picture;
    });
    session.Keys({kEnter, kEsc});
    EXPECT_EQ(session.Run(), 0);
    EXPECT_EQ(File(pc, c.file), large);
    EXPECT_EQ(File(pc, "ZOR.INI"), c.file == std::string("ZOR.INI") ? large : zor);
    for (const char* name : {"ZOR.TMP", "ZORLCD.BAK", "ZORGP.BAK"}) {
      EXPECT_EQ(File(pc, name), "<missing>") << name;
    }
  }
}

// ---- Failed reads ----

// Presses Esc whenever ZORCFG waits for a key, which leaves every box and menu, and keeps each
// screen on which it pressed it.
void PressEscWhenIdle(sim::Machine& pc, std::vector<Screen>& screens, sim::Nanos idleSince) {
  pc.ScheduleAfter(sim::kMillisecond, [&pc, &screens, idleSince] {
    if (!pc.Running()) return;
    const uint32_t bda = uint32_t(kBiosDataSegment) << 4;
    const bool idle = pc.Keyboard().Queued() == 0 &&
                      pc.ReadWord(bda + kBdaKeyHead) == pc.ReadWord(bda + kBdaKeyTail);
    sim::Nanos since = idle ? idleSince : pc.Now();
    if (idle && pc.Now() - idleSince >= 100 * sim::kMillisecond) {
      screens.push_back(Capture(pc));
      pc.Keyboard().Type(kEsc);
      since = pc.Now();
    }
    PressEscWhenIdle(pc, screens, since);
  });
}

// The lines of section `name` in `content`, empty when it has none.
std::string SectionOf(const std::string& content, const std::string& name) {
  const size_t start = content.find("[" + name + "]\r\n");
  if (start == std::string::npos) return "";
  const size_t next = content.find("\r\n[", start + 1);
  std::string section =
      content.substr(start, next == std::string::npos ? std::string::npos : next + 2 - start);
  while (section.size() >= 4 && section.compare(section.size() - 4, 4, "\r\n\r\n") == 0) {
    section.resize(section.size() - 2);
  }
  return section;
}

// Every open and every read of a run fails in turn. zor.ini is never written from what a failed
// read gave: each of its sections stays as it was or becomes what the libraries say, no default
// reaches it, and when a part stays old the user was told.
TEST(FileTroubleTest, AFileThatCouldNotBeReadIsNeverTheSourceOfAValue) {
  // A hand edit in [LCD] and [GAMEPAD] that every complete run replaces by the library's values.
  const std::string old = Join({"[LCD]", "NAME=LCD 2", "BAUD=300", "[LCDCFG]", "LINE1=S", "LINE2=A",
                                "LINE3=TNN", "LINE4=TSB", "[GAMEPAD]", "NAME=Pad 2", "XNONE=7"},
                               {});
  std::string renewed = ActiveConfig("LCD 2", "Pad 2", "");
  renewed.replace(renewed.find("LINE1=B"), 7, "LINE1=S");
  for (const sim::FileOp op : {sim::FileOp::kOpen, sim::FileOp::kRead}) {
    bool reached = true;
    for (int skip = 0; reached; ++skip) {
      SCOPED_TRACE((op == sim::FileOp::kOpen ? "open " : "read ") + std::to_string(skip));
      sim::Machine pc;
      pc.Dos().Files().Put("ZOR.INI", old);
      pc.Dos().Files().Put("ZORLCD.INI", LcdLibrary(2));
      pc.Dos().Files().Put("ZORGP.INI", PadLibrary(2));
      pc.Dos().Files().FailNext(op, skip);
      std::vector<Screen> screens;
      PressEscWhenIdle(pc, screens, 0);
      EXPECT_EQ(pc.Run<Zorcfg>("", sim::LayoutOf<Zorcfg>()), 0);
      reached = !pc.Dos().Files().FaultPending(op);

      const std::string now = File(pc, "ZOR.INI");
      for (const char* section : {"LCD", "LCDCFG", "GAMEPAD"}) {
        const std::string part = SectionOf(now, section);
        EXPECT_TRUE(part == SectionOf(old, section) || part == SectionOf(renewed, section))
            << section << ":\n"
            << part;
      }
      EXPECT_EQ(now.find("NAME=NONE"), std::string::npos) << now;
      EXPECT_EQ(now.find("BAUD=9600"), std::string::npos) << now;
      bool told = false;
      for (const Screen& screen : screens) {
        told = told || DialogText(screen, 30).find("could not be read") != std::string::npos;
      }
      EXPECT_EQ(told, reached) << now;
      if (!reached) {
        EXPECT_EQ(now, renewed);
      }
    }
  }
}

// ---- Failed saves ----

// One step of one save made to fail: the kind of file operation and how many of that kind the
// save does before it.
struct Step {
  sim::FileOp op;
  int skip;
};

// Every step of a save of `lines` lines that replaces a file with a backup beside it: create,
// each line write, close, delete of the backup, the two renames. `closesBefore` closes of reads
// come between the moment the fault is armed and the save.
std::vector<Step> SaveSteps(int lines, int closesBefore) {
  std::vector<Step> steps = {{sim::FileOp::kCreate, 0}};
  for (int i = 0; i < lines; ++i) steps.push_back({sim::FileOp::kWrite, i});
  steps.push_back({sim::FileOp::kClose, closesBefore});
  steps.push_back({sim::FileOp::kDelete, 0});
  steps.push_back({sim::FileOp::kRename, 0});
  steps.push_back({sim::FileOp::kRename, 1});
  return steps;
}

int LineCount(const std::string& text) {
  int lines = 0;
  for (size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2))
    ++lines;
  return lines;
}

std::string StepName(const Step& step) {
  const char* names[] = {"open", "create", "read", "write", "close", "delete", "rename"};
  return std::string(names[int(step.op)]) + " " + std::to_string(step.skip);
}

// Adding a definition while each step of the library's save fails, and on a full disk: the
// notice tells it, the menu shows the library as it is on disk, ZORLCD.INI keeps its content,
// and the next run's add keeps every definition.
TEST(FileTroubleTest, EveryFailedStepOfALibrarySaveKeepsTheLibrary) {
  const std::string library = LcdLibrary(1);
  // A definition added from scratch has empty commands.
  const std::string added =
      Lines({"[LCDS]", "LCD1=LCD 1", "LCD2=Second", ""}) + LcdSection("LCD 1", "115200", 40, 2) +
      Lines({"", "[Second]", "BAUD=9600", "LENGTH=8", "PARITY=N", "STOP=1", "X=20", "Y=4",
             "STARTX=1", "STARTY=1", "CLRSCR=", "HIDECURSOR=", "GOTOXY=", "XYOFFSET=0",
             "CUSTCHAR=", "CUSTSTART=0"});
  struct Fault {
    std::string what;
    std::function<void(sim::DosFiles&)> arm;
  };
  std::vector<Fault> faults = {
      {"a full disk", [](sim::DosFiles& drive) { drive.SetFreeSpace(200); }}};
  for (const Step& step : SaveSteps(LineCount(added), 0)) {
    faults.push_back(
        {StepName(step), [step](sim::DosFiles& drive) { drive.FailNext(step.op, step.skip); }});
  }
  for (const Fault& fault : faults) {
    SCOPED_TRACE(fault.what);
    sim::Machine pc;
    pc.Dos().Files().Put("ZORLCD.INI", library);
    pc.Dos().Files().Put("ZORLCD.BAK", "older");
    Session session(pc);
    session.Keys({kDown, kEnter, kUp, kEnter}).Type("Second").Keys({kEnter, kEsc});
    session.Look([&pc, &fault](const Screen& screen) {
      EXPECT_EQ(DialogText(screen, 28), "Save new LCD entry?") << screen.picture;
      fault.arm(pc.Dos().Files());
    });
    session.Keys({kEnter}).Look([&pc](const Screen& screen) {
      EXPECT_EQ(DialogText(screen, 30), "ZORLCD.INI could not be saved. It is left as it was.")
          << screen.picture;
      pc.Dos().Files().SetFreeSpace(0xFFFFFFFF);  // room again for the end's zor.ini
    });
    session.Keys({kEnter, kDown, kEnter}).Look([](const Screen& screen) {
      EXPECT_NE(screen.picture.find("LCD 1"), std::string::npos) << screen.picture;
      EXPECT_EQ(screen.picture.find("Second"), std::string::npos) << screen.picture;
    });
    session.Keys({kEsc, kEsc, kEsc});
    EXPECT_EQ(session.Run(), 0);
    EXPECT_EQ(File(pc, "ZORLCD.INI"), library);

    Session next(pc);
    next.Keys({kDown, kEnter, kUp, kEnter}).Type("Second").Keys({kEnter, kEsc, kEnter, kEsc, kEsc});
    EXPECT_EQ(next.Run(), 0);
    EXPECT_EQ(File(pc, "ZORLCD.INI"), added);
    EXPECT_EQ(File(pc, "ZORLCD.BAK"), library);
  }
}

// Deleting a gamepad while each step of the save fails: the notice tells it and the list still
// holds both gamepads, on disk and on the screen.
TEST(FileTroubleTest, EveryFailedStepOfADeletionKeepsTheGamepadLibrary) {
  const std::string library = PadLibrary(2);
  const std::string deleted =
      Join({"[Pad 1]"}, PadKeys(100)) + Lines({"", "[GAMEPADS]", "GAMEPAD1=Pad 1"});
  for (const Step& step : SaveSteps(LineCount(deleted), 0)) {
    SCOPED_TRACE(StepName(step));
    sim::Machine pc;
    pc.Dos().Files().Put("ZORGP.INI", library);
    pc.Dos().Files().Put("ZORGP.BAK", "older");
    Session session(pc);
    session.Keys({kDown, kDown, kDown, kEnter, kDown, kEnter, kDown, kEnter});
    session.Look([&pc, step](const Screen& screen) {
      EXPECT_EQ(DialogText(screen, 28), "Are you sure?") << screen.picture;
      pc.Dos().Files().FailNext(step.op, step.skip);
    });
    session.Keys({kEnter}).Look([](const Screen& screen) {
      EXPECT_EQ(DialogText(screen, 30), "ZORGP.INI could not be saved. It is left as it was.")
          << screen.picture;
    });
    session.Keys({kEnter, kEnter}).Look([](const Screen& screen) {
      EXPECT_NE(screen.picture.find("Pad 2"), std::string::npos) << screen.picture;
    });
    session.Keys({kEsc, kEsc, kEsc});
    EXPECT_EQ(session.Run(), 0);
    EXPECT_EQ(File(pc, "ZORGP.INI"), library);
  }
}

// The final write of zor.ini with each step of its two saves failing: the notice tells it, and
// zor.ini holds the old content or the new one, never a part of either.
TEST(FileTroubleTest, EveryFailedStepOfTheFinalWriteLeavesZorIniWhole) {
  const std::string old = Lines({"[LCD]", "NAME=NONE", "", "", "[LCDCFG]", "LINE1=S"});
  const std::string renewed = Lines({"[LCD]", "NAME=NONE", "", "[LCDCFG]", "LINE1=S", "LINE2=A",
                                     "LINE3=TNN", "LINE4=TSB", "", "[GAMEPAD]", "NAME=NONE"});
  // The load of zor.ini closes it once before the first save.
  std::vector<Step> steps = SaveSteps(LineCount(renewed), 1);
  for (const Step& second : SaveSteps(LineCount(renewed), 2)) {
    const int done = second.op == sim::FileOp::kWrite    ? LineCount(renewed)
                     : second.op == sim::FileOp::kRename ? 2
                     : second.op == sim::FileOp::kClose  ? 0
                                                         : 1;
    steps.push_back({second.op, second.skip + done});
  }
  for (const Step& step : steps) {
    SCOPED_TRACE(StepName(step));
    sim::Machine pc;
    pc.Dos().Files().Put("ZOR.INI", old);
    pc.Dos().Files().Put("ZOR.BAK", "older");
    Session session(pc);
    session.Look([&pc, step](const Screen&) { pc.Dos().Files().FailNext(step.op, step.skip); });
    session.Keys({kEsc}).Look([](const Screen& screen) {
      EXPECT_EQ(DialogText(screen, 30), "ZOR.INI could not be saved. It is left as it was.")
          << screen.picture;
    });
    session.Keys({kEnter});
    EXPECT_EQ(session.Run(), 0);
    const std::string now = File(pc, "ZOR.INI");
    EXPECT_TRUE(now == old || now == renewed) << now;
  }
}

}  // namespace
