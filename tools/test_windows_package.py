#!/usr/bin/env python3
"""Tests the Windows zip and installer under Wine in a clean prefix, with nothing on Wine's path
(WINEPATH unset, no Qt plugin path), so that every DLL a program needs must come with it:

- the zip unpacked to C:\\velmora: each program started from its folder on a private Xvfb with
  openbox, its window seen, closed with Alt+F4, exit status 0;
- the installer run silently (/S) for the current user and for all users: the Start-menu entries
  made, each installed program started and closed the same way, then the uninstaller run
  silently: nothing left in the prefix but the user's own files (the programs' settings under
  %APPDATA%) and NSIS's own copy of the uninstaller in %TEMP%, which Windows deletes at the next
  start.

usage: test_windows_package.py --zip Z --setup S --wine tools/wine-run.sh --prefix DIR
"""
import argparse
import os
import shutil
import subprocess
import sys
import time
import zipfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "night_kit",
                                "tests", "film"))
from xtools import display_env, start_openbox, start_xvfb, stop, visible_windows  # noqa: E402

PROGRAMS = ["skyclock", "trailstop", "redpane", "exposcope"]
WINESERVER = shutil.which("wineserver") or "/usr/lib/wine/wineserver"


def tree(root):
    return {os.path.relpath(os.path.join(d, f), root)
            for d, _, files in os.walk(root) for f in files}


def wine(env, *args, **kw):
    return subprocess.run([env["VELMORA_WINE_RUN"]] + list(args), env=env, **kw)


def start_and_close(env, exe_unix, name):
    """Starts the program from its folder, waits for its window, closes it with Alt+F4."""
    proc = subprocess.Popen([env["VELMORA_WINE_RUN"], exe_unix], env=env,
                            cwd=os.path.dirname(exe_unix), stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 60
        windows = []
        while time.monotonic() < deadline and proc.poll() is None and not windows:
            windows = visible_windows(env, "--class", name + ".exe")
            time.sleep(0.2)
        if not windows:
            return "%s: no window (exit status %s)" % (name, proc.poll())
        time.sleep(3)  # past the start-up veil and splash
        for _ in range(5):
            ids = visible_windows(env, "--class", name + ".exe")
            if not ids or proc.poll() is not None:
                break
            key = "Escape" if name == "redpane" else "alt+F4"
            subprocess.run(["xdotool", "windowactivate", "--sync", ids[-1], "key", key],
                           env=env, stderr=subprocess.DEVNULL)
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        if proc.poll() is None:
            return "%s: did not close" % name
        if proc.returncode != 0:
            return "%s: exit status %d" % (name, proc.returncode)
        return None
    finally:
        if proc.poll() is None:
            proc.kill()


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--zip", required=True)
    ap.add_argument("--setup", required=True)
    ap.add_argument("--wine", required=True)
    ap.add_argument("--prefix", required=True)
    a = ap.parse_args()
    prefix = os.path.abspath(a.prefix)
    shutil.rmtree(prefix, ignore_errors=True)
    xvfb, display = start_xvfb("1280x800")
    env = display_env(display)
    for var in ("WINEPATH", "QT_PLUGIN_PATH", "QT_QPA_PLATFORM"):
        env.pop(var, None)
    env.update(WINEPREFIX=prefix, VELMORA_WINE_RUN=os.path.abspath(a.wine))
    helpers = [xvfb]
    failures = []
    try:
        helpers.append(start_openbox(env))
        wine(env, "wineboot", "-i", stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        subprocess.run([WINESERVER, "-w"], env=env)
        drive = os.path.join(prefix, "drive_c")
        clean = tree(drive)

        # The zip.
        target = os.path.join(drive, "velmora")
        with zipfile.ZipFile(a.zip) as z:
            z.extractall(target)
        top = os.path.join(target, os.path.splitext(os.path.basename(a.zip))[0])
        for name in PROGRAMS:
            failure = start_and_close(env, os.path.join(top, name, name + ".exe"), name)
            print("zip: %s %s" % (name, failure or "started and closed"), flush=True)
            if failure:
                failures.append("zip: " + failure)
        shutil.rmtree(target)

        # The installer, per user and for all users.
        for mode, folder in (("/CurrentUser", None), ("/AllUsers", "Program Files/velmora")):
            before = tree(drive)
            wine(env, os.path.abspath(a.setup), "/S", mode)
            subprocess.run([WINESERVER, "-w"], env=env)
            added = tree(drive) - before
            links = sorted(f for f in added if f.endswith(".lnk"))
            exes = {os.path.basename(f)[:-4]: f for f in added
                    if f.endswith(".exe") and os.path.basename(f)[:-4] in PROGRAMS}
            print("installer %s: %d files, links %s" % (mode, len(added),
                                                         [os.path.basename(f) for f in links]))
            if len(links) != len(PROGRAMS) or len(exes) != len(PROGRAMS):
                failures.append("installer %s: %d links, %d programs" % (mode, len(links),
                                                                         len(exes)))
            if folder and not any(f.startswith(folder) for f in added):
                failures.append("installer %s: nothing in %s" % (mode, folder))
            for name, exe in sorted(exes.items()):
                failure = start_and_close(env, os.path.join(drive, exe), name)
                print("installed %s: %s %s" % (mode, name, failure or "started and closed"),
                      flush=True)
                if failure:
                    failures.append("installed: " + failure)
            uninstaller = [f for f in added if f.endswith("uninstall.exe")]
            if uninstaller:
                wine(env, os.path.join(drive, uninstaller[0]), "/S", mode)
                subprocess.run([WINESERVER, "-w"], env=env)
                time.sleep(2)
            left = {f for f in tree(drive) - before
                    if not f.startswith("users/") or
                    ("/AppData/Roaming/velmora/" not in f and "/Temp/" not in f)}
            if left:
                failures.append("uninstall %s left %s" % (mode, sorted(left)[:10]))
        del clean
    finally:
        subprocess.run([WINESERVER, "-k"], env=env, stderr=subprocess.DEVNULL)
        stop(helpers)
    for f in failures:
        print("FAIL: " + f)
    print("package: " + ("FAILED" if failures else "zip and installer work"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
