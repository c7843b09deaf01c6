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

Usage: chromium_page.py boxes [-root DIR] FILE W H [[-root DIR] FILE W H ...]
  Lays each FILE out in a W x H frame (the document grows as one long
  column; no scroll bars) and prints, after a line "file\tFILE", per
  element "box\tINDEX\tNAME\tX\tY\tW\tH\tLAST" (getBoundingClientRect,
  INDEX the node's pre-order number with the document as 0) and per line of each
  text node "line\tINDEX\tSTART\tX\tY\tFILL\tNEXT" (a box line ends with
  LAST, the index of the element's last descendant): START the first
  character on that line (from per-character client rects), FILL how far
  the line's last character ends before the containing block's content
  edge, NEXT what would be left if the first word of the following line
  had joined it (so a NEXT within 1 px of 0 is a break decided by a pixel).
  A -root serves DIR (the book's top folder) for the next FILE instead of
  FILE's folder. All files load in one Chromium run. Fonts come from fontconfig as the
  environment sets it (FONTCONFIG_FILE); hinting is off.

Usage: chromium_page.py chars FILE W H [FILE W H ...] < RANGES
  Lays the files out as boxes does and prints, for each line of standard
  input "PAGE NODE START END" (PAGE the 0-based number of a FILE, NODE a
  text node's pre-order number, [START, END) UTF-16 offsets in its data),
  "chars\tPAGE\tNODE\tSTART\tEND\tX\tY\tW\tH": the union of the client
  rectangles of those characters (collapsed ones left out), or X and Y -1
  and an empty size when none is shown.

Chromium runs headless with a fresh profile folder, no network services and,
as root, without its sandbox. Exit 1 when Chromium is missing or fails.

Usage: chromium_page.py shot [-scrollbars] [-root DIR] FILE W H OUT [[-root DIR] FILE W H OUT ...]
  Writes OUT, a greyscale PNG of W x H pixels: the first page of FILE as
  Chromium paints it in an iframe of the page size (so a vertical page
  shows its first column at the right, as a reader shows it), once the
  page has loaded within a virtual-time budget. Several pages are shot in
  one Chromium run, their iframes stacked in columns of 16384 pixels at
  most. Fonts come from the test
  font configuration (tests/data/webengine/fonts.conf: DejaVu, IPA Mincho),
  unhinted, without subpixel order, scroll bars hidden (with -scrollbars,
  the bars a page styles with ::-webkit-scrollbar are painted). A script
  element with the id "probe" in a page runs once all loaded, and then its
  probe() function.

Usage: chromium_page.py compare [-chapter] A.png B.png
  Compares two page images as the pixel tests do: both blurred by one
  pixel, then ImageMagick's `compare -metric AE -fuzz 15%`. Prints
  "differing N of M (P%)" and exits 0 when at most 0.5 % of the pixels
  differ (2 % with -chapter, for whole corpus chapters), 1 otherwise.
"""
import html
import json
import os
import pathlib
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
STYLE_PART = re.compile(rb'<style\b.*?</style\s*>|\bstyle\s*=\s*(?:"[^"]*"|\'[^\']*\')',
                        re.I | re.S)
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
            if name.lower().endswith('.css'):
                data = EPUB.sub(epub_name, data)
            else:
                # Only in style sheets and style attributes: the text of a
                # page that names such a property stays as it is.
                data = STYLE_PART.sub(lambda m: EPUB.sub(epub_name, m.group(0)), data)
            if not name.lower().endswith('.css'):
                # The element stays (element indexes match the engine's) but
                # never runs.
                data = SCRIPT_OPEN.sub(b'<script type="text/x-inert"', data)
            with open(path, 'wb') as f:
                f.write(data)
    return copy


def run_probe(root, path, probe, folder, when_parsed=False):
    """Loads a copy of path (inside root) as HTML, runs probe after it (with
    when_parsed, once the whole document is parsed: until then Chromium
    matches no :last-child, :last-of-type or :nth-last-* selector on an
    element whose parent is still open) and returns what the probe's
    expression gave."""
    root = os.path.abspath(root or os.path.dirname(os.path.abspath(path)))
    relative = os.path.relpath(os.path.abspath(path), root)
    if relative.startswith('..'):
        sys.exit('chromium_page.py: %s is not inside %s' % (path, root))
    copy = copy_book(root, folder)
    page = os.path.join(copy, relative) + '.probe.html'
    with open(os.path.join(copy, relative), 'rb') as f:
        markup = f.read()
    run_it = ('var out;try{out=String(eval(%s));}catch(e){out="\\u0000none";}'
              'document.documentElement.setAttribute("data-probe-result",out);' % json.dumps(probe))
    if when_parsed:
        run_it = 'document.addEventListener("DOMContentLoaded",function(){%s});' % run_it
    script = ('<script>(function(){var me=document.currentScript;me.parentNode.removeChild(me);'
              '%s})();</script>' % run_it)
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
        result, _ = run_probe(root, path, STYLE_PROBE % {'props': json.dumps(props)}, folder,
                              when_parsed=True)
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


BOXES_PROBE = r"""
function probeFrame(doc) {
  var out = [];
  var walker = doc.createTreeWalker(doc, NodeFilter.SHOW_ALL);
  var nodes = [doc], n;
  while ((n = walker.nextNode())) nodes.push(n);
  var win = doc.defaultView;
  // The end of the line box: the content box's right edge, its bottom edge
  // in vertical text.
  function contentRight(node, vertical) {
    for (var e = node.parentNode; e && e.nodeType == 1; e = e.parentNode) {
      var s = win.getComputedStyle(e);
      if (s.display != 'inline' && s.display != 'contents') {
        var r = e.getBoundingClientRect();
        if (vertical)
          return r.bottom - parseFloat(s.paddingBottom) - parseFloat(s.borderBottomWidth);
        return r.right - parseFloat(s.paddingRight) - parseFloat(s.borderRightWidth);
      }
    }
    return vertical ? win.innerHeight : win.innerWidth;
  }
  // Rectangles seen along the line: a vertical line runs down its column.
  function along(q, vertical) {
    if (!vertical) return q;
    return {left: q.top, right: q.bottom, top: q.left, width: q.height, height: q.width,
            x: q.x, y: q.y};
  }
  var f = function(v) { return (Math.round(v * 100) / 100).toString(); };
  for (var k = 0; k < nodes.length; k++) {
    var node = nodes[k];
    if (node.nodeType == 1) {
      var r = node.getBoundingClientRect();
      var last = k;
      while (last + 1 < nodes.length && node.contains(nodes[last + 1])) last++;
      out.push(['box', k, node.nodeName, f(r.x), f(r.y), f(r.width), f(r.height), last].join('\t'));
    } else if (node.nodeType == 3 && node.data.length) {
      // Vertical text runs down its lines, unless combined across them.
      var parentStyle = node.parentNode && node.parentNode.nodeType == 1 ?
          win.getComputedStyle(node.parentNode) : null;
      var vertical = parentStyle && parentStyle.writingMode.indexOf('vertical') == 0 &&
          parentStyle.textCombineUpright != 'all';
      var range = doc.createRange(), data = node.data, right = contentRight(node, vertical);
      var lines = [], cur = null, gap = 0;
      for (var c = 0; c < data.length; c++) {
        var len = (data.charCodeAt(c) & 0xFC00) == 0xD800 ? 2 : 1;
        range.setStart(node, c);
        range.setEnd(node, c + len);
        var rects = range.getClientRects();
        var space = /\s/.test(data[c]);
        if (rects.length && (rects[0].width > 0 || rects[0].height > 0)) {
          var q = along(rects[0], vertical), phys = rects[0];
          if (space && q.width <= 0) { c += len - 1; continue; }  // collapsed
          if (!cur || Math.abs(q.top - cur.top) > q.height / 2) {
            cur = {start: c, x: q.left, top: q.top, last: q.right, word: null, gap: gap,
                   px: phys.left, py: phys.top};
            lines.push(cur);
          }
          if (space) {
            if (cur.word === null) cur.word = q.left - cur.x;
            gap = q.width;
          } else {
            cur.last = q.right;
            gap = 0;
          }
        }
        c += len - 1;
      }
      for (var i = 0; i < lines.length; i++) {
        var l = lines[i], next = lines[i + 1];
        var word = next ? (next.word === null ? next.last - next.x : next.word) : 0;
        var nextSlack = next ? right - (l.last + next.gap + word) : 1e9;
        out.push(['line', k, l.start, f(l.px), f(l.py), f(right - l.last), f(nextSlack)].join('\t'));
      }
    }
  }
  return out.join('\n');
}
whenLoaded(function() {
  var frames = document.querySelectorAll('iframe'), all = [];
  for (var i = 0; i < frames.length; i++) {
    all.push('file\t' + frames[i].getAttribute('data-file'));
    try { all.push(probeFrame(frames[i].contentDocument)); } catch (e) { all.push('error\t' + e); }
  }
  var pre = document.getElementById('result');
  pre.textContent = all.join('\n');
});
"""


def parse_pages(args, usage):
    """[-root DIR] FILE W H groups."""
    pages = []
    while args:
        root = None
        if args[0] == '-root' and len(args) > 1:
            root, args = args[1], args[2:]
        if len(args) < 3 or not args[1].isdigit() or not args[2].isdigit():
            sys.exit(usage)
        pages.append((root, args[0], int(args[1]), int(args[2])))
        args = args[3:]
    if not pages:
        sys.exit(usage)
    return pages


# Runs a probe once every page has loaded and the faces its text asked for
# have loaded too: a face of an @font-face rule with unicode ranges starts
# loading only when the layout meets a character of its ranges, which may be
# after the load event.
WHEN_LOADED = r"""
function whenLoaded(probe) {
  window.addEventListener('load', function() {
    var frames = document.querySelectorAll('iframe'), ready = [];
    for (var i = 0; i < frames.length; i++)
      try { ready.push(frames[i].contentDocument.fonts.ready); } catch (e) {}
    Promise.all(ready).then(probe, probe);
  });
}
"""


def probe_frames(pages, probe, folder):
    """Loads every page in an iframe of its size in one Chromium run and
    returns the text that probe (a script run once all loaded) left in the
    element #result."""
    frames = []
    for i, (root, path, width, height) in enumerate(pages):
        root = os.path.abspath(root or os.path.dirname(os.path.abspath(path)))
        relative = os.path.relpath(os.path.abspath(path), root)
        if relative.startswith('..'):
            sys.exit('chromium_page.py: %s is not inside %s' % (path, root))
        sub = os.path.join(folder, 'f%d' % i)
        os.mkdir(sub)
        copy = copy_book(root, sub)
        page = os.path.join(copy, relative)
        if not page.lower().endswith(('.html', '.htm')):
            # Chromium parses .xhtml as XML; the engine reads HTML.
            os.rename(page, page + '.html')
            page += '.html'
        frames.append('<iframe scrolling="no" style="border:0;display:block;width:%dpx;'
                      'height:%dpx" data-file="%s" src="%s"></iframe>'
                      % (width, height, html.escape(path), html.escape(pathlib.Path(page).as_uri())))
    outer = os.path.join(folder, 'outer.html')
    # The frames' file names may be any text: the page says it is UTF-8, or
    # Chromium may read it in another encoding and name the files wrongly.
    with open(outer, 'w', encoding='utf-8') as f:
        f.write('<!DOCTYPE html><html><head><meta charset="utf-8"></head>'
                '<body style="margin:0">%s<pre id="result"></pre>'
                '<script>%s%s</script></body></html>' % (''.join(frames), WHEN_LOADED, probe))
    out = run(['--allow-file-access-from-files', '--font-render-hinting=none',
               '--virtual-time-budget=20000', '--dump-dom', 'file://' + outer], folder)
    found = re.search(rb'<pre id="result">(.*?)</pre>', out, re.S)
    if not found:
        sys.exit('chromium_page.py: the probe left no result')
    return html.unescape(found.group(1).decode())


def boxes(args):
    pages = parse_pages(
        args, 'usage: chromium_page.py boxes [-root DIR] FILE W H [[-root DIR] FILE W H ...]')
    with tempfile.TemporaryDirectory(prefix='chromium-page-') as folder:
        result = probe_frames(pages, BOXES_PROBE, folder)
    sys.stdout.write(result + '\n')


CHARS_PROBE = r"""
var RANGES = %(ranges)s;
whenLoaded(function() {
  var frames = document.querySelectorAll('iframe'), all = [];
  var f = function(v) { return (Math.round(v * 100) / 100).toString(); };
  var nodesOf = [];
  for (var i = 0; i < RANGES.length; i++) {
    var q = RANGES[i], page = q[0], k = q[1], from = q[2], to = q[3];
    var line = ['chars', page, k, from, to];
    try {
      var doc = frames[page].contentDocument;
      if (!nodesOf[page]) {
        var walker = doc.createTreeWalker(doc, NodeFilter.SHOW_ALL), n, nodes = [doc];
        while ((n = walker.nextNode())) nodes.push(n);
        nodesOf[page] = nodes;
      }
      var node = nodesOf[page][k], box = null;
      if (node && node.nodeType == 3) {
        var range = doc.createRange();
        for (var c = from; c < to && c < node.data.length; c++) {
          range.setStart(node, c);
          range.setEnd(node, c + 1);
          var rects = range.getClientRects();
          for (var r = 0; r < rects.length; r++) {
            var e = rects[r];
            if (e.width <= 0 && e.height <= 0) continue;
            if (!box) box = {l: e.left, t: e.top, r: e.right, b: e.bottom};
            else box = {l: Math.min(box.l, e.left), t: Math.min(box.t, e.top),
                        r: Math.max(box.r, e.right), b: Math.max(box.b, e.bottom)};
          }
        }
      }
      if (box) line.push(f(box.l), f(box.t), f(box.r - box.l), f(box.b - box.t));
      else line.push('-1', '-1', '0', '0');
    } catch (e) { line.push('error', String(e)); }
    all.push(line.join('\t'));
  }
  document.getElementById('result').textContent = all.join('\n');
});
"""


def chars(args):
    pages = parse_pages(args, 'usage: chromium_page.py chars FILE W H [FILE W H ...] < RANGES')
    ranges = []
    for line in sys.stdin:
        fields = line.split()
        if len(fields) != 4 or not all(x.isdigit() for x in fields) or \
                int(fields[0]) >= len(pages):
            sys.exit('chromium_page.py chars: bad range line %r' % line)
        ranges.append([int(x) for x in fields])
    with tempfile.TemporaryDirectory(prefix='chromium-page-') as folder:
        result = probe_frames(pages, CHARS_PROBE % {'ranges': json.dumps(ranges)}, folder)
    sys.stdout.write(result + '\n' if result else '')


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


# One set of constants for every pixel comparison.
SHOT_VIRTUAL_TIME_MS = 20000
COMPARE_BLUR = '0x1'
COMPARE_FUZZ = '15%'
FIXTURE_LIMIT = 0.005
CHAPTER_LIMIT = 0.02
FONTS_CONF = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'data', 'webengine',
                          'fonts.conf')


def shot_pages(args):
    """The (root, file, width, height, out) groups of a shot command."""
    pages = []
    while args:
        root = None
        if len(args) >= 2 and args[0] == '-root':
            root, args = args[1], args[2:]
        if len(args) < 4 or not args[1].isdigit() or not args[2].isdigit():
            sys.exit('usage: chromium_page.py shot [-root DIR] FILE W H OUT [...]')
        path, width, height, out = args[0], int(args[1]), int(args[2]), args[3]
        args = args[4:]
        if not (0 < width <= 8192 and 0 < height <= 8192):
            sys.exit('chromium_page.py: the page size must lie within 1 to 8192 pixels')
        root = os.path.abspath(root or os.path.dirname(os.path.abspath(path)))
        relative = os.path.relpath(os.path.abspath(path), root)
        if relative.startswith('..'):
            sys.exit('chromium_page.py: %s is not inside %s' % (path, root))
        pages.append((root, relative, width, height, out))
    if not pages:
        sys.exit('usage: chromium_page.py shot [-root DIR] FILE W H OUT [...]')
    return pages


# A page's scripts never run, except the one with the id "probe": once every
# page loaded, its text runs in its page and then its probe() function, as
# bookview web-render -script does for the engine.
SHOT_PROBE = """<script>window.addEventListener('load', function() {
  var frames = document.querySelectorAll('iframe');
  for (var i = 0; i < frames.length; i++) {
    var w = frames[i].contentWindow, p = w.document.getElementById('probe');
    if (p && p.tagName == 'SCRIPT') { w.eval(p.textContent); w.probe(); }
  }
});</script>"""


def shot(args):
    # Scroll bars are hidden unless asked for: then a page's styled bars
    # (::-webkit-scrollbar) are painted as it styles them.
    scrollbars = bool(args) and args[0] == '-scrollbars'
    if scrollbars:
        args = args[1:]
    pages = shot_pages(args)
    if not shutil.which('convert'):
        sys.exit('chromium_page.py: ImageMagick (convert) is not installed')
    # Each page in an iframe of its own size, stacked from the top in
    # columns of at most 16384 pixels, all in one Chromium run.
    column_width = max(page[2] for page in pages)
    places, column, top = [], 0, 0
    for page in pages:
        if top > 0 and top + page[3] > 16384:
            column, top = column + 1, 0
        places.append((column * column_width, top))
        top += page[3]
    width = (column + 1) * column_width
    height = max(y + page[3] for (_, y), page in zip(places, pages))
    if width > 16384:
        sys.exit('chromium_page.py: the pages of one shot must fit 16384 x 16384 pixels')
    os.environ['FONTCONFIG_FILE'] = os.path.abspath(FONTS_CONF)
    with tempfile.TemporaryDirectory(prefix='chromium-page-') as folder:
        frames = []
        for i, (root, relative, w, h, _) in enumerate(pages):
            copy = copy_book(root, os.path.join(folder, 'book%d' % i))
            page = os.path.join(copy, relative)
            if page.lower().endswith(('.xhtml', '.xml')):
                # Chromium parses .xhtml as XML; the engine reads HTML.
                os.rename(page, page + '.html')
                page += '.html'
            frames.append('<iframe scrolling="no" style="border:0;display:block;position:absolute;'
                          'left:%dpx;top:%dpx;width:%dpx;height:%dpx" src="%s"></iframe>'
                          % (places[i][0], places[i][1], w, h,
                             html.escape(pathlib.Path(page).as_uri())))
        outer = os.path.join(folder, 'outer.html')
        with open(outer, 'w', encoding='utf-8') as f:
            f.write('<!DOCTYPE html><html><head><meta charset="utf-8"></head>'
                    '<body style="margin:0;overflow:hidden">%s%s</body></html>'
                    % (''.join(frames), SHOT_PROBE))
        raw = os.path.join(folder, 'shot.png')
        program = chromium()
        if not program:
            sys.exit('chromium_page.py: Chromium is not installed')
        command = [program] + FLAGS + [
            '--user-data-dir=' + os.path.join(folder, 'profile'), '--allow-file-access-from-files',
            '--font-render-hinting=none', '--disable-lcd-text'] + (
                [] if scrollbars else ['--hide-scrollbars']) + [
            '--force-device-scale-factor=1', '--window-size=%d,%d' % (width, height),
            '--virtual-time-budget=%d' % SHOT_VIRTUAL_TIME_MS, '--screenshot=' + raw,
            'file://' + outer]
        if os.geteuid() == 0:
            command.append('--no-sandbox')
        done = subprocess.run(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                              timeout=120 + 30 * len(pages))
        if done.returncode != 0 or not os.path.exists(raw):
            sys.exit('chromium_page.py: Chromium failed (exit %d)' % done.returncode)
        for (_, _, w, h, out), (left, top) in zip(pages, places):
            grey = subprocess.run(['convert', raw, '-crop', '%dx%d+%d+%d' % (w, h, left, top),
                                   '+repage',
                                   '-background', 'white', '-flatten', '-colorspace', 'Gray',
                                   '-type', 'Grayscale', '-depth', '8', os.path.abspath(out)],
                                  stderr=subprocess.PIPE)
            if grey.returncode != 0:
                sys.exit('chromium_page.py: convert failed: ' +
                         grey.stderr.decode(errors='replace'))


def compare(args):
    limit = FIXTURE_LIMIT
    if args and args[0] == '-chapter':
        limit, args = CHAPTER_LIMIT, args[1:]
    if len(args) != 2:
        sys.exit('usage: chromium_page.py compare [-chapter] A.png B.png')
    with tempfile.TemporaryDirectory(prefix='chromium-page-') as folder:
        blurred = []
        for i, image in enumerate(args):
            target = os.path.join(folder, '%d.png' % i)
            done = subprocess.run(['convert', image, '-background', 'white', '-flatten',
                                   '-colorspace', 'Gray', '-blur', COMPARE_BLUR, target],
                                  stderr=subprocess.PIPE)
            if done.returncode != 0:
                sys.exit('chromium_page.py: cannot read %s' % image)
            blurred.append(target)
        size = subprocess.run(['identify', '-format', '%w %h', blurred[0]], stdout=subprocess.PIPE)
        width, height = (int(v) for v in size.stdout.split())
        done = subprocess.run(['compare', '-metric', 'AE', '-fuzz', COMPARE_FUZZ, blurred[0],
                               blurred[1], 'null:'], stdout=subprocess.DEVNULL,
                              stderr=subprocess.PIPE)
    answer = done.stderr.decode(errors='replace').strip()
    if done.returncode > 1 or not re.match(r'^[0-9.e+]+', answer):
        sys.exit('chromium_page.py: compare failed (%s)' % answer)
    differing = int(float(answer.split()[0]))
    total = width * height
    print('differing %d of %d (%.3f%%)' % (differing, total, 100.0 * differing / total))
    sys.exit(0 if differing <= limit * total else 1)


def main():
    if len(sys.argv) == 3 and sys.argv[1] == 'dom':
        dom(sys.argv[2])
    elif len(sys.argv) >= 2 and sys.argv[1] == 'style':
        style(sys.argv[2:])
    elif len(sys.argv) >= 2 and sys.argv[1] == 'script':
        script(sys.argv[2:])
    elif len(sys.argv) >= 2 and sys.argv[1] == 'boxes':
        boxes(sys.argv[2:])
    elif len(sys.argv) >= 2 and sys.argv[1] == 'chars':
        chars(sys.argv[2:])
    elif len(sys.argv) >= 2 and sys.argv[1] == 'shot':
        shot(sys.argv[2:])
    elif len(sys.argv) >= 2 and sys.argv[1] == 'compare':
        compare(sys.argv[2:])
    else:
        sys.exit('usage: chromium_page.py dom FILE | style [-root DIR] FILE PROP... | '
                 'script [-root DIR] FILE SCRIPT [PROP...] | boxes FILE W H [FILE W H ...] | '
                 'shot [-root DIR] FILE W H OUT [...] | compare [-chapter] A.png B.png')


if __name__ == '__main__':
    main()
