#!/usr/bin/env bash
# Opens gp4manager on the sample game folder after four installs: the sample
# packages, then the first of them again, which overrides all it wrote.
# The game is laid out in gp4manager-demo/ of DEMO_DIR (default out/; the
# docs' screenshots come from DEMO_DIR=/tmp/gp4, which names nobody's
# machine).
#
# With a display the window opens for you to use. Without one (or with
# --headless) it runs under Xvfb and leaves screenshots in out/: Qt with the
# second run picked (gp4manager.png) and the same at 144 DPI
# (gp4manager-dpi144.png), then, when build-windows-x86_64/ holds
# gp4manager.exe, the Windows program under Wine on a copy of the game in
# C:\Games\Grand Prix 4 (gp4manager-win32.png, and at 144 DPI
# gp4manager-win32-dpi144.png). Nothing is uninstalled. BUILD_DIR picks
# another build folder than build/.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/demo-common.sh
demo=$samples/gp4manager-demo
windows=$root/build-windows-x86_64
windows_game="$demo/wineprefix/drive_c/Games/Grand Prix 4"

# Inside Xvfb. open_manager LAUNCHER...: as demo_open_window, for the window
# that LAUNCHER... starts on the game folder.
open_manager() {
  "$@" &
  pid=$!
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^GP4 Mod Manager$' | head -1)
  sleep 1
}

# Inside Xvfb: open the windows the way a user would.
if [ "${1:-}" = --drive ]; then
  cd "$demo"
  for step in 96:1 144:1.5; do
    dpi=${step%%:*}
    name=gp4manager$([ "$dpi" = 96 ] || echo "-dpi$dpi")
    QT_SCALE_FACTOR=${step#*:} open_manager "$build/apps/gp4manager/gp4manager" game
    # The keys start in the list: the second Down marks the second run.
    xdotool key Down Down
    sleep 1
    import -window "$window" "$shots/$name.png"
    demo_close_window
  done

  [ -x "$windows/apps/gp4manager/gp4manager.exe" ] || exit 0
  demo_wine_session "$demo/wineprefix" /usr/lib/wine/wine64 'C:\Games\Grand Prix 4'
  rm -rf "$windows_game"
  mkdir -p "$(dirname "$windows_game")"
  cp -a "$demo/game" "$windows_game"
  for dpi in 96 144; do
    name=gp4manager-win32$([ "$dpi" = 96 ] || echo "-dpi$dpi")
    demo_wine_dpi "$dpi"
    open_manager "$loader" "$windows/apps/gp4manager/gp4manager.exe"
    xdotool windowmove "$window" 40 40
    xdotool key Down Down
    sleep 1
    import -window "$window" "$shots/$name.png"
    demo_close_window
  done
  demo_wine_dpi
  exit 0
fi

demo_build gp4manager make_sample_game gp4mod
demo_sample_game "$demo"
(
  cd "$demo"
  "$build/cli/gp4mod" -q install packages/new_liveries.wii packages/monaco_update.wii packages/full_season.wii \
    --game game
  "$build/cli/gp4mod" -q install packages/new_liveries.wii --game game
)
# No game registered for the Linux window: it takes the folder it is given.
mkdir -p "$demo/empty-prefix"
export WINEPREFIX=$demo/empty-prefix

echo "Game folder: $demo/game"
if [ "${1:-}" != --headless ] && [ -n "${DISPLAY:-}" ]; then
  cd "$demo"
  exec "$build/apps/gp4manager/gp4manager" game
fi
xvfb-run -a -s "-screen 0 1024x768x24" "$0" --drive
echo "Screenshots: $shots/gp4manager*.png"
