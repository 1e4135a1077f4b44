// The serial port driver against the simulated UARTs, interrupt controller and BIOS.
#include "common/serial.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/pc.h"
#include "pc/sim/bios.h"
#include "pc/sim/console.h"
#include "pc/sim/machine.h"
#include "pc/sim/pic8259.h"
#include "pc/sim/uart.h"
#include "pc/uart_regs.h"

namespace {

using sim::kMillisecond;
using sim::kSecond;
using sim::Nanos;
using sim::UartKind;

// Runs the serial driver as part of a program on a simulated PC and checks it from both sides:
// what its calls return, and what they leave in the UART registers, interrupt mask, vectors, heap
// and console. The fixture begins the program and initialises the driver; a test then sets a port
// up, activates it, lets the device side send, and reads the bytes back from the receive ring.
// Time is virtual, so bytes move only while a test advances the machine or a driver call waits.
// The shutdown test builds its own machine because it must act before the driver is initialised.
constexpr uint8_t kFifoOnTrigger14 = 0xC7;  // what every program passes
// Number of slots in the ring, not its capacity: 255 bytes can wait unread in it, as the full-ring
// test shows.
constexpr uint16_t kRingSize = 256;

struct Host {
  UartDriver uart;
};

// A device on the line that records what the driver sends and when.
struct Recorder : sim::SerialLine {
  explicit Recorder(sim::Machine& machine) : machine(machine) {}
  void OnByteTransmitted(uint8_t byte) override {
    bytes.push_back(byte);
    // Machine time of the callback, so the difference between two entries is the spacing of the
    // bytes on the line.
    times.push_back(machine.Now());
  }
  sim::Machine& machine;
  std::vector<uint8_t> bytes;
  std::vector<Nanos> times;
};

sim::MachineOptions WithKind(UartKind kind) {
  sim::MachineOptions options;
  // Taken by reference so that the options themselves change; every port gets the same kind of
  // chip.
  for (UartKind& k : options.uartKind) k = kind;
  return options;
}

std::vector<uint8_t> Counting(size_t count, uint8_t first = 0) {
  std::vector<uint8_t> bytes;
  // The cast wraps modulo 256, so a run that passes 255 goes on at 0. Counting(50, 0x80) gives
  // 0x80 to 0xB1.
  for (size_t i = 0; i < count; ++i) bytes.push_back(uint8_t(first + i));
  return bytes;
}

// A program run with its driver initialised, as every program starts.
class SerialDriver : public testing::Test {
 protected:
  explicit SerialDriver(UartKind kind = UartKind::k16550)
      : pc(WithKind(kind)), host(pc.Begin<Host>("")), uart(host.uart) {
    uart.UartInitialise();
  }
  ~SerialDriver() override {
    // A run-time error may have ended the program within the test, as in the heap overflow test;
    // End is then left out.
    if (pc.Running()) pc.End();
  }

  // The device sends `bytes`; returns once the receive handler has taken all of them.
  void Receive(uint8_t port, const std::vector<uint8_t>& bytes) {
    sim::Uart& chip = pc.Uart(port);
    chip.SendToUart(bytes.data(), bytes.size());
    // Both queues must be empty: a byte may have left the wire and still sit in the receiver.
    // Fewer bytes than the trigger level are taken only at the FIFO time-out, so the clock runs on
    // until then. A failed ASSERT here leaves just this helper, and the calling test goes on.
    ASSERT_TRUE(pc.AdvanceUntil([&] { return chip.WireQueued() == 0 && chip.ReceiveQueued() == 0; },
                                10 * kSecond));
  }
  std::vector<uint8_t> ReadAll(uint8_t port) {
    std::vector<uint8_t> read;
    uint8_t byte = 0;
    while (uart.UartReadByte(port, byte)) read.push_back(byte);
    return read;
  }
  void Activate(uint8_t port, uint8_t fifoControl = kFifoOnTrigger14) {
    // Setup comes first, since it programs speed and format; activation then provides the ring,
    // the interrupt and the FIFO.
    uart.UartSetup(port, 115200, 0, 8, 1);
    uart.UartActivate(port, kRingSize, fifoControl);
  }
  // End-of-interrupt commands to the master other than the BIOS timer's: the serial handlers'.
  uint64_t Eois() { return pc.Pic().EndOfInterruptCount(false) - pc.Bios().Ticks(); }
  std::string Transcript() { return pc.Console().Transcript(); }

  // Members initialise in declaration order, and this order is needed: host comes from pc.Begin,
  // and uart refers into host.
  sim::Machine pc;
  Host& host;
  UartDriver& uart;
};

class SerialDriverOn8250 : public SerialDriver {
 protected:
  SerialDriverOn8250() : SerialDriver(UartKind::k8250) {}
};

// The divisor is 115200 / baud, so 9600 gives 12. The last row of the table, 2 baud, gives 57600,
// which still fits 16 bits. Parity 1 is odd and 3 is even: even parity, 7 data bits and 2 stop
// bits make 0x18 | 0x02 | 0x04 = 0x1E.
TEST_F(SerialDriver, SetupProgramsDivisorLineControlAndModemControl) {
  struct Case {
    uint8_t port;
    int32_t baud;
    uint8_t parity, dataBits, stopBits;
    uint16_t divisor;
    uint8_t lcr;
  };
  const Case cases[] = {
      {1, 300, 0, 8, 1, 384, 0x03}, {2, 9600, 3, 8, 1, 12, 0x1B}, {1, 115200, 1, 8, 1, 1, 0x0B},
      {1, 9600, 0, 8, 2, 12, 0x07}, {3, 2400, 0, 7, 1, 48, 0x02}, {4, 19200, 3, 7, 2, 6, 0x1E},
      {1, 2, 0, 8, 1, 57600, 0x03},  // the slowest speed whose divisor fits the latch
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "COM" << int(c.port) << " at " << c.baud);
    sim::Uart& chip = pc.Uart(c.port);
    chip.SendToUart(reinterpret_cast<const uint8_t*>("?"), 1);
    // Lets the "?" arrive at the speed still set from before, so that a byte is waiting in the
    // receiver when setup runs.
    pc.Advance(2 * chip.CharacterTime());
    // A non-zero interrupt enable value, so that a setup that cleared the register would show.
    PcOutPort(uint16_t(chip.Base() + kUartIer), kIerModemStatus);
    uart.UartSetup(c.port, c.baud, c.parity, c.dataBits, c.stopBits);
    EXPECT_EQ(chip.Divisor(), c.divisor);
    EXPECT_EQ(chip.Lcr(), c.lcr);
    EXPECT_EQ(chip.Mcr(), kMcrDtr | kMcrRts | kMcrOut2);
    EXPECT_EQ(chip.Ier(), kIerModemStatus) << "setup leaves the interrupt enable alone";
    EXPECT_EQ(chip.ReceiveQueued(), 0u) << "the byte that waited was read and dropped";
  }
  EXPECT_EQ(Transcript(), "");
}

TEST_F(SerialDriver, BaudRateOutsideTheDivisorRangeIsReportedAndChangesNothing) {
  uart.UartSetup(1, 9600, 0, 8, 1);
  // Lowers DTR and RTS after the valid setup. A rejected call that still reached the modem control
  // register would raise them again, and one that reached line control would change 0x03 to 0x1E.
  PcOutPort(0x3F8 + kUartMcr, kMcrOut2);
  const std::pair<int32_t, const char*> cases[] = {
      {0, "UART error: Interface 1 baud rate 0 not supported\r\n"},
      {-9600, "UART error: Interface 1 baud rate -9600 not supported\r\n"},
      {1, "UART error: Interface 1 baud rate 1 not supported\r\n"},
      {115201, "UART error: Interface 1 baud rate 115201 not supported\r\n"},
  };
  for (auto [baud, message] : cases) {
    // Each message is compared as the whole transcript, so the one from the previous case has to
    // go first.
    pc.Console().ClearTranscript();
    uart.UartSetup(1, baud, 3, 7, 2);
    EXPECT_EQ(Transcript(), message);
    EXPECT_EQ(pc.Uart(1).Divisor(), 12);
    EXPECT_EQ(pc.Uart(1).Lcr(), 0x03);
    EXPECT_EQ(pc.Uart(1).Mcr(), kMcrOut2);
  }
}

TEST_F(SerialDriver, ActivationWithFifoDrainsEachInterruptCompletely) {
  // IRQ 4, the line of COM1, arrives at vector 8 + 4 = 0x0C; COM2 uses IRQ 3 and vector 0x0B.
  const FarPtr biosVector = PcGetVector(0x0C);
  Activate(1);
  sim::Uart& chip = pc.Uart(1);
  EXPECT_TRUE(chip.FifoEnabled());
  EXPECT_EQ(chip.Fcr() & kFcrTriggerMask, 0xC0) << "trigger at 14 bytes";
  EXPECT_EQ(chip.Ier(), kIerReceivedData);
  EXPECT_EQ(pc.Pic().Mask(false) & 0x10, 0) << "IRQ 4 unmasked";
  EXPECT_FALSE(PcGetVector(0x0C) == biosVector);

  // The count runs on for the life of the machine, so the tests compare differences from a
  // baseline taken just before the bytes are sent.
  uint64_t eois = Eois();
  Receive(1, {'H', 'E', 'X', 'O', 'N'});
  EXPECT_EQ(Eois() - eois, 1u) << "five bytes below the trigger: one time-out interrupt";
  EXPECT_EQ(ReadAll(1), std::vector<uint8_t>({'H', 'E', 'X', 'O', 'N'}));

  eois = Eois();
  Receive(1, Counting(20));
  EXPECT_EQ(Eois() - eois, 2u) << "14 at the trigger, 6 at the time-out";
  EXPECT_EQ(ReadAll(1), Counting(20));
}

TEST_F(SerialDriverOn8250, FifoProbeFailsAndThePlainHandlerTakesEachByte) {
  Activate(1);
  sim::Uart& chip = pc.Uart(1);
  EXPECT_FALSE(chip.FifoEnabled());
  EXPECT_EQ(PcInPort(0x3F8 + kUartIir) & kIirFifosEnabled, 0);
  const uint64_t eois = Eois();
  // The values 0x80 to 0xB1 all have the top bit set, so a handler that kept seven bits would fail
  // the comparison.
  const std::vector<uint8_t> burst = Counting(50, 0x80);
  Receive(1, burst);
  EXPECT_EQ(Eois() - eois, burst.size()) << "one interrupt per byte";
  EXPECT_EQ(chip.Lsr() & kLsrOverrun, 0) << "the handler kept up at 115200 baud";
  EXPECT_EQ(ReadAll(1), burst);
}

TEST_F(SerialDriver, ReceivesInOrderWhileHeadAndTailWrap) {
  Activate(2);
  // Reading after each round keeps the ring from filling, while the positions move on: the second
  // round starts at slot 200 and wraps after 56 bytes. After 600 bytes both positions stand at 600
  // % 256 = 88.
  for (uint8_t round = 0; round < 3; ++round) {
    const std::vector<uint8_t> bytes = Counting(200, uint8_t(round * 7));
    Receive(2, bytes);
    EXPECT_EQ(ReadAll(2), bytes) << "round " << int(round);
  }
  EXPECT_EQ(uint16_t(uart.PortState(2).head), 600 % kRingSize);
  EXPECT_EQ(uart.PortState(2).tail, 600 % kRingSize);
}

TEST_F(SerialDriver, FullRingKeepsItsUnreadBytesAndDropsTheNewOne) {
  Activate(1);
  const std::vector<uint8_t> bytes = Counting(kRingSize);
  Receive(1, bytes);
  EXPECT_EQ(ReadAll(1), std::vector<uint8_t>(bytes.begin(), bytes.end() - 1))
      << "255 unread bytes fit; the 256th is dropped";
  Receive(1, {0xAB});
  EXPECT_EQ(ReadAll(1), std::vector<uint8_t>({0xAB})) << "room again once read";
}

TEST_F(SerialDriver, ReadOnAPortThatIsNotActiveFindsNothing) {
  for (uint8_t port : {0, 1, 2, 3, 4, 5}) {
    // A marker value: a read that finds nothing must return false and also leave the caller's byte
    // as it was.
    uint8_t byte = 0x77;
    EXPECT_FALSE(uart.UartReadByte(port, byte)) << "port " << int(port);
    EXPECT_EQ(byte, 0x77);
  }
  Activate(1);
  Receive(1, {1, 2});
  // Two bytes are still unread here; deactivation makes them unreachable.
  uart.UartDeactivate(1);
  uint8_t byte = 0x77;
  EXPECT_FALSE(uart.UartReadByte(1, byte));
}

TEST_F(SerialDriver, FlushDiscardsWhatWasReceived) {
  Activate(1);
  Receive(1, {1, 2, 3});
  uart.UartFlushInput(1);
  uint8_t byte = 0;
  EXPECT_FALSE(uart.UartReadByte(1, byte));
  // A byte received after the flush must come out alone, which shows that the flush leaves the
  // ring usable and its positions in step.
  Receive(1, {4});
  EXPECT_EQ(ReadAll(1), std::vector<uint8_t>({4}));
}

TEST_F(SerialDriver, MisuseIsReportedWithTheDriversOwnTexts) {
  Activate(1);
  Receive(1, {'k'});
  // The baselines are taken after the valid activation, so only the rejected calls below can
  // change heap or mask.
  const uint32_t freeBefore = PcLargestFreeBlock();
  const uint8_t maskBefore = pc.Pic().Mask(false);
  // The order of these five calls is the order of the expected lines, because the transcript is
  // compared as one string.
  uart.UartActivate(1, kRingSize, kFifoOnTrigger14);
  uart.UartActivate(3, kRingSize, kFifoOnTrigger14);
  uart.UartActivate(4, kRingSize, 0);
  uart.UartActivate(5, kRingSize, 0);
  uart.UartDeactivate(2);
  EXPECT_EQ(Transcript(),
            "UART error: Interface 1 already activated!\r\n"
            "UART error: Interface 3 not yet supported\r\n"
            "UART error: Interface 4 not yet supported\r\n"
            "UART error: Interface 5 not yet supported\r\n"
            "UART error: Interface 2 note active!\r\n");
  EXPECT_EQ(PcLargestFreeBlock(), freeBefore) << "nothing allocated";
  EXPECT_EQ(pc.Pic().Mask(false), maskBefore) << "nothing unmasked";
  EXPECT_EQ(uart.PortState(3).active, 0);
  EXPECT_EQ(ReadAll(1), std::vector<uint8_t>({'k'})) << "the active port's ring is untouched";
}

TEST_F(SerialDriver, DeactivationUndoesActivationAndReactivationStartsFresh) {
  // Vector, mask and free heap are recorded before activation, since these are the values
  // deactivation has to bring back.
  const FarPtr biosVector = PcGetVector(0x0B);
  const uint8_t maskBefore = pc.Pic().Mask(false);
  const uint32_t freeBefore = PcLargestFreeBlock();
  Activate(2);
  uart.UartDtrOn(2);
  uart.UartRtsOn(2);
  Receive(2, {9, 8, 7});
  uart.UartDeactivate(2);
  sim::Uart& chip = pc.Uart(2);
  EXPECT_EQ(chip.Ier(), 0);
  EXPECT_FALSE(chip.FifoEnabled());
  EXPECT_EQ(pc.Pic().Mask(false), maskBefore);
  EXPECT_TRUE(PcGetVector(0x0B) == biosVector);
  EXPECT_EQ(PcLargestFreeBlock(), freeBefore);
  EXPECT_EQ(chip.Mcr(), kMcrDtr | kMcrRts | kMcrOut2) << "modem lines stay as they are";

  // Activated again without another setup. The earlier bytes 9, 8, 7 must not show in the new
  // ring, so all its slots are compared with zero as well as both positions.
  uart.UartActivate(2, kRingSize, kFifoOnTrigger14);
  const UartPortState& state = uart.PortState(2);
  EXPECT_EQ(uint16_t(state.head), 0);
  EXPECT_EQ(state.tail, 0);
  EXPECT_EQ(std::vector<uint8_t>(state.ring, state.ring + kRingSize),
            std::vector<uint8_t>(kRingSize, 0));
  EXPECT_EQ(Transcript(), "");
}

TEST_F(SerialDriver, RingThatDoesNotFitEndsTheProgramWithoutHookingAnything) {
  const FarPtr biosVector = PcGetVector(0x0C);
  // Run through pc.Call because the activation does not come back normally: the failed allocation
  // ends the program, and the test goes on to inspect the machine.
  pc.Call([&] { uart.UartActivate(1, 0xFFF0, kFifoOnTrigger14); });
  EXPECT_FALSE(pc.Running()) << "a heap overflow is a run-time error";
  EXPECT_NE(Transcript().find("Runtime error 203"), std::string::npos) << Transcript();
  EXPECT_TRUE(PcGetVector(0x0C) == biosVector) << "the shutdown had no vector to put back";
  // Bit 4 still set means that IRQ 4 was never unmasked; the allocation fails before the interrupt
  // is touched.
  EXPECT_EQ(pc.Pic().Mask(false) & 0x10, 0x10);
}

TEST_F(SerialDriver, WriteWaitsForTheHoldingRegisterOnAnyPort) {
  Recorder device(pc);
  sim::Uart& chip = pc.Uart(3);  // never activated: transmitting needs only the base address
  chip.Attach(&device);
  uart.UartSetup(3, 300, 0, 8, 1);
  const Nanos character = chip.CharacterTime();
  const Nanos start = pc.Now();
  // Without a FIFO, 'a' moves to the shifter at once and 'b' takes the holding register, so 'c'
  // waits about one character time, some 33 ms at 300 baud. 'b' and 'c' are still to be sent when
  // the loop ends, hence the further time below.
  for (char c : std::string("abc")) uart.UartWriteByte(3, uint8_t(c));
  EXPECT_GE(pc.Now() - start, character) << "'c' had to wait until 'a' left the shifter";
  EXPECT_LT(pc.Now() - start, 2 * character) << "the call returns once the byte is in the UART";
  pc.Advance(3 * character);
  EXPECT_EQ(device.bytes, std::vector<uint8_t>({'a', 'b', 'c'}));
  ASSERT_EQ(device.times.size(), 3u);
  EXPECT_EQ(device.times[2] - device.times[1], character);
}

TEST_F(SerialDriver, DeactivationRightAfterWritingLosesNoByte) {
  Recorder device(pc);
  pc.Uart(1).Attach(&device);
  uart.UartSetup(1, 9600, 0, 8, 1);
  uart.UartActivate(1, kRingSize, kFifoOnTrigger14);
  for (char c : std::string("last line")) uart.UartWriteByte(1, uint8_t(c));
  uart.UartDeactivate(1);  // switches the FIFO off, which would drop what it still holds
  // Ten character times are enough for all nine bytes of the text, even if none had left before.
  pc.Advance(10 * pc.Uart(1).CharacterTime());
  EXPECT_EQ(std::string(device.bytes.begin(), device.bytes.end()), "last line");
}

TEST_F(SerialDriver, ModemLineOperationsChangeOnlyTheirBit) {
  // OUT1 and OUT2 make 0x0C. DTR adds 1 and RTS adds 2, so the value goes 0x0D, 0x0F, 0x0E. The
  // second UartDtrOff must change nothing, which rules out toggling the bit.
  PcOutPort(0x3E8 + kUartMcr, kMcrOut2 | kMcrOut1);
  sim::Uart& chip = pc.Uart(3);  // inactive: the modem lines work on any port
  uart.UartDtrOn(3);
  EXPECT_EQ(chip.Mcr(), 0x0D);
  uart.UartRtsOn(3);
  EXPECT_EQ(chip.Mcr(), 0x0F);
  uart.UartDtrOff(3);
  EXPECT_EQ(chip.Mcr(), 0x0E);
  uart.UartDtrOff(3);
  EXPECT_EQ(chip.Mcr(), 0x0E);
}

// A clean-up link installed before the driver's: it runs after the driver's shutdown and sees
// the heap as the shutdown left it.
struct EndObserver {
  CleanupLink previous{};
  bool ran = false;
  uint32_t freeAtEnd = 0;
  static void Observe(void* self) {
    auto& observer = *static_cast<EndObserver*>(self);
    observer.ran = true;
    observer.freeAtEnd = PcLargestFreeBlock();
    // Hands on to the link that was installed before this one; otherwise the chain would stop
    // here.
    if (observer.previous.routine != nullptr) observer.previous.routine(observer.previous.context);
  }
};

TEST(SerialDriverShutdown, ProgramEndDropsDtrMasksIrqsRestoresVectorsAndFreesRings) {
  sim::Machine pc;
  Host& host = pc.Begin<Host>("");
  EndObserver observer;
  // Has to come before UartInitialise: the link installed last runs first, so the driver's
  // shutdown is over when the observer measures the heap. The observer must live until pc.End()
  // has returned, as the link holds its address.
  observer.previous = PcSetCleanup(CleanupLink{&EndObserver::Observe, &observer});
  host.uart.UartInitialise();
  const FarPtr com1Vector = PcGetVector(0x0C);
  const FarPtr com2Vector = PcGetVector(0x0B);
  const uint8_t mask = pc.Pic().Mask(false);
  const uint32_t freeBefore = PcLargestFreeBlock();
  for (uint8_t port : {1, 2}) {
    host.uart.UartSetup(port, 9600, 0, 8, 1);
    host.uart.UartActivate(port, kRingSize, kFifoOnTrigger14);
  }
  host.uart.UartDtrOn(2);
  host.uart.UartRtsOn(2);
  // 0x18 is bits 3 and 4, for IRQ 3 and IRQ 4. Clear bits here prove that the masked state found
  // after the end is the work of the shutdown.
  ASSERT_EQ(pc.Pic().Mask(false) & 0x18, 0);

  pc.End();

  EXPECT_TRUE(observer.ran) << "the shutdown handed on to the link before it";
  EXPECT_EQ(observer.freeAtEnd, freeBefore) << "both rings freed";
  EXPECT_EQ(pc.Pic().Mask(false), mask) << "IRQ 4 and IRQ 3 masked again";
  EXPECT_EQ(mask & 0x18, 0x18);
  EXPECT_TRUE(PcGetVector(0x0C) == com1Vector);
  EXPECT_TRUE(PcGetVector(0x0B) == com2Vector);
  for (uint8_t port : {1, 2}) {
    SCOPED_TRACE(testing::Message() << "COM" << int(port));
    EXPECT_EQ(pc.Uart(port).Mcr(), kMcrRts | kMcrOut2) << "DTR dropped";
    EXPECT_EQ(pc.Uart(port).Ier(), 0);
    EXPECT_FALSE(pc.Uart(port).FifoEnabled());
  }
  EXPECT_EQ(pc.Console().Transcript(), "");
}

}  // namespace

namespace {

// On an active port the writer queues and returns; the transmit interrupt sends the bytes, in
// order. With interrupts disabled a full ring is emptied by polling, so the writer never waits
// for an interrupt that cannot come.
TEST_F(SerialDriver, WritesToAnActivePortAreQueuedAndSentInOrder) {
  for (const bool interruptsOff : {false, true}) {
    SCOPED_TRACE(interruptsOff ? "interrupts disabled" : "interrupts enabled");
    Recorder device(pc);
    pc.Uart(1).Attach(&device);
    uart.UartSetup(1, 9600, 0, 8, 1);
    uart.UartActivate(1, kRingSize, kFifoOnTrigger14);
    std::string text;
    // 600 bytes are more than twice the ring size, so the queue must fill and the writer must make
    // room on the way.
    for (int i = 0; i < 600; ++i) text += char('A' + i % 26);
    const sim::Nanos start = pc.Now();
    if (interruptsOff) PcDisableInterrupts();
    for (size_t i = 0; i < 100; ++i) uart.UartWriteByte(1, uint8_t(text[i]));
    // At 9600 baud a hundred bytes need a hundred character times on the line. Less than ten spent
    // here shows that the calls did not wait for them.
    const sim::Nanos queued = pc.Now() - start;
    for (size_t i = 100; i < text.size(); ++i) uart.UartWriteByte(1, uint8_t(text[i]));
    if (interruptsOff) PcEnableInterrupts();
    if (!interruptsOff) {
      EXPECT_LT(queued, 10 * pc.Uart(1).CharacterTime()) << "a hundred bytes only queued";
    }
    // No time is advanced between this call and the comparison, so deactivation itself has to wait
    // until everything queued is on the line.
    uart.UartDeactivate(1);
    EXPECT_EQ(std::string(device.bytes.begin(), device.bytes.end()), text);
  }
}

}  // namespace

namespace {

// Three bytes stay below the FIFO's trigger level of 14: the receive interrupt takes them only
// after the character time-out, unless the reader takes what the receiver holds.
TEST_F(SerialDriver, WaitingInputIsTakenBeforeTheFifoTimeOut) {
  uart.UartSetup(2, 9600, 0, 8, 1);
  uart.UartActivate(2, kRingSize, kFifoOnTrigger14);
  const uint8_t bytes[] = {'J', 'O', 'Y'};
  pc.Uart(2).SendToUart(bytes, sizeof bytes);
  // The three bytes take three character times. A 16550 raises its time-out about four character
  // times after the last byte, so after four in all it is still ahead.
  pc.Advance(4 * pc.Uart(2).CharacterTime());  // all three in, the time-out not yet reached
  uint8_t byte = 0;
  EXPECT_FALSE(uart.UartReadByte(2, byte)) << "still in the FIFO";
  // Moves the bytes from the receiver into the ring, where UartReadByte finds them without an
  // interrupt.
  uart.UartTakeWaitingInput(2);
  std::string taken;
  while (uart.UartReadByte(2, byte)) taken += char(byte);
  EXPECT_EQ(taken, "JOY");
}

}  // namespace
