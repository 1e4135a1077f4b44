// The records that the configuration files carry between the programs: keys, choices, defaults.
#pragma once

#include <cstddef>  // size_t
#include <cstdint>  // fixed widths

#include "common/bounded_string.h"  // BoundedString
#include "pc/pc.h"                  // TextView

// ---- Files and sections ----
// Base names as the INI engine takes them; the files are these plus ".INI".
inline constexpr const char* kActiveConfigBase = "ZOR";
inline constexpr const char* kLcdLibraryBase = "ZORLCD";
inline constexpr const char* kGamepadLibraryBase = "ZORGP";

// Sections of the active configuration.
inline constexpr const char* kLcdSection = "LCD";
inline constexpr const char* kLineModeSection = "LCDCFG";
inline constexpr const char* kGamepadSection = "GAMEPAD";
// The list sections of the libraries; their entries are the prefix followed by 1 to 20.
inline constexpr const char* kLcdListSection = "LCDS";
inline constexpr const char* kLcdListEntryPrefix = "LCD";
inline constexpr const char* kGamepadListSection = "GAMEPADS";
inline constexpr const char* kGamepadListEntryPrefix = "GAMEPAD";

// The key naming the active definition, and the value meaning that no device is connected.
inline constexpr const char* kNameKey = "NAME";
inline constexpr const char* kNoDeviceName = "NONE";

constexpr uint8_t kMaxDefinitions = 20;        // per library
constexpr uint8_t kDefinitionNameLength = 20;  // letters, digits and blanks
constexpr uint8_t kLcdCommandDigits = 8;       // the longest command string, four bytes in hex

using DefinitionName = BoundedString<kDefinitionNameLength>;
using LcdCommandText = BoundedString<kLcdCommandDigits>;

// A bounded string filled at compile time, for the constant default records.
template <uint8_t N, size_t M>
constexpr BoundedString<N> ConstantText(const char (&text)[M]) {
  static_assert(M - 1 <= N, "the text fits the string");
  BoundedString<N> result{};
  result.length = uint8_t(M - 1);
  for (size_t i = 0; i + 1 < M; ++i) result.cells[i] = text[i];
  return result;
}

// ---- LCD definitions ----
// One LCD type: serial line settings, geometry and its command strings as hexadecimal text.
struct LcdDefinition {
  DefinitionName name;
  uint32_t baudRate;                 // BAUD
  uint8_t dataBits;                  // LENGTH
  char parity;                       // PARITY: 'N', 'O' or 'E'
  uint8_t stopBits;                  // STOP
  uint8_t columns;                   // X
  uint8_t rows;                      // Y
  uint8_t firstColumn;               // STARTX: the LCD's own number of its leftmost column
  uint8_t firstRow;                  // STARTY
  LcdCommandText clearCommand;       // CLRSCR
  LcdCommandText hideCursorCommand;  // HIDECURSOR, may be two commands in a row
  LcdCommandText gotoCommand;        // GOTOXY
  uint8_t gotoOffset;                // XYOFFSET: 0 the normal goto form, else the one-byte form
  LcdCommandText customCharCommand;  // CUSTCHAR
  uint8_t firstCustomChar;           // CUSTSTART
};

constexpr uint8_t kLcdKeyCount = 14;
// The keys of an LCD definition in the order in which they are written.
inline constexpr const char* kLcdKeys[kLcdKeyCount] = {
    "BAUD",   "LENGTH", "PARITY",     "STOP",   "X",        "Y",        "STARTX",
    "STARTY", "CLRSCR", "HIDECURSOR", "GOTOXY", "XYOFFSET", "CUSTCHAR", "CUSTSTART"};

// What a reader of the library assumes for a key that is absent (the name has no default).
inline constexpr LcdDefinition kDefaultLcdDefinition = {
    .name = {},
    .baudRate = 9600,
    .dataBits = 8,
    .parity = 'N',
    .stopBits = 1,
    .columns = 20,
    .rows = 4,
    .firstColumn = 1,
    .firstRow = 1,
    .clearCommand = ConstantText<kLcdCommandDigits>("FE58"),
    .hideCursorCommand = ConstantText<kLcdCommandDigits>("FE54FE4B"),
    .gotoCommand = ConstantText<kLcdCommandDigits>("FE47"),
    .gotoOffset = 0,
    .customCharCommand = ConstantText<kLcdCommandDigits>("FE4E"),
    .firstCustomChar = 0,
};

struct BaudRateChoice {
  uint32_t rate;
  const char* code;  // as it stands in the file and in the form
};
inline constexpr BaudRateChoice kBaudRates[] = {
    {300, "300"},     {1200, "1200"},   {2400, "2400"},   {9600, "9600"},
    {19200, "19200"}, {38400, "38400"}, {57600, "57600"}, {115200, "115200"}};

// Numeric choices as they stand in the file and in the form.
inline constexpr const char* kDataBitChoices[] = {"5", "6", "7", "8"};
inline constexpr const char* kStopBitChoices[] = {"1", "2"};
inline constexpr const char* kFirstPositionChoices[] = {"0", "1"};  // STARTX and STARTY

struct ParityChoice {
  char letter;
  const char* label;
};
inline constexpr ParityChoice kParities[] = {{'N', "None"}, {'O', "Odd"}, {'E', "Even"}};

struct LcdSize {
  uint8_t columns;
  uint8_t rows;
  const char* code;  // columns "x" rows
};
inline constexpr LcdSize kLcdSizes[] = {
    {16, 2, "16x2"}, {20, 2, "20x2"}, {20, 4, "20x4"}, {40, 2, "40x2"}, {40, 4, "40x4"}};

// The choices that replace a value outside the tables when a definition is written back.
constexpr uint32_t kFallbackBaudRate = 9600;
constexpr uint8_t kFallbackDataBits = 8;
constexpr char kFallbackParity = 'N';
constexpr uint8_t kFallbackStopBits = 1;
constexpr uint8_t kFallbackFirstPosition = 1;
constexpr LcdSize kFallbackLcdSize = {40, 2, "40x2"};

// ---- Gamepad definitions ----
constexpr uint8_t kGamepadAxisValueCount = 6;
constexpr uint8_t kGamepadButtonCount = 10;
constexpr uint8_t kGamepadKeyCount = kGamepadAxisValueCount + kGamepadButtonCount;

// Index of a value in GamepadDefinition::axisValues, in key order.
enum GamepadAxisValue : uint8_t { kXNone, kXLeft, kXRight, kYNone, kYUp, kYDown };

// One learned gamepad: the axis bytes the adapter reports, and for each button the button word
// seen while that button alone was held.
struct GamepadDefinition {
  uint16_t axisValues[kGamepadAxisValueCount];  // XNONE XLEFT XRIGHT YNONE YUP YDOWN
  uint16_t buttonMasks[kGamepadButtonCount];    // PREVTRACK NEXTTRACK STOP PLAY PREVDISC
                                                // NEXTDISC PREVDIR NEXTDIR SELECT START

  // The value of key `keyIndex` of kGamepadKeys.
  uint16_t& Value(uint8_t keyIndex) {
    return keyIndex < kGamepadAxisValueCount ? axisValues[keyIndex]
                                             : buttonMasks[keyIndex - kGamepadAxisValueCount];
  }
  uint16_t Value(uint8_t keyIndex) const {
    return keyIndex < kGamepadAxisValueCount ? axisValues[keyIndex]
                                             : buttonMasks[keyIndex - kGamepadAxisValueCount];
  }
};

// The keys of a gamepad definition in the order in which they are written.
inline constexpr const char* kGamepadKeys[kGamepadKeyCount] = {
    "XNONE", "XLEFT", "XRIGHT",   "YNONE",    "YUP",     "YDOWN",   "PREVTRACK", "NEXTTRACK",
    "STOP",  "PLAY",  "PREVDISC", "NEXTDISC", "PREVDIR", "NEXTDIR", "SELECT",    "START"};

// What a reader of the library assumes for a key that is absent.
inline constexpr GamepadDefinition kDefaultGamepadDefinition = {
    .axisValues = {255, 128, 127, 255, 128, 127},
    .buttonMasks = {1, 4, 8, 2, 16, 32, 64, 128, 256, 512},
};

// ---- Line modes ----
// What one LCD line shows; the number is the value kept in memory.
enum class LineMode : uint8_t {
  kBlank = 0,
  kBand = 1,
  kAlbum = 2,
  kTrackName = 3,
  kTrackNumberAndName = 4,
  kSpectrumAnalyzer = 5,
  kTimeSpectrumBitrate = 6,
};

struct LineModeInfo {
  LineMode mode;
  const char* code;   // as it stands in LINE1 to LINE4
  const char* label;  // as the configuration program offers it
};
constexpr uint8_t kLineModeCount = 7;
// Indexed by the mode's number.
inline constexpr LineModeInfo kLineModes[kLineModeCount] = {
    {LineMode::kBlank, "N", "Blank"},
    {LineMode::kBand, "B", "Band"},
    {LineMode::kAlbum, "A", "Album"},
    {LineMode::kTrackName, "TN", "Track Name"},
    {LineMode::kTrackNumberAndName, "TNN", "Track Number & Name"},
    {LineMode::kSpectrumAnalyzer, "S", "Spectrum Analyzer"},
    {LineMode::kTimeSpectrumBitrate, "TSB", "Time & SA & Bitrate"}};

constexpr uint8_t kLcdLineCount = 4;  // lines with a line mode
inline constexpr const char* kLineKeys[kLcdLineCount] = {"LINE1", "LINE2", "LINE3", "LINE4"};
inline constexpr LineMode kDefaultLineModes[kLcdLineCount] = {LineMode::kBand, LineMode::kAlbum,
                                                              LineMode::kTrackNumberAndName,
                                                              LineMode::kTimeSpectrumBitrate};

// The line mode whose code is exactly `code`; a code outside the table is Blank.
LineMode LineModeFromCode(TextView code);
const LineModeInfo& LineModeInfoOf(LineMode mode);
