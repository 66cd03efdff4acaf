#!/usr/bin/env bash
# Writes cli/osvtool.order: the functions of osvtool that `show`, `show --json` and `set` run,
# as callgrind sees them in a Release build, for the linker to place side by side (see
# cli/CMakeLists.txt). Run it again when the program's code has changed much; `make bench` says
# how many of the listed functions the program still has.
#   bench/order_functions.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR}
program="$build/cli/osvtool"
order="$(cd "$(dirname "$0")/.." && pwd)/cli/osvtool.order"
for tool in valgrind nm; do
  command -v "$tool" >/dev/null || { echo "order_functions: $tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/osv_bench_save" "$work/show.osv" "$work/set.osv"

nm --defined-only "$program" | awk '$2 ~ /^[tTwW]$/ { print $3 }' | sort -u >"$work/defined"
# The program's own functions that one command runs, names as the linker knows them, sorted so
# that a new list differs from the old one only where the code did.
record() {
  valgrind --tool=callgrind --demangle=no --compress-strings=no --compress-pos=no \
           --callgrind-out-file="$work/out" "$program" "$@" >/dev/null 2>&1
  awk -v ob="$(realpath "$program")" '
    /^ob=/ { mine = substr($0, 4) == ob }
    /^fn=/ && mine { print substr($0, 4) }
  ' "$work/out" | sort -u | comm -12 - "$work/defined"
}
record show "$work/show.osv" >"$work/show"
# Where a save has been made there is a backup folder, in which show looks for a journal too.
"$program" set "$work/set.osv" --money 1 >/dev/null
record show "$work/show.osv" | sort -u -o "$work/show" - "$work/show"
record show "$work/show.osv" --json | comm -23 - "$work/show" >"$work/json"
record set "$work/set.osv" --money 2 | comm -23 - <(sort -u "$work/show" "$work/json") >"$work/set"

{
  echo "# Written by bench/order_functions.sh: what osvtool show, show --json and set run, in that"
  echo "# order, so that a short command maps few of the program's pages."
  # The C runtime's start-up code, which callgrind does not name.
  printf '%s\n' _start deregister_tm_clones register_tm_clones __do_global_dtors_aux frame_dummy
  cat "$work/show" "$work/json" "$work/set"
} >"$order"
echo "order_functions: $(grep -vc '^#' "$order") functions in $order"
