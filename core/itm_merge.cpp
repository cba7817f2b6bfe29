// DEVMODE merge: an incoming DEVMODE taken field by field into settings that are
// already valid, its paper resolved against the spooler forms and the model's
// papers, and the upkeep of fields that depend on others.
#include "itm_behav.h"

#include "dmv_policy.h"
#include "utl.h"
#include "utl_text.h"

#include <winspool.h>

#include <cstring>
#include <initializer_list>
#include <memory>

namespace {

// Supported-fields table: dmFields bit, item and flags of the four OS columns
// (1 documents, 2 capabilities, 4 only for a colour model on Windows 98/2000 and later).
struct DmFieldRow {
    // A zero bit marks the end of the table, so a real row needs a nonzero one.
    DWORD bit;
    WORD item;
    // Indexed by the column that itm_GetDmFieldsMask picks for the running system. A 3 is 1|2 and
    // serves both uses, a 7 adds 4 and so depends on colour support too, and a 0 hides the field
    // on that system.
    BYTE flags[4];
};

// The rows without flag 4 add up to 0xFF13 in the first two columns and to 0x1FF13 in the last
// two, where the form name row counts as well. The four rows marked 7 add 0x7800000 when their
// colour condition holds.
const DmFieldRow kDmFields[] = {
    {0x1, 7, {3, 3, 3, 3}},          {0x2, 8, {3, 3, 3, 3}},          {0x10, 11, {3, 3, 3, 3}},
    {0x100, 12, {3, 3, 3, 3}},       {0x200, 13, {3, 3, 3, 3}},       {0x400, 20, {3, 3, 3, 3}},
    {0x800, 15, {3, 3, 3, 3}},       {0x1000, 16, {3, 3, 3, 3}},      {0x2000, 21, {3, 3, 3, 3}},
    {0x4000, 17, {3, 3, 3, 3}},      {0x8000, 18, {3, 3, 3, 3}},      {0x10000, 19, {0, 0, 3, 3}},
    {0x800000, 22, {7, 7, 7, 7}},    {0x1000000, 23, {7, 7, 7, 7}},   {0x2000000, 24, {7, 7, 7, 7}},
    {0x4000000, 25, {7, 7, 7, 7}},   {0, 0, {0, 0, 0, 0}},
};

// Fields copied straight from the incoming block when supported, given and valid.
struct DirectCopyRow {
    DWORD bit;
    WORD item;
};

// The bits of kDmFields left out here belong to itm_MergeDevmodeFields: paper size and form name
// (0x2, 0x10000), resolution (0x400, 0x2000), colour (0x800) and ICM method (0x800000). Those have
// to be matched or derived, so a plain copy would not do for them.
const DirectCopyRow kDirectCopy[] = {
    {0x1, 7},     {0x10, 11},   {0x100, 12},     {0x200, 13},     {0x1000, 16},
    {0x4000, 17}, {0x8000, 18}, {0x1000000, 23}, {0x2000000, 24}, {0x4000000, 25},
};

// DM_PAPERSIZE 0x2, DM_PAPERLENGTH 0x4, DM_PAPERWIDTH 0x8 and DM_FORMNAME 0x10000 together.
const DWORD kPaperFields = 0x1000Eu;
const DWORD kSizeFields = 0xCu;
// Equal to DMPAPER_USER. A result with this number has no form name and is described by its width
// and height alone.
const WORD kCustomPaperId = 256;
// The first 188 bytes of a DEVMODEW end just before dmICMMethod, so a block of this length still
// holds the older fields up to and beyond dmFormName.
const DWORD kLeastDmSize = 188;
// 212 bytes reach past dmICMMethod, dmICMIntent, dmMediaType and dmDitherType, the fields behind
// items 22 to 25.
const DWORD kIcmDmSize = 212;
const DWORD kFormNameChars = 32;

// Reads an item as a number of its own type widened to 32 bits; false on failure.
bool ReadInt(WORD item, DocumentSettings *document, DeviceSettings *device, INT *out)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot;
    // Cleared first, so a value narrower than the slot leaves zeros in the remaining bytes.
    slot.raw = 0;
    if (itm_GetValue(item, document, device, &type, &size, &slot) != ITM_STATUS_OK)
        return false;
    *out = itm_GetIntFromValue(type, slot.bytes);
    // These two types are taken as their raw four bytes, so a bit mask such as dmFields arrives
    // unchanged even with its top bit set.
    if (type == ITEM_TYPE_FLAG || type == ITEM_TYPE_DWORD)
        std::memcpy(out, slot.bytes, 4);
    return true;
}

// Writes a number into an item with the item's own type and size.
bool WriteInt(WORD item, DocumentSettings *document, DeviceSettings *device, INT value)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot;
    slot.raw = 0;
    // The old value is read just to learn the item's type, so an item that cannot be read cannot
    // be written through here either.
    if (itm_GetValue(item, document, device, &type, &size, &slot) != ITM_STATUS_OK)
        return false;
    // Drops the value just read; otherwise its upper bytes would remain in the slot beside the new
    // four.
    slot.raw = 0;
    std::memcpy(slot.bytes, &value, 4);
    return itm_SetItemValue(item, document, device, -1, type, &slot) == 1;
}

// Returns 0 on failure, which is also a possible mask, so callers have to test ok before using or
// writing back the result.
DWORD ReadFields(DocumentSettings *document, bool *ok)
{
    INT v = 0;
    *ok = ReadInt(ITEM_DM_FIELDS, document, nullptr, &v);
    return static_cast<DWORD>(v);
}

bool WriteFields(DocumentSettings *document, DWORD fields)
{
    return WriteInt(ITEM_DM_FIELDS, document, nullptr, static_cast<INT>(fields));
}

// Copies one item's value from one block to another.
bool CopyItem(WORD item, DocumentSettings *from, DocumentSettings *to, DeviceSettings *device)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot;
    slot.raw = 0;
    // The type found in the source block is the one used for the write, so both blocks have to
    // give the item the same type.
    if (itm_GetValue(item, from, device, &type, &size, &slot) != ITM_STATUS_OK)
        return false;
    return itm_SetItemValue(item, to, device, -1, type, &slot) == 1;
}

// The spooler's forms (level 1) in a new block; null when they cannot be listed.
std::unique_ptr<BYTE[]> ListForms(HANDLE printer, DWORD *count)
{
    *count = 0;
    DWORD needed = 0, returned = 0;
    // This first call is expected to fail for lack of room; it is made for the byte count in
    // needed. A count of zero means there is nothing to list, or that the query itself failed.
    EnumFormsW(printer, 1, nullptr, 0, &needed, &returned);
    if (needed == 0)
        return nullptr;
    std::unique_ptr<BYTE[]> block(new (std::nothrow) BYTE[needed]);
    if (!block || !EnumFormsW(printer, 1, block.get(), needed, &needed, &returned))
        return nullptr;
    *count = returned;
    // The strings of FORM_INFO_1W lie in this same block, so a pName is valid only while the block
    // lives; TakeForm copies the name for that reason. A form's number is its index in the block
    // plus one.
    return block;
}

// A new GlobalAlloc copy of at most maximum characters of a text, or null.
WCHAR *CopyName(const WCHAR *text, DWORD maximum)
{
    if (!text)
        return nullptr;
    DWORD n = static_cast<DWORD>(utl_BoundedWideLength(text, maximum));
    // The zero fill supplies the terminator, as only n characters are copied. "Letter" has n = 6
    // and takes 14 bytes.
    WCHAR *copy = static_cast<WCHAR *>(GlobalAlloc(GMEM_ZEROINIT, (n + 1) * sizeof(WCHAR)));
    if (copy)
        std::memcpy(copy, text, n * sizeof(WCHAR));
    return copy;
}

// True when the model knows a paper of item 8 by this name.
bool ModelKnowsName(ModelSession *session, const WCHAR *name)
{
    if (!name || !name[0])
        return false;
    PaperInfo wanted = {0, 0, 0, const_cast<WCHAR *>(name)};
    PaperInfo found = {0, 0, 0, nullptr};
    WORD error = 0;
    WORD ok = ddd_FindPaper(session, ITEM_DM_PAPER_SIZE, DDD_PAPER_BY_NAME, &wanted, &found, &error);
    // Released whether or not a paper was found; the answer was saved in ok beforehand.
    ddd_FreePaperInfo(&found);
    return ok != 0;
}

// True when the requested name begins with one of the user-defined paper names.
bool IsUserPaperName(DeviceSettings *device, const WCHAR *name)
{
    // Without device settings there are no user-defined names to compare with, so the name counts
    // as an ordinary one.
    if (!name || !name[0] || !device)
        return false;
    for (WORD item = ITEM_USER_PAPER_NAME; item <= ITEM_USER_PAPER_NAME_LAST; item++) {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot;
        slot.raw = 0;
        if (itm_GetValue(item, nullptr, device, &type, &size, &slot) != ITM_STATUS_OK || !slot.pointer)
            continue;
        const WCHAR *stored = static_cast<const WCHAR *>(slot.pointer);
        // An empty stored name would be a prefix of any text and make the function answer true for
        // all of them.
        if (!stored[0])
            continue;
        DWORD i = 0;
        // Stops at the first difference or at the end of the stored name. A stored "Card" matches
        // a requested "Card 2", while a stored "Card 2" does not match "Card". The end of the
        // requested name counts as a difference, so nothing is read past it.
        while (stored[i] && name[i] == stored[i])
            i++;
        if (stored[i] == 0)
            return true;
    }
    return false;
}

// Fills a result from a form.
void TakeForm(PaperInfo *result, DWORD number, const FORM_INFO_1W *form)
{
    // The result owns its name, so the earlier one is freed before it is replaced. It has to be
    // null or come from GlobalAlloc, as CopyName's texts do.
    GlobalFree(result->name);
    result->paperId = static_cast<WORD>(number);
    // Forms are measured in thousandths of a millimetre and papers in tenths: a form 210000 wide
    // becomes 2100.
    result->width = static_cast<WORD>(utl_FormUnitsToMmTenths(form->Size.cx));
    result->height = static_cast<WORD>(utl_FormUnitsToMmTenths(form->Size.cy));
    result->name = CopyName(form->pName, kFormNameChars);
}

// Leaves the name null, which tells itm_MergePaper not to write a form name.
void TakeCustom(PaperInfo *result, WORD width, WORD height)
{
    GlobalFree(result->name);
    result->name = nullptr;
    result->paperId = kCustomPaperId;
    result->width = width;
    result->height = height;
}

// The form matching the requested size, preferring the requested number and name.
bool itm_MatchFormBySize(ModelSession *session, DeviceSettings *device, HANDLE printer, const PaperInfo *requested,
                         PaperInfo *result, bool byNumber, bool byName)
{
    DWORD count = 0;
    std::unique_ptr<BYTE[]> block = ListForms(printer, &count);
    // The one case that answers false: once the forms can be listed, the size yields either a form
    // or a custom paper.
    if (!block)
        return false;
    const FORM_INFO_1W *forms = reinterpret_cast<const FORM_INFO_1W *>(block.get());
    // The size test shared by the three passes below. A requested number or name only ranks forms
    // that already have the right size; it cannot bring in a form of another size.
    auto matches = [&](DWORD i) {
        return ddd_SizesMatch(utl_FormUnitsToMmTenths(forms[i].Size.cx), utl_FormUnitsToMmTenths(forms[i].Size.cy), requested->width,
                              requested->height) != 0;
    };
    LONG chosen = -1;
    // First pass: the form with the requested number, counted from 1, so paper 9 is forms[8]. As
    // in the later passes, the model has to know the form's name.
    for (DWORD i = 0; byNumber && chosen < 0 && i < count; i++) {
        if (matches(i) && i + 1 == requested->paperId && ModelKnowsName(session, forms[i].pName))
            chosen = static_cast<LONG>(i);
    }
    // A user-defined paper name is kept out of the name pass, so a spooler form that happens to be
    // called the same is not preferred because of it.
    bool nameAllowed = byName && requested->name && requested->name[0] && !IsUserPaperName(device, requested->name);
    for (DWORD i = 0; nameAllowed && chosen < 0 && i < count; i++) {
        if (matches(i) && forms[i].pName && lstrcmpW(forms[i].pName, requested->name) == 0 &&
            ModelKnowsName(session, forms[i].pName))
            chosen = static_cast<LONG>(i);
    }
    // Last pass: the first form of that size in the spooler's order, reached when neither number
    // nor name has settled the choice.
    for (DWORD i = 0; chosen < 0 && i < count; i++) {
        if (matches(i) && ModelKnowsName(session, forms[i].pName))
            chosen = static_cast<LONG>(i);
    }
    if (chosen >= 0)
        TakeForm(result, static_cast<DWORD>(chosen) + 1, &forms[chosen]);
    else
        TakeCustom(result, requested->width, requested->height);
    return true;
}

// Takes form i when acceptable: a built-in form, or one whose name the model knows as a paper; failing that,
// the form named by the model's paper of that size. False when none of these holds.
bool itm_AcceptForm(ModelSession *session, const FORM_INFO_1W *forms, DWORD count, DWORD i, PaperInfo *result)
{
    // A built-in form passes without asking the model; a form added to the spooler needs a model
    // paper of the same name.
    if ((forms[i].Flags & FORM_BUILTIN) || ModelKnowsName(session, forms[i].pName)) {
        TakeForm(result, i + 1, &forms[i]);
        return true;
    }
    // A paper of the model with this size stands in for the form, by its name.
    PaperInfo wanted = {0, static_cast<WORD>(utl_FormUnitsToMmTenths(forms[i].Size.cx)), static_cast<WORD>(utl_FormUnitsToMmTenths(forms[i].Size.cy)),
                        nullptr};
    PaperInfo found = {0, 0, 0, nullptr};
    WORD error = 0;
    if (ddd_FindPaper(session, ITEM_DM_PAPER_SIZE, DDD_PAPER_BY_SIZE, &wanted, &found, &error) && found.name) {
        for (DWORD j = 0; j < count; j++) {
            if (forms[j].pName && lstrcmpW(forms[j].pName, found.name) == 0) {
                // Can be freed before the form is taken, because TakeForm copies the name from the
                // forms block and not from found.
                ddd_FreePaperInfo(&found);
                TakeForm(result, j + 1, &forms[j]);
                return true;
            }
        }
    }
    ddd_FreePaperInfo(&found);
    return false;
}

// A form by number or by name, taken when acceptable; false when no form has it.
bool itm_MatchFormByIndexOrName(ModelSession *session, HANDLE printer, const PaperInfo *requested, PaperInfo *result,
                                bool byNumber)
{
    DWORD count = 0;
    std::unique_ptr<BYTE[]> block = ListForms(printer, &count);
    if (!block)
        return false;
    const FORM_INFO_1W *forms = reinterpret_cast<const FORM_INFO_1W *>(block.get());
    for (DWORD i = 0; i < count; i++) {
        // Numbers start at 1, so a requested number of 0 matches no form.
        bool hit = byNumber ? i + 1 == requested->paperId
                            : (requested->name && forms[i].pName && lstrcmpW(forms[i].pName, requested->name) == 0);
        if (!hit)
            continue;
        // The form exists but is not acceptable, so only its size is kept, as a custom paper. This
        // still counts as a match, and the caller does not go on to try the name.
        if (!itm_AcceptForm(session, forms, count, i, result))
            TakeCustom(result, static_cast<WORD>(utl_FormUnitsToMmTenths(forms[i].Size.cx)), static_cast<WORD>(utl_FormUnitsToMmTenths(forms[i].Size.cy)));
        return true;
    }
    return false;
}

} // namespace

// The dmFields the driver supports for documents (use 1) or capabilities (use 2).
INT itm_GetDmFieldsMask(ModelSession *session, DWORD *mask, WORD use)
{
    if (!mask)
        return 0;
    *mask = 0;
    WORD code = 0;
    if (utl_GetOsVersionCode(&code) != 1)
        return 0;
    // One column per system code; a code outside these four ends with a zero mask and a result of
    // 0.
    INT column;
    switch (code) {
    case 0x101: column = 0; break;
    case 0x102: column = 1; break;
    case UTL_OS_NT4: column = 2; break;
    case UTL_OS_2000_UP: column = 3; break;
    default: return 0;
    }
    SHORT version = 0;
    // Three answers are possible: -1 is a failure and ends the function, 1 allows the rows with
    // flag 4, and other values leave those rows out.
    INT newer = utl_IsWin98Or2000Up(&version);
    if (newer == -1)
        return 0;
    INT color = ddd_GetColorSupport(session);
    // Both 0 and -1 from the model count as no colour, so a failed query hides the colour rows
    // instead of failing the whole mask.
    bool colorModel = color != 0 && color != -1;
    DWORD result = 0;
    for (const DmFieldRow *row = kDmFields; row->bit; row++) {
        BYTE flags = row->flags[column];
        // The use is tested as a bit, so a row marked 3 passes for 1 and for 2.
        if (!(flags & use))
            continue;
        if ((flags & 4) && !(colorModel && newer == 1))
            continue;
        result |= row->bit;
    }
    *mask = result;
    return 1;
}

// 1 when the header items of the incoming block are the driver's own.
INT itm_CheckDevmodeHeader(ModelSession *session, DocumentSettings *incoming, DeviceSettings *device)
{
    if (!incoming)
        return 0;
    static const WORD kHeaderItems[] = {ITEM_DM_SPEC_VERSION, ITEM_DM_SIZE, ITEM_DM_DRIVER_EXTRA,
                                        ITEM_PRIVATE_CONFIG_STAMP, ITEM_MODEL_NAME};
    // The first item that fails settles the answer. The private part of a block is copied or
    // consulted on the strength of this check, so it has to run before any private item is read
    // from a foreign DEVMODE.
    for (WORD item : kHeaderItems) {
        if (!itm_CheckItemValue(session, item, incoming, device, ITEM_OP_CHECK))
            return 0;
    }
    return 1;
}

// 1 when an incoming field may be taken: its check passes (ICM fields need a dmSize of 212).
INT itm_CheckMergedField(ModelSession *session, DocumentSettings *incoming, DeviceSettings *device, WORD item,
                         WORD op)
{
    // Items 22 to 25 lie beyond the 188 bytes that the merge asks for as a minimum, hence their
    // own size test. The mask keeps just the 16 bits of dmSize after ReadInt has widened it.
    if (item >= 22 && item <= 25) {
        INT size = 0;
        if (!ReadInt(ITEM_DM_SIZE, incoming, nullptr, &size) || static_cast<DWORD>(size & 0xFFFF) < kIcmDmSize)
            return 0;
    }
    // The listed items have their value checked under op. Items 24 and 25 are not among them, so
    // they are accepted on the size test alone.
    switch (item) {
    case 12: case 13: case 16: case 7: case 17: case 22: case 15: case 11: case 18: case 23:
        return itm_CheckItemValue(session, item, incoming, device, op);
    default:
        return 1;
    }
}

// Merges an incoming DEVMODE of incomingSize bytes into the target. Only the
// bytes given are read: they are copied into a zero-filled block of the
// driver's layout, the public part is bounded by min(dmSize, incomingSize), and
// the private part is taken only when all of it was given.
INT itm_MergeDevmode(ModelSession *session, DocumentSettings *target, const void *incoming, DWORD incomingSize,
                     DeviceSettings *device, HANDLE printer, WORD op)
{
    if (!target || !device)
        return 0;
    // No incoming block is a success with nothing to do; the target is left as it is.
    if (!incoming)
        return 1;
    std::unique_ptr<DocumentSettings> in(new (std::nothrow) DocumentSettings);
    if (!in)
        return 0;
    std::memset(in.get(), 0, sizeof(DocumentSettings));
    DWORD given = incomingSize < DRIVER_DEVMODE_SIZE ? incomingSize : DRIVER_DEVMODE_SIZE;
    std::memcpy(in.get(), incoming, given);
    DWORD publicSize = 0;
    // dmSize is believed only when its own bytes were given, which takes 70 bytes: its offset of
    // 68 plus 2. Otherwise publicSize stays 0 and the merge is skipped.
    if (given >= offsetof(DEVMODEW, dmSize) + sizeof(WORD))
        publicSize = in->devmode.dm.dmSize;
    if (publicSize > given)
        publicSize = given;
    INT result = 1;
    // A shorter public part is not an error: the target keeps its values and result stays 1.
    if (publicSize >= kLeastDmSize) {
        // Nothing beyond the public part counts as a public field.
        BYTE *bytes = reinterpret_cast<BYTE *>(in.get());
        // Private or stray bytes may follow a short public part where later public fields belong.
        // With publicSize 188 the bytes 188 to 219 are cleared, so those fields read as zero.
        if (publicSize < sizeof(DEVMODEW))
            std::memset(bytes + publicSize, 0, sizeof(DEVMODEW) - publicSize);
        DWORD extra = in->devmode.dm.dmDriverExtra;
        // Stores the bounded size, so the dmSize test in itm_CheckMergedField sees what was really
        // given and not what the block claimed.
        in->devmode.dm.dmSize = static_cast<WORD>(publicSize);
        // Three conditions have to hold: the header items are the driver's own, the declared sizes
        // cover the whole layout, and that many bytes were given.
        bool ownPrivate = itm_CheckDevmodeHeader(session, in.get(), device) &&
                          publicSize + extra >= DRIVER_DEVMODE_SIZE && given >= DRIVER_DEVMODE_SIZE;
        // The private part is replaced as a whole and before anything else, because the later
        // steps read items of the target that are meant to reflect it.
        if (ownPrivate)
            std::memcpy(target->devmode.driverPrivate, in->devmode.driverPrivate, DRIVER_DEVMODE_EXTRA);
        bool ok = false;
        DWORD incomingFields = ReadFields(in.get(), &ok);
        if (!ok)
            return 0;
        DWORD targetFields = ReadFields(target, &ok);
        if (!ok)
            return 0;
        DWORD supported = 0;
        // The capability column (2) is used whatever op is; op affects just the checks of the
        // values.
        if (!itm_GetDmFieldsMask(session, &supported, 2))
            return 0;
        if (ownPrivate) {
            INT scale = 0;
            if (!ReadInt(ITEM_SCALE_FIELD_VALID, in.get(), nullptr, &scale))
                scale = 0;
            // A block with the driver's own private part states through this item whether its
            // scale counts. If it reads 0 or cannot be read, bit 0x10 is dropped and the target
            // keeps its scale. A foreign block has no such item, so its dmFields bit decides.
            if (scale == 0)
                supported &= ~0x10u;
        }
        for (const DirectCopyRow &row : kDirectCopy) {
            if (!(supported & row.bit) || !(incomingFields & row.bit))
                continue;
            // A value that fails its check is passed over and the target keeps its own valid one;
            // the merge goes on with the next field. A failing copy, by contrast, ends the merge.
            if (!itm_CheckMergedField(session, in.get(), device, row.item, op))
                continue;
            if (!CopyItem(row.item, in.get(), target, device))
                return 0;
            targetFields |= row.bit;
        }
        // Written before the second stage, since its steps read dmFields from the target, change
        // their own bits and write it back. A later write of targetFields would undo their work.
        if (!WriteFields(target, targetFields))
            return 0;
        result = itm_MergeDevmodeFields(session, target, in.get(), device, printer, supported, incomingFields, op);
    }
    // Comes after the merge so that the policy acts on the merged values. It is also reached when
    // the incoming block was too short to merge.
    if (session && session->policy)
        dmv_ApplyPolicy(session->policy, target, device, 1);
    return result;
}

// The second stage of the merge: paper, resolution and the dependent fields.
INT itm_MergeDevmodeFields(ModelSession *session, DocumentSettings *target, DocumentSettings *incoming,
                           DeviceSettings *device, HANDLE printer, DWORD supported, DWORD incomingFields, WORD op)
{
    DWORD shared = supported & incomingFields;
    // Support decides whether paper is merged at all, but the unfiltered incoming bits are passed
    // on, because the size bits among them choose how the paper is matched.
    if ((shared & kPaperFields) && !itm_MergePaper(session, target, incoming, device, printer, incomingFields))
        return 0;
    // 0x2400 is DM_PRINTQUALITY 0x400 with DM_YRESOLUTION 0x2000; either one starts the step.
    if ((shared & 0x2400u) && !itm_MergeResolution(session, target, incoming, device, op))
        return 0;
    // These steps run even when no paper or resolution was given, since the direct copies or a new
    // private part may have changed what they depend on. Each works on the target alone, and the
    // first failure ends the chain.
    if (!itm_SyncTrueTypeOption(target, device, 17) || !itm_SyncDevmodeColor(target, device) ||
        !itm_SyncScaleField(target) ||
        !itm_CopyLinkedSource(target, device, SOURCE_CODE_FORM_SOURCE, ITEM_DM_DEFAULT_SOURCE, ITEM_PAPER_TRAY))
        return 0;
    return itm_SyncIcmMethod(target, device);
}

// Takes the incoming resolution when the model lists it (documents) or it is positive (capabilities).
INT itm_MergeResolution(ModelSession *session, DocumentSettings *target, DocumentSettings *incoming,
                        DeviceSettings *device, WORD op)
{
    if (op == ITEM_OP_CHECK) {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot;
        slot.raw = 0;
        if (itm_GetValue(ITEM_DM_RESOLUTION_PAIR, incoming, device, &type, &size, &slot) != ITM_STATUS_OK)
            return 0;
        // A pair the model does not list is ignored, not refused: the answer is 1 and the target
        // keeps its resolution and its bits.
        if (!ddd_HasOptionValue(session, ITEM_DM_RESOLUTION_PAIR, slot.bytes))
            return 1;
        if (itm_SetItemValue(ITEM_DM_RESOLUTION_PAIR, target, device, -1, type, &slot) != 1)
            return 0;
    } else if (op == ITEM_OP_CHECK_CAPS) {
        INT quality = 0;
        if (!ReadInt(ITEM_DM_PRINT_QUALITY, incoming, nullptr, &quality))
            return 0;
        // Zero and negative qualities are not resolutions; DMRES_HIGH, for instance, is -4. The
        // cast restores the sign if the 16-bit value was widened without it.
        if (static_cast<SHORT>(quality) <= 0)
            return 1;
        // One number serves both axes here: an incoming quality of 600 gives 600 by 600.
        if (!WriteInt(ITEM_DM_PRINT_QUALITY, target, device, quality) ||
            !WriteInt(ITEM_DM_Y_RESOLUTION, target, device, quality))
            return 0;
    } else {
        return 0;
    }
    bool ok = false;
    // Reached only after values have been written, so both resolution bits are set together even
    // if the incoming block had one of them.
    DWORD fields = ReadFields(target, &ok);
    return ok && WriteFields(target, fields | 0x2400u) ? 1 : 0;
}

// Merges the paper fields: the requested paper resolved and written with its dmFields bits.
INT itm_MergePaper(ModelSession *session, DocumentSettings *target, DocumentSettings *document,
                   DeviceSettings *device, HANDLE printer, DWORD fields)
{
    if (!document || !device)
        return 0;
    // Without a target the document is resolved in place, which is how itm_ResolveFormPaper calls
    // this.
    DocumentSettings *written = target ? target : document;
    INT length = 0, width = 0, paper = 0;
    if (!ReadInt(ITEM_DM_PAPER_LENGTH, document, nullptr, &length) ||
        !ReadInt(ITEM_DM_PAPER_WIDTH, document, nullptr, &width) ||
        !ReadInt(ITEM_DM_PAPER_SIZE, document, nullptr, &paper))
        return 0;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot name;
    name.raw = 0;
    if (itm_GetValue(ITEM_DM_FORM_NAME, document, nullptr, &type, &size, &name) != ITM_STATUS_OK)
        return 0;
    // The length of the DEVMODE becomes the height of the PaperInfo. The name still belongs to the
    // document and is not freed here.
    PaperInfo requested = {static_cast<WORD>(paper), static_cast<WORD>(width), static_cast<WORD>(length),
                           static_cast<WCHAR *>(name.pointer)};
    INT sizesValid = 0;
    // The flag is a private item, so it is read only from a block with the driver's own header:
    // the incoming one first, then the target. With neither, sizesValid stays 0.
    if (itm_CheckDevmodeHeader(session, document, device)) {
        if (!ReadInt(ITEM_PAPER_FIELDS_VALID, document, nullptr, &sizesValid))
            return 0;
    } else if (target && itm_CheckDevmodeHeader(session, written, device)) {
        if (!ReadInt(ITEM_PAPER_FIELDS_VALID, written, nullptr, &sizesValid))
            return 0;
    }
    PaperInfo result = {0, 0, 0, nullptr};
    INT answer = 1;
    if (itm_ResolvePaper(session, document, device, printer, &requested, &result, fields)) {
        bool ok = WriteInt(ITEM_DM_PAPER_LENGTH, written, nullptr, result.height) &&
                  WriteInt(ITEM_DM_PAPER_WIDTH, written, nullptr, result.width) &&
                  WriteInt(ITEM_DM_PAPER_SIZE, written, nullptr, result.paperId);
        // A custom paper has no name, so the form name already in the block stays, while its
        // dmFields bit is cleared further down.
        if (ok && result.name) {
            ValueSlot text;
            text.pointer = result.name;
            // The length is in bytes and includes the terminator: "Letter" gives 6 * 2 + 2 = 14.
            ok = itm_SetItemValue(ITEM_DM_FORM_NAME, written, nullptr, lstrlenW(result.name) * 2 + 2, ITEM_TYPE_STRING,
                                  &text) == 1;
        }
        bool read = false;
        DWORD out = ok ? ReadFields(written, &read) : 0;
        if (ok && read) {
            // The size and form name bits are carried over from the request; bits already set in
            // the block remain.
            out |= fields & 0x10002u;
            if (sizesValid)
                out |= kSizeFields;
            // A custom paper is valid by its dimensions and not by a form name: 0x10002 becomes
            // 0xE.
            if (result.paperId == kCustomPaperId)
                out = (out & ~0x10000u) | kSizeFields;
            ok = WriteFields(written, out);
        }
        answer = ok && read ? 1 : 0;
    } else if (!target) {
        answer = itm_CopyPaperFromPrinterDefault(session, document, device, printer);
    }
    GlobalFree(result.name);
    return answer;
}

// Resolves a requested paper against the spooler's forms: by size, by number, by name.
INT itm_ResolvePaper(ModelSession *session, DocumentSettings *document, DeviceSettings *device, HANDLE printer,
                     const PaperInfo *requested, PaperInfo *result, DWORD fields)
{
    (void)document;
    if (!requested || !result || !(fields & kPaperFields))
        return 0;
    // A custom number with both dimensions given is matched by size alone, so neither the number
    // nor a leftover form name influences the choice.
    if (requested->paperId == kCustomPaperId && requested->width && requested->height)
        fields = kSizeFields;
    result->paperId = requested->paperId;
    result->width = requested->width;
    result->height = requested->height;
    // The result gets its own copy because TakeForm and TakeCustom free the name they replace,
    // while the requested one belongs to the document.
    result->name = CopyName(requested->name, kFormNameChars);
    bool byNumber = (fields & 0x2u) != 0;
    bool byName = (fields & 0x10000u) != 0;
    // Both dimensions have to be nonzero; a block with size bits but a zero side falls through to
    // number and name.
    bool bySize = (fields & kSizeFields) && requested->width && requested->height;
    bool found = false;
    // Size rules out the other two ways: when it applies, number and name are just preferences
    // inside it. Otherwise the number is tried first and the name after it.
    if (bySize)
        found = itm_MatchFormBySize(session, device, printer, requested, result, byNumber, byName);
    else if (byNumber && itm_MatchFormByIndexOrName(session, printer, requested, result, true))
        found = true;
    else if (byName && requested->name && itm_MatchFormByIndexOrName(session, printer, requested, result, false))
        found = true;
    // Frees the copy made above, so a failed call leaves nothing for the caller to release.
    if (!found) {
        GlobalFree(result->name);
        result->name = nullptr;
    }
    return found ? 1 : 0;
}

// Copies the paper items from the printer's default DEVMODE.
INT itm_CopyPaperFromPrinterDefault(ModelSession *session, DocumentSettings *document, DeviceSettings *device,
                                    HANDLE printer)
{
    (void)session;
    // Paper size, length, width and form name. Only these values are copied; dmFields of the
    // document is not touched here.
    static const WORD kItems[] = {8, 9, 10, 19};
    for (WORD item : kItems) {
        LPBYTE info = utl_GetPrinterAlloc(printer, 2);
        if (!info)
            return 0;
        const DEVMODEW *dm = reinterpret_cast<PRINTER_INFO_2W *>(info)->pDevMode;
        if (!dm) {
            GlobalFree(info);
            return 0;
        }
        std::unique_ptr<DocumentSettings> copy(new (std::nothrow) DocumentSettings);
        if (!copy) {
            GlobalFree(info);
            return 0;
        }
        std::memset(copy.get(), 0, sizeof(DocumentSettings));
        // Both sizes are 16-bit, so their sum cannot overflow a DWORD. It is then limited to the
        // local block, and a shorter DEVMODE leaves zeros behind it.
        DWORD bytes = static_cast<DWORD>(dm->dmSize) + dm->dmDriverExtra;
        if (bytes > DOCUMENT_SETTINGS_SIZE)
            bytes = DOCUMENT_SETTINGS_SIZE;
        std::memcpy(copy.get(), dm, bytes);
        // pDevMode points into the same allocation, so info may be freed only after the copy.
        GlobalFree(info);
        if (!CopyItem(item, copy.get(), document, device))
            return 0;
    }
    return 1;
}

// dmColor from the colour mode (item 345), and DM_COLOR set.
INT itm_SyncDevmodeColor(DocumentSettings *document, DeviceSettings *device)
{
    INT mode = 0;
    if (!ReadInt(ITEM_MONOCHROME_REQUEST, document, device, &mode) ||
        !WriteInt(ITEM_DM_COLOR, document, device, mode == 1 ? 1 : 2))
        return 0;
    bool ok = false;
    DWORD fields = ReadFields(document, &ok);
    return ok && WriteFields(document, fields | 0x800u) ? 1 : 0;
}

// dmICMMethod from item 293, and DM_ICMMETHOD set.
INT itm_SyncIcmMethod(DocumentSettings *document, DeviceSettings *device)
{
    INT method = 0;
    if (!ReadInt(ITEM_COLOR_MATCHING, document, device, &method) ||
        !WriteInt(ITEM_DM_ICM_METHOD, document, device, method == 3 ? 2 : 1))
        return 0;
    bool ok = false;
    DWORD fields = ReadFields(document, &ok);
    return ok && WriteFields(document, fields | 0x800000u) ? 1 : 0;
}

// Brings dmTTOption and item 292 in line, in the given direction.
INT itm_SyncTrueTypeOption(DocumentSettings *document, DeviceSettings *device, WORD direction)
{
    INT option = 0, own = 0;
    // Direction 17 goes from dmTTOption to item 292, any other value the opposite way.
    if (direction == 17) {
        if (!ReadInt(ITEM_DM_TT_OPTION, document, device, &option) ||
            !ReadInt(ITEM_FONT_SUBSTITUTION, document, device, &own))
            return 0;
        // Option 1 forces 1. For other options a nonzero item becomes 2 and a zero stays 0, so
        // with option 3 an old value of 1 turns into 2. The item's current value is needed because
        // dmTTOption cannot tell 0 from 2.
        return WriteInt(ITEM_FONT_SUBSTITUTION, document, device, option == 1 ? 1 : (own != 0 ? 2 : 0)) ? 1 : 0;
    }
    if (!ReadInt(ITEM_FONT_SUBSTITUTION, document, device, &own))
        return 0;
    // Both 0 and 2 become option 3, and going back with direction 17 restores whichever of them
    // the item still holds.
    return WriteInt(ITEM_DM_TT_OPTION, document, device, own == 1 ? 1 : 3) ? 1 : 0;
}

namespace {

// Sets or clears bits of dmFields by a FLAG item.
INT SyncFieldsByFlag(DocumentSettings *document, WORD flagItem, DWORD bits)
{
    INT flag = 0;
    if (!ReadInt(flagItem, document, nullptr, &flag))
        return 0;
    bool ok = false;
    DWORD fields = ReadFields(document, &ok);
    if (!ok)
        return 0;
    // Only a flag of exactly 1 sets the bits; any other value clears them. With bits 0x10 and flag
    // 0, fields 0x1F become 0x0F.
    fields = flag == 1 ? (fields | bits) : (fields & ~bits);
    return WriteFields(document, fields) ? 1 : 0;
}

} // namespace

INT itm_SyncScaleField(DocumentSettings *document)
{
    return SyncFieldsByFlag(document, ITEM_SCALE_FIELD_VALID, 0x10u);
}

INT itm_SyncPaperDimFields(DocumentSettings *document)
{
    return SyncFieldsByFlag(document, ITEM_PAPER_FIELDS_VALID, kSizeFields);
}

// Copies item a into item b unless item 457 is 0 or a holds the given value.
INT itm_CopyLinkedSource(DocumentSettings *document, DeviceSettings *device, DWORD value, WORD a, WORD b)
{
    INT link = 0, source = 0;
    if (!ReadInt(ITEM_SOURCE_FOLLOWS_TRAY, document, device, &link))
        return 0;
    // An item 457 of 0 turns the link off, which is a success with b unchanged.
    if (link == 0)
        return 1;
    if (!ReadInt(a, document, device, &source))
        return 0;
    // The excluded value has no counterpart on the other side, so b keeps its own. The merge
    // excludes the form source when copying to the tray, and itm_SyncDefaultSourceFromTray
    // excludes automatic selection when copying back.
    if (static_cast<DWORD>(source) == value)
        return 1;
    return WriteInt(b, document, device, source) ? 1 : 0;
}

INT itm_SyncDefaultSourceFromTray(DocumentSettings *document, DeviceSettings *device)
{
    return itm_CopyLinkedSource(document, device, SOURCE_CODE_AUTO_SELECT, ITEM_PAPER_TRAY, ITEM_DM_DEFAULT_SOURCE);
}

// Item 273 from the image adjustment items.
INT itm_UpdateImageAdjustMask(DocumentSettings *document, DeviceSettings *device)
{
    INT detailed = 0;
    if (!ReadInt(ITEM_IMAGE_ADJUST_DETAILED, document, device, &detailed))
        return 0;
    // Stops at the first nonzero item. A read failure clears ok, which is not set again, so a
    // single test after the mask is built covers the calls made.
    auto any = [&](std::initializer_list<WORD> items, bool *ok) {
        for (WORD item : items) {
            INT v = 0;
            if (!ReadInt(item, document, device, &v)) {
                *ok = false;
                return false;
            }
            if (v)
                return true;
        }
        return false;
    };
    bool ok = true;
    DWORD mask;
    // In detailed mode the items at offsets 1, 2 and 3 from each base give bits 1, 2 and 4: a
    // nonzero ITEM_SATURATION + 2 alone makes the mask 2. Otherwise the three base items stand for
    // all bits at once, giving 7 or 0.
    if (detailed == 1) {
        mask = (any({ITEM_BRIGHTNESS + 1, ITEM_SATURATION + 1, ITEM_CONTRAST + 1}, &ok) ? 1u : 0u) |
               (any({ITEM_BRIGHTNESS + 2, ITEM_SATURATION + 2, ITEM_CONTRAST + 2}, &ok) ? 2u : 0u) |
               (any({ITEM_BRIGHTNESS + 3, ITEM_SATURATION + 3, ITEM_CONTRAST + 3}, &ok) ? 4u : 0u);
    } else {
        mask = any({ITEM_BRIGHTNESS, ITEM_SATURATION, ITEM_CONTRAST}, &ok) ? 7u : 0u;
    }
    if (!ok)
        return 0;
    ValueSlot slot;
    slot.raw = mask;
    return itm_SetItemValue(ITEM_IMAGE_ADJUST_MASK, document, device, 4, ITEM_TYPE_DWORD, &slot) == 1 ? 1 : 0;
}

// The three items of a custom paper's slot and its user-defined name (into the
// caller's buffer of 15 characters); 0 when the value is no custom paper code.
INT itm_GetCustomPaperItems(const ValueSlot *paper, WORD type, WORD *widthItem, WORD *heightItem, WORD *nameItem,
                            WCHAR **nameBuffer)
{
    if (!paper)
        return 0;
    INT code = itm_GetIntFromValue(type, paper->bytes);
    // The range is tested before the cast, as 0x10001 would otherwise be cut to 1 and could pass
    // for another code.
    if (code < 0 || code > 0xFFFF || !itm_IsCustomPaperCode(static_cast<WORD>(code)))
        return 0;
    SHORT slot = itm_CustomPaperIndex(static_cast<WORD>(code));
    if (slot < 0)
        return 0;
    // The slot is the same offset in three parallel ranges of items; slot 2 uses the third width,
    // height and name item. Outputs passed as null are skipped.
    if (widthItem)
        *widthItem = static_cast<WORD>(ITEM_USER_PAPER_WIDTH + slot);
    if (heightItem)
        *heightItem = static_cast<WORD>(ITEM_USER_PAPER_HEIGHT + slot);
    if (nameItem)
        *nameItem = static_cast<WORD>(ITEM_USER_PAPER_NAME + slot);
    if (nameBuffer && *nameBuffer)
        utl_MakeUserDefinedName(static_cast<WORD>(slot), *nameBuffer, 15);
    return 1;
}

// Reads the three items of a custom paper's slot into out; the sizes as words, the name as the stored text.
// The item types are not written past the record.
INT itm_GetCustomPaper(DocumentSettings *document, DeviceSettings *device, const ValueSlot *paper, WORD type,
                       PaperInfo *out, WCHAR **nameBuffer)
{
    WORD widthItem = 0, heightItem = 0, nameItem = 0;
    if (!out || !itm_GetCustomPaperItems(paper, type, &widthItem, &heightItem, &nameItem, nameBuffer))
        return 0;
    out->width = static_cast<WORD>(itm_GetTypedValue(document, device, widthItem, ITEM_TYPE_WORD));
    out->height = static_cast<WORD>(itm_GetTypedValue(document, device, heightItem, ITEM_TYPE_WORD));
    WORD nameType = 0;
    DWORD size = 0;
    ValueSlot name{};
    if (itm_GetValue(nameItem, document, device, &nameType, &size, &name) != ITM_STATUS_OK ||
        nameType != ITEM_TYPE_STRING)
        return 0;
    // Borrowed from the settings and not a copy: the caller must not free it or use it after the
    // settings are gone. The paperId of out is left as the caller set it.
    out->name = static_cast<WCHAR *>(name.pointer);
    return 1;
}

// Makes dmPaperSize and dmFormName agree, then merges the paper in place.
INT itm_ResolveFormPaper(ModelSession *session, HANDLE printer, DocumentSettings *document, DeviceSettings *device)
{
    if (!document || !device)
        return 0;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot paper;
    paper.raw = 0;
    if (itm_GetValue(ITEM_DM_PAPER_SIZE, document, nullptr, &type, &size, &paper) != ITM_STATUS_OK)
        return 0;
    WORD nameItem = 0;
    WCHAR *name = nullptr;
    bool owned = false;
    // For a custom paper the name to look up is the one stored in the device settings.
    if (itm_GetCustomPaperItems(&paper, type, nullptr, nullptr, &nameItem, nullptr)) {
        ValueSlot stored;
        stored.raw = 0;
        if (itm_GetValue(nameItem, nullptr, device, &type, &size, &stored) != ITM_STATUS_OK)
            return 0;
        name = static_cast<WCHAR *>(stored.pointer);
    } else {
        INT id = itm_GetIntFromValue(ITEM_TYPE_SHORT, paper.bytes);
        DWORD count = 0;
        std::unique_ptr<BYTE[]> block = ListForms(printer, &count);
        const FORM_INFO_1W *forms = reinterpret_cast<const FORM_INFO_1W *>(block.get());
        // The null test comes first, so forms is not read when the list failed. A built-in form's
        // number is enough to resolve it, so only DM_PAPERSIZE (0x2) is passed and the form name
        // follows from the match.
        if (block && id >= 1 && static_cast<DWORD>(id) <= count && (forms[id - 1].Flags & FORM_BUILTIN))
            return itm_MergePaper(session, nullptr, document, device, printer, 0x2);
        PaperInfo wanted = {static_cast<WORD>(id), 0, 0, nullptr};
        PaperInfo found = {0, 0, 0, nullptr};
        WORD error = 0;
        if (!ddd_FindPaper(session, ITEM_DM_PAPER_SIZE, DDD_PAPER_BY_ID, &wanted, &found, &error) || !found.name) {
            ddd_FreePaperInfo(&found);
            return 0;
        }
        // Ownership of the name moves here from found, which is therefore not released on this
        // path; the name is freed once it has been written.
        name = found.name;
        owned = true;
    }
    ValueSlot text;
    text.pointer = name;
    // A null name is not written and ends in a result of 0.
    INT written =
        name ? itm_SetItemValue(ITEM_DM_FORM_NAME, document, nullptr, lstrlenW(name) * 2 + 2, ITEM_TYPE_STRING, &text)
             : 0;
    if (owned)
        GlobalFree(name);
    if (written != 1)
        return 0;
    // The name just written is now the key, so only DM_FORMNAME is passed. The number may not be a
    // spooler form number at all.
    return itm_MergePaper(session, nullptr, document, device, printer, 0x10000);
}
