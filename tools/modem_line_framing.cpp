// The null-modem byte stream: data bytes and FFh escapes.
#include "tools/modem_line_framing.h"

namespace zordev {

namespace {

constexpr uint8_t kEscape = 0xFF;
constexpr uint8_t kReportRts = 0x01;  // the guest's RTS; in our reports, the guest's CTS
constexpr uint8_t kReportDtr = 0x02;  // the guest's DTR; in our reports, the guest's DSR

}  // namespace

void FrameDecoder::Feed(const uint8_t* bytes, size_t count, std::vector<uint8_t>& data) {
  for (size_t i = 0; i < count; ++i) {
    const uint8_t byte = bytes[i];
    if (framing_ == Framing::kTransparent) {
      data.push_back(byte);
    } else if (!escape_ && byte == kEscape) {
      escape_ = true;
    } else if (!escape_) {
      data.push_back(byte);
    } else {
      escape_ = false;
      if (byte == kEscape) {
        data.push_back(kEscape);
      } else {
        control_ = ModemControl{(byte & kReportRts) != 0, (byte & kReportDtr) != 0};
      }
    }
  }
}

void FrameDecoder::Reset() {
  escape_ = false;
  control_.reset();
}

void AppendData(Framing framing, uint8_t byte, std::vector<uint8_t>& out) {
  out.push_back(byte);
  if (framing == Framing::kModemLines && byte == kEscape) out.push_back(kEscape);
}

void AppendModemStatus(bool cts, bool dsr, std::vector<uint8_t>& out) {
  out.push_back(kEscape);
  out.push_back(uint8_t((cts ? kReportRts : 0) | (dsr ? kReportDtr : 0)));
}

}  // namespace zordev
