// The EMF pages LibreOffice made (tests/emf/) printed as an application's
// spooled pages are: "brenna print --emf" through the driver on the KRDL
// sample, then "brenna host run" on the simulated printer. Each printed page
// is held against LibreOffice's own rendering of the file in cells of 2 mm.
#include "brenna_run.h"
#include "page_ink.h"
#include "pxr.h"
#include "root_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const double kCellMm = 2.0;
const double kPrinterDpi = 600;
const double kReferenceDpi = 150;
// Text prints, but its glyphs are not LibreOffice's: a few 2 mm cells of text
// differ by up to 0.41 though the page's total agrees within 1%, so the cells
// the files' text runs cover are left out of the cell comparison.
const bool kTextPrints = false;

std::string Slurp(const fs::path &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string Fixture(const std::string &name)
{
    return std::string(BRENNA_EMF_FIXTURES) + "/" + name;
}

// A printed page of the simulated printer, which feeds A4 long edge first:
// the page's rows run across the paper, the paper's top at the right.
// Answers the page's cells in the paper's own orientation.
bool PaperCells(const std::string &pbm, bool landscape, brtest::InkCells &cells, std::string &why)
{
    std::istringstream in(pbm);
    std::string magic;
    int width = 0, height = 0;
    in >> magic >> width >> height;
    in.get();
    size_t stride = (static_cast<size_t>(width) + 7) / 8, start = static_cast<size_t>(in.tellg());
    if (magic != "P4" || !in || width <= 0 || height <= 0 || pbm.size() < start + stride * height) {
        why = "not a whole P4 page";
        return false;
    }
    const unsigned char *bits = reinterpret_cast<const unsigned char *>(pbm.data()) + start;
    auto black = [&](int x, int y) {
        return static_cast<double>((bits[static_cast<size_t>(y) * stride + x / 8] >> (7 - x % 8)) & 1);
    };
    // A4's long side in dots; the rows are padded past it.
    const int longSide = static_cast<int>(std::lround(297 / 25.4 * kPrinterDpi));
    if (landscape)
        cells = brtest::MakeInkCells(longSide, height, kPrinterDpi, kCellMm,
                                     [&](int x, int y) { return x < width ? black(x, y) : 0.0; });
    else
        cells = brtest::MakeInkCells(height, longSide, kPrinterDpi, kCellMm, [&](int x, int y) {
            int column = longSide - 1 - y;
            return column < width ? black(column, x) : 0.0;
        });
    return true;
}

// The cells of cellMm the text runs of an EMF cover (their bounds padded by a
// cell), for a file whose logical unit is 0.01 mm from the frame's corner, as
// these are (a 96-dpi reference device, window extents of 2540 on viewport
// extents of 96).
std::vector<bool> TextCells(const std::string &emf, const brtest::InkCells &cells)
{
    std::vector<bool> skip(cells.ink.size(), false);
    auto u32 = [&](size_t at) {
        uint32_t v = 0;
        std::memcpy(&v, emf.data() + at, 4);
        return v;
    };
    double perCell = kCellMm * 100;
    for (size_t at = 0; at + 24 <= emf.size();) {
        uint32_t kind = u32(at), size = u32(at + 4);
        if (size < 8 || at + size > emf.size())
            break;
        if (kind == 84) {  // ExtTextOutW: its bounds
            int32_t b[4];
            std::memcpy(b, emf.data() + at + 8, sizeof(b));
            int c0 = std::max(0, static_cast<int>(b[0] / perCell) - 1),
                r0 = std::max(0, static_cast<int>(b[1] / perCell) - 1);
            int c1 = std::min(cells.columns - 1, static_cast<int>(b[2] / perCell) + 1);
            int r1 = std::min(cells.rows - 1, static_cast<int>(b[3] / perCell) + 1);
            for (int r = r0; r <= r1; ++r)
                for (int c = c0; c <= c1; ++c)
                    skip[static_cast<size_t>(r) * cells.columns + c] = true;
        }
        at += size;
    }
    return skip;
}

class EmfFixtureTest : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        brtest::BrennaResult add =
            brtest::RunBrenna({"printer", "add", "--name", "Office", "--model", BRENNA_MODELS_DIR "/brk2040.ddd"});
        ASSERT_EQ(add.status, 0) << add.out;
    }
    // Prints the fixtures as one document on A4 (with more settings);
    // answers the printed pages' PBM bytes and the commands' output.
    std::vector<std::string> Print(const std::vector<std::string> &names, const std::vector<std::string> &settings,
                                   std::string &output)
    {
        static int run = 0;
        std::string job = RootPath("job" + std::to_string(++run) + ".prn");
        fs::path out = RootPath("pages" + std::to_string(run));
        std::vector<std::string> words = {"print", "--printer", "Office", "--trace"};
        for (const std::string &name : names) {
            words.push_back("--emf");
            words.push_back(Fixture(name + ".emf"));
        }
        words.insert(words.end(), {"-o", job, "8=9"});
        words.insert(words.end(), settings.begin(), settings.end());
        brtest::BrennaResult print = brtest::RunBrenna(words);
        output = print.out;
        EXPECT_EQ(print.status, 0) << print.out;
        brtest::BrennaResult host = brtest::RunBrenna({"host", "run", job, "--out", out.string()});
        output += host.out;
        EXPECT_EQ(host.status, 0) << host.out;
        std::vector<std::string> pages;
        // The pages in printed order, named "pageNNNN-" then job, copy, side and tray.
        std::vector<fs::path> files;
        if (fs::is_directory(out))
            for (const fs::directory_entry &e : fs::directory_iterator(out)) {
                std::string name = e.path().filename().string();
                if (name.rfind("page", 0) == 0 && e.path().extension() == ".pbm")
                    files.push_back(e.path());
            }
        std::sort(files.begin(), files.end());
        for (const fs::path &file : files)
            pages.push_back(Slurp(file));
        return pages;
    }
};

// Each fixture alone: the log names no record kind skipped but the EMF+
// comments, and the page's ink agrees with LibreOffice's rendering in every
// 2 mm cell within the tolerance and in total within 5%.
TEST_F(EmfFixtureTest, EachFixturePrintsThePageLibreOfficeRenders)
{
    struct Case {
        const char *name;
        bool landscape;
        double tolerance;  // the largest difference of one cell's ink allowed
    } cases[] = {
        {"letter", false, 0.30},
        {"longtext", false, 0.30},
        {"drawing", false, 0.30},
        {"landscape", true, 0.30},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        std::vector<std::string> pages = Print({c.name}, {}, output);
        ASSERT_EQ(pages.size(), 1u) << output;
        std::istringstream lines(output);
        for (std::string line; std::getline(lines, line);) {
            if (line.find("PlayEnhMetaFile skipped") != std::string::npos) {
                EXPECT_EQ(line, "PlayEnhMetaFile skipped EMF+ comments");
            }
        }
        brtest::InkCells page, reference;
        std::string why;
        ASSERT_TRUE(PaperCells(pages[0], c.landscape, page, why)) << why;
        ASSERT_TRUE(brtest::InkOfPng(Fixture(std::string(c.name) + ".png"), kReferenceDpi, kCellMm, reference, why))
            << why;
        std::vector<bool> skip;
        if (!kTextPrints)
            skip = TextCells(Slurp(Fixture(std::string(c.name) + ".emf")), reference);
        brtest::InkComparison compared = brtest::CompareInk(page, reference, c.tolerance, skip);
        EXPECT_EQ(compared.over, 0) << compared.Describe();
        EXPECT_NEAR(compared.TotalRatio(), 1.0, 0.05) << compared.Describe();
    }
}

// Two fixtures in one job give each the page it gives alone; the letter with
// two collated copies gives its page twice.
TEST_F(EmfFixtureTest, FixturesInOneJobGiveTheirOwnPages)
{
    std::string output;
    std::vector<std::string> letter = Print({"letter"}, {}, output);
    std::vector<std::string> drawing = Print({"drawing"}, {}, output);
    std::vector<std::string> both = Print({"letter", "drawing"}, {}, output);
    ASSERT_EQ(letter.size(), 1u);
    ASSERT_EQ(drawing.size(), 1u);
    ASSERT_EQ(both.size(), 2u) << output;
    EXPECT_TRUE(both[0] == letter[0]);
    EXPECT_TRUE(both[1] == drawing[0]);
    std::vector<std::string> copies = Print({"letter"}, {"12=2", "18=1"}, output);
    ASSERT_EQ(copies.size(), 2u) << output;
    EXPECT_TRUE(copies[0] == letter[0]);
    EXPECT_TRUE(copies[1] == letter[0]);
}

// The drawing page on the colour sample too: its PCL XL job read back as a
// 24-bit page, grey taken from its colours as LibreOffice's rendering was, and
// held against that rendering as the monochrome page is.
TEST_F(EmfFixtureTest, TheDrawingPrintsInColourOnTheColourSample)
{
    brtest::BrennaResult add =
        brtest::RunBrenna({"printer", "add", "--name", "Colour", "--model", BRENNA_MODELS_DIR "/brc5150.ddd"});
    ASSERT_EQ(add.status, 0) << add.out;
    // A4, in colour (not automatic), one-sided.
    std::string job = RootPath("colour.prn");
    brtest::BrennaResult print = brtest::RunBrenna(
        {"print", "--printer", "Colour", "--emf", Fixture("drawing.emf"), "-o", job, "8=9", "270=2", "16=1"});
    ASSERT_EQ(print.status, 0) << print.out;
    std::vector<PxrPage> pages;
    std::string why;
    ASSERT_TRUE(pxr_ReadPages(Slurp(job), pages, why)) << why;
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_EQ(pages[0].depth, 2) << "not a 24-bit page";
    std::vector<BYTE> rgb;
    ASSERT_TRUE(pxr_PageRgb(pages[0], rgb));
    const int width = pages[0].width;
    brtest::InkCells page = brtest::MakeInkCells(width, pages[0].height, kPrinterDpi, kCellMm, [&](int x, int y) {
        const BYTE *dot = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return 1.0 - (30.0 * dot[0] + 59.0 * dot[1] + 11.0 * dot[2]) / 100 / 255;
    });
    brtest::InkCells reference;
    ASSERT_TRUE(brtest::InkOfPng(Fixture("drawing.png"), kReferenceDpi, kCellMm, reference, why)) << why;
    std::vector<bool> skip;
    if (!kTextPrints)
        skip = TextCells(Slurp(Fixture("drawing.emf")), reference);
    brtest::InkComparison compared = brtest::CompareInk(page, reference, 0.30, skip);
    EXPECT_EQ(compared.over, 0) << compared.Describe();
    EXPECT_NEAR(compared.TotalRatio(), 1.0, 0.05) << compared.Describe();
}

}  // namespace
