// The configuration program's INI engine: one file's lines cached in a DOS block, looked up and
// changed there, and written back through a temporary file and a backup.
#pragma once

#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "pc/pc.h"                  // TextView, PcFile, CleanupLink
#include "zorcfg/ini_cache.h"       // IniLineCache, IniText

// The marker word that turns a write into a deletion or a save (see IniEngine).
inline constexpr const char* kIniMarker = "NILL";

// Why the cached file cannot be used: it exists but could not be read whole, or it does not fit
// the cache (or DOS has no memory for it).
enum class IniProblem : uint8_t { kNone, kUnreadable, kTooLarge };

// The first file that could not be used while something was built from the files.
struct FileCheck {
  IniProblem problem;
  TextView base;  // the file's base name
};

// One engine per program run. Every operation names the file it works on by its base name
// ("ZOR", "ZORLCD", "ZORGP"; directory and extension are dropped, so the files NAME.INI, NAME.BAK
// and NAME.TMP always lie in the current directory). The engine loads the file on first use and
// drops the cache, with any changes not saved, when another base name is given. Building the
// engine installs its link in the program's clean-up chain: at the program's end the cache is
// saved and dropped.
//
// The marker word kIniMarker turns a write into a deletion or a save:
//   section, key and value the marker (any case)  save the cached file
//   key and value the marker                      delete the whole section
//   value the marker                              delete the key
// Otherwise the key is set. In the last two rows the marker is matched in upper case only.
// IniSave, IniDeleteSection and IniDeleteKey are those writes under their own names.
//
// A file that exists but could not be read whole is never written back: its cache reads as
// empty, and every save of it fails. A failed save drops the cache, so that what is read next is
// what the disk holds.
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
  // The one-pass reads below take at most kMaxKeysInOnePass keys; a position counts from 1.
  static constexpr uint8_t kMaxKeysInOnePass = 32;
  using TakeValue = void (*)(void* entries, uint8_t position, TextView value);
  // The values of the numbered keys PREFIX1 to PREFIXcount of `section`, found in one pass over
  // the section: values[n - 1] is what IniReadString gives for the key PREFIXn with an empty
  // fallback, cut to what the entry holds.
  template <uint8_t N>
  void IniReadNumberedKeys(TextView file, TextView section, TextView prefix,
                           BoundedString<N>* values, uint8_t count) {
    for (uint8_t i = 0; i < count; ++i) values[i].Clear();
    ReadNumberedKeys(file, section, prefix, count, values,
                     [](void* entries, uint8_t number, TextView value) {
                       static_cast<BoundedString<N>*>(entries)[number - 1].Assign(value);
                     });
  }
  // The keys keys[0] to keys[count - 1] (none empty) of `section` in one pass over it: for each
  // one that the section holds, take(entries, its position, the value IniReadString gives).
  void IniReadKeys(TextView file, TextView section, const char* const* keys, uint8_t count,
                   void* entries, TakeValue take);
  // A value read as IniReadInteger and IniReadWord read it; `fallback` when it is no number of
  // the range.
  static int16_t IntegerValue(TextView text, int16_t fallback);
  static uint16_t WordValue(TextView text, uint16_t fallback);
  // kSaved after a successful save, kNotSaved for everything else (a failed save, a change).
  int16_t IniWriteString(TextView file, TextView section, TextView key, TextView value);
  int16_t IniWriteInteger(TextView file, TextView section, TextView key, int16_t value);
  int16_t IniSave(TextView file);
  void IniDeleteSection(TextView file, TextView section);
  void IniDeleteKey(TextView file, TextView section, TextView key);
  // Frees the cache without saving it.
  void IniDropCache();
  // Loads `file` if it is not cached yet and tells whether it can be used.
  IniProblem IniCheck(TextView file);

 private:
  struct SectionBounds {
    uint16_t header;  // offset of the header line in the cache
    uint16_t end;     // offset of the next header line, or the end of the cache
  };
  // The last section looked up and what the lookup found, while the cache has not changed since
  // (changes): the reads of one section's keys in a row scan the cache for it once.
  struct SectionLookup {
    uint8_t valid;
    uint8_t found;
    uint32_t changes;
    SectionBounds bounds;
    IniText name;
  };
  // The characters of a file argument that name the file; the rest is ignored.
  static constexpr uint8_t kFileArgumentLimit = 79;
  using BaseName = BoundedString<8>;
  using FileName = BoundedString<12>;
  using FileArgument = BoundedString<kFileArgumentLimit>;

  static void SaveAtExit(void* context);
  static BaseName BaseNameOf(TextView file);

  FileName NameWith(const char* extension) const;
  void ChooseFile(TextView file);
  void Load();
  void ReadLines(TextView name);
  bool Save();
  bool ReplaceFile();
  void WriteLine(PcFile file, TextView text);

  bool FindSection(TextView section, SectionBounds& bounds);
  bool ScanForSection(TextView section, SectionBounds& bounds);
  bool FindIndexedSection(TextView section, SectionBounds& bounds) const;
  bool FindSectionInLines(TextView section, SectionBounds& bounds) const;
  bool HeaderAtNames(uint16_t offset, TextView section) const;
  bool FindKey(TextView section, TextView key, uint16_t& offset, IniText& line);
  bool ReadValue(TextView file, TextView section, TextView key, IniText& value);
  // What a one-pass read seeks: `positionOf` tells the position of a line's key among the
  // sought ones (0 for none), and the first `deciding` characters of a line decide its key.
  struct KeyPicker {
    uint8_t (*positionOf)(const void* sought, TextView key);
    const void* sought;
    uint32_t deciding;
  };
  void ReadNumberedKeys(TextView file, TextView section, TextView prefix, uint8_t count,
                        void* entries, TakeValue take);
  void TakeFirstLines(TextView file, TextView section, const KeyPicker& picker, void* entries,
                      TakeValue take);
  void SetKey(TextView section, TextView key, TextView value);
  void DeleteKey(TextView section, TextView key);
  void DeleteSection(TextView section);

  BaseName baseName_{};                     // base name of the cached file, upper case
  FileArgument lastArgument_{};             // the file argument baseName_ was taken from, cut
  IniLineCache cache_;                      // closed: no cache
  IniProblem problem_ = IniProblem::kNone;  // why the cached file cannot be used
  uint8_t writeFailed_ = 0;                 // writing a line of a save failed
  CleanupLink previousCleanup_;             // the link installed before ours, called after the save
  SectionLookup lastSection_{};
};
