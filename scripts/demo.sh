#!/usr/bin/env bash
# The main job on a built-in sample game folder: makes a fresh sample game
# in out/demo, installs a sample package into it with gp4mod and shows what
# changed.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD_DIR:-$root/build}  # BUILD_DIR: another build folder
demo=$root/out/demo

scripts/install-deps.sh
mkdir -p out
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target gp4mod make_sample_game >out/demo-build.log || { cat out/demo-build.log; exit 1; }
gp4mod=$build/cli/gp4mod

rm -rf "$demo"
mkdir -p "$demo"
"$build/samples/make_sample_game" "$demo"
cd "$demo"
cp game/cars.wad cars.wad.before

echo
echo "== game/cars.wad before"
"$gp4mod" wad list game/cars.wad
echo
echo "== gp4mod install packages/new_liveries.wii --game game"
"$gp4mod" install packages/new_liveries.wii --game game
echo
echo "== game/cars.wad after (cars\\williams.tex replaced, cars\\sauber.tex added)"
"$gp4mod" wad list game/cars.wad
echo
echo "== the game folder"
ls -l game
if cmp -s game/cars.wad.bak cars.wad.before; then
  echo "game/cars.wad.bak holds cars.wad as it was before the install."
else
  echo "game/cars.wad.bak differs from cars.wad as it was!" >&2
  exit 1
fi
