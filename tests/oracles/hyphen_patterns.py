#!/usr/bin/env python3
"""Hyphenation points by the classic pattern-matching algorithm.

Usage: hyphen_patterns.py PATTERNS WORDLIST

PATTERNS is a pattern file in the hyphen library's text format (a character
set line, LEFTHYPHENMIN and RIGHTHYPHENMIN lines, then one pattern a line,
letters with digits between them). WORDLIST holds one word a line; the words
made of the letters a-z only are taken, in order. They are cut as the
converter cuts text: joined with line feeds, each word but the last keeps
its line feed. For each word one line is printed: the word with "&shy;"
after every character at which a hyphen may follow.

For each position between two characters of ".word." the highest digit of
all patterns that match there wins; an odd digit is a hyphenation point.
Points closer than LEFTHYPHENMIN characters to the start, or than
RIGHTHYPHENMIN characters to the end (the line feed counts), are dropped.
"""
import re
import sys


def load(path):
    patterns = {}
    left, right = 2, 2
    with open(path, 'rb') as f:
        lines = f.read().decode('utf-8').splitlines()
    for line in lines[1:]:
        line = line.strip()
        if not line or line.startswith('%'):
            continue
        m = re.match(r'^(LEFT|RIGHT)HYPHENMIN\s+(\d+)$', line)
        if m:
            if m.group(1) == 'LEFT':
                left = int(m.group(2))
            else:
                right = int(m.group(2))
            continue
        letters = re.sub(r'\d', '', line)
        digits = [0] * (len(letters) + 1)
        i = 0
        for ch in line:
            if ch.isdigit():
                digits[i] = int(ch)
            else:
                i += 1
        patterns[letters] = digits
    return patterns, left, right


def points(word, patterns, longest, left, right):
    work = '.' + word + '.'
    values = [0] * (len(work) + 1)
    for start in range(len(work)):
        for end in range(start + 1, min(len(work), start + longest) + 1):
            digits = patterns.get(work[start:end])
            if digits is None:
                continue
            for k, d in enumerate(digits):
                if d > values[start + k]:
                    values[start + k] = d
    n = len(word)
    result = []
    for i in range(n):
        # The value between word[i] and word[i + 1] sits at index i + 2.
        after = i + 1
        if values[i + 2] % 2 == 1 and after >= left and n - after >= right:
            result.append(i)
    return result


def main():
    patterns, left, right = load(sys.argv[1])
    longest = max(len(p) for p in patterns)
    with open(sys.argv[2], encoding='utf-8', errors='replace') as f:
        words = [w for w in f.read().split('\n') if re.fullmatch(r'[a-z]+', w)]
    out = []
    for k, word in enumerate(words):
        token = word if k == len(words) - 1 else word + '\n'
        marks = set(points(token, patterns, longest, left, right))
        out.append(''.join(ch + ('&shy;' if i in marks else '') for i, ch in enumerate(word)))
    sys.stdout.write('\n'.join(out) + '\n')


if __name__ == '__main__':
    main()
