// Colour matching: built-in monitor profiles, matrix and table profiles written
// by the test writer against the double-precision reference, and one hostile
// file per refusal (mode -1, nothing left allocated).
#include <windows.h>

#include "draw/icc.h"
#include "icc_reference.h"
#include "icc_writer.h"
#include "plt/files.h"
#include "plt/memory.h"
#include "plt/root.h"
#include "root_fixture.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

using brtest::IccBytes;

// Rows are X, Y, Z and columns red, green, blue, the layout iccref::Monitor expects. A row's sum
// is the white: 0.9505, 1.0, 1.089 here, which the XYZ to sRGB matrix turns into about 1, 1, 1.
const iccref::Mat kMonitor6500 = {0.4124, 0.3576, 0.1805, 0.2126, 0.7152, 0.0722, 0.0193, 0.1192, 0.9505};
// The rows sum to 0.9643, 1.0, 0.8294. iccref::Monitor applies no adaptation, so this warm white
// keeps its tint in the reference.
const iccref::Mat kMonitor5000 = {0.4333, 0.3961, 0.1349, 0.2178, 0.7125, 0.0697, 0.0147, 0.0911, 0.7236};

// Converts one pixel given as red, green, blue; the stored blue, green, red.
std::array<int, 3> Convert(const IccTransform *t, int r, int g, int b)
{
    // One buffer serves as source and destination, so these tests also depend on the conversion
    // working in place. Index 0 of the result is blue, the order iccref::Bytes returns.
    BYTE px[3] = {static_cast<BYTE>(b), static_cast<BYTE>(g), static_cast<BYTE>(r)};
    icc_ConvertRgb(t, px, px, 1);
    return {px[0], px[1], px[2]};
}

// Every channel within one level of the reference.
::testing::AssertionResult Near(const std::array<int, 3> &got, const std::array<int, 3> &want, int r, int g, int b)
{
    for (int k = 0; k < 3; ++k) {
        // One level is allowed because the reference rounds once at the end, while the code under
        // test works in integer steps.
        if (std::abs(got[k] - want[k]) > 1)
            return ::testing::AssertionFailure() << "pixel " << r << "," << g << "," << b << " byte " << k << ": got "
                                                 << got[k] << " want " << want[k];
    }
    return ::testing::AssertionSuccess();
}

// Both ends and three inner levels; used for three channels they give 125 pixels.
const int kLevels[] = {0, 64, 128, 192, 255};

TEST(IccMonitor, Gamma22At6500KellvinMatchesTheReference)
{
    IccTransform t = {};
    // The gamma code is ten times the exponent: 22 here goes with 2.2 in the reference call below.
    ASSERT_EQ(icc_UseMonitorProfile(&t, 6500, 22), ICC_OK);
    EXPECT_EQ(t.mode, ICC_MODE_MATRIX);
    // At 6500 the matrix already maps white to white, so the near-white correction is expected to
    // stay off.
    EXPECT_EQ(t.nearWhiteOn, 0);
    for (int r : kLevels)
        for (int g : kLevels)
            for (int b : kLevels)
                EXPECT_TRUE(Near(Convert(&t, r, g, b), iccref::Monitor(kMonitor6500, 2.2, r, g, b), r, g, b));
}

TEST(IccMonitor, WhiteStaysWhiteWithTheNearWhiteCorners)
{
    for (INT kelvin : {5000, 9300}) {
        IccTransform t = {};
        ASSERT_EQ(icc_UseMonitorProfile(&t, kelvin, 18), ICC_OK);
        EXPECT_EQ(t.nearWhiteOn, 1) << kelvin;
        std::array<int, 3> white = {255, 255, 255};
        // Compared with pure white and not with iccref::Monitor, which would tint it: at 5000 the
        // blue row gives about 0.726, encoded as 221. The near-white table has to lift that to
        // 255.
        EXPECT_EQ(Convert(&t, 255, 255, 255), white) << kelvin;
        // Triple 7 starts at index 21; its three values must be full 16-bit scale for white to
        // come out as 255.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(t.nearWhite[7 * 3 + k], 0xFFFFu);
    }
}

TEST(IccMonitor, AGreyAt5000KelvinKeepsTheBlueGreenRedOrder)
{
    IccTransform t = {};
    ASSERT_EQ(icc_UseMonitorProfile(&t, 5000, 22), ICC_OK);
    // Worked through the reference, 128 becomes about 0.22 linear, then roughly 111 for blue and
    // 139 for red. A swap of the two channels is therefore far outside the one-level tolerance.
    std::array<int, 3> got = Convert(&t, 128, 128, 128);
    std::array<int, 3> want = iccref::Monitor(kMonitor5000, 2.2, 128, 128, 128);
    EXPECT_TRUE(Near(got, want, 128, 128, 128));
    // A warm white point: the red byte (stored last) comes out above the blue one.
    EXPECT_GT(want[2], want[0] + 5);
    // The same check on the reference above proves that the tint is large enough for this one to
    // tell the byte order.
    EXPECT_GT(got[2], got[0] + 5);
}

TEST(IccMonitor, UnknownTemperaturesAndGammaCodesAreRefused)
{
    struct Case {
        INT kelvin, gamma;
    };
    // Unknown temperatures come with a valid gamma code and unknown codes with a valid
    // temperature, so either check has to refuse by itself.
    const Case cases[] = {{5500, 22}, {0, 22}, {6500, 20}, {6500, 0}, {9300, 27}};
    for (const Case &c : cases) {
        IccTransform t = {};
        // Starts from a usable mode, so the test shows that a refusal resets the record and does
        // not merely leave it untouched.
        t.mode = ICC_MODE_MATRIX;
        EXPECT_EQ(icc_UseMonitorProfile(&t, c.kelvin, c.gamma), ICC_NO_RECORD) << c.kelvin << " " << c.gamma;
        EXPECT_EQ(t.mode, ICC_MODE_NONE);
    }
    EXPECT_EQ(icc_UseMonitorProfile(nullptr, 6500, 22), ICC_NO_RECORD);
    // Mode -1 and no transform copy the pixels.
    IccTransform none = {};
    // Set by hand because the zeroed record has mode 0, while the mode that means no conversion is
    // -1.
    none.mode = ICC_MODE_NONE;
    // Pixel red 1, green 2, blue 3 in stored order.
    std::array<int, 3> same = {3, 2, 1};
    EXPECT_EQ(Convert(&none, 1, 2, 3), same);
    EXPECT_EQ(Convert(nullptr, 1, 2, 3), same);
}

TEST(IccCurve, GammaEntryEmptyCurveAndTables)
{
    WORD out[256];
    // Big-endian u8Fixed8: 0x0233 is 563, and 563 / 256 = 2.19921875, the exponent used for the
    // expected value below.
    const BYTE gamma[] = {0x02, 0x33};
    icc_CurveFromTrc(gamma, 1, out);
    EXPECT_EQ(out[128], 14393);  // 65535 x (128 / 255) ^ 2.19921875, cut toward zero
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[255], 65535);
    // With a count of 0 the curve is the identity and the pointer may be null. Byte i widens to i
    // * 257, so 255 reaches exactly 65535.
    icc_CurveFromTrc(nullptr, 0, out);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(out[i], i * 257);
    // Two entries resample to a straight line with both ends kept.
    const BYTE two[] = {0x00, 0x10, 0xFF, 0x00};
    icc_CurveFromTrc(two, 2, out);
    EXPECT_EQ(out[0], 0x0010);
    EXPECT_EQ(out[255], 0xFF00);
    // Interpolated entries round to nearest, unlike the gamma curve above, which truncates. Here
    // 16 + 32759.97 = 32775.97 gives 32776.
    EXPECT_EQ(out[128], static_cast<WORD>(std::floor(16 + 128.0 / 255 * (0xFF00 - 16) + 0.5)));
}

TEST(IccGain, ContrastAndBrightness)
{
    struct Case {
        INT brightness, contrast, gain, offset;
    };
    // Gain and offset are 16.16 fixed point, and the offset is in 8-bit levels. Brightness adds
    // half its value; contrast adds 255 * (1 - gain), so that level 255 stays in place. For
    // contrast 100 that is 255 * -0.3 = -76.5, and the gain 1.3 * 65536 = 85196.8 is cut to 85196.
    const Case cases[] = {
        {0, 0, 65536, 0},
        {100, 0, 65536, 50 * 65536},
        {300, 0, 65536, 50 * 65536},   // clamped to 100
        {0, 100, 85196, -5013504},     // gain 1.3, offset -76.5
        {-100, -100, 45875, 1736704},  // gain 0.7 (cut), offset -50 + 76.5 = 26.5
    };
    for (const Case &c : cases) {
        GrayGainOffset g = {};
        ASSERT_EQ(icc_SetContrastBrightness(&g, c.brightness, c.contrast), 0);
        EXPECT_EQ(g.gain, c.gain) << c.brightness << " " << c.contrast;
        EXPECT_EQ(g.offset, c.offset) << c.brightness << " " << c.contrast;
    }
    EXPECT_EQ(icc_SetContrastBrightness(nullptr, 0, 0), -1);
}

TEST(IccTables, SrgbEncodingTable)
{
    // The index is linear light in 4096 steps and the value the encoded byte. Entries must equal
    // the reference exactly, as the one-level tolerance is meant for whole pixels.
    const BYTE *t = icc_SrgbTable();
    EXPECT_EQ(t[0], 0);
    EXPECT_EQ(t[4095], 255);
    // A stride of 37 samples 111 entries and ends at 4070, which is why the last entry is checked
    // separately above.
    for (int i = 0; i < 4096; i += 37)
        EXPECT_EQ(t[i], iccref::Encode(i / 4095.0)) << i;
}

// Gives the file tests a root directory whose drives/c folder stands for drive C:, so a profile
// written through the host path can be loaded through a Windows path.
class IccFile : public brtest::RootFixture {
protected:
    // Writes the bytes into the root's C: drive; the ANSI path.
    std::string Put(const std::string &name, const IccBytes &bytes)
    {
        // The string is built from a byte range, so zero bytes inside the profile survive. A
        // failed write is reported but does not stop the test; the load that follows then runs
        // without the expected file.
        EXPECT_TRUE(plt_WriteFileAtomic(RootPath("drives/c/" + name), std::string(bytes.begin(), bytes.end())));
        return "C:\\" + name;
    }
};

// Colorants of sRGB adapted to D50, a wide-gamut set with a coefficient above 2
// after the white scaling, and the D50 white.
const double kSrgbD50[3][3] = {{0.4361, 0.2225, 0.0139}, {0.3851, 0.7169, 0.0971}, {0.1431, 0.0606, 0.7141}};
// Rows are the channels, columns X, Y, Z. The columns sum to 1.0, 1.0 and 0.75, so the red X entry
// scales to 2.3 * 0.9642 = 2.218. The negative entries push results out of range and exercise the
// clamping.
const double kWide[3][3] = {{2.3, 0.9, 0.05}, {-0.4, 0.2, 0.1}, {-0.9, -0.1, 0.6}};
const double kD50[3] = {0.9642, 1.0, 0.8249};

// The doubles as the file stores them (s15Fixed16).
void Stored(const double in[3][3], double out[3][3])
{
    // The reference has to start from the rounded values in the file, otherwise the rounding of
    // the input would count as an error of the conversion.
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k)
            out[i][k] = brtest::S15Fixed16(in[i][k]) / 65536.0;
}

TEST_F(IccFile, MatrixProfilesMatchTheReference)
{
    struct Case {
        const char *name;
        const double (*colorant)[3];
        std::vector<WORD> curve;
    };
    // The single entries are gammas 1.0 (256 / 256) and about 2.2. The tables have as many entries
    // as there are input bytes, more, and fewer, so curves are taken directly, thinned out and
    // interpolated.
    const Case cases[] = {
        {"gamma10", kSrgbD50, {0x0100}},
        {"gamma22", kSrgbD50, {0x0233}},
        {"table256", kSrgbD50, brtest::IccGammaTable(256, 2.2)},
        {"table1024", kSrgbD50, brtest::IccGammaTable(1024, 1.8)},
        {"table17", kSrgbD50, brtest::IccGammaTable(17, 2.4)},
        {"widegamut", kWide, brtest::IccGammaTable(256, 1.0)},
    };
    // The white is rounded to s15Fixed16 like the colorants, because the loader sees the stored
    // number.
    iccref::Vec white = {brtest::S15Fixed16(kD50[0]) / 65536.0, brtest::S15Fixed16(kD50[1]) / 65536.0,
                         brtest::S15Fixed16(kD50[2]) / 65536.0};
    for (const Case &c : cases) {
        std::string path = Put(std::string(c.name) + ".icc", brtest::IccMatrixProfile(c.colorant, kD50, c.curve));
        IccTransform t = {};
        ASSERT_EQ(icc_LoadProfile(&t, path.c_str()), ICC_OK) << c.name;
        ASSERT_EQ(t.mode, ICC_MODE_MATRIX) << c.name;
        double stored[3][3];
        Stored(c.colorant, stored);
        // Step 15 reaches both 0 and 255 and gives 18 levels a channel, 5832 pixels a profile.
        for (int r = 0; r < 256; r += 15)
            for (int g = 0; g < 256; g += 15)
                for (int b = 0; b < 256; b += 15)
                    ASSERT_TRUE(
                        Near(Convert(&t, r, g, b), iccref::MatrixProfile(stored, white, c.curve, r, g, b), r, g, b))
                        << c.name;
        icc_ResetTransform(&t);
    }
    // The wide-gamut matrix holds a 16.16 coefficient above 2.
    IccTransform t = {};
    // Loads the file that the last case of the loop left on the drive, so the case name and this
    // path must agree.
    ASSERT_EQ(icc_LoadProfile(&t, "C:\\widegamut.icc"), ICC_OK);
    INT largest = 0;
    // The largest magnitude counts, since a coefficient may be negative. In 16.16, 2 * 65536
    // stands for 2.0, so storage with less integer room would fail here.
    for (INT m : t.matrix)
        largest = std::max(largest, std::abs(m));
    EXPECT_GT(largest, 2 * 65536);
}

// A scanner profile's table and the reference of what it holds.
struct LutCase {
    const char *name;
    // The first flag picks lut16 over lut8, the second Lab over XYZ as the connection space.
    bool sixteen, lab;
    BYTE grid;
    // Used for lut16; the lut8 branch writes 256 entries a channel whatever these say, so its
    // cases pass 0.
    WORD inEntries, outEntries;
};

// The content: sRGB-like colorants over rgb ^ 2.2, as XYZ or Lab in 16-bit units.
iccref::Vec ClutValue(double r, double g, double b, bool lab)
{
    // Arguments are grid positions in 0..1, not bytes.
    iccref::Vec lin = {std::pow(r, 2.2), std::pow(g, 2.2), std::pow(b, 2.2)};
    iccref::Vec xyz;
    for (int k = 0; k < 3; ++k)
        xyz[k] = kSrgbD50[0][k] * lin[0] + kSrgbD50[1][k] * lin[1] + kSrgbD50[2][k] * lin[2];
    if (!lab)
        return {xyz[0] * 32768, xyz[1] * 32768, xyz[2] * 32768};
    // The CIE Lab function, with its linear part near black, where the cube root would be too
    // steep.
    auto f = [](double t) { return t > 0.008856 ? std::cbrt(t) : 7.787 * t + 16.0 / 116; };
    // Z is divided by 0.8294 because iccref::Nodes multiplies by the same number when it decodes
    // Lab. The two must change together.
    double fx = f(xyz[0] / 0.9642), fy = f(xyz[1]), fz = f(xyz[2] / 0.8294);
    double L = 116 * fy - 16, a = 500 * (fx - fy), bb = 200 * (fy - fz);
    // Lab as lut16 stores it: L 100 becomes 65280 (0xFF00), and a neutral a or b of 0 becomes
    // 32768. XYZ above uses 32768 for 1.0.
    return {L * 652.8, (a + 128) * 256, (bb + 128) * 256};
}

WORD Clamp16(double v)
{
    // Limits come before the cast, since converting a double outside the WORD range is undefined
    // in C++.
    return static_cast<WORD>(v < 0 ? 0 : (v > 65535 ? 65535 : std::floor(v + 0.5)));
}

// Writes the profile; fills the reference with the values as stored.
IccBytes LutProfileBytes(const LutCase &c, iccref::LutProfile *ref)
{
    int n = c.grid;
    std::vector<WORD> clut16;
    // Red varies slowest and blue fastest, which is the order of an ICC table and of the index
    // formula in the two clut lambdas below.
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                // Divides by n - 1, so the grid must be at least 2 here. Smaller grids are built
                // by Lut16With and Lut8With instead.
                iccref::Vec v = ClutValue(i / (n - 1.0), j / (n - 1.0), k / (n - 1.0), c.lab);
                for (double x : v)
                    clut16.push_back(Clamp16(x));
            }
    IccBytes a2b0;
    ref->grid = n;
    ref->lab = c.lab;
    if (c.sixteen) {
        // Exponents 0.9 and 1.1 keep both tables from being the identity, so a loader that skipped
        // one of them would miss the reference.
        std::vector<WORD> in = brtest::IccGammaTable(c.inEntries, 0.9);
        std::vector<WORD> out = brtest::IccGammaTable(c.outEntries, 1.1);
        std::vector<WORD> ins, outs;
        for (int k = 0; k < 3; ++k) {
            // The file holds the three channels' tables one after another; the reference keeps
            // them apart.
            ins.insert(ins.end(), in.begin(), in.end());
            outs.insert(outs.end(), out.begin(), out.end());
            ref->in[k].assign(in.begin(), in.end());
            ref->out[k].assign(out.begin(), out.end());
        }
        a2b0 = brtest::IccLut16(c.grid, c.inEntries, c.outEntries, ins, clut16, outs);
        // The table is captured by value because the reference is used after this function and its
        // local vector are gone.
        ref->clut = [clut16, n](int i, int j, int k, int ch) {
            return static_cast<double>(clut16[((static_cast<size_t>(i) * n + j) * n + k) * 3 + ch]);
        };
    } else {
        std::vector<BYTE> ins, outs, clut8;
        for (int k = 0; k < 3; ++k) {
            // The loop below appends, so a reference that was filled before must be emptied first.
            ref->in[k].clear();
            ref->out[k].clear();
            for (int i = 0; i < 256; ++i) {
                // The input curve is rounded to a byte before both the file and the reference get
                // it; the output table is the identity.
                BYTE vi = static_cast<BYTE>(std::floor(255 * std::pow(i / 255.0, 0.9) + 0.5));
                ins.push_back(vi);
                outs.push_back(static_cast<BYTE>(i));
                // Multiplying by 257 widens a byte to 16 bits with both ends kept: 255 * 257 =
                // 65535.
                ref->in[k].push_back(vi * 257.0);
                ref->out[k].push_back(i * 257.0);
            }
        }
        // Adding 128 before the division by 257 rounds to the nearest byte. A neutral Lab value of
        // 32768 gives 32896 / 257 = 128, and 65535 gives 255.
        for (WORD v : clut16)
            clut8.push_back(static_cast<BYTE>((v + 128) / 257));
        a2b0 = brtest::IccLut8(c.grid, ins, clut8, outs);
        // Returns the byte as stored, widened again, so the reference carries the same 8-bit loss
        // as the file.
        ref->clut = [clut8, n](int i, int j, int k, int ch) {
            return clut8[((static_cast<size_t>(i) * n + j) * n + k) * 3 + ch] * 257.0;
        };
    }
    const double white[3] = {0.9642, 1.0, 0.8249};
    for (int k = 0; k < 3; ++k)
        ref->white[k] = brtest::S15Fixed16(white[k]) / 65536.0;
    // A2B0 is tag 0 and wtpt tag 1. TagsGivenTwiceLeakNothing relies on there being exactly these
    // two table entries.
    return brtest::IccProfile("scnr", "RGB ", c.lab ? "Lab " : "XYZ ",
                              {{"A2B0", a2b0}, {"wtpt", brtest::IccXyz(white[0], white[1], white[2])}});
}

TEST_F(IccFile, TableProfilesMatchTheReference)
{
    // With grid 17 the profile's nodes coincide with those of the 17-point table. With grid 2 each
    // step is 1/16 of a cell, so nearly every node is interpolated. The uneven entry counts keep
    // the curves from lining up with the 256 input bytes.
    const LutCase cases[] = {
        {"lab16_grid2", true, true, 2, 3, 5},    {"lab16_grid17", true, true, 17, 257, 1023},
        {"xyz16_grid2", true, false, 2, 255, 7}, {"xyz16_grid17", true, false, 17, 9, 4095},
        {"lab8_grid17", false, true, 17, 0, 0},  {"xyz8_grid2", false, false, 2, 0, 0},
    };
    for (const LutCase &c : cases) {
        iccref::LutProfile ref;
        std::string path = Put(std::string(c.name) + ".icc", LutProfileBytes(c, &ref));
        IccTransform t = {};
        ASSERT_EQ(icc_LoadProfile(&t, path.c_str()), ICC_OK) << c.name;
        ASSERT_EQ(t.mode, ICC_MODE_LUT) << c.name;
        ASSERT_NE(t.lut, nullptr);
        // Computed once a profile, as the 4913 nodes do not depend on the pixel.
        std::vector<iccref::Vec> nodes = iccref::Nodes(ref);
        for (int r = 0; r < 256; r += 17)
            for (int g = 0; g < 256; g += 17)
                for (int b = 0; b < 256; b += 17)
                    EXPECT_TRUE(Near(Convert(&t, r, g, b), iccref::LutPixel(ref, nodes, r, g, b), r, g, b)) << c.name;
        // Along the grey axis the output rises and never falls.
        int last = -1;
        // Checks the green byte over all 256 greys. A dip of one level would pass the tolerance
        // above but fails here; starting from -1 lets the first grey pass.
        for (int v = 0; v < 256; ++v) {
            std::array<int, 3> px = Convert(&t, v, v, v);
            EXPECT_GE(px[1], last) << c.name << " at " << v;
            last = px[1];
        }
        // A table transform owns an allocated block. The reset has to free it and clear the
        // pointer, which the next line checks.
        icc_ResetTransform(&t);
        EXPECT_EQ(t.lut, nullptr);
    }
}

// A valid monitor profile to break: gamma 2.2, sRGB colorants, D50 white.
IccBytes GoodMatrix()
{
    // Seven tags, of which 0 to 2 are the colorants, 3 the white point and 4 to 6 the curves. The
    // tag indexes used in the refusal cases count on this order.
    return brtest::IccMatrixProfile(kSrgbD50, kD50, {0x0233});
}

// A scanner profile whose A2B0 is a lut16 of grid 2, 2 entries in and out.
IccBytes Lut16With(BYTE grid, WORD inEntries, WORD outEntries, size_t cut = 0, BYTE channels = 3)
{
    size_t g = grid;
    // The tables are sized to match the declared counts, so a refused grid or entry count is not
    // hidden by a wrong length.
    std::vector<WORD> ins(3 * inEntries, 0x8000), outs(3 * outEntries, 0x8000), clut(g * g * g * 3, 0x4000);
    IccBytes a2b0 = brtest::IccLut16(grid, inEntries, outEntries, ins, clut, outs);
    // Byte 8 of a lut16 is its input channel count. It is patched after the build, so the tables
    // remain those of three channels.
    a2b0[8] = channels;
    // Cuts from the end but leaves the 52 bytes up to and including the entry counts. A cut of
    // 1000000000 with grid 200 therefore leaves a bare header that declares 48,000,000 bytes of
    // grid values.
    a2b0.resize(a2b0.size() - std::min(cut, a2b0.size() - 52));
    return brtest::IccProfile("scnr", "RGB ", "XYZ ", {{"A2B0", a2b0}, {"wtpt", brtest::IccXyz(0.9642, 1.0, 0.8249)}});
}

IccBytes Lut8With(BYTE grid)
{
    size_t g = grid;
    // A lut8 has fixed tables of 256 entries for three channels, hence 768 bytes. With grid 1 the
    // lengths still agree, so the grid itself must be the reason for refusal.
    std::vector<BYTE> ins(768, 0x80), outs(768, 0x80), clut(g * g * g * 3, 0x40);
    return brtest::IccProfile(
        "scnr", "RGB ", "Lab ",
        {{"A2B0", brtest::IccLut8(grid, ins, clut, outs)}, {"wtpt", brtest::IccXyz(0.9642, 1.0, 0.8249)}});
}

// The good profile with table entry i's offset or size replaced.
IccBytes WithEntry(size_t i, size_t field, DWORD value)
{
    IccBytes b = GoodMatrix();
    // A table entry is 12 bytes: signature at 0, offset at 4, size at 8. Callers pass 4 or 8 as
    // the field.
    brtest::SetBe32(b, brtest::IccTagEntryOffset(i) + field, value);
    return b;
}

// The good profile with tag i's data patched at byte at.
IccBytes WithTagByte(size_t i, size_t at, DWORD value)
{
    IccBytes b = GoodMatrix();
    // Reads the big-endian data offset from bytes 4 to 7 of the entry. The write below replaces
    // four bytes; at 8 in a curve tag that is the entry count, after the type and the reserved
    // word.
    size_t offset = (size_t)b[brtest::IccTagEntryOffset(i) + 4] << 24 | b[brtest::IccTagEntryOffset(i) + 5] << 16 |
                    b[brtest::IccTagEntryOffset(i) + 6] << 8 | b[brtest::IccTagEntryOffset(i) + 7];
    brtest::SetBe32(b, offset + at, value);
    return b;
}

IccBytes Header(const char *cls, const char *space, const char *pcs)
{
    // The white point is the sole tag, so a profile of the right class and space still has nothing
    // to convert with.
    return brtest::IccProfile(cls, space, pcs, {{"wtpt", brtest::IccXyz(0.9642, 1.0, 0.8249)}});
}

TEST_F(IccFile, HostileProfilesAreRefusedWithoutLeaks)
{
    IccBytes shortFile = GoodMatrix();
    // An ICC header is 128 bytes, so this ends inside it.
    shortFile.resize(100);
    IccBytes noSig = GoodMatrix();
    // Byte 36 starts the "acsp" file signature.
    noSig[36] = 'x';
    IccBytes hugeCount = GoodMatrix();
    // The count sits right behind the header. This one asks for 0xC0000000 bytes of entries, far
    // more than the file holds.
    brtest::SetBe32(hugeCount, 128, 0x10000000u);
    IccBytes manyTags = GoodMatrix();
    // The file is padded so that 2000 entries really fit. The count itself must then be refused,
    // as unusable and not as a failed read.
    manyTags.resize(132 + 12 * 2000, 0);
    brtest::SetBe32(manyTags, 128, 2000);
    // The Z values of the three colorants add up to 0, and the scaling to the white point would
    // divide by that sum.
    const double zeroRow[3][3] = {{0.4, 0.2, 0.0}, {0.4, 0.7, 0.0}, {0.2, 0.1, 0.0}};
    IccBytes noWhiteTag = brtest::IccProfile("mntr", "RGB ", "XYZ ",
                                             {{"rXYZ", brtest::IccXyz(0.4, 0.2, 0.0)},
                                              {"gXYZ", brtest::IccXyz(0.4, 0.7, 0.1)},
                                              {"bXYZ", brtest::IccXyz(0.1, 0.1, 0.7)},
                                              {"rTRC", brtest::IccCurve({})},
                                              {"gTRC", brtest::IccCurve({})},
                                              {"bTRC", brtest::IccCurve({})}});
    // Adaptation divides by X + Y + Z of the white, which is 0 here.
    const double zeroWhite[3] = {0, 0, 0};
    struct Case {
        const char *name;
        IccBytes bytes;
        INT expected;
    };
    // In tag_end_wraps, offset 0xFFFFFFF0 plus size 20 is 4 in 32 bits, so the range check must
    // not rely on a wrapped sum. The same holds for curve_count_huge, where 12 + 2 * 0x7FFFFFFF
    // wraps to 10. curve_count_past_tag declares 3 entries where one is stored. lut16_cut_short
    // lacks just the last output entry.
    const Case cases[] = {
        {"short_header", shortFile, ICC_READ_FAILED},
        {"no_signature", noSig, ICC_NO_SIGNATURE},
        {"cmyk", Header("scnr", "CMYK", "XYZ "), ICC_WRONG_SPACE},
        {"pcs_rgb", Header("scnr", "RGB ", "RGB "), ICC_WRONG_SPACE},
        {"monitor_lab", Header("mntr", "RGB ", "Lab "), ICC_UNUSABLE},
        {"printer_class", Header("prtr", "RGB ", "XYZ "), ICC_UNUSABLE},
        {"table_past_end", hugeCount, ICC_READ_FAILED},
        {"too_many_tags", manyTags, ICC_UNUSABLE},
        {"tag_offset_past_end", WithEntry(0, 4, 0x00100000u), ICC_READ_FAILED},
        {"tag_size_past_end", WithEntry(2, 8, 0x00100000u), ICC_READ_FAILED},
        {"tag_end_wraps", WithEntry(1, 4, 0xFFFFFFF0u), ICC_READ_FAILED},
        {"tag_below_type", WithEntry(3, 8, 4), ICC_UNUSABLE},
        {"xyz_too_small", WithEntry(0, 8, 12), ICC_UNUSABLE},
        {"curve_count_past_tag", WithTagByte(4, 8, 3), ICC_UNUSABLE},
        {"curve_count_huge", WithTagByte(5, 8, 0x7FFFFFFFu), ICC_UNUSABLE},
        {"no_white_point", noWhiteTag, ICC_UNUSABLE},
        {"zero_row_sum", brtest::IccMatrixProfile(zeroRow, kD50, {}), ICC_UNUSABLE},
        {"zero_white", brtest::IccMatrixProfile(kSrgbD50, zeroWhite, {}), ICC_UNUSABLE},
        {"lut16_grid1", Lut16With(1, 2, 2), ICC_UNUSABLE},
        {"lut16_grid0", Lut16With(0, 2, 2), ICC_UNUSABLE},
        {"lut16_grid_huge", Lut16With(200, 2, 2, 1000000000), ICC_UNUSABLE},
        {"lut16_in_entries1", Lut16With(2, 1, 2), ICC_UNUSABLE},
        {"lut16_out_entries0", Lut16With(2, 2, 0), ICC_UNUSABLE},
        {"lut16_entries_huge", Lut16With(2, 5000, 2), ICC_UNUSABLE},
        {"lut16_cut_short", Lut16With(3, 4, 4, 2), ICC_UNUSABLE},
        {"lut16_four_channels", Lut16With(2, 2, 2, 0, 4), ICC_UNUSABLE},
        {"lut8_grid1", Lut8With(1), ICC_UNUSABLE},
    };
    for (const Case &c : cases) {
        std::string path = Put(std::string(c.name) + ".icc", c.bytes);
        // Counted after the file is written and before the load. No reset follows, so the refusing
        // load itself must have freed what it took.
        size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
        IccTransform t = {};
        EXPECT_EQ(icc_LoadProfile(&t, path.c_str()), c.expected) << c.name;
        EXPECT_EQ(t.mode, ICC_MODE_NONE) << c.name;
        EXPECT_EQ(t.lut, nullptr) << c.name;
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live) << c.name;
    }
}

TEST_F(IccFile, ClassAndConnectionSpace)
{
    struct Case {
        const char *cls, *pcs;
        bool lut;
        INT expected;
        INT mode;
    };
    const Case cases[] = {
        {"mntr", "XYZ ", false, ICC_OK, ICC_MODE_MATRIX},
        {"mntr", "XYZ ", true, ICC_OK, ICC_MODE_MATRIX},  // the table counts for scanners only
        {"scnr", "XYZ ", true, ICC_OK, ICC_MODE_LUT},
        {"scnr", "Lab ", true, ICC_OK, ICC_MODE_LUT},
        {"scnr", "XYZ ", false, ICC_OK, ICC_MODE_MATRIX},
        {"mntr", "Lab ", false, ICC_UNUSABLE, ICC_MODE_NONE},
        {"prtr", "XYZ ", false, ICC_UNUSABLE, ICC_MODE_NONE},
        {"link", "XYZ ", true, ICC_UNUSABLE, ICC_MODE_NONE},
    };
    // Numbers the files, because class and connection space repeat between cases.
    int n = 0;
    for (const Case &c : cases) {
        std::vector<brtest::IccTag> tags = {{"rXYZ", brtest::IccXyz(0.4361, 0.2225, 0.0139)},
                                            {"gXYZ", brtest::IccXyz(0.3851, 0.7169, 0.0971)},
                                            {"bXYZ", brtest::IccXyz(0.1431, 0.0606, 0.7141)},
                                            {"wtpt", brtest::IccXyz(0.9642, 1.0, 0.8249)},
                                            {"rTRC", brtest::IccCurve({0x0233})},
                                            {"gTRC", brtest::IccCurve({0x0233})},
                                            {"bTRC", brtest::IccCurve({0x0233})}};
        if (c.lut) {
            std::vector<WORD> ins(6, 0), outs(6, 0), clut(24, 0x4000);
            // The odd indexes are the second entries of the three two-entry tables, which makes
            // them straight lines from 0 to 0xFFFF.
            ins[1] = ins[3] = ins[5] = outs[1] = outs[3] = outs[5] = 0xFFFF;
            // Added to the complete matrix tags, so both routes are open and the class decides
            // which one the loader takes.
            tags.push_back({"A2B0", brtest::IccLut16(2, 2, 2, ins, clut, outs)});
        }
        std::string path = Put("class" + std::to_string(n++) + ".icc", brtest::IccProfile(c.cls, "RGB ", c.pcs, tags));
        IccTransform t = {};
        EXPECT_EQ(icc_LoadProfile(&t, path.c_str()), c.expected) << c.cls << " " << c.pcs << " " << c.lut;
        EXPECT_EQ(t.mode, c.mode) << c.cls << " " << c.pcs << " " << c.lut;
        icc_ResetTransform(&t);
    }
}

TEST_F(IccFile, TagsGivenTwiceLeakNothing)
{
    iccref::LutProfile ref;
    IccBytes lut = LutProfileBytes({"twice", true, false, 2, 2, 2}, &ref);
    IccBytes twice = lut;
    // Duplicate the table: count 4, entries 2 and 3 repeat 0 and 1 (their data stays where it is).
    IccBytes table(twice.begin() + 132, twice.begin() + 132 + 24);
    twice.insert(twice.begin() + 132 + 24, table.begin(), table.end());
    brtest::SetBe32(twice, 128, 4);
    for (size_t i = 0; i < 4; ++i) {
        size_t at = brtest::IccTagEntryOffset(i) + 4;
        // The 24 inserted bytes push the tag data back, so the four offsets grow by 24. Entries 2
        // and 3 end up pointing at the same data as 0 and 1.
        DWORD offset = (DWORD)twice[at] << 24 | twice[at + 1] << 16 | twice[at + 2] << 8 | twice[at + 3];
        brtest::SetBe32(twice, at, offset + 24);
    }
    std::string path = Put("twice.icc", twice);
    size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
    IccTransform t = {};
    ASSERT_EQ(icc_LoadProfile(&t, path.c_str()), ICC_OK);
    EXPECT_EQ(t.mode, ICC_MODE_LUT);
    // One block more than before: reading A2B0 a second time must not leave a buffer behind.
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live + 1);  // the transform's table
    // Loading again into the same record frees the earlier table first.
    ASSERT_EQ(icc_LoadProfile(&t, path.c_str()), ICC_OK);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live + 1);
    icc_ResetTransform(&t);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live);
}

TEST_F(IccFile, OpenReadAndMemoryFailures)
{
    IccTransform t = {};
    EXPECT_EQ(icc_LoadProfile(nullptr, "C:\\x.icc"), ICC_NO_RECORD);
    EXPECT_EQ(icc_LoadProfile(&t, "C:\\missing.icc"), ICC_CANNOT_OPEN);
    EXPECT_EQ(t.mode, ICC_MODE_NONE);
    EXPECT_EQ(icc_LoadProfile(&t, nullptr), ICC_CANNOT_OPEN);
    std::string path = Put("good.icc", GoodMatrix());
    // The file exists and opens but a read fails, which tells ICC_READ_FAILED apart from
    // ICC_CANNOT_OPEN. The injected state is cleared below, before the next profile is loaded.
    plt_FailReadFile(TEXT("good.icc"), 2);
    EXPECT_EQ(icc_LoadProfile(&t, path.c_str()), ICC_READ_FAILED);
    EXPECT_EQ(t.mode, ICC_MODE_NONE);
    plt_ResetFileState();

    iccref::LutProfile ref;
    std::string lut = Put("lut.icc", LutProfileBytes({"mem", true, true, 3, 3, 3}, &ref));
    // Each allocation in turn fails: -8, nothing left; past the last one the load works.
    bool worked = false;
    // The bound of 20 ends the loop if no load succeeds, and the check on worked after it reports
    // that.
    for (unsigned n = 1; n < 20 && !worked; ++n) {
        size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
        plt_FailAllocation(PLT_MEM_GLOBAL, n);
        INT status = icc_LoadProfile(&t, lut.c_str());
        // Disarmed before anything else runs, so the failure cannot hit a later allocation.
        plt_FailAllocation(PLT_MEM_GLOBAL, 0);
        if (status == ICC_OK) {
            worked = true;
            // Frees the table of the successful load, so the block count below holds for both
            // outcomes.
            icc_ResetTransform(&t);
        } else {
            EXPECT_EQ(status, ICC_NO_MEMORY) << n;
            EXPECT_EQ(t.mode, ICC_MODE_NONE) << n;
        }
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live) << n;
    }
    EXPECT_TRUE(worked);
}

TEST_F(IccFile, ProfileInfoListsTheTags)
{
    std::string path = Put("info.icc", GoodMatrix());
    IccProfileInfo info;
    ASSERT_EQ(icc_ReadProfileInfo(path.c_str(), &info), ICC_OK);
    // Four signature characters and the terminating zero.
    char text[5];
    icc_SignatureText(info.profileClass, text);
    EXPECT_STREQ(text, "mntr");
    icc_SignatureText(info.connectionSpace, text);
    EXPECT_STREQ(text, "XYZ ");
    ASSERT_EQ(info.tagCount, 7u);
    icc_SignatureText(info.tags[3].signature, text);
    EXPECT_STREQ(text, "wtpt");
    // Data starts behind the 128-byte header, the 4-byte count and seven 12-byte entries: 132 + 84
    // = 216.
    EXPECT_EQ(info.tags[0].offset, 132u + 7 * 12);
    // An XYZ tag is 8 bytes of type and reserved word plus three 4-byte numbers.
    EXPECT_EQ(info.tags[0].size, 20u);
    // The tag list belongs to the caller and is released with icc_Free.
    icc_Free(info.tags);
    EXPECT_EQ(icc_ReadProfileInfo("C:\\missing.icc", &info), ICC_CANNOT_OPEN);
    // The record still held the freed list from the first call, so a failed read has to overwrite
    // the pointer.
    EXPECT_EQ(info.tags, nullptr);
}

}  // namespace
