#!/usr/bin/env python3
"""Tests the Windows zip and installer under Wine in a clean prefix of an ordinary user (nobody
when the test runs as root), with nothing on Wine's path (no WINEPATH, no Qt plugin path), so that
every DLL a program needs must come with it:

- the zip unpacked by the user to C:\\velmora: each program started from its folder on a private
  Xvfb with openbox, its window seen, closed with Alt+F4, exit status 0; redpane's settings,
  written at its first start, beside it (a portable folder the user can write);
- the installer run silently (/S) for the current user and for all users: the Start-menu entries
  made, each installed program started and closed the same way. The all-users folder is made
  unwritable for the user, as Windows keeps Program Files: there skyclock's site, typed and saved
  by keyboard, and redpane's settings land in the user's %APPDATA%\\velmora\\<program>\\, with
  Windows line ends. Then the uninstaller run silently: nothing left in the prefix but the user's
  own files and NSIS's own copy of the uninstaller in %TEMP%, which Windows deletes at the next
  start.
- sky-events.exe from the zip's folder and from the installed one, as the user, draws a month's
  darkness calendar: status 0, a night-safe picture, and no window on the screen meanwhile; from a
  copy of the zip's folder without its platforms/ plugins it says so on one line of standard error
  with status 2, again with no window (Qt's own report would be a message box waiting for OK).

usage: test_windows_package.py --zip Z --setup S --wine tools/wine-run.sh --prefix DIR
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import time
import zipfile

import as_user

from xtools import (WindowWatch, bright_pixels, display_env, picture_pixels,
                    start_openbox, start_xvfb, stop, visible_windows)

PROGRAMS = ["skyclock", "trailstop", "redpane", "exposcope"]
WINESERVER = shutil.which("wineserver") or "/usr/lib/wine/wineserver"
# The files the programs keep for the user.
USER_FILES = {"skyclock": "location.json", "redpane": "zell_night_vision.json"}


class User:
    """Runs Wine as an ordinary user with a prefix and a home of its own: nobody when the test
    runs as root (whose writes no folder refuses), else the user running it."""

    def __init__(self, prefix, wine, display):
        self.as_root = as_user.as_root()
        self.prefix = prefix
        self.home = prefix + "-home"
        for path in (prefix, self.home):
            shutil.rmtree(path, ignore_errors=True)
            os.makedirs(path)
            as_user.own(path)
        self.name = "nobody" if self.as_root else os.environ.get("USER", "user")
        self.launcher = self.home + ".as-user"
        as_user.write_launcher(
            self.launcher, self.home,
            {"HOME": self.home, "PATH": "/usr/bin:/bin", "WINEPREFIX": prefix, "WINEDEBUG": "-all",
             "WINEDLLOVERRIDES": "mscoree,mshtml=", "LC_ALL": "C.UTF-8", "DISPLAY": display})
        self.wine_run = os.path.abspath(wine)

    def wine(self, *args, **kw):
        return subprocess.run([self.launcher, self.wine_run] + list(args), **kw)

    def popen_wine(self, *args, **kw):
        return subprocess.Popen([self.launcher, self.wine_run] + list(args), **kw)

    def server(self, flag):
        subprocess.run([self.launcher, WINESERVER, flag], stderr=subprocess.DEVNULL)

    def give(self, path):
        """Hands a folder to the user, as if the user had made it."""
        if self.as_root:
            owner = "%d:%d" % (as_user.NOBODY, as_user.NOBODY)
            subprocess.run(["chown", "-R", owner, path], check=True)
        subprocess.run(["chmod", "-R", "u+w", path], check=True)

    def take(self, path):
        """Makes a folder the user's programs cannot write, as Windows keeps Program Files."""
        if self.as_root:
            subprocess.run(["chown", "-R", "0:0", path], check=True)
        subprocess.run(["chmod", "-R", "a-w", path], check=True)
        return True

    def appdata(self, program):
        return os.path.join(self.prefix, "drive_c", "users", self.name, "AppData", "Roaming",
                            "velmora", program)


def tree(root):
    return {os.path.relpath(os.path.join(d, f), root)
            for d, _, files in os.walk(root) for f in files}


def xdo(env, *args):
    subprocess.run(["xdotool"] + list(args), env=env, stderr=subprocess.DEVNULL)


def save_site_by_keyboard(env, window, saved):
    """Types a site into skyclock's eight fields from its first one (where the keyboard starts),
    presses Save Location, five Tabs on, and waits up to 10 s for the file `saved`. The keys go to
    the main window, found by its title: on a busy machine the start-up veil can still be up."""
    deadline = time.monotonic() + 60
    mains = []
    while not mains and time.monotonic() < deadline:
        mains = visible_windows(env, "--name", "^UTC, Timer, GPS")
        time.sleep(0.2)
    xdo(env, "windowactivate", "--sync", mains[-1] if mains else window)
    time.sleep(1)
    for text in ("51", "28", "40", "N", "0", "0", "5", "W"):
        xdo(env, "key", "ctrl+a")
        xdo(env, "type", "--delay", "30", text)
        xdo(env, "key", "Tab")
    for _ in range(4):
        xdo(env, "key", "Tab")
    xdo(env, "key", "space")
    deadline = time.monotonic() + 10
    while not os.path.isfile(saved) and time.monotonic() < deadline:
        time.sleep(0.2)


def wait_for_window(env, proc, name, seconds=60):
    """The last visible window of the running program, waited for; None when none shows."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline and proc.poll() is None:
        windows = visible_windows(env, "--class", name + ".exe")
        if windows:
            return windows[-1]
        time.sleep(0.2)
    return None


def start_and_close(user, env, exe_unix, name, action=None):
    """Starts the program from its folder, waits for its window, runs `action` on it, closes it
    with Alt+F4 (redpane: Escape)."""
    proc = user.popen_wine(exe_unix, cwd=os.path.dirname(exe_unix), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
    try:
        if not wait_for_window(env, proc, name):
            return "%s: no window (exit status %s)" % (name, proc.poll())
        time.sleep(3)  # past the start-up veil and splash
        if action:
            # On a busy machine the veil can have gone before the main window shows.
            window = wait_for_window(env, proc, name)
            if not window:
                return "%s: no window after its start (exit status %s)" % (name, proc.poll())
            action(env, window)
        # The key again every 10 s while a window shows, for up to a minute: on a busy machine
        # the process can still be ending after its windows have gone, and xdotool can miss a
        # window that is there (one closing beside it as it looks).
        key = "Escape" if name == "redpane" else "alt+F4"
        deadline = time.monotonic() + 60
        while proc.poll() is None and time.monotonic() < deadline:
            ids = visible_windows(env, "--class", name + ".exe")
            if ids:
                xdo(env, "windowactivate", "--sync", ids[-1], "key", key)
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                pass
        if proc.poll() is None:
            return "%s: did not close in a minute" % name
        if proc.returncode != 0:
            return "%s: exit status %d" % (name, proc.returncode)
        return None
    finally:
        if proc.poll() is None:
            proc.kill()


def check_user_file(path, holds, failures, what):
    """The file is there, holds `holds`, and ends its lines as Windows does."""
    if not os.path.isfile(path):
        failures.append("%s: no %s" % (what, path))
        return
    data = open(path, "rb").read()
    lone_lf = data.replace(b"\r\n", b"").count(b"\n")
    ok = holds.encode() in data and b"\r\n" in data and lone_lf == 0
    print("%s: %s %s" % (what, os.path.basename(path), "with CR LF" if ok else "WRONG"))
    if not ok:
        failures.append("%s: %s holds %r" % (what, path, data[:200]))


CHART_ARGS = ["--nights", "30", "--tz", "Europe/Berlin", "--chart", "C:\\velmora-chart\\cal.png",
              "52.52", "13.405"]


def draw_chart(user, env, skyclock_dir, prefix):
    """sky-events.exe from `skyclock_dir` drawing CHART_ARGS's chart as the user, watched: (exit
    status or None when it hung, standard error, the windows that showed, the chart's path)."""
    out_dir = os.path.join(prefix, "drive_c", "velmora-chart")
    shutil.rmtree(out_dir, ignore_errors=True)
    os.makedirs(out_dir)
    user.give(out_dir)
    watch = WindowWatch(env)
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        proc = user.popen_wine(os.path.join(skyclock_dir, "sky-events.exe"), *CHART_ARGS,
                               stdout=out, stderr=err, stdin=subprocess.DEVNULL)
        try:
            status = proc.wait(timeout=120)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            status = None
        seen = watch.finish()
        err.seek(0)
        return status, err.read().decode(errors="replace"), seen, os.path.join(out_dir, "cal.png")


def check_chart(user, env, skyclock_dir, prefix, failures, what):
    status, err, seen, chart = draw_chart(user, env, skyclock_dir, prefix)
    faults = []
    if status != 0:
        faults.append("status %r, %r" % (status, err))
    if seen:
        faults.append("windows showed: %r" % seen)
    if not os.path.isfile(chart):
        faults.append("no chart")
    else:
        _, _, rgb = picture_pixels(chart)
        bright = bright_pixels(rgb)
        if bright:
            faults.append("%d bright pixels in the chart" % bright)
    shutil.rmtree(os.path.dirname(chart), ignore_errors=True)
    print("%s: sky-events --chart %s" % (what, "; ".join(faults) or
                                         "a night-safe chart, status 0, no window"), flush=True)
    failures += ["%s: sky-events --chart: %s" % (what, f) for f in faults]


def check_chart_without_plugins(user, env, skyclock_dir, prefix, failures):
    """A copy of the program's folder without its platforms/ folder."""
    bare = skyclock_dir + "-without-plugins"
    shutil.copytree(skyclock_dir, bare, ignore=shutil.ignore_patterns("platforms"))
    user.give(bare)
    status, err, seen, chart = draw_chart(user, env, bare, prefix)
    shutil.rmtree(bare, ignore_errors=True)
    lines = err.replace("\r\n", "\n").splitlines()
    faults = []
    if status != 2:
        faults.append("status %r" % status)
    if len(lines) != 1 or not lines[0].startswith("sky-events: cannot draw the chart: "):
        faults.append("standard error %r" % err)
    if seen:
        faults.append("windows showed: %r" % seen)
    if os.path.exists(chart):
        faults.append("a chart was written")
    shutil.rmtree(os.path.dirname(chart), ignore_errors=True)
    print("zip without platforms/: sky-events --chart %s" % ("; ".join(faults) or
                                                             "one line, status 2, no window: "
                                                             + lines[0]), flush=True)
    failures += ["zip without platforms/: sky-events --chart: %s" % f for f in faults]


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--zip", required=True)
    ap.add_argument("--setup", required=True)
    ap.add_argument("--wine", required=True)
    ap.add_argument("--prefix", required=True)
    a = ap.parse_args()
    prefix = os.path.abspath(a.prefix)
    xvfb, display = start_xvfb("1280x800")
    env = display_env(display)
    user = User(prefix, a.wine, display)
    helpers = [xvfb]
    failures = []
    setup = os.path.abspath(a.setup)
    work = tempfile.mkdtemp(prefix="velmora-setup-")
    try:
        # The user runs the installer from a folder of the user's own.
        shutil.copy(setup, work)
        setup = os.path.join(work, os.path.basename(setup))
        user.give(work)
        helpers.append(start_openbox(env))
        user.wine("wineboot", "-i", stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        user.server("-w")
        drive = os.path.join(prefix, "drive_c")

        # The zip, unpacked by the user.
        target = os.path.join(drive, "velmora")
        with zipfile.ZipFile(a.zip) as z:
            z.extractall(target)
        user.give(target)
        top = os.path.join(target, os.path.splitext(os.path.basename(a.zip))[0])
        for name in PROGRAMS:
            failure = start_and_close(user, env, os.path.join(top, name, name + ".exe"), name)
            print("zip: %s %s" % (name, failure or "started and closed"), flush=True)
            if failure:
                failures.append("zip: " + failure)
        check_user_file(os.path.join(top, "redpane", USER_FILES["redpane"]), '"contrast"',
                        failures, "zip: redpane's settings beside it")
        check_chart(user, env, os.path.join(top, "skyclock"), prefix, failures, "zip")
        check_chart_without_plugins(user, env, os.path.join(top, "skyclock"), prefix, failures)
        shutil.rmtree(target)

        # The installer, per user and for all users.
        for mode, folder in (("/CurrentUser", None), ("/AllUsers", "Program Files/velmora")):
            before = tree(drive)
            user.wine(setup, "/S", mode)
            user.server("-w")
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
            if "skyclock" in exes:
                check_chart(user, env, os.path.dirname(os.path.join(drive, exes["skyclock"])),
                            prefix, failures, "installed %s" % mode)
            locked = folder and user.take(os.path.join(drive, folder))
            for name, exe in sorted(exes.items()):
                action = None
                if locked and name == "skyclock":
                    saved = os.path.join(user.appdata("skyclock"), USER_FILES["skyclock"])
                    action = lambda env, window, saved=saved: save_site_by_keyboard(env, window,
                                                                                    saved)
                failure = start_and_close(user, env, os.path.join(drive, exe), name, action)
                print("installed %s: %s %s" % (mode, name, failure or "started and closed"),
                      flush=True)
                if failure:
                    failures.append("installed: " + failure)
            if locked:
                what = "installed %s, folder not writable" % mode
                check_user_file(os.path.join(user.appdata("skyclock"), USER_FILES["skyclock"]),
                                '"latitude": 51.4777', failures, what + ": skyclock's site in %APPDATA%")
                check_user_file(os.path.join(user.appdata("redpane"), USER_FILES["redpane"]),
                                '"contrast"', failures, what + ": redpane's settings in %APPDATA%")
                user.give(os.path.join(drive, folder))  # an administrator uninstalls
            uninstaller = [f for f in added if f.endswith("uninstall.exe")]
            if uninstaller:
                user.wine(os.path.join(drive, uninstaller[0]), "/S", mode)
                user.server("-w")
                time.sleep(2)
            left = {f for f in tree(drive) - before
                    if os.path.basename(f) not in USER_FILES.values()
                    and "/Temp/" not in f}
            if left:
                failures.append("uninstall %s left %s" % (mode, sorted(left)[:10]))
    finally:
        user.server("-k")
        stop(helpers)
        shutil.rmtree(work, ignore_errors=True)
    for f in failures:
        print("FAIL: " + f)
    print("package: " + ("FAILED" if failures else "zip and installer work"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
