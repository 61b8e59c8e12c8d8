#!/usr/bin/python3
"""The real trailstop on a laptop-sized screen under openbox, filmed, read through the
accessibility tree and driven by the keyboard alone (see tour.py): the window and the dock bar
inside the work area, the result line on screen, every control reached by Tab with a focus mark,
Calculate, the dock glyph (then the bar restored by keyboard) and the close glyph pressed with a
key. No frame may be bright.

usage: e2e_trailstop_screen.py <trailstop> <night_film> <WxH> <out folder>
       (run with the system's python3)
"""
import os
import sys

import a11y
import tour


def calculated(run, windows_before):
    # The focal entry holds 24 at start: 500 / 24 on a full frame.
    return a11y.wait_heard(run.app, r"^Max Exposure: 20\.8 sec\.$", 5) is not None


def main():
    program, film, size, out = sys.argv[1:5]
    run = tour.ScreenRun(os.path.abspath(program), size, film, out, "trailstop")
    try:
        run.wait_for_window("push button", "^Calculate$")
        run.check_window_inside()
        run.check_last_control_reachable("label", "^Max Exposure")
        # Under the pointer every button and glyph keeps the night.
        run.hover_every_button()
        run.keyboard_tour({"Calculate": calculated,
                           "Minimise to dock": tour.ScreenRun.dock_then_restore_by_keyboard,
                           "Close": tour.ScreenRun.program_ends}, last="Close")
    except AssertionError as e:
        run.check(False, str(e))
    return run.finish()


if __name__ == "__main__":
    sys.exit(main())
