// How a serial line travels over a TCP connection to an emulator's null-modem port: either as the
// data bytes alone (transparent), or with the modem lines as escapes in the byte stream.
//
// With modem lines, FFh introduces a pair: FF FF is the data byte FFh, FF xx any other xx is a
// modem line report. The emulator reports its own RTS as bit 0 and DTR as bit 1 (bit 2: a break);
// the far end's report sets the emulated port's CTS from bit 0 and DSR from bit 1, as a
// null-modem cable crosses RTS to CTS and DTR to DSR. DCD and RI do not travel.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace zordev {

enum class Framing { kTransparent, kModemLines };

// The guest's modem control outputs as its last report gave them.
struct ModemControl {
  bool rts = false, dtr = false;
  bool operator==(const ModemControl&) const = default;
};

// Splits what arrives from the guest into data bytes and modem line reports. An escape may be
// cut between two reads: its first byte is kept for the next.
class FrameDecoder {
 public:
  explicit FrameDecoder(Framing framing) : framing_(framing) {}

  // Appends the data bytes among `bytes` to `data`; a modem line report replaces Control().
  void Feed(const uint8_t* bytes, size_t count, std::vector<uint8_t>& data);
  // The last report; nothing before the first (and always nothing when transparent).
  const std::optional<ModemControl>& Control() const { return control_; }
  // A new connection: nothing pending, no report yet.
  void Reset();

 private:
  Framing framing_;
  bool escape_ = false;  // an FFh arrived; the next byte says what it means
  std::optional<ModemControl> control_;
};

// Appends one data byte for the guest (FFh doubled when the modem lines travel).
void AppendData(Framing framing, uint8_t byte, std::vector<uint8_t>& out);

// Appends the report that sets the guest's CTS and DSR.
void AppendModemStatus(bool cts, bool dsr, std::vector<uint8_t>& out);

}  // namespace zordev
