// The "LCD" section of zor.ini: each key at its fixed place in the line, commands in hex pairs.
#include "common/lcd_settings.h"

#include "common/config_lines.h"  // LineKey, ReadNameValue, the key indices
#include "common/hex.h"           // HexPairToByte
#include "common/text.h"          // DecimalValue, TextEquals

namespace {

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
  if (TextEquals(rest, "115200")) {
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

using LcdKeyRule = void (*)(LcdSettings& settings, TextView value);  // value is never empty

// Indexed like kLcdKeys. Only the start-up reads settings.
PC_STARTUP_TABLE constexpr LcdKeyRule kLcdKeyRules[] = {
    ReadBaudRate,
    ReadDataBits,
    ReadParity,
    ReadStopBits,
    [](LcdSettings& s, TextView rest) { s.LcdWidth = ByteValue(rest); },           // X
    [](LcdSettings& s, TextView rest) { s.LcdHeight = ByteValue(rest); },          // Y
    [](LcdSettings& s, TextView rest) { s.FirstColumn = ByteValue(rest); },        // STARTX
    [](LcdSettings& s, TextView rest) { s.FirstRow = ByteValue(rest); },           // STARTY
    [](LcdSettings& s, TextView rest) { ReadPairCommand(rest, s.ClearCommand); },  // CLRSCR
    [](LcdSettings& s, TextView rest) {                                            // HIDECURSOR
      ReadHideCursorCommand(rest, s.HideCursorCommand);
    },
    [](LcdSettings& s, TextView rest) { ReadPairCommand(rest, s.GotoCommand); },        // GOTOXY
    [](LcdSettings& s, TextView rest) { s.GotoOffset = ByteValue(rest); },              // XYOFFSET
    [](LcdSettings& s, TextView rest) { ReadPairCommand(rest, s.CustomCharCommand); },  // CUSTCHAR
    [](LcdSettings& s, TextView rest) { s.FirstCustomChar = ByteValue(rest); },         // CUSTSTART
};
static_assert(sizeof(kLcdKeyRules) / sizeof(kLcdKeyRules[0]) == kLcdKeyCount, "a rule a key");

}  // namespace

void ReadLcdSettingValue(uint8_t key, TextView value, LcdSettings& settings, uint8_t& named) {
  if (key == kNameKeyIndex) {
    ReadNameValue(value, named);
  } else if (key < kLcdKeyCount && value.length > 0) {  // a key with no value is ignored
    kLcdKeyRules[key](settings, value);
  }
}

void ReadLcdSettingLine(TextView line, LcdSettings& settings, uint8_t& named) {
  TextView value;
  const uint8_t key = LineKey(line, ConfigSection::kLcd, value);
  ReadLcdSettingValue(key, value, settings, named);
}
