#!/usr/bin/env bash
# The main job on the built-in sample game folder.
set -euo pipefail
cd "$(dirname "$0")/.."
echo "The demo is not built yet."
