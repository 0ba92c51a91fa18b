#!/usr/bin/env bash
# Runs packsmith.exe and Gridmender.exe under Wine, in a Wine prefix of the
# demo's own where the game's key is registered as its 32-bit installer
# registers it, on the sample game folders the Linux demos use. Under Xvfb
# with a window manager it picks the first package and installs it, installs
# the first settings file, leaves screenshots of each state in out/
# (packsmith-win32-*.png, gridmender-win32*.png, each window also at 96,
# 120 and 144 DPI: *-dpiN.png), and compares the game
# folders byte for byte with those the Linux programs leave for the same
# clicks (scripts/demo-packsmith.sh and scripts/demo-gridmender.sh, run
# first). ARCH (x86_64, the default, or i686) picks the build. Exit status 1
# when a folder differs.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/demo-common.sh
arch=${ARCH:-x86_64}
windows=$root/build-windows-$arch
demo=$samples/windows-demo
loader=/usr/lib/wine/wine64
[ "$arch" = i686 ] && loader=/usr/lib/wine/wine

# Inside Xvfb. open_exe PROGRAM TITLE: as demo_open_window, under Wine.
open_exe() {
  "$loader" "$1" &
  pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name "$2" | head -1)
  sleep 1
}

# Inside Xvfb: drive the windows the way a user would.
if [ "${1:-}" = --drive ]; then
  demo_wine_session "$demo/wineprefix" "$loader" "Z:${demo//\//\\}\\packsmith\\game"

  cd "$demo/packsmith/packages"
  open_exe "$windows/apps/packsmith/packsmith.exe" '^Packsmith$'
  xdotool windowmove "$window" 200 200
  sleep 0.5
  import -window "$window" "$shots/packsmith-win32-listing.png"
  # The first row, below the 15-pixel header: the tool window's frame is
  # 3 pixels and its caption 16 above the client area.
  xdotool mousemove --window "$window" 60 $((3 + 16 + 8 + 2 + 15 + 7)) click 1
  sleep 1
  import -window "$window" "$shots/packsmith-win32-chosen.png"
  # Install, then the screen around the window and its "Installation Done!".
  xdotool mousemove --window "$window" $((3 + 528)) $((3 + 16 + 104)) click 1
  sleep 2
  import -window root -crop 600x170+195+195 "$shots/packsmith-win32-done.png"
  # The box, then the follow-up question, answered No (its default button).
  xdotool key Return
  sleep 1
  xdotool key Return
  sleep 0.5
  demo_close_window

  cd "$demo/gridmender/settings"
  demo_wine_game "Z:${demo//\//\\}\\gridmender\\game"
  open_exe "$windows/apps/gridmender/Gridmender.exe" '^Gridmender 2.3$'
  import -window "$window" "$shots/gridmender-win32.png"
  # Install, at the right of the group box along the bottom edge of the
  # 512 x 306 client area.
  xdotool mousemove --window "$window" $((370 + 52 + 40)) $((306 - 66 + 15 + 10)) click 1
  sleep 2
  # The window with its frame and the message over it.
  eval "$(xdotool getwindowgeometry --shell "$window")"
  import -window root -crop $((WIDTH + 8))x$((HEIGHT + 26))+$((X - 4))+$((Y - 40)) "$shots/gridmender-win32-installed.png"
  xdotool key Return
  sleep 0.5
  xdotool key Return
  sleep 0.5
  demo_close_window

  # Both windows at 96, 120 and 144 DPI, as the prefix's LogPixels sets it
  # for each program started: packsmith with its first package picked,
  # Gridmender as it opens. Nothing is installed.
  for dpi in 96 120 144; do
    demo_wine_dpi "$dpi"
    cd "$demo/packsmith/packages"
    open_exe "$windows/apps/packsmith/packsmith.exe" '^Packsmith$'
    xdotool key Down
    sleep 1
    import -window "$window" "$shots/packsmith-win32-dpi$dpi.png"
    xdotool key Return
    sleep 0.5
    demo_close_window
    cd "$demo/gridmender/settings"
    open_exe "$windows/apps/gridmender/Gridmender.exe" '^Gridmender 2.3$'
    import -window "$window" "$shots/gridmender-win32-dpi$dpi.png"
    demo_close_window
  done
  demo_wine_dpi
  exit 0
fi

[ -x "$windows/apps/packsmith/packsmith.exe" ] || scripts/build-windows.sh
bash scripts/demo-packsmith.sh --headless >/dev/null
bash scripts/demo-gridmender.sh --headless >/dev/null
rm -rf "$demo"
mkdir -p "$demo"
demo_sample_game "$demo/packsmith"
demo_sample_game "$demo/gridmender"
mkdir -p "$demo/gridmender/settings"
cp -r "$samples/gridmender-demo/settings/." "$demo/gridmender/settings/"

xvfb-run -a -s "-screen 0 1024x768x24" "$0" --drive

# The record of what is installed keeps when each run ran: all but those
# times must be the same.
source scripts/same-but-times.sh
status=0
for program in packsmith gridmender; do
  if same_but_times "$samples/$program-demo/game" "$demo/$program/game" gp4tools.record.json >/dev/null; then
    echo "$program: the game folder is byte for byte the Linux build's, but for the times its record keeps"
  else
    echo "$program: the game folder differs from the Linux build's:"
    same_but_times "$samples/$program-demo/game" "$demo/$program/game" gp4tools.record.json || true
    status=1
  fi
done
echo "Screenshots: $shots/packsmith-win32-*.png $shots/gridmender-win32*.png"
exit $status
