#!/usr/bin/env python3
"""Checks the Debian package end to end: the validators, an install into a scratch root, each
program started from its menu entry by an ordinary user, and the removal.

    testing/test_package.py --deb build-deb/velmora_1.0.0_amd64.deb --film build-deb/bin/night_film

1. desktop-file-validate, appstreamcli validate --no-net and lintian report no error.
2. dpkg --root installs the package into an empty scratch root: the program folders, the commands
   on the path (links that lead to the programs), an icon at every size for each menu entry, a
   manual page for each command. Every dependency it names is installed on this system.
3. The three tools answer from the path. Each program is started with the command its .desktop
   entry gives, on a private Xvfb under openbox, as an ordinary user (nobody when the test runs as
   root) whose home is a fresh folder, and filmed: its night window shows, no frame is bright,
   and what the program saves lands in that user's home, never in the program's folder.
4. dpkg -r removes the package: nothing is left in the scratch root but dpkg's own records, and
   the user's files are still there.

No network: the web services' calls go to a proxy address on 127.0.0.1 where nothing listens.
Ends with the line "package: N passed, M failed".
"""

import argparse
import configparser
import glob
import gzip
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

import as_user
from film_run import wait_for_window

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
FILM_RUN = os.path.join(ROOT, "testing", "film_run.py")
ICON_SIZES = (16, 22, 24, 32, 48, 64, 128, 256)
COMMANDS = ("skyclock", "trailstop", "redpane", "exposcope", "sky-events", "wmm-point",
            "exposcope-calc")

results = []


def check(name, ok, detail=""):
    results.append(ok)
    print("%s: %s%s" % ("ok" if ok else "FAIL", name, "" if ok or not detail else "\n  " + detail))
    return ok


def run(cmd, **kw):
    return subprocess.run(cmd, capture_output=True, text=True, **kw)


def click(x, y):
    return "xdotool mousemove --sync %d %d click 1" % (x, y)


def type_into(x, y, text):
    """Clicks a field, lets the click give it the focus, then replaces its text."""
    return click(x, y) + " && sleep 0.3 && xdotool key ctrl+a type --delay 4 '%s'" % text


# What each program is made to do on a 1280 x 1024 screen (the windows are centred), and the file
# its save must leave in the user's home (None: the program saves nothing). The checks count red
# pixels: the window is there, and a typed result shows.
def scenarios(home):
    return {
        # The site typed into the six number fields, then "Save Location".
        "skyclock": dict(
            seconds=11, min_red=2000,
            at=["4500:" + type_into(591, 508, "51"), "5000:" + type_into(631, 508, "28"),
                "5500:" + type_into(663, 508, "40"), "6000:" + type_into(591, 567, "0"),
                "6500:" + type_into(631, 567, "0"), "7000:" + type_into(663, 567, "5"),
                "7600:" + click(649, 604)],
            expect=["4000:420,24,439,976:3000"],
            saved="velmora/skyclock/location.json", holds='"latitude": 51.4777'),
        # A focal length and Return: the limit shows beside the label.
        "trailstop": dict(
            seconds=6, min_red=2000,
            at=["2500:" + type_into(800, 490, "50") + " && xdotool key Return"],
            expect=["2300:430,402,420,220:3000", "3500:518,560,16,22:40"],
            saved=None, holds=None),
        # The first start writes the settings whole.
        "redpane": dict(
            seconds=5, min_red=500, at=[], expect=[],
            saved="velmora/redpane/zell_night_vision.json", holds='"contrast": 63'),
        # Calculate, an output file in the home folder, "Save Results" and its "Saved" box.
        "exposcope": dict(
            seconds=9, min_red=2000,
            at=["3000:" + click(807, 646),
                "3600:" + type_into(587, 681, os.path.join(home, "tonight.txt")),
                "4400:" + click(801, 681),
                "4600:" + wait_for_window("Saved") + " && xdotool key Return"],
            expect=["2800:395,63,489,897:3000"],
            saved="tonight.txt", holds="exposcope Results"),
    }


def validators(root, deb):
    apps = sorted(glob.glob(os.path.join(root, "usr/share/applications/*.desktop")))
    check("four menu entries", len(apps) == 4, str(apps))
    for path in apps:
        out = run(["desktop-file-validate", path])
        text = (out.stdout + out.stderr).strip()
        check("desktop-file-validate " + os.path.basename(path),
              out.returncode == 0 and "error:" not in text, text)
        if text:
            print("  " + text.replace(path + ": ", ""))
    for path in sorted(glob.glob(os.path.join(root, "usr/share/metainfo/*.xml"))):
        out = run(["appstreamcli", "validate", "--no-net", "--no-color", path])
        text = (out.stdout + out.stderr).strip()
        errors = [line for line in text.splitlines() if line.startswith("E:")]
        check("appstreamcli validate " + os.path.basename(path), not errors, text)
        for line in text.splitlines():
            if line[:2] in ("W:", "I:"):
                print("  " + line)
    out = run(["lintian", "--fail-on", "error", "--display-info", "--no-tag-display-limit",
               deb])
    tags = [line for line in out.stdout.splitlines() if re.match(r"[EWIPX]: ", line)]
    check("lintian", out.returncode == 0 and not any(t.startswith("E:") for t in tags),
          out.stdout + out.stderr)
    for tag in tags:
        print("  " + tag)


def dependencies_installed(deb):
    depends = run(["dpkg-deb", "-f", deb, "Depends"]).stdout
    missing = []
    for item in depends.split(","):
        names = [re.split(r"[\s(]", alt.strip())[0] for alt in item.split("|")]
        if not any("install ok installed" in run(["dpkg-query", "-W", "-f=${Status}", n]).stdout
                   for n in names):
            missing.append(item.strip())
    check("every dependency is a package of this system", not missing, ", ".join(missing))


def layout(root):
    usr = os.path.join(root, "usr")
    for program in ("skyclock", "trailstop", "redpane", "exposcope"):
        folder = os.path.join(usr, "lib/velmora", program)
        check("%s in /usr/lib/velmora with its _internal/" % program,
              os.access(os.path.join(folder, program), os.X_OK)
              and os.path.isdir(os.path.join(folder, "_internal")))
    for command in COMMANDS:
        link = os.path.join(usr, "bin", command)
        check("command %s on the path" % command,
              os.path.islink(link) and not os.path.isabs(os.readlink(link))
              and os.access(link, os.X_OK))
        check("manual page of " + command,
              os.path.isfile(os.path.join(usr, "share/man/man1", command + ".1.gz")))
    for path in sorted(glob.glob(os.path.join(usr, "share/applications/*.desktop"))):
        icon = desktop_entry(path)["Icon"]
        want = ["%dx%d/apps/%s.png" % (s, s, icon) for s in ICON_SIZES]
        want.append("scalable/apps/%s.svg" % icon)
        absent = [w for w in want if not os.path.isfile(os.path.join(usr, "share/icons/hicolor",
                                                                      w))]
        check("icon %s at every size" % icon, not absent, ", ".join(absent))
    check("copyright and changelog", os.path.isfile(os.path.join(usr, "share/doc/velmora/copyright"))
          and gzip.open(os.path.join(usr, "share/doc/velmora/changelog.gz")).read()
          .startswith(b"velmora ("))


def desktop_entry(path):
    parser = configparser.RawConfigParser(interpolation=None)
    parser.optionxform = str
    parser.read(path, encoding="utf-8")
    return parser["Desktop Entry"]


def exec_argv(entry):
    """The command of an Exec key, its field codes (%f, %U, ...) left out."""
    return [a for a in shlex.split(entry["Exec"]) if not re.fullmatch(r"%[a-zA-Z]", a)]


class User:
    """Runs commands as an ordinary user with a fresh home: nobody when the test runs as root,
    else the user running it. The environment is made anew: no variable of the test leaks in."""

    def __init__(self, tmp, root):
        self.home = os.path.join(tmp, "home")
        os.makedirs(os.path.join(self.home, ".runtime"), mode=0o700)
        self.as_root = as_user.as_root()
        for path in (self.home, os.path.join(self.home, ".runtime")):
            as_user.own(path)
        self.path = os.path.join(root, "usr/bin") + ":/usr/bin:/bin"
        self.launcher = os.path.join(tmp, "as-user")
        proxy = "http://127.0.0.1:1"
        as_user.write_launcher(
            self.launcher, self.home,
            {"HOME": self.home, "PATH": self.path, "XDG_RUNTIME_DIR": self.home + "/.runtime",
             "TMPDIR": self.home + "/.runtime", "LC_ALL": "C.UTF-8", "QT_QPA_PLATFORM": "xcb",
             "http_proxy": proxy, "https_proxy": proxy, "HTTPS_PROXY": proxy},
            keep=("DISPLAY",))

    def run(self, argv):
        return run([self.launcher] + argv)


def tools(user):
    out = user.run(["sky-events", "51.4778", "-0.0015", "2026-12-21", "+00:00"])
    check("sky-events from the path", out.returncode == 0 and out.stdout.startswith("Sunrise: "),
          out.stdout + out.stderr)
    # The magnetic model beside the program is found through the link on the path.
    out = user.run(["wmm-point", "51.4778", "-0.0015", "150", "2026-12-21"])
    check("wmm-point from the path, with its model", out.returncode == 0
          and len(out.stdout.split()) == 8, out.stdout + out.stderr)
    profile = os.path.join(user.home, "profile.json")
    with open(profile, "w") as f:
        f.write('{"Focal Length (mm)": "600", "F-Stop": "5.0"}')
    out = user.run(["exposcope-calc", profile, "csv"])
    check("exposcope-calc from the path", out.returncode == 0
          and out.stdout.startswith("Parameter,Value"), out.stdout + out.stderr)
    os.remove(profile)


def programs(root, user, film, out_dir):
    for name, plan in scenarios(user.home).items():
        entry = desktop_entry(os.path.join(root, "usr/share/applications",
                                           "org.velmora.%s.desktop" % name))
        check("%s's entry: no terminal, in Education;Science;Astronomy" % name,
              entry.get("Terminal") == "false"
              and entry.get("Categories") == "Education;Science;Astronomy;")
        command = [sys.executable, FILM_RUN, "--film", film, "--program", user.launcher,
                   "--seconds", str(plan["seconds"]), "--size", "1280x1024", "--wm",
                   "--exit-timeout", "0", "--min-red", str(plan["min_red"]),
                   "--out", os.path.join(out_dir, name)]
        command += ["--arg=" + a for a in exec_argv(entry)]
        command += ["--at=" + a for a in plan["at"]] + ["--expect=" + e for e in plan["expect"]]
        filmed = run(command)
        check("%s started from its entry as %s: night window, no bright frame"
              % (name, "nobody" if user.as_root else "the user"), filmed.returncode == 0,
              filmed.stdout + filmed.stderr)
        if plan["saved"]:
            path = os.path.join(user.home, plan["saved"])
            text = open(path, encoding="utf-8").read() if os.path.isfile(path) else ""
            check("%s saved into the user's home (%s)" % (name, plan["saved"]),
                  plan["holds"] in text, text or "no file " + path)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--deb", required=True)
    ap.add_argument("--film", required=True, help="the night_film executable")
    ap.add_argument("--out", default="", help="keep the films' frames here")
    a = ap.parse_args()
    deb = os.path.abspath(a.deb)

    tmp = tempfile.mkdtemp(prefix="velmora-package-")
    os.chmod(tmp, 0o755)  # the user reaches the scratch root and its home through it
    try:
        root = os.path.join(tmp, "root")
        for folder in ("var/lib/dpkg/info", "var/lib/dpkg/updates", "var/log"):
            os.makedirs(os.path.join(root, folder))
        open(os.path.join(root, "var/lib/dpkg/status"), "w").close()
        # The scratch root has no libraries: the dependencies are checked against this system.
        dpkg = ["dpkg", "--root=" + root, "--force-depends"]
        if os.geteuid() != 0:
            dpkg = ["fakeroot"] + dpkg + ["--force-not-root"]
        installed = run(dpkg + ["-i", deb])
        if not check("dpkg installs the package into a scratch root", installed.returncode == 0,
                     installed.stdout + installed.stderr):
            return 1
        validators(root, deb)
        dependencies_installed(deb)
        layout(root)
        packaged = set(run(["dpkg", "--root=" + root, "-L", "velmora"]).stdout.split())

        user = User(tmp, root)
        tools(user)
        programs(root, user, os.path.abspath(a.film), a.out or os.path.join(tmp, "films"))

        # The program folders hold only what the package put there.
        added = [p for d, ds, fs in os.walk(os.path.join(root, "usr/lib/velmora"))
                 for p in (os.path.join(d, n) for n in ds + fs)
                 if "/" + os.path.relpath(p, root) not in packaged]
        check("nothing written into the program folders", not added, ", ".join(added))

        removed = run(dpkg + ["-r", "velmora"])
        left = [os.path.relpath(os.path.join(d, n), root) for d, ds, fs in os.walk(root)
                for n in ds + fs]
        left = [p for p in left if not re.match(r"var($|/lib($|/dpkg)|/log)", p)]
        check("dpkg -r leaves nothing in the scratch root", removed.returncode == 0 and not left,
              removed.stdout + removed.stderr + "\n".join(left))
        kept = [f for f in ("velmora/skyclock/location.json",
                            "velmora/redpane/zell_night_vision.json", "tonight.txt")
                if os.path.isfile(os.path.join(user.home, f))]
        check("the user's files stay", len(kept) == 3, ", ".join(kept))
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

    failed = results.count(False)
    print("package: %d passed, %d failed" % (len(results) - failed, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
