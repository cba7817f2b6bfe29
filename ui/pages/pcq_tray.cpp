// The tray list: the owner-drawn entry of the controls that list paper
// sources. Beside each tray's name it shows, in columns fitted to the
// control, the tray's paper size with its feed orientation (an icon and a
// text) and its media, as the device settings hold them.
#include "pages/pcq.h"

#include "pages/dvp_pages.h"

#include "controls/ctl_helpers.h"
#include "controls/ctl_list.h"
#include "engine/pge.h"

#include "itm.h"
#include "itm_ids.h"
#include "itm_option.h"
#include "utl.h"
#include "uut.h"

namespace {

INT CandidateSum(const INT *candidates, INT count, INT levels, INT level)
{
    INT sum = 0;
    for (INT column = 0; column < count; ++column)
        sum += candidates[column * levels + level];
    return sum;
}

INT TextLength(LPCWSTR text)
{
    INT length = 0;
    while (text[length])
        ++length;
    return length;
}

// The width of text on one line of the context, 0 when it cannot be measured.
INT MeasureLine(HDC dc, LPCWSTR text, INT length)
{
    RECT box = {0, 0, 0, 0};
    if (!DrawTextW(dc, text, length, &box, DT_NOPREFIX | DT_CALCRECT | DT_SINGLELINE))
        return 0;
    return box.right - box.left;
}

// The position of the last ch in text[begin, end), -1 for none.
INT LastOf(LPCWSTR text, INT begin, INT end, WCHAR ch)
{
    for (INT i = end - 1; i >= begin; --i)
        if (text[i] == ch)
            return i;
    return -1;
}

// Appends text[begin, end) to out as far as capacity allows, keeping it ended.
void AppendSpan(WCHAR *out, INT capacity, INT *written, LPCWSTR text, INT begin, INT end)
{
    for (INT i = begin; i < end && *written < capacity - 1; ++i)
        out[(*written)++] = text[i];
    out[*written] = 0;
}

// The text without its part from the last "(" on; with keepTail what follows
// the last ")" after that "(" is kept. Only a ")" after the "(" closes the
// part; without one the text ends at the "(".
INT CutParenthesised(LPCWSTR text, WCHAR *out, INT capacity, bool keepTail)
{
    if (!text || !out || capacity <= 0)
        return 0;
    const INT length = TextLength(text);
    const INT open = LastOf(text, 0, length, u'(');
    const INT close = keepTail && open >= 0 ? LastOf(text, open + 1, length, u')') : -1;
    INT written = 0;
    AppendSpan(out, capacity, &written, text, 0, open >= 0 ? open : length);
    if (close >= 0)
        AppendSpan(out, capacity, &written, text, close + 1, length);
    return 1;
}

// Room added to the columns and the paper text's place after its icon, at 96 dpi.
const INT kNameAddedOnCombo = 20;
const INT kPaperAdded = 14;
const INT kMediaAddedOnCombo = 16;
const INT kPaperTextAfterIcon = 14;

// Paper codes with a text of their own: no paper, and the custom size.
const INT kNoPaper = 273;
const INT kCustomSize = 275;
// Tray keys whose media column shows another setting, and that setting's
// value that keeps it hidden on the paper-source tab's combo.
const WORD kKeyAutomatic = 7;
const WORD kKeyManualA = 4;
const WORD kKeyManualB = 260;
const WORD kItemAutomaticMedia = 453;
const INT kAutomaticMediaHidden = 48;
// Controls with their own rule for the media column.
const DWORD kIdSourceCombo = 1016;
const DWORD kIdTrayOptionsSource = 1210;

// Widths of the options of one or more items: the longest, the shortest and their sum.
struct TextWidths {
    INT longest = 0, shortest = 0, total = 0, count = 0;
};

// The list of an item's options; null when the model has none.
OptionList *ItemOptions(MessageContext *context, WORD item)
{
    OptionList *list = pge_FindOptionList(context, item);
    if (!list &&
        pge_AcquireOptionList(context->window, utl_ResourceModule(), context->model, item, 0, nullptr, &list) != 0)
        return nullptr;
    return list;
}

// Adds the widths of an item's option texts, each cut at its last "(" with cut.
void MeasureOptions(MessageContext *context, HDC dc, WORD item, bool cut, TextWidths *widths)
{
    const OptionList *list = ItemOptions(context, item);
    for (INT i = 0; list && i < list->count; ++i) {
        const OptionEntry *entry = itm_GetOptionAt(list, i);
        if (!entry || !entry->text)
            continue;
        WCHAR text[PCQ_FITTED_TEXT_CHARS + 1] = {};
        if (cut)
            pcq_CutAtLastParen(entry->text, text, PCQ_FITTED_TEXT_CHARS + 1);
        else
            lstrcpynW(text, entry->text, PCQ_FITTED_TEXT_CHARS + 1);
        const INT width = MeasureLine(dc, text, TextLength(text));
        if (widths->count == 0 || width < widths->shortest)
            widths->shortest = width;
        if (width > widths->longest)
            widths->longest = width;
        widths->total += width;
        ++widths->count;
    }
}

INT Average(const TextWidths &widths)
{
    return widths.count ? widths.total / widths.count : 0;
}

INT AtLeastAtMost(INT value, INT least, INT most)
{
    const INT wider = value > least ? value : least;
    return wider < most ? wider : most;
}

// The four columns' widths (tray name, paper size, orientation, media) for a
// control width on the entry's context.
void LayOutColumns(MessageContext *context, HDC dc, INT width, bool combo, INT columns[4])
{
    TextWidths names, papers, orientations, media;
    MeasureOptions(context, dc, ITEM_PAPER_TRAY, false, &names);
    for (WORD k = 0; k < ITEM_TRAY_TABLE_ROWS; ++k) {
        MeasureOptions(context, dc, (WORD)(PCQ_FIRST_PAPER_ITEM + k), true, &papers);
        MeasureOptions(context, dc, (WORD)(PCQ_FIRST_MEDIA_ITEM + k), true, &media);
    }
    MeasureOptions(context, dc, PCQ_FIRST_ORIENTATION_ITEM, false, &orientations);
    const INT half = width / 2;
    const INT nameAdded = combo ? uut_ScaleByDeviceDpi(dc, kNameAddedOnCombo, LOGPIXELSX) : 0;
    const INT paperAdded = uut_ScaleByDeviceDpi(dc, kPaperAdded, LOGPIXELSX);
    const INT mediaAdded = combo ? uut_ScaleByDeviceDpi(dc, kMediaAddedOnCombo, LOGPIXELSX) : 0;
    // Candidates column after column: wide, medium, narrow.
    const INT candidates[12] = {
        AtLeastAtMost(names.longest, width / 4, half) + nameAdded,
        AtLeastAtMost(names.longest, width / 5, half) + nameAdded,
        AtLeastAtMost(Average(names), width / 6, half) + nameAdded,
        AtLeastAtMost(papers.longest, width / 4, half) + paperAdded,
        AtLeastAtMost(Average(papers), width / 6, half) + paperAdded,
        AtLeastAtMost(papers.shortest, width / 8, half) + paperAdded,
        orientations.longest < width / 6 ? orientations.longest : width / 6,
        0,
        0,
        AtLeastAtMost(media.longest, width / 4, half) + mediaAdded,
        AtLeastAtMost(Average(media), width / 6, half) + mediaAdded,
        AtLeastAtMost(media.shortest, width / 8, half) + mediaAdded,
    };
    pcq_FitColumns(width, candidates, 4, 3, columns);
}

// The current option text of an item, or null.
const WCHAR *CurrentText(MessageContext *context, WORD item)
{
    const WCHAR *text = nullptr;
    return pge_GetCurrentOption(context, item, &text) && text ? text : nullptr;
}

// The media column's text of a media setting: the custom name of a custom
// media value that has one, else its option text without its parenthesised part.
void MediaText(MessageContext *context, WORD item, WCHAR *out, INT capacity)
{
    out[0] = 0;
    INT value = 0;
    WORD nameItem = 0;
    if (ctl_ReadItemNumber(context->document, context->device, item, &value) && dvp_CustomMediaItem(value, &nameItem)) {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot = {};
        if (itm_GetValue(nameItem, context->document, context->device, &type, &size, &slot) == ITM_STATUS_OK &&
            type == ITEM_TYPE_STRING && slot.pointer) {
            // The name's field need not hold its end: it is read within its size.
            const WCHAR *name = static_cast<const WCHAR *>(slot.pointer);
            const INT most = static_cast<INT>(size / sizeof(WCHAR));
            INT length = 0;
            while (length < most && length < capacity - 1 && name[length])
                ++length;
            for (INT i = 0; i < length; ++i)
                out[i] = name[i];
            out[length] = 0;
            if (length > 0)
                return;
        }
    }
    if (const WCHAR *text = CurrentText(context, item))
        pcq_StripMediaParens(text, out, capacity);
}

// The entry's control, its client width limited to the entry's right edge
// (a combo box's face ends before its button), and whether it is a combo box.
INT EntryWidth(const DRAWITEMSTRUCT *draw)
{
    RECT client = {};
    if (!GetClientRect(draw->hwndItem, &client))
        client = draw->rcItem;
    const INT width = client.right - client.left;
    return draw->rcItem.right < width ? draw->rcItem.right : width;
}

// The entry's text read from its control into a new block (GlobalFree), or null.
WCHAR *ReadEntryText(const DRAWITEMSTRUCT *draw, INT index)
{
    const ListMessages &m = ctl_ListMessages[index == CTL_COMBOBOX ? CTL_COMBOBOX : CTL_LISTBOX];
    const LRESULT length = SendMessageW(draw->hwndItem, m.getTextLength, draw->itemID, 0);
    if (length < 0)
        return nullptr;
    auto *text = static_cast<WCHAR *>(GlobalAlloc(GPTR, (static_cast<size_t>(length) + 1) * sizeof(WCHAR)));
    if (text && SendMessageW(draw->hwndItem, m.getText, draw->itemID, reinterpret_cast<LPARAM>(text)) < 0) {
        GlobalFree(text);
        return nullptr;
    }
    return text;
}

}  // namespace

const ListSpec pcq_TrayListSpec = {CTL_LIST_SINGLE,         0,      0, 0, CTL_LIST_OWN_DRAW, nullptr,
                                   pcq_TrayListDrawHandler, nullptr};

INT pcq_TrayListDrawHandler(MessageContext *context, const ControlRow *row, const ListSpec *listing, INT index,
                            const DRAWITEMSTRUCT *draw)
{
    return ctl_DrawListEntry(context, row, listing, index, draw, pcq_DrawTrayEntry);
}

INT pcq_DrawTrayEntry(MessageContext *context, const ControlRow *row, const DRAWITEMSTRUCT *draw, INT index, INT x,
                      INT y)
{
    if (!context || !row || !draw || !draw->hDC || !draw->hwndItem)
        return 0;
    WCHAR *text = ReadEntryText(draw, index);
    if (!text)
        return 0;
    HDC dc = draw->hDC;
    HINSTANCE module = reinterpret_cast<HINSTANCE>(utl_ResourceModule());
    const INT width = EntryWidth(draw);
    INT columns[4] = {};
    LayOutColumns(context, dc, width, index == CTL_COMBOBOX, columns);
    PcqTrayColumns place = {x, y, columns[0], columns[0] + columns[1] + columns[2], width};
    pcq_DrawFittedText(dc, module, x, y, place.paper, text);
    const OptionEntry *entry = ctl_GetLineEntry(pge_GetContextWindow(context), row, text);
    GlobalFree(text);
    if (!entry)
        return 1;
    const OptionList *list = pge_GetCurrentOptionList(pge_GetContextWindow(context), row);
    const WORD key = static_cast<WORD>(itm_ReadIntValue(list ? list->valueType : ITEM_TYPE_WORD, &entry->value));
    WORD ids[5] = {};
    if (utl_GetModeSettingIds(key, ids))
        return pcq_DrawTrayDetails(context, dc, ids[0], ids[1], ids[2], &place);
    return pcq_DrawSourceDetails(context, dc, row->controlId, key, &place);
}

INT pcq_DrawTrayDetails(MessageContext *context, HDC dc, WORD paperItem, WORD orientItem, WORD mediaItem,
                        const PcqTrayColumns *place)
{
    if (!context || !dc || !place)
        return 0;
    HINSTANCE module = reinterpret_cast<HINSTANCE>(utl_ResourceModule());
    INT paper = 0, orient = 0;
    const bool hasPaper = ctl_ReadItemNumber(context->document, context->device, paperItem, &paper) != FALSE;
    ctl_ReadItemNumber(context->document, context->device, orientItem, &orient);
    const bool noPaper = hasPaper && paper == kNoPaper;
    if (!noPaper && module) {
        HICON icon = LoadIconW(module, MAKEINTRESOURCEW(orient == 1 ? PCQ_ICON_UPRIGHT : PCQ_ICON_TURNED));
        if (icon)
            DrawIcon(dc, place->paper, place->top, icon);
    }
    WCHAR line[PCQ_FITTED_TEXT_CHARS + 1] = {};
    if (const WCHAR *paperText = CurrentText(context, paperItem)) {
        if (hasPaper && paper == kCustomSize)
            pcq_CustomSizeText(paperText, line, PCQ_FITTED_TEXT_CHARS + 1);
        else
            pcq_CutAtLastParen(paperText, line, PCQ_FITTED_TEXT_CHARS + 1);
    }
    if (!noPaper) {
        if (const WCHAR *orientText = CurrentText(context, orientItem)) {
            INT length = TextLength(line);
            if (length > 0 && line[length - 1] != u' ' && length < PCQ_FITTED_TEXT_CHARS)
                line[length++] = u' ';
            AppendSpan(line, PCQ_FITTED_TEXT_CHARS + 1, &length, orientText, 0, TextLength(orientText));
        }
    }
    pcq_DrawFittedText(dc, module, place->paper + uut_ScaleByDeviceDpi(dc, kPaperTextAfterIcon, LOGPIXELSX), place->top,
                       place->media, line);
    WCHAR media[PCQ_FITTED_TEXT_CHARS + 1] = {};
    MediaText(context, mediaItem, media, PCQ_FITTED_TEXT_CHARS + 1);
    pcq_DrawFittedText(dc, module, place->media, place->top, place->right, media);
    return 1;
}

INT pcq_DrawSourceDetails(MessageContext *context, HDC dc, DWORD controlId, WORD trayKey, const PcqTrayColumns *place)
{
    if (!context || !dc || !place)
        return 0;
    WORD item = 0;
    if (trayKey == kKeyAutomatic && controlId != kIdTrayOptionsSource) {
        INT value = 0;
        if (controlId == kIdSourceCombo &&
            (!ctl_ReadItemNumber(context->document, context->device, kItemAutomaticMedia, &value) ||
             value == kAutomaticMediaHidden))
            return 1;
        item = kItemAutomaticMedia;
    } else if (trayKey == kKeyManualA || trayKey == kKeyManualB) {
        item = ITEM_MANUAL_SOURCE_KIND;
    }
    if (!item)
        return 1;
    WCHAR media[PCQ_FITTED_TEXT_CHARS + 1] = {};
    MediaText(context, item, media, PCQ_FITTED_TEXT_CHARS + 1);
    pcq_DrawFittedText(dc, reinterpret_cast<HINSTANCE>(utl_ResourceModule()), place->media, place->top, place->right,
                       media);
    return 1;
}

INT pcq_FitColumns(INT width, const INT *candidates, INT count, INT levels, INT *widths)
{
    if (!candidates || !widths || count <= 0 || levels <= 0)
        return 0;
    INT level = 0;
    while (level < levels && CandidateSum(candidates, count, levels, level) > width)
        ++level;
    if (level == levels) {
        // Not even the narrowest widths fit: all shrink in proportion.
        const INT sum = CandidateSum(candidates, count, levels, levels - 1);
        for (INT column = 0; column < count; ++column)
            widths[column] = sum > 0 ? MulDiv(candidates[column * levels + levels - 1], width, sum) : 0;
        return 1;
    }
    const INT sum = CandidateSum(candidates, count, levels, level);
    if (level == 0) {
        for (INT column = 0; column < count; ++column)
            widths[column] = sum > 0 ? MulDiv(candidates[column * levels], width, sum) : 0;
        return 1;
    }
    const INT wider = CandidateSum(candidates, count, levels, level - 1);
    for (INT column = 0; column < count; ++column) {
        const INT narrow = candidates[column * levels + level];
        const INT broad = candidates[column * levels + level - 1];
        widths[column] = narrow + (wider > sum ? MulDiv(broad - narrow, width - sum, wider - sum) : 0);
    }
    return 1;
}

INT pcq_DrawFittedText(HDC dc, HINSTANCE module, INT left, INT top, INT right, LPCWSTR text)
{
    if (!dc || !text)
        return 0;
    WCHAR ellipsis[PCQ_ELLIPSIS_CHARS + 1] = {};
    if (!module || LoadStringW(module, PCQ_ELLIPSIS_STRING, ellipsis, PCQ_ELLIPSIS_CHARS + 1) <= 0) {
        ellipsis[0] = ellipsis[1] = ellipsis[2] = u'.';
        ellipsis[3] = 0;
    }
    const INT ellipsisLength = TextLength(ellipsis);
    WCHAR line[PCQ_FITTED_TEXT_CHARS + PCQ_ELLIPSIS_CHARS + 1] = {};
    INT kept = TextLength(text);
    if (kept > PCQ_FITTED_TEXT_CHARS)
        kept = PCQ_FITTED_TEXT_CHARS;
    for (INT i = 0; i < kept; ++i)
        line[i] = text[i];
    INT length = kept;
    const INT space = right - left;
    // Shortening ends when no character of the text is left, even when the
    // ellipsis alone is still wider than the space.
    while (kept > 0 && MeasureLine(dc, line, length) > space) {
        --kept;
        for (INT i = 0; i < ellipsisLength; ++i)
            line[kept + i] = ellipsis[i];
        length = kept + ellipsisLength;
        line[length] = 0;
    }
    RECT box = {left, top, right, top + 0x7FFF};
    DrawTextW(dc, line, length, &box, DT_NOPREFIX | DT_SINGLELINE);
    return 1;
}

INT pcq_CutAtLastParen(LPCWSTR text, WCHAR *out, INT capacity)
{
    return CutParenthesised(text, out, capacity, false);
}

INT pcq_CustomSizeText(LPCWSTR text, WCHAR *out, INT capacity)
{
    if (!text || !out || capacity <= 0)
        return 0;
    const INT length = TextLength(text);
    INT open = -1;
    for (INT i = 0; i < length && open < 0; ++i)
        if (text[i] == u'(')
            open = i;
    const INT close = open >= 0 ? LastOf(text, open + 1, length, u')') : -1;
    // Without a "(" followed by a ")" the text is cut as any paper text.
    if (close < 0)
        return pcq_CutAtLastParen(text, out, capacity);
    INT written = 0;
    AppendSpan(out, capacity, &written, text, open + 1, close);
    return 1;
}

INT pcq_StripMediaParens(LPCWSTR text, WCHAR *out, INT capacity)
{
    return CutParenthesised(text, out, capacity, true);
}
