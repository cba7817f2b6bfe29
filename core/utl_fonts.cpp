// The list of the system's TrueType face names, gathered by font enumeration
// for the font-substitution settings of the user interface.
#include "utl.h"

#include <cstring>

// Enumerates the faces of each TrueType family; other families are passed over.
int CALLBACK utl_EnumFontFamilyProc(const LOGFONTW *font, const TEXTMETRICW *metrics, DWORD fontType, LPARAM list)
{
    FontFaceList *faces = reinterpret_cast<FontFaceList *>(list);
    if (!faces || !font)
        return 0;
    if (!(fontType & TRUETYPE_FONTTYPE))
        return faces->goOn ? 1 : 0;
    EnumFontFamiliesW(faces->dc, font->lfFaceName, utl_AddFontFace, list);
    return faces->goOn ? 1 : 0;
}

// Appends a TrueType face's full name unless it is listed (case counts).
int CALLBACK utl_AddFontFace(const LOGFONTW *font, const TEXTMETRICW *metrics, DWORD fontType, LPARAM list)
{
    FontFaceList *faces = reinterpret_cast<FontFaceList *>(list);
    if (!faces || !font)
        return 0;
    if (!(fontType & TRUETYPE_FONTTYPE))
        return 1;
    const ENUMLOGFONTW *face = reinterpret_cast<const ENUMLOGFONTW *>(font);
    WCHAR name[LF_FULLFACESIZE];
    lstrcpynW(name, face->elfFullName, LF_FULLFACESIZE);
    FontFaceNode **tail = &faces->head;
    for (; *tail; tail = &(*tail)->next)
        if (lstrcmpW((*tail)->name, name) == 0)
            return 1;
    size_t bytes = ((size_t)lstrlenW(name) + 1) * sizeof(WCHAR);
    FontFaceNode *node = static_cast<FontFaceNode *>(GlobalAlloc(GPTR, sizeof(FontFaceNode)));
    LPWSTR copy = static_cast<LPWSTR>(GlobalAlloc(GPTR, bytes));
    if (!node || !copy) {
        GlobalFree(node);
        GlobalFree(copy);
        faces->goOn = 0;
        return 0;
    }
    std::memcpy(copy, name, bytes);
    node->name = copy;
    *tail = node;
    ++faces->count;
    faces->totalBytes += (DWORD)bytes;
    return 1;
}

// Frees the owner's list and clears its pointer.
void utl_FreeFontList(FontFaceList **owner)
{
    if (!owner || !*owner)
        return;
    FontFaceList *faces = *owner;
    for (FontFaceNode *node = faces->head; node;) {
        FontFaceNode *next = node->next;
        GlobalFree(node->name);
        GlobalFree(node);
        node = next;
    }
    GlobalFree(faces->derived[0]);
    GlobalFree(faces->derived[1]);
    GlobalFree(faces);
    *owner = nullptr;
}
