// Font families for font combo boxes and the lookup of a stamp font: by its
// installed face, through the model's font table, or the default face.
#include "controls/ctl_helpers.h"

#include "ddd.h"
#include "engine/pge.h"
#include "itm.h"
#include "utl.h"

namespace {

// Builds the list of TrueType families and model font names for font combo boxes, and finds the
// font table entry that serves a stamp font. The list grows through AddFamily, which GDI calls for
// each family, and then takes the model's names into one slot buffer; a failure on the way frees
// everything built so far. The lookup tries the stored face name first, then translates it through
// the model's font records and ctl_LocalizeFontName, and ends at the default face. Entries it
// returns point into the caller's table, while a family list belongs to the caller until
// uut_FreeFontList.
static_assert(sizeof(LOGFONTW) == 92, "LOGFONTW as the settings hold it");

// Bytes of a device font's metrics block that give its character set and its
// pitch and family (the same layout the graphics module reads).
const DWORD kMetricsCharSet = 25;
// The higher of the two offsets, so one size check against it covers both bytes.
const DWORD kMetricsPitchAndFamily = 30;
// A character set byte the model uses for "any"; read as ANSI_CHARSET.
const BYTE kModelAnyCharSet = 0xC8;

// State of the family enumeration.
struct FamilyWalk {
    FontFamilyList *list;
    // Address of the link to fill next. It starts at the list's first pointer, so appending to an
    // empty list needs no special case.
    FontFamilyNode **tail;
    // Cleared on an allocation failure, because stopping the enumeration alone would not tell the
    // builder that the list is incomplete.
    BOOL ok;
};

// A new copy of a text (GlobalAlloc), or null.
WCHAR *CopyText(const WCHAR *text)
{
    size_t bytes = ((size_t)lstrlenW(text) + 1) * sizeof(WCHAR);
    WCHAR *copy = (WCHAR *)GlobalAlloc(GPTR, bytes);
    if (copy)
        CopyMemory(copy, text, bytes);
    return copy;
}

// Appends a node for each TrueType family; an allocation failure stops the walk.
int CALLBACK AddFamily(const LOGFONTW *font, const TEXTMETRICW *metrics, DWORD fontType, LPARAM data)
{
    (void)metrics;
    FamilyWalk *walk = (FamilyWalk *)data;
    // Answering 1 skips a raster or vector font and lets the enumeration go on.
    if (!font || !(fontType & TRUETYPE_FONTTYPE))
        return 1;
    // GPTR zeroes the node, so its next pointer already ends the list once it is linked. The node
    // is linked only after all three allocations succeeded.
    FontFamilyNode *node = (FontFamilyNode *)GlobalAlloc(GPTR, sizeof(FontFamilyNode));
    LOGFONTW *copy = (LOGFONTW *)GlobalAlloc(GPTR, sizeof(LOGFONTW));
    WCHAR face[LF_FACESIZE];
    lstrcpynW(face, font->lfFaceName, LF_FACESIZE);
    WCHAR *name = CopyText(face);
    if (!node || !copy || !name) {
        GlobalFree(node);
        GlobalFree(copy);
        GlobalFree(name);
        walk->ok = FALSE;
        return 0;
    }
    *copy = *font;
    // With width 0 GDI picks the width that suits whatever height is set later.
    copy->lfWidth = 0;
    node->faceName = name;
    node->font = copy;
    *walk->tail = node;
    walk->tail = &node->next;
    ++walk->list->count;
    return 1;
}

// Whether the two names agree within CTL_FONT_NAME_CHARS - 1 characters.
BOOL SameFontName(const WCHAR *a, const WCHAR *b)
{
    // A slot keeps at most 31 characters, so the comparison stops there. A 40-character name thus
    // still equals its own shortened copy, which a full comparison would call different.
    for (int i = 0; i < CTL_FONT_NAME_CHARS - 1; ++i) {
        if (a[i] != b[i])
            return FALSE;
        if (!a[i])
            return TRUE;
    }
    return TRUE;
}

// The model's alias of a font record: its family name when it names another
// face than the record itself, else none.
const WCHAR *FontAlias(const FontRecord *font)
{
    // Null sends ctl_LocalizeFontName to its resource mapping instead of the alias.
    if (!font->familyName || !font->familyName[0] || !font->name || lstrcmpW(font->familyName, font->name) == 0)
        return nullptr;
    return font->familyName;
}

}  // namespace

FontFamilyList *ctl_BuildFontFamilyList(ModelSession *model)
{
    if (!model)
        return nullptr;
    FontFamilyList *list = (FontFamilyList *)GlobalAlloc(GPTR, sizeof(FontFamilyList));
    if (!list)
        return nullptr;
    FamilyWalk walk = {list, &list->first, TRUE};
    HWND desktop = GetDesktopWindow();
    HDC dc = GetDC(desktop);
    if (!dc) {
        uut_FreeFontList(list);
        return nullptr;
    }
    // A null family name makes GDI report one font for each family, not every style and size.
    EnumFontFamiliesW(dc, nullptr, AddFamily, (LPARAM)&walk);
    ReleaseDC(desktop, dc);
    if (!walk.ok) {
        uut_FreeFontList(list);
        return nullptr;
    }

    WORD records = ddd_GetRecordCount(model->mainFile, DDD_T_FONT);
    if (records) {
        // One slot per record is the upper bound, as skipped names only lower the need. Unused
        // slots stay zeroed at the end, so modelSlots tells the room and not the number of names.
        list->modelNames = (WCHAR *)GlobalAlloc(GPTR, (size_t)records * CTL_FONT_NAME_CHARS * sizeof(WCHAR));
        if (!list->modelNames) {
            uut_FreeFontList(list);
            return nullptr;
        }
        list->modelSlots = records;
    }
    const WCHAR *previous = TEXT("");
    INT stored = 0;
    for (WORD n = 1; n <= records; ++n) {
        void *record = nullptr;
        if (ddd_LoadRecordByIndex(DDD_BRIEF, model->mainFile, model->linkedFile, DDD_T_FONT, n, &record) !=
                DDD_OK ||
            !record) {
            ddd_ReleaseRecord(record);
            uut_FreeFontList(list);
            return nullptr;
        }
        const WCHAR *name = ((const FontRecord *)record)->name;
        WCHAR *slot = list->modelNames + (size_t)stored * CTL_FONT_NAME_CHARS;
        // Only neighbours are merged: records A, A, B, A store A, B, A.
        if (name && !SameFontName(name, previous)) {
            lstrcpynW(slot, name, CTL_FONT_NAME_CHARS);
            // Points at the slot and not at the record's name, which must not be used after the
            // record is released below.
            previous = slot;
            ++stored;
            ++list->count;
        }
        ddd_ReleaseRecord(record);
    }
    return list;
}

void uut_FreeFontList(FontFamilyList *list)
{
    if (!list)
        return;
    for (FontFamilyNode *node = list->first; node;) {
        // Read before the node is freed.
        FontFamilyNode *next = node->next;
        GlobalFree(node->faceName);
        GlobalFree(node->font);
        GlobalFree(node);
        node = next;
    }
    GlobalFree(list->modelNames);
    GlobalFree(list);
}

// The status separates an empty table from a missing name; ctl_ResolveFontEntry goes on to its
// substitutes only for the latter. The name must match in case too.
LOGFONTW *ctl_FindFontEntry(FontTable *table, LPCWSTR faceName, INT *status)
{
    INT dummy = 0;
    if (!status)
        status = &dummy;
    if (!table || !faceName) {
        *status = CTL_FIND_BAD_ARGUMENT;
        return nullptr;
    }
    if (table->count <= 0 || !table->fonts) {
        *status = CTL_FIND_NO_ENTRIES;
        return nullptr;
    }
    for (INT i = 0; i < table->count; ++i) {
        WCHAR face[LF_FACESIZE];
        // The bounded copy guarantees a terminator even if the face fills its whole array.
        lstrcpynW(face, table->fonts[i].lfFaceName, LF_FACESIZE);
        if (lstrcmpW(face, faceName) == 0) {
            *status = CTL_FIND_FOUND;
            return &table->fonts[i];
        }
    }
    *status = CTL_FIND_NOT_FOUND;
    return nullptr;
}

// The answer is 0 only without a buffer. A 1 does not promise a name: when the resource string
// cannot be loaded the buffer can stay empty, so callers test its first character.
DWORD ctl_LocalizeFontName(HMODULE resources, LPWSTR name, LPCWSTR modelName, LPCWSTR alias)
{
    if (!name)
        return 0;
    name[0] = 0;
    if (alias) {
        lstrcpynW(name, alias, CTL_FONT_NAME_CHARS);
        return 1;
    }
    WCHAR model[CTL_FONT_NAME_CHARS] = {};
    if (modelName)
        lstrcpynW(model, modelName, CTL_FONT_NAME_CHARS);
    struct Mapping {
        UINT known, face;
    };
    const Mapping kMappings[] = {{CTL_IDS_FONT_NAME_A, CTL_IDS_FONT_ALIAS_A}, {CTL_IDS_FONT_NAME_B, CTL_IDS_FONT_ALIAS_B}};
    UINT face = CTL_IDS_DEFAULT_FACE;
    for (const Mapping &m : kMappings) {
        WCHAR known[CTL_FONT_NAME_CHARS] = {};
        // The length test keeps a string that failed to load from matching a missing model name,
        // as both would be empty.
        if (LoadStringW((HINSTANCE)resources, m.known, known, CTL_FONT_NAME_CHARS) > 0 && lstrcmpW(known, model) == 0) {
            face = m.face;
            break;
        }
    }
    LoadStringW((HINSTANCE)resources, face, name, CTL_FONT_NAME_CHARS);
    return 1;
}

LOGFONTW *ctl_ResolveFontEntry(HWND page, FontTable *table, WORD item, INT *kind, BYTE *charSet,
                               BYTE *pitchAndFamily)
{
    INT ignored = 0;
    if (!kind)
        kind = &ignored;
    *kind = CTL_FONT_NONE;
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (!table || !pge_GetCurrentSettings(page, &document, &device))
        return nullptr;
    // For a string item the typed value carries the address of the text, hence the cast.
    const WCHAR *value = (const WCHAR *)(ULONG_PTR)itm_GetTypedValue(document, device, item, ITEM_TYPE_STRING);
    if (!value)
        return nullptr;
    INT status = 0;
    LOGFONTW *entry = ctl_FindFontEntry(table, value, &status);
    if (entry) {
        *kind = CTL_FONT_BY_NAME;
        return entry;
    }
    // With no entries in the table no substitute face could be found either.
    if (status != CTL_FIND_NOT_FOUND)
        return nullptr;

    HMODULE resources = utl_ResourceModule();
    WCHAR wanted[CTL_FONT_NAME_CHARS] = {};
    INT found = CTL_FONT_DEFAULT;
    ModelSession *model = table->model;
    WORD records = model ? ddd_GetRecordCount(model->mainFile, DDD_T_FONT) : 0;
    for (WORD n = 1; n <= records && found == CTL_FONT_DEFAULT; ++n) {
        void *record = nullptr;
        if (ddd_LoadRecordByIndex(DDD_FULL, model->mainFile, model->linkedFile, DDD_T_FONT, n, &record) != DDD_OK ||
            !record) {
            ddd_ReleaseRecord(record);
            // Unlike in the list builder, an unreadable record is passed over, since a later one
            // may still match.
            continue;
        }
        const FontRecord *font = (const FontRecord *)record;
        if (font->name && lstrcmpW(font->name, value) == 0) {
            ctl_LocalizeFontName(resources, wanted, font->name, FontAlias(font));
            DWORD size = 0;
            const BYTE *metrics = ddd_GetFontMetrics(record, &size);
            // Metrics that are too short leave both outputs untouched, yet the font still counts
            // as known to the model.
            if (metrics && size > kMetricsPitchAndFamily) {
                BYTE set = metrics[kMetricsCharSet];
                BYTE pitch = metrics[kMetricsPitchAndFamily];
                if (charSet)
                    *charSet = set == kModelAnyCharSet ? 0 : set;
                // Keeps the family in the high four bits and turns the pitch bit 0 or 1 into
                // FIXED_PITCH (1) or VARIABLE_PITCH (2): 0x36 becomes 0x30, then 0x31; 0x37
                // becomes 0x31, then 0x32.
                if (pitchAndFamily)
                    *pitchAndFamily = (BYTE)(((pitch & 0xF0) | (pitch & 0x01)) + 1);
            }
            found = CTL_FONT_BY_MODEL;
        }
        ddd_ReleaseRecord(record);
    }
    if (found == CTL_FONT_DEFAULT)
        LoadStringW((HINSTANCE)resources, CTL_IDS_DEFAULT_FACE, wanted, CTL_FONT_NAME_CHARS);

    entry = wanted[0] ? ctl_FindFontEntry(table, wanted, &status) : nullptr;
    if (entry) {
        *kind = found;
        return entry;
    }
    // Reached when the substitute face is not in the table; kind stays CTL_FONT_NONE if the
    // default face is missing as well.
    WCHAR fallback[CTL_FONT_NAME_CHARS] = {};
    if (LoadStringW((HINSTANCE)resources, CTL_IDS_DEFAULT_FACE, fallback, CTL_FONT_NAME_CHARS) > 0)
        entry = ctl_FindFontEntry(table, fallback, &status);
    if (entry)
        *kind = CTL_FONT_FALLBACK;
    return entry;
}
