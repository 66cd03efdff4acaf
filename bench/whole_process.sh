#!/usr/bin/env bash
# Whole processes against yardsticks of our own, side by side:
# (a) "osvtool show FILE" against bench/minimal_reader.c reading the same bytes, and
#     "osvtool show FILE --json" (all 81 characters) against "osvtool show FILE";
# (b) the editor's start to its first painted window (offscreen) against its floor: a bare Qt
#     window of the same size with as many child labels as the editor's window has widgets, its
#     first labels showing the editor's label texts in the editor's fonts; for comparison, the
#     same bare window with plain labels only;
# (c) the peak resident memory of both pairs.
#   bench/whole_process.sh BUILD_DIR [ROUNDS]   (default 50; the pairs of (a) run 3x as many)
# A round runs each command of a pair once, in alternating order, through osv_timed_run (wall
# time around fork and wait, ru_maxrss); the ratio is the median of the rounds' ratios, so that a
# machine whose speed drifts during the script still compares like with like.
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [ROUNDS]}
rounds=${2:-50}
bench="$build/bench"
for program in "$build/cli/osvtool" "$bench/osv_minimal_reader" "$bench/osv_timed_run" \
               "$bench/osv_bench_save" "$bench/bin/osvedit_first_show" "$bench/bin/osv_bare_window"; do
  [ -x "$program" ] || { echo "whole_process: $program is missing; build it first" >&2; exit 1; }
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$work/runtime"  # spares Qt's warning and its fallback in every run
mkdir -m 700 "$XDG_RUNTIME_DIR"

save="$work/show.osv"
"$bench/osv_bench_save" "$save"
# The editor lists the "save" folder beside its program: a few saves, as a player has.
rm -rf "$bench/bin/save"
"$bench/osv_bench_save" "$bench/bin/save/bench1.osv" "$bench/bin/save/bench2.osv" \
                        "$bench/bin/save/bench3.osv"
children=$("$bench/bin/osvedit_first_show" --count-widgets 2>/dev/null)
"$bench/bin/osvedit_first_show" --list-texts >"$work/texts" 2>/dev/null

# measure NAME ROUNDS CMD_0 CMD_1 [CMD_2]: CMD_1 is the yardstick. Each command is one string of
# words (no quoting inside). Writes "index wall kib status" lines to $work/NAME.
measure() {
  local name=$1 count=$2 i k n
  shift 2
  local commands=("$@")
  n=${#commands[@]}
  for ((k = 0; k < n; k++)); do  # warm-up: caches, the dynamic loader's files
    for i in 1 2 3; do "$bench/osv_timed_run" ${commands[k]} >/dev/null; done
  done
  : >"$work/$name"
  for ((i = 0; i < count; i++)); do
    for ((k = 0; k < n; k++)); do
      local which=$(((i + k) % n))
      echo "$which $("$bench/osv_timed_run" ${commands[which]})" >>"$work/$name"
    done
  done
  if awk '$4 != 0 { bad = 1 } END { exit !bad }' "$work/$name"; then
    echo "whole_process: a run of $name failed (exit status in the last column):" >&2
    awk '$4 != 0' "$work/$name" | head -n 3 >&2
    exit 1
  fi
}

show=("$build/cli/osvtool show $save" "$bench/osv_minimal_reader $save")
# The same program loading its C++ runtime as shared libraries, when built: what linking it in
# saves.
[ -x "$bench/osvtool_shared_runtime" ] && show+=("$bench/osvtool_shared_runtime show $save")
measure show $((rounds * 3)) "${show[@]}"
measure json $((rounds * 3)) "$build/cli/osvtool show $save --json" "$build/cli/osvtool show $save"
measure start "$rounds" "$bench/bin/osvedit_first_show" \
        "$bench/bin/osv_bare_window $children --texts $work/texts" "$bench/bin/osv_bare_window $children"

echo
echo "Whole processes: medians; (a) $((rounds * 3)) rounds, (b) $rounds rounds" \
     "($(nproc) processors, $(date -u +%Y-%m-%d), load $(cut -d' ' -f1 /proc/loadavg))"
echo "  yardsticks: (a) open + 5 preads (4+4+6+60+10 bytes) + close, in C;"
echo "              (a, --json) osvtool show of the same save, without --json"
echo "              (b) the floor: a bare Qt window 537x297 with $children child labels" \
     "(the editor's window has $children descendant widgets),"
echo "                  its first $(wc -l <"$work/texts") showing the editor's label texts in the" \
     "editor's fonts; for comparison, the same with plain labels only"
WORK="$work" awk '
function median(list, n,   i, j, t) {
  for (i = 2; i <= n; i++) for (j = i; j > 1 && list[j - 1] > list[j]; j--) {
    t = list[j]; list[j] = list[j - 1]; list[j - 1] = t
  }
  return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
}
# Reads a file of "index wall kib status" lines: into W[c] and K[c] the median wall time and
# peak of command c, into wall[c, i] and kib[c, i] its round i; returns the number of commands.
function summarise(file,   line, f, c, n, i, wl, kl) {
  delete W; delete K; delete wall; delete kib; delete count
  n = 0
  while ((getline line < file) > 0) {
    split(line, f, " "); c = f[1]
    count[c]++; wall[c, count[c]] = f[2]; kib[c, count[c]] = f[3]
    if (c + 1 > n) n = c + 1
  }
  close(file)
  for (c = 0; c < n; c++) {
    for (i = 1; i <= count[c]; i++) { wl[i] = wall[c, i]; kl[i] = kib[c, i] }
    W[c] = median(wl, count[c]); K[c] = median(kl, count[c])
  }
  return n
}
# The median of the per-round ratios of command a to command b: wall times, or peaks.
function timeRatio(a, b,   i, l) {
  for (i = 1; i <= count[a]; i++) l[i] = wall[a, i] / wall[b, i]
  return median(l, count[a])
}
function peakRatio(a, b,   i, l) {
  for (i = 1; i <= count[a]; i++) l[i] = kib[a, i] / kib[b, i]
  return median(l, count[a])
}
function ms(s) { return sprintf("%.2f ms", s * 1000) }
function mib(k) { return sprintf("%.1f MiB", k / 1024) }
function row(name, a, b, ratio, aim, note,   verdict) {
  if (aim > 0) verdict = sprintf("within %.1fx: %s", aim, ratio <= aim ? "met" : "MISSED")
  else if (aim < 0) verdict = note != "" ? note : "(for comparison; not the shipped program)"
  else verdict = "none set (reported)"
  printf "  %-36s %11s %11s %7s   %s\n", name, a, b, sprintf("%.2fx", ratio), verdict
}
BEGIN {
  printf "  %-36s %11s %11s %7s   %s\n", "figure", "ours", "yardstick", "ratio", "aim"
  shows = summarise(ENVIRON["WORK"] "/show")
  row("(a) osvtool show: time", ms(W[0]), ms(W[1]), timeRatio(0, 1), 2.0)
  if (shows > 2) row("    same, C++ runtime shared", ms(W[2]), ms(W[1]), timeRatio(2, 1), -1)
  showPeak = K[0]; readerPeak = K[1]; showPeakRatio = peakRatio(0, 1)
  summarise(ENVIRON["WORK"] "/json")
  row("(a) show --json against show: time", ms(W[0]), ms(W[1]), timeRatio(0, 1), 1.3)
  summarise(ENVIRON["WORK"] "/start")
  row("(b) editor to first window: time", ms(W[0]), ms(W[1]), timeRatio(0, 1), 1.1)
  row("    floor against the plain labels", ms(W[1]), ms(W[2]), timeRatio(1, 2), -1,
      "(for comparison)")
  row("    editor against the plain labels", ms(W[0]), ms(W[2]), timeRatio(0, 2), -1,
      "(for comparison)")
  row("(c) osvtool show: peak memory", mib(showPeak), mib(readerPeak), showPeakRatio, 0)
  row("(c) editor first window: peak memory", mib(K[0]), mib(K[1]), peakRatio(0, 1), 1.1)
  row("    editor against the plain labels", mib(K[0]), mib(K[2]), peakRatio(0, 2), -1,
      "(for comparison)")
}'
