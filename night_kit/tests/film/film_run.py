#!/usr/bin/env python3
"""Films a program on a private X display and checks that it never shows a bright pixel.

Starts its own Xvfb (a free display number, black root, no TCP), optionally openbox as window
manager, then night_film, then the program; runs timed actions (xdotool and the like) against the
display while it films, and takes screenshots on request. Passes when night_film saw no bright
frame, enough red pixels showed (so a black screen cannot pass), and the program exited with
status 0 (when it is expected to quit by itself).

    film_run.py --film build/bin/night_film --program build/bin/night_gallery/night_gallery \\
        --arg trailstop --arg --quit-after-ms --arg 9000 --seconds 9 --wm \\
        --at "3000:xdotool key ctrl+m" --at "4000:xdotool mousemove 830 770 click 1"

Actions are shell commands run with DISPLAY set, at the given milliseconds after the program was
started. Screenshots (--shot MS:FILE) use ImageMagick's import on the root window. A check
(--expect MS:X,Y,W,H:MIN[:MAX]) counts the red pixels (red above 100) of that rectangle of the
screen from that time on, until they are at least MIN and at most MAX, and fails the run when they
are not within --grace milliseconds, so that a step that did not happen (a bar that never came, or
never went) is seen. Time spent waiting for a check moves every later step back by as much, so a
slow machine runs the same script, only later.
"""

import argparse
import os
import re
import shlex
import subprocess
import sys
import tempfile
import threading
import time


def now_ms():
    return time.monotonic() * 1000.0


def start_xvfb(size):
    """Starts Xvfb on a display number it picks itself; returns (process, ':N')."""
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size + "x24", "-br",
         "-nolisten", "tcp", "-ac", "-noreset"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    number = number.strip().decode()
    if not number.isdigit():
        proc.kill()
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number


def wait_for_wm(env, timeout_s=10.0):
    """Waits until a window manager has announced itself on the root window."""
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        out = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                             capture_output=True, text=True).stdout
        if "window id" in out:
            return True
        time.sleep(0.05)
    return False


def parse_at(text):
    ms, _, command = text.partition(":")
    if not ms.strip().isdigit() or not command:
        raise argparse.ArgumentTypeError("expected MS:COMMAND, got " + repr(text))
    return int(ms), command


def parse_expect(text):
    try:
        ms, rect, limits = text.split(":", 2)
        x, y, w, h = (int(v) for v in rect.split(","))
        bounds = [int(v) for v in limits.split(":")]
        return int(ms), (x, y, w, h), bounds[0], (bounds[1] if len(bounds) > 1 else None)
    except ValueError:
        raise argparse.ArgumentTypeError("expected MS:X,Y,W,H:MIN[:MAX], got " + repr(text))


def red_pixels(env, rect):
    """Red pixels (red above 100) in a rectangle of the screen, read through import as PPM."""
    x, y, w, h = rect
    data = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                           "-depth", "8", "ppm:-"], env=env, capture_output=True).stdout
    # P6 header: magic, width, height, maximum, each followed by one blank.
    fields, pos = [], 0
    while len(fields) < 4 and pos < len(data):
        while pos < len(data) and data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while pos < len(data) and not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pixels = data[pos + 1:]
    if len(fields) < 4 or fields[0] != b"P6":
        return -1
    return sum(1 for i in range(0, len(pixels) - 2, 3) if pixels[i] > 100)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--film", required=True, help="the night_film executable")
    ap.add_argument("--program", required=True)
    ap.add_argument("--arg", action="append", default=[], help="one argument of the program")
    ap.add_argument("--seconds", type=float, default=6.0, help="how long to film")
    ap.add_argument("--size", default="1280x800")
    ap.add_argument("--wm", action="store_true", help="run openbox as window manager")
    ap.add_argument("--at", type=parse_at, action="append", default=[], metavar="MS:CMD")
    ap.add_argument("--shot", type=parse_at, action="append", default=[], metavar="MS:FILE")
    ap.add_argument("--expect", type=parse_expect, action="append", default=[],
                    metavar="MS:X,Y,W,H:MIN[:MAX]")
    ap.add_argument("--grace", type=float, default=5000.0,
                    help="milliseconds a check may wait for its red pixels")
    ap.add_argument("--min-red", type=int, default=2000,
                    help="red pixels the last frame must show")
    ap.add_argument("--root", default="", help="paint the root R,G,B before filming (timing)")
    ap.add_argument("--exit-timeout", type=float, default=15.0,
                    help="seconds to wait for the program to quit by itself after filming; "
                         "0: stop it instead")
    ap.add_argument("--out", default="", help="keep bright and last frames here")
    a = ap.parse_args()

    xvfb, display = start_xvfb(a.size)
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
    env.pop("XAUTHORITY", None)
    helpers = [xvfb]
    failures = []
    program = None
    try:
        if a.wm:
            wm = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            helpers.append(wm)
            if not wait_for_wm(env):
                raise RuntimeError("openbox did not start")

        film_cmd = [a.film, "--seconds", str(a.seconds), "--frames"]
        if a.out:
            os.makedirs(a.out, exist_ok=True)
            film_cmd += ["--out", a.out]
        if a.root:
            film_cmd += ["--root", a.root]
        film = subprocess.Popen(film_cmd, env=env, stdout=subprocess.PIPE, text=True)
        helpers.append(film)
        frames = []
        first = film.stdout.readline()  # the first frame: filming has begun
        if first:
            frames.append(first)

        t0 = now_ms()
        program = subprocess.Popen([a.program] + a.arg, env=env)

        def run_actions():
            steps = sorted([(ms, "run", cmd) for ms, cmd in a.at]
                           + [(ms, "shot", f) for ms, f in a.shot]
                           + [(e[0], "expect", e) for e in a.expect], key=lambda s: s[0])
            shift = 0.0  # how far waiting for checks has moved the script back
            for ms, kind, what in steps:
                due = t0 + ms + shift
                delay = due - now_ms()
                if delay > 0:
                    time.sleep(delay / 1000.0)
                if kind == "shot":
                    subprocess.run(["import", "-window", "root", what], env=env,
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
                elif kind == "expect":
                    _, rect, low, high = what
                    while True:
                        red = red_pixels(env, rect)
                        met = red >= low and (high is None or red <= high)
                        if met or now_ms() > due + a.grace:
                            break
                        time.sleep(0.05)
                    waited = max(0.0, now_ms() - due)
                    print("at %d ms (+%d waited): %d red pixels in %s" % (ms, waited, red, rect))
                    if not met:
                        failures.append("at %d ms %d red pixels in %s, expected %d .. %s"
                                        % (ms, red, rect, low, high))
                    shift += waited
                else:
                    subprocess.run(what, shell=True, env=env)

        actor = threading.Thread(target=run_actions, daemon=True)
        actor.start()

        for line in film.stdout:
            frames.append(line)
        film.wait()
        actor.join(timeout=30)

        summary = frames[-1].strip() if frames else ""
        rows = []
        for line in frames:
            m = re.match(r"frame t=(\d+) bright=(\d+) red=(\d+) black=(\d+)", line)
            if m:
                rows.append(tuple(int(v) for v in m.groups()))
        print(summary)

        bright = [r for r in rows if r[1] > 0]
        if bright:
            failures.append("%d bright frames, first at %d ms after start, %d bright pixels"
                            % (len(bright), bright[0][0] - t0, bright[0][1]))
        if not rows:
            failures.append("night_film filmed nothing")
        elif rows[-1][2] < a.min_red:
            failures.append("last frame shows only %d red pixels (at least %d expected)"
                            % (rows[-1][2], a.min_red))
        if rows:
            red = [r for r in rows if r[0] >= t0 and r[2] > 0]
            if red:
                print("first red frame: %d ms after start" % (red[0][0] - t0))
            if a.root:
                # The veil is black over a coloured root: the first mostly black frame.
                total = int(a.size.split("x")[0]) * int(a.size.split("x")[1])
                veiled = [r for r in rows if r[0] >= t0 and r[3] > total // 2]
                if veiled:
                    print("first veil frame: %d ms after start" % (veiled[0][0] - t0))
            print("frames: %d over %.1f s" % (len(rows), (rows[-1][0] - rows[0][0]) / 1000.0))

        if a.exit_timeout > 0:
            try:
                code = program.wait(timeout=a.exit_timeout)
                if code != 0:
                    failures.append("program exited with status %d" % code)
            except subprocess.TimeoutExpired:
                failures.append("program did not quit by itself")
    finally:
        if program and program.poll() is None:
            program.terminate()
            try:
                program.wait(timeout=5)
            except subprocess.TimeoutExpired:
                program.kill()
        for proc in reversed(helpers):
            if proc.poll() is None:
                proc.terminate()
                try:
                    proc.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    proc.kill()

    for f in failures:
        print("FAIL: " + f)
    print("film: " + ("FAILED" if failures else "no bright frame"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
