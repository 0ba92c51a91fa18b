#!/usr/bin/env bash
# The fault sweep: every input/output call of gp4mod's runs that change a
# game folder made to fail, or the run killed before it, one at a time, and
# the command run again as a player would; each outcome held against a clean
# run's. Prints, per run, the calls, the runs, and what went wrong (archives
# lost, broken, false successes); exits with 1 when an archive was lost or
# broken, a run said it had done its job when it had not, or a file outside
# the game folder changed. Linux only, a minute or so; not part of the test
# command.
#   fault-sweep.sh [SCENARIO...]   (names as it prints them; all by default)
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --preset default >/dev/null
cmake --build build -j "$(nproc)" --target fault_sweep
exec build/tests/faults/fault_sweep "$@"
