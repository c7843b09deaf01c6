#!/usr/bin/env python3
"""Drives `bookview viewer` as a person would, under its own Xvfb display:
opens the content viewer on a table ("string"), a corpus picture (an
"<img>" string) and a corpus SVG ("frame"), the files served by Python's
http.server on loopback; reads the window back with `import -window`;
closes it with a double tap sent by xdotool; and shoots the same formatted
page with headless Chromium (tests/oracles/chromium_page.py shot). The
picture is then zoomed in by a pinch and panned with a finger (the touch
buttons sent by xdotool), and the window compared with Chromium's page
after the same zoomViewAt and panView calls.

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

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'support'))
import xvfb_display  # noqa: E402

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
def fit_probe(after=''):
    return ('<script id="probe">function probe() {'
            ' (0, eval)(document.getElementById("folioLensViewScript").textContent);'
            ' window.jsCallBack_PositionInfo = function() {};'
            ' window.jsCallBack_Exit = function() {};'
            ' fitLoadedContent(%.6f); %s }</script>' % (7.0 / 24.0, after))


# The picture's gestures: two fingers down at (300, 100) and one opening
# pinch step there (the step 1000 / 25 = 40 over the distance trunc(sqrt(2 x
# 40^2)) = 56: a ratio of 96 / 56, "1.7"); then one finger drawn by
# (-60, -40), painted before it is lifted: a pan of 1.5 x (60, 40). Both
# stay clear of the scroll limits.
PICTURE_PINCH = [['mousemove', '300', '100'], ['mousedown', '1'], ['mousedown', '2'],
                 ['click', '8'], ['sleep', '0.5'], ['mouseup', '2'], ['mouseup', '1'],
                 ['sleep', '0.5']]
PICTURE_PAN = [['mousedown', '1'], ['mousemove', '240', '60'], ['sleep', '0.8'],
               ['mouseup', '1']]
PICTURE_CALLS = 'zoomViewAt(300, 100, 1.7); panView(90, 60);'


def start_xvfb():
    return xvfb_display.start(W, H, ['-noreset'])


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



def settle(window, env, ours, chromium):
    """Shoots the window until it matches Chromium's page or the time is
    up; the RMSE of the last shot, None when the window could not be read."""
    a, b = ours + '.blur.png', ours + '.chromium.blur.png'
    subprocess.run(['convert', chromium, '-colorspace', 'Gray', '-blur', '0x2', b], check=True)
    deadline = time.time() + SETTLE_SECONDS
    time.sleep(1.5)
    while True:
        if subprocess.run(['import', '-window', window, ours], env=env).returncode != 0:
            return None
        subprocess.run(['convert', ours, '-colorspace', 'Gray', '-blur', '0x2', a], check=True)
        difference = rmse(a, b)
        if difference < SETTLED_RMSE or time.time() > deadline:
            return difference
        time.sleep(0.5)


def send(window, env, actions):
    """xdotool actions on the window, pointer positions relative to it."""
    for action in actions:
        if action[0] == 'sleep':
            time.sleep(float(action[1]))
        elif action[0] == 'mousemove':
            subprocess.run(['xdotool', 'mousemove', '--window', window] + action[1:], env=env,
                           check=True)
        else:
            subprocess.run(['xdotool'] + action, env=env, check=True)


def drive_case(bookview, base, scratch, name, kind, content, env, gestures=None):
    """Opens one viewer window, shoots it until it matches Chromium's page
    (then, with gestures, sends them and shoots until it matches Chromium's
    page after them), closes it with a double tap; None when the window or
    display failed."""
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
    difference = settle(window, env, os.path.join(scratch, name + '-viewer.png'),
                        os.path.join(scratch, name + '-chromium.png'))
    if difference is not None and gestures:
        send(window, env, gestures)
        after = settle(window, env, os.path.join(scratch, name + '-after-viewer.png'),
                       os.path.join(scratch, name + '-after-chromium.png'))
        difference = None if after is None else max(difference, after)
    if difference is None:
        viewer.kill()
        viewer.wait()
        return None
    subprocess.run(['xdotool', 'mousemove', '--window', window, '300', '400', 'click',
                    '--repeat', '2', '--delay', '80', '1'], env=env, check=True)
    try:
        closed = viewer.wait(5) == 0
    except subprocess.TimeoutExpired:
        viewer.kill()
        closed = False
    return 'case %s rmse %.4f closed %d' % (name, difference, closed)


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
    cases = [('table', 'string', TABLE, TABLE, None),
             ('picture', 'string', '<img src="%smoon.jpg" />' % base,
              '<img src="%smoon.jpg" />' % base, PICTURE_PINCH + PICTURE_PAN),
             ('svg', 'frame', base + 'cover.svg', frame % (base + 'cover.svg', W, H), None)]
    status = 0
    try:
        time.sleep(0.3)
        shots = []
        for name, kind, content, markup, gestures in cases:
            stages = [('', '')] + ([('-after', PICTURE_CALLS)] if gestures else [])
            for suffix, calls in stages:
                page = os.path.join(scratch, name + suffix + '.html')
                open(page, 'w', encoding='utf-8').write(template % ('', W, H, markup) +
                                                        fit_probe(calls))
                shots += [page, str(W), str(H),
                          os.path.join(scratch, name + suffix + '-chromium.png')]
        subprocess.run([sys.executable, os.path.join(oracles, 'chromium_page.py'), 'shot',
                        '-scrollbars'] + shots,
                       check=True)
        for name, kind, content, _, gestures in cases:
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
                line = drive_case(bookview, base, scratch, name, kind, content, env, gestures)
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
