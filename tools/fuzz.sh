#!/bin/sh
# tools/fuzz.sh BUILD SECONDS - runs each libFuzzer program in BUILD/fuzz for SECONDS, from its
# seed corpus (tests/fuzz/corpus/NAME) with its dictionary (tests/fuzz/NAME.dict).
# New inputs go to BUILD/fuzz-corpus/NAME, a failing input to BUILD/fuzz-findings/; the seed
# corpus in the tree is only read. Prints each run's last status line and final figures, and
# fails when any target found something.
set -eu
build=$1
seconds=$2
src=$(cd "$(dirname "$0")/../tests/fuzz" && pwd)
mkdir -p "$build/fuzz-findings"
status=0
found=0
for exe in "$build"/fuzz/*_fuzz; do
  [ -x "$exe" ] || continue
  found=1
  name=$(basename "$exe" _fuzz)
  mkdir -p "$build/fuzz-corpus/$name"
  log="$build/fuzz-$name.log"
  echo "== $name: ${seconds} s"
  # -max_len keeps the long seeds (the deep nesting) from slowing every run; they are replayed
  # whole by the corpus test of the ordinary build.
  if "$exe" "$build/fuzz-corpus/$name" "$src/corpus/$name" -dict="$src/$name.dict" \
       -max_total_time="$seconds" -max_len=4096 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
       -artifact_prefix="$build/fuzz-findings/$name-" >"$log" 2>&1; then
    :
  else
    status=1
    echo "   FOUND a failing input; see $log and $build/fuzz-findings/"
  fi
  grep -E '^#[0-9]+.*(INITED|DONE)|^Done|^stat::(number_of_executed_units|average_exec_per_sec|peak_rss_mb)|^==[0-9]+==ERROR|property does not hold' "$log" | sed 's/^/   /'
done
[ "$found" = 1 ] || { echo "no fuzz programs in $build/fuzz" >&2; exit 1; }
exit $status
