#!/bin/sh
# Both windows under Wine, as a player meets them: painted inside their outlines with the desktop
# showing through outside, the same skin pixels as the Linux editor's; the main window dragged by
# its title with the left button only, closed and minimised by its labels, its banners and forum
# label opening their pages; the item editor on the save named on the command line.
#   shell_test.sh OSVEDIT_EXE HOST_BUILD_DIR WINE_PREFIX SHOTS_DIR BANNER0 BANNER4 FORUM
# (the addresses the build gives imgURL(0), imgURL(4) and lbFocum).
# The screenshots of both programs are left in SHOTS_DIR. Exit 77 (skipped) without the X tools.
set -u
exe=$1 host=$2 prefix_dir=$3 shots=$4 banner0=$5 banner4=$6 forum=$7
. "$(dirname "$0")/wine_display.sh"
need Xvfb xdotool import xwininfo openbox
check=$host/tests/ui/screenshot/osv_screenshot_check
pictures=$host/tests/ui/screenshot/osv_picture_check
failed=0
fail() { echo "FAIL: $*"; failed=1; }

work=$(mktemp -d) || exit 1
mkdir -p "$shots"
# A white desktop, so a window that paints nothing (black) cannot pass for the desktop.
start_display "$work" 1024x768x24 -wr
start_wine "$prefix_dir"
printf '#!/bin/sh\necho "$1" >>"%s"\n' "$work/opened" >"$work/browser" && chmod +x "$work/browser"
"$wine" reg add 'HKCU\Software\Wine\WineBrowser' /v Browsers /d "$work/browser" /f \
  >/dev/null 2>&1 </dev/null || exit 1
import -window root "$work/before.png" || exit 1
# The player's own save folder, which only a program without a "save" folder beside it makes.
own="$prefix/drive_c/users/$(id -un)/AppData/Roaming/osvedit"
rm -rf "$own"
# The program's folder with Chinese in its name and a blank.
program="$work/存档 修改器"
mkdir -p "$program" && cp "$exe" "$program/" &&
  "$host/tools/osv_make_demo_saves" "$program/save" >/dev/null || exit 1

start_osvedit "$program"
origin "$window"; wx=$X wy=$Y
painted() {
  import -window root "$work/after.png" &&
    "$check" "$work/before.png" "$work/after.png" "$wx" "$wy" --quiet >/dev/null 2>&1
}
within 50 painted
"$check" "$work/before.png" "$work/after.png" "$wx" "$wy" || fail "the outline"
import -window "$window" "$shots/wine-main.png"

# Dragging by lbMe: the right button moves nothing; the left one moves the window with the mouse.
drag() {
  origin "$window"
  xdotool mousemove --sync $((X + 300)) $((Y + 18)) mousedown "$1" sleep 0.3 \
    mousemove --sync $((X + 325)) $((Y + 33)) sleep 0.2 \
    mousemove --sync $((X + 350)) $((Y + 48)) sleep 0.3 mouseup "$1" sleep 0.5
  origin "$window"
}
drag 3
[ "$X,$Y" = "$wx,$wy" ] || fail "a right-button drag on lbMe moved the window to $X,$Y"
drag 1
[ "$X,$Y" = "$((wx + 50)),$((wy + 30))" ] ||
  fail "a drag of (+50,+30) on lbMe moved the window from $wx,$wy to $X,$Y"
# Pages open in the system's browser, here a script that writes down what it was given.
wx=$X wy=$Y
click "$window" 30 57 3         # imgURL(0), right button: nothing
click "$window" 30 230 2        # imgURL(3), middle button: nothing
click "$window" 30 180 1        # imgURL(4)
click "$window" 290 226 1       # lbFocum
click "$window" 30 57 1         # imgURL(0)
within 50 sh -c '[ "$(wc -l <"$1")" -ge 3 ] 2>/dev/null' sh "$work/opened"
sleep 1
printf '%s\n' "$banner4" "$forum" "$banner0" >"$work/expected"
diff "$work/expected" "$work/opened" || fail "the pages opened, in order"
origin "$window"
[ "$X,$Y" = "$wx,$wy" ] || fail "a press on a banner moved the window"

# lbClose ends the program at once.
click "$window" 519 15
within 50 sh -c '! kill -0 "$1" 2>/dev/null' sh "$app" || fail "lbClose left the program running"

# lbMini minimises the window: an X window is iconified by a window manager.
openbox >"$work/openbox.log" 2>&1 &
wm=$!
start_osvedit "$program"
click "$window" 495 15
within 30 sh -c 'xwininfo -id "$1" | grep -q IsUnMapped' sh "$window" ||
  fail "lbMini left the window shown"

# The item editor, on the save named on the command line, comes in place of the main window.
start_osvedit "$program" "$program/save/demo1.osv"
click "$window" 300 245
items=''
for _ in $(seq 100); do items=$(find_window 534 366) && break; sleep 0.1; done
[ -n "$items" ] || { echo "the item editor did not appear"; exit 1; }
origin "$items"; ix=$X iy=$Y
items_painted() {
  import -window root "$work/items.png" &&
    "$check" "$work/before.png" "$work/items.png" "$ix" "$iy" --quiet --item-editor >/dev/null 2>&1
}
within 50 items_painted
"$check" "$work/before.png" "$work/items.png" "$ix" "$iy" --item-editor || fail "the item editor's outline"
import -window "$items" "$shots/wine-items.png"
WINEPREFIX=$prefix "$wineserver" -k
[ -e "$own" ] && fail "a program with saves beside it, or given one, made $own"

# Without a "save" folder beside it, the program lists (and makes) the player's own.
mkdir "$work/alone" && cp "$exe" "$work/alone/" || exit 1
start_osvedit "$work/alone"
[ -d "$own/save" ] || fail "a program without saves beside it did not make $own/save"
WINEPREFIX=$prefix "$wineserver" -k

# The Linux editor on the same desktop shows the same skin pixels.
import -window root "$work/before.png"
linux="$work/linux"
mkdir "$linux" && cp "$host/bin/osvedit" "$linux/" && cp -r "$program/save" "$linux/" || exit 1
QT_QPA_PLATFORM=xcb "$linux/osvedit" >"$work/linux.log" 2>&1 &
app=$!
qt=$(timeout 40 xdotool search --sync --onlyvisible --classname osvedit 2>/dev/null | head -n 1)
[ -n "$qt" ] || { echo "the Linux editor did not appear"; cat "$work/linux.log"; exit 1; }
origin "$qt"; lx=$X ly=$Y
wx=$lx wy=$ly
within 50 painted
import -window "$qt" "$shots/linux-main.png"
"$pictures" "$work/after.png" "$lx" "$ly" "$shots/wine-main.png" 0 0 ||
  fail "the skin differs from the Linux editor's"
kill "$app"; wait "$app" 2>/dev/null

# The Linux item editor, opened the same way, shows the same skin pixels too.
QT_QPA_PLATFORM=xcb "$linux/osvedit" "$linux/save/demo1.osv" >"$work/linux.log" 2>&1 &
app=$!
qt=$(timeout 40 xdotool search --sync --onlyvisible --classname osvedit 2>/dev/null | head -n 1)
[ -n "$qt" ] || { echo "the Linux editor did not appear"; cat "$work/linux.log"; exit 1; }
sleep 1
click "$qt" 300 245
qt_items=$(timeout 20 xdotool search --sync --onlyvisible --name "^物品编辑器$" 2>/dev/null | head -n 1)
[ -n "$qt_items" ] || { echo "the Linux item editor did not appear"; exit 1; }
sleep 1
import -window "$qt_items" "$shots/linux-items.png"
"$pictures" --item-editor "$shots/linux-items.png" 0 0 "$shots/wine-items.png" 0 0 ||
  fail "the item editor's skin differs from the Linux editor's"
kill "$wm"; wait "$wm" 2>/dev/null
exit "$failed"
