// The control interrupt's vector and function codes, shared by ZORTSR and its callers.
#pragma once

#include <cstdint>  // fixed widths

constexpr uint8_t kControlVector = 0xF6;

// The function codes in AX; every other value of AX does nothing.
constexpr uint16_t kGetLcdSize = 1;
constexpr uint16_t kClearLcd = 2;
constexpr uint16_t kGotoLcd = 3;
constexpr uint16_t kSendLcdByte = 4;
constexpr uint16_t kWriteLcdText = 5;
constexpr uint16_t kGetGamepadData = 16;
constexpr uint16_t kPollGamepad = 17;
