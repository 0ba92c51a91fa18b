#!/usr/bin/env bash
# The same runs of the sample generators and gp4mod, once with the Linux
# build and once with a Windows build under Wine, each in a folder of its
# own: package create, install (twice over one archive), restore, apply,
# save fix, wad create and wad extract, with accented texts and names among
# them. Every file the runs leave must be the same, byte for byte, on both
# sides.
#   compare-windows-runs.sh LINUX_BUILD WINDOWS_BUILD LOADER
# The caller provides the Wine prefix (WINEPREFIX).
set -euo pipefail
linux=$1 windows=$2 loader=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# runs FOLDER RUNNER BUILD EXE: the runs in FOLDER, each program of BUILD
# started through RUNNER (nothing, or the Wine loader), EXE its file ending.
runs() {
  local folder=$1 runner=$2 build=$3 exe=$4
  mkdir -p "$folder"
  cd "$folder"
  $runner "$build/samples/make_sample_game$exe" .
  $runner "$build/samples/make_sample_settings$exe" settings
  gp4mod() { $runner "$build/cli/gp4mod$exe" "$@"; }
  gp4mod package create -o packages/made.wii --title "Made on both – Œuvre" --author "Équipe €" \
    --command 'liveries\readme.txt' --target cars.wad 'liveries\Sauber.tex=cars\made.tex' \
    --target tracks.wad 'monaco\monaco.dat=tracks\made.dat'
  gp4mod install packages/new_liveries.wii --game game
  gp4mod install packages/made.wii --game game
  gp4mod install packages/monaco_update.wii --game game
  gp4mod restore game/tracks.wad
  (cd settings && gp4mod apply classic.car names.car season.car --exe '..\game\GP4.exe')
  # A save whose checksum no longer fits, for save fix to renew.
  printf '\x5a' | dd of=game/f1gstate.sav bs=1 seek=4096 conv=notrunc status=none
  gp4mod save fix game/f1gstate.sav
  gp4mod wad create packages/liveries -o made.wad
  gp4mod wad extract game/cars.wad -C extracted
  mkdir -p accented/écurie && printf 'x' >'accented/écurie/€uro.tex'
  gp4mod wad create accented -o accented.wad
  gp4mod wad extract accented.wad -C accented-back
}

# side NAME RUNNER BUILD EXE: the runs in a subshell where every failure
# stops them; their output is shown only when one fails.
side() {
  local status
  # Not inside "||", which would switch -e off for the whole subshell.
  set +e
  (set -e; runs "$work/$1" "${@:2}") >"$work/$1.log" 2>&1
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    cat "$work/$1.log"
    echo "the runs with $3 stopped with status $status" >&2
    exit 1
  fi
}

side linux "" "$linux" ""
side windows "$loader" "$windows" .exe

if ! diff -r "$work/linux" "$work/windows"; then
  echo "$windows under $loader left other files than the Linux build" >&2
  exit 1
fi
echo "$windows: every file of the runs is byte for byte the Linux build's ($(find "$work/linux" -type f | wc -l) files)"
