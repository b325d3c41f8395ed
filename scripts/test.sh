#!/usr/bin/env bash
# Installs what is missing, builds every configuration, runs every test and checks both packages:
# Linux, Linux with AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets for a short
# while, and Windows under Wine.
# Exits non-zero when any build or test fails.
set -uo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh || exit 1

declare -a results=()
status=0
passed=0
failed=0

build() {  # configure and build one preset
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1"
}
check() {  # build one preset and run its tests
  local preset=$1
  echo "=== $preset: build"
  if ! build "$preset"; then
    results+=("$preset: BUILD FAILED"); status=1; return
  fi
  echo "=== $preset: tests"
  local log="build/$preset/ctest.log" line
  ctest --preset "$preset" 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  # "100% tests passed, 0 tests failed out of 12"
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of [0-9]+' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    results+=("$preset: NO TEST RESULT"); status=1; return
  fi
  results+=("$preset: $line")
  local nfailed ntotal
  nfailed=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/' <<<"$line")
  ntotal=$(sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\2/' <<<"$line")
  passed=$((passed + ntotal - nfailed))
  failed=$((failed + nfailed))
}

# The fuzz targets (Clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer), each for
# about 20 seconds from its committed seeds only, as on a clean clone: an input that breaks one of
# their properties fails the run. Each target counts as one test.
fuzz() {
  echo "=== fuzz: build and run each target for 20 s"
  mkdir -p build/fuzz/logs
  local log=build/fuzz/logs/test-step.log line npassed nfailed
  bash scripts/fuzz.sh 20 -fresh 2>&1 | tee "$log"
  [ "${PIPESTATUS[0]}" -eq 0 ] || status=1
  # "all targets: 2121670 runs, 0 with findings"
  line=$(grep -E '^all targets: [0-9]+ runs, [0-9]+ with findings' "$log" | tail -n 1)
  if [ -z "$line" ]; then
    results+=("fuzz: $(grep -m 1 -E 'BUILD FAILED' "$log" || echo 'NO FUZZ RESULT')"); status=1; return
  fi
  npassed=$(grep -cE '^[a-z_0-9]+: [0-9]+ runs, no finding$' "$log")
  nfailed=$(grep -cE '^[a-z_0-9]+: (FINDING|NO SUCH TARGET)' "$log")
  results+=("fuzz: $((npassed + nfailed)) targets, ${line#all targets: }")
  # A finding's file stays on the machine that made it: name it in the summary with the property
  # or sanitizer message and the input itself (hex), so that a log of which only the tail
  # survives still shows it.
  local finding artifact
  while IFS= read -r finding; do
    results+=("  $finding")
    artifact=${finding##*: }
    if [ -f "$artifact" ]; then
      results+=("  input ($(stat -c %s "$artifact") bytes): $(od -An -v -tx1 "$artifact" | tr -d ' \n')")
    fi
  done < <(grep -E '^[a-z_0-9]+: FINDING' "$log")
  while IFS= read -r finding; do results+=("  $finding"); done \
    < <(grep -E '^    ' "$log" | head -n 6)
  passed=$((passed + npassed))
  failed=$((failed + nfailed))
}

check linux
check linux-sanitize
fuzz

# The program ships as a 32-bit Windows build. Its tests run under 32-bit Wine where the host can
# execute 32-bit code; on a host that cannot, the same sources are built for 64-bit Windows and
# their tests run under 64-bit Wine instead.
if /usr/lib/wine/wine --version >/dev/null 2>&1; then
  check windows
else
  echo "=== windows: build (this host cannot execute 32-bit code; its tests run in windows-x64)"
  if build windows; then results+=("windows: built"); else results+=("windows: BUILD FAILED"); status=1; fi
  check windows-x64
fi

# Both packages, made from the linux and windows build trees above and checked.
echo "=== packages"
bash scripts/check-packages.sh 2>&1 | tee build/packages.log
[ "${PIPESTATUS[0]}" -eq 0 ] || status=1
line=$(grep '^packages: ' build/packages.log | tail -n 1)
results+=("${line:-packages: NO RESULT}")

echo
echo "=== summary"
printf '%s\n' "${results[@]}"
echo "all presets: $passed passed, $failed failed"
exit $status
