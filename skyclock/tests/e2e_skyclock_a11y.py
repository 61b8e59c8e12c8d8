#!/usr/bin/python3
"""Reads the real skyclock through the accessibility tree (AT-SPI) on a private display, in a
zone east of UTC: the two clock pictures carry the times they show, the stopwatch its count, the
status line and the units button their texts, each condition label its value; the title glyphs
and the dock bar's restore glyph are buttons that work when an assistive tool presses them.

No site is saved and the services point at a closed local port, so nothing leaves the machine.

usage: e2e_skyclock_a11y.py <skyclock executable>      (run with the system's python3)
"""
import datetime
import json
import os
import re
import sys
import tempfile
import zoneinfo

import a11y

ZONE = "Asia/Kathmandu"  # +05:45: the local and the UTC picture differ in hours and minutes
CLOSED = "127.0.0.1:9"
CONDITIONS = ["Date", "Sunrise", "Sunset", "Moonrise", "Moonset", "Moon Phase", "Illumination",
              "Weather", "Dewpoint", "Cloud Cover", "Magnetic Declination", "Elevation",
              "Seeing"]
TIME = re.compile(r"(\d\d):(\d\d):(\d\d)")


def prepare(folder):
    with open(os.path.join(folder, "_internal", "services.json"), "w") as f:
        json.dump({"geolocation": CLOSED, "forecast": CLOSED, "declination": CLOSED,
                   "elevation": CLOSED, "ca_bundle": "", "declination_key": ""}, f)


def shows_time(node, zone, caption):
    """The picture is heard with `caption` and a time within 3 s of now in `zone`."""
    heard = a11y.heard(node)
    m = TIME.search(heard)
    if caption not in heard or not m:
        return False
    now = datetime.datetime.now(zone)
    shown = now.replace(hour=int(m.group(1)), minute=int(m.group(2)), second=int(m.group(3)),
                        microsecond=0)
    return any(abs((shown + datetime.timedelta(days=d) - now).total_seconds()) <= 3
               for d in (-1, 0, 1))


def main():
    program = os.path.abspath(sys.argv[1])
    checks = a11y.Checks()
    with tempfile.TemporaryDirectory(prefix="skyclock-a11y-") as tmp, \
            a11y.Session("1366x768", wm=True) as session:
        proc, _ = session.launch_copy(program, tmp, {"TZ": ZONE, "no_proxy": "*",
                                                     "NO_PROXY": "*"}, prepare)
        app = session.app("skyclock")
        start = a11y.find(app, "push button", "^Start$", seconds=20)
        a11y.wait_until(lambda: a11y.showing(start), 20, "the window shown")

        # Each picture by the caption in its name; the clock ticks, so it is read again.
        images = [n for n in a11y.walk(app) if a11y.role(n) in ("image", "label", "icon")]
        for caption, zone in (("Local Time", zoneinfo.ZoneInfo(ZONE)),
                              ("UTC", datetime.timezone.utc)):
            pictures = [n for n in images if a11y.role(n) == "image"
                        and a11y.name(n).startswith(caption)]
            ok = False
            try:
                a11y.wait_until(lambda: pictures and shows_time(pictures[0], zone, caption), 5,
                                "")
                ok = True
            except AssertionError:
                pass
            checks.check(ok, "the %s picture is heard with its time (heard: %r)"
                         % (caption, a11y.heard(pictures[0]) if pictures else None))
        checks.check(a11y.heard_anywhere(app, r"GMT\+05:45") is not None,
                     "the zone line is heard as GMT+05:45")

        checks.check(a11y.heard_anywhere(app, r"\b00:00:00\b") is not None,
                     "the stopwatch is heard at 00:00:00")
        a11y.press(start)
        checks.check(a11y.wait_heard(app, r"\b00:00:0[1-9]\b", 5) is not None,
                     "the running stopwatch is heard with its count")
        a11y.press(a11y.find(app, "push button", "^Reset$"))
        checks.check(a11y.wait_heard(app, r"\b00:00:00\b", 5) is not None,
                     "the stopwatch is heard back at 00:00:00 after Reset")

        # Saving blank fields puts the coordinate error on the status line.
        a11y.press(a11y.find(app, "push button", "^Save Location$"))
        checks.check(a11y.wait_heard(app, "Invalid coordinates\u2014please correct\\.", 5)
                     is not None, "the status line is heard with its text")

        for units in ("Units: \u00b0C/m", "Units: \u00b0F/ft"):
            button = a11y.wait_heard(app, re.escape(units), 5, "push button")
            checks.check(button is not None, "the units button is heard as %r" % units)
            if button is not None and units.endswith("C/m"):
                a11y.press(button)

        for caption in CONDITIONS:
            node = a11y.heard_anywhere(app, "^" + re.escape(caption) + r": \S")
            checks.check(node is not None, "%r is heard with its value (%r)"
                         % (caption, a11y.heard(node) if node else None))

        a11y.check_glyphs(checks, app)
        a11y.check_dock_and_restore(checks, app)
        a11y.check_close(checks, app, proc)
        return checks.finish(app if checks.failures else None)


if __name__ == "__main__":
    sys.exit(main())
