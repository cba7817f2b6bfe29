// UTF-16 helpers for tests: build WCHAR strings from UTF-8 and back, and print them.
#pragma once

#include <windows.h>

#include <ostream>
#include <string>

namespace brtest {

std::u16string W(const std::string &utf8);
std::string U8(const WCHAR *text);
std::string U8(const std::u16string &text);

} // namespace brtest
