// The kinds that show texts and icons on the fixture page: a static of the
// option's text, of a resource string and of the state only, the second
// text of an entry, and the icon static with its own painting.
#include "ctl_kinds_testing.h"

#include <gtest/gtest.h>

namespace {

using namespace ctltest;

const RowItem kTrayItem[] = {{ITEM_PAPER_TRAY, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
const RowItem kOrderItem[] = {{ITEM_PAGE_ORDER, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
const DWORD kTrayIds[] = {brtest::ID_RADIO_A, brtest::ID_RADIO_B};
const RadioSpec kTrayRadio = {2, kTrayIds};
const TextSpec kOptionText = {PGE_TEXT_MODE_OPTION, 0, {0, 0}};
const TextSpec kStringText = {PGE_TEXT_MODE_STRING, 461, {0, 0}};
const TextSpec kStateText = {PGE_TEXT_MODE_STATE, 461, {0, 0}};
const StaticTextSpec kEntryAlone = {PGE_NONE};
const IconSpec kPaintedIcon = {1, 1, 0, 0};

class CtlTexts : public KindFixture {
protected:
    void SetUp() override
    {
        KindFixture::SetUp();
        if (HasFatalFailure())
            return;
        Start(ITEM_PAGE_ORDER, ITEM_TYPE_BYTE, 1);
        for (DWORD id : kTrayIds)
            Row(id, kTrayItem, 1, PGE_KIND_RADIO, &kTrayRadio);
        Row(brtest::ID_LABEL, kTrayItem, 1, PGE_KIND_TEXT, &kOptionText);
        Row(ID_ROW_LABEL, nullptr, 0, PGE_KIND_TEXT, &kStringText);
        Row(ID_STATE, kTrayItem, 1, PGE_KIND_TEXT, &kStateText);
        Row(ID_ENTRY, kTrayItem, 1, PGE_KIND_ENTRY_TEXT, &kEntryAlone);
        Row(ID_ICON, kOrderItem, 1, PGE_KIND_ICON, &kPaintedIcon);
        plt_ClearDesktopLog();
    }
};

TEST_F(CtlTexts, StaticsShowTheOptionTheStringOrNothingAndTheTextAfterTheLastReturn)
{
    PltDialogLayout layout = Layout();
    for (PltDialogControl &c : layout.controls)
        if (c.id == ID_STATE)
            c.text = u"kept";
    OpenKindPage(PGE_UNIT_MM, &layout);
    EXPECT_EQ(Text(brtest::ID_LABEL), u"Auto");
    EXPECT_EQ(Text(ID_ROW_LABEL), u"in");
    EXPECT_EQ(Text(ID_STATE), u"kept") << "the state-only mode sets no text";
    EXPECT_EQ(Text(ID_ENTRY), u"") << "an option text without a return empties the static";
    Act("check " + std::to_string(brtest::ID_RADIO_B));
    EXPECT_EQ(Current(ITEM_PAPER_TRAY), 1);
    EXPECT_EQ(Text(brtest::ID_LABEL), u"Upper\rFirst tray\rTop");
    EXPECT_EQ(Text(ID_ENTRY), u"Top");
    EXPECT_EQ(Text(ID_STATE), u"kept");
    EXPECT_TRUE(Trouble().empty());
}

TEST_F(CtlTexts, TheIconStaticPaintsItselfOnceSubclassedAndGivesItsProcedureBack)
{
    PltDialogLayout layout = Layout();
    layout.style = WS_POPUP | WS_VISIBLE;
    OpenKindPage(PGE_UNIT_MM, &layout);
    HWND icon = Control(ID_ICON);
    RECT client = {};
    GetClientRect(icon, &client);
    EXPECT_EQ(client.right, GetSystemMetrics(SM_CXICON)) << "sized to an icon";
    EXPECT_EQ(client.bottom, GetSystemMetrics(SM_CYICON));
    // The page's code asks the row for its kind data with the control's id.
    const void *data = nullptr;
    SendMessageW(window_, PGE_MSG_CONTROL_A, ID_ICON, (LPARAM)&data);
    EXPECT_EQ(data, &kPaintedIcon);
    // Its painting fills the icon's place with the button face.
    PltPicture picture;
    std::string why;
    ASSERT_TRUE(plt_PaintWindow(window_, &picture, &why)) << why;
    RECT page = {}, place = {};
    GetWindowRect(window_, &page);
    GetWindowRect(icon, &place);
    size_t at = ((size_t)(place.top - page.top + 2) * picture.width + (size_t)(place.left - page.left + 2)) * 3;
    COLORREF face = GetSysColor(COLOR_BTNFACE);
    EXPECT_EQ(RGB(picture.rgb[at], picture.rgb[at + 1], picture.rgb[at + 2]), face);
    WNDPROC painted = (WNDPROC)GetWindowLongPtrW(icon, GWLP_WNDPROC);
    // A second activation does not subclass it again; Cancel gives its own procedure back.
    Notify(PSN_SETACTIVE);
    EXPECT_EQ((WNDPROC)GetWindowLongPtrW(icon, GWLP_WNDPROC), painted);
    Notify(PSN_RESET);
    EXPECT_NE((WNDPROC)GetWindowLongPtrW(icon, GWLP_WNDPROC), painted);
    EXPECT_EQ(pge_FindControlData(2, window_, ID_ICON, icon), nullptr);
}

} // namespace
