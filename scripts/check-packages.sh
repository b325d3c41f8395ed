#!/usr/bin/env bash
# Makes both packages from the build trees that the tests ran in, and checks them:
#   the Debian package (preset linux): lintian, whose errors fail the check; its desktop entry
#     (desktop-file-validate) and AppStream metadata (appstreamcli validate --no-net); the bash
#     completion of quorvel-cli, which bash must load; its program,
#     started by the desktop entry's Exec line on a virtual display until its window shows;
#   the Windows zip (preset windows): quorvel.exe at most 1 MiB and importing only Windows' own
#     DLLs; unpacked into a folder of its own and started under Wine (Chinese locale, virtual
#     display) until its window shows, then closed as by its close box.
# Ends with one line "packages: ..." that describes both packages or what failed, and writes it to
# build/packages.txt for other scripts too; exits non-zero when a package cannot be made or a check
# fails: the exit code is the result, the line only describes it.
# Needs install-deps.sh's packages. Builds what is missing.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 1
root=$(pwd)
caption="Quorvel 2017/05/15 By Dathmere"
max_exe_bytes=$((1024 * 1024))
# Windows' own DLLs: the only ones the program may import.
system_dlls=" advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll "
system_dlls+="oleaut32.dll shell32.dll shlwapi.dll user32.dll version.dll wininet.dll ws2_32.dll "

work=$(mktemp -d)
pids=()
wine_tree=""
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -z "$wine_tree" ] || scripts/wine/wine-session.sh stop win32 "$wine_tree" >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT

status=0
notes=()
fail() { echo "FAILED: $*"; notes+=("$*"); status=1; }
size_of() { stat -c %s "$1"; }

# The package of one preset: configure, build and run CPack.
make_package() {
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1" --target package
}

# Waits up to 60 s for a viewable window with the caption on $DISPLAY.
wait_for_window() {
  local id
  for _ in $(seq 300); do
    id=$(xwininfo -root -tree 2>/dev/null | awk -v name="\"$caption\"" 'index($0, name) {print $1; exit}')
    if [ -n "$id" ] && xwininfo -id "$id" 2>/dev/null | grep -q 'Map State: IsViewable'; then
      return 0
    fi
    sleep 0.2
  done
  return 1
}

# --- The Debian package ---------------------------------------------------------------------
echo "=== packages: Debian package (preset linux)"
deb=""
if make_package linux; then
  deb=$(ls build/linux/quorvel_*.deb 2>/dev/null | head -n 1)
fi
if [ -z "$deb" ]; then
  fail "no Debian package"
else
  deb_summary="${deb##*/} $(size_of "$deb") bytes"
  dpkg-deb --field "$deb"
  echo "--- lintian"
  lintian --fail-on error --tag-display-limit 0 "$deb" 2>&1 | grep -v '^running with root privileges' |
    tee "$work/lintian.log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors on ${deb##*/}"
  errors=$(grep -c '^E:' "$work/lintian.log")
  warnings=$(grep -c '^W:' "$work/lintian.log")
  deb_summary+=", lintian $errors errors $warnings warnings"

  dpkg-deb -x "$deb" "$work/deb"
  desktop=$(ls "$work"/deb/usr/share/applications/*.desktop 2>/dev/null | head -n 1)
  metainfo=$(ls "$work"/deb/usr/share/metainfo/*.metainfo.xml 2>/dev/null | head -n 1)
  echo "--- desktop entry and metadata"
  if [ -n "$desktop" ] && desktop-file-validate "$desktop"; then
    echo "${desktop##*/}: valid"
  else
    fail "desktop entry missing or invalid"
  fi
  if [ -n "$metainfo" ] && appstreamcli validate --no-net "$metainfo"; then :; else
    fail "AppStream metadata missing or invalid"
  fi
  completion=$work/deb/usr/share/bash-completion/completions/quorvel-cli
  if [ -x "$work/deb/usr/bin/quorvel-cli" ]; then
    if [ -f "$completion" ] && bash -c 'source "$1" && complete -p quorvel-cli' _ "$completion" >/dev/null; then
      deb_summary+=", bash completion of quorvel-cli"
    else
      fail "no bash completion for quorvel-cli"
    fi
  fi
  for size in 16 32 48; do
    icon=$(sed -n 's/^Icon=//p' "${desktop:-/dev/null}")
    [ -f "$work/deb/usr/share/icons/hicolor/${size}x${size}/apps/$icon.png" ] ||
      fail "no ${size}x${size} icon $icon"
  done

  echo "--- the desktop entry's Exec line on a virtual display"
  exec_line=$(sed -n 's/^Exec=//p' "${desktop:-/dev/null}" | head -n 1)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
  pids+=("$!")
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  # The program from the package, found through PATH as the desktop would find it in /usr/bin.
  # shellcheck disable=SC2086  # the Exec line is split into words, as the desktop does
  (cd "$work" && DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb \
    PATH="$work/deb/usr/bin:$PATH" exec $exec_line) >"$work/linux-run.log" 2>&1 &
  program=$!
  pids+=("$program")
  if [ -n "$exec_line" ] && DISPLAY=":$(cat "$work/display")" wait_for_window; then
    echo "Exec=$exec_line: window shown"
    deb_summary+=", started from its desktop entry"
  else
    cat "$work/linux-run.log"
    fail "the desktop entry's Exec line ($exec_line) showed no window"
  fi
  kill "$program" 2>/dev/null
  wait "$program" 2>/dev/null
fi

# --- The Windows zip ------------------------------------------------------------------------
echo "=== packages: Windows zip (preset windows)"
zip=""
if make_package windows; then
  zip=$(ls build/windows/quorvel-*-win32.zip 2>/dev/null | head -n 1)
fi
if [ -z "$zip" ]; then
  fail "no Windows zip"
else
  zip_summary="${zip##*/} $(size_of "$zip") bytes"
  mkdir -p "$work/zip"
  (cd "$work/zip" && cmake -E tar xf "$root/$zip")
  find "$work/zip" -type f -printf '%P  %s bytes\n'
  exe=$(find "$work/zip" -name quorvel.exe | head -n 1)
  if [ -z "$exe" ]; then
    fail "no quorvel.exe in ${zip##*/}"
  else
    exe_bytes=$(size_of "$exe")
    zip_summary+=", quorvel.exe $exe_bytes bytes"
    [ "$exe_bytes" -le "$max_exe_bytes" ] || fail "quorvel.exe is $exe_bytes bytes, over 1 MiB"
    for program in "$(dirname "$exe")"/*.exe; do
      dlls=$(i686-w64-mingw32-objdump -p "$program" | awk '/DLL Name:/ {print tolower($3)}')
      echo "${program##*/} imports:" $dlls
      for dll in $dlls; do
        [[ "$system_dlls" == *" $dll "* ]] || fail "${program##*/} imports $dll"
      done
      if i686-w64-mingw32-objdump -h "$program" | grep -q '\.debug_'; then
        fail "${program##*/} is not stripped"
      fi
    done

    if /usr/lib/wine/wine --version >/dev/null 2>&1; then
      echo "--- quorvel.exe under Wine, from a folder of its own"
      wine_tree=$root/build/windows
      unset DISPLAY
      if scripts/wine/wine-session.sh start win32 "$wine_tree"; then
        # shellcheck source=wine/wine-env.sh
        . scripts/wine/wine-env.sh win32 "$wine_tree"
        (cd "$work" && exec "$WINE" "$exe") >"$work/wine-run.log" 2>&1 &
        program=$!
        pids+=("$program")
        if wait_for_window &&
           "$WINE" "$wine_tree/packaging/quorvel_close_window.exe" "$caption" 10; then
          # Closed as by its close box, the program ends by itself with exit code 0.
          for _ in $(seq 150); do kill -0 "$program" 2>/dev/null || break; sleep 0.2; done
          if kill -0 "$program" 2>/dev/null; then
            fail "quorvel.exe did not end when its window was closed"
          elif wait "$program"; then
            echo "quorvel.exe: window shown, closed, exit code 0"
            zip_summary+=", window shown under Wine and closed"
          else
            fail "quorvel.exe ended with an error when its window was closed"
          fi
        else
          cat "$work/wine-run.log"
          fail "quorvel.exe showed no window under Wine"
        fi
      else
        fail "no Wine session"
      fi
    else
      zip_summary+=", not started (this host cannot run 32-bit Windows programs)"
    fi
  fi
fi

echo
if [ $status -eq 0 ]; then
  line="packages: ${deb_summary}; ${zip_summary}"
else
  line="packages: FAILED: $(IFS=';'; echo "${notes[*]}")"
fi
echo "$line"
echo "$line" >build/packages.txt
exit $status
