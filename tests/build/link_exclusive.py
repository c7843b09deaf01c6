#!/usr/bin/env python3
"""Fails when one linked program takes two libraries that must not meet.

Reads the graph that `cmake --graphviz=FILE` writes and, for every
executable and shared library, follows its links through the static,
object and interface libraries it takes in (a shared library it links is
a link of its own, checked as such). A program that reaches both FIRST and
SECOND links the same symbols twice; each such program is listed with one
path to each library.

    link_exclusive.py GRAPH.dot FIRST SECOND
        exit 0: no program takes both; 1: some do (listed); 2: bad input
"""
import re
import sys

NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"\s*,\s*shape\s*=\s*(\w+)')
EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')
# The shapes cmake gives programs that are linked on their own.
LINKED = {"egg": "executable", "doubleoctagon": "shared library", "tripleoctagon": "module"}


def read_graph(path):
    names, shapes, edges = {}, {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = NODE.match(line)
            if m:
                names[m.group(1)] = m.group(2)
                shapes[m.group(1)] = m.group(3)
                edges.setdefault(m.group(1), [])
                continue
            m = EDGE.match(line)
            if m:
                edges.setdefault(m.group(1), []).append(m.group(2))
    return names, shapes, edges


def paths_from(root, shapes, edges):
    """The first path found from root to each target its link takes in."""
    previous = {root: None}
    frontier = [root]
    while frontier:
        following = []
        for node in frontier:
            if node != root and shapes.get(node) in LINKED:
                continue  # linked on its own: its libraries are inside it
            for child in edges.get(node, ()):
                if child not in previous:
                    previous[child] = node
                    following.append(child)
        frontier = following
    return previous


def path_to(target, previous, names):
    path = [target]
    while previous[path[-1]] is not None:
        path.append(previous[path[-1]])
    return " -> ".join(names.get(n, n) for n in reversed(path))


def main(argv):
    if len(argv) != 4:
        print("usage: link_exclusive.py GRAPH.dot FIRST SECOND", file=sys.stderr)
        return 2
    try:
        names, shapes, edges = read_graph(argv[1])
    except OSError as e:
        print(f"link_exclusive.py: cannot read {argv[1]}: {e.strerror}", file=sys.stderr)
        return 2
    by_name = {name: node for node, name in names.items()}
    missing = [name for name in argv[2:] if name not in by_name]
    if missing:
        print(f"link_exclusive.py: {argv[1]} names no target {' '.join(missing)}", file=sys.stderr)
        return 2
    first, second = by_name[argv[2]], by_name[argv[3]]
    roots = sorted((n for n in names if shapes.get(n) in LINKED), key=lambda n: names[n])
    clashes = 0
    for root in roots:
        previous = paths_from(root, shapes, edges)
        if first in previous and second in previous:
            clashes += 1
            print(f"{LINKED[shapes[root]]} {names[root]} links both {argv[2]} and {argv[3]}")
            print(f"  {path_to(first, previous, names)}")
            print(f"  {path_to(second, previous, names)}")
    if clashes:
        return 1
    print(f"no program links both {argv[2]} and {argv[3]} among {len(roots)} programs")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
