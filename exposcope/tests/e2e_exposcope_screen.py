#!/usr/bin/python3
"""The real exposcope on a laptop-sized screen under openbox, filmed, read through the
accessibility tree and driven by the keyboard alone (see tour.py): the window and the dock bar
inside the work area (also after a restore), the last result scrolled into view, every control
reached by Tab with a focus mark, and each button pressed with a key and doing its work: the
three file dialogs and the Saved box opened (inside the work area) and closed with Escape,
Calculate, the dock glyph (then the bar restored by keyboard) and the close glyph. No frame may
be bright.

usage: e2e_exposcope_screen.py <exposcope> <night_film> <WxH> <out folder>
       (run with the system's python3)
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "night_kit", "tests", "film"))
import a11y  # noqa: E402
import tour  # noqa: E402


def calculated(run, _):
    # The default form's aperture: 350 mm at f/4.9.
    return a11y.wait_heard(run.app, r"71\.43", 5) is not None


def main():
    program, film, size, out = sys.argv[1:5]
    run = tour.ScreenRun(os.path.abspath(program), size, film, out, "exposcope")
    try:
        run.wait_for_window("push button", "^Calculate$")
        run.check_window_inside()
        run.check_last_control_reachable("label", "^Limiting Mag \\(Dynamic Exposure\\):")
        dialog = tour.ScreenRun.new_window_then_escape
        run.keyboard_tour({"Load Profile": dialog, "Save Profile": dialog,
                           "Calculate": calculated, "Browse...": dialog,
                           "Save Results": dialog,
                           "Minimise to dock": tour.ScreenRun.dock_then_restore_by_keyboard,
                           "Close": tour.ScreenRun.program_ends}, last="Close")
    except AssertionError as e:
        run.check(False, str(e))
    return run.finish()


if __name__ == "__main__":
    sys.exit(main())
