#!/usr/bin/env bash
# Runs one GoogleTest program of a Windows build under Wine at DPI (96, 120,
# 144, ...): the Wine prefix's LogPixels is set for the run and taken out
# again afterwards, and GP4_TEST_DPI tells the program which DPI to expect.
#   wine-dpi-test.sh DPI LOADER PROGRAM.exe [ARGUMENTS...]
# No other program that shows windows may run meanwhile (the tests' lock
# wine_display sees to it).
set -uo pipefail
dpi=$1 loader=$2
shift 2
key='HKCU\Control Panel\Desktop'
"$loader" reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
trap '"$loader" reg delete "$key" /v LogPixels /f >/dev/null 2>&1' EXIT
GP4_TEST_DPI=$dpi "$(dirname "$0")/wine-test.sh" "$loader" "$@"
