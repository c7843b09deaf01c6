"""An independent model of the fixed-layout reader's pages and spreads,
written from the rules of the reader (not from its code): which page a
book opens on, which page pairs with it, where a page turn goes, which
skeletons the fragment walks have reached, and what a view size change
does to the two page records.

A book is described by its skeletons: for each, the "properties" text of
its spine entry (None when the entry has none, so it cannot be read) and
its fragment count. Records are dicts {skeleton, status, base, property}.
"""

SHOWN, LOADED = 2, 1


def side_property(properties):
    """The first of at most five space-separated pieces that ends in "left"
    or "right", or "" (None when the properties cannot be read)."""
    if properties is None:
        return None
    pieces = properties.split(" ", 4)
    for piece in pieces:
        if piece.endswith("left") or piece.endswith("right"):
            return piece
    return ""


class Book:
    def __init__(self, properties, fragments=None):
        self.properties = list(properties)
        self.fragments = list(fragments or [1] * len(self.properties))

    def count(self):
        return len(self.properties)

    def readable(self, s):
        return 0 <= s < self.count()

    def prop(self, s):
        return side_property(self.properties[s]) if self.readable(s) else None

    def blank(self, s):
        return self.readable(s) and self.properties[s] is not None and \
            "layout-blank" in self.properties[s]

    def previous_non_blank(self, s):
        s -= 1
        while s >= 0 and self.blank(s):
            s -= 1
        return -1 if s < 0 else s

    def next_non_blank(self, s):
        s += 1
        while self.blank(s):
            s += 1
        return s

    def paired(self, p, ltr):
        prop = self.prop(p)
        if prop is None:
            return -1
        if prop in ("page-spread-left", "facing-page-left"):
            candidate = p + 1 if ltr else p - 1
        elif prop in ("page-spread-right", "facing-page-right"):
            candidate = p - 1 if ltr else p + 1
        else:
            return -1
        other = self.prop(candidate)
        if other is None:
            return -1
        for side in ("left", "right"):
            if prop.endswith(side) and other.endswith(side):
                return -1
        return candidate


class Reader:
    """The reader's records, skeleton map and view as the rules give them."""

    def __init__(self, book, width, height, lock="", ltr=True):
        self.book = book
        self.width, self.height = width, height
        self.lock = lock
        self.ltr = ltr
        self.records = []
        self.known = {}  # skeleton -> fragments known
        self.open = False

    # View geometry.
    def landscape(self):
        return self.width > self.height

    def expected_two(self):
        return self.landscape() and self.lock != "landscape"

    def active_index(self):
        active = self.active()
        return 1 if active == self.records[1]["skeleton"] else 0

    def active(self):
        for r in self.records:
            if r["status"] == 3:
                return r["skeleton"]
        return self.records[0]["skeleton"] if self.records[0]["base"] else \
            self.records[1]["skeleton"]

    def actual_two(self):
        if not self.records:
            return self.expected_two()
        other = self.records[(self.active_index() + 1) % 2]
        return self.expected_two() and other["skeleton"] != -1

    # Fragment walks: each fragment of a skeleton in book order.
    def _complete(self, s):
        return self.known.get(s, 0) >= self.book.fragments[s]

    def _walk(self, s, step):
        done = 0
        at = s
        while done <= 3:
            nxt = at + step
            if not self.book.readable(nxt):
                return
            if nxt not in self.known:
                self.known[nxt] = self.book.fragments[nxt]  # its fragments come in a row
                done += 1
                at = nxt
            else:
                self.known[nxt] = self.book.fragments[nxt]
                done += 1
                at = nxt

    def load_more(self, s):
        if s not in self.known:
            self.known[s] = self.book.fragments[s]
        self._walk(s, -1)
        self._walk(s, 1)

    def _fill(self):
        base, paired = self.records
        base["base"] = True
        base["property"] = self.book.prop(base["skeleton"]) or ""
        base["status"] = paired["status"] = 0
        paired["base"] = False
        paired["skeleton"] = self.book.paired(base["skeleton"], self.ltr)
        paired["property"] = self.book.prop(paired["skeleton"]) or ""

    def _shown(self):
        """Statuses once the template reported the page or spread loaded."""
        if self.actual_two():
            self.records[0]["status"] = self.records[1]["status"] = SHOWN
        else:
            self.records[self.active_index()]["status"] = SHOWN

    def _choose(self, s):
        if not self.expected_two():
            first = s
            s = self.book.previous_non_blank(s + 1)
            if s < 0:
                s = self.book.next_non_blank(first - 1)
        return s

    def open_at(self, skeleton):
        self.known = {}
        self.load_more(skeleton)
        s = self._choose(skeleton)
        self.records = [{"skeleton": s, "status": 0, "base": True, "property": ""},
                        {"skeleton": -1, "status": 0, "base": False, "property": ""}]
        self._fill()
        self._shown()
        self.open = True
        return 0

    def turn(self, direction, restore=False):
        """0, or -1 when the new page is not known ("Page does not exist"):
        the records then keep the missing page."""
        a = self.active()
        s0, s1 = self.records[0]["skeleton"], self.records[1]["skeleton"]
        if direction < 1:
            if not self.expected_two():
                s = self.book.previous_non_blank(a)
            else:
                other = self.records[(self.active_index() + 1) % 2]["skeleton"]
                s = (a if other == -1 else min(s0, s1)) - 1
                if restore and self.book.paired(s, self.ltr) != -1:
                    s -= 1
        elif not self.expected_two():
            s = self.book.next_non_blank(a)
        else:
            s = max(s0, s1) + 1
            if restore and self.book.paired(s, self.ltr) != -1:
                s += 1
        self.records[0]["skeleton"] = s
        self._fill()
        if s not in self.known:
            return -1
        self.load_more(s)
        self._shown()
        return 0

    def goto_skeleton(self, skeleton):
        """A byte position inside skeleton; None when it is the current page
        (the reply comes at once and nothing changes)."""
        if skeleton == self.records[0]["skeleton"] and self.records[0]["base"]:
            return None
        s = self._choose(skeleton)
        self.load_more(skeleton)
        self.records[0]["skeleton"] = s
        self._fill()
        self._shown()
        return 0

    def change_size(self, width, height):
        changed = not (height == self.height and width == self.width)
        if width > 0:
            self.width = width
        if height > 0:
            self.height = height
        if not self.open or not changed:
            return changed
        a = self.active()
        other = self.records[(self.active_index() + 1) % 2]
        if not self.expected_two():
            if self.book.blank(a) and other["skeleton"] != -1:
                a = other["skeleton"]
            for r in self.records:
                r["base"] = r["skeleton"] == a
            for r in self.records:
                r["status"] = SHOWN if r["skeleton"] == a else LOADED
        else:
            for r in self.records:
                r["base"] = r["skeleton"] == a
            for r in self.records:
                if r["status"] != 3:
                    r["status"] = SHOWN
        return changed

    def view(self):
        """What the server's state shows of the records."""
        return [{k: r[k] for k in ("skeleton", "status", "base", "property")}
                for r in self.records]

    def page_info(self, bounds):
        """The "pages" of the reply's page information: the shown pages
        that are known, lower skeleton first (the records are put in that
        order, as the reader does), with their byte ranges from bounds
        (skeleton -> (first byte, last byte)) and neighbour flags. A
        neighbour is the next page in a spread, the nearest non-blank page
        otherwise, and it counts when the walks have reached it."""
        if self.records[1]["skeleton"] < self.records[0]["skeleton"]:
            self.records.reverse()
        pages = []
        for r in self.records:
            s = r["skeleton"]
            if r["status"] not in (2, 3) or s not in self.known:
                continue
            if self.expected_two():
                before, after = s - 1, s + 1
            else:
                before, after = self.book.previous_non_blank(s), self.book.next_non_blank(s)
            pages.append({"page_number": s, "start_position": bounds[s][0],
                          "end_position": bounds[s][1],
                          "previous_page": int(before in self.known),
                          "next_page": int(after in self.known),
                          "is_dps": int(r["property"] in ("page-spread-left",
                                                          "page-spread-right"))})
        return pages
