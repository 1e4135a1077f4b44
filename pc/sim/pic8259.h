// Model of the PC's two cascaded 8259 interrupt controllers (edge triggered, fixed priorities).
#pragma once

#include <cstdint>

#include "pc/sim/port_device.h"

namespace sim {

// Not a PortDevice itself (Pic8259Ports is the pair on the bus): with no virtual functions, the
// machine's test of the INT output on every platform operation is a plain load.
class Pic8259Pair {
 public:
  Pic8259Pair();

  // The state the BIOS leaves: vector bases 08h and 70h, slave on IRQ 2, IRQ 3, 4, 5 and 7 and
  // the whole slave masked.
  void Reset();

  // A device drives interrupt request line `irq` (0 to 15). A rising edge latches a request; a
  // line that falls before the CPU acknowledged it withdraws the request.
  void SetIrqLine(uint8_t irq, bool level);

  // The master's INT output to the CPU: up once a request is unmasked and above every level in
  // service, and down again only at the acknowledge or when a mask hides the request. A request
  // withdrawn in between leaves it up, and the acknowledge then finds nothing to give.
  bool HasDeliverable() const { return interruptOutput_; }
  // The CPU's acknowledge cycle: marks the winner in service and returns its vector. Without a
  // winner (a slave's request that went away included) it is the master's spurious IRQ 7, with
  // nothing put in service.
  uint8_t Acknowledge();

  uint8_t Mask(bool slave) const { return chips_[slave].imr; }
  uint8_t InService(bool slave) const { return chips_[slave].isr; }
  uint8_t Requests(bool slave) const { return chips_[slave].irr; }
  uint64_t EndOfInterruptCount(bool slave) const { return chips_[slave].eois; }

  // The command and data ports of both chips, as the I/O bus reads and writes them.
  uint8_t In(uint16_t port);
  void Out(uint16_t port, uint8_t value);

 private:
  struct Chip {
    uint8_t irr = 0;       // latched requests
    uint8_t isr = 0;       // levels in service
    uint8_t imr = 0xFF;    // masked levels
    uint8_t lines = 0;     // current input levels
    uint8_t base = 0;      // vector of level 0
    bool readIsr = false;  // OCW3 choice for command-port reads
    int initStep = 0;      // 0: not initialising; 2..4: next ICW expected
    bool needIcw4 = false;
    bool single = false;
    uint64_t eois = 0;
  };
  // The highest-priority level of `chip` that is requested, unmasked and above any level in
  // service, or -1.
  static int Winner(const Chip& chip, uint8_t extraRequests);
  uint8_t SlaveOutput() const;
  bool AnyWinner() const;
  uint8_t AcknowledgeWinner();
  // Raises the INT output when a request can win now; `maskChanged` may also lower it.
  void UpdateOutput(bool maskChanged = false);
  void Command(Chip& chip, uint8_t value);
  void Data(Chip& chip, uint8_t value);

  Chip chips_[2];  // [0] master, [1] slave
  bool interruptOutput_ = false;
};

// The pair on the I/O bus, at ports 20h-21h and A0h-A1h.
class Pic8259Ports : public PortDevice {
 public:
  explicit Pic8259Ports(Pic8259Pair& pic) : pic_(pic) {}
  uint8_t In(uint16_t port) override { return pic_.In(port); }
  void Out(uint16_t port, uint8_t value) override { pic_.Out(port, value); }

 private:
  Pic8259Pair& pic_;
};

}  // namespace sim
