// Tests of the INI engine on the simulated PC: lookups, changes, the save sequence and its faults.
#include "zorcfg/ini.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/bounded_string.h"
#include "pc/pc.h"
#include "pc/sim/dos.h"
#include "pc/sim/dos_files.h"
#include "pc/sim/machine.h"

namespace {

// The lines as the engine writes them: each followed by CR LF.
std::string Crlf(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

const char* const kNill = "NILL";

// One program run with an engine, begun afresh for each test.
class IniTest : public ::testing::Test {
 protected:
  struct Host {
    IniEngine ini;
    void Main() {}
  };

  void SetUp() override { Start(); }
  void TearDown() override {
    if (pc_.Running()) pc_.End();
  }
  void Start(sim::ProgramLayout layout = {}) { host_ = &pc_.Begin<Host>("", layout); }

  sim::DosFiles& Drive() { return pc_.Dos().Files(); }
  IniEngine& Ini() { return host_->ini; }

  std::string Read(const char* file, const char* section, const char* key,
                   const char* fallback = "<default>") {
    const IniText value = Ini().IniReadString(View(file), View(section), View(key), View(fallback));
    return std::string(value.cells, value.length);
  }
  int16_t Write(const char* file, const std::string& section, const std::string& key,
                const std::string& value) {
    return Ini().IniWriteString(View(file), sim::ViewOf(section), sim::ViewOf(key),
                                sim::ViewOf(value));
  }
  int16_t Save(const char* file) { return Write(file, kNill, kNill, kNill); }
  // What a one-pass read of `keys` in `section` of ZOR gives each: "<none>" for a key not taken.
  template <size_t N>
  std::vector<std::string> ReadKeys(const char* section, const char* const (&keys)[N]) {
    std::vector<std::string> values(N, "<none>");
    Ini().IniReadKeys(View("ZOR"), View(section), keys, uint8_t(N), &values,
                      [](void* entries, uint8_t position, TextView value) {
                        (*static_cast<std::vector<std::string>*>(entries))[position - 1] =
                            std::string(value.chars, value.length);
                      });
    return values;
  }
  // The file's bytes, or "<none>" when it is not on C:.
  std::string File(const char* name) {
    std::string content;
    return Drive().Get(name, content) ? content : "<none>";
  }

  sim::Machine pc_;
  Host* host_ = nullptr;
};

TEST_F(IniTest, MissingFileReadsDefaultsAndCreatesNothingUntilTheProgramEnds) {
  EXPECT_EQ(Read("ZOR", "LCD", "NAME", "NONE"), "NONE");
  EXPECT_EQ(Ini().IniReadInteger(View("ZOR"), View("LCD"), View("BAUD"), -12), -12);
  EXPECT_EQ(Ini().IniReadWord(View("ZOR"), View("GAMEPAD"), View("START"), 65535), 65535);
  for (const char* name : {"ZOR.INI", "ZOR.BAK", "ZOR.TMP"}) {
    EXPECT_FALSE(Drive().Exists(name)) << name;
  }
  // The cache of the missing file, empty, is what the exit save writes.
  pc_.End();
  EXPECT_EQ(File("ZOR.INI"), "");
  EXPECT_FALSE(Drive().Exists("ZOR.BAK"));
  EXPECT_FALSE(Drive().Exists("ZOR.TMP"));
}

TEST_F(IniTest, HiddenSystemAndDirectoryEntriesAreNotLoaded) {
  struct Case {
    const char* what;
    uint8_t attributes;
  };
  for (const Case& c : std::vector<Case>{{"hidden", kAttrHidden}, {"system", kAttrSystem}}) {
    Drive().Put("ZOR.INI", "[LCD]\r\nNAME=Display1\r\n", c.attributes);
    Ini().IniDropCache();
    EXPECT_EQ(Read("ZOR", "LCD", "NAME"), "<default>") << c.what;
  }
  Drive().Put("ZOR.INI", "[LCD]\r\nNAME=Display1\r\n", kAttrReadOnly);
  Ini().IniDropCache();
  EXPECT_EQ(Read("ZOR", "LCD", "NAME"), "Display1") << "read-only is an ordinary file";
  Drive().MakeDirectory("ZORGP.INI");
  EXPECT_EQ(Read("ZORGP", "GAMEPADS", "GAMEPAD1"), "<default>");
}

TEST_F(IniTest, FirstSaveOfANewFileWritesItsLinesAndNoBackup) {
  EXPECT_EQ(Write("ZOR", "LCD", "NAME", "Display1"), IniEngine::kNotSaved);
  EXPECT_FALSE(Drive().Exists("ZOR.INI")) << "changes stay in the cache until a save";
  EXPECT_EQ(Save("ZOR"), IniEngine::kSaved);
  EXPECT_EQ(File("ZOR.INI"), Crlf({"[LCD]", "NAME=Display1"}));
  EXPECT_FALSE(Drive().Exists("ZOR.BAK"));
  EXPECT_FALSE(Drive().Exists("ZOR.TMP"));
}

TEST_F(IniTest, SectionHeadersMatchUpToTheFirstBracketWithoutRegardToCase) {
  struct Case {
    const char* header;
    bool isLcd;
  };
  for (const Case& c : std::vector<Case>{{"[LCD]", true},
                                         {"[lcd]", true},
                                         {"[Lcd]", true},
                                         {"[LCD] comment", true},
                                         {"[LCD] ; main display", true},
                                         {"[LCD]]", true},
                                         {"[ LCD ]", false},
                                         {" [LCD]", false},
                                         {"[LCD", false},
                                         {"[LCDCFG]", false},
                                         {"[LC]D]", false}}) {
    Drive().Put("ZOR.INI", std::string(c.header) + "\r\nNAME=Display1\r\n");
    Ini().IniDropCache();
    EXPECT_EQ(Read("ZOR", "LCD", "NAME"), c.isLcd ? "Display1" : "<default>") << c.header;
  }
}

TEST_F(IniTest, KeyLookupsSplitAtTheFirstEqualsSignAndTakeTheFirstMatch) {
  Drive().Put("ZORLCD.INI", Crlf({"[SPACED]", "BAUD = 9600", "[LCD]", "BAUD=9600", "CMD=A=B",
                                  "NAME=Display One", "CLRSCR=", ";STOP=1", "X=20", "X=40",
                                  "NOEQUALS", "[EMPTY]", "[LCD]", "Y=4", "STOP=2"}));
  struct Case {
    const char* section;
    const char* key;
    const char* value;
  };
  for (const Case& c : std::vector<Case>{
           {"SPACED", "BAUD", "<default>"},  // the key is "BAUD " with its blank
           {"SPACED", "BAUD ", " 9600"},     // nothing is trimmed
           {"LCD", "BAUD", "9600"},
           {"lcd", "baud", "9600"},
           {"LCD", "CMD", "A=B"},
           {"LCD", "NAME", "Display One"},  // values keep their case
           {"LCD", "CLRSCR", ""},           // present and empty: not the default
           {"LCD", "STOP", "<default>"},    // a comment line is no key, nor is the later section
           {"LCD", ";STOP", "<default>"},
           {"LCD", "X", "20"},
           {"LCD", "Y", "<default>"},
           {"LCD", "NOEQUALS", "<default>"},
           {"LCD", "", ""},   // the empty key of the line without "="
           {"LCD", ";", ""},  // the comment line's key
           {"EMPTY", "X", "<default>"},
           {"MISSING", "BAUD", "<default>"}}) {
    EXPECT_EQ(Read("ZORLCD", c.section, c.key), c.value) << c.section << " " << c.key;
  }
}

TEST_F(IniTest, NumbersAreReadAsCompleteDecimalsInTheirRange) {
  Drive().Put("ZORGP.INI",
              Crlf({"[PAD]", "PLAIN=512", "NEG=-129", "PLUS=+7", "EMPTY=", "TAIL=12a", "BLANK= 5",
                    "SIGN=-", "BIG=40000", "HUGE=99999999999", "MIN=-32768", "HEX=$10"}));
  struct Case {
    const char* key;
    int16_t integer;
    uint16_t word;
  };
  for (const Case& c :
       std::vector<Case>{{"PLAIN", 512, 512},
                         {"NEG", -129, 0xFF7F},  // a signed word reads as its low 16 bits
                         {"PLUS", 7, 7},
                         {"EMPTY", -1, 4321},
                         {"TAIL", -1, 4321},
                         {"BLANK", -1, 4321},
                         {"SIGN", -1, 4321},
                         {"BIG", -1, 40000},
                         {"HUGE", -1, 4321},
                         {"MIN", -32768, 0x8000},
                         {"HEX", -1, 4321},
                         {"ABSENT", -1, 4321}}) {
    EXPECT_EQ(Ini().IniReadInteger(View("ZORGP"), View("PAD"), View(c.key), -1), c.integer)
        << c.key;
    EXPECT_EQ(Ini().IniReadWord(View("ZORGP"), View("PAD"), View(c.key), 4321), c.word) << c.key;
  }
}

TEST_F(IniTest, IntegersAreWrittenAsSignedDecimals) {
  for (int16_t value : {int16_t(0), int16_t(255), int16_t(-1), int16_t(32767), int16_t(-32768)}) {
    Ini().IniWriteInteger(View("ZORGP"), View("PAD"), View("XNONE"), value);
    EXPECT_EQ(Read("ZORGP", "PAD", "XNONE"), std::to_string(value));
    EXPECT_EQ(Ini().IniReadInteger(View("ZORGP"), View("PAD"), View("XNONE"), 1), value);
  }
  EXPECT_EQ(Save("ZORGP"), IniEngine::kSaved);
  EXPECT_EQ(File("ZORGP.INI"), Crlf({"[PAD]", "XNONE=-32768"}));
}

TEST_F(IniTest, LoadingDropsEmptyLinesAndCarriageReturnsAndStopsAtCtrlZ) {
  Drive().Put("ZOR.INI",
              "\r\n\r\n;top\r\n[A]\r\n\r\n\r\nK=a\rb\r\nF=\xFF\n\n\n"
              "[B]\n;BAUD=1\nZ=1\x1A"
              "Y=2\r\n[C]\r\n");
  EXPECT_EQ(Read("ZOR", "A", "K"), "ab");
  EXPECT_EQ(Read("ZOR", "A", "F"), "\xFF");
  EXPECT_EQ(Read("ZOR", "B", "Z"), "1");
  EXPECT_EQ(Read("ZOR", "B", "Y"), "<default>");
  EXPECT_EQ(Save("ZOR"), IniEngine::kSaved);
  EXPECT_EQ(File("ZOR.INI"),
            Crlf({";top", "", "[A]", "K=ab", "F=\xFF", "", "[B]", ";BAUD=1", "Z=1"}));
}

TEST_F(IniTest, ALastLineWithoutLineEndAndALongLineAreKept) {
  const std::string tail(298, 'x');
  Drive().Put("ZOR.INI", "[A]\r\nL=" + tail + "\r\nM=1\r\n[B]\r\nN=2");
  EXPECT_EQ(Read("ZOR", "A", "L"), std::string(253, 'x'));  // the line's first 255 characters
  EXPECT_EQ(Read("ZOR", "A", "M"), "1");
  EXPECT_EQ(Read("ZOR", "B", "N"), "2");
  EXPECT_EQ(Save("ZOR"), IniEngine::kSaved);
  EXPECT_EQ(File("ZOR.INI"), Crlf({"[A]", "L=" + std::string(253, 'x'), "M=1", "", "[B]", "N=2"}));
}

TEST_F(IniTest, SettingKeysReplacesTheFirstMatchInPlaceAndAddsMissingOnesAtTheSectionEnd) {
  Drive().Put("ZOR.INI",
              Crlf({"; active configuration", "[LCD]", "NAME=Old", "BAUD=1200", "BAUD=2400",
                    ";BAUD=1", "", "[GAMEPAD]", "NAME=NONE", "[LCD]", "NAME=Second"}));
  Write("ZOR", "lcd", "name", "Display1");  // the key is written as the caller spells it
  Write("ZOR", "LCD", "BAUD", "9600");
  Write("ZOR", "LCD", "STOP", "1");
  Write("ZOR", "GAMEPAD", "NAME", "nill");  // "NILL" deletes only in upper case
  Write("ZOR", "LCDCFG", "LINE1", "B");
  Write("ZOR", "LCDCFG", "LINE2", "A");
  Write("ZOR", "LCD", "VALUE", std::string(300, 'v'));
  EXPECT_EQ(Save("ZOR"), IniEngine::kSaved);
  EXPECT_EQ(File("ZOR.INI"),
            Crlf({"; active configuration", "", "[LCD]", "name=Display1", "BAUD=9600", "BAUD=2400",
                  ";BAUD=1", "STOP=1", "VALUE=" + std::string(249, 'v'), "", "[GAMEPAD]",
                  "NAME=nill", "", "[LCD]", "NAME=Second", "", "[LCDCFG]", "LINE1=B", "LINE2=A"}));
}

TEST_F(IniTest, ReadsAfterEachChangeFindTheSectionWhereItNowStands) {
  Drive().Put("ZOR.INI", Crlf({"[A]", "X=1", "[B]", "Y=2"}));
  EXPECT_EQ(Read("ZOR", "B", "Y"), "2");
  EXPECT_EQ(Read("ZOR", "C", "Z"), "<default>");
  Write("ZOR", "A", "LONGER", "a line that moves [B] further in");
  EXPECT_EQ(Read("ZOR", "b", "Y"), "2");
  Write("ZOR", "C", "Z", "3");  // the section missing a moment ago
  EXPECT_EQ(Read("ZOR", "C", "Z"), "3");
  Write("ZOR", "A", kNill, kNill);  // [B] moves to the start
  EXPECT_EQ(Read("ZOR", "B", "Y"), "2");
  EXPECT_EQ(Read("ZOR", "A", "X"), "<default>");
  Write("ZOR", "B", kNill, kNill);
  EXPECT_EQ(Read("ZOR", "B", "Y"), "<default>");
  EXPECT_EQ(Read("ZOR", "C", "Z"), "3");
  Drive().Put("ZOR.INI", Crlf({"[B]", "Y=4"}));
  Ini().IniDropCache();  // the file as it now stands
  EXPECT_EQ(Read("ZOR", "B", "Y"), "4");
}

TEST_F(IniTest, DeletionsAndInsertionsBesideAnEmptyLastSection) {
  const std::string start = Crlf({"[A]", "K=1", "", "[B]"});
  struct Case {
    const char* what;
    std::string section, key, value;
    std::string result;
  };
  for (const Case& c : std::vector<Case>{
           {"last key deleted, header kept", "A", "K", kNill, Crlf({"[A]", "", "[B]"})},
           {"key inserted before the empty section", "A", "J", "2",
            Crlf({"[A]", "K=1", "J=2", "", "[B]"})},
           {"key inserted into the empty last section", "B", "J", "2",
            Crlf({"[A]", "K=1", "", "[B]", "J=2"})},
           {"only the first section deleted", "A", kNill, kNill, Crlf({"[B]"})},
           {"empty last section deleted", "b", kNill, kNill, Crlf({"[A]", "K=1"})},
           {"missing key left alone", "A", "X", kNill, start},
           {"missing section left alone", "C", kNill, kNill, start},
           {"lower-case markers set a key", "A", "nill", "nill",
            Crlf({"[A]", "K=1", "nill=nill", "", "[B]"})},
           {"a NILL key with a value is set", "A", kNill, "0",
            Crlf({"[A]", "K=1", "NILL=0", "", "[B]"})},
       }) {
    Drive().Put("ZOR.INI", start);
    Ini().IniDropCache();
    EXPECT_EQ(Write("ZOR", c.section, c.key, c.value), IniEngine::kNotSaved) << c.what;
    EXPECT_EQ(Save("ZOR"), IniEngine::kSaved) << c.what;
    EXPECT_EQ(File("ZOR.INI"), c.result) << c.what;
  }
}

TEST_F(IniTest, TheSaveMarkersMatchInAnyCase) {
  Write("ZOR", "LCD", "NAME", "NONE");
  EXPECT_EQ(Write("ZOR", "nill", "Nill", "NILL"), IniEngine::kSaved);
  EXPECT_EQ(File("ZOR.INI"), Crlf({"[LCD]", "NAME=NONE"}));
}

TEST_F(IniTest, FileArgumentsNameTheBaseNameInTheCurrentDirectory) {
  Drive().MakeDirectory("CFG");
  Write("c:\\cfg\\zorlcd.dat", "LCDS", "LCD1", "Display1");
  Write("ZORLCD", "LCDS", "LCD2", "Display2");  // the same file: nothing is dropped
  EXPECT_EQ(Save("CFG/ZorLcd.Ini"), IniEngine::kSaved);
  EXPECT_EQ(File("ZORLCD.INI"), Crlf({"[LCDS]", "LCD1=Display1", "LCD2=Display2"}));
  EXPECT_FALSE(Drive().Exists("CFG\\ZORLCD.INI"));

  Write("ABCDEFGHIJ", "S", "K", "V");  // a base name is at most 8 characters
  EXPECT_EQ(Save("abcdefgh"), IniEngine::kSaved);
  EXPECT_EQ(File("ABCDEFGH.INI"), Crlf({"[S]", "K=V"}));
}

TEST_F(IniTest, SwitchingFilesDropsUnsavedChanges) {
  const std::string zor = Crlf({"[LCD]", "NAME=Display1"});
  Drive().Put("ZOR.INI", zor);
  Write("ZOR", "LCD", "NAME", "Changed");
  Write("ZORLCD", "LCDS", "LCD1", "Display1");
  EXPECT_EQ(Read("ZORLCD", "LCD", "NAME"), "<default>") << "the write went to ZORLCD's lines";
  EXPECT_EQ(Save("ZORLCD"), IniEngine::kSaved);
  EXPECT_EQ(File("ZORLCD.INI"), Crlf({"[LCDS]", "LCD1=Display1"}));

  EXPECT_EQ(Read("ZOR", "LCD", "NAME"), "Display1");
  Write("ZOR", "LCD", "NAME", "Lost");
  Ini().IniDropCache();
  EXPECT_EQ(Read("ZOR", "LCD", "NAME"), "Display1");
  EXPECT_EQ(File("ZOR.INI"), zor);
}

TEST_F(IniTest, AFileArgumentIsReadForItsTextNotItsPlace) {
  Drive().Put("ZORA.INI", Crlf({"[S]", "K=A"}));
  Drive().Put("ZORB.INI", Crlf({"[S]", "K=B"}));
  char name[] = "zora";  // one buffer, as a caller that builds its names in place passes them
  const TextView argument{name, 4};
  const auto read = [&] {
    const IniText value = Ini().IniReadString(argument, View("S"), View("K"), View("<default>"));
    return std::string(value.cells, value.length);
  };
  EXPECT_EQ(read(), "A");
  Ini().IniWriteString(argument, View("S"), View("K"), View("Changed"));
  name[3] = 'b';
  EXPECT_EQ(read(), "B");
  name[3] = 'a';
  EXPECT_EQ(read(), "A") << "the change was dropped with ZORA's cache";
}

TEST_F(IniTest, EachSaveKeepsThePreviousFileAsBackup) {
  Drive().Put("ZOR.INI", Crlf({"[LCD]", "NAME=Old"}));
  Drive().Put("ZOR.BAK", "older");
  Write("ZOR", "LCD", "NAME", "New");
  EXPECT_EQ(Save("ZOR"), IniEngine::kSaved);
  EXPECT_EQ(File("ZOR.BAK"), Crlf({"[LCD]", "NAME=Old"}));
  EXPECT_EQ(File("ZOR.INI"), Crlf({"[LCD]", "NAME=New"}));
  EXPECT_EQ(Read("ZOR", "LCD", "NAME"), "New") << "the cache stays loaded";

  EXPECT_EQ(Save("ZOR"), IniEngine::kSaved);
  EXPECT_EQ(File("ZOR.BAK"), File("ZOR.INI"));
  EXPECT_FALSE(Drive().Exists("ZOR.TMP"));
}

// A link installed before the engine's, which looks at drive C: when it runs.
std::vector<std::string> cleanupSeen;
struct EarlierModule {
  CleanupLink previous = PcSetCleanup(CleanupLink{&Run, this});
  static void Run(void*) {
    std::string content;
    sim::Machine::Current().Dos().Files().Get("ZOR.INI", content);
    cleanupSeen.push_back(content);
  }
};
struct ProgramWithTwoModules {
  EarlierModule earlier;
  IniEngine ini;
  void Main() { ini.IniWriteString(View("ZOR"), View("LCD"), View("NAME"), View("AtExit")); }
};

TEST(IniExitTest, ProgramEndSavesTheCacheThenRunsTheEarlierLink) {
  sim::Machine pc;
  cleanupSeen.clear();
  pc.Run<ProgramWithTwoModules>("");
  EXPECT_EQ(cleanupSeen, std::vector<std::string>{Crlf({"[LCD]", "NAME=AtExit"})});
  std::string content;
  EXPECT_FALSE(pc.Dos().Files().Get("ZOR.TMP", content));
}

// The save sequence with one of its steps failing, from ZOR.INI and ZOR.BAK that hold old texts.
// Whatever step fails, ZOR.INI holds the old content, and the new one stays in ZOR.TMP.
TEST_F(IniTest, AFailedStepOfTheSaveLeavesTheOldFileUnderItsName) {
  const std::string ini = Crlf({"[A]", "K=old"});
  const std::string bak = "older";
  const std::string saved = Crlf({"[A]", "K=new", "M=2"});
  const std::string none = "<none>";
  struct Case {
    const char* what;
    sim::FileOp op;
    int skip;
    std::string ini, bak, tmp;
  };
  for (const Case& c : std::vector<Case>{
           {"create", sim::FileOp::kCreate, 0, ini, bak, none},
           {"second line write", sim::FileOp::kWrite, 1, ini, bak, Crlf({"[A]", "M=2"})},
           {"close", sim::FileOp::kClose, 0, ini, bak, saved},
           {"delete of the backup", sim::FileOp::kDelete, 0, ini, bak, saved},
           {"rename to the backup", sim::FileOp::kRename, 0, ini, none, saved},
           {"rename to the file: the backup goes back", sim::FileOp::kRename, 1, ini, none, saved},
       }) {
    pc_.End();
    Start();
    Drive().Delete(sim::ViewOf("ZOR.TMP"));
    Drive().Put("ZOR.INI", ini);
    Drive().Put("ZOR.BAK", bak);
    Write("ZOR", "A", "K", "new");
    Write("ZOR", "A", "M", "2");
    Drive().FailNext(c.op, c.skip);
    EXPECT_EQ(Save("ZOR"), IniEngine::kNotSaved) << c.what;
    EXPECT_EQ(File("ZOR.INI"), c.ini) << c.what;
    EXPECT_EQ(File("ZOR.BAK"), c.bak) << c.what;
    EXPECT_EQ(File("ZOR.TMP"), c.tmp) << c.what;
    Drive().ClearFaults();
    Ini().IniDropCache();  // no exit save between the cases
  }
}

// The cache of a failed save is dropped: what is read next is what the disk holds, and a later
// save starts from that.
TEST_F(IniTest, AFailedSaveDropsItsChangesSoThatReadsShowTheFile) {
  const std::string old = Crlf({"[A]", "K=old"});
  Drive().Put("ZOR.INI", old);
  Write("ZOR", "A", "K", "new");
  Drive().FailNext(sim::FileOp::kWrite);
  EXPECT_EQ(Save("ZOR"), IniEngine::kNotSaved);
  EXPECT_EQ(File("ZOR.INI"), old);
  EXPECT_EQ(Read("ZOR", "A", "K"), "old");

  Write("ZOR", "A", "K", "again");
  EXPECT_EQ(Save("ZOR"), IniEngine::kSaved);
  EXPECT_EQ(File("ZOR.INI"), Crlf({"[A]", "K=again"}));
  EXPECT_EQ(File("ZOR.BAK"), old);
}

// A file whose save would not leave a good copy: with no ZOR.INI, the backup is the last good
// content and stays, whether the save succeeds or not.
TEST_F(IniTest, ABackupWithoutItsFileIsNeverDeleted) {
  Drive().Put("ZOR.BAK", "last good");
  Write("ZOR", "A", "K", "1");
  Drive().FailNext(sim::FileOp::kRename);
  EXPECT_EQ(Save("ZOR"), IniEngine::kNotSaved);
  EXPECT_EQ(File("ZOR.BAK"), "last good");
  EXPECT_EQ(File("ZOR.INI"), "<none>");
  Write("ZOR", "A", "K", "2");
  EXPECT_EQ(Save("ZOR"), IniEngine::kSaved);
  EXPECT_EQ(File("ZOR.INI"), Crlf({"[A]", "K=2"}));
  EXPECT_EQ(File("ZOR.BAK"), "last good");
}

// A file that could not be opened, or was read only in part, is never replaced: no save of that
// cache succeeds, the exit save included, until the cache is dropped.
TEST_F(IniTest, ACacheOfAnIncompleteLoadIsNeverSaved) {
  std::string content = "[A]\r\n";
  for (int i = 0; i < 40; ++i) content += "KEY" + std::to_string(10 + i) + "=1\r\n";
  struct Case {
    const char* what;
    sim::FileOp op;
    int skip;
  };
  for (const Case& c :
       std::vector<Case>{{"open", sim::FileOp::kOpen, 0}, {"second read", sim::FileOp::kRead, 1}}) {
    Drive().Put("ZOR.INI", content);
    Drive().FailNext(c.op, c.skip);
    EXPECT_EQ(Read("ZOR", "A", "KEY10"), "<default>") << c.what << ": nothing of it is used";
    EXPECT_EQ(Ini().IniCheck(View("ZOR")), IniProblem::kUnreadable) << c.what;
    EXPECT_EQ(Read("ZOR", "A", "KEY49"), "<default>") << c.what;
    Write("ZOR", "A", "KEY49", "2");
    EXPECT_EQ(Save("ZOR"), IniEngine::kNotSaved) << c.what;
    pc_.End();
    EXPECT_EQ(File("ZOR.INI"), content) << c.what;
    EXPECT_FALSE(Drive().Exists("ZOR.BAK")) << c.what;
    EXPECT_FALSE(Drive().Exists("ZOR.TMP")) << c.what;
    Start();
  }

  // Dropped, the cache is loaded afresh and saves again.
  Drive().FailNext(sim::FileOp::kOpen);
  EXPECT_EQ(Save("ZOR"), IniEngine::kNotSaved);
  Ini().IniDropCache();
  EXPECT_EQ(Read("ZOR", "A", "KEY49"), "1");
  EXPECT_EQ(Save("ZOR"), IniEngine::kSaved);
  EXPECT_EQ(File("ZOR.BAK"), content);
}

// The lines live outside the program's heap, so a file much larger than the heap is used
// (a thousand sections); one whose lines need more than one segment is neither used nor
// rewritten.
TEST_F(IniTest, FilesLargerThanTheHeapAreCachedUpToOneSegment) {
  std::string large;
  for (int i = 0; i < 1000; ++i)
    large += "[PAD" + std::to_string(i) + "]\r\nXNONE=" + std::to_string(i) + "\r\n";
  std::string tooLarge;
  for (int i = 0; i < 300; ++i)
    tooLarge += "[S" + std::to_string(i) + "]\r\nK=" + std::string(240, 'v') + "\r\n";
  pc_.End();
  Start(sim::ProgramLayout{4096});
  Drive().Put("ZORGP.INI", large);
  EXPECT_EQ(Read("ZORGP", "PAD999", "XNONE"), "999");
  EXPECT_EQ(Ini().IniCheck(View("ZORGP")), IniProblem::kNone);
  Drive().Put("ZOR.INI", tooLarge);
  EXPECT_EQ(Read("ZOR", "S0", "K"), "<default>");
  EXPECT_EQ(Ini().IniCheck(View("ZOR")), IniProblem::kTooLarge);
  Write("ZOR", "S0", "K", "short");
  EXPECT_EQ(Save("ZOR"), IniEngine::kNotSaved);
  pc_.End();
  EXPECT_EQ(File("ZOR.INI"), tooLarge);
  EXPECT_FALSE(Drive().Exists("ZOR.TMP"));
}

TEST_F(IniTest, WithoutDosMemoryForTheCacheReadsGiveDefaultsAndWritesDoNothing) {
  Drive().Put("ZOR.INI", Crlf({"[A]", "K=1"}));
  std::vector<uint16_t> taken;  // every free DOS block, largest first
  for (uint16_t size = 0x8000; size > 0; size = uint16_t(size / 2)) {
    for (uint16_t segment = PcAllocateBlock(size); segment != 0; segment = PcAllocateBlock(size)) {
      taken.push_back(segment);
    }
  }
  EXPECT_EQ(Read("ZOR", "A", "K"), "<default>");
  EXPECT_EQ(Ini().IniCheck(View("ZOR")), IniProblem::kTooLarge);
  EXPECT_EQ(Write("ZOR", "A", "K", "2"), IniEngine::kNotSaved);
  EXPECT_EQ(Save("ZOR"), IniEngine::kNotSaved);
  for (uint16_t segment : taken) PcFreeBlock(segment);
  EXPECT_EQ(Read("ZOR", "A", "K"), "1") << "loaded once DOS has memory again";
  Ini().IniDropCache();
  pc_.End();
  EXPECT_EQ(File("ZOR.INI"), Crlf({"[A]", "K=1"}));
  EXPECT_FALSE(Drive().Exists("ZOR.TMP"));
  EXPECT_FALSE(Drive().Exists("ZOR.BAK"));
}

}  // namespace

// The cache indexes its section headers up to a limit and scans the lines beyond it: lookups and
// changes give the same results on both sides of the limit, and the saved bytes match.
TEST_F(IniTest, ManySectionsAreFoundAndChangedAsFewAre) {
  for (const int sections :
       {5, int(IniLineCache::kIndexedHeaders), IniLineCache::kIndexedHeaders + 1,
        IniLineCache::kIndexedHeaders + 6}) {
    std::vector<std::string> lines;
    for (int i = 1; i <= sections; ++i) {
      lines.push_back("[S" + std::to_string(i) + "]");
      lines.push_back("K=" + std::to_string(i));
    }
    Drive().Put("ZOR.INI", Crlf(lines));
    Ini().IniDropCache();
    const std::string last = "S" + std::to_string(sections);
    for (int i = 1; i <= sections; ++i) {
      EXPECT_EQ(Read("ZOR", ("s" + std::to_string(i)).c_str(), "K"), std::to_string(i))
          << sections << " sections, [S" << i << "]";
    }
    Write("ZOR", "S2", kNill, kNill);            // a header before the others goes
    Write("ZOR", "S1", "NEW", "a longer line");  // the headers behind it move back
    Write("ZOR", last, "K", "changed");
    Write("ZOR", "ADDED", "K", "new");
    EXPECT_EQ(Read("ZOR", "S2", "K"), "<default>") << sections;
    EXPECT_EQ(Read("ZOR", "S3", "K"), "3") << sections;
    EXPECT_EQ(Read("ZOR", last.c_str(), "K"), "changed") << sections;
    EXPECT_EQ(Read("ZOR", "ADDED", "K"), "new") << sections;
    EXPECT_EQ(Save("ZOR"), IniEngine::kSaved) << sections;
    std::string expected = Crlf({"[S1]", "K=1", "NEW=a longer line"});
    for (int i = 3; i <= sections; ++i) {
      expected += "\r\n[S" + std::to_string(i) +
                  "]\r\nK=" + (i == sections ? std::string("changed") : std::to_string(i)) + "\r\n";
    }
    expected += Crlf({"", "[ADDED]", "K=new"});
    EXPECT_EQ(File("ZOR.INI"), expected) << sections;
  }
}

// Headers that the index cannot tell apart (names of the same length and hash) are told apart
// by their names, letter case aside, also once the headers before them have gone.
TEST_F(IniTest, SectionsThatLookAlikeToTheIndexAreFoundByTheirNames) {
  const uint8_t hash = IniLineCache::NameHash(View("AB"));
  std::string alike;  // another two-character name with the hash of "AB"
  for (char a = '0'; a <= 'Z' && alike.empty(); ++a) {
    for (char b = '0'; b <= 'Z' && alike.empty(); ++b) {
      const std::string name{a, b};
      if (name != "AB" && IniLineCache::NameHash(sim::ViewOf(name)) == hash) alike = name;
    }
  }
  ASSERT_FALSE(alike.empty());
  Drive().Put("ZOR.INI",
              Crlf({"[" + alike + "]", "K=alike", "[ab]", "K=lower", "[AB]", "K=upper"}));
  EXPECT_EQ(Read("ZOR", alike.c_str(), "K"), "alike");
  EXPECT_EQ(Read("ZOR", "AB", "K"), "lower") << "the first header that names it";
  Write("ZOR", "ab", kNill, kNill);
  EXPECT_EQ(Read("ZOR", "Ab", "K"), "upper");
  Write("ZOR", alike, kNill, kNill);
  EXPECT_EQ(Read("ZOR", alike.c_str(), "K"), "<default>");
  EXPECT_EQ(Read("ZOR", "aB", "K"), "upper");
  Write("ZOR", alike, "K", "again");
  EXPECT_EQ(Read("ZOR", alike.c_str(), "K"), "again");
  EXPECT_EQ(Save("ZOR"), IniEngine::kSaved);
  EXPECT_EQ(File("ZOR.INI"), Crlf({"[AB]", "K=upper", "", "[" + alike + "]", "K=again"}));
}

// A section of lines near the longest: every key, a one-pass read and the save see each line
// whole, wherever it lies in the cache.
TEST_F(IniTest, LongLinesAreReadWholeAndSavedAsTheyStand) {
  std::vector<std::string> lines = {"[A]"};
  for (int i = 1; i <= 9; ++i) {
    lines.push_back("K" + std::to_string(i) + "=" + std::string(240 + i, char('a' + i)));
  }
  lines.insert(lines.end(), {"", "[B]", "K1=b"});
  Drive().Put("ZOR.INI", Crlf(lines));
  BoundedString<255> values[9];
  Ini().IniReadNumberedKeys(View("ZOR"), View("A"), View("K"), values, 9);
  for (int i = 1; i <= 9; ++i) {
    const std::string expected(240 + i, char('a' + i));
    EXPECT_EQ(Read("ZOR", "A", ("K" + std::to_string(i)).c_str()), expected) << i;
    EXPECT_EQ(std::string(values[i - 1].cells, values[i - 1].length), expected) << i;
  }
  EXPECT_EQ(Read("ZOR", "B", "K1"), "b");
  EXPECT_EQ(Save("ZOR"), IniEngine::kSaved);
  EXPECT_EQ(File("ZOR.INI"), Crlf(lines));
}

// A numbered list read in one pass gives every entry as its own key read gives it.
TEST_F(IniTest, NumberedKeysReadInOnePassAsEachKeyReads) {
  Drive().Put("ZOR.INI",
              Crlf({"[LIST]", "LCD1=first", "lcd2=second", "LCD08=leading zero",
                    "LCD3 =blank in the key", "LCD21=beyond the count", "LCD2=repeat",
                    ";LCD4=comment", "LCD5", "LCD6=", "LCD7=a name longer than a menu holds",
                    "[OTHER]", "LCD8=another section", "[LIST]", "LCD9=second list"}));
  BoundedString<25> names[20];
  for (BoundedString<25>& name : names) name.Assign("stale");
  Ini().IniReadNumberedKeys(View("ZOR"), View("list"), View("Lcd"), names, 20);
  for (uint8_t n = 1; n <= 20; ++n) {
    const std::string key = "LCD" + std::to_string(n);
    const std::string single = Read("ZOR", "LIST", key.c_str(), "").substr(0, 25);
    EXPECT_EQ(std::string(names[n - 1].cells, names[n - 1].length), single) << key;
  }
  EXPECT_EQ(std::string(names[1].cells, names[1].length), "second");
  EXPECT_EQ(std::string(names[6].cells, names[6].length), "a name longer than a menu");
  Ini().IniReadNumberedKeys(View("ZOR"), View("MISSING"), View("LCD"), names, 20);
  for (const BoundedString<25>& name : names) EXPECT_TRUE(name.Empty());
}

// A key sought twice, in two letter cases, is taken at its first position only, and keys whose
// first characters differ in more than the letter case ("!", "A", "a" share their low bits) are
// told apart.
TEST_F(IniTest, AKeySoughtTwiceInOnePassIsTakenAtItsFirstPosition) {
  Drive().Put("ZOR.INI", Crlf({"[S]", "A=letter", "!=mark", "a2=second"}));
  const char* const keys[] = {"!", "a", "A", "A2", "a2", "1"};
  EXPECT_EQ(ReadKeys("S", keys),
            (std::vector<std::string>{"mark", "letter", "<none>", "second", "<none>", "<none>"}));
}

// Keys read in one pass give what each key's own read gives: the first line of the key in any
// letter case, and nothing for a key that is only the start of a longer one or written after a
// ";".
TEST_F(IniTest, NamedKeysReadInOnePassAsEachKeyReads) {
  Drive().Put("ZOR.INI", Crlf({"[A]", "X=1", "[GAMEPAD]", "startx=lower case", "STARTXY=longer key",
                               "STARTX=repeat", ";STARTY=comment", "STARTY", "STOP =blank",
                               "X=", "Y=two=signs", "[B]", "STOP=other section"}));
  const char* const keys[] = {"STARTX", "STARTY", "STOP", "X", "Y", "Z"};
  const std::vector<std::string> values = ReadKeys("gamepad", keys);
  EXPECT_EQ(values, (std::vector<std::string>{"lower case", "<none>", "<none>", "", "two=signs",
                                              "<none>"}));
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(values[i], Read("ZOR", "GAMEPAD", keys[i], "<none>")) << keys[i];
  }
}
