// The configuration program's INI engine: naming, loading, lookups, changes and the save.
#include "zorcfg/ini.h"

#include <cstring>  // memcmp, memcpy, memset

#include "common/files.h"      // TextFile
#include "common/find_char.h"  // FindChar
#include "common/text.h"       // UpperChar, SameIgnoringCase
#include "zorcfg/decimal.h"    // DecimalText, ReadDecimal

namespace {

constexpr char kCommentChar = ';';
constexpr char kHeaderChar = IniLineCache::kHeaderMark;

bool SameText(TextView a, TextView b) {
  return a.length == b.length && memcmp(a.chars, b.chars, a.length) == 0;
}

bool IsHeader(TextView line) {
  return line.length > 0 && line.chars[0] == kHeaderChar;
}

// A header line names `section` when the text between its "[" and its first "]" is the name:
// anything after the "]" is ignored, blanks inside the brackets are not.
bool HeaderNames(TextView line, TextView section) {
  if (!IsHeader(line)) return false;
  const char* const close = FindChar(line.chars + 1, uint16_t(line.length - 1), ']');
  if (close == nullptr) return false;
  const uint16_t nameLength = uint16_t(close - line.chars - 1);
  return SameIgnoringCase(TextView{line.chars + 1, nameLength}, section);
}

struct KeyAndValue {
  TextView key;
  TextView value;
};

// Key and value of a line, untrimmed. A comment line has the key ";" and no value, so that it
// never answers for the key written after its ";"; a line without "=" has an empty key.
KeyAndValue SplitLine(TextView line) {
  if (line.length > 0 && line.chars[0] == kCommentChar) {
    return {TextView{line.chars, 1}, TextView{line.chars, 0}};
  }
  const char* const equals = FindChar(line.chars, line.length, '=');
  if (equals == nullptr) return {TextView{line.chars, 0}, TextView{line.chars, 0}};
  const uint16_t keyLength = uint16_t(equals - line.chars);
  return {TextView{line.chars, keyLength},
          TextView{line.chars + keyLength + 1, uint16_t(line.length - keyLength - 1)}};
}

// The part of `line` that decides a lookup that needs its first `wanted` characters: those, or
// the whole line when it is shorter.
TextView DecidingPart(TextView line, uint32_t wanted) {
  return wanted < line.length ? TextView{line.chars, uint16_t(wanted)} : line;
}

// The first character of a line (0 for an empty one, which the cache never holds).
char FirstOf(TextView line) {
  return line.length > 0 ? line.chars[0] : '\0';
}

// n when `key` is `prefix` (any letter case) followed by n in decimal as DecimalText writes it,
// 1 <= n <= `count`; 0 for any other key.
uint8_t KeyNumber(TextView key, TextView prefix, uint8_t count) {
  if (key.length <= prefix.length) return 0;
  if (!SameIgnoringCase(TextView{key.chars, prefix.length}, prefix)) return 0;
  const TextView digits{key.chars + prefix.length, uint16_t(key.length - prefix.length)};
  if (digits.length > 3 || digits.chars[0] == '0') return 0;
  uint16_t number = 0;
  for (uint16_t i = 0; i < digits.length; ++i) {
    const char c = digits.chars[i];
    if (c < '0' || c > '9') return 0;
    number = uint16_t(number * 10 + (c - '0'));
  }
  return number <= count ? uint8_t(number) : 0;
}

// An existing file that is not hidden, not a system file and not a directory.
bool OrdinaryFileExists(TextView name) {
  uint8_t attributes = 0;
  if (!PcFileAttributes(name, attributes)) return false;
  return (attributes & (kAttrHidden | kAttrSystem | kAttrDirectory)) == 0;
}

}  // namespace

IniEngine::IniEngine() : previousCleanup_(PcSetCleanup(CleanupLink{&SaveAtExit, this})) {}

// ---- Files ----

// `file` is cut to kFileArgumentLimit characters.
IniEngine::BaseName IniEngine::BaseNameOf(TextView file) {
  uint16_t start = 0;
  for (uint16_t i = 0; i < file.length; ++i) {
    if (file.chars[i] == '\\' || file.chars[i] == '/' || file.chars[i] == ':') start = i + 1;
  }
  uint16_t end = file.length;
  for (uint16_t i = start; i < file.length; ++i) {
    if (file.chars[i] == '.') end = i;
  }
  BaseName base{};
  for (uint16_t i = start; i < end; ++i) base.Append(UpperChar(file.chars[i]));
  return base;
}

IniEngine::FileName IniEngine::NameWith(const char* extension) const {
  FileName name{};
  name.Assign(baseName_.View());
  name.Append(View(extension));
  return name;
}

// The callers name their file with the same text call after call: the base name is worked out
// again only when the text differs from the last one.
void IniEngine::ChooseFile(TextView file) {
  if (file.length > kFileArgumentLimit) file.length = kFileArgumentLimit;
  if (!lastArgument_.Equals(file)) {
    const BaseName base = BaseNameOf(file);
    if (!base.Equals(baseName_.View())) IniDropCache();
    baseName_ = base;
    lastArgument_.Assign(file);
  }
  if (!cache_.IsOpen()) Load();
}

IniProblem IniEngine::IniCheck(TextView file) {
  ChooseFile(file);
  return problem_;
}

// A missing file is an empty cache. One that cannot be opened, breaks off while it is read, or
// does not fit leaves an empty cache that no save writes back.
void IniEngine::Load() {
  IniDropCache();
  if (!cache_.Open()) {
    problem_ = IniProblem::kTooLarge;
    return;
  }
  const FileName ini = NameWith(".INI");
  if (OrdinaryFileExists(ini.View())) ReadLines(ini.View());
  if (problem_ != IniProblem::kNone) cache_.Remove(0, cache_.End());
}

void IniEngine::ReadLines(TextView name) {
  TextFile text;
  if (!text.TextOpen(name)) {
    problem_ = IniProblem::kUnreadable;
    return;
  }
  TextFile::Line line;
  while (!text.TextEof()) {
    text.TextReadLine(line);
    if (!line.Empty() && !cache_.Append(line)) {
      problem_ = IniProblem::kTooLarge;
      break;
    }
  }
  if (text.TextReadFailed() && problem_ == IniProblem::kNone) problem_ = IniProblem::kUnreadable;
  text.TextClose();
}

void IniEngine::WriteLine(PcFile file, TextView text) {
  char bytes[IniText::kCapacity + 2];
  memcpy(bytes, text.chars, text.length);
  bytes[text.length] = '\r';
  bytes[text.length + 1] = '\n';
  if (!PcWriteFile(file, bytes, uint16_t(text.length + 2))) writeFailed_ = 1;
}

// The new content goes to NAME.TMP first; only when all of it was written does it replace
// NAME.INI. A save that fails drops the cache: its changes are lost, and the next read sees the
// file as it stands.
bool IniEngine::Save() {
  const bool saved = problem_ == IniProblem::kNone && ReplaceFile();
  if (!saved) IniDropCache();
  return saved;
}

// NAME.INI becomes NAME.BAK and NAME.TMP becomes NAME.INI, each step only after all before it
// succeeded. The old backup is deleted only when NAME.INI is there to take its place, and when
// the last rename fails the backup goes back to its name: whatever fails, NAME.INI holds the old
// or the new content, and no copy of the last good content is lost.
bool IniEngine::ReplaceFile() {
  const FileName ini = NameWith(".INI");
  const FileName backup = NameWith(".BAK");
  const FileName temporary = NameWith(".TMP");
  PcFile file;
  if (!PcCreateFile(temporary.View(), file)) return false;
  IniLineScan scan(cache_, 0, cache_.End());
  while (scan.Next()) {
    if (scan.Offset() != 0 && IsHeader(scan.Line())) WriteLine(file, TextView{"", 0});
    WriteLine(file, scan.Line());
  }
  const bool closed = PcCloseFile(file);
  if (writeFailed_ || !closed) return false;
  const bool hadFile = OrdinaryFileExists(ini.View());
  if (hadFile) {
    if (OrdinaryFileExists(backup.View()) && !PcDeleteFile(backup.View())) return false;
    if (!PcRenameFile(ini.View(), backup.View())) return false;
  }
  if (PcRenameFile(temporary.View(), ini.View())) return true;
  if (hadFile) PcRenameFile(backup.View(), ini.View());
  return false;
}

void IniEngine::SaveAtExit(void* context) {
  IniEngine& engine = *static_cast<IniEngine*>(context);
  if (engine.cache_.IsOpen()) {
    const FileName ini = engine.NameWith(".INI");
    engine.IniSave(ini.View());
    engine.IniDropCache();
  }
  const CleanupLink previous = engine.previousCleanup_;
  if (previous.routine != nullptr) previous.routine(previous.context);
}

void IniEngine::IniDropCache() {
  cache_.Close();
  problem_ = IniProblem::kNone;
  writeFailed_ = 0;
}

// ---- Lookups ----

bool IniEngine::FindSection(TextView section, SectionBounds& bounds) {
  SectionLookup& last = lastSection_;
  if (last.valid && last.changes == cache_.Changes() &&
      SameIgnoringCase(last.name.View(), section)) {
    bounds = last.bounds;
    return last.found != 0;
  }
  const bool found = ScanForSection(section, bounds);
  if (section.length <= IniText::kCapacity) {
    last.valid = 1;
    last.found = found ? 1 : 0;
    last.changes = cache_.Changes();
    last.bounds = bounds;
    last.name.Assign(section);
  }
  return found;
}

// Of a header that the index tells has a name of the section's length the lookup reads the "[",
// the name and the "]" behind it: the rest of the line cannot change whether it names the section.
bool IniEngine::HeaderAtNames(uint16_t offset, TextView section) const {
  IniText start;
  cache_.ReadStart(offset, uint8_t(section.length + 2), start);
  return HeaderNames(start.View(), section);
}

bool IniEngine::ScanForSection(TextView section, SectionBounds& bounds) {
  bounds = SectionBounds{cache_.End(), cache_.End()};
  return cache_.HeadersIndexed() ? FindIndexedSection(section, bounds)
                                 : FindSectionInLines(section, bounds);
}

// Only the headers in the chain of the section's hash whose name has its length are read.
bool IniEngine::FindIndexedSection(TextView section, SectionBounds& bounds) const {
  const uint8_t hash = IniLineCache::NameHash(section);
  for (uint16_t i = cache_.FirstWithHash(hash); i != IniLineCache::kNoHeader;
       i = cache_.NextWithHash(i)) {
    const IniLineCache::HeaderLine& header = cache_.Header(i);
    if (header.nameLength != section.length || !HeaderAtNames(header.offset, section)) continue;
    bounds.header = header.offset;
    if (i + 1 < cache_.HeaderCount()) bounds.end = cache_.Header(uint16_t(i + 1)).offset;
    return true;
  }
  return false;
}

// Without the index every line is looked at: of a header as much as decides whether it names
// the section, of any other line its first character.
bool IniEngine::FindSectionInLines(TextView section, SectionBounds& bounds) const {
  const uint32_t deciding = uint32_t(section.length) + 2;
  IniLineScan scan(cache_, 0, cache_.End());
  bool found = false;
  while (scan.Next()) {
    if (FirstOf(scan.Line()) != kHeaderChar) continue;
    if (found) {
      bounds.end = scan.Offset();
      return true;
    }
    if (HeaderNames(DecidingPart(scan.Line(), deciding), section)) {
      bounds.header = scan.Offset();
      found = true;
    }
  }
  return found;
}

// The first line of `section` whose key is `key` (any letter case), whole, and its offset; false
// when the section or the key is missing. A line whose key is `key` starts with the key's first
// character (a comment's key ";" with its ";"), so only such lines are looked at further: as far
// as the key and the "=" after it, which decide its key. The empty key, which a line without "="
// has as well, is decided by the whole line.
bool IniEngine::FindKey(TextView section, TextView key, uint16_t& offset, IniText& line) {
  SectionBounds bounds;
  if (!FindSection(section, bounds)) return false;
  const uint32_t deciding = key.length == 0 ? IniText::kCapacity : uint32_t(key.length) + 1;
  IniLineScan scan(cache_, bounds.header, bounds.end);
  scan.Next();  // the header
  while (scan.Next()) {
    const TextView text = scan.Line();
    // Bit 5 tells a small letter from its capital: characters that differ in no other bit may
    // be the same in any case, and only those are compared further.
    if (key.length != 0 && ((FirstOf(text) ^ key.chars[0]) & 0xDF) != 0) continue;
    if (SameIgnoringCase(SplitLine(DecidingPart(text, deciding)).key, key)) {
      offset = scan.Offset();
      line.Assign(text);
      return true;
    }
  }
  return false;
}

// The key's value into `value`; false, with `value` as it was, when the key is missing.
bool IniEngine::ReadValue(TextView file, TextView section, TextView key, IniText& value) {
  ChooseFile(file);
  IniText line;
  uint16_t offset = 0;
  if (!cache_.IsOpen() || !FindKey(section, key, offset, line)) return false;
  value.Assign(SplitLine(line.View()).value);
  return true;
}

// Each line of the section is looked at, as FindKey looks at it, as far as decides whether its key
// is one of those sought, and whole when it is the first line of that key.
void IniEngine::TakeFirstLines(TextView file, TextView section, const KeyPicker& picker,
                               void* entries, TakeValue take) {
  ChooseFile(file);
  SectionBounds bounds;
  if (!cache_.IsOpen() || !FindSection(section, bounds)) return;
  uint32_t taken = 0;  // bit p - 1: the key at position p was found
  IniLineScan scan(cache_, bounds.header, bounds.end);
  scan.Next();  // the header
  while (scan.Next()) {
    const TextView text = scan.Line();
    const TextView key = SplitLine(DecidingPart(text, picker.deciding)).key;
    const uint8_t position = picker.positionOf(picker.sought, key);
    const uint32_t bit = position != 0 ? uint32_t(1) << (position - 1) : 0;
    if (bit != 0 && (taken & bit) == 0) {
      taken |= bit;
      take(entries, position, SplitLine(text).value);
    }
  }
}

namespace {

struct NumberedKeys {
  TextView prefix;
  uint8_t count;
};

// The sought keys measured once for every line they are sought in, and chained, in the order of
// their positions, by the low five bits of their first character: keys that are the same in any
// letter case start with characters that differ in bit 5 at most, so a line's key is compared
// only with the keys of its chain.
struct NamedKeys {
  static constexpr uint8_t kBuckets = 32;
  static constexpr uint8_t kNone = 0xFF;
  static uint8_t BucketOf(TextView key) { return uint8_t(key.chars[0]) & (kBuckets - 1); }

  TextView keys[IniEngine::kMaxKeysInOnePass];
  uint8_t firstInBucket[kBuckets];
  uint8_t nextInBucket[IniEngine::kMaxKeysInOnePass];
};

}  // namespace

void IniEngine::ReadNumberedKeys(TextView file, TextView section, TextView prefix, uint8_t count,
                                 void* entries, TakeValue take) {
  const NumberedKeys sought{prefix, count < kMaxKeysInOnePass ? count : kMaxKeysInOnePass};
  const KeyPicker picker{[](const void* numbered, TextView key) {
                           const NumberedKeys& keys = *static_cast<const NumberedKeys*>(numbered);
                           return KeyNumber(key, keys.prefix, keys.count);
                         },
                         &sought, uint32_t(prefix.length) + DecimalText(sought.count).length + 1};
  TakeFirstLines(file, section, picker, entries, take);
}

void IniEngine::IniReadKeys(TextView file, TextView section, const char* const* keys, uint8_t count,
                            void* entries, TakeValue take) {
  NamedKeys sought;
  memset(sought.firstInBucket, NamedKeys::kNone, sizeof sought.firstInBucket);
  const uint8_t soughtCount = count < kMaxKeysInOnePass ? count : kMaxKeysInOnePass;
  uint32_t longest = 0;
  // From the last key to the first, so that each chain runs in the order of the positions; an
  // empty key answers for no line and joins no chain.
  for (uint8_t i = soughtCount; i-- > 0;) {
    const TextView key = View(keys[i]);
    sought.keys[i] = key;
    if (key.length > longest) longest = key.length;
    if (key.length == 0) continue;
    uint8_t& first = sought.firstInBucket[NamedKeys::BucketOf(key)];
    sought.nextInBucket[i] = first;
    first = i;
  }
  const KeyPicker picker{[](const void* named, TextView key) {
                           if (key.length == 0) return uint8_t(0);
                           const NamedKeys& list = *static_cast<const NamedKeys*>(named);
                           for (uint8_t i = list.firstInBucket[NamedKeys::BucketOf(key)];
                                i != NamedKeys::kNone; i = list.nextInBucket[i]) {
                             const TextView wanted = list.keys[i];
                             if (wanted.length == key.length && SameIgnoringCase(key, wanted)) {
                               return uint8_t(i + 1);
                             }
                           }
                           return uint8_t(0);
                         },
                         &sought, longest + 1};
  TakeFirstLines(file, section, picker, entries, take);
}

// Either way the result is assigned: its cells behind its length are not cleared first.
IniText IniEngine::IniReadString(TextView file, TextView section, TextView key, TextView fallback) {
  IniText result;
  if (!ReadValue(file, section, key, result)) result.Assign(fallback);
  return result;
}

int16_t IniEngine::IntegerValue(TextView text, int16_t fallback) {
  int32_t value = 0;
  return ReadDecimal(text, value) && value >= INT16_MIN && value <= INT16_MAX ? int16_t(value)
                                                                              : fallback;
}

// A word written as a signed number (bit 15 set: -32768 to -1) reads as its low 16 bits, so
// button words round-trip whichever way they were written.
uint16_t IniEngine::WordValue(TextView text, uint16_t fallback) {
  int32_t value = 0;
  return ReadDecimal(text, value) && value >= INT16_MIN && value <= UINT16_MAX ? uint16_t(value)
                                                                               : fallback;
}

// A missing key gives `fallback` as it is, without a detour through its decimal text.
int16_t IniEngine::IniReadInteger(TextView file, TextView section, TextView key, int16_t fallback) {
  IniText text;
  return ReadValue(file, section, key, text) ? IntegerValue(text.View(), fallback) : fallback;
}

uint16_t IniEngine::IniReadWord(TextView file, TextView section, TextView key, uint16_t fallback) {
  IniText text;
  return ReadValue(file, section, key, text) ? WordValue(text.View(), fallback) : fallback;
}

// ---- Changes ----

void IniEngine::SetKey(TextView section, TextView key, TextView value) {
  IniText line;
  line.Assign(key);
  line.Append('=');
  line.Append(value);
  IniText old;
  uint16_t offset = 0;
  if (FindKey(section, key, offset, old)) {
    cache_.Replace(offset, old.View(), line.View());  // a full cache keeps the old line
    return;
  }
  SectionBounds bounds;
  if (FindSection(section, bounds)) {
    cache_.Insert(bounds.end, line.View());
    return;
  }
  IniText header{};
  header.Append(kHeaderChar);
  header.Append(section);
  header.Append(']');
  if (cache_.Append(header)) cache_.Append(line);
}

void IniEngine::DeleteKey(TextView section, TextView key) {
  IniText line;
  uint16_t offset = 0;
  if (FindKey(section, key, offset, line))
    cache_.Remove(offset, uint16_t(offset + 1 + line.length));
}

void IniEngine::DeleteSection(TextView section) {
  SectionBounds bounds;
  if (FindSection(section, bounds)) cache_.Remove(bounds.header, bounds.end);
}

int16_t IniEngine::IniWriteString(TextView file, TextView section, TextView key, TextView value) {
  ChooseFile(file);
  if (!cache_.IsOpen()) return kNotSaved;
  const TextView marker = View(kIniMarker);
  if (SameIgnoringCase(section, marker) && SameIgnoringCase(key, marker) &&
      SameIgnoringCase(value, marker)) {
    return Save() ? kSaved : kNotSaved;
  }
  if (SameText(key, marker) && SameText(value, marker)) {
    DeleteSection(section);
  } else if (SameText(value, marker)) {
    DeleteKey(section, key);
  } else {
    SetKey(section, key, value);
  }
  return kNotSaved;
}

int16_t IniEngine::IniWriteInteger(TextView file, TextView section, TextView key, int16_t value) {
  return IniWriteString(file, section, key, DecimalText(value).View());
}

int16_t IniEngine::IniSave(TextView file) {
  const TextView marker = View(kIniMarker);
  return IniWriteString(file, marker, marker, marker);
}

void IniEngine::IniDeleteSection(TextView file, TextView section) {
  const TextView marker = View(kIniMarker);
  IniWriteString(file, section, marker, marker);
}

void IniEngine::IniDeleteKey(TextView file, TextView section, TextView key) {
  IniWriteString(file, section, key, View(kIniMarker));
}
