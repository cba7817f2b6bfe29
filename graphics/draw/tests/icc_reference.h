// A double-precision reference of the colour matching's formulas, written apart
// from the code under test: the built-in monitor matrices, the matrix of
// colorants scaled to the white point and adapted to D65, the 17^3 table of a
// lut8 or lut16 A2B0 table, and the sRGB encoding, without any of the integer
// steps. Results are 8-bit blue, green, red as the conversion stores them.
#pragma once

#include <windows.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace iccref {

typedef std::array<double, 9> Mat;
typedef std::array<double, 3> Vec;

inline Mat Mul(const Mat &a, const Mat &b)
{
    Mat r{};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                r[i * 3 + j] += a[i * 3 + k] * b[k * 3 + j];
    return r;
}

inline Vec Apply(const Mat &m, const Vec &v)
{
    return {m[0] * v[0] + m[1] * v[1] + m[2] * v[2], m[3] * v[0] + m[4] * v[1] + m[5] * v[2],
            m[6] * v[0] + m[7] * v[1] + m[8] * v[2]};
}

inline Mat Inverse(const Mat &m)
{
    double det =
        m[0] * (m[4] * m[8] - m[5] * m[7]) - m[1] * (m[3] * m[8] - m[5] * m[6]) + m[2] * (m[3] * m[7] - m[4] * m[6]);
    Mat r = {(m[4] * m[8] - m[5] * m[7]) / det, (m[2] * m[7] - m[1] * m[8]) / det, (m[1] * m[5] - m[2] * m[4]) / det,
             (m[5] * m[6] - m[3] * m[8]) / det, (m[0] * m[8] - m[2] * m[6]) / det, (m[2] * m[3] - m[0] * m[5]) / det,
             (m[3] * m[7] - m[4] * m[6]) / det, (m[1] * m[6] - m[0] * m[7]) / det, (m[0] * m[4] - m[1] * m[3]) / det};
    return r;
}

const Mat kXyzToSrgb = {3.241, -1.5374, -0.4986, -0.9692, 1.876, 0.0416, 0.0556, -0.204, 1.057};

// XYZ relative to white to linear sRGB through the adaptation to D65.
inline Mat Adapt(const Vec &white)
{
    const double p[3][2] = {{0.7465, 0.2535}, {-5.9428, 6.914}, {0.1748, 0.0044}};
    Mat m;
    for (int c = 0; c < 3; ++c) {
        m[c] = p[c][0];
        m[3 + c] = p[c][1];
        m[6 + c] = 1 - p[c][0] - p[c][1];
    }
    Mat n = Inverse(m);
    double s = white[0] + white[1] + white[2];
    double xw = white[0] / s, yw = white[1] / s;
    double xd = 0.3127035830618893, yd = 0.32902313032606195;
    for (int r = 0; r < 3; ++r) {
        double nd = n[r * 3] * xd + n[r * 3 + 1] * yd + n[r * 3 + 2] * (1 - xd - yd);
        double nw = n[r * 3] * xw + n[r * 3 + 1] * yw + n[r * 3 + 2] * (1 - xw - yw);
        for (int c = 0; c < 3; ++c)
            n[r * 3 + c] *= nd / nw * yw / yd;
    }
    return Mul(kXyzToSrgb, Mul(m, n));
}

// Linear sRGB (0..1, clamped) to an encoded byte.
inline int Encode(double v)
{
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    double e = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
    return static_cast<int>(std::floor(255 * e + 0.5));
}

// A tone curve as the Part defines it, in 0..1 at input byte i: no entries the
// identity, one a u8Fixed8 gamma, otherwise linear between the entries.
inline double Curve(const std::vector<WORD> &entries, int i)
{
    if (entries.empty())
        return i / 255.0;
    if (entries.size() == 1)
        return std::pow(i / 255.0, entries[0] / 256.0);
    double x = i * (entries.size() - 1) / 255.0;
    size_t k = static_cast<size_t>(x);
    if (k >= entries.size() - 1)
        return entries.back() / 65535.0;
    return (entries[k] + (x - k) * (entries[k + 1] - entries[k])) / 65535.0;
}

// Blue, green, red bytes of a linear sRGB triple (R, G, B).
inline std::array<int, 3> Bytes(const Vec &rgb)
{
    return {Encode(rgb[2]), Encode(rgb[1]), Encode(rgb[0])};
}

// A built-in monitor profile: rgbToXyz rows X, Y, Z, exponent of the gamma.
inline std::array<int, 3> Monitor(const Mat &rgbToXyz, double exponent, int r, int g, int b)
{
    Vec lin = {std::pow(r / 255.0, exponent), std::pow(g / 255.0, exponent), std::pow(b / 255.0, exponent)};
    return Bytes(Apply(Mul(kXyzToSrgb, rgbToXyz), lin));
}

// A matrix profile: colorant[c] the XYZ of channel c, the white, one curve.
inline std::array<int, 3> MatrixProfile(const double colorant[3][3], const Vec &white, const std::vector<WORD> &curve,
                                        int r, int g, int b)
{
    Mat m;
    for (int row = 0; row < 3; ++row) {
        double sum = colorant[0][row] + colorant[1][row] + colorant[2][row];
        for (int c = 0; c < 3; ++c)
            m[row * 3 + c] = colorant[c][row] * white[row] / sum;
    }
    Vec lin = {Curve(curve, r), Curve(curve, g), Curve(curve, b)};
    return Bytes(Apply(Mul(Adapt(white), m), lin));
}

// A profile CLUT's value (16-bit units) at grid node (i, j, k), channel ch.
typedef std::function<double(int i, int j, int k, int ch)> ClutNode;

// Tetrahedral interpolation of f on a grid of n points per side at x, y, z in grid units.
inline Vec Tetra(const std::function<double(int, int, int, int)> &f, int n, double x, double y, double z)
{
    auto split = [&](double p, int &c, double &fr) {
        c = static_cast<int>(p);
        if (c > n - 2)
            c = n - 2;
        fr = p - c;
    };
    int cx, cy, cz;
    double fx, fy, fz;
    split(x, cx, fx);
    split(y, cy, fy);
    split(z, cz, fz);
    Vec out;
    for (int ch = 0; ch < 3; ++ch) {
        auto c = [&](int a, int b, int d) { return f(cx + a, cy + b, cz + d, ch); };
        double c0 = c(0, 0, 0), c1 = c(1, 1, 1), v;
        if (fx >= fy && fy >= fz)
            v = c0 + fx * (c(1, 0, 0) - c0) + fy * (c(1, 1, 0) - c(1, 0, 0)) + fz * (c1 - c(1, 1, 0));
        else if (fx >= fz && fz >= fy)
            v = c0 + fx * (c(1, 0, 0) - c0) + fz * (c(1, 0, 1) - c(1, 0, 0)) + fy * (c1 - c(1, 0, 1));
        else if (fz >= fx && fx >= fy)
            v = c0 + fz * (c(0, 0, 1) - c0) + fx * (c(1, 0, 1) - c(0, 0, 1)) + fy * (c1 - c(1, 0, 1));
        else if (fy >= fx && fx >= fz)
            v = c0 + fy * (c(0, 1, 0) - c0) + fx * (c(1, 1, 0) - c(0, 1, 0)) + fz * (c1 - c(1, 1, 0));
        else if (fy >= fz && fz >= fx)
            v = c0 + fy * (c(0, 1, 0) - c0) + fz * (c(0, 1, 1) - c(0, 1, 0)) + fx * (c1 - c(0, 1, 1));
        else
            v = c0 + fz * (c(0, 0, 1) - c0) + fy * (c(0, 1, 1) - c(0, 0, 1)) + fx * (c1 - c(0, 1, 1));
        out[ch] = v;
    }
    return out;
}

// Linear interpolation in a table of 16-bit values at t in 0..1.
inline double Table(const std::vector<double> &t, double u)
{
    u = u < 0 ? 0 : (u > 1 ? 1 : u);
    double x = u * (t.size() - 1);
    size_t k = static_cast<size_t>(x);
    if (k >= t.size() - 1)
        return t.back();
    return t[k] + (x - k) * (t[k + 1] - t[k]);
}

// A scanner profile's lookup table: input tables and output tables (16-bit
// units, three of each), the CLUT, its grid, the PCS and the white point.
struct LutProfile {
    std::vector<double> in[3], out[3];
    ClutNode clut;
    int grid;
    bool lab;
    Vec white;
};

// The 17^3 nodes of the Part's table build (linear sRGB in 0..65535, clamped).
inline std::vector<Vec> Nodes(const LutProfile &p)
{
    Mat m = Adapt(p.white);
    std::vector<Vec> nodes(17 * 17 * 17);
    for (int r = 0; r < 17; ++r)
        for (int g = 0; g < 17; ++g)
            for (int b = 0; b < 17; ++b) {
                double s = (p.grid - 1) / 16.0;
                Vec v = Tetra(p.clut, p.grid, r * s, g * s, b * s);
                Vec pcs;
                // The output tables are 4096-point curves indexed by value / 16.
                for (int k = 0; k < 3; ++k) {
                    double at = v[k] < 0 ? 0 : (v[k] > 65535 ? 65535 : std::floor(v[k] + 0.5));
                    pcs[k] = Table(p.out[k], std::floor(at / 16) / 4095.0);
                }
                Vec xyz;
                if (p.lab) {
                    double L = pcs[0] / 652.8, a = pcs[1] / 256 - 128, bb = pcs[2] / 256 - 128;
                    double fy = (L + 16) / 116, fx = fy + a / 500, fz = fy - bb / 200;
                    auto inv = [](double f) { return f > 0.206893 ? f * f * f : (f - 16.0 / 116) / 7.787; };
                    xyz = {inv(fx) * 0.9642, (L > 8 ? fy * fy * fy : L / 903.29), inv(fz) * 0.8294};
                } else {
                    xyz = {pcs[0] / 32768, pcs[1] / 32768, pcs[2] / 32768};
                }
                xyz = {xyz[0] * p.white[0] / 0.9642, xyz[1] * p.white[1], xyz[2] * p.white[2] / 0.8294};
                Vec lin = Apply(m, xyz);
                for (double &c : lin)
                    c = c < 0 ? 0 : (c > 1 ? 65535 : c * 65535);
                nodes[r * 289 + g * 17 + b] = lin;
            }
    return nodes;
}

// One pixel through the table: the input curve's 16-bit value / 4096 is the
// position in the 17-point grid, as the table's cells are laid out.
inline std::array<int, 3> LutPixel(const LutProfile &p, const std::vector<Vec> &nodes, int r, int g, int b)
{
    double pos[3];
    int in[3] = {r, g, b};
    for (int k = 0; k < 3; ++k)
        pos[k] = Table(p.in[k], in[k] / 255.0) / 4096.0;
    auto f = [&](int i, int j, int k, int ch) { return nodes[i * 289 + j * 17 + k][ch]; };
    Vec v = Tetra(f, 17, pos[0], pos[1], pos[2]);
    return Bytes({v[0] / 65535, v[1] / 65535, v[2] / 65535});
}

}  // namespace iccref
