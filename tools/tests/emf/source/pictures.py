#!/usr/bin/env python3
"""Makes the two pictures drawing.svg embeds (as base64 data): picture.png, a
40 x 40 colour picture of four quarters and a dark diagonal, and ring.png, a
dark ring on a transparent background (which reaches the EMF as a 0xEE and
0x88 pair of StretchDIBits)."""
import math
import struct
import zlib


def png(w, h, rows, colour_type):
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    raw = b"".join(b"\0" + r for r in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, colour_type, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


rows = []
for y in range(40):
    r = bytearray()
    for x in range(40):
        if abs(x - y) < 3:
            c = (20, 20, 20)
        elif x < 20 and y < 20:
            c = (220, 40, 40)
        elif x >= 20 and y < 20:
            c = (40, 160, 60)
        elif x < 20:
            c = (40, 60, 200)
        else:
            c = (230, 200, 40)
        r += bytes(c)
    rows.append(bytes(r))
open("picture.png", "wb").write(png(40, 40, rows, 2))
rows = []
for y in range(40):
    r = bytearray()
    for x in range(40):
        d = math.hypot(x - 19.5, y - 19.5)
        r += bytes((30, 30, 90, 255)) if 10 <= d <= 18 else bytes((255, 255, 255, 0))
    rows.append(bytes(r))
open("ring.png", "wb").write(png(40, 40, rows, 6))
