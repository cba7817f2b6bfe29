/*
 * Turns the text of command-line settings into checked changes, and setting numbers back into
 * names for messages. A change passes three gates in turn: its shape, its id against the settings
 * map, and its value against the item's type. With a model session, the value is also held to the
 * choices that the model's feature lists. The parsers that take an error string fill it when they
 * answer false; nothing is printed here. A parsed text change points into its own string, so it
 * must stay in place while it is used.
 */
#include "item_number.h"

#include "ddd_session.h"
#include "itm.h"
#include "itm_ids.h"
#include "itm_option.h"

#include "plt/text.h"

#include <cctype>
#include <climits>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace brenna {

namespace {

// The first row doubles as the answer for an unknown type, so moving FLAG changes what such a type
// is held to. The bounds are long long so that a DWORD's 4294967295 and a LONG's negatives fit one
// table.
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

// An option's value (of an item type) as a number; false for a value that is not a number.
bool OptionNumber(const OptionValue *option, long long &number)
{
    if (!option->value)
        return false;
    const BYTE *b = static_cast<const BYTE *>(option->value);
    DWORD d = 0;
    switch (option->valueType) {
    case ITEM_TYPE_FLAG:
    case ITEM_TYPE_BYTE: number = b[0]; return true;
    case ITEM_TYPE_SHORT:
    case ITEM_TYPE_WORD:
    case ITEM_TYPE_LONG:
    case ITEM_TYPE_DWORD:
    case ITEM_TYPE_INT: break;
    default: return false;
    }
    // d starts at zero and only the item's own width is copied, so a WORD's upper half stays
    // clear. The bytes FF FF give 65535, which the SHORT case turns into -1 by its cast.
    std::memcpy(&d, b, option->valueType == ITEM_TYPE_SHORT || option->valueType == ITEM_TYPE_WORD ? 2 : 4);
    if (option->valueType == ITEM_TYPE_SHORT)
        number = static_cast<SHORT>(d);
    else if (option->valueType == ITEM_TYPE_LONG || option->valueType == ITEM_TYPE_INT)
        number = static_cast<INT>(d);
    else
        number = d;
    return true;
}

struct Choice {
    long long value;
    std::string name;
};

// The choices of an item's feature with their names; false when the item has
// no feature with choices or a choice is not a number.
bool ChoicesOf(ModelSession *session, WORD item, std::string &feature, std::vector<Choice> &choices,
               bool *range = nullptr)
{
    if (!session)
        return false;
    WORD kind = 0, error = 0;
    DWORD count = 0;
    const WCHAR *name = nullptr;
    FeatureRecord *record = nullptr;
    if (!ddd_GetFeatureInfo(session, item, &kind, &count, &name, &record, &error) || !record)
        return false;
    feature = name && name[0] ? plt_ToUtf8(name) : "item " + std::to_string(item);
    ddd_ReleaseRecord(record);
    if (range)
        *range = kind == ITM_CONTROL_RANGE;
    bool numbers = count > 0;
    // Options are numbered from 1. The first one that is not a number ends the loop, so choices
    // may be half filled and counts only when the answer is true.
    for (DWORD n = 1; numbers && n <= count; ++n) {
        OptionValue *option = nullptr;
        if (!ddd_GetOptionValue(session, item, (WORD)n, &option, &error) || !option)
            return false;
        Choice c;
        numbers = OptionNumber(option, c.value);
        c.name = option->name ? plt_ToUtf8(option->name) : "";
        choices.push_back(c);
        ddd_FreeOptionValue(&option);
    }
    return numbers;
}

// The one wording of an id that names no setting.
std::string NoSetting(long long id)
{
    return "there is no setting " + std::to_string(id) +
           (id > 0xFFFF ? " (setting ids run from 1 to 65535)" : " (no settings block has a place for it)");
}

struct ItemIdName {
    WORD item;
    const char *name;
};

// Generated from core/itm_ids.h at configure time.
const ItemIdName kItemIdNames[] = {
#include "item_names.inc"
};

} // namespace

const char *CatalogueItemName(WORD item)
{
    for (const ItemIdName &n : kItemIdNames)
        if (n.item == item)
            return n.name;
    return "";
}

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
    // strtoll and strtoull report overflow through errno and do not clear it on success, so an
    // older error would look like one here.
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
    // Base 10 is fixed, so "010" is ten and not octal eight. A signed "-0x10" also comes here and
    // fails, because reading stops at the x.
    value = std::strtoll(text, &end, 10);
    return errno == 0 && end && !*end;
}

// The bounds are on the value, not on its bit pattern: for a SHORT, 0xFFFF reads as 65535 and is
// refused, while -1 is taken.
bool ParseItemNumber(const char *text, WORD type, long long &value)
{
    const ItemTypeName &t = ItemTypeOf(type);
    return ParseWholeNumber(text, value) && value >= t.low && value <= t.high;
}

bool ParseItemId(const char *text, WORD &item, std::string &error)
{
    long long id = 0;
    if (!ParseWholeNumber(text, id) || id <= 0) {
        error = std::string("'") + text + "' is not an item id (1 to 65535, decimal or 0x hex)";
        return false;
    }
    // The size test must come before the cast: 65548 cut to 16 bits would be 12, another setting's
    // id.
    if (id > 0xFFFF || !itm_FindEntry(static_cast<WORD>(id), nullptr)) {
        error = NoSetting(id);
        return false;
    }
    item = static_cast<WORD>(id);
    return true;
}

bool ParseItemValue(WORD item, const char *text, ModelSession *session, ItemChange &change, std::string &error)
{
    const ItemMapEntry *entry = itm_FindEntry(item, nullptr);
    if (!entry) {
        error = NoSetting(item);
        return false;
    }
    change.item = item;
    change.type = entry->type;
    change.value.raw = 0;
    const std::string id = std::to_string(item);
    if (entry->type == ITEM_TYPE_LOGFONT) {
        error = "item " + id + " is a LOGFONT; set the items of its fields instead";
        return false;
    }
    if (entry->type == ITEM_TYPE_STRING) {
        change.text = plt_FromUtf8(text);
        // The field's size is in bytes, two to a character, and one character is kept for the
        // ending zero: a 64-byte field takes 31.
        DWORD most = itm_EntryFieldSize(entry) / 2 - 1;
        if (change.text.size() > most) {
            error = "the text is too long for item " + id + " (at most " + std::to_string(most) +
                    " UTF-16 characters)";
            return false;
        }
        // The slot points into change.text, so copying or moving the change, or altering its text,
        // can leave the pointer on the wrong buffer.
        change.value.pointer = change.text.data();
        return true;
    }
    const ItemTypeName &t = ItemTypeOf(entry->type);
    if (!ParseItemNumber(text, entry->type, change.number)) {
        error = std::string("'") + text + "' is not a " + t.name + " value for item " + id + " (" +
                std::to_string(t.low) + " to " + std::to_string(t.high) + ")";
        return false;
    }
    // A copy count outside 1 to the model's highest (what DC_COPIES answers) is refused.
    WORD most = session ? ddd_GetMaxCopies(session) : 0;
    if (item == ITEM_DM_COPIES && (change.number < 1 || (session && change.number > most))) {
        error = std::string("'") + text + "' is not a copy count for item " + id + " (1 to " +
                (session ? std::to_string(most) : std::string("the model's highest")) + ")";
        return false;
    }
    std::string feature;
    std::vector<Choice> choices;
    bool range = false;
    // With no session, no feature or a choice that is not a number, this check is skipped and the
    // earlier ones stand alone.
    if (ChoicesOf(session, item, feature, choices, &range)) {
        // A numeric range's two options are its limits, which the settings'
        // own checks hold a value to; a list's options are its choices.
        bool found = range;
        for (const Choice &c : choices)
            found = found || c.value == change.number;
        if (!found) {
            error = std::string("'") + text + "' is not a choice of " + feature + ":";
            for (size_t i = 0; i < choices.size(); ++i)
                error += (i ? ", " : " ") + std::to_string(choices[i].value) + " " + choices[i].name;
            return false;
        }
    }
    // The number in the item's width; a SHORT keeps its two's-complement bits.
    change.value.raw = static_cast<ULONGLONG>(change.number) & (entry->type == ITEM_TYPE_SHORT ? 0xFFFFu : 0xFFFFFFFFu);
    // For -2 the slot holds 0xFFFE in a SHORT item and 0xFFFFFFFE in a LONG one; change.number
    // keeps the signed value.
    return true;
}

bool ParseItemChange(const char *arg, ModelSession *session, ItemChange &change, std::string &error)
{
    // The split is at the first '=', so a text value may hold more of them.
    const char *eq = std::strchr(arg, '=');
    std::string id = eq ? std::string(arg, eq) : std::string();
    long long number = 0;
    if (!eq || !ParseWholeNumber(id.c_str(), number) || number <= 0) {
        error = std::string("'") + arg + "' is not ID=VALUE";
        return false;
    }
    WORD item = 0;
    return ParseItemId(id.c_str(), item, error) && ParseItemValue(item, eq + 1, session, change, error);
}

// An empty answer covers three cases alike: no choices to look in, no choice with this value, and
// a choice that has no name.
std::string ChoiceName(ModelSession *session, WORD item, long long value)
{
    std::string feature;
    std::vector<Choice> choices;
    if (!ChoicesOf(session, item, feature, choices))
        return "";
    for (const Choice &c : choices)
        if (c.value == value)
            return c.name;
    return "";
}

} // namespace brenna
