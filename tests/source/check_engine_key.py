#!/usr/bin/env python3
"""Compiles a piece of game code that tries to make the engine's pass-key.

Usage: check_engine_key.py COMPILER SNIPPET INCLUDE_DIRS DEFINITIONS
(INCLUDE_DIRS and DEFINITIONS separated by ';').

Case 0 of the snippet uses the public engine only and must compile, so a
failure of the other cases is the compiler refusing the key, not a broken
snippet. Every other case must be refused with a message naming EngineKey.
"""

import subprocess
import sys


def compile_case(compiler, snippet, includes, defines, case):
    cmd = [compiler, "-std=c++20", "-fsyntax-only", f"-DFENCE_CASE={case}", snippet]
    cmd += [f"-I{d}" for d in includes if d]
    cmd += [f"-D{d}" for d in defines if d]
    return subprocess.run(cmd, capture_output=True, text=True)


def main():
    compiler, snippet = sys.argv[1], sys.argv[2]
    includes = sys.argv[3].split(";") if len(sys.argv) > 3 else []
    defines = sys.argv[4].split(";") if len(sys.argv) > 4 else []
    cases = sum(1 for line in open(snippet) if line.startswith(("#if FENCE_CASE", "#elif FENCE_CASE")))
    bad = 0
    control = compile_case(compiler, snippet, includes, defines, 0)
    if control.returncode != 0:
        print("the snippet without a key does not build:\n" + control.stderr)
        return 1
    for case in range(1, cases):
        r = compile_case(compiler, snippet, includes, defines, case)
        if r.returncode == 0:
            print(f"case {case}: game code made the engine's pass-key and the compiler let it")
            bad += 1
        elif "EngineKey" not in r.stderr:
            print(f"case {case}: refused, but not for the pass-key:\n{r.stderr}")
            bad += 1
    print(f"engine key: {cases - 1} ways to make it from game code, {bad} not refused")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
