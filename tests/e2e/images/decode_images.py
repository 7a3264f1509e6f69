#!/usr/bin/env python3
"""Decodes image files again with ImageMagick and describes each: its format,
its size, and its top-left and bottom-right pixels (BMP) or whether its mean
colour lies near the fixture tile's (JPEG, whose compression shifts pixels)."""
import os
import re
import subprocess
import sys

TILE_WIDTH, TILE_HEIGHT = 40, 30


def tile_pixel(x, y):
    """The fixture's tile (tests/e2e/fixture/picture.h)."""
    return (40 + 5 * x, 30 + 7 * y, (x * y) % 256)


def identify(path, form):
    return subprocess.run(["identify", "-format", form, path], capture_output=True, text=True, check=True).stdout


def numbers(text):
    return [float(v) for v in re.findall(r"-?[\d.]+", text)]


def describe(path):
    if not os.path.exists(path):
        return "%s missing" % os.path.basename(path)
    kind, width, height = identify(path, "%m %w %h").split()
    kind = "BMP" if kind.startswith("BMP") else kind  # BMP3 is the Windows 3 form
    line = "%s %s %sx%s" % (os.path.basename(path), kind, width, height)
    if kind == "BMP":
        for x, y in ((0, 0), (int(width) - 1, int(height) - 1)):
            line += " (%d,%d,%d)" % tuple(int(v) for v in numbers(identify(path, "%%[pixel:p{%d,%d}]" % (x, y)))[:3])
        return line
    mean = numbers(identify(path, "%[fx:255*mean.r] %[fx:255*mean.g] %[fx:255*mean.b]"))
    pixels = [tile_pixel(x, y) for y in range(TILE_HEIGHT) for x in range(TILE_WIDTH)]
    wanted = [sum(p[c] for p in pixels) / len(pixels) for c in range(3)]
    near = all(abs(a - b) <= 4 for a, b in zip(mean, wanted))
    return line + (" near" if near else " far: %s against %s" % (mean, wanted))


if __name__ == "__main__":
    for name in sys.argv[1:]:
        print(describe(name))
