// Numbers for setting items on the command line: one parser and one table of
// type ranges, shared by every subcommand that takes ID=VALUE or a value.
#pragma once

#include <windows.h>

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

} // namespace brenna
