#!/bin/sh
# install-deps.sh [bench]
# Installs what the build, the tests and the demo need, and only what is missing; with "bench",
# what the native benchmarks need instead (make bench).
# Non-interactive and idempotent: a second run installs nothing.
set -eu
packages="cmake make g++ googletest libgtest-dev nlohmann-json3-dev g++-mingw-w64-x86-64 \
          wine wine64 xvfb xdotool imagemagick qrencode zbar-tools openbox ccache libcli11-dev"
if [ "${1:-}" = bench ]; then
  packages="cmake make g++ nlohmann-json3-dev ccache libcli11-dev libbenchmark-dev gnuplot-nox"
fi
need=""
for p in $packages; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "ok installed" || need="$need $p"
done
[ -z "$need" ] && exit 0
echo "Installing:$need"
SUDO=""; [ "$(id -u)" = 0 ] || SUDO="sudo"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# openbox without its recommends: those pull in a whole desktop.
$SUDO apt-get install -y -q --no-install-recommends openbox
$SUDO apt-get install -y -q $(echo "$need" | sed 's/ openbox//')
