#!/bin/sh
# The context menu and the windows it opens, on a real X server under a window manager, driven
# with the mouse and keys as a player would:
#   safety_menu_on_x.sh OSVEDIT MAKE_DEMO_SAVES OSVTOOL [SHOTS]
# The title's menu opens with the right button, 恢复备份… opens the backup list, the save list's
# menu opens the about box, Ctrl+O the folder dialog. With SHOTS, a screenshot of each is kept
# there. Exit 77 (skipped) when the X tools or the window manager are missing.
set -u
osvedit=$1 make_demo_saves=$2 osvtool=$3 shots=${4:-}
. "$(dirname "$0")/virtual_display.sh"
need Xvfb xdotool openbox import

work=$(mktemp -d) || exit 1
start_display "$work" 1024x768x24
start_window_manager "$work"
start_editor "$work" "$osvedit" "$make_demo_saves"
# A backup to list: a run of osvtool makes one before it writes.
"$osvtool" set "$work/program/save/demo1.osv" --money 5 >/dev/null || exit 1

showing() {
  [ "$(xdotool search --onlyvisible --classname osvedit 2>/dev/null | wc -l)" -eq "$1" ]
}
named() { timeout 40 xdotool search --sync --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
shoot() { [ -z "$shots" ] || import -window root "$shots/$1.png"; }

# The first save, chosen from the dropped list with the keyboard.
xdotool mousemove --window "$window" 60 277 click 1
within 100 showing 2 || { echo "the save list did not drop"; exit 1; }
xdotool key Down Return
within 100 showing 1 || { echo "the save list did not close"; exit 1; }

# The title's menu, then its third command.
xdotool mousemove --window "$window" 150 12 click 3
within 100 showing 2 || { echo "the title's menu did not open"; cat "$work/osvedit.log"; exit 1; }
shoot menu
xdotool key Down Down Down Return
backups=$(named '备份')
[ -n "$backups" ] || { echo "the backup list did not open"; cat "$work/osvedit.log"; exit 1; }
eval "$(xdotool getwindowgeometry --shell "$backups")"
[ "$WIDTH" -gt 300 ] && [ "$HEIGHT" -gt 100 ] ||
  { echo "the backup list is ${WIDTH}x$HEIGHT"; exit 1; }
sleep 0.5
shoot backups
xdotool key Escape
within 100 showing 1 || { echo "the backup list did not close"; exit 1; }

# The save list's menu, its last command: the about box, closed with Return.
xdotool mousemove --window "$window" 60 277 click 3
within 100 showing 2 || { echo "the save list's menu did not open"; exit 1; }
xdotool key Up Return
within 100 showing 2 || { echo "the about box did not open"; exit 1; }
shoot about
xdotool key Return
within 100 showing 1 || { echo "the about box did not close"; exit 1; }

# Ctrl+O: the folder dialog, in Chinese.
xdotool windowactivate --sync "$window" key ctrl+o
dialog=$(named '选择存档文件夹')
[ -n "$dialog" ] || { echo "Ctrl+O opened no folder dialog"; cat "$work/osvedit.log"; exit 1; }
sleep 0.5
shoot folder-dialog
xdotool key Escape
within 100 showing 1 || { echo "the folder dialog did not close"; exit 1; }
echo "the menu, the backup list, the about box and the folder dialog opened and closed"
