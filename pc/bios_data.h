// Fixed memory of the PC: the BIOS data area at 0040:0000 and the text video segments.
#pragma once

#include <cstddef>  // offsetof
#include <cstdint>  // fixed widths

constexpr uint16_t kBiosDataSegment = 0x0040;
constexpr uint16_t kColorTextSegment = 0xB800;
constexpr uint16_t kMonoTextSegment = 0xB000;

// The part of the BIOS data area that the programs and the simulated BIOS use.
struct BiosDataArea {
  uint16_t serialBase[4];      // 40:00 I/O base of COM1..COM4, 0 when absent
  uint16_t parallelBase[3];    // 40:08
  uint16_t ebdaSegment;        // 40:0E
  uint16_t equipment;          // 40:10 bits 5-4: initial video mode, 11b = monochrome
  uint8_t reserved12;          // 40:12
  uint16_t memoryKb;           // 40:13
  uint8_t reserved15[2];       // 40:15
  uint8_t keyboardFlags[2];    // 40:17
  uint8_t altKeypad;           // 40:19
  uint16_t keyHead;            // 40:1A offset of the oldest keystroke
  uint16_t keyTail;            // 40:1C offset where the next keystroke goes
  uint16_t keyBuffer[16];      // 40:1E..40:3D
  uint8_t diskette[11];        // 40:3E
  uint8_t videoMode;           // 40:49
  uint16_t videoColumns;       // 40:4A
  uint16_t videoPageSize;      // 40:4C
  uint16_t videoPageOffset;    // 40:4E
  uint16_t cursorPosition[8];  // 40:50 column low, row high, per page
  uint16_t cursorShape;        // 40:60
  uint8_t activePage;          // 40:62
  uint16_t crtcBase;           // 40:63 3D4h colour, 3B4h monochrome
  uint8_t modeControl;         // 40:65 last value written to 3D8h/3B8h
  uint8_t palette;             // 40:66
  uint8_t reserved67[5];       // 40:67
  uint32_t tickCount;          // 40:6C timer ticks since midnight
  uint8_t midnight;            // 40:70
  uint8_t breakFlag;           // 40:71
  uint8_t reserved72[18];      // 40:72
  uint8_t videoRows;           // 40:84 rows on screen minus one
  uint16_t charHeight;         // 40:85
} __attribute__((packed));

static_assert(offsetof(BiosDataArea, equipment) == 0x10);
static_assert(offsetof(BiosDataArea, keyHead) == 0x1A);
static_assert(offsetof(BiosDataArea, keyTail) == 0x1C);
static_assert(offsetof(BiosDataArea, keyBuffer) == 0x1E);
static_assert(offsetof(BiosDataArea, videoMode) == 0x49);
static_assert(offsetof(BiosDataArea, videoColumns) == 0x4A);
static_assert(offsetof(BiosDataArea, cursorPosition) == 0x50);
static_assert(offsetof(BiosDataArea, crtcBase) == 0x63);
static_assert(offsetof(BiosDataArea, modeControl) == 0x65);
static_assert(offsetof(BiosDataArea, tickCount) == 0x6C);
static_assert(offsetof(BiosDataArea, videoRows) == 0x84);

// Offsets for the programs, which read the area through PcPeek/PcPoke.
constexpr uint16_t kBdaSerialBase = offsetof(BiosDataArea, serialBase);
constexpr uint16_t kBdaEquipment = offsetof(BiosDataArea, equipment);
constexpr uint16_t kBdaKeyHead = offsetof(BiosDataArea, keyHead);
constexpr uint16_t kBdaKeyTail = offsetof(BiosDataArea, keyTail);
constexpr uint16_t kBdaKeyBufferStart = 0x001E;
constexpr uint16_t kBdaKeyBufferLast = 0x003C;  // offset of the last keystroke slot
constexpr uint16_t kBdaVideoMode = offsetof(BiosDataArea, videoMode);
constexpr uint16_t kBdaVideoColumns = offsetof(BiosDataArea, videoColumns);
constexpr uint16_t kBdaTickCount = offsetof(BiosDataArea, tickCount);
