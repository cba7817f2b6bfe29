// Queries by setting item: the record an item leads to, its options by
// position and by value, defaults read straight from the file with the locale
// rules, option values handed to the user interface, and paper lookups.
//
// Options of a feature are always fetched by the ids its option list holds,
// through the directory of the file that holds the feature; this is the one
// rule for walking options by position and for matching them by value.
#include "ddd_session.h"

#include "itm_ids.h"
#include "utl.h"

namespace {

// The error of the description layer for a file-layer status.
WORD ddd_ErrorOf(WORD status)
{
    // A status without a case of its own, DDD_BAD among them, becomes the general failure, so
    // callers can tell only "not found" and "no memory" apart from the rest.
    switch (status) {
    case DDD_OK:
        return DDD_ERR_NONE;
    case DDD_END:
        return DDD_ERR_NOT_FOUND;
    case DDD_NOMEM:
        return DDD_ERR_NOMEM;
    default:
        return DDD_ERR_FAILED;
    }
}

bool ddd_IsFeatureType(WORD type)
{
    return type == DDD_T_DEVICE_FEATURE || type == DDD_T_DOCUMENT_FEATURE;
}

bool ddd_IsOptionType(WORD type)
{
    return type == DDD_T_DEVICE_OPTION || type == DDD_T_DOCUMENT_OPTION;
}

WORD ddd_TypeOf(const void *record)
{
    // Type 0 stands for a null record, which lets callers classify a pointer without testing it
    // first.
    return record ? ((const ModelRecord *)record)->type : 0;
}

// Releases what ddd_FindOption answered: the model-name copy or a record.
void ddd_ReleaseFound(WORD type, void *record)
{
    if (!record)
        return;
    // Under DDD_T_HEADER the pointer is the plain text block made by ddd_CopyName, not a record,
    // so the record release must not see it.
    if (type == DDD_T_HEADER)
        GlobalFree(record);
    else
        ddd_ReleaseRecord(record);
}

// A new copy of a text (GlobalFree); at least room for a record head, zeroed,
// so that a caller freeing it as a record reads only what the block holds.
WCHAR *ddd_CopyName(const WCHAR *text)
{
    if (!text)
        return NULL;
    // The terminator is counted: a name of three letters takes 8 bytes, and the block grows to the
    // size of ModelRecord when that is larger.
    SIZE_T bytes = ((SIZE_T)lstrlenW(text) + 1) * sizeof(WCHAR);
    WCHAR *copy = (WCHAR *)GlobalAlloc(GPTR, bytes < sizeof(ModelRecord) ? sizeof(ModelRecord) : bytes);
    if (copy)
        CopyMemory(copy, text, bytes);
    return copy;
}

// A new block holding length bytes, at least 4 and zero-filled past them.
void *ddd_CopyBytes(const void *bytes, WORD length)
{
    // The four-byte minimum lets a reader take a whole DWORD from a shorter value: the two bytes
    // 09 00 are followed by two zero bytes and read as 9.
    BYTE *block = (BYTE *)GlobalAlloc(GPTR, length < 4 ? 4 : length);
    if (block && bytes && length)
        CopyMemory(block, bytes, length);
    return block;
}

// A little-endian number of up to 4 bytes, zero-extended.
DWORD ddd_NumberOf(const void *bytes, WORD length)
{
    const BYTE *b = (const BYTE *)bytes;
    DWORD value = 0;
    // Each byte is shifted by eight bits times its position, so the bytes 34 12 give 0x1234. Bytes
    // after the fourth are ignored, and a length of 0 gives 0.
    for (WORD i = 0; i < length && i < 4; ++i)
        value |= (DWORD)b[i] << (8 * i);
    return value;
}

// Ordinal equality of two UTF-16 texts, case counting.
bool ddd_TextsEqual(const WCHAR *a, const WCHAR *b)
{
    if (!a || !b)
        return false;
    // The loop ends at the first difference or at the end of a. When b is shorter, its terminator
    // is that difference, so neither text is read past its end.
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// Whether an option's typed value equals a wanted value, by the option's type.
bool ddd_ValueEquals(const TypedValue &option, const void *wanted)
{
    // An option without value bytes matches nothing, not even a wanted value of zero.
    if (!wanted || !option.value || option.length == 0)
        return false;
    switch (option.type) {
    case 1:
    case 4:
    case 5:
    case 10: {
        // Four bytes are read from the wanted value even when the option stores fewer, so the
        // caller must supply a full DWORD. A stored single byte 01 equals a wanted DWORD of 1.
        DWORD w;
        CopyMemory(&w, wanted, 4);
        return ddd_NumberOf(option.value, option.length) == w;
    }
    case 2:
    case 3: {
        // Only two bytes count on both sides: stored bytes 07 00 01 00 equal a wanted WORD of 7.
        WORD w;
        CopyMemory(&w, wanted, 2);
        return (WORD)ddd_NumberOf(option.value, option.length < 2 ? option.length : 2) == w;
    }
    case DDD_V_STRING:
        return ddd_TextsEqual((const WCHAR *)option.value, (const WCHAR *)wanted);
    case 7: {
        // Both values are copied into local floats, so neither pointer needs float alignment; a
        // stored value too short for a float is refused before the copy.
        if (option.length < 4)
            return false;
        float a, b;
        CopyMemory(&a, option.value, 4);
        CopyMemory(&b, wanted, 4);
        return a == b;  // a NaN equals nothing
    }
    case 8: {
        // The wanted bytes come without a length of their own. The comparison may run over
        // option.length bytes, so the caller's buffer has to be that long.
        const BYTE *a = (const BYTE *)option.value, *b = (const BYTE *)wanted;
        for (WORD i = 0; i < option.length; ++i)
            if (a[i] != b[i])
                return false;
        return true;
    }
    default:
        return false;
    }
}

// The option type of a feature type.
WORD ddd_OptionTypeOf(WORD featureType)
{
    // Any type other than DDD_T_DEVICE_FEATURE yields the document option type, so callers check
    // ddd_IsFeatureType first.
    return featureType == DDD_T_DEVICE_FEATURE ? DDD_T_DEVICE_OPTION : DDD_T_DOCUMENT_OPTION;
}

// Reads the typed value at the cursor into a new block (a string for type 6);
// flags and ints read one and four bytes whatever the length says, as the
// record parser does.
WORD ddd_ReadValueBlock(ModelFile *file, void **value, WORD *type)
{
    // The stored layout is a type byte, a length word and then the data, and the cursor must stand
    // on the type byte.
    BYTE stored = 0;
    WORD length = 0;
    if (ddd_ReadByte(file, &stored) != DDD_OK || ddd_ReadWord(file, &length) != DDD_OK)
        return DDD_BAD;
    *type = stored;
    // An empty value is a success that leaves *value untouched, so the caller must have set it to
    // null beforehand.
    if (length == 0)
        return DDD_OK;
    if (stored == DDD_V_STRING) {
        WCHAR *text = NULL;
        WORD size = length;
        WORD status = ddd_ReadString(file, &text, &size);
        // A failed string read may still have left a block behind, which nobody else would
        // release.
        if (status != DDD_OK) {
            if (text)
                GlobalFree(text);
            return status;
        }
        *value = text;
        return DDD_OK;
    }
    // From here on, length is the number of bytes taken from the file. A flag stored with length 4
    // still consumes one byte.
    if (stored == DDD_V_FLAG || stored == DDD_V_INT)
        length = stored == DDD_V_FLAG ? 1 : 4;
    // ddd_GetDefaultValue reads four bytes from this block and ddd_ReadItemDefault writes its
    // second byte, so the minimum size must stay even for a one-byte flag.
    BYTE *block = (BYTE *)GlobalAlloc(GPTR, length < 4 ? 4 : length);
    if (!block)
        return DDD_NOMEM;
    if (ddd_Read(file, block, length) != DDD_OK) {
        GlobalFree(block);
        return DDD_BAD;
    }
    // Every nonzero flag is turned into 1, so a stored FF is answered as 1.
    if (stored == DDD_V_FLAG)
        block[0] = block[0] ? 1 : 0;
    *value = block;
    return DDD_OK;
}

} // namespace

// ---- file layer ----

WORD ddd_MapItemToRecord(WORD item, const void *value, WORD *type, WORD *id)
{
    // Items that share one feature record: the first item of each group.
    static const struct {
        // Both ends of a range are inclusive: ITEM_BRIGHTNESS + 2 leads to the record
        // ITEM_BRIGHTNESS, as do the other items of its group.
        WORD first, last, type, record;
    } Ranges[] = {
        {ITEM_BRIGHTNESS, ITEM_BRIGHTNESS + 3, DDD_T_DOCUMENT_FEATURE, ITEM_BRIGHTNESS},
        {ITEM_SATURATION, ITEM_SATURATION + 3, DDD_T_DOCUMENT_FEATURE, ITEM_SATURATION},
        {ITEM_CONTRAST, ITEM_CONTRAST + 3, DDD_T_DOCUMENT_FEATURE, ITEM_CONTRAST},
    };
    // Pseudo items naming a record by the value a setting holds.
    static const struct {
        // For these items the record id comes from the value and not from the item number.
        WORD item, type;
    } ByValue[] = {
        {DDD_ITEM_PAPER, DDD_T_PAPER},
        {DDD_ITEM_SOURCE_A, DDD_T_SOURCE_A},
        {DDD_ITEM_SOURCE_B, DDD_T_SOURCE_B},
        {DDD_ITEM_VALUE_NAME, DDD_T_VALUE_NAME},
    };
    // An item that no rule below claims is taken as the id of a document feature.
    WORD t = DDD_T_DOCUMENT_FEATURE, r = item;
    if (item == ITEM_DM_DEVICE_NAME || item == ITEM_MODEL_NAME) {
        // The id stays the item number here; ddd_FindOption does not use it for a header.
        t = DDD_T_HEADER;
    } else if (item >= ITEM_OPTION_FIRST && item <= ITEM_OPTION_LAST) {
        t = DDD_T_DEVICE_FEATURE;
    } else {
        for (const auto &range : Ranges)
            if (item >= range.first && item <= range.last) {
                t = range.type;
                r = range.record;
            }
        for (const auto &row : ByValue)
            if (item == row.item) {
                t = row.type;
                // Without a value the id stays 0, which ddd_FindOption answers with DDD_END. A
                // value pointing to the WORD 9 gives id 9, so the caller must supply at least two
                // readable bytes.
                r = 0;
                if (value)
                    CopyMemory(&r, value, sizeof(WORD));
            }
    }
    // Either answer may be left out. The mapping itself cannot fail, which is why callers in this
    // file ignore the status.
    if (type)
        *type = t;
    if (id)
        *id = r;
    return DDD_OK;
}

// Takes one of three ways after the mapping: a copy of the model name for a header item, the
// option holding the value for a feature item with a value, or else the mapped record itself.
// Since the first answer is not a record, the caller releases the result with ddd_ReleaseFound
// unless it has ruled out DDD_T_HEADER.
WORD ddd_FindOption(WORD mode, ModelFile *mainFile, ModelFile *linkedFile, WORD item, const void *value,
                    WORD *type, void **record)
{
    if (!type || !record)
        return DDD_BAD;
    *type = 0;
    *record = NULL;
    WORD t = 0, id = 0;
    ddd_MapItemToRecord(item, value, &t, &id);
    if (t == DDD_T_HEADER) {
        ModelHeader *header = NULL;
        WORD status = ddd_ReadHeaderRecord(mainFile, &header);
        if (status != DDD_OK)
            return status;
        // The text belongs to the header record, so it is copied before that record is freed.
        WCHAR *name = ddd_CopyName(header->modelName);
        void *p = header;
        ddd_FreeRecord(&p, DDD_T_HEADER);
        if (!name)
            return DDD_NOMEM;
        *type = DDD_T_HEADER;
        *record = name;
        return DDD_OK;
    }
    // Id 0 names no record; it arises when a by-value item comes without a value or with a value
    // of 0.
    if (id == 0)
        return DDD_END;
    // The feature is needed in full for its option list, while the caller's mode applies to the
    // option that is handed out.
    if (ddd_IsFeatureType(t) && value) {
        void *feature = NULL;
        WORD status = ddd_FetchRecord(DDD_FULL, mainFile, linkedFile, t, id, 0, &feature);
        if (status != DDD_OK)
            return status;
        status = ddd_MatchOptionValue(mode, mainFile, linkedFile, (FeatureRecord *)feature, value, type, record);
        // The matching option is a record loaded on its own, so the feature can go whether or not
        // a match was found.
        ddd_ReleaseRecord(feature);
        return status;
    }
    // A feature item without a value arrives here and yields the feature record itself, which
    // ddd_GetFeatureInfo relies on.
    WORD status = ddd_FetchRecord(mode, mainFile, linkedFile, t, id, 0, record);
    if (status == DDD_OK)
        *type = ddd_TypeOf(*record);
    return status;
}

// Loads the options in list order and compares each with the value, so the first of several equal
// options wins. The match passes to the caller, and each option that differs is released before
// the next is loaded.
WORD ddd_MatchOptionValue(WORD mode, ModelFile *mainFile, ModelFile *linkedFile, const FeatureRecord *feature,
                          const void *value, WORD *type, void **record)
{
    if (!type || !record)
        return DDD_BAD;
    *type = 0;
    *record = NULL;
    if (!feature || !ddd_IsFeatureType(feature->head.type) || !value)
        return DDD_BAD;
    for (WORD n = 1; n <= feature->optionIds.count; ++n) {
        void *option = NULL;
        WORD optionType = 0;
        WORD status = ddd_LoadFeatureOption(mode, mainFile, linkedFile, feature, n, &optionType, &option);
        // An option that cannot be loaded ends the search with its status and is not skipped,
        // unlike in ddd_FindPaper.
        if (status != DDD_OK)
            return status;
        if (ddd_ValueEquals(((OptionRecord *)option)->value, value)) {
            *type = optionType;
            *record = option;
            return DDD_OK;
        }
        ddd_ReleaseRecord(option);
    }
    // DDD_END means that the whole list was compared without a match.
    return DDD_END;
}

// Positions count from 1. For a feature item they run through its option list; for a paper or
// source item they run through the records of that type.
WORD ddd_GetOptionByIndex(WORD mode, ModelFile *mainFile, ModelFile *linkedFile, WORD item, WORD n, WORD *type,
                          void **record)
{
    if (!type || !record)
        return DDD_BAD;
    *type = 0;
    *record = NULL;
    if (n == 0)
        return DDD_BAD;
    WORD t = 0, id = 0;
    // No value is passed, so a by-value item gets id 0; the paper and source branch below works by
    // type and position and does not need the id.
    ddd_MapItemToRecord(item, NULL, &t, &id);
    // Items that lead neither to a feature nor to a paper or source, such as the model name, have
    // no options and keep this status.
    WORD status = DDD_END;
    if (ddd_IsFeatureType(t)) {
        void *feature = NULL;
        // The brief form serves here because ddd_LoadFeatureOption uses only the feature's type,
        // id and option count.
        status = ddd_FetchRecord(DDD_BRIEF, mainFile, linkedFile, t, id, 0, &feature);
        if (status != DDD_OK)
            return status;
        status = ddd_LoadFeatureOption(mode, mainFile, linkedFile, (FeatureRecord *)feature, n, type, record);
        ddd_ReleaseRecord(feature);
        return status;
    }
    if (t == DDD_T_SOURCE_A || t == DDD_T_SOURCE_B || t == DDD_T_PAPER) {
        status = ddd_LoadRecordByIndex(mode, mainFile, linkedFile, t, n, record);
        if (status == DDD_OK)
            *type = t;
    }
    return status;
}

// Needs a feature record that was already loaded, but only to identify it and to bound the
// position; the option itself is fetched from the files.
WORD ddd_LoadFeatureOption(WORD mode, ModelFile *mainFile, ModelFile *linkedFile, const FeatureRecord *feature,
                           WORD n, WORD *type, void **record)
{
    if (!type || !record)
        return DDD_BAD;
    *type = 0;
    *record = NULL;
    if (!feature || !ddd_IsFeatureType(feature->head.type) || n == 0)
        return DDD_BAD;
    // With three options, position 3 is loaded and position 4 gives DDD_END, so a caller can tell
    // the end of the list from the DDD_BAD of a wrong argument.
    if (n > feature->optionIds.count)
        return DDD_END;
    // Located again by the feature's id so that its option list is read in the
    // file that holds it, then stepped to the option by the id listed there.
    WORD status = ddd_FetchRecord(mode, mainFile, linkedFile, feature->head.type, feature->head.id, n, record);
    // The type is filled in only on success; on failure it stays 0.
    if (status == DDD_OK)
        *type = ddd_OptionTypeOf(feature->head.type);
    return status;
}

// Follows the link an option stores as a record type and id. The record reached is a new answer
// for the caller to release, independent of the option.
WORD ddd_LoadOptionLink(WORD mode, ModelFile *mainFile, ModelFile *linkedFile, const OptionRecord *option,
                        WORD *type, void **record)
{
    if (!type || !record)
        return DDD_BAD;
    *type = 0;
    *record = NULL;
    if (!option || !ddd_IsOptionType(option->head.type))
        return DDD_BAD;
    WORD status = ddd_FetchRecord(mode, mainFile, linkedFile, option->linkType, option->linkId, 0, record);
    // The type is taken from the record that was fetched, not from linkType, so it describes what
    // the caller really holds.
    if (status == DDD_OK)
        *type = ddd_TypeOf(*record);
    return status;
}

// The name a found record carries, or null.
static const WCHAR *ddd_NameOfFound(WORD type, const void *record)
{
    // For a header, ddd_FindOption answers the name text itself in place of a record.
    if (type == DDD_T_HEADER)
        return (const WCHAR *)record;
    if (type == DDD_T_VALUE_NAME)
        return ((const ValueNameRecord *)record)->name;
    return ddd_GetRecordName(record);
}

WORD ddd_GetOptionName(ModelFile *mainFile, ModelFile *linkedFile, WORD item, const void *value, WCHAR **name)
{
    if (!name)
        return DDD_BAD;
    *name = NULL;
    WORD type = 0;
    void *record = NULL;
    // Any failure becomes DDD_BAD here, so this method's callers cannot tell a missing record from
    // a lack of memory.
    if (ddd_FindOption(DDD_BRIEF, mainFile, linkedFile, item, value, &type, &record) != DDD_OK)
        return DDD_BAD;
    // The text points into the found record, so it must be copied before the release that follows.
    const WCHAR *text = ddd_NameOfFound(type, record);
    *name = ddd_CopyName(text);
    ddd_ReleaseFound(type, record);
    // A record without a name also ends here, because copying a null text gives null.
    return *name ? DDD_OK : DDD_BAD;
}

// Reads just the name from the file without building the record: it locates the record, steps to
// the name's length and reads the string. With n above 0 the name is that of the feature's option
// at position n.
WORD ddd_ReadRecordName(ModelFile *mainFile, ModelFile *linkedFile, WORD type, WORD id, WORD n, WCHAR **name)
{
    // Record types whose stored fields begin with their name.
    static const WORD Named[] = {3, 4, 5, 6, 10, 11, 13, 14, 19, 21};
    if (!name)
        return DDD_BAD;
    *name = NULL;
    if (id == 0)
        return DDD_BAD;
    bool named = false;
    for (WORD t : Named)
        named = named || t == type;
    // A position makes sense only for a feature, since the other types have no option list.
    if (!named || (n != 0 && !ddd_IsFeatureType(type)))
        return DDD_BAD;
    WORD fileByte = 0;
    if (ddd_LocateOption(mainFile, linkedFile, DDD_FILE_MAIN, type, id, n, &fileByte) != DDD_OK)
        return DDD_END;
    // The locating call reports which file holds the record, and the reading must continue at the
    // cursor of that same file.
    ModelFile *holding = ddd_HoldingFile(mainFile, linkedFile, fileByte);
    WORD length = 0;
    // Six bytes lie between the located position and the word with the name's length.
    if (ddd_Seek(holding, 1, 6) != DDD_OK || ddd_ReadWord(holding, &length) != DDD_OK)
        return DDD_END;
    // A stored length of zero means no name and is answered like a missing record.
    if (length == 0)
        return DDD_END;
    WORD size = length;
    WORD status = ddd_ReadString(holding, name, &size);
    // A read that fails part way may have set *name; it is released so that the caller gets either
    // a complete text or null.
    if (status != DDD_OK && *name) {
        GlobalFree(*name);
        *name = NULL;
    }
    return status;
}

// Gathers the name, value and icon of one record into a single OptionValue. Position 0 asks for
// the record the item itself leads to, for instance the feature, and higher positions ask for its
// options.
WORD ddd_LoadOptionValue(ModelFile *mainFile, ModelFile *linkedFile, WORD item, WORD n, OptionValue **out)
{
    if (!out)
        return DDD_BAD;
    *out = NULL;
    WORD type = 0;
    void *record = NULL;
    WORD status = n >= 1 ? ddd_GetOptionByIndex(DDD_FULL, mainFile, linkedFile, item, n, &type, &record)
                         : ddd_FindOption(DDD_FULL, mainFile, linkedFile, item, NULL, &type, &record);
    if (status != DDD_OK)
        return status;
    // The model name is plain text with no option value, so it is refused and released by type,
    // not as a record.
    if (type == DDD_T_HEADER) {
        ddd_ReleaseFound(type, record);
        return DDD_BAD;
    }
    OptionValue *value = (OptionValue *)ddd_NewRecord(mainFile, DDD_K_OPTION_VALUE);
    if (!value) {
        ddd_ReleaseRecord(record);
        return DDD_NOMEM;
    }
    status = ddd_CopyOptionValue(mainFile, linkedFile, record, &value->name, &value->value, &value->valueType);
    if (status == DDD_OK && (ddd_IsFeatureType(type) || ddd_IsOptionType(type))) {
        BlobCopy icon = {0, NULL};
        // The icon is optional: when the record names none or it cannot be read, the result still
        // succeeds with a null icon. Only a lack of memory makes the whole call fail.
        WORD iconStatus = ddd_LoadIconBlob(mainFile, linkedFile, record, &icon);
        if (iconStatus == DDD_OK) {
            // The blob's length and pointer move into a block of their own. If that block cannot
            // be had, the picture data has no owner yet and is freed right here.
            value->icon = (BlobCopy *)GlobalAlloc(GPTR, sizeof(BlobCopy));
            if (value->icon)
                *value->icon = icon;
            else if (icon.data)
                GlobalFree(icon.data);
        }
        if (iconStatus == DDD_NOMEM || (iconStatus == DDD_OK && !value->icon))
            status = DDD_NOMEM;
    }
    // Everything in the result is a copy, so the source record is released on success and on
    // failure alike.
    ddd_ReleaseRecord(record);
    if (status != DDD_OK) {
        ddd_ReleaseRecord(value);
        return status;
    }
    *out = value;
    return DDD_OK;
}

// Each supported kind of record yields a different value: a feature gives only its name, a paper
// or source gives its id, and an option gives its stored value. Name and value are new blocks that
// pass to the caller.
WORD ddd_CopyOptionValue(ModelFile *mainFile, ModelFile *linkedFile, const void *record, WCHAR **name,
                         void **value, WORD *type)
{
    (void)mainFile;
    (void)linkedFile;
    if (!name || !value || !type)
        return DDD_BAD;
    *name = NULL;
    *value = NULL;
    *type = 0;
    WORD t = ddd_TypeOf(record);
    const WCHAR *text = NULL;
    void *copy = NULL;
    WORD copyType = 0;
    if (ddd_IsFeatureType(t)) {
        text = ((const FeatureRecord *)record)->name;
    } else if (t == DDD_T_SOURCE_A || t == DDD_T_SOURCE_B || t == DDD_T_PAPER) {
        text = ddd_GetRecordName(record);
        // Papers and sources have no typed value, so their id takes that place as a two-byte value
        // of type 3; a paper with id 9 yields the bytes 09 00.
        WORD id = ((const ModelRecord *)record)->id;
        copy = ddd_CopyBytes(&id, sizeof(id));
        copyType = 3;
        if (!copy)
            return DDD_NOMEM;
    } else if (ddd_IsOptionType(t)) {
        const OptionRecord *option = (const OptionRecord *)record;
        text = option->name;
        // The type is reported even when the option holds no bytes; the value is then null.
        copyType = option->value.type;
        if (option->value.value && option->value.length) {
            // A string is copied up to its terminator and the stored length is not used, while
            // other values are copied by length.
            copy = option->value.type == DDD_V_STRING ? (void *)ddd_CopyName((const WCHAR *)option->value.value)
                                                      : ddd_CopyBytes(option->value.value, option->value.length);
            if (!copy)
                return DDD_NOMEM;
        }
    } else {
        return DDD_BAD;
    }
    WCHAR *nameCopy = NULL;
    // A record without a name is no error; its name is answered as null.
    if (text) {
        nameCopy = ddd_CopyName(text);
        // The outputs are assigned only after both copies exist, so on failure the value copy must
        // be freed here.
        if (!nameCopy) {
            if (copy)
                GlobalFree(copy);
            return DDD_NOMEM;
        }
    }
    *name = nameCopy;
    *value = copy;
    *type = copyType;
    return DDD_OK;
}

// Fetches one option in full, copies its name and value and drops the record. The type is written
// only once the copying starts, so an earlier failure leaves it as the caller had it.
WORD ddd_GetOptionValueByIndex(ModelFile *mainFile, ModelFile *linkedFile, WORD item, WORD n, WCHAR **name,
                               void **value, WORD *type)
{
    // Null pointers are let through at this point; ddd_CopyOptionValue refuses them with DDD_BAD
    // after the fetch.
    if (name)
        *name = NULL;
    if (value)
        *value = NULL;
    if (n == 0)
        return DDD_BAD;
    WORD recordType = 0;
    void *record = NULL;
    WORD status = ddd_GetOptionByIndex(DDD_FULL, mainFile, linkedFile, item, n, &recordType, &record);
    if (status != DDD_OK)
        return status;
    status = ddd_CopyOptionValue(mainFile, linkedFile, record, name, value, type);
    ddd_ReleaseRecord(record);
    return status;
}

WORD ddd_LoadIconBlob(ModelFile *mainFile, ModelFile *linkedFile, const void *record, BlobCopy *out)
{
    if (!out)
        return DDD_BAD;
    // The blob is emptied before any further test, so a caller sees no data in it when this fails.
    out->length = 0;
    out->data = NULL;
    WORD t = ddd_TypeOf(record);
    WORD iconId = 0;
    if (ddd_IsFeatureType(t))
        iconId = ((const FeatureRecord *)record)->iconId;
    else if (ddd_IsOptionType(t))
        iconId = ((const OptionRecord *)record)->iconId;
    else
        return DDD_BAD;
    // Icon id 0 means that the record has no icon, which DDD_END keeps apart from a wrong record
    // type.
    if (iconId == 0)
        return DDD_END;
    void *icon = NULL;
    WORD status = ddd_FetchRecord(DDD_FULL, mainFile, linkedFile, DDD_T_ICON, iconId, 0, &icon);
    if (status != DDD_OK)
        return status;
    // The picture belongs to the icon record, so it is copied before that record is released.
    status = ddd_CopyBlob(mainFile, out, &((IconRecord *)icon)->picture);
    ddd_ReleaseRecord(icon);
    return status;
}

WORD ddd_CopyBlob(ModelFile *file, BlobCopy *destination, const BlobCopy *source)
{
    (void)file;
    if (!destination || !source)
        return DDD_BAD;
    // The destination is cleared before the source is read, so the two must be different blobs.
    destination->length = 0;
    destination->data = NULL;
    // A length without data is refused, while a length of 0 is a valid empty blob whose data stays
    // null.
    if (source->length && !source->data)
        return DDD_BAD;
    if (source->length) {
        destination->data = (BYTE *)GlobalAlloc(GPTR, source->length);
        if (!destination->data)
            return DDD_NOMEM;
        CopyMemory(destination->data, source->data, source->length);
    }
    // The length is set last, so a failed allocation leaves an empty blob and not a length without
    // bytes.
    destination->length = source->length;
    return DDD_OK;
}

// Walks the stored bytes without building records: from the feature to the position of its default
// option, from there to the option's id, then to the option and its typed value. Every seek starts
// where the previous read stopped, so the order of these steps mirrors the file layout.
WORD ddd_ReadDefaultOptionValue(ModelFile *mainFile, ModelFile *linkedFile, WORD item, void **value, WORD *type)
{
    if (!value || !type)
        return DDD_BAD;
    *value = NULL;
    *type = 0;
    WORD featureType = 0, id = 0;
    ddd_MapItemToRecord(item, NULL, &featureType, &id);
    if (!ddd_IsFeatureType(featureType))
        return DDD_BAD;
    if (id == 0)
        return DDD_END;
    WORD fileByte = 0;
    WORD status = ddd_LocateRecord(0, mainFile, linkedFile, DDD_FILE_MAIN, featureType, id, &fileByte);
    if (status != DDD_OK)
        return status;
    ModelFile *holding = ddd_HoldingFile(mainFile, linkedFile, fileByte);
    WORD nameLength = 0, defaultOption = 0, count = 0, optionId = 0;
    // With a name of 20 bytes, counted from the located position, the name's length is at 6, the
    // default position at 29, the option count at 37, and the option ids start at 39.
    if (ddd_Seek(holding, 1, 6) != DDD_OK || ddd_ReadWord(holding, &nameLength) != DDD_OK ||
        ddd_Seek(holding, 1, (LONG)nameLength + 1) != DDD_OK || ddd_ReadWord(holding, &defaultOption) != DDD_OK ||
        ddd_Seek(holding, 1, 6) != DDD_OK || ddd_ReadWord(holding, &count) != DDD_OK)
        return DDD_BAD;
    // The default is a position counted from 1. Refusing 0 keeps the subtraction below from going
    // negative, and refusing more than the count keeps the seek within the list.
    if (defaultOption == 0 || defaultOption > count)
        return DDD_BAD;
    // Ids take two bytes each: for default 3 the seek skips 4 bytes and the third id is read.
    if (ddd_Seek(holding, 1, (LONG)(defaultOption - 1) * 2) != DDD_OK || ddd_ReadWord(holding, &optionId) != DDD_OK)
        return DDD_BAD;
    // The option is found through the directory of the file that holds the
    // feature, as every other option fetch does.
    WORD directory = fileByte == DDD_FILE_MAIN ? DDD_FILE_MAIN : DDD_ROLE_LINKED;
    status = ddd_LocateRecord(0, mainFile, linkedFile, directory, ddd_OptionTypeOf(featureType), optionId,
                              &fileByte);
    if (status != DDD_OK)
        return status;
    // The second locating call has overwritten fileByte, so the holding file is chosen anew; the
    // option may lie in another file than the feature.
    holding = ddd_HoldingFile(mainFile, linkedFile, fileByte);
    DWORD listBytes = 0;
    // Skips the option's name and the six bytes after it, which brings the cursor to the first of
    // two lists.
    if (ddd_Seek(holding, 1, 6) != DDD_OK || ddd_ReadWord(holding, &nameLength) != DDD_OK ||
        ddd_Seek(holding, 1, (LONG)nameLength + 6) != DDD_OK)
        return DDD_BAD;
    // Each list starts with its size in bytes. A size larger than the whole file is refused before
    // the seek uses it.
    for (int list = 0; list < 2; ++list) {
        if (ddd_ReadDword(holding, &listBytes) != DDD_OK || listBytes > holding->length ||
            ddd_Seek(holding, 1, (LONG)listBytes) != DDD_OK)
            return DDD_BAD;
    }
    // After the second list the cursor stands on the value's type byte, as ddd_ReadValueBlock
    // requires.
    return ddd_ReadValueBlock(holding, value, type);
}

// Takes the default stored in the model and overwrites its low bytes where a capability of the
// model asks for a locale-dependent answer. The block passes to the caller, who frees it with
// GlobalFree.
WORD ddd_ReadItemDefault(ModelFile *mainFile, ModelFile *linkedFile, WORD item, void **value, WORD *type)
{
    WORD status = ddd_ReadDefaultOptionValue(mainFile, linkedFile, item, value, type);
    // Strings and empty values are handed on unchanged, as the code below patches single bytes of
    // a number.
    if (status != DDD_OK || !*value || *type == DDD_V_STRING)
        return status;
    BYTE *bytes = (BYTE *)*value;
    if (item == ITEM_DM_PAPER_SIZE || item == ITEM_MARGIN_PAPER) {
        // A model that asks for it prints on Letter by default in inch regions.
        if (ddd_HasCapability(mainFile, DDD_CAP_BIT(DDD_CAP_LETTER_DEFAULT)) &&
            utl_IsInchRegion(1) == UTL_REGION_INCH) {
            // The low word becomes 1 in little-endian order, so a stored A4 default of 09 00 turns
            // into 01 00. The block has at least four bytes, so the second write stays inside it.
            bytes[0] = 1;
            bytes[1] = 0;
        }
    } else if (item == ITEM_COUNTRY_DEFAULT_A || item == ITEM_COUNTRY_DEFAULT_B) {
        // The two country items share this branch but differ in the capability that enables them
        // and in the locale query that answers them.
        bool first = item == ITEM_COUNTRY_DEFAULT_A;
        if (ddd_HasCapability(mainFile, DDD_CAP_BIT(first ? DDD_CAP_LOCALE_4356 : DDD_CAP_LOCALE_4358))) {
            BYTE answer = first ? utl_GetCountryRegionClass() : utl_GetCountryVariant();
            // When the country cannot be read, the model's own default stays in place; otherwise
            // only its lowest byte is replaced.
            if (answer != UTL_COUNTRY_UNREADABLE)
                bytes[0] = answer;
        }
    }
    return DDD_OK;
}

// ---- description layer ----

// Sets an optional error out-argument.
static void ddd_SetError(WORD *error, WORD value)
{
    if (error)
        *error = value;
}

// Looks up the feature behind an item and answers 1 with the record, which the caller releases
// with ddd_ReleaseRecord. The description layer answers 1 or 0 and puts the reason in the optional
// error.
WORD ddd_GetFeatureInfo(ModelSession *session, WORD item, WORD *controlKind, DWORD *optionCount,
                        const WCHAR **name, FeatureRecord **record, WORD *error)
{
    if (record)
        *record = NULL;
    if (!session || !record) {
        ddd_SetError(error, DDD_ERR_FAILED);
        return 0;
    }
    WORD type = 0;
    void *found = NULL;
    WORD status = ddd_FindOption(DDD_FULL, session->mainFile, session->linkedFile, item, NULL, &type, &found);
    if (status != DDD_OK) {
        ddd_SetError(error, ddd_ErrorOf(status));
        return 0;
    }
    // The item may lead to the model name or another kind of record, so the release goes by type.
    if (!ddd_IsFeatureType(type)) {
        ddd_ReleaseFound(type, found);
        ddd_SetError(error, DDD_ERR_FAILED);
        return 0;
    }
    FeatureRecord *feature = (FeatureRecord *)found;
    if (controlKind)
        *controlKind = feature->controlKind;
    if (optionCount)
        *optionCount = feature->optionIds.count;
    // The name is not copied: it points into the feature record and ends with it.
    if (name)
        *name = feature->name;
    *record = feature;
    ddd_SetError(error, DDD_ERR_NONE);
    return 1;
}

WORD ddd_GetOptionValue(ModelSession *session, WORD item, WORD n, OptionValue **out, WORD *error)
{
    if (!session || !out) {
        // The output is cleared here as well because ddd_LoadOptionValue, which otherwise does so,
        // is not reached.
        if (out)
            *out = NULL;
        ddd_SetError(error, DDD_ERR_FAILED);
        return 0;
    }
    WORD status = ddd_LoadOptionValue(session->mainFile, session->linkedFile, item, n, out);
    ddd_SetError(error, ddd_ErrorOf(status));
    return status == DDD_OK ? 1 : 0;
}

WORD ddd_FreeOptionValue(OptionValue **value)
{
    if (!value)
        return 0;
    // An already null value counts as freed, and the caller's pointer is cleared so that a second
    // call finds nothing to release.
    if (*value) {
        void *p = *value;
        ddd_FreeRecord(&p, DDD_K_OPTION_VALUE);
        *value = NULL;
    }
    return 1;
}

// Hands out the fields without copying them. The pointers still belong to the option and must not
// be used after ddd_FreeOptionValue.
WORD ddd_GetOptionValueFields(const OptionValue *option, void **value, WCHAR **name, WORD *type,
                              BlobCopy **icon)
{
    if (!option)
        return 0;
    if (value)
        *value = option->value;
    if (name)
        *name = option->name;
    if (type)
        *type = option->valueType;
    if (icon)
        *icon = option->icon;
    return 1;
}

WORD ddd_HasOptionValue(ModelSession *session, WORD item, const void *value)
{
    if (!session)
        return 0;
    WORD type = 0;
    void *record = NULL;
    // With a value, a feature item answers 1 only if one of its options holds that value; without
    // one, it is enough that the feature exists. Any failure counts as no.
    if (ddd_FindOption(DDD_BRIEF, session->mainFile, session->linkedFile, item, value, &type, &record) != DDD_OK)
        return 0;
    ddd_ReleaseFound(type, record);
    return 1;
}

// Packs the default into one integer: numbers are stored directly and a string as its pointer. The
// caller passes the result and its type to ddd_FreeValue, which needs the type to tell the two
// apart.
WORD ddd_GetDefaultValue(ModelSession *session, WORD item, ULONG_PTR *value, WORD *type, WORD *error)
{
    if (value)
        *value = 0;
    if (!session || !value || !type) {
        ddd_SetError(error, DDD_ERR_FAILED);
        return 0;
    }
    void *block = NULL;
    WORD status = ddd_ReadItemDefault(session->mainFile, session->linkedFile, item, &block, type);
    if (status != DDD_OK) {
        ddd_SetError(error, ddd_ErrorOf(status));
        return 0;
    }
    // The string block passes to the caller and is therefore not freed here. A default without
    // bytes leaves the value at 0 and still succeeds.
    if (*type == DDD_V_STRING) {
        *value = (ULONG_PTR)block;
    } else if (block) {
        // Blocks of the default reader hold at least four bytes, zero-filled.
        *value = ddd_NumberOf(block, 4);
        GlobalFree(block);
    }
    ddd_SetError(error, DDD_ERR_NONE);
    return 1;
}

WORD ddd_FreeValue(ULONG_PTR value, WORD type)
{
    // A value of 0 holds nothing to release, be it a null string or the number 0, and the answer
    // is 0 in both cases.
    if (!value)
        return 0;
    if (type == DDD_V_STRING)
        GlobalFree((void *)value);
    return 1;
}

WORD ddd_GetDefaultValueBlock(ModelSession *session, WORD item, void **block, WORD *error)
{
    if (block)
        *block = NULL;
    if (!session || !block) {
        ddd_SetError(error, DDD_ERR_FAILED);
        return 0;
    }
    WORD type = 0;
    // The type is dropped here, so the caller has to know how to read the block, which it frees
    // with GlobalFree.
    WORD status = ddd_ReadItemDefault(session->mainFile, session->linkedFile, item, block, &type);
    // An empty default is a success for the reader but a failure here, because callers go on to
    // use the block.
    if (status != DDD_OK || !*block) {
        ddd_SetError(error, status == DDD_OK ? DDD_ERR_FAILED : ddd_ErrorOf(status));
        return 0;
    }
    ddd_SetError(error, DDD_ERR_NONE);
    return 1;
}

// Goes in two steps: it finds the option of the item that holds the value, then loads the record
// that option links to. The caller releases that record and must check its type, since a link is
// not limited to papers.
void *ddd_GetPaperRecordForValue(ModelSession *session, WORD item, const void *value, WORD *type, WORD *error)
{
    if (type)
        *type = 0;
    if (!session || !type) {
        ddd_SetError(error, DDD_ERR_FAILED);
        return NULL;
    }
    WORD foundType = 0;
    void *found = NULL;
    WORD status =
        ddd_FindOption(DDD_BRIEF, session->mainFile, session->linkedFile, item, value, &foundType, &found);
    if (status != DDD_OK) {
        ddd_SetError(error, ddd_ErrorOf(status));
        return NULL;
    }
    // A missing value leads to the feature itself and not to an option, and so ends here as a
    // failure.
    if (!ddd_IsOptionType(foundType)) {
        ddd_ReleaseFound(foundType, found);
        ddd_SetError(error, DDD_ERR_FAILED);
        return NULL;
    }
    void *linked = NULL;
    status = ddd_LoadOptionLink(DDD_BRIEF, session->mainFile, session->linkedFile, (OptionRecord *)found, type,
                                &linked);
    // The linked record was loaded on its own, so the option is released whether or not the link
    // could be followed.
    ddd_ReleaseRecord(found);
    ddd_SetError(error, ddd_ErrorOf(status));
    return status == DDD_OK ? linked : NULL;
}

WORD ddd_GetPaperSizeForValue(ModelSession *session, WORD item, const void *value, WORD *width, WORD *height,
                              WORD *maxWidth, WORD *maxHeight, WORD *error)
{
    WORD type = 0;
    void *record = ddd_GetPaperRecordForValue(session, item, value, &type, error);
    // The error was already set by the lookup and is passed on as it stands.
    if (!record)
        return 0;
    if (type != DDD_T_PAPER) {
        ddd_ReleaseRecord(record);
        ddd_SetError(error, DDD_ERR_FAILED);
        return 0;
    }
    const PaperRecord *paper = (const PaperRecord *)record;
    // Each size is optional; ddd_GetDefaultPaperSize leaves out the two maximum values.
    if (width)
        *width = paper->size.cx;
    if (height)
        *height = paper->size.cy;
    if (maxWidth)
        *maxWidth = paper->maxSize.cx;
    if (maxHeight)
        *maxHeight = paper->maxSize.cy;
    ddd_ReleaseRecord(record);
    ddd_SetError(error, DDD_ERR_NONE);
    return 1;
}

// Reads the item's default and uses that block as the value for the size lookup, so the default
// must match one of the item's options.
WORD ddd_GetDefaultPaperSize(ModelSession *session, WORD item, WORD *width, WORD *height, WORD *error)
{
    void *block = NULL;
    if (!ddd_GetDefaultValueBlock(session, item, &block, error))
        return 0;
    WORD answer = ddd_GetPaperSizeForValue(session, item, block, width, height, NULL, NULL, error);
    // The block serves only as the lookup key, so it is freed before the result is passed on.
    GlobalFree(block);
    return answer;
}

WCHAR *ddd_GetDefaultPaperName(ModelSession *session, WORD item, WORD *error)
{
    void *block = NULL;
    if (!ddd_GetDefaultValueBlock(session, item, &block, error))
        return NULL;
    WORD type = 0;
    void *record = ddd_GetPaperRecordForValue(session, item, block, &type, error);
    // The record does not refer to the value block, which can go before the record is tested.
    GlobalFree(block);
    if (!record)
        return NULL;
    WCHAR *name = NULL;
    if (type != DDD_T_PAPER || !((PaperRecord *)record)->name) {
        ddd_SetError(error, DDD_ERR_FAILED);
    } else {
        // The name belongs to the record released below, so the caller gets a copy to free with
        // GlobalFree.
        name = ddd_CopyName(((PaperRecord *)record)->name);
        ddd_SetError(error, name ? DDD_ERR_NONE : DDD_ERR_NOMEM);
    }
    ddd_ReleaseRecord(record);
    return name;
}

// Whether a paper matches the wanted one in a lookup mode.
static bool ddd_PaperMatches(const PaperRecord *paper, WORD mode, const PaperInfo *wanted)
{
    switch (mode) {
    case DDD_PAPER_BY_ID:
        // The id is the one in the record's head, the same number that ddd_FindPaper reports as
        // paperId.
        return paper->head.id == wanted->paperId;
    case DDD_PAPER_BY_SIZE:
        // Sizes match within a tolerance and in either orientation, so a turned sheet is accepted
        // too.
        return ddd_SizesMatch(paper->size.cx, paper->size.cy, wanted->width, wanted->height) != 0;
    case DDD_PAPER_BY_NAME:
        return ddd_TextsEqual(paper->name, wanted->name);
    default:
        return false;
    }
}

// Goes through the item's options by position, follows each to its paper and stops at the first
// that matches in the given mode. The name in the result is a copy that the caller releases with
// ddd_FreePaperInfo.
WORD ddd_FindPaper(ModelSession *session, WORD item, WORD mode, const PaperInfo *wanted, PaperInfo *found,
                   WORD *error)
{
    if (!session || !wanted || !found || mode < DDD_PAPER_BY_ID || mode > DDD_PAPER_BY_NAME ||
        (mode == DDD_PAPER_BY_NAME && !wanted->name)) {
        ddd_SetError(error, DDD_ERR_FAILED);
        return 0;
    }
    DWORD count = 0;
    FeatureRecord *feature = NULL;
    if (!ddd_GetFeatureInfo(session, item, NULL, &count, NULL, &feature, error))
        return 0;
    // Only the option count is needed from the feature; the options are loaded again one at a
    // time.
    ddd_ReleaseRecord(feature);
    for (DWORD n = 1; n <= count; ++n) {
        OptionValue *option = NULL;
        WORD e = 0;
        // Errors inside the loop go to a local variable, so an option that is passed over leaves
        // no trace in the caller's error. Only a lack of memory ends the search.
        if (!ddd_GetOptionValue(session, item, (WORD)n, &option, &e)) {
            if (e == DDD_ERR_NOMEM) {
                ddd_SetError(error, e);
                return 0;
            }
            continue;
        }
        WORD type = 0;
        // The option's value is the key for finding its paper, so if two options hold equal
        // values, both positions lead to the first one's paper.
        void *record = ddd_GetPaperRecordForValue(session, item, option->value, &type, &e);
        ddd_FreeOptionValue(&option);
        if (!record) {
            if (e == DDD_ERR_NOMEM) {
                ddd_SetError(error, e);
                return 0;
            }
            continue;
        }
        const PaperRecord *paper = (const PaperRecord *)record;
        if (type != DDD_T_PAPER || !ddd_PaperMatches(paper, mode, wanted)) {
            ddd_ReleaseRecord(record);
            continue;
        }
        WORD answer = 0;
        // A matching paper without a name ends the search as a failure; later options are not
        // tried.
        if (!paper->name) {
            ddd_SetError(error, DDD_ERR_FAILED);
        } else {
            WCHAR *name = ddd_CopyName(paper->name);
            if (!name) {
                ddd_SetError(error, DDD_ERR_NOMEM);
            } else {
                // The result is written only once the name copy exists, so found stays unchanged
                // in every failing case.
                found->paperId = paper->head.id;
                found->width = paper->size.cx;
                found->height = paper->size.cy;
                found->name = name;
                ddd_SetError(error, DDD_ERR_NONE);
                answer = 1;
            }
        }
        ddd_ReleaseRecord(record);
        return answer;
    }
    // Reached when no option matched, which includes a feature without options.
    ddd_SetError(error, DDD_ERR_NOT_FOUND);
    return 0;
}

void ddd_FreePaperInfo(PaperInfo *info)
{
    if (!info)
        return;
    // Only the name is released; the structure itself stays with the caller, and the cleared
    // pointer lets it be passed here again.
    if (info->name)
        GlobalFree(info->name);
    info->name = NULL;
}

// Compares two sizes without regard to orientation: if one is upright and the other lies across,
// width is compared with height.
WORD ddd_SizesMatch(INT w1, INT h1, INT w2, INT h2)
{
    // The differences are taken in 64 bits, because subtracting two INT values of opposite sign
    // could overflow.
    LONGLONG a1 = w1, b1 = h1, a2 = w2, b2 = h2;
    LONGLONG dw, dh;
    // Sizes 2100 by 2970 and 2970 by 2100 fail this test, are compared crosswise below and differ
    // by 0 and 0. A square also takes the crosswise way, which gives the same verdict since its
    // sides are equal.
    bool sameOrientation = (a1 > b1 && a2 > b2) || (a1 < b1 && a2 < b2);
    if (sameOrientation) {
        dw = a1 - a2;
        dh = b1 - b2;
    } else {
        dw = b1 - a2;
        dh = a1 - b2;
    }
    if (dw < 0)
        dw = -dw;
    if (dh < 0)
        dh = -dh;
    // The tolerance is inclusive and applies to each side separately, so one side beyond it is
    // enough to refuse the match.
    return dw <= DDD_SIZE_TOLERANCE && dh <= DDD_SIZE_TOLERANCE ? 1 : 0;
}
