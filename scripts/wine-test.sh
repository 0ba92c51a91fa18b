#!/usr/bin/env bash
# Runs one GoogleTest program of a Windows build under Wine:
#   wine-test.sh LOADER PROGRAM.exe [ARGUMENTS...]
# Wine's exit status does not show a program that failed to start (a missing
# DLL, a bad import), so a run passes only when the program also wrote its
# XML report and printed GoogleTest's closing "[  PASSED  ]" line.
set -uo pipefail
loader=$1 program=$2
shift 2

cd "$(dirname "$program")"
name=$(basename "$program" .exe)
report=$name.report.xml
log=$name.log
rm -f "$report"
"$loader" "./$name.exe" --gtest_output="xml:$report" "$@" 2>&1 | tee "$log"
status=${PIPESTATUS[0]}

if [ ! -s "$report" ] || ! grep -q '^\[  PASSED  \]' "$log"; then
  echo "$program did not run to its end under $loader (exit status $status)" >&2
  exit 1
fi
exit "$status"
