// A three-tab sheet of the page engine run through "compstui.dll" as the
// driver's sheets are: the sample printer's session of pge_testing.h, three
// tabs of the fixture template whose procedures are the engine's standard page
// procedure, and a sheet function that adds them, records every result the
// pages report and stores the settings (the orientation) at each OK result,
// as the sheet's host does. The first tab shows the copies in an edit that
// refuses what is no number of copies, and the orientation in a list whose
// choice goes through the conflict rules.
#pragma once

#include "engine/pge_dispatch.h"
#include "engine/pge_values.h"
#include "pge_testing.h"

#include <commctrl.h>
#include <compstui.h>

#include <functional>
#include <string>
#include <vector>

namespace tabtest {

using pgetest::ID_NUMBER;
using pgetest::kTemplate;

// Page indexes of the three tabs.
inline constexpr INT kTabs[3] = {7, 9, 11};
// The copies the edit takes.
inline constexpr INT kMaxCopies = 999;

struct TabRecord {
    std::vector<INT> stored;       // the orientation of each store, in order
    std::vector<LONG_PTR> results; // each CPSFUNC_SET_RESULT result the sheet function heard
    std::function<void()> onLeave; // runs once, the next time the first tab is left
    SettingsSession *session = nullptr;
    HINSTANCE templates = nullptr;  // the module of the tabs' template
    std::vector<HPROPSHEETPAGE> pages;
};

inline TabRecord &Tabs()
{
    static TabRecord record;
    return record;
}

// A number of the settings the controls show.
inline INT CurrentNumber(SettingsSession *session, WORD item)
{
    return (INT)itm_GetTypedValue(session->current.document, session->current.device, item, ITEM_TYPE_SHORT);
}

// The number in the edit, or -1 when it holds none the edit takes.
inline INT TypedCopies(HWND page)
{
    BOOL translated = FALSE;
    UINT n = GetDlgItemInt(page, ID_NUMBER, &translated, FALSE);
    return translated && n >= 1 && n <= (UINT)kMaxCopies ? (INT)n : -1;
}

inline UINT NotifyCode(UINT message, LPARAM lParam)
{
    return message == WM_NOTIFY && lParam ? reinterpret_cast<const NMHDR *>(lParam)->code : 0;
}

// The copies edit: shows the value at activation and keeps the page while it
// holds a number it does not take.
inline INT_PTR CALLBACK CopiesRow(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                  const ControlRow *row, const void *)
{
    HWND page = pge_GetContextWindow(context);
    UINT code = NotifyCode(message, lParam);
    if (code == (UINT)PSN_SETACTIVE) {
        if (const ValueRecord *value = pge_GetCurrentValue(page, row))
            SetDlgItemInt(page, ID_NUMBER, (UINT)itm_ReadIntValue(value->type, &value->value), FALSE);
        return 0;
    }
    if (code == (UINT)PSN_KILLACTIVE) {
        if (Tabs().onLeave) {
            std::function<void()> leave = std::move(Tabs().onLeave);
            Tabs().onLeave = nullptr;
            leave();
        }
        return TypedCopies(page) < 0 ? 1 : 0;
    }
    if (code == (UINT)PSN_APPLY)
        return TypedCopies(page) < 0 ? 1 : 0;
    if (message == WM_COMMAND && HIWORD(wParam) == EN_CHANGE)
        SendMessageW(GetParent(page), PSM_CHANGED, (WPARAM)page, 0);
    return 0;
}

// Hands a chosen value of the row's current item to the conflict rules; an
// accepted one asks for the page's refresh and enables the sheet's Apply, as
// the kinds' handlers do.
inline void Choose(MessageContext *context, const ControlRow *row, const ValueSlot *value)
{
    HWND page = pge_GetContextWindow(context);
    const ValueRecord *current = pge_GetCurrentValue(page, row);
    if (!current)
        return;
    WORD *changed = nullptr;
    if (pge_ApplyUserChoice(context, row, current, value, &changed) == PGE_CHOICE_ACCEPTED) {
        pge_RequestRefresh(context, 1, changed, row);
        SendMessageW(GetParent(page), PSM_CHANGED, (WPARAM)page, 0);
    } else {
        pge_FreeMemory(changed);
    }
}

// The orientation list: filled with the options at activation, the current one
// selected; a choice goes through the conflict rules.
inline INT_PTR CALLBACK OrientationRow(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                                       const ControlRow *row, const void *)
{
    HWND page = pge_GetContextWindow(context);
    HWND combo = GetDlgItem(page, (INT)row->controlId);
    const OptionList *list = pge_GetCurrentOptionList(page, row);
    if (NotifyCode(message, lParam) == (UINT)PSN_SETACTIVE && list) {
        SendMessageW(combo, CB_RESETCONTENT, 0, 0);
        for (INT i = 0; i < list->count; ++i)
            SendMessageW(combo, CB_ADDSTRING, 0, (LPARAM)list->entries[i].text);
        SendMessageW(combo, CB_SETCURSEL, (WPARAM)pge_GetCurrentOptionIndex(page, row), 0);
        return 0;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == CBN_SELCHANGE && list) {
        INT index = (INT)SendMessageW(combo, CB_GETCURSEL, 0, 0);
        if (index >= 0 && index < list->count)
            Choose(context, row, &list->entries[index].value);
    }
    return 0;
}

inline const RowItem kCopiesItem[] = {{ITEM_DM_COPIES, PGE_PASS_ACTIVATE}};
inline const RowItem kOrientationItem[] = {{ITEM_DM_ORIENTATION, PGE_PASS_ACTIVATE}};
inline const RowItem kSourceItem[] = {{ITEM_DM_DEFAULT_SOURCE, PGE_PASS_ACTIVATE}};

inline const ControlRow kFirstRows[] = {
    {ID_NUMBER, 1, kCopiesItem, PGE_KIND_EDIT, CopiesRow, nullptr, PGE_NONE, PGE_NONE, nullptr},
    {pgetest::ID_COMBO, 1, kOrientationItem, PGE_KIND_COMBO, OrientationRow, nullptr, PGE_NONE, PGE_NONE, nullptr},
};
inline const ControlRow kOrientationRows[] = {
    {pgetest::ID_RADIO_A, 1, kOrientationItem, PGE_KIND_RADIO, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
};
inline const ControlRow kSourceRows[] = {
    {pgetest::ID_LIST, 1, kSourceItem, PGE_KIND_LIST, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr},
};

inline PageDescriptor *TabPages()
{
    static PageDescriptor pages[3] = {
        {kFirstRows, 2, 9999, nullptr, nullptr, 0},
        {kOrientationRows, 1, 9999, nullptr, nullptr, 0},
        {kSourceRows, 1, 9999, nullptr, nullptr, 0},
    };
    return pages;
}

inline std::vector<const PageLink *> TabLinks()
{
    static const PageLink links[3] = {{kTabs[0], &TabPages()[0], nullptr},
                                      {kTabs[1], &TabPages()[1], nullptr},
                                      {kTabs[2], &TabPages()[2], nullptr}};
    return {&links[0], &links[1], &links[2]};
}

// The page procedure of tab N: the engine's three steps.
template <int N> INT_PTR CALLBACK TabProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    return pge_RunPageProcedure(page, message, wParam, lParam, kTabs[N], PGE_HANDLER_PAGE);
}

inline const DLGPROC kTabProcs[3] = {TabProc<0>, TabProc<1>, TabProc<2>};

// The sheet function given to CommonPropertySheetUIW.
inline LONG CALLBACK TabSheetFunction(PPROPSHEETUI_INFO info, LPARAM lParam)
{
    TabRecord &t = Tabs();
    SheetState *sheet = t.session->sheet;
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT: {
        sheet->pfnComPropSheet = info->pfnComPropSheet;
        sheet->hComPropSheet = info->hComPropSheet;
        t.pages.clear();
        for (INT i = 0; i < 3; ++i) {
            PROPSHEETPAGEW psp{};
            psp.dwSize = sizeof(PROPSHEETPAGEW);
            psp.dwFlags = PSP_DEFAULT;
            psp.hInstance = t.templates;
            psp.pszTemplate = MAKEINTRESOURCEW(kTemplate);
            psp.pfnDlgProc = kTabProcs[i];
            psp.lParam = (LPARAM)t.session;
            HPROPSHEETPAGE page = CreatePropertySheetPageW(&psp);
            if (!page || !info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, (LPARAM)page, 0))
                return -1;
            t.pages.push_back(page);
        }
        sheet->pageHandles = t.pages.data();
        sheet->pageHandleCount = (INT)t.pages.size();
        info->Result = CPSUI_CANCEL;
        return 1;
    }
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        PROPSHEETUI_INFO_HEADER *h = (PROPSHEETUI_INFO_HEADER *)lParam;
        static char16_t title[] = u"Fixture";
        h->Flags = PSUIHDRF_PROPTITLE;
        h->hInst = t.templates;
        h->pTitle = title;
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
        const SETRESULT_INFO *r = (const SETRESULT_INFO *)lParam;
        t.results.push_back((LONG_PTR)r->Result);
        if (r->Result == CPSUI_OK)
            t.stored.push_back(CurrentNumber(t.session, ITEM_DM_ORIENTATION));
        info->Result = (ULONG_PTR)r->Result;
        return 1;
    }
    case PROPSHEETUI_REASON_DESTROY:
        sheet->pageHandles = nullptr;
        sheet->pageHandleCount = 0;
        return 1;
    }
    return -1;
}

// The sample printer's sheet with the three tabs in its page cache.
class TabSheetFixture : public brtest::DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        HINSTANCE dialogs = LoadDialogs({{kTemplate, plt_WriteDialogTemplate(pgetest::FixtureDialog())}});
        ASSERT_NE(dialogs, nullptr);
        std::string why;
        ASSERT_TRUE(world_.Open(dialogs, &why)) << why;
        pge_FreePageCache(Sheet()->pageCache);
        std::vector<const PageLink *> links = TabLinks();
        Sheet()->pageCache = pge_CreatePageCache(links.data(), (INT)links.size());
        ASSERT_NE(Sheet()->pageCache, nullptr);
        for (INT i = 0; i < 3; ++i)
            TabPages()[i].rebind = 0;
        Tabs() = TabRecord{};
        Tabs().session = Session();
        Tabs().templates = dialogs;
    }
    void TearDown() override
    {
        Tabs() = TabRecord{};
        world_.Close();
        DesktopFixture::TearDown();
    }

    // Runs the sheet with the script as its user; the library's answer and
    // the result it gives back.
    LONG RunSheet(const std::string &script, DWORD *result)
    {
        Script(script);
        HMODULE library = LoadLibraryW(u"compstui.dll");
        if (!library)
            return -100;
        typedef LONG(WINAPI * Run)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);
        Run run = reinterpret_cast<Run>(reinterpret_cast<void *>(GetProcAddress(library, "CommonPropertySheetUIW")));
        LONG answer = run ? run(Owner(), TabSheetFunction, 0, result) : -100;
        FreeLibrary(library);
        return answer;
    }

    SheetState *Sheet() const { return world_.Sheet(); }
    SettingsSession *Session() const { return world_.Session(); }
    pgetest::PageWorld &World() { return world_; }

private:
    pgetest::PageWorld world_;
};

} // namespace tabtest
