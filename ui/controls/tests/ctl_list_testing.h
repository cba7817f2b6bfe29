// A page of list and combo boxes for the tests of their handlers: a printer on
// a small model description whose options carry constraint rules (a hidden
// option, a conflicting one, one that asks, one hidden while two-sided
// printing is on, an item that cannot be changed, an item that is hidden), the
// built resource module with its texts and icons, and a modeless page of the
// engine's standard procedure (activated as it is made) with one row of every
// list layout. Tests act on it as a user would (plt_Act) and read what the
// controls and the settings show.
#pragma once

#include "engine/tests/pge_choice_testing.h"
#include "engine/tests/pge_sheet_testing.h"

#include "controls/ctl_list.h"
#include "engine/pge_dispatch.h"

#include "plt/desktop.h"
#include "plt/root.h"

#include <string>
#include <vector>

namespace listtest {

using pgetest::Choice;
using pgetest::Feature;

// Page index of the fixture page.
constexpr INT kPage = 3;

enum : DWORD {
    kSourceList = 1201,  // single-item list with keyboard and double-click cycling
    kDuplexCombo,        // owner-drawn combo box
    kOrientationCombo,   // sorted combo box
    kSettingsList,       // multi-item list: orientation, duplex, collate (state 15), page order (hidden)
    kEmptyList,          // multi-item list of the hidden page order only
    kColourList,         // swatches of the stamp colour choice
    kPagesCombo,         // options of 200 characters
    kKeptList,           // the source again, not rebuilt by other rows' refreshes
    kIconList,           // the source again, with state icons
    kToggleList,         // multi-item list of a two-valued item, committed inverted
    kInPlaceList,        // multi-item list of orientation and duplex, refilled in place
    kHeightCombo,        // editable combo box of the header font height (5 to 24)
    kPictureList,        // orientation with a second icon of the page's callback before each entry
};

// The page's icon callback: the conflict icon before Landscape, none before Portrait.
inline INT OrientationIcon(DWORD control, const OptionEntry *entry, DocumentSettings *, DeviceSettings *)
{
    return control == kPictureList && entry && entry->value.raw == 2 ? CTL_ICON_CONFLICT : 0;
}

// Values of the options.
enum : SHORT { kAuto = 7, kTray = 1, kHiddenTray = 3, kBypass = 4, kManual = 5, kEnvelope = 6 };
enum : SHORT { kDuplexOff = 1, kLongEdge = 2 };

// A text of 200 characters.
inline std::string LongText()
{
    std::string text;
    while (text.size() < 200)
        text += "Pages " + std::to_string(text.size()) + " ";
    return text.substr(0, 200);
}

inline MbdRule Rule(WORD item, const MbdValue &value, WORD code, std::vector<MbdCondition> conditions = {},
                    std::vector<MbdCondition> actions = {})
{
    MbdRule r;
    r.subject = MbdCondition{0, 0, item, value, 0};
    r.flags = code;
    r.text = mbd_Text("rule");
    r.conditions = std::move(conditions);
    r.actions = std::move(actions);
    return r;
}

// Paper source: "Auto" with a second text after a carriage return; Tray 1
// turns long-edge printing on; a tray always hidden (6); a bypass that
// conflicts (2); a manual feed that asks (3); an envelope feeder hidden while
// long-edge printing is on. Collate cannot be changed while off (15); page
// order is hidden (6). Without the source, a caller may give one of its own.
inline MbdModel ListModel(bool withSource = true)
{
    MbdModel m = sheettest::BaseModel();
    if (withSource)
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_DM_DEFAULT_SOURCE, Feature("Source", 2, {201, 202, 203, 204, 205, 206}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 201, Choice("Auto\rChooses the tray", mbd_Short(kAuto)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 202, Choice("Tray 1", mbd_Short(kTray), {1}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 203, Choice("Hidden tray", mbd_Short(kHiddenTray), {2}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 204, Choice("Bypass", mbd_Short(kBypass), {3}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 205, Choice("Manual\rfeed\rby hand", mbd_Short(kManual), {4}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 206, Choice("Envelopes", mbd_Short(kEnvelope), {5}));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_DM_DUPLEX, Feature("Two-sided", 2, {211, 212}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 211, Choice("Off", mbd_Short(kDuplexOff)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 212, Choice("Long edge", mbd_Short(kLongEdge)));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_DM_ORIENTATION, Feature("Orientation", 2, {221, 222}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 221, Choice("Portrait", mbd_Short(1)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 222, Choice("Landscape", mbd_Short(2)));
    MbdFeature collate = Feature("Collate", 2, {231, 232});
    collate.ruleList7 = {6};
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_DM_COLLATE, collate);
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 231, Choice("Off", mbd_Short(0)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 232, Choice("On", mbd_Short(1)));
    MbdFeature order = Feature("Page order", 2, {241, 242});
    order.ruleList7 = {7};
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_PAGE_ORDER, order);
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 241, Choice("Across", mbd_ByteValue(3)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 242, Choice("Down", mbd_ByteValue(4)));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_STAMP_COLOR_CHOICE, Feature("Colour", 2, {251, 252, 253}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 251, Choice("Red", mbd_ByteValue(1)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 252, Choice("Blue", mbd_ByteValue(2)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 253, Choice("Own colour", mbd_ByteValue(8)));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_MONOCHROME_REQUEST, Feature("Black and white", 2, {271, 272}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 271, Choice("No", mbd_ByteValue(0)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 272, Choice("Yes", mbd_ByteValue(1)));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_ANNOTATION_FONT_HEIGHT, Feature("Font height", 2, {281, 282, 283}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 281, Choice("10", mbd_Int(10)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 282, Choice("12", mbd_Int(12)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 283, Choice("20", mbd_Int(20)));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_PAGES_PER_SHEET, Feature("Pages", 2, {261, 262}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 261, Choice("One", mbd_ByteValue(1)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 262, Choice(LongText(), mbd_ByteValue(2)));
    MbdCondition longEdge{0, 1, ITEM_DM_DUPLEX, mbd_Short(kLongEdge), 3};
    mbd_Add(m, DDD_T_RULE7, 1,
            Rule(ITEM_DM_DEFAULT_SOURCE, mbd_Short(kTray), 4, {}, {MbdCondition{0, 0, ITEM_DM_DUPLEX,
                                                                                 mbd_Short(kLongEdge), 0}}));
    mbd_Add(m, DDD_T_RULE7, 2, Rule(ITEM_DM_DEFAULT_SOURCE, mbd_Short(kHiddenTray), 6));
    mbd_Add(m, DDD_T_RULE7, 3, Rule(ITEM_DM_DEFAULT_SOURCE, mbd_Short(kBypass), 2));
    mbd_Add(m, DDD_T_RULE7, 4, Rule(ITEM_DM_DEFAULT_SOURCE, mbd_Short(kManual), 3));
    mbd_Add(m, DDD_T_RULE7, 5, Rule(ITEM_DM_DEFAULT_SOURCE, mbd_Short(kEnvelope), 6, {longEdge}));
    mbd_Add(m, DDD_T_RULE7, 6, Rule(ITEM_DM_COLLATE, mbd_Short(0), 15));
    mbd_Add(m, DDD_T_RULE7, 7, Rule(ITEM_PAGE_ORDER, mbd_ByteValue(3), 6));
    return m;
}

// Kind data of the rows.
inline const ListSpec kSourceSpec = {CTL_LIST_SINGLE, 0, 0, 0, CTL_LIST_CYCLE, nullptr, nullptr, nullptr};
inline const ListSpec kIconSpec = {CTL_LIST_SINGLE, 0, 0, 0, CTL_LIST_STATE_ICONS, nullptr, nullptr, nullptr};
inline const ListSpec kKeptSpec = {CTL_LIST_SINGLE, 0, 0, 0, CTL_LIST_KEEP_ON_REFRESH, nullptr, nullptr, nullptr};
inline const ListSpec kPlainSpec = {CTL_LIST_SINGLE, 0, 0, 0, 0, nullptr, nullptr, nullptr};
inline const ListSpec kSettingsSpec = {CTL_LIST_MULTI, CTL_COLUMN_NAME | CTL_COLUMN_VALUE, 0, 60,
                                       CTL_LIST_CYCLE | CTL_LIST_STATE_ICONS, nullptr, nullptr, nullptr};
inline const ListSpec kSwatchSpec = {CTL_LIST_SINGLE, 0, 0, 0, CTL_LIST_SWATCH, nullptr, nullptr, nullptr};
inline const EditSpec kHeightEdit = {UUT_EDIT_NUMERIC, 2, nullptr, nullptr, CTL_CHECK_ON_FOCUS_LOSS};
inline const ListSpec kEditableSpec = {CTL_LIST_SINGLE, 0, 0, 0, CTL_LIST_EDITABLE, &kHeightEdit, nullptr, nullptr};
inline const ListSpec kPictureSpec = {CTL_LIST_SINGLE, 0, 0, 0, CTL_LIST_SECOND_ICON, nullptr, nullptr,
                                      OrientationIcon};
inline const ListSpec kToggleSpec = {CTL_LIST_MULTI, CTL_COLUMN_NAME, 0, 0, CTL_LIST_TOGGLE, nullptr, nullptr, nullptr};
inline const ListSpec kInPlaceSpec = {CTL_LIST_MULTI, CTL_COLUMN_NAME | CTL_COLUMN_VALUE, 0, 60, CTL_LIST_IN_PLACE,
                                      nullptr, nullptr, nullptr};

inline const RowItem kSourceItem[] = {{ITEM_DM_DEFAULT_SOURCE, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
inline const RowItem kDuplexItem[] = {{ITEM_DM_DUPLEX, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
inline const RowItem kOrientationItem[] = {{ITEM_DM_ORIENTATION, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
inline const RowItem kSettingsItems[] = {{ITEM_DM_ORIENTATION, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH},
                                         {ITEM_DM_DUPLEX, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH},
                                         {ITEM_DM_COLLATE, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH},
                                         {ITEM_PAGE_ORDER, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
inline const RowItem kPageOrderItem[] = {{ITEM_PAGE_ORDER, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
inline const RowItem kColourItem[] = {{ITEM_STAMP_COLOR_CHOICE, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
inline const RowItem kPagesItem[] = {{ITEM_PAGES_PER_SHEET, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
inline const RowItem kHeightItem[] = {{ITEM_ANNOTATION_FONT_HEIGHT, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
inline const RowItem kToggleItems[] = {{ITEM_MONOCHROME_REQUEST, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH},
                                       {ITEM_DM_COLLATE, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};

inline ControlRow ListRow(DWORD control, INT count, const RowItem *items, SHORT kind, const ListSpec *listing)
{
    return {control, count, items, kind, nullptr, listing, PGE_NONE, PGE_NONE, nullptr};
}

inline const ControlRow kRows[] = {
    ListRow(kSourceList, 1, kSourceItem, PGE_KIND_LIST, &kSourceSpec),
    ListRow(kDuplexCombo, 1, kDuplexItem, PGE_KIND_COMBO, &kPlainSpec),
    ListRow(kOrientationCombo, 1, kOrientationItem, PGE_KIND_COMBO, &kPlainSpec),
    ListRow(kSettingsList, 4, kSettingsItems, PGE_KIND_LIST, &kSettingsSpec),
    ListRow(kEmptyList, 1, kPageOrderItem, PGE_KIND_LIST, &kSettingsSpec),
    ListRow(kColourList, 1, kColourItem, PGE_KIND_LIST, &kSwatchSpec),
    ListRow(kPagesCombo, 1, kPagesItem, PGE_KIND_COMBO, &kPlainSpec),
    ListRow(kKeptList, 1, kSourceItem, PGE_KIND_LIST, &kKeptSpec),
    ListRow(kIconList, 1, kSourceItem, PGE_KIND_LIST, &kIconSpec),
    ListRow(kToggleList, 2, kToggleItems, PGE_KIND_LIST, &kToggleSpec),
    ListRow(kInPlaceList, 2, kSettingsItems, PGE_KIND_LIST, &kInPlaceSpec),
    ListRow(kHeightCombo, 1, kHeightItem, PGE_KIND_COMBO, &kEditableSpec),
    ListRow(kPictureList, 1, kOrientationItem, PGE_KIND_LIST, &kPictureSpec),
};
inline constexpr INT kRowCount = sizeof(kRows) / sizeof(kRows[0]);

// The page's template: owner-drawn lists and combo boxes that pass their keys on.
inline PltDialogLayout ListDialog()
{
    PltDialogLayout d;
    d.style = WS_POPUP | WS_VISIBLE;
    d.cx = 320;
    d.cy = 250;
    d.face = u"MS Shell Dlg";
    d.pointSize = 8;
    const DWORD list = WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOTIFY |
                       LBS_WANTKEYBOARDINPUT | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
    const DWORD combo = WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED | CBS_HASSTRINGS;
    auto add = [&](const char16_t *cls, DWORD id, DWORD style, short x, short y, short cx, short cy) {
        PltDialogControl c;
        c.cls = cls;
        c.id = static_cast<WORD>(id);
        c.style = style;
        c.x = x;
        c.y = y;
        c.cx = cx;
        c.cy = cy;
        d.controls.push_back(c);
    };
    add(u"ListBox", kSourceList, list, 7, 7, 100, 60);
    add(u"ComboBox", kDuplexCombo, combo, 115, 7, 90, 60);
    add(u"ComboBox", kOrientationCombo, combo | CBS_SORT, 115, 25, 90, 60);
    add(u"ListBox", kSettingsList, list | LBS_USETABSTOPS, 7, 75, 140, 50);
    add(u"ListBox", kEmptyList, list | LBS_USETABSTOPS, 155, 75, 140, 30);
    add(u"ListBox", kColourList, list, 7, 130, 100, 40);
    add(u"ComboBox", kPagesCombo, combo, 115, 130, 190, 60);
    add(u"ListBox", kKeptList, list, 215, 7, 100, 60);
    add(u"ListBox", kIconList, list, 155, 175, 100, 60);
    add(u"ListBox", kToggleList, list, 7, 175, 100, 30);
    add(u"ListBox", kInPlaceList, list | LBS_USETABSTOPS, 215, 175, 100, 40);
    add(u"ListBox", kPictureList, list, 115, 45, 90, 25);
    add(u"ComboBox", kHeightCombo, WS_CHILD | WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWN, 215, 25, 60, 60);
    return d;
}

// A printer on a model description written into the current root, its
// sheet and settings session, and one modeless page of the engine's standard
// procedure over rows of the caller (activated as it is made). Without a test
// framework, so that the benchmarks use it too.
class ListWorld {
public:
    // Installs the settings library, the built resource module and the model,
    // adds the printer "Lists" and opens it with the model's default settings;
    // false with the reason.
    bool Open(const MbdModel &model, std::string *why)
    {
        std::u16string module = std::u16string(brtest::kDriverDirectory) + u"brennaui.dll";
        itm_InitModulePaths((HMODULE)(ULONG_PTR)0x10, module.c_str());
        pathsHeld_ = true;
        WCHAR path[MAX_PATH + 1];
        if (!brtest::InstallDriverFile("brennamod.dll", "brennamod.dll") ||
            itm_LoadSettingsLibrary((HMODULE)(ULONG_PTR)0x10) != 1 || itm_CopyResourceModulePath(path, MAX_PATH + 1) != 1)
            return Fail(why, "the settings library does not load");
        std::string name = brtest::U8(path);
        if (!brtest::InstallDriverFile("brennares.zrs", name.substr(name.rfind('\\') + 1)))
            return Fail(why, "the resource module cannot be installed");
        std::string error;
        if (!mbd_WriteFiles(model, brtest::DriverDirectoryHostPath() + "/model.ddd", &error))
            return Fail(why, ("the model cannot be written: " + error).c_str());
        if (!plt_AddTestPrinter(u"Lists", u"brenna test", u"model.ddd") ||
            !OpenPrinterW(const_cast<LPWSTR>(TEXT("Lists")), &printer_, nullptr))
            return Fail(why, "the printer cannot be opened");
        model_ = ddd_OpenSession(printer_);
        if (!model_ || !pge_AllocSettingsCopy(&start_))
            return Fail(why, "the model does not open");
        itm_BuildDefaultSettings(model_, start_.document, start_.device, TEXT("Lists"));
        return true;
    }
    // A setting the sheet starts from (the model describes only some items).
    void SetStart(WORD item, WORD type, ULONGLONG value)
    {
        ValueSlot slot = {};
        slot.raw = value;
        itm_SetItemValue(item, start_.document, start_.device, -1, type, &slot);
    }
    // Makes the sheet, its session and the page of the rows; false with the reason.
    bool OpenPage(const ControlRow *rows, INT count, const PltDialogLayout &layout, HWND owner, INT editable,
                  std::string *why)
    {
        sheet_ = static_cast<SheetState *>(GlobalAlloc(GPTR, sizeof(SheetState)));
        if (!sheet_)
            return Fail(why, "no sheet");
        sheet_->printer = printer_;
        sheet_->model = model_;
        sheet_->editable = editable;
        rows_.assign(rows, rows + count);
        descriptor_ = {rows_.data(), static_cast<WORD>(rows_.size()), 9999, nullptr, nullptr, 0};
        link_ = {kPage, &descriptor_, nullptr};
        const PageLink *links[] = {&link_};
        sheet_->pageCache = pge_CreatePageCache(links, 1);
        session_ = sheet_->pageCache ? pge_CreateSession(owner, sheet_, &start_, nullptr) : nullptr;
        if (!session_)
            return Fail(why, "no settings session");
        template_ = plt_WriteDialogTemplate(layout);
        page_ = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(template_.data()), owner,
                                           PageProc, reinterpret_cast<LPARAM>(session_));
        return page_ ? true : Fail(why, "the page cannot be made");
    }
    // Resets and destroys the page, then the session and the sheet.
    void ClosePage()
    {
        if (page_) {
            Notify(PSN_RESET);
            pge_UnbindPageControls(page_, session_, rows_.data(), static_cast<INT>(rows_.size()));
            DestroyWindow(page_);
            page_ = nullptr;
        }
        pgetest::FreeFixtureSheet(&session_, &sheet_);
    }
    void Close()
    {
        ClosePage();
        pge_FreeSettingsCopy(&start_);
        if (model_)
            ddd_CloseSession(model_);
        model_ = nullptr;
        if (printer_)
            ClosePrinter(printer_);
        printer_ = nullptr;
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        if (pathsHeld_)
            itm_ReleaseModule();
        pathsHeld_ = false;
    }

    // A property-sheet notification to the page, as the sheet sends it; what
    // the sheet hears (for PSN_KILLACTIVE 1 keeps the page).
    LRESULT Notify(INT code, WPARAM wParam = 0)
    {
        NMHDR header = {};
        header.hwndFrom = page_;
        header.code = static_cast<UINT>(code);
        return SendMessageW(page_, WM_NOTIFY, wParam, reinterpret_cast<LPARAM>(&header));
    }

    HWND Page() const { return page_; }
    const ControlRow *Row(DWORD control) const
    {
        for (const ControlRow &row : rows_)
            if (row.controlId == control)
                return &row;
        return nullptr;
    }

private:
    static INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        return pge_RunPageProcedure(window, message, wParam, lParam, kPage, PGE_HANDLER_ACTIVATE);
    }
    bool Fail(std::string *why, const char *text)
    {
        if (why)
            *why = text;
        return false;
    }

    HANDLE printer_ = nullptr;
    ModelSession *model_ = nullptr;
    SettingsCopy start_ = {};
    SheetState *sheet_ = nullptr;
    SettingsSession *session_ = nullptr;
    std::vector<ControlRow> rows_;
    PageDescriptor descriptor_ = {};
    PageLink link_ = {};
    std::vector<BYTE> template_;
    HWND page_ = nullptr;
    bool pathsHeld_ = false;
};

class ListFixture : public brtest::DesktopFixture {
protected:
    void SetUp() override
    {
        brtest::DesktopFixture::SetUp();
        utl_ResetVersionAnswers();
        std::string why;
        ASSERT_TRUE(world_.Open(ListModel(), &why)) << why;
        // The model describes only these items: they start at their first options.
        const struct {
            WORD item, type;
            ULONGLONG value;
        } starts[] = {{ITEM_DM_DEFAULT_SOURCE, ITEM_TYPE_SHORT, kAuto}, {ITEM_DM_DUPLEX, ITEM_TYPE_SHORT, kDuplexOff},
                      {ITEM_DM_ORIENTATION, ITEM_TYPE_SHORT, 1},          {ITEM_DM_COLLATE, ITEM_TYPE_SHORT, 0},
                      {ITEM_PAGE_ORDER, ITEM_TYPE_BYTE, 3},               {ITEM_PAGES_PER_SHEET, ITEM_TYPE_BYTE, 1},
                      {ITEM_STAMP_COLOR_CHOICE, ITEM_TYPE_BYTE, 1},    {ITEM_MONOCHROME_REQUEST, ITEM_TYPE_BYTE, 0}, {ITEM_ANNOTATION_FONT_HEIGHT, ITEM_TYPE_INT, 12},
                      {ITEM_STAMP_OWN_COLOR, ITEM_TYPE_DWORD, RGB(10, 200, 30)}};
        for (const auto &s : starts)
            world_.SetStart(s.item, s.type, s.value);
    }
    void TearDown() override
    {
        world_.Close();
        utl_ResetVersionAnswers();
        brtest::DesktopFixture::TearDown();
    }

    void OpenPage(INT editable = 1)
    {
        std::string why;
        ASSERT_TRUE(world_.OpenPage(kRows, kRowCount, ListDialog(), Owner(), editable, &why)) << why;
        page_ = world_.Page();
    }
    void ClosePage()
    {
        world_.ClosePage();
        page_ = nullptr;
    }
    LRESULT Notify(INT code, WPARAM wParam = 0) { return world_.Notify(code, wParam); }

    void Act(const std::string &action)
    {
        std::string why;
        ASSERT_TRUE(plt_Act(page_, action, &why)) << action << ": " << why;
    }

    HWND Control(DWORD id) const { return GetDlgItem(page_, static_cast<INT>(id)); }
    bool IsCombo(DWORD id) const
    {
        return id == kDuplexCombo || id == kOrientationCombo || id == kPagesCombo || id == kHeightCombo;
    }

    // The lines a list or combo box holds, in order.
    std::vector<std::u16string> Lines(DWORD id)
    {
        const ListMessages &m = ctl_ListMessages[IsCombo(id) ? CTL_COMBOBOX : CTL_LISTBOX];
        HWND control = Control(id);
        std::vector<std::u16string> lines;
        LRESULT count = SendMessageW(control, IsCombo(id) ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < count; ++i) {
            std::u16string text(static_cast<size_t>(SendMessageW(control, m.getTextLength, i, 0)), u'\0');
            SendMessageW(control, m.getText, i, reinterpret_cast<LPARAM>(text.data()));
            lines.push_back(text);
        }
        return lines;
    }
    LRESULT Selected(DWORD id)
    {
        return SendMessageW(Control(id), ctl_ListMessages[IsCombo(id) ? CTL_COMBOBOX : CTL_LISTBOX].getCurSel, 0, 0);
    }
    ULONG_PTR LineData(DWORD id, INT line)
    {
        return static_cast<ULONG_PTR>(
            SendMessageW(Control(id), ctl_ListMessages[IsCombo(id) ? CTL_COMBOBOX : CTL_LISTBOX].getItemData, line, 0));
    }
    HICON Icon(INT id) { return LoadIconW(utl_ResourceModule(), MAKEINTRESOURCEW(id)); }

    // A setting of the sheet's current settings.
    LONG Current(WORD item) { return pgetest::CurrentSetting(page_, item); }

    ListWorld world_;
    HWND page_ = nullptr;
};

} // namespace listtest
