#!/usr/bin/env python3
"""Checks that a test program runs each test its sources define exactly once.

Usage: ListedOnce.py <compile_commands.json> <program> <source>...

Each source must be a translation unit of its own in the compilation database,
so that it compiles with the meaning it has alone (no batch, no wrapper). Reads the TEST, TEST_F and TEST_P lines of the sources and the program's
--gtest_list_tests. A plain or fixture test must be listed exactly once under
its suite; a parameterised one at least once under each instantiation, and no
name may be listed twice. A test the program lists twice, or does not list at
all, means the build compiled a source twice or not at all: a source must build
into its program exactly as it reads.
"""
import collections
import json
import re
import subprocess
import sys

DEFINITION = re.compile(r"^\s*(TEST|TEST_F|TEST_P)\s*\(\s*(\w+)\s*,\s*(\w+)\s*\)", re.M)


def defined(sources):
    """(macro, suite, name) of every test the sources define, with its file."""
    tests = []
    for source in sources:
        with open(source, encoding="utf-8") as text:
            for macro, suite, name in DEFINITION.findall(text.read()):
                tests.append((macro, suite, name, source))
    return tests


def listed(program):
    """Every "Suite.Name" the program lists, in order (repeats kept)."""
    output = subprocess.run([program, "--gtest_list_tests"], check=True,
                            capture_output=True, text=True).stdout
    names = []
    suite = None
    for line in output.splitlines():
        entry = line.split("#", 1)[0].rstrip()
        if not entry:
            continue
        if not entry.startswith(" "):
            suite = entry
        else:
            names.append(suite + entry.strip())
    return names


def faults(tests, names):
    counts = collections.Counter(names)
    out = [f"listed {n} times: {name}" for name, n in counts.items() if n > 1]
    for macro, suite, name, source in tests:
        if macro == "TEST_P":
            # Listed as <instantiation>/<suite>.<name>/<parameter's name or index>.
            pattern = re.compile(rf"^(\w+/)?{suite}\.{name}/\w+$")
            if not any(pattern.match(listed_name) for listed_name in counts):
                out.append(f"not listed: {suite}.{name} ({source})")
        elif counts[f"{suite}.{name}"] == 0:
            out.append(f"not listed: {suite}.{name} ({source})")
    return out


def not_own_units(database, sources):
    with open(database, encoding="utf-8") as text:
        units = {entry["file"] for entry in json.load(text)}
    return [f"not a unit of its own: {source}" for source in sources if source not in units]


def main():
    database, program, sources = sys.argv[1], sys.argv[2], sys.argv[3:]
    tests = defined(sources)
    problems = not_own_units(database, sources) + faults(tests, listed(program))
    for problem in problems:
        print(problem)
    print(f"{program}: {len(tests)} tests in {len(sources)} sources, {len(problems)} faults")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
