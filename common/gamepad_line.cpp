// The gamepad adapter's serial line: opening it and the tick wait that paces the start command.
#include "common/gamepad_line.h"

#include "pc/bios_data.h"  // kBiosDataSegment, kBdaTickCount
#include "pc/pc.h"         // PcPeekByte

void OpenGamepadLine(UartDriver& uart, const GamepadStartCommand& command) {
  uart.UartSetup(kGamepadPort, kGamepadBaud, kGamepadParity, kGamepadDataBits, kGamepadStopBits);
  uart.UartActivate(kGamepadPort, kGamepadRingSize, kUartFifosOnTrigger14);
  uart.UartDtrOn(kGamepadPort);
  uart.UartRtsOn(kGamepadPort);
  for (const char* byte = command.text; *byte != '\0'; ++byte) {
    uart.UartWriteByte(kGamepadPort, uint8_t(*byte));
    WaitTicks(command.ticksAfterEachByte);
  }
  uart.UartFlushInput(kGamepadPort);
}

void WaitTicks(uint16_t ticks) {
  for (uint16_t i = 0; i < ticks; ++i) {
    const uint8_t start = PcPeekByte(kBiosDataSegment, kBdaTickCount);
    while (PcPeekByte(kBiosDataSegment, kBdaTickCount) == start) {
    }
  }
}
