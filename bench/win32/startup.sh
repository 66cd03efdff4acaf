#!/bin/sh
# osvedit.exe's start under Wine, from the process's start to its first painted main window,
# against a bare Win32 window with the same texts (bare_window.cpp), on a virtual X display:
#   bench/win32/startup.sh WINDOWS_BUILD_DIR HOST_BUILD_DIR [ROUNDS]   (default 20)
# A round runs both once, in alternating order; the figures are the medians of each and their
# ratio. Also the size of osvedit.exe as built and as the ZIP carries it (stripped).
set -u
build=$(realpath "$1") host=$(realpath "$2") rounds=${3:-20}
OSV_TESTS_DIR=$(dirname "$0")/../../tests
. "$OSV_TESTS_DIR/win32/wine_display.sh"
need Xvfb openbox
export WINEDEBUG=-all
work=$(mktemp -d) || exit 1
start_display "$work" 1024x768x24
# A desktop has a window manager; without one Wine waits for it before it activates a window.
openbox >/dev/null 2>&1 &
wm=$!
start_wine "$build/wine-gui-prefix"
for program in osvedit_first_show osv_bare_window; do
  mkdir "$work/$program" && cp "$build/bench/win32/$program/$program.exe" "$work/$program/" &&
    "$host/tools/osv_make_demo_saves" "$work/$program/save" >/dev/null || exit 1
done
run() {
  start=$(date +%s%N)
  "$wine" "$work/$1/$1.exe" </dev/null >"$work/wine.log" 2>&1 ||
    { echo "$1 failed"; cat "$work/wine.log"; exit 1; }
  echo $(( ($(date +%s%N) - start) / 1000 )) >>"$work/$1.times"
}
run osvedit_first_show; run osv_bare_window  # the first start of each loads what later ones find
rm -f "$work"/*.times
i=0
while [ "$i" -lt "$rounds" ]; do
  if [ $((i % 2)) = 0 ]; then run osvedit_first_show; run osv_bare_window
  else run osv_bare_window; run osvedit_first_show; fi
  i=$((i + 1))
done
median() { sort -n "$1" | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }
editor=$(median "$work/osvedit_first_show.times")
bare=$(median "$work/osv_bare_window.times")
echo "start to first painted window under Wine, median of $rounds paired runs:"
awk -v e="$editor" -v b="$bare" 'BEGIN {
  printf "  osvedit.exe        %7.1f ms\n  bare window        %7.1f ms\n  ratio              %7.2f\n",
         e / 1000, b / 1000, e / b }'
kill "$wm"
x86_64-w64-mingw32-strip -o "$work/osvedit.exe" "$build/bin/osvedit.exe"
echo "osvedit.exe: $(stat -c %s "$build/bin/osvedit.exe") bytes as built," \
     "$(stat -c %s "$work/osvedit.exe") bytes stripped (as in the ZIP)"
