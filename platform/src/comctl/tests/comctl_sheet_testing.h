// What the property-sheet tests and the benchmark share: page templates, a
// page procedure that records every notification as a line ("0 SETACTIVE",
// "1 APPLY 1") and answers as the test asks, and a sheet function for
// CommonPropertySheetUIW that adds the pages and records its reasons.
#pragma once

#include "windows.h"

#include "commctrl.h"
#include "compstui.h"
#include "desktop_testing.h"
#include "plt/desktop.h"

#include <set>
#include <string>
#include <vector>

namespace brtest {

// What the pages answer, each answer given once (the next time it is asked).
struct SheetAnswers {
    std::set<int> refuseKillActive;  // pages whose next PSN_KILLACTIVE keeps them
    std::set<int> invalidApply;      // pages whose next PSN_APPLY answers PSNRET_INVALID
    bool refuseCancel = false;       // the next PSN_QUERYCANCEL keeps the sheet
    int nestedTemplate = 0;          // button 1002 runs a sheet of this page template
};

struct SheetRecord {
    std::vector<std::string> log;
    SheetAnswers answers;
    HANDLE comPropSheet = nullptr;
    PFNCOMPROPSHEET comPropSheetFunction = nullptr;
    std::vector<HPROPSHEETPAGE> pages;
    std::vector<WORD> templates{100, 101};
    HINSTANCE instance = nullptr;
    WORD headerFlags = PSUIHDRF_PROPTITLE;
    std::u16string title = u"Sample";
};

inline SheetRecord &Sheet()
{
    static SheetRecord record;
    return record;
}

inline std::string PageName(HWND page)
{
    return std::to_string((int)GetWindowLongPtrW(page, DWLP_USER));
}

inline INT_PTR Reply(HWND page, LRESULT value)
{
    SetWindowLongPtrW(page, DWLP_MSGRESULT, value);
    return TRUE;
}

inline bool TakeAnswer(std::set<int> &set, int page)
{
    return set.erase(page) > 0;
}

INT_PTR CALLBACK RecordingPage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam);

// A one-page sheet over this page, as a sub-dialog's button opens one.
inline INT_PTR RunNestedSheet(HWND page, WORD templ)
{
    PROPSHEETPAGEW psp{};
    psp.dwSize = sizeof(PROPSHEETPAGEW);
    psp.dwFlags = PSP_DEFAULT;
    psp.hInstance = Sheet().instance;
    psp.pszTemplate = MAKEINTRESOURCEW(templ);
    psp.pfnDlgProc = RecordingPage;
    psp.lParam = 2;
    PROPSHEETHEADERW h{};
    h.dwSize = sizeof h;
    h.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    h.hwndParent = page;
    h.hInstance = Sheet().instance;
    h.pszCaption = u"Nested";
    h.nPages = 1;
    h.ppsp = &psp;
    return PropertySheetW(&h);
}

inline INT_PTR CALLBACK RecordingPage(HWND page, UINT msg, WPARAM wParam, LPARAM lParam)
{
    SheetRecord &s = Sheet();
    switch (msg) {
    case WM_INITDIALOG: {
        const PROPSHEETPAGEW *psp = (const PROPSHEETPAGEW *)lParam;
        SetWindowLongPtrW(page, DWLP_USER, psp->lParam);
        s.log.push_back(PageName(page) + " INITDIALOG");
        return TRUE;
    }
    case WM_COMMAND:
        if (LOWORD(wParam) == 1001 && HIWORD(wParam) == EN_CHANGE) {
            s.log.push_back(PageName(page) + " CHANGED");
            SendMessageW(GetParent(page), PSM_CHANGED, (WPARAM)page, 0);
        }
        if (LOWORD(wParam) == 1002 && HIWORD(wParam) == BN_CLICKED && s.answers.nestedTemplate)
            s.log.push_back("nested " + std::to_string(RunNestedSheet(page, (WORD)s.answers.nestedTemplate)));
        return TRUE;
    case WM_NOTIFY: {
        const PSHNOTIFY *n = (const PSHNOTIFY *)lParam;
        int number = (int)GetWindowLongPtrW(page, DWLP_USER);
        std::string name = PageName(page);
        switch (n->hdr.code) {
        case PSN_SETACTIVE: s.log.push_back(name + " SETACTIVE"); return Reply(page, 0);
        case PSN_KILLACTIVE:
            s.log.push_back(name + " KILLACTIVE");
            return Reply(page, TakeAnswer(s.answers.refuseKillActive, number));
        case PSN_APPLY: {
            s.log.push_back(name + " APPLY " + std::to_string(n->lParam));
            if (TakeAnswer(s.answers.invalidApply, number))
                return Reply(page, PSNRET_INVALID);
            // The first page reports the sheet's result as the driver's pages do.
            if (number == 0 && s.comPropSheetFunction)
                s.comPropSheetFunction(s.comPropSheet, CPSFUNC_SET_RESULT, (LPARAM)s.pages[0], CPSUI_OK);
            return Reply(page, PSNRET_NOERROR);
        }
        case PSN_RESET: s.log.push_back(name + " RESET"); return Reply(page, 0);
        case PSN_HELP: s.log.push_back(name + " HELP"); return Reply(page, 0);
        case PSN_QUERYCANCEL: {
            s.log.push_back(name + " QUERYCANCEL");
            bool keep = s.answers.refuseCancel;
            s.answers.refuseCancel = false;
            return Reply(page, keep);
        }
        }
        return FALSE;
    }
    }
    return FALSE;
}

inline UINT CALLBACK RecordingPageCallback(HWND, UINT msg, PROPSHEETPAGEW *psp)
{
    static const char *kNames[] = {"ADDREF", "RELEASE", "CREATE"};
    Sheet().log.push_back(std::string(msg < 3 ? kNames[msg] : "?") + " " + std::to_string(psp->lParam));
    return 1;
}

// The sheet function given to CommonPropertySheetUIW.
inline LONG CALLBACK RecordingSheetFunction(PPROPSHEETUI_INFO info, LPARAM lParam)
{
    SheetRecord &s = Sheet();
    switch (info->Reason) {
    case PROPSHEETUI_REASON_INIT:
        s.log.push_back("INIT");
        s.comPropSheet = info->hComPropSheet;
        s.comPropSheetFunction = info->pfnComPropSheet;
        s.pages.clear();
        for (size_t i = 0; i < s.templates.size(); ++i) {
            PROPSHEETPAGEW psp{};
            psp.dwSize = sizeof(PROPSHEETPAGEW);
            psp.dwFlags = PSP_USECALLBACK | PSP_HASHELP;
            psp.hInstance = s.instance;
            psp.pszTemplate = MAKEINTRESOURCEW(s.templates[i]);
            psp.pfnDlgProc = RecordingPage;
            psp.lParam = (LPARAM)i;
            psp.pfnCallback = RecordingPageCallback;
            HPROPSHEETPAGE page = CreatePropertySheetPageW(&psp);
            if (!page || !info->pfnComPropSheet(info->hComPropSheet, CPSFUNC_ADD_HPROPSHEETPAGE, (LPARAM)page, 0))
                return -1;
            s.pages.push_back(page);
        }
        info->Result = CPSUI_CANCEL;
        return 1;
    case PROPSHEETUI_REASON_GET_INFO_HEADER: {
        PROPSHEETUI_INFO_HEADER *h = (PROPSHEETUI_INFO_HEADER *)lParam;
        s.log.push_back("HEADER");
        h->Flags = s.headerFlags;
        h->hInst = s.instance;
        h->pTitle = s.title.data();
        return 1;
    }
    case PROPSHEETUI_REASON_SET_RESULT: {
        const SETRESULT_INFO *r = (const SETRESULT_INFO *)lParam;
        s.log.push_back("SET_RESULT " + std::to_string(r->Result));
        info->Result = (ULONG_PTR)r->Result;
        return 1;
    }
    case PROPSHEETUI_REASON_DESTROY: s.log.push_back("DESTROY"); return 1;
    }
    return -1;
}

// A page template: an edit 1001, a button 1002 and a static 1003.
inline std::vector<BYTE> PageTemplate(const std::u16string &caption)
{
    PltDialogLayout d;
    d.style = WS_CHILD | WS_CAPTION | DS_SETFONT;
    d.cx = 200;
    d.cy = 120;
    d.caption = caption;
    d.face = u"MS Shell Dlg";
    d.pointSize = 8;
    d.controls.push_back({u"Edit", WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL, 0, 10, 10, 60, 12, 1001, u""});
    d.controls.push_back({u"Button", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, 0, 10, 30, 60, 14, 1002,
                          u"More"});
    d.controls.push_back({u"Static", WS_CHILD | WS_VISIBLE, 0, 10, 50, 60, 10, 1003, u"Label"});
    return plt_WriteDialogTemplate(d);
}

// Runs the sheet through the library as the driver's loader does: loaded by
// name, called, freed. Answers the library's answer; -100 when it is missing.
inline LONG RunCommonSheet(HWND owner, DWORD *result)
{
    HMODULE library = LoadLibraryW(u"compstui.dll");
    if (!library)
        return -100;
    typedef LONG(WINAPI * Run)(HWND, PFNPROPSHEETUI, LPARAM, LPDWORD);
    Run run = reinterpret_cast<Run>(reinterpret_cast<void *>(GetProcAddress(library, "CommonPropertySheetUIW")));
    LONG answer = run ? run(owner, RecordingSheetFunction, 0, result) : -100;
    FreeLibrary(library);
    return answer;
}

}  // namespace brtest
