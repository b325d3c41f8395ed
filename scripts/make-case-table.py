#!/usr/bin/env python3
# Writes src/cli/file_names_case.inc: the table by which the command line compares file names
# without case under the Windows rules (src/cli/file_names.cpp, SavePaths).
#
# Windows compares names one UTF-16 unit at a time through its upper-case table, which follows
# Unicode's simple case mappings of the basic multilingual plane (the supplementary planes are not
# folded). The table here joins each such character with its upper- and lower-case form and with
# everything those join with, so that two names Windows takes for one are always one here. It may
# join a few more (the Kelvin sign with "k", which Wine joins too), which only costs such a name a
# " (2)". Each character maps to the smallest member of its group, written as runs
#   {first, last, step, delta}: every step-th character from first to last maps to itself + delta.
# Python's own Unicode database is the source; run again with a newer Python for a newer Unicode.
import pathlib
import unicodedata

PLANE = 0x10000
parent = list(range(PLANE))


def find(c):
    while parent[c] != c:
        parent[c] = parent[parent[c]]
        c = parent[c]
    return c


def join(a, b):
    a, b = find(a), find(b)
    if a != b:
        parent[max(a, b)] = min(a, b)


for c in range(PLANE):
    if 0xD800 <= c < 0xE000:
        continue
    for mapped in (chr(c).upper(), chr(c).lower()):
        # A mapping to several characters ("ß" to "SS") is a full mapping, not a simple one.
        if len(mapped) == 1 and ord(mapped) < PLANE:
            join(c, ord(mapped))

runs = []  # [first, last, step, delta]
for c in range(PLANE):
    delta = find(c) - c
    if delta == 0:
        continue
    if runs:
        first, last, step, run_delta = runs[-1]
        gap = c - last
        if run_delta == delta and gap in (1, 2) and (first == last or gap == step):
            runs[-1] = [first, c, gap, delta]
            continue
    runs.append([c, c, 1, delta])

out = pathlib.Path(__file__).resolve().parent.parent / "src/cli/file_names_case.inc"
lines = [
    "// Made by scripts/make-case-table.py from Unicode " + unicodedata.unidata_version
    + "; do not edit.\n"
]
lines += ["{0x%04X, 0x%04X, %d, %d},\n" % tuple(run) for run in runs]
out.write_text("".join(lines))
print(f"{out}: {len(runs)} runs")
