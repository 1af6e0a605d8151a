#!/usr/bin/env python3
"""Compares scripts/play-shots.sh's sessions drawn with three data folders.

    check-play-shots.py OUT

OUT/play/, OUT/test/ and OUT/unlabelled/ hold the same sessions' shots drawn
with the play set, the test set, and the test set without the labels the
play set replaces. The sessions run on one clock, so the shots differ only
where the sprites differ:

- where the test shot differs from the unlabelled one, a label the play set
  replaces is drawn; each such pixel must differ in the play shot too, or
  that label still shows (a few coinciding pixels are allowed);
- a text or number drawn over one of the play set's pictures is left as it
  is while the picture under it changes: unchanged pixels of a text colour of
  the layouts (data/gui) that changed pixels surround are such text, and each
  text's ink must keep a contrast of at least 4.5:1 (the relative luminance
  ratio) against the picture around it, or against its outline where the
  font draws one (a found text whose ink is smaller than a line each way,
  over no text of the shot's record, is a picture's detail and not judged;
  nor is one on a text the test shot draws where the play set moved it, or
  one wholly on the tutorial's sparks the record names).

- by the shot's own record of the texts and pictures its layouts drew
  (NAME.texts.json, shot_texts.py; while a web page is up, with the texts
  its card drew, layout -1): no text runs off the screen or out of
  its box, no two texts of one window lie over each other, no text lies
  partly over a picture of its window (one wholly on it is its caption);
  no text is cut by its clip unless a list is scrolled that way (the first
  cell's place in the play set's layout tells);
  no text shows smaller than the HUD's numbers (they are counted too);
- by the layouts' element rectangles, in the shots whose windows stand
  still at 960 x 640 (LAYOUTS_OF below): a tappable zone whose face is drawn
  there (the test set's label shows in it) is not one flat colour in the
  play shot; a price drawn there has a coin or a ruby beside it, drawn; no
  text of a picture runs off the screen's edge.

- no more than 2 % of a play shot is never painted (alpha 0: a screen
  shows the clear colour there), as where a full-screen popup's backdrop
  leaves the screen's corners bare.

- the town's ground by its season (GROUND_OF below): a region of open
  owned ground, judged by its mean colour with a margin, is the season's:
  snow (light grey-blue: bluer and greener than red) on a winter day, meadow
  (green over red and blue) on a summer one.

Writes OUT/report.txt (also printed) and OUT/contact.png, every play shot in
rows with its name (then those of OUT/pet-clips/, which have no other set to
compare with); exits 1 when a check fails.
"""

import json
import os
import sys

import numpy as np
from PIL import Image, ImageDraw

import shot_texts
from shot_layouts import layout

MIN_CONTRAST = 4.5
# A label pixel counts where the label changes it visibly: under a window
# that covers it almost whole, a label shows too little to read.
VISIBLE = 24
# Label pixels the play shot may still share with the test shot: pixels of
# a picture that happen to match the label's ink exactly.
LABEL_SLACK = 0.01
CELL = 4  # text boxes are found on a grid of 4 x 4 pixel cells


def load(path):
    return np.asarray(Image.open(path).convert("RGB"), dtype=np.int16)


def shaded(path):
    """Where a modal window's shade lies over the screen: the shade leaves
    the frame's alpha below opaque (a screen shows the darkened colour)."""
    image = Image.open(path)
    if "A" not in image.getbands():
        return None
    return np.asarray(image.getchannel("A")) < 255


# A larger share of a shot than this never painted (alpha 0, where a screen
# shows the clear colour, black): a full-screen window whose backdrop leaves
# the screen's corners bare. The prize levels' bottom rows and the
# inventory's corners leave about 1.4 % bare, left to their own mends.
UNPAINTED = 0.02


def unpainted_fault(path):
    image = Image.open(path)
    if "A" not in image.getbands():
        return None
    share = float((np.asarray(image.getchannel("A")) == 0).mean())
    if share <= UNPAINTED:
        return None
    return "%.1f%% of the screen never painted (a screen shows the clear colour there)" % (100.0 * share)


def luminance(rgb):
    c = np.asarray(rgb, dtype=np.float64) / 255.0
    c = np.where(c <= 0.03928, c / 12.92, ((c + 0.055) / 1.055) ** 2.4)
    return 0.2126 * c[..., 0] + 0.7152 * c[..., 1] + 0.0722 * c[..., 2]


def contrast(a, b):
    hi, lo = max(a, b), min(a, b)
    return (hi + 0.05) / (lo + 0.05)


def changed_around(changed, radius):
    """The share of changed pixels in each pixel's (2r+1)^2 neighbourhood."""
    h, w = changed.shape
    pad = np.pad(changed.astype(np.int32), radius)
    total = np.zeros((h, w), dtype=np.int32)
    for dy in range(2 * radius + 1):
        for dx in range(2 * radius + 1):
            total += pad[dy:dy + h, dx:dx + w]
    return total / float((2 * radius + 1) ** 2)


def text_colours(root):
    """The colours of every text the window layouts draw (data/gui)."""
    colours = {(255, 255, 255)}
    for name in os.listdir(os.path.join(root, "data", "gui")):
        if not name.endswith(".json"):
            continue
        with open(os.path.join(root, "data", "gui", name)) as f:
            for element in json.load(f)["elements"]:
                colour = element.get("colour", "")
                if element.get("type") == "text" and len(colour) == 9:
                    colours.add(tuple(int(colour[i:i + 2], 16) for i in (3, 5, 7)))
    return np.array(sorted(colours), dtype=np.int16)


def text_boxes(play, changed, colours, bare):
    """Boxes (x0, y0, x1, y1) of text drawn over pictures, with its pixels.

    A text over a picture is the same in both sets while the picture under
    it changes: its pixels are unchanged, in a text colour, and changed
    pixels lie all around them.
    """
    h, w = changed.shape
    # A layout's text is the same with and without the test set's labels.
    inside = (~changed) & (changed_around(changed, 3) >= 0.3) & np.all(play == bare, axis=2)
    near = np.zeros((h, w), dtype=bool)
    flat = np.zeros((h, w), dtype=bool)
    for colour in colours:
        same = (~changed) & np.all(np.abs(play - colour) <= 6, axis=2)
        if not (same & inside).any():
            continue
        near |= same
        # Glyph strokes are thin: a solid block of one text colour five
        # pixels across, in the play shot or in the unlabelled one, is a
        # flat area of a picture there (a glow's white core, a placeholder's
        # fill) that both sets happen to draw in that colour.
        solid = erode(same, 2) | erode(np.all(np.abs(bare - colour) <= 6, axis=2), 2)
        if solid.any():
            flat |= dilate(solid, 3) & same
    strokes = inside & near & ~flat
    gh, gw = h // CELL, w // CELL
    grid = strokes[:gh * CELL, :gw * CELL].reshape(gh, CELL, gw, CELL).sum(axis=(1, 3)) >= 2
    seen = np.zeros_like(grid)
    boxes = []
    for y in range(gh):
        for x in range(gw):
            if not grid[y, x] or seen[y, x]:
                continue
            stack = [(y, x)]
            seen[y, x] = True
            cells = []
            while stack:
                cy, cx = stack.pop()
                cells.append((cy, cx))
                for ny in range(cy - 1, cy + 2):
                    for nx in range(cx - 2, cx + 3):
                        if 0 <= ny < gh and 0 <= nx < gw and grid[ny, nx] and not seen[ny, nx]:
                            seen[ny, nx] = True
                            stack.append((ny, nx))
            ys = [c[0] for c in cells]
            xs = [c[1] for c in cells]
            box = (min(xs) * CELL, min(ys) * CELL, (max(xs) + 1) * CELL, (max(ys) + 1) * CELL)
            # A glyph at least: a few cells, wider or taller than a dot.
            if len(cells) >= 3 and (box[2] - box[0] >= 8 or box[3] - box[1] >= 8):
                boxes.append(box)
    return boxes, strokes


def ink_extent(strokes, box):
    """The extent (x0, y0, x1, y1) of the stroke pixels inside a found box."""
    x0, y0, x1, y1 = box
    ys, xs = np.nonzero(strokes[y0:y1, x0:x1])
    return (x0 + int(xs.min()), y0 + int(ys.min()), x0 + int(xs.max()) + 1, y0 + int(ys.max()) + 1)


def dilate(mask, radius):
    """The mask grown by a square of radius `radius` (row, then column)."""
    h, w = mask.shape
    pad = np.pad(mask, radius)
    rows = np.zeros((h + 2 * radius, w), dtype=bool)
    for dx in range(2 * radius + 1):
        rows |= pad[:, dx:dx + w]
    out = np.zeros((h, w), dtype=bool)
    for dy in range(2 * radius + 1):
        out |= rows[dy:dy + h]
    return out


def erode(mask, radius):
    return ~dilate(~mask, radius)


def text_contrast(play, changed, box, strokes):
    """The text's ink against the picture right around it (the changed
    pixels three to four pixels off its strokes, past their antialiased
    edge), or against its outline where it has one (a dark edge drawn with
    it); None when the box holds too little of either."""
    x0, y0, x1, y1 = box
    region = (slice(max(y0 - 5, 0), y1 + 5), slice(max(x0 - 5, 0), x1 + 5))
    ink = strokes[region]
    ring = dilate(ink, 4) & ~dilate(ink, 2) & changed[region]
    if ink.sum() < 6 or ring.sum() < 6:
        return None
    lum = luminance(play[region])
    background = float(np.median(lum[ring]))
    # The ink: the half of the text-coloured pixels farthest from the
    # picture (a flat area that happens to share a text colour is not ink).
    distance = np.abs(lum[ink] - background)
    ink_lum = float(np.median(lum[ink][distance >= np.median(distance)]))
    ratio = contrast(ink_lum, background)
    outline = dilate(ink, 1) & ~ink & ~changed[region]
    if outline.sum() >= ink.sum() // 2:
        ratio = max(ratio, contrast(ink_lum, float(np.median(lum[outline]))))
    return ratio


# The window layouts open, standing still, in these shots.
LAYOUTS_OF = {
    "first-day/story": ["level25"],
    "minigames/pond-selection": ["level48"],
    "minigames/launcher": ["level80"],
    "town-windows/quest-details": ["level75"],
    "town-windows/daily-reward": ["level8"],
    "shop/shop-lock": ["level38"],
    "upgrades/fashion-house": ["level14"],
    "upgrades/wonder-requirements": ["level92"],
}
# The interface's currency frames (data/sprites/ui_faces.json) and its slot.
FACES_SLOT, CURRENCY_FRAMES = 95, {30, 31, 52, 53}
FLAT = 0.97   # this share of a face within FLAT_LEVELS of its median: one colour
FLAT_LEVELS = 6
MARGIN = 3    # pixels off a rectangle's edges, where antialiasing blends


# Open owned ground in the season shots (x0, y0, x1, y1), clear of the
# buildings and the HUD, and the season it must show.
GROUND_OF = {
    "winter-town/town": ((560, 520, 640, 600), "winter"),
    "summer-town/town": ((560, 520, 640, 600), "summer"),
}


def ground_fault(play, box, season):
    """None when the region's mean colour is the season's ground, else why."""
    x0, y0, x1, y1 = box
    r, g, b = play[y0:y1, x0:x1].reshape(-1, 3).mean(axis=0)
    if season == "winter":
        good = min(r, g, b) >= 100 and b >= r + 20 and g >= r + 10
    else:
        good = g >= r + 30 and g >= b + 30
    if good:
        return None
    return "the ground at %s is not %s's: mean colour %d/%d/%d" % (box, season, r, g, b)


def rect(e, margin=0):
    x0, y0 = e.get("x", 0) + margin, e.get("y", 0) + margin
    return x0, y0, x0 + e.get("width", 0) - 2 * margin, y0 + e.get("height", 0) - 2 * margin


def region(image, r):
    x0, y0, x1, y1 = (int(round(v)) for v in r)
    h, w = image.shape[:2]
    return image[max(y0, 0):max(min(y1, h), 0), max(x0, 0):max(min(x1, w), 0)]


def flat(pixels):
    if pixels.size == 0:
        return True
    flat_pixels = pixels.reshape(-1, 3)
    median = np.median(flat_pixels, axis=0)
    return (np.abs(flat_pixels - median).max(axis=1) <= FLAT_LEVELS).mean() >= FLAT


def currency(e):
    name = e.get("name", "")
    if e.get("type") == "frame":
        return e.get("frame") in CURRENCY_FRAMES or e.get("icon") in CURRENCY_FRAMES
    if e.get("type") == "sprite":
        return (e.get("slot") == FACES_SLOT and e.get("frame") in CURRENCY_FRAMES) or "coin" in name or "ruby" in name
    return False


def layout_faults(root, names, play, test, bare):
    """The faults the layouts' rectangles show in one shot."""
    found = []
    drawn = np.any(np.abs(test - bare) >= VISIBLE, axis=2)
    for name in names:
        elements = layout(root, name)
        by = {e.get("name"): e for e in elements}
        by.update({e.get("id"): e for e in elements if "id" in e})
        for zone in elements:
            face = by.get(zone.get("normal"))
            if zone.get("type") != "zone" or face is None:
                continue
            inner = rect(zone, MARGIN)
            if not region(drawn, inner).any():
                continue  # not shown in this shot
            if flat(region(play, inner)):
                found.append("%s: the face of %s is one flat colour" % (name, zone.get("name")))
        for text in elements:
            label = text.get("name", "")
            if text.get("type") != "text" or not label.endswith("price") or "old" in label or "reference" in label:
                continue
            if flat(region(play, rect(text, 1))):
                continue  # no price written there in this shot
            x0, y0, x1, y1 = rect(text)
            # A hidden mark counts where the shot shows it drawn: a window
            # draws the mark of the price's own currency itself.
            beside = [e for e in elements if currency(e) and (e.get("visible", True) is not False or not flat(
                region(play, (e.get("x", 0), e.get("y", 0), e.get("x", 0) + 26, e.get("y", 0) + 26))))]
            near = [e for e in beside
                    if e.get("y", 0) < y1 and e.get("y", 0) + 26 > y0 and x0 - 44 <= e.get("x", 0) <= x1 + 8]
            if not near:
                found.append("%s: the price %s has no coin or ruby beside it" % (name, label))
                continue
            symbol = near[0]
            box = rect(symbol) if symbol.get("width") else (symbol["x"], symbol["y"], symbol["x"] + 26,
                                                              symbol["y"] + 26)
            if flat(region(play, box)):
                found.append("%s: the coin or ruby beside %s is not drawn" % (name, label))
    return found


def layout_places(root):
    """places(layout, element): the element's x and y in the play set's
    layout of that index (data/gui/level<index + 1>.json with its patch);
    None for one not there."""
    cache = {}

    def places(index, element):
        if index not in cache:
            name = "level%d" % (index + 1)
            known = index >= 0 and os.path.exists(os.path.join(root, "data", "gui", name + ".json"))
            cache[index] = layout(root, name) if known else None
        elements = cache[index]
        if elements is None or not 0 <= element < len(elements):
            return None
        return elements[element].get("x", 0), elements[element].get("y", 0)
    return places


def contact_sheet(paths, names, out):
    scale, columns, label = 0.5, 4, 18
    w, h = int(960 * scale), int(640 * scale)
    rows = (len(paths) + columns - 1) // columns
    sheet = Image.new("RGB", (columns * (w + 6), rows * (h + label + 6)), (32, 34, 40))
    draw = ImageDraw.Draw(sheet)
    for i, (path, name) in enumerate(zip(paths, names)):
        x, y = (i % columns) * (w + 6) + 3, (i // columns) * (h + label + 6) + 3
        shot = Image.open(path).convert("RGB")
        fit = min(w / shot.width, h / shot.height)  # kept in shape (the pet's clips are 4:3)
        size = (int(shot.width * fit), int(shot.height * fit))
        sheet.paste(shot.resize(size, Image.LANCZOS), (x + (w - size[0]) // 2, y + (h - size[1]) // 2))
        draw.text((x + 2, y + h + 3), name, fill=(240, 240, 240))
    sheet.save(out)


def main():
    out = sys.argv[1]
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")
    colours = text_colours(root)
    places = layout_places(root)
    lines, failures, paths, names = [], 0, [], []
    worst = None
    small_texts = 0
    for session in sorted(os.listdir(os.path.join(out, "play"))):
        folder = os.path.join(out, "play", session)
        for shot in sorted(f for f in os.listdir(folder) if f.endswith(".png")):
            name = session + "/" + shot[:-4]
            found = [os.path.join(out, s, session, shot) for s in ("play", "test", "unlabelled")]
            if not all(os.path.exists(p) for p in found):
                lines.append("%s: missing in a set" % name)
                failures += 1
                continue
            play, test, bare = (load(p) for p in found)
            changed = np.any(play != test, axis=2)
            labels = np.any(np.abs(test - bare) >= VISIBLE, axis=2)
            kept = int((labels & ~changed).sum())
            shown = kept > max(10, LABEL_SLACK * labels.sum())
            texts = []
            boxes, strokes = text_boxes(play, changed, colours, bare)
            shade = shaded(found[0])
            record = found[0][:-4] + ".texts.json"
            drawn = shot_texts.load(record) if os.path.exists(record) else None
            test_record = found[1][:-4] + ".texts.json"
            test_drawn = shot_texts.load(test_record) if os.path.exists(test_record) else None
            for box in boxes:
                x0, y0, x1, y1 = box
                # Smaller than a line each way and over none of the texts the
                # layouts drew: a detail of a picture in a text's colour.
                if drawn is not None and shot_texts.picture_detail(drawn, box, ink_extent(strokes, box)):
                    continue
                # The test set's letters where the play set moved their text.
                if drawn is not None and test_drawn is not None and shot_texts.moved_outline(test_drawn, drawn, box):
                    continue
                # On the tutorial's sparks and over no text: their white glow.
                if drawn is not None and shot_texts.on_sparkle(drawn, box):
                    continue
                # Texts under a modal window's shade are not for reading: the
                # shade caps any contrast below 4.5:1.
                if shade is not None and shade[y0:y1, x0:x1][strokes[y0:y1, x0:x1]].mean() > 0.5:
                    continue
                ratio = text_contrast(play, changed, box, strokes)
                if ratio is not None:
                    texts.append((ratio, box))
            low = [t for t in texts if t[0] < MIN_CONTRAST]
            # A text of a picture cut by the screen's edge.
            edge = [b for b in boxes if b[0] <= 0 or b[2] >= play.shape[1]]
            faults = layout_faults(root, LAYOUTS_OF.get(name, []), play, test, bare)
            faults += ["a text at %s runs off the screen" % (b,) for b in edge]
            bare_screen = unpainted_fault(found[0])
            if bare_screen is not None:
                faults.append(bare_screen)
            if name in GROUND_OF:
                fault = ground_fault(play, *GROUND_OF[name])
                if fault is not None:
                    faults.append(fault)
            if drawn is not None:
                faults += shot_texts.faults(drawn, play.shape[1], play.shape[0], places)
                small = shot_texts.small(drawn)
                small_texts += len(small)
            else:
                faults.append("no record of its texts (%s)" % os.path.basename(record))
            failures += shown + len(low) + len(faults)
            line = "%s: %.1f%% of pixels drawn by other art; %d label pixels replaced, %d still shown%s; " % (
                name, 100.0 * changed.mean(), int(labels.sum()) - kept, kept, " (FAIL)" if shown else "")
            if texts:
                least = min(texts)
                line += "%d texts over pictures, least contrast %.1f:1 at %s" % (len(texts), least[0], least[1])
                if worst is None or least[0] < worst[0]:
                    worst = (least[0], name, least[1])
            else:
                line += "no text over pictures"
            for fault in faults:
                line += "\n    %s (FAIL)" % fault
            for ratio, box in low:
                line += "\n    contrast %.2f:1 below %.1f:1 in the box %s (FAIL)" % (ratio, MIN_CONTRAST, box)
            lines.append(line)
            paths.append(found[0])
            names.append(name)
    # The play set's puppy in each clip: on the sheet, with no other set to compare.
    clips = os.path.join(out, "pet-clips")
    if os.path.isdir(clips):
        for shot in sorted(f for f in os.listdir(clips) if f.endswith(".png")):
            paths.append(os.path.join(clips, shot))
            names.append("pet-clips/" + shot[:-4])
    if worst is not None:
        lines.append("least contrast of a text over a picture: %.1f:1 (%s at %s)" % worst)
    lines.append("texts smaller than the HUD's numbers: %d (in all shots)" % small_texts)
    lines.append("%d shots, %d failures" % (len(paths), failures))
    contact_sheet(paths, names, os.path.join(out, "contact.png"))
    report = "\n".join(lines) + "\n"
    open(os.path.join(out, "report.txt"), "w").write(report)
    sys.stdout.write(report)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
