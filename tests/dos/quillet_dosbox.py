"""Quillet in DOSBox: the direct path byte-exact on COM1, and the resident path through ZORTSR;
ZORTSR resident, and a second copy refused."""

import os
import sys

import dosbox_harness as harness

HERE = os.path.dirname(os.path.abspath(__file__))

# The LCD on COM1 at 9600 baud, 20x4 counted from 1, FE-prefixed commands.
DIRECT_INI = ('[LCD]\r\nNAME=Display1\r\nBAUD=9600\r\nLENGTH=8\r\nPARITY=N\r\nSTOP=1\r\nX=20\r\n'
              'Y=4\r\nSTARTX=1\r\nSTARTY=1\r\nCLRSCR=FE58\r\nHIDECURSOR=FE54FE4B\r\n'
              'GOTOXY=FE47\r\nXYOFFSET=0\r\n')
LONG_LINE = '0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHI'

BANNER = '\r\nZOR-TSR V3.00, ZOR for DOS\r\n Control TSR for use with ZOR/MPXPlay\r\n'


def received_bytes(server_output, com):
    """The bytes of zordev's 'received' listing for COM<com>."""
    lines = server_output.splitlines()
    header = [i for i, line in enumerate(lines) if line.startswith('COM%d received' % com)]
    if not header:
        return None
    count = int(lines[header[0]].split()[2])
    data = []
    for line in lines[header[0] + 1:]:
        if len(data) >= count:
            break
        data += [int(word, 16) for word in line.split()]
    return bytes(data)


def lcd_rows(server_output):
    """The rows of the first LCD grid zordev printed."""
    rows, inside = [], False
    for line in server_output.splitlines():
        if line.startswith('+'):
            if inside:
                return rows
            inside = True
        elif inside:
            rows.append(line[1:-1])
    return rows


def direct_path(box, check):
    box.program('QUILLET')
    box.put('ZOR.INI', DIRECT_INI)
    box.serve(1, 'fe-lcd:20x4', 'await connected\nawait gone\nlcd\nreceived\n')
    result = box.run(['QUILLET Two_words ' + LONG_LINE])
    expected = (bytes([0xFE, 0x58, 0xFE, 0x54, 0xFE, 0x4B, 0xFE, 0x47, 1, 1]) + b'Two words' +
                bytes([0xFE, 0x47, 1, 2]) + LONG_LINE.encode() +
                bytes([0xFE, 0x47, 1, 3, 0xFE, 0x47, 1, 4]))
    check.equal('bytes on COM1', received_bytes(result.server, 1), expected)
    check.equal('exit code', result.codes, [0])
    check.equal('output', result.outputs[0], b'')
    # The long line runs on from row 2 into rows 3 and 4 before their goto commands.
    check.equal('LCD', lcd_rows(result.server),
                ['Two words           ', '0123456789abcdefghij', 'klmnopqrstuvwxyzABCD',
                 'EFGHI               '])


def resident(box, check):
    box.program('ZORTSR')
    box.program('QUILLET')
    with open(os.path.join(HERE, 'zor.ini'), 'rb') as f:
        box.put('ZOR.INI', f.read())
    box.serve(1, 'fe-lcd:20x4', 'await connected COM1\nawait lcd "Second line"\nlcd\n'
              'await gone COM1\n')
    box.serve(2, 'gamepad')
    result = box.run(['ZORTSR', 'ZORTSR', 'QUILLET Written_by_Quillet Second_line',
                      'TICKWAIT 18'])
    check.equal('first ZORTSR', result.text(0), BANNER + 'ZOR-TSR has been installed.\r\n')
    check.equal('second ZORTSR', result.text(1),
                BANNER + '\r\nZOR-TSR has already been installed!\r\n\r\n')
    check.equal('exit codes', result.codes[:3], [0, 0, 0])
    check.equal('Quillet output', result.outputs[2], b'')
    rows = lcd_rows(result.server)
    check.equal('LCD rows 1 and 2', rows[:2], ['Written by Quillet  ', 'Second line         '])


CASES = {
    'direct_path': direct_path,
    'resident': resident,
}

if __name__ == '__main__':
    sys.exit(harness.main(CASES))
