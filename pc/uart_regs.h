// Register map of the 8250/16450/16550 UART: offsets from the port's base and their bits.
#pragma once

#include <cstdint>  // fixed widths

// Offsets from the base address.
constexpr uint16_t kUartData = 0;         // read: receive buffer; write: transmit holding
constexpr uint16_t kUartDivisorLow = 0;   // while LCR.DLAB is set
constexpr uint16_t kUartIer = 1;          // interrupt enable
constexpr uint16_t kUartDivisorHigh = 1;  // while LCR.DLAB is set
constexpr uint16_t kUartIir = 2;          // read: interrupt identification
constexpr uint16_t kUartFcr = 2;          // write: FIFO control
constexpr uint16_t kUartLcr = 3;          // line control
constexpr uint16_t kUartMcr = 4;          // modem control
constexpr uint16_t kUartLsr = 5;          // line status
constexpr uint16_t kUartMsr = 6;          // modem status
constexpr uint16_t kUartScratch = 7;

// Interrupt enable register.
constexpr uint8_t kIerReceivedData = 0x01;
constexpr uint8_t kIerTransmitEmpty = 0x02;
constexpr uint8_t kIerLineStatus = 0x04;
constexpr uint8_t kIerModemStatus = 0x08;

// Interrupt identification register.
constexpr uint8_t kIirNoInterrupt = 0x01;  // bit 0 set: nothing pending
constexpr uint8_t kIirIdMask = 0x0E;
constexpr uint8_t kIirModemStatus = 0x00;
constexpr uint8_t kIirTransmitEmpty = 0x02;
constexpr uint8_t kIirReceivedData = 0x04;  // bit 2 is also set for the character time-out
constexpr uint8_t kIirLineStatus = 0x06;
constexpr uint8_t kIirCharTimeout = 0x0C;
constexpr uint8_t kIirFifosEnabled = 0xC0;  // bits 6-7 while the FIFOs are on (16550A)

// FIFO control register.
constexpr uint8_t kFcrEnable = 0x01;
constexpr uint8_t kFcrClearReceive = 0x02;
constexpr uint8_t kFcrClearTransmit = 0x04;
constexpr uint8_t kFcrTriggerMask = 0xC0;  // bits 6-7: the receive trigger level
constexpr uint8_t kFcrTrigger1 = 0x00;
constexpr uint8_t kFcrTrigger4 = 0x40;
constexpr uint8_t kFcrTrigger8 = 0x80;
constexpr uint8_t kFcrTrigger14 = 0xC0;

// Line control register.
constexpr uint8_t kLcrWordLengthMask = 0x03;  // data bits - 5
constexpr uint8_t kLcrTwoStopBits = 0x04;
constexpr uint8_t kLcrParityShift = 3;  // bits 3-5: parity code
constexpr uint8_t kLcrParityEnable = 0x08;
constexpr uint8_t kLcrEvenParity = 0x10;
constexpr uint8_t kLcrStickParity = 0x20;
constexpr uint8_t kLcrBreak = 0x40;
constexpr uint8_t kLcrDlab = 0x80;  // divisor latch access

// Modem control register.
constexpr uint8_t kMcrDtr = 0x01;
constexpr uint8_t kMcrRts = 0x02;
constexpr uint8_t kMcrOut1 = 0x04;
constexpr uint8_t kMcrOut2 = 0x08;  // gates the UART's interrupt line onto the bus on PC cards
constexpr uint8_t kMcrLoopback = 0x10;

// Line status register.
constexpr uint8_t kLsrDataReady = 0x01;
constexpr uint8_t kLsrOverrun = 0x02;
constexpr uint8_t kLsrParityError = 0x04;
constexpr uint8_t kLsrFramingError = 0x08;
constexpr uint8_t kLsrBreak = 0x10;
constexpr uint8_t kLsrThrEmpty = 0x20;          // transmit holding register (or FIFO) empty
constexpr uint8_t kLsrTransmitterEmpty = 0x40;  // holding register and shifter both empty
constexpr uint8_t kLsrFifoError = 0x80;

// Modem status register.
constexpr uint8_t kMsrDeltaCts = 0x01;
constexpr uint8_t kMsrDeltaDsr = 0x02;
constexpr uint8_t kMsrTrailingRi = 0x04;  // RI went from on to off
constexpr uint8_t kMsrDeltaDcd = 0x08;
constexpr uint8_t kMsrCts = 0x10;
constexpr uint8_t kMsrDsr = 0x20;
constexpr uint8_t kMsrRi = 0x40;
constexpr uint8_t kMsrDcd = 0x80;

// The UART's input clock divided by 16: the baud rate of divisor 1.
constexpr uint32_t kUartMaxBaud = 115200;
