#!/usr/bin/env bash
# The game folder's lock seen across the two builds: while the Linux gp4mod
# installs into a folder, gp4mod.exe under Wine is refused there, and the
# other way round. Wine takes LockFileEx as a lock on the Unix file, which
# the Linux build's lock conflicts with.
#   check-wine-lock.sh LINUX_BUILD WINDOWS_BUILD LOADER
# The caller provides the Wine prefix (WINEPREFIX).
set -euo pipefail
linux=$1 windows=$2 loader=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"

"$linux/samples/make_sample_game" . >/dev/null

# check HOLDER -- OTHER...: HOLDER (hold_folder_lock, run as given) holds the
# game folder's lock while OTHER, an install, must be refused.
check() {
  local holder=() other=()
  while [ "$1" != "--" ]; do holder+=("$1"); shift; done
  shift
  other=("$@")
  rm -f release
  "${holder[@]}" game release >holder.log 2>&1 &
  local pid=$!
  until grep -q "holding the folder" game/gp4tools.lock 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || { cat holder.log; echo "${holder[*]} ended before it held the lock" >&2; exit 1; }
    sleep 0.05
  done
  local status=0
  "${other[@]}" >other.log 2>&1 || status=$?
  touch release
  wait "$pid" || { cat holder.log; echo "${holder[*]} failed" >&2; exit 1; }
  if [ "$status" -ne 1 ] || ! grep -q "another run is changing its game files (hold_folder_lock" other.log; then
    cat other.log
    echo "${other[*]}: not refused while ${holder[*]} held the lock (status $status)" >&2
    exit 1
  fi
}

check "$linux/tests/platform/hold_folder_lock" -- "$loader" "$windows/cli/gp4mod.exe" install packages/new_liveries.wii --game game
check "$loader" "$windows/tests/platform/hold_folder_lock.exe" -- "$linux/cli/gp4mod" install packages/new_liveries.wii --game game
echo "$windows: the game folder's lock holds between the Linux build and this one under Wine"
