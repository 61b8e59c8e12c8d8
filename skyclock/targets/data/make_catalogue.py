#!/usr/bin/env python3
"""Makes deep_sky.csv, the deep-sky catalogue of sky-targets, from the OpenNGC files.

    make_catalogue.py OPENNGC_DIR [OUTPUT]

OPENNGC_DIR holds OpenNGC's NGC.csv and addendum.csv; OUTPUT defaults to deep_sky.csv beside this
script. Standard library only; the same input always gives the same bytes.

Kept: every Messier object, every Caldwell object (their numbers come from the table below, as
OpenNGC has none), every NGC/IC object brighter than magnitude 12 (V, else B) or larger than
10 arcminutes, and the addendum's objects (well-known ones outside NGC and IC). Left out: single
and double stars, duplicate and nonexistent entries, and every column other than those written.
"""

import csv
import sys
from pathlib import Path

MAG_LIMIT = 12.0
SIZE_LIMIT_ARCMIN = 10.0

HEADER = [
    "id", "type", "subtype", "ra_deg", "dec_deg", "mag", "mag_band", "maj_arcmin", "min_arcmin",
    "pa_deg", "messier", "caldwell", "also", "names",
]

# The Caldwell catalogue (109 objects), each by the name of its OpenNGC row. C9 (the Cave Nebula,
# Sh2-155), C14 (the Double Cluster, NGC 869 and NGC 884 as one object), C41 (the Hyades) and C99
# (the Coalsack) are no NGC or IC objects: OpenNGC's addendum carries them, with their positions,
# under C009, C014, C041 and C099. C33 is the eastern Veil (NGC 6992, with NGC 6995), C49 the
# Rosette Nebula (NGC 2237), C60 and C61 the two Antennae galaxies. C37 is NGC 6885, which
# OpenNGC lists as a duplicate of NGC 6882, and C50 is NGC 2244, listed as a duplicate of NGC 2239:
# each takes the row of the object it duplicates, which names it too.
CALDWELL = {
    1: "NGC0188", 2: "NGC0040", 3: "NGC4236", 4: "NGC7023", 5: "IC0342", 6: "NGC6543",
    7: "NGC2403", 8: "NGC0559", 9: "C009", 10: "NGC0663", 11: "NGC7635", 12: "NGC6946",
    13: "NGC0457", 14: "C014", 15: "NGC6826", 16: "NGC7243", 17: "NGC0147", 18: "NGC0185",
    19: "IC5146", 20: "NGC7000", 21: "NGC4449", 22: "NGC7662", 23: "NGC0891", 24: "NGC1275",
    25: "NGC2419", 26: "NGC4244", 27: "NGC6888", 28: "NGC0752", 29: "NGC5005", 30: "NGC7331",
    31: "IC0405", 32: "NGC4631", 33: "NGC6992", 34: "NGC6960", 35: "NGC4889", 36: "NGC4559",
    37: "NGC6882", 38: "NGC4565", 39: "NGC2392", 40: "NGC3626", 41: "C041", 42: "NGC7006",
    43: "NGC7814", 44: "NGC7479", 45: "NGC5248", 46: "NGC2261", 47: "NGC6934", 48: "NGC2775",
    49: "NGC2237", 50: "NGC2239", 51: "IC1613", 52: "NGC4697", 53: "NGC3115", 54: "NGC2506",
    55: "NGC7009", 56: "NGC0246", 57: "NGC6822", 58: "NGC2360", 59: "NGC3242", 60: "NGC4038",
    61: "NGC4039", 62: "NGC0247", 63: "NGC7293", 64: "NGC2362", 65: "NGC0253", 66: "NGC5694",
    67: "NGC1097", 68: "NGC6729", 69: "NGC6302", 70: "NGC0300", 71: "NGC2477", 72: "NGC0055",
    73: "NGC1851", 74: "NGC3132", 75: "NGC6124", 76: "NGC6231", 77: "NGC5128", 78: "NGC6541",
    79: "NGC3201", 80: "NGC5139", 81: "NGC6352", 82: "NGC6193", 83: "NGC4945", 84: "NGC5286",
    85: "IC2391", 86: "NGC6397", 87: "NGC1261", 88: "NGC5823", 89: "NGC6087", 90: "NGC2867",
    91: "NGC3532", 92: "NGC3372", 93: "NGC6752", 94: "NGC4755", 95: "NGC6025", 96: "NGC2516",
    97: "NGC3766", 98: "NGC4609", 99: "C099", 100: "IC2944", 101: "NGC6744", 102: "IC2602",
    103: "NGC2070", 104: "NGC0362", 105: "NGC4833", 106: "NGC0104", 107: "NGC6101",
    108: "NGC4372", 109: "NGC3195",
}

# Designations of the Caldwell objects outside NGC and IC, shown with them. A designation that is
# also an object's own id (NGC 869) finds that object, not this one.
EXTRA_ALSO = {"C009": ["Sh2-155"], "C014": ["NGC 869", "NGC 884"], "C041": ["Mel 25"]}

# OpenNGC lists M102 as a duplicate of M101; it is carried on NGC 5866, its usual identification.
MESSIER_OVERRIDES = {102: "NGC5866"}

# OpenNGC's types, each as (type, subtype) of the catalogue; None: left out unless the object
# is a Messier or Caldwell object, when it is kept as "other".
TYPES = {
    "G": ("galaxy", ""), "GPair": ("galaxy", "pair"), "GTrpl": ("galaxy", "triplet"),
    "GGroup": ("galaxy", "group"),
    "OCl": ("cluster", "open"), "GCl": ("cluster", "globular"),
    "Cl+N": ("nebula", "cluster"), "HII": ("nebula", "hii"), "EmN": ("nebula", "emission"),
    "Neb": ("nebula", ""), "RfN": ("nebula", "reflection"), "DrkN": ("nebula", "dark"),
    "SNR": ("nebula", "snr"),
    "PN": ("planetary", ""),
    "*Ass": ("other", "association"), "Other": ("other", ""),
    "*": None, "**": None, "Nova": None, "Dup": None, "NonEx": None,
}
KEPT_ANYWAY = {"*": "star", "**": "double", "Nova": "nova"}


def read_rows(path):
    with open(path, newline="", encoding="utf-8") as f:
        return list(csv.DictReader(f, delimiter=";"))


def number(text):
    text = text.strip()
    return float(text) if text else None


def sexagesimal_degrees(text, hours):
    sign = -1.0 if text.startswith("-") else 1.0
    parts = [float(p) for p in text.lstrip("+-").split(":")]
    value = parts[0] + parts[1] / 60.0 + parts[2] / 3600.0
    return sign * value * (15.0 if hours else 1.0)


def designation(name):
    """'NGC0224' -> 'NGC 224', 'ESO056-115' -> 'ESO 56-115', 'IC0080 NED01' -> 'IC 80 NED01'."""
    prefix = ""
    i = 0
    while i < len(name) and name[i].isalpha():
        prefix += name[i]
        i += 1
    digits = ""
    while i < len(name) and name[i].isdigit():
        digits += name[i]
        i += 1
    if not prefix or not digits:
        return name
    return f"{prefix} {int(digits)}{name[i:]}"


def fixed(value, decimals):
    return f"{value:.{decimals}f}"


def plain(value):
    """The shortest text of a value read from the source (it already has few digits)."""
    if value is None:
        return ""
    text = repr(round(value, 4))
    return text[:-2] if text.endswith(".0") else text


def cross_references(row):
    out = list(EXTRA_ALSO.get(row["Name"], []))
    for column, prefix in (("NGC", "NGC"), ("IC", "IC")):
        for part in row[column].split(","):
            part = part.strip()
            if part:
                out.append(designation(prefix + part))
    return out


def clean(text):
    if any(c in text for c in ',|"\n\r'):
        raise ValueError(f"field would need quoting: {text!r}")
    return text


def main(argv):
    if len(argv) not in (2, 3):
        sys.stderr.write(__doc__)
        return 2
    source = Path(argv[1])
    output = Path(argv[2]) if len(argv) == 3 else Path(__file__).with_name("deep_sky.csv")
    ngc = read_rows(source / "NGC.csv")
    addendum = read_rows(source / "addendum.csv")
    by_name = {row["Name"]: row for row in ngc + addendum}

    caldwell_of = {}
    for c, name in CALDWELL.items():
        if name not in by_name or by_name[name]["Type"] in ("Dup", "NonEx"):
            raise SystemExit(f"C{c}: no usable OpenNGC row {name}")
        caldwell_of[name] = c

    messier_of = {}
    for row in ngc + addendum:
        if row["M"] and row["Type"] != "Dup":
            messier_of[row["Name"]] = int(row["M"])
    for m, name in MESSIER_OVERRIDES.items():
        messier_of[name] = m
    if sorted(messier_of.values()) != list(range(1, 111)):
        raise SystemExit("the Messier numbers are not exactly M1..M110")

    out_rows = []
    sources = [(row, False) for row in ngc] + [(row, True) for row in addendum]
    for row, from_addendum in sources:
        name = row["Name"]
        kind = TYPES.get(row["Type"])
        listed = name in messier_of or name in caldwell_of
        if kind is None:
            if not listed:
                continue
            kind = ("other", KEPT_ANYWAY.get(row["Type"], ""))
        v, b = number(row["V-Mag"]), number(row["B-Mag"])
        mag, band = (v, "V") if v is not None else (b, "B") if b is not None else (None, "")
        major, minor = number(row["MajAx"]), number(row["MinAx"])
        bright = mag is not None and mag <= MAG_LIMIT
        large = major is not None and major >= SIZE_LIMIT_ARCMIN
        if not (listed or from_addendum or bright or large):
            continue
        names = [clean(n.strip()) for n in row["Common names"].split(",") if n.strip()]
        out_rows.append(
            [
                clean(designation(name)),
                kind[0],
                kind[1],
                fixed(sexagesimal_degrees(row["RA"], hours=True), 5),
                fixed(sexagesimal_degrees(row["Dec"], hours=False), 5),
                plain(mag),
                band,
                plain(major),
                plain(minor),
                plain(number(row["PosAng"])),
                str(messier_of.get(name, "")),
                str(caldwell_of.get(name, "")),
                "|".join(clean(x) for x in cross_references(row)),
                "|".join(names),
            ]
        )

    out_rows.sort(key=lambda r: (float(r[3]), r[0]))
    with open(output, "w", newline="", encoding="utf-8") as f:
        f.write(
            "# Deep-sky objects for sky-targets, trimmed from OpenNGC by Mattia Verga\n"
            "# (https://github.com/mattiaverga/OpenNGC), CC-BY-SA-4.0 (LICENSE-CC-BY-SA-4.0.txt).\n"
            "# Made by make_catalogue.py; README.md beside it says what was kept.\n"
        )
        f.write(",".join(HEADER) + "\n")
        for r in out_rows:
            f.write(",".join(r) + "\n")
    print(f"{output}: {len(out_rows)} objects")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
