// Drive C: of the simulated PC: DOS file services on a host folder or in memory.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pc/pc.h"
#include "pc/sim/dos_names.h"
#include "pc/sim/drive_storage.h"

namespace sim {

// The file operations a test can make fail.
enum class FileOp { kOpen, kCreate, kRead, kWrite, kClose, kDelete, kRename };
constexpr size_t kFileOpCount = size_t(FileOp::kRename) + 1;

// The DOS error codes that the file services report (interrupt 21h returns them in AX).
enum DosError : uint16_t {
  kDosOk = 0,
  kDosFileNotFound = 2,
  kDosPathNotFound = 3,
  kDosTooManyOpenFiles = 4,
  kDosAccessDenied = 5,
  kDosInvalidHandle = 6,
  kDosInvalidAccessCode = 12,
};

// Names are DOS names: an optional "C:", components separated by "\" or "/", "." and ".."
// resolved without ever leaving the drive, each component an 8.3 name matched without regard to
// letter case against the folder's entries (longer parts are cut to 8 and 3 characters, as DOS
// cuts them). New files and directories get the name in upper case. Attributes are kept here,
// not in the host's permissions; the directory bit comes from the storage. The storage
// (drive_storage.h) is a host folder or memory; every rule here holds for both.
class DosFiles {
 public:
  // A program has twenty handles; DOS keeps 0 to 4 for the standard devices.
  static constexpr uint16_t kFirstHandle = 5;
  static constexpr int kOpenFilesPerRun = 15;
  static constexpr uint32_t kNoSpaceLimit = 0xFFFFFFFF;

  explicit DosFiles(std::unique_ptr<DriveStorage> storage);
  ~DosFiles();
  DosFiles(const DosFiles&) = delete;
  DosFiles& operator=(const DosFiles&) = delete;

  // ---- DOS side (what the programs reach through pc/) ----
  // Each returns false where DOS reports an error (file not found, access denied, too many open
  // files, invalid handle, ...). `owner` is the id of the program run that opens the file.
  bool Open(TextView name, uint8_t mode, int owner, uint16_t& handle);
  bool Create(TextView name, int owner, uint16_t& handle);
  // At the end of the file: true with `done` 0.
  bool Read(uint16_t handle, void* buffer, uint16_t count, uint16_t& done);
  // A count of 0 cuts the file at the current position, as DOS does. On a full disk DOS writes
  // what fits and reports no error: `written` is less than `count`.
  bool Write(uint16_t handle, const void* data, uint16_t count, uint16_t& written);
  // A write of every byte: a short one counts as failed.
  bool Write(uint16_t handle, const void* data, uint16_t count);
  bool Close(uint16_t handle);
  bool Attributes(TextView name, uint8_t& attributes);
  bool Delete(TextView name);
  bool Rename(TextView from, TextView to);
  // DOS closes the files of a program that ends.
  void CloseAllOf(int owner);
  // The DOS error code of the last operation that failed.
  uint16_t LastError() const { return lastError_; }

  // ---- Test side ----
  // The next operation of kind `op` after `skip` successful ones fails as DOS would fail it.
  // A failed operation changes nothing (a file stays open when its close fails).
  void FailNext(FileOp op, int skip = 0);
  void ClearFaults();
  // Whether a fault of kind `op` is still waiting for its operation.
  bool FaultPending(FileOp op) const { return faults_[size_t(op)] != kNoFault; }
  // From now on drive C: has only `bytes` free: writes take what fits, the rest is not written.
  void SetFreeSpace(uint32_t bytes) { freeSpace_ = bytes; }
  // Puts a file on C: (with DOS attributes), creating missing directories on its path, and reads
  // one back; names are DOS names. A name that DOS cannot use throws std::invalid_argument.
  void Put(std::string_view name, std::string_view content, uint8_t attributes = 0);
  bool Get(std::string_view name, std::string& content) const;
  bool Exists(std::string_view name) const;
  void MakeDirectory(std::string_view name);
  void SetAttributes(std::string_view name, uint8_t attributes);
  // Empties drive C:: every file and directory goes, attributes and open files too.
  void RemoveAll();
  // As at power-on: every file closed, no fault armed, no limit on free space. The files and
  // their attributes stay, as on a disk.
  void PowerOn();
  int OpenFileCount(int owner) const;
  // The host folder that is drive C:; empty when the drive is in memory.
  const std::string& HostFolder() const { return storage_->HostFolder(); }

 private:
  // Where a DOS name leads on the drive.
  struct Located {
    uint16_t error = kDosOk;        // kDosPathNotFound: a bad name, a missing directory on the way
    DriveStorage::Entry entry;      // the matching entry, or where a new one would go
    std::string key;                // the DOS path in upper case ("SUB\ZOR.INI"), the attribute key
    uint8_t* attributes = nullptr;  // the key's entry in `attributes_`, while it has none: null
    bool exists() const { return entry.kind != DriveStorage::Kind::kMissing; }
    bool directory() const { return entry.kind == DriveStorage::Kind::kDirectory; }
  };
  // A name as it was given, and where it led.
  struct Remembered {
    std::string name;
    Located where;
  };
  struct OpenFile {
    int file = kClosed;  // the storage's number of the open file
    uint8_t mode = 0;
    int owner = 0;
    static constexpr int kClosed = -1;
    bool open() const { return file != kClosed; }
  };

  // Where `name` leads, kept in DosFiles: it holds until the second Locate after it (so that an
  // operation may hold two names) or a directory made, and follows the files made, removed and
  // renamed meanwhile.
  const Located& Locate(std::string_view name, bool makeDirectories) const;
  void Walk(std::string_view name, bool makeDirectories, Located& result) const;
  // Every directory made calls it: the names remembered may lead elsewhere now.
  void EntriesChanged() const { remembered_ = 0; }
  // A file made, removed or renamed at `file` calls it: the names remembered that lead to its
  // key now find an entry of kind `now` there. Nothing else that a name leads to changes, since
  // a file is never on the way to another entry.
  void FileChanged(const Located& file, DriveStorage::Kind now);
  // The drive emptied: a name in a directory no longer leads to a place, a name in the root
  // leads to a missing entry.
  void DriveEmptied();
  // The attributes kept for `file`, made 0 if it had none (and remembered from then on).
  uint8_t& AttributesFor(const Located& file);
  const Located& LocateForTest(std::string_view name, bool makeDirectories) const;
  uint8_t AttributesOf(const Located& entry) const;
  bool ReadOnly(const Located& entry) const { return AttributesOf(entry) & kAttrReadOnly; }
  void ClearAttributes(const Located& entry);
  OpenFile* Find(uint16_t handle);
  bool Fail(uint16_t error);
  bool Injected(FileOp op);
  void Succeeded(FileOp op);
  // Puts `file` in the lowest free handle, the one DOS gives out next.
  uint16_t TakeHandle(const OpenFile& file);
  void CloseEverything();

  static constexpr int kNoFault = -1;

  std::unique_ptr<DriveStorage> storage_;
  // By DOS path ("SUB\ZOR.INI"); missing is 0. A file that goes leaves its entry at 0, so that
  // the next file of that name (a save's temporary file, a file put for each test input) finds
  // it again and allocates nothing. Entries are never erased, so a Located keeps the address
  // of its key's entry, found by a lookup that does not change the drive (hence mutable), for
  // the operations that write through it.
  mutable std::unordered_map<std::string, uint8_t, DosPathHash, DosPathEqual> attributes_;
  // By handle from kFirstHandle; a closed slot is kept for the next open, so opening a file
  // allocates nothing once the table has grown to the most files open at once.
  std::vector<OpenFile> open_;
  uint16_t lastError_ = kDosOk;
  // By operation: the successful ones still to let through before the armed fault, or kNoFault.
  std::array<int, kFileOpCount> faults_;
  uint32_t freeSpace_ = kNoSpaceLimit;
  // The last names located since the drive's entries last changed (the first `remembered_`),
  // replaced in turn from `nextRemembered_`. Only a drive in memory remembers: a host folder
  // can change behind DosFiles' back.
  static constexpr size_t kRememberedNames = 4;
  const bool remembers_;
  mutable std::array<Remembered, kRememberedNames> names_;
  mutable size_t remembered_ = 0;
  mutable size_t nextRemembered_ = 0;
  mutable size_t lastLocated_ = kRememberedNames;  // the slot the last Locate gave, if one
  // The last two walks, where they are not remembered (or before they are).
  mutable std::array<Located, 2> walked_;
  mutable size_t nextWalked_ = 0;
};

}  // namespace sim
