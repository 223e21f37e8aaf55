#!/usr/bin/python3
"""The Pillow peer of the batch import: decodes every picture of a folder named DDDD_*_T.EEE,
cuts or pads it at its top-left corner to its slot's texture (opaque white where it adds), and
writes the BGRA pixels over the image's own pixels in the container, found through the
container's own tables. Only images that are full textures of their slot are written (the
benchmark's files all name such images).

usage: import_peer.py CONTAINER FOLDER [KIND]
"""
import os
import re
import struct
import sys

from PIL import Image

EDGES = (64, 32, 512, 128)
NAME = re.compile(r"^(\d+).*[_-]([1-4])$")


def pixel_offsets(container):
    """(set, entry) -> absolute position of the pixels of every full texture."""
    offsets = {}
    with open(container, "rb") as f:
        head = f.read(16 + 8 * 4)
        assert head[:4] == b"LINK"
        for slot in range(4):
            base = struct.unpack_from("<I", head, 16 + 8 * slot)[0]
            f.seek(base)
            set_head = f.read(20)
            entries, items = struct.unpack_from("<II", set_head, 4)
            f.seek(base + items)
            rows = f.read(8 * entries)
            texture = 44 + 4 * EDGES[slot] ** 2
            for entry in range(entries):
                position, size = struct.unpack_from("<II", rows, 8 * entry)
                if size == texture:
                    offsets[(slot, entry)] = base + position + 44
    return offsets


def main():
    container, folder = sys.argv[1], sys.argv[2]
    kind = "." + (sys.argv[3] if len(sys.argv) > 3 else "png").lower()
    offsets = pixel_offsets(container)
    names = sorted(n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n)))
    written = 0
    with open(container, "r+b") as out:
        for name in names:
            stem, extension = os.path.splitext(name)
            match = NAME.match(stem)
            if extension.lower() != kind or not match or int(match.group(1)) > 1999:
                continue
            entry, slot = int(match.group(1)), int(match.group(2)) - 1
            if (slot, entry) not in offsets:
                continue
            edge = EDGES[slot]
            with Image.open(os.path.join(folder, name)) as picture:
                picture = picture.convert("RGBA")
                if picture.size != (edge, edge):
                    canvas = Image.new("RGBA", (edge, edge), (255, 255, 255, 255))
                    canvas.paste(picture.crop((0, 0, min(edge, picture.width),
                                               min(edge, picture.height))), (0, 0))
                    picture = canvas
                out.seek(offsets[(slot, entry)])
                out.write(picture.tobytes("raw", "BGRA"))
                written += 1
    print(f"{written} pictures written")


if __name__ == "__main__":
    main()
