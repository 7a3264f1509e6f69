#!/usr/bin/env python3
"""Start-up of kobu.exe and kobuc.exe under Wine with a warm wineserver: the
time from starting the process to the end of a script whose first statement
ends it (EXITEXIT), against a trivial Win32 program started the same way.
Reports the median of --runs starts of each and the ratios.

    source tools/wine-env; kobu_wine_start
    python3 bench/startup/run.py [--build build/win32] [--runs 15]
    kobu_wine_stop
"""
import argparse
import os
import statistics
import subprocess
import tempfile
import time


def timed(command, env):
    begun = time.perf_counter()
    subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
    return time.perf_counter() - begun


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/win32")
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="kobu-startup-")
    script = os.path.join(work, "first.kbs")
    with open(script, "w") as f:
        f.write("EXITEXIT 0\n")
    env = dict(os.environ)
    env["KOBU_SETTINGS_DIR"] = "Z:" + work.replace("/", "\\")
    programs = {
        "trivial": ["wine", os.path.join(args.build, "tests/e2e/kobu_trivial.exe")],
        "kobuc.exe": ["wine", os.path.join(args.build, "kobuc.exe"), script],
        "kobu.exe": ["wine", os.path.join(args.build, "kobu.exe"), script],
    }
    for command in programs.values():  # warm the file cache and the wineserver
        timed(command, env)
    medians = {}
    for name, command in programs.items():
        medians[name] = statistics.median(timed(command, env) for _ in range(args.runs))
    base = medians["trivial"]
    for name, value in medians.items():
        print("%-10s %7.1f ms  %.2fx trivial" % (name, value * 1000, value / base))


if __name__ == "__main__":
    main()
