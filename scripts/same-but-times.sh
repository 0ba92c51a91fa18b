# Sourced by the scripts that compare what two builds left; never run on
# its own. same_but_times A B RECORD: true when the folders A and B hold the
# same files byte for byte, all but the times the record of what is
# installed keeps (RECORD, its path below each: when each run ran, when a
# kept original was last written) and the checks that cover them; the
# differences are printed otherwise.
untimed() { sed -E 's/"(when|check)": "[^"]*"/"\1": ""/; s/"modified": [0-9]+/"modified": 0/' "$1"; }
same_but_times() {
  local a=$1 b=$2 record=$3
  diff -r -x "$(basename "$record")" "$a" "$b" || return 1
  if [[ -e $a/$record || -e $b/$record ]]; then
    diff <(untimed "$a/$record") <(untimed "$b/$record") || return 1
  fi
}
