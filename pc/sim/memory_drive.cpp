// Drive C: in memory: a table of entries by DOS path, files as shared byte strings.
#include "pc/sim/memory_drive.h"

#include <algorithm>
#include <cstring>

namespace sim {

DriveStorage::Entry MemoryDrive::Find(const std::string& folder, std::string_view dosName) const {
  Entry found;
  found.place = folder;
  if (!folder.empty()) found.place += '\\';
  found.place += dosName;
  auto it = nodes_.find(found.place);
  if (it == nodes_.end()) return found;
  if (it->second.state == State::kFile) found.kind = Kind::kFile;
  if (it->second.state == State::kDirectory) found.kind = Kind::kDirectory;
  return found;
}

void MemoryDrive::MakeDirectory(const std::string& place) {
  nodes_[place] = Node{State::kDirectory, nullptr};
}

const MemoryDrive::Bytes& MemoryDrive::NewFile(Node& node) {
  if (node.state != State::kFile && (!node.bytes || node.bytes.use_count() > 1)) {
    node.bytes = std::make_shared<std::string>();  // the old bytes stay with their open files
  }
  node.state = State::kFile;
  node.bytes->clear();  // an existing file's open files see it emptied, as on a host
  return node.bytes;
}

int MemoryDrive::AddOpenFile(Bytes bytes) {
  auto free = std::find_if(open_.begin(), open_.end(), [](const OpenFile& f) { return !f.bytes; });
  if (free == open_.end()) free = open_.insert(open_.end(), OpenFile{});
  *free = OpenFile{std::move(bytes), 0};
  return int(free - open_.begin());
}

int MemoryDrive::Open(const std::string& place, uint8_t /*mode: DosFiles keeps to it*/) {
  auto it = nodes_.find(place);
  if (it == nodes_.end() || it->second.state != State::kFile) return -1;
  return AddOpenFile(it->second.bytes);
}

int MemoryDrive::Create(const std::string& place) {
  return AddOpenFile(NewFile(nodes_[place]));
}

int32_t MemoryDrive::Read(int file, void* buffer, uint16_t count) {
  OpenFile& open = open_[size_t(file)];
  const std::string& bytes = *open.bytes;
  const size_t got =
      open.position < bytes.size() ? std::min<size_t>(count, bytes.size() - open.position) : 0;
  std::memcpy(buffer, bytes.data() + open.position, got);
  open.position += got;
  return int32_t(got);
}

bool MemoryDrive::Write(int file, const void* data, uint16_t count) {
  OpenFile& open = open_[size_t(file)];
  std::string& bytes = *open.bytes;
  // Past the end (another open file cut it) the gap reads as zeros, as in a host file. The
  // bytes written then replace what they cover, and extend the file in the same copy.
  if (bytes.size() < open.position) bytes.resize(open.position);
  bytes.replace(open.position, count, static_cast<const char*>(data), count);
  open.position += count;
  return true;
}

bool MemoryDrive::CutAtPosition(int file) {
  OpenFile& open = open_[size_t(file)];
  open.bytes->resize(open.position);
  return true;
}

void MemoryDrive::Close(int file) {
  open_[size_t(file)] = OpenFile{};
}

void MemoryDrive::Remove(const std::string& place) {
  nodes_[place].state = State::kGone;
}

void MemoryDrive::Rename(const std::string& from, const std::string& to) {
  Node& source = nodes_[from];
  std::swap(source, nodes_[to]);  // the target was missing or gone: its bytes stay at `from`
  source.state = State::kGone;
}

// The content goes into the file's own storage, which keeps its capacity: a file put again and
// again (each input of a fuzz target) allocates nothing once it has been as large.
void MemoryDrive::Store(const std::string& place, std::string_view content) {
  Node& node = nodes_[place];
  if (node.state == State::kFile) {
    node.bytes->assign(content);  // open files of the file read the new content, as on a host
  } else {
    NewFile(node)->assign(content);
  }
}

std::string MemoryDrive::Load(const std::string& place) const {
  auto it = nodes_.find(place);
  return it == nodes_.end() || it->second.state != State::kFile ? std::string() : *it->second.bytes;
}

// Every entry goes as Remove takes a file: its node and bytes stay for the next of its name, so
// a drive emptied after each test input and filled again with the same names allocates nothing.
void MemoryDrive::RemoveAll() {
  for (auto& [place, node] : nodes_) node.state = State::kGone;
}

const std::string& MemoryDrive::HostFolder() const {
  static const std::string kNone;
  return kNone;
}

}  // namespace sim
