#!/usr/bin/env python3
"""Times the first black full-screen frame of programs after their process start.

The root window of a private Xvfb is painted a dark red that is neither black nor bright; night_film
films it every few milliseconds; the time from the program's start to the first frame in which
nearly the whole screen is black is the time to the first veil frame. Each program runs alternately
with the others, several times, so that they share the machine's load; medians are printed.

    testing/first_frame.py build/bin/night_film build/bin/bare_window build/bin/skyclock/skyclock

Not a test: a measurement for notes and for comparing changes.
"""
import os
import statistics
import subprocess
import sys
import time

from xtools import start_xvfb

SIZE = (1280, 800)
RUNS = int(os.environ.get("RUNS", "5"))


def first_black_ms(film, program):
    xvfb, display = start_xvfb("%dx%d" % SIZE)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
    try:
        film_proc = subprocess.Popen([film, "--frames", "--interval", "4", "--seconds", "4",
                                      "--root", "60,0,0"], env=env, stdout=subprocess.PIPE,
                                     text=True)
        time.sleep(0.5)
        t0 = time.monotonic() * 1000.0
        prog = subprocess.Popen([program], env=env, cwd=os.path.dirname(program),
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        out, _ = film_proc.communicate()
        prog.kill()
        prog.wait()
    finally:
        xvfb.kill()
        xvfb.wait()
    total = SIZE[0] * SIZE[1]
    for line in out.splitlines():
        if not line.startswith("frame "):
            continue
        fields = dict(part.split("=") for part in line.split()[1:])
        t = int(fields["t"])
        if t >= t0 and int(fields["black"]) >= 0.9 * total:
            return t - t0
    return None


def main():
    if len(sys.argv) < 3:
        sys.exit(__doc__)
    film, programs = sys.argv[1], [os.path.abspath(p) for p in sys.argv[2:]]
    times = {p: [] for p in programs}
    for _ in range(RUNS):
        for p in programs:
            times[p].append(first_black_ms(film, p))
    for p in programs:
        got = [t for t in times[p] if t is not None]
        median = statistics.median(got) if got else float("nan")
        print("%-50s median %6.0f ms  runs %s" % (os.path.relpath(p), median,
                                                   " ".join("%.0f" % t if t is not None else "-"
                                                            for t in times[p])))


if __name__ == "__main__":
    main()
