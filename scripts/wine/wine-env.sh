# Sourced by the Wine wrappers: the environment of one Windows build tree's Wine.
#   $1: win32 or win64     $2: the build tree
#   $3: "scaled" for the tree's second session, whose display's DPI the tests set; the first one
#       keeps 96 DPI. Each session has a prefix, a virtual display and a wineserver of its own.
wine_arch=$1
wine_build=$2
wine_suffix=${3:+-$3}
export WINEARCH=$wine_arch
export WINEPREFIX=$wine_build/wineprefix$wine_suffix
export WINEDEBUG=-all
# Without the gecko and mono add-ons Wine would offer to download them when the prefix is made.
export WINEDLLOVERRIDES="mscoree=;mshtml="
# Wine takes its ANSI code page from the locale's LC_CTYPE: zh_CN.UTF-8 gives 936. The user's UI
# language comes from LC_MESSAGES: Chinese as well, unless QUORVEL_WINE_UI_LANGUAGE names another
# locale (such as en_US.UTF-8, with which a test runs a program in English). No other locale
# variable of the caller's counts.
for wine_variable in $(env | sed -n 's/^\(LC_[A-Z_]*\)=.*/\1/p'); do unset "$wine_variable"; done
export LANG=zh_CN.UTF-8 LC_CTYPE=zh_CN.UTF-8 LC_MESSAGES=${QUORVEL_WINE_UI_LANGUAGE:-zh_CN.UTF-8}
if [ "$wine_arch" = win32 ]; then WINE=/usr/lib/wine/wine; else WINE=/usr/lib/wine/wine64; fi
WINESERVER=/usr/lib/wine/wineserver
wine_session=$wine_build/wine-session$wine_suffix
if [ -z "${DISPLAY:-}" ] && [ -s "$wine_session/display" ]; then
  export DISPLAY=":$(cat "$wine_session/display")"
fi
