// Item behaviours: the behaviour table of every item with its fixed values and
// callbacks, one item's default, whole default blocks, the value check, and the
// constraint pass over restored defaults.
#include "itm_behav.h"

#include "cst.h"
#include "dmv_policy.h"
#include "itm_option.h"
#include "sto_stamp.h"
#include "utl.h"

#include <cstring>
#include <initializer_list>

namespace {

// ---- callbacks ----

// A default callback's answer for an item that has no default: the build goes on.
const INT kNoDefault = 2;

// A new zero-filled block of bytes (GlobalFree); null when memory is short.
WCHAR *NewText(DWORD bytes)
{
    // GMEM_ZEROINIT without GMEM_MOVEABLE gives fixed memory, so the returned handle is itself the
    // address and can be used as a pointer at once and later passed to GlobalFree.
    return static_cast<WCHAR *>(GlobalAlloc(GMEM_ZEROINIT, bytes));
}

// Copies at most chars characters of text into a new block of the given bytes.
WCHAR *NewTextCopy(const WCHAR *text, DWORD chars, DWORD bytes)
{
    // The text must not be null, and bytes must be at least 2, because the limit below subtracts
    // the place of the NUL.
    WCHAR *block = NewText(bytes);
    if (!block)
        return nullptr;
    // One character is held back for the NUL, which the zero-filled block already contains. With
    // 64 bytes the limit is 64 / 2 - 1 = 31 characters, so longer text is cut, not refused.
    DWORD limit = bytes / 2 - 1;
    if (chars > limit)
        chars = limit;
    for (DWORD i = 0; i < chars && text[i]; i++)
        block[i] = text[i];
    return block;
}

// Puts a number default of a type into the request.
INT PutNumber(ItemDefaultRequest *request, WORD type, DWORD size, ULONGLONG value)
{
    // The whole 8-byte slot is written, so the bytes above a 2-byte number are zero and do not
    // carry over anything from an earlier value.
    request->value->raw = value;
    *request->type = type;
    *request->size = size;
    return 1;
}

// Puts a text default (a block the caller frees) into the request.
INT PutText(ItemDefaultRequest *request, WCHAR *text, DWORD size)
{
    // A null text stands for a failed allocation. Answering 0 here, not kNoDefault, makes
    // itm_GetDefaultForItem report a failure instead of an item that simply has no default.
    if (!text)
        return 0;
    // Ownership of the block moves to the request. itm_FreeDefaultValue later gives it to
    // GlobalFree, so the text must come from GlobalAlloc. The size is the one the callback names,
    // which may be a whole field and longer than the text.
    request->value->pointer = text;
    *request->type = ITEM_TYPE_STRING;
    *request->size = size;
    return 1;
}

// The value being checked as a 32-bit number of the item's stored width.
DWORD CheckedWord(void *request)
{
    // The low two bytes are widened without sign, so a stored SHORT of -1 is seen as 65535 and
    // fails the small value lists it is compared with.
    WORD v;
    std::memcpy(&v, static_cast<ItemCheckRequest *>(request)->value->bytes, 2);
    return v;
}

// Keeps the sign, unlike CheckedWord, so that a test for more than 0 also refuses stored words
// from 0x8000 up, which read as negative.
SHORT CheckedShort(void *request)
{
    SHORT v;
    std::memcpy(&v, static_cast<ItemCheckRequest *>(request)->value->bytes, 2);
    return v;
}

INT InList(DWORD value, std::initializer_list<DWORD> values)
{
    for (DWORD v : values) {
        if (v == value)
            return 1;
    }
    return 0;
}

// A missing device name is a failure, not an absent default. itm_GetItemDefault passes no name, so
// item 1 fails there unless the policy supplies a number. In itm_BuildDefaultSettings the same
// failure ends group 4 at its first entry and leaves items 2 to 25 zero.
INT DeviceNameCb(ModelSession *, WORD op, WORD, void *request)
{
    if (op != ITEM_OP_GET_DEFAULT)
        return 0;
    ItemDefaultRequest *r = static_cast<ItemDefaultRequest *>(request);
    if (!r->deviceName)
        return 0;
    // 31 characters and the NUL fill the 32-character field. The size handed on is the full 64
    // bytes, so the zeros after a short name are part of the value.
    return PutText(r, NewTextCopy(r->deviceName, 31, 64), 64);
}

// The default and the check use the same constant, so a newly built block passes its own check.
// ITEM_OP_CHECK_CAPS is not handled here and is answered 0.
INT SpecVersionCb(ModelSession *, WORD op, WORD, void *request)
{
    if (op == ITEM_OP_GET_DEFAULT)
        return PutNumber(static_cast<ItemDefaultRequest *>(request), ITEM_TYPE_WORD, 2, SETTINGS_DM_SPEC_VERSION);
    if (op == ITEM_OP_CHECK)
        return CheckedWord(request) == SETTINGS_DM_SPEC_VERSION;
    return 0;
}

// New blocks get 220, but the check also takes 212 and 1548, so the set of accepted sizes is wider
// than what the build writes.
INT DmSizeCb(ModelSession *, WORD op, WORD, void *request)
{
    if (op == ITEM_OP_GET_DEFAULT)
        return PutNumber(static_cast<ItemDefaultRequest *>(request), ITEM_TYPE_WORD, 2, 220);
    if (op == ITEM_OP_CHECK)
        return InList(CheckedWord(request), {220, 212, 1548});
    return 0;
}

INT DriverExtraCb(ModelSession *, WORD op, WORD, void *request)
{
    if (op == ITEM_OP_GET_DEFAULT)
        return PutNumber(static_cast<ItemDefaultRequest *>(request), ITEM_TYPE_WORD, 2, DRIVER_DEVMODE_EXTRA);
    if (op == ITEM_OP_CHECK)
        return CheckedWord(request) == DRIVER_DEVMODE_EXTRA;
    return 0;
}

// The mask is computed from the session's model and not fixed here. When it cannot be computed the
// default fails, which stops the rest of the item's group in the build.
INT DmFieldsCb(ModelSession *session, WORD op, WORD, void *request)
{
    if (op != ITEM_OP_GET_DEFAULT)
        return 0;
    DWORD mask = 0;
    if (!itm_GetDmFieldsMask(session, &mask, 1))
        return 0;
    return PutNumber(static_cast<ItemDefaultRequest *>(request), ITEM_TYPE_DWORD, 4, mask);
}

// Gives no default: the mask of kOrientation covers the two checks, so itm_GetDefaultForItem takes
// the default from the model instead.
INT OrientationCb(ModelSession *, WORD op, WORD, void *request)
{
    if (op == ITEM_OP_CHECK || op == ITEM_OP_CHECK_CAPS)
        return InList(CheckedWord(request), {1, 2});
    return 0;
}

// Length (item 9) or width (item 10) of the model's default paper of item 8.
INT PaperDimCb(ModelSession *session, WORD op, WORD item, void *request)
{
    // Items 9 and 10 share this callback and one model query. The item number picks the side: 9
    // takes the height, anything else the width, so a further item bound to it would get the
    // width.
    if (op != ITEM_OP_GET_DEFAULT)
        return 0;
    WORD width = 0, height = 0, error = 0;
    if (!ddd_GetDefaultPaperSize(session, ITEM_DM_PAPER_SIZE, &width, &height, &error))
        return 0;
    return PutNumber(static_cast<ItemDefaultRequest *>(request), ITEM_TYPE_SHORT, 2, item == 9 ? height : width);
}

// The comparison is signed, so 0 and stored words from 0x8000 up are refused. The default comes
// from the model, because kScale's mask has no default bit.
INT ScaleCb(ModelSession *, WORD op, WORD, void *request)
{
    if (op == ITEM_OP_CHECK || op == ITEM_OP_CHECK_CAPS)
        return CheckedShort(request) > 0;
    return 0;
}

// ---- choices made at run time ----

// The text of the choice handed out last; valid until the next choice is asked for.
WCHAR g_choiceText[ITM_OPTION_TEXT_CHARS];

// Describes a list of a control kind and count.
INT DescribeChoices(void *request, WORD kind, INT count)
{
    // An empty or negative count is answered 0 and leaves the list untouched, so a font list
    // without names counts as having no choices.
    OptionList *list = static_cast<OptionDescribeRequest *>(request)->list;
    if (!list || count <= 0)
        return 0;
    list->kind = kind;
    list->count = count;
    return 1;
}

// Hands out a text choice whose value is the text itself.
INT TextChoice(OptionEnumRequest *request, const WCHAR *text, const WCHAR *value)
{
    *request->text = text;
    *request->value = const_cast<WCHAR *>(value);
    *request->type = ITEM_TYPE_STRING;
    return 1;
}

// The copies range: minimum 1, the model's maximum copies, step 1.
INT CopiesChoice(ModelSession *session, OptionEnumRequest *request)
{
    // The caller must have pointed *value at room for two bytes beforehand, because the number is
    // copied there. Text choices work the other way: they replace the pointer itself.
    if (request->index < 0 || request->index > 2 || !*request->value)
        return 0;
    WORD most = ddd_GetMaxCopies(session);
    // Index 1 is the maximum; 0 and 2, the minimum and the step, are both 1. The maximum is a WORD
    // but the choice is a SHORT, so it is capped: 40000 becomes 32767, where a plain cast would
    // give -25536.
    SHORT value = request->index == 1 ? static_cast<SHORT>(most > 0x7FFF ? 0x7FFF : most) : 1;
    std::memcpy(*request->value, &value, sizeof(value));
    *request->text = nullptr;
    *request->type = ITEM_TYPE_SHORT;
    return 1;
}

// The stamp list: choice 0 is "no stamp" (string 426, empty value), then each stored stamp.
INT StampChoice(OptionEnumRequest *request)
{
    // Static, since its address is handed out as the value and must still be valid after the
    // return.
    static const WCHAR kEmpty[1] = {0};
    INT index = request->index;
    if (index == 0) {
        // Cleared first, so that without a string module the choice shows an empty text and not
        // the one left from an earlier call.
        g_choiceText[0] = 0;
        if (request->texts)
            LoadStringW(request->texts, 426, g_choiceText, ITM_OPTION_TEXT_CHARS);
        return TextChoice(request, g_choiceText, kEmpty);
    }
    const OptionAux *aux = request->aux;
    // Stored stamps are numbered from 1 because 0 is taken by "no stamp", so an index equal to the
    // count is still valid.
    if (index < 0 || !aux || !aux->names || index > aux->count)
        return 0;
    // The names lie one after another, each with its NUL, and an empty name ends them. For "A",
    // "BC" and index 2 the loop runs once, skips two characters and stops at "BC". If the names
    // run out before the count says so, the walk stops at the empty name and the choice is
    // refused.
    const WCHAR *name = aux->names;
    for (INT i = 1; i < index && *name; ++i)
        name += lstrlenW(name) + 1;
    if (!*name)
        return 0;
    return TextChoice(request, name, name);
}

// A font list: the caller's i-th face name as text and value.
INT FontChoice(OptionEnumRequest *request)
{
    // There is no upper bound to test here: the array must reach at least to the asked index, and
    // a null entry is refused. The name is handed out by pointer, so the caller's array has to
    // outlive the use of the choice.
    if (request->index < 0 || !request->fontNames || !request->fontNames[request->index])
        return 0;
    const WCHAR *name = request->fontNames[request->index];
    return TextChoice(request, name, name);
}

// The choice ops of a font list: as many choices as the caller's count.
INT FontListChoices(WORD op, void *request)
{
    // The number of fonts comes from the caller's hint, not from the names, so hint and array must
    // agree.
    if (op == ITEM_OP_DESCRIBE)
        return DescribeChoices(request, ITM_CONTROL_LIST, static_cast<OptionDescribeRequest *>(request)->hint);
    if (op == ITEM_OP_ENUM_OPTION)
        return FontChoice(static_cast<OptionEnumRequest *>(request));
    return 0;
}

INT CopiesCb(ModelSession *session, WORD op, WORD, void *request)
{
    // Three choices, matching indexes 0 to 2 of CopiesChoice.
    if (op == ITEM_OP_DESCRIBE)
        return DescribeChoices(request, ITM_CONTROL_RANGE, 3);
    if (op == ITEM_OP_ENUM_OPTION)
        return CopiesChoice(session, static_cast<OptionEnumRequest *>(request));
    if (op == ITEM_OP_GET_DEFAULT)
        return PutNumber(static_cast<ItemDefaultRequest *>(request), ITEM_TYPE_SHORT, 2, 1);
    if (op == ITEM_OP_CHECK) {
        // This check is bound to the model, while the capability check below just wants a positive
        // number. With a model maximum of 99, a value of 100 fails here and passes there.
        DWORD v = CheckedWord(request);
        return v >= 1 && v <= ddd_GetMaxCopies(session);
    }
    if (op == ITEM_OP_CHECK_CAPS)
        return CheckedShort(request) > 0;
    return 0;
}

// Reached for the capability check only. The mask of kDefaultSource leaves out ITEM_OP_CHECK, so
// an ordinary check compares the value with the model's choices.
INT DefaultSourceCb(ModelSession *, WORD op, WORD, void *request)
{
    if (op == ITEM_OP_CHECK_CAPS)
        return CheckedShort(request) > 0;
    return 0;
}

INT ColorCb(ModelSession *session, WORD op, WORD, void *request)
{
    if (op == ITEM_OP_GET_DEFAULT) {
        // The default is derived from a different item, ITEM_MONOCHROME_REQUEST. If the model does
        // not have it, kNoDefault lets the build go on to the next entry; any other error is a
        // failure that ends the group.
        ULONG_PTR value = 0;
        WORD type = 0, error = 0;
        if (!ddd_GetDefaultValue(session, ITEM_MONOCHROME_REQUEST, &value, &type, &error))
            return error == DDD_ERR_NOT_FOUND ? kNoDefault : 0;
        // A text cannot be turned into a colour mode, but it still belongs to this call and has to
        // be released before failing.
        if (type == ITEM_TYPE_STRING) {
            ddd_FreeValue(value, type);
            return 0;
        }
        WORD mode = 0;
        // Takes the low two bytes of the model's number. Exactly 1 gives mode 1 and every other
        // number gives 2, so the result always lies in the list the checks accept.
        std::memcpy(&mode, &value, 2);
        return PutNumber(static_cast<ItemDefaultRequest *>(request), ITEM_TYPE_SHORT, 2, mode == 1 ? 1 : 2);
    }
    if (op == ITEM_OP_CHECK || op == ITEM_OP_CHECK_CAPS)
        return InList(CheckedWord(request), {1, 2});
    return 0;
}

// Accepts 1 to 3 for the capability check. The default and the ordinary check are left to the
// model by the mask of kDuplex.
INT DuplexCb(ModelSession *, WORD op, WORD, void *request)
{
    if (op == ITEM_OP_CHECK_CAPS)
        return InList(CheckedWord(request), {1, 2, 3});
    return 0;
}

INT TrueTypeCb(ModelSession *, WORD op, WORD, void *request)
{
    if (op == ITEM_OP_CHECK || op == ITEM_OP_CHECK_CAPS)
        return InList(CheckedWord(request), {1, 2, 3, 4});
    return 0;
}

INT CollateCb(ModelSession *, WORD op, WORD, void *request)
{
    if (op == ITEM_OP_CHECK || op == ITEM_OP_CHECK_CAPS)
        return InList(CheckedWord(request), {0, 1});
    return 0;
}

INT FormNameCb(ModelSession *session, WORD op, WORD, void *request)
{
    if (op != ITEM_OP_GET_DEFAULT)
        return 0;
    // The name goes into the request as it is and is released with GlobalFree by
    // itm_FreeDefaultValue, so it is not freed here. Its size counts the NUL: "A4" gives 2 * 2 + 2
    // = 6 bytes.
    WORD error = 0;
    WCHAR *name = ddd_GetDefaultPaperName(session, ITEM_DM_PAPER_SIZE, &error);
    if (!name)
        return 0;
    DWORD size = static_cast<DWORD>(lstrlenW(name)) * 2 + 2;
    return PutText(static_cast<ItemDefaultRequest *>(request), name, size);
}

// ICM values: any on Windows 95 and NT 4.0, else 1-4; refused when the OS cannot be read.
INT CheckIcm(void *request)
{
    // The system is asked first because the accepted range depends on it; the value is not looked
    // at when that fails.
    WORD code = 0;
    if (utl_GetOsVersionCode(&code) != 1)
        return 0;
    if (code == UTL_OS_NT4 || code == 0x101)
        return 1;
    // Reads all four bytes, unlike CheckedWord, so a value such as 0x10001 is refused and not
    // mistaken for 1.
    DWORD v;
    std::memcpy(&v, static_cast<ItemCheckRequest *>(request)->value->bytes, 4);
    return InList(v, {1, 2, 3, 4});
}

INT IcmMethodCb(ModelSession *, WORD op, WORD, void *request)
{
    if (op == ITEM_OP_GET_DEFAULT)
        return PutNumber(static_cast<ItemDefaultRequest *>(request), ITEM_TYPE_DWORD, 4, 1);
    if (op == ITEM_OP_CHECK || op == ITEM_OP_CHECK_CAPS)
        return CheckIcm(request);
    return 0;
}

// Shares the value check with IcmMethodCb but has no default of its own; the mask of kIcmIntent
// sends that request to the model.
INT IcmIntentCb(ModelSession *, WORD op, WORD, void *request)
{
    if (op == ITEM_OP_CHECK || op == ITEM_OP_CHECK_CAPS)
        return CheckIcm(request);
    return 0;
}

// Accepts whatever value is stored when asked about capabilities. With a zero mask in kModelCaps,
// the default and the ordinary check both go to the model.
INT ModelCapsCb(ModelSession *, WORD op, WORD, void *)
{
    return op == ITEM_OP_CHECK_CAPS ? 1 : 0;
}

// Serves item 258 of the document and item 8203 of the device block, so both are written with, and
// checked against, one constant.
INT ConfigStampCb(ModelSession *, WORD op, WORD, void *request)
{
    if (op == ITEM_OP_GET_DEFAULT)
        return PutNumber(static_cast<ItemDefaultRequest *>(request), ITEM_TYPE_WORD, 2, SETTINGS_CONFIG_STAMP);
    if (op == ITEM_OP_CHECK)
        return CheckedWord(request) == SETTINGS_CONFIG_STAMP;
    return 0;
}

INT ModelNameCb(ModelSession *session, WORD op, WORD, void *request)
{
    // Sorted out before the name is fetched, because from then on each path has to either hand the
    // name over or free it.
    if (op != ITEM_OP_GET_DEFAULT && op != ITEM_OP_CHECK)
        return 0;
    WORD error = 0;
    WCHAR *name = ddd_GetModelName(session, &error);
    if (!name)
        return 0;
    // Here the block passes to the request and is freed later by itm_FreeDefaultValue; in the
    // check below it stays local and is freed before returning.
    if (op == ITEM_OP_GET_DEFAULT)
        return PutText(static_cast<ItemDefaultRequest *>(request), name,
                       static_cast<DWORD>(lstrlenW(name)) * 2 + 2);
    const WCHAR *value =
        static_cast<const WCHAR *>(static_cast<ItemCheckRequest *>(request)->value->pointer);
    // A null text counts as different. The result is kept in a variable so that the name can be
    // freed before the answer is given.
    INT same = value && lstrcmpW(value, name) == 0;
    GlobalFree(name);
    return same;
}

// An empty text default of a fixed number of bytes.
INT EmptyText(void *request, DWORD bytes)
{
    // NewText may answer null; PutText turns that into a failure, so no test is needed here.
    return PutText(static_cast<ItemDefaultRequest *>(request), NewText(bytes), bytes);
}

INT StampListCb(ModelSession *, WORD op, WORD, void *request)
{
    if (op == ITEM_OP_DESCRIBE) {
        // One more than the stored stamps, for the "no stamp" choice that StampChoice gives at
        // index 0. Three stored stamps make four choices, and a missing name list still makes one.
        const OptionAux *aux = static_cast<OptionDescribeRequest *>(request)->aux;
        return DescribeChoices(request, ITM_CONTROL_LIST, (aux && aux->names ? aux->count : 0) + 1);
    }
    if (op == ITEM_OP_ENUM_OPTION)
        return StampChoice(static_cast<OptionEnumRequest *>(request));
    return op == ITEM_OP_GET_DEFAULT ? EmptyText(request, 66) : 0;
}

// The choices come from the caller's fonts, but the default is an empty text filling 64 bytes, not
// one of those fonts.
INT FontListCb(ModelSession *, WORD op, WORD, void *request)
{
    if (op == ITEM_OP_DESCRIBE || op == ITEM_OP_ENUM_OPTION)
        return FontListChoices(op, request);
    return op == ITEM_OP_GET_DEFAULT ? EmptyText(request, 64) : 0;
}

// The stamp store's default stamp font: item 357 a new copy of the LOGFONT,
// item 358 its face name as a 64-byte text; the choices of 358 are the caller's font names.
INT StampFontCb(ModelSession *, WORD op, WORD item, void *request)
{
    // Only the face name has choices. Item 357 shares this callback and gets 0 for both choice
    // ops, as they fall to the test below.
    if (item == ITEM_ANNOTATION_FACE_NAME && (op == ITEM_OP_DESCRIBE || op == ITEM_OP_ENUM_OPTION))
        return FontListChoices(op, request);
    if (op != ITEM_OP_GET_DEFAULT)
        return 0;
    LOGFONTW font;
    std::memset(&font, 0, sizeof(font));
    sto_GetDefaultStampFont(&font);
    ItemDefaultRequest *r = static_cast<ItemDefaultRequest *>(request);
    // LF_FACESIZE is 32, but NewTextCopy limits a 64-byte block to 31 characters, so the NUL is
    // kept even for a face name that fills its array.
    if (item == ITEM_ANNOTATION_FACE_NAME)
        return PutText(r, NewTextCopy(font.lfFaceName, LF_FACESIZE, 64), 64);
    // The font must outlive this call, so the local one is copied to a block that
    // itm_FreeDefaultValue releases through its ITEM_TYPE_LOGFONT case.
    LOGFONTW *copy = static_cast<LOGFONTW *>(GlobalAlloc(GMEM_ZEROINIT, sizeof(LOGFONTW)));
    if (!copy)
        return 0;
    *copy = font;
    r->value->pointer = copy;
    *r->type = ITEM_TYPE_LOGFONT;
    *r->size = sizeof(LOGFONTW);
    return 1;
}

// Width or height of the model paper whose item-8 value is 9.
INT CustomSizeCb(ModelSession *session, WORD op, WORD item, void *request)
{
    if (op != ITEM_OP_GET_DEFAULT)
        return 0;
    // The paper value is passed by address along with the outputs. The two maxima are required by
    // the call but play no part in the default.
    WORD paper = 9, width = 0, height = 0, maxWidth = 0, maxHeight = 0, error = 0;
    if (!ddd_GetPaperSizeForValue(session, ITEM_DM_PAPER_SIZE, &paper, &width, &height, &maxWidth, &maxHeight, &error))
        return 0;
    // One callback serves both runs of items: those below ITEM_USER_PAPER_HEIGHT take the width,
    // the rest the height. All custom papers therefore start with the same size.
    return PutNumber(static_cast<ItemDefaultRequest *>(request), ITEM_TYPE_WORD, 2,
                     item < ITEM_USER_PAPER_HEIGHT ? width : height);
}

INT CustomNameCb(ModelSession *, WORD op, WORD item, void *request)
{
    if (op != ITEM_OP_GET_DEFAULT)
        return 0;
    // 30 bytes hold 15 characters with the NUL, the same 15 that is passed to the name maker
    // below; the two must be changed together.
    WCHAR *name = NewText(30);
    if (!name)
        return 0;
    // The distance from ITEM_USER_PAPER_NAME is the number of the paper, counted from 0, from
    // which its name is made.
    if (!utl_MakeUserDefinedName(static_cast<WORD>(item - ITEM_USER_PAPER_NAME), name, 15)) {
        // The request has not taken the block yet, so a failure here has to free it.
        GlobalFree(name);
        return 0;
    }
    return PutText(static_cast<ItemDefaultRequest *>(request), name, 30);
}

// ---- fixed values and handlers ----

const FixedItemValue kLayoutValue = {ITM_FIXED_DEFAULT, ITEM_TYPE_WORD, -1, SETTINGS_LAYOUT_VERSION, nullptr};
// The length -1 lets itm_ValueSize work out the size from the type, which gives 2 for a WORD.
const FixedItemValue kDeviceSizeValue = {ITM_FIXED_DEFAULT, ITEM_TYPE_WORD, -1, DEVICE_SETTINGS_SIZE, nullptr};
const FixedItemValue kByteZeroValue = {ITM_FIXED_DEFAULT, ITEM_TYPE_BYTE, -1, 0, nullptr};

// The mask decides where a request goes. Without ITEM_OP_GET_DEFAULT the default comes from the
// model; without ITEM_OP_CHECK an ordinary check uses the model's choices. A capability check goes
// to the callback whatever the mask says, as long as there is one.
const WORD kMaskChecks = ITEM_OP_CHECK | ITEM_OP_CHECK_CAPS;

// Has no callback, so although its default is fixed, itm_CheckItemValue compares the stored value
// with the model's choices.
const ItemHandler kLayoutWord = {&kLayoutValue, nullptr, ITEM_OP_ALL};
const ItemHandler kDeviceSize = {&kDeviceSizeValue, nullptr, ITEM_OP_ALL};
const ItemHandler kByteZero = {&kByteZeroValue, nullptr, 0};
const ItemHandler kDeviceName = {nullptr, DeviceNameCb, ITEM_OP_ALL};
const ItemHandler kSpecVersion = {nullptr, SpecVersionCb, ITEM_OP_ALL};
const ItemHandler kDmSize = {nullptr, DmSizeCb, ITEM_OP_ALL};
const ItemHandler kDriverExtra = {nullptr, DriverExtraCb, ITEM_OP_ALL};
const ItemHandler kDmFields = {nullptr, DmFieldsCb, ITEM_OP_ALL};
const ItemHandler kOrientation = {nullptr, OrientationCb, kMaskChecks};
const ItemHandler kPaperLength = {nullptr, PaperDimCb, ITEM_OP_ALL};
const ItemHandler kPaperWidth = {nullptr, PaperDimCb, ITEM_OP_ALL};
const ItemHandler kScale = {nullptr, ScaleCb, kMaskChecks};
const ItemHandler kCopies = {nullptr, CopiesCb, ITEM_OP_ALL};
const ItemHandler kDefaultSource = {nullptr, DefaultSourceCb, ITEM_OP_CHECK_CAPS};
const ItemHandler kColor = {nullptr, ColorCb, ITEM_OP_ALL};
const ItemHandler kDuplex = {nullptr, DuplexCb, ITEM_OP_CHECK_CAPS};
const ItemHandler kTrueType = {nullptr, TrueTypeCb, kMaskChecks};
const ItemHandler kCollate = {nullptr, CollateCb, kMaskChecks};
const ItemHandler kFormName = {nullptr, FormNameCb, ITEM_OP_ALL};
const ItemHandler kIcmMethod = {nullptr, IcmMethodCb, ITEM_OP_ALL};
const ItemHandler kIcmIntent = {nullptr, IcmIntentCb, kMaskChecks};
// The zero mask does not switch the callback off: itm_CheckItemValue still calls it for
// ITEM_OP_CHECK_CAPS.
const ItemHandler kModelCaps = {nullptr, ModelCapsCb, 0};
const ItemHandler kConfigStamp = {nullptr, ConfigStampCb, ITEM_OP_ALL};
const ItemHandler kModelName = {nullptr, ModelNameCb, ITEM_OP_ALL};
const ItemHandler kStampList = {nullptr, StampListCb, ITEM_OP_ALL};
const ItemHandler kFontList = {nullptr, FontListCb, ITEM_OP_ALL};
const ItemHandler kStampFont = {nullptr, StampFontCb, ITEM_OP_ALL};
const ItemHandler kStampFace = {nullptr, StampFontCb, ITEM_OP_ALL};
const ItemHandler kCustomWidth = {nullptr, CustomSizeCb, ITEM_OP_ALL};
const ItemHandler kCustomHeight = {nullptr, CustomSizeCb, ITEM_OP_ALL};
const ItemHandler kCustomName = {nullptr, CustomNameCb, ITEM_OP_ALL};

// ---- the groups ----

struct BehaviourGroupRow {
    // The number the group is asked for by. Rows need not stand in this order, since FindGroupRow
    // compares it row by row.
    DWORD group;
    const ItemBehaviour *entries;
    // Must match the length of the entry array, because every loop over the entries relies on it
    // and there is no end mark.
    WORD count;
    // Tells which settings block the items belong to; the build compares it with BLOCK_DEVICE to
    // skip groups whose block was not passed.
    WORD kind;
    // Both ends are part of the range. Ranges must not overlap, since itm_FindItemBehaviour
    // searches just the first one that fits. They may contain numbers without an entry.
    WORD firstItem;
    WORD lastItem;
};

// A null handler leaves everything to the model: the default comes from ddd_GetDefaultValue and
// the checks from ddd_HasOptionValue.
const ItemBehaviour kGroup0[] = {
    {4097, nullptr}, {4098, nullptr}, {4099, nullptr}, {4100, nullptr}, {4101, nullptr}, {4102, nullptr},
    {4103, nullptr}, {4104, nullptr}, {4105, nullptr}, {4106, nullptr}, {4107, nullptr}, {4108, nullptr},
    {4109, nullptr}, {4110, nullptr}, {4111, nullptr}, {4112, nullptr}, {4113, nullptr}, {4114, nullptr},
    {4115, nullptr}, {4116, nullptr}, {4117, nullptr}, {4118, nullptr}, {4119, nullptr}, {4120, nullptr},
    {4121, nullptr}, {4122, nullptr}, {4123, nullptr}, {4124, nullptr}, {4125, nullptr}, {4126, nullptr},
    {4127, nullptr}, {4128, nullptr}, {4129, nullptr}, {4130, nullptr}, {4131, nullptr}, {4132, nullptr},
    {4133, nullptr}, {4134, nullptr}, {4135, nullptr}, {4136, nullptr}, {4137, nullptr}, {4138, nullptr},
    {4139, nullptr}, {4140, nullptr}, {4141, nullptr}, {4142, nullptr}, {4143, nullptr}, {4144, nullptr},
    {4145, nullptr}, {4146, nullptr}, {4147, nullptr}, {4148, nullptr}, {4149, nullptr}, {4150, nullptr},
    {4151, nullptr}, {4152, nullptr}, {4153, nullptr}, {4154, nullptr}, {4155, nullptr}, {4156, nullptr},
    {4157, nullptr}, {4158, nullptr}, {4159, nullptr}, {4160, nullptr}, {4353, nullptr}, {4354, nullptr},
    {4355, nullptr}, {4356, nullptr}, {4357, nullptr}, {4358, nullptr}, {4359, nullptr}, {4360, nullptr},
    {4361, nullptr}, {4362, nullptr},
};
const ItemBehaviour kGroup1[] = {
    {4609, nullptr}, {4610, nullptr}, {4611, nullptr}, {4612, nullptr}, {4613, nullptr}, {4614, nullptr},
    {4615, nullptr}, {4616, nullptr}, {4617, nullptr}, {4618, nullptr}, {4619, nullptr}, {4620, nullptr},
    {4621, nullptr}, {4622, nullptr}, {4623, nullptr}, {4624, nullptr}, {4625, nullptr}, {4626, nullptr},
    {4627, nullptr}, {4628, nullptr}, {4629, nullptr}, {4630, nullptr}, {4631, nullptr}, {4632, nullptr},
    {4633, nullptr}, {4634, nullptr}, {4635, nullptr}, {4636, nullptr}, {4637, nullptr}, {4638, nullptr},
    {4639, nullptr}, {4640, nullptr},
};
const ItemBehaviour kGroup2[] = {
    {5121, nullptr}, {5123, nullptr}, {5125, nullptr}, {5126, nullptr}, {5127, nullptr}, {5129, nullptr},
    {5130, nullptr}, {5131, nullptr}, {5132, nullptr}, {5134, nullptr}, {5135, nullptr}, {5136, nullptr},
    {5137, nullptr}, {5138, nullptr}, {5141, nullptr}, {5142, nullptr}, {5143, nullptr}, {5144, nullptr},
    {5145, nullptr}, {5146, nullptr}, {5147, nullptr}, {5148, nullptr}, {5149, nullptr}, {5150, nullptr},
    {5152, nullptr}, {5153, nullptr}, {5154, nullptr}, {5155, nullptr}, {5156, nullptr}, {5157, nullptr},
    {5158, nullptr}, {5159, nullptr}, {5160, nullptr}, {5161, nullptr}, {5162, nullptr}, {5163, nullptr},
    {5164, nullptr}, {5165, nullptr}, {5166, nullptr}, {5167, nullptr}, {5168, nullptr}, {5169, nullptr},
    {5170, nullptr}, {5171, nullptr}, {5172, nullptr}, {5173, nullptr}, {5174, nullptr}, {5175, nullptr},
    {5176, nullptr}, {5177, nullptr}, {5178, nullptr}, {5179, nullptr}, {5180, nullptr}, {5181, nullptr},
    {5182, nullptr}, {5183, nullptr}, {5184, nullptr}, {5185, nullptr}, {5186, nullptr}, {5187, nullptr},
    {5188, nullptr}, {5189, nullptr}, {5190, nullptr}, {5191, nullptr}, {5192, nullptr}, {5193, nullptr},
    {5194, nullptr}, {5195, nullptr}, {5196, nullptr}, {5197, nullptr}, {5198, nullptr},
};
// The entries are not in rising order (8201 comes before 6145, and 5889 after 6410), so a lookup
// has to scan them and cannot be turned into a binary search. The order is also the one in which
// the build writes them.
const ItemBehaviour kGroup3[] = {
    {8201, nullptr}, {8202, &kDeviceSize}, {8203, &kConfigStamp}, {8204, &kLayoutWord}, {8205, nullptr},
    {8206, nullptr}, {8207, nullptr}, {6145, nullptr}, {6146, nullptr}, {6147, nullptr}, {6148, nullptr},
    {6149, nullptr}, {6150, nullptr}, {6151, nullptr}, {6152, nullptr}, {6153, nullptr}, {6154, nullptr},
    {6155, nullptr}, {6156, nullptr}, {6157, nullptr}, {6158, nullptr}, {6159, nullptr}, {6160, nullptr},
    {6161, nullptr}, {6162, nullptr}, {6163, nullptr}, {6164, nullptr}, {6165, nullptr}, {6166, nullptr},
    {6167, nullptr}, {6168, nullptr}, {6169, nullptr}, {6170, nullptr}, {6171, nullptr}, {6172, nullptr},
    {6173, nullptr}, {6174, nullptr}, {6175, nullptr}, {6176, nullptr}, {6177, nullptr}, {6178, nullptr},
    {6179, nullptr}, {6180, nullptr}, {6181, nullptr}, {6182, nullptr}, {6183, nullptr}, {6184, nullptr},
    {6185, nullptr}, {6186, nullptr}, {6187, nullptr}, {6188, nullptr}, {6189, nullptr}, {6401, nullptr},
    {6402, nullptr}, {6403, nullptr}, {6404, nullptr}, {6405, nullptr}, {6406, nullptr}, {6407, nullptr},
    {6408, nullptr}, {6409, nullptr}, {6410, nullptr}, {5889, &kCustomWidth}, {5890, &kCustomWidth},
    {5891, &kCustomWidth}, {5892, &kCustomWidth}, {5893, &kCustomWidth}, {5894, &kCustomWidth},
    {5895, &kCustomWidth}, {5896, &kCustomWidth}, {5897, &kCustomWidth}, {5898, &kCustomWidth},
    {5899, &kCustomWidth}, {5900, &kCustomWidth}, {5901, &kCustomWidth}, {5902, &kCustomWidth},
    {5903, &kCustomWidth}, {5904, &kCustomWidth}, {5905, &kCustomWidth}, {5906, &kCustomWidth},
    {5907, &kCustomWidth}, {5908, &kCustomWidth}, {5909, &kCustomHeight}, {5910, &kCustomHeight},
    {5911, &kCustomHeight}, {5912, &kCustomHeight}, {5913, &kCustomHeight}, {5914, &kCustomHeight},
    {5915, &kCustomHeight}, {5916, &kCustomHeight}, {5917, &kCustomHeight}, {5918, &kCustomHeight},
    {5919, &kCustomHeight}, {5920, &kCustomHeight}, {5921, &kCustomHeight}, {5922, &kCustomHeight},
    {5923, &kCustomHeight}, {5924, &kCustomHeight}, {5925, &kCustomHeight}, {5926, &kCustomHeight},
    {5927, &kCustomHeight}, {5928, &kCustomHeight}, {5929, &kCustomName}, {5930, &kCustomName},
    {5931, &kCustomName}, {5932, &kCustomName}, {5933, &kCustomName}, {5934, &kCustomName},
    {5935, &kCustomName}, {5936, &kCustomName}, {5937, &kCustomName}, {5938, &kCustomName},
    {5939, &kCustomName}, {5940, &kCustomName}, {5941, &kCustomName}, {5942, &kCustomName},
    {5943, &kCustomName}, {5944, &kCustomName}, {5945, &kCustomName}, {5946, &kCustomName},
    {5947, &kCustomName}, {5948, &kCustomName}, {8208, nullptr}, {8209, nullptr}, {8210, nullptr},
    {8211, nullptr},
};
// The build stops at the first entry that fails, so the order decides what is lost: a failure at
// item 1 drops the whole group, a failure at item 25 nothing else.
const ItemBehaviour kGroup4[] = {
    {1, &kDeviceName}, {2, &kSpecVersion}, {3, &kLayoutWord}, {4, &kDmSize}, {5, &kDriverExtra},
    {6, &kDmFields}, {7, &kOrientation}, {8, nullptr}, {9, &kPaperLength}, {10, &kPaperWidth}, {11, &kScale},
    {12, &kCopies}, {13, &kDefaultSource}, {14, nullptr}, {15, &kColor}, {16, &kDuplex}, {17, &kTrueType},
    {18, &kCollate}, {19, &kFormName}, {22, &kIcmMethod}, {23, &kIcmIntent}, {24, &kModelCaps},
    {25, &kModelCaps},
};
// 289 and 290 are inside the group's range but have no entry, so a lookup answers null for them
// and itm_GetItemDefault answers -1.
const ItemBehaviour kGroup5[] = {
    {257, &kLayoutWord}, {258, &kConfigStamp}, {259, &kModelName}, {260, nullptr}, {261, nullptr},
    {262, nullptr}, {263, nullptr}, {264, nullptr}, {265, nullptr}, {266, nullptr}, {267, nullptr},
    {268, nullptr}, {269, nullptr}, {270, nullptr}, {271, nullptr}, {272, nullptr}, {273, nullptr},
    {274, nullptr}, {275, nullptr}, {276, nullptr}, {277, nullptr}, {278, nullptr}, {279, nullptr},
    {280, nullptr}, {281, nullptr}, {282, nullptr}, {283, nullptr}, {284, nullptr}, {285, nullptr},
    {286, nullptr}, {287, nullptr}, {288, nullptr}, {291, nullptr}, {292, nullptr}, {293, nullptr},
    {294, nullptr}, {295, nullptr}, {296, nullptr}, {297, nullptr}, {298, &kStampList}, {299, nullptr},
    {300, nullptr}, {301, nullptr}, {302, nullptr}, {303, nullptr},
};
const ItemBehaviour kGroup6[] = {
    {305, &kFontList}, {306, nullptr}, {307, nullptr}, {308, nullptr}, {311, nullptr}, {320, nullptr},
    {321, nullptr}, {322, nullptr}, {323, nullptr}, {324, nullptr}, {325, nullptr}, {326, nullptr},
    {327, nullptr}, {328, nullptr}, {330, nullptr}, {331, nullptr}, {332, nullptr}, {333, nullptr},
    {334, nullptr}, {335, nullptr}, {336, nullptr}, {338, nullptr}, {339, nullptr}, {340, nullptr},
    {341, nullptr}, {342, nullptr}, {343, nullptr}, {344, nullptr}, {345, nullptr}, {346, nullptr},
    {348, nullptr}, {349, nullptr}, {350, nullptr}, {351, nullptr},
};
const ItemBehaviour kGroup7[] = {
    {352, nullptr}, {353, nullptr}, {354, nullptr}, {355, nullptr}, {356, nullptr}, {357, &kStampFont},
    {358, &kStampFace}, {359, nullptr}, {360, nullptr}, {361, nullptr}, {373, nullptr}, {374, nullptr},
    {375, nullptr}, {376, nullptr}, {377, nullptr}, {379, nullptr}, {380, nullptr}, {381, nullptr},
    {382, nullptr}, {383, nullptr}, {384, nullptr}, {385, nullptr}, {386, nullptr}, {387, nullptr},
    {388, nullptr}, {389, nullptr}, {390, nullptr}, {391, nullptr}, {392, nullptr}, {393, nullptr},
    {394, nullptr}, {395, nullptr}, {396, nullptr}, {397, nullptr}, {398, nullptr}, {399, nullptr},
};
const ItemBehaviour kGroup8[] = {
    {400, nullptr}, {401, nullptr}, {402, nullptr}, {403, nullptr}, {404, nullptr}, {405, nullptr},
    {406, nullptr}, {407, nullptr}, {408, nullptr}, {409, nullptr}, {410, nullptr}, {411, nullptr},
    {412, nullptr}, {413, nullptr}, {414, nullptr}, {435, nullptr}, {436, nullptr}, {437, nullptr},
    {438, nullptr}, {439, &kByteZero}, {440, nullptr}, {441, nullptr}, {443, nullptr}, {444, nullptr},
    {445, nullptr}, {446, nullptr}, {447, nullptr},
};
const ItemBehaviour kGroup9[] = {
    {448, nullptr}, {449, nullptr}, {450, nullptr}, {451, nullptr}, {452, nullptr}, {453, nullptr},
    {454, nullptr}, {455, nullptr}, {456, nullptr}, {457, nullptr}, {458, nullptr}, {459, nullptr},
    {460, nullptr}, {461, nullptr}, {462, nullptr}, {463, &kByteZero}, {464, nullptr}, {465, nullptr},
};
const ItemBehaviour kGroup10[] = {
    {1281, nullptr}, {1282, nullptr}, {1283, nullptr}, {1284, nullptr}, {1285, nullptr}, {1286, nullptr},
    {1287, nullptr}, {1288, nullptr}, {1289, nullptr}, {1290, nullptr}, {1291, nullptr}, {1292, nullptr},
    {1293, nullptr}, {1294, nullptr}, {1296, nullptr}, {1297, nullptr}, {1298, nullptr}, {1299, nullptr},
    {1300, nullptr}, {1301, nullptr}, {1302, nullptr}, {1303, nullptr}, {1304, nullptr}, {1305, nullptr},
    {1306, nullptr}, {1307, nullptr}, {1308, nullptr}, {1309, nullptr}, {1310, nullptr}, {1311, nullptr},
    {1312, nullptr}, {1313, nullptr}, {1314, nullptr}, {1315, nullptr}, {1316, nullptr}, {1317, nullptr},
    {1318, nullptr}, {1319, nullptr}, {1320, nullptr}, {1321, nullptr}, {1322, nullptr}, {1323, nullptr},
    {1324, nullptr}, {1325, nullptr}, {1326, nullptr}, {1327, nullptr}, {1328, nullptr}, {1329, nullptr},
    {1330, nullptr}, {1331, nullptr}, {1332, nullptr}, {1333, nullptr}, {1334, nullptr}, {1335, nullptr},
    {1336, nullptr}, {1337, nullptr}, {1338, nullptr}, {1339, nullptr}, {1340, nullptr}, {1341, nullptr},
    {1342, nullptr}, {1343, nullptr}, {1344, nullptr}, {1345, nullptr}, {1346, nullptr}, {1347, nullptr},
    {1348, nullptr}, {1349, nullptr}, {1350, nullptr}, {1351, nullptr}, {1352, nullptr}, {1353, nullptr},
    {1354, nullptr}, {1355, nullptr}, {1356, nullptr}, {1357, nullptr}, {1358, nullptr}, {1359, nullptr},
    {1360, nullptr}, {1361, nullptr}, {1362, nullptr}, {1363, nullptr}, {1364, nullptr}, {1365, nullptr},
    {1366, nullptr}, {1367, nullptr}, {1368, nullptr}, {1369, nullptr}, {1370, nullptr}, {1371, nullptr},
    {1372, nullptr}, {1373, nullptr}, {1374, nullptr}, {1375, nullptr}, {1376, nullptr},
};
const ItemBehaviour kGroup11[] = {
    {1793, &kLayoutWord}, {1794, nullptr}, {1795, nullptr}, {1796, nullptr}, {1797, nullptr}, {1798, nullptr},
    {1799, nullptr}, {1800, nullptr}, {1801, nullptr}, {1802, nullptr}, {1803, nullptr}, {1804, nullptr},
    {1805, nullptr}, {1806, nullptr}, {1807, nullptr}, {1808, nullptr}, {1809, nullptr}, {1810, nullptr},
    {1811, nullptr}, {1812, nullptr}, {1813, nullptr}, {1814, nullptr}, {1815, nullptr}, {1816, nullptr},
    {1817, nullptr}, {1818, nullptr}, {1819, nullptr}, {1820, nullptr}, {1821, nullptr}, {1822, nullptr},
    {1823, nullptr}, {1824, nullptr}, {1825, nullptr}, {1826, nullptr}, {1827, nullptr}, {1828, nullptr},
    {1829, nullptr}, {1830, nullptr}, {1831, nullptr}, {1832, nullptr}, {1833, nullptr}, {1834, nullptr},
    {1835, nullptr}, {1836, nullptr}, {1837, nullptr}, {1838, nullptr}, {1839, nullptr}, {1840, nullptr},
    {1841, nullptr}, {1842, nullptr}, {1843, nullptr}, {1844, nullptr}, {1845, nullptr}, {1846, nullptr},
    {1847, nullptr}, {1848, nullptr}, {1849, nullptr}, {1850, nullptr}, {1851, nullptr}, {1852, nullptr},
    {1853, nullptr}, {1854, nullptr}, {1855, nullptr}, {1856, nullptr}, {1857, nullptr}, {1858, nullptr},
    {1859, nullptr}, {1860, nullptr}, {1861, nullptr}, {1862, nullptr},
};

// The last row is the end mark: its number has to equal ITM_BEHAVIOUR_GROUPS, or the searches
// would run past the table. A new group needs a row with its own number and range before it, and
// both the constant and the end mark raised.
const BehaviourGroupRow kGroups[] = {
    {5, kGroup5, 45, 0, 257, 303},
    {6, kGroup6, 34, 0, 304, 351},
    {7, kGroup7, 36, 0, 352, 399},
    {8, kGroup8, 27, 0, 400, 447},
    {9, kGroup9, 18, 0, 448, 465},
    {10, kGroup10, 95, 0, 1281, 1376},
    {11, kGroup11, 70, 1, 1793, 1862},
    {0, kGroup0, 74, 2, 4097, 4362},
    {1, kGroup1, 32, 2, 4609, 4640},
    {2, kGroup2, 71, 2, 5121, 5200},
    {3, kGroup3, 126, 2, 5633, 8212},
    {4, kGroup4, 23, 0, 1, 25},
    {12, nullptr, 0, 0, 0, 0},
};

// Answers null for a number without a row, including the number of the end mark itself, because
// the loop stops before comparing it.
const BehaviourGroupRow *FindGroupRow(DWORD group)
{
    for (const BehaviourGroupRow *row = kGroups; row->group != ITM_BEHAVIOUR_GROUPS; row++) {
        if (row->group == group)
            return row;
    }
    return nullptr;
}

// True when the handler answers its default itself (stamp font seam: no default).
bool HandlerGivesDefault(const ItemBehaviour *entry)
{
    // Both itm_GetDefaultForItem and itm_FreeDefaultValue ask this question. The shared answer
    // makes sure that a value is released by the side that produced it: GlobalFree for handlers,
    // ddd_FreeValue for the model.
    return entry->handler && (entry->handler->mask & ITEM_OP_GET_DEFAULT);
}

} // namespace

// The entries, count and block kind of one group.
INT itm_GetItemGroup(DWORD group, const ItemBehaviour **entries, WORD *count, WORD *kind)
{
    // Each output may be null. For an unknown group the given ones are still set, to null and 0,
    // so a caller that ignores the answer sees an empty group.
    const BehaviourGroupRow *row = FindGroupRow(group);
    if (entries)
        *entries = row ? row->entries : nullptr;
    if (count)
        *count = row ? row->count : 0;
    if (kind)
        *kind = row ? row->kind : 0;
    return row ? 1 : 0;
}

// The behaviour entry of an item: its group by id range, then the entries in order.
const ItemBehaviour *itm_FindItemBehaviour(WORD item)
{
    for (const BehaviourGroupRow *row = kGroups; row->group != ITM_BEHAVIOUR_GROUPS; row++) {
        // The range test picks the group without touching its entries. Item 8202 passes over the
        // rows until 5633 to 8212 and is then found as the second entry of group 3.
        if (item < row->firstItem || item > row->lastItem)
            continue;
        for (WORD i = 0; i < row->count; i++) {
            if (row->entries[i].item == item)
                return &row->entries[i];
        }
        // The search ends here, as no other range can hold the item.
        return nullptr;
    }
    return nullptr;
}

// One item's default from its fixed value, its callback or the model, then the policy.
INT itm_GetDefaultForItem(ModelSession *session, DeviceSettings *device, const WCHAR *deviceName,
                          const ItemBehaviour *entry, ValueSlot *value, WORD *type, DWORD *size, WORD *status)
{
    // Status is 0 when a default was produced, 2 when the item has none and 1 for a failure. It
    // starts at 1 so that any path that does not set it counts as a failure.
    if (status)
        *status = 1;
    if (!entry || !value || !type || !size || !status)
        return 0;
    // The value is cleared but *type is not. If no source writes it, the policy step below still
    // reads it, so callers should start it at 0.
    value->raw = 0;
    INT result = 0;
    if (HandlerGivesDefault(entry)) {
        const FixedItemValue *fixed = entry->handler->fixed;
        // A fixed value wins over a callback when a handler has both.
        if (fixed && (fixed->flags & ITM_FIXED_DEFAULT)) {
            *type = fixed->type;
            value->raw = fixed->value;
            *size = itm_ValueSize(value, fixed->type, fixed->length);
            *status = 0;
            result = 1;
        } else if (entry->handler->callback) {
            // The request carries the caller's own output pointers, so the callback writes the
            // type, value and size straight to them and just the status is left to set here.
            ItemDefaultRequest request = {device, deviceName, type, value, size};
            result = entry->handler->callback(session, ITEM_OP_GET_DEFAULT, entry->item, &request);
            // kNoDefault is not 0 and would count as success, so it is turned into result 0 with
            // status 2 before anyone tests it.
            if (result == kNoDefault) {
                result = 0;
                *status = 2;
            } else if (result) {
                *status = 0;
            }
        }
    } else {
        ULONG_PTR number = 0;
        WORD error = 0;
        // A text answered by the model has to go back through ddd_FreeValue. Not found gives
        // status 2; any other error leaves the 1 set at the start.
        if (ddd_GetDefaultValue(session, entry->item, &number, type, &error)) {
            value->raw = number;
            *size = itm_ValueSize(value, *type, -1);
            *status = 0;
            result = 1;
        } else if (error == DDD_ERR_NOT_FOUND) {
            *status = 2;
        }
    }
    // The policy's default or enforced value replaces a number default.
    if (session && session->policy && *type != ITEM_TYPE_STRING && *type != ITEM_TYPE_LOGFONT) {
        // The policy works on a copy, so the value found so far stays as it is when the policy has
        // nothing to say. Texts and fonts are kept out because overwriting the slot would lose the
        // pointer to their block.
        ValueSlot policy;
        policy.raw = value->raw;
        WORD policyType = *type;
        if (dmv_GetPolicyDefault(entry->item, session->policy, &policy, &policyType)) {
            *value = policy;
            *type = policyType;
            *size = itm_ValueSize(value, policyType, -1);
            // The policy can also supply a default where the item had none or its source failed;
            // the call then counts as a success.
            if (!result) {
                result = 1;
                *status = 0;
            }
        }
    }
    return result;
}

// One item's default without a device block or name.
INT itm_GetItemDefault(ModelSession *session, WORD item, WORD *type, DWORD *size, ValueSlot *value)
{
    // Answers 1 for a default, 2 when the item has none, and -1 for a failure or an item without
    // an entry. A text or font it returns has to be released with itm_FreeItemDefault.
    const ItemBehaviour *entry = itm_FindItemBehaviour(item);
    if (!entry)
        return -1;
    WORD status = 1;
    if (itm_GetDefaultForItem(session, nullptr, nullptr, entry, value, type, size, &status))
        return 1;
    return status == 2 ? 2 : -1;
}

// Frees a default produced for an item.
INT itm_FreeItemDefault(WORD item, ValueSlot *value, WORD type)
{
    // The entry is looked up again because it, and not the type alone, tells which side allocated
    // the value.
    const ItemBehaviour *entry = itm_FindItemBehaviour(item);
    if (!entry)
        return 0;
    return itm_FreeDefaultValue(entry, value, type);
}

// Frees a default: the handler's text blocks, or the model's value.
INT itm_FreeDefaultValue(const ItemBehaviour *entry, ValueSlot *value, WORD type)
{
    if (!entry || !value)
        return 0;
    if (HandlerGivesDefault(entry)) {
        // Numbers own no memory and go straight to the answer 1. The pointer is set to null after
        // the free, so a second call finds nothing to release.
        if ((type == ITEM_TYPE_STRING || type == ITEM_TYPE_LOGFONT) && value->pointer) {
            GlobalFree(value->pointer);
            value->pointer = nullptr;
        }
        return 1;
    }
    // For values from the model just a text is given back, and its slot is cleared afterwards for
    // the same reason.
    if (type != ITEM_TYPE_STRING)
        return 1;
    INT freed = ddd_FreeValue(static_cast<ULONG_PTR>(value->raw), type) ? 1 : 0;
    value->raw = 0;
    return freed;
}

// Builds the default blocks group by group. A failed entry leaves the rest of
// its group and the later groups are still built, but the build answers 0: a
// block with a group left out is not a sound default.
INT itm_BuildDefaultSettings(ModelSession *session, DocumentSettings *document, DeviceSettings *device,
                             const WCHAR *deviceName)
{
    // One block is enough; groups of the block that was not passed are skipped further down.
    if (!session || (!document && !device))
        return 0;
    // Clearing first gives every item that is skipped or has no default a zero, and not whatever
    // the caller's memory held.
    if (document)
        std::memset(document, 0, sizeof(*document));
    if (device)
        std::memset(device, 0, sizeof(*device));
    INT result = 1;
    // Goes by group number, not by the order of the rows in kGroups, so group 0 is built first
    // although its row stands eighth.
    for (DWORD group = 0; group < ITM_BEHAVIOUR_GROUPS; group++) {
        const ItemBehaviour *entries = nullptr;
        WORD count = 0, kind = 0;
        if (!itm_GetItemGroup(group, &entries, &count, &kind))
            return 0;
        // A missing block is no failure, which lets a caller build the document or the device
        // settings alone and still get 1.
        if (count == 0 || (kind == BLOCK_DEVICE && !device) || (kind != BLOCK_DEVICE && !document))
            continue;
        for (WORD i = 0; i < count; i++) {
            ValueSlot value;
            WORD type = 0, status = 1;
            DWORD size = 0;
            if (!itm_GetDefaultForItem(session, device, deviceName, &entries[i], &value, &type, &size, &status)) {
                // Status 2 leaves the item at zero and goes on with the next entry. A real failure
                // marks the build as failed and gives up the rest of this group, while the outer
                // loop continues.
                if (status == 2)
                    continue;
                result = 0;
                break;
            }
            INT written = itm_SetItemValue(entries[i].item, document, device, static_cast<INT>(size), type, &value);
            // Runs before the write is judged, so the value's memory is released even when the
            // write failed.
            INT freed = itm_FreeDefaultValue(&entries[i], &value, type);
            if (!written || !freed) {
                result = 0;
                break;
            }
        }
    }
    return result;
}

// Writes one item's default.
INT itm_ApplyItemDefault(ModelSession *session, DocumentSettings *document, WORD item, DeviceSettings *device)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value;
    value.raw = 0;
    // An item that has no default, or whose default fails, is answered 1 with nothing written, so
    // 1 does not prove that the item was changed. A 0 means that the write itself failed.
    if (itm_GetItemDefault(session, item, &type, &size, &value) != 1)
        return 1;
    // Size -1 makes the size come from the value, so a text is written with its own length and
    // NUL, not with the field size its callback named.
    INT written = itm_SetItemValue(item, document, device, -1, type, &value);
    itm_FreeItemDefault(item, &value, type);
    return written;
}

// Checks the item's current value by its callback or against the model's choices.
INT itm_CheckItemValue(ModelSession *session, WORD item, DocumentSettings *document, DeviceSettings *device,
                       WORD op)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value;
    value.raw = 0;
    // A value that cannot be read counts as refused, and so does an item without an entry below.
    if (itm_GetValue(item, document, device, &type, &size, &value) != ITM_STATUS_OK)
        return 0;
    const ItemBehaviour *entry = itm_FindItemBehaviour(item);
    if (!entry)
        return 0;
    const ItemHandler *handler = entry->handler;
    // The mask is consulted for ITEM_OP_CHECK alone. Item 13, for example, is compared with the
    // model's choices for that op, but its callback answers ITEM_OP_CHECK_CAPS.
    if (!handler || !handler->callback || (op == ITEM_OP_CHECK && !(handler->mask & ITEM_OP_CHECK))) {
        // The model compares a text by its characters, so it gets the text pointer; a number is
        // passed as the address of its bytes in the slot.
        const void *probe = type == ITEM_TYPE_STRING ? value.pointer : static_cast<const void *>(value.bytes);
        return ddd_HasOptionValue(session, item, probe) ? 1 : 0;
    }
    ItemCheckRequest request = {&value, document, device};
    return handler->callback(session, op, item, &request) ? 1 : 0;
}

// A new zero-filled list of refused defaults.
RejectedDefaultList *itm_AllocRejectedDefaults()
{
    // Zero filling matters: an entry whose item is 0 is a free place, so a new list is all free
    // without further setup.
    return static_cast<RejectedDefaultList *>(GlobalAlloc(GMEM_ZEROINIT, sizeof(RejectedDefaultList)));
}

namespace {

// Flag bits of a RejectedDefault: passed over in this pass; refused once and
// given another chance; in the list (passed over from now on).
const DWORD kPassedOver = 1;
// Kept from one pass to the next. The second refusal replaces it with kListed, since the flags are
// assigned there and not added.
const DWORD kRefusedOnce = 2;
const DWORD kListed = 4;

// Scans all places, used or free, and answers the first with the item; null means that the item
// has not been noted.
RejectedDefault *FindRejected(RejectedDefaultList *list, WORD item)
{
    for (RejectedDefault &e : list->entries) {
        if (e.item == item)
            return &e;
    }
    return nullptr;
}

RejectedDefault *FreeRejected(RejectedDefaultList *list)
{
    // Item number 0 marks a free place, so 0 must not be used as a real item. Null means that the
    // list is full.
    return FindRejected(list, 0);
}

} // namespace

// One constraint pass over the current values of every item with a choice list.
// An item is passed over once it has been refused twice, in a row or not, so
// that items which refuse each other cannot keep the caller's passes going.
INT itm_BuildDefaultsWithReport(HMODULE module, HANDLE printer, ModelSession *session, DocumentSettings *document,
                                DeviceSettings *device, WORD **items, HWND owner, RejectedDefaultList *rejected,
                                WORD *last)
{
    (void)owner;
    // Answers 1 when the pass reaches the end, 2 when it stopped at a refused item, and -1 on an
    // error. The caller has to pass the same rejected list and last item to each following pass,
    // as they hold the memory of earlier refusals.
    if (!session || !document || !device || !items || !rejected || !last)
        return -1;
    // Just the mark of the previous pass is dropped; what is known about earlier refusals stays.
    for (RejectedDefault &e : rejected->entries)
        e.flag &= ~kPassedOver;
    // One result serves all checks of the pass. From here on errors set the answer and leave the
    // loops instead of returning, so that the result is freed at the end.
    ConstraintResult *result = cst_NewResult();
    if (!result)
        return -1;
    INT answer = 1;
    for (DWORD group = 0; group < ITM_BEHAVIOUR_GROUPS && answer == 1; group++) {
        const ItemBehaviour *entries = nullptr;
        WORD count = 0, kind = 0;
        if (!itm_GetItemGroup(group, &entries, &count, &kind)) {
            answer = -1;
            break;
        }
        for (WORD i = 0; i < count; i++) {
            WORD item = entries[i].item;
            // The list is built just to learn whether the item has choices and of which kind, then
            // freed at once. An item without a list is skipped and is no error.
            OptionList *list =
                itm_NewOptionList(printer, session, item, module, 0, document, device, nullptr, nullptr);
            if (!list)
                continue;
            // Has to be read before the list is freed on the next line.
            WORD control = itm_GetOptionListKind(list);
            if (!itm_FreeOptionList(list)) {
                answer = -1;
                break;
            }
            WORD type = 0;
            DWORD size = 0;
            ValueSlot value;
            value.raw = 0;
            if (itm_GetValue(item, document, device, &type, &size, &value) != ITM_STATUS_OK) {
                answer = -1;
                break;
            }
            if (control == 0) {
                answer = -1;
                break;
            }
            if (control == 4 || control == 6)
                continue;
            // A text is passed as the address of the slot's pointer, one level more than the probe
            // in itm_CheckItemValue; a number is passed as the address of its bytes.
            const void *proposed = type == ITEM_TYPE_STRING ? static_cast<const void *>(&value.pointer)
                                                            : static_cast<const void *>(value.bytes);
            // The check may hand back a block of changed items. It is freed when the pass goes on,
            // and passes to the caller through items when the pass stops at a refusal.
            WORD *changed = nullptr;
            if (cst_CheckChange(1, printer, session, document, device, nullptr, item, type, proposed, result,
                                &changed, 0) != CST_OK) {
                answer = -1;
                break;
            }
            // Code 0 means that the current value meets the constraints, so nothing has to be
            // changed for this item.
            if (result->code == 0) {
                if (changed)
                    GlobalFree(changed);
                continue;
            }
            RejectedDefault *entry = FindRejected(rejected, item);
            // An item that is already listed no longer stops the pass. Its refusal is marked for
            // this pass and the remaining items are still looked at.
            if (entry && (entry->flag & kListed)) {
                entry->flag |= kPassedOver;
                if (changed)
                    GlobalFree(changed);
                continue;
            }
            // Traced for one item: the first refusal stores flag 2 and answers 2; a second one, in
            // the next pass or a later one, stores 4 + 1 = 5 and answers 2 again; from the third
            // on it is passed over. Each item can thus stop the caller's passes at most twice
            // while its entry is kept.
            if (*last == item || (entry && (entry->flag & kRefusedOnce))) {
                if (!entry)
                    entry = FreeRejected(rejected);
                // Without a place the item could not be listed and might stop the passes for ever,
                // so a full list ends with an error here.
                if (!entry) {
                    if (changed)
                        GlobalFree(changed);
                    answer = -1;
                    break;
                }
                entry->item = item;
                entry->flag = kListed | kPassedOver;
            } else {
                if (!entry)
                    entry = FreeRejected(rejected);
                // A full list is tolerated on a first refusal. The item is then remembered through
                // last alone, which still catches a repeat in the very next refusal.
                if (entry) {
                    entry->item = item;
                    entry->flag = kRefusedOnce;
                }
            }
            *last = item;
            *items = changed;
            // The pass ends at the first refusal, as the changed items can affect those already
            // checked; the caller deals with them and starts a new pass.
            answer = 2;
            break;
        }
    }
    // Reached on success, refusal and error alike, which is why the loops above use break and not
    // return.
    cst_FreeResult(result);
    return answer;
}
