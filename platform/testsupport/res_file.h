// Resource files for tests: little-endian byte writers and the "BRSC" file
// of a data module, built byte by byte so that tests check the reader.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace brtest {

typedef std::vector<BYTE> Bytes;

// Appends a little-endian WORD or DWORD.
void Put16(Bytes &b, WORD v);
void Put32(Bytes &b, DWORD v);

// One resource of a file: type and name ids, language and its bytes.
struct ResEntry {
    WORD type, name, language;
    Bytes data;
};

// A resource file: "BRSC", version 1, count, 16-byte entries, then the data.
Bytes ResourceFile(const std::vector<ResEntry> &list);

// A string block: sixteen counted strings; strings[i] is string (block - 1) * 16 + i.
Bytes StringBlock(const std::vector<std::u16string> &strings);
// A resource file holding one string (its RT_STRING block, language neutral).
Bytes StringFile(UINT id, const std::u16string &text);

} // namespace brtest
