#!/bin/bash
# check-names.sh SOURCE_DIR   - checks every name git tracks in SOURCE_DIR
# check-names.sh -            - checks the NUL-separated paths on standard input
# Fails, listing each offender, when a tracked path could not be checked out on Windows: a
# control character, one of < > : " | ? * \ , a name ending in a dot or a space, a reserved
# device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, with or without an extension), or two paths
# that differ only in letter case. A tree that is not a git checkout (a source archive) has
# nothing to check: exits 77, which CTest reports as skipped.
set -uo pipefail
LC_ALL=C
export LC_ALL
[ $# -eq 1 ] || { echo "usage: $0 SOURCE_DIR | -" >&2; exit 2; }

bad=0
complain() {
  # Names are shown quoted with their control characters visible, since those are often the fault.
  printf 'check-names: %q: %s %q\n' "$1" "$2" "$3" >&2
  bad=1
}

# Windows reserves the device names whatever follows the first dot, and ignores trailing spaces
# before it; superscript digits count as digits here.
reserved='^(CON|PRN|AUX|NUL|CONIN\$|CONOUT\$|(COM|LPT)([1-9]|¹|²|³))$'
controls=$'[\x01-\x1f]'
forbidden='[<>:"|?*\\]'

check_component() {
  local path=$1 part=$2 stem
  [[ $part =~ $controls ]] && complain "$path" "a control character in" "$part"
  [[ $part =~ $forbidden ]] && complain "$path" "one of < > : \" | ? * \\ in" "$part"
  [[ $part == *. || $part == *' ' ]] && complain "$path" "a dot or a space at the end of" "$part"
  stem=${part%%.*}
  stem=${stem%"${stem##*[! ]}"}
  [[ ${stem^^} =~ $reserved ]] && complain "$path" "a reserved device name:" "$part"
  return 0
}

check_all() {
  local path rest
  local -A seen=()
  while IFS= read -r -d '' path; do
    rest=$path
    while :; do
      check_component "$path" "${rest%%/*}"
      [[ $rest == */* ]] || break
      rest=${rest#*/}
    done
    local folded=${path^^}
    if [[ -n ${seen[$folded]+x} ]]; then
      complain "$path" "differs only in letter case from" "${seen[$folded]}"
    else
      seen[$folded]=$path
    fi
  done
}

if [ "$1" = - ]; then
  check_all
else
  if ! command -v git >/dev/null || ! git -C "$1" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    echo "check-names: $1 is not a git checkout; nothing to check (skipped)"
    exit 77
  fi
  check_all < <(git -C "$1" ls-files -z)
fi
[ $bad = 0 ] && echo "check-names: every name can be checked out on Windows"
exit $bad
