#!/bin/sh
# Runs a Windows program under Wine: CTest's cross-compiling emulator for the mingw-w64
# builds, and the runner of the Windows command line's checks. Wine stays in the prefix
# the caller chose (WINEPREFIX; scripts/package-windows.sh makes one for each run), says
# nothing of its own, and never offers to install Mono or Gecko, which no program here
# needs.
export WINEDEBUG="${WINEDEBUG:--all}"
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
exec wine "$@"
