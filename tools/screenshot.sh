#!/bin/bash
# screenshot.sh WINDOWS_BUILD_DIR [OUT_DIR]
# Pictures of the main window as vantorel.exe shows them under Wine on the demo sandbox, saved in
# OUT_DIR (docs/screenshots by default):
#   main-loaded.png    the lists filled from the profile on the Desktop (Yes at the prompt)
#   main-filtered.png  Filter pressed and "legacy" typed into its input box
#   main-reversed.png  the filter released and the demo list's Reverse clicked
#   preview.png        the system menu's "Preview clean-up..." on the loaded lists, sorted by the
#                      sub-path
# The program runs in a sandbox prefix of its own (WINDOWS_BUILD_DIR/screenshot-demo-prefix,
# seeded by seed-demo.sh) on a private display; it is driven with xdotool, and each picture is
# the window with its frame.
set -euo pipefail
tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "${1:-}" = "--in-session" ]; then
  sandbox=$2 exe=$3 out=$4
  "$tools/seed-demo.sh" "$sandbox" >/dev/null
  x_windows_who=screenshot
  # shellcheck source=tools/x-windows.sh
  . "$tools/x-windows.sh"
  # Clicks a point of the main window's client area, then takes the pointer off the window so
  # that no button is caught hovered.
  click() {
    xdotool mousemove --window "$main" "$1" "$2" click 1
    sleep 0.3
    xdotool mousemove 0 0
  }
  shoot() {
    sleep 1
    import -window "$main" -frame "$out/$1"
    echo "screenshot: $out/$1"
  }

  "$tools/wine-run.sh" "$exe" >/dev/null 2>&1 &
  # The profile on the Desktop raises the start-up prompt; Yes is its default button.
  prompt=$(wait_window Confirm)
  xdotool windowactivate --sync "$prompt" key Return
  wait_gone Confirm
  main=$(wait_window Vantorel)
  xdotool mousemove 0 0
  shoot main-loaded.png

  # Alt+Space opens the system menu, where P is the access key of "Preview clean-up...".
  xdotool windowactivate --sync "$main" key alt+space
  sleep 0.5
  xdotool key p
  preview=$(wait_window "Preview clean-up")
  # A click on the header of the second column, the sub-path, sorts by it. The small windows
  # draw their own frame and title, so the X window's points start at the frame: the list's
  # header lies about 20 below its top edge, and the column 60 to 380 right of the list's left.
  xdotool mousemove --window "$preview" 232 38 click 1
  xdotool mousemove 0 0
  sleep 1
  import -window "$preview" -frame "$out/preview.png"
  echo "screenshot: $out/preview.png"
  xdotool windowactivate --sync "$preview" key Escape
  wait_gone "Preview clean-up"

  # Filter (806, 4, 60 x 51 in the header) asks for the search text.
  click 836 30
  box=$(wait_window "Search Plugins")
  xdotool windowactivate --sync "$box" type --delay 50 legacy
  xdotool key Return
  wait_gone "Search Plugins"
  shoot main-filtered.png

  # Filter again shows all; the demo list's Reverse starts at the demo list's left edge, 6 right
  # of half the window's outer width, and is 75 wide: x 545 lies on it for any frame up to 60.
  click 836 30
  click 545 42
  shoot main-reversed.png
  exit 0   # wine-session.sh stops the program and the wineserver
fi

[ $# -ge 1 ] || { echo "usage: $0 WINDOWS_BUILD_DIR [OUT_DIR]" >&2; exit 2; }
build=$(realpath -m "$1")
out=$(realpath -m "${2:-$tools/../docs/screenshots}")
exe="$build/app/vantorel.exe"
[ -f "$exe" ] || { echo "screenshot: $exe is not built yet" >&2; exit 1; }
# Only a prefix this script created is ever seeded, as demo.sh does it.
sandbox="$build/screenshot-demo-prefix"
marker="$sandbox/.vantorel-demo-sandbox"
if [ -e "$sandbox" ] && [ ! -e "$marker" ] && [ -n "$(ls -A "$sandbox")" ]; then
  echo "screenshot: $sandbox exists and is not a demo sandbox" >&2; exit 1
fi
mkdir -p "$sandbox" "$out"
touch "$marker"
exec "$tools/wine-session.sh" "$sandbox" -- "$0" --in-session "$sandbox" "$exe" "$out"
