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
import zlib

SIZES = (16, 32, 64, 128)


def read_png_rgba(path):
    """(width, height, rows of RGBA bytes) of an 8-bit RGBA PNG without
    interlacing, as SDL_image writes it."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError("%s: not a PNG file" % path)
    pos, header, idat = 8, None, b""
    while pos < len(data):
        (length,) = struct.unpack_from(">I", data, pos)
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        raise ValueError("%s: not 8-bit RGBA without interlacing" % path)
    raw, stride = zlib.decompress(idat), width * 4
    rows, previous = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        row = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            left = row[i - 4] if i >= 4 else 0
            up = previous[i]
            corner = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                row[i] = (row[i] + left) & 0xFF
            elif kind == 2:
                row[i] = (row[i] + up) & 0xFF
            elif kind == 3:
                row[i] = (row[i] + (left + up) // 2) & 0xFF
            elif kind == 4:
                p = left + up - corner
                pa, pb, pc = abs(p - left), abs(p - up), abs(p - corner)
                best = left if pa <= pb and pa <= pc else up if pb <= pc else corner
                row[i] = (row[i] + best) & 0xFF
        rows.append(bytes(row))
        previous = row
    return width, height, rows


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


def png_bytes(size, rows):
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" +
            chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico_bytes(png_path):
    width, height, rows = read_png_rgba(png_path)
    if width != height or width % max(SIZES):
        raise ValueError("%s: %dx%d is no square multiple of %d" % (png_path, width, height,
                                                                    max(SIZES)))
    images = [png_bytes(size, shrink(rows, size, width // size)) for size in SIZES]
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
