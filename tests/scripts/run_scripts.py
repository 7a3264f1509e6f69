#!/usr/bin/env python3
"""Golden script tests: every .kbs file under tests/scripts (or the folders
given) runs through kobuc, and its output is compared with the expectations
written beside the lines that produce them:

    PRINT 1 + 2            // expect: 3
    X = 1 / "A"            // expect error: <a line of the error text>
    X = 1 / "A"            // expect error match: <a regular expression for one line>
    // expect exit: 3      (exit status; default 0, or 1 when an error is expected)
    // args: one two       (script parameters)
    // lang: ja            (interface language; default en)
    // locale: ja          (a Japanese system, code page 932: LC_ALL=ja_JP.UTF-8
                            for Wine, KOBU_ANSI_CODEPAGE=932 natively; "en" asks
                            for code page 1252 the same way)
    // skip: native|wine   (a reason follows; the test is not run there)
    // check               (kobuc --check: the script is loaded and checked, not run)

An expectation may name the interface language it holds for:

    PRINT SIN("abc")       // expect error[en]: Things except numerical value: "abc"
                           // expect error[ja]: "abc": 数値以外である

A script with such lines runs once in each language named, every run checking
the lines without a language and those of its own; otherwise it runs once, in
the language of `// lang:`.

Standard output must equal the expect lines in order, and standard error the
expect-error lines in order (its empty lines aside): an error message nobody
expected fails the test.
"""
import argparse
import concurrent.futures
import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
# expect / expect error / expect error match, each with an optional [language]
EXPECTATION = re.compile(r"//\s*expect(?P<error>\s+error(?P<match>\s+match)?)?(?:\[(?P<lang>\w+)\])?:\s?(?P<text>.*)$")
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


class Pattern(str):
    """An expected standard-error line given as a regular expression."""

    def matches(self, line):
        return re.fullmatch(self, line) is not None


def expectation_languages(text):
    """The interface languages a script runs in, in the order first named."""
    tagged = []
    for line in text.splitlines():
        m = EXPECTATION.search(line)
        if m and m.group("lang") and m.group("lang") not in tagged:
            tagged.append(m.group("lang"))
    if tagged:
        return tagged
    m = LANG.search(text)
    return [m.group(1) if m else "en"]


def parse_expectations(text, lang=None):
    """The expectations of one run: in the language given, or the script's first."""
    lang = lang or expectation_languages(text)[0]
    expected = {"stdout": [], "stderr": [], "exit": None, "args": [], "lang": lang, "locale": None, "skip": [],
                "check": False}
    for line in text.splitlines():
        if (m := EXPECTATION.search(line)) and m.group("lang") in (None, lang):
            wanted = m.group("text").rstrip()
            if not m.group("error"):
                expected["stdout"].append(wanted)
            else:
                expected["stderr"].append(Pattern(wanted) if m.group("match") else wanted)
        if m := EXPECT_EXIT.search(line):
            expected["exit"] = int(m.group(1))
        if m := ARGS.search(line):
            expected["args"] = m.group(1).split()
        if m := LOCALE.search(line):
            expected["locale"] = m.group(1)
        if m := SKIP.search(line):
            expected["skip"].append(m.group(1))
        if CHECK_ONLY.search(line):
            expected["check"] = True
    if expected["exit"] is None:
        expected["exit"] = 1 if expected["stderr"] else 0
    return expected


def line_matches(wanted, line):
    return wanted.matches(line) if isinstance(wanted, Pattern) else wanted == line


def compare(expected, stdout, stderr, status):
    """Compares a run's output (bytes) and exit status with the expectations;
    answers the problems found."""
    out = stdout.decode("utf-8", "replace").replace("\r\n", "\n").split("\n")
    if out and out[-1] == "":
        out.pop()
    out = [line.rstrip() for line in out]
    err = [line.rstrip() for line in stderr.decode("utf-8", "replace").replace("\r", "\n").split("\n")]
    err = [line for line in err if line]
    problems = []
    if out != expected["stdout"]:
        problems.append("stdout:\n  expected %r\n  got      %r" % (expected["stdout"], out))
    wanted = expected["stderr"]
    if len(err) != len(wanted) or not all(line_matches(w, line) for w, line in zip(wanted, err)):
        problems.append("stderr:\n  expected %r\n  got      %r" % ([str(w) for w in wanted], err))
    if status != expected["exit"]:
        problems.append("exit status %d, expected %d" % (status, expected["exit"]))
    return problems


def kobuc_options(expected):
    return ["--lang=" + expected["lang"], "--no-dialogs"] + (["--check"] if expected["check"] else [])


def to_wine_path(path):
    return "Z:" + os.path.abspath(path).replace("/", "\\")


def run_language(path, expected, kobuc, wine, timeout):
    """One run of a script; answers (passed, problems) or (None, "") when skipped."""
    if ("wine" if wine else "native") in expected["skip"]:
        return None, ""
    script = to_wine_path(path) if wine else os.path.abspath(path)
    command = (["wine"] if wine else []) + [kobuc] + kobuc_options(expected) + [script] + expected["args"]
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
    problems = compare(expected, result.stdout, result.stderr, result.returncode)
    return not problems, "\n".join(problems)


def run_one(path, kobuc, wine, timeout):
    """Runs a script in each of its languages, one after the other (the runs may
    share files); answers a list of (language, passed, problems)."""
    text = read_script(path)
    languages = expectation_languages(text)
    return [(lang, *run_language(path, parse_expectations(text, lang), kobuc, wine, timeout)) for lang in languages]


def collect(folders):
    scripts = []
    for folder in folders:
        if os.path.isfile(folder):
            scripts.append(folder)
            continue
        for root, dirs, files in os.walk(folder):
            # Files that tests CALL or read live in folders named "lib" or "data".
            dirs[:] = sorted(d for d in dirs if d not in ("lib", "data"))
            scripts += [os.path.join(root, f) for f in sorted(files) if f.lower().endswith(".kbs")]
    return scripts


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kobuc", required=True)
    parser.add_argument("--wine", action="store_true")
    parser.add_argument("--timeout", type=int, default=60)
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 1, help="scripts run at once")
    parser.add_argument("folders", nargs="*")
    args = parser.parse_args()
    # Scripts run from their own folder, so the runner's path must not be relative.
    args.kobuc = os.path.abspath(args.kobuc)
    scripts = collect([os.path.abspath(f) for f in args.folders] or [HERE])
    passed = failed = skipped = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        runs = [pool.submit(run_one, script, args.kobuc, args.wine, args.timeout) for script in scripts]
        # Reported in the order of the scripts, whichever finishes first.
        for script, run in zip(scripts, runs):
            results = run.result()
            for lang, ok, detail in results:
                name = os.path.relpath(script, HERE) + (" [%s]" % lang if len(results) > 1 else "")
                if ok is None:
                    skipped += 1
                elif ok:
                    passed += 1
                    print("PASS", name)
                else:
                    failed += 1
                    print("FAIL", name)
                    print("  " + detail.replace("\n", "\n  "))
            sys.stdout.flush()
    print("%d passed, %d failed, %d skipped" % (passed, failed, skipped))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
