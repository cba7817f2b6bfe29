// Open model descriptions of printers, header-field accessors, capability
// bits and the accessors of parsed record fields.
#include "ddd_session.h"

#include "dmv_policy.h"
#include "trc.h"
#include "utl_text.h"

#include <winspool.h>

#include <initializer_list>

namespace {

// The data version of the main file a record or file belongs to.
DWORD ddd_MainDataVersion(const ModelFile *file)
{
    // A null file counts as version 0, the lowest value, so a version gate that asks for more
    // refuses its records. A linked file answers with the version of its main file, not its own.
    if (!file)
        return 0;
    return file->mainFile ? file->mainFile->dataVersion : file->dataVersion;
}

// The head of a record of one of the given types, or null.
const ModelRecord *ddd_RecordOf(const void *record, std::initializer_list<WORD> types)
{
    if (!record)
        return NULL;
    // Reading the type through this cast relies on each record struct starting with the
    // ModelRecord head. Callers test the result first and only then cast the same pointer to the
    // concrete record type.
    const ModelRecord *head = (const ModelRecord *)record;
    for (WORD type : types)
        if (head->type == type)
            return head;
    return NULL;
}

// The braces turn the arguments into the initializer list. They have to be constants that fit a
// WORD, because brace initialisation rejects narrowing.
#define DDD_RECORD_OF(record, ...) ddd_RecordOf((record), {__VA_ARGS__})

// A new UTF-16 copy of a text (GlobalFree), or null.
WCHAR *ddd_CopyText(const WCHAR *text)
{
    if (!text)
        return NULL;
    // lstrlenW leaves out the terminator, so both the allocation and the copy add one: "abc" has
    // length 3 and takes 4 characters, 8 bytes.
    int length = lstrlenW(text);
    WCHAR *copy = (WCHAR *)GlobalAlloc(GPTR, ((SIZE_T)length + 1) * sizeof(WCHAR));
    if (copy)
        CopyMemory(copy, text, ((SIZE_T)length + 1) * sizeof(WCHAR));
    return copy;
}

// Element n (1-based) of a word list; 2 above the count, 1 for n = 0.
WORD ddd_WordListEntry(const WordList &list, WORD n, WORD *value)
{
    // A zero n or a null target is a caller error, kept apart from running off the end. A caller
    // can therefore count n up from 1 until DDD_END arrives. It also keeps n - 1 from wrapping
    // below.
    if (!value || n == 0)
        return DDD_BAD;
    if (n > list.count || !list.items)
        return DDD_END;
    *value = list.items[n - 1].value;
    return DDD_OK;
}

// The administrator policy of an open main file; null when it has none.
AdminPolicy *ddd_LoadSessionPolicy(ModelSession *session)
{
    // The main file must already be open, because the model name used to look up the policy is
    // read from its header.
    WCHAR *path = dmv_GetPolicyFilePathOfFile(session->mainFile);
    WORD error = 0;
    WCHAR *name = ddd_GetModelName(session, &error);
    AdminPolicy *policy = NULL;
    if (path && name)
        policy = dmv_LoadPolicy(name, path);
    // Path and name are both owned here and are freed separately, since either one may have been
    // obtained without the other.
    if (path)
        GlobalFree(path);
    if (name)
        GlobalFree(name);
    return policy;
}

} // namespace

// ---- open and close ----

WCHAR *ddd_GetDataFileName(HANDLE printer)
{
    // The caller owns the returned text and frees it with GlobalFree. Null stands for no printer,
    // no driver information, an absent or empty data file name, or no memory.
    if (!printer)
        return NULL;
    DRIVER_INFO_2W *info = (DRIVER_INFO_2W *)utl_GetPrinterDriverAlloc(printer, 2);
    if (!info)
        return NULL;
    WCHAR *copy = NULL;
    // pDataFile points to a string kept with the driver information, so the copy has to be taken
    // before the block is freed.
    if (info->pDataFile && info->pDataFile[0])
        copy = ddd_CopyText(info->pDataFile);
    utl_FreeMemory(info);
    return copy;
}

ModelSession *ddd_NewSession()
{
    // GPTR zeroes the block. The members are then null until set, which lets ddd_FreeSession clean
    // up a half-built session when one of the two file allocations fails.
    ModelSession *session = (ModelSession *)GlobalAlloc(GPTR, sizeof(ModelSession));
    if (!session)
        return NULL;
    session->mainFile = (ModelFile *)GlobalAlloc(GPTR, sizeof(ModelFile));
    session->linkedFile = (ModelFile *)GlobalAlloc(GPTR, sizeof(ModelFile));
    if (!session->mainFile || !session->linkedFile) {
        ddd_FreeSession(session);
        return NULL;
    }
    return session;
}

// Builds the session in a fixed order: empty file structures, then the opened files, then the
// policy that depends on them. The result is either a fully opened session or null, and it is
// given back through ddd_CloseSession.
ModelSession *ddd_OpenSessionForPath(const WCHAR *dataFile)
{
    if (!dataFile)
        return NULL;
    ModelSession *session = ddd_NewSession();
    if (!session)
        return NULL;
    WORD status = ddd_OpenModelFiles(dataFile, session->mainFile, session->linkedFile);
    if (status != DDD_OK) {
        // The reader has closed both files already.
        trc_Printf(TEXT("model description cannot be opened (status %u)"), (UINT)status);
        // Only memory is left to release at this point, hence ddd_FreeSession and not
        // ddd_CloseSession, which would close the files a second time.
        ddd_FreeSession(session);
        return NULL;
    }
    // A null policy does not fail the open; it is simply stored, and ddd_FreeSession skips it.
    session->policy = ddd_LoadSessionPolicy(session);
    return session;
}

// Resolves the printer to its driver's data file and opens that. The path is a temporary copy that
// is freed whether or not the open succeeds.
ModelSession *ddd_OpenSession(HANDLE printer)
{
    if (!printer)
        return NULL;
    WCHAR *path = ddd_GetDataFileName(printer);
    if (!path) {
        trc_Printf(TEXT("printer names no model description"));
        return NULL;
    }
    ModelSession *session = ddd_OpenSessionForPath(path);
    GlobalFree(path);
    return session;
}

// Closes both files and then frees the session. The result is 1 only if both closes succeeded, but
// the session is gone even when it is 0, so the pointer must not be used again. A null session
// also gives 0.
WORD ddd_CloseSession(ModelSession *session)
{
    if (!session)
        return 0;
    WORD linked = ddd_CloseModelFile(session->linkedFile);
    WORD main = ddd_CloseModelFile(session->mainFile);
    ddd_FreeSession(session);
    return linked == DDD_OK && main == DDD_OK ? 1 : 0;
}

// Releases memory and the policy but closes no file. It suits sessions whose files were never
// opened or are already closed; an open session goes through ddd_CloseSession, which calls this
// last.
WORD ddd_FreeSession(ModelSession *session)
{
    if (!session)
        return 0;
    if (session->mainFile)
        GlobalFree(session->mainFile);
    if (session->linkedFile)
        GlobalFree(session->linkedFile);
    if (session->policy)
        dmv_ReleasePolicy(session->policy);
    GlobalFree(session);
    return 1;
}

// ---- header fields ----

WORD ddd_GetHeaderFieldCount(ModelFile *file, DWORD key)
{
    const HeaderFieldRow *row = ddd_FindHeaderField(file, key);
    if (!row)
        return 0;
    // A row count of 0 means that the number of elements is not fixed by the table but stored as a
    // word in the file, at the position the field lookup left. The other header readers resolve
    // their count in the same way.
    WORD count = row->count;
    if (count == 0 && ddd_ReadWord(file, &count) != DDD_OK)
        return 0;
    return count;
}

// Reads one element by its 0-based index. The caller's size, not the row's, sets both the offset
// and the number of bytes, so it has to match the stored element size. Rows of size 0 are refused;
// they hold strings and belong to ddd_GetHeaderString.
WORD ddd_ReadHeaderElement(ModelFile *file, DWORD key, WORD size, WORD index, void *destination)
{
    if (!destination || size == 0)
        return DDD_BAD;
    const HeaderFieldRow *row = ddd_FindHeaderField(file, key);
    if (!row || row->size == 0)
        return DDD_BAD;
    WORD count = row->count;
    // Reading the count also moves the file position past it to the first element, so this step is
    // needed even for index 0.
    if (count == 0 && ddd_ReadWord(file, &count) != DDD_OK)
        return DDD_BAD;
    if (index >= count)
        return DDD_BAD;
    // Read into a local copy first so that a short file writes nothing.
    BYTE element[8];
    // Elements above 8 bytes bypass the local copy and are read straight into the destination,
    // whose content is to be used only after DDD_OK. The seek is relative to the first element:
    // index 3 with size 4 skips 12 bytes.
    if (size > sizeof(element))
        return ddd_Seek(file, 1, (LONG)index * size) == DDD_OK ? ddd_Read(file, destination, size) : DDD_BAD;
    if (ddd_Seek(file, 1, (LONG)index * size) != DDD_OK || ddd_Read(file, element, size) != DDD_OK)
        return DDD_BAD;
    CopyMemory(destination, element, size);
    return DDD_OK;
}

// Puts the number together from its lowest byte upwards: bytes 34 12 (hex) with size 2 give
// 0x1234. A failed read also gives 0, so callers that must tell a missing field from a stored zero
// use ddd_ReadHeaderElement.
DWORD ddd_GetHeaderNumber(ModelFile *file, DWORD key, WORD size, WORD index)
{
    // The size check keeps the read within the 4-byte buffer. The bytes that a size of 1 or 2
    // leaves unread stay zero and add nothing to the result.
    if (size != 1 && size != 2 && size != 4)
        return 0;
    BYTE bytes[4] = {0, 0, 0, 0};
    if (ddd_ReadHeaderElement(file, key, size, index, bytes) != DDD_OK)
        return 0;
    return (DWORD)bytes[0] | ((DWORD)bytes[1] << 8) | ((DWORD)bytes[2] << 16) | ((DWORD)bytes[3] << 24);
}

// On DDD_OK the caller owns the block and frees it with GlobalFree. Once the arguments pass the
// first check, a failure leaves a count of 0 and a null block.
WORD ddd_ReadHeaderArray(ModelFile *file, DWORD key, WORD size, WORD *count, void **block)
{
    if (!count || !block || size == 0)
        return DDD_BAD;
    *count = 0;
    *block = NULL;
    const HeaderFieldRow *row = ddd_FindHeaderField(file, key);
    if (!row || row->size == 0)
        return DDD_BAD;
    WORD n = row->count;
    if (n == 0 && ddd_ReadWord(file, &n) != DDD_OK)
        return DDD_BAD;
    // An empty array is reported as DDD_BAD, so DDD_OK guarantees at least one element.
    if (n == 0)
        return DDD_BAD;
    BYTE *data = (BYTE *)GlobalAlloc(GPTR, (SIZE_T)n * size);
    if (!data)
        return DDD_NOMEM;
    if (ddd_Read(file, data, (DWORD)n * size) != DDD_OK) {
        GlobalFree(data);
        return DDD_BAD;
    }
    *count = n;
    *block = data;
    return DDD_OK;
}

WORD ddd_GetHeaderString(ModelFile *file, DWORD key, WORD index, WCHAR **text)
{
    if (!text)
        return DDD_BAD;
    *text = NULL;
    const HeaderFieldRow *row = ddd_FindHeaderField(file, key);
    // Size 0 in the row marks a string field, the counterpart of the size checks in the element
    // and array readers.
    if (!row || row->size != 0)
        return DDD_BAD;
    WORD count = row->count;
    if (count == 0 && ddd_ReadWord(file, &count) != DDD_OK)
        return DDD_BAD;
    if (index >= count)
        return DDD_BAD;
    WORD length = 0;
    // The strings vary in length, each one following its own length word, so an element can be
    // reached only by walking over those before it. For index 2 behind strings of 5 and 9 bytes,
    // the loop passes 2 + 5 + 2 + 9 = 18 bytes.
    for (WORD e = 0; e < index; ++e)
        if (ddd_ReadWord(file, &length) != DDD_OK || ddd_Seek(file, 1, length) != DDD_OK)
            return DDD_BAD;
    if (ddd_ReadWord(file, &length) != DDD_OK)
        return DDD_BAD;
    WORD size = length;
    WORD status = ddd_ReadString(file, text, &size);
    // A text that was allocated before the read failed is dropped here, so on failure the caller
    // gets null and has nothing to free.
    if (status != DDD_OK && *text) {
        GlobalFree(*text);
        *text = NULL;
    }
    return status;
}

// For callers that do not need the reason for a failure. A returned text is theirs to free with
// GlobalFree.
WCHAR *ddd_GetHeaderStringOrNull(ModelFile *file, DWORD key, WORD index)
{
    WCHAR *text = NULL;
    return ddd_GetHeaderString(file, key, index, &text) == DDD_OK ? text : NULL;
}

// Maps one running number onto two storage forms: 0 to 5 are separate fields with keys 17 to 22,
// and 6 to 13 are elements 0 to 7 of field 36. Number 9, for example, reads element 3 of field 36.
WORD ddd_GetModelString(ModelFile *file, WORD number, WCHAR **text)
{
    // Cleared here as well, because a number above 13 never reaches ddd_GetHeaderString, which
    // would otherwise do it.
    if (text)
        *text = NULL;
    if (number <= 5)
        return ddd_GetHeaderString(file, 17u + number, 0, text);
    if (number <= 13)
        return ddd_GetHeaderString(file, 36, (WORD)(number - 6), text);
    return DDD_BAD;
}

WORD ddd_GetRegistryBasePath(ModelFile *file, WORD which, WCHAR **text)
{
    if (text)
        *text = NULL;
    if (which == 0)
        return ddd_GetHeaderString(file, 30, 0, text);
    if (which == 1)
        return ddd_GetHeaderString(file, 33, 0, text);
    return DDD_BAD;
}

// Shifts the stored byte: 0 or an unreadable field gives 1, a stored 1 gives 2, and any other
// value gives 0. The result 0 therefore does not mean that the field is missing.
WORD ddd_GetJobControlKind(ModelFile *file)
{
    BYTE kind = 0;
    if (ddd_ReadHeaderElement(file, 23, 1, 0, &kind) != DDD_OK)
        kind = 0;
    if (kind == 0)
        return 1;
    return kind == 1 ? 2 : 0;
}

WORD ddd_GetCapabilityBits(ModelFile *file, CapabilitySet *caps)
{
    if (!file || !caps)
        return 0;
    caps->words[0] = ddd_GetHeaderNumber(file, 26, 4, 0);
    caps->words[1] = 0;
    // The second word is read only if the data version is above DDD_DV_CAPS_HIGH and the field has
    // an element. Otherwise it stays 0, and bits 32 to 63 test as not set.
    if (file->dataVersion > DDD_DV_CAPS_HIGH && ddd_GetHeaderFieldCount(file, 39) >= 1)
        caps->words[1] = ddd_GetHeaderNumber(file, 39, 4, 0);
    return 1;
}

WORD ddd_TestCapabilityBit(const CapabilitySet *caps, DWORD argument)
{
    if (!caps)
        return 0;
    // The argument has two forms. With the upper 16 bits all ones, the lower half is a bit number:
    // 0xFFFF0023 is number 35, bit 3 of the second word. Anything else is a mask on the first
    // word, and one matching bit is enough. Numbers from 64 up give 0.
    if ((argument & 0xFFFF0000u) == 0xFFFF0000u) {
        DWORD n = argument & 0xFFFFu;
        if (n < 32)
            return (caps->words[0] >> n) & 1u ? 1 : 0;
        if (n < 64)
            return (caps->words[1] >> (n - 32)) & 1u ? 1 : 0;
        return 0;
    }
    return (caps->words[0] & argument) ? 1 : 0;
}

// Reads the header again on each call; for several tests, fetch the set once and use
// ddd_TestCapabilityBit.
WORD ddd_HasCapability(ModelFile *file, DWORD argument)
{
    CapabilitySet caps = {{0, 0}};
    if (!ddd_GetCapabilityBits(file, &caps))
        return 0;
    return ddd_TestCapabilityBit(&caps, argument);
}

DWORD ddd_StandardOptionBit(WORD item)
{
    if (item < ITEM_OPTION_FIRST || item > ITEM_OPTION_BIT_LAST)
        return 0;
    // The first option item maps to bit 0, so the item three above it gives 1 << 3 = 8. Items
    // outside the range give 0, which matches no bit in a mask test.
    return 1u << (item - ITEM_OPTION_FIRST);
}

// Answers 0 only for an option whose bit is set in header field 12. Items outside the option
// range, an unreadable field and options without a bit of their own all count as extra and give 1.
WORD ddd_IsExtraEquipment(ModelFile *mainFile, ModelFile *linkedFile, WORD item)
{
    (void)linkedFile;
    if (item < ITEM_OPTION_FIRST || item > ITEM_OPTION_LAST)
        return 1;
    BYTE bytes[4];
    if (ddd_ReadHeaderElement(mainFile, 12, 4, 0, bytes) != DDD_OK)
        return 1;
    DWORD standard = (DWORD)bytes[0] | ((DWORD)bytes[1] << 8) | ((DWORD)bytes[2] << 16) | ((DWORD)bytes[3] << 24);
    return (standard & ddd_StandardOptionBit(item)) ? 0 : 1;
}

BYTE *ddd_GetPrinterPicture(ModelFile *mainFile, ModelFile *linkedFile, WORD *aux1, WORD *aux2)
{
    if (aux1)
        *aux1 = 0;
    if (aux2)
        *aux2 = 0;
    WORD id = 0;
    // If the field cannot be read, the fetch below still runs, with id 0.
    if (ddd_ReadHeaderElement(mainFile, 1, 2, 0, &id) != DDD_OK)
        id = 0;
    void *record = NULL;
    if (ddd_FetchRecord(DDD_FULL, mainFile, linkedFile, DDD_T_IMAGE, id, 0, &record) != DDD_OK)
        return NULL;
    ImageRecord *image = (ImageRecord *)record;
    BYTE *bits = image->bits;
    // The buffer is taken out of the record before the release, so that it outlives the record and
    // passes to the caller. The auxiliary values are likewise read before the release, and stay 0
    // when there are no bits.
    image->bits = NULL;
    if (bits) {
        if (aux1)
            *aux1 = image->aux1;
        if (aux2)
            *aux2 = image->aux2;
    }
    ddd_ReleaseRecord(record);
    return bits;
}

WORD ddd_GetRecordCount(ModelFile *file, WORD type)
{
    // The count is the first word read at the type's table position. A type that cannot be found
    // and one without records both give 0.
    if (ddd_SeekTypeTable(file, type) != DDD_OK)
        return 0;
    WORD count = 0;
    return ddd_ReadWord(file, &count) == DDD_OK ? count : 0;
}

// ---- header questions ----

WCHAR *ddd_GetModelName(ModelSession *session, WORD *error)
{
    // The dummy lets the code below set the error without testing the pointer. DDD_ERR_FAILED is
    // the starting value and remains for a null session or a header without a model name.
    WORD dummy = 0;
    if (!error)
        error = &dummy;
    *error = DDD_ERR_FAILED;
    if (!session)
        return NULL;
    ModelHeader *header = NULL;
    WORD status = ddd_ReadHeaderRecord(session->mainFile, &header);
    if (status != DDD_OK) {
        *error = status == DDD_END ? DDD_ERR_NOT_FOUND : status == DDD_NOMEM ? DDD_ERR_NOMEM : DDD_ERR_FAILED;
        return NULL;
    }
    // The name belongs to the header record, so it is copied before that record is freed. The
    // caller owns the copy and frees it with GlobalFree.
    WCHAR *copy = NULL;
    if (header->modelName) {
        copy = ddd_CopyText(header->modelName);
        *error = copy ? DDD_ERR_NONE : DDD_ERR_NOMEM;
    }
    // ddd_FreeRecord takes the address of a void pointer, which the typed header variable cannot
    // supply without a cast.
    void *p = header;
    ddd_FreeRecord(&p, DDD_T_HEADER);
    return copy;
}

// Returns 2 for a stored 2 and 1 for any other nonzero value. A stored 0 and a missing field both
// come back as 0xFFFF, as a null session does.
WORD ddd_GetColorDeviceKind(ModelSession *session)
{
    if (!session)
        return 0xFFFF;
    DWORD kind = ddd_GetHeaderNumber(session->mainFile, 5, 1, 0);
    if (kind == 0)
        return 0xFFFF;
    return kind == 2 ? 2 : 1;
}

INT ddd_GetColorSupport(ModelSession *session)
{
    if (!session)
        return -1;
    BYTE support = 0;
    // Reads the element directly instead of using ddd_GetHeaderNumber, so that a stored 0 stays
    // distinct from the -1 for a missing field.
    if (ddd_ReadHeaderElement(session->mainFile, 7, 1, 0, &support) != DDD_OK)
        return -1;
    return support;
}

WORD ddd_GetMaxCopies(ModelSession *session)
{
    return session ? (WORD)ddd_GetHeaderNumber(session->mainFile, 4, 2, 0) : 0;
}

// ---- fields of parsed records ----

const WCHAR *ddd_GetRecordName(const void *record)
{
    // This list and the switch must stay in step: a type admitted here without a case of its own
    // is read as an OptionRecord. The returned name points into the record and must not be freed
    // or used after the record is released.
    const ModelRecord *head = DDD_RECORD_OF(record, 3, 4, 5, 6, 10, 11, 13, 14);
    if (!head)
        return NULL;
    switch (head->type) {
    case DDD_T_DEVICE_FEATURE:
    case DDD_T_DOCUMENT_FEATURE:
        return ((const FeatureRecord *)record)->name;
    case DDD_T_SOURCE_A:
    case DDD_T_SOURCE_B:
        return ((const SourceRecord *)record)->name;
    case DDD_T_PAPER:
        return ((const PaperRecord *)record)->name;
    case DDD_T_FONT:
        return ((const FontRecord *)record)->name;
    default:
        return ((const OptionRecord *)record)->name;
    }
}

WORD ddd_GetRecordFlags(const void *record, WORD *flags)
{
    // The data version from which each type stores its flags.
    static const struct {
        WORD type;
        DWORD version;
    } FlagVersions[] = {{DDD_T_PAPER, DDD_DV_500}, {DDD_T_FONT, DDD_DV_100},
                        {DDD_T_HEADER_LINE, DDD_DV_500}, {DDD_T_QUERY_RULE, DDD_DV_1000}};
    const ModelRecord *head = DDD_RECORD_OF(record, 10, 11, 15, 22);
    if (!head || !flags)
        return DDD_BAD;
    // The version comes from the main file of the record's owner, so records from a linked file
    // follow the same limits.
    DWORD version = ddd_MainDataVersion(head->owner);
    for (const auto &row : FlagVersions) {
        if (row.type != head->type)
            continue;
        // Below its type's version a record has no stored flags. DDD_BAD with the target untouched
        // keeps that apart from flags that are stored as 0.
        if (version < row.version)
            return DDD_BAD;
        break;
    }
    switch (head->type) {
    case DDD_T_PAPER:
        *flags = ((const PaperRecord *)record)->flags;
        break;
    case DDD_T_FONT:
        *flags = ((const FontRecord *)record)->flags;
        break;
    case DDD_T_HEADER_LINE:
        *flags = ((const HeaderLineRecord *)record)->flags;
        break;
    // Only the query rule is left for this branch, because the type list above admits just four
    // types.
    default:
        *flags = ((const QueryRuleRecord *)record)->flags;
        break;
    }
    return DDD_OK;
}

// Position and picture come from different records: x and y from the illustration, bits and size
// from the image it refers to. The caller owns the returned bits; on a null result the outputs
// that were passed stay 0.
BYTE *ddd_GetIllustrationImage(ModelFile *mainFile, ModelFile *linkedFile, const void *record, WORD *x,
                               WORD *y, DWORD *size)
{
    if (x)
        *x = 0;
    if (y)
        *y = 0;
    if (size)
        *size = 0;
    const ModelRecord *head = DDD_RECORD_OF(record, DDD_T_ILLUSTRATION);
    if (!head)
        return NULL;
    const IllustrationRecord *ill = (const IllustrationRecord *)record;
    void *fetched = NULL;
    if (ddd_FetchRecord(DDD_FULL, mainFile, linkedFile, DDD_T_IMAGE, ill->placement.imageId, 0, &fetched) !=
        DDD_OK)
        return NULL;
    ImageRecord *image = (ImageRecord *)fetched;
    BYTE *bits = image->bits;
    // Size and pointer are both saved before the release. Clearing the record's pointer hands the
    // buffer over, as in ddd_GetPrinterPicture.
    DWORD bitsSize = image->bitsSize;
    image->bits = NULL;
    ddd_ReleaseRecord(fetched);
    if (!bits)
        return NULL;
    if (x)
        *x = ill->placement.x;
    if (y)
        *y = ill->placement.y;
    if (size)
        *size = bitsSize;
    return bits;
}

WORD ddd_GetSourceMinSize(const void *record, SizePair *size)
{
    if (!DDD_RECORD_OF(record, 5, 6) || !size)
        return DDD_BAD;
    *size = ((const SourceRecord *)record)->minCustomSize;
    return DDD_OK;
}

WORD ddd_GetSourceMaxSize(const void *record, SizePair *size)
{
    if (!DDD_RECORD_OF(record, 5, 6) || !size)
        return DDD_BAD;
    *size = ((const SourceRecord *)record)->maxCustomSize;
    return DDD_OK;
}

WORD ddd_GetSourcePaper(const void *record, WORD n, WORD *paperId)
{
    if (!DDD_RECORD_OF(record, 5, 6))
        return DDD_BAD;
    // Paper positions start at 1: DDD_BAD means a wrong record or argument, DDD_END a position
    // past the last paper.
    return ddd_WordListEntry(((const SourceRecord *)record)->paperIds, n, paperId);
}

WORD ddd_GetSourcePaperMode(const void *record, WORD n, WORD *mode)
{
    if (!DDD_RECORD_OF(record, 5, 6))
        return DDD_BAD;
    // The modes are a list with a count of its own, so its end is found independently of the paper
    // list.
    return ddd_WordListEntry(((const SourceRecord *)record)->paperModes, n, mode);
}

// One size pair of a paper record by its offset in the record.
static WORD ddd_PaperPair(const void *record, SizePair PaperRecord::*field, SizePair *size)
{
    // The member pointer selects the pair to copy, so the type and null checks stand here once for
    // all the paper getters below.
    if (!DDD_RECORD_OF(record, DDD_T_PAPER) || !size)
        return DDD_BAD;
    *size = ((const PaperRecord *)record)->*field;
    return DDD_OK;
}

WORD ddd_GetPaperSize(const void *record, SizePair *size)
{
    return ddd_PaperPair(record, &PaperRecord::size, size);
}

WORD ddd_GetPaperMaxSize(const void *record, SizePair *size)
{
    return ddd_PaperPair(record, &PaperRecord::maxSize, size);
}

WORD ddd_GetPaperMinPrintable(const void *record, SizePair *size)
{
    return ddd_PaperPair(record, &PaperRecord::minPrintable, size);
}

WORD ddd_GetPaperMaxPrintable(const void *record, SizePair *size)
{
    return ddd_PaperPair(record, &PaperRecord::maxPrintable, size);
}

WORD ddd_GetPaperMargins(const void *record, SizePair *leftTop, SizePair *rightBottom)
{
    // Both targets are tested before the first copy, so a failing call writes neither. Once the
    // first pair has succeeded, the record type is proven and the second copy passes the same
    // checks.
    if (!leftTop || !rightBottom || ddd_PaperPair(record, &PaperRecord::marginLeftTop, leftTop) != DDD_OK)
        return DDD_BAD;
    return ddd_PaperPair(record, &PaperRecord::marginRightBottom, rightBottom);
}

WORD ddd_GetFontFaceName(const void *record, WORD n, const WCHAR **name)
{
    if (!DDD_RECORD_OF(record, DDD_T_FONT) || !name || n == 0)
        return DDD_BAD;
    const StringList &list = ((const FontRecord *)record)->faceNames;
    // The name handed out points into the record's list and is not a copy, so it lasts no longer
    // than the record.
    if (n > list.count || !list.items)
        return DDD_END;
    *name = list.items[n - 1].text;
    return DDD_OK;
}

const BYTE *ddd_GetFontMetrics(const void *record, DWORD *size)
{
    if (size)
        *size = 0;
    if (!DDD_RECORD_OF(record, DDD_T_FONT))
        return NULL;
    const FontRecord *font = (const FontRecord *)record;
    // The size is reported only together with a buffer, so a null result goes with size 0. The
    // metrics remain the property of the record.
    if (size && font->metrics)
        *size = font->metricsSize;
    return font->metrics;
}

// The values list of a font or query rule.
static const ValueList *ddd_ValuesOf(const void *record)
{
    const ModelRecord *head = DDD_RECORD_OF(record, DDD_T_FONT, DDD_T_QUERY_RULE);
    if (!head)
        return NULL;
    // Both record types embed a ValueList. Returning its address lets the two getters below serve
    // either type without knowing which one they have.
    return head->type == DDD_T_FONT ? &((const FontRecord *)record)->values
                                    : &((const QueryRuleRecord *)record)->values;
}

WORD ddd_GetValueListCount(const void *record, WORD *count)
{
    const ValueList *values = ddd_ValuesOf(record);
    if (!values || !count)
        return DDD_BAD;
    *count = values->count;
    return DDD_OK;
}

WORD ddd_GetValueListEntry(const void *record, WORD n, WORD *length, WORD *type, const void **value)
{
    const ValueList *values = ddd_ValuesOf(record);
    if (!values || n == 0 || !length || !type || !value)
        return DDD_BAD;
    if (n > values->count || !values->items)
        return DDD_END;
    // A string value is handed out as the pointer kept in the slot, any other type as the address
    // of the bytes in the slot. The caller has to look at the type before using the value, and the
    // slot bytes live only as long as the record.
    const TypedValueElement &e = values->items[n - 1];
    *length = e.length;
    *type = e.type;
    *value = e.type == DDD_V_STRING ? e.slot.pointer : (const void *)e.slot.bytes;
    return DDD_OK;
}

WORD ddd_GetHeaderLineText(const void *record, const WCHAR **text)
{
    // The stored pointer is passed on as it is, so the text may be null even with DDD_OK and still
    // belongs to the record.
    if (!DDD_RECORD_OF(record, DDD_T_HEADER_LINE) || !text)
        return DDD_BAD;
    *text = ((const HeaderLineRecord *)record)->text;
    return DDD_OK;
}

WORD ddd_GetHeaderLineAttribute(const void *record, const WCHAR **text)
{
    if (!DDD_RECORD_OF(record, DDD_T_HEADER_LINE) || !text)
        return DDD_BAD;
    *text = ((const HeaderLineRecord *)record)->attributeText;
    return DDD_OK;
}

WORD ddd_GetValueRecordFlag(const void *record, BYTE *flag)
{
    const ModelRecord *head = DDD_RECORD_OF(record, DDD_T_VALUE_NAME);
    // The flag is refused for main data versions below DDD_DV_200, so a caller does not mistake an
    // absent flag for a stored one.
    if (!head || !flag || ddd_MainDataVersion(head->owner) < DDD_DV_200)
        return DDD_BAD;
    *flag = ((const ValueNameRecord *)record)->flag;
    return DDD_OK;
}

WORD ddd_GetPresetValueCount(const void *record, WORD *count)
{
    const ModelRecord *head = DDD_RECORD_OF(record, DDD_T_PRESET);
    if (!head || !count || ddd_MainDataVersion(head->owner) < DDD_DV_300)
        return DDD_BAD;
    *count = ((const PresetRecord *)record)->valueCount;
    return DDD_OK;
}

WORD ddd_GetPresetValue(const void *record, WORD n, WORD *item, WORD *length, WORD *type, const void **slot)
{
    const ModelRecord *head = DDD_RECORD_OF(record, DDD_T_PRESET);
    // Uses the same version limit as ddd_GetPresetValueCount, so count and values are available or
    // refused together.
    if (!head || n == 0 || !item || !length || !type || !slot || ddd_MainDataVersion(head->owner) < DDD_DV_300)
        return DDD_BAD;
    const PresetRecord *preset = (const PresetRecord *)record;
    if (n > preset->valueCount || !preset->values)
        return DDD_END;
    // The slot is returned by address for strings too, unlike in ddd_GetValueListEntry, so for a
    // string the caller still has to take the pointer out of it.
    const PresetValue &v = preset->values[n - 1];
    *item = v.itemId;
    *length = v.length;
    *type = v.type;
    *slot = &v.slot;
    return DDD_OK;
}

WORD ddd_GetQueryAttribute(const void *record, WORD n, const WCHAR **name)
{
    if (!DDD_RECORD_OF(record, DDD_T_QUERY_RULE) || !name || n == 0)
        return DDD_BAD;
    const StringList &list = ((const QueryRuleRecord *)record)->attributeNames;
    // A position past the last name gives DDD_BAD here, where ddd_GetFontFaceName gives DDD_END. A
    // loop over the names should stop at any status other than DDD_OK.
    if (n > list.count || !list.items)
        return DDD_BAD;
    *name = list.items[n - 1].text;
    return DDD_OK;
}
