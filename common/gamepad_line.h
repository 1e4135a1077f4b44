// The gamepad adapter's serial line: its port and line settings, and the opening that starts its
// packets.
#pragma once

#include <cstdint>  // fixed widths

#include "common/serial.h"  // UartDriver

inline constexpr uint8_t kGamepadPort = 2;  // the gamepad adapter is always on COM2
inline constexpr int32_t kGamepadBaud = 9600;
inline constexpr uint8_t kGamepadParity = 0;  // none
inline constexpr uint8_t kGamepadDataBits = 8;
inline constexpr uint8_t kGamepadStopBits = 1;
inline constexpr uint16_t kGamepadRingSize = 256;

// What the line sends to start the adapter's packets: the text HEX ON and a carriage return,
// optionally after one more carriage return that ends whatever partial line the adapter holds,
// and how many timer ticks follow each byte (0: none).
struct GamepadStartCommand {
  const char* text;
  uint8_t ticksAfterEachByte;
};

inline constexpr GamepadStartCommand kHexOnPaced{"HEX ON\r", 2};
inline constexpr GamepadStartCommand kHexOnBetweenReturnsPaced{"\rHEX ON\r", 2};
inline constexpr GamepadStartCommand kHexOnUnpaced{"HEX ON\r", 0};

// Sets up the port at 9600 8N1, activates it with FIFOs, raises DTR and RTS (which power the
// adapter), sends the start command byte after byte, and then throws away whatever the adapter
// said before its first packet.
void OpenGamepadLine(UartDriver& uart, const GamepadStartCommand& command);

// Waits for `ticks` changes of the low byte of the BIOS tick count: between ticks - 1 and ticks
// tick periods. 0 returns at once.
void WaitTicks(uint16_t ticks);
