#!/usr/bin/env python3
"""Films a program on a private X display and checks that it never shows a bright pixel.

Starts its own Xvfb (a free display number, black root, no TCP), optionally openbox as window
manager, then night_film, then the program; runs timed actions (xdotool and the like) against the
display while it films, and takes screenshots on request. Passes when night_film saw no bright
frame, enough red pixels showed (so a black screen cannot pass), and the program exited with
status 0 (when it is expected to quit by itself).

    film_run.py --film build/bin/night_film --program build/bin/trailstop/trailstop \\
        --seconds 12 --wm --script trailstop/tests/trailstop.film

Actions are shell commands run with DISPLAY set, at the given milliseconds after the program was
started: lines of a script file (--script FILE, see read_script, with --var NAME=VALUE for its
{{NAME}}s) or --at MS:COMMAND. Screenshots (--shot MS:FILE) use ImageMagick's import on the root
window. A check (an expect line of the script, or --expect MS:X,Y,W,H:MIN[:MAX]) counts the red
pixels (red above 100) of that rectangle of the screen from that time on, until they are at least
MIN and at most MAX, and fails the run when they are not within --grace milliseconds, so that a
step that did not happen (a bar that never came, or never went) is seen. Time spent waiting for a
check moves every later step back by as much, so a slow machine runs the same script, only later;
the film's end moves back with them (steps due after --seconds run after the film).
"""

import argparse
import os
import re
import subprocess
import sys
import threading
import time

from xtools import display_env, red_pixels, start_openbox, start_xvfb, stop


def now_ms():
    return time.monotonic() * 1000.0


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


def parse_var(text):
    name, sep, value = text.partition("=")
    if not sep or not re.fullmatch(r"\w+", name):
        raise argparse.ArgumentTypeError("expected NAME=VALUE, got " + repr(text))
    return name, value


def wait_for_window(title):
    """A step's shell command that waits up to 10 s for a shown window titled `title` (all of
    it), then gives it the focus: a script waits for a box or dialog before it answers it."""
    return ("for i in $(seq 200); do w=$(xdotool search --onlyvisible --name '^%s$' | head -1); "
            "[ -n \"$w\" ] && break; sleep 0.05; done; xdotool windowactivate --sync $w" % title)


def wait_for_window_gone(title):
    """A step's shell command that waits up to 10 s for every shown window titled `title` to
    go."""
    return ("for i in $(seq 200); do xdotool search --onlyvisible --name '^%s$' >/dev/null "
            "|| break; sleep 0.05; done" % title)


def read_script(path, variables):
    """The steps of a script file: ([(ms, command)], [(ms, rect, min, max)]), in file order.

    One step a line, blank lines and lines starting with # left out:
        at <ms> <shell command>
        expect <ms> <x>,<y>,<w>,<h> <min> [<max>]
    {{name}} anywhere in a line is replaced by the variable's value first; a name not given is an
    error, so that a script never runs with a hole in it.
    """
    at, expect = [], []
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    for number, raw in enumerate(lines, 1):
        where = "%s:%d: " % (path, number)
        line = raw.strip()
        if not line or line.startswith("#"):
            continue

        def substitute(m):
            if m.group(1) not in variables:
                raise ValueError(where + "no value for {{%s}}" % m.group(1))
            return variables[m.group(1)]

        line = re.sub(r"\{\{(\w+)\}\}", substitute, line)
        parts = line.split(None, 2)
        if len(parts) < 3 or not parts[1].isdigit():
            raise ValueError(where + "expected 'at MS COMMAND' or 'expect MS X,Y,W,H MIN [MAX]'")
        kind, ms, rest = parts[0], int(parts[1]), parts[2]
        if kind == "at":
            at.append((ms, rest))
        elif kind == "expect":
            fields = rest.split()
            try:
                if len(fields) not in (2, 3):
                    raise ValueError
                x, y, w, h = (int(v) for v in fields[0].split(","))
                bounds = [int(v) for v in fields[1:]]
            except ValueError:
                raise ValueError(where + "expected 'expect MS X,Y,W,H MIN [MAX]'")
            expect.append((ms, (x, y, w, h), bounds[0], bounds[1] if len(bounds) > 1 else None))
        else:
            raise ValueError(where + "unknown step " + repr(kind))
    return at, expect


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--film", required=True, help="the night_film executable")
    ap.add_argument("--program", required=True)
    ap.add_argument("--arg", action="append", default=[], help="one argument of the program")
    ap.add_argument("--seconds", type=float, default=6.0, help="how long to film")
    ap.add_argument("--size", default="1280x800")
    ap.add_argument("--wm", action="store_true", help="run openbox as window manager")
    ap.add_argument("--night-wm", action="store_true",
                    help="run openbox with a black client area behind the windows it manages")
    ap.add_argument("--script", default="",
                    help="a file of steps, one 'at' or 'expect' line each (see read_script)")
    ap.add_argument("--var", type=parse_var, action="append", default=[], metavar="NAME=VALUE",
                    help="a value for {{NAME}} in the script")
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
    if a.script:
        try:
            at, expect = read_script(a.script, dict(a.var))
        except (OSError, ValueError) as e:
            print("film: " + str(e))
            return 2
        # The script's steps first: at equal times the order of the lists below decides.
        a.at = at + a.at
        a.expect = expect + a.expect

    xvfb, display = start_xvfb(a.size)
    env = display_env(display)
    helpers = [xvfb]
    failures = []
    program = None
    try:
        if a.wm or a.night_wm:
            helpers.append(start_openbox(env, night=a.night_wm))

        # night_film's own end is only a bound: the script ends the film when it reaches --seconds,
        # moved back by the checks' waits like its steps; steps due later run after the film.
        bound = a.seconds + a.grace / 1000.0 * len(a.expect)
        film_cmd = [a.film, "--seconds", str(bound), "--frames"]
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
                           + [(e[0], "expect", e) for e in a.expect]
                           + [(a.seconds * 1000, "end", None)], key=lambda s: s[0])
            shift = 0.0  # how far waiting for checks has moved the script back
            for ms, kind, what in steps:
                due = t0 + ms + shift
                delay = due - now_ms()
                if delay > 0:
                    time.sleep(delay / 1000.0)
                if kind == "end":
                    film.terminate()  # its summary follows, as at its own end
                elif kind == "shot":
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
        stop(helpers)

    for f in failures:
        print("FAIL: " + f)
    print("film: " + ("FAILED" if failures else "no bright frame"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
