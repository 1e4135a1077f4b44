"""ZORTSR's control interrupt in DOSBox, read back by CTLREAD: the LCD's size, codes outside
the table keeping every register, text and bytes written on the LCD, the gamepad's blocks."""

import os
import sys

import dosbox_harness as harness
from quillet_dosbox import lcd_rows

HERE = os.path.dirname(os.path.abspath(__file__))


def functions(box, check):
    box.program('ZORTSR')
    box.test_program('CTLREAD')
    with open(os.path.join(HERE, 'zor.ini'), 'rb') as f:
        box.put('ZOR.INI', f.read())  # a 20x4 LCD; the gamepad's masks 1 4 8 2 16 ... 512
    # One script for both lines, in the order things happen: CTLREAD's text on the LCD, written
    # long after ZORTSR started the adapter and dropped what came before, then the press, which
    # CTLREAD awaits before it calls function 17.
    box.serve(1, 'fe-lcd:20x4', 'await lcd COM1 "From CTLREAD!"\nlcd COM1\n')
    box.serve(2, 'gamepad', 'press COM2 Play\n')
    box.serve(1, 'fe-lcd:20x4', 'await gone COM1\n')
    result = box.run(['ZORTSR', 'CTLREAD'])
    check.equal('exit codes', result.codes, [0, 0])
    check.equal('CTLREAD', result.text(1).split('\r\n'), [
        'F1 DX=0414 OTHERS KEPT',
        'F0000 KEPT', 'F0101 KEPT', 'F0006 KEPT', 'F000F KEPT', 'F0012 KEPT',
        'F2 F3 F5 F4 SENT',
        'F16 MASKS 0001 0004 0008 0002 0010 0020 0040 0080 0100 0200 '
        'AXES FF 80 7F FF 80 7F OTHERS KEPT',
        # Play held since before CTLREAD: its packet was decoded, and every decoding marks an
        # active entry held.
        'F17 PLAY 1/1 BUTTONS 0002 X FF Y FF',
        ''])
    rows = lcd_rows(result.server)
    check.equal('LCD after clear, goto row 2 and the text', rows,
                [' ' * 20, 'From CTLREAD!       ', ' ' * 20, ' ' * 20])


CASES = {'functions': functions}

if __name__ == '__main__':
    sys.exit(harness.main(CASES))
