#!/usr/bin/env python3
"""Shows that a move of code between files changed no function.

Extracts every function body (with its declarator: the text from the end of
the statement before it to its opening brace) from the C++ sources of two
revisions, whitespace normalised and comments dropped, and compares the two
collections as multisets. A body found more often in one revision than in
the other is listed with where it is. Exits 0 when both hold the same
bodies, 1 otherwise.

  scripts/compare-bodies.py BEFORE [AFTER] [-- PATH...]

BEFORE and AFTER are git revisions (AFTER defaults to the working tree);
PATHs limit both sides to those folders (the whole project by default).
"""

import collections
import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".cc", ".cpp")
# A brace block after one of these words holds declarations, not statements:
# its inside is searched for functions in turn.
SCOPE = re.compile(r"(?:^|[\s;}])(namespace(?:\s+[\w:]+)?|class\s+[^;{}()]*|struct\s+[^;{}()]*|union\s+[^;{}()]*|"
                   r"enum(?:\s+class|\s+struct)?\s*[^;{}()]*|extern\s+\"C\\?\"?\s*)\s*$")
AGGREGATE = re.compile(r"(=|\breturn|\[\]|,|\()\s*$")


def strip(text):
    """The text without comments, preprocessor lines and literals' contents
    (kept as empty quotes, so braces inside them count for nothing)."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c == "#":
            # A preprocessor line, with its continuations.
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    i += 1
                i += 1
            continue
        if c == "/" and text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
            continue
        if c == "/" and text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            out.append(" ")
            continue
        if c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            body = text[i:end + len(delimiter) + 2] if end >= 0 else text[i:]
            out.append('R"' + str(hash(body) & 0xFFFFFFFF) + '"')
            i = n if end < 0 else end + len(delimiter) + 2
            continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            literal = text[i:j + 1]
            # A digit separator (1'000, 0xFF'FF) is no literal: the word
            # before it starts with a digit.
            word = i
            while word > 0 and (text[word - 1].isalnum() or text[word - 1] == "_"):
                word -= 1
            if c == "'" and word < i and text[word].isdigit():
                out.append(c)
                i += 1
                continue
            out.append(literal)
            i = j + 1
            continue
        if c == "\n":
            line_start = True
        elif not c.isspace():
            line_start = False
        out.append(c)
        i += 1
    return "".join(out)


def blank_literals(text):
    """Literals replaced by placeholders of their own length, so braces and
    semicolons inside them are not seen by the block scan."""
    return re.sub(r'"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'', lambda m: "_" * len(m.group(0)), text)


def normalise(text):
    return " ".join(text.split())


def functions(text):
    """(declarator, body) of every function defined in `text` (stripped)."""
    scan = blank_literals(text)
    found = []

    def walk(start, end):
        i = start
        head = start  # where the current declaration began
        while i < end:
            c = scan[i]
            if c in ";}":
                head = i + 1
                i += 1
            elif c == "{":
                close = matching(i)
                before = scan[head:i]
                if SCOPE.search(" " + before):
                    walk(i + 1, close)
                elif re.search(r"\)[^()]*$", before, re.S) or re.search(r"\)\s*(?::.*)?$", before, re.S) or \
                        "operator" in before:
                    if not AGGREGATE.search(before):
                        found.append((normalise(text[head:i]), normalise(text[i:close + 1])))
                i = close + 1
                # A definition ends at its closing brace; `} x;` of a type goes on.
                head = i
            else:
                i += 1

    def matching(i):
        depth = 0
        for j in range(i, len(scan)):
            if scan[j] == "{":
                depth += 1
            elif scan[j] == "}":
                depth -= 1
                if depth == 0:
                    return j
        return len(scan) - 1

    walk(0, len(scan))
    return found


def git(*args):
    return subprocess.run(["git", *args], capture_output=True, text=True, check=True).stdout


def sources(revision, paths):
    """{path: text} of the C++ sources of `revision` (None: the working tree)."""
    if revision is None:
        names = git("ls-files", "--", *paths).split("\n")
        return {name: open(name, encoding="utf-8", errors="replace").read()
                for name in names if name.endswith(SOURCE_SUFFIXES) and os.path.exists(name)}
    names = git("ls-tree", "-r", "--name-only", revision, "--", *paths).split("\n")
    names = [name for name in names if name.endswith(SOURCE_SUFFIXES)]
    # One cat-file process for all of them.
    process = subprocess.run(["git", "cat-file", "--batch"], input=("\n".join(f"{revision}:{n}" for n in names) + "\n").encode(),
                             capture_output=True, text=False, check=True)
    data = process.stdout
    texts = {}
    position = 0
    for name in names:
        header_end = data.index(b"\n", position)
        size = int(data[position:header_end].split()[2])
        texts[name] = data[header_end + 1:header_end + 1 + size].decode("utf-8", errors="replace")
        position = header_end + 1 + size + 1
    return texts


def collect(texts):
    bodies = collections.Counter()
    where = collections.defaultdict(list)
    for name, text in texts.items():
        for declarator, body in functions(strip(text)):
            key = declarator + " " + body
            bodies[key] += 1
            where[key].append(name)
    return bodies, where


def main(argv):
    paths = []
    if "--" in argv:
        cut = argv.index("--")
        argv, paths = argv[:cut], argv[cut + 1:]
    if not 1 <= len(argv) <= 2:
        print(__doc__, file=sys.stderr)
        return 2
    os.chdir(git("rev-parse", "--show-toplevel").strip())
    before, after = argv[0], argv[1] if len(argv) == 2 else None
    old_texts, new_texts = sources(before, paths), sources(after, paths)
    old, old_where = collect(old_texts)
    new, new_where = collect(new_texts)
    gone = old - new
    added = new - old
    print(f"{before}: {len(old_texts)} sources, {sum(old.values())} function bodies")
    print(f"{after or 'working tree'}: {len(new_texts)} sources, {sum(new.values())} function bodies")
    for title, counter, places in (("only before", gone, old_where), ("only after", added, new_where)):
        for key, count in sorted(counter.items(), key=lambda item: sorted(places[item[0]])):
            shown = key if len(key) <= 160 else key[:157] + "..."
            print(f"{title} ({count}x, in {', '.join(sorted(set(places[key])))}): {shown}")
    if gone or added:
        print(f"compare-bodies: {sum(gone.values())} bodies only before, {sum(added.values())} only after")
        return 1
    print("compare-bodies: the same function bodies on both sides")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
