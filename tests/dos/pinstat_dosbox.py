"""PINSTAT in DOSBox: its help screen, its exit codes from the modem status inputs, and a port
the BIOS does not know."""

import sys

import dosbox_harness as harness

HELP = '\r\n'.join([
    '',
    'Reads the the status of switches connected to a serial port, then returns a',
    '  value, as an exit code, that can be checked in a batch file.',
    '',
    '   Pin Value Signal',
    '   --- ----- ------',
    '    1    8    DCD',
    '    4   n/a   DTR (common)',
    '    6    2    DSR',
    '    8    1    CTS',
    '    9    4    RI',
    '',
    ' Usage:',
    '   PINSTAT port [/E] [/?]',
    '     port        1-4 for COM1..COM4',
    '     /E          Display the exit code on the screen.',
    '     /?          Displays this help screen.',
    '', '']).encode()


def help_screen(box, check):
    box.program('PINSTAT')
    result = box.run(['PINSTAT', 'PINSTAT /? 1', 'PINSTAT COM1 5'], settle=False)
    for index, command in enumerate(['PINSTAT', 'PINSTAT /? 1', 'PINSTAT COM1 5']):
        check.equal(command + ': output', result.outputs[index], HELP)
        check.equal(command + ': exit code', result.codes[index], 0)


# DOSBox's null-modem port without modem line reports holds CTS and DSR on and DCD and RI off, so
# every reading of a served port is CTS + DSR; the exit code is that value, shown with /E.
def exit_codes(box, check):
    box.program('PINSTAT')
    box.serve(1, 'switch-box', 'await connected\nawait gone\n')
    commands = ['PINSTAT 1', 'PINSTAT 1 /E', 'PINSTAT /e 4 1']
    result = box.run(commands, settle=False)
    check.equal('exit codes', result.codes, [3, 3, 3])
    check.equal('PINSTAT 1: output', result.outputs[0], b'')
    check.equal('PINSTAT 1 /E: output', result.outputs[1], b'Exit Code: 3\r\n')
    check.equal('PINSTAT /e 4 1: output', result.outputs[2], b'Exit Code: 3\r\n')


# The switch box on a line that carries the modem lines: PINSTAT reads the modem status at once
# after raising DTR, before the box's answer to DTR can come back through the emulator (it takes
# a report from the far end only when it polls), so it reads what the box drove before: nothing,
# since the box has no power while DTR is off.
def unpowered_box(box, check):
    box.program('PINSTAT')
    box.serve(1, 'switch-box', 'switch DSR closed\nswitch CTS closed\nawait connected\n'
              'await gone\n', modem_lines=True)
    result = box.run(['PINSTAT 1 /E'], settle=False)
    check.equal('exit code', result.codes, [0])
    check.equal('output', result.outputs[0], b'Exit Code: 0\r\n')


# DOSBox's BIOS table holds 0 for COM3 and COM4, and for a port that is disabled.
def not_installed(box, check):
    box.program('PINSTAT')
    result = box.run(['PINSTAT 2 /E', 'PINSTAT 3', 'PINSTAT 4 /E'], settle=False)
    for index, number in enumerate([2, 3, 4]):
        check.equal('COM%d: output' % number, result.outputs[index],
                    b'COM%d is not installed.\r\n' % number)
        check.equal('COM%d: exit code' % number, result.codes[index], 255)


CASES = {
    'help': help_screen,
    'exit_codes': exit_codes,
    'unpowered_box': unpowered_box,
    'not_installed': not_installed,
}

if __name__ == '__main__':
    sys.exit(harness.main(CASES))
