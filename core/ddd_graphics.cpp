// Model-description helpers of the graphics module (see ddd_graphics.h).
#include "ddd_graphics.h"

#include "utl_graphics.h"

#include <cstring>
#include <string>

namespace {

// Data version from which the optional fields are stored.
const DWORD kOptionalFieldsVersion = 512;

// Gives access to the head fields shared by the record types; the pointer is not tested, so a
// caller must rule out null before reading through it.
const ModelRecord *Head(const void *record)
{
    return static_cast<const ModelRecord *>(record);
}

// Data version of the main file of the description a record came from.
DWORD DataVersion(const void *record)
{
    // Callers put IsSource or IsPaper earlier in their || chain, so this line is not reached with
    // a null record.
    const ModelFile *file = Head(record)->owner;
    // Version 0 lies below kOptionalFieldsVersion, so the optional fields of a record without an
    // owner are refused.
    if (!file)
        return 0;
    return file->mainFile ? file->mainFile->dataVersion : file->dataVersion;
}

bool IsSource(const void *record)
{
    return record && (Head(record)->type == DDD_T_SOURCE_A || Head(record)->type == DDD_T_SOURCE_B);
}

bool IsPaper(const void *record)
{
    return record && Head(record)->type == DDD_T_PAPER;
}

// True for a name without a folder, a drive or a parent step.
bool IsPlainFileName(const WCHAR *name)
{
    // A null or empty name is refused here, so the loop below has at least one character to look
    // at.
    if (!name || !name[0])
        return false;
    for (const WCHAR *p = name; *p; p++)
        if (*p == u'\\' || *p == u'/' || *p == u':')
            return false;
    // Only the exact text ".." is refused; a name such as "..x" passes, as it holds no separator.
    return !(name[0] == u'.' && name[1] == u'.' && name[2] == 0);
}

} // namespace

ModelSession *ddd_SessionFromFiles(const ModelFile *mainFile, const ModelFile *linkedFile)
{
    if (!mainFile || !linkedFile)
        return nullptr;
    ModelSession *session = ddd_NewSession();
    if (!session)
        return nullptr;
    // The copy is bitwise, so pointers and handles inside the record still refer to what the
    // caller's file refers to.
    std::memcpy(session->mainFile, mainFile, sizeof(ModelFile));
    std::memcpy(session->linkedFile, linkedFile, sizeof(ModelFile));
    return session;
}

WORD ddd_GetSourceWord(const void *record, WORD *out)
{
    if (!IsSource(record) || !out)
        return DDD_BAD;
    *out = static_cast<const SourceRecord *>(record)->sizeRecordId;
    return DDD_OK;
}

WORD ddd_GetSourceByte(const void *record, BYTE *out)
{
    if (!IsSource(record) || !out || DataVersion(record) < kOptionalFieldsVersion)
        return DDD_BAD;
    *out = static_cast<const SourceRecord *>(record)->backSideAllowed;
    return DDD_OK;
}

WORD ddd_GetPaperWord(const void *record)
{
    return IsPaper(record) ? static_cast<const PaperRecord *>(record)->paperWord : 0;
}

WORD ddd_GetPaperExtras(const void *record, BYTE *kind, const SizePair **largest, const SizePair **smallest)
{
    if (!IsPaper(record) || !kind || !largest || !smallest || DataVersion(record) < kOptionalFieldsVersion)
        return DDD_BAD;
    const auto *paper = static_cast<const PaperRecord *>(record);
    *kind = paper->duplexSizeMode;
    *largest = &paper->duplexMaxSize;
    *smallest = &paper->duplexMinSize;
    return DDD_OK;
}

DWORD ddd_GetFontRecordLength(const void *record)
{
    if (!record || Head(record)->type != DDD_T_FONT)
        return 0;
    return static_cast<const FontRecord *>(record)->metricsSize;
}

WCHAR *ddd_GetDLLName(HANDLE printer, WORD stringNumber)
{
    WCHAR *directory = utl_GetDriverDirectory(printer);
    if (!directory)
        return nullptr;
    WCHAR *path = nullptr;
    ModelSession *session = ddd_OpenSession(printer);
    WCHAR *name = nullptr;
    // The order matters: the session must exist before its file is read, and the name is examined
    // only after a successful read. A failure at any step leaves path null and still runs the
    // releases below.
    if (session && ddd_GetModelString(session->mainFile, stringNumber, &name) == DDD_OK && IsPlainFileName(name)) {
        size_t a = static_cast<size_t>(lstrlenW(directory)), b = static_cast<size_t>(lstrlenW(name));
        // Lengths of 20 and 8 give 29 units, the last for the terminator that is copied along with
        // the name. No separator is put between the parts, so the directory text has to end with
        // one.
        path = reinterpret_cast<WCHAR *>(GlobalAlloc(GPTR, (a + b + 1) * sizeof(WCHAR)));
        if (path) {
            std::memcpy(path, directory, a * sizeof(WCHAR));
            std::memcpy(path + a, name, (b + 1) * sizeof(WCHAR));
        }
    }
    // The name is released even when the read failed or the name was refused.
    if (name)
        GlobalFree(name);
    if (session)
        ddd_CloseSession(session);
    // Only the path outlives this call; it is a separate block that the caller releases with
    // GlobalFree.
    GlobalFree(directory);
    return path;
}
