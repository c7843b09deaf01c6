#!/usr/bin/env python3
"""Drives `bookview viewer` as a person would, under its own Xvfb display:
opens the content viewer on a table ("string"), a corpus picture (an
"<img>" string) and a corpus SVG ("frame"), the files served by Python's
http.server on loopback; reads the window back with `import -window`;
closes it with a double tap sent by xdotool; and shoots the same formatted
page with headless Chromium (tests/oracles/chromium_page.py shot).

Usage: viewer_drive.py BOOKVIEW ORACLES_DIR TEMPLATE_CPP CORPUS_DIR SCRATCH

Prints, per case, "case NAME rmse R closed C": R the RMSE (0..1) of the two
grey pictures after a 2-pixel blur of both, C 1 when the viewer exited
through its close callback after the double tap. Exit 1 when a tool fails.
"""
import ast
import os
import re
import socket
import subprocess
import sys
import time
import zipfile

W, H = 600, 800
TABLE = ('<table border="1" style="border-collapse: collapse; font-size: 30px;">'
         '<tr><th>Name</th><th>Value</th></tr><tr><td>alpha</td><td>1</td></tr>'
         '<tr><td>beta</td><td>22</td></tr></table>')


def page_template(source):
    """The viewer's page format, read from its C string literal."""
    text = open(source, encoding='utf-8').read()
    body = text[text.index('htmlTemplate =') + len('htmlTemplate ='):text.index(';\n// clang-format on')]
    return ''.join(ast.literal_eval('"' + p + '"') for p in re.findall(r'"((?:[^"\\]|\\.)*)"', body))


# Chromium's page is fitted as the viewer fits its own once loaded: the
# page's functions defined, the callbacks stubbed, fitLoadedContent run with
# the floor of the "string" and "frame" kinds (the oracle runs the script
# with the id "probe").
FIT_PROBE = ('<script id="probe">function probe() {'
             ' (0, eval)(document.getElementById("folioLensViewScript").textContent);'
             ' window.jsCallBack_PositionInfo = function() {};'
             ' window.jsCallBack_Exit = function() {};'
             ' fitLoadedContent(%.6f); }</script>' % (7.0 / 24.0))


def start_xvfb():
    read, write = os.pipe()
    proc = subprocess.Popen(['Xvfb', '-displayfd', str(write), '-screen', '0', '%dx%dx24' % (W, H),
                             '-nolisten', 'tcp', '-noreset'], pass_fds=(write,), stderr=subprocess.DEVNULL)
    os.close(write)
    number = os.read(read, 32).decode().strip()
    os.close(read)
    return proc, ':' + number


def free_port():
    with socket.socket() as s:
        s.bind(('127.0.0.1', 0))
        return s.getsockname()[1]


# How long a window may take to show its content, and the difference from
# Chromium's page under which it counts as shown (the test's own limit).
SETTLE_SECONDS = 20
SETTLED_RMSE = 0.08


def wait_window(env, seconds=15):
    deadline = time.time() + seconds
    while time.time() < deadline:
        out = subprocess.run(['xdotool', 'search', '--name', '^id=org'], env=env,
                             capture_output=True, text=True).stdout.split()
        if out:
            return out[-1]
        time.sleep(0.1)
    return None


def rmse(a, b):
    out = subprocess.run(['compare', '-metric', 'RMSE', a, b, 'null:'], capture_output=True,
                         text=True).stderr
    return float(out.split('(')[1].split(')')[0])



def drive_case(bookview, base, scratch, name, kind, content, env):
    """Opens one viewer window, shoots it until it matches Chromium's page,
    closes it with a double tap; None when the window or display failed."""
    viewer = subprocess.Popen([bookview, 'viewer', kind, content, '-base', base], env=env)
    window = wait_window(env)
    if not window:
        viewer.kill()
        viewer.wait()
        return None
    # The content loads over loopback and paints when it arrives: on a
    # loaded machine that can take seconds, so shoot until the window
    # matches Chromium's page or the time is up (a wrong page never
    # matches and fails as before).
    ours = os.path.join(scratch, name + '-viewer.png')
    a, b = ours + '.blur.png', ours + '.chromium.blur.png'
    subprocess.run(['convert', os.path.join(scratch, name + '-chromium.png'), '-colorspace',
                    'Gray', '-blur', '0x2', b], check=True)
    deadline = time.time() + SETTLE_SECONDS
    time.sleep(1.5)
    while True:
        if subprocess.run(['import', '-window', window, ours], env=env).returncode != 0:
            viewer.kill()
            viewer.wait()
            return None
        subprocess.run(['convert', ours, '-colorspace', 'Gray', '-blur', '0x2', a], check=True)
        if rmse(a, b) < SETTLED_RMSE or time.time() > deadline:
            break
        time.sleep(0.5)
    subprocess.run(['xdotool', 'mousemove', '--window', window, '300', '400', 'click',
                    '--repeat', '2', '--delay', '80', '1'], env=env, check=True)
    try:
        closed = viewer.wait(5) == 0
    except subprocess.TimeoutExpired:
        viewer.kill()
        closed = False
    return 'case %s rmse %.4f closed %d' % (name, rmse(a, b), closed)


def main():
    bookview, oracles, template_cpp, corpus, scratch = sys.argv[1:6]
    os.makedirs(scratch, exist_ok=True)
    with zipfile.ZipFile(os.path.join(corpus, 'figure-gallery-bindings.epub')) as z:
        open(os.path.join(scratch, 'moon.jpg'), 'wb').write(
            z.read('EPUB/images/moon-images/7.third-quarter.jpg'))
    with zipfile.ZipFile(os.path.join(corpus, 'svg-in-spine.epub')) as z:
        open(os.path.join(scratch, 'cover.svg'), 'wb').write(z.read('OPS/Images/cover.svg'))
    port = free_port()
    base = 'http://127.0.0.1:%d/' % port
    server = subprocess.Popen([sys.executable, '-m', 'http.server', '--bind', '127.0.0.1',
                               str(port), '--directory', scratch],
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    xvfb, display = start_xvfb()
    env = dict(os.environ, DISPLAY=display)
    template = page_template(template_cpp)
    frame = ('<iframe id="folioLensViewer_contentFrame" src="%s" style="border: none; width: '
             '%dpx; height: %dpx;" scrolling="no"></iframe>')
    cases = [('table', 'string', TABLE, TABLE),
             ('picture', 'string', '<img src="%smoon.jpg" />' % base,
              '<img src="%smoon.jpg" />' % base),
             ('svg', 'frame', base + 'cover.svg', frame % (base + 'cover.svg', W, H))]
    status = 0
    try:
        time.sleep(0.3)
        shots = []
        for name, kind, content, markup in cases:
            page = os.path.join(scratch, name + '.html')
            open(page, 'w', encoding='utf-8').write(template % ('', W, H, markup) + FIT_PROBE)
            shots += [page, str(W), str(H), os.path.join(scratch, name + '-chromium.png')]
        subprocess.run([sys.executable, os.path.join(oracles, 'chromium_page.py'), 'shot'] + shots,
                       check=True)
        for name, kind, content, _ in cases:
            # A display that went away under a loaded machine is not the
            # viewer's fault: start a new one and drive the case again.
            for attempt in range(3):
                if xvfb.poll() is not None or subprocess.run(
                        ['xdpyinfo'], env=env, stdout=subprocess.DEVNULL,
                        stderr=subprocess.DEVNULL).returncode != 0:
                    print('display %s lost before case %s, starting another' % (display, name))
                    xvfb.kill()
                    xvfb.wait()
                    xvfb, display = start_xvfb()
                    env = dict(os.environ, DISPLAY=display)
                line = drive_case(bookview, base, scratch, name, kind, content, env)
                if line:
                    print(line, flush=True)
                    break
            else:
                print('case %s no window' % name)
                status = 1
    finally:
        server.terminate()
        xvfb.terminate()
        server.wait()
        xvfb.wait()
    return status


if __name__ == '__main__':
    sys.exit(main())
