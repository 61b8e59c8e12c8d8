#!/usr/bin/env python3
"""exposcope end to end on a private X display under openbox, filmed by the night-safety check.

Types a bad focal length and calculates (the "Error" box), hovers a field (its tool tip), picks a
seeing from its drop-down, loads a profile through the "Load Profile" file dialog (the "Loaded"
box), calculates, chooses out.txt through "Browse..." and saves, then types out.csv and out.json
into the output field and saves each; the title bar's close glyph ends the program. Not one frame
may be bright. Afterwards the three files must be byte for byte what exposcope-calc writes for the
same profile.

    e2e_film.py --film-run film_run.py --film night_film --program exposcope \\
        --calc exposcope-calc --workdir DIR

The window is 542 x 925 on a 1280 x 1024 screen, centred at (369, 49); the points below are
taken from that layout. Each dialog and message box is waited for by its title before it is
answered, and waited out before the script goes on, so a slow machine (or a sanitizer build) runs
the same script later rather than clicking past a box.
"""

import argparse
import os
import shutil
import subprocess
import sys

from film_run import wait_for_window, wait_for_window_gone

PROFILE = (b'{\n    "Focal Length (mm)": "600",\n    "F-Stop": "5.0",\n'
           b'    "Camera Type": "Color (Bayer)",\n    "Bortle": "4",\n'
           b'    "Filter Type": "H\\u03b1",\n    "Filter Bandwidth": "7",\n'
           b'    "Seeing": "3.0"\n}')

# Points on the screen.
WINDOW = (369, 49)
FOCAL = (369 + 351, 49 + 110)
SEEING = (369 + 351, 49 + 561)
# The fifth row of the list under it: half the control, the list's 1-pixel edge, half a row and
# four rows of 20.
SEEING_ROW_2_0 = (SEEING[0], SEEING[1] + 11 + 1 + 10 + 4 * 20)
LOAD = (369 + 97, 49 + 601)
CALCULATE = (369 + 455, 49 + 601)
OUT = (369 + 201, 49 + 636)
BROWSE = (369 + 327, 49 + 636)
SAVE_RESULTS = (369 + 439, 49 + 636)
CLOSE = (369 + 500, 49 + 14)

def click(point):
    return "xdotool mousemove %d %d click 1" % point


def hover(point):
    return "xdotool mousemove %d %d" % point


def type_text(text):
    return "xdotool type --delay 4 '%s'" % text


def answer(title, keys):
    """Waits for a dialog, types into it, and waits until it has gone."""
    return "%s && %s; %s" % (wait_for_window(title), keys, wait_for_window_gone(title))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--film-run", required=True)
    ap.add_argument("--film", required=True)
    ap.add_argument("--program", required=True)
    ap.add_argument("--calc", required=True)
    ap.add_argument("--workdir", required=True)
    ap.add_argument("--shots", action="store_true",
                    help="keep screenshots of the main steps in the work folder")
    a = ap.parse_args()

    shutil.rmtree(a.workdir, ignore_errors=True)
    os.makedirs(a.workdir)
    profile = os.path.join(a.workdir, "profile.json")
    with open(profile, "wb") as f:
        f.write(PROFILE)
    outputs = {fmt: os.path.join(a.workdir, "out." + fmt) for fmt in ("txt", "csv", "json")}

    seconds = 12
    at = [
        # The "Error" box for a focal length that is no number, closed with its OK.
        "2300:" + click(FOCAL) + " && xdotool key ctrl+a && " + type_text("abc"),
        "2600:" + click(CALCULATE),
        "2700:" + answer("Error", "xdotool key Return"),
        # A tool tip, then the seeing list with a pick.
        "3300:" + hover(FOCAL),
        "3700:" + click(SEEING),
        "4100:" + click(SEEING_ROW_2_0),
        # The profile through the file dialog (focus in its name field), then the "Loaded" box.
        "4400:" + click(LOAD),
        "4500:" + answer("Load Profile", type_text(profile) + " && xdotool key Return"),
        "4600:" + answer("Loaded", "xdotool key Return"),
        "5000:" + click(CALCULATE),
        # out.txt through "Browse...", then "Save Results" and its "Saved" box.
        "5600:" + click(BROWSE),
        "5700:" + answer("Select Output File",
                         type_text(outputs["txt"]) + " && xdotool key Return"),
        "6300:" + click(SAVE_RESULTS),
        "6400:" + answer("Saved", "xdotool key Return"),
    ]
    t = 6800
    for fmt in ("csv", "json"):
        at += [
            "%d:" % t + click(OUT) + " && xdotool key ctrl+a && " + type_text(outputs[fmt]),
            "%d:" % (t + 500) + click(SAVE_RESULTS),
            "%d:" % (t + 600) + answer("Saved", "xdotool key Return"),
        ]
        t += 1100
    at.append("%d:" % (seconds * 1000 + 300) + click(CLOSE))

    # Each check waits for what it expects and moves the rest of the script back by as much.
    expect = [
        # The form is up and the veil gone: nearly every red pixel of the form shows.
        "2200:369,49,542,925:45000",
        # The results column fills with the profile's calculation.
        "5300:650,728,210,162:150",
    ]

    command = [sys.executable, a.film_run, "--film", a.film, "--program", a.program,
               "--seconds", str(seconds), "--wm", "--size", "1280x1024",
               "--out", os.path.join(a.workdir, "film")]
    command += ["--at=" + s for s in at] + ["--expect=" + e for e in expect]
    if a.shots:
        for ms in (2500, 2900, 3500, 3900, 4700, 5400, 6000, 6600, 8000, 10000):
            command.append("--shot=%d:%s" % (ms, os.path.join(a.workdir, "shot-%05d.png" % ms)))
    film = subprocess.run(command, cwd=a.workdir)

    failures = []
    if film.returncode != 0:
        failures.append("the filmed run failed")
    for fmt, path in outputs.items():
        expected = subprocess.run([a.calc, profile, fmt], capture_output=True).stdout
        try:
            with open(path, "rb") as f:
                written = f.read()
        except OSError as e:
            failures.append("%s not written: %s" % (path, e))
            continue
        if written != expected:
            failures.append("%s differs from exposcope-calc's %s export" % (path, fmt))
        elif not expected:
            failures.append("exposcope-calc wrote no %s export" % fmt)
    for f in failures:
        print("FAIL: " + f)
    print("exposcope e2e: " + ("FAILED" if failures else "passed"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
