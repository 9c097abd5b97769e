#!/usr/bin/env bash
# The store visit on a small disk of its own (a tmpfs) that is nearly full
# from the start: the game's own writes (the event log grows every frame) fill
# it up, at a different moment for each amount of room left, some of them
# while the stall's unlock zone drains coins. The game plays the visit to its
# end on the full disk; the disk is then freed and the game started again.
# Whatever of the balance and the zone's price reached the disk, the coins on
# disk and the price paid add up to what the visit banked and collected (or,
# when the disk filled before the store opened, none of the visit is on it):
# no coin lost, none given away. Needs a tmpfs mount (root); skipped without one.
# Usage: full_disk_test.sh path/to/stackrun path/to/store_visit.json
set -u
bin="$1"
visit="$2"
. "$(dirname "$0")/store_visit_player.sh"
tmp=$(mktemp -d)
mnt="$tmp/disk"
mkdir -p "$mnt"
cleanup() {
  mountpoint -q "$mnt" && umount "$mnt"
  rm -rf "$tmp"
}
trap cleanup EXIT
if ! mount -t tmpfs -o size=4m tmpfs "$mnt" 2> /dev/null; then
  echo "full disk: cannot mount a small tmpfs here (needs root); skipped"
  exit 77
fi
failed=0
midDrain=0
# The disk counts whole 4 KB pages, so the moment it fills moves in steps of a
# page with the room left; an event log padded before the run moves it within
# a page, so some visit fills it while the zone drains (the store's first load
# writes a save file per unlock zone, about 60 KB before the store opens).
for room in 56 60 64 68; do  # kilobytes left free after the player's files
for pad in 0 1000 2000 3000; do  # bytes already in the event log
  data="$mnt/data"
  rm -rf "$data" "$mnt/filler"
  fresh "$data"
  [ "$pad" -gt 0 ] && python3 -c 'import json, sys
open(sys.argv[1], "w").write(json.dumps({"sdk": "test", "kind": "pad", "text": "x" * int(sys.argv[2])}) + "\n")' \
    "$data/events.jsonl" "$pad"
  dd if=/dev/zero of="$mnt/filler" bs=4k > /dev/null 2>&1
  truncate -s "-$((room * 1024))" "$mnt/filler"
  summary=$("$bin" --headless --scene scenes/game.json --script "$visit" --data "$data" \
            --seconds 120 --until complete 2> "$tmp/run.err")
  rm -f "$mnt/filler"
  check=$("$bin" --headless --scene scenes/game.json --data "$data" --frames 3 --seed 1 2>&1 > /dev/null)
  if printf '%s' "$check" | grep -q "damaged\|cannot\|does not hold"; then
    echo "FAILED: ${room} KB free: the next start found: $(printf '%s' "$check" | head -3)"
    failed=1
  fi
  verdict=$(python3 - "$data" "$summary" "$room" <<'PY'
import json, sys
data, line, room = sys.argv[1], sys.argv[2], sys.argv[3]
try:
    s = json.loads(line)
    ints = json.load(open(data + "/settings.json"))["ints"]
    coins = ints["Coins"]
    zone = json.load(open(data + "/UnlockStall3.txt"))
except (OSError, ValueError, KeyError) as e:
    sys.exit("FAILED: %s KB free: a file or the summary does not read: %s" % (room, e))
if s.get("outcome") != "complete":
    sys.exit("FAILED: %s KB free: the visit did not complete: %s" % (room, line[:300]))
store = s.get("store", {})
start = 2000 + s["payout"] + store.get("collected", 0)
paid = 2500 - zone["Unlock_Cost"]
if coins == 2000 and ints.get("LevelNo") == 2 and paid == 0:
    print("unsaved")  # the disk was full before the store opened: none of the visit is on it
    sys.exit(0)
if coins + paid != start:
    sys.exit("FAILED: %s KB free: %d coins on disk and %d paid into the zone; the visit banked "
             "and collected up to %d" % (room, coins, paid, start))
if paid != store.get("spentOnUnlocks", 0):
    sys.exit("FAILED: %s KB free: the zone's file says %d paid, the game %d"
             % (room, paid, store.get("spentOnUnlocks", 0)))
print("mid-drain" if 0 < paid < 2500 else "whole")
PY
) || { echo "$verdict"; failed=1; }
  [ "$verdict" = mid-drain ] && midDrain=$((midDrain + 1))
done
done
[ "$midDrain" -gt 0 ] || { echo "FAILED: the disk never filled while the zone drained"; failed=1; }
echo "full disk: 16 visits on a nearly full disk, $midDrain stopped mid-drain; balance and price agree"
exit $failed
