"""Interactive programs in DOSBox, driven by KEYFEED typing keys from the timer interrupt:
PADCHECK's screen with a packet from the gamepad adapter, and ZORCFG writing zor.ini."""

import os
import sys

import dosbox_harness as harness

HERE = os.path.dirname(os.path.abspath(__file__))

ESC, ENTER, PGDN = '$011B', '$1C0D', '$5100'

LABELS = ['Left Axis ', 'Right Axis', 'Up Axis   ', 'Down Axis ', 'Prev Track', 'Next Track',
          'Stop      ', 'Play      ', 'Prev Disc ', 'Next Disc ', 'Prev Dir  ', 'Next Dir  ',
          'Select    ', 'Start     ']


def screen_rows(data):
    return [row.rstrip() for row in data.decode('cp437').split('\r\n')]


# Play is held on the pad from a second after the adapter is started (PADCHECK drops what comes
# in during the two ticks after its start command); PADCHECK shows the packet's values and Play
# active and held, until Esc, typed 91 ticks (about 5 s) after KEYFEED.
def padcheck_screen(box, check):
    box.program('PADCHECK')
    box.test_program('KEYFEED')
    box.test_program('SCRSHOT')
    with open(os.path.join(HERE, 'zor.ini'), 'rb') as f:
        box.put('ZOR.INI', f.read())  # Play is the button word's bit 1
    box.serve(2, 'gamepad', 'await started COM2\nwait 1s\npress COM2 Play\nawait gone COM2\n')
    result = box.run(['KEYFEED 91 ' + ESC, 'PADCHECK', 'SCRSHOT PAD.TXT'])
    check.equal('exit codes', result.codes, [0, 0, 0])
    rows = screen_rows(result.file('PAD.TXT'))
    check.equal('title', rows[0], 'Gamepad Tester')
    expected = [label + ' :' + (' x s' if label == 'Play      ' else '') for label in LABELS]
    check.equal('inputs', rows[2:16], expected)
    check.equal('values', rows[23], 'x-axis:255  y-axis:255  button:0002')


# The LCD library holds one definition; LCD Configuration, the next LCD Display option, out of
# the form and out of the menu: ZORCFG writes the chosen definition into zor.ini.
LIBRARY = '\r\n'.join([
    '[LCDS]', 'LCD1=Display1', '[Display1]', 'BAUD=9600', 'LENGTH=8', 'PARITY=N', 'STOP=1',
    'X=20', 'Y=4', 'STARTX=1', 'STARTY=1', 'CLRSCR=FE58', 'HIDECURSOR=FE54FE4B', 'GOTOXY=FE47',
    'XYOFFSET=0', 'CUSTCHAR=FE4E', 'CUSTSTART=0', ''])
WRITTEN = '\r\n'.join([
    '[LCD]', 'NAME=Display1', 'BAUD=9600', 'LENGTH=8', 'PARITY=N', 'STOP=1', 'X=20', 'Y=4',
    'STARTX=1', 'STARTY=1', 'CLRSCR=FE58', 'HIDECURSOR=FE54FE4B', 'GOTOXY=FE47', 'XYOFFSET=0',
    'CUSTCHAR=FE4E', 'CUSTSTART=0', '', '[LCDCFG]', 'LINE1=B', 'LINE2=A', 'LINE3=TNN',
    'LINE4=TSB', '', '[GAMEPAD]', 'NAME=NONE', '']).encode()


def zorcfg_writes_zor_ini(box, check):
    box.program('ZORCFG')
    box.test_program('KEYFEED')
    box.test_program('SCRSHOT')
    box.put('ZORLCD.INI', LIBRARY)
    keys = ' '.join('%d %s' % (ticks, key) for ticks, key in
                    [(36, ENTER), (18, PGDN), (18, ESC), (18, ESC)])
    result = box.run(['KEYFEED ' + keys, 'ZORCFG', 'SCRSHOT CFG.TXT'])
    check.equal('exit codes', result.codes, [0, 0, 0])
    check.equal('ZOR.INI', result.file('ZOR.INI'), WRITTEN)
    check.equal('ZORLCD.INI, read and not rewritten', result.file('ZORLCD.INI'),
                LIBRARY.encode())


CASES = {
    'padcheck_screen': padcheck_screen,
    'zorcfg_writes_zor_ini': zorcfg_writes_zor_ini,
}

if __name__ == '__main__':
    sys.exit(harness.main(CASES))
