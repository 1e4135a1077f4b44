// The line settings of a UART in words, read from its registers without side effects.
#include "tools/line_report.h"

#include "pc/uart_regs.h"

namespace zorpc {

namespace {

std::string OnOff(bool on) {
  return on ? "on" : "off";
}

// Bits 3-5 of the line control register: enable, even, stick.
std::string ParityText(uint8_t lcr) {
  if ((lcr & kLcrParityEnable) == 0) return "no parity";
  const bool even = (lcr & kLcrEvenParity) != 0;
  if ((lcr & kLcrStickParity) != 0) return even ? "space parity" : "mark parity";
  return even ? "even parity" : "odd parity";
}

// One stop bit, or two (one and a half with 5-bit words).
std::string StopBitsText(uint8_t lcr, int dataBits) {
  if ((lcr & kLcrTwoStopBits) == 0) return "1 stop bit";
  return dataBits == 5 ? "1.5 stop bits" : "2 stop bits";
}

std::string SpeedText(const sim::Uart& uart) {
  const std::string divisor = "divisor " + std::to_string(uart.Divisor());
  if (uart.Divisor() == 0) return "no speed (" + divisor + ")";
  return std::to_string(uart.Baud()) + " baud (" + divisor + ")";
}

std::string SettingsText(const sim::Uart& uart) {
  const uint8_t lcr = uart.Lcr();
  const int dataBits = 5 + (lcr & kLcrWordLengthMask);
  std::string text = SpeedText(uart) + ", " + std::to_string(dataBits) + " data bits, " +
                     ParityText(lcr) + ", " + StopBitsText(lcr, dataBits);
  if (uart.Kind() == sim::UartKind::k16550) text += ", FIFO " + OnOff(uart.FifoEnabled());
  if ((lcr & kLcrBreak) != 0) text += ", sending a break";
  if ((lcr & kLcrDlab) != 0) text += ", divisor latch open";
  return text;
}

}  // namespace

std::string LineSettingsText(int port, const sim::Uart& uart) {
  const char* kind = uart.Kind() == sim::UartKind::k16550 ? "16550A" : "8250";
  const uint8_t mcr = uart.Mcr();
  std::string text = "COM" + std::to_string(port) + " " + kind + ": " +
                     (uart.LineProgrammed() ? SettingsText(uart) : "never programmed") + "; DTR " +
                     OnOff((mcr & kMcrDtr) != 0) + ", RTS " + OnOff((mcr & kMcrRts) != 0) +
                     ", OUT2 " + OnOff((mcr & kMcrOut2) != 0);
  if ((mcr & kMcrLoopback) != 0) text += ", loopback";
  return text;
}

}  // namespace zorpc
