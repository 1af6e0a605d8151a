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


def picture(rect, layout=4, element=2, kind="sprite", slot=38, frame=78, clip=None):
    p = {"picture": kind, "layout": layout, "element": element, "slot": slot, "frame": frame, "rect": rect}
    if kind == "fitted":
        p["slot"] = p["frame"] = -1
    if clip is not None:
        p["clip"] = clip
    return p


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
    ("smaller than the HUD's numbers", [text("Decorations", [19, 281, 122, 24], [19, 282, 122, 21], size=21.2)],
     ["the text \"Decorations\" (layout 5, element 1) in the box (19, 281, 122, 24) is 21.2 pixels a line"]),
    ("half a pixel under the HUD's line is its line",
     [text("Horseshoe", [301, 546, 120, 52], [301, 560, 119, 24], size=23.6)], []),
    ("texts of two windows, one over the other, are not judged together",
     [text("280", [566, 10, 150, 36], [620, 16, 42, 24], layout=1),
      text("Daily Rewards", [560, 8, 200, 40], [600, 16, 120, 24], layout=7)], []),
    # Texts over pictures. The quest details before their portrait went up:
    # the first task's line over the giver's portrait (fitted into its box).
    ("a task's line over the giver's portrait",
     [text("Collect from a cottage", [262, 232, 264, 26], [262, 233, 256, 24], layout=74, element=30),
      picture([202, 152, 96, 96], layout=74, element=57, kind="fitted")],
     ["the text \"Collect from a cottage\" (layout 75, element 30) lies partly over the picture fitted"]),
    ("the portrait above the task rows",
     [text("Collect from a cottage", [262, 232, 264, 26], [262, 233, 256, 24], layout=74, element=30),
      picture([202, 118, 96, 96], layout=74, element=57, kind="fitted")], []),
    # A locked avatar card before its texts were placed anew (the play
    # shot's own record): "Requires" over the name and over the top of the
    # lock band and its ribbon, the level over "Requires".
    ("an avatar's name under its \"Requires Level 20\" over the lock band's edge",
     [picture([538, 283, 113, 153], element=104, frame=76),
      text("Gardener", [541, 356, 105, 22], [541, 361.1, 105, 11.9], element=116, size=11.9),
      text("Requires", [541, 374, 105, 16], [543.5, 370, 100, 24], element=118),
      text("Level 20", [541, 390, 105, 16], [545.5, 386, 96, 24], element=119),
      picture([538, 370, 113, 6], element=107, frame=79), picture([538, 373, 113, 56], element=106)],
     ["the texts \"Gardener\" (layout 5, element 116) and \"Requires\" (layout 5, element 118) lie over each other",
      "the texts \"Requires\" (layout 5, element 118) and \"Level 20\" (layout 5, element 119) lie over each other",
      "the text \"Requires\" (layout 5, element 118) lies partly over the picture sprite 38:79",
      "the text \"Requires\" (layout 5, element 118) lies partly over the picture sprite 38:78",
      "the text \"Gardener\" (layout 5, element 116) in the box (541, 356, 105, 22) is 11.9 pixels a line"]),
    ("the locked card now: its card under all, \"Requires\" and the level on the band",
     [picture([538, 283, 113, 153], element=104, frame=76),
      text("Gardener", [538, 354, 113, 26], [542.3, 355.2, 104.4, 23.6], element=116),
      picture([538, 377, 113, 6], element=107, frame=79), picture([538, 380, 113, 56], element=106),
      text("Requires", [538, 382, 113, 26], [544.5, 383, 100, 24], element=118),
      text("Level 20", [538, 408, 113, 26], [546.5, 409, 96, 24], element=119)], []),
    ("a count on its badge", [picture([600, 40, 40, 40]), text("3", [604, 46, 32, 28], [613, 48, 14, 24])], []),
    ("a caption 2 px past the side of its plate is on it",
     [picture([100, 96, 60, 32]), text("Buy", [98, 100, 62, 24], [98, 100, 60, 24])], []),
    ("a caption 3 px past the side of its plate",
     [picture([100, 96, 60, 32]), text("Buy", [97, 100, 62, 24], [97, 100, 60, 24])],
     ["the text \"Buy\" (layout 5, element 1) lies partly over the picture sprite 38:78"]),
    ("a text over a picture's frame by 4 px",
     [picture([50, 226, 60, 60]), text("Houses", [19, 282, 122, 24], [38, 282, 83, 24])], []),
    ("a text over a picture's frame by 5 px",
     [picture([50, 226, 60, 60]), text("Houses", [19, 281, 122, 24], [38, 281, 83, 24])],
     ["the text \"Houses\" (layout 5, element 1) lies partly over the picture sprite 38:78"]),
    ("a picture wholly inside a text's line",
     [text("Upgrade for 300", [300, 200, 200, 30], [310, 203, 180, 24]), picture([380, 205, 20, 20])],
     ["the text \"Upgrade for 300\" (layout 5, element 1) lies partly over the picture sprite 38:78"]),
    ("a picture of another window under a text",
     [text("Daily Rewards", [560, 8, 200, 40], [600, 16, 120, 24], layout=7), picture([640, 0, 40, 40], layout=1)],
     []),
    ("a picture its clip hides",
     [text("Spells", [20, 600, 120, 24], [46, 600, 68, 24]), picture([50, 560, 60, 60], clip=[20, 60, 120, 500])],
     []),
]

# Texts cut by their clip. The collections list's view (its clip) and its
# cells' places in the layout: a cell's name at (186, 202), in rows 172 and
# columns 115 apart; a shelf that scrolls across with its caption at
# (100, 400); the single title at (20, 600).
PLACES = {(4, 36): (186, 202), (4, 38): (206, 252), (4, 5): (100, 400), (4, 1): (20, 600)}
VIEW = [190, 100, 690, 520]


def cell(words, box, ink, element=36, size=24.0, clip=VIEW):
    return text(words, box, ink, element=element, size=size, clip=clip)


CLIP_CASES = [
    ("a list at its start: the first column's name cut by the view's left edge (the collections before)",
     [cell("Golden Apple", [186, 202, 113, 50], [199.5, 203, 86, 48]),
      cell("Four-Leaf Clover", [186, 546, 113, 50], [186, 547, 113, 48]),
      cell("Horseshoe", [301, 546, 113, 50], [301, 559, 113, 24])],
     ["the text \"Four-Leaf Clover\" (layout 5, element 36) is cut by its clip"]),
    ("the same list in a view round its cells",
     [cell("Golden Apple", [186, 202, 113, 50], [199.5, 203, 86, 48], clip=[186, 100, 694, 520]),
      cell("Four-Leaf Clover", [186, 546, 113, 50], [186, 547, 113, 48], clip=[186, 100, 694, 520])],
     []),
    ("2 px past the left edge: slack",
     [cell("Golden Apple", [186, 202, 113, 50], [188, 203, 86, 48]),
      cell("Worm Medal", [301, 202, 113, 50], [320, 203, 74, 48])], []),
    ("3 px past the right edge",
     [cell("Golden Apple", [186, 202, 113, 50], [199.5, 203, 86, 48]),
      cell("Rabbit Foot", [766, 202, 113, 50], [790, 203, 93, 48])],
     ["the text \"Rabbit Foot\" (layout 5, element 36) is cut by its clip"]),
    ("a list at its start: the last row's count cut by the view's bottom",
     [cell("4", [206, 252, 72, 24], [235, 252, 14, 24], element=38),
      cell("3", [206, 596, 72, 24], [235, 604, 14, 24], element=38)],
     ["the text \"3\" (layout 5, element 38) is cut by its clip"]),
    ("a quarter line past the bottom: slack (a line's room under its letters)",
     [cell("4", [206, 252, 72, 24], [235, 252, 14, 24], element=38),
      cell("3", [206, 596, 72, 24], [235, 602, 14, 24], element=38)], []),
    ("a list scrolled down: its cells cut at the view's top and bottom by design",
     [cell("Golden Apple", [186, 90, 113, 50], [199.5, 91, 86, 48]),
      cell("Fishing Gnome", [186, 606, 113, 50], [198, 607, 89, 48])], []),
    ("a list scrolled down: a name cut across is still cut",
     [cell("Golden Apple", [186, 90, 113, 50], [199.5, 91, 86, 48]),
      cell("Four-Leaf Clover", [186, 434, 113, 50], [186, 435, 113, 48])],
     ["the text \"Four-Leaf Clover\" (layout 5, element 36) is cut by its clip"]),
    ("a shelf scrolled across: its last caption cut at the right by design",
     [cell("Cottage", [60, 400, 120, 24], [80, 400, 80, 24], element=5, clip=[40, 380, 500, 60]),
      cell("Pie Shop", [500, 400, 120, 24], [510, 400, 100, 24], element=5, clip=[40, 380, 500, 60])], []),
    ("a shelf at its start: its last caption cut at the right",
     [cell("Cottage", [100, 400, 120, 24], [120, 400, 80, 24], element=5, clip=[40, 380, 500, 60]),
      cell("Pie Shop", [500, 400, 120, 24], [510, 400, 100, 24], element=5, clip=[40, 380, 500, 60])],
     ["the text \"Pie Shop\" (layout 5, element 5) is cut by its clip"]),
    ("a single text cut where nothing scrolls, though drawn above its place",
     [cell("Credits", [20, 590, 120, 24], [40, 606, 80, 24], element=1, clip=[12, 60, 150, 560])],
     ["the text \"Credits\" (layout 5, element 1) is cut by its clip"]),
    ("cells of a layout whose places are not known: nothing scrolls",
     [text("Golden Apple", [186, 90, 113, 50], [199.5, 91, 86, 48], layout=9, element=36, clip=VIEW),
      text("Worm Medal", [301, 90, 113, 50], [320, 91, 74, 48], layout=9, element=36, clip=VIEW)],
     ["the text \"Golden Apple\" (layout 10, element 36) is cut by its clip",
      "the text \"Worm Medal\" (layout 10, element 36) is cut by its clip"]),
]


def places(layout, element):
    return PLACES.get((layout, element))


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
        # A shot's pixels never painted: the popup's corners left bare by a
        # see-through backdrop (12 %), a thin strip (1 %), an opaque shot.
        from PIL import Image
        for what, bare_rows, mode, expected in (("corners left bare", 8, "RGBA", True),
                                                ("a thin strip left bare", 1, "RGBA", False),
                                                ("every pixel painted", 0, "RGBA", False),
                                                ("a shot without alpha", 8, "RGB", False)):
            pixels = np.full((64, 96, 4), 255, dtype=np.uint8)
            pixels[:bare_rows] = 0
            path = os.path.join(root, "bare.png")
            Image.fromarray(pixels[..., :3] if mode == "RGB" else pixels, mode).save(path)
            got = check.unpainted_fault(path)
            ran += 1
            if (got is not None) != expected:
                print("FAIL %s: expected %s, got %s" % (what, "a fault" if expected else "none", got))
                failed += 1
    return failed, ran


# A found box on the test shot's one line "Garden Kennel" (box, ink): the
# play set's own record of it, and whether the box is the test set's letters.
MOVED_TEST_RECORD = [text("Garden Kennel", [310, 320, 150, 36], [310, 327, 150, 21], layout=32, element=20),
                     text("Dog Palace", [310, 460, 150, 36], [310, 466, 128, 24], layout=32, element=20)]
MOVED = [
    ("a text the play set wraps onto two lines elsewhere",
     [text("Garden Kennel", [310, 318, 150, 52], [310, 320, 89, 48], layout=32, element=20)],
     (396, 332, 440, 344), True),
    ("a text at the same place in both sets",
     [text("Garden Kennel", [310, 320, 150, 36], [310, 327, 150, 21], layout=32, element=20)],
     (396, 332, 440, 344), False),
    ("a text a pixel apart is not moved",
     [text("Garden Kennel", [311, 321, 150, 36], [311, 328, 150, 21], layout=32, element=20)],
     (396, 332, 440, 344), False),
    ("a box past the moved text's old place",
     [text("Garden Kennel", [310, 318, 150, 52], [310, 320, 89, 48], layout=32, element=20)],
     (396, 352, 440, 364), False),
    ("another element's text of the same words is not that text",
     [text("Garden Kennel", [310, 318, 150, 52], [310, 320, 89, 48], layout=32, element=28)],
     (396, 332, 440, 344), False),
    ("a text the play set does not draw at all: not a moved one",
     [text("Dog Palace", [310, 460, 150, 36], [310, 466, 128, 24], layout=32, element=20)],
     (396, 332, 440, 344), False),
]


# Each case: a found box and whether it is the tutorial sparks' glow beside
# the record of the sparks round a star at (826, 570) (the first day's
# building shot before the star kept off the advisor's window) and of an
# "OK" at (463, 508, 34, 24).
SPARKLE = {"picture": "sparkle", "layout": -1, "element": 0, "slot": -1, "frame": -1,
           "rect": [798, 544, 56, 52]}
SPARKLES = [
    ("the trail's white over the test set's white label", (832, 576, 844, 592), True),
    ("a box reaching past the sparks", (840, 576, 860, 592), False),
    ("far from the sparks", (100, 100, 112, 116), False),
]


def main():
    failed, ran = layout_cases()
    for what, record, expected in CASES:
        got = shot_texts.faults(record)
        if len(got) != len(expected) or any(not g.startswith(e) for g, e in zip(got, expected)):
            print("FAIL %s: expected %s, got %s" % (what, expected, got))
            failed += 1
    for what, record, expected in CLIP_CASES:
        got = shot_texts.faults(record, places=places)
        if len(got) != len(expected) or any(not g.startswith(e) for g, e in zip(got, expected)):
            print("FAIL %s: expected %s, got %s" % (what, expected, got))
            failed += 1
    small = shot_texts.small([text("Collections", [30, 160, 73, 13], [30, 163, 73, 7], size=7.3),
                              text("280", [566, 10, 150, 36], [620, 16, 42, 24]),
                              text("My friends", [20, 58, 920, 16], [20, 60, 80, 11], layout=-1, element=1,
                                   size=11.0)])
    if small != ["the text \"Collections\" (layout 5, element 1) in the box (30, 160, 73, 13) is 7.3 pixels"
                 " a line, under the HUD's 24",
                 "the text \"My friends\" (a web page's text 2) in the box (20, 58, 920, 16) is 11.0 pixels"
                 " a line, under the HUD's 24"]:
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
    for what, play_record, box, expected in MOVED:
        if shot_texts.moved_outline(MOVED_TEST_RECORD, play_record, box) != expected:
            print("FAIL %s: expected %s" % (what, "the test set's letters" if expected else "a text to judge"))
            failed += 1
    for what, box, expected in SPARKLES:
        if shot_texts.on_sparkle(record + [SPARKLE], box) != expected:
            print("FAIL %s: expected %s" % (what, "the sparks' glow" if expected else "a text to judge"))
            failed += 1
    sparks_on_ok = dict(SPARKLE, rect=[440, 490, 80, 60])
    if shot_texts.on_sparkle(record + [sparks_on_ok], (470, 512, 478, 520)):
        print("FAIL sparks over a text: the text is still judged")
        failed += 1
    print("%d of %d cases failed" % (failed, len(CASES) + len(CLIP_CASES) + 3 + len(DETAILS) + len(MOVED) + len(SPARKLES) + ran))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
