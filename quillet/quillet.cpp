// Quillet's run: the parameters, the help screen, the search for ZORTSR and the two LCD paths.
#include "quillet/quillet.h"

#include "common/config_lines.h"       // ConfigLineReader
#include "common/control_codes.h"      // kControlVector and the function codes
#include "common/resident_identity.h"  // kIdentifyFunction, kZortsrQueryWord, kZortsrAnswerWord
#include "common/text.h"               // UpperText
#include "common/text_output.h"        // WriteLine, WriteText
#include "pc/pc.h"                     // PcInterrupt, PcGetVector, PcFarAddressOf, PcParam

namespace {

// The number made of a version text: its first digit in hundreds, its third in tens and its
// fourth in ones, as far as the text reaches ("3.00" is 300).
constexpr uint16_t VersionNumber(const char* text) {
  uint16_t length = 0;
  while (text[length] != '\0') ++length;
  uint16_t number = uint16_t((text[0] - '0') * 100);
  if (length > 2) number = uint16_t(number + (text[2] - '0') * 10);
  if (length > 3) number = uint16_t(number + (text[3] - '0'));
  return number;
}

constexpr char kConfigFileName[] = "zor.ini";
constexpr uint8_t kVideoInterrupt = 0x10;
constexpr uint16_t kOwnVersion = VersionNumber(kQuilletVersion);
static_assert(VersionNumber("3.00") == 300 && VersionNumber("2.9") == 290, "the version rule");
constexpr uint16_t kReceiveBufferSize = 256;

void ShowHelp() {
  WriteLine("");
  WriteText("Quillet Version ");
  WriteText(kQuilletVersion);
  WriteLine(" for DOS");
  WriteLine(" Command line utility for writing text to the LCD display");
  WriteLine("");
  WriteLine(" Quillet [line1] [line2] [line3] [line4] [/?]");
  WriteLine("  Displays up to 4 lines of text on an LCD display");
  WriteLine("  It can be used stand-alone, or it can use ZORTSR to write to the LCD.");
  WriteLine("  Enter up to four line-parameters.");
  WriteLine("  Use the _ character to write spaces to the LCD.");
  WriteLine("");
  WriteLine("  /?          Displays this help screen.");
  WriteLine("");
}

// Issues control function `function` of the resident program with DX = `dx`, CX = `cx`.
Regs CallControl(uint16_t function, uint16_t dx = 0, uint16_t cx = 0) {
  Regs regs{};
  regs.ax = function;
  regs.cx = cx;
  regs.dx = dx;
  PcInterrupt(kControlVector, regs);
  return regs;
}

}  // namespace

void Quillet::Main() {
  uart_.UartInitialise();
  const uint8_t parameterCount = ReadParameters();
  if (HelpRequested(parameterCount)) {
    ShowHelp();
    return;
  }
  UnderscoresToSpaces();
  uint16_t version = 0;
  if (ResidentCopyFound(version)) {
    if (version < kOwnVersion) {
      WriteLine("  Warning: TSR loaded, but is too old to support this version of Quillet!");
    } else {
      AskResidentLcd();
    }
  }
  if (ResidentPath) {
    WriteThroughResident();
  } else {
    WriteDirectly();
  }
}

// Parameters 1 to 4 become the lines; any further ones are ignored. Returns how many there are.
uint8_t Quillet::ReadParameters() {
  const uint8_t count = PcParamCount();
  for (uint8_t i = 0; i < kLineCount && i < count; ++i) {
    Lines[i].length = PcParam(uint8_t(i + 1), Lines[i].cells, LineText::kCapacity);
  }
  return count;
}

bool Quillet::HelpRequested(uint8_t parameterCount) const {
  return parameterCount >= 1 && UpperText(Lines[0]).Equals("/?");
}

void Quillet::UnderscoresToSpaces() {
  for (LineText& line : Lines) {
    for (uint8_t i = 0; i < line.length; ++i) {
      if (line.cells[i] == '_') line.cells[i] = ' ';
    }
  }
}

// The identification query with ZORTSR's pair. A copy counts only while the control interrupt
// points somewhere: a vector with segment 0 is one that nothing has set. `version` is the
// answer's major in hundreds plus its minor.
bool Quillet::ResidentCopyFound(uint16_t& version) const {
  Regs regs{};
  regs.ax = kIdentifyFunction;
  regs.bx = kZortsrQueryWord;
  PcInterrupt(kVideoInterrupt, regs);
  if (regs.cx != kZortsrAnswerWord || PcGetVector(kControlVector).segment == 0) return false;
  version = uint16_t(LowByte(regs.dx) + 100 * HighByte(regs.dx));
  return true;
}

// The resident program's LCD is used when it drives one: DX = 0 says it does not.
void Quillet::AskResidentLcd() {
  const Regs size = CallControl(kGetLcdSize);
  if (size.dx == 0) return;
  LcdConfigured = 1;
  ResidentPath = 1;
  lcd.LcdWidth = LowByte(size.dx);
  lcd.LcdHeight = HighByte(size.dx);
}

// Rows of the LCD beyond the fourth get no line; with fewer rows the last lines stay unshown.
uint8_t Quillet::RowsToWrite() const {
  return lcd.LcdHeight < kLineCount ? lcd.LcdHeight : kLineCount;
}

void Quillet::WriteThroughResident() {
  CallControl(kClearLcd);
  for (uint8_t row = 1; row <= RowsToWrite(); ++row) {
    CallControl(kGotoLcd, MakeWord(row, 1));  // DH = row, DL = column 1
    const FarPtr text = PcFarAddressOf(&Lines[row - 1]);
    CallControl(kWriteLcdText, text.offset, text.segment);
  }
}

// The section "LCD" of zor.ini, by the same rules as the resident program's reader.
void Quillet::ReadLcdConfiguration() {
  ConfigLineReader reader;
  if (!reader.Open(View(kConfigFileName))) return;
  uint8_t named = 0;
  while (reader.NextLine()) {
    if (reader.CurrentSection() == ConfigSection::kLcd) {
      ReadLcdSettingValue(reader.CurrentKey(), reader.CurrentValue(), lcd, named);
    }
  }
  if (!reader.Close()) return;
  // A named LCD without a usable baud rate, word length or stop bit count (a hand-edited file;
  // the configuration program always writes them) would have port 1 programmed with a zero
  // setting. As in the resident program, such an LCD counts as not configured.
  if (named && lcd.SerialSettingsUsable()) LcdConfigured = 1;
}

// Each line's characters after its own goto, nothing else: no filling, no line end.
void Quillet::WriteDirectly() {
  ReadLcdConfiguration();
  if (!LcdConfigured) {
    WriteLine("  Warning: LCD Not Configured!");
    return;
  }
  uart_.UartSetup(kLcdPort, int32_t(lcd.BaudRate), lcd.ParityCode, lcd.DataBits, lcd.StopBits);
  uart_.UartActivate(kLcdPort, kReceiveBufferSize, kUartFifosOnTrigger14);
  lcdCommands_.LcdClear();
  lcdCommands_.LcdHideCursor();
  for (uint8_t row = 1; row <= RowsToWrite(); ++row) {
    lcdCommands_.LcdGoto(1, row);
    lcdCommands_.LcdSendText(Lines[row - 1].View());
  }
  uart_.UartDeactivate(kLcdPort);
}
