#!/usr/bin/env python3
"""Cuts the ranges that `bookview hooks-paginate -ranges` collected into
pages, independently of the document hook: a position map with one slot per
pixel row, forced breaks, margin dwellers, forward and backward pagination
and the removal of empty pages (the last page always stays).

Reads the tool's output on standard input (the params line and the line,
element, break and dweller lines; other lines are ignored) and prints the
pages as the tool does: page N TOP START FLAGS OFFSET, then end TOP BYTE.
"""
import sys

FREE, BREAK, LEADING = 0, -1, 2


class Pager:
    def __init__(self, p, lines, elements, breaks, dwellers):
        (self.height, self.height_header, self.dweller_height, self.dweller_size,
         self.first_frag, self.start_byte, self.start_row, self.largest) = p
        self.lines, self.elements, self.breaks = lines, elements, breaks
        self.dwellers = sorted(dwellers)
        self.tops, self.starts, self.flags, self.offsets = [], [], [], []

    # Pages --------------------------------------------------------------
    def rendered_top(self, i):
        if i < 0 or i >= len(self.tops):
            return 0
        return self.tops[i] + self.offsets[i]

    def record(self, forward, top, byte, shift, flags):
        if forward:
            self.tops.append(top), self.starts.append(byte)
            self.flags.append(flags), self.offsets.append(shift)
        else:
            self.tops.insert(0, top), self.starts.insert(0, byte)
            self.flags.insert(0, flags), self.offsets.insert(0, shift)

    @staticmethod
    def content(v):
        return v not in (FREE, BREAK)

    # The map (B6 to B11) ---------------------------------------------------
    def build(self, largest):
        size = largest + 1
        m = [FREE] * size
        for top, bottom, byte in self.elements:
            if top == bottom:
                if 0 <= top < size:
                    m[top] = byte
            else:
                for r in range(max(top + 1, 0), min(bottom, size)):
                    m[r] = byte
        breaks = list(self.breaks)
        for top, bottom, byte in self.lines:
            breaks = [top - 1 if top <= b < bottom else b for b in breaks]
            for r in range(max(top + 1, 0), min(bottom, size)):
                m[r] = byte
        first = next((r for r in range(size) if self.content(m[r])), None)
        self.kept = []
        for b in breaks:
            if 0 <= b < size and first is not None and first < b:
                m[b] = BREAK
                self.kept.append(b)
        self.map = m
        return first

    # Margin dwellers (D) ---------------------------------------------------
    def account(self, forward, row, h, cursor, limit):
        """Returns (shift, row, cursor)."""
        if self.dweller_size <= 0:
            return 0, row, cursor
        n = len(self.dwellers)
        m = self.map
        while True:
            need = self.dweller_height
            if n:
                cursor = min(max(cursor, 0), n - 1)
                if forward:
                    while cursor < n - 1 and self.dwellers[cursor][0] < row:
                        cursor += 1
                else:
                    while cursor > 0 and self.dwellers[cursor][0] > row:
                        cursor -= 1
                if self.dwellers[cursor][0] == row:
                    need -= self.dwellers[cursor][1]
            if need <= 0 or row < need:
                return 0, row, cursor
            if forward or not self.tops:
                if self.tops and row - need <= self.rendered_top(0):
                    return 0, row, cursor
                return need, row - need, cursor
            if limit < 0:
                limit = min(self.rendered_top(0), len(m) - 1)
                while limit > 0 and m[limit] == FREE:
                    limit -= 1
            if not h < limit - (row - need):
                return need, row - need, cursor
            moved = row + 1
            while moved < limit and moved < len(m) and m[moved] != FREE:
                moved += 1
            while moved < limit and moved < len(m) and m[moved] == FREE:
                moved += 1
            moved -= 1
            if moved <= row:
                return 0, row, cursor
            row = moved
            while n and cursor < n - 1 and self.dwellers[cursor][0] <= row:
                cursor += 1
            forward = False

    def adjusted(self, forward, row, h, cursor):
        return self.account(forward, row, h, cursor, -1)[1]

    # Breaks and steps (C) --------------------------------------------------
    def break_in(self, forward, start, h):
        m, size = self.map, len(self.map)
        end = min(max(start + h - 1, 0), size - 1)
        start = min(max(start, 0), size - 1)
        found = None
        if forward:
            last = self.rendered_top(len(self.tops) - 1)
            for i in range(start + 1, end + 1):
                if m[i] == BREAK and i > last:
                    found = i
                    break
            if m[start] == BREAK:
                m[start] = FREE
            if end + 1 < size and m[end + 1] == BREAK:
                m[end + 1] = FREE
        else:
            for i in range(end - 1, start - 1, -1):
                if m[i] == BREAK:
                    found = i
                    break
            if m[end] == BREAK:
                m[end] = FREE
        if found is not None:
            m[found] = FREE
        return found

    def advance(self, forward, row, h):
        m, size = self.map, len(self.map)
        if not forward:
            while 0 <= row < size and m[row] == FREE:
                row -= 1
        start = min(max(row if forward else row - h, 0), size - 1)
        found = self.break_in(forward, start, h)
        nxt = found if found is not None else (row + h if forward else row - h)
        return min(max(nxt, 0), size - 1), found is not None

    def search(self, start, current, h):
        m, size = self.map, len(self.map)
        k = start
        while k < min(current + h, size) and m[k] == FREE:
            k += 1
        if (k >= size or m[k] == FREE) and k == current + h:
            k = current + 1
        return min(k, size - 1)

    def paginate(self, start_row, end_row, start_byte, end_byte, first_height, height):
        forward = start_row < end_row
        m, size = self.map, len(self.map)
        first_height, height = max(first_height, 1), max(height, 1)
        cursor = 0 if forward else max(len(self.dwellers) - 1, 0)
        if not self.tops:
            if self.dweller_size > 0 and not (start_row == 0 and self.first_frag):
                r = max(start_row, 0)
                while r < size and not self.content(m[r]):
                    r += 1
                if r < size:
                    start_row = max(start_row, r - 1)
            shift, start_row, cursor = self.account(forward, start_row, height, cursor, -1)
            self.record(forward, start_row, start_byte, shift, 0)
        if start_row == end_row:
            self.record(forward, end_row, end_byte, 0, 0)
            return
        last_top = (lambda: self.tops[-1]) if forward else (lambda: self.tops[0])
        current = start_row
        h = first_height if forward else height
        nxt, broke = self.advance(forward, current, h)
        flags = 0
        steps = 0
        while (nxt < end_row if forward else nxt > end_row) and steps <= size:
            steps += 1
            flags = 0
            if m[nxt] == FREE:
                current = nxt
                k = self.search(nxt, current, h)
                if broke:
                    flags |= 1
                if k - 1 == last_top():
                    k = current + 1
                current = k - 1
                shift, current, cursor = self.account(forward, current, h, cursor, -1)
                byte = m[min(k, size - 1)]
                nxt, broke = self.advance(forward, current, h)
                self.record(forward, current, byte, shift, flags)
            else:
                cut = nxt
                gap = nxt
                step = -1 if forward else 1
                while gap != current and 0 <= gap < size and m[gap] != FREE:
                    gap += step
                gap = min(max(gap, 0), size - 1)
                if self.adjusted(forward, gap, h, cursor) != current and gap != current:
                    h = height
                    current = gap
                    k = self.search(gap, current, h)
                    if broke:
                        flags |= 1
                    if self.adjusted(forward, k - 1, h, cursor) == last_top():
                        k = gap + 1
                    current = k - 1
                    shift, current, cursor = self.account(forward, current, h, cursor, -1)
                    byte = m[min(max(k, 0), size - 1)]
                    nxt, broke = self.advance(forward, current, h)
                    self.record(forward, current, byte, shift, flags)
                else:
                    current = cut
                    shift, current, cursor = self.account(forward, current, h, cursor, cut)
                    if broke:
                        flags |= 1
                    nxt, broke = self.advance(forward, current, h)
                    self.record(forward, current, m[cut], shift, flags)
            h = height
        self.record(forward, end_row, end_byte, 0, flags)

    # Empty pages (E) -------------------------------------------------------
    def remove_empty(self):
        if len(self.tops) < 2:
            return
        size = len(self.map)
        i = 0
        # The last page stays, empty or not: a document is one page at least.
        while i + 1 < len(self.tops) and len(self.tops) > 2:
            a = max(self.tops[i] + self.offsets[i], 0)
            b = min(self.tops[i + 1] + self.offsets[i + 1], size)
            if all(self.map[r] == FREE for r in range(a, b)):
                for v in (self.tops, self.starts, self.flags, self.offsets):
                    del v[i]
            else:
                i += 1

    # B6 to B16 -------------------------------------------------------------
    def run(self):
        # The walk's largest bottom also counts what it clipped away.
        largest = self.largest
        for top, bottom, _ in self.lines + self.elements:
            largest = max(largest, bottom)
        first = self.build(largest)
        m, size = self.map, len(self.map)
        # Without any content the document ends where it starts.
        last_byte = next((m[r] for r in range(largest, -1, -1) if self.content(m[r])),
                         self.start_byte if first is None else 0)
        first_byte = m[first] if first is not None else 0
        row = min(max(self.start_row, 0), size - 1)
        start_byte = self.start_byte
        for ranges in (self.elements, self.lines):
            taken, taken_top, supplied = False, 0, 0
            for top, bottom, byte in ranges:
                if top < row < bottom and (not taken or top < taken_top):
                    taken, taken_top, row, supplied = True, top, top, byte
            if 0 < supplied < start_byte:
                start_byte = supplied
        if first_byte < start_byte:
            self.paginate(row, largest, start_byte, last_byte, self.height, self.height_header)
            r = 1
            while r < size and m[r] == FREE:
                if self.first_frag:
                    m[r] = LEADING
                r += 1
            if r < size:
                self.paginate(row, 0, start_byte, m[r], self.height, self.height_header)
        else:
            self.paginate(0, largest, first_byte, last_byte, self.height, self.height_header)
        self.remove_empty()


def main():
    params, lines, elements, breaks, dwellers = None, [], [], [], []
    for text in sys.stdin:
        f = text.rstrip("\n").split("\t")
        if f[0] == "params":
            params = (int(f[1]), int(f[2]), int(f[3]), float(f[4]), f[5] == "1", int(f[6]),
                      int(f[7]), int(f[8]))
        elif f[0] == "line":
            lines.append((int(f[1]), int(f[2]), int(f[3])))
        elif f[0] == "element":
            elements.append((int(f[1]), int(f[2]), int(f[3])))
        elif f[0] == "break":
            breaks.append(int(f[1]))
        elif f[0] == "dweller":
            dwellers.append((int(f[1]), int(f[2])))
    if params is None:
        sys.exit("paginate.py: no params line")
    pager = Pager(params, lines, elements, breaks, dwellers)
    pager.run()
    for i in range(len(pager.tops) - 1):
        print("page\t%d\t%d\t%d\t%d\t%d" % (i + 1, pager.tops[i], pager.starts[i], pager.flags[i],
                                            pager.offsets[i]))
    if pager.tops:
        print("end\t%d\t%d" % (pager.tops[-1], pager.starts[-1]))


if __name__ == "__main__":
    main()
