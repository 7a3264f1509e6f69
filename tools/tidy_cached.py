#!/usr/bin/env python3
"""clang-tidy over the given sources, skipping those it already passed.

A source passes once for a given preprocessed text (its headers included),
compile command, .clang-tidy and clang-tidy version; the pass is remembered in
~/.cache/kobu-tidy (or $KOBU_TIDY_CACHE), so a run after a small change only
analyses what the change can affect. Prints clang-tidy's findings and exits 1
when there are any.

Usage: tidy_cached.py BUILD_DIR SOURCE...
"""
import concurrent.futures
import hashlib
import json
import os
import shlex
import subprocess
import sys

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))


def preprocess_key(entry, extra):
    arguments = shlex.split(entry["command"])
    kept = []
    skip = False
    for argument in arguments:
        if skip:
            skip = False
            continue
        if argument in ("-o", "-c"):
            skip = argument == "-o"
            continue
        kept.append(argument)
    result = subprocess.run(kept + ["-E", "-P", "-w"], cwd=entry["directory"], capture_output=True)
    if result.returncode != 0:
        return None
    digest = hashlib.sha256(extra)
    # Checkouts of the same sources share their passes.
    digest.update(result.stdout.replace(ROOT.encode(), b"<root>"))
    digest.update(entry["command"].replace(ROOT, "<root>").encode())
    return digest.hexdigest()


def main():
    build, sources = sys.argv[1], sys.argv[2:]
    cache = os.environ.get("KOBU_TIDY_CACHE", os.path.expanduser("~/.cache/kobu-tidy"))
    os.makedirs(cache, exist_ok=True)
    with open(os.path.join(build, "compile_commands.json")) as commands:
        entries = {os.path.realpath(e["file"]): e for e in json.load(commands)}
    version = subprocess.run(["clang-tidy", "--version"], capture_output=True).stdout
    with open(os.path.join(ROOT, ".clang-tidy"), "rb") as config:
        extra = version + config.read()

    def check(source):
        entry = entries.get(os.path.realpath(os.path.join(ROOT, source)))
        key = preprocess_key(entry, extra) if entry else None
        if key and os.path.exists(os.path.join(cache, key)):
            return source, 0, ""
        result = subprocess.run(["clang-tidy", "-p", build, "--quiet", "--extra-arg=-Wno-unknown-warning-option",
                                 source], cwd=ROOT, capture_output=True, text=True)
        if result.returncode == 0 and key:
            open(os.path.join(cache, key), "w").close()
        return source, result.returncode, result.stdout + result.stderr

    failed = 0
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for source, status, output in pool.map(check, sources):
            if status != 0:
                failed += 1
                lines = [line for line in output.splitlines()
                         if ("error" in line or "warning" in line) and "warnings generated" not in line]
                print("\n".join(lines[:40]) or "%s: clang-tidy failed" % source)
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
