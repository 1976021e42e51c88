#!/bin/bash
# wine-session.sh PREFIX_DIR [--no-display | --use-display] -- COMMAND...
# Runs COMMAND with a private Wine prefix, a persistent warmed-up wineserver and, unless
# --no-display, a private Xvfb display with openbox (--use-display keeps the caller's $DISPLAY
# instead). Everything it starts is stopped on exit.
#
# The prefix is made safe before anything runs in it: the Desktop and Documents folders that
# Wine links to $HOME become real folders, so no test or demo can ever touch the home folder.
# Drive D: is a folder on another file system (/dev/shm), so moves across volumes are tested.
set -euo pipefail
prefix=$(realpath -m "$1"); shift
display=1
if [ "${1:-}" = "--no-display" ]; then display=0; shift; fi
if [ "${1:-}" = "--use-display" ]; then
  [ -n "${DISPLAY:-}" ] || { echo "wine-session: --use-display needs DISPLAY" >&2; exit 1; }
  display=2; shift
fi
[ "${1:-}" = "--" ] && shift

export WINEPREFIX="$prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
# The wineserver keeps its socket under TMPDIR; overlapping runs must not share one.
TMPDIR=$(mktemp -d /tmp/vantorel-wine.XXXXXX); export TMPDIR

pids=()
cleanup() {
  wineserver -k >/dev/null 2>&1 || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$TMPDIR"
}
trap cleanup EXIT

if [ "$display" = 1 ]; then
  exec 3>"$TMPDIR/display"
  # VANTOREL_SCREEN (WIDTHxHEIGHT) gives the display another size, as a screenshot needs it.
  Xvfb -displayfd 3 -screen 0 "${VANTOREL_SCREEN:-1600x1200}x24" -nolisten tcp >/dev/null 2>&1 & pids+=($!)
  for _ in $(seq 100); do [ -s "$TMPDIR/display" ] && break; sleep 0.1; done
  [ -s "$TMPDIR/display" ] || { echo "wine-session: Xvfb did not start" >&2; exit 1; }
  export DISPLAY=":$(head -n1 "$TMPDIR/display")"
  # Alt+Space opens the program's system menu, as on Windows, not the window manager's menu.
  openbox_rc=/etc/xdg/openbox/rc.xml
  if [ -f "$openbox_rc" ]; then
    sed '/<keybind key="A-space">/,/<\/keybind>/d' "$openbox_rc" >"$TMPDIR/openbox-rc.xml"
    openbox --config-file "$TMPDIR/openbox-rc.xml" >/dev/null 2>&1 & pids+=($!)
  else
    openbox >/dev/null 2>&1 & pids+=($!)
  fi
elif [ "$display" = 0 ]; then
  unset DISPLAY
fi

other_volume=/dev/shm/vantorel-d-$(echo "$prefix" | md5sum | cut -c1-8)
if [ ! -f "$prefix/system.reg" ]; then
  mkdir -p "$prefix"
  wineboot -i >/dev/null 2>&1
  wineserver -w
  u="$prefix/drive_c/users/$(id -un)"
  for d in Desktop Documents Downloads Music Pictures Videos; do
    if [ -L "$u/$d" ] || [ ! -e "$u/$d" ]; then rm -f "$u/$d"; mkdir -p "$u/$d"; fi
  done
  wine reg add 'HKCU\Software\Wine\WineDbg' /v ShowCrashDialog /t REG_DWORD /d 0 /f >/dev/null 2>&1
  wineserver -w
fi
# Drive links must exist before the server starts.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  mkdir -p "$other_volume"
  ln -sfn "$other_volume" "$prefix/dosdevices/d:"
fi
wineserver -w 2>/dev/null || true
wineserver -p
# Warm-up: the first program's services would otherwise hold CTest's output pipe.
wine wineboot >/dev/null 2>&1 || true

export VANTOREL_WINE_SESSION=1
"$@"
