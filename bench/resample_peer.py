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
    pillow_rgba, pillow_premultiplied = [], []
    with tempfile.TemporaryDirectory() as folder:
        raw_path = os.path.join(folder, "source.bgra")
        first = run_ours(args.bench, args.runs, dump=raw_path)
        with open(raw_path, "rb") as raw:
            data = raw.read()
    rgba = Image.frombytes("RGBA", SOURCE_SIZE, data, "raw", "BGRA")
    premultiplied = rgba.convert("RGBa")

    for round_index in range(args.rounds):
        figures = first if round_index == 0 else run_ours(args.bench, args.runs)
        ours.append(figures[key])
        for name, value in figures.items():
            ours_other.setdefault(name, []).append(value)
        pillow_rgba += time_pillow(rgba, args.runs)
        pillow_premultiplied += time_pillow(premultiplied, args.runs)

    ours_ms = statistics.median(ours)
    rgba_ms = statistics.median(pillow_rgba)
    premultiplied_ms = statistics.median(pillow_premultiplied)
    print("picture %dx%d -> %dx%d, %d rounds x %d runs a side"
          % (SOURCE_SIZE + DEST_SIZE + (args.rounds, args.runs)))
    print("ours   %-44s median %8.3f ms" % (key, ours_ms))
    for name, values in ours_other.items():
        if name != key:
            print("ours   %-44s median %8.3f ms" % (name, statistics.median(values)))
    print("Pillow %-44s median %8.3f ms" % ("Image.resize BOX, RGBA", rgba_ms))
    print("Pillow %-44s median %8.3f ms" % ("Image.resize BOX, RGBa (filter only)",
                                            premultiplied_ms))
    ratio = ours_ms / rgba_ms
    print("ratio ours/Pillow (RGBA)          %.3f  (target <= 0.5: %s)"
          % (ratio, "met" if ratio <= 0.5 else "NOT met"))
    print("ratio ours/Pillow (RGBa, filter)  %.3f" % (ours_ms / premultiplied_ms))


if __name__ == "__main__":
    main()
