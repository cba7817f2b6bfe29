// The settings summary tree as its tree control holds it: a line a setting
// with the star of a changed value, groups holding a star expanded, the
// job-type and layout lines with their value-chosen lines, passwords as
// stars, and the per-paper margins of a favourite.
#include "pages/sum.h"

#include "pge_testing.h"

#include "itm.h"
#include "itm_ids.h"
#include "scr.h"
#include "sto.h"
#include "sto_fav.h"
#include "sto_margin.h"

#include <gtest/gtest.h>

#include <commctrl.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The tree control made on the fixture page.
const int kTreeId = 1900;

struct Line {
    int depth;
    std::u16string text;
    bool expanded;
    bool hasChildren;
};

void Collect(HWND tree, HTREEITEM item, int depth, std::vector<Line> *lines)
{
    for (; item; item = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_NEXT, (LPARAM)item)) {
        WCHAR text[SUM_LINE_CHARS] = {};
        TVITEMW info = {};
        info.mask = TVIF_TEXT | TVIF_STATE;
        info.hItem = item;
        info.stateMask = TVIS_EXPANDED;
        info.pszText = text;
        info.cchTextMax = SUM_LINE_CHARS;
        SendMessageW(tree, TVM_GETITEMW, 0, (LPARAM)&info);
        HTREEITEM child = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_CHILD, (LPARAM)item);
        lines->push_back({depth, text, (info.state & TVIS_EXPANDED) != 0, child != nullptr});
        Collect(tree, child, depth + 1, lines);
    }
}

class SummaryTree : public pgetest::PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        page_ = OpenPage();
        ASSERT_NE(page_, nullptr);
        tree_ = CreateWindowExW(0, WC_TREEVIEWW, nullptr, WS_CHILD | WS_VISIBLE | TVS_HASBUTTONS, 0, 0, 200, 200,
                                page_, (HMENU)(INT_PTR)kTreeId, nullptr, nullptr);
        ASSERT_NE(tree_, nullptr);
        ASSERT_EQ(pge_GetCurrentSettings(page_, &document_, &device_), 1);
        // Favourites are kept under the printer's identity.
        BYTE id[STO_PRNID_BYTES];
        PRINTER_DEFAULTSW rights = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        std::u16string name = pgetest::kPrinter;
        HANDLE admin = nullptr;
        ASSERT_TRUE(OpenPrinterW(name.data(), &admin, &rights));
        EXPECT_EQ(sto_GetPrnIdForWrite(admin, id), 1);
        ClosePrinter(admin);
    }

    // Sets a number setting as its own type.
    void Set(WORD item, INT value)
    {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot = {};
        ASSERT_EQ(itm_GetValue(item, document_, nullptr, &type, &size, &slot), ITM_STATUS_OK) << item;
        ASSERT_EQ(itm_SetTypedValue(document_, nullptr, item, type, static_cast<ULONGLONG>(value)), 0) << item;
    }
    void SetText(WORD item, const std::u16string &text)
    {
        ValueSlot value = {};
        value.pointer = const_cast<char16_t *>(text.c_str());
        ASSERT_EQ(itm_SetValue(item, document_, device_, ITEM_TYPE_STRING, (DWORD)(2 * (text.size() + 1)), &value),
                  ITM_STATUS_OK)
            << item;
    }

    // The tree of the page's current settings (favourite 0: no stored margins).
    std::vector<Line> Show(INT favorite = 0, const DocumentSettings *settings = nullptr)
    {
        EXPECT_EQ(sum_ShowTree(nullptr, page_, Sheet()->model, settings ? settings : document_, favorite, kTreeId),
                  1);
        return Lines();
    }
    std::vector<Line> Lines()
    {
        std::vector<Line> lines;
        Collect(tree_, (HTREEITEM)SendMessageW(tree_, TVM_GETNEXTITEM, TVGN_ROOT, 0), 0, &lines);
        return lines;
    }
    static const Line *Find(const std::vector<Line> &lines, const std::u16string &start)
    {
        for (const Line &line : lines)
            if (line.text.rfind(start, 0) == 0)
                return &line;
        return nullptr;
    }
    // The lines right below the line that starts with start.
    static std::vector<std::u16string> Below(const std::vector<Line> &lines, const std::u16string &start)
    {
        std::vector<std::u16string> out;
        for (size_t i = 0; i < lines.size(); ++i) {
            if (lines[i].text.rfind(start, 0) != 0)
                continue;
            for (size_t j = i + 1; j < lines.size() && lines[j].depth > lines[i].depth; ++j)
                if (lines[j].depth == lines[i].depth + 1)
                    out.push_back(lines[j].text);
            break;
        }
        return out;
    }
    static std::string Dump(const std::vector<Line> &lines)
    {
        std::string out;
        for (const Line &line : lines) {
            out += std::string(2 * line.depth, ' ');
            for (char16_t c : line.text)
                out += c < 128 ? (char)c : '?';
            out += line.expanded ? " [+]\n" : "\n";
        }
        return out;
    }

    HWND page_ = nullptr;
    HWND tree_ = nullptr;
    DocumentSettings *document_ = nullptr;
    DeviceSettings *device_ = nullptr;
};

TEST_F(SummaryTree, DefaultsShowNoStarAndEveryGroupCollapsed)
{
    // The model's own defaults, as a favourite made of them holds them.
    auto defaults = std::make_unique<DocumentSettings>();
    std::memset(defaults.get(), 0, sizeof(DocumentSettings));
    ASSERT_EQ(itm_BuildDefaultSettings(Sheet()->model, defaults.get(), device_, u"fixture"), 1);
    std::vector<Line> lines = Show(0, defaults.get());
    ASSERT_FALSE(lines.empty());
    for (const Line &line : lines) {
        EXPECT_NE(line.text[0], u'*') << Dump(lines);
        EXPECT_FALSE(line.expanded) << Dump(lines);
    }
    // Every line is "name : value" or a group caption.
    const Line *basic = Find(lines, u"Basic");
    ASSERT_NE(basic, nullptr) << Dump(lines);
    EXPECT_EQ(basic->depth, 0);
    EXPECT_TRUE(basic->hasChildren);
    EXPECT_NE(Find(lines, u"Paper size : "), nullptr) << Dump(lines);
    EXPECT_NE(Find(lines, u"Orientation : Portrait"), nullptr) << Dump(lines);
}

TEST_F(SummaryTree, AChangedPaperIsStarredAndItsGroupExpanded)
{
    auto defaults = std::make_unique<DocumentSettings>();
    std::memset(defaults.get(), 0, sizeof(DocumentSettings));
    ASSERT_EQ(itm_BuildDefaultSettings(Sheet()->model, defaults.get(), device_, u"fixture"), 1);
    std::memcpy(document_, defaults.get(), sizeof(DocumentSettings));
    Set(ITEM_DM_PAPER_SIZE, 8);
    std::vector<Line> lines = Show();
    const Line *paper = Find(lines, u"*Paper size : A3");
    ASSERT_NE(paper, nullptr) << Dump(lines);
    EXPECT_EQ(paper->depth, 1);
    const Line *basic = Find(lines, u"Basic");
    ASSERT_NE(basic, nullptr);
    EXPECT_TRUE(basic->expanded);
    // Only the groups holding a star open; the paper is the only changed value,
    // shown wherever a group lists it (the Basic tab and the paper feed).
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].depth != 0)
            continue;
        bool starred = false;
        for (size_t j = i + 1; j < lines.size() && lines[j].depth > 0; ++j)
            starred = starred || lines[j].text[0] == u'*';
        EXPECT_EQ(lines[i].expanded, starred) << Dump(lines);
    }
    for (const Line &line : lines) {
        if (line.text[0] == u'*') {
            EXPECT_EQ(line.text, u"*Paper size : A3") << Dump(lines);
        }
    }
}

TEST_F(SummaryTree, JobTypesShowTheirOwnLines)
{
    struct Case {
        INT jobType;
        std::vector<std::u16string> below;  // the starts of the lines under the job-type line
    };
    const Case cases[] = {
        {0, {}},
        {1, {u"User ID : ", u"Password : ", u"Job name : ", u"Document name : "}},
        {2, {u"User ID : ", u"Job name : ", u"Document name : "}},
        {4, {u"Hour : ", u"Minute : ", u"Job name : ", u"Document name : "}},
    };
    for (const Case &c : cases) {
        Set(ITEM_JOB_TYPE, c.jobType);
        std::vector<Line> lines = Show();
        std::vector<std::u16string> below = Below(lines, u"*Job type : ");
        if (c.jobType == 0)
            below = Below(lines, u"Job type : ");
        ASSERT_EQ(below.size(), c.below.size()) << "job type " << c.jobType << "\n" << Dump(lines);
        for (size_t i = 0; i < below.size(); ++i)
            EXPECT_EQ(below[i].rfind(c.below[i], 0), 0u) << "job type " << c.jobType << "\n" << Dump(lines);
    }
}

TEST_F(SummaryTree, APasswordShowsAsOneStarACharacter)
{
    Set(ITEM_JOB_TYPE, 1);
    SetText(ITEM_PASSWORD, u"1234");
    std::vector<Line> lines = Show();
    EXPECT_NE(Find(lines, u"*Password : ****"), nullptr) << Dump(lines);
    for (const Line &line : lines) {
        EXPECT_EQ(line.text.find(u"1234"), std::u16string::npos) << Dump(lines);
    }
}

TEST_F(SummaryTree, AFiveCharacterLongPasswordShowsFiveStars)
{
    // The model keeps long passwords (5159, stored scrambled) in place of 5130.
    Sheet()->modelOptions.words[0] |= 0x40000000u;
    Set(ITEM_JOB_TYPE, 1);
    LPWSTR stored = nullptr;
    ASSERT_EQ(scr_ConvertSecretText(SCR_MODE_ENCODE, u"s3cr5", &stored), 1);
    SetText(ITEM_LONG_PASSWORD, stored);
    GlobalFree(stored);
    std::vector<Line> lines = Show();
    const Line *password = Find(lines, u"*Password : ");
    ASSERT_NE(password, nullptr) << Dump(lines);
    EXPECT_EQ(password->text, u"*Password : *****");
}

TEST_F(SummaryTree, TheLayoutLineTakesTheListOfItsMode)
{
    Set(ITEM_LAYOUT_KIND, 1);
    std::vector<Line> lines = Show();
    std::vector<std::u16string> below = Below(lines, u"*Layout : Poster");
    ASSERT_EQ(below.size(), 2u) << Dump(lines);
    EXPECT_EQ(below[0].rfind(u"Poster tiles : ", 0), 0u);
    EXPECT_EQ(below[1].rfind(u"Cut marks : ", 0), 0u);
}

TEST_F(SummaryTree, PerPaperMarginsOnlyWhenSwitchedOn)
{
    std::vector<Line> lines = Show();
    EXPECT_EQ(Find(lines, u"Paper margins"), nullptr) << Dump(lines);
    EXPECT_NE(Find(lines, u"Margins"), nullptr) << Dump(lines);

    // Switched on, every paper has its four edges (the defaults where the
    // favourite stores none), and a stored paper's changed edges are starred.
    Set(ITEM_PAPER_MARGIN_MODE, 1);
    ASSERT_EQ(sto_WriteFavorite(World().Printer(), Sheet()->model, 5, document_, u"Margins", u"", nullptr), 1);
    MarginSet a3 = {};
    ASSERT_EQ(sto_GetDefaultMarginsInOrder(&a3, MARGIN_ORDER_SWAP_LAST), MARGIN_OK);
    a3.edges[0] = 100;
    ASSERT_EQ(sto_WriteFavoriteMargin(World().Printer(), Sheet()->model, 5, MARGIN_ORDER_SWAP_LAST, u"8", &a3),
              MARGIN_OK);
    lines = Show(5);
    const Line *group = Find(lines, u"Paper margins");
    ASSERT_NE(group, nullptr) << Dump(lines);
    EXPECT_TRUE(group->expanded);
    std::vector<std::u16string> papers = Below(lines, u"Paper margins");
    ASSERT_GE(papers.size(), 2u) << Dump(lines);
    EXPECT_EQ(papers[0], u"A3");
    std::vector<std::u16string> edges = Below(lines, u"A3");
    ASSERT_EQ(edges.size(), 4u) << Dump(lines);
    int starred = 0;
    for (const std::u16string &edge : edges)
        starred += edge[0] == u'*' ? 1 : 0;
    EXPECT_EQ(starred, 1) << Dump(lines);
    // Papers without margins of their own show the default edges, unstarred and closed.
    EXPECT_EQ(Below(lines, u"A4").size(), 4u);
    EXPECT_FALSE(Find(lines, u"A4")->expanded);
    EXPECT_TRUE(Find(lines, u"A3")->expanded);
}

TEST_F(SummaryTree, AStoredFavouriteIsReadWhenNoSettingsAreGiven)
{
    Set(ITEM_DM_ORIENTATION, 2);
    ASSERT_EQ(sto_WriteFavorite(World().Printer(), Sheet()->model, 4, document_, u"Landscape", u"", nullptr), 1);
    Set(ITEM_DM_ORIENTATION, 1);
    EXPECT_EQ(sum_ShowTree(nullptr, page_, Sheet()->model, nullptr, 4, kTreeId), 1);
    std::vector<Line> lines = Lines();
    EXPECT_NE(Find(lines, u"*Orientation : Landscape"), nullptr) << Dump(lines);
    // A favourite that is not stored leaves the tree as it was and says so.
    EXPECT_EQ(sum_ShowTree(nullptr, page_, Sheet()->model, nullptr, 17, kTreeId), 0);
    EXPECT_EQ(Lines().size(), lines.size());
    // Each showing builds the tree anew.
    Show();
    EXPECT_EQ(Find(Lines(), u"*Orientation : Landscape"), nullptr);
}

} // namespace
