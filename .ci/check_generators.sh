#!/usr/bin/env bash
# The Makefile must configure whichever generator is installed when it runs, and keep working on a
# build folder configured before ninja-build arrived. Tries both orders on throw-away folders.
set -euo pipefail
cd "$(dirname "$0")/.."
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A PATH that holds everything in /usr/bin except ninja: a machine before `deps` installed it.
mkdir "$work/bin"
for tool in /usr/bin/*; do
  [ "$(basename "$tool")" = ninja ] || ln -s "$tool" "$work/bin/"
done
without_ninja="$work/bin:/usr/sbin"

generator() { sed -n 's/^CMAKE_GENERATOR:INTERNAL=//p' "$1/CMakeCache.txt"; }
configure() { make --no-print-directory configure BUILD_DIR="$1" >"$1.log" 2>&1 || { cat "$1.log"; exit 1; }; }

PATH=$without_ninja configure "$work/old"
[ "$(generator "$work/old")" = "Unix Makefiles" ] || { echo "expected Unix Makefiles without ninja"; exit 1; }
configure "$work/old"
[ "$(generator "$work/old")" = "Unix Makefiles" ] || { echo "an earlier folder changed generator"; exit 1; }
configure "$work/new"
[ "$(generator "$work/new")" = "Ninja" ] || { echo "expected Ninja once ninja is installed"; exit 1; }
PATH=$without_ninja configure "$work/new"
echo "generators: PASS (a folder keeps its generator; a new one takes Ninja when installed)"
