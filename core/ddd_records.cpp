// Model records: fetch by id or position, the feature-to-option step, the
// parsers of the record types and their shared encodings, value arrays and
// release. Counts are checked against the bytes left in the file before any
// block is sized by them.
#include "ddd.h"

// What a parser needs: the mode, the file the record lies in and the pair.
struct ParseContext {
    // DDD_FULL keeps the heavy parts: font metrics, image bits, and an option's size id and rule
    // lists. In other modes those parsers skip over them or stop before them.
    WORD mode;
    // The parser reads from this file's cursor, which ddd_ParseRecord has already moved past the 4
    // unread bytes and the id.
    ModelFile *file;
    // The main and linked files are used by the source and paper parsers to look up the size
    // records they refer to by id.
    ModelFile *mainFile;
    ModelFile *linkedFile;
    // Taken from the file that holds the record, so a record in the linked file is parsed by that
    // file's version even when the main file has another one.
    DWORD dataVersion;
};

// Contract of a parser: the record arrives zero-filled, fields are stored as they are read, and on
// failure the parser may return at once with the record half filled. ddd_ParseRecord then runs the
// releaser, so a pointer must be stored in the record as soon as it is owned and its count must
// match what was really read.
typedef WORD (*RecordParser)(ParseContext *ctx, void *record);
typedef void (*RecordRelease)(void *record);

// Bytes left after the cursor.
static DWORD ddd_Left(const ModelFile *file)
{
    // A cursor beyond the end counts as nothing left; the plain subtraction would wrap to a huge
    // unsigned number and let every later size check pass.
    return file->cursor <= file->length ? file->length - file->cursor : 0;
}

// Skips count bytes.
static WORD ddd_Skip(ModelFile *file, DWORD count)
{
    // Compares with the bytes left instead of adding first, so a huge count cannot wrap the cursor
    // round. On failure the cursor stays where it was.
    if (count > ddd_Left(file))
        return DDD_BAD;
    file->cursor += count;
    return DDD_OK;
}

// Counted string: u16 length then the stored bytes; length 0 leaves it absent.
static WORD ddd_ReadCountedString(ModelFile *file, WCHAR **text, WORD *size)
{
    *text = NULL;
    *size = 0;
    WORD length = 0;
    WORD status = ddd_ReadWord(file, &length);
    if (status != DDD_OK || length == 0)
        return status;
    *size = length;
    // size goes in as the stored length and is passed by pointer, so the value the caller sees
    // afterwards is the one ddd_ReadString leaves there.
    return ddd_ReadString(file, text, size);
}

// Clears the pointer after freeing, so a releaser can run on a record whose text was not read yet
// or was already freed.
static void ddd_FreeText(WCHAR **text)
{
    if (*text)
        GlobalFree(*text);
    *text = NULL;
}

void ddd_ClearTypedValue(TypedValue *value)
{
    if (!value)
        return;
    // owned separates values in a heap block of their own from values that point into the loaded
    // file data; the latter must not reach GlobalFree.
    if (value->owned && value->value)
        GlobalFree(value->value);
    // Zeroing the whole struct drops type, length and count as well, so a second clear does
    // nothing.
    ZeroMemory(value, sizeof(*value));
}

// Typed value: byte type, u16 length, then the value. Flags and ints read one
// and four bytes whatever the length says, as stored files were written.
static WORD ddd_ReadTypedValue(ModelFile *file, TypedValue *value)
{
    // Cleared before the first read, so that when a read fails the caller can still pass the value
    // to ddd_ClearTypedValue.
    ZeroMemory(value, sizeof(*value));
    BYTE type = 0;
    WORD length = 0;
    WORD status = ddd_ReadByte(file, &type);
    if (status == DDD_OK)
        status = ddd_ReadWord(file, &length);
    if (status != DDD_OK)
        return status;
    value->type = type;
    value->length = length;
    // Length 0 means no value: the type is kept, but value stays NULL and valueCount 0, and no
    // value bytes are consumed, even for a flag or an int.
    if (length == 0)
        return DDD_OK;
    if (type == DDD_V_FLAG || type == DDD_V_INT) {
        // Flags and ints are widened to one DWORD in a block of their own, so readers handle both
        // alike. The bytes are joined lowest first: 2C 01 00 00 gives 300. A flag byte of 7
        // becomes 1.
        BYTE raw[4] = {0, 0, 0, 0};
        status = ddd_Read(file, raw, type == DDD_V_FLAG ? 1 : 4);
        if (status != DDD_OK)
            return status;
        DWORD *block = (DWORD *)GlobalAlloc(GPTR, 4);
        if (!block)
            return DDD_NOMEM;
        *block = type == DDD_V_FLAG ? (raw[0] ? 1u : 0u)
                                    : (DWORD)raw[0] | ((DWORD)raw[1] << 8) | ((DWORD)raw[2] << 16) |
                                          ((DWORD)raw[3] << 24);
        value->value = block;
        // The length now describes the block in memory, not the file: a flag stored with length 1
        // leaves here with length 4.
        value->length = 4;
        value->owned = 1;
    } else if (type == DDD_V_STRING) {
        WCHAR *text = NULL;
        // The stored length is handed over in a copy, and the size that comes back replaces it in
        // the value.
        WORD size = length;
        status = ddd_ReadString(file, &text, &size);
        if (status != DDD_OK)
            return status;
        value->value = text;
        value->length = size;
        value->owned = 1;
    } else {
        // Other types are not copied. The value points straight into the file data, so it must not
        // be used after that data is gone, and owned stays 0 to keep it from being freed.
        if (length > ddd_Left(file))
            return DDD_BAD;
        value->value = file->data + file->cursor;
        file->cursor += length;
        value->owned = 0;
    }
    value->valueCount = 1;
    return DDD_OK;
}

// Reads a typed value into an 8-byte slot: a string keeps its pointer, any other
// value is copied into the slot; a value longer than the slot is refused.
static WORD ddd_ReadSlotValue(ModelFile *file, WORD *type, WORD *length, RecordValueSlot *slot, DWORD *owned)
{
    // The typed value is a temporary: its contents are either moved into the slot (a string) or
    // copied there (the rest), and then it is cleared.
    TypedValue v;
    WORD status = ddd_ReadTypedValue(file, &v);
    if (status != DDD_OK)
        return status;
    *type = v.type;
    *length = v.length;
    // The slot and owned are reset before the type is examined, so a refused value leaves nothing
    // for a releaser to free.
    ZeroMemory(slot, sizeof(*slot));
    *owned = 0;
    if (v.type == DDD_V_STRING) {
        // Ownership of the text moves to the slot together with the owned flag. v is deliberately
        // not cleared on this path, as that would free the string just handed over.
        slot->pointer = v.value;
        *owned = v.owned;
        return DDD_OK;
    }
    // A flag or int arrives as 4 bytes and fits. Other data is limited by its stored length: 8
    // bytes are accepted, 9 are refused.
    if (v.length > DDD_VALUE_SLOT) {
        ddd_ClearTypedValue(&v);
        return DDD_BAD;
    }
    if (v.value && v.length)
        CopyMemory(slot->bytes, v.value, v.length);
    // Frees the 4-byte block of a flag or int after the copy; for data that lies in the file this
    // frees nothing.
    ddd_ClearTypedValue(&v);
    return DDD_OK;
}

// Stamps an embedded or list element with its kind, the role of the file it came from and that
// file itself. Top-level records get the same fields from ddd_NewRecord and the fetch functions.
static void ddd_SetHead(ModelRecord *head, WORD kind, ModelFile *file)
{
    head->type = kind;
    head->file = file->role;
    head->owner = file;
}

// Element readers and releasers of the list kinds.
static WORD ddd_ReadWordElement(ModelFile *file, void *item)
{
    return ddd_ReadWord(file, &((WordElement *)item)->value);
}

// Takes 8 bytes or more: tag 2, op 1, item id 2 and a typed value of at least 3. It frees nothing
// on failure; ddd_ReadItems, or for a rule's subject ddd_ReleaseRule, does that.
static WORD ddd_ReadCondition(ModelFile *file, void *item)
{
    ItemCondition *c = (ItemCondition *)item;
    WORD status = ddd_ReadWord(file, &c->tag);
    if (status == DDD_OK)
        status = ddd_ReadByte(file, &c->op);
    if (status == DDD_OK)
        status = ddd_ReadWord(file, &c->itemId);
    if (status == DDD_OK)
        status = ddd_ReadTypedValue(file, &c->value);
    // Ties valueCount to the presence of a value, so a condition stored without one reports 0.
    if (status == DDD_OK)
        c->value.valueCount = c->value.value ? 1 : 0;
    return status;
}

// Same layout as a plain condition with one combinator byte added after the value, which makes the
// smallest element 9 bytes.
static WORD ddd_ReadChained(ModelFile *file, void *item)
{
    ChainedCondition *c = (ChainedCondition *)item;
    WORD status = ddd_ReadWord(file, &c->tag);
    if (status == DDD_OK)
        status = ddd_ReadByte(file, &c->op);
    if (status == DDD_OK)
        status = ddd_ReadWord(file, &c->itemId);
    if (status == DDD_OK)
        status = ddd_ReadTypedValue(file, &c->value);
    if (status == DDD_OK) {
        c->value.valueCount = c->value.value ? 1 : 0;
        // The combinator lies behind a value of variable length, so it can be read only once the
        // typed value has moved the cursor past itself.
        status = ddd_ReadByte(file, &c->combinator);
    }
    return status;
}

static WORD ddd_ReadPlacement(ModelFile *file, void *item)
{
    Placement *p = (Placement *)item;
    WORD status = ddd_ReadWord(file, &p->x);
    if (status == DDD_OK)
        status = ddd_ReadWord(file, &p->y);
    if (status == DDD_OK)
        status = ddd_ReadWord(file, &p->imageId);
    return status;
}

static WORD ddd_ReadStringElement(ModelFile *file, void *item)
{
    StringElement *s = (StringElement *)item;
    return ddd_ReadCountedString(file, &s->text, &s->textSize);
}

static WORD ddd_ReadTriple(ModelFile *file, void *item)
{
    WordTriple *t = (WordTriple *)item;
    WORD status = ddd_ReadWord(file, &t->first);
    if (status == DDD_OK)
        status = ddd_ReadWord(file, &t->second);
    if (status == DDD_OK)
        status = ddd_ReadWord(file, &t->third);
    return status;
}

// Stores the value inside the element's slot, so flags, ints and short data need no block after
// the read; a string element owns its text.
static WORD ddd_ReadValueElement(ModelFile *file, void *item)
{
    TypedValueElement *e = (TypedValueElement *)item;
    return ddd_ReadSlotValue(file, &e->type, &e->length, &e->slot, &e->owned);
}

static void ddd_ReleaseCondition(void *item)
{
    ddd_ClearTypedValue(&((ItemCondition *)item)->value);
}

static void ddd_ReleaseChained(void *item)
{
    ddd_ClearTypedValue(&((ChainedCondition *)item)->value);
}

static void ddd_ReleaseStringElement(void *item)
{
    ddd_FreeText(&((StringElement *)item)->text);
}

static void ddd_ReleaseValueElement(void *item)
{
    TypedValueElement *e = (TypedValueElement *)item;
    // The owned flag decides, not the pointer: a slot filled with plain bytes, such as an int of
    // 5, has owned 0 and must not be taken for an address.
    if (e->owned && e->slot.pointer)
        GlobalFree(e->slot.pointer);
    e->slot.pointer = NULL;
    e->owned = 0;
}

// One list kind: element size in memory, fewest bytes an element takes in the file.
struct ListKind {
    WORD kind;
    WORD itemSize;
    // Sum of the fixed fields with every variable part empty. ddd_ReadItems multiplies it by the
    // count, so a figure too high would refuse valid lists and one too low would weaken the check
    // before allocation.
    WORD minFileBytes;
    // Fills one zeroed element at the cursor; on failure the element may be half read.
    WORD (*read)(ModelFile *file, void *item);
    // Frees what an element owns but not the element itself, which is part of the list block. NULL
    // for kinds made of plain words.
    void (*release)(void *item);
};

// The smallest sizes follow from the readers: a string element is a bare u16 length (2), a triple
// three words (6), a typed value its type byte and u16 length (3). When a reader gains or loses a
// field, its row must change too.
static const ListKind ListKinds[] = {
    {DDD_K_WORD, sizeof(WordElement), 2, ddd_ReadWordElement, NULL},
    {DDD_K_CONDITION, sizeof(ItemCondition), 8, ddd_ReadCondition, ddd_ReleaseCondition},
    {DDD_K_PLACEMENT, sizeof(Placement), 6, ddd_ReadPlacement, NULL},
    {DDD_K_STRING, sizeof(StringElement), 2, ddd_ReadStringElement, ddd_ReleaseStringElement},
    {DDD_K_CHAINED, sizeof(ChainedCondition), 9, ddd_ReadChained, ddd_ReleaseChained},
    {DDD_K_TRIPLE, sizeof(WordTriple), 6, ddd_ReadTriple, NULL},
    {DDD_K_TYPED_VALUE, sizeof(TypedValueElement), 3, ddd_ReadValueElement, ddd_ReleaseValueElement},
};

static const ListKind *ddd_ListKind(WORD kind)
{
    for (const ListKind &k : ListKinds)
        if (k.kind == kind)
            return &k;
    return NULL;
}

// Frees the first count elements of a list block and the block.
static void ddd_FreeItems(WORD kind, void *items, WORD count)
{
    if (!items)
        return;
    const ListKind *k = ddd_ListKind(kind);
    // Elements own their strings and values separately, so these go before the block that holds
    // the pointers. count must cover exactly the elements that were filled or zeroed.
    if (k && k->release)
        for (WORD i = 0; i < count; ++i)
            k->release((BYTE *)items + (size_t)i * k->itemSize);
    GlobalFree(items);
}

// Reads count elements of a kind into a new block.
static WORD ddd_ReadItems(ModelFile *file, WORD kind, WORD count, void **items)
{
    *items = NULL;
    // An empty list has no block: items stays NULL and the kind is not even looked up. For other
    // counts the kind must have a row in ListKinds.
    if (count == 0)
        return DDD_OK;
    const ListKind *k = ddd_ListKind(kind);
    // For example, 1000 conditions need at least 8000 bytes left in the file. This bounds the
    // allocation by the real file size, while each reader still checks its own variable parts.
    if ((unsigned long long)count * k->minFileBytes > ddd_Left(file))
        return DDD_BAD;
    // GPTR zero-fills the block, so an element whose reading stops halfway has NULL pointers in
    // the fields not reached and can be released.
    BYTE *block = (BYTE *)GlobalAlloc(GPTR, (size_t)count * k->itemSize);
    if (!block)
        return DDD_NOMEM;
    for (WORD i = 0; i < count; ++i) {
        BYTE *item = block + (size_t)i * k->itemSize;
        ddd_SetHead((ModelRecord *)item, kind, file);
        WORD status = k->read(file, item);
        if (status != DDD_OK) {
            // The failing element may already own something, for instance a chained condition
            // whose value was read but whose combinator was not. It is released here because
            // ddd_FreeItems below covers just the i elements before it.
            if (k->release)
                k->release(item);
            ddd_FreeItems(kind, block, i);
            return status;
        }
    }
    *items = block;
    return DDD_OK;
}

// List: u32 byte length (skipped), u16 count, the elements; count 0 is absent.
static WORD ddd_ReadList(ModelFile *file, WORD kind, WORD *count, void **items)
{
    *count = 0;
    *items = NULL;
    WORD n = 0;
    // The byte length is of no use when elements are parsed one by one; ddd_SkipList is the
    // function that relies on it.
    WORD status = ddd_Skip(file, 4);
    if (status == DDD_OK)
        status = ddd_ReadWord(file, &n);
    if (status == DDD_OK)
        status = ddd_ReadItems(file, kind, n, items);
    // The count is set together with items on success. After a failure both are zero or NULL, so
    // freeing the list is harmless.
    if (status == DDD_OK)
        *count = n;
    return status;
}

// Skips a list by its u32 byte length (brief mode).
static WORD ddd_SkipList(ModelFile *file)
{
    DWORD bytes = 0;
    WORD status = ddd_ReadDword(file, &bytes);
    // The stored byte length counts what follows it, the u16 count included: a list of three words
    // must store 8, which is 2 for the count and 6 for the words.
    return status == DDD_OK ? ddd_Skip(file, bytes) : status;
}

// Works on any list struct with count and items members. The kind must match the element type of
// items, because the cast to void ** hides a mismatch from the compiler.
#define READ_LIST(file, kind, list) ddd_ReadList((file), (kind), &(list).count, (void **)&(list).items)
// Resets items and count after freeing, so a repeated release finds an empty list. The list
// argument is evaluated several times and must have no side effects.
#define FREE_LIST(kind, list) \
    (ddd_FreeItems((kind), (list).items, (list).count), (list).items = NULL, (list).count = 0)

// u16 length + bytes copied into a block of its own.
static WORD ddd_ReadBlob(ModelFile *file, BlobCopy *blob)
{
    // Cleared first, and the length is set only after the copy, so a failed read leaves an empty
    // blob. A stored length of 0 gives the same empty blob with DDD_OK.
    blob->length = 0;
    blob->data = NULL;
    WORD length = 0;
    WORD status = ddd_ReadWord(file, &length);
    if (status != DDD_OK || length == 0)
        return status;
    if (length > ddd_Left(file))
        return DDD_BAD;
    blob->data = (BYTE *)GlobalAlloc(GPTR, length);
    if (!blob->data)
        return DDD_NOMEM;
    CopyMemory(blob->data, file->data + file->cursor, length);
    file->cursor += length;
    blob->length = length;
    return DDD_OK;
}

// u16 length + bytes that are not kept.
static WORD ddd_SkipCounted(ModelFile *file)
{
    WORD length = 0;
    WORD status = ddd_ReadWord(file, &length);
    return status == DDD_OK ? ddd_Skip(file, length) : status;
}

static void ddd_FreeBlob(BlobCopy *blob)
{
    if (blob->data)
        GlobalFree(blob->data);
    blob->data = NULL;
    blob->length = 0;
}

// ---- parsers of the record types (fields after the id, in file order) ----

static WORD ddd_ParseFeature(ParseContext *ctx, void *record)
{
    // The field order up to the option list is also hard-coded in ddd_StepToOption, which walks
    // over a feature without parsing it. A change to the layout here has to be made there as well.
    FeatureRecord *r = (FeatureRecord *)record;
    ModelFile *f = ctx->file;
    WORD status = ddd_ReadCountedString(f, &r->name, &r->nameSize);
    if (status == DDD_OK)
        status = ddd_ReadByte(f, &r->controlKind);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->defaultOption);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->sizeRecordId);
    if (status == DDD_OK)
        status = READ_LIST(f, DDD_K_WORD, r->optionIds);
    if (status == DDD_OK)
        status = READ_LIST(f, DDD_K_WORD, r->ruleList7);
    if (status == DDD_OK)
        status = READ_LIST(f, DDD_K_WORD, r->ruleList8);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->iconId);
    // This name exists from DDD_DV_400 on. In earlier files the bytes here are not part of the
    // record, and the field stays NULL from the zeroed block.
    if (status == DDD_OK && ctx->dataVersion >= DDD_DV_400)
        status = ddd_ReadCountedString(f, &r->secondName, &r->secondNameSize);
    return status;
}

static void ddd_ReleaseFeature(void *record)
{
    FeatureRecord *r = (FeatureRecord *)record;
    ddd_FreeText(&r->name);
    FREE_LIST(DDD_K_WORD, r->optionIds);
    FREE_LIST(DDD_K_WORD, r->ruleList7);
    FREE_LIST(DDD_K_WORD, r->ruleList8);
    ddd_FreeText(&r->secondName);
}

static WORD ddd_ParseSource(ParseContext *ctx, void *record)
{
    SourceRecord *r = (SourceRecord *)record;
    ModelFile *f = ctx->file;
    WORD status = ddd_ReadCountedString(f, &r->name, &r->nameSize);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->sizeRecordId);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->trayCode);
    if (status == DDD_OK)
        status = READ_LIST(f, DDD_K_WORD, r->paperIds);
    if (status == DDD_OK)
        status = READ_LIST(f, DDD_K_WORD, r->paperModes);
    r->backSideAllowed = 1;  // older files allow the back side from every source
    if (status == DDD_OK && ctx->dataVersion >= DDD_DV_200)
        status = ddd_ReadByte(f, &r->backSideAllowed);
    if (status == DDD_OK && ctx->dataVersion >= DDD_DV_400)
        status = ddd_ReadCountedString(f, &r->secondName, &r->secondNameSize);
    // Must stay last: fetching the size record moves a file cursor, possibly that of the file
    // being parsed, so no field of this source could be read after it. If the size record cannot
    // be fetched, the whole source fails.
    if (status == DDD_OK)
        status = ddd_FetchSizePairs(ctx->mainFile, ctx->linkedFile, r->sizeRecordId, &r->minCustomSize,
                                    &r->maxCustomSize);
    return status;
}

static void ddd_ReleaseSource(void *record)
{
    SourceRecord *r = (SourceRecord *)record;
    ddd_FreeText(&r->name);
    FREE_LIST(DDD_K_WORD, r->paperIds);
    FREE_LIST(DDD_K_WORD, r->paperModes);
    ddd_FreeText(&r->secondName);
}

static WORD ddd_ParseRule(ParseContext *ctx, void *record)
{
    ConstraintRuleRecord *r = (ConstraintRuleRecord *)record;
    ModelFile *f = ctx->file;
    // The subject is embedded in the rule and not read through ddd_ReadItems, so its head has to
    // be filled here.
    ddd_SetHead(&r->subject.head, DDD_K_CONDITION, f);
    WORD status = ddd_ReadCondition(f, &r->subject);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->flags);
    if (status == DDD_OK)
        status = ddd_ReadCountedString(f, &r->text, &r->textSize);
    if (status == DDD_OK)
        status = READ_LIST(f, DDD_K_CHAINED, r->conditions);
    if (status == DDD_OK)
        status = READ_LIST(f, DDD_K_CONDITION, r->actions);
    return status;
}

static void ddd_ReleaseRule(void *record)
{
    ConstraintRuleRecord *r = (ConstraintRuleRecord *)record;
    ddd_ClearTypedValue(&r->subject.value);
    ddd_FreeText(&r->text);
    FREE_LIST(DDD_K_CHAINED, r->conditions);
    FREE_LIST(DDD_K_CONDITION, r->actions);
}

static WORD ddd_ParseIllustration(ParseContext *ctx, void *record)
{
    IllustrationRecord *r = (IllustrationRecord *)record;
    WORD status = READ_LIST(ctx->file, DDD_K_CHAINED, r->conditions);
    ddd_SetHead(&r->placement.head, DDD_K_PLACEMENT, ctx->file);
    if (status == DDD_OK)
        status = ddd_ReadPlacement(ctx->file, &r->placement);
    return status;
}

static void ddd_ReleaseIllustration(void *record)
{
    FREE_LIST(DDD_K_CHAINED, ((IllustrationRecord *)record)->conditions);
}

static WORD ddd_ParsePaper(ParseContext *ctx, void *record)
{
    PaperRecord *r = (PaperRecord *)record;
    ModelFile *f = ctx->file;
    WORD status = ddd_ReadCountedString(f, &r->name, &r->nameSize);
    if (status == DDD_OK)
        status = ddd_ReadByte(f, &r->paperByte);
    for (int i = 0; i < 3 && status == DDD_OK; ++i)
        status = ddd_ReadWord(f, &r->sizeRecordIds[i]);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->libraryPaperCode);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->paperWord);
    // From DDD_DV_200 on a paper has a fourth size id, for duplex. For older files it stays 0 from
    // the zeroed record, which the loop below takes as absent.
    if (status == DDD_OK && ctx->dataVersion >= DDD_DV_200) {
        status = ddd_ReadByte(f, &r->duplexSizeMode);
        if (status == DDD_OK)
            status = ddd_ReadWord(f, &r->sizeRecordIds[3]);
    }
    if (status == DDD_OK && ctx->dataVersion >= DDD_DV_500)
        status = ddd_ReadWord(f, &r->flags);
    // Pairs line up with sizeRecordIds: entry i receives the two pairs of size record i. With ids
    // 4, 9, 12 and 0, three size records are fetched and the duplex limits stay zero.
    SizePair *pairs[4][2] = {{&r->size, &r->maxSize},
                             {&r->minPrintable, &r->maxPrintable},
                             {&r->marginLeftTop, &r->marginRightBottom},
                             {&r->duplexMinSize, &r->duplexMaxSize}};
    // Runs after the last field has been read because each fetch moves a file cursor. The first
    // three ids are required, so an id of 0 among them is still looked up; only the duplex one may
    // be missing.
    for (int i = 0; i < 4 && status == DDD_OK; ++i)
        if (i < 3 || r->sizeRecordIds[3])
            status = ddd_FetchSizePairs(ctx->mainFile, ctx->linkedFile, r->sizeRecordIds[i], pairs[i][0],
                                        pairs[i][1]);
    return status;
}

static void ddd_ReleasePaper(void *record)
{
    ddd_FreeText(&((PaperRecord *)record)->name);
}

// The face-name lists of a font: u16 n, n u16 lengths, then the n bodies.
static WORD ddd_ReadFontNames(ModelFile *file, StringList *list)
{
    // The list is filled in only at the end, so after a failure the font's releaser sees an empty
    // list and does not free the items a second time.
    list->count = 0;
    list->items = NULL;
    WORD n = 0;
    WORD status = ddd_ReadWord(file, &n);
    if (status != DDD_OK || n == 0)
        return status;
    if ((DWORD)n * 2 > ddd_Left(file))
        return DDD_BAD;
    // The lengths stand together before the text, so their place is remembered while the cursor
    // moves on to the first body. For two names of lengths 10 and 0 the cursor skips 4 bytes, then
    // 10 bytes are read for the first name and none for the second.
    const BYTE *lengths = file->data + file->cursor;
    file->cursor += (DWORD)n * 2;
    StringElement *items = (StringElement *)GlobalAlloc(GPTR, (size_t)n * sizeof(StringElement));
    if (!items)
        return DDD_NOMEM;
    for (WORD i = 0; i < n; ++i) {
        ddd_SetHead(&items[i].head, DDD_K_STRING, file);
        WORD length = (WORD)(lengths[2 * i] | (lengths[2 * i + 1] << 8));
        // A name of length 0 keeps its place in the list with a NULL text, so positions still
        // match the file.
        if (length) {
            items[i].textSize = length;
            status = ddd_ReadString(file, &items[i].text, &items[i].textSize);
            if (status != DDD_OK) {
                ddd_FreeItems(DDD_K_STRING, items, i);
                return status;
            }
        }
    }
    list->count = n;
    list->items = items;
    return DDD_OK;
}

static WORD ddd_ParseFont(ParseContext *ctx, void *record)
{
    FontRecord *r = (FontRecord *)record;
    ModelFile *f = ctx->file;
    WORD status = ddd_ReadCountedString(f, &r->name, &r->nameSize);
    if (status == DDD_OK)
        status = ddd_ReadCountedString(f, &r->familyName, &r->familyNameSize);
    if (status == DDD_OK)
        status = ddd_ReadFontNames(f, &r->faceNames);
    if (status == DDD_OK)
        status = ddd_ReadFontNames(f, &r->otherNames);
    if (status == DDD_OK)
        status = ddd_SkipCounted(f);
    DWORD size = 0;
    if (status == DDD_OK)
        status = ddd_ReadDword(f, &size);
    // Checked in every mode, since the cursor moves by size below whether or not the metrics are
    // copied.
    if (status == DDD_OK && size > ddd_Left(f))
        status = DDD_BAD;
    if (status == DDD_OK) {
        // Brief mode leaves metrics NULL and metricsSize 0 but still steps over the bytes to reach
        // the flags.
        if (ctx->mode == DDD_FULL && size) {
            r->metrics = (BYTE *)GlobalAlloc(GPTR, size);
            if (!r->metrics)
                return DDD_NOMEM;
            CopyMemory(r->metrics, f->data + f->cursor, size);
            r->metricsSize = size;
        }
        f->cursor += size;
    }
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->flags);
    if (status == DDD_OK && ctx->dataVersion >= DDD_DV_400)
        status = READ_LIST(f, DDD_K_TYPED_VALUE, r->values);
    return status;
}

static void ddd_ReleaseFont(void *record)
{
    FontRecord *r = (FontRecord *)record;
    ddd_FreeText(&r->name);
    ddd_FreeText(&r->familyName);
    FREE_LIST(DDD_K_STRING, r->faceNames);
    FREE_LIST(DDD_K_STRING, r->otherNames);
    if (r->metrics)
        GlobalFree(r->metrics);
    r->metrics = NULL;
    FREE_LIST(DDD_K_TYPED_VALUE, r->values);
}

// Size of a bitmap file header, which the copied image bits leave out.
#define DDD_BITMAP_FILE_HEADER 14

static WORD ddd_ParseImage(ParseContext *ctx, void *record)
{
    ImageRecord *r = (ImageRecord *)record;
    ModelFile *f = ctx->file;
    WORD status = ddd_ReadByte(f, &r->kind);
    // Kinds other than 1 and 2 are refused only when the picture itself is wanted; brief mode
    // reports the stored kind as it is.
    if (status == DDD_OK && ctx->mode == DDD_FULL && (r->kind < 1 || r->kind > 2))
        status = DDD_BAD;
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->aux1);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->aux2);
    if (status == DDD_OK)
        status = ddd_SkipCounted(f);
    // The picture is the last part of the record, so brief mode can stop here without moving past
    // it.
    if (status != DDD_OK || ctx->mode != DDD_FULL)
        return status;
    DWORD size = 0;
    status = ddd_ReadDword(f, &size);
    if (status != DDD_OK)
        return status;
    // A picture shorter than its own file header, or longer than the file, is damage.
    if (size < DDD_BITMAP_FILE_HEADER || size > ddd_Left(f))
        return DDD_BAD;
    // size covers the file header too: for 100 stored bytes, 86 are copied from offset 14 while
    // the cursor still moves by the full 100. A size of exactly 14 is accepted and leaves bits
    // NULL.
    DWORD bits = size - DDD_BITMAP_FILE_HEADER;
    if (bits) {
        r->bits = (BYTE *)GlobalAlloc(GPTR, bits);
        if (!r->bits)
            return DDD_NOMEM;
        CopyMemory(r->bits, f->data + f->cursor + DDD_BITMAP_FILE_HEADER, bits);
        r->bitsSize = bits;
    }
    f->cursor += size;
    return DDD_OK;
}

static void ddd_ReleaseImage(void *record)
{
    ImageRecord *r = (ImageRecord *)record;
    if (r->bits)
        GlobalFree(r->bits);
    r->bits = NULL;
}

static WORD ddd_ParseOption(ParseContext *ctx, void *record)
{
    OptionRecord *r = (OptionRecord *)record;
    ModelFile *f = ctx->file;
    WORD status = ddd_ReadCountedString(f, &r->name, &r->nameSize);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->linkType);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->linkId);
    // Both branches must consume the same bytes, as the value and the icon id follow. The 2
    // skipped bytes are the size id, and the two lists are passed over by their stored byte
    // lengths.
    if (ctx->mode == DDD_FULL) {
        if (status == DDD_OK)
            status = ddd_ReadWord(f, &r->sizeRecordId);
        if (status == DDD_OK)
            status = READ_LIST(f, DDD_K_WORD, r->ruleList7);
        if (status == DDD_OK)
            status = READ_LIST(f, DDD_K_WORD, r->ruleList8);
    } else {
        if (status == DDD_OK)
            status = ddd_Skip(f, 2);
        if (status == DDD_OK)
            status = ddd_SkipList(f);
        if (status == DDD_OK)
            status = ddd_SkipList(f);
    }
    if (status == DDD_OK)
        status = ddd_ReadTypedValue(f, &r->value);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->iconId);
    return status;
}

static void ddd_ReleaseOption(void *record)
{
    OptionRecord *r = (OptionRecord *)record;
    ddd_FreeText(&r->name);
    FREE_LIST(DDD_K_WORD, r->ruleList7);
    FREE_LIST(DDD_K_WORD, r->ruleList8);
    ddd_ClearTypedValue(&r->value);
}

static WORD ddd_ParseHeaderLine(ParseContext *ctx, void *record)
{
    HeaderLineRecord *r = (HeaderLineRecord *)record;
    ModelFile *f = ctx->file;
    WORD status = ddd_ReadWord(f, &r->valueItem);
    if (status == DDD_OK)
        status = READ_LIST(f, DDD_K_CHAINED, r->tests);
    if (status == DDD_OK)
        status = ddd_ReadCountedString(f, &r->text, &r->textSize);
    if (status == DDD_OK)
        status = ddd_ReadCountedString(f, &r->attributeText, &r->attributeTextSize);
    if (status == DDD_OK && ctx->dataVersion >= DDD_DV_500)
        status = ddd_ReadWord(f, &r->flags);
    return status;
}

static void ddd_ReleaseHeaderLine(void *record)
{
    HeaderLineRecord *r = (HeaderLineRecord *)record;
    FREE_LIST(DDD_K_CHAINED, r->tests);
    ddd_FreeText(&r->text);
    ddd_FreeText(&r->attributeText);
}

static WORD ddd_ParseGatedData(ParseContext *ctx, void *record)
{
    GatedDataRecord *r = (GatedDataRecord *)record;
    ModelFile *f = ctx->file;
    // These conditions come first in the record and are kept with the data; testing them is left
    // to the user of the record.
    WORD status = READ_LIST(f, DDD_K_CHAINED, r->conditions);
    if (status == DDD_OK)
        status = ddd_ReadByte(f, &r->byteA);
    if (status == DDD_OK)
        status = ddd_ReadByte(f, &r->byteB);
    if (status == DDD_OK)
        status = ddd_ReadBlob(f, &r->data);
    return status;
}

static void ddd_ReleaseGatedData(void *record)
{
    GatedDataRecord *r = (GatedDataRecord *)record;
    FREE_LIST(DDD_K_CHAINED, r->conditions);
    ddd_FreeBlob(&r->data);
}

// Owns nothing beyond its own block, hence no releaser. It also looks up no other record, so
// sources and papers can fetch it in the middle of their own parsing without further nesting.
static WORD ddd_ParseSize(ParseContext *ctx, void *record)
{
    SizeRecord *r = (SizeRecord *)record;
    ModelFile *f = ctx->file;
    WORD status = ddd_ReadWord(f, &r->first.cx);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->first.cy);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->second.cx);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->second.cy);
    return status;
}

static WORD ddd_ParseIcon(ParseContext *ctx, void *record)
{
    return ddd_ReadBlob(ctx->file, &((IconRecord *)record)->picture);
}

static void ddd_ReleaseIcon(void *record)
{
    ddd_FreeBlob(&((IconRecord *)record)->picture);
}

static WORD ddd_ParseValueName(ParseContext *ctx, void *record)
{
    ValueNameRecord *r = (ValueNameRecord *)record;
    ModelFile *f = ctx->file;
    // The type is accepted only from DDD_DV_200 on; in an older file it is treated as damage
    // before a field is read.
    if (ctx->dataVersion < DDD_DV_200)
        return DDD_BAD;
    WORD status = ddd_ReadCountedString(f, &r->name, &r->nameSize);
    if (status == DDD_OK)
        status = ddd_ReadByte(f, &r->flag);
    if (status == DDD_OK && ctx->dataVersion >= DDD_DV_400)
        status = ddd_ReadCountedString(f, &r->secondName, &r->secondNameSize);
    return status;
}

static void ddd_ReleaseValueName(void *record)
{
    ValueNameRecord *r = (ValueNameRecord *)record;
    ddd_FreeText(&r->name);
    ddd_FreeText(&r->secondName);
}

static WORD ddd_ParseValueArray(ParseContext *ctx, void *record)
{
    ValueArrayRecord *r = (ValueArrayRecord *)record;
    ModelFile *f = ctx->file;
    WORD status = ddd_ReadWord(f, &r->key);
    if (status == DDD_OK)
        status = ddd_ReadByte(f, &r->elementType);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->elementSize);
    if (status == DDD_OK)
        status = ddd_Skip(f, 4);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->count);
    if (status != DDD_OK)
        return status;
    // Two 16-bit factors cannot overflow the DWORD: 65535 * 65535 is 4294836225, which still fits.
    DWORD bytes = (DWORD)r->count * r->elementSize;
    if (bytes > ddd_Left(f))
        return DDD_BAD;
    // The elements are not copied. They point into the file data, so they outlive the record but
    // not the file, and the record needs no releaser.
    r->elements = f->data + f->cursor;
    f->cursor += bytes;
    return DDD_OK;
}

static WORD ddd_ParsePreset(ParseContext *ctx, void *record)
{
    PresetRecord *r = (PresetRecord *)record;
    ModelFile *f = ctx->file;
    WORD status = ddd_ReadCountedString(f, &r->name, &r->nameSize);
    if (status == DDD_OK)
        status = ddd_Skip(f, 4);
    WORD n = 0;
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &n);
    if (status != DDD_OK || n == 0)
        return status;
    // The smallest entry is 5 bytes: 2 for the item id and 3 for a typed value of length 0. A
    // count of 100 therefore needs 500 bytes left.
    if ((DWORD)n * 5 > ddd_Left(f))  // item id and the smallest typed value
        return DDD_BAD;
    PresetValue *values = (PresetValue *)GlobalAlloc(GPTR, (size_t)n * sizeof(PresetValue));
    if (!values)
        return DDD_NOMEM;
    // Stored before the loop, so that on a failure the releaser finds the block.
    r->values = values;
    for (WORD i = 0; i < n; ++i) {
        PresetValue *v = &values[i];
        status = ddd_ReadWord(f, &v->itemId);
        if (status == DDD_OK)
            status = ddd_ReadSlotValue(f, &v->type, &v->length, &v->slot, &v->owned);
        if (status != DDD_OK)
            break;
        // Raised only after an entry is complete. If the third entry fails, valueCount is 2 and
        // ddd_ReleasePreset frees the strings of those two and then the block.
        r->valueCount = (WORD)(i + 1);
    }
    return status;
}

static void ddd_ReleasePreset(void *record)
{
    PresetRecord *r = (PresetRecord *)record;
    ddd_FreeText(&r->name);
    if (r->values) {
        // Only strings are owned; other entries hold their bytes in the slot, and freeing those as
        // a pointer would corrupt the heap.
        for (WORD i = 0; i < r->valueCount; ++i)
            if (r->values[i].owned && r->values[i].slot.pointer)
                GlobalFree(r->values[i].slot.pointer);
        GlobalFree(r->values);
    }
    r->values = NULL;
    r->valueCount = 0;
}

static WORD ddd_ParseQueryRule(ParseContext *ctx, void *record)
{
    QueryRuleRecord *r = (QueryRuleRecord *)record;
    ModelFile *f = ctx->file;
    WORD status = ddd_ReadWord(f, &r->group);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->key);
    if (status == DDD_OK)
        status = ddd_ReadByte(f, &r->valueType);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->valueLength);
    // Flag values are widened to 4 bytes by ddd_ReadTypedValue, so the rule's own length is
    // brought into line with its value list.
    if (status == DDD_OK && r->valueType == DDD_V_FLAG)
        r->valueLength = 4;
    if (status == DDD_OK)
        status = ddd_ReadByte(f, &r->kind);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->flags);
    if (status == DDD_OK)
        status = ddd_ReadWord(f, &r->extra);
    if (status == DDD_OK)
        status = READ_LIST(f, DDD_K_STRING, r->attributeNames);
    if (status == DDD_OK)
        status = READ_LIST(f, DDD_K_TYPED_VALUE, r->values);
    return status;
}

static void ddd_ReleaseQueryRule(void *record)
{
    QueryRuleRecord *r = (QueryRuleRecord *)record;
    FREE_LIST(DDD_K_STRING, r->attributeNames);
    FREE_LIST(DDD_K_TYPED_VALUE, r->values);
}

static WORD ddd_ParseSourceRule(ParseContext *ctx, void *record)
{
    SourceRuleRecord *r = (SourceRuleRecord *)record;
    WORD status = READ_LIST(ctx->file, DDD_K_CHAINED, r->conditions);
    if (status == DDD_OK)
        status = READ_LIST(ctx->file, DDD_K_TRIPLE, r->mappings);
    return status;
}

static void ddd_ReleaseSourceRule(void *record)
{
    SourceRuleRecord *r = (SourceRuleRecord *)record;
    FREE_LIST(DDD_K_CHAINED, r->conditions);
    FREE_LIST(DDD_K_TRIPLE, r->mappings);
}

static void ddd_ReleaseHeader(void *record)
{
    ModelHeader *r = (ModelHeader *)record;
    ddd_FreeText(&r->fileName);
    ddd_FreeText(&r->modelName);
    ddd_FreeText(&r->linkedFileName);
}

static void ddd_ReleaseOptionValue(void *record)
{
    OptionValue *r = (OptionValue *)record;
    ddd_FreeText(&r->name);
    if (r->value)
        GlobalFree(r->value);
    r->value = NULL;
    if (r->icon) {
        // The icon is a separate block that itself points to picture data, so the data is freed
        // before the block that holds its pointer.
        ddd_FreeBlob(r->icon);
        GlobalFree(r->icon);
    }
    r->icon = NULL;
}

// The in-memory form of each record type: size, parser, releaser.
struct RecordForm {
    WORD type;
    // Size of the block ddd_NewRecord allocates; it must be that of the struct to which the parser
    // and releaser of the same row cast.
    WORD size;
    // NULL for forms that are built elsewhere and not parsed from a record; ddd_ParseRecord
    // refuses them.
    RecordParser parse;
    // Frees what the record owns, not the record block. NULL when it owns nothing, as with sizes
    // and value arrays.
    RecordRelease release;
};

// A new record type needs a row here to be allocated, parsed and freed. Types that share a struct,
// such as device and document features, share the parser and releaser and differ just by the type
// in the head.
static const RecordForm RecordForms[] = {
    {DDD_T_HEADER, sizeof(ModelHeader), NULL, ddd_ReleaseHeader},
    {DDD_T_DEVICE_FEATURE, sizeof(FeatureRecord), ddd_ParseFeature, ddd_ReleaseFeature},
    {DDD_T_DOCUMENT_FEATURE, sizeof(FeatureRecord), ddd_ParseFeature, ddd_ReleaseFeature},
    {DDD_T_SOURCE_A, sizeof(SourceRecord), ddd_ParseSource, ddd_ReleaseSource},
    {DDD_T_SOURCE_B, sizeof(SourceRecord), ddd_ParseSource, ddd_ReleaseSource},
    {DDD_T_RULE7, sizeof(ConstraintRuleRecord), ddd_ParseRule, ddd_ReleaseRule},
    {DDD_T_RULE8, sizeof(ConstraintRuleRecord), ddd_ParseRule, ddd_ReleaseRule},
    {DDD_T_ILLUSTRATION, sizeof(IllustrationRecord), ddd_ParseIllustration, ddd_ReleaseIllustration},
    {DDD_T_PAPER, sizeof(PaperRecord), ddd_ParsePaper, ddd_ReleasePaper},
    {DDD_T_FONT, sizeof(FontRecord), ddd_ParseFont, ddd_ReleaseFont},
    {DDD_T_IMAGE, sizeof(ImageRecord), ddd_ParseImage, ddd_ReleaseImage},
    {DDD_T_DEVICE_OPTION, sizeof(OptionRecord), ddd_ParseOption, ddd_ReleaseOption},
    {DDD_T_DOCUMENT_OPTION, sizeof(OptionRecord), ddd_ParseOption, ddd_ReleaseOption},
    {DDD_T_HEADER_LINE, sizeof(HeaderLineRecord), ddd_ParseHeaderLine, ddd_ReleaseHeaderLine},
    {DDD_T_GATED_DATA, sizeof(GatedDataRecord), ddd_ParseGatedData, ddd_ReleaseGatedData},
    {DDD_T_SIZE, sizeof(SizeRecord), ddd_ParseSize, NULL},
    {DDD_T_ICON, sizeof(IconRecord), ddd_ParseIcon, ddd_ReleaseIcon},
    {DDD_T_VALUE_NAME, sizeof(ValueNameRecord), ddd_ParseValueName, ddd_ReleaseValueName},
    {DDD_T_VALUE_ARRAY, sizeof(ValueArrayRecord), ddd_ParseValueArray, NULL},
    {DDD_T_PRESET, sizeof(PresetRecord), ddd_ParsePreset, ddd_ReleasePreset},
    {DDD_T_QUERY_RULE, sizeof(QueryRuleRecord), ddd_ParseQueryRule, ddd_ReleaseQueryRule},
    {DDD_T_SOURCE_RULE, sizeof(SourceRuleRecord), ddd_ParseSourceRule, ddd_ReleaseSourceRule},
    {DDD_K_OPTION_VALUE, sizeof(OptionValue), NULL, ddd_ReleaseOptionValue},
};

static const RecordForm *ddd_RecordForm(INT type)
{
    for (const RecordForm &f : RecordForms)
        if (f.type == type)
            return &f;
    return NULL;
}

// Returns a zero-filled record, which is what lets a releaser run on one that was only partly
// parsed. NULL means either an unknown type or no memory. The file byte of the head is left 0 for
// the fetch functions to fill in.
void *ddd_NewRecord(ModelFile *file, WORD type)
{
    const RecordForm *form = ddd_RecordForm(type);
    if (!form)
        return NULL;
    ModelRecord *r = (ModelRecord *)GlobalAlloc(GPTR, form->size);
    if (!r)
        return NULL;
    r->type = type;
    r->owner = file;
    return r;
}

DWORD ddd_FreeBlock(void *block)
{
    if (!block)
        return 0;
    GlobalFree(block);
    return 1;
}

// Frees a record with all it owns; values inside the loaded file stay.
WORD ddd_FreeRecord(void **record, INT type)
{
    if (!record || !*record)
        return DDD_BAD;
    ModelRecord *head = (ModelRecord *)*record;
    // Type -1 means "whatever the head says". Another non-zero type with a form must agree with
    // the head, while type 0 skips the releaser and frees just the block.
    if (type == -1)
        type = head->type;
    const RecordForm *form = type == 0 ? NULL : ddd_RecordForm(type);
    if (form && head->type != type) {
        *record = NULL;
        return DDD_BAD;
    }
    // The releaser reads its pointers out of the record, so it has to run before the block itself
    // is freed.
    if (form && form->release)
        form->release(head);
    ddd_FreeBlock(head);
    *record = NULL;
    return DDD_OK;
}

WORD ddd_ReleaseRecord(void *record)
{
    if (!record)
        return 0;
    // Works on its own copy of the pointer: the caller's variable is not cleared and must not be
    // used afterwards. Returns 1 when the record was freed and 0 otherwise.
    return ddd_FreeRecord(&record, -1) == DDD_OK ? 1 : 0;
}

// Parses the record at the holding file's cursor: 4 unread bytes, the id, the fields.
WORD ddd_ParseRecord(WORD mode, ModelFile *holding, ModelFile *mainFile, ModelFile *linkedFile, WORD type,
                     void **record)
{
    if (!record)
        return DDD_BAD;
    *record = NULL;
    if (!holding || !holding->openMarker || !mainFile)
        return DDD_BAD;
    // Settled before allocation and before the cursor moves, so a type that has no parser leaves
    // the file position as it was.
    const RecordForm *form = ddd_RecordForm(type);
    if (!form || !form->parse || type == DDD_T_HEADER)
        return DDD_BAD;
    ModelRecord *r = (ModelRecord *)ddd_NewRecord(holding, type);
    if (!r)
        return DDD_NOMEM;
    WORD status = ddd_Skip(holding, 4);
    if (status == DDD_OK)
        status = ddd_ReadWord(holding, &r->id);
    if (status == DDD_OK) {
        // The version comes from the holding file, while both files go along for records that
        // refer to sizes.
        ParseContext ctx = {mode, holding, mainFile, linkedFile, holding->dataVersion};
        status = form->parse(&ctx, r);
    }
    if (status != DDD_OK) {
        // A half-parsed record is freed with all it has collected so far, so the caller gets NULL
        // in *record and has nothing to clean up. The cursor is not put back.
        void *p = r;
        ddd_FreeRecord(&p, type);
        return status;
    }
    *record = r;
    return DDD_OK;
}

// Feature-to-option step: reads option n's id from the feature at the cursor
// of holding and locates it through the directory of the file holding the feature.
static WORD ddd_StepToOption(ModelFile *mainFile, ModelFile *linkedFile, WORD type, WORD option, WORD *fileByte)
{
    ModelFile *holding = ddd_HoldingFile(mainFile, linkedFile, *fileByte);
    WORD nameLength = 0, count = 0, optionId = 0;
    // Skips the 4 unread bytes and the 2-byte id to reach the length of the feature's name.
    WORD status = ddd_Skip(holding, 6);
    if (status == DDD_OK)
        status = ddd_ReadWord(holding, &nameLength);
    // The 9 bytes after the name are control kind 1, default option 2, size id 2 and the option
    // list's byte length 4. With a name of 10 bytes this skips 19 and stands at the option count.
    if (status == DDD_OK)
        status = ddd_Skip(holding, (DWORD)nameLength + 9);
    if (status == DDD_OK)
        status = ddd_ReadWord(holding, &count);
    if (status != DDD_OK)
        return DDD_BAD;
    // Asking for an option past the last one gives DDD_END, not DDD_BAD, so a caller can count
    // options upward until the end.
    if (count < option)
        return DDD_END;
    // Options count from 1, so option must not be 0 here; ddd_LocateOption returns earlier in that
    // case. For option 3, two ids (4 bytes) are skipped and the third is read.
    if (ddd_Skip(holding, (DWORD)(option - 1) * 2) != DDD_OK || ddd_ReadWord(holding, &optionId) != DDD_OK)
        return DDD_BAD;
    WORD optionType = type == DDD_T_DEVICE_FEATURE ? DDD_T_DEVICE_OPTION : DDD_T_DOCUMENT_OPTION;
    // An option id is looked up starting from the file its feature came from, since the feature's
    // list was written for that file. fileByte is then overwritten with the place of the option
    // itself.
    WORD directory = *fileByte == DDD_FILE_MAIN ? DDD_FILE_MAIN : DDD_ROLE_LINKED;
    return ddd_LocateRecord(0, mainFile, linkedFile, directory, optionType, optionId, fileByte);
}

WORD ddd_LocateOption(ModelFile *mainFile, ModelFile *linkedFile, WORD directory, WORD type, WORD id,
                      WORD option, WORD *fileByte)
{
    if (!mainFile || !fileByte)
        return DDD_BAD;
    // Only features have an option list, so an option number with another record type is refused
    // before anything is located.
    if (option != 0 && type != DDD_T_DEVICE_FEATURE && type != DDD_T_DOCUMENT_FEATURE)
        return DDD_BAD;
    WORD status = ddd_LocateRecord(0, mainFile, linkedFile, directory, type, id, fileByte);
    if (status != DDD_OK || option == 0)
        return status;
    // Relies on ddd_LocateRecord having just put the cursor of the holding file on the feature;
    // nothing may read from that file in between.
    return ddd_StepToOption(mainFile, linkedFile, type, option, fileByte);
}

WORD ddd_FetchRecord(WORD mode, ModelFile *mainFile, ModelFile *linkedFile, WORD type, WORD id, WORD option,
                     void **record)
{
    if (!record)
        return DDD_BAD;
    *record = NULL;
    if (!mainFile || !mainFile->openMarker)
        return DDD_BAD;
    WORD fileByte = 0;
    WORD status = ddd_LocateOption(mainFile, linkedFile, DDD_FILE_MAIN, type, id, option, &fileByte);
    if (status != DDD_OK)
        return status;
    // With an option number, the cursor now stands on an option record and not on the feature that
    // was asked for, so the parse type has to follow.
    WORD parseType = type;
    if (option != 0)
        parseType = type == DDD_T_DEVICE_FEATURE ? DDD_T_DEVICE_OPTION : DDD_T_DOCUMENT_OPTION;
    // fileByte tells which of the two files the record was found in, and it is that file's cursor
    // the parser continues from.
    status = ddd_ParseRecord(mode, ddd_HoldingFile(mainFile, linkedFile, fileByte), mainFile, linkedFile,
                             parseType, record);
    if (status == DDD_OK)
        ((ModelRecord *)*record)->file = fileByte;
    return status;
}

WORD ddd_LoadRecord(WORD mode, ModelFile *mainFile, ModelFile *linkedFile, WORD type, WORD id, WORD option,
                    void **record)
{
    return ddd_FetchRecord(mode, mainFile, linkedFile, type, id, option, record);
}

WORD ddd_LoadRecordByIndex(WORD mode, ModelFile *mainFile, ModelFile *linkedFile, WORD type, WORD index,
                           void **record)
{
    if (!record)
        return DDD_BAD;
    *record = NULL;
    // Positions start at 1, so 0 is refused here.
    if (!mainFile || !mainFile->openMarker || index == 0)
        return DDD_BAD;
    WORD fileByte = 0;
    WORD status = ddd_LocateRecord(1, mainFile, linkedFile, DDD_FILE_MAIN, type, index, &fileByte);
    if (status != DDD_OK)
        return status;
    status = ddd_ParseRecord(mode, ddd_HoldingFile(mainFile, linkedFile, fileByte), mainFile, linkedFile, type,
                             record);
    if (status == DDD_OK)
        ((ModelRecord *)*record)->file = fileByte;
    return status;
}

WORD ddd_FetchSizePairs(ModelFile *mainFile, ModelFile *linkedFile, WORD id, SizePair *first, SizePair *second)
{
    if (!first || !second)
        return DDD_BAD;
    // Sizes are fetched as a temporary record: both pairs are copied out and the record is freed.
    // On failure the caller's pairs are left as they were.
    void *record = NULL;
    WORD status = ddd_FetchRecord(DDD_BRIEF, mainFile, linkedFile, DDD_T_SIZE, id, 0, &record);
    if (status != DDD_OK)
        return status;
    *first = ((SizeRecord *)record)->first;
    *second = ((SizeRecord *)record)->second;
    ddd_FreeRecord(&record, DDD_T_SIZE);
    return DDD_OK;
}

// Replaces a value of type 128 by the array at that position of the main file's table.
WORD ddd_ExpandValueArray(ModelFile *mainFile, TypedValue *value)
{
    // A value that is absent or of another type is left alone and counts as success, so callers
    // need not test the type first.
    if (!value || !value->value || value->type != DDD_V_ARRAY)
        return DDD_OK;
    if (value->length < 2)
        return DDD_BAD;
    const BYTE *raw = (const BYTE *)value->value;
    // The value's first two bytes are the position, low byte first: 05 00 selects the fifth array.
    // It is copied out now because clearing the value later may free the bytes.
    WORD position = (WORD)(raw[0] | (raw[1] << 8));
    void *record = NULL;
    WORD status = ddd_LoadRecordByIndex(DDD_BRIEF, mainFile, NULL, DDD_T_VALUE_ARRAY, position, &record);
    if (status != DDD_OK)
        return status;
    ValueArrayRecord *a = (ValueArrayRecord *)record;
    // Flags and ints become DWORDs, as ddd_ReadTypedValue does for single values; other element
    // types stay in their file form.
    BOOL widen = a->elementType == DDD_V_FLAG || a->elementType == DDD_V_INT;
    // Widened elements are read whole: a flag needs one byte, an int four.
    if (widen && a->count && a->elementSize < (a->elementType == DDD_V_FLAG ? 1 : 4)) {
        ddd_FreeRecord(&record, DDD_T_VALUE_ARRAY);
        return DDD_BAD;
    }
    DWORD *block = NULL;
    // The new block is built completely before the old value is touched, so when memory runs out
    // the caller still holds the unchanged value.
    if (widen && a->count) {
        block = (DWORD *)GlobalAlloc(GPTR, (size_t)a->count * 4);
        if (!block) {
            ddd_FreeRecord(&record, DDD_T_VALUE_ARRAY);
            return DDD_NOMEM;
        }
        for (WORD i = 0; i < a->count; ++i) {
            // Steps by the stored element size, not by the bytes used: ints stored 6 bytes apart
            // are read from offsets 0, 6 and 12, four bytes each.
            const BYTE *e = a->elements + (size_t)i * a->elementSize;
            block[i] = a->elementType == DDD_V_FLAG
                           ? (e[0] ? 1u : 0u)
                           : (DWORD)e[0] | ((DWORD)e[1] << 8) | ((DWORD)e[2] << 16) | ((DWORD)e[3] << 24);
        }
    }
    // From here on nothing can fail, so the old value may be given up.
    ddd_ClearTypedValue(value);
    value->type = a->elementType;
    value->length = a->elementSize;
    value->valueCount = a->count;
    if (widen) {
        // Replaces the stored element size, because the elements in the block are now 4 bytes
        // apart. An empty array leaves value NULL and owned 0.
        value->length = 4;
        value->value = block;
        value->owned = block ? 1 : 0;
    } else {
        // Points into the main file's data without a copy, so the pointer remains good after the
        // array record is freed below but not after the file's data is released.
        value->value = a->count ? (void *)a->elements : NULL;
        value->owned = 0;
    }
    ddd_FreeRecord(&record, DDD_T_VALUE_ARRAY);
    return DDD_OK;
}
