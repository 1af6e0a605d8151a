"""The text rules of scripts/check-play-shots.py, on a shot's record of the
texts its layouts drew (NAME.texts.json beside NAME.png: each text with its
box element's rectangle, the rectangle its lines were laid out in, its line
height and the clip it was drawn in, screen pixels x, y, width, height) and,
after the texts, the pictures they drew (entries with "picture": a sprite
element's frame or a picture a window fitted into a box element, with its
rectangle "rect" and clip; panels, frames and colour boxes are not there;
"sparkle" entries of layout -1 name where the tutorial's sparks can show).

Judged on what shows of each text (its lines' rectangle inside its clip):
- a text runs off the screen: it crosses the screen's edge;
- a text runs out of its box: it passes its element's rectangle by more than
  BOX_SLACK pixels across, or by more than a quarter line up or down (a
  line's height holds room above and below its letters);
- two texts of one window lie over each other: their rectangles share more
  than OVERLAP pixels each way (a text drawn twice at one place, as its
  shadow, is one text);
- a text lies partly over a picture of its window: what shows of its lines
  and of the picture share more than PICTURE_OVERLAP pixels each way, and
  the lines are not wholly inside the picture (PICTURE_SLACK pixels each
  side). A text wholly on a picture is that picture's caption by design (a
  number on its plate, a count on its badge, "Requires" on the lock band,
  a caption on its button); a picture wholly inside a text's lines is still
  a fault: no layout sets a picture into a text's line, a text is never
  drawn with room left for a picture among its letters;
- a text is cut by its clip: part of its lines shows and part lies past
  the clip (by more than BOX_SLACK pixels across, a quarter line up or
  down), unless the clip is a list's view scrolled that way: the text's
  element is a list cell's, and its first cell drawn in that clip lies
  before the element's own place in its layout (`places`) on that axis (a
  list at its start draws its first cell there; a scrolled list cuts its
  cells at its ends by design, a list at its start or a text where nothing
  scrolls does not);
- a text shows smaller than the HUD's numbers (small(): under MIN_SIZE
  pixels a line at 960 x 640; a window that shrinks a text to fit its box
  needs a bigger box, two lines or a shorter text in the play set).

Plain Python, so its test (scripts/check-play-shots-test.py) needs nothing
the test command does not install.
"""

import json

BOX_SLACK = 2.0
OVERLAP = 2.0
# A picture's rectangle is its frame's, margins of a few clear pixels
# included: a text touching it by less is not over what it shows.
PICTURE_OVERLAP = 4.0
PICTURE_SLACK = 2.0
# The HUD's coins, rubies and level are drawn in 24-pixel lines.
MIN_SIZE = 24.0


def load(path):
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def intersect(a, b):
    x0, y0 = max(a[0], b[0]), max(a[1], b[1])
    x1, y1 = min(a[0] + a[2], b[0] + b[2]), min(a[1] + a[3], b[1] + b[3])
    return [x0, y0, x1 - x0, y1 - y0]


def texts_of(record):
    return [t for t in record if "text" in t]


def pictures_of(record):
    return [p for p in record if "picture" in p]


def shown(entry):
    """The part of a text's lines or of a picture inside its clip; None when
    none shows."""
    ink = list(entry["ink"] if "text" in entry else entry["rect"])
    if "clip" in entry:
        ink = intersect(ink, entry["clip"])
    if ink[2] <= 0.5 or ink[3] <= 0.5:
        return None
    return ink


def inside(inner, outer, slack):
    return (inner[0] >= outer[0] - slack and inner[1] >= outer[1] - slack
            and inner[0] + inner[2] <= outer[0] + outer[2] + slack
            and inner[1] + inner[3] <= outer[1] + outer[3] + slack)


def picture_name(picture):
    what = picture["picture"]
    if picture.get("slot", -1) >= 0:
        what += " %d:%d" % (picture["slot"], picture["frame"])
    return "%s (layout %d, element %d)" % (what, picture["layout"] + 1, picture["element"])


def name(text):
    # A web page's card is drawn by the platform, not by a layout: layout -1.
    if text["layout"] < 0:
        return "\"%s\" (a web page's text %d)" % (text["text"], text["element"] + 1)
    return "\"%s\" (layout %d, element %d)" % (text["text"], text["layout"] + 1, text["element"])


def scrolled(text, texts, places):
    """The axes (0: across, 1: up and down) along which the list holding
    the text is scrolled: the first of its element's cells drawn in its clip
    lies before the element's place in its layout (places(layout, element),
    x and y, or None where not known: then nothing scrolls)."""
    place = places(text["layout"], text["element"]) if places is not None else None
    if place is None:
        return set()
    cells = [t for t in texts if t["layout"] == text["layout"] and t["element"] == text["element"]
             and t.get("clip") == text["clip"]]
    if len(cells) < 2:
        return set()
    return {axis for axis in (0, 1) if min(t["box"][axis] for t in cells) < place[axis] - 0.5}


def clip_cuts(text):
    """The axes along which the clip cuts what shows of the text's lines."""
    ink, clip = text["ink"], text["clip"]
    up_down = max(BOX_SLACK, text.get("size", 0) / 4.0)
    cut = set()
    if ink[0] < clip[0] - BOX_SLACK or ink[0] + ink[2] > clip[0] + clip[2] + BOX_SLACK:
        cut.add(0)
    if ink[1] < clip[1] - up_down or ink[1] + ink[3] > clip[1] + clip[3] + up_down:
        cut.add(1)
    return cut


def faults(record, width=960, height=640, places=None):
    found = []
    texts = texts_of(record)
    parts = [(t, shown(t)) for t in texts]
    parts = [(t, r) for t, r in parts if r is not None]
    for text, r in parts:
        if "clip" in text and clip_cuts(text) - scrolled(text, texts, places):
            found.append("the text %s is cut by its clip" % name(text))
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
    pictures = [(p, shown(p)) for p in pictures_of(record)]
    for text, r in parts:
        for picture, q in pictures:
            if q is None or picture["layout"] != text["layout"]:
                continue
            common = intersect(r, q)
            if common[2] > PICTURE_OVERLAP and common[3] > PICTURE_OVERLAP and not inside(r, q, PICTURE_SLACK):
                found.append("the text %s lies partly over the picture %s" % (name(text), picture_name(picture)))
    return found + small(record)


def small(record):
    """The texts that show at a smaller line than the HUD's numbers."""
    return ["the text %s in the box %s is %.1f pixels a line, under the HUD's %.0f"
            % (name(t), box_name(t["box"]), t["size"], MIN_SIZE)
            for t in texts_of(record) if shown(t) is not None and 0 < t.get("size", MIN_SIZE) < MIN_SIZE - 0.5]


def box_name(box):
    return "(%s)" % ", ".join("%g" % v for v in box)


def near(record, box, margin=4):
    """Whether a box (x0, y0, x1, y1) meets what shows of any of the texts."""
    for text in texts_of(record):
        r = shown(text)
        if r is not None and (box[0] < r[0] + r[2] + margin and box[2] > r[0] - margin
                              and box[1] < r[1] + r[3] + margin and box[3] > r[1] - margin):
            return True
    return False


# A found box is rounded out to whole 4-pixel cells.
CELL_SLACK = 4


def moved_outline(test_record, play_record, box):
    """Whether a found box (x0, y0, x1, y1) lies on a text the test set
    draws there while the play set's layouts draw it elsewhere (the same text
    of the same element, what shows of it more than a few pixels apart): the
    unchanged pixels found there are the gaps between the test set's letters,
    a background both sets share, not a text of the play shot (a text the
    play set moved differs from the test shot everywhere, so none of its own
    pixels is found)."""
    for text in texts_of(test_record):
        r = shown(text)
        if r is None or not inside((box[0], box[1], box[2] - box[0], box[3] - box[1]), r, CELL_SLACK):
            continue
        same = [shown(t) for t in texts_of(play_record)
                if (t["layout"], t["element"], t["text"]) == (text["layout"], text["element"], text["text"])]
        if same and all(q is None or any(abs(a - b) > 3 for a, b in zip(q, r)) for q in same):
            return True
    return False


def on_sparkle(texts, box):
    """Whether a found text (its box x0, y0, x1, y1) lies wholly on a
    sparkle the record names (a "sparkle" picture: where the tutorial's
    sparks, drawn by code in a text's white, can show) and meets none of the
    texts: the sparks' glow, not a text."""
    for picture in pictures_of(texts):
        r = picture["rect"]
        if (picture["picture"] == "sparkle" and box[0] >= r[0] and box[1] >= r[1]
                and box[2] <= r[0] + r[2] and box[3] <= r[1] + r[3]):
            return not near(texts, box)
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
