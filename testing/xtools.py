"""X display helpers shared by the filming tool and the end-to-end scripts.

A private Xvfb, openbox on it, the environment that sends programs there, the one wait for a
condition (wait_for), and what xdotool and ImageMagick's import tell about windows and pixels.
Scripts import it by name: testing/ is on PYTHONPATH (see testing/README.md).
"""

import atexit
import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

OPENBOX_RC = "/etc/xdg/openbox/rc.xml"
_night_config = ""


def start_xvfb(size):
    """Starts Xvfb on a display number it picks itself; returns (process, ':N')."""
    read_fd, write_fd = os.pipe()
    proc = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size + "x24", "-br",
         "-nolisten", "tcp", "-ac", "-noreset"],
        pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_fd)
    number = b""
    with os.fdopen(read_fd, "rb") as pipe:
        while not number.endswith(b"\n"):
            chunk = pipe.read(1)
            if not chunk:
                break
            number += chunk
    number = number.strip().decode()
    if not number.isdigit():
        proc.kill()
        raise RuntimeError("Xvfb did not start")
    return proc, ":" + number


def display_env(display):
    """The environment for programs on `display`: Qt on X, no authority file (Xvfb runs -ac)."""
    env = dict(os.environ, DISPLAY=display, QT_QPA_PLATFORM="xcb")
    env.pop("XAUTHORITY", None)
    return env


def wait_for_wm(env, timeout_s=10.0):
    """Waits until a window manager has announced itself on the root window; False when none
    did within `timeout_s`."""
    def announced():
        return "window id" in subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"],
                                             env=env, capture_output=True, text=True).stdout
    try:
        return wait_for(announced, timeout_s, "a window manager")
    except AssertionError:
        return False


def night_openbox_config():
    """An openbox configuration (its path) whose theme is the system's default with a black client
    area: the colour openbox shows in a window's frame where a window that grows has not painted
    yet (white when the theme names none). Made once per process, removed at its exit."""
    global _night_config
    if _night_config:
        return _night_config
    folder = tempfile.mkdtemp(prefix="velmora-openbox-")
    atexit.register(shutil.rmtree, folder, True)
    with open(OPENBOX_RC, encoding="utf-8") as f:
        rc = f.read()
    base = re.search(r"<theme>\s*<name>([^<]*)</name>", rc)
    paths = [os.path.join(root, base.group(1), "openbox-3", "themerc")
             for root in ("/usr/share/themes", "/usr/local/share/themes")] if base else []
    path = next(filter(os.path.isfile, paths), None)
    themerc = ""
    if path:
        with open(path, encoding="utf-8", errors="replace") as f:
            themerc = f.read()
    theme = os.path.join(folder, "velmora-night", "openbox-3")
    os.makedirs(theme)
    with open(os.path.join(theme, "themerc"), "w", encoding="utf-8") as f:
        # Later lines win in an X resource file.
        f.write(themerc + "\nwindow.active.client.color: #000000\n"
                "window.inactive.client.color: #000000\n")
    rc = re.sub(r"(<theme>\s*<name>)[^<]*(</name>)", r"\g<1>%s\g<2>" %
                os.path.dirname(theme).replace("\\", "/"), rc, count=1)
    _night_config = os.path.join(folder, "rc.xml")
    with open(_night_config, "w", encoding="utf-8") as f:
        f.write(rc)
    return _night_config


def start_openbox(env, night=False):
    """Starts openbox and waits until it manages the display; returns its process. With `night`,
    the client area behind windows is black (night_openbox_config)."""
    command = ["openbox", "--sm-disable"]
    if night:
        command += ["--config-file", night_openbox_config()]
    wm = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL,
                          stderr=subprocess.DEVNULL)
    if not wait_for_wm(env):
        stop([wm])
        raise RuntimeError("openbox did not start")
    return wm


def stop(procs):
    """Ends the processes still running, the last started first: terminate, then kill."""
    for proc in reversed(procs):
        if proc.poll() is None:
            proc.terminate()
            try:
                proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                proc.kill()
                proc.wait()


def wait_for(predicate, seconds, what, interval=0.05, ignore=()):
    """Polls `predicate` every `interval` seconds until it returns a true value, and returns that
    value; AssertionError naming `what` when it has not after `seconds`. The predicate runs at
    least once, and once more at the deadline. An exception of a class in `ignore` counts as
    "not yet" (the accessibility tree's calls fail now and then while a window changes); any
    other goes through."""
    end = time.monotonic() + seconds
    while True:
        try:
            result = predicate()
            if result:
                return result
        except ignore:
            pass
        if time.monotonic() > end:
            raise AssertionError("timed out waiting for " + what)
        time.sleep(interval)


def visible_windows(env, how, pattern):
    """Ids of the visible windows whose `how` ("--name", "--classname") matches `pattern`."""
    out = subprocess.run(["xdotool", "search", "--onlyvisible", how, pattern], env=env,
                         capture_output=True, text=True).stdout
    return out.split()


def window_geometry(env, wid):
    """(x, y, width, height) of window `wid`; CalledProcessError when it has gone."""
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], env=env, check=True,
                         capture_output=True, text=True).stdout
    shell = dict(line.split("=", 1) for line in out.split())
    return tuple(int(shell[k]) for k in ("X", "Y", "WIDTH", "HEIGHT"))


def red_pixels(env, rect):
    """Red pixels (red above 100) in a rectangle of the screen, read through import as PPM."""
    x, y, w, h = rect
    data = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x, y),
                           "-depth", "8", "ppm:-"], env=env, capture_output=True).stdout
    # P6 header: magic, width, height, maximum, each followed by one blank.
    fields, pos = [], 0
    while len(fields) < 4 and pos < len(data):
        while pos < len(data) and data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while pos < len(data) and not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    pixels = data[pos + 1:]
    if len(fields) < 4 or fields[0] != b"P6":
        return -1
    return sum(1 for i in range(0, len(pixels) - 2, 3) if pixels[i] > 100)


class WindowWatch:
    """Collects the names of the windows that show on a display from now until finish(), other
    than those showing already (the root window among them)."""

    def __init__(self, env):
        self.env, self.seen, self._stop = env, set(), threading.Event()
        self._before = set(visible_windows(env, "--name", ""))
        self._thread = threading.Thread(target=self._watch, daemon=True)
        self._thread.start()

    def _watch(self):
        while not self._stop.is_set():
            for wid in set(visible_windows(self.env, "--name", "")) - self._before:
                name = subprocess.run(["xdotool", "getwindowname", wid], env=self.env,
                                      capture_output=True, text=True).stdout.strip()
                self.seen.add(name or wid)
            time.sleep(0.1)

    def finish(self):
        self._stop.set()
        self._thread.join()
        return sorted(self.seen)


def picture_pixels(path):
    """(width, height, RGB bytes) of a picture file, read through ImageMagick."""
    out = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], capture_output=True,
                         check=True).stdout
    return parse_ppm(out)


# The brightest green or blue a night screen or picture may hold, as night_film counts.
NIGHT_LIMIT = 80


def bright_pixels(rgb):
    """The pixels of RGB bytes whose green or blue is above NIGHT_LIMIT."""
    return sum(1 for i in range(0, len(rgb) - 2, 3)
               if rgb[i + 1] > NIGHT_LIMIT or rgb[i + 2] > NIGHT_LIMIT)


def parse_ppm(data):
    """(width, height, RGB bytes) of a binary PPM (P6) with 8-bit values."""
    # P6, width, height and the largest value, each ended by one blank; the pixels follow.
    fields, pos = [], 0
    while len(fields) < 4:
        while data[pos:pos + 1].isspace():
            pos += 1
        start = pos
        while not data[pos:pos + 1].isspace():
            pos += 1
        fields.append(data[start:pos])
    return int(fields[1]), int(fields[2]), data[pos + 1:]
