// Notices, questions and the name rule shared by the LCD and gamepad library screens.
#include "zorcfg/dialogs.h"

#include "common/bounded_string.h"  // BoundedString, View
#include "common/config_records.h"  // kNoDeviceName
#include "common/text.h"            // SameIgnoringCase

namespace {

// Builds the library screens' notices and questions on the toolkit's choice box, and decides which
// new definition names are refused. The notices about files share one helper, which joins the
// file's name and the message and shows them as an ordinary notice.
constexpr uint8_t kDialogTop = 8;
constexpr uint8_t kDialogRight = 52;
constexpr uint8_t kQuestionLeft = 28;
constexpr uint8_t kBlue = 1;
constexpr uint8_t kLightGrey = 7;
constexpr uint16_t kYes = 1;

bool StartsWith(TextView text, TextView start) {
  // The length is tested first so that memcmp does not read past a shorter text: "NON" does not
  // start with "NONE".
  return text.length >= start.length && memcmp(text.chars, start.chars, start.length) == 0;
}

// "NAME.INI" followed by `rest`.
void TellAboutFile(TextUi& ui, TextView base, const char* rest) {
  BoundedString<255> text{};
  text.Assign(base);
  text.Append(View(".INI"));
  text.Append(View(rest));
  ShowNotice(ui, kNoticeLeft, text.View());
}

}  // namespace

void ShowNotice(TextUi& ui, uint8_t x, TextView text) {
  // The result is dropped, since a single button leaves nothing to choose.
  ui.ChoiceBox(x, kDialogTop, kDialogRight, kBlue, kLightGrey, TextView{"", 0}, text, 0,
               View("Back"), TextView{"", 0}, 1);
}

bool AnswerIsYes(TextUi& ui, TextView question) {
  // kYes is both the button selected at first and the answer compared with; every other result
  // counts as no.
  return ui.ChoiceBox(kQuestionLeft, kDialogTop, kDialogRight, kBlue, kLightGrey, TextView{"", 0},
                      question, 1, View("Yes"), View("No"), kYes) == kYes;
}

void TellLoadProblem(TextUi& ui, TextView base, IniProblem problem) {
  TellAboutFile(ui, base,
                problem == IniProblem::kTooLarge ? " is too large to be read.  It is left as it is."
                                                 : " could not be read.  It is left as it is.");
}

void TellSaveFailed(TextUi& ui, TextView base) {
  TellAboutFile(ui, base, " could not be saved.  It is left as it was.");
}

bool NameRefused(TextView name, TextView listSection, const MenuItem* list, uint8_t count) {
  // These words are refused even when the list is empty. Unlike the whole-name comparisons, the
  // last one looks at the beginning only, so "NONE2" is refused too.
  if (SameIgnoringCase(name, listSection) || SameIgnoringCase(name, View(kIniMarker)) ||
      StartsWith(name, View(kNoDeviceName))) {
    return true;
  }
  for (uint8_t i = 0; i < count; ++i) {
    if (SameIgnoringCase(name, list[i].View())) return true;
  }
  return false;
}
