#!/usr/bin/env python3
"""What headless Chromium makes of a page: the reference the web engine is
checked against.

Usage: chromium_page.py dom FILE
  Prints the DOM Chromium builds from FILE, parsed as HTML (an .xhtml file
  too), as `--dump-dom` writes it: the doctype line, if any, then the
  document element's markup and a line feed. The book's scripts are taken
  out of the markup first (Chromium would run them; the engine never does),
  so FILE's own script elements are missing from the result.

Chromium runs headless with a fresh profile folder, no network services and,
as root, without its sandbox. Exit 1 when Chromium is missing or fails.
"""
import os
import re
import shutil
import subprocess
import sys
import tempfile

SCRIPT = re.compile(rb'<script\b[^>]*>.*?</script\s*>', re.I | re.S)
CHROMIUM = ('chromium', 'chromium-browser', 'google-chrome')
FLAGS = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
         '--disable-background-networking', '--disable-component-update', '--disable-sync']


def without_scripts(markup):
    return SCRIPT.sub(b'', markup)


def chromium():
    for name in CHROMIUM:
        path = shutil.which(name)
        if path:
            return path
    return None


def run(args, folder):
    program = chromium()
    if not program:
        sys.exit('chromium_page.py: Chromium is not installed')
    command = [program] + FLAGS + ['--user-data-dir=' + os.path.join(folder, 'profile')]
    if os.geteuid() == 0:
        command.append('--no-sandbox')
    done = subprocess.run(command + args, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                          timeout=120)
    if done.returncode != 0 or not done.stdout:
        sys.exit('chromium_page.py: Chromium failed (exit %d)' % done.returncode)
    return done.stdout


def dom(path):
    with open(path, 'rb') as f:
        markup = f.read()
    with tempfile.TemporaryDirectory(prefix='chromium-page-') as folder:
        # The DOM does not depend on the page's references: the copy need
        # not lie beside the original.
        page = os.path.join(folder, 'page.html')
        with open(page, 'wb') as f:
            f.write(without_scripts(markup))
        out = run(['--dump-dom', 'file://' + page], folder)
    sys.stdout.buffer.write(out)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == 'dom':
        dom(sys.argv[2])
    else:
        sys.exit('usage: chromium_page.py dom FILE')


if __name__ == '__main__':
    main()
