// Locale information for a small table of locales, and the default locale and
// language ids from the root's system settings (plt/system.h).
#include "plt/root.h"
#include "plt/system.h"
#include "plt/text.h"
#include "windows.h"

#include <string>

namespace {

struct LocaleRow {
    LANGID lang;
    const char *name;          // LOCALE_SNAME
    const char *iso639;        // LOCALE_SISO639LANGNAME
    const char *iso3166;       // LOCALE_SISO3166CTRYNAME
    const char *abbrev;        // LOCALE_SABBREVLANGNAME
    const char *language;      // LOCALE_SENGLANGUAGE
    const char *country;       // LOCALE_SENGCOUNTRY, LOCALE_SCOUNTRY
    const char *display;       // LOCALE_SLANGUAGE
    const char *decimal;       // LOCALE_SDECIMAL
    DWORD dialingCode;         // LOCALE_ICOUNTRY
    DWORD measure;             // LOCALE_IMEASURE: 0 metric, 1 U.S.
    DWORD dateOrder;           // LOCALE_IDATE: 0 M-D-Y, 1 D-M-Y, 2 Y-M-D
    DWORD ansiCodePage;        // LOCALE_IDEFAULTANSICODEPAGE
    DWORD oemCodePage;         // LOCALE_IDEFAULTCODEPAGE
    DWORD paperSize;           // LOCALE_IPAPERSIZE: 1 Letter, 9 A4
    DWORD readingLayout;       // LOCALE_IREADINGLAYOUT: 0 left to right, 1 right to left
};

const LocaleRow kLocales[] = {
    {1033, "en-US", "en", "US", "ENU", "English", "United States", "English (United States)", ".", 1, 1, 0, 1252, 437, 1, 0},
    {2057, "en-GB", "en", "GB", "ENG", "English", "United Kingdom", "English (United Kingdom)", ".", 44, 0, 1, 1252, 850, 9, 0},
    {1031, "de-DE", "de", "DE", "DEU", "German", "Germany", "German (Germany)", ",", 49, 0, 1, 1252, 850, 9, 0},
    {1036, "fr-FR", "fr", "FR", "FRA", "French", "France", "French (France)", ",", 33, 0, 1, 1252, 850, 9, 0},
    {1041, "ja-JP", "ja", "JP", "JPN", "Japanese", "Japan", "Japanese (Japan)", ".", 81, 0, 2, 932, 932, 9, 0},
    {1028, "zh-TW", "zh", "TW", "CHT", "Chinese", "Taiwan", "Chinese (Traditional, Taiwan)", ".", 886, 0, 2, 950, 950, 9, 0},
    {2052, "zh-CN", "zh", "CN", "CHS", "Chinese", "China", "Chinese (Simplified, China)", ".", 86, 0, 2, 936, 936, 9, 0},
    {1042, "ko-KR", "ko", "KR", "KOR", "Korean", "Korea", "Korean (Korea)", ".", 82, 0, 2, 949, 949, 9, 0},
    {1037, "he-IL", "he", "IL", "HEB", "Hebrew", "Israel", "Hebrew (Israel)", ".", 972, 0, 1, 1255, 862, 9, 1},
    {1025, "ar-SA", "ar", "SA", "ARA", "Arabic", "Saudi Arabia", "Arabic (Saudi Arabia)", ".", 966, 0, 1, 1256, 720, 9, 1},
};

// How a type is answered: a text field or a number of the row.
struct TypeRule {
    LCTYPE type;
    const char *LocaleRow::*text;
    DWORD LocaleRow::*number;
};

const TypeRule kTypes[] = {
    {LOCALE_SLANGUAGE, &LocaleRow::display, nullptr},
    {LOCALE_SABBREVLANGNAME, &LocaleRow::abbrev, nullptr},
    {LOCALE_ICOUNTRY, nullptr, &LocaleRow::dialingCode},
    {LOCALE_SCOUNTRY, &LocaleRow::country, nullptr},
    {LOCALE_IDEFAULTCODEPAGE, nullptr, &LocaleRow::oemCodePage},
    {LOCALE_IMEASURE, nullptr, &LocaleRow::measure},
    {LOCALE_SDECIMAL, &LocaleRow::decimal, nullptr},
    {LOCALE_IDATE, nullptr, &LocaleRow::dateOrder},
    {LOCALE_SISO639LANGNAME, &LocaleRow::iso639, nullptr},
    {LOCALE_SISO3166CTRYNAME, &LocaleRow::iso3166, nullptr},
    {LOCALE_SNAME, &LocaleRow::name, nullptr},
    {LOCALE_IREADINGLAYOUT, nullptr, &LocaleRow::readingLayout},
    {LOCALE_SENGLANGUAGE, &LocaleRow::language, nullptr},
    {LOCALE_SENGCOUNTRY, &LocaleRow::country, nullptr},
    {LOCALE_IDEFAULTANSICODEPAGE, nullptr, &LocaleRow::ansiCodePage},
    {LOCALE_IPAPERSIZE, nullptr, &LocaleRow::paperSize},
};

// A locale or language id setting; fallback when unset or out of range.
DWORD IdSetting(const char *name, DWORD fallback, DWORD limit)
{
    long long v = plt_GetSettingInt(name, fallback);
    return (v <= 0 || v > (long long)limit) ? fallback : (DWORD)v;
}

// The user locale of the settings ("lcid").
LCID UserLcid()
{
    return IdSetting("lcid", 1033, 0xFFFFF);
}

// The system locale of the settings ("system_lcid", else the user locale).
LCID SystemLcid()
{
    return IdSetting("system_lcid", UserLcid(), 0xFFFFF);
}

// The table row of a locale id, the default ids resolved; nullptr if unknown.
const LocaleRow *FindLocale(LCID lcid)
{
    if (lcid >> 20)
        return nullptr;
    LANGID lang = LANGIDFROMLCID(lcid);
    if (PRIMARYLANGID(lang) == LANG_NEUTRAL) {
        WORD sub = SUBLANGID(lang);
        if (sub == SUBLANG_SYS_DEFAULT)
            lang = LANGIDFROMLCID(SystemLcid());
        else if (sub == SUBLANG_NEUTRAL || sub == SUBLANG_DEFAULT || sub == 3)  // 3: custom default
            lang = LANGIDFROMLCID(UserLcid());
    }
    for (const LocaleRow &row : kLocales)
        if (row.lang == lang)
            return &row;
    return nullptr;
}

thread_local LCID t_threadLocale = 0;

} // namespace

// One value of a locale as text (or a number); the characters written with the NUL.
int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int size)
{
    if (size < 0 || (size > 0 && !buffer)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const LocaleRow *row = FindLocale(locale);
    if (!row) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    bool asNumber = (type & LOCALE_RETURN_NUMBER) != 0;
    LCTYPE base = type & ~(LOCALE_NOUSEROVERRIDE | LOCALE_USE_CP_ACP | LOCALE_RETURN_NUMBER);
    const TypeRule *rule = nullptr;
    for (const TypeRule &r : kTypes)
        if (r.type == base)
            rule = &r;
    if (!rule || (asNumber && !rule->number)) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    if (asNumber) {
        // The DWORD takes two characters' room.
        const int needed = sizeof(DWORD) / sizeof(WCHAR);
        if (size == 0)
            return needed;
        if (size < needed) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return 0;
        }
        DWORD value = row->*(rule->number);
        CopyMemory(buffer, &value, sizeof(value));
        return needed;
    }
    std::u16string text = rule->text ? plt_FromUtf8(row->*(rule->text))
                                     : plt_FromUtf8(std::to_string(row->*(rule->number)));
    int needed = (int)text.size() + 1;
    if (size == 0)
        return needed;
    if (size < needed) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    text.copy(buffer, text.size());
    buffer[text.size()] = 0;
    return needed;
}

// The default ids of the user and the system, and their interface languages.
LCID WINAPI GetUserDefaultLCID()
{
    return UserLcid();
}

LANGID WINAPI GetUserDefaultLangID()
{
    return LANGIDFROMLCID(UserLcid());
}

LCID WINAPI GetSystemDefaultLCID()
{
    return SystemLcid();
}

LANGID WINAPI GetSystemDefaultLangID()
{
    return LANGIDFROMLCID(SystemLcid());
}

LANGID WINAPI GetUserDefaultUILanguage()
{
    return (LANGID)IdSetting("ui_language", LANGIDFROMLCID(UserLcid()), 0xFFFF);
}

LANGID WINAPI GetSystemDefaultUILanguage()
{
    return (LANGID)IdSetting("system_ui_language", GetUserDefaultUILanguage(), 0xFFFF);
}

// The calling thread's locale.
LCID WINAPI GetThreadLocale()
{
    return t_threadLocale ? t_threadLocale : UserLcid();
}

// Sets the calling thread's locale; FALSE and ERROR_INVALID_PARAMETER for a
// locale this system does not know.
BOOL WINAPI SetThreadLocale(LCID locale)
{
    const LocaleRow *row = FindLocale(locale);
    if (!row) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    t_threadLocale = PRIMARYLANGID(LANGIDFROMLCID(locale)) == LANG_NEUTRAL ? row->lang : locale;
    return TRUE;
}

// Puts the calling thread's locale back to the user locale (test reset).
void plt_ResetThreadLocale()
{
    t_threadLocale = 0;
}
