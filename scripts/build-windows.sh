#!/usr/bin/env bash
# Cross-builds everything that needs no Qt (platform, both cores, gp4mod.exe,
# the sample generators, the core and command-line test programs) for
# Windows x86_64 and i686 with Debian's mingw-w64, into build-windows-x86_64/
# and build-windows-i686/, laid out as build/. Each .exe is linked
# statically and runs alone. Extra arguments go to CMake's configure step.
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
