#!/usr/bin/env bash
# The main job on the built-in sample game folder, in three steps:
#   1. gp4mod installs a sample package and applies sample team settings;
#   2. packsmith opens on sample packages (the game found through a sample
#      Wine prefix);
#   3. Gridmender opens on sample settings files with a summary and picture.
# With a display the two windows open in turn for you to use (close the
# first to get the second). Without one, or with --headless, they run under
# Xvfb and leave screenshots in out/. BUILD_DIR picks another build folder.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/demo-gp4mod.sh
echo
bash scripts/demo-packsmith.sh "$@"
echo
bash scripts/demo-gridmender.sh "$@"
