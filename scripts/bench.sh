#!/usr/bin/env bash
# Builds the Linux configuration and runs the benchmarks. Each program prints Google Benchmark's
# table and then every figure beside its baseline as a ratio, with the goal it is held to:
#   - the text primitives over a 1 MiB page, beside byte-wise std::string versions;
#   - Utf8ToLocal beside one iconv pass, a share page's conversion and its six cuts by size, a
#     whole resolve against the fake share service on 127.0.0.1;
#   - the peak memory of one request for a 100 MiB body (and a 65 MiB one, just past the point
#     where the body's storage last doubles), beside the body's size.
#
#   bench.sh            all of the above
#   bench.sh --windows  also the memory of the 100 MiB body in the Windows build, under Wine
#
# The times are CPU times, medians of three runs; they vary between machines and with the load of
# the machine, the ratios much less.
set -euo pipefail
cd "$(dirname "$0")/.."

windows=false
[ "${1:-}" = --windows ] && windows=true
if $windows; then bash scripts/install-deps.sh; else bash scripts/install-deps.sh linux; fi

cmake --preset linux >/dev/null
cmake --build --preset linux --target text_bench resolve_bench body_memory
bench=build/linux/bench
repeat=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true)

echo "=== text primitives"
"$bench/text_bench" "${repeat[@]}"
echo
echo "=== code-page conversion and the resolve"
"$bench/resolve_bench" "${repeat[@]}"

# The body is served by a process of its own, so that what it sends is not counted.
work=$(mktemp -d)
server=
stop_server() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  server=
}
trap 'stop_server; rm -rf "$work"' EXIT
serve() {  # serve BYTES: starts the server; its address is then in $address
  stop_server
  rm -f "$work/address"
  "$bench/body_memory" serve "$1" >"$work/address" &
  server=$!
  for _ in $(seq 100); do [ -s "$work/address" ] && break; sleep 0.1; done
  address=$(head -n 1 "$work/address")
}

echo
echo "=== memory of one request, beside the body's size (goal: at most 1.5 x for 100 MiB)"
for mib in 100 65; do
  serve $((mib << 20))
  printf 'Linux:   '
  "$bench/body_memory" "$address"
done

if $windows; then
  if /usr/lib/wine/wine --version >/dev/null 2>&1; then
    preset=windows arch=win32
  else
    preset=windows-x64 arch=win64
  fi
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset" --target body_memory
  serve $((100 << 20))
  printf 'Windows (%s, under Wine): ' "$preset"
  scripts/wine/wine-run.sh "$arch" "$PWD/build/$preset" "$PWD/build/$preset/bench/body_memory.exe" "$address"
fi
