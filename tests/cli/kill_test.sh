#!/usr/bin/env bash
# Kill -9 at 50 random moments of a scripted headless game that keeps
# playing on the same data folder. After each kill the settings (and any
# store save file) read back whole, and coins and level never go back.
# Usage: kill_test.sh path/to/stackrun
set -u
bin="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
data="$tmp/data"
RANDOM=20  # the kill moments are the same on every run

# Accept the privacy terms, then play level after level: start, bank the
# payout (or retry a failed level), start again.
{
  echo '[{"at": 0.3, "press": "Canvas/PP/Box/AcceptBtn"}'
  for ((t = 3; t < 590; t += 55)); do
    echo ", {\"at\": $t, \"tap\": [0.5, 0.3]}"
    echo ", {\"at\": $((t + 47)), \"press\": \"Canvas/LevelComplete/RewardBar/NormalBtn\"}"
    echo ", {\"at\": $((t + 50)), \"press\": \"Canvas/LevelFail/NormalBtn\"}"
  done
  echo ']'
} > "$tmp/play.json"

number() {  # number KEY: the whole number under KEY in the settings file, 0 if none
  local v
  v=$(grep -o "\"$1\": *-\?[0-9]*" "$data/settings.json" 2>/dev/null | grep -o -- '-\?[0-9]*$')
  echo "${v:-0}"
}

# The kill moments follow this machine's speed, not the clock: one unkilled
# run on a scratch folder says how long the first level takes here (a
# sanitizer build on a busy machine is many times slower than a plain one),
# and the kills fall between a fifth of that and twice it, so most land
# after a level's progress was saved and some in the middle of the next.
started=$(date +%s%N)
"$bin" --headless --data "$tmp/calibrate" --seed 1 --seconds 600 --until complete \
  --script "$tmp/play.json" > /dev/null 2>&1
first_ms=$(( ($(date +%s%N) - started) / 1000000 ))
[ "$first_ms" -lt 50 ] && first_ms=50
span=$(( first_ms * 9 / 5 ))

coins=0 level=0 failed=0 progressed=0
for ((i = 1; i <= 50; i++)); do
  "$bin" --headless --data "$data" --seed "$i" --seconds 600 --script "$tmp/play.json" \
    > /dev/null 2> "$tmp/run.err" &
  pid=$!
  ms=$(( first_ms / 5 + (RANDOM * 32768 + RANDOM) % span ))
  sleep "$((ms / 1000)).$(printf '%03d' $((ms % 1000)))"
  kill -9 "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null

  # The game's own reader says whether anything is damaged.
  check=$("$bin" --headless --data "$data" --frames 1 --seed 1 2>&1 > /dev/null)
  if printf '%s' "$check" | grep -q "damaged\|cannot"; then
    echo "FAILED: kill $i after ${ms} ms left a damaged file:"; printf '%s\n' "$check" | head -5
    failed=1
  fi
  for f in "$data"/*.txt; do
    [ -e "$f" ] || continue
    text=$(cat "$f")
    case "$text" in
      \{*\}) ;;
      *) echo "FAILED: kill $i left $f torn: $text"; failed=1 ;;
    esac
  done
  if ls "$data"/*.tmp.* > /dev/null 2>&1; then
    echo "FAILED: kill $i: temporary files were not cleared on the next start:"; ls "$data"
    failed=1
  fi
  now_coins=$(number Coins) now_level=$(number VisibleLevelId)
  if [ "$now_coins" -lt "$coins" ] || [ "$now_level" -lt "$level" ]; then
    echo "FAILED: kill $i after ${ms} ms: coins $coins -> $now_coins, level $level -> $now_level"
    failed=1
  fi
  [ "$now_level" -gt "$level" ] && progressed=$((progressed + 1))
  coins=$now_coins level=$now_level
done

if [ "$level" -lt 1 ]; then
  echo "FAILED: no level was ever completed, so the kills tested nothing"
  failed=1
fi
echo "kill: 50 kills, coins $coins, level $level (progress after $progressed kills; first level ${first_ms} ms)"
exit $failed
