#!/usr/bin/env python3
"""Writes tests/cli/store_visit.json, the input script of a store visit played
with the stick (tests/cli/store_visit_test.sh plays it).

    tests/cli/make_store_visit.py build/stackrun

The run starts on level 3 (every third level ends in the store) and taps to
play; with the script's seed the straight run wins its bet and reaches the store. In the store
the stick walks the player to the supplier, the first stall, the counter's
pile and into the zone in front of the locked stall, then out, and DONE ends
the level. Each stick move is planned on the game itself: the script so far
is replayed headless, the snapshot says where the player stands, and the
next quarter second of stick points there. Run it again after a change to the
store's layout, the level, or how the player or the customers move.
"""

import json
import math
import os
import shutil
import subprocess
import sys
import tempfile

SEED = 1
STEP = 0.25  # seconds of stick between two looks at the player
STORE_OPEN = 39.0  # the store is open by now (the run, then the 2 s walk-in)
HERE = os.path.dirname(os.path.abspath(__file__))


def fresh(folder):
    """The data folder store_visit_test.sh starts from."""
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    with open(os.path.join(folder, "settings.json"), "w") as f:
        f.write('{"ints": {"Coins": 2000, "IsRated": 1, "LevelNo": 2, "PP": 1, "VisibleLevelId": 2}}\n')
    with open(os.path.join(folder, "CashCounter.txt"), "w") as f:
        f.write('{"MoneyOnTable":100}\n')


class Planner:
    def __init__(self, binary, scratch):
        self.binary, self.scratch = binary, scratch
        self.events = [{"at": 1, "tap": [0.5, 0.3], "comment": "play level 3: it ends in the store"}]
        self.t = STORE_OPEN

    def play(self, seconds):
        """Replays the script so far for `seconds`; returns the summary and the snapshot."""
        data = os.path.join(self.scratch, "data")
        fresh(data)
        script = os.path.join(self.scratch, "script.json")
        snap = os.path.join(self.scratch, "snap.json")
        with open(script, "w") as f:
            json.dump({"seed": SEED, "events": self.events}, f)
        out = subprocess.run([self.binary, "--headless", "--scene", "scenes/game.json",
                              "--data", data, "--script", script,
                              "--seconds", "%.4f" % seconds, "--snapshot", snap],
                             capture_output=True, text=True, check=True)
        with open(snap) as f:
            return json.loads(out.stdout), json.load(f)

    def player(self):
        _, snap = self.play(self.t)
        for o in snap["objects"]:
            if o["path"] == "Player":
                return o["position"]
        sys.exit("make_store_visit: no Player in the snapshot")

    def walk_to(self, x, z, near, comment):
        first = True
        for _ in range(200):
            p = self.player()
            dx, dz = x - p[0], z - p[2]
            dist = math.hypot(dx, dz)
            if dist < near:
                break
            # The store camera looks along +z: the stick's right is +x, up is +z.
            push = min(1.0, dist + 0.3)
            e = {"at": round(self.t, 3),
                 "joystick": [round(dx / dist * push, 3), round(dz / dist * push, 3)]}
            if first:
                e["comment"] = comment
                first = False
            self.events.append(e)
            self.t += STEP
        else:
            sys.exit("make_store_visit: the player never reached the spot for: " + comment)
        self.events.append({"at": round(self.t, 3), "joystick": [0, 0]})
        self.t += 0.1

    def wait(self, seconds):
        self.t += seconds


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    binary = os.path.abspath(sys.argv[1])
    with tempfile.TemporaryDirectory() as scratch:
        plan = Planner(binary, scratch)
        plan.walk_to(0, 258.5, 0.4, "to the supplier")
        plan.wait(3)  # the hands fill with bags
        plan.walk_to(-3.9, 250.1, 0.4, "to the first stall with the bags")
        plan.wait(4)  # the bags go onto the stall
        plan.walk_to(5.6, 247.6, 0.4, "onto the counter's pile")
        plan.wait(1.5)
        plan.walk_to(2.2, 254.5, 0.3, "into the zone in front of the locked stall")
        plan.wait(7)  # a second's wait, then 2500 in five seconds
        plan.walk_to(0, 250.5, 0.4, "out of the zone")
        plan.events.append({"at": round(plan.t + 0.5, 3), "press": "Canvas/IdleGameScreen/DoneButton",
                            "comment": "DONE: the level is complete"})
        summary, _ = plan.play(plan.t + 1)
    if summary.get("outcome") != "complete":
        sys.exit("make_store_visit: the planned visit did not complete the level: " + json.dumps(summary))
    lines = ",\n ".join(json.dumps(e) for e in plan.events)
    with open(os.path.join(HERE, "store_visit.json"), "w") as f:
        f.write('{"seed": %d,\n "events": [\n %s\n ]}\n' % (SEED, lines))
    print(json.dumps(summary))


if __name__ == "__main__":
    main()
