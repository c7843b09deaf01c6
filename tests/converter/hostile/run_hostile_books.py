#!/usr/bin/env python3
"""Runs the converter over the hostile books of tests/data/converter/hostile_books.py.

usage: run_hostile_books.py TOMEFORGE GENERATOR LONG_BOOK_SCRIPT WORK_FOLDER

Each book is converted with its own empty TMPDIR and a time limit. A case
fails on a crash or a sanitizer report, a hang, an exit code it does not
allow, an exit code 2 without an error line, a text it needs missing (or one
it forbids printed), anything written outside its folder other than the
output, anything left in its TMPDIR, or (where strace is installed) an open
of a path it must never open. The nesting books' peak memory must grow
linearly with the depth; a table of depth and bytes is printed. Last, a long
conversion is stopped by each termination signal and must leave its TMPDIR
empty.
"""
import json
import os
import shutil
import signal
import subprocess
import sys
import time

TIME_LIMIT = 240  # seconds per book, under the sanitizers
SANITIZER_MARKS = ('AddressSanitizer', 'LeakSanitizer', 'runtime error:', 'Segmentation fault')


def listing(top, skip=None):
    """Every path below top (folders with a trailing "/"), skip left out."""
    found = set()
    for folder, dirs, files in os.walk(top):
        if skip is not None and os.path.abspath(folder) == os.path.abspath(skip):
            dirs[:] = []
            continue
        for name in dirs:
            path = os.path.join(folder, name)
            if skip is None or os.path.abspath(path) != os.path.abspath(skip):
                found.add(os.path.relpath(path, top) + '/')
        for name in files:
            found.add(os.path.relpath(os.path.join(folder, name), top))
    return found


def run(command, cwd, env, limit):
    """(status, output, peak resident bytes, timed out). The status is
    negative for a signal."""
    with open(os.path.join(cwd, '..', os.path.basename(cwd) + '.log'), 'w+b') as log:
        child = subprocess.Popen(command, cwd=cwd, env=env, stdout=log, stderr=subprocess.STDOUT,
                                 start_new_session=True)
        deadline = time.monotonic() + limit
        while True:
            pid, status, usage = os.wait4(child.pid, os.WNOHANG)
            if pid != 0:
                break
            if time.monotonic() > deadline:
                os.killpg(child.pid, signal.SIGKILL)
                os.wait4(child.pid, 0)
                log.seek(0)
                return None, log.read().decode('utf-8', 'replace'), 0, True
            time.sleep(0.02)
        log.seek(0)
        output = log.read().decode('utf-8', 'replace')
    code = -os.WTERMSIG(status) if os.WIFSIGNALED(status) else os.WEXITSTATUS(status)
    return code, output, usage.ru_maxrss * 1024, False


def opened_paths(trace_file):
    """The paths of the open calls in an strace log."""
    paths = []
    with open(trace_file, encoding='utf-8', errors='replace') as trace:
        for line in trace:
            if 'open' not in line or '"' not in line:
                continue
            paths.append(line.split('"')[1])
    return paths


def check_case(case, top, tomeforge, strace, problems):
    folder = os.path.join(top, case['name'])
    tmp = os.path.join(top, 'tmp-' + case['name'])
    os.makedirs(tmp)
    env = dict(os.environ, TMPDIR=tmp)
    before = listing(top, skip=tmp)
    command = [tomeforge, case['input'], '-o', 'out.tavo']
    trace = None
    if case.get('no_open') and strace:
        trace = os.path.join(top, case['name'] + '.strace')
        command = [strace, '-f', '-qq', '-e', 'trace=open,openat,openat2', '-o', trace] + command
        # The leak checker cannot run under ptrace.
        env['ASAN_OPTIONS'] = ':'.join(filter(None, [env.get('ASAN_OPTIONS'), 'detect_leaks=0']))
    status, output, peak, timed_out = run(command, folder, env, TIME_LIMIT)
    name = case['name']

    def fail(what):
        problems.append('%s: %s\n%s' % (name, what, output[-3000:]))

    if timed_out:
        fail('no end within %d s (a hang)' % TIME_LIMIT)
        return None
    if status is not None and status < 0:
        fail('ended by signal %d' % -status)
    for mark in SANITIZER_MARKS:
        if mark in output:
            fail('sanitizer report: ' + mark)
    if status not in case['status']:
        fail('exit code %s, allowed %s' % (status, case['status']))
    if status == 2 and not any(line.startswith('Error(') for line in output.splitlines()):
        fail('exit code 2 without an error line')
    for text in case['present']:
        if text not in output:
            fail('missing from the output: %r' % text)
    for text in case['absent']:
        if text in output:
            fail('printed, but must not be: %r' % text)
    left = listing(tmp)
    if left:
        fail('left in TMPDIR: %s' % sorted(left))
    after = listing(top, skip=tmp)
    allowed = {os.path.join(name, 'out.tavo'), name + '.log', name + '.strace'}
    written = sorted(after - before - allowed)
    if written:
        fail('written outside the output: %s' % written)
    if case.get('outside'):
        for place in (top, os.path.dirname(top), '/tmp'):
            if os.path.exists(os.path.join(place, case['outside'])):
                fail('an entry landed outside the book: %s' % os.path.join(place, case['outside']))
    if trace is not None:
        banned = {os.path.normpath(os.path.join(top, path)) for path in case['no_open']}
        for path in opened_paths(trace):
            if os.path.normpath(os.path.join(folder, path)) in banned:
                fail('opened %s' % path)
    shutil.rmtree(tmp, ignore_errors=True)
    return peak


def check_nesting(cases, peaks, problems):
    """Peak memory against depth, per kind: growth from the smaller to the
    larger depth at most twice what linear growth gives (quadratic growth
    gives the square of the depth ratio)."""
    base = min(peaks.values())
    print('nesting kind, depth, peak resident bytes')
    kinds = {}
    for case in cases:
        if 'nesting' in case and case['name'] in peaks:
            kinds.setdefault(case['kind'], []).append((case['nesting'], peaks[case['name']]))
    for kind, rows in sorted(kinds.items()):
        rows.sort()
        for depth, peak in rows:
            print('  %-5s %6d %12d' % (kind, depth, peak))
        (small, small_peak), (large, large_peak) = rows[0], rows[-1]
        ratio = large / small
        growth_small = max(small_peak - base, 8 << 20)
        if large_peak - base > 2 * ratio * growth_small:
            problems.append('nesting %s: %d bytes at depth %d, %d at depth %d: not linear' %
                            (kind, small_peak, small, large_peak, large))


def check_signals(top, tomeforge, long_book, problems):
    """A long conversion stopped by each termination signal once its
    temporary files exist leaves its TMPDIR empty."""
    book_folder = os.path.join(top, 'signals')
    os.makedirs(book_folder)
    subprocess.run([sys.executable, long_book, os.path.join(book_folder, 'long.epub'), '300'],
                   check=True)
    for number in (signal.SIGINT, signal.SIGHUP, signal.SIGTERM):
        tmp = os.path.join(top, 'tmp-signal-%d' % number)
        os.makedirs(tmp)
        child = subprocess.Popen([tomeforge, 'long.epub', '-o', 'out.tavo'], cwd=book_folder,
                                 env=dict(os.environ, TMPDIR=tmp), stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, start_new_session=True)
        deadline = time.monotonic() + 120
        while not listing(tmp) and child.poll() is None and time.monotonic() < deadline:
            time.sleep(0.05)
        time.sleep(0.5)
        child.send_signal(number)
        try:
            status = child.wait(TIME_LIMIT)
        except subprocess.TimeoutExpired:
            os.killpg(child.pid, signal.SIGKILL)
            child.wait()
            problems.append('signal %d: no end after the signal' % number)
            continue
        if status != -number:
            problems.append('signal %d: ended with status %d, not by the signal' % (number, status))
        left = listing(tmp)
        if left:
            problems.append('signal %d: left in TMPDIR: %s' % (number, sorted(left)))
        shutil.rmtree(tmp, ignore_errors=True)


def main():
    tomeforge, generator, long_book, top = sys.argv[1:5]
    tomeforge = os.path.abspath(tomeforge)
    top = os.path.abspath(top)
    shutil.rmtree(top, ignore_errors=True)
    subprocess.run([sys.executable, generator, top], check=True)
    with open(os.path.join(top, 'manifest.json')) as manifest:
        cases = json.load(manifest)
    strace = shutil.which('strace')
    if not strace:
        print('strace is not installed: the FIFO cases alone show that nothing is opened')
    problems = []
    peaks = {}
    for case in cases:
        peak = check_case(case, top, tomeforge, strace, problems)
        if peak is not None and not case.get('no_open'):
            peaks[case['name']] = peak
    check_nesting(cases, peaks, problems)
    check_signals(top, tomeforge, long_book, problems)
    for problem in problems:
        print('FAIL ' + problem)
    print('%d hostile books, %d problems' % (len(cases), len(problems)))
    if not problems:
        shutil.rmtree(top, ignore_errors=True)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
