#!/usr/bin/env python3
"""The split of a resident program's code into resident and start-up-only code
(pc/dos/startup_code.py), on small objects compiled as the DOS build compiles: which functions
land after __startup_code, and that resident code referring to marked start-up code or tables
fails the build.

usage: startup_code_test.py SOURCE_ROOT CXX
"""

import os
import subprocess
import sys
import tempfile

# The entry code keeps Resident(), which calls through a table or a pointer that start-up code
# filled. Each case: its source, then the functions expected resident and left behind (`marked`:
# the section of the marked start-up code), or None where the split must fail.
COMMON = '''
#include "pc/pc.h"
using Routine = void (*)();
Routine stored;
void Resident() { if (stored) stored(); }
[[gnu::section(".text.entry")]] void Entry() { Resident(); }
void Reader() { stored = nullptr; }
'''
CASES = [
    ('a table of addresses that only start-up reads is start-up only when marked',
     'extern const Routine kTable[2];\n'
     'PC_STARTUP_TABLE const Routine kTable[2] = {&Reader, nullptr};\n'
     'int Start(int i) { kTable[i](); return 0; }\n',
     ['Resident'], ['Reader', 'Start']),
    ('an unmarked table keeps the functions it holds resident',
     'extern const Routine kTable[2];\n'
     'const Routine kTable[2] = {&Reader, nullptr};\n'
     'int Start(int i) { kTable[i](); return 0; }\n',
     ['Resident', 'Reader'], ['Start']),
    ('an address that marked code takes makes no root',
     'PC_STARTUP_CODE void Start() { stored = &Reader; }\n',
     ['Resident'], ['Reader', 'marked']),
    ('an address that unmarked start-up code takes stays resident',
     'void Start() { stored = &Reader; }\n',
     ['Resident', 'Reader'], ['Start']),
    ('resident code that calls marked code is refused',
     'PC_STARTUP_CODE void Start() { Reader(); }\n'
     'void Handler() { Start(); }\n'
     'Routine handler = &Handler;\n',
     None, None),
    ('resident code that reads a marked table is refused',
     'extern const Routine kTable[2];\n'
     'PC_STARTUP_TABLE const Routine kTable[2] = {&Reader, nullptr};\n'
     'void Handler(int i) { kTable[i](); }\n'
     'void (*handler)(int) = &Handler;\n',
     None, None),
]


def dos_flags(root):
    with open(os.path.join(root, 'pc', 'dos', 'flags.txt')) as f:
        return [line.strip() for line in f if line.startswith('-')]


def split(root, cxx, work, source):
    """(resident names, start-up names), or None when the split fails."""
    path = os.path.join(work, 'case.cpp')
    with open(path, 'w') as f:
        f.write(COMMON + source)
    obj = os.path.join(work, 'case.o')
    subprocess.run([cxx] + dos_flags(root) + ['-I', root, '-fno-inline', '-c', path, '-o', obj],
                   check=True)
    out = os.path.join(work, 'order.ld')
    run = subprocess.run([sys.executable, os.path.join(root, 'pc', 'dos', 'startup_code.py'),
                          out, obj], capture_output=True, text=True)
    if run.returncode != 0:
        return None
    with open(out) as f:
        resident, startup = f.read().split('__startup_code')
    # A function names its own section; the marked ones share theirs.
    names = lambda part: sorted([n for n in ('Resident', 'Reader', 'Start', 'Handler')
                                 if ('%d%s' % (len(n), n)) in part] +
                                (['marked'] if '.text.pc_startup' in part else []))
    return names(resident), names(startup)


def main():
    root, cxx = sys.argv[1], sys.argv[2]
    failed = 0
    with tempfile.TemporaryDirectory() as work:
        for name, source, resident, startup in CASES:
            want = None if resident is None else (sorted(resident), sorted(startup))
            got = split(root, cxx, work, source)
            if got != want:
                print('FAIL: %s: got %s, want %s' % (name, got, want))
                failed += 1
    print('%d cases, %d failed' % (len(CASES), failed))
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
