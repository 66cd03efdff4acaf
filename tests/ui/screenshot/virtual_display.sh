# Shared by the real-X tests: sourced, never run. Gives a private virtual X server, a copy of the
# editor with demo saves beside it, and cleans both up on exit.
#   need TOOL...                      exit 77 (skipped) unless every tool is installed
#   start_display WORK SCREEN [ARGS]  Xvfb on a free display, exported as DISPLAY
#   start_window_manager WORK         openbox on that display
#   start_managed_editor OSVEDIT MAKE_DEMO_SAVES
#                                     all three in a work folder of their own, on a 1024 x 768
#                                     screen; exit 77 without the X tools or the window manager
#   start_editor WORK OSVEDIT MAKE_DEMO_SAVES
#                                     the editor on its own program folder; sets app, window
#   within TENTHS COMMAND...          waits up to TENTHS tenths of a second for COMMAND to pass
#   showing COUNT                     true when COUNT of the editor's windows show (a dropped
#                                     list is one of its own)
#   open_item_editor                  chooses the first save and opens the item editor on it;
#                                     sets editor
server='' wm='' app='' work=''
cleanup() {
  [ -n "$app" ] && kill "$app" 2>/dev/null && wait "$app" 2>/dev/null
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
  [ -n "$work" ] && rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' INT TERM
# xdotool matches window names in the locale's character set; the windows' names are Chinese,
# and a machine may have no LANG set at all.
export LC_ALL=C.UTF-8

need() {
  for tool in "$@"; do
    command -v "$tool" >/dev/null 2>&1 || { echo "skipped: $tool is not installed"; exit 77; }
  done
}

within() {
  tries=$1; shift
  while ! "$@"; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || return 1
    sleep 0.1
  done
}

# Xvfb picks a free display itself and writes its number once it accepts connections.
start_display() {
  display_work=$1 screen=$2; shift 2
  Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp "$@" 3>"$display_work/display" \
    >"$display_work/xvfb.log" 2>&1 &
  server=$!
  within 100 test -s "$display_work/display" || {
    echo "Xvfb did not start"; cat "$display_work/xvfb.log"; exit 1; }
  DISPLAY=:$(head -n 1 "$display_work/display")
  export DISPLAY
}

start_window_manager() {
  openbox >"$1/openbox.log" 2>&1 &
  wm=$!
  sleep 0.5
}

start_managed_editor() {
  need Xvfb xdotool openbox
  work=$(mktemp -d) || exit 1
  start_display "$work" 1024x768x24
  start_window_manager "$work"
  start_editor "$work" "$1" "$2"
}

# During a full parallel test run the first window has been seen to take more than 20 s.
# The program finds its save folder beside its own file, so it gets a folder of its own (a link
# would lead back to the build's folder).
start_editor() {
  editor_work=$1 osvedit=$2 make_demo_saves=$3
  mkdir "$editor_work/program" && cp "$osvedit" "$editor_work/program/osvedit" || exit 1
  "$make_demo_saves" "$editor_work/program/save" >/dev/null || exit 1
  QT_QPA_PLATFORM=xcb "$editor_work/program/osvedit" >"$editor_work/osvedit.log" 2>&1 &
  app=$!
  window=$(timeout 40 xdotool search --sync --onlyvisible --classname osvedit 2>/dev/null | head -n 1)
  if [ -z "$window" ]; then
    echo "the editor's window did not appear"; cat "$editor_work/osvedit.log"; exit 1
  fi
}

showing() { [ "$(xdotool search --onlyvisible --classname osvedit 2>/dev/null | wc -l)" -eq "$1" ]; }

# Chooses the first save from the dropped list with the keyboard, then opens the item editor by
# its link. Keys typed before the list shows would be lost on a loaded machine, so each step
# waits for the windows the last one opened or closed.
open_item_editor() {
  xdotool mousemove --window "$window" 60 277 click 1
  within 100 showing 2 || { echo "the save list did not drop"; exit 1; }
  xdotool key Down Return
  within 100 showing 1 || { echo "the save list did not close"; exit 1; }
  xdotool mousemove --window "$window" 300 245 click 1
  editor=$(timeout 40 xdotool search --sync --onlyvisible --name '物品编辑器' 2>/dev/null | head -n 1)
  [ -n "$editor" ] || {
    echo "the item editor did not open"; cat "$editor_work/osvedit.log"; exit 1; }
}
