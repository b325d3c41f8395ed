#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz: Clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each of them in turn, one process at a time.
#
#   fuzz.sh [SECONDS | -runs=N] [-fresh] [TARGET...]
#
# SECONDS is the time for each target (default 60); -runs=N runs each target for N inputs instead.
# -fresh starts from the committed corpus only, as a clean clone does, and keeps what the run finds
# in a folder that is removed afterwards.
# TARGETs are names of the targets in fuzz/ (text_search, url, resolve, ...); default all.
#
# Each target starts from its committed corpus (fuzz/corpus/<target>/, only read) and from what
# earlier runs found (build/fuzz/corpus/<target>/, where new inputs go), with the dictionary
# fuzz/quorvel.dict. An input that breaks a property or trips a sanitizer is kept as
# build/fuzz/findings/<target>-crash-<sha1> (or -leak-, -timeout-, -oom-); replay it with
#   build/fuzz/fuzz/fuzz_<target> <that file>
#
# Prints one line per target and a total, and writes build/fuzz/summary.tsv for other scripts: a
# header line, then one line per target with tab-separated fields
#   target  runs  result  artifact  message...
# where result is ok, finding or missing (no such target), artifact is the finding's file (empty
# when there is none) and the remaining fields are the first lines of the finding's message.
# Exit status: 0 when no target found anything, 1 when some did (or does not exist), 2 when the
# targets cannot be built or the arguments are wrong; the summary is written only by a run that
# got as far as the targets.
set -uo pipefail
cd "$(dirname "$0")/.." || exit 2

limit=(-max_total_time=60)
what="60 s each"
corpora=build/fuzz/corpus
fresh=
while [ $# -gt 0 ]; do
  case $1 in
    -runs=*) limit=("$1"); what="${1#-runs=} runs each" ;;
    -fresh) fresh=1 ;;
    -*) echo "fuzz.sh: unknown option $1" >&2; exit 2 ;;
    '' | *[!0-9]*) break ;;
    *) limit=(-max_total_time="$1"); what="$1 s each" ;;
  esac
  shift
done

summary=build/fuzz/summary.tsv
mkdir -p build/fuzz
rm -f "$summary"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
if [ -n "$fresh" ]; then
  corpora=$scratch/corpus
  what="$what, from the committed corpus only"
fi

if ! { cmake --preset fuzz && cmake --build --preset fuzz; } >"$scratch/build.log" 2>&1; then
  tail -n 40 "$scratch/build.log"
  echo "fuzz: BUILD FAILED (cmake --build --preset fuzz)"
  exit 2
fi

bin=build/fuzz/fuzz
if [ $# -gt 0 ]; then
  targets=("$@")
else
  targets=()
  for exe in "$bin"/fuzz_*; do [ -x "$exe" ] && targets+=("${exe##*/fuzz_}"); done
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p build/fuzz/findings build/fuzz/logs

# One line of the summary; tabs inside a field would split it, so they become spaces.
record() {
  local field line=""
  for field in "$@"; do line+="${field//$'\t'/ }"$'\t'; done
  printf '%s\n' "${line%$'\t'}" >>"$scratch/summary.tsv"
}
printf 'target\truns\tresult\tartifact\tmessage\n' >"$scratch/summary.tsv"

total_runs=0
findings=0
echo "fuzzing ${#targets[@]} targets, $what"
for target in "${targets[@]}"; do
  exe=$bin/fuzz_$target
  if [ ! -x "$exe" ]; then
    echo "$target: NO SUCH TARGET"
    record "$target" 0 missing "" "no program $exe"
    findings=$((findings + 1))
    continue
  fi
  corpus=$corpora/$target
  log=build/fuzz/logs/$target.log
  # A folder of its own for this run's artifacts, so that what it wrote is known without reading
  # its messages; they are moved to build/fuzz/findings/ afterwards.
  artifacts=$scratch/artifacts/$target
  mkdir -p "$corpus" "$artifacts"
  seeds=()
  [ -d "fuzz/corpus/$target" ] && seeds=("fuzz/corpus/$target")
  "$exe" "${limit[@]}" -max_len=4096 -timeout=25 -rss_limit_mb=2048 -use_value_profile=1 \
    -dict=fuzz/quorvel.dict -artifact_prefix="$artifacts/" \
    -print_final_stats=1 "$corpus" "${seeds[@]}" >"$log" 2>&1
  rc=$?
  # libFuzzer's final statistics, one "stat::name: value" line each.
  runs=$(sed -n 's/^stat::number_of_executed_units: *\([0-9][0-9]*\).*/\1/p' "$log" | tail -n 1)
  runs=${runs:-0}
  total_runs=$((total_runs + runs))
  artifact=""
  for file in "$artifacts"/*; do
    [ -f "$file" ] || continue
    mv -f "$file" "build/fuzz/findings/$target-${file##*/}"
    # Slow inputs are reported but are no failure; any other file is what stopped the run.
    case ${file##*/} in slow-unit-*) ;; *) artifact=build/fuzz/findings/$target-${file##*/} ;; esac
  done
  if [ $rc -eq 0 ]; then
    echo "$target: $runs runs, no finding"
    record "$target" "$runs" ok ""
  else
    findings=$((findings + 1))
    echo "$target: FINDING after $runs runs (exit $rc): ${artifact:-see $log}"
    # What stopped it, for people: a failed property, a sanitizer's or libFuzzer's report.
    mapfile -t message < <(grep -m 3 -E \
      'property failed|ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)|runtime error' "$log")
    [ ${#message[@]} -gt 0 ] || message=("exit $rc, see $log")
    printf '    %s\n' "${message[@]}"
    record "$target" "$runs" finding "$artifact" "${message[@]}"
  fi
done
echo "all targets: $total_runs runs, $findings with findings"
mv "$scratch/summary.tsv" "$summary"
[ $findings -eq 0 ]
