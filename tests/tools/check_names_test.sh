#!/bin/bash
# The checkout-name check against a table of names: each bad name alone must fail it, the good
# ones together must pass, and a tree without git is skipped rather than passed or failed.
set -uo pipefail
check=$1
fails=0

bad=(
  $'x\r\ny' $'tab\tname' $'bell\x07' $'\x1f'
  'a<b' 'a>b' 'a:b' 'a"b' 'a|b' 'a?b' 'a*b' 'a\b'
  'trailing.' 'trailing ' 'folder./file' 'folder /file'
  CON prn Aux nul COM1 com9 LPT1 lpt9 'CON.txt' 'nul.tar.gz' 'aux .h' 'COM¹' 'LPT³.log' 'conin$'
  'deep/down/CON/file'
)
for name in "${bad[@]}"; do
  if printf '%s\0' "$name" | "$check" - 2>/dev/null >/dev/null; then
    printf 'accepted a bad name: %q\n' "$name"
    fails=1
  fi
done

if printf '%s\0' Dir/file dir/FILE | "$check" - >/dev/null 2>&1; then
  echo "accepted two paths that differ only in letter case"
  fails=1
fi

good=(README.md .gitignore 'docs/a b/c.txt' console CONx.txt COM0 LPT10 COM1x 'a.b.c' 'Über.txt' 'x..y'
      'Universal Audio/UAD Neve 1073(m).dll' 'con-fig' $'caf\xc3\xa9' 'a~b' 'a#b%c')
if ! printf '%s\0' "${good[@]}" | "$check" -; then
  echo "refused a good name (see above)"
  fails=1
fi

empty=$(mktemp -d)
trap 'rm -rf "$empty"' EXIT
"$check" "$empty" >/dev/null
rc=$?
[ $rc = 77 ] || { echo "a tree without git gave exit code $rc instead of 77 (skipped)"; fails=1; }

exit $fails
