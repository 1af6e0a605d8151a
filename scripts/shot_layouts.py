"""The window layouts as the play set builds them, for scripts/check-play-shots.py:
data/gui/NAME.json with the play set's own placements (data/art/layouts/NAME.json,
larktool layout build --patch) set over its elements; a null removes one."""

import json
import os


def layout(root, name):
    with open(os.path.join(root, "data", "gui", name + ".json")) as f:
        elements = json.load(f)["elements"]
    patch = os.path.join(root, "data", "art", "layouts", name + ".json")
    if os.path.exists(patch):
        with open(patch) as f:
            for index, changes in json.load(f)["elements"].items():
                element = elements[int(index)]
                for key, value in changes.items():
                    if value is None:
                        element.pop(key, None)
                    else:
                        element[key] = value
    return elements
