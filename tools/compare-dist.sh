#!/bin/bash
# compare-dist.sh FIRST_DIST SECOND_DIST
# make dist-check's last step: two dist folders made from one source hold the same release
# archive, byte for byte, and the same SHA256SUMS and manifests. The archive is the one the first
# folder's SHA256SUMS names (a dist folder may still hold archives of earlier versions).
set -euo pipefail
[ $# -eq 2 ] || { echo "usage: $0 FIRST_DIST SECOND_DIST" >&2; exit 2; }
first=$1 second=$2
fail() { echo "dist-check: $*" >&2; exit 1; }

zip=$(sed -n '1s/^[0-9a-f]\{64\}  //p' "$first/SHA256SUMS")
[ -n "$zip" ] || fail "$first/SHA256SUMS names no archive"
same=0
for file in SHA256SUMS "$zip" $(cd "$first" && ls winget/*.yaml scoop/vantorel.json); do
  if cmp "$first/$file" "$second/$file"; then
    same=$((same + 1))
  else
    failed=1
  fi
done
echo "dist-check: first build:  $(sha256sum "$first/$zip")"
echo "dist-check: second build: $(sha256sum "$second/$zip")"
[ -z "${failed:-}" ] || fail "the two builds differ (see above); unzip both and compare the entries to find where"
echo "dist-check: the two builds made the same $zip, SHA256SUMS and manifests ($same files)"
