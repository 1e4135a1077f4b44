// Drive C: in a host folder: DOS names matched to host entries, files through host descriptors.
#include "pc/sim/host_folder_drive.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "pc/sim/dos_names.h"

namespace fs = std::filesystem;

namespace sim {
namespace {

// A file or a directory that is no symbolic link: the only entries DOS sees.
bool Usable(const fs::directory_entry& entry) {
  // symlink_status does not follow a link, so a link fails both tests whatever it points to.
  const fs::file_status status = entry.symlink_status();
  return fs::is_regular_file(status) || fs::is_directory(status);
}

}  // namespace

HostFolderDrive::HostFolderDrive(std::string folder) : folder_(std::move(folder)) {
  fs::create_directories(folder_);
}

DriveStorage::Entry HostFolderDrive::Find(const std::string& folder,
                                          std::string_view dosName) const {
  Entry found;
  std::optional<fs::path> path;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    if (UpperCase(entry.path().filename().string()) != dosName) continue;
    if (!Usable(entry)) {
      found.blocked = true;
    } else if (!path || entry.path() < *path) {
      path = entry.path();
      found.kind = entry.is_directory() ? Kind::kDirectory : Kind::kFile;
    }
  }
  // Without a usable match the place is the upper-case DOS name in `folder`, where a new entry
  // would go.
  found.place = (path ? *path : fs::path(folder) / dosName).string();
  return found;
}

void HostFolderDrive::MakeDirectory(const std::string& place) {
  fs::create_directory(place);
}

int HostFolderDrive::Open(const std::string& place, uint8_t mode) {
  static constexpr int kHostFlags[] = {O_RDONLY, O_WRONLY, O_RDWR};
  // `mode` indexes the table unchecked, so it must be 0 to 2. O_NOFOLLOW makes the open fail with
  // -1 if the last component is a link.
  return ::open(place.c_str(), kHostFlags[mode] | O_NOFOLLOW);
}

int HostFolderDrive::Create(const std::string& place) {
  return ::open(place.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW, 0644);
}

int32_t HostFolderDrive::Read(int file, void* buffer, uint16_t count) {
  return int32_t(::read(file, buffer, count));
}

bool HostFolderDrive::Write(int file, const void* data, uint16_t count) {
  // A short write and an error's -1 both differ from `count`, so either gives false.
  return ::write(file, data, count) == count;
}

bool HostFolderDrive::CutAtPosition(int file) {
  // Seeking by 0 only reports the position, which the cut leaves where it was.
  return ::ftruncate(file, ::lseek(file, 0, SEEK_CUR)) == 0;
}

void HostFolderDrive::Close(int file) {
  ::close(file);
}

void HostFolderDrive::Remove(const std::string& place) {
  fs::remove(place);
}

void HostFolderDrive::Rename(const std::string& from, const std::string& to) {
  // On a POSIX host this replaces an existing file at `to`, so a caller that must not lose one
  // checks beforehand.
  fs::rename(from, to);
}

void HostFolderDrive::Store(const std::string& place, std::string_view content) {
  std::ofstream(place, std::ios::binary | std::ios::trunc) << content;
}

std::string HostFolderDrive::Load(const std::string& place) const {
  std::ifstream in(place, std::ios::binary);
  std::ostringstream text;
  // An empty file inserts nothing and sets failbit on `text`; str() still returns the empty
  // content.
  text << in.rdbuf();
  return text.str();
}

void HostFolderDrive::RemoveAll() {
  for (const fs::directory_entry& entry : fs::directory_iterator(folder_)) {
    // remove_all deletes a link itself, not its target, and `folder_` stays for later use.
    fs::remove_all(entry.path());
  }
}

}  // namespace sim
