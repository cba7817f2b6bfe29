// Filling list and combo boxes: the options of one item or one line per item,
// the item data of each entry (state and toggle icons of the image cache,
// swatch colours), the selection and the top line kept across a rebuild.
#include "controls/ctl_list.h"

#include "controls/ctl_edit.h"

#include "engine/pge.h"
#include "engine/pge_values.h"

#include "itm_ids.h"
#include "itm_option.h"
#include "utl.h"
#include "uut.h"

#include <cstring>

namespace {

// The icons of list entries, loaded for the time a page with lists is active.
const INT kCachedIcons[] = {CTL_ICON_CONFLICT, CTL_ICON_QUESTION, CTL_ICON_OFF, CTL_ICON_ON};
// Control-data list of the image cache; the icons are keyed by their id with
// no window, so that no control's record of the page can take their place.
const INT kImageList = 2;

// Value of the stamp's colour choice that stands for its own colour.
const LONGLONG kOwnColourChoice = 8;

// Null when there is no page, no row or no such control on the page. ctl_FillList tests for that
// before it calls FillSingle or FillMulti, so both of them use the handle without testing it
// again.
HWND RowControl(MessageContext *context, const ControlRow *row)
{
    HWND page = pge_GetContextWindow(context);
    return page && row ? GetDlgItem(page, static_cast<INT>(row->controlId)) : nullptr;
}

// Adding or inserting a line answers its position, so both error answers of the class must be
// ruled out before the answer is used as an index for the item data.
bool Failed(const ListMessages &m, LRESULT answer)
{
    return answer == m.error || answer == m.errorSpace;
}

// Three conditions must hold together: the flag alone does not make an edit part, since the edit
// record could be null and is handed on to ctl_ShowEditValue.
bool EditableCombo(const ListSpec *listing, INT index)
{
    return index == CTL_COMBOBOX && (listing->flags & CTL_LIST_EDITABLE) && listing->edit;
}

// The option's state, false when it cannot be read.
bool OptionState(HWND page, WORD item, INT option, SHORT *code)
{
    return pge_GetOptionState(page, item, option, code, nullptr) != 0;
}

// Takes a state already read, for items and options alike. Entries in these two states get no
// line, so they do not count in line positions either.
bool Hidden(SHORT code)
{
    return code == PGE_STATE_DISABLED || code == PGE_STATE_HIDDEN;
}

// The swatch colour of an option of an item; false when it has none.
bool SwatchColour(MessageContext *context, WORD item, const OptionEntry *entry, COLORREF *colour)
{
    // For items other than the stamp's colour choice the option's value is itself the colour: its
    // first four bytes are taken as the COLORREF.
    if (item != ITEM_STAMP_COLOR_CHOICE) {
        DWORD bits = 0;
        std::memcpy(&bits, entry->value.bytes, sizeof(bits));
        *colour = bits;
        return true;
    }
    // Here the value is a choice, not a colour, and only its low 16 bits count. Choice 8 leads to
    // a second setting that holds the colour; other choices are looked up among the preset
    // colours.
    LONGLONG key = static_cast<WORD>(entry->value.raw);
    if (key == kOwnColourChoice) {
        ValueSlot value = {};
        if (!uut_ReadPageSetting(context, ITEM_STAMP_OWN_COLOR, &value))
            return false;
        *colour = static_cast<COLORREF>(value.raw & 0xFFFFFFFFu);
        return true;
    }
    return itm_GetPresetColor(static_cast<WORD>(key), colour, -1) != 0;
}

// The text of a multi-item line (NAME, a tab when both columns show, VALUE),
// new (GlobalFree), or null.
WCHAR *JoinLine(const WCHAR *name, const WCHAR *value, bool tab)
{
    // Either part may be null and then counts as empty, so a list that shows only one column uses
    // the same code.
    size_t a = name ? static_cast<size_t>(lstrlenW(name)) : 0, b = value ? static_cast<size_t>(lstrlenW(value)) : 0;
    // The 2 extra characters are the tab and the terminating null: "Size" and "A4" need 4 + 2 + 2
    // = 8. GPTR zeroes the memory, so the terminator is in place without being written.
    auto *line = static_cast<WCHAR *>(GlobalAlloc(GPTR, (a + b + 2) * sizeof(WCHAR)));
    if (!line)
        return nullptr;
    if (a)
        std::memcpy(line, name, a * sizeof(WCHAR));
    // Advancing a past the tab makes the value's copy below start behind it. SlotOfLine later
    // finds the item by the text before this tab.
    if (tab)
        line[a++] = u'\t';
    if (b)
        std::memcpy(line + a, value, b * sizeof(WCHAR));
    return line;
}

// The value part of a multi-item line of a slot, new (GlobalFree), or null.
WCHAR *LineValue(MessageContext *context, const ControlRow *row, const ListSpec *listing, INT slot, SHORT state,
                 const OptionList *list)
{
    HWND page = pge_GetContextWindow(context);
    // This state is tested before the columns, so the unavailable text appears even in a list that
    // shows names only.
    if (state == PGE_STATE_LABEL_DISABLED) {
        WCHAR text[21] = {};
        LoadStringW(utl_ResourceModule(), CTL_STR_UNAVAILABLE, text, 21);
        return ctl_CopyEntryText(text);
    }
    // An empty copy, not null: FillMulti takes null for a failure and stops filling.
    if (!(listing->columns & CTL_COLUMN_VALUE))
        return ctl_CopyEntryText(TEXT(""));
    // A list of this kind holds a free value, so the text is formatted from the slot's value
    // instead of being taken from an option. A value that is missing or can't be formatted leaves
    // the column empty.
    if (itm_GetOptionListKind(list) == ITM_CONTROL_RANGE2) {
        const ValueRecord *value = pge_GetSlotValue(context, row, slot);
        WCHAR text[ITM_OPTION_TEXT_CHARS] = {};
        if (!value || !itm_FormatValueText(value->type, &value->value, text, ITM_OPTION_TEXT_CHARS))
            text[0] = 0;
        return ctl_CopyEntryText(text);
    }
    const OptionEntry *entry = itm_GetOptionAt(list, pge_GetSlotOptionIndex(page, row, slot));
    return ctl_CopyEntryText(entry && entry->text ? entry->text : TEXT(""));
}

// A line of an in-place refill is replaced when it shows the current item, an
// item that the current item's state record names, or a changed item.
bool ReplacedInPlace(MessageContext *context, const ControlRow *row, INT slot, INT currentSlot)
{
    // The current item's line is rewritten without asking further, as its option is the likeliest
    // to differ. The other lines need a reason from the dependents or from the change marks.
    if (slot == currentSlot)
        return true;
    HWND page = pge_GetContextWindow(context);
    WORD item = row->items[slot].item;
    const WORD *dependents = nullptr;
    WORD count = 0;
    if (pge_GetDependentItems(page, row, &dependents, &count))
        for (WORD i = 0; dependents && i < count; ++i)
            if (dependents[i] == item)
                return true;
    return pge_IsIdChanged(context, item) != 0;
}

// One line per item of the row: its name and its current option.
INT FillMulti(MessageContext *context, const ControlRow *row, const ListSpec *listing, INT index, INT clear,
              INT inPlace)
{
    HWND page = pge_GetContextWindow(context);
    HWND control = RowControl(context, row);
    const ListMessages &m = ctl_ListMessages[index];
    bool twoColumns = (listing->columns & CTL_COLUMN_NAME) && (listing->columns & CTL_COLUMN_VALUE);
    // The combo box entry of the message table has 0 here, so the tab stop is set for list boxes
    // only.
    if (twoColumns && m.setTabStops) {
        INT stop = listing->tabStop;
        SendMessageW(control, m.setTabStops, 1, reinterpret_cast<LPARAM>(&stop));
    }
    INT currentSlot = pge_GetCurrentIndex(page, row);
    INT line = 0, currentLine = -1;
    for (INT slot = 0; slot < row->itemCount; ++slot) {
        const OptionList *list = pge_GetRowOptionList(page, row, slot);
        WORD item = row->items[slot].item;
        SHORT state = PGE_STATE_SELECTABLE;
        // SlotOfLine in ctl_list.cpp skips slots by the same two tests when it turns a line back
        // into a slot. Change both together, or a selected line leads to the wrong item. An item
        // whose state can't be read is still listed.
        if (!list || (pge_GetItemState(page, item, &state, nullptr) && Hidden(state)))
            continue;
        // In place, a line that needs no rewriting is left alone but still counted below, so line
        // stays the position of the slot's entry in the control.
        bool write = clear && (!inPlace || ReplacedInPlace(context, row, slot, currentSlot));
        if (write) {
            const WCHAR *name = (listing->columns & CTL_COLUMN_NAME) ? pge_GetItemListName(page, row, slot) : nullptr;
            WCHAR *value = LineValue(context, row, listing, slot, state, list);
            WCHAR *text = value ? JoinLine(name, value, twoColumns) : nullptr;
            GlobalFree(value);
            if (!text)
                return 0;
            LRESULT at;
            if (inPlace) {
                // Neither control class has a message that replaces a line's text, so the line is
                // deleted and a new one inserted at the same position.
                SendMessageW(control, m.deleteString, static_cast<WPARAM>(line), 0);
                at = SendMessageW(control, m.insert, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text));
            } else {
                at = SendMessageW(control, m.add, 0, reinterpret_cast<LPARAM>(text));
            }
            GlobalFree(text);
            if (Failed(m, at))
                return 0;
            ULONG_PTR data = 0;
            // A free value has no option entry to take an icon or colour from, so its line is left
            // without item data.
            if (itm_GetOptionListKind(list) != ITM_CONTROL_RANGE2) {
                ctl_SetEntryIcon(context, listing, item, pge_GetSlotOptionIndex(page, row, slot), &data);
                if (SendMessageW(control, m.setItemData, static_cast<WPARAM>(at), static_cast<LPARAM>(data)) ==
                    m.error)
                    return 0;
            }
        }
        if (slot == currentSlot)
            currentLine = line;
        ++line;
    }
    if (currentLine >= 0)
        SendMessageW(control, m.setCurSel, static_cast<WPARAM>(currentLine), 0);
    // Without this text a fresh list with no items to show would be blank. An in-place fill has
    // not emptied the control and adds nothing.
    if (line == 0 && clear && !inPlace) {
        WCHAR text[257] = {};
        LoadStringW(utl_ResourceModule(), CTL_STR_NO_LINES, text, 257);
        if (Failed(m, SendMessageW(control, m.add, 0, reinterpret_cast<LPARAM>(text))))
            return 0;
    }
    return 1;
}

// The options of the row's current item; state is the row's constraint state.
INT FillSingle(MessageContext *context, const ControlRow *row, const ListSpec *listing, INT index, INT clear,
               SHORT state, const OptionList *list)
{
    HWND page = pge_GetContextWindow(context);
    HWND control = RowControl(context, row);
    const ListMessages &m = ctl_ListMessages[index];
    WORD item = pge_GetCurrentItemId(page, row);
    INT current = pge_GetCurrentOptionIndex(page, row);
    // A value that matches no option is an error in a plain list, but normal in an editable combo
    // box, where it was typed. There the fill goes on with no current line.
    if (current < 0 && !EditableCombo(listing, index))
        return 0;
    INT added = 0, currentPosition = -1;
    WCHAR *currentText = nullptr;
    INT answer = 1;
    for (INT option = 0; option < list->count; ++option) {
        SHORT code = 0;
        const OptionEntry *entry = itm_GetOptionAt(list, option);
        // Unlike an item in FillMulti, an option whose state can't be read is left out.
        if (!entry || !OptionState(page, item, option, &code) || Hidden(code))
            continue;
        WCHAR *text = ctl_CopyEntryText(entry->text ? entry->text : TEXT(""));
        if (!text) {
            answer = 0;
            break;
        }
        // Without clear the loop adds nothing and only works out where the current option stands,
        // so that the selection can be set again.
        if (clear) {
            LRESULT at = SendMessageW(control, m.add, 0, reinterpret_cast<LPARAM>(text));
            ULONG_PTR data = 0;
            if (!Failed(m, at) && !Hidden(state)) {
                ctl_SetEntryIcon(context, listing, item, option, &data);
                if (SendMessageW(control, m.setItemData, static_cast<WPARAM>(at), static_cast<LPARAM>(data)) == m.error)
                    at = m.error;
            }
            if (Failed(m, at)) {
                GlobalFree(text);
                answer = 0;
                break;
            }
        }
        // The current option's text is kept for the selection after the loop and freed there;
        // other texts are freed at once. Position counts listed options only: with option 1 of 0
        // to 3 hidden and option 3 current, it is 2.
        if (option == current && !currentText) {
            currentText = text;
            currentPosition = added;
        } else {
            GlobalFree(text);
        }
        ++added;
    }
    // A hidden item clears a list box's selection. A sorted control places lines by text, so the
    // counted position does not hold and the line is searched by its text from the start.
    // Otherwise the position serves, and -1 leaves nothing selected.
    if (answer) {
        if (Hidden(state) && index == CTL_LISTBOX)
            SendMessageW(control, m.setCurSel, static_cast<WPARAM>(-1), 0);
        else if ((GetWindowLongW(control, GWL_STYLE) & m.sortStyle) && currentText)
            SendMessageW(control, m.selectString, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(currentText));
        else
            SendMessageW(control, m.setCurSel, static_cast<WPARAM>(currentPosition), 0);
    }
    GlobalFree(currentText);
    return answer;
}

} // namespace

WCHAR *ctl_CopyEntryText(const WCHAR *text)
{
    if (!text)
        return nullptr;
    size_t length = static_cast<size_t>(lstrlenW(text));
    // Searches backwards, so only the part after the last carriage return is dropped: "A\rB\rC"
    // gives "A\rB". Text without one is copied whole. The zeroed allocation supplies the
    // terminator.
    for (size_t i = length; i-- > 0;)
        if (text[i] == u'\r') {
            length = i;
            break;
        }
    auto *copy = static_cast<WCHAR *>(GlobalAlloc(GPTR, (length + 1) * sizeof(WCHAR)));
    if (copy)
        std::memcpy(copy, text, length * sizeof(WCHAR));
    return copy;
}

// Must run before the list is filled, as ctl_SetEntryIcon only looks icons up here and does not
// load them. Icons already cached are skipped, so a repeated activation adds no second record; one
// failure does not keep the other icons from loading.
INT ctl_LoadImageCache(HWND page)
{
    HMODULE module = utl_ResourceModule();
    INT answer = 1;
    for (INT id : kCachedIcons) {
        if (pge_FindControlData(kImageList, page, id, nullptr))
            continue;
        HICON icon = module ? LoadIconW(module, MAKEINTRESOURCEW(id)) : nullptr;
        if (!icon || pge_AddControlData(kImageList, page, id, nullptr, icon) < 0)
            answer = 0;
    }
    return answer;
}

INT ctl_FreeImageCache(HWND page)
{
    for (INT id : kCachedIcons) {
        // Icons of the resource module are shared: DestroyIcon leaves them to the module.
        if (HICON icon = static_cast<HICON>(pge_FindControlData(kImageList, page, id, nullptr)))
            DestroyIcon(icon);
        pge_RemoveControlData(kImageList, page, id, nullptr);
    }
    return 1;
}

HICON ctl_GetCachedIcon(HWND page, INT iconId)
{
    return static_cast<HICON>(pge_FindControlData(kImageList, page, iconId, nullptr));
}

INT ctl_SetEntryIcon(MessageContext *context, const ListSpec *listing, WORD item, INT option, ULONG_PTR *data)
{
    // Cleared before the checks, so a caller that ignores the answer, as both fills do, stores 0
    // and the entry is drawn without an icon.
    if (data)
        *data = 0;
    HWND page = pge_GetContextWindow(context);
    const OptionList *list = pge_FindOptionList(context, item);
    const OptionEntry *entry = itm_GetOptionAt(list, option);
    if (!page || !listing || !data || !entry)
        return 0;
    INT icon = 0;
    // The flags are tried in this order and the first one set decides what the item data means.
    // DrawEntryFrame reads it back by the same flags, so a new kind of data needs a branch in both
    // places.
    if (listing->flags & CTL_LIST_STATE_ICONS) {
        SHORT code = 0;
        if (!OptionState(page, item, option, &code))
            return 0;
        // Other states leave icon at 0, and the entry then carries no icon.
        if (code == 2 || (code >= 10 && code <= 13))
            icon = CTL_ICON_CONFLICT;
        else if (code == 3 || code == 5)
            icon = CTL_ICON_QUESTION;
    } else if (listing->flags & CTL_LIST_TOGGLE) {
        icon = entry->value.raw != 0 ? CTL_ICON_ON : CTL_ICON_OFF;
    } else if (listing->flags & CTL_LIST_SWATCH) {
        COLORREF colour = 0;
        if (!SwatchColour(context, item, entry, &colour))
            return 0;
        *data = colour;
        // A colour of 0 is a valid black swatch, so the answer, not the data, tells that there is
        // one.
        return 1;
    }
    HICON handle = icon ? ctl_GetCachedIcon(page, icon) : nullptr;
    *data = reinterpret_cast<ULONG_PTR>(handle);
    return handle ? 1 : 0;
}

INT ctl_CheckAllOptions(MessageContext *context, const ControlRow *row)
{
    HWND page = pge_GetContextWindow(context);
    const ValueRecord *value = page ? pge_GetCurrentValue(page, row) : nullptr;
    const OptionList *list = page ? pge_GetCurrentOptionList(page, row) : nullptr;
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    // The states are worked out from the current value against both settings, so nothing is
    // computed unless all of them are at hand.
    if (!value || !list || !pge_GetSettingsPair(context, &document, &device))
        return 0;
    return pge_ComputeItemStates(page, document, device, row, value->item, value->type, list,
                                 pge_GetCurrentIndex(page, row), PGE_PASS_ACTIVATE, nullptr);
}

INT ctl_FillList(MessageContext *context, const ControlRow *row, const ListSpec *listing, INT index, INT clear,
                 INT forced)
{
    HWND page = pge_GetContextWindow(context);
    HWND control = RowControl(context, row);
    if (!control || !listing || index < CTL_LISTBOX || index > CTL_COMBOBOX)
        return 0;
    const ListMessages &m = ctl_ListMessages[index];
    // Drawing is off while lines are removed and added, to avoid flicker. Each path after this
    // must reach the end of the function, where it is turned on again; an early return would leave
    // the control frozen.
    SendMessageW(control, WM_SETREDRAW, FALSE, 0);
    // The lines of these lists show options or states that may have changed since the last fill,
    // and only rewriting the lines updates their text and item data.
    if (listing->mode == CTL_LIST_MULTI || (listing->flags & CTL_LIST_STATE_ICONS))
        clear = 1;
    bool inPlace = clear && (listing->flags & CTL_LIST_IN_PLACE) && !forced;
    LRESULT top = -1;
    if (clear) {
        // Read before the reset, which empties the list and loses the scroll position.
        if (index == CTL_LISTBOX)
            top = SendMessageW(control, LB_GETTOPINDEX, 0, 0);
        if (!inPlace)
            SendMessageW(control, m.reset, 0, 0);
    }
    INT answer = 1;
    if (listing->flags & CTL_LIST_OWN_FILL) {
        answer = listing->callback ? listing->callback(context, row, listing, index, nullptr) : 0;
    } else if (listing->mode == CTL_LIST_SINGLE) {
        const OptionList *list = pge_GetCurrentOptionList(page, row);
        // A row without options is disabled, and this does not count as a failed fill.
        if (!list) {
            EnableWindow(control, FALSE);
        } else {
            SHORT state = PGE_STATE_SELECTABLE;
            // When the page can't be edited the state stays selectable, so FillSingle sets the
            // item data and the selection as usual.
            if (pge_IsEditable(context))
                ctl_UpdateControlState(page, row, &state);
            answer = FillSingle(context, row, listing, index, clear, state, list);
        }
    } else {
        answer = FillMulti(context, row, listing, index, clear, inPlace);
    }
    // Comes after the fill, because resetting or selecting in a combo box changes the text of its
    // edit part, and a typed value that matches no option would be lost.
    if (EditableCombo(listing, index))
        ctl_ShowEditValue(context, row, listing->edit);
    LRESULT selected = index == CTL_LISTBOX ? SendMessageW(control, m.getCurSel, 0, 0) : 0;
    if (top >= 0 && selected > 0) {
        RECT client = {};
        GetClientRect(control, &client);
        LRESULT height = SendMessageW(control, LB_GETITEMHEIGHT, 0, 0);
        LRESULT visible = height > 0 ? (client.bottom - client.top) / height : 0;
        SendMessageW(control, LB_SETTOPINDEX, static_cast<WPARAM>(selected - top < visible ? top : selected - visible + 2),
                     0);
    }
    SendMessageW(control, WM_SETREDRAW, TRUE, 0);
    // Changes made while drawing was off have not been painted, so the whole control is marked for
    // repainting.
    InvalidateRect(control, nullptr, TRUE);
    return answer;
}
