// The EMF pages LibreOffice made (tests/emf/) printed as an application's
// spooled pages are: "brenna print --emf" through the driver on the KRDL
// sample, then "brenna host run" on the simulated printer. Each printed page
// is held against LibreOffice's own rendering of the file in cells of 2 mm.
#include "brenna_run_testing.h"
#include "page_ink.h"
#include "plt/fontobj.h"
#include "plt/fonts.h"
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

const uint32_t kExtTextOutW = 84;

uint32_t U32(const std::string &bytes, size_t at)
{
    uint32_t v = 0;
    if (at + 4 <= bytes.size())
        std::memcpy(&v, bytes.data() + at, 4);
    return v;
}

// One record of an EMF: its kind and where its bytes lie.
struct Record {
    uint32_t kind;
    size_t at, size;
};

// The records of an EMF's bytes in order, up to the first whose size does not fit.
std::vector<Record> Records(const std::string &emf)
{
    std::vector<Record> records;
    for (size_t at = 0; at + 8 <= emf.size();) {
        uint32_t kind = U32(emf, at), size = U32(emf, at + 4);
        if (size < 8 || at + size > emf.size())
            break;
        records.push_back(Record{kind, at, size});
        at += size;
    }
    return records;
}

// The characters of each ExtTextOutW record in record order (its text's
// count at 44 and offset at 48 of the record).
std::vector<std::u16string> TextRuns(const std::string &emf)
{
    std::vector<std::u16string> runs;
    for (const Record &r : Records(emf)) {
        if (r.kind != kExtTextOutW || r.size < 76)
            continue;
        size_t chars = U32(emf, r.at + 44), offset = U32(emf, r.at + 48);
        std::u16string run(chars <= r.size / 2 ? chars : 0, u'\0');
        if (offset + run.size() * 2 <= r.size)
            std::memcpy(run.data(), emf.data() + r.at + offset, run.size() * 2);
        runs.push_back(run);
    }
    return runs;
}

std::string Narrow(const std::u16string &text)
{
    std::string s;
    for (char16_t c : text)
        s += c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?';
    return s;
}

// The character codes of the glyph records the driver sent, in the library's
// call log order: a glyph record's id is its font's number above its code.
std::u16string SentGlyphCodes(const std::string &trace)
{
    std::u16string codes;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string call;
        double x, y;
        unsigned long id = 0;
        if (words >> call >> x >> y >> id && call == "KR_DrawDataFont")
            codes += static_cast<char16_t>(id & 0xFFFF);
    }
    return codes;
}

// The characters "brenna emf dump" counts in a file's ExtTextOutW records.
size_t DumpedCharacters(const std::string &path, std::string &output)
{
    brtest::BrennaResult dump = brtest::RunBrenna({"emf", "dump", path});
    output = dump.out;
    size_t count = 0;
    std::istringstream lines(dump.out);
    for (std::string line; std::getline(lines, line);) {
        size_t kind = line.find(" EMR_EXTTEXTOUTW "), chars = line.find(" chars ");
        if (kind == std::string::npos || chars == std::string::npos)
            continue;
        size_t number = line.rfind(' ', chars - 1);
        count += std::stoul(line.substr(number + 1, chars - number - 1));
    }
    return count;
}

// The glyph records sent are the characters of the ExtTextOutW records, one
// record a character in the records' order. Spaces and other characters
// whose glyphs draw nothing count as any other: the driver sends each as a
// glyph record of an empty outline. A run of glyphs lost, doubled or sent
// out of order fails at the first run that is not where it should be.
void ExpectGlyphsOfTheTextRecords(const std::string &name, const std::string &trace)
{
    std::string emf = Slurp(Fixture(name + ".emf")), dumped;
    std::vector<std::u16string> runs = TextRuns(emf);
    std::u16string expected;
    for (const std::u16string &run : runs)
        expected += run;
    EXPECT_EQ(DumpedCharacters(Fixture(name + ".emf"), dumped), expected.size()) << dumped;
    std::u16string sent = SentGlyphCodes(trace);
    EXPECT_EQ(sent.size(), expected.size()) << "glyph records sent against characters of the text records";
    size_t at = 0;
    for (size_t i = 0; i < runs.size(); at += runs[i].size(), ++i) {
        if (sent.compare(at, runs[i].size(), runs[i]) != 0) {
            ADD_FAILURE() << "text record " << i << " of " << runs.size() << " (\"" << Narrow(runs[i])
                          << "\") is not among the glyphs sent at glyph " << at << " (\""
                          << Narrow(sent.substr(std::min(at, sent.size()), runs[i].size())) << "\")";
            break;
        }
    }
}

// The metafile player's lines in the trace: each record kind it skips once,
// what failed or was damaged. These files hold EMF+ comments, so the one line
// expected is theirs; any other kind skipped is a record the player lacks.
void ExpectOnlyCommentsSkipped(const std::string &trace)
{
    std::vector<std::string> player;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("PlayEnhMetaFile ", 0) == 0)
            player.push_back(line);
    EXPECT_EQ(player, std::vector<std::string>{"PlayEnhMetaFile skipped EMF+ comments"});
}

// The cells of cellMm the text runs of an EMF cover (their bounds padded by a
// cell), for a file whose logical unit is 0.01 mm from the frame's corner, as
// these are (a 96-dpi reference device, window extents of 2540 on viewport
// extents of 96).
std::vector<bool> TextCells(const std::string &emf, const brtest::InkCells &cells)
{
    std::vector<bool> skip(cells.ink.size(), false);
    double perCell = kCellMm * 100;
    for (const Record &record : Records(emf)) {
        if (record.kind != kExtTextOutW || record.size < 24)
            continue;
        int32_t b[4];  // its bounds
        std::memcpy(b, emf.data() + record.at + 8, sizeof(b));
        int c0 = std::max(0, static_cast<int>(b[0] / perCell) - 1),
            r0 = std::max(0, static_cast<int>(b[1] / perCell) - 1);
        int c1 = std::min(cells.columns - 1, static_cast<int>(b[2] / perCell) + 1);
        int r1 = std::min(cells.rows - 1, static_cast<int>(b[3] / perCell) + 1);
        for (int r = r0; r <= r1; ++r)
            for (int c = c0; c <= c1; ++c)
                skip[static_cast<size_t>(r) * cells.columns + c] = true;
    }
    return skip;
}

class EmfFixtureTest : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        // The faces LibreOffice set the files' text in: DejaVu Serif's bold
        // and italics beside the default list, which prints them simulated
        // (emboldened and slanted outlines of the regular face, heavier and
        // shaped otherwise than the faces drawn for them).
        std::string fonts = plt_DefaultFontList();
        const char *const serif[][2] = {
            {"Bold", "DejaVuSerif-Bold.ttf"}, {"Italic", "DejaVuSerif-Italic.ttf"},
            {"Bold Italic", "DejaVuSerif-BoldItalic.ttf"}};
        for (const auto &face : serif) {
            ASSERT_TRUE(fs::exists(plt_BuildFontFile(face[1]))) << face[1] << " is not in the build's font folder";
            fonts += std::string("DejaVu Serif|DejaVu Serif ") + face[0] + "|" + face[0] + "|truetype|0|" + face[1] +
                     "\n";
        }
        ASSERT_TRUE(plt_SetFontList(fonts));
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

// Each fixture alone: the player's log names no record kind skipped but the
// EMF+ comments, the glyph records sent are the characters of the text
// records, and the page's ink agrees with LibreOffice's rendering in every
// 2 mm cell within the tolerance and in total within 5%.
TEST_F(EmfFixtureTest, EachFixturePrintsThePageLibreOfficeRenders)
{
    struct Case {
        const char *name;
        bool landscape;
        double tolerance;      // the largest difference of one cell's ink allowed
        double textTolerance;  // the same in the cells the text runs cover
    } cases[] = {
        // The glyphs are FreeType's outlines of the same DejaVu faces in both
        // renderings, so text cells differ only by how each rasterizer covers
        // the edges of the stems: LibreOffice's anti-aliased grey at 150 dpi
        // against the printer's one-bit dots at 600 dpi, at most 0.12 of a
        // cell over these pages.
        {"letter", false, 0.30, 0.15},
        {"longtext", false, 0.30, 0.15},
        // The drawing (a frame 0.25 mm wider than A4 on a reference device of
        // 795 dots) prints about 0.2 mm right of LibreOffice's rendering, its
        // shapes as its text, while the frame's mapping through the reference
        // device puts the heading's start within 0.05 mm of the file's own
        // coordinates; a bold stem that crosses a cell edge there moves up to
        // 0.24 of a cell's ink into its neighbour.
        {"drawing", false, 0.30, 0.30},
        {"landscape", true, 0.30, 0.15},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::string output;
        std::vector<std::string> pages = Print({c.name}, {}, output);
        ASSERT_EQ(pages.size(), 1u) << output;
        ExpectOnlyCommentsSkipped(output);
        ExpectGlyphsOfTheTextRecords(c.name, output);
        brtest::InkCells page, reference;
        std::string why;
        ASSERT_TRUE(PaperCells(pages[0], c.landscape, page, why)) << why;
        ASSERT_TRUE(brtest::InkOfPng(Fixture(std::string(c.name) + ".png"), kReferenceDpi, kCellMm, reference, why))
            << why;
        std::vector<bool> text = TextCells(Slurp(Fixture(std::string(c.name) + ".emf")), reference), shapes = text;
        shapes.flip();
        brtest::InkComparison drawn = brtest::CompareInk(page, reference, c.tolerance, text);
        EXPECT_EQ(drawn.over, 0) << "cells without text: " << drawn.Describe();
        brtest::InkComparison written = brtest::CompareInk(page, reference, c.textTolerance, shapes);
        EXPECT_EQ(written.over, 0) << "cells of text: " << written.Describe();
        brtest::InkComparison whole = brtest::CompareInk(page, reference, 1.0);
        EXPECT_NEAR(whole.TotalRatio(), 1.0, 0.05) << "the whole page: " << whole.Describe();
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
    // The tolerances of the monochrome drawing, its text cells among them.
    std::vector<bool> text = TextCells(Slurp(Fixture("drawing.emf")), reference), shapes = text;
    shapes.flip();
    brtest::InkComparison drawn = brtest::CompareInk(page, reference, 0.30, text);
    EXPECT_EQ(drawn.over, 0) << "cells without text: " << drawn.Describe();
    brtest::InkComparison written = brtest::CompareInk(page, reference, 0.30, shapes);
    EXPECT_EQ(written.over, 0) << "cells of text: " << written.Describe();
    brtest::InkComparison whole = brtest::CompareInk(page, reference, 1.0);
    EXPECT_NEAR(whole.TotalRatio(), 1.0, 0.05) << "the whole page: " << whole.Describe();
}

}  // namespace
