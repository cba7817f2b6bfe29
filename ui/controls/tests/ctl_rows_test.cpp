// Row bodies pages share: the icon of the current value at activation and
// refresh, and the resolution that follows the print mode.
#include "controls/ctl_helpers.h"

#include "engine/pge_sheets.h"
#include "engine/tests/pge_sheet_testing.h"

#include <prsht.h>

namespace {

using namespace sheettest;

// A 32 x 32 icon of 4 bits a pixel as a resource holds it: the header with the
// height doubled, the colours, the pixel rows and the mask rows.
std::vector<BYTE> Icon()
{
    std::vector<BYTE> b;
    auto put32 = [&](DWORD v) {
        for (int i = 0; i < 4; ++i)
            b.push_back((BYTE)(v >> (8 * i)));
    };
    put32(40), put32(32), put32(64);
    b.push_back(1), b.push_back(0), b.push_back(4), b.push_back(0);
    for (int i = 0; i < 6; ++i)
        put32(0);
    for (int c = 0; c < 16; ++c)
        put32((DWORD)c * 0x111111u);
    b.insert(b.end(), 16 * 32, 0x12);
    b.insert(b.end(), 4 * 32, 0x00);
    return b;
}

const WORD kIcon = 600;
const WORD kIconPage = 703;
const INT kIconControl = 1200;
const RowItem kIconItems[] = {{ITEM_DM_DUPLEX, PGE_PASS_ACTIVATE}};
const ControlRow kIconRow = {kIconControl, 1, kIconItems, PGE_KIND_ICON, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr};

// What the icon callback was asked and answers.
struct IconAsk {
    std::vector<std::pair<WORD, INT>> asked;  // item, control
    INT answer = 0;
    INT icon = kIcon;
} g_ask;

INT AskIcon(MessageContext *context, WORD item, INT controlId, INT *iconId)
{
    (void)context;
    g_ask.asked.push_back({item, controlId});
    *iconId = g_ask.icon;
    return g_ask.answer;
}

class CtlRows : public SheetFixture {};

TEST_F(CtlRows, TheIconOfTheCurrentValueShowsAtActivationAndRefresh)
{
    PltDialogLayout d;
    d.style = WS_POPUP | WS_CAPTION;
    d.cx = 100;
    d.cy = 60;
    d.controls.push_back({u"Static", WS_CHILD | WS_VISIBLE | SS_ICON, 0, 5, 5, 20, 20, (WORD)kIconControl, u"", 0});
    std::vector<BYTE> layout = plt_WriteDialogTemplate(d);
    WriteResources({}, {{kIconPage, layout}}, {{kIcon, Icon()}});
    HICON shown = LoadIconW((HINSTANCE)utl_ResourceModule(), MAKEINTRESOURCEW(kIcon));
    ASSERT_NE(shown, nullptr);
    struct Case {
        UINT message;
        UINT code;   // of the notification for WM_NOTIFY
        INT answer;  // of the callback
        bool asked, set;
    };
    const Case cases[] = {
        {WM_NOTIFY, PSN_SETACTIVE, 0, true, true},
        {PGE_MSG_REFRESH, 0, 0, true, true},
        {PGE_MSG_REFRESH, 0, 1, true, false},  // the callback has no icon
        {WM_NOTIFY, PSN_KILLACTIVE, 0, false, false},
        {WM_INITDIALOG, 0, 0, false, false},
        {WM_COMMAND, 0, 0, false, false},
    };
    // The page with the icon static, from the resource module.
    std::vector<std::pair<bool, bool>> seen;
    SettingsCopy start = session_.current;
    SettingsSession *session = pge_CreateSession(Owner(), &sheet_, &start, nullptr);
    ASSERT_NE(session, nullptr);
    DialogBody() = [&](HWND page) {
        // The page binds its row, as the engine binds a page's rows.
        ASSERT_EQ(pge_BindControl(page, &kIconRow, session->bindingPair->bindings), 0);
        for (const Case &c : cases) {
            SendDlgItemMessageW(page, kIconControl, STM_SETICON, 0, 0);
            g_ask = IconAsk{};
            g_ask.answer = c.answer;
            MessageContext context = Context(page);
            NMHDR header = {page, 0, c.code};
            EXPECT_EQ(ctl_IconItemHandler(&context, c.message, 0, c.message == WM_NOTIFY ? (LPARAM)&header : 0,
                                          &kIconRow, AskIcon),
                      0);
            HICON now = (HICON)SendDlgItemMessageW(page, kIconControl, STM_GETICON, 0, 0);
            seen.push_back({!g_ask.asked.empty(), now == shown});
            if (!g_ask.asked.empty()) {
                EXPECT_EQ(g_ask.asked[0].first, ITEM_DM_DUPLEX) << "a one-item row's current item";
                EXPECT_EQ(g_ask.asked[0].second, kIconControl);
            }
        }
        EXPECT_EQ(ctl_IconItemHandler(nullptr, PGE_MSG_REFRESH, 0, 0, &kIconRow, nullptr), 0);
        pge_UnbindControl(page, kIconControl, session->bindingPair->bindings);
    };
    Script("dialog 703\n");
    EXPECT_EQ(DialogBoxParamW((HINSTANCE)utl_ResourceModule(), MAKEINTRESOURCEW(kIconPage), Owner(), BodyDialog,
                              (LPARAM)session),
              IDOK);
    DialogBody() = nullptr;
    pge_DestroySession(&session);
    ASSERT_EQ(seen.size(), 6u);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, cases[i].asked) << i;
        EXPECT_EQ(seen[i].second, cases[i].set) << i;
    }
}

TEST_F(CtlRows, TheResolutionFollowsThePrintModeWhenTheModelCouplesThem)
{
    OpenModel(BaseModel());
    const DWORD kCoupled = 0x80000;
    struct Case {
        bool coupled;
        WORD changed;
        INT colourSetting, printMode;
        SHORT dpi;  // of both resolution settings afterwards (starting at 150)
    };
    const Case cases[] = {
        {true, ITEM_COLOR_SETTING, 257, 0, 300},  // print mode 0 after a change of 271
        {true, ITEM_COLOR_SETTING, 257, 1, 150},
        {true, ITEM_DM_PAPER_SIZE, 257, 1, 600},
        {true, ITEM_DM_PAPER_SIZE, 776, 0, 600},
        {true, ITEM_DM_PAPER_SIZE, 264, 0, 300},
        {true, ITEM_DM_PAPER_SIZE, 5, 0, 150},  // other values leave it
        {false, ITEM_COLOR_SETTING, 257, 0, 150},
        {false, ITEM_DM_PAPER_SIZE, 264, 0, 150},
    };
    RunInDialog([&](HWND page) {
        for (const Case &c : cases) {
            sheet_.modelOptions.words[0] = c.coupled ? kCoupled : 0;
            Set(ITEM_COLOR_SETTING, c.colourSetting);
            Set(ITEM_PRINT_MODE, c.printMode);
            Set(ITEM_DM_PRINT_QUALITY, 150);
            Set(ITEM_DM_Y_RESOLUTION, 150);
            MessageContext context = Context(page);
            EXPECT_EQ(ctl_CoupleResolution(&context, c.changed), 1u) << c.changed << "/" << c.colourSetting;
            EXPECT_EQ(Get(ITEM_DM_PRINT_QUALITY), c.dpi) << c.changed << "/" << c.colourSetting;
            EXPECT_EQ(Get(ITEM_DM_Y_RESOLUTION), c.dpi) << c.changed << "/" << c.colourSetting;
        }
        MessageContext lost = Context(nullptr);
        EXPECT_EQ(ctl_CoupleResolution(&lost, ITEM_COLOR_SETTING), 0u) << "no page, no sheet";
    });
}

}  // namespace
