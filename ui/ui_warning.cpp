/*
 * Hands out and frees a sheet's warning texts; the returned pointer is the pair's own, so it is
 * invalid once the pair is freed.
 */
#include "ui_warning.h"

WCHAR *ui_GetWarningText(const WarningPair *pair, INT index, INT *error)
{
    if (index < 0 || index >= UI_WARNING_SLOTS) {
        if (error)
            *error = 1;
        return nullptr;
    }
    if (error)
        *error = 0;
    return pair ? pair->texts[index] : nullptr;
}

INT ui_FreeWarningPair(WarningPair **pair)
{
    if (!pair || !*pair)
        return 1;
    // The texts go first, as their pointers lie inside the pair's block.
    for (WCHAR *&text : (*pair)->texts) {
        if (text)
            GlobalFree((HGLOBAL)text);
        text = nullptr;
    }
    GlobalFree((HGLOBAL)*pair);
    *pair = nullptr;
    return 1;
}
