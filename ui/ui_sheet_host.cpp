// Who hosts a document sheet: an application asking for a job's settings, or
// the shell's printing-preferences window, told apart by the sheet's mode and
// the title of the window above the sheet.
#include "ui_sheet.h"

#include "utl.h"

namespace {

// The resource module's own preferences title.
const UINT kPreferencesTitleString = 751;
// The system printer user interface's preferences title.
const UINT kPrintUiTitleString = 15380;

// Titles of the printing-preferences window in the languages the system ships, in the order tried.
const WCHAR *const kBuiltinTitles[] = {
    TEXT("印刷設定"),
    TEXT("Printing Preferences"),
    TEXT("打印首选项"),
    TEXT("列印喜好設定"),
    TEXT("인쇄 기본 설정"),
    TEXT("Voorkeursinstellingen"),
    TEXT("Options d'impression"),
    TEXT("Druckeinstellungen"),
    TEXT("Preferenze stampa"),
    TEXT("Preferências de impressão"),
    TEXT("Preferencias de impresión"),
    TEXT("utskriftsinställningar"),
    TEXT("Utskriftsinnstillinger"),
    TEXT("Udskriftsindstillinger"),
    TEXT("Tulostusmääritykset"),
    TEXT("Настройка печати"),
    TEXT("Preferencje drukowania"),
    TEXT("nyomtatási beállításai"),
    TEXT("Preferinţe imprimare"),
    TEXT("Předvolby tisku"),
    TEXT("Προτιμήσεις εκτύπωσης"),
    TEXT("Yazdırma Tercihleri"),
    TEXT("تفضيلات الطباعة"),
    TEXT("העדפות הדפסה"),
    TEXT("Nyomtatási beállítások"),
    // Kept as the table has always held it, though it reads as a toner message.
    TEXT("انخفاض مسحوق الحبر"),
    TEXT("Préférences de l'impression"),
    TEXT("Utskriftsinställningar för"),
    TEXT("utskriftsinnstillinger"),
    TEXT("Настройки друку"),
};
static_assert(sizeof kBuiltinTitles / sizeof kBuiltinTitles[0] == 30, "thirty built-in titles");

// The first occurrence of pattern in text, case-sensitive; null when none.
const WCHAR *FindText(const WCHAR *text, const WCHAR *pattern)
{
    if (!text || !pattern || !pattern[0])
        return nullptr;
    for (; *text; ++text) {
        const WCHAR *a = text;
        const WCHAR *b = pattern;
        while (*a && *b && *a == *b) {
            ++a;
            ++b;
        }
        if (!*b)
            return text;
    }
    return nullptr;
}

// 1 when the base name of path without its extension is "SHELL32" (case aside).
INT IsShellModule(const WCHAR *path)
{
    const WCHAR *base = path;
    for (const WCHAR *p = path; *p; ++p)
        if (*p == '\\' || *p == '/')
            base = p + 1;
    const WCHAR *dot = nullptr;
    for (const WCHAR *p = base; *p; ++p)
        if (*p == '.')
            dot = p;
    INT length = dot ? (INT)(dot - base) : lstrlenW(base);
    const WCHAR shell[] = TEXT("SHELL32");
    if (length != 7)
        return 0;
    for (INT i = 0; i < 7; ++i) {
        WCHAR c = base[i] >= 'a' && base[i] <= 'z' ? (WCHAR)(base[i] - 32) : base[i];
        if (c != shell[i])
            return 0;
    }
    return 1;
}

} // namespace

INT ui_TitleHasPattern(LPCWSTR title, LPCWSTR pattern, LPCWSTR printerName)
{
    const WCHAR *first = FindText(title, pattern);
    if (!first)
        return 0;
    // A printer named after the pattern puts it into every title of its
    // sheets; only a second occurrence then tells the preferences window.
    if (FindText(printerName, pattern))
        return FindText(first + lstrlenW(pattern), pattern) ? 1 : 0;
    return 1;
}

INT ui_LoadPrintUiTitle(LPWSTR buffer, DWORD capacity)
{
    if (!buffer || capacity == 0)
        return 0;
    buffer[0] = 0;
    WCHAR path[MAX_PATH + 64] = {};
    WCHAR language[UI_TITLE_CHARS + 1] = {};
    HKEY key = nullptr;
    INT fallback = 0;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Control Panel\\Desktop"), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        DWORD type = 0;
        DWORD bytes = UI_TITLE_CHARS * sizeof(WCHAR);
        fallback = RegQueryValueExW(key, TEXT("MultiUILanguageID"), nullptr, &type, (LPBYTE)language, &bytes) ==
                       ERROR_SUCCESS &&
                   (type == REG_SZ || type == REG_EXPAND_SZ) && language[0];
        RegCloseKey(key);
    }
    if (fallback) {
        DWORD id = 0;
        for (const WCHAR *p = language; *p; ++p) {
            WCHAR c = *p;
            INT digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                                      : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
            if (digit < 0)
                break;
            id = (id << 4) | (DWORD)digit;
        }
        UINT n = GetWindowsDirectoryW(path, MAX_PATH);
        if (n == 0 || n >= MAX_PATH)
            return 0;
        wsprintfW(path + n, TEXT("\\MUI\\Fallback\\%04x\\printui.dll.mui"), (UINT)(id & 0xFFFF));
    } else {
        UINT n = GetSystemDirectoryW(path, MAX_PATH);
        if (n == 0 || n >= MAX_PATH)
            return 0;
        lstrcatW(path, TEXT("\\printui.dll"));
    }
    HMODULE library = LoadLibraryW(path);
    if (!library)
        return 0;
    INT chars = capacity > UI_TITLE_CHARS + 1 ? (INT)UI_TITLE_CHARS + 1 : (INT)capacity;
    INT got = LoadStringW((HINSTANCE)library, kPrintUiTitleString, buffer, chars);
    FreeLibrary(library);
    if (got <= 0) {
        buffer[0] = 0;
        return 0;
    }
    return 1;
}

INT ui_DetectPreferencesHost(HWND window, LPCWSTR printerName, WORD sheetMode)
{
    // The title of the window just below the top of the chain above the sheet.
    HWND titled = nullptr;
    HWND top = window;
    for (INT depth = 0; top && depth < 1000; ++depth) {
        HWND parent = GetParent(top);
        if (!parent)
            break;
        titled = top;
        top = parent;
    }
    WCHAR title[UI_TITLE_CHARS + 1] = {};
    if (titled)
        GetWindowTextW(titled, title, UI_TITLE_CHARS + 1);
    if (utl_IsWindowsXpOrLater()) {
        if (!(sheetMode & 0x10))
            return UI_HOST_APPLICATION;
    } else {
        WCHAR module[MAX_PATH + 1] = {};
        HINSTANCE owner = top ? (HINSTANCE)GetWindowLongPtrW(top, GWLP_HINSTANCE) : nullptr;
        if (!window || !GetModuleFileNameW((HMODULE)owner, module, MAX_PATH + 1) || !IsShellModule(module))
            return UI_HOST_APPLICATION;
    }
    WCHAR pattern[UI_TITLE_CHARS + 1] = {};
    if (utl_LoadResourceString(kPreferencesTitleString, pattern, UI_TITLE_CHARS + 1) > 0 &&
        ui_TitleHasPattern(title, pattern, printerName))
        return UI_HOST_MODULE_TITLE;
    for (const WCHAR *builtin : kBuiltinTitles)
        if (ui_TitleHasPattern(title, builtin, printerName))
            return UI_HOST_BUILTIN_TITLE;
    if (ui_LoadPrintUiTitle(pattern, UI_TITLE_CHARS + 1) && ui_TitleHasPattern(title, pattern, printerName))
        return UI_HOST_SYSTEM_TITLE;
    return UI_HOST_UNKNOWN;
}
