#!/bin/sh
# Installs what the build, the tests and the demo need, and only what is missing.
# Non-interactive and idempotent: a second run installs nothing.
# Packages given as arguments are needed too (make fuzz adds clang and its fuzzer runtime).
set -eu
need=""
for p in cmake make unzip g++ googletest libgtest-dev nlohmann-json3-dev g++-mingw-w64-x86-64 \
         wine wine64 xvfb xdotool imagemagick qrencode zbar-tools openbox \
         ccache libcli11-dev zip python3 python3-yaml libxml2-utils "$@"; do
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
