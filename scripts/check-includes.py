#!/usr/bin/env python3
"""Checks every #include "..." of the project against the dependency graph.

The graph is cmake/layers.txt (see its header). A file belongs to the target
whose folder holds it; it may include files of that target and of the targets
it depends on, transitively. A file under a tests/ folder may also include the
targets its target's tests use; a tests/ folder is included only by its own
target's tests. Test support (a target in a testing/ folder) is used only by
tests, benchmarks and other test support. Outside tests/ only the GL call
layer and the platform's GL code include GL or EGL headers. Every source file
must belong to a target. Exits 1 naming file, line and the target it may not use.

The game's folders are rooms too: no two folders of game/ (game/map,
game/online, ...) include each other, whatever targets they hold. Code of
game/A including a file of game/B and code of game/B one of game/A is
refused, naming one include of each way; tests, benchmarks and test support
(tests/, bench/ and testing/ folders) may use higher targets for their
fixtures and count for nothing here.

  check-includes.py [--root FOLDER]   (default: the project holding this script)
"""

import os
import re
import subprocess
import sys

SOURCE_SUFFIXES = (".h", ".hpp", ".inl", ".c", ".cc", ".cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
ANY_INCLUDE = re.compile(r'^\s*#\s*include\s+[<"]([^>"]+)[>"]')
# Headers that only some places may include outside tests/: GL and EGL stay
# behind the renderer's call layer and the platform's contexts, and only the
# renderer and the program that registers its driver name the GL backend.
RESTRICTED = [
    (re.compile(r"^(GLES2|GLES3|EGL|GL)/"), ("renderer/gl/GLCalls.cpp", "platform/gl/"), "a GL or EGL header"),
    (re.compile(r"^renderer/GLES20"), ("renderer/", "larkhollow/"), "the GL backend"),
]
# Folders with sources that are not part of any target's code.
IGNORED = ("build", ".git", "data/")
# The folder whose folders may not include each other, and the folders of
# test code that count for nothing there.
ROOMS = "game/"
TEST_FOLDERS = ("tests", "bench", "testing")


class Graph:
    def __init__(self, path):
        self.folders = {}  # target -> folder
        self.deps = {}  # target -> direct dependencies
        self.test_deps = {}  # target -> what its tests also use
        self.order = []
        self.errors = []
        for number, raw in enumerate(open(path, encoding="utf-8"), 1):
            line = raw.split("#", 1)[0].split()
            if not line:
                continue
            if len(line) < 2:
                self.errors.append(f"{path}:{number}: a target needs a folder")
                continue
            name, folder, rest = line[0], line[1].rstrip("/"), line[2:]
            deps, tests = rest, []
            if "tests:" in rest:
                cut = rest.index("tests:")
                deps, tests = rest[:cut], rest[cut + 1:]
            for dep in deps:
                if dep not in self.folders:
                    self.errors.append(f"{path}:{number}: {name} depends on {dep}, "
                                       "which is not listed above it")
            if name in self.folders:
                self.errors.append(f"{path}:{number}: {name} is listed twice")
            self.folders[name] = folder
            self.deps[name] = deps
            self.test_deps[name] = tests
            self.order.append(name)
        for name, tests in self.test_deps.items():
            for dep in tests:
                if dep not in self.folders:
                    self.errors.append(f"{path}: tests of {name} use {dep}, which is not a target")
        for name in self.order:
            for dep in self.deps[name]:
                if self.is_support(dep) and not self.is_support(name):
                    self.errors.append(f"{path}: {name} depends on the test support {dep}; "
                                       "only tests may use it (after \"tests:\")")
        # A folder inside another's belongs to a lower layer (the outer target
        # may use it), unless it is test support, which sits beside the tests
        # of the library it serves, or a layer built over the outer target
        # (which it uses); a file belongs to the innermost folder holding it.
        for a in self.order:
            for b in self.order:
                if a != b and self.folders[b].startswith(self.folders[a] + "/") and \
                        self.order.index(b) > self.order.index(a) and not self.is_support(b) and \
                        a not in self.deps[b]:
                    self.errors.append(f"{path}: the folder of {b} lies inside that of {a}, "
                                       "so it must be listed above it")

    def closure(self, names):
        seen, stack = set(), list(names)
        while stack:
            name = stack.pop()
            if name in seen or name not in self.deps:
                continue
            seen.add(name)
            stack.extend(self.deps[name])
        return seen

    def owner(self, path):
        """The target whose folder holds `path` most closely, or None."""
        best = None
        for name in self.order:
            folder = self.folders[name]
            if path == folder or path.startswith(folder + "/"):
                if best is None or len(folder) > len(self.folders[best]):
                    best = name
        return best

    def is_support(self, name):
        return self.folders[name].split("/")[-1] == "testing"

    def in_tests(self, path, name):
        # Benchmarks (bench/) see what the tests see: a GL context, the host.
        inside = path[len(self.folders[name]) + 1:]
        parts = inside.split("/")[:-1]
        return "tests" in parts or "bench" in parts


def project_files(root):
    listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard"],
                            cwd=root, capture_output=True, text=True)
    if listed.returncode == 0:
        return sorted(set(listed.stdout.split()))
    found = []
    for folder, dirs, files in os.walk(root):
        dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
        found += [os.path.relpath(os.path.join(folder, f), root) for f in files]
    return sorted(found)


def room(path):
    """The folder of game/ holding `path` ("game/map"), or None for a file
    outside them or in test code."""
    if not path.startswith(ROOMS):
        return None
    parts = path.split("/")
    if len(parts) < 3 or any(part in TEST_FOLDERS for part in parts[:-1]):
        return None
    return "/".join(parts[:2])


def room_pairs(includes):
    """Problems for each two folders of game/ that include each other;
    `includes` holds (path, line, included) of every include."""
    witness = {}
    for path, number, included in includes:
        a, b = room(path), included.split("/")[:2]
        b = "/".join(b) if included.startswith(ROOMS) and len(b) == 2 else None
        if a and b and a != b and (a, b) not in witness:
            witness[(a, b)] = f"{path}:{number} includes {included}"
    problems = []
    for (a, b), one in sorted(witness.items()):
        if a < b and (b, a) in witness:
            problems.append(f"{a} and {b} include each other: {one}; {witness[(b, a)]} "
                            "(move the shared part down or go through the game's session)")
    return problems


def main(argv):
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if argv[:1] == ["--root"] and len(argv) == 2:
        root = os.path.abspath(argv[1])
    elif argv:
        print(__doc__, file=sys.stderr)
        return 2
    graph = Graph(os.path.join(root, "cmake", "layers.txt"))
    problems = list(graph.errors)
    includes = []
    for path in project_files(root):
        if not path.endswith(SOURCE_SUFFIXES) or path.startswith(IGNORED):
            continue
        if not os.path.exists(os.path.join(root, path)):
            continue
        name = graph.owner(path)
        if name is None:
            problems.append(f"{path}: belongs to no target of cmake/layers.txt")
            continue
        testing = graph.in_tests(path, name) or graph.is_support(name)
        seen = graph.closure([name] + (graph.test_deps[name] if testing else []))
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as source:
            for number, line in enumerate(source, 1):
                any_match = ANY_INCLUDE.match(line)
                if any_match and not testing:
                    for pattern, places, what in RESTRICTED:
                        if pattern.match(any_match.group(1)) and not path.startswith(places):
                            problems.append(f"{path}:{number}: includes {any_match.group(1)}: "
                                            f"{what} is not for target {name}")
                match = INCLUDE.match(line)
                if not match:
                    continue
                included = os.path.normpath(match.group(1))
                includes.append((path, number, included))
                target = graph.owner(included)
                if target is None:
                    if "/" in included and os.path.exists(os.path.join(root, included)):
                        problems.append(f"{path}:{number}: includes {included}, which belongs to no target")
                    continue
                if target not in seen:
                    problems.append(f"{path}:{number}: includes {included}: target {name} may not use "
                                    f"target {target}")
                elif graph.in_tests(included, target) and (target != name or not testing):
                    problems.append(f"{path}:{number}: includes {included}: only the tests of "
                                    f"target {target} use its tests/ folder (shared helpers go to "
                                    "a testing/ target)")
    pairs = room_pairs(includes)
    for problem in problems + pairs:
        print(problem, file=sys.stderr)
    if problems or pairs:
        print(f"check-includes: {len(problems)} forbidden include(s), {len(pairs)} pair(s) of game/ "
              "folders that include each other; see cmake/layers.txt", file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
