#!/usr/bin/env python3
"""What headless Chromium makes of a page: the reference the web engine is
checked against.

Usage: chromium_page.py dom FILE
  Prints the DOM Chromium builds from FILE, parsed as HTML (an .xhtml file
  too), as `--dump-dom` writes it: the doctype line, if any, then the
  document element's markup and a line feed. The book's scripts are taken
  out of the markup first (Chromium would run them; the engine never does),
  so FILE's own script elements are missing from the result.

Usage: chromium_page.py style [-root DIR] FILE PROP...
  Prints getComputedStyle for every element in document order and for the
  ::before and ::after of each that generates one: INDEX NAME PROP VALUE,
  tab-separated, as `bookview web-style` does. Chromium reads a copy of
  DIR (default: FILE's folder) in which the book's own scripts cannot run
  and "-epub-" property names are spelt as Chromium knows them.

Usage: chromium_page.py script [-root DIR] FILE SCRIPT [PROP...]
  Runs SCRIPT in the page once it is parsed, then prints "result\tVALUE"
  (String of the value; "none" when it threw or gave undefined), the
  document's serialisation as `dom` prints it, and, given PROPs, the
  computed styles as `style` prints them.

Chromium runs headless with a fresh profile folder, no network services and,
as root, without its sandbox. Exit 1 when Chromium is missing or fails.
"""
import html
import json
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


# -epub- names, as Chromium spells the same properties.
EPUB_NAMES = {
    'text-combine': '-webkit-text-combine',
    'text-combine-horizontal': '-webkit-text-combine',
}
EPUB = re.compile(rb'-epub-([a-z-]+)')
SCRIPT_OPEN = re.compile(rb'<script\b', re.I)
TEXT_FILES = ('.css', '.html', '.htm', '.xhtml', '.xml')

STYLE_PROBE = r"""
(function() {
  var props = %(props)s;
  var lines = [];
  var all = document.querySelectorAll('*');
  function add(i, name, style) {
    for (var p = 0; p < props.length; p++)
      lines.push(i + '\t' + name + '\t' + props[p] + '\t' + style.getPropertyValue(props[p]));
  }
  for (var i = 0; i < all.length; i++) {
    var e = all[i];
    add(i, e.nodeName, getComputedStyle(e));
    ['::before', '::after'].forEach(function(pseudo) {
      var s = getComputedStyle(e, pseudo);
      if (s.content != 'none' && s.content != 'normal' && s.content != '')
        add(i, e.nodeName + pseudo, s);
    });
  }
  return lines.join('\n');
})()
"""


def epub_name(match):
    name = match.group(1).decode()
    return EPUB_NAMES.get(name, name).encode()


def copy_book(root, folder):
    """Copies root into folder with the rewrites; returns the copy's path."""
    copy = os.path.join(folder, 'book')
    total = 0
    for base, _, files in os.walk(root):
        for name in files:
            total += os.path.getsize(os.path.join(base, name))
    if total > 64 << 20:
        sys.exit('chromium_page.py: %s is larger than 64 MiB' % root)
    shutil.copytree(root, copy, symlinks=False)
    for base, _, files in os.walk(copy):
        for name in files:
            if not name.lower().endswith(TEXT_FILES):
                continue
            path = os.path.join(base, name)
            with open(path, 'rb') as f:
                data = f.read()
            data = EPUB.sub(epub_name, data)
            if not name.lower().endswith('.css'):
                # The element stays (element indexes match the engine's) but
                # never runs.
                data = SCRIPT_OPEN.sub(b'<script type="text/x-inert"', data)
            with open(path, 'wb') as f:
                f.write(data)
    return copy


def run_probe(root, path, probe, folder):
    """Loads a copy of path (inside root) as HTML, runs probe after it and
    returns what the probe's expression gave."""
    root = os.path.abspath(root or os.path.dirname(os.path.abspath(path)))
    relative = os.path.relpath(os.path.abspath(path), root)
    if relative.startswith('..'):
        sys.exit('chromium_page.py: %s is not inside %s' % (path, root))
    copy = copy_book(root, folder)
    page = os.path.join(copy, relative) + '.probe.html'
    with open(os.path.join(copy, relative), 'rb') as f:
        markup = f.read()
    script = ('<script>(function(){var me=document.currentScript;me.parentNode.removeChild(me);'
              'var out;try{out=String(eval(%s));}catch(e){out="\\u0000none";}'
              'document.documentElement.setAttribute("data-probe-result",out);})();</script>'
              % json.dumps(probe))
    with open(page, 'wb') as f:
        f.write(markup + script.encode())
    out = run(['--dump-dom', 'file://' + page], folder)
    found = re.search(rb'<html[^>]*?data-probe-result="([^"]*)"', out)
    if not found:
        sys.exit('chromium_page.py: the probe left no result')
    result = html.unescape(found.group(1).decode())
    dump = out[:found.start(1) - len(b' data-probe-result="')] + out[found.end(1) + 1:]
    return result, dump


def style(args):
    root = None
    if len(args) >= 2 and args[0] == '-root':
        root, args = args[1], args[2:]
    if len(args) < 2:
        sys.exit('usage: chromium_page.py style [-root DIR] FILE PROP...')
    path, props = args[0], args[1:]
    with tempfile.TemporaryDirectory(prefix='chromium-page-') as folder:
        result, _ = run_probe(root, path, STYLE_PROBE % {'props': json.dumps(props)}, folder)
    sys.stdout.write(result + '\n' if result else '')


def script(args):
    root = None
    if len(args) >= 2 and args[0] == '-root':
        root, args = args[1], args[2:]
    if len(args) < 2:
        sys.exit('usage: chromium_page.py script [-root DIR] FILE SCRIPT [PROP...]')
    path, text, props = args[0], args[1], args[2:]
    styles = (STYLE_PROBE % {'props': json.dumps(props)}) if props else '""'
    probe = ('(function(){var v;try{var r=(0,eval)(%s);v=r===undefined?null:String(r);}'
             'catch(e){v=null;}return JSON.stringify({value:v,styles:%s});})()'
             % (json.dumps(text), styles))
    with tempfile.TemporaryDirectory(prefix='chromium-page-') as folder:
        result, dump = run_probe(root, path, probe, folder)
    answer = json.loads(result)
    value = answer['value']
    sys.stdout.write('result\t%s\n' % ('none' if value is None else value))
    sys.stdout.flush()
    sys.stdout.buffer.write(dump)
    if answer['styles']:
        sys.stdout.write(answer['styles'] + '\n')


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
    elif len(sys.argv) >= 2 and sys.argv[1] == 'style':
        style(sys.argv[2:])
    elif len(sys.argv) >= 2 and sys.argv[1] == 'script':
        script(sys.argv[2:])
    else:
        sys.exit('usage: chromium_page.py dom FILE | style [-root DIR] FILE PROP... | '
                 'script [-root DIR] FILE SCRIPT [PROP...]')


if __name__ == '__main__':
    main()
