// The printer query's parts: which ports are two-way, the binding's one load
// per opening, the comparisons and the condition walk of the tray mappings,
// and the matching of a tray's paper size and media name.
#include <windows.h>

#include "driver_install.h"
#include "pages/pcq.h"
#include "utl.h"
#include "plt/files.h"
#include "plt/root.h"
#include "root_fixture.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

// Matching is exact and case-sensitive: USB001 is two-way but usb001 is not, and LPT1 fails
// without its colon although LPT1: passes. LPT4: and the truncated KDRUS mark where the accepted
// names stop. An empty name and a null pointer must both answer FALSE.
TEST(PcqPorts, TwoWayPortsByName)
{
    struct Case {
        const char16_t *port;
        BOOL bidi;
    };
    const Case cases[] = {
        {u"LPT1:", TRUE},     {u"LPT3:", TRUE},    {u"LPT4:", FALSE},  {u"LPT1", FALSE},
        {u"USB001", TRUE},    {u"usb001", FALSE},  {u"VTUSB2", TRUE},  {u"KDRUSB", TRUE},
        {u"KDRUS", FALSE},    {u"FILE:", FALSE},   {u"", FALSE},       {nullptr, FALSE},
    };
    // On a mismatch the name's length is printed, and the null case is guarded because a
    // std::u16string can't be built from a null pointer.
    for (const Case &c : cases)
        EXPECT_EQ(pcq_IsBidiPort(c.port), c.bidi) << (c.port ? std::u16string(c.port).size() : 0);
}

// Both a code past the table and a negative one must fall back to the default instead of indexing
// outside it. These monitor codes are numbered apart from the model media codes used further down:
// 14 is postCard here, but customPaper2 in those tables.
TEST(PcqMedia, MonitorCodesNotInTheTableAreAnything)
{
    EXPECT_EQ(std::u16string(pcq_MonitorMediaName(99)), u"Anything");
    EXPECT_EQ(std::u16string(pcq_MonitorMediaName(-1)), u"Anything");
    EXPECT_EQ(std::u16string(pcq_MonitorMediaName(14)), u"postCard");
    EXPECT_EQ(std::u16string(pcq_MonitorMediaName(21)), u"customPaper5");
}

// A condition on item with the constant in bytes.
struct ConditionMaker {
    // Conditions keep raw pointers into these buffers. Each constant has its own heap block, so
    // growing the outer vector moves the inner vectors without moving their bytes. The maker must
    // outlive every condition it made.
    std::vector<std::vector<BYTE>> constants;
    // The constant is stored as eight little-endian bytes whatever its type, so a narrower
    // comparison finds its value in the first bytes: -1 as a short reads FF FF. The length stays 8
    // even for a WORD, and the cases below still expect such a condition to compare.
    ChainedCondition Make(BYTE op, WORD item, WORD type, LONGLONG constant, BYTE combinator = 1, WORD length = 8)
    {
        constants.emplace_back(8);
        std::memcpy(constants.back().data(), &constant, 8);
        ChainedCondition c{};
        c.op = op;
        c.itemId = item;
        c.value.type = type;
        c.value.length = length;
        c.value.value = constants.back().data();
        c.combinator = combinator;
        return c;
    }
};

// All eight bytes of v are copied, but size states how many belong to the value. That lets a test
// pair a type with a size that doesn't fit it, such as a WORD of 4 bytes, to provoke the error
// answer.
ValueRecord Value(WORD item, WORD type, DWORD size, LONGLONG v)
{
    ValueRecord r{};
    r.item = item;
    r.type = type;
    r.size = size;
    std::memcpy(r.value.bytes, &v, 8);
    return r;
}

// The constant stands on the left of the operator: operator 3 with constant 6 and value 5 asks 6 >
// 5 and holds. Signedness follows the type, so under operator 5 the short -1 is less than 1 while
// the word 0xFFFF is not. Flags compare only for equality, and a differing type, a wrong size or
// an unknown operator is an error, not a false condition.
TEST(PcqConditions, ComparesByOperatorTypeAndSize)
{
    struct Case {
        const char *what;
        BYTE op;
        WORD ctype;
        LONGLONG k;
        WORD vtype;
        DWORD vsize;
        LONGLONG v;
        INT answer;  // 0 error
        // Looked at only when answer is 1; the zero in the error rows is a filler.
        INT holds;
    };
    const Case cases[] = {
        {"word equal", 1, ITEM_TYPE_WORD, 5, ITEM_TYPE_WORD, 2, 5, 1, 1},
        {"word not equal", 2, ITEM_TYPE_WORD, 5, ITEM_TYPE_WORD, 2, 5, 1, 0},
        {"word K > V", 3, ITEM_TYPE_WORD, 6, ITEM_TYPE_WORD, 2, 5, 1, 1},
        {"word K >= V", 4, ITEM_TYPE_WORD, 5, ITEM_TYPE_WORD, 2, 5, 1, 1},
        {"word K < V", 5, ITEM_TYPE_WORD, 5, ITEM_TYPE_WORD, 2, 5, 1, 0},
        {"word K <= V", 6, ITEM_TYPE_WORD, 4, ITEM_TYPE_WORD, 2, 5, 1, 1},
        {"short signed", 5, ITEM_TYPE_SHORT, -1, ITEM_TYPE_SHORT, 2, 1, 1, 1},
        {"word unsigned", 5, ITEM_TYPE_WORD, 0xFFFF, ITEM_TYPE_WORD, 2, 1, 1, 0},
        {"long signed", 3, ITEM_TYPE_LONG, 1, ITEM_TYPE_LONG, 4, -1, 1, 1},
        {"int signed", 3, ITEM_TYPE_INT, -2, ITEM_TYPE_INT, 4, -1, 1, 0},
        {"dword unsigned", 3, ITEM_TYPE_DWORD, 0xFFFFFFFF, ITEM_TYPE_DWORD, 4, 1, 1, 1},
        {"byte", 1, ITEM_TYPE_BYTE, 7, ITEM_TYPE_BYTE, 1, 7, 1, 1},
        {"flag equal", 1, ITEM_TYPE_FLAG, 1, ITEM_TYPE_FLAG, 4, 1, 1, 1},
        {"flag ordered", 3, ITEM_TYPE_FLAG, 1, ITEM_TYPE_FLAG, 4, 0, 0, 0},
        {"flag of 2 bytes", 1, ITEM_TYPE_FLAG, 1, ITEM_TYPE_FLAG, 2, 1, 0, 0},
        {"operator 7 is equal", 7, ITEM_TYPE_WORD, 5, ITEM_TYPE_WORD, 2, 5, 1, 1},
        {"operator 12 is equal", 12, ITEM_TYPE_WORD, 5, ITEM_TYPE_WORD, 2, 6, 1, 0},
        {"operator 0", 0, ITEM_TYPE_WORD, 5, ITEM_TYPE_WORD, 2, 5, 0, 0},
        {"operator 9", 9, ITEM_TYPE_WORD, 5, ITEM_TYPE_WORD, 2, 5, 0, 0},
        {"operator 13", 13, ITEM_TYPE_WORD, 5, ITEM_TYPE_WORD, 2, 5, 0, 0},
        {"types differ", 1, ITEM_TYPE_WORD, 5, ITEM_TYPE_SHORT, 2, 5, 0, 0},
        {"word of 4 bytes", 1, ITEM_TYPE_WORD, 5, ITEM_TYPE_WORD, 4, 5, 0, 0},
        {"long of 2 bytes", 1, ITEM_TYPE_LONG, 5, ITEM_TYPE_LONG, 2, 5, 0, 0},
        {"a type never compared", 1, ITEM_TYPE_LOGFONT, 5, ITEM_TYPE_LOGFONT, 8, 5, 0, 0},
    };
    for (const Case &c : cases) {
        ConditionMaker m;
        ChainedCondition condition = m.Make(c.op, 100, c.ctype, c.k);
        ValueRecord value = Value(100, c.vtype, c.vsize, c.v);
        // Neither 0 nor 1, so a call that reports success without writing its result fails the
        // check.
        INT holds = -1;
        EXPECT_EQ(pcq_TestCondition(&condition, &value, &holds), c.answer) << c.what;
        if (c.answer) {
            EXPECT_EQ(holds, c.holds) << c.what;
        }
    }
}

// Here the value record holds a pointer to the text, not the bytes themselves. The two equal texts
// are separate arrays, so equality has to come from their characters and not from their addresses.
// An ordering operator such as 3 is an error, while 8 acts as another equal.
TEST(PcqConditions, ComparesStringsForEqualityOnly)
{
    const char16_t want[] = u"BRC5150";
    const char16_t have[] = u"BRC5150";
    const char16_t other[] = u"BRC515";
    ChainedCondition c{};
    c.itemId = 8209;
    c.value.type = ITEM_TYPE_STRING;
    c.value.length = sizeof want;
    c.value.value = const_cast<char16_t *>(want);
    ValueRecord v{};
    v.item = 8209;
    v.type = ITEM_TYPE_STRING;
    v.size = sizeof have;
    v.value.pointer = const_cast<char16_t *>(have);
    struct Case {
        BYTE op;
        const char16_t *text;
        INT answer;
        INT holds;
    };
    const Case cases[] = {{1, have, 1, 1}, {2, have, 1, 0}, {1, other, 1, 0}, {2, other, 1, 1}, {3, have, 0, 0},
                          {8, have, 1, 1}};
    for (const Case &k : cases) {
        c.op = k.op;
        v.value.pointer = const_cast<char16_t *>(k.text);
        INT holds = -1;
        EXPECT_EQ(pcq_TestCondition(&c, &v, &holds), k.answer) << int(k.op);
        if (k.answer) {
            EXPECT_EQ(holds, k.holds) << int(k.op);
        }
    }
}

// Combinator 1 joins by and, 2 by or, and 3 or 4 closes a group; the list holds as soon as one
// group does. In {fails 1}, {holds 1}, {fails 3}, {holds 1} the first failure skips through the
// condition carrying 3, ignoring the one that holds between, and the last condition then decides
// the result as 1.
TEST(PcqConditions, WalksCombinatorsAndOrChains)
{
    // Item 1 holds 1; a condition "holds" asks item 1 = 1, else item 1 = 2.
    ValueRecord values[] = {Value(1, ITEM_TYPE_WORD, 2, 1), Value(2, ITEM_TYPE_WORD, 2, 9)};
    struct Step {
        bool holds;
        // Describes the link to the following condition, so on the last condition of a list it has
        // nothing left to join. A last condition that fails with 2 doesn't undo one that held
        // before it: {holds 1}, {fails 2} still gives 1.
        BYTE combinator;
    };
    struct Case {
        const char *what;
        std::vector<Step> steps;
        INT holds;
    };
    const Case cases[] = {
        {"none", {}, 1},
        {"one that holds", {{true, 1}}, 1},
        {"one that fails", {{false, 1}}, 0},
        {"and of two that hold", {{true, 1}, {true, 1}}, 1},
        {"a failing one resets the count", {{true, 1}, {false, 1}}, 0},
        {"an and-group fails, the next group holds", {{false, 1}, {true, 3}, {true, 1}}, 1},
        {"a held group end holds at once", {{true, 3}, {false, 1}}, 1},
        {"a group end 4 holds at once", {{true, 4}, {false, 1}}, 1},
        {"the first of an or-chain holds", {{true, 2}, {false, 2}, {false, 1}}, 1},
        {"the last of an or-chain holds", {{false, 2}, {false, 2}, {true, 1}}, 1},
        {"no member of an or-chain holds", {{false, 2}, {false, 1}}, 0},
        {"an or-chain ending a group holds", {{true, 2}, {false, 3}, {false, 1}}, 1},
        {"an or-chain to the end", {{true, 2}, {false, 2}}, 1},
        {"a held one before a failing or", {{true, 1}, {false, 2}}, 1},
        {"a failing group skips to its end", {{false, 1}, {true, 1}, {false, 3}, {true, 1}}, 1},
        {"a failing last group", {{true, 3}, {false, 1}}, 1},
        {"the failing one is its own group end", {{false, 3}, {true, 1}}, 1},
    };
    for (const Case &c : cases) {
        ConditionMaker m;
        std::vector<ChainedCondition> items;
        for (const Step &s : c.steps)
            items.push_back(m.Make(1, 1, ITEM_TYPE_WORD, s.holds ? 1 : 2, s.combinator));
        // Exactly the conditions, so that a step past the last is caught.
        std::unique_ptr<ChainedCondition[]> exact(new ChainedCondition[items.size() ? items.size() : 1]);
        for (size_t i = 0; i < items.size(); ++i)
            exact[i] = items[i];
        // With no steps the list carries a count of zero and a null pointer; the walk must answer
        // that it holds without touching the pointer.
        ChainedList list{static_cast<WORD>(items.size()), items.empty() ? nullptr : exact.get()};
        INT holds = -1;
        // The return value says whether the walk could be evaluated, so it is 1 even for the cases
        // whose conditions fail; the outcome itself comes back through holds.
        EXPECT_EQ(pcq_EvaluateConditions(&list, values, 2, &holds), 1) << c.what;
        EXPECT_EQ(holds, c.holds) << c.what;
    }
}

// An error inside the walk must reach the caller as 0 and not pass for a condition that merely
// fails.
TEST(PcqConditions, AMissingItemOrNoValuesIsAnError)
{
    ConditionMaker m;
    // Item 1 holds 3, so the first condition (item 1 = 1) fails, and its or-link leads the walk on
    // to item 7, which has no record. Had the first one held, the missing item might not be
    // reached.
    ChainedCondition items[] = {m.Make(1, 1, ITEM_TYPE_WORD, 1, 2), m.Make(1, 7, ITEM_TYPE_WORD, 1, 1)};
    ChainedList list{2, items};
    ValueRecord values[] = {Value(1, ITEM_TYPE_WORD, 2, 3)};
    INT holds = -1;
    EXPECT_EQ(pcq_EvaluateConditions(&list, values, 1, &holds), 0);
    EXPECT_EQ(pcq_EvaluateConditions(&list, nullptr, 0, &holds), 0);
    ChainedCondition sized[] = {m.Make(1, 1, ITEM_TYPE_WORD, 3, 1)};
    // The numbers agree, 3 and 3, but a WORD recorded with 4 bytes can't be compared, so the
    // comparison's own error has to come through the walk.
    ValueRecord wide[] = {Value(1, ITEM_TYPE_WORD, 4, 3)};
    ChainedList one{1, sized};
    EXPECT_EQ(pcq_EvaluateConditions(&one, wide, 1, &holds), 0);
}

// Tray sizes are a hundred times finer than the paper tables: 297000 becomes 2970. A listed paper
// the tray accepts wins, in either direction; then a user paper that is nearly the same size; then
// 275 if the size lies within the tray's limits, else 273.
TEST(PcqMatching, PaperSizesByExactNearAndCustomMatch)
{
    // Codes 263 and 9 have the same size and 263 comes first, but the tray accepts only 9 and 1,
    // so the search must go past the first equal size to reach 9.
    const ModelPaperEntry papers[] = {{263, 2100, 2970}, {9, 2100, 2970}, {8, 2970, 4200}, {1, 2159, 2794}};
    const UserPaperEntry user[] = {{262, 1000, 1500}};
    const WORD accepted[] = {9, 1};
    // The limits are 900 by 1400 up to 2500 by 3600. A width of 1015 fits and gives 275, while 800
    // is too narrow and A3's 2970 too wide, giving 273.
    const ModelTrayInfo tray = {1, 900, 1400, 2500, 3600, 2, accepted, 1};
    struct Case {
        const char *what;
        INT feed;
        INT cross;
        WORD code;
        WORD width;
        WORD height;
    };
    // A near match keeps the measured size: 100500 gives width 1005 with code 262, not the user
    // paper's 1000. A size that can't be held in a WORD, such as 2000000000 / 100 = 20000000,
    // yields zero for both width and height.
    const Case cases[] = {
        {"A4 accepted", 297000, 210000, 9, 2100, 2970},
        {"A4 across", 210000, 297000, 9, 2100, 2970},
        {"A3 not accepted, outside the limits", 420000, 297000, 273, 2970, 4200},
        {"500 wider than a user paper", 150000, 100500, 262, 1005, 1500},
        {"1500 wider, within the limits", 150000, 101500, 275, 1015, 1500},
        {"outside the limits", 150000, 80000, 273, 800, 1500},
        {"a negative size", -1, 210000, 273, 0, 0},
        {"a size past 16 bits", 2000000000, 210000, 273, 0, 0},
    };
    for (const Case &c : cases) {
        TrayInfo t{};
        t.number = 1;
        t.feedSize = static_cast<DWORD>(c.feed);
        t.crossFeedSize = static_cast<DWORD>(c.cross);
        // Starting at 1 shows that the zeros expected for unusable sizes are really written.
        WORD w = 1, h = 1;
        EXPECT_EQ(pcq_MatchPaperSize(&t, papers, 4, user, 1, &tray, &w, &h), c.code) << c.what;
        EXPECT_EQ(w, c.width) << c.what;
        EXPECT_EQ(h, c.height) << c.what;
    }
}

// A plain name must equal a table entry, and 28 is the answer when nothing matches. Custom papers
// need a pair of parentheses, and their text runs from the first opening one to the last closing
// one, so "Heavy (glossy)" keeps its inner pair. Empty parentheses still match, but a bare
// customPaper2 doesn't, nor does one with a missing or reversed parenthesis.
TEST(PcqMatching, MediaNamesAndCustomNames)
{
    const ModelMediaEntry media[] = {{1, u"stationery"}, {14, u"customPaper2"}, {13, u"customPaper1"}};
    struct Case {
        const char16_t *name;
        WORD code;
        const char16_t *custom;
    };
    const Case cases[] = {
        {u"stationery", 1, u""},
        {u"stationery(reverse)", 28, u""},
        {u"customPaper2(Heavy (glossy))", 14, u"Heavy (glossy)"},
        {u"customPaper2()", 14, u""},
        {u"customPaper2(Heavy", 28, u""},
        {u"customPaper2)x(", 28, u""},
        {u"customPaper1(A)", 13, u"A"},
        {u"customPaper2", 28, u""},
        {u"labels", 28, u""},
    };
    for (const Case &c : cases) {
        WCHAR name[256] = {};
        std::u16string s = c.name;
        std::memcpy(name, s.c_str(), (s.size() + 1) * sizeof(WCHAR));
        // The non-empty start proves that the custom name is cleared whenever there is none to
        // return.
        WCHAR custom[256] = u"x";
        EXPECT_EQ(pcq_MatchMediaType(name, media, 3, custom), c.code) << std::string(s.begin(), s.end());
        EXPECT_EQ(std::u16string(custom), c.custom) << std::string(s.begin(), s.end());
    }
}

// Gives each binding test a fresh root with the driver library installed and a text file of
// answers for port USB001, the port the tests select.
class PcqBinding : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        // Must come first: the installation and the paths below depend on the root it sets up.
        RootFixture::SetUp();
        ASSERT_TRUE(brtest::InstallDriverFile("brdev.dll"));
        std::filesystem::create_directories(RootPath("drives/c/brdev"));
        // Name is an ordinary answer, while Long has 256 letters so that it doesn't end inside a
        // buffer of VIDIZA_STRING_BYTES.
        ASSERT_TRUE(plt_WriteFileAtomic(RootPath("drives/c/brdev/USB001.txt"),
                                        "string Name 0 BR-F300\nstring Long 0 " + std::string(256, 'L') + "\n"));
    }
    std::string Path(const char16_t *file) const
    {
        std::u16string w = std::u16string(brtest::kDriverDirectory) + file;
        // Narrows character by character, which is right only while the path is plain ASCII.
        return std::string(w.begin(), w.end());
    }
    HMODULE Loaded() const
    {
        std::u16string w = std::u16string(brtest::kDriverDirectory) + u"brdev.dll";
        // GetModuleHandleW takes no reference, so looking at the module doesn't disturb the load
        // count the tests check. It gives null when the library isn't loaded.
        return GetModuleHandleW(w.c_str());
    }
};

// Follows one binding through its life: setting the path loads nothing, opening loads the library
// once, the calls between reuse that load, and closing drops it.
TEST_F(PcqBinding, OneLoadPerOpeningFromOpenToClose)
{
    PcqLibrary lib{};
    std::string path = Path(u"brdev.dll");
    ASSERT_EQ(pcq_SetLibraryPath(&lib, path.c_str()), 1);
    EXPECT_EQ(pcq_SetLibraryPath(&lib, path.c_str()), 1);
    // Once set, the path is fixed: repeating the same one succeeds, a different one is refused.
    EXPECT_EQ(pcq_SetLibraryPath(&lib, "C:\\other.dll"), 0);
    EXPECT_EQ(Loaded(), nullptr);
    VIDIZAHANDLE h = pcq_LibOpenDevice(&lib, "USB", "BRF300", 0);
    ASSERT_NE(h, 0u);
    ASSERT_NE(Loaded(), nullptr);
    EXPECT_EQ(plt_ModuleRefCount(Loaded()), 1);
    WORD mode = 1;
    EXPECT_EQ(pcq_LibSetAttribute(&lib, h, "_VIDIZA_Mode", &mode), VIDIZA_OK);
    EXPECT_EQ(pcq_LibSelectDevice(&lib, h, nullptr, "USB001", "BR-F300", "KRDL"), VIDIZA_OK);
    CHAR text[VIDIZA_STRING_BYTES] = {};
    EXPECT_EQ(pcq_LibGetValueString(&lib, h, "Name", 0, text), VIDIZA_OK);
    EXPECT_STREQ(text, "BR-F300");
    // A text that does not end inside the buffer is not taken.
    EXPECT_EQ(pcq_LibGetValueString(&lib, h, "Long", 0, text), 1);
    // Still one after several calls, including the failed one, so no call takes a reference of its
    // own.
    EXPECT_EQ(plt_ModuleRefCount(Loaded()), 1);
    EXPECT_EQ(pcq_LibCloseDevice(&lib, h), VIDIZA_OK);
    EXPECT_EQ(Loaded(), nullptr);
    // After the close no call reaches a library.
    EXPECT_EQ(pcq_LibGetValueString(&lib, h, "Name", 0, text), 1);
}

// A failed load must stay with the binding that suffered it. If the path or the failure were
// shared across the process, the second opening would fail as well.
TEST_F(PcqBinding, EachOpeningHasItsOwnPath)
{
    PcqLibrary first{}, second{};
    std::string good = Path(u"brdev.dll");
    ASSERT_EQ(pcq_SetLibraryPath(&first, "C:\\missing\\brdev.dll"), 1);
    EXPECT_EQ(pcq_LibOpenDevice(&first, "USB", "BRF300", 0), 0u);
    EXPECT_EQ(first.module, nullptr);
    // Another printer's model in the same process still queries.
    ASSERT_EQ(pcq_SetLibraryPath(&second, good.c_str()), 1);
    VIDIZAHANDLE h = pcq_LibOpenDevice(&second, "USB", "BRF300", 0);
    EXPECT_NE(h, 0u);
    EXPECT_EQ(pcq_LibCloseDevice(&second, h), VIDIZA_OK);
}

// The variant library lacks the string function. Opening and selecting must still work, and only
// the call that needs the function fails, leaving the caller's buffer as it was.
TEST_F(PcqBinding, AMissingFunctionAnswersFailure)
{
    ASSERT_TRUE(brtest::InstallDriverFile("variants/brdev_nostring.dll", "brdev_nostring.dll"));
    PcqLibrary lib{};
    std::string path = Path(u"brdev_nostring.dll");
    ASSERT_EQ(pcq_SetLibraryPath(&lib, path.c_str()), 1);
    VIDIZAHANDLE h = pcq_LibOpenDevice(&lib, "USB", "BRF300", 0);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(pcq_LibSelectDevice(&lib, h, nullptr, "USB001", "BR-F300", "KRDL"), VIDIZA_OK);
    CHAR text[VIDIZA_STRING_BYTES] = "untouched";
    EXPECT_EQ(pcq_LibGetValueString(&lib, h, "Name", 0, text), 1);
    EXPECT_STREQ(text, "untouched");
    pcq_LibCloseDevice(&lib, h);
}

}  // namespace

namespace {

// The tray is matched to a source by its number, the last field of each entry, so tray number 2
// takes source 269 and not the first entry. The result is five WORD records: paper, orientation,
// media, width and height.
TEST(PcqTrays, FiveWordsForTheSourceOfTheTraysNumber)
{
    const ModelPaperEntry papers[] = {{9, 2100, 2970}};
    const WORD accepted[] = {9};
    WORD items[5] = {};
    // The expected item ids are those of source 269, so records built for source 1 would be
    // caught.
    ASSERT_EQ(utl_GetModeSettingIds(269, items), 1);
    const ModelTrayInfo sources[] = {{1, 900, 1400, 2500, 3600, 1, accepted, 7},
                                     {269, 900, 1400, 2500, 3600, 1, accepted, 2}};
    const ModelMediaEntry media[] = {{1, u"stationery"}, {14, u"customPaper2"}};
    struct Case {
        const char *what;
        DWORD number, direction, feed, cross;
        BOOL feedFlag;
        DWORD count;
        WORD orientation;
    };
    // In direction 1 the longer side decides: cross feed longer gives 2, feed longer gives 1.
    // Direction 2 with feed longer gives the reverse, and the feed flag turns either result round.
    // A number no source has gives a count of 0.
    const Case cases[] = {
        {"direction 1, cross feed longer", 2, 1, 210000, 297000, FALSE, 5, 2},
        {"direction 1, feed longer", 2, 1, 297000, 210000, FALSE, 5, 1},
        {"direction 1 with the feed flag", 2, 1, 297000, 210000, TRUE, 5, 2},
        {"direction 2", 2, 2, 297000, 210000, FALSE, 5, 2},
        {"direction 2 with the feed flag", 2, 2, 297000, 210000, TRUE, 5, 1},
        {"direction 3 with the feed flag", 2, 3, 297000, 210000, TRUE, 5, 2},
        {"no source has the number", 5, 1, 297000, 210000, FALSE, 0, 0},
    };
    for (const Case &c : cases) {
        TrayInfo t{};
        t.number = c.number;
        t.mediaDirection = c.direction;
        t.feedSize = c.feed;
        t.crossFeedSize = c.cross;
        std::u16string name = u"customPaper2(Heavy)";
        std::memcpy(t.mediaName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
        ValueRecord out[5] = {};
        WORD code = 0;
        WCHAR custom[256] = {};
        ASSERT_EQ(pcq_BuildTrayValues(&t, sources, 2, papers, 1, nullptr, 0, media, 2, c.feedFlag, out, &code, custom),
                  c.count)
            << c.what;
        if (!c.count)
            continue;
        // Width and height are the paper's own, 2100 by 2970, even in the case where the tray
        // reports the two sides exchanged.
        const WORD want[5] = {9, c.orientation, 14, 2100, 2970};
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(out[i].item, items[i]) << c.what << " " << i;
            EXPECT_EQ(out[i].type, ITEM_TYPE_WORD);
            EXPECT_EQ(out[i].size, 2u);
            WORD v = 0;
            std::memcpy(&v, out[i].value.bytes, 2);
            EXPECT_EQ(v, want[i]) << c.what << " " << i;
        }
        EXPECT_EQ(code, 14);
        EXPECT_EQ(std::u16string(custom), u"Heavy");
    }
}

}  // namespace
