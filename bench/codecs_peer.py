#!/usr/bin/python3
"""Runs bench_codecs beside Pillow on the same picture files and prints both medians and the
ratio ours / Pillow for each case.

    bench/codecs_peer.py --bench BUILD/bench/bench_codecs [--inputs DIR] [--rounds R]
                         [--repetitions N]

The inputs (made here with Pillow when missing): rgba512.png, a 512 x 512 portrait-like RGBA
picture with a soft alpha edge; rgba512_rle.tga, the same picture as a run-length TGA; and
photo4000x3000.jpg, a photograph-like picture at quality 90. Each round runs every case on our
side and then on Pillow's, so that a busy machine slows both alike; each side's figure is the
median over all repetitions of all rounds, a repetition being the mean time of enough calls to
fill --min-time seconds.

Times are the process's CPU time (user and system, page faults included), not wall time: the
machine is shared, and a neighbour's load must not count for either side. Both sides read their
files from disk when decoding and encode into memory.
"""

import argparse
import io
import json
import os
import statistics
import subprocess
import sys
import tempfile
import time

try:
    from PIL import Image, ImageChops, ImageDraw, ImageFilter
except ImportError:
    sys.exit("codecs_peer.py needs Pillow (Debian: python3-pil; run with /usr/bin/python3)")

# name, label, goal for ours / Pillow (None: no goal set)
CASES = [
    ("DecodePng512", "decode a 512x512 RGBA PNG", None),
    ("EncodePng512", "encode it as PNG (library default)", None),
    ("EncodeJpeg512Q85", "encode it as JPEG, quality 85", None),
    ("DecodeTgaRle512", "decode a 512x512 RLE TGA", 0.5),
    ("DecodeJpeg4000x3000", "decode a 4000x3000 JPEG", None),
]
# The tail: 20 single decodes of the 4000x3000 JPEG in a fresh process; the ratio is the slowest
# against the median of the same 20, on each side. CPU time here too: a fault that waits for
# the kernel to compact memory runs the compaction in the process, as system time.
TAIL_CASE = "DecodeJpeg4000x3000Tail"
TAIL_RUNS = 20
TAIL_GOAL = 1.5


def textured(size, seed_sigma):
    """Smooth shading with fine, blurred grain: compresses like a photograph, not like noise."""
    width, height = size
    grain = Image.effect_noise(size, seed_sigma).filter(ImageFilter.GaussianBlur(1.2))
    across = Image.linear_gradient("L").rotate(90).resize(size)
    down = Image.linear_gradient("L").resize(size)
    red = ImageChops.add(across, grain, scale=1.6, offset=-40)
    green = ImageChops.add(down, grain, scale=1.7, offset=-30)
    blue = ImageChops.blend(across, down.transpose(Image.FLIP_TOP_BOTTOM), 0.5)
    return Image.merge("RGB", (red, green, blue))


def make_inputs(folder):
    os.makedirs(folder, exist_ok=True)
    png = os.path.join(folder, "rgba512.png")
    tga = os.path.join(folder, "rgba512_rle.tga")
    jpg = os.path.join(folder, "photo4000x3000.jpg")
    if not os.path.exists(png) or not os.path.exists(tga):
        picture = textured((512, 512), 40)
        draw = ImageDraw.Draw(picture)
        draw.ellipse((140, 80, 372, 360), fill=(222, 180, 150))  # a face-like flat area
        picture = picture.filter(ImageFilter.SMOOTH)
        alpha = Image.new("L", (512, 512), 0)
        ImageDraw.Draw(alpha).rounded_rectangle((40, 30, 472, 500), 60, fill=255)
        alpha = alpha.filter(ImageFilter.GaussianBlur(12))
        picture.putalpha(alpha)
        picture.save(png)
        picture.save(tga, compression="tga_rle")
    if not os.path.exists(jpg):
        textured((4000, 3000), 30).save(jpg, quality=90)
    return png, tga, jpg


def pillow_cases(png, tga, jpg):
    portrait = Image.open(png)
    portrait.load()
    portrait_rgb = portrait.convert("RGB")

    def decode(path):
        def work():
            with Image.open(path) as im:
                im.load()
        return work

    def encode(picture, fmt, **options):
        def work():
            picture.save(io.BytesIO(), fmt, **options)
        return work

    return {
        "DecodePng512": decode(png),
        "EncodePng512": encode(portrait, "PNG"),
        "EncodeJpeg512Q85": encode(portrait_rgb, "JPEG", quality=85),
        "DecodeTgaRle512": decode(tga),
        "DecodeJpeg4000x3000": decode(jpg),
    }


def time_pillow(work, repetitions, min_time):
    work()  # warm-up
    start = time.process_time()
    work()
    once = max(time.process_time() - start, 1e-6)
    calls = max(1, int(min_time / once))
    times = []
    for _ in range(repetitions):
        start = time.process_time()
        for _ in range(calls):
            work()
        times.append((time.process_time() - start) * 1000.0 / calls)
    return times


def run_ours(bench, inputs, case, repetitions, min_time, clock="cpu_time"):
    command = [bench, "--inputs=" + inputs, "--benchmark_format=json",
               f"--benchmark_filter=^{case}" + ("/" if case == TAIL_CASE else "$")]
    if case != TAIL_CASE:
        command += [f"--benchmark_repetitions={repetitions}", f"--benchmark_min_time={min_time}"]
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    times = []
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("run_type") != "iteration" or entry.get("error_occurred"):
            continue
        factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
        times.append(entry[clock] * factor)
    return times


def pillow_tail(path):
    """Pillow's 20 single decodes in a fresh interpreter, CPU time in ms."""
    script = ("import sys, time\nfrom PIL import Image\ntimes = []\n"
              f"for _ in range({TAIL_RUNS}):\n"
              "    start = time.process_time()\n"
              "    with Image.open(sys.argv[1]) as im:\n"
              "        im.load()\n"
              "    times.append((time.process_time() - start) * 1000.0)\n"
              "print(' '.join(f'{t:.4f}' for t in times))\n")
    output = subprocess.run([sys.executable, "-c", script, path], check=True,
                            capture_output=True, text=True).stdout
    return [float(t) for t in output.split()]


def tail_ratio(times):
    return max(times) / statistics.median(times)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--bench", required=True, help="path of the bench_codecs program")
    parser.add_argument("--inputs", help="folder of the input pictures (made when missing)")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--repetitions", type=int, default=5)
    parser.add_argument("--min-time", type=float, default=0.3)
    args = parser.parse_args()

    inputs = args.inputs or os.path.join(tempfile.gettempdir(), "visagist-codec-bench")
    png, tga, jpg = make_inputs(inputs)
    peer = pillow_cases(png, tga, jpg)

    ours, theirs = {}, {}
    our_tails, their_tails = [], []
    for _ in range(args.rounds):
        for name, _, _ in CASES:
            ours.setdefault(name, []).extend(
                run_ours(args.bench, inputs, name, args.repetitions, args.min_time))
            theirs.setdefault(name, []).extend(
                time_pillow(peer[name], args.repetitions, args.min_time))
        our_tails.append(run_ours(args.bench, inputs, TAIL_CASE, 0, 0))
        their_tails.append(pillow_tail(jpg))

    print(f"{'case':<38} {'ours ms':>10} {'Pillow ms':>10} {'ours/Pillow':>12} {'goal':>7}")
    failed = False
    for name, label, goal in CASES:
        if not ours[name]:
            print(f"{label:<38} {'failed':>10}")
            failed = True
            continue
        mine = statistics.median(ours[name])
        peer_ms = statistics.median(theirs[name])
        goal_text = f"<= {goal}" if goal else ""
        print(f"{label:<38} {mine:>10.3f} {peer_ms:>10.3f} {mine / peer_ms:>12.2f} {goal_text:>7}")
    if any(len(t) < TAIL_RUNS for t in our_tails):
        print(f"{'4000x3000 JPEG tail':<38} {'failed':>10}")
        failed = True
    else:
        # Per round: slowest / median of its 20 decodes; the worst round is shown.
        mine = max(tail_ratio(t) for t in our_tails)
        peer_ratio = max(tail_ratio(t) for t in their_tails)
        print(f"{'4000x3000 JPEG, slowest/median of 20':<38} {mine:>10.2f} {peer_ratio:>10.2f} "
              f"{'(ratios)':>12} {'<= ' + str(TAIL_GOAL):>7}")
        # The first decode of a process is the one that gets its 48 MB from the kernel; ours
        # keeps that memory for the later decodes, Pillow asks again each time.
        mine_later = max(max(t[1:]) / statistics.median(t) for t in our_tails)
        peer_later = max(max(t[1:]) / statistics.median(t) for t in their_tails)
        first = statistics.median(t[0] - statistics.median(t) for t in our_tails)
        print(f"{'  the same without the first decode':<38} {mine_later:>10.2f} {peer_later:>10.2f} "
              f"{'(ratios)':>12}")
        print(f"{'  first decode minus median, ours ms':<38} {first:>10.1f}")
    print(f"(CPU time; Pillow {Image.__version__}; medians of {args.rounds} "
          f"rounds x {args.repetitions} repetitions; the tail's worst round)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
