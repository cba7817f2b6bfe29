// Fuzz target of the check and store of a file chosen in a file dialog, on a
// page of the colour sample's sheet. Byte 0 holds the check flags (bits 0-5),
// the code page (bit 6: 932, else 1252) and whether the page's callback runs
// (bit 7: it refuses names that start with "x"); bytes 1-3 are the name,
// folder and path limits, bytes 4-5 and 6-7 the name and extension offsets
// (little-endian, as the dialog would hand them or not); the rest is the
// chosen path in the code page. Nothing may crash or read past the path; a
// refused choice stores nothing; a stored part is a prefix of its part within
// its limit.
#include "pge_testing.h"

#include "controls/ctl_button.h"
#include "controls/ctl_edit.h"
#include "plt/desktop.h"
#include "plt/root.h"
#include "plt/user.h"
#include "plt/window.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const WORD kNameItem = 375;                      // texts of 258 bytes each
const WORD kDirectoryItem = ITEM_IMAGE_PROFILE_PATH;
const WORD kPathItem = ITEM_PROFILE_PATH;
const UINT kDigits[] = {UUT_STR_DIGITS, 0};
const CharFilter kDigitsOnly = {kDigits, nullptr, nullptr, nullptr, PGE_NONE};

[[noreturn]] void Die(const char *what)
{
    std::fprintf(stderr, "file_choice_fuzz: %s\n", what);
    std::abort();
}

INT RefuseX(MessageContext *, LPCWSTR path, WORD nameOffset, WORD)
{
    return path[nameOffset] == u'x' ? 0 : 1;
}

struct Harness {
    pgetest::PageWorld world;
    HWND page = nullptr;
};

Harness &World()
{
    static Harness *h = [] {
        auto *made = new Harness;
        std::string why;
        if (!pgetest::MakeBenchRoot("file_choice_fuzz") || !made->world.Open(nullptr, &why)) {
            std::fprintf(stderr, "file_choice_fuzz: the sheet cannot be opened: %s\n", why.c_str());
            std::abort();
        }
        // A fixture page is a child window: it gets a frame of its own.
        HWND owner = plt_CreateTestWindow(nullptr, (HINSTANCE)(uintptr_t)0x400000);
        made->page = owner ? made->world.OpenPage(owner) : nullptr;
        if (!made->page)
            Die("no page");
        return made;
    }();
    return *h;
}

std::vector<BYTE> Blocks(SettingsSession *s)
{
    std::vector<BYTE> bytes(sizeof(DocumentSettings) + sizeof(DeviceSettings));
    std::memcpy(bytes.data(), s->current.document, sizeof(DocumentSettings));
    std::memcpy(bytes.data() + sizeof(DocumentSettings), s->current.device, sizeof(DeviceSettings));
    return bytes;
}

std::u16string Stored(SettingsSession *s, WORD item)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot = {};
    if (itm_GetValue(item, s->current.document, s->current.device, &type, &size, &slot) != 0 ||
        type != ITEM_TYPE_STRING || !slot.pointer)
        Die("a part's setting cannot be read");
    return (const char16_t *)slot.pointer;
}

// A stored part must start the chosen part and keep within its limit.
void CheckPart(const std::u16string &stored, const std::u16string &part, INT limit)
{
    if (limit <= 0)
        return;  // a part without a limit is not stored
    if (part.compare(0, stored.size(), stored) != 0)
        Die("a stored part is not the start of its part");
    if (uut_AnsiByteLength(stored.c_str()) > limit)
        Die("a stored part is longer than its limit");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 8)
        return 0;
    Harness &h = World();
    BYTE control = data[0];
    if (!plt_SetSetting("acp", (control & 0x40) ? "932" : "1252"))
        Die("the code page cannot be set");
    FileDialogSpec fileDialog = {};
    fileDialog.filterNameId = PGE_NONE;
    fileDialog.lengthWarningId = CTL_STR_FILE_LIMITS;
    fileDialog.initialDirectoryId = PGE_NONE;
    fileDialog.titleId = PGE_NONE;
    fileDialog.defaultExtensionId = PGE_NONE;
    fileDialog.checkFlags = (BYTE)(control & 0x3F);
    fileDialog.nameLimit = data[1];
    fileDialog.directoryLimit = data[2];
    fileDialog.pathLimit = data[3];
    fileDialog.check = (control & 0x80) ? RefuseX : nullptr;
    fileDialog.nameItem = kNameItem;
    fileDialog.directoryItem = kDirectoryItem;
    fileDialog.pathItem = kPathItem;
    fileDialog.nameFilter = &kDigitsOnly;
    fileDialog.directoryFilter = &kDigitsOnly;
    WORD nameOffset = (WORD)(data[4] | (data[5] << 8));
    WORD extensionOffset = (WORD)(data[6] | (data[7] << 8));
    std::string bytes((const char *)data + 8, size - 8);
    std::vector<WCHAR> path(bytes.size() + CTL_FILE_PATH_CHARS, 0);
    if (!bytes.empty())
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), (int)bytes.size(), path.data(), (int)bytes.size());
    // The parts as the choice holds them before the check cuts its extension.
    std::u16string chosen(path.data());
    SettingsSession *session = h.world.Session();
    std::vector<BYTE> before = Blocks(session);
    MessageContext context = h.world.Context(h.page, pgetest::kPage, WM_COMMAND);
    INT answer = ctl_CheckFileChoice(&context, &fileDialog, path.data(), nameOffset, extensionOffset);
    if (answer != CTL_CHOICE_STORED) {
        if (Blocks(session) != before)
            Die("a refused choice was stored");
    } else {
        if (nameOffset > chosen.size())
            Die("a choice with its name outside the path was stored");
        std::u16string cut(path.data());
        CheckPart(Stored(session, kNameItem), cut.substr(nameOffset), fileDialog.nameLimit);
        CheckPart(Stored(session, kDirectoryItem), cut.substr(0, nameOffset), fileDialog.directoryLimit);
        CheckPart(Stored(session, kPathItem), cut, fileDialog.pathLimit);
        if (chosen.compare(0, cut.size(), cut) != 0)
            Die("the checked path is not the start of the chosen one");
        // The next input starts from the same settings.
        std::memcpy(session->current.document, before.data(), sizeof(DocumentSettings));
        std::memcpy(session->current.device, before.data() + sizeof(DocumentSettings), sizeof(DeviceSettings));
    }
    plt_ClearMessageBoxLog();
    plt_ClearDesktopLog();
    return 0;
}
