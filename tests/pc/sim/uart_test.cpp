// The UART model: interrupt gating, timing, FIFOs, interrupt priorities, overrun and modem status.
#include "pc/sim/uart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "pc/pic_regs.h"
#include "pc/sim/pic8259.h"
#include "pc/uart_regs.h"

namespace {

using sim::kMicrosecond;
using sim::kMillisecond;
using sim::Nanos;
using sim::UartKind;

// Base address of COM1. The interrupt tests also rely on this port sitting on IRQ 4, which is bit
// 0x10 of the master PIC's mask and vector 0x0C, so the address can't be changed alone.
constexpr uint16_t kCom1 = 0x3F8;

// A device that records what the UART sends and when.
struct Recorder : sim::SerialLine {
  // Keeps a reference to the machine, because the callbacks carry no time and the clock has to be
  // read when they arrive. The machine must outlive the recorder.
  explicit Recorder(sim::Machine& machine) : machine(machine) {}
  // The time stamp lets a test compare the exact nanosecond at which a character left, not just
  // the order of the bytes.
  void OnByteTransmitted(uint8_t byte) override { bytes.push_back({byte, machine.Now()}); }
  void OnModemControl(uint8_t mcr) override { modemControl.push_back(mcr); }
  void OnLineSettings(uint32_t baud, uint8_t lcr) override { settings.push_back({baud, lcr}); }

  sim::Machine& machine;
  std::vector<std::pair<uint8_t, Nanos>> bytes;
  std::vector<uint8_t> modemControl;
  std::vector<std::pair<uint32_t, uint8_t>> settings;
};

// The options count ports from 0 while Machine::Uart counts from 1, so uartKind[0] is the chip
// that Uart(1) returns.
sim::MachineOptions WithCom1(UartKind kind) {
  sim::MachineOptions options;
  options.uartKind[0] = kind;
  return options;
}

// COM1 of a fresh machine, driven through its ports with no time passing between accesses.
struct Com1 {
  explicit Com1(UartKind kind = UartKind::k16550) : pc(WithCom1(kind)), uart(pc.Uart(1)), line(pc) {
    // Attaching reports the current line settings and modem control at once. That is why the
    // expected lists in the tests below begin with {9600, 0x00} and 0x00 before the test has
    // written anything.
    uart.Attach(&line);
  }
  uint8_t In(uint16_t reg) { return pc.InPort(uint16_t(kCom1 + reg)); }
  void Out(uint16_t reg, uint8_t value) { pc.OutPort(uint16_t(kCom1 + reg), value); }
  // Opens the divisor latch, which turns offsets 0 and 1 into the divisor bytes, and closes it
  // with the final frame setting. `lcr` must have bit 7 clear, or later data and IER accesses
  // would still reach the latch. A divisor of 384 (0x0180) goes out as 0x80, then 0x01.
  void Setup(uint16_t divisor, uint8_t lcr) {
    Out(kUartLcr, kLcrDlab);
    Out(kUartDivisorLow, uint8_t(divisor & 0xFF));
    Out(kUartDivisorHigh, uint8_t(divisor >> 8));
    Out(kUartLcr, lcr);
  }
  // Only puts the bytes on the wire. They reach the receiver one per character time, so a test has
  // to let time pass before it looks for them.
  void Send(const std::vector<uint8_t>& bytes) { uart.SendToUart(bytes.data(), bytes.size()); }
  // Lets `count` character times pass, plus `extra`.
  void Wait(double count, Nanos extra = 0) {
    // The character time follows from the current divisor and frame, so Setup has to come first.
    // At divisor 12 and LCR 0x03 a character takes 1041666 ns, and Wait(2) passes 2083332 ns.
    pc.Advance(Nanos(count * double(uart.CharacterTime())) + extra);
  }

  // Declared before `uart` and `line` because members are built in declaration order: the
  // reference is taken from this machine and the recorder reads its clock.
  sim::Machine pc;
  sim::Uart& uart;
  Recorder line;
};

// An IRQ 4 handler that acknowledges the UART (IIR, then RBR if data waits) and the PIC.
struct IrqCounter {
  int hits = 0;
  // Static with a `self` pointer because an interrupt entry is made from a plain function and an
  // object address.
  static void Handle(void* self, Regs&) {
    ++static_cast<IrqCounter*>(self)->hits;
    // The value is thrown away; the read itself matters, since it clears a pending
    // transmitter-empty interrupt.
    PcInPort(kCom1 + kUartIir);
    if ((PcInPort(kCom1 + kUartLsr) & kLsrDataReady) != 0) PcInPort(kCom1 + kUartData);
    // Without the end of interrupt the PIC would keep IRQ 4 in service and hold back further
    // interrupts of the same or lower priority.
    PcOutPort(kPicMasterCommand, kPicEndOfInterrupt);
  }
};

TEST(UartInterruptLine, ReachesTheCpuOnlyWhenUnmaskedAndGatedByOut2) {
  struct Case {
    const char* name;
    bool unmasked;
    uint8_t mcr;
    bool line;  // what the card puts on the bus
    bool delivered;
  };
  // The first row separates the two gates: the card raises its line, yet the PIC's mask stops it.
  // In the second and fourth rows the line never leaves the card, although the PIC would let it
  // through.
  const Case cases[] = {
      {"masked at the PIC", false, kMcrOut2, true, false},
      {"OUT2 off", true, kMcrDtr | kMcrRts, false, false},
      {"unmasked with OUT2", true, kMcrOut2, true, true},
      {"loopback holds OUT2 inactive", true, kMcrOut2 | kMcrLoopback, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Com1 com;
    IrqCounter counter;
    // Vector 0x0C is the master PIC's base of 0x08 plus 4. The handler goes in before the mask is
    // opened and the interrupt is raised.
    com.pc.SetVector(0x0C, com.pc.EntryFor(&IrqCounter::Handle, &counter, 0));
    const uint8_t mask = com.pc.InPort(kPicMasterMask);
    // A set mask bit blocks its line. Only bit 4 is changed, so the other IRQs keep the masks the
    // machine started with.
    com.pc.OutPort(kPicMasterMask, c.unmasked ? uint8_t(mask & ~0x10) : uint8_t(mask | 0x10));
    com.Out(kUartMcr, c.mcr);
    com.Out(kUartIer, kIerTransmitEmpty);  // raised at once: the holding register is empty
    EXPECT_TRUE(com.uart.InterruptPending());
    EXPECT_EQ(com.uart.IrqLine(), c.line);
    // The line is checked before any time passes, while the source is still untouched; the advance
    // then gives the CPU time to take the interrupt and run the handler.
    com.pc.Advance(kMillisecond);
    EXPECT_EQ(counter.hits, c.delivered ? 1 : 0);
    // Where nothing was delivered, nobody read the IIR, so the source has to be still pending.
    EXPECT_EQ(com.uart.InterruptPending(), !c.delivered) << "the handler's IIR read clears it";
  }
}

TEST(UartTiming, ThreAtTheShifterAndTemtOneCharacterTimeLater) {
  struct Case {
    uint16_t divisor;
    uint8_t lcr;
    Nanos characterTime;  // start, data, parity and stop bits at 115200 / divisor baud
  };
  const Case cases[] = {
      {384, 0x03, 33333333},  // 300 baud 8N1: 10 bits
      {12, 0x1B, 1145833},    // 9600 8E1: 11 bits
      {1, 0x07, 95486},       // 115200 8N2: 11 bits
      {12, 0x00, 729166},     // 9600 5N1: 7 bits
      {12, 0x04, 781250},     // 9600 5 bits with 1.5 stop bits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "divisor " << c.divisor << " LCR " << int(c.lcr));
    Com1 com;
    com.Setup(c.divisor, c.lcr);
    ASSERT_EQ(com.uart.CharacterTime(), c.characterTime);
    const Nanos start = com.pc.Now();
    com.Out(kUartData, 'A');
    // The mask 0x60 picks out THRE (0x20) and TEMT (0x40). The idle shifter takes the first byte
    // at once, so the holding register is empty while the transmitter as a whole is not.
    EXPECT_EQ(com.In(kUartLsr) & 0x60, kLsrThrEmpty) << "A is in the shifter";
    com.Out(kUartData, 'B');
    EXPECT_EQ(com.In(kUartLsr) & 0x60, 0) << "B waits in the holding register";
    // Stopping one nanosecond short and then adding it pins the end of the character to an exact
    // time, which also catches a wrongly rounded character time.
    com.pc.Advance(c.characterTime - 1);
    EXPECT_TRUE(com.line.bytes.empty());
    com.pc.Advance(1);
    EXPECT_EQ(com.In(kUartLsr) & 0x60, kLsrThrEmpty) << "A left, B moved to the shifter";
    com.pc.Advance(c.characterTime - 1);
    EXPECT_EQ(com.In(kUartLsr) & kLsrTransmitterEmpty, 0);
    com.pc.Advance(1);
    EXPECT_EQ(com.In(kUartLsr) & 0x60, kLsrThrEmpty | kLsrTransmitterEmpty);
    // B ends exactly two character times after the start, so no gap may appear between characters
    // when the next byte is already waiting.
    const std::vector<std::pair<uint8_t, Nanos>> expected = {{'A', start + c.characterTime},
                                                             {'B', start + 2 * c.characterTime}};
    EXPECT_EQ(com.line.bytes, expected);
    EXPECT_EQ(com.uart.BytesTransmitted(), 2u);
  }
}

TEST(UartTiming, WireDeliversOneBytePerCharacterTime) {
  Com1 com;
  com.Setup(384, 0x03);  // 300 baud
  // Without the FIFO the second byte would overrun the first, and the count would stay at 1
  // instead of climbing to 3.
  com.Out(kUartFcr, kFcrEnable);
  com.Send({1, 2, 3});
  const Nanos character = com.uart.CharacterTime();
  // Checks first and advances afterwards, so the first round proves that nothing has arrived at
  // time 0 and the last sees all three bytes.
  for (size_t arrived = 0; arrived <= 3; ++arrived) {
    EXPECT_EQ(com.uart.ReceiveQueued(), arrived) << "after " << arrived << " character times";
    com.pc.Advance(character);
  }
}

TEST(UartRegisters, DivisorLatchScratchAndLineSettingsReport) {
  Com1 com;
  // IER shares offset 1 with the divisor's high byte. Setup is about to write 0x01 there, so a
  // leak past the latch would replace this 0x05.
  com.Out(kUartIer, 0x05);
  com.Setup(0x0180, 0x1B);
  EXPECT_EQ(com.uart.Divisor(), 0x0180);
  // 0x0180 is 384, and 115200 / 384 is 300.
  EXPECT_EQ(com.uart.Baud(), 300u);
  EXPECT_EQ(com.In(kUartIer), 0x05) << "the divisor writes went to the latch";
  com.Out(kUartLcr, 0x1B | kLcrDlab);
  EXPECT_EQ(com.In(kUartDivisorLow), 0x80);
  EXPECT_EQ(com.In(kUartDivisorHigh), 0x01);
  com.Out(kUartLcr, 0x1B);
  com.Out(kUartScratch, 0xA5);
  EXPECT_EQ(com.In(kUartScratch), 0xA5);
  // The power-on settings when the device was attached, then one report when the latch closed.
  const std::vector<std::pair<uint32_t, uint8_t>> reported = {{9600, 0x00}, {300, 0x1B}};
  // Opening and closing the latch again with the same divisor and frame adds no further report.
  EXPECT_EQ(com.line.settings, reported);
}

// The power-on divisor reads as 9600 baud; only a write to the line settings marks the port as
// set up, and a reset makes it unprogrammed again.
TEST(UartRegisters, ProgrammedOnlyOnceTheLineSettingsAreWritten) {
  Com1 com;
  com.Out(kUartMcr, kMcrDtr);
  com.Out(kUartIer, 0x01);
  EXPECT_FALSE(com.uart.LineProgrammed()) << "modem control and interrupt enable are no setup";
  EXPECT_EQ(com.uart.Baud(), 9600u);
  com.Out(kUartLcr, 0x03);
  EXPECT_TRUE(com.uart.LineProgrammed());
  com.uart.Reset();
  EXPECT_FALSE(com.uart.LineProgrammed());
  com.Setup(12, 0x03);
  EXPECT_TRUE(com.uart.LineProgrammed()) << "the same divisor as at power-on, but written";
}

TEST(UartFifo, ReceivedDataInterruptAtTheTriggerLevel) {
  // Pairs of FCR bits 6-7 and the number of waiting bytes that raises the interrupt.
  const std::pair<uint8_t, size_t> triggers[] = {{0x00, 1}, {0x40, 4}, {0x80, 8}, {0xC0, 14}};
  for (auto [bits, level] : triggers) {
    SCOPED_TRACE(testing::Message() << "trigger " << level);
    Com1 com;
    com.Setup(1, 0x03);
    com.Out(kUartFcr, uint8_t(bits | kFcrEnable | kFcrClearReceive | kFcrClearTransmit));
    com.Out(kUartIer, kIerReceivedData);
    // One byte short of the trigger. For level 1 this sends nothing, and the check below then
    // covers an empty FIFO.
    com.Send(std::vector<uint8_t>(level - 1, 0x55));
    com.Wait(double(level - 1) + 2);  // less than four character times after the last
    EXPECT_EQ(com.In(kUartIir), kIirFifosEnabled | kIirNoInterrupt);
    com.Send({0x66});
    com.Wait(1);
    EXPECT_EQ(com.In(kUartIir), kIirFifosEnabled | kIirReceivedData);
    // The FIFO is emptied without reading a byte, and the interrupt has to go away with the data
    // that caused it.
    com.Out(kUartFcr, uint8_t(bits | kFcrEnable | kFcrClearReceive));
    EXPECT_EQ(com.uart.ReceiveQueued(), 0u);
    EXPECT_EQ(com.In(kUartLsr) & kLsrDataReady, 0);
    EXPECT_EQ(com.In(kUartIir), kIirFifosEnabled | kIirNoInterrupt);
  }
}

TEST(UartFifo, TimeOutAfterFourCharacterTimesWithoutARead) {
  Com1 com;
  com.Setup(12, 0x03);
  com.Out(kUartFcr, 0x81);  // FIFO on, trigger 8
  com.Out(kUartIer, kIerReceivedData);
  com.Send({'a', 'b', 'c'});
  const Nanos character = com.uart.CharacterTime();
  // The last byte arrives after three character times and the time-out runs from there, so it is
  // due at seven. Three bytes stay below the trigger of 8, which leaves the time-out as the only
  // possible source.
  com.pc.Advance(3 * character + 4 * character - 1);
  EXPECT_EQ(com.In(kUartIir), 0xC1);
  com.pc.Advance(1);
  EXPECT_EQ(com.In(kUartIir), 0xCC) << "character time-out";
  EXPECT_EQ(com.In(kUartData), 'a');
  EXPECT_EQ(com.In(kUartIir), 0xC1) << "a read ends the time-out and starts it again";
  com.pc.Advance(4 * character);
  EXPECT_EQ(com.In(kUartIir), 0xCC);
  EXPECT_EQ(com.In(kUartData), 'b');
  EXPECT_EQ(com.In(kUartData), 'c');
  com.pc.Advance(10 * character);
  EXPECT_EQ(com.In(kUartIir), 0xC1) << "no time-out while the FIFO is empty";
}

TEST(UartInterruptId, PriorityOrderAndWhatClearsEachSource) {
  Com1 com;
  com.Setup(12, 0x03);  // FIFOs off: a one-byte receiver overruns on the second byte
  com.Out(kUartIer, 0x0F);
  // Looks through the accessor and not through the port: a port read that reports THRE would clear
  // it, and it must stay pending behind the higher priorities checked below.
  EXPECT_EQ(com.uart.Iir(), kIirTransmitEmpty) << "enabling it while empty raises it";
  com.Send({'x', 'y'});
  com.Wait(2);
  com.uart.SetModemStatusLines(true, false, false, false);

  // This read reports line status, so it leaves the waiting THRE interrupt alone; only the LSR
  // read that follows removes the overrun and lets received data come to the front.
  EXPECT_EQ(com.In(kUartIir), kIirLineStatus);
  EXPECT_EQ(com.In(kUartLsr), kLsrDataReady | kLsrOverrun | kLsrThrEmpty | kLsrTransmitterEmpty);
  EXPECT_EQ(com.In(kUartIir), kIirReceivedData);
  EXPECT_EQ(com.In(kUartData), 'y') << "the overrun put the new byte over the old one";
  EXPECT_EQ(com.In(kUartIir), kIirTransmitEmpty);
  EXPECT_EQ(com.In(kUartIir), kIirModemStatus) << "reading the IIR that reported THRE cleared it";
  EXPECT_EQ(com.In(kUartMsr), kMsrCts | kMsrDeltaCts);
  EXPECT_EQ(com.In(kUartIir), kIirNoInterrupt);

  // 0x0D drops only the transmitter-empty enable, bit 1. Setting it again while the holding
  // register is empty raises the interrupt anew.
  com.Out(kUartIer, 0x0D);
  com.Out(kUartIer, 0x0F);
  EXPECT_EQ(com.In(kUartIir), kIirTransmitEmpty) << "raised again on the enable bit's 0 to 1";
  com.Out(kUartData, '1');  // straight into the shifter: the holding register is empty again
  EXPECT_EQ(com.In(kUartIir), kIirTransmitEmpty);
  // No time has passed, so '1' still occupies the shifter and '2' has to stay in the holding
  // register.
  com.Out(kUartData, '2');
  EXPECT_EQ(com.In(kUartIir), kIirNoInterrupt) << "writing THR cleared it";
  com.Wait(1);
  EXPECT_EQ(com.In(kUartIir), kIirTransmitEmpty) << "'2' moved on to the shifter";
}

// A full FIFO loses the new byte; a one-byte holding register is overwritten by it.
TEST(UartReceiver, OverrunSetsOeAndKeepsWhatTheChipKeeps) {
  struct Case {
    const char* name;
    UartKind kind;
    uint8_t fcr;
    size_t capacity;
    bool newestKept;
  };
  // The 8250 gets the same FCR value as the first row, but has no FIFO to switch on, so it behaves
  // like the 16550 with its FIFO off.
  const Case cases[] = {
      {"16550 with FIFO", UartKind::k16550, 0xC7, 16, false},
      {"16550 without FIFO", UartKind::k16550, 0x00, 1, true},
      {"8250", UartKind::k8250, 0xC7, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Com1 com(c.kind);
    com.Setup(1, 0x03);
    com.Out(kUartFcr, c.fcr);
    std::vector<uint8_t> sent;
    // One byte more than fits: 17 bytes, 0x30 to 0x40, for the FIFO and two for a one-byte
    // receiver.
    for (size_t i = 0; i <= c.capacity; ++i) sent.push_back(uint8_t(0x30 + i));
    com.Send(sent);
    com.Wait(double(sent.size()));
    EXPECT_EQ(com.uart.ReceiveQueued(), c.capacity);
    EXPECT_EQ(com.In(kUartLsr) & (kLsrOverrun | kLsrDataReady), kLsrOverrun | kLsrDataReady);
    EXPECT_EQ(com.In(kUartLsr) & kLsrOverrun, 0) << "reading LSR clears the error bits";
    std::vector<uint8_t> read;
    while ((com.In(kUartLsr) & kLsrDataReady) != 0) read.push_back(com.In(kUartData));
    // Starts from everything but the last byte. The FIFO keeps 0x30 to 0x3F; a one-byte receiver
    // sent 0x30 and 0x31 has its only place replaced and keeps 0x31.
    std::vector<uint8_t> kept(sent.begin(), sent.end() - 1);
    if (c.newestKept) kept.back() = sent.back();
    EXPECT_EQ(read, kept);
  }
}

// The machine counts a read as a pure one, which may be skipped while a program polls, only when
// the chip says it changes nothing: then the read leaves every register as it was. Reads that
// clear a pending condition, and the receive buffer always, are changes.
TEST(UartRegisters, ReadsThatChangeNothingLeaveTheChipAsItWas) {
  struct State {
    const char* name;
    std::function<void(Com1&)> make;
    std::vector<uint16_t> changing;  // the registers whose read changes something in this state
  };
  // With the divisor latch open even offset 0 is harmless, as it reads the divisor and not the
  // receive buffer.
  const State states[] = {
      {"idle", [](Com1&) {}, {kUartData}},
      {"divisor latch open", [](Com1& com) { com.Out(kUartLcr, kLcrDlab); }, {}},
      {"transmitter-empty interrupt pending",
       [](Com1& com) { com.Out(kUartIer, kIerTransmitEmpty); },
       {kUartData, kUartIir}},
      {"overrun",
       [](Com1& com) {
         com.Setup(1, 0x03);
         com.Send({1, 2});
         com.Wait(2);
       },
       {kUartData, kUartLsr}},
      {"modem status changed",
       [](Com1& com) { com.uart.SetModemStatusLines(true, false, false, true); },
       {kUartData, kUartMsr}},
  };
  for (const State& state : states) {
    SCOPED_TRACE(state.name);
    for (uint16_t reg = 0; reg < 8; ++reg) {
      SCOPED_TRACE(reg);
      // A fresh chip for each register, so that one read can't alter the state in which the next
      // is judged.
      Com1 com;
      state.make(com);
      const bool changing =
          std::find(state.changing.begin(), state.changing.end(), reg) != state.changing.end();
      EXPECT_EQ(com.uart.ReadChangesNothing(uint16_t(kCom1 + reg)), !changing);
      if (changing) continue;
      // Uses accessors only, since taking the snapshot through the ports could itself clear what
      // is being compared.
      const auto registers = [&] {
        return std::vector<size_t>{
            com.uart.Lsr(),     com.uart.Msr(),     com.uart.Iir(),
            com.uart.Ier(),     com.uart.Lcr(),     com.uart.Mcr(),
            com.uart.Divisor(), com.uart.IrqLine(), com.uart.ReceiveQueued()};
      };
      const std::vector<size_t> before = registers();
      com.In(reg);
      EXPECT_EQ(registers(), before);
    }
  }
}

TEST(UartKinds, The8250HasNoFifo) {
  Com1 com(UartKind::k8250);
  com.Out(kUartFcr, 0xC7);
  EXPECT_FALSE(com.uart.FifoEnabled());
  EXPECT_EQ(com.In(kUartIir), kIirNoInterrupt) << "bits 6-7 stay clear";
  Com1 fifo(UartKind::k16550);
  fifo.Out(kUartFcr, 0xC7);
  EXPECT_TRUE(fifo.uart.FifoEnabled());
  EXPECT_EQ(fifo.In(kUartIir), kIirFifosEnabled | kIirNoInterrupt);
}

TEST(UartModemStatus, DeltaBitsSetOnChangeAndClearedOnRead) {
  Com1 com;
  struct Step {
    bool cts, dsr, ri, dcd;
    uint8_t msr;  // as the next read returns it
  };
  // The rows build on one another: each delta is a change from the row before, and the read in
  // each step clears it. The third row repeats the second's lines and so shows CTS without its
  // delta.
  const Step steps[] = {
      {false, false, false, false, 0x00},
      {true, false, false, false, kMsrCts | kMsrDeltaCts},
      {true, false, false, false, kMsrCts},
      {true, true, true, false, kMsrCts | kMsrDsr | kMsrRi | kMsrDeltaDsr},  // RI rising: no delta
      {true, true, false, false, kMsrCts | kMsrDsr | kMsrTrailingRi},
      {false, true, false, true, kMsrDsr | kMsrDcd | kMsrDeltaCts | kMsrDeltaDcd},
  };
  for (const Step& s : steps) {
    com.uart.SetModemStatusLines(s.cts, s.dsr, s.ri, s.dcd);
    EXPECT_EQ(com.In(kUartMsr), s.msr) << "lines " << s.cts << s.dsr << s.ri << s.dcd;
  }
}

TEST(UartLoopback, MirrorsModemControlAndReturnsTransmittedBytes) {
  Com1 com;
  com.Setup(12, 0x03);
  com.uart.SetModemStatusLines(false, false, false, false);
  com.Out(kUartMcr, kMcrLoopback | kMcrRts | kMcrOut1);
  // Looks at the line states alone, but the read also clears the delta bits, so that the next read
  // shows just what the second MCR write changes.
  EXPECT_EQ(com.In(kUartMsr) & 0xF0, kMsrCts | kMsrRi) << "RTS to CTS, OUT1 to RI";
  com.Out(kUartMcr, kMcrLoopback | kMcrDtr | kMcrOut2);
  EXPECT_EQ(com.In(kUartMsr),
            kMsrDsr | kMsrDcd | kMsrDeltaCts | kMsrDeltaDsr | kMsrTrailingRi | kMsrDeltaDcd);
  com.Send({'w'});  // from the line: not heard in loopback
  com.Out(kUartData, 'L');
  // Long enough for 'w' to have arrived too. Since 'L' is the only byte found, 'w' was dropped and
  // not merely late.
  com.Wait(1);
  EXPECT_EQ(com.In(kUartData), 'L');
  EXPECT_EQ(com.In(kUartLsr) & kLsrDataReady, 0);
  EXPECT_TRUE(com.line.bytes.empty()) << "nothing goes out on the line";
  const std::vector<uint8_t> modemControl = {0x00, 0x16, 0x19};  // the first at attaching
  EXPECT_EQ(com.line.modemControl, modemControl);
}

}  // namespace
