#!/usr/bin/env python3
"""Checks which folders of src/ include which: the arrows of the layers point one way.

- the engine (src/engine) includes only the engine;
- the platform (src/platform) includes only the engine and itself;
- the window (src/present) is included only by src/app, bench and tests;
- the engine's internals (engine/detail) are included only by the engine;
- the executable (src/app) is included by nothing else in src;
- only the engine uses its pass-key (detail::EngineKey);
- the game is built as floors (FLOORS below): a folder includes the floors
  under it and its own floor, never a floor above it;
- no two folders include each other (a subfolder such as game/flow counts as
  a folder of its own), also on one floor;
- every file of src/game sits in one of its floor subfolders.

Prints each include that breaks a rule with its file and line, and exits 1 if
there is any.
"""

import itertools
import os
import re
import sys

# The game's floors, lowest first. A folder not named here takes the floor of
# its top folder (store/x is on the store's floor).
FLOORS = [
    ("the low floor (game data, counters, level data, saving, sound, analytics)",
     ["game/data", "persistence", "feedback", "analytics"]),
    ("the runner, its cash and the ads", ["cash", "runner", "ads"]),
    ("the track's gates and endings", ["track"]),
    ("the store", ["store"]),
    ("the level flow and the screens", ["game/flow", "game/analysis", "ui"]),
    ("the app", ["app"]),
]
FLOOR_OF = {folder: i for i, (_, folders) in enumerate(FLOORS) for folder in folders}
GAME = {"game", "runner", "cash", "track", "store", "persistence", "ui", "feedback", "ads",
        "analytics"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')
# The snippet that tries to make the pass-key from game code, on purpose.
FENCE_SNIPPET = "tests/source/engine_key_fence.cpp"


def folder_of(rel):
    parts = rel.split("/")
    return parts[1] if parts[0] == "src" and len(parts) > 2 else parts[0]


def room_of(path):
    """The folder a path under src/ belongs to: a top folder, or a subfolder of one
    (game/flow); the engine is one room."""
    parts = path.split("/")
    if parts[0] == "engine" or len(parts) < 3:
        return parts[0]
    return parts[0] + "/" + parts[1]


def floor_of(room):
    if room in FLOOR_OF:
        return FLOOR_OF[room]
    return FLOOR_OF.get(room.split("/")[0])


def problem(rel, target):
    src = folder_of(rel)
    top = target.split("/")[0]
    if target.startswith("engine/detail/") and src != "engine":
        return "the engine's internals are for the engine only; use the public engine headers"
    if rel.startswith("src/"):
        if src == "engine" and top != "engine":
            return "the engine includes only the engine"
        if src == "platform" and top not in ("engine", "platform"):
            return "the platform includes only the engine and itself"
        if top == "present" and src not in ("present", "app"):
            return "the window is included only by src/app, bench and tests"
        if top == "app" and src != "app":
            return "nothing in src includes the executable's files"
        mine, theirs = floor_of(room_of(rel[4:])), floor_of(room_of(target))
        if mine is not None and theirs is not None and theirs > mine:
            return (f"{room_of(target)}/ is on {FLOORS[theirs][0]}, above {room_of(rel[4:])}/ "
                    f"on {FLOORS[mine][0]}: tell the floor above with an event instead")
    return None


def self_test():
    """The check on a small tree with one fault of each kind: each is found,
    and a tree without them passes."""
    import contextlib
    import io
    import tempfile

    files = {
        "src/game/data/counters.h": "",
        "src/game/flow/level_flow.h": '#include "game/data/counters.h"\n',
        "src/track/gate.cpp": '#include "game/flow/level_flow.h"\n',   # upward
        "src/cash/stack.cpp": '#include "runner/runner.h"\n',          # one way on a floor
        "src/runner/runner.h": '#include "cash/stack.h"\n',            # ... and back
        "src/cash/stack.h": "",
        "src/game/loose.h": "",                                         # not on a floor
    }
    expected = [
        'src/track/gate.cpp:1: includes "game/flow/level_flow.h": game/flow/ is on the level flow',
        "cash/ and runner/ include each other",
        "src/game/loose.h: a file of src/game sits in a floor's subfolder",
    ]
    failures = 0
    with tempfile.TemporaryDirectory() as root:
        for rel, text in files.items():
            os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
            with open(os.path.join(root, rel), "w") as f:
                f.write(text)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            code = check(root)
        for line in expected:
            if line not in out.getvalue():
                print(f"self-test: not reported: {line}")
                failures += 1
        if code != 1 or out.getvalue().count("\n") != len(expected) + 1:
            print("self-test: unexpected report:\n" + out.getvalue())
            failures += 1
        for rel in ("src/track/gate.cpp", "src/runner/runner.h", "src/game/loose.h"):
            os.remove(os.path.join(root, rel))
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            if check(root) != 0:
                print("self-test: a tree without faults fails:\n" + out.getvalue())
                failures += 1
    print(f"layers self-test: {failures} failures")
    return 1 if failures else 0


def main():
    if len(sys.argv) > 1 and sys.argv[1] == "--self-test":
        return self_test()
    return check(sys.argv[1] if len(sys.argv) > 1 else os.getcwd())


def check(root):
    bad = 0
    checked = 0
    includes = {}  # room -> {included room: first "file:line"}
    for base in ("src", "bench", "tests"):
        for dirpath, _, files in os.walk(os.path.join(root, base)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                checked += 1
                if rel.startswith("src/game/") and rel.count("/") == 2:
                    print(f"{rel}: a file of src/game sits in a floor's subfolder "
                          "(data/, flow/ or analysis/)")
                    bad += 1
                with open(path, encoding="utf-8", errors="replace") as f:
                    for n, line in enumerate(f, 1):
                        if ("detail::EngineKey" in line and not rel.startswith("src/engine/")
                                and rel != FENCE_SNIPPET):
                            print(f"{rel}:{n}: uses the engine's pass-key: only the engine may")
                            bad += 1
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        target = m.group(1)
                        why = problem(rel, target)
                        if why:
                            print(f"{rel}:{n}: includes \"{target}\": {why}")
                            bad += 1
                        if rel.startswith("src/") and os.path.isfile(os.path.join(root, "src", target)):
                            a, b = room_of(rel[4:]), room_of(target)
                            if a != b:
                                includes.setdefault(a, {}).setdefault(b, f"{rel}:{n}")
    for a, b in itertools.combinations(sorted(includes), 2):
        if b in includes[a] and a in includes.get(b, {}):
            print(f"{a}/ and {b}/ include each other: {includes[a][b]} includes {b}/, "
                  f"{includes[b][a]} includes {a}/")
            bad += 1
    print(f"layers: {checked} files checked, {bad} includes across the layers")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
