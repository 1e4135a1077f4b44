// The settings form editor: field list, help box and the keys that change choices and hex texts.
#include "zorcfg/form.h"

#include <cstring>  // memcmp, memset

#include "common/hex.h"       // HexPairToByte
#include "common/keyboard.h"  // ReadKey
#include "common/text.h"      // UpperChar
#include "pc/pc.h"            // window writes, cursor and attribute

namespace {

// The form's window, absolute: window column 1, row 1 is screen column 2, row 4.
constexpr uint8_t kWindowLeft = 2;
constexpr uint8_t kWindowTop = 4;
constexpr uint8_t kWindowRight = 79;
// The window has 79 - 2 + 1 = 78 columns and 23 - 4 + 1 = 20 rows; kFrameRight and kFrameBottom
// must agree with that.
constexpr uint8_t kWindowBottom = 23;

// Window-relative layout.
constexpr uint8_t kFrameRight = 78;
constexpr uint8_t kFrameDivider = 50;
constexpr uint8_t kFrameBottom = 20;
constexpr uint8_t kFrameColumns[] = {1, kFrameDivider, kFrameRight};  // the vertical bars
constexpr uint8_t kLabelColumn = 4;
constexpr uint8_t kValueColumn = 28;
// Values take columns 28 to 47 and so stay clear of the divider at 50.
constexpr uint8_t kValuePlaces = 20;
constexpr uint8_t kFirstFieldRow = 3;
constexpr uint8_t kHelpColumn = 53;
constexpr uint8_t kHelpRow = 3;
constexpr uint16_t kHelpWidth = 23;
// Must not exceed the 255 characters of the string in ShowHelpBox, whose padding loop runs until
// this length is reached.
constexpr uint8_t kHelpBoxCells = 253;  // 11 rows of 23

// Attributes: bit 7 is a bright background while blinking is off.
constexpr uint8_t kFormAttribute = 0x8F;           // white on dark grey
constexpr uint8_t kFrameAttribute = 0x9F;          // white on light blue
constexpr uint8_t kDimmedAttribute = 0x87;         // light grey on dark grey
constexpr uint8_t kCurrentAttribute = 0x4F;        // white on red
constexpr uint8_t kCurrentDimmedAttribute = 0x47;  // light grey on red
constexpr uint8_t kHelpAttribute = 0x8A;           // light green on dark grey

constexpr uint8_t kLowerHalfBlock = 0xDC;
constexpr uint8_t kFullBlock = 0xDB;
constexpr uint8_t kUpperHalfBlock = 0xDF;

// The scan code is in the high byte and the character in the low one. The separate arrow keys have
// 0xE0 there instead of 0, so each direction needs two values.
constexpr uint16_t kKeyUp = 0x4800;
constexpr uint16_t kKeyGrayUp = 0x48E0;
constexpr uint16_t kKeyDown = 0x5000;
constexpr uint16_t kKeyGrayDown = 0x50E0;

void WriteAt(uint8_t column, uint8_t row, TextView text, uint8_t attribute) {
  PcSetTextAttribute(attribute);
  PcGotoXY(column, row);
  PcWrite(text);
}

// `count` (at most 80) copies of `character` from (column, row).
void WriteRepeatedAt(uint8_t column, uint8_t row, char character, uint8_t count,
                     uint8_t attribute) {
  char run[80];
  memset(run, character, count);
  WriteAt(column, row, TextView{run, count}, attribute);
}

bool IsHexDigit(char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
}

// Field 1 stands on row 3 and field 17 on row 19, the last one above the frame's bottom row.
uint8_t FieldRow(uint8_t number) {
  return uint8_t(number + kFirstFieldRow - 1);
}

// One run of the editor: the current field and whether anything changed.
class FormEditor {
 public:
  FormEditor(TextUi& ui, SettingsField* fields, uint8_t fieldCount)
      : ui_(ui), fields_(fields), fieldCount_(fieldCount), current_(1), changed_(false) {}

  // Fields are edited in place, so Esc ends the editing but takes nothing back; the result only
  // tells the caller whether something changed. Esc never reaches HandleKey.
  bool Run() {
    ui_.OpenWindow(kWindowLeft, kWindowTop, kWindowRight, kWindowBottom);
    DrawScreen();
    for (uint16_t key = ReadKey(); key != kKeyEsc; key = ReadKey()) HandleKey(key);
    ui_.PopScreen();
    return changed_;
  }

 private:
  // Fields are numbered from 1 and the array from 0. The editor starts on field 1 and draws it
  // unasked, so there must be at least one field.
  SettingsField& Field(uint8_t number) { return fields_[number - 1]; }
  SettingsField& Current() { return Field(current_); }

  uint8_t NormalAttribute(const SettingsField& field) const {
    return field.Changeable() ? kFormAttribute : kDimmedAttribute;
  }
  uint8_t CurrentAttribute(const SettingsField& field) const {
    return field.Changeable() ? kCurrentAttribute : kCurrentDimmedAttribute;
  }

  void DrawScreen() {
    PcSetTextAttribute(kFormAttribute);
    PcClearScreen();
    DrawFrame();
    for (uint8_t number = 1; number <= fieldCount_; ++number) {
      const SettingsField& field = Field(number);
      WriteAt(kLabelColumn, FieldRow(number), field.label, kFormAttribute);
      ShowValue(number, NormalAttribute(field));
    }
    // Drawn a second time, over the normal colours from the loop, because the editor starts on
    // field 1.
    ShowValue(1, CurrentAttribute(Field(1)));
    ShowHelp();
  }

  void DrawFrame() {
    WriteRepeatedAt(1, 1, char(kLowerHalfBlock), kFrameRight, kFrameAttribute);
    for (uint8_t row = 2; row < kFrameBottom; ++row) {
      for (uint8_t column : kFrameColumns) {
        WriteRepeatedAt(column, row, char(kFullBlock), 1, kFrameAttribute);
      }
    }
    WriteRepeatedAt(1, kFrameBottom, char(kUpperHalfBlock), kFrameRight - 1, kFrameAttribute);
    // Written into the cell: through the window the last cell would scroll it.
    ui_.PutCharAt(kFrameRight, kFrameBottom, kUpperHalfBlock, kFrameAttribute);
  }

  void ShowValue(uint8_t number, uint8_t attribute) {
    WriteAt(kValueColumn, FieldRow(number), Field(number).Value(), attribute);
  }

  // The places of the value column after `used` characters, in `attribute`.
  void BlankValueRest(uint8_t number, uint8_t used, uint8_t places, uint8_t attribute) {
    // Without this test a value longer than the places would wrap the subtraction: 20 - 21 becomes
    // 255, far more than the 80 cells of the run buffer.
    if (used < places) {
      WriteRepeatedAt(uint8_t(kValueColumn + used), FieldRow(number), ' ', uint8_t(places - used),
                      attribute);
    }
  }

  void ShowHelp() {
    PcSetTextAttribute(kHelpAttribute);
    ShowHelpBox(Current().help, kHelpColumn, kHelpRow, kHelpWidth);
  }

  void HandleKey(uint16_t key) {
    // An arrow key at the first or last field fails its range test and falls through to the
    // field's own handler, which finds no use for it.
    if ((key == kKeyUp || key == kKeyGrayUp) && current_ > 1) {
      MoveTo(uint8_t(current_ - 1));
    } else if ((key == kKeyDown || key == kKeyGrayDown) && current_ < fieldCount_) {
      MoveTo(uint8_t(current_ + 1));
    } else if (Current().kind == kHexTextField) {
      HandleHexKey(key);
    } else {
      HandleChoiceKey(key);
    }
  }

  void MoveTo(uint8_t number) {
    const uint8_t left = current_;
    // Set before ShowHelp, which reads the current field; `left` keeps the old number so that its
    // row can be redrawn.
    current_ = number;
    ShowHelp();
    const SettingsField& old = Field(left);
    ShowValue(left, NormalAttribute(old));
    // Also clears the red blanks that marked the free places of a hex field while it was current.
    BlankValueRest(left, uint8_t(old.Value().length), kValuePlaces, kFormAttribute);
    SettingsField& field = Current();
    ShowValue(current_, CurrentAttribute(field));
    if (field.kind == kChoiceField) {
      ui_.SetBlink(0);
      return;
    }
    ui_.SetBlink(1);
    // The free places are coloured as well, which shows how many digits still fit: with 2 digits
    // typed of 6, four red blanks follow.
    BlankValueRest(current_, uint8_t(field.hexText.length), field.count, kCurrentAttribute);
    // Comes last because the writes above move the cursor, which has to stand where the next digit
    // goes.
    PcGotoXY(uint8_t(kValueColumn + field.hexText.length), FieldRow(current_));
  }

  void HandleHexKey(uint16_t key) {
    SettingsField& field = Current();
    HexText& text = field.hexText;
    // Upper case makes "a" and "A" the same digit, and it is the only form that IsHexDigit accepts
    // and HexByteValue is meant to read.
    const char digit = UpperChar(char(LowByte(key)));
    if (IsHexDigit(digit)) {
      // A digit typed into a full field is ignored and does not count as a change.
      if (text.length >= field.count) return;
      text.Append(digit);
      // The length already includes the new digit, hence the - 1: the first digit lands in column
      // 28.
      WriteAt(uint8_t(kValueColumn + text.length - 1), FieldRow(current_), TextView{&digit, 1},
              kCurrentAttribute);
      changed_ = true;
    } else if (key == kKeyBackspace) {
      // An empty text stays at length 0, where subtracting would wrap to 255.
      if (!text.Empty()) text.length = uint8_t(text.length - 1);
      const uint8_t place = uint8_t(kValueColumn + text.length);
      ui_.PutCharAt(place, FieldRow(current_), ' ', kCurrentAttribute);
      PcGotoXY(place, FieldRow(current_));
      changed_ = true;
    }
  }

  void HandleChoiceKey(uint16_t key) {
    SettingsField& field = Current();
    const uint8_t scan = HighByte(key);
    // Only the scan code is compared, so the low byte, which differs between the keypad's and the
    // separate page keys, does not matter. The selection stays within 1 to `count`; at either end
    // the key is ignored.
    if (scan == kScanPageUp && field.selection > 1) {
      --field.selection;
    } else if (scan == kScanPageDown && field.selection < field.count) {
      ++field.selection;
    } else {
      return;
    }
    // Only a field with more than one option gets this far, so the dimmed colour cannot be needed.
    ShowValue(current_, kCurrentAttribute);
    // Removes the tail of a longer label shown before: after "Disabled", 8 characters, the other
    // 12 places are blanked.
    BlankValueRest(current_, uint8_t(field.Value().length), kValuePlaces, kFormAttribute);
    changed_ = true;
  }

  TextUi& ui_;
  // The caller's array, changed directly and not owned.
  SettingsField* fields_;
  uint8_t fieldCount_;
  // From 1 to fieldCount_; HandleKey tests both ends before it calls MoveTo.
  uint8_t current_;
  bool changed_;
};

}  // namespace

bool EditSettingsForm(TextUi& ui, SettingsField* fields, uint8_t fieldCount) {
  return FormEditor(ui, fields, fieldCount).Run();
}

void StartChoiceField(SettingsField& field, TextView label, TextView help,
                      const FieldOption* options, uint8_t count) {
  field.label = label;
  field.help = help;
  field.kind = kChoiceField;
  field.count = count;
  field.selection = 1;
  // Only the pointer is kept, so the option table must live as long as the field is used.
  field.options = options;
  field.hexText.Clear();
}

void StartHexField(SettingsField& field, TextView label, TextView help, uint8_t digits,
                   TextView initial) {
  field.label = label;
  field.help = help;
  field.kind = kHexTextField;
  field.count = digits;
  field.selection = 1;
  field.options = nullptr;
  field.hexText.Assign(initial);
}

void NameChoice::Build(SettingsField& field, TextView label, TextView help, const MenuItem* list,
                       uint8_t count, TextView active) {
  // "Disabled" is option 1, so list[i] becomes option i + 2: the first name is option 2.
  options[0] = FieldOption{ConstantView("Disabled"), TextView{"", 0}};
  for (uint8_t i = 0; i < count; ++i) {
    names[i].Assign(list[i].View());
    // The view points into this object's own copy of the name, not into `list`. The object must
    // therefore stay in place while the field is used, and `count` must not exceed the room in
    // `names` and `options`.
    options[i + 1] = FieldOption{names[i].View(), TextView{"", 0}};
  }
  StartChoiceField(field, label, help, options, uint8_t(count + 1));
  // Has to follow StartChoiceField, which resets the selection to 1; without a match it stays on
  // "Disabled". Option 1 is not compared, so it cannot be taken for a library name.
  for (uint8_t option = 2; option <= field.count; ++option) {
    const TextView name = options[option - 1].label;
    if (name.length == active.length && memcmp(name.chars, active.chars, name.length) == 0) {
      field.selection = option;
    }
  }
}

void ShowHelpBox(TextView text, uint8_t column, uint8_t row, uint16_t width) {
  BoundedString<255> wrapped;
  wrapped.Assign(text);
  // Wraps the local copy in place, so that cutting it every `width` characters below gives the
  // lines.
  TextUi::WrapText(wrapped, width);
  while (wrapped.length < kHelpBoxCells) wrapped.Append(' ');
  // `start` needs 16 bits because it can pass 255: at width 23 a text of 255 characters takes it
  // from 253 to 276, which 8 bits would turn into 20, and the loop would not end.
  for (uint16_t start = 0; start < wrapped.length; start = uint16_t(start + width), ++row) {
    const uint16_t rest = uint16_t(wrapped.length - start);
    PcGotoXY(column, row);
    PcWrite(TextView{wrapped.cells + start, rest < width ? rest : width});
  }
}

uint8_t HexByteValue(TextView text) {
  if (text.length == 0) return 0;
  if (text.length == 1) return HexPairToByte('0', text.chars[0]);
  // Characters after the second are ignored: "1F3" gives 0x1F.
  return HexPairToByte(text.chars[0], text.chars[1]);
}
