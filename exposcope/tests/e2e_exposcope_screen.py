#!/usr/bin/python3
"""The real exposcope on a laptop-sized screen under openbox, filmed, read through the
accessibility tree and driven by the keyboard alone (see tour.py): the window and the dock bar
inside the work area (also after a restore), the last result scrolled into view, every control
reached by Tab with a focus mark, and each button pressed with a key and doing its work: the
three file dialogs and the Saved box opened (inside the work area) and closed with Escape,
Calculate (its results scrolled on screen), the dock glyph (then the bar restored by keyboard)
and the close glyph. No frame may be bright.

usage: e2e_exposcope_screen.py <exposcope> <night_film> <WxH> <out folder>
       (run with the system's python3)
"""
import os
import sys

import a11y
import tour

TITLE_BAR = 32  # the window's rim (4 pixels), title bar (26) and the line under it (2)


def calculated(run, _):
    # The default form's aperture: 350 mm at f/4.9.
    if a11y.wait_heard(run.app, r"71\.43", 5) is None:
        return False
    # The results scrolled into view, wherever the window stood: the first, and down to the
    # recommended exposure, which fits with it at either size. Each is inside the window and the
    # work area, below the title bar, and drawn.
    for pattern in (r"^Aperture \(mm\): 71\.43", r"^Recommended Exposure \(sec\): \d"):
        node = a11y.find(run.app, "label", pattern)
        shown = []

        def on_screen():
            rect = a11y.extents(node)
            x, y, w, h = run.window_rect()
            below_bar = (x, y + TITLE_BAR, w, h - TITLE_BAR)
            shown[:] = [rect]
            return (tour.inside(rect, below_bar) and tour.inside(rect, run.work_area)
                    and tour.ring(tour.screenshot(run.env, rect), rect, 0, 10 ** 6)[1] > 0)

        try:
            a11y.wait_until(on_screen, 3, "")
            ok = True
        except AssertionError:
            ok = False
        run.check(ok, "after Calculate %s on screen (at %r, the window at %r)"
                  % (a11y.describe(node), shown[0] if shown else None, run.window_rect()))
    return True


def main():
    program, film, size, out = sys.argv[1:5]
    run = tour.ScreenRun(os.path.abspath(program), size, film, out, "exposcope")
    try:
        run.wait_for_window("push button", "^Calculate$")
        run.check_window_inside()
        run.check_last_control_reachable("label", "^Limiting Mag \\(Dynamic Exposure\\):")
        dialog = tour.ScreenRun.new_window_then_escape
        # Under the pointer every button and glyph keeps the night.
        run.hover_every_button()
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
