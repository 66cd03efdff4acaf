#!/usr/bin/env bash
# Runs each fuzz target for a bounded time, starting from the committed seeds and from what
# earlier runs found, and prints one line per target. Exits non-zero when any target failed.
# usage: run_fuzzers.sh BUILD_DIR SECONDS_PER_TARGET
set -u
build=$1
seconds=$2
seeds=$(cd "$(dirname "$0")" && pwd)/corpus
reports=$build/reports
mkdir -p "$reports"

failed=0
table=$(printf '%-12s %12s %9s %6s  %s' target executions exec/s new verdict)
for target in conversions codepage record items journal; do
  corpus=$build/corpus/$target
  log=$reports/$target.log
  mkdir -p "$corpus"
  rm -f "$reports/$target"-crash-* "$reports/$target"-leak-* "$reports/$target"-timeout-* \
        "$reports/$target"-oom-*
  echo "fuzz: $target for ${seconds}s (log: $log)"
  # Sanitizer and property failures end the run with a crash artifact named after the target.
  "$build/fuzz/osv_fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 -timeout=10 \
    -artifact_prefix="$reports/$target-" "$corpus" "$seeds/$target" >"$log" 2>&1
  status=$?
  stat() { sed -n "s/^stat::$1: *//p" "$log" | tail -n 1; }
  execs=$(stat number_of_executed_units)
  speed=$(stat average_exec_per_sec)
  added=$(stat new_units_added)
  artifact=$(ls "$reports/$target"-* 2>/dev/null | grep -v '\.log$' | head -n 1)
  if [ "$status" = 0 ] && [ -z "$artifact" ] && [ -n "$execs" ]; then
    verdict=PASS
  else
    verdict="FAIL (exit $status${artifact:+, input $artifact})"
    failed=1
    grep -m 1 -A 1 -E '^property broken|^==[0-9]+==ERROR|runtime error' "$log" | sed 's/^/    /'
  fi
  table+=$'\n'$(printf '%-12s %12s %9s %6s  %s' "$target" "${execs:-?}" "${speed:-?}" \
                  "${added:-?}" "$verdict")
done
echo "$table"
if [ "$failed" = 0 ]; then echo "fuzz: PASS"; else echo "fuzz: FAIL (reports in $reports)"; fi
exit "$failed"
