// The fax job's recipient list and values: the list block checked and copied
// by the core, a recipient with the list's subject and message, the job values
// read from the settings, the fax data file deleted at the end of the job, the
// items a reset keeps, and the spool job of each later recipient of a broadcast.
#include "fax.h"
#include "job.h"
#include "job_seq.h"
#include "och.h"
#include "pdl.h"

#include "itm.h"
#include "trc.h"

#include <cstring>

namespace {

// The settings of the fax job values.
const WORD kItemDataFile = 375;
const WORD kItemCoverSheet = 376;
const WORD kItemCoverFromForm = 377;
const WORD kItemFaxQueue = 381;


// Copies a zero-terminated text into a field of count characters, never past
// either end; the field ends with a zero.
void CopyField(WCHAR *to, const WCHAR *from, size_t count)
{
    size_t i = 0;
    for (; i + 1 < count && from[i]; i++)
        to[i] = from[i];
    for (; i < count; i++)
        to[i] = 0;
}

WCHAR Upper(WCHAR c)
{
    return (c >= u'a' && c <= u'z') ? static_cast<WCHAR>(c - u'a' + u'A') : c;
}

size_t Length(const WCHAR *text)
{
    size_t n = 0;
    while (text[n])
        n++;
    return n;
}

// The names Windows keeps for devices, which a file name may not take (with
// or without an extension).
bool IsDeviceName(const WCHAR *name, size_t length)
{
    static const char *const kDevices[] = {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$", "CLOCK$"};
    size_t stem = 0;
    while (stem < length && name[stem] != u'.')
        stem++;
    while (stem > 0 && name[stem - 1] == u' ')
        stem--;
    for (const char *device : kDevices) {
        size_t n = std::strlen(device);
        if (n != stem)
            continue;
        size_t i = 0;
        while (i < n && Upper(name[i]) == static_cast<WCHAR>(device[i]))
            i++;
        if (i == n)
            return true;
    }
    // COM1-COM9 and LPT1-LPT9.
    if (stem == 4 && name[3] >= u'1' && name[3] <= u'9') {
        WCHAR a = Upper(name[0]), b = Upper(name[1]), c = Upper(name[2]);
        if ((a == u'C' && b == u'O' && c == u'M') || (a == u'L' && b == u'P' && c == u'T'))
            return true;
    }
    return false;
}

} // namespace

// ---- the list ----

INT fax_SetListEscape(Pdev *pdev, DWORD length, const BYTE *buffer)
{
    if (!pdev || length == 0 || !buffer)
        return -1;
    if (!pdev->faxModel)
        return 0;
    fax_GetJobSettings(pdev);
    fax_FreeRecipientList(pdev);
    return fax_LoadRecipientList(pdev, length, buffer);
}

INT fax_GetJobSettings(Pdev *pdev)
{
    if (!pdev)
        return -1;
    pdev->faxQueue = job_RecordItem(pdev, kItemFaxQueue) == 1 ? 1 : 0;
    pdev->faxCover = job_RecordItem(pdev, kItemCoverSheet) == 1 ? 1 : 0;
    pdev->faxCoverKind = !pdev->faxCover ? FAX_COVER_NONE
                                         : (job_RecordItem(pdev, kItemCoverFromForm) == 0 ? FAX_COVER_FILE : FAX_COVER_FORM);
    pdev->faxRecipients = static_cast<WORD>(job_RecordItem(pdev, ITEM_FAX_RECIPIENT_COUNT));
    pdev->faxBroadcast = pdev->faxCover && pdev->faxRecipients >= 2 && job_RecordItem(pdev, ITEM_FAX_ONE_HEADER) == 0 &&
                                 !pdev->faxQueue
                             ? 1
                             : 0;
    return 0;
}

INT fax_LoadRecipientList(Pdev *pdev, DWORD length, const BYTE *buffer)
{
    if (!pdev)
        return -1;
    // The core checks the block (its name and its length for the count) and
    // copies it; without a buffer it reads the printer's "FaxSendList".
    WORD count = 0;
    void *list = sto_GetFaxList(pdev->printer, 0, buffer ? length : 0, buffer, &count);
    if (!list) {
        trc_Printf(buffer ? TEXT("fax_LoadRecipientList: the list block of %u bytes is refused")
                          : TEXT("fax_LoadRecipientList: the printer holds no usable list (%u)"),
                   buffer ? length : 0u);
        return -1;
    }
    pdev->faxList = static_cast<FaxRecipientList *>(list);
    return 0;
}

INT fax_GetRecipient(Pdev *pdev, DWORD index, FaxRecipient *recipient)
{
    if (!pdev || !recipient)
        return -1;
    // No list came with the job: the printer's own list is the one the job
    // headers were built from.
    if (!pdev->faxList && fax_LoadRecipientList(pdev, 0, nullptr) != 0)
        return -1;
    FaxListHeader header{};
    if (index > 0xFFFFu || !sto_GetFaxListHeader(pdev->faxList, &header) ||
        !sto_GetFaxListEntry(pdev->faxList, static_cast<WORD>(index), &recipient->entry)) {
        trc_Printf(TEXT("fax_GetRecipient: no recipient %u in the list"), index);
        return -1;
    }
    CopyField(recipient->subject, header.subject, 41);
    CopyField(recipient->message, header.message, 671);
    return 0;
}

INT fax_FreeRecipientList(Pdev *pdev)
{
    fax_FreeRecipientList(pdev, FALSE);
    return 0;
}

INT fax_FreeRecipientList(Pdev *pdev, BOOL reportFailure)
{
    if (!pdev || !pdev->faxList)
        return 0;
    HGLOBAL left = GlobalFree(pdev->faxList);
    pdev->faxList = nullptr;
    return left && reportFailure ? -1 : 0;
}

// ---- the data file ----

INT fax_IsDeletableDataFile(const WCHAR *path, const WCHAR *folder)
{
    if (!path || !folder || !folder[0])
        return 0;
    size_t folderLength = Length(folder);
    while (folderLength > 0 && (folder[folderLength - 1] == u'\\' || folder[folderLength - 1] == u'/'))
        folderLength--;
    // The folder itself must be a drive's folder, not a network or device path.
    if (folderLength < 2 || folder[0] == u'\\' || folder[0] == u'/' || folder[1] != u':')
        return 0;
    for (size_t i = 0; i < folderLength; i++)
        if (Upper(path[i]) != Upper(folder[i]))
            return 0;
    if (path[folderLength] != u'\\')
        return 0;
    const WCHAR *name = path + folderLength + 1;
    size_t length = Length(name);
    if (length == 0 || length >= MAX_PATH)
        return 0;
    // A plain name: no other folder, stream, wildcard or control character;
    // not "." or ".." and not a device name.
    for (size_t i = 0; i < length; i++) {
        WCHAR c = name[i];
        if (c < 0x20 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' || c == u'<' ||
            c == u'>' || c == u'|')
            return 0;
    }
    bool dots = true;
    for (size_t i = 0; i < length; i++)
        if (name[i] != u'.' && name[i] != u' ')
            dots = false;
    if (dots || name[length - 1] == u'.' || name[length - 1] == u' ')
        return 0;
    if (IsDeviceName(name, length))
        return 0;
    return 1;
}

INT fax_DeleteDataFile(Pdev *pdev)
{
    if (!pdev)
        return -1;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value{};
    if (itm_GetValue(kItemDataFile, &pdev->settings, pdev->deviceSettings, &type, &size, &value) != ITM_STATUS_OK ||
        type != ITEM_TYPE_STRING || !value.pointer)
        return 0;
    // The value points into the settings block, bounded by its field.
    WCHAR path[MAX_PATH + 1] = {};
    const WCHAR *text = static_cast<const WCHAR *>(value.pointer);
    DWORD chars = size / sizeof(WCHAR);
    for (DWORD i = 0; i < chars && i < MAX_PATH && text[i]; i++)
        path[i] = text[i];
    if (!path[0])
        return 0;
    WCHAR folder[MAX_PATH + 1] = {};
    DWORD got = GetTempPathW(MAX_PATH, folder);
    if (got == 0 || got > MAX_PATH || !fax_IsDeletableDataFile(path, folder)) {
        trc_Printf(TEXT("fax_DeleteDataFile: %s is not a plain file of the temporary folder; left alone"), path);
        return 0;
    }
    DWORD attributes = GetFileAttributesW(path);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return 0;
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        trc_Printf(TEXT("fax_DeleteDataFile: %s is a folder; left alone"), path);
        return 0;
    }
    if (DeleteFileW(path))
        return 0;
    DWORD error = GetLastError();
    if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND)
        return 0;
    trc_Printf(TEXT("fax_DeleteDataFile: %s cannot be deleted (error %u)"), path, error);
    return -1;
}

INT job_CopyFaxItemsOnReset(DocumentSettings *newSettings, DocumentSettings *oldSettings)
{
    if (!newSettings || !oldSettings)
        return -1;
    static const WORD kItems[] = {kItemCoverSheet, kItemCoverFromForm, ITEM_FAX_ONE_HEADER, ITEM_FAX_RECIPIENT_COUNT,
                                  kItemFaxQueue,   ITEM_JOB_SETTINGS_PATH, kItemDataFile};
    INT result = 0;
    for (WORD item : kItems) {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot value{};
        if (itm_GetValue(item, oldSettings, nullptr, &type, &size, &value) != ITM_STATUS_OK ||
            itm_SetValue(item, newSettings, nullptr, type, size, &value) != ITM_STATUS_OK)
            result = -1;
    }
    return result;
}

// ---- broadcast ----

DWORD fax_GetRecipientCount(Pdev *pdev)
{
    return pdev ? pdev->faxRecipients : 0;
}

INT fax_BeginRecipientJob(Pdev *pdev, DWORD index)
{
    if (!pdev || !pdev->channel)
        return -1;
    if (index == 0)
        return 0;
    // The library writes to the handle its session opened with, so the session
    // of the previous recipient goes with that recipient's spool job.
    INT result = pdl_CloseSession(pdev->channel) != 0 ? -1 : 0;
    if (och_HasPrinter(pdev->channel))
        result |= job_CloseJobChannel(pdev, result == 0);
    if (result != 0)
        return -1;
    if (job_OpenRawJob(pdev) != 0) {
        trc_Printf(TEXT("fax_BeginRecipientJob: no spool job for recipient %u"), index);
        return -1;
    }
    if (pdl_OpenSession(pdev) != 0) {
        trc_Printf(TEXT("fax_BeginRecipientJob: no library session for recipient %u"), index);
        return -1;
    }
    return 0;
}

INT fax_EndRecipientJob(Pdev *pdev, DWORD index, INT success)
{
    if (!pdev || !pdev->channel)
        return -1;
    if (index == 0)
        return 0;
    INT result = pdl_CloseSession(pdev->channel) != 0 ? -1 : 0;
    if (och_HasPrinter(pdev->channel))
        result |= job_CloseJobChannel(pdev, success && result == 0);
    return result != 0 ? -1 : 0;
}
