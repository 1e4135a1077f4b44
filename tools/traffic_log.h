// What the devices on the serial lines received, with virtual times: for the 'traffic' command.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pc/sim/machine.h"
#include "pc/sim/uart.h"

namespace zorpc {

// Sits between a UART and the device on its line: records each byte the UART sends as it reaches
// the device, and passes everything on unchanged. On a gamepad adapter's line it also reads the
// bytes as the adapter does (at 9600 baud, 8N1) and keeps the commands, each ended by CR.
class TrafficTap : public sim::SerialLine {
 public:
  struct Byte {
    uint8_t value;
    sim::Nanos when;           // when it left the UART's shifter, which is when the device has it
    sim::Nanos characterTime;  // at the line's speed then
  };
  struct Command {
    std::string text;  // without the CR
    sim::Nanos when;   // when its CR arrived
  };

  // Puts itself between `uart` and the device attached to it now (or nothing).
  TrafficTap(sim::Machine& pc, sim::Uart& uart, bool adapterCommands);
  ~TrafficTap() override;
  TrafficTap(const TrafficTap&) = delete;
  TrafficTap& operator=(const TrafficTap&) = delete;

  // What arrived since the last call, taken out of the log.
  std::vector<Byte> TakeBytes();
  std::vector<Command> TakeCommands();
  bool ReadsCommands() const { return adapterCommands_; }
  sim::SerialLine* Device() const { return device_; }  // what the tap passes everything on to

  void OnByteTransmitted(uint8_t byte) override;
  void OnModemControl(uint8_t mcr) override;
  void OnLineSettings(uint32_t baud, uint8_t lcr) override;

 private:
  void ReadAsAdapter(uint8_t byte);

  sim::Machine& pc_;
  sim::Uart& uart_;
  sim::SerialLine* device_;
  bool adapterCommands_;
  std::vector<Byte> bytes_;
  std::vector<Command> commands_;
  std::string partial_;  // a command whose CR has not come yet
};

// The bytes as lines of hex, each with the virtual time of its first byte: bytes that followed
// each other without a pause (within one and a half character times) share a line, 16 at most.
// Then, when `commands` is given, the commands. An empty log says "nothing".
std::string TrafficText(int port, const std::vector<TrafficTap::Byte>& bytes,
                        const std::vector<TrafficTap::Command>* commands);

// A virtual time as seconds with six decimals: "12.000250s".
std::string TimeText(sim::Nanos when);

}  // namespace zorpc
