#!/bin/sh
# The real editor started on a save folder it is given shows that folder and makes no folder of
# its own, such as the per-user save folder it would not use:
#   given_folder_makes_no_other.sh OSVEDIT MAKE_DEMO_SAVES
# Exit 77 (skipped) when the X tools are missing.
set -u
osvedit=$1 make_demo_saves=$2
. "$(dirname "$0")/virtual_display.sh"
need Xvfb xdotool

work=$(mktemp -d) || exit 1
start_display "$work" 800x600x24
mkdir "$work/home" "$work/program" && cp "$osvedit" "$work/program/osvedit" || exit 1
"$make_demo_saves" "$work/elsewhere" >/dev/null || exit 1
HOME="$work/home" XDG_DATA_HOME="$work/home/data" QT_QPA_PLATFORM=xcb \
  "$work/program/osvedit" "$work/elsewhere" >"$work/osvedit.log" 2>&1 &
app=$!
window=$(timeout 40 xdotool search --sync --onlyvisible --classname osvedit 2>/dev/null | head -n 1)
if [ -z "$window" ]; then
  echo "the editor's window did not appear"; cat "$work/osvedit.log"; exit 1
fi
made=$(find "$work/home" "$work/program" -mindepth 1 ! -path "$work/program/osvedit")
if [ -n "$made" ]; then
  echo "made folders it does not use:"; echo "$made"; exit 1
fi
exit 0
