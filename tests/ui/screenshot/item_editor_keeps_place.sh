#!/bin/sh
# Under a window manager, the main window moved by the player comes back where it was after the
# item editor closes (hidden and shown again, a window is otherwise placed anew):
#   item_editor_keeps_place.sh OSVEDIT MAKE_DEMO_SAVES
# Exit 77 (skipped) when the X tools or the window manager are missing.
set -u
osvedit=$1 make_demo_saves=$2
. "$(dirname "$0")/virtual_display.sh"
need Xvfb xdotool openbox

work=$(mktemp -d) || exit 1
start_display "$work" 1024x768x24
start_window_manager "$work"
start_editor "$work" "$osvedit" "$make_demo_saves"

place() { xdotool getwindowgeometry "$1" | sed -n 's/ *Position: \([0-9]*,[0-9]*\).*/\1/p'; }
at() { [ "$(place "$1")" = "$2" ]; }
# How many windows of the editor are showing: a dropped list is one of its own.
showing() { [ "$(xdotool search --onlyvisible --classname osvedit 2>/dev/null | wc -l)" -eq "$1" ]; }

xdotool windowmove "$window" 40 60
within 50 at "$window" 40,60 || { echo "the window manager did not move the window"; exit 1; }
# Choose the first save from the dropped list with the keyboard, then open the item editor by
# its link. Keys typed before the list shows would be lost on a loaded machine, so each step
# waits for the windows the last one opened or closed.
xdotool mousemove --window "$window" 60 277 click 1
within 100 showing 2 || { echo "the save list did not drop"; exit 1; }
xdotool key Down Return
within 100 showing 1 || { echo "the save list did not close"; exit 1; }
xdotool mousemove --window "$window" 300 245 click 1
editor=$(timeout 40 xdotool search --sync --onlyvisible --name '物品编辑器' 2>/dev/null | head -n 1)
[ -n "$editor" ] || { echo "the item editor did not open"; cat "$work/osvedit.log"; exit 1; }
xdotool mousemove --window "$editor" 505 25 click 1
timeout 40 xdotool search --sync --onlyvisible --classname osvedit >/dev/null 2>&1
if within 30 at "$window" 40,60; then
  echo "the main window came back at 40,60"
  exit 0
fi
echo "the main window came back at $(place "$window"), not at 40,60"
exit 1
