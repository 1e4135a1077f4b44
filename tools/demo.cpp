// The demo: drive C: prepared with a configuration for a 20x4 LCD and a gamepad, its two
// libraries, and three discs.
#include "tools/demo.h"

#include <string>

#include "devices/jukebox_double.h"

namespace zorpc {

namespace {

const std::string kLcdName = "Demo LCD";
const std::string kPadName = "Demo Pad";

// A 20x4 LCD with the FE-prefixed command set, in the key order of the definition records.
const std::string kLcdKeys =
    "BAUD=9600\r\nLENGTH=8\r\nPARITY=N\r\nSTOP=1\r\nX=20\r\nY=4\r\nSTARTX=1\r\nSTARTY=1\r\n"
    "CLRSCR=FE58\r\nHIDECURSOR=FE54FE4B\r\nGOTOXY=FE47\r\nXYOFFSET=0\r\nCUSTCHAR=FE4E\r\n"
    "CUSTSTART=0\r\n";
// The values the gamepad adapter double reports as it comes.
const std::string kPadKeys =
    "XNONE=255\r\nXLEFT=128\r\nXRIGHT=127\r\nYNONE=255\r\nYUP=128\r\nYDOWN=127\r\n"
    "PREVTRACK=1\r\nNEXTTRACK=4\r\nSTOP=8\r\nPLAY=2\r\nPREVDISC=16\r\nNEXTDISC=32\r\n"
    "PREVDIR=64\r\nNEXTDIR=128\r\nSELECT=256\r\nSTART=512\r\n";

// The three files as the configuration program writes them with the demo's LCD and gamepad in
// its libraries and chosen, so that a run of it keeps the demo's devices.
std::string ZorIni() {
  return "[LCD]\r\nNAME=" + kLcdName + "\r\n" + kLcdKeys +
         "\r\n[LCDCFG]\r\nLINE1=B\r\nLINE2=A\r\nLINE3=TNN\r\nLINE4=TSB\r\n"
         "\r\n[GAMEPAD]\r\nNAME=" +
         kPadName + "\r\n" + kPadKeys;
}

std::string LcdLibrary() {
  return "[LCDS]\r\nLCD1=" + kLcdName + "\r\n\r\n[" + kLcdName + "]\r\n" + kLcdKeys;
}

std::string GamepadLibrary() {
  return "[GAMEPADS]\r\nGAMEPAD1=" + kPadName + "\r\n\r\n[" + kPadName + "]\r\n" + kPadKeys;
}

void PutUnlessThere(sim::DosFiles& files, const char* name, const std::string& content) {
  if (!files.Exists(name)) files.Put(name, content);
}

}  // namespace

void PrepareDemoDrive(sim::DosFiles& files) {
  PutUnlessThere(files, "ZOR.INI", ZorIni());
  PutUnlessThere(files, "ZORLCD.INI", LcdLibrary());
  PutUnlessThere(files, "ZORGP.INI", GamepadLibrary());
  dev::PutDemoFiles(files, dev::DemoDiscs());
}

std::vector<std::string> DemoStartLines() {
  return {"ZORTSR", "ZOR"};
}

}  // namespace zorpc
