#!/usr/bin/env bash
# Runs a program of the Windows build under Debian's wine64: the emulator the Windows build's
# tests run under (CMAKE_CROSSCOMPILING_EMULATOR) and the launcher of its filmed runs.
#   tools/wine-run.sh <program.exe> [args...]
# tools/test-windows.sh sets WINEPREFIX and WINEPATH (the Qt and runtime DLLs); without them this
# uses the default prefix. Wine's own messages are off unless WINEDEBUG says otherwise; no Mono
# or Gecko install is offered.
set -euo pipefail
export WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=}
# The X tools of the tests ask Qt for its X platform; a Windows Qt draws through Wine's own.
[ "${QT_QPA_PLATFORM:-}" = "xcb" ] && export QT_QPA_PLATFORM=windows
WINE=${WINE:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
exec "$WINE" "$@"
