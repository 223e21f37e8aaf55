#!/usr/bin/python3
"""Picture files written by other programs, and their pixels as decoded by a reference decoder.

    make_reference.py generate KIND OUTDIR   KIND: bmp, png, jpeg or tga
    make_reference.py decode ENGINE IN OUT   ENGINE: pil (Pillow) or im (ImageMagick)
    make_reference.py encode-jpeg IN OUT QUALITY   IN: a dump, encoded by Pillow

`generate` writes the files into OUTDIR (by Pillow, ImageMagick or byte by byte here) and a
line per file to OUTDIR/manifest.txt:

    FILE FORMAT TOLERANCE DUMP
        FORMAT     bgra or bgr: the pixel format the reader must give
        TOLERANCE  the largest difference allowed in a channel
        DUMP       the expected pixels

A dump is 8 bytes (width, height, little-endian 32-bit) followed by RGBA bytes, top row first.
For FORMAT bgr only red, green and blue are compared.
"""

import io
import os
import random
import struct
import subprocess
import sys
import zlib

from PIL import Image

RNG = random.Random(20240611)


def write_dump(path, width, height, rgba):
    with open(path, "wb") as f:
        f.write(struct.pack("<II", width, height))
        f.write(bytes(rgba))


def read_dump(path):
    with open(path, "rb") as f:
        data = f.read()
    width, height = struct.unpack_from("<II", data)
    return width, height, data[8:]


def pil_rgba(path):
    im = Image.open(path)
    im.load()
    return im.size[0], im.size[1], im.convert("RGBA").tobytes()


def im_rgba(path):
    # ImageMagick keeps a TGA's stored row order and only notes its orientation; -auto-orient
    # turns it upright.
    out = subprocess.run(
        ["convert", path, "-auto-orient", "-depth", "8", "-format", "%w %h\n", "-write", "info:-",
         "rgba:-"],
        check=True, capture_output=True).stdout
    head, _, pixels = out.partition(b"\n")
    width, height = map(int, head.split())
    return width, height, pixels


def run_im(*args):
    subprocess.run(["convert", *args], check=True, capture_output=True)


def sample_rgba(width, height, alpha=True):
    """A picture with smooth areas, edges and noise, so that every codec path is exercised."""
    im = Image.new("RGBA", (width, height))
    px = im.load()
    for y in range(height):
        for x in range(width):
            r = (x * 255 // max(1, width - 1))
            g = (y * 255 // max(1, height - 1))
            b = RNG.randrange(256) if (x + y) % 3 == 0 else (x * y) & 255
            a = RNG.randrange(256) if alpha else 255
            px[x, y] = (r, g, b, a)
    return im


class Manifest:
    def __init__(self, outdir):
        self.outdir = outdir
        self.lines = []

    def path(self, name):
        return os.path.join(self.outdir, name)

    def add(self, name, fmt, rgba_source, tolerance=0):
        """rgba_source: 'pil', 'im', or (width, height, rgba bytes) computed here."""
        if rgba_source == "pil":
            width, height, rgba = pil_rgba(self.path(name))
        elif rgba_source == "im":
            width, height, rgba = im_rgba(self.path(name))
        else:
            width, height, rgba = rgba_source
        dump = name + ".rgba"
        write_dump(self.path(dump), width, height, rgba)
        self.lines.append(f"{name} {fmt} {tolerance} {dump}\n")

    def write(self):
        with open(self.path("manifest.txt"), "w") as f:
            f.writelines(self.lines)


def replace_alpha(rgba, alphas):
    out = bytearray(rgba)
    out[3::4] = bytes(alphas)
    return bytes(out)


# ---------------------------------------------------------------------------------------------
# BMP

def bmp_file(info, extra, rows, trailer=b""):
    """info: the information header; extra: masks and palette after it; rows: stored rows."""
    pixel_data = b"".join(rows) + trailer
    offset = 14 + len(info) + len(extra)
    header = b"BM" + struct.pack("<IHHI", offset + len(pixel_data), 0, 0, offset)
    return header + info + extra + pixel_data


def info40(width, height, bits, compression=0, colors_used=0, size_image=0):
    return struct.pack("<IiiHHIIiiII", 40, width, height, 1, bits, compression, size_image,
                       2835, 2835, colors_used, 0)


def info_v4(width, height, bits, compression=0, masks=(0, 0, 0, 0), size=108):
    base = struct.pack("<IiiHHIIiiII", size, width, height, 1, bits, compression, 0, 2835, 2835,
                       0, 0)
    tail = struct.pack("<IIII", *masks) + b"sRGB" + bytes(size - 60)
    return base + tail


def pad4(row):
    return row + bytes(-len(row) % 4)


def palette_bytes(colors, entry=4):
    return b"".join(bytes((b, g, r) + (0,) * (entry - 3)) for r, g, b in colors)


def pack_indices(indices, bits):
    out = bytearray()
    per = 8 // bits
    for i in range(0, len(indices), per):
        byte = 0
        for j in range(per):
            v = indices[i + j] if i + j < len(indices) else 0
            byte |= v << (8 - bits * (j + 1))
        out.append(byte)
    return bytes(out)


def random_palette(n):
    return [(RNG.randrange(256), RNG.randrange(256), RNG.randrange(256)) for _ in range(n)]


def paletted_bmp(width, height, bits, ncolors, colors_used=0, core=False):
    pal = random_palette(ncolors)
    rows = []
    for _ in range(height):
        indices = [RNG.randrange(ncolors) for _ in range(width)]
        rows.append(pad4(pack_indices(indices, bits)))
    if core:
        info = struct.pack("<IHHHH", 12, width, height, 1, bits)
        return bmp_file(info, palette_bytes(pal, 3), rows)
    return bmp_file(info40(width, height, bits, colors_used=colors_used), palette_bytes(pal), rows)


def rle8_stream(width):
    """Encoded runs, absolute runs (odd and even), a delta, end of line and end of picture."""
    s = bytearray()
    s += bytes((3, 1, 0, 3, 2, 3, 4, 0))              # row 0: run of 3, absolute 2 3 4 (+pad)
    s += bytes((width - 6, 5, 0, 0))                   # rest of row 0, end of line
    s += bytes((0, 4, 6, 7, 0, 1)) + bytes((2, 2))     # row 1: absolute 6 7 0 1, run of 2
    s += bytes((0, 2, 3, 1))                           # delta: 3 right, 1 up (row 2)
    s += bytes((1, 6))                                 # the last pixel of row 2
    s += bytes((0, 0))                                 # end of line: row 3
    s += bytes((2, 7, 0, 1))                           # 2 pixels, end of picture
    return bytes(s)


def rle4_stream(width):
    s = bytearray()
    s += bytes((5, 0x12, 0, 3, 0x34, 0x50))            # row 0: 1 2 1 2 1, absolute 3 4 5 (+pad)
    s += bytes((width - 8, 0x67, 0, 0))                # rest of row 0, end of line
    s += bytes((0, 4, 0x89, 0xAB, 3, 0xCD))            # row 1: absolute 8 9 A B, run C D C
    s += bytes((0, 2, 2, 1))                           # delta to row 2
    s += bytes((1, 0xEF, 0, 0))                        # the last pixel E, end of line
    s += bytes((0, 5, 0x12, 0x34, 0x50, 0))            # row 3: absolute of 5 (3 bytes + pad)
    s += bytes((0, 1))
    return bytes(s)


def generate_bmp(m):
    def save(name, data):
        with open(m.path(name), "wb") as f:
            f.write(data)

    src = sample_rgba(13, 7)
    src.convert("1").save(m.path("pil_1bit.bmp"))
    m.add("pil_1bit.bmp", "bgr", "pil")
    src.convert("RGB").quantize(200).save(m.path("pil_8bit_palette.bmp"))
    m.add("pil_8bit_palette.bmp", "bgr", "pil")
    src.convert("L").save(m.path("pil_8bit_grey.bmp"))
    m.add("pil_8bit_grey.bmp", "bgr", "pil")
    src.convert("RGB").save(m.path("pil_24bit_odd_width.bmp"))
    m.add("pil_24bit_odd_width.bmp", "bgr", "pil")

    save("hand_1bit_colours.bmp", paletted_bmp(13, 5, 1, 2))
    m.add("hand_1bit_colours.bmp", "bgr", "pil")
    save("hand_4bit.bmp", paletted_bmp(11, 6, 4, 16))
    m.add("hand_4bit.bmp", "bgr", "pil")
    save("hand_4bit_short_palette.bmp", paletted_bmp(9, 4, 4, 5, colors_used=5))
    m.add("hand_4bit_short_palette.bmp", "bgr", "pil")
    save("hand_core_8bit.bmp", paletted_bmp(10, 3, 8, 256, core=True))
    m.add("hand_core_8bit.bmp", "bgr", "pil")

    # Run-length files: ImageMagick's own, and hand-made ones with every kind of code. Pillow's
    # run-length decoder reads deltas wrongly, so ImageMagick decodes the hand-made ones.
    run_im("-size", "23x9", "gradient:red-blue", "-colors", "30", "-compress", "RLE",
           "BMP3:" + m.path("im_rle8.bmp"))
    m.add("im_rle8.bmp", "bgr", "pil")
    pal = random_palette(16)
    width, height = 10, 5
    # ImageMagick reads as many bytes as an uncompressed picture would take, so zero bytes
    # follow the end-of-picture code.
    trailer = bytes(width * height)
    stream = rle8_stream(width)
    save("hand_rle8.bmp", bmp_file(info40(width, height, 8, 1, 16, len(stream)),
                                   palette_bytes(pal), [stream], trailer))
    m.add("hand_rle8.bmp", "bgr", "im")
    stream = rle4_stream(width)
    save("hand_rle4.bmp", bmp_file(info40(width, height, 4, 2, 16, len(stream)),
                                   palette_bytes(pal), [stream], trailer))
    m.add("hand_rle4.bmp", "bgr", "im")

    # 16 bits: 555 without masks, 565 with bit fields.
    width, height = 9, 4
    rows555, rows565 = [], []
    for _ in range(height):
        values = [RNG.randrange(0x8000) for _ in range(width)]
        rows555.append(pad4(struct.pack(f"<{width}H", *values)))
        values = [RNG.randrange(0x10000) for _ in range(width)]
        rows565.append(pad4(struct.pack(f"<{width}H", *values)))
    # Pillow widens 5 and 6-bit channels with a truncating division (8 -> 65); ImageMagick,
    # like us, gives the nearest 8-bit level (8 -> 66).
    save("hand_16bit_555.bmp", bmp_file(info40(width, height, 16), b"", rows555))
    m.add("hand_16bit_555.bmp", "bgr", "im")
    save("hand_16bit_565.bmp", bmp_file(info40(width, height, 16, 3),
                                        struct.pack("<III", 0xF800, 0x07E0, 0x001F), rows565))
    m.add("hand_16bit_565.bmp", "bgr", "im")

    # 24 bits: rows stored top first; the OS/2 core header; the V4 header.
    width, height = 6, 5
    pixels = [[bytes(RNG.randrange(256) for _ in range(3)) for _ in range(width)]
              for _ in range(height)]
    rows = [pad4(b"".join(r)) for r in pixels]
    save("hand_24bit_top_down.bmp", bmp_file(info40(width, -height, 24), b"", rows))
    m.add("hand_24bit_top_down.bmp", "bgr", "pil")
    core = struct.pack("<IHHHH", 12, width, height, 1, 24)
    save("hand_core_24bit.bmp", bmp_file(core, b"", rows))
    m.add("hand_core_24bit.bmp", "bgr", "pil")
    save("hand_v4_24bit.bmp", bmp_file(info_v4(width, height, 24), b"", rows))
    m.add("hand_v4_24bit.bmp", "bgr", "pil")

    # 32 bits: the fourth byte is the alpha. Pillow reads plain 32-bit files without alpha, so
    # the expected alpha is taken from the bytes written.
    width, height = 5, 4
    stored = [[bytes(RNG.randrange(256) for _ in range(4)) for _ in range(width)]
              for _ in range(height)]
    rows = [b"".join(r) for r in stored]
    alphas = [p[3] for r in reversed(stored) for p in r]  # bottom row stored first
    save("hand_32bit_plain.bmp", bmp_file(info40(width, height, 32), b"", rows))
    w, h, rgba = pil_rgba(m.path("hand_32bit_plain.bmp"))
    m.add("hand_32bit_plain.bmp", "bgra", (w, h, replace_alpha(rgba, alphas)))
    save("hand_32bit_fields_no_alpha_mask.bmp",
         bmp_file(info40(width, height, 32, 3), struct.pack("<III", 0xFF0000, 0xFF00, 0xFF), rows))
    w, h, rgba = pil_rgba(m.path("hand_32bit_fields_no_alpha_mask.bmp"))
    m.add("hand_32bit_fields_no_alpha_mask.bmp", "bgra", (w, h, replace_alpha(rgba, alphas)))
    save("hand_v5_32bit_rgba_order.bmp",
         bmp_file(info_v4(width, height, 32, 3, (0xFF, 0xFF00, 0xFF0000, 0xFF000000), 124), b"",
                  rows))
    m.add("hand_v5_32bit_rgba_order.bmp", "bgra", "pil")
    sample_rgba(7, 6).save(m.path("src_rgba.png"))
    run_im(m.path("src_rgba.png"), "BMP:" + m.path("im_v5_32bit_alpha.bmp"))
    m.add("im_v5_32bit_alpha.bmp", "bgra", "pil")


# ---------------------------------------------------------------------------------------------
# PNG

def png_chunk(kind, data):
    return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))


def pack_row(samples, bit_depth):
    """samples: flat list of channel values of one row."""
    if bit_depth == 16:
        return struct.pack(f">{len(samples)}H", *samples)
    if bit_depth == 8:
        return bytes(samples)
    return pack_indices(samples, bit_depth)


ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2),
         (0, 1, 1, 2)]


def png_file(width, height, color_type, bit_depth, pixels, plte=None, trns=None,
             interlace=False):
    """pixels[y][x]: a tuple of channel values."""
    raw = bytearray()
    if interlace:
        for x0, y0, dx, dy in ADAM7:
            for y in range(y0, height, dy):
                xs = range(x0, width, dx)
                if not xs:
                    continue
                samples = [v for x in xs for v in pixels[y][x]]
                raw += b"\0" + pack_row(samples, bit_depth)
    else:
        for y in range(height):
            raw += b"\0" + pack_row([v for p in pixels[y] for v in p], bit_depth)
    out = b"\x89PNG\r\n\x1a\n"
    out += png_chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, bit_depth, color_type, 0, 0,
                                          1 if interlace else 0))
    if plte is not None:
        out += png_chunk(b"PLTE", b"".join(bytes(c) for c in plte))
    if trns is not None:
        out += png_chunk(b"tRNS", trns)
    out += png_chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    out += png_chunk(b"IEND", b"")
    return out


def generate_png(m):
    def save(name, data):
        with open(m.path(name), "wb") as f:
            f.write(data)

    def rand_pixels(width, height, channels, maxv):
        return [[tuple(RNG.randrange(maxv + 1) for _ in range(channels)) for _ in range(width)]
                for _ in range(height)]

    def truth(width, height, pixels, to_rgba):
        return (width, height, bytes(v for row in pixels for p in row for v in to_rgba(p)))

    width, height = 11, 7
    # Grey of every depth; 16-bit samples keep their high byte.
    for depth in (1, 2, 4, 8):
        pixels = rand_pixels(width, height, 1, (1 << depth) - 1)
        save(f"grey{depth}.png", png_file(width, height, 0, depth, pixels))
        m.add(f"grey{depth}.png", "bgra", "pil")
    pixels = rand_pixels(width, height, 1, 65535)
    save("grey16.png", png_file(width, height, 0, 16, pixels))
    m.add("grey16.png", "bgra", truth(width, height, pixels, lambda p: (p[0] >> 8,) * 3 + (255,)))
    pixels = rand_pixels(width, height, 1, 15)
    save("grey4_interlaced.png", png_file(width, height, 0, 4, pixels, interlace=True))
    m.add("grey4_interlaced.png", "bgra", "pil")

    # Grey with a transparency chunk. Pillow compares a low-depth key with the widened samples,
    # so the expected pixels are worked out here.
    pixels = rand_pixels(width, height, 1, 255)
    key = pixels[1][2][0]
    save("grey8_trns.png", png_file(width, height, 0, 8, pixels, trns=struct.pack(">H", key)))
    m.add("grey8_trns.png", "bgra", "pil")
    pixels = rand_pixels(width, height, 1, 3)
    save("grey2_trns.png", png_file(width, height, 0, 2, pixels, trns=struct.pack(">H", 2)))
    m.add("grey2_trns.png", "bgra",
          truth(width, height, pixels, lambda p: (p[0] * 85,) * 3 + (0 if p[0] == 2 else 255,)))

    # Grey with alpha.
    pixels = rand_pixels(width, height, 2, 255)
    save("grey_alpha8.png", png_file(width, height, 4, 8, pixels))
    m.add("grey_alpha8.png", "bgra", "pil")
    pixels = rand_pixels(width, height, 2, 65535)
    save("grey_alpha16.png", png_file(width, height, 4, 16, pixels))
    m.add("grey_alpha16.png", "bgra", "pil")

    # True colour, with and without a colour key.
    pixels = rand_pixels(width, height, 3, 255)
    save("rgb8.png", png_file(width, height, 2, 8, pixels))
    m.add("rgb8.png", "bgra", "pil")
    key = pixels[3][4]
    pixels[0][0] = key
    save("rgb8_trns.png", png_file(width, height, 2, 8, pixels, trns=struct.pack(">HHH", *key)))
    m.add("rgb8_trns.png", "bgra", "pil")
    pixels = rand_pixels(width, height, 3, 65535)
    save("rgb16.png", png_file(width, height, 2, 16, pixels))
    m.add("rgb16.png", "bgra", "pil")
    # The key matches on all 16 bits: a pixel that differs only in its low byte stays opaque.
    key = pixels[2][2]
    pixels[0][1] = (key[0], key[1], key[2] ^ 1)
    pixels[5][6] = key
    save("rgb16_trns.png", png_file(width, height, 2, 16, pixels, trns=struct.pack(">HHH", *key)))
    m.add("rgb16_trns.png", "bgra",
          truth(width, height, pixels,
                lambda p: tuple(v >> 8 for v in p) + (0 if p == key else 255,)))

    # Palettes of every depth, with a transparency chunk shorter than the palette, interlaced.
    for depth in (1, 2, 4, 8):
        n = 1 << depth
        plte = random_palette(n)
        pixels = rand_pixels(width, height, 1, n - 1)
        save(f"palette{depth}.png", png_file(width, height, 3, depth, pixels, plte=plte))
        m.add(f"palette{depth}.png", "bgra", "pil")
    plte = random_palette(40)
    pixels = rand_pixels(width, height, 1, 39)
    trns = bytes(RNG.randrange(256) for _ in range(25))
    save("palette8_trns.png", png_file(width, height, 3, 8, pixels, plte=plte, trns=trns))
    m.add("palette8_trns.png", "bgra", "pil")
    save("palette8_trns_interlaced.png",
         png_file(width, height, 3, 8, pixels, plte=plte, trns=trns, interlace=True))
    m.add("palette8_trns_interlaced.png", "bgra", "pil")

    # True colour with alpha.
    pixels = rand_pixels(width, height, 4, 255)
    save("rgba8.png", png_file(width, height, 6, 8, pixels))
    m.add("rgba8.png", "bgra", "pil")
    save("rgba8_interlaced.png", png_file(width, height, 6, 8, pixels, interlace=True))
    m.add("rgba8_interlaced.png", "bgra", "pil")
    pixels = rand_pixels(3, 2, 4, 255)  # smaller than an interlace block: passes are empty
    save("rgba8_interlaced_tiny.png", png_file(3, 2, 6, 8, pixels, interlace=True))
    m.add("rgba8_interlaced_tiny.png", "bgra", "pil")
    pixels = rand_pixels(width, height, 4, 65535)
    save("rgba16.png", png_file(width, height, 6, 16, pixels))
    m.add("rgba16.png", "bgra", "pil")
    pixels = rand_pixels(width, height, 4, 65535)
    save("rgba16_interlaced.png", png_file(width, height, 6, 16, pixels, interlace=True))
    m.add("rgba16_interlaced.png", "bgra", "pil")

    # Written by the other programs, with their filters and settings.
    src = sample_rgba(37, 21)
    src.save(m.path("pil_rgba.png"))
    m.add("pil_rgba.png", "bgra", "pil")
    src.convert("RGB").save(m.path("pil_rgb.png"))
    m.add("pil_rgb.png", "bgra", "pil")
    src.convert("LA").save(m.path("pil_la.png"))
    m.add("pil_la.png", "bgra", "pil")
    run_im(m.path("pil_rgba.png"), "-interlace", "PNG", m.path("im_rgba_interlaced.png"))
    m.add("im_rgba_interlaced.png", "bgra", "pil")
    run_im(m.path("pil_rgb.png"), "-colors", "12", "PNG8:" + m.path("im_palette.png"))
    m.add("im_palette.png", "bgra", "pil")


# ---------------------------------------------------------------------------------------------
# JPEG

def generate_jpeg(m):
    src = sample_rgba(37, 21, alpha=False).convert("RGB")
    src.save(m.path("pil_rgb_420.jpg"), quality=90)
    m.add("pil_rgb_420.jpg", "bgra", "pil")
    src.save(m.path("pil_rgb_444.jpg"), quality=90, subsampling=0)
    m.add("pil_rgb_444.jpg", "bgra", "pil")
    src.save(m.path("pil_progressive.jpg"), quality=80, progressive=True)
    m.add("pil_progressive.jpg", "bgra", "pil")
    src.convert("L").save(m.path("pil_grey.jpg"), quality=90)
    m.add("pil_grey.jpg", "bgra", "pil")
    src.convert("CMYK").save(m.path("pil_cmyk.jpg"), quality=95)
    m.add("pil_cmyk.jpg", "bgra", "pil")
    run_im(m.path("pil_rgb_444.jpg"), "-colorspace", "CMYK", m.path("im_cmyk.jpg"))
    m.add("im_cmyk.jpg", "bgra", "pil")
    run_im(m.path("pil_rgb_444.jpg"), "-define", "jpeg:restart-interval=1", "-quality", "85",
           m.path("im_restart.jpg"))
    m.add("im_restart.jpg", "bgra", "pil")

    # A picture with its alpha in a grey side file, and one whose side file is smaller.
    src.save(m.path("face.jpg"), quality=90)
    alpha = sample_rgba(37, 21).getchannel("A")
    alpha.save(m.path("face.Alpha.jpg"), quality=90)
    w, h, rgba = pil_rgba(m.path("face.jpg"))
    _, _, side = pil_rgba(m.path("face.Alpha.jpg"))
    m.add("face.jpg", "bgra", (w, h, replace_alpha(rgba, side[2::4])))


# ---------------------------------------------------------------------------------------------
# TGA

def tga_header(width, height, depth, image_type=2, descriptor=0, id_length=0):
    return struct.pack("<BBBHHBHHHHBB", id_length, 0, image_type, 0, 0, 0, 0, 0, width, height,
                       depth, descriptor)


def generate_tga(m):
    src = sample_rgba(13, 6)
    src.save(m.path("pil_32.tga"))
    m.add("pil_32.tga", "bgra", "pil")
    src.convert("RGB").save(m.path("pil_24.tga"))
    m.add("pil_24.tga", "bgra", "pil")
    src.save(m.path("pil_32_rle.tga"), compression="tga_rle")
    m.add("pil_32_rle.tga", "bgra", "pil")
    src.convert("RGB").save(m.path("pil_24_rle_top_first.tga"), compression="tga_rle",
                            orientation=1)
    m.add("pil_24_rle_top_first.tga", "bgra", "pil")
    run_im("-size", "40x9", "gradient:red-blue", "-compress", "RLE",
           m.path("im_24_rle.tga"))
    m.add("im_24_rle.tga", "bgra", "pil")
    run_im(m.path("pil_32.tga"), "-compress", "RLE", m.path("im_32_rle.tga"))
    m.add("im_32_rle.tga", "bgra", "pil")

    # Packets that run on across row ends, and an ID field before the pixels. Pillow refuses
    # packets across rows; ImageMagick decodes this one.
    width, height = 5, 3
    pix = [bytes(RNG.randrange(256) for _ in range(3)) for _ in range(6)]
    body = bytes((0x86,)) + pix[0]                 # run of 7: row 0 and 2 pixels of row 1
    body += bytes((0x03,)) + b"".join(pix[1:5])    # 4 raw: rest of row 1, 1 pixel of row 2
    body += bytes((0x83,)) + pix[5]                # run of 4: rest of row 2
    with open(m.path("hand_rle_across_rows.tga"), "wb") as f:
        f.write(tga_header(width, height, 24, 10, 0, 4) + b"IDID" + body)
    m.add("hand_rle_across_rows.tga", "bgra", "im")


# ---------------------------------------------------------------------------------------------

def main(argv):
    if len(argv) == 4 and argv[1] == "generate":
        outdir = argv[3]
        os.makedirs(outdir, exist_ok=True)
        m = Manifest(outdir)
        {"bmp": generate_bmp, "png": generate_png, "jpeg": generate_jpeg,
         "tga": generate_tga}[argv[2]](m)
        m.write()
        return 0
    if len(argv) == 5 and argv[1] == "decode":
        w, h, rgba = (pil_rgba if argv[2] == "pil" else im_rgba)(argv[3])
        write_dump(argv[4], w, h, rgba)
        return 0
    if len(argv) == 5 and argv[1] == "encode-jpeg":
        w, h, rgba = read_dump(argv[2])
        Image.frombytes("RGBA", (w, h), rgba).convert("RGB").save(argv[3], quality=int(argv[4]))
        return 0
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
