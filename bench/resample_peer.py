#!/usr/bin/python3
"""Runs bench_resample beside Pillow's BOX resize of the same 4000 x 3000 picture and prints
both medians and the ratio ours / Pillow.

    bench/resample_peer.py --bench BUILD/bench/bench_resample [--runs N] [--rounds R]

The picture comes from the benchmark itself (--dump-source), so both sides resample the same
pixels. Rounds alternate between the two sides so that a busy machine slows both alike; the
figures are medians over all runs of all rounds.

Pillow resizes an RGBA picture with premultiplied alpha: Image.resize converts RGBA to RGBa,
resamples, and converts back. That whole call is the peer; the RGBa resize alone (the filter
without the conversions) is printed as a second, stricter peer.
"""

import argparse
import os
import re
import statistics
import subprocess
import sys
import tempfile
import time

try:
    from PIL import Image
except ImportError:
    sys.exit("resample_peer.py needs Pillow (Debian: python3-pil; run with /usr/bin/python3)")

SOURCE_SIZE = (4000, 3000)
DEST_SIZE = (360, 512)
BOX = getattr(Image, "Resampling", Image).BOX


def run_ours(bench, runs, dump=None):
    command = [bench, "--runs", str(runs)]
    if dump:
        command += ["--dump-source", dump]
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    figures = {}
    for line in output.splitlines():
        match = re.match(r"(CropScale .*) median_ms=([0-9.]+)", line)
        if match:
            figures[match.group(1)] = float(match.group(2))
    return figures


def time_pillow(picture, runs):
    picture.resize(DEST_SIZE, BOX)  # warm-up
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        picture.resize(DEST_SIZE, BOX)
        times.append((time.perf_counter() - start) * 1000.0)
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", required=True, help="path of the bench_resample program")
    parser.add_argument("--runs", type=int, default=11, help="timed runs a round and side")
    parser.add_argument("--rounds", type=int, default=3, help="alternating rounds")
    args = parser.parse_args()

    key = "CropScale %dx%d->%dx%d Bgra32" % (SOURCE_SIZE + DEST_SIZE)
    ours, ours_other = [], {}
    with tempfile.TemporaryDirectory() as folder:
        raw_path = os.path.join(folder, "source.bgra")
        first = run_ours(args.bench, args.runs, dump=raw_path)
        with open(raw_path, "rb") as raw:
            data = raw.read()
    rgba = Image.frombytes("RGBA", SOURCE_SIZE, data, "raw", "BGRA")
    premultiplied = rgba.convert("RGBa")

    rgba_rounds, premultiplied_rounds = [], []
    for round_index in range(args.rounds):
        # Alternate which side goes first.
        if round_index % 2:
            rgba_rounds.append(statistics.median(time_pillow(rgba, args.runs)))
            premultiplied_rounds.append(statistics.median(time_pillow(premultiplied, args.runs)))
        figures = first if round_index == 0 else run_ours(args.bench, args.runs)
        ours.append(figures[key])
        for name, value in figures.items():
            ours_other.setdefault(name, []).append(value)
        if round_index % 2 == 0:
            rgba_rounds.append(statistics.median(time_pillow(rgba, args.runs)))
            premultiplied_rounds.append(statistics.median(time_pillow(premultiplied, args.runs)))

    def spread(values):
        return "median %8.3f ms  min %.3f  max %.3f" % (statistics.median(values), min(values),
                                                        max(values))

    def ratios(peer, goal=None):
        r = sorted(a / b for a, b in zip(ours, peer))
        line = ("%d alternating pairs: min %.2f  median %.2f  max %.2f"
                % (len(r), r[0], statistics.median(r), r[-1]))
        if goal:
            line += "  (goal <= %.2f: %s)" % (goal, "met" if statistics.median(r) <= goal
                                             else "NOT met")
        return line

    print("picture %dx%d -> %dx%d, %d rounds x %d runs a side"
          % (SOURCE_SIZE + DEST_SIZE + (args.rounds, args.runs)))
    print("ours   %-44s %s" % (key, spread(ours)))
    for name, values in ours_other.items():
        if name != key:
            print("ours   %-44s %s" % (name, spread(values)))
    print("Pillow %-44s %s" % ("Image.resize BOX, RGBA", spread(rgba_rounds)))
    print("Pillow %-44s %s" % ("Image.resize BOX, RGBa (filter only)",
                               spread(premultiplied_rounds)))
    print("ratio ours/Pillow (RGBA),         " + ratios(rgba_rounds, 0.5))
    print("ratio ours/Pillow (RGBa, filter), " + ratios(premultiplied_rounds))
    print("load average %.2f %.2f %.2f on %d cores" % (os.getloadavg() + (os.cpu_count(),)))


if __name__ == "__main__":
    main()
