#!/usr/bin/env python3
"""Reads the controller pages a plug-in sent to an NKS host (the msgpack bytes of message 34)
with the msgpack package alone, and checks them against a description of what they must hold.

    nks_pages_check.py PAYLOAD EXPECTED.json

The payload must be exactly one msgpack map {"ni8": [page, ...]}, each page an array of 8 slot
maps with string keys and values of the key's type. EXPECTED holds the page count and the slots
that are not simply "unassigned", keyed "page/slot": {"pages": N, "slots": {"0/0": {...}}}.
Prints "ok" or the first fault (exit code 1). The slot types and the decoding are those of the
NKS sound-file reader beside it (tests/nks/nks_independent_check.py).
"""
import json
import os
import sys

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "nks"))
from nks_independent_check import SLOT_KEYS, check_types, fail, unpack  # noqa: E402


def main():
    payload = open(sys.argv[1], "rb").read()
    expected = json.load(open(sys.argv[2], encoding="utf-8"))
    pages = unpack("pages", payload)
    if not isinstance(pages, dict) or list(pages.keys()) != ["ni8"] or \
            not isinstance(pages["ni8"], list):
        fail("the pages are not a map of one key ni8 holding an array")
    if len(pages["ni8"]) != expected["pages"]:
        fail("%d pages, expected %d" % (len(pages["ni8"]), expected["pages"]))
    for p, page in enumerate(pages["ni8"]):
        if not isinstance(page, list) or len(page) != 8:
            fail("page %d is not an array of 8 slots" % p)
        for s, slot in enumerate(page):
            check_types("slot %d/%d" % (p, s), slot, SLOT_KEYS)
            want = expected["slots"].get("%d/%d" % (p, s), {"name": "unassigned"})
            if slot != want:
                fail("slot %d/%d is %r, expected %r" % (p, s, slot, want))
    print("ok")


if __name__ == "__main__":
    main()
