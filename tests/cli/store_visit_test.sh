#!/usr/bin/env bash
# A store level played from the command line with the stick: the run of
# level 3 into the store, bags from the supplier to the first stall, the
# counter's pile collected, the stall behind the zone unlocked, DONE. The
# summary line, the settings file's coin balance and the store's save files
# must agree; with a save file that cannot be written the run fails and says
# so once. Then the same visit killed with SIGKILL while the zone drains:
# after the next start, every coin that left the balance on disk is in the
# zone's price on disk, and no more.
# The script is made by tests/cli/make_store_visit.py.
# Usage: store_visit_test.sh path/to/stackrun path/to/store_visit.json
set -u
bin="$1"
visit="$2"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
fail() {
  echo "FAILED: $*"
  failed=1
}

. "$(dirname "$0")/store_visit_player.sh"  # fresh DIR: the player the visit starts from

data="$tmp/visit"
fresh "$data"
summary=$("$bin" --headless --scene scenes/game.json --script "$visit" --data "$data" \
          --seconds 120 --until complete 2> "$tmp/visit.err")
rc=$?
[ "$rc" -eq 0 ] || fail "the visit exited $rc: $(head -3 "$tmp/visit.err")"

# The summary, the settings and the save files, checked together.
python3 - "$data" "$summary" <<'PY' || failed=1
import json, sys
data, line = sys.argv[1], sys.argv[2]
problems = []
def check(ok, what):
    if not ok:
        problems.append(what)
try:
    s = json.loads(line)
except ValueError:
    sys.exit("FAILED: the summary is not one JSON line: " + line[:300])
store = s.get("store")
if s.get("outcome") != "complete" or not store:
    sys.exit("FAILED: the visit did not end in a completed store level: " + line[:400])
def save(name):
    with open(data + "/" + name + ".txt") as f:
        return json.load(f)
settings = json.load(open(data + "/settings.json"))
payout, collected = s["payout"], store.get("collected", 0)
paid, spent = store.get("paidAtCounter", 0), store.get("spentOnUnlocks", 0)
check(payout > 0, "the run banked no cash in the store (payout %d)" % payout)
check(spent == 2500, "the zone took %d coins, not its price of 2500" % spent)
check(collected >= 100, "the counter's 100 from the last visit were not collected (%d)" % collected)
balance = 2000 + payout + collected - spent
check(s["coins"] == balance,
      "summary coins %d, expected 2000 + %d banked + %d collected - %d unlocks = %d"
      % (s["coins"], payout, collected, spent, balance))
check(settings["ints"].get("Coins") == balance,
      "settings.json holds %r coins, expected %d" % (settings["ints"].get("Coins"), balance))
check(save("UnlockStall3") == {"IsUnlocked_ByDefulat": False, "IsUnlocked": True, "Unlock_Cost": 0},
      "UnlockStall3.txt: %r" % save("UnlockStall3"))
check(save("UnlockTryRoom2")["Unlock_Cost"] == 1500, "the try room's zone was paid into")
table = save("CashCounter")["MoneyOnTable"]
check(table == 100 + paid - collected,
      "CashCounter.txt holds %d, expected 100 + %d paid - %d collected" % (table, paid, collected))
import os
for stall, stock in store["stock"].items():
    # A stall of a later visit, never opened yet, has no save file yet.
    if not os.path.exists(data + "/" + stall + ".txt"):
        continue
    rec = save(stall)
    check("%d/%d" % (rec["CurrentItems"], rec["totalItems"]) == stock,
          "%s.txt holds %r, the summary says %s" % (stall, rec, stock))
# The bags went onto the first stall: its stock went up in some save (the
# customers only take from it).
stock, rises = None, 0
for entry in open(data + "/events.jsonl"):
    e = json.loads(entry)
    if e.get("sdk") == "savefiles" and e.get("kind") == "write" and e.get("file") == "Stall1.txt":
        now = json.loads(e["text"])["CurrentItems"]
        rises += stock is not None and now > stock
        stock = now
check(rises > 0, "the first stall was never restocked")
for p in problems:
    print("FAILED: " + p)
sys.exit(1 if problems else 0)
PY

# The same visit with a save file that cannot be written (a folder in its
# place): the visit plays to the end, says so once, fails, and saves the rest.
data="$tmp/unsaved"
fresh "$data"
mkdir -p "$data/Stall1.txt/in the way"
unsaved=$("$bin" --headless --scene scenes/game.json --script "$visit" --data "$data" \
          --seconds 120 --until complete 2> "$tmp/unsaved.err")
rc=$?
[ "$rc" -eq 1 ] || fail "a store save file that cannot be written: the run exited $rc, not 1"
said=$(grep -c "cannot save the store's save file Stall1.txt: .*progress is not on disk" \
       "$tmp/unsaved.err")
[ "$said" -eq 1 ] || fail "the unwritable Stall1.txt was reported $said times, not once: $(head -5 "$tmp/unsaved.err")"
grep -q "progress is not saved" "$tmp/unsaved.err" || fail "the run did not end saying progress is not saved"
python3 - "$data" "$unsaved" <<'PY' || failed=1
import json, sys
data, line = sys.argv[1], sys.argv[2]
s = json.loads(line)
problems = []
if s.get("outcome") != "complete": problems.append("the visit did not complete: " + line[:300])
if s.get("saved") is not False: problems.append("the summary says saved %r" % s.get("saved"))
coins = json.load(open(data + "/settings.json"))["ints"].get("Coins")
if coins != s.get("coins"): problems.append("settings.json holds %r coins, the summary %r" % (coins, s.get("coins")))
for p in problems:
    print("FAILED: unsaved visit: " + p)
sys.exit(1 if problems else 0)
PY

# The zone drains from this balance; once the next start has settled what a
# kill cut short, the coins on disk and the zone's price paid add up to it
# exactly.
before=$(python3 -c 'import json,sys; s=json.loads(sys.argv[1]); st=s["store"]
print(2000 + s["payout"] + st.get("collected", 0))' "$summary" 2> /dev/null)
[ -n "$before" ] || before=0
RANDOM=15
hits=0
for ((i = 1; i <= 12; i++)); do
  data="$tmp/kill$i"
  fresh "$data"
  "$bin" --headless --scene scenes/game.json --script "$visit" --data "$data" \
    --seconds 120 --until complete > /dev/null 2>&1 &
  pid=$!
  # Wait for the drain to begin (the zone's file shows a part of its price
  # paid), then kill at some moment of it.
  zone="$data/UnlockStall3.txt"
  while kill -0 "$pid" 2> /dev/null; do
    sleep 0.002
    text=""
    [ -f "$zone" ] && read -r text < "$zone"
    case "$text" in *'"IsUnlocked":false,"Unlock_Cost":2500}'* | "") ;; *) break ;; esac
  done
  ms=$((RANDOM % 60))
  sleep "0.$(printf '%03d' "$ms")"
  kill -9 "$pid" 2> /dev/null
  wait "$pid" 2> /dev/null
  # The next start reads every file back and clears what the killed writes left.
  check=$("$bin" --headless --scene scenes/game.json --data "$data" --frames 3 --seed 1 2>&1 > /dev/null)
  if printf '%s' "$check" | grep -q "damaged\|cannot\|does not hold"; then
    fail "kill $i: the next start found a damaged file: $(printf '%s' "$check" | head -3)"
  fi
  if ls "$data"/*.tmp.* > /dev/null 2>&1; then fail "kill $i: temporary files left: $(ls "$data")"; fi
  if ! python3 - "$data" "$before" "$i" <<'PY'; then failed=1; fi
import json, sys
data, before, i = sys.argv[1], int(sys.argv[2]), sys.argv[3]
try:
    coins = json.load(open(data + "/settings.json"))["ints"]["Coins"]
    zone = json.load(open(data + "/UnlockStall3.txt"))
except (OSError, ValueError, KeyError) as e:
    sys.exit("FAILED: kill %s left a file that does not read: %s" % (i, e))
paid = 2500 - zone["Unlock_Cost"]
if coins + paid != before:
    sys.exit("FAILED: kill %s: %d coins on disk and %d paid into the zone, from %d"
             % (i, coins, paid, before))
open(data + "/.verdict", "w").write("mid-drain" if 0 < paid < 2500 else "outside")
PY
  [ "$(cat "$data/.verdict" 2> /dev/null)" = mid-drain ] && hits=$((hits + 1))
done
[ "$hits" -gt 0 ] || fail "no kill landed while the zone drained, so the kills tested nothing"
echo "store visit: balance checked; 12 kills, $hits while the zone drained"
exit $failed
