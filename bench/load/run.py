#!/usr/bin/env python3
"""Resident memory and time of a 100,000-line script, and start-up of a trivial
one, for a native kobuc (default: the release build).

The big script is generated: functions with loops, branches, SELECT, TRY and
calls, each called once, so that every statement is loaded and most run. The
figures are the peak resident set (ru_maxrss of the finished process) and the
wall time, best of --runs; start-up is the median of 20 runs of a script that
only prints.

    python3 bench/load/run.py [--kobuc build/release/kobuc] [--lines 100000]
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))

# One function of the generated script; {n} is its number. 20 lines.
FUNCTION = """FUNCTION F{n}(A, VAR B)
  DIM L[3] = 1, 2, 3, 4
  FOR I = 0 TO 3
    IFB L[I] MOD 2 = 0 THEN
      B = B + L[I] * A
    ELSE
      B = B - 1
    ENDIF
  NEXT
  SELECT A MOD 3
    CASE 0
      B = B + LENGTH("text " + A)
    DEFAULT
      B = B + POS("x", "abcx")
  SELEND
  TRY
    RESULT = B + A
  EXCEPT
  ENDTRY
FEND
"""


def generate(path, lines):
    count = max(1, (lines - 5) // 20)
    with open(path, "w", newline="\r\n") as out:
        out.write("T = 0\n")
        out.write("FOR K = 1 TO %d\n  S = 0\n  T = T + EVAL(\"F\" + K + \"(K, S)\")\nNEXT\n" % count)
        out.write("PRINT T\n")
        for n in range(1, count + 1):
            out.write(FUNCTION.format(n=n))


def run(kobuc, script):
    begun = time.perf_counter()
    process = subprocess.Popen([kobuc, script], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    elapsed = time.perf_counter() - begun
    if status != 0:
        raise SystemExit("%s failed on %s (status %d)" % (kobuc, script, status))
    return elapsed, usage.ru_maxrss


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kobuc", action="append", help="kobuc to measure (repeatable; default: the release build)")
    parser.add_argument("--lines", type=int, default=100000)
    parser.add_argument("--runs", type=int, default=3)
    args = parser.parse_args()
    programs = args.kobuc or [os.path.join(ROOT, "build", "release", "kobuc")]
    work = tempfile.mkdtemp(prefix="kobu-load-")
    big = os.path.join(work, "big.kbs")
    trivial = os.path.join(work, "trivial.kbs")
    generate(big, args.lines)
    with open(trivial, "w") as out:
        out.write('PRINT "ok"\n')
    with open(big) as source:
        total = sum(1 for _ in source)
    print("%-40s %10s %10s %12s" % ("kobuc (%d lines)" % total, "big: s", "big: MB", "start-up: ms"))
    for kobuc in programs:
        best = min(run(kobuc, big) for _ in range(args.runs))
        start = statistics.median(run(kobuc, trivial)[0] for _ in range(20))
        print("%-40s %10.3f %10.1f %12.1f" % (kobuc[-40:], best[0], best[1] / 1024.0, start * 1000))


if __name__ == "__main__":
    main()
