// UTF-16 <-> UTF-8 conversion for the platform's own use (paths, stores, logs).
#pragma once

#include "win_base.h"

#include <cstddef>
#include <string>

// UTF-8 form of a UTF-16 text; len < 0 means up to the terminating NUL. A null
// text gives "". Unpaired surrogates become U+FFFD.
std::string plt_ToUtf8(const WCHAR *text, int len = -1);
std::string plt_ToUtf8(const std::u16string &text);
// UTF-16 form of a UTF-8 text; invalid bytes become U+FFFD.
std::u16string plt_FromUtf8(const std::string &text);

// Appends the UTF-8 form of one code point.
void plt_AppendUtf8(std::string &out, char32_t cp);
// Appends the UTF-16 form of one code point (a surrogate pair above U+FFFF).
void plt_AppendUtf16(std::u16string &out, char32_t cp);
// Decodes the UTF-8 sequence at text[pos]; answers its length in bytes, or 0
// when it is cut off, malformed, a surrogate or above U+10FFFF.
size_t plt_DecodeUtf8(const std::string &text, size_t pos, char32_t &cp);
