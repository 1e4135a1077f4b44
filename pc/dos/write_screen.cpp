// Standard output into the text window on the screen.
#include "pc/dos/console.h"

void PcWrite(TextView text) {
  ScreenWrite(text);
}
