// The print-time overlays on a recording driver: the escapes and texts each
// drawing sends, in order, from the driver's call log; the joined header
// texts, the tiled stamp, a failed drawing closing its escapes and restoring
// the device context, areas of no size, and the extra page of the document end.
#include "events/evt_docevent.h"

#include "evt_testing.h"
#include "plt/gdihost.h"
#include "plt/spooler.h"
#include "utl_stamp.h"

#include <winddi.h>
#include <winddiui.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

using brtest::g_rec;

// Runs the overlay drawing functions, and the ENDPAGE and ENDDOC events that call them, against a
// recording driver and checks what reached it. SetUp serves that driver and makes a device
// context; a test then queues the driver's replies in g_rec, calls evt_DrawAnnotation,
// evt_DrawStamp or evt_DrawPageOverlays, and compares g_rec.calls with the expected log. g_rec
// outlives a single drawing, so a test with several cases clears the log between them.
// evt_DrawPageOverlays fetches its settings from the driver, and SetStamp is what queues that
// reply, so SetStamp has to run first.
class EvtOverlay : public brtest::EvtSettingsFixture {
protected:
    void SetUp() override
    {
        EvtSettingsFixture::SetUp();
        // A fatal failure in the base SetUp returns from that function alone, so it has to be
        // asked for here before going on.
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(plt_AddTestPrinter(u"Recorder", u"brenna recorder", u"test.ddd")) << GetLastError();
        // The tests call the drawing functions themselves; an ENDPAGE event raised by the host
        // would draw the overlays again and add to the log.
        plt_GdiHostEnableEvents(false);
        plt_GdiHostServeDriver(brtest::RecDriverPath().c_str(), brtest::RecEnableDriver);
        dc_ = CreateDCW(nullptr, u"Recorder", nullptr, nullptr);
        ASSERT_NE(dc_, nullptr) << GetLastError();
        // Drops what making the device context logged, so that calls[0] in a test is the first
        // escape the test itself caused.
        g_rec.Reset();
        settings_ = std::make_unique<DocumentSettings>();
        std::memset(settings_.get(), 0, sizeof(DocumentSettings));
        // The expected pixel sizes rest on this resolution: a 24-point font is 24 * 600 / 72 = 200
        // pixels high.
        SetNumber(ITEM_DM_PRINT_QUALITY, 600);
        OverlayInfo overlay{};
        // One stamp a page unless a test replies with other overlay information.
        overlay.pageStamp = 1;
        SetArea(overlay, 0, 0, 4000, 3000);
        g_rec.Reply(PESC_GET_OVERLAY_INFO, overlay);
    }
    void TearDown() override
    {
        // Deleting the context calls the driver to disable its device, so it comes before the
        // driver is withdrawn below. dc_ is null when SetUp stopped early.
        if (dc_) {
            EXPECT_TRUE(DeleteDC(dc_));
        }
        plt_GdiHostServeDriver(brtest::RecDriverPath().c_str(), nullptr);
        // The host's settings outlast this fixture, so the events are switched on again for the
        // tests that follow.
        plt_GdiHostEnableEvents(true);
        EvtSettingsFixture::TearDown();
    }
    // Gives the area and its printable part the same rectangle, so that a drawing's result does
    // not depend on which of the two it reads.
    static void SetArea(OverlayInfo &overlay, float x0, float y0, float x1, float y1)
    {
        const float both[4] = {x0, y0, x1, y1};
        std::memcpy(overlay.area, both, sizeof both);
        std::memcpy(overlay.printable, both, sizeof both);
    }
    // Takes the value's type from the item map, so a caller gives the number alone. A failed
    // ASSERT leaves only this helper; the calling test goes on, marked as failed.
    void SetNumber(WORD item, ULONGLONG value)
    {
        const ItemMapEntry *entry = itm_FindEntry(item, nullptr);
        ASSERT_NE(entry, nullptr) << item;
        ValueSlot slot{};
        slot.raw = value;
        ASSERT_EQ(itm_SetItemValue(item, settings_.get(), nullptr, -1, entry->type, &slot), 1) << item;
    }
    // Writes the stamp's settings into settings_ and then queues the whole block as the driver's
    // reply. evt_DrawStamp, which is handed settings_, and evt_DrawPageOverlays, which fetches the
    // block, therefore see the same stamp.
    void SetStamp(const std::u16string &text, LONG points, LONG weight, WORD frame, bool tiled, bool italic = false)
    {
        ValueSlot slot{};
        slot.pointer = const_cast<char16_t *>(text.c_str());
        // The size is in bytes and counts the terminator: "SECRET" gives (6 + 1) * 2 = 14.
        ASSERT_EQ(itm_SetValue(ITEM_STAMP_TEXT, settings_.get(), nullptr, ITEM_TYPE_STRING,
                               static_cast<DWORD>((text.size() + 1) * 2), &slot),
                  ITM_STATUS_OK);
        LOGFONTW font{};
        // The stored height is in points and positive, not a pixel height; the drawing scales it
        // by the print quality.
        font.lfHeight = points;
        font.lfWeight = weight;
        font.lfItalic = italic;
        slot.pointer = &font;
        ASSERT_EQ(itm_SetValue(ITEM_STAMP_FONT, settings_.get(), nullptr, ITEM_TYPE_LOGFONT, sizeof font, &slot),
                  ITM_STATUS_OK);
        SetNumber(ITEM_STAMP_FRAME, frame);
        SetNumber(ITEM_STAMP_REPEAT, tiled ? 1 : 0);
        SetNumber(ITEM_STAMP_ALIGNMENT, 0x202);
        g_rec.Reply(PESC_GET_SETTINGS_BLOCK, *settings_);
    }
    // Job information with header texts at the given alignment words.
    static JobInfo Job(std::initializer_list<SHORT> positions)
    {
        JobInfo info{};
        info.annotationOn = 1;
        // The index picks the item: 0 user, 1 user and computer, 2 document, 3 page number, 4
        // date, 5 time. Callers give all six, with kOff for an item left out, because the zero
        // fill is a different value from kOff.
        int i = 0;
        for (SHORT p : positions)
            info.positions[i++] = p;
        const char16_t user[] = u"Anna", owner[] = u"Anna@desk", doc[] = u"Report", date[] = u"2026/12/25",
                       time[] = u"12:30";
        // The sizes are those of the arrays, so each copy brings its terminator along.
        std::memcpy(info.userText, user, sizeof user);
        std::memcpy(info.ownerText, owner, sizeof owner);
        std::memcpy(info.documentName, doc, sizeof doc);
        std::memcpy(info.dateBlock, date, sizeof date);
        std::memcpy(info.timeBlock, time, sizeof time);
        info.pageNumber = 3;
        return info;
    }
    static std::vector<std::string> Texts() { return g_rec.Texts(); }
    HDC dc_ = nullptr;
    std::unique_ptr<DocumentSettings> settings_;
};

// The alignment word of an item that is not printed. Items that share any other word are joined
// into one text.
const SHORT kOff = -1;

// Items are taken in index order and grouped by alignment word, with " : " between the parts. In
// the last case the user and the page number share 0x101 and the document has 0x303, which gives
// "Anna : 3p" and then "Report": the groups come in the order of their first item.
TEST_F(EvtOverlay, HeaderItemsOfOneAlignmentPrintAsOneText)
{
    struct Case {
        const char *what;
        std::initializer_list<SHORT> positions;
        std::vector<std::string> texts;
    };
    const Case cases[] = {
        {"user and document joined", {0x101, kOff, 0x101, kOff, kOff, kOff}, {"Anna : Report"}},
        {"page number with its suffix", {kOff, kOff, kOff, 0x303, kOff, kOff}, {"3p"}},
        {"date and time joined", {kOff, kOff, kOff, kOff, 0x301, 0x301}, {"2026/12/25 : 12:30"}},
        {"user and computer appended", {0x101, 0x101, kOff, kOff, kOff, kOff}, {"Anna : Anna@desk"}},
        {"each alignment its own text", {0x101, kOff, 0x303, 0x101, kOff, kOff}, {"Anna : 3p", "Report"}},
    };
    for (const Case &c : cases) {
        g_rec.calls.clear();
        g_rec.Reply(PESC_GET_JOB_INFO, Job(c.positions));
        OverlayInfo overlay{};
        SetArea(overlay, 0, 0, 4000, 3000);
        EXPECT_EQ(evt_DrawAnnotation(dc_, settings_.get(), &overlay), 1) << c.what;
        EXPECT_EQ(Texts(), c.texts) << c.what;
        // Guards front(), [1] and back() below. The job information is fetched with 5006 before
        // 5008 1 opens the drawing, and 5008 0 closes it after the last text.
        ASSERT_GE(g_rec.calls.size(), 3u);
        EXPECT_EQ(g_rec.calls.front(), "5006") << c.what;
        EXPECT_EQ(g_rec.calls[1], "5008 1") << c.what;
        EXPECT_EQ(g_rec.calls.back(), "5008 0") << c.what;
    }
}

TEST_F(EvtOverlay, AnEmptyUserAndComputerTextIsNotAppended)
{
    // Appended to another item it is left out; first of its alignment it
    // prints alone, as an empty text (placed, with no glyph to draw).
    struct Case {
        std::initializer_list<SHORT> positions;
        std::vector<std::string> texts;
    };
    // The third case shows that the rule looks at the position and not at the text: the empty item
    // opens its group, so the document is appended to it with the separator and " : Report" comes
    // out.
    const Case cases[] = {
        {{0x101, 0x101, kOff, kOff, kOff, kOff}, {"Anna"}},
        {{kOff, 0x101, kOff, kOff, kOff, kOff}, {}},
        {{kOff, 0x101, 0x101, kOff, kOff, kOff}, {" : Report"}},
    };
    for (const Case &c : cases) {
        g_rec.calls.clear();
        JobInfo info = Job(c.positions);
        std::memset(info.ownerText, 0, sizeof info.ownerText);
        g_rec.Reply(PESC_GET_JOB_INFO, info);
        OverlayInfo overlay{};
        SetArea(overlay, 0, 0, 4000, 3000);
        EXPECT_EQ(evt_DrawAnnotation(dc_, settings_.get(), &overlay), 1);
        EXPECT_EQ(Texts(), c.texts);
        // The second case logs no text at all, so the count of placements is what shows that the
        // empty text was still handled.
        EXPECT_EQ(std::count_if(g_rec.calls.begin(), g_rec.calls.end(),
                                [](const std::string &call) { return call.rfind("5004 ", 0) == 0; }),
                  1) << "one text placed";
    }
}

TEST_F(EvtOverlay, JobInformationTextsEndAtTheirFields)
{
    JobInfo info = Job({kOff, 0x101, kOff, kOff, kOff, kOff});
    // The fill is by bytes, so each 16-bit unit becomes 0x7878 and no unit of the field is zero.
    std::memset(info.ownerText, 'x', sizeof info.ownerText);  // no terminator in the field
    g_rec.Reply(PESC_GET_JOB_INFO, info);
    OverlayInfo overlay{};
    SetArea(overlay, 0, 0, 4000, 3000);
    EXPECT_EQ(evt_DrawAnnotation(dc_, settings_.get(), &overlay), 1);
    ASSERT_EQ(Texts().size(), 1u);
    // One unit less than the field holds, because the last one is given up to the terminator.
    EXPECT_EQ(Texts()[0].size(), PESC_JOBINFO_OWNER_UNITS - 1) << "cut within the field, not read past it";
}

// Refuses the placement escape in both drawings. Each must answer -1, still send its closing
// escape, and leave the text alignment, the mapping mode and the save level as they were.
TEST_F(EvtOverlay, AFailedDrawingClosesItsEscapesAndRestoresTheContext)
{
    struct Case {
        const char *what;
        bool stamp;
    };
    for (const Case c : {Case{"header texts", false}, Case{"stamp", true}}) {
        g_rec.calls.clear();
        g_rec.failing.clear();
        g_rec.Fail(PESC_PLACE_OVERLAY);
        g_rec.Reply(PESC_GET_JOB_INFO, Job({0x101, kOff, kOff, kOff, kOff, kOff}));
        SetStamp(u"SECRET", 24, 700, 1, true);
        OverlayInfo overlay{};
        SetArea(overlay, 0, 0, 4000, 3000);
        // Neither value is the default, so a drawing that reset the context to defaults instead of
        // restoring it would be noticed.
        SetTextAlign(dc_, TA_BASELINE);
        SetMapMode(dc_, MM_LOMETRIC);
        // Saving and restoring at once gives the number the next SaveDC returns when nothing is
        // left on the stack. If a drawing left one state behind, the SaveDC below would answer
        // level + 1.
        int level = SaveDC(dc_);
        RestoreDC(dc_, level);
        INT answer = c.stamp ? evt_DrawStamp(dc_, settings_.get(), &overlay)
                             : evt_DrawAnnotation(dc_, settings_.get(), &overlay);
        EXPECT_EQ(answer, -1) << c.what;
        // The drawing stops at the first refused placement: no text follows it and no second tile
        // is tried.
        const std::vector<std::string> expected =
            c.stamp ? std::vector<std::string>{"5003 1", "5004 0,0 failed", "5003 0"}
                    : std::vector<std::string>{"5006", "5008 1", "5004 failed", "5008 0"};
        ASSERT_EQ(g_rec.calls.size(), expected.size()) << c.what;
        for (size_t i = 0; i < expected.size(); ++i) {
            // A placement is compared by its code and its failure mark alone, because the offset
            // of a header text depends on the measured text.
            bool placement = expected[i].rfind("5004", 0) == 0;
            if (placement) {
                EXPECT_EQ(g_rec.calls[i].rfind("5004 ", 0), 0u) << c.what;
                EXPECT_NE(g_rec.calls[i].find(" failed"), std::string::npos) << c.what;
            } else {
                EXPECT_EQ(g_rec.calls[i], expected[i]) << c.what;
            }
        }
        EXPECT_EQ(GetTextAlign(dc_), static_cast<UINT>(TA_BASELINE)) << c.what;
        EXPECT_EQ(GetMapMode(dc_), MM_LOMETRIC) << c.what;
        EXPECT_EQ(SaveDC(dc_), level) << c.what << ": no saved state left behind";
        // Takes back the state the check itself saved, and the next two lines put the defaults
        // back for the next case.
        RestoreDC(dc_, level);
        SetMapMode(dc_, MM_TEXT);
        SetTextAlign(dc_, TA_LEFT | TA_TOP);
    }
}

// Compares counts over the whole log: each tile gives one placement, one outline and one text, so
// the three must be equal, and there must be more than one.
TEST_F(EvtOverlay, ATiledFramedStampIsPlacedOncePerTileAtTheFirstTile)
{
    SetStamp(u"X", 24, 700, 1, true);
    EXPECT_EQ(evt_DrawPageOverlays(dc_, 0), 1);
    ASSERT_GE(g_rec.calls.size(), 5u);
    EXPECT_EQ(g_rec.calls[0], "5001");
    EXPECT_EQ(g_rec.calls[1], "5002");
    EXPECT_EQ(g_rec.calls[2], "5003 1");
    EXPECT_EQ(g_rec.calls.back(), "5003 0");
    size_t places = 0, texts = 0, outlines = 0;
    for (const std::string &c : g_rec.calls) {
        places += c.rfind("5004 ", 0) == 0;
        texts += c == "text X";
        outlines += c == "outline 14";  // a 200-pixel bold font: a 14-pixel pen
    }
    EXPECT_EQ(outlines, places) << "each tile's text has its rectangle";
    EXPECT_GT(places, 1u) << "a page of 4000 x 3000 pixels holds more than one tile";
    EXPECT_EQ(places, texts) << "one placement before each tile's text";
    EXPECT_EQ(g_rec.calls[3], "5004 0,0") << "the first tile's offset is none";
    // With an empty list the loop below would check nothing and pass.
    ASSERT_FALSE(g_rec.textAt.empty());
    // The tiles are moved by the offsets in the placement escapes, so the text output itself keeps
    // a single position.
    for (const auto &at : g_rec.textAt)
        EXPECT_EQ(at, g_rec.textAt.front()) << "every tile's text is drawn at the first tile";
}

TEST_F(EvtOverlay, AnItalicTextIsWiderByItsSlant)
{
    // The second tile's offset is the tile's width: the text's, plus
    // 0.2679492 times its height when italic.
    auto secondTile = [&](bool italic) {
        g_rec.calls.clear();
        SetStamp(u"Draft", 24, 400, 0, true, italic);
        EXPECT_EQ(evt_DrawPageOverlays(dc_, 0), 1);
        // The first placement that is not 0,0 is the next tile in the row. stoi stops at the
        // comma, so "5004 310,0" gives 310; the answer is 0 when there is only one tile.
        for (const std::string &c : g_rec.calls)
            if (c.rfind("5004 ", 0) == 0 && c != "5004 0,0")
                return std::stoi(c.substr(5));
        return 0;
    };
    LOGFONTW font{};
    // A negative height asks for the character height, without the internal leading: 24 * 600 / 72
    // = 200.
    font.lfHeight = -200;  // 24 points at 600 dpi
    HFONT made = CreateFontIndirectW(&font);
    HGDIOBJ old = SelectObject(dc_, made);
    RECT size{0, 0, 0, 0};
    // DT_CALCRECT measures into size without drawing, so no text is added to the log.
    DrawTextW(dc_, u"Draft", -1, &size, DT_CALCRECT | DT_NOCLIP);
    // A font cannot be deleted while it is selected, so the old one goes back in first.
    SelectObject(dc_, old);
    DeleteObject(made);
    int upright = secondTile(false), italic = secondTile(true);
    // The stamps here have no frame, so the tile is exactly as wide as the measured text.
    EXPECT_EQ(upright, size.right);
    // The slant is a fraction of a pixel off a whole number, so one pixel of rounding is allowed.
    EXPECT_NEAR(italic - upright, size.bottom * 0.2679492, 1.0);
}

TEST_F(EvtOverlay, TilesBeyondASixteenBitPlacementAreLeftOut)
{
    // A small empty circle over an area of 100000 pixels square: millions of
    // tiles, 65536 of them addressable.
    SetNumber(ITEM_DM_PRINT_QUALITY, 72);
    // SetNumber comes before SetStamp so that the queued block has the new resolution too. At 72
    // dpi the 100-point font is 100 pixels high, small beside the area.
    SetStamp(u"", 100, 400, 2, true);
    OverlayInfo overlay{};
    SetArea(overlay, 0, 0, 100000, 100000);
    ASSERT_EQ(evt_DrawStamp(dc_, settings_.get(), &overlay), 1);
    std::set<std::string> offsets;
    size_t places = 0;
    for (const std::string &c : g_rec.calls)
        if (c.rfind("5004 ", 0) == 0) {
            ++places;
            offsets.insert(c);
        }
    EXPECT_EQ(places, 65536u);
    // The set drops repeats. An offset that wrapped around in sixteen bits would come a second
    // time and make the set smaller than the count.
    EXPECT_EQ(offsets.size(), places) << "no tile is drawn twice";
}

TEST_F(EvtOverlay, AreasOfNoSizeDrawNothing)
{
    const float nan = std::nanf("");
    const float inf = INFINITY;
    // No width, no height, a width that is not a number and an endless height. NaN needs its own
    // case because every ordered comparison with it is false, so a plain test for "not above zero"
    // lets it through.
    const float areas[][4] = {{0, 0, 0, 3000}, {0, 0, 4000, 0}, {0, 0, nan, 3000}, {0, 0, 4000, inf}};
    SetStamp(u"SECRET", 24, 400, 0, false);
    for (const auto &a : areas) {
        g_rec.calls.clear();
        OverlayInfo overlay{};
        SetArea(overlay, a[0], a[1], a[2], a[3]);
        EXPECT_EQ(evt_DrawStamp(dc_, settings_.get(), &overlay), 1);
        // An area of no size is no failure: the drawing is opened and closed as usual, with no
        // placement or text between.
        EXPECT_EQ(g_rec.calls, (std::vector<std::string>{"5003 1", "5003 0"}));
    }
}

// Follows evt_DrawPageOverlays through its decisions. It asks for the overlay information, then
// for the settings if anything is to be drawn, then draws. A failed question means nothing to draw
// and answers 1, while a refused drawing answers -1 and gets no closing escape.
TEST_F(EvtOverlay, WhatTheOverlayInformationAsksFor)
{
    struct Case {
        const char *what;
        DWORD sheet, stamp, annotation;
        DWORD atEnd;
        std::set<ULONG> failing;
        INT answer;
        int extraPages;
        std::vector<std::string> escapes;  // the begin and end escapes, in order
    };
    // The sheet overlay and the page stamp are separate drawings, so asking for both opens and
    // closes the stamp twice. At the document's end the sheet stamp and the header share one extra
    // page.
    const Case cases[] = {
        {"nothing asked", 0, 0, 0, 0, {}, 1, 0, {"5001"}},
        {"no overlay information", 1, 1, 1, 0, {PESC_GET_OVERLAY_INFO}, 1, 0, {"5001 failed"}},
        {"no settings", 1, 1, 1, 0, {PESC_GET_SETTINGS_BLOCK}, 1, 0, {"5001", "5002 failed"}},
        {"stamp twice", 1, 1, 0, 0, {}, 1, 0, {"5001", "5002", "5003 1", "5003 0", "5003 1", "5003 0"}},
        {"header at the page end", 0, 0, 1, 0, {}, 1, 0, {"5001", "5002", "5006", "5008 1", "5008 0"}},
        {"header at the document end", 0, 0, 1, 1, {}, 1, 1, {"5001", "5002", "5006", "5008 1", "5008 0"}},
        {"sheet stamp and header at the end", 1, 0, 1, 1, {}, 1, 1,
         {"5001", "5002", "5003 1", "5003 0", "5006", "5008 1", "5008 0"}},
        {"stamp begin refused", 0, 1, 0, 0, {PESC_STAMP_DRAWING}, -1, 0, {"5001", "5002", "5003 1 failed"}},
    };
    // One document spans all the cases, because StartPage needs a started document.
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"Overlays";
    ASSERT_GT(StartDocW(dc_, &doc), 0);
    for (const Case &c : cases) {
        SetStamp(u"S", 24, 400, 0, false);
        OverlayInfo overlay{};
        overlay.sheetOverlay = c.sheet;
        overlay.pageStamp = c.stamp;
        overlay.annotation = c.annotation;
        SetArea(overlay, 0, 0, 4000, 3000);
        g_rec.Reply(PESC_GET_OVERLAY_INFO, overlay);
        g_rec.Reply(PESC_GET_JOB_INFO, Job({0x101, kOff, kOff, kOff, kOff, kOff}));
        g_rec.failing.clear();
        for (ULONG code : c.failing)
            g_rec.Fail(code);
        g_rec.calls.clear();
        plt_GdiHostClearLog();
        // At the document's end no page is open; the function has to start one itself for the
        // header, which the count of page starts below shows.
        if (!c.atEnd) {
            ASSERT_EQ(StartPage(dc_), 1);
        }
        EXPECT_EQ(evt_DrawPageOverlays(dc_, c.atEnd), c.answer) << c.what;
        if (!c.atEnd) {
            ASSERT_GT(EndPage(dc_), 0);
        }
        std::vector<std::string> escapes;
        // Leaves the questions and the opening and closing escapes. The stamp has no frame here,
        // so there are no outlines to filter out.
        for (const std::string &call : g_rec.calls)
            if (call.rfind("text", 0) != 0 && call.rfind("5004", 0) != 0)
                escapes.push_back(call);
        EXPECT_EQ(escapes, c.escapes) << c.what;
        int starts = 0;
        for (const std::string &line : plt_GdiHostLog())
            starts += line.rfind("DrvStartPage", 0) == 0;
        EXPECT_EQ(starts, c.atEnd ? c.extraPages : 1) << c.what;
    }
    EXPECT_GT(EndDoc(dc_), 0);
}

TEST_F(EvtOverlay, EndPageAndEndDocEventsDrawTheOverlays)
{
    // No record was made for this handle; the overlays are drawn from the device context alone.
    HANDLE printer = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(0x51));
    EXPECT_EQ(DrvDocumentEvent(printer, nullptr, DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr),
              DOCUMENTEVENT_FAILURE) << "no device context";
    EXPECT_EQ(DrvDocumentEvent(printer, nullptr, DOCUMENTEVENT_ENDDOC, 0, nullptr, 0, nullptr),
              DOCUMENTEVENT_FAILURE) << "no device context";
    g_rec.failing.clear();
        g_rec.Fail(PESC_STAMP_DRAWING);
    SetStamp(u"S", 24, 400, 0, false);
    // The drawing's failure becomes the event's answer unchanged.
    EXPECT_EQ(DrvDocumentEvent(printer, dc_, DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr), -1);
    ASSERT_FALSE(g_rec.calls.empty());
    EXPECT_EQ(g_rec.calls.front(), "5001");
    g_rec.failing.clear();
    g_rec.calls.clear();
    EXPECT_EQ(DrvDocumentEvent(printer, dc_, DOCUMENTEVENT_ENDPAGE, 0, nullptr, 0, nullptr), 1);
    EXPECT_EQ(Texts(), (std::vector<std::string>{"S"}));
}

TEST_F(EvtOverlay, FrameOutlinesOfABold24PointStampAt600Dpi)
{
    // A 200-pixel font gives a 14-pixel pen: the rectangle's corners sit 7 in.
    StampLayout layout{};
    StampSize page{4000, 3000}, box{1000, 300};
    ASSERT_EQ(utl_LayoutStamp(&page, &box, 0, 1, 0x101, &layout), 1);
    POINT points[4];
    // Half the pen lies on each side of the line, so the corners move in by 14 / 2 = 7: the far
    // one from 1000, 300 to 993, 293.
    ASSERT_EQ(evt_FrameOutline(&layout, 1, &box, 14, 0, points), 4);
    EXPECT_EQ(points[0].x, 7);
    EXPECT_EQ(points[0].y, 7);
    EXPECT_EQ(points[2].x, 993);
    EXPECT_EQ(points[2].y, 293);
    // The second frame needs just two points, the opposite corners of the box around it.
    ASSERT_EQ(evt_FrameOutline(&layout, 2, &box, 14, 0, points), 2);
    EXPECT_EQ(points[0].x, 7);
    EXPECT_EQ(points[1].y, 293);
    // A frame number without an outline gives no points.
    EXPECT_EQ(evt_FrameOutline(&layout, 3, &box, 14, 0, points), 0);
}

} // namespace
