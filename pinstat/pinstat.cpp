// PINSTAT: parameters, the help screen, one reading of the modem status register, the exit code.
#include "pinstat/pinstat.h"

#include <cstring>  // memcmp, strlen

#include "pc/bios_data.h"  // kBiosDataSegment, kBdaSerialBase
#include "pc/uart_regs.h"  // kUartMcr, kUartMsr, modem control bits

namespace {

// The longest parameter a DOS command tail can hold.
constexpr uint8_t kParamCapacity = 127;
// The exit code when the BIOS knows no UART for the chosen port: above every switch value.
constexpr uint8_t kMissingPortCode = 255;
// The four inputs are modem status bits 4 to 7: CTS, DSR, RI and DCD.
constexpr uint8_t kSwitchShift = 4;

constexpr const char* kHelpLines[] = {
    "",
    "Reads the the status of switches connected to a serial port, then returns a",
    "  value, as an exit code, that can be checked in a batch file.",
    "",
    "   Pin Value Signal",
    "   --- ----- ------",
    "    1    8    DCD",
    "    4   n/a   DTR (common)",
    "    6    2    DSR",
    "    8    1    CTS",
    "    9    4    RI",
    "",
    " Usage:",
    "   PINSTAT port [/E] [/?]",
    "     port        1-4 for COM1..COM4",
    "     /E          Display the exit code on the screen.",
    "     /?          Displays this help screen.",
    "",
};

TextView Text(const char* text) {
  return TextView{text, uint16_t(strlen(text))};
}

bool Equals(TextView text, const char* literal) {
  const uint16_t length = uint16_t(strlen(literal));
  return text.length == length && memcmp(text.chars, literal, length) == 0;
}

void WriteLine(TextView text) {
  PcWrite(text);
  PcWrite(Text("\r\n"));
}

// Writes `value` in decimal, without leading zeros.
void WriteDecimal(uint8_t value) {
  char text[3];
  uint8_t start = sizeof text;
  do {
    text[--start] = char('0' + value % 10);
    value = uint8_t(value / 10);
  } while (value != 0);
  PcWrite(TextView{text + start, uint16_t(sizeof text - start)});
}

}  // namespace

void Pinstat::Main() {
  ReadParameters();
  if (HelpRequested || PortNumber == 0) {
    ShowHelp();
    return;
  }
  const uint16_t base = PortBase();
  if (base == 0) {
    ReportMissingPort();
    PcExit(kMissingPortCode);
  }
  ReadSwitches(base);
  if (ShowExitCodeRequested) ShowExitCode();
  PcExit(SwitchValue);
}

void Pinstat::ReadParameters() {
  char parameter[kParamCapacity];
  const uint8_t count = PcParamCount();
  for (uint8_t index = 1; index <= count; ++index) {
    const uint8_t length = PcParam(index, parameter, kParamCapacity);
    TakeParameter(TextView{parameter, length});
  }
}

// Each parameter is compared exactly; anything not listed here is ignored.
void Pinstat::TakeParameter(TextView parameter) {
  if (Equals(parameter, "/E") || Equals(parameter, "/e")) {
    ShowExitCodeRequested = 1;
  } else if (Equals(parameter, "/?")) {
    HelpRequested = 1;
  } else if (parameter.length == 1 && parameter.chars[0] >= '1' && parameter.chars[0] <= '4') {
    PortNumber = uint8_t(parameter.chars[0] - '0');  // a later port replaces an earlier one
  }
}

void Pinstat::ShowHelp() {
  for (const char* line : kHelpLines) WriteLine(Text(line));
}

uint16_t Pinstat::PortBase() const {
  return PcPeekWord(kBiosDataSegment, uint16_t(kBdaSerialBase + 2 * (PortNumber - 1)));
}

// A BIOS base of 0 means no UART is installed for the port: touching the registers would write
// to I/O ports 0004h and 0006h, which belong to the DMA controller. The port is named instead,
// and the run ends with kMissingPortCode, which no switch setting can give.
void Pinstat::ReportMissingPort() {
  PcWrite(Text("COM"));
  WriteDecimal(PortNumber);
  WriteLine(Text(" is not installed."));
}

// DTR powers the switches' common line; the status is read at once, with no settling delay.
void Pinstat::ReadSwitches(uint16_t base) {
  PcOutPort(uint16_t(base + kUartMcr), kMcrDtr | kMcrRts | kMcrOut2);  // 0Bh: DTR, RTS, OUT2 on
  SwitchValue = uint8_t(PcInPort(uint16_t(base + kUartMsr)) >> kSwitchShift);
  PcOutPort(uint16_t(base + kUartMcr), 0x00);  // every modem control output off
}

void Pinstat::ShowExitCode() {
  PcWrite(Text("Exit Code: "));
  WriteDecimal(SwitchValue);
  WriteLine(Text(""));
}
