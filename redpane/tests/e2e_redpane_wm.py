#!/usr/bin/env python3
"""Runs the real redpane under openbox on a private Xvfb, with a plain X client (xev) below it,
and checks what only a window manager shows: clicks pass through the overlays to the window
below, the control window stays above the overlays whenever they are shown, and a second start
hands over to the running one.

usage: e2e_redpane_wm.py <folder of the built redpane>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import threading

from xtools import (display_env, start_openbox, start_xvfb, stop, visible_windows,
                    wait_for, window_geometry)
from e2e_redpane import DEFAULT_FILE, SETTINGS, read

SCREEN = (1280, 800)
CONTROL = ((SCREEN[0] - 300) // 2, 0, 300, 270)  # centred at the top edge
TITLE = (CONTROL[0] + 40, 15)  # on the title text


class Display:
    def __init__(self, env):
        self.env = env

    def run(self, *args):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True,
                              check=True).stdout.strip()

    def click(self, point):
        self.run("xdotool", "mousemove", str(point[0]), str(point[1]), "click", "1")

    def counts(self, rect):
        """Pixels of the screen rectangle with red above 200, and with green above 200."""
        x, y, w, h = rect
        data = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                               "-depth", "8", "rgb:-"], env=self.env, capture_output=True).stdout
        red = sum(1 for i in range(0, len(data) - 2, 3) if data[i] > 200)
        green = sum(1 for i in range(1, len(data) - 1, 3) if data[i] > 200)
        return red, green

    def middle_of(self, name):
        """A 100 x 100 square in the middle of the visible window of that name, or None."""
        found = visible_windows(self.env, "--name", name)
        if not found:
            return None
        x, y, w, h = window_geometry(self.env, found[0])
        return (x + w // 2 - 50, y + h // 2 - 50, 100, 100)

    def focus_name(self):
        r = subprocess.run(["xdotool", "getwindowfocus", "getwindowname"], env=self.env,
                           capture_output=True, text=True)
        return r.stdout.strip()


def main():
    build_dir = os.path.abspath(sys.argv[1])
    xvfb, display = start_xvfb("%dx%d" % SCREEN)
    env = display_env(display)
    d = Display(env)
    helpers = [xvfb]
    first = None
    try:
        helpers.append(start_openbox(env))

        # A white window below the overlays that reports its button presses. A window mapped
        # while openbox is still starting may be left unmapped: start it again then.
        presses = []
        for attempt in range(3):
            xev = subprocess.Popen(["stdbuf", "-oL", "xev", "-geometry", "300x300+100+300",
                                    "-event", "button"], env=env, stdout=subprocess.PIPE,
                                   text=True)
            helpers.append(xev)
            try:
                wait_for(lambda: d.middle_of("^Event Tester$"), 3, "the xev window")
                break
            except AssertionError:
                xev.kill()
                xev.wait()
                if attempt == 2:
                    raise
        threading.Thread(target=lambda: [presses.append(line) for line in xev.stdout
                                         if line.startswith("ButtonPress")], daemon=True).start()
        BELOW = d.middle_of("^Event Tester$")
        BELOW_CENTRE = (BELOW[0] + 50, BELOW[1] + 50)
        white = 100 * 100
        wait_for(lambda: d.counts(BELOW)[1] == white, 10, "the xev window drawn")

        with tempfile.TemporaryDirectory() as tmp:
            folder = os.path.join(tmp, "redpane")
            shutil.copytree(build_dir, folder, ignore=shutil.ignore_patterns(SETTINGS))
            settings = os.path.join(folder, SETTINGS)
            hidden = DEFAULT_FILE.replace(b"true", b"false")
            with open(settings, "wb") as f:
                f.write(b'{"visible": false}')
            exe = os.path.join(folder, "redpane")
            first = subprocess.Popen([exe], cwd=tmp, env=env, stdout=subprocess.DEVNULL,
                                     stderr=subprocess.PIPE)
            wait_for(lambda: read(settings) == hidden, 15, "the settings file")
            wait_for(lambda: d.counts(CONTROL)[0] > 1000, 10, "the control window")
            assert d.counts(BELOW)[1] == white, "overlays shown although stored as hidden"

            # Shown again by F9, the overlays come up above every window but the control window.
            d.click(TITLE)
            d.run("xdotool", "key", "F9")
            wait_for(lambda: read(settings) == DEFAULT_FILE, 10, "F9 to show the overlays")
            wait_for(lambda: d.counts(BELOW)[1] == 0, 10, "the overlays over the xev window")
            wait_for(lambda: d.counts(CONTROL)[0] > 1000, 5, "the control window above them")
            print("ok control window above the overlays shown by F9")

            # A click through the overlays reaches the window below, which comes up and takes
            # the focus, and is still dimmed.
            d.click(BELOW_CENTRE)
            wait_for(lambda: len(presses) == 1, 5, "the click to reach the window below")
            wait_for(lambda: d.focus_name() == "Event Tester", 5, "focus on the window below")
            assert d.counts(BELOW)[1] == 0, "the window below came up above the overlays"
            print("ok click through the overlays")

            # The keyboard is back with one click on the control window; F9 twice leaves it on top.
            d.click(TITLE)
            for visible in (False, True):
                d.run("xdotool", "key", "F9")
                wanted = DEFAULT_FILE if visible else hidden
                wait_for(lambda: read(settings) == wanted, 10, "F9 to turn the overlays "
                         + ("on" if visible else "off"))
            wait_for(lambda: d.counts(BELOW)[1] == 0, 10, "the overlays back")
            wait_for(lambda: d.counts(CONTROL)[0] > 1000, 5, "the control window above them")
            print("ok F9 twice")

            # A second start from the same folder ends at once and shows the first one's window.
            d.click(BELOW_CENTRE)
            wait_for(lambda: d.focus_name() == "Event Tester", 5, "focus on the window below")
            second = subprocess.run([exe], cwd=tmp, env=env, capture_output=True, timeout=15)
            assert second.returncode == 0, "second start: exit code %d\n%s" % (
                second.returncode, second.stderr.decode())
            wait_for(lambda: d.focus_name() == "velmora - redpane", 5,
                     "the first instance's control window to take the focus")
            assert read(settings) == DEFAULT_FILE, "the second start wrote the settings file"
            assert first.poll() is None, "the first instance ended"
            print("ok second start hands over")

            d.run("xdotool", "key", "Escape")
            _, err = first.communicate(timeout=10)
            assert first.returncode == 0, "exit code %d\n%s" % (first.returncode, err.decode())
            assert read(settings) == DEFAULT_FILE
    finally:
        if first and first.poll() is None:
            first.kill()
            first.wait()
        stop(helpers)


if __name__ == "__main__":
    main()
