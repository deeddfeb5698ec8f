#!/usr/bin/env python3
"""Runs the built tool as its callers do: a copy of the executable in a fresh
directory, a filter.tmp beside it, then the bytes of filter.tmp, the exit
code and the output streams are checked."""

import argparse
import functools
import os
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
EXE = None          # the tool under test
RUNNER = []         # command put before the executable (an emulator), if any
WINDOWS = False     # the tool is a Windows executable (run under Wine here)
NOBODY = 65534


def c_unescape(text):
    """Decodes the C-style escapes of the case table into bytes."""
    out = bytearray()
    i = 0
    simple = {'"': b'"', '\\': b'\\', 't': b'\t', 'r': b'\r', 'n': b'\n', '0': b'\0'}
    while i < len(text):
        c = text[i]
        if c != '\\':
            out += c.encode('latin-1')
            i += 1
        elif text[i + 1] == 'x':
            out.append(int(text[i + 2:i + 4], 16))
            i += 4
        else:
            out += simple[text[i + 1]]
            i += 2
    return bytes(out)


def load_cases():
    quoted = r'"((?:[^"\\]|\\.)*)"'
    pattern = re.compile(r'^(\S+)\s+' + quoted + r'\s+' + quoted + r'\s*$')
    cases = []
    with open(os.path.join(HERE, 'conversion_cases.txt'), encoding='ascii') as f:
        for line in f:
            if line.startswith('#') or not line.strip():
                continue
            m = pattern.match(line)
            assert m, 'malformed case: ' + line
            cases.append((m.group(1), c_unescape(m.group(2)), c_unescape(m.group(3))))
    return cases


def posix_only(why):
    """Marks a test of something that only the POSIX build has."""
    def wrap(test):
        @functools.wraps(test)
        def run(self):
            if WINDOWS:
                self.skipTest('POSIX only: ' + why)
            test(self)
        return run
    return wrap


def can_drop_privileges():
    if WINDOWS:
        return 'POSIX only: the Windows build does not use POSIX users and permission bits'
    if os.geteuid() != 0:
        return 'not running as root, so the tool cannot be run as another user'
    if shutil.which('setpriv') is None:
        return 'setpriv is not installed'
    return None


class ToolDir:
    """A fresh directory holding a copy of the tool."""

    def __init__(self, prefix='filterconv-e2e-', sub=''):
        self.root = tempfile.mkdtemp(prefix=prefix)
        self.path = os.path.join(self.root, sub)
        os.makedirs(self.path, exist_ok=True)
        os.chmod(self.path, 0o755)
        self.exe = os.path.join(self.path, os.path.basename(EXE))
        shutil.copy2(EXE, self.exe)
        self.filter = os.path.join(self.path, 'filter.tmp')

    def cleanup(self):
        subprocess.run(['chmod', '-R', 'u+rwX', self.root], check=False)
        shutil.rmtree(self.root, ignore_errors=True)

    def write(self, data, name='filter.tmp'):
        with open(os.path.join(self.path, name), 'wb') as f:
            f.write(data)

    def read(self, name='filter.tmp'):
        with open(os.path.join(self.path, name), 'rb') as f:
            return f.read()

    def run(self, *args, prefix=(), **kw):
        # Started from another directory: the tool must find its own. The
        # output goes to files, not pipes: a server that the runner leaves
        # behind (Wine's) would hold a pipe open for seconds after each run.
        with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
            result = subprocess.run(list(prefix) + RUNNER + [self.exe] + list(args), cwd='/',
                                    stdin=subprocess.DEVNULL, stdout=out, stderr=err, timeout=60,
                                    **kw)
            out.seek(0)
            err.seek(0)
            result.stdout, result.stderr = out.read(), err.read()
        return result

    def windows_attrib(self, *args):
        """Runs Windows' attrib in the directory; returns the attribute
        letters it shows before the file's full path ("A R C:\\...")."""
        with tempfile.TemporaryFile() as out:
            subprocess.run(RUNNER + ['attrib'] + list(args), cwd=self.path,
                           stdin=subprocess.DEVNULL, stdout=out, check=True, timeout=60)
            out.seek(0)
            text = out.read().decode('latin-1')
        drive = re.search(r'[A-Za-z]:\\', text)
        return set(text[:drive.start()].split()) if drive else set()

    def listing(self):
        return sorted(os.listdir(self.path))


class EndToEnd(unittest.TestCase):
    def setUp(self):
        self.dir = ToolDir()
        self.addCleanup(self.dir.cleanup)

    def assertQuietRun(self, result):
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, b'')
        self.assertEqual(result.stderr, b'')

    def assertOnlyFiles(self, *names):
        self.assertEqual(self.dir.listing(), sorted((os.path.basename(EXE),) + names))

    def test_conversion_cases(self):
        for name, before, after in load_cases():
            with self.subTest(name):
                self.dir.write(before)
                self.assertQuietRun(self.dir.run())
                self.assertEqual(self.dir.read(), after)
                self.assertOnlyFiles('filter.tmp')

    def test_missing_file_is_created_empty(self):
        self.assertQuietRun(self.dir.run())
        self.assertEqual(self.dir.read(), b'')
        self.assertOnlyFiles('filter.tmp')

    def test_three_runs_end_in_an_empty_file(self):
        self.dir.write(b'Name: Oak\r\nAge: 7\r\n')
        for expected in (b'"Name","Age"\n"Oak","7"\n', b'\n\n', b''):
            self.assertQuietRun(self.dir.run())
            self.assertEqual(self.dir.read(), expected)

    def test_directory_at_the_path_stays(self):
        os.mkdir(self.dir.filter)
        self.assertQuietRun(self.dir.run())
        self.assertTrue(os.path.isdir(self.dir.filter))
        self.assertOnlyFiles('filter.tmp')

    def test_arguments_are_ignored(self):
        self.dir.write(b'A:1\n')
        self.assertQuietRun(self.dir.run('x', '--export', 'deDE', '-h'))
        self.assertEqual(self.dir.read(), b'"A"\n"1"\n')

    def test_large_file(self):
        lines = b''.join(b'Key%d:\tLocation value %d\r\n' % (i, i) for i in range(200000))
        self.dir.write(lines)
        self.assertQuietRun(self.dir.run())
        out = self.dir.read().split(b'\n')
        self.assertEqual(len(out), 3)
        self.assertEqual(out[0].count(b','), 199999)
        self.assertTrue(out[0].startswith(b'"Key0","Key1"'))
        self.assertEqual(out[1], b','.join([b'""'] * 200000))

    def test_export_tr_writes_all_tables_and_leaves_filter_alone(self):
        self.dir.write(b'deDE "Yes" "Ja"\ncsCZ "Yes" "Ano"\n', 'mine.tr')
        for present in (True, False):
            with self.subTest(filter_present=present):
                if present:
                    self.dir.write(b'A:1\n')
                elif os.path.exists(self.dir.filter):
                    os.remove(self.dir.filter)
                self.assertQuietRun(self.dir.run('--export-tr'))
                exported = self.dir.read('all.tr')
                self.assertIn(b'deDE "Yes" "Ja"\n', exported)
                self.assertIn(b'csCZ "Yes" "Ano"\n', exported)
                if present:
                    self.assertEqual(self.dir.read(), b'A:1\n')
                else:
                    self.assertFalse(os.path.exists(self.dir.filter))
                os.remove(os.path.join(self.dir.path, 'all.tr'))

    def test_export_tr_one_language(self):
        self.dir.write(b'deDE "Yes" "Ja"\ncsCZ "Yes" "Ano"\n', 'mine.tr')
        self.assertQuietRun(self.dir.run('first', '--export-tr', 'de-DE', 'later'))
        exported = self.dir.read('de-DE.tr')
        self.assertIn(b'deDE "Yes" "Ja"\n', exported)
        self.assertNotIn(b'Ano', exported)
        self.assertOnlyFiles('de-DE.tr', 'mine.tr')

    def test_export_tr_never_writes_outside_its_directory(self):
        outside = tempfile.mkdtemp(prefix='filterconv-outside-')
        self.addCleanup(shutil.rmtree, outside, ignore_errors=True)
        for code in ('../../x', '/tmp', outside + '/evil', '..\\ab', 'en/US', 'enUSA1'):
            with self.subTest(code=code):
                self.assertQuietRun(self.dir.run('--export-tr', code))
                self.assertOnlyFiles('all.tr')
                os.remove(os.path.join(self.dir.path, 'all.tr'))
        self.assertEqual(os.listdir(outside), [])

    def test_switch_must_match_exactly(self):
        self.dir.write(b'A:1\n')
        self.assertQuietRun(self.dir.run('--Export-tr', '--export-tr=x', '-export-tr'))
        self.assertEqual(self.dir.read(), b'"A"\n"1"\n')
        self.assertOnlyFiles('filter.tmp')

    def test_unusual_directory_paths(self):
        for what, where in (
                ('outside ASCII', dict(prefix='filterconv-e2e-Z\u00fcrich-\u6771\u4eac-')),
                ('over 260 bytes', dict(sub=os.path.join('a' * 100, 'b' * 100, 'c' * 100)))):
            with self.subTest(what):
                tool = ToolDir(**where)
                self.addCleanup(tool.cleanup)
                tool.write(b'A:1\n')
                self.assertQuietRun(tool.run())
                self.assertEqual(tool.read(), b'"A"\n"1"\n')

    @posix_only('Windows files have attributes instead, kept as the unit tests show')
    def test_permission_bits_are_kept(self):
        self.dir.write(b'A:1\n')
        os.chmod(self.dir.filter, 0o640)
        self.assertQuietRun(self.dir.run())
        self.assertEqual(os.stat(self.dir.filter).st_mode & 0o7777, 0o640)
        self.assertEqual(self.dir.read(), b'"A"\n"1"\n')

    @posix_only('Wine follows a POSIX link by itself; a Windows link is a reparse point')
    def test_symbolic_link_stays_and_target_is_rewritten(self):
        os.mkdir(os.path.join(self.dir.path, 'data'))
        target = os.path.join(self.dir.path, 'data', 'real.tmp')
        with open(target, 'wb') as f:
            f.write(b'A:1\n')
        os.symlink('data/real.tmp', self.dir.filter)
        self.assertQuietRun(self.dir.run())
        self.assertTrue(os.path.islink(self.dir.filter))
        with open(target, 'rb') as f:
            self.assertEqual(f.read(), b'"A"\n"1"\n')
        self.assertEqual(os.listdir(os.path.join(self.dir.path, 'data')), ['real.tmp'])

    @posix_only('a file-size limit is a POSIX resource limit')
    def test_write_failing_part_way_keeps_the_old_bytes(self):
        if shutil.which('prlimit') is None:
            self.skipTest('prlimit is not installed')
        old = b''.join(b'Key%d: value\n' % i for i in range(5000))
        self.dir.write(old)
        # The output is larger than 4 KiB; the tool ignores SIGXFSZ itself.
        result = self.dir.run(prefix=['prlimit', '--fsize=4096'])
        self.assertQuietRun(result)
        self.assertEqual(self.dir.read(), old)
        self.assertOnlyFiles('filter.tmp')

    def run_as_nobody(self, groups=()):
        membership = ['--groups=' + ','.join(map(str, groups))] if groups else ['--clear-groups']
        return self.dir.run(prefix=['setpriv', '--reuid=%d' % NOBODY, '--regid=%d' % NOBODY]
                            + membership)

    def test_unreadable_file_is_left_as_it_is(self):
        reason = can_drop_privileges()
        if reason:
            self.skipTest(reason)
        self.dir.write(b'A:1\n')
        os.chown(self.dir.filter, NOBODY, NOBODY)
        os.chmod(self.dir.filter, 0o200)  # writable, not readable
        os.chmod(self.dir.path, 0o777)
        self.assertQuietRun(self.run_as_nobody())
        self.assertEqual(self.dir.read(), b'A:1\n')
        self.assertOnlyFiles('filter.tmp')

    def test_write_protected_file_is_left_as_it_is(self):
        self.dir.write(b'A:1\n')
        if WINDOWS:
            # The read-only attribute; Wine running as root would ignore it.
            self.dir.windows_attrib('+r', 'filter.tmp')
            self.assertQuietRun(self.dir.run())
            self.assertIn('R', self.dir.windows_attrib('filter.tmp'))
        else:
            reason = can_drop_privileges()
            if reason:
                self.skipTest(reason)
            os.chmod(self.dir.filter, 0o644)  # root's, readable by all
            os.chmod(self.dir.path, 0o777)    # a rename would be allowed
            self.assertQuietRun(self.run_as_nobody())
        self.assertEqual(self.dir.read(), b'A:1\n')
        self.assertOnlyFiles('filter.tmp')

    def test_write_protected_directory_leaves_the_file(self):
        reason = can_drop_privileges()
        if reason:
            self.skipTest(reason)
        self.dir.write(b'A:1\n')
        os.chown(self.dir.filter, NOBODY, NOBODY)
        os.chmod(self.dir.filter, 0o666)
        os.chmod(self.dir.path, 0o755)
        self.assertQuietRun(self.run_as_nobody())
        self.assertEqual(self.dir.read(), b'A:1\n')
        self.assertOnlyFiles('filter.tmp')

    def test_group_of_a_shared_file_is_kept(self):
        # Run by another member of the file's group, the rewritten file stays
        # in that group, so the others sharing it keep their access.
        reason = can_drop_privileges()
        if reason:
            self.skipTest(reason)
        owner, group = 1000, 1234
        self.dir.write(b'A:1\n')
        os.chown(self.dir.filter, owner, group)
        os.chmod(self.dir.filter, 0o660)
        os.chmod(self.dir.path, 0o777)
        self.assertQuietRun(self.run_as_nobody(groups=[group]))
        self.assertEqual(self.dir.read(), b'"A"\n"1"\n')
        st = os.stat(self.dir.filter)
        self.assertEqual((st.st_gid, st.st_mode & 0o7777), (group, 0o660))

    def test_no_log_file_in_a_normal_run(self):
        self.dir.write(b'A:1\n')
        self.assertQuietRun(self.dir.run())
        self.assertFalse(any(n.endswith('.log') for n in self.dir.listing()))


def main():
    global EXE, RUNNER, WINDOWS
    parser = argparse.ArgumentParser()
    parser.add_argument('--exe', required=True, help='the built tool')
    parser.add_argument('--runner', default='', help='command to start it with, e.g. an emulator')
    args, rest = parser.parse_known_args()
    EXE = os.path.abspath(args.exe)
    with open(EXE, 'rb') as f:
        WINDOWS = f.read(2) == b'MZ'
    RUNNER = args.runner.split() if args.runner else []
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)


if __name__ == '__main__':
    main()
