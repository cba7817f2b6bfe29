// The PCL XL reader on streams made here byte by byte: a whole page reads
// back in both byte orders, and every damaged stream is refused with a reason.
#include "pxr.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A stream of one width x 2 one-bit page whose rows (four bytes each) are
// packed as one literal run of eight bytes; high: big-endian values.
std::string OnePage(bool high, const std::string &data, unsigned width = 10)
{
    auto u16 = [&](unsigned v) {
        std::string b(2, 0);
        b[high ? 0 : 1] = static_cast<char>(v >> 8);
        b[high ? 1 : 0] = static_cast<char>(v & 0xFF);
        return b;
    };
    auto u32 = [&](unsigned v) { return high ? u16(v >> 16) + u16(v & 0xFFFF) : u16(v & 0xFFFF) + u16(v >> 16); };
    std::string s = std::string("\x1b%-12345X@PJL ENTER LANGUAGE=PCLXL\r\n") + (high ? "(" : ")") + " HP-PCL XL;2;0\n";
    s += "\x41";                                    // BeginSession
    s += "\x43";                                    // BeginPage
    s += std::string("\xC0\x01\xF8\x03", 4) + "\x6A";  // SetColorSpace grey
    s += "\xC1" + u16(width) + "\xF8\x6C";             // SourceWidth
    s += "\xC1" + u16(2) + "\xF8\x6B";              // SourceHeight
    s += std::string("\xC0\x00\xF8\x62", 4) + "\xB0";  // ColorDepth, BeginImage
    s += "\xFA" + u32(static_cast<unsigned>(data.size())) + data;
    s += "\x44\x42";                                // EndPage, EndSession
    return s;
}

const std::string kRows = std::string("\x07", 1) + std::string("\x00\xff\xff\xff\xc0\xff\xff\xff", 8);

TEST(PclXlReader, AWholePageReadsBackInBothByteOrders)
{
    for (bool high : {false, true}) {
        std::vector<PxrPage> pages;
        std::string why;
        ASSERT_TRUE(pxr_ReadPages(OnePage(high, kRows), pages, why)) << why;
        ASSERT_EQ(pages.size(), 1u);
        EXPECT_EQ(pages[0].width, 10);
        EXPECT_EQ(pages[0].height, 2);
        EXPECT_EQ(pages[0].depth, 0);
        EXPECT_EQ(pages[0].space, 1);
        std::vector<BYTE> rgb;
        ASSERT_TRUE(pxr_PageRgb(pages[0], rgb));
        // Row 0: eight black dots (0 bits), then white; row 1 all white.
        EXPECT_EQ(rgb[0], 0);
        EXPECT_EQ(rgb[7 * 3], 0);
        EXPECT_EQ(rgb[8 * 3], 255);
        EXPECT_EQ(rgb[10 * 3], 255);
    }
}

TEST(PclXlReader, DamagedStreamsAreRefusedWithAReason)
{
    std::string whole = OnePage(false, kRows);
    struct Case {
        const char *what;
        std::string stream;
    } cases[] = {
        {"no stream header", "\x41\x43\x44\x42"},
        {"cut inside the embedded data", whole.substr(0, whole.size() - 5)},
        {"cut before EndSession", whole.substr(0, whole.size() - 1)},
        {"a literal run past its block", OnePage(false, std::string("\x09\x00\x00", 3))},
        {"a repeat run without its byte", OnePage(false, std::string("\xfe", 1))},
        {"an unknown tag", whole.substr(0, whole.size() - 2) + "\x01\x42"},
        {"an image without a size", OnePage(false, kRows, 0)},
        {"EndPage without BeginPage", whole.substr(0, whole.size() - 1) + "\x44\x42"},
    };
    for (const Case &c : cases) {
        std::vector<PxrPage> pages;
        std::string why;
        EXPECT_FALSE(pxr_ReadPages(c.stream, pages, why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

// Pages are handed over one at a time as each ends, in order; a page refused
// stops the reading.
TEST(PclXlReader, PagesAreHandedOverOneByOne)
{
    std::string first = OnePage(false, kRows), second = OnePage(false, kRows, 12);
    size_t begin = second.find("\x41\x43") + 1;
    std::string two = first.substr(0, first.size() - 1) + second.substr(begin);
    struct Seen {
        std::vector<int> widths;
        size_t refuseAt;
    };
    auto each = [](PxrPage &page, void *context) {
        Seen *seen = static_cast<Seen *>(context);
        seen->widths.push_back(page.width);
        return seen->widths.size() == seen->refuseAt ? FALSE : TRUE;
    };
    Seen all{{}, 0};
    std::string why;
    ASSERT_TRUE(pxr_ReadPagesEach(two, each, &all, why)) << why;
    EXPECT_EQ(all.widths, (std::vector<int>{10, 12}));
    Seen stopped{{}, 1};
    EXPECT_FALSE(pxr_ReadPagesEach(two, each, &stopped, why));
    EXPECT_EQ(stopped.widths, (std::vector<int>{10}));
    EXPECT_NE(why.find("refused"), std::string::npos) << why;
}

TEST(PclXlReader, AShortImageGivesNoRgbPage)
{
    std::vector<PxrPage> pages;
    std::string why;
    ASSERT_TRUE(pxr_ReadPages(OnePage(false, std::string("\x03\x00\x3f\xff\xff", 5)), pages, why)) << why;
    std::vector<BYTE> rgb;
    EXPECT_FALSE(pxr_PageRgb(pages[0], rgb));
}

} // namespace
