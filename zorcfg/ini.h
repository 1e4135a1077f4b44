// The configuration program's INI engine: one file's lines cached on the heap, looked up and
// changed there, and written back through a temporary file and a backup.
#pragma once

#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "pc/pc.h"                  // TextView, PcFile, CleanupLink

// A value, a key or a line of an INI file.
using IniText = BoundedString<255>;

// One engine per program run. Every operation names the file it works on by its base name
// ("ZOR", "ZORLCD", "ZORGP"; directory and extension are dropped, so the files NAME.INI, NAME.BAK
// and NAME.TMP always lie in the current directory). The engine loads the file on first use and
// drops the cache, with any changes not saved, when another base name is given. Building the
// engine installs its link in the program's clean-up chain: at the program's end the cache is
// saved and dropped.
//
// The marker word "NILL" turns a write into a deletion or a save:
//   section, key and value "NILL" (any case)  save the cached file
//   key and value "NILL"                      delete the whole section
//   value "NILL"                              delete the key
// Otherwise the key is set. In the last two rows the marker is matched in upper case only.
class IniEngine {
 public:
  static constexpr int16_t kSaved = 0;
  static constexpr int16_t kNotSaved = -1;

  IniEngine();
  IniEngine(const IniEngine&) = delete;
  IniEngine& operator=(const IniEngine&) = delete;

  // The key's value (empty when the key line has nothing after its "="), or `fallback` when the
  // section or the key is missing. Sections and keys are found without regard to letter case.
  IniText IniReadString(TextView file, TextView section, TextView key, TextView fallback);
  // The value read as a decimal number; `fallback` when it is missing or not a complete number.
  int16_t IniReadInteger(TextView file, TextView section, TextView key, int16_t fallback);
  uint16_t IniReadWord(TextView file, TextView section, TextView key, uint16_t fallback);
  // kSaved after a successful save, kNotSaved for everything else (a failed save, a change).
  int16_t IniWriteString(TextView file, TextView section, TextView key, TextView value);
  int16_t IniWriteInteger(TextView file, TextView section, TextView key, int16_t value);
  // Frees the cache without saving it.
  void IniDropCache();

 private:
  struct Line;
  struct LineList;
  struct SectionBounds {
    uint16_t header;  // number of the header line, from 0
    uint16_t end;     // number of the next header line, or the line count
  };
  using BaseName = BoundedString<8>;
  using FileName = BoundedString<12>;

  static void SaveAtExit(void* context);
  static BaseName BaseNameOf(TextView file);

  FileName NameWith(const char* extension) const;
  void ChooseFile(TextView file);
  void Load();
  bool Save();
  void WriteLine(PcFile file, TextView text);

  Line** LinkTo(uint16_t number);
  bool InsertLine(uint16_t number, TextView text);
  void RemoveLines(uint16_t first, uint16_t end);
  bool FindSection(TextView section, SectionBounds& bounds);
  const Line* FindKey(TextView section, TextView key, uint16_t& number);
  void SetKey(TextView section, TextView key, TextView value);
  void DeleteKey(TextView section, TextView key);
  void DeleteSection(TextView section);

  BaseName baseName_{};          // base name of the cached file, upper case
  LineList* cache_ = nullptr;    // null: no cache
  uint8_t loadFailed_ = 0;       // the file could not be opened or was read only in part
  uint8_t writeFailed_ = 0;      // writing a line of a save failed
  CleanupLink previousCleanup_;  // the link installed before ours, called after the save
};
