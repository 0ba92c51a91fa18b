#!/usr/bin/env bash
# gp4mod-man.sh GP4MOD SECTIONS OUT [PAGE...]: writes the man page of the
# program GP4MOD to OUT. Its synopsis, description, options, commands and
# exit status come from the program's --help, so that they are always the
# installed program's; SECTIONS (roff) adds what the help does not say:
# files, environment, examples. PAGE... ("packsmith(1)") are the installed
# pages that SEE ALSO names.
set -euo pipefail
gp4mod=$1
sections=$2
out=$3
shift 3
here=$(dirname "$0")
# The completion script knows how to read the commands out of the help.
source "$here/gp4mod.bash"
_gp4mod_program=$gp4mod

# One help text (on stdin) as roff. Its parts: the description (the lines
# before "Usage:"), the usage line, lists under "Name:" headings whose
# entries start two columns in, with a description from column 31 that
# later lines go on with, and paragraphs after the lists (a footer). KEEP
# names the parts to keep: description, usage, headings (of the lists),
# lists (all of them) or list:NAME (the one headed "NAME:"), footer.
help_to_roff() {
    awk -v keep="$1" '
    function esc(s) {
        gsub(/\\/, "\\e", s)
        if (s ~ /^[.'"'"']/) s = "\\&" s
        return s
    }
    # An option name: "-" as the minus sign a reader types.
    function name(s) {
        s = esc(s)
        gsub(/-/, "\\-", s)
        return "\\fB" s "\\fR"
    }
    function wanted(part) { return index(" " keep " ", " " part " ") > 0 }
    function listed() { return wanted("lists") || wanted("list:" heading) }
    function flush() {
        if (text != "" && wanted(part)) print ".PP\n" esc(text)
        text = ""
    }
    BEGIN { part = "description"; text = "" }
    /^Usage: / {
        flush()
        if (wanted("usage")) print ".PP\n" esc($0)
        part = "after usage"
        next
    }
    /^[A-Z][A-Za-z ]*:$/ && part != "description" {
        flush()
        part = "lists"
        heading = substr($0, 1, length($0) - 1)
        if (wanted("headings") && listed()) print ".PP\n\\fI" esc(heading) ":\\fR"
        next
    }
    /^$/ {
        flush()
        if (part == "lists") part = "footer"
        next
    }
    part == "lists" && /^  [^ ]/ {
        # The name ends at a run of spaces; a long one has its description
        # on the lines below.
        entry = substr($0, 3)
        description = ""
        if (match(entry, /   */)) {
            description = substr(entry, RSTART + RLENGTH)
            entry = substr(entry, 1, RSTART - 1)
        }
        first = entry
        rest = ""
        if (match(entry, / /)) {
            first = substr(entry, 1, RSTART - 1)
            rest = substr(entry, RSTART)
        }
        if (listed()) {
            print ".TP"
            print name(first) esc(rest)
            if (description != "") print esc(description)
        }
        next
    }
    part == "lists" {
        line = $0
        sub(/^ +/, "", line)
        if (listed()) print esc(line)
        next
    }
    { text = text (text == "" ? "" : " ") $0 }
    END { flush() }'
}

# Every command that has no commands of its own, with its help.
commands() {
    local sub subs
    subs=$(_gp4mod_subcommands "$@")
    if [[ -z $subs ]]; then
        printf '.SS "gp4mod %s"\n' "$*"
        "$gp4mod" "$@" --help | help_to_roff "description usage headings lists footer"
        return
    fi
    for sub in $subs; do commands "$@" "$sub"; done
}

version=$("$gp4mod" --version)
{
    # Left-aligned and unhyphenated, as names and options read best.
    printf '.TH GP4MOD 1 "" "%s" "User Commands"\n.nh\n.ad l\n' "$version"
    printf '.SH NAME\ngp4mod \\- install mods and team settings into Grand Prix 4\n'
    printf '.SH SYNOPSIS\n.B gp4mod\n[\\fIOPTIONS\\fR] \\fICOMMAND\\fR [\\fIARGUMENTS\\fR]\n'
    printf '.SH DESCRIPTION\n'
    "$gp4mod" --help | help_to_roff "description"
    printf '.SH OPTIONS\n'
    "$gp4mod" --help | help_to_roff "list:Options"
    printf '.SH COMMANDS\nEach command also takes \\fB\\-\\-version\\fR.\n'
    commands
    printf '.SH "EXIT STATUS"\n'
    "$gp4mod" --help | help_to_roff "footer" | sed 's/^Exit status: //'
    cat "$sections"
    if [[ $# -gt 0 ]]; then
        printf '.SH "SEE ALSO"\n'
        last=${!#}
        for page in "$@"; do
            printf '.BR %s (%s)%s\n' "${page%(*}" "$(sed 's/.*(\(.*\))/\1/' <<<"$page")" "$([[ $page == "$last" ]] || echo ,)"
        done
    fi
} >"$out"
