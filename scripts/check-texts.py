#!/usr/bin/env python3
"""Every text table says what English says, in its own language, and fits.

For each table besides English (data/texts/texts_XX.json):
  - it holds every key of the English table;
  - no text equals the English one, unless data/texts/same-as-english.json
    keeps that key for that language, with its reason, nor the English text
    of another key;
  - each text holds the placeholders ("%d", "%s", "%name%"), escapes ("#"
    and a letter, "|") and line breaks ("\\n", "/n", a line feed) of the
    English text, as many of each;
  - every character it uses is in the fonts its language draws with;
  - in the layouts, a text box named for a key (its name is the key, or the
    key and "_" and a suffix) holds that key's text at 960x640 and at 480x320:
    measured with the built fonts' glyph advances (the game's own measure),
    wrapped as the game wraps, shrunk as the game shrinks. A wrapped text
    must not need more lines than its box is high, nor hold a word wider
    than its box; a single-line text must fit its width, or, in a box that
    shrinks, not need to shrink below MIN_SHRINK of its size.

  check-texts.py TEXTS GUI FONTS LARKTOOL         check (exit 0 when all pass)
  check-texts.py TEXTS GUI FONTS LARKTOOL --plant KIND:LANG:KEY
      plant one fault first (KIND: english, placeholder, overflow, glyph);
      exit 0 when the check reports it, 1 when it goes unnoticed

TEXTS is data/texts, GUI data/gui, FONTS the built data's fonts folder (its
.cod and .bsprite files), LARKTOOL the built larktool (it dumps the fonts).
"""
import collections
import json
import pathlib
import re
import subprocess
import sys

# The language index of each table (the game's order) and the smallest
# share of its size a shrinking text may be drawn at before it is unreadable.
LANGUAGES = {"en": 0, "fr": 1, "sp": 2, "it": 3, "de": 4, "br": 5, "jp": 6, "kr": 7, "sc": 8, "ru": 9}
MIN_SHRINK = 0.6

# Placeholders, escapes and line breaks, as the game reads them.
TOKEN = re.compile(r"%[A-Za-z]+%|%[0-9]*[dsifu]|%[0-9]|#[Ff]..|#[CcPp].|#[Dd]...|#[Tt][0-9]*|#[A-Za-z]"
                   r"|\||\\n|/n|\n")
NO_BREAK = set("!?:;%$-+0123456789")


def tokens(text):
    return collections.Counter(TOKEN.findall(text))


def load_table(path):
    entries = json.loads(path.read_text(encoding="utf-8"))["texts"]
    return {e["key"]: e["text"] for e in entries}


class Font:
    """One built font: advances per code point and its line height."""

    def __init__(self, folder, name, larktool):
        def dump(ext):
            out = subprocess.run([larktool, "font" if ext == "cod" else "sprite", "dump",
                                  str(folder / f"{name}.{ext}")], capture_output=True, check=True, text=True)
            return json.loads(out.stdout)

        cod = dump("cod")
        sprite = dump("bsprite")
        # Glyph i is frame i / 255's module i % 255: the frames in turn.
        placed = [module for frame in sprite["frames"]
                  for module in sprite["frameModules"][frame["first"]:frame["first"] + frame["count"]]]
        self.advance = {code: sprite["modules"][p["module"]]["width"]
                        for code, p in zip(cod["codes"], placed)}
        self.space = cod["spaceWidth"]
        self.spacing = cod["charSpacing"]
        self.line = cod["lineHeight"] + cod["lineSpacing"]

    def width(self, c):
        return (self.space if c == " " else self.advance.get(ord(c), 0)) + self.spacing


def skip_escape(text, i):
    """Index past the escape whose '#' is before i, and whether it breaks the line."""
    if i >= len(text):
        return i, False
    command = text[i]
    i += 1
    if command in "Ff":
        return min(i + 2, len(text)), False
    if command in "CcPp":
        return min(i + 1, len(text)), False
    if command in "Dd":
        return min(i + 3, len(text)), False
    if command in "Tt":
        while i < len(text) and text[i].isdigit():
            i += 1
        return i, False
    return i, command in "Nn"


def single_line_widths(text, font):
    """The width of each line of a text drawn without wrapping."""
    widths = [0]
    i = 0
    while i < len(text):
        c = text[i]
        i += 1
        if c == "\n":
            widths.append(0)
            continue
        if c == "|":
            continue
        if c == "#":
            i, brk = skip_escape(text, i)
            if brk:
                widths.append(0)
            continue
        widths[-1] += font.width(c)
    return widths


# Chinese and Japanese write without spaces: as the game's wrap does, a line
# may break between two of their characters, but not before closing marks and
# small kana nor after opening brackets. Korean breaks at its spaces.
WIDE_NO_BREAK_BEFORE = set("\u3001\u3002\uFF0C\uFF0E\uFF01\uFF1F\uFF1A\uFF1B\uFF09\u300D\u300F\u3011\u3009"
                           "\u300B\u3015\u2026\u30FC\u30FB\uFF5E\u3005\u3041\u3043\u3045\u3047\u3049\u3063"
                           "\u3083\u3085\u3087\u308E\u30A1\u30A3\u30A5\u30A7\u30A9\u30C3\u30E3\u30E5\u30E7"
                           "\u30EE\u30F5\u30F6")
WIDE_NO_BREAK_AFTER = set("\uFF08\u300C\u300E\u3010\u3008\u300A\u3014")


def is_wide(c):
    o = ord(c)
    return 0x2E80 <= o <= 0x9FFF or 0xF900 <= o <= 0xFAFF or 0xFF00 <= o <= 0xFFEF


def wide_break(previous, c):
    if previous is None or not (is_wide(c) or is_wide(previous)):
        return False
    return c not in WIDE_NO_BREAK_BEFORE and previous not in WIDE_NO_BREAK_AFTER


def wrap(text, font, max_width, any_character):
    """Lines of a wrapped text and whether one of them is wider than the box."""
    lines = 0
    width = 0.0
    break_at = 0
    may_break = False
    space_seen = False
    too_wide = False
    previous = None  # the last character that takes room on this line
    i = 0
    while i < len(text):
        c = text[i]
        at = i
        i += 1
        line_break = c == "\n"
        escape = c == "#"
        if escape:
            i, line_break = skip_escape(text, i)
        if any_character and not space_seen:
            break_at = i
            may_break = True
        if line_break:
            lines += 1
            width = 0.0
            space_seen = False
            may_break = False
            previous = None
            continue
        if escape:
            continue
        if c in " |":
            previous = None
            if c == " ":
                width += font.width(" ")
            if i < len(text) and text[i] in NO_BREAK:
                continue
            if width < max_width or not may_break:
                break_at = i
                space_seen = True
                may_break = True
            else:
                i = break_at
                lines += 1
                width = 0.0
                space_seen = False
                may_break = False
            continue
        if width > 0 and wide_break(previous, c):
            break_at = at
            may_break = True
        previous = c
        w = font.width(c)
        width += w
        if may_break and width >= max_width:
            # Breaking before this character reads it again on the next line.
            before = break_at == at
            i = break_at
            lines += 1
            width = 0.0 if before else w
            space_seen = False
            may_break = False
            previous = None
        elif width > max_width + 0.5:
            too_wide = True
    return lines + 1, too_wide


def shown(key, text):
    """The text as the game holds it: line break marks become line feeds."""
    if "STR_ABOUT" in key:
        return text
    return text.replace("/n", "\n").replace("\\n", "\n")


def box_faults(lang, key, text, box, fonts, scale_of_language):
    found = []
    slot = box.get("font", 0)
    size = box.get("size", 1000) / 1000.0
    text = shown(key, text)
    for screen, high_res in (("960x640", True), ("480x320", False)):
        font = fonts[(lang, slot)]
        # The big slot keeps its language's scale only on high-resolution screens.
        scale = size * (scale_of_language[lang] if slot != 2 or high_res else 1.0)
        where = f"{box['file']}: {box['name']} at {screen}"
        if box.get("wrap"):
            lines, too_wide = wrap(text, font, box["width"] / scale, lang == "sc")
            if lines * font.line * scale > box["height"] + 0.5:
                found.append(f"{where}: {lines} lines, {lines * font.line * scale:.0f} high in a "
                             f"box {box['height']} high")
            if too_wide:
                found.append(f"{where}: a word is wider than the box ({box['width']})")
            continue
        widths = single_line_widths(text, font)
        natural = max(widths) * scale
        shrink = 1.0
        if natural > box["width"]:
            if not box.get("shrink"):
                found.append(f"{where}: {natural:.0f} wide in a box {box['width']} wide")
                continue
            shrink = box["width"] / natural
            if shrink < MIN_SHRINK:
                found.append(f"{where}: shrinks to {shrink:.2f} of its size to fit {box['width']}")
        height = len(widths) * font.line * scale * shrink
        if height > box["height"] + 0.5 and len(widths) > 1:
            found.append(f"{where}: {len(widths)} lines, {height:.0f} high in a box {box['height']} high")
    return found


def named_for(name, key):
    return name == key or name.startswith(key + "_") or name.endswith("_" + key)


# A key the game's code draws into a layout element: Text("KEY") ... kElement
# in a window's source, with the element's and the window's layout indexes
# among the constants of its .cpp and .h ("kTitle = 3", "kPhoneLayout = 50").
CODE_BINDING = re.compile(r'Text(?:OrKey)?\("(STR_[A-Z0-9_]+ ?)"\)[^;]{0,40}?\b(k[A-Z][A-Za-z0-9]*)\b')
CONSTANT = re.compile(r"\b(k[A-Z][A-Za-z0-9]*)\s*=\s*(\d+)\b")


def text_boxes(gui, sources, keys):
    """Text boxes by the key they show: boxes named for a key, and boxes the
    game's code fills with a key."""
    layouts = {}
    for path in sorted(gui.glob("level*.json")):
        layouts[path.name] = json.loads(path.read_text(encoding="utf-8")).get("elements", [])
    found = {}
    for file, elements in layouts.items():
        for index, e in enumerate(elements):
            if e.get("type") != "text" or "width" not in e:
                continue
            name = e.get("name", "")
            key = name if name in keys else None
            if key is None and "_" in name:
                head = name.rsplit("_", 1)[0]
                key = head if head in keys else None
            if key is not None:
                found[(key, file, index)] = dict(e, file=file)
    for cpp in sorted(sources.glob("**/*.cpp")):
        if "tests" in cpp.parts:
            continue
        text = cpp.read_text(encoding="utf-8", errors="replace")
        bindings = [b for b in CODE_BINDING.findall(text) if b[0] in keys]
        if not bindings:
            continue
        header = cpp.with_suffix(".h")
        if header.exists():
            text += header.read_text(encoding="utf-8", errors="replace")
        constants = dict(CONSTANT.findall(text))
        windows = sorted({int(v) for k, v in constants.items() if "Layout" in k})
        for key, element in bindings:
            if element not in constants:
                continue
            index = int(constants[element])
            candidates = []
            for window in windows:
                elements = layouts.get(f"level{window + 1}.json", [])
                if index < len(elements):
                    e = elements[index]
                    if e.get("type") == "text" and "width" in e and not e.get("name", "").startswith("unused"):
                        candidates.append((f"level{window + 1}.json", e))
            # Of a window's several layouts, the one naming the box for the
            # key is the one meant.
            named = [c for c in candidates if named_for(c[1].get("name", ""), key)]
            for file, e in named or candidates:
                found[(key, file, index)] = dict(e, file=file)
    boxes = collections.defaultdict(list)
    for (key, _, _), box in sorted(found.items(), key=lambda item: item[0]):
        boxes[key].append(box)
    return boxes


# What the report of each kind of planted fault says.
PLANT_MARKS = {"english": "is the English text", "placeholder": " has [", "overflow": " at ",
               "glyph": "characters its fonts lack"}


def plant_fault(kind, tables, english, lang, key):
    if kind == "english":
        tables[lang][key] = english[key]
    elif kind == "placeholder":
        tables[lang][key] = TOKEN.sub("", tables[lang][key], count=1)
    elif kind == "overflow":
        tables[lang][key] = " ".join([tables[lang][key]] * 6)
    elif kind == "glyph":
        tables[lang][key] += " \u2603"
    else:
        raise SystemExit(f"unknown fault kind {kind}")


def main(argv):
    if len(argv) not in (5, 7) or (len(argv) == 7 and argv[5] != "--plant"):
        print(__doc__, file=sys.stderr)
        return 2
    texts, gui, fonts_folder, larktool = (pathlib.Path(a) for a in argv[1:5])
    plant = argv[6].split(":", 2) if len(argv) == 7 else None
    english = load_table(texts / "texts_en.json")
    keep = json.loads((texts / "same-as-english.json").read_text(encoding="utf-8"))["keep"]
    tables = {lang: load_table(texts / f"texts_{lang}.json") for lang in LANGUAGES if lang != "en"}

    templates = json.loads((texts.parent / "tables" / "languagetemplate.json").read_text(encoding="utf-8"))
    scale_of_language = {}
    font_names = {}
    for record in templates["records"]:
        f = record["fields"]
        lang = next((k for k, v in LANGUAGES.items() if v == f["Language"]), None)
        if lang is None:
            continue
        scale_of_language[lang] = f["FontScale"]
        for slot, field in ((0, "Font0Name"), (1, "Font1Name"), (2, "Font4Name")):
            font_names[(lang, slot)] = pathlib.Path(f[field]).stem
    loaded = {}
    fonts = {}
    for where, name in font_names.items():
        if name not in loaded:
            loaded[name] = Font(fonts_folder, name, larktool)
        fonts[where] = loaded[name]

    def faults_of(tables):
        return table_faults(english, keep, tables, boxes, fonts, scale_of_language)

    boxes = text_boxes(gui, pathlib.Path(__file__).resolve().parent.parent / "game", english.keys())
    found = faults_of(tables)
    if plant is not None:
        # Only what the planted fault adds counts, and only of its kind.
        before = set(found)
        plant_fault(plant[0], tables, english, plant[1], plant[2])
        added = [line for line in faults_of(tables) if line not in before]
        for line in added:
            print(line)
        reported = any(line.startswith(f"texts_{plant[1]}.json: {plant[2]}") and PLANT_MARKS[plant[0]] in line
                       for line in added)
        print("the planted fault was reported" if reported else "the planted fault went unnoticed")
        return 0 if reported else 1
    for (key, _, _), line in sorted(too_small_for_english(english, boxes, fonts, scale_of_language).items()):
        print(f"note: the English {key} does not fit its box either, translations not measured there: {line}")
    for line in found:
        print(line)
    print(f"{len(tables)} tables, {len(english)} keys, {sum(len(b) for b in boxes.values())} text boxes: "
          f"{len(found)} faults")
    return 1 if found else 0


def too_small_for_english(english, boxes, fonts, scale_of_language):
    """Boxes the English text itself overflows, with why: a fault of the
    layout, against which no translation can be judged."""
    notes = {}
    for key, key_boxes in boxes.items():
        for box in key_boxes:
            lines = box_faults("en", key, english[key], box, fonts, scale_of_language)
            if lines:
                notes[(key, box["file"], box["name"])] = lines[0]
    return notes


def table_faults(english, keep, tables, boxes, fonts, scale_of_language):
    found = []
    too_small = too_small_for_english(english, boxes, fonts, scale_of_language)
    # English left in place of a text, under another key's English.
    english_of = {}
    for key, text in english.items():
        english_of.setdefault(text, key)
    for key, entry in keep.items():
        if key not in english:
            found.append(f"same-as-english.json: {key} is no key of the English table")
        if not entry.get("reason"):
            found.append(f"same-as-english.json: {key} gives no reason")
    for lang, table in tables.items():
        name = f"texts_{lang}.json"
        kept = {k for k, e in keep.items() if lang in e.get("languages", [])}
        for key, source in english.items():
            if key not in table:
                found.append(f"{name}: {key} is missing")
                continue
            text = table[key]
            if text == source and key not in kept:
                found.append(f"{name}: {key} is the English text {source!r}")
            elif text != source and text in english_of and len(text) > 3:
                found.append(f"{name}: {key} is the English text of {english_of[text]} {text!r}")
            if text != source and key in kept:
                found.append(f"{name}: {key} is kept as English but differs from it")
            if tokens(text) != tokens(source):
                found.append(f"{name}: {key} has {sorted(tokens(text).elements())}, English "
                             f"{sorted(tokens(source).elements())}")
            unknown = sorted({c for c in shown(key, text) if c not in " \n|" and ord(c) >= 32
                              and all(ord(c) not in fonts[(lang, s)].advance for s in (0, 1, 2))})
            if unknown:
                found.append(f"{name}: {key} uses characters its fonts lack: {''.join(unknown)}")
            for box in boxes.get(key, []):
                if (key, box["file"], box["name"]) in too_small:
                    continue
                found += [f"{name}: {key}: {line}" for line in box_faults(lang, key, text, box, fonts,
                                                                            scale_of_language)]
    return found


if __name__ == "__main__":
    sys.exit(main(sys.argv))
