// ZORCFG's INI engine: an arbitrary ZOR.INI is read, changed by a series of writes and
// deletions, and saved; reading the saved file gives every value that the changed cache gave.
// The input: the file, then the changes (kind, section, key, value each).
#include <fuzzer/FuzzedDataProvider.h>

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

// The callers' texts come from the forms and the record tables: printable characters only.
// Each is appended to `texts`, which keeps its capacity from input to input; its place there
// is given back.
struct Span {
  size_t at, length;
};

Span Printable(FuzzedDataProvider& input, size_t limit, std::string& texts) {
  const Span span{texts.size(), 0};
  texts += input.ConsumeRandomLengthString(limit);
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
  explicit Drive(const std::string& file) {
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
std::string texts;   // every section, key and written value that the input names
std::string values;  // what each named key read before the save
std::vector<Named> named;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Host& host = fuzz::Program<Host>();
  IniEngine& ini = host.ini;
  FuzzedDataProvider input(data, size);
  ini.IniDropCache();
  const Drive drive(input.ConsumeRandomLengthString(4096));
  texts.clear();
  values.clear();
  named.clear();
  while (input.remaining_bytes() > 0) {
    const uint8_t kind = input.ConsumeIntegralInRange<uint8_t>(0, 3);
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
                            input.ConsumeIntegral<int16_t>());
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
