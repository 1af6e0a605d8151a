#!/usr/bin/env python3
"""Counts the cards whose play-set picture is not their own.

    card-pictures.py [--list]

Every record of data/tables/ with a name and an icon (its "IconSprite" and
"IconAnimation", else its "Sprite" and "Animation") is a card some window
shows: an item, a crop, a collection card, a reward, a shop card. Its picture
in the play set is the entry of data/art/playart.json for the icon's sprite
and the first frame of that animation (data/sprites/<sprite>.json, or the
play set's own data/art/sprites/<sprite>.json). A card
shows none when its sprite has no description or the play set draws that
frame as a placeholder; it shares one when another card's entry draws the
same picture (the same package file and part of it, or the same symbol in
the same colour). The play set's tables are data/tables/ with the fields of
data/art/tables/ set over their records (by Id), as its build writes them. Prints the counts (and with --list each card); exits 0.
"""

import collections
import json
import os
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..")


def load(path):
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        return json.load(f)


def first_frame(sprite, animation):
    """The sprite description's first frame of the animation; None when
    the sprite or the animation does not exist."""
    path = os.path.join(ROOT, "data", "sprites", sprite + ".json")
    if not os.path.exists(path):
        path = os.path.join(ROOT, "data", "art", "sprites", sprite + ".json")
    if not os.path.exists(path):
        return None
    animations = load(path).get("animations", [])
    if animation >= len(animations):
        return None
    return sum(a.get("count", 1) for a in animations[:animation])


def picture_key(entry):
    """What an entry of the play set's table draws, without where it stands."""
    kept = {k: v for k, v in entry.items() if k in ("layers", "picture", "crop", "sheet", "symbol", "colour", "plate", "frame")}
    return json.dumps(kept, sort_keys=True)


def cards():
    found = []
    for name in sorted(os.listdir(os.path.join(ROOT, "data", "tables"))):
        if not name.endswith(".json"):
            continue
        table = load(os.path.join("data", "tables", name))
        patch = os.path.join(ROOT, "data", "art", "tables", name)
        changes = load(patch)["records"] if os.path.exists(patch) else {}
        for record in table.get("records", []) if isinstance(table, dict) else []:
            fields = dict(record.get("fields", {}))
            fields.update(changes.get(str(fields.get("Id")), {}))
            sprite = fields.get("IconSprite") or fields.get("Sprite")
            if not fields.get("Name") or not isinstance(sprite, str) or not sprite.endswith(".sprite"):
                continue
            animation = fields.get("IconAnimation") if fields.get("IconSprite") else fields.get("Animation")
            try:
                animation = int(animation or 0)
            except ValueError:
                animation = 0
            found.append((name[:-5], fields["Name"], os.path.basename(sprite)[:-7], animation))
    return found


def main():
    art = load(os.path.join("data", "art", "playart.json"))["sprites"]
    rows = []
    for table, name, sprite, animation in cards():
        frame = first_frame(sprite, animation)
        entry = art.get(sprite, {}).get(str(frame)) if frame is not None else None
        rows.append((table, name, sprite, animation, picture_key(entry) if entry is not None else None))
    # One card per table and name: a record listed twice is one card.
    rows = list({(r[0], r[1]): r for r in rows}.values())
    users = collections.defaultdict(set)
    for table, name, sprite, animation, key in rows:
        if key is not None:
            users[key].add(name)
    none = [r for r in rows if r[4] is None]
    shared = [r for r in rows if r[4] is not None and len(users[r[4]]) > 1]
    if "--list" in sys.argv:
        for table, name, sprite, animation, key in sorted(rows):
            state = "none" if key is None else ("shared with " + ", ".join(sorted(users[key] - {name}))
                                                if len(users[key]) > 1 else "own")
            print("%s: %s (%s, animation %d): %s" % (table, name, sprite, animation, state))
    print("%d cards: %d with a picture of their own, %d sharing one, %d showing none" % (
        len(rows), len(rows) - len(none) - len(shared), len(shared), len(none)))
    for table, name, sprite, animation, key in sorted(none):
        print("  none: %s %s (%s)" % (table, name, sprite))
    for table, name, sprite, animation, key in sorted(shared):
        print("  shared: %s %s with %s" % (table, name, ", ".join(sorted(users[key] - {name}))))
    return 0


if __name__ == "__main__":
    sys.exit(main())
