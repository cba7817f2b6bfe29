#!/usr/bin/env python3
"""Lists the record kinds an EMF file holds, with counts, and the facts the
fixture tests lean on: the frame and reference device, the map mode, the
ROPs of the StretchDIBits records, the face names of the fonts, the
ExtTextOutW records that carry widths, and the EMF+ comments.

Usage: emf_kinds.py FILE.emf [FILE.emf...]"""
import struct
import sys

KINDS = {
    1: "HEADER", 2: "POLYBEZIER", 3: "POLYGON", 4: "POLYLINE", 5: "POLYBEZIERTO", 6: "POLYLINETO",
    7: "POLYPOLYLINE", 8: "POLYPOLYGON", 9: "SETWINDOWEXTEX", 10: "SETWINDOWORGEX", 11: "SETVIEWPORTEXTEX",
    12: "SETVIEWPORTORGEX", 13: "SETBRUSHORGEX", 14: "EOF", 15: "SETPIXELV", 16: "SETMAPPERFLAGS",
    17: "SETMAPMODE", 18: "SETBKMODE", 19: "SETPOLYFILLMODE", 20: "SETROP2", 21: "SETSTRETCHBLTMODE",
    22: "SETTEXTALIGN", 23: "SETCOLORADJUSTMENT", 24: "SETTEXTCOLOR", 25: "SETBKCOLOR", 26: "OFFSETCLIPRGN",
    27: "MOVETOEX", 28: "SETMETARGN", 29: "EXCLUDECLIPRECT", 30: "INTERSECTCLIPRECT", 31: "SCALEVIEWPORTEXTEX",
    32: "SCALEWINDOWEXTEX", 33: "SAVEDC", 34: "RESTOREDC", 35: "SETWORLDTRANSFORM", 36: "MODIFYWORLDTRANSFORM",
    37: "SELECTOBJECT", 38: "CREATEPEN", 39: "CREATEBRUSHINDIRECT", 40: "DELETEOBJECT", 41: "ANGLEARC",
    42: "ELLIPSE", 43: "RECTANGLE", 44: "ROUNDRECT", 45: "ARC", 46: "CHORD", 47: "PIE", 48: "SELECTPALETTE",
    49: "CREATEPALETTE", 50: "SETPALETTEENTRIES", 51: "RESIZEPALETTE", 52: "REALIZEPALETTE",
    53: "EXTFLOODFILL", 54: "LINETO", 55: "ARCTO", 56: "POLYDRAW", 57: "SETARCDIRECTION",
    58: "SETMITERLIMIT", 59: "BEGINPATH", 60: "ENDPATH", 61: "CLOSEFIGURE", 62: "FILLPATH",
    63: "STROKEANDFILLPATH", 64: "STROKEPATH", 65: "FLATTENPATH", 66: "WIDENPATH", 67: "SELECTCLIPPATH",
    68: "ABORTPATH", 70: "GDICOMMENT", 71: "FILLRGN", 72: "FRAMERGN", 73: "INVERTRGN", 74: "PAINTRGN",
    75: "EXTSELECTCLIPRGN", 76: "BITBLT", 77: "STRETCHBLT", 78: "MASKBLT", 79: "PLGBLT",
    80: "SETDIBITSTODEVICE", 81: "STRETCHDIBITS", 82: "EXTCREATEFONTINDIRECTW", 83: "EXTTEXTOUTA",
    84: "EXTTEXTOUTW", 85: "POLYBEZIER16", 86: "POLYGON16", 87: "POLYLINE16", 88: "POLYBEZIERTO16",
    89: "POLYLINETO16", 90: "POLYPOLYLINE16", 91: "POLYPOLYGON16", 92: "POLYDRAW16", 93: "CREATEMONOBRUSH",
    94: "CREATEDIBPATTERNBRUSHPT", 95: "EXTCREATEPEN", 96: "POLYTEXTOUTA", 97: "POLYTEXTOUTW",
    98: "SETICMMODE", 99: "CREATECOLORSPACE", 100: "SETCOLORSPACE", 101: "DELETECOLORSPACE",
    108: "SMALLTEXTOUT", 112: "SETLAYOUT", 114: "ALPHABLEND", 115: "SETLAYOUT", 116: "TRANSPARENTBLT",
    118: "GRADIENTFILL",
}
PEN_STYLES = {0: "SOLID", 1: "DASH", 2: "DOT", 3: "DASHDOT", 4: "DASHDOTDOT", 5: "NULL", 6: "INSIDEFRAME"}
MAP_MODES = {1: "TEXT", 2: "LOMETRIC", 3: "HIMETRIC", 4: "LOENGLISH", 5: "HIENGLISH", 6: "TWIPS",
             7: "ISOTROPIC", 8: "ANISOTROPIC"}


def read(path):
    data = open(path, "rb").read()
    at = 0
    kinds = {}
    facts = {"rops": {}, "faces": {}, "maps": set(), "widths": 0, "texts": 0, "chars": 0, "emfplus": 0,
             "comments": 0, "pens": {}}
    header = None
    while at + 8 <= len(data):
        kind, size = struct.unpack_from("<II", data, at)
        if size < 8 or size % 4 or at + size > len(data):
            raise ValueError("%s: record at %d has a bad size %d" % (path, at, size))
        body = data[at:at + size]
        name = KINDS.get(kind, "KIND%d" % kind)
        kinds[name] = kinds.get(name, 0) + 1
        if kind == 1:
            bounds = struct.unpack_from("<4i", body, 8)
            frame = struct.unpack_from("<4i", body, 24)
            handles = struct.unpack_from("<H", body, 52)[0]
            device = struct.unpack_from("<2i", body, 72)
            mm = struct.unpack_from("<2i", body, 80)
            header = (bounds, frame, handles, device, mm)
        elif kind == 38:
            style = PEN_STYLES.get(struct.unpack_from("<I", body, 12)[0] & 15, "?")
            facts["pens"][style] = facts["pens"].get(style, 0) + 1
        elif kind == 17:
            facts["maps"].add(MAP_MODES.get(struct.unpack_from("<I", body, 8)[0], "?"))
        elif kind == 81:
            rop = struct.unpack_from("<I", body, 68)[0]
            facts["rops"]["0x%02X" % (rop >> 16)] = facts["rops"].get("0x%02X" % (rop >> 16), 0) + 1
        elif kind == 82:
            face = body[12 + 28:12 + 28 + 64].decode("utf-16-le").split("\0")[0]
            facts["faces"][face] = facts["faces"].get(face, 0) + 1
        elif kind == 84:
            facts["texts"] += 1
            chars = struct.unpack_from("<I", body, 44)[0]
            off_dx = struct.unpack_from("<I", body, 72)[0]
            facts["chars"] += chars
            if off_dx and chars:
                facts["widths"] += 1
        elif kind == 70:
            facts["comments"] += 1
            if size >= 16 and body[12:16] == b"EMF+":
                facts["emfplus"] += 1
        at += size
        if kind == 14:
            break
    return header, kinds, facts


def main(paths):
    for path in paths:
        header, kinds, facts = read(path)
        bounds, frame, handles, device, mm = header
        print("%s: frame %s (0.01 mm), bounds %s, reference device %s dots on %s mm (%.0f dpi), %d handles"
              % (path, frame, bounds, device, mm, device[0] * 25.4 / mm[0], handles))
        print("  %d kinds: %s" % (len(kinds), ", ".join("%s %d" % kv for kv in sorted(kinds.items()))))
        print("  map modes %s; StretchDIBits ROPs %s; ExtTextOutW %d (%d with widths, %d characters)"
              % (sorted(facts["maps"]), facts["rops"], facts["texts"], facts["widths"], facts["chars"]))
        print("  faces %s; pens %s; comments %d (EMF+ %d)"
              % (facts["faces"], facts["pens"], facts["comments"], facts["emfplus"]))


if __name__ == "__main__":
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    main(sys.argv[1:])
