#!/usr/bin/env bash
# Times larktool against reference tools on the same generated data, in one
# run, interleaved round by round so a busy machine slows both alike:
#   lib create / lib extract   against tar cf / tar xf (2,000 files, 200 MiB)
#   solid lib extract          against tar --lzma -xf (2,000 text files), with the packed sizes
#   lzma pack / unpack         against xz --format=lzma
#   db build / db dump         against Python's json load plus dump, 25k-200k records
#   entity build / dump        against the same in Python
# Prints each median time, the ratio (reference time / ours: above 1 is faster)
# and our peak memory (/usr/bin/time -v). A second larktool given as
# BASE=path/to/larktool is timed too, for before-and-after figures. ONLY=
# takes a list of the parts to run (lib, lzma, lzmalib, db, entity; all by
# default).
#
#   scripts/compare-tools.sh [BUILD_DIR] [WORK_DIR]
# BUILD_DIR defaults to build-release (configured and built here, Release, -j3).
set -euo pipefail
cd "$(dirname "$0")/.."

BUILD=${1:-build-release}
WORK=${2:-/tmp/lark-compare}
if [ ! -x "$BUILD/tools/larktool/larktool" ]; then
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DLARK_BUILD_TESTS=OFF
  cmake --build "$BUILD" -j 3 --target larktool
fi
mkdir -p "$WORK"
# The interpreter itself, not a version manager's wrapper script around it.
PYTHON=$(python3 -c 'import sys; print(sys.executable)')

exec "$PYTHON" - "$(realpath "$BUILD/tools/larktool/larktool")" "$(realpath "$WORK")" "${BASE:-}" "${ROUNDS:-3}" "${ONLY:-}" <<'EOF'
import json, os, random, shutil, statistics, subprocess, sys, time

ours, work, base, rounds = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
only = set(sys.argv[5].replace(",", " ").split())
def part(name):
    return not only or name in only
py = sys.executable
tools = [("ours", ours)] + ([("base", os.path.realpath(base))] if base else [])

def run(cmd, cwd=None, out=subprocess.DEVNULL):
    """Wall time of one run, its CPU seconds (children included) and peak resident memory in MiB."""
    t = time.perf_counter()
    p = subprocess.run(["/usr/bin/time", "-v"] + cmd, cwd=cwd, stdout=out, stderr=subprocess.PIPE, text=True)
    elapsed = time.perf_counter() - t
    if p.returncode != 0:
        sys.exit("failed: %s ...\n%s" % (" ".join(cmd[:4]), p.stderr[-2000:]))
    lines = p.stderr.splitlines()
    peak = next(int(l.split()[-1]) for l in lines if "Maximum resident set size" in l)
    cpu = sum(float(l.split()[-1]) for l in lines if "User time (seconds)" in l or "System time (seconds)" in l)
    return elapsed, cpu, peak / 1024.0

def compare(title, reference, candidates, prepare=None, per=None):
    """reference and candidates: (label, argv-maker) pairs; run interleaved `rounds` times."""
    times = {}
    cpus = {}
    peaks = {}
    for _ in range(rounds):
        for label, make in [reference] + candidates:
            if prepare: prepare()
            cmd, cwd, out = make()
            t, c, m = run(cmd, cwd, out)
            times.setdefault(label, []).append(t)
            cpus.setdefault(label, []).append(c)
            peaks[label] = max(peaks.get(label, 0), m)
    # Wall time as the median; CPU seconds as the best run, the least disturbed by a busy machine.
    ref = statistics.median(times[reference[0]])
    refcpu = min(cpus[reference[0]])
    line = "%-34s %-14s %8.3f s  cpu %7.3f s" % (title, reference[0], ref, refcpu)
    print(line)
    for label, _ in candidates:
        t = statistics.median(times[label])
        c = min(cpus[label])
        extra = "  %.2f us/record (cpu)" % (c / per * 1e6) if per else ""
        print("%-34s %-14s %8.3f s  cpu %7.3f s  ratio %.2fx  cpu ratio %.2fx  peak %.0f MiB%s" % (
            "", label, t, c, ref / t, refcpu / c if c > 0 else float("inf"), peaks[label], extra))
    sys.stdout.flush()

outdir = os.path.join(work, "x")
def clean_out():
    shutil.rmtree(outdir, ignore_errors=True)
    os.makedirs(outdir)

# ------------------------------------------------------------------ library
tree = os.path.join(work, "tree")
def library_part():
    if not os.path.isdir(tree):
        # Mostly small files and a few large ones (largest 16 MiB), 200 MiB in all.
        rng = random.Random(50)
        sizes = [rng.randint(4 << 10, 100 << 10) for _ in range(1990)]
        big = [16 << 20] + [rng.randint(6 << 20, 12 << 20) for _ in range(9)]
        sizes = [int(s * ((200 << 20) - sum(big)) / sum(sizes)) for s in sizes] + big
        rng.shuffle(sizes)
        for i, size in enumerate(sizes):
            folder = os.path.join(tree, "pack%02d" % (i % 20))
            os.makedirs(folder, exist_ok=True)
            with open(os.path.join(folder, "file%04d.bin" % i), "wb") as f:
                f.write(rng.randbytes(size))
    names = sorted(os.path.relpath(os.path.join(d, f), tree) for d, _, fs in os.walk(tree) for f in fs)
    largest = max(os.path.getsize(os.path.join(tree, n)) for n in names)
    total = sum(os.path.getsize(os.path.join(tree, n)) for n in names)
    print("library: %d files, %.0f MiB, largest entry %.2f MiB (peak memory goal: under %.1f MiB)"
          % (len(names), total / 2**20, largest / 2**20, 2 * largest / 2**20))
    listfile = os.path.join(work, "names.txt")
    with open(listfile, "w") as f:
        f.write("\n".join(names) + "\n")

    def lib_create(tool, suffix):
        return lambda: ([tool, "lib", "create", os.path.join(work, "out-%s.lib" % suffix)] + names, tree, None)

    compare("lib create (2,000 files)",
            ("tar cf", lambda: (["tar", "cf", os.path.join(work, "out.tar"), "-T", listfile], tree, None)),
            [(label, lib_create(tool, label)) for label, tool in tools])

    compare("lib extract (2,000 files)",
            ("tar xf", lambda: (["tar", "xf", os.path.join(work, "out.tar"), "-C", outdir], None, None)),
            [(label, (lambda tool=tool: ([tool, "lib", "extract", os.path.join(work, "out-ours.lib"), outdir], None, None)))
             for label, tool in tools],
            prepare=clean_out)

if part("lib"):
    library_part()

# --------------------------------------------------------------------- lzma
blob = os.path.join(work, "text.bin")
if part("lzma") and not os.path.exists(blob):
    rng = random.Random(7)
    words = ["town", "pet", "seed", "lark", "hollow", "harvest", "coin", "quest", "%d" % 1234]
    with open(blob, "w") as f:
        f.write(" ".join(rng.choice(words) for _ in range(4 << 20)))
if part("lzma"):
    compare("lzma pack (%.0f MiB text)" % (os.path.getsize(blob) / 2**20),
            ("xz", lambda: (["xz", "--format=lzma", "-6", "-c", blob], None, subprocess.DEVNULL)),
            [(label, (lambda tool=tool: ([tool, "lzma", "pack", blob, os.path.join(work, "text.lzma")], None, None)))
             for label, tool in tools])
    compare("lzma unpack",
            ("xz -d", lambda: (["xz", "--format=lzma", "-d", "-c", os.path.join(work, "text.lzma")], None, subprocess.DEVNULL)),
            [(label, (lambda tool=tool: ([tool, "lzma", "unpack", os.path.join(work, "text.lzma"),
                                          os.path.join(work, "text.out")], None, None)))
             for label, tool in tools])

# ------------------------------------------------------- LZMA-packed library
# 2,000 text files of one vocabulary (4 to 40 KiB), as a solid library and as
# tar --lzma. A larktool without solid libraries packs its entries one by one.
def lzma_library_part():
    ltree = os.path.join(work, "ltree")
    if not os.path.isdir(ltree):
        rng = random.Random(51)
        words = ["".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(rng.randint(2, 9)))
                 for _ in range(3000)]
        for i in range(2000):
            folder = os.path.join(ltree, "pack%02d" % (i % 20))
            os.makedirs(folder, exist_ok=True)
            size = rng.randint(4 << 10, 40 << 10)
            text, n = [], 0
            while n < size:
                w = words[min(int(rng.expovariate(1 / 300.0)), len(words) - 1)]
                text.append(w)
                n += len(w) + 1
            with open(os.path.join(folder, "file%04d.txt" % i), "w") as f:
                f.write(" ".join(text)[:size])
    lnames = sorted(os.path.relpath(os.path.join(d, f), ltree) for d, _, fs in os.walk(ltree) for f in fs)
    llist = os.path.join(work, "lnames.txt")
    with open(llist, "w") as f:
        f.write("\n".join(lnames) + "\n")
    ltar = os.path.join(work, "l.tar.lzma")
    if not os.path.exists(ltar):
        subprocess.run(["tar", "--lzma", "-cf", ltar, "-T", llist], cwd=ltree, check=True)
    libs = {}
    for label, tool in tools:
        lib = os.path.join(work, "l-%s.lib" % label)
        made = subprocess.run([tool, "lib", "create", lib, "--solid"] + lnames, cwd=ltree,
                              stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        if made.returncode != 0:
            subprocess.run([tool, "lib", "create", lib, "--lzma"] + lnames, cwd=ltree, check=True)
        libs[label] = lib
    print("lzma library: %d files, %.1f MiB; packed: tar %.1f MB" % (
        len(lnames), sum(os.path.getsize(os.path.join(ltree, n)) for n in lnames) / 2**20,
        os.path.getsize(ltar) / 1e6) + "".join(", %s %.1f MB (%.2f of tar's)" % (
        label, os.path.getsize(lib) / 1e6, os.path.getsize(lib) / os.path.getsize(ltar)) for label, lib in libs.items()))
    compare("lzma lib extract (2,000 files)",
            ("tar --lzma -xf", lambda: (["tar", "--lzma", "-xf", ltar, "-C", outdir], None, None)),
            [(label, (lambda tool=tool, label=label: ([tool, "lib", "extract", libs[label], outdir], None, None)))
             for label, tool in tools],
            prepare=clean_out)

if part("lzmalib"):
    lzma_library_part()

# ------------------------------------------------------------ record database
reference = "import json, sys; json.dump(json.load(open(sys.argv[1])), sys.stdout, indent=2)"

def db_json(count, path):
    rng = random.Random(count)
    records = []
    for i in range(count):
        kind = i % 5
        key = "record.%d.%s" % (i, rng.choice(["Level", "coins", "PetName", "save", "flag"]))
        if kind == 0:
            records.append({"key": key, "type": "int", "value": rng.randint(-10**6, 10**6)})
        elif kind == 1:
            records.append({"key": key, "type": "float", "value": rng.random() * 100})
        elif kind == 2:
            records.append({"key": key, "type": "string", "value": "text %d of the town" % rng.randint(0, 9999)})
        elif kind == 3:
            records.append({"key": key, "type": "blob", "hex": rng.randbytes(24).hex()})
        else:
            records.append({"key": key, "type": "db", "records": [
                {"key": "x", "type": "int", "value": i}, {"key": "name", "type": "string", "value": "pet%d" % i}]})
    with open(path, "w") as f:
        json.dump({"records": records}, f, indent=2)

for count in (25000, 50000, 100000, 200000) if part("db") else ():
    src = os.path.join(work, "db%d.json" % count)
    if not os.path.exists(src):
        db_json(count, src)
    out = os.path.join(work, "db%d.bin" % count)
    subprocess.run([ours, "db", "build", src, out], check=True)
    ref = ("python", lambda src=src: ([py, "-c", reference, src], None, subprocess.DEVNULL))
    compare("db build %dk records" % (count // 1000), ref,
            [(label, (lambda tool=tool, src=src, count=count: ([tool, "db", "build", src, out + "." + label], None, None)))
             for label, tool in tools], per=count)
    compare("db dump %dk records" % (count // 1000), ref,
            [(label, (lambda tool=tool: ([tool, "db", "dump", out], None, subprocess.DEVNULL))) for label, tool in tools],
            per=count)

# ------------------------------------------------------------ entity records
def entity_part():
    ent = os.path.join(work, "entities.json")
    count = 50000
    if not os.path.exists(ent):
        rng = random.Random(3)
        with open(ent, "w") as f:
            json.dump({"records": [{"tag": "WLEV", "fields": {"Id": i, "Threshold": rng.randint(0, 999),
                                                                "WaveIds": [rng.randint(0, 99) for _ in range(6)]}}
                                   for i in range(count)]}, f, indent=2)
    entbin = os.path.join(work, "entities.bin")
    subprocess.run([ours, "entity", "build", ent, entbin], check=True)
    ref = ("python", lambda: ([py, "-c", reference, ent], None, subprocess.DEVNULL))
    compare("entity build %dk records" % (count // 1000), ref,
            [(label, (lambda tool=tool: ([tool, "entity", "build", ent, entbin + "." + label], None, None)))
             for label, tool in tools], per=count)
    compare("entity dump %dk records" % (count // 1000), ref,
            [(label, (lambda tool=tool: ([tool, "entity", "dump", entbin], None, subprocess.DEVNULL))) for label, tool in tools],
            per=count)

if part("entity"):
    entity_part()
EOF
