// A test bench for the resident display path: configuration, LCD, player screen, renderers, task.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "common/gamepad.h"
#include "common/lcd.h"
#include "common/serial.h"
#include "devices/lcd_double.h"
#include "devices/player_screen.h"
#include "pc/sim/dos.h"
#include "pc/sim/machine.h"
#include "pc/sim/uart.h"
#include "pc/uart_regs.h"
#include "zortsr/config.h"
#include "zortsr/panels.h"
#include "zortsr/renderers.h"
#include "zortsr/screen_reader.h"
#include "zortsr/task.h"
#include "zortsr/views.h"
#include "zortsr/zortsr.h"

namespace test {

// The resident program's modules, wired as the program wires them, in a run without a Main().
struct DisplayHost : ZortsrModules {
  void Main() {}
};

// A zor.ini for an FE-command LCD of the given size and line codes, and a gamepad if asked.
inline std::string ZorIni(int width, int height, const std::string (&lines)[4],
                          bool gamepad = false) {
  std::string ini = "[LCD]\r\nNAME=Display1\r\nBAUD=9600\r\nLENGTH=8\r\nPARITY=N\r\nSTOP=1\r\n";
  ini += "X=" + std::to_string(width) + "\r\nY=" + std::to_string(height) + "\r\n";
  ini += "STARTX=1\r\nSTARTY=1\r\nCLRSCR=FE58\r\nHIDECURSOR=FE54FE4B\r\nGOTOXY=FE47\r\n";
  ini += "XYOFFSET=0\r\nCUSTCHAR=FE4E\r\nCUSTSTART=0\r\n\r\n[LCDCFG]\r\n";
  for (int i = 0; i < 4; ++i) ini += "LINE" + std::to_string(i + 1) + "=" + lines[i] + "\r\n";
  ini += "\r\n[GAMEPAD]\r\n";
  ini += gamepad ? "NAME=Pad\r\nXNONE=255\r\nXLEFT=128\r\nXRIGHT=127\r\nYNONE=255\r\nYUP=128\r\n"
                   "YDOWN=127\r\nPREVTRACK=1\r\nNEXTTRACK=4\r\nSTOP=8\r\nPLAY=2\r\nPREVDISC=16\r\n"
                   "NEXTDISC=32\r\nPREVDIR=64\r\nNEXTDIR=128\r\nSELECT=256\r\nSTART=512\r\n"
                 : "NAME=NONE\r\n";
  return ini;
}

// The simulated PC with the display path started as the resident program starts it: zor.ini
// read, the devices started by the program's own start-up step, an FE LCD on COM1, the player
// double ready.
class DisplayPath {
 public:
  DisplayPath(int width, int height, const std::string (&lines)[4], bool gamepad = false)
      : lcd(width, height), player(pc) {
    pc.Dos().Files().Put("ZOR.INI", ZorIni(width, height, lines, gamepad));
    pc.Uart(1).Attach(&lcd);
    host = &pc.Begin<DisplayHost>("");
    host->uart.UartInitialise();
    host->config.LoadConfiguration(host->gamepad);
    host->StartDevices();
    Settle();  // the LCD has taken the start-up's commands
    startupBytes_ = lcd.BytesReceived();
  }
  // The LCD bytes sent since the devices were started.
  uint64_t BytesSinceStart() const { return lcd.BytesReceived() - startupBytes_; }
  ~DisplayPath() {
    if (pc.Running()) pc.End();
  }

  // One call of the task, then time for the last byte to reach the LCD. Returns the LCD bytes
  // the call sent.
  uint64_t Run() {
    const uint64_t before = lcd.BytesReceived();
    host->task.RunBackgroundTask();
    Settle();
    return lcd.BytesReceived() - before;
  }
  // Lets every byte written to the LCD's port reach the LCD.
  void Settle() {
    const UartPortState& port = host->uart.PortState(1);
    pc.AdvanceUntil(
        [&] { return port.txHead == port.txTail && (pc.Uart(1).Lsr() & kLsrTransmitterEmpty); },
        2 * sim::kSecond);
    pc.Advance(5 * sim::kMillisecond);
  }
  // A display phase and an input phase; returns the bytes of the display phase.
  uint64_t Tick() {
    const uint64_t sent = Run();
    Run();
    return sent;
  }

  sim::Machine pc;
  dev::FeLcd lcd;
  dev::PlayerScreenDouble player;
  DisplayHost* host = nullptr;

 private:
  uint64_t startupBytes_ = 0;
};

}  // namespace test
