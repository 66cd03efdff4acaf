#!/usr/bin/env python3
"""Packs raw RGBA pictures into one .ico of 24-bit images with 1-bit masks.

ImageMagick only writes 32-bit icon images; the window icon must be 24-bit.
Usage: make_icon.py OUT.ico SIZE:RAW.rgba [SIZE:RAW.rgba ...]
An alpha below 128 becomes a transparent mask bit.
"""
import struct
import sys


def icon_image(size, rgba):
    assert len(rgba) == size * size * 4
    xor_stride = (size * 3 + 3) // 4 * 4
    and_stride = (size + 31) // 32 * 4
    xor, and_ = bytearray(), bytearray()
    for y in reversed(range(size)):  # bottom-up
        line, bits = bytearray(), bytearray(and_stride)
        for x in range(size):
            r, g, b, a = rgba[(y * size + x) * 4 : (y * size + x) * 4 + 4]
            if a < 128:
                bits[x // 8] |= 0x80 >> (x % 8)
                r = g = b = 0  # black under a set mask bit leaves the screen unchanged
            line += bytes((b, g, r))
        xor += line.ljust(xor_stride, b"\0")
        and_ += bits
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 24, 0, len(xor) + len(and_), 0, 0, 0, 0)
    return header + xor + and_


def main(out, pictures):
    images = []
    for picture in pictures:
        size, path = picture.split(":", 1)
        with open(path, "rb") as f:
            images.append((int(size), icon_image(int(size), f.read())))
    offset = 6 + 16 * len(images)
    data = struct.pack("<HHH", 0, 1, len(images))
    for size, image in images:
        data += struct.pack("<BBBBHHII", size % 256, size % 256, 0, 0, 1, 24, len(image), offset)
        offset += len(image)
    data += b"".join(image for _, image in images)
    with open(out, "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main(sys.argv[1], sys.argv[2:])
