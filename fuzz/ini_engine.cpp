// ZORCFG's INI engine: an arbitrary ZOR.INI is read, changed by a series of writes and
// deletions, and saved; reading the saved file gives every value that the changed cache gave.
// The input: the file, then the changes (kind, section, key, value each).
#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <utility>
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
std::string Printable(FuzzedDataProvider& input, size_t limit) {
  std::string text = input.ConsumeRandomLengthString(limit);
  for (char& c : text) c = char(' ' + uint8_t(c) % 95);
  return text;
}

std::string Read(IniEngine& ini, const std::string& section, const std::string& key) {
  const IniText value =
      ini.IniReadString(View(kFile), sim::ViewOf(section), sim::ViewOf(key), View("\x01missing"));
  return std::string(value.cells, value.length);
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

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Host& host = fuzz::Program<Host>();
  IniEngine& ini = host.ini;
  FuzzedDataProvider input(data, size);
  ini.IniDropCache();
  const Drive drive(input.ConsumeRandomLengthString(4096));
  std::vector<std::pair<std::string, std::string>> looked;  // every section and key named
  while (input.remaining_bytes() > 0) {
    const uint8_t kind = input.ConsumeIntegralInRange<uint8_t>(0, 3);
    const std::string section = Printable(input, 24);
    const std::string key = Printable(input, 24);
    looked.emplace_back(section, key);
    Read(ini, section, key);
    switch (kind) {
      case 0:
        ini.IniWriteString(View(kFile), sim::ViewOf(section), sim::ViewOf(key),
                           sim::ViewOf(Printable(input, 64)));
        break;
      case 1:
        ini.IniWriteInteger(View(kFile), sim::ViewOf(section), sim::ViewOf(key),
                            input.ConsumeIntegral<int16_t>());
        break;
      case 2:  // the key's deletion
        ini.IniWriteString(View(kFile), sim::ViewOf(section), sim::ViewOf(key),
                           sim::ViewOf(kMarker));
        break;
      case 3:  // the section's deletion
        ini.IniWriteString(View(kFile), sim::ViewOf(section), sim::ViewOf(kMarker),
                           sim::ViewOf(kMarker));
        break;
    }
  }
  std::vector<std::string> before;
  for (const auto& [section, key] : looked) before.push_back(Read(ini, section, key));
  const int16_t saved = ini.IniWriteString(View(kFile), sim::ViewOf(kMarker), sim::ViewOf(kMarker),
                                           sim::ViewOf(kMarker));
  ini.IniDropCache();
  if (saved != IniEngine::kSaved) return 0;  // a cache of a part of its file is never saved
  for (size_t i = 0; i < looked.size(); ++i) {
    const std::string after = Read(ini, looked[i].first, looked[i].second);
    if (after != before[i]) {
      fuzz::Fail("[" + looked[i].first + "] " + looked[i].second + ": \"" + before[i] +
                 "\" before the save, \"" + after + "\" after it");
    }
  }
  ini.IniDropCache();
  return 0;
}
