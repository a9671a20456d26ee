#!/usr/bin/env python3
"""Reads a patch export with Python's own XML parser and checks it against the parameters.

    patch_xml_check.py EXPORT EXPECTED

EXPORT is the exported XML file. EXPECTED holds one line per exported row, tab-separated:
property, kind ("stepped" or "continuous"), the parameter's value, minimum and maximum. The
script checks the document's head (the product's name and identifier), that the rows are the
expected ones in order, and that each row's number is the parameter's value as the export
writes it: a stepped value as a whole number above the minimum, a continuous one as a fraction of
the range with six decimals. It prints "ok" and exits 0, or prints every difference and exits 1.
"""

import sys
import xml.etree.ElementTree as ET

DEVICE_NAME = "Zarn"
DEVICE_ID = "com.zarn.synth"


def expected_rows(path):
    rows = []
    with open(path, encoding="utf-8") as handle:
        for line in handle:
            line = line.rstrip("\n")
            if not line:
                continue
            prop, kind, value, low, high = line.split("\t")
            rows.append((prop, kind, float(value), float(low), float(high)))
    return rows


def expected_text(kind, value, low, high):
    if kind == "stepped":
        return str(int(value + 0.1 - low))
    span = high - low
    return "%.6f" % ((value - low) / span if span != 0 else 0.0)


def check(document, rows):
    errors = []
    root = document.getroot()
    if root.tag != "JukeboxPatch" or root.get("version") != "1.0":
        errors.append("root is %s version %s" % (root.tag, root.get("version")))
    name = root.find("DeviceNameInEnglish")
    if name is None or (name.text or "").strip() != DEVICE_NAME:
        errors.append("device name is %r" % (None if name is None else name.text))
    props = root.findall("Properties")
    if len(props) != 1:
        errors.append("%d Properties elements" % len(props))
        return errors
    if props[0].get("deviceProductID") != DEVICE_ID or props[0].get("deviceVersion") != "0.0":
        errors.append("properties %r" % props[0].attrib)
    objects = props[0].findall("Object")
    if len(objects) != 1 or objects[0].get("name") != "custom_properties":
        errors.append("objects %r" % [o.attrib for o in objects])
        return errors
    values = objects[0].findall("Value")
    got = [v.get("property") for v in values]
    want = [r[0] for r in rows]
    if got != want:
        errors.append("rows %r, expected %r" % (got, want))
        return errors
    for element, (prop, kind, value, low, high) in zip(values, rows):
        if element.get("type") != "number":
            errors.append("%s has type %r" % (prop, element.get("type")))
        text = (element.text or "").strip()
        wanted = expected_text(kind, value, low, high)
        if kind == "stepped":
            if text != wanted:
                errors.append("%s is %r, expected %r" % (prop, text, wanted))
        else:
            decimals = text.split(".")[1] if "." in text else ""
            if len(decimals) != 6 or abs(float(text) - float(wanted)) > 2e-6:
                errors.append("%s is %r, expected about %r" % (prop, text, wanted))
    return errors


def main(argv):
    if len(argv) != 3:
        print(__doc__)
        return 2
    try:
        document = ET.parse(argv[1])
    except ET.ParseError as error:
        print("not well-formed: %s" % error)
        return 1
    errors = check(document, expected_rows(argv[2]))
    for error in errors:
        print(error)
    if errors:
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
