#!/usr/bin/env python3
"""Every caption of the window layouts is drawn over what takes its taps.

A caption is a text element named "caption" or "..._caption". Its centre
must lie inside a touch zone of its layout with the same anchor, or, for
the captions of list cells (drawn at a cell's place, hit by the window's
own test of a box), inside the box named for it below.

  check-layout-captions.py FOLDER                  check every level*.json
  check-layout-captions.py FOLDER --plant FILE:NAME
      move that caption 300 units right and down first: the check must
      report it (exit 0 when it does, 1 when it does not)
"""
import json
import pathlib
import sys

# Captions of list cells and the box their window hit-tests.
CELL_CAPTIONS = {
    ("level29.json", "caption"): "view",
    ("level30.json", "caption"): "view",
    ("level33.json", "coin_caption"): "coin_touch",
    ("level33.json", "ruby_caption"): "ruby_touch",
    ("level87.json", "coin_caption"): "coin_area",
    ("level87.json", "ruby_caption"): "ruby_area",
}


def inside(element, x, y):
    return (element["x"] <= x <= element["x"] + element.get("width", 0)
            and element["y"] <= y <= element["y"] + element.get("height", 0))


def faults(name, elements):
    found = []
    named = {e.get("name"): e for e in elements}
    zones = [e for e in elements if e.get("type") == "zone" and "x" in e]
    for caption in elements:
        label = caption.get("name", "")
        if caption.get("type") != "text" or not (label == "caption" or label.endswith("_caption")):
            continue
        x = caption["x"] + caption.get("width", 0) / 2
        y = caption["y"] + caption.get("height", 0) / 2
        anchor = caption.get("anchor")
        box = CELL_CAPTIONS.get((name, label))
        if box is not None:
            target = named.get(box)
            if target is None or not inside(target, x, y):
                found.append(f"{name}: caption {label} is not over its cell box {box}")
            continue
        if not any(z.get("anchor") == anchor and inside(z, x, y) for z in zones):
            found.append(f"{name}: caption {label} at ({x:g}, {y:g}) is over no touch zone")
    return found


def main(argv):
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != "--plant"):
        print(__doc__, file=sys.stderr)
        return 2
    folder = pathlib.Path(argv[1])
    plant = tuple(argv[3].split(":", 1)) if len(argv) == 4 else None
    layouts = sorted(folder.glob("level*.json"))
    if not layouts:
        print(f"no layouts in {folder}", file=sys.stderr)
        return 1
    found = []
    for path in layouts:
        elements = json.loads(path.read_text(encoding="utf-8")).get("elements", [])
        if plant is not None and plant[0] == path.name:
            for e in elements:
                if e.get("name") == plant[1]:
                    e["x"] += 300
                    e["y"] += 300
        found += faults(path.name, elements)
    for line in found:
        print(line)
    if plant is not None:
        reported = any(line.startswith(f"{plant[0]}: caption {plant[1]} ") for line in found)
        print("the planted caption was reported" if reported else "the planted caption went unnoticed")
        return 0 if reported else 1
    print(f"{len(layouts)} layouts: {len(found)} captions away from their zones")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
