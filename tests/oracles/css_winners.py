#!/usr/bin/env python3
"""Which declaration wins, as a browser computes it, for comparison with the
converter's element styling (bookdump styles).

  css_winners.py CHROMIUM FIXTURE   prints, tab-separated,
                                      winner ID PROPERTY VALUE
                                    for every element of the fixture that
                                    has an id and every property below:
                                    VALUE is "-" when the element has the
                                    value the browser's own style sheet gives
                                    its kind of element (no declaration won,
                                    or one that gives that value), else the
                                    declared value (as written in the
                                    fixture) whose computed value it has

The fixture's declarations must give each property distinct values (so a
computed value names one declaration). Compared elements are children of body, and body is not styled,
so inheritance brings nothing but defaults.

How: the fixture is copied with a script added that reads, for every
element with an id, getComputedStyle of each property; for every declared
value, the computed value of a probe element carrying it; and for every
compared element, the computed value of an element of the same name and
attributes (no id, class or style) inside a shadow root, where the
fixture's rules do not reach. Chromium runs it headless and the DOM it
dumps carries the results.
"""
import html
import json
import os
import re
import subprocess
import sys
import tempfile

PROPERTIES = ['color', 'background-color', 'font-weight', 'font-style', 'text-align',
              'text-decoration-line', 'vertical-align', 'margin-top', 'margin-right',
              'margin-bottom', 'margin-left']
# Declared property -> the computed property read for it.
DECLARED = {'text-decoration': 'text-decoration-line'}

SCRIPT = r'''
<script>
(function () {
  var props = %(props)s;
  var declared = %(declared)s;
  var out = {elements: {}, probes: {}, defaults: {}};
  var host = document.createElement('nrvn-host');
  document.body.appendChild(host);
  var root = host.attachShadow({mode: 'open'});
  function read(el) {
    var cs = getComputedStyle(el), r = {};
    props.forEach(function (p) { r[p] = cs.getPropertyValue(p); });
    return r;
  }
  Array.prototype.forEach.call(document.querySelectorAll('body [id]'), function (el) {
    if (el.parentNode !== document.body) return;
    out.elements[el.id] = read(el);
    var twin = document.createElement(el.tagName.toLowerCase());
    Array.prototype.forEach.call(el.attributes, function (a) {
      if (['id', 'class', 'style'].indexOf(a.name) < 0) twin.setAttribute(a.name, a.value);
    });
    root.appendChild(twin);
    out.defaults[el.id] = read(twin);
  });
  Object.keys(declared).forEach(function (p) {
    out.probes[p] = {};
    declared[p].forEach(function (v) {
      var probe = document.createElement('nrvn-probe');
      probe.style.setProperty(p, v);
      root.appendChild(probe);
      var computed = p in %(renamed)s ? %(renamed)s[p] : p;
      out.probes[p][v] = getComputedStyle(probe).getPropertyValue(computed);
    });
  });
  var pre = document.createElement('pre');
  pre.id = 'nrvn-result';
  pre.textContent = JSON.stringify(out);
  document.body.appendChild(pre);
})();
</script>
'''

DECLARATION = re.compile(r'([a-zA-Z-]+)\s*:\s*([^;}"]+?)\s*(!\s*important\s*)?(?=[;}]|$)')


def declared_values(text):
    """Every declared value of the compared properties: from <style>
    blocks and style attributes."""
    values = {}
    chunks = []
    for sheet in re.findall(r'<style[^>]*>(.*?)</style>', text, re.S):
        chunks += re.findall(r'\{([^}]*)\}', sheet)
    chunks += [html.unescape(s) for s in re.findall(r'style="([^"]*)"', text)]
    for chunk in chunks:
        for name, value, _ in DECLARATION.findall(chunk):
            name = name.lower()
            computed = DECLARED.get(name, name)
            if computed in PROPERTIES:
                values.setdefault(name, [])
                if value not in values[name]:
                    values[name].append(value)
    return values


def main(argv):
    if len(argv) != 3:
        sys.stderr.write(__doc__)
        return 2
    chromium, fixture = argv[1], argv[2]
    with open(fixture, encoding='utf-8') as f:
        text = f.read()
    declared = declared_values(text)
    script = SCRIPT % {'props': json.dumps(PROPERTIES), 'declared': json.dumps(declared),
                       'renamed': json.dumps(DECLARED)}
    page = text.replace('</body>', script + '</body>')
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, 'page.html')
        with open(path, 'w', encoding='utf-8') as f:
            f.write(page)
        run = subprocess.run([chromium, '--headless', '--no-sandbox', '--disable-gpu',
                              '--user-data-dir=' + os.path.join(folder, 'profile'),
                              '--dump-dom', 'file://' + path],
                             capture_output=True, text=True, timeout=120)
    found = re.search(r'<pre id="nrvn-result">(.*?)</pre>', run.stdout, re.S)
    if not found:
        sys.stderr.write('no result from the browser\n' + run.stderr[-2000:])
        return 1
    result = json.loads(html.unescape(found.group(1)))
    for element, computed in sorted(result['elements'].items()):
        for name, values in sorted(declared.items()):
            prop = DECLARED.get(name, name)
            value = computed[prop]
            winners = [v for v in values if result['probes'][name][v] == value]
            if value == result['defaults'][element][prop]:
                winner = '-'
            elif len(winners) == 1:
                winner = winners[0]
            else:
                winner = '?'
            print('\t'.join(['winner', element, name, winner]))
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
