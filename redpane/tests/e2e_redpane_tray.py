#!/usr/bin/env python3
"""The real redpane's tray menu in a real notification area (trayer, under openbox, on a private
Xvfb): the menu opened with a right click on the tray icon, then walked with the Down key. The
current row must be marked (its dark red fill moves with the key), and no pixel of the menu may be
bright. Screenshots of the menu are kept in the out folder.

usage: e2e_redpane_tray.py <folder of the built redpane> <out folder>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

from xtools import (bright_pixels, display_env, picture_pixels, start_openbox,
                    start_xvfb, stop, visible_windows, wait_for, window_geometry)

CURRENT_ROW = (0x55, 0x11, 0x11)  # the fill of the menu's current row


def shot(env, rect, path):
    """The screen's pixels in `rect`, saved as a PNG at `path`: (RGB bytes, rows of (r, g, b))."""
    x, y, w, h = rect
    subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y), path],
                   env=env, check=True)
    _, _, rgb = picture_pixels(path)
    return rgb, [[tuple(rgb[(r * w + c) * 3:(r * w + c) * 3 + 3]) for c in range(w)]
                 for r in range(h)]


def marked_rows(pixels):
    """The rows (y) of a screenshot that are mostly the current row's fill."""
    return [y for y, row in enumerate(pixels)
            if sum(1 for p in row if p == CURRENT_ROW) > len(row) // 2]


def main():
    build_dir, out = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    os.makedirs(out, exist_ok=True)
    xvfb, display = start_xvfb("1280x800")
    env = display_env(display)
    procs = [xvfb]
    failures = []
    tmp = tempfile.mkdtemp(prefix="redpane-tray-")
    try:
        procs.append(start_openbox(env, night=True))
        rc = os.path.join(tmp, "gtkrc")
        with open(rc, "w") as f:
            f.write('style "night" { bg[NORMAL] = "#000000" } widget "*" style "night"\n')
        procs.append(subprocess.Popen(
            ["trayer", "--edge", "bottom", "--align", "right", "--widthtype", "request",
             "--heighttype", "pixel", "--height", "24", "--transparent", "true", "--tint",
             "0x000000", "--alpha", "0", "--SetDockType", "true", "--SetPartialStrut", "false"],
            env=dict(env, GTK2_RC_FILES=rc), stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL))
        wait_for(lambda: visible_windows(env, "--class", "^trayer$"), 10, "the notification area")
        folder = os.path.join(tmp, "redpane")
        shutil.copytree(build_dir, folder)
        procs.append(subprocess.Popen([os.path.join(folder, "redpane")], cwd=tmp, env=env,
                                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL))
        wait_for(lambda: visible_windows(env, "--name", "^velmora - redpane$"), 15,
                 "the control window")

        # The icon docks in trayer's window, which grows around it.
        tray = []

        def icon_docked():
            found = visible_windows(env, "--class", "^trayer$")
            if found:
                tray[:] = [window_geometry(env, found[-1])]
            return tray and tray[0][2] >= 16
        wait_for(icon_docked, 15, "the tray icon")
        time.sleep(1)
        x, y, w, h = tray[0]
        before = set(visible_windows(env, "--class", "."))
        subprocess.run(["xdotool", "mousemove", str(x + w // 2), str(y + h // 2), "click", "3"],
                       env=env, check=True)
        menus = []

        def menu_open():
            menus[:] = [wid for wid in visible_windows(env, "--class", ".")
                        if wid not in before]
            return bool(menus)
        wait_for(menu_open, 10, "the tray menu")
        time.sleep(0.5)
        rect = window_geometry(env, menus[-1])
        # The pointer leaves the menu, so that only the keys choose the current row.
        subprocess.run(["xdotool", "mousemove", "0", "0"], env=env, check=True)
        time.sleep(0.3)
        rows_seen = []
        for step in range(3):
            if step:
                subprocess.run(["xdotool", "key", "Down"], env=env, check=True)
                time.sleep(0.4)
            rgb, pixels = shot(env, rect, os.path.join(out, "tray-menu-%d.png" % step))
            bright = bright_pixels(rgb)
            if bright:
                failures.append("step %d: %d bright pixels in the menu" % (step, bright))
            rows_seen.append(marked_rows(pixels))
        print("marked rows after 0, 1 and 2 Down keys: %s"
              % [(r[0], r[-1]) if r else None for r in rows_seen])
        if not rows_seen[1] or not rows_seen[2]:
            failures.append("a Down key leaves no row of the menu marked")
        elif not rows_seen[2][0] > rows_seen[1][-1]:
            failures.append("the second Down key does not move the mark down a row")
        subprocess.run(["xdotool", "key", "Escape"], env=env, check=True)
    finally:
        stop(procs)
        shutil.rmtree(tmp, ignore_errors=True)
    for f in failures:
        print("FAIL: " + f)
    print("tray menu: " + ("FAILED" if failures else "the current row is marked, night-safe"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
