#!/bin/bash
# check-dist.sh DIST_DIR VERSION SOURCE_DIR OBJDUMP WORK_DIR
# Checks the release archive as a user receives it: DIST_DIR/SHA256SUMS vouches for
# vantorel-VERSION-win64.zip, the archive holds exactly the two programs and the four documents
# (the documents as they are in SOURCE_DIR), the programs are stripped and import system DLLs
# only, and the unpacked vantorel-cli.exe starts under Wine and tells VERSION.
# Needs unzip, sha256sum and the MinGW objdump; runs inside wine-session.sh (WINEPREFIX set).
set -euo pipefail
[ $# -eq 5 ] || { echo "usage: $0 DIST_DIR VERSION SOURCE_DIR OBJDUMP WORK_DIR" >&2; exit 2; }
dist=$1 version=$2 source=$3 objdump=$4 work=$5
tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
zip=vantorel-$version-win64.zip
fail() { echo "check-dist: $*" >&2; exit 1; }

[ -f "$dist/$zip" ] || fail "$dist/$zip does not exist"
[ "$(wc -l < "$dist/SHA256SUMS")" = 1 ] && grep -q "  $zip\$" "$dist/SHA256SUMS" ||
  fail "SHA256SUMS does not list $zip alone: $(cat "$dist/SHA256SUMS")"
(cd "$dist" && sha256sum --check --strict SHA256SUMS) || fail "the checksum of $zip does not match"

expected=$(printf '%s\n' CHANGELOG.md LICENSE README.md cli/README.md vantorel-cli.exe vantorel.exe)
listed=$(unzip -Z1 "$dist/$zip" | LC_ALL=C sort)
[ "$listed" = "$expected" ] || fail "$zip holds"$'\n'"$listed"$'\n'"instead of"$'\n'"$expected"

rm -rf "$work"
mkdir -p "$work"
unzip -q "$dist/$zip" -d "$work/unpacked"
for doc in CHANGELOG.md LICENSE README.md cli/README.md; do
  cmp -s "$source/$doc" "$work/unpacked/$doc" || fail "$doc in the archive differs from the source tree's"
done

# The system DLLs, the same list as the exe test's.
[ -f "$tools/system-dlls.txt" ] || fail "$tools/system-dlls.txt does not exist"
system=" $(grep -v '^#' "$tools/system-dlls.txt" | tr '\n' ' ') "
[ "$system" != "  " ] || fail "$tools/system-dlls.txt lists no DLL"
for exe in vantorel.exe vantorel-cli.exe; do
  headers=$("$objdump" -p -h "$work/unpacked/$exe") || fail "$exe is not a PE file"
  dlls=$(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr 'A-Z' 'a-z')
  [ -n "$dlls" ] || fail "$exe imports no DLL at all, so its import table was not read"
  for dll in $dlls; do
    [[ "$system" == *" $dll "* ]] || fail "$exe imports $dll, which is not a system DLL"
  done
  ! grep -q ' \.debug_' <<<"$headers" || fail "$exe has debug sections"
  [ -z "$("$objdump" -t "$work/unpacked/$exe" | sed -n '/^\[/p')" ] || fail "$exe has a symbol table"
done

# Started from the unpacked folder, as a user would, so that it finds nothing of the build.
out=$(cd "$work/unpacked" && "$tools/wine-run.sh" ./vantorel-cli.exe --version 2>&1) ||
  fail "vantorel-cli.exe --version failed: $out"
out=${out//$'\r'/}
[[ "$out" == "$version" || "$out" == *" $version" ]] || fail "vantorel-cli.exe --version says \"$out\", not $version"
echo "check-dist: $zip holds the six files, its checksum matches, and vantorel-cli.exe tells $version"
