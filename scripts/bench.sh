#!/usr/bin/env bash
# Builds the Linux configuration and runs the benchmarks. Each program prints Google Benchmark's
# table and then every figure beside its baseline as a ratio, with the goal it is held to:
#   - the text primitives over a 1 MiB page, beside byte-wise std::string versions;
#   - Utf8ToLocal beside one iconv pass, a share page's conversion and its six cuts by size, a
#     whole resolve against the fake share service on 127.0.0.1;
#   - a command-line run over a folder share of 1,000 files in 10 folders from a service that takes
#     20 ids a link request: its requests beside the bound the service's answers allow (the page,
#     the listing pages, a link request per 20 files and one more per folder, and the halvings
#     that find the 20; at most 80), its CPU beside 0.5 s, and its peak memory at 10,000 files
#     beside that at 1,000 (goal: within 1.2 x);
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
cmake --build --preset linux --target text_bench resolve_bench share_bench body_memory
bench=build/linux/bench
repeat=(--benchmark_repetitions=3 --benchmark_report_aggregates_only=true)

echo "=== text primitives"
"$bench/text_bench" "${repeat[@]}"
echo
echo "=== code-page conversion and the resolve"
"$bench/resolve_bench" "${repeat[@]}"

work=$(mktemp -d)

# The share is served by a process of its own (share_bench serve), so that what it holds is not
# counted; it prints its request counts once its standard input ends.
share_run() {  # share_run FILES: prints the run's figures, then the service's counts
  rm -f "$work/in" "$work/service"
  mkfifo "$work/in"
  "$bench/share_bench" serve "$1" 20 <"$work/in" >"$work/service" &
  local service=$!
  exec 3>"$work/in"
  for _ in $(seq 100); do [ -s "$work/service" ] && break; sleep 0.1; done
  local share host
  read -r share host <"$work/service"
  "$bench/share_bench" run "$share" "$host"
  exec 3>&-
  wait "$service"
  tail -n 1 "$work/service"
}
# A field of share_run's output: field NAME TEXT
field() { sed -n "s/.*$1: \([0-9.]*\).*/\1/p" <<<"$2" | head -n 1; }

echo
echo "=== a folder share on the command line (1,000 files in 10 folders, 20 ids a link request)"
small=$(share_run 1000)
large=$(share_run 10000)
echo "$small"
echo "$large" | sed 's/^/10,000 files: /'
requests=$(field requests "$small")
# The fewest: the page, a listing page per 100 entries of each folder and one more to find each
# folder's end (its 100 entries fill the page), 1,000 / 20 link requests, and the three halvings
# 160 -> 80 -> 40 -> 20: 74. The bound leaves room for a short last batch in each folder.
bound=80
python3 - "$requests" "$bound" "$(field cpu "$small")" "$(field peak "$small")" "$(field peak "$large")" <<'EOF2'
import sys
requests, bound, cpu, small, large = (float(v) for v in sys.argv[1:])
print(f"requests: {requests:.0f} beside the bound of {bound:.0f}: {requests / bound:.2f} x (goal: at most 1 x)")
print(f"cpu: {cpu:.3f} s beside 0.5 s: {cpu / 0.5:.2f} x (goal: at most 1 x)")
print(f"peak memory: {large / 2**20:.1f} MiB at 10,000 files beside {small / 2**20:.1f} MiB at 1,000: "
      f"{large / small:.2f} x (goal: at most 1.2 x)")
EOF2

# The body is served by a process of its own, so that what it sends is not counted.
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
