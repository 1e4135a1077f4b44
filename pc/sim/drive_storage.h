// Where drive C: keeps its entries and their bytes: a host folder or memory, behind one interface.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim {

// The storage below DosFiles. DosFiles applies every DOS rule (names, "." and "..", handles,
// modes, attributes, faults, free space) and asks the storage only for what it keeps: the entries
// of one folder at a time, looked up by their DOS name (upper case, 8.3), and the bytes of files.
// A place is where an entry is, or where a new one would go, in the storage's own terms; the
// root folder's place is Root().
class DriveStorage {
 public:
  enum class Kind : uint8_t { kMissing, kFile, kDirectory };

  // What a folder holds under one DOS name.
  struct Entry {
    Kind kind = Kind::kMissing;
    // Something DOS cannot see holds the name (a link or a special file in a host folder): the
    // name is neither created nor passed through.
    bool blocked = false;
    std::string place;
  };

  virtual ~DriveStorage() = default;

  virtual const std::string& Root() const = 0;
  virtual Entry Find(const std::string& folder, std::string_view dosName) const = 0;
  virtual void MakeDirectory(const std::string& place) = 0;

  // Open files are numbered by the storage; -1 when the file cannot be opened. Open takes an
  // existing file with a DOS access code (kOpenReadOnly, ...); Create makes the file, or empties
  // it, for reading and writing.
  virtual int Open(const std::string& place, uint8_t mode) = 0;
  virtual int Create(const std::string& place) = 0;
  // Each moves the file's own position. Read gives the bytes read (0 at the end), -1 on failure.
  virtual int32_t Read(int file, void* buffer, uint16_t count) = 0;
  virtual bool Write(int file, const void* data, uint16_t count) = 0;
  virtual bool CutAtPosition(int file) = 0;
  virtual void Close(int file) = 0;

  // A file that is still open keeps its bytes for its readers after it is removed or renamed.
  virtual void Remove(const std::string& place) = 0;
  virtual void Rename(const std::string& from, const std::string& to) = 0;

  // The whole content of a file, which Store makes or replaces.
  virtual void Store(const std::string& place, std::string_view content) = 0;
  virtual std::string Load(const std::string& place) const = 0;

  // Every entry goes, as if each were removed.
  virtual void RemoveAll() = 0;

  // The host folder that holds the drive; empty when there is none (in memory).
  virtual const std::string& HostFolder() const = 0;
};

}  // namespace sim
