#!/bin/sh
# Starts the real editor on demo saves on a virtual X server of its own and checks a screenshot:
#   main_window_screenshot.sh OSVEDIT MAKE_DEMO_SAVES SCREENSHOT_CHECK FAILED_SHOT
# Exit 77 (skipped) when the X tools are missing. On failure the screenshot is kept as FAILED_SHOT.
set -u
osvedit=$1 make_demo_saves=$2 check=$3 failed_shot=$4
. "$(dirname "$0")/virtual_display.sh"
rm -f "$failed_shot"
need Xvfb xdotool import

work=$(mktemp -d) || exit 1
# A white desktop, so a window that paints nothing (black) cannot pass for the desktop.
start_display "$work" 800x600x24 -wr
import -window root "$work/before.png" || exit 1
start_editor "$work" "$osvedit" "$make_demo_saves"
eval "$(xdotool getwindowgeometry --shell "$window")"

# The window is mapped before it is painted: look again until it is, then judge the last look.
shoot_and_check() {
  import -window root "$work/after.png" && "$check" "$work/before.png" "$work/after.png" \
    "$X" "$Y" --quiet >/dev/null 2>&1
}
within 50 shoot_and_check
"$check" "$work/before.png" "$work/after.png" "$X" "$Y"
result=$?
if [ "$result" -ne 0 ]; then
  cp "$work/after.png" "$failed_shot" && echo "screenshot kept in $failed_shot"
  cat "$work/osvedit.log"
fi
exit "$result"
