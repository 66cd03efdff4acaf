#!/bin/sh
# Files dragged from the desktop onto the editor's main window under Wine (Wine hands an X drop
# to the window as WM_DROPFILES): a dropped folder's saves are listed in place of the ones shown,
# and a dropped save is listed with its folder and chosen. A save typed into afterwards is the
# dropped one, and no other file changes.
#   drop_test.sh OSVEDIT_EXE XDND_DROP HOST_BUILD_DIR WINE_PREFIX SHOTS_DIR
set -u
exe=$1 xdnd_drop=$2 host=$3 prefix_dir=$4 shots=$5
. "$(dirname "$0")/wine_display.sh"
need Xvfb xdotool import xwininfo openbox
osvtool=$host/cli/osvtool
failed=0
fail() {
  failed=$((failed + 1))
  echo "FAIL: $* (screenshot $shots/failed-drop-$failed.png)"
  import -window root "$shots/failed-drop-$failed.png"
}
money() { "$osvtool" show "$1" | sed -n 's/^金钱: //p'; }
# Dropped over the sheet, where no control takes the drop for itself.
drop() { "$xdnd_drop" "$window" 270 120 "$1"; }

work=$(mktemp -d) || exit 1
mkdir -p "$shots" && rm -f "$shots"/failed-drop-*.png
start_display "$work" 1024x768x24 -wr
openbox >"$work/openbox.log" 2>&1 &
wm=$!
start_wine "$prefix_dir"
program="$work/修改器"
dropped="$work/拖进来的 存档"
single="$work/另一个文件夹"
mkdir -p "$program" "$dropped" "$single" && cp "$exe" "$program/" &&
  "$host/tools/osv_make_demo_saves" "$program/save" >/dev/null &&
  "$host/tools/osv_make_demo_saves" "$dropped" >/dev/null &&
  "$host/tools/osv_make_demo_saves" "$single" >/dev/null || exit 1
# A name the program's own folder lacks, last in the list (the lists sort by name).
mv "$single/demo2.osv" "$single/拖放.osv"
cp -r "$program/save" "$work/own-before"
cp -r "$single" "$work/single-before"

start_osvedit "$program"

# The first listed save, chosen with the keyboard.
choose_first() {
  click "$window" 60 277
  sleep 0.5
  xdotool key --delay 100 Home Return
}
# Types MONEY into the shown save and saves; FILE then holds that money, and the program's own
# saves are as they were.
save_money() {
  click "$window" 340 276
  xdotool key --delay 50 End shift+Home && xdotool type --delay 80 "$1"
  trace_mark
  click "$window" 410 279
  shown "保存完成" && answer_box Return || fail "saving $2"
  [ "$(money "$2")" = "$1" ] || fail "$2 has money $(money "$2"), not $1"
  diff -r "$work/own-before" "$program/save" >/dev/null ||
    fail "a save of the program's own folder changed"
}

# The folder: its first save, chosen and saved with other money, is its own.
drop "$dropped" || fail "the window did not take the folder"
sleep 1
choose_first
save_money 4321 "$dropped/demo1.osv"

# The save: chosen at once, so money typed and saved goes into it and into no other file; its
# folder's other saves are listed.
drop "$single/拖放.osv" || fail "the window did not take the save"
sleep 1
save_money 8765 "$single/拖放.osv"
for name in demo1.osv demo3.osv; do
  cmp -s "$work/single-before/$name" "$single/$name" || fail "$name beside the dropped save changed"
done
choose_first
save_money 1111 "$single/demo1.osv"
kill "$wm"; wait "$wm" 2>/dev/null
[ "$failed" = 0 ]
