#include "item_number.h"

#include "itm.h"

#include <cctype>
#include <climits>
#include <cerrno>
#include <cstdlib>

namespace brenna {

namespace {

const ItemTypeName kTypes[] = {
    {ITEM_TYPE_FLAG, "FLAG", 0, 1},
    {ITEM_TYPE_SHORT, "SHORT", -32768, 32767},
    {ITEM_TYPE_WORD, "WORD", 0, 65535},
    {ITEM_TYPE_LONG, "LONG", -2147483648LL, 2147483647LL},
    {ITEM_TYPE_DWORD, "DWORD", 0, 4294967295LL},
    {ITEM_TYPE_STRING, "STRING", 0, 0},
    {ITEM_TYPE_FLOAT, "FLOAT", 0, 0},
    {ITEM_TYPE_BYTE, "BYTE", 0, 255},
    {ITEM_TYPE_LOGFONT, "LOGFONT", 0, 0},
    {ITEM_TYPE_INT, "INT", -2147483648LL, 2147483647LL},
};

} // namespace

const ItemTypeName &ItemTypeOf(WORD type)
{
    for (const ItemTypeName &t : kTypes)
        if (t.type == type)
            return t;
    return kTypes[0];
}

bool ParseWholeNumber(const char *text, long long &value)
{
    if (!text || !*text)
        return false;
    errno = 0;
    char *end = nullptr;
    if (text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        // strtoull would take a sign and wrap; only hexadecimal digits count.
        for (const char *p = text + 2; *p; ++p)
            if (!std::isxdigit(static_cast<unsigned char>(*p)))
                return false;
        if (!text[2])
            return false;
        unsigned long long u = std::strtoull(text + 2, &end, 16);
        if (errno || u > static_cast<unsigned long long>(LLONG_MAX))
            return false;
        value = static_cast<long long>(u);
        return true;
    }
    value = std::strtoll(text, &end, 10);
    return errno == 0 && end && !*end;
}

bool ParseItemNumber(const char *text, WORD type, long long &value)
{
    const ItemTypeName &t = ItemTypeOf(type);
    return ParseWholeNumber(text, value) && value >= t.low && value <= t.high;
}

} // namespace brenna
