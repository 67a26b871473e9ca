#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private Xvfb server that lives only
# as long as the command. The server picks a free display number itself.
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

Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
  3>"$tmp/display" >"$tmp/xvfb.log" 2>&1 &
xvfb_pid=$!

for _ in $(seq 1 200); do
  if grep -q '^[0-9][0-9]*$' "$tmp/display" 2>/dev/null; then break; fi
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    cat "$tmp/xvfb.log" >&2
    echo "with-xvfb: Xvfb did not start" >&2
    exit 1
  fi
  sleep 0.05
done
export DISPLAY=":$(head -n 1 "$tmp/display")"
for _ in $(seq 1 200); do
  xdpyinfo >/dev/null 2>&1 && break
  sleep 0.05
done

status=0
"$@" || status=$?
exit $status
