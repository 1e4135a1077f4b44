"""Runs DOS programs in DOSBox, headless, with the device server on its serial ports.

Each run gets a fresh host folder as drive C:. The commands go into RUN.BAT, each with its standard
output redirected to a file of its own (O01.TXT, O02.TXT, ...) and its exit code read back through
IF ERRORLEVEL into C01.TXT, C02.TXT, ... DOSBox runs under a time limit. Served serial lines go
to one zordev process that listens on free ports; DOSBox connects to them.
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

# DOSBox holds the last bytes of a serial line for about 12 ms before they leave: a run waits two
# timer ticks after its last command before DOSBox exits.
SETTLE_TICKS = 2


class RunFailed(Exception):
    pass


class Result:
    def __init__(self, outputs, codes, server_output, folder):
        self.outputs = outputs  # bytes each command wrote to standard output
        self.codes = codes  # each command's exit code
        self.server = server_output  # what the device server printed
        self.folder = folder  # drive C: after the run

    def text(self, index):
        return self.outputs[index].decode('cp437')

    def file(self, name):
        path = os.path.join(self.folder, name)
        if not os.path.exists(path):
            raise RunFailed('there is no %s on C: (the folder: %s)' % (name, self.folder))
        with open(path, 'rb') as f:
            return f.read()


def exit_code_ladder(number):
    """Batch lines that write the exit code of the command before them to C<number>.TXT."""
    lines = ['SET ZC=none']
    lines += ['IF ERRORLEVEL %d SET ZC=%d' % (level, level) for level in range(256)]
    lines.append('ECHO %%ZC%% > C%02d.TXT' % number)
    return lines


class Dosbox:
    def __init__(self, dos_dir, zordev, work_root, test_dir=None):
        self.dos_dir = dos_dir  # the built DOS programs
        self.zordev = zordev
        self.test_dir = test_dir  # the built DOS test programs
        os.makedirs(work_root, exist_ok=True)
        self.folder = tempfile.mkdtemp(prefix='run-', dir=work_root)
        self.drive = os.path.join(self.folder, 'c')
        os.mkdir(self.drive)
        self.lines = {}  # COM number: device
        self.script = ''
        self.modem_lines = False
        self.serial_extra = {}  # COM number: a dosbox serial line for a port not served

    def program(self, name, source_dir=None):
        """Copies NAME.EXE from the built programs (or the test programs) onto C:."""
        source = os.path.join(source_dir or self.dos_dir, name + '.EXE')
        if not os.path.exists(source):
            raise RunFailed('%s is not built' % source)
        shutil.copy(source, os.path.join(self.drive, name + '.EXE'))

    def test_program(self, name):
        self.program(name, self.test_dir)

    def put(self, name, data):
        with open(os.path.join(self.drive, name), 'wb') as f:
            f.write(data if isinstance(data, bytes) else data.encode('cp437'))

    def serve(self, com, device, script='', modem_lines=False):
        """Serves DEVICE (zordev's name) on the guest's COM<com>. SCRIPT is a part of zordev's
        script: the parts of all served lines make one script, in the order of the calls."""
        self.lines[com] = device
        self.script += script
        self.modem_lines = self.modem_lines or modem_lines

    def _start_server(self, limit):
        if not self.lines:
            return None, {}
        script = os.path.join(self.folder, 'server.zs')
        with open(script, 'w') as f:
            f.write(self.script)
        # What the script awaits may take as long as the run may.
        command = [self.zordev, '--script', script, '--await-limit', '%ds' % limit]
        if self.modem_lines:
            command.append('--modem-lines')
        for com, device in sorted(self.lines.items()):
            command += ['--com%d' % com, device + '@0']
        server = subprocess.Popen(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        ports = {}
        for _ in self.lines:
            line = server.stdout.readline().decode()
            match = re.match(r'COM(\d) \S+ listening on 127\.0\.0\.1:(\d+)', line)
            if not match:
                server.kill()
                raise RunFailed('the device server did not say where it listens: %r %r' %
                                (line, server.stderr.read()))
            ports[int(match.group(1))] = int(match.group(2))
        return server, ports

    def _config(self, ports, cycles):
        serial = []
        for com in range(1, 5):
            if com in ports:
                serial.append('serial%d=nullmodem server:127.0.0.1 port:%d transparent:%d' %
                              (com, ports[com], 0 if self.modem_lines else 1))
            else:
                serial.append('serial%d=%s' % (com, self.serial_extra.get(com, 'disabled')))
        return '\n'.join([
            '[sdl]', 'fullscreen=false', 'output=surface',
            '[dosbox]', 'machine=svga_s3', 'memsize=16',
            '[cpu]', 'core=auto', 'cputype=auto', 'cycles=%s' % cycles,
            '[mixer]', 'nosound=true',
            '[speaker]', 'pcspeaker=false',
            '[serial]'] + serial + [
            '[dos]', 'xms=true', 'ems=true', 'umb=true',
            '[autoexec]', 'mount c "%s"' % self.drive, 'c:', 'call RUN.BAT', 'exit', ''])

    def run(self, commands, limit=60, cycles='max', settle=True):
        """Runs the DOS command lines in order; returns a Result. RunFailed when DOSBox overruns
        LIMIT seconds or a command left no exit code. The limit is for a heavily loaded machine:
        the runs wait on events, so an unloaded one takes a few seconds."""
        batch = ['@ECHO OFF']
        for number, command in enumerate(commands, 1):
            batch.append('%s > O%02d.TXT' % (command, number))
            batch += exit_code_ladder(number)
        if settle and self.lines:
            self.test_program('TICKWAIT')
            batch.append('TICKWAIT %d' % SETTLE_TICKS)
        self.put('RUN.BAT', '\r\n'.join(batch) + '\r\n')
        server, ports = self._start_server(limit)
        config = os.path.join(self.folder, 'dosbox.conf')
        with open(config, 'w') as f:
            f.write(self._config(ports, cycles))
        env = dict(os.environ, SDL_VIDEODRIVER='dummy', SDL_AUDIODRIVER='dummy',
                   HOME=self.folder)  # DOSBox writes its own settings under HOME
        try:
            subprocess.run(['dosbox', '-conf', config, '-noconsole'], env=env, timeout=limit,
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, cwd=self.folder)
        except subprocess.TimeoutExpired:
            if server:
                server.kill()
            raise RunFailed('DOSBox did not end within %d s (the folder: %s)' % (limit,
                                                                                self.folder))
        server_output = ''
        if server:
            try:
                out, err = server.communicate(timeout=10)
            except subprocess.TimeoutExpired:
                server.kill()
                out, err = server.communicate()
                raise RunFailed('the device server did not end: %s%s' % (out.decode(),
                                                                        err.decode()))
            server_output = out.decode()
            if server.returncode != 0:
                raise RunFailed('the device server failed: %s%s' % (server_output, err.decode()))
        outputs, codes = [], []
        for number in range(1, len(commands) + 1):
            outputs.append(self._read('O%02d.TXT' % number))
            code = self._read('C%02d.TXT' % number).decode().strip()
            if not code.isdigit():
                raise RunFailed('command %d (%s) left no exit code' % (number,
                                                                       commands[number - 1]))
            codes.append(int(code))
        return Result(outputs, codes, server_output, self.drive)

    def _read(self, name):
        path = os.path.join(self.drive, name)
        if not os.path.exists(path):
            raise RunFailed('%s was not written (the folder: %s)' % (name, self.folder))
        with open(path, 'rb') as f:
            return f.read()

    def clean(self):
        shutil.rmtree(self.folder, ignore_errors=True)


class Check:
    """Collects failures of one case, so a case reports all that is wrong at once."""

    def __init__(self):
        self.failures = []

    def equal(self, what, actual, expected):
        if actual != expected:
            self.failures.append('%s:\n  expected %r\n  actual   %r' % (what, expected, actual))

    def contains(self, what, text, part):
        if part not in text:
            self.failures.append('%s: %r is not in\n%s' % (what, part, text))


def main(cases):
    """The command line of a case file: CASE DOS_DIR TEST_DIR ZORDEV WORK_ROOT."""
    name = sys.argv[1]
    dos_dir, test_dir, zordev, work_root = [os.path.abspath(a) for a in sys.argv[2:6]]
    if name not in cases:
        print('no case %s; the cases: %s' % (name, ', '.join(sorted(cases))))
        return 2
    box = Dosbox(dos_dir, zordev, work_root, test_dir)
    check = Check()
    started = time.time()
    try:
        cases[name](box, check)
    except RunFailed as failure:
        print('FAILED: %s' % failure)
        return 1
    for failure in check.failures:
        print('FAILED: %s' % failure)
    if check.failures:
        print('(drive C: kept in %s)' % box.drive)
        return 1
    box.clean()
    print('%s passed in %.1f s' % (name, time.time() - started))
    return 0
