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
constexpr uint8_t kUartFifoSize = 16;  // bytes the 16550's transmit FIFO takes when empty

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

inline uint16_t NextTransmitCell(uint16_t cell) {
  return cell + 1 >= kUartTransmitRingSize ? 0 : uint16_t(cell + 1);
}

// Hands the transmitter the next bytes of the ring, as many as it takes at once. With the ring
// empty the transmit interrupt goes off until a writer queues a byte again.
inline void FeedTransmitter(UartPortState& state, uint16_t base) {
  for (uint8_t i = 0; i < state.txBurst && state.txTail != state.txHead; ++i) {
    PcOutPort(base + kUartData, state.txRing[state.txTail]);
    state.txTail = NextTransmitCell(state.txTail);
  }
  if (state.txTail == state.txHead) PcOutPort(base + kUartIer, kIerReceivedData);
}

// The interrupt handler of port N: every condition the identification reports, until none is
// left, then the end of interrupt. Received bytes go into the receive ring (the FIFO is emptied
// while data is ready), the transmitter is fed from the transmit ring, line and modem status
// conditions are cleared by reading their registers.
template <uint8_t N>
void PortInterrupt(void* context, Regs&) {
  constexpr uint16_t base = UartPortTable[N].base;
  UartPortState& state = *static_cast<UartPortState*>(context);
  for (;;) {
    const uint8_t iir = PcInPort(base + kUartIir);
    if ((iir & kIirNoInterrupt) != 0) break;
    const uint8_t cause = uint8_t(iir & kIirIdMask);
    if ((cause & kIirReceivedData) != 0 && cause != kIirLineStatus) {  // data or time-out
      do {
        StoreReceived(state, PcInPort(base + kUartData));
      } while ((PcInPort(base + kUartLsr) & kLsrDataReady) != 0);
    } else if (cause == kIirTransmitEmpty) {
      FeedTransmitter(state, base);
    } else if (cause == kIirLineStatus) {
      PcInPort(base + kUartLsr);
    } else {
      PcInPort(base + kUartMsr);
    }
  }
  SendEndOfInterrupt<N>();
}

// The handlers, indexed by port number (row 0 is no port).
constexpr InterruptHandler kPortHandlers[kUartPortCount + 1] = {
    nullptr, PortInterrupt<1>, PortInterrupt<2>, PortInterrupt<3>, PortInterrupt<4>};

// Waits for an empty transmit holding register and sends one byte.
void SendByPolling(uint16_t base, uint8_t byte) {
  while ((PcInPort(base + kUartLsr) & kLsrThrEmpty) == 0) {
  }
  PcOutPort(base + kUartData, byte);
}

// Lets the transmit interrupt in for the time of one look at the line status, then disables
// interrupts again.
void WaitWithInterrupts(uint16_t base, uint16_t& flags) {
  PcRestoreFlags(flags);
  PcInPort(base + kUartLsr);
  flags = PcSaveFlagsAndDisable();
}

// With interrupts disabled the transmit interrupt cannot empty the ring: the writer sends the
// oldest byte itself.
void SendOldestByPolling(UartPortState& state, uint16_t base) {
  SendByPolling(base, state.txRing[state.txTail]);
  state.txTail = NextTransmitCell(state.txTail);
}

// Unmasks (or masks) port's IRQ on the controller it hangs on.
void SetIrqMasked(uint8_t port, bool masked) {
  const UartPortInfo& info = UartPortTable[port];
  const uint16_t maskPort = info.onSlave ? kPicSlaveMask : kPicMasterMask;
  const uint8_t mask = PcInPort(maskPort);
  PcOutPort(maskPort, masked ? uint8_t(mask | info.picMask) : uint8_t(mask & ~info.picMask));
}

}  // namespace

PC_STARTUP_CODE void UartDriver::UartInitialise() {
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
  UartDrainOutput(port);  // the bytes written so far go out at the settings they were meant for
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
  // A failed allocation ends the program; the port becomes active only once its rings exist,
  // so the clean-up that then runs has nothing of this port to undo.
  // Both rings in one block; a receive ring too large for that is as large as the heap can give.
  const uint32_t blockSize = uint32_t(bufferSize) + kUartTransmitRingSize;
  state.ring = static_cast<uint8_t*>(PcAllocate(blockSize > 0xFFFF ? 0xFFFF : uint16_t(blockSize)));
  state.ringSize = bufferSize;
  state.txRing = state.ring + bufferSize;
  state.active = 1;
  state.head = 0;
  state.tail = 0;
  state.txHead = 0;
  state.txTail = 0;
  memset(state.ring, 0, bufferSize);
  if (fifoControl != 0) {
    PcOutPort(base + kUartFcr, fifoControl);
    // A UART without a working FIFO does not report it enabled: run in plain mode.
    if ((PcInPort(base + kUartIir) & kIirFifoWorking) == 0) {
      PcOutPort(base + kUartFcr, 0);  // FIFO off
      fifoControl = 0;
    }
  }
  state.txBurst = fifoControl != 0 ? kUartFifoSize : 1;
  const uint8_t vector = UartIrqVector(port);
  state.savedVector = PcGetVector(vector);
  PcSetVector(vector, PcHandlerEntry(kPortHandlers[port], &state));
  // Received data only; the transmit interrupt is on only while the transmit ring holds bytes.
  PcOutPort(base + kUartIer, kIerReceivedData);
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
  // Switching the FIFO off drops what the transmitter still holds: everything written goes out
  // first.
  UartDrainOutput(port);
  state.active = 0;
  // Interrupts off at the UART and at the controller before the vector goes back and the ring
  // is freed, so no handler can run on a freed ring.
  PcOutPort(base + kUartIer, 0);
  SetIrqMasked(port, true);
  PcOutPort(base + kUartFcr, 0);  // FIFO off
  PcSetVector(UartIrqVector(port), state.savedVector);
  UartClearPending(port);
  PcRelease(state.ring, uint16_t(state.ringSize + kUartTransmitRingSize));
  state.ring = nullptr;
  state.txRing = nullptr;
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
  UartPortState& state = ports_[port - 1];
  if (state.active == 0) {
    SendByPolling(base, byte);
    return;
  }
  uint16_t flags = PcSaveFlagsAndDisable();
  while (NextTransmitCell(state.txHead) == state.txTail) {  // full
    if ((flags & kInterruptFlag) != 0) {
      WaitWithInterrupts(base, flags);  // the transmit interrupt makes room
    } else {
      SendOldestByPolling(state, base);
    }
  }
  const bool wasEmpty = state.txHead == state.txTail;
  state.txRing[state.txHead] = byte;
  state.txHead = NextTransmitCell(state.txHead);
  // The transmit interrupt is off exactly while the ring is empty; turning it on with the
  // holding register empty raises it at once.
  if (wasEmpty) PcOutPort(base + kUartIer, kIerReceivedData | kIerTransmitEmpty);
  PcRestoreFlags(flags);
}

void UartDriver::UartDrainOutput(uint8_t port) {
  if (!KnownPort(port)) return;
  const uint16_t base = Base(port);
  UartPortState& state = ports_[port - 1];
  if (state.active != 0) {
    uint16_t flags = PcSaveFlagsAndDisable();
    while (state.txTail != state.txHead) {
      if ((flags & kInterruptFlag) != 0) {
        WaitWithInterrupts(base, flags);
      } else {
        SendOldestByPolling(state, base);
      }
    }
    PcRestoreFlags(flags);
  }
  // Holding register and shifter empty (an absent UART reads FFh).
  while ((PcInPort(base + kUartLsr) & kLsrTransmitterEmpty) == 0) {
  }
}

// With interrupts disabled the receive interrupt cannot run in between: head has one writer.
void UartDriver::UartTakeWaitingInput(uint8_t port) {
  if (!KnownPort(port) || ports_[port - 1].active == 0) return;
  UartPortState& state = ports_[port - 1];
  const uint16_t base = Base(port);
  const uint16_t flags = PcSaveFlagsAndDisable();
  while ((PcInPort(base + kUartLsr) & kLsrDataReady) != 0) {
    StoreReceived(state, PcInPort(base + kUartData));
  }
  PcRestoreFlags(flags);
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
