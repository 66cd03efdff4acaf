#!/bin/sh
# Starts the real editor on demo saves on a virtual X server of its own and checks a screenshot:
#   main_window_screenshot.sh OSVEDIT MAKE_DEMO_SAVES SCREENSHOT_CHECK FAILED_SHOT
# Exit 77 (skipped) when the X tools are missing. On failure the screenshot is kept as FAILED_SHOT.
set -u
osvedit=$1 make_demo_saves=$2 check=$3 failed_shot=$4
rm -f "$failed_shot"

for tool in Xvfb xdotool import; do
  command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
done

work=$(mktemp -d) || exit 1
server='' app=''
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM

# Waits up to $1 tenths of a second for the command that follows to succeed.
within() {
  tries=$1; shift
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# The program finds its save folder beside its own file, so it gets a folder of its own (a link
# would lead back to the build's folder).
mkdir "$work/program" && cp "$osvedit" "$work/program/osvedit" || exit 1
"$make_demo_saves" "$work/program/save" >/dev/null || exit 1

# A white desktop, so a window that paints nothing (black) cannot pass for the desktop. Xvfb
# picks a free display itself and writes its number once it accepts connections.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp -wr 3>"$work/display" \
  >"$work/xvfb.log" 2>&1 &
server=$!
within 100 test -s "$work/display" || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
import -window root "$work/before.png" || exit 1

QT_QPA_PLATFORM=xcb "$work/program/osvedit" >"$work/osvedit.log" 2>&1 &
app=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --classname osvedit 2>/dev/null | head -n 1)
if [ -z "$window" ]; then
  echo "the editor's window did not appear"; cat "$work/osvedit.log"; exit 1
fi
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
