#!/usr/bin/env bash
# A game played in the window, recorded with --record while synthetic mouse
# events (xdotool) press the privacy button, start the run and steer, replays
# headless to the same summary line. Runs under a display (with_display.sh).
# Usage: record_replay.sh path/to/stackrun
set -euo pipefail
bin="$1"
tmp=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; fi
  rm -rf "$tmp"
}
trap cleanup EXIT
fail() { echo "record_replay: $*" >&2; exit 1; }

width=540
height=960
# Where the privacy panel's accept button sits, from a headless snapshot of
# the same screen (pixels from the bottom left).
"$bin" --headless --data "$tmp/probe" --seed 7 --width $width --height $height --frames 5 \
  --snapshot "$tmp/probe.json" >/dev/null
read -r ax ay < <(tr -d '\n ' < "$tmp/probe.json" |
  grep -o '"path":"Canvas/PP/Box/AcceptBtn","position":\[[0-9.]*,[0-9.]*' |
  sed 's/.*\[//; s/,/ /') || fail "no accept button in the snapshot"
ax=${ax%.*}
ay=$((height - ${ay%.*}))  # the window counts from the top

"$bin" --record "$tmp/rec.json" --snapshot "$tmp/window.json" --seed 7 --data "$tmp/window" --width $width --height $height \
  >"$tmp/window.out" 2>"$tmp/window.err" &
pid=$!
wid=""
for _ in $(seq 1 100); do
  wid=$(xdotool search --name "Stack Run" 2>/dev/null | head -n1 || true)
  [ -n "$wid" ] && break
  kill -0 "$pid" 2>/dev/null || { cat "$tmp/window.err" >&2; fail "the window did not open"; }
  sleep 0.1
done
[ -n "$wid" ] || fail "no window named Stack Run in 10 s"

# The game's own event log says how far it has got (a busy machine draws
# slowly, so no fixed wait would do).
wait_for() {
  for _ in $(seq 1 1200); do
    grep -q -- "$1" "$tmp/window/events.jsonl" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || fail "the window closed while waiting for $1"
    sleep 0.1
  done
  fail "the game did not get to $1 in 120 s"
}
wait_for '"remoteConfigReady","ready":true'
xdotool mousemove --window "$wid" "$ax" "$ay" click 1
# The ad networks start once the terms are accepted, in the game scene.
wait_for '"kind":"init","sdk":"mediation"'
# A finger on the touch field starts the run; drag right, then left.
xdotool mousemove --window "$wid" 270 700 mousedown 1
wait_for 'GameData:LVL_1:Start'

for x in 280 290 300 310 320 320 310 290 270 250 240; do
  xdotool mousemove --window "$wid" "$x" 700
  sleep 0.05
done
xdotool mouseup 1
sleep 1
xdotool key --window "$wid" Escape
wait "$pid" || fail "the window exited with $?: $(cat "$tmp/window.err")"
pid=""

window_line=$(tail -n1 "$tmp/window.out")
grep -q '"down"' "$tmp/rec.json" || fail "the recording has no touches: $(cat "$tmp/rec.json")"
case "$window_line" in
  *'"outcome":"running"'*'"sceneIndex":1'*) ;;
  *) fail "the recorded game never reached the game scene: $window_line" ;;
esac
replay_line=$("$bin" --headless --script "$tmp/rec.json" --data "$tmp/replay" \
  --snapshot "$tmp/replay.json" | tail -n1)
if [ "$window_line" != "$replay_line" ]; then
  echo "window: $window_line" >&2
  echo "replay: $replay_line" >&2
  head -c 2000 "$tmp/rec.json" >&2
  fail "the replay ended differently"
fi
# The runner stands where the window left it, to the last digit.
player() {
  tr -d '\n ' < "$1" | grep -o '"path":"Player","position":\[[^]]*\]'
}
[ -n "$(player "$tmp/window.json")" ] || fail "no runner in the window's snapshot"
[ "$(player "$tmp/window.json")" = "$(player "$tmp/replay.json")" ] ||
  fail "the runner ends elsewhere: $(player "$tmp/window.json") vs $(player "$tmp/replay.json")"
echo "record_replay: the replay matches: $replay_line $(player "$tmp/replay.json")"
