#!/usr/bin/env bash
# gp4mod on a built-in sample game folder: makes a fresh sample game in
# out/demo and takes a snapshot of it, shows what a sample package would
# change, installs it and compares the archive with its backup, installs
# two more in one run, lists the record and takes the first package out
# again, applies sample team settings and checks the save, then goes back
# to the snapshot and checks that the game is as shipped.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/demo-common.sh
demo=$samples/demo

demo_build gp4mod make_sample_game make_sample_settings
gp4mod=$build/cli/gp4mod

demo_sample_game "$demo"
"$build/samples/make_sample_settings" "$demo/settings" >/dev/null
cd "$demo"
cp game/cars.wad cars.wad.before

echo
echo "== game/cars.wad before"
"$gp4mod" wad list game/cars.wad
echo
echo "== gp4mod snapshot game (the game as shipped, kept once as NAME.orig)"
"$gp4mod" snapshot game
echo
echo "== gp4mod install packages/new_liveries.wii --game game --dry-run"
"$gp4mod" install packages/new_liveries.wii --game game --dry-run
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
echo
echo "== gp4mod wad diff game/cars.wad.bak game/cars.wad (status 1: they differ)"
status=0
"$gp4mod" wad diff game/cars.wad.bak game/cars.wad || status=$?
[ "$status" -eq 1 ] || { echo "wad diff ended with $status, not 1" >&2; exit 1; }

echo
echo "== gp4mod install packages/full_season.wii packages/monaco_update.wii --game game (two in one run)"
"$gp4mod" install packages/full_season.wii packages/monaco_update.wii --game game
echo
echo "== gp4mod installed game (the record of what is installed)"
"$gp4mod" installed game
echo
echo "== gp4mod uninstall 1 --game game (the first package out, the two later ones stay)"
"$gp4mod" uninstall 1 --game game

echo
echo "== gp4mod apply classic.car names.car --exe '..\\game\\GP4.exe' (in settings/)"
cp game/GP4.exe GP4.exe.before
(cd settings && "$gp4mod" apply classic.car names.car --exe '..\game\GP4.exe')
echo
echo "== bytes of GP4.exe that changed: $(cmp -l GP4.exe.before game/GP4.exe | wc -l)"
"$gp4mod" save check game/f1gstate.sav
echo
echo "== gp4mod installed game (the settings run is recorded too, as #4)"
"$gp4mod" installed game | grep -A3 '^#4'
echo
echo "== gp4mod uninstall 4 --game game (the settings out again, in place)"
"$gp4mod" uninstall 4 --game game
cmp -s game/GP4.exe GP4.exe.before || { echo "game/GP4.exe is not as it was before the apply!" >&2; exit 1; }
echo "game/GP4.exe is as it was before the apply."
echo
echo "== gp4mod restore --original --all game (back to the snapshot)"
"$gp4mod" restore --original --all game
for file in cars.wad GP4.exe; do
  cmp -s "game/$file" "$file.before" || { echo "game/$file is not as it was before!" >&2; exit 1; }
done
echo "game/cars.wad and game/GP4.exe are as shipped again."
