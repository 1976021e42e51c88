# Sourced by the screenshot scripts: waiting for X windows of the program under test.
# $x_windows_who names the caller in messages.

# Prints the X id of the visible window titled exactly $1, waiting for it to appear.
wait_window() {
  local id
  for _ in $(seq 150); do
    id=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && { echo "$id"; return 0; }
    sleep 0.2
  done
  echo "${x_windows_who:-x-windows}: the window \"$1\" did not appear" >&2
  return 1
}

# Returns once no visible window is titled exactly $1.
wait_gone() {
  for _ in $(seq 100); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.2
  done
  echo "${x_windows_who:-x-windows}: the window \"$1\" did not close" >&2
  return 1
}
