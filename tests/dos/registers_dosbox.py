"""The interrupted program's registers and flags in DOSBox: REGWATCH in the foreground while
ZORTSR's hooks run (the timer with the background task drawing the LCD from a player screen,
the serial interrupts of the LCD and of the gamepad adapter sending packets, the keyboard)."""

import os
import sys

import dosbox_harness as harness

HERE = os.path.dirname(os.path.abspath(__file__))

# Presses and releases all through the watch, so packets keep arriving on COM2; they begin once
# the LCD shows the player screen, when ZORTSR is resident and no longer drops what comes in.
PRESSES = ('await lcd COM1 "High Passes"\n' +
           ''.join('press COM2 %s\nwait 150ms\nrelease COM2 %s\nwait 150ms\n' % (b, b)
                   for b in ['Play', 'Stop', 'PrevDir', 'NextDir'] * 5) +
           'await gone COM2\n')


def watch(box, check):
    box.program('ZORTSR')
    box.test_program('PAINTSCR')
    box.test_program('REGWATCH')
    with open(os.path.join(HERE, 'zor.ini'), 'rb') as f:
        box.put('ZOR.INI', f.read())
    box.serve(1, 'fe-lcd:20x4')
    box.serve(2, 'gamepad', PRESSES)
    result = box.run(['ZORTSR', 'PAINTSCR', 'REGWATCH 18'])
    check.equal('exit codes', result.codes, [0, 0, 0])
    check.equal('watches', result.text(2), 'FLAGS 0ED5 TICKS 18 CHANGED 0\r\n'
                                           'FLAGS 0200 TICKS 18 CHANGED 0\r\n')


CASES = {'watch': watch}

if __name__ == '__main__':
    sys.exit(harness.main(CASES))
