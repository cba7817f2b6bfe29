// The sheet-open checks and their warnings, and the margin-fit test of the
// margin and user-form dialogs.
#include "ui_checks.h"

#include "cst_message.h"
#include "ddd_session.h"
#include "engine/pge.h"
#include "itm.h"
#include "itm_ids.h"
#include "sto_margin.h"
#include "trc.h"
#include "ui_exports.h"
#include "ui_sheet.h"
#include "utl.h"
#include "utl_stamp.h"
#include "uut.h"

#include <cstring>

// Message id that leaves the margin lines without a wrapping message.
#define UI_NO_MESSAGE (-3)
// The settings under test: two ranges, then single settings, in this order.
static const WORD kRanges[][2] = {{ITEM_OPTION_FIRST, ITEM_OPTION_LAST}, {ITEM_USER_NAME, 5200}};
// Each setting is read when its turn comes, so a value written by the rules of an earlier one is
// what a later one is checked with.
static const WORD kSingles[] = {ITEM_DM_PAPER_SIZE, ITEM_DM_DUPLEX,  ITEM_DM_DEFAULT_SOURCE,
                                ITEM_DM_ORIENTATION, ITEM_DM_COPIES, ITEM_OUTPUT_PAPER,
                                ITEM_PAPER_TRAY,     ITEM_DM_RESOLUTION_PAIR, ITEM_DM_COLLATE};

// The id pointer refers to room inside the structure itself, so an initialised list must not be
// copied by value: the copy would still point into the first one.
void ui_InitChangedList(ChangedList *list)
{
    list->ids = list->room;
    list->count = 0;
}

void ui_FreeChangedList(ChangedList *list)
{
    // The engine moves a list that outgrows its inline room to the heap.
    if (list->ids && list->ids != list->room)
        GlobalFree(list->ids);
    // Going back to the inline room lets the list be freed twice or filled again.
    ui_InitChangedList(list);
}

// Appends an id once; 0 when memory ran out.
static INT AddChanged(ChangedList *list, WORD id)
{
    // Both the pointer and the count go in by address because the array may be replaced while it
    // grows. Read the ids through list->ids, not through room.
    return cst_AppendUniqueId(id, CST_CHANGED_INLINE, &list->ids, &list->count) == CST_OK;
}

// The current value of a setting and its type; 0 when it cannot be read.
static INT ReadSetting(ConstraintContext *record, WORD item, WORD *type, ValueSlot *value)
{
    DWORD size = 0;
    // Clears the whole slot, so bytes that a narrower value doesn't fill are zero.
    value->raw = 0;
    return itm_GetValue(item, record->document, record->device, type, &size, value) == ITM_STATUS_OK;
}

// A setting read as a number; fallback when it cannot be read.
static INT ReadNumber(ConstraintContext *record, WORD item, INT fallback)
{
    WORD type = 0;
    ValueSlot value;
    if (!ReadSetting(record, item, &type, &value))
        return fallback;
    // Callers that must tell a failed read from a real value pass -1 as the fallback; the others
    // pass a value they can work with, such as portrait or one page per sheet.
    return itm_ReadIntValue(type, &value);
}

// Writes a number as the setting's own type through the constraint-aware setter; 1 written.
static INT WriteNumber(ConstraintContext *record, WORD item, INT number)
{
    WORD type = 0;
    ValueSlot value;
    // The read is needed only for the setting's type; the value it brings is overwritten below.
    if (!ReadSetting(record, item, &type, &value))
        return 0;
    value.raw = 0;
    // Windows stores the low byte first, so a 16-bit setting finds its number in the first two
    // bytes: 2 is stored as 02 00 00 00.
    std::memcpy(value.bytes, &number, sizeof(number));
    return cst_SetValue(record, item, type, &value) == 0;
}

// Answers 0 when the paper can stay or was replaced by the id found for its form, 1 when it could
// not be read, looked up or written, and 2 for lookup code 10. ui_CheckPaperSetting stops only on
// 1.
INT ui_ResolvePaperToForm(HANDLE printer, ConstraintContext *record)
{
    INT paper = ReadNumber(record, ITEM_DM_PAPER_SIZE, -1);
    if (paper < 0)
        return 1;
    INT found = 0;
    INT rc = utl_FormIndexToPaperId(printer, (WORD)paper, &found);
    if (rc == 10)
        return 2;
    if (rc != 1)
        return rc == 0 ? 0 : 1;
    if (found != paper && !WriteNumber(record, ITEM_DM_PAPER_SIZE, found))
        return 1;
    return 0;
}

// Makes sure the paper is one the model offers, and otherwise writes the model's default and lists
// the paper as changed. A paper replaced by ui_ResolvePaperToForm is not listed, so that alone
// causes no warning.
INT ui_CheckPaperSetting(INT paperFlag, HANDLE printer, ConstraintContext *record, ChangedList *changed)
{
    if (paperFlag && ui_ResolvePaperToForm(printer, record) == 1)
        return 1;
    // Read after the form lookup, since that may have written another paper id.
    WORD type = 0;
    ValueSlot paper;
    if (!ReadSetting(record, ITEM_DM_PAPER_SIZE, &type, &paper))
        return 1;
    if (ddd_HasOptionValue(record->session, ITEM_DM_PAPER_SIZE, &paper) == 1)
        return 0;
    void *value = NULL;
    WORD defaultType = 0;
    if (ddd_ReadItemDefault(record->session->mainFile, record->session->linkedFile, ITEM_DM_PAPER_SIZE, &value,
                            &defaultType) != DDD_OK ||
        !value)
        return 1;
    ValueSlot slot;
    slot.raw = 0;
    // A paper id takes 16 bits; the rest of the slot stays zero from the line above. The default
    // is a block owned here, so it is freed once copied.
    std::memcpy(slot.bytes, value, sizeof(WORD));
    GlobalFree(value);
    if (cst_SetValue(record, ITEM_DM_PAPER_SIZE, type, &slot) != 0 || !AddChanged(changed, ITEM_DM_PAPER_SIZE))
        return 1;
    return 0;
}

// Applies both rule lists of the record of a setting's current value; 1 done.
static INT ApplyValueRules(HANDLE printer, ConstraintContext *record, WORD item, WORD type, ValueSlot *value,
                           ChangedList *changed)
{
    // A string is looked up by its text and other types by the slot's address. Copies are looked
    // up with no value at all.
    const void *lookup = item == ITEM_DM_COPIES ? NULL : (type == ITEM_TYPE_STRING ? value->pointer : value);
    WORD recordType = 0;
    void *found = NULL;
    ModelSession *s = record->session;
    // A value without a record has no rules to apply, which counts as done rather than as a
    // failure.
    if (ddd_FindOption(DDD_FULL, s->mainFile, s->linkedFile, item, lookup, &recordType, &found) != DDD_OK || !found)
        return 1;
    // Only these four record types are handed to the rules. The others are given back, and type 1
    // needs GlobalFree where the rest need ddd_ReleaseRecord.
    if (recordType != DDD_T_DEVICE_FEATURE && recordType != DDD_T_DOCUMENT_FEATURE &&
        recordType != DDD_T_DEVICE_OPTION && recordType != DDD_T_DOCUMENT_OPTION) {
        if (recordType == 1)
            GlobalFree(found);
        else
            ddd_ReleaseRecord(found);
        return 1;
    }
    FeatureChange change = {item, type, value};
    // The second run starts only if the first succeeded. Both add the ids they touch to the same
    // list, and the record must stay alive until both are over.
    INT ok = cst_EvaluateRules(2, 0, 0, printer, record, &change, NULL, found, &changed->ids, &changed->count, NULL,
                               NULL) == CST_OK &&
             cst_EvaluateRules(2, 0, 1, printer, record, &change, NULL, found, &changed->ids, &changed->count, NULL,
                               NULL) == CST_OK;
    ddd_ReleaseRecord(found);
    return ok;
}

// Runs the rules of one setting; the orientation's run with the other
// orientation written first and its own put back afterwards. 1 done.
static INT ForceSetting(HANDLE printer, ConstraintContext *record, WORD item, ChangedList *changed)
{
    WORD type = 0;
    ValueSlot value;
    // The ranges are walked id by id, so a setting that can't be read is passed over instead of
    // ending the whole check.
    if (!ReadSetting(record, item, &type, &value))
        return 1;
    if (item != ITEM_DM_ORIENTATION)
        return ApplyValueRules(printer, record, item, type, &value, changed);
    // The record holds the opposite orientation during the rules, while value still holds the
    // original one. For a landscape sheet the rules see portrait in the record and a change to
    // landscape.
    INT own = itm_ReadIntValue(type, &value);
    if (!WriteNumber(record, item, own == DMORIENT_LANDSCAPE ? DMORIENT_PORTRAIT : DMORIENT_LANDSCAPE))
        return 0;
    INT ok = ApplyValueRules(printer, record, item, type, &value, changed);
    // The write stands before ok so that the orientation is restored even when the rules failed.
    return WriteNumber(record, item, own) && ok;
}

// Sets a physical finishing position that differs from the mapped one.
static INT SetMappedPosition(ConstraintContext *record, WORD item, INT mapped, ChangedList *changed)
{
    INT stored = ReadNumber(record, item, -1);
    // An unreadable or negative position is left alone and is no error. An equal one is not
    // written, so it does not appear in the warning.
    if (stored < 0 || stored == mapped)
        return 1;
    return WriteNumber(record, item, mapped) && AddChanged(changed, item);
}

// Recomputes the binding, staple and punch positions from the logical ones.
static INT MapFinishingPositions(ConstraintContext *record, ChangedList *changed)
{
    FinishingLayout layout;
    layout.orientation = (WORD)ReadNumber(record, ITEM_DM_ORIENTATION, DMORIENT_PORTRAIT);
    layout.pagesPerSheet = (WORD)ReadNumber(record, ITEM_PAGES_PER_SHEET, 1);
    WORD binding = 0;
    layout.position = (WORD)ReadNumber(record, ITEM_BINDING_POSITION, 0);
    // A nonzero answer means there is no mapped edge to set, so the stored one stays and the work
    // goes on.
    if (utl_MapBindingEdge(&layout, &binding) == 0 &&
        !SetMappedPosition(record, ITEM_BINDING_EDGE, binding, changed))
        return 0;
    // The first id of a pair is the physical setting that gets written, the second the logical
    // position it is worked out from. The layout is reused, with only its position replaced for
    // each pair.
    static const WORD kFinishers[2][2] = {{ITEM_STAPLE, ITEM_STAPLE_POSITION}, {ITEM_PUNCH, ITEM_PUNCH_POSITION}};
    for (const auto &row : kFinishers) {
        SHORT physical = 0;
        layout.position = (WORD)ReadNumber(record, row[1], 0);
        if (utl_MapFinisherPosition(row[0], &layout, &physical) == 0 &&
            !SetMappedPosition(record, row[0], physical, changed))
            return 0;
    }
    return 1;
}

// Answers 0 when done and 1 on failure, the reverse of the static helpers it calls. It stops at
// the first failure, and settings already changed by then stay changed.
INT ui_ForceModelSettings(HANDLE printer, ConstraintContext *record, ChangedList *changed)
{
    if (!record || !record->session || !changed)
        return 1;
    // The counter is wider than the WORD ids, so it can step past the end of a range without
    // wrapping.
    for (const auto &range : kRanges)
        for (DWORD item = range[0]; item <= range[1]; item++)
            if (!ForceSetting(printer, record, (WORD)item, changed))
                return 1;
    for (WORD item : kSingles)
        if (!ForceSetting(printer, record, item, changed))
            return 1;
    // Comes last so that the positions are mapped from the orientation and pages per sheet the
    // rules have left.
    return MapFinishingPositions(record, changed) ? 0 : 1;
}

// Corrects the record first and then words one warning for all that changed. The caller owns the
// text and must free it when the answer is UI_CHECK_CHANGED.
INT ui_CheckSettingsAgainstModel(INT paperFlag, HMODULE resources, HANDLE printer, ConstraintContext *record,
                                 INT messageId, const INT units[2], WCHAR **text)
{
    if (!text || !record || !record->session)
        return UI_CHECK_FAILED;
    *text = NULL;
    ChangedList changed;
    ui_InitChangedList(&changed);
    INT answer = UI_CHECK_FAILED;
    // The paper goes first, so the rules of the paper size run with a paper the model knows.
    if (ui_CheckPaperSetting(paperFlag, printer, record, &changed) == 0 &&
        ui_ForceModelSettings(printer, record, &changed) == 0) {
        answer = UI_CHECK_NOTHING;
        // A secure or sample job needs a user id; without one it becomes a normal job.
        WORD type = 0;
        ValueSlot userId;
        INT jobType = ReadNumber(record, ITEM_JOB_TYPE, 0);
        if ((jobType == 1 || jobType == 2) && ReadSetting(record, ITEM_USER_ID, &type, &userId) &&
            (!userId.pointer || !*(const WCHAR *)userId.pointer) &&
            (!WriteNumber(record, ITEM_JOB_TYPE, 0) || !AddChanged(&changed, ITEM_JOB_TYPE)))
            answer = UI_CHECK_FAILED;
        // Ids stand in the order they were added. When the paper tray is the first, no warning is
        // built and the answer stays UI_CHECK_NOTHING.
        if (answer == UI_CHECK_NOTHING && changed.count && changed.ids[0] != ITEM_PAPER_TRAY) {
            // A warning that cannot be worded is no reason for the sheet not to open.
            if (!cst_BuildItemListMessage(text, resources, record, changed.ids, changed.count, messageId, units))
                trc_Printf(TEXT("ui: the changed settings' warning could not be built"));
            else if (*text && **text)
                answer = UI_CHECK_CHANGED;
            else if (*text) {
                // An empty message is dropped, so the caller gets either a text worth showing or
                // null.
                GlobalFree(*text);
                *text = NULL;
            }
        }
    }
    ui_FreeChangedList(&changed);
    return answer;
}

INT ui_CheckSettingConflicts(HMODULE resources, HANDLE printer, ModelSession *model, DocumentSettings *document,
                             DeviceSettings *device, const INT units[2], WCHAR **text)
{
    (void)printer;
    if (!text)
        return UI_CHECK_FAILED;
    *text = NULL;
    // Only borrows the three pointers for the calls below; nothing in it is freed here.
    ConstraintContext context = {model, document, device};
    WORD type = 0;
    ValueSlot tiles;
    if (!model || !ReadSetting(&context, ITEM_POSTER_TILES, &type, &tiles))
        return UI_CHECK_FAILED;
    FeatureChange change = {ITEM_POSTER_TILES, type, NULL};
    WORD *involved = NULL;
    WORD rc = cst_CheckPosterPaper(&context, &change, &involved);
    if (rc == 0)
        return UI_CONFLICT_NONE;
    // Stays a failure unless the code is 13 or 14, the message can be built and the copy can be
    // allocated. Code 13 uses message kind 19, and 14 uses 18.
    INT answer = UI_CHECK_FAILED;
    WCHAR *message = NULL;
    if ((rc == 13 || rc == 14) &&
        cst_BuildConflictMessage(&message, rc == 13 ? 19 : 18, resources, &context, &change, NULL, NULL, involved,
                                 units) &&
        message) {
        *text = (WCHAR *)GlobalAlloc(GPTR, UI_CONFLICT_TEXT_BYTES);
        if (*text) {
            // Bounded: a longer message is cut to the 1024-byte text.
            lstrcpynW(*text, message, UI_CONFLICT_TEXT_BYTES / sizeof(WCHAR));
            answer = UI_CONFLICT_FOUND;
        }
    }
    // Reached with or without a message. GlobalFree ignores null, so neither pointer needs a test.
    GlobalFree(message);
    GlobalFree(involved);
    return answer;
}

// The margin order of the sheet's orientation.
static SHORT MarginOrder(ConstraintContext *record)
{
    return ReadNumber(record, ITEM_DM_ORIENTATION, DMORIENT_PORTRAIT) == DMORIENT_LANDSCAPE
               ? MARGIN_ORDER_SWAP_HALVES
               : MARGIN_ORDER_SWAP_LAST;
}

// The model's machine-level source the per-user margins are seeded from (GlobalFree), or null.
static WCHAR *MachineSource(ModelSession *model)
{
    WCHAR *text = NULL;
    if (!model || ddd_GetRegistryBasePath(model->mainFile, 0, &text) != 0)
        return NULL;
    return text;
}

// The stored margins of a paper at the level, in the sheet's order.
static void StoredMargins(HANDLE printer, ConstraintContext *record, WORD paperId, const PaperMarginTable *table,
                          INT marginLevel, MarginSet *out)
{
    WCHAR *source = MachineSource(record->session);
    // The source text is used only during this call and freed right after it. The level decides
    // whether the user's own margins or the printer's are read.
    sto_GetPaperMarginWithFallback(printer, record->session, paperId, out, source, table,
                                   marginLevel == UI_MARGINS_USER, MarginOrder(record));
    GlobalFree(source);
}

// Answers 1 when two opposite margins leave room on the paper, -1 when they don't, and 0 when this
// can't be checked. With lookUp set, edgeOrAxis is an axis, 0 for width and 1 for height, and the
// stored margins are used. Otherwise it is an edge from 0 to 3, and margins and size, when given,
// replace the stored ones.
INT ui_MarginsFitPaper(HANDLE printer, ConstraintContext *record, WORD paperId, INT edgeOrAxis,
                       const MarginSet *margins, const SizePair *size, const PaperMarginTable *table,
                       INT marginLevel, INT lookUp)
{
    if (!record || !record->session || edgeOrAxis < 0 || edgeOrAxis > 3 || (lookUp && edgeOrAxis > 1))
        return 0;
    BOOL landscape = ReadNumber(record, ITEM_DM_ORIENTATION, DMORIENT_PORTRAIT) == DMORIENT_LANDSCAPE;
    SizePair paper = {0, 0};
    if (!cst_GetPaperSize(record, paperId, &paper))
        return 0;
    MarginSet edges;
    INT axis = 0;
    if (lookUp) {
        StoredMargins(printer, record, paperId, table, marginLevel, &edges);
        axis = edgeOrAxis;
        // Replaces just the tested side; the other keeps the paper's own length.
        if (size)
            (axis == 0 ? paper.cx : paper.cy) = axis == 0 ? size->cx : size->cy;
    } else {
        if (margins)
            edges = *margins;
        else
            StoredMargins(printer, record, paperId, table, marginLevel, &edges);
        if (size)
            paper = *size;
        // Portrait: edges 0 and 2 lie across the width; landscape: 1 and 3.
        axis = ((edgeOrAxis % 2) == 0) == !landscape ? 0 : 1;
    }
    // Picks the first edge of the opposite pair; the second is two further on. Edge 1 in landscape
    // gives axis 0 and first 1, so edges 1 and 3 are held against the width.
    INT first = (axis == 0) == !landscape ? 0 : 1;
    // Added in 64 bits, since an edited edge can be any LONG and two of them could overflow.
    LONGLONG sum = (LONGLONG)edges.edges[first] + edges.edges[first + 2];
    // Margins that use up the whole length don't fit: 1000 and 1100 on a width of 2100 give -1.
    return sum < (axis == 0 ? paper.cx : paper.cy) ? 1 : -1;
}

// Answers 1 when all tested papers fit, -1 when some are listed in unfit, and 0 when a check
// failed, even if papers were listed before.
INT ui_FindUnfitUserPapers(HANDLE printer, DocumentSettings *document, DeviceSettings *device, ModelSession *model,
                           INT marginLevel, WORD unfit[UI_MAX_USER_PAPERS])
{
    if (!model || !document || !device || !unfit)
        return 0;
    // The first zero marks the end of the list for the functions that read it, unless all places
    // are taken.
    std::memset(unfit, 0, sizeof(WORD) * UI_MAX_USER_PAPERS);
    ConstraintContext record = {model, document, device};
    PaperMarginTable *table = sto_LoadPaperMarginTable(printer);
    INT answer = 1, listed = 0, papers = 0;
    // Options are numbered from 1 and the first missing one ends the loop; n != 0 ends it should
    // the WORD wrap. The limit counts user papers, and since each is listed at most once, unfit
    // can't overflow.
    for (WORD n = 1; n != 0 && papers < UI_MAX_USER_PAPERS; n++) {
        WORD type = 0;
        void *option = NULL;
        if (ddd_GetOptionByIndex(DDD_BRIEF, model->mainFile, model->linkedFile, ITEM_DM_PAPER_SIZE, n, &type,
                                 &option) != DDD_OK ||
            !option)
            break;
        ValueSlot value;
        value.raw = 0;
        const TypedValue &typed = ((const OptionRecord *)option)->value;
        // Takes 1 to 7 bytes as the record says. A length of 0, or of 8 and more, falls back to
        // the two bytes of a paper id.
        if (typed.value)
            std::memcpy(value.bytes, typed.value, typed.length && typed.length < 8 ? typed.length : 2);
        ddd_ReleaseRecord(option);
        WORD error = 0, recordType = 0;
        const PaperRecord *paper =
            (const PaperRecord *)ddd_GetPaperRecordForValue(model, ITEM_DM_PAPER_SIZE, &value, &recordType, &error);
        if (!paper)
            continue;
        // A paper counts as user-sized when its size and maximum size differ in either direction.
        // The result is kept because the record is released before it is used.
        BOOL userPaper = paper->size.cx != paper->maxSize.cx || paper->size.cy != paper->maxSize.cy;
        ddd_ReleaseRecord(const_cast<PaperRecord *>(paper));
        if (!userPaper)
            continue;
        papers++;
        WORD id = (WORD)(value.raw & 0xFFFF);
        // Both sides are tested before deciding, so a paper that fails on both is still listed
        // once.
        INT width = ui_MarginsFitPaper(printer, &record, id, 0, NULL, NULL, table, marginLevel, 1);
        INT height = ui_MarginsFitPaper(printer, &record, id, 1, NULL, NULL, table, marginLevel, 1);
        if (width == 0 || height == 0) {
            answer = 0;
            break;
        }
        if (width < 0 || height < 0) {
            unfit[listed++] = id;
            answer = -1;
        }
    }
    if (table)
        sto_FreePaperMarginTable(table);
    return answer;
}

// Writes the default margins for the listed papers at the given level, then stores that level in
// the document's settings. Answers 1 only when all of it worked.
INT ui_ResetUnfitMargins(HANDLE printer, ConstraintContext *record, INT marginLevel,
                         const WORD unfit[UI_MAX_USER_PAPERS])
{
    if (!record || !record->session || !unfit)
        return 0;
    SHORT order = MarginOrder(record);
    MarginSet defaults;
    if (sto_GetDefaultMarginsInOrder(&defaults, order) != MARGIN_OK)
        return 0;
    INT ok = 1;
    if (marginLevel == UI_MARGINS_USER) {
        WCHAR *source = MachineSource(record->session);
        // One failed paper doesn't stop the others from being reset; it only makes the final
        // answer 0.
        for (INT i = 0; i < UI_MAX_USER_PAPERS && unfit[i]; i++)
            if (sto_WriteUserPaperMarginInOrder(printer, record->session, unfit[i], &defaults, source, order) !=
                MARGIN_OK)
                ok = 0;
        GlobalFree(source);
    } else {
        PaperMarginTable *table = sto_LoadPaperMarginTable(printer);
        PaperMarginTable empty = {NULL, 0, 0};
        // Without a stored table the papers are collected in an empty one on the stack. Its
        // entries are then freed directly, while a loaded table goes back through
        // sto_FreePaperMarginTable.
        PaperMarginTable *target = table ? table : &empty;
        for (INT i = 0; i < UI_MAX_USER_PAPERS && unfit[i]; i++)
            if (sto_SetPaperMargin(printer, unfit[i], &defaults, target, order) != MARGIN_OK)
                ok = 0;
        // The table is saved once, after all papers are set, and not at all if one of them failed.
        if (ok && sto_SavePaperMarginTable(printer, target) != MARGIN_OK)
            ok = 0;
        if (table)
            sto_FreePaperMarginTable(table);
        else if (empty.entries)
            GlobalFree(empty.entries);
    }
    // The level changes only after the margins are in place, so it doesn't point to margins that
    // failed to be written.
    return ok && WriteNumber(record, ITEM_MARGIN_LEVEL, marginLevel) ? 1 : 0;
}

// Appends text to a bounded buffer of chars characters.
static void AppendBounded(WCHAR *buffer, DWORD chars, const WCHAR *text)
{
    DWORD used = (DWORD)lstrlenW(buffer);
    // Needs room for one character and the terminator. With 10 characters and 7 used, two more are
    // copied; with 9 used, nothing is.
    if (text && used + 1 < chars)
        lstrcpynW(buffer + used, text, (INT)(chars - used));
}

// One line of the warning: the paper's name and size, and the default margin text.
static INT MarginLine(HMODULE resources, ConstraintContext *record, WORD paperId, const WCHAR *marginText,
                      WCHAR *lines, DWORD chars)
{
    // Cleared first, so a text that isn't found prints as empty.
    WCHAR by[32] = {0}, unit[32] = {0}, reset[128] = {0}, name[96] = {0}, description[256];
    utl_LoadResourceString(UI_STR_SIZE_BY, by, 32);
    utl_LoadResourceString(UI_STR_UNIT_MM, unit, 32);
    utl_LoadResourceString(UI_STR_MARGINS_RESET, reset, 128);
    // A negative index means the paper has no custom name slot, and the line is then built with an
    // empty name.
    SHORT slot = itm_CustomPaperIndex(paperId);
    WORD type = 0;
    ValueSlot value;
    if (slot >= 0 && ReadSetting(record, (WORD)(ITEM_USER_PAPER_NAME + slot), &type, &value) &&
        type == ITEM_TYPE_STRING && value.pointer)
        lstrcpynW(name, (const WCHAR *)value.pointer, 96);
    SizePair size = {0, 0};
    cst_GetPaperSize(record, paperId, &size);
    // Sizes are in tenths of a millimetre and lose the last digit: 2105 is shown as 210.
    ui_FormatText(description, 256, TEXT("%s (%u%s%u%s) %s"), name, (UINT)size.cx / 10, by, (UINT)size.cy / 10,
                  unit, reset);
    // The message gets the addresses of both texts, so they must live until cst_LoadMessage
    // returns.
    ULONGLONG arguments[2] = {(ULONGLONG)(ULONG_PTR)description, (ULONGLONG)(ULONG_PTR)marginText};
    WCHAR *line = NULL;
    if (!cst_LoadMessage(resources, &line, 512, UI_STR_LINE_FORMAT, arguments) || !line)
        return 0;
    AppendBounded(lines, chars, line);
    GlobalFree(line);
    return 1;
}

// An empty list is a success that leaves text as it was. With append set and a text present, the
// new lines are joined to it; otherwise text is simply overwritten, so it should not hold a block
// the caller still needs to free.
INT ui_BuildMarginWarning(HMODULE resources, ConstraintContext *record, INT messageId,
                          const WORD unfit[UI_MAX_USER_PAPERS], WCHAR **text, INT append)
{
    if (!unfit || !unfit[0])
        return 1;
    if (!record || !text)
        return 0;
    const DWORD chars = UI_MARGIN_TEXT_BYTES / sizeof(WCHAR);
    INT margin = MARGIN_DEFAULT_EDGE;
    WCHAR *number = NULL;
    if (!uut_FormatItemValue(&number, 1, 0, ITEM_TYPE_LONG, &margin) || !number)
        return 0;
    WCHAR unit[32] = {0}, marginText[96];
    utl_LoadResourceString(UI_STR_UNIT_MM, unit, 32);
    ui_FormatText(marginText, 96, TEXT("%s %s"), number, unit);
    GlobalFree(number);
    // GPTR clears the memory, which gives AppendBounded an empty string to start from.
    WCHAR *lines = (WCHAR *)GlobalAlloc(GPTR, UI_MARGIN_TEXT_BYTES);
    if (!lines)
        return 0;
    INT ok = 1;
    for (INT i = 0; ok && i < UI_MAX_USER_PAPERS && unfit[i]; i++)
        ok = MarginLine(resources, record, unfit[i], marginText, lines, chars);
    // From here made is the one block to hand over or free. Wrapping sets it to null first and
    // frees lines only after the message that reads them has been built.
    WCHAR *made = lines;
    if (ok && messageId != UI_NO_MESSAGE) {
        ULONGLONG arguments[1] = {(ULONGLONG)(ULONG_PTR)lines};
        made = NULL;
        ok = cst_LoadMessage(resources, &made, (INT)chars, (UINT)messageId, arguments) && made;
        GlobalFree(lines);
    }
    if (!ok) {
        GlobalFree(made);
        return 0;
    }
    if (append && *text) {
        DWORD total = (DWORD)lstrlenW(*text) + (DWORD)lstrlenW(made) + 1;
        WCHAR *joined = (WCHAR *)GlobalAlloc(GPTR, total * sizeof(WCHAR));
        if (!joined) {
            GlobalFree(made);
            // The caller's text has not been touched yet, so it stays valid and owned by the
            // caller.
            return 0;
        }
        lstrcpynW(joined, *text, (INT)total);
        AppendBounded(joined, total, made);
        GlobalFree(*text);
        GlobalFree(made);
        *text = joined;
        return 1;
    }
    *text = made;
    return 1;
}

// Tests a value while it is being edited, before it is stored. Answers as ui_MarginsFitPaper does,
// with 0 also for a form and edge that don't go together.
INT ui_CheckPaperMarginValue(const MessageContext *context, const MarginSet *margins, WORD paperId, INT edgeOrAxis,
                             LONG value, INT form)
{
    if (!context || edgeOrAxis < 0 || edgeOrAxis > 3)
        return 0;
    DocumentSettings *document = NULL;
    DeviceSettings *device = NULL;
    SheetState *sheet = context->window ? pge_GetSheetState(context->window) : NULL;
    if (!pge_GetSettingsPair(context, &document, &device) || !document || !device || !sheet || !context->model)
        return 0;
    ConstraintContext record = {context->model, document, device};
    WORD type = 0;
    ValueSlot level;
    if (!ReadSetting(&record, ITEM_MARGIN_LEVEL, &type, &level))
        return 0;
    PaperMarginTable *table = sto_LoadPaperMarginTable(sheet->printer);
    INT answer = 0;
    if (form == UI_FIT_MARGIN_EDIT && margins) {
        // The new value goes into a copy, so the caller's margins stay as they were.
        MarginSet edited = *margins;
        edited.edges[edgeOrAxis] = value;
        answer = ui_MarginsFitPaper(sheet->printer, &record, paperId, edgeOrAxis, &edited, NULL, table,
                                    itm_ReadIntValue(type, &level), 0);
    } else if (form == UI_FIT_SIZE_EDIT && edgeOrAxis <= 1) {
        // Both sides get the value, but the lookup mode uses only the one named by edgeOrAxis.
        SizePair size = {(WORD)value, (WORD)value};
        answer = ui_MarginsFitPaper(sheet->printer, &record, paperId, edgeOrAxis, NULL, &size, table,
                                    itm_ReadIntValue(type, &level), 1);
    }
    if (table)
        sto_FreePaperMarginTable(table);
    return answer;
}

// Whether a window's sheet is hosted by a printing-preferences window.
static INT HostedByPreferences(HWND window)
{
    SheetState *sheet = pge_GetSheetState(window);
    if (!sheet)
        return 0;
    // Only these three kinds of host count; another answer, like a missing sheet, means no.
    INT host = ui_DetectPreferencesHost(window, sheet->printerName, sheet->sheetMode);
    return host == UI_HOST_MODULE_TITLE || host == UI_HOST_BUILTIN_TITLE || host == UI_HOST_SYSTEM_TITLE;
}

// Runs the model check, the margin check and the conflict check in that order, since the first two
// can change settings the later ones read. A return of 1 with a null pair means there is nothing
// to warn about; 0 means the checks could not be finished.
INT ui_RunSheetOpenChecks(HMODULE resources, HANDLE printer, ModelSession *model, DocumentSettings *document,
                          DeviceSettings *device, INT paperFlag, INT checkFlags, INT marginCheck, INT messageId,
                          const INT unitOptions[2], HWND window, WarningPair **pair)
{
    if (!pair)
        return 0;
    *pair = NULL;
    WarningPair *made = (WarningPair *)GlobalAlloc(GPTR, sizeof(WarningPair));
    if (!made)
        return 0;
    ConstraintContext record = {model, document, device};
    WCHAR *text = NULL;
    // Only changed settings matter here. A failed model check leaves the first text empty and the
    // other checks still run.
    if ((checkFlags & UI_CHECK_MODEL) &&
        ui_CheckSettingsAgainstModel(paperFlag, resources, printer, &record, messageId, unitOptions, &text) ==
            UI_CHECK_CHANGED)
        made->texts[0] = text;
    WORD type = 0;
    ValueSlot levelValue;
    if (!ReadSetting(&record, ITEM_MARGIN_LEVEL, &type, &levelValue)) {
        ui_FreeWarningPair(&made);
        return 0;
    }
    INT level = itm_ReadIntValue(type, &levelValue);
    // With a window the margins are tested at either level, without one only at the user level.
    INT runMargins = window ? 1 : level == UI_MARGINS_USER;
    // Without a window, or under a preferences window, the reset goes to the user's margins;
    // otherwise it goes to the printer's.
    INT resetLevel = !window || HostedByPreferences(window) ? UI_MARGINS_USER : UI_MARGINS_PRINTER;
    if (marginCheck && runMargins) {
        WORD unfit[UI_MAX_USER_PAPERS];
        INT found = ui_FindUnfitUserPapers(printer, document, device, model, level, unfit);
        // When papers don't fit, the margins are reset first and the warning is built after. If
        // the model check has already left a text, the lines are appended to it without a wrapping
        // message of their own.
        if (found == 0 ||
            (found < 0 && (!ui_ResetUnfitMargins(printer, &record, resetLevel, unfit) ||
                           !ui_BuildMarginWarning(resources, &record, made->texts[0] ? UI_NO_MESSAGE : messageId,
                                                  unfit, &made->texts[0], made->texts[0] != NULL)))) {
            ui_FreeWarningPair(&made);
            return 0;
        }
    }
    if (checkFlags & UI_CHECK_CONFLICTS) {
        text = NULL;
        // A conflict text takes the first free place, so a lone warning is found at index 0.
        if (ui_CheckSettingConflicts(resources, printer, model, document, device, unitOptions, &text) ==
            UI_CONFLICT_FOUND)
            made->texts[made->texts[0] ? 1 : 0] = text;
    }
    // The line after this hands made to the caller, so this relies on ui_FreeWarningPair setting
    // the pointer to null.
    if (!made->texts[0] && !made->texts[1])
        ui_FreeWarningPair(&made);
    *pair = made;
    return 1;
}
