#!/usr/bin/env bash
# Makes the Wine prefix named by WINEPREFIX ready for the programs and their
# tests: wineboot with LOADER (default /usr/lib/wine/wine64), then Wine's own
# fonts (fonts-wine: "MS Sans Serif", Tahoma, the Marlett glyphs of title
# bars) linked into the prefix's Fonts folder, the one place this Wine looks
# for them; without them it draws in whatever fonts the machine has.
#   wine-prefix.sh [LOADER]
set -euo pipefail
loader=${1:-/usr/lib/wine/wine64}
"$loader" wineboot --init
fonts=$WINEPREFIX/drive_c/windows/Fonts
mkdir -p "$fonts"
for font in /usr/share/wine/fonts/*; do
  [ -e "$fonts/$(basename "$font")" ] || ln -s "$font" "$fonts/"
done
