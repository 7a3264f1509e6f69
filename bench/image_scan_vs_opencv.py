#!/usr/bin/env python3
"""The image scan against OpenCV's matchTemplate on the same pixels.

Runs build/release/bench/image_scan_bench (the scan alone and a plain read of
the screen memory, through Google Benchmark), builds the same 1280 x 1024
screen and 32 x 32 image here with numpy and times cv2.matchTemplate with
TM_SQDIFF plus minMaxLoc (the usual way to find an exact copy), best of
--runs, and prints milliseconds per search and the ratios.
"""

import argparse
import json
import os
import subprocess
import sys
import time

import cv2
import numpy as np

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
WIDTH, HEIGHT, SIDE, IMAGE_X, IMAGE_Y = 1280, 1024, 32, 1240, 980
ANCHOR = 0x3A6EA5


def screen_pixels():
    # The formulas of image_scan_bench.cpp, in unsigned 64-bit arithmetic.
    y, x = np.mgrid[0:HEIGHT, 0:WIDTH].astype(np.uint64)
    noise = ((x * np.uint64(2654435761)) ^ (y * np.uint64(40503))) & np.uint64(0xFFFFFF)
    pixels = np.where((x // 7 + y // 5) % 3 != 0, np.uint64(ANCHOR), noise)
    inside = (x >= IMAGE_X) & (x < IMAGE_X + SIDE) & (y >= IMAGE_Y) & (y < IMAGE_Y + SIDE)
    image_noise = ((x * np.uint64(0x9E3779B1) + y * np.uint64(0x85EBCA77)) >> np.uint64(5)) & np.uint64(0xFFFFFF)
    pixels = np.where(inside, image_noise, pixels)
    pixels[IMAGE_Y, IMAGE_X] = ANCHOR
    words = pixels.astype(np.uint32)
    # Blue, green, red: the byte order of a colour word.
    return np.dstack([(words & 0xFF), (words >> 8) & 0xFF, (words >> 16) & 0xFF]).astype(np.uint8)


def time_opencv(runs):
    screen = screen_pixels()
    image = screen[IMAGE_Y:IMAGE_Y + SIDE, IMAGE_X:IMAGE_X + SIDE].copy()
    best = None
    for _ in range(runs):
        start = time.perf_counter()
        scores = cv2.matchTemplate(screen, image, cv2.TM_SQDIFF)
        low, _, where, _ = cv2.minMaxLoc(scores)
        elapsed = time.perf_counter() - start
        # The float sums leave a small rounding residue at the exact copy.
        if where != (IMAGE_X, IMAGE_Y):
            sys.exit("OpenCV did not find the image where it is: %r %r" % (low, where))
        best = elapsed if best is None else min(best, elapsed)
    return best * 1000


def time_scan(binary):
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_repetitions=5",
                          "--benchmark_report_aggregates_only=true"], check=True, capture_output=True, text=True)
    times = {}
    for row in json.loads(out.stdout)["benchmarks"]:
        if row.get("aggregate_name") == "median":
            times[row["run_name"]] = row["real_time"]  # milliseconds (the benchmarks say so)
    return times["BM_ImageScan"], times["BM_ScreenRead"]


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default=os.path.join(ROOT, "build", "release", "bench", "image_scan_bench"))
    parser.add_argument("--runs", type=int, default=10)
    args = parser.parse_args()
    scan, read = time_scan(args.binary)
    opencv = time_opencv(args.runs)
    print("1280x1024 32-bit screen, 32x32 image near the bottom-right, frequent anchor colour")
    print("%-38s %9.3f ms" % ("kobu scan (median of 5)", scan))
    print("%-38s %9.3f ms" % ("plain read of the screen memory", read))
    print("%-38s %9.3f ms" % ("OpenCV %s matchTemplate + minMaxLoc" % cv2.__version__, opencv))
    print("OpenCV / kobu: %.1fx faster (target at least 10x)" % (opencv / scan))
    print("kobu / memory read: %.2fx (target within 3x)" % (scan / read))


if __name__ == "__main__":
    main()
