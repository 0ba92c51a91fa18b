# The steps the demo scripts share; sourced by them from the checkout's
# root, never run on its own. BUILD_DIR picks another build folder than
# build/; screenshots go to out/. DEMO_DIR puts the sample game folders
# elsewhere than out/, so that screenshots for the docs show a plain path.
root=$PWD
build=${BUILD_DIR:-$root/build}
shots=$root/out
samples=${DEMO_DIR:-$root/out}

# demo_build TARGET...: installs what the demo needs and builds the targets,
# showing the build's output only when it fails. The build is configured as
# the test command configures build/, so that neither rebuilds the other's
# work.
demo_build() {
  scripts/install-deps.sh
  mkdir -p out
  cmake --preset default -B "$build" >/dev/null
  cmake --build "$build" --target "$@" >out/demo-build.log || { cat out/demo-build.log; exit 1; }
}

# demo_sample_game FOLDER: FOLDER afresh, holding the sample game folder
# (game/) and the sample packages (packages/).
demo_sample_game() {
  rm -rf "$1"
  mkdir -p "$1"
  "$build/samples/make_sample_game" "$1"
}

# demo_register_game PREFIX GAME: a Wine prefix of the demo's own that names
# GAME as the game's folder, so that a window's path box fills itself.
demo_register_game() {
  scripts/sample-prefix.sh "$1" "$2"
  export WINEPREFIX=$1
}

# demo_show FOLDER PROGRAM [--headless]: with a display, opens PROGRAM in
# FOLDER for the user to use. Without one, or with --headless, runs the
# calling script again with --drive inside Xvfb.
demo_show() {
  if [ "${3:-}" != --headless ] && [ -n "${DISPLAY:-}" ]; then
    cd "$1"
    exec "$2"
  fi
  xvfb-run -a -s "-screen 0 1024x768x24" "$0" --drive
}

# Inside Xvfb. demo_open_window PROGRAM TITLE: starts PROGRAM in the current
# folder and waits, 30 seconds at most, for its window whose title matches
# TITLE; sets pid and window.
demo_open_window() {
  "$1" &
  pid=$!
  window=$(timeout 30 xdotool search --sync --onlyvisible --name "$2" | head -1)
  sleep 1
}

# Inside Xvfb. demo_shot_windows FILE WINDOW...: one picture of the screen
# cut to the box that holds all the WINDOWs, such as a window and the
# message box it opened (which has no picture of its own behind it).
demo_shot_windows() {
  local file=$1 left=100000 top=100000 right=0 bottom=0 X Y WIDTH HEIGHT WINDOW SCREEN
  shift
  for w in "$@"; do
    eval "$(xdotool getwindowgeometry --shell "$w")"
    ((X < left)) && left=$X
    ((Y < top)) && top=$Y
    ((X + WIDTH > right)) && right=$((X + WIDTH))
    ((Y + HEIGHT > bottom)) && bottom=$((Y + HEIGHT))
  done
  import -window root -crop "$((right - left))x$((bottom - top))+$left+$top" +repage "$file"
}

# demo_close_window: ends the program demo_open_window started.
demo_close_window() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}

# Inside Xvfb. demo_wine_session PREFIX LOADER GAME: a window manager (Wine
# waits for one whenever it shows or hides a window), the demo's own Wine
# prefix PREFIX made ready for LOADER, and GAME (a Windows path) registered
# as the game's folder; the manager and Wine end with the script. Sets
# loader for the demo_wine_* steps below.
demo_wine_session() {
  openbox >/dev/null 2>&1 &
  wm=$!
  trap 'kill $wm 2>/dev/null || true; wineserver -k 2>/dev/null || true' EXIT
  loader=$2
  export WINEPREFIX=$1 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
  "$root/scripts/wine-prefix.sh" "$loader" >/dev/null 2>&1
  demo_wine_game "$3"
}

# demo_wine_game GAME: registers GAME as the game's folder, in the 32-bit
# view of the registry, where the game's 32-bit installer writes its key.
demo_wine_game() {
  "$loader" reg add 'HKLM\Software\Infogrames\Grand Prix 4\1.00\Install Dir' /v Directory \
    /d "$1" /f /reg:32 >/dev/null 2>&1
}

# demo_wine_dpi [DPI]: the DPI of the windows started from now on, as the
# prefix's LogPixels sets it; without DPI, the prefix's own again.
demo_wine_dpi() {
  if [ -n "${1:-}" ]; then
    "$loader" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$1" /f >/dev/null 2>&1
  else
    "$loader" reg delete 'HKCU\Control Panel\Desktop' /v LogPixels /f >/dev/null 2>&1
  fi
}
