// Check of a model description: reads everything the driver may read, the way
// it reads it, and stops at the first fault with the offset where reading
// stopped (the reader refuses a read past the end and leaves its cursor there).
#include "mdc.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace {

// Also the order of checking, and so it decides which fault is found first when a file has
// several.
const WORD kDirectoryOrder[DDD_DIRECTORY_TYPES] = {3, 4, 5, 6, 17, 7, 8, 9, 10, 11, 12,
                                                   13, 14, 15, 16, 18, 19, 20, 21, 22, 23};

// Holds the open model for one check. Each check answers true, or records a fault and answers
// false; callers must stop at once on false, since a later Fail would overwrite the fault.
struct Checker {
    MdcModelFiles files;
    MdcFault *fault;
    unsigned records = 0;

    // Tells the files apart by address, so callers must pass pointers to this object's own files;
    // any other pointer reads as main.
    const char *NameOf(const ModelFile *f) const { return f == &files.linked ? "linked" : "main"; }

    bool Fail(const ModelFile *f, DWORD offset, WORD status, const std::string &what)
    {
        *fault = {NameOf(f), offset, status, what};
        return false;
    }

    // Every header field, element by element, strings decoded; the fields must
    // end where field 0 says the type directory begins.
    bool Fields(ModelFile *f)
    {
        DWORD fieldBytes = 0;
        if (ddd_Seek(f, 0, DDD_OFS_FIELDS) != DDD_OK || ddd_ReadDword(f, &fieldBytes) != DDD_OK)
            return Fail(f, f->cursor, DDD_BAD, "header field 0 (the byte length of the fields)");
        for (DWORD key = 1; key < DDD_HEADER_FIELD_COUNT; ++key) {
            // Besides the row, the reads below rely on the cursor standing at the start of the
            // field after this call.
            const HeaderFieldRow *row = ddd_FindHeaderField(f, key);
            std::string what = "header field " + std::to_string(key);
            if (!row)
                return Fail(f, f->cursor, DDD_BAD, what);
            // A count of 0 in the row means the count is stored in front of the elements; the size
            // below works the same way.
            WORD count = row->count;
            if (count == 0 && ddd_ReadWord(f, &count) != DDD_OK)
                return Fail(f, f->cursor, DDD_BAD, what + ": its element count");
            for (WORD e = 0; e < count; ++e) {
                std::string element = what + " element " + std::to_string(e);
                DWORD at = f->cursor;
                WORD size = row->size;
                if (size == 0 && ddd_ReadWord(f, &size) != DDD_OK)
                    return Fail(f, at, DDD_BAD, element + ": its length");
                if (row->size == 0 && size) {
                    WCHAR *text = nullptr;
                    // The reader gets a copy of the length that it may change; size keeps the
                    // stored length for the message and the seek.
                    WORD length = size;
                    DWORD start = f->cursor;
                    WORD status = ddd_ReadString(f, &text, &length);
                    if (status != DDD_OK)
                        return Fail(f, start, status, element + ": a string of " + std::to_string(size) + " bytes");
                    GlobalFree(text);
                    // Steps to the end of the stored bytes by the length, so that the next element
                    // is found wherever decoding the string left the cursor.
                    if (ddd_Seek(f, 0, (LONG)(start + size)) != DDD_OK)
                        return Fail(f, start, DDD_BAD, element);
                } else if (size && ddd_Seek(f, 1, size) != DDD_OK) {
                    return Fail(f, f->cursor, DDD_BAD, element + ": " + std::to_string(size) + " bytes");
                }
            }
        }
        // Computed in 64 bits, so a huge length in field 0 cannot wrap round to a small offset and
        // match by chance.
        unsigned long long directory = (unsigned long long)DDD_OFS_FIELDS + 4 + fieldBytes;
        if (f->cursor != directory)
            return Fail(f, f->cursor, DDD_BAD,
                        "the header fields end here, but field 0 puts the type directory at " +
                            std::to_string(directory));
        if (directory + DDD_DIRECTORY_BYTES > f->length)
            return Fail(f, f->cursor, DDD_BAD, "the type directory runs past the end of the file");
        return true;
    }

    // Every type table of a file lies in it with all its entries.
    bool Tables(ModelFile *f)
    {
        for (WORD type : kDirectoryOrder) {
            std::string what = "the table of record type " + std::to_string(type);
            WORD status = ddd_SeekTypeTable(f, type);
            if (status != DDD_OK)
                return Fail(f, f->cursor, status, what);
            DWORD at = f->cursor;
            WORD count = 0;
            if (ddd_ReadWord(f, &count) != DDD_OK)
                return Fail(f, at, DDD_BAD, what + ": its record count");
            // Asking for the last entry is enough: the entries stand in a row, so the earlier ones
            // lie before it. An empty table has none to ask for.
            if (count && (status = ddd_FindTableEntryByIndex(f, type, count)) != DDD_OK)
                return Fail(f, at, status, what + ": " + std::to_string(count) + " entries");
        }
        return true;
    }

    // Value arrays named by typed values must exist and expand.
    bool Expand(ModelFile *holding, TypedValue *v, const std::string &what)
    {
        if (!v->value || v->type != DDD_V_ARRAY)
            return true;
        // The array is looked up through the main file even when the record lies in the linked
        // one; holding only serves the fault report.
        WORD status = ddd_ExpandValueArray(&files.main, v);
        if (status != DDD_OK)
            return Fail(holding, holding->cursor, status, what + ": its value array");
        return true;
    }
    bool ExpandChained(ModelFile *h, ChainedList &l, const std::string &what)
    {
        for (WORD k = 0; k < l.count; ++k)
            if (!Expand(h, &l.items[k].value, what + " condition " + std::to_string(k + 1)))
                return false;
        return true;
    }
    // type must be the one the record was parsed as, because it alone decides the cast. Types
    // without a case pass at once.
    bool ExpandValues(ModelFile *h, WORD type, void *record, const std::string &what)
    {
        switch (type) {
        case 7:
        case 8: {
            ConstraintRuleRecord *r = (ConstraintRuleRecord *)record;
            if (!Expand(h, &r->subject.value, what + " subject") || !ExpandChained(h, r->conditions, what))
                return false;
            for (WORD k = 0; k < r->actions.count; ++k)
                if (!Expand(h, &r->actions.items[k].value, what + " action " + std::to_string(k + 1)))
                    return false;
            return true;
        }
        case 9: return ExpandChained(h, ((IllustrationRecord *)record)->conditions, what);
        case 15: return ExpandChained(h, ((HeaderLineRecord *)record)->tests, what);
        case 16: return ExpandChained(h, ((GatedDataRecord *)record)->conditions, what);
        case 23: return ExpandChained(h, ((SourceRuleRecord *)record)->conditions, what);
        }
        return true;
    }

    // A record named by position (rule lists and option lists are walked by
    // table position, while other steps fetch the same numbers by id: both must
    // give the same record).
    bool ByPosition(ModelFile *holding, WORD type, WORD number, const std::string &what)
    {
        void *r = nullptr;
        WORD status = ddd_LoadRecordByIndex(DDD_BRIEF, &files.main, &files.linked, type, number, &r);
        if (status != DDD_OK)
            return Fail(holding, holding->cursor, status,
                        what + " names " + std::to_string(number) + ", which is no position of the type " +
                            std::to_string(type) + " table");
        // The id is taken before the record is freed. Position and id must agree: a list naming 5
        // fails if the fifth record has id 7.
        WORD id = ((ModelRecord *)r)->id;
        ddd_FreeRecord(&r, -1);
        if (id != number)
            return Fail(holding, holding->cursor, DDD_BAD,
                        what + " names " + std::to_string(number) + ": the record at that position of the type " +
                            std::to_string(type) + " table has id " + std::to_string(id));
        return true;
    }
    // A record named by id; 0 names none.
    bool ById(ModelFile *holding, WORD type, WORD id, const std::string &what)
    {
        if (!id)
            return true;
        void *r = nullptr;
        // The 0 asks for the record itself; Record passes an option number from 1 up in the same
        // place.
        WORD status = ddd_FetchRecord(DDD_BRIEF, &files.main, &files.linked, type, id, 0, &r);
        if (status != DDD_OK)
            return Fail(holding, holding->cursor, status,
                        what + " names " + std::to_string(id) + ", which the type " + std::to_string(type) +
                            " table lacks");
        ddd_FreeRecord(&r, -1);
        return true;
    }
    bool Positions(ModelFile *h, WORD type, const WordList &l, const std::string &what)
    {
        for (WORD k = 0; k < l.count; ++k)
            if (!ByPosition(h, type, l.items[k].value, what))
                return false;
        return true;
    }
    // The records a parsed record names: rules, options, icons, sizes, links, images.
    bool References(ModelFile *h, WORD type, void *record, const std::string &what)
    {
        switch (type) {
        case 3:
        case 4: {
            FeatureRecord *r = (FeatureRecord *)record;
            // The chain of && stops at the first fault, which keeps its report. Features of type 3
            // take their options from table 13, those of type 4 from table 14.
            return Positions(h, 7, r->ruleList7, what + ": its ruleList7") &&
                   Positions(h, 8, r->ruleList8, what + ": its ruleList8") &&
                   Positions(h, type == 3 ? 13 : 14, r->optionIds, what + ": its optionIds") &&
                   ById(h, 18, r->iconId, what + ": its iconId") && ById(h, 17, r->sizeRecordId, what + ": its sizeRecordId");
        }
        case 13:
        case 14: {
            OptionRecord *r = (OptionRecord *)record;
            // A link type outside 3 to 23 counts as no link. With type 11 and id 4 the type 11
            // table must hold id 4; with id 0 the link passes.
            bool link = r->linkType < 3 || r->linkType > 23 || ById(h, r->linkType, r->linkId, what + ": its linkId");
            return link && Positions(h, 7, r->ruleList7, what + ": its ruleList7") &&
                   Positions(h, 8, r->ruleList8, what + ": its ruleList8") &&
                   ById(h, 18, r->iconId, what + ": its iconId") && ById(h, 17, r->sizeRecordId, what + ": its sizeRecordId");
        }
        case 9: return ById(h, 12, ((IllustrationRecord *)record)->placement.imageId, what + ": its imageId");
        }
        return true;
    }

    // Record k of a type through one file's directory, in both parse modes;
    // a feature's options too.
    bool Record(WORD directory, WORD type, WORD k)
    {
        ModelFile *dir = directory == DDD_FILE_MAIN ? &files.main : &files.linked;
        std::string what = "record " + std::to_string(k) + " of the " + NameOf(dir) + " file's type " +
                           std::to_string(type) + " table";
        for (WORD mode : {DDD_FULL, DDD_BRIEF}) {
            WORD fileByte = 0;
            // Located afresh for each mode, because the parse before moved the cursor.
            WORD status = ddd_LocateRecord(1, &files.main, &files.linked, directory, type, k, &fileByte);
            if (status != DDD_OK)
                return Fail(dir, dir->cursor, status, what + ": its table entry");
            // The file byte of the entry says which file holds the body; it need not be the file
            // whose directory was read.
            ModelFile *holding = ddd_HoldingFile(&files.main, &files.linked, fileByte);
            // The start of the record, kept for messages: by the time a fault shows, the cursor
            // stands where reading stopped.
            DWORD at = holding->cursor;
            std::string where = what + " (at " + std::to_string(at) + " in the " + NameOf(holding) + " file)";
            void *record = nullptr;
            status = ddd_ParseRecord(mode, holding, &files.main, &files.linked, type, &record);
            if (status != DDD_OK || !record)
                return Fail(holding, holding->cursor, status,
                            where + (mode == DDD_FULL ? "" : " in brief mode"));
            // Values and references are followed only after the full parse; the brief one is
            // checked for reading alone.
            bool ok = mode != DDD_FULL ||
                      (ExpandValues(holding, type, record, where) && References(holding, type, record, where));
            // Id and option count are copied out because the record is freed before the option
            // loop. It is also freed before ok is tested, so a fault in its references does not
            // leak it.
            WORD id = ((ModelRecord *)record)->id;
            WORD options = (type == 3 || type == 4) ? ((FeatureRecord *)record)->optionIds.count : 0;
            ddd_FreeRecord(&record, -1);
            if (!ok)
                return false;
            // Options are reached through the feature, as the driver reaches them.
            for (WORD n = 1; mode == DDD_FULL && directory == DDD_FILE_MAIN && n <= options; ++n) {
                void *option = nullptr;
                // Fetches option n by the feature's own type and id, so n runs from 1 to the count
                // in optionIds. This is done in full mode and for the main directory only.
                status = ddd_FetchRecord(DDD_FULL, &files.main, &files.linked, type, id, n, &option);
                if (status != DDD_OK)
                    return Fail(holding, holding->cursor, status,
                                "option " + std::to_string(n) + " of feature " + std::to_string(id) + " (type " +
                                    std::to_string(type) + ")");
                ddd_FreeRecord(&option, -1);
            }
        }
        // Counts table entries that passed both modes, so a record listed in both files counts
        // twice.
        ++records;
        return true;
    }

    // The printer picture (field 1) and the cover-sheet fonts (field 27).
    bool HeaderReferences()
    {
        WORD image = 0;
        const HeaderFieldRow *row = ddd_FindHeaderField(&files.main, 1);
        DWORD at = files.main.cursor;
        // ById reports the cursor left behind by its failed fetch, so the fault is recorded again
        // with the offset of the field itself. An image of 0 passes.
        if (row && ddd_ReadWord(&files.main, &image) == DDD_OK && !ById(&files.main, 12, image, "header field 1"))
            return Fail(&files.main, at, fault->status, fault->what);
        row = ddd_FindHeaderField(&files.main, 27);
        at = files.main.cursor;
        WORD count = 0;
        if (!row || ddd_ReadWord(&files.main, &count) != DDD_OK)
            return true;
        for (WORD k = 0; k < count; ++k) {
            WORD font = 0;
            // Each round finds the field anew, because the fetch below moves the cursor. The seek
            // skips the count and the k fonts before: 2 + 2 * 3 = 8 bytes for k = 3.
            if (ddd_FindHeaderField(&files.main, 27) == nullptr || ddd_Seek(&files.main, 1, 2 + 2 * k) != DDD_OK ||
                ddd_ReadWord(&files.main, &font) != DDD_OK)
                return true;
            if (!ById(&files.main, 11, font, "header field 27 element " + std::to_string(k)))
                return Fail(&files.main, at, fault->status, fault->what);
        }
        return true;
    }

    bool Records(WORD directory)
    {
        ModelFile *dir = directory == DDD_FILE_MAIN ? &files.main : &files.linked;
        for (WORD type : kDirectoryOrder) {
            WORD count = 0;
            if (ddd_SeekTypeTable(dir, type) != DDD_OK || ddd_ReadWord(dir, &count) != DDD_OK)
                return Fail(dir, dir->cursor, DDD_BAD, "the table of record type " + std::to_string(type));
            for (WORD k = 1; k <= count; ++k)
                if (!Record(directory, type, k))
                    return false;
        }
        return true;
    }
};

// Faults of the fixed header that the open reports without an offset.
bool HeaderFault(const std::string &bytes, const std::string &file, MdcFault &fault)
{
    // This test comes first because the copy below reads at a fixed offset inside those 228 bytes.
    if (bytes.size() < DDD_OFS_FIELDS + 4) {
        fault = {file, (DWORD)bytes.size(), DDD_BAD, "the file ends inside the fixed header (228 bytes)"};
        return true;
    }
    WORD major = 0, minor = 0;
    DWORD build = 0;
    // One byte more than the stored text, so that it ends in a zero even when the field is full.
    CHAR text[DDD_VERSION_TEXT_BYTES + 1] = {0};
    std::memcpy(text, bytes.data() + DDD_OFS_VERSION_TEXT, DDD_VERSION_TEXT_BYTES);
    if (ddd_ParseVersionText(text, &major, &minor, &build) != DDD_OK) {
        fault = {file, DDD_OFS_VERSION_TEXT, DDD_BAD, "the version text '" + std::string(text) + "'"};
        return true;
    }
    return false;
}

} // namespace

bool mdc_CheckModel(const std::string &path, MdcFault &fault, unsigned &records)
{
    records = 0;
    Checker c;
    c.fault = &fault;
    std::string reason;
    WORD status = mdc_OpenHostModel(path, c.files, reason);
    if (status != DDD_OK) {
        std::string bytes;
        bool linked = !c.files.linkedPath.empty();
        std::string file = linked ? "linked" : "main";
        // The open gives no offset, so the raw bytes are read again to find a fault of the fixed
        // header; if there is none, the reader's status stands with offset 0.
        if (mdc_ReadHostFile(linked ? c.files.linkedPath : path, bytes) && HeaderFault(bytes, file, fault))
            return false;
        fault = {file, 0, status, reason};
        return false;
    }
    // The order matters: fields and tables of both files are checked before any record, since
    // records of the main tables may lie in the linked file. The linked file is skipped when its
    // openMarker is 0.
    bool ok = c.Fields(&c.files.main) && c.Tables(&c.files.main);
    if (ok && c.files.linked.openMarker)
        ok = c.Fields(&c.files.linked) && c.Tables(&c.files.linked);
    ok = ok && c.Records(DDD_FILE_MAIN);
    if (ok && c.files.linked.openMarker)
        ok = c.Records(DDD_ROLE_LINKED);
    ok = ok && c.HeaderReferences();
    // Set on failure as well: the number of records read before the fault.
    records = c.records;
    mdc_CloseHostModel(c.files);
    return ok;
}
