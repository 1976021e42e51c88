#!/bin/bash
# find-mv.sh KEYS_FILE REMOVAL_DIR VST3_FOLDER VST2_FOLDER AAX_FOLDER
# The same moves as a clean-up, the way a shell script would do them: find lists each folder,
# and every item whose key is in KEYS_FILE gets its own mkdir -p and mv -n.
set -eu
declare -A moving
while IFS= read -r key; do moving[$key]=1; done <"$1"
removal=$2
formats=("VST3 .vst3 d $3" "VST .dll f $4" "AAX .aaxplugin d $5")
for format in "${formats[@]}"; do
  read -r tag ext type root <<<"$format"
  mapfile -d '' items < <(find "$root" -type "$type" -iname "*$ext" -print0)
  for src in "${items[@]}"; do
    name=${src##*/}
    key=${name%.*}
    [ -n "${moving[$key]:-}" ] || continue
    dst="$removal/$tag/Universal Audio/${src#"$root"/}"
    mkdir -p "${dst%/*}"
    mv -n "$src" "$dst"
  done
done
