#!/usr/bin/env python3
"""Lays out the Windows build as shipped, one folder per program: what `cmake --install` puts there
(the executables and _internal/), the DLLs the executables load (found by walking their imports
through the Qt prefix and the mingw-w64 runtime; Windows' own DLLs are left out), and the Qt
plugins they load at run time (the Windows platform, the native style, the icon reader; beside
sky-events also the offscreen platform its charts are drawn on, with no window) in the folders Qt
looks for beside the executable. Then zips it as velmora-<version>-win64.zip.

usage: package-windows.py --build build-win --qt QT_PREFIX [--qt-module PREFIX]... --runtime DIR...
                          --version V --out DIR
"""
import argparse
import os
import re
import shutil
import subprocess
import sys
import zipfile

PROGRAMS = ["skyclock", "trailstop", "redpane", "exposcope"]
PLUGINS = ["platforms/qwindows.dll", "styles/qwindowsvistastyle.dll", "imageformats/qico.dll"]
# The plugins of the command-line tools in a program's folder.
TOOL_PLUGINS = {"skyclock": ["platforms/qoffscreen.dll"]}


def imports(path):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", path], stdout=subprocess.PIPE,
                         text=True, check=True).stdout
    return re.findall(r"DLL Name: (\S+)", out)


def needed(binaries, search):
    """Every DLL found in `search` that `binaries` load, directly or through another."""
    found, todo = {}, list(binaries)
    while todo:
        for name in imports(todo.pop()):
            key = name.lower()
            if key in found:
                continue
            for folder in search:
                candidate = os.path.join(folder, name)
                if os.path.isfile(candidate):
                    found[key] = candidate
                    todo.append(candidate)
                    break
    return found


def write_uninstall_list(stage, path):
    """The installer's uninstall steps: every file it installs, then each folder it made,
    deepest first, removed only when empty, so that a user's own files in a program folder (its
    settings, beside a per-user install) stay."""
    files, folders = [], []
    for root, dirs, names in os.walk(stage):
        rel = os.path.relpath(root, stage)
        if rel != ".":
            folders.append(rel)
        files += [os.path.normpath(os.path.join(rel, n)) for n in names]
    with open(path, "w") as f:
        for rel in sorted(files):
            f.write('Delete "$INSTDIR\\%s"\n' % rel.replace("/", "\\"))
        for rel in sorted(folders, key=lambda d: -d.count(os.sep)):
            f.write('RMDir "$INSTDIR\\%s"\n' % rel.replace("/", "\\"))


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--build", required=True)
    ap.add_argument("--qt", required=True)
    ap.add_argument("--qt-module", action="append", default=[],
                    help="the prefix of a Qt module built apart (Qt Svg)")
    ap.add_argument("--runtime", action="append", default=[])
    ap.add_argument("--version", required=True)
    ap.add_argument("--out", required=True)
    a = ap.parse_args()
    name = "velmora-%s-win64" % a.version
    stage = os.path.join(a.out, name)
    shutil.rmtree(stage, ignore_errors=True)
    subprocess.run(["cmake", "--install", a.build, "--prefix", stage], check=True,
                   stdout=subprocess.DEVNULL)
    search = [os.path.join(a.qt, "bin")] + [os.path.join(m, "bin") for m in a.qt_module] + a.runtime
    for program in PROGRAMS:
        folder = os.path.join(stage, program)
        for plugin in PLUGINS + TOOL_PLUGINS.get(program, []):
            os.makedirs(os.path.join(folder, os.path.dirname(plugin)), exist_ok=True)
            shutil.copy2(os.path.join(a.qt, "plugins", plugin), os.path.join(folder, plugin))
        binaries = [os.path.join(root, f) for root, _, files in os.walk(folder)
                    for f in files if f.lower().endswith((".exe", ".dll"))]
        for dll in needed(binaries, search).values():
            shutil.copy2(dll, folder)
    # The executables without their debugging sections (the build keeps those).
    for root, _, files in os.walk(stage):
        for f in files:
            if f.lower().endswith(".exe"):
                subprocess.run(["x86_64-w64-mingw32-strip", "--strip-debug",
                                os.path.join(root, f)], check=True)
    write_uninstall_list(stage, os.path.join(a.out, name + "-uninstall.nsh"))
    archive = os.path.join(a.out, name + ".zip")
    with zipfile.ZipFile(archive, "w", zipfile.ZIP_DEFLATED) as z:
        for root, _, files in os.walk(stage):
            for f in sorted(files):
                full = os.path.join(root, f)
                z.write(full, os.path.relpath(full, a.out))
    print(archive)
    return 0


if __name__ == "__main__":
    sys.exit(main())
