// Fuzz target of the page-number list parser over arbitrary texts: the first
// byte picks the page-list mode, the next two the largest page number (at
// least 1; the settings are words), the rest is the text in UTF-16. The answer
// is one of the parser's; an accepted list holds at most 20 numbers inside the
// range with the entries not in use 0, and stored in the settings it formats
// into a text that parses back to the same numbers.
#include "pages/pap.h"

#include "pge_testing.h"

#include "itm.h"

#include <cstdint>
#include <string>
#include <vector>

namespace {

pgetest::PageWorld &World()
{
    return pgetest::BenchWorld("pagelist_fuzz");
}

HWND Page()
{
    static HWND page = [] {
        World();
        HWND owner = plt_CreateTestWindow(nullptr, reinterpret_cast<HINSTANCE>(0x400000));
        return World().OpenPage(owner);
    }();
    return page;
}

INT Parse(const std::u16string &text, const PageListRules &rules, DWORD *values, INT *count)
{
    INT answer = pap_ParsePageNumberText(text.c_str(), &rules, values, PAP_PAGE_LIST_COUNT, count);
    switch (answer) {
    case PAP_LIST_ACCEPTED:
    case PAP_LIST_FAILED:
    case PAP_LIST_BAD_TEXT:
    case PAP_LIST_BAD_NUMBER:
    case PAP_LIST_DUPLICATE:
    case PAP_LIST_TOO_MANY:
        return answer;
    default:
        __builtin_trap();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3 || size > 3 + 2 * 400)
        return 0;
    PageListRules rules = {};
    rules.rangeKnown = 1;
    rules.minimum = 1;
    rules.maximum = (DWORD)(data[1] | data[2] << 8);
    if (rules.maximum == 0)
        rules.maximum = 1;
    rules.modeKnown = 1;
    rules.mode = data[0] % 3;
    std::u16string text;
    for (size_t i = 3; i + 1 < size; i += 2) {
        char16_t c = (char16_t)(data[i] | data[i + 1] << 8);
        if (c == 0)
            break;
        text += c;
    }
    DWORD values[PAP_PAGE_LIST_COUNT];
    INT count = -1;
    if (Parse(text, rules, values, &count) != PAP_LIST_ACCEPTED)
        return 0;
    if (count < 0 || count > PAP_PAGE_LIST_COUNT)
        __builtin_trap();
    for (INT i = 0; i < PAP_PAGE_LIST_COUNT; ++i) {
        if (i < count && (values[i] < rules.minimum || values[i] > rules.maximum))
            __builtin_trap();
        if (i >= count && values[i] != 0)
            __builtin_trap();
    }
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!pge_GetCurrentSettings(Page(), &document, &device))
        return 0;
    for (INT i = 0; i < PAP_PAGE_LIST_COUNT; ++i)
        itm_SetTypedValue(document, nullptr, (WORD)(PAP_PAGE_LIST_FIRST + i), ITEM_TYPE_WORD, values[i]);
    // Twenty numbers of five digits and their commas fit: the text is never cut.
    WCHAR formatted[128];
    if (!pap_FormatPageNumberList(formatted, sizeof formatted, Page(), document, nullptr, PAP_PAGE_LIST_COUNT))
        __builtin_trap();
    DWORD again[PAP_PAGE_LIST_COUNT];
    INT againCount = -1;
    if (Parse(formatted, rules, again, &againCount) != PAP_LIST_ACCEPTED || againCount != count)
        __builtin_trap();
    for (INT i = 0; i < count; ++i)
        if (again[i] != values[i])
            __builtin_trap();
    return 0;
}
