// What a device on the simulated PC's I/O bus answers to.
#pragma once

#include <cstdint>

namespace sim {

class PortDevice {
 public:
  virtual ~PortDevice() = default;
  virtual uint8_t In(uint16_t port) = 0;
  virtual void Out(uint16_t port, uint8_t value) = 0;
  // True when reading `port` now would leave the device as it is (no flag cleared, no byte
  // taken), so the read may be told apart from a change (Machine::NoteRead). False is always safe.
  virtual bool ReadChangesNothing(uint16_t /*port*/) const { return false; }
};

}  // namespace sim
