# Shared by the Windows program's tests: sourced, never run. The program under Wine on a private
# virtual X server (virtual_display.sh), in a Wine prefix of the tests' own in which "宋体" and
# SimSun are a CJK font of the system's.
#   start_wine PREFIX                   the prefix, made on first use, served on this display
#   start_osvedit PROGRAM_DIR [ARG...]  osvedit.exe of PROGRAM_DIR under Wine; sets window
#   find_window WIDTH HEIGHT            prints the visible window of that size, if any
#   origin WINDOW                       sets X and Y to the window's top-left corner
#   click WINDOW X Y [BUTTON]           a click at window coordinates
# A script outside tests/win32 names the tests folder in OSV_TESTS_DIR.
. "${OSV_TESTS_DIR:-$(dirname "$0")/..}/ui/screenshot/virtual_display.sh"

wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
prefix=''
stop_wine() {
  [ -n "$prefix" ] && WINEPREFIX=$prefix "$wineserver" -k 2>/dev/null
  cleanup
}
trap stop_wine EXIT

# Wine's desktop process serves the display it started on, so a prefix serves one test at a
# time (the tests hold one lock) and its server ends with each test.
start_wine() {
  prefix=$1
  export WINEPREFIX="$prefix"
  mkdir -p "$prefix"
  if [ ! -f "$prefix/.osv-fonts" ]; then
    "$wine" wineboot -i >/dev/null 2>&1 </dev/null
    key='HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes'
    for name in 宋体 SimSun; do
      "$wine" reg add "$key" /v "$name" /d "AR PL UMing CN" /f >/dev/null 2>&1 </dev/null || {
        echo "cannot set the font substitution"; exit 1; }
    done
    "$wineserver" -w
    touch "$prefix/.osv-fonts"
  fi
  setsid "$wineserver" -p5 </dev/null >/dev/null 2>&1
}

# The program's own X windows (a window manager's frames around them are not).
find_window() {
  for id in $(xdotool search --onlyvisible --classname osvedit.exe 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
    if [ "$WIDTH" = "$1" ] && [ "$HEIGHT" = "$2" ]; then echo "$id"; return 0; fi
  done
  return 1
}

start_osvedit() {
  program_dir=$1; shift
  "$wine" "$program_dir/osvedit.exe" "$@" </dev/null >>"$work/wine.log" 2>&1 &
  app=$!
  # Wine may replace the X window of a new window once while it sets the window up: the one
  # found twice half a second apart is the one that stays.
  window='' seen=''
  for _ in $(seq 200); do
    window=$(find_window 537 297) && [ "$window" = "$seen" ] && break
    seen=$window window=''
    sleep 0.5
  done
  [ -n "$window" ] || { echo "the editor's window did not appear"; cat "$work/wine.log"; exit 1; }
}

origin() {
  eval "$(xdotool getwindowgeometry --shell "$1")"
}

click() {
  origin "$1"
  xdotool mousemove --sync $((X + $2)) $((Y + $3)) click "${4:-1}"
}

# What the program shows is read from Wine's trace of its windows' texts (the trace escapes
# every character beyond ASCII as \XXXX).
#   trace_mark                   later looks see only what comes after this point
#   shown TEXT                   true once a window of the program has shown TEXT
#   answer_box KEYS...           waits for a message box, sends it the keys, waits until it goes
export WINEDEBUG=-all,+win
trace_from=1
trace_mark() { trace_from=$(($(wc -c <"$work/wine.log") + 1)); }
wine_text() {
  printf '%s' "$1" | iconv -f UTF-8 -t UTF-32BE | od -An -v -tx1 | tr -s ' \n' '  ' |
    { read -r bytes; set -- $bytes; out=''
      while [ $# -ge 4 ]; do
        cp=$((0x$1$2$3$4)); shift 4
        case $cp in
          13) out="$out\\r" ;;
          34) out="$out\\\"" ;;
          92) out="$out\\\\" ;;
          *) if [ "$cp" -lt 128 ]; then out="$out$(printf "\\$(printf %03o "$cp")")"
             else out="$out$(printf '\\%04x' "$cp")"; fi ;;
        esac
      done
      printf '%s' "$out"; }
}
shown() {
  wanted="L\"$(wine_text "$1")\""
  within 50 sh -c 'tail -c +"$1" "$2" | grep -qF -- "$3"' sh "$trace_from" "$work/wine.log" "$wanted"
}
# A message box is a shown window of the program, neither of its two windows nor one of the
# system's small helper windows.
message_box() {
  for id in $(xdotool search --onlyvisible --classname osvedit.exe 2>/dev/null); do
    eval "$(xdotool getwindowgeometry --shell "$id" 2>/dev/null)"
    case "${WIDTH}x$HEIGHT" in 537x297|534x366) continue ;; esac
    [ "$WIDTH" -ge 150 ] && [ "$HEIGHT" -ge 50 ] && { echo "$id"; return 0; }
  done
  return 1
}
answer_box() {
  within 100 message_box >/dev/null || { echo "no message box"; return 1; }
  box=$(message_box)
  sleep 0.5
  xdotool key --delay 100 "$@"
  within 50 sh -c '! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable' sh "$box"
}
