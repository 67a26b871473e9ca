#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb server that lives only
# as long as the command. The server picks a free display number itself.
# Each GUI test program runs under its own server this way (ctest starts
# them through this script), so they can run side by side.
set -euo pipefail

tmp=$(mktemp -d)
cleanup() {
  if [ -n "${xvfb_pid:-}" ]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
  fi
  rm -rf "$tmp"
}
trap cleanup EXIT

# The server writes its display number to descriptor 3 once it accepts
# connections. The descriptor is a pipe that this script reads with a time
# limit, so there is no polling (starting processes is slow on some
# machines); a server that ends before it is ready closes the pipe at once.
mkfifo "$tmp/display"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
  3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 4<"$tmp/display"
number=
read -r -t 60 -u 4 number || true
exec 4<&-
if ! [[ $number =~ ^[0-9]+$ ]]; then
  cat "$tmp/xvfb.log" >&2
  echo "with-xvfb: Xvfb did not start" >&2
  exit 1
fi
export DISPLAY=":$number"

status=0
"$@" || status=$?
exit $status
