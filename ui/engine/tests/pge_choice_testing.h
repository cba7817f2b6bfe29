// A fixture page of choices for the value and conflict tests: a printer on a
// small model description with ranges, lists and constraint rules, a sheet
// state with its page cache and session, and a modeless page of combo boxes
// and edits bound to the items. The page's procedure stands in for the kind
// handlers: a user's selection in a combo box or an entry that leaves its edit
// goes through pge_ApplyUserChoice and, when accepted, the refresh. Tests act
// on the page as a user would (plt_Act) and answer the boxes by the script.
#pragma once

#include "cst_testing.h"
#include "desktop_testing.h"
#include "driver_install.h"
#include "mbd.h"

#include "controls/ctl.h"
#include "engine/pge.h"
#include "engine/pge_values.h"
#include "itm.h"
#include "itm_option.h"
#include "plt/memory.h"
#include "plt/spooler.h"
#include "plt/user.h"
#include "utl.h"
#include "uut.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pgetest {

using brtest::W;

// Page index of the fixture page (a property page of the sheet).
constexpr INT kPage = 1;
// Control ids of the rows, in row order.
enum : DWORD {
    kPaperCombo = 1101,
    kSourceCombo,
    kDuplexCombo,
    kOrientationCombo,
    kPagesCombo,
    kCopiesEdit,
    kShiftEdit,
    kBalanceEdit,
    kScaleEdit,
    kNoListCombo,
    kKeptCombo,
    kScalingEdit,
};

// Short message texts, so that a test can read what a box said.
inline const std::map<UINT, std::u16string> kStrings = {
    {265, u"Settings"},
    {427, u"The stamp store is full."},
    {700, u"R %1s %2s..%3s"},
    {701, u"W %1s=%2s:%3s"},
    {705, u"Q %1s=%2s:%3s/%4s"},
    {706, u"|%1s:%2s"},
    {707, u"%1s is %2s"},
    {708, u"V %1s=%2s"},
    {710, u"C %1s:%2s"},
    {711, u"N%1s"},
    {712, u"A%1s"},
    {724, u"w %1s:%2s"},
    {725, u"q %1s:%2s/%3s"},
    {4733, u"v %1s=%2s"},
    {5146, u"1033"},
};

// An option with rules of list 7.
inline MbdOption Choice(const std::string &name, const MbdValue &value, std::vector<WORD> rules = {})
{
    MbdOption o = csttest::Option(name, value);
    o.ruleList7 = rules;
    return o;
}

// A feature of a control kind: 2 a list, 4 a range of its first and last option.
inline MbdFeature Feature(const std::string &name, BYTE kind, std::vector<WORD> options, WORD defaultOption = 1)
{
    MbdFeature f = csttest::Feature(name, options, defaultOption);
    f.controlKind = kind;
    return f;
}

// The model: paper (A4, Letter: Letter changes five settings), source (the
// manual feed asks before it turns two-sided printing off), duplex (long edge
// warns with the manual feed), orientation, pages per sheet, and the ranges
// of copies (1-99), image shift (-500..500 tenths of a millimetre), a
// colour-balance factor (128..4096 of base 256) and the scale (25-400).
inline MbdModel ChoiceModel()
{
    MbdModel m;
    m.main.fileName = "model.ddd";
    m.main.modelName = "Brenna Test 1";
    m.main.dataVersion = 0x1600;
    m.linked = m.main;
    m.linked.fileName = "linked.ddd";
    m.linkedFileName = "linked.ddd";  // names the policy file beside it: linked.cfg
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_DM_PAPER_SIZE, Feature("Paper", 2, {101, 102}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 101, Choice("A4", mbd_Short(9)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 102, Choice("Letter", mbd_Short(1), {1}));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_DM_DEFAULT_SOURCE, Feature("Source", 2, {111, 112, 113}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 111, Choice("Auto", mbd_Short(7)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 112, Choice("Tray", mbd_Short(1)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 113, Choice("Manual", mbd_Short(4), {2}));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_DM_DUPLEX, Feature("Duplex", 2, {121, 122}, 2));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 121, Choice("Off", mbd_Short(1)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 122, Choice("Long", mbd_Short(2), {3}));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_DM_ORIENTATION, Feature("Orientation", 2, {131, 132}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 131, Choice("Portrait", mbd_Short(1)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 132, Choice("Landscape", mbd_Short(2)));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_PAGES_PER_SHEET, Feature("Pages", 2, {141, 142}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 141, Choice("One", mbd_ByteValue(1)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 142, Choice("Two", mbd_ByteValue(2)));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_DM_COPIES, Feature("Copies", 4, {151, 152}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 151, Choice("", mbd_Short(1)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 152, Choice("", mbd_Short(99)));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_IMAGE_SHIFT_X, Feature("Shift", 4, {161, 162}, 0));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 161, Choice("", mbd_Long(-500)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 162, Choice("", mbd_Long(500)));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_COLOR_BALANCE_FIRST + 1, Feature("Balance", 4, {171, 172}, 0));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 171, Choice("", mbd_Long(128)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 172, Choice("", mbd_Long(4096)));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_DM_SCALE, Feature("Scale", 4, {181, 182}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 181, Choice("", mbd_Short(25)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 182, Choice("", mbd_Short(400)));
    // Rule 1: Letter changes duplex, source, collate, page order and booklet binding (code 4).
    MbdRule changes;
    changes.subject = MbdCondition{0, 0, ITEM_DM_PAPER_SIZE, mbd_Short(1), 0};
    changes.flags = 4;
    changes.actions = {MbdCondition{0, 0, ITEM_DM_DUPLEX, mbd_Short(1), 0},
                       MbdCondition{0, 0, ITEM_DM_DEFAULT_SOURCE, mbd_Short(1), 0},
                       MbdCondition{0, 0, ITEM_DM_COLLATE, mbd_Short(0), 0},
                       MbdCondition{0, 0, ITEM_PAGE_ORDER, mbd_ByteValue(4), 0},
                       MbdCondition{0, 0, ITEM_BOOKLET_BINDING, mbd_ByteValue(0), 0}};
    mbd_Add(m, DDD_T_RULE7, 1, changes);
    // Rule 2: the manual feed asks while two-sided printing is on, and turns it off (code 3).
    MbdRule ask;
    ask.subject = MbdCondition{0, 0, ITEM_DM_DEFAULT_SOURCE, mbd_Short(4), 0};
    ask.flags = 3;
    ask.text = mbd_Text("manual");
    ask.conditions = {MbdCondition{0, 2, ITEM_DM_DUPLEX, mbd_Short(1), 3}};
    ask.actions = {MbdCondition{0, 0, ITEM_DM_DUPLEX, mbd_Short(1), 0}};
    mbd_Add(m, DDD_T_RULE7, 2, ask);
    // Rule 3: long-edge printing is refused with the manual feed (code 2).
    MbdRule warn;
    warn.subject = MbdCondition{0, 0, ITEM_DM_DUPLEX, mbd_Short(2), 0};
    warn.flags = 2;
    warn.text = mbd_Text("one side");
    warn.conditions = {MbdCondition{0, 1, ITEM_DM_DEFAULT_SOURCE, mbd_Short(4), 3}};
    mbd_Add(m, DDD_T_RULE7, 3, warn);
    return m;
}

// Frees a fixture's settings session, then its sheet with the page cache.
inline void FreeFixtureSheet(SettingsSession **session, SheetState **sheet)
{
    pge_DestroySession(session);
    if (*sheet) {
        pge_FreePageCache((*sheet)->pageCache);
        GlobalFree(*sheet);
        *sheet = nullptr;
    }
}

// A setting of the current settings of the page's session as a number;
// -99999 when it cannot be read.
inline LONG CurrentSetting(HWND window, WORD item)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot v = {};
    if (!pge_GetCurrentSettings(window, &document, &device) ||
        itm_GetValue(item, document, device, &type, &size, &v) != ITM_STATUS_OK)
        return -99999;
    return itm_ReadIntValue(type, v.bytes);
}

// A row's kind data and its one item.
struct FixtureRow {
    RowItem item;
    DecimalSpec decimals;
    EditSpec edit;
    const EditSpec *editPointer;
};

// What the page saw of the last choice.
struct ChoiceRecord {
    INT answer = 0;
    std::vector<WORD> changed;  // with its terminating 0
    INT refreshed = 0;
};

class ChoiceFixture : public brtest::DesktopFixture {
protected:
    void SetUp() override
    {
        brtest::DesktopFixture::SetUp();
        std::u16string module = std::u16string(brtest::kDriverDirectory) + u"brennaui.dll";
        itm_InitModulePaths((HMODULE)(ULONG_PTR)0x10, module.c_str());
        ASSERT_TRUE(brtest::InstallDriverFile("brennamod.dll", "brennamod.dll"));
        ASSERT_EQ(itm_LoadSettingsLibrary((HMODULE)(ULONG_PTR)0x10), 1);
        InstallStrings();
        std::string error;
        MbdModel model = ChoiceModel();
        Customise(model);
        ASSERT_TRUE(mbd_WriteFiles(model, brtest::DriverDirectoryHostPath() + "/model.ddd", &error)) << error;
        ASSERT_TRUE(plt_AddTestPrinter(u"Choices", u"brenna test", u"model.ddd"));
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(TEXT("Choices")), &printer_, nullptr));
        session_ = ddd_OpenSession(printer_);
        ASSERT_NE(session_, nullptr);
        ASSERT_TRUE(pge_AllocSettingsCopy(&start_));
        // The model describes only some items: the others keep the values of the empty blocks.
        itm_BuildDefaultSettings(session_, start_.document, start_.device, TEXT("Choices"));
        Prepare(start_.document, start_.device);
        plt_ClearMessageBoxLog();
    }
    void TearDown() override
    {
        ClosePage();
        pge_FreeSettingsCopy(&start_);
        if (session_)
            ddd_CloseSession(session_);
        if (printer_)
            ClosePrinter(printer_);
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        itm_ReleaseModule();
        brtest::DesktopFixture::TearDown();
    }
    // A test may change the model before it is written.
    virtual void Customise(MbdModel &) {}
    // A test may set starting values of the sheet's settings.
    virtual void Prepare(DocumentSettings *, DeviceSettings *) {}
    // The texts of the resource module; a test may add its own.
    virtual std::map<UINT, std::u16string> Strings() { return kStrings; }
    // Further resources of the resource module (dialog templates of a test's sub-dialogs).
    virtual std::vector<MbdResource> Resources() { return {}; }

    void InstallStrings()
    {
        WCHAR path[MAX_PATH + 1];
        ASSERT_EQ(itm_CopyResourceModulePath(path, MAX_PATH + 1), 1);
        std::string name = brtest::U8(path);
        name = name.substr(name.rfind('\\') + 1);
        MbdBytes bytes = mbd_BuildResourceFile(Strings(), Resources());
        ASSERT_TRUE(brtest::WriteDriverFile(name, std::string(bytes.begin(), bytes.end())));
    }

    // The rows of the page: one a control id, a range an edit with its decimals.
    void AddRow(DWORD control, WORD item, SHORT kind, WORD decimals = 0, DWORD convert = 0, WORD flags = 0,
                const RowFlags *rowFlags = nullptr)
    {
        auto row = std::make_unique<FixtureRow>();
        row->item = {item, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH};
        row->decimals = {decimals, convert};
        row->edit = {static_cast<WORD>(UUT_EDIT_NUMERIC | UUT_EDIT_SIGN_ALLOWED | flags), 16, nullptr,
                     &row->decimals, 0};
        row->editPointer = &row->edit;
        ControlRow c = {};
        c.controlId = control;
        c.itemCount = 1;
        c.items = &row->item;
        c.kind = kind;
        c.kindData = kind == PGE_KIND_EDIT ? static_cast<const void *>(&row->editPointer) : nullptr;
        c.labelId = PGE_NONE;
        c.labelMnemonicId = PGE_NONE;
        c.flags = rowFlags;
        rows_.push_back(c);
        data_.push_back(std::move(row));
    }
    void StandardRows()
    {
        AddRow(kPaperCombo, ITEM_DM_PAPER_SIZE, PGE_KIND_COMBO);
        AddRow(kSourceCombo, ITEM_DM_DEFAULT_SOURCE, PGE_KIND_COMBO);
        AddRow(kDuplexCombo, ITEM_DM_DUPLEX, PGE_KIND_COMBO);
        AddRow(kOrientationCombo, ITEM_DM_ORIENTATION, PGE_KIND_COMBO);
        AddRow(kPagesCombo, ITEM_PAGES_PER_SHEET, PGE_KIND_COMBO);
        AddRow(kCopiesEdit, ITEM_DM_COPIES, PGE_KIND_EDIT);
        AddRow(kShiftEdit, ITEM_IMAGE_SHIFT_X, PGE_KIND_EDIT, 1, 0, UUT_EDIT_LENGTH);
        AddRow(kBalanceEdit, ITEM_COLOR_BALANCE_FIRST + 1, PGE_KIND_EDIT, 0, 1);
        AddRow(kScaleEdit, ITEM_DM_SCALE, PGE_KIND_EDIT);
    }

    // Makes the sheet, its session and the page, binds the rows and runs the
    // activation passes; the page shows the values.
    void OpenPage(WORD unit = PGE_UNIT_MM)
    {
        OpenSheet(unit);
        if (HasFatalFailure())
            return;
        OpenRowsPage();
    }
    // Makes the sheet with the page of the rows in its page cache, and the
    // settings session.
    void OpenSheet(WORD unit = PGE_UNIT_MM)
    {
        sheet_ = static_cast<SheetState *>(GlobalAlloc(GPTR, sizeof(SheetState)));
        ASSERT_NE(sheet_, nullptr);
        sheet_->printer = printer_;
        sheet_->model = session_;
        sheet_->editable = 1;
        if (unit == PGE_UNIT_INCH)
            sheet_->modelOptions.words[1] |= 1u << 2;  // option bit 34: the model shows inches
        sheet_->localeUnit = unit;
        pge_SetUnit(sheet_, unit);
        pge_SetCurrentPage(sheet_, kPage);
        page_ = {rows_.data(), static_cast<WORD>(rows_.size()), 9999, nullptr, nullptr, 0};
        link_ = {kPage, &page_, nullptr};
        std::vector<const PageLink *> links = {&link_};
        links.insert(links.end(), extraLinks_.begin(), extraLinks_.end());
        sheet_->pageCache = pge_CreatePageCache(links.data(), static_cast<INT>(links.size()));
        ASSERT_NE(sheet_->pageCache, nullptr);
        settings_ = pge_CreateSession(Owner(), sheet_, &start_, nullptr);
        ASSERT_NE(settings_, nullptr);
    }
    // The page of combo boxes and edits over the sheet's session.
    void OpenRowsPage()
    {
        PltDialogLayout layout;
        layout.style = WS_CHILD | WS_VISIBLE | DS_CONTROL;
        layout.cx = 220;
        layout.cy = static_cast<short>(16 * rows_.size() + 14);
        layout.face = u"MS Shell Dlg";
        layout.pointSize = 8;
        short y = 7;
        for (const ControlRow &row : rows_) {
            PltDialogControl c;
            bool edit = row.kind == PGE_KIND_EDIT;
            c.cls = edit ? u"Edit" : u"ComboBox";
            c.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (edit ? WS_BORDER | ES_AUTOHSCROLL : CBS_DROPDOWNLIST);
            c.x = 7;
            c.y = y;
            c.cx = 120;
            c.cy = edit ? 12 : 60;
            c.id = static_cast<WORD>(row.controlId);
            layout.controls.push_back(c);
            y = static_cast<short>(y + 16);
        }
        template_ = plt_WriteDialogTemplate(layout);
        window_ = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(template_.data()), Owner(),
                                             PageProc, reinterpret_cast<LPARAM>(this));
        ASSERT_NE(window_, nullptr);
        ASSERT_TRUE(bound_) << "the page's rows could not be bound and loaded";
    }
    void ClosePage()
    {
        if (window_) {
            pge_UnbindPageControls(window_, settings_, rows_.data(), static_cast<INT>(rows_.size()));
            DestroyWindow(window_);
            window_ = nullptr;
        }
        FreeFixtureSheet(&settings_, &sheet_);
    }

    // A user's action on the page; the test fails when a user could not take it.
    void Act(const std::string &action)
    {
        std::string why;
        ASSERT_TRUE(plt_Act(window_, action, &why)) << action << ": " << why;
    }
    // A number typed into an edit, committed when the focus moves on.
    void Enter(DWORD control, const std::string &text)
    {
        Act("type " + std::to_string(control) + " " + text);
        Act("tab");
    }

    // A setting of the sheet's current settings.
    LONG Current(WORD item)
    {
        return CurrentSetting(window_, item);
    }
    // A copy of both current blocks, to compare with after a choice.
    std::vector<BYTE> Blocks()
    {
        DocumentSettings *document = nullptr;
        DeviceSettings *device = nullptr;
        EXPECT_TRUE(pge_GetCurrentSettings(window_, &document, &device));
        std::vector<BYTE> bytes(sizeof(DocumentSettings) + sizeof(DeviceSettings));
        std::memcpy(bytes.data(), document, sizeof(DocumentSettings));
        std::memcpy(bytes.data() + sizeof(DocumentSettings), device, sizeof(DeviceSettings));
        return bytes;
    }
    const ControlRow *Row(DWORD control) const
    {
        for (const ControlRow &row : rows_)
            if (row.controlId == control)
                return &row;
        return nullptr;
    }
    // The texts of the boxes shown since the log was cleared.
    std::vector<std::u16string> Boxes()
    {
        std::vector<std::u16string> texts;
        for (const PltMessageBox &b : plt_MessageBoxLog())
            texts.push_back(b.text);
        return texts;
    }
    // A context of the page, as the dispatcher makes it for a message.
    void Context(MessageContext *context, INT message = WM_COMMAND)
    {
        ASSERT_TRUE(pge_InitContext(context, window_, Owner(), kPage, message, PGE_HANDLER_PAGE));
    }

    // The value of the combo box's selection, or of the edit's text, as the row's type.
    static bool ReadControl(HWND window, const ControlRow *row, ValueSlot *value)
    {
        const ValueRecord *current = pge_GetCurrentValue(window, row);
        if (!current)
            return false;
        value->raw = 0;
        if (row->kind == PGE_KIND_COMBO) {
            OptionList *list = pge_GetCurrentOptionList(window, row);
            LRESULT i = SendDlgItemMessageW(window, static_cast<int>(row->controlId), CB_GETCURSEL, 0, 0);
            OptionEntry *entry = itm_GetOptionAt(list, static_cast<INT>(i));
            if (!entry)
                return false;
            *value = entry->value;
            return true;
        }
        WCHAR text[32] = {0};
        GetDlgItemTextW(window, static_cast<int>(row->controlId), text, 32);
        LPSTR ansi = nullptr;
        INT length = 0;
        INT number = 0;
        if (!uut_WideToAnsi(text, &ansi, &length))
            return false;
        INT ok = uut_ParseDecimalInt(ansi, &number);
        GlobalFree(ansi);
        if (!ok)
            return false;
        itm_PutValue(current->type, value, &number);
        if (current->type == ITEM_TYPE_SHORT || current->type == ITEM_TYPE_WORD) {
            SHORT s = static_cast<SHORT>(number);
            value->raw = 0;
            std::memcpy(value->bytes, &s, 2);
        }
        return true;
    }

    // Fills the combo boxes with the texts of their lists and shows the values.
    void ShowValues()
    {
        for (const ControlRow &row : rows_) {
            const ValueRecord *current = pge_GetCurrentValue(window_, &row);
            HWND control = GetDlgItem(window_, static_cast<int>(row.controlId));
            if (row.kind == PGE_KIND_COMBO) {
                SendMessageW(control, CB_RESETCONTENT, 0, 0);
                OptionList *list = pge_GetCurrentOptionList(window_, &row);
                for (INT i = 0; list && i < list->count; ++i)
                    SendMessageW(control, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(itm_GetOptionText(list, i)));
                SendMessageW(control, CB_SETCURSEL, pge_GetCurrentOptionIndex(window_, &row), 0);
            } else if (current) {
                std::u16string text = W(std::to_string(itm_ReadIntValue(current->type, current->value.bytes)));
                SetWindowTextW(control, text.c_str());
            }
        }
    }

    // The page's procedure: binding and activation at WM_INITDIALOG, a
    // selection or a committed entry as a user's choice.
    static INT_PTR CALLBACK PageProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        ChoiceFixture *self = reinterpret_cast<ChoiceFixture *>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (message == WM_INITDIALOG) {
            self = reinterpret_cast<ChoiceFixture *>(lParam);
            SetWindowLongPtrW(window, GWLP_USERDATA, lParam);
            SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(self->settings_));
            self->window_ = window;
            MessageContext context;
            pge_InitContext(&context, window, self->Owner(), kPage, WM_INITDIALOG, PGE_HANDLER_PAGE);
            const ControlRow *rows = self->rows_.data();
            INT count = static_cast<INT>(self->rows_.size());
            self->bound_ = pge_BindPageControls(window, &context, self->settings_, rows, count) &&
                           pge_LoadPageValues(&context, rows, count) && pge_UpdateSelections(&context, rows, count) &&
                           pge_ApplyConstraintsToPage(&context, rows, count, PGE_PASS_ACTIVATE, nullptr) &&
                           pge_UpdateSelections(&context, rows, count);
            if (self->bound_)
                self->ShowValues();
            return TRUE;
        }
        if (!self || message != WM_COMMAND)
            return FALSE;
        WORD code = HIWORD(wParam);
        if (code != CBN_SELCHANGE && code != EN_KILLFOCUS)
            return FALSE;
        const ControlRow *row = self->Row(LOWORD(wParam));
        if (!row || (code == EN_KILLFOCUS) != (row->kind == PGE_KIND_EDIT))
            return FALSE;
        ValueSlot value;
        if (!ReadControl(window, row, &value)) {
            self->last_.answer = -100;  // the entry is not a number
            return TRUE;
        }
        self->Choose(row, &value);
        return TRUE;
    }

    // A choice of a new value for the row, as its kind handler makes it.
    INT Choose(const ControlRow *row, const void *value)
    {
        MessageContext context;
        pge_InitContext(&context, window_, Owner(), kPage, WM_COMMAND, PGE_HANDLER_PAGE);
        const ValueRecord *current = pge_GetCurrentValue(window_, row);
        WORD *changed = nullptr;
        last_ = ChoiceRecord();
        last_.answer = pge_ApplyUserChoice(&context, row, current, value, &changed);
        for (const WORD *p = changed; p; ++p) {
            last_.changed.push_back(*p);
            if (!*p)
                break;
        }
        if (last_.answer == PGE_CHOICE_ACCEPTED) {
            pge_RequestRefresh(&context, 1, changed, row);
            last_.refreshed = pge_RefreshPage(&context, pge_GetChangedIds(&context));
        } else {
            pge_FreeMemory(changed);
        }
        pge_FreeMemory(pge_GetChangedIds(&context));
        ShowValues();
        return last_.answer;
    }

    HANDLE printer_ = nullptr;
    ModelSession *session_ = nullptr;
    SettingsCopy start_ = {};
    SheetState *sheet_ = nullptr;
    SettingsSession *settings_ = nullptr;
    std::vector<ControlRow> rows_;
    // Pages of the sheet besides the fixture page (a test's sub-dialogs).
    std::vector<const PageLink *> extraLinks_;
    std::vector<std::unique_ptr<FixtureRow>> data_;
    PageDescriptor page_ = {};
    PageLink link_ = {};
    std::vector<BYTE> template_;
    HWND window_ = nullptr;
    bool bound_ = false;
    ChoiceRecord last_;
};

} // namespace pgetest
