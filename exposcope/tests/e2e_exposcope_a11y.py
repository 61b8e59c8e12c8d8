#!/usr/bin/python3
"""Reads the real exposcope through the accessibility tree (AT-SPI) on a private display: every
entry with its name and text, every drop-down as a combo box with its value, and after Calculate
(pressed through its action) each result heard with its name and value, as the default profile's
export lists them; the title glyphs and the dock bar's restore glyph are buttons that work when
an assistive tool presses them.

usage: e2e_exposcope_a11y.py <exposcope executable> <default_results.txt>
       (run with the system's python3)
"""
import os
import re
import sys
import tempfile

import a11y

DROPDOWNS = [("Camera Type", "Monochrome"), ("Bortle Scale", "3"), ("Binning", "1"),
             ("Filter Type", "None"), ("Seeing (arcsec)", "Unknown")]
ENTRIES = [("Focal Length (mm)", "350"), ("Pixel Size (\u03bcm)", "3.8"), ("F-Stop", "4.9"),
           ("Gain (Mono)", "120")]


def expected_results(path):
    """(name, value) of each result line of the export that has a value."""
    rows = []
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n\nInputs:")[0].splitlines()[2:]
    for line in lines:
        label, _, value = line.partition(": ")
        if value.strip():
            rows.append((label, value.strip()))
    return rows


def main():
    program = os.path.abspath(sys.argv[1])
    results = expected_results(sys.argv[2])
    checks = a11y.Checks()
    with tempfile.TemporaryDirectory(prefix="exposcope-a11y-") as tmp, \
            a11y.Session("1366x768", wm=True) as session:
        proc, _ = session.launch_copy(program, tmp)
        app = session.app("exposcope")
        calculate = a11y.find(app, "push button", "^Calculate$", seconds=20)
        a11y.wait_until(lambda: a11y.showing(calculate), 20, "the window shown")

        for label, current in DROPDOWNS:
            a11y.check_combo(checks, app, label, current)
        for label, current in ENTRIES:
            entry = a11y.find_all(app, "text", "^" + re.escape(label))
            checks.check(entry and a11y.text(entry[0]) == current,
                         "the entry %r is heard with its text %r" % (label, current))

        a11y.press(calculate)
        for label, value in results:
            # The value with its name, in one object: "Aperture (mm): 71.43" or a name and a
            # text of its own.
            pattern = re.escape(label) + r":? ?(\| )?" + re.escape(value) + "$"
            node = a11y.wait_heard(app, pattern, 5)
            checks.check(node is not None, "the result %r is heard as %r" % (label, value))

        a11y.check_glyphs(checks, app)
        a11y.check_dock_and_restore(checks, app)
        a11y.check_close(checks, app, proc)
        return checks.finish(app if checks.failures else None)


if __name__ == "__main__":
    sys.exit(main())
