// The device server: the null-modem framing, its options and scripts, and the doubles served to
// a peer that connects as the emulator does.
#include "tools/device_server.h"

#include <arpa/inet.h>  // htonl, htons
#include <gtest/gtest.h>
#include <netinet/in.h>  // sockaddr_in
#include <poll.h>        // poll
#include <sys/socket.h>  // socket, connect, accept4
#include <unistd.h>      // read, write, close

#include <chrono>
#include <functional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "tools/device_script.h"
#include "tools/device_server_options.h"
#include "tools/modem_line_framing.h"

namespace {

using Bytes = std::vector<uint8_t>;
using zordev::Framing;

// ---- Framing ----

TEST(FrameDecoder, SplitsDataFromModemLineReports) {
  // Control is empty as long as no report has been decoded, so the first two cases expect nullopt
  // rather than a report with both lines off. In a report bit 0 sets the first member, RTS, and
  // bit 1 the second, DTR: 02h gives {false, true}. 04h has neither bit, yet still counts as a
  // report and gives {false, false}.
  const struct {
    const char* what;
    Framing framing;
    Bytes in;
    Bytes data;
    std::optional<zordev::ModemControl> control;
  } cases[] = {
      {"transparent: every byte is data",
       Framing::kTransparent,
       {0x41, 0xFF, 0x03},
       {0x41, 0xFF, 0x03},
       std::nullopt},
      {"a doubled FFh is one data byte",
       Framing::kModemLines,
       {0x41, 0xFF, 0xFF, 0x42},
       {0x41, 0xFF, 0x42},
       std::nullopt},
      {"FF 03: RTS and DTR",
       Framing::kModemLines,
       {0xFF, 0x03},
       {},
       zordev::ModemControl{true, true}},
      {"the last report counts",
       Framing::kModemLines,
       {0xFF, 0x03, 0x58, 0xFF, 0x02},
       {0x58},
       zordev::ModemControl{false, true}},
      {"a break bit leaves RTS and DTR off",
       Framing::kModemLines,
       {0xFF, 0x04},
       {},
       zordev::ModemControl{false, false}},
  };
  // A fresh decoder for every case keeps a pending FFh or an earlier report from leaking into the
  // next one.
  for (const auto& c : cases) {
    zordev::FrameDecoder decoder(c.framing);
    Bytes data;
    decoder.Feed(c.in.data(), c.in.size(), data);
    EXPECT_EQ(data, c.data) << c.what;
    EXPECT_EQ(decoder.Control(), c.control) << c.what;
  }
}

// The decoder has to carry an FFh from one Feed to the next, because a TCP read may end anywhere.
// The first read leaves an FFh pending. The second read's first FFh completes the pair and yields
// one data byte, and its second FFh is pending again. The 01h that follows is therefore a report,
// RTS on and DTR off, and adds nothing to the data.
TEST(FrameDecoder, AnEscapeCutBetweenTwoReadsAndANewConnection) {
  zordev::FrameDecoder decoder(Framing::kModemLines);
  Bytes data;
  const uint8_t first[] = {0x41, 0xFF}, second[] = {0xFF, 0xFF}, third[] = {0x01};
  decoder.Feed(first, 2, data);
  decoder.Feed(second, 2, data);
  EXPECT_EQ(data, (Bytes{0x41, 0xFF}));
  decoder.Feed(third, 1, data);  // the FFh left over from the second read introduced this
  EXPECT_EQ(decoder.Control(), (zordev::ModemControl{true, false}));
  // This read leaves an FFh pending once more. After Reset the same 01h that was a report above
  // arrives as plain data, and the earlier report is gone too, so a new connection starts with no
  // known line state.
  decoder.Feed(first, 2, data);
  decoder.Reset();
  decoder.Feed(third, 1, data);
  EXPECT_EQ(data, (Bytes{0x41, 0xFF, 0x41, 0x01})) << "a reset forgets the pending FFh";
  EXPECT_EQ(decoder.Control(), std::nullopt);
}

// All five calls append to the same buffer, so the expected bytes read in call order: a doubled
// FFh with modem lines, a single one when transparent, 20h unchanged, then the two status reports.
// In a status report the first argument, CTS, is bit 0 and the second, DSR, is bit 1.
TEST(Framing, DataAndStatusForTheGuest) {
  Bytes out;
  zordev::AppendData(Framing::kModemLines, 0xFF, out);
  zordev::AppendData(Framing::kTransparent, 0xFF, out);
  zordev::AppendData(Framing::kModemLines, 0x20, out);
  zordev::AppendModemStatus(true, false, out);
  zordev::AppendModemStatus(false, true, out);
  EXPECT_EQ(out, (Bytes{0xFF, 0xFF, 0xFF, 0x20, 0xFF, 0x01, 0xFF, 0x02}));
}

// ---- Options ----

TEST(ServedLine, DeviceAndEndpoint) {
  // The port cases sit at the edges of the range. Port 0 is accepted for a listening line and
  // leaves the choice to the system, while a line that connects needs a port from 1 up, as the
  // next test shows.
  const struct {
    const char* text;
    zorpc::LineDevice device;
    zordev::Endpoint::Kind kind;
    uint16_t port;
  } cases[] = {
      {"fe-lcd:16x2@5000", zorpc::LineDevice::kFeLcd, zordev::Endpoint::kListen, 5000},
      {"gamepad@0", zorpc::LineDevice::kGamepad, zordev::Endpoint::kListen, 0},
      {"switch-box@connect:7000", zorpc::LineDevice::kSwitchBox, zordev::Endpoint::kConnect, 7000},
      {"address-lcd@65535", zorpc::LineDevice::kAddressLcd, zordev::Endpoint::kListen, 65535},
  };
  for (const auto& c : cases) {
    const zordev::ServedLine line = zordev::ParseServedLine(c.text);
    EXPECT_EQ(line.device.device, c.device) << c.text;
    EXPECT_EQ(line.endpoint.kind, c.kind) << c.text;
    EXPECT_EQ(line.endpoint.port, c.port) << c.text;
  }
  EXPECT_EQ(zordev::ParseServedLine("fe-lcd:16x2@1").device.width, 16);
}

TEST(ServedLine, BadValuesSayWhatIsWrong) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"fe-lcd", "says no port"},
      {"host:/dev/ttyS0@5000", "is no device to serve"},
      {"tcp:4000@5000", "is no device to serve"},
      {"printer@5000", "is no serial device"},
      {"gamepad@70000", "from 0 to 65535"},
      {"gamepad@connect:0", "from 1 to 65535"},
      {"gamepad@", "from 0 to 65535"},
  };
  // Parsing reports a bad value by throwing std::invalid_argument. The check looks for a fragment,
  // so the wording around it may change. An empty port, as in "gamepad@", gets the same range
  // message as one that is too large.
  for (const auto& c : cases) {
    try {
      zordev::ParseServedLine(c.text);
      ADD_FAILURE() << c.text << " was taken";
    } catch (const std::invalid_argument& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.text << ": " << error.what();
    }
  }
}

// An option's value may follow as the next argument or after an equals sign; COM1 and COM3 cover
// both forms. Lines are indexed from 0, so COM1 is lines[0], and the skipped COM2 stays in its
// slot as kNone.
TEST(ServerOptions, LinesFramingScriptAndTheirErrors) {
  const zordev::DeviceServerOptions options = zordev::ParseServerOptions(
      {"--com1", "fe-lcd@0", "--com3=switch-box@0", "--modem-lines", "--script", "-"});
  EXPECT_EQ(options.server.lines[0].device.device, zorpc::LineDevice::kFeLcd);
  EXPECT_EQ(options.server.lines[1].device.device, zorpc::LineDevice::kNone);
  EXPECT_EQ(options.server.lines[2].device.device, zorpc::LineDevice::kSwitchBox);
  EXPECT_EQ(options.server.framing, Framing::kModemLines);
  EXPECT_EQ(options.script, "-");
  const struct {
    std::vector<std::string> arguments;
    const char* message;
  } bad[] = {{{}, "no line to serve"},
             {{"--com5", "gamepad@0"}, "unknown option '--com5'"},
             {{"--com2", "gamepad"}, "--com2: 'gamepad' says no port"},
             {{"--com1", "gamepad@0", "--modem-lines=yes"}, "--modem-lines takes no value"},
             {{"--com1", "gamepad@0", "--await-limit", "soon"}, "no time"}};
  for (const auto& c : bad) {
    try {
      zordev::ParseServerOptions(c.arguments);
      ADD_FAILURE() << c.message << ": taken";
    } catch (const zorpc::UsageError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
}

// ---- Scripts ----

zordev::ServedLines LcdAndGamepad() {
  // The script tests rely on this arrangement: an LCD on COM1, a gamepad adapter on COM2 and
  // nothing on COM3. A script line that names no port can be resolved when one served line fits
  // it, and is refused when several do.
  zordev::ServedLines lines;
  lines[0] = zordev::ParseServedLine("fe-lcd@0");
  lines[1] = zordev::ParseServedLine("gamepad@0");
  return lines;
}

TEST(ServerScript, OwnLinesAndDeviceLinesInTheirOrder) {
  std::istringstream text(
      "# a session\n"
      "await connected COM1\n"
      "await started\n"
      "press Play\n"
      "wait 300ms\n"
      "release all\n"
      "await lcd \"Track 2\"   # the LCD is on COM1\n"
      "await gone COM1\n"
      "lcd\n"
      "received COM1\n");
  const zordev::ServerScript script = zordev::ParseServerScript(text, LcdAndGamepad());
  ASSERT_EQ(script.size(), 9u);
  // Steps keep the number of their text line, counted from 1. The opening comment makes no step
  // but is counted, so ten lines give nine steps, numbered 2 to 10.
  std::vector<int> numbers;
  for (const zordev::ServerStep& step : script) numbers.push_back(step.line);
  EXPECT_EQ(numbers, (std::vector<int>{2, 3, 4, 5, 6, 7, 8, 9, 10}));
  EXPECT_EQ(script[0].condition, zordev::ServerStep::kConnected);
  EXPECT_EQ(script[1].condition, zordev::ServerStep::kStarted);
  // The script names no port here. COM2 is filled in because it holds the one gamepad adapter; in
  // the same way "await lcd" gets port 1 below.
  EXPECT_EQ(script[1].port, 2);
  EXPECT_EQ(script[2].device.kind, zorpc::Step::kPress);
  EXPECT_EQ(script[3].device.duration, 300 * sim::kMillisecond);
  EXPECT_EQ(script[5].text, "Track 2");
  EXPECT_EQ(script[5].port, 1);
  EXPECT_EQ(script[6].condition, zordev::ServerStep::kGone);
  EXPECT_EQ(script[8].kind, zordev::ServerStep::kReceived);
}

TEST(ServerScript, BadLinesNameTheirNumber) {
  const struct {
    const char* text;
    const char* message;
  } cases[] = {
      {"wait 1s\nrun PINSTAT 1\n", "line 2: this line needs a PC"},
      {"await lcd\n", "line 1: await lcd needs one \"TEXT\""},
      {"\nawait soon\n", "line 2: await connected, gone, started or lcd"},
      {"await connected\n", "line 1: several lines could be meant; name one"},
      {"received COM3\n", "line 1: COM3 serves no device"},
      {"await started COM1\n", "line 1: COM1 serves no gamepad adapter"},
      {"await gone COM2 now\n", "line 1: 'now' is too much here"},
      {"\n\nswitch DCD closed\n", "line 3:"},
  };
  for (const auto& c : cases) {
    std::istringstream text(c.text);
    try {
      zordev::ParseServerScript(text, LcdAndGamepad());
      ADD_FAILURE() << c.text << ": taken";
    } catch (const zorpc::ScriptError& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos)
          << c.text << ": " << error.what();
    }
  }
}

// ---- Serving: a peer plays the emulator ----

// A TCP connection the test holds, non-blocking.
class Peer {
 public:
  // The peer takes ownership of the descriptor and closes it in its destructor. Copying is deleted
  // because two owners would close the same descriptor twice, possibly after the system had reused
  // its number.
  explicit Peer(int fd) : fd_(fd) {}
  ~Peer() { Close(); }
  Peer(const Peer&) = delete;
  Peer& operator=(const Peer&) = delete;

  static int ConnectTo(uint16_t port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    // On a non-blocking socket EINPROGRESS means the connection is still being set up, which is no
    // error. Send waits for the socket to become writable before it uses it.
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
      throw std::runtime_error("cannot connect");
    }
    return fd;
  }

  static sockaddr_in Loopback(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
  }

  void Send(const Bytes& bytes) {
    pollfd writable{fd_, POLLOUT, 0};
    // A pending connect makes the socket writable once it has finished; the wait is limited to two
    // seconds. The ASSERT macros return from the enclosing function and need it to be void, so a
    // failure here ends Send but not the calling test.
    ASSERT_EQ(::poll(&writable, 1, 2000), 1);
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), ssize_t(bytes.size()));
  }

  // Everything that has arrived since the last call.
  Bytes Take() {
    uint8_t buffer[512];
    ssize_t got;
    // The loop ends when read gives 0, the other side having closed, or -1, which is what a
    // non-blocking socket returns when nothing is waiting. On a blocking descriptor the last read
    // would hang the test.
    while ((got = ::read(fd_, buffer, sizeof buffer)) > 0)
      arrived_.insert(arrived_.end(), buffer, buffer + got);
    Bytes taken;
    taken.swap(arrived_);
    return taken;
  }

  // Setting the descriptor to -1 makes a second call harmless, so the destructor may follow an
  // explicit Close.
  void Close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
  Bytes arrived_;
};

// Serves until `done` holds, for at most a few seconds.
bool ServeUntil(zordev::DeviceServer& server, const std::function<bool()>& done) {
  // The server makes progress while ServeFor runs, so the tests wait by serving in short slices
  // instead of sleeping. The condition is checked before each slice and before the deadline, so
  // one that already holds serves nothing. It may run many times: a condition that calls Take must
  // keep the bytes it still needs. The steady clock keeps the limit independent of changes to the
  // system time.
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    zordev::ServeFor(server, sim::kMillisecond);
  }
  return true;
}

bool Contains(const Bytes& bytes, const Bytes& part) {
  return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// The line goes into slot 0, which the server addresses as port 1, so the tests below use Port(1),
// Lcd(1) and the like. The other lines keep their defaults.
zordev::ServerOptions Serving(const char* com1, Framing framing) {
  zordev::ServerOptions options;
  options.lines[0] = zordev::ParseServedLine(com1);
  options.framing = framing;
  return options;
}

TEST(DeviceServer, TheLcdShowsWhatTheGuestSendsAndTheGuestMayComeAgain) {
  zordev::DeviceServer server(Serving("fe-lcd:16x2@0", Framing::kModemLines));
  // The line asks for port 0, so the number the system picked has to be read back before a peer
  // can connect.
  const uint16_t port = server.Port(1)->Port();
  EXPECT_EQ(server.Describe(1), "COM1 fe-lcd:16x2 listening on 127.0.0.1:" + std::to_string(port));
  {
    Peer guest(Peer::ConnectTo(port));
    guest.Send({0xFF, 0x03, 0xFE, 0x58, 'H', 'i', 0xFF, 0xFF});
    // Eight bytes are sent but five count as received: FF 03 is a report and is taken out, and the
    // doubled FFh becomes one byte. FE 58 H i FF remains.
    ASSERT_TRUE(ServeUntil(server, [&] { return server.Port(1)->Received().size() == 5; }));
    EXPECT_EQ(server.Describe(1).substr(server.Describe(1).size() - 11), ", connected");
  }
  // The guest's destructor has closed its end, but the server notices this while serving. Waiting
  // for it before connecting again keeps the two connections apart.
  ASSERT_TRUE(ServeUntil(server, [&] { return !server.Port(1)->Connected(); }));
  Peer again(Peer::ConnectTo(port));
  again.Send({'!'});
  ASSERT_TRUE(ServeUntil(
      server, [&] { return server.Devices().Lcd(1)->Row(1).find('!') != std::string::npos; }));
  // Both the received bytes and the LCD's contents outlive the connection: the "!" from the second
  // guest follows the first guest's five bytes and lands in the fourth column.
  EXPECT_EQ(server.Port(1)->Received(), (Bytes{0xFE, 0x58, 'H', 'i', 0xFF, '!'}));
  EXPECT_EQ(server.Devices().Lcd(1)->Row(1).substr(0, 4), "Hi\xFF!");
  EXPECT_EQ(server.Port(1)->Connections(), 2u);
}

TEST(DeviceServer, TheSwitchBoxAnswersTheGuestsDtrThroughCtsAndDsr) {
  zordev::DeviceServer server(Serving("switch-box@0", Framing::kModemLines));
  // The DSR switch is closed before the guest connects, so the first report shows that a closed
  // switch alone does not raise the line. Once DTR is on, the same switch gives FF 02, and closing
  // CTS as well gives FF 03.
  server.Devices().Switches(1)->SetClosed(dev::SwitchPin::kDsr, true);
  Peer guest(Peer::ConnectTo(server.Port(1)->Port()));
  Bytes reports;
  ASSERT_TRUE(ServeUntil(server, [&] {
    const Bytes got = guest.Take();
    reports.insert(reports.end(), got.begin(), got.end());
    return !reports.empty();
  }));
  EXPECT_EQ(reports, (Bytes{0xFF, 0x00})) << "without DTR the box has no power";
  guest.Send({0xFF, 0x02});  // DTR on
  ASSERT_TRUE(ServeUntil(server, [&] { return Contains(guest.Take(), {0xFF, 0x02}); }));
  server.Devices().Switches(1)->SetClosed(dev::SwitchPin::kCts, true);
  ASSERT_TRUE(ServeUntil(server, [&] { return Contains(guest.Take(), {0xFF, 0x03}); }));
}

TEST(DeviceServer, TheGamepadAdapterStartsAndReportsToAGuestItConnectsTo) {
  // The emulator listens here; the server connects to it.
  const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  // Binding to port 0 lets the system choose. getsockname then writes the chosen port into the
  // address, in network byte order, hence the ntohs below. Listening has to begin before the
  // server tries to connect, or the connection would be refused.
  sockaddr_in address = Peer::Loopback(0);
  socklen_t length = sizeof address;
  ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), length), 0);
  ASSERT_EQ(::listen(listener, 1), 0);
  ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
  const std::string endpoint = "gamepad@connect:" + std::to_string(ntohs(address.sin_port));
  zordev::DeviceServer server(Serving(endpoint.c_str(), Framing::kTransparent));
  // The system completes the connection through the listener's backlog, so the server can be
  // connected before accept4 is called. Accepting first could block the thread that has to drive
  // the server.
  ASSERT_TRUE(ServeUntil(server, [&] { return server.Port(1)->Connected(); }));
  Peer guest(::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC));
  ::close(listener);
  guest.Send({'\r', 'H', 'E', 'X', ' ', 'O', 'N', '\r'});
  ASSERT_TRUE(ServeUntil(server, [&] { return server.Devices().Gamepad(1)->Started(); }));
  server.Devices().Gamepad(1)->Press(dev::PadButton::kPlay);
  // TCP may deliver the packet in pieces, so the bytes are gathered across calls until a full
  // packet's length is there. The comparison then also fails if more than one packet has arrived.
  Bytes packet;
  ASSERT_TRUE(ServeUntil(server, [&] {
    const Bytes got = guest.Take();
    packet.insert(packet.end(), got.begin(), got.end());
    return packet.size() >= dev::GamepadAdapter::kPacketLength;
  }));
  EXPECT_EQ(packet, server.Devices().Gamepad(1)->LastPacket());
}

}  // namespace
