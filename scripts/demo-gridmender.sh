#!/usr/bin/env bash
# Opens Gridmender on the sample game folder. Its working folder holds the
# sample settings files (one of each layout, one with a description text), a
# "Main.txt" and a picture "GP4Image.jpg". A Wine prefix of the demo's own
# holds the game's registry entry, so the path box fills itself.
#
# With a display the window opens for you to use. Without one (or with
# --headless) it runs under Xvfb: it installs the first settings file and
# leaves screenshots in out/ (gridmender.png, gridmender-installed.png, and
# the window at 96, 120 and 144 DPI: gridmender-dpiN.png).
# BUILD_DIR picks another build folder than build/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/demo-common.sh
demo=$samples/gridmender-demo

# Inside Xvfb: drive the real window the way a user would.
if [ "${1:-}" = --drive ]; then
  cd "$demo/settings"
  demo_open_window "$build/apps/gridmender/Gridmender" '^Gridmender 2.3$'
  import -window "$window" "$shots/gridmender.png"
  # Install, at the right of the group box along the bottom edge. The
  # 180 x 240 picture makes the window 512 x 306 inside.
  xdotool mousemove --window "$window" 462 265 click 1
  sleep 2
  demo_shot_windows "$shots/gridmender-installed.png" $(xdotool search --onlyvisible --pid "$pid")
  # Close the message boxes, then the window.
  xdotool key Return
  sleep 0.5
  xdotool key Return
  sleep 0.5
  demo_close_window
  # The window at 96, 120 and 144 DPI (Qt scales it by 1, 1.25 and 1.5).
  for step in 96:1 120:1.25 144:1.5; do
    dpi=${step%%:*}
    QT_SCALE_FACTOR=${step#*:} demo_open_window "$build/apps/gridmender/Gridmender" '^Gridmender 2.3$'
    import -window "$window" "$shots/gridmender-dpi$dpi.png"
    demo_close_window
  done
  exit 0
fi

demo_build Gridmender make_sample_game make_sample_settings
demo_sample_game "$demo"
game=$demo/game
settings=$demo/settings
mkdir -p "$settings"
"$build/samples/make_sample_settings" "$settings"
printf 'Gridmender sample pack\r\nPick a settings file below and press Install.\r\n\r\n' >"$settings/Main.txt"
convert -size 180x240 -seed 4 plasma:steelblue-orange "$settings/GP4Image.jpg"
demo_register_game "$demo/wineprefix" "$game"

echo "Game folder:     $game"
echo "Settings folder: $settings"
demo_show "$settings" "$build/apps/gridmender/Gridmender" "$@"
echo "Screenshots: $shots/gridmender.png $shots/gridmender-installed.png"
echo "The game folder after the install:"
ls -l "$game"
