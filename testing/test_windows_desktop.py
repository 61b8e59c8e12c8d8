#!/usr/bin/env python3
"""Runs the Windows desktop test (tst_windows_desktop.exe: the restyled frame and its native move,
the dock bar in the work area, the restore shield over the virtual screen, redpane's
click-through overlays, the clock font's fallback, lines and colours on the screen) under Wine
on a private Xvfb with no window manager, as on a Windows desktop: once at 96 dpi and once with
the desktop at 192 dpi (200 %), where every check must hold at twice the size.

usage: test_windows_desktop.py --build build-win --wine tools/wine-run.sh [--dpi 96 --dpi 192]
Takes WINEPREFIX, WINEPATH and QT_PLUGIN_PATH from the environment (tools/test-windows.sh).
"""
import argparse
import os
import subprocess
import sys

from xtools import display_env, start_xvfb, stop
from film_windows import end_wineserver, set_dpi

TTF = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf"


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True)
    ap.add_argument("--wine", required=True)
    ap.add_argument("--dpi", type=int, action="append", choices=(96, 192),
                    help="the desktop's dots per inch, once per run (both when not given)")
    a = ap.parse_args()
    runs = sorted(set(a.dpi or (96, 192)))
    exe = os.path.join(os.path.abspath(a.build), "bin", "tests", "tst_windows_desktop.exe")
    xvfb, display = start_xvfb("1280x800")
    env = display_env(display)
    env.pop("QT_QPA_PLATFORM", None)  # Qt's Windows platform, drawing through Wine
    env["VELMORA_WINE_RUN"] = os.path.abspath(a.wine)
    if os.path.isfile(TTF):
        env["VELMORA_TEST_TTF"] = "Z:" + TTF.replace("/", "\\")
    failed = []
    try:
        # set_dpi ends the Wine server too, so each run starts a fresh one on this display.
        for dpi in runs:
            scale = dpi // 96
            set_dpi(env["VELMORA_WINE_RUN"], dpi, env)
            print("== the Windows desktop at %d dpi (%d %%)" % (dpi, scale * 100), flush=True)
            run_env = dict(env, VELMORA_EXPECT_SCALE=str(scale))
            # The report goes to a file: a Windows program's console output through Wine into a
            # pipe does not always arrive.
            report = os.path.join(os.path.abspath(a.build), "windows-desktop-%d.txt" % dpi)
            status = subprocess.run([env["VELMORA_WINE_RUN"], exe, "-o", report + ",txt"],
                                    env=run_env, stdout=subprocess.DEVNULL).returncode
            if os.path.isfile(report):
                print(open(report, encoding="utf-8", errors="replace").read(), flush=True)
            if status != 0:
                failed.append("%d dpi" % dpi)
    finally:
        set_dpi(env["VELMORA_WINE_RUN"], 96, env)
        end_wineserver(env)
        stop([xvfb])
    if failed:
        print("Windows desktop: FAILED at " + ", ".join(failed))
        return 1
    print("Windows desktop: every path works at " +
          " and ".join("%d %%" % (dpi * 100 // 96) for dpi in runs))
    return 0


if __name__ == "__main__":
    sys.exit(main())
