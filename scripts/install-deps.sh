#!/usr/bin/env bash
# Installs, with apt-get, the Debian 12 packages that are needed and not there yet. Runs as root,
# or through sudo for an ordinary user. Safe to run again.
#   install-deps.sh          everything: the Linux build, the fuzz targets, the Windows cross
#                            build, Wine, packaging
#   install-deps.sh linux    only what building and running the Linux program needs
set -euo pipefail
what=${1:-all}

if [ "$(id -u)" -eq 0 ]; then SUDO=(); else SUDO=(sudo); fi
export DEBIAN_FRONTEND=noninteractive

# What the Linux build and its tests need (aria2 and curl run the command line's downloads); a CJK
# font for the window's texts, and a window manager for the screenshots (scripts/screenshots.sh).
# The Wayland tests run in a Weston nested in Xvfb (scripts/wayland/), with Qt's Wayland platform
# plugin, wl-clipboard for the desktop's clipboard and xdotool for the keys pressed on Weston's X
# display.
linux_pkgs=(
  build-essential cmake ninja-build pkg-config git
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libcurl4-openssl-dev duktape-dev
  qt6-base-dev qt6-qpa-plugins libgl-dev
  xvfb xauth x11-apps x11-utils imagemagick
  weston qt6-wayland wl-clipboard xdotool
  fonts-wqy-microhei openbox
  python3 openssl locales gettext man-db
  nlohmann-json3-dev aria2 curl
)
# What the fuzz targets need: Clang, and its runtime libraries (libFuzzer and the sanitizers).
fuzz_pkgs=(clang libclang-rt-14-dev)
# What the Windows cross build and its runs under Wine need; fonts-wine has the Marlett font of
# the caption buttons.
windows_pkgs=(
  g++-mingw-w64-i686-posix g++-mingw-w64-x86-64-posix mingw-w64-tools
  wine wine32:i386 wine64 fonts-wine
)
# What making and checking the packages needs (scripts/check-packages.sh); debootstrap makes the
# minimal Debian 12 on which the check installs quorvel-cli alone.
packaging_pkgs=(lintian desktop-file-utils appstream dpkg-dev file debootstrap)

missing=()
wanted=("${linux_pkgs[@]}")
[ "$what" = linux ] || wanted+=("${fuzz_pkgs[@]}" "${windows_pkgs[@]}" "${packaging_pkgs[@]}")
for p in "${wanted[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
  if [ "$what" != linux ] && ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${SUDO[@]}" dpkg --add-architecture i386
  fi
  "${SUDO[@]}" apt-get update -q
  "${SUDO[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# The locales the tests run the command line in: zh_CN.UTF-8 for its Chinese messages (and Wine
# answers GetACP() with 936 only when that locale exists on the host), en_US.UTF-8 for English.
wanted_locales=()
for wanted_locale in zh_CN en_US; do
  locale -a 2>/dev/null | grep -qi "^$wanted_locale\.utf-\?8$" || wanted_locales+=("$wanted_locale")
done
if [ ${#wanted_locales[@]} -gt 0 ]; then
  for wanted_locale in "${wanted_locales[@]}"; do
    if ! grep -q "^$wanted_locale.UTF-8 UTF-8" /etc/locale.gen 2>/dev/null; then
      echo "$wanted_locale.UTF-8 UTF-8" | "${SUDO[@]}" tee -a /etc/locale.gen >/dev/null
    fi
  done
  "${SUDO[@]}" locale-gen
fi
