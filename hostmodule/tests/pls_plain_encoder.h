// The raster line encoding written out as plainly as its rules read, with no
// shortcut: the judge that the module's encoder is compared with, byte for
// byte, by the encoder's tests and its fuzz target.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <vector>

// The encoded line. *tableAndCodes, when given, receives k + E, the size the raw form is decided on (coded while it is
// at most the line's length).
inline std::vector<BYTE> PlainEncode(const std::vector<BYTE> &line, size_t *tableAndCodes = nullptr)
{
    const size_t n = line.size();
    // Table: values that occur at least twice, the most frequent first, a tie
    // to the smaller value, at most 16.
    size_t counts[256] = {};
    for (BYTE b : line) {
        counts[b]++;
    }
    for (size_t &c : counts) {
        if (c < 2) {
            c = 0;
        }
    }
    std::vector<BYTE> table;
    int index[256];
    for (int &i : index) {
        i = -1;
    }
    while (table.size() < 16) {
        int best = 0;
        for (int v = 1; v < 256; v++) {
            if (counts[v] > counts[best]) {
                best = v;
            }
        }
        if (counts[best] == 0) {
            break;
        }
        index[best] = (int)table.size();
        table.push_back((BYTE)best);
        counts[best] = 0;
    }
    auto inTable = [&](size_t p) { return index[line[p]] >= 0; };
    auto runAt = [&](size_t p) { return n - p >= 3 && line[p] == line[p + 1] && line[p] == line[p + 2]; };
    auto nibblesAt = [&](size_t p) {
        return n - p >= 4 && inTable(p) && inTable(p + 1) && inTable(p + 2) && inTable(p + 3);
    };

    std::vector<BYTE> codes;
    bool needsTable = false;
    size_t pos = 0;
    while (n - pos >= 3) {
        if (runAt(pos)) {
            const BYTE b = line[pos];
            size_t run = 1;
            while (pos + run < n && line[pos + run] == b) {
                run++;
            }
            if (run % 64 == 1 || run % 64 == 2) {
                run -= run % 64;
            }
            pos += run;
            while (run >= 4096) {
                codes.insert(codes.end(), {0xE0, b, 0xE0, b});
                run -= 4096;
            }
            if (run >= 64) {
                codes.insert(codes.end(), {(BYTE)(0xC0 + run / 64), b});
            }
            if (run % 64 != 0) {
                codes.insert(codes.end(), {(BYTE)(0x80 + run % 64), b});
            }
        } else if (nibblesAt(pos)) {
            const size_t codeAt = codes.size();
            codes.push_back(0);
            size_t covered = 0;
            do {
                codes.push_back((BYTE)(index[line[pos]] << 4 | index[line[pos + 1]]));
                pos += 2;
                covered += 2;
            } while (covered < 4 ||
                     (covered < 128 && n - pos >= 3 && !runAt(pos) && inTable(pos) && inTable(pos + 1)));
            codes[codeAt] = (BYTE)(0x3F + covered / 2);
            needsTable = true;
        } else {
            size_t count = 3;
            while (count < 64 && pos + count < n && !runAt(pos + count) && !nibblesAt(pos + count)) {
                count++;
            }
            codes.push_back((BYTE)(count - 1));
            codes.insert(codes.end(), line.begin() + pos, line.begin() + pos + count);
            pos += count;
        }
    }
    if (pos < n) {
        codes.push_back((BYTE)(n - pos - 1));
        codes.insert(codes.end(), line.begin() + pos, line.end());
    }

    if (tableAndCodes) {
        *tableAndCodes = table.size() + codes.size();
    }
    // The line's size is known before it is written: the header byte, then the
    // table and codes, or the raw bytes.
    const bool packed = table.size() + codes.size() <= n;
    const size_t tableBytes = packed && needsTable ? table.size() : 0;
    std::vector<BYTE> out(1 + (packed ? tableBytes + codes.size() : line.size()));
    out[0] = packed ? (BYTE)(0x80 + tableBytes) : (BYTE)0x00;
    if (packed) {
        std::copy(table.begin(), table.begin() + (std::ptrdiff_t)tableBytes, out.begin() + 1);
        std::copy(codes.begin(), codes.end(), out.begin() + 1 + (std::ptrdiff_t)tableBytes);
    } else {
        std::copy(line.begin(), line.end(), out.begin() + 1);
    }
    return out;
}
