// Drive C: in memory: no host folder, every entry and its bytes in the process.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "pc/sim/drive_storage.h"

namespace sim {

// Places are DOS paths from the root ("" is the root, "MUSIC\DISC1.TXT" a file), so each name
// has one spelling and nothing blocks one. A file's bytes are shared by its open files, which
// keep them after the file is removed, as a host file's descriptors do.
class MemoryDrive : public DriveStorage {
 public:
  std::string Root() const override { return ""; }
  Entry Find(const std::string& folder, const std::string& dosName) const override;
  void MakeDirectory(const std::string& place) override;
  int Open(const std::string& place, uint8_t mode) override;
  int Create(const std::string& place) override;
  int32_t Read(int file, void* buffer, uint16_t count) override;
  bool Write(int file, const void* data, uint16_t count) override;
  bool CutAtPosition(int file) override;
  void Close(int file) override;
  void Remove(const std::string& place) override;
  void Rename(const std::string& from, const std::string& to) override;
  void Store(const std::string& place, const std::string& content) override;
  std::string Load(const std::string& place) const override;
  void RemoveAll() override;
  const std::string& HostFolder() const override;

 private:
  using Bytes = std::shared_ptr<std::string>;
  // A directory has no bytes.
  struct Node {
    Bytes bytes;
  };
  struct OpenFile {
    Bytes bytes;  // none: the number is free
    size_t position = 0;
  };

  int AddOpenFile(Bytes bytes);

  std::unordered_map<std::string, Node> nodes_;  // every entry but the root, by place
  std::vector<OpenFile> open_;                   // by number
};

}  // namespace sim
