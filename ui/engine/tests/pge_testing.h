// Fixture pages of the page engine: the colour sample printer installed in a
// fresh root, a sheet with its model open and a settings session over the
// printer's settings, a page cache whose table holds two fixture pages, and
// page windows made from a dialog template with a control of every kind. The
// rows tie those controls to settings of the sample model.
//
// PageWorld is the whole setup without a test framework (the benchmarks use
// it); PageFixture is the test fixture around it.
#pragma once

#include "engine/pge.h"

#include "ddd_session.h"
#include "desktop_testing.h"
#include "cst_message.h"
#include "dmv.h"
#include "driver_install.h"
#include "itm.h"
#include "itm_behav.h"
#include "plt/memory.h"
#include "plt/root.h"
#include "user_dialog_testing.h"
#include "uut.h"

#include <commctrl.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace pgetest {

inline const char16_t kPrinter[] = u"brenna Colour";
inline const char kModel[] = "brc5150";

// The fixture dialog template of the dialog module.
inline constexpr WORD kTemplate = 3900;
// Page indexes of the fixture pages: slots no page of the sheets takes.
inline constexpr INT kPage = 7;
inline constexpr INT kOtherPage = 9;

// Controls of the fixture dialog: the user stand-in's sample dialog of every
// built-in control and three statics and a scroll bar added to it.
enum ControlIds {
    ID_LABEL = brtest::ID_LABEL,    // static text: a text row (kind 10)
    ID_NAME = brtest::ID_NAME,      // edit
    ID_SECRET = brtest::ID_SECRET,  // password edit
    ID_CHECK = brtest::ID_CHECK,    // check box
    ID_RADIO_A = brtest::ID_RADIO_A,  // radio group of three
    ID_LIST = brtest::ID_LIST,      // list box
    ID_COMBO = brtest::ID_COMBO,    // drop-down list
    ID_NUMBER = brtest::ID_NUMBER,  // the up-down's buddy edit
    ID_SPIN = brtest::ID_SPIN,      // up-down
    ID_SLIDER = brtest::ID_SLIDER,  // trackbar
    ID_MORE = brtest::ID_MORE,      // push button
    ID_SCROLL = 1014,      // horizontal scroll bar
    ID_ICON = 1015,        // icon static
    ID_ENTRY_TEXT = 1016,  // static showing the current entry's second text
    ID_STATE = 1017,       // static of a state-only row
    ID_OWN = 1018,         // static whose row handler does everything
};

// The sample dialog as a property page, with the controls it lacks.
inline PltDialogLayout FixtureDialog()
{
    using brtest::Control;
    PltDialogLayout d = brtest::SampleDialog();
    d.style = DS_CONTROL | WS_CHILD | WS_CAPTION;
    d.caption = u"Fixture";
    d.controls.push_back(Control(u"ScrollBar", ID_SCROLL, SBS_HORZ, 60, 115, 100, 10));
    d.controls.push_back(Control(u"Static", ID_ICON, SS_ICON, 170, 95, 20, 20));
    d.controls.push_back(Control(u"Static", ID_ENTRY_TEXT, SS_LEFT, 7, 130, 150, 8));
    d.controls.push_back(Control(u"Static", ID_STATE, SS_LEFT, 7, 140, 10, 8));
    d.controls.push_back(Control(u"Static", ID_OWN, SS_LEFT, 20, 140, 10, 8));
    return d;
}

// A row handler that does everything itself (kinds 0 and 3): nothing to do.
inline INT_PTR OwnRowHandler(MessageContext *, UINT, WPARAM, LPARAM, const ControlRow *, const void *)
{
    return 0;
}

// Items of the rows; rows that share an array are partners (the up-down and its edit).
inline const RowItem kPaperSize[] = {{ITEM_DM_PAPER_SIZE, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH}};
inline const RowItem kPaperAndInsert[] = {{ITEM_DM_PAPER_SIZE, PGE_PASS_ACTIVATE},
                                          {ITEM_INSERT_PAPER_SIZE, PGE_PASS_ACTIVATE}};
inline const RowItem kSource[] = {{ITEM_DM_DEFAULT_SOURCE, PGE_PASS_ACTIVATE}};
inline const RowItem kCopies[] = {{ITEM_DM_COPIES, PGE_PASS_ACTIVATE}};
inline const RowItem kOrientation[] = {{ITEM_DM_ORIENTATION, PGE_PASS_ACTIVATE}};
inline const RowItem kCollate[] = {{ITEM_DM_COLLATE, PGE_PASS_REFRESH}};
inline const RowItem kDuplex[] = {{ITEM_DM_DUPLEX, PGE_PASS_ACTIVATE}};
inline const RowItem kPageOrder[] = {{ITEM_PAGE_ORDER, 0}};
inline const RowItem kMonochrome[] = {{ITEM_MONOCHROME_REQUEST, PGE_PASS_ACTIVATE}};
inline const RowItem kTray[] = {{ITEM_PAPER_TRAY, PGE_PASS_ACTIVATE}};
inline const RowItem kResolution[] = {{ITEM_DM_RESOLUTION_PAIR, PGE_PASS_ACTIVATE}};
inline const RowItem kLayout[] = {{ITEM_LAYOUT_KIND, PGE_PASS_ACTIVATE}};
inline const RowItem kBinding[] = {{ITEM_BOOKLET_BINDING, 0}};
// A pseudo item that names the push button.
inline const RowItem kMoreButton[] = {{0x9005, 0}};

inline const TextSpec kLabelText = {PGE_TEXT_MODE_STRING, 460, {0, 0}};
inline const RowFlags kNoDefaults = PGE_ROW_NO_DEFAULTS;

// One row of every kind: kinds 0 and 3 with their own handler, the rest with the kind's default.
inline const ControlRow kRows[] = {
    {ID_COMBO, 2, kPaperAndInsert, PGE_KIND_COMBO, nullptr, nullptr, ID_LABEL, PGE_NONE, nullptr},
    {ID_LIST, 1, kSource, PGE_KIND_LIST, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {ID_OWN, 1, kBinding, PGE_KIND_CUSTOM, OwnRowHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {ID_NUMBER, 1, kCopies, PGE_KIND_EDIT, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {ID_RADIO_A, 1, kOrientation, PGE_KIND_RADIO, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {ID_MORE, 1, kMoreButton, PGE_KIND_BUTTON, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {ID_CHECK, 1, kCollate, PGE_KIND_CHECK, nullptr, nullptr, PGE_NONE, PGE_NONE, &kNoDefaults},
    {ID_SCROLL, 1, kPageOrder, PGE_KIND_SCROLL, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {ID_SPIN, 1, kCopies, PGE_KIND_UPDOWN, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {ID_LABEL, 0, nullptr, PGE_KIND_TEXT, nullptr, &kLabelText, PGE_NONE, PGE_NONE, nullptr},
    {ID_ENTRY_TEXT, 1, kTray, PGE_KIND_ENTRY_TEXT, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {ID_SLIDER, 1, kDuplex, PGE_KIND_TRACKBAR, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {ID_ICON, 1, kMonochrome, PGE_KIND_ICON, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {ID_STATE, 1, kResolution, PGE_KIND_STATE, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {PGE_PAGE_CONTROL, 1, kLayout, PGE_KIND_NONE, OwnRowHandler, nullptr, PGE_NONE, PGE_NONE, nullptr},
};
inline constexpr INT kRowCount = sizeof(kRows) / sizeof(kRows[0]);

// The other fixture page shows some of the same settings: paper size and orientation.
inline const ControlRow kOtherRows[] = {
    {ID_COMBO, 1, kPaperSize, PGE_KIND_COMBO, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {ID_RADIO_A, 1, kOrientation, PGE_KIND_RADIO, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
};
inline constexpr INT kOtherRowCount = sizeof(kOtherRows) / sizeof(kOtherRows[0]);

// A page of count rows over the settings the sample model lists, a dozen
// settings shared by rows in turn (control ids from 3000).
inline std::vector<ControlRow> ManyRows(INT count)
{
    static const RowItem items[] = {
        {ITEM_DM_ORIENTATION, 1}, {ITEM_DM_PAPER_SIZE, 1},      {ITEM_DM_COPIES, 1},     {ITEM_DM_DEFAULT_SOURCE, 1},
        {ITEM_DM_RESOLUTION_PAIR, 1}, {ITEM_DM_DUPLEX, 1},      {ITEM_DM_COLLATE, 1},    {ITEM_PAGE_ORDER, 1},
        {ITEM_PAPER_TRAY, 1},     {ITEM_LAYOUT_KIND, 1},        {ITEM_BOOKLET_BINDING, 1}, {ITEM_INSERT_PAPER_SIZE, 1},
    };
    const INT kinds[] = {PGE_KIND_COMBO, PGE_KIND_LIST, PGE_KIND_RADIO, PGE_KIND_CHECK};
    std::vector<ControlRow> rows;
    for (INT i = 0; i < count; i++)
        rows.push_back({(DWORD)(3000 + i), 1, &items[i % 12], (SHORT)kinds[i % 4], nullptr, nullptr, PGE_NONE,
                        PGE_NONE, nullptr});
    return rows;
}

inline const INT kHelpPairs[] = {ID_COMBO, 1001, ID_LIST, 1002, 0, 0};
inline const INT kExtraControls[] = {ID_SECRET, PGE_NONE};

inline PageDescriptor &FixturePage()
{
    static PageDescriptor page = {kRows, (WORD)kRowCount, 9999, kHelpPairs, kExtraControls, 0};
    return page;
}

inline PageDescriptor &OtherPage()
{
    static PageDescriptor page = {kOtherRows, (WORD)kOtherRowCount, 9999, nullptr, nullptr, 0};
    return page;
}

// The links of the fixture sheet.
inline std::vector<const PageLink *> FixtureLinks()
{
    static const PageLink first = {kPage, &FixturePage(), nullptr};
    static const PageLink other = {kOtherPage, &OtherPage(), nullptr};
    return {&first, &other};
}

// The dialog procedure of a fixture page: the session rides in on lParam, as
// a property page's does, and sits in DWLP_USER.
inline INT_PTR CALLBACK FixturePageProc(HWND page, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(page, DWLP_USER, lParam);
        return TRUE;
    }
    return FALSE;
}

// The settings of a printer as a sheet starts from: its device settings and
// its current document settings (the model's defaults when it has none).
inline bool LoadPrinterSettings(HANDLE printer, ModelSession *model, SettingsCopy *copy)
{
    if (!pge_AllocSettingsCopy(copy))
        return false;
    if (!dmv_LoadDeviceSettings(printer, copy->device, model))
        return false;
    DWORD size = DRIVER_DEVMODE_SIZE;
    INT converted = 0;
    PRINTER_INFO_2W *info = dmv_GetPrinterInfoWithSettings(printer, model, copy->document, &size, &converted);
    if (info)
        GlobalFree(info);
    return converted || itm_BuildDefaultSettings(model, copy->document, copy->device, u"fixture");
}

// A system root of a benchmark's or fuzz target's own, BRENNA_TEST_TMP/NAME-PID
// made anew with the system's libraries installed and removed when the
// program ends; the process id keeps side-by-side runs (a fuzz target's
// forked workers, a benchmark beside its replay) out of each other's root.
// False when it cannot be made.
inline bool MakeBenchRoot(const std::string &name)
{
    static std::string dir;
    dir = std::string(BRENNA_TEST_TMP) + "/" + name + "-" + std::to_string(getpid());
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
    static bool registered = false;
    if (!registered) {
        registered = true;
        std::atexit([] {
            std::error_code ignored;
            std::filesystem::remove_all(dir, ignored);
        });
    }
    return plt_InitRoot(dir) && plt_InstallSystemFiles(BRENNA_SYSTEM_STAGE);
}

// A sheet over the sample printer in the current root, its session and page
// cache, and the page windows made over it.
class PageWorld {
public:
    // The module handle the engine's module paths are recorded with.
    static HMODULE FakeModule()
    {
        return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e480000));
    }

    // Installs the sample printer into the current root and opens the sheet;
    // pages come from the template in the dialog module, or made from memory
    // without one. False with the reason.
    bool Open(HINSTANCE dialogs, std::string *why)
    {
        dialogs_ = dialogs;
        if (!brtest::AddSamplePrinter(kPrinter, kModel))
            return Fail(why, "the sample printer cannot be added");
        std::u16string module = std::u16string(brtest::kDriverDirectory) + u"brennaui.dll";
        itm_InitModulePaths(FakeModule(), module.c_str());
        pathsHeld_ = true;
        if (!itm_LoadSettingsLibrary(FakeModule()))
            return Fail(why, "the settings library does not load");
        libraryHeld_ = true;
        std::u16string name = kPrinter;
        if (!OpenPrinterW(name.data(), &printer_, nullptr))
            return Fail(why, "the printer does not open");
        sheet_ = static_cast<SheetState *>(GlobalAlloc(GPTR, sizeof(SheetState)));
        if (!sheet_)
            return Fail(why, "no sheet");
        sheet_->printer = printer_;
        sheet_->editable = 1;
        sheet_->sheetMode = PGE_SHEET_DOCUMENT;
        sheet_->model = ddd_OpenSession(printer_);
        if (!sheet_->model || !pge_LoadModelOptions(sheet_) || !pge_LoadMeasureSystem(sheet_))
            return Fail(why, "the model does not open");
        pge_ResetUnit(sheet_);
        SettingsCopy start = {};
        bool loaded = LoadPrinterSettings(printer_, sheet_->model, &start);
        if (loaded)
            session_ = pge_CreateSession(nullptr, sheet_, &start, nullptr);
        pge_FreeSettingsCopy(&start);
        if (!loaded || !session_)
            return Fail(why, "no settings session");
        std::vector<const PageLink *> links = FixtureLinks();
        sheet_->pageCache = pge_CreatePageCache(links.data(), (INT)links.size());
        if (!sheet_->pageCache)
            return Fail(why, "no page cache");
        return true;
    }

    // The cache of the links' pages in place of the fixture's; false when it cannot be made.
    bool ReplacePages(const PageLink *const *links, INT count)
    {
        pge_FreePageCache(sheet_->pageCache);
        sheet_->pageCache = pge_CreatePageCache(links, count);
        return sheet_->pageCache != nullptr;
    }

    // Destroys the pages, then the cache, the session, the model and the sheet.
    void Close()
    {
        for (HWND page : pages_)
            DestroyWindow(page);
        pages_.clear();
        if (sheet_) {
            pge_FreePageCache(sheet_->pageCache);
            sheet_->pageCache = nullptr;
            pge_FreeTitleStrings(sheet_);
        }
        pge_DestroySession(&session_);
        if (sheet_) {
            if (sheet_->model)
                ddd_CloseSession(sheet_->model);
            pge_FreePortName(sheet_);
            GlobalFree(sheet_);
            sheet_ = nullptr;
        }
        if (printer_)
            ClosePrinter(printer_);
        printer_ = nullptr;
        if (libraryHeld_)
            itm_UnloadSettingsLibrary();
        libraryHeld_ = false;
        if (pathsHeld_)
            itm_ReleaseModule();
        pathsHeld_ = false;
    }

    // A page window of the fixture template over the session; null when it cannot be made.
    HWND OpenPage(HWND owner)
    {
        LPARAM session = reinterpret_cast<LPARAM>(session_);
        HWND page = nullptr;
        if (dialogs_) {
            page = CreateDialogParamW(dialogs_, MAKEINTRESOURCEW(kTemplate), owner, FixturePageProc, session);
        } else {
            std::vector<BYTE> bytes = plt_WriteDialogTemplate(FixtureDialog());
            page = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data()), owner,
                                              FixturePageProc, session);
        }
        if (page)
            pages_.push_back(page);
        return page;
    }

    // The context of a message to a page, as the dispatch makes it.
    MessageContext Context(HWND page, INT index, INT message = WM_NOTIFY, WORD kind = PGE_HANDLER_PAGE)
    {
        MessageContext context;
        pge_InitContext(&context, page, GetParent(page), index, message, kind);
        return context;
    }

    SheetState *Sheet() const { return sheet_; }
    SettingsSession *Session() const { return session_; }
    HANDLE Printer() const { return printer_; }

private:
    bool Fail(std::string *why, const char *text)
    {
        if (why)
            *why = text;
        return false;
    }

    HINSTANCE dialogs_ = nullptr;
    HANDLE printer_ = nullptr;
    SheetState *sheet_ = nullptr;
    SettingsSession *session_ = nullptr;
    std::vector<HWND> pages_;
    bool pathsHeld_ = false;
    bool libraryHeld_ = false;
};

// The world of a benchmark: its own root (MakeBenchRoot) with the sample
// printer's sheet opened once for the process; aborts when it cannot be made.
inline PageWorld &BenchWorld(const char *name)
{
    static PageWorld *world = [name] {
        auto *w = new PageWorld;
        std::string why;
        if (!MakeBenchRoot(name) || !w->Open(nullptr, &why)) {
            std::fprintf(stderr, "%s: %s\n", name, why.empty() ? "no system root" : why.c_str());
            std::abort();
        }
        return w;
    }();
    return *world;
}

// A test with the fixture sheet open and the dialog module loaded.
class PageFixture : public brtest::DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        HINSTANCE dialogs = LoadDialogs({{kTemplate, plt_WriteDialogTemplate(FixtureDialog())}});
        ASSERT_NE(dialogs, nullptr);
        std::string why;
        ASSERT_TRUE(world_.Open(dialogs, &why)) << why;
    }
    void TearDown() override
    {
        world_.Close();
        DesktopFixture::TearDown();
    }

    // A page window over the session, a child of the owner as a sheet's page is.
    HWND OpenPage()
    {
        HWND page = world_.OpenPage(Owner());
        EXPECT_NE(page, nullptr);
        return page;
    }
    // A page opened and its rows bound; the context is kept for the test.
    HWND BindPage(INT index, const ControlRow *rows, INT count)
    {
        HWND page = OpenPage();
        context_ = world_.Context(page, index);
        EXPECT_EQ(pge_BindPageControls(page, &context_, Session(), rows, count), 1);
        return page;
    }

    SheetState *Sheet() const { return world_.Sheet(); }
    SettingsSession *Session() const { return world_.Session(); }
    PageWorld &World() { return world_; }

    MessageContext context_ = {};

private:
    PageWorld world_;
};

} // namespace pgetest
