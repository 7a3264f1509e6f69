#!/usr/bin/env python3
"""Start-up of kobu.exe and kobuc.exe under Wine with a warm wineserver,
against two yardsticks: a Win32 program that does nothing and one that shows
a window and ends. For kobu.exe and kobuc.exe it reports the time from
starting the process to the script's first statement (which reads the
performance counter: Wine's runs on the raw monotonic clock, which this
script reads too) and to the end of the process (the first statement ends the
run), and for every program the CPU time the process used (user and system),
which the load of a shared machine disturbs far less than the wall clock.

Two configurations, measured in one run in alternating blocks so that a
change of the machine's load falls on both:
- "desktop kept": a program that holds a window (the fixture) keeps Wine's
  desktop process running, as it is while a user works;
- "desktop anew": no other program runs and the desktop process is gone
  before every start, so each program that makes a window starts it again.
Within a block the programs take turns (a different order every round).

kobu.exe runs with KOBU_STARTUP_TRACE, which makes it write the times of its
start-up phases; their medians show where its time goes.

    source tools/wine-env; kobu_wine_start
    python3 bench/startup/run.py [--build build/win32] [--runs 8] [--blocks 2]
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
DESKTOP = b"explorer.exe"


def now():
    return time.clock_gettime(CLOCK) * 1000


def wine_path(path):
    return "Z:" + path.replace("/", "\\")


def read_text(path):
    if not os.path.exists(path):
        return ""
    with open(path, "rb") as f:
        return f.read().decode("utf-8", "replace")


def desktop_running(prefix):
    """True while Wine's desktop process of this prefix runs."""
    wanted = ("WINEPREFIX=" + prefix).encode()
    for entry in os.listdir("/proc"):
        try:
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                arguments = f.read().split(b"\0")
            if not re.split(rb"[\\/]", arguments[0])[-1].lower() == DESKTOP or b"/desktop" not in arguments:
                continue
            with open("/proc/%s/environ" % entry, "rb") as f:
                if wanted in f.read().split(b"\0"):
                    return True
        except (OSError, IndexError):
            continue
    return False


def wait_desktop_gone(prefix, timeout=10.0):
    """False when the desktop process still runs after timeout seconds (some
    program with a window outside the benchmark keeps it)."""
    end = time.monotonic() + timeout
    while desktop_running(prefix):
        if time.monotonic() > end:
            return False
        time.sleep(0.05)
    return True


class Measured:
    def __init__(self):
        self.first = []  # ms from the start to the first statement
        self.end = []  # ms from the start to the end of the process
        self.cpu = []  # ms of CPU time of the process
        self.phases = {}  # kobu.exe's phase name -> ms from the start
        self.desktop_stayed = 0  # starts meant to start the desktop process that found it running


def timed(command, env, log, trace, into):
    for path in (log, trace):
        if os.path.exists(path):
            os.remove(path)
    begun = now()
    process = subprocess.Popen(command, env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = process.stdout.read()
    _, _, usage = os.wait4(process.pid, 0)
    ended = now()
    text = out.decode("utf-8", "replace") + read_text(log)
    found = FIRST.search(text)
    if found:
        into.first.append(float(found.group(1)) - begun)
    into.end.append(ended - begun)
    into.cpu.append((usage.ru_utime + usage.ru_stime) * 1000)
    for line in read_text(trace).splitlines():
        stamp, _, phase = line.partition(" ")
        into.phases.setdefault(phase, []).append(float(stamp) - begun)


def keep_desktop(build, env, work):
    """Starts a program that holds a window until it is killed; answers its process."""
    log = os.path.join(work, "keeper.log")
    if os.path.exists(log):
        os.remove(log)
    keeper = subprocess.Popen(["wine", os.path.join(build, "tests/e2e/kobu_fixture.exe"), "--log", wine_path(log),
                               "--windows", "second", "--exit-after", "900000"],
                              env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    end = time.monotonic() + 30
    while time.monotonic() < end:
        if "ready" in read_text(log):
            return keeper
        time.sleep(0.05)
    keeper.kill()
    keeper.wait()
    raise SystemExit("the fixture that keeps the desktop process did not start")


def run_block(programs, env, paths, runs, keep, results, build, work):
    keeper = keep_desktop(build, env, work) if keep else None
    try:
        scratch = Measured()
        for command in programs.values():  # the file cache and the wineserver warm
            if not keep:
                wait_desktop_gone(env["WINEPREFIX"])
            timed(command, env, paths["log"], paths["trace"], scratch)
        names = list(programs)
        for round_number in range(runs):
            turn = round_number % len(names)
            for name in names[turn:] + names[:turn]:
                if not keep and not wait_desktop_gone(env["WINEPREFIX"]):
                    results[name].desktop_stayed += 1
                timed(programs[name], env, paths["log"], paths["trace"], results[name])
    finally:
        if keeper:
            keeper.kill()
            keeper.wait()


def median(values):
    return statistics.median(values) if values else None


def report(title, results):
    base = median(results["trivial"].end)
    window = median(results["window"].end)

    def cell(values):
        if not values:
            return " " * 27
        middle = median(values)
        return "%7.1f (min %6.1f) %5.2fx" % (middle, min(values), middle / window)

    print(title)
    print("%-10s %-27s %-27s %s" % ("", "first statement, ms", "end of the process, ms", "CPU ms"))
    for name, measured in results.items():
        print("%-10s %s %s %6.1f" % (name, cell(measured.first), cell(measured.end), median(measured.cpu)))
    stayed = sum(measured.desktop_stayed for measured in results.values())
    if stayed:
        print("WARNING: %d starts found the desktop process still running (a program with a window outside the"
              " benchmark keeps it): these figures are not of starts that start it anew" % stayed)
    kobu = results["kobu.exe"]
    if kobu.first:
        print("kobu.exe to its first statement: %.2fx the trivial program's whole run, %.2fx the window program's"
              % (median(kobu.first) / base, median(kobu.first) / window))
    if kobu.phases:
        print("kobu.exe's phases (median ms from the start):")
        for phase, stamps in sorted(kobu.phases.items(), key=lambda item: median(item[1])):
            print("  %7.1f  %s" % (median(stamps), phase))
    print()


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--build", default="build/win32")
    parser.add_argument("--runs", type=int, default=8, help="rounds per block")
    parser.add_argument("--blocks", type=int, default=2, help="blocks of each configuration")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="kobu-startup-")
    script = os.path.join(work, "first.kbs")
    with open(script, "w") as f:
        f.write(SCRIPT)
    paths = {"log": os.path.join(work, "KOBU.LOG"),  # kobu.exe's PRINT output in test mode
             "trace": os.path.join(work, "phases.txt")}
    env = dict(os.environ)
    env["KOBU_SETTINGS_DIR"] = wine_path(work)
    env["KOBU_STARTUP_TRACE"] = wine_path(paths["trace"])
    env.setdefault("WINEPREFIX", os.path.expanduser("~/.wine"))
    programs = {
        "trivial": ["wine", os.path.join(args.build, "tests/e2e/kobu_trivial.exe")],
        "window": ["wine", os.path.join(args.build, "tests/e2e/kobu_trivial_window.exe")],
        "kobuc.exe": ["wine", os.path.join(args.build, "kobuc.exe"), script],
        "kobu.exe": ["wine", os.path.join(args.build, "kobu.exe"), script],
    }
    kept = {name: Measured() for name in programs}
    anew = {name: Measured() for name in programs}
    for _ in range(args.blocks):
        run_block(programs, env, paths, args.runs, True, kept, args.build, work)
        run_block(programs, env, paths, args.runs, False, anew, args.build, work)
    report("Desktop process kept running:", kept)
    report("Desktop process started by each program:", anew)
    print("(x: median against the window program's whole run)")


if __name__ == "__main__":
    main()
