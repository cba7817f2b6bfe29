// The colour-profiles tab of the nested colour sheet: colour matching with its
// white point and gamma, and the profile files of text and graphics and of
// images, chosen through open-file dialogs, shown by their file names and
// checked before they are kept; a profile that cannot be used is reported and
// dropped, so that no job starts with a profile the user saw refused.
#include "pages/gph.h"

#include "pages/bas_rows.h"

#include "controls/ctl.h"
#include "controls/ctl_button.h"
#include "controls/ctl_helpers.h"
#include "controls/ctl_list.h"
#include "engine/pge.h"

#include "cst_message.h"
#include "itm.h"
#include "itm_ids.h"
#include "utl.h"
#include "uut.h"

#include <cstring>

namespace {

// Room of the texts: a stored path (258 bytes) and a message with a path in it.
const INT kPathChars = GPH_PROFILE_SETTING_BYTES / 2;
const INT kMessageChars = 512;
const INT kCaptionChars = 128;

// Entries of the two combos.
const INT kGraphicsNone = 0;
const INT kGraphicsFile = 1;
const INT kImageSame = 0;
const INT kImageNone = 1;
const INT kImageFile = 2;

const FileDialogSpec kGraphicsFileDialog = {
    GPH_STR_FILTER_NAME, GPH_STR_FILTER_PATTERN, 1, GPH_PROFILE_PATH_BYTES, GPH_PROFILE_PATH_BYTES,
    GPH_PROFILE_PATH_BYTES, GPH_STR_PATH_TOO_LONG, 0, 0, GPH_STR_INITIAL_DIRECTORY, 0, GPH_STR_PROFILE_TITLE,
    CTL_FILE_FLAGS_STANDARD, GPH_STR_DEFAULT_EXTENSION, gph_AcceptGraphicsProfile, 0, 0, (SHORT)ITEM_PROFILE_PATH,
    CTL_FILE_CHECK_PATH_LENGTH, nullptr, nullptr};
const FileDialogSpec kImageFileDialog = {
    GPH_STR_FILTER_NAME, GPH_STR_FILTER_PATTERN, 1, GPH_PROFILE_PATH_BYTES, GPH_PROFILE_PATH_BYTES,
    GPH_PROFILE_PATH_BYTES, GPH_STR_PATH_TOO_LONG, 0, 0, GPH_STR_INITIAL_DIRECTORY, 0, GPH_STR_PROFILE_TITLE,
    CTL_FILE_FLAGS_STANDARD, GPH_STR_DEFAULT_EXTENSION, gph_AcceptImageProfile, 0, 0,
    (SHORT)ITEM_IMAGE_PROFILE_PATH, CTL_FILE_CHECK_PATH_LENGTH, nullptr, nullptr};
const ButtonAction kGraphicsFileAction = {CTL_ACTION_OPEN_FILE, &kGraphicsFileDialog};
const ButtonAction kImageFileAction = {CTL_ACTION_OPEN_FILE, &kImageFileDialog};
const ButtonAction kDefaultsAction = {CTL_ACTION_DEFAULTS, nullptr};

const DWORD kMatchingIds[] = {1190, 1191, 1192};
const RadioSpec kMatchingRadios = {3, kMatchingIds};
const ListSpec kOwnList = {CTL_LIST_SINGLE, 0, 0, 0, CTL_LIST_OWN_FILL, nullptr, nullptr, nullptr};

#define ITEMS(name, ...) const RowItem name[] = {__VA_ARGS__}
ITEMS(kProfileKind, {ITEM_COLOR_PROFILE_KIND, 3});
ITEMS(kWhitePoint, {ITEM_WHITE_POINT, 3});
ITEMS(kGamma, {ITEM_GAMMA, 3});
ITEMS(kGraphicsOn, {ITEM_PROFILE_ON, 3});
ITEMS(kImageOn, {ITEM_IMAGE_PROFILE_ON, 3});
ITEMS(kGraphicsProfile, {ITEM_PROFILE_ON, 3}, {ITEM_PROFILE_PATH, 3});
ITEMS(kImageProfile, {ITEM_IMAGE_PROFILE_ON, 3}, {GPH_ITEM_IMAGE_PROFILE_SAME, 3}, {ITEM_IMAGE_PROFILE_PATH, 3});
#undef ITEMS

#define N(a) (INT)(sizeof(a) / sizeof((a)[0]))

const ControlRow kProfileRows[] = {
    {1190, N(kProfileKind), kProfileKind, PGE_KIND_RADIO, nullptr, &kMatchingRadios, PGE_NONE, PGE_NONE, nullptr},
    {1191, N(kProfileKind), kProfileKind, PGE_KIND_RADIO, nullptr, &kMatchingRadios, PGE_NONE, PGE_NONE, nullptr},
    {1192, N(kProfileKind), kProfileKind, PGE_KIND_RADIO, nullptr, &kMatchingRadios, PGE_NONE, PGE_NONE, nullptr},
    {1196, N(kWhitePoint), kWhitePoint, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, PGE_NONE, PGE_NONE, nullptr},
    {1195, N(kGamma), kGamma, PGE_KIND_COMBO, nullptr, &bas_PlainCombo, PGE_NONE, PGE_NONE, nullptr},
    {1000, N(kGraphicsOn), kGraphicsOn, PGE_KIND_BUTTON, nullptr, &kGraphicsFileAction, PGE_NONE, PGE_NONE, nullptr},
    {1001, N(kImageOn), kImageOn, PGE_KIND_BUTTON, nullptr, &kImageFileAction, PGE_NONE, PGE_NONE, nullptr},
    {GPH_ID_GRAPHICS_PROFILE, N(kGraphicsProfile), kGraphicsProfile, PGE_KIND_COMBO, gph_GraphicsProfileCombo,
     &kOwnList, PGE_NONE, PGE_NONE, nullptr},
    {GPH_ID_IMAGE_PROFILE, N(kImageProfile), kImageProfile, PGE_KIND_COMBO, gph_ImageProfileCombo, &kOwnList,
     PGE_NONE, PGE_NONE, nullptr},
    {1193, N(kWhitePoint), kWhitePoint, PGE_KIND_TEXT, nullptr, &bas_StateText, 1193, 9136, nullptr},
    {1194, N(kGamma), kGamma, PGE_KIND_TEXT, nullptr, &bas_StateText, 1194, 9137, nullptr},
    {1076, N(kGraphicsOn), kGraphicsOn, PGE_KIND_TEXT, gph_ProfileLabelHandler, &bas_StateText, PGE_NONE, PGE_NONE,
     nullptr},
    {1078, N(kImageOn), kImageOn, PGE_KIND_TEXT, gph_ProfileLabelHandler, &bas_StateText, PGE_NONE, PGE_NONE,
     nullptr},
    {1090, 0, nullptr, PGE_KIND_BUTTON, gph_ProfileDefaultsButton, &kDefaultsAction, PGE_NONE, PGE_NONE, nullptr},
};
static_assert(N(kProfileRows) == 14, "the colour-profiles tab's rows as its page table entry counts them");

const INT kProfileHelp[] = {1190, 9130, 1191, 9131, 1192, 9132, 1000, 9133, 1001, 9134, 1081, 9133, 1082, 9134,
                            1193, 9136, 1196, 9136, 1194, 9137, 1195, 9137, 1090, 1540, 0,    0};

// ---- settings ----

// The stored path of a profile setting into path (kPathChars + 1 units); false
// when it cannot be read.
bool ReadPath(MessageContext *context, WORD item, WCHAR *path)
{
    path[0] = 0;
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value = {};
    if (!pge_GetSettingsPair(context, &document, &device) ||
        itm_GetValue(item, document, device, &type, &size, &value) != ITM_STATUS_OK || type != ITEM_TYPE_STRING)
        return false;
    const WCHAR *text = (const WCHAR *)value.pointer;
    INT chars = 0;
    while (text && chars < kPathChars && chars * 2 + 2 <= (INT)size && text[chars]) {
        path[chars] = text[chars];
        ++chars;
    }
    path[chars] = 0;
    return true;
}

// Writes a flag setting; true when written.
bool WriteFlag(MessageContext *context, WORD item, INT on)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    ValueSlot value = {};
    ctl_PutNumber(ITEM_TYPE_FLAG, on ? 1 : 0, &value);
    return pge_GetSettingsPair(context, &document, &device) &&
           itm_SetItemValue(item, document, device, -1, ITEM_TYPE_FLAG, &value) == 1;
}

// Writes a profile path as a 258-byte string (an empty one for null); true when written.
bool WritePath(MessageContext *context, WORD item, LPCWSTR path)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    WCHAR text[kPathChars] = {};
    if (path)
        lstrcpynW(text, path, kPathChars);
    ValueSlot value = {};
    value.pointer = text;
    return pge_GetSettingsPair(context, &document, &device) &&
           itm_SetValue(item, document, device, ITEM_TYPE_STRING, sizeof(text), &value) == ITM_STATUS_OK;
}

// The part of a path after its last backslash; null when it has none.
LPCWSTR FileNamePart(LPCWSTR path)
{
    if (!path || !path[0])
        return nullptr;
    LPCWSTR name = path;
    for (LPCWSTR at = path; *at; ++at)
        if (*at == u'\\')
            name = at + 1;
    return name[0] ? name : nullptr;
}

// ---- the combos ----

void AddEntry(HWND combo, INT stringId)
{
    WCHAR text[kCaptionChars] = {};
    if (HMODULE resources = utl_GetResourceModule())
        LoadStringW((HINSTANCE)resources, (UINT)stringId, text, kCaptionChars);
    SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)text);
}

// Makes the combo's file entry show the path's file name, or removes it for a
// path without one; true when the entry is there.
bool ShowFileEntry(HWND combo, INT entry, LPCWSTR path)
{
    LPCWSTR name = FileNamePart(path);
    LRESULT count = SendMessageW(combo, CB_GETCOUNT, 0, 0);
    if (count > entry)
        SendMessageW(combo, CB_DELETESTRING, (WPARAM)entry, 0);
    if (!name)
        return false;
    SendMessageW(combo, CB_INSERTSTRING, (WPARAM)entry, (LPARAM)name);
    return true;
}

// A stored profile that cannot be used is dropped at opening, after its message.
bool DropUnusable(MessageContext *context, WORD pathItem, LPCWSTR path)
{
    HWND page = pge_GetContextWindow(context);
    if (gph_CheckProfileFile(page, utl_GetResourceModule(), path))
        return false;
    WritePath(context, pathItem, nullptr);
    return true;
}

INT Selection(HWND combo)
{
    return (INT)SendMessageW(combo, CB_GETCURSEL, 0, 0);
}

// The passes a profile combo takes part in: its initialisation, the show
// passes and the user's choice.
struct ComboPass {
    bool init, show, chosen;
    HWND combo;
};

// False with the answer for a message the combo leaves to its kind (or a
// combo that is missing); true with the pass otherwise.
bool BeginComboPass(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                    const void *kindData, ComboPass *pass, INT_PTR *answer)
{
    pass->init = message == WM_INITDIALOG;
    pass->show = ctl_IsShowPass(message, lParam) != 0;
    pass->chosen = message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE;
    *answer = 0;
    if (!pass->init && !pass->show && !pass->chosen) {
        if (message != WM_COMMAND)
            *answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
        return false;
    }
    pass->combo = row ? ctl_GetRowControl(context, row) : nullptr;
    return pass->combo != nullptr;
}

// The row shows its setting's constraint state again.
void ShowRowState(MessageContext *context, const ControlRow *row)
{
    SHORT state = 0;
    ctl_UpdateControlState(pge_GetContextWindow(context), row, &state);
}

// ---- the profile check ----

// The message of a profile that cannot be used (string 388).
void ShowNotUsable(HWND owner, HMODULE resources)
{
    WCHAR caption[kCaptionChars] = {}, text[kMessageChars] = {};
    LoadStringW((HINSTANCE)resources, GPH_STR_CAPTION, caption, kCaptionChars);
    LoadStringW((HINSTANCE)resources, GPH_STR_NOT_USABLE, text, kMessageChars);
    MessageBoxW(owner, text, caption, cst_BoxFlags(resources, MB_OK | MB_ICONWARNING));
}

// 1 when the file is a monitor profile whose connection space is Lab: the
// colour matching of the job takes only XYZ for a monitor profile.
bool MonitorWithLab(LPCSTR path)
{
    HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                              nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return false;
    BYTE header[24] = {};
    DWORD got = 0, total = 0;
    while (total < sizeof(header) && ReadFile(file, header + total, (DWORD)sizeof(header) - total, &got, nullptr) &&
           got > 0)
        total += got;
    CloseHandle(file);
    return total == sizeof(header) && std::memcmp(header + 12, "mntr", 4) == 0 &&
           std::memcmp(header + 20, "Lab ", 4) == 0;
}

}  // namespace

PageDescriptor gph_ColorProfilePage = {kProfileRows, (WORD)N(kProfileRows), 8888, kProfileHelp, nullptr, 0};

INT_PTR CALLBACK gph_ColorProfileDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return gph_RunColourTab(window, message, wParam, lParam, GPH_PAGE_COLOR_PROFILES);
}

INT_PTR gph_GraphicsProfileCombo(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                 const ControlRow *row, const void *kindData)
{
    ComboPass pass = {};
    INT_PTR answer = 0;
    if (!BeginComboPass(context, message, wParam, lParam, row, kindData, &pass, &answer))
        return answer;
    bool init = pass.init, chosen = pass.chosen;
    HWND combo = pass.combo;
    if (init) {
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        AddEntry(combo, GPH_STR_NO_PROFILE);
        SendMessageW(combo, CB_SETCURSEL, kGraphicsNone, 0);
    }
    INT on = 0;
    WCHAR path[kPathChars + 1];
    if (!gph_ReadSetting(context, ITEM_PROFILE_ON, &on) || !ReadPath(context, ITEM_PROFILE_PATH, path))
        return 1;
    if (!chosen) {
        bool listed = ShowFileEntry(combo, kGraphicsFile, path);
        if (listed && init && DropUnusable(context, ITEM_PROFILE_PATH, path)) {
            on = 0;
            SendMessageW(combo, CB_DELETESTRING, kGraphicsFile, 0);
            listed = false;
        }
        SendMessageW(combo, CB_SETCURSEL, listed && on == 1 ? kGraphicsFile : kGraphicsNone, 0);
    }
    INT stored = Selection(combo) > kGraphicsNone ? 1 : 0;
    if (stored != on) {
        if (!WriteFlag(context, ITEM_PROFILE_ON, stored))
            return 1;
        const WORD ids[] = {ITEM_PROFILE_ON};
        gph_RequestRefresh(context, row, ids, N(ids));
    }
    if (pass.show)
        ShowRowState(context, row);
    return 0;
}

INT_PTR gph_ImageProfileCombo(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    ComboPass pass = {};
    INT_PTR answer = 0;
    if (!BeginComboPass(context, message, wParam, lParam, row, kindData, &pass, &answer))
        return answer;
    bool init = pass.init, chosen = pass.chosen;
    HWND combo = pass.combo;
    INT on = 0, same = 0;
    WCHAR path[kPathChars + 1];
    if (!gph_ReadSetting(context, ITEM_IMAGE_PROFILE_ON, &on) ||
        !gph_ReadSetting(context, GPH_ITEM_IMAGE_PROFILE_SAME, &same) ||
        !ReadPath(context, ITEM_IMAGE_PROFILE_PATH, path))
        return 1;
    if (init) {
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        AddEntry(combo, GPH_STR_SAME_PROFILE);
        AddEntry(combo, GPH_STR_NO_PROFILE);
    }
    if (!chosen) {
        bool listed = ShowFileEntry(combo, kImageFile, path);
        bool dropped = listed && init && DropUnusable(context, ITEM_IMAGE_PROFILE_PATH, path);
        if (dropped) {
            SendMessageW(combo, CB_DELETESTRING, kImageFile, 0);
            listed = false;
        }
        INT entry = on || same ? kImageSame : kImageNone;
        if (listed && on == 1 && same == 0)
            entry = kImageFile;
        SendMessageW(combo, CB_SETCURSEL, dropped ? kImageSame : entry, 0);
    }
    INT selected = Selection(combo);
    INT storeOn = selected == kImageNone ? 0 : 1;
    INT storeSame = selected == kImageSame ? 1 : 0;
    if (selected >= 0 && (storeOn != on || storeSame != same)) {
        if (!WriteFlag(context, ITEM_IMAGE_PROFILE_ON, storeOn) ||
            !WriteFlag(context, GPH_ITEM_IMAGE_PROFILE_SAME, storeSame))
            return 1;
        const WORD ids[] = {ITEM_IMAGE_PROFILE_ON, GPH_ITEM_IMAGE_PROFILE_SAME};
        gph_RequestRefresh(context, row, ids, N(ids));
    }
    if (pass.show)
        ShowRowState(context, row);
    return 0;
}

INT_PTR gph_ProfileLabelHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                const ControlRow *row, const void *kindData)
{
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    if (row && ctl_IsShowPass(message, lParam))
        ShowRowState(context, row);
    return answer;
}

INT_PTR gph_ProfileDefaultsButton(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *kindData)
{
    INT_PTR answer = bas_RunDefault(context, message, wParam, lParam, row, kindData);
    if (message != WM_COMMAND)
        return answer;
    HWND page = pge_GetContextWindow(context);
    SendDlgItemMessageW(page, GPH_ID_GRAPHICS_PROFILE, CB_SETCURSEL, 0, 0);
    SendDlgItemMessageW(page, GPH_ID_IMAGE_PROFILE, CB_SETCURSEL, 0, 0);
    return answer;
}

INT gph_AcceptGraphicsProfile(MessageContext *context, LPCWSTR path, WORD nameOffset, WORD extensionOffset)
{
    (void)nameOffset;
    (void)extensionOffset;
    if (!gph_CheckProfileFile(pge_GetContextWindow(context), utl_GetResourceModule(), path))
        return 0;
    if (!WriteFlag(context, ITEM_PROFILE_ON, 1) || !WritePath(context, ITEM_PROFILE_PATH, path))
        return 0;
    const WORD ids[] = {ITEM_PROFILE_ON, ITEM_PROFILE_PATH};
    gph_RequestRefresh(context, nullptr, ids, N(ids));
    return 1;
}

INT gph_AcceptImageProfile(MessageContext *context, LPCWSTR path, WORD nameOffset, WORD extensionOffset)
{
    (void)nameOffset;
    (void)extensionOffset;
    if (!gph_CheckProfileFile(pge_GetContextWindow(context), utl_GetResourceModule(), path))
        return 0;
    if (!WriteFlag(context, ITEM_IMAGE_PROFILE_ON, 1) || !WriteFlag(context, GPH_ITEM_IMAGE_PROFILE_SAME, 0) ||
        !WritePath(context, ITEM_IMAGE_PROFILE_PATH, path))
        return 0;
    const WORD ids[] = {ITEM_IMAGE_PROFILE_ON, GPH_ITEM_IMAGE_PROFILE_SAME, ITEM_IMAGE_PROFILE_PATH};
    gph_RequestRefresh(context, nullptr, ids, N(ids));
    return 1;
}

INT gph_CheckProfileFile(HWND owner, HMODULE resources, LPCWSTR path)
{
    if (!resources)
        return 0;
    if (!path) {
        ShowNotUsable(owner, resources);
        return 0;
    }
    // The path is converted whole and exactly or not at all: a path cut at 128
    // bytes, or with a character replaced by a near one, could name another file.
    char ansi[GPH_PROFILE_PATH_BYTES + 1];
    BOOL usedDefault = FALSE;
    INT bytes = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, path, -1, ansi, (INT)sizeof(ansi), nullptr,
                                    &usedDefault);
    if (bytes <= 0 || usedDefault) {
        gph_ShowProfileOpenError(owner, resources, path);
        return 0;
    }
    INT answer = utl_CheckIccProfile(ansi);
    // A monitor profile that connects through Lab passes the header check, but
    // the job's colour matching refuses it at every print: refused here too.
    if (answer == UTL_ICC_OK && MonitorWithLab(ansi))
        answer = UTL_ICC_WRONG_PCS;
    if (answer == UTL_ICC_OK)
        return 1;
    if (answer == UTL_ICC_CANNOT_OPEN)
        gph_ShowProfileOpenError(owner, resources, path);
    else
        ShowNotUsable(owner, resources);
    return 0;
}

void gph_ShowProfileOpenError(HWND owner, HMODULE resources, LPCWSTR fileName)
{
    if (!resources)
        return;
    WCHAR caption[kCaptionChars] = {}, text[kMessageChars] = {};
    LoadStringW((HINSTANCE)resources, GPH_STR_CAPTION, caption, kCaptionChars);
    INT length = LoadStringW((HINSTANCE)resources, GPH_STR_CANNOT_OPEN, text, kMessageChars);
    // The name is added as far as the text has room, never past it.
    if (length >= 0 && length < kMessageChars - 1) {
        text[length++] = u'\n';
        if (fileName)
            lstrcpynW(text + length, fileName, kMessageChars - length);
    }
    MessageBoxW(owner, text, caption, cst_BoxFlags(resources, MB_OK | MB_ICONWARNING));
}
