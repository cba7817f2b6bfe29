/*
 * Hands both conversions to the plt text routines, answering "(null)" for a null WCHAR pointer.
 */
#include "utf16.h"

#include "plt/text.h"

namespace brtest {

std::u16string W(const std::string &utf8)
{
    return plt_FromUtf8(utf8);
}

std::string U8(const std::u16string &text)
{
    return plt_ToUtf8(text);
}

std::string U8(const WCHAR *text)
{
    return text ? plt_ToUtf8(text) : std::string("(null)");
}

} // namespace brtest
