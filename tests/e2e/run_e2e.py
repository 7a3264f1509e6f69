#!/usr/bin/env python3
"""End-to-end script tests: every .kbs file under tests/e2e (or the folders
and files given) runs through kobuc.exe under Wine on the current display
(DISPLAY and WINEPREFIX as tools/wine-env sets them), one after the other.

The expectations are those of the golden script tests (tests/scripts), plus:

    // timeout: 90        (seconds this test may take; default --timeout)
    // dialogs: shown     (the script's dialogs are real windows: no --no-dialogs)
    // after: COMMAND     (a shell command run in the test's folder once the
                           script has ended, {work} standing for its work
                           folder; its output follows the script's output)

Each script receives three parameters before its own `// args:`:

    PARAM_STR[0]   the fixture program (kobu_fixture.exe), as a Windows path
    PARAM_STR[1]   a fresh action-log path for the fixture (--log), not yet created
    PARAM_STR[2]   a fresh, empty work folder of this test

A test that runs past its time limit is killed. After every test, pass or
fail, whatever Windows program it left running in the prefix is ended, so
that its windows close and the next test starts from a clean desktop. On a
failure the fixture's action log is shown.
"""
import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "scripts"))
import run_scripts  # noqa: E402  (the golden runner: expectation format and comparison)

TIMEOUT = run_scripts.re.compile(r"//\s*timeout:\s*(\d+)")
DIALOGS_SHOWN = run_scripts.re.compile(r"//\s*dialogs:\s*shown")
AFTER = run_scripts.re.compile(r"//\s*after:\s*(.+)$", run_scripts.re.MULTILINE)
# Folders that hold no tests: the fixture's sources, files the tests CALL or read.
NOT_TESTS = ("fixture", "lib", "data")
# Lines Wine itself writes to standard error whatever the test does; they are
# taken out before the comparison. Each entry is one whole line, exactly.
WINE_NOISE = (
    # The file dialogs ask for the label of the volume Z: (the Unix root).
    r'wine: Read access denied for device L"\\??\\Z:\\", FS volume label and serial are not available.',
)
# The prefix's own services and Wine's desktop process stay between tests.
SYSTEM_PROGRAMS = ("services.exe", "winedevice.exe", "plugplay.exe", "svchost.exe", "rpcss.exe")


def wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def prefix_programs(prefix):
    """pid -> command line of the Windows programs running in the prefix."""
    programs = {}
    wanted = ("WINEPREFIX=" + prefix).encode()
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/environ" % entry, "rb") as f:
                if wanted not in f.read().split(b"\0"):
                    continue
            with open("/proc/%s/cmdline" % entry, "rb") as f:
                command = f.read().replace(b"\0", b" ").decode("utf-8", "replace").strip()
        except OSError:
            continue
        # Windows programs show their Windows path; Xvfb and wineserver do not.
        if len(command) > 2 and command[1] == ":" and command[2] == "\\":
            programs[int(entry)] = command
    return programs


def is_system_program(command):
    name = command.split(" ")[0].lower().rsplit("\\", 1)[-1]
    if name == "explorer.exe" and "/desktop" in command.lower():
        return True
    return name in SYSTEM_PROGRAMS


def without_wine_noise(stderr):
    """Standard error (bytes) without the known lines of WINE_NOISE."""
    lines = stderr.replace(b"\r\n", b"\n").split(b"\n")
    return b"\n".join(line for line in lines if line.decode("utf-8", "replace").rstrip() not in WINE_NOISE)


def end_leftovers(prefix, keep):
    """Ends the programs a test left in the prefix (not those in keep);
    answers their command lines."""
    left = {pid: command for pid, command in prefix_programs(prefix).items()
            if pid not in keep and not is_system_program(command)}
    for pid in left:
        try:
            os.kill(pid, signal.SIGKILL)
        except OSError:
            pass
    deadline = time.monotonic() + 5
    while left and time.monotonic() < deadline and any(os.path.exists("/proc/%d" % p) for p in left):
        time.sleep(0.05)
    return sorted(left.values())


def run_one(path, args, prefix, work_root, lang):
    text = run_scripts.read_script(path)
    expected = run_scripts.parse_expectations(text, lang)
    if "wine" in expected["skip"]:
        return None, ""
    timeout = int(m.group(1)) if (m := TIMEOUT.search(text)) else args.timeout
    name = os.path.splitext(os.path.relpath(path, HERE))[0].replace(os.sep, "_") + "_" + lang
    work = os.path.join(work_root, name)
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    log = os.path.join(work, "fixture.log")
    parameters = [wine_path(args.fixture), wine_path(log), wine_path(work)] + expected["args"]
    options = run_scripts.kobuc_options(expected)
    if DIALOGS_SHOWN.search(text):
        options.remove("--no-dialogs")
    command = ["wine", args.kobuc] + options + [wine_path(path)] + parameters
    env = dict(os.environ)
    if expected["locale"] in run_scripts.LOCALES:
        env["LC_ALL"] = run_scripts.LOCALES[expected["locale"]][0]
    keep = set(prefix_programs(prefix))
    problems = []
    # Output goes to files, not pipes: programs the script starts inherit the
    # standard handles and would keep a pipe open after kobuc has ended.
    with tempfile.TemporaryFile() as out, tempfile.TemporaryFile() as err:
        started = time.monotonic()
        process = subprocess.Popen(command, cwd=os.path.dirname(path), stdin=subprocess.DEVNULL, stdout=out,
                                   stderr=err, env=env, start_new_session=True)
        try:
            status = process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            status = None
            problems.append("timed out after %d s: killed" % timeout)
        elapsed = time.monotonic() - started
        out.seek(0)
        err.seek(0)
        stdout, stderr = out.read(), err.read()
    left = end_leftovers(prefix, keep)
    if status is not None and (m := AFTER.search(text)):
        after = subprocess.run(m.group(1).replace("{work}", work), shell=True, cwd=os.path.dirname(path),
                               capture_output=True, timeout=60)
        stdout, stderr = stdout + after.stdout, stderr + after.stderr
    if status is not None:
        problems += run_scripts.compare(expected, stdout, without_wine_noise(stderr), status)
    if problems and os.path.exists(log):
        with open(log, encoding="utf-8", errors="replace") as f:
            problems.append("fixture log:\n  " + "  ".join(f.readlines()[-40:]).rstrip())
    if left:
        print("  (ended what the test left running: %s)" % ", ".join(left))
    return not problems, "\n".join(problems), elapsed


def collect(paths):
    scripts = []
    for path in paths:
        if os.path.isfile(path):
            scripts.append(path)
            continue
        for root, dirs, files in os.walk(path):
            dirs[:] = sorted(d for d in dirs if d not in NOT_TESTS)
            scripts += [os.path.join(root, f) for f in sorted(files) if f.lower().endswith(".kbs")]
    return scripts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kobuc", required=True, help="kobuc.exe of the win32 build")
    parser.add_argument("--fixture", required=True, help="kobu_fixture.exe of the win32 build")
    parser.add_argument("--work", default=None, help="folder for the tests' work folders (default: beside kobuc)")
    parser.add_argument("--timeout", type=int, default=60, help="seconds per test unless it says otherwise")
    parser.add_argument("--repeat", type=int, default=1, help="run the whole set this many times")
    parser.add_argument("paths", nargs="*")
    args = parser.parse_args()
    prefix = os.environ.get("WINEPREFIX")
    if not prefix or not os.environ.get("DISPLAY"):
        print("run_e2e: needs WINEPREFIX and DISPLAY (source tools/wine-env; kobu_wine_start)")
        return 2
    args.kobuc = os.path.abspath(args.kobuc)
    args.fixture = os.path.abspath(args.fixture)
    work_root = os.path.abspath(args.work or os.path.join(os.path.dirname(args.kobuc), "e2e-work"))
    scripts = collect([os.path.abspath(p) for p in args.paths] or [HERE])
    passed = failed = skipped = 0
    for round_number in range(args.repeat):
        runs = [(script, lang) for script in scripts
                for lang in run_scripts.expectation_languages(run_scripts.read_script(script))]
        for script, lang in runs:
            ok, detail, *timing = run_one(script, args, prefix, work_root, lang)
            name = os.path.relpath(script, HERE)
            if sum(1 for other, _ in runs if other == script) > 1:
                name += " [%s]" % lang
            if ok is None:
                skipped += 1
                continue
            seconds = " (%.1f s)" % timing[0] if timing else ""
            if ok:
                passed += 1
                print("PASS", name + seconds)
            else:
                failed += 1
                print("FAIL", name + seconds)
                print("  " + detail.replace("\n", "\n  "))
            sys.stdout.flush()
    print("%d passed, %d failed, %d skipped" % (passed, failed, skipped))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
