#!/usr/bin/env python3
"""Runs the real trailstop under openbox on a private Xvfb and checks what only a window manager
shows: openbox's Alt+right-drag does not resize the window, a drag that starts on the "—" glyph
moves the window exactly with the pointer (and is no click), and Alt+F4 on the dock bar ends the
program with status 0.

usage: e2e_trailstop_wm.py <trailstop executable>
"""
import os
import subprocess
import sys
import time

from xtools import (display_env, red_pixels, start_openbox, start_xvfb, stop,
                    visible_windows, wait_for, window_geometry)

WINDOW = (430, 290, 420, 220)  # 420 x 220 centred on 1280 x 800
MINIMISE = (831, 303)  # the "—" glyph
DOCK_BAR = (822, 760, 260, 34)


def main():
    program = os.path.abspath(sys.argv[1])
    xvfb, display = start_xvfb("1280x800")
    env = display_env(display)
    helpers = [xvfb]
    proc = None

    def xdo(*args):
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=env, check=True,
                              capture_output=True, text=True).stdout

    def geometry():
        """Position and size of the visible trailstop window under the pointer's spot."""
        for wid in visible_windows(env, "--classname", "trailstop"):
            # The veil and the splash are trailstop windows too, and go while we look.
            try:
                box = window_geometry(env, wid)
            except subprocess.CalledProcessError:
                continue
            if box[2:] != (260, 34):  # not the dock bar
                return box
        return None

    try:
        helpers.append(start_openbox(env))
        proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        wait_for(lambda: red_pixels(env, WINDOW) > 3000 and geometry() == WINDOW, 15,
                 "the window at 430, 290, 420 x 220")
        time.sleep(0.5)  # the reveal's last fade step

        # openbox's own resize: Alt and a right-button drag inside the window.
        xdo("mousemove", 640, 420, "keydown", "alt", "mousedown", 3)
        for step in range(1, 6):
            xdo("mousemove", 640 + 20 * step, 420 + 16 * step)
            time.sleep(0.05)
        xdo("mouseup", 3, "keyup", "alt")
        time.sleep(0.3)
        assert geometry()[2:] == (420, 220), "resized to %r" % (geometry(),)
        print("ok the window keeps its size")

        # A drag from the "—" glyph in small steps: the window keeps the pointer on the glyph.
        start = geometry()
        xdo("mousemove", *MINIMISE)
        xdo("mousedown", 1)
        for step in range(1, 9):
            xdo("mousemove", MINIMISE[0] + 15 * step, MINIMISE[1] + 10 * step)
            time.sleep(0.04)
        want = (start[0] + 120, start[1] + 80) + start[2:]
        wait_for(lambda: geometry() == want, 5, "the window at %r, not %r" % (want, geometry()))
        xdo("mouseup", 1)
        time.sleep(0.3)
        assert geometry() == want, "the drag docked the window or moved it on release"
        print("ok a drag from the glyph moves the window with the pointer")

        # Docked with Control+M, the bar is closed by openbox's Alt+F4: the program ends.
        xdo("key", "ctrl+m")
        wait_for(lambda: red_pixels(env, DOCK_BAR) > 400, 5, "the dock bar")
        bar = visible_windows(env, "--classname", "trailstop")
        assert len(bar) == 1, "windows visible besides the dock bar: %r" % bar
        xdo("windowactivate", "--sync", bar[0])
        xdo("key", "alt+F4")
        code = proc.wait(timeout=10)
        assert code == 0, "exit code %d\n%s" % (code, proc.stderr.read().decode())
        print("ok Alt+F4 on the dock bar ends the program")
    finally:
        if proc and proc.poll() is None:
            proc.kill()
            proc.wait()
        stop(helpers)


if __name__ == "__main__":
    main()
