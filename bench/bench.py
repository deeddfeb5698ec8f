#!/usr/bin/env python3
"""Measures filterconv against its floors and against what a user would
write instead. Run through bench/run.sh, which builds the programs first.

For every input it runs each command once under /usr/bin/time -v, which
gives its peak resident memory, and checks that filterconv, the plain
implementation, the awk program and the Python script gave the same bytes.
Then it times whole processes: several rounds, each running every command
once (the slow awk and Python versions only in the first rounds on large
inputs), in an order shuffled afresh each round so that the machine's noise,
and what one run leaves behind for the next, falls on all alike. It prints
the medians, the ratios and whether each goal is met."""

import argparse
import filecmp
import os
import random
import shutil
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
MiB = 1 << 20

# (name, kind, size, rounds, rounds of the peers) for each mode. The awk and
# Python versions take seconds on large inputs, so they sit out the later
# rounds there. The pathological inputs try to make the tool slower than
# linear; the full run takes them at two sizes to show how time grows.
PATHOLOGICAL = [
    ('one %s line', 'long-line'),
    ('empty lines, %s', 'empty-lines'),
    ('colons, %s', 'colons'),
    ('TenTenTen, %s', 'tententen'),
    ('TenTenantant, %s', 'tenantant'),
]
PLANS = {
    'full': [
        ('200 B', 'labelled', 200, 301, 301),
        ('1 MiB', 'labelled', MiB, 31, 31),
        ('64 MiB', 'labelled', 64 * MiB, 9, 3),
        ('256 MiB', 'labelled', 256 * MiB, 5, 1),
    ] + [(label % size, kind, mib * MiB, 7, 1) for label, kind in PATHOLOGICAL
         for size, mib in (('16 MiB', 16), ('64 MiB', 64))],
    'quick': [
        ('200 B', 'labelled', 200, 101, 101),
        ('1 MiB', 'labelled', MiB, 11, 11),
        ('64 MiB', 'labelled', 64 * MiB, 5, 1),
        ('256 MiB', 'labelled', 256 * MiB, 3, 1),
    ] + [(label % '64 MiB', kind, 64 * MiB, 3, 1) for label, kind in PATHOLOGICAL],
    # Seconds: checks that the outputs agree and that the whole script works;
    # its figures mean nothing.
    'smoke': [
        ('200 B', 'labelled', 200, 3, 3),
        ('1 MiB', 'labelled', MiB, 1, 1),
    ] + [(label % '1 MiB', kind, MiB, 1, 1) for label, kind in PATHOLOGICAL],
}

TOOL, FLOOR, TR, AWK, PYTHON = 'filterconv', 'C floor', 'tr', 'awk', 'python'
TIMED = [TOOL, FLOOR, TR, AWK, PYTHON]


class Command:
    """One program run on one input. Programs that rewrite filter.tmp beside
    themselves get the input as a hard link there: their rename replaces the
    link, so the input stays as it was and no copy is made between runs."""

    def __init__(self, name, argv, work, beside=False, stdin=False, stdout=False, out_arg=False):
        self.name = name
        self.argv = argv
        self.beside = beside
        self.stdin = stdin
        self.stdout = stdout
        self.out_arg = out_arg
        self.out = os.path.join(work, 'filter.tmp') if beside else os.path.join(
            work, name.replace(' ', '_') + '.out')

    def Prepare(self, input_path):
        """The argv, stdin and stdout for one run on `input_path`."""
        self.Clean()
        argv = list(self.argv)
        if self.beside:
            os.link(input_path, self.out)
        elif not self.stdin:
            argv.append(input_path)
        if self.out_arg:
            argv.append(self.out)
        return argv, input_path if self.stdin else None, self.out if self.stdout else None

    def Clean(self):
        if os.path.lexists(self.out):
            os.unlink(self.out)


def Spawn(argv, stdin, stdout, env):
    """Runs one process; returns its wall time in seconds."""
    actions = []
    if stdin:
        actions.append((os.POSIX_SPAWN_OPEN, 0, stdin, os.O_RDONLY, 0))
    if stdout:
        actions.append((os.POSIX_SPAWN_OPEN, 1, stdout, os.O_WRONLY | os.O_CREAT | os.O_TRUNC, 0o644))
    start = time.perf_counter()
    pid = os.posix_spawn(argv[0], argv, env, file_actions=actions)
    _, status = os.waitpid(pid, 0)
    elapsed = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        sys.exit('failed (%s): %s' % (os.waitstatus_to_exitcode(status), ' '.join(argv)))
    return elapsed


def RunMeasured(command, input_path, env, work):
    """Runs once under /usr/bin/time -v; returns the peak resident memory in
    bytes. The output stays in command.out."""
    report = os.path.join(work, 'time.txt')
    argv, stdin, stdout = command.Prepare(input_path)
    Spawn(['/usr/bin/time', '-v', '-o', report] + argv, stdin, stdout, env)
    with open(report) as f:
        for line in f:
            if 'Maximum resident set size' in line:
                return int(line.split(':')[1]) * 1024
    sys.exit('no peak memory in ' + report)


def Which(program):
    path = shutil.which(program)
    if not path:
        sys.exit(program + ' is not installed')
    return os.path.realpath(path)


def MakeCommands(build, work):
    """The commands, each in a directory of its own under `work`."""
    dirs = {}
    for name in ('tool', 'floor', 'out'):
        dirs[name] = os.path.join(work, name)
        shutil.rmtree(dirs[name], ignore_errors=True)
        os.makedirs(dirs[name])
    tool = os.path.join(dirs['tool'], 'filterconv')
    floor = os.path.join(dirs['floor'], 'floor')
    shutil.copy2(os.path.join(build, 'filterconv'), tool)
    shutil.copy2(os.path.join(build, 'bench', 'bench_floor'), floor)
    # The interpreter itself, not a wrapper script that finds it.
    python = subprocess.run([Which('python3'), '-c', 'import sys; print(sys.executable)'],
                            capture_output=True, text=True, check=True).stdout.strip()
    out = dirs['out']
    return {
        TOOL: Command(TOOL, [tool], dirs['tool'], beside=True),
        FLOOR: Command(FLOOR, [floor], dirs['floor'], beside=True),
        TR: Command(TR, [Which('tr'), '\t', ':'], out, stdin=True, stdout=True),
        AWK: Command(AWK, [Which('awk'), '-f', os.path.join(HERE, 'convert.awk')], out, stdout=True),
        PYTHON: Command(PYTHON, [python, os.path.join(HERE, 'convert.py')], out, out_arg=True),
        'plain': Command('plain', [os.path.join(build, 'bench', 'bench_plain')], out, out_arg=True),
    }


def Generate(build, data, kind, size, seed):
    path = os.path.join(data, '%s-%d-%d.txt' % (kind, size, seed))
    if os.path.exists(path):
        os.unlink(path)  # a fresh inode: links to the old one keep the old bytes
    subprocess.run([os.path.join(build, 'bench', 'bench_generate'), kind, str(size), str(seed), path],
                   check=True)
    return path


def CheckAndMeasure(commands, input_path, env, work):
    """Runs every command once under /usr/bin/time. The tool, the plain
    implementation and the two peers must give the same bytes. Returns each
    timed command's peak memory."""
    peaks = {}
    tool = commands[TOOL]
    peaks[TOOL] = RunMeasured(tool, input_path, env, work)
    for name in ('plain', AWK, PYTHON, FLOOR, TR):
        peaks[name] = RunMeasured(commands[name], input_path, env, work)
        if name in ('plain', AWK, PYTHON) and not filecmp.cmp(tool.out, commands[name].out,
                                                              shallow=False):
            sys.exit('MISMATCH on %s: filterconv and %s differ (%s, %s)' % (
                input_path, name, tool.out, commands[name].out))
        commands[name].Clean()
    tool.Clean()
    return peaks


def Median(times):
    return statistics.median(times)


def FormatTime(seconds):
    if seconds < 0.01:
        return '%.2f ms' % (seconds * 1e3)
    if seconds < 10:
        return '%.0f ms' % (seconds * 1e3) if seconds < 1 else '%.2f s' % seconds
    return '%.1f s' % seconds


def FormatSize(size):
    return '%d B' % size if size < MiB else '%g MiB' % (size / MiB)


def PrintTable(header, rows):
    widths = [max(len(str(r[i])) for r in [header] + rows) for i in range(len(header))]
    line = lambda r: '  '.join(str(c).rjust(w) if i else str(c).ljust(w)
                               for i, (c, w) in enumerate(zip(r, widths)))
    print(line(header))
    print('  '.join('-' * w for w in widths))
    for r in rows:
        print(line(r))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--build', required=True, help='the build directory')
    parser.add_argument('--data', required=True, help='where inputs and outputs go')
    parser.add_argument('--mode', choices=sorted(PLANS), default='full')
    parser.add_argument('--seed', type=int, default=1)
    parser.add_argument('--only', action='append', metavar='INPUT',
                        help='run only this input of the plan (by its name, e.g. "64 MiB"); repeatable')
    args = parser.parse_args()

    data = os.path.abspath(args.data)
    work = os.path.join(data, 'work')
    os.makedirs(work, exist_ok=True)
    build = os.path.abspath(args.build)
    commands = MakeCommands(build, work)
    env = dict(os.environ, LC_ALL='C')
    plan = [p for p in PLANS[args.mode] if not args.only or p[0] in args.only]
    if not plan:
        sys.exit('no such input in the %s plan' % args.mode)

    results = []  # (label, size, {name: median seconds}, {name: peak bytes}, rounds, kind)
    for label, kind, size, rounds, peer_rounds in plan:
        input_path = Generate(build, data, kind, size, args.seed)
        peaks = CheckAndMeasure(commands, input_path, env, work)
        times = {name: [] for name in TIMED}
        order = random.Random(args.seed)
        for r in range(rounds):
            names = list(TIMED if r < peer_rounds else [TOOL, FLOOR, TR])
            order.shuffle(names)
            for name in names:
                argv, stdin, stdout = commands[name].Prepare(input_path)
                times[name].append(Spawn(argv, stdin, stdout, env))
                commands[name].Clean()
        if os.path.getsize(input_path) != size:
            sys.exit('%s changed while it was timed: a command wrote into it' % input_path)
        medians = {name: Median(t) for name, t in times.items()}
        results.append((label, size, medians, peaks, '%d/%d' % (rounds, peer_rounds), kind))
        print('%-22s checked identical, timed %d rounds: filterconv %s' % (
            label, rounds, FormatTime(medians[TOOL])), file=sys.stderr, flush=True)

    print()
    print('Commands: filterconv %s; C floor bench/floor.c; tr %s; awk %s; python %s' % (
        os.path.join(build, 'filterconv'), commands[TR].argv[0], commands[AWK].argv[0],
        commands[PYTHON].argv[0]))
    print()
    print('Whole-process wall time, median of the rounds (commands in a new order each round; rounds: '
          'all commands / awk and python); filterconv / other: below 1 means filterconv is faster.')
    print()
    rows = []
    for label, size, m, _, rounds, _ in results:
        rows.append([label, rounds] + [FormatTime(m[n]) for n in TIMED] +
                    ['%.2f' % (m[TOOL] / m[n]) for n in (FLOOR, TR, AWK, PYTHON)] +
                    ['%.0f' % (size / MiB / m[TOOL]) if size >= MiB else '-'])
    PrintTable(['input', 'rounds'] + TIMED + ['tool/floor', 'tool/tr', 'tool/awk', 'tool/python',
                                             'tool MiB/s'], rows)
    print()
    print('Peak resident memory (/usr/bin/time -v); goal for filterconv: 1.1 x size + 16 MiB.')
    print()
    rows = []
    for label, size, _, p, _, _ in results:
        limit = 1.1 * size + 16 * MiB
        rows.append([label, FormatSize(size)] + ['%.1f MiB' % (p[n] / MiB) for n in TIMED] +
                    ['%.1f MiB' % (limit / MiB), 'met' if p[TOOL] <= limit else 'NOT MET'])
    PrintTable(['input', 'size'] + TIMED + ['goal', 'memory'], rows)

    print()
    print('Goals:')
    by_label = {r[0]: r for r in results}

    def Goal(text, value, limit, at_most=True):
        met = value <= limit if at_most else value >= limit
        print('  [%s] %s: %.2f (goal %s %g)' % ('met' if met else 'NOT MET', text, value,
                                                  '<=' if at_most else '>=', limit))

    if '200 B' in by_label:
        m = by_label['200 B'][2]
        Goal('200 B file, filterconv / C floor', m[TOOL] / m[FLOOR], 1.3)
    if '64 MiB' in by_label:
        m = by_label['64 MiB'][2]
        Goal('64 MiB file, filterconv / tr', m[TOOL] / m[TR], 2)
        print('  [info] 64 MiB file, C floor / tr: %.2f and filterconv / C floor: %.2f (the floor '
              'holds the whole file and flushes the new one to disk, as a safe rewrite must; '
              'tr streams through a small buffer and flushes nothing)' % (
                  m[FLOOR] / m[TR], m[TOOL] / m[FLOOR]))
        Goal('64 MiB file, awk / filterconv', m[AWK] / m[TOOL], 10, at_most=False)
        Goal('64 MiB file, python / filterconv', m[PYTHON] / m[TOOL], 10, at_most=False)
        if '256 MiB' in by_label:
            Goal('filterconv, 256 MiB / 64 MiB', by_label['256 MiB'][2][TOOL] / m[TOOL], 4.5)
    for _, kind in PATHOLOGICAL:
        sizes = {r[1]: r[2][TOOL] for r in results if r[5] == kind}
        if 16 * MiB in sizes and 64 * MiB in sizes:
            Goal('filterconv, %s 64 MiB / 16 MiB' % kind, sizes[64 * MiB] / sizes[16 * MiB], 4.5)
    worst = max(results, key=lambda r: r[3][TOOL] / (1.1 * r[1] + 16 * MiB))
    Goal('peak memory / (1.1 x size + 16 MiB), worst input (%s)' % worst[0],
         worst[3][TOOL] / (1.1 * worst[1] + 16 * MiB), 1)
    if args.mode == 'smoke':
        print('(smoke mode: small inputs and single runs; the figures mean nothing)')


if __name__ == '__main__':
    main()
