#!/bin/bash
# screenshot-window.sh WINDOWS_BUILD_DIR [OUT_DIR]
# Pictures of what a clean-up and a restore show, and of the main window on a high-DPI screen,
# as vantorel.exe shows them under Wine, saved in OUT_DIR (docs/screenshots by default):
#   main-144dpi.png      the whole 1920 x 1080 screen at 144 DPI with the main window on it
#   preview-no-profile.png  the preview before a profile is loaded
#   progress.png         the progress of a clean-up while one large bundle moves across volumes
#   cancelled.png        the box after Cancel
#   restore-summary.png  the box after a restore in which one item stayed
# Each part runs in a demo sandbox prefix of its own (WINDOWS_BUILD_DIR/screenshot-window-*),
# seeded by seed-demo.sh, on a private display; the program is driven with xdotool.
set -euo pipefail
tools=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)

if [ "${1:-}" = "--in-session" ]; then
  part=$2 sandbox=$3 exe=$4 out=$5
  "$tools/seed-demo.sh" "$sandbox" >/dev/null
  x_windows_who=screenshot-window
  # shellcheck source=tools/x-windows.sh
  . "$tools/x-windows.sh"
  desktop="$sandbox/drive_c/users/$(id -un)/Desktop"

  # The id of a visible window titled $1 other than $2, waiting for it.
  other_window() {
    local id
    for _ in $(seq 150); do
      for id in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null || true); do
        [ "$id" != "$2" ] && { echo "$id"; return 0; }
      done
      sleep 0.2
    done
    echo "screenshot-window: no second window \"$1\"" >&2
    return 1
  }

  if [ "$part" = dpi ]; then
    "$tools/wine-run.sh" "$exe" >/dev/null 2>&1 &
    prompt=$(wait_window Confirm)
    xdotool windowactivate --sync "$prompt" key Return
    wait_gone Confirm
    main=$(wait_window Vantorel)
    xdotool mousemove 0 0
    sleep 2
    import -window root "$out/main-144dpi.png"
    echo "screenshot-window: $out/main-144dpi.png"
    exit 0
  fi

  # One large bundle of a demo plug-in, on drive D: (another file system) behind the VST3
  # folder, so that its move to the removal folder on the Desktop copies file by file.
  vst3="$sandbox/drive_c/Program Files/Common Files/VST3/Universal Audio"
  other=$(readlink -f "$sandbox/dosdevices/d:")
  rm -rf "$other/VST3"
  mv "$vst3" "$other/VST3"
  ln -s "$other/VST3" "$vst3"
  # Put the sandbox back as seed-demo.sh wants it, whatever happens below.
  trap 'rm -f "$vst3"; rm -rf "$other/VST3"' EXIT
  big="$other/VST3/UAD Neve 1073.vst3/Contents/Resources"
  mkdir -p "$big"
  for i in $(seq 1 80); do
    mkdir -p "$big/Presets $i"
    for j in $(seq 1 100); do head -c 2048 /dev/zero >"$big/Presets $i/Preset $j.preset"; done
  done

  "$tools/wine-run.sh" "$exe" >/dev/null 2>&1 &
  # No to the profile on the Desktop: the preview first shows why nothing is found.
  prompt=$(wait_window Confirm)
  xdotool windowactivate --sync "$prompt" key n
  wait_gone Confirm
  main=$(wait_window Vantorel)
  xdotool windowactivate --sync "$main" key alt+space
  sleep 0.5
  xdotool key p
  preview=$(wait_window "Preview clean-up")
  xdotool mousemove 0 0
  sleep 1
  import -window "$preview" -frame "$out/preview-no-profile.png"
  echo "screenshot-window: $out/preview-no-profile.png"
  xdotool windowactivate --sync "$preview" key Escape
  wait_gone "Preview clean-up"

  # Load "UADSystemProfile.txt" (80, 30, 190 x 25): the open dialog starts on the Desktop.
  xdotool mousemove --window "$main" 175 42 click 1
  sleep 2
  xdotool type --delay 30 "UADSystemProfile.txt"
  xdotool key Return
  sleep 2
  # Clean up Plug-ins (614, 30, 190 x 25), and Yes.
  xdotool mousemove --window "$main" 709 42 click 1
  prompt=$(wait_window Confirm)
  xdotool windowactivate --sync "$prompt" key Return
  progress=$(wait_window "Cleaning up plug-ins")
  xdotool mousemove 0 0
  sleep 1.5
  import -window "$progress" -frame "$out/progress.png"
  echo "screenshot-window: $out/progress.png"
  # Cancel: the run stops after the bundle in hand.
  xdotool windowactivate "$progress" key Escape || true
  box=$(other_window Vantorel "$main")
  sleep 1
  import -window "$box" -frame "$out/cancelled.png"
  echo "screenshot-window: $out/cancelled.png"
  xdotool windowactivate --sync "$box" key Return
  sleep 1

  # One removed plug-in installed again meanwhile stays in the removal folder.
  removal=$(ls -dt "$desktop"/UAD_Removed_Plugins_* | head -n1)
  moved=$(ls "$removal/VST3/Universal Audio" | grep '\.vst3$' | grep -v '^UAD Neve 1073.vst3$' | head -n1 || true)
  [ -n "$moved" ] && mkdir -p "$other/VST3/$moved/Contents"
  xdotool windowactivate --sync "$main" key alt+space
  sleep 0.5
  # Up from the first item: "Re-clean after updates...", then "Restore removed plug-ins...".
  xdotool key Up Up Return
  chooser=$(wait_window "Restore removed plug-ins")
  sleep 1
  xdotool windowactivate --sync "$chooser" type --delay 20 "C:\\users\\$(id -un)\\Desktop\\$(basename "$removal")"
  xdotool key Return
  box=$(other_window Vantorel "$main")
  sleep 1
  import -window "$box" -frame "$out/restore-summary.png"
  echo "screenshot-window: $out/restore-summary.png"
  exit 0   # wine-session.sh stops the program and the wineserver
fi

[ $# -ge 1 ] || { echo "usage: $0 WINDOWS_BUILD_DIR [OUT_DIR]" >&2; exit 2; }
build=$(realpath -m "$1")
out=$(realpath -m "${2:-$tools/../docs/screenshots}")
exe="$build/app/vantorel.exe"
[ -f "$exe" ] || { echo "screenshot-window: $exe is not built yet" >&2; exit 1; }
mkdir -p "$out"
for part in dpi run; do
  # Only a prefix this script created is ever seeded, as demo.sh does it.
  sandbox="$build/screenshot-window-$part"
  marker="$sandbox/.vantorel-demo-sandbox"
  if [ -e "$sandbox" ] && [ ! -e "$marker" ] && [ -n "$(ls -A "$sandbox")" ]; then
    echo "screenshot-window: $sandbox exists and is not a demo sandbox" >&2; exit 1
  fi
  mkdir -p "$sandbox"
  touch "$marker"
  if [ "$part" = dpi ]; then
    # 144 DPI for the whole session, on a 1920 x 1080 screen.
    VANTOREL_SCREEN=1920x1080 "$tools/wine-session.sh" "$sandbox" --no-display -- \
      wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
    VANTOREL_SCREEN=1920x1080 "$tools/wine-session.sh" "$sandbox" -- "$0" --in-session "$part" "$sandbox" "$exe" "$out"
  else
    "$tools/wine-session.sh" "$sandbox" -- "$0" --in-session "$part" "$sandbox" "$exe" "$out"
  fi
done
