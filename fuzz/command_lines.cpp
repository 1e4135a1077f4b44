// Every program's command line, each program run whole on a simulated PC at power-on: an LCD on
// COM1, the gamepad adapter on COM2, switch boxes on COM3 and COM4, a configured zor.ini on
// drive C:, and Esc typed for the programs that wait for it. The input's first byte chooses the
// program, the rest is its command line (as DOS gives it: at most 126 characters, no CR).
#include <string>

#include "devices/gamepad_adapter.h"
#include "devices/lcd_double.h"
#include "devices/switch_box.h"
#include "fuzz/harness.h"
#include "padcheck/padcheck.h"
#include "pc/sim/keyboard_controller.h"
#include "pc/sim/uart.h"
#include "pinstat/pinstat.h"
#include "quillet/quillet.h"
#include "zorcfg/zorcfg.h"
#include "zortsr/zortsr.h"

namespace {

constexpr size_t kCommandTailLimit = 126;
constexpr uint16_t kEsc = 0x011B;

const char kZorIni[] =
    "[LCD]\r\nNAME=Display1\r\nBAUD=9600\r\nLENGTH=8\r\nPARITY=N\r\nSTOP=1\r\nX=20\r\nY=4\r\n"
    "STARTX=1\r\nSTARTY=1\r\nCLRSCR=FE58\r\nHIDECURSOR=FE54FE4B\r\nGOTOXY=FE47\r\nXYOFFSET=0\r\n"
    "CUSTCHAR=FE4E\r\nCUSTSTART=0\r\n\r\n[LCDCFG]\r\nLINE1=B\r\nLINE2=A\r\nLINE3=TNN\r\n"
    "LINE4=TSB\r\n\r\n[GAMEPAD]\r\nNAME=Pad\r\nXNONE=128\r\nXLEFT=0\r\nXRIGHT=255\r\n"
    "YNONE=128\r\nYUP=0\r\nYDOWN=255\r\nPREVTRACK=1\r\nNEXTTRACK=2\r\nSTOP=4\r\nPLAY=8\r\n"
    "PREVDISC=16\r\nNEXTDISC=32\r\nPREVDIR=64\r\nNEXTDIR=128\r\nSELECT=256\r\nSTART=512\r\n";

// The machine and its devices, built once; every run starts from the machine's power-on state,
// and puts the machine back to it as it ends, so that what the input allocated is freed within
// it: libFuzzer runs an input again to look for leaks whenever it ends with more allocations than
// releases.
struct Bench {
  sim::Machine pc{sim::MachineOptions{.driveCInMemory = true, .stallLimit = 60 * sim::kSecond}};
  dev::FeLcd lcd;
  dev::GamepadAdapter pad{pc.Uart(2)};
  dev::SwitchBox box3{pc.Uart(3)};
  dev::SwitchBox box4{pc.Uart(4)};
  Bench() { pc.Uart(1).Attach(&lcd); }
};

// One for all the programs: the pc/ functions act on the machine built last.
Bench& TheBench() {
  static Bench* bench = new Bench();
  return *bench;
}

template <class Program>
void RunWhole(const std::string& commandLine) {
  sim::Machine& pc = TheBench().pc;
  pc.Dos().Files().Put("ZOR.INI", kZorIni);
  for (int i = 0; i < 3; ++i) pc.Keyboard().Type(kEsc);
  pc.Run<Program>(commandLine);
  pc.Reset();
  pc.Dos().Files().RemoveAll();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string commandLine = fuzz::Text(data + 1, size - 1).substr(0, kCommandTailLimit);
  for (char& c : commandLine) {
    if (c == '\r') c = ' ';
  }
  switch (data[0] % 5) {
    case 0:
      RunWhole<Zortsr>(commandLine);
      break;
    case 1:
      RunWhole<Zorcfg>(commandLine);
      break;
    case 2:
      RunWhole<Padcheck>(commandLine);
      break;
    case 3:
      RunWhole<Quillet>(commandLine);
      break;
    case 4:
      RunWhole<Pinstat>(commandLine);
      break;
  }
  return 0;
}
