// Fuzz target of the favourites file's reader over arbitrary files: the
// input is the file, read as the import reads it over the colour sample's
// settings. Nothing may crash or read past a buffer; an accepted file gives a
// name of 1 to 32 characters, a comment within its room, margin lines of
// papers 1 to 65535, and leaves the settings an export never writes as they
// were.
#include "pages/fav.h"

#include "pge_testing.h"

#include "itm.h"
#include "itm_ids.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char16_t kPath[] = u"C:\\Temp\\fuzz-favourite.ini";

[[noreturn]] void Die(const char *what)
{
    std::fprintf(stderr, "favourite_import_fuzz: %s\n", what);
    std::abort();
}

DocumentSettings &Base()
{
    static DocumentSettings *base = [] {
        pgetest::PageWorld &world = pgetest::BenchWorld("favourite_import_fuzz");
        CreateDirectoryW(u"C:\\Temp", nullptr);
        return world.Session()->current.document;
    }();
    return *base;
}

const WCHAR *Text(DocumentSettings *settings, WORD item)
{
    return (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(settings, nullptr, item, ITEM_TYPE_STRING);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 65536)
        return 0;
    DocumentSettings &base = Base();
    HANDLE file = CreateFileW(kPath, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        Die("the input file cannot be written");
    DWORD written = 0;
    if (size && !WriteFile(file, data, (DWORD)size, &written, nullptr))
        Die("the input cannot be written");
    CloseHandle(file);
    static DocumentSettings settings;
    std::memcpy(&settings, &base, sizeof settings);
    const WCHAR *model = Text(&base, ITEM_MODEL_NAME);
    FavoriteFileContent content = {};
    if (!fav_ReadFavoriteFile(kPath, model ? model : u"", &settings, &content))
        return 0;
    INT length = lstrlenW(content.name);
    if (length < 1 || length > FAV_NAME_BYTES)
        Die("a name out of its room was taken");
    if (!content.comment || lstrlenW(content.comment) >= FAV_COMMENT_CHARS)
        Die("a comment out of its room was taken");
    for (INT i = 0; i < content.marginCount; ++i)
        if (content.margins[i].paper == 0)
            Die("a margin line of paper 0 was taken");
    const WCHAR *before = Text(&base, ITEM_DM_DEVICE_NAME), *after = Text(&settings, ITEM_DM_DEVICE_NAME);
    if (!before || !after || lstrcmpW(before, after) != 0)
        Die("the device name was taken from the file");
    for (WORD item : {ITEM_SELECTED_ENTRY, ITEM_EXTENDED_IN_USER_STORE})
        if (itm_GetTypedValue(&settings, nullptr, item, ITEM_TYPE_BYTE) !=
            itm_GetTypedValue(&base, nullptr, item, ITEM_TYPE_BYTE))
            Die("a setting an export never writes was taken");
    fav_FreeFileContent(&content);
    return 0;
}
