#!/usr/bin/env bash
# sample-prefix.sh PREFIX GAME: makes a Wine prefix whose registry names the
# folder GAME as the game's install folder, the way a Windows program sees
# it: through drive Z:, which Wine maps to the root folder (backslashes
# doubled in the hive).
set -euo pipefail
prefix=$1
game=$2
mkdir -p "$prefix/dosdevices"
ln -sfn / "$prefix/dosdevices/z:"
cat >"$prefix/system.reg" <<HIVE
WINE REGISTRY Version 2
;; All keys relative to \\\\Machine

[Software\\\\Infogrames\\\\Grand Prix 4\\\\1.00\\\\Install Dir] 1700000000
"Directory"="Z:${game//\//\\\\}"
HIVE
