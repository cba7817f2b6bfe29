// A stamp and header and footer texts printed as a user prints them: brenna
// print with the stamp, the user name and the time switched on goes through the
// user-interface module's events and the graphics module, and the spooled job
// runs through the host module on the simulated printer (brenna host run).
// The overlays' drawing calls (--events) say where the module drew them; the
// host module's page has ink there that the same page without them lacks,
// and nowhere else.
#include "brenna_run_testing.h"
#include "office_testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using Result = brtest::BrennaResult;

// A one-bit page as the host module wrote it (PBM, 1 is ink).
struct Page {
    int width = 0, height = 0;
    std::vector<unsigned char> rows;
    bool Ink(int x, int y) const
    {
        size_t stride = (static_cast<size_t>(width) + 7) / 8;
        return rows[static_cast<size_t>(y) * stride + static_cast<size_t>(x) / 8] & (0x80 >> (x % 8));
    }
};

struct Box {
    int left, top, right, bottom;  // inclusive
    bool Holds(int x, int y) const { return x >= left && x <= right && y >= top && y <= bottom; }
};

bool ReadPage(const std::string &path, Page *page)
{
    std::ifstream in(path, std::ios::binary);
    std::string magic;
    in >> magic >> page->width >> page->height;
    in.get();
    if (magic != "P4" || page->width <= 0 || page->height <= 0)
        return false;
    page->rows.resize((static_cast<size_t>(page->width) + 7) / 8 * static_cast<size_t>(page->height));
    in.read(reinterpret_cast<char *>(page->rows.data()), static_cast<std::streamsize>(page->rows.size()));
    return static_cast<size_t>(in.gcount()) == page->rows.size();
}

// The box of every inked pixel.
Box InkBox(const Page &page)
{
    Box b{page.width, page.height, -1, -1};
    for (int y = 0; y < page.height; ++y)
        for (int x = 0; x < page.width; ++x)
            if (page.Ink(x, y)) {
                b.left = std::min(b.left, x);
                b.right = std::max(b.right, x);
                b.top = std::min(b.top, y);
                b.bottom = std::max(b.bottom, y);
            }
    return b;
}

// The offsets of the output's PLACE_OVERLAY lines, in order.
std::vector<std::pair<int, int>> Placements(const std::string &out)
{
    std::vector<std::pair<int, int>> at;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        int x = 0, y = 0;
        if (std::sscanf(line.c_str(), " PLACE_OVERLAY -> 1 (offset %d, %d)", &x, &y) == 2)
            at.emplace_back(x, y);
    }
    return at;
}

// The first line of the output that starts (after its indent) with the text.
std::string LineOf(const std::string &out, const std::string &start)
{
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);) {
        size_t at = line.find_first_not_of(' ');
        if (at != std::string::npos && line.compare(at, start.size(), start) == 0)
            return line.substr(at);
    }
    return "";
}

class PrintOverlays : public brtest::OfficeFixture {
protected:
    void SetUp() override
    {
        OfficeFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The application draws a square of its own, so that the page is not blank.
        std::ofstream(RootPath("square.txt")) << "page\nRectangle 100 100 300 300\n";
    }
    // Prints the page with the settings, runs its job through the host module
    // and reads the printed page; answers the print's output.
    std::string PrintAndRun(const std::string &name, const std::vector<std::string> &settings, Page *page)
    {
        std::string job = RootPath(name + ".prn"), out = RootPath(name);
        std::vector<std::string> words = {"print", "--printer", "Office", "--draw", RootPath("square.txt"),
                                          "--events", "-o", job};
        words.insert(words.end(), settings.begin(), settings.end());
        Result print = brtest::RunBrenna(words);
        EXPECT_EQ(print.status, 0) << print.out;
        Result run = brtest::RunBrenna({"host", "run", job, "--out", out});
        EXPECT_EQ(run.status, 0) << run.out;
        EXPECT_NE(run.out.find("1 page(s) printed"), std::string::npos) << run.out;
        std::error_code ec;
        for (const auto &entry : std::filesystem::directory_iterator(out, ec)) {
            if (entry.path().extension() == ".pbm") {
                EXPECT_TRUE(ReadPage(entry.path().string(), page)) << entry.path();
            }
        }
        EXPECT_GT(page->width, 0) << "no page of " << name;
        return print.out;
    }
};

TEST_F(PrintOverlays, TheStampAndTheHeaderAndFooterTextsShowOnTheHostModulesPage)
{
    Page plain, overlaid;
    PrintAndRun("plain", {}, &plain);
    // A framed stamp "DRAFT" in the page's middle, the user's name at the top
    // left and the time at the bottom right.
    std::string out = PrintAndRun(
        "overlaid", {"297=Draft", "299=DRAFT", "302=1", "303=0x202", "1296=1", "351=0x101", "1301=1", "356=0x303"},
        &overlaid);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(plain.width, overlaid.width);
    ASSERT_EQ(plain.height, overlaid.height);

    // The application's square, device pixels (100, 100) to (299, 299), gives the
    // page's placement on the sheet: the device takes the sheet long edge first,
    // so a device row y is a page column and a device column x a page row.
    Box square = InkBox(plain);
    ASSERT_EQ(square.right - square.left, 199) << "the square is 200 pixels wide";
    ASSERT_EQ(square.bottom - square.top, 199) << "the square is 200 pixels high";
    const int columnOfRow0 = square.right + 100, rowOfColumn0 = square.top - 100;
    auto onPage = [&](int left, int top, int right, int bottom) {
        return Box{columnOfRow0 - bottom, rowOfColumn0 + left, columnOfRow0 - top, rowOfColumn0 + right};
    };

    // Where the module drew: the stamp's frame as its Polygon call gives it,
    // the header text placed at the printable area's top left.
    std::string text = LineOf(out, "call ExtTextOutW 2275, 3133 \"DRAFT\"");
    ASSERT_FALSE(text.empty()) << out;
    std::string frame = LineOf(out, "call Polygon ");
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0, x3 = 0, y3 = 0;
    ASSERT_EQ(std::sscanf(frame.c_str(), "call Polygon (%d, %d) (%d, %d) (%d, %d) (%d, %d)", &x0, &y0, &x1, &y1, &x2,
                          &y2, &x3, &y3),
              8)
        << out;
    ASSERT_FALSE(LineOf(out, "call ExtTextOutW 0, 0 \"alice\"").empty()) << out;
    std::vector<std::pair<int, int>> placed = Placements(out);
    ASSERT_EQ(placed.size(), 2u) << out;
    EXPECT_EQ(placed[0], std::make_pair(0, 0)) << "the header at the printable area's corner";
    const int footerX = placed[1].first, footerY = placed[1].second;
    EXPECT_GT(footerX, 2500) << "the footer on the right";
    EXPECT_GT(footerY, 5000) << "the footer at the bottom";

    const int margin = 3;  // the frame's pen and the rounding of its corners
    Box stamp = onPage(std::min(x0, x3) - margin, std::min(y0, y1) - margin, std::max(x1, x2) + margin,
                       std::max(y2, y3) + margin);
    Box stampInside = onPage(std::min(x0, x3) + margin, std::min(y0, y1) + margin, std::max(x1, x2) - margin,
                             std::max(y2, y3) - margin);
    // The header's and the footer's text cells, under an inch high.
    Box header = onPage(0, 0, 1500, 600);
    Box footer = onPage(footerX, footerY, footerX + 1500, footerY + 600);

    size_t inStamp = 0, inFrameText = 0, inHeader = 0, inFooter = 0, elsewhere = 0, lost = 0;
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x) {
            bool before = plain.Ink(x, y), after = overlaid.Ink(x, y);
            if (before == after)
                continue;
            if (before) {
                ++lost;
            } else if (stampInside.Holds(x, y)) {
                ++inFrameText;
            } else if (stamp.Holds(x, y)) {
                ++inStamp;
            } else if (header.Holds(x, y)) {
                ++inHeader;
            } else if (footer.Holds(x, y)) {
                ++inFooter;
            } else {
                ++elsewhere;
            }
        }
    EXPECT_EQ(lost, 0u) << "the overlays took no ink of the application's page";
    EXPECT_EQ(elsewhere, 0u) << "ink outside the stamp, the header and the footer";
    EXPECT_GT(inStamp, 1000u) << "the stamp's frame is on the page";
    EXPECT_GT(inFrameText, 1000u) << "the stamp's text is inside its frame";
    EXPECT_GT(inHeader, 1000u) << "the user's name is at the top left";
    EXPECT_GT(inFooter, 1000u) << "the time is at the bottom right";
}

// A header text tiled over the page: its tiles, placed one by one, cover the
// page and not only its corner.
TEST_F(PrintOverlays, ATiledHeaderTextCoversThePage)
{
    Page plain, tiled;
    PrintAndRun("plain", {}, &plain);
    std::string out = PrintAndRun("tiled", {"1296=1"}, &tiled);
    ASSERT_FALSE(HasFailure());
    ASSERT_GT(Placements(out).size(), 20u) << out;
    // The ink the tiles added, in each quarter of the page.
    size_t quarters[4] = {};
    for (int y = 0; y < plain.height; ++y)
        for (int x = 0; x < plain.width; ++x)
            if (tiled.Ink(x, y) && !plain.Ink(x, y))
                ++quarters[(x * 2 / plain.width) + 2 * (y * 2 / plain.height)];
    for (int q = 0; q < 4; ++q)
        EXPECT_GT(quarters[q], 10000u) << "quarter " << q;
}

// The header and footer texts chosen in the header-and-footer dialog as a
// user chooses them: after OK the sheet's DEVMODE is handed to a document on
// the colour printer, with a stamp set in it. The document events send the
// texts' places in the job information, place each text at its corner and
// draw it; the printed page carries ink the page without them lacks.
TEST_F(PrintOverlays, HeaderAndFooterTextsChosenInTheDialogPrint)
{
    Result add = brtest::RunBrenna({"printer", "add", "--name", "Colour", "--model", BRENNA_MODELS_DIR "/brc5150.ddd"});
    ASSERT_EQ(add.status, 0) << add.out;
    // The user name at the top left, the time at the bottom right.
    std::ofstream(RootPath("choose.txt")) << "select 1578 #0\ncheck 1369\ncheck 1603\n"
                                             "select 1578 #5\ncheck 1369\ncheck 1608\n";
    std::string devmode = RootPath("chosen.devmode");
    Result chosen = brtest::RunBrenna({"ui", "show", "--printer", "Colour", "--page", "header-footer", "--script",
                                       RootPath("choose.txt"), "--ok", "--devmode", devmode});
    ASSERT_EQ(chosen.status, 0) << chosen.out;
    ASSERT_NE(chosen.out.find("changed: "), std::string::npos) << chosen.out;
    for (const char *item : {" 1296", " 1301", " 356"})
        EXPECT_NE(chosen.out.find(item), std::string::npos) << item << " chosen: " << chosen.out;

    auto print = [&](const std::string &name, std::vector<std::string> settings) {
        std::vector<std::string> words = {"print", "--printer", "Colour", "--draw", RootPath("square.txt"), "--events",
                                          "-o", RootPath(name + ".prn")};
        words.insert(words.end(), settings.begin(), settings.end());
        Result printed = brtest::RunBrenna(words);
        EXPECT_EQ(printed.status, 0) << printed.out;
        Result pages = brtest::RunBrenna({"pdl", "pages", RootPath(name + ".prn"), "--out", RootPath(name)});
        EXPECT_EQ(pages.status, 0) << pages.out;
        std::ifstream in(RootPath(name + "/page0001.png"), std::ios::binary);
        return std::make_pair(printed.out, std::string(std::istreambuf_iterator<char>(in), {}));
    };
    auto plain = print("plain-colour", {});
    auto overlaid = print("chosen", {"--devmode", devmode, "297=Draft", "299=DRAFT", "302=1", "303=0x202"});
    ASSERT_FALSE(HasFailure());
    const std::string &out = overlaid.first;
    // The places of the six texts as the job information carries them: the user name's
    // 0x101, the time's 0x303, the others off.
    EXPECT_FALSE(LineOf(out, "annotation 1, alignment words 257 -1 -1 -1 -1 771").empty()) << out;
    // (48 points, the sample's default size, centred.)
    EXPECT_FALSE(LineOf(out, "call ExtTextOutW 1775, 2959 \"DRAFT\"").empty()) << "the stamp set with them: " << out;
    std::vector<std::pair<int, int>> placed = Placements(out);
    ASSERT_EQ(placed.size(), 2u) << out;
    EXPECT_EQ(placed[0], std::make_pair(0, 0)) << "the user name at the printable area's corner";
    EXPECT_GT(placed[1].first, 2500) << "the time on the right";
    EXPECT_GT(placed[1].second, 5000) << "the time at the bottom";
    EXPECT_FALSE(LineOf(out, "ANNOTATION_DRAWING -> 1 (begin)").empty()) << out;
    EXPECT_FALSE(LineOf(out, "ANNOTATION_DRAWING -> 1 (end)").empty()) << out;
    EXPECT_TRUE(LineOf(plain.first, "ANNOTATION_DRAWING").empty()) << "the printer's own DEVMODE prints no texts";
    ASSERT_FALSE(plain.second.empty());
    ASSERT_FALSE(overlaid.second.empty());
    EXPECT_NE(plain.second, overlaid.second) << "the texts and the stamp are on the printed page";
}

} // namespace
