// The default handlers of combo boxes (kind 1) and list boxes (kind 2): one
// body by the message table, turning selections, double clicks and keys into
// value changes through the conflict rules.
#include "controls/ctl_list.h"

#include "controls/ctl_edit.h"

#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_values.h"

#include "itm_option.h"
#include "utl.h"

#include <commctrl.h>
#include <prsht.h>

#include <cstring>


const ListMessages ctl_ListMessages[2] = {
    {LB_SELECTSTRING, LB_ADDSTRING, LB_SETITEMDATA, LB_GETITEMDATA, LB_GETTEXT, LB_GETCURSEL, LB_GETTEXTLEN,
     LB_RESETCONTENT, LB_SETCURSEL, LB_SETTABSTOPS, LBN_SELCHANGE, 0, LB_DELETESTRING, LB_INSERTSTRING, LB_ERR,
     LB_ERRSPACE, LBS_SORT},
    {CB_SELECTSTRING, CB_ADDSTRING, CB_SETITEMDATA, CB_GETITEMDATA, CB_GETLBTEXT, CB_GETCURSEL, CB_GETLBTEXTLEN,
     CB_RESETCONTENT, CB_SETCURSEL, 0, CBN_SELENDOK, CBN_CLOSEUP, CB_DELETESTRING, CB_INSERTSTRING, CB_ERR,
     CB_ERRSPACE, CBS_SORT},
};

namespace {

// Entries a combo box's drop-down list shows on Windows XP and later.
const WPARAM kVisibleEntries = 7;

struct ListCall {
    MessageContext *context;
    const ControlRow *row;
    const ListSpec *listing;
    INT index;
    HWND page;
    HWND control;
    const ListMessages *m;
};

bool Editable(const ListCall &c)
{
    return c.index == CTL_COMBOBOX && (c.listing->flags & CTL_LIST_EDITABLE) && c.listing->edit;
}

// A new copy (GlobalFree) of line i of the control, or null. The length is
// asked first: LB_GETTEXT and CB_GETLBTEXT take no buffer size.
WCHAR *ReadLine(HWND control, const ListMessages &m, LRESULT line)
{
    LRESULT length = SendMessageW(control, m.getTextLength, static_cast<WPARAM>(line), 0);
    if (length < 0)
        return nullptr;
    auto *text = static_cast<WCHAR *>(GlobalAlloc(GPTR, (static_cast<size_t>(length) + 1) * sizeof(WCHAR)));
    if (text && SendMessageW(control, m.getText, static_cast<WPARAM>(line), reinterpret_cast<LPARAM>(text)) < 0) {
        GlobalFree(text);
        return nullptr;
    }
    return text;
}

// 1 when an option text, cut at its last carriage return, is the line.
bool SameEntryText(const WCHAR *option, const WCHAR *line)
{
    WCHAR *cut = ctl_CopyEntryText(option);
    bool same = cut && lstrcmpW(cut, line) == 0;
    GlobalFree(cut);
    return same;
}

// The option a single-item line shows: the option at the line's position when
// its full text is the line, else the first whose text up to its last
// carriage return is; -1 for none.
INT OptionOfLine(const OptionList *list, const WCHAR *line, LRESULT position)
{
    const OptionEntry *at = itm_GetOptionAt(list, static_cast<INT>(position));
    if (at && at->text && lstrcmpW(at->text, line) == 0)
        return static_cast<INT>(position);
    for (INT i = 0; list && i < list->count; ++i) {
        const OptionEntry *entry = itm_GetOptionAt(list, i);
        if (entry && entry->text && SameEntryText(entry->text, line))
            return i;
    }
    return -1;
}

bool Hidden(HWND page, WORD item)
{
    SHORT state = PGE_STATE_SELECTABLE;
    return pge_GetItemState(page, item, &state, nullptr) &&
           (state == PGE_STATE_DISABLED || state == PGE_STATE_HIDDEN);
}

// The slot of a multi-item line: by the item's name where the lines show it
// (the text up to the tab), else by the line's place among the items listed.
INT SlotOfLine(const ListCall &c, const WCHAR *line, LRESULT position)
{
    INT shown = 0;
    for (INT slot = 0; slot < c.row->itemCount; ++slot) {
        if (!pge_GetRowOptionList(c.page, c.row, slot) || Hidden(c.page, c.row->items[slot].item))
            continue;
        if (c.listing->columns & CTL_COLUMN_NAME) {
            const WCHAR *name = pge_GetItemListName(c.page, c.row, slot);
            INT length = 0;
            while (line[length] && line[length] != u'\t')
                ++length;
            if (name && lstrlenW(name) == length && std::memcmp(name, line, length * sizeof(WCHAR)) == 0)
                return slot;
        } else if (shown == position) {
            return slot;
        }
        ++shown;
    }
    return -1;
}

// 0 and non-0 swapped, in the value's own width.
ValueSlot Inverted(const ValueSlot &value)
{
    ValueSlot out = {};
    out.raw = value.raw == 0 ? 1 : 0;
    return out;
}

// Hands a value to the conflict rules; an accepted one asks for the refresh.
INT Apply(const ListCall &c, const ValueSlot *value)
{
    const ValueRecord *current = pge_GetCurrentValue(c.page, c.row);
    if (!current)
        return PGE_CHOICE_FAILED;
    WORD *changed = nullptr;
    INT answer = pge_ApplyUserChoice(c.context, c.row, current, value, &changed);
    if (answer == PGE_CHOICE_ACCEPTED)
        pge_RequestRefresh(c.context, 1, changed, c.row);
    else
        pge_FreeMemory(changed);
    return answer;
}

// The option a line stands for: for a multi-item line its item becomes the
// current one (previous keeps the old) and its current option is taken.
INT LineOption(const ListCall &c, LRESULT line, INT *slot)
{
    WCHAR *text = ReadLine(c.control, *c.m, line);
    if (!text)
        return -1;
    INT option = -1;
    if (c.listing->mode == CTL_LIST_MULTI) {
        *slot = SlotOfLine(c, text, line);
        if (*slot >= 0) {
            pge_SetCurrentIndex(c.page, c.row, *slot);
            option = pge_GetSlotOptionIndex(c.page, c.row, *slot);
        }
    } else {
        option = OptionOfLine(pge_GetCurrentOptionList(c.page, c.row), text, line);
    }
    GlobalFree(text);
    return option;
}

// Applies the option (inverted for toggles when asked); a refusal puts the
// previous item back and fills the control again.
INT ApplyOption(const ListCall &c, INT option, bool invert, INT previous)
{
    const OptionEntry *entry = itm_GetOptionAt(pge_GetCurrentOptionList(c.page, c.row), option);
    if (!entry)
        return PGE_CHOICE_FAILED;
    ValueSlot value = invert ? Inverted(entry->value) : entry->value;
    INT answer = Apply(c, &value);
    if (answer == PGE_CHOICE_REFUSED) {
        if (c.listing->mode == CTL_LIST_MULTI)
            pge_SetCurrentIndex(c.page, c.row, previous);
        ctl_FillList(c.context, c.row, c.listing, c.index, 0, 0);
    }
    return answer;
}

// The selection notification: the selected line's option is applied.
void CommitSelection(const ListCall &c)
{
    LRESULT line = SendMessageW(c.control, c.m->getCurSel, 0, 0);
    if (line < 0)
        return;
    INT previous = pge_GetCurrentIndex(c.page, c.row);
    INT slot = -1;
    INT option = LineOption(c, line, &slot);
    if (c.listing->mode == CTL_LIST_MULTI && slot >= 0 && !(c.listing->flags & CTL_LIST_TOGGLE)) {
        pge_RequestRefresh(c.context, 1, nullptr, c.row);
        return;
    }
    if (option >= 0)
        ApplyOption(c, option, (c.listing->flags & CTL_LIST_TOGGLE) != 0, previous);
}

// A double click moves the line's item on to its next option that can be chosen.
void CycleOption(const ListCall &c)
{
    if (!(c.listing->flags & CTL_LIST_CYCLE))
        return;
    if (c.listing->mode == CTL_LIST_MULTI) {
        LRESULT line = SendMessageW(c.control, c.m->getCurSel, 0, 0);
        INT slot = -1;
        if (line < 0 || LineOption(c, line, &slot) < 0)
            return;
    }
    const OptionList *list = pge_GetCurrentOptionList(c.page, c.row);
    WORD item = pge_GetCurrentItemId(c.page, c.row);
    INT current = pge_GetCurrentOptionIndex(c.page, c.row);
    SHORT state = PGE_STATE_SELECTABLE;
    if (!list || current < 0 || itm_GetOptionListKind(list) == ITM_CONTROL_RANGE2 ||
        (pge_GetItemState(c.page, item, &state, nullptr) && state == PGE_STATE_LABEL_DISABLED))
        return;
    for (INT step = 1; step < list->count; ++step) {
        INT option = (current + step) % list->count;
        const OptionEntry *entry = itm_GetOptionAt(list, option);
        SHORT code = 0;
        if (!entry || !entry->text || !pge_GetOptionState(c.page, item, option, &code, nullptr) ||
            code == PGE_STATE_DISABLED || code == PGE_STATE_HIDDEN)
            continue;
        if (Apply(c, &entry->value) == PGE_CHOICE_REFUSED)
            ctl_FillList(c.context, c.row, c.listing, c.index, 0, 0);
        return;
    }
}

// WM_VKEYTOITEM of a list box: keys 32 to 40 choose a line and apply it;
// -1 leaves other keys to the list box, -2 says the key is used.
INT_PTR ChooseByKey(const ListCall &c, WORD key)
{
    if (key < VK_SPACE || key > VK_DOWN)
        return -1;
    LRESULT count = SendMessageW(c.control, LB_GETCOUNT, 0, 0);
    LRESULT selected = SendMessageW(c.control, c.m->getCurSel, 0, 0);
    LRESULT target = selected;
    switch (key) {
    case VK_PRIOR:
    case VK_HOME: target = 0; break;
    case VK_NEXT:
    case VK_END: target = count - 1; break;
    case VK_LEFT:
    case VK_UP: target = selected - 1; break;
    case VK_RIGHT:
    case VK_DOWN: target = selected + 1; break;
    default: break;
    }
    if (target < 0 || target >= count)
        return -2;
    INT previous = pge_GetCurrentIndex(c.page, c.row);
    INT slot = -1;
    INT option = LineOption(c, target, &slot);
    if (c.listing->mode == CTL_LIST_MULTI && key != VK_SPACE) {
        if (slot >= 0)
            pge_RequestRefresh(c.context, 1, nullptr, c.row);
        return -2;
    }
    if (option < 0)
        return -2;
    bool invert = (c.listing->flags & CTL_LIST_TOGGLE) && key == VK_SPACE;
    if (ApplyOption(c, option, invert, previous) == PGE_CHOICE_ACCEPTED)
        SendMessageW(c.control, c.m->setCurSel, static_cast<WPARAM>(target), 0);
    return -2;
}

// Commits what was typed into an editable combo box: a value that matches no
// option is taken as a free value (list kind 6) for the commit; 1 objects.
INT CommitEditPart(const ListCall &c, UINT message)
{
    OptionList *list = pge_GetCurrentOptionList(c.page, c.row);
    WORD kind = itm_GetOptionListKind(list);
    if (!Editable(c) || !list || kind == 0)
        return 0;
    itm_SetOptionListKind(list, ITM_CONTROL_RANGE2);
    INT answer = ctl_CommitEdit(c.context, message, c.row, c.listing->edit, 1);
    itm_SetOptionListKind(list, kind);
    return answer == PGE_CHOICE_REFUSED ? 1 : 0;
}

INT_PTR OnNotify(const ListCall &c, WPARAM wParam, const NMHDR *header)
{
    if (!header)
        return 0;
    INT_PTR answer = 0;
    switch (header->code) {
    case PSN_SETACTIVE:
        ctl_LoadImageCache(c.page);
        if (c.index == CTL_LISTBOX && c.listing->mode == CTL_LIST_SINGLE)
            ctl_CheckAllOptions(c.context, c.row);
        if (wParam != PGE_RERUN_ACTIVATION)
            ctl_FillList(c.context, c.row, c.listing, c.index, 1, 1);
        if (Editable(c)) {
            // As an edit prepares itself: its limit, its value, its cache.
            SendMessageW(c.control, CB_LIMITTEXT, c.listing->edit->maxLength, 0);
            ctl_ShowEditValue(c.context, c.row, c.listing->edit);
            ctl_CreateEditCache(c.page, static_cast<INT>(c.row->controlId), c.listing->edit);
        }
        break;
    case PSN_KILLACTIVE:
    case PSN_RESET:
        answer = CommitEditPart(c, WM_NOTIFY);
        ctl_FreeImageCache(c.page);
        if (Editable(c))
            ctl_DropEditCache(c.page, static_cast<INT>(c.row->controlId));
        break;
    case PSN_APPLY:
        ctl_FreeImageCache(c.page);
        if (Editable(c))
            ctl_DropEditCache(c.page, static_cast<INT>(c.row->controlId));
        break;
    default: break;
    }
    return answer;
}

void OnCommand(const ListCall &c, WORD code)
{
    if (code == LBN_DBLCLK) {
        CycleOption(c);
    } else if (code == c.m->selectionNotification) {
        CommitSelection(c);
    } else if (c.index == CTL_COMBOBOX && code == c.m->rebuildNotification) {
        ctl_FillList(c.context, c.row, c.listing, c.index, 0, 0);
    } else if (c.index == CTL_COMBOBOX && code == CBN_DROPDOWN) {
        if (ctl_CheckAllOptions(c.context, c.row)) {
            ctl_FillList(c.context, c.row, c.listing, c.index, 0, 0);
            CommitSelection(c);
        }
    } else if (c.index == CTL_COMBOBOX && code == CBN_KILLFOCUS) {
        CommitEditPart(c, WM_COMMAND);
    }
}

// Message 2524: the refresh after a change rebuilds the list when another
// row caused it, else it only selects the current entry again.
INT_PTR OnRefresh(const ListCall &c)
{
    const ControlRow *source = pge_GetRefreshSource(c.context);
    if (!source)
        return 0;
    if (c.index == CTL_LISTBOX)
        ctl_CheckAllOptions(c.context, c.row);
    bool other = source->controlId != c.row->controlId;
    bool keep = c.index == CTL_LISTBOX && (c.listing->flags & CTL_LIST_KEEP_ON_REFRESH);
    ctl_FillList(c.context, c.row, c.listing, c.index, other && !keep, 0);
    return 1;
}

} // namespace

INT_PTR ctl_ListOrComboHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const ListSpec *listing, INT index)
{
    HWND page = pge_GetContextWindow(context);
    HWND control = page && row ? GetDlgItem(page, static_cast<INT>(row->controlId)) : nullptr;
    if (!control || !listing || index < CTL_LISTBOX || index > CTL_COMBOBOX)
        return 0;
    ListCall c = {context, row, listing, index, page, control, &ctl_ListMessages[index]};
    INT_PTR answer = 0;
    switch (message) {
    case WM_NOTIFY: answer = OnNotify(c, wParam, reinterpret_cast<const NMHDR *>(lParam)); break;
    case WM_COMMAND: OnCommand(c, HIWORD(wParam)); break;
    case WM_DRAWITEM: {
        const auto *draw = reinterpret_cast<const DRAWITEMSTRUCT *>(lParam);
        if (listing->flags & CTL_LIST_OWN_DRAW)
            answer = listing->callback ? listing->callback(context, row, listing, index, draw) : 0;
        else
            answer = ctl_DrawListEntry(context, row, listing, index, draw);
        break;
    }
    case WM_VKEYTOITEM: answer = index == CTL_COMBOBOX ? -2 : ChooseByKey(c, LOWORD(wParam)); break;
    case PGE_MSG_REFRESH: answer = OnRefresh(c); break;
    case PGE_MSG_VALIDATE: answer = CommitEditPart(c, message); break;
    case PGE_MSG_RESET_NOTICE: ctl_FillList(context, row, listing, index, 0, 0); break;
    default: break;
    }
    if (index == CTL_COMBOBOX && (message == WM_INITDIALOG || message == WM_NOTIFY) && utl_IsWindowsXpOrLater())
        SendMessageW(control, CB_SETMINVISIBLE, kVisibleEntries, 0);
    return answer;
}

INT_PTR ctl_ComboHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                         const void *kindData)
{
    return ctl_ListOrComboHandler(context, message, wParam, lParam, row, static_cast<const ListSpec *>(kindData),
                                  CTL_COMBOBOX);
}

INT_PTR ctl_ListHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam, const ControlRow *row,
                        const void *kindData)
{
    return ctl_ListOrComboHandler(context, message, wParam, lParam, row, static_cast<const ListSpec *>(kindData),
                                  CTL_LISTBOX);
}
