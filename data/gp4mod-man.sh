#!/usr/bin/env bash
# gp4mod-man.sh GP4MOD OUT: writes the man page of the program GP4MOD to OUT,
# made by help2man from its --help and --version, with the --help of each
# of its commands below.
set -euo pipefail
gp4mod=$1
out=$2
here=$(dirname "$0")
# The completion script knows how to read the commands out of the help.
source "$here/gp4mod.bash"
_gp4mod_program=$gp4mod

include=$(mktemp)
trap 'rm -f "$include"' EXIT

# Help text as roff that keeps its lines: backslashes escaped, and a line
# starting with a dot or a quote not taken for a request.
as_roff() { sed -e 's/\\/\\e/g' -e "s/^[.']/\\\\\&&/"; }

# Every command that has no commands of its own, with its help.
commands() {
    local sub subs
    subs=$(_gp4mod_subcommands "$@")
    if [[ -z $subs ]]; then
        printf '.SS "gp4mod %s"\n.nf\n' "$*"
        "$gp4mod" "$@" --help | as_roff
        printf '.fi\n'
        return
    fi
    for sub in $subs; do commands "$@" "$sub"; done
}

{
    printf '[COMMANDS]\n'
    commands
    printf '[SEE ALSO]\n.BR gp4manager (1),\n.BR packsmith (1),\n.BR Gridmender (1)\n'
} >"$include"
help2man --no-info --name="install mods and team settings into Grand Prix 4" --include="$include" \
    --output="$out" "$gp4mod"
