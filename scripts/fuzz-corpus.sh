#!/usr/bin/env bash
# Grows the committed fuzz corpora: runs each target for a while (scripts/fuzz.sh, one process at
# a time), then minimises what it has into fuzz/corpus/<target>/, ready to commit.
#
#   fuzz-corpus.sh [SECONDS] [TARGET...]
#
# SECONDS is the time for each target (default 300); 0 only minimises what is there. TARGETs are
# names of the targets in fuzz/, default all.
# A target's corpus keeps its hand-made inputs (files whose name is not a SHA-1) as they are and
# adds the smallest set it can find of the other inputs in fuzz/corpus/<target>/ and
# build/fuzz/corpus/<target>/ (what this and earlier runs on this machine found) that reaches what
# they all reach together (libFuzzer's -merge=1); those are named by their SHA-1.
# Prints one line per target with the corpus before and after; exits non-zero when a target found
# something (the corpora are minimised all the same) or could not be built or minimised.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

seconds=300
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi

status=0
if [ "$seconds" -gt 0 ]; then
  # Growing: new inputs go to build/fuzz/corpus/<target>/.
  bash scripts/fuzz.sh "$seconds" "$@"
  status=$?
  [ $status -ne 2 ] || exit 2
elif ! { cmake --preset fuzz && cmake --build --preset fuzz; } >/dev/null; then
  echo "fuzz-corpus: BUILD FAILED (cmake --build --preset fuzz)"
  exit 2
fi

bin=build/fuzz/fuzz
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for exe in "$bin"/fuzz_*; do [ -x "$exe" ] && targets+=("${exe##*/fuzz_}"); done
fi

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-corpus.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
mkdir -p build/fuzz/logs

# "N files, B bytes" for a folder.
measure() {
  local files bytes
  files=$(find "$1" -type f 2>/dev/null | wc -l)
  bytes=$(find "$1" -type f -printf '%s\n' 2>/dev/null | awk '{ s += $1 } END { print s + 0 }')
  echo "$files files, $bytes bytes"
}

echo "minimising"
for target in "${targets[@]}"; do
  exe=$bin/fuzz_$target
  if [ ! -x "$exe" ]; then echo "$target: NO SUCH TARGET"; status=1; continue; fi
  committed=fuzz/corpus/$target
  merged=$scratch/$target
  mkdir -p "$committed" "$merged"
  # The hand-made inputs go first, as they are: the merge adds only what they do not reach.
  for file in "$committed"/*; do
    [ -f "$file" ] || continue
    [[ ${file##*/} =~ ^[0-9a-f]{40}$ ]] || cp "$file" "$merged/"
  done
  inputs=("$committed")
  [ -d "build/fuzz/corpus/$target" ] && inputs+=("build/fuzz/corpus/$target")
  # The same limits as the runs, so that the inputs are read as the runs read them; coverage
  # only, without the runs' value profile, which would keep several times the files for
  # comparisons that the runs find again in seconds.
  if ! "$exe" -merge=1 -max_len=4096 -timeout=25 -rss_limit_mb=2048 \
      "$merged" "${inputs[@]}" >"build/fuzz/logs/$target-merge.log" 2>&1; then
    echo "$target: MINIMISING FAILED, see build/fuzz/logs/$target-merge.log"
    status=1
    continue
  fi
  before=$(measure "$committed")
  rm -rf "$committed"
  mv "$merged" "$committed"
  echo "$target: $before before, $(measure "$committed") now"
done
echo "all corpora: $(measure fuzz/corpus)"
exit $status
