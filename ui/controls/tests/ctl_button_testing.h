// A fixture tab of push buttons over the kinds' page: paper size in its combo
// box and duplex in its list, and a button of every action (a sub-dialog, a
// nested sheet, open and save file dialogs, a shell target, a button of no
// action, the defaults and help buttons). The resource module holds the
// sub-dialog's template (a source combo box, a copies edit, OK and Cancel) and
// the two tabs of the nested sheet, all running on the engine's procedures.
// Tests click, type and answer the dialogs by the desktop script; the
// buttons' row handler records the action's result as a page's would.
#pragma once

#include "ctl_kinds_testing.h"

#include "controls/ctl_button.h"
#include "controls/ctl_edit.h"
#include "controls/ctl_list.h"
#include "plt/desktop.h"
#include "plt/root.h"

#include <string>
#include <vector>

namespace ctltest {

// Buttons of the tab.
enum : WORD {
    ID_SUB = 1030,
    ID_NESTED = 1031,
    ID_OPEN = 1032,
    ID_SAVE = 1033,
    ID_SHELL = 1034,
    ID_NOTHING = 1035,
    ID_DEFAULTS = 1090,
    ID_HELP = 1341,
};

// The sub-dialog and the nested sheet's tabs: templates, page indexes, controls.
inline constexpr WORD kSubTemplate = 3901;
inline constexpr WORD kTabATemplate = 3902;
inline constexpr WORD kTabBTemplate = 3903;
inline constexpr INT kSubPage = 7;
inline constexpr INT kTabAPage = 9;
inline constexpr INT kTabBPage = 12;
enum : WORD {
    ID_SUB_EDIT = 1101,   // copies
    ID_SUB_COMBO = 1102,  // paper source
    ID_SUB_OK = 1092,
    ID_SUB_CANCEL = 1091,
    ID_TAB_COMBO = 1103,  // orientation (tab A), pages per sheet (tab B)
};

// Strings the buttons' tests show.
inline constexpr UINT kStrFolder = 9301;       // an initial folder
inline constexpr UINT kStrRefusedName = 9302;  // the name filter's warning
inline constexpr UINT kStrCallback = 9303;     // the callback's refusal
inline constexpr UINT kStrHash = 9304;         // the byte the name filter refuses
inline constexpr UINT kStrTarget = 9305;       // a shell target
inline constexpr UINT kStrSheetTitle = 9306;   // the nested sheet's title
inline constexpr UINT kStrTooLong = 9307;      // a length warning

// What the tests saw of the dialogs.
struct ButtonRecord {
    INT result = -100;                 // the last action's result
    std::vector<INT> tabsMade;         // page indexes of the nested sheet in the order they were made
    std::u16string editAtCancel;       // the sub-dialog's copies edit when Cancel was clicked
    std::u16string captionAtCancel;    // and its caption
};
inline ButtonRecord &Record()
{
    static ButtonRecord record;
    return record;
}

// The buttons' row handler: the default action, then its result noted.
inline INT_PTR RecordingButton(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData)
{
    RowHandler fallback = pge_GetDefaultHandler(context);
    INT_PTR answer = fallback ? fallback(context, message, wParam, lParam, row, kindData) : 0;
    if (message == WM_COMMAND)
        Record().result = pge_GetActionResult(context);
    return answer;
}

inline INT_PTR CALLBACK SubDialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COMMAND && LOWORD(wParam) == ID_SUB_CANCEL) {
        WCHAR text[32] = {};
        GetDlgItemTextW(window, ID_SUB_EDIT, text, 32);
        Record().editAtCancel = text;
        GetWindowTextW(window, text, 32);
        Record().captionAtCancel = text;
    }
    return pge_RunPageProcedure(window, message, wParam, lParam, kSubPage, PGE_HANDLER_ACTIVATE);
}

template <INT page>
INT_PTR CALLBACK TabProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG)
        Record().tabsMade.push_back(page);
    return pge_RunPageProcedure(window, message, wParam, lParam, page, PGE_HANDLER_PAGE);
}

// Rows of the sub-dialog and the tabs.
inline const RowItem kSubSource[] = {{ITEM_DM_DEFAULT_SOURCE, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
inline const RowItem kSubCopies[] = {{ITEM_DM_COPIES, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
inline const RowItem kTabOrientation[] = {{ITEM_DM_ORIENTATION, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
inline const RowItem kTabPages[] = {{ITEM_PAGES_PER_SHEET, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
inline const ListSpec kPlainList = {CTL_LIST_SINGLE, 0, 0, 0, 0, nullptr, nullptr, nullptr};
inline const DecimalSpec kCopiesDecimals = {0, 0};
inline const EditSpec kCopiesEdit = {UUT_EDIT_NUMERIC, 4, nullptr, &kCopiesDecimals, CTL_CHECK_ON_VALIDATE};
inline const EditSpec *const kCopiesEditPointer = &kCopiesEdit;
inline const ControlRow kSubRows[] = {
    {ID_SUB_COMBO, 1, kSubSource, PGE_KIND_COMBO, nullptr, &kPlainList, PGE_NONE, PGE_NONE, nullptr},
    {ID_SUB_EDIT, 1, kSubCopies, PGE_KIND_EDIT, nullptr, &kCopiesEditPointer, PGE_NONE, PGE_NONE, nullptr},
};
inline const ControlRow kTabARows[] = {
    {ID_TAB_COMBO, 1, kTabOrientation, PGE_KIND_COMBO, nullptr, &kPlainList, PGE_NONE, PGE_NONE, nullptr},
};
inline const ControlRow kTabBRows[] = {
    {ID_TAB_COMBO, 1, kTabPages, PGE_KIND_COMBO, nullptr, &kPlainList, PGE_NONE, PGE_NONE, nullptr},
};

// The tab's rows' items.
inline const RowItem kTabPaper[] = {{ITEM_DM_PAPER_SIZE, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
inline const RowItem kTabDuplex[] = {{ITEM_DM_DUPLEX, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};

// A template of a dialog (popup) or a tab (child) with these controls.
inline std::vector<BYTE> Template(bool popup, const std::u16string &caption,
                                  const std::vector<PltDialogControl> &controls)
{
    PltDialogLayout d;
    d.style = popup ? DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU : DS_CONTROL | WS_CHILD | WS_CAPTION;
    d.cx = 200;
    d.cy = 100;
    d.caption = caption;
    d.face = u"MS Shell Dlg";
    d.pointSize = 8;
    d.controls = controls;
    return plt_WriteDialogTemplate(d);
}

class ButtonFixture : public KindFixture {
protected:
    std::map<UINT, std::u16string> Strings() override
    {
        std::map<UINT, std::u16string> strings = KindStrings();
        strings[CTL_STR_FILE_LIMITS] = u"folder %1d-%2d (%3d/%4d), name %5d";
        strings[kStrFolder] = u"%ICM%";
        strings[kStrRefusedName] = u"the name holds a character it cannot take";
        strings[kStrCallback] = u"the page refuses the file";
        strings[kStrHash] = u"23";
        strings[kStrTarget] = u"https://printer.example/help";
        strings[kStrSheetTitle] = u"Nested";
        strings[kStrTooLong] = u"too long";
        return strings;
    }
    std::vector<MbdResource> Resources() override
    {
        using brtest::Control;
        std::vector<MbdResource> list;
        auto add = [&](WORD id, const std::vector<BYTE> &bytes) {
            MbdResource r;
            r.type = 5;
            r.name = id;
            r.data = MbdBytes(bytes.begin(), bytes.end());
            list.push_back(r);
        };
        add(kSubTemplate,
            Template(true, u"Sub",
                     {Control(u"ComboBox", ID_SUB_COMBO, CBS_DROPDOWNLIST | WS_TABSTOP, 7, 7, 100, 60),
                      Control(u"Edit", ID_SUB_EDIT, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 7, 25, 50, 12),
                      Control(u"Button", ID_SUB_OK, BS_DEFPUSHBUTTON | WS_TABSTOP, 90, 80, 50, 14, u"OK"),
                      Control(u"Button", ID_SUB_CANCEL, BS_PUSHBUTTON | WS_TABSTOP, 145, 80, 50, 14, u"Cancel")}));
        add(kTabATemplate, Template(false, u"A", {Control(u"ComboBox", ID_TAB_COMBO, CBS_DROPDOWNLIST | WS_TABSTOP,
                                                          7, 7, 100, 60)}));
        add(kTabBTemplate, Template(false, u"B", {Control(u"ComboBox", ID_TAB_COMBO, CBS_DROPDOWNLIST | WS_TABSTOP,
                                                          7, 7, 100, 60)}));
        return list;
    }
    void Customise(MbdModel &m) override
    {
        KindFixture::Customise(m);
        mbd_SetString(m.main, CTL_HEADER_SHELL_TARGET, mbd_Text("https://printer.example/"));
    }

    void SetUp() override
    {
        KindFixture::SetUp();
        if (HasFatalFailure())
            return;
        Record() = ButtonRecord();
        Start(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT, 9);
        Start(ITEM_DM_DEFAULT_SOURCE, ITEM_TYPE_SHORT, 7);
        Start(ITEM_DM_DUPLEX, ITEM_TYPE_SHORT, 1);
        Start(ITEM_DM_COPIES, ITEM_TYPE_SHORT, 1);
        Start(ITEM_DM_ORIENTATION, ITEM_TYPE_SHORT, 1);
        Start(ITEM_PAGES_PER_SHEET, ITEM_TYPE_BYTE, 1);
        subLink_ = {kSubPage, &subPage_, nullptr};
        tabALink_ = {kTabAPage, &tabAPage_, nullptr};
        tabBLink_ = {kTabBPage, &tabBPage_, nullptr};
        extraLinks_ = {&subLink_, &tabALink_, &tabBLink_};
        Row(brtest::ID_COMBO, kTabPaper, 1, PGE_KIND_COMBO, &kPlainList);
        Row(brtest::ID_LIST, kTabDuplex, 1, PGE_KIND_LIST, &kPlainList);
        const ButtonAction *actions[] = {&sub_, &nested_, &open_, &save_, &shell_, &nothing_, &defaults_};
        const WORD ids[] = {ID_SUB, ID_NESTED, ID_OPEN, ID_SAVE, ID_SHELL, ID_NOTHING, ID_DEFAULTS};
        for (size_t i = 0; i < sizeof ids / sizeof ids[0]; ++i)
            Row(ids[i], nullptr, 0, PGE_KIND_BUTTON, actions[i], RecordingButton);
        CreateDirectoryW(TEXT("C:\\Temp"), nullptr);
        plt_ClearDesktopLog();
    }

    // The tab with its buttons, shown.
    void OpenButtonPage()
    {
        PltDialogLayout d = Layout();
        using brtest::Control;
        const WORD ids[] = {ID_SUB, ID_NESTED, ID_OPEN, ID_SAVE, ID_SHELL, ID_NOTHING, ID_DEFAULTS, ID_HELP};
        short x = 7;
        for (WORD id : ids) {
            d.controls.push_back(Control(u"Button", id, BS_PUSHBUTTON | WS_TABSTOP, x, 150, 24, 10, u"B"));
            x = (short)(x + 26);
        }
        OpenKindPage(PGE_UNIT_MM, &d);
    }
    void Click(WORD id) { Act("click " + std::to_string(id)); }

    // A setting's stored text.
    std::u16string StoredText(WORD item)
    {
        DocumentSettings *document = nullptr;
        DeviceSettings *device = nullptr;
        WORD type = 0;
        DWORD size = 0;
        ValueSlot v = {};
        if (!pge_GetCurrentSettings(window_, &document, &device) ||
            itm_GetValue(item, document, device, &type, &size, &v) != ITM_STATUS_OK || type != ITEM_TYPE_STRING ||
            !v.pointer)
            return u"<unreadable>";
        return (const char16_t *)v.pointer;
    }
    // The recorded calls of the kind.
    std::vector<PltDesktopCall> Calls(const std::string &kind) { return plt_DesktopCalls(kind); }

    // Kind data of the buttons, changed by a test before it opens the page.
    SubDialogDescriptor subDialog_ = {kSubTemplate, SubDialogProc, kSubPage, PGE_NONE, 0};
    SubDialogSpec subSpec_ = {&subDialog_, 0, 0};
    ButtonAction sub_ = {CTL_ACTION_SUB_DIALOG, &subSpec_};
    SubDialogDescriptor tabs_[2] = {{kTabATemplate, TabProc<kTabAPage>, kTabAPage, PGE_NONE, 0},
                                    {kTabBTemplate, TabProc<kTabBPage>, kTabBPage, PGE_NONE, 0}};
    NestedSheetSpec nestedSpec_ = {tabs_, 2, PGE_NONE, 0, 0, (INT)kStrSheetTitle, 0};
    ButtonAction nested_ = {CTL_ACTION_NESTED_SHEET, &nestedSpec_};
    FileDialogSpec file_ = {PGE_NONE, PGE_NONE, 1, 128, 128, 128, PGE_NONE, 0, 0, PGE_NONE, 0, PGE_NONE,
                            CTL_FILE_FLAGS_STANDARD, PGE_NONE, nullptr, 0, 0, ITEM_PROFILE_PATH, 0, nullptr,
                            nullptr};
    ButtonAction open_ = {CTL_ACTION_OPEN_FILE, &file_};
    ButtonAction save_ = {CTL_ACTION_SAVE_FILE, &file_};
    ShellTarget target_ = {PGE_NONE};
    ButtonAction shell_ = {CTL_ACTION_SHELL, &target_};
    ButtonAction nothing_ = {CTL_ACTION_NOTHING, nullptr};
    ButtonAction defaults_ = {CTL_ACTION_DEFAULTS, nullptr};

    PageDescriptor subPage_ = {kSubRows, 2, 1550, nullptr, nullptr, 0};
    PageDescriptor tabAPage_ = {kTabARows, 1, 9999, nullptr, nullptr, 0};
    PageDescriptor tabBPage_ = {kTabBRows, 1, 9999, nullptr, nullptr, 0};
    PageLink subLink_ = {};
    PageLink tabALink_ = {};
    PageLink tabBLink_ = {};
};

}  // namespace ctltest
