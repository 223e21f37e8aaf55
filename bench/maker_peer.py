#!/usr/bin/python3
"""Runs bench_maker beside Pillow on the same three 4000 x 3000 layers (--size: another size)
and prints both medians and the ratios ours / Pillow.

    bench/maker_peer.py --bench BUILD/bench/bench_maker [--size WxH] [--runs N] [--rounds R]

normal view: ours ComposeLayers(background, foreground, alpha) of the maker's layers (its alpha
    layer at one byte a pixel) against Image.composite(foreground, background, mask) with the
    alpha layer as an "L" mask: the same work, the whole composite. Beside it what the window
    waits for: the normal view chosen and the 1600 x 1000 part in sight made (the maker makes
    no whole composite for its window).
generate: ours the four portrait images from the layers and the frames (only the framed parts
    composed) against Pillow doing the same: crop the three layers to each frame, composite the
    crops, BOX-resize (360 x 512 cut, 90 x 128, 48 x 60 and 32 x 32). That pair does the same
    work and carries the goal. The literal way on both sides (the whole composite, then the
    cuts) is printed beside it for reference.
Rounds alternate which side goes first, so that a busy machine slows both alike; each round
gives one pair of medians, and the ratios of the pairs are printed as min / median / max with
the machine's load average.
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
    sys.exit("maker_peer.py needs Pillow (Debian: python3-pil; run with /usr/bin/python3)")

BOX = getattr(Image, "Resampling", Image).BOX
# The frames of bench_maker: half-body at (1800, 1200), head side 200 at (1880, 1260); the
# small head is Round(4 * 200 / 5) = 160 wide, Round((200 - 160) / 2) = 20 from the left.
HALF_BODY = (1800, 1200, 1800 + 360, 1200 + 512)
HEAD = (1880, 1260, 1880 + 200, 1260 + 200)
SMALL_HEAD = (1880 + 20, 1260, 1880 + 20 + 160, 1260 + 200)

LINES = {
    "compose": r"normal view ComposeLayers median_ms=([0-9.]+)",
    "shown": r"normal view as shown .* median_ms=([0-9.]+)",
    "compose_one": r"normal view CompositeLayers one thread median_ms=([0-9.]+)",
    "generate": r"generate four images median_ms=([0-9.]+)",
    "generate_whole": r"generate whole composite \+ 4 CropScale median_ms=([0-9.]+)",
}


def run_ours(bench, runs, size, dump=None):
    command = [bench, "--runs", str(runs), "--size", "%dx%d" % size]
    if dump:
        command += ["--dump-layers", dump]
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    figures = {}
    for key, pattern in LINES.items():
        match = re.search(pattern, output)
        if match:
            figures[key] = float(match.group(1))
    drag = re.search(r"(drag .*)", output)
    return figures, drag.group(1) if drag else ""


def timed(runs, work):
    work()  # warm-up
    times = []
    for _ in range(runs):
        start = time.perf_counter()
        work()
        times.append((time.perf_counter() - start) * 1000.0)
    return times


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", required=True, help="path of the bench_maker program")
    parser.add_argument("--runs", type=int, default=7, help="timed runs a round and side")
    parser.add_argument("--rounds", type=int, default=3, help="alternating rounds")
    parser.add_argument("--size", default="4000x3000", help="the layers' width x height")
    args = parser.parse_args()
    size = tuple(int(side) for side in args.size.split("x"))

    with tempfile.TemporaryDirectory() as folder:
        first = run_ours(args.bench, args.runs, size, dump=folder)

        def load(name):
            with open(os.path.join(folder, name), "rb") as raw:
                return Image.frombytes("RGBA", size, raw.read(), "raw", "BGRA")

        foreground = load("foreground.bgra")
        background = load("background.bgra")
        mask = load("alpha.bgra").getchannel("B")  # grey: every byte the opacity

    def compose():
        return Image.composite(foreground, background, mask)

    def framed(box):
        return Image.composite(foreground.crop(box), background.crop(box), mask.crop(box))

    def generate_cropped():
        half_body = framed(HALF_BODY)
        medium = half_body.resize((90, 128), BOX)
        small = framed(SMALL_HEAD).resize((48, 60), BOX)
        micro = framed(HEAD).resize((32, 32), BOX)
        return half_body, medium, small, micro

    def generate():
        whole = compose()
        half_body = whole.crop(HALF_BODY)
        medium = half_body.resize((90, 128), BOX)
        small = whole.crop(SMALL_HEAD).resize((48, 60), BOX)
        micro = whole.crop(HEAD).resize((32, 32), BOX)
        return half_body, medium, small, micro

    ours = {key: [] for key in LINES}
    pillow = {"compose": [], "generate": [], "generate_whole": []}
    drag_line = ""
    for round_index in range(args.rounds):
        # Alternate which side goes first.
        if round_index % 2:
            pillow["compose"].append(statistics.median(timed(args.runs, compose)))
            pillow["generate"].append(statistics.median(timed(args.runs, generate_cropped)))
            pillow["generate_whole"].append(statistics.median(timed(args.runs, generate)))
        figures, drag = first if round_index == 0 else run_ours(args.bench, args.runs, size)
        drag_line = drag or drag_line
        for key, value in figures.items():
            ours[key].append(value)
        if round_index % 2 == 0:
            pillow["compose"].append(statistics.median(timed(args.runs, compose)))
            pillow["generate"].append(statistics.median(timed(args.runs, generate_cropped)))
            pillow["generate_whole"].append(statistics.median(timed(args.runs, generate)))

    print("layers %dx%d RGBA x3, %d rounds x %d runs a side" % (size + (args.rounds, args.runs)))

    def pair(label, ours_key, peer_key, goal=None):
        mine, theirs = ours[ours_key], pillow[peer_key]
        ratios = sorted(a / b for a, b in zip(mine, theirs))
        print("  ours   %-46s median %9.3f ms  min %.3f  max %.3f"
              % (label[0], statistics.median(mine), min(mine), max(mine)))
        print("  Pillow %-46s median %9.3f ms  min %.3f  max %.3f"
              % (label[1], statistics.median(theirs), min(theirs), max(theirs)))
        line = ("  ratio ours / Pillow, %d alternating pairs: min %.2f  median %.2f  max %.2f"
                % (len(ratios), ratios[0], statistics.median(ratios), ratios[-1]))
        if goal:
            line += "  (goal <= %.2f: %s)" % (
                goal, "met" if statistics.median(ratios) <= goal else "NOT met")
        print(line)

    print("normal view:")
    pair(("ComposeLayers (2 threads)", "Image.composite"), "compose", "compose", 0.5)
    pair(("as the window shows it (1600 x 1000 in sight)", "Image.composite (whole)"), "shown",
         "compose")
    pair(("CompositeLayers (1 thread)", "Image.composite"), "compose_one", "compose")
    print("generate, the same work (only the framed parts composed):")
    pair(("GeneratePortraits", "crop the layers, composite, BOX resizes"), "generate",
         "generate")
    print("generate, the literal way (for reference):")
    pair(("whole composite + 4 CropScale", "whole composite + crops + BOX resizes"),
         "generate_whole", "generate_whole")
    print(drag_line)
    memory = subprocess.run([args.bench, "--memory", "--size", args.size], check=True, capture_output=True,
                            text=True).stdout.strip()
    print(memory)
    print("load average %.2f %.2f %.2f on %d cores" % (os.getloadavg() + (os.cpu_count(),)))


if __name__ == "__main__":
    main()
