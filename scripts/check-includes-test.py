#!/usr/bin/env python3
"""Tests of scripts/check-includes.py on small trees of its own: two folders
of game/ that include each other through targets the graph allows are
refused, naming both includes; the same targets without the way back pass,
and so does a way back that only a test takes."""

import os
import subprocess
import sys
import tempfile

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check-includes.py")

# game/a holds a low and a high target with game/b between them: the graph
# holds, the folders game/a and game/b include each other once a file of
# the high one includes game/b.
LAYERS = """\
game_a_low   game/a/low
game_b       game/b       game_a_low   tests: game_a_high
game_a_high  game/a/high  game_b
"""


def run(files):
    with tempfile.TemporaryDirectory() as root:
        for path, text in {"cmake/layers.txt": LAYERS, **files}.items():
            os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(root, path), "w", encoding="utf-8") as out:
                out.write(text)
        done = subprocess.run([sys.executable, SCRIPT, "--root", root], capture_output=True, text=True)
        return done.returncode, done.stderr


def main():
    base = {
        "game/a/low/Low.h": "#pragma once\n",
        "game/b/B.h": '#pragma once\n#include "game/a/low/Low.h"\n',
        "game/a/high/High.h": "#pragma once\n",
    }
    failures = []

    def expect(name, files, code, *texts):
        got, errors = run(files)
        if got != code or any(text not in errors for text in texts):
            failures.append(f"{name}: exit {got} (wanted {code}), output:\n{errors}")

    expect("one way only", base, 0)
    expect("a test's way back", {**base, "game/b/tests/BTest.cpp": '#include "game/a/high/High.h"\n'}, 0)
    planted = {**base, "game/a/high/High.cpp": '#include "game/a/high/High.h"\n#include "game/b/B.h"\n'}
    expect("a planted pair", planted, 1, "game/a and game/b include each other",
           "game/a/high/High.cpp:2 includes game/b/B.h", "game/b/B.h:2 includes game/a/low/Low.h",
           "1 pair(s)")
    expect("a forbidden include beside it", {**planted, "game/a/low/Low.cpp": '#include "game/b/B.h"\n'}, 1,
           "game/a/low/Low.cpp:1: includes game/b/B.h: target game_a_low may not use target game_b")
    for failure in failures:
        print(failure, file=sys.stderr)
    if failures:
        return 1
    print("check-includes-test: 4 trees as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main())
