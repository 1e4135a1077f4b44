// Drive C: in memory: no host folder, every entry and its bytes in the process.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "pc/sim/dos_names.h"
#include "pc/sim/drive_storage.h"

namespace sim {

// Places are DOS paths from the root ("" is the root, "MUSIC\DISC1.TXT" a file), so each name
// has one spelling and nothing blocks one. A file's bytes are shared by its open files, which
// keep them after the file is removed, as a host file's descriptors do.
//
// A removed file (or every entry, when the drive is emptied) stays in the table as gone, with its
// bytes, and the next file of that name or renamed to it takes them over: a save's usual round
// (NAME.TMP written, NAME.BAK removed, two renames) then allocates nothing on the host. The fuzz
// targets rely on that: libFuzzer runs every input that allocates more than it frees again, under a
// leak check that costs far more than the input.
class MemoryDrive : public DriveStorage {
 public:
  const std::string& Root() const override { return root_; }
  Entry Find(const std::string& folder, std::string_view dosName) const override;
  void MakeDirectory(const std::string& place) override;
  int Open(const std::string& place, uint8_t mode) override;
  int Create(const std::string& place) override;
  int32_t Read(int file, void* buffer, uint16_t count) override;
  bool Write(int file, const void* data, uint16_t count) override;
  bool CutAtPosition(int file) override;
  void Close(int file) override;
  void Remove(const std::string& place) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Store(const std::string& place, std::string_view content) override;
  std::string Load(const std::string& place) const override;
  void RemoveAll() override;
  const std::string& HostFolder() const override;

 private:
  using Bytes = std::shared_ptr<std::string>;
  enum class State : uint8_t { kFile, kDirectory, kGone };
  struct Node {
    State state = State::kGone;
    Bytes bytes;  // a file's, or a gone file's kept for the next one; none for a directory
  };
  struct OpenFile {
    Bytes bytes;  // none: the number is free
    size_t position = 0;
  };

  // The file of `node` made or emptied, with bytes that no open file of an earlier one holds.
  const Bytes& NewFile(Node& node);
  int AddOpenFile(Bytes bytes);

  const std::string root_;  // the root's place: ""
  std::unordered_map<std::string, Node, DosPathHash, DosPathEqual>
      nodes_;                   // every entry but the root, by place
  std::vector<OpenFile> open_;  // by number
};

}  // namespace sim
