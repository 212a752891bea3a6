"""Preview images of the generated fonts (PNG, written with zlib only).

Each image shows the 256 glyphs in a 16 x 16 grid, then a stretch of text
screen drawn with no gaps between cells, so that box-drawing joins, shades
and small-size legibility can be judged at a glance.
"""

import os
import sys

from cp437 import encode

# The PNG writer the other tools share, in the folder above.
sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from png_file import write_png  # noqa: E402

# The toolkit's palette (index: red, green, blue).
PALETTE = {
    0: (0, 0, 0), 1: (4, 20, 64), 3: (0, 170, 170), 7: (170, 170, 170),
    8: (85, 85, 85), 11: (85, 255, 255), 14: (255, 255, 85), 15: (255, 255, 255),
}

SAMPLE = [
    ("╔════════════════ Main Menu ═════════════════╗  ┌─────────┬─────────┐", 15, 1),
    ("║ » Configure Display                        ║  │ Action  │ Key     │", 15, 1),
    ("║ ≡ Configure Sound         • bullet ↑↓←→    ║  ├─────────┼─────────┤", 15, 1),
    ("╟────────────────────────────────────────────╢  │ Fire    │ Ctrl    │", 15, 1),
    ("║ ░░░░▒▒▒▒▓▓▓▓████  ▀▀▄▄▌▐  ►◄▲▼ ↕↔ ☺♥♦♣♠    ║  └─────────┴─────────┘", 15, 1),
    ("╠═════════╦════════════╤═════════════╦═══════╣  ╔═══╦═══╗ ┌─╥─┐ ╒═╤═╕", 15, 1),
    ("║ Skill   ║ Level      │ Players     ║ 42    ║  ╠═══╬═══╣ ╞═╪═╡ ╟─╫─╢", 15, 1),
    ("╚═════════╩════════════╧═════════════╩═══════╝  ╚═══╩═══╝ └─╨─┘ ╘═╧═╛", 15, 1),
    ("ESC=Close ENTER=Select  F1=Help  Ctrl-Q quits; 0123456789 (ok?) [x] {y}", 11, 0),
    ("The quick brown fox jumps over the lazy dog. Jackdaws love my big sphinx.", 7, 0),
    ("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG! #$%&*+-/<=>@\\^_`|~ 'q' \"p\"", 14, 0),
    ("Ça déjà vu: naïve façade, Köln, Ålborg, Müller, señor ½ ¼ αß πσ Ω ∞ ≤≥ ± √ ÷", 15, 3),
]
SAMPLE_COLS = 80

GRID_SCALE = {"small": 8, "normal": 4, "large": 2}
SAMPLE_SCALE = {"small": 4, "normal": 2, "large": 1}
GAP = 4


class Canvas:
    def __init__(self, width, height, colour):
        self.w, self.h = width, height
        self.px = [bytearray(bytes(colour) * width) for _ in range(height)]

    def put(self, x, y, colour):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][3 * x : 3 * x + 3] = bytes(colour)

    def glyph(self, x0, y0, g, scale, fg, bg):
        for gy, row in enumerate(g):
            for gx, bit in enumerate(row):
                colour = fg if bit else bg
                for sy in range(scale):
                    for sx in range(scale):
                        self.put(x0 + gx * scale + sx, y0 + gy * scale + sy, colour)


def render(name, w, h, glyphs):
    gs, ss = GRID_SCALE[name], SAMPLE_SCALE[name]
    cell_w, cell_h = w * gs + GAP, h * gs + GAP
    grid_w, grid_h = 16 * cell_w + GAP, 16 * cell_h + GAP
    sample_w, sample_h = SAMPLE_COLS * w * ss, len(SAMPLE) * h * ss
    width = max(grid_w, sample_w) + 2 * GAP
    height = grid_h + sample_h + 3 * GAP
    c = Canvas(width, height, PALETTE[8])

    for code in range(256):
        x = GAP + (code % 16) * cell_w + GAP
        y = GAP + (code // 16) * cell_h + GAP
        c.glyph(x, y, glyphs[code], gs, PALETTE[15], PALETTE[0])

    top = grid_h + 2 * GAP
    for row, (text, fg, bg) in enumerate(SAMPLE):
        codes = encode(text.ljust(SAMPLE_COLS)[:SAMPLE_COLS])
        for col, code in enumerate(codes):
            c.glyph(
                GAP + col * w * ss, top + row * h * ss, glyphs[code], ss, PALETTE[fg], PALETTE[bg]
            )
    return c


def write_previews(fonts, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for name, (w, h, glyphs) in fonts.items():
        c = render(name, w, h, glyphs)
        write_png(os.path.join(out_dir, f"font-{name}.png"), c.w, c.h, [bytes(r) for r in c.px])
