#!/usr/bin/env bash
# Makes the Windows icons of the two windows from their Linux icons:
# data/icons/NAME.svg -> ui/win32/resources/NAME.ico, in the sizes Windows
# shows (16 to 256 pixels), each kept as a PNG inside the icon file. The
# icons are committed; run this again after an SVG changed. Needs
# rsvg-convert (Debian's librsvg2-bin) and python3.
set -euo pipefail
cd "$(dirname "$0")/.."

sizes=(16 20 24 32 40 48 64 256)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for name in packsmith gridmender; do
  pngs=()
  for size in "${sizes[@]}"; do
    rsvg-convert -w "$size" -h "$size" "data/icons/$name.svg" -o "$work/$name-$size.png"
    pngs+=("$work/$name-$size.png")
  done
  python3 - "ui/win32/resources/$name.ico" "${pngs[@]}" <<'PY'
import struct, sys
out, pngs = sys.argv[1], sys.argv[2:]
images = [open(p, 'rb').read() for p in pngs]
# ICONDIR, then one ICONDIRENTRY per image, then the images.
data = struct.pack('<HHH', 0, 1, len(images))
offset = 6 + 16 * len(images)
for png in images:
    width, height = struct.unpack('>II', png[16:24])
    data += struct.pack('<BBBBHHII', width % 256, height % 256, 0, 0, 1, 32, len(png), offset)
    offset += len(png)
open(out, 'wb').write(data + b''.join(images))
PY
  echo "ui/win32/resources/$name.ico"
done
