#!/bin/bash
# Tries the packages that `make package` made in DIR as a packager and a player would: lintian and
# the desktop validators on the Debian package, its files unpacked into a temporary root, the
# unpacked osvtool and osvedit run from there (osvedit offscreen, with HOME in a temporary
# folder), and the portable archive's editor on the empty "save" folder beside it.
#
#   packaging/check_package.sh DIR
set -euo pipefail
dir=$1
id=org.example.osvedit
deb=$(ls "$dir"/osvedit_*.deb)
tgz=$(ls "$dir"/osvedit-*-portable-linux.tar.gz)
version=$(dpkg-deb -f "$deb" Version)
work=$(mktemp -d)
editor=""
cleanup() {
  if [ -n "$editor" ]; then kill -- "-$editor" 2>/dev/null || true; wait "$editor" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "check-package: FAIL: $*" >&2; exit 1; }

echo "== lintian $(basename "$deb")"
lintian --fail-on error --pedantic "$deb" || fail "lintian reports errors"

root=$work/root
dpkg -x "$deb" "$root"
echo "== the package's files"
expected=(
  usr/bin/osvedit usr/bin/osvtool
  usr/share/man/man1/osvedit.1.gz usr/share/man/man1/osvtool.1.gz
  usr/share/applications/$id.desktop usr/share/metainfo/$id.metainfo.xml
  usr/share/mime/packages/$id.xml
  usr/share/doc/osvedit/copyright usr/share/doc/osvedit/changelog.gz
)
for size in 16 32 48 64 128 256; do expected+=("usr/share/icons/hicolor/${size}x$size/apps/$id.png"); done
for file in "${expected[@]}"; do
  [ -s "$root/$file" ] || fail "$file is missing from the package"
done
for size in 16 32 48 64 128 256; do
  identify -format '%wx%h' "$root/usr/share/icons/hicolor/${size}x$size/apps/$id.png" \
    | grep -qx "${size}x$size" || fail "the ${size}px icon is not ${size}x$size"
done
[ ! -e "$root/usr/bin/save" ] || fail "the package installs a save folder beside /usr/bin"
dpkg-deb -f "$deb" Depends | grep -q 'fonts-arphic-uming | fonts-noto-cjk' || fail "no CJK font dependency"
dpkg-deb -f "$deb" Depends | grep -q 'libqt6gui6' || fail "no dependency from the libraries"
# A symbol private to the C library (as from code linked in statically) ties the package to one
# glibc release.
for program in "$root"/usr/bin/*; do
  ! objdump -T "$program" | grep -q GLIBC_PRIVATE ||
    fail "$(basename "$program") uses symbols private to the C library"
done
echo "${#expected[@]} files present; Depends: $(dpkg-deb -f "$deb" Depends)"

echo "== desktop entry, AppStream data, file type"
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate"
appstreamcli validate --no-net --pedantic "$root/usr/share/metainfo/$id.metainfo.xml" \
  || fail "appstreamcli validate"
cp -r "$root/usr/share/mime" "$work/mime"
update-mime-database "$work/mime" >/dev/null 2>&1
grep -qx 'application/x-osv-save:\*\.osv' "$work/mime/globs" || fail "no file type for *.osv"
grep -q '^MimeType=application/x-osv-save;$' "$root/usr/share/applications/$id.desktop" \
  || fail "the desktop entry does not open the file type"

echo "== the unpacked osvtool"
[ "$("$root/usr/bin/osvtool" --version)" = "osvtool $version" ] || fail "osvtool --version is not $version"
mkdir "$work/saves"
"$dir/tools/osv_make_demo_saves" "$work/saves" >/dev/null
save=$(ls "$work"/saves/*.osv | head -n 1)
"$root/usr/bin/osvtool" show "$save" >/dev/null || fail "osvtool show"

# Runs the editor PROGRAM [ARGUMENT] offscreen with HOME in $work/home under strace, until the
# log shows an openat matching the extended regular expression PATTERN or 20 seconds pass; then
# ends it. strace leaves its tracee running when it is ended, so both run in a process group of
# their own and the group is ended. The log is $work/trace.
run_editor_until() {
  local pattern=$1; shift
  rm -f "$work/trace"
  env -i PATH=/usr/bin:/bin HOME="$work/home" QT_QPA_PLATFORM=offscreen \
    setsid strace -f -qq -e trace=openat -o "$work/trace" "$@" >"$work/editor.log" 2>&1 &
  editor=$!
  for _ in $(seq 200); do
    if grep -Eq -- "$pattern" "$work/trace" 2>/dev/null; then break; fi
    kill -0 "$editor" 2>/dev/null || break
    sleep 0.1
  done
  kill -- "-$editor" 2>/dev/null || true
  wait "$editor" 2>/dev/null || true
  editor=""
  grep -Eq -- "$pattern" "$work/trace" || { cat "$work/editor.log" >&2; return 1; }
}
# The pattern of an openat that lists folder $1.
listing() { echo "\"$1/?\", [A-Z_|]*O_DIRECTORY"; }

echo "== the unpacked osvedit"
own=$work/home/.local/share/osvedit/save
mkdir -p "$work/home"
run_editor_until "$(listing "$own")" "$root/usr/bin/osvedit" \
  || fail "osvedit did not list $own"
[ -d "$own" ] || fail "osvedit did not make $own"
echo "lists the player's own folder, $own"
run_editor_until "\"$save\", O_RDWR" "$root/usr/bin/osvedit" "$save" \
  || fail "osvedit $save did not choose the file"
grep -Eq "$(listing "$work/saves")" "$work/trace" || fail "osvedit $save did not list its folder"
echo "with a file argument, lists its folder and chooses $(basename "$save")"

echo "== the portable archive"
mkdir "$work/portable"
tar -xzf "$tgz" -C "$work/portable"
program=$(echo "$work"/portable/*/bin)
[ -d "$program/save" ] && [ -z "$(ls -A "$program/save")" ] || fail "no empty save folder beside the program"
rm -rf "$work/home"; mkdir "$work/home"
run_editor_until "$(listing "$program/save")" "$program/osvedit" \
  || fail "the portable editor did not list the save folder beside it"
[ ! -e "$work/home/.local/share/osvedit" ] || fail "the portable editor made the player's own folder"
echo "lists the save folder beside it"

echo "check-package: PASS"
