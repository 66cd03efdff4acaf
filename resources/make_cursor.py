#!/usr/bin/env python3
"""Writes the 32x32 monochrome hand cursor (hot spot 5,0) as a .cur file.

ImageMagick writes cursors as icons without a hot spot, so the file is
assembled here byte by byte. Usage: make_cursor.py OUT.cur
"""
import struct
import sys

HOT_X, HOT_Y = 5, 0

# X black, o white, anything else transparent; the fingertip pixel at column 5 is the hot spot.
HAND = """
.....XX
....XooX
....XooX
....XooX
....XooX
....XooXXX
....XooXooXXX
....XooXooXooXXX
....XooXooXooXooX
....XooXooXooXooX
XXX.XoooooooooooX
XooXXoooooooooooX
XoooooooooooooooX
.XooooooooooooooX
..XoooooooooooooX
...XooooooooooooX
...XoooooooooooX
....XooooooooooX
....XooooooooooX
....XXXXXXXXXXXX
....XooooooooooX
....XooooooooooX
....XXXXXXXXXXXX
"""


def main(out):
    rows = HAND.strip("\n").split("\n")
    rows += [""] * (32 - len(rows))
    xor, and_ = bytearray(), bytearray()
    for row in reversed(rows):  # bitmaps are stored bottom-up
        row = row.ljust(32, ".")
        x_bits = a_bits = 0
        for ch in row:
            x_bits = (x_bits << 1) | (ch == "o")
            a_bits = (a_bits << 1) | (ch not in "Xo")
        xor += x_bits.to_bytes(4, "big")
        and_ += a_bits.to_bytes(4, "big")
    palette = bytes((0, 0, 0, 0, 255, 255, 255, 0))
    header = struct.pack("<IiiHHIIiiII", 40, 32, 64, 1, 1, 0, len(xor) + len(and_), 0, 0, 2, 0)
    image = header + palette + xor + and_
    # In a cursor directory entry the planes and bit-count fields carry the hot spot.
    entry = struct.pack("<BBBBHHII", 32, 32, 2, 0, HOT_X, HOT_Y, len(image), 6 + 16)
    data = struct.pack("<HHH", 0, 2, 1) + entry + image
    assert len(data) == 326
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv[1])
