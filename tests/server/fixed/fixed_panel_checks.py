"""Panels, zoom and pan of the fixed-layout reader, run on the server of
fixed_reader_test (mixed into its test class, so no second start): taps on
the comic fixture's regions, toggling a region's target, the panel data
at the frame's offsets, virtual panel names, the kept image after a pan
against a full render (ImageMagick's compare), and the panel a page turn
shows once the new page has loaded; through the test driver and through
the "/fixed" primitives (never close_uri, which ends the program)."""

import json
import os
import re
import subprocess
import tempfile
import urllib.parse

import fixed_books
import foliolens_harness as harness

# The comic fixture's page (300 x 400) in a 400 x 400 view: scale 1, the
# frame 50 pixels from the left.
VIEW = (400, 400)
LEFT = 50


def same_image(a, b):
    """Whether ImageMagick finds no pixel of two BMPs more than 2 % apart."""
    with tempfile.TemporaryDirectory(prefix="fixed-pan-") as folder:
        paths = [os.path.join(folder, n) for n in ("a.bmp", "b.bmp")]
        for path, data in zip(paths, (a, b)):
            with open(path, "wb") as f:
                f.write(data)
        run = subprocess.run(["compare", "-metric", "AE", "-fuzz", "2%"] + paths + ["null:"],
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return run.stderr.decode().strip() == "0"


def dark_box(bmp):
    """(left, top, width, height) of the pixels darker than 200 in an 8-bit
    top-down grey BMP, and the view's width and height."""
    width, height, bits, offset = harness.bmp_info(bmp)
    assert bits == 8 and height < 0, (bits, height)
    height = -height
    stride = (width + 3) // 4 * 4
    xs, ys = [], []
    for y in range(height):
        row = bmp[offset + y * stride:offset + y * stride + width]
        dark = [x for x, v in enumerate(row) if v < 200]
        if dark:
            xs += [dark[0], dark[-1]]
            ys.append(y)
    if not xs:
        return None, (width, height)
    return (min(xs), ys[0], max(xs) - min(xs) + 1, ys[-1] - ys[0] + 1), (width, height)


def style_display(markup, element_id):
    """The display value of the element's style attribute, or None."""
    match = re.search(r'<div id="%s" style="([^"]*)"' % re.escape(element_id), markup)
    if not match:
        return None
    found = re.search(r"display:\s*([a-z]+)", match.group(1))
    return found.group(1) if found else None


def inner(markup, element_id):
    match = re.search(r'<div id="%s"[^>]*>(.*?)</div>' % re.escape(element_id), markup, re.S)
    return match.group(1) if match else None


def anchor_display(markup, ordinal):
    """The display of the magnify anchor of the region with that ordinal."""
    for tag in re.findall(r"<a [^>]*>", markup):
        if '"ordinal":%d}' % ordinal in tag.replace("&quot;", '"'):
            found = re.findall(r"display:\s*([a-z]+)", tag)
            return found[-1] if found else None
    return None


class PanelChecks:
    def comic(self):
        state = self.driver.open(self.paths["comic"], VIEW[0], VIEW[1], "portrait")
        self.assertEqual(state["result"], 0)
        self.assertTrue(state["hasPanels"])
        frame = [r["frame"] for r in state["records"] if r["skeleton"] == 0][0]
        return frame

    def bmp(self, op, **params):
        query = "&".join("%s=%s" % kv for kv in sorted(params.items()))
        reply = self.server.request("/fixed/driver?op=%s&%s" % (op, query))
        self.assertEqual(reply.status, 200, op)
        self.assertEqual(reply.body[:2], b"BM", op)
        return reply.body

    def test_panel_taps_ask_for_the_regions_place_in_ordinal_order(self):
        frame = self.comic()
        # (x, y in the view, result, current panel, panel mode)
        cases = [
            (LEFT + 50, 50, 0, 3, True),      # the third region (ordinal 3)
            (LEFT + 50, 350, 0, 1, True),     # outside every region: panel 1
            (LEFT + 200, 50, 0, 1, True),     # the first region (ordinal 1)
            (LEFT + 10, 250, 0, 2, True),     # the second (ordinal 2)
            (LEFT + 10, 150, 0, -1, False),   # the fourth asks for 4: no such panel
            (10, 50, -1, -1, False),          # beside the page: no frame there
        ]
        for x, y, result, panel, mode in cases:
            state = self.driver.call("panel_at", x=x, y=y, fit=0)
            where = "tap %d,%d" % (x, y)
            self.assertEqual(state["result"], result, where)
            if result == 0:
                self.assertEqual((state["currentPanel"], state["panelMode"]), (panel, mode), where)
        self.assertIn("GOTO PANEL AT LOCATION %d, %d" % (LEFT + 50, 50), self.server.log_text())
        self.assertIn("Error: NULL Frame", self.server.log_text())
        self.driver.call("standard")
        self.assertTrue(frame)

    def test_toggling_shows_the_target_and_restores(self):
        frame = self.comic()
        state = self.driver.call("panel", page=0, n=3, fit=0)
        self.assertEqual((state["currentPanel"], state["panelMode"]), (3, True))
        markup = self.driver.call("frame", id=frame)
        # The empty target got the source's markup; the region's anchor hides.
        self.assertEqual(style_display(markup, "t-3"), "block")
        self.assertEqual(inner(markup, "t-3").strip(), inner(markup, "s-3").strip())
        self.assertIn("Small 3", inner(markup, "t-3"))
        self.assertEqual(anchor_display(markup, 3), "none")
        panels = state["pages"][0]["panels"]
        self.assertEqual([p["is_magnified"] for p in panels], [0, 0, 1, 0])
        # Another panel restores the first; a target with content keeps it.
        state = self.driver.call("panel", page=0, n=1, fit=1)
        markup = self.driver.call("frame", id=frame)
        self.assertEqual((style_display(markup, "t-3"), anchor_display(markup, 3)),
                         ("none", "block"))
        self.assertEqual(style_display(markup, "t-1"), "block")
        self.assertIn("Big 1", inner(markup, "t-1"))
        self.assertNotIn("Small", inner(markup, "t-1"))
        # The standard view restores it and leaves panel mode.
        state = self.driver.call("standard")
        self.assertEqual((state["currentPanel"], state["panelMode"], state["virtualPanel"]),
                         (-1, False, "none"))
        markup = self.driver.call("frame", id=frame)
        self.assertEqual((style_display(markup, "t-1"), anchor_display(markup, 1)),
                         ("none", "block"))
        # The copy is made once: the target keeps it after the restore.
        self.assertIn("Small 3", inner(markup, "t-3"))

    def test_panel_data_lists_the_regions_at_the_frames_offsets(self):
        self.comic()
        state = self.driver.call("panelstate")
        page = [p for p in state["pages"] if p["page_number"] == 0][0]
        expected = [dict(targetId="t-%d" % n, sourceId="s-%d" % n, panel_number=n, x=x + LEFT,
                         y=y, width=w, height=h, is_magnified=0)
                    for n, x, y, w, h in sorted(fixed_books.COMIC_REGIONS)]
        self.assertEqual(page["panels"], expected)

    def test_virtual_panel_names(self):
        spreads = self.paths["spreads"]
        positions = fixed_books.skeleton_positions(spreads)
        # (view, lock, open at, page, asked, reported)
        cases = [
            ((1200, 800), "", 1, 1, "tr", "tl"),     # the spread's left page
            ((1200, 800), "", 1, 1, "br", "bl"),
            ((1200, 800), "", 1, 2, "tl", "tr"),     # its right page
            ((1200, 800), "", 7, 7, "tl", "top"),    # landscape, no partner
            ((1200, 800), "", 7, 7, "br", "bottom"),
            ((1200, 800), "landscape", 7, 7, "br", "br"),
            ((600, 800), "", 7, 7, "bl", "bl"),
            ((600, 800), "", 7, 8, "tl", "none"),    # a blank page
        ]
        for (width, height), lock, start, page, asked, reported in cases:
            where = "%dx%d %r page %d %s" % (width, height, lock, page, asked)
            self.driver.open(spreads, width, height, lock, 1, positions[start])
            state = self.driver.call("vpanel", page=page, name=asked, ratio="2.5")
            self.assertEqual(state["virtualPanel"], reported, where)
            self.assertEqual(state["panelMode"], reported != "none", where)
        state = self.driver.call("standard")
        self.assertEqual((state["virtualPanel"], state["zoomed"]), ("none", False))

    def test_transition_steps_pan_unless_sixteen_levels(self):
        self.comic()
        self.driver.call("vpanel", page=0, name="tl", ratio="2")
        self.bmp("keep")
        for dither, pan in ((0, True), (4, False)):
            state = self.driver.call("transit", page=0, name="tr", src=0, src_name="tl",
                                     ratio="2", frame=1, total=3, dither=dither)
            self.assertEqual(state["panMode"], pan, dither)
            self.assertEqual(state["virtualPanel"], "tl", "not the last step")
        state = self.driver.call("transit", page=0, name="br", src=0, src_name="tl", ratio="2",
                                 frame=3, total=3, dither=0)
        self.assertEqual(state["virtualPanel"], "br")
        self.driver.call("standard")

    def test_pan_keeps_the_image_of_the_panned_view(self):
        self.comic()
        self.driver.call("zoom", x=200, y=200, ratio="4")
        self.bmp("keep")
        mark = "pan repaints the whole view"
        # (dx, dy, whole view repainted): the view at 4 x spans 1600 pixels.
        for dx, dy, whole in ((-30, -20, False), (25, 0, False), (0, 90, False),
                              (-350, -350, True), (2000, 0, True)):
            before = self.server.log_text().count(mark)
            kept = self.bmp("pan", dx=dx, dy=dy)
            where = "pan %d,%d" % (dx, dy)
            self.assertTrue(same_image(kept, self.bmp("render")), where)
            self.assertEqual(self.server.log_text().count(mark) - before, 1 if whole else 0,
                             where)
        # Back in the standard view a pan moves nothing: the image stays.
        self.driver.call("standard")
        kept = self.bmp("pan", dx=40, dy=40)
        self.assertEqual(self.bmp("pan", dx=-40, dy=0), kept)
        self.assertNotEqual(self.bmp("render"), kept)

    def test_auto_crop_only_on_a_lone_picture(self):
        picture = self.paths["picture"]
        positions = fixed_books.skeleton_positions(picture)
        # (book, view, open at skeleton, single picture only)
        cases = [
            (picture, (600, 800), 0, True),
            (picture, (600, 800), 1, False),          # the page has text too
            (self.paths["comic"], (400, 400), 0, False),     # a book with panels
            (self.paths["children"], (600, 800), 0, False),  # a children's book
        ]
        for book, (width, height), start, single in cases:
            at = positions[start] if book == picture else 0
            self.driver.open(book, width, height, "portrait", 1, at)
            self.assertEqual(self.driver.call("panelstate")["singleImage"], single,
                             (book, start))

    def test_auto_crop_enlarges_a_lone_picture_within_the_limit(self):
        mark = "XXX AUTO CROP: "
        log = self.server.log_text
        opened = self.primitive("open_uri", uri=self.paths["cropped"], width=600, height=800,
                                dither=0, lock="portrait", ltr=1, skip_cache=1, crop_margin=0)
        self.addCleanup(self.primitive, "set_parameters", crop_margin=0)
        plain = opened.part("FixedLayoutReader_Image")
        box, (width, height) = dark_box(plain)
        self.assertEqual((width, height), (600, 800))
        self.assertIsNotNone(box)
        # (parameters, the picture's scale: "fit" as far as the view allows,
        # None for the page as it is; the auto crop value logged or None)
        cases = [
            (dict(crop_margin=1, max_stretched=150), 1.5, 150),
            ({}, 1.5, 150),                                     # the setting stays
            (dict(crop_margin=1, max_stretched=10000), "fit", 10000),
            (dict(crop_margin=1, max_stretched=100), None, 100),  # no growth allowed
            (dict(crop_margin=1), None, None),                  # no limit given: off
            (dict(crop_margin=0, max_stretched=150), None, None),
        ]
        for params, scale, logged in cases:
            if scale == "fit":
                scale = min(width / box[2], height / box[3])
            before = log().count(mark)
            image = self.primitive("set_parameters", **params).part("FixedLayoutReader_Image")
            where = (params, scale)
            self.assertEqual(log().count(mark), before + (logged is not None), where)
            if logged is not None:
                self.assertIn(mark + "%d XXX" % logged, log()[-2000:], where)
            if scale is None:
                self.assertEqual(image, plain, where)
                continue
            cropped, _ = dark_box(image)
            # The picture grew by the scale (a pixel of filtering at each
            # edge) and stays centred in the view.
            for got, want in ((cropped[2], box[2] * scale), (cropped[3], box[3] * scale)):
                self.assertLessEqual(abs(got - want), 2, (where, box, cropped))
            self.assertLessEqual(abs(2 * cropped[0] + cropped[2] - width), 2, (where, cropped))
            self.assertLessEqual(abs(2 * cropped[1] + cropped[3] - height), 2, (where, cropped))
        # A page with text besides its picture is never cropped.
        words = self.primitive("next_page").part("FixedLayoutReader_Image")
        before = log().count(mark)
        again = self.primitive("set_parameters", crop_margin=1, max_stretched=10000)
        self.assertEqual(again.part("FixedLayoutReader_Image"), words)
        self.assertEqual(log().count(mark), before)

    def test_page_turns_show_the_asked_panel_after_the_load(self):
        self.comic()
        # (turn, expected current panel, virtual panel)
        cases = [
            (dict(op="panel_turn", dir=1, panel=1, fit=0), 1, "none"),
            (dict(op="panel_turn", dir=0, panel=-1, fit=1), 7, "none"),
            (dict(op="panel_turn", dir=1, panel=0, fit=0), -1, "none"),
            (dict(op="vpanel_turn", dir=1, name="br", ratio="2"), -1, "br"),
            # From a virtual panel: leaving it must not lose the name asked for.
            (dict(op="vpanel_turn", dir=0, name="tl", ratio="2"), -1, "tl"),
        ]
        for turn, panel, name in cases:
            op = turn.pop("op")
            self.driver.call(op, **turn)
            state = self.driver.call("panelstate")
            self.assertEqual((state["currentPanel"], state["virtualPanel"]), (panel, name), turn)
            self.assertEqual(state["panelMode"], panel != -1 or name != "none", turn)
        self.driver.call("standard")

    # --- Through the "/fixed" primitives -----------------------------------

    def primitive(self, name, **params):
        reply = self.server.request("/fixed/%s?%s" % (name, urllib.parse.urlencode(params)))
        self.assertEqual(reply.status, 200, name)
        self.assertIsNone(reply.header("FixedLayoutReader_ErrorID"), (name, reply.text()[:40]))
        return reply

    def magnified(self, reply):
        info = json.loads(reply.part("FixedLayoutReader_Element"))
        return [p["is_magnified"] for p in info["pages"][0]["panels"]]

    def test_primitives_tap_toggle_and_pan(self):
        opened = self.primitive("open_uri", uri=self.paths["comic"], width=VIEW[0],
                                height=VIEW[1], dither=0, lock="portrait", ltr=1, skip_cache=1)
        info = json.loads(opened.part("FixedLayoutReader_Element"))
        self.assertEqual([(p["panel_number"], p["x"], p["y"]) for p in info["pages"][0]["panels"]],
                         [(n, x + LEFT, y) for n, x, y, _, _ in sorted(fixed_books.COMIC_REGIONS)])
        # Taps: the third region in ordinal order, then outside every one.
        for x, y, magnified in ((LEFT + 50, 50, [0, 0, 1, 0]), (LEFT + 50, 350, [1, 0, 0, 0])):
            reply = self.primitive("goto_panel", x=x, y=y, fit_screen=0)
            self.assertEqual(self.magnified(reply), magnified, (x, y))
        self.assertEqual(self.magnified(self.primitive("exit_panel")), [0, 0, 0, 0])
        # A pan answers from the kept image, which must equal a fresh render
        # of the panned view, also when most of the view was repainted.
        shown = self.primitive("zoom", centerX=200, centerY=200, zoom_ratio=4)
        shown = shown.part("FixedLayoutReader_Image")
        mark = "pan repaints the whole view"
        for dx, dy, whole in ((-30, -20, False), (-350, -350, True)):
            before = self.server.log_text().count(mark)
            panned = self.primitive("pan", deltaX=dx, deltaY=dy).part("FixedLayoutReader_Image")
            fresh = self.primitive("set_parameters").part("FixedLayoutReader_Image")
            self.assertFalse(same_image(panned, shown), (dx, dy))  # the view did move
            self.assertTrue(same_image(panned, fresh), (dx, dy))
            shown = fresh
            self.assertEqual(self.server.log_text().count(mark) - before, 1 if whole else 0,
                             (dx, dy))
        self.primitive("exit_panel")
