// Tests of the look-ups in the configuration records' tables.
#include "common/config_records.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the look-ups from a mode's code to its LineMode, from a mode number to its record, and
// from a gamepad key index to a field of the definition. Codes and records are checked against
// each other, and a code or number without a mode must give the blank mode.
TEST(LineModeTest, CodesAreMatchedExactly) {
  struct Case {
    const char* code;
    LineMode mode;
  };
  // The near misses each rule out one kind of loose matching: "T" and "TNNN" a match on part of a
  // code, "tnn" ignoring letter case, "TSB " trimming.
  const Case cases[] = {{"N", LineMode::kBlank},
                        {"B", LineMode::kBand},
                        {"A", LineMode::kAlbum},
                        {"TN", LineMode::kTrackName},
                        {"TNN", LineMode::kTrackNumberAndName},
                        {"S", LineMode::kSpectrumAnalyzer},
                        {"TSB", LineMode::kTimeSpectrumBitrate},
                        {"", LineMode::kBlank},
                        {"T", LineMode::kBlank},
                        {"TNNN", LineMode::kBlank},
                        {"tnn", LineMode::kBlank},
                        {"TSB ", LineMode::kBlank},
                        {"X", LineMode::kBlank}};
  for (const Case& c : cases) {
    EXPECT_EQ(LineModeFromCode(View(c.code)), c.mode) << '"' << c.code << '"';
  }
}

TEST(LineModeTest, InfoOfEveryModeCarriesItsOwnCode) {
  for (uint8_t number = 0; number < kLineModeCount; ++number) {
    const LineModeInfo& info = LineModeInfoOf(LineMode(number));
    EXPECT_EQ(uint8_t(info.mode), number);
    EXPECT_EQ(LineModeFromCode(View(info.code)), info.mode) << info.code;
  }
  // A number without a record of its own must still give a usable one, the blank mode's.
  EXPECT_EQ(LineModeInfoOf(LineMode(7)).mode, LineMode::kBlank);
}

TEST(GamepadDefinitionTest, KeyIndexReachesAxisValuesThenButtonMasks) {
  GamepadDefinition definition = kDefaultGamepadDefinition;
  // Each value is 100 plus the index that wrote it, so 105 in the last axis value means key 5, and
  // 106 in the first mask means that the masks follow directly from key 6.
  for (uint8_t key = 0; key < kGamepadKeyCount; ++key) definition.Value(key) = uint16_t(100 + key);
  EXPECT_EQ(definition.axisValues[kXNone], 100);
  EXPECT_EQ(definition.axisValues[kYDown], 105);
  EXPECT_EQ(definition.buttonMasks[0], 106);  // PREVTRACK
  EXPECT_EQ(definition.buttonMasks[9], 115);  // START
  EXPECT_EQ(std::string(kGamepadKeys[6]), "PREVTRACK");
}

}  // namespace
