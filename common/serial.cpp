// Serial port driver: setup, activation with receive handlers, receive ring, polled transmit.
#include "common/serial.h"

#include <cstring>  // memset

#include "common/bounded_string.h"  // BoundedString, View
#include "pc/pic_regs.h"
#include "pc/uart_regs.h"

namespace {

constexpr int32_t kMaxDivisor = 0xFFFF;  // the divisor latch is 16 bits wide
// IIR bit 6 is set only by a 16550 whose FIFOs work (the first 16550 sets bit 7 alone).
constexpr uint8_t kIirFifoWorking = 0x40;

// Port numbers outside 1 to 4 have no base address; every operation ignores them.
bool KnownPort(uint8_t port) {
  return port >= 1 && port <= kUartPortCount;
}

uint16_t Base(uint8_t port) {
  return UartPortTable[port].base;
}

void AppendDecimal(BoundedString<255>& text, int32_t value) {
  if (value < 0) text.Append('-');
  uint32_t magnitude = value < 0 ? uint32_t(0) - uint32_t(value) : uint32_t(value);
  char digits[10];
  uint8_t count = 0;
  do {
    digits[count++] = char('0' + magnitude % 10);
    magnitude /= 10;
  } while (magnitude != 0);
  while (count > 0) text.Append(digits[--count]);
}

// End of interrupt for port N's IRQ: the slave first when the IRQ is on it, then the master.
template <uint8_t N>
inline void SendEndOfInterrupt() {
  if constexpr (UartPortTable[N].onSlave) PcOutPort(kPicSlaveCommand, kPicEndOfInterrupt);
  PcOutPort(kPicMasterCommand, kPicEndOfInterrupt);
}

// Stores one received byte at head, unless the ring is full: then the byte is dropped so the
// unread bytes survive.
inline void StoreReceived(UartPortState& state, uint8_t byte) {
  uint16_t next = uint16_t(state.head + 1);
  if (next >= state.ringSize) next = 0;
  if (next == state.tail) return;
  state.ring[state.head] = byte;
  state.head = next;
}

// The plain receive handler of port N: one byte per interrupt, end of interrupt first.
template <uint8_t N>
void PlainReceive(void* context, Regs&) {
  SendEndOfInterrupt<N>();
  StoreReceived(*static_cast<UartPortState*>(context), PcInPort(UartPortTable[N].base + kUartData));
}

// The FIFO receive handler of port N: empties the receive FIFO, end of interrupt last.
template <uint8_t N>
void FifoReceive(void* context, Regs&) {
  constexpr uint16_t base = UartPortTable[N].base;
  UartPortState& state = *static_cast<UartPortState*>(context);
  if ((PcInPort(base + kUartIir) & kIirReceivedData) != 0) {  // data or character time-out
    do {
      StoreReceived(state, PcInPort(base + kUartData));
    } while ((PcInPort(base + kUartLsr) & kLsrDataReady) != 0);
  }
  SendEndOfInterrupt<N>();
}

// The eight handlers, indexed by port number (row 0 is no port).
constexpr InterruptHandler kPlainHandlers[kUartPortCount + 1] = {
    nullptr, PlainReceive<1>, PlainReceive<2>, PlainReceive<3>, PlainReceive<4>};
constexpr InterruptHandler kFifoHandlers[kUartPortCount + 1] = {
    nullptr, FifoReceive<1>, FifoReceive<2>, FifoReceive<3>, FifoReceive<4>};

// Unmasks (or masks) port's IRQ on the controller it hangs on.
void SetIrqMasked(uint8_t port, bool masked) {
  const UartPortInfo& info = UartPortTable[port];
  const uint16_t maskPort = info.onSlave ? kPicSlaveMask : kPicMasterMask;
  const uint8_t mask = PcInPort(maskPort);
  PcOutPort(maskPort, masked ? uint8_t(mask | info.picMask) : uint8_t(mask & ~info.picMask));
}

}  // namespace

void UartDriver::UartInitialise() {
  if (initialised_) return;  // a second link would call itself
  initialised_ = true;
  previousCleanup_ = PcSetCleanup(CleanupLink{&UartDriver::ShutdownLink, this});
}

void UartDriver::ShutdownLink(void* context) {
  static_cast<UartDriver*>(context)->UartShutdown();
}

void UartDriver::UartShutdown() {
  for (uint8_t port = 1; port <= kUartPortCount; ++port) {
    if (ports_[port - 1].active == 0) continue;
    UartDtrOff(port);
    UartDeactivate(port);
  }
  if (previousCleanup_.routine != nullptr) previousCleanup_.routine(previousCleanup_.context);
}

// A baud rate of 0 or below, above 115200, or so low that its divisor would not fit the 16-bit
// latch (below 2) would program a wrong speed or divide by zero: such a call is reported and
// leaves the port exactly as it was.
void UartDriver::UartSetup(uint8_t port, int32_t baud, uint8_t parity, uint8_t dataBits,
                           uint8_t stopBits) {
  if (!KnownPort(port)) return;
  if (baud <= 0 || baud > int32_t(kUartMaxBaud) || int32_t(kUartMaxBaud) / baud > kMaxDivisor) {
    BoundedString<255> text;
    text.Assign("Interface ");
    AppendDecimal(text, port);
    text.Append(View(" baud rate "));
    AppendDecimal(text, baud);
    text.Append(View(" not supported"));
    UartReportError(text.View());
    return;
  }
  const uint16_t base = Base(port);
  const uint16_t divisor = uint16_t(int32_t(kUartMaxBaud) / baud);
  PcOutPort(base + kUartLcr, kLcrDlab);  // divisor latch on
  PcOutPort(base + kUartDivisorLow, LowByte(divisor));
  PcOutPort(base + kUartDivisorHigh, HighByte(divisor));
  // Parity in bits 3-5, one or two stop bits in bit 2, word length in bits 0-1; latch off.
  const uint8_t lineControl = uint8_t(((parity & 0x07) << kLcrParityShift) |
                                      (((stopBits - 1) & 0x01) << 2) | ((dataBits - 5) & 0x03));
  PcOutPort(base + kUartLcr, lineControl);
  // DTR and RTS on; OUT2 connects the UART's interrupt line on PC serial cards.
  PcOutPort(base + kUartMcr, kMcrDtr | kMcrRts | kMcrOut2);
  PcInPort(base + kUartData);  // drop whatever the receiver held
}

uint8_t UartDriver::UartIrqVector(uint8_t port) const {
  const uint8_t irq = UartPortTable[port].irq;
  return irq < 8 ? uint8_t(irq + 0x08) : uint8_t(irq + 0x68);
}

void UartDriver::UartClearPending(uint8_t port) {
  const uint16_t base = Base(port);
  // Reading data, line status and modem status drops a pending byte and clears their conditions.
  PcInPort(base + kUartData);
  PcInPort(base + kUartLsr);
  PcInPort(base + kUartMsr);
  if (UartPortTable[port].onSlave) PcOutPort(kPicSlaveCommand, kPicEndOfInterrupt);
  PcOutPort(kPicMasterCommand, kPicEndOfInterrupt);
}

void UartDriver::UartActivate(uint8_t port, uint16_t bufferSize, uint8_t fifoControl) {
  if (KnownPort(port) && ports_[port - 1].active != 0) {
    ReportPortError(port, " already activated!");
    return;
  }
  if (!KnownPort(port) || UartPortTable[port].irq == 0) {
    ReportPortError(port, " not yet supported");
    return;
  }
  UartPortState& state = ports_[port - 1];
  const uint16_t base = Base(port);
  // A failed allocation ends the program; the port becomes active only once its ring exists,
  // so the clean-up that then runs has nothing of this port to undo.
  state.ring = static_cast<uint8_t*>(PcAllocate(bufferSize));
  state.ringSize = bufferSize;
  state.active = 1;
  state.head = 0;
  state.tail = 0;
  memset(state.ring, 0, bufferSize);
  if (fifoControl != 0) {
    PcOutPort(base + kUartFcr, fifoControl);
    // A UART without a working FIFO does not report it enabled: run in plain mode.
    if ((PcInPort(base + kUartIir) & kIirFifoWorking) == 0) {
      PcOutPort(base + kUartFcr, 0);  // FIFO off
      fifoControl = 0;
    }
  }
  const InterruptHandler handler = fifoControl != 0 ? kFifoHandlers[port] : kPlainHandlers[port];
  const uint8_t vector = UartIrqVector(port);
  state.savedVector = PcGetVector(vector);
  PcSetVector(vector, PcHandlerEntry(handler, &state));
  PcOutPort(base + kUartIer, kIerReceivedData);  // received data only: no transmit, line, modem
  SetIrqMasked(port, false);
  UartClearPending(port);
}

void UartDriver::UartDeactivate(uint8_t port) {
  if (!KnownPort(port) || ports_[port - 1].active == 0) {
    ReportPortError(port, " note active!");
    return;
  }
  UartPortState& state = ports_[port - 1];
  const uint16_t base = Base(port);
  state.active = 0;
  // Interrupts off at the UART and at the controller before the vector goes back and the ring
  // is freed, so no handler can run on a freed ring.
  PcOutPort(base + kUartIer, 0);
  SetIrqMasked(port, true);
  // Switching the FIFO off drops what the transmitter still holds: the last bytes written would
  // be lost. Wait until holding register and shifter are empty (an absent UART reads FFh).
  while ((PcInPort(base + kUartLsr) & kLsrTransmitterEmpty) == 0) {
  }
  PcOutPort(base + kUartFcr, 0);  // FIFO off
  PcSetVector(UartIrqVector(port), state.savedVector);
  UartClearPending(port);
  PcRelease(state.ring, state.ringSize);
  state.ring = nullptr;
}

bool UartDriver::UartReadByte(uint8_t port, uint8_t& byte) {
  if (!KnownPort(port) || ports_[port - 1].active == 0) return false;
  UartPortState& state = ports_[port - 1];
  if (state.head == state.tail) return false;
  byte = state.ring[state.tail];
  uint16_t next = uint16_t(state.tail + 1);
  if (next >= state.ringSize) next = 0;
  state.tail = next;
  return true;
}

void UartDriver::UartWriteByte(uint8_t port, uint8_t byte) {
  if (!KnownPort(port)) return;
  const uint16_t base = Base(port);
  while ((PcInPort(base + kUartLsr) & kLsrThrEmpty) == 0) {
  }
  PcOutPort(base + kUartData, byte);
}

void UartDriver::UartFlushInput(uint8_t port) {
  if (!KnownPort(port) || ports_[port - 1].active == 0) return;
  UartPortState& state = ports_[port - 1];
  state.tail = state.head;
}

void UartDriver::ChangeModemControl(uint8_t port, uint8_t keep, uint8_t set) {
  if (!KnownPort(port)) return;
  const uint16_t mcr = Base(port) + kUartMcr;
  PcOutPort(mcr, uint8_t((PcInPort(mcr) & keep) | set));
}

void UartDriver::UartDtrOff(uint8_t port) {
  ChangeModemControl(port, uint8_t(~kMcrDtr), 0);
}

void UartDriver::UartDtrOn(uint8_t port) {
  ChangeModemControl(port, 0xFF, kMcrDtr);
}

void UartDriver::UartRtsOn(uint8_t port) {
  ChangeModemControl(port, 0xFF, kMcrRts);
}

void UartDriver::ReportPortError(uint8_t port, const char* suffix) {
  BoundedString<255> text;
  text.Assign("Interface ");
  AppendDecimal(text, port);
  text.Append(View(suffix));
  UartReportError(text.View());
}

void UartDriver::UartReportError(TextView text) {
  if (text.length > 255) text.length = 255;
  PcWrite(View("UART error: "));
  PcWrite(text);
  PcWrite(View("\r\n"));
}
