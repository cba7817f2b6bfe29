// A fixture page of the control kinds: the choice model of the engine's
// tests with a few more settings and rules, and a page of the user
// stand-in's sample dialog (a control of every built-in kind) with a scroll
// bar, statics and a millimetre and inch pair added. The page runs on the
// engine's own procedure, so that every message reaches the kinds' default
// handlers as it does on a sheet; tests act on it as a user would.
#pragma once

#include "engine/tests/pge_choice_testing.h"

#include "controls/ctl.h"
#include "engine/pge_dispatch.h"
#include "user_dialog_testing.h"

#include <commctrl.h>
#include <prsht.h>

namespace ctltest {

using namespace pgetest;

// Controls of the page: the sample dialog's and these.
enum : WORD {
    ID_SCROLL = 1014,     // horizontal scroll bar
    ID_ICON = 1015,       // icon static
    ID_ENTRY = 1016,      // static showing an entry's second text
    ID_STATE = 1017,      // static of a state-only row
    ID_RANGE = 1019,      // range label of a length
    ID_UNIT = 1020,       // unit label
    ID_MM = 1021,         // millimetre and inch radio pair
    ID_INCH = 1022,
    ID_ROW_LABEL = 1023,  // the label of a row
};

// Option ids and rules the kinds' tests add to the model.
inline constexpr WORD kRuleCollateRefused = 4;  // collation on is refused with the manual feed
inline constexpr WORD kRuleThirdHidden = 5;     // the third page order is hidden on A4
inline constexpr WORD kRuleDuplexState = 6;     // duplex takes a state on Letter paper
inline constexpr WORD kRuleShiftReadOnly = 7;   // the horizontal shift is read-only on A4

// Strings the kinds show besides the choice fixture's.
inline std::map<UINT, std::u16string> KindStrings()
{
    std::map<UINT, std::u16string> strings = kStrings;
    strings[460] = u"mm";
    strings[461] = u"in";
    strings[466] = u":";
    strings[730] = u" (%1s - %2s %3s)";
    strings[5188] = u"&";
    strings[9219] = u"30,39";        // the digits a number field takes
    strings[9233] = u"82,4F,82,58";  // and their full-width forms
    return strings;
}

// A rule of list 7 on an option: code when the condition item holds the value.
inline MbdRule StateRule(WORD item, const MbdValue &value, WORD code, WORD conditionItem,
                         const MbdValue &conditionValue)
{
    MbdRule rule;
    rule.subject = MbdCondition{0, 0, item, value, 0};
    rule.flags = code;
    rule.text = mbd_Text("state");
    rule.conditions = {MbdCondition{0, 1, conditionItem, conditionValue, 3}};
    return rule;
}

class KindFixture : public ChoiceFixture {
protected:
    std::map<UINT, std::u16string> Strings() override { return KindStrings(); }

    // Collation on and off, three page orders and a vertical image shift of
    // -50..50 tenths of a millimetre, with the rules
    // of the kinds' edge cases; duplex gets the state the test asks for on Letter.
    void Customise(MbdModel &m) override
    {
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_DM_COLLATE, Feature("Collate", 2, {191, 192}));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 191, Choice("On", mbd_Short(1), {kRuleCollateRefused}));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 192, Choice("Off", mbd_Short(0)));
        mbd_Add(m, DDD_T_RULE7, kRuleCollateRefused,
                StateRule(ITEM_DM_COLLATE, mbd_Short(1), 2, ITEM_DM_DEFAULT_SOURCE, mbd_Short(4)));
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_PAGE_ORDER, Feature("Order", 2, {201, 202, 203}));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 201, Choice("First", mbd_ByteValue(1)));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 202, Choice("Second", mbd_ByteValue(2)));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 203, Choice("Third", mbd_ByteValue(3), {kRuleThirdHidden}));
        mbd_Add(m, DDD_T_RULE7, kRuleThirdHidden,
                StateRule(ITEM_PAGE_ORDER, mbd_ByteValue(3), PGE_STATE_HIDDEN, ITEM_DM_PAPER_SIZE, mbd_Short(9)));
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_IMAGE_SHIFT_Y, Feature("ShiftY", 4, {211, 212}, 0));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 211, Choice("", mbd_Long(-50)));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 212, Choice("", mbd_Long(50)));
        // Trays whose texts carry a second text after a carriage return.
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_PAPER_TRAY, Feature("Tray", 2, {231, 232}));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 231, Choice("Auto", mbd_Short(0)));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 232, Choice("Upper\rFirst tray\rTop", mbd_Short(1)));
        // Rules are found by their place in the model's rule table, so both are
        // always there; a test's options put them on their features.
        mbd_Add(m, DDD_T_RULE7, kRuleDuplexState,
                StateRule(ITEM_DM_DUPLEX, mbd_Short(1), duplexCode_, ITEM_DM_PAPER_SIZE, mbd_Short(1)));
        mbd_Add(m, DDD_T_RULE7, kRuleShiftReadOnly,
                StateRule(ITEM_IMAGE_SHIFT_X, mbd_Short(0), CTL_STATE_READ_ONLY, ITEM_DM_PAPER_SIZE, mbd_Short(9)));
        for (MbdRecordEntry &entry : m.records) {
            if (entry.type != DDD_T_DOCUMENT_FEATURE)
                continue;
            // Duplex off (its only value on Letter paper) takes the state there.
            if (entry.id == ITEM_DM_DUPLEX && duplexCode_)
                std::get<MbdFeature>(entry.body).ruleList7.push_back(kRuleDuplexState);
            // The horizontal shift at 0 shows read-only on A4 paper.
            if (entry.id == ITEM_IMAGE_SHIFT_X && readOnlyShift_)
                std::get<MbdFeature>(entry.body).ruleList7.push_back(kRuleShiftReadOnly);
        }
    }

    // A starting value of the sheet's settings, set before the page opens.
    void Start(WORD item, WORD type, ULONGLONG value)
    {
        ASSERT_EQ(itm_SetTypedValue(start_.document, start_.device, item, type, value), 0) << item;
    }

    // A row of the page (its items and kind data must outlive the page).
    void Row(DWORD control, const RowItem *items, INT count, SHORT kind, const void *kindData = nullptr,
             RowHandler handler = nullptr, INT label = PGE_NONE, const RowFlags *flags = nullptr)
    {
        ControlRow row = {control, count, items, kind, handler, kindData, label, PGE_NONE, flags};
        rows_.push_back(row);
    }

    // The sample dialog with the controls it lacks; a test may change it first.
    PltDialogLayout Layout()
    {
        using brtest::Control;
        PltDialogLayout d = brtest::SampleDialog();
        d.style = DS_CONTROL | WS_CHILD | WS_VISIBLE;
        d.controls.push_back(Control(u"ScrollBar", ID_SCROLL, SBS_HORZ, 60, 115, 100, 10));
        d.controls.push_back(Control(u"Static", ID_ICON, SS_ICON, 170, 95, 20, 20));
        d.controls.push_back(Control(u"Static", ID_ENTRY, SS_LEFT, 7, 130, 150, 8));
        d.controls.push_back(Control(u"Static", ID_STATE, SS_LEFT, 7, 140, 10, 8));
        d.controls.push_back(Control(u"Static", ID_RANGE, SS_LEFT, 20, 140, 150, 8));
        d.controls.push_back(Control(u"Static", ID_UNIT, SS_LEFT, 175, 140, 20, 8));
        d.controls.push_back(Control(u"Button", ID_MM, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 200, 115, 30, 10,
                                     u"mm"));
        d.controls.push_back(Control(u"Button", ID_INCH, BS_AUTORADIOBUTTON, 200, 127, 30, 10, u"in"));
        d.controls.push_back(Control(u"Static", ID_ROW_LABEL, SS_LEFT, 100, 7, 60, 8, u"Label"));
        return d;
    }

    // Opens the sheet and the page of the rows, then activates the page as the
    // sheet's frame does when its tab shows.
    void OpenKindPage(WORD unit = PGE_UNIT_MM, const PltDialogLayout *layout = nullptr)
    {
        OpenSheet(unit);
        if (HasFatalFailure())
            return;
        if (sheetOptionsTens_)
            sheet_->modelOptions.words[1] |= 1u << 3;  // option bit 35: ranges rounded to tens
        sheet_->editable = editable_;
        template_ = plt_WriteDialogTemplate(layout ? *layout : Layout());
        PROPSHEETPAGEW psp{};
        psp.dwSize = sizeof psp;
        psp.lParam = reinterpret_cast<LPARAM>(settings_);
        window_ = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(template_.data()), Owner(),
                                             KindPageProc, reinterpret_cast<LPARAM>(&psp));
        ASSERT_NE(window_, nullptr);
        Notify(PSN_SETACTIVE);
    }

    // A notification of the sheet's frame to the page; the page's answer.
    INT_PTR Notify(INT code, WPARAM wParam = 0)
    {
        PSHNOTIFY notify{};
        notify.hdr.hwndFrom = Owner();
        notify.hdr.code = static_cast<UINT>(code);
        return SendMessageW(window_, WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(&notify));
    }

    static INT_PTR CALLBACK KindPageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return pge_RunPageProcedure(window, message, wParam, lParam, kPage, PGE_HANDLER_PAGE);
    }

    HWND Control(WORD id) const { return GetDlgItem(window_, id); }
    bool Shown(WORD id) const { return (GetWindowLongPtrW(Control(id), GWL_STYLE) & WS_VISIBLE) != 0; }
    bool Enabled(WORD id) const { return IsWindowEnabled(Control(id)) != 0; }
    bool Checked(WORD id) const { return SendMessageW(Control(id), BM_GETCHECK, 0, 0) == BST_CHECKED; }
    std::u16string Text(WORD id) const
    {
        WCHAR text[300] = {0};
        GetWindowTextW(Control(id), text, 300);
        return text;
    }
    // The desktop's complaints (failed actions, unanswered boxes) since the log was cleared.
    std::vector<std::string> Trouble()
    {
        std::vector<std::string> lines;
        for (const PltDesktopEvent &e : plt_DesktopTrouble())
            lines.push_back(e.kind + ": " + e.text);
        return lines;
    }

    // The state duplex takes on Letter paper (0: the duplex options keep their own rules).
    WORD duplexCode_ = 0;
    // The sheet's model rounds ranges to tens.
    bool sheetOptionsTens_ = false;
    // The horizontal shift is read-only on A4.
    bool readOnlyShift_ = false;
    // 0: the sheet was opened without the right to change settings.
    INT editable_ = 1;
};

} // namespace ctltest
