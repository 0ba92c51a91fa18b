#!/usr/bin/env bash
# Opens packsmith on the sample game folder with the sample packages as its
# working folder. A Wine prefix of the demo's own holds the game's registry
# entry, so the path box fills itself.
#
# With a display the window opens for you to use. Without one (or with
# --headless) it runs under Xvfb: it picks the first package, installs it
# and leaves screenshots in out/ (packsmith-listing.png, packsmith-chosen.png,
# packsmith-done.png), then opens on a folder of 1,000 packages, where the
# window stops at the screen's height (packsmith-1000.png), and shows the
# window at 96, 120 and 144 DPI (packsmith-dpiN.png). BUILD_DIR picks
# another build folder than build/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/demo-common.sh
demo=$samples/packsmith-demo

# Inside Xvfb: drive the real window the way a user would.
if [ "${1:-}" = --drive ]; then
  cd "$demo/packages"
  demo_open_window "$build/apps/packsmith/packsmith" '^Packsmith$'
  import -window "$window" "$shots/packsmith-listing.png"
  # The first row: below the list's 15-pixel header.
  xdotool mousemove --window "$window" 60 30 click 1
  sleep 1
  import -window "$window" "$shots/packsmith-chosen.png"
  # Install, then the window with the "Installation Done!" box over it.
  xdotool mousemove --window "$window" 528 104 click 1
  sleep 2
  demo_shot_windows "$shots/packsmith-done.png" $(xdotool search --onlyvisible --pid "$pid")
  # Close the box; a follow-up command question is answered No (its
  # default button), so the demo starts nothing.
  xdotool key Return
  sleep 1
  xdotool key Return
  sleep 0.5
  demo_close_window
  # More packages than the screen holds: the list scrolls at its height.
  cd "$demo/many"
  demo_open_window "$build/apps/packsmith/packsmith" '^Packsmith$'
  import -window "$window" "$shots/packsmith-1000.png"
  demo_close_window
  # The window at 96, 120 and 144 DPI (Qt scales it by 1, 1.25 and 1.5),
  # with the first package picked; nothing is installed.
  cd "$demo/packages"
  for step in 96:1 120:1.25 144:1.5; do
    dpi=${step%%:*}
    QT_SCALE_FACTOR=${step#*:} demo_open_window "$build/apps/packsmith/packsmith" '^Packsmith$'
    xdotool mousemove --window "$window" $((60 * dpi / 96)) $((30 * dpi / 96)) click 1
    sleep 1
    import -window "$window" "$shots/packsmith-dpi$dpi.png"
    demo_close_window
  done
  exit 0
fi

demo_build packsmith make_sample_game gp4mod
demo_sample_game "$demo"
mkdir -p "$demo/many"
for i in $(seq -w 1 1000); do
  "$build/cli/gp4mod" package create -o "$demo/many/pack$i.wii" --title "Liveries pack $i" \
    --author "Sample team" --target cars.wad >/dev/null
done
game=$demo/game
demo_register_game "$demo/wineprefix" "$game"

echo "Game folder: $game"
echo "Packages:    $demo/packages"
demo_show "$demo/packages" "$build/apps/packsmith/packsmith" "$@"
echo "Screenshots: $shots/packsmith-listing.png $shots/packsmith-chosen.png $shots/packsmith-done.png" \
  "$shots/packsmith-1000.png"
echo "The game folder after the install:"
ls -l "$game"
