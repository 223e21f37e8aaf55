#!/usr/bin/python3
"""The peer of the portrait export: a plain Pillow script that reads the same textures from the
container with its own table reader, cuts them to the visible size (or keeps the texture) and
saves them under the same names, one file after another.

    bench/export_peer.py GAMEDIR OUTDIR ROWS [--types 1234] [--kind png|bmp] [--original]

ROWS is the output of `visagist-cli list GAMEDIR`: the entries to export and their owner names
(entry, tab, name, ...). Prints the number of files written.
"""

import argparse
import os
import struct
import sys

try:
    from PIL import Image
except ImportError:
    sys.exit("export_peer.py needs Pillow (Debian: python3-pil; run with /usr/bin/python3)")

# Per type 1..4: the visible size at the top left of the texture.
VISIBLE = {1: (48, 60), 2: (32, 32), 3: (360, 512), 4: (90, 128)}
EXTENSIONS = {"png": ".PNG", "bmp": ".BMP"}


def read_rows(path):
    rows = []
    with open(path, encoding="utf-8") as listing:
        for line in listing:
            fields = line.rstrip("\n").split("\t")
            rows.append((int(fields[0]), fields[1].strip()))
    return rows


def image_sets(container):
    """Per slot: (set position, entry count, item table position) from the file's tables."""
    container.seek(0)
    head = container.read(16)
    if head[:4] != b"LINK":
        sys.exit("not a portrait container")
    (blocks,) = struct.unpack_from("<I", head, 4)
    table = container.read(8 * blocks)
    sets = []
    for slot in range(4):
        position, _ = struct.unpack_from("<II", table, 8 * slot)
        container.seek(position)
        header = container.read(32)
        entries, item_table = struct.unpack_from("<II", header, 4)
        sets.append((position, entries, position + item_table))
    return sets


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("game")
    parser.add_argument("out")
    parser.add_argument("rows")
    parser.add_argument("--types", default="1234")
    parser.add_argument("--kind", default="png", choices=sorted(EXTENSIONS))
    parser.add_argument("--original", action="store_true")
    args = parser.parse_args()

    types = sorted({int(t) for t in args.types})
    extension = EXTENSIONS[args.kind]
    written = 0
    with open(os.path.join(args.game, "resfiles_01.bin"), "rb") as container:
        sets = image_sets(container)
        for entry, owner in read_rows(args.rows):
            for portrait_type in types:
                set_position, entries, item_table = sets[portrait_type - 1]
                if entry >= entries:
                    continue
                container.seek(item_table + 8 * entry)
                offset, size = struct.unpack("<II", container.read(8))
                if size <= 48:  # the blank image
                    continue
                container.seek(set_position + offset)
                header = container.read(44)
                width, height = 1 << (header[38] >> 4), 1 << (header[38] & 15)
                pixels = container.read(4 * width * height)
                picture = Image.frombuffer("RGBA", (width, height), pixels, "raw", "BGRA", 0, 1)
                if not args.original:
                    picture = picture.crop((0, 0) + VISIBLE[portrait_type])
                name = "%04d_%s_%d%s" % (entry, owner, portrait_type, extension)
                picture.save(os.path.join(args.out, name))
                written += 1
    print(written)


if __name__ == "__main__":
    main()
