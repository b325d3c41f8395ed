#!/usr/bin/env bash
# Grows the committed fuzz corpora: runs each target for a while (scripts/fuzz.sh, one process at
# a time), then minimises what it has into fuzz/corpus/<target>/, ready to commit.
#
#   fuzz-corpus.sh [SECONDS] [TARGET...]
#
# SECONDS is the time for each target (default 300); TARGETs are names of the targets in fuzz/,
# default all. A target's minimised corpus is the smallest set of the inputs in fuzz/corpus/<target>/
# and build/fuzz/corpus/<target>/ (what this and earlier runs on this machine found) that reaches
# everything they reach together (libFuzzer's -merge=1). Its files are named by their SHA-1, as
# libFuzzer names them; a committed file that survives keeps its name.
# Prints one line per target with the corpus before and after; exits non-zero when a target found
# something (the corpora are minimised all the same) or could not be built or minimised.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

seconds=300
if [ $# -gt 0 ] && [[ $1 =~ ^[0-9]+$ ]]; then seconds=$1; shift; fi

# Growing: new inputs go to build/fuzz/corpus/<target>/.
bash scripts/fuzz.sh "$seconds" "$@"
status=$?
[ $status -ne 2 ] || exit 2
summary=build/fuzz/summary.tsv
[ -f "$summary" ] || { echo "fuzz-corpus: no summary from fuzz.sh"; exit 2; }

scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-corpus.XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# "N files, B bytes" for a folder.
measure() {
  local files bytes
  files=$(find "$1" -type f 2>/dev/null | wc -l)
  bytes=$(find "$1" -type f -printf '%s\n' 2>/dev/null | awk '{ s += $1 } END { print s + 0 }')
  echo "$files files, $bytes bytes"
}

echo "minimising"
# The targets that ran, from fuzz.sh's summary (its first line names the fields).
while IFS=$'\t' read -r target _ result _; do
  [ "$result" != missing ] || continue
  committed=fuzz/corpus/$target
  merged=$scratch/$target
  mkdir -p "$committed" "$merged"
  inputs=("$committed")
  [ -d "build/fuzz/corpus/$target" ] && inputs+=("build/fuzz/corpus/$target")
  # The same limits as the runs, so that the inputs are read as the runs read them; coverage
  # only, without the runs' value profile, which would keep several times the files for
  # comparisons that the runs find again in seconds.
  if ! "build/fuzz/fuzz/fuzz_$target" -merge=1 -max_len=4096 -timeout=25 -rss_limit_mb=2048 \
      "$merged" "${inputs[@]}" >"build/fuzz/logs/$target-merge.log" 2>&1; then
    echo "$target: MINIMISING FAILED, see build/fuzz/logs/$target-merge.log"
    status=1
    continue
  fi
  # A committed input that survives keeps the name it was given.
  for file in "$committed"/*; do
    [ -f "$file" ] || continue
    sha=$(sha1sum "$file" | cut -d ' ' -f 1)
    [ ! -f "$merged/$sha" ] || mv "$merged/$sha" "$merged/${file##*/}"
  done
  before=$(measure "$committed")
  rm -rf "$committed"
  mv "$merged" "$committed"
  echo "$target: $before before, $(measure "$committed") now"
done < <(tail -n +2 "$summary")
echo "all corpora: $(measure fuzz/corpus)"
exit $status
