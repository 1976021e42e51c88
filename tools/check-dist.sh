#!/bin/bash
# check-dist.sh DIST_DIR VERSION SOURCE_DIR OBJDUMP WORK_DIR EPOCH_FILE BUILD_DIR
# Checks the release archive as a user receives it: DIST_DIR/SHA256SUMS vouches for
# vantorel-VERSION-win64.zip, the archive holds exactly the two programs and the four documents
# (the documents as they are in SOURCE_DIR), the programs are stripped and import system DLLs
# only, and the unpacked vantorel-cli.exe starts under Wine and tells VERSION.
# What would make two builds of one commit differ is checked too: every entry is dated and each
# program stamped with the source's time (EPOCH_FILE, written by the dist target), and neither
# program holds the path of SOURCE_DIR or BUILD_DIR. (make dist-check compares two whole builds.)
# Needs unzip, zipinfo, sha256sum and the MinGW objdump; runs inside wine-session.sh (WINEPREFIX set).
set -euo pipefail
[ $# -eq 7 ] || { echo "usage: $0 DIST_DIR VERSION SOURCE_DIR OBJDUMP WORK_DIR EPOCH_FILE BUILD_DIR" >&2; exit 2; }
dist=$1 version=$2 source=$3 objdump=$4 work=$5 epoch_file=$6 build=$7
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

# What every Windows since 8.1 ships in its system folder (as in the exe test); the compiler's
# C and C++ runtimes are linked in.
system=" advapi32.dll comctl32.dll comdlg32.dll gdi32.dll kernel32.dll msvcrt.dll ole32.dll \
oleaut32.dll shell32.dll shlwapi.dll user32.dll uxtheme.dll version.dll windowscodecs.dll "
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

epoch=$(cat "$epoch_file")
[[ "$epoch" =~ ^[0-9]+$ ]] || fail "$epoch_file holds no time: \"$epoch\""
# Entries carry two-second steps from 1980 on; the dist target dates them at the even second.
entry_time=$(TZ=UTC0 date -d "@$(( epoch < 315532800 ? 315532800 : epoch - epoch % 2 ))" +%Y%m%d.%H%M%S)
# zipinfo -T: permissions, version, system, size, type, method, yyyymmdd.hhmmss, name.
times=$(TZ=UTC0 zipinfo -T "$dist/$zip" | awk '$1 ~ /^[-dl]/ { print $7 }' | sort -u)
[ "$times" = "$entry_time" ] || fail "the entries of $zip are dated"$'\n'"$times"$'\n'"not all $entry_time"
# Extra fields carry the builder's user and group ids and exact file times.
extras=$(zipinfo -v "$dist/$zip" | sed -n 's/^ *length of extra field: *//p' | sort -u)
[ "$extras" = "0 bytes" ] || fail "entries of $zip have extra fields (builder's ids or times): $extras"
for exe in vantorel.exe vantorel-cli.exe; do
  # The COFF header follows the "PE\0\0" at the offset stored at 0x3c; its time stamp is 8 bytes in.
  pe=$(od -An -tu4 --endian=little -j 60 -N 4 "$work/unpacked/$exe" | tr -d ' ')
  stamp=$(od -An -tu4 --endian=little -j $((pe + 8)) -N 4 "$work/unpacked/$exe" | tr -d ' ')
  [ "$stamp" = "$epoch" ] || fail "$exe is stamped $stamp, not with the source's time $epoch"
  for path in "$source" "$build"; do
    ! grep -qF "$path" "$work/unpacked/$exe" || fail "$exe holds the build machine's path $path"
  done
done

# Started from the unpacked folder, as a user would, so that it finds nothing of the build.
out=$(cd "$work/unpacked" && "$tools/wine-run.sh" ./vantorel-cli.exe --version 2>&1) ||
  fail "vantorel-cli.exe --version failed: $out"
out=${out//$'\r'/}
[[ "$out" == "$version" || "$out" == *" $version" ]] || fail "vantorel-cli.exe --version says \"$out\", not $version"
echo "check-dist: $zip holds the six files dated $entry_time, its checksum matches, the programs are stamped $epoch, and vantorel-cli.exe tells $version"
