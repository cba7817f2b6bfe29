// The summary tree: one line a setting ("name : value", starred when the value
// differs from the model's default), grouped as the template says, groups
// holding a star expanded; and the per-paper margins of a favourite.
#include "pages/sum.h"

#include "pages/pap.h"

#include "ddd_session.h"
#include "engine/pge.h"
#include "itm.h"
#include "itm_behav.h"
#include "itm_ids.h"
#include "itm_option.h"
#include "scr.h"
#include "sto_fav.h"
#include "sto_margin.h"
#include "utl.h"
#include "uut.h"

#include <commctrl.h>

#include <cstring>

namespace {

// Model option of the long secure-print password (setting 5159 in place of 5130).
const DWORD kLongPasswordOption = 0x40000000u;
// Model page-number list group.
const WORD kPageListGroup = 0x900a;
// The images take the text-and-graphics profile.
const WORD kSameImageProfile = 1305;
// Lengths shown in the sheet's display unit.
const WORD kLengths[] = {ITEM_BINDING_MARGIN, 269, 324, ITEM_IMAGE_SHIFT_X, ITEM_IMAGE_SHIFT_Y};

// Overwrites a buffer that held a secret so that its text does not outlive its use.
void Wipe(WCHAR *text)
{
    // Null is accepted so that LongPasswordLength can pass on the result of a failed Unscramble
    // without a test.
    if (!text)
        return;
    // Without volatile the compiler could drop these writes as useless, because the buffer is
    // freed right after them.
    volatile WCHAR *p = text;
    while (*p)
        *p++ = 0;
}

// The clear form of a scrambled text, a new string (GlobalFree after Wipe), or null.
WCHAR *Unscramble(const WCHAR *stored)
{
    // Null covers three cases alike: no stored text, an empty one, and one that cannot be
    // converted.
    LPWSTR clear = nullptr;
    if (!stored || !stored[0] || !scr_ConvertSecretText(0, stored, &clear))
        return nullptr;
    return clear;
}

// The count is the size of the whole buffer, not the room left in it, and the buffer must already
// hold a terminated string. A null part adds nothing.
void Append(WCHAR *text, INT chars, const WCHAR *part)
{
    uut_AppendBounded(text, part ? part : TEXT(""), chars);
}

// A setting's value from the settings pair; false when it cannot be read.
bool ReadValue(WORD item, DocumentSettings *document, DeviceSettings *device, WORD *type, ValueSlot *value)
{
    DWORD size = 0;
    // The slot is cleared first so that bytes the read does not fill are not left over from the
    // stack.
    value->raw = 0;
    return itm_GetValue(item, document, device, type, &size, value) == ITM_STATUS_OK;
}

// A string counts as unreadable here. On failure the number is left as it was, so a caller can set
// its fallback beforehand, as MarginGroup does with portrait.
bool ReadNumber(WORD item, DocumentSettings *document, DeviceSettings *device, INT *number)
{
    WORD type = 0;
    ValueSlot value;
    if (!ReadValue(item, document, device, &type, &value) || type == ITEM_TYPE_STRING)
        return false;
    *number = itm_ReadIntValue(type, &value);
    return true;
}

// 1 when the value differs from the model's default (a default that cannot be
// read counts as equal: no star is shown for what cannot be told).
INT DiffersFromDefault(ModelSession *model, WORD item, WORD type, const ValueSlot *value)
{
    // Holds either a number or a pointer to text; defaultType tells which, so it must be checked
    // before the cast below.
    ULONG_PTR fallback = 0;
    WORD defaultType = 0, error = 0;
    if (!ddd_GetDefaultValue(model, item, &fallback, &defaultType, &error))
        return 0;
    INT differs = 0;
    if (type == ITEM_TYPE_STRING) {
        const WCHAR *a = static_cast<const WCHAR *>(value->pointer);
        const WCHAR *b = defaultType == ITEM_TYPE_STRING ? reinterpret_cast<const WCHAR *>(fallback) : nullptr;
        // A null text and an empty one count as equal. A default that is not a string is compared
        // as empty, so a text that is not empty then gets a star.
        differs = lstrcmpW(a ? a : TEXT(""), b ? b : TEXT("")) != 0;
    } else if (defaultType != ITEM_TYPE_STRING) {
        ValueSlot stored;
        stored.raw = 0;
        // A pointer-sized integer has 4 or 8 bytes depending on the platform, so the copy takes
        // the smaller of the two sizes and overruns neither side.
        std::memcpy(stored.bytes, &fallback, sizeof(stored.bytes) < sizeof(fallback) ? sizeof(stored.bytes)
                                                                                        : sizeof(fallback));
        differs = itm_CompareValues(type, value, &stored) == 0 ? 0 : 1;
    }
    // Comes after the comparison, because a text default is read through this same value.
    ddd_FreeValue(fallback, defaultType);
    return differs;
}

// The setting's display name into name (cut at its first line feed); false
// when it has none or it starts with "!" (hidden).
bool DisplayName(ModelSession *model, WORD item, WCHAR *name, INT chars, bool wholeName)
{
    const WCHAR *text = nullptr;
    FeatureRecord *record = nullptr;
    WORD error = 0;
    // Written before anything can fail, so the buffer must have room for at least one character.
    name[0] = 0;
    if (!ddd_GetFeatureInfo(model, item, nullptr, nullptr, &text, &record, &error) || !text) {
        // A record can be there even though the name is missing, so it is released on this path
        // too.
        if (record)
            ddd_ReleaseRecord(record);
        return false;
    }
    INT n = 0;
    // The limit keeps one place for the terminator; a longer name is cut.
    for (const WCHAR *p = text; *p && n < chars - 1; ++p) {
        // With wholeName the line feed is dropped and the parts are joined: "Paper\nsize" gives
        // "Papersize" for a group, but "Paper" for a setting's line.
        if (*p == u'\n') {
            if (!wholeName)
                break;
            continue;
        }
        name[n++] = *p;
    }
    name[n] = 0;
    ddd_ReleaseRecord(record);
    // Also false for a name that begins with a line feed and is cut there. A hidden name stays in
    // the buffer, so callers must go by the answer and not by the text.
    return name[0] && name[0] != u'!';
}

// The control kind of a setting in the model; 0 when it has none.
WORD ControlKind(ModelSession *model, WORD item)
{
    WORD kind = 0, error = 0;
    const WCHAR *name = nullptr;
    FeatureRecord *record = nullptr;
    if (!ddd_GetFeatureInfo(model, item, &kind, nullptr, &name, &record, &error))
        return 0;
    ddd_ReleaseRecord(record);
    return kind;
}

// The setting's list of options as the pages show them (itm_FreeOptionList), or null.
OptionList *BuildOptions(HWND window, ModelSession *model, WORD item, DocumentSettings *document,
                         DeviceSettings *device)
{
    // Without a sheet the list is still asked for, with no printer and both units at 0.
    SheetState *sheet = pge_GetSheetState(window);
    INT units[2] = {0, 0};
    if (sheet)
        uut_GetUnitOptions(sheet, units);
    return itm_BuildOptionList(sheet ? sheet->printer : nullptr, model, item, utl_ResourceModule(), 0, nullptr,
                               document, device, units);
}

// Copies an option's text cut at its last carriage return.
void CopyOptionText(const WCHAR *text, WCHAR *out, INT chars)
{
    // The copy is shortened to the buffer first, so the carriage return searched for is the last
    // one that fitted. "A\rB\rC" becomes "A\rB".
    lstrcpynW(out, text ? text : TEXT(""), chars);
    WCHAR *cut = nullptr;
    for (WCHAR *p = out; *p; ++p)
        if (*p == u'\r')
            cut = p;
    if (cut)
        *cut = 0;
}

// The display text of the option whose value equals; false when none does.
bool OptionText(HWND window, ModelSession *model, WORD item, WORD type, const ValueSlot *value,
                DocumentSettings *document, DeviceSettings *device, WCHAR *out, INT chars)
{
    // The list belongs to this function and is freed only after the text has been copied out. When
    // no option matches, out is left untouched.
    OptionList *list = BuildOptions(window, model, item, document, device);
    if (!list)
        return false;
    INT index = pge_FindOptionByValue(list, value, type);
    bool found = index >= 0;
    if (found)
        CopyOptionText(itm_GetOptionText(list, index), out, chars);
    itm_FreeOptionList(list);
    return found;
}

// Decides whether NumberText converts to inches. The four margin settings are covered by their id
// range, the others by the table, so a new length setting must be added to one of them.
bool IsLength(WORD item)
{
    for (WORD length : kLengths)
        if (length == item)
            return true;
    return item >= ITEM_MARGIN_FIRST && item <= ITEM_MARGIN_LAST;
}

// A number as the pages show it: converted for display, lengths in the sheet's
// unit with the item's decimals.
bool NumberText(HWND window, WORD item, WORD type, const ValueSlot *value, WCHAR *out, INT chars)
{
    INT number = itm_ReadIntValue(type, value);
    INT shown = 0;
    if (uut_ConvertItemUnits(UUT_TO_SHOWN, item, 0, value, &shown))
        number = shown;
    INT unit = pge_GetMeasureSystem(pge_GetSheetState(window)) == PGE_UNIT_INCH ? 1 : 0;
    // Starts again from the stored value and not from the converted number, which would otherwise
    // go through two conversions.
    if (IsLength(item) && unit == 1)
        number = uut_TenthMmToHundredthInch(itm_ReadIntValue(type, value), item);
    INT decimals = 0;
    if (!uut_GetItemDecimals(item, unit, &decimals))
        decimals = 0;
    WCHAR *text = nullptr;
    // The number is now a plain INT whatever type the setting is stored in, hence the fixed type
    // here.
    if (!uut_FormatItemValue(&text, decimals, 1, ITEM_TYPE_LONG, &number) || !text)
        return false;
    lstrcpynW(out, text, chars);
    // The formatted text is a new string that belongs to this function, so it is freed once
    // copied.
    GlobalFree(text);
    return true;
}

// The value by the setting's control kind; false leaves the line out.
bool ValueByKind(HWND window, ModelSession *model, WORD item, WORD type, const ValueSlot *value,
                 DocumentSettings *document, DeviceSettings *device, WCHAR *out, INT chars)
{
    // Cleared first because OptionText writes nothing when no option matches.
    out[0] = 0;
    // Kinds 1 and 2 look the value up among the options, 4 formats a number and 6 copies a text.
    // Any other kind, including the 0 that ControlKind gives for an unknown setting, leaves the
    // line out.
    switch (ControlKind(model, item)) {
    case 1:
    case 2:
        return OptionText(window, model, item, type, value, document, device, out, chars);
    case 3: {
        // This kind shows the first option's text whatever the value is, and drops the line when
        // the list is empty.
        OptionList *list = BuildOptions(window, model, item, document, device);
        if (!list)
            return false;
        bool has = itm_GetOptionListCount(list) > 0;
        if (has)
            CopyOptionText(itm_GetOptionText(list, 0), out, chars);
        itm_FreeOptionList(list);
        return has;
    }
    case 4:
        return type != ITEM_TYPE_STRING && NumberText(window, item, type, value, out, chars);
    case 6: {
        if (type != ITEM_TYPE_STRING)
            return false;
        const WCHAR *text = static_cast<const WCHAR *>(value->pointer);
        lstrcpynW(out, text ? text : TEXT(""), chars);
        return true;
    }
    default:
        return false;
    }
}

// Star and name of a line: "*" when changed, then the name of nameString or of
// the setting; false when the setting has no name to show.
bool LineStart(ModelSession *model, WORD item, INT nameString, INT changed, WCHAR *text, INT chars)
{
    // The buffer is built in the order star, name, separator, and the caller adds the value. On
    // failure it may already hold the star, which sum_ValueText clears.
    text[0] = 0;
    if (changed)
        Append(text, chars, SUM_STAR);
    WCHAR name[SUM_LINE_CHARS];
    // A string from the template skips the model's name altogether, so the line appears even if
    // the model marks that name as hidden.
    if (nameString > 0) {
        if (utl_LoadResourceString((UINT)nameString, name, SUM_LINE_CHARS) <= 0)
            return false;
    } else if (!DisplayName(model, item, name, SUM_LINE_CHARS, false)) {
        return false;
    }
    Append(text, chars, name);
    Append(text, chars, SUM_SEPARATOR);
    return true;
}

// The common line of a setting read as given.
INT CommonLine(HWND window, ModelSession *model, DeviceSettings *device, DocumentSettings *document, WORD item,
               INT nameString, WCHAR *text, INT chars, INT *changed)
{
    // Serves settings whose line needs nothing but their own value. A setting that cannot be read,
    // has no name or has no text for its value gives no line at all.
    WORD type = 0;
    ValueSlot value;
    if (!ReadValue(item, document, device, &type, &value))
        return SUM_VALUE_LEFT_OUT;
    *changed = DiffersFromDefault(model, item, type, &value);
    if (!LineStart(model, item, nameString, *changed, text, chars))
        return SUM_VALUE_LEFT_OUT;
    WCHAR shown[SUM_LINE_CHARS];
    // The star was worked out above from the stored value, so the swap below changes only the text
    // that is shown.
    if (item == ITEM_DM_SCALE) {
        INT announced = 0;
        ULONG_PTR fallback = 0;
        WORD defaultType = 0, error = 0;
        // Without an announced scale the model's default stands for it.
        if (ReadNumber(ITEM_SCALE_FIELD_VALID, document, device, &announced) && announced == 0 &&
            ddd_GetDefaultValue(model, item, &fallback, &defaultType, &error) && defaultType != ITEM_TYPE_STRING) {
            value.raw = 0;
            std::memcpy(value.bytes, &fallback, sizeof(value.bytes));
        }
    }
    if (!ValueByKind(window, model, item, type, &value, document, device, shown, SUM_LINE_CHARS))
        return SUM_VALUE_LEFT_OUT;
    Append(text, chars, shown);
    return SUM_VALUE_SHOWN;
}

// A paper's name, with its size for a user-defined paper.
bool PaperText(HWND window, ModelSession *model, DocumentSettings *document, DeviceSettings *device, WORD item,
               WORD type, const ValueSlot *value, WCHAR *out, INT chars)
{
    PaperInfo paper = {};
    WCHAR slotName[16] = {};
    WCHAR *nameBuffer = slotName;
    // A user-defined paper is tried first. If the value is not one, or its size text cannot be
    // made, the name comes from the option list as for a standard paper.
    if (itm_GetCustomPaper(document, device, value, type, &paper, &nameBuffer) && paper.name) {
        SheetState *sheet = pge_GetSheetState(window);
        INT units[2] = {0, 0};
        if (sheet)
            uut_GetUnitOptions(sheet, units);
        WCHAR *sized = itm_FormatPaperSizeText(utl_ResourceModule(), document, device, &paper, units);
        if (sized) {
            lstrcpynW(out, sized, chars);
            GlobalFree(sized);
            return true;
        }
    }
    return OptionText(window, model, item, type, value, document, device, out, chars);
}

// The length of the long password: unscrambled only to be counted, in a
// buffer wiped before it is freed, never traced.
INT LongPasswordLength(DocumentSettings *document, DeviceSettings *device)
{
    // -1 means that the setting cannot be read, and the password line is then left out. 0 means
    // that it is empty or cannot be unscrambled, and the line then shows no stars.
    WORD type = 0;
    ValueSlot value;
    if (!ReadValue(ITEM_LONG_PASSWORD, document, device, &type, &value) || type != ITEM_TYPE_STRING)
        return -1;
    WCHAR *clear = Unscramble(static_cast<const WCHAR *>(value.pointer));
    INT length = clear ? lstrlenW(clear) : 0;
    Wipe(clear);
    // GlobalFree accepts null, as Wipe does, so a failed Unscramble needs no branch.
    GlobalFree(clear);
    return length;
}

// Shows one star for each character of a password. The bound in Append cuts the row at the end of
// the buffer, and a count of 0 adds nothing.
void AppendStars(WCHAR *text, INT chars, INT count)
{
    for (INT i = 0; i < count; ++i)
        Append(text, chars, SUM_STAR);
}

// TVI_LAST keeps the lines in template order. The tree control copies the text while inserting, so
// callers may pass a buffer on the stack.
HTREEITEM InsertLine(HWND tree, HTREEITEM parent, const WCHAR *text)
{
    TVINSERTSTRUCTW insert = {};
    insert.hParent = parent ? parent : TVI_ROOT;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT;
    insert.item.pszText = const_cast<WCHAR *>(text);
    return (HTREEITEM)SendMessageW(tree, TVM_INSERTITEMW, 0, (LPARAM)&insert);
}

// Must follow the insertion of the children, because a tree view does not expand an item that has
// none.
void Expand(HWND tree, HTREEITEM item)
{
    SendMessageW(tree, TVM_EXPAND, TVE_EXPAND, (LPARAM)item);
}

// One margin line: the setting's name and the length, starred when it differs
// from the edge a paper without margins of its own takes (the models give the
// margin settings only their range, whose first value is no margin a paper
// starts from).
INT MarginLine(HWND window, ModelSession *model, HWND tree, HTREEITEM parent, WORD item, LONG edge, LONG fallback)
{
    // Packs the edge into a slot so that NumberText can treat it like a value read from the
    // settings.
    ValueSlot value;
    value.raw = 0;
    INT number = (INT)edge;
    std::memcpy(value.bytes, &number, sizeof number);
    INT changed = edge != fallback ? 1 : 0;
    WCHAR text[SUM_LINE_CHARS], shown[SUM_LINE_CHARS];
    // A line that cannot be written answers 0 even if the edge differs, so its paper is not
    // expanded for a star nobody sees.
    if (!LineStart(model, item, 0, changed, text, SUM_LINE_CHARS) ||
        !NumberText(window, item, ITEM_TYPE_LONG, &value, shown, SUM_LINE_CHARS))
        return 0;
    Append(text, SUM_LINE_CHARS, shown);
    InsertLine(tree, parent, text);
    return changed;
}

// The per-paper margins of the favourite (only when setting 387 differs from
// its default): a line a paper of setting 8, its four edges below it.
INT MarginGroup(HWND window, ModelSession *model, DocumentSettings *document, DeviceSettings *device, HWND tree,
                HTREEITEM parent, INT favorite)
{
    // A mode that cannot be read or equals the default ends the group here, before its heading is
    // inserted.
    WORD type = 0;
    ValueSlot mode;
    if (!ReadValue(ITEM_PAPER_MARGIN_MODE, document, device, &type, &mode) ||
        !DiffersFromDefault(model, ITEM_PAPER_MARGIN_MODE, type, &mode))
        return 0;
    WCHAR caption[SUM_LINE_CHARS];
    if (utl_LoadResourceString(SUM_STR_MARGIN_GROUP, caption, SUM_LINE_CHARS) <= 0)
        return 0;
    HTREEITEM group = InsertLine(tree, parent, caption);
    if (!group)
        return 0;
    SheetState *sheet = pge_GetSheetState(window);
    HANDLE printer = sheet ? sheet->printer : nullptr;
    // Portrait stands if the orientation cannot be read.
    INT orientation = DMORIENT_PORTRAIT;
    ReadNumber(ITEM_DM_ORIENTATION, document, device, &orientation);
    // The same order is used for the defaults and the stored margins. With two different orders
    // the comparison would set unlike edges against each other.
    SHORT kind = orientation == DMORIENT_LANDSCAPE ? MARGIN_ORDER_SWAP_HALVES : MARGIN_ORDER_SWAP_LAST;
    HKEY key = nullptr;
    // The number is narrowed to a WORD below, so larger ones are refused; 0x10001 would otherwise
    // open favourite 1. Without a key the papers still appear, with the default margins and no
    // stars.
    if (favorite <= 0 || favorite > 0xFFFF || !sto_OpenFavoriteMarginKey(printer, model, &key, (WORD)favorite))
        key = nullptr;
    OptionList *papers = BuildOptions(window, model, ITEM_DM_PAPER_SIZE, document, device);
    INT any = 0;
    for (INT i = 0; papers && i < itm_GetOptionListCount(papers); ++i) {
        // An entry that is missing is passed over, and so is a paper whose line cannot be
        // inserted; the other papers still get their lines.
        OptionEntry *entry = itm_GetOptionAt(papers, i);
        if (!entry)
            continue;
        WCHAR name[SUM_LINE_CHARS];
        if (!PaperText(window, model, document, device, ITEM_DM_PAPER_SIZE, papers->valueType, &entry->value, name,
                       SUM_LINE_CHARS))
            CopyOptionText(itm_GetOptionText(papers, i), name, SUM_LINE_CHARS);
        HTREEITEM paper = InsertLine(tree, group, name);
        if (!paper)
            continue;
        WCHAR valueName[16];
        // A paper's margins are stored under its number in decimal, so paper 9 is looked up as
        // "9". A WORD has at most five digits, which fits the buffer.
        wsprintfW(valueName, TEXT("%u"), (UINT)(WORD)itm_ReadIntValue(papers->valueType, &entry->value));
        // When nothing is stored for the paper, the whole set is replaced by the defaults; all
        // four edges then compare as equal and get no star.
        MarginSet margins = {}, defaults = {};
        sto_GetDefaultMarginsInOrder(&defaults, kind);
        if (!key || !sto_ReadFavoriteMargin(printer, key, valueName, kind, &margins))
            margins = defaults;
        // Settings 1825 to 1828 take the fourth, third, first and second edge.
        static const INT kEdgeOf[4] = {3, 2, 0, 1};
        INT starred = 0;
        // The bitwise form runs MarginLine for each of the four edges even after one was starred;
        // a logical "or" would skip the remaining lines. For e = 0, setting 1825 shows edges[3].
        for (INT e = 0; e < 4; ++e)
            starred |= MarginLine(window, model, tree, paper, (WORD)(ITEM_MARGIN_FIRST + e),
                                  margins.edges[kEdgeOf[e]], defaults.edges[kEdgeOf[e]]);
        // Papers with a changed edge are opened, the rest stay closed. The answer then lets the
        // headings above open as well.
        if (starred) {
            Expand(tree, paper);
            any = 1;
        }
    }
    if (papers)
        itm_FreeOptionList(papers);
    if (key)
        RegCloseKey(key);
    if (any)
        Expand(tree, group);
    return any;
}

// The children a value line takes by its value (layout mode, job type).
const SummaryNode *ChosenChildren(WORD item, DocumentSettings *document, DeviceSettings *device)
{
    // Reads the same settings that the line itself was made from, so the children match the value
    // shown above them.
    INT value = 0;
    if (!ReadNumber(item, document, device, &value))
        return nullptr;
    if (item == ITEM_LAYOUT_KIND)
        return sum_LayoutModeList(value);
    if (item == ITEM_JOB_TYPE)
        return sum_JobTypeList(value);
    return nullptr;
}

}  // namespace

// Gives callers outside this file the name as the lines show it, cut at its first line feed. The
// buffer may hold a hidden name when the answer is 0.
INT sum_SettingName(ModelSession *model, WORD item, WCHAR *name, INT chars)
{
    if (!name || chars <= 0)
        return 0;
    return DisplayName(model, item, name, chars, false) ? 1 : 0;
}

// The text is written only when the answer is 1, so a caller must not use the buffer after a 0.
INT sum_OptionText(HWND window, ModelSession *model, WORD item, WORD type, const ValueSlot *value,
                   DocumentSettings *document, DeviceSettings *device, WCHAR *text, INT chars)
{
    if (!text || chars <= 0 || !value)
        return 0;
    return OptionText(window, model, item, type, value, document, device, text, chars) ? 1 : 0;
}

// Settings whose line depends on more than their own value have a case here; the others go to
// CommonLine. SUM_VALUE_FAILED is kept for missing arguments, while a setting that cannot be shown
// answers SUM_VALUE_LEFT_OUT.
INT sum_ValueText(HWND window, ModelSession *model, DeviceSettings *device, INT treeId, HTREEITEM parent,
                  DocumentSettings *document, const SummaryNode *node, WCHAR *text, INT textChars, INT *changed)
{
    (void)treeId;
    (void)parent;
    INT star = 0;
    if (changed)
        *changed = 0;
    if (!model || !document || !node || !text || textChars <= 0)
        return SUM_VALUE_FAILED;
    text[0] = 0;
    WORD item = node->item;
    INT answer = SUM_VALUE_LEFT_OUT;
    WORD type = 0;
    ValueSlot value;
    WCHAR shown[SUM_LINE_CHARS];
    switch (item) {
    case ITEM_DM_PAPER_SIZE:
    case ITEM_OUTPUT_PAPER:
        if (!ReadValue(item, document, device, &type, &value))
            break;
        // The star comes from the stored paper number, not from the name or size shown for it.
        star = DiffersFromDefault(model, item, type, &value);
        if (LineStart(model, item, node->stringId, star, text, textChars) &&
            PaperText(window, model, document, device, item, type, &value, shown, SUM_LINE_CHARS)) {
            Append(text, textChars, shown);
            answer = SUM_VALUE_SHOWN;
        }
        break;
    case ITEM_PROFILE_PATH: {
        // The text-and-graphics profile: none while 1303 is off.
        INT on = 0;
        if (!ReadValue(ITEM_PROFILE_ON, document, device, &type, &value) || type == ITEM_TYPE_STRING)
            break;
        // Star and name both come from the switch 1303, so a different path alone does not star
        // the line.
        star = DiffersFromDefault(model, ITEM_PROFILE_ON, type, &value);
        // Taken out now, because the read of the path below reuses both type and value.
        on = itm_ReadIntValue(type, &value);
        if (!LineStart(model, ITEM_PROFILE_ON, node->stringId, star, text, textChars))
            break;
        if (on == 0) {
            utl_LoadResourceString(SUM_STR_NO_PROFILE, shown, SUM_LINE_CHARS);
        } else if (!ReadValue(item, document, device, &type, &value) ||
                   !ValueByKind(window, model, item, type, &value, document, device, shown, SUM_LINE_CHARS)) {
            break;
        }
        Append(text, textChars, shown);
        answer = SUM_VALUE_SHOWN;
        break;
    }
    case ITEM_IMAGE_PROFILE_PATH: {
        // The images' profile: the same as text and graphics (1305), their own
        // file (1304 with the path of 1833), or none.
        INT own = 0, same = 0;
        if (!ReadValue(kSameImageProfile, document, device, &type, &value) || type == ITEM_TYPE_STRING)
            break;
        // The star follows 1305 alone, although the name is that of 1304.
        star = DiffersFromDefault(model, kSameImageProfile, type, &value);
        same = itm_ReadIntValue(type, &value);
        if (!ReadNumber(ITEM_IMAGE_PROFILE_ON, document, device, &own) ||
            !LineStart(model, ITEM_IMAGE_PROFILE_ON, node->stringId, star, text, textChars))
            break;
        // 1305 goes first: with both 1305 and 1304 on, the line says that the profile is the same
        // and the path is not read.
        if (same != 0) {
            utl_LoadResourceString(SUM_STR_SAME_PROFILE, shown, SUM_LINE_CHARS);
        } else if (own != 0) {
            if (!ReadValue(item, document, device, &type, &value) ||
                !ValueByKind(window, model, item, type, &value, document, device, shown, SUM_LINE_CHARS))
                break;
        } else {
            utl_LoadResourceString(SUM_STR_NO_PROFILE, shown, SUM_LINE_CHARS);
        }
        Append(text, textChars, shown);
        answer = SUM_VALUE_SHOWN;
        break;
    }
    case ITEM_INSERT_PAGE_FIRST: {
        // The page list is not compared with a default, so this line carries no star.
        if (!LineStart(model, item, node->stringId, 0, text, textChars))
            break;
        WCHAR list[PAP_PAGE_LIST_TEXT_MAX * 2 + 2];
        if (!pap_FormatPageNumberList(list, sizeof list, window, document, nullptr, PAP_PAGE_LIST_COUNT))
            break;
        Append(text, textChars, list);
        answer = SUM_VALUE_SHOWN;
        break;
    }
    case ITEM_PASSWORD: {
        bool isLong = uut_HasModelOption(pge_GetSheetState(window), kLongPasswordOption) != 0;
        // Value and star come from the setting in use, but the name is that of ITEM_PASSWORD in
        // both cases.
        WORD shownItem = isLong ? (WORD)ITEM_LONG_PASSWORD : (WORD)ITEM_PASSWORD;
        if (!ReadValue(shownItem, document, device, &type, &value) || type != ITEM_TYPE_STRING)
            break;
        star = DiffersFromDefault(model, shownItem, type, &value);
        if (!LineStart(model, item, node->stringId, star, text, textChars))
            break;
        const WCHAR *typed = static_cast<const WCHAR *>(value.pointer);
        // The short password is stored as plain text and is counted directly; only its length
        // reaches the line.
        INT length = isLong ? LongPasswordLength(document, device) : (typed ? lstrlenW(typed) : 0);
        if (length < 0)
            break;
        AppendStars(text, textChars, length);
        answer = SUM_VALUE_SHOWN;
        break;
    }
    default:
        answer = CommonLine(window, model, device, document, item, node->stringId, text, textChars, &star);
        break;
    }
    // A case may stop after the star and name are written, so both are taken back here. The caller
    // gets either a whole line or an empty one without a star.
    if (answer != SUM_VALUE_SHOWN) {
        text[0] = 0;
        star = 0;
    }
    if (changed)
        *changed = star;
    return answer;
}

// Writes one list below parent and calls itself for each group. Whether anything below was starred
// comes back through changed, which is how a single changed setting opens the groups above it.
INT sum_BuildTree(MessageContext *context, HWND window, ModelSession *session, DocumentSettings *settings,
                  const SummaryNode *list, HTREEITEM parent, INT treeId, INT favorite, INT *changed)
{
    INT any = 0;
    HWND tree = GetDlgItem(window, treeId);
    DocumentSettings *current = nullptr;
    DeviceSettings *device = nullptr;
    // The device settings are those of the open sheet even when settings holds a favourite.
    pge_GetCurrentSettings(window, &current, &device);
    bool monochrome = uut_GetDeviceColourKind(session) == 2;
    // Without the tree control nothing is written, and the answer is still 1 with changed at 0.
    for (const SummaryNode *node = list; tree && node && node->stringId != SUM_LIST_END; ++node) {
        const SummaryNode *children = node->children;
        WCHAR text[SUM_LINE_CHARS];
        INT star = 0;
        text[0] = 0;
        // These two must take the value branch below, because their children depend on the value
        // and are chosen only after the line is made.
        if (node->item == ITEM_LAYOUT_KIND || node->item == ITEM_JOB_TYPE)
            children = nullptr;
        if (node->item && children) {
            // A group whose name is missing or hidden is skipped together with everything below
            // it.
            if (!DisplayName(session, node->item, text, SUM_LINE_CHARS, true))
                continue;
            if (node->item == kPageListGroup) {
                INT mode = 0;
                // If the mode cannot be told, the heading is still inserted but gets no children.
                children = uut_GetPageListMode(pge_GetSheetState(window), &mode) ? sum_PageListModeList(mode)
                                                                                 : nullptr;
            }
        } else if (node->item) {
            if (sum_ValueText(window, session, device, treeId, parent, settings, node, text, SUM_LINE_CHARS,
                              &star) != SUM_VALUE_SHOWN)
                continue;
            if (node->item == ITEM_LAYOUT_KIND || node->item == ITEM_JOB_TYPE)
                children = ChosenChildren(node->item, settings, device);
        } else if (node->stringId == SUM_STR_MARGIN_GROUP) {
            // MarginGroup inserts its own heading, so the common insertion below is skipped.
            any |= MarginGroup(window, session, settings, device, tree, parent, favorite);
            continue;
        } else if (node->stringId <= 0 ||
                   utl_LoadResourceString((UINT)node->stringId, text, SUM_LINE_CHARS) <= 0) {
            continue;
        }
        HTREEITEM item = InsertLine(tree, parent, text);
        if (!item)
            continue;
        if (children) {
            // Checked on the children before going down, so the graphics heading stays and only
            // the list below it changes.
            const SummaryNode *mono = monochrome ? sum_MonochromeList(children) : nullptr;
            INT below = 0;
            sum_BuildTree(context, window, session, settings, mono ? mono : children, item, treeId, favorite, &below);
            // The heading's text is already in the tree, so this star is not shown on it; it only
            // tells the caller that something below differs.
            if (below) {
                Expand(tree, item);
                star = 1;
            }
        }
        any |= star;
    }
    // Runs only for the outermost list. Expanding can scroll the tree, so once all groups are in,
    // the first line is brought back to the top.
    if (tree && (!parent || parent == TVI_ROOT)) {
        HTREEITEM first = (HTREEITEM)SendMessageW(tree, TVM_GETNEXTITEM, TVGN_ROOT, 0);
        if (first)
            SendMessageW(tree, TVM_SELECTITEM, TVGN_FIRSTVISIBLE, (LPARAM)first);
    }
    if (changed)
        *changed = any;
    return 1;
}

// Settings passed by the caller are shown as they are; otherwise the favourite is read from the
// store. The favourite number goes on to the builder in both cases, since the per-paper margins
// are looked up by it.
INT sum_ShowTree(MessageContext *context, HWND window, ModelSession *session, const DocumentSettings *settings,
                 INT favorite, INT treeId)
{
    HWND tree = GetDlgItem(window, treeId);
    SheetState *sheet = pge_GetSheetState(window);
    if (!tree || !session)
        return 0;
    // Works on a zeroed copy on the heap, so neither the caller's settings nor those of the sheet
    // are touched.
    DocumentSettings *shown = static_cast<DocumentSettings *>(GlobalAlloc(GPTR, sizeof(DocumentSettings)));
    if (!shown)
        return 0;
    INT ok = 1;
    if (settings) {
        std::memcpy(shown, settings, sizeof(DocumentSettings));
    } else {
        DocumentSettings *document = nullptr;
        DeviceSettings *device = nullptr;
        pge_GetCurrentSettings(window, &document, &device);
        // The chain stops at the first failure, so the sheet and document are tested before they
        // are used, and the number is known to fit a WORD before the cast.
        ok = sheet && document && favorite > 0 && favorite <= 0xFFFF &&
             sto_ReadFavorite(sheet->printer, session, document, device, (WORD)favorite, shown, nullptr, nullptr,
                              nullptr, 0);
    }
    if (ok) {
        // The old lines are removed only after the settings were obtained, so a favourite that
        // cannot be read leaves the tree as it was.
        SendMessageW(tree, TVM_DELETEITEM, 0, (LPARAM)TVI_ROOT);
        INT changed = 0;
        ok = sum_BuildTree(context, window, session, shown, sum_RootTemplate(), TVI_ROOT, treeId, favorite,
                           &changed);
    }
    // Reached whether or not the settings could be read, so the copy is freed on both paths.
    GlobalFree(shown);
    return ok;
}
