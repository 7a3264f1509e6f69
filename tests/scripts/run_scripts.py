#!/usr/bin/env python3
"""Golden script tests: every .kbs file under tests/scripts (or the folders
given) runs through kobuc, and its output is compared with the expectations
written beside the lines that produce them:

    PRINT 1 + 2            // expect: 3
    X = 1 / "A"            // expect error: <a line of the error text>
    // expect exit: 3      (exit status; default 0, or 1 when an error is expected)
    // args: one two       (script parameters)
    // lang: ja            (interface language; default en)
    // locale: ja          (a Japanese system, code page 932: LC_ALL=ja_JP.UTF-8
                            for Wine, KOBU_ANSI_CODEPAGE=932 natively; "en" asks
                            for code page 1252 the same way)
    // skip: native|wine   (a reason follows; the test is not run there)
    // check               (kobuc --check: the script is loaded and checked, not run)

Standard output must equal the expect lines in order; every expect-error line
must appear, in order, among the lines of standard error, and standard error
must be empty when none is expected.
"""
import argparse
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
EXPECT = re.compile(r"//\s*expect:\s?(.*)$")
EXPECT_ERROR = re.compile(r"//\s*expect error:\s?(.*)$")
EXPECT_EXIT = re.compile(r"//\s*expect exit:\s*(-?\d+)")
ARGS = re.compile(r"//\s*args:\s*(.*)$")
LANG = re.compile(r"//\s*lang:\s*(\w+)")
LOCALE = re.compile(r"//\s*locale:\s*(\w+)")
SKIP = re.compile(r"//\s*skip:\s*(\w+)")
CHECK_ONLY = re.compile(r"^\s*//\s*check\s*$")
# locale header: (LC_ALL for Wine, KOBU_ANSI_CODEPAGE for the native build)
LOCALES = {"ja": ("ja_JP.UTF-8", "932"), "en": ("C.UTF-8", "1252")}


def read_script(path):
    raw = open(path, "rb").read()
    for encoding in ("utf-8-sig", "utf-16", "cp932"):
        try:
            return raw.decode(encoding)
        except UnicodeDecodeError:
            continue
    return raw.decode("latin-1")


def parse_expectations(text):
    expected = {"stdout": [], "stderr": [], "exit": None, "args": [], "lang": "en", "locale": None, "skip": [],
            "check": False}
    for line in text.splitlines():
        if m := EXPECT_ERROR.search(line):
            expected["stderr"].append(m.group(1).rstrip())
        elif m := EXPECT.search(line):
            expected["stdout"].append(m.group(1).rstrip())
        if m := EXPECT_EXIT.search(line):
            expected["exit"] = int(m.group(1))
        if m := ARGS.search(line):
            expected["args"] = m.group(1).split()
        if m := LANG.search(line):
            expected["lang"] = m.group(1)
        if m := LOCALE.search(line):
            expected["locale"] = m.group(1)
        if m := SKIP.search(line):
            expected["skip"].append(m.group(1))
        if CHECK_ONLY.search(line):
            expected["check"] = True
    if expected["exit"] is None:
        expected["exit"] = 1 if expected["stderr"] else 0
    return expected


def to_wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_one(path, kobuc, wine, timeout):
    expected = parse_expectations(read_script(path))
    if ("wine" if wine else "native") in expected["skip"]:
        return None, ""
    script = to_wine_path(path) if wine else os.path.abspath(path)
    options = ["--lang=" + expected["lang"], "--no-dialogs"] + (["--check"] if expected["check"] else [])
    command = (["wine"] if wine else []) + [kobuc] + options + [script] + expected["args"]
    env = None
    if expected["locale"] in LOCALES:
        env = dict(os.environ)
        wine_locale, code_page = LOCALES[expected["locale"]]
        if wine:
            env["LC_ALL"] = wine_locale
        else:
            env["KOBU_ANSI_CODEPAGE"] = code_page
    try:
        result = subprocess.run(command, cwd=os.path.dirname(path), stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=timeout, env=env)
    except subprocess.TimeoutExpired:
        return False, "timed out after %d s" % timeout
    stdout = result.stdout.decode("utf-8", "replace").replace("\r\n", "\n").split("\n")
    if stdout and stdout[-1] == "":
        stdout.pop()
    stdout = [line.rstrip() for line in stdout]
    stderr = [line.rstrip() for line in result.stderr.decode("utf-8", "replace").replace("\r", "\n").split("\n")]
    stderr = [line for line in stderr if line]
    problems = []
    if stdout != expected["stdout"]:
        problems.append("stdout:\n  expected %r\n  got      %r" % (expected["stdout"], stdout))
    position = 0
    for wanted in expected["stderr"]:
        while position < len(stderr) and stderr[position] != wanted:
            position += 1
        if position == len(stderr):
            problems.append("stderr lacks %r\n  got %r" % (wanted, stderr))
            break
        position += 1
    if not expected["stderr"] and stderr:
        problems.append("unexpected stderr %r" % stderr)
    if result.returncode != expected["exit"]:
        problems.append("exit status %d, expected %d" % (result.returncode, expected["exit"]))
    return not problems, "\n".join(problems)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kobuc", required=True)
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--timeout", type=int, default=60)
    parser.add_argument("folders", nargs="*")
    args = parser.parse_args()
    # Scripts run from their own folder, so the runner's path must not be relative.
    args.kobuc = os.path.abspath(args.kobuc)
    folders = [os.path.abspath(f) for f in args.folders] or [HERE]
    scripts = []
    for folder in folders:
        if os.path.isfile(folder):
            scripts.append(folder)
            continue
        for root, dirs, files in os.walk(folder):
            dirs.sort()
            # Files that tests CALL or read live in folders named "lib" or "data".
            dirs[:] = [d for d in dirs if d not in ("lib", "data")]
            scripts += [os.path.join(root, f) for f in sorted(files) if f.lower().endswith(".kbs")]
    passed = failed = skipped = 0
    for script in scripts:
        ok, detail = run_one(script, args.kobuc, args.wine, args.timeout)
        name = os.path.relpath(script, HERE)
        if ok is None:
            skipped += 1
        elif ok:
            passed += 1
            print("PASS", name)
        else:
            failed += 1
            print("FAIL", name)
            print("  " + detail.replace("\n", "\n  "))
    print("%d passed, %d failed, %d skipped" % (passed, failed, skipped))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
