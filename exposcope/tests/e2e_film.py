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

The window is 489 x 897 on a 1280 x 1024 screen, centred at (395, 63); the points below are
taken from that layout, relative to the window's top-left corner found at run time.
"""

import argparse
import os
import shutil
import subprocess
import sys

PROFILE = (b'{\n    "Focal Length (mm)": "600",\n    "F-Stop": "5.0",\n'
           b'    "Camera Type": "Color (Bayer)",\n    "Bortle": "4",\n'
           b'    "Filter Type": "H\\u03b1",\n    "Filter Bandwidth": "7",\n'
           b'    "Seeing": "3.0"\n}')

# Points inside the window (its top-left corner is 0, 0).
FOCAL = (324, 92)
SEEING = (322, 543)
SEEING_ROW_2_0 = (322, 543 + 11 + 10 + 4 * 20)  # fifth row of the list under the control
LOAD = (79, 583)
CALCULATE = (412, 583)
OUT = (192, 618)
BROWSE = (311, 618)
SAVE_RESULTS = (406, 618)
CLOSE = (445, 17)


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

    window = ("eval $(xdotool search --sync --onlyvisible --name '^exposcope$' "
              "getwindowgeometry --shell) && ")

    def click(point):
        return window + "xdotool mousemove $((X + %d)) $((Y + %d)) click 1" % point

    def hover(point):
        return window + "xdotool mousemove $((X + %d)) $((Y + %d))" % point

    def type_text(text):
        return "xdotool type --delay 4 '%s'" % text

    seconds = 14
    at = [
        # The "Error" box for a focal length that is no number, closed with its OK.
        "2300:" + click(FOCAL) + " && xdotool key ctrl+a && " + type_text("abc"),
        "2600:" + click(CALCULATE),
        "3100:xdotool key Return",
        # A tool tip, then the seeing list with a pick.
        "3300:" + hover(FOCAL),
        "3700:" + click(SEEING),
        "4100:" + click(SEEING_ROW_2_0),
        # The profile through the file dialog (focus in its name field), then the "Loaded" box.
        "4400:" + click(LOAD),
        "5000:" + type_text(profile) + " && xdotool key Return",
        "5700:xdotool key Return",
        "6000:" + click(CALCULATE),
        # out.txt through "Browse...", then "Save Results" and its "Saved" box.
        "6400:" + click(BROWSE),
        "7000:" + type_text(outputs["txt"]) + " && xdotool key Return",
        "7600:" + click(SAVE_RESULTS),
        "8000:xdotool key Return",
    ]
    t = 8300
    for fmt in ("csv", "json"):
        at += [
            "%d:" % t + click(OUT) + " && xdotool key ctrl+a && " + type_text(outputs[fmt]),
            "%d:" % (t + 600) + click(SAVE_RESULTS),
            "%d:xdotool key Return" % (t + 1000),
        ]
        t += 1300
    at.append("%d:" % (seconds * 1000 + 300) + click(CLOSE))

    # Each check waits for what it expects and moves the rest of the script back by as much.
    expect = [
        # The form is up.
        "2200:395,63,489,897:3000",
        # The file dialog, wider than the window, is up before the name is typed.
        "4950:285,300,100,400:30",
        # The results column fills with the profile's calculation.
        "6300:670,718,170,207:150",
    ]

    command = [sys.executable, a.film_run, "--film", a.film, "--program", a.program,
               "--seconds", str(seconds), "--wm", "--size", "1280x1024",
               "--out", os.path.join(a.workdir, "film")]
    command += ["--at=" + s for s in at] + ["--expect=" + e for e in expect]
    if a.shots:
        for ms in (2500, 2900, 3600, 3900, 5200, 5500, 6500, 7900, 9200, 11000):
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
