// Drive C: of the simulated PC: DOS names resolved in the drive's storage, handles, attributes,
// faults and free space.
#include "pc/sim/dos_files.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

#include "pc/sim/dos_names.h"

namespace sim {

using Kind = DriveStorage::Kind;

namespace {

// No copy is made: the view is good for as long as the caller's characters are.
std::string_view ViewOf(TextView name) {
  return std::string_view(name.chars, name.length);
}

}  // namespace

// Names are remembered only for storage without a host folder; with one, each Locate walks the
// path anew. The member storage_ has to be initialised before remembers_, which asks it.
DosFiles::DosFiles(std::unique_ptr<DriveStorage> storage)
    : storage_(std::move(storage)), remembers_(storage_->HostFolder().empty()) {
  // A count of 0 means "fail now", so the counts have to start at kNoFault.
  ClearFaults();
}

// The handles are closed here, while storage_ still exists to close them.
DosFiles::~DosFiles() {
  CloseEverything();
}

// A program names the same few files again and again (a fuzz target's unit puts, looks at and
// opens its files for every input, and a save makes, removes and renames them): a name leads
// where it led before, kept up to date as files come and go, and is not walked again. A name
// that did not lead to a place is walked again when directories may be made on its way.
const DosFiles::Located& DosFiles::Locate(std::string_view name, bool makeDirectories) const {
  for (size_t i = 0; i < remembered_; ++i) {
    const Remembered& known = names_[i];
    // A remembered failure answers a plain lookup, but not one that may make the missing
    // directories.
    if (SamePath(known.name, name) && (known.where.error == kDosOk || !makeDirectories)) {
      lastLocated_ = i;
      return known.where;
    }
  }
  // Two buffers take turns, so without remembered names a result outlives one further Locate.
  // Rename relies on this: it holds its source while it locates its target.
  Located& walked = walked_[nextWalked_];
  nextWalked_ ^= 1;
  Walk(name, makeDirectories, walked);
  if (!remembers_) return walked;
  // The slot replaced is the one remembered longest ago, passing over the one that the last
  // Locate gave.
  size_t slot = remembered_;
  if (slot < kRememberedNames) {
    ++remembered_;
  } else {
    // Rename's source may sit in the slot located last, and overwriting it would change the source
    // under the caller. If nextRemembered_ and lastLocated_ are both 0, slot 1 is taken instead.
    slot = nextRemembered_ != lastLocated_ ? nextRemembered_
                                           : (nextRemembered_ + 1) % kRememberedNames;
  }
  nextRemembered_ = (slot + 1) % kRememberedNames;
  lastLocated_ = slot;
  names_[slot].name.assign(name);
  // After the swap `walked` holds the slot's former content, so the result must be returned from
  // names_.
  std::swap(names_[slot].where, walked);
  return names_[slot].where;
}

// Resolves a name one directory at a time. For the key A\B\C.TXT the loop finds A in the root and
// B in A, and the last Find looks for C.TXT in B. A missing directory is an error; a missing last
// part is not, as Create and Rename need the place where it would go.
void DosFiles::Walk(std::string_view name, bool makeDirectories, Located& result) const {
  // The result is a reused buffer, so what the previous walk left must be cleared, also for the
  // early returns.
  result.error = kDosOk;
  result.entry = DriveStorage::Entry{};
  result.attributes = nullptr;
  if (!DosPath(name, result.key)) {
    result.error = kDosPathNotFound;
    return;
  }
  const std::string_view key = result.key;
  const std::string* folder = &storage_->Root();
  std::string directory;  // the place of the directory reached, once the path leaves the root
  size_t start = 0;
  for (size_t end = key.find('\\'); end != key.npos; start = end + 1, end = key.find('\\', start)) {
    DriveStorage::Entry entry = storage_->Find(*folder, key.substr(start, end - start));
    // A blocked name is held by something that is no DOS file or directory, so no directory can be
    // made there and the path fails below.
    if (entry.kind == Kind::kMissing && !entry.blocked && makeDirectories) {
      storage_->MakeDirectory(entry.place);
      // Names looked up before may have failed for want of this directory.
      EntriesChanged();
      entry.kind = Kind::kDirectory;
    }
    if (entry.kind != Kind::kDirectory) {
      result.error = kDosPathNotFound;
      return;
    }
    directory = std::move(entry.place);
    folder = &directory;
  }
  result.entry = storage_->Find(*folder, key.substr(start));
  auto kept = attributes_.find(result.key);
  // This pointer leads into attributes_, and so records there are set to 0 rather than erased.
  if (kept != attributes_.end()) result.attributes = &kept->second;
}

// Several remembered names may lead to the same key, and each must learn the new kind. `file` is
// often one of them, so its own exists() can change during the call.
void DosFiles::FileChanged(const Located& file, Kind now) {
  for (size_t i = 0; i < remembered_; ++i) {
    Located& known = names_[i].where;
    if (known.error == kDosOk && SamePath(known.key, file.key)) known.entry.kind = now;
  }
}

void DosFiles::DriveEmptied() {
  size_t kept = 0;
  for (size_t i = 0; i < remembered_; ++i) {
    Located& known = names_[i].where;
    // A name below a directory lost that directory with the rest and must be walked again. Names
    // in the root keep their place and become missing, and names that failed before still fail on
    // an empty drive.
    if (known.error == kDosOk && known.key.find('\\') != std::string::npos) continue;
    known.entry.kind = Kind::kMissing;
    // Swapping closes the gaps, so the names kept fill the first `kept` slots and the dropped ones
    // lie beyond remembered_.
    if (kept != i) std::swap(names_[kept], names_[i]);
    ++kept;
  }
  remembered_ = kept;
  nextRemembered_ = kept % kRememberedNames;
}

// Gives the file's attribute record, making one at first use. A new record is entered in every
// remembered name with that key; otherwise those would go on reading a null pointer as "no
// attributes".
uint8_t& DosFiles::AttributesFor(const Located& file) {
  if (file.attributes != nullptr) return *file.attributes;
  uint8_t& made = attributes_[file.key];
  for (size_t i = 0; i < remembered_; ++i) {
    Located& known = names_[i].where;
    if (known.error == kDosOk && SamePath(known.key, file.key)) known.attributes = &made;
  }
  return made;
}

const DosFiles::Located& DosFiles::LocateForTest(std::string_view name,
                                                 bool makeDirectories) const {
  const Located& file = Locate(name, makeDirectories);
  if (file.error != kDosOk)
    throw std::invalid_argument("not a DOS path on C:: " + std::string(name));
  return file;
}

uint8_t DosFiles::AttributesOf(const Located& file) const {
  const uint8_t kept = file.attributes != nullptr ? *file.attributes : 0;
  // The directory bit comes from the entry's kind. Put and SetAttributes mask it off, so a stored
  // value cannot contradict the storage.
  return uint8_t(kept | (file.directory() ? kAttrDirectory : 0));
}

// A handle is kFirstHandle plus its index in open_. A number out of range and a slot already
// closed both give null.
DosFiles::OpenFile* DosFiles::Find(uint16_t handle) {
  if (handle < kFirstHandle || size_t(handle - kFirstHandle) >= open_.size()) return nullptr;
  OpenFile& slot = open_[handle - kFirstHandle];
  return slot.open() ? &slot : nullptr;
}

// Returns false so that a caller can fail in one statement. A later success leaves lastError_ as
// it is.
bool DosFiles::Fail(uint16_t error) {
  lastError_ = error;
  return false;
}

// Asked before anything else in an operation, so an injected failure changes nothing on the drive.
// After FailNext(op, 2) two successes take the count from 2 to 0, the third call fails with access
// denied, and the fault is disarmed.
bool DosFiles::Injected(FileOp op) {
  int& fault = faults_[size_t(op)];
  if (fault != 0) return false;  // none armed, or successful operations still to let through
  fault = kNoFault;
  Fail(kDosAccessDenied);
  return true;
}

// Called at the end of an operation that worked, so calls that fail by themselves do not use up
// the skip count.
void DosFiles::Succeeded(FileOp op) {
  int& fault = faults_[size_t(op)];
  if (fault != kNoFault) --fault;
}

void DosFiles::ClearAttributes(const Located& file) {
  if (file.attributes != nullptr) *file.attributes = 0;
}

uint16_t DosFiles::TakeHandle(const OpenFile& file) {
  // The lowest free slot is used first, so a closed handle's number soon comes back. The list
  // grows only when every slot is open.
  auto slot = std::find_if(open_.begin(), open_.end(), [](const OpenFile& f) { return !f.open(); });
  if (slot == open_.end()) slot = open_.insert(open_.end(), OpenFile{});
  *slot = file;
  return uint16_t(kFirstHandle + (slot - open_.begin()));
}

// The order of the checks decides which error a program sees when several apply. The limit for
// each owner is tested before the storage opens anything, so a refusal leaves nothing to close.
bool DosFiles::Open(TextView name, uint8_t mode, int owner, uint16_t& handle) {
  if (Injected(FileOp::kOpen)) return false;
  if (mode > kOpenReadWrite) return Fail(kDosInvalidAccessCode);
  const Located& file = Locate(ViewOf(name), false);
  if (file.error != kDosOk) return Fail(file.error);
  if (!file.exists()) return Fail(kDosFileNotFound);
  if (file.directory() || (mode != kOpenReadOnly && ReadOnly(file))) {
    return Fail(kDosAccessDenied);
  }
  if (OpenFileCount(owner) >= kOpenFilesPerRun) return Fail(kDosTooManyOpenFiles);
  const int opened = storage_->Open(file.entry.place, mode);
  if (opened < 0) return Fail(kDosAccessDenied);
  handle = TakeHandle(OpenFile{opened, mode, owner});
  Succeeded(FileOp::kOpen);
  return true;
}

bool DosFiles::Create(TextView name, int owner, uint16_t& handle) {
  if (Injected(FileOp::kCreate)) return false;
  const Located& file = Locate(ViewOf(name), false);
  if (file.error != kDosOk) return Fail(file.error);
  // An existing file that may be written passes and is created over. The directories on the way
  // must exist, since Locate is not asked to make them.
  if (file.entry.blocked || (file.exists() && (file.directory() || ReadOnly(file)))) {
    return Fail(kDosAccessDenied);
  }
  if (OpenFileCount(owner) >= kOpenFilesPerRun) return Fail(kDosTooManyOpenFiles);
  const int created = storage_->Create(file.entry.place);
  if (created < 0) return Fail(kDosAccessDenied);
  if (!file.exists()) FileChanged(file, Kind::kFile);
  // DOS marks a file it creates for backup.
  AttributesFor(file) = kAttrArchive;
  handle = TakeHandle(OpenFile{created, kOpenReadWrite, owner});
  Succeeded(FileOp::kCreate);
  return true;
}

// `done` is cleared first, so each failure reports 0 bytes. A read that gets 0 bytes still
// succeeds; only a negative result from the storage is an error.
bool DosFiles::Read(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (Injected(FileOp::kRead)) return false;
  OpenFile* file = Find(handle);
  if (file == nullptr) return Fail(kDosInvalidHandle);
  if (file->mode == kOpenWriteOnly) return Fail(kDosAccessDenied);
  const int32_t got = storage_->Read(file->file, buffer, count);
  if (got < 0) return Fail(kDosAccessDenied);
  done = uint16_t(got);
  Succeeded(FileOp::kRead);
  return true;
}

bool DosFiles::Write(uint16_t handle, const void* data, uint16_t count, uint16_t& written) {
  written = 0;
  if (Injected(FileOp::kWrite)) return false;
  OpenFile* file = Find(handle);
  if (file == nullptr) return Fail(kDosInvalidHandle);
  if (file->mode == kOpenReadOnly) return Fail(kDosAccessDenied);
  bool ok = true;
  // Writing zero bytes is DOS's way to set a file's end at the current position.
  if (count == 0) {
    ok = storage_->CutAtPosition(file->file);
  } else {
    // A full disk is a short write, not an error: with 100 bytes free, a write of 512 stores 100
    // and returns true, and the next one stores 0 and also returns true.
    const uint16_t fits = uint16_t(std::min<uint32_t>(count, freeSpace_));
    ok = fits == 0 || storage_->Write(file->file, data, fits);
    if (ok) written = fits;
    freeSpace_ -= written;
  }
  if (!ok) return Fail(kDosAccessDenied);
  Succeeded(FileOp::kWrite);
  return true;
}

// For callers that need all bytes written: a short write counts as failure here, though it sets no
// error code.
bool DosFiles::Write(uint16_t handle, const void* data, uint16_t count) {
  uint16_t written = 0;
  return Write(handle, data, count, written) && written == count;
}

bool DosFiles::Close(uint16_t handle) {
  // An injected failure leaves the handle open, so it can be closed again later.
  if (Injected(FileOp::kClose)) return false;
  OpenFile* file = Find(handle);
  if (file == nullptr) return Fail(kDosInvalidHandle);
  storage_->Close(file->file);
  *file = OpenFile{};
  Succeeded(FileOp::kClose);
  return true;
}

bool DosFiles::Attributes(TextView name, uint8_t& attributes) {
  const Located& file = Locate(ViewOf(name), false);
  if (file.error != kDosOk) return Fail(file.error);
  if (!file.exists()) return Fail(kDosFileNotFound);
  attributes = AttributesOf(file);
  return true;
}

bool DosFiles::Delete(TextView name) {
  if (Injected(FileOp::kDelete)) return false;
  const Located& file = Locate(ViewOf(name), false);
  if (file.error != kDosOk) return Fail(file.error);
  if (!file.exists()) return Fail(kDosFileNotFound);
  if (file.directory() || ReadOnly(file)) return Fail(kDosAccessDenied);
  storage_->Remove(file.entry.place);
  FileChanged(file, Kind::kMissing);
  // The record outlives the file, so it is zeroed; otherwise a file later renamed to this name
  // could take over the old attributes.
  ClearAttributes(file);
  Succeeded(FileOp::kDelete);
  return true;
}

bool DosFiles::Rename(TextView from, TextView to) {
  if (Injected(FileOp::kRename)) return false;
  const Located& source = Locate(ViewOf(from), false);
  if (source.error != kDosOk) return Fail(source.error);
  if (!source.exists()) return Fail(kDosFileNotFound);
  if (source.directory()) return Fail(kDosAccessDenied);
  // `source` is still in use here, which the slot and buffer choice in Locate allows for.
  const Located& target = Locate(ViewOf(to), false);
  if (target.error != kDosOk) return Fail(target.error);
  // This also refuses to rename a file to its own name, as the target then exists.
  if (target.exists() || target.entry.blocked) return Fail(kDosAccessDenied);
  storage_->Rename(source.entry.place, target.entry.place);
  FileChanged(source, Kind::kMissing);
  FileChanged(target, Kind::kFile);
  // The attributes move with the file and the old name's record becomes 0. Without a source record
  // nothing is needed, because a missing target's record, if it has one, was zeroed when its file
  // went.
  if (source.attributes != nullptr) AttributesFor(target) = std::exchange(*source.attributes, 0);
  Succeeded(FileOp::kRename);
  return true;
}

// Slots are emptied in place and not removed, since the other owners' handles are positions in
// open_. Injected close faults do not apply.
void DosFiles::CloseAllOf(int owner) {
  for (OpenFile& file : open_) {
    if (!file.open() || file.owner != owner) continue;
    storage_->Close(file.file);
    file = OpenFile{};
  }
}

void DosFiles::CloseEverything() {
  for (const OpenFile& file : open_) {
    if (file.open()) storage_->Close(file.file);
  }
  // With the list empty, the next file opened gets kFirstHandle again.
  open_.clear();
}

void DosFiles::FailNext(FileOp op, int skip) {
  // A skip of 0 or less makes the very next call fail.
  faults_[size_t(op)] = std::max(skip, 0);
}

void DosFiles::ClearFaults() {
  faults_.fill(kNoFault);
}

// Works past the DOS rules: missing directories are made, a read-only file is replaced, and
// neither armed faults nor the free space count.
void DosFiles::Put(std::string_view name, std::string_view content, uint8_t attributes) {
  const Located& file = LocateForTest(name, true);
  if (file.directory())
    throw std::invalid_argument("a directory of that name is on C:: " + std::string(name));
  if (file.entry.blocked) {
    throw std::invalid_argument("a link or a special file holds the name: " + std::string(name));
  }
  storage_->Store(file.entry.place, content);
  if (!file.exists()) FileChanged(file, Kind::kFile);
  AttributesFor(file) = uint8_t(attributes & ~kAttrDirectory);
}

bool DosFiles::Get(std::string_view name, std::string& content) const {
  const Located& file = Locate(name, false);
  // On failure `content` keeps what it had, and lastError_ is not touched.
  if (file.error != kDosOk || !file.exists() || file.directory()) return false;
  content = storage_->Load(file.entry.place);
  return true;
}

bool DosFiles::Exists(std::string_view name) const {
  const Located& file = Locate(name, false);
  return file.error == kDosOk && file.exists();
}

void DosFiles::MakeDirectory(std::string_view name) {
  // Locate makes the parent directories but not the last part, which is made below. A directory
  // that is already there is accepted.
  const Located& folder = LocateForTest(name, true);
  if ((folder.exists() && !folder.directory()) || folder.entry.blocked) {
    throw std::invalid_argument("a file of that name is on C:: " + std::string(name));
  }
  if (!folder.exists()) {
    storage_->MakeDirectory(folder.entry.place);
    EntriesChanged();
  }
}

void DosFiles::SetAttributes(std::string_view name, uint8_t attributes) {
  const Located& file = LocateForTest(name, false);
  if (!file.exists()) throw std::invalid_argument("no such file on C:: " + std::string(name));
  AttributesFor(file) = uint8_t(attributes & ~kAttrDirectory);
}

// Handles are closed before their files go. The attribute records are zeroed in place because
// remembered names point at them.
void DosFiles::RemoveAll() {
  CloseEverything();
  for (auto& [name, attributes] : attributes_) attributes = 0;
  storage_->RemoveAll();
  DriveEmptied();
}

// Files and their attributes survive a power-on; open handles, armed faults, the space limit and
// the last error do not.
void DosFiles::PowerOn() {
  CloseEverything();
  ClearFaults();
  freeSpace_ = kNoSpaceLimit;
  lastError_ = kDosOk;
}

int DosFiles::OpenFileCount(int owner) const {
  return int(std::count_if(open_.begin(), open_.end(), [owner](const OpenFile& file) {
    return file.open() && file.owner == owner;
  }));
}

}  // namespace sim
