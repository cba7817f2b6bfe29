// The Stamp tab in its own sheet, driven as a user: the document's stamp met
// against the stored stamps as the tab opens (the same, differing with OK or
// Cancel, unknown and stored, unknown at a full store), a choice in the list
// loading its stamp, Delete for the user's stamps only, the font list without
// the vertical faces and with the model's device fonts, and the preview as it
// shows on the screen: once or in a grid, grey in monochrome, lighter in the
// light colour, the page alone without a resolution, the page across when
// landscape.
#include "bas_testing.h"

#include "engine/pge.h"
#include "pages/stp.h"
#include "sto_stamp.h"
#include "utl.h"

#include "plt/fonts.h"
#include "plt/gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// The faces of the desktop: two TrueType families and the vertical form of one.
const char kFonts[] = "Arial|Arial|Regular|truetype|0|DejaVuSans.ttf\n"
                      "Arial|Arial Bold|Bold|truetype|0|DejaVuSans-Bold.ttf\n"
                      "@Arial|@Arial|Regular|truetype|0|DejaVuSans.ttf\n"
                      "MS Shell Dlg|MS Shell Dlg|Regular|truetype|0|DejaVuSansCondensed.ttf\n"
                      "MS Shell Dlg|MS Shell Dlg Bold|Bold|truetype|0|DejaVuSansCondensed-Bold.ttf\n";

// What the font list held while the sheet was open, read at a picture line.
struct FontLook {
    bool read = false;
    std::vector<std::u16string> names;  // the option texts of item 305
};
FontLook g_fontLook;

bool ReadFonts(const std::string &name, const PltPicture &picture, std::string *why)
{
    bastests::TakeLook(name, picture, why);
    HWND front = GetActiveWindow();
    HWND page = nullptr;
    for (HWND child = front ? GetWindow(front, GW_CHILD) : nullptr; child && !page;
         child = GetWindow(child, GW_HWNDNEXT))
        if (GetDlgItem(child, STP_ID_STAMP_LIST))
            page = child;
    KeyedList *cache = page ? pge_GetOptionListCache(page) : nullptr;
    MessageContext context = {};
    if (cache && pge_InitContext(&context, page, front, STP_PAGE_STAMP, 0, PGE_HANDLER_PAGE)) {
        OptionList *list = pge_FindOptionList(&context, ITEM_STAMP_FACE_NAME);
        for (INT i = 0; list && i < itm_GetOptionListCount(list); ++i)
            g_fontLook.names.push_back(list->entries[i].text ? list->entries[i].text : u"");
        g_fontLook.read = list != nullptr;
        pge_FreeMemory(context.changedIds);
    }
    return true;
}

StampRecord Stamp(const char16_t *name, const char16_t *text)
{
    StampRecord stamp;
    sto_BuildBuiltinStamp(&stamp, &STO_BUILTIN_STAMPS[0]);
    lstrcpynW(stamp.name, name, STAMP_NAME_CHARS);
    lstrcpynW(stamp.text, text, STAMP_TEXT_CHARS);
    lstrcpynW(stamp.font.lfFaceName, u"Arial", LF_FACESIZE);
    stamp.font.lfHeight = 72;
    stamp.color = RGB(0xFF, 0, 0);
    stamp.item302 = STP_FRAME_RECTANGLE;
    stamp.alignment = 0x0202;
    stamp.flag1287 = 0;
    return stamp;
}

class StampTab : public bastests::PagesFixture {
protected:
    void SetUp() override
    {
        PagesFixture::SetUp();
        ASSERT_TRUE(plt_SetFontList(kFonts));
        Install("brc5150");
        model_ = ddd_OpenSession(Printer());
        ASSERT_NE(model_, nullptr);
        g_fontLook = FontLook();
    }
    void TearDown() override
    {
        if (model_)
            ddd_CloseSession(model_);
        model_ = nullptr;
        PagesFixture::TearDown();
    }

    // The printer's document settings with the changes made to them, as a
    // document hands them to the sheet.
    std::unique_ptr<DocumentSettings> Document(const std::function<void(DocumentSettings *)> &change)
    {
        auto document = std::make_unique<DocumentSettings>();
        SettingsSession *session = ui_CreateSheetContext(Printer(), nullptr);
        EXPECT_NE(session, nullptr);
        if (!session)
            return document;
        std::memcpy(document.get(), session->current.document, sizeof(DocumentSettings));
        ui_DestroySheetContext(session);
        if (change)
            change(document.get());
        return document;
    }
    // The stamp tab's sheet over the document with the script after its
    // showing; the sheet's answer, the settings OK gave back in *out.
    // The boxes the tab shows as it opens come before its showing.
    INT Run(const DocumentSettings *document, const std::string &script, bastests::OutBlock *out,
            const std::string &opening = "")
    {
        plt_ClearMessageBoxLog();
        Script(opening + "dialog 524\n" + script);
        return stp_RunStampSheet(Owner(), Printer(), document ? &document->devmode.dm : nullptr, out->block.get());
    }
    void Store(const StampRecord &stamp)
    {
        ASSERT_EQ(sto_WriteStamp(Printer(), &stamp, model_), STAMP_OK);
    }
    // The stored stamp of the name, or one with an empty name when there is none.
    StampRecord Stored(const char16_t *name)
    {
        StampRecord stamp = {};
        if (sto_GetStamp(Printer(), name, &stamp, FALSE, model_) != STAMP_OK)
            stamp.name[0] = 0;
        return stamp;
    }
    static void SetNumber(DocumentSettings *document, WORD item, INT value)
    {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot = {};
        ASSERT_EQ(itm_GetValue(item, document, nullptr, &type, &size, &slot), 0u) << item;
        slot.raw = 0;
        std::memcpy(slot.bytes, &value, 4);
        ASSERT_EQ(itm_SetItemValue(item, document, nullptr, -1, type, &slot), 1) << item;
    }

    // Gives the stamp's font another face; 1 when it was written.
    static INT SetFace(DocumentSettings *document, const char16_t *face)
    {
        StampRecord stamp;
        if (!stp_BuildStampFromSettings(document, nullptr, &stamp))
            return 0;
        lstrcpynW(stamp.font.lfFaceName, face, LF_FACESIZE);
        return stp_LoadStampToSettings(document, nullptr, &stamp);
    }

    ModelSession *model_ = nullptr;
};

// ---- the stamp items of the settings ----

TEST_F(StampTab, StampRecordAndSettingsCarryTheNineItems)
{
    const std::u16string pair = u"\U0001F600";  // one character in two UTF-16 units
    struct Case {
        const char *name;
        std::u16string stampName;
        std::u16string keptName;
    };
    const Case cases[] = {
        {"a short name is kept", u"Mine", u"Mine"},
        {"32 characters are kept whole", std::u16string(32, u'n'), std::u16string(32, u'n')},
        {"a pair across the 32nd unit is left out whole", std::u16string(31, u'n') + pair, std::u16string(31, u'n')},
        {"a pair before it is kept", std::u16string(30, u'n') + pair, std::u16string(30, u'n') + pair},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StampRecord stamp = Stamp(u"", u"TEXT");
        // The record's name field filled to its end, as a stored record may be.
        for (size_t i = 0; i < STAMP_NAME_CHARS; ++i)
            stamp.name[i] = i < c.stampName.size() ? c.stampName[i] : 0;
        stamp.flag1287 = 1;
        stamp.flag1288 = 1;
        stamp.item300 = 8;
        stamp.item302 = STP_FRAME_CIRCLE;
        stamp.alignment = 0x0103;
        stamp.color = RGB(1, 2, 3);
        stamp.font.lfWeight = FW_BOLD;
        auto document =
            Document([&](DocumentSettings *d) { ASSERT_EQ(stp_LoadStampToSettings(d, nullptr, &stamp), 1); });
        StampRecord back;
        ASSERT_EQ(stp_BuildStampFromSettings(document.get(), nullptr, &back), 1);
        EXPECT_EQ(std::u16string(back.name), c.keptName);
        EXPECT_EQ(std::u16string(back.text), u"TEXT");
        EXPECT_EQ(back.color, RGB(1, 2, 3));
        EXPECT_EQ(back.flag1287, 1u);
        EXPECT_EQ(back.flag1288, 1u);
        EXPECT_EQ(back.item300, 8);
        EXPECT_EQ(back.item302, STP_FRAME_CIRCLE);
        EXPECT_EQ(back.alignment, 0x0103);
        EXPECT_EQ(std::u16string(back.font.lfFaceName), u"Arial");
        EXPECT_EQ(back.font.lfWeight, FW_BOLD);
        EXPECT_EQ(back.font.lfHeight, 72);
    }
    // No stamp: the new-stamp template with an empty name and text.
    auto cleared = Document([&](DocumentSettings *d) { ASSERT_EQ(stp_LoadStampToSettings(d, nullptr, nullptr), 1); });
    StampRecord back;
    ASSERT_EQ(stp_BuildStampFromSettings(cleared.get(), nullptr, &back), 1);
    StampRecord templateStamp;
    sto_BuildBuiltinStamp(&templateStamp, &STO_BUILTIN_STAMPS[0]);
    EXPECT_EQ(back.name[0], 0);
    EXPECT_EQ(back.text[0], 0);
    EXPECT_EQ(back.color, templateStamp.color);
    EXPECT_EQ(std::u16string(back.font.lfFaceName), std::u16string(templateStamp.font.lfFaceName));
}

// ---- the document's stamp against the store ----

TEST_F(StampTab, DocumentStampIsSettledWithTheStore)
{
    struct Case {
        const char *name;
        bool stored;           // "Mine" is stored with the text STORED
        const char16_t *text;  // the document's text of "Mine"
        int fill;              // stamps stored besides, to fill the store
        std::string answer;    // the script's line for the box shown
        size_t boxes;
        UINT box;                // the string the box showed (0: none)
        std::u16string kept;     // the text OK gives back (empty: the stamp cleared)
        std::u16string inStore;  // the text of "Mine" in the store afterwards (empty: none)
    };
    const Case cases[] = {
        {"the stored stamp itself asks nothing", true, u"STORED", 0, "", 0, 0, u"STORED", u"STORED"},
        {"a changed stamp, OK writes it over the stored one", true, u"CHANGED", 0, "box ok\n", 1, STP_STR_DIFFERS,
         u"CHANGED", u"CHANGED"},
        {"a changed stamp, Cancel loads the stored one", true, u"CHANGED", 0, "box cancel\n", 1, STP_STR_DIFFERS,
         u"STORED", u"STORED"},
        {"an unknown stamp is stored after telling so", false, u"NEW", 0, "box ok\n", 1, STP_STR_STORED, u"NEW",
         u"NEW"},
        {"an unknown stamp at 32 stored is cleared", false, u"NEW", MAX_STAMPS, "box ok\n", 1, STP_STR_NOT_STORED, u"",
         u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sto_DeleteStamp(Printer(), u"Mine", model_);
        for (int i = 0; i < MAX_STAMPS; ++i)
            sto_DeleteStamp(Printer(), (u"Filler " + brtest::W(std::to_string(i))).c_str(), model_);
        // The store takes stamps until it is full.
        for (int i = 0; i < c.fill; ++i) {
            StampRecord filler = Stamp((u"Filler " + brtest::W(std::to_string(i))).c_str(), u"F");
            if (sto_WriteStamp(Printer(), &filler, model_) != STAMP_OK)
                break;
        }
        if (c.fill) {
            ASSERT_EQ(sto_CanAddStamp(Printer(), u"Mine", model_), STAMP_LIST_FULL);
        }
        if (c.stored)
            Store(Stamp(u"Mine", u"STORED"));
        StampRecord document = Stamp(u"Mine", c.text);
        auto settings =
            Document([&](DocumentSettings *d) { ASSERT_EQ(stp_LoadStampToSettings(d, nullptr, &document), 1); });
        bastests::OutBlock out;
        EXPECT_EQ(Run(settings.get(), "ok\n", &out, c.answer), 1);
        std::vector<std::u16string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), c.boxes);
        if (c.box) {
            WCHAR text[512] = {};
            utl_LoadResourceString(c.box, text, 512);
            std::u16string expected = text;
            size_t at = expected.find(u"%1s");
            if (at != std::u16string::npos)
                expected.replace(at, 3, u"Mine");
            EXPECT_EQ(boxes[0], expected);
        }
        EXPECT_EQ(out.Text(ITEM_STAMP_TEXT), c.kept);
        EXPECT_EQ(out.Text(ITEM_STAMP_NAME), c.kept.empty() ? u"" : u"Mine");
        EXPECT_EQ(std::u16string(Stored(u"Mine").text), c.inStore);
    }
}

// ---- the list and Delete ----

TEST_F(StampTab, ChoosingAStampLoadsItFromTheStore)
{
    Store(Stamp(u"Mine", u"MY TEXT"));
    bastests::OutBlock out;
    ASSERT_EQ(Run(nullptr, "select 1361 Mine\nok\n", &out), 1);
    EXPECT_EQ(out.Text(ITEM_STAMP_NAME), u"Mine");
    EXPECT_EQ(out.Text(ITEM_STAMP_TEXT), u"MY TEXT");
    EXPECT_EQ(out.Value(ITEM_STAMP_COLOR, ITEM_TYPE_DWORD), RGB(0xFF, 0, 0));
    ASSERT_EQ(Run(nullptr, "select 1361 Mine\nselect 1361 #0\nok\n", &out), 1);
    EXPECT_EQ(out.Text(ITEM_STAMP_NAME), u"") << "None loads the empty template";
    EXPECT_EQ(out.Text(ITEM_STAMP_TEXT), u"");
}

TEST_F(StampTab, DeleteTakesOnlyTheUsersStamps)
{
    WCHAR builtin[STAMP_NAME_CHARS] = {};
    utl_LoadResourceString(STO_BUILTIN_STAMPS[2].nameId, builtin, STAMP_NAME_CHARS);
    struct Case {
        const char *name;
        std::u16string chosen;
        std::string answer;
        size_t boxes;
        bool gone;
    };
    const Case cases[] = {
        {"a built-in stamp is kept without a word", builtin, "", 0, false},
        {"the user's stamp, Cancel keeps it", u"Mine", "box cancel\n", 1, false},
        {"the user's stamp, OK deletes it", u"Mine", "box ok\n", 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Store(Stamp(u"Mine", u"MINE"));
        bastests::OutBlock out;
        ASSERT_EQ(Run(nullptr, "select 1361 " + brtest::U8(c.chosen) + "\nclick 1360\n" + c.answer + "ok\n", &out), 1);
        EXPECT_EQ(Boxes().size(), c.boxes);
        if (c.boxes) {
            WCHAR text[256] = {};
            utl_LoadResourceString(STP_STR_DELETE, text, 256);
            EXPECT_EQ(Boxes()[0], std::u16string(text));
        }
        EXPECT_EQ(Stored(u"Mine").name[0] == 0, c.gone);
        EXPECT_EQ(out.Text(ITEM_STAMP_NAME), c.gone ? u"" : c.chosen) << "a deleted stamp leaves no stamp chosen";
        EXPECT_TRUE(Stored(builtin).name[0]) << "the built-in stamps stay";
    }
}

TEST_F(StampTab, ButtonsOpenTheirPages)
{
    struct Case {
        const char *name;
        std::string action;
        int templateId;
    };
    const Case cases[] = {
        {"New opens the editor", "click 1358", STP_TEMPLATE_EDITOR},
        {"Edit opens the editor", "select 1361 #2\nclick 1359", STP_TEMPLATE_EDITOR},
        {"a double click in the list presses Edit", "dblclick 1361 #2", STP_TEMPLATE_EDITOR},
        {"the header-and-footer button opens its dialog", "click 1091", STP_TEMPLATE_ANNOTATION},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        plt_ClearDesktopLog();
        bastests::OutBlock out;
        ASSERT_EQ(Run(nullptr, c.action + "\ndialog " + std::to_string(c.templateId) + "\nclick 1091\ncancel\n", &out),
                  0);
        bool shown = false;
        for (const PltDesktopEvent &e : plt_DesktopLog())
            shown = shown || (e.kind == "dialog" && e.id == c.templateId && e.text == "ended");
        EXPECT_TRUE(shown);
    }
}

// ---- the font list ----

TEST_F(StampTab, FontListHasNoVerticalFacesAndTheDeviceFonts)
{
    plt_SetPictureWriter(ReadFonts);
    bastests::OutBlock out;
    ASSERT_EQ(Run(nullptr, "picture fonts\ncancel\n", &out), 0);
    ASSERT_TRUE(g_fontLook.read) << "the tab holds the option list of item 305 while it is active";
    const auto &names = g_fontLook.names;
    EXPECT_NE(std::find(names.begin(), names.end(), u"Arial"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), u"MS Shell Dlg"), names.end());
    EXPECT_EQ(std::find(names.begin(), names.end(), u"@Arial"), names.end()) << "vertical faces are left out";
    // The model's device fonts follow the desktop's families, each once.
    LPWSTR pairs = utl_BuildFontSubstTable(model_);
    std::vector<std::u16string> device;
    for (LPCWSTR p = pairs; p && *p;) {
        p += lstrlenW(p) + 1;
        if (std::find(device.begin(), device.end(), std::u16string(p)) == device.end())
            device.push_back(p);
        p += lstrlenW(p) + 1;
    }
    GlobalFree(pairs);
    ASSERT_FALSE(device.empty()) << "the sample has device fonts";
    for (const std::u16string &font : device) {
        EXPECT_EQ(std::count(names.begin(), names.end(), font), 1) << brtest::U8(font);
        EXPECT_GT(std::find(names.begin(), names.end(), font) - names.begin(),
                  std::find(names.begin(), names.end(), u"Arial") - names.begin());
    }
}

// ---- the preview ----

// The preview control's page box in a picture taken of the sheet, and what
// is painted on it.
struct PreviewPixels {
    INT stamp = 0;                     // neither white nor the page's black edge
    bool grey = true;                  // every stamp pixel grey
    BYTE darkest = 0xFF;               // the darkest channel of any stamp pixel
    LONG firstRow = -1, lastRow = -1;  // the rows the stamp spans
    INT quarters[4] = {};
    INT pageWidth = 0;  // the white run across the middle of the control
    INT pageHeight = 0;
};

PreviewPixels Measure(const bastests::Look &look, bool landscape)
{
    PreviewPixels m;
    auto place = look.controls.find(STP_ID_TAB_PREVIEW);
    if (place == look.controls.end())
        return m;
    StampPreviewPage page;
    stp_PreviewPageBox(landscape, &page);
    const LONG left = place->second.place.left + page.box.left, top = place->second.place.top + page.box.top;
    const LONG right = left + page.box.right, bottom = top + page.box.bottom;
    const PltPicture &p = look.picture;
    auto pixel = [&](LONG x, LONG y) -> DWORD {
        if (x < 0 || y < 0 || x >= (LONG)p.width || y >= (LONG)p.height)
            return 0;
        const BYTE *at = &p.rgb[((size_t)y * p.width + (size_t)x) * 3];
        return (DWORD)at[0] << 16 | (DWORD)at[1] << 8 | at[2];
    };
    // The page's white, along a row and a column near its top left corner.
    for (LONG x = left - 5; x < right + 5; ++x)
        m.pageWidth += pixel(x, top + 2) == 0xFFFFFF;
    for (LONG y = top - 5; y < bottom + 5; ++y)
        m.pageHeight += pixel(left + 2, y) == 0xFFFFFF;
    const LONG midX = (left + right) / 2, midY = (top + bottom) / 2;
    for (LONG y = top + 1; y < bottom - 1; ++y)
        for (LONG x = left + 1; x < right - 1; ++x) {
            DWORD c = pixel(x, y);
            if (c == 0xFFFFFF)
                continue;
            BYTE r = (BYTE)(c >> 16), g = (BYTE)(c >> 8), b = (BYTE)c;
            ++m.stamp;
            m.grey = m.grey && r == g && g == b;
            m.darkest = std::min({m.darkest, r, g, b});
            if (m.firstRow < 0)
                m.firstRow = y;
            m.lastRow = y;
            m.quarters[(y >= midY ? 2 : 0) + (x >= midX ? 1 : 0)]++;
        }
    return m;
}

TEST_F(StampTab, PreviewDrawsTheStampAsItWillPrint)
{
    struct Case {
        const char *name;
        std::function<void(DocumentSettings *)> change;
        std::function<void(const PreviewPixels &)> check;
        bool landscape = false;
    };
    const Case cases[] = {
        {"a stamp at 600 dpi shows once, in colour", [](DocumentSettings *) {},
         [](const PreviewPixels &m) {
             EXPECT_GT(m.stamp, 0);
             EXPECT_FALSE(m.grey);
             EXPECT_LT(m.darkest, 0x80) << "the stamp colour itself";
             for (INT q : m.quarters)
                 EXPECT_GT(q, 0) << "centred on the page";
         }},
        // Without a frame the rows are the letters' own: about 13 pixels of character
        // height for 72 points at 600 dpi, the 4-pixel floor for 4 points.
        {"72 points are about 13 pixels high", [](DocumentSettings *d) { SetNumber(d, ITEM_STAMP_FRAME, 0); },
         [](const PreviewPixels &m) {
             EXPECT_GE(m.lastRow - m.firstRow + 1, 8);
             EXPECT_LE(m.lastRow - m.firstRow + 1, 13);
         }},
        {"4 points keep the 4-pixel floor",
         [](DocumentSettings *d) {
             SetNumber(d, ITEM_STAMP_FRAME, 0);
             SetNumber(d, ITEM_STAMP_FONT_HEIGHT, 4);
         },
         [](const PreviewPixels &m) {
             EXPECT_GT(m.stamp, 0);
             EXPECT_LE(m.lastRow - m.firstRow + 1, 4);
         }},
        {"repeat draws a grid over the whole page", [](DocumentSettings *d) { SetNumber(d, ITEM_STAMP_REPEAT, 1); },
         [](const PreviewPixels &m) {
             for (INT q : m.quarters)
                 EXPECT_GT(q, 0);
         }},
        {"monochrome draws it grey", [](DocumentSettings *d) { SetNumber(d, ITEM_COLOR_MODE, 1); },
         [](const PreviewPixels &m) {
             EXPECT_GT(m.stamp, 0);
             EXPECT_TRUE(m.grey);
         }},
        {"the light colour draws the lightened entry", [](DocumentSettings *d) { SetNumber(d, ITEM_STAMP_LIGHT, 1); },
         [](const PreviewPixels &m) {
             EXPECT_GT(m.stamp, 0);
             EXPECT_GE(m.darkest, 0x80);
         }},
        {"a face not in the font list shows the page alone",
         [](DocumentSettings *d) { ASSERT_EQ(SetFace(d, u"@Arial"), 1); },
         [](const PreviewPixels &m) {
             EXPECT_EQ(m.stamp, 0);
             EXPECT_EQ(m.pageHeight, 151 - 2);
         }},
        {"portrait stands the page upright at 7, 42", [](DocumentSettings *) {},
         [](const PreviewPixels &m) {
             EXPECT_EQ(m.pageWidth, 106 - 2);
             EXPECT_EQ(m.pageHeight, 151 - 2);
         }},
        {"landscape lays the page across at 42, 7",
         [](DocumentSettings *d) { SetNumber(d, ITEM_DM_ORIENTATION, DMORIENT_LANDSCAPE); },
         [](const PreviewPixels &m) {
             EXPECT_GT(m.stamp, 0);
             EXPECT_EQ(m.pageWidth, 151 - 2);
             EXPECT_EQ(m.pageHeight, 106 - 2);
         },
         true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        StampRecord stamp = Stamp(u"Mine", u"DRAFT");
        Store(stamp);
        auto document = Document([&](DocumentSettings *d) {
            ASSERT_EQ(stp_LoadStampToSettings(d, nullptr, &stamp), 1);
            SetNumber(d, ITEM_DM_PRINT_QUALITY, 600);
            c.change(d);
        });
        bastests::g_looks.clear();
        bastests::OutBlock out;
        // Fonts are left out: the stand-in's device contexts hold no font of their own
        // to select back, so a font once selected into one stays held.
        const PltGdiKind kinds[] = {PLT_GDI_BITMAP, PLT_GDI_PALETTE, PLT_GDI_PEN,
                                    PLT_GDI_BRUSH,  PLT_GDI_REGION,  PLT_GDI_MEMORY_DC};
        std::vector<size_t> before;
        for (PltGdiKind kind : kinds)
            before.push_back(plt_GdiObjectCount(kind));
        ASSERT_EQ(Run(document.get(), "picture preview\ncancel\n", &out), 0);
        for (size_t k = 0; k < before.size(); ++k)
            EXPECT_EQ(plt_GdiObjectCount(kinds[k]), before[k]) << "GDI objects of kind " << kinds[k] << " are released";
        ASSERT_EQ(bastests::g_looks.count("preview"), 1u);
        c.check(Measure(bastests::g_looks["preview"], c.landscape));
    }
}

}  // namespace
