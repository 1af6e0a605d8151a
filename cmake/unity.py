#!/usr/bin/env python3
"""Groups each target's C++ sources into unity files (cmake/Lark.cmake).

Most of a compile is spent on the same headers and their inline code, once
per source; a unity file includes several sources so that work is done once
for all of them. Two sources may share a unity file only when neither
declares a file-local function or variable (anonymous namespace, `static`,
namespace-scope constants, enumerators, test macros' names) that the other
names at all, since in one translation unit an overload of the same name
could be picked without a word; and when neither declares a type or alias
the other declares otherwise. Any other mix-up of names fails to compile
rather than compiling differently. Sources with using-directives at
namespace scope go last in their file, and share it only with sources
whose directives are the same; one with a `#define`, or one that cannot be
read, compiles alone.

Usage: unity.py MANIFEST OUT_DIR OUT_CMAKE
MANIFEST holds lines "target<TAB>source"; sources are absolute paths.
OUT_CMAKE sets, per target, LARK_UNITY_<target> to
"unity file,source,source|unity file,..." with the unity files under
OUT_DIR, which cmake/Lark.cmake writes.
"""

import os
import re
import sys

# A group stays small enough that an edit recompiles little and a build on
# many cores keeps its parallelism.
MAX_SOURCES = 12
MAX_LINES = 4000
# Test sources are short and compile unoptimized, and most of their time is
# the inline code of the headers they share (the assertions' templates, the
# fixtures' types), generated once per group: a test target's groups are
# larger. Doubling them took a tenth off the compile of a large test target.
MAX_TEST_SOURCES = 24
MAX_TEST_LINES = 6000

TOKEN = re.compile(r"[A-Za-z_]\w*|::|\d[\w.']*|\S")
KEYWORDS = {
    "alignas", "auto", "bool", "char", "class", "const", "constexpr", "consteval", "constinit", "double",
    "enum", "explicit", "extern", "final", "float", "friend", "inline", "int", "long", "mutable", "namespace",
    "noexcept", "operator", "override", "short", "signed", "static", "struct", "template", "thread_local",
    "typedef", "typename", "union", "unsigned", "using", "virtual", "void", "volatile", "wchar_t", "decltype",
    "requires", "concept", "static_assert", "sizeof", "nullptr", "true", "false", "default", "delete",
    "return", "this", "new", "public", "private", "protected",
}


def strip(text):
    """The text without comments, literals and preprocessor lines; the
    names #define'd; whether a directive other than #include/#pragma/#if
    family appeared."""
    out = []
    defines = []
    i = 0
    n = len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":
            end = i
            while True:
                end = text.find("\n", end)
                if end < 0:
                    end = n
                    break
                if text[end - 1] == "\\":
                    end += 1
                    continue
                break
            directive = text[i:end]
            m = re.match(r"#\s*define\s+(\w+)", directive)
            if m:
                defines.append(m.group(1))
            out.append("\n" * directive.count("\n"))
            i = end
            continue
        line_start = False
        if c == "\n":
            line_start = True
            out.append(c)
            i += 1
        elif text.startswith("//", i):
            end = text.find("\n", i)
            i = n if end < 0 else end
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            i = n if end < 0 else end + 2
            out.append(" ")
        elif c == "R" and i + 1 < n and text[i + 1] == '"' and (i == 0 or not (text[i - 1].isalnum() or
                                                                                text[i - 1] == "_")):
            open_paren = text.find("(", i + 2)
            delimiter = text[i + 2:open_paren]
            end = text.find(")" + delimiter + '"', open_paren)
            i = n if end < 0 else end + len(delimiter) + 2
            out.append(' "" ')
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c:
                j += 2 if text[j] == "\\" else 1
            i = j + 1
            out.append(' "" ')
        else:
            out.append(c)
            i += 1
    return "".join(out), defines


def skip_angles(tokens, i):
    """The index after the template argument list opening at tokens[i]."""
    depth = 0
    while i < len(tokens):
        t = tokens[i]
        if t in "<":
            depth += 1
        elif t == ">":
            depth -= 1
            if depth == 0:
                return i + 1
        elif t in ("(", "{", ";"):
            return i
        i += 1
    return i


class Scanner:
    def __init__(self, tokens):
        self.tokens = tokens
        self.names = set()
        self.types = set()
        self.aliases = {}
        self.directives = set()

    def declared(self, statement, ended_by):
        """Records the names a namespace-scope statement declares."""
        t = list(statement)
        # Attributes say nothing of the name.
        while True:
            try:
                k = next(k for k in range(len(t) - 1) if t[k] == "[" and t[k + 1] == "[")
            except StopIteration:
                break
            end = k + 2
            while end + 1 < len(t) and not (t[end] == "]" and t[end + 1] == "]"):
                end += 1
            t = t[:k] + t[end + 2:]
        while t and t[0] == "template":
            t = t[skip_angles(t, 1):]
        while t and t[0] in ("inline", "static", "extern", "constexpr", "const", "constinit", "thread_local",
                             "typename"):
            if t[0] == "extern":
                return  # declares what another file defines
            t = t[1:]
        if not t or "operator" in t:
            return
        head = t[0]
        if head in ("using", "namespace") and len(t) > 2 and t[2] == "=":
            # The same alias twice is allowed; another meaning of the name is not.
            self.aliases[t[1]] = " ".join(t[3:])
            return
        if head == "using":
            if len(t) > 1 and t[1] == "namespace":
                self.directives.add(" ".join(t[2:]))
            else:
                idents = [x for x in t if re.match(r"[A-Za-z_]\w*$", x)]
                if idents:
                    self.aliases[idents[-1]] = " ".join(t)
            return
        if head == "namespace":
            return
        if head == "typedef":
            idents = [x for x in t if re.match(r"[A-Za-z_]\w*$", x) and x not in KEYWORDS]
            if idents:
                self.aliases[idents[-1]] = " ".join(t)
            return
        if head in ("class", "struct", "union", "enum"):
            k = 1
            if head == "enum" and k < len(t) and t[k] in ("class", "struct"):
                k += 1
            while k < len(t) and t[k] == "alignas":
                k += 1
            if k < len(t) and re.match(r"[A-Za-z_]\w*$", t[k]):
                # `class X;` only declares; `class X x;` defines a variable too.
                if ended_by == "{" or (k + 1 < len(t) and t[k + 1] not in (";",)):
                    if not (k + 1 < len(t) and t[k + 1] == "::"):
                        self.types.add(t[k])
            return
        if re.match(r"[A-Z][A-Z0-9_]*$", head) and len(t) > 1 and t[1] == "(":
            # A macro: the test macros name a fixture or a type; the others
            # (TEST, BENCHMARK) make names of their own that are unique.
            args = [x for x in t[2:] if re.match(r"[A-Za-z_]\w*$", x)]
            if head.startswith(("MATCHER", "ACTION")) and args:
                self.names.add(args[0])
            elif head.startswith(("INSTANTIATE_", "TYPED_TEST_SUITE", "REGISTER_")) and args:
                self.names.add(head + ":" + "_".join(args[:2]))
            return
        # A function or a variable: the name before the first "(", "=", "{",
        # "[" or ";" outside template arguments, unless it is qualified.
        depth = 0
        for k, x in enumerate(t):
            if x == "<" and k > 0 and re.match(r"[A-Za-z_]\w*$", t[k - 1]):
                depth += 1
            elif x == ">" and depth > 0:
                depth -= 1
            elif depth == 0 and x in ("(", "=", "{", "[", ";", ":", ","):
                if k == 0:
                    return
                name = t[k - 1]
                if name == "operator" or (k > 1 and t[k - 2] in ("operator", "~")):
                    return
                if not re.match(r"[A-Za-z_]\w*$", name) or name in KEYWORDS:
                    return
                if k > 1 and t[k - 2] == "::":
                    return
                self.names.add(name)
                return
        # `T name;` or `T name{...}`.
        if re.match(r"[A-Za-z_]\w*$", t[-1]) and t[-1] not in KEYWORDS and len(t) > 1:
            self.names.add(t[-1])

    def enum_body(self, i):
        """Records the enumerators of an unscoped enum body at tokens[i] ('{')."""
        depth = 0
        expect = True
        while i < len(self.tokens):
            x = self.tokens[i]
            if x in ("{", "(", "["):
                depth += 1
                if depth == 1:
                    expect = True
            elif x in ("}", ")", "]"):
                depth -= 1
                if depth == 0:
                    return i + 1
            elif depth == 1 and x == ",":
                expect = True
            elif depth == 1 and expect and re.match(r"[A-Za-z_]\w*$", x):
                self.names.add(x)
                expect = False
            i += 1
        return i

    def skip_block(self, i):
        depth = 0
        while i < len(self.tokens):
            x = self.tokens[i]
            if x == "{":
                depth += 1
            elif x == "}":
                depth -= 1
                if depth == 0:
                    return i + 1
            i += 1
        return i

    def scan(self):
        tokens = self.tokens
        statement = []
        i = 0
        while i < len(tokens):
            x = tokens[i]
            if x == "}":  # the end of a namespace
                statement = []
                i += 1
            elif x == ";":
                self.declared(statement, ";")
                statement = []
                i += 1
            elif x == "{":
                if statement[:1] == ["namespace"] or statement[:2] == ["extern", '""']:
                    statement = []
                    i += 1
                    continue
                self.declared(statement, "{")
                if "enum" in statement[:3] and "class" not in statement[:3] and "struct" not in statement[:3]:
                    i = self.enum_body(i)
                else:
                    i = self.skip_block(i)
                # `struct X {...} x;` and `int a[] = {...};` go on to their
                # ";"; a function body ends the statement.
                typed = any(k in statement for k in ("class", "struct", "union", "enum", "="))
                if typed:
                    rest = []
                    while i < len(tokens) and tokens[i] not in (";", "{", "}"):
                        rest.append(tokens[i])
                        i += 1
                    if i < len(tokens) and tokens[i] == ";":
                        if rest:
                            self.declared(["int"] + rest, ";")
                        i += 1
                statement = []
            else:
                statement.append(x)
                i += 1
        return self


def read_source(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        text = f.read()
    stripped, defines = strip(text)
    tokens = TOKEN.findall(stripped)
    scanner = Scanner(tokens).scan()
    idents = {t for t in tokens if re.match(r"[A-Za-z_]\w*$", t)}
    return {
        "names": scanner.names,
        "types": scanner.types,
        "aliases": scanner.aliases,
        "idents": idents,
        "directives": frozenset(scanner.directives),
        "alone": bool(defines),
        "lines": text.count("\n") + 1,
    }


def clash(a, b):
    """Whether two sources cannot share a unity file. A file-local function
    or variable must not be named in the other at all: an overload of the
    same name could be picked silently. A type or an alias only must not be
    declared by the other as something else; any other mix-up of such names
    fails to compile instead of compiling differently."""
    if a["names"] & b["idents"] or b["names"] & a["idents"]:
        return True
    if a["types"] & (b["types"] | set(b["aliases"])) or b["types"] & set(a["aliases"]):
        return True
    for name, meaning in a["aliases"].items():
        if name in b["aliases"] and b["aliases"][name] != meaning:
            return True
    return False


def is_test_source(path):
    return "/tests/" in path.replace(os.sep, "/")


def group(sources, info):
    groups = []
    for source in sources:
        s = info[source]
        if s["alone"]:
            continue
        if is_test_source(source):
            max_sources, max_lines = MAX_TEST_SOURCES, MAX_TEST_LINES
        else:
            max_sources, max_lines = MAX_SOURCES, MAX_LINES
        for g in groups:
            if len(g["sources"]) >= max_sources or g["lines"] + s["lines"] > max_lines:
                continue
            # Using-directives reach the sources after theirs: only sources
            # with the same ones follow each other.
            if s["directives"] and g["directives"] and s["directives"] != g["directives"]:
                continue
            if any(clash(s, info[o]) for o in g["sources"]):
                continue
            g["sources"].append(source)
            g["lines"] += s["lines"]
            g["directives"] = g["directives"] or s["directives"]
            break
        else:
            groups.append({"sources": [source], "lines": s["lines"], "directives": s["directives"]})
    # A group of one compiles as it is.
    return [g for g in groups if len(g["sources"]) > 1]


def main():
    manifest, out_dir, out_cmake = sys.argv[1:4]
    targets = {}
    order = []
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            line = line.rstrip("\n")
            if not line:
                continue
            target, source = line.split("\t")
            if target not in targets:
                targets[target] = []
                order.append(target)
            targets[target].append(source)
    info = {}
    lines = []
    for target in order:
        sources = targets[target]
        for source in sources:
            if source not in info:
                try:
                    info[source] = read_source(source)
                except OSError:
                    info[source] = {
                        "names": set(), "types": set(), "aliases": {}, "idents": set(), "directives": frozenset(),
                        "alone": True, "lines": 0
                    }
        entries = []
        for n, g in enumerate(group(sources, info)):
            path = os.path.join(out_dir, target, "unity_%d.cpp" % n)
            ordered = [s for s in g["sources"] if not info[s]["directives"]] + \
                      [s for s in g["sources"] if info[s]["directives"]]
            entries.append(",".join([path] + ordered))
        lines.append('set(LARK_UNITY_%s "%s")\n' % (target, "|".join(entries)))
    with open(out_cmake, "w", encoding="utf-8") as f:
        f.write("".join(lines))


if __name__ == "__main__":
    main()
