#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo need, when
# they are missing. Non-interactive; as root, or through sudo where sudo can
# run here. Where it cannot (not root, and no sudo, or a sudo that wants a
# password without a terminal to ask on), it says what to run as root and
# exits with status 1.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config
  libgtest-dev libgmock-dev libcli11-dev libjpeg62-turbo-dev nlohmann-json3-dev
  # RapidJSON's event parser reads the record of installs, which every
  # window and command reads at its start.
  rapidjson-dev
  # xxHash's XXH3, header-only: the fingerprints of the record of installs.
  libxxhash-dev
  qt6-base-dev libgl-dev
  # The windows' font is Windows' "MS Sans Serif": Liberation Sans has the
  # metrics of its stand-in, Arial. xdg-open opens a package's follow-up file.
  fonts-liberation xdg-utils
  xvfb xauth x11-apps imagemagick xdotool openbox
  mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix googletest
  # Wine's own fonts: "MS Sans Serif" and the Marlett glyphs of title bars,
  # which Wine draws in no other font the same way.
  wine wine64 wine32:i386 fonts-wine
  # The install tree's test reads the man pages as man shows them.
  man-db desktop-file-utils
)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

# The 32-bit Wine, for the i686 programs, comes from the i386 architecture.
add_i386=false
dpkg --print-foreign-architectures | grep -qx i386 || add_i386=true

as_root=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    why="not root, and there is no sudo"
  elif ! sudo -n true 2>/dev/null && [ ! -t 0 ]; then
    why="not root, and sudo wants a password with no terminal to ask on"
  else
    why=""
    as_root=(sudo)
  fi
  if [ -n "$why" ]; then
    {
      echo "$0: cannot install the missing Debian packages: $why."
      echo "Run as root, then run this again:"
      if $add_i386; then echo "  dpkg --add-architecture i386"; fi
      echo "  apt-get update"
      echo "  apt-get install -y --no-install-recommends ${missing[*]}"
    } >&2
    exit 1
  fi
fi

echo "Installing: ${missing[*]}"
# Through env: sudo would leave the variable behind.
apt_get=("${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
if $add_i386; then "${as_root[@]}" dpkg --add-architecture i386; fi
"${apt_get[@]}" update -qq
"${apt_get[@]}" install -y -qq --no-install-recommends "${missing[@]}"
