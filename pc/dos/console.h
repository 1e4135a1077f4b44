// The two ways a program's standard output can go: into the text window on the screen, or to
// DOS standard output (handle 1), where redirection takes it. An executable links one of
// pc/dos/write_screen.cpp and pc/dos/write_stdout.cpp.
#pragma once

#include "pc/pc.h"  // TextView

// Writes into the text window at the cursor, wrapping and scrolling.
void ScreenWrite(TextView text);
