#!/usr/bin/env bash
# The system calls of the editor's three file steps on a save: choosing it, showing a character,
# saving. osv_syscall_driver performs the steps through the main window itself (offscreen) and
# marks each one; strace records them; this script lists, step by step, every access to files in
# the save folder and checks the editor handle's against the layout.
#   bench/syscalls.sh BUILD_DIR
set -euo pipefail

build=${1:?usage: $0 BUILD_DIR}
driver="$build/bench/osv_syscall_driver"
[ -x "$driver" ] && [ -x "$build/bench/osv_bench_save" ] ||
  { echo "syscalls: $driver or osv_bench_save is missing; build it first" >&2; exit 1; }
command -v strace >/dev/null || { echo "syscalls: strace is not installed" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -m 700 "$XDG_RUNTIME_DIR"
save="$work/save/game.osv"
"$build/bench/osv_bench_save" "$save"

# The listed calls, and the two that a file copy may use (the backup).
calls=openat,open,pread64,pwrite64,read,write,close,sendfile,copy_file_range
strace -f -x -s 16 -o "$work/trace" -e trace="$calls" "$driver" "$work" 2>"$work/driver.err" ||
  { echo "syscalls: the driver failed:" >&2; cat "$work/driver.err" >&2; exit 1; }

echo
echo "System calls on the save folder, per step (strace -f -e trace=$calls)"
echo "  save/$(basename "$save"): a party of 4; the character shown is roster 0 (record at 2660)"
awk -v save="$save" -v folder="$work/save/" '
BEGIN {
  step = "start"; steps[0] = step
  for (i = 32; i < 127; i++) ord[sprintf("%c", i)] = i
  esc["n"] = 10; esc["t"] = 9; esc["r"] = 13; esc["v"] = 11; esc["f"] = 12; esc["\""] = 34
  esc["\\"] = 92; esc["0"] = 0
}
# Joins a call that another thread interrupted with its resumption.
/<unfinished \.\.\.>$/ { pending[$1] = substr($0, 1, length($0) - length(" <unfinished ...>")); next }
/<\.\.\. [a-z0-9_]+ resumed>/ {
  pid = $1; rest = $0; sub(/^[0-9]+ +<\.\.\. [a-z0-9_]+ resumed>/, "", rest)
  $0 = pending[pid] rest; delete pending[pid]
}
{ call = $0; sub(/^[0-9]+ +/, "", call); name = call; sub(/\(.*/, "", name)
  result = call; sub(/.*\) += /, "", result); sub(/ .*/, "", result) }
name == "write" && index(call, "\"== step ") {
  s = call; sub(/^write\(2, "== step /, "", s); sub(/\\n".*/, "", s); step = s; steps[++nsteps] = s
  next
}
name == "openat" || name == "open" {
  p = call; sub(/^[^"]*"/, "", p); path = p; sub(/".*/, "", path)
  flags = p; sub(/^[^"]*", /, "", flags); sub(/[,)].*/, "", flags)
  if (index(path, folder) != 1 || result + 0 < 0) next
  s = ++nsessions; session[result] = s; s_step[s] = step; s_path[s] = path; s_flags[s] = flags
  s_kind[s] = path == save ? "save" : (index(path, folder "backup/") == 1 ? "backup" : "other")
  event(s, "open", "", "", "")
  next
}
{ fd = call; sub(/^[a-z0-9_]+\(/, "", fd); sub(/,.*|\).*/, "", fd) }
name == "sendfile" || name == "copy_file_range" {
  # The copy names two descriptors; it is one event, on the first of ours.
  args = call; sub(/^[a-z_]+\(/, "", args); sub(/\) += .*/, "", args); n = split(args, arg, /, /)
  first = 0
  for (k = 1; k <= n; k++) if (arg[k] in session) {
    copies[session[arg[k]]] = 1
    if (!first) first = session[arg[k]]
  }
  if (first) event(first, name, result, "", "")
  next
}
!(fd in session) { next }
name == "close" { s_closed[session[fd]] = 1; event(session[fd], "close", "", "", ""); delete session[fd]; next }
name == "pread64" || name == "pwrite64" {
  match(call, /, [0-9]+, [0-9]+\) += /); split(substr(call, RSTART + 2, RLENGTH), part, /[^0-9]+/)
  event(session[fd], name == "pread64" ? "read" : "write", part[1], part[2], bytes(call))
  next
}
name == "read" || name == "write" { copies[session[fd]] = 1; event(session[fd], name, result, "", ""); next }
function event(s, what, count, offset, data,   e) {
  e = ++nevents; e_step[e] = step; e_session[e] = s; e_what[e] = what; e_count[e] = count
  e_offset[e] = offset; e_data[e] = data
}
# The bytes of the first string argument as hex, from strace -x quoting; at most eight.
function bytes(text,   q, out, i, c, n) {
  q = text; sub(/^[^"]*"/, "", q); out = ""; n = 0
  for (i = 1; i <= length(q); i++) {
    c = substr(q, i, 1)
    if (c == "\"") break
    if (n == 8) return substr(out, 2) " ..."
    if (c == "\\") {
      c = substr(q, ++i, 1)
      if (c == "x") { out = out " " tolower(substr(q, i + 1, 2)); i += 2 }
      else out = out " " sprintf("%02x", esc[c])
    } else out = out " " sprintf("%02x", ord[c])
    n++
  }
  if (substr(q, i + 1, 3) == "...") out = out " ..."
  return substr(out, 2)
}
function label(s) {
  if (s_kind[s] == "backup" && s_path[s] ~ /\.journal(\.part)?$/) return "backup: journal"
  if (s_kind[s] == "backup") return "backup: the copy"
  if (s_kind[s] == "save" && (s in copies)) return "backup: the save"
  if (s_kind[s] == "save") return "editor handle"
  return "save folder"
}
function shown(s,   p) { p = s_path[s]; sub(/.*\/save\//, "save/", p); return p }
END {
  expected["choose"] = "read 4@6674 read 4@5834" ones("read", 6)
  expected["show"] = "read 33@2660"
  expected["save"] = "write 33@2660 write 4@6674 write 4@5834 write 6@5687" ones("write", 4)
  for (i = 0; i <= nsteps; i++) {
    st = steps[i]
    if (st == "end") continue
    printf "\n  step %s%s\n", st, st == "start" ? " (the window is built, before the first step)" : ""
    any = 0
    for (e = 1; e <= nevents; e++) {
      if (e_step[e] != st) continue
      any = 1; s = e_session[e]; what = e_what[e]
      if (what == "open") {
        printf "    %-17s %-8s %s (%s)\n", label(s), "open", shown(s), s_flags[s]
      } else if (what == "close") {
        printf "    %-17s %s\n", label(s), "close"
      } else if (e_offset[e] != "") {
        tag = label(s) == "editor handle" && st == "save" && what == "read" ? \
              "   <- " purpose(e, e_count[e]) : ""
        printf "    %-17s %-8s %4d @ %-5d  %s%s\n", label(s), what, e_count[e], e_offset[e], \
               e_data[e], tag
      } else {
        printf "    %-17s %-8s %4s bytes, %s\n", "backup", what, e_count[e], \
               what == "read" || what == "write" ? "of " shown(s) : "the whole save into the copy"
      }
      if (label(s) != "editor handle") continue
      if (what == "open") opens[st]++
      else if (what == "close") closes[st]++
      else if (st == "save" && what == "read") reads[purpose_of[e]]++
      else got[st] = got[st] " " what " " e_count[e] "@" e_offset[e]
    }
    if (!any) print "    (no file in the save folder opened)"
  }
  for (s = 1; s <= nsessions; s++) {
    if (s_step[s] != "save") continue
    if (label(s) == "backup: the save") backup_reads++
    if (label(s) == "backup: the copy") backup_copies++
    if (label(s) == "backup: journal") journals++
    if (!(s in s_closed)) unclosed++
  }
  print ""
  printf "  %-7s %5s %6s  %s\n", "step", "opens", "closes", "editor handle against the layout"
  for (i = 1; i <= nsteps; i++) {
    st = steps[i]
    if (st == "end") continue
    verdict = substr(got[st], 2) == expected[st] ? "as expected" : "DIFFERS: expected " expected[st]
    if (opens[st] != 1 || closes[st] != 1) verdict = verdict "; NOT one open and one close"
    printf "  %-7s %5d %6d  %s\n", st, opens[st], closes[st], verdict
    if (verdict != "as expected") differs = 1
  }
  printf "  on purpose, in the save step before its first write, on the editor handle: %d " \
         "outside-change re-read(s), %d whole read(s) for the backup, %d read(s) of the old bytes " \
         "and %d whole read(s) for the journal; the backup opened the save %d time(s) read-only; " \
         "%d copy and %d journal written\n", reads["compare"], reads["backup"], \
         reads["journal"], reads["journal check"], backup_reads, backup_copies, journals
  if (unclosed) { print "  " unclosed " file(s) never closed"; differs = 1 }
  if (differs) print "  THE EDITOR HANDLE DIFFERS FROM THE LAYOUT (see above)"
}
# Why the save step reads before its first write, in the order of the guard: the regions it will
# overwrite are compared, the whole save is copied for the backup, the old bytes of the regions
# go to the journal, and the journal checks every other byte by reading the whole save again.
function purpose(e, count) {
  if (count + 0 >= 6678) purpose_of[e] = whole_reads++ ? "journal check" : "backup"
  else purpose_of[e] = whole_reads ? "journal" : "compare"
  return label_of[purpose_of[e]]
}
BEGIN {
  label_of["compare"] = "outside-change re-read"; label_of["backup"] = "read whole for the backup"
  label_of["journal"] = "old bytes for the journal"
  label_of["journal check"] = "read whole for the journal check"
}
# k one-byte accesses from the first party byte on.
function ones(what, k,   i, line) {
  line = ""
  for (i = 0; i < k; i++) line = line " " what " 1@" (5687 + i)
  return line
}
' "$work/trace"
