"""The text rules of scripts/check-play-shots.py, on a shot's record of the
texts its layouts drew (NAME.texts.json beside NAME.png: each text with its
box element's rectangle, the rectangle its lines were laid out in, its line
height and the clip it was drawn in, screen pixels x, y, width, height).

Judged on what shows of each text (its lines' rectangle inside its clip):
- a text runs off the screen: it crosses the screen's edge;
- a text runs out of its box: it passes its element's rectangle by more than
  BOX_SLACK pixels across, or by more than a quarter line up or down (a
  line's height holds room above and below its letters);
- two texts of one window lie over each other: their rectangles share more
  than OVERLAP pixels each way (a text drawn twice at one place, as its
  shadow, is one text);
and notes (small(), not a fault yet: many windows still shrink their texts
to fit) a text smaller than the HUD's numbers (MIN_SIZE pixels a line at
960 x 640).

Plain Python, so its test (scripts/check-play-shots-test.py) needs nothing
the test command does not install.
"""

import json

BOX_SLACK = 2.0
OVERLAP = 2.0
# The HUD's coins, rubies and level are drawn in 24-pixel lines.
MIN_SIZE = 24.0


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def intersect(a, b):
    x0, y0 = max(a[0], b[0]), max(a[1], b[1])
    x1, y1 = min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])
    return [x0, y0, x1 - x0, y1 - y0]


def shown(text):
    """The part of the text's lines inside its clip; None when none shows."""
    ink = list(text["ink"])
    if "clip" in text:
        ink = intersect(ink, text["clip"])
    if ink[2] <= 0.5 or ink[3] <= 0.5:
        return None
    return ink


def name(text):
    return "\"%s\" (layout %d, element %d)" % (text["text"], text["layout"] + 1, text["element"])


def faults(texts, width=960, height=640):
    found = []
    parts = [(t, shown(t)) for t in texts]
    parts = [(t, r) for t, r in parts if r is not None]
    for text, r in parts:
        if r[0] < -1 or r[1] < -1 or r[0] + r[2] > width + 1 or r[1] + r[3] > height + 1:
            found.append("the text %s runs off the screen" % name(text))
            continue
        box = text["box"]
        up_down = max(BOX_SLACK, text.get("size", 0) / 4.0)
        if (r[0] < box[0] - BOX_SLACK or r[0] + r[2] > box[0] + box[2] + BOX_SLACK
                or r[1] < box[1] - up_down or r[1] + r[3] > box[1] + box[3] + up_down):
            found.append("the text %s runs out of its box" % name(text))
    for i, (a, ra) in enumerate(parts):
        for b, rb in parts[i + 1:]:
            if a["layout"] != b["layout"]:
                continue
            if a["text"] == b["text"] and abs(ra[0] - rb[0]) <= 3 and abs(ra[1] - rb[1]) <= 3:
                continue
            common = intersect(ra, rb)
            if common[2] > OVERLAP and common[3] > OVERLAP:
                found.append("the texts %s and %s lie over each other" % (name(a), name(b)))
    return found


def small(texts):
    """The texts that show at a smaller line than the HUD's numbers."""
    return ["the text %s is %.0f pixels a line, under %.0f" % (name(t), t["size"], MIN_SIZE)
            for t in texts if shown(t) is not None and 0 < t.get("size", MIN_SIZE) < MIN_SIZE - 0.5]


def near(texts, box, margin=4):
    """Whether a box (x0, y0, x1, y1) meets what shows of any of the texts."""
    for text in texts:
        r = shown(text)
        if r is not None and (box[0] < r[0] + r[2] + margin and box[2] > r[0] - margin
                              and box[1] < r[1] + r[3] + margin and box[3] > r[1] - margin):
            return True
    return False


# A found text under this each way is no line of text unless the layouts
# drew one there.
SMALL_BOX = 12


def picture_detail(texts, box, ink):
    """Whether a found text is a detail of a picture in a text's colour: its
    ink (the extent x0, y0, x1, y1 of its stroke pixels) is smaller than a
    line each way and its box (the grid cells it was found in) meets none of
    the texts. The ink, not the box, is measured: a box rounds its strokes
    out to whole cells, up to six pixels more each way."""
    return ink[2] - ink[0] < SMALL_BOX and ink[3] - ink[1] < SMALL_BOX and not near(texts, box)
