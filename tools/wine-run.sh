#!/bin/sh
# Runs a Windows program under Wine, but only inside a prefix of our own: a stray call
# without WINEPREFIX would fall back to ~/.wine and rewrite the user's registry files.
[ -n "$WINEPREFIX" ] || { echo "wine-run.sh: WINEPREFIX is not set" >&2; exit 125; }
export WINEDEBUG="${WINEDEBUG:--all}"
exec wine "$@"
