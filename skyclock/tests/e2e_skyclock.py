#!/usr/bin/env python3
"""The real skyclock, filmed end to end under openbox on a 1280 x 1024 screen: start-up with a
saved site, the lookup against the local stand-in for the services, a units toggle, Control+M to
the dock bar and a click on the bar to restore, then the pointer over Sunset, Dewpoint and Magnetic
Declination in turn, each showing its tip, and away again; the film runs on a while after, so that a
loaded machine, whose checks move the script later, still films the last step. Not one frame may
show a bright pixel. Runs from a temporary copy of the program's folder, so location.json and services.json are
the test's own; afterwards the toggle must be in location.json and the lookup's calls in the
services' log (the declination from the model beside the program, so no calculator call).

With --slow-ms N every service answers N ms late: the start-up veil and splash still go on their
own schedule (the window is uncovered at 3.5 s), the labels land when the answers come, and no
frame is bright; no actions then, only the film, the checks and the files afterwards.

usage: e2e_skyclock.py <built skyclock folder> <night_film> <film_run.py> <fake_services.py> <out>
                       [--slow-ms N]
"""
import json
import os
import shutil
import subprocess
import sys
import tempfile

# The window is 451 x 980 at (414, 23): its content is taller than the window's maximum height, so
# it scrolls, with the bar at the right. Its units button is at (753, 606). (577, 959) is black just
# left of "Elevation: 35.0 m" and lit by the wider "Elevation: 114.8 ft" (a 3-pixel strip: the two
# differ by 4 pixels). The dock bar of slot 2 is
# at (548, 984), 260 x 34.
# The labels Sunset, Dewpoint and Magnetic Declination are centred on x = 632 at y = 742, 891 and
# 941. Each tip opens under its label, over the next line, 20 pixels right of the label's left
# edge: the 80 x 22 strips at x = 700 under each label are black but for the tip.
SUNSET_TIP = "700,758,80,22"
DEWPOINT_TIP = "700,908,60,22"
MAGNETIC_TIP = "700,958,100,22"
ACTIONS = [
    "4000:xdotool mousemove 753 606 click 1",
    "5000:xdotool key ctrl+m",
    "6500:xdotool mousemove 678 1001 click 1",
    "9000:xdotool mousemove 632 742",
    "10000:xdotool mousemove 632 891",
    "11000:xdotool mousemove 632 941",
    "12000:xdotool mousemove 100 100",
]
CHECKS = [
    "3500:414,23,451,976:3000",        # the window, uncovered
    "3500:577,959,3,15:0:0",           # metric elevation
    "4600:577,959,3,15:3",             # imperial elevation after the toggle
    "5600:414,23,451,900:0:0",         # docked: the window is gone ...
    "5600:548,984,260,34:400",         # ... and the bar is there
    "8500:414,23,451,900:3000",        # restored
    "8600:" + SUNSET_TIP + ":0:0",     # no tip before the pointer comes
    "9300:" + SUNSET_TIP + ":20",      # tonight's darkness
    "10300:" + DEWPOINT_TIP + ":20",   # the spread to the dew point ...
    "10300:" + SUNSET_TIP + ":0:0",    # ... and the last tip gone
    "11300:" + MAGNETIC_TIP + ":20",   # the model
    "12300:" + MAGNETIC_TIP + ":0:0",  # the pointer away: no tip
]

SITE = (b'{\n    "latitude": 51.47777777777778,\n    "longitude": -0.001388888888888889,\n'
        b'    "timestamp": "2026-12-16T18:00:00",\n    "units": "metric"\n}')


# Slow services: the window uncovered on the start-up's schedule, well before any answer, and
# still there when the answers have come.
SLOW_CHECKS = [
    "3500:414,23,451,976:3000",
    "12000:414,23,451,976:3000",
]


def main():
    program_dir, film, film_run, fake_services, out = sys.argv[1:6]
    slow_ms = int(sys.argv[7]) if len(sys.argv) > 7 and sys.argv[6] == "--slow-ms" else 0
    with tempfile.TemporaryDirectory(prefix="skyclock-e2e-") as tmp:
        copy = os.path.join(tmp, "skyclock")
        shutil.copytree(program_dir, copy)
        if os.path.exists(os.path.join(copy, "location.json")):
            os.remove(os.path.join(copy, "location.json"))
        with open(os.path.join(copy, "location.json"), "wb") as f:
            f.write(SITE)
        services = subprocess.Popen([sys.executable, fake_services, "--dir",
                                     os.path.join(tmp, "fake"), "--parent-pid", str(os.getpid()),
                                     "--lifetime", "300"], stdout=subprocess.PIPE, text=True)
        try:
            info = json.loads(services.stdout.readline())
            shutil.copy(info["services_json"], os.path.join(copy, "_internal", "services.json"))
            if slow_ms:
                late = {"delay_ms": slow_ms}
                routes = {
                    "/json": dict(late),
                    "/v1/forecast": dict(late, forecast={}),
                    "/geomag-web/calculators/calculateDeclination":
                        dict(late, json={"result": [{"declination": 1.23}]}),
                    "/api/v1/lookup": dict(late, json={"results": [{"elevation": 35.0}]}),
                }
                with open(info["routes"] + ".part", "w") as f:
                    json.dump(routes, f)
                os.replace(info["routes"] + ".part", info["routes"])
            env = dict(os.environ, no_proxy="*", NO_PROXY="*")
            command = [sys.executable, film_run, "--film", film,
                       "--program", os.path.join(copy, "skyclock"), "--seconds", "15",
                       "--exit-timeout", "0",
                       "--size", "1280x1024", "--wm", "--out", out]
            if slow_ms:
                # The veil may not wait for the network: little grace for the first check.
                command += ["--grace", "3000"] + ["--expect=" + c for c in SLOW_CHECKS]
            else:
                command += ["--at=" + a for a in ACTIONS] + ["--expect=" + c for c in CHECKS]
            status = subprocess.run(command, env=env).returncode
            if status != 0:
                return status
            with open(os.path.join(copy, "location.json"), "rb") as f:
                saved = json.load(f)
            units = "metric" if slow_ms else "imperial"
            if saved.get("units") != units or saved.get("latitude") != 51.47777777777778:
                print("location.json after the run:", saved)
                return 1
            with open(info["requests"]) as f:
                calls = f.read()
            for wanted in ("/v1/forecast?latitude=51.47777777777778", "/api/v1/lookup?"):
                if wanted not in calls:
                    print("no call", wanted, "in", calls)
                    return 1
            if "calculateDeclination" in calls:
                print("the web calculator was asked although the model is loaded")
                return 1
        finally:
            services.terminate()
            services.wait()
    print("e2e_skyclock: passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
