// The tray list as a user sees it: on the paper-source tab of the colour
// sample, the tray combo's face for each tray chosen; on a wide list of the
// trays, every tray's line at once. A text shows where its ink, drawn in the
// control's own font, stands in the picture of the control.
#include "pages/tests/bas_testing.h"
#include "pages/tests/pap_subdialog_testing.h"
#include "pages/tests/pcq_traylist_testing.h"

#include "pages/pap_advanced.h"

#include "pages/pcq.h"

#include "dmv.h"
#include "plt/gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace {

using traylist::kLowerFeed;
using traylist::kLowerHeight;
using traylist::kLowerMedia;
using traylist::kLowerPaper;
using traylist::kLowerWidth;
using traylist::kTrayOneFeed;
using traylist::kTrayOneMedia;
using traylist::kTrayOnePaper;

// The tray combo the pictures take: the paper-source tab's unless a test says otherwise.
int g_trayCombo = 1016;
const WORD kSecondMediaName = 6402;  // the name of custom media 14
// The blue leading edge of the feed-orientation icons: 8 pixels upright, 12 turned.
const COLORREF kIconEdge = RGB(0x00, 0x50, 0xC8);
const LONG kUprightEdge = 8, kTurnedEdge = 12;

// One bit a pixel: ink or not.
struct Ink {
    LONG width = 0, height = 0;
    std::vector<bool> on;
    bool At(LONG x, LONG y) const
    {
        return on[(size_t)y * (size_t)width + (size_t)x];
    }
};

// A control as a picture showed it: the pixels that differ from its
// background, the places of the orientation icons' blue edges (left, top,
// length), and the looked-for texts in the control's font.
struct Shot {
    Ink ink;
    struct Edge {
        LONG x, y, length;
    };
    std::vector<Edge> edges;
    std::map<std::u16string, Ink> texts;
};

// The texts a test looks for.
std::vector<std::u16string> g_texts;
std::map<std::string, Shot> g_shots;

// A window rectangle made relative to the window around it.
void Shift(RECT *r, const RECT &frame)
{
    r->left -= frame.left;
    r->right -= frame.left;
    r->top -= frame.top;
    r->bottom -= frame.top;
}

HWND FindControl(HWND parent, int id)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (GetDlgCtrlID(child) == id && IsWindowVisible(child))
            return child;
        if (HWND inner = FindControl(child, id))
            return inner;
    }
    return nullptr;
}
// The ink of text drawn in the control's font, cut to its extent.
Ink TextInk(HWND control, const std::u16string &text)
{
    const int w = 400, h = 40;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP surface = CreateCompatibleBitmap(screen, w, h);
    ReleaseDC(nullptr, screen);
    HGDIOBJ oldSurface = SelectObject(dc, surface);
    HGDIOBJ oldFont = SelectObject(dc, (HFONT)SendMessageW(control, WM_GETFONT, 0, 0));
    RECT all = {0, 0, w, h};
    FillRect(dc, &all, (HBRUSH)GetStockObject(WHITE_BRUSH));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, text.c_str(), -1, &all, DT_NOPREFIX | DT_SINGLELINE);
    int pw = 0, ph = 0;
    std::vector<ULONG> pixels;
    plt_ReadDcPixels(dc, &pw, &ph, &pixels);
    SelectObject(dc, oldFont);
    SelectObject(dc, oldSurface);
    DeleteObject(surface);
    DeleteDC(dc);
    LONG left = pw, right = -1, top = ph, bottom = -1;
    for (int y = 0; y < ph; ++y)
        for (int x = 0; x < pw; ++x)
            if ((pixels[(size_t)y * pw + x] & 0xFFFFFF) != 0xFFFFFF) {
                left = std::min<LONG>(left, x), right = std::max<LONG>(right, x);
                top = std::min<LONG>(top, y), bottom = std::max<LONG>(bottom, y);
            }
    Ink ink;
    if (right < 0)
        return ink;
    ink.width = right - left + 1;
    ink.height = bottom - top + 1;
    for (LONG y = top; y <= bottom; ++y)
        for (LONG x = left; x <= right; ++x)
            ink.on.push_back((pixels[(size_t)y * pw + x] & 0xFFFFFF) != 0xFFFFFF);
    return ink;
}

// The picture of a control within box (picture coordinates) as a Shot.
Shot TakeShot(HWND control, const PltPicture &picture, RECT box)
{
    box.right = std::min<LONG>(box.right, (LONG)picture.width);
    box.bottom = std::min<LONG>(box.bottom, (LONG)picture.height);
    auto colour = [&](LONG x, LONG y) {
        const BYTE *p = &picture.rgb[3 * ((size_t)y * picture.width + (size_t)x)];
        return RGB(p[0], p[1], p[2]);
    };
    std::map<COLORREF, int> counts;
    for (LONG y = box.top; y < box.bottom; ++y)
        for (LONG x = box.left; x < box.right; ++x)
            ++counts[colour(x, y)];
    COLORREF background = 0;
    int most = -1;
    for (const auto &c : counts)
        if (c.second > most)
            background = c.first, most = c.second;
    Shot shot;
    shot.ink.width = box.right - box.left;
    shot.ink.height = box.bottom - box.top;
    for (LONG y = box.top; y < box.bottom; ++y)
        for (LONG x = box.left; x < box.right; ++x) {
            shot.ink.on.push_back(colour(x, y) != background);
            if (colour(x, y) == kIconEdge && (x == box.left || colour(x - 1, y) != kIconEdge)) {
                LONG length = 0;
                while (x + length < box.right && colour(x + length, y) == kIconEdge)
                    ++length;
                bool below = y > box.top && colour(x, y - 1) == kIconEdge;
                if (!below)
                    shot.edges.push_back({x - box.left, y - box.top, length});
            }
        }
    for (const std::u16string &text : g_texts)
        shot.texts[text] = TextInk(control, text);
    return shot;
}

// The places (left, top) where a text shows in a shot.
std::vector<POINT> Places(const Shot &shot, const std::u16string &text)
{
    std::vector<POINT> places;
    const Ink &ink = shot.texts.at(text);
    const Ink &on = shot.ink;
    if (!ink.width)
        return places;
    for (LONG y = 0; y + ink.height <= on.height; ++y)
        for (LONG x = 0; x + ink.width <= on.width; ++x) {
            bool same = true;
            for (LONG j = 0; j < ink.height && same; ++j)
                for (LONG i = 0; i < ink.width && same; ++i)
                    same = on.At(x + i, y + j) == ink.At(i, j);
            if (same)
                places.push_back({x, y});
        }
    return places;
}

// The left column of a text's first showing, -1 when it does not show.
LONG Left(const Shot &shot, const std::u16string &text)
{
    std::vector<POINT> places = Places(shot, text);
    return places.empty() ? -1 : places[0].x;
}

// The tray combo's face (without its border and button) at each picture line.
bool TakeFace(const std::string &name, const PltPicture &picture, std::string *)
{
    HWND front = GetActiveWindow();
    HWND combo = front ? FindControl(front, g_trayCombo) : nullptr;
    if (!combo)
        return true;
    RECT place = {}, frame = {};
    GetWindowRect(combo, &place);
    GetWindowRect(front, &frame);
    Shift(&place, frame);
    const RECT face = {place.left + 2, place.top + 2, place.right - GetSystemMetrics(SM_CXVSCROLL) - 2,
                       std::min<LONG>(place.bottom, place.top + 24) - 2};
    g_shots[name] = TakeShot(combo, picture, face);
    return true;
}

class TrayComboTest : public bastests::PagesFixture {
protected:
    void SetUp() override
    {
        bastests::PagesFixture::SetUp();
        Install("brc5150");
        g_shots.clear();
        g_trayCombo = 1016;
        plt_SetPictureWriter(TakeFace);
    }

    // The printer's trays as its administrator set them.
    void SetTrays(std::vector<std::pair<WORD, INT>> numbers = {})
    {
        std::u16string name = bastests::kPrinter;
        PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE admin = nullptr;
        ASSERT_TRUE(OpenPrinterW(name.data(), &admin, &all));
        ModelSession *model = ddd_OpenSession(admin);
        ASSERT_NE(model, nullptr);
        auto device = std::make_unique<DeviceSettings>();
        ASSERT_TRUE(dmv_LoadDeviceSettings(admin, device.get(), model));
        for (const auto &n : numbers) {
            ValueSlot value = {};
            value.raw = (ULONGLONG)n.second;
            EXPECT_EQ(itm_SetValue(n.first, nullptr, device.get(), ITEM_TYPE_WORD, 2, &value), ITM_STATUS_OK)
                << n.first;
        }
        // The lower tray is installed.
        ValueSlot installed = {};
        installed.raw = 1;
        EXPECT_EQ(itm_SetValue(traylist::kLowerTrayOption, nullptr, device.get(), ITEM_TYPE_FLAG, 4, &installed),
                  ITM_STATUS_OK);
        EXPECT_TRUE(dmv_SaveDeviceSettings(admin, device.get(), model, 1));
        ddd_CloseSession(model);
        ClosePrinter(admin);
    }

    // A picture's name for a tray: its name without blanks.
    static std::string Name(std::string tray)
    {
        std::replace(tray.begin(), tray.end(), ' ', '_');
        return tray;
    }

    // The paper-source tab with each tray chosen in turn and pictured by its name.
    void ChooseTrays(const std::vector<std::string> &trays)
    {
        std::string script = "page 1\n";
        for (const std::string &tray : trays)
            script += "select 1016 " + tray + "\npicture " + Name(tray) + "\n";
        bastests::OutBlock out;
        DWORD result = 0;
        ASSERT_EQ(RunDocument(script + "cancel\n", out.Devmode(), &result), CPSUI_OK);
        EXPECT_TRUE(plt_DesktopTrouble().empty());
        ASSERT_EQ(g_shots.size(), trays.size());
    }
};

// Each tray's entry keeps its columns where the others have theirs: the
// orientation icon stands at one place after the tray's name, the upright
// icon for orientation 1 and the turned one for any other; an empty tray
// (paper 273) has none.
TEST_F(TrayComboTest, EveryTrayHasItsIconInTheSameColumn)
{
    g_texts = {u"Tray 1"};
    SetTrays({{kTrayOnePaper, 9}, {kTrayOneFeed, 1}, {kLowerPaper, 8}, {kLowerFeed, 2}});
    ChooseTrays({"Tray 1", "Lower tray"});
    const Shot &one = g_shots.at("Tray_1"), &lower = g_shots.at("Lower_tray");
    ASSERT_EQ(one.edges.size(), 1u) << "tray 1's icon";
    ASSERT_EQ(lower.edges.size(), 1u) << "the lower tray's icon";
    EXPECT_EQ(one.edges[0].length, kUprightEdge);
    EXPECT_EQ(lower.edges[0].length, kTurnedEdge);
    // The upright icon's edge is inset by two pixels on each side.
    EXPECT_EQ(one.edges[0].x - 2, lower.edges[0].x) << "the icons stand in different columns";
    const LONG name = Left(one, u"Tray 1");
    ASSERT_GE(name, 0) << "the tray's name";
    EXPECT_LT(name, lower.edges[0].x);

    g_shots.clear();
    SetTrays({{kTrayOnePaper, 273}});
    ChooseTrays({"Tray 1"});
    EXPECT_TRUE(g_shots.at("Tray_1").edges.empty()) << "an empty tray shows an orientation";
}

// The combo is narrower than the columns' narrowest widths: every column
// shrinks, and the texts that do not fit end in the ellipsis.
TEST_F(TrayComboTest, ANarrowComboShortensItsTextsWithTheEllipsis)
{
    g_texts = {u"Automatic selection", u"Automatic", u"...", u"Plain paper", u"Plain", u"Lower tray"};
    SetTrays();
    ChooseTrays({"Automatic selection", "Lower tray"});
    const Shot &automatic = g_shots.at("Automatic_selection"), &lower = g_shots.at("Lower_tray");
    EXPECT_EQ(Left(automatic, u"Automatic selection"), -1) << "the whole name";
    ASSERT_GE(Left(automatic, u"Automatic"), 0) << "the name's start";
    EXPECT_GT(Left(automatic, u"..."), Left(automatic, u"Automatic")) << "the ellipsis after it";
    EXPECT_GE(Left(lower, u"Lower tray"), 0) << "a name that fits";
    EXPECT_EQ(Left(lower, u"Plain paper"), -1) << "the whole media text";
    EXPECT_GT(Left(lower, u"Plain"), Left(lower, u"Lower tray")) << "the media column after the name";
}

// The banner's tray and the page-number trays of the short page-number
// dialog draw their entries as the tray list too.
TEST_F(TrayComboTest, TheOtherTrayCombosShowTheTraysPaper)
{
    const INT kShortPageNumbers = 48, kCancel = 1091;
    const struct {
        INT page;
        int combo;
    } combos[] = {
        {PAP_PAGE_BANNER, 1560}, {kShortPageNumbers, 1628}, {kShortPageNumbers, 1629}, {kShortPageNumbers, 1630}};
    g_texts = {u"Tray 1"};
    SetTrays({{kTrayOnePaper, 9}, {kTrayOneFeed, 1}});
    for (const auto &c : combos) {
        g_shots.clear();
        g_trayCombo = c.combo;
        const std::string script =
            "select " + std::to_string(c.combo) + " Tray 1\npicture tray\nclick " + std::to_string(kCancel) + "\n";
        EXPECT_EQ(paptests::OpenSubDialog(Printer(), Owner(), c.page, script), IDCANCEL) << c.combo;
        EXPECT_TRUE(plt_DesktopTrouble().empty()) << c.combo;
        ASSERT_EQ(g_shots.count("tray"), 1u) << c.combo;
        const Shot &face = g_shots.at("tray");
        ASSERT_EQ(face.edges.size(), 1u) << c.combo << ": no orientation icon";
        EXPECT_EQ(face.edges[0].length, kUprightEdge) << c.combo;
        EXPECT_GE(Left(face, u"Tray 1"), 0) << c.combo;
        EXPECT_LT(Left(face, u"Tray 1"), face.edges[0].x) << c.combo;
    }
}

// The wide list of the trays on a page of the sheet, pictured whole.
class TrayListTest : public pgetest::PageFixture {
protected:
    // The list cx dialog units wide with the trays as set, its picture taken.
    Shot Picture(short cx)
    {
        HWND page = traylist::OpenTrayPage(World(), Owner(), cx);
        EXPECT_NE(page, nullptr);
        if (!page)
            return Shot();
        HWND list = GetDlgItem(page, traylist::kList);
        PltPicture picture;
        std::string why;
        HWND top = GetAncestor(page, GA_ROOT);
        EXPECT_TRUE(plt_PaintWindow(top, &picture, &why)) << why;
        RECT place = {}, frame = {}, client = {};
        GetWindowRect(list, &place);
        GetWindowRect(top, &frame);
        GetClientRect(list, &client);
        Shift(&place, frame);
        // The lines without the list's border and scroll bar.
        const RECT lines = {place.left + 1, place.top + 1, place.left + 1 + client.right,
                            place.top + 1 + client.bottom};
        Shot shot = TakeShot(list, picture, lines);
        traylist::CloseTrayPage(page);
        return shot;
    }
    void Set(WORD item, INT value)
    {
        EXPECT_TRUE(traylist::SetNumber(World(), item, ITEM_TYPE_WORD, (ULONGLONG)value)) << item;
    }
    void SetName(WORD item, const std::u16string &name)
    {
        EXPECT_TRUE(traylist::SetText(World(), item, name)) << item;
    }
    void SetUp() override
    {
        pgetest::PageFixture::SetUp();
        // Every tray installed, in the printer's settings and the sheet's.
        std::u16string name = pgetest::kPrinter;
        PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE admin = nullptr;
        ASSERT_TRUE(OpenPrinterW(name.data(), &admin, &all));
        EXPECT_TRUE(traylist::SetNumber(World(), traylist::kLowerTrayOption, ITEM_TYPE_FLAG, 1));
        EXPECT_TRUE(dmv_SaveDeviceSettings(admin, World().Session()->current.device, Sheet()->model, 1));
        ClosePrinter(admin);
    }
};

// On a list wide enough for the wide widths the columns grow to fill it:
// every tray's paper and media texts stand in the same columns, and on a
// wider list further to the right.
TEST_F(TrayListTest, AWideListGrowsItsColumnsToFillIt)
{
    g_texts = {u"Tray 1", u"Lower tray", u"A4 Portrait", u"A3 Landscape", u"Plain paper", u"Recycled"};
    Set(kTrayOnePaper, 9);
    Set(kTrayOneFeed, 1);
    Set(kTrayOneMedia, 0);
    Set(kLowerPaper, 8);
    Set(kLowerFeed, 2);
    Set(kLowerMedia, 3);
    const Shot wide = Picture(300), wider = Picture(400);
    for (const Shot *shot : {&wide, &wider}) {
        std::vector<POINT> one = Places(*shot, u"Tray 1"), lower = Places(*shot, u"Lower tray");
        ASSERT_EQ(one.size(), 1u);
        ASSERT_EQ(lower.size(), 1u);
        EXPECT_LE(std::abs(one[0].x - lower[0].x), 1) << "the names start apart";
        EXPECT_EQ(Left(*shot, u"A4 Portrait"), Left(*shot, u"A3 Landscape")) << "the paper column";
        EXPECT_EQ(Left(*shot, u"Plain paper"), Left(*shot, u"Recycled")) << "the media column";
        EXPECT_GT(Left(*shot, u"Plain paper"), Left(*shot, u"A3 Landscape") + 60);
        // One icon a tray of the tray table, at the paper column's start.
        ASSERT_EQ(shot->edges.size(), 2u);
        EXPECT_LT(shot->edges[0].x, Left(*shot, u"A4 Portrait"));
    }
    EXPECT_GT(Left(wider, u"Plain paper") - Left(wide, u"Plain paper"), 60) << "the columns do not fill the list";
    EXPECT_GT(Left(wider, u"A4 Portrait"), Left(wide, u"A4 Portrait"));
}

// The texts of the paper and media columns by what a tray holds.
TEST_F(TrayListTest, EachTrayShowsItsPaperFeedAndMedia)
{
    struct Case {
        const char *name;
        std::vector<std::pair<WORD, INT>> numbers;
        std::u16string mediaName;  // of custom media 14
        std::vector<std::u16string> shown, hidden;
        size_t icons;
    };
    const Case cases[] = {
        {"an empty tray shows no orientation",
         {{kLowerPaper, 273}, {kLowerFeed, 1}},
         u"",
         {u"No paper"},
         {u"No paper Portrait"},
         1},
        {"a custom size shows only its size, with the orientation",
         {{kLowerPaper, 275}, {kLowerFeed, 2}, {kLowerWidth, 1000}, {kLowerHeight, 1500}},
         u"",
         {u"100 x 150 mm Landscape"},
         {u"Custom size"},
         2},
        {"custom media with a name shows the name",
         {{kLowerMedia, 14}},
         u"Gloss film",
         {u"Gloss film"},
         {u"Custom media 2"},
         2},
        {"custom media without a name shows its text without the parenthesised part",
         {{kLowerMedia, 14}},
         u"",
         {u"Custom media 2"},
         {u"Gloss film"},
         2},
        {"media texts lose their parenthesised part",
         {{kLowerMedia, 3}},
         u"",
         {u"Recycled", u"Plain paper"},
         {u"(60-75 g/m2)", u"Recycled (60-75 g/m2)"},
         2},
    };
    g_texts.clear();
    for (const Case &c : cases) {
        g_texts.insert(g_texts.end(), c.shown.begin(), c.shown.end());
        g_texts.insert(g_texts.end(), c.hidden.begin(), c.hidden.end());
    }
    for (const Case &c : cases) {
        Set(kTrayOnePaper, 9);
        Set(kTrayOneFeed, 1);
        Set(kTrayOneMedia, 0);
        Set(kLowerPaper, 9);
        Set(kLowerFeed, 1);
        Set(kLowerMedia, 0);
        for (const auto &n : c.numbers)
            Set(n.first, n.second);
        SetName(kSecondMediaName, c.mediaName);
        const Shot shot = Picture(400);
        for (const std::u16string &text : c.shown)
            EXPECT_GE(Left(shot, text), 0) << c.name << ": " << brtest::U8(text) << " not shown";
        for (const std::u16string &text : c.hidden)
            EXPECT_EQ(Left(shot, text), -1) << c.name << ": " << brtest::U8(text) << " shown";
        EXPECT_EQ(shot.edges.size(), c.icons) << c.name;
    }
}

// The bypass tray (a manual source) shows what the manual sources hold in
// the media column.
TEST_F(TrayListTest, ManualSourcesShowWhatTheyHold)
{
    g_texts = {u"Bypass tray", u"Labels"};
    ValueSlot labels = {};
    labels.raw = 6;
    for (SettingsCopy *copy : {&World().Session()->current, &World().Session()->initial})
        ASSERT_EQ(itm_SetValue(ITEM_MANUAL_SOURCE_KIND, copy->document, nullptr, ITEM_TYPE_WORD, 2, &labels),
                  ITM_STATUS_OK);
    const Shot shot = Picture(400);
    std::vector<POINT> bypass = Places(shot, u"Bypass tray"), media = Places(shot, u"Labels");
    ASSERT_EQ(bypass.size(), 1u);
    ASSERT_EQ(media.size(), 1u);
    EXPECT_EQ(media[0].y, bypass[0].y) << "on the bypass tray's line";
    EXPECT_GT(media[0].x, bypass[0].x + 100);
}

}  // namespace
