#!/usr/bin/env python3
"""Tests of the text rules of scripts/check-play-shots.py (shot_texts.py) on
small records made to break each rule, and on one that breaks none; and of
its layout rules on a small layout and its play-set patch."""

import importlib.util
import json
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import shot_layouts  # noqa: E402
import shot_texts  # noqa: E402


def text(words, box, ink, layout=4, element=1, size=24.0, clip=None):
    t = {"text": words, "layout": layout, "element": element, "box": box, "ink": ink, "size": size}
    if clip is not None:
        t["clip"] = clip
    return t


# Each case: the record, and the faults it must give (as the start of each).
CASES = [
    ("inside its box", [text("Shop", [100, 100, 200, 40], [170, 108, 60, 24])], []),
    ("centred a little past a short box: a quarter line up and down is slack",
     [text("Gifts", [30, 400, 80, 14], [30, 395, 50, 24])], []),
    ("wider than its box", [text("Tap again to explore", [100, 100, 80, 24], [60, 100, 160, 24])],
     ["the text \"Tap again to explore\" (layout 5, element 1) runs out of its box"]),
    ("below its box", [text("Level 20", [100, 100, 100, 16], [100, 110, 90, 24])],
     ["the text \"Level 20\" (layout 5, element 1) runs out of its box"]),
    ("cut by the screen's left edge", [text("explore", [-40, 10, 100, 24], [-30, 10, 80, 24])],
     ["the text \"explore\" (layout 5, element 1) runs off the screen"]),
    ("past the bottom edge", [text("OK", [400, 620, 100, 40], [430, 630, 40, 24])],
     ["the text \"OK\" (layout 5, element 1) runs off the screen"]),
    ("hidden by its clip: nothing shows, nothing to judge",
     [text("Rubies", [20, 690, 120, 24], [42, 690, 76, 24], clip=[12, 60, 150, 400])], []),
    ("cut by its clip: only what shows is judged",
     [text("Spells", [20, 600, 120, 24], [46, 600, 68, 24], clip=[12, 60, 150, 560])], []),
    ("two texts of a window over each other",
     [text("Gardener", [541, 371, 105, 22], [541, 376, 105, 12], element=116),
      text("Requires", [541, 389, 105, 16], [543, 385, 100, 24], element=118)],
     ["the texts \"Gardener\" (layout 5, element 116) and \"Requires\" (layout 5, element 118) lie over each other"]),
    ("touching rows are not over each other",
     [text("Requires", [455, 98, 190, 26], [500, 99, 100, 24], element=88),
      text("Level 6", [455, 124, 190, 26], [509, 124, 82, 24], element=89)], []),
    ("a text and its shadow drawn a pixel apart are one",
     [text("Well done", [100, 100, 200, 30], [150, 103, 100, 24]),
      text("Well done", [101, 101, 200, 30], [151, 104, 100, 24])], []),
    ("texts of two windows, one over the other, are not judged together",
     [text("280", [566, 10, 150, 36], [620, 16, 42, 24], layout=1),
      text("Daily Rewards", [560, 8, 200, 40], [600, 16, 120, 24], layout=7)], []),
]

# Each case: a found box (the 4-pixel cells its strokes fill), its ink (the
# strokes' own extent), and whether it is a picture's detail beside the
# record of an "OK" at (463, 508, 34, 24).
DETAILS = [
    ("a 2-pixel curve 10 pixels tall over three cells, far from the texts",
     (384, 188, 392, 200), (386, 190, 391, 200), True),
    ("a dot far from the texts", (100, 100, 108, 108), (101, 101, 106, 107), True),
    ("a line's strokes far from the texts", (60, 120, 120, 140), (61, 122, 118, 138), False),
    ("taller than a line's letters though narrow", (200, 300, 208, 316), (201, 301, 207, 315), False),
    ("a small mark on the text", (470, 512, 478, 520), (471, 513, 476, 519), False),
]


def layout_cases():
    """The play set's patch over a layout; and, where Debian's numpy and PIL
    are there (the check's own), a price's mark the window draws though the
    layout hides it: the cases failed, and how many ran."""
    failed, ran = 0, 0
    with tempfile.TemporaryDirectory() as root:
        os.makedirs(os.path.join(root, "data", "gui"))
        os.makedirs(os.path.join(root, "data", "art", "layouts"))
        with open(os.path.join(root, "data", "gui", "level1.json"), "w") as f:
            json.dump({"elements": [
                {"name": "price", "type": "text", "x": 40, "y": 10, "width": 50, "height": 30},
                {"name": "ruby", "type": "sprite", "x": 500, "y": 500, "slot": 0, "visible": False}]}, f)
        with open(os.path.join(root, "data", "art", "layouts", "level1.json"), "w") as f:
            json.dump({"elements": {"1": {"x": 0, "y": 12, "slot": 95, "frame": 31, "visible": None}}}, f)
        patched = shot_layouts.layout(root, "level1")
        ran += 1
        if patched[1] != {"name": "ruby", "type": "sprite", "x": 0, "y": 12, "slot": 95, "frame": 31}:
            print("FAIL the play set's patch over the layout: got %s" % patched[1])
            failed += 1
        try:
            import numpy as np
            import PIL  # noqa: F401
        except ImportError:
            print("the price marks' cases need python3-numpy and python3-pil (install-deps.sh --shots)")
            return failed, ran
        here = os.path.dirname(os.path.abspath(__file__))
        spec = importlib.util.spec_from_file_location("check_play_shots", os.path.join(here, "check-play-shots.py"))
        check = importlib.util.module_from_spec(spec)
        spec.loader.exec_module(check)
        # Hidden again: the window draws it, as it draws the mark of its price's currency.
        with open(os.path.join(root, "data", "art", "layouts", "level1.json"), "w") as f:
            json.dump({"elements": {"1": {"x": 0, "y": 12, "slot": 95, "frame": 31}}}, f)
        shot = np.full((64, 96, 3), 200.0)
        shot[12:40, 42:88] = np.random.default_rng(1).uniform(0, 255, (28, 46, 3))  # the price's digits
        bare = np.zeros_like(shot)
        drawn = shot.copy()
        drawn[12:38, 0:10] = np.random.default_rng(2).uniform(0, 255, (26, 10, 3))  # the ruby, drawn
        for what, play, expected in (("a hidden mark the shot shows drawn", drawn, []),
                                     ("a hidden mark not drawn", shot,
                                      ["level1: the price price has no coin or ruby beside it"])):
            got = check.layout_faults(root, ["level1"], play, bare, bare)
            ran += 1
            if got != expected:
                print("FAIL %s: expected %s, got %s" % (what, expected, got))
                failed += 1
    return failed, ran


def main():
    failed, ran = layout_cases()
    for what, record, expected in CASES:
        got = shot_texts.faults(record)
        if len(got) != len(expected) or any(not g.startswith(e) for g, e in zip(got, expected)):
            print("FAIL %s: expected %s, got %s" % (what, expected, got))
            failed += 1
    small = shot_texts.small([text("Collections", [30, 160, 73, 13], [30, 163, 73, 7], size=7.3),
                              text("280", [566, 10, 150, 36], [620, 16, 42, 24])])
    if small != ["the text \"Collections\" (layout 5, element 1) is 7 pixels a line, under 24"]:
        print("FAIL the small texts: got %s" % small)
        failed += 1
    record = [text("OK", [400, 500, 160, 40], [463, 508, 34, 24])]
    if not shot_texts.near(record, (470, 512, 478, 520)) or shot_texts.near(record, (384, 192, 392, 200)):
        print("FAIL near: a box on the text meets it, one far off does not")
        failed += 1
    for what, box, ink, expected in DETAILS:
        if shot_texts.picture_detail(record, box, ink) != expected:
            print("FAIL %s: expected %s" % (what, "a detail" if expected else "a text to judge"))
            failed += 1
    print("%d of %d cases failed" % (failed, len(CASES) + 2 + len(DETAILS) + ran))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
