// The configuration program's INI engine: naming, the line cache, lookups, changes and the save.
#include "zorcfg/ini.h"

#include <cstring>  // memcpy

#include "common/files.h"    // TextFile
#include "zorcfg/decimal.h"  // DecimalText, ReadDecimal

// A cached line: a heap block of this header followed by the line's characters.
struct IniEngine::Line {
  Line* next;
  uint8_t length;

  TextView View() const { return TextView{reinterpret_cast<const char*>(this + 1), length}; }
  static uint16_t BlockSize(uint16_t length) { return uint16_t(sizeof(Line) + length); }
};

// The cache itself: the lines of the file in order, without its empty lines.
struct IniEngine::LineList {
  Line* first;
  uint16_t count;
};

namespace {

constexpr char kMarker[] = "NILL";
constexpr char kCommentChar = ';';
constexpr char kHeaderChar = '[';
constexpr uint8_t kFileArgumentLimit = 79;

char UpperChar(char c) {
  return c >= 'a' && c <= 'z' ? char(c - ('a' - 'A')) : c;
}

bool SameText(TextView a, TextView b) {
  return a.length == b.length && memcmp(a.chars, b.chars, a.length) == 0;
}

bool SameIgnoringCase(TextView a, TextView b) {
  if (a.length != b.length) return false;
  for (uint16_t i = 0; i < a.length; ++i) {
    if (UpperChar(a.chars[i]) != UpperChar(b.chars[i])) return false;
  }
  return true;
}

bool IsHeader(TextView line) {
  return line.length > 0 && line.chars[0] == kHeaderChar;
}

// A header line names `section` when the text between its "[" and its first "]" is the name:
// anything after the "]" is ignored, blanks inside the brackets are not.
bool HeaderNames(TextView line, TextView section) {
  if (!IsHeader(line)) return false;
  for (uint16_t close = 1; close < line.length; ++close) {
    if (line.chars[close] == ']') {
      return SameIgnoringCase(TextView{line.chars + 1, uint16_t(close - 1)}, section);
    }
  }
  return false;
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
  for (uint16_t i = 0; i < line.length; ++i) {
    if (line.chars[i] == '=') {
      return {TextView{line.chars, i}, TextView{line.chars + i + 1, uint16_t(line.length - i - 1)}};
    }
  }
  return {TextView{line.chars, 0}, TextView{line.chars, 0}};
}

// The block, or null when the heap cannot give it (PcAllocate would end the program).
void* TryAllocate(uint16_t size) {
  return PcLargestFreeBlock() >= size ? PcAllocate(size) : nullptr;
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

IniEngine::BaseName IniEngine::BaseNameOf(TextView file) {
  const uint16_t length = file.length < kFileArgumentLimit ? file.length : kFileArgumentLimit;
  uint16_t start = 0;
  for (uint16_t i = 0; i < length; ++i) {
    if (file.chars[i] == '\\' || file.chars[i] == '/' || file.chars[i] == ':') start = i + 1;
  }
  uint16_t end = length;
  for (uint16_t i = start; i < length; ++i) {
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

void IniEngine::ChooseFile(TextView file) {
  const BaseName base = BaseNameOf(file);
  if (!base.Equals(baseName_.View())) IniDropCache();
  baseName_ = base;
  if (cache_ == nullptr) Load();
}

void IniEngine::Load() {
  IniDropCache();
  cache_ = static_cast<LineList*>(TryAllocate(sizeof(LineList)));
  if (cache_ == nullptr) return;
  *cache_ = LineList{nullptr, 0};
  const FileName ini = NameWith(".INI");
  if (!OrdinaryFileExists(ini.View())) return;
  TextFile text;
  if (!text.TextOpen(ini.View())) {
    loadFailed_ = 1;
    return;
  }
  TextFile::Line line;
  while (!text.TextEof()) {
    text.TextReadLine(line);
    if (!line.Empty() && !InsertLine(cache_->count, line.View())) {
      loadFailed_ = 1;  // out of heap: what was cached is only part of the file
      break;
    }
  }
  if (text.TextReadFailed()) loadFailed_ = 1;
  text.TextClose();
}

void IniEngine::WriteLine(PcFile file, TextView text) {
  char bytes[IniText::kCapacity + 2];
  memcpy(bytes, text.chars, text.length);
  bytes[text.length] = '\r';
  bytes[text.length + 1] = '\n';
  if (!PcWriteFile(file, bytes, uint16_t(text.length + 2))) writeFailed_ = 1;
}

// The new content goes to NAME.TMP first; only when all of it was written does NAME.INI become
// NAME.BAK and NAME.TMP become NAME.INI. Each step runs only after all before it succeeded.
bool IniEngine::Save() {
  // A cache that holds only part of its file (it could not be opened, or reading it broke off)
  // must never replace the file: such a cache is not saved until it is dropped.
  if (loadFailed_) return false;
  const FileName ini = NameWith(".INI");
  const FileName backup = NameWith(".BAK");
  const FileName temporary = NameWith(".TMP");
  PcFile file;
  if (!PcCreateFile(temporary.View(), file)) return false;
  uint16_t number = 0;
  for (const Line* line = cache_->first; line != nullptr; line = line->next, ++number) {
    if (number > 0 && IsHeader(line->View())) WriteLine(file, TextView{"", 0});
    WriteLine(file, line->View());
  }
  const bool closed = PcCloseFile(file);
  if (writeFailed_ || !closed) return false;
  if (OrdinaryFileExists(backup.View()) && !PcDeleteFile(backup.View())) return false;
  if (OrdinaryFileExists(ini.View()) && !PcRenameFile(ini.View(), backup.View())) return false;
  return PcRenameFile(temporary.View(), ini.View());
}

void IniEngine::SaveAtExit(void* context) {
  IniEngine& engine = *static_cast<IniEngine*>(context);
  if (engine.cache_ != nullptr) {
    const FileName ini = engine.NameWith(".INI");
    engine.IniWriteString(ini.View(), View(kMarker), View(kMarker), View(kMarker));
    engine.IniDropCache();
  }
  const CleanupLink previous = engine.previousCleanup_;
  if (previous.routine != nullptr) previous.routine(previous.context);
}

void IniEngine::IniDropCache() {
  if (cache_ != nullptr) {
    RemoveLines(0, cache_->count);
    PcRelease(cache_, sizeof(LineList));
    cache_ = nullptr;
  }
  loadFailed_ = 0;
  writeFailed_ = 0;
}

// ---- The line list ----

IniEngine::Line** IniEngine::LinkTo(uint16_t number) {
  Line** link = &cache_->first;
  for (uint16_t i = 0; i < number; ++i) link = &(*link)->next;
  return link;
}

bool IniEngine::InsertLine(uint16_t number, TextView text) {
  const uint8_t length =
      text.length < IniText::kCapacity ? uint8_t(text.length) : IniText::kCapacity;
  Line* line = static_cast<Line*>(TryAllocate(Line::BlockSize(length)));
  if (line == nullptr) return false;
  Line** link = LinkTo(number);
  line->next = *link;
  line->length = length;
  memcpy(line + 1, text.chars, length);
  *link = line;
  ++cache_->count;
  return true;
}

void IniEngine::RemoveLines(uint16_t first, uint16_t end) {
  Line** link = LinkTo(first);
  for (uint16_t n = first; n < end; ++n) {
    Line* line = *link;
    *link = line->next;
    PcRelease(line, Line::BlockSize(line->length));
    --cache_->count;
  }
}

// ---- Lookups ----

bool IniEngine::FindSection(TextView section, SectionBounds& bounds) {
  uint16_t number = 0;
  const Line* line = cache_->first;
  while (line != nullptr && !HeaderNames(line->View(), section)) {
    line = line->next;
    ++number;
  }
  if (line == nullptr) return false;
  bounds.header = number;
  do {
    line = line->next;
    ++number;
  } while (line != nullptr && !IsHeader(line->View()));
  bounds.end = number;
  return true;
}

// The first line of `section` whose key is `key` (any letter case), and its number; null when
// the section or the key is missing.
const IniEngine::Line* IniEngine::FindKey(TextView section, TextView key, uint16_t& number) {
  SectionBounds bounds;
  if (!FindSection(section, bounds)) return nullptr;
  const Line* line = *LinkTo(bounds.header);
  for (number = bounds.header + 1; number < bounds.end; ++number) {
    line = line->next;
    if (SameIgnoringCase(SplitLine(line->View()).key, key)) return line;
  }
  return nullptr;
}

IniText IniEngine::IniReadString(TextView file, TextView section, TextView key, TextView fallback) {
  ChooseFile(file);
  IniText result{};
  result.Assign(fallback);
  uint16_t number = 0;
  const Line* line = cache_ != nullptr ? FindKey(section, key, number) : nullptr;
  if (line != nullptr) result.Assign(SplitLine(line->View()).value);
  return result;
}

int16_t IniEngine::IniReadInteger(TextView file, TextView section, TextView key, int16_t fallback) {
  const IniText text = IniReadString(file, section, key, DecimalText(fallback).View());
  int32_t value = 0;
  return ReadDecimal(text.View(), value) && value >= INT16_MIN && value <= INT16_MAX
             ? int16_t(value)
             : fallback;
}

uint16_t IniEngine::IniReadWord(TextView file, TextView section, TextView key, uint16_t fallback) {
  const IniText text = IniReadString(file, section, key, DecimalText(fallback).View());
  // A word written as a signed number (bit 15 set: -32768 to -1) reads as its low 16 bits, so
  // button words round-trip whichever way they were written.
  int32_t value = 0;
  return ReadDecimal(text.View(), value) && value >= INT16_MIN && value <= UINT16_MAX
             ? uint16_t(value)
             : fallback;
}

// ---- Changes ----

void IniEngine::SetKey(TextView section, TextView key, TextView value) {
  IniText line{};
  line.Assign(key);
  line.Append('=');
  line.Append(value);
  uint16_t number = 0;
  if (FindKey(section, key, number) != nullptr) {
    // The new line goes in first, so that a lack of heap leaves the old one in place.
    if (InsertLine(number, line.View())) RemoveLines(number + 1, number + 2);
    return;
  }
  SectionBounds bounds;
  if (FindSection(section, bounds)) {
    InsertLine(bounds.end, line.View());
    return;
  }
  IniText header{};
  header.Append(kHeaderChar);
  header.Append(section);
  header.Append(']');
  if (InsertLine(cache_->count, header.View())) InsertLine(cache_->count, line.View());
}

void IniEngine::DeleteKey(TextView section, TextView key) {
  uint16_t number = 0;
  if (FindKey(section, key, number) != nullptr) RemoveLines(number, number + 1);
}

void IniEngine::DeleteSection(TextView section) {
  SectionBounds bounds;
  if (FindSection(section, bounds)) RemoveLines(bounds.header, bounds.end);
}

int16_t IniEngine::IniWriteString(TextView file, TextView section, TextView key, TextView value) {
  ChooseFile(file);
  if (cache_ == nullptr) return kNotSaved;
  const TextView marker = View(kMarker);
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
