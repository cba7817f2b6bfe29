#!/usr/bin/env python3
"""Turns a PNG (8-bit grey, RGB or RGBA, not interlaced) into an 8-bit grey
PNG: alpha over white, grey = (30 R + 59 G + 11 B) / 100.

Usage: grey_png.py IN.png OUT.png"""
import struct
import sys
import zlib


def chunks(data):
    at = 8
    while at < len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        yield kind, data[at + 8:at + 8 + length]
        at += 12 + length


def unfilter(raw, width, height, bpp):
    stride = width * bpp
    rows, prev, at = [], bytearray(stride), 0
    for _ in range(height):
        kind, line = raw[at], bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        prev = line
    return rows


def main(src, dst):
    data = open(src, "rb").read()
    idat = b""
    for kind, body in chunks(data):
        if kind == b"IHDR":
            width, height, depth, colour, _, _, interlace = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    if depth != 8 or interlace or colour not in (0, 2, 4, 6):
        sys.exit("%s: only 8-bit, non-interlaced grey, RGB or RGBA pictures" % src)
    bpp = {0: 1, 2: 3, 4: 2, 6: 4}[colour]
    out = bytearray()
    for line in unfilter(zlib.decompress(idat), width, height, bpp):
        out.append(0)
        for x in range(width):
            px = line[x * bpp:(x + 1) * bpp]
            if colour in (0, 4):
                g = px[0]
            else:
                g = (30 * px[0] + 59 * px[1] + 11 * px[2] + 50) // 100
            if colour in (4, 6):
                a = px[-1]
                g = (g * a + 255 * (255 - a) + 127) // 255
            out.append(g)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    open(dst, "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 0, 0, 0, 0))
                          + chunk(b"IDAT", zlib.compress(bytes(out), 9)) + chunk(b"IEND", b""))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
