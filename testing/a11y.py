"""The accessibility tree of a program on a private X display, for the end-to-end tests.

A Session starts Xvfb, a session D-Bus, the AT-SPI bus and its registry, and optionally openbox,
then binds this process's AT-SPI client (pyatspi, in the system's python3) to them. The client
binds to the first session bus it meets, so one process holds one Session:

    with a11y.Session("1366x768") as s:
        s.launch(["build/bin/trailstop/trailstop"])
        app = s.app("trailstop")
        for node in a11y.walk(app): print(a11y.describe(node))

Needs Xvfb, dbus-daemon, at-spi2-core, python3-pyatspi, x11-utils, and openbox for wm=True.
"""

import os
import re
import shutil
import signal
import subprocess
import tempfile

import xtools

AT_SPI_REGISTRY = "/usr/libexec/at-spi2-registryd"

pyatspi = None  # bound by the first Session


def _stop_group(proc):
    """Ends `proc` and whatever it started in its own session: TERM, then KILL."""
    if proc.poll() is not None:
        return
    try:
        os.killpg(proc.pid, signal.SIGTERM)
    except OSError:
        proc.terminate()
    try:
        proc.wait(timeout=5)
    except subprocess.TimeoutExpired:
        try:
            os.killpg(proc.pid, signal.SIGKILL)
        except OSError:
            proc.kill()
        proc.wait()


class Session:
    """A private display with a session bus and the AT-SPI registry; the programs it launches
    publish their accessibility tree there."""

    def __init__(self, size="1280x800", wm=False):
        self.size = tuple(int(v) for v in size.split("x"))
        self._groups = []  # helpers started in their own session, ended with what they started
        self._procs = []
        self._runtime = tempfile.mkdtemp(prefix="velmora-a11y-")
        try:
            self._start(size, wm)
        except BaseException:
            self.close()
            raise

    def _start(self, size, wm):
        xvfb, display = xtools.start_xvfb(size)
        self._procs.append(xvfb)
        env = xtools.display_env(display)
        env.pop("WAYLAND_DISPLAY", None)
        env.update(XDG_RUNTIME_DIR=self._runtime, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1",
                   QT_ACCESSIBILITY="1", NO_AT_BRIDGE="0", GTK_MODULES="")
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL,
                               text=True, start_new_session=True)
        self._groups.append(bus)
        address = bus.stdout.readline().strip()
        if not address:
            raise RuntimeError("the session bus did not start")
        env["DBUS_SESSION_BUS_ADDRESS"] = address
        self.env = env

        # The first call starts the accessibility bus launcher through the session bus.
        def bus_address():
            return subprocess.run(
                ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
                 "/org/a11y/bus", "org.a11y.Bus.GetAddress"], env=env, capture_output=True,
                text=True).stdout.strip()
        try:
            a11y_bus = xtools.wait_for(bus_address, 10, "the accessibility bus")
        except AssertionError:
            raise RuntimeError("the accessibility bus did not start")
        # Qt looks for the accessibility bus on the root window first; a launcher that does not
        # publish it there would leave a program running as root without one.
        subprocess.run(["xprop", "-root", "-f", "AT_SPI_BUS", "8s", "-set", "AT_SPI_BUS",
                        a11y_bus], env=env, check=True)
        self._groups.append(subprocess.Popen([AT_SPI_REGISTRY], env=env, start_new_session=True,
                                             stdout=subprocess.DEVNULL,
                                             stderr=subprocess.DEVNULL))
        if wm:
            self._procs.append(xtools.start_openbox(env))

        global pyatspi
        if pyatspi is None:
            for key in ("DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR"):
                os.environ[key] = env[key]
            os.environ.pop("XAUTHORITY", None)
            import pyatspi as bound
            pyatspi = bound
        elif os.environ.get("DBUS_SESSION_BUS_ADDRESS") != env["DBUS_SESSION_BUS_ADDRESS"]:
            raise RuntimeError("one accessibility session per process")
        # The registry answers once it is up.
        wait_until(lambda: _desktop() is not None, 10, "the accessibility registry")

    def launch(self, command, cwd=None, extra_env=None):
        """Starts a program on the display; it is ended with the session."""
        env = dict(self.env)
        env.update(extra_env or {})
        proc = subprocess.Popen(command, cwd=cwd, env=env, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        self._procs.append(proc)
        return proc

    def launch_copy(self, program, tmp, extra_env=None, prepare=None):
        """Copies the program's folder into `tmp` and starts the copy there, with `tmp` as its
        home and working folder, so that whatever it writes stays in `tmp`. `prepare(folder)`
        runs on the copy first. Returns (process, folder of the copy)."""
        folder = os.path.join(tmp, os.path.basename(os.path.dirname(program)))
        shutil.copytree(os.path.dirname(program), folder,
                        ignore=shutil.ignore_patterns("*.json", "*.unreadable"),
                        dirs_exist_ok=True)
        # The resources are copied whole: services.json and the like live in _internal/.
        internal = os.path.join(os.path.dirname(program), "_internal")
        if os.path.isdir(internal):
            shutil.copytree(internal, os.path.join(folder, "_internal"), dirs_exist_ok=True)
        if prepare:
            prepare(folder)
        env = {"HOME": tmp}
        env.update(extra_env or {})
        return self.launch([os.path.join(folder, os.path.basename(program))], cwd=tmp,
                           extra_env=env), folder

    def app(self, name, seconds=20):
        """The accessible application called `name`."""
        found = []

        def look():
            desktop = _desktop()
            for i in range(desktop.childCount if desktop else 0):
                try:
                    child = desktop.getChildAtIndex(i)
                    if child is not None and child.name == name:
                        found.append(child)
                        return True
                except Exception:
                    continue
            return False

        wait_until(look, seconds, "the application %r in the accessibility tree" % name)
        return found[0]

    def xdo(self, *args):
        """Runs xdotool on the display and returns what it printed."""
        return subprocess.run(["xdotool"] + [str(a) for a in args], env=self.env, check=True,
                              capture_output=True, text=True).stdout

    def close(self):
        xtools.stop(self._procs)
        for proc in reversed(self._groups):
            _stop_group(proc)
        shutil.rmtree(self._runtime, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


def _desktop():
    try:
        return pyatspi.Registry.getDesktop(0)
    except Exception:
        return None


def wait_until(predicate, seconds, what):
    """xtools.wait_for over the accessibility tree: every 0.1 s, a call that fails counting as
    "not yet". Returns the predicate's true value; AssertionError after `seconds`."""
    return xtools.wait_for(predicate, seconds, what, interval=0.1, ignore=Exception)


def walk(node):
    """Every accessible object of the subtree, depth first, `node` first."""
    stack = [node]
    while stack:
        current = stack.pop()
        yield current
        try:
            count = current.childCount
        except Exception:
            continue
        children = []
        for i in range(count):
            try:
                child = current.getChildAtIndex(i)
            except Exception:
                continue
            if child is not None:
                children.append(child)
        stack.extend(reversed(children))


def role(node):
    try:
        return node.getRoleName()
    except Exception:
        return ""


def name(node):
    try:
        return node.name or ""
    except Exception:
        return ""


def text(node):
    """The object's text content (Text interface), or "" when it has none."""
    try:
        return node.queryText().getText(0, -1) or ""
    except Exception:
        return ""


def value(node):
    """The current value of a Value object (a slider), or None."""
    try:
        return node.queryValue().currentValue
    except Exception:
        return None


def actions(node):
    """The names of the object's actions."""
    try:
        act = node.queryAction()
        return [act.getName(i) for i in range(act.nActions)]
    except Exception:
        return []


def do_action(node, action_name):
    act = node.queryAction()
    for i in range(act.nActions):
        if act.getName(i) == action_name:
            return act.doAction(i)
    raise AssertionError("%s has no action %r" % (describe(node), action_name))


def has_state(node, state):
    try:
        return node.getState().contains(state)
    except Exception:
        return False


def showing(node):
    return has_state(node, pyatspi.STATE_SHOWING)


def focused(node):
    return has_state(node, pyatspi.STATE_FOCUSED)


def extents(node):
    """(x, y, width, height) of the object on the screen."""
    box = node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return box.x, box.y, box.width, box.height


def heard(node):
    """Everything an assistive tool can read out for the object: name, description, text."""
    parts = [name(node), text(node)]
    try:
        parts.append(node.description or "")
    except Exception:
        pass
    v = value(node)
    if v is not None:
        parts.append("%g" % v)
    return " | ".join(p for p in parts if p)


def describe(node):
    return "%s %r" % (role(node), heard(node))


def dump(root):
    return "\n".join(describe(n) for n in walk(root))


def find_all(root, role_name=None, pattern=None):
    """Objects of `role_name` (any when None) whose name or text matches `pattern` (a regular
    expression searched for; any when None)."""
    rx = re.compile(pattern) if pattern else None
    out = []
    for node in walk(root):
        if role_name and role(node) != role_name:
            continue
        if rx and not (rx.search(name(node)) or rx.search(text(node))):
            continue
        out.append(node)
    return out


def find(root, role_name=None, pattern=None, seconds=5):
    """The first object find_all gives, waiting up to `seconds` for it."""
    try:
        return wait_until(lambda: find_all(root, role_name, pattern), seconds, "")[0]
    except AssertionError:
        raise AssertionError("no %s matching %r in:\n%s" % (role_name or "object", pattern,
                                                             dump(root)))


def focused_node(root):
    """The object holding the keyboard focus, or None."""
    for node in walk(root):
        if focused(node):
            return node
    return None


def combo_value(node):
    """What a combo box says its current value is: its text, else its name's part after a colon,
    else the name of its selected child."""
    t = text(node)
    if t:
        return t
    try:
        sel = node.querySelection()
        for i in range(sel.nSelectedChildren):
            child = sel.getSelectedChild(i)
            if child is not None and name(child):
                return name(child)
    except Exception:
        pass
    for child in walk(node):
        if child is not node and role(child) in ("list item", "menu item") and (
                has_state(child, pyatspi.STATE_SELECTED)):
            return name(child)
    return name(node)


class Checks:
    """Collects failed checks, so that one run reports every fault it sees."""

    def __init__(self):
        self.failures = []

    def check(self, condition, message):
        if condition:
            print("ok " + message)
        else:
            print("FAIL " + message)
            self.failures.append(message)
        return condition

    def finish(self, root=None):
        if self.failures and root is not None:
            try:
                print("accessibility tree:\n" + dump(root))
            except Exception:
                pass
        print("%d failed" % len(self.failures))
        return 1 if self.failures else 0


# ---- What every night-kit window offers an assistive tool ---------------------------------------

PRESS_ACTIONS = ("Press", "press", "click", "Click", "activate")


def press_action(node):
    """The name of the object's press action, or None."""
    for action in actions(node):
        if action in PRESS_ACTIONS:
            return action
    return None


def press(node):
    do_action(node, press_action(node))


def showing_button(root, label):
    """The showing push button called `label` exactly, or None."""
    for node in find_all(root, "push button"):
        if name(node) == label and showing(node):
            return node
    return None


def heard_anywhere(root, pattern, role_name=None):
    """The first showing object whose heard text matches `pattern`, or None."""
    rx = re.compile(pattern)
    for node in walk(root):
        if role_name and role(node) != role_name:
            continue
        if rx.search(heard(node)) and showing(node):
            return node
    return None


def wait_heard(root, pattern, seconds=10, role_name=None):
    """Waits for heard_anywhere to find `pattern`; returns the object or None."""
    try:
        return wait_until(lambda: heard_anywhere(root, pattern, role_name), seconds, pattern)
    except AssertionError:
        return None


def check_glyphs(checks, app):
    """The title glyphs are push buttons called "Close" and "Minimise to dock" with a press
    action."""
    for label in ("Close", "Minimise to dock"):
        button = showing_button(app, label)
        checks.check(button is not None and press_action(button) is not None,
                     "a push button %r with a press action" % label)


def check_combo(checks, app, label, current):
    """A drop-down is a combo box called `label` (a colon at its end or not) whose value is
    `current`."""
    boxes = [n for n in find_all(app, "combo box") if name(n).startswith(label.rstrip(":"))]
    got = combo_value(boxes[0]) if boxes else None
    checks.check(boxes and current in got,
                 "combo box %r with the value %r (heard: %r)" % (label, current, got))


def check_dock_and_restore(checks, app):
    """"Minimise to dock" docks the window, the bar's "Restore" brings it back; both pressed
    through their actions."""
    minimise = showing_button(app, "Minimise to dock")
    if not checks.check(minimise is not None, "the minimise glyph to press"):
        return
    press(minimise)
    try:
        restore = wait_until(lambda: showing_button(app, "Restore"), 10, "the dock bar")
    except AssertionError:
        restore = None
    if not checks.check(restore is not None and press_action(restore),
                        "docked: the bar's push button 'Restore' with a press action"):
        return
    press(restore)
    try:
        wait_until(lambda: showing_button(app, "Minimise to dock") is not None, 10, "")
        back = True
    except AssertionError:
        back = False
    checks.check(back, "'Restore' brings the window back")


def check_close(checks, app, proc):
    """"Close" ends the program with status 0."""
    close = showing_button(app, "Close")
    if not checks.check(close is not None, "the close glyph to press"):
        return
    press(close)
    try:
        code = proc.wait(timeout=10)
    except subprocess.TimeoutExpired:
        code = None
    checks.check(code == 0, "'Close' ends the program with status 0 (got %r)" % code)
