#!/usr/bin/env python3
"""Runs the command-line tools of the Windows build under Wine and of the native build on the same
table of arguments, and fails on any difference in exit status, standard output or standard
error beyond the platform's line end: a Windows console program writes CR LF where the Linux one
writes LF, so the native text with each LF made CR LF is what Windows must print. exposcope-calc
writes the export's own bytes (its text exports carry the platform's line end already) and so
compares the same way.

The darkness calendar is drawn by both builds, PNG and SVG, for one night and for a year: the
Windows picture must be night-safe and equal to the native one (the SVG byte for byte but for
line ends, the PNG pixel for pixel up to MAX_CHART_PIXELS_APART from font rasterisation). The
Windows runs go to a private Xvfb, watched while they run: a tool that opens any window there (Qt's
message box about a platform plugin, say) fails.

usage: compare_windows_tools.py --native build/bin --windows build-win/bin --wine tools/wine-run.sh
                                --source .
"""
import argparse
import os
import re
import subprocess
import sys
import tempfile

from xtools import (WindowWatch, bright_pixels, display_env, picture_pixels,
                    start_xvfb, stop)

# (tool folder/name, arguments); {src} is the source tree, {tmp} a scratch folder of the run.
CASES = [
    # The magnetic model: the model beside the program, a given model file, the poles, heights,
    # decimal years, and the errors.
    ("skyclock/wmm-point", ["51.4778", "-0.0015", "0", "2026-06-01"]),
    ("skyclock/wmm-point", ["-33.8688", "151.2093", "3280.84", "2027.5"]),
    ("skyclock/wmm-point", ["89.99", "0", "0", "2025.0"]),
    ("skyclock/wmm-point", ["-90", "45", "0", "2029-12-31"]),
    ("skyclock/wmm-point", ["80", "0", "0", "2015.0",
                            "{src}/skyclock/declination/tests/data/WMM2015.COF"]),
    ("skyclock/wmm-point", ["-80", "240", "328083.99", "2017-07-02",
                            "{src}/skyclock/declination/tests/data/WMM2015.COF"]),
    ("skyclock/wmm-point", ["0", "120", "0", "2016-12-31",
                            "{src}/skyclock/declination/tests/data/WMM2015.COF"]),
    ("skyclock/wmm-point", ["abc", "0", "0", "2025.0"]),
    ("skyclock/wmm-point", ["91", "0", "0", "2025.0"]),
    ("skyclock/wmm-point", ["0", "0", "0", "2025-02-30"]),
    ("skyclock/wmm-point", ["0", "0", "0", "2025.0", "{tmp}/missing.COF"]),
    ("skyclock/wmm-point", ["0", "0"]),
    # Sun and moon: both hemispheres, odd offsets, polar day and night, and the errors.
    ("skyclock/sky-events", ["27.7172", "85.324", "2025-03-10", "+05:45"]),
    ("skyclock/sky-events", ["47.5615", "-52.7126", "2025-07-20", "-03:30"]),
    ("skyclock/sky-events", ["+69.6492", "18.9553", "2025-11-29", "+01:00"]),
    ("skyclock/sky-events", ["78.2232", "15.6267", "2025-06-21", "+02:00"]),
    ("skyclock/sky-events", ["-33.8688", "151.2093", "2025-12-21", "+11:00"]),
    ("skyclock/sky-events", ["51.4778", "-0.0015", "2024-02-29", "+00:00"]),
    ("skyclock/sky-events", ["-54.8019", "-68.303", "2026-01-01", "-03:00"]),
    ("skyclock/sky-events", ["95", "0", "2025-01-01", "+00:00"]),
    ("skyclock/sky-events", ["0", "0", "2025-02-30", "+00:00"]),
    ("skyclock/sky-events", ["0", "0", "2025-01-01", "+25:00"]),
    ("skyclock/sky-events", ["0", "0"]),
    # exposcope's exports of the default profile and of a profile of its own, each format.
    ("exposcope/exposcope-calc", ["{src}/exposcope/tests/fixtures/default_profile.json"]),
    ("exposcope/exposcope-calc", ["{src}/exposcope/tests/fixtures/default_profile.json", "txt"]),
    ("exposcope/exposcope-calc", ["{src}/exposcope/tests/fixtures/default_profile.json", "csv"]),
    ("exposcope/exposcope-calc", ["{src}/exposcope/tests/fixtures/default_profile.json", "json"]),
    ("exposcope/exposcope-calc", ["{tmp}/oiii.json", "txt"]),
    ("exposcope/exposcope-calc", ["{tmp}/oiii.json", "csv"]),
    ("exposcope/exposcope-calc", ["{tmp}/oiii.json", "json"]),
    ("exposcope/exposcope-calc", ["{tmp}/broken.json", "txt"]),
    ("exposcope/exposcope-calc", ["{src}/exposcope/tests/fixtures/default_profile.json", "pdf"]),
]

# The darkness calendar: (arguments before the chart's file, the file's name, arguments after).
CHART_CASES = [
    (["--nights", "1", "--from", "2026-12-18", "--tz", "Europe/Berlin"], "night.png",
     ["52.52", "13.405"]),
    (["--nights", "1", "--from", "2026-12-18", "--tz", "Europe/Berlin"], "night.svg",
     ["52.52", "13.405"]),
    (["--nights", "366", "--from", "2027-01-01", "--tz", "Europe/Oslo", "--format", "csv"],
     "year.png", ["69.6492", "18.9553"]),
    (["--nights", "366", "--from", "2027-01-01", "--tz", "Europe/Oslo", "--format", "csv"],
     "year.svg", ["69.6492", "18.9553"]),
]
# How far two charts may differ. The same font file is drawn unhinted by FreeType on both systems,
# but Qt's own FreeType on Windows is not the system's on Linux: a glyph's edge pixels may take
# another shade, and a text's advance may round to another 64th of a pixel. Everything else
# (bands, bars, lines, layout) is drawn the same, so a larger difference is a fault.
MAX_CHART_SHARE_APART = 0.002  # of the PNG's pixels
MAX_SVG_NUMBER_APART = 0.05  # pixels, between the same number of the two SVG files

OIII = (b'{"Focal Length (mm)": "530", "Barlow Multiplier": "2.0", "Filter Type": "OIII",\n'
        b' "Camera Type": "Color (Bayer)", "Bortle": "7", "Seeing": "2.5"}\n')
BROKEN = b'{"Filter Type": '


def run(command, cwd, env=None):
    """Exit status, standard output and standard error. The outputs go through files, not pipes:
    Wine's helper processes may inherit the handles and outlive the program."""
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        status = subprocess.run(command, cwd=cwd, stdout=out, stderr=err, env=env,
                                stdin=subprocess.DEVNULL, timeout=120).returncode
        out.seek(0)
        err.seek(0)
        return status, out.read(), err.read()


def run_watched(command, cwd, env):
    """run() on a display, with the windows that showed meanwhile."""
    watch = WindowWatch(env)
    try:
        result = run(command, cwd, env)
    finally:
        seen = watch.finish()
    return result, seen


def chart_faults(native_path, windows_path):
    """What is wrong with the Windows chart beside the native one (empty when nothing is)."""
    if not os.path.isfile(windows_path):
        return ["no Windows chart"]
    if not os.path.isfile(native_path):
        return ["no native chart"]
    if windows_path.endswith(".svg"):
        with open(native_path, "rb") as f:
            native = f.read()
        with open(windows_path, "rb") as f:
            windows = f.read()
        return svg_faults(native.replace(b"\r\n", b"\n"), windows.replace(b"\r\n", b"\n"))
    faults = []
    w, h, rgb = picture_pixels(windows_path)
    bright = bright_pixels(rgb)
    if bright:
        faults.append("%d bright pixels" % bright)
    nw, nh, native = picture_pixels(native_path)
    if (w, h) != (nw, nh):
        return faults + ["%dx%d, the native chart %dx%d" % (w, h, nw, nh)]
    apart = sum(1 for i in range(0, len(rgb), 3) if rgb[i:i + 3] != native[i:i + 3])
    print("       %d of %d pixels apart from the native chart" % (apart, w * h))
    if apart > MAX_CHART_SHARE_APART * w * h:
        faults.append("%d pixels apart from the native chart (at most %d)"
                      % (apart, MAX_CHART_SHARE_APART * w * h))
    return faults


NUMBER = re.compile(rb"-?\d+(?:\.\d+)?")


def svg_faults(native, windows):
    """Two SVG files the same but for numbers at most MAX_SVG_NUMBER_APART apart."""
    if NUMBER.sub(b"#", native) != NUMBER.sub(b"#", windows):
        return ["the SVG differs from the native one beyond its numbers"]
    pairs = zip(NUMBER.findall(native), NUMBER.findall(windows))
    worst = max((abs(float(a) - float(b)) for a, b in pairs), default=0.0)
    if worst > MAX_SVG_NUMBER_APART:
        return ["a number of the SVG is %g apart from the native one" % worst]
    if worst:
        print("       numbers at most %g apart from the native SVG" % worst)
    return []


def windows_lines(text):
    """The Linux output as a Windows console program prints it: each bare LF a CR LF (lines that
    already end in CR LF, as CSV's do everywhere, stay as they are)."""
    return re.sub(rb"(?<!\r)\n", b"\r\n", text)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--native", required=True)
    ap.add_argument("--windows", required=True)
    ap.add_argument("--wine", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--only", default="", help="only the cases of this tool")
    a = ap.parse_args()
    a.native, a.windows, a.wine = (os.path.abspath(p) for p in (a.native, a.windows, a.wine))
    cases = [c for c in CASES if not a.only or os.path.basename(c[0]) == a.only]
    failures = 0
    with tempfile.TemporaryDirectory(prefix="velmora-tools-") as tmp:
        with open(os.path.join(tmp, "oiii.json"), "wb") as f:
            f.write(OIII)
        with open(os.path.join(tmp, "broken.json"), "wb") as f:
            f.write(BROKEN)
        for tool, args in cases:
            args = [x.replace("{src}", os.path.abspath(a.source)).replace("{tmp}", tmp)
                    for x in args]
            native = run([os.path.join(a.native, tool)] + args, tmp)
            windows = run([a.wine, os.path.join(a.windows, tool) + ".exe"] + args, tmp)
            want = (native[0], windows_lines(native[1]), windows_lines(native[2]))
            label = "%s %s" % (os.path.basename(tool), " ".join(args))
            if windows == want:
                print("same   %s  (status %d, %d bytes)" % (label, native[0], len(native[1])))
                continue
            failures += 1
            print("DIFFERS %s" % label)
            for name, w, n in zip(("status", "stdout", "stderr"), windows, want):
                if w != n:
                    print("  %s: Windows %r\n  %s  native %r" % (name, w, " " * len(name), n))
        if not a.only or a.only == "sky-events":
            failures += compare_charts(a, tmp)
            cases += CHART_CASES
    print("%d of %d tool runs differ" % (failures, len(cases)))
    return 1 if failures else 0


def compare_charts(a, tmp):
    """Draws each chart with both builds; the Windows one on a watched private display."""
    failures = 0
    xvfb, display = start_xvfb("1280x800")
    env = dict(display_env(display))
    env.pop("QT_QPA_PLATFORM", None)  # the tool picks its own platform
    try:
        for before, name, after in CHART_CASES:
            native_path = os.path.join(tmp, "native-" + name)
            windows_path = os.path.join(tmp, "windows-" + name)
            native = run([os.path.join(a.native, "skyclock/sky-events")] + before
                         + ["--chart", native_path] + after, tmp)
            windows, seen = run_watched([a.wine, os.path.join(a.windows, "skyclock/sky-events.exe")]
                                        + before + ["--chart", windows_path] + after, tmp, env)
            label = "sky-events %s --chart %s %s" % (" ".join(before), name, " ".join(after))
            faults = []
            want = (native[0], windows_lines(native[1]), windows_lines(native[2]))
            if windows != want:
                faults.append("status or output differs: Windows %r, native %r"
                              % ((windows[0], windows[2][:200]), (native[0], native[2][:200])))
            if seen:
                faults.append("windows showed: %r" % seen)
            faults += chart_faults(native_path, windows_path)
            if faults:
                failures += 1
                print("DIFFERS %s\n  %s" % (label, "\n  ".join(faults)))
            else:
                print("same   %s  (status %d, a night-safe chart, no window)" % (label,
                                                                              native[0]))
    finally:
        stop([xvfb])
    return failures


if __name__ == "__main__":
    sys.exit(main())
