#!/usr/bin/env bash
# The manual pages as the packages install them: each program's page in English and in simplified
# Chinese installed by its component, shown by man in the locale's language, and formatted without
# a warning (man --warnings).
#   manual_test.sh BUILD_DIR WORK_DIR
set -u
build=$1 work=$2
rm -rf "$work" && mkdir -p "$work"
status=0
for component in app cli; do
  cmake --install "$build" --component "$component" --prefix "$work/usr" >/dev/null ||
    { echo "cmake --install --component $component failed"; exit 1; }
done
# What each page's NAME section is called, in each language.
declare -A name_heading=([C.UTF-8]=NAME [zh_CN.UTF-8]=名称)
for program in quorvel quorvel-cli; do
  for language in C.UTF-8 zh_CN.UTF-8; do
    page=$work/usr/share/man/man1/$program.1.gz
    [ "$language" = C.UTF-8 ] || page=$work/usr/share/man/zh_CN/man1/$program.1.gz
    if [ ! -f "$page" ]; then
      echo "not installed: $page"
      status=1
      continue
    fi
    # MANPATH rather than -M: man-db looks in a path's language folders only for the former.
    shown=$(env -u LC_ALL -u LANGUAGE -u LC_MESSAGES LANG=$language MANWIDTH=80 MANPAGER=cat \
      MANPATH="$work/usr/share/man" man --warnings "$program" 2>"$work/warnings")
    if [ -s "$work/warnings" ]; then
      echo "$program ($language): man warns:"
      cat "$work/warnings"
      status=1
    fi
    if ! grep -qx "${name_heading[$language]}" <<<"$shown"; then
      echo "$program ($language): man does not show the page in that language"
      status=1
    fi
  done
done
exit $status
