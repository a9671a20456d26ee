#!/usr/bin/env python3
"""Writes preset files of every format around one state, from the published file layouts alone.

    preset_fixtures.py OUTDIR STATEFILE [PLUGIN_ID]

STATEFILE holds a whole-patch preset text (a .vzp file); PLUGIN_ID is the four-character id of
the plug-in the files belong to (default ZaRn). The files are built with Python's struct
module (and the msgpack package for the three msgpack chunks of the NKS file), independently of
the instrument's own code, so that the readers are tested against the layouts, not against
themselves. The output is the same on every run.

Into OUTDIR:
  plain.vzp           the state file, copied
  program.fxp         a VST2 program file: 60-byte header ("CcnK", byte count, "FPCh", ...), then
                      the state
  wrapped.vstpreset   a VST3 preset whose component state is a VST2 wrapper's: "VstW", a 16-byte
                      wrapper header and a 160-byte bank header, then the state
  plain.vstpreset     a VST3 preset whose component state is a 32-bit byte count and the state
                      (a VST3 preset's 32-character class id starts with the plug-in id in hex)
  both.vstpreset      as plain.vstpreset, with a controller state listed (and stored) first
  sound.nksf          an NKS sound file of the plug-in whose PCHK chunk holds the state
  foreign.nksf        the same for another plug-in ('Abcd')
  scale.tun           a [Tuning] section naming 128 distinct notes
  scale.expected      the 128 pitches of keys 0..127 in semitones, one per line
  preset.aupreset     an Audio Unit host's preset (a property list with the state in base64)
damaged:
  short.fxp           the first 59 bytes of program.fxp
  past-end.vstpreset  plain.vstpreset whose component entry points past the end of the file
  unterminated.tun    the tuning text cut in the middle of a line (no line break, no zero byte)
  cut.nksf            the first half of sound.nksf
  random.vzp          512 bytes from a seeded generator
  cut.vzp             the first half of the state's text
  overwritten.vzp     the state with 12 bytes of its text replaced by seeded random bytes
  overwritten.fxp     program.fxp around that state
  foreign.fxp         program.fxp with another plug-in's id ('Abcd')
  foreign.vstpreset   plain.vstpreset whose class id starts with another plug-in's id
  foreign-wrapped.vstpreset  wrapped.vstpreset whose wrapped bank names another plug-in

The C++ tests run it into a temporary folder of their own through PresetFileFixtures::make
(tests/presets/PresetFileFixtures.h); the interpreter with msgpack and this script's path come
from tests/CMakeLists.txt as ZARN_PYTHON_MSGPACK and ZARN_PRESET_FIXTURES_SCRIPT.
"""
import base64
import os
import random
import struct
import sys

import msgpack

FOREIGN_ID = 0x41626364  # 'Abcd'
# The rest of a class id after the plug-in id in hex, which a VST3 preset's class id starts with.
CLASS_ID_TAIL = "6B2D767A5A61726E56535433"


def class_id(plugin_id):
    return ("%08X" % plugin_id + CLASS_ID_TAIL).encode("ascii")


def fxp(state, plugin_id):
    # chunk magic, byte count after it, type, version, plug-in id, plug-in version, parameter
    # count, 28-byte program name, chunk size: 60 bytes, big-endian.
    header = struct.pack(">4sI4sIIII28sI", b"CcnK", 52 + len(state), b"FPCh", 1, plugin_id, 1, 1,
                         b"Fixture", len(state))
    return header + state


def vstpreset(chunks, plugin_id):
    """A VST3 preset file of (id, data) chunks: header, data area, chunk list at the end."""
    data = b""
    entries = []
    for ident, body in chunks:
        entries.append((ident, 48 + len(data), len(body)))
        data += body
    listing = struct.pack("<4si", b"List", len(entries))
    for ident, offset, size in entries:
        listing += struct.pack("<4sqq", ident, offset, size)
    header = struct.pack("<4si32sq", b"VST3", 1, class_id(plugin_id), 48 + len(data))
    return header + data + listing


def counted(state):
    return struct.pack("<i", len(state)) + state


def wrapped(state, plugin_id):
    wrapper = struct.pack(">4siii", b"VstW", 8, 1, 0)
    # chunk magic, byte count after it, bank type, version, plug-in id, plug-in version, program
    # count, 128 reserved bytes, chunk size: 160 bytes, big-endian.
    bank = struct.pack(">4sI4sIIII128sI", b"CcnK", 152 + len(state), b"FBCh", 1, plugin_id, 1, 1,
                       b"", len(state))
    return wrapper + bank + state


def riff_chunk(ident, body):
    return struct.pack("<4sI", ident, len(body)) + body + (b"\0" if len(body) % 2 else b"")


def nksf(state, plugin_id):
    """An NKS sound file: RIFF form "NIKS", chunks NISI, NICA, PLID, PCHK, each after a version
    word."""
    info = {"bankchain": ["Zarn"], "deviceType": "INST", "name": "Fixture",
            "vendor": "Fixture Maker"}
    pages = {"ni8": [[{"name": "unassigned"} for _ in range(8)]]}
    plugin = {"VST.magic": plugin_id}
    version = struct.pack("<I", 1)
    body = b"NIKS"
    body += riff_chunk(b"NISI", version + msgpack.packb(info))
    body += riff_chunk(b"NICA", version + msgpack.packb(pages))
    body += riff_chunk(b"PLID", version + msgpack.packb(plugin))
    body += riff_chunk(b"PCHK", version + state)
    return struct.pack("<4sI", b"RIFF", len(body)) + body


def scale_cents():
    # Whole semitones bent by up to a quarter tone, so that every key differs from its neighbours.
    return [key * 100 + (key * 37) % 51 - 25 for key in range(128)]


def tuning_text():
    lines = ["; a test scale", "[Tuning]"]
    lines += ["note %d=%d" % (key, cents) for key, cents in enumerate(scale_cents())]
    return "\r\n".join(lines) + "\r\n"


def aupreset(state):
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<plist version="1.0">\n<dict>\n'
            "\t<key>name</key>\n\t<string>Fixture</string>\n"
            "\t<key>data</key>\n\t<data>%s</data>\n</dict>\n</plist>\n"
            % base64.b64encode(state).decode("ascii")).encode("ascii")


def overwritten(state):
    """The state with 12 bytes of its text (before any binary section, outside the line that
    names the product, so that the file still reads as a damaged Zarn preset) replaced by seeded
    random bytes that are no zero bytes."""
    text_end = state.find(b"$$$$")
    text_end = len(state.rstrip(b"\0")) if text_end < 0 else text_end
    product = state.find(b"#KT=")
    product_end = state.find(b"\n", product) + 1 if product >= 0 else 0
    places = [at for at in range(text_end) if not product <= at < product_end]
    generator = random.Random(88)
    damaged = bytearray(state)
    for at in sorted(generator.sample(places, 12)):
        damaged[at] = generator.randrange(1, 256)
    return bytes(damaged)


def main():
    if len(sys.argv) not in (3, 4) or len(sys.argv) == 4 and len(sys.argv[3]) != 4:
        sys.exit(__doc__)
    out, state_file = sys.argv[1], sys.argv[2]
    (plugin_id,) = struct.unpack(">I", (sys.argv[3] if len(sys.argv) == 4 else "ZaRn").encode())
    with open(state_file, "rb") as f:
        state = f.read()
    os.makedirs(out, exist_ok=True)

    plain_preset = vstpreset([(b"Comp", counted(state))], plugin_id)
    list_at = len(plain_preset) - 28  # 'List', count, one entry
    offset_at = list_at + 8 + 4
    past_end = (plain_preset[:offset_at] + struct.pack("<q", len(plain_preset) + 16)
                + plain_preset[offset_at + 8:])
    text = tuning_text()
    cut_at = text.index("note 64=") + len("note 64=") + 2
    sound = nksf(state, plugin_id)
    files = {
        "plain.vzp": state,
        "program.fxp": fxp(state, plugin_id),
        "wrapped.vstpreset": vstpreset([(b"Comp", wrapped(state, plugin_id))], plugin_id),
        "plain.vstpreset": plain_preset,
        "both.vstpreset": vstpreset([(b"Cont", counted(b"controller state")),
                                     (b"Comp", counted(state))], plugin_id),
        "sound.nksf": sound,
        "foreign.nksf": nksf(state, FOREIGN_ID),
        "scale.tun": text.encode("ascii"),
        "scale.expected": "".join("%r\n" % (c / 100.0) for c in scale_cents()).encode("ascii"),
        "preset.aupreset": aupreset(state),
        "short.fxp": fxp(state, plugin_id)[:59],
        "past-end.vstpreset": past_end,
        "unterminated.tun": text[:cut_at].encode("ascii"),
        "cut.nksf": sound[:len(sound) // 2],
        "random.vzp": bytes(random.Random(51).getrandbits(8) for _ in range(512)),
        "cut.vzp": state[:len(state.rstrip(b"\0")) // 2],
        "overwritten.vzp": overwritten(state),
        "overwritten.fxp": fxp(overwritten(state), plugin_id),
        "foreign.fxp": fxp(state, FOREIGN_ID),
        "foreign.vstpreset": vstpreset([(b"Comp", counted(state))], FOREIGN_ID),
        "foreign-wrapped.vstpreset": vstpreset([(b"Comp", wrapped(state, FOREIGN_ID))],
                                               plugin_id),
    }
    for name, data in files.items():
        with open(os.path.join(out, name), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
