#!/bin/bash
# demo.sh SANDBOX_PREFIX WINDOWS_BUILD_DIR
# Shows vantorel.exe at work without touching this machine's own plug-ins: the program runs in
# a Wine prefix of its own whose plug-in folders and Desktop are seeded with a made-up UAD
# installation (seed-demo.sh). With a display ($DISPLAY) the window opens there and the demo ends
# when it is closed; without one the program runs on a private virtual screen, and a screenshot
# is saved beside the sandbox (build/demo-screenshot.png for `make run`).
set -euo pipefail
tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

# show_plan SANDBOX WINDOWS_BUILD_DIR: vantorel-cli's plan for the seeded profile and plug-in
# folders. The native program (build/native beside the Windows build) reads the prefix's folders
# by their Linux paths; without it the .exe runs under Wine on the same folders.
show_plan() {
  local c="$1/drive_c" windows=$2 user rc=0
  user=$(id -un)
  local native
  native="$(dirname "$windows")/native/cli/vantorel-cli"
  echo "demo: what a clean-up would do on the sandbox (vantorel-cli plan; nothing is moved):"
  if [ -x "$native" ]; then
    "$native" plan --profile "$c/users/$user/Desktop/UADSystemProfile.txt" \
      --vst3 "$c/Program Files/Common Files/VST3/Universal Audio" \
      --vst2 "$c/Program Files/Steinberg/VSTPlugins/Universal Audio" \
      --aax "$c/Program Files/Common Files/Avid/Audio/Plug-Ins/Universal Audio" \
      --desktop "$c/users/$user/Desktop" || rc=$?
  elif [ -f "$windows/cli/vantorel-cli.exe" ]; then
    "$tools/wine-run.sh" "$windows/cli/vantorel-cli.exe" plan \
      --profile "C:\\users\\$user\\Desktop\\UADSystemProfile.txt" \
      --vst3 'C:\Program Files\Common Files\VST3\Universal Audio' \
      --vst2 'C:\Program Files\Steinberg\VSTPlugins\Universal Audio' \
      --aax 'C:\Program Files\Common Files\Avid\Audio\Plug-Ins\Universal Audio' \
      --desktop "C:\\users\\$user\\Desktop" || rc=$?
  else
    echo "demo: vantorel-cli is not built, so there is no plan to show" >&2
  fi
  [ "$rc" = 0 ] || echo "demo: vantorel-cli plan ended with exit code $rc" >&2
}

if [ "${1:-}" = "--in-session" ]; then
  # Second stage, inside wine-session.sh: WINEPREFIX, the wineserver and DISPLAY are set up.
  mode=$2 sandbox=$3 exe=$4 shot=$5
  "$tools/seed-demo.sh" "$sandbox"
  if [ "$mode" = interactive ]; then
    echo "demo: vantorel.exe is starting on display $DISPLAY; close its window to end the demo."
    "$tools/wine-run.sh" "$exe" || echo "demo: vantorel.exe ended with exit code $?"
    exit 0
  fi
  "$tools/wine-run.sh" "$exe" >/dev/null 2>&1 &
  app=$!
  sleep "${DEMO_WAIT_SECONDS:-6}"
  if ! kill -0 "$app" 2>/dev/null; then
    rc=0; wait "$app" || rc=$?
    echo "demo: vantorel.exe ended early with exit code $rc; the screenshot shows what was left." >&2
  fi
  # The start-up prompt offers the profile on the Desktop: answer Yes (its default button), so
  # that the screenshot shows the two lists filled.
  if prompt=$(xdotool search --name '^Confirm$' 2>/dev/null | head -n1) && [ -n "$prompt" ]; then
    xdotool windowactivate --sync "$prompt" key Return >/dev/null 2>&1 || true
    sleep 2
  fi
  mkdir -p "$(dirname "$shot")"
  import -window root "$shot"
  echo "demo: there is no display here, so vantorel.exe ran on a private virtual screen."
  echo "demo: screenshot saved to $shot"
  # What a clean-up would do on this sandbox, so a machine without a display still sees the
  # decisions, not only the window. A plan only: it moves nothing.
  show_plan "$sandbox" "$(dirname "$(dirname "$exe")")"
  exit 0   # wine-session.sh stops the program and the wineserver
fi

[ $# -eq 2 ] || { echo "usage: $0 SANDBOX_PREFIX WINDOWS_BUILD_DIR" >&2; exit 2; }
sandbox=$(realpath -m "$1")
exe="$(realpath -m "$2")/app/vantorel.exe"
shot="$(dirname "$sandbox")/demo-screenshot.png"
[ -f "$exe" ] || { echo "demo: $exe is not built yet" >&2; exit 1; }

# Only a prefix this script created is ever seeded: a real Wine prefix (or the home folder)
# passed here by mistake would get its plug-in folders filled and then cleaned up.
marker="$sandbox/.vantorel-demo-sandbox"
if [ "$sandbox" = "/" ] || [ "$sandbox" = "$(realpath -m "${HOME:-/}")" ]; then
  echo "demo: refusing to use $sandbox as the sandbox" >&2; exit 1
fi
if [ -e "$sandbox" ] && [ ! -e "$marker" ] && [ -n "$(ls -A "$sandbox")" ]; then
  echo "demo: $sandbox exists and is not a demo sandbox; choose an empty or new folder" >&2; exit 1
fi
mkdir -p "$sandbox"
touch "$marker"

if [ -n "${DISPLAY:-}" ]; then
  exec "$tools/wine-session.sh" "$sandbox" --use-display -- "$tools/demo.sh" --in-session interactive "$sandbox" "$exe" "$shot"
fi
echo "demo: no DISPLAY set; running on a private virtual screen (the first run also creates the sandbox, ~20 s)."
exec "$tools/wine-session.sh" "$sandbox" -- "$tools/demo.sh" --in-session screenshot "$sandbox" "$exe" "$shot"
