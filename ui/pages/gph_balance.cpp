// The colour-balance tab of the nested colour sheet: the balance switch, the
// channel, the three tone rows of the chosen channel, and the swatch that
// shows each row's level as a run of cells in the channel's colour.
#include "pages/gph.h"

#include "pages/bas_rows.h"

#include "controls/ctl.h"
#include "controls/ctl_edit.h"
#include "controls/ctl_helpers.h"
#include "controls/ctl_list.h"
#include "engine/pge.h"

#include "itm_ids.h"
#include "uut.h"

namespace {

// The cells of each row, from the first level on (hidden controls that only
// give the cells their places).
const INT kCells[GPH_SWATCH_ROWS][GPH_SWATCH_CELLS] = {
    {1242, 1241, 1240, 1239, 1238, 1237, 1236},
    {1249, 1248, 1247, 1246, 1245, 1244, 1243},
    {1256, 1255, 1254, 1253, 1252, 1251, 1250},
};

// The tone settings of each channel (0 black, 1 cyan, 2 magenta, 3 yellow) by row.
const WORD kChannelSettings[GPH_SWATCH_CHANNELS][GPH_SWATCH_ROWS] = {
    {401, 402, 403},
    {392, 393, 394},
    {395, 396, 397},
    {398, 399, 400},
};

// The colour of each channel's rows.
const COLORREF kChannelColours[GPH_SWATCH_CHANNELS][GPH_SWATCH_ROWS] = {
    {0x787878, 0x464646, 0x000000},
    {0xF9F9A4, 0xFFFF00, 0xCDCD30},
    {0xF9A4F9, 0xFF00FF, 0xCD1ECD},
    {0xA4F9F9, 0x00FFFF, 0x30CDCD},
};

// Black draws the frame of the swatch and of each cell; white fills the inside and the cells above
// a row's level.
const COLORREF kBlack = 0x000000;
const COLORREF kWhite = 0xFFFFFF;

// The tone rows show steps; their up-downs convert likewise.
const DecimalSpec kToneSteps = {0, 1};
const UINT kSignedRanges[] = {UUT_STR_DIGITS, UUT_STR_MINUS, 0};
const CharFilter kSignedFilter = {kSignedRanges, bas_WideDigitRanges, nullptr, nullptr, PGE_NONE};
// Tone values are signed numbers of up to two characters, where the adjustment values of the
// Graphics tab take four.
const EditSpec kToneEdit = {UUT_EDIT_NUMERIC | UUT_EDIT_SIGN_ALLOWED, 2, &kSignedFilter, &kToneSteps, 0xFF};
// The edit rows hand over the address of this pointer, one level more than the up-down rows, which
// pass &kToneSpin itself. Kind data travels as an untyped pointer, so the compiler would not
// notice the two being mixed up.
const EditSpec *const kToneEditPointer = &kToneEdit;
const SpinSpec kToneSpin = {1};

#define ITEMS(name, ...) const RowItem name[] = {__VA_ARGS__}
ITEMS(kBalanceOn, {GPH_ITEM_BALANCE_ON, 3});
ITEMS(kChannel, {ITEM_COLOR_CHANNEL, 3});
// The items of a tone row stand in channel order, because gph_SelectBalanceItem uses the channel
// number as the index: channel 2 picks 395 here. The order must match the columns of
// kChannelSettings, or the swatch would show another setting than the edit field.
ITEMS(kFirstRow, {401, 3}, {392, 3}, {395, 3}, {398, 3});
ITEMS(kSecondRow, {402, 3}, {393, 3}, {396, 3}, {399, 3});
ITEMS(kThirdRow, {403, 3}, {394, 3}, {397, 3}, {400, 3});
#undef ITEMS

#define N(a) (INT)(sizeof(a) / sizeof((a)[0]))
// The edit and the up-down of one tone row get the same items and the same handler, so both follow
// the channel to the same setting.
#define TONE(id, items, kind, data) {id, N(items), items, kind, gph_SelectBalanceItem, data, PGE_NONE, PGE_NONE, nullptr}

const ControlRow kBalanceRows[] = {
    {GPH_ID_BALANCE_ON, N(kBalanceOn), kBalanceOn, PGE_KIND_CHECK, nullptr, nullptr, 1227, 9000, nullptr},
    {1228, N(kChannel), kChannel, PGE_KIND_LIST, nullptr, &bas_PlainCombo, 2606, 9001, nullptr},
    TONE(2600, kFirstRow, PGE_KIND_EDIT, &kToneEditPointer),
    TONE(2601, kSecondRow, PGE_KIND_EDIT, &kToneEditPointer),
    TONE(2602, kThirdRow, PGE_KIND_EDIT, &kToneEditPointer),
    TONE(2603, kFirstRow, PGE_KIND_UPDOWN, &kToneSpin),
    TONE(2604, kSecondRow, PGE_KIND_UPDOWN, &kToneSpin),
    TONE(2605, kThirdRow, PGE_KIND_UPDOWN, &kToneSpin),
    {GPH_ID_SWATCH, 0, nullptr, PGE_KIND_NONE, gph_PaintColorSwatch, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {1260, N(kChannel), kChannel, PGE_KIND_TEXT, nullptr, &bas_StateText, PGE_NONE, PGE_NONE, nullptr},
    {1261, N(kChannel), kChannel, PGE_KIND_TEXT, nullptr, &bas_StateText, PGE_NONE, PGE_NONE, nullptr},
    {1262, N(kChannel), kChannel, PGE_KIND_TEXT, nullptr, &bas_StateText, PGE_NONE, PGE_NONE, nullptr},
};
static_assert(N(kBalanceRows) == 12, "the colour-balance tab's rows as its page table entry counts them");
#undef TONE

// Pairs of a control and its help topic, closed by a pair of zeros. A list and its label share a
// topic, as 2606 and 1228 do with 9001.
const INT kBalanceHelp[] = {1227, 9000, 2606, 9001, 1228, 9001, 1090, 1540, 0, 0};

// Fills a rectangle with one colour.
void Fill(HDC dc, const RECT &place, COLORREF colour)
{
    HBRUSH brush = CreateSolidBrush(colour);
    if (!brush)
        return;
    // FillRect leaves out the right and bottom edges, so a rectangle from GetClientRect is filled
    // exactly and an inset of 1 on each side leaves a frame one pixel wide.
    FillRect(dc, &place, brush);
    DeleteObject(brush);
}

// A cell's place in the swatch's client area; false when the cell is missing.
bool CellPlace(HWND page, HWND swatch, INT id, RECT *place)
{
    HWND cell = GetDlgItem(page, id);
    if (!cell)
        return false;
    RECT cellRect = {}, swatchRect = {};
    // Both rectangles are in screen coordinates, and this works for hidden windows too. The
    // difference is the place within the swatch: a cell at screen x 110 in a swatch at 100 starts
    // at 10.
    GetWindowRect(cell, &cellRect);
    GetWindowRect(swatch, &swatchRect);
    *place = RECT{cellRect.left - swatchRect.left, cellRect.top - swatchRect.top, cellRect.right - swatchRect.left,
                  cellRect.bottom - swatchRect.top};
    return true;
}

// Paints the swatch into target: off screen first, then copied in one piece.
void PaintSwatch(HWND page, HWND swatch, HDC target, const INT levels[GPH_SWATCH_ROWS], INT channel)
{
    RECT client = {};
    GetClientRect(swatch, &client);
    INT width = client.right - client.left, height = client.bottom - client.top;
    if (width <= 0 || height <= 0)
        return;
    HDC memory = CreateCompatibleDC(target);
    // The bitmap is made to match target, not memory: a new memory DC holds a monochrome bitmap,
    // and one made to match it would lose the channel colours.
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(target, width, height) : nullptr;
    // A null bitmap stands for either failure, so only the DC may be left to delete here.
    if (!bitmap) {
        if (memory)
            DeleteDC(memory);
        return;
    }
    HGDIOBJ old = SelectObject(memory, bitmap);
    // Black over the whole area, then white one pixel further in, leaves the black frame of the
    // swatch. The cells below are framed the same way.
    Fill(memory, client, kBlack);
    RECT inside = {client.left + 1, client.top + 1, client.right - 1, client.bottom - 1};
    Fill(memory, inside, kWhite);
    for (INT r = 0; r < GPH_SWATCH_ROWS; ++r)
        for (INT c = 0; c < GPH_SWATCH_CELLS; ++c) {
            RECT place = {};
            if (!CellPlace(page, swatch, kCells[r][c], &place))
                continue;
            Fill(memory, place, kBlack);
            RECT colour = {place.left + 1, place.top + 1, place.right - 1, place.bottom - 1};
            // With level 3 the cells at c 0, 1 and 2 are coloured and the other four stay white;
            // level 0 leaves the whole row white.
            Fill(memory, colour, c < levels[r] ? kChannelColours[channel][r] : kWhite);
        }
    BitBlt(target, 0, 0, width, height, memory, 0, 0, SRCCOPY);
    // The old bitmap goes back first, because a bitmap still selected into a DC must not be
    // deleted.
    SelectObject(memory, old);
    DeleteObject(bitmap);
    DeleteDC(memory);
}

}  // namespace

PageDescriptor gph_ColorBalancePage = {kBalanceRows, (WORD)N(kBalanceRows), 8888, kBalanceHelp, nullptr, 0};

INT_PTR CALLBACK gph_ColorBalanceDlgProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return gph_RunColourTab(window, message, wParam, lParam, GPH_PAGE_COLOR_BALANCE);
}

// Each row has its own byte of the value: row 0 uses bits 0 to 6, row 1 bits 8 to 14, row 2 bits
// 16 to 22. The search runs upwards, so the lowest set bit decides: 0x0400 in row 1 has bit 10 set
// and gives level 3.
INT gph_SwatchLevel(DWORD value, INT row)
{
    // The range check also keeps the shift below within the 32 bits of the value.
    if (row < 0 || row >= GPH_SWATCH_ROWS)
        return 0;
    for (INT level = 1; level <= GPH_SWATCH_CELLS; ++level)
        if (value & (1u << (8 * row + level - 1)))
            return level;
    return 0;
}

// Points a tone row at the setting of the current channel before the default handler runs, so that
// the default handler works on that setting. This happens in the show pass only; other messages go
// straight through and use the index chosen last.
INT_PTR gph_SelectBalanceItem(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                              const ControlRow *row, const void *kindData)
{
    if (row && ctl_IsShowPass(message, lParam)) {
        INT on = 0, channel = 0;
        if (!gph_ReadSetting(context, GPH_ITEM_BALANCE_ON, &on) ||
            !gph_ReadSetting(context, ITEM_COLOR_CHANNEL, &channel))
            return 1;
        HWND page = pge_GetContextWindow(context);
        // The channel is checked against the row's items before it serves as an index; outside
        // that range the row keeps the item it had.
        if (channel >= 0 && channel < row->itemCount && pge_SetCurrentIndex(page, row, channel)) {
            // The tone setting shown is as free as the channel is.
            SHORT code = 0;
            INT extra = 0;
            if (pge_GetItemState(page, ITEM_COLOR_CHANNEL, &code, &extra))
                pge_SetItemState(page, row->items[channel].item, code);
        }
    }
    return bas_RunDefault(context, message, wParam, lParam, row, kindData);
}

// Draws on three occasions: WM_PAINT, WM_DRAWITEM and the show pass, which repaints after a
// setting has changed. Everything else goes to the default handler.
INT_PTR gph_PaintColorSwatch(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                             const ControlRow *row, const void *kindData)
{
    (void)wParam;
    // The swatch is a static the dialog draws: it asks with WM_DRAWITEM when it paints itself.
    const DRAWITEMSTRUCT *draw = message == WM_DRAWITEM ? (const DRAWITEMSTRUCT *)lParam : nullptr;
    if (message != WM_PAINT && !draw && !ctl_IsShowPass(message, lParam))
        return bas_RunDefault(context, message, wParam, lParam, row, kindData);
    HWND page = pge_GetContextWindow(context);
    HWND swatch = page ? GetDlgItem(page, GPH_ID_SWATCH) : nullptr;
    if (!swatch)
        return 0;
    INT on = 0, channel = 0;
    // A missing or disabled check box skips both reads, so on stays 0 and the swatch is drawn
    // empty.
    HWND check = GetDlgItem(page, GPH_ID_BALANCE_ON);
    // With its check box disabled the balance counts as off.
    if (check && IsWindowEnabled(check) &&
        (!gph_ReadSetting(context, GPH_ITEM_BALANCE_ON, &on) ||
         !gph_ReadSetting(context, ITEM_COLOR_CHANNEL, &channel)))
        return 1;
    INT levels[GPH_SWATCH_ROWS] = {0, 0, 0};
    // The channel test guards the lookups in kChannelSettings and kChannelColours, which have four
    // channels each.
    bool shown = pge_IsEditable(context) && on != 0 && channel >= 0 && channel < GPH_SWATCH_CHANNELS;
    for (INT r = 0; shown && r < GPH_SWATCH_ROWS; ++r) {
        INT value = 0;
        // A failed read leaves before a DC is taken, so there is nothing to release on this path.
        if (!gph_ReadSetting(context, kChannelSettings[channel][r], &value))
            return 1;
        levels[r] = gph_SwatchLevel((DWORD)value, r);
    }
    // The levels are all 0 now, so no cell takes a channel colour; channel 0 just keeps the number
    // passed on within the tables.
    if (!shown)
        channel = 0;
    // The DC of a WM_DRAWITEM belongs to the sender and must not be released here; one from GetDC
    // must be, which is why the release below asks for draw again.
    HDC target = draw ? draw->hDC : GetDC(swatch);
    if (!target)
        return 0;
    PaintSwatch(page, swatch, target, levels, channel);
    if (!draw)
        ReleaseDC(swatch, target);
    return 0;
}
