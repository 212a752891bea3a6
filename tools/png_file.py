"""Small PNG files with zlib alone, as the project's tools and tests write and
read them: 8-bit RGB or RGBA rows without interlacing (SDL_image writes the
program's icon so). Run nothing here; import it."""

import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"
# The colour types, and the bytes a pixel takes in each.
RGB, RGBA = 2, 6
PIXEL_BYTES = {RGB: 3, RGBA: 4}


def png_bytes(width, height, rows, colour=RGB):
    """The PNG of rows (bytes objects of width pixels each), unfiltered and
    compressed at level 9, so the same pixels always give the same bytes."""
    def chunk(kind, body):
        return (struct.pack(">I", len(body)) + kind + body +
                struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))

    raw = b"".join(b"\x00" + row for row in rows)
    return (SIGNATURE +
            chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, colour, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def write_png(path, width, height, rows, colour=RGB):
    with open(path, "wb") as f:
        f.write(png_bytes(width, height, rows, colour))


def read_png_rgba(path):
    """(width, height, rows): the rows of an 8-bit RGBA PNG without
    interlacing as bytes objects, every filter undone."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != SIGNATURE:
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
    if header is None:
        raise ValueError("%s: no PNG header" % path)
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, RGBA, 0):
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
