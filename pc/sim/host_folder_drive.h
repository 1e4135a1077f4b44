// Drive C: in a host folder: entries matched to DOS names without regard to letter case.
#pragma once

#include <string>
#include <string_view>

#include "pc/sim/drive_storage.h"

namespace sim {

// Places are host paths. A DOS name finds the entry whose name in upper case it is; of several
// spellings the first in name order (the upper-case one, when it is there). Only regular files
// and directories are seen; a symbolic link or a special file of that name blocks it, so that no
// name leads out of the folder. New entries get the DOS name, which is upper case.
class HostFolderDrive : public DriveStorage {
 public:
  explicit HostFolderDrive(std::string folder);  // made if missing

  const std::string& Root() const override { return folder_; }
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
  const std::string& HostFolder() const override { return folder_; }

 private:
  std::string folder_;
};

}  // namespace sim
