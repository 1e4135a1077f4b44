// The host serial bridge: termios and modem lines for serial devices, loopback TCP, the polling.
#include "devices/host_serial.h"

#include <arpa/inet.h>    // htonl, htons
#include <fcntl.h>        // open, O_NONBLOCK
#include <netinet/in.h>   // sockaddr_in, INADDR_LOOPBACK
#include <netinet/tcp.h>  // TCP_NODELAY
#include <poll.h>         // poll, to bound the wait for a connection
#include <sys/ioctl.h>    // TIOCMBIS, TIOCMBIC, TIOCMGET
#include <sys/socket.h>   // socket, connect, send
#include <unistd.h>       // read, write, close

#include <array>
#include <cerrno>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <utility>

#include "pc/uart_regs.h"

namespace dev {

namespace {

// Mark and space parity ("stick" parity) where termios has it.
#ifdef CMSPAR
constexpr tcflag_t kStickParity = CMSPAR;
#else
constexpr tcflag_t kStickParity = 0;
#endif

// The UART's own flow is the program's business: the host driver must not pace it by RTS/CTS.
#ifdef CRTSCTS
constexpr tcflag_t kHardwareFlowControl = CRTSCTS;
#else
constexpr tcflag_t kHardwareFlowControl = 0;
#endif

struct StandardSpeed {
  uint32_t baud;
  speed_t speed;
};
constexpr StandardSpeed kStandardSpeeds[] = {{300, B300},     {600, B600},      {1200, B1200},
                                             {1800, B1800},   {2400, B2400},    {4800, B4800},
                                             {9600, B9600},   {19200, B19200},  {38400, B38400},
                                             {57600, B57600}, {115200, B115200}};

// Bytes the bridge lets queue on the wire towards the UART. It reads no more from the host
// until the UART has taken them, so a fast sender is held back by the host's own buffers.
constexpr size_t kWireBacklog = 256;
// Transmitted bytes kept while the host takes none. The line has no flow control: a far end that
// reads nothing for this long loses what comes after.
constexpr size_t kHostBacklogLimit = 64 * 1024;
// How long a connection to the loopback port may take before it counts as refused.
constexpr int kConnectTimeoutMs = 2000;

bool WouldBlock() {
  return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}

tcflag_t DataBitsFlag(uint8_t lcr) {
  constexpr std::array<tcflag_t, 4> kSizes = {CS5, CS6, CS7, CS8};
  return kSizes[lcr & kLcrWordLengthMask];
}

// LCR bit 3 enables parity, bit 4 selects even, bit 5 makes it stick: the parity bit is then
// the inverse of bit 4 (mark for "odd", space for "even"), which is what CMSPAR does with PARODD.
tcflag_t ParityFlags(uint8_t lcr) {
  if ((lcr & kLcrParityEnable) == 0) return 0;
  tcflag_t flags = PARENB;
  if ((lcr & kLcrEvenParity) == 0) flags |= PARODD;
  if ((lcr & kLcrStickParity) != 0) flags |= kStickParity;
  return flags;
}

// A non-blocking file descriptor the link owns: the reads, writes and errors common to all.
class DescriptorLink : public HostLink {
 public:
  DescriptorLink(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}
  ~DescriptorLink() override { ::close(fd_); }
  DescriptorLink(const DescriptorLink&) = delete;
  DescriptorLink& operator=(const DescriptorLink&) = delete;

  size_t Write(const uint8_t* data, size_t count) override {
    if (!open_) return 0;
    const ssize_t written = WriteSome(data, count);
    return Transferred(written);
  }

  size_t Read(uint8_t* buffer, size_t capacity) override {
    if (!open_) return 0;
    const ssize_t got = ::read(fd_, buffer, capacity);
    if (got == 0) open_ = false;  // end of file: the far end has closed
    return Transferred(got);
  }

  bool Open() const override { return open_; }

 protected:
  int Fd() const { return fd_; }

  [[noreturn]] void Fail(const std::string& what, int error = errno) const {
    throw std::runtime_error("host serial bridge: " + what + " " + name_ + ": " +
                             std::strerror(error));
  }

 private:
  virtual ssize_t WriteSome(const uint8_t* data, size_t count) { return ::write(fd_, data, count); }

  // Any error but "try again" means the far end has gone: EIO when a pseudo-terminal's other side
  // closed or a device was unplugged, EPIPE or ECONNRESET on a connection.
  size_t Transferred(ssize_t result) {
    if (result >= 0) return size_t(result);
    if (!WouldBlock()) open_ = false;
    return 0;
  }

  int fd_;
  std::string name_;
  bool open_ = true;
};

// A serial device or pseudo-terminal: raw bytes, line settings by termios, modem lines by ioctl.
// A pseudo-terminal has no modem lines; the ioctls then fail with ENOTTY or EINVAL and are left.
class SerialDeviceLink : public DescriptorLink {
 public:
  using DescriptorLink::DescriptorLink;

  // No echo, no line editing, no translation of any byte; the modem lines do not hang it up.
  void MakeRaw() {
    termios settings = Settings();
    cfmakeraw(&settings);
    settings.c_cflag |= CLOCAL | CREAD;
    settings.c_cflag &= ~kHardwareFlowControl;
    Apply(settings);
  }

  void SetLine(uint32_t baud, uint8_t lcr) override {
    if (!Open()) return;
    termios settings = Settings();
    SetTermiosLine(settings, baud, lcr);
    Apply(settings);
  }

  void SetModemControl(bool dtr, bool rts) override {
    if (!Open()) return;
    SetModemBits(TIOCM_DTR, dtr);
    SetModemBits(TIOCM_RTS, rts);
  }

  // A device that has gone away drives none of its inputs.
  std::optional<ModemStatusLines> ModemStatus() override {
    if (!Open()) return hasModemLines_ ? std::optional(ModemStatusLines{}) : std::nullopt;
    int bits = 0;
    if (!hasModemLines_ || ::ioctl(Fd(), TIOCMGET, &bits) != 0) {
      NoteModemLinesMissing();
      return std::nullopt;
    }
    return ModemStatusLines{(bits & TIOCM_CTS) != 0, (bits & TIOCM_DSR) != 0,
                            (bits & TIOCM_RNG) != 0, (bits & TIOCM_CAR) != 0};
  }

 private:
  termios Settings() const {
    termios settings{};
    if (::tcgetattr(Fd(), &settings) != 0) Fail("cannot read the line settings of");
    return settings;
  }

  void Apply(const termios& settings) const {
    if (::tcsetattr(Fd(), TCSANOW, &settings) != 0) Fail("cannot set the line of");
  }

  void SetModemBits(int bit, bool on) {
    if (!hasModemLines_ || ::ioctl(Fd(), on ? TIOCMBIS : TIOCMBIC, &bit) == 0) return;
    NoteModemLinesMissing();
  }

  // ENOTTY and EINVAL: a terminal without modem lines. Anything else is a real failure.
  void NoteModemLinesMissing() {
    if (!hasModemLines_) return;
    if (errno != ENOTTY && errno != EINVAL) Fail("cannot reach the modem lines of");
    hasModemLines_ = false;
  }

  bool hasModemLines_ = true;
};

sockaddr_in LoopbackAddress(uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// A TCP connection on loopback: bytes only. A write to a closed connection must not raise SIGPIPE.
class LoopbackTcpLink : public DescriptorLink {
 public:
  using DescriptorLink::DescriptorLink;

  void Connect(uint16_t port) {
    const sockaddr_in address = LoopbackAddress(port);
    if (::connect(Fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
      if (errno != EINPROGRESS) Fail("cannot connect to");
      AwaitConnection();
    }
    SendEachByteAtOnce();
  }

  // Each byte goes out as it is transmitted, not gathered into segments.
  void SendEachByteAtOnce() {
    const int on = 1;
    if (::setsockopt(Fd(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on) != 0) Fail("cannot set up");
  }

 private:
  // The connection is under way: it is refused, accepted or given up after the time-out.
  void AwaitConnection() {
    pollfd waiting{Fd(), POLLOUT, 0};
    const int ready = ::poll(&waiting, 1, kConnectTimeoutMs);
    if (ready < 0) Fail("cannot connect to");
    if (ready == 0) Fail("cannot connect to", ETIMEDOUT);
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(Fd(), SOL_SOCKET, SO_ERROR, &error, &length) != 0) Fail("cannot connect to");
    if (error != 0) Fail("cannot connect to", error);
  }

  ssize_t WriteSome(const uint8_t* data, size_t count) override {
    return ::send(Fd(), data, count, MSG_NOSIGNAL);
  }
};

// The listening socket and the connection of the current peer, when there is one.
class ListeningTcpLink : public ListeningLink {
 public:
  ListeningTcpLink(int listener, uint16_t port) : listener_(listener), port_(port) {}
  ~ListeningTcpLink() override { ::close(listener_); }
  ListeningTcpLink(const ListeningTcpLink&) = delete;
  ListeningTcpLink& operator=(const ListeningTcpLink&) = delete;

  // Unplugged, the line swallows what is sent.
  size_t Write(const uint8_t* data, size_t count) override {
    if (!PeerConnected()) return count;
    const size_t written = peer_->Write(data, count);
    return DropPeerIfGone() ? count : written;
  }

  size_t Read(uint8_t* buffer, size_t capacity) override {
    if (!PeerConnected()) return 0;
    const size_t got = peer_->Read(buffer, capacity);
    DropPeerIfGone();
    return got;
  }

  bool Open() const override { return true; }
  uint16_t Port() const override { return port_; }
  uint64_t ConnectionsAccepted() const override { return accepted_; }

  bool PeerConnected() override {
    if (peer_ == nullptr) Accept();
    return peer_ != nullptr;
  }

 private:
  void Accept() {
    const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;  // nobody waiting (or the attempt was given up on the way)
    const std::string name = "the peer on 127.0.0.1:" + std::to_string(port_);
    peer_ = std::make_unique<LoopbackTcpLink>(fd, name);
    peer_->SendEachByteAtOnce();
    ++accepted_;
  }

  bool DropPeerIfGone() {
    if (peer_->Open()) return false;
    peer_.reset();
    return true;
  }

  int listener_;
  uint16_t port_;
  std::unique_ptr<LoopbackTcpLink> peer_;
  uint64_t accepted_ = 0;
};

}  // namespace

// ---- Opening the host end ----

std::unique_ptr<HostLink> OpenSerialDevice(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    throw std::runtime_error("host serial bridge: cannot open " + path + ": " +
                             std::strerror(errno));
  }
  auto link = std::make_unique<SerialDeviceLink>(fd, path);
  link->MakeRaw();
  return link;
}

std::unique_ptr<HostLink> ConnectLoopback(uint16_t port) {
  const std::string name = "127.0.0.1:" + std::to_string(port);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    throw std::runtime_error("host serial bridge: no socket for " + name + ": " +
                             std::strerror(errno));
  }
  auto link = std::make_unique<LoopbackTcpLink>(fd, name);
  link->Connect(port);
  return link;
}

std::unique_ptr<ListeningLink> ListenLoopback(uint16_t port) {
  const std::string name = "127.0.0.1:" + std::to_string(port);
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    throw std::runtime_error("host serial bridge: no socket for " + name + ": " +
                             std::strerror(errno));
  }
  sockaddr_in address = LoopbackAddress(port);
  socklen_t length = sizeof address;
  auto* generic = reinterpret_cast<sockaddr*>(&address);
  // A port whose last peer has just gone can be listened on again at once.
  const int on = 1;
  if (::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on) != 0 ||
      ::bind(fd, generic, length) != 0 || ::listen(fd, 1) != 0 ||
      ::getsockname(fd, generic, &length) != 0) {
    const int error = errno;
    ::close(fd);
    throw std::runtime_error("host serial bridge: cannot listen on " + name + ": " +
                             std::strerror(error));
  }
  return std::make_unique<ListeningTcpLink>(fd, ntohs(address.sin_port));
}

// ---- Line settings ----

speed_t NearestSpeed(uint32_t baud) {
  for (size_t i = 0; i + 1 < std::size(kStandardSpeeds); ++i) {
    const uint64_t low = kStandardSpeeds[i].baud;
    const uint64_t high = kStandardSpeeds[i + 1].baud;
    // Below the geometric mean of the two neighbours, the lower one is nearer.
    if (uint64_t(baud) * baud < low * high) return kStandardSpeeds[i].speed;
  }
  return kStandardSpeeds[std::size(kStandardSpeeds) - 1].speed;
}

void SetTermiosLine(termios& settings, uint32_t baud, uint8_t lcr) {
  if (baud != 0) {
    cfsetispeed(&settings, NearestSpeed(baud));
    cfsetospeed(&settings, NearestSpeed(baud));
  }
  settings.c_cflag &= ~(CSIZE | CSTOPB | PARENB | PARODD | kStickParity);
  settings.c_cflag |= DataBitsFlag(lcr) | ParityFlags(lcr);
  if ((lcr & kLcrTwoStopBits) != 0) settings.c_cflag |= CSTOPB;  // 1.5 with 5 data bits
}

// ---- The bridge ----

HostSerialBridge::HostSerialBridge(sim::Uart& uart, std::unique_ptr<HostLink> link)
    : uart_(uart), link_(std::move(link)) {
  uart_.Attach(this);
  ReadModemStatus();
}

// Unplugged, the bridge drives no input any more.
HostSerialBridge::~HostSerialBridge() {
  if (uart_.Attached() != this) return;
  uart_.Attach(nullptr);
  if (status_) uart_.SetModemStatusLines(false, false, false, false);
}

void HostSerialBridge::Poll() {
  FlushToHost();
  ReceiveFromHost();
  ReadModemStatus();
}

void HostSerialBridge::PollEvery(sim::Machine& machine, sim::Nanos interval) {
  if (interval == 0) throw std::invalid_argument("host serial bridge: a poll interval of 0");
  pollLease_ = std::make_shared<char>();
  ScheduleNextPoll(machine, interval, pollLease_);
}

// Each poll holds the lease weakly: it neither runs nor schedules another once the bridge is gone
// or PollEvery has started a new chain.
void HostSerialBridge::ScheduleNextPoll(sim::Machine& machine, sim::Nanos interval,
                                        std::weak_ptr<void> lease) {
  machine.ScheduleAfter(interval, [this, &machine, interval, lease] {
    if (lease.expired()) return;
    Poll();
    ScheduleNextPoll(machine, interval, lease);
  });
}

void HostSerialBridge::OnByteTransmitted(uint8_t byte) {
  if (toHost_.size() < kHostBacklogLimit) toHost_.push_back(byte);
  FlushToHost();
}

// In loopback the chip holds its outputs inactive.
void HostSerialBridge::OnModemControl(uint8_t mcr) {
  const bool lines = (mcr & kMcrLoopback) == 0;
  link_->SetModemControl(lines && (mcr & kMcrDtr) != 0, lines && (mcr & kMcrRts) != 0);
}

void HostSerialBridge::OnLineSettings(uint32_t baud, uint8_t lcr) {
  link_->SetLine(baud, lcr);
}

void HostSerialBridge::FlushToHost() {
  if (toHost_.empty()) return;
  const size_t written = link_->Write(toHost_.data(), toHost_.size());
  toHost_.erase(toHost_.begin(), toHost_.begin() + ptrdiff_t(written));
  if (!link_->Open()) toHost_.clear();  // nobody is there to take them
}

void HostSerialBridge::ReceiveFromHost() {
  if (uart_.WireQueued() >= kWireBacklog) return;
  std::array<uint8_t, kWireBacklog> buffer;
  const size_t got = link_->Read(buffer.data(), kWireBacklog - uart_.WireQueued());
  if (got > 0) uart_.SendToUart(buffer.data(), got);
}

void HostSerialBridge::ReadModemStatus() {
  const std::optional<ModemStatusLines> now = link_->ModemStatus();
  if (!now || now == status_) return;
  status_ = now;
  uart_.SetModemStatusLines(now->cts, now->dsr, now->ri, now->dcd);
}

}  // namespace dev
