#!/usr/bin/env bash
# install_test.sh BUILD: installs the build into a fresh prefix and checks
# what a Linux system finds there: the programs, the menu entries with their
# icons and file types, gp4mod's man page and its bash completion.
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
        share/mime/packages/gp4-mod-tools.xml)
fi
for file in "${expected[@]}"; do [[ -e $prefix/$file ]] || fail "$file is not installed"; done

[[ $("$prefix/bin/gp4mod" --version) == "gp4mod "* ]] || fail "the installed gp4mod does not run"

for entry in "$prefix"/share/applications/*.desktop; do
    [[ -e $entry ]] || continue
    desktop-file-validate "$entry" || fail "$entry is not a valid menu entry"
    icon=$(sed -n 's/^Icon=//p' "$entry")
    [[ -e $prefix/share/icons/hicolor/scalable/apps/$icon.svg ]] || fail "$entry names the icon $icon, not installed"
done

man=$prefix/share/man/man1/gp4mod.1
warnings=$(groff -man -ww -z "$man" 2>&1) || fail "the man page does not format"
[[ -z $warnings ]] || fail "the man page formats with warnings: $warnings"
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
folders=$(mktemp -d)
mkdir "$folders/game" "$folders/games" && touch "$folders/gamefile"
got=$(cd "$folders" && complete_words gp4mod wad extract x.wad -C ga)
rm -rf "$folders"
[[ $got == "game games" ]] || fail "completing the folder of -C offers \"$got\", not \"game games\""

[[ $failures -eq 0 ]] && echo "installed as expected"
exit $((failures > 0))
