// Megapixels per second of a 600-dpi A4 RGB image (4960 x 7016) through the
// image chain with a file profile (lookup-table mode, a lut16 scanner profile)
// and with a built-in monitor profile (matrix mode), beside lcms2 converting
// the same image with the same profile files to sRGB in the same run. lcms2
// serves only as the yardstick here: the driver does not use it.
#include <windows.h>

#include "draw/clr.h"
#include "icc_writer.h"
#include "plt/root.h"

#include <benchmark/benchmark.h>
#include <lcms2.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

const DWORD kWidth = 4960, kHeight = 7016;

// The image: smooth gradients with some noise, blue, green, red.
const std::vector<BYTE> &Image()
{
    static std::vector<BYTE> image = [] {
        std::vector<BYTE> b(static_cast<size_t>(kWidth) * kHeight * 3);
        DWORD seed = 1;
        for (size_t i = 0; i < static_cast<size_t>(kWidth) * kHeight; ++i) {
            seed = seed * 1103515245u + 12345u;
            b[i * 3] = static_cast<BYTE>((i % kWidth) * 255 / kWidth);
            b[i * 3 + 1] = static_cast<BYTE>((i / kWidth) * 255 / kHeight);
            b[i * 3 + 2] = static_cast<BYTE>(seed >> 24);
        }
        return b;
    }();
    return image;
}

const double kColorants[3][3] = {{0.4361, 0.2225, 0.0139}, {0.3851, 0.7169, 0.0971}, {0.1431, 0.0606, 0.7141}};
const double kWhite[3] = {0.9642, 1.0, 0.8249};

brtest::IccBytes LutProfile()
{
    const int n = 17;
    std::vector<WORD> in = brtest::IccGammaTable(256, 1.0), out = brtest::IccGammaTable(256, 1.0), ins, outs, clut;
    for (int k = 0; k < 3; ++k) {
        ins.insert(ins.end(), in.begin(), in.end());
        outs.insert(outs.end(), out.begin(), out.end());
    }
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            for (int k = 0; k < n; ++k) {
                double lin[3] = {std::pow(i / 16.0, 2.2), std::pow(j / 16.0, 2.2), std::pow(k / 16.0, 2.2)};
                for (int c = 0; c < 3; ++c) {
                    double v = kColorants[0][c] * lin[0] + kColorants[1][c] * lin[1] + kColorants[2][c] * lin[2];
                    clut.push_back(static_cast<WORD>(std::fmin(65535, v * 32768)));
                }
            }
    return brtest::IccProfile("scnr", "RGB ", "XYZ ",
                              {{"A2B0", brtest::IccLut16(n, 256, 256, ins, clut, outs)},
                               {"wtpt", brtest::IccXyz(kWhite[0], kWhite[1], kWhite[2])}});
}

// Writes a profile into the benchmark's system root; its ANSI path.
std::string Put(const std::string &name, const brtest::IccBytes &bytes)
{
    static const bool ready = plt_InitRoot(std::string(BRENNA_TEST_TMP) + "/colour_bench");
    if (!ready)
        return "";
    plt_WriteFileAtomic(plt_RootDir() + "/drives/c/" + name, std::string(bytes.begin(), bytes.end()));
    return "C:\\" + name;
}

void Report(benchmark::State &state)
{
    state.counters["MP/s"] = benchmark::Counter(static_cast<double>(kWidth) * kHeight * state.iterations() / 1e6,
                                                benchmark::Counter::kIsRate);
}

// The image chain of a context whose image profile is the transform.
void RunChain(benchmark::State &state, IccTransform *transform, WORD bit)
{
    ColourContext context = {};
    if (bit == CLR_CHAIN_MONITOR)
        context.monitor = transform;
    else
        context.imageProfile = transform;
    context.imageChain = bit;
    std::vector<BYTE> out(Image().size());
    for (auto _ : state) {
        INT r = clr_ConvertImage(&context, Image().data(), out.data(), kWidth, kHeight, nullptr, nullptr, 0,
                                 CLR_KIND_RGB, 24, FALSE);
        benchmark::DoNotOptimize(r);
        benchmark::ClobberMemory();
    }
    Report(state);
}

void ImageChainFileProfileCube(benchmark::State &state)
{
    IccTransform t = {};
    if (icc_LoadProfile(&t, Put("lut.icc", LutProfile()).c_str()) != ICC_OK || t.mode != ICC_MODE_LUT) {
        state.SkipWithError("the profile cannot be loaded");
        return;
    }
    RunChain(state, &t, CLR_CHAIN_PROFILE);
    icc_ResetTransform(&t);
}

void ImageChainBuiltInMatrix(benchmark::State &state)
{
    IccTransform t = {};
    icc_UseMonitorProfile(&t, 6500, 22);
    RunChain(state, &t, CLR_CHAIN_MONITOR);
}

// lcms2 from the same profile bytes to its sRGB, blue-green-red bytes.
void Lcms(benchmark::State &state, const brtest::IccBytes &bytes)
{
    cmsHPROFILE in = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    cmsHPROFILE out = cmsCreate_sRGBProfile();
    cmsHTRANSFORM x = in ? cmsCreateTransform(in, TYPE_BGR_8, out, TYPE_BGR_8, INTENT_PERCEPTUAL, 0) : nullptr;
    if (!x) {
        state.SkipWithError("lcms2 refused the profile");
    } else {
        std::vector<BYTE> result(Image().size());
        for (auto _ : state) {
            cmsDoTransform(x, Image().data(), result.data(), kWidth * kHeight);
            benchmark::ClobberMemory();
        }
        Report(state);
        cmsDeleteTransform(x);
    }
    if (in)
        cmsCloseProfile(in);
    cmsCloseProfile(out);
}

void LcmsFileProfileCube(benchmark::State &state)
{
    Lcms(state, LutProfile());
}

void LcmsMatrixShaper(benchmark::State &state)
{
    Lcms(state, brtest::IccMatrixProfile(kColorants, kWhite, {0x0233}));
}

BENCHMARK(ImageChainFileProfileCube)->Unit(benchmark::kMillisecond);
BENCHMARK(LcmsFileProfileCube)->Unit(benchmark::kMillisecond);
BENCHMARK(ImageChainBuiltInMatrix)->Unit(benchmark::kMillisecond);
BENCHMARK(LcmsMatrixShaper)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
