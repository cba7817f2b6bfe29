// "compstui.dll", the common property-sheet library: CommonPropertySheetUIW
// asks the caller's function for its pages (PROPSHEETUI_REASON_INIT, through
// ComPropSheet's CPSFUNC_ADD_HPROPSHEETPAGE) and its title bar
// (GET_INFO_HEADER), runs them as one property sheet owned by the caller's
// window, passes every CPSFUNC_SET_RESULT on to the function as SET_RESULT,
// and tells it DESTROY last.
#include "compstui.h"
#include "windows.h"

#include <vector>

namespace {

const uint32_t kSheetMagic = 0x43505355;  // "USPC"

struct CpsSheet {
    uint32_t magic = kSheetMagic;
    PFNPROPSHEETUI function = nullptr;
    PROPSHEETUI_INFO info{};
    std::vector<HPROPSHEETPAGE> pages;
};

LONG Call(CpsSheet *s, WORD reason, LPARAM lParam)
{
    s->info.Reason = reason;
    return s->function(&s->info, lParam);
}

LONG_PTR CALLBACK ComPropSheet(HANDLE hComPropSheet, UINT Function, LPARAM lParam1, LPARAM lParam2)
{
    CpsSheet *s = (CpsSheet *)hComPropSheet;
    if (!s || s->magic != kSheetMagic)
        return ERR_CPSUI_GETLASTERROR;
    switch (Function) {
    case CPSFUNC_ADD_HPROPSHEETPAGE:
        // The page's handle in the sheet is the page itself.
        if (!lParam1)
            return 0;
        s->pages.push_back((HPROPSHEETPAGE)lParam1);
        return lParam1;
    case CPSFUNC_GET_PAGECOUNT: return (LONG_PTR)s->pages.size();
    case CPSFUNC_SET_RESULT: {
        // A result for one of the sheet's pages (or the sheet) goes to the
        // function that added it; the answer is how many functions were told.
        bool known = !lParam1 || lParam1 == (LPARAM)hComPropSheet;
        for (HPROPSHEETPAGE p : s->pages)
            known = known || (LPARAM)p == lParam1;
        if (!known)
            return -1;
        SETRESULT_INFO result{};
        result.cbSize = sizeof result;
        result.hSetResult = lParam1 ? (HANDLE)lParam1 : hComPropSheet;
        result.Result = lParam2;
        Call(s, PROPSHEETUI_REASON_SET_RESULT, (LPARAM)&result);
        return 1;
    }
    }
    return ERR_CPSUI_GETLASTERROR;
}

}  // namespace

extern "C" __declspec(dllexport) LONG WINAPI CommonPropertySheetUIW(HWND hWndOwner, PFNPROPSHEETUI pfnPropSheetUI,
                                                                    LPARAM lParam, LPDWORD pResult)
{
    if (!pfnPropSheetUI)
        return ERR_CPSUI_GETLASTERROR;
    CpsSheet s;
    s.function = pfnPropSheetUI;
    s.info.cbSize = sizeof(PROPSHEETUI_INFO);
    s.info.Version = PROPSHEETUI_INFO_VERSION;
    s.info.Flags = PSUIINFO_UNICODE;
    s.info.hComPropSheet = (HANDLE)&s;
    s.info.pfnComPropSheet = ComPropSheet;
    s.info.lParamInit = lParam;
    if (Call(&s, PROPSHEETUI_REASON_INIT, lParam) <= 0) {
        // The function that failed its initialisation has freed what it made.
        for (HPROPSHEETPAGE p : s.pages)
            DestroyPropertySheetPage(p);
        if (pResult)
            *pResult = CPSUI_CANCEL;
        return CPSUI_CANCEL;
    }
    PROPSHEETUI_INFO_HEADER header{};
    header.cbSize = sizeof header;
    header.hWndParent = hWndOwner;
    Call(&s, PROPSHEETUI_REASON_GET_INFO_HEADER, (LPARAM)&header);
    LONG answer = CPSUI_CANCEL;
    if (!s.pages.empty()) {
        PROPSHEETHEADERW sheet{};
        sheet.dwSize = sizeof sheet;
        sheet.dwFlags = ((header.Flags & PSUIHDRF_NOAPPLYNOW) ? PSH_NOAPPLYNOW : 0) |
                        ((header.Flags & PSUIHDRF_PROPTITLE) ? PSH_PROPTITLE : 0);
        sheet.hwndParent = hWndOwner;
        sheet.hInstance = header.hInst;
        sheet.pszCaption = header.pTitle;
        sheet.nPages = (UINT)s.pages.size();
        sheet.phpage = s.pages.data();
        // The sheet destroys its pages when it closes.
        INT_PTR shown = PropertySheetW(&sheet);
        s.pages.clear();
        answer = shown < 0                        ? ERR_CPSUI_GETLASTERROR
                 : shown == ID_PSREBOOTSYSTEM     ? CPSUI_REBOOTSYSTEM
                 : shown == ID_PSRESTARTWINDOWS   ? CPSUI_RESTARTWINDOWS
                                                  : CPSUI_OK;
    }
    Call(&s, PROPSHEETUI_REASON_DESTROY, answer == CPSUI_OK);
    s.magic = 0;
    if (pResult)
        *pResult = (DWORD)s.info.Result;
    return answer;
}
