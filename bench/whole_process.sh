#!/usr/bin/env bash
# Whole processes against yardsticks of our own, side by side:
# (a) "osvtool show FILE" against bench/many_reader.c making the same reads and printing the same
#     lines (for comparison, bench/minimal_reader.c reading each region once, printing nothing), and
#     "osvtool show FILE --json" (all 81 characters) against "osvtool show FILE";
# (b) the editor's start to its first painted window (offscreen) against its floor: a bare Qt
#     window of the same size with as many child labels as the editor's window has widgets, its
#     first labels showing the editor's label texts in the editor's fonts; for comparison, the
#     same bare window with plain labels only;
# (c) the peak resident memory of both pairs;
# (d) one "osvtool show --json" run over 1, 100 and 10,000 saves against bench/many_reader.c -j
#     printing a document of the same shape for the same files;
# (e) the 20th "osvtool set" of one save within a second against its first (the backup's name).
#   bench/whole_process.sh BUILD_DIR [ROUNDS]   (default 50; the pairs of (a) run 3x as many,
#   (d) at 10,000 saves a fifth as many)
# A round runs each command of a pair once, in alternating order, through osv_timed_run (wall
# time around fork and wait, ru_maxrss); the ratio is the median of the rounds' ratios, so that a
# machine whose speed drifts during the script still compares like with like.
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR [ROUNDS]}
rounds=${2:-50}
bench="$build/bench"
for program in "$build/cli/osvtool" "$bench/osv_minimal_reader" "$bench/osv_many_reader" \
               "$bench/osv_timed_run" \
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
# words (no quoting inside). Writes "index wall kib status cpu" lines to $work/NAME.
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

# The programs as a package installs them: copies. The linker writes its output through a memory
# map, which leaves the file in smaller pieces of the page cache than a copy, and a run of it
# maps more of them; a comparison row times osvtool as linked.
installed="$work/installed"
mkdir "$installed"
cp "$build/cli/osvtool" "$bench/osv_many_reader" "$bench/osv_minimal_reader" "$installed/"
osvtool="$installed/osvtool"
reader="$installed/osv_many_reader"
show=("$osvtool show $save" "$reader $save" "$installed/osv_minimal_reader $save"
      "$build/cli/osvtool show $save")
# The same program loading its C++ runtime as shared libraries, when built: what linking it in
# saves.
if [ -x "$bench/osvtool_shared_runtime" ]; then
  cp "$bench/osvtool_shared_runtime" "$installed/"
  show+=("$installed/osvtool_shared_runtime show $save")
fi
measure show $((rounds * 3)) "${show[@]}"
measure json $((rounds * 3)) "$osvtool show $save --json" "$osvtool show $save"
# (d) The same files for both, in the order the folder lists them; and the folder itself.
many="$work/many"
seq -f "$many/s%05g.osv" 1 10000 | xargs "$bench/osv_bench_save"
ls -U "$many" | sed "s|^|$many/|" >"$work/listed"
for n in 1 100 10000; do
  files=$(head -n "$n" "$work/listed" | tr '\n' ' ')
  count=$((n == 10000 ? (rounds + 4) / 5 : rounds))
  measure "many$n" "$count" "$osvtool show --json $files" "$reader -j $files" \
          "$reader -j -w $files"
done
measure manydir $(((rounds + 4) / 5)) "$osvtool show --json $many" \
        "$reader -j $(tr '\n' ' ' <"$work/listed")"
ours=$("$osvtool" show --json $(head -n 100 "$work/listed") | wc -c)
theirs=$("$reader" -j $(head -n 100 "$work/listed") | wc -c)
shownOurs=$("$osvtool" show "$save" | wc -c)
shownTheirs=$("$reader" "$save" | wc -c)

# (e) Twenty saves of one file in a row, each a process of its own, as a script's loop makes
# them; the backup folder stands already, so that the first pays nothing the others do not.
twenty="$work/twenty/s.osv"
: >"$work/twenty_times"
spans=()
for ((i = 0; i < rounds; i++)); do
  rm -rf "$work/twenty"
  mkdir -p "$work/twenty/backup"
  "$bench/osv_bench_save" "$twenty"
  start=$(date +%s%N)
  for ((k = 1; k <= 20; k++)); do
    line=$("$bench/osv_timed_run" "$osvtool" set "$twenty" --money "$((i * 100 + k))")
    if [ "$k" = 1 ]; then echo "0 $line" >>"$work/twenty_times"; fi
    if [ "$k" = 20 ]; then echo "1 $line" >>"$work/twenty_times"; fi
  done
  spans+=($((($(date +%s%N) - start) / 1000000)))
done
if awk '$4 != 0 { bad = 1 } END { exit !bad }' "$work/twenty_times"; then
  echo "whole_process: a save of (e) failed" >&2
  exit 1
fi
copies=$(find "$work/twenty/backup" -name '*.bak' | wc -l)
longest=$(printf '%s\n' "${spans[@]}" | sort -n | tail -n 1)
# What the 20th save of a fresh round writes and flushes, and how many renames fail.
rm -rf "$work/twenty" && mkdir -p "$work/twenty/backup" && "$bench/osv_bench_save" "$twenty"
for ((k = 1; k < 20; k++)); do "$osvtool" set "$twenty" --money "$k" >/dev/null; done
strace -f -c -o "$work/twenty_calls" -e trace=pwrite64,write,fsync,fdatasync,link,rename,renameat2 \
       "$osvtool" set "$twenty" --money 20 >/dev/null
calls20=$(awk '$NF ~ /^(pwrite64|write|fsync|fdatasync|link|rename|renameat2)$/ {
  printf "%s%s %s%s", sep, $NF, $4, (NF == 6 ? " (" $5 " failed)" : ""); sep = ", " }' \
  "$work/twenty_calls")

measure start "$rounds" "$bench/bin/osvedit_first_show" \
        "$bench/bin/osv_bare_window $children --texts $work/texts" "$bench/bin/osv_bare_window $children"

# How much of what `show` runs lies together: the functions of cli/osvtool.order that the
# program still has (bench/order_functions.sh writes the list anew), when lld placed them.
order="$(dirname "$0")/../cli/osvtool.order"
if readelf -p .comment "$build/cli/osvtool" 2>/dev/null | grep -q 'Linker:.*LLD'; then
  placed="$(grep -v '^#' "$order" | sort -u |
    comm -12 - <(nm --defined-only "$build/cli/osvtool" | awk '{ print $3 }' | sort -u) | wc -l)"
  placed="$placed of the $(grep -vc '^#' "$order") functions of cli/osvtool.order placed first"
else
  placed="linked without lld: its functions lie where their objects put them"
fi

echo
echo "Whole processes: medians; (a) $((rounds * 3)) rounds, (b) $rounds rounds" \
     "($(nproc) processors, $(date -u +%Y-%m-%d), load $(cut -d' ' -f1 /proc/loadavg))"
echo "  osvtool: $placed; every program timed as a copy, as installed"
echo "  yardsticks: (a) bench/many_reader.c: the same reads as the access model has readers read"
echo "                  (a pread per party byte and item slot), the same lines ($shownTheirs bytes"
echo "                  against osvtool's $shownOurs), names as stand-ins; for comparison, open +"
echo "                  5 preads (4+4+6+60+10 bytes) + close, printing nothing"
echo "              (a, --json) osvtool show of the same save, without --json"
echo "              (d) bench/many_reader.c -j: the same files, one pread per field, party"
echo "                  byte, item slot and record, as the save's access model has readers"
echo "                  read; -w one pread per region; a document of the same shape ($theirs"
echo "                  bytes for 100 saves against osvtool's $ours), names as stand-ins"
echo "              (e) the first save of the same round (20 saves in at most ${longest} ms;"
echo "                  $copies backups made by the last round's 20 saves)"
echo "              (b) the floor: a bare Qt window 537x297 with $children child labels" \
     "(the editor's window has $children descendant widgets),"
echo "                  its first $(wc -l <"$work/texts") showing the editor's label texts in the" \
     "editor's fonts; for comparison, the same with plain labels only"
WORK="$work" CALLS20="$calls20" awk '
function median(list, n,   i, j, t) {
  for (i = 2; i <= n; i++) for (j = i; j > 1 && list[j - 1] > list[j]; j--) {
    t = list[j]; list[j] = list[j - 1]; list[j - 1] = t
  }
  return n % 2 ? list[(n + 1) / 2] : (list[n / 2] + list[n / 2 + 1]) / 2
}
# Reads a file of "index wall kib status cpu" lines: into W[c] and K[c] the median wall time and
# peak of command c, into wall[c, i], kib[c, i] and cpu[c, i] its round i; returns the number of
# commands.
function summarise(file,   line, f, c, n, i, wl, kl) {
  delete W; delete K; delete wall; delete kib; delete cpu; delete count
  n = 0
  while ((getline line < file) > 0) {
    split(line, f, " "); c = f[1]
    count[c]++; wall[c, count[c]] = f[2]; kib[c, count[c]] = f[3]; cpu[c, count[c]] = f[5]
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
function cpuRatio(a, b,   i, l) {
  for (i = 1; i <= count[a]; i++) l[i] = cpu[a, i] / cpu[b, i]
  return median(l, count[a])
}
function peakRatio(a, b,   i, l) {
  for (i = 1; i <= count[a]; i++) l[i] = kib[a, i] / kib[b, i]
  return median(l, count[a])
}
function ms(s) { return sprintf("%.2f ms", s * 1000) }
function mib(k) { return sprintf("%.1f MiB", k / 1024) }
function row(name, a, b, ratio, aim, note,   verdict) {
  if (aim > 0) verdict = sprintf("within %gx: %s", aim, ratio <= aim ? "met" : "MISSED")
  else if (aim < 0) verdict = note != "" ? note : "(for comparison; not the shipped program)"
  else verdict = "none set (reported)"
  printf "  %-36s %11s %11s %7s   %s\n", name, a, b, sprintf("%.2fx", ratio), verdict
}
BEGIN {
  printf "  %-36s %11s %11s %7s   %s\n", "figure", "ours", "yardstick", "ratio", "aim"
  shows = summarise(ENVIRON["WORK"] "/show")
  row("(a) osvtool show: time", ms(W[0]), ms(W[1]), timeRatio(0, 1), 1.15)
  row("    same, CPU time (user + system)", "", "", cpuRatio(0, 1), -1, "(for comparison)")
  row("    against one read a region, no output", ms(W[0]), ms(W[2]), timeRatio(0, 2), -1,
      "(for comparison)")
  row("    same, the program file as linked", ms(W[3]), ms(W[1]), timeRatio(3, 1), -1,
      "(for comparison)")
  if (shows > 4) row("    same, C++ runtime shared", ms(W[4]), ms(W[1]), timeRatio(4, 1), -1)
  showPeak = K[0]; readerPeak = K[1]; showPeakRatio = peakRatio(0, 1)
  summarise(ENVIRON["WORK"] "/json")
  row("(a) show --json against show: time", ms(W[0]), ms(W[1]), timeRatio(0, 1), 1.3)
  split("1 100 10000", sizes, " ")
  for (i = 1; i <= 3; i++) {
    summarise(ENVIRON["WORK"] "/many" sizes[i])
    row(sprintf("(d) show --json, %d saves", sizes[i]), ms(W[0]), ms(W[1]), timeRatio(0, 1),
        sizes[i] == 10000 ? 1.3 : 0)
    row("    same, CPU time (user + system)", "", "", cpuRatio(0, 1), -1, "(for comparison)")
    row("    against one pread a region", ms(W[0]), ms(W[2]), timeRatio(0, 2), -1,
        "(for comparison)")
  }
  summarise(ENVIRON["WORK"] "/manydir")
  row("    10000, the folder named instead", ms(W[0]), ms(W[1]), timeRatio(0, 1), -1,
      "(for comparison)")
  summarise(ENVIRON["WORK"] "/twenty_times")
  row("(e) 20th save in a second vs 1st", ms(W[1]), ms(W[0]), timeRatio(1, 0), 1.2)
  printf "      the 20th save'"'"'s calls: %s\n", ENVIRON["CALLS20"]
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
