#!/usr/bin/env python3
"""Turns the window layouts' flat faces into framed sprite boxes.

The faces a player taps or reads as a control (the colour boxes a touch
zone names as its normal or pressed look, the buttons' looks the windows
draw themselves) and the windows' panels become "frame" elements of the
interface's frames (data/sprites/ui_faces.json): a button face of the
nearest of its colours, a button with its symbol where no caption is
written on it, a panel, a coin or a ruby. Shades, rules, strips and bars'
fills stay flat. Elements keep their places in the layout, so their
numbers do not change.

  layout-faces.py FOLDER           convert every level*.json in place
  layout-faces.py FOLDER --count   only count the zones' faces by kind
"""
import colorsys
import json
import pathlib
import sys

# The frames of ui_faces.json.
FACE = {"green": 0, "red": 2, "blue": 4, "gold": 6, "wood": 8, "grey": 10, "purple": 12}
PANEL, DARK_PANEL = 14, 15
SYMBOL_BUTTON = {"close": 20, "okay": 22, "next": 24, "back": 26, "plus": 28, "rotate": 36, "sell": 38, "home": 40,
                 "gift": 42, "collect": 44, "world": 46, "people": 48, "menu": 50}
SYMBOL_FRAMES = {f + down for f in SYMBOL_BUTTON.values() for down in (0, 1)}
COIN, RUBY, ARROW = 30, 31, 32
BUTTON_BORDER, PANEL_BORDER = 14, 24

PANEL_WORDS = ("panel", "frame", "backdrop", "background", "body", "bubble", "plate", "cell", "show_all",
               "message_back", "hint_bar", "page_look", "column_look", "strip_look")


def rgba(colour):
    value = int(colour[1:], 16)
    return (value >> 16 & 255) / 255, (value >> 8 & 255) / 255, (value & 255) / 255, (value >> 24 & 255)


def hue_face(colour):
    r, g, b, _ = rgba(colour)
    h, s, v = colorsys.rgb_to_hsv(r, g, b)
    h *= 360
    if s < 0.18:
        return "grey"
    if 65 <= h < 170:
        return "green"
    if 170 <= h < 255:
        return "blue"
    if 255 <= h < 330:
        return "purple"
    if h < 15 or h >= 330:
        return "red"
    return "gold" if v > 0.7 else "wood"


def symbol_of(name):
    words = name.lower()
    for token, symbol in (("close", "close"), ("cancel", "close"), ("exit", "close"), ("ok", "okay"),
                          ("accept", "okay"), ("confirm", "okay"), ("next", "next"), ("forward", "next"),
                          ("back", "back"), ("prev", "back"), ("plus", "plus"), ("add", "plus"),
                          ("buy", "plus"), ("rotate", "rotate"), ("sell", "sell"), ("home", "home"), ("gift", "gift"),
                          ("collect", "collect"), ("world", "world"), ("community", "people"),
                          ("facebook", "people"), ("weibo", "people"), ("friends", "people"), ("menu", "menu")):
        if token in words.split("_"):
            return symbol
    return None


def inside(outer, x, y):
    return (outer["x"] <= x <= outer["x"] + outer.get("width", 0)
            and outer["y"] <= y <= outer["y"] + outer.get("height", 0))


def captioned(elements, box):
    """A text, or a sprite that is no face, drawn over the box's middle."""
    for e in elements:
        if e is box or e.get("type") not in ("text", "sprite") or "x" not in e or e.get("visible") is False:
            continue
        if e.get("anchor") != box.get("anchor"):
            continue
        w, h = e.get("width", 0), e.get("height", 0)
        if inside(box, e["x"] + w / 2, e["y"] + h / 2):
            return True
    return False


def to_frame(e, frame, border):
    kept = {k: ("frame" if k == "type" else v) for k, v in e.items()
            if k in ("name", "type", "id", "x", "y", "width", "height", "colour", "visible", "anchor", "stretch")}
    e.clear()
    e.update(kept)
    e["frame"] = frame  # a border the element had goes with its old frame
    if border:
        e["border"] = border


def face_frame(elements, e, zone, down):
    base = zone if zone is not None else e
    symbol = symbol_of(base.get("name", "")) or symbol_of(e.get("name", ""))
    w, h = e.get("width", 0), e.get("height", 0)
    if symbol and not captioned(elements, e) and h > 0 and w / h <= 2.3:
        return SYMBOL_BUTTON[symbol] + down, 0
    colour = e.get("colour", "#FFFFFFFF")
    if rgba(colour)[3] < 0xF0 and max(rgba(colour)[:3]) < 0.3:
        return DARK_PANEL, BUTTON_BORDER
    return FACE[hue_face(colour)] + down, BUTTON_BORDER


def convert(elements):
    by_name = {e["name"]: e for e in elements if "name" in e}
    by_id = {e["id"]: e for e in elements if "id" in e}
    done = set()
    for zone in elements:
        if zone.get("type") != "zone":
            continue
        for key in ("normal", "pressed"):
            ref = zone.get(key)
            e = by_name.get(ref) if isinstance(ref, str) else by_id.get(ref)
            if e is None or e.get("type") not in ("colour", "frame") or id(e) in done:
                continue
            down = 1 if key == "pressed" and zone.get("normal") != zone.get("pressed") else 0
            if "down" in e.get("name", "") or "pressed" in e.get("name", ""):
                down = 1
            frame, border = face_frame(elements, e, zone, down)
            # A framed face already made keeps its frame unless it gains its symbol.
            if e["type"] == "frame" and not (e.get("frame", 0) < PANEL and frame in SYMBOL_FRAMES):
                continue
            to_frame(e, frame, border)
            done.add(id(e))
    for e in elements:
        if e.get("type") != "colour" or id(e) in done:
            continue
        name = e.get("name", "")
        w, h = e.get("width", 0), e.get("height", 0)
        r, g, b, alpha = rgba(e.get("colour", "#FFFFFFFF"))
        if name.endswith(("_look", "_button")) and not any(word in name for word in PANEL_WORDS):
            frame, border = face_frame(elements, e, None, 1 if "pressed" in name else 0)
            to_frame(e, frame, border)
        elif name.endswith(("coin_mark", "coin_icon")):
            to_frame(e, COIN, 0)
        elif name.endswith(("ruby_mark", "ruby_icon")):
            to_frame(e, RUBY, 0)
        elif name.endswith("_arrow"):
            to_frame(e, ARROW, 0)
        elif (any(word in name for word in PANEL_WORDS) and "cover" not in name and alpha >= 0x90
              and w >= 100 and h >= 56 and not (w >= 960 and h >= 640)):
            light = 0.3 * r + 0.59 * g + 0.11 * b > 0.5
            grey = colorsys.rgb_to_hsv(r, g, b)[1] < 0.15 and not light
            frame = PANEL if light else FACE["grey"] if grey else DARK_PANEL
            to_frame(e, frame, PANEL_BORDER if frame != FACE["grey"] else BUTTON_BORDER)
        else:
            continue
        done.add(id(e))
    return len(done)


def count(folder):
    kinds = {}
    for path in sorted(folder.glob("level*.json")):
        elements = json.loads(path.read_text())["elements"]
        by_name = {e["name"]: e for e in elements if "name" in e}
        by_id = {e["id"]: e for e in elements if "id" in e}
        for zone in elements:
            if zone.get("type") != "zone":
                continue
            faces = [by_name.get(r) if isinstance(r, str) else by_id.get(r)
                     for r in (zone.get("normal"), zone.get("pressed")) if r is not None]
            faces = [f for f in faces if f is not None]
            if not faces:
                continue
            kind = "colour" if any(f["type"] == "colour" for f in faces) else faces[0]["type"]
            kinds[kind] = kinds.get(kind, 0) + 1
    return kinds


def element_text(e, indent, width):
    """One element as the layouts write them: members on a line up to the width, then on the next."""
    parts = [json.dumps(k) + ": " + json.dumps(v, separators=(", ", ": ")) for k, v in e.items()]
    lines, line = [], "{"
    for i, part in enumerate(parts):
        piece = part + ("," if i < len(parts) - 1 else "}")
        if line == "{":
            line += piece
        elif indent + len(line) + 1 + len(piece) <= width:
            line += " " + piece
        else:
            lines.append(line)
            line = " " * (indent + 1) + piece
    lines.append(line)
    return "\n".join(lines)


def spans(text):
    """Where each element's object starts and ends in the file's text."""
    decoder = json.JSONDecoder()
    at = text.index("[", text.index('"elements"')) + 1
    out = []
    while True:
        while text[at] in " \t\r\n,":
            at += 1
        if text[at] == "]":
            return out
        _, end = decoder.raw_decode(text, at)
        out.append((at, end))
        at = end


def main(argv):
    if len(argv) not in (2, 3) or (len(argv) == 3 and argv[2] != "--count"):
        print(__doc__, file=sys.stderr)
        return 2
    folder = pathlib.Path(argv[1])
    print("zones with faces, by their faces' kind:", count(folder))
    if len(argv) == 3:
        return 0
    changed = 0
    for path in sorted(folder.glob("level*.json")):
        text = path.read_text()
        layout = json.loads(text)
        before = json.dumps(layout["elements"])
        n = convert(layout["elements"])
        if not n:
            continue
        changed += n
        # Only the changed elements are written again; the rest keep their text.
        old = json.loads(before)
        # Files written an element a line keep that; the others wrap at 120.
        width = 120 if max(len(line) for line in text.splitlines()) <= 120 else 10000
        for (start, end), was, now in reversed(list(zip(spans(text), old, layout["elements"]))):
            if was != now:
                indent = start - text.rfind("\n", 0, start) - 1
                text = text[:start] + element_text(now, indent, width) + text[end:]
        path.write_text(text)
    print("elements turned into frames:", changed)
    print("after:", count(folder))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
