#!/usr/bin/env bash
# Cross-builds the Windows programs (gp4mod.exe, and packsmith.exe,
# Gridmender.exe and gp4manager.exe over the system's own controls), the
# sample generators and the test programs for Windows x86_64 and i686 with
# Debian's mingw-w64, into build-windows-x86_64/ and build-windows-i686/,
# laid out as build/. Each .exe is linked statically and runs alone. The four
# programs and a short README.txt for players are packed into
# dist/gp4-mod-tools-windows-ARCH.zip.
# Extra arguments go to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh

for arch in x86_64 i686; do
  dir=build-windows-$arch
  echo "== $dir: configure and build"
  cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE="cmake/toolchains/mingw-w64-$arch.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DGP4_WERROR=ON "$@" >/dev/null
  cmake --build "$dir" -j "$(nproc)"
done

# The players' archives: the four programs and the README, with the line
# ends Windows' editors expect.
mkdir -p dist
for arch in x86_64 i686; do
  dir=build-windows-$arch
  stage=$(mktemp -d)
  cp "$dir/cli/gp4mod.exe" "$dir/apps/packsmith/packsmith.exe" "$dir/apps/gridmender/Gridmender.exe" \
    "$dir/apps/gp4manager/gp4manager.exe" "$stage/"
  sed 's/$/\r/' docs/README-windows.txt >"$stage/README.txt"
  archive=$PWD/dist/gp4-mod-tools-windows-$arch.zip
  rm -f "$archive"
  (cd "$stage" && cmake -E tar cf "$archive" --format=zip gp4mod.exe packsmith.exe Gridmender.exe gp4manager.exe \
    README.txt)
  rm -rf "$stage"
  echo "== $archive"
done
