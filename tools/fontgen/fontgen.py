#!/usr/bin/env python3
"""Generate Tallowmere's three built-in bitmap fonts from GNU Unifont.

Reads unifont.hex, maps the 256 code page 437 characters to Unicode,
draws the box-drawing, block and shade characters procedurally (so that
neighbouring cells join without gaps), and writes the packed glyph arrays
as C++ sources:

    small   4 x 8    hand-drawn ASCII, procedural boxes, the rest downsampled
    normal  8 x 16   Unifont's 8 x 16 glyphs
    large  16 x 32   "normal" scaled 2x (Scale2x for text, plain doubling for boxes)

Packing: glyph c starts at byte c*w*h/8; bit i of a glyph is the pixel at
column i % w, row i // w; bits are stored least significant first.

Usage: fontgen.py [--unifont PATH] [--out REPO_ROOT] [--no-preview] [--check]
Only the Python 3 standard library is needed.
"""

import argparse
import os
import sys

from cp437 import CP437
import small_glyphs

UNIFONT_DEFAULT = "/usr/share/unifont/unifont.hex"

# Arms of the box-drawing characters: (up, down, left, right), 0 none,
# 1 single line, 2 double line.
BOX_ARMS = {
    0xB3: (1, 1, 0, 0), 0xB4: (1, 1, 1, 0), 0xB5: (1, 1, 2, 0), 0xB6: (2, 2, 1, 0),
    0xB7: (0, 2, 1, 0), 0xB8: (0, 1, 2, 0), 0xB9: (2, 2, 2, 0), 0xBA: (2, 2, 0, 0),
    0xBB: (0, 2, 2, 0), 0xBC: (2, 0, 2, 0), 0xBD: (2, 0, 1, 0), 0xBE: (1, 0, 2, 0),
    0xBF: (0, 1, 1, 0), 0xC0: (1, 0, 0, 1), 0xC1: (1, 0, 1, 1), 0xC2: (0, 1, 1, 1),
    0xC3: (1, 1, 0, 1), 0xC4: (0, 0, 1, 1), 0xC5: (1, 1, 1, 1), 0xC6: (1, 1, 0, 2),
    0xC7: (2, 2, 0, 1), 0xC8: (2, 0, 0, 2), 0xC9: (0, 2, 0, 2), 0xCA: (2, 0, 2, 2),
    0xCB: (0, 2, 2, 2), 0xCC: (2, 2, 0, 2), 0xCD: (0, 0, 2, 2), 0xCE: (2, 2, 2, 2),
    0xCF: (1, 0, 2, 2), 0xD0: (2, 0, 1, 1), 0xD1: (0, 1, 2, 2), 0xD2: (0, 2, 1, 1),
    0xD3: (2, 0, 0, 1), 0xD4: (1, 0, 0, 2), 0xD5: (0, 1, 0, 2), 0xD6: (0, 2, 0, 1),
    0xD7: (2, 2, 1, 1), 0xD8: (1, 1, 2, 2), 0xD9: (1, 0, 1, 0), 0xDA: (0, 1, 0, 1),
}

SHADES = (0xB0, 0xB1, 0xB2)
BLOCKS = (0xDB, 0xDC, 0xDD, 0xDE, 0xDF)
PROCEDURAL = set(BOX_ARMS) | set(SHADES) | set(BLOCKS)


def blank(w, h):
    return [[0] * w for _ in range(h)]


def transpose(g):
    return [list(r) for r in zip(*g)]


def load_unifont(path):
    """Return {code point: 16 rows of 8 pixels} for Unifont's half-width glyphs.

    Ends the program with a message, not a traceback, when the file is missing
    or is not a Unifont .hex file."""
    glyphs = {}
    try:
        with open(path, encoding="ascii") as f:
            for number, line in enumerate(f, 1):
                cp, _, hexdata = line.strip().partition(":")
                if len(hexdata) != 32:
                    continue
                try:
                    code = int(cp, 16)
                    data = bytes.fromhex(hexdata)
                except ValueError:
                    sys.exit(f"fontgen: {path}:{number}: not a Unifont glyph line")
                glyphs[code] = [[(byte >> (7 - x)) & 1 for x in range(8)] for byte in data]
    except FileNotFoundError:
        hint = (
            "install the Debian package unifont (sudo apt-get install unifont)"
            if path == UNIFONT_DEFAULT
            else "check the --unifont path"
        )
        sys.exit(f"fontgen: {path} not found: {hint}")
    except (OSError, UnicodeDecodeError) as e:
        sys.exit(f"fontgen: cannot read {path}: {getattr(e, 'strerror', None) or e}")
    if not glyphs:
        sys.exit(f"fontgen: {path} holds no Unifont glyphs")
    return glyphs


def draw_box(arms, w, h, cx, cy, d):
    """Draw one box-drawing glyph.

    Single lines run along column cx and row cy, double lines d pixels to
    either side; every arm reaches the cell edge so that cells join.
    """
    up, down, left, right = arms
    g = blank(w, h)

    def hline(y, x0, x1):
        for x in range(x0, x1 + 1):
            g[y][x] = 1

    def vline(x, y0, y1):
        for y in range(y0, y1 + 1):
            g[y][x] = 1

    vert = (up, down)
    horz = (left, right)
    if 2 in horz and 2 not in vert and (up or down):
        # Double horizontal arms meeting a single vertical line.
        for y in (cy - d, cy + d):
            hline(y, 0 if left else cx, w - 1 if right else cx)
        through = left and right
        if up and down:
            vline(cx, 0, h - 1)
        elif up:
            vline(cx, 0, cy - d if through else cy + d)
        else:
            vline(cx, cy + d if through else cy - d, h - 1)
        return g
    if 2 in vert and 2 not in horz and (left or right):
        # The same, transposed: double vertical arms meeting a single line.
        return transpose(draw_box((left, right, up, down), h, w, cy, cx, d))

    # Only single lines, or only double lines: each arm is a strip, and a
    # double arm is the outline of its strip, so crossings and corners of
    # double lines open into each other the way they should.
    def strips(half):
        rects = []
        if up:
            rects.append((cx - half, 0, cx + half, cy + half))
        if down:
            rects.append((cx - half, cy - half, cx + half, h - 1))
        if left:
            rects.append((0, cy - half, cx + half, cy + half))
        if right:
            rects.append((cx - half, cy - half, w - 1, cy + half))
        return rects

    double = 2 in vert or 2 in horz
    outer = strips(d if double else 0)
    inner = strips(d - 1) if double else []

    def inside(rects, x, y):
        return any(x0 <= x <= x1 and y0 <= y <= y1 for x0, y0, x1, y1 in rects)

    for y in range(h):
        for x in range(w):
            if inside(outer, x, y) and not inside(inner, x, y):
                g[y][x] = 1
    return g


def draw_shade(code, w, h):
    """Light, medium and dark shade as 25/50/75% dot patterns of period 4 x 2."""
    g = blank(w, h)
    for y in range(h):
        for x in range(w):
            light = x % 4 == (2 if y % 2 == 0 else 0)
            if code == 0xB0:
                g[y][x] = int(light)
            elif code == 0xB1:
                g[y][x] = int((x + y) % 2 == 0)
            else:
                g[y][x] = int(not ((x + 2) % 4 == (2 if y % 2 == 0 else 0)))
    return g


def draw_block(code, w, h):
    g = blank(w, h)
    for y in range(h):
        for x in range(w):
            g[y][x] = int(
                {
                    0xDB: True,
                    0xDC: y >= h // 2,
                    0xDD: x < w // 2,
                    0xDE: x >= w // 2,
                    0xDF: y < h // 2,
                }[code]
            )
    return g


def procedural(code, w, h, cx, cy, d):
    if code in BOX_ARMS:
        return draw_box(BOX_ARMS[code], w, h, cx, cy, d)
    if code in SHADES:
        return draw_shade(code, w, h)
    return draw_block(code, w, h)


def double(g):
    out = []
    for row in g:
        r = [p for p in row for _ in range(2)]
        out.append(r)
        out.append(list(r))
    return out


def scale2x(g):
    """Scale2x (EPX): doubles a bitmap while rounding off diagonal steps."""
    h, w = len(g), len(g[0])

    def px(x, y):
        if 0 <= x < w and 0 <= y < h:
            return g[y][x]
        return 0

    out = blank(2 * w, 2 * h)
    for y in range(h):
        for x in range(w):
            e = g[y][x]
            b, dd, f, hh = px(x, y - 1), px(x - 1, y), px(x + 1, y), px(x, y + 1)
            e0 = e1 = e2 = e3 = e
            if b != hh and dd != f:
                e0 = dd if dd == b else e
                e1 = f if b == f else e
                e2 = dd if dd == hh else e
                e3 = f if hh == f else e
            out[2 * y][2 * x] = e0
            out[2 * y][2 * x + 1] = e1
            out[2 * y + 1][2 * x] = e2
            out[2 * y + 1][2 * x + 1] = e3
    return out


def downsample(g):
    """Halve an 8 x 16 glyph to 4 x 8, keeping thin strokes where possible."""
    h, w = len(g) // 2, len(g[0]) // 2

    def reduce(threshold):
        out = blank(w, h)
        for y in range(h):
            for x in range(w):
                n = sum(g[2 * y + j][2 * x + i] for j in (0, 1) for i in (0, 1))
                out[y][x] = int(n >= threshold)
        return out

    loose = reduce(1)
    if sum(map(sum, loose)) > 0.55 * w * h:
        return reduce(2)
    return loose


def build_normal(unifont):
    glyphs = []
    for code in range(256):
        if code in PROCEDURAL:
            glyphs.append(procedural(code, 8, 16, 3, 8, 1))
            continue
        cp = CP437[code]
        if cp is None or cp in (0x20, 0xA0):
            glyphs.append(blank(8, 16))
        elif cp in unifont:
            glyphs.append([list(r) for r in unifont[cp]])
        else:
            sys.exit(f"fontgen: U+{cp:04X} (code {code}) has no 8x16 glyph in Unifont")
    return glyphs


# Solid rectangles keep their square corners at 2x.
PLAIN_DOUBLE = PROCEDURAL | {0x08, 0x0A, 0x16, 0xFE}


def build_large(normal):
    return [
        double(g) if code in PLAIN_DOUBLE else scale2x(g) for code, g in enumerate(normal)
    ]


def build_small(normal):
    drawn = small_glyphs.glyphs()
    out = []
    for code in range(256):
        if code in PROCEDURAL:
            out.append(procedural(code, 4, 8, 1, 3, 1))
        elif code in drawn:
            out.append(drawn[code])
        else:
            out.append(downsample(normal[code]))
    return out


def build_fonts(unifont_path):
    unifont = load_unifont(unifont_path)
    normal = build_normal(unifont)
    return {
        "small": (4, 8, build_small(normal)),
        "normal": (8, 16, normal),
        "large": (16, 32, build_large(normal)),
    }


def pack(w, h, glyphs):
    data = bytearray()
    for g in glyphs:
        assert len(g) == h and all(len(r) == w for r in g)
        bits = [p for row in g for p in row]
        for i in range(0, len(bits), 8):
            data.append(sum(bit << k for k, bit in enumerate(bits[i : i + 8])))
    return bytes(data)


def glyph_label(code):
    cp = CP437[code]
    # No backslash: at the end of a // comment it would swallow the next line.
    if cp is None or cp < 0x21 or cp in (0x5C, 0xA0):
        return f"0x{code:02X}"
    return f"0x{code:02X} U+{cp:04X} {chr(cp)}"


def cpp_source(name, w, h, glyphs):
    data = pack(w, h, glyphs)
    per_glyph = w * h // 8
    lines = [
        f"// Tallowmere \"{name}\" font: 256 glyphs of {w} x {h} pixels in code page 437 order.",
        "//",
        "// Generated by tools/fontgen/fontgen.py; do not edit by hand, run the generator.",
        "// Glyph shapes derived from GNU Unifont (https://unifoundry.com/unifont/),",
        "// GPL-2.0-or-later with the GNU font embedding exception; box-drawing, block and",
        "// shade glyphs are drawn by the generator"
        + ("; the ASCII set is drawn by hand." if name == "small" else "."),
        "",
        '#include "tallowmere/tui_font_data.h"',
        "",
        "// clang-format off",
        f"const unsigned char tui_font_{name}_data[{len(data)}] = {{",
    ]
    for code in range(256):
        lines.append(f"    // {glyph_label(code)}")
        chunk = data[code * per_glyph : (code + 1) * per_glyph]
        for i in range(0, len(chunk), 16):
            lines.append("    " + " ".join(f"0x{b:02x}," for b in chunk[i : i + 16]))
    lines += ["};", "// clang-format on", ""]
    return "\n".join(lines)


def write_cpp(path, name, w, h, glyphs):
    with open(path, "w", encoding="utf-8") as f:
        f.write(cpp_source(name, w, h, glyphs))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--unifont", default=UNIFONT_DEFAULT)
    ap.add_argument("--out", default=os.path.normpath(os.path.join(here, "..", "..")))
    ap.add_argument("--no-preview", action="store_true")
    ap.add_argument(
        "--check", action="store_true", help="only report whether the committed sources are current"
    )
    args = ap.parse_args()

    fonts = build_fonts(args.unifont)
    src = os.path.join(args.out, "src", "tallowmere")
    if args.check:
        stale = []
        for name, (w, h, glyphs) in fonts.items():
            path = os.path.join(src, f"tui_font_data_{name}.cpp")
            try:
                with open(path, encoding="utf-8") as f:
                    current = f.read() == cpp_source(name, w, h, glyphs)
            except OSError:
                current = False
            if not current:
                stale.append(path)
        for path in stale:
            print(f"fontgen: {path} is out of date", file=sys.stderr)
        sys.exit(1 if stale else 0)
    for name, (w, h, glyphs) in fonts.items():
        write_cpp(os.path.join(src, f"tui_font_data_{name}.cpp"), name, w, h, glyphs)
    if not args.no_preview:
        import preview

        preview.write_previews(fonts, os.path.join(args.out, "docs", "fonts"))


if __name__ == "__main__":
    main()
