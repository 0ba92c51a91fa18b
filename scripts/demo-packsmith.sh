#!/usr/bin/env bash
# Opens packsmith on the sample game folder with the sample packages as its
# working folder. A Wine prefix of the demo's own holds the game's registry
# entry, so the path box fills itself.
#
# With a display the window opens for you to use. Without one (or with
# --headless) it runs under Xvfb: it picks the first package, installs it
# and leaves screenshots in out/ (packsmith-listing.png, packsmith-chosen.png,
# packsmith-done.png). BUILD_DIR picks another build folder than build/.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
build=${BUILD_DIR:-$root/build}
demo=$root/out/packsmith-demo
shots=$root/out

# Inside Xvfb: drive the real window the way a user would.
if [ "${1:-}" = --drive ]; then
  cd "$demo/packages"
  "$build/installer/packsmith" &
  pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^Packsmith$' | head -1)
  sleep 1
  import -window "$window" "$shots/packsmith-listing.png"
  # The first row: below the list's 15-pixel header.
  xdotool mousemove --window "$window" 60 30 click 1
  sleep 1
  import -window "$window" "$shots/packsmith-chosen.png"
  # Install, then the whole screen with the "Installation Done!" box.
  xdotool mousemove --window "$window" 528 104 click 1
  sleep 2
  import -window root -crop 593x140+0+0 "$shots/packsmith-done.png"
  # Close the box; a follow-up command question is answered No (its
  # default button), so the demo starts nothing.
  xdotool key Return
  sleep 1
  xdotool key Return
  sleep 0.5
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  exit 0
fi

headless=0
if [ "${1:-}" = --headless ] || [ -z "${DISPLAY:-}" ]; then headless=1; fi

scripts/install-deps.sh
mkdir -p out
cmake -S . -B "$build" -G Ninja >/dev/null
cmake --build "$build" --target packsmith make_sample_game >out/demo-build.log || { cat out/demo-build.log; exit 1; }

rm -rf "$demo"
mkdir -p "$demo"
"$build/samples/make_sample_game" "$demo"
game=$demo/game

prefix=$demo/wineprefix
scripts/sample-prefix.sh "$prefix" "$game"
export WINEPREFIX=$prefix

echo "Game folder: $game"
echo "Packages:    $demo/packages"
if [ "$headless" = 0 ]; then
  cd "$demo/packages"
  exec "$build/installer/packsmith"
fi

xvfb-run -a -s "-screen 0 1024x768x24" "$0" --drive
echo "Screenshots: $shots/packsmith-listing.png $shots/packsmith-chosen.png $shots/packsmith-done.png"
echo "The game folder after the install:"
ls -l "$game"
