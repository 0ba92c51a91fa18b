#!/usr/bin/env bash
# The test command: installs what it needs, then builds and runs the whole
# suite as a normal build and under AddressSanitizer and
# UndefinedBehaviorSanitizer, then cross-builds the Windows programs and runs
# their suites under Wine (x86_64 under wine64, i686 under the 32-bit
# loader), headless on an X server of their own, in a throwaway Wine prefix,
# and checks that gp4mod.exe leaves the same bytes as the Linux build, that
# the game folder's lock holds between the two, and that the windows get the
# keyboard's focus from the window manager.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# run_suite PRESET DIR: configures DIR by the preset of CMakePresets.json (the
# demo builds build/ by the same one), builds it and runs its tests.
run_suite() {
  local preset=$1 dir=$2
  echo "== $dir: configure and build"
  cmake --preset "$preset" >/dev/null
  cmake --build "$dir" -j "$jobs"
  echo "== $dir: tests"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
}

run_wine_suites() {
  scripts/build-windows.sh
  WINEPREFIX=$(mktemp -d)
  export WINEPREFIX WINEARCH=win64 WINEDEBUG=fixme-all WINEDLLOVERRIDES="mscoree,mshtml="
  # Wine turns file names into bytes by the locale's character set: under the
  # bare C locale of a fresh system an accented name has none. C.UTF-8 is
  # built into every glibc, so no machine lacks it.
  export LC_ALL=C.UTF-8
  unset DISPLAY WAYLAND_DISPLAY
  # The window tests need a display: an X server of the run's own, with a
  # window manager, which Wine waits for whenever it shows or hides a window.
  local display_file
  display_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
  local xvfb=$!
  while [ ! -s "$display_file" ]; do sleep 0.1; done
  export DISPLAY=:$(cat "$display_file")
  rm -f "$display_file"
  openbox >/dev/null 2>&1 &
  local wm=$!
  trap 'wineserver -k 2>/dev/null || true; kill '"$wm $xvfb"' 2>/dev/null || true; rm -rf "$WINEPREFIX"' EXIT
  echo "== Wine prefix $WINEPREFIX, display $DISPLAY"
  # One server for the whole run, so that each program starts fast.
  wineserver -p
  scripts/wine-prefix.sh
  for arch in x86_64 i686; do
    local dir=build-windows-$arch loader
    loader=$(sed -n 's/^GP4_WINE:FILEPATH=//p' "$dir/CMakeCache.txt")
    echo "== $dir: tests under $loader"
    # Without address randomisation: now and then a randomised layout takes
    # the place Wine keeps for a new process's shared data, and that process
    # never starts ("failed to map the shared user data").
    setarch "$(uname -m)" -R ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300
    setarch "$(uname -m)" -R scripts/compare-windows-runs.sh "$PWD/build" "$PWD/$dir" "$loader"
    setarch "$(uname -m)" -R scripts/check-wine-lock.sh "$PWD/build" "$PWD/$dir" "$loader"
    setarch "$(uname -m)" -R scripts/check-wine-focus.sh "$PWD/build" "$PWD/$dir" "$loader"
  done
}

run_suite default build
run_suite sanitize build-asan
run_wine_suites
