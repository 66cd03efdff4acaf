#!/usr/bin/env bash
# The in-process benchmarks (Google Benchmark), shown as the median of a few repetitions each.
#   bench/in_process.sh BUILD_DIR [REPETITIONS]
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [REPETITIONS]}
repetitions=${2:-5}
export QT_QPA_PLATFORM=offscreen
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"

programs=("$build/bench/osv_bench")
[ -x "$build/bench/osv_bench_window" ] && programs+=("$build/bench/osv_bench_window")

echo
echo "In-process: median of $repetitions repetitions each ($(nproc) processors, $(date -u +%Y-%m-%d))"
printf '  %-44s %12s   %s\n' benchmark median "what / aim: well under 1 ms"
for program in "${programs[@]}"; do
  "$program" --benchmark_min_time=0.1 --benchmark_repetitions="$repetitions" \
    --benchmark_report_aggregates_only=true --benchmark_format=json 2>/dev/null >"$work/out.json"
  # One object per aggregate; keep the medians' name, real time, unit and label.
  awk '
    /"name":/ { name = $0; sub(/.*"name": "/, "", name); sub(/",?$/, "", name) }
    /"aggregate_name":/ { aggregate = $0; sub(/.*: "/, "", aggregate); sub(/",?$/, "", aggregate) }
    /"real_time":/ { time = $0; sub(/.*: /, "", time); sub(/,$/, "", time) }
    /"time_unit":/ { unit = $0; sub(/.*: "/, "", unit); sub(/",?$/, "", unit) }
    /"label":/ { label = $0; sub(/.*"label": "/, "", label); sub(/",?$/, "", label); gsub(/\\"/, "\"", label) }
    /"error_occurred": true/ { failed = 1 }
    /^ *}/ && name != "" {
      if (aggregate == "median" || failed) {
        sub(/_median$/, "", name)
        us = time * (unit == "ns" ? 0.001 : unit == "ms" ? 1000 : unit == "s" ? 1e6 : 1)
        shown = us < 1 ? sprintf("%.1f ns", us * 1000) : sprintf("%.2f us", us)
        if (failed) shown = "FAILED"
        printf "  %-44s %12s   %s%s\n", name, shown, label, (!failed && us >= 1000) ? "  (over 1 ms)" : ""
      }
      name = ""; aggregate = ""; label = ""; failed = 0
    }' "$work/out.json"
done
