#!/usr/bin/env python3
"""Where a build's time went, from ninja's log (BUILD/.ninja_log).

usage: scripts/build-costs.py [BUILD] [--top N]

Prints the seconds of each kind of step (library, test and benchmark objects,
links, generated data), the targets whose objects took longest, and the
slowest single steps. The log keeps each output's latest run; one command
with several outputs is counted once. Seconds are wall time of each step, so
a step run beside others on a loaded machine counts longer than alone.
"""

import argparse
import collections
import os
import sys


def read_log(path):
    """(start, end) in ms -> outputs of that step, for the latest run of each output."""
    latest = {}
    with open(path) as log:
        for line in log:
            if line.startswith("#"):
                continue
            fields = line.rstrip("\n").split("\t")
            if len(fields) != 5:
                continue
            start, end, _, output, _ = fields
            latest[output] = (int(start), int(end))
    steps = collections.defaultdict(list)
    for output, span in latest.items():
        steps[span].append(output)
    return steps


def target_of(output):
    """The CMake target an object belongs to (its CMakeFiles/<target>.dir folder)."""
    if "CMakeFiles/" in output and ".dir/" in output:
        return output.split("CMakeFiles/", 1)[1].split(".dir/", 1)[0]
    return None


def kind_of(output):
    name = os.path.basename(output)
    in_tests = "/tests/" in "/" + output
    in_bench = "/bench/" in "/" + output
    if name.endswith(".o"):
        return "test objects" if in_tests else "benchmark objects" if in_bench else "library objects"
    if name.endswith(".gch"):
        return "precompiled headers"
    if name.endswith(".a"):
        return "archives"
    if "/data/" in "/" + output or "testsounds/" in output:
        return "generated data"
    if name.endswith(".ninja") or "cmake." in name:
        return "cmake"
    if "." not in name or name.endswith(".so"):
        return "test links" if in_tests else "benchmark links" if in_bench else "program links"
    return "other"


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("build", nargs="?", default="build-test")
    parser.add_argument("--top", type=int, default=20)
    args = parser.parse_args()
    path = os.path.join(args.build, ".ninja_log")
    if not os.path.exists(path):
        sys.exit(f"no {path}: build first")
    steps = read_log(path)

    kinds = collections.Counter()
    kind_steps = collections.Counter()
    targets = collections.Counter()
    target_steps = collections.Counter()
    slowest = []
    for (start, end), outputs in steps.items():
        seconds = (end - start) / 1000.0
        first = sorted(outputs)[0]
        kind = kind_of(first)
        kinds[kind] += seconds
        kind_steps[kind] += 1
        target = target_of(first)
        if target is not None and first.endswith(".o"):
            targets[target] += seconds
            target_steps[target] += 1
        slowest.append((seconds, first))

    total = sum(kinds.values())
    print(f"{len(steps)} steps, {total:.0f} s in all")
    for kind, seconds in kinds.most_common():
        print(f"  {seconds:8.1f} s {100 * seconds / total:5.1f}%  {kind_steps[kind]:5} {kind}")
    print(f"\nTargets by the seconds of their objects (top {args.top}):")
    for target, seconds in targets.most_common(args.top):
        print(f"  {seconds:8.1f} s  {target_steps[target]:4} objects  {target}")
    print(f"\nSlowest steps (top {args.top}):")
    for seconds, output in sorted(slowest, reverse=True)[: args.top]:
        print(f"  {seconds:8.1f} s  {output}")


if __name__ == "__main__":
    main()
