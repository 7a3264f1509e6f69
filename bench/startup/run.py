#!/usr/bin/env python3
"""Start-up of kobu.exe and kobuc.exe under Wine with a warm wineserver,
against two yardsticks: a Win32 program that does nothing and one that shows
a window and ends. For kobu.exe and kobuc.exe it reports the time from
starting the process to the script's first statement (which reads the
performance counter: Wine's runs on the raw monotonic clock, which this
script reads too) and to the end of the process (the first statement ends the
run). Medians of --runs starts of each.

Each set runs twice: first while Wine's desktop process is kept running by a
program that holds a window (the fixture) for the whole set, as it is while
a user works, then with no other program running, so that every program that
makes a window starts the desktop process again (about a quarter of a second
under Wine; the window yardstick pays it too).

    source tools/wine-env; kobu_wine_start
    python3 bench/startup/run.py [--build build/win32] [--runs 15]
    kobu_wine_stop
"""
import argparse
import os
import re
import statistics
import subprocess
import tempfile
import time

SCRIPT = """DEF_DLL QueryPerformanceCounter(VAR LONGLONG): BOOL: kernel32
DEF_DLL QueryPerformanceFrequency(VAR LONGLONG): BOOL: kernel32
T = 0
QueryPerformanceCounter(T)
F = 0
QueryPerformanceFrequency(F)
PRINT "first statement at " + (T * 1000 / F)
EXITEXIT 0
"""
FIRST = re.compile(r"first statement at ([0-9.]+)")
# Wine's performance counter runs on this clock.
CLOCK = time.CLOCK_MONOTONIC_RAW


def now():
    return time.clock_gettime(CLOCK) * 1000


def timed(command, env, log):
    """(milliseconds to the first statement or None, milliseconds to the end)."""
    if os.path.exists(log):
        os.remove(log)
    begun = now()
    result = subprocess.run(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, timeout=60)
    ended = now()
    text = result.stdout.decode("utf-8", "replace")
    if os.path.exists(log):
        with open(log, "rb") as f:
            text += f.read().decode("utf-8", "replace")
    found = FIRST.search(text)
    return (float(found.group(1)) - begun if found else None), ended - begun


def run_set(programs, env, log, runs):
    for command in programs.values():  # warm the file cache and the wineserver
        timed(command, env, log)
    results = {}
    for name, command in programs.items():
        measured = [timed(command, env, log) for _ in range(runs)]
        firsts = [first for first, _ in measured if first is not None]
        results[name] = (statistics.median(firsts) if firsts else None, statistics.median(end for _, end in measured))
    return results


def report(title, results):
    base = results["trivial"][1]
    window = results["window"][1]
    print(title)
    print("%-10s %22s %22s" % ("", "to the first statement", "to the end"))
    for name, (first, end) in results.items():
        shown = "%7.1f ms %5.2fx %5.2fx" % (first, first / base, first / window) if first is not None else ""
        print("%-10s %22s %7.1f ms %5.2fx %5.2fx" % (name, shown, end, end / base, end / window))


def keep_desktop(build, env, work):
    """Starts a program that holds a window until it is killed; answers its process."""
    log = os.path.join(work, "keeper.log")
    keeper = subprocess.Popen(["wine", os.path.join(build, "tests/e2e/kobu_fixture.exe"), "--log",
                               "Z:" + log.replace("/", "\\"), "--windows", "second", "--exit-after", "900000"],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    end = time.monotonic() + 30
    while time.monotonic() < end:
        if os.path.exists(log):
            with open(log, encoding="utf-8", errors="replace") as f:
                if "ready" in f.read():
                    return keeper
        time.sleep(0.05)
    keeper.kill()
    raise SystemExit("the fixture that keeps the desktop process did not start")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/win32")
    parser.add_argument("--runs", type=int, default=15)
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="kobu-startup-")
    script = os.path.join(work, "first.kbs")
    with open(script, "w") as f:
        f.write(SCRIPT)
    log = os.path.join(work, "KOBU.LOG")  # kobu.exe's PRINT output in test mode
    env = dict(os.environ)
    env["KOBU_SETTINGS_DIR"] = "Z:" + work.replace("/", "\\")
    programs = {
        "trivial": ["wine", os.path.join(args.build, "tests/e2e/kobu_trivial.exe")],
        "window": ["wine", os.path.join(args.build, "tests/e2e/kobu_trivial_window.exe")],
        "kobuc.exe": ["wine", os.path.join(args.build, "kobuc.exe"), script],
        "kobu.exe": ["wine", os.path.join(args.build, "kobu.exe"), script],
    }
    keeper = keep_desktop(args.build, env, work)
    try:
        warm = run_set(programs, env, log, args.runs)
    finally:
        keeper.kill()
        keeper.wait()
    cold = run_set(programs, env, log, args.runs)
    report("Desktop process kept running:", warm)
    report("Desktop process started by each program:", cold)
    print("(ratios: to the trivial program's and to the window program's whole run)")


if __name__ == "__main__":
    main()
