// The kind table: every kind with a default handler finds its own, the
// others none.
#include "controls/ctl.h"

#include <gtest/gtest.h>

namespace {

TEST(CtlKinds, EachKindFindsItsDefaultHandlerAndOthersNone)
{
    struct Case {
        WORD kind;
        RowHandler handler;
    };
    const Case cases[] = {
        {PGE_KIND_NONE, nullptr},
        {PGE_KIND_COMBO, ctl_ComboHandler},
        {PGE_KIND_LIST, ctl_ListHandler},
        {PGE_KIND_CUSTOM, nullptr},
        {PGE_KIND_EDIT, ctl_EditHandler},
        {PGE_KIND_RADIO, ctl_RadioGroupHandler},
        {PGE_KIND_BUTTON, ctl_PushButtonHandler},
        {PGE_KIND_CHECK, ctl_CheckBoxHandler},
        {PGE_KIND_SCROLL, ctl_ScrollBarHandler},
        {PGE_KIND_UPDOWN, ctl_UpDownHandler},
        {PGE_KIND_TEXT, ctl_TextHandler},
        {PGE_KIND_ENTRY_TEXT, ctl_StaticTextHandler},
        {PGE_KIND_TRACKBAR, ctl_TrackbarHandler},
        {PGE_KIND_ICON, ctl_IconDisplayHandler},
        {PGE_KIND_STATE, ctl_StateOnlyHandler},
        {15, nullptr},
        {0xFFFF, nullptr},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ctl_GetKindHandler(c.kind), c.handler) << c.kind;
    // Thirteen rows with a handler and the end row without one.
    EXPECT_EQ(ControlKindTable[CTL_KIND_ROWS].handler, nullptr);
    for (INT i = 0; i < CTL_KIND_ROWS; ++i)
        EXPECT_NE(ControlKindTable[i].handler, nullptr) << i;
}

} // namespace
