// Device capabilities: a table of handlers by DC_ index, each answering from
// the model description and the settings the caller made ready, and the
// paper, resolution and bin lists behind the list answers.
#include "itm_caps.h"

#include "cst.h"
#include "itm_behav.h"
#include "utl.h"

#include <winspool.h>

#include <cstring>

namespace {

// Resource id of the label format for a custom paper. itm_ListPapers fills it with the stored
// name, the width and the height.
#define PAPER_LABEL_STRING 5174

// The item's value read as the type the map gives it; 0 when it cannot be read.
LONG cap_ItemNumber(DocumentSettings *document, DeviceSettings *device, WORD item)
{
    // The map entry supplies the type for both the read and the narrowing below. An unmapped item
    // gives 0, which a caller can't tell from a stored 0.
    const ItemMapEntry *entry = itm_FindEntry(item, nullptr);
    if (!entry)
        return 0;
    ULONGLONG value = itm_GetTypedValue(document, device, item, entry->type);
    // The cast decides the sign: the 16 bits 0xFFFF become -1 for a SHORT item but 65535 for a
    // WORD item. Types not listed keep their low 32 bits.
    switch (entry->type) {
    case ITEM_TYPE_SHORT: return (SHORT)value;
    case ITEM_TYPE_BYTE: return (BYTE)value;
    case ITEM_TYPE_WORD: return (WORD)value;
    default: return (LONG)(DWORD)value;
    }
}

// True when every needed readiness flag is set.
bool cap_Ready(WORD flags, WORD needed)
{
    // Comparing with needed, rather than testing for nonzero, makes a partly ready caller fail
    // when a handler asks for several flags at once.
    return (flags & needed) == needed;
}

// Copies at most chars - 1 characters of text into a slot of chars characters, NUL-filled.
void cap_CopyName(WCHAR *slot, DWORD chars, const WCHAR *text)
{
    // Clearing the whole slot first both terminates the text and removes whatever the caller's
    // buffer held behind it. A null text therefore leaves an empty name.
    memset(slot, 0, chars * sizeof(WCHAR));
    if (!text)
        return;
    // Testing i + 1 keeps the last character for the NUL, so a slot of 24 takes at most 23
    // characters. The text is cut without an error.
    for (DWORD i = 0; i + 1 < chars && text[i]; ++i)
        slot[i] = text[i];
}

// The spooler's forms (GlobalFree) and their number; null when they cannot be listed.
FORM_INFO_1W *cap_EnumForms(HANDLE printer, DWORD *count)
{
    DWORD needed = 0, returned = 0;
    *count = 0;
    // This call has no buffer and is expected to fail; it is made for the byte count in needed. If
    // needed stays 0 there is nothing to fetch.
    EnumFormsW(printer, 1, nullptr, 0, &needed, &returned);
    if (!needed)
        return nullptr;
    BYTE *block = (BYTE *)GlobalAlloc(GPTR, needed);
    if (!block)
        return nullptr;
    // The block holds the FORM_INFO_1W array and also the strings its pName members point to, so
    // form names are usable just until the caller frees the block.
    if (!EnumFormsW(printer, 1, block, needed, &needed, &returned)) {
        GlobalFree(block);
        return nullptr;
    }
    *count = returned;
    return (FORM_INFO_1W *)block;
}

// 1-based number of the form with this name, or 0.
WORD cap_FormByName(const FORM_INFO_1W *forms, DWORD count, const WCHAR *name)
{
    if (!name)
        return 0;
    // The comparison ignores case and the first match wins. The result is a position in the
    // enumerated list plus one, so forms[result - 1] is the form and 0 stays free for no match.
    for (DWORD i = 0; i < count; ++i)
        if (forms[i].pName && lstrcmpiW(forms[i].pName, name) == 0)
            return (WORD)(i + 1);
    return 0;
}

// The model's value of choice n (1-based) of an item as a number, with its name
// (a copy the caller frees with GlobalFree); 0 when the choice cannot be read.
INT cap_Choice(ModelSession *session, WORD item, WORD n, DWORD *value, WCHAR **name)
{
    OptionValue *option = nullptr;
    WORD error = 0;
    if (!ddd_GetOptionValue(session, item, n, &option, &error) || !option)
        return 0;
    void *raw = nullptr;
    WCHAR *text = nullptr;
    WORD type = 0;
    ddd_GetOptionValueFields(option, &raw, &text, &type, nullptr);
    // A choice without a raw value counts as unreadable. In that case neither *value nor *name is
    // written, so callers set them beforehand.
    INT good = raw != nullptr;
    // The read has to match the width of the stored type, or neighbouring bytes would get into the
    // number. A SHORT is read unsigned here, so -1 arrives as 65535; callers that need 16 bits
    // cast the result to WORD.
    if (good && value)
        *value = (type == ITEM_TYPE_SHORT || type == ITEM_TYPE_WORD) ? *(const WORD *)raw
               : type == ITEM_TYPE_BYTE                             ? *(const BYTE *)raw
                                                                    : *(const DWORD *)raw;
    if (good && name) {
        *name = nullptr;
        // A choice with no text is still good and leaves *name null. Only a failed allocation
        // turns a readable choice into a failure, and then there is nothing for the caller to
        // free.
        if (text) {
            DWORD bytes = (DWORD)(lstrlenW(text) + 1) * sizeof(WCHAR);
            *name = (WCHAR *)GlobalAlloc(GPTR, bytes);
            if (*name)
                memcpy(*name, text, bytes);
            else
                good = 0;
        }
    }
    // Freed on the good and the failed path alike. The number and the text were copied out above,
    // so the caller's results don't depend on the option.
    ddd_FreeOptionValue(&option);
    return good;
}

// Number of choices of an item in the model, or -1 when it has no feature record.
LONG cap_ChoiceCount(ModelSession *session, WORD item)
{
    WORD kind = 0, error = 0;
    DWORD count = 0;
    const WCHAR *name = nullptr;
    FeatureRecord *record = nullptr;
    // Callers use the difference between -1 and 0: itm_ListSourceOptions accepts an item with no
    // choices but refuses one without a feature record.
    if (!ddd_GetFeatureInfo(session, item, &kind, &count, &name, &record, &error))
        return -1;
    // Just the count is wanted, so the record is released at once.
    ddd_ReleaseRecord(record);
    return (LONG)count;
}

// DC_PAPERS, DC_PAPERSIZE, DC_PAPERNAMES.
LONG cap_Papers(HANDLE printer, WORD index, void *output, WORD flags, DocumentSettings *document,
                DeviceSettings *device, ModelSession *session)
{
    // Document and device are needed besides the model because itm_ListPapers reads the names and
    // sizes of custom papers from them.
    if (!cap_Ready(flags, ITM_CAPS_MODEL | ITM_CAPS_DOCUMENT | ITM_CAPS_DEVICE))
        return -1;
    // With a null list itm_ListPapers just counts. That count is also the answer when the caller
    // passes no output, which is how it learns the buffer size to allocate.
    INT n = itm_ListPapers(printer, document, device, session, nullptr);
    if (n <= 0)
        return -1;
    if (!output)
        return n;
    PaperListEntry *list = (PaperListEntry *)GlobalAlloc(GPTR, (SIZE_T)n * sizeof(PaperListEntry));
    if (!list)
        return -1;
    // The second call fills the list and returns 0 if any paper fails. Going through a private
    // list means the caller's buffer is untouched unless the list is complete.
    INT filled = itm_ListPapers(printer, document, device, session, list);
    if (filled != n) {
        GlobalFree(list);
        return -1;
    }
    // The element size depends on the index: a WORD, a POINT or a name slot of
    // ITM_PAPER_NAME_CHARS characters. The table sends three indexes here, so the last branch is
    // DC_PAPERNAMES. The order is the same for each, which lets a caller match code, size and name
    // by position.
    for (INT i = 0; i < n; ++i) {
        if (index == DC_PAPERS)
            ((WORD *)output)[i] = list[i].code;
        else if (index == DC_PAPERSIZE)
            ((POINT *)output)[i] = POINT{list[i].width, list[i].height};
        else
            memcpy((WCHAR *)output + (size_t)i * ITM_PAPER_NAME_CHARS, list[i].name, sizeof(list[i].name));
    }
    GlobalFree(list);
    return n;
}

// DC_BINS, DC_BINNAMES.
LONG cap_Bins(HANDLE printer, WORD index, void *output, WORD flags, DocumentSettings *document,
              DeviceSettings *device, ModelSession *session)
{
    if (!cap_Ready(flags, ITM_CAPS_MODEL | ITM_CAPS_DOCUMENT | ITM_CAPS_DEVICE))
        return -1;
    WORD count = 0;
    BinListEntry *list = nullptr;
    // The list is built even when only the count is asked for, since the number of bins is known
    // only after each source went through the constraint check.
    if (!itm_ListAvailableBins(printer, session, document, device, &count, &list))
        return -1;
    if (output)
        for (WORD i = 0; i < count; ++i) {
            if (index == DC_BINS) {
                ((WORD *)output)[i] = list[i].id;
            } else {
                // Slots of 24 characters: 23 copied and a NUL.
                cap_CopyName((WCHAR *)output + (size_t)i * ITM_BIN_NAME_CHARS, ITM_BIN_NAME_CHARS, list[i].name);
            }
        }
    if (list)
        GlobalFree(list);
    // No available bin answers 0, not -1; -1 is kept for missing readiness and for a failed
    // listing.
    return count;
}

// DC_ENUMRESOLUTIONS: {x, y} pairs of LONGs.
LONG cap_Resolutions(HANDLE, WORD, void *output, WORD flags, DocumentSettings *, DeviceSettings *,
                     ModelSession *session)
{
    if (!cap_Ready(flags, ITM_CAPS_MODEL))
        return -1;
    INT n = itm_ListResolutions(session, nullptr);
    if (n <= 0)
        return -1;
    if (!output)
        return n;
    DWORD *values = (DWORD *)GlobalAlloc(GPTR, (SIZE_T)n * sizeof(DWORD));
    if (!values)
        return -1;
    // A count that differs from the first call means a choice could not be read, and nothing has
    // been written to output yet.
    if (itm_ListResolutions(session, values) != n) {
        GlobalFree(values);
        return -1;
    }
    // Each packed value holds x in its low word and y in its high word: 0x012C0258 gives the pair
    // {600, 300}. Output therefore needs 2 * n LONGs for a return value of n.
    for (INT i = 0; i < n; ++i) {
        ((LONG *)output)[2 * i] = LOWORD(values[i]);
        ((LONG *)output)[2 * i + 1] = HIWORD(values[i]);
    }
    GlobalFree(values);
    return n;
}

// Fixed answers: DC_TRUETYPE, DC_ORIENTATION, DC_FILEDEPENDENCIES.
LONG cap_Constant(HANDLE, WORD index, void *output, WORD, DocumentSettings *, DeviceSettings *, ModelSession *)
{
    if (index == DC_TRUETYPE)
        return DCTT_DOWNLOAD | DCTT_SUBDEV;
    // The angle in degrees by which landscape is turned against portrait.
    if (index == DC_ORIENTATION)
        return 90;
    // What is left is DC_FILEDEPENDENCIES: no dependent files, so the count is 0 and a given
    // buffer gets an empty string.
    if (output)
        *(WCHAR *)output = 0;
    return 0;
}

// DC_VERSION, DC_DRIVER, DC_SIZE, DC_EXTRA: the document's value, else the driver's own.
LONG cap_DocumentValue(HANDLE, WORD index, void *, WORD flags, DocumentSettings *document, DeviceSettings *device,
                       ModelSession *)
{
    // Each row ties an index to the settings item that holds its answer and to the number given
    // when no document is ready.
    static const struct {
        WORD index, item;
        LONG fallback;
    } rows[] = {{DC_VERSION, ITEM_DM_SPEC_VERSION, 0x500},
                {DC_DRIVER, ITEM_PRIVATE_CONFIG_STAMP, 0x2163},
                {DC_SIZE, ITEM_DM_SIZE, 220},
                {DC_EXTRA, ITEM_DM_DRIVER_EXTRA, 1328}};
    // The fallback depends on the flag alone. Once a document is ready its value is returned as it
    // stands, even if it is 0.
    for (const auto &row : rows)
        if (row.index == index)
            return (flags & ITM_CAPS_DOCUMENT) ? cap_ItemNumber(document, device, row.item) : row.fallback;
    return -1;
}

// DC_FIELDS.
LONG cap_Fields(HANDLE, WORD, void *, WORD flags, DocumentSettings *document, DeviceSettings *device,
                ModelSession *session)
{
    // The sources are tried from the most specific to the least: the fields of the ready document,
    // then the mask worked out from the model, then a fixed mask. A failure in the model step
    // answers -1 and does not fall through to the fixed mask.
    if (flags & ITM_CAPS_DOCUMENT)
        return cap_ItemNumber(document, device, ITEM_DM_FIELDS);
    if (flags & ITM_CAPS_MODEL) {
        DWORD mask = 0;
        return itm_GetDmFieldsMask(session, &mask, 2) ? (LONG)mask : -1;
    }
    return 0x1FF13;
}

// DC_COPIES.
LONG cap_Copies(HANDLE, WORD, void *, WORD flags, DocumentSettings *, DeviceSettings *, ModelSession *session)
{
    return (flags & ITM_CAPS_MODEL) ? (LONG)ddd_GetMaxCopies(session) : 999;
}

// DC_DUPLEX: the duplex unit is installed.
LONG cap_Duplex(HANDLE, WORD, void *, WORD flags, DocumentSettings *document, DeviceSettings *device,
                ModelSession *)
{
    if (!cap_Ready(flags, ITM_CAPS_DOCUMENT | ITM_CAPS_DEVICE))
        return -1;
    // Any nonzero value of the item is reduced to 1, the answer for duplex support.
    return cap_ItemNumber(document, device, ITEM_DUPLEX_UNIT_INSTALLED) ? 1 : 0;
}

// DC_MINEXTENT, DC_MAXEXTENT: smallest or largest width and height of the paper list.
LONG cap_Extents(HANDLE printer, WORD index, void *, WORD flags, DocumentSettings *document,
                 DeviceSettings *device, ModelSession *session)
{
    if (!cap_Ready(flags, ITM_CAPS_MODEL | ITM_CAPS_DOCUMENT | ITM_CAPS_DEVICE))
        return -1;
    INT n = itm_ListPapers(printer, document, device, session, nullptr);
    if (n <= 0)
        return -1;
    PaperListEntry *list = (PaperListEntry *)GlobalAlloc(GPTR, (SIZE_T)n * sizeof(PaperListEntry));
    if (!list)
        return -1;
    if (itm_ListPapers(printer, document, device, session, list) != n) {
        GlobalFree(list);
        return -1;
    }
    // The first paper seeds both values, which is valid because n is at least 1 here.
    INT width = list[0].width, height = list[0].height;
    // Width and height are tracked separately, so the pair need not belong to one paper: 2100 x
    // 2970 and 1480 x 4200 give a minimum of 1480 x 2970.
    for (INT i = 1; i < n; ++i) {
        bool smallest = index == DC_MINEXTENT;
        if (smallest ? list[i].width < width : list[i].width > width)
            width = list[i].width;
        if (smallest ? list[i].height < height : list[i].height > height)
            height = list[i].height;
    }
    GlobalFree(list);
    // Width goes into the low word and height into the high word, as DeviceCapabilities callers
    // expect.
    return (LONG)MAKELONG((WORD)width, (WORD)height);
}

// DC_COLORDEVICE from the model's colour class.
LONG cap_Color(HANDLE, WORD, void *, WORD flags, DocumentSettings *, DeviceSettings *, ModelSession *session)
{
    if (!cap_Ready(flags, ITM_CAPS_MODEL) || !session)
        return -1;
    // The stored class itself: the session's colour kind folds 18 into 1.
    DWORD kind = ddd_GetHeaderNumber(session->mainFile, 5, 1, 0);
    // Class 1 answers 0 for no colour, and 2 and 18 answer 1. Any other class, including the 0
    // passed as default, answers -1.
    return kind == 1 ? 0 : (kind == 2 || kind == 18) ? 1 : -1;
}

// DC_MEDIAREADY: the names of every paper choice.
LONG cap_Media(HANDLE, WORD, void *output, WORD flags, DocumentSettings *, DeviceSettings *, ModelSession *session)
{
    if (!cap_Ready(flags, ITM_CAPS_MODEL))
        return -1;
    LONG n = cap_ChoiceCount(session, ITEM_DM_PAPER_SIZE);
    if (n <= 0)
        return -1;
    if (!output)
        return n;
    for (LONG i = 0; i < n; ++i) {
        // Reset for each choice, so that one without a text gets an empty slot and no earlier
        // pointer is freed twice.
        WCHAR *name = nullptr;
        // Names go straight into the caller's buffer here, so after -1 the slots before the
        // unreadable choice are already written and the buffer must not be used as a list.
        if (!cap_Choice(session, ITEM_DM_PAPER_SIZE, (WORD)(i + 1), nullptr, &name))
            return -1;
        cap_CopyName((WCHAR *)output + (size_t)i * ITM_PAPER_NAME_CHARS, ITM_PAPER_NAME_CHARS, name);
        if (name)
            GlobalFree(name);
    }
    return n;
}

// DC_PRINTRATE, DC_PRINTRATEPPM, DC_PRINTRATEUNIT.
LONG cap_PrintRate(HANDLE, WORD index, void *, WORD flags, DocumentSettings *, DeviceSettings *,
                   ModelSession *session)
{
    // Answered before the readiness check because the unit is fixed and needs no model.
    if (index == DC_PRINTRATEUNIT)
        return 1;  // pages per minute
    if (!cap_Ready(flags, ITM_CAPS_MODEL) || !session)
        return -1;
    // DC_PRINTRATE and DC_PRINTRATEPPM share one number, which fits since the unit reported above
    // is pages per minute.
    return (LONG)ddd_GetHeaderNumber(session->mainFile, 16, 2, 0);
}

// DC_STAPLE: a stapler is installed and in use.
LONG cap_Staple(HANDLE, WORD, void *, WORD flags, DocumentSettings *document, DeviceSettings *device, ModelSession *)
{
    // The document flag is not asked for although cap_ItemNumber gets the document:
    // itm_DeviceCapabilities requires both pointers as soon as either the document or the device
    // flag is set.
    if (!cap_Ready(flags, ITM_CAPS_MODEL | ITM_CAPS_DEVICE))
        return -1;
    // Both items must be exactly 1; unlike in cap_Duplex, another nonzero value counts as no.
    return cap_ItemNumber(document, device, ITEM_STAPLER_INSTALLED) == 1 &&
                   cap_ItemNumber(document, device, ITEM_STAPLER_IN_USE) == 1
               ? 1
               : 0;
}

// DC_COLLATE.
LONG cap_Collate(HANDLE, WORD, void *, WORD, DocumentSettings *, DeviceSettings *, ModelSession *)
{
    return utl_IsWindowsXpOrLater() ? 1 : -1;
}

// Serves the two name lookups at the end of the file. It covers the same indexes as itm_CapsTable,
// so a new capability needs a row in both.
const struct {
    WORD index;
    const char *name;
} kCapsNames[] = {
    {DC_PAPERNAMES, "DC_PAPERNAMES"}, {DC_PAPERSIZE, "DC_PAPERSIZE"},     {DC_PAPERS, "DC_PAPERS"},
    {DC_BINS, "DC_BINS"},             {DC_BINNAMES, "DC_BINNAMES"},       {DC_ENUMRESOLUTIONS, "DC_ENUMRESOLUTIONS"},
    {DC_TRUETYPE, "DC_TRUETYPE"},     {DC_VERSION, "DC_VERSION"},         {DC_DRIVER, "DC_DRIVER"},
    {DC_SIZE, "DC_SIZE"},             {DC_EXTRA, "DC_EXTRA"},             {DC_FIELDS, "DC_FIELDS"},
    {DC_COPIES, "DC_COPIES"},         {DC_DUPLEX, "DC_DUPLEX"},           {DC_ORIENTATION, "DC_ORIENTATION"},
    {DC_FILEDEPENDENCIES, "DC_FILEDEPENDENCIES"},                         {DC_MINEXTENT, "DC_MINEXTENT"},
    {DC_MAXEXTENT, "DC_MAXEXTENT"},   {DC_COLORDEVICE, "DC_COLORDEVICE"}, {DC_MEDIAREADY, "DC_MEDIAREADY"},
    {DC_PRINTRATE, "DC_PRINTRATE"},   {DC_PRINTRATEPPM, "DC_PRINTRATEPPM"}, {DC_PRINTRATEUNIT, "DC_PRINTRATEUNIT"},
    {DC_STAPLE, "DC_STAPLE"},         {DC_COLLATE, "DC_COLLATE"},
};

} // namespace

// The search stops at the null handler, not at index 0, so that row has to stay last and no row
// before it may have a null handler.
const CapsRow itm_CapsTable[] = {
    {DC_PAPERNAMES, cap_Papers},
    {DC_PAPERSIZE, cap_Papers},
    {DC_PAPERS, cap_Papers},
    {DC_BINS, cap_Bins},
    {DC_BINNAMES, cap_Bins},
    {DC_ENUMRESOLUTIONS, cap_Resolutions},
    {DC_TRUETYPE, cap_Constant},
    {DC_VERSION, cap_DocumentValue},
    {DC_DRIVER, cap_DocumentValue},
    {DC_SIZE, cap_DocumentValue},
    {DC_EXTRA, cap_DocumentValue},
    {DC_FIELDS, cap_Fields},
    {DC_COPIES, cap_Copies},
    {DC_DUPLEX, cap_Duplex},
    {DC_ORIENTATION, cap_Constant},
    {DC_FILEDEPENDENCIES, cap_Constant},
    {DC_MINEXTENT, cap_Extents},
    {DC_MAXEXTENT, cap_Extents},
    {DC_COLORDEVICE, cap_Color},
    {DC_MEDIAREADY, cap_Media},
    {DC_PRINTRATE, cap_PrintRate},
    {DC_PRINTRATEPPM, cap_PrintRate},
    {DC_PRINTRATEUNIT, cap_PrintRate},
    {DC_STAPLE, cap_Staple},
    {DC_COLLATE, cap_Collate},
    {0, nullptr},
};

// Dispatches a DC_ index to the first row that names it.
LONG itm_DeviceCapabilities(HANDLE printer, WORD index, void *output, WORD flags, DocumentSettings *document,
                            DeviceSettings *device, ModelSession *session)
{
    for (const CapsRow *row = itm_CapsTable; row->handler; ++row)
        if (row->index == index) {
            // These two checks let handlers rely on the flags: a set flag implies a usable
            // pointer. A handler called directly through the table does not get this check.
            if ((flags & ITM_CAPS_MODEL) && !session)
                return -1;
            // Either flag demands both pointers, because item reads such as cap_ItemNumber take
            // document and device together.
            if ((flags & (ITM_CAPS_DOCUMENT | ITM_CAPS_DEVICE)) && (!document || !device))
                return -1;
            return row->handler(printer, index, output, flags, document, device, session);
        }
    // An index without a row is reported as unsupported.
    return -1;
}

// Builds the paper list from the model's paper choices and the spooler's forms.
INT itm_ListPapers(HANDLE printer, DocumentSettings *document, DeviceSettings *device, ModelSession *session,
                   PaperListEntry *out)
{
    if (!session)
        return 0;
    LONG n = cap_ChoiceCount(session, ITEM_DM_PAPER_SIZE);
    if (n <= 0)
        return 0;
    // The count is returned before the printer or the texts are touched, so a counting call can
    // succeed where the filling call then returns 0.
    if (!out)
        return n;
    DWORD formCount = 0;
    FORM_INFO_1W *forms = cap_EnumForms(printer, &formCount);  // none: papers keep code 0
    HMODULE texts = utl_GetResourceModule();
    if (!texts) {
        if (forms)
            GlobalFree(forms);
        return 0;
    }
    INT result = n;
    // Here result is both the return value and the success flag: a failure sets it to 0, and the
    // code after the loop still frees the forms.
    for (LONG i = 0; i < n && result; ++i) {
        PaperListEntry *entry = &out[i];
        // Gives the entry its defaults: code 0, no size and an empty name where nothing below sets
        // them.
        memset(entry, 0, sizeof(*entry));
        DWORD value = 0;
        WCHAR *name = nullptr;
        if (!cap_Choice(session, ITEM_DM_PAPER_SIZE, (WORD)(i + 1), &value, &name)) {
            result = 0;
            break;
        }
        WORD code = (WORD)value, recordType = 0, error = 0;
        void *paper = ddd_GetPaperRecordForValue(session, ITEM_DM_PAPER_SIZE, &code, &recordType, &error);
        if (!paper) {
            if (name)
                GlobalFree(name);
            result = 0;
            break;
        }
        // The name is taken from the record, so the form lookup comes before the record is
        // released at the end of the round.
        const WCHAR *paperName = ddd_GetRecordName(paper);
        WORD form = forms ? cap_FormByName(forms, formCount, paperName) : 0;
        if (itm_IsCustomPaperCode(code)) {
            // A custom paper takes code and size from the form of its model paper's name.
            SHORT slot = itm_CustomPaperIndex(code);
            WORD type = 0;
            DWORD size = 0;
            ValueSlot stored{};
            const WCHAR *storedName = TEXT("");
            // The stored name is taken only if the slot is valid, the read succeeds and the item
            // is a string; otherwise the label is built with an empty name.
            if (slot >= 0 &&
                itm_GetValue((WORD)(ITEM_USER_PAPER_NAME + slot), document, device, &type, &size, &stored) ==
                    ITM_STATUS_OK &&
                type == ITEM_TYPE_STRING && stored.pointer)
                storedName = (const WCHAR *)stored.pointer;
            if (form) {
                entry->code = form;
                // The spooler gives form sizes in thousandths of a millimetre and the list uses
                // tenths: a width of 210000 becomes 2100.
                entry->width = forms[form - 1].Size.cx / 100;
                entry->height = forms[form - 1].Size.cy / 100;
            } else if (slot >= 0) {
                // No form carries the paper's name: the custom size code and the slot's own size.
                entry->code = DMPAPER_USER;
                entry->width =
                    (WORD)itm_GetTypedValue(document, device, (WORD)(ITEM_USER_PAPER_WIDTH + slot), ITEM_TYPE_WORD);
                entry->height =
                    (WORD)itm_GetTypedValue(document, device, (WORD)(ITEM_USER_PAPER_HEIGHT + slot), ITEM_TYPE_WORD);
            }
            WCHAR format[256];
            WCHAR label[512];
            // The label gets the size in whole millimetres, 2100 / 10 = 210. If the format cannot
            // be loaded or filled, the bare stored name is used, so a missing text does not fail
            // the list.
            if (LoadStringW(texts, PAPER_LABEL_STRING, format, 256) > 0 &&
                utl_FormatNumberedV(label, 512, format, storedName, entry->width / 10, entry->height / 10) >= 0)
                cap_CopyName(entry->name, ITM_PAPER_NAME_CHARS, label);
            else
                cap_CopyName(entry->name, ITM_PAPER_NAME_CHARS, storedName);
        } else {
            SizePair paperSize{};
            ddd_GetPaperSize(paper, &paperSize);
            entry->width = paperSize.cx;
            entry->height = paperSize.cy;
            cap_CopyName(entry->name, ITM_PAPER_NAME_CHARS, name);
            // A model code is kept only when the form at that position is built in: code 9 tests
            // forms[8]. The range test comes first so that code 0 or one beyond the list does not
            // index outside the array. Otherwise the number of the form with the paper's name is
            // used, or 0 if there is none.
            if (forms && code >= 1 && code <= formCount && (forms[code - 1].Flags & FORM_BUILTIN))
                entry->code = code;
            else
                entry->code = form;
        }
        ddd_ReleaseRecord(paper);
        if (name)
            GlobalFree(name);
    }
    if (forms)
        GlobalFree(forms);
    return result;
}

// Lists the resolution choices of item 14.
INT itm_ListResolutions(ModelSession *session, DWORD *out)
{
    if (!session)
        return 0;
    LONG n = cap_ChoiceCount(session, ITEM_DM_RESOLUTION_PAIR);
    if (n <= 0)
        return 0;
    for (LONG i = 0; i < n; ++i) {
        DWORD value = 0;
        // Choices are read even when out is null, so a count is returned only if each choice is
        // readable. After a 0 the out array may be partly filled.
        if (!cap_Choice(session, ITEM_DM_RESOLUTION_PAIR, (WORD)(i + 1), &value, nullptr))
            return 0;
        if (out)
            out[i] = value;
    }
    return n;
}

// Lists the choices of a source item with copies of their texts.
INT itm_ListSourceOptions(ModelSession *session, WORD item, WORD *count, SourceOption **list)
{
    if (!count || !list)
        return 0;
    *count = 0;
    *list = nullptr;
    // Only the two source items are accepted. The outputs are already cleared, so a refusal leaves
    // an empty list.
    if (!session || (item != ITEM_DM_DEFAULT_SOURCE && item != ITEM_PAPER_TRAY))
        return 0;
    LONG n = cap_ChoiceCount(session, item);
    // The count is returned as a WORD and choices are numbered with WORDs, hence the upper limit.
    // Zero choices is a valid, empty list.
    if (n < 0 || n > 0xFFFF)
        return 0;
    // At least one element is allocated, so an empty list still has a pointer to free. GPTR zeroes
    // the flags and text pointers, which the checks in itm_FreeSourceOptions and the flag updates
    // in itm_ListAvailableBins rely on.
    SourceOption *options = (SourceOption *)GlobalAlloc(GPTR, (SIZE_T)(n ? n : 1) * sizeof(SourceOption));
    if (!options)
        return 0;
    for (LONG i = 0; i < n; ++i) {
        DWORD value = 0;
        if (!cap_Choice(session, item, (WORD)(i + 1), &value, &options[i].text)) {
            // Frees the i entries already read; cap_Choice leaves no text behind for the one that
            // failed.
            itm_FreeSourceOptions((WORD)i, options);
            return 0;
        }
        options[i].value = (WORD)value;
    }
    *count = (WORD)n;
    *list = options;
    return 1;
}

// Frees a source option array.
void itm_FreeSourceOptions(WORD count, SourceOption *list)
{
    if (!list)
        return;
    // Each text is a separate allocation made by cap_Choice, so the texts go before the array. The
    // count must match the entries filled.
    for (WORD i = 0; i < count; ++i)
        if (list[i].text)
            GlobalFree(list[i].text);
    GlobalFree(list);
}

// Lists the sources whose values the constraint engine lets through.
INT itm_ListAvailableBins(HANDLE printer, ModelSession *session, DocumentSettings *document, DeviceSettings *device,
                          WORD *count, BinListEntry **list)
{
    if (!count || !list)
        return 0;
    *count = 0;
    *list = nullptr;
    WORD sourceCount = 0, trayCount = 0;
    SourceOption *sources = nullptr, *trays = nullptr;
    if (!itm_ListSourceOptions(session, ITEM_DM_DEFAULT_SOURCE, &sourceCount, &sources))
        return 0;
    if (!itm_ListSourceOptions(session, ITEM_PAPER_TRAY, &trayCount, &trays)) {
        itm_FreeSourceOptions(sourceCount, sources);
        return 0;
    }
    INT good = 1;
    WORD available = 0;
    for (WORD i = 0; i < sourceCount && good; ++i) {
        // A source whose value also occurs among the tray choices is marked, which decides below
        // which item the constraint check is asked about.
        for (WORD t = 0; t < trayCount; ++t)
            if (trays[t].value == sources[i].value)
                sources[i].flags |= ITM_SOURCE_TRAY;
        // Each source gets a fresh result, so the code of one check cannot carry over to the next.
        ConstraintResult *result = cst_NewResult();
        if (!result) {
            good = 0;
            break;
        }
        bool tray = (sources[i].flags & ITM_SOURCE_TRAY) != 0;
        WORD value = sources[i].value;
        WORD *changed = nullptr;
        // Asks whether the item could take this value. The list of items to change is not used
        // here and is only freed; what counts is the result code.
        WORD status = cst_CheckChange(0, printer, session, document, device, nullptr,
                                      tray ? ITEM_PAPER_TRAY : ITEM_DM_DEFAULT_SOURCE,
                                      tray ? ITEM_TYPE_WORD : ITEM_TYPE_SHORT, &value, result, &changed, 0);
        if (changed)
            GlobalFree(changed);
        // A failed check drops the whole list, while codes 1 and 6 only leave this source out. The
        // result is freed in each case before the loop condition sees good.
        if (status != CST_OK)
            good = 0;
        else if (result->code != 1 && result->code != 6) {
            sources[i].flags |= ITM_SOURCE_AVAILABLE;
            available++;
        }
        cst_FreeResult(result);
    }
    BinListEntry *bins = nullptr;
    if (good) {
        // Sized by the number counted above; the fill loop tests the same flag, so n ends equal to
        // available. With none available one element is still allocated and the call succeeds with
        // a count of 0.
        bins = (BinListEntry *)GlobalAlloc(GPTR, (SIZE_T)(available ? available : 1) * sizeof(BinListEntry));
        good = bins != nullptr;
    }
    if (good) {
        WORD n = 0;
        for (WORD i = 0; i < sourceCount; ++i)
            if (sources[i].flags & ITM_SOURCE_AVAILABLE) {
                bins[n].id = sources[i].value;
                // Keeps up to ITM_BIN_NAME_CHARS characters plus a NUL, one more than cap_Bins
                // passes on to its caller.
                cap_CopyName(bins[n].name, ITM_BIN_NAME_CHARS + 1, sources[i].text);
                n++;
            }
        *count = n;
        *list = bins;
    }
    // The names were copied into bins, so both option arrays can go on success and on failure.
    itm_FreeSourceOptions(sourceCount, sources);
    itm_FreeSourceOptions(trayCount, trays);
    return good;
}

// Looks a DC_ name up.
WORD itm_CapsIndexByName(const char *name)
{
    if (!name)
        return 0;
    // The comparison ignores case, so "dc_bins" finds DC_BINS. A null or unknown name gives 0.
    for (const auto &row : kCapsNames)
        if (lstrcmpiA(row.name, name) == 0)
            return row.index;
    return 0;
}

// Names a DC_ index.
const char *itm_CapsName(WORD index)
{
    // The result points to a string literal and must not be freed; an index without a row gives
    // null.
    for (const auto &row : kCapsNames)
        if (row.index == index)
            return row.name;
    return nullptr;
}
