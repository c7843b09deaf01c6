#!/usr/bin/env python3
"""Independent reading of a style sheet with tinycss2, for comparison with
what the converter's CSS engine keeps (bookdump css, without a build).

  css_rules.py rules FILE      prints, tab-separated:
                                 rule SELECTORS
                                 decl PROPERTY VALUE ORDER IMPORTANT
                               for every top-level rule whose selectors are
                               all single simple compounds (an element, one
                               class, element and one class, an id, or an
                               element with :link)
  css_rules.py unpack EPUB DIR extracts the .css entries of a book under DIR
                               (entries that would leave DIR are skipped) and
                               prints their paths

How the engine numbers declarations, which this mirrors: one counter runs
over the whole load in reading order; every declaration of a rule or of an
@font-face block takes the next number (empty ones too, though they are not
kept); an @import read before any rule or other at-rule (@charset and
@font-face aside) loads its sheet at that point when it has no media list;
@media blocks with a media list, and every other at-rule, are skipped
without numbering. Values are compared with blanks collapsed and double
quotes for single ones.

Rules where the engine departs from CSS syntax by design are left out: a
declaration whose value holds ";", "{" or "}" inside a string, or a
comment; a rule whose text holds a backslash (the engine keeps escapes as
written); selectors that repeat ignoring case.
"""
import os
import re
import sys
import zipfile

import tinycss2

SIMPLE = [
    re.compile(r'^[A-Za-z][A-Za-z0-9-]*$'),
    re.compile(r'^[A-Za-z][A-Za-z0-9]*\.[A-Za-z_][A-Za-z0-9_-]*$'),
    re.compile(r'^\.[A-Za-z_][A-Za-z0-9_-]*$'),
    re.compile(r'^#[A-Za-z_][A-Za-z0-9_-]*$'),
    re.compile(r'^[A-Za-z][A-Za-z0-9]*:link$'),
]


def field(text):
    return text.replace('\\', '\\\\').replace('\t', '\\t').replace('\n', '\\n')


def collapse(text):
    return re.sub(r'[ \t\r\n]+', ' ', text.replace("'", '"')).strip()


def simple_selectors(prelude):
    text = tinycss2.serialize(prelude).strip()
    parts = [p.strip() for p in text.split(',')]
    if not parts or any(not any(r.match(p) for r in SIMPLE) for p in parts):
        return None
    if len({p.lower() for p in parts}) != len(parts):
        return None
    return ', '.join(parts)


def awkward(tokens):
    """True for a value the engine reads otherwise than CSS: a string with
    ";", "{" or "}", or a comment."""
    for t in tokens:
        if t.type == 'comment':
            return True
        if t.type == 'string' and any(c in t.value for c in ';{}'):
            return True
        if hasattr(t, 'arguments') and awkward(t.arguments):
            return True
        if hasattr(t, 'content') and t.content is not None and awkward(t.content):
            return True
    return False


def declarations(content):
    return [d for d in tinycss2.parse_declaration_list(content, skip_comments=False,
                                                        skip_whitespace=True)
            if d.type in ('declaration', 'error')]


def rule_spans(text, rules):
    """The source text of each top-level rule: from its start to the next
    rule's start."""
    line_starts = [0]
    for i, c in enumerate(text):
        if c == '\n':
            line_starts.append(i + 1)

    def offset(node):
        line = min(max(node.source_line, 1), len(line_starts))
        return line_starts[line - 1] + max(node.source_column - 1, 0)

    starts = [offset(r) for r in rules] + [len(text)]
    return [text[starts[i]:starts[i + 1]] for i in range(len(rules))]


class Reader:
    def __init__(self):
        self.counter = 0
        self.stack = []
        self.out = []
        self.escaped = False

    def read(self, path):
        if path in self.stack or not os.path.isfile(path):
            return
        self.stack.append(path)
        with open(path, 'rb') as f:
            data = f.read()
        rules, encoding = tinycss2.parse_stylesheet_bytes(data, skip_comments=True,
                                                          skip_whitespace=True)
        text = data.decode(encoding.name, errors='replace')
        spans = rule_spans(text, rules)
        imports_allowed = True
        for rule, span in zip(rules, spans):
            self.escaped = '\\' in span
            if rule.type == 'at-rule':
                keyword = rule.lower_at_keyword
                if keyword == 'import' and imports_allowed:
                    self.read_import(path, rule)
                elif keyword == 'charset':
                    pass
                elif keyword == 'font-face':
                    self.counter += len(declarations(rule.content or []))
                elif keyword == 'media':
                    media = tinycss2.serialize(rule.prelude).strip()
                    if not media:
                        self.read_rules(rule.content or [])
                else:
                    imports_allowed = False
            elif rule.type == 'qualified-rule':
                imports_allowed = False
                self.read_rule(rule)
        self.stack.pop()

    def read_import(self, path, rule):
        tokens = [t for t in rule.prelude if t.type not in ('whitespace', 'comment')]
        if not tokens:
            return
        first = tokens[0]
        if first.type == 'url':
            target = first.value
        elif first.type == 'string':
            target = first.value
        elif first.type == 'function' and first.lower_name == 'url':
            strings = [a for a in first.arguments if a.type == 'string']
            if not strings:
                return
            target = strings[0].value
        else:
            return
        if len(tokens) > 1:  # a media list: no build, so it does not apply
            return
        self.read(os.path.normpath(os.path.join(os.path.dirname(path), target)))

    def read_rules(self, content):
        for rule in tinycss2.parse_rule_list(content, skip_comments=True, skip_whitespace=True):
            if rule.type == 'qualified-rule':
                self.read_rule(rule)

    def read_rule(self, rule):
        selectors = simple_selectors(rule.prelude)
        lines = []
        keep = selectors is not None and not self.escaped
        for d in declarations(rule.content):
            if d.type != 'declaration':
                keep = False
                continue
            order = self.counter
            self.counter += 1
            value = tinycss2.serialize(d.value)
            if awkward(d.value):
                keep = False
            if not value.strip():
                continue
            lines.append(('decl', d.name, collapse(value), str(order), '1' if d.important else '0'))
        if keep:
            self.out.append(('rule', selectors))
            self.out.extend(lines)


def main(argv):
    if len(argv) == 3 and argv[1] == 'rules':
        reader = Reader()
        reader.read(os.path.normpath(argv[2]))
        for fields in reader.out:
            print('\t'.join(field(f) for f in fields))
        return 0
    if len(argv) == 4 and argv[1] == 'unpack':
        root = os.path.realpath(argv[3])
        with zipfile.ZipFile(argv[2]) as book:
            for info in book.infolist():
                name = info.filename
                if not name.lower().endswith('.css'):
                    continue
                target = os.path.realpath(os.path.join(root, name))
                if not target.startswith(root + os.sep):
                    continue
                os.makedirs(os.path.dirname(target), exist_ok=True)
                with open(target, 'wb') as f:
                    f.write(book.read(info))
                print(target)
        return 0
    sys.stderr.write(__doc__)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv))
