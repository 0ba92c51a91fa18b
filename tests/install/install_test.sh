#!/usr/bin/env bash
# install_test.sh BUILD: installs the build into a fresh prefix and checks
# what a Linux system finds there: the programs, the menu entries with their
# icons and file types, the man pages and gp4mod's bash completion.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAILED: $*"; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >/dev/null

expected=(bin/gp4mod share/bash-completion/completions/gp4mod share/man/man1/gp4mod.1)
if [[ -x $build/apps/packsmith/packsmith ]]; then
    expected+=(bin/packsmith bin/Gridmender share/applications/packsmith.desktop share/applications/gridmender.desktop
        share/icons/hicolor/scalable/apps/packsmith.svg share/icons/hicolor/scalable/apps/gridmender.svg
        share/mime/packages/gp4-mod-tools.xml share/man/man1/packsmith.1 share/man/man1/Gridmender.1
        bin/gp4manager share/applications/gp4manager.desktop share/icons/hicolor/scalable/apps/gp4manager.svg
        share/man/man1/gp4manager.1)
fi
for file in "${expected[@]}"; do [[ -e $prefix/$file ]] || fail "$file is not installed"; done

[[ $("$prefix/bin/gp4mod" --version) == "gp4mod "* ]] || fail "the installed gp4mod does not run"

for entry in "$prefix"/share/applications/*.desktop; do
    [[ -e $entry ]] || continue
    desktop-file-validate "$entry" || fail "$entry is not a valid menu entry"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [[ -e $prefix/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "$entry names the icon $icon, not installed"
done

# Each page as man shows it at 80 columns: no line wider, the sections a
# reader looks for, and SEE ALSO naming only pages that are installed.
export LC_ALL=C.UTF-8
for man in "$prefix"/share/man/man1/*.1; do
    page=$(basename "$man")
    warnings=$(groff -man -ww -z "$man" 2>&1) || fail "$page does not format"
    [[ -z $warnings ]] || fail "$page formats with warnings: $warnings"
    shown=$(MANWIDTH=80 MAN_KEEP_FORMATTING= man -l "$man" 2>&1) || fail "man cannot show $page"
    while IFS= read -r line; do
        ((${#line} <= 80)) || fail "$page has a line of ${#line} columns: $line"
    done <<<"$shown"
    for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" FILES ENVIRONMENT EXAMPLES "SEE ALSO"; do
        grep -qx "$section" <<<"$shown" || fail "$page has no $section section"
    done
    # The section's own lines stand indented; the page's footer does not.
    for named in $(sed -n '/^SEE ALSO$/,$p' <<<"$shown" | grep '^ ' | grep -o '[A-Za-z0-9_-]*([0-9])'); do
        section=${named#*(}
        section=${section%)}
        [[ -e $prefix/share/man/man$section/${named%(*}.$section ]] || fail "$page names $named, which is not installed"
    done
done
man=$prefix/share/man/man1/gp4mod.1
for command in "gp4mod install" "gp4mod wad extract" "gp4mod wad diff" "gp4mod save fix"; do
    grep -qF ".SS \"$command\"" "$man" || fail "the man page has no section for $command"
done

# Completion: the words typed, with the word being completed last, and the
# words offered.
complete_words() {
    PATH=$prefix/bin:$PATH bash -c '
        source "$1"; shift
        COMP_WORDS=("$@"); COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
        _gp4mod; echo "${COMPREPLY[*]}"' _ "$prefix/share/bash-completion/completions/gp4mod" "$@"
}
cases=(
    "gp4mod|install installed uninstall apply wad package car save restore snapshot"
    "gp4mod uninstall --d|--dry-run"
    "gp4mod wa|wad"
    "gp4mod wad e|extract"
    "gp4mod wad extract game.wad --f|--folder"
    "gp4mod install --d|--dry-run"
    "gp4mod --v|--version"
    "gp4mod save f|fix"
    "gp4mod restore --o|--original"
)
for c in "${cases[@]}"; do
    read -ra words <<<"${c%%|*}"
    [[ ${c%%|*} == gp4mod ]] && words+=("")
    got=$(complete_words "${words[@]}")
    [[ $got == "${c#*|}" ]] || fail "completing \"${c%%|*}\" offers \"$got\", not \"${c#*|}\""
done
# File names as bash completes them itself, typed into an interactive bash
# on a terminal: each line, a Tab, then Ctrl-A and a printf that shows the
# words the line then holds, one each between < and >.
typed_line() {
    local folder=$1 line=$2
    (cd "$folder" && printf '%s\t\001printf "<%%s>\\n" \nexit\n' "$line" |
        PATH=$prefix/bin:$PATH HOME=$folder INPUTRC=/dev/null HISTFILE=/dev/null \
            timeout 30 script -qec "bash --rcfile $prefix/share/bash-completion/completions/gp4mod -i" /dev/null) |
        tr -d '\r' | grep -a '^<.*>$' | tail -1
}
folder=$(mktemp -d)
mkdir -p "$folder/mods/Pack Été" "$folder/mods/Paris" "$folder/games" "$folder/wad"
touch "$folder/mods/Pack Été/blue.wii" "$folder/mods/Été.wii" "$folder/gamefile"
typed=(
    "gp4mod install mods/Pac|<mods/Pack Été/>"
    "gp4mod install mods/Pack\\ |<mods/Pack Été/>"
    "gp4mod install 'mods/Pack Été/b|<mods/Pack Été/blue.wii>"
    "gp4mod install \"mods/Pack |<mods/Pack Été/>"
    "gp4mod install mods/Ét|<mods/Été.wii>"
    "gp4mod wad extract x.wad -C ga|<games/>"
    "gp4mod install --game ga|<games/>"
    "gp4mod wa|<wad>"
)
for c in "${typed[@]}"; do
    got=$(typed_line "$folder" "${c%%|*}")
    [[ $got == "${c#*|}" ]] || fail "typing \"${c%%|*}\" and Tab gives \"$got\", not \"${c#*|}\""
done
rm -rf "$folder"

[[ $failures -eq 0 ]] && echo "installed as expected"
exit $((failures > 0))
