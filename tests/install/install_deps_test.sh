#!/usr/bin/env bash
# install_deps_test.sh SCRIPT: runs scripts/install-deps.sh as a user who
# lacks one package, on a PATH of stand-ins for the system's tools: without
# sudo, with a sudo that wants a password (no terminal), with a sudo that may
# run, and as root with nothing missing. Where it cannot install, it must
# say what to run as root and fail; where it can, it must install.
set -uo pipefail
script=$1
shims=$(mktemp -d)
trap 'rm -rf "$shims"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

ln -s "$(command -v grep)" "$shims/grep"
cat >"$shims/id" <<'EOF'
#!/bin/bash
echo "${FAKE_UID:-1000}"
EOF
# Every package installed but fonts-liberation, unless NOTHING_MISSING is set.
cat >"$shims/dpkg-query" <<'EOF'
#!/bin/bash
[ "${!#}" = fonts-liberation ] && [ -z "${NOTHING_MISSING:-}" ] && exit 1
echo "install ok installed"
EOF
cat >"$shims/dpkg" <<'EOF'
#!/bin/bash
echo i386
EOF
cat >"$shims/apt-get" <<'EOF'
#!/bin/bash
echo "apt-get $*" >>"$CALLS"
EOF
cat >"$shims/env" <<'EOF'
#!/bin/bash
echo "env $1" >>"$CALLS"
shift
exec "$@"
EOF
# A sudo whose -n (never ask) works only with SUDO_WITHOUT_PASSWORD set.
cat >"$shims/sudo.stand-in" <<'EOF'
#!/bin/bash
if [ "$1" = -n ]; then [ -n "${SUDO_WITHOUT_PASSWORD:-}" ]; exit; fi
echo "sudo" >>"$CALLS"
exec "$@"
EOF
chmod +x "$shims"/*

apt_line="  apt-get install -y --no-install-recommends fonts-liberation"
while IFS='|' read -r name sudo environment status output calls; do
    rm -f "$shims/sudo"
    : >"$shims/calls"
    [ "$sudo" = yes ] && ln -s sudo.stand-in "$shims/sudo"
    got=$(env -i PATH="$shims" CALLS="$shims/calls" $environment /bin/bash "$script" </dev/null 2>&1)
    code=$?
    [ "$code" = "$status" ] || fail "$name: exit status $code, not $status"
    [[ $got == *"$output"* ]] || fail "$name: the output lacks \"$output\": $got"
    made=$(tr '\n' ';' <"$shims/calls")
    [ "$made" = "$calls" ] || fail "$name: ran \"$made\", not \"$calls\""
done <<EOF
no sudo|no||1|$apt_line||
sudo wants a password|yes||1|$apt_line||
sudo may run|yes|SUDO_WITHOUT_PASSWORD=1|0|Installing: fonts-liberation|sudo;env DEBIAN_FRONTEND=noninteractive;apt-get update -qq;sudo;env DEBIAN_FRONTEND=noninteractive;apt-get install -y -qq --no-install-recommends fonts-liberation;
root|no|FAKE_UID=0|0|Installing: fonts-liberation|env DEBIAN_FRONTEND=noninteractive;apt-get update -qq;env DEBIAN_FRONTEND=noninteractive;apt-get install -y -qq --no-install-recommends fonts-liberation;
nothing missing|no|NOTHING_MISSING=1|0|||
EOF

[ "$failures" -eq 0 ] || exit 1
echo "install-deps.sh: every case holds"
