#!/usr/bin/env bash
# The browser build's headless mode under node plays as the desktop's does:
# for each run below, the same summary line and the same settings file.
# Usage: headless_test.sh path/to/native/stackrun path/to/build-web/stackrun.js
set -uo pipefail
native=$1
web=$2
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0

cat > "$tmp/level1.json" <<'JSON'
[{"at": 0.3, "press": "Canvas/PP/Box/AcceptBtn"},
 {"at": 2.5, "tap": [0.5, 0.3]},
 {"at": 8, "down": [0.5, 0.3]},
 {"at": 8.1, "drag": [0.3, 0], "over": 0.5},
 {"at": 9, "up": true},
 {"at": 12, "down": [0.8, 0.3]},
 {"at": 12.1, "drag": [-0.3, 0], "over": 0.5},
 {"at": 13, "up": true},
 {"at": 42, "press": "Canvas/LevelComplete/RewardBar/MultiBtn"}]
JSON

# name | options after --headless --data DIR
cases=(
  "smoke scene|--scene scenes/smoke.json --seconds 5"
  "first launch waits for the privacy terms|--seconds 3 --seed 1"
  "level 1 played to its reward|--seconds 50 --seed 1 --script $tmp/level1.json"
  "level 1 until it ends|--seconds 60 --seed 7 --script $tmp/level1.json --until ended"
)

for c in "${cases[@]}"; do
  name=${c%%|*}
  read -r -a opts <<< "${c#*|}"
  mkdir -p "$tmp/n" "$tmp/w"
  rm -rf "$tmp/n/"* "$tmp/w/"*
  "$native" --headless --data "$tmp/n" "${opts[@]}" > "$tmp/n.out" 2> "$tmp/n.err"
  nrc=$?
  node "$here/node_run.mjs" "$web" --headless --data "$tmp/w" "${opts[@]}" > "$tmp/w.out" 2> "$tmp/w.err"
  wrc=$?
  problem=""
  [ "$nrc" -eq 0 ] || problem="the desktop build exited $nrc: $(tail -3 "$tmp/n.err")"
  [ -z "$problem" ] && [ "$wrc" -ne "$nrc" ] && problem="node exited $wrc, the desktop $nrc: $(tail -3 "$tmp/w.err")"
  [ -z "$problem" ] && ! cmp -s "$tmp/n.out" "$tmp/w.out" &&
    problem="the summary lines differ:"$'\n'"  desktop: $(cat "$tmp/n.out")"$'\n'"  node:    $(cat "$tmp/w.out")"
  if [ -z "$problem" ] && [ -e "$tmp/n/settings.json" ] && ! cmp -s "$tmp/n/settings.json" "$tmp/w/settings.json"; then
    problem="the settings files differ: $(diff <(tr ',' '\n' < "$tmp/n/settings.json") <(tr ',' '\n' < "$tmp/w/settings.json" 2>&1) | head -6)"
  fi
  if [ -z "$problem" ]; then
    passed=$((passed + 1))
    echo "ok   $name: $(cat "$tmp/w.out")"
  else
    failed=$((failed + 1))
    echo "FAIL $name: $problem"
  fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
