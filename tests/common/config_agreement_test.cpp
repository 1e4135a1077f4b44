// Every reader of zor.ini finds the configuration that the configuration program finds in it.
#include <gtest/gtest.h>

#include <string>

#include "common/bounded_string.h"
#include "common/config_records.h"
#include "common/gamepad.h"
#include "padcheck/padcheck_config.h"
#include "pc/sim/dos.h"
#include "pc/sim/dos_files.h"
#include "pc/sim/machine.h"
#include "quillet/quillet.h"
#include "zorcfg/ini.h"
#include "zortsr/config.h"

namespace {

const std::string kSerial = "BAUD=9600\r\nLENGTH=8\r\nPARITY=N\r\nSTOP=1\r\n";

// What each program makes of one zor.ini.
struct Readings {
  std::string zorcfgLcdName;      // the engine's NAME of [LCD], "<none>" when it finds none
  std::string zorcfgGamepadName;  // the same for [GAMEPAD]
  uint8_t zortsrLcd = 0;
  uint8_t zortsrWidth = 0;
  uint8_t zortsrGamepad = 0;
  uint16_t zortsrStart = 0;
  uint8_t quilletLcd = 0;
  uint8_t quilletWidth = 0;
  uint16_t padcheckStart = 0;
};

struct Host {
  IniEngine ini;
  GamepadDecoder gamepad;
  ResidentConfig config;
  Quillet quillet;
  GamepadDecoderState tester{};
  void Main() {}
};

std::string EngineRead(IniEngine& ini, const char* section) {
  const IniText value =
      ini.IniReadString(View("ZOR.INI"), View(section), View(kNameKey), View("<none>"));
  return std::string(value.cells, value.length);
}

Readings ReadAll(const std::string& file) {
  sim::Machine pc;
  pc.Dos().Files().Put("ZOR.INI", file);
  Host& host = pc.Begin<Host>("");
  Readings r;
  r.zorcfgLcdName = EngineRead(host.ini, kLcdSection);
  r.zorcfgGamepadName = EngineRead(host.ini, kGamepadSection);
  host.ini.IniDropCache();
  host.config.LoadConfiguration(host.gamepad);
  r.zortsrLcd = host.config.LcdConfigured;
  r.zortsrWidth = host.config.lcd.LcdWidth;
  r.zortsrGamepad = host.config.GamepadConfigured;
  r.zortsrStart = host.gamepad.state.ButtonMasks[kGamepadButtonCount - 1];
  host.quillet.ReadLcdConfiguration();
  r.quilletLcd = host.quillet.LcdConfigured;
  r.quilletWidth = host.quillet.lcd.LcdWidth;
  ReadGamepadSettings(host.tester);
  r.padcheckStart = host.tester.ButtonMasks[kGamepadButtonCount - 1];
  pc.End();
  return r;
}

// The headers and keys that the configuration program and the readers used to read differently,
// and leftover second sections and lines: each file configures the LCD 20 wide (or no LCD) and
// START 5 (or the tester's default FFFFh) for every program.
TEST(ConfigAgreement, EveryReaderTakesTheSectionTheConfigurationProgramTakes) {
  struct Case {
    const char* what;
    std::string file;
    bool lcd;      // an LCD 20 wide is configured
    bool gamepad;  // a gamepad is configured
    bool start;    // START=5 is taken (or the reader's default stays)
  };
  const Case cases[] = {
      {"plain headers",
       "[LCD]\r\nNAME=D\r\n" + kSerial + "X=20\r\n[GAMEPAD]\r\nNAME=P\r\nSTART=5\r\n", true, true,
       true},
      {"a comment after the header",
       "[LCD] ; main display\r\nNAME=D\r\n" + kSerial +
           "X=20\r\n[GAMEPAD];pad\r\nNAME=P\r\nSTART=5\r\n",
       true, true, true},
      {"headers in small letters",
       "[lcd]\r\nNAME=D\r\n" + kSerial + "X=20\r\n[GamePad]\r\nNAME=P\r\nSTART=5\r\n", true, true,
       true},
      {"blanks inside the brackets name another section",
       "[ LCD ]\r\nNAME=D\r\n" + kSerial + "X=20\r\n[GAMEPAD ]\r\nNAME=P\r\nSTART=5\r\n", false,
       false, false},
      {"a header without its ] names nothing",
       "[LCD\r\nNAME=D\r\n" + kSerial + "X=20\r\n[GAMEPAD\r\nNAME=P\r\nSTART=5\r\n", false, false,
       false},
      {"a leftover second section is ignored",
       "[LCD]\r\nNAME=NONE\r\n[GAMEPAD]\r\nNAME=NONE\r\n[LCD]\r\nNAME=D\r\n" + kSerial +
           "X=0\r\n[GAMEPAD]\r\nNAME=P\r\nSTART=5\r\n",
       false, false, false},
      {"a leftover second line of a key is ignored",
       "[LCD]\r\nNAME=NONE\r\nNAME=D\r\n" + kSerial +
           "X=20\r\n[GAMEPAD]\r\nNAME=NONE\r\nNAME=P\r\nSTART=5\r\n",
       false, false, true},
      {"keys in small letters",
       "[LCD]\r\nname=D\r\n" + kSerial +
           "x=20\r\nX=0\r\n[GAMEPAD]\r\nName=P\r\nstart=5\r\nSTART=6\r\n",
       true, true, true},
      {"a key with blanks before it is another key",
       "[LCD]\r\n NAME=D\r\n" + kSerial + "X=20\r\n[GAMEPAD]\r\n\tNAME=P\r\nSTART=5\r\n", false,
       false, true},
      {"the first section is the one even in another case",
       "[lcd]\r\nNAME=D\r\n" + kSerial +
           "X=20\r\n[LCD]\r\nNAME=NONE\r\nX=0\r\n[GAMEPAD]\r\nNAME=P\r\n"
           "START=5\r\n[gamepad]\r\nSTART=6\r\n",
       true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Readings r = ReadAll(c.file);
    // The configuration program shows the LCD named D exactly when the readers drive it.
    EXPECT_EQ(r.zorcfgLcdName == "D", c.lcd) << r.zorcfgLcdName;
    EXPECT_EQ(r.zortsrLcd, c.lcd ? 1 : 0);
    EXPECT_EQ(r.quilletLcd, r.zortsrLcd);
    if (c.lcd) {
      EXPECT_EQ(r.zortsrWidth, 20);
      EXPECT_EQ(r.quilletWidth, 20);
    }
    EXPECT_EQ(r.zorcfgGamepadName == "P", c.gamepad) << r.zorcfgGamepadName;
    EXPECT_EQ(r.zortsrGamepad, c.gamepad ? 1 : 0);
    EXPECT_EQ(r.zortsrStart, c.start ? 5 : 0);
    EXPECT_EQ(r.padcheckStart, c.start ? 5 : 0xFFFF);
  }
}

}  // namespace
