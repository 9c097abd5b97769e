#!/usr/bin/env python3
"""Checks which folders of src/ include which: the arrows of the layers point one way.

- the engine (src/engine) includes only the engine;
- the platform (src/platform) includes only the engine and itself;
- the window (src/present) is included only by src/app, bench and tests;
- the engine's internals (engine/detail) are included only by the engine;
- the executable (src/app) is included by nothing else in src;
- only the engine uses its pass-key (detail::EngineKey).

Prints each include that breaks a rule with its file and line, and exits 1 if
there is any.
"""

import os
import re
import sys

GAME = {"game", "runner", "cash", "track", "store", "persistence", "ui", "feedback", "ads",
        "analytics"}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def folder_of(rel):
    parts = rel.split("/")
    return parts[1] if parts[0] == "src" and len(parts) > 2 else parts[0]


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
    return None


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.getcwd()
    bad = 0
    checked = 0
    for base in ("src", "bench", "tests"):
        for dirpath, _, files in os.walk(os.path.join(root, base)):
            for name in sorted(files):
                if not name.endswith((".h", ".cpp")):
                    continue
                path = os.path.join(dirpath, name)
                rel = os.path.relpath(path, root).replace(os.sep, "/")
                checked += 1
                with open(path, encoding="utf-8", errors="replace") as f:
                    for n, line in enumerate(f, 1):
                        if "detail::EngineKey" in line and not rel.startswith("src/engine/"):
                            print(f"{rel}:{n}: uses the engine's pass-key: only the engine may")
                            bad += 1
                        m = INCLUDE.match(line)
                        if not m:
                            continue
                        why = problem(rel, m.group(1))
                        if why:
                            print(f"{rel}:{n}: includes \"{m.group(1)}\": {why}")
                            bad += 1
    print(f"layers: {checked} files checked, {bad} includes across the layers")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
