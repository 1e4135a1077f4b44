"""Figures of ZORTSR in DOSBox (a benchmark, not a test): its resident size as DOS's memory report
shows it, and what its background task costs the foreground program.

The cost is measured by TICKWAIT /C, a foreground loop that counts its turns per timer tick, at a
fixed emulated speed (cycles=fixed N), without ZORTSR, with ZORTSR resident at the DOS prompt's
screen (the task only looks for the player), and with ZORTSR in front of the player screen that
PAINTSCR paints (the task reads it, drives the LCD on COM1 and reads the gamepad on COM2). The
turns lost, as a share of the turns without ZORTSR, are the share of the processor the task takes.
The task runs its display phase and its input phase on alternate ticks, so the figure per tick is
the mean of the two: a display phase and the input phase after it together take twice as much.

  python3 tests/dos/dosbox_bench.py BUILD_DIR [CYCLES]
"""

import os
import re
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import dosbox_harness as harness  # noqa: E402

TICKS = 91  # about five seconds
TICK_MS = 54.925  # a timer tick: 65536 counts of the 1.193182 MHz timer


def free_conventional(text):
    """Kilobytes of free conventional memory in DOSBox's MEM report ("632 Kb free conventional
    memory"): the report counts in whole kilobytes."""
    match = re.search(r'(\d+) Kb free conventional memory', text)
    if not match:
        raise harness.RunFailed('no free conventional memory in:\n' + text)
    return int(match.group(1))


def box_for(build, work):
    box = harness.Dosbox(os.path.join(build, 'dos'), os.path.join(build, 'tools', 'zordev'), work,
                         os.path.join(build, 'dos-tests'))
    box.program('ZORTSR')
    box.test_program('PAINTSCR')
    box.test_program('TICKWAIT')
    with open(os.path.join(HERE, 'zor.ini'), 'rb') as f:
        box.put('ZOR.INI', f.read())
    box.serve(1, 'fe-lcd:20x4')
    box.serve(2, 'gamepad')
    return box


def loops(result, index):
    match = re.search(r'LOOPS PER TICK: (\d+)', result.text(index))
    if not match:
        raise harness.RunFailed('no count in %r' % result.text(index))
    return int(match.group(1))


def main():
    build = os.path.abspath(sys.argv[1])
    cycles = sys.argv[2] if len(sys.argv) > 2 else '20000'
    work = tempfile.mkdtemp(prefix='zor-bench-')
    count = 'TICKWAIT %d /C' % TICKS

    box = box_for(build, work)
    result = box.run(['MEM', 'ZORTSR', 'MEM'], cycles='fixed ' + cycles)
    before, after = free_conventional(result.text(0)), free_conventional(result.text(2))
    print('ZORTSR resident: %d KiB of conventional memory (MEM: %d Kb free before, %d Kb after)'
          % (before - after, before, after))
    box.clean()

    box = box_for(build, work)
    result = box.run([count, 'ZORTSR', count, 'PAINTSCR', count], cycles='fixed ' + cycles)
    alone, prompt, player = loops(result, 0), loops(result, 2), loops(result, 4)
    # DOSBox's fixed cycles are emulated instructions per millisecond: the share of a tick's
    # instructions the foreground lost is what ZORTSR's handlers took in that tick.
    per_tick = int(cycles) * TICK_MS
    print('foreground loop turns per tick at cycles=fixed %s (%d instructions a tick):' %
          (cycles, per_tick))
    print('  without ZORTSR                       %8d' % alone)
    for what, turns in [('ZORTSR resident, DOS screen', prompt),
                        ('ZORTSR resident, player screen shown', player)]:
        share = (alone - turns) / alone
        print('  %-36s %8d  (%.2f%% of the processor, about %d instructions a tick)' %
              (what, turns, 100.0 * share, share * per_tick))
    box.clean()
    os.rmdir(work)


if __name__ == '__main__':
    try:
        main()
    except harness.RunFailed as failure:
        print('benchmark failed: %s' % failure)
        sys.exit(1)
