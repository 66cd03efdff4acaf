#!/usr/bin/env bash
# Starts the editor under Valgrind, offscreen, on the demo saves beside it; the launcher quits
# once the first window has painted. Fails on any memory error, on memory definitely lost, and
# when no window appeared.
# usage: run_valgrind.sh BUILD_DIR
set -u
build=$1
program=$build/bin/osv_start_quit
reports=$build/valgrind
log=$reports/start-quit.log
mkdir -p "$reports"

# Qt wants a private runtime folder; an own one keeps its warning out of the report.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT

readonly kValgrindFound=99
readonly kNeverPainted=3  # the launcher's own status, see valgrind_start_quit.cpp
echo "valgrind: $program (log: $log)"
XDG_RUNTIME_DIR=$runtime QT_QPA_PLATFORM=offscreen \
  valgrind --leak-check=full --show-leak-kinds=definite --errors-for-leak-kinds=definite \
    --error-exitcode=$kValgrindFound --num-callers=40 --log-file="$log" "$program"
status=$?

sed -n -e 's/^==[0-9]*== *//' -e '/definitely lost:\|ERROR SUMMARY:/p' "$log" | sed 's/^/  /'
case $status in
  0) echo "valgrind: PASS" ;;
  "$kValgrindFound") echo "valgrind: FAIL (memory errors or definite leaks; see $log)" ;;
  "$kNeverPainted") echo "valgrind: FAIL (the window never painted)" ;;
  *) echo "valgrind: FAIL (the program exited with $status; see $log)" ;;
esac
[ "$status" = 0 ]
