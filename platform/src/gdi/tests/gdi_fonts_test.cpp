// EnumFontFamiliesW over the root's font list: families, faces of one family,
// the records handed to the callback and the callback's answer.
#include <windows.h>

#include "plt/fonts.h"
#include "root_fixture.h"
#include "utf16.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

// The three lists grow together, one entry for each callback, so equal indexes describe the same
// face.
struct Seen {
    std::vector<std::string> families, fullNames;
    std::vector<DWORD> types;
    // Far above the number of faces in these tests, so the enumeration runs to its end unless a
    // test lowers it.
    int stopAfter = 1000;
};

// The records arrive typed as LOGFONTW but are ENUMLOGFONTW, whose first member is the LOGFONTW;
// the cast reaches the full name behind it.
int CALLBACK Collect(const LOGFONTW *font, const TEXTMETRICW *metrics, DWORD type, LPARAM data)
{
    Seen *seen = reinterpret_cast<Seen *>(data);
    const ENUMLOGFONTW *e = reinterpret_cast<const ENUMLOGFONTW *>(font);
    seen->families.push_back(brtest::U8(font->lfFaceName));
    seen->fullNames.push_back(brtest::U8(e->elfFullName));
    seen->types.push_back(type);
    EXPECT_EQ(metrics->tmWeight, font->lfWeight);
    // The face is stored before the count is compared, so stopAfter = 1 keeps one face and then
    // answers 0, which ends the enumeration.
    return (int)seen->families.size() < seen->stopAfter ? 1 : 0;
}

class GdiFonts : public brtest::RootFixture {
protected:
    // A made-up handle that belongs to no context. It is enough here, since the enumeration works
    // from the root's list; null is refused.
    HDC Dc() { return reinterpret_cast<HDC>(static_cast<uintptr_t>(0x1dc)); }
};

TEST_F(GdiFonts, FamiliesAndFaces)
{
    // Fields are family, full name, style, kind and an optional number. The comment, the blank
    // line, the line without separators and the kind "vector" must all be passed over.
    ASSERT_TRUE(plt_SetFontList("# fonts\n"
                                "Arial|Arial|Regular|truetype\n"
                                "Arial|Arial Bold|Bold|truetype\n"
                                "\n"
                                "Courier|Courier|Regular|device\n"
                                "broken line\n"
                                "Odd|Odd|Regular|vector\n"
                                "MS Gothic|MS Gothic|Regular|truetype|128\n"));
    Seen families;
    // Without a family name each family is reported once, so Arial's two faces give one entry. The
    // result is the callback's last answer.
    EXPECT_EQ(EnumFontFamiliesW(Dc(), nullptr, Collect, reinterpret_cast<LPARAM>(&families)), 1);
    EXPECT_EQ(families.families, (std::vector<std::string>{"Arial", "Courier", "MS Gothic"}));
    EXPECT_EQ(families.types, (std::vector<DWORD>{TRUETYPE_FONTTYPE, DEVICE_FONTTYPE, TRUETYPE_FONTTYPE}));
    Seen faces;
    // With a name all faces of that family come, and case does not matter.
    EXPECT_EQ(EnumFontFamiliesW(Dc(), TEXT("ARIAL"), Collect, reinterpret_cast<LPARAM>(&faces)), 1);
    EXPECT_EQ(faces.fullNames, (std::vector<std::string>{"Arial", "Arial Bold"}));
    Seen none;
    // An unknown family calls nothing back and still answers 1, unlike a bad argument, which gives
    // 0.
    EXPECT_EQ(EnumFontFamiliesW(Dc(), TEXT("Nothing"), Collect, reinterpret_cast<LPARAM>(&none)), 1);
    EXPECT_TRUE(none.families.empty());
    Seen stopped;
    stopped.stopAfter = 1;
    EXPECT_EQ(EnumFontFamiliesW(Dc(), nullptr, Collect, reinterpret_cast<LPARAM>(&stopped)), 0);
    EXPECT_EQ(stopped.families.size(), 1u);
}

TEST_F(GdiFonts, DefaultListOfANewRoot)
{
    Seen seen;
    EXPECT_EQ(EnumFontFamiliesW(Dc(), nullptr, Collect, reinterpret_cast<LPARAM>(&seen)), 1);
    // Collect stores names as UTF-8, so the last two are written as UTF-8 bytes.
    EXPECT_EQ(seen.families, (std::vector<std::string>{"DejaVu Sans", "DejaVu Sans Mono", "DejaVu Serif",
                                                        "MS Shell Dlg", "MS Shell Dlg 2",
                                                        "\xE4\xBB\xBF\xE5\xAE\x8B_GB2312",
                                                        "\xE6\xA5\xB7\xE4\xBD\x93_GB2312"}));
    Seen serif;
    EnumFontFamiliesW(Dc(), TEXT("DejaVu Serif"), Collect, reinterpret_cast<LPARAM>(&serif));
    EXPECT_EQ(serif.fullNames, (std::vector<std::string>{"DejaVu Serif"}));  // its bold is simulated
}

TEST_F(GdiFonts, BuiltInListAndBadArguments)
{
    // Without a font list file the built-in list stands in.
    ASSERT_EQ(std::remove(plt_FontListPath().c_str()), 0);
    Seen seen;
    EXPECT_EQ(EnumFontFamiliesW(Dc(), nullptr, Collect, reinterpret_cast<LPARAM>(&seen)), 1);
    EXPECT_EQ(seen.families, (std::vector<std::string>{"Arial", "Courier New", "Times New Roman"}));
    // A marker value, so that an error left from an earlier call cannot pass for the one expected.
    SetLastError(0xdeadbeef);
    EXPECT_EQ(EnumFontFamiliesW(nullptr, nullptr, Collect, 0), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    EXPECT_EQ(EnumFontFamiliesW(Dc(), nullptr, nullptr, 0), 0);
}

TEST_F(GdiFonts, OverlongNamesAreLeftOut)
{
    // lfFaceName has room for 32 characters with the terminator, so a family name of 40 cannot
    // fit. The entry is dropped, not cut short, and the line after it is still read.
    std::string longName(40, 'x');
    ASSERT_TRUE(plt_SetFontList(longName + "|" + longName + "|Regular|truetype\nArial|Arial|Regular|truetype\n"));
    Seen seen;
    EnumFontFamiliesW(Dc(), nullptr, Collect, reinterpret_cast<LPARAM>(&seen));
    EXPECT_EQ(seen.families, (std::vector<std::string>{"Arial"}));
}

} // namespace
