#!/usr/bin/python3
"""The real redpane on a laptop-sized screen under openbox, filmed, read through the
accessibility tree and driven by the keyboard alone (see tour.py): the control window inside the
work area, the last slider on screen, every control reached by Tab with a focus mark, the "_"
button pressed with a key to collapse and again to expand, and "X" to end the program. No frame
may be bright.

usage: e2e_redpane_screen.py <redpane> <night_film> <WxH> <out folder>
       (run with the system's python3)
"""
import os
import sys

import a11y
import tour


def collapsed_then_expanded(run, _):
    heights = []
    for key, height in (("", 30), ("Return", 270)):
        if key:
            run.key(key)
        try:
            a11y.wait_until(lambda: run.window_rect()[3] == height, 5, "")
        except AssertionError:
            pass
        heights.append(run.window_rect()[3])
        run.check_window_inside("%s to %d pixels" % ("collapsed" if height == 30 else
                                                     "expanded", height))
    return run.check(heights == [30, 270], "the window 30 high, then 270 (got %r)" % heights)


def main():
    program, film, size, out = sys.argv[1:5]
    run = tour.ScreenRun(os.path.abspath(program), size, film, out, "redpane")
    try:
        # The control window and one overlay for the screen.
        run.wait_for_window("slider", "^Contrast", windows=2)
        run.check_window_inside()
        run.check_last_control_reachable("slider", "^Overlay Opacity")
        # Under the pointer every button and glyph keeps the night.
        run.hover_every_button()
        run.keyboard_tour({"Collapse controls": collapsed_then_expanded,
                           "Close": tour.ScreenRun.program_ends}, last="Close")
    except AssertionError as e:
        run.check(False, str(e))
    return run.finish()


if __name__ == "__main__":
    sys.exit(main())
