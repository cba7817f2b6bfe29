// Fuzz target of what users type into edit fields: the text read and
// committed on a page of the colour sample's sheet. Byte 0 picks the code
// page (bit 0: 932, else 1252), the sheet's unit (bit 1: inches), whether the
// entry is checked (bit 2) and the field (bits 3-4: the image shift, the
// binding margin, the user id, the password); bytes 1-2 are the EditSpec
// flags (the field's kind bits kept), byte 3 its decimals and byte 4 its
// length; the rest is the typed text in the code page. Nothing may crash or
// read past a text, a refused entry never changes the stored value, and a
// committed number always lies in the setting's range.
#include "ctl_edit_testing.h"

#include "plt/root.h"
#include "plt/user.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace edittest;

// The fields the input chooses from, each on a page of its own.
const WORD kFixed = UUT_EDIT_NUMERIC | UUT_EDIT_LENGTH | UUT_EDIT_FIXED_POINT;
const UINT kDigits[] = {UUT_STR_DIGITS, 0};
const CharFilter kDigitsOnly = {kDigits, nullptr, nullptr, nullptr, CTL_STR_LENGTH_RULE};
const Field kFields[4] = {
    {ITEM_IMAGE_SHIFT_X, kFixed, 8, 1},
    {ITEM_BINDING_MARGIN, UUT_EDIT_NUMERIC | UUT_EDIT_LENGTH, 5, 0, 1},
    {ITEM_USER_ID, UUT_EDIT_TEXT | UUT_EDIT_SECRET, 8},
    {ITEM_PASSWORD, UUT_EDIT_TEXT | UUT_EDIT_SECRET | UUT_EDIT_ALLOW_EMPTY, 12, 0, 0, &kDigitsOnly},
};

[[noreturn]] void Die(const char *what)
{
    std::fprintf(stderr, "edit_fuzz: %s\n", what);
    std::abort();
}

struct Harness {
    EditWorld world;
    bool open = false;
};

Harness &World()
{
    static Harness h;
    if (!h.open) {
        std::string why;
        if (!pgetest::MakeBenchRoot("edit_fuzz") || !h.world.Open(nullptr, &why)) {
            std::fprintf(stderr, "edit_fuzz: the sheet cannot be opened: %s\n", why.c_str());
            std::abort();
        }
        h.open = true;
    }
    return h;
}

// The stored form of the field's setting: its number, or its text.
std::u16string StoredText(EditWorld &world, WORD item, INT *number)
{
    *number = world.Number(item);
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot = {};
    SettingsSession *s = world.World().Session();
    if (itm_GetValue(item, s->current.document, s->current.device, &type, &size, &slot) == 0 &&
        type == ITEM_TYPE_STRING && slot.pointer)
        return std::u16string((const char16_t *)slot.pointer);
    return u"";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 5)
        return 0;
    Harness &h = World();
    EditWorld &world = h.world;
    BYTE control = data[0];
    bool dbcs = control & 1;
    if (!plt_SetSetting("acp", dbcs ? "932" : "1252"))
        Die("the code page cannot be set");
    Field field = kFields[(control >> 3) & 3];
    WORD kindBits = field.flags & (UUT_EDIT_NUMERIC | UUT_EDIT_TEXT | UUT_EDIT_SECRET);
    field.flags = (WORD)(((data[1] | (data[2] << 8)) & ~(UUT_EDIT_NUMERIC | UUT_EDIT_TEXT)) | kindBits);
    field.decimals = (WORD)(data[3] % 12);
    field.maxLength = data[4] % 40;
    if (!world.UseFields({field}))
        Die("no page cache");
    world.UseInches((control & 2) != 0);
    HWND page = world.OpenPage(nullptr);
    if (!page)
        Die("no page");
    Notify(page, PSN_SETACTIVE);
    // What the settings hold before the typing: a text field applies each
    // keystroke, and a refused commit puts this back.
    INT before = 0, after = 0;
    std::u16string storedBefore = StoredText(world, field.item, &before);
    // The typed text, as the code page reads its bytes.
    std::string bytes((const char *)data + 5, size - 5);
    std::vector<WCHAR> typed(bytes.size() + 1, 0);
    if (!bytes.empty())
        MultiByteToWideChar(CP_ACP, 0, bytes.data(), (int)bytes.size(), typed.data(), (int)bytes.size());
    SetWindowTextW(world.Field(page, 0), typed.data());
    const ControlRow *row = &world.Records().rows[0];
    const EditSpec *editing = &world.Records().edits[0];
    INT check = (control & 4) ? 1 : 0;
    MessageContext context = world.World().Context(page, kEditPage, WM_COMMAND);
    INT value = 0;
    WCHAR *text = nullptr;
    INT read = ctl_ReadEditValue(&context, row, &value, &text, editing, check);
    GlobalFree(text);
    INT committed = ctl_CommitEdit(&context, WM_COMMAND, row, editing, check);
    std::u16string storedAfter = StoredText(world, field.item, &after);
    if (committed == CTL_COMMIT_REFUSED && (before != after || storedBefore != storedAfter))
        Die("a refused entry was stored");
    if (!(field.flags & UUT_EDIT_TEXT) || (field.flags & UUT_EDIT_NUMERIC)) {
        INT minimum = 0, maximum = 0;
        if (read == CTL_READ_REFUSED && before != after)
            Die("a refused number was stored");
        if (pge_GetNumericRange(&context, row, &minimum, &maximum) && after != before &&
            (after < minimum || after > maximum))
            Die("a number outside the range was stored");
    }
    pge_FreeMemory(pge_GetChangedIds(&context));
    world.ClosePage(page);
    plt_ClearMessageBoxLog();
    return 0;
}
