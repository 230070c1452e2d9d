#!/usr/bin/env python3
"""Converts the lens database of lensfun (Debian package liblensfun-data-v1,
XML files under /usr/share/lensfun/version_1) into lens-database.json, the
form the lens correction reads (read_lens_database).

The lensfun data is licensed CC-BY-SA 3.0; the notice is carried into the
output under "notice".

    lensfun_to_json.py [XML_DIR_OR_FILES...] > lens-database.json
"""
import glob
import json
import os
import sys
import xml.etree.ElementTree as ET

NOTICE = ("Lens calibration data from the lensfun project (https://lensfun.github.io), "
          "licensed under CC-BY-SA 3.0; converted to this form.")

MODELS = {"poly3": "poly3", "poly5": "poly5", "ptlens": "ptLens"}


def text(el, tag):
    """The element's untranslated text (no lang attribute), else the first one."""
    found = el.findall(tag)
    for f in found:
        if "lang" not in f.attrib:
            return (f.text or "").strip()
    return (found[0].text or "").strip() if found else ""


def num(attrib, key, default=0.0):
    try:
        return float(attrib.get(key, default))
    except ValueError:
        return default


def aspect(value):
    value = (value or "").strip()
    if ":" in value:
        a, b = value.split(":", 1)
        try:
            return float(a) / float(b)
        except (ValueError, ZeroDivisionError):
            return 0.0
    try:
        return float(value)
    except ValueError:
        return 0.0


def lens_record(lens, makers_exif):
    rec = {
        "maker": text(lens, "maker"),
        "model": text(lens, "model"),
        "mount": text(lens, "mount"),
        "cropFactor": float(text(lens, "cropfactor") or 0),
        "aspectRatio": aspect(text(lens, "aspect-ratio")),
        "exifMaker": makers_exif.get(text(lens, "maker").lower(), ""),
        "aliases": [(m.text or "").strip() for m in lens.findall("model") if "lang" in m.attrib],
        "distortion": [],
        "tca": [],
        "vignetting": [],
    }
    cal = lens.find("calibration")
    if cal is None:
        return rec
    for d in cal.findall("distortion"):
        model = MODELS.get(d.attrib.get("model", ""))
        if model is None:
            continue
        a = d.attrib
        if model == "ptLens":
            terms = [num(a, "a"), num(a, "b"), num(a, "c")]
        else:
            terms = [num(a, "k1"), num(a, "k2"), 0.0]
        rec["distortion"].append({"focal": num(a, "focal"), "model": model, "terms": terms})
    for t in cal.findall("tca"):
        a = t.attrib
        if a.get("model") == "poly3":
            terms = [num(a, "br"), num(a, "cr"), num(a, "vr", 1.0), num(a, "bb"), num(a, "cb"), num(a, "vb", 1.0)]
        elif a.get("model") == "linear":
            terms = [0.0, 0.0, num(a, "kr", 1.0), 0.0, 0.0, num(a, "kb", 1.0)]
        else:
            continue
        rec["tca"].append({"focal": num(a, "focal"), "terms": terms})
    for v in cal.findall("vignetting"):
        a = v.attrib
        if a.get("model") != "pa":
            continue
        rec["vignetting"].append({"focal": num(a, "focal"), "aperture": num(a, "aperture"),
                                  "distance": num(a, "distance", 1000.0),
                                  "terms": [num(a, "k1"), num(a, "k2"), num(a, "k3")]})
    return rec


def main(args):
    paths = []
    for a in args or ["/usr/share/lensfun/version_1"]:
        paths += sorted(glob.glob(os.path.join(a, "*.xml"))) if os.path.isdir(a) else [a]
    lenses, cameras, exif = [], [], {}
    roots = [ET.parse(p).getroot() for p in paths]
    for root in roots:
        for cam in root.findall("camera"):
            exif.setdefault(text(cam, "maker").lower(), text(cam, "maker"))
    for root in roots:
        for cam in root.findall("camera"):
            cameras.append({
                "maker": text(cam, "maker"),
                "model": text(cam, "model"),
                "mount": text(cam, "mount"),
                "aliases": [(m.text or "").strip() for m in cam.findall("model") if "lang" in m.attrib],
                "exifMaker": "",
                "cropFactor": float(text(cam, "cropfactor") or 0),
            })
        for lens in root.findall("lens"):
            lenses.append(lens_record(lens, exif))
    json.dump({"notice": NOTICE, "cameras": cameras, "lenses": lenses}, sys.stdout, indent=1)
    sys.stdout.write("\n")


if __name__ == "__main__":
    main(sys.argv[1:])
