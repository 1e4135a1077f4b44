// ZORTSR's start-up: banner, options, identity check, hooks, configuration, devices, residency.
#include "zortsr/zortsr.h"

#include <cstring>  // strlen

#include "common/gamepad_line.h"       // OpenGamepadLine
#include "common/resident_identity.h"  // kZortsrQueryWord, kZortsrAnswerWord
#include "common/text.h"               // UpperText
#include "common/text_output.h"        // WriteLine

namespace {

constexpr uint8_t kParameterLength = 40;  // longer parameters are cut
constexpr uint16_t kReceiveBufferSize = 256;
// The exit code of a start-up that could not read zor.ini and stays not resident.
constexpr uint8_t kConfigurationUnreadable = 1;

void PrintBanner() {
  WriteLine("");
  WriteText("ZOR-TSR V");
  WriteText(kZortsrVersion);
  WriteLine(", ZOR for DOS");
  WriteLine(" Control TSR for use with ZOR/MPXPlay");
}

void PrintHelp() {
  WriteLine("");
  WriteLine(" ZORTSR [/NOKB] [/?]");
  WriteLine("  /NOKB       Disables PS/2 numeric keypad support.  Use this command switch if");
  WriteLine("                you're not using a numeric keypad.");
  WriteLine("  /?          Displays this help screen.");
  WriteLine("");
}

// The version of the identification answer, from the version text: major from its first
// character, minor from its third and fourth, in 8-bit arithmetic.
void VersionNumbers(const char* text, uint8_t& major, uint8_t& minor) {
  const uint16_t length = uint16_t(strlen(text));
  major = length >= 1 ? uint8_t(text[0] - '0') : 0;
  minor = 0;
  if (length >= 3) minor = uint8_t(10 * uint8_t(text[2] - '0'));
  if (length >= 4) minor = uint8_t(minor + uint8_t(text[3] - '0'));
}

}  // namespace

void Zortsr::Main() {
  uart.UartInitialise();
  framework.InitialiseFramework();
  PrintBanner();
  config.GamepadConfigured = 0;
  config.LcdConfigured = 0;
  KeypadEnabled = 1;
  if (!ReadOptions()) PcExit(0);

  uint8_t major = 0, minor = 0;
  VersionNumbers(kZortsrVersion, major, minor);
  framework.SetResidentIdentity(kZortsrQueryWord, kZortsrAnswerWord, major, minor);
  if (framework.IsResidentInstalled()) {
    WriteLine("");
    WriteLine("ZOR-TSR has already been installed!");
    WriteLine("");
    PcExit(0);
  }

  InstallHooks();
  task.DisplayMode = kNormalView;
  screen.ForgetDisc();
  task.KeyCaptureActive = 0;
  task.CapturedKey = 0;

  if (!config.LoadConfiguration(gamepad)) {
    // The clean-up chain gives the hooked vectors back.
    WriteLine("  Error: zor.ini could not be read!");
    PcExit(kConfigurationUnreadable);
  }
  if (!config.LcdConfigured) WriteLine("  Warning: LCD Not Configured!");
  if (!config.GamepadConfigured) WriteLine("  Warning: Gamepad Not Configured!");
  StartDevices();
  task.PhaseCounter = 0;
  task.TaskBusy = 0;
  WriteLine("ZOR-TSR has been installed.");
  framework.GoResident(&Zortsr::RunTask, this);
}

bool Zortsr::ReadOptions() {
  const uint8_t count = PcParamCount();
  for (uint8_t index = 1; index <= count; ++index) {
    BoundedString<kParameterLength> parameter{};
    parameter.length = PcParam(index, parameter.cells, kParameterLength);
    parameter = UpperText(parameter);
    if (parameter.Equals("/NOKB")) KeypadEnabled = 0;
    if (parameter.Equals("/?")) {
      PrintHelp();
      return false;
    }
  }
  return true;
}

// From here until residency an end of the program gives the two vectors back, so that none points
// into memory DOS takes back.
void Zortsr::InstallHooks() {
  previousCleanup_ = PcSetCleanup(CleanupLink{&Zortsr::UnhookOnAbnormalEnd, this});
  if (KeypadEnabled) keypad.InstallKeyboardHook();
  control.InstallControlInterrupt();
  hooked_ = 1;
}

void Zortsr::UnhookOnAbnormalEnd(void* self) {
  Zortsr& zortsr = *static_cast<Zortsr*>(self);
  if (zortsr.hooked_) {
    if (zortsr.KeypadEnabled) zortsr.keypad.RestoreKeyboardVector();
    zortsr.control.RestoreControlVector();
    zortsr.hooked_ = 0;
  }
  if (zortsr.previousCleanup_.routine != nullptr) {
    zortsr.previousCleanup_.routine(zortsr.previousCleanup_.context);
  }
}

void ZortsrModules::StartDevices() {
  if (config.LcdConfigured) StartLcd();
  if (config.GamepadConfigured) OpenGamepadLine(uart, kHexOnBetweenReturnsPaced);
  gamepad.ResetGamepad();
}

void ZortsrModules::StartLcd() {
  const LcdSettings& s = config.lcd;
  uart.UartSetup(kLcdPort, int32_t(s.BaudRate), s.ParityCode, s.DataBits, s.StopBits);
  uart.UartActivate(kLcdPort, kReceiveBufferSize, kUartFifosOnTrigger14);
  lcd.LcdClear();
  lcd.LcdHideCursor();
  lcd.LcdLoadCustomCharacters();
}

void Zortsr::RunTask(void* self) {
  static_cast<Zortsr*>(self)->task.RunBackgroundTask();
}
