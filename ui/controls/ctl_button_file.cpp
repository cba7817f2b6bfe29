// The open and save file dialogs of push buttons: set up from the settings
// and the model (the stored folder, else an initial folder with its directory
// macros expanded), shown until the user's choice passes the limits, the
// character filters and the page's own check, whose parts are then stored in
// settings; a refused choice is never stored and the dialog shows again.
#include "controls/ctl_button.h"

#include "controls/ctl_edit.h"
#include "engine/pge.h"

#include "uut.h"
#include "uut_macro.h"
#include "utl.h"

#include <cstdlib>
#include <cstring>

namespace {

// uut_CheckTextChars flags of a path part: text, empty accepted, spaces only refused.
const DWORD kPartCheckFlags = UUT_EDIT_TEXT | UUT_EDIT_NO_BLANK;

// The setting's stored text into buffer (chars with the terminator); false
// when it cannot be read or is no text.
bool ReadText(WORD item, DocumentSettings *document, DeviceSettings *device, WCHAR *buffer, INT chars)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value = {};
    if (itm_GetValue(item, document, device, &type, &size, &value) != ITM_STATUS_OK || type != ITEM_TYPE_STRING)
        return false;
    lstrcpynW(buffer, value.pointer ? (const WCHAR *)value.pointer : TEXT(""), chars);
    return true;
}

// The text the initial folder comes from: the string, else the item's model
// default; empty without either.
void InitialDirectorySource(MessageContext *context, const FileDialogSpec *fileDialog, HMODULE resources, WCHAR *text)
{
    text[0] = 0;
    if (fileDialog->initialDirectoryId != PGE_NONE) {
        LoadStringW((HINSTANCE)resources, (UINT)fileDialog->initialDirectoryId, text, CTL_FILE_PATH_CHARS);
        return;
    }
    if (!fileDialog->initialDirectoryItem)
        return;
    ULONG_PTR value = 0;
    WORD type = 0;
    WORD error = 0;
    if (ddd_GetDefaultValue(pge_GetModelData(context), (WORD)fileDialog->initialDirectoryItem, &value, &type, &error) &&
        type == DDD_V_STRING && value)
        lstrcpynW(text, (const WCHAR *)value, CTL_FILE_PATH_CHARS);
    ddd_FreeValue(value, type);
}

// The buffer of one showing: folder, initial name, texts and the dialog
// record; false when a setting cannot be read or a macro not expanded.
bool SetUpDialog(HWND page, MessageContext *context, const FileDialogSpec *fileDialog, FileDialogBuffer *buffer)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    HMODULE resources = utl_GetResourceModule();
    if (!resources || !pge_GetSettingsPair(context, &document, &device))
        return false;
    WCHAR stored[CTL_FILE_PATH_CHARS] = {};
    if (fileDialog->directoryItem &&
        !ReadText((WORD)fileDialog->directoryItem, document, device, stored, CTL_FILE_PATH_CHARS))
        return false;
    if (fileDialog->initialFileItem &&
        !ReadText((WORD)fileDialog->initialFileItem, document, device, buffer->path, CTL_FILE_PATH_CHARS))
        return false;
    LPCWSTR initial = nullptr;
    if (stored[0] && uut_DirectoryExists(stored)) {
        lstrcpynW(buffer->initialDirectory, stored, CTL_FILE_PATH_CHARS);
        initial = buffer->initialDirectory;
    } else {
        WCHAR source[CTL_FILE_PATH_CHARS];
        InitialDirectorySource(context, fileDialog, resources, source);
        if (source[0]) {
            if (!uut_ExpandPathMacros(source, &buffer->expandedDirectory))
                return false;
            initial = buffer->expandedDirectory;
        }
    }
    HINSTANCE texts = (HINSTANCE)resources;
    if (fileDialog->titleId != PGE_NONE)
        LoadStringW(texts, (UINT)fileDialog->titleId, buffer->title, CTL_FILE_TEXT_CHARS);
    if (fileDialog->defaultExtensionId != PGE_NONE)
        LoadStringW(texts, (UINT)fileDialog->defaultExtensionId, buffer->defaultExtension, CTL_FILE_TEXT_CHARS);
    bool filter = false;
    if (fileDialog->filterNameId != PGE_NONE) {
        INT name = LoadStringW(texts, (UINT)fileDialog->filterNameId, buffer->filter, CTL_FILE_TEXT_CHARS + 1);
        INT pattern = name > 0 ? LoadStringW(texts, (UINT)fileDialog->filterPatternId, buffer->filter + name + 1,
                                             CTL_FILE_TEXT_CHARS + 1)
                               : 0;
        filter = name > 0 && pattern > 0;
        if (!filter)
            std::memset(buffer->filter, 0, sizeof buffer->filter);
    }
    OPENFILENAMEW *dialog = &buffer->dialog;
    dialog->lStructSize = sizeof(OPENFILENAMEW);
    dialog->hwndOwner = page;
    dialog->hInstance = (HINSTANCE)resources;
    dialog->lpstrFilter = filter ? buffer->filter : nullptr;
    dialog->nFilterIndex = fileDialog->filterIndex;
    dialog->lpstrFile = buffer->path;
    dialog->nMaxFile = CTL_FILE_PATH_CHARS;
    dialog->lpstrInitialDir = initial;
    dialog->lpstrTitle = buffer->title[0] ? buffer->title : nullptr;
    dialog->Flags =
        fileDialog->dialogFlags == CTL_FILE_FLAGS_STANDARD ? CTL_FILE_FLAGS_STANDARD_VALUE : fileDialog->dialogFlags;
    dialog->lpstrDefExt = buffer->defaultExtension[0] ? buffer->defaultExtension : nullptr;
    return true;
}

// A file warning under caption 265; string 448 is filled with the limits.
void ShowFileWarning(HWND page, const FileDialogSpec *fileDialog, INT id)
{
    if (id == PGE_NONE || id == 0)
        return;
    const UINT style = MB_OK | MB_ICONWARNING;
    if (id == CTL_STR_FILE_LIMITS) {
        const ULONGLONG arguments[] = {
            1, (ULONGLONG)(LONGLONG)fileDialog->directoryLimit, (ULONGLONG)(LONGLONG)fileDialog->directoryLimit,
            (ULONGLONG)(LONGLONG)(fileDialog->directoryLimit / 2), (ULONGLONG)(LONGLONG)fileDialog->nameLimit};
        WCHAR *text = nullptr;
        if (uut_LoadFormattedString(nullptr, &text, 0, (UINT)id, arguments) && text) {
            uut_ResourceMessageBox(page, CTL_STR_FILE_CAPTION, nullptr, style, PGE_NONE, text);
            GlobalFree(text);
            return;
        }
    }
    uut_ResourceMessageBox(page, CTL_STR_FILE_CAPTION, nullptr, style, id, nullptr);
}

// The part checked with the filter's character lists.
bool PartAllowed(LPCWSTR part, const CharFilter *filter)
{
    return uut_CheckTextChars(part, filter->singleRanges, filter->doubleRanges, filter->refusedSingle,
                              filter->refusedDouble, kPartCheckFlags, 0) != 0;
}

// Stores a part into a setting: the part's own text cut to limit ANSI bytes
// and terminated, its size its own; true when written or nothing to write.
bool StorePart(WORD item, INT limit, LPCWSTR part, INT chars, DocumentSettings *document, DeviceSettings *device)
{
    if (!item || limit <= 0)
        return true;
    auto *copy = (WCHAR *)calloc((size_t)chars + 1, sizeof(WCHAR));
    if (!copy)
        return false;
    std::memcpy(copy, part, (size_t)chars * sizeof(WCHAR));
    // The stored text is the part itself, cut at its limit and terminated:
    // never limit x 2 + 2 bytes read from the part's start.
    bool ok = uut_TruncateToAnsiBytes(limit, copy) != 0;
    if (ok) {
        ValueSlot value = {};
        value.pointer = copy;
        DWORD size = (DWORD)(lstrlenW(copy) + 1) * sizeof(WCHAR);
        ok = itm_SetValue(item, document, device, ITEM_TYPE_STRING, size, &value) == ITM_STATUS_OK;
    }
    free(copy);
    return ok;
}

// The three parts stored on a scratch copy, which replaces the settings
// only when every store succeeded.
bool StoreChoice(MessageContext *context, const FileDialogSpec *fileDialog, LPCWSTR path, INT nameOffset, INT length)
{
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!pge_GetSettingsPair(context, &document, &device) || !document || !device)
        return false;
    SettingsCopy scratch = {};
    if (!pge_AllocSettingsCopy(&scratch))
        return false;
    std::memcpy(scratch.document, document, sizeof(DocumentSettings));
    std::memcpy(scratch.device, device, sizeof(DeviceSettings));
    bool ok =
        StorePart((WORD)fileDialog->nameItem, fileDialog->nameLimit, path + nameOffset, length - nameOffset,
                  scratch.document, scratch.device) &&
        StorePart((WORD)fileDialog->directoryItem, fileDialog->directoryLimit, path, nameOffset, scratch.document,
                  scratch.device) &&
        StorePart((WORD)fileDialog->pathItem, fileDialog->pathLimit, path, length, scratch.document, scratch.device);
    if (ok) {
        std::memcpy(document, scratch.document, sizeof(DocumentSettings));
        std::memcpy(device, scratch.device, sizeof(DeviceSettings));
    }
    pge_FreeSettingsCopy(&scratch);
    return ok;
}

// The ANSI byte length of the first chars characters of text; -1 when it cannot be had.
INT AnsiLength(LPCWSTR text, INT chars)
{
    auto *copy = (WCHAR *)calloc((size_t)chars + 1, sizeof(WCHAR));
    if (!copy)
        return -1;
    std::memcpy(copy, text, (size_t)chars * sizeof(WCHAR));
    INT length = uut_AnsiByteLength(copy);
    free(copy);
    return length;
}

}  // namespace

INT ctl_CheckFileChoice(MessageContext *context, const FileDialogSpec *fileDialog, LPWSTR path, WORD nameOffset,
                        WORD extensionOffset)
{
    if (!fileDialog || !path)
        return CTL_CHOICE_FAILED;
    INT length = 0;
    while (length < CTL_FILE_PATH_CHARS && path[length])
        ++length;
    // Offsets that do not lie in the path are no choice of the dialog's.
    if (length >= CTL_FILE_PATH_CHARS || nameOffset > length || extensionOffset > length)
        return CTL_CHOICE_FAILED;
    if ((fileDialog->checkFlags & CTL_FILE_DROP_EXTENSION) && extensionOffset > nameOffset &&
        path[extensionOffset - 1] == u'.') {
        length = extensionOffset - 1;
        path[length] = 0;
        extensionOffset = (WORD)length;  // the cut path has no extension: its offset is its end
    }
    HWND page = pge_GetContextWindow(context);
    INT nameLength = AnsiLength(path + nameOffset, length - nameOffset);
    INT directoryLength = AnsiLength(path, nameOffset);
    INT pathLength = AnsiLength(path, length);
    if (nameLength < 0 || directoryLength < 0 || pathLength < 0)
        return CTL_CHOICE_FAILED;
    BYTE flags = fileDialog->checkFlags;
    if (((flags & CTL_FILE_CHECK_NAME_LENGTH) && nameLength > fileDialog->nameLimit) ||
        ((flags & CTL_FILE_CHECK_DIRECTORY_LENGTH) && directoryLength > fileDialog->directoryLimit) ||
        ((flags & CTL_FILE_CHECK_PATH_LENGTH) && pathLength > fileDialog->pathLimit)) {
        ShowFileWarning(page, fileDialog, fileDialog->lengthWarningId);
        return CTL_CHOICE_LENGTH;
    }
    const CharFilter *filter = nullptr;
    bool allowed = true;
    if ((flags & CTL_FILE_CHECK_NAME_CHARS) && fileDialog->nameFilter) {
        filter = fileDialog->nameFilter;
        allowed = PartAllowed(path + nameOffset, filter);
    } else if ((flags & CTL_FILE_CHECK_DIRECTORY_CHARS) && fileDialog->directoryFilter) {
        filter = fileDialog->directoryFilter;
        WCHAR directory[CTL_FILE_PATH_CHARS] = {};
        std::memcpy(directory, path, (size_t)nameOffset * sizeof(WCHAR));
        allowed = PartAllowed(directory, filter);
    }
    if (!allowed) {
        ShowFileWarning(page, fileDialog, filter->warningId);
        return CTL_CHOICE_CHARS;
    }
    if (fileDialog->check && !fileDialog->check(context, path, nameOffset, extensionOffset)) {
        ShowFileWarning(page, fileDialog, fileDialog->refusalWarningId);
        return CTL_CHOICE_CALLBACK;
    }
    return StoreChoice(context, fileDialog, path, nameOffset, length) ? CTL_CHOICE_STORED : CTL_CHOICE_FAILED;
}

INT ctl_RunFileDialog(HWND page, MessageContext *context, const ControlRow *row, const ButtonAction *action)
{
    const FileDialogSpec *fileDialog = action ? (const FileDialogSpec *)action->data : nullptr;
    if (!fileDialog || !page)
        return CTL_RESULT_ERROR;
    bool save = action->kind == CTL_ACTION_SAVE_FILE;
    INT result = CTL_RESULT_ERROR;
    for (;;) {
        auto *buffer = (FileDialogBuffer *)calloc(1, sizeof(FileDialogBuffer));
        if (!buffer)
            return CTL_RESULT_ERROR;
        INT check = CTL_CHOICE_FAILED;
        bool shown = SetUpDialog(page, context, fileDialog, buffer);
        if (shown) {
            BOOL chosen = save ? GetSaveFileNameW(&buffer->dialog) : GetOpenFileNameW(&buffer->dialog);
            if (!chosen) {
                result = CommDlgExtendedError() == 0 ? CTL_RESULT_CANCELLED : CTL_RESULT_ERROR;
                shown = false;
            } else {
                check = ctl_CheckFileChoice(context, fileDialog, buffer->path, buffer->dialog.nFileOffset,
                                            buffer->dialog.nFileExtension);
            }
        }
        uut_FreeBlock(buffer->expandedDirectory);
        free(buffer);
        if (!shown)
            return result;
        if (check == CTL_CHOICE_STORED)
            break;
        // A store that fails would fail again: the action ends rather than asking once more.
        if (check == CTL_CHOICE_FAILED)
            return CTL_RESULT_ERROR;
    }
    // The page shows what was stored: the parts' settings are refreshed.
    const WORD ids[] = {(WORD)fileDialog->directoryItem, (WORD)fileDialog->nameItem, (WORD)fileDialog->pathItem};
    if (ctl_AddChangedIds(context, ids, 3))
        pge_RequestRefresh(context, 1, pge_GetChangedIds(context), row);
    return CTL_RESULT_DONE;
}
