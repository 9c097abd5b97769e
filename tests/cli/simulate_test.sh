#!/usr/bin/env bash
# `stackrun tool simulate` as a designer meets it: the same seed gives the
# same records whatever the number of processes, shards put one after another
# are the whole run's records, the report reads any number of shard files,
# and bad options or a bad population file are refused with a clear message.
# Usage: simulate_test.sh path/to/stackrun
set -u
bin="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0
# shellcheck source=expect.sh
. "$(dirname "$0")/expect.sh"

check() {  # check NAME CONDITION-COMMAND...
  local name=$1
  shift
  if "$@"; then
    passed=$((passed + 1))
  else
    failed=$((failed + 1))
    echo "FAILED: $name"
  fi
}


# A small population, long enough to reach the first store level.
run=(--players 6 --levels 3 --seed 7 --no-report)
"$bin" tool simulate "${run[@]}" --jobs 3 --out "$tmp/whole" > "$tmp/whole.txt" 2>&1
check "a run writes one record per player and level" \
  test "$(wc -l < "$tmp/whole/records.jsonl")" -eq 18
check "records are sorted by player, then level" \
  python3 -c "
import json, sys
keys = [(r['player'], r['level']) for r in map(json.loads, open('$tmp/whole/records.jsonl'))]
sys.exit(keys != sorted(keys))"
check "every record says what the level gave the player" \
  python3 -c "
import json, sys
want = {'outcome', 'attempts', 'failWalls', 'payout', 'coinsAfter', 'videos', 'interstitials',
        'store', 'unlocks', 'upgrades', 'seconds', 'stairsStep'}
recs = [json.loads(l) for l in open('$tmp/whole/records.jsonl')]
sys.exit(any(want - r.keys() for r in recs) or not any(r['store'] for r in recs))"
check "a record's unlocks name the store's pieces the player bought" \
  python3 -c "
import json, re, sys
names = [u for l in open('$tmp/whole/records.jsonl') for u in json.loads(l)['unlocks']]
piece = re.compile(r'(Stall|TryRoom)[0-9]+|Plants|Mannequins|Stylist|Lights')
sys.exit(not names or not all(piece.fullmatch(u) for u in names))"

"$bin" tool simulate "${run[@]}" --jobs 1 --out "$tmp/one" > /dev/null 2>&1
check "the number of processes changes no record" \
  cmp -s "$tmp/whole/records.jsonl" "$tmp/one/records.jsonl"

"$bin" tool simulate "${run[@]}" --jobs 2 --shard 0/2 --out "$tmp/shards" > /dev/null 2>&1
"$bin" tool simulate "${run[@]}" --jobs 2 --shard 1/2 --out "$tmp/shards" > /dev/null 2>&1
cat "$tmp/shards/records.shard-0-of-2.jsonl" "$tmp/shards/records.shard-1-of-2.jsonl" \
  > "$tmp/merged.jsonl"
check "two shards concatenated are the whole run's records" \
  cmp -s "$tmp/whole/records.jsonl" "$tmp/merged.jsonl"
check "the shards share no player" \
  python3 -c "
import json, sys
a, b = ({json.loads(l)['player'] for l in open('$tmp/shards/records.shard-%d-of-2.jsonl' % i)}
        for i in (0, 1))
sys.exit(bool(a & b) or not a or not b)"

"$bin" tool simulate --from "$tmp/shards/records.shard-0-of-2.jsonl" \
  "$tmp/shards/records.shard-1-of-2.jsonl" --no-report --out "$tmp/fromshards" \
  > "$tmp/fromshards.txt" 2>&1
check "the summary of the shard files is the whole run's" \
  diff <(grep -v '^simulate:' "$tmp/whole.txt") "$tmp/fromshards.txt"

"$bin" tool simulate "${run[@]}" --seed 8 --jobs 3 --out "$tmp/other" > /dev/null 2>&1
check "another seed plays otherwise" \
  bash -c "! cmp -s '$tmp/whole/records.jsonl' '$tmp/other/records.jsonl'"

# The report: one page with its plotting library inline and nothing to fetch.
if "$bin" tool simulate --from "$tmp/whole/records.jsonl" --out "$tmp/report" > /dev/null 2>&1; then
  page="$tmp/report/report.html"
  check "the report draws its six plots" test "$(grep -o '<canvas id=' "$page" | wc -l)" -eq 6
  check "the report holds the plotting library" grep -q 'Chart' "$page"
  check "the report loads nothing from elsewhere" \
    bash -c "! grep -Eiq '<script[^>]+src=|<link[^>]+href=|<img[^>]+src=|url\\(https?:' '$page'"
else
  echo "simulate_test: no plotting library installed (scripts/simulate installs it): report checks skipped"
fi

printf '{"player": 1, "level": 1, "outcome": "complete"}\nnot a record\n' > "$tmp/bad.jsonl"
expect bad-record-file 2 'bad.jsonl:2: not a record' -- \
  "$bin" tool simulate --from "$tmp/bad.jsonl" --out "$tmp/bad"
expect bad-shard 2 '--shard needs I/N' -- "$bin" tool simulate --shard 2/2
expect bad-players 2 '--players needs a whole number' -- "$bin" tool simulate --players 0
expect unknown-option 2 "unknown option '--fast'" -- "$bin" tool simulate --fast
echo '{"habits": {"watchVideo": [0.9, 0.1]}}' > "$tmp/pop_range.json"
expect population-range 2 'pop_range.json: /habits/watchVideo: .*high end is below the low end' -- \
  "$bin" tool simulate --population "$tmp/pop_range.json" --out "$tmp/p1"
echo '{"skilled": {"reactionDelay": {"worst": 1, "bets": 0}}}' > "$tmp/pop_key.json"
expect population-key 2 'pop_key.json: /skilled/reactionDelay/bets: unknown key' -- \
  "$bin" tool simulate --population "$tmp/pop_key.json" --out "$tmp/p2"
expect help 0 'shard I/N' -- "$bin" tool simulate --help

echo "simulate: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
