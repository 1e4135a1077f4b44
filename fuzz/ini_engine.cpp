// ZORCFG's INI engine: an arbitrary ZOR.INI is read, changed by a series of writes and
// deletions, and saved; reading the saved file gives every value that the changed cache gave.
// The input: the file, then the changes (kind, section, key, value each).
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/harness.h"
#include "zorcfg/ini.h"

namespace {

struct Host {
  IniEngine ini;
  void Main() {}
};

const char kFile[] = "ZOR";
const std::string kMarker = "NILL";

// The input read as libFuzzer's FuzzedDataProvider reads it (the same bytes give the same file,
// texts and numbers, so the corpus stays valid), without a string of its own per text: a text is
// appended to a buffer that keeps its capacity, a run of bytes without a backslash in one block.
class InputBytes {
 public:
  InputBytes(const uint8_t* data, size_t size) : next_(data), remaining_(size) {}
  size_t Remaining() const { return remaining_; }

  // Up to `limit` characters from the front: "\\" stands for one backslash, and a backslash
  // followed by anything else ends the text (both bytes are used up).
  void AppendText(size_t limit, std::string& to) {
    while (limit > 0 && remaining_ > 0) {
      const size_t span = limit < remaining_ ? limit : remaining_;
      const void* const backslash = memchr(next_, '\\', span);
      const size_t run =
          backslash != nullptr ? size_t(static_cast<const uint8_t*>(backslash) - next_) : span;
      to.append(reinterpret_cast<const char*>(next_), run);
      Advance(run);
      limit -= run;
      if (backslash == nullptr) return;
      Advance(1);  // the backslash, which counts as one of the `limit` characters
      if (remaining_ == 0) {
        to += '\\';
        return;
      }
      const uint8_t escaped = *next_;
      Advance(1);
      if (escaped != '\\') return;
      to += '\\';
      --limit;
    }
  }

  // A number from min to max taken from the back, the last byte the most significant, as many
  // bytes as the range needs.
  template <class T>
  T IntegralInRange(T min, T max) {
    const uint64_t range = uint64_t(max) - uint64_t(min);
    uint64_t result = 0;
    for (size_t bits = 0; bits < sizeof(T) * 8 && (range >> bits) > 0 && remaining_ > 0;
         bits += 8) {
      --remaining_;
      result = (result << 8) | next_[remaining_];
    }
    if (range != UINT64_MAX) result %= range + 1;
    return T(uint64_t(min) + result);
  }

 private:
  void Advance(size_t count) {
    next_ += count;
    remaining_ -= count;
  }

  const uint8_t* next_;
  size_t remaining_;
};

// The callers' texts come from the forms and the record tables: printable characters only.
// Each is appended to `texts`, which keeps its capacity from input to input; its place there
// is given back.
struct Span {
  size_t at, length;
};

Span Printable(InputBytes& input, size_t limit, std::string& texts) {
  const Span span{texts.size(), 0};
  input.AppendText(limit, texts);
  for (size_t i = span.at; i < texts.size(); ++i) texts[i] = char(' ' + uint8_t(texts[i]) % 95);
  return Span{span.at, texts.size() - span.at};
}

TextView ViewOf(const std::string& texts, Span span) {
  return TextView{texts.data() + span.at, uint16_t(span.length)};
}

std::string_view TextOf(const std::string& texts, Span span) {
  return std::string_view(texts).substr(span.at, span.length);
}

IniText Read(IniEngine& ini, TextView section, TextView key) {
  return ini.IniReadString(View(kFile), section, key, View("\x01missing"));
}

std::string_view TextOf(const IniText& value) {
  return std::string_view(value.cells, value.length);
}

// Each input starts on a drive with the file and an older backup, which the save replaces, and
// ends with the drive emptied: what the input wrote is freed within it, so libFuzzer counts as
// many frees as allocations and does not run the input again to look for a leak.
struct Drive {
  explicit Drive(std::string_view file) {
    fuzz::Put("ZOR.INI", file);
    fuzz::Put("ZOR.BAK", "[OLD]\r\n");
  }
  ~Drive() { fuzz::Pc().Dos().Files().RemoveAll(); }
};

}  // namespace

namespace {

// What one input names and reads, kept from input to input so that their storage is reused.
struct Named {
  Span section, key, before;  // `before`: the value read before the save, in `values`
};
std::string file;    // the file that the input starts from
std::string texts;   // every section, key and written value that the input names
std::string values;  // what each named key read before the save
std::vector<Named> named;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Host& host = fuzz::Program<Host>();
  IniEngine& ini = host.ini;
  InputBytes input(data, size);
  ini.IniDropCache();
  file.clear();
  input.AppendText(4096, file);
  const Drive drive(file);
  texts.clear();
  values.clear();
  named.clear();
  while (input.Remaining() > 0) {
    const uint8_t kind = input.IntegralInRange<uint8_t>(0, 3);
    const Span sectionSpan = Printable(input, 24, texts);
    const Span keySpan = Printable(input, 24, texts);
    named.push_back(Named{sectionSpan, keySpan, Span{}});
    Read(ini, ViewOf(texts, sectionSpan), ViewOf(texts, keySpan));
    switch (kind) {
      case 0: {
        const Span value = Printable(input, 64, texts);
        ini.IniWriteString(View(kFile), ViewOf(texts, sectionSpan), ViewOf(texts, keySpan),
                           ViewOf(texts, value));
        break;
      }
      case 1:
        ini.IniWriteInteger(View(kFile), ViewOf(texts, sectionSpan), ViewOf(texts, keySpan),
                            input.IntegralInRange<int16_t>(INT16_MIN, INT16_MAX));
        break;
      case 2:  // the key's deletion
        ini.IniWriteString(View(kFile), ViewOf(texts, sectionSpan), ViewOf(texts, keySpan),
                           sim::ViewOf(kMarker));
        break;
      case 3:  // the section's deletion
        ini.IniWriteString(View(kFile), ViewOf(texts, sectionSpan), sim::ViewOf(kMarker),
                           sim::ViewOf(kMarker));
        break;
    }
  }
  for (Named& n : named) {
    const IniText value = Read(ini, ViewOf(texts, n.section), ViewOf(texts, n.key));
    n.before = Span{values.size(), value.length};
    values += TextOf(value);
  }
  const int16_t saved = ini.IniWriteString(View(kFile), sim::ViewOf(kMarker), sim::ViewOf(kMarker),
                                           sim::ViewOf(kMarker));
  ini.IniDropCache();
  if (saved != IniEngine::kSaved) return 0;  // a cache of a part of its file is never saved
  for (const Named& n : named) {
    const IniText value = Read(ini, ViewOf(texts, n.section), ViewOf(texts, n.key));
    const std::string_view before = TextOf(values, n.before);
    if (TextOf(value) != before) {
      fuzz::Fail("[" + std::string(TextOf(texts, n.section)) + "] " +
                 std::string(TextOf(texts, n.key)) + ": \"" + std::string(before) +
                 "\" before the save, \"" + std::string(TextOf(value)) + "\" after it");
    }
  }
  ini.IniDropCache();
  return 0;
}
