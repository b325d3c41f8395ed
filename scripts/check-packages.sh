#!/usr/bin/env bash
# Makes the packages from the build trees that the tests ran in, and checks them:
#   the Debian packages (preset linux), quorvel and quorvel-cli: lintian on each, whose errors fail
#     the check; no file in both;
#     quorvel: its desktop entry (desktop-file-validate) and AppStream metadata (appstreamcli
#     validate --no-net); its program, started by the desktop entry's Exec line on a virtual
#     display until its window shows;
#     quorvel-cli: its manual page and bash completion, which bash must load; installed alone by
#     apt on a minimal Debian 12 (debootstrap --variant=minbase, kept in build/debian-minbase,
#     through chroot as root), where it must bring no Qt, X11, Wayland or font package and its
#     program must run: --version, --help, and a share that nothing answers (no network), one
#     line and status 1; and the upgrade from quorvel 0.1.0, which held it, must keep it;
#   the Windows zip (preset windows): quorvel.exe at most 1 MiB and importing only Windows' own
#     DLLs; unpacked into a folder of its own and started under Wine (Chinese locale, virtual
#     display) until its window shows, then closed as by its close box.
# Ends with one line "packages: ..." that describes the packages or what failed, and writes it to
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

# The minimal Debian below is handled as root.
if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
work=$(mktemp -d)
pids=()
wine_tree=""
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  [ -z "$wine_tree" ] || scripts/wine/wine-session.sh stop win32 "$wine_tree" >/dev/null 2>&1 || true
  "${as_root[@]}" rm -rf "$work"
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

# --- The Debian packages --------------------------------------------------------------------
echo "=== packages: Debian packages (preset linux)"
# Packages of another version, left by earlier builds, are not the ones to check.
rm -f build/linux/quorvel_*.deb build/linux/quorvel-cli_*.deb
deb=""
cli_deb=""
if make_package linux; then
  deb=$(ls build/linux/quorvel_*.deb 2>/dev/null | head -n 1)
  cli_deb=$(ls build/linux/quorvel-cli_*.deb 2>/dev/null | head -n 1)
fi

# lintian on one package, whose errors fail the check; its last line counts them.
lint() {
  local log=$work/lintian-${1##*/}.log
  echo "--- lintian ${1##*/}"
  lintian --fail-on error --tag-display-limit 0 "$1" 2>&1 | grep -v '^running with root privileges' |
    tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || fail "lintian reports errors on ${1##*/}"
  echo "lintian $(grep -c '^E:' "$log") errors $(grep -c '^W:' "$log") warnings"
}

if [ -z "$deb" ]; then
  fail "no Debian package quorvel"
else
  deb_summary="${deb##*/} $(size_of "$deb") bytes"
  dpkg-deb --field "$deb"
  lint "$deb" >"$work/lint.out"
  cat "$work/lint.out"
  deb_summary+=", $(tail -n 1 "$work/lint.out")"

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

if [ -z "$cli_deb" ]; then
  fail "no Debian package quorvel-cli"
else
  cli_summary="${cli_deb##*/} $(size_of "$cli_deb") bytes"
  dpkg-deb --field "$cli_deb"
  lint "$cli_deb" >"$work/lint.out"
  cat "$work/lint.out"
  cli_summary+=", $(tail -n 1 "$work/lint.out")"
  dpkg-deb -x "$cli_deb" "$work/cli-deb"
  [ -x "$work/cli-deb/usr/bin/quorvel-cli" ] || fail "no /usr/bin/quorvel-cli in ${cli_deb##*/}"
  [ -f "$work/cli-deb/usr/share/man/man1/quorvel-cli.1.gz" ] || fail "no manual page in ${cli_deb##*/}"
  completion=$work/cli-deb/usr/share/bash-completion/completions/quorvel-cli
  if [ -f "$completion" ] && bash -c 'source "$1" && complete -p quorvel-cli' _ "$completion" >/dev/null; then
    cli_summary+=", bash completion"
  else
    fail "no bash completion for quorvel-cli"
  fi
  if [ -n "$deb" ]; then
    # dpkg installs no two packages that hold the same file.
    both=$(comm -12 <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sort) \
                    <(dpkg-deb --fsys-tarfile "$cli_deb" | tar -t | grep -v '/$' | sort))
    [ -z "$both" ] || fail "files in both Debian packages: $(echo $both)"
  fi
fi

# --- quorvel-cli alone on a minimal Debian 12 -----------------------------------------------
# A minimal Debian 12 (debootstrap --variant=minbase, from the mirror apt uses) is made once and
# kept in build/debian-minbase; each run works in a copy of it, through chroot, as root (through
# sudo for an ordinary user). There apt installs quorvel-cli alone, with what it recommends, and
# must bring no package of Qt, X11, Wayland or fonts; then the program must run. Then the
# upgrade from 0.1.0, whose quorvel held the command line.
minbase=$root/build/debian-minbase
sysroot=$work/minbase
# The names of the desktop's packages: Qt, X11 and its keyboard data, Wayland, fonts, OpenGL.
desktop_packages='^(lib)?qt|^libx(11|au|aw|cb|composite|cursor|damage|dmcp|ext|fixes|ft|i6|inerama|kb|mu|pm|randr|render|res|shmfence|ss|t6|tst|v1|xf86)'
desktop_packages+='|^x11-|^xkb-data|^xserver|wayland|^fonts-|fontconfig|^libfreetype|^lib(gl|egl|glx|gbm|drm)[0-9-]|^mesa-'

make_minbase() {
  [ -d "$minbase" ] && return 0
  local mirror
  mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' | awk '$2 == "bookworm" {print $1; exit}')
  echo "--- debootstrap --variant=minbase bookworm ${mirror:=http://deb.debian.org/debian/}"
  # Into a folder of its own first, so that an interrupted run leaves no half tree to keep.
  "${as_root[@]}" rm -rf "$minbase.tmp"
  "${as_root[@]}" debootstrap --variant=minbase bookworm "$minbase.tmp" "$mirror" \
    >"$work/debootstrap.log" 2>&1 || { tail -n 20 "$work/debootstrap.log"; return 1; }
  "${as_root[@]}" mv "$minbase.tmp" "$minbase"
}

# Runs a command in the copy, in an environment of its own.
in_root() {
  "${as_root[@]}" chroot "$sysroot" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin \
    LC_ALL=C.UTF-8 DEBIAN_FRONTEND=noninteractive "$@"
}
installed() { in_root dpkg-query -W -f '${Package}\n' | sort; }

# quorvel-cli installed by apt alone: what it brings, and the program run.
check_alone() {
  local version brought desktop out code
  version=$(dpkg-deb --field "$cli_deb" Version)
  installed >"$work/before"
  if ! { "${as_root[@]}" cp "$cli_deb" "$sysroot/tmp/" &&
         in_root apt-get update -q && in_root apt-get install -y -q "/tmp/${cli_deb##*/}"; } \
       >"$work/apt.log" 2>&1; then
    tail -n 20 "$work/apt.log"
    fail "apt could not install ${cli_deb##*/} on Debian 12 minbase"
    return
  fi
  installed >"$work/after"
  brought=$(comm -13 "$work/before" "$work/after")
  echo "apt brought:" $brought
  desktop=$(grep -E "$desktop_packages" <<<"$brought")
  [ -z "$desktop" ] || fail "quorvel-cli brings desktop packages: $(echo $desktop)"
  cli_summary+=", alone on Debian 12 minbase with $(wc -w <<<"$brought") packages, none of a desktop"

  out=$(in_root quorvel-cli --version)
  code=$?
  echo "quorvel-cli --version: status $code, $out"
  [ $code -eq 0 ] && [ "$out" = "quorvel-cli $version" ] ||
    fail "quorvel-cli --version on Debian 12 minbase: status $code, output [$out]"
  in_root quorvel-cli --help >"$work/help" 2>&1
  code=$?
  echo "quorvel-cli --help: status $code, $(wc -l <"$work/help") lines"
  [ $code -eq 0 ] && [ -s "$work/help" ] || fail "quorvel-cli --help on Debian 12 minbase: status $code"
  # A share address that nothing answers: in a network namespace of its own there is no network.
  "${as_root[@]}" unshare --net chroot "$sysroot" /usr/bin/env -i PATH=/usr/bin:/bin LC_ALL=C.UTF-8 \
    quorvel-cli https://pan.baidu.com/s/1nowhere >"$work/out" 2>"$work/err"
  code=$?
  echo "quorvel-cli without a network: status $code, $(cat "$work/err")"
  if [ $code -eq 1 ] && [ ! -s "$work/out" ] && [ "$(wc -l <"$work/err")" -eq 1 ]; then
    cli_summary+=", runs there"
  else
    fail "quorvel-cli without a network on Debian 12 minbase: status $code, not one line on standard error"
  fi
}

# The upgrade from 0.1.0, whose quorvel held the command line. That quorvel is stood in for by
# the files of this quorvel-cli (the program included) in a package named quorvel, version
# 0.1.0. dpkg unpacks quorvel-cli while that quorvel still holds the files (--auto-deconfigure,
# as quorvel-cli breaks it), then the new quorvel, which no longer has them: the program stays,
# in quorvel-cli.
check_upgrade() {
  local old=$work/old-quorvel version owner code
  version=$(dpkg-deb --field "$cli_deb" Version)
  dpkg-deb -R "$cli_deb" "$old" && rm -rf "$old/usr/share/doc/quorvel-cli" &&
    printf '%s\n' "Package: quorvel" "Version: 0.1.0" \
      "Architecture: $(dpkg-deb --field "$cli_deb" Architecture)" \
      "Maintainer: $(dpkg-deb --field "$cli_deb" Maintainer)" \
      "Description: quorvel 0.1.0 as far as the command line goes" >"$old/DEBIAN/control" &&
    dpkg-deb --root-owner-group --build "$old" "$work/quorvel_0.1.0.deb" >/dev/null &&
    "${as_root[@]}" cp "$work/quorvel_0.1.0.deb" "$deb" "$sysroot/tmp/" ||
    { fail "no stand-in package for quorvel 0.1.0"; return; }
  { in_root dpkg --purge quorvel-cli &&
    in_root dpkg --install /tmp/quorvel_0.1.0.deb &&
    in_root dpkg --auto-deconfigure --unpack "/tmp/${cli_deb##*/}" &&
    in_root dpkg --unpack "/tmp/${deb##*/}" &&
    in_root dpkg --configure quorvel-cli; } >"$work/upgrade.log" 2>&1
  code=$?
  owner=$(in_root dpkg-query --search /usr/bin/quorvel-cli 2>/dev/null)
  if [ $code -eq 0 ] && [ "$owner" = "quorvel-cli: /usr/bin/quorvel-cli" ] &&
     [ "$(in_root quorvel-cli --version)" = "quorvel-cli $version" ]; then
    echo "upgrade from 0.1.0: /usr/bin/quorvel-cli is quorvel-cli's, of version $version"
    cli_summary+=", kept by the upgrade from quorvel 0.1.0"
  else
    cat "$work/upgrade.log"
    fail "the upgrade from quorvel 0.1.0 lost quorvel-cli (dpkg status $code, owner [$owner])"
  fi
}

if [ -n "$deb" ] && [ -n "$cli_deb" ]; then
  echo "=== packages: quorvel-cli alone on Debian 12 (debootstrap --variant=minbase, chroot)"
  if ! make_minbase; then
    fail "no minimal Debian 12 (debootstrap)"
  elif ! { "${as_root[@]}" cp -a "$minbase" "$sysroot" &&
           "${as_root[@]}" cp /etc/resolv.conf "$sysroot/etc/resolv.conf"; }; then
    fail "no copy of the minimal Debian 12"
  else
    check_alone
    check_upgrade
  fi
fi

# --- The Windows zip ------------------------------------------------------------------------
echo "=== packages: Windows zip (preset windows)"
rm -f build/windows/quorvel-*-win32.zip  # as above: another version's zip is not the one to check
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
  line="packages: ${deb_summary}; ${cli_summary}; ${zip_summary}"
else
  line="packages: FAILED: $(IFS=';'; echo "${notes[*]}")"
fi
echo "$line"
echo "$line" >build/packages.txt
exit $status
