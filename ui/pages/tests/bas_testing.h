// The document sheet of a sample printer run through "compstui.dll" as an
// application runs it, with the user's script acting on its Basic tab and the
// dialogs it opens; the output DEVMODE and what OK stored, read back. A model's
// option bits can be changed in the installed copy of its description, so
// that the pages meet the models that set them. Shared by the page tests and
// the page benchmark.
#pragma once

#include "itm.h"
#include "itm_ids.h"
#include "sto.h"
#include "ddd_session.h"
#include "dmv.h"
#include "engine/pge.h"
#include "engine/pge_sheets.h"
#include "ui_exports.h"
#include "ui_sheet.h"
#include "utl.h"

#include "tests/ui_sheet_testing.h"

#include "desktop_testing.h"
#include "driver_install.h"
#include "plt/desktop.h"
#include "plt/spooler.h"
#include "plt/user.h"
#include "res_file.h"
#include "utf16.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bastests {

inline const char16_t kPrinter[] = u"brenna Pages";

// The capability word (header field 26) of each sample's source.
inline DWORD SampleCapabilities(const std::string &model)
{
    return model == "brk2040" ? 0x7440016u : model == "brc5150" ? 0x64001Cu : 0x40440012u;
}

// The installed description of model, with the places of its option words
// as the core's reader finds them (header fields 26 and 39; 0 where the
// description holds no field 39).
struct ModelOptionPlaces {
    std::string path;
    std::vector<BYTE> bytes;
    CapabilitySet options = {};
    size_t low = 0, high = 0;
};
inline bool FindModelOptions(const std::string &model, ModelOptionPlaces *places)
{
    places->path = brtest::DriverDirectoryHostPath() + "/" + model + ".ddd";
    std::ifstream in(places->path, std::ios::binary);
    places->bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    ModelFile file = {};
    if (places->bytes.empty() ||
        ddd_OpenModelImage(places->bytes.data(), (DWORD)places->bytes.size(), &file, nullptr) != DDD_OK)
        return false;
    BYTE word[4];
    bool found = ddd_CheckFormatVersion(&file) == DDD_OK && ddd_GetCapabilityBits(&file, &places->options) &&
                 ddd_ReadHeaderElement(&file, 26, 4, 0, word) == DDD_OK;
    places->low = file.cursor - 4;
    places->high = 0;
    if (found && file.dataVersion > DDD_DV_CAPS_HIGH && ddd_ReadHeaderElement(&file, 39, 4, 0, word) == DDD_OK)
        places->high = file.cursor - 4;
    ddd_CloseModelFile(&file);
    return found;
}

// The model options (bits 0 to 63) of the installed description of model.
inline bool ReadModelOptions(const std::string &model, CapabilitySet *options)
{
    ModelOptionPlaces places;
    if (!FindModelOptions(model, &places))
        return false;
    *options = places.options;
    return true;
}

// Gives the installed description of model these options, so that the sheets
// opened afterwards meet them; false when a word cannot be placed (options
// from bit 32 on need a description that holds them).
inline bool PatchModelOptions(const std::string &model, const CapabilitySet &options)
{
    ModelOptionPlaces places;
    if (!FindModelOptions(model, &places) || (options.words[1] && !places.high))
        return false;
    std::memcpy(&places.bytes[places.low], &options.words[0], 4);
    if (places.high)
        std::memcpy(&places.bytes[places.high], &options.words[1], 4);
    std::ofstream(places.path, std::ios::binary | std::ios::trunc)
        .write((const char *)places.bytes.data(), (std::streamsize)places.bytes.size());
    return true;
}

// A sheet's output DEVMODE, zeroed, and the settings it holds.
struct OutBlock : sheettests::OutBlock {
    ULONGLONG Value(WORD item, WORD type) { return itm_GetTypedValue(block.get(), nullptr, item, type); }
    std::u16string Text(WORD item)
    {
        const WCHAR *text = (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(block.get(), nullptr, item, ITEM_TYPE_STRING);
        return text ? std::u16string(text) : std::u16string();
    }
};

// What the user saw at a script's "picture NAME" line: the picture, whether
// the window in front and its tab strip were laid out right to left, and the
// text and state of each control in it by id.
struct Look {
    struct Control {
        std::u16string text;
        bool visible = false, enabled = false;
        RECT place = {};  // in the picture
        std::vector<std::u16string> choices;  // a combo box's entries, as its drop-down shows them, or a list box's lines
        int selected = -1;                    // a list box's selected line
        int iconId = 0;  // the resource id of a static's icon, among g_iconCandidates (0: none of them)
    };
    PltPicture picture;
    bool mirrored = false, tabsMirrored = false;
    std::u16string caption;  // of the window in front
    std::map<int, Control> controls;
};
inline std::map<std::string, Look> g_looks;
// The icon resources a look tells apart in its statics.
inline std::vector<int> g_iconCandidates;

inline void AddControls(HWND parent, Look *look, const RECT &front)
{
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        WCHAR text[256] = {}, name[64] = {};
        GetWindowTextW(child, text, 256);
        RECT r = {};
        GetWindowRect(child, &r);
        r = RECT{r.left - front.left, r.top - front.top, r.right - front.left, r.bottom - front.top};
        Look::Control control{text, IsWindowVisible(child) != FALSE, IsWindowEnabled(child) != FALSE, r, {}};
        std::u16string kind = GetClassNameW(child, name, 64) > 0 ? std::u16string(name) : std::u16string();
        if (kind == u"SysTabControl32")
            look->tabsMirrored = (GetWindowLongPtrW(child, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
        // The entries of a combo box or the lines of a list box, as the control's messages give them.
        auto entries = [&](UINT countMessage, UINT lengthMessage, UINT textMessage) {
            LRESULT count = SendMessageW(child, countMessage, 0, 0);
            for (LRESULT i = 0; i < count; ++i) {
                WCHAR entry[256] = {};
                if (SendMessageW(child, lengthMessage, (WPARAM)i, 0) < 256)
                    SendMessageW(child, textMessage, (WPARAM)i, (LPARAM)entry);
                control.choices.push_back(entry);
            }
        };
        if (kind == u"ComboBox")
            entries(CB_GETCOUNT, CB_GETLBTEXTLEN, CB_GETLBTEXT);
        if (kind == u"ListBox") {
            entries(LB_GETCOUNT, LB_GETTEXTLEN, LB_GETTEXT);
            control.selected = (int)SendMessageW(child, LB_GETCURSEL, 0, 0);
        }
        if (kind == u"Static" && !g_iconCandidates.empty()) {
            HICON icon = (HICON)SendMessageW(child, STM_GETICON, 0, 0);
            for (int id : g_iconCandidates)
                if (icon && LoadIconW((HINSTANCE)utl_GetResourceModule(), MAKEINTRESOURCEW(id)) == icon)
                    control.iconId = id;
        }
        look->controls.emplace(GetDlgCtrlID(child), control);
        AddControls(child, look, front);
    }
}

inline bool TakeLook(const std::string &name, const PltPicture &picture, std::string *)
{
    Look look;
    look.picture = picture;
    HWND front = GetActiveWindow();
    if (front) {
        look.mirrored = (GetWindowLongPtrW(front, GWL_EXSTYLE) & WS_EX_LAYOUTRTL) != 0;
        WCHAR caption[256] = {};
        GetWindowTextW(front, caption, 256);
        look.caption = caption;
        RECT place = {};
        GetWindowRect(front, &place);
        AddControls(front, &look, place);
    }
    g_looks[name] = look;
    return true;
}

// A tab of a sheet made on its own, as the sheet makes it: over a session of
// the printer's settings whose page cache holds the sheet's pages, so that
// the dialogs the tab opens find theirs. Close() frees it all.
struct TabWindow {
    SettingsSession *session = nullptr;
    HWND window = nullptr;
    // False when the session, its model or the tab's window cannot be made.
    bool Open(HANDLE printer, HWND owner, INT sheetKind, WORD templateId, DLGPROC procedure, bool editable = true)
    {
        session = ui_CreateSheetContext(printer, nullptr);
        if (!session)
            return false;
        SheetState *sheet = session->sheet;
        sheet->sheetMode = sheetKind == PGE_LIST_DEVICE ? PGE_SHEET_DEVICE : PGE_SHEET_DOCUMENT;
        sheet->editable = editable ? 1 : 0;
        if (!sheet->model && !(sheet->model = ddd_OpenSession(printer)))
            return false;
        pge_LoadModelOptions(sheet);
        pge_LoadMeasureSystem(sheet);
        pge_ResetUnit(sheet);
        INT count = 0;
        const PageLink **links = pge_AllocSheetPageList(sheetKind, sheet, &count);
        if (links && pge_CollectSheetPages(sheetKind, sheet, links))
            sheet->pageCache = pge_CreatePageCache(links, count);
        pge_FreeMemory((void *)links);
        PROPSHEETPAGEW page = {};
        page.dwSize = sizeof page;
        page.lParam = (LPARAM)session;
        window = CreateDialogParamW((HINSTANCE)utl_GetResourceModule(), MAKEINTRESOURCEW(templateId), owner,
                                    procedure, (LPARAM)&page);
        return sheet->pageCache && window;
    }
    ~TabWindow() { Close(); }
    void Close()
    {
        if (window)
            DestroyWindow(window);
        window = nullptr;
        if (session) {
            pge_FreePageCache(session->sheet->pageCache);
            session->sheet->pageCache = nullptr;
            ui_DestroySheetContext(session);
        }
        session = nullptr;
    }
};

class PagesFixture : public brtest::DesktopFixture {
protected:
    // The sample printer on model, its capability word replaced by capabilities
    // when given (0: as compiled).
    // With helpFile, the model's driver names that help file.
    void Install(const std::string &model, DWORD capabilities = 0, const char16_t *helpFile = nullptr)
    {
        if (helpFile) {
            ASSERT_TRUE(AddDriverWithHelp(model, helpFile));
        }
        sheettests::InstallSamplePrinter(kPrinter, model, &printer_);
        // The sheets read the description when they open.
        if (capabilities) {
            ASSERT_TRUE(PatchCapabilities(model, capabilities));
        }
        plt_ClearDesktopLog();
        g_looks.clear();
        g_iconCandidates.clear();
        plt_SetPictureWriter(TakeLook);
    }
    void TearDown() override
    {
        plt_SetPictureWriter(nullptr);
        if (printer_)
            ClosePrinter(printer_);
        printer_ = nullptr;
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        itm_ReleaseModule();
        DesktopFixture::TearDown();
    }

    // The document sheet with the script as its user (the Basic tab awaited
    // first); the library's answer, the sheet's result in *result.
    LONG RunDocument(const std::string &script, DEVMODEW *out, DWORD *result, const DEVMODEW *in = nullptr,
                     DWORD mode = 0)
    {
        DOCUMENTPROPERTYHEADER header = {};
        header.cbSize = sizeof header;
        header.hPrinter = printer_;
        header.pszPrinterName = name_.data();
        header.pdmIn = (PDEVMODEW)in;
        header.pdmOut = out;
        header.fMode = DM_PROMPT | DM_COPY | mode;
        Script("dialog 520\n" + script);
        return ui_CallCommonPropertySheet(Owner(), DrvDocumentPropertySheets, (LPARAM)&header, result);
    }

    // The user settings OK stored for this user, applied to a fresh device block.
    std::unique_ptr<DeviceSettings> StoredUserSettings()
    {
        auto device = std::make_unique<DeviceSettings>();
        std::memset(device.get(), 0, sizeof(DeviceSettings));
        auto info = std::make_unique<UserSettingInfo>();
        std::memset(info.get(), 0, sizeof(UserSettingInfo));
        ModelSession *model = ddd_OpenSession(printer_);
        if (!model)
            return nullptr;
        bool ok = sto_LoadUserSettings(printer_, model, info.get(), USER_MODE_KEEP_ACCOUNT) &&
                  dmv_ApplyUserSettings(printer_, model, device.get(), info.get(), USER_MODE_KEEP_ACCOUNT);
        ddd_CloseSession(model);
        return ok ? std::move(device) : nullptr;
    }

    // The output DEVMODE with the ExtendedSettings that OK stored where the
    // sheet's host asked (439 and 374 of the DEVMODE say where); null when
    // they cannot be read.
    std::unique_ptr<OutBlock> WithStoredExtended(OutBlock &out)
    {
        auto whole = std::make_unique<OutBlock>();
        std::memcpy(whole->block.get(), out.block.get(), DRIVER_DEVMODE_SIZE);
        std::u16string path = out.Text(ITEM_JOB_SETTINGS_PATH);
        BYTE user = (BYTE)out.Value(ITEM_EXTENDED_IN_USER_STORE, ITEM_TYPE_BYTE);
        WORD store = user == 0 ? UI_STORE_PRINTER_DATA : path.empty() ? UI_STORE_USER : UI_STORE_JOB_FILE;
        ModelSession *model = ddd_OpenSession(printer_);
        if (!model)
            return nullptr;
        INT ok = ui_LoadExtendedSettings(printer_, model, path.c_str(), store, &whole->block->extended, nullptr,
                                         nullptr);
        ddd_CloseSession(model);
        return ok ? std::move(whole) : nullptr;
    }

    // The texts of the message boxes shown, oldest first.
    static std::vector<std::u16string> Boxes()
    {
        std::vector<std::u16string> texts;
        for (const PltMessageBox &box : plt_MessageBoxLog())
            texts.push_back(box.text);
        return texts;
    }

    // Why the script could not act on control id ("hidden", "disabled"), or
    // "" when every action on it went through.
    static std::string Refusal(int id)
    {
        const std::string name = "control " + std::to_string(id) + " is ";
        for (const PltDesktopEvent &e : plt_DesktopLog())
            if (e.kind == "action-failed") {
                size_t at = e.text.find(name);
                if (at != std::string::npos)
                    return e.text.substr(at + name.size());
            }
        return "";
    }

    // The help calls made, oldest first, as "htmlhelp COMMAND DATA".
    static std::vector<std::string> HelpCalls()
    {
        std::vector<std::string> calls;
        for (const PltDesktopCall &c : plt_DesktopCalls())
            if (c.kind == "winhelp" || c.kind == "htmlhelp")
                calls.push_back(c.kind + " " + c["command"] + " " + c["data"]);
        return calls;
    }

    HANDLE Printer() const { return printer_; }

    // Replaces the capability word of the installed model description, the
    // options from bit 32 on kept.
    static bool PatchCapabilities(const std::string &model, DWORD capabilities)
    {
        CapabilitySet options = {};
        if (!ReadModelOptions(model, &options))
            return false;
        options.words[0] = capabilities;
        return PatchModelOptions(model, options);
    }

    // Gives string id of the installed resource module the text; false when
    // the module cannot be read or has no block for it.
    static bool SetResourceString(UINT id, const std::u16string &text)
    {
        std::string path = brtest::DriverDirectoryHostPath() + "/brennares.zrs";
        std::ifstream in(path, std::ios::binary);
        std::vector<BYTE> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        auto word = [&](size_t at) -> WORD {
            return at + 2 <= bytes.size() ? (WORD)(bytes[at] | bytes[at + 1] << 8) : 0;
        };
        auto dword = [&](size_t at) { return (DWORD)word(at) | (DWORD)word(at + 2) << 16; };
        if (bytes.size() < 8 || std::memcmp(bytes.data(), "BRSC", 4) != 0)
            return false;
        std::vector<brtest::ResEntry> entries;
        bool found = false;
        for (WORD i = 0; i < word(6); ++i) {
            size_t at = 8 + 16u * i;
            DWORD offset = dword(at + 8), size = dword(at + 12);
            if (offset > bytes.size() || size > bytes.size() - offset)
                return false;
            brtest::ResEntry entry = {word(at), word(at + 2), word(at + 4),
                                      brtest::Bytes(bytes.begin() + offset, bytes.begin() + offset + size)};
            if (entry.type == 6 && entry.name == id / 16 + 1) {
                std::vector<std::u16string> strings;
                for (size_t c = 0; c + 2 <= entry.data.size() && strings.size() < 16;) {
                    WORD length = (WORD)(entry.data[c] | entry.data[c + 1] << 8);
                    std::u16string one;
                    for (c += 2; length-- && c + 2 <= entry.data.size(); c += 2)
                        one += (char16_t)(entry.data[c] | entry.data[c + 1] << 8);
                    strings.push_back(one);
                }
                strings.resize(16);
                strings[id % 16] = text;
                entry.data = brtest::StringBlock(strings);
                found = true;
            }
            entries.push_back(entry);
        }
        brtest::Bytes file = brtest::ResourceFile(entries);
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write((const char *)file.data(), (std::streamsize)file.size());
        return found;
    }

private:
    // Records the sample's driver with a help file before the sample printer
    // is added (which keeps a driver already there); the spooler wants its
    // files present, and the sample's copies replace these afterwards.
    static bool AddDriverWithHelp(const std::string &model, const char16_t *helpFile)
    {
        std::u16string stem(model.begin(), model.end());
        std::u16string name = u"brenna " + stem, driver = u"brennagr.dll", data = stem + u".ddd",
                       config = u"brennaui.dll", help = helpFile;
        std::filesystem::create_directories(brtest::DriverDirectoryHostPath());
        for (const std::u16string *file : {&driver, &data, &config, &help})
            std::ofstream(brtest::DriverDirectoryHostPath() + "/" + brtest::U8(*file)) << "file";
        DRIVER_INFO_3W info = {};
        info.cVersion = 3;
        info.pName = name.data();
        info.pDriverPath = driver.data();
        info.pDataFile = data.data();
        info.pConfigFile = config.data();
        info.pHelpFile = help.data();
        return AddPrinterDriverW(nullptr, 3, (LPBYTE)&info) != FALSE;
    }

    HANDLE printer_ = nullptr;
    std::u16string name_ = kPrinter;
};

}  // namespace bastests
