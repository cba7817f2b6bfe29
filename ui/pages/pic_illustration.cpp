// The device illustration: the model's illustration records whose conditions
// hold for the current settings, each an image placed as one layer.
#include "pages/pic.h"

#include "engine/pge.h"
#include "trc.h"

#include <cstring>

namespace {

// The rule applies to every control id except 1310, which has a list of its own in
// pic_ConditionCounts.
const WORD kSettingHiddenByCapability = 4114;      // left out of 1187 under the capability bit below
const DWORD kCapabilityHides4114 = 0x100000;
const WORD kSettingUserWord = 5123;

// Combinators of a condition.
const BYTE kOr = 2;

bool EndsGroup(BYTE combinator)
{
    return combinator == 3 || combinator == 4;
}

} // namespace

// For 1310 only the option items and 5123 count. For any other control every item counts, except
// 4114 when the capability bit is set. A condition that does not count is treated as one that
// fails.
INT pic_ConditionCounts(INT controlId, WORD itemId, DWORD capabilities)
{
    if (controlId == 1310)
        return (itemId >= ITEM_OPTION_FIRST && itemId <= ITEM_OPTION_LAST) || itemId == kSettingUserWord;
    return !(itemId == kSettingHiddenByCapability && (capabilities & kCapabilityHides4114));
}

// Returns 1 when the condition holds. An unreadable setting gives 0 and also sets *status, so that
// the caller can tell it from a plain mismatch.
INT pic_TestIllustrationCondition(const ChainedCondition *condition, DocumentSettings *document,
                                  DeviceSettings *device, PictureStatus *status)
{
    if (!condition)
        return 0;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot{};
    if (itm_GetValue(condition->itemId, document, device, &type, &size, &slot) != ITM_STATUS_OK) {
        if (status)
            *status = PIC_SETTING_FAILED;
        return 0;
    }
    const TypedValue &value = condition->value;
    bool equal = false;
    DWORD width = 0;
    // The condition's own type decides how many bytes are compared, not the type reported for the
    // setting.
    switch (value.type) {
    case ITEM_TYPE_FLAG: case ITEM_TYPE_LONG: case ITEM_TYPE_DWORD: width = 4; break;
    case ITEM_TYPE_SHORT: case ITEM_TYPE_WORD: width = 2; break;
    case ITEM_TYPE_BYTE: width = 1; break;
    case ITEM_TYPE_STRING: {
        const WCHAR *want = static_cast<const WCHAR *>(value.value);
        const WCHAR *have = static_cast<const WCHAR *>(slot.pointer);
        // Leaving here skips the negation at the end: with a missing text or a setting that is no
        // string, even an op 2 condition does not hold.
        if (!want || !have || type != ITEM_TYPE_STRING)
            return 0;
        // Both texts are bounded: the condition's by its length, the setting's by its field.
        size_t wantChars = value.length / sizeof(WCHAR), haveChars = size / sizeof(WCHAR);
        size_t i = 0;
        while (i < wantChars && i < haveChars && want[i] && want[i] == have[i])
            i++;
        // Reaching the bound counts as the end of the text. "A4" against "A4R" stops at index 2
        // with 0 and 'R', so the two differ; equal texts both end in 0.
        WCHAR a = i < wantChars ? want[i] : 0, b = i < haveChars ? have[i] : 0;
        equal = a == b;
        break;
    }
    default: return 0;  // any other type never holds
    }
    if (width) {
        if (!value.value || value.length < width)
            return 0;
        // Both sides start as zero, so after copying width bytes the unused ones are equal and the
        // whole numbers can be compared.
        ULONGLONG want = 0, have = 0;
        memcpy(&want, value.value, width);
        memcpy(&have, slot.bytes, width);
        equal = want == have;
    }
    return condition->op == 2 ? !equal : equal;
}

// Returns 1 when the picture part is to be drawn; an empty list always is. Combinators 3 and 4
// close a group, 2 joins alternatives, and any other value requires the next condition too. One
// group that holds is enough. With A(2) B(1) C(3), A or B must hold, and C as well.
INT pic_WalkIllustrationConditions(const ChainedList *conditions, INT controlId, DWORD capabilities,
                                   DocumentSettings *document, DeviceSettings *device, PictureStatus *status)
{
    if (!conditions || conditions->count == 0)
        return 1;
    if (!conditions->items)
        return 0;
    const ChainedCondition *items = conditions->items;
    WORD count = conditions->count;
    INT last = 1;
    WORD i = 0;
    // Every step moves forward and stops at the count, whatever combinators the model gives.
    while (i < count) {
        const ChainedCondition &c = items[i];
        PictureStatus read = PIC_OK;
        // A condition that does not count is never read, so its setting cannot cause an error.
        INT holds = pic_ConditionCounts(controlId, c.itemId, capabilities) &&
                    pic_TestIllustrationCondition(&c, document, device, &read);
        // An unreadable setting ends the walk at once, even if a later group would have held.
        if (read != PIC_OK) {
            if (status)
                *status = read;
            return 0;
        }
        last = holds;
        if (holds) {
            if (EndsGroup(c.combinator))
                return 1;
            if (c.combinator == kOr) {
                // The rest of the or-chain is skipped; its last alternative says how it goes on.
                while (i < count && items[i].combinator == kOr)
                    i++;
                if (i >= count || EndsGroup(items[i].combinator))
                    return 1;
            }
            i++;
        } else if (c.combinator == kOr) {
            i++;
        } else {
            // A failed condition with no alternative left rules out its group. The walk goes to
            // the group's closing condition and then one further, to the start of the next group.
            while (i < count && !EndsGroup(items[i].combinator))
                i++;
            i++;
        }
    }
    // Reached when the list ends without a closing combinator, or after the last group failed; the
    // last condition tested decides.
    return last;
}

PictureStatus pic_DrawDeviceIllustration(HWND control, HWND page, INT controlId, DocumentSettings *document,
                                         DeviceSettings *device, PictureLayer **layers, HPALETTE *palette)
{
    if (!layers || !palette)
        return PIC_BAD_ARGUMENT;
    *layers = nullptr;
    ModelSession *model = page ? pge_GetWindowModelData(page) : nullptr;
    // The DC is fetched only to learn whether the control can supply one, and is given back at
    // once.
    HDC screen = model && control ? GetDC(control) : nullptr;
    if (!screen)
        return PIC_CALL_FAILED;
    ReleaseDC(control, screen);
    CapabilitySet caps = {};
    ddd_GetCapabilityBits(model->mainFile, &caps);
    LayerList list;
    PictureStatus status = pic_StartLayers(&list);
    // Records count from 1. If no end is reported, index wraps from 65535 to 0, which stops the
    // loop.
    for (WORD index = 1; status == PIC_OK && index != 0; index++) {
        void *record = nullptr;
        WORD read = ddd_LoadRecordByIndex(DDD_FULL, model->mainFile, model->linkedFile, DDD_T_ILLUSTRATION, index,
                                          &record);
        if (read == DDD_END)
            break;
        if (read != DDD_OK || !record) {
            status = PIC_MODEL_FAILED;
            break;
        }
        const IllustrationRecord *part = static_cast<const IllustrationRecord *>(record);
        PictureStatus tested = PIC_OK;
        INT drawn = pic_WalkIllustrationConditions(&part->conditions, controlId, caps.words[0], document, device,
                                                   &tested);
        if (tested != PIC_OK) {
            // A setting that cannot be read fails the whole picture, not only this part, since the
            // loop runs only while status is PIC_OK.
            status = tested;
        } else if (drawn) {
            WORD x = 0, y = 0;
            DWORD size = 0;
            BYTE *image = ddd_GetIllustrationImage(model->mainFile, model->linkedFile, record, &x, &y, &size);
            HBITMAP bitmap = nullptr;
            // The same palette slot is passed for every part, so the first palette image fills it
            // and later ones reuse it.
            status = image ? pic_ModelDibToBitmap(control, image, size, palette, &bitmap) : PIC_MODEL_FAILED;
            if (image)
                GlobalFree(image);
            if (status == PIC_OK) {
                // Once appended, the bitmap belongs to the list and is freed with it; a bitmap
                // that was refused is still owned here.
                status = pic_AppendLayer(&list, bitmap, x, y);
                if (status != PIC_OK)
                    DeleteObject(bitmap);
            }
            if (status != PIC_OK)
                trc_Printf(TEXT("pic_DrawDeviceIllustration: part %d refused: status %d\r\n"), (INT)index,
                           (INT)status);
        }
        // The image is read through the record, so the record is released only after that.
        ddd_ReleaseRecord(record);
    }
    if (status != PIC_OK) {
        pic_FreeLayers(list.layers);
        return status;
    }
    *layers = list.layers;
    return PIC_OK;
}
