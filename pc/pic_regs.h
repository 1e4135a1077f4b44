// Register map of the 8259 interrupt controller pair of the PC.
#pragma once

#include <cstdint>  // fixed widths

constexpr uint16_t kPicMasterCommand = 0x20;  // write: ICW1, OCW2, OCW3; read: IRR or ISR
constexpr uint16_t kPicMasterMask = 0x21;     // read/write: interrupt mask register (bit n: IRQ n)
constexpr uint16_t kPicSlaveCommand = 0xA0;
constexpr uint16_t kPicSlaveMask = 0xA1;  // bit n: IRQ 8 + n

constexpr uint8_t kPicEndOfInterrupt = 0x20;  // OCW2: non-specific end of interrupt
constexpr uint8_t kPicSpecificEoi = 0x60;     // OCW2: specific end of interrupt, OR the level
constexpr uint8_t kPicReadIrr = 0x0A;         // OCW3: next command-port read gives the IRR
constexpr uint8_t kPicReadIsr = 0x0B;         // OCW3: next command-port read gives the ISR
constexpr uint8_t kPicIcw1 = 0x10;            // bit 4 marks ICW1 (initialisation)
constexpr uint8_t kPicIcw1NeedsIcw4 = 0x01;
constexpr uint8_t kPicIcw1Single = 0x02;

constexpr uint8_t kKeyboardIrqMask = 0x02;  // IRQ 1 in the master mask
constexpr uint8_t kCascadeIrq = 2;          // the slave hangs on the master's IRQ 2
