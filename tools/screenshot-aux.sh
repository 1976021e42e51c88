#!/bin/bash
# screenshot-aux.sh WINDOWS_BUILD_DIR [OUT_DIR]
# Pictures of the About, Help and Donate windows as vantorel.exe shows them under Wine, saved as
# about.png, help.png and donate.png in OUT_DIR (docs/screenshots by default). The program runs
# in a Wine session of its own (WINDOWS_BUILD_DIR/screenshot-prefix) on a private display; its
# buttons are clicked with xdotool and each window is saved with its frame.
set -euo pipefail
tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "${1:-}" = "--in-session" ]; then
  exe=$2 out=$3
  x_windows_who=screenshot-aux
  # shellcheck source=tools/x-windows.sh
  . "$tools/x-windows.sh"
  "$tools/wine-run.sh" "$exe" >/dev/null 2>&1 &
  main=$(wait_window Vantorel)
  sleep 1
  # A profile on the Desktop raises the start-up prompt: answer No, the lists do not matter here.
  if prompt=$(xdotool search --onlyvisible --name '^Confirm$' 2>/dev/null | head -n1) && [ -n "$prompt" ]; then
    xdotool windowactivate --sync "$prompt" key n
    sleep 1
  fi
  # Each entry: the title of the window, the main window's button that opens it (a point inside
  # it, in client coordinates), the file name.
  for shot in "About Vantorel:175:16:about.png" "Help:964:16:help.png" "Donate:41:16:donate.png"; do
    IFS=: read -r title x y file <<<"$shot"
    xdotool mousemove --window "$main" "$x" "$y" click 1
    win=$(wait_window "$title")
    xdotool mousemove --window "$main" 0 0   # no hover left on the window
    sleep 1
    import -window "$win" -frame "$out/$file"
    echo "screenshot-aux: $out/$file"
    xdotool windowactivate --sync "$win" key Escape
    wait_gone "$title"
  done
  # The QR code as the window shows it must still read.
  echo "screenshot-aux: the QR code in donate.png reads \"$(zbarimg -q --raw "$out/donate.png" 2>/dev/null || true)\""
  exit 0   # wine-session.sh stops the program and the wineserver
fi

[ $# -ge 1 ] || { echo "usage: $0 WINDOWS_BUILD_DIR [OUT_DIR]" >&2; exit 2; }
build=$(realpath -m "$1")
out=$(realpath -m "${2:-$tools/../docs/screenshots}")
exe="$build/app/vantorel.exe"
[ -f "$exe" ] || { echo "screenshot-aux: $exe is not built yet" >&2; exit 1; }
mkdir -p "$out"
exec "$tools/wine-session.sh" "$build/screenshot-prefix" -- "$0" --in-session "$exe" "$out"
