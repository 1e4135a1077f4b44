// The host serial bridge: bytes both ways over a pseudo-terminal and TCP, termios, modem lines.
#include "devices/host_serial.h"

#include <arpa/inet.h>  // htonl
#include <fcntl.h>      // open, O_NONBLOCK
#include <gtest/gtest.h>
#include <netinet/in.h>  // sockaddr_in
#include <poll.h>        // poll, to bound the wait for a connection
#include <stdlib.h>      // posix_openpt, grantpt, unlockpt, ptsname
#include <sys/socket.h>  // socket, bind, listen, accept4
#include <termios.h>     // tcgetattr
#include <unistd.h>      // read, write, close

#include <chrono>
#include <cstdio>
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "pc/sim/machine.h"
#include "pc/sim/uart.h"
#include "pc/uart_regs.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Drives COM1 of a simulated PC through its registers while a bridge carries the bytes to and from
// a host link, and compares both ends. Two clocks are at work: the UART and the scheduled polls
// move in virtual time, and the kernel moves data in real time, so the tests repeat small steps
// until a result appears or a limit passes. The fixtures differ in the link: real far ends of
// three kinds, a pseudo-terminal for the line settings, or a fake whose state the test holds. The
// bridge takes over the link, and the test keeps the other end.
constexpr uint8_t kLcr8N1 = 0x03;  // 8 data bits, 1 stop bit, no parity
// Limits real time, not machine time; it is reached only when something fails to arrive.
constexpr auto kWallLimit = std::chrono::seconds(5);

// Every byte value, `rounds` times over.
Bytes EveryByteValue(int rounds = 1) {
  Bytes bytes;
  for (int round = 0; round < rounds; ++round) {
    for (int value = 0; value < 256; ++value) bytes.push_back(uint8_t(value));
  }
  return bytes;
}

// Repeats `step` until `done` holds, for at most a few seconds of wall-clock time: the kernel
// moves bytes between the two ends of a pseudo-terminal or a connection in its own time.
bool Eventually(const std::function<bool()>& done, const std::function<void()>& step) {
  const auto deadline = std::chrono::steady_clock::now() + kWallLimit;
  while (!done()) {
    // The condition is tested before the deadline, so a result that comes during the last step
    // still counts.
    if (std::chrono::steady_clock::now() > deadline) return false;
    step();
    std::this_thread::sleep_for(std::chrono::microseconds(100));
  }
  return true;
}

// A descriptor the test owns.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  ~Descriptor() { Close(); }
  // The source is left at -1, so that only one object closes the descriptor.
  Descriptor(Descriptor&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  // After the swap the other object holds the old descriptor and closes it when it is destroyed.
  Descriptor& operator=(Descriptor&& other) noexcept {
    std::swap(fd_, other.fd_);
    return *this;
  }
  int Get() const { return fd_; }
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    // Marks the descriptor as closed. A second close, by the destructor for instance, could
    // otherwise hit an unrelated file that has been given the same number.
    fd_ = -1;
  }

 private:
  int fd_;
};

// The other end of the bridged line as the test holds it: the master of a pseudo-terminal whose
// slave the bridge opens, the accepted side of the bridge's loopback connection, or a connection
// the test makes to the port the bridge listens on.
enum class FarEndKind { kPseudoTerminal, kLoopbackTcp, kListeningTcp };

struct FarEnd {
  Descriptor fd;                        // non-blocking
  // The fixtures pass it on to the bridge, so tests work through fd after that.
  std::unique_ptr<dev::HostLink> link;  // the bridge's end
  std::string slavePath;                // the pseudo-terminal's slave
};

FarEnd PseudoTerminalPair() {
  FarEnd far;
  // Non-blocking, because AppendAvailable reads until nothing is left and would hang otherwise.
  // O_NOCTTY keeps the terminal from becoming the controlling one of the test process.
  far.fd = Descriptor(::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK));
  // The slave can be opened only after grantpt and unlockpt, so both come before OpenSerialDevice.
  if (far.fd.Get() < 0 || ::grantpt(far.fd.Get()) != 0 || ::unlockpt(far.fd.Get()) != 0) {
    throw std::runtime_error("no pseudo-terminal");
  }
  // ptsname returns a static buffer that a later call overwrites; the string keeps a copy.
  far.slavePath = ::ptsname(far.fd.Get());
  far.link = dev::OpenSerialDevice(far.slavePath);
  return far;
}

// A listener on an ephemeral loopback port; `listening` false leaves it bound but deaf, so a
// connection to it is refused.
Descriptor LoopbackSocket(uint16_t& port, bool listening) {
  Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  // The port stays 0, which lets the kernel choose a free one at bind; getsockname then tells
  // which it was.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  if (socket.Get() < 0 || ::bind(socket.Get(), generic, length) != 0 ||
      (listening && ::listen(socket.Get(), 1) != 0) ||
      ::getsockname(socket.Get(), generic, &length) != 0) {
    throw std::runtime_error("no loopback socket");
  }
  port = ntohs(address.sin_port);
  return socket;
}

FarEnd LoopbackConnection() {
  uint16_t port = 0;
  const Descriptor listener = LoopbackSocket(port, true);
  FarEnd far;
  // One thread can play both sides, because the kernel completes the connection in the listener's
  // queue before accept4 is called.
  far.link = dev::ConnectLoopback(port);
  // accept4 on this blocking listener could wait for ever; poll limits the wait to two seconds.
  pollfd waiting{listener.Get(), POLLIN, 0};
  if (::poll(&waiting, 1, 2000) != 1) throw std::runtime_error("the bridge did not connect");
  // The accepted socket is independent of the listener, which closes when this function returns.
  far.fd = Descriptor(::accept4(listener.Get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
  if (far.fd.Get() < 0) throw std::runtime_error("no connection accepted");
  return far;
}

// A connection from the test to 127.0.0.1:`port`, non-blocking once made.
Descriptor ConnectTo(uint16_t port) {
  Descriptor socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The socket becomes non-blocking only after the connect; a non-blocking connect would return
  // before the connection is made.
  if (socket.Get() < 0 ||
      ::connect(socket.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
      ::fcntl(socket.Get(), F_SETFL, O_NONBLOCK) != 0) {
    throw std::runtime_error("cannot connect to port " + std::to_string(port));
  }
  return socket;
}

FarEnd ConnectionToListener() {
  FarEnd far;
  std::unique_ptr<dev::ListeningLink> listening = dev::ListenLoopback(0);
  // The port is read before the move below leaves the local pointer empty.
  far.fd = ConnectTo(listening->Port());
  far.link = std::move(listening);
  return far;
}

FarEnd MakeFarEnd(FarEndKind kind) {
  switch (kind) {
    case FarEndKind::kPseudoTerminal:
      return PseudoTerminalPair();
    case FarEndKind::kLoopbackTcp:
      return LoopbackConnection();
    case FarEndKind::kListeningTcp:
      return ConnectionToListener();
  }
  // Reached only with a value outside the enumeration.
  throw std::logic_error("no such far end");
}

const char* NameOf(FarEndKind kind) {
  // The order must be that of the enumerators, since the value is the index.
  const char* const names[] = {"PseudoTerminal", "LoopbackTcp", "ListeningTcp"};
  return names[size_t(kind)];
}

// GoogleTest finds this function by its name and prints the parameter with it; without it a
// failure would show a bare number.
void PrintTo(FarEndKind kind, std::ostream* out) {
  *out << NameOf(kind);
}

// The result becomes part of the test name, so it may contain only letters, digits and
// underscores.
std::string FarEndName(const testing::TestParamInfo<FarEndKind>& info) {
  return NameOf(info.param);
}

void AppendAvailable(int fd, Bytes& into) {
  uint8_t buffer[512];
  ssize_t got;
  // Ends at 0, when the other side has closed, and at -1, when nothing is waiting on the
  // non-blocking descriptor.
  while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
    into.insert(into.end(), buffer, buffer + got);
}

void WriteAll(int fd, const Bytes& bytes) {
  size_t done = 0;
  ASSERT_TRUE(Eventually([&] { return done == bytes.size(); },
                         [&] {
                           // A write may take only part of the data, or nothing while the buffer
                           // is full; done moves on by what was taken, and the next step continues
                           // there.
                           const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
                           if (n > 0) done += size_t(n);
                         }));
}

// COM1 driven through its registers as a program drives it.
class Com1 {
 protected:
  void Out(uint16_t offset, uint8_t value) { pc.OutPort(uint16_t(uart.Base() + offset), value); }
  uint8_t In(uint16_t offset) { return pc.InPort(uint16_t(uart.Base() + offset)); }

  void ProgramLine(uint16_t divisor, uint8_t lcr) {
    // With this bit set the first two registers are the divisor latch. It has to be cleared again
    // before data is sent, or the bytes would go into the divisor.
    Out(kUartLcr, kLcrDlab);  // open the divisor latch
    Out(kUartDivisorLow, uint8_t(divisor));
    Out(kUartDivisorHigh, uint8_t(divisor >> 8));
    Out(kUartLcr, lcr);  // close the latch: data bits, stop bits and parity
  }

  void Transmit(const Bytes& bytes) {
    for (const uint8_t byte : bytes) {
      // A byte written before the holding register is empty could replace one not yet sent. Ten
      // milliseconds are ample: a character takes about 1 ms at 9600 baud.
      ASSERT_TRUE(pc.AdvanceUntil([&] { return (In(kUartLsr) & kLsrThrEmpty) != 0; },
                                  10 * sim::kMillisecond));
      Out(kUartData, byte);
    }
    // An empty holding register is not enough at the end; this bit waits until the shifter has
    // sent the last byte too.
    ASSERT_TRUE(pc.AdvanceUntil([&] { return (In(kUartLsr) & kLsrTransmitterEmpty) != 0; },
                                10 * sim::kMillisecond));
  }

  // Lets a millisecond of virtual time pass and takes what the receiver holds then.
  void ReceiveStep(Bytes& into) {
    // At 115200 baud about 11.5 characters arrive in a millisecond, fewer than the 16 that an
    // enabled FIFO holds, so none is overrun between two steps.
    pc.Advance(sim::kMillisecond);
    while ((In(kUartLsr) & kLsrDataReady) != 0) into.push_back(In(kUartData));
  }

  sim::Machine pc;
  // Refers into pc, which must therefore be declared before it.
  sim::Uart& uart = pc.Uart(1);
};

// ---- Bytes both ways, for each kind of far end ----

class BridgedLine : public testing::TestWithParam<FarEndKind>, protected Com1 {
 protected:
  BridgedLine() {
    bridge.PollEvery(pc);
    ProgramLine(1, kLcr8N1);  // 115200 baud
    Out(kUartFcr, kFcrEnable | kFcrClearReceive | kFcrClearTransmit);
  }

  // Declared before bridge, which takes its link from here. Destruction runs the other way, so the
  // bridge goes first, while the far end and the UART still exist.
  FarEnd far = MakeFarEnd(GetParam());
  dev::HostSerialBridge bridge{uart, std::move(far.link)};
};

TEST_P(BridgedLine, WhatTheProgramTransmitsArrivesAtTheFarEndExactly) {
  // All 256 values include carriage return, Ctrl-C and XON/XOFF, which a terminal that is not raw
  // would translate or swallow.
  const Bytes sent = EveryByteValue();
  Transmit(sent);
  Bytes arrived;
  // The result is not checked, because after a time-out the comparison below fails and shows which
  // bytes came.
  Eventually([&] { return arrived.size() >= sent.size(); },
             [&] { AppendAvailable(far.fd.Get(), arrived); });
  EXPECT_EQ(arrived, sent);
  EXPECT_EQ(bridge.PendingToHost(), 0u);
}

TEST_P(BridgedLine, WhatTheFarEndSendsReachesTheReceiverExactly) {
  const Bytes sent = EveryByteValue(4);
  // The machine does not advance during this call, so the 1024 bytes first wait on the host side
  // and are then fetched by the polls.
  WriteAll(far.fd.Get(), sent);
  Bytes received;
  Eventually([&] { return received.size() >= sent.size(); }, [&] { ReceiveStep(received); });
  EXPECT_EQ(received, sent);
}

INSTANTIATE_TEST_SUITE_P(FarEnds, BridgedLine,
                         testing::Values(FarEndKind::kPseudoTerminal, FarEndKind::kLoopbackTcp,
                                         FarEndKind::kListeningTcp),
                         FarEndName);

// A far end the bridge opened or connected to: once it has gone the link is closed for good.
class OneWayLine : public BridgedLine {};

// The listening kind is left out: its link stays open when a peer leaves, so this condition would
// never come true.
TEST_P(OneWayLine, AFarEndThatGoesAwayEndsTheExchange) {
  EXPECT_TRUE(bridge.Connected());
  far.fd.Close();
  EXPECT_TRUE(
      Eventually([&] { return !bridge.Connected(); }, [&] { pc.Advance(sim::kMillisecond); }));
  // Transmitting must still finish without a far end, and the bytes must not pile up in the
  // bridge.
  Transmit({'g', 'o', 'n', 'e'});  // lost on the line, as with a cable pulled out
  EXPECT_EQ(bridge.PendingToHost(), 0u);
}

INSTANTIATE_TEST_SUITE_P(FarEnds, OneWayLine,
                         testing::Values(FarEndKind::kPseudoTerminal, FarEndKind::kLoopbackTcp),
                         FarEndName);

// ---- A port listened on: peers come and go ----

// Polls `link` until `done` or the wall-clock limit, reading what arrives into `into`.
bool PollUntil(dev::ListeningLink& link, Bytes& into, const std::function<bool()>& done) {
  return Eventually(done, [&] {
    uint8_t buffer[64];
    const size_t got = link.Read(buffer, sizeof buffer);
    into.insert(into.end(), buffer, buffer + got);
  });
}

TEST(ListeningLink, WithoutAPeerTheLineSwallowsWhatIsWritten) {
  const std::unique_ptr<dev::ListeningLink> link = dev::ListenLoopback(0);
  EXPECT_NE(link->Port(), 0);
  EXPECT_FALSE(link->PeerConnected());
  const uint8_t lost[] = {'l', 'o', 's', 't'};
  // The full count is reported although nobody receives the bytes, so a caller has no backlog to
  // keep for a later peer.
  EXPECT_EQ(link->Write(lost, sizeof lost), sizeof lost);
  uint8_t buffer[8];
  EXPECT_EQ(link->Read(buffer, sizeof buffer), 0u);
  EXPECT_TRUE(link->Open());

  const Descriptor peer = ConnectTo(link->Port());
  // The step is empty, as asking the link is enough; the peer's connection is noticed in the
  // kernel's own time.
  ASSERT_TRUE(Eventually([&] { return link->PeerConnected(); }, [] {}));
  const uint8_t kept[] = {'k', 'e', 'p', 't'};
  EXPECT_EQ(link->Write(kept, sizeof kept), sizeof kept);
  Bytes arrived;
  Eventually([&] { return arrived.size() >= 4; }, [&] { AppendAvailable(peer.Get(), arrived); });
  EXPECT_EQ(arrived, (Bytes{'k', 'e', 'p', 't'})) << "nothing written before the peer came";
}

TEST(ListeningLink, APeerThatLeavesMakesRoomForTheNext) {
  const std::unique_ptr<dev::ListeningLink> link = dev::ListenLoopback(0);
  Bytes received;
  for (const uint8_t mark : {uint8_t('1'), uint8_t('2')}) {
    Descriptor peer = ConnectTo(link->Port());
    WriteAll(peer.Get(), {mark});
    // Remembers the length, so that the wait ends at the byte of this peer and not at one that
    // came earlier.
    const size_t before = received.size();
    ASSERT_TRUE(PollUntil(*link, received, [&] { return received.size() > before; }));
    peer.Close();
    // The link must notice the first departure before the second peer connects; otherwise the two
    // could overlap and the test would not show a reuse.
    ASSERT_TRUE(PollUntil(*link, received, [&] { return !link->PeerConnected(); }))
        << "peer " << mark << " did not leave";
  }
  EXPECT_EQ(received, (Bytes{'1', '2'}));
  EXPECT_EQ(link->ConnectionsAccepted(), 2u);
  EXPECT_TRUE(link->Open());
}

// ---- Line settings ----

// The settings of the slave as any process that opens it sees them.
termios SlaveSettings(const std::string& path) {
  // The settings belong to the terminal and not to a descriptor, so a fresh open of the slave sees
  // what the bridge has set.
  const Descriptor slave(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
  termios settings{};
  if (slave.Get() < 0 || ::tcgetattr(slave.Get(), &settings) != 0) {
    throw std::runtime_error("cannot read the settings of " + path);
  }
  return settings;
}

class BridgeOnPseudoTerminal : public testing::Test, protected Com1 {
 protected:
  FarEnd far = PseudoTerminalPair();
  dev::HostSerialBridge bridge{uart, std::move(far.link)};
};

// A Linux pseudo-terminal keeps the speed, CSTOPB and PARODD it is given but forces CS8 and
// clears PARENB, so data bits and parity enable are checked on SetTermiosLine below.
TEST_F(BridgeOnPseudoTerminal, TheSlaveFollowsTheUartRegisters) {
  const struct {
    const char* line;
    uint16_t divisor;
    uint8_t lcr;
    speed_t speed;
    bool twoStopBits, oddParity;
  } cases[] = {{"9600 8N1", 12, kLcr8N1, B9600, false, false},
               {"2400 7E2", 48, 0x02 | kLcrTwoStopBits | kLcrParityEnable | kLcrEvenParity, B2400,
                true, false},
               {"115200 8O1", 1, kLcr8N1 | kLcrParityEnable, B115200, false, true}};
  for (const auto& c : cases) {
    // Nothing advances the machine between these register writes and the look at the slave, so the
    // bridge must follow the writes without waiting for a poll.
    ProgramLine(c.divisor, c.lcr);
    const termios settings = SlaveSettings(far.slavePath);
    EXPECT_EQ(cfgetospeed(&settings), c.speed) << c.line;
    EXPECT_EQ(cfgetispeed(&settings), c.speed) << c.line;
    EXPECT_EQ((settings.c_cflag & CSTOPB) != 0, c.twoStopBits) << c.line;
    EXPECT_EQ((settings.c_cflag & PARODD) != 0, c.oddParity) << c.line;
  }
}

TEST_F(BridgeOnPseudoTerminal, TheSlaveIsRawAndIgnoresTheModemLines) {
  const termios settings = SlaveSettings(far.slavePath);
  // Any of these flags would hold input until a line is complete, echo it, or turn control
  // characters into signals.
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ISIG), 0u);
  EXPECT_EQ(settings.c_iflag & (ICRNL | IXON | ISTRIP), 0u);
  EXPECT_EQ(settings.c_oflag & OPOST, 0u);
  // CLOCAL makes the terminal ignore the carrier line, and CREAD lets it receive at all.
  EXPECT_EQ(settings.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
}

TEST(SetTermiosLine, DataStopAndParityBitsFollowTheLineControlRegister) {
  constexpr tcflag_t kLineBits = CSIZE | CSTOPB | PARENB | PARODD | CMSPAR;
  // With stick parity the even bit selects the fixed level. Clear, it means mark, which termios
  // writes as PARODD with CMSPAR; set, it means space, which is CMSPAR alone. Without parity
  // enabled neither bit has an effect.
  const struct {
    const char* line;
    uint8_t lcr;
    tcflag_t expected;
  } cases[] = {
      {"5N1", 0x00, CS5},
      {"6N1", 0x01, CS6},
      {"7N2", 0x02 | kLcrTwoStopBits, CS7 | CSTOPB},
      {"8N1", 0x03, CS8},
      {"7E1", 0x02 | kLcrParityEnable | kLcrEvenParity, CS7 | PARENB},
      {"8O1", 0x03 | kLcrParityEnable, CS8 | PARENB | PARODD},
      {"8M1", 0x03 | kLcrParityEnable | kLcrStickParity, CS8 | PARENB | PARODD | CMSPAR},
      {"8S1", 0x03 | kLcrParityEnable | kLcrEvenParity | kLcrStickParity, CS8 | PARENB | CMSPAR},
      {"stick bit without parity", 0x03 | kLcrStickParity | kLcrEvenParity, CS8},
      {"break and latch bits", 0x03 | kLcrBreak | kLcrDlab, CS8},
  };
  for (const auto& c : cases) {
    termios settings{};
    // Starts with every line bit set, so an implementation that only adds bits would fail.
    settings.c_cflag = kLineBits | CREAD;  // whatever was set before must go
    dev::SetTermiosLine(settings, 9600, c.lcr);
    EXPECT_EQ(settings.c_cflag & kLineBits, c.expected) << c.line;
    EXPECT_NE(settings.c_cflag & CREAD, 0u) << c.line << ": other bits stay";
  }
}

TEST(SetTermiosLine, AnUnprogrammedDivisorLeavesTheSpeed) {
  termios settings{};
  cfsetospeed(&settings, B4800);
  cfsetispeed(&settings, B4800);
  // A rate of 0 means that there is no divisor yet. Passing it on would matter, since B0 asks a
  // terminal to hang up.
  dev::SetTermiosLine(settings, 0, kLcr8N1);
  EXPECT_EQ(cfgetospeed(&settings), speed_t(B4800));
  dev::SetTermiosLine(settings, 19200, kLcr8N1);
  EXPECT_EQ(cfgetospeed(&settings), speed_t(B19200));
  EXPECT_EQ(cfgetispeed(&settings), speed_t(B19200));
}

TEST(NearestSpeed, RatesTermiosLacksBecomeTheNearestStandardOne) {
  const struct {
    uint32_t baud;
    speed_t speed;
  } cases[] = {
      {1, B300},         {110, B300},       {300, B300},     {1200, B1200},   {1500, B1800},
      {2000, B1800},     {3490, B4800},     {3840, B4800},   {7000, B9600},   {7680, B9600},
      {9600, B9600},     {14400, B19200},   {16457, B19200}, {28800, B38400}, {57600, B57600},
      {115200, B115200}, {230400, B115200},
  };
  // Nearness goes by ratio and not by difference: 3490 is 1090 above 2400 and 1310 below 4800, yet
  // it becomes 4800, because 4800 / 3490 = 1.38 is less than 3490 / 2400 = 1.45. Rates beyond the
  // ends of the range become 300 or 115200.
  for (const auto& c : cases) EXPECT_EQ(dev::NearestSpeed(c.baud), c.speed) << c.baud;
}

// ---- Modem lines and the backlog, on a link the test plays ----

// What the bridge did to its link, and what the link answers.
struct FakeLinkState {
  // When false, Write takes nothing and returns 0, as a host with a full buffer does.
  bool accepting = true;
  Bytes written;
  std::deque<uint8_t> toRead;
  bool dtr = false, rts = false;
  // Empty until a test sets it: the link then has no modem inputs to report.
  std::optional<dev::ModemStatusLines> status;
};

class FakeLink : public dev::HostLink {
 public:
  explicit FakeLink(FakeLinkState& state) : state_(state) {}
  size_t Write(const uint8_t* data, size_t count) override {
    if (!state_.accepting) return 0;
    state_.written.insert(state_.written.end(), data, data + count);
    return count;
  }
  size_t Read(uint8_t* buffer, size_t capacity) override {
    size_t got = 0;
    for (; got < capacity && !state_.toRead.empty(); ++got) {
      buffer[got] = state_.toRead.front();
      state_.toRead.pop_front();
    }
    return got;
  }
  bool Open() const override { return true; }
  void SetModemControl(bool dtr, bool rts) override {
    state_.dtr = dtr;
    state_.rts = rts;
  }
  std::optional<dev::ModemStatusLines> ModemStatus() override { return state_.status; }

 private:
  // A reference to state that the test owns, because the link itself belongs to the bridge and
  // dies with it.
  FakeLinkState& state_;
};

class BridgeOnFakeLink : public testing::Test, protected Com1 {
 protected:
  // Declared before bridge so that it outlives the link that refers to it.
  FakeLinkState link;
  // Held by pointer so that a test can destroy the bridge while the machine runs on.
  std::unique_ptr<dev::HostSerialBridge> bridge =
      std::make_unique<dev::HostSerialBridge>(uart, std::make_unique<FakeLink>(link));
};

TEST_F(BridgeOnFakeLink, DtrAndRtsReachTheLinkExceptInLoopback) {
  const struct {
    uint8_t mcr;
    bool dtr, rts;
  } cases[] = {{kMcrDtr, true, false},
               {kMcrRts | kMcrOut2, false, true},
               {kMcrDtr | kMcrRts | kMcrOut1 | kMcrOut2, true, true},
               {kMcrDtr | kMcrRts | kMcrLoopback, false, false},
               {0, false, false}};
  for (const auto& c : cases) {
    // In loopback mode a UART disconnects its outputs from the line, so both must read as lowered
    // there even though their bits are set.
    Out(kUartMcr, c.mcr);
    EXPECT_EQ(link.dtr, c.dtr) << "MCR " << int(c.mcr);
    EXPECT_EQ(link.rts, c.rts) << "MCR " << int(c.mcr);
  }
}

TEST_F(BridgeOnFakeLink, ModemStatusInputsArriveAtEachPollAndGoWithTheBridge) {
  constexpr uint8_t kInputs = kMsrCts | kMsrDsr | kMsrRi | kMsrDcd;
  bridge->PollEvery(pc);
  link.status = dev::ModemStatusLines{.cts = true, .dcd = true};
  pc.Advance(2 * sim::kMillisecond);
  // Reading this register clears its change bits, so one value is kept and used for both checks.
  const uint8_t first = In(kUartMsr);
  EXPECT_EQ(first & kInputs, kMsrCts | kMsrDcd);
  EXPECT_EQ(first & (kMsrDeltaCts | kMsrDeltaDcd), kMsrDeltaCts | kMsrDeltaDcd);
  link.status = dev::ModemStatusLines{.dsr = true, .ri = true};
  pc.Advance(2 * sim::kMillisecond);
  EXPECT_EQ(In(kUartMsr) & kInputs, kMsrDsr | kMsrRi);
  // Destroyed while a poll is still scheduled. The bridge must detach from the UART and release
  // the inputs that it had raised.
  bridge.reset();
  pc.Advance(2 * sim::kMillisecond);  // the scheduled poll finds no bridge and does nothing
  EXPECT_EQ(uart.Attached(), nullptr);
  EXPECT_EQ(In(kUartMsr) & kInputs, 0);
}

TEST_F(BridgeOnFakeLink, BytesTheHostCannotTakeWaitForTheNextPoll) {
  ProgramLine(12, kLcr8N1);
  link.accepting = false;
  // Completes although the host takes nothing, since the bridge keeps the bytes in order.
  Transmit({'a', 'b', 'c'});
  EXPECT_EQ(bridge->PendingToHost(), 3u);
  EXPECT_TRUE(link.written.empty());
  link.accepting = true;
  // PollEvery is not used in this test, so this call is what tries the backlog again.
  bridge->Poll();
  EXPECT_EQ(link.written, (Bytes{'a', 'b', 'c'}));
  EXPECT_EQ(bridge->PendingToHost(), 0u);
}

TEST_F(BridgeOnFakeLink, AFastSenderIsHeldBackUntilTheUartTakesItsBytes) {
  ProgramLine(1, kLcr8N1);  // 115200 baud
  Out(kUartFcr, kFcrEnable);
  const Bytes sent = EveryByteValue(4);
  link.toRead.assign(sent.begin(), sent.end());
  bridge->Poll();
  EXPECT_GT(uart.WireQueued(), 0u);
  const size_t left = link.toRead.size();
  EXPECT_GT(left, 0u);
  // No virtual time has passed since the first poll, so the UART has taken nothing and the link
  // must not be read again.
  bridge->Poll();
  EXPECT_EQ(link.toRead.size(), left) << "nothing more is read before the UART takes any";
  bridge->PollEvery(pc);
  Bytes received;
  // The 1024 bytes need about 89 ms at 115200 baud; the limit of 1000 steps, a second of machine
  // time, only stops a transfer that hangs.
  for (int step = 0; step < 1000 && received.size() < sent.size(); ++step) ReceiveStep(received);
  EXPECT_EQ(received, sent);
}

// ---- Errors ----

std::string MessageOf(const std::function<void()>& open) {
  try {
    open();
  } catch (const std::runtime_error& error) {
    return error.what();
  }
  // This text contains neither a path nor a port, so a call that wrongly succeeds fails the search
  // in the caller.
  return "(nothing thrown)";
}

TEST(HostSerialBridgeErrors, NameThePathOrThePort) {
  const std::string missing = "/nonexistent/ttyZ9";
  EXPECT_NE(MessageOf([&] { dev::OpenSerialDevice(missing); }).find("cannot open " + missing),
            std::string::npos);

  // A writable array, because mkstemp replaces the six X characters with the name it has chosen.
  char plainFile[] = "/tmp/host_serial_test_XXXXXX";
  const Descriptor file(::mkstemp(plainFile));
  ASSERT_GE(file.Get(), 0);
  // The file exists and can be opened, so the refusal has to come from its not being a terminal.
  const std::string notATerminal = MessageOf([&] { dev::OpenSerialDevice(plainFile); });
  ::unlink(plainFile);
  EXPECT_NE(notATerminal.find(plainFile), std::string::npos) << notATerminal;

  uint16_t port = 0;
  // Stays bound until the test ends, so no other process can start listening on the port and
  // accept the connection.
  const Descriptor deaf = LoopbackSocket(port, false);
  const std::string refused = MessageOf([&] { dev::ConnectLoopback(port); });
  EXPECT_NE(refused.find("cannot connect to 127.0.0.1:" + std::to_string(port)), std::string::npos)
      << refused;

  uint16_t taken = 0;
  // Must live beyond the next call, because its hold on the port is what makes that call fail.
  const Descriptor listener = LoopbackSocket(taken, true);
  const std::string busy = MessageOf([&] { dev::ListenLoopback(taken); });
  EXPECT_NE(busy.find("cannot listen on 127.0.0.1:" + std::to_string(taken)), std::string::npos)
      << busy;
}

}  // namespace
