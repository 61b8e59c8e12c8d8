#!/usr/bin/python3
"""The real skyclock on a laptop-sized screen under openbox, filmed, read through the
accessibility tree and driven by the keyboard alone (see tour.py), against the local stand-in
for its services: the window and the dock bar inside the work area (also after a restore), the
last condition line scrolled into view, every control reached by Tab with a focus mark, and each
button pressed with a key and doing its work: the stopwatch's three, Fetch Location (the
stand-in's site in the fields), Save Location, Units, the dock glyph (then the bar restored by
keyboard) and the close glyph. No frame may be bright.

usage: e2e_skyclock_screen.py <skyclock> <night_film> <WxH> <out folder> <fake_services.py>
       (run with the system's python3)
"""
import json
import os
import re
import shutil
import subprocess
import sys
import time

import a11y
import tour

STOPWATCH = r"\b(\d\d:\d\d:\d\d)\b"


def stopwatch(run):
    """The stopwatch's count as heard, or None."""
    node = a11y.heard_anywhere(run.app, r"^(Stopwatch\W*)?" + STOPWATCH + "$")
    if node is None:
        node = a11y.heard_anywhere(run.app, "Stopwatch.*" + STOPWATCH)
    m = re.search(STOPWATCH, a11y.heard(node)) if node is not None else None
    return m.group(1) if m else None


def started(run, _):
    try:
        a11y.wait_until(lambda: stopwatch(run) not in (None, "00:00:00"), 4, "")
        return True
    except AssertionError:
        return False


def paused(run, _):
    time.sleep(0.3)
    before = stopwatch(run)
    time.sleep(1.5)
    return before is not None and stopwatch(run) == before


def reset(run, _):
    try:
        a11y.wait_until(lambda: stopwatch(run) == "00:00:00", 4, "")
        return True
    except AssertionError:
        return False


def fetched(run, _):
    # The stand-in places the computer at 51.5074 N, 0.1278 W.
    field = a11y.find(run.app, "text", "^Latitude degrees")
    try:
        a11y.wait_until(lambda: a11y.text(field) == "51", 15, "")
        return True
    except AssertionError:
        return False


def saved(run, _):
    return a11y.wait_heard(run.app, r"Location saved\.", 5) is not None and os.path.exists(
        os.path.join(run.folder, "location.json"))


def units_toggled(run, _):
    return a11y.wait_heard(run.app, "Units: \u00b0F/ft", 5, "push button") is not None


def main():
    program, film, size, out, fake_services = sys.argv[1:6]
    services = subprocess.Popen([sys.executable, fake_services, "--parent-pid", str(os.getpid()),
                                 "--lifetime", "300"], stdout=subprocess.PIPE, text=True)
    try:
        info = json.loads(services.stdout.readline())

        def prepare(folder):
            shutil.copy(info["services_json"], os.path.join(folder, "_internal",
                                                           "services.json"))

        run = tour.ScreenRun(os.path.abspath(program), size, film, out, "skyclock",
                             {"no_proxy": "*", "NO_PROXY": "*"}, prepare)
        try:
            run.wait_for_window("push button", "^Start$")
            run.check_window_inside()
            run.check_last_control_reachable("label", "^Seeing:")
            # Under the pointer every button and glyph keeps the night.
            run.hover_every_button()
            run.keyboard_tour({"Start": started, "Pause": paused, "Reset": reset,
                               "Fetch Location": fetched, "Save Location": saved,
                               "Units: \u00b0C/m": units_toggled,
                               "Minimise to dock": tour.ScreenRun.dock_then_restore_by_keyboard,
                               "Close": tour.ScreenRun.program_ends}, last="Close")
        except AssertionError as e:
            run.check(False, str(e))
        return run.finish()
    finally:
        services.terminate()
        services.wait()


if __name__ == "__main__":
    sys.exit(main())
