// Constraint rules: the walk over a feature's or option's rule lists, subjects,
// grouped conditions, the built-in checks, the whole check of a change and the
// writing of fired rules' actions.
#include "cst.h"

#include "sto_stamp.h"
#include "utl.h"

#include <cstring>

namespace {

// A growable id list with inline room, as the check keeps its changed ids.
struct IdList {
    // While the list is short, ids points at this array inside the same object, so copying an
    // IdList by value would leave the copy writing into the original's room.
    WORD room[CST_ITEM_INLINE];
    WORD *ids;
    WORD count;
    // Inline capacity handed to cst_AppendUniqueId, not the size of the current block. It must not
    // exceed CST_ITEM_INLINE, or appends would run past room before the list moves to the heap.
    WORD capacity;
};

void InitList(IdList *list, WORD capacity)
{
    list->ids = list->room;
    list->count = 0;
    list->capacity = capacity;
}

void FreeList(IdList *list)
{
    // A pointer other than room can only be a block that cst_AppendUniqueId allocated with
    // GlobalAlloc. Re-initialising afterwards leaves the list usable and makes a second call
    // harmless.
    if (list->ids != list->room)
        GlobalFree(list->ids);
    InitList(list, list->capacity);
}

WORD Append(IdList *list, WORD id)
{
    // An id already present succeeds without growing the list, so count is the number of distinct
    // ids. Callers treat any nonzero answer as failure.
    return cst_AppendUniqueId(id, list->capacity, &list->ids, &list->count);
}

// Size of one value of a type, 0 for a type without a fixed size.
DWORD TypeSize(WORD type)
{
    switch (type) {
    case ITEM_TYPE_BYTE: return 1;
    case ITEM_TYPE_SHORT: case ITEM_TYPE_WORD: return 2;
    // FLOAT has a size here, so it can be copied, but ReadNumber does not know it, and a
    // comparison of two FLOAT values answers CST_NOT_COMPARABLE.
    case ITEM_TYPE_FLAG: case ITEM_TYPE_LONG: case ITEM_TYPE_DWORD: case ITEM_TYPE_INT: case ITEM_TYPE_FLOAT:
        return 4;
    default: return 0;
    }
}

// Value i of a typed value as a comparable operand: a zero-padded copy of its
// bytes, or for a STRING a slot holding the text pointer. False when absent.
bool RuleOperand(const TypedValue *value, WORD i, ValueSlot *slot)
{
    // Clearing the whole slot first means a 1- or 2-byte value leaves no stale upper bytes behind
    // it.
    slot->raw = 0;
    if (!value->value)
        return false;
    // A TypedValue points straight at its text, while cst_CompareValues and cst_SetValue expect
    // the address of a text pointer. The slot supplies that extra level. A STRING holds one text,
    // so any index but 0 is absent.
    if (value->type == ITEM_TYPE_STRING) {
        if (i != 0)
            return false;
        slot->pointer = value->value;
        return true;
    }
    // The stored length is the distance between values; when it is 0 the type's own size stands
    // in. With length 2, value 2 is read from byte offset 4.
    WORD length = value->length;
    if (length == 0)
        length = static_cast<WORD>(TypeSize(value->type));
    // Neither a stored length nor a known size: the value cannot be located, so it counts as
    // absent.
    if (length == 0)
        return false;
    // At most 8 bytes go into the slot, although the step from one value to the next stays the
    // full length.
    std::memcpy(slot->bytes, static_cast<const BYTE *>(value->value) + static_cast<DWORD>(i) * length,
                length > 8 ? 8 : length);
    return true;
}

// Number of values a typed value holds (0 counts as 1 when a value is present).
WORD ValueCount(const TypedValue *value)
{
    if (!value->value)
        return 0;
    if (value->type == ITEM_TYPE_STRING)
        return 1;
    // A present value with a count of 0 is one value, so loops over the values run at least once
    // for it.
    return value->valueCount ? value->valueCount : 1;
}

// The proposed value of a change as an operand, or the item's current value.
bool ChangeOperand(ConstraintContext *context, const FeatureChange *change, WORD *type, ValueSlot *slot)
{
    slot->raw = 0;
    // A change without a value asks about the item as it stands, so the stored setting is read
    // further down instead.
    if (change->value) {
        *type = change->type;
        if (change->type == ITEM_TYPE_STRING) {
            // For a STRING, change->value is the address of a text pointer, unlike
            // TypedValue::value, which is the text itself. Mixing up the two would make the
            // comparison read pointer bytes as characters.
            slot->pointer = *static_cast<void *const *>(change->value);
            return true;
        }
        // A type of unknown size is refused here, because the copy below has no other bound.
        DWORD size = TypeSize(change->type);
        if (!size)
            return false;
        std::memcpy(slot->bytes, change->value, size);
        return true;
    }
    DWORD size = 0;
    return itm_GetValue(change->item, context->document, context->device, type, &size, slot) == ITM_STATUS_OK;
}

// True when the rule is skipped in the check mode.
bool SkippedInMode(WORD mode, WORD flags)
{
    // Modes 1 and 2 each honour their own skip flag and both leave out the mode-3-only rules. Mode
    // 3 runs just those rules, and any other mode, such as the 0 used by cst_HasRefusedItem, skips
    // nothing.
    switch (mode) {
    case 1: return (flags & (CST_RULE_SKIP_MODE1 | CST_RULE_MODE3_ONLY)) != 0;
    case 2: return (flags & (CST_RULE_SKIP_MODE2 | CST_RULE_MODE3_ONLY)) != 0;
    case 3: return (flags & CST_RULE_MODE3_ONLY) == 0;
    default: return false;
    }
}

// Items a rule involves (list 3): a list-8 rule's subject; a list-7 rule's
// condition items and the items of its class.
WORD cst_ListRuleItems(WORD selector, const ConstraintRuleRecord *rule, ConstraintResult *result)
{
    // A list-8 rule is judged by its subject alone in cst_EvaluateConditions, so its subject is
    // the one item to report.
    if (selector != 0)
        return cst_AppendUniqueId(rule->subject.itemId, CST_ITEM_INLINE, &result->items, &result->itemCount);
    for (WORD i = 0; i < rule->conditions.count; i++) {
        WORD status = cst_AppendUniqueId(rule->conditions.items[i].itemId, CST_ITEM_INLINE, &result->items,
                                         &result->itemCount);
        if (status)
            return status;
    }
    // The paper and source items that the class checks read, beyond those named in the conditions.
    // A 0 ends a row early. Class 0x1000 has no row, so a rule of that class adds nothing beyond
    // its condition items.
    static const struct { WORD ruleClass; WORD items[4];
    } kClassItems[] = {
        {0x0400, {ITEM_OUTPUT_PAPER, ITEM_DM_PAPER_SIZE, ITEM_PAPER_TRAY, ITEM_DM_DEFAULT_SOURCE}},
        {0x0800, {ITEM_OUTPUT_PAPER, ITEM_DM_PAPER_SIZE, ITEM_SOURCE_A, 0}},
        {0x0C00, {ITEM_OUTPUT_PAPER, ITEM_DM_PAPER_SIZE, ITEM_SOURCE_B, 0}},
        {0x1400, {ITEM_INSERT_PAPER_SIZE, 0, 0, 0}},
        {0x1800, {ITEM_INSERTER_PAPER_SIZE, 0, 0, 0}},
        {0x1C00, {ITEM_INSERTER_PAPER_SIZE, ITEM_SOURCE_B, 0, 0}},
        {0x2000, {ITEM_INSERT_PAPER_SIZE, ITEM_SOURCE_B, 0, 0}},
        {0x2400, {ITEM_OUTPUT_PAPER, ITEM_DM_PAPER_SIZE, ITEM_BANNER_TRAY, 0}},
    };
    WORD ruleClass = rule->flags & CST_RULE_CLASS_MASK;
    for (const auto &row : kClassItems) {
        if (row.ruleClass != ruleClass)
            continue;
        for (WORD id : row.items) {
            if (!id)
                break;
            WORD status = cst_AppendUniqueId(id, CST_ITEM_INLINE, &result->items, &result->itemCount);
            // Duplicates answer CST_OK, so a nonzero status here is a real failure, and the ids
            // added before it stay in the result.
            if (status)
                return status;
        }
    }
    return CST_OK;
}

// The paper and paper-source situation, each value from the change when it
// names the item, else from the settings, with the conflict bits of what was read.
struct PaperContext {
    // tray and paper hold resolved codes: the placeholders for automatic selection and "same as
    // paper" have been followed to the item behind them where GatherPaperContext does so.
    DWORD tray, sourceB, sourceA, paper, sourceAOn, insertPaper, inserterPaper, bannerTray, bannerSheet;
    // Records which items tray and paper were taken from, so that a conflict is reported against
    // each item that had a part in it.
    WORD trayBits, paperBits;
};

// One item's value for the paper tests: the proposed one when the change names it.
bool PaperValue(ConstraintContext *context, const FeatureChange *change, WORD item, DWORD *out)
{
    // A change naming the item but carrying no value falls through to the stored setting.
    if (change && change->item == item && change->value) {
        *out = static_cast<DWORD>(itm_GetIntFromValue(change->type, change->value));
        // For the 4-byte unsigned types the raw bytes replace the converted INT, so the full bit
        // pattern is kept.
        if (change->type == ITEM_TYPE_DWORD || change->type == ITEM_TYPE_FLAG)
            std::memcpy(out, change->value, 4);
        return true;
    }
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot;
    slot.raw = 0;
    // Any status but OK fails the read; through GatherPaperContext one unreadable item makes the
    // whole paper test answer 2, an error rather than a conflict.
    if (itm_GetValue(item, context->document, context->device, &type, &size, &slot) != ITM_STATUS_OK)
        return false;
    *out = static_cast<DWORD>(itm_GetIntFromValue(type, slot.bytes));
    if (type == ITEM_TYPE_DWORD || type == ITEM_TYPE_FLAG)
        std::memcpy(out, slot.bytes, 4);
    return true;
}

bool GatherPaperContext(ConstraintContext *context, const FeatureChange *change, PaperContext *pc)
{
    // Fields not reached before a failed read stay 0, so callers must not use the context when
    // this answers false.
    std::memset(pc, 0, sizeof(*pc));
    if (!PaperValue(context, change, ITEM_PAPER_TRAY, &pc->tray))
        return false;
    pc->trayBits = CST_BIT_TRAY;
    // Automatic selection names no source record to measure against. Unless the model has
    // capability 0x10, the DM default source is taken instead, and its bit joins the tray's
    // because either item may now cause the conflict.
    if (pc->tray == SOURCE_CODE_AUTO_SELECT && !ddd_HasCapability(context->session->mainFile, 0x10)) {
        if (!PaperValue(context, change, ITEM_DM_DEFAULT_SOURCE, &pc->tray))
            return false;
        pc->trayBits |= CST_BIT_DM_SOURCE;
    }
    if (!PaperValue(context, change, ITEM_SOURCE_B, &pc->sourceB) ||
        !PaperValue(context, change, ITEM_SOURCE_A, &pc->sourceA) ||
        !PaperValue(context, change, ITEM_OUTPUT_PAPER, &pc->paper))
        return false;
    pc->paperBits = CST_BIT_OUTPUT_PAPER;
    // The output paper may simply follow the document paper. The real code is then read from that
    // item, and both items are marked as involved.
    if (pc->paper == PAPER_CODE_SAME_AS_PAPER) {
        if (!PaperValue(context, change, ITEM_DM_PAPER_SIZE, &pc->paper))
            return false;
        pc->paperBits |= CST_BIT_PAPER;
    }
    // All of these must be readable even if the test at hand uses just one of them.
    return PaperValue(context, change, ITEM_SOURCE_A_ON, &pc->sourceAOn) &&
           PaperValue(context, change, ITEM_INSERT_PAPER_SIZE, &pc->insertPaper) &&
           PaperValue(context, change, ITEM_INSERTER_PAPER_SIZE, &pc->inserterPaper) &&
           PaperValue(context, change, ITEM_BANNER_TRAY, &pc->bannerTray) &&
           PaperValue(context, change, ITEM_BANNER_SHEET, &pc->bannerSheet);
}

// All conflict bits the context may give, before the masks of a test.
WORD ContextBits(const PaperContext *pc)
{
    // The fixed bits are set whether or not the item matters to the test, so the result is meant
    // to be cut down by a mask before it is reported.
    return pc->trayBits | pc->paperBits | CST_BIT_SOURCE_B | CST_BIT_SOURCE_A | CST_BIT_INSERT_PAPER |
           CST_BIT_INSERTER_PAPER | CST_BIT_BANNER_TRAY;
}

// A paper's size in 0.1 mm: a user paper's width and height items, else its record's first pair.
bool PaperSize(ConstraintContext *context, DWORD paper, WORD *width, WORD *height)
{
    // A user paper's dimensions live in two runs of consecutive items: index 2 reads
    // ITEM_USER_PAPER_WIDTH + 2 and ITEM_USER_PAPER_HEIGHT + 2. An index of -1 sends the paper to
    // its model record.
    SHORT slot = itm_IsCustomPaperCode(static_cast<WORD>(paper)) ? itm_CustomPaperIndex(static_cast<WORD>(paper)) : -1;
    if (slot >= 0) {
        // Passing no change means both dimensions come from the stored settings.
        DWORD w = 0, h = 0;
        if (!PaperValue(context, nullptr, static_cast<WORD>(ITEM_USER_PAPER_WIDTH + slot), &w) ||
            !PaperValue(context, nullptr, static_cast<WORD>(ITEM_USER_PAPER_HEIGHT + slot), &h))
            return false;
        *width = static_cast<WORD>(w);
        *height = static_cast<WORD>(h);
        return true;
    }
    ModelSession *s = context->session;
    void *record = nullptr;
    // The fetched record belongs to this function until it is released, so the size is copied out
    // first.
    if (ddd_FetchRecord(DDD_FULL, s->mainFile, s->linkedFile, DDD_T_PAPER, static_cast<WORD>(paper), 0, &record) !=
            DDD_OK ||
        !record)
        return false;
    const PaperRecord *p = static_cast<const PaperRecord *>(record);
    *width = p->size.cx;
    *height = p->size.cy;
    ddd_ReleaseRecord(record);
    return true;
}

// The custom size range of a source: false when it cannot be read; *accepts
// false when its papers do not list the user paper code 262.
bool SourceRange(ConstraintContext *context, WORD type, DWORD id, bool *accepts, SizePair *low, SizePair *high)
{
    ModelSession *s = context->session;
    void *record = nullptr;
    if (ddd_FetchRecord(DDD_FULL, s->mainFile, s->linkedFile, type, static_cast<WORD>(id), 0, &record) != DDD_OK ||
        !record)
        return false;
    const SourceRecord *source = static_cast<const SourceRecord *>(record);
    *accepts = false;
    // One matching entry is enough, and an empty paper list leaves accepts false. Callers treat
    // that as a misfit without looking at the size range.
    for (WORD i = 0; i < source->paperIds.count; i++)
        *accepts = *accepts || source->paperIds.items[i].value == PAPER_CODE_USER_FIRST;
    *low = source->minCustomSize;
    *high = source->maxCustomSize;
    // Both size pairs are copied by value before this point, since the record must not be read
    // after its release.
    ddd_ReleaseRecord(record);
    return true;
}

bool Inside(WORD w, WORD h, const SizePair &low, const SizePair &high)
{
    // Both ends are inclusive, and width and height are tested separately, so a caller who allows
    // a turned sheet must call again with the two swapped.
    return w >= low.cx && w <= high.cx && h >= low.cy && h <= high.cy;
}

// The paper against the tray for operators 7, 8, 10, 11, 12: 1 conflict (bits set), 0 none, 2 error.
WORD cst_CheckSourceFit(ConstraintContext *context, BYTE op, WORD *bits)
{
    PaperContext pc;
    // No change is passed, so this test sees the stored settings alone.
    if (!GatherPaperContext(context, nullptr, &pc))
        return 2;
    // Standard papers cannot conflict here; the size range is a matter for user papers.
    if (!itm_IsCustomPaperCode(static_cast<WORD>(pc.paper)))
        return 0;
    WORD w = 0, h = 0;
    if (!PaperSize(context, pc.paper, &w, &h))
        return 2;
    bool accepts = false;
    SizePair low = {0, 0}, high = {0, 0};
    // Operator 8 tests source A and the other operators the tray. Both are looked up as
    // DDD_T_SOURCE_A records.
    DWORD source = op == 8 ? pc.sourceA : pc.tray;
    if (!SourceRange(context, DDD_T_SOURCE_A, source, &accepts, &low, &high))
        return 2;
    // Operator 11 measures the sheet turned, operator 12 accepts either way round, and the rest
    // take it as it is. With a range of 900 x 1400 to 2970 x 2160, a 2100 x 2970 paper fits under
    // 11 and 12, but conflicts under 7, where 2970 exceeds 2160.
    bool fits;
    if (!accepts)
        fits = false;
    else if (op == 11)
        fits = Inside(h, w, low, high);
    else if (op == 12)
        fits = Inside(w, h, low, high) || Inside(h, w, low, high);
    else
        fits = Inside(w, h, low, high);
    // A fit returns before bits is touched, so bits gathered by earlier conditions survive.
    if (fits)
        return 0;
    *bits |= ContextBits(&pc) & (op == 8 ? 0x0013u : 0x000Fu);
    return 1;
}

// The class check of a fired rule: 1 conflict, 0 none (bits cleared), 2 error.
WORD cst_CheckClassFit(ConstraintContext *context, const FeatureChange *change, WORD ruleClass, WORD *bits)
{
    PaperContext pc;
    // Here the change is passed on, so a proposed paper or source is tested in place of the stored
    // one.
    if (!GatherPaperContext(context, change, &pc))
        return 2;
    // One row says which paper is measured against which source record, which conflict bits may be
    // reported, and when the class applies at all.
    struct ClassRow {
        WORD ruleClass;
        BYTE paperFrom;  // 0 the paper, 1 the insert paper, 2 the inserter paper
        WORD sourceType;
        BYTE sourceFrom;  // 0 tray, 1 source A, 2 source B, 3 banner tray, 4 the literal id
        // Source id used when sourceFrom is 4; 0 and unused otherwise.
        WORD literal;
        WORD mask;
        BYTE when;  // 0 always, 1 source A on, 2 banner sheet set
    };
    // For example, class 0x1400 measures the insert paper against the DMBIN_MANUAL source record,
    // while class 0x0800 measures the paper against source A, and only while source A is on.
    static const ClassRow kRows[] = {
        {0x0400, 0, DDD_T_SOURCE_A, 0, 0, 0x000F, 0},
        {0x0800, 0, DDD_T_SOURCE_A, 1, 0, 0x0013, 1},
        {0x0C00, 0, DDD_T_SOURCE_B, 2, 0, 0x0023, 0},
        {0x1400, 1, DDD_T_SOURCE_A, 4, DMBIN_MANUAL, 0x0040, 0},
        {0x1800, 2, DDD_T_SOURCE_A, 4, SOURCE_CODE_INSERTER, 0x0080, 0},
        {0x1C00, 2, DDD_T_SOURCE_B, 2, 0, 0x00A0, 0},
        {0x2000, 1, DDD_T_SOURCE_B, 2, 0, 0x0060, 0},
        {0x2400, 0, DDD_T_SOURCE_A, 3, 0, 0x0803, 2},
    };
    const ClassRow *row = nullptr;
    for (const ClassRow &r : kRows) {
        if (r.ruleClass == ruleClass)
            row = &r;
    }
    // A class without a row, or one whose switch is off, withdraws the conflict: the answer is 0
    // and the whole bit word is cleared, not just this class's mask.
    if (!row || (row->when == 1 && pc.sourceAOn == 0) || (row->when == 2 && pc.bannerSheet == 0)) {
        *bits = 0;
        return 0;
    }
    DWORD paper = row->paperFrom == 0 ? pc.paper : row->paperFrom == 1 ? pc.insertPaper : pc.inserterPaper;
    DWORD source = row->sourceFrom == 0   ? pc.tray
                   : row->sourceFrom == 1 ? pc.sourceA
                   : row->sourceFrom == 2 ? pc.sourceB
                   : row->sourceFrom == 3 ? pc.bannerTray
                                          : row->literal;
    WORD w = 0, h = 0;
    bool accepts = false;
    SizePair low = {0, 0}, high = {0, 0};
    // There is no early exit for standard papers as in cst_CheckSourceFit: their size comes from
    // the paper record and is tested too.
    if (!PaperSize(context, paper, &w, &h) || !SourceRange(context, row->sourceType, source, &accepts, &low, &high))
        return 2;
    // The source must list the user paper code and the size must lie in its custom range; failing
    // either one is a conflict.
    if (accepts && Inside(w, h, low, high)) {
        *bits = 0;
        return 0;
    }
    // The mask keeps the bits of the items this class looked at, since ContextBits sets those of
    // the other sources as well.
    WORD add = ContextBits(&pc) & row->mask;
    // A literal bin is not read from one item, so the items that currently select it have to be
    // found. If the cover tray holds DMBIN_MANUAL, a class 0x1400 conflict also gets
    // CST_BIT_COVER_TRAY; a tray set to another bin adds nothing.
    if (row->sourceFrom == 4) {
        static const WORD kBinItems[3] = {ITEM_COVER_TRAY, ITEM_TRAILING_TRAY, ITEM_INSERT_TRAY};
        static const WORD kBinBits[3] = {CST_BIT_COVER_TRAY, CST_BIT_TRAILING_TRAY, CST_BIT_INSERT_TRAY};
        for (int i = 0; i < 3; i++) {
            DWORD v = 0;
            if (!PaperValue(context, change, kBinItems[i], &v))
                return 2;
            if (v == row->literal)
                add |= kBinBits[i];
        }
    }
    *bits |= add;
    return 1;
}

// Class 0x1000: a user paper outside the custom range of its paper record: 1, else 0, 2 error.
WORD cst_CheckUserPaperRange(ConstraintContext *context, const FeatureChange *change)
{
    PaperContext pc;
    if (!GatherPaperContext(context, change, &pc))
        return 2;
    // The limits apply to user papers, so other papers pass without a record being fetched.
    if (!itm_IsCustomPaperCode(static_cast<WORD>(pc.paper)))
        return 0;
    WORD w = 0, h = 0;
    if (!PaperSize(context, pc.paper, &w, &h))
        return 2;
    ModelSession *s = context->session;
    void *record = nullptr;
    if (ddd_FetchRecord(DDD_FULL, s->mainFile, s->linkedFile, DDD_T_PAPER, static_cast<WORD>(pc.paper), 0,
                        &record) != DDD_OK ||
        !record)
        return 0;  // no record: no limit
    const PaperRecord *p = static_cast<const PaperRecord *>(record);
    bool outside = false;
    // The record's size pair serves as the lower limit. A limit with a 0 in either dimension is
    // not applied: with size 900 x 1400 and maxSize 0 x 0, a paper of 5000 x 1500 passes. A paper
    // exactly on a limit is inside.
    if (p->size.cx && p->size.cy && (w < p->size.cx || h < p->size.cy))
        outside = true;
    if (p->maxSize.cx && p->maxSize.cy && (w > p->maxSize.cx || h > p->maxSize.cy))
        outside = true;
    ddd_ReleaseRecord(record);
    return outside ? 1 : 0;
}

// The output paper (or the paper when it is the same) against a size
// record's smallest and largest size: 1 a user paper outside it (bit 0x0002),
// 0 inside or not a user paper, 2 a failed read.
WORD cst_CheckSizeRecordFit(ConstraintContext *context, WORD sizeRecordId, WORD *bits)
{
    DWORD paper = 0;
    // The null change makes this a test of the stored output paper, even when the caller is
    // checking a proposal.
    if (!PaperValue(context, nullptr, ITEM_OUTPUT_PAPER, &paper))
        return 2;
    if (paper == PAPER_CODE_SAME_AS_PAPER && !PaperValue(context, nullptr, ITEM_DM_PAPER_SIZE, &paper))
        return 2;
    if (!itm_IsCustomPaperCode(static_cast<WORD>(paper)))
        return 0;
    WORD w = 0, h = 0;
    if (!PaperSize(context, paper, &w, &h))
        return 2;
    ModelSession *s = context->session;
    void *record = nullptr;
    // A missing size record is an error here, unlike the missing paper record in
    // cst_CheckUserPaperRange, which means no limit.
    if (ddd_FetchRecord(DDD_FULL, s->mainFile, s->linkedFile, DDD_T_SIZE, sizeRecordId, 0, &record) != DDD_OK ||
        !record)
        return 2;
    const SizeRecord *size = static_cast<const SizeRecord *>(record);
    bool inside = Inside(w, h, size->first, size->second);
    ddd_ReleaseRecord(record);
    if (inside)
        return 0;
    *bits |= CST_BIT_OUTPUT_PAPER;
    return 1;
}

// The size record id of a feature or option record; 0 for any other kind.
WORD RecordSizeId(WORD type, const void *record)
{
    // Both kinds of feature and both kinds of option share their layout, so one cast serves each
    // pair. Callers take an id of 0 as no size limit and answer 0.
    if (type == DDD_T_DEVICE_FEATURE || type == DDD_T_DOCUMENT_FEATURE)
        return static_cast<const FeatureRecord *>(record)->sizeRecordId;
    if (type == DDD_T_DEVICE_OPTION || type == DDD_T_DOCUMENT_OPTION)
        return static_cast<const OptionRecord *>(record)->sizeRecordId;
    return 0;
}

// Operator 9, a user paper outside the size range of the record the condition
// selects (the rule-carrying record when it is the one meant): 1, 0 or 2.
WORD CheckSizeCondition(ConstraintContext *context, const FeatureChange *change, const void *carrier, WORD item,
                        TypedValue *value, WORD *bits)
{
    ModelSession *s = context->session;
    // A value of type 128 has to be expanded before its type, length and bytes can be used below.
    // The expansion changes the caller's value in place.
    if (value->type == 128 && value->value && ddd_ExpandValueArray(s->mainFile, value) != DDD_OK)
        return 2;
    // When the condition names the item being changed, the record whose rules are being walked may
    // be the very one it means, which saves a lookup.
    if (change && carrier && change->item == item) {
        WORD kind = static_cast<const ModelRecord *>(carrier)->type;
        bool feature = kind == DDD_T_DEVICE_FEATURE || kind == DDD_T_DOCUMENT_FEATURE;
        bool option = kind == DDD_T_DEVICE_OPTION || kind == DDD_T_DOCUMENT_OPTION;
        bool meant = false;
        // Without a value the condition speaks of the feature as a whole, so a feature carrier
        // matches directly.
        if (feature && !value->value)
            meant = true;
        else if (option && value->value) {
            WORD type = 0;
            ValueSlot proposed, rule;
            // Operator 0 is a plain equality test: the option carrier is meant when the proposed
            // value equals the condition's first value. A failed read or differing types leave
            // meant false, and the lookup below decides.
            meant = ChangeOperand(context, change, &type, &proposed) && RuleOperand(value, 0, &rule) &&
                    cst_CompareValues(0, value->type, &rule, type, &proposed) == CST_TRUE;
        }
        if (meant) {
            WORD id = RecordSizeId(kind, carrier);
            return id ? cst_CheckSizeRecordFit(context, id, bits) : 0;
        }
    }
    WORD type = 0;
    void *record = nullptr;
    // An item or option that the model does not have sets no size limit, so the condition simply
    // does not hold.
    if (ddd_FindOption(DDD_FULL, s->mainFile, s->linkedFile, item, value->value, &type, &record) != DDD_OK ||
        !record)
        return 0;
    WORD id = RecordSizeId(type, record);
    // A result of type 1 is a plain GlobalAlloc block, not a model record, so it is freed
    // differently. RecordSizeId gives 0 for it.
    if (type == 1)
        GlobalFree(record);
    else
        ddd_ReleaseRecord(record);
    return id ? cst_CheckSizeRecordFit(context, id, bits) : 0;
}

// One condition on the stored settings: 1 holds, 0 not, 2 cannot be evaluated.
// The change and the rule-carrying record serve operator 9 only. The body of
// cst_EvaluateCondition, which checks its arguments first.
WORD EvaluateCondition(ConstraintContext *context, const FeatureChange *change, const void *carrier, BYTE op,
                       WORD item, TypedValue *value, WORD *bits)
{
    // Operator 9 compares no values; cst_CompareValues would refuse it.
    if (op == 9)
        return CheckSizeCondition(context, change, carrier, item, value, bits);
    WORD type = 0;
    DWORD size = 0;
    ValueSlot current;
    current.raw = 0;
    WORD status = itm_GetValue(item, context->document, context->device, &type, &size, &current);
    // Status 1 is treated as a condition that does not hold, while any other failure makes the
    // rule impossible to evaluate.
    if (status == 1)
        return 0;
    if (status != ITM_STATUS_OK)
        return 2;
    // Expansion happens in place, so it must come before the values are counted and read.
    if (value->type == 128) {
        if (ddd_ExpandValueArray(context->session->mainFile, value) != DDD_OK)
            return 2;
    }
    WORD n = ValueCount(value);
    // No value to compare with is an error, not a condition that fails.
    if (n == 0)
        return 2;
    bool any = false, allDiffer = true;
    for (WORD i = 0; i < n; i++) {
        ValueSlot rule;
        if (!RuleOperand(value, i, &rule))
            return 2;
        // Operator 2 holds when the setting differs from every value: test each for equality.
        WORD answer = cst_CompareValues(op == 2 ? 0 : op, value->type, &rule, type, &current);
        // Differing types, a missing text or an operator the type does not allow all end up here
        // and make the whole rule answer 2.
        if (answer != CST_TRUE && answer != CST_FALSE)
            return 2;
        if (answer == CST_TRUE) {
            any = true;
            allDiffer = false;
        }
    }
    // Operator 2 needs every value to differ: values 1 and 2 hold for setting 3 but not for
    // setting 2. The other operators need one value that holds, with the rule's value on the left:
    // operator 3 with rule value 5 and setting 3 holds, as 5 > 3.
    bool holds = op == 2 ? allDiffer : any;
    // These operators compare as equality and then add a size test, so the condition finally holds
    // only when the user paper does not fit the source.
    if (holds && (op == 7 || op == 8 || (op >= 10 && op <= 12)))
        return cst_CheckSourceFit(context, op, bits);
    return holds ? 1 : 0;
}

// Checks the current value of an item in mode 0; true when it answers code 1.
WORD cst_HasRefusedItem(HANDLE printer, ConstraintContext *context, const WORD *items, WORD count, bool *refused)
{
    *refused = false;
    // One probe serves all items. What an earlier item left in it cannot be mistaken for a
    // refusal, since the loop stops at the first code 1.
    ConstraintResult *probe = cst_NewResult();
    if (!probe)
        return CST_NOMEM;
    WORD status = CST_OK;
    for (WORD i = 0; i < count && !*refused; i++) {
        // This re-enters the whole check, but in mode 0, and cst_EvaluateConditions calls this
        // function in modes 1 and 3 alone, so the recursion goes no deeper. The null value asks
        // about the item as it is set now.
        status = cst_CheckChange(0, printer, context->session, context->document, context->device, nullptr,
                                 items[i], 0, nullptr, probe, nullptr, 0);
        if (status == CST_NOMEM)
            break;
        // An item that cannot be checked counts as not refused; running out of memory is the one
        // failure passed on.
        status = CST_OK;
        if (probe->code == 1)
            *refused = true;
    }
    cst_FreeResult(probe);
    return status;
}

// Conditions of a rule: 1 fired, 0 not, 2 cannot be evaluated.
WORD cst_EvaluateConditions(WORD mode, WORD selector, HANDLE printer, ConstraintContext *context,
                            const FeatureChange *change, const void *carrier, ConstraintRuleRecord *rule,
                            WORD **involved, WORD *involvedCount, WORD *bits)
{
    if (SkippedInMode(mode, rule->flags))
        return 0;
    // List-8 rules work the other way round: they fire when the subject does not hold in the
    // stored settings.
    if (selector != 0) {
        // Bits found while testing the subject are dropped, so they do not reach the caller.
        WORD subjectBits = 0;
        WORD holds = EvaluateCondition(context, change, carrier, rule->subject.op, rule->subject.itemId,
                                       &rule->subject.value, &subjectBits);
        if (holds == 2)
            return 2;
        if (involved && cst_AppendUniqueId(rule->subject.itemId, CST_CHANGED_INLINE, involved, involvedCount))
            return 2;
        return holds ? 0 : 1;
    }
    // Ids and bits are held per group and merged into the caller's only when the group is
    // complete, so a group that fails halfway leaves no trace.
    IdList group;
    InitList(&group, CST_CHANGED_INLINE);
    WORD groupBits = 0;
    bool matched = false;
    WORD n = rule->conditions.count;
    WORD i = 0;
    // Combinator 2 links a condition to the next by "or", 3 or 4 closes a group, and other values
    // mean "and". The groups are alternatives. Combinators 2, 1, 3, 3 on A, B, C, D read as ((A or
    // B) and C) or D.
    while (i < n) {
        ChainedCondition *c = &rule->conditions.items[i];
        WORD holds = EvaluateCondition(context, change, carrier, c->op, c->itemId, &c->value, &groupBits);
        // An error ends the evaluation at once, even if an earlier group has already matched.
        if (holds == 2) {
            FreeList(&group);
            return 2;
        }
        bool complete = false;
        if (holds) {
            // Just the condition that held is recorded, not the or-members skipped after it.
            if (Append(&group, c->itemId)) {
                FreeList(&group);
                return 2;
            }
            if (c->combinator == 3 || c->combinator == 4)
                complete = true;
            else if (c->combinator == 2) {
                // Pass over the rest of the or-chain to its last member.
                while (i + 1 < n && rule->conditions.items[i].combinator == 2)
                    i++;
                // The last member of an or-chain carries the link to what follows, so its
                // combinator decides whether the group is complete.
                BYTE last = rule->conditions.items[i].combinator;
                if (last == 3 || last == 4)
                    complete = true;
            }
            i++;
        } else if (c->combinator == 2) {
            // A failed or-member decides nothing yet; the next member of the chain gets its turn.
            i++;
            continue;
        } else {
            // A required condition failed, so the rest of the group is pointless. In the example
            // above, if A and B both fail, the scan goes from B to C, which closes the group, and
            // testing resumes at D.
            WORD j = i;
            while (j < n && rule->conditions.items[j].combinator != 3 && rule->conditions.items[j].combinator != 4)
                j++;
            groupBits = 0;
            group.count = 0;
            // Jump past the group's closing condition to the next group.
            i = (j < n) ? j + 1 : i + 1;
            continue;
        }
        // More conditions of the same group follow. A group whose last condition has neither 3 nor
        // 4 does not complete, and so cannot match.
        if (!complete)
            continue;
        // In these modes a group does not count when one of its items is itself refused at its
        // current value. The group is dropped and the next alternative is tried.
        if (mode == 1 || mode == 3) {
            bool refused = false;
            if (cst_HasRefusedItem(printer, context, group.ids, group.count, &refused) == CST_NOMEM) {
                FreeList(&group);
                return 2;
            }
            if (refused) {
                group.count = 0;
                groupBits = 0;
                continue;
            }
        }
        *bits |= groupBits;
        matched = true;
        // Without a list to fill, one matching group settles the answer. With one, the walk goes
        // on so that the items of each matching group are collected.
        if (!involved) {
            FreeList(&group);
            return 1;
        }
        if (cst_AppendIds(CST_CHANGED_INLINE, involved, involvedCount, group.ids, group.count)) {
            FreeList(&group);
            return 2;
        }
        group.count = 0;
        groupBits = 0;
    }
    FreeList(&group);
    return matched ? 1 : 0;
}

// One rule against a change: 0 not fired, 1 or 3 fired, 2 not this rule or an error.
WORD cst_EvaluateRule(WORD mode, WORD collect, WORD selector, HANDLE printer, ConstraintContext *context,
                      const FeatureChange *change, const void *carrier, ConstraintResult *result,
                      ConstraintRuleRecord *rule, const ItemCondition *subject, WORD **involved, WORD *involvedCount,
                      WORD *bits)
{
    if (SkippedInMode(mode, rule->flags))
        return 0;
    // A list-7 rule without conditions applies unconditionally. The answer 3 comes before its
    // items are listed and before the subject is compared; cst_EvaluateRules treats 3 as fired.
    if (selector == 0 && rule->conditions.count == 0)
        return 3;
    // Items are listed before the rule is decided, so the result also names items of rules that do
    // not fire. The filter in cst_EvaluateItemRules later matches against this list.
    if (collect && result && cst_ListRuleItems(selector, rule, result) != CST_OK)
        return 2;
    // A subject without a value places no demand on the proposed value, so the conditions alone
    // decide.
    if (subject->value.value) {
        if (change->item != subject->itemId)
            return 2;
        WORD type = 0;
        ValueSlot proposed;
        if (!ChangeOperand(context, change, &type, &proposed))
            return 2;
        ValueSlot ruleValue;
        if (!RuleOperand(&subject->value, 0, &ruleValue))
            return 2;
        // The rule's value is the left operand: operator 4 with rule value 10 and proposed value 8
        // holds, as 10 >= 8.
        WORD answer = cst_CompareValues(subject->op, subject->value.type, &ruleValue, type, &proposed);
        if (answer == CST_FALSE)
            return 0;
        if (answer != CST_TRUE)
            return 2;
    }
    // The proposed value has been dealt with above; the conditions are judged on the stored
    // settings.
    return cst_EvaluateConditions(mode, selector, printer, context, change, carrier, rule, involved, involvedCount,
                                  bits);
}

// The rule lists of a feature or option record.
const WordList *RuleList(const void *record, WORD selector)
{
    // Each model record starts with this header, so its type can be read before the real layout is
    // known.
    const ModelRecord *head = static_cast<const ModelRecord *>(record);
    if (head->type == DDD_T_DEVICE_FEATURE || head->type == DDD_T_DOCUMENT_FEATURE) {
        const FeatureRecord *f = static_cast<const FeatureRecord *>(record);
        return selector ? &f->ruleList8 : &f->ruleList7;
    }
    if (head->type == DDD_T_DEVICE_OPTION || head->type == DDD_T_DOCUMENT_OPTION) {
        const OptionRecord *o = static_cast<const OptionRecord *>(record);
        return selector ? &o->ruleList8 : &o->ruleList7;
    }
    // Other records carry no rule lists; cst_EvaluateRules then answers CST_OK with nothing
    // evaluated.
    return nullptr;
}

} // namespace

WORD cst_EvaluateCondition(ConstraintContext *context, const FeatureChange *change, const void *carrier, BYTE op,
                           WORD item, TypedValue *value, WORD *bits)
{
    if (!context || !context->session || !value)
        return 2;
    // Lets a caller who does not want the conflict bits pass null, while the code below can write
    // them unconditionally.
    WORD ignored = 0;
    return EvaluateCondition(context, change, carrier, op, item, value, bits ? bits : &ignored);
}

// Tests the item's current value for equality with the given one.
WORD cst_TestCondition(ConstraintContext *context, WORD item, WORD type, const void *value)
{
    if (!context || !context->document || !context->device)
        return CST_FAILED;
    WORD currentType = 0;
    DWORD size = 0;
    ValueSlot current;
    current.raw = 0;
    if (itm_GetValue(item, context->document, context->device, &currentType, &size, &current) != ITM_STATUS_OK)
        return CST_FAILED;
    // Operator 0 asks for equality. The types must match as well: a WORD against a SHORT answers
    // CST_TYPES_DIFFER even for equal numbers.
    return cst_CompareValues(0, type, value, currentType, &current);
}

// Walks one rule list of a record in list order.
WORD cst_EvaluateRules(WORD mode, WORD collect, WORD selector, HANDLE printer, ConstraintContext *context,
                       const FeatureChange *change, ConstraintResult *result, const void *record, WORD **applied,
                       WORD *appliedCount, WORD **involved, WORD *involvedCount)
{
    if (!context || !context->session || !change || !record)
        return CST_FAILED;
    // The walk has two uses: with collect set it reports fired rules in result, and without it
    // writes their actions and records the ids in applied. Each use insists on its own outputs.
    if (collect && !result)
        return CST_FAILED;
    if (!collect && (!applied || !appliedCount))
        return CST_FAILED;
    // The two involved arguments go together, because the appends use the count whenever the list
    // is given.
    if ((involved == nullptr) != (involvedCount == nullptr))
        return CST_FAILED;
    const WordList *list = RuleList(record, selector);
    if (!list)
        return CST_OK;
    ModelSession *s = context->session;
    // Shared by all rules of the walk and added to the result at the end, so a walk that fails
    // midway leaves conflictBits unchanged.
    WORD bits = 0;
    for (WORD r = 0; r < list->count; r++) {
        void *loaded = nullptr;
        // The list holds positions, so the rule is loaded by index and not by its id.
        WORD position = list->items[r].value;
        if (ddd_LoadRecordByIndex(DDD_FULL, s->mainFile, s->linkedFile, selector ? DDD_T_RULE8 : DDD_T_RULE7,
                                  position, &loaded) != DDD_OK ||
            !loaded)
            return CST_FAILED;
        ConstraintRuleRecord *rule = static_cast<ConstraintRuleRecord *>(loaded);
        if (rule->subject.value.type == 128 &&
            ddd_ExpandValueArray(s->mainFile, &rule->subject.value) != DDD_OK) {
            ddd_ReleaseRecord(loaded);
            // A subject that cannot be expanded costs just this rule; the walk goes on.
            continue;
        }
        // The values to try: one subject value at a time, narrowed to the
        // proposed one when the subject lists several 2-byte values.
        ItemCondition subject = rule->subject;
        WORD count = ValueCount(&subject.value);
        // A subject without a value still needs one pass, since its conditions may fire the rule.
        if (count == 0)
            count = 1;
        WORD first = 0, last = count;
        bool tried = true;
        // With subject values 3, 5, 9 and a proposed 5, first becomes 1 and last 2, so one pass is
        // made. If no value matches, tried stays false and the rule is passed over without its
        // items being listed.
        if (count > 1 && subject.value.length == 2 && subject.op == 1) {
            WORD type = 0;
            ValueSlot proposed;
            tried = false;
            if (ChangeOperand(context, change, &type, &proposed)) {
                for (WORD i = 0; i < count; i++) {
                    WORD v, p;
                    std::memcpy(&v, static_cast<const BYTE *>(subject.value.value) + i * 2, 2);
                    std::memcpy(&p, proposed.bytes, 2);
                    if (v == p) {
                        first = i;
                        last = i + 1;
                        tried = true;
                        break;
                    }
                }
            }
        }
        bool fired = false;
        for (WORD i = first; tried && i < last && !fired; i++) {
            // Works on a copy whose pointer is moved to value i, leaving the loaded rule intact
            // for the next pass. The pointer still leads into the rule's data, so it must not
            // outlive the release of the rule.
            ItemCondition one = rule->subject;
            if (one.value.value && one.value.type != ITEM_TYPE_STRING) {
                WORD length = one.value.length ? one.value.length : static_cast<WORD>(TypeSize(one.value.type));
                one.value.value = static_cast<BYTE *>(one.value.value) + static_cast<DWORD>(i) * length;
                // The copy now stands for a single value, whatever the subject lists.
                one.value.valueCount = 1;
            }
            WORD d = cst_EvaluateRule(mode, collect, selector, printer, context, change, record, result, rule, &one,
                                      involved, involvedCount, &bits);
            WORD ruleClass = rule->flags & CST_RULE_CLASS_MASK;
            // A rule with a class fires only if the size check agrees: the check's answer replaces
            // d, so 0 or 2 cancels the firing and the next subject value is tried.
            if ((d == 1 || d == 3) && ruleClass) {
                if (ruleClass == 0x1000)
                    d = cst_CheckUserPaperRange(context, change);
                else
                    d = cst_CheckClassFit(context, change, ruleClass, &bits);
            }
            fired = d == 1 || d == 3;
        }
        if (fired) {
            if (collect) {
                // A rule without an id of its own is reported by its position.
                WORD status = cst_AppendRuleId(selector, result, rule->head.id ? rule->head.id : position);
                if (status != CST_OK) {
                    ddd_ReleaseRecord(loaded);
                    return status;
                }
                // The rule's code sits in the low flag bits. Merging keeps the most severe code of
                // the walk, so the order of the rules does not affect it.
                cst_MergeSeverity(&result->code, static_cast<SHORT>(rule->flags & CST_RULE_CODE_MASK));
            } else if (cst_ApplyRuleActions(context, rule, applied, appliedCount) == CST_FAILED) {
                ddd_ReleaseRecord(loaded);
                return CST_FAILED;
            }
        }
        // Each way out of the loop body after loading, the early returns included, has to release
        // the rule once.
        ddd_ReleaseRecord(loaded);
    }
    if (result)
        result->conflictBits |= bits;
    return CST_OK;
}

// Writes a rule's actions in order, with the placeholders of model defaults.
WORD cst_ApplyRuleActions(ConstraintContext *context, const ConstraintRuleRecord *rule, WORD **changed,
                          WORD *changedCount)
{
    if (!context || !rule)
        return CST_FAILED;
    // 3 means that nothing was written and 4 that at least one action was; cst_ApplyRuleList tells
    // success from failure by these two.
    if (rule->actions.count == 0)
        return 3;
    ModelSession *s = context->session;
    for (WORD i = 0; i < rule->actions.count; i++) {
        const ItemCondition *action = &rule->actions.items[i];
        ValueSlot slot;
        const void *value;
        // An action writes one value, the first, even if more are stored.
        if (!RuleOperand(&action->value, 0, &slot))
            return CST_FAILED;
        if (action->value.type == ITEM_TYPE_STRING)
            value = &slot;
        else
            value = slot.bytes;
        if (action->value.type == ITEM_TYPE_SHORT || action->value.type == ITEM_TYPE_WORD) {
            WORD v;
            std::memcpy(&v, slot.bytes, 2);
            // Two 2-byte values are placeholders: 0x8000 stands for the model default of the
            // action's own item, 0x8001 for the default of item 8. They must be replaced before
            // the write, or the placeholder itself would be stored.
            if (v == 0x8000 || v == 0x8001) {
                void *block = nullptr;
                WORD type = 0;
                if (ddd_ReadItemDefault(s->mainFile, s->linkedFile, v == 0x8000 ? action->itemId : 8, &block,
                                        &type) != DDD_OK ||
                    !block)
                    return CST_FAILED;
                std::memcpy(slot.bytes, block, 2);
                // The default arrives in a block that this function has to free; its first two
                // bytes are already in the slot.
                GlobalFree(block);
            }
        }
        WORD status = cst_SetValue(context, action->itemId, action->value.type, value);
        // Actions written before a failure stay written; nothing is rolled back.
        if (status != CST_OK)
            return status;
        if (changed && changedCount &&
            cst_AppendUniqueId(action->itemId, CST_CHANGED_INLINE, changed, changedCount) == CST_NOMEM)
            return CST_NOMEM;
    }
    return 4;
}

// Fetches each rule by id and applies its actions.
WORD cst_ApplyRuleList(WORD selector, ConstraintContext *context, WORD **changed, WORD *changedCount, WORD n,
                       const WORD *ruleIds)
{
    if (!context || !context->session || (n && !ruleIds))
        return CST_FAILED;
    ModelSession *s = context->session;
    // Stays 3 unless at least one rule in the list writes something.
    WORD answer = 3;
    for (WORD i = 0; i < n; i++) {
        void *loaded = nullptr;
        if (ddd_FetchRecord(DDD_FULL, s->mainFile, s->linkedFile, selector ? DDD_T_RULE7 : DDD_T_RULE8, ruleIds[i],
                            0, &loaded) != DDD_OK ||
            !loaded)
            return CST_FAILED;
        WORD status = cst_ApplyRuleActions(context, static_cast<ConstraintRuleRecord *>(loaded), changed,
                                           changedCount);
        ddd_ReleaseRecord(loaded);
        if (status == 4)
            answer = 4;
        else if (status != 3)
            return CST_FAILED;
    }
    return answer;
}

namespace {

// True when the stamp name is set.
bool StampNameSet(ConstraintContext *context, bool *set)
{
    // The return value tells whether the name could be read, set whether it is non-empty; callers
    // fail the check on the first and decide by the second.
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot;
    slot.raw = 0;
    if (itm_GetValue(ITEM_STAMP_NAME, context->document, context->device, &type, &size, &slot) != ITM_STATUS_OK)
        return false;
    const WCHAR *text = static_cast<const WCHAR *>(slot.pointer);
    *set = text && text[0] != 0;
    return true;
}

// The built-in checks: 0 built-in (code in the result), 6 not built-in, else a failure.
WORD cst_CheckSpecialItem(HANDLE printer, ConstraintContext *context, const FeatureChange *change,
                          ConstraintResult *result, IdList *changed)
{
    WORD item = change->item;
    switch (item) {
    case ITEM_COLOR_MATCHING: {
        result->code = 0;
        if (!change->value)
            return CST_OK;
        // Other values are accepted outright; value 3 depends on the Windows version.
        if (itm_GetIntFromValue(change->type, change->value) != 3)
            return CST_OK;
        SHORT answer = 0;
        INT ok = utl_IsWin98Or2000Up(&answer);
        // -1 is a failed query and must not be confused with 0, which refuses the value with code
        // 1.
        if (ok == -1)
            return CST_FAILED;
        if (ok == 0)
            result->code = 1;
        return CST_OK;
    }
    case ITEM_LAYOUT_KIND: {
        bool set = false;
        if (!StampNameSet(context, &set))
            return CST_FAILED;
        result->code = 0;
        // Layout 1 clashes with a stamp that is already named. The code is 3, and the stamp name
        // goes into the changed list as the item involved.
        if (change->value && itm_GetIntFromValue(change->type, change->value) == 1 && set) {
            result->code = 3;
            if (Append(changed, ITEM_STAMP_NAME))
                return CST_NOMEM;
        }
        return CST_OK;
    }
    case ITEM_CHECKED_APART: result->code = 6; return CST_OK;
    case ITEM_STAMP_FIRST_PAGE_ONLY:
    case ITEM_STAMP_SELECT: {
        bool set = false;
        if (!StampNameSet(context, &set))
            return CST_FAILED;
        INT layout =
            static_cast<INT>(itm_GetTypedValue(context->document, context->device, ITEM_LAYOUT_KIND, ITEM_TYPE_BYTE));
        result->code = 0;
        // Without a value the question is whether the item can be used at all: layout 1 or an
        // empty stamp name refuses it. A proposed value is not refused here.
        if (!change->value && (layout == 1 || !set)) {
            result->code = 1;
            if (Append(changed, ITEM_POSTER_TILES) || Append(changed, ITEM_STAMP_NAME))
                return CST_NOMEM;
        }
        // Both items are listed whatever the code, so a later filter naming either of them finds
        // this result.
        WORD ids[2] = {ITEM_POSTER_TILES, ITEM_STAMP_NAME};
        return cst_AppendIds(CST_ITEM_INLINE, &result->items, &result->itemCount, ids, 2) ? CST_NOMEM : CST_OK;
    }
    case ITEM_STAMP_ADD:
    case ITEM_STAMP_USE_STORED: {
        bool set = false;
        if (!StampNameSet(context, &set))
            return CST_FAILED;
        INT layout =
            static_cast<INT>(itm_GetTypedValue(context->document, context->device, ITEM_LAYOUT_KIND, ITEM_TYPE_BYTE));
        result->code = 0;
        if (item == ITEM_STAMP_ADD) {
            WORD count = 0;
            if (sto_CountStamps(printer, &count, context->session) != STAMP_OK)
                return CST_FAILED;
            // The layout conflict is tested first, so code 1 wins over the full stamp list.
            // Otherwise code 8 is given once the count reaches CST_MAX_STAMPS, with or without a
            // value.
            if (!change->value && layout == 1) {
                result->code = 1;
                if (Append(changed, ITEM_POSTER_TILES))
                    return CST_NOMEM;
            } else if (count >= CST_MAX_STAMPS) {
                result->code = 8;
                if (Append(changed, ITEM_STAMP_NAME))
                    return CST_NOMEM;
            }
        } else if (!change->value) {
            bool existing = false;
            // The store is asked only when a name is set and the layout permits stamps; in the
            // other cases existing stays false and the item is refused.
            if (set && layout != 1) {
                WORD type = 0;
                DWORD size = 0;
                ValueSlot slot;
                slot.raw = 0;
                if (itm_GetValue(ITEM_STAMP_NAME, context->document, context->device, &type, &size, &slot) !=
                    ITM_STATUS_OK)
                    return CST_FAILED;
                existing = sto_StampExists(printer, static_cast<LPCWSTR>(slot.pointer), context->session) == STAMP_OK;
            }
            if (!existing) {
                result->code = 1;
                if (Append(changed, ITEM_POSTER_TILES) || Append(changed, ITEM_STAMP_NAME))
                    return CST_NOMEM;
            }
        }
        WORD ids[2] = {ITEM_POSTER_TILES, ITEM_STAMP_NAME};
        return cst_AppendIds(CST_ITEM_INLINE, &result->items, &result->itemCount, ids, 2) ? CST_NOMEM : CST_OK;
    }
    case ITEM_FAX_MODE:
    case ITEM_LOCK: result->code = 0; return CST_OK;
    default:
        // Tells cst_CheckChange that the item has no built-in check, which matters when it decides
        // whether the previous result has to be restored.
        return 6;
    }
}

// Model rules of the item: 6 filtered out or no record, else the walk's status.
WORD cst_EvaluateItemRules(WORD mode, HANDLE printer, ConstraintContext *context, const FeatureChange *change,
                           const WORD *filter, const ConstraintResult *previous, ConstraintResult *result, WORD scope,
                           IdList *changed)
{
    // The filter is a list ended by 0; a null or empty one lets each item through.
    if (filter && filter[0]) {
        bool listed = false;
        for (const WORD *f = filter; *f && !listed; f++)
            listed = *f == change->item;
        // An item outside the filter is still checked if its previous result involved a filtered
        // item, because that item's change may alter the outcome.
        for (WORD i = 0; !listed && i < previous->itemCount; i++) {
            for (const WORD *f = filter; *f && !listed; f++)
                listed = *f == previous->items[i];
        }
        if (!listed)
            return 6;
    }
    ModelSession *s = context->session;
    WORD type = 0;
    void *record = nullptr;
    // Scope 1 searches for the record without the value. The change itself keeps its value, so the
    // rules are still compared with it.
    const void *value = scope == 1 ? nullptr : change->value;
    ValueSlot textValue;
    if (value && change->type == ITEM_TYPE_STRING) {
        // The search takes the text itself, so the extra pointer level of a STRING change is
        // removed.
        textValue.pointer = *static_cast<void *const *>(change->value);
        value = textValue.pointer;
    }
    if (ddd_FindOption(DDD_FULL, s->mainFile, s->linkedFile, change->item, value, &type, &record) != DDD_OK ||
        !record)
        return 6;
    if (type != DDD_T_DEVICE_FEATURE && type != DDD_T_DOCUMENT_FEATURE && type != DDD_T_DEVICE_OPTION &&
        type != DDD_T_DOCUMENT_OPTION) {
        if (type == 1)
            GlobalFree(record);
        else
            ddd_ReleaseRecord(record);
        // The item was found, but its record has no rule lists: a clean pass, unlike the 6 for an
        // item without a record.
        return CST_OK;
    }
    // List 7 is walked before list 8, both collecting into the same result without writing
    // actions. A failure in the first leaves the second unwalked.
    WORD status = cst_EvaluateRules(mode, 1, 0, printer, context, change, result, record, nullptr, nullptr,
                                    &changed->ids, &changed->count);
    if (status == CST_OK)
        status = cst_EvaluateRules(mode, 1, 1, printer, context, change, result, record, nullptr, nullptr,
                                   &changed->ids, &changed->count);
    ddd_ReleaseRecord(record);
    return status;
}

} // namespace

// Checks a proposed value of an item against the built-in checks and the model's rules.
WORD cst_CheckChange(WORD mode, HANDLE printer, ModelSession *session, DocumentSettings *document,
                     DeviceSettings *device, const WORD *filter, WORD item, WORD type, const void *value,
                     ConstraintResult *result, WORD **changed, WORD scope)
{
    // Cleared before any other exit, so after a failure the caller finds null and has nothing to
    // free.
    if (changed)
        *changed = nullptr;
    if (!session || !document || !device || !result)
        return CST_FAILED;
    // In mode 1 the item is first checked without a value. If it is itself refused with code 1, 6,
    // 7 or 8, judging the proposed value would be pointless. The null value also keeps the inner
    // call from recursing again.
    if (mode == 1 && value) {
        ConstraintResult *current = cst_NewResult();
        if (!current)
            return CST_NOMEM;
        WORD status = cst_CopyResult(current, result);
        if (status == CST_OK)
            status = cst_CheckChange(1, printer, session, document, device, filter, item, type, nullptr, current,
                                     nullptr, 0);
        if (status == CST_OK &&
            (current->code == 1 || current->code == 6 || current->code == 7 || current->code == 8)) {
            status = cst_CopyResult(result, current);
            // The caller gets the rule and item lists of that first check, but code 0 for the
            // proposed value.
            result->code = 0;
            cst_FreeResult(current);
            return status;
        }
        cst_FreeResult(current);
        // Other failures of the first check are ignored, and the proposed value is checked as
        // usual.
        if (status == CST_NOMEM)
            return status;
    }
    ConstraintContext context = {session, document, device};
    FeatureChange change = {item, type, value};
    IdList list;
    InitList(&list, CST_CHANGED_INLINE);
    // A copy of the incoming result has to be taken before the reset: its item list is needed for
    // the filter, and it is put back when no rules apply.
    ConstraintResult *previous = cst_NewResult();
    if (!previous)
        return CST_NOMEM;
    if (cst_CopyResult(previous, result) != CST_OK) {
        cst_FreeResult(previous);
        return CST_NOMEM;
    }
    cst_ResetResult(result);
    // Without a printer the status is CST_FAILED, so neither the built-in checks nor the model
    // rules run.
    WORD status = printer ? cst_CheckSpecialItem(printer, &context, &change, result, &list) : CST_FAILED;
    bool builtIn = status == CST_OK;
    // A built-in check does not replace the model rules; both add to the same result, and the more
    // severe code stays.
    if (status == 6 || status == CST_OK) {
        status = cst_EvaluateItemRules(mode, printer, &context, &change, filter, previous, result, scope, &list);
        if (status == 6) {
            status = CST_OK;
            // With no rules to apply, the earlier result stands, unless a built-in check has just
            // produced a fresh one that must not be overwritten.
            if (!builtIn && cst_CopyResult(result, previous) != CST_OK)
                status = CST_NOMEM;
        }
    }
    cst_FreeResult(previous);
    if (status == CST_OK && list.count) {
        // The changed item joins the items it clashes with. Involved items 12 and 40 with item 7
        // give the block 12, 40, 7, 0; an item already listed is not repeated.
        if (Append(&list, item) != CST_OK) {
            status = CST_NOMEM;
        } else {
            WORD *out = static_cast<WORD *>(GlobalAlloc(GMEM_FIXED, (list.count + 1u) * sizeof(WORD)));
            if (!out) {
                status = CST_NOMEM;
            } else {
                std::memcpy(out, list.ids, list.count * sizeof(WORD));
                out[list.count] = 0;
                // The block passes to the caller, who frees it with GlobalFree; it is freed here
                // when nobody asked for it.
                if (changed)
                    *changed = out;
                else
                    GlobalFree(out);
            }
        }
    }
    FreeList(&list);
    return status;
}
