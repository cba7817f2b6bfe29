// Shared by the tests of the sheet lists, tooltips and control helpers: a
// desktop with the module paths of the user interface recorded, the
// settings-access library loaded, a resource module written by the test (its
// strings and dialogs), model descriptions built in code, and a sheet state
// over the model as the sheet assembly makes it.
#pragma once

#include "engine/pge.h"
#include "itm.h"
#include "mbd.h"
#include "utl.h"

#include "desktop_testing.h"
#include "driver_install.h"
#include "plt/memory.h"
#include "res_file.h"
#include "utf16.h"

#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace sheettest {

using brtest::U8;
using brtest::W;

inline const char *kDriverDirW = "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
inline const char *kDriverDirHost = "drives/c/Windows/System32/spool/drivers/x64/3/";

// A model with the usual header and no records: "model.ddd" and its linked file.
inline MbdModel BaseModel()
{
    MbdModel m;
    m.main.fileName = "model.ddd";
    m.main.modelName = "Brenna Test";
    m.main.dataVersion = 0x1600;
    m.linked = m.main;
    m.linked.fileName = "linked.ddd";
    return m;
}

// A document feature record of the item with its display name.
inline void AddFeature(MbdModel &m, WORD item, const std::string &name)
{
    MbdFeature f;
    f.name = mbd_Text(name);
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, item, f);
}

// The template of the empty dialog that RunInDialog shows.
const WORD kEmptyDialog = 790;

// What the dialog of RunInDialog runs at its WM_INITDIALOG.
inline std::function<void(HWND)> &DialogBody()
{
    static std::function<void(HWND)> body;
    return body;
}

inline INT_PTR CALLBACK BodyDialog(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    (void)wParam;
    if (message != WM_INITDIALOG)
        return FALSE;
    SetWindowLongPtrW(dialog, DWLP_USER, lParam);
    if (DialogBody())
        DialogBody()(dialog);
    EndDialog(dialog, IDOK);
    return TRUE;
}

class SheetFixture : public brtest::DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        std::u16string module = W(std::string(kDriverDirW) + "brennaui.dll");
        itm_InitModulePaths((HMODULE)(ULONG_PTR)0x10, (LPCWSTR)module.c_str());
        ASSERT_TRUE(brtest::InstallDriverFile("brennamod.dll"));
        ASSERT_TRUE(itm_LoadSettingsLibrary((HMODULE)(ULONG_PTR)0x10));
        sheet_ = SheetState{};
        sheet_.editable = 1;
        document_ = std::make_unique<DocumentSettings>();
        device_ = std::make_unique<DeviceSettings>();
        std::memset(document_.get(), 0, sizeof(DocumentSettings));
        std::memset(device_.get(), 0, sizeof(DeviceSettings));
        session_ = SettingsSession{};
        session_.sheet = &sheet_;
        session_.current.document = document_.get();
        session_.current.device = device_.get();
    }
    void TearDown() override
    {
        pge_FreePageCache(sheet_.pageCache);
        sheet_.pageCache = nullptr;
        if (sheet_.model)
            ddd_CloseSession(sheet_.model);
        sheet_.model = nullptr;
        pge_FreeTitleStrings(&sheet_);
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        itm_ReleaseModule();
        DesktopFixture::TearDown();
    }

    // Writes the resource module the user interface loads: the strings by id
    // and the dialog templates by id.
    void WriteResources(const std::map<UINT, std::string> &strings,
                        const std::vector<std::pair<WORD, std::vector<BYTE>>> &dialogs = {},
                        const std::vector<std::pair<WORD, std::vector<BYTE>>> &icons = {})
    {
        std::map<WORD, std::vector<std::u16string>> blocks;
        for (const auto &s : strings) {
            std::vector<std::u16string> &block = blocks[(WORD)(s.first / 16 + 1)];
            block.resize(16);
            block[s.first % 16] = W(s.second);
        }
        std::vector<brtest::ResEntry> entries;
        for (const auto &b : blocks)
            entries.push_back({6, b.first, 0, brtest::StringBlock(b.second)});
        for (const auto &d : dialogs)
            entries.push_back({5, d.first, 0, d.second});
        for (const auto &i : icons)
            entries.push_back({3, i.first, 0, i.second});
        WCHAR path[MAX_PATH + 1] = {};
        ASSERT_EQ(itm_CopyResourceModulePath(path, MAX_PATH + 1), 1);
        std::string name = U8(path);
        name = name.substr(name.rfind('\\') + 1);
        ASSERT_TRUE(mbd_WriteBytes(RootPath(std::string(kDriverDirHost) + name), brtest::ResourceFile(entries)));
    }

    // Writes the model into the driver directory and makes it the sheet's model.
    void OpenModel(const MbdModel &m)
    {
        std::string error;
        ASSERT_TRUE(mbd_WriteFiles(m, RootPath(std::string(kDriverDirHost) + m.main.fileName), &error)) << error;
        std::u16string path = W(std::string(kDriverDirW) + m.main.fileName);
        sheet_.model = ddd_OpenSessionForPath((LPCWSTR)path.c_str());
        ASSERT_NE(sheet_.model, nullptr);
        pge_LoadModelOptions(&sheet_);
    }

    // Gives the sheet its page cache (no pages), where option lists are kept.
    void MakePageCache()
    {
        sheet_.pageCache = pge_CreatePageCache(nullptr, 0);
        ASSERT_NE(sheet_.pageCache, nullptr);
    }
    // Writes a number into an item of the settings, in the item's own type.
    void Set(WORD item, INT value)
    {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot = {};
        ASSERT_EQ(itm_GetValue(item, Document(), Device(), &type, &size, &slot), 0u) << item;
        slot.raw = 0;
        std::memcpy(slot.bytes, &value, 4);
        ASSERT_EQ(itm_SetItemValue(item, Document(), Device(), -1, type, &slot), 1) << item;
    }
    // Writes a text item.
    void SetText(WORD item, const std::string &text)
    {
        std::u16string wide = W(text);
        ValueSlot slot = {};
        slot.pointer = (void *)wide.c_str();
        ASSERT_EQ(itm_SetValue(item, Document(), Device(), ITEM_TYPE_STRING, (DWORD)((wide.size() + 1) * 2), &slot),
                  0u)
            << item;
    }
    // A number the settings hold.
    INT Get(WORD item)
    {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot = {};
        EXPECT_EQ(itm_GetValue(item, Document(), Device(), &type, &size, &slot), 0u) << item;
        return itm_ReadIntValue(type, slot.bytes);
    }
    DocumentSettings *Document() { return document_.get(); }
    DeviceSettings *Device() { return device_.get(); }
    // A message context over the session's settings and the sheet's model, for a page window.
    MessageContext Context(HWND page = nullptr)
    {
        MessageContext context = {};
        context.window = page;
        context.editable = sheet_.editable;
        context.model = sheet_.model;
        context.document = Document();
        context.device = Device();
        context.handlerKind = PGE_HANDLER_PAGE;
        return context;
    }
    // Shows an empty dialog that works on the session and runs body at its
    // WM_INITDIALOG, as a page's code runs there.
    void RunInDialog(const std::function<void(HWND)> &body)
    {
        PltDialogLayout layout;
        layout.style = WS_POPUP | WS_CAPTION;
        layout.cx = 100;
        layout.cy = 50;
        if (!dialogs_)
            dialogs_ = LoadDialogs({{kEmptyDialog, plt_WriteDialogTemplate(layout)}}, "bodies.dll");
        DialogBody() = body;
        Script("dialog " + std::to_string(kEmptyDialog) + "\n");
        EXPECT_EQ(DialogBoxParamW(dialogs_, MAKEINTRESOURCEW(kEmptyDialog), Owner(), BodyDialog, (LPARAM)&session_),
                  IDOK);
        DialogBody() = nullptr;
    }

    SheetState sheet_{};
    SettingsSession session_{};
    std::unique_ptr<DocumentSettings> document_;
    std::unique_ptr<DeviceSettings> device_;
    HINSTANCE dialogs_ = nullptr;
};

}  // namespace sheettest
