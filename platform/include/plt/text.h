// UTF-16 <-> UTF-8 conversion for the platform's own use (paths, stores, logs).
#pragma once

#include "win_base.h"

#include <string>

// UTF-8 form of a UTF-16 text; len < 0 means up to the terminating NUL. A null
// text gives "". Unpaired surrogates become U+FFFD.
std::string plt_ToUtf8(const WCHAR *text, int len = -1);
std::string plt_ToUtf8(const std::u16string &text);
// UTF-16 form of a UTF-8 text; invalid bytes become U+FFFD.
std::u16string plt_FromUtf8(const std::string &text);
