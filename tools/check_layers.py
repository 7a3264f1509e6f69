#!/usr/bin/env python3
"""The layer rule: a dependency points only downwards. Each folder below may
include headers of its own layer and of the layers under it, never of a layer
above it; Win32 headers and platform/win32/ stay in the folders that may touch
the operating system directly. The build runs this check before it compiles
anything, so an include against the direction fails the build.

Usage: check_layers.py [ROOT]   (prints one line per offending include)
"""
import os
import re
import sys

# Lowest first. A layer may use itself and every layer before it.
LAYERS = ["platform", "engine", "builtins", "automation", "com", "forms", "scheduler", "recorder", "shell", "app"]
RANK = {name: rank for rank, name in enumerate(LAYERS)}

# Folders (relative to the root) whose files may include <windows.h> and friends
# and the Win32 implementation headers of platform/win32/.
WIN32_FOLDERS = ("platform/win32/", "com/", "forms/", "shell/win32/", "recorder/win32/", "scheduler/win32/", "app/",
                 "tests/")
WIN32_HEADERS = re.compile(r"#\s*include\s*<(windows|winuser|wingdi|ole2|oleauto|objbase|oleacc|shellapi|shlobj|"
                           r"commctrl|commdlg|tlhelp32|psapi|mmsystem|exdisp|mshtml|unknwn|oaidl|ocidl|comdef|"
                           r"winreg|winbase|processthreadsapi|uxtheme|dwmapi|wincodec|gdiplus)\.h>", re.IGNORECASE)
PROJECT_INCLUDE = re.compile(r'#\s*include\s*"([^"/]+)/([^"]*)"')


def layer_of(relative):
    top = relative.split("/", 1)[0]
    return top if top in RANK else None


def check_file(root, relative):
    problems = []
    layer = layer_of(relative)
    win32_allowed = relative.startswith(WIN32_FOLDERS)
    with open(os.path.join(root, relative), encoding="utf-8", errors="replace") as source:
        for number, line in enumerate(source, 1):
            if WIN32_HEADERS.search(line) and not win32_allowed:
                problems.append("%s:%d: Win32 header outside the Win32 folders: %s" % (relative, number, line.strip()))
                continue
            match = PROJECT_INCLUDE.search(line)
            if not match:
                continue
            target, rest = match.group(1), match.group(2)
            if target == "platform" and rest.startswith("win32/") and not win32_allowed:
                problems.append("%s:%d: platform/win32/ is private to the Win32 folders: %s"
                                % (relative, number, line.strip()))
            if layer is None or target not in RANK:
                continue
            if RANK[target] > RANK[layer]:
                problems.append("%s:%d: %s/ may not use %s/ (a layer above it): %s"
                                % (relative, number, layer, target, line.strip()))
    return problems


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = []
    for layer in LAYERS:
        for folder, dirs, files in os.walk(os.path.join(root, layer)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith((".h", ".cpp")):
                    relative = os.path.relpath(os.path.join(folder, name), root).replace(os.sep, "/")
                    problems += check_file(root, relative)
    for problem in problems:
        print(problem)
    if problems:
        print("layer check: %d include(s) against the layer order %s" % (len(problems), " < ".join(LAYERS)))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
