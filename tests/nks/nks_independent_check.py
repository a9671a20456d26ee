#!/usr/bin/env python3
"""Reads an NKS sound file with Python's standard library and the msgpack package alone, and
checks it against a description of what it must hold.

    nks_independent_check.py FILE EXPECTED.json

The file must be a little-endian RIFF container of form type NIKS holding exactly the chunks
NISI, NICA, PLID and PCHK in this order, with even chunk offsets and zero pad bytes, each chunk's
data starting with the version word 01 00 00 00. The three msgpack payloads must each be exactly
one map with string keys and values of the key's type; they must equal the description's
"NISI", "PLID" and pages ("NICA": a page count and the slots that are not simply "unassigned",
keyed "page/slot"); the state must equal "PCHK". Prints "ok" or the first fault (exit code 1).
"""
import json
import struct
import sys

import msgpack

INFO_KEYS = {"author": str, "name": str, "comment": str, "vendor": str, "deviceType": str,
             "UUID": str, "uuid": str, "bankchain": list, "types": list, "modes": list}
SLOT_KEYS = {"id": int, "name": str, "section": str, "autoname": bool, "vflag": bool}


def fail(message):
    print(message)
    sys.exit(1)


def chunks_of(data):
    if len(data) < 12 or data[0:4] != b"RIFF" or data[8:12] != b"NIKS":
        fail("not a RIFF file of form NIKS")
    (size,) = struct.unpack_from("<I", data, 4)
    if size != len(data) - 8:
        fail("RIFF size %d, file size minus 8 is %d" % (size, len(data) - 8))
    chunks = []
    at = 12
    while at < len(data):
        if at % 2 != 0:
            fail("chunk at odd offset %d" % at)
        if at + 8 > len(data):
            fail("chunk header cut short at %d" % at)
        ident = data[at:at + 4].decode("latin-1")
        (length,) = struct.unpack_from("<I", data, at + 4)
        body = data[at + 8:at + 8 + length]
        if len(body) != length:
            fail("chunk %s claims %d bytes" % (ident, length))
        at += 8 + length
        if length % 2:
            if at >= len(data) or data[at] != 0:
                fail("chunk %s lacks its zero pad byte" % ident)
            at += 1
        chunks.append((ident, body))
    return chunks


def check_types(what, value, table):
    if not isinstance(value, dict):
        fail("%s is not a map" % what)
    for key, item in value.items():
        if not isinstance(key, str):
            fail("%s has a key that is no string: %r" % (what, key))
        if key not in table:
            fail("%s has an unknown key %r" % (what, key))
        wanted = table[key]
        # bool is an int in Python: keep the two apart.
        if wanted is int and isinstance(item, bool) or not isinstance(item, wanted):
            fail("%s key %r holds %r, not a %s" % (what, key, item, wanted.__name__))


def unpack(ident, payload):
    try:
        return msgpack.unpackb(payload, raw=False, strict_map_key=True)
    except Exception as error:  # ExtraData, FormatError, UnicodeDecodeError ...
        fail("%s payload does not decode as one msgpack value: %s" % (ident, error))


def main():
    data = open(sys.argv[1], "rb").read()
    expected = json.load(open(sys.argv[2], encoding="utf-8"))
    chunks = chunks_of(data)
    names = [ident for ident, _ in chunks]
    if names != ["NISI", "NICA", "PLID", "PCHK"]:
        fail("chunks %s" % names)
    bodies = dict(chunks)
    for ident, body in chunks:
        if body[0:4] != b"\x01\x00\x00\x00":
            fail("%s does not start with the version word 1" % ident)

    info = unpack("NISI", bodies["NISI"][4:])
    check_types("NISI", info, INFO_KEYS)
    for key in ("bankchain", "modes"):
        if not all(isinstance(item, str) for item in info.get(key, [])):
            fail("NISI %s holds more than strings" % key)
    for entry in info.get("types", []):
        if not isinstance(entry, list) or not 1 <= len(entry) <= 2 or \
                not all(isinstance(item, str) for item in entry):
            fail("NISI type entry %r" % (entry,))
    if info != expected["NISI"]:
        fail("NISI %r, expected %r" % (info, expected["NISI"]))

    pages = unpack("NICA", bodies["NICA"][4:])
    if not isinstance(pages, dict) or list(pages.keys()) != ["ni8"] or \
            not isinstance(pages["ni8"], list):
        fail("NICA is not a map of one key ni8 holding an array")
    if len(pages["ni8"]) != expected["NICA"]["pages"]:
        fail("NICA holds %d pages" % len(pages["ni8"]))
    for p, page in enumerate(pages["ni8"]):
        if not isinstance(page, list) or len(page) != 8:
            fail("page %d is not an array of 8 slots" % p)
        for s, slot in enumerate(page):
            check_types("slot %d/%d" % (p, s), slot, SLOT_KEYS)
            want = expected["NICA"]["slots"].get("%d/%d" % (p, s), {"name": "unassigned"})
            if slot != want:
                fail("slot %d/%d is %r, expected %r" % (p, s, slot, want))

    plugin = unpack("PLID", bodies["PLID"][4:])
    check_types("PLID", plugin, {"VST.magic": int})
    if plugin != expected["PLID"]:
        fail("PLID %r, expected %r" % (plugin, expected["PLID"]))

    if bodies["PCHK"][4:] != expected["PCHK"].encode("utf-8"):
        fail("PCHK %r" % bodies["PCHK"][4:])
    print("ok")


if __name__ == "__main__":
    main()
