#!/usr/bin/env bash
# Runs a command under a private virtual X display (Xvfb with Mesa's software
# renderer). Xvfb picks a free display number itself (-displayfd), so many
# runs can start at once without racing for the same number.
set -euo pipefail

fifo_dir=$(mktemp -d)
trap 'rm -rf "$fifo_dir"' EXIT
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp -noreset 3>"$fifo_dir/display" \
  2>"$fifo_dir/xvfb.log" &
xvfb_pid=$!
stop_xvfb() { kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; }
trap 'stop_xvfb; rm -rf "$fifo_dir"' EXIT

for _ in $(seq 1 100); do
  if [ -s "$fifo_dir/display" ]; then break; fi
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "with_display: Xvfb did not start:" >&2
    cat "$fifo_dir/xvfb.log" >&2
    exit 1
  fi
  sleep 0.1
done
if [ ! -s "$fifo_dir/display" ]; then
  echo "with_display: Xvfb gave no display number in 10 s" >&2
  exit 1
fi
DISPLAY=":$(head -n1 "$fifo_dir/display")"
export DISPLAY
"$@"
