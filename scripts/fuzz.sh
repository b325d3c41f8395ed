#!/usr/bin/env bash
# Builds the fuzz targets (preset fuzz: Clang, libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer) and runs each of them in turn, one process at a time.
#
#   fuzz.sh [SECONDS | -runs=N] [-fresh] [TARGET...]
#
# SECONDS is the time for each target (default 60); -runs=N runs each target for N inputs instead.
# -fresh starts from the committed seeds only, as a clean clone does, and keeps what the run finds
# in a folder that is removed afterwards.
# TARGETs are names of the targets in fuzz/ (text_search, url, resolve, ...); default all.
#
# Each target starts from its committed seeds (fuzz/corpus/<target>/, only read) and from what
# earlier runs found (build/fuzz/corpus/<target>/, where new inputs go), with the dictionary
# fuzz/quorvel.dict. An input that breaks a property or trips a sanitizer is kept as
# build/fuzz/findings/<target>-crash-<sha1> (or -leak-, -timeout-, -oom-); replay it with
#   build/fuzz/fuzz/fuzz_<target> <that file>
# Prints one line per target and a total; exits non-zero when any target found something.
set -uo pipefail
cd "$(dirname "$0")/.."

limit=(-max_total_time=60)
what="60 s each"
corpora=build/fuzz/corpus
fresh=
while [ $# -gt 0 ]; do
  case $1 in
    -runs=*) limit=("$1"); what="${1#-runs=} runs each" ;;
    -fresh) fresh=1 ;;
    '' | *[!0-9]*) break ;;
    *) limit=(-max_total_time="$1"); what="$1 s each" ;;
  esac
  shift
done
if [ -n "$fresh" ]; then
  corpora=$(mktemp -d "${TMPDIR:-/tmp}/quorvel-fuzz.XXXXXX")
  trap 'rm -rf "$corpora"' EXIT
  what="$what, from the seeds only"
fi

cmake --preset fuzz >/dev/null && cmake --build --preset fuzz >/dev/null || {
  echo "fuzz: BUILD FAILED (cmake --build --preset fuzz)"
  exit 1
}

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

total_runs=0
findings=0
echo "fuzzing ${#targets[@]} targets, $what"
for target in "${targets[@]}"; do
  exe=$bin/fuzz_$target
  if [ ! -x "$exe" ]; then
    echo "$target: NO SUCH TARGET"
    findings=$((findings + 1))
    continue
  fi
  corpus=$corpora/$target
  log=build/fuzz/logs/$target.log
  mkdir -p "$corpus"
  seeds=()
  [ -d "fuzz/corpus/$target" ] && seeds=("fuzz/corpus/$target")
  "$exe" "${limit[@]}" -max_len=4096 -timeout=25 -rss_limit_mb=2048 -use_value_profile=1 \
    -dict=fuzz/quorvel.dict -artifact_prefix="build/fuzz/findings/$target-" \
    -print_final_stats=1 "$corpus" "${seeds[@]}" >"$log" 2>&1
  rc=$?
  # "Done 123456 runs in 20 second(s)"
  runs=$(grep -oE 'Done [0-9]+ runs' "$log" | tail -n 1 | grep -oE '[0-9]+')
  if [ -z "$runs" ]; then
    runs=$(grep -oE '^stat::number_of_executed_units: *[0-9]+' "$log" | grep -oE '[0-9]+$' | tail -n 1)
  fi
  runs=${runs:-0}
  total_runs=$((total_runs + runs))
  if [ $rc -eq 0 ]; then
    echo "$target: $runs runs, no finding"
  else
    findings=$((findings + 1))
    artifact=$(grep -oE 'Test unit written to [^ ]+' "$log" | tail -n 1 | sed 's/Test unit written to //')
    echo "$target: FINDING after $runs runs (exit $rc): ${artifact:-see $log}"
    grep -m 3 -E 'property failed|ERROR: (AddressSanitizer|libFuzzer|LeakSanitizer)|runtime error' \
      "$log" | sed 's/^/    /'
  fi
done
echo "all targets: $total_runs runs, $findings with findings"
[ $findings -eq 0 ]
