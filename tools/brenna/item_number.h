// Numbers and changes of setting items on the command line: one parser of
// "ID=VALUE" and of item values, one table of type ranges and one wording for
// each error, shared by every subcommand that takes them.
#pragma once

#include <windows.h>

#include "itm.h"

#include <string>

struct ModelSession;

namespace brenna {

struct ItemTypeName {
    WORD type;
    const char *name;
    long long low, high;  // range of a number of this type
};

// Name and range of an item type (the first row for an unknown type).
const ItemTypeName &ItemTypeOf(WORD type);

// A whole number: decimal with an optional sign, or hexadecimal digits after
// "0x"; false for anything else, including a value that does not fit 64 bits.
bool ParseWholeNumber(const char *text, long long &value);

// A whole number that fits an item of the given number type; false otherwise.
bool ParseItemNumber(const char *text, WORD type, long long &value);

// One change of a setting: the item, its type and the value in a ValueSlot
// (a number in its bytes, or a text that points into text).
struct ItemChange {
    WORD item = 0;
    WORD type = 0;
    ValueSlot value = {0};
    long long number = 0;
    std::u16string text;
};

// An item id (1 to 65535, decimal or 0x hex) that has a place in a settings
// block; false with the error line otherwise.
bool ParseItemId(const char *text, WORD &item, std::string &error);

// The value of an item from its text: a text for text items, else a number
// that fits the item's type and, with a session and an item whose feature
// lists choices, is one of them. False with the error line otherwise.
bool ParseItemValue(WORD item, const char *text, ModelSession *session, ItemChange &change, std::string &error);

// "ID=VALUE" as ParseItemId and ParseItemValue take them.
bool ParseItemChange(const char *arg, ModelSession *session, ItemChange &change, std::string &error);

// The item's name in the catalogue of item names (core/itm_ids.h, "dm copies"
// for 12), or "" for an id it does not name.
const char *CatalogueItemName(WORD item);

// The name of the choice of an item's feature that has this value, or "".
std::string ChoiceName(ModelSession *session, WORD item, long long value);

} // namespace brenna
