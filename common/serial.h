// Serial port driver for COM1 to COM4: line setup, interrupt-driven receive rings, polled send.
#pragma once

#include <cstdint>  // fixed widths

#include "pc/pc.h"         // FarPtr, TextView
#include "pc/uart_regs.h"  // FIFO control bits

// The FIFO control byte of every program's ports: FIFOs on, both cleared, an interrupt once 14
// bytes wait (or at the time-out).
inline constexpr uint8_t kUartFifosOnTrigger14 =
    kFcrEnable | kFcrClearReceive | kFcrClearTransmit | kFcrTrigger14;

// What the driver knows of each port, indexed by port number 1 to 4 (row 0 is no port). IRQ 0
// means that no receive interrupt is known for the port.
struct UartPortInfo {
  uint16_t base;    // I/O address of the UART's first register
  uint8_t irq;      // 0: none
  uint8_t picMask;  // the IRQ's bit in its controller's mask register
  bool onSlave;     // the IRQ is on the slave 8259 (vectors 70h to 77h)
};

inline constexpr uint8_t kUartPortCount = 4;
inline constexpr UartPortInfo UartPortTable[kUartPortCount + 1] = {
    {0x000, 0, 0x00, false},  // no port 0
    {0x3F8, 4, 0x10, false},  // COM1
    {0x2F8, 3, 0x08, false},  // COM2
    {0x3E8, 0, 0x00, false},  // COM3: no receive interrupt known
    {0x2E8, 0, 0x00, false},  // COM4: no receive interrupt known
};

// Bytes written to an active port wait in its transmit ring, which lives in the same heap block
// as the receive ring, just after it.
inline constexpr uint16_t kUartTransmitRingSize = 256;

// Run-time state of one port, all zero until the port is activated.
//
// The ring rule: the receive handler is the only writer of head, the foreground (UartReadByte,
// UartFlushInput) the only writer of tail. head == tail is an empty ring. A byte that would make
// head catch up with tail is dropped, so the ring holds at most ringSize - 1 unread bytes and a
// full ring keeps what it holds.
//
// The transmit ring the other way round: the writer (UartWriteByte) is the only writer of
// txHead, the transmit interrupt the only writer of txTail, except that a writer with interrupts
// disabled moves txTail itself when it sends the oldest byte by polling. It holds at most
// kUartTransmitRingSize - 1 bytes.
struct UartPortState {
  uint8_t active;
  uint16_t ringSize;
  uint8_t* ring;
  volatile uint16_t head;  // written in interrupt context, read whole by the foreground
  uint16_t tail;
  FarPtr savedVector;  // the vector that activation replaced
  uint8_t* txRing;
  volatile uint16_t txHead;  // next cell the writer fills
  volatile uint16_t txTail;  // next byte the transmitter gets
  uint8_t txBurst;           // bytes the transmitter takes at once: 16 with the FIFO, else 1
};

// One program's serial driver. The program owns it; its receive handlers reach it through the
// context pointer they are installed with.
class UartDriver {
 public:
  // Registers UartShutdown in the program's clean-up chain. Called once at program start.
  void UartInitialise();

  // Programs the divisor for `baud` and the line control; turns on DTR, RTS and OUT2. Works on an
  // active or inactive port.
  void UartSetup(uint8_t port, int32_t baud, uint8_t parity, uint8_t dataBits, uint8_t stopBits);
  // Allocates the receive ring, installs the receive handler and enables the receive interrupt.
  // fifoControl 0 runs without FIFO; otherwise it is written to the FIFO control register.
  void UartActivate(uint8_t port, uint16_t bufferSize, uint8_t fifoControl);
  // Undoes UartActivate: interrupts off, vector back, ring freed. Modem lines stay as they are.
  void UartDeactivate(uint8_t port);
  // Takes the oldest unread byte; false when there is none (or the port is not active).
  bool UartReadByte(uint8_t port, uint8_t& byte);
  // On an active port the byte joins the transmit ring, which the transmit interrupt empties; a
  // writer waits only while the ring is full, and with interrupts disabled it sends the oldest
  // bytes itself by polling the transmitter. On a port that is not active it waits until the
  // transmit holding register is empty and hands it the byte.
  void UartWriteByte(uint8_t port, uint8_t byte);
  // Waits until everything written to the port has left the transmitter.
  void UartDrainOutput(uint8_t port);
  // Moves what the receiver holds now into the receive ring. Bytes below the FIFO's trigger
  // level otherwise wait for its character time-out (four character times) before the receive
  // interrupt takes them.
  void UartTakeWaitingInput(uint8_t port);
  // Discards everything received and not yet read.
  void UartFlushInput(uint8_t port);
  void UartDtrOff(uint8_t port);
  void UartDtrOn(uint8_t port);
  void UartRtsOn(uint8_t port);
  // Writes "UART error: " + text + CR LF to standard output (at most 255 characters of text).
  void UartReportError(TextView text);

  // The state of port 1 to 4, for inspection.
  const UartPortState& PortState(uint8_t port) const { return ports_[port - 1]; }

 private:
  static void ShutdownLink(void* context);
  void UartShutdown();
  void UartClearPending(uint8_t port);
  uint8_t UartIrqVector(uint8_t port) const;
  void ReportPortError(uint8_t port, const char* suffix);
  void ChangeModemControl(uint8_t port, uint8_t keep, uint8_t set);

  UartPortState ports_[kUartPortCount] = {};
  CleanupLink previousCleanup_ = {};
  bool initialised_ = false;
};
