#!/usr/bin/env python3
"""Reads a CSV export of Benchware with Python's csv module: comment lines (#)
are passed over, the first row left is the header, every other row must hold two
numbers. Prints the header, then each row's numbers as repr() gives them (the
shortest text that reads back as the same double), one row a line."""
import csv
import sys

with open(sys.argv[1], newline="", encoding="utf-8") as f:
    rows = [r for r in csv.reader(line for line in f if not line.startswith("#"))]
header, data = rows[0], rows[1:]
print("\t".join(header))
for r in data:
    if len(r) != 2:
        sys.exit("row of %d fields: %r" % (len(r), r))
    print(repr(float(r[0])), repr(float(r[1])))
