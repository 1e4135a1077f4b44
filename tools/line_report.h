// What a port's UART is programmed to, in words: for the runner's 'line' command.
#pragma once

#include <string>

#include "pc/sim/uart.h"

namespace zorpc {

// One line for COM`port`, such as
//   COM1 16550A: 9600 baud (divisor 12), 8 data bits, no parity, 1 stop bit, FIFO on; DTR on,
//   RTS on, OUT2 off
// or "never programmed" in place of the settings while no program has written them.
std::string LineSettingsText(int port, const sim::Uart& uart);

}  // namespace zorpc
