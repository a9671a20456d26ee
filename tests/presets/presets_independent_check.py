#!/usr/bin/env python3
"""Reads a preset database with Python's own sqlite3 module, apart from the library that wrote it.

Usage: presets_independent_check.py <database> <tree path>|<name>|<format> ...

Each further argument is one preset the database must hold: its folder's tree path ("\\Local\\Sub",
without the trailing backslash the file stores), its name and its format id. The file must hold
exactly these presets, pass SQLite's integrity check and carry the schema version 1 in its
user_version. Exits 0 when all holds, 1 (with the differences on standard error) otherwise.
"""
import sqlite3
import sys


def tree_path(key):
    # The stored key ends in a backslash; the root "\\" keeps its only one.
    return key[:-1] if len(key) > 1 and key.endswith("\\") else key


def main(argv):
    if len(argv) < 2:
        print(__doc__, file=sys.stderr)
        return 2
    expected = set()
    for argument in argv[2:]:
        parts = argument.split("|")
        if len(parts) != 3:
            print("bad expected row: %r" % argument, file=sys.stderr)
            return 2
        expected.add((parts[0], parts[1], int(parts[2])))

    connection = sqlite3.connect("file:%s?mode=ro" % argv[1], uri=True)
    try:
        problems = []
        if connection.execute("PRAGMA integrity_check").fetchone()[0] != "ok":
            problems.append("integrity check failed")
        version = connection.execute("PRAGMA user_version").fetchone()[0]
        if version != 1:
            problems.append("user_version %d" % version)
        found = set()
        for key, name, preset_format in connection.execute(
                "SELECT path, name, format FROM presets"):
            if not key.endswith("\\"):
                problems.append("path without trailing backslash: %r" % key)
            found.add((tree_path(key), name, preset_format))
        for row in sorted(expected - found):
            problems.append("missing: %r" % (row,))
        for row in sorted(found - expected):
            problems.append("unexpected: %r" % (row,))
    finally:
        connection.close()
    for problem in problems:
        print(problem, file=sys.stderr)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
