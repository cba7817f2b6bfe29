// Time and clocks, the identity of the user and the computer, the Windows
// version and the locale. Answers come from the platform clock (plt/clock.h)
// and the system root's settings (plt/system.h lists them).
#pragma once
#include "win_base.h"

// Time. FILETIME counts 100-ns units since 1601-01-01 UTC. Local time is UTC
// minus the root's time zone bias; no daylight saving is modelled.
void WINAPI GetSystemTime(LPSYSTEMTIME time);
void WINAPI GetLocalTime(LPSYSTEMTIME time);
void WINAPI GetSystemTimeAsFileTime(LPFILETIME time);
BOOL WINAPI FileTimeToSystemTime(const FILETIME *fileTime, LPSYSTEMTIME systemTime);
BOOL WINAPI SystemTimeToFileTime(const SYSTEMTIME *systemTime, LPFILETIME fileTime);
BOOL WINAPI FileTimeToLocalFileTime(const FILETIME *fileTime, LPFILETIME localFileTime);
BOOL WINAPI LocalFileTimeToFileTime(const FILETIME *localFileTime, LPFILETIME fileTime);
LONG WINAPI CompareFileTime(const FILETIME *first, const FILETIME *second);
DWORD WINAPI GetTickCount();
ULONGLONG WINAPI GetTickCount64();
// The counter runs at 10 MHz, as on current Windows.
BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER *count);
BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER *frequency);

// User and computer.
#define UNLEN 256
#define MAX_COMPUTERNAME_LENGTH 15
#define ERROR_NONE_MAPPED 1332
// Size in characters, with the terminating NUL both ways (too small:
// ERROR_INSUFFICIENT_BUFFER and the size needed).
BOOL WINAPI GetUserNameW(LPWSTR buffer, LPDWORD size);
// Size in characters: in, with the NUL; out, without it on success and with it
// when the buffer is too small (ERROR_BUFFER_OVERFLOW).
BOOL WINAPI GetComputerNameW(LPWSTR buffer, LPDWORD size);
#define GetUserName GetUserNameW
#define GetComputerName GetComputerNameW

// Windows version.
#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2
#define VER_NT_WORKSTATION 1
#define VER_NT_DOMAIN_CONTROLLER 2
#define VER_NT_SERVER 3

typedef struct _OSVERSIONINFOW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
} OSVERSIONINFOW, *POSVERSIONINFOW, *LPOSVERSIONINFOW;
static_assert(sizeof(OSVERSIONINFOW) == 276);
static_assert(offsetof(OSVERSIONINFOW, dwPlatformId) == 16);
static_assert(offsetof(OSVERSIONINFOW, szCSDVersion) == 20);

typedef struct _OSVERSIONINFOEXW {
    DWORD dwOSVersionInfoSize;
    DWORD dwMajorVersion;
    DWORD dwMinorVersion;
    DWORD dwBuildNumber;
    DWORD dwPlatformId;
    WCHAR szCSDVersion[128];
    WORD wServicePackMajor;
    WORD wServicePackMinor;
    WORD wSuiteMask;
    BYTE wProductType;
    BYTE wReserved;
} OSVERSIONINFOEXW, *POSVERSIONINFOEXW, *LPOSVERSIONINFOEXW;
static_assert(sizeof(OSVERSIONINFOEXW) == 284);
static_assert(offsetof(OSVERSIONINFOEXW, wServicePackMajor) == 276);
static_assert(offsetof(OSVERSIONINFOEXW, wSuiteMask) == 280);
static_assert(offsetof(OSVERSIONINFOEXW, wProductType) == 282);

// The record's size field must be 276 or 284 (else ERROR_INSUFFICIENT_BUFFER).
// Answers the root's version settings as they stand (no compatibility shim).
BOOL WINAPI GetVersionExW(LPOSVERSIONINFOW info);
#define GetVersionEx GetVersionExW
typedef OSVERSIONINFOW OSVERSIONINFO;
typedef OSVERSIONINFOEXW OSVERSIONINFOEX;

#define VER_MINORVERSION 0x0000001u
#define VER_MAJORVERSION 0x0000002u
#define VER_BUILDNUMBER 0x0000004u
#define VER_PLATFORMID 0x0000008u
#define VER_SERVICEPACKMINOR 0x0000010u
#define VER_SERVICEPACKMAJOR 0x0000020u
#define VER_SUITENAME 0x0000040u
#define VER_PRODUCT_TYPE 0x0000080u
#define VER_EQUAL 1
#define VER_GREATER 2
#define VER_GREATER_EQUAL 3
#define VER_LESS 4
#define VER_LESS_EQUAL 5
#define VER_AND 6
#define VER_OR 7
#define ERROR_BAD_ARGUMENTS 160
#define ERROR_OLD_WIN_VERSION 1150

// Adds the condition for the highest type bit given to the mask (3 bits a type).
ULONGLONG WINAPI VerSetConditionMask(ULONGLONG conditionMask, DWORD typeMask, BYTE condition);
// TRUE when the system meets every requested field. Major, minor and service
// pack numbers compare as one version, highest first, under the condition of
// the highest part asked for. Not met: FALSE and
// ERROR_OLD_WIN_VERSION; no type or no condition: FALSE and ERROR_BAD_ARGUMENTS.
BOOL WINAPI VerifyVersionInfoW(LPOSVERSIONINFOEXW info, DWORD typeMask, ULONGLONG conditionMask);
#define VerifyVersionInfo VerifyVersionInfoW

// Locale. A small table of locales is known: 1033 en-US, 2057 en-GB, 1031
// de-DE, 1036 fr-FR, 1041 ja-JP, 1028 zh-TW, 2052 zh-CN, 1042 ko-KR, 1037
// he-IL, 1025 ar-SA. Other locales answer ERROR_INVALID_PARAMETER.
#define LANG_NEUTRAL 0x00
#define LANG_INVARIANT 0x7f
#define LANG_ARABIC 0x01
#define LANG_CHINESE 0x04
#define LANG_GERMAN 0x07
#define LANG_ENGLISH 0x09
#define LANG_FRENCH 0x0c
#define LANG_HEBREW 0x0d
#define LANG_JAPANESE 0x11
#define LANG_KOREAN 0x12
#define SUBLANG_NEUTRAL 0x00
#define SUBLANG_DEFAULT 0x01
#define SUBLANG_SYS_DEFAULT 0x02
#define SUBLANG_ENGLISH_US 0x01
#define SUBLANG_ENGLISH_UK 0x02
#define SUBLANG_CHINESE_TRADITIONAL 0x01
#define SUBLANG_CHINESE_SIMPLIFIED 0x02
#define SORT_DEFAULT 0x0
#define LANG_USER_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)
#define LANG_SYSTEM_DEFAULT MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT)
#define LOCALE_NEUTRAL 0x0000u
#define LOCALE_USER_DEFAULT 0x0400u
#define LOCALE_SYSTEM_DEFAULT 0x0800u
#define LOCALE_INVARIANT 0x007Fu

// Flags that may be or-ed into the type.
#define LOCALE_NOUSEROVERRIDE 0x80000000u
#define LOCALE_USE_CP_ACP 0x40000000u
#define LOCALE_RETURN_NUMBER 0x20000000u

#define LOCALE_SLANGUAGE 0x00000002u
#define LOCALE_SLOCALIZEDDISPLAYNAME 0x00000002u
#define LOCALE_SABBREVLANGNAME 0x00000003u
#define LOCALE_ICOUNTRY 0x00000005u
#define LOCALE_IDIALINGCODE 0x00000005u
#define LOCALE_SCOUNTRY 0x00000006u
#define LOCALE_SLOCALIZEDCOUNTRYNAME 0x00000006u
#define LOCALE_IDEFAULTCODEPAGE 0x0000000Bu
#define LOCALE_IMEASURE 0x0000000Du
#define LOCALE_SDECIMAL 0x0000000Eu
#define LOCALE_IDATE 0x00000021u
#define LOCALE_SISO639LANGNAME 0x00000059u
#define LOCALE_SISO3166CTRYNAME 0x0000005Au
#define LOCALE_SNAME 0x0000005Cu
#define LOCALE_IREADINGLAYOUT 0x00000070u
#define LOCALE_SENGLANGUAGE 0x00001001u
#define LOCALE_SENGLISHLANGUAGENAME 0x00001001u
#define LOCALE_SENGCOUNTRY 0x00001002u
#define LOCALE_SENGLISHCOUNTRYNAME 0x00001002u
#define LOCALE_IDEFAULTANSICODEPAGE 0x00001004u
#define LOCALE_IPAPERSIZE 0x0000100Au

// Answers the characters written with the NUL (or, for size 0, the size
// needed); 0 on failure: ERROR_INSUFFICIENT_BUFFER (too small),
// ERROR_INVALID_PARAMETER (unknown locale, bad buffer), ERROR_INVALID_FLAGS
// (unknown type). LOCALE_RETURN_NUMBER writes a DWORD and answers 2.
int WINAPI GetLocaleInfoW(LCID locale, LCTYPE type, LPWSTR buffer, int size);
#define GetLocaleInfo GetLocaleInfoW
LANGID WINAPI GetUserDefaultLangID();
LCID WINAPI GetUserDefaultLCID();
LANGID WINAPI GetSystemDefaultLangID();
LCID WINAPI GetSystemDefaultLCID();
LANGID WINAPI GetUserDefaultUILanguage();
LANGID WINAPI GetSystemDefaultUILanguage();
// The calling thread's locale: the user locale unless SetThreadLocale changed it.
LCID WINAPI GetThreadLocale();
BOOL WINAPI SetThreadLocale(LCID locale);
