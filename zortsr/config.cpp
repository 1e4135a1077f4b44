// The resident configuration reader: string helpers, the rules of each section, the file walk.
#include "zortsr/config.h"

#include <cstring>  // memcmp, strlen

#include "common/hex.h"  // HexPairToByte

namespace {

constexpr char kConfigFileName[] = "zor.ini";

// ---- Numbers ----

// The value of `c` as a digit of `base` (10 or 16, either letter case); false if it is none.
bool DigitValue(char c, uint8_t base, uint8_t& digit) {
  if (c >= '0' && c <= '9') {
    digit = uint8_t(c - '0');
  } else if (base == 16 && c >= 'A' && c <= 'F') {
    digit = uint8_t(c - 'A' + 10);
  } else if (base == 16 && c >= 'a' && c <= 'f') {
    digit = uint8_t(c - 'a' + 10);
  } else {
    return false;
  }
  return true;
}

// number <- number * base + digit; false when the result would not fit into 32 bits. The limits
// are constants so that 16-bit code needs no 32-bit division helper.
bool AppendDigit(uint32_t& number, uint8_t base, uint8_t digit) {
  if (base == 16) {
    if (number > 0x0FFFFFFFu) return false;
    number = (number << 4) | digit;
    return true;
  }
  constexpr uint32_t kLastSafe = 429496729u;  // (2^32 - 1) div 10
  if (number > kLastSafe || (number == kLastSafe && digit > 5)) return false;
  number = number * 10 + digit;
  return true;
}

// ---- Lines ----

// True when `line` begins with `key` followed by "="; `rest` is then everything after the "=".
bool KeyRest(TextView line, const char* key, TextView& rest) {
  const uint16_t keyLength = uint16_t(strlen(key));
  if (line.length <= keyLength || memcmp(line.chars, key, keyLength) != 0 ||
      line.chars[keyLength] != '=') {
    return false;
  }
  rest = TextView{line.chars + keyLength + 1, uint16_t(line.length - keyLength - 1)};
  return true;
}

bool Equals(TextView text, const char* literal) {
  const uint16_t length = uint16_t(strlen(literal));
  return text.length == length && memcmp(text.chars, literal, length) == 0;
}

bool BeginsWith(TextView text, const char* literal) {
  const uint16_t length = uint16_t(strlen(literal));
  return text.length >= length && memcmp(text.chars, literal, length) == 0;
}

// A "NAME=" line names a device unless its value begins with "NONE" (so "NONEXISTENT" names
// none, and an empty name names one).
bool ReadNameLine(TextView line, uint8_t& named) {
  TextView value;
  if (!KeyRest(line, "NAME", value)) return false;
  if (!BeginsWith(value, kNoDeviceName)) named = 1;
  return true;
}

// ---- Section "LCD" ----

// `command` gets the bytes of `digits` when it holds exactly one or two hexadecimal pairs, and
// is left empty otherwise.
void ReadPairCommand(TextView digits, BoundedString<2>& command) {
  command.Clear();
  if (digits.length != 2 && digits.length != 4) return;
  for (uint16_t i = 0; i < digits.length; i += 2) {
    command.Append(char(HexPairToByte(digits.chars[i], digits.chars[i + 1])));
  }
}

// Up to three leading pairs are taken whatever follows them; a fourth only when the digits are
// exactly four pairs.
void ReadHideCursorCommand(TextView digits, BoundedString<4>& command) {
  command.Clear();
  uint16_t pairs = uint16_t(digits.length / 2);
  if (pairs > 3) pairs = digits.length == 8 ? 4 : 3;
  for (uint16_t i = 0; i < pairs; ++i) {
    command.Append(char(HexPairToByte(digits.chars[2 * i], digits.chars[2 * i + 1])));
  }
}

// Only the 16-bit patterns of the rates below 115200 are taken; 115200 only as this exact text.
void ReadBaudRate(LcdSettings& s, TextView rest) {
  if (Equals(rest, "115200")) {
    s.BaudRate = 115200;
    return;
  }
  constexpr uint16_t kRates[] = {300, 1200, 2400, 9600, 19200, 38400, 57600};
  const uint16_t value = DecimalValue(rest);
  for (uint16_t rate : kRates) {
    if (value == rate) s.BaudRate = rate;
  }
}

void ReadDataBits(LcdSettings& s, TextView rest) {
  if (rest.chars[0] >= '5' && rest.chars[0] <= '8') s.DataBits = uint8_t(rest.chars[0] - '0');
}

void ReadParity(LcdSettings& s, TextView rest) {
  switch (rest.chars[0]) {
    case 'N':
      s.ParityCode = 0;
      break;
    case 'O':
      s.ParityCode = 1;
      break;
    case 'E':
      s.ParityCode = 3;
      break;
    default:
      break;  // mark and space parity are not offered
  }
}

void ReadStopBits(LcdSettings& s, TextView rest) {
  if (rest.chars[0] == '1' || rest.chars[0] == '2') s.StopBits = uint8_t(rest.chars[0] - '0');
}

uint8_t ByteValue(TextView rest) {
  return uint8_t(DecimalValue(rest));
}

struct LcdKeyRule {
  const char* key;
  void (*apply)(LcdSettings& settings, TextView rest);  // rest is never empty
};

// In the order in which a line is tested.
constexpr LcdKeyRule kLcdKeyRules[] = {
    {"BAUD", ReadBaudRate},
    {"LENGTH", ReadDataBits},
    {"PARITY", ReadParity},
    {"STOP", ReadStopBits},
    {"X", [](LcdSettings& s, TextView rest) { s.LcdWidth = ByteValue(rest); }},
    {"Y", [](LcdSettings& s, TextView rest) { s.LcdHeight = ByteValue(rest); }},
    {"STARTX", [](LcdSettings& s, TextView rest) { s.FirstColumn = ByteValue(rest); }},
    {"STARTY", [](LcdSettings& s, TextView rest) { s.FirstRow = ByteValue(rest); }},
    {"CLRSCR", [](LcdSettings& s, TextView rest) { ReadPairCommand(rest, s.ClearCommand); }},
    {"HIDECURSOR",
     [](LcdSettings& s, TextView rest) { ReadHideCursorCommand(rest, s.HideCursorCommand); }},
    {"GOTOXY", [](LcdSettings& s, TextView rest) { ReadPairCommand(rest, s.GotoCommand); }},
    {"XYOFFSET", [](LcdSettings& s, TextView rest) { s.GotoOffset = ByteValue(rest); }},
    {"CUSTCHAR", [](LcdSettings& s, TextView rest) { ReadPairCommand(rest, s.CustomCharCommand); }},
    {"CUSTSTART", [](LcdSettings& s, TextView rest) { s.FirstCustomChar = ByteValue(rest); }},
};

}  // namespace

// ---- String helpers ----

TextView TrimText(TextView text) {
  uint16_t end = text.length;
  while (end > 0 && uint8_t(text.chars[end - 1]) <= 32) --end;
  uint16_t start = 0;
  while (start < end && uint8_t(text.chars[start]) <= 32) ++start;
  return TextView{text.chars + start, uint16_t(end - start)};
}

bool ReadDecimalValue(TextView text, uint16_t& value) {
  uint16_t i = 0;
  while (i < text.length && text.chars[i] == ' ') ++i;
  const bool negative = i < text.length && text.chars[i] == '-';
  if (i < text.length && (text.chars[i] == '+' || negative)) ++i;
  uint8_t base = 10;
  if (i < text.length && text.chars[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == text.length) return false;  // no digit at all
  uint32_t number = 0;
  for (; i < text.length; ++i) {
    uint8_t digit = 0;
    if (!DigitValue(text.chars[i], base, digit) || !AppendDigit(number, base, digit)) return false;
  }
  if (negative) number = 0u - number;
  value = uint16_t(number);
  return true;
}

uint16_t DecimalValue(TextView text) {
  uint16_t value = 0;
  return ReadDecimalValue(text, value) ? value : 0;
}

// ---- Section rules ----

void ReadLcdSettingLine(TextView line, LcdSettings& settings, uint8_t& named) {
  if (ReadNameLine(line, named)) return;
  for (const LcdKeyRule& rule : kLcdKeyRules) {
    TextView rest;
    if (!KeyRest(line, rule.key, rest)) continue;
    if (rest.length > 0) rule.apply(settings, rest);  // a key with no value is ignored
    return;
  }
}

// "LINEn" with n from 1 to 4 at positions 1 to 5, any character at 6, the code from 7 on.
void ReadLineModeLine(TextView line, LcdSettings& settings) {
  if (line.length <= 6 || !BeginsWith(line, "LINE")) return;
  const uint8_t n = uint8_t(line.chars[4] - '0');
  if (n < 1 || n > kLcdLineCount) return;
  const TextView code{line.chars + 6, uint16_t(line.length - 6)};
  for (const LineModeInfo& info : kLineModes) {
    if (Equals(code, info.code)) settings.LineModes[n - 1] = info.mode;
  }
}

void ReadGamepadSettingLine(TextView line, GamepadDecoderState& gamepad, uint8_t& named) {
  if (ReadNameLine(line, named)) return;
  for (uint8_t key = 0; key < kGamepadKeyCount; ++key) {
    TextView rest;
    if (!KeyRest(line, kGamepadKeys[key], rest)) continue;
    uint16_t value = 0;
    if (!ReadDecimalValue(rest, value)) return;  // an invalid number keeps the stored value
    if (key < kGamepadAxisValueCount) {
      gamepad.AxisValues[key] = uint8_t(value);
    } else {
      gamepad.ButtonMasks[key - kGamepadAxisValueCount] = value;
    }
    return;
  }
}

// ---- The file walk ----

bool ConfigLineReader::Open(TextView name) {
  section_.Clear();
  return FileExists(name) && file_.TextOpen(name);
}

bool ConfigLineReader::NextLine() {
  while (!file_.TextEof()) {
    file_.TextReadLine(raw_);
    line_ = TrimText(raw_.View());
    if (line_.length == 0) continue;
    if (line_.chars[0] != '[') return true;
    // The header without its first and last character, whatever the last one is.
    const uint16_t innerLength = line_.length >= 2 ? uint16_t(line_.length - 2) : 0;
    section_.Assign(TrimText(TextView{line_.chars + 1, innerLength}));
  }
  return false;
}

bool ConfigLineReader::Close() {
  const bool complete = !file_.TextReadFailed();
  file_.TextClose();
  return complete;
}

void ResidentConfig::LoadConfiguration(GamepadDecoder& gamepad) {
  for (LineMode& mode : lcd.LineModes) mode = LineMode::kBlank;
  ConfigLineReader reader;
  if (!reader.Open(View(kConfigFileName))) return;
  uint8_t lcdNamed = 0;
  uint8_t gamepadNamed = 0;
  while (reader.NextLine()) {
    const TextView line = reader.CurrentLine();
    if (reader.InSection(kLcdSection)) {
      ReadLcdSettingLine(line, lcd, lcdNamed);
    } else if (reader.InSection(kLineModeSection)) {
      ReadLineModeLine(line, lcd);
    } else if (reader.InSection(kGamepadSection)) {
      ReadGamepadSettingLine(line, gamepad.state, gamepadNamed);
    }
  }
  if (!reader.Close()) return;
  if (gamepadNamed) GamepadConfigured = 1;
  // An LCD section without a usable baud rate, word length or stop bit count (a hand-edited
  // file; the configuration program always writes them) would have port 1 programmed with a
  // zero setting. Such an LCD is taken as not configured, so port 1 is never touched.
  if (lcdNamed && lcd.SerialSettingsUsable()) LcdConfigured = 1;
}
