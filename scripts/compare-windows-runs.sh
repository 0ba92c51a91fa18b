#!/usr/bin/env bash
# The same runs of the sample generators and gp4mod, once with the Linux
# build and once with a Windows build under Wine, each in a folder of its
# own: package create, install (twice over one archive), restore, apply,
# save fix, wad create and wad extract, with accented texts and names among
# them. Every file the runs leave must be the same, byte for byte, on both
# sides; of the record of what is installed, all but the times the runs
# ran. Then each build takes out what the other one installed, with the
# record the other one wrote, in a game folder both reach as Wine's and
# Linux's programs share one.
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
  local what=runs
  [ $# -gt 4 ] && what=cross
  (set -e; $what "$work/$1" "${@:2}") >"$work/$1.log" 2>&1
  status=$?
  set -e
  if [ "$status" -ne 0 ]; then
    cat "$work/$1.log"
    echo "the runs with $3 stopped with status $status" >&2
    exit 1
  fi
}

# cross FOLDER FIRST... SECOND...: FIRST (RUNNER BUILD EXE) installs two
# packages and SECOND lists and takes out the first of them; FIRST then
# takes out the other, and every archive is the one shipped again.
cross() {
  local folder=$1 runner1=$2 build1=$3 exe1=$4 runner2=$5 build2=$6 exe2=$7
  mkdir -p "$folder"
  cd "$folder"
  $runner1 "$build1/samples/make_sample_game$exe1" .
  for f in game/*.wad; do cp "$f" "$f.shipped"; done
  first() { $runner1 "$build1/cli/gp4mod$exe1" "$@"; }
  second() { $runner2 "$build2/cli/gp4mod$exe2" "$@"; }
  first install packages/new_liveries.wii packages/full_season.wii --game game
  second installed game >listed
  grep -q '^#2 Full season sounds and helmets' listed
  second uninstall 'New liveries 2002' --game game
  first installed game >listed
  grep -q '^#2 ' listed && ! grep -q '^#1 ' listed
  first uninstall 2 --game game
  for f in game/*.wad; do cmp "$f" "$f.shipped"; done
}

side linux "" "$linux" ""
side windows "$loader" "$windows" .exe
side linux-then-windows "" "$linux" "" "$loader" "$windows" .exe
side windows-then-linux "$loader" "$windows" .exe "" "$linux" ""

# A record written at another time gives other times and checks, and the
# kept originals it made other times of their last change.
source "$(dirname "$0")/same-but-times.sh"
if ! same_but_times "$work/linux" "$work/windows" game/gp4tools.record.json; then
  echo "$windows under $loader left other files than the Linux build" >&2
  exit 1
fi
echo "$windows: every file of the runs is byte for byte the Linux build's ($(find "$work/linux" -type f | wc -l) files)"
