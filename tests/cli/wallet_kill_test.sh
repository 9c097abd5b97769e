#!/usr/bin/env bash
# The store visit killed with SIGKILL at every write of a coin movement that
# spans two files: the counter's pile collected into the coins, and the first,
# a middle and the last drain step of the stall's unlock zone. Each movement
# writes the settings (the new balance with a note), then the other file, then
# the settings again (the note dropped); the game is killed as it is about to
# replace each of these files, and once the last one is replaced. After each
# kill the next start reads every file back whole, and the balance and the
# other file show the movement done or not done, never half of it: no coin
# lost, none doubled.
# The kills land on a given rename (strace stops the game on entering it), so
# they hit the same write on every run and on any machine.
# Usage: wallet_kill_test.sh path/to/stackrun path/to/store_visit.json
set -u
bin="$1"
visit="$2"
command -v strace > /dev/null || { echo "wallet kills: strace is not installed; skipped"; exit 77; }
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

. "$(dirname "$0")/store_visit_player.sh"  # fresh DIR: the player the visit starts from
play() {  # play DATA [strace options...]: the visit up to the zone paid off
  local data="$1"
  shift
  (strace -f -qq -o /dev/null -e trace=rename,renameat,renameat2 "$@" \
    "$bin" --headless --scene scenes/game.json --script "$visit" --data "$data" \
    --seconds 70 > /dev/null 2>&1) 2> /dev/null
}

# One run to the end, every rename logged in order.
ref="$tmp/ref"
fresh "$ref"
strace -f -qq -o "$tmp/renames" -e trace=rename,renameat,renameat2 \
  "$bin" --headless --scene scenes/game.json --script "$visit" --data "$ref" \
  --seconds 70 > /dev/null 2>&1 || true
if ! grep -q rename "$tmp/renames"; then
  echo "wallet kills: strace could not follow the game here; skipped"
  exit 77
fi

# The movements, in the order the wallet made them, with the renames of
# their writes: a file name per rename, numbered from 1.
plan=$(python3 - "$tmp/renames" "$ref/events.jsonl" <<'PY'
import json, re, sys
# strace counts the calls of each system call on its own: each rename is
# named by its call and its number among that call's.
renames, calls, counts = [], [], {}
for line in open(sys.argv[1]):
    m = re.search(r'\b(rename\w*)\(.*?"([^"]*)",\s*(?:AT_FDCWD,\s*)?"([^"]*)"', line)
    if m:
        counts[m.group(1)] = counts.get(m.group(1), 0) + 1
        renames.append(m.group(3).rsplit("/", 1)[-1])
        calls.append("%s %d" % (m.group(1), counts[m.group(1)]))
moves = [json.loads(l) for l in open(sys.argv[2])]
moves = [e for e in moves if e.get("sdk") == "wallet" and "file" in e and "coins" in e]
# A movement's own writes: the settings, then its file, then the settings.
steps = [i for i in range(1, len(renames))
         if renames[i] in ("CashCounter.txt", "UnlockStall3.txt") and renames[i - 1] == "settings.json"]
by_file = {}
for i in steps:
    by_file.setdefault(renames[i], []).append(i)
seen = {}
chosen = []
for e in moves:
    f = e["file"]
    k = seen.get(f, 0)
    seen[f] = k + 1
    if k >= len(by_file.get(f, [])):
        sys.exit("a %s movement has no write of its own among the renames" % f)
    w2 = by_file[f][k]
    w3 = next((j for j in range(w2 + 1, len(renames)) if renames[j] == "settings.json"), None)
    if w3 is None:
        continue
    chosen.append((e, w2, w3))
unlocks = [c for c in chosen if c[0]["kind"] == "unlock" and c[0]["file"] == "UnlockStall3.txt"]
collects = [c for c in chosen if c[0]["kind"] == "collect"]
if not collects or len(unlocks) < 3:
    sys.exit("the visit made %d collections and %d drain steps" % (len(collects), len(unlocks)))
for e, w2, w3 in [collects[0], unlocks[0], unlocks[len(unlocks) // 2], unlocks[-1]]:
    coins = e["coins"]
    before_balance = e["balance"] - coins
    before_held = e["held"] + coins if e["kind"] == "collect" else e["held"] - coins
    for k in (w2 - 1, w2, w3, w3 + 1):
        if k < len(calls):
            print(calls[k], e["kind"], e["file"], before_balance, before_held, coins)
PY
) || { fail "$plan"; exit 1; }

kills=0
while read -r call when kind file balance held coins; do
  kills=$((kills + 1))
  data="$tmp/kill$kills"
  fresh "$data"
  play "$data" -e inject="$call":signal=KILL:when="$when"
  check=$("$bin" --headless --scene scenes/game.json --data "$data" --frames 3 --seed 1 2>&1 > /dev/null)
  if printf '%s' "$check" | grep -q "damaged\|cannot\|does not hold"; then
    fail "$kind in $file, kill at $call $when: the next start found a damaged file: $(printf '%s' "$check" | head -3)"
  fi
  if ls "$data"/*.tmp.* > /dev/null 2>&1; then fail "kill at $call $when: temporary files left: $(ls "$data")"; fi
  python3 - "$data" "$kind" "$file" "$balance" "$held" "$coins" "$call $when" <<'PY' || failed=1
import json, sys
data, kind, file, balance, held, coins, when = sys.argv[1:]
balance, held, coins = int(balance), int(held), int(coins)
try:
    settings = json.load(open(data + "/settings.json"))
    record = json.load(open(data + "/" + file))
except (OSError, ValueError) as e:
    sys.exit("FAILED: %s, kill at rename %s: a file does not read: %s" % (kind, when, e))
now = settings["ints"].get("Coins", 0)
if "WalletMove" in settings.get("strings", {}):
    sys.exit("FAILED: %s, kill at rename %s: the next start left the movement's note" % (kind, when))
amount = record["MoneyOnTable"] if kind == "collect" else record["Unlock_Cost"]
if now == balance:
    ok = amount == held or (kind == "collect" and amount > held and (amount - held) % 20 == 0)
    state = "not done"
elif now == balance + coins:
    done = held - coins if kind == "collect" else held + coins
    ok = amount == done or (kind == "collect" and amount > done and (amount - done) % 20 == 0)
    state = "done"
else:
    ok, state = False, "neither"
if not ok:
    sys.exit("FAILED: %s in %s, kill at rename %s: %d coins and %d in the file; before the "
             "movement %d and %d, %+d coins" % (kind, file, when, now, amount, balance, held, coins))
PY
done <<< "$plan"

echo "wallet kills: $kills kills at the writes of 4 two-file coin movements"
exit $failed
