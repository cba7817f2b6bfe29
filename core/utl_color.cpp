// The colour adjustment (brightness, saturation, contrast) as a 16.16 matrix
// applied to pixel rows, and the header check of ICC colour profiles.
#include "utl.h"

#include <cstring>

namespace {

// A value clamped to -100..100.
INT utl_Clamp100(SHORT value)
{
    return value < -100 ? -100 : (value > 100 ? 100 : value);
}

// A factor in 16.16, truncated toward zero.
LONG utl_Fixed(double value)
{
    return (LONG)(value * 65536.0);
}

// One output channel: the offset's integer part plus the row's products, which
// are taken in 64 bits (a channel times a coefficient does not fit 32 bits).
BYTE utl_Channel(const LONG *row, LONG offset, LONGLONG r, LONGLONG g, LONGLONG b)
{
    LONGLONG sum = r * (LONGLONG)(row[0] >> 2) + g * (LONGLONG)(row[1] >> 2) + b * (LONGLONG)(row[2] >> 2);
    LONGLONG value = (LONGLONG)(offset >> 16) + (sum >> 22);
    if (value < 1)
        return 0;
    if (value >= 255)
        return 255;
    return (BYTE)value;
}

} // namespace

// Builds the matrix of the three adjustments.
DWORD utl_BuildColorAdjust(ColorAdjust *out, SHORT brightness, SHORT saturation, SHORT contrast)
{
    if (!out)
        return 0xFFFFFFFFu;
    double b = utl_Clamp100(brightness);
    double s = utl_Clamp100(saturation);
    double c = utl_Clamp100(contrast);
    double k = 1.0 + 0.003 * c;
    double t = s >= 0 ? 1.0 + 0.01 * s : 1.0 + 0.005 * s;
    double o = 0.5 * b + 255.0 * (1.0 - k);
    const double m[9] = {
        0.7 * t + 0.3 * k,  0.59 * (k - t),      0.11 * (k - t),
        0.3 * (k - t),      0.41 * t + 0.59 * k, 0.11 * (k - t),
        0.3 * (k - t),      0.59 * (k - t),      0.89 * t + 0.11 * k,
    };
    for (int i = 0; i < 9; ++i)
        out->m[i] = utl_Fixed(m[i]);
    for (int i = 0; i < 3; ++i)
        out->offset[i] = utl_Fixed(o);
    return 0;
}

// Adjusts count pixels stored blue, green, red; without an adjustment copies them.
void utl_ApplyColorAdjust(const ColorAdjust *adjust, const BYTE *in, BYTE *out, DWORD count)
{
    if (!in || !out)
        return;
    if (!adjust) {
        std::memmove(out, in, (size_t)count * 3);
        return;
    }
    for (DWORD i = 0; i < count; ++i, in += 3, out += 3) {
        LONGLONG b = (LONGLONG)in[0] * 257;
        LONGLONG g = (LONGLONG)in[1] * 257;
        LONGLONG r = (LONGLONG)in[2] * 257;
        BYTE red = utl_Channel(&adjust->m[0], adjust->offset[0], r, g, b);
        BYTE green = utl_Channel(&adjust->m[3], adjust->offset[1], r, g, b);
        BYTE blue = utl_Channel(&adjust->m[6], adjust->offset[2], r, g, b);
        out[0] = blue;
        out[1] = green;
        out[2] = red;
    }
}

// Checks the 132-byte header of a profile: signature, colour space, PCS, class.
INT utl_CheckIccProfile(LPCSTR path)
{
    if (!path)
        return UTL_ICC_NULL_PATH;
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return UTL_ICC_CANNOT_OPEN;
    BYTE header[UTL_ICC_HEADER_BYTES];
    DWORD got = 0;
    DWORD total = 0;
    // A file may answer in pieces; read until the header is whole or the file ends.
    while (total < sizeof(header) && ReadFile(file, header + total, (DWORD)sizeof(header) - total, &got, nullptr) &&
           got > 0)
        total += got;
    INT answer = UTL_ICC_OK;
    if (total < sizeof(header))
        answer = UTL_ICC_SHORT;
    else if (std::memcmp(header + 36, "acsp", 4) != 0)
        answer = UTL_ICC_NO_SIGNATURE;
    else if (std::memcmp(header + 16, "RGB ", 4) != 0)
        answer = UTL_ICC_WRONG_CLASS;
    else if (std::memcmp(header + 20, "XYZ ", 4) != 0 && std::memcmp(header + 20, "Lab ", 4) != 0)
        answer = UTL_ICC_WRONG_PCS;
    else if (std::memcmp(header + 12, "mntr", 4) != 0 && std::memcmp(header + 12, "scnr", 4) != 0)
        answer = UTL_ICC_WRONG_CLASS;
    if (!CloseHandle(file) && answer == UTL_ICC_OK)
        answer = UTL_ICC_CANNOT_CLOSE;
    return answer;
}
