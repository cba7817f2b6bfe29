// The reader of dialog templates (DLGTEMPLATE and DLGTEMPLATEEX layouts) into
// a checked description: every count and text lies inside the data, or the
// template is refused with the reason.
#pragma once

#include "windows.h"

#include <string>
#include <vector>

// A name or number of a template field: a text, an ordinal, or nothing.
struct UsrSzOrOrd {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::u16string text;
};

struct UsrTemplateItem {
    DWORD style = 0, exStyle = 0, helpId = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    DWORD id = 0;
    UsrSzOrOrd cls, title;
    std::vector<BYTE> creation;  // the creation data, its size word first
};

struct UsrTemplate {
    bool extended = false;
    DWORD style = 0, exStyle = 0, helpId = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    UsrSzOrOrd menu, cls;
    std::u16string title;
    bool hasFont = false;
    WORD pointSize = 0, weight = 0;
    BYTE italic = 0, charset = 0;
    std::u16string face;
    std::vector<UsrTemplateItem> items;
};

// Reads size bytes of a template; false with the reason for a damaged one.
bool user_ReadTemplate(const BYTE *data, size_t size, UsrTemplate *out, std::string *why);
// The class name of a template's control class ordinal (0x80 "Button" ... 0x85
// "ComboBox"); empty for another ordinal.
std::u16string user_OrdinalClass(WORD ordinal);
