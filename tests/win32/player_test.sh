#!/bin/sh
# The editor under Wine, driven as a player drives it, with the real mouse and keyboard at the
# windows' design positions: choosing a save, typing money and saving changes exactly the money
# bytes and tells "保存完成"; the party's "+", "-", "#" and the limit; the rune picker; the item
# editor's category jump, adding, removing, saving with its question and closing; a save after
# another program changed the file asks first, and 取消 (the default) writes nothing.
#   player_test.sh OSVEDIT_EXE HOST_BUILD_DIR WINE_PREFIX TITLE SHOTS_DIR
# A failure leaves a screenshot of the moment in SHOTS_DIR, as does the main window showing a save.
# The saves lie in a folder whose path has Chinese names and is longer than 260 characters.
set -u
exe=$1 host=$2 prefix_dir=$3 title=$4 shots=$5
. "$(dirname "$0")/wine_display.sh"
need Xvfb xdotool import xwininfo iconv od openbox
osvtool=$host/cli/osvtool
failed=0
fail() {
  failed=$((failed + 1))
  echo "FAIL: $* (screenshot $shots/failed-$failed.png)"
  import -window root "$shots/failed-$failed.png"
}
# What osvtool reads from the save: the hero name and money, the party, the items.
show() { "$osvtool" show "$save"; }

work=$(mktemp -d) || exit 1
mkdir -p "$shots" && rm -f "$shots"/failed-*.png
start_display "$work" 1024x768x24 -wr
# As on a player's desktop, a window manager gives the keyboard to the window that is shown.
openbox >"$work/openbox.log" 2>&1 &
wm=$!
start_wine "$prefix_dir"
program="$work/修改器"
for part in 一号存档文件夹 第二层的文件夹名字比较长 第三层 第四层存档 第五层文件夹 第六层 第七层的名字 \
            第八层 第九层文件夹 第十层; do
  program="$program/$part-folder-with-a-longer-name"
done
mkdir -p "$program" && cp "$exe" "$program/" &&
  "$host/tools/osv_make_demo_saves" "$program/save" >/dev/null || exit 1
[ "$(printf '%s' "$program/save/demo1.osv" | iconv -f UTF-8 -t UTF-16LE | wc -c)" -gt 520 ] ||
  { echo "the save's path is not beyond 260 characters"; exit 1; }
save="$program/save/demo1.osv"

start_osvedit "$program"

# Choose the first save with the keyboard in the dropped list; its name and money are shown.
click "$window" 60 277
sleep 0.5
xdotool key --delay 100 Down Return

# Type money and save: only the money's four bytes change.
cp "$save" "$work/before.osv"
click "$window" 340 276
xdotool key --delay 50 End shift+Home && xdotool type --delay 80 54321
trace_mark
click "$window" 410 279
shown "保存完成" || fail "no 保存完成 after saving"
answer_box Return || fail "the notice did not go with Return"
changed=$(cmp -l "$work/before.osv" "$save" | awk '{print $1 - 1}' | tr '\n' ' ')
[ "$changed" = "5834 5835 " ] || fail "the save changed the bytes at $changed, not the money's"
show | grep -qx "金钱: 54321" || fail "the money in the file: $(show | grep 金钱)"
import -window "$window" "$shots/wine-main-with-save.png"

# The party: choose the first roster character, add it twice (six members), a third time is
# refused with the limit's message; then remove the second line.
click "$window" 140 58
sleep 0.5
xdotool key --delay 100 Down Return
for _ in 1 2; do click "$window" 517 185; sleep 0.3; done
trace_mark
click "$window" 517 185
shown "只能使用6个角色哦,^_^" || fail "no limit message for a seventh member"
answer_box Return || fail "the limit message did not go"
trace_mark
click "$window" 410 279
shown "保存完成" && answer_box Return || fail "saving the party"
show | grep -qx "队伍 (6/6):" || fail "the party of six: $(show | grep 队伍)"
# "#" puts the roster's chosen character in the chosen line's place, in a full party too: the
# third line (roster number 5, which the click shows) becomes the next roster entry, number 6.
# That line's byte alone changes, and no limit message comes.
cp "$save" "$work/before.osv"
click "$window" 430 210    # the third line
sleep 0.3
click "$window" 140 58
sleep 0.5
xdotool key --delay 100 Down Return
click "$window" 517 239    # "#"
sleep 1
message_box >/dev/null && { fail "a message after replacing a line"; answer_box Return; }
trace_mark
click "$window" 410 279
shown "保存完成" && answer_box Return || fail "saving the replaced line"
changed=$(cmp -l "$work/before.osv" "$save" | awk '{print $1 - 1 "=" $3}' | tr '\n' ' ')
[ "$changed" = "5689=6 " ] || fail "replacing the third line changed $changed, not 5689=6"
click "$window" 430 197    # the second line
sleep 0.3
click "$window" 517 212    # "-"
trace_mark
click "$window" 410 279
shown "保存完成" && answer_box Return || fail "saving the shorter party"
party=$(show | sed -n '/^队伍/,/^普通/p' | awk 'NF == 2 && $1 ~ /^[0-9]+$/ {print $1}' | tr '\n' ' ')
[ "$party" = "1 6 9 1 1 " ] || fail "the party after removing the second line: $party"

# The rune picker: a click on the weapon rune slot puts the picker over it with the slot's rune
# chosen; the next rune of its list, saved, is the first roster character's weapon rune.
click "$window" 140 58
sleep 0.5
xdotool key --delay 100 Home Return
rune() { "$osvtool" show "$save" --character 1 | sed -n 's/^武器纹章: \([0-9]*\) .*/\1/p'; }
before=$(rune)
click "$window" 470 81
sleep 0.5
click "$window" 470 81
sleep 0.5
xdotool key --delay 100 Down Return
trace_mark
click "$window" 410 279
shown "保存完成" && answer_box Return || fail "saving the rune"
[ "$(rune)" = $((before + 1)) ] || fail "the weapon rune after the picker: $(rune), not $((before + 1))"

# The item editor: the main window hides, and comes back where it was.
origin "$window"; main_at="$X,$Y"
click "$window" 300 245
items=''
for _ in $(seq 100); do items=$(find_window 534 366) && break; sleep 0.1; done
[ -n "$items" ] || { echo "the item editor did not appear"; exit 1; }
xwininfo -id "$window" | grep -q IsViewable && fail "the main window stayed shown"
sleep 0.5
# The category jump to the special items (row 2) adds nothing; a click on the catalogue's top
# line then adds that entry; a click on the normal list's first line removes it.
click "$items" 500 64
sleep 0.5
xdotool key --delay 100 Down Down Down Return
sleep 0.5
click "$items" 420 88
sleep 0.3
click "$items" 230 61
trace_mark
click "$items" 440 23
shown "$(printf '保存完成\r按[确定]回到主修改界面')" || fail "no question after saving the items"
answer_box Return || fail "the item editor's question did not go"
within 50 sh -c 'xwininfo -id "$1" | grep -q IsViewable' sh "$window" ||
  fail "the main window did not come back"
origin "$window"
[ "$X,$Y" = "$main_at" ] || fail "the main window came back at $X,$Y, not $main_at"
normal=$(show | sed -n '/^普通物品/,/^特殊/p' | grep -c '^  \[')
special=$(show | sed -n '/^特殊物品/,$p' | grep '^  \[' | tr -d ' ' | tr '\n' ' ')
[ "$normal" = 5 ] || fail "normal items after removing one of six: $normal"
[ "$special" = "[0923]旧钥匙[特殊] [0924]布[特殊] [0923]旧钥匙[特殊] " ] ||
  fail "special items after the jump and one addition: $special"

# Another program changes the save after it was read: saving asks, 取消 is the default and
# writes nothing, and 确定 on the next save writes.
printf 'XY' | dd of="$save" bs=1 seek=6674 conv=notrunc 2>/dev/null
cp "$save" "$work/outside.osv"
click "$window" 340 276
xdotool key --delay 50 End shift+Home && xdotool type --delay 80 777
trace_mark
click "$window" 410 279
shown "$(printf '存档文件"demo1.osv"在读取之后被其他程序(例如游戏)修改过。\r%s' \
  '按[确定]仍然保存并覆盖这些修改, 按[取消]不保存。')" || fail "no question"
answer_box Return || fail "the question did not go with Return"
cmp -s "$work/outside.osv" "$save" || fail "取消 wrote to the save"
trace_mark
click "$window" 410 279
answer_box shift+Tab space || fail "the question did not go with 确定"
shown "保存完成" && answer_box Return || fail "no 保存完成 after 确定"
show | grep -qx "金钱: 777" || fail "确定 did not write the money: $(show | grep 金钱)"
kill "$wm"; wait "$wm" 2>/dev/null
[ "$failed" = 0 ]
