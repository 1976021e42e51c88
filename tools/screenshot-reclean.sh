#!/bin/bash
# screenshot-reclean.sh WINDOWS_BUILD_DIR [OUT_DIR]
# A picture of the "Re-clean after updates" window as vantorel.exe shows it under Wine, opened
# from the system menu (Alt+Space, its last item), saved as reclean.png in OUT_DIR
# (docs/screenshots by default). Nothing is ticked or confirmed: the window closes with Esc.
set -euo pipefail
tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "${1:-}" = "--in-session" ]; then
  exe=$2 out=$3
  x_windows_who=screenshot-reclean
  # shellcheck source=tools/x-windows.sh
  . "$tools/x-windows.sh"
  "$tools/wine-run.sh" "$exe" >/dev/null 2>&1 &
  main=$(wait_window Vantorel)
  sleep 1
  if prompt=$(xdotool search --onlyvisible --name '^Confirm$' 2>/dev/null | head -n1) && [ -n "$prompt" ]; then
    xdotool windowactivate --sync "$prompt" key n
    sleep 1
  fi
  xdotool windowactivate --sync "$main" key alt+space
  sleep 1
  xdotool key End Return
  win=$(wait_window "Re-clean after updates")
  xdotool mousemove --window "$main" 0 0
  sleep 1
  import -window "$win" -frame "$out/reclean.png"
  echo "screenshot-reclean: $out/reclean.png"
  xdotool windowactivate --sync "$win" key Escape
  wait_gone "Re-clean after updates"
  exit 0   # wine-session.sh stops the program and the wineserver
fi

[ $# -ge 1 ] || { echo "usage: $0 WINDOWS_BUILD_DIR [OUT_DIR]" >&2; exit 2; }
build=$(realpath -m "$1")
out=$(realpath -m "${2:-$tools/../docs/screenshots}")
exe="$build/app/vantorel.exe"
[ -f "$exe" ] || { echo "screenshot-reclean: $exe is not built yet" >&2; exit 1; }
mkdir -p "$out"
exec "$tools/wine-session.sh" "$build/screenshot-prefix" -- "$0" --in-session "$exe" "$out"
