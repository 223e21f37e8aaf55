#!/usr/bin/python3
"""Runs bench_codecs beside Pillow on the same picture files and prints both medians and the
ratio ours / Pillow for each case.

    bench/codecs_peer.py --bench BUILD/bench/bench_codecs [--inputs DIR] [--rounds R]
                         [--repetitions N]

The inputs (made here with Pillow when missing): rgba512.png, a 512 x 512 portrait-like RGBA
picture with a soft alpha edge; rgba512_rle.tga, the same picture as a run-length TGA; and
photo4000x3000.jpg, a photograph-like picture at quality 90. Each round runs every case on both sides, the side that goes first
alternating, so that a busy machine slows both alike; a repetition is the mean time of enough
calls to fill --min-time seconds. Per case it prints each side's median with min and max over the
rounds' medians, and the ratios of the rounds' pairs as min / median / max.

The 4000x3000 JPEG decode is shown twice: repeated in one process (ours then reuses the pixel
memory it kept, Pillow asks the kernel each time) and fresh on both sides (one decode in a new
process, the memory fresh from the kernel on both sides); the fresh one compares like with like.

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
    ("EncodePng4000x3000", "encode the 4000x3000 photo as PNG", 0.3),
    ("DecodeJpeg4000x3000", "decode a 4000x3000 JPEG, repeated", None),
]
# One decode in a fresh process on each side, FRESH_RUNS a round.
FRESH_CASE = "DecodeJpeg4000x3000Fresh"
FRESH_RUNS = 5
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


PNG_SIZES = {}


def pillow_cases(png, tga, jpg):
    portrait = Image.open(png)
    portrait.load()
    portrait_rgb = portrait.convert("RGB")
    photo = Image.open(jpg)
    photo.load()

    def decode(path):
        def work():
            with Image.open(path) as im:
                im.load()
        return work

    def encode(picture, fmt, name=None, **options):
        def work():
            out = io.BytesIO()
            picture.save(out, fmt, **options)
            if name:
                PNG_SIZES[name] = out.tell()
        return work

    return {
        "DecodePng512": decode(png),
        "EncodePng512": encode(portrait, "PNG", "EncodePng512"),
        "EncodePng4000x3000": encode(photo, "PNG", "EncodePng4000x3000"),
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


OUR_SIZES = {}


def run_ours(bench, inputs, case, repetitions, min_time, clock="cpu_time"):
    single = case in (TAIL_CASE, FRESH_CASE)
    command = [bench, "--inputs=" + inputs, "--benchmark_format=json",
               f"--benchmark_filter=^{case}" + ("/" if single else "$")]
    if not single:
        command += [f"--benchmark_repetitions={repetitions}", f"--benchmark_min_time={min_time}"]
    output = subprocess.run(command, check=True, capture_output=True, text=True).stdout
    times = []
    for entry in json.loads(output)["benchmarks"]:
        if entry.get("run_type") != "iteration" or entry.get("error_occurred"):
            continue
        factor = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[entry["time_unit"]]
        times.append(entry[clock] * factor)
        if "bytes" in entry:
            OUR_SIZES[case] = entry["bytes"]
    return times


def pillow_tail(path, runs=TAIL_RUNS):
    """Pillow's single decodes in a fresh interpreter, CPU time in ms."""
    script = ("import sys, time\nfrom PIL import Image\ntimes = []\n"
              f"for _ in range({runs}):\n"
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
    peers = pillow_cases(png, tga, jpg)

    # Per case, one median per round and side.
    ours, theirs = {}, {}
    our_tails, their_tails = [], []

    def run_case(name, mine_first):
        def mine():
            times = run_ours(args.bench, inputs, name, args.repetitions, args.min_time)
            ours.setdefault(name, []).append(statistics.median(times) if times else None)

        def peer():
            theirs.setdefault(name, []).append(
                statistics.median(time_pillow(peers[name], args.repetitions, args.min_time)))

        for step in ((mine, peer) if mine_first else (peer, mine)):
            step()

    def run_fresh(mine_first):
        def mine():
            times = []
            for _ in range(FRESH_RUNS):
                times += run_ours(args.bench, inputs, FRESH_CASE, 0, 0)
            ours.setdefault(FRESH_CASE, []).append(
                statistics.median(times) if len(times) == FRESH_RUNS else None)

        def peer():
            times = [pillow_tail(jpg, 1)[0] for _ in range(FRESH_RUNS)]
            theirs.setdefault(FRESH_CASE, []).append(statistics.median(times))

        for step in ((mine, peer) if mine_first else (peer, mine)):
            step()

    for round_index in range(args.rounds):
        for name, _, _ in CASES:
            run_case(name, round_index % 2 == 0)
        run_fresh(round_index % 2 == 1)
        our_tails.append(run_ours(args.bench, inputs, TAIL_CASE, 0, 0))
        their_tails.append(pillow_tail(jpg))

    print(f"{'case':<40} {'ours ms (min-max)':>22} {'Pillow ms (min-max)':>22} "
          f"{'ours/Pillow min/median/max':>27} {'goal':>7}")
    failed = False
    cases = CASES + [(FRESH_CASE, "decode a 4000x3000 JPEG, fresh process", None)]
    for name, label, goal in cases:
        if not ours[name] or None in ours[name]:
            print(f"{label:<40} {'failed':>22}")
            failed = True
            continue
        mine, peer_ms = ours[name], theirs[name]
        ratios = sorted(a / b for a, b in zip(mine, peer_ms))
        median_ratio = statistics.median(ratios)
        goal_text = (f"<= {goal} " + ("met" if median_ratio <= goal else "NOT met")) if goal else ""

        def spread(values):
            return f"{statistics.median(values):.3f} ({min(values):.2f}-{max(values):.2f})"
        print(f"{label:<40} {spread(mine):>22} {spread(peer_ms):>22} "
              f"{ratios[0]:>9.2f}{median_ratio:>9.2f}{ratios[-1]:>9.2f} {goal_text}")
        if name in OUR_SIZES and name in PNG_SIZES:
            print(f"{'  bytes written, ours / Pillow':<40} {OUR_SIZES[name]:>22.0f} "
                  f"{PNG_SIZES[name]:>22.0f} {OUR_SIZES[name] / PNG_SIZES[name]:>18.3f}")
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
    print(f"(CPU time; Pillow {Image.__version__}; {args.rounds} alternating rounds x "
          f"{args.repetitions} repetitions; the tail's worst round; load average "
          + " ".join(f"{x:.2f}" for x in os.getloadavg()) + f" on {os.cpu_count()} cores)")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
