// Tests of drive C:: DOS names, attributes, handles, failures and faults, on a host folder and
// in memory alike, and what only a host folder has (links, other spellings).
#include "pc/sim/dos_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "pc/sim/dos.h"
#include "pc/sim/host_folder_drive.h"
#include "pc/sim/machine.h"
#include "pc/sim/memory_drive.h"

namespace fs = std::filesystem;

namespace sim {
namespace {

// Exercises the simulated DOS drive C: through DosFiles over two storages, a host folder and
// memory. Calls such as Put, Get, MakeDirectory and SetAttributes set the scene from outside,
// while Open, Create, Read, Write, Rename and Delete act as a DOS program would, returning false
// and leaving a code for LastError. DriveFixture builds a new drive for each test. Tests of
// DosFilesTest run once per storage, those of HostFolderFilesTest on a real folder, and the last
// few drive a whole Machine across a reset.
TextView V(const std::string& text) {
  // The view points into the caller's string, so it may be used no longer than that string lives.
  // A temporary as in V("A.TXT") lasts until the end of the full expression, which covers the call
  // it is passed to. The length is 16 bits wide.
  return TextView{text.data(), uint16_t(text.size())};
}

// The test parameter: which storage lies under DosFiles.
enum class Form { kHostFolder, kMemory };

// GoogleTest appends this to the test's name, so it has to be a plain identifier without blanks or
// punctuation.
std::string FormName(const ::testing::TestParamInfo<Form>& info) {
  return info.param == Form::kHostFolder ? "HostFolder" : "Memory";
}

// A fresh drive C: in a temporary host folder, with a file beside (outside) the folder, or in
// memory.
class DriveFixture : public ::testing::Test {
 protected:
  // The temporary folder is made for the memory form too, though its storage never looks at it;
  // that keeps the set-up and the clean-up the same for both.
  explicit DriveFixture(Form form) : form_(form), top_(MakeTop()), files_(Storage(form, top_)) {
    // A file one level above the drive's folder. A name such as "..\OUTSIDE.TXT" would reach it if
    // the drive let a path climb out, and its content shows whether anything was written through a
    // link.
    std::ofstream(top_ / "OUTSIDE.TXT") << "secret";
  }
  // Runs before the members are destroyed, so the storage object still exists while its folder
  // goes. remove_all deletes symbolic links themselves and does not follow them.
  ~DriveFixture() override { fs::remove_all(top_); }

  static fs::path MakeTop() {
    // mkdtemp replaces the six X in place and creates the folder, so it needs a writable buffer
    // and not a literal. Each test thus gets a folder of its own, and tests running side by side
    // do not meet.
    std::string pattern = (fs::temp_directory_path() / "dosfiles-XXXXXX").string();
    return fs::path(mkdtemp(pattern.data()));
  }
  // The host form gets the subfolder "drive" and not the top folder itself, which leaves room
  // beside it for files that must stay out of reach.
  static std::unique_ptr<DriveStorage> Storage(Form form, const fs::path& top) {
    if (form == Form::kMemory) return std::make_unique<MemoryDrive>();
    return std::make_unique<HostFolderDrive>((top / "drive").string());
  }
  bool OnHost() const { return form_ == Form::kHostFolder; }

  // Takes a host name as it stands: no change of case and no backslashes, unlike the DOS names
  // given to DosFiles. It is of use on the host form alone, since a drive in memory has no folder.
  fs::path Host(const std::string& name) const { return fs::path(files_.HostFolder()) / name; }

  // Reads all of `name` through the DOS side, in pieces of `piece` bytes.
  std::string ReadAll(const std::string& name, uint16_t piece = 7) {
    // Opens as run 1, so it needs a free handle of that run. The marker text for a failed open
    // keeps a missing file apart from an empty one, which gives "".
    uint16_t handle = 0;
    if (!files_.Open(V(name), kOpenReadOnly, 1, handle)) return "<open failed>";
    std::string text;
    // Bounds `piece`, which must not exceed 64. With the default of 7 a file of 10 bytes takes
    // reads of 7, 3 and 0, so the handle's position is tested along the way.
    char buffer[64];
    uint16_t done = 0;
    while (files_.Read(handle, buffer, piece, done) && done > 0) text.append(buffer, done);
    files_.Close(handle);
    return text;
  }

  // Members are initialised in the order they are declared here. files_ is built from top_, so
  // top_ has to stay above it.
  Form form_;
  fs::path top_;
  DosFiles files_;
};

// What DOS offers, the same on both forms of the drive.
class DosFilesTest : public DriveFixture, public ::testing::WithParamInterface<Form> {
 protected:
  // GoogleTest sets the parameter before it constructs the fixture, so GetParam is already valid
  // here.
  DosFilesTest() : DriveFixture(GetParam()) {}
};

// Without this the TEST_P cases below would have no parameter values to run with. Each of them
// runs twice, once per storage.
INSTANTIATE_TEST_SUITE_P(BothForms, DosFilesTest,
                         ::testing::Values(Form::kHostFolder, Form::kMemory), FormName);

// What only a host folder has: entries put there by the host, links, the host's names.
class HostFolderFilesTest : public DriveFixture {
 protected:
  HostFolderFilesTest() : DriveFixture(Form::kHostFolder) {}
};

// The names cover letter case, the drive letter with and without a root, forward slashes, and "."
// and ".." steps. Names without a root are taken from the root of C:.
TEST_P(DosFilesTest, NamesReachTheFileWhateverTheirCaseAndSpelling) {
  files_.Put("zor.ini", "[LCD]");
  // The last two spellings walk through this directory and back, so it has to exist.
  files_.MakeDirectory("SUB");
  for (const std::string name :
       {"ZOR.INI", "zor.ini", "Zor.Ini", "c:zor.ini", "C:\\ZOR.INI", "C:/zor.ini", "\\zor.ini",
        ".\\ZOR.INI", "sub\\..\\zor.ini", "SUB/./../ZOR.INI"}) {
    EXPECT_EQ(ReadAll(name), "[LCD]") << name;
  }
}

// The file is made with the host's own calls, so its small letters never passed through the DOS
// side. On a host that tells the cases apart, the drive has to find it by comparing names without
// regard to case.
TEST_F(HostFolderFilesTest, NamesReachAFileThatTheHostNamedInSmallLetters) {
  std::ofstream(Host("zor.ini")) << "[LCD]";
  files_.MakeDirectory("SUB");
  for (const std::string name : {"ZOR.INI", "zor.ini", "Zor.Ini", "sub\\..\\zor.ini"}) {
    EXPECT_EQ(ReadAll(name), "[LCD]") << name;
  }
}

// Sorts failures into two codes. A name that DOS cannot use, a missing directory or a step above
// the root gives "path not found"; just the well-formed name missing from an existing directory
// gives "file not found".
TEST_P(DosFilesTest, NamesThatDosCannotUseOrThatLeaveTheDriveFail) {
  files_.Put("ZOR.INI", "x");
  files_.MakeDirectory("SUB");
  struct Case {
    const char* name;
    uint16_t error;
  };
  // "C:\..\drive\ZOR.INI" would, followed on the host, lead back to the real file because the
  // folder is called "drive". It must fail all the same: the step above the root is refused,
  // wherever the path ends up.
  for (const Case& c : std::vector<Case>{{"..\\OUTSIDE.TXT", kDosPathNotFound},
                                         {"SUB\\..\\..\\OUTSIDE.TXT", kDosPathNotFound},
                                         {"C:\\..\\drive\\ZOR.INI", kDosPathNotFound},
                                         {"A:ZOR.INI", kDosPathNotFound},
                                         {"ZOR*.INI", kDosPathNotFound},
                                         {"ZOR?.INI", kDosPathNotFound},
                                         {"ZOR.INI.BAK", kDosPathNotFound},
                                         {".INI", kDosPathNotFound},
                                         {"", kDosPathNotFound},
                                         {"C:", kDosPathNotFound},
                                         {"SUB\\", kDosPathNotFound},
                                         {"SUB\\\\ZOR.INI", kDosPathNotFound},
                                         {"NOSUCH\\ZOR.INI", kDosPathNotFound},
                                         {"ZOR.INI\\X", kDosPathNotFound},
                                         {"MISSING.INI", kDosFileNotFound}}) {
    uint16_t handle = 0;
    uint8_t attributes = 0;
    EXPECT_FALSE(files_.Open(V(c.name), kOpenReadOnly, 1, handle)) << c.name;
    // Has to be read straight after Open, as the calls below may set an error of their own.
    EXPECT_EQ(files_.LastError(), c.error) << c.name;
    EXPECT_FALSE(files_.Attributes(V(c.name), attributes)) << c.name;
    EXPECT_FALSE(files_.Delete(V(c.name))) << c.name;
  }
  uint16_t handle = 0;
  EXPECT_FALSE(files_.Create(V("..\\OUTSIDE.TXT"), 1, handle));
  // The new name of a rename is checked like any other, and the refused rename leaves the source
  // where it was, as the Exists below confirms.
  EXPECT_FALSE(files_.Rename(V("ZOR.INI"), V("..\\STOLEN.INI")));
  EXPECT_FALSE(files_.Delete(V("..\\OUTSIDE.TXT")));
  EXPECT_TRUE(files_.Exists("ZOR.INI"));
  // A neighbour that could be harmed exists just on the host form, so the look outside the drive
  // is limited to it.
  if (OnHost()) {
    EXPECT_TRUE(fs::exists(top_ / "OUTSIDE.TXT"));
    EXPECT_FALSE(fs::exists(top_ / "STOLEN.INI"));
  }
  // None of the refused opens and creates may have used up a handle.
  EXPECT_EQ(files_.OpenFileCount(1), 0);
}

// The target exists and can be read by the host, yet the link is reported as a missing file and
// not as a forbidden one. Delete must not remove the link either.
TEST_F(HostFolderFilesTest, ALinkIsNoFileToDos) {
  fs::create_symlink(top_ / "OUTSIDE.TXT", Host("LINK.TXT"));
  uint16_t handle = 0;
  uint8_t attributes = 0;
  EXPECT_FALSE(files_.Open(V("LINK.TXT"), kOpenReadOnly, 1, handle));
  EXPECT_EQ(files_.LastError(), kDosFileNotFound);
  EXPECT_FALSE(files_.Attributes(V("LINK.TXT"), attributes));
  EXPECT_FALSE(files_.Delete(V("LINK.TXT")));
  // is_symlink looks at the link itself; fs::exists would follow it and answer for the target.
  EXPECT_TRUE(fs::is_symlink(Host("LINK.TXT")));
}

// Links inside the folder, to a file or a directory outside it, dangling or not, in either letter
// case: no name writes through them, and they stay as they were.
TEST_F(HostFolderFilesTest, NothingIsWrittenThroughALinkInTheFolder) {
  // The target of the two directory links. It starts empty, so whatever turns up in it was written
  // through a link.
  fs::create_directory(top_ / "ELSEWHERE");
  const struct {
    const char* link;
    fs::path target;
  } links[] = {
      {"LINK.TXT", top_ / "OUTSIDE.TXT"}, {"lower.txt", top_ / "OUTSIDE.TXT"},
      {"DANGLING.TXT", top_ / "NEW.TXT"}, {"dangle.txt", top_ / "NEW2.TXT"},
      {"DIRLINK", top_ / "ELSEWHERE"},    {"dirlow", top_ / "ELSEWHERE"},
  };
  // Made by the host before the drive is used for anything, so every name below meets a link that
  // is already there.
  for (const auto& l : links) fs::create_symlink(l.target, Host(l.link));
  files_.Put("ZOR.INI", "x");
  for (const auto& l : links) {
    SCOPED_TRACE(l.link);
    const std::string name = l.link;
    uint16_t handle = 0;
    // A link in the last place of the path occupies the name, hence "access denied". Used as a
    // directory in the middle of a path, the same link gives "path not found", even when it points
    // to a real directory.
    EXPECT_FALSE(files_.Create(V(name), 1, handle));
    EXPECT_EQ(files_.LastError(), kDosAccessDenied);
    EXPECT_FALSE(files_.Create(V(name + "\\NEW.TXT"), 1, handle));
    EXPECT_EQ(files_.LastError(), kDosPathNotFound);
    EXPECT_FALSE(files_.Rename(V("ZOR.INI"), V(name)));
    // The test side reports a bad name by throwing, so a mistake in a test's set-up cannot pass
    // unnoticed the way an ignored return value would.
    EXPECT_THROW(files_.Put(name, "y"), std::invalid_argument);
    EXPECT_THROW(files_.Put(name + "\\NEW.TXT", "y"), std::invalid_argument);
    EXPECT_THROW(files_.MakeDirectory(name), std::invalid_argument);
    EXPECT_TRUE(fs::is_symlink(Host(l.link))) << "the link is still there";
  }
  // These checks come after the loop and so cover all six links at once: the outside file is
  // unchanged, the dangling links have not brought their targets into being, and the directory is
  // still empty.
  std::ifstream outside(top_ / "OUTSIDE.TXT");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(outside), {}), "secret");
  EXPECT_FALSE(fs::exists(top_ / "NEW.TXT"));
  EXPECT_FALSE(fs::exists(top_ / "NEW2.TXT"));
  EXPECT_TRUE(fs::is_empty(top_ / "ELSEWHERE"));
  EXPECT_EQ(files_.OpenFileCount(1), 0);
  // ZOR.INI was the source of six renames, one per link, all of them refused, so it must still
  // have its name.
  EXPECT_TRUE(files_.Exists("ZOR.INI"));
}

// "LongFileName.Text" becomes LONGFILE.TEX: eight characters before the dot, three after it.
// "Old.Txt" meets the hidden OLD.TXT, whose content and attributes are both replaced.
TEST_P(DosFilesTest, CreateCutsTheNameTo8Dot3AndMarksTheFileForBackup) {
  files_.Put("OLD.TXT", "previous content", kAttrHidden);
  uint16_t handle = 0;
  for (const std::string name : {"new.txt", "LongFileName.Text", "Old.Txt"}) {
    ASSERT_TRUE(files_.Create(V(name), 1, handle)) << name;
    ASSERT_TRUE(files_.Write(handle, "data", 4));
    ASSERT_TRUE(files_.Close(handle));
  }
  EXPECT_EQ(ReadAll("longfile.tex"), "data");
  // Open cuts an overlong name in the same way as Create, so the long spelling still finds the
  // file. Too many dots are not mended like this: "ZOR.INI.BAK" is refused in the test of bad
  // names.
  EXPECT_EQ(ReadAll("LONGFILENAME.TEXT"), "data");
  EXPECT_EQ(ReadAll("OLD.TXT"), "data");
  for (const char* name : {"NEW.TXT", "OLD.TXT"}) {
    uint8_t attributes = 0;
    ASSERT_TRUE(files_.Attributes(V(name), attributes));
    // An exact comparison, so it also proves that OLD.TXT has lost its hidden attribute.
    EXPECT_EQ(attributes, kAttrArchive) << name;
  }
}

// A new file is stored under capitals, but an existing one keeps the host's spelling: creating
// "Old.Txt" rewrites old.txt and adds no second file that differs only in case.
TEST_F(HostFolderFilesTest, CreateNamesTheFileInCapitalsCutTo8Dot3AndReusesAnExistingSpelling) {
  std::ofstream(Host("old.txt")) << "previous content";
  uint16_t handle = 0;
  for (const std::string name : {"new.txt", "LongFileName.Text", "Old.Txt"}) {
    ASSERT_TRUE(files_.Create(V(name), 1, handle)) << name;
    ASSERT_TRUE(files_.Write(handle, "data", 4));
    ASSERT_TRUE(files_.Close(handle));
  }
  std::vector<std::string> hostNames;
  for (const auto& entry : fs::directory_iterator(files_.HostFolder())) {
    hostNames.push_back(entry.path().filename().string());
  }
  // A directory is listed in no fixed order. The sort goes by character code, which puts the
  // capitals before "old.txt".
  std::sort(hostNames.begin(), hostNames.end());
  EXPECT_EQ(hostNames, (std::vector<std::string>{"LONGFILE.TEX", "NEW.TXT", "old.txt"}));
  EXPECT_EQ(ReadAll("longfile.tex"), "data");
  EXPECT_EQ(ReadAll("OLD.TXT"), "data");
  uint8_t attributes = 0;
  ASSERT_TRUE(files_.Attributes(V("new.txt"), attributes));
  EXPECT_EQ(attributes, kAttrArchive);
}

// Each way of changing the content or losing the file is refused with "access denied": opening for
// writing, creating over it, deleting it, and renaming another file onto its name.
TEST_P(DosFilesTest, ReadOnlyFilesAreReadButNeverChanged) {
  files_.Put("ZOR.INI", "kept", kAttrReadOnly);
  files_.Put("OTHER.INI", "other");
  uint16_t handle = 0;
  EXPECT_FALSE(files_.Open(V("zor.ini"), kOpenWriteOnly, 1, handle));
  EXPECT_EQ(files_.LastError(), kDosAccessDenied);
  EXPECT_FALSE(files_.Open(V("zor.ini"), kOpenReadWrite, 1, handle));
  EXPECT_FALSE(files_.Create(V("zor.ini"), 1, handle));
  EXPECT_EQ(files_.LastError(), kDosAccessDenied);
  EXPECT_FALSE(files_.Delete(V("zor.ini")));
  EXPECT_EQ(files_.LastError(), kDosAccessDenied);
  EXPECT_FALSE(files_.Rename(V("OTHER.INI"), V("zor.ini")));
  EXPECT_EQ(files_.LastError(), kDosAccessDenied);
  EXPECT_EQ(ReadAll("ZOR.INI"), "kept");
  // The refused Open and Create calls must not have left a handle in use.
  EXPECT_EQ(files_.OpenFileCount(1), 0);

  // Renaming the file itself is allowed; its attributes go with it.
  ASSERT_TRUE(files_.Rename(V("ZOR.INI"), V("zor.bak")));
  uint8_t attributes = 0;
  ASSERT_TRUE(files_.Attributes(V("ZOR.BAK"), attributes));
  EXPECT_EQ(attributes, kAttrReadOnly);
  EXPECT_FALSE(files_.Exists("ZOR.INI"));
}

// SetAttributes gives the directory the hidden attribute alone, yet hidden plus directory is
// reported: the directory bit follows from what the entry is and is not lost by setting others.
TEST_P(DosFilesTest, AttributesReportHiddenSystemAndDirectories) {
  files_.Put("HIDDEN.SYS", "", kAttrHidden | kAttrSystem);
  files_.MakeDirectory("MUSIC");
  files_.SetAttributes("music", kAttrHidden);
  uint8_t attributes = 0;
  ASSERT_TRUE(files_.Attributes(V("hidden.sys"), attributes));
  EXPECT_EQ(attributes, kAttrHidden | kAttrSystem);
  ASSERT_TRUE(files_.Attributes(V("Music"), attributes));
  EXPECT_EQ(attributes, kAttrDirectory | kAttrHidden);
  EXPECT_EQ(ReadAll("HIDDEN.SYS"), "");  // hidden and system files open like any other

  uint16_t handle = 0;
  // The file calls treat a directory as a forbidden name, not a missing one. The checks further
  // down show that the attempts left it in place with its attributes.
  EXPECT_FALSE(files_.Open(V("MUSIC"), kOpenReadOnly, 1, handle));
  EXPECT_EQ(files_.LastError(), kDosAccessDenied);
  EXPECT_FALSE(files_.Create(V("MUSIC"), 1, handle));
  EXPECT_FALSE(files_.Delete(V("MUSIC")));
  EXPECT_FALSE(files_.Rename(V("MUSIC"), V("DISCS")));
  ASSERT_TRUE(files_.Attributes(V("MUSIC"), attributes));
  EXPECT_EQ(attributes, kAttrDirectory | kAttrHidden);
  EXPECT_FALSE(files_.Exists("DISCS"));
  if (OnHost()) {
    EXPECT_TRUE(fs::is_directory(Host("MUSIC")));
  }
}

TEST_P(DosFilesTest, OpenModesDecideWhatAHandleMayDo) {
  files_.Put("DATA.BIN", "ABCDEF");
  uint16_t handle = 0;
  // 3 is none of the three access modes, so the mode itself is refused although the file exists.
  EXPECT_FALSE(files_.Open(V("DATA.BIN"), 3, 1, handle));
  EXPECT_EQ(files_.LastError(), kDosInvalidAccessCode);

  char buffer[8];
  // Set to a value no read here could give, so that the check below sees whether a failed Read
  // really sets the count to 0.
  uint16_t done = 99;
  ASSERT_TRUE(files_.Open(V("DATA.BIN"), kOpenWriteOnly, 1, handle));
  EXPECT_FALSE(files_.Read(handle, buffer, 2, done));
  EXPECT_EQ(files_.LastError(), kDosAccessDenied);
  EXPECT_EQ(done, 0);
  // Opening for writing keeps the content: two bytes at the start turn "ABCDEF" into "xyCDEF".
  EXPECT_TRUE(files_.Write(handle, "xy", 2));
  files_.Close(handle);

  ASSERT_TRUE(files_.Open(V("DATA.BIN"), kOpenReadOnly, 1, handle));
  EXPECT_FALSE(files_.Write(handle, "zz", 2));
  EXPECT_EQ(files_.LastError(), kDosAccessDenied);
  files_.Close(handle);

  // Read and write move one position; a write of no bytes cuts the file there.
  ASSERT_TRUE(files_.Open(V("DATA.BIN"), kOpenReadWrite, 1, handle));
  ASSERT_TRUE(files_.Read(handle, buffer, 3, done));
  // The three bytes read leave the position at 3, so "!" replaces the "D" and gives "xyC!EF". The
  // position is then 4, and the empty write cuts the file to "xyC!".
  EXPECT_EQ(std::string(buffer, done), "xyC");
  ASSERT_TRUE(files_.Write(handle, "!", 1));
  ASSERT_TRUE(files_.Write(handle, "", 0));
  files_.Close(handle);
  std::string content;
  ASSERT_TRUE(files_.Get("data.bin", content));
  EXPECT_EQ(content, "xyC!");
}

// The end of a file is success with a count of 0, not an error. The loop in ReadAll relies on this
// to stop.
TEST_P(DosFilesTest, ReadAtTheEndGivesNothingAndSucceeds) {
  files_.Put("A.TXT", "abc");
  uint16_t handle = 0;
  ASSERT_TRUE(files_.Open(V("A.TXT"), kOpenReadOnly, 1, handle));
  char buffer[16];
  uint16_t done = 0;
  ASSERT_TRUE(files_.Read(handle, buffer, sizeof buffer, done));
  EXPECT_EQ(done, 3);
  // Asked twice, because the end must be reported again and not just once. The count is preset to
  // 99 so that a Read that leaves it alone is noticed.
  for (int again = 0; again < 2; ++again) {
    done = 99;
    EXPECT_TRUE(files_.Read(handle, buffer, sizeof buffer, done));
    EXPECT_EQ(done, 0);
  }
}

// DOS keeps handles 0 to 4 for the standard devices, so files start at 5. The limit counts per
// run, but the numbers come from one shared row: with fifteen per run, run 1 gets 5 to 19 and the
// first file of run 2 gets 20.
TEST_P(DosFilesTest, HandlesStartAt5AndEachRunHasFifteen) {
  files_.Put("A.TXT", "a");
  std::vector<uint16_t> handles;
  uint16_t handle = 0;
  for (int i = 0; i < DosFiles::kOpenFilesPerRun; ++i) {
    ASSERT_TRUE(files_.Open(V("A.TXT"), kOpenReadOnly, 1, handle)) << i;
    handles.push_back(handle);
  }
  EXPECT_EQ(handles.front(), 5);
  EXPECT_EQ(handles.back(), 5 + DosFiles::kOpenFilesPerRun - 1);
  EXPECT_FALSE(files_.Open(V("A.TXT"), kOpenReadOnly, 1, handle));
  EXPECT_EQ(files_.LastError(), kDosTooManyOpenFiles);
  EXPECT_FALSE(files_.Create(V("B.TXT"), 1, handle));
  EXPECT_EQ(files_.LastError(), kDosTooManyOpenFiles);
  // Create has to check for a free handle before it touches the disk, or a refused call would
  // leave an empty B.TXT behind.
  EXPECT_FALSE(files_.Exists("B.TXT"));
  ASSERT_TRUE(files_.Open(V("A.TXT"), kOpenReadOnly, 2, handle));  // another run has its own
  EXPECT_EQ(handle, 5 + DosFiles::kOpenFilesPerRun);

  // A closed handle is given out again; a handle that is not open fails.
  ASSERT_TRUE(files_.Close(7));
  ASSERT_TRUE(files_.Open(V("A.TXT"), kOpenReadOnly, 1, handle));
  EXPECT_EQ(handle, 7);
  char c;
  uint16_t done = 0;
  // 0 and 4 lie below the first file handle, and 99 lies above every handle given out here.
  for (uint16_t unused : {0, 4, 99}) {
    EXPECT_FALSE(files_.Read(unused, &c, 1, done)) << unused;
    EXPECT_EQ(files_.LastError(), kDosInvalidHandle);
    EXPECT_FALSE(files_.Write(unused, "x", 1)) << unused;
    EXPECT_FALSE(files_.Close(unused)) << unused;
  }
}

// The third argument of Open and the second of Create is the run that owns the handle. A.TXT is
// open in both runs, which shows that closing goes by owner and not by file.
TEST_P(DosFilesTest, CloseAllOfClosesOnlyThatRunsFiles) {
  files_.Put("A.TXT", "a");
  uint16_t first = 0, second = 0, other = 0;
  ASSERT_TRUE(files_.Open(V("A.TXT"), kOpenReadOnly, 1, first));
  ASSERT_TRUE(files_.Create(V("B.TXT"), 1, second));
  ASSERT_TRUE(files_.Open(V("A.TXT"), kOpenReadOnly, 2, other));
  files_.CloseAllOf(1);
  EXPECT_EQ(files_.OpenFileCount(1), 0);
  EXPECT_EQ(files_.OpenFileCount(2), 1);
  char c;
  uint16_t done = 0;
  EXPECT_FALSE(files_.Read(first, &c, 1, done));
  // Creating gave run 1 a writable handle, so this write can fail just because the handle was
  // closed.
  EXPECT_FALSE(files_.Write(second, "x", 1));
  EXPECT_TRUE(files_.Read(other, &c, 1, done));
  EXPECT_EQ(done, 1);
}

TEST_P(DosFilesTest, RenameAndDeleteFailAsDosDoes) {
  files_.Put("A.TXT", "a");
  files_.Put("B.TXT", "b");
  files_.MakeDirectory("SUB");
  // Rename never replaces a file. A program that wants a name already in use has to delete its
  // holder first.
  EXPECT_FALSE(files_.Rename(V("A.TXT"), V("b.txt")));
  EXPECT_EQ(files_.LastError(), kDosAccessDenied);
  EXPECT_FALSE(files_.Rename(V("a.txt"), V("A.TXT")));  // the same file is a target that exists
  EXPECT_FALSE(files_.Rename(V("MISSING.TXT"), V("C.TXT")));
  EXPECT_EQ(files_.LastError(), kDosFileNotFound);
  EXPECT_FALSE(files_.Rename(V("A.TXT"), V("NOSUCH\\A.TXT")));
  EXPECT_EQ(files_.LastError(), kDosPathNotFound);
  EXPECT_EQ(ReadAll("B.TXT"), "b");

  // A rename may lead into another directory as long as that directory exists, so it serves as a
  // move.
  ASSERT_TRUE(files_.Rename(V("a.txt"), V("sub\\moved.txt")));
  if (OnHost()) {
    EXPECT_TRUE(fs::exists(Host("SUB/MOVED.TXT")));
  }
  EXPECT_EQ(ReadAll("SUB\\MOVED.TXT"), "a");
  EXPECT_FALSE(files_.Exists("A.TXT"));

  ASSERT_TRUE(files_.Delete(V("b.txt")));
  EXPECT_FALSE(files_.Exists("B.TXT"));
  if (OnHost()) {
    EXPECT_FALSE(fs::exists(Host("B.TXT")));
  }
  EXPECT_FALSE(files_.Delete(V("B.TXT")));
  EXPECT_EQ(files_.LastError(), kDosFileNotFound);
}

// Each operation, done once on files the fixture prepares; true when it succeeded.
struct FaultCase {
  // The operation whose fault the test arms; `attempt` may use others on the way.
  FileOp op;
  const char* what;
  std::function<bool(DosFiles&, uint16_t)> attempt;  // gets a read-write handle of "OPEN.TXT"
};

// Each attempt must succeed when no fault is armed and must be repeatable, since the test runs it
// several times in a row and reads the pattern of results. It therefore makes the files it uses up
// and clears away what would block the next round.
std::vector<FaultCase> FaultCases() {
  return {
      {FileOp::kOpen, "open",
       [](DosFiles& f, uint16_t) {
         uint16_t h;
         return f.Open(V("A.TXT"), kOpenReadOnly, 1, h) && f.Close(h);
       }},
      {FileOp::kCreate, "create",
       [](DosFiles& f, uint16_t) {
         uint16_t h;
         return f.Create(V("NEW.TXT"), 1, h) && f.Close(h);
       }},
      {FileOp::kRead, "read",
       [](DosFiles& f, uint16_t open) {
         char c;
         uint16_t done;
         return f.Read(open, &c, 1, done);
       }},
      {FileOp::kWrite, "write", [](DosFiles& f, uint16_t open) { return f.Write(open, "w", 1); }},
      {FileOp::kClose, "close",
       [](DosFiles& f, uint16_t) {
         // Opens a file of its own for each try. A close that fails leaves that handle in use, but
         // the next attempt is not affected by it.
         uint16_t h;
         return f.Open(V("A.TXT"), kOpenReadOnly, 1, h) && f.Close(h);
       }},
      {FileOp::kDelete, "delete",
       [](DosFiles& f, uint16_t) {
         // The file is put back each time, as a successful delete leaves nothing for the next
         // attempt.
         f.Put("GONE.TXT", "");
         return f.Delete(V("GONE.TXT"));
       }},
      {FileOp::kRename, "rename",
       [](DosFiles& f, uint16_t) {
         f.Put("FROM.TXT", "");
         // TO.TXT has to go again, because a rename onto an existing name would fail the next
         // attempt without any fault.
         return f.Rename(V("FROM.TXT"), V("TO.TXT")) && f.Delete(V("TO.TXT"));
       }},
  };
}

// With 5 bytes free, "abc" fits and leaves 2, so of "defg" just "de" is written while the call
// still succeeds. The form of Write with a count leaves it to the caller to compare; the form
// without one turns a short write into a failure.
TEST_P(DosFilesTest, FullDiskWritesWhatFitsWithoutAnErrorAndTheWholeWriteFails) {
  uint16_t handle = 0;
  ASSERT_TRUE(files_.Create(V("FULL.TXT"), 1, handle));
  // Set after the file was created, so the limit meets nothing but the writes.
  files_.SetFreeSpace(5);
  uint16_t written = 0;
  EXPECT_TRUE(files_.Write(handle, "abc", 3, written)) << "DOS reports no error";
  EXPECT_EQ(written, 3);
  EXPECT_TRUE(files_.Write(handle, "defg", 4, written));
  EXPECT_EQ(written, 2) << "only what fits";
  EXPECT_FALSE(files_.Write(handle, "h", 1)) << "a write of every byte fails on a short one";
  ASSERT_TRUE(files_.Close(handle));
  EXPECT_EQ(ReadAll("FULL.TXT"), "abcde");
}

TEST_P(DosFilesTest, FailNextFailsTheChosenOperationAfterTheSkippedOnes) {
  files_.Put("A.TXT", "a");
  files_.Put("OPEN.TXT", "0123456789");
  uint16_t open = 0;
  ASSERT_TRUE(files_.Open(V("OPEN.TXT"), kOpenReadWrite, 1, open));
  for (const FaultCase& c : FaultCases()) {
    // Lets two successful operations pass and fails the third. The fault is then spent, which the
    // two successes after it in the expected list show.
    files_.FailNext(c.op, 2);
    std::vector<bool> results;
    for (int i = 0; i < 5; ++i) results.push_back(c.attempt(files_, open));
    EXPECT_EQ(results, (std::vector<bool>{true, true, false, true, true})) << c.what;
    // Without a number nothing is skipped, and the very next operation fails.
    files_.FailNext(c.op);
    EXPECT_FALSE(c.attempt(files_, open)) << c.what;
    EXPECT_EQ(files_.LastError(), kDosAccessDenied) << c.what;
    // Armed and disarmed without an operation between, so the success that follows can come just
    // from ClearFaults.
    files_.FailNext(c.op);
    files_.ClearFaults();
    EXPECT_TRUE(c.attempt(files_, open)) << c.what;
    files_.CloseAllOf(1);  // a failed close leaves its file open
    // CloseAllOf has closed this handle as well, and the next case needs it open, with its
    // position back at the start.
    ASSERT_TRUE(files_.Open(V("OPEN.TXT"), kOpenReadWrite, 1, open));
  }
}

TEST_P(DosFilesTest, OnlySuccessfulOperationsCountAsSkippedAndAFaultChangesNothing) {
  files_.Put("A.TXT", "a");
  uint16_t handle = 0;
  // One success is to be skipped. The missing file fails by itself and does not use it up; the
  // open of A.TXT does, and the second open of A.TXT meets the fault. The count of 1 below shows
  // that the failed open took no handle.
  files_.FailNext(FileOp::kOpen, 1);
  EXPECT_FALSE(files_.Open(V("MISSING.TXT"), kOpenReadOnly, 1, handle));  // not counted
  EXPECT_EQ(files_.LastError(), kDosFileNotFound);
  ASSERT_TRUE(files_.Open(V("A.TXT"), kOpenReadOnly, 1, handle));
  EXPECT_FALSE(files_.Open(V("A.TXT"), kOpenReadOnly, 1, handle));
  EXPECT_EQ(files_.OpenFileCount(1), 1);

  files_.FailNext(FileOp::kCreate);
  EXPECT_FALSE(files_.Create(V("NEW.TXT"), 1, handle));
  EXPECT_FALSE(files_.Exists("NEW.TXT"));

  ASSERT_TRUE(files_.Create(V("NEW.TXT"), 1, handle));
  // "ab" is the skipped success and "cd" is refused. The result "abef" shows that the failed write
  // neither stored bytes nor moved the position, or there would be a gap before "ef".
  files_.FailNext(FileOp::kWrite, 1);
  EXPECT_TRUE(files_.Write(handle, "ab", 2));
  EXPECT_FALSE(files_.Write(handle, "cd", 2));
  EXPECT_TRUE(files_.Write(handle, "ef", 2));
  files_.FailNext(FileOp::kClose);
  EXPECT_FALSE(files_.Close(handle));
  // The failed close kept the handle valid, so closing can be tried again.
  EXPECT_TRUE(files_.Close(handle));
  EXPECT_EQ(ReadAll("NEW.TXT"), "abef");

  files_.FailNext(FileOp::kDelete);
  EXPECT_FALSE(files_.Delete(V("NEW.TXT")));
  files_.FailNext(FileOp::kRename);
  EXPECT_FALSE(files_.Rename(V("NEW.TXT"), V("OLD.TXT")));
  EXPECT_TRUE(files_.Exists("NEW.TXT"));
  EXPECT_FALSE(files_.Exists("OLD.TXT"));
}

TEST_P(DosFilesTest, TestSidePutsAndGetsFilesByDosName) {
  // Put creates the directories that are missing on the way, which Create does not do, and stores
  // the names in capitals.
  files_.Put("music\\disc1\\01.lyr", "la la", kAttrReadOnly);
  if (OnHost()) {
    EXPECT_TRUE(fs::exists(Host("MUSIC/DISC1/01.LYR")));
  }
  std::string content;
  ASSERT_TRUE(files_.Get("C:\\MUSIC\\Disc1\\01.LYR", content));
  EXPECT_EQ(content, "la la");
  // Exists answers for directories too, while Get accepts files alone, as the next check shows.
  EXPECT_TRUE(files_.Exists("music/disc1"));
  EXPECT_FALSE(files_.Get("MUSIC\\DISC1", content));
  EXPECT_FALSE(files_.Get("MISSING.TXT", content));
  files_.Put("MUSIC\\DISC1\\01.LYR", "new", kAttrHidden);  // the test side ignores read-only
  uint8_t attributes = 0;
  ASSERT_TRUE(files_.Attributes(V("music\\disc1\\01.lyr"), attributes));
  EXPECT_EQ(attributes, kAttrHidden);
  // What the test side cannot do throws: leaving the drive, putting a file where a directory
  // stands, setting attributes on a missing name, making a directory where a file stands.
  EXPECT_THROW(files_.Put("..\\ESCAPE.TXT", ""), std::invalid_argument);
  EXPECT_THROW(files_.Put("MUSIC", ""), std::invalid_argument);
  EXPECT_THROW(files_.SetAttributes("MISSING.TXT", kAttrReadOnly), std::invalid_argument);
  EXPECT_THROW(files_.MakeDirectory("MUSIC\\DISC1\\01.LYR"), std::invalid_argument);
}

// A name that was looked at, in every spelling, leads to what is there after a save's round
// of creating, deleting and renaming, and after the drive is emptied, with that file's
// attributes.
TEST_P(DosFilesTest, NamesLookedAtBeforeAChangeSeeTheDriveAsItIsAfterIt) {
  const std::vector<std::string> spellings = {"ZOR.INI", "c:\\zor.ini",  "ZOR.BAK",    "zor.bak",
                                              "ZOR.TMP", "SUB\\ZOR.INI", "sub/zor.ini"};
  auto lookAtAll = [&] {
    // The answers are dropped on purpose: what matters is that each spelling has been looked up
    // before the drive changes.
    for (const std::string& name : spellings) files_.Exists(name);
  };
  auto attributesOf = [&](const std::string& name) {
    uint8_t attributes = 0;
    // -1 cannot be an attribute byte, so it stands for a name that is not there.
    return files_.Attributes(V(name), attributes) ? int(attributes) : -1;
  };
  files_.Put("ZOR.INI", "old", kAttrHidden);
  files_.Put("ZOR.BAK", "older", kAttrReadOnly);
  files_.Put("SUB\\ZOR.INI", "deep");
  lookAtAll();
  uint16_t handle = 0;
  // The order of a careful save: write the new content as ZOR.TMP, delete the old ZOR.BAK, rename
  // ZOR.INI to ZOR.BAK, then ZOR.TMP to ZOR.INI. The backup has to go first, since a rename onto
  // an existing name is refused.
  ASSERT_TRUE(files_.Create(V("zor.tmp"), 1, handle));
  ASSERT_TRUE(files_.Write(handle, "new", 3));
  ASSERT_TRUE(files_.Close(handle));
  EXPECT_EQ(attributesOf("ZOR.TMP"), kAttrArchive);
  EXPECT_FALSE(files_.Delete(V("zor.bak"))) << "read-only";
  files_.SetAttributes("ZOR.BAK", 0);
  // Looked up once more, now with ZOR.TMP present, so that the changes below contradict the latest
  // answers.
  lookAtAll();
  ASSERT_TRUE(files_.Delete(V("c:\\zor.bak")));
  EXPECT_FALSE(files_.Exists("ZOR.BAK"));
  EXPECT_EQ(attributesOf("zor.bak"), -1);
  ASSERT_TRUE(files_.Rename(V("ZOR.INI"), V("zor.bak")));
  EXPECT_EQ(attributesOf("ZOR.BAK"), kAttrHidden);
  EXPECT_EQ(attributesOf("c:\\zor.ini"), -1);
  ASSERT_TRUE(files_.Rename(V("zor.tmp"), V("C:\\ZOR.INI")));
  // The attributes travel with the file and do not stay with the name: ZOR.INI now has those of
  // the created file, and ZOR.BAK the hidden one of the old ZOR.INI.
  EXPECT_EQ(attributesOf("ZOR.INI"), kAttrArchive);
  EXPECT_FALSE(files_.Exists("ZOR.TMP"));
  std::string content;
  ASSERT_TRUE(files_.Get("zor.ini", content));
  EXPECT_EQ(content, "new");
  ASSERT_TRUE(files_.Get("ZOR.BAK", content));
  EXPECT_EQ(content, "old");
  files_.RemoveAll();
  for (const std::string& name : spellings) EXPECT_FALSE(files_.Exists(name)) << name;
  files_.Put("ZOR.INI", "again");
  // Put without attributes gives 0, in contrast to the archive attribute that Create sets.
  EXPECT_EQ(attributesOf("c:\\zor.ini"), 0);
  EXPECT_FALSE(files_.Exists("sub/zor.ini"));
  // RemoveAll took the directory SUB away too, and Create does not make directories, hence "path
  // not found".
  EXPECT_FALSE(files_.Create(V("SUB\\ZOR.INI"), 1, handle));
  EXPECT_EQ(files_.LastError(), kDosPathNotFound);
}

// Open files hold on to their file: they see what is written, emptied or put there by other
// means, and keep reading a file that was renamed or deleted.
TEST_P(DosFilesTest, OpenFilesShareTheirFileAndKeepItWhenItGoes) {
  files_.Put("GONE.TXT", "abcdef");
  uint16_t gone = 0;
  ASSERT_TRUE(files_.Open(V("GONE.TXT"), kOpenReadOnly, 1, gone));
  char buffer[16];
  uint16_t done = 0;
  // Moves the position to 2. After the delete and the new file of the same name, this handle must
  // go on with "cdef" of the old file and not with "other".
  ASSERT_TRUE(files_.Read(gone, buffer, 2, done));
  ASSERT_TRUE(files_.Delete(V("GONE.TXT")));
  uint16_t again = 0;
  ASSERT_TRUE(files_.Create(V("GONE.TXT"), 1, again));  // a new file of the same name
  ASSERT_TRUE(files_.Write(again, "other", 5));
  ASSERT_TRUE(files_.Read(gone, buffer, sizeof buffer, done));
  EXPECT_EQ(std::string(buffer, done), "cdef");

  // A file renamed onto the name of a removed one that is still open.
  files_.Put("MOVED.TXT", "earlier");
  uint16_t earlier = 0;
  ASSERT_TRUE(files_.Open(V("MOVED.TXT"), kOpenReadOnly, 1, earlier));
  ASSERT_TRUE(files_.Delete(V("MOVED.TXT")));
  files_.Put("MOVE.TXT", "moved");
  uint16_t moved = 0;
  ASSERT_TRUE(files_.Open(V("MOVE.TXT"), kOpenReadOnly, 1, moved));
  ASSERT_TRUE(files_.Rename(V("MOVE.TXT"), V("MOVED.TXT")));
  // Two files have now borne the name MOVED.TXT, and both are open. Each handle must give the
  // content of the file it was opened on, whatever the name means by now.
  ASSERT_TRUE(files_.Read(moved, buffer, sizeof buffer, done));
  EXPECT_EQ(std::string(buffer, done), "moved");
  ASSERT_TRUE(files_.Read(earlier, buffer, sizeof buffer, done));
  EXPECT_EQ(std::string(buffer, done), "earlier");
  EXPECT_FALSE(files_.Exists("MOVE.TXT"));
  std::string content;
  ASSERT_TRUE(files_.Get("GONE.TXT", content));
  EXPECT_EQ(content, "other");

  files_.Put("PUT.TXT", "old");
  uint16_t put = 0;
  ASSERT_TRUE(files_.Open(V("PUT.TXT"), kOpenReadOnly, 1, put));
  // Unlike deleting and creating anew, Put on an existing name changes the same file, so the
  // handle opened before it reads the new text.
  files_.Put("PUT.TXT", "new content");
  ASSERT_TRUE(files_.Read(put, buffer, sizeof buffer, done));
  EXPECT_EQ(std::string(buffer, done), "new content");

  // A file emptied by Create under a handle that stood at 8: reading there gives nothing, and a
  // write there leaves zeros before it.
  files_.Put("CUT.TXT", "0123456789");
  uint16_t cut = 0, empty = 0;
  ASSERT_TRUE(files_.Open(V("CUT.TXT"), kOpenReadWrite, 1, cut));
  ASSERT_TRUE(files_.Read(cut, buffer, 8, done));
  ASSERT_TRUE(files_.Create(V("CUT.TXT"), 1, empty));
  ASSERT_TRUE(files_.Write(empty, "xy", 2));
  ASSERT_TRUE(files_.Read(cut, buffer, sizeof buffer, done));
  EXPECT_EQ(done, 0);
  ASSERT_TRUE(files_.Write(cut, "!", 1));
  ASSERT_TRUE(files_.Get("CUT.TXT", content));
  // The "xy" at 0 and the "!" at 8 leave six zeros at 2 to 7, nine bytes in all. The length is
  // given because a plain C string would end at the first zero.
  EXPECT_EQ(content, std::string("xy\0\0\0\0\0\0!", 9));
  ASSERT_TRUE(files_.Write(empty, "", 0));  // cut at 2 by the other handle
  ASSERT_TRUE(files_.Get("CUT.TXT", content));
  EXPECT_EQ(content, "xy");
}

// Read-only files, nested directories and files still open must not stop the clearing.
TEST_P(DosFilesTest, RemoveAllEmptiesTheDriveAndClosesItsFiles) {
  files_.Put("SUB\\DEEP\\A.TXT", "a", kAttrReadOnly);
  files_.Put("B.TXT", "b", kAttrHidden);
  uint16_t handle = 0;
  ASSERT_TRUE(files_.Open(V("B.TXT"), kOpenReadOnly, 1, handle));
  files_.RemoveAll();
  EXPECT_EQ(files_.OpenFileCount(1), 0);
  for (const char* name : {"SUB", "SUB\\DEEP", "SUB\\DEEP\\A.TXT", "B.TXT"}) {
    EXPECT_FALSE(files_.Exists(name)) << name;
  }
  if (OnHost()) {
    EXPECT_TRUE(fs::is_empty(files_.HostFolder()));
  }
  files_.Put("SUB\\DEEP\\A.TXT", "again");
  // Preset to a value that cannot pass for the expected 0. The earlier file of this name was
  // read-only, so a leftover attribute would show.
  uint8_t attributes = 0xFF;
  ASSERT_TRUE(files_.Attributes(V("SUB\\DEEP\\A.TXT"), attributes));
  EXPECT_EQ(attributes, 0) << "the attributes went with the files";
  EXPECT_EQ(ReadAll("sub\\deep\\a.txt"), "again");
}

// A directory takes no attributes from a file that had its name before it; nor does a file,
// nor a directory, from what stood at its name before the drive was emptied.
TEST_P(DosFilesTest, ANameThatLostItsFileKeepsNoneOfItsAttributes) {
  const struct {
    const char* how;
    // Returns void because the ASSERT macros leave their function with a plain return, which a
    // function with a result would not allow.
    std::function<void(DosFiles&)> lose;
  } cases[] = {
      {"deleted", [](DosFiles& files) { ASSERT_TRUE(files.Delete(V("GONE.TXT"))); }},
      {"renamed", [](DosFiles& files) { ASSERT_TRUE(files.Rename(V("GONE.TXT"), V("MOVED"))); }},
      {"emptied", [](DosFiles& files) { files.RemoveAll(); }},
  };
  for (const auto& c : cases) {
    // The previous round ended with a directory called GONE.TXT, which would make the Put below
    // throw.
    files_.RemoveAll();
    files_.Put("GONE.TXT", "x", kAttrHidden | kAttrSystem | kAttrArchive);
    c.lose(files_);
    files_.MakeDirectory("GONE.TXT");
    uint8_t attributes = 0;
    ASSERT_TRUE(files_.Attributes(V("GONE.TXT"), attributes)) << c.how;
    // An exact comparison: hidden, system or archive left over from the lost file would show
    // beside the directory bit.
    EXPECT_EQ(attributes, kAttrDirectory) << c.how;
  }
  files_.RemoveAll();
  // DIR and FILE trade roles across the clearing: the directory's name becomes a file and the
  // read-only file's name a directory, so anything remembered about the old kind of entry would
  // show.
  files_.Put("DIR\\FILE.TXT", "in");
  files_.Put("FILE", "out", kAttrReadOnly);
  files_.RemoveAll();
  files_.Put("DIR", "now a file");
  files_.MakeDirectory("FILE");
  EXPECT_EQ(ReadAll("DIR"), "now a file");
  EXPECT_FALSE(files_.Exists("DIR\\FILE.TXT"));
  uint8_t attributes = 0;
  ASSERT_TRUE(files_.Attributes(V("FILE"), attributes));
  EXPECT_EQ(attributes, kAttrDirectory);
}

TEST_P(DosFilesTest, PowerOnClosesFilesAndDisarmsFaultsButKeepsTheFiles) {
  files_.Put("KEEP.TXT", "kept", kAttrHidden);
  uint16_t handle = 0;
  ASSERT_TRUE(files_.Create(V("NEW.TXT"), 1, handle));
  // Armed after the file was created: no free space and a failing open are the two conditions that
  // PowerOn has to lift.
  files_.SetFreeSpace(0);
  files_.FailNext(FileOp::kOpen);
  files_.PowerOn();
  EXPECT_EQ(files_.OpenFileCount(1), 0);
  EXPECT_FALSE(files_.FaultPending(FileOp::kOpen));
  EXPECT_EQ(ReadAll("KEEP.TXT"), "kept");
  uint8_t attributes = 0;
  ASSERT_TRUE(files_.Attributes(V("KEEP.TXT"), attributes));
  EXPECT_EQ(attributes, kAttrHidden);
  ASSERT_TRUE(files_.Open(V("NEW.TXT"), kOpenWriteOnly, 1, handle));
  EXPECT_TRUE(files_.Write(handle, "room again", 10)) << "no limit on free space";
}

// A small program for the simulated PC that reads zor.ini through the DOS calls and collects the
// text in `read`, which stays empty when the file cannot be opened.
struct FileReader {
  std::string read;
  void Main() {
    PcFile file{};
    char buffer[64];
    uint16_t done = 0;
    // Has to come before the open. The test gives the file the read-only attribute, and an open
    // that also asks for writing would be refused.
    PcSetFileMode(kOpenReadOnly);
    if (!PcOpenFile(TextView{"zor.ini", 7}, file)) return;
    while (PcReadFile(file, buffer, sizeof buffer, done) && done > 0) read.append(buffer, done);
    PcCloseFile(file);
  }
};

// A reset is a power cycle: the disk keeps its files and their attributes, in either form.
TEST(MachineResetTest, DriveCKeepsItsFilesAndTheirAttributes) {
  // Runs both storages here because this test uses a whole Machine and not the parameterised
  // fixture.
  for (const bool inMemory : {false, true}) {
    SCOPED_TRACE(inMemory ? "in memory" : "host folder");
    MachineOptions options;
    options.driveCInMemory = inMemory;
    Machine pc(options);
    pc.Dos().Files().Put("ZOR.BAK", "old", kAttrHidden | kAttrReadOnly);
    pc.Reset();
    uint8_t attributes = 0;
    ASSERT_TRUE(pc.Dos().Files().Attributes(V("ZOR.BAK"), attributes));
    EXPECT_EQ(attributes, kAttrHidden | kAttrReadOnly);
    std::string content;
    EXPECT_TRUE(pc.Dos().Files().Get("ZOR.BAK", content));
    EXPECT_EQ(content, "old");
  }
}

TEST(MemoryDriveTest, AMachineWithDriveCInMemoryHasNoHostFolderAndKeepsItsFilesAcrossReset) {
  MachineOptions options;
  options.driveCInMemory = true;
  Machine pc(options);
  // The empty string is how a drive in memory says that no host folder stands behind it.
  EXPECT_EQ(pc.DriveC(), "");
  EXPECT_EQ(pc.Dos().Files().HostFolder(), "");
  pc.Dos().Files().Put("ZOR.INI", "[LCD]\r\n", kAttrReadOnly);
  pc.Reset();
  FileReader& reader = pc.Begin<FileReader>("");
  // Begin sets the program up but does not run it; Main is called here by hand, once, so the text
  // is collected a single time.
  reader.Main();
  EXPECT_EQ(reader.read, "[LCD]\r\n") << "a program reads the file through DOS";
  pc.End();
  uint8_t attributes = 0;
  ASSERT_TRUE(pc.Dos().Files().Attributes(V("ZOR.INI"), attributes));
  EXPECT_EQ(attributes, kAttrReadOnly);
}

}  // namespace
}  // namespace sim
