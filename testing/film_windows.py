#!/usr/bin/env python3
"""Films each of the four programs of the Windows build under Wine on a private X display (with
openbox) with the kit's filming tool: the start, the dock (or redpane's collapse) and the restore.
Fails on any bright frame, on a step whose red pixels never show, and on a program that does not
start. Each program runs from a scratch copy of its folder, so the build tree stays as built;
skyclock gets a saved site and services that refuse at once on 127.0.0.1.

usage: film_windows.py --build build-win --film build/bin/night_film --wine tools/wine-run.sh
                       --source . [--out DIR] [--only PROGRAM]
"""
import argparse
import json
import os
import shutil
import subprocess
import sys
import tempfile

W, H = 1280, 800
WINESERVER = shutil.which("wineserver") or "/usr/lib/wine/wineserver"
SCREEN = "0,0,%d,%d" % (W, H)


def retried(command, seconds=10):
    """The shell command run again every 0.2 s until it succeeds, for up to `seconds`: while a
    program starts on a busy machine, a window xdotool looks at can go before xdotool has read
    it (a start-up window closing), and xdotool then fails."""
    return ("for try in $(seq %d); do (%s) && exit 0; sleep 0.2; done; exit 1"
            % (seconds * 5, command))


def on_window(exe, command):
    """A shell command run on the one visible window of the program (its main window, or its
    dock bar once docked): $X $Y $WIDTH $HEIGHT are that window's geometry."""
    return ("eval $(xdotool search --sync --onlyvisible --class '%s' | tail -n 1 | "
            "xargs -I{} xdotool getwindowgeometry --shell {}) && [ -n \"$WIDTH\" ] && %s"
            % (exe, command))


def click_centre(exe):
    return on_window(exe, "xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1")


def focus(exe):
    return ("w=$(xdotool search --sync --onlyvisible --class '%s' | tail -n 1) && [ -n \"$w\" ] "
            "&& xdotool windowactivate --sync \"$w\"" % exe)


# Per program: the steps (ms after the start, shell command) and the checks of the screen's red
# pixels (ms, min, max). Wine takes a few seconds to start, which the checks wait for (a wait
# moves the later steps back by as much). The first step comes 3 s after the first check: a
# program that shows late on a busy machine still needs a moment before it takes input. The film
# grows by the waits too (film_run.py), so that it always ends 3 s after the last check.
PLANS = {
    "skyclock": {
        "at": [(11000, focus("skyclock.exe") + " && xdotool key ctrl+m"),
               (14000, click_centre("skyclock.exe"))],
        "expect": [(8000, 3000, None), (13000, 300, 2999), (17000, 3000, None)],
        "seconds": 20,
    },
    "trailstop": {
        "at": [(10000, focus("trailstop.exe") + " && xdotool key ctrl+m"),
               (13000, click_centre("trailstop.exe"))],
        "expect": [(7000, 3000, None), (12000, 300, 2999), (16000, 3000, None)],
        "seconds": 18,
    },
    "exposcope": {
        # No key docks exposcope: its title bar's "—", 15 pixels in from the right, mid-bar.
        "at": [(11000, on_window("exposcope.exe",
                                 "xdotool mousemove $((X + WIDTH - 15)) $((Y + 15)) click 1")),
               (14000, click_centre("exposcope.exe"))],
        "expect": [(8000, 3000, None), (13000, 300, 2999), (17000, 3000, None)],
        "seconds": 20,
    },
    "redpane": {
        # The overlays over the whole screen and the control window; F10 collapses the control
        # window and brings it back, F9 hides and shows the overlays.
        "at": [(9000, focus("redpane.exe") + " && xdotool key F10"),
               (11000, focus("redpane.exe") + " && xdotool key F10"),
               (13000, focus("redpane.exe") + " && xdotool key F9"),
               (15000, focus("redpane.exe") + " && xdotool key F9")],
        "expect": [(6000, 3000, None), (17000, 3000, None)],
        "seconds": 18,
    },
}

# Starts a program under Wine with a notification area on the display, black as a night desktop's
# task bar: Wine puts the tray icons there (redpane's presets) instead of drawing a light window of
# its own for them.
# Its GTK theme is black from the first frame: before its tint applies, the tray's window would
# otherwise show the theme's light background for a moment.
WITH_TRAY = """#!/bin/sh
rc=$(dirname "$0")/gtkrc
echo 'style "night" { bg[NORMAL] = "#000000" } widget "*" style "night"' >"$rc"
GTK2_RC_FILES=$rc trayer --edge bottom --align right --widthtype request --heighttype pixel \\
    --height 24 --transparent true --tint 0x000000 --alpha 0 --SetDockType true \\
    --SetPartialStrut false >/dev/null 2>&1 &
sleep 0.5
exec %s "$@"
"""

SITE = (b'{\r\n    "latitude": 51.47777777777778,\r\n    "longitude": -0.001388888888888889,\r\n'
        b'    "timestamp": "2026-12-16T18:00:00",\r\n    "units": "metric"\r\n}')


def prepare(program, folder):
    if program == "skyclock":
        with open(os.path.join(folder, "location.json"), "wb") as f:
            f.write(SITE)
        # Port 9 on 127.0.0.1: nothing listens, so every call is refused at once.
        services = {k: "127.0.0.1:9" for k in ("geolocation", "forecast", "declination",
                                               "elevation")}
        services.update({"ca_bundle": "", "declination_key": ""})
        with open(os.path.join(folder, "_internal", "services.json"), "w") as f:
            json.dump(services, f, indent=4)


def set_dpi(wine, dpi, env=None):
    """Sets the prefix's desktop to `dpi` dots per inch (where Wine keeps it) for the Wine
    processes started next."""
    for key in (r"HKCU\Control Panel\Desktop", r"HKCC\Software\Fonts"):
        subprocess.run([wine, "reg", "add", key, "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                        str(dpi), "/f"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       check=True, env=env)
    # The registry reaches the disk as the server ends; the next process starts a new one.
    end_wineserver(env)


def end_wineserver(env=None):
    """Ends the prefix's Wine server and waits for it: the next Windows process starts a fresh
    one, on the display it is given (Wine's desktop belongs to one display)."""
    subprocess.run([WINESERVER, "-k"], env=env, stderr=subprocess.DEVNULL)
    subprocess.run([WINESERVER, "-w"], env=env)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True)
    ap.add_argument("--film", required=True)
    ap.add_argument("--wine", required=True)
    ap.add_argument("--source", required=True)
    ap.add_argument("--out", default="")
    ap.add_argument("--only", default="")
    ap.add_argument("--dpi", type=int, default=96,
                    help="the desktop's dots per inch (192: 200 %%, the windows twice the size)")
    a = ap.parse_args()
    scale = a.dpi / 96.0
    set_dpi(a.wine, a.dpi)
    film_run = os.path.join(a.source, "testing", "film_run.py")
    out = a.out or os.path.join(a.build, "film-wine-%d" % a.dpi)
    failed = []
    for program, plan in PLANS.items():
        if a.only and program != a.only:
            continue
        with tempfile.TemporaryDirectory(prefix="velmora-wine-film-") as tmp:
            folder = os.path.join(tmp, program)
            shutil.copytree(os.path.join(a.build, "bin", program), folder)
            prepare(program, folder)
            end_wineserver()
            launcher = os.path.join(tmp, "with-tray.sh")
            with open(launcher, "w") as f:
                f.write(WITH_TRAY % os.path.abspath(a.wine))
            os.chmod(launcher, 0o755)
            command = [sys.executable, film_run, "--film", a.film, "--program", launcher,
                       "--arg=" + os.path.join(folder, program + ".exe"),
                       "--seconds", str(plan["seconds"]), "--size", "%dx%d" % (W, H), "--night-wm",
                       "--exit-timeout", "0", "--grace", "20000",
                       "--out", os.path.join(out, program)]
            command += ["--at=%d:%s" % (ms, retried(step)) for ms, step in plan["at"]]
            # Red pixels grow with the area: four times as many at 200 %.
            area = scale * scale
            command += ["--expect=%d:%s:%d%s" % (ms, SCREEN, low * area, "" if high is None else
                                                 ":%d" % (high * area))
                        for ms, low, high in plan["expect"]]
            print("== %s under Wine at %d dpi" % (program, a.dpi), flush=True)
            if subprocess.run(command, cwd=tmp).returncode != 0:
                failed.append(program)
    end_wineserver()
    if a.dpi != 96:
        set_dpi(a.wine, 96)
    if failed:
        print("filmed under Wine: FAILED for " + ", ".join(failed))
        return 1
    print("filmed under Wine: no bright frame")
    return 0


if __name__ == "__main__":
    sys.exit(main())
