#!/usr/bin/python3
"""Reads the real trailstop through the accessibility tree (AT-SPI) on a private display: the
drop-down as a combo box with its value, the entry, the result after a calculation typed from
the keyboard, and the title glyphs and the dock bar's restore glyph as buttons that work when an
assistive tool presses them.

usage: e2e_trailstop_a11y.py <trailstop executable>      (run with the system's python3)
"""
import os
import sys
import tempfile

import a11y

# Focal length typed, sensor chosen, and what the result line must then say.
CASES = [
    ("50", "Full Frame (1.0)", "Max Exposure: 10.0 sec."),
    ("24", "Full Frame (1.0)", "Max Exposure: 20.8 sec."),
]


def main():
    program = os.path.abspath(sys.argv[1])
    checks = a11y.Checks()
    app = None
    with tempfile.TemporaryDirectory(prefix="trailstop-a11y-") as tmp, \
            a11y.Session("1280x800", wm=True) as session:
        proc, _ = session.launch_copy(program, tmp)
        app = session.app("trailstop")
        entry = a11y.find(app, "text", "Lens Focal Length", seconds=20)
        a11y.wait_until(lambda: a11y.showing(entry), 20, "the window shown")

        checks.check(a11y.heard_anywhere(app, r"^Max Exposure: -- sec\.$", "label") is not None,
                     "the empty result is heard as 'Max Exposure: -- sec.'")
        a11y.check_combo(checks, app, "Camera Sensor", "Full Frame (1.0)")
        checks.check("Lens Focal Length (mm):" in a11y.name(entry) and a11y.text(entry) == "24",
                     "the focal entry is heard with its name and its text")
        for focal, sensor, result in CASES:
            a11y.do_action(entry, "SetFocus")
            session.xdo("key", "ctrl+a", "type", focal)
            session.xdo("key", "Return")
            checks.check(a11y.wait_heard(app, "^" + result.replace(".", r"\.") + "$", 5)
                         is not None, "%s mm on %s: the result heard as %r"
                         % (focal, sensor, result))

        a11y.check_glyphs(checks, app)
        a11y.check_dock_and_restore(checks, app)
        a11y.check_close(checks, app, proc)
        return checks.finish(app if checks.failures else None)


if __name__ == "__main__":
    sys.exit(main())
