# Bash completion for gp4mod. The commands and options come from gp4mod's
# own --help, so they are always those of the installed program.

# The entries of one section ("Subcommands:", "Options:") of a help text:
# the lines that start a name; a description's later lines stand further in.
_gp4mod_section() {
    local section=$1 line inside=
    while IFS= read -r line; do
        if [[ $line == "$section" ]]; then
            inside=1
        elif [[ -n $inside ]]; then
            [[ -z $line ]] && break
            [[ $line == "  "[^\ ]* ]] && printf '%s\n' "$line"
        fi
    done
    return 0
}

# The subcommands of the command "gp4mod $*".
_gp4mod_subcommands() {
    "${_gp4mod_program:-gp4mod}" "$@" --help 2>/dev/null | _gp4mod_section "Subcommands:" |
        while read -r name _; do printf '%s\n' "$name"; done
}

# The options of the command "gp4mod $*", one name a line, with a second
# word "value" for those that take one.
_gp4mod_options() {
    "${_gp4mod_program:-gp4mod}" "$@" --help 2>/dev/null | _gp4mod_section "Options:" |
        while read -r names kind _; do
            local name takes=
            [[ $names == -* ]] || continue
            [[ $kind == TEXT* ]] && takes=" value"
            IFS=, read -ra names <<<"$names"
            for name in "${names[@]}"; do printf '%s%s\n' "$name" "$takes"; done
        done
}

_gp4mod() {
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD-1]}
    local _gp4mod_program=${COMP_WORDS[0]}
    local path=() word i
    # The command words so far: each must be a subcommand of the ones before.
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        [[ $word == -* ]] && continue
        if _gp4mod_subcommands "${path[@]}" | grep -qxF -- "$word"; then path+=("$word"); fi
    done

    # A file or folder is completed by bash itself, as for any command:
    # names with spaces or accents, quotes, "~".
    if [[ $prev == -* ]] && _gp4mod_options "${path[@]}" | grep -qxF -- "$prev value"; then
        case $prev in
        -C | --folder | --game) compopt -o dirnames ;;
        *) compopt -o default ;;
        esac
        COMPREPLY=()
        return
    fi
    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$(_gp4mod_options "${path[@]}" | while read -r name _; do echo "$name"; done)" -- "$cur")
        return
    fi
    local subcommands
    subcommands=$(_gp4mod_subcommands "${path[@]}")
    if [[ -n $subcommands ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$subcommands" -- "$cur")
    else
        compopt -o default
        COMPREPLY=()
    fi
}

complete -F _gp4mod gp4mod
