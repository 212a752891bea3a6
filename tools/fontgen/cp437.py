"""Code page 437 to Unicode, as the IBM PC's display font draws it.

Code 0 is blank; codes 1-31 and 127 are the graphic characters the PC shows
for the control codes.
"""

_LOW = "☺☻♥♦♣♠•◘○◙♂♀♪♫☼►◄↕‼¶§▬↨↑↓→←∟↔▲▼"
_ASCII = "".join(chr(c) for c in range(0x20, 0x7F))
_HIGH = (
    "ÇüéâäàåçêëèïîìÄÅ"
    "ÉæÆôöòûùÿÖÜ¢£¥₧ƒ"
    "áíóúñÑªº¿⌐¬½¼¡«»"
    "░▒▓│┤╡╢╖╕╣║╗╝╜╛┐"
    "└┴┬├─┼╞╟╚╔╩╦╠═╬╧"
    "╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀"
    "αßΓπΣσµτΦΘΩδ∞φε∩"
    "≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0"
)

# CP437[code] is the Unicode code point of glyph `code` (None for code 0).
CP437 = [None] + [ord(c) for c in _LOW + _ASCII + "⌂" + _HIGH]
assert len(CP437) == 256, len(CP437)

# Unicode text back to code page 437, for samples.
FROM_UNICODE = {cp: code for code, cp in enumerate(CP437) if cp is not None}


def encode(text):
    return [FROM_UNICODE.get(ord(ch), ord("?")) for ch in text]
