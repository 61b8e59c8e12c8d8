#!/usr/bin/python3
"""Reads the real redpane through the accessibility tree (AT-SPI) on a private display: each
slider with its label's name and its value (from the settings file, then moved by the keyboard),
the labels, and the two title buttons named for what they do, pressed through their actions.

usage: e2e_redpane_a11y.py <redpane executable>      (run with the system's python3)
"""
import os
import re
import sys
import tempfile

import a11y

SETTINGS = "zell_night_vision.json"
STORED = (b'{\n    "contrast": 40,\n    "red_saturation": 120,\n    "red_brightness": 200,\n'
          b'    "opacity": 0.75,\n    "visible": true\n}')
# Label, the slider's value from the file, and after one Right and one End key.
SLIDERS = [("Contrast (black level):", 40, 41, 255),
           ("Red Saturation / Intensity:", 120, 121, 255),
           ("Red Brightness:", 200, 201, 255),
           ("Overlay Opacity:", 75, 76, 100)]


def stored_settings(folder):
    with open(os.path.join(folder, SETTINGS), "wb") as f:
        f.write(STORED)


def slider_called(app, label):
    for node in a11y.find_all(app, "slider"):
        if a11y.name(node) == label:
            return node
    return None


def main():
    program = os.path.abspath(sys.argv[1])
    checks = a11y.Checks()
    with tempfile.TemporaryDirectory(prefix="redpane-a11y-") as tmp, \
            a11y.Session("1280x800", wm=True) as session:
        proc, _ = session.launch_copy(program, tmp, prepare=stored_settings)
        app = session.app("redpane")
        first = a11y.find(app, "slider", "^Contrast", seconds=20)
        a11y.wait_until(lambda: a11y.showing(first), 20, "the control window shown")
        checks.check(a11y.heard_anywhere(app, "^velmora \u2014 redpane$", "label") is not None,
                     "the title is heard")

        # The control window takes the keyboard at start, on the first slider; Tab walks on.
        for label, stored, after_right, after_end in SLIDERS:
            slider = slider_called(app, label)
            if not checks.check(slider is not None, "a slider called %r" % label):
                continue
            checks.check(a11y.heard_anywhere(app, "^" + re.escape(label) + "$", "label")
                         is not None, "the label %r is heard" % label)
            checks.check(a11y.value(slider) == stored, "%r is heard at %r (got %r)"
                         % (label, stored, a11y.value(slider)))
            a11y.do_action(slider, "SetFocus")
            for key, wanted in (("Right", after_right), ("End", after_end)):
                session.xdo("key", key)
                try:
                    a11y.wait_until(lambda: a11y.value(slider) == wanted, 5, "")
                    ok = True
                except AssertionError:
                    ok = False
                checks.check(ok, "%r after %s is heard at %r (got %r)"
                             % (label, key, wanted, a11y.value(slider)))

        toggle = a11y.showing_button(app, "Collapse controls")
        checks.check(toggle is not None and a11y.press_action(toggle),
                     "the '_' button is heard as 'Collapse controls' with a press action")
        if toggle is not None:
            a11y.press(toggle)
            checks.check(a11y.wait_heard(app, "^Expand controls$", 5, "push button") is not None,
                         "collapsed, it is heard as 'Expand controls'")
            a11y.press(toggle)
            checks.check(a11y.wait_heard(app, "^Collapse controls$", 5, "push button")
                         is not None, "expanded again, 'Collapse controls'")
        close = a11y.showing_button(app, "Close")
        if checks.check(close is not None and a11y.press_action(close),
                        "the 'X' button is heard as 'Close' with a press action"):
            a11y.press(close)
            try:
                code = proc.wait(timeout=10)
            except Exception:
                code = None
            checks.check(code == 0, "'Close' ends the program with status 0 (got %r)" % code)
        return checks.finish(app if checks.failures else None)


if __name__ == "__main__":
    sys.exit(main())
