// The job copy: the folder of the settings made step by step, and the file
// "<short folder>\<name>.vfd" opened as the channel's copy file.
#include "och.h"

#include "gdv.h"
#include "itm_ids.h"
#include "trc.h"

#include <cstring>

namespace {

const UINT kFolderFailString = 2;
const int kFolderFailMax = 255;
const WCHAR kWarning[] = TEXT("警告");
const WCHAR kYen = 0x00A5;
// The most characters of the folder and the name that are taken.
const size_t kFolderMax = 128;
const size_t kNameMax = 9;

bool IsSeparator(WCHAR c)
{
    return c == '\\' || c == '/' || c == kYen;
}

size_t Length(const WCHAR *text)
{
    size_t n = 0;
    while (text && text[n])
        n++;
    return n;
}

// Copies at most max characters of a setting text (null gives "").
void TakeText(const WCHAR *from, WCHAR *to, size_t max)
{
    size_t n = 0;
    for (; from && from[n] && n < max; n++)
        to[n] = from[n];
    to[n] = 0;
}

} // namespace

INT och_CreateFolder(HMODULE messageModule, const WCHAR *path)
{
    if (!path)
        return -1;
    if (CreateDirectoryW(path, nullptr) || GetLastError() == ERROR_ALREADY_EXISTS)
        return 0;
    WCHAR text[kFolderFailMax + 1] = {};
    LoadStringW(messageModule, kFolderFailString, text, kFolderFailMax + 1);
    int answer = MessageBoxW(GetActiveWindow(), text, kWarning, MB_OKCANCEL | MB_ICONWARNING | MB_SETFOREGROUND);
    return answer == IDOK ? -1 : -2;
}

INT och_WalkFolderPath(HMODULE messageModule, const WCHAR *path, OchFolderMaker make)
{
    if (!path || !make)
        return -1;
    size_t length = Length(path);
    if (length == 0)
        return 0;
    auto *work = static_cast<WCHAR *>(GlobalAlloc(GPTR, (length + 1) * sizeof(WCHAR)));
    if (!work)
        return make(messageModule, path);
    // The folders are made with backslashes: '/' and the yen sign are the
    // same separator as the user typed it.
    for (size_t i = 0; i <= length; i++)
        work[i] = IsSeparator(path[i]) ? '\\' : path[i];
    bool network = length >= 2 && IsSeparator(path[0]) && IsSeparator(path[1]);
    int networkLeft = network ? 2 : 0;  // the server and share separators still to pass
    INT result = 0;
    for (size_t i = 0; i < length && result == 0; i++) {
        if (!IsSeparator(path[i]))
            continue;
        if (i == 0 || (network && i == 1))
            continue;
        if (networkLeft > 0) {
            networkLeft--;
            continue;
        }
        if (i == 2 && path[1] == ':')
            continue;
        work[i] = 0;
        result = make(messageModule, work);
        work[i] = '\\';
    }
    if (result == 0 && !IsSeparator(path[length - 1]))
        result = make(messageModule, work);
    GlobalFree(work);
    return result;
}

INT och_CreateFolderPath(HMODULE messageModule, const WCHAR *path)
{
    return och_WalkFolderPath(messageModule, path, och_CreateFolder);
}

namespace {

// The most characters of the document's name a job copy's name takes.
const size_t kDocumentMax = 64;

// The folder of the folder setting: at most kFolderMax characters, the yen
// sign as a backslash.
void TakeFolder(const WCHAR *setting, WCHAR *folder)
{
    TakeText(setting, folder, kFolderMax);
    for (size_t i = 0; folder[i]; i++)
        if (folder[i] == kYen)
            folder[i] = '\\';
}

// The name of a copy whose name setting is empty: "<document>-<job id>", the
// characters a file name cannot hold as '_'.
void NameOfDocument(const WCHAR *document, DWORD jobId, WCHAR *name, size_t max)
{
    const WCHAR kBad[] = TEXT("\\/:*?\"<>|");
    size_t n = 0;
    for (; document && document[n] && n < kDocumentMax; n++) {
        WCHAR c = document[n];
        bool bad = c < 0x20;
        for (const WCHAR *b = kBad; *b && !bad; b++)
            bad = c == *b;
        name[n] = bad ? '_' : c;
    }
    if (n == 0)
        for (const WCHAR *j = TEXT("job"); *j; j++)
            name[n++] = *j;
    WCHAR digits[12];
    size_t d = 0;
    do {
        digits[d++] = static_cast<WCHAR>('0' + jobId % 10);
        jobId /= 10;
    } while (jobId && d < 11);
    name[n++] = '-';
    while (d && n < max)
        name[n++] = digits[--d];
    name[n] = 0;
}

} // namespace

WCHAR *och_JobCopyPath(const WCHAR *folderSetting, const WCHAR *nameSetting, const WCHAR *document, DWORD jobId)
{
    WCHAR folder[kFolderMax + 1];
    WCHAR name[kDocumentMax + 16];
    TakeFolder(folderSetting, folder);
    TakeText(nameSetting, name, kNameMax);
    // Without a name of its own every copy would be "<folder>\.vfd", each job's
    // copy overwriting the last: such a copy is named by its document and job.
    if (!name[0])
        NameOfDocument(document, jobId, name, kDocumentMax + 15);
    size_t folderLength = Length(folder);
    auto *longForm = static_cast<WCHAR *>(GlobalAlloc(GPTR, (folderLength + 2) * sizeof(WCHAR)));
    if (!longForm)
        return nullptr;
    std::memcpy(longForm, folder, folderLength * sizeof(WCHAR));
    if (folderLength == 0 || longForm[folderLength - 1] != '\\')
        longForm[folderLength++] = '\\';
    longForm[folderLength] = 0;
    // The short form may be longer than the long one: size it by its answer,
    // and keep the folder as given when it has none.
    const WCHAR *useFolder = longForm;
    WCHAR *shortForm = nullptr;
    DWORD needed = GetShortPathNameW(longForm, nullptr, 0);
    if (needed > 0) {
        shortForm = static_cast<WCHAR *>(GlobalAlloc(GPTR, static_cast<SIZE_T>(needed) * sizeof(WCHAR)));
        if (shortForm) {
            DWORD got = GetShortPathNameW(longForm, shortForm, needed);
            if (got > 0 && got < needed)
                useFolder = shortForm;
        }
    }
    size_t useLength = Length(useFolder);
    size_t nameLength = Length(name);
    auto *path = static_cast<WCHAR *>(GlobalAlloc(GPTR, (useLength + nameLength + 5) * sizeof(WCHAR)));
    if (path) {
        std::memcpy(path, useFolder, useLength * sizeof(WCHAR));
        std::memcpy(path + useLength, name, nameLength * sizeof(WCHAR));
        std::memcpy(path + useLength + nameLength, TEXT(".vfd"), 5 * sizeof(WCHAR));
    }
    if (shortForm)
        GlobalFree(shortForm);
    GlobalFree(longForm);
    return path;
}

INT och_SaveJobCopy(Pdev *pdev)
{
    if (!pdev || !pdev->channel)
        return -1;
    WCHAR folder[kFolderMax + 1];
    TakeFolder(gdv_GetModelString(pdev, ITEM_JOB_COPY_FOLDER), folder);
    INT made = och_CreateFolderPath(pdev->channel->messageModule, folder);
    if (made == -2)
        return -1;  // the user cancelled the print
    if (made == -1)
        return 0;  // the user prints without a job copy
    WCHAR *path = och_JobCopyPath(folder, gdv_GetModelString(pdev, ITEM_JOB_COPY_NAME),
                                  pdev->jobOptions.documentName, pdev->jobId);
    if (path) {
        pdev->channel->copyMessage = OCH_COPY_MESSAGE;
        if (och_StartJobCopy(pdev->channel, path) != 0)
            trc_Printf(TEXT("och_SaveJobCopy: the job copy cannot be started"));
        GlobalFree(path);
    }
    return 0;
}
