#!/bin/sh
# Under a window manager, the main window moved by the player comes back where it was after the
# item editor closes (hidden and shown again, a window is otherwise placed anew):
#   item_editor_keeps_place.sh OSVEDIT MAKE_DEMO_SAVES
# Exit 77 (skipped) when the X tools or the window manager are missing.
set -u
. "$(dirname "$0")/virtual_display.sh"
start_managed_editor "$1" "$2"

place() { xdotool getwindowgeometry "$1" | sed -n 's/ *Position: \([0-9]*,[0-9]*\).*/\1/p'; }
at() { [ "$(place "$1")" = "$2" ]; }
xdotool windowmove "$window" 40 60
within 50 at "$window" 40,60 || { echo "the window manager did not move the window"; exit 1; }
open_item_editor
xdotool mousemove --window "$editor" 505 25 click 1
timeout 40 xdotool search --sync --onlyvisible --classname osvedit >/dev/null 2>&1
if within 30 at "$window" 40,60; then
  echo "the main window came back at 40,60"
  exit 0
fi
echo "the main window came back at $(place "$window"), not at 40,60"
exit 1
