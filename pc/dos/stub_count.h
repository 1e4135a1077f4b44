// How many handlers a program can install: each takes one assembled entry stub. Shared by the
// assembler (pc/dos/entry.S) and the C++ run-time.
#pragma once
#define ZOR_STUB_COUNT 24
