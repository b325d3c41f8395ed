#!/usr/bin/env bash
# Runs one Windows program of a build tree under that tree's Wine (CTest's emulator).
#   wine-run.sh win32|win64 BUILD_DIR PROGRAM [ARGS...]
#   wine-run.sh win32|win64 BUILD_DIR --display-dpi DPI PROGRAM [ARGS...]
# With --display-dpi the program runs in the tree's scaled session (wine-session.sh ... scaled),
# whose display first gets that DPI (Wine's LogPixels, read by each program as it starts). Runs
# at different DPIs must take turns.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
arch=$1 build=$2
shift 2
if [ "${1:-}" = --display-dpi ]; then
  dpi=$2
  shift 2
  . "$here/wine-env.sh" "$arch" "$build" scaled
  "$here/wine-session.sh" prefix "$WINEARCH" "$wine_build" scaled
  "$WINE" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
else
  . "$here/wine-env.sh" "$arch" "$build"
  "$here/wine-session.sh" prefix "$WINEARCH" "$wine_build"
fi
exec "$WINE" "$@"
