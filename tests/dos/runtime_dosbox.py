"""The DOS run-time in DOSBox: the state its start-up leaves, the run-time errors and Ctrl-C
ending the program through its clean-up chain with the vectors given back (a critical error fails
the call and the program ends normally), the interrupted code's
flags kept across hooked interrupts, and DOS blocks outside the data segment."""

import os
import re
import sys

import dosbox_harness as harness


def start(box, check):
    box.test_program('RUNPROBE')
    result = box.run(['RUNPROBE start'], settle=False)
    check.equal('exit code', result.codes, [0])
    check.equal('output', result.text(0).splitlines(), [
        'segments ok', 'direction ok', 'stack pointer ok', 'bss ok', 'block end ok',
        'block cut ok', 'memory after the block ok'])


# Each way of ending the program early: its message, its exit code, the clean-up chain, and the
# start-up vectors as they were before the run (read by a run that gives them back itself).
def endings(box, check):
    box.test_program('RUNPROBE')
    cases = [('heap', 'Runtime error 203 at 0000:0000.\r\nclean-up ran\r\n', 203),
             ('divide', 'Runtime error 200 at 0000:0000.\r\nclean-up ran\r\n', 200),
             ('break', 'clean-up ran\r\n', 255),
             ('critical', 'critical error: fail the call ok\r\nclean-up ran\r\n', 0)]
    commands = ['RUNPROBE vectors']
    for name, _, _ in cases:
        commands += ['RUNPROBE ' + name, 'RUNPROBE vectors']
    result = box.run(commands, settle=False)
    before = result.text(0)
    check.equal('vectors read', len(before.splitlines()), 3)
    for index, (name, output, code) in enumerate(cases):
        check.equal(name + ': output', result.text(1 + 2 * index), output)
        check.equal(name + ': exit code', result.codes[1 + 2 * index], code)
        check.equal(name + ': vectors after it', result.text(2 + 2 * index), before)


def flags(box, check):
    box.test_program('RUNPROBE')
    result = box.run(['RUNPROBE flags'], settle=False)
    check.equal('exit code', result.codes, [0])
    check.equal('output', result.text(0).splitlines(), [
        'software interrupt: carry back ok', 'software interrupt: IF kept ok',
        'software interrupt: TF kept ok', 'timer hook: ticks go on ok', 'clean-up ran'])


def far_memory(box, check):
    box.test_program('RUNPROBE')
    result = box.run(['RUNPROBE far'], settle=False)
    check.equal('exit code', result.codes, [0])
    check.equal('output', result.text(0).splitlines(),
                ['block ok', 'copies ok', 'byte ok', 'freed ok'])


# ZORTSR stays resident with the block its size report names (its start-up code left behind) and
# nothing else: its environment is given back.
def resident_block(box, check):
    box.program('ZORTSR')
    box.test_program('MEMCHAIN')
    with open(os.path.join(box.dos_dir, 'ZORTSR.size')) as f:
        report = f.read()
    match = re.search(r'resident (\d+) bytes', report)
    check.equal('the size report names a resident size', bool(match), True)
    result = box.run(['ZORTSR', 'MEMCHAIN'], settle=False)
    check.equal('exit codes', result.codes, [0, 0])
    blocks = [line.split() for line in result.text(1).splitlines()]
    owners = [b for b in blocks if len(b) == 4 and b[3] == 'ZORTSR']
    check.equal('ZORTSR blocks', len(owners), 1)
    if owners and match:
        check.equal('resident bytes', int(owners[0][2]), int(match.group(1)))
        psp = '%04X' % (int(owners[0][0], 16) + 1)
        check.equal('blocks ZORTSR owns', [b[0] for b in blocks if b[1] == psp], [owners[0][0]])


# The absolute disk read through ZORTSR's far-return hook leaves the caller's stack as DOS does:
# the flags still on it for the caller to pop.
def absolute_read(box, check):
    box.program('ZORTSR')
    box.test_program('RUNPROBE')
    result = box.run(['RUNPROBE absolute', 'ZORTSR', 'RUNPROBE absolute'], settle=False)
    check.equal('exit codes', result.codes, [0, 0, 0])
    for index in (0, 2):
        check.equal('output %d' % index, result.text(index),
                    'absolute read: stack balanced ok\r\n')


CASES = {
    'start': start,
    'endings': endings,
    'flags': flags,
    'far_memory': far_memory,
    'resident_block': resident_block,
    'absolute_read': absolute_read,
}

if __name__ == '__main__':
    sys.exit(harness.main(CASES))
