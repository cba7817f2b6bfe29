// Fuzz target of what users type into number and text fields and of the byte
// lists the resource module gives the character check. Byte 0 picks the code
// page (bit 0: 932, else 1252) and the reader (bits 1-2: decimal integer,
// fixed point, number preparation, character check), byte 1 the edit flags,
// byte 2 the decimals; the rest is a byte-list text and, after its first zero
// byte, the typed text in the code page. The list becomes a resource string
// that the check reads as each of its four lists in turn. Nothing may read past
// a text or a list, a parsed fixed-point value must format and read back to
// itself, and nothing stays allocated.
#include "controls/ctl.h"
#include "driver_install.h"
#include "itm.h"
#include "plt/memory.h"
#include "plt/root.h"
#include "res_file.h"
#include "root_fixture.h"
#include "utl.h"
#include "uut.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The string of the fuzzed byte list.
const UINT kListString = 9300;
const HMODULE kModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e570000));

std::string &RootDir()
{
    static std::string root;
    return root;
}

void RemoveRoot()
{
    itm_ReleaseModule();
    std::error_code ec;
    std::filesystem::remove_all(RootDir(), ec);
}

// A system root with the module paths recorded, made at the first input.
void Prepare()
{
    if (!RootDir().empty())
        return;
    RootDir() = brtest::MakeFreshRoot();
    itm_InitModulePaths(kModule, (std::u16string(brtest::kDriverDirectory) + u"brennaui.dll").c_str());
    std::atexit(RemoveRoot);
}

// Writes the resource module: the driver's byte lists and signs, and the fuzzed list.
void WriteStrings(const std::u16string &list)
{
    if (HMODULE old = itm_GetResourceModule()) {
        FreeLibrary(old);
        itm_SetResourceModule(nullptr);
    }
    std::vector<std::u16string> low(16), high(16);  // blocks of 9216-9231 and 9232-9247
    low[9219 % 16] = u"30,39";
    high[9233 % 16] = u"82,4F,82,58";
    high[9236 % 16] = u"81,40";
    high[9239 % 16] = u"-";
    high[9240 % 16] = u"+";
    high[9241 % 16] = u".";
    std::vector<std::u16string> fuzzed(16);
    fuzzed[kListString % 16] = list;
    brtest::Bytes file = brtest::ResourceFile({{6, 9219 / 16 + 1, 0, brtest::StringBlock(low)},
                                               {6, 9233 / 16 + 1, 0, brtest::StringBlock(high)},
                                               {6, kListString / 16 + 1, 0, brtest::StringBlock(fuzzed)}});
    WCHAR path[MAX_PATH + 1];
    if (itm_CopyResourceModulePath(path, MAX_PATH + 1) != 1)
        std::abort();
    std::u16string p = path;
    std::string name;
    for (char16_t c : p.substr(p.rfind(u'\\') + 1))
        name.push_back(static_cast<char>(c));
    if (!brtest::WriteDriverFile(name, std::string(file.begin(), file.end())))
        std::abort();
}

DWORD EditFlags(uint8_t b)
{
    static const DWORD kBits[] = {UUT_EDIT_NUMERIC,  UUT_EDIT_SIGN_ALLOWED, UUT_EDIT_SIGN_REFUSED, UUT_EDIT_FIXED_POINT,
                                  UUT_EDIT_NO_BLANK, UUT_EDIT_ALLOW_EMPTY,  UUT_EDIT_HALF_STEPS};
    DWORD flags = 0;
    for (int i = 0; i < 7; i++)
        if (b & (1u << i))
            flags |= kBits[i];
    return flags;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 3 || size > 4096)
        return 0;
    Prepare();
    bool dbcs = data[0] & 1;
    int reader = (data[0] >> 1) & 3;
    DWORD flags = EditFlags(data[1]);
    INT decimals = data[2] % 11;  // 10 is beyond what a 32-bit value carries
    const uint8_t *rest = data + 3;
    size_t restSize = size - 3;
    const uint8_t *cut = static_cast<const uint8_t *>(std::memchr(rest, 0, restSize));
    size_t listBytes = cut ? (size_t)(cut - rest) : restSize;
    std::u16string list(rest, rest + listBytes);  // the list text as Latin-1
    std::string typed = cut ? std::string(reinterpret_cast<const char *>(cut + 1), restSize - listBytes - 1) : "";
    typed = typed.c_str();  // up to its first zero, as a field's text
    if (!plt_SetSetting("acp", dbcs ? "932" : "1252"))
        std::abort();
    size_t before = plt_LiveBlocks(PLT_MEM_GLOBAL);
    if (reader == 0) {
        INT value = 0;
        uut_ParseDecimalInt(typed.c_str(), &value);
    } else if (reader == 1) {
        std::vector<char> text(typed.begin(), typed.end());
        text.push_back(0);
        INT value = 0;
        if (ctl_ParseFixedPoint(text.data(), &value, decimals, flags & ~UUT_EDIT_HALF_STEPS)) {
            // A value read back from its own text is the same value.
            WCHAR *shown = nullptr;
            if (!uut_FormatFixedPoint(&shown, decimals, 1, UUT_EDIT_FIXED_POINT, value))
                std::abort();
            std::vector<char> again;
            for (const WCHAR *w = shown; *w; w++)
                again.push_back(static_cast<char>(*w));
            again.push_back(0);
            GlobalFree(shown);
            INT back = 0;
            if (!ctl_ParseFixedPoint(again.data(), &back, decimals, 0) || back != value)
                std::abort();
        }
    } else if (reader == 2) {
        INT length = (INT)typed.size();
        LPSTR copy = nullptr;
        if (uut_PrepareNumberText(flags, decimals, typed.c_str(), &length, &copy)) {
            if (!copy || length <= 0 || length > (INT)typed.size() || (INT)std::strlen(copy) != length)
                std::abort();
            GlobalFree(copy);
        }
    } else {
        WriteStrings(list);
        LPWSTR wide = nullptr;
        INT chars = 0;
        // The typed bytes as the field's text: what the code page makes of them.
        if (utl_AnsiToWideAlloc(typed.c_str(), &wide, &chars, 0)) {
            const UINT ids[] = {kListString, 0};
            const UINT digits[] = {9219, 0};
            const UINT none[] = {0};
            uut_CheckTextChars(wide, ids, nullptr, nullptr, nullptr, flags, decimals);
            uut_CheckTextChars(wide, nullptr, ids, ids, ids, flags, decimals);
            uut_CheckTextChars(wide, digits, none, nullptr, ids, flags, decimals);
            GlobalFree(wide);
        }
    }
    if (plt_LiveBlocks(PLT_MEM_GLOBAL) != before)
        std::abort();
    return 0;
}
