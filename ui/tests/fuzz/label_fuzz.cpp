// Fuzz target of the directory macros of paths and of the label builder over
// any text. Byte 0 picks the function (bit 0: the label builder, else the path
// macros); the rest is UTF-16 text, little-endian, whose zero units split it
// into the path, or into the label text, mnemonic string, marker, suffix and
// extra text. Nothing may be written past the label's buffer, a label always
// ends inside it, an expansion is a zero-ended text, and nothing stays
// allocated.
#include "plt/memory.h"
#include "uut.h"
#include "uut_label.h"
#include "uut_macro.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The text split at its zero units into at most n parts.
std::vector<std::u16string> SplitInput(const uint8_t *data, size_t size, size_t n)
{
    std::vector<std::u16string> parts(1);
    for (size_t i = 0; i + 1 < size; i += 2) {
        char16_t c = (char16_t)(data[i] | (data[i + 1] << 8));
        if (c == 0 && parts.size() < n)
            parts.emplace_back();
        else if (c != 0)
            parts.back() += c;
    }
    parts.resize(n);
    return parts;
}

void CheckLabel(const std::vector<std::u16string> &p)
{
    const char16_t kGuard = 0xBEEF;
    std::vector<WCHAR> label(UUT_LABEL_CHARS + 16, kGuard);
    if (uut_ComposeLabel(label.data(), p[0].c_str(), p[1].empty() ? nullptr : p[1].c_str(), p[2].c_str(),
                         p[3].c_str(), p[4].c_str()) != 1)
        std::abort();
    size_t length = 0;
    while (length < UUT_LABEL_CHARS && label[length])
        ++length;
    if (length >= UUT_LABEL_CHARS)
        std::abort();  // no terminator inside the buffer
    for (size_t i = UUT_LABEL_CHARS; i < label.size(); ++i)
        if (label[i] != kGuard)
            std::abort();
}

void CheckMacros(const std::u16string &path)
{
    LPWSTR expanded = nullptr;
    DWORD done = uut_ExpandPathMacros(path.c_str(), &expanded);
    if (done != (expanded != nullptr))
        std::abort();
    if (expanded) {
        size_t length = (size_t)lstrlenW(expanded);
        if (path.find(u'%') == std::u16string::npos && std::u16string(expanded, length) != path)
            std::abort();  // a path without a macro is copied as it is
        uut_FreeBlock(expanded);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    size_t before = plt_LiveBlocks(PLT_MEM_GLOBAL);
    if (data[0] & 1)
        CheckLabel(SplitInput(data + 1, size - 1, 5));
    else
        CheckMacros(SplitInput(data + 1, size - 1, 1)[0]);
    if (plt_LiveBlocks(PLT_MEM_GLOBAL) != before)
        std::abort();
    return 0;
}
