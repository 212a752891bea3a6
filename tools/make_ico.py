#!/usr/bin/env python3
"""Writes the Windows icon file from the program's icon PNG (the 128x128
picture the Linux build writes with qv_iconpng, from the pixels the program
gives its window): one PNG-compressed entry each at 16, 32, 64 and 128
pixels, the smaller ones averaged down from the big one, so Explorer, the
Start menu and the taskbar show the window's own picture.

Usage: tools/make_ico.py ICON.png OUTPUT.ico

The result is committed as dist/windows/quillvane-setup.ico (the cross-build
cannot run the Linux tool); a test makes it again and compares."""

import struct
import sys

from png_file import RGBA, png_bytes, read_png_rgba

SIZES = (16, 32, 64, 128)


def shrink(rows, size, factor):
    """Each block of factor x factor pixels averaged into one, weighted by
    alpha so that transparent pixels lend no colour to the edge."""
    out = []
    for y in range(size):
        row = bytearray()
        for x in range(size):
            r = g = b = a = 0
            for sy in range(y * factor, (y + 1) * factor):
                line = rows[sy]
                for sx in range(x * factor, (x + 1) * factor):
                    pr, pg, pb, pa = line[sx * 4:sx * 4 + 4]
                    r, g, b, a = r + pr * pa, g + pg * pa, b + pb * pa, a + pa
            count = factor * factor
            if a:
                row += bytes(((r + a // 2) // a, (g + a // 2) // a, (b + a // 2) // a,
                              (a + count // 2) // count))
            else:
                row += bytes(4)
        out.append(bytes(row))
    return out


def ico_bytes(png_path):
    width, height, rows = read_png_rgba(png_path)
    if width != height or width % max(SIZES):
        raise ValueError("%s: %dx%d is no square multiple of %d" % (png_path, width, height,
                                                                    max(SIZES)))
    images = [png_bytes(size, size, shrink(rows, size, width // size), RGBA)
              for size in SIZES]
    out = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, image in zip(SIZES, images):
        # A size of 256 would be written as 0; none here is that big.
        out += struct.pack("<BBBBHHII", size, size, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
    return out + b"".join(images)


def main():
    if len(sys.argv) != 3:
        sys.stderr.write("usage: make_ico.py ICON.png OUTPUT.ico\n")
        return 2
    data = ico_bytes(sys.argv[1])
    with open(sys.argv[2], "wb") as f:
        f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
