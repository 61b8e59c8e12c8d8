"""A program on a laptop-sized screen under openbox, filmed, read through the accessibility tree
and driven by the keyboard alone: the end-to-end "screen" tests of every program use it.

    run = tour.ScreenRun(program, "800x600", night_film, out_dir, app_name="trailstop")
    run.wait_for_window("push button", "^Calculate$")
    run.check_window_inside()
    run.check_last_control_reachable("label", "^Max Exposure")
    run.keyboard_tour(buttons={"Calculate": on_calculate}, last="Close")
    sys.exit(run.finish())

What is checked:
- the main window (and the dock bar while docked) lies inside the screen's work area;
- the last control can be brought on screen with the mouse wheel;
- Tab visits every focusable control, each one on screen and inside the window, each with a
  focus mark: around the focused control's rectangle the red differs clearly from the same
  rectangle unfocused, and bright red goes around most of its outline;
- each button named is reached with Tab and pressed with a key (Return, keypad Enter and Space
  in turn), and its handler checks what the press did;
- night_film, filming the whole run, saw no bright frame; the program ended with status 0.
"""

import os
import re
import shutil
import subprocess
import tempfile
import threading
import time

import a11y
import xtools

PRESS_KEYS = ("Return", "KP_Enter", "space")
TOUR_LIMIT = 80  # Tab presses before a focus cycle counts as endless


def screenshot(env, rect, margin=0):
    """The screen's pixels in `rect` grown by `margin` on every side (cut at the screen's
    edge): (x, y, width, height, RGB bytes)."""
    x, y, w, h = rect
    x0, y0 = max(0, x - margin), max(0, y - margin)
    w, h = x + w + margin - x0, y + h + margin - y0
    data = subprocess.run(["import", "-window", "root", "-crop", "%dx%d+%d+%d" % (w, h, x0, y0),
                           "-depth", "8", "ppm:-"], env=env, capture_output=True,
                          check=True).stdout
    width, height, rgb = xtools.parse_ppm(data)
    return x0, y0, width, height, rgb


NIGHT_LIMIT = xtools.NIGHT_LIMIT


def max_green_blue(shot):
    """The largest green or blue value in a screenshot."""
    rgb = shot[4]
    return max(max(rgb[1::3], default=0), max(rgb[2::3], default=0))


def foreign_pixels(shot):
    """Pixels of a screenshot that are not of the night look (black, red and the shades
    between): green or blue above red."""
    rgb = shot[4]
    return sum(1 for i in range(0, len(rgb) - 2, 3)
               if max(rgb[i + 1], rgb[i + 2]) > rgb[i] + 8)


OUTSIDE, INSIDE = 4, 3  # the band around a control where its focus mark is looked for


def ring(shot, rect, outside=OUTSIDE, inside=INSIDE):
    """(sum of red, count of bright-red pixels) in the band around `rect` (screen coordinates)
    in a screenshot: from `outside` pixels beyond its edge to `inside` pixels within it. Only
    reddish pixels (green and blue at most 100) count towards the sum; bright red is red from
    150 up."""
    sx, sy, width, height, rgb = shot
    x, y, w, h = rect
    x, y = x - sx, y - sy
    x0, y0 = max(0, x - outside), max(0, y - outside)
    x1, y1 = min(width, x + w + outside), min(height, y + h + outside)
    ix0, iy0, ix1, iy1 = x + inside, y + inside, x + w - inside, y + h - inside
    total = bright = 0
    for row in range(y0, y1):
        inner_row = iy0 <= row < iy1
        base = row * width * 3
        for col in range(x0, x1):
            if inner_row and ix0 <= col < ix1:
                continue
            i = base + col * 3
            r, g, b = rgb[i], rgb[i + 1], rgb[i + 2]
            if g <= 100 and b <= 100:
                total += r
                if r >= 150:
                    bright += 1
    return total, bright


def around(env, rect):
    """ring() of a fresh screenshot of the control's surroundings."""
    return ring(screenshot(env, rect, OUTSIDE), rect)


def inside(rect, area):
    x, y, w, h = rect
    ax, ay, aw, ah = area
    return w > 0 and h > 0 and x >= ax and y >= ay and x + w <= ax + aw and y + h <= ay + ah


def toplevel(node):
    """The window (the application's child) that holds `node`."""
    while True:
        parent = node.parent
        if parent is None or a11y.role(parent) == "application":
            return node
        node = parent


class ScreenRun:
    def __init__(self, program, size, film, out, app_name, extra_env=None, prepare=None):
        self.size = size
        self.checks = a11y.Checks()
        self.tmp = tempfile.mkdtemp(prefix=app_name + "-screen-")
        self.session = a11y.Session(size, wm=True)
        self.env = self.session.env
        self.frames = []
        self.proc = None
        self.window = None
        try:
            # The pointer in a corner: no hover lights a control or opens a tool tip.
            self.session.xdo("mousemove", 0, 0)
            os.makedirs(out, exist_ok=True)
            self.film = subprocess.Popen([film, "--seconds", "600", "--frames", "--out", out],
                                         env=self.env, stdout=subprocess.PIPE, text=True)
            first = self.film.stdout.readline()  # filming has begun
            self.frames.append(first)
            self._reader = threading.Thread(target=self._read_frames, daemon=True)
            self._reader.start()
            self.proc, self.folder = self.session.launch_copy(program, self.tmp, extra_env,
                                                              prepare)
            self.app = self.session.app(app_name)
        except BaseException:
            self.close()
            raise
        self.work_area = self._work_area()

    def _read_frames(self):
        for line in self.film.stdout:
            self.frames.append(line)

    def _work_area(self):
        out = subprocess.run(["xprop", "-root", "_NET_WORKAREA"], env=self.env,
                             capture_output=True, text=True).stdout
        numbers = [int(v) for v in re.findall(r"-?\d+", out.partition("=")[2])]
        if len(numbers) >= 4:
            return tuple(numbers[:4])
        w, h = self.session.size
        return (0, 0, w, h)

    def check(self, condition, message):
        return self.checks.check(condition, "%s: %s" % (self.size, message))

    def key(self, *keys):
        self.session.xdo("key", "--clearmodifiers", *keys)

    # ---- Windows ---------------------------------------------------------------------------

    def wait_for_window(self, role_name, pattern, seconds=30, windows=1):
        """Waits until the control is showing and the start-up's veil and splash have gone (the
        program shows `windows` windows); the main window is the one that holds the control."""
        node = a11y.find(self.app, role_name, pattern, seconds=seconds)
        a11y.wait_until(lambda: a11y.showing(node), seconds, "the main window")
        self.window = toplevel(node)
        a11y.wait_until(lambda: len(self.showing_windows()) == windows, seconds,
                        "the start-up's windows to go")
        time.sleep(0.5)  # the reveal's last fade step
        return node

    def showing_windows(self):
        out = []
        for i in range(self.app.childCount):
            child = self.app.getChildAtIndex(i)
            if child is not None and a11y.showing(child):
                out.append(child)
        return out

    def window_rect(self):
        return a11y.extents(self.window)

    def check_window_inside(self, when="at start"):
        rect = self.window_rect()
        self.check(inside(rect, self.work_area), "the window %r inside the work area %r %s"
                   % (rect, self.work_area, when))

    # ---- Scrolling -------------------------------------------------------------------------

    def check_last_control_reachable(self, role_name, pattern):
        """Turns the wheel over the window until the last control is on screen: inside the
        window and the work area, and drawn (red pixels in its rectangle). Back to the top
        after."""
        node = a11y.find(self.app, role_name, pattern)
        # Near the left edge, where the captions are: the wheel there turns no control.
        x, y, w, h = self.window_rect()
        self.session.xdo("mousemove", x + 14, y + h // 2)

        def on_screen():
            rect = a11y.extents(node)
            # Its whole height inside, its width at least where the window has room for it (a
            # centred line may be a few pixels wider than the window).
            x, y, w, h = rect
            wx, wy, ww, wh = self.window_rect()
            left, right = max(x, wx), min(x + w, wx + ww)
            clipped = (left, y, right - left, h)
            if not (inside(clipped, self.window_rect()) and inside(clipped, self.work_area)
                    and right - left >= min(w, ww) - 8):
                return False
            return ring(screenshot(self.env, rect), rect, 0, 10 ** 6)[1] > 0

        reached = on_screen()
        turns = 0
        while not reached and turns < 30:
            self.session.xdo("click", "5")
            turns += 1
            time.sleep(0.05)
            reached = on_screen()
        self.check(reached, "the last control %r on screen after %d turns of the wheel (at %r)"
                   % (a11y.heard(node), turns, a11y.extents(node)))
        if turns:
            self.session.xdo("click", "--repeat", str(turns), "--delay", "20", "4")
        # The pointer leaves the window, so that no hover lights a control during the tour.
        self.session.xdo("mousemove", self.work_area[0], self.work_area[1])

    # ---- Hover -----------------------------------------------------------------------------

    def hover_every_button(self, rest=0.6):
        """Rests the pointer on every button of the window that is on screen (the title glyphs
        among them) and reads the screen around it: no green or blue above NIGHT_LIMIT. The film
        sees the same frames. The pointer goes back to the work area's corner after."""
        buttons = [n for n in a11y.walk(self.window)
                   if a11y.role(n) == "push button" and a11y.showing(n)]
        hovered = 0
        for node in buttons:
            rect = a11y.extents(node)
            if not (inside(rect, self.work_area) and inside(rect, self.window_rect())):
                continue
            x, y, w, h = rect
            self.session.xdo("mousemove", x + w // 2, y + h // 2)
            time.sleep(rest)
            shot = screenshot(self.env, rect, 6)
            worst = max_green_blue(shot)
            self.check(worst <= NIGHT_LIMIT, "under the pointer %s stays night-safe (green or "
                       "blue up to %d, at most %d wanted)" % (a11y.describe(node), worst,
                                                             NIGHT_LIMIT))
            hovered += 1
        self.check(hovered > 0, "a button on screen to hover")
        self.session.xdo("mousemove", self.work_area[0], self.work_area[1])
        time.sleep(0.3)
        return hovered

    # ---- The keyboard tour -----------------------------------------------------------------

    def _focusables(self):
        nodes = []
        for node in a11y.walk(self.window):
            r = a11y.role(node)
            if r in ("push button", "combo box", "text", "slider", "check box", "spin button",
                     "radio button") or "SetFocus" in a11y.actions(node):
                nodes.append(node)
        return nodes

    def _focused(self, nodes, previous=None, seconds=2.0):
        """The focused node among `nodes` other than `previous`, waiting for focus to move; None
        when it does not within `seconds`."""
        def moved():
            return next((n for n in nodes if n is not previous and a11y.focused(n)), None)
        try:
            return xtools.wait_for(moved, seconds, "the focus to move")
        except AssertionError:
            return None

    def keyboard_tour(self, buttons, last, first_key_wait=0.3):
        """Tabs once around the focus cycle, checking every stop, then reaches and presses each
        button of `buttons` (name: handler(run) -> bool, or None) with a key, `last` at the end
        (its handler ends the program)."""
        nodes = self._focusables()
        start = self._focused(nodes, seconds=3)
        if start is None:
            # A window without a focused control yet: the first Tab gives one.
            self.key("Tab")
            start = self._focused(nodes, seconds=3)
        if not self.check(start is not None, "a control has the keyboard focus"):
            return
        stops = []
        current = start
        time.sleep(first_key_wait)
        for _ in range(TOUR_LIMIT):
            stops.append(current)
            self._check_stop(current, len(stops))
            self.key("Tab")
            following = self._focused(nodes, previous=current)
            if following is None:
                self.check(False, "Tab moves on from %s" % a11y.describe(current))
                return
            self._check_unfocused(current, len(stops))
            current = following
            if any(current is s for s in stops) or self._same(current, stops[0]):
                break
        names = [a11y.name(s) for s in stops]
        print("%s: focus cycle: %s" % (self.size, " > ".join(
            "%s %r" % (a11y.role(s), a11y.name(s)) for s in stops)))
        for name in buttons:
            self.check(any(a11y.name(s) == name and a11y.role(s) == "push button" for s in stops),
                       "Tab reaches the button %r" % name)
        self._marks_report()

        for index, name in enumerate([n for n in buttons if n != last] + [last]):
            key = PRESS_KEYS[index % len(PRESS_KEYS)]
            windows = len(self.showing_windows())
            if name not in names or not self._tab_to(nodes, name):
                # Pressed through the accessibility tree instead, so that what follows the
                # press is still seen; the missing Tab stop has failed above.
                button = a11y.showing_button(self.app, name)
                if button is None or not a11y.press_action(button):
                    self.check(False, "a button %r to press" % name)
                    continue
                key = "its press action"
                a11y.press(button)
            else:
                self.key(key)
            handler = buttons.get(name) if name != last else buttons.get(last)
            ok = handler(self, windows) if handler else True
            self.check(ok, "%s on %r does what the button does" % (key, name))

    def _same(self, a, b):
        try:
            return a11y.role(a) == a11y.role(b) and a11y.name(a) == a11y.name(b) and (
                a11y.extents(a) == a11y.extents(b))
        except Exception:
            return False

    def _tab_to(self, nodes, name):
        for _ in range(TOUR_LIMIT):
            node = self._focused(nodes, seconds=1)
            if node is not None and a11y.name(node) == name and a11y.role(node) == "push button":
                return True
            self.key("Tab")
            time.sleep(0.05)
        return False

    _marks = None

    def _check_stop(self, node, number):
        """On screen and inside the window, with the focus mark drawn around it."""
        if self._marks is None:
            self._marks = {}
        rect = a11y.extents(node)
        self.check(inside(rect, self.work_area) and inside(rect, self.window_rect()),
                   "stop %d %s at %r on screen, inside the window"
                   % (number, a11y.describe(node), rect))
        # The mark may take a paint to show: look a few times.
        best = (0, 0)
        for attempt in range(3):
            time.sleep(0.05 + 0.1 * attempt)
            best = max(best, around(self.env, rect))
            if best[1] >= 0.6 * 2 * (rect[2] + rect[3]):
                break
        self._marks[number] = [node, rect, best, None]
        foreign = foreign_pixels(screenshot(self.env, rect))
        self.check(foreign == 0, "stop %d %s: focused, only black and red inside it (%d pixels "
                   "with more green or blue than red)" % (number, a11y.describe(node), foreign))

    def _check_unfocused(self, node, number):
        time.sleep(0.05)
        entry = self._marks[number]
        entry[3] = around(self.env, a11y.extents(node))

    def _marks_report(self):
        for number, (node, rect, focused, unfocused) in sorted(self._marks.items()):
            outline = 2 * (rect[2] + rect[3])
            # The mark may add red (a thicker or brighter ring) or, on a red button, take some
            # away: the change is what is seen.
            changed = abs(focused[0] - (unfocused[0] if unfocused else 0))
            self.check(focused[1] >= 0.6 * outline and changed >= 50 * outline,
                       "stop %d %s: focus mark (bright red %d of an outline of %d, red changed "
                       "by %d, at least %d wanted)" % (number, a11y.describe(node), focused[1],
                                                      outline, changed, 50 * outline))

    # ---- Dock --------------------------------------------------------------------------------

    def dock_then_restore_by_keyboard(self, windows_before):
        """After a press on "Minimise to dock": the bar inside the work area, the window gone;
        the keyboard on the bar restores the window, inside the work area again."""
        bar = []

        def docked():
            found = [w for w in self.showing_windows() if not self._same(w, self.window)]
            bar[:] = found
            return found and not a11y.showing(self.window)

        try:
            a11y.wait_until(docked, 10, "the dock bar")
        except AssertionError:
            return self.check(False, "the dock bar comes and the window goes")
        rect = a11y.extents(bar[0])
        self.check(inside(rect, self.work_area), "the dock bar %r inside the work area %r"
                   % (rect, self.work_area))
        restore = a11y.showing_button(bar[0], "Restore")
        self.check(restore is not None, "the bar holds a 'Restore' button")
        time.sleep(0.3)
        tried = []
        for keys in (("Escape",), ("Return",), ("space",)):
            tried.append(keys[0])
            self.key(*keys)
            try:
                a11y.wait_until(lambda: a11y.showing(self.window), 3, "")
                break
            except AssertionError:
                continue
        if not self.check(a11y.showing(self.window), "the keyboard on the dock bar restores "
                          "(with %s)" % tried[-1]):
            # Restored by a click, so that what follows is still seen.
            x, y, w, h = rect
            self.session.xdo("mousemove", x + w - 12, y + h // 2, "click", "1")
            self.session.xdo("mousemove", self.work_area[0], self.work_area[1])
            a11y.wait_until(lambda: a11y.showing(self.window), 5, "a click to restore")
            time.sleep(0.5)
            self.check_window_inside("after a dock and restore")
            return False
        time.sleep(0.5)
        self.check_window_inside("after a dock and restore")
        return True

    def new_window_then_escape(self, windows_before):
        """After a press that opens a box or dialog: it is inside the work area and Escape
        closes it."""
        try:
            a11y.wait_until(lambda: len(self.showing_windows()) > windows_before, 5, "")
        except AssertionError:
            return self.check(False, "a window opens")
        time.sleep(0.5)
        new = [w for w in self.showing_windows() if not self._same(w, self.window)]
        rect = a11y.extents(new[0])
        self.check(inside(rect, self.work_area), "%s %r inside the work area"
                   % (a11y.describe(new[0]), rect))
        self.key("Escape")
        try:
            a11y.wait_until(lambda: len(self.showing_windows()) == windows_before, 5, "")
        except AssertionError:
            return self.check(False, "Escape closes it")
        time.sleep(0.3)
        return True

    def program_ends(self, windows_before):
        try:
            code = self.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            code = None
        return self.check(code == 0, "the program ends with status 0 (got %r)" % code)

    # ---- End -------------------------------------------------------------------------------

    def finish(self):
        self.close()
        rows = []
        for line in self.frames:
            m = re.match(r"frame t=(\d+) bright=(\d+) red=(\d+)", line)
            if m:
                rows.append(tuple(int(v) for v in m.groups()))
        bright = [r for r in rows if r[1] > 0]
        self.checks.check(len(rows) > 20, "%s: filmed %d frames" % (self.size, len(rows)))
        self.checks.check(not bright, "%s: no bright frame%s" % (
            self.size, "" if not bright else " (%d bright, the first with %d bright pixels)"
            % (len(bright), bright[0][1])))
        return self.checks.finish()

    def close(self):
        if self.proc is not None and self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(timeout=5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        film = getattr(self, "film", None)
        if film is not None and film.poll() is None:
            film.terminate()
            film.wait()
            self._reader.join(timeout=5)
        self.session.close()
        shutil.rmtree(self.tmp, ignore_errors=True)
