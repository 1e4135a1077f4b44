// Drive C: of the simulated PC: DOS names resolved in one host folder, handles, attributes, faults.
#include "pc/sim/dos_files.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace sim {
namespace {

std::string Upper(std::string text) {
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  }
  return text;
}

bool IsNameCharacter(char c) {
  return static_cast<unsigned char>(c) > ' ' && std::strchr("\"*+,/:;<=>?[\\]|.", c) == nullptr;
}

bool AreNameCharacters(const std::string& text) {
  return std::all_of(text.begin(), text.end(), IsNameCharacter);
}

// One path component as DOS stores it: upper case, base cut to 8 and extension to 3 characters;
// nothing when DOS cannot use it (no base, a second dot, a wildcard or another reserved character).
std::optional<std::string> DosComponent(const std::string& part) {
  const size_t dot = part.find('.');
  std::string base = part.substr(0, dot);
  std::string extension = dot == std::string::npos ? "" : part.substr(dot + 1);
  if (base.empty() || !AreNameCharacters(base) || !AreNameCharacters(extension)) {
    return std::nullopt;
  }
  base.resize(std::min<size_t>(base.size(), 8));
  extension.resize(std::min<size_t>(extension.size(), 3));
  return Upper(extension.empty() ? base : base + "." + extension);
}

bool IsSeparator(char c) {
  return c == '\\' || c == '/';
}

// The components of a DOS path counted from the root of C: (there is no current directory but
// the root), with "." and ".." taken out; nothing for an unusable path or one that would leave C:.
std::optional<std::vector<std::string>> SplitDosPath(std::string_view name) {
  if (name.size() >= 2 && name[1] == ':') {
    if (name[0] != 'C' && name[0] != 'c') return std::nullopt;
    name.remove_prefix(2);
  }
  if (!name.empty() && IsSeparator(name.front())) name.remove_prefix(1);
  std::vector<std::string> components;
  size_t start = 0;
  while (start <= name.size()) {
    size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::string part(name.substr(start, end - start));
    if (part == "..") {
      if (components.empty()) return std::nullopt;
      components.pop_back();
    } else if (part != ".") {
      std::optional<std::string> component = DosComponent(part);
      if (!component) return std::nullopt;
      components.push_back(*component);
    }
    start = end + 1;
  }
  return components;
}

// What a DOS name finds in one host folder.
struct Entry {
  std::optional<fs::path> path;  // the file or directory of that name
  bool blocked = false;          // a symbolic link or a special file has the name
};

// A file or a directory that is no symbolic link: the only entries DOS sees, so that no name
// leads out of the folder.
bool Usable(const fs::directory_entry& entry) {
  const fs::file_status status = entry.symlink_status();
  return fs::is_regular_file(status) || fs::is_directory(status);
}

// The entry of `folder` whose name in upper case is `dosName`; of several spellings the first in
// name order (the upper-case one, when it is there). An unusable entry of that name, in any
// spelling, blocks the name: nothing is created there or through it.
Entry FindEntry(const fs::path& folder, const std::string& dosName) {
  Entry found;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (Upper(entry.path().filename().string()) != dosName) continue;
    if (!Usable(entry)) {
      found.blocked = true;
    } else if (!found.path || entry.path() < *found.path) {
      found.path = entry.path();
    }
  }
  return found;
}

// Where a DOS name leads in the host folder.
struct Located {
  uint16_t error = kDosOk;  // kDosPathNotFound: a bad name, a missing directory on the way
  fs::path host;            // the matching entry, or where a new one would go
  std::string key;          // the DOS path in upper case ("SUB\ZOR.INI"), the attribute key
  bool exists = false;
  bool directory = false;
  bool blocked = false;  // a link or a special file holds the name: nothing may be made there
};

Located Locate(const fs::path& root, std::string_view name, bool makeDirectories) {
  Located result;
  std::optional<std::vector<std::string>> components = SplitDosPath(name);
  if (!components || components->empty()) {
    result.error = kDosPathNotFound;
    return result;
  }
  fs::path folder = root;
  for (size_t i = 0; i + 1 < components->size(); ++i) {
    Entry entry = FindEntry(folder, (*components)[i]);
    if (!entry.path && !entry.blocked && makeDirectories) {
      entry.path = folder / (*components)[i];
      fs::create_directory(*entry.path);
    }
    if (!entry.path || !fs::is_directory(fs::symlink_status(*entry.path))) {
      result.error = kDosPathNotFound;
      return result;
    }
    folder = *entry.path;
    result.key += (*components)[i] + "\\";
  }
  result.key += components->back();
  const Entry entry = FindEntry(folder, components->back());
  result.host = entry.path ? *entry.path : folder / components->back();
  result.exists = entry.path.has_value();
  result.directory = entry.path && fs::is_directory(fs::symlink_status(*entry.path));
  result.blocked = entry.blocked;
  return result;
}

std::string_view ViewOf(TextView name) {
  return std::string_view(name.chars, name.length);
}

}  // namespace

struct DosFiles::Impl {
  struct OpenFile {
    int descriptor;
    uint8_t mode;
    int owner;
  };

  fs::path root;
  std::map<std::string, uint8_t> attributes;  // by DOS path; a missing entry is 0
  std::map<uint16_t, OpenFile> open;          // by handle

  uint8_t AttributesOf(const Located& file) const {
    auto it = attributes.find(file.key);
    const uint8_t kept = it == attributes.end() ? 0 : it->second;
    return uint8_t(kept | (file.directory ? kAttrDirectory : 0));
  }
  bool ReadOnly(const Located& file) const { return AttributesOf(file) & kAttrReadOnly; }
  OpenFile* Find(uint16_t handle) {
    auto it = open.find(handle);
    return it == open.end() ? nullptr : &it->second;
  }
  Located LocateForTest(const std::string& name, bool makeDirectories) const {
    Located file = Locate(root, name, makeDirectories);
    if (file.error != kDosOk) throw std::invalid_argument("not a DOS path on C:: " + name);
    return file;
  }
};

DosFiles::DosFiles(std::string hostFolder)
    : host_(std::move(hostFolder)), impl_(std::make_unique<Impl>()) {
  impl_->root = host_;
  fs::create_directories(impl_->root);
}

DosFiles::~DosFiles() {
  for (auto& [handle, file] : impl_->open) ::close(file.descriptor);
}

bool DosFiles::Fail(uint16_t error) {
  lastError_ = error;
  return false;
}

bool DosFiles::Injected(FileOp op) {
  auto it = faults_.find(op);
  if (it == faults_.end() || it->second > 0) return false;
  faults_.erase(it);
  Fail(kDosAccessDenied);
  return true;
}

void DosFiles::Succeeded(FileOp op) {
  auto it = faults_.find(op);
  if (it != faults_.end()) --it->second;
}

uint16_t DosFiles::FreeHandle() const {
  uint16_t handle = kFirstHandle;
  while (impl_->open.count(handle) != 0) ++handle;
  return handle;
}

bool DosFiles::Open(TextView name, uint8_t mode, int owner, uint16_t& handle) {
  if (Injected(FileOp::kOpen)) return false;
  if (mode > kOpenReadWrite) return Fail(kDosInvalidAccessCode);
  const Located file = Locate(impl_->root, ViewOf(name), false);
  if (file.error != kDosOk) return Fail(file.error);
  if (!file.exists) return Fail(kDosFileNotFound);
  if (file.directory || (mode != kOpenReadOnly && impl_->ReadOnly(file))) {
    return Fail(kDosAccessDenied);
  }
  if (OpenFileCount(owner) >= kOpenFilesPerRun) return Fail(kDosTooManyOpenFiles);
  static constexpr int kHostFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
  const int descriptor = ::open(file.host.c_str(), kHostFlags[mode] | O_NOFOLLOW);
  if (descriptor < 0) return Fail(kDosAccessDenied);
  handle = FreeHandle();
  impl_->open[handle] = Impl::OpenFile{descriptor, mode, owner};
  Succeeded(FileOp::kOpen);
  return true;
}

bool DosFiles::Create(TextView name, int owner, uint16_t& handle) {
  if (Injected(FileOp::kCreate)) return false;
  const Located file = Locate(impl_->root, ViewOf(name), false);
  if (file.error != kDosOk) return Fail(file.error);
  if (file.blocked || (file.exists && (file.directory || impl_->ReadOnly(file)))) {
    return Fail(kDosAccessDenied);
  }
  if (OpenFileCount(owner) >= kOpenFilesPerRun) return Fail(kDosTooManyOpenFiles);
  const int descriptor = ::open(file.host.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
  if (descriptor < 0) return Fail(kDosAccessDenied);
  // DOS marks a file it creates for backup.
  impl_->attributes[file.key] = kAttrArchive;
  handle = FreeHandle();
  impl_->open[handle] = Impl::OpenFile{descriptor, kOpenReadWrite, owner};
  Succeeded(FileOp::kCreate);
  return true;
}

bool DosFiles::Read(uint16_t handle, void* buffer, uint16_t count, uint16_t& done) {
  done = 0;
  if (Injected(FileOp::kRead)) return false;
  Impl::OpenFile* file = impl_->Find(handle);
  if (file == nullptr) return Fail(kDosInvalidHandle);
  if (file->mode == kOpenWriteOnly) return Fail(kDosAccessDenied);
  const ssize_t got = ::read(file->descriptor, buffer, count);
  if (got < 0) return Fail(kDosAccessDenied);
  done = uint16_t(got);
  Succeeded(FileOp::kRead);
  return true;
}

bool DosFiles::Write(uint16_t handle, const void* data, uint16_t count, uint16_t& written) {
  written = 0;
  if (Injected(FileOp::kWrite)) return false;
  Impl::OpenFile* file = impl_->Find(handle);
  if (file == nullptr) return Fail(kDosInvalidHandle);
  if (file->mode == kOpenReadOnly) return Fail(kDosAccessDenied);
  bool ok = true;
  if (count == 0) {
    ok = ::ftruncate(file->descriptor, ::lseek(file->descriptor, 0, SEEK_CUR)) == 0;
  } else {
    const uint16_t fits = uint16_t(std::min<uint32_t>(count, freeSpace_));
    ok = fits == 0 || ::write(file->descriptor, data, fits) == fits;
    if (ok) written = fits;
    freeSpace_ -= written;
  }
  if (!ok) return Fail(kDosAccessDenied);
  Succeeded(FileOp::kWrite);
  return true;
}

bool DosFiles::Write(uint16_t handle, const void* data, uint16_t count) {
  uint16_t written = 0;
  return Write(handle, data, count, written) && written == count;
}

bool DosFiles::Close(uint16_t handle) {
  if (Injected(FileOp::kClose)) return false;
  auto it = impl_->open.find(handle);
  if (it == impl_->open.end()) return Fail(kDosInvalidHandle);
  ::close(it->second.descriptor);
  impl_->open.erase(it);
  Succeeded(FileOp::kClose);
  return true;
}

bool DosFiles::Attributes(TextView name, uint8_t& attributes) {
  const Located file = Locate(impl_->root, ViewOf(name), false);
  if (file.error != kDosOk) return Fail(file.error);
  if (!file.exists) return Fail(kDosFileNotFound);
  attributes = impl_->AttributesOf(file);
  return true;
}

bool DosFiles::Delete(TextView name) {
  if (Injected(FileOp::kDelete)) return false;
  const Located file = Locate(impl_->root, ViewOf(name), false);
  if (file.error != kDosOk) return Fail(file.error);
  if (!file.exists) return Fail(kDosFileNotFound);
  if (file.directory || impl_->ReadOnly(file)) return Fail(kDosAccessDenied);
  fs::remove(file.host);
  impl_->attributes.erase(file.key);
  Succeeded(FileOp::kDelete);
  return true;
}

bool DosFiles::Rename(TextView from, TextView to) {
  if (Injected(FileOp::kRename)) return false;
  const Located source = Locate(impl_->root, ViewOf(from), false);
  if (source.error != kDosOk) return Fail(source.error);
  if (!source.exists) return Fail(kDosFileNotFound);
  if (source.directory) return Fail(kDosAccessDenied);
  const Located target = Locate(impl_->root, ViewOf(to), false);
  if (target.error != kDosOk) return Fail(target.error);
  if (target.exists || target.blocked) return Fail(kDosAccessDenied);
  fs::rename(source.host, target.host);
  auto node = impl_->attributes.extract(source.key);
  if (node) {
    node.key() = target.key;
    impl_->attributes.insert(std::move(node));
  }
  Succeeded(FileOp::kRename);
  return true;
}

void DosFiles::CloseAllOf(int owner) {
  std::erase_if(impl_->open, [owner](const auto& entry) {
    if (entry.second.owner != owner) return false;
    ::close(entry.second.descriptor);
    return true;
  });
}

void DosFiles::FailNext(FileOp op, int skip) {
  faults_[op] = skip;
}

void DosFiles::ClearFaults() {
  faults_.clear();
}

void DosFiles::Put(const std::string& name, const std::string& content, uint8_t attributes) {
  const Located file = impl_->LocateForTest(name, true);
  if (file.directory) throw std::invalid_argument("a directory of that name is on C:: " + name);
  if (file.blocked) throw std::invalid_argument("a link or a special file holds the name: " + name);
  std::ofstream(file.host, std::ios::binary | std::ios::trunc) << content;
  impl_->attributes[file.key] = uint8_t(attributes & ~kAttrDirectory);
}

bool DosFiles::Get(const std::string& name, std::string& content) const {
  const Located file = Locate(impl_->root, name, false);
  if (file.error != kDosOk || !file.exists || file.directory) return false;
  std::ifstream in(file.host, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  content = text.str();
  return true;
}

bool DosFiles::Exists(const std::string& name) const {
  const Located file = Locate(impl_->root, name, false);
  return file.error == kDosOk && file.exists;
}

void DosFiles::MakeDirectory(const std::string& name) {
  const Located folder = impl_->LocateForTest(name, true);
  if ((folder.exists && !folder.directory) || folder.blocked) {
    throw std::invalid_argument("a file of that name is on C:: " + name);
  }
  if (!folder.exists) fs::create_directory(folder.host);
}

void DosFiles::SetAttributes(const std::string& name, uint8_t attributes) {
  const Located file = impl_->LocateForTest(name, false);
  if (!file.exists) throw std::invalid_argument("no such file on C:: " + name);
  impl_->attributes[file.key] = uint8_t(attributes & ~kAttrDirectory);
}

void DosFiles::RemoveAll() {
  for (auto& [handle, file] : impl_->open) ::close(file.descriptor);
  impl_->open.clear();
  impl_->attributes.clear();
  for (const fs::directory_entry& entry : fs::directory_iterator(impl_->root)) {
    fs::remove_all(entry.path());
  }
}

int DosFiles::OpenFileCount(int owner) const {
  return int(std::count_if(impl_->open.begin(), impl_->open.end(),
                           [owner](const auto& entry) { return entry.second.owner == owner; }));
}

}  // namespace sim
