#!/usr/bin/env python3
"""Starts the real redpane executable on a private Xvfb from a temporary copy of its folder and
checks what it writes and prints, and that Escape ends it with exit code 0.

usage: e2e_redpane.py <folder of the built redpane>
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

# The private Xvfb of the filming check serves here too.
from xtools import display_env, start_xvfb, stop, visible_windows, wait_for

DEFAULT_FILE = (b'{\n    "contrast": 63,\n    "red_saturation": 100,\n    "red_brightness": 255,\n'
                b'    "opacity": 1.0,\n    "visible": true\n}')
SETTINGS = "zell_night_vision.json"


def read(path):
    try:
        with open(path, "rb") as f:
            return f.read()
    except OSError:
        return None


def run_case(build_dir, env, name, prepare, expected_file, expected_stdout, keys=(),
             file_after_keys=None):
    with tempfile.TemporaryDirectory() as tmp:
        folder = os.path.join(tmp, "redpane")
        shutil.copytree(build_dir, folder, ignore=shutil.ignore_patterns(SETTINGS))
        prepare(folder)
        settings = os.path.join(folder, SETTINGS)
        proc = subprocess.Popen([os.path.join(folder, "redpane")], cwd=tmp, env=env,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            wait_for(lambda: read(settings) == expected_file, 15, name + ": settings file")
            win = ""
            def find_window():
                nonlocal win
                found = visible_windows(env, "--name", "^velmora - redpane$")
                win = found[0] if found else ""
                return bool(win)
            wait_for(find_window, 10, name + ": control window")
            subprocess.run(["xdotool", "windowfocus", "--sync", win], env=env, check=True)
            time.sleep(0.3)
            for key in keys:
                subprocess.run(["xdotool", "key", key], env=env, check=True)
            if file_after_keys is not None:
                wait_for(lambda: read(settings) == file_after_keys, 10, name + ": file after keys")
                expected_file = file_after_keys
            subprocess.run(["xdotool", "key", "Escape"], env=env, check=True)
            out, err = proc.communicate(timeout=10)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
        assert proc.returncode == 0, f"{name}: exit code {proc.returncode}\n{err.decode()}"
        assert expected_stdout(out.decode()), f"{name}: unexpected standard output {out!r}"
        assert read(settings) == expected_file, f"{name}: file changed on the way out"
        print("ok", name)


def main():
    build_dir = os.path.abspath(sys.argv[1])
    xvfb, display = start_xvfb("1920x1080")
    env = display_env(display)
    try:
        run_case(build_dir, env, "first start", lambda folder: None, DEFAULT_FILE,
                 lambda out: out == "")

        def stored(folder):
            with open(os.path.join(folder, SETTINGS), "wb") as f:
                f.write(b'{"opacity": 0.29, "visible": false, "contrast": 300, "other": [1]}')
        run_case(build_dir, env, "stored values", stored,
                 DEFAULT_FILE.replace(b"63", b"255").replace(b"1.0", b"0.29")
                 .replace(b"true", b"false"), lambda out: out == "")

        # F9 turns the overlays off and writes it down; F10 collapses, which is not written.
        run_case(build_dir, env, "F9 and F10", lambda folder: None, DEFAULT_FILE,
                 lambda out: out == "", keys=("F10", "F9"),
                 file_after_keys=DEFAULT_FILE.replace(b"true", b"false"))

        def broken_icon(folder):
            with open(os.path.join(folder, "_internal", "redpane.ico"), "wb") as f:
                f.write(b"this is no icon")
        run_case(build_dir, env, "broken icon", broken_icon, DEFAULT_FILE,
                 lambda out: out.startswith("Icon load failed: ") and out.count("\n") == 1)
    finally:
        stop([xvfb])


if __name__ == "__main__":
    main()
