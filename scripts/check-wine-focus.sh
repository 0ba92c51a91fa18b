#!/usr/bin/env bash
# packsmith.exe and Gridmender.exe get the keyboard's focus from the window
# manager under Wine, as a player's keys find them: when they open, and
# again when a message box of theirs has been closed. The keys go to the X
# server, as the keyboard sends them.
#   check-wine-focus.sh LINUX_BUILD WINDOWS_BUILD LOADER
# The caller provides the Wine prefix (WINEPREFIX) and an X server with a
# window manager (DISPLAY).
set -euo pipefail
linux=$1 windows=$2 loader=$3

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill "$pid" 2>/dev/null; rm -rf "$work"' EXIT

fail() {
  echo "check-wine-focus: $*" >&2
  exit 1
}

# The X window shown with the title TITLE (a pattern), other than the
# program's window, within a minute.
window_named() {
  for _ in $(seq 600); do
    for found in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
      [ "$found" != "${window:-}" ] && { echo "$found"; return 0; }
    done
    sleep 0.1
  done
  return 1
}

# Waits up to five seconds until WINDOW has the X focus.
expect_focus() {
  local window=$1 what=$2
  for _ in $(seq 50); do
    [ "$(xdotool getwindowfocus)" = "$window" ] && return 0
    sleep 0.1
  done
  fail "$what: the keyboard's focus is not in the window ($(xdotool getwindowfocus getwindowname 2>&1))"
}

# The program's window, once it opened and has the focus.
start() {
  local program=$1 title=$2
  "$loader" "$program" >"$work/program.log" 2>&1 &
  pid=$!
  window=
  window=$(window_named "$title") || fail "$program: no window $title"
  expect_focus "$window" "$(basename "$program") at start"
}

stop() {
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  pid=
}

# packsmith: the first package names a source that is missing, so that
# picking it shows a message box.
mkdir -p "$work/packages" "$work/settings"
cd "$work/packages"
echo beta >b.tex
"$linux/cli/gp4mod" package create -o a.wii --title Alpha --author "" --target cars.wad missing.tex=missing.tex \
  >/dev/null 2>&1
"$linux/cli/gp4mod" package create -o b.wii --title Beta --author "" --target cars.wad b.tex=b.tex >/dev/null
start "$windows/apps/packsmith/packsmith.exe" '^Packsmith$'
xdotool key Down
for _ in $(seq 50); do [ "$(xdotool getwindowname "$window")" = Alpha ] && break; sleep 0.1; done
[ "$(xdotool getwindowname "$window")" = Alpha ] || fail "packsmith.exe: Down picked no package"
box=$(window_named '^Packsmith$') || fail "packsmith.exe: no box for the missing source"
expect_focus "$box" "packsmith.exe's box"
xdotool key Return
expect_focus "$window" "packsmith.exe after its box"
stop

# Gridmender: Install without the game found ends in the error box.
cd "$work/settings"
"$linux/samples/make_sample_settings" . >/dev/null
start "$windows/apps/gridmender/Gridmender.exe" '^Gridmender 2.3$'
xdotool key Tab Tab Return
box=$(window_named '^Gridmender 2.3$') || fail "Gridmender.exe: Install showed no box"
expect_focus "$box" "Gridmender.exe's box"
xdotool key Return
expect_focus "$window" "Gridmender.exe after its box"
stop
echo "$windows: both windows have the keyboard's focus at start and after a box"
