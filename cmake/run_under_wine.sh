#!/bin/sh
# run_under_wine.sh PREFIX PROGRAM [ARGUMENT...]
# Runs a Windows program under Wine in the Wine prefix PREFIX (created on first use), without
# Wine's debug chatter.
set -e
prefix=$1
shift
wine=${OSV_WINE:-/usr/lib/wine/wine64}
export WINEPREFIX="$prefix" WINEDEBUG=-all
# Wine stores a Windows file name as a Unix one in the locale's character set; without a UTF-8
# locale (as where no LANG is set) a Chinese folder or file name cannot be made at all.
export LC_ALL=C.UTF-8
# Wine's server, and the services the first program starts, outlive that program and keep its
# output pipes open, which makes CTest wait for them. So a server of our own is started first,
# detached from every pipe, with the services started by a program on no pipe either; it stays
# 60 s after its last program. A start when it already runs just exits with status 2.
mkdir -p "$prefix"
flock -o "$prefix/.osv-start" sh -c '
  if setsid -w "$(dirname "$1")/wineserver" -p60; then "$1" wineboot; fi' sh "$wine" \
  </dev/null >/dev/null 2>&1
exec "$wine" "$@"
