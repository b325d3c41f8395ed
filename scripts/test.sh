#!/usr/bin/env bash
# Installs what is missing, builds every configuration, runs every test and checks both packages:
# Linux, Linux with AddressSanitizer and UndefinedBehaviorSanitizer, the fuzz targets for a short
# while, and Windows under Wine.
#
# Ends with a checklist: one line per configuration, then "total: N passed, N failed" (tests, fuzz
# targets and the package check; a configuration that does not build counts as one failure).
# Exits non-zero when any build, test, fuzz target or package check fails.
#
# The results come from what the tools write for other programs, never from their messages: exit
# codes, ctest's JUnit file (build/<preset>/ctest-junit.xml), scripts/fuzz.sh's summary
# (build/fuzz/summary.tsv) and scripts/check-packages.sh's (build/packages.txt).
set -uo pipefail

results=()  # the checklist, one line per configuration (and the details of what failed)
status=0
passed=0
failed=0
skipped=0

fail() { status=1; failed=$((failed + 1)); }

# Counts of the tests in a ctest JUnit file, for the shell: first "passed failed notrun disabled",
# then one line "<failed|notrun><TAB><test><TAB><message>" for each test that did not pass. A test
# that did not run is one that was skipped (SKIP_RETURN_CODE) or could not start; ctest's exit code
# tells the two apart. Exits non-zero when the file is missing or holds no test.
junit_counts() {
  python3 - "$1" <<'EOF'
import re
import sys
import xml.etree.ElementTree as ET

try:
    with open(sys.argv[1], "rb") as f:
        text = f.read().decode("utf-8", "replace")
    # Whatever a test printed is in the file: keep only characters XML allows.
    text = re.sub(r"[^\t\n\r\x20-\ud7ff\ue000-\ufffd\U00010000-\U0010ffff]", "?", text)
    root = ET.fromstring(text)
except (OSError, ET.ParseError) as error:
    sys.exit(f"{sys.argv[1]}: {error}")

counts = {"passed": 0, "failed": 0, "notrun": 0, "disabled": 0}
details = []
for case in root.iter("testcase"):
    problem = case.find("failure")
    if problem is None:
        problem = case.find("error")
    if case.get("status") == "disabled":
        kind = "disabled"
    elif problem is not None:
        kind = "failed"
    elif case.find("skipped") is not None or case.get("status") == "notrun":
        kind, problem = "notrun", case.find("skipped")
    else:
        kind = "passed"
    counts[kind] += 1
    if kind in ("failed", "notrun"):
        message = problem.get("message", "") if problem is not None else ""
        name = " ".join(case.get("name", "?").split())
        details.append(f"{kind}\t{name}\t{' '.join(message.split())}")
if sum(counts.values()) == 0:
    sys.exit(f"{sys.argv[1]}: no test")
print(counts["passed"], counts["failed"], counts["notrun"], counts["disabled"])
print("\n".join(details))
EOF
}

# Adds one configuration's line from its JUnit file and ctest's exit code.
tally_tests() {
  local name=$1 junit=$2 rc=$3 counts line np nf nn nd kind test message
  if ! counts=$(junit_counts "$junit"); then
    results+=("$name: NO TEST RESULT (ctest exit $rc)"); fail; return
  fi
  read -r np nf nn nd <<<"${counts%%$'\n'*}"
  passed=$((passed + np))
  failed=$((failed + nf))
  skipped=$((skipped + nn))
  line="$name: $np passed, $nf failed"
  [ "$nn" -eq 0 ] || line+=", $nn not run"
  [ "$nd" -eq 0 ] || line+=", $nd disabled"
  if [ "$rc" -ne 0 ]; then
    status=1
    line+=" (ctest exit $rc)"
    # A run that failed while every test passed or was skipped (a test that could not start, a
    # ctest error) still counts as a failure.
    [ "$nf" -ne 0 ] || fail
  fi
  results+=("$line")
  while IFS=$'\t' read -r kind test message; do
    [ -n "$kind" ] || continue
    [ "$kind" = failed ] && kind=FAILED || kind="not run"
    results+=("  $kind: $test${message:+ ($message)}")
  done < <(tail -n +2 <<<"$counts")
}

# Adds the fuzz step's line from fuzz.sh's summary and exit code. A finding's file stays on the
# machine that made it: the summary names it with its message and the input itself (hex), so that
# a log of which only the tail survives still shows it.
tally_fuzz() {
  local summary=$1 rc=$2 line target runs result artifact ntargets=0 nruns=0 nfound=0 details=()
  local -a fields message
  if [ ! -f "$summary" ]; then
    if [ "$rc" -eq 2 ]; then results+=("fuzz: BUILD FAILED"); else
      results+=("fuzz: NO FUZZ RESULT (fuzz.sh exit $rc)"); fi
    fail; return
  fi
  while IFS= read -r line; do
    [ -n "$line" ] || continue
    # Split at each tab: an empty field (no artifact) is a field all the same.
    mapfile -t -d $'\t' fields < <(printf '%s' "$line")
    target=${fields[0]} runs=${fields[1]:-0} result=${fields[2]:-} artifact=${fields[3]:-}
    message=("${fields[@]:4}")
    ntargets=$((ntargets + 1))
    [[ $runs =~ ^[0-9]+$ ]] && nruns=$((nruns + runs))
    if [ "$result" = ok ]; then passed=$((passed + 1)); continue; fi
    nfound=$((nfound + 1))
    fail
    if [ "$result" = missing ]; then
      details+=("  $target: NO SUCH TARGET")
    else
      details+=("  $target: FINDING after $runs runs${artifact:+: $artifact}")
    fi
    [ ${#message[@]} -eq 0 ] || details+=("${message[@]/#/    }")
    if [ -n "$artifact" ] && [ -f "$artifact" ]; then
      details+=("    input ($(stat -c %s "$artifact") bytes): $(od -An -v -tx1 "$artifact" | tr -d ' \n')")
    fi
  done < <(tail -n +2 "$summary")
  results+=("fuzz: $ntargets targets, $nruns runs, $nfound with findings" "${details[@]}")
  if [ "$rc" -ne 0 ] && [ $nfound -eq 0 ]; then
    results[-1]+=" (fuzz.sh exit $rc)"; fail
  fi
}

build() {  # configure and build one preset
  cmake --preset "$1" >/dev/null && cmake --build --preset "$1"
}

check() {  # build one preset and run its tests
  local preset=$1 junit
  echo "=== $preset: build"
  if ! build "$preset"; then results+=("$preset: BUILD FAILED"); fail; return; fi
  echo "=== $preset: tests"
  junit=$PWD/build/$preset/ctest-junit.xml
  rm -f "$junit"
  ctest --preset "$preset" --output-junit "$junit"
  tally_tests "$preset" "$junit" $?
}

# The fuzz targets (Clang, libFuzzer, AddressSanitizer and UndefinedBehaviorSanitizer), each for
# about 20 seconds from the committed corpus only, as on a clean clone: an input that breaks one of
# their properties fails the run. Each target counts as one test.
fuzz() {
  echo "=== fuzz: build and run each target for 20 s"
  bash scripts/fuzz.sh 20 -fresh
  tally_fuzz build/fuzz/summary.tsv $?
}

# Both packages, made from the linux and windows build trees above and checked; one test.
packages() {
  echo "=== packages"
  rm -f build/packages.txt
  if bash scripts/check-packages.sh; then
    passed=$((passed + 1))
    results+=("$(cat build/packages.txt 2>/dev/null || echo 'packages: checked')")
  else
    fail
    results+=("$(cat build/packages.txt 2>/dev/null || echo 'packages: FAILED')")
  fi
}

main() {
  cd "$(dirname "$0")/.." || exit 1
  bash scripts/install-deps.sh || exit 1

  check linux
  check linux-sanitize
  fuzz

  # The program ships as a 32-bit Windows build. Its tests run under 32-bit Wine where the host
  # can execute 32-bit code; on a host that cannot, the same sources are built for 64-bit Windows
  # and their tests run under 64-bit Wine instead.
  if /usr/lib/wine/wine --version >/dev/null 2>&1; then
    check windows
  else
    echo "=== windows: build (this host cannot execute 32-bit code; its tests run in windows-x64)"
    if build windows; then results+=("windows: built"); else results+=("windows: BUILD FAILED"); fail; fi
    check windows-x64
  fi

  packages

  echo
  echo "=== summary"
  printf '%s\n' "${results[@]}"
  if [ $skipped -eq 0 ]; then
    echo "total: $passed passed, $failed failed"
  else
    echo "total: $passed passed, $failed failed, $skipped skipped"
  fi
  exit $status
}

# Sourced (to try its functions on files of one's own), it only defines them.
[[ ${BASH_SOURCE[0]} != "$0" ]] || main "$@"
