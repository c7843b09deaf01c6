#!/usr/bin/env python3
"""Fails when the link graph of a CMake build has a cycle.

Reads the graph that `cmake --graphviz=FILE` writes (one "nodeN" [label]
line per target, one "nodeA" -> "nodeB" line per link) and prints each
strongly connected component of two or more targets, or a target that
links itself, with one cycle through it.

    link_cycles.py GRAPH.dot     exit 0: no cycle; 1: cycles (listed); 2: bad input
"""
import re
import sys

NODE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"')
EDGE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')


def read_graph(path):
    names, edges = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            m = NODE.match(line)
            if m:
                names[m.group(1)] = m.group(2)
                edges.setdefault(m.group(1), set())
                continue
            m = EDGE.match(line)
            if m:
                edges.setdefault(m.group(1), set()).add(m.group(2))
    return names, edges


def components(edges):
    """Tarjan's strongly connected components, iteratively (deep graphs)."""
    index, low, on_stack, stack, out = {}, {}, set(), [], []
    counter = 0
    for root in edges:
        if root in index:
            continue
        work = [(root, iter(sorted(edges.get(root, ()))))]
        index[root] = low[root] = counter
        counter += 1
        stack.append(root)
        on_stack.add(root)
        while work:
            node, children = work[-1]
            advanced = False
            for child in children:
                if child not in index:
                    index[child] = low[child] = counter
                    counter += 1
                    stack.append(child)
                    on_stack.add(child)
                    work.append((child, iter(sorted(edges.get(child, ())))))
                    advanced = True
                    break
                if child in on_stack:
                    low[node] = min(low[node], index[child])
            if advanced:
                continue
            work.pop()
            if work:
                parent = work[-1][0]
                low[parent] = min(low[parent], low[node])
            if low[node] == index[node]:
                comp = []
                while True:
                    top = stack.pop()
                    on_stack.discard(top)
                    comp.append(top)
                    if top == node:
                        break
                out.append(comp)
    return out


def cycle_through(start, members, edges):
    """A shortest path from start back to itself inside one component."""
    previous = {start: None}
    frontier = [start]
    while frontier:
        following = []
        for node in frontier:
            for child in sorted(edges.get(node, ())):
                if child == start:
                    path = [node]
                    while previous[path[-1]] is not None:
                        path.append(previous[path[-1]])
                    return list(reversed(path)) + [start]
                if child in members and child not in previous:
                    previous[child] = node
                    following.append(child)
        frontier = following
    return [start]


def main(argv):
    if len(argv) != 2:
        print("usage: link_cycles.py GRAPH.dot", file=sys.stderr)
        return 2
    try:
        names, edges = read_graph(argv[1])
    except OSError as e:
        print(f"link_cycles.py: cannot read {argv[1]}: {e.strerror}", file=sys.stderr)
        return 2
    if not names:
        print(f"link_cycles.py: {argv[1]} names no target", file=sys.stderr)
        return 2
    cycles = []
    for comp in components(edges):
        members = set(comp)
        if len(comp) > 1 or comp[0] in edges.get(comp[0], ()):
            start = min(comp, key=lambda n: names.get(n, n))
            path = cycle_through(start, members, edges)
            cycles.append((sorted(names.get(n, n) for n in comp),
                           [names.get(n, n) for n in path]))
    for members, path in sorted(cycles):
        print(f"link cycle among {len(members)} targets: {' '.join(members)}")
        print(f"  for example {' -> '.join(path)}")
    if cycles:
        return 1
    print(f"no link cycle among {len(names)} targets")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
