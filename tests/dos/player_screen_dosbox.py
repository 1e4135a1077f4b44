"""ZORTSR in DOSBox in front of a player screen that PAINTSCR leaves in 80x50 text mode: the
background task draws the LCD from it while another program runs in the foreground, and the
gamepad adapter on COM2 turns into keystrokes for that program."""

import os
import sys

import dosbox_harness as harness
from quillet_dosbox import lcd_rows

HERE = os.path.dirname(os.path.abspath(__file__))

# The presses begin once the LCD shows the player screen: ZORTSR is resident and its background
# task running, long after the start of the adapter and the dropping of what came before. Each
# press is held 300 ms and the next comes 400 ms later, as a person presses buttons.
PRESSES = ('await lcd COM1 "High Passes"\n' +
           ''.join('press COM2 %s\nwait 300ms\nrelease COM2 %s\nwait 400ms\n' % (b, b)
                   for b in ['NextTrack', 'PrevTrack', 'NextTrack']) +
           'await gone COM2\n')


def prepare(box):
    box.program('ZORTSR')
    box.test_program('PAINTSCR')
    box.test_program('KEYREAD')
    with open(os.path.join(HERE, 'zor.ini'), 'rb') as f:
        box.put('ZOR.INI', f.read())  # the LCD shows band, album, track and time


def lcd_from_screen(box, check):
    prepare(box)
    box.serve(1, 'fe-lcd:20x4', 'await lcd COM1 "Mountain Echo"\nawait lcd COM1 "High Passes"\n'
              'await lcd COM1 "Ridge Walk"\nlcd COM1\nawait gone COM1\n')
    box.serve(2, 'gamepad')
    result = box.run(['ZORTSR', 'PAINTSCR', 'TICKWAIT 36'])
    check.equal('exit codes', result.codes, [0, 0, 0])
    rows = lcd_rows(result.server)
    check.equal('band and album', rows[:2], ['Mountain Echo       ', 'High Passes         '])
    check.contains('track row', rows[2] if len(rows) > 2 else '', 'Ridge Walk')


def keystrokes(box, check):
    prepare(box)
    box.serve(1, 'fe-lcd:20x4')
    box.serve(2, 'gamepad', PRESSES)
    result = box.run(['ZORTSR', 'PAINTSCR', 'KEYREAD 3 360'])
    check.equal('exit codes', result.codes, [0, 0, 3])
    # Next Track is keypad +, Previous Track the minus key, as the key mapping has them.
    check.equal('keystrokes', result.text(2), '4E2B\r\n0C2D\r\n4E2B\r\n')


CASES = {'lcd_from_screen': lcd_from_screen, 'keystrokes': keystrokes}

if __name__ == '__main__':
    sys.exit(harness.main(CASES))
