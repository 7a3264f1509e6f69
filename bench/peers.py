#!/usr/bin/env python3
"""Times the KBS interpreter against peer script languages, side by side.

Each row is one program written four times (bench/peer_programs/NAME.kbs, .py,
.vbs, .js). Native: kobuc (release build) against CPython 3. Under Wine:
kobuc.exe (win32 build) against Wine's own VBScript and JScript (cscript).
Every program prints one checksum; a row whose checksums differ is a failure.

Times are wall-clock times of whole processes, best of --runs, with the peers
of a row run in turn within each round so that a busy machine hurts them
alike. The "start" row is an empty program: the cost of starting each
interpreter, which every other row includes.

Run it through bench/peers, which starts and stops the Wine environment.
"""

import argparse
import decimal
import os
import subprocess
import sys
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROGRAMS = os.path.join(ROOT, "bench", "peer_programs")

# (row name, what it measures); the name is the file stem in peer_programs/.
ROWS = [
    ("start", "empty program (start-up cost, no target)"),
    ("arith", "FOR 1..3,000,000 with a running sum"),
    ("strings", "concatenate, COPY, POS, REPLACE x 200,000"),
    ("calls", "recursive fib(24)"),
    ("hash", "put and get 200,000 keys"),
    ("arrays", "fill, sum, shift 1,000,000 elements"),
]

# Targets as time ratios: kobuc's time divided by the peer's must not exceed these.
TARGET_NATIVE_PY = 1.0
TARGET_EXE_VBS = 0.2
TARGET_EXE_JS = 1.0


class Peer:
    def __init__(self, name, extension, command):
        self.name = name
        self.extension = extension
        self.command = command  # list; the program's file name is appended

    def argv(self, stem):
        return self.command + [stem + "." + self.extension]


def parse_arguments():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--native", default=os.path.join(ROOT, "build", "release", "kobuc"),
                        help="native kobuc of a release build (default: %(default)s)")
    parser.add_argument("--exe", default=os.path.join(ROOT, "build", "win32", "kobuc.exe"),
                        help="kobuc.exe of the win32 build (default: %(default)s)")
    # The interpreter itself, not a version-manager shim that would add its own start-up to every run.
    parser.add_argument("--python", default=sys.executable, help="the CPython to compare with (default: %(default)s)")
    parser.add_argument("--runs", type=int, default=3, help="runs per program; the best counts (default: %(default)s)")
    parser.add_argument("--only", default="", help="comma-separated row names to run (default: all)")
    parser.add_argument("--no-wine", action="store_true", help="skip the Wine half")
    parser.add_argument("--timeout", type=float, default=600, help="seconds allowed per run (default: %(default)s)")
    parser.add_argument("--wine-ready", action="store_true", help=argparse.SUPPRESS)
    arguments = parser.parse_args()
    if arguments.runs < 1:
        parser.error("--runs must be at least 1")
    if not arguments.no_wine and not arguments.wine_ready:
        parser.error("run the Wine half through bench/peers, which sets Wine up (or pass --no-wine)")
    return arguments


def normalise(output):
    """The checksum of a program's output: its last line, numbers compared by value."""
    lines = [line.strip() for line in output.replace("\r", "").split("\n") if line.strip()]
    if not lines:
        return "(no output)"
    text = lines[-1]
    try:
        number = decimal.Decimal(text)
    except decimal.InvalidOperation:
        return text
    if number == number.to_integral_value():
        return str(int(number))
    return str(number.normalize())


def run_once(peer, stem, timeout):
    argv = peer.argv(stem)
    started = time.perf_counter()
    try:
        done = subprocess.run(argv, cwd=PROGRAMS, capture_output=True, timeout=timeout, stdin=subprocess.DEVNULL)
    except subprocess.TimeoutExpired:
        return None, "timed out after %gs" % timeout
    elapsed = time.perf_counter() - started
    output = done.stdout.decode("utf-8", "replace")
    if done.returncode != 0:
        error = done.stderr.decode("utf-8", "replace").strip().replace("\r", "")
        return None, "exit %d: %s" % (done.returncode, (error or output.strip())[:300])
    return elapsed, normalise(output)


def measure(peers, stem, runs, timeout):
    """Best time and checksum per peer; the peers take turns within each round."""
    best = {peer.name: None for peer in peers}
    checksum = {peer.name: None for peer in peers}
    failed = {}
    for _ in range(runs):
        for peer in peers:
            if peer.name in failed:
                continue
            elapsed, result = run_once(peer, stem, timeout)
            if elapsed is None:
                failed[peer.name] = result
                continue
            checksum[peer.name] = result
            if best[peer.name] is None or elapsed < best[peer.name]:
                best[peer.name] = elapsed
    return best, checksum, failed


def ratio_text(numerator, denominator):
    if numerator is None or denominator is None or denominator <= 0:
        return None, "-"
    value = numerator / denominator
    return value, "%.2f" % value


def verdict(value, limit, is_target):
    if not is_target or value is None:
        return ""
    return "ok" if value <= limit else "MISS"


def time_text(seconds):
    return "-" if seconds is None else "%.3f" % seconds


def main():
    arguments = parse_arguments()
    selected = [row for row in ROWS if not arguments.only or row[0] in arguments.only.split(",")]
    if not selected:
        print("no such row: " + arguments.only, file=sys.stderr)
        return 2

    native = [Peer("kobuc", "kbs", [arguments.native]), Peer("python3", "py", [arguments.python])]
    wine = [] if arguments.no_wine else [
        Peer("kobuc.exe", "kbs", ["wine", arguments.exe]),
        Peer("VBScript", "vbs", ["wine", "cscript", "//nologo"]),
        Peer("JScript", "js", ["wine", "cscript", "//nologo"]),
    ]
    for path in [arguments.native] + ([] if arguments.no_wine else [arguments.exe]):
        if not os.path.isfile(path):
            print("missing: %s (build it first)" % path, file=sys.stderr)
            return 2

    # The first start of a Wine program after the server comes up can take far
    # longer than any later one (prefix update, service start): not measured.
    for peer in wine:
        for attempt in range(2):
            elapsed, result = run_once(peer, "start", min(arguments.timeout, 120))
            if elapsed is not None:
                break
            print("warm-up of %s: %s" % (peer.name, result), file=sys.stderr)

    header = ["row", "kobuc", "python3", "kobuc/py", ""]
    if wine:
        header += ["kobuc.exe", "VBScript", "JScript", "exe/vbs", "", "exe/js", ""]
    header += ["checksum"]
    table = [header]
    problems = []
    misses = []
    bests = {}
    for stem, description in selected:
        peers = native + wine
        best, checksum, failed = measure(peers, stem, arguments.runs, arguments.timeout)
        bests[stem] = best
        for name, message in failed.items():
            problems.append("%s/%s: %s" % (stem, name, message))
        sums = {value for name, value in checksum.items() if value is not None}
        if len(sums) > 1:
            problems.append("%s: checksums differ: %s" % (
                stem, ", ".join("%s=%s" % (name, value) for name, value in checksum.items())))
        is_target = stem != "start"
        value, text = ratio_text(best["kobuc"], best["python3"])
        row = [stem, time_text(best["kobuc"]), time_text(best["python3"]), text,
               verdict(value, TARGET_NATIVE_PY, is_target)]
        if value is not None and row[-1] == "MISS":
            misses.append("%s: kobuc/python3 %.2f > %.2f" % (stem, value, TARGET_NATIVE_PY))
        if wine:
            vbs_value, vbs_text = ratio_text(best["kobuc.exe"], best["VBScript"])
            js_value, js_text = ratio_text(best["kobuc.exe"], best["JScript"])
            row += [time_text(best["kobuc.exe"]), time_text(best["VBScript"]), time_text(best["JScript"]),
                    vbs_text, verdict(vbs_value, TARGET_EXE_VBS, is_target),
                    js_text, verdict(js_value, TARGET_EXE_JS, is_target)]
            if row[-3] == "MISS":
                misses.append("%s: kobuc.exe/VBScript %.2f > %.2f" % (stem, vbs_value, TARGET_EXE_VBS))
            if row[-1] == "MISS":
                misses.append("%s: kobuc.exe/JScript %.2f > %.2f" % (stem, js_value, TARGET_EXE_JS))
        row.append(sums.pop() if len(sums) == 1 else "MISMATCH" if sums else "-")
        table.append(row)
        print_table(table, selected, arguments, partial=True)

    print_table(table, selected, arguments, partial=False)
    print_net_ratios(bests, native + wine)
    for line in misses:
        print("target missed: " + line)
    for line in problems:
        print("FAILED: " + line)
    return 1 if problems else 0


def print_net_ratios(bests, peers):
    """The same ratios with each interpreter's start-up (the start row) taken off."""
    start = bests.get("start")
    if not start or len(bests) < 2:
        return
    pairs = [("kobuc", "python3", "kobuc/py")]
    names = {peer.name for peer in peers}
    if "kobuc.exe" in names:
        pairs += [("kobuc.exe", "VBScript", "exe/vbs"), ("kobuc.exe", "JScript", "exe/js")]
    print("Net of start-up (each time minus its interpreter's start row):")
    print("  " + "  ".join(["%-8s" % "row"] + ["%8s" % label for _, _, label in pairs]))
    for stem, best in bests.items():
        if stem == "start":
            continue
        cells = []
        for ours, theirs, _ in pairs:
            values = [best.get(ours), best.get(theirs), start.get(ours), start.get(theirs)]
            if None in values or values[1] - values[3] <= 0:
                cells.append("%8s" % "-")
            else:
                cells.append("%8.2f" % (max(values[0] - values[2], 0) / (values[1] - values[3])))
        print("  " + "  ".join(["%-8s" % stem] + cells))
    print()


def print_table(table, selected, arguments, partial):
    if partial:
        # Progress for long runs: the newest row as soon as it is measured.
        print("  ".join(table[-1]), file=sys.stderr, flush=True)
        return
    widths = [max(len(row[i]) for row in table) for i in range(len(table[0]))]
    print()
    print("Seconds, best of %d; ratios are kobuc's time over the peer's (lower is better)." % arguments.runs)
    print("Targets: kobuc/py <= %.2f, exe/vbs <= %.2f, exe/js <= %.2f." % (
        TARGET_NATIVE_PY, TARGET_EXE_VBS, TARGET_EXE_JS))
    for index, row in enumerate(table):
        print("  ".join(cell.rjust(widths[i]) if 0 < i < len(row) - 1 else cell.ljust(widths[i])
                        for i, cell in enumerate(row)).rstrip())
        if index == 0:
            print("  ".join("-" * width for width in widths))
    print()
    for stem, description in selected:
        print("  %-8s %s" % (stem, description))
    print()


if __name__ == "__main__":
    sys.exit(main())
