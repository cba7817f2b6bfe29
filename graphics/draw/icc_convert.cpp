// Applying transforms to pixels (integer only: 16-bit curves, 12-bit cell
// positions, 16.16 coefficients, the 4096-entry sRGB table), the built-in
// monitor profiles, resetting a transform and the grey gain of contrast and
// brightness. Touches nothing outside the records it is given.
#include "icc.h"

#include "trc.h"

#include <cmath>
#include <cstring>

namespace {

// XYZ to linear sRGB (rows R, G, B), as the profile builder uses it.
const double kXyzToSrgb[9] = {3.241, -1.5374, -0.4986, -0.9692, 1.876, 0.0416, 0.0556, -0.204, 1.057};

// RGB-to-XYZ matrices of the built-in monitor profiles (rows X, Y, Z).
struct MonitorProfile {
    INT kelvin;
    double rgbToXyz[9];
    bool nearWhite;
};

const MonitorProfile kMonitors[] = {
    {5000, {0.4333, 0.3961, 0.1349, 0.2178, 0.7125, 0.0697, 0.0147, 0.0911, 0.7236}, true},
    {6500, {0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505}, false},
    {9300, {0.3918, 0.3208, 0.2368, 0.2074, 0.7177, 0.0749, 0.0249, 0.1534, 1.2275}, true},
};

// A 12-bit index from a wider value.
INT Clamp4095(LONGLONG v)
{
    return v < 0 ? 0 : (v > 4095 ? 4095 : static_cast<INT>(v));
}

// Tetrahedral interpolation with integer weights (0..scale) between the corner
// values of one channel: c(x, y, z) answers the corner. The result is
// c000 x scale plus the weighted differences.
template <typename Corner> LONGLONG Tetrahedral(Corner c, LONGLONG fx, LONGLONG fy, LONGLONG fz, LONGLONG scale)
{
    LONGLONG c000 = c(0, 0, 0), c111 = c(1, 1, 1);
    LONGLONG v = c000 * scale;
    if (fx >= fy && fy >= fz)
        return v + fx * (c(1, 0, 0) - c000) + fy * (c(1, 1, 0) - c(1, 0, 0)) + fz * (c111 - c(1, 1, 0));
    if (fx >= fz && fz >= fy)
        return v + fx * (c(1, 0, 0) - c000) + fz * (c(1, 0, 1) - c(1, 0, 0)) + fy * (c111 - c(1, 0, 1));
    if (fz >= fx && fx >= fy)
        return v + fz * (c(0, 0, 1) - c000) + fx * (c(1, 0, 1) - c(0, 0, 1)) + fy * (c111 - c(1, 0, 1));
    if (fy >= fx && fx >= fz)
        return v + fy * (c(0, 1, 0) - c000) + fx * (c(1, 1, 0) - c(0, 1, 0)) + fz * (c111 - c(1, 1, 0));
    if (fy >= fz && fz >= fx)
        return v + fy * (c(0, 1, 0) - c000) + fz * (c(0, 1, 1) - c(0, 1, 0)) + fx * (c111 - c(0, 1, 1));
    return v + fz * (c(0, 0, 1) - c000) + fy * (c(0, 1, 1) - c(0, 0, 1)) + fx * (c111 - c(0, 1, 1));
}

// One channel of the matrix in 12 bits: coefficients shifted right by 2, the
// sum (64 bits: coefficients of 2 and more overflow 32) shifted right by 18.
LONGLONG MatrixRow(const INT *row, LONGLONG r, LONGLONG g, LONGLONG b)
{
    return (static_cast<LONGLONG>(row[0] >> 2) * r + static_cast<LONGLONG>(row[1] >> 2) * g +
            static_cast<LONGLONG>(row[2] >> 2) * b) >>
           18;
}

// The near-white corners of the matrix: each channel 0xEFFF or 0xFFFF, results
// in 16 bits, the white corner forced to 0xFFFF.
void BuildNearWhite(IccTransform *t)
{
    for (int corner = 0; corner < 8; ++corner) {
        LONGLONG v[3];
        for (int k = 0; k < 3; ++k)
            v[k] = (corner >> (2 - k) & 1) ? 0xFFFF : ICC_NEAR_WHITE_EDGE;
        for (int k = 0; k < 3; ++k) {
            const INT *row = &t->matrix[k * 3];
            LONGLONG s = (static_cast<LONGLONG>(row[0] >> 2) * v[0] + static_cast<LONGLONG>(row[1] >> 2) * v[1] +
                          static_cast<LONGLONG>(row[2] >> 2) * v[2]) >>
                         14;
            t->nearWhite[corner * 3 + k] =
                static_cast<DWORD>(corner == 7 ? 0xFFFF : (s < 0 ? 0 : (s > 0xFFFF ? 0xFFFF : s)));
        }
    }
    t->nearWhiteOn = 1;
}

// One pixel in table mode: red, green, blue in, 12-bit indices out.
void ConvertLut(const IccTransform *t, BYTE red, BYTE green, BYTE blue, INT out[3])
{
    WORD er = t->curve[0][red], eg = t->curve[1][green], eb = t->curve[2][blue];
    size_t base = static_cast<size_t>(er >> 12) * 289 + static_cast<size_t>(eg >> 12) * 17 + (eb >> 12);
    const ColourLut *lut = t->lut;
    for (int k = 0; k < 3; ++k) {
        auto corner = [&](int x, int y, int z) {
            return static_cast<LONGLONG>(lut->node[base + x * 289 + y * 17 + z][k]);
        };
        out[k] = Clamp4095(Tetrahedral(corner, er & 0xFFF, eg & 0xFFF, eb & 0xFFF, 4096) >> 16);
    }
}

// One pixel in matrix mode.
void ConvertMatrix(const IccTransform *t, BYTE red, BYTE green, BYTE blue, INT out[3])
{
    LONGLONG r = t->curve[0][red], g = t->curve[1][green], b = t->curve[2][blue];
    if (t->nearWhiteOn && r > ICC_NEAR_WHITE_EDGE && g > ICC_NEAR_WHITE_EDGE && b > ICC_NEAR_WHITE_EDGE) {
        for (int k = 0; k < 3; ++k) {
            auto corner = [&](int x, int y, int z) {
                return static_cast<LONGLONG>(t->nearWhite[(x << 2 | y << 1 | z) * 3 + k]);
            };
            out[k] = Clamp4095(
                Tetrahedral(corner, r - ICC_NEAR_WHITE_EDGE, g - ICC_NEAR_WHITE_EDGE, b - ICC_NEAR_WHITE_EDGE, 4096) >>
                16);
        }
        return;
    }
    for (int k = 0; k < 3; ++k)
        out[k] = Clamp4095(MatrixRow(&t->matrix[k * 3], r, g, b));
}

struct SrgbTable {
    BYTE entry[4096];
    SrgbTable()
    {
        for (int i = 0; i < 4096; ++i) {
            double v = i / 4095.0;
            double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1.0 / 2.4) - 0.055;
            double x = std::floor(255.0 * e + 0.5);
            entry[i] = static_cast<BYTE>(x < 0 ? 0 : (x > 255 ? 255 : x));
        }
    }
};

}  // namespace

const BYTE *icc_SrgbTable()
{
    static const SrgbTable table;
    return table.entry;
}

void icc_ConvertRgb(const IccTransform *transform, const BYTE *in, BYTE *out, DWORD count)
{
    if (!in || !out)
        return;
    bool lutMode = transform && transform->mode == ICC_MODE_LUT && transform->lut;
    bool matrixMode = transform && transform->mode == ICC_MODE_MATRIX;
    if (!lutMode && !matrixMode) {
        std::memmove(out, in, static_cast<size_t>(count) * 3);
        return;
    }
    const BYTE *srgb = icc_SrgbTable();
    for (DWORD i = 0; i < count; ++i, in += 3, out += 3) {
        INT v[3];
        if (lutMode)
            ConvertLut(transform, in[2], in[1], in[0], v);
        else
            ConvertMatrix(transform, in[2], in[1], in[0], v);
        out[0] = srgb[v[2]];
        out[1] = srgb[v[1]];
        out[2] = srgb[v[0]];
    }
}

INT icc_UseMonitorProfile(IccTransform *transform, INT kelvin, INT gammaCode)
{
    if (!transform)
        return TRC_ERROR(ICC_NO_RECORD);
    icc_ResetTransform(transform);
    const MonitorProfile *profile = nullptr;
    for (const MonitorProfile &p : kMonitors) {
        if (p.kelvin == kelvin)
            profile = &p;
    }
    bool gammaKnown = gammaCode == 10 || gammaCode == 14 || gammaCode == 18 || gammaCode == 22 || gammaCode == 26;
    if (!profile || !gammaKnown)
        return TRC_ERROR(ICC_NO_RECORD);
    double exponent = gammaCode / 10.0;
    for (int i = 0; i < 256; ++i) {
        WORD v = static_cast<WORD>(std::floor(65535.0 * std::pow(i / 255.0, exponent) + 0.5));
        for (int c = 0; c < 3; ++c)
            transform->curve[c][i] = v;
    }
    double m[9];
    icc_Multiply3x3(kXyzToSrgb, profile->rgbToXyz, m);
    for (int i = 0; i < 9; ++i)
        transform->matrix[i] = static_cast<INT>(m[i] * 65536.0);
    if (profile->nearWhite)
        BuildNearWhite(transform);
    transform->mode = ICC_MODE_MATRIX;
    return ICC_OK;
}

INT icc_ResetTransform(IccTransform *transform)
{
    if (!transform)
        return -1;
    icc_Free(transform->lut);
    transform->lut = nullptr;
    transform->mode = ICC_MODE_NONE;
    transform->nearWhiteOn = 0;
    return 0;
}

INT icc_SetContrastBrightness(GrayGainOffset *out, INT brightness, INT contrast)
{
    if (!out)
        return -1;
    double b = brightness < -100 ? -100 : (brightness > 100 ? 100 : brightness);
    double c = contrast < -100 ? -100 : (contrast > 100 ? 100 : contrast);
    double gain = 1.0 + 0.003 * c;
    double offset = 0.5 * b + (1.0 - gain) * 255.0;
    out->gain = static_cast<INT>(gain * 65536.0);
    out->offset = static_cast<INT>(offset * 65536.0);
    return 0;
}
