#!/usr/bin/env python3
"""Runs the built tool under faults it must survive without losing anything:
a full disk, every file system call failing in turn, many runs at once on
one directory, and a file too large for the memory the process may use.

Nothing lost means: filter.tmp holds exactly its old bytes or exactly the new
content, no temporary file is left after the process exits, and the exit
code is 0 with nothing printed. A fault that cannot be set up on this machine
makes its tests skip with the reason; when every test run skipped the script
exits with 77, which CTest shows as a skipped test."""

import argparse
import concurrent.futures
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

import end_to_end as e2e
from end_to_end import ToolDir

TEMP_NAME = re.compile(r'^\.[\w.-]+\.\w{6}$')  # the tool's temporary files


def large_input(lines):
    """A CRLF file of labelled lines, with tabs and words to delete."""
    return b''.join(b'Key%d\tLocation value %d\r\n' % (i, i) for i in range(lines))


def convert(data, *args, name='filter.tmp'):
    """The file `name` after one unfaulted run on a filter.tmp of `data`
    (None: no file)."""
    d = ToolDir()
    try:
        if data is not None:
            d.write(data)
        result = d.run(*args)
        assert result.returncode == 0, result
        return d.read(name)
    finally:
        d.cleanup()


class FaultTest(unittest.TestCase):
    def assertQuietRun(self, result):
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, b'')
        self.assertEqual(result.stderr, b'')


class DiskFull(FaultTest):
    """The disk fills part of the way through the write: a small tmpfs holds
    the tool, filter.tmp and a filler that leaves only a little space."""

    OLD = large_input(8000)  # about 250 KiB in, 170 KiB out

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix='filterconv-tmpfs-')
        self.addCleanup(shutil.rmtree, self.dir, ignore_errors=True)
        exe_pages = os.path.getsize(e2e.EXE) // 4096 + 1
        size = (exe_pages + 2 * len(self.OLD) // 4096 + 64) * 4096
        mount = subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=%d,nr_inodes=64,mode=755' % size,
                                'tmpfs', self.dir], capture_output=True)
        if mount.returncode != 0:
            self.skipTest('cannot mount a tmpfs (as a user, run this under `unshare -rm`): %s'
                          % mount.stderr.decode(errors='replace').strip())
        self.addCleanup(subprocess.run, ['umount', '-l', self.dir], check=False)
        self.exe = os.path.join(self.dir, os.path.basename(e2e.EXE))
        shutil.copy2(e2e.EXE, self.exe)
        self.filter = os.path.join(self.dir, 'filter.tmp')
        with open(self.filter, 'wb') as f:
            f.write(self.OLD)

    def fill(self, free_bytes):
        """Leaves exactly `free_bytes` (a multiple of 4 KiB) free."""
        st = os.statvfs(self.dir)
        filler = st.f_bavail * st.f_frsize - free_bytes
        with open(os.path.join(self.dir, 'filler'), 'wb') as f:
            f.write(b'\0' * filler)
        st = os.statvfs(self.dir)
        self.assertEqual(st.f_bavail * st.f_frsize, free_bytes)

    def run_tool(self):
        return subprocess.run([self.exe], cwd='/', stdin=subprocess.DEVNULL,
                              capture_output=True, timeout=60)

    def listing(self):
        return sorted(os.listdir(self.dir))

    def test_write_running_out_of_space_keeps_the_old_bytes(self):
        new = convert(self.OLD)
        almost = (len(new) // 4096 - 1) * 4096
        for free in (0, 4096, 64 * 1024, almost):
            with self.subTest(free=free, output=len(new)):
                self.fill(free)
                self.assertQuietRun(self.run_tool())
                with open(self.filter, 'rb') as f:
                    self.assertEqual(f.read(), self.OLD)
                self.assertEqual(self.listing(), sorted([os.path.basename(self.exe), 'filler',
                                                         'filter.tmp']))
                os.remove(os.path.join(self.dir, 'filler'))

    def test_with_room_enough_the_file_is_converted(self):
        # Shows that the limit above, not the set-up, kept the old bytes.
        self.fill(len(self.OLD) * 2 // 4096 * 4096)
        self.assertQuietRun(self.run_tool())
        with open(self.filter, 'rb') as f:
            self.assertEqual(f.read(), convert(self.OLD))

    def test_no_inode_left_keeps_the_old_bytes(self):
        n = 0
        while os.statvfs(self.dir).f_favail > 0 and n < 100000:
            open(os.path.join(self.dir, 'inode%d' % n), 'wb').close()
            n += 1
        if os.statvfs(self.dir).f_favail > 0:
            self.skipTest('the tmpfs does not run out of inodes')
        self.assertQuietRun(self.run_tool())
        with open(self.filter, 'rb') as f:
            self.assertEqual(f.read(), self.OLD)


class InjectedSyscallFaults(FaultTest):
    """Every file system call the tool makes fails in turn, the way an I/O
    error counter is stepped: strace makes the Nth call of one kind fail (or
    kills the process at it), for N = 1, 2, ... until no call is left to
    fail. The first run, without a fault, lists the calls to step through."""

    # EINTR must be retried or taken as a failure like the others.
    FAULTS = ('error=ENOSPC', 'error=EIO', 'error=EROFS', 'error=EINTR', 'signal=KILL')
    SCENARIOS = {
        # name: filter.tmp before (None: absent), arguments, file it may add
        'rewrite': (large_input(5000), [], None),  # the output takes several writes
        'create': (None, [], None),
        'blank': (b' \r\n\t', [], None),
        'export': (b'A:1\n', ['--export-tr'], 'all.tr'),  # filter.tmp stays
    }

    def setUp(self):
        if shutil.which('strace') is None:
            self.skipTest('strace is not installed')
        probe = subprocess.run(['strace', '-qq', '-o', '/dev/null', '-e', 'inject=getpid:error=EIO',
                                'true'], capture_output=True)
        if probe.returncode != 0:
            self.skipTest('strace cannot trace here: %s' % probe.stderr.decode(errors='replace').strip())

    def traced_calls(self, before, args):
        """The file and descriptor system calls of one unfaulted run."""
        d = ToolDir()
        log = os.path.join(d.path, 'strace.log')
        try:
            if before is not None:
                d.write(before)
            result = d.run(*args, prefix=['strace', '-f', '-qq', '-o', log, '-e', 'trace=%file,%desc'])
            self.assertQuietRun(result)
            with open(log) as f:
                names = {m.group(1) for m in re.finditer(r'^\d+\s+(\w+)\(', f.read(), re.M)}
        finally:
            d.cleanup()
        names.discard('execve')  # strace's own start of the tool
        return sorted(names)

    def step(self, name, before, args, allowed, call, fault):
        """Runs the tool with the Nth `call` failing for N = 1, 2, ...;
        gives the problems found and the number of calls failed. `allowed`
        maps each file the run may write to the contents it may have
        afterwards (None: absent)."""
        problems = []
        n = 1
        while n < 1000:
            d = ToolDir()
            elsewhere = tempfile.mkdtemp(prefix='filterconv-cwd-')
            log = elsewhere + '.log'
            try:
                if before is not None:
                    d.write(before)
                inject = '%s:%s:when=%d' % (call, fault, n)
                result = subprocess.run(
                    ['strace', '-f', '-qq', '-o', log, '-e', 'trace=' + call, '-e', 'inject=' + inject,
                     d.exe] + args, cwd=elsewhere, stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
                with open(log) as f:
                    trace = f.read()
                killed = 'killed by SIGKILL' in trace
                if 'INJECTED' not in trace and not killed:
                    return problems, n - 1
                where = '%s, %s, %s when=%d' % (name, call, fault, n)
                for file, contents in allowed.items():
                    path = os.path.join(d.path, file)
                    state = d.read(file) if os.path.exists(path) else None
                    if state not in contents:
                        problems.append('%s: %s holds neither the old nor the new bytes: %r'
                                        % (where, file, state if state is None else state[:80]))
                if os.listdir(elsewhere):
                    problems.append('%s: wrote into the working directory: %s'
                                    % (where, os.listdir(elsewhere)))
                others = [f for f in d.listing() if f != os.path.basename(d.exe) and f not in allowed]
                if killed:
                    if any(not TEMP_NAME.match(f) for f in others):
                        problems.append('%s: left %s' % (where, others))
                    # A run killed part of the way must not block the next one.
                    again = d.run(*args)
                    if again.returncode != 0 or again.stderr or not os.path.exists(d.filter):
                        problems.append('%s: the next run failed: %r' % (where, again))
                    if sorted(f for f in d.listing() if TEMP_NAME.match(f)) != sorted(others):
                        problems.append('%s: the next run left a temporary file' % where)
                else:
                    if result.returncode != 0 or result.stdout or result.stderr:
                        problems.append('%s: exit code %d, output %r %r'
                                        % (where, result.returncode, result.stdout, result.stderr))
                    if others:
                        problems.append('%s: left %s' % (where, others))
            finally:
                d.cleanup()
                shutil.rmtree(elsewhere, ignore_errors=True)
                if os.path.exists(log):
                    os.remove(log)
            n += 1
        problems.append('%s, %s, %s: still injecting after %d calls' % (name, call, fault, n))
        return problems, n

    def test_every_file_call_fails_in_turn(self):
        jobs = []
        for name, (before, args, adds) in self.SCENARIOS.items():
            new = convert(before, *args, name=adds or 'filter.tmp')
            allowed = {'filter.tmp': {before, new}} if not adds else {'filter.tmp': {before},
                                                                       adds: {None, new}}
            calls = self.traced_calls(before, args)
            for call in ('openat', 'fsync', 'rename', 'close') + (('write',) if new else ()):
                self.assertIn(call, calls, name)
            jobs += [(name, before, args, allowed, call, fault)
                     for call in calls for fault in self.FAULTS]
        problems = []
        runs = 0
        with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
            for found, failed in pool.map(lambda job: self.step(*job), jobs):
                problems += found
                runs += failed
        print('\n%d calls failed in turn over %d kinds of call and fault' % (runs, len(jobs)),
              file=sys.stderr)
        self.assertEqual(problems, [], "\n".join(problems))


class ConcurrentRuns(FaultTest):
    """Many runs started at the same moment on the same directory."""

    RUNS = 50

    def setUp(self):
        self.dir = ToolDir()
        self.addCleanup(self.dir.cleanup)

    def run_together(self):
        # Every process waits on the same pipe; closing it starts them all.
        gate_r, gate_w = os.pipe()
        procs = [subprocess.Popen(['sh', '-c', 'read _ ; exec "$0"', self.dir.exe], cwd='/',
                                  stdin=gate_r, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
                 for _ in range(self.RUNS)]
        os.close(gate_r)
        os.close(gate_w)
        return [(p.returncode, out, err) for p in procs for out, err in [p.communicate(timeout=120)]]

    def check(self, before):
        once = convert(before)
        outcomes = {once, convert(once), convert(convert(once))}
        self.dir.write(before)
        for code, out, err in self.run_together():
            self.assertEqual((code, out, err), (0, b'', b''))
        self.assertIn(self.dir.read(), outcomes)
        self.assertEqual(self.dir.listing(), sorted([os.path.basename(self.dir.exe), 'filter.tmp']))

    def test_small_file(self):
        self.check(b'Name: Oak\r\nAge: 7\r\n')

    def test_large_file(self):
        self.check(large_input(40000))


class MemoryLimit(FaultTest):
    """A filter.tmp too large for the memory the process may use (an
    address-space limit, as `ulimit -v` sets). The file is sparse: a labelled
    line, then zero bytes."""

    LIMIT = 16 << 20
    HEAD = b'Name: Oak\n'
    NEW = b'"Name"\n"Oak"\n'

    def setUp(self):
        if shutil.which('prlimit') is None:
            self.skipTest('prlimit is not installed')
        self.dir = ToolDir()
        self.addCleanup(self.dir.cleanup)
        self.log = os.path.splitext(self.dir.exe)[0] + '.log'

    def make(self, size):
        with open(self.dir.filter, 'wb') as f:
            f.write(self.HEAD)
            f.truncate(size)

    def digest(self):
        # The tool can only change the file by renaming a new one over it
        # (a new inode) or, wrongly, by writing it in place (a new mtime).
        st = os.stat(self.dir.filter)
        with open(self.dir.filter, 'rb') as f:
            head = f.read(4096)
            f.seek(-4096, os.SEEK_END)
            tail = f.read()
        return st.st_ino, st.st_size, st.st_mtime_ns, st.st_ctime_ns, head, tail

    def run_limited(self, size):
        """Runs on a file of `size` bytes; True when it was converted, False
        when it kept its bytes. Fails the test on anything else."""
        self.make(size)
        before = self.digest()
        result = self.dir.run(prefix=['prlimit', '--as=%d' % self.LIMIT])
        names = [f for f in self.dir.listing()
                 if f not in (os.path.basename(self.dir.exe), 'filter.tmp', os.path.basename(self.log))]
        self.assertEqual(names, [], 'size %d' % size)
        if result.returncode == 0:
            self.assertEqual((result.stdout, result.stderr), (b'', b''))
            self.assertFalse(os.path.exists(self.log))
            if self.dir.read() == self.NEW:
                return True
        else:
            # A fatal error: through the fatal-error handler, with its log.
            with open(self.log, 'rb') as f:
                self.assertIn(b'\n****************** PANIC: Out of memory!\n', f.read())
            self.assertEqual(result.stderr, b'Out of memory!\n')
            os.remove(self.log)
        self.assertEqual(self.digest(), before, 'size %d: filter.tmp changed' % size)
        return False

    def test_too_large_file_keeps_its_bytes(self):
        for size in (self.LIMIT, 2 * self.LIMIT, 16 * self.LIMIT):
            with self.subTest(size=size):
                self.assertFalse(self.run_limited(size))

    def test_every_size_around_the_limit(self):
        # The largest file that still converts, then sizes around it, where
        # the read just fits and whatever comes after it may not.
        self.assertTrue(self.run_limited(self.LIMIT // 4), 'the limit leaves no room to convert')
        low, high = self.LIMIT // 4, self.LIMIT
        while high - low > 4096:
            mid = (low + high) // 2
            if self.run_limited(mid):
                low = mid
            else:
                high = mid
        for size in range(low - 32 * 4096, high + 32 * 4096, 4096):
            self.run_limited(size)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--exe', required=True, help='the built tool')
    args, rest = parser.parse_known_args()
    e2e.EXE = os.path.abspath(args.exe)
    program = unittest.main(argv=[sys.argv[0]] + rest, verbosity=2, exit=False)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun and len(result.skipped) == result.testsRun:
        sys.exit(77)


if __name__ == '__main__':
    main()
