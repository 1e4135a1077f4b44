// The demo: drive C: prepared with a configuration for a 20x4 LCD and a gamepad, and three discs.
#include "tools/demo.h"

#include "devices/jukebox_double.h"

namespace zorpc {

namespace {

// What the configuration program writes for a 20x4 FE-command LCD and the default gamepad.
const char* const kDemoZorIni =
    "[LCD]\r\nNAME=Demo LCD\r\nBAUD=9600\r\nLENGTH=8\r\nPARITY=N\r\nSTOP=1\r\nX=20\r\nY=4\r\n"
    "STARTX=1\r\nSTARTY=1\r\nCLRSCR=FE58\r\nHIDECURSOR=FE54FE4B\r\nGOTOXY=FE47\r\nXYOFFSET=0\r\n"
    "CUSTCHAR=FE4E\r\nCUSTSTART=0\r\n\r\n[LCDCFG]\r\nLINE1=B\r\nLINE2=A\r\nLINE3=TNN\r\n"
    "LINE4=TSB\r\n\r\n[GAMEPAD]\r\nNAME=Demo Pad\r\nXNONE=255\r\nXLEFT=128\r\nXRIGHT=127\r\n"
    "YNONE=255\r\nYUP=128\r\nYDOWN=127\r\nPREVTRACK=1\r\nNEXTTRACK=4\r\nSTOP=8\r\nPLAY=2\r\n"
    "PREVDISC=16\r\nNEXTDISC=32\r\nPREVDIR=64\r\nNEXTDIR=128\r\nSELECT=256\r\nSTART=512\r\n";

}  // namespace

void PrepareDemoDrive(sim::DosFiles& files) {
  if (!files.Exists("ZOR.INI")) files.Put("ZOR.INI", kDemoZorIni);
  dev::PutDemoFiles(files, dev::DemoDiscs());
}

std::vector<std::string> DemoStartLines() {
  return {"ZORTSR", "ZOR"};
}

}  // namespace zorpc
