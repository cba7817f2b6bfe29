// User and computer names, the Windows version and the locale answers.
#include "plt/root.h"
#include "plt/system.h"
#include "root_fixture.h"
#include "utf16.h"

#include <windows.h>

#include <string>

namespace {

using SystemInfoTest = brtest::RootFixture;
using brtest::U8;
using brtest::W;

// Marks elements that were not written. None of the expected texts contains it.
constexpr WCHAR kFill = 0x2A2A;

// The size is capacity on the way in and needed length on the way out. It counts the NUL on
// success as well as on failure, so "alice" gives 6 in every row and a caller can allocate from
// it.
TEST_F(SystemInfoTest, UserNameBufferProtocolCountsTheNul)
{
    // The default root's user is "alice": 6 characters with the NUL.
    struct Case {
        DWORD capacity;
        bool nullBuffer;
        BOOL ok;
        // The value 0xdeadbeef in a row means the call must leave the last error alone.
        DWORD error;
        DWORD sizeAfter;
    };
    const Case cases[] = {
        {6, false, TRUE, 0xdeadbeef, 6},               // exact
        {7, false, TRUE, 0xdeadbeef, 6},               // one more
        {UNLEN + 1, false, TRUE, 0xdeadbeef, 6},
        {5, false, FALSE, ERROR_INSUFFICIENT_BUFFER, 6},  // one less
        {0, false, FALSE, ERROR_INSUFFICIENT_BUFFER, 6},
        {0, true, FALSE, ERROR_INSUFFICIENT_BUFFER, 6},
        {64, true, FALSE, ERROR_INSUFFICIENT_BUFFER, 6},  // a null buffer never gets written
    };
    for (const Case &c : cases) {
        // One element more than the largest capacity in the table, so there is an element to check
        // behind the end.
        WCHAR buffer[UNLEN + 2];
        for (WCHAR &ch : buffer)
            ch = kFill;
        DWORD size = c.capacity;
        SetLastError(0xdeadbeef);
        EXPECT_EQ(GetUserNameW(c.nullBuffer ? nullptr : buffer, &size), c.ok) << c.capacity;
        EXPECT_EQ(GetLastError(), c.error) << c.capacity;
        EXPECT_EQ(size, c.sizeAfter) << c.capacity;
        if (c.ok) {
            EXPECT_EQ(U8(buffer), "alice");
        } else if (!c.nullBuffer) {
            // A buffer that is too small receives nothing, not even a cut name.
            EXPECT_EQ(buffer[0], kFill) << c.capacity;
        }
        // The first element behind the stated capacity: index 6 for a capacity of 6. The limit
        // keeps the index inside the array.
        EXPECT_EQ(buffer[c.capacity < UNLEN + 1 ? c.capacity : UNLEN + 1], kFill) << "wrote past the buffer";
    }
    SetLastError(0xdeadbeef);
    // Without a size there is nowhere to report the needed length, so this is a parameter error
    // and not a short buffer.
    EXPECT_FALSE(GetUserNameW(nullptr, nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

// The setting is read at the time of the call, so changing it between calls changes the answer.
TEST_F(SystemInfoTest, UserNameComesFromTheSettingAndAnEmptyOneFails)
{
    ASSERT_TRUE(plt_SetSetting("user", "Jürgen"));
    WCHAR buffer[16];
    DWORD size = 16;
    ASSERT_TRUE(GetUserNameW(buffer, &size));
    // Six UTF-16 units and the NUL. The UTF-8 form of the name has one byte more, which must not
    // leak into the count.
    EXPECT_EQ(size, 7u);
    EXPECT_EQ(std::u16string(buffer), W("Jürgen"));
    ASSERT_TRUE(plt_SetSetting("user", ""));
    size = 16;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetUserNameW(buffer, &size));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_NONE_MAPPED);
}

// Unlike the user name, the size excludes the NUL on success and includes it on failure: 9 against
// 10 for the same name. The error for a short buffer differs as well.
TEST_F(SystemInfoTest, ComputerNameBufferProtocolCountsWithoutTheNulOnSuccess)
{
    // The default root's computer is "BRENNA-PC": 9 characters.
    struct Case {
        DWORD capacity;
        bool nullBuffer;
        BOOL ok;
        DWORD error;
        DWORD sizeAfter;
    };
    const Case cases[] = {
        {10, false, TRUE, 0xdeadbeef, 9},
        {11, false, TRUE, 0xdeadbeef, 9},
        {MAX_COMPUTERNAME_LENGTH + 1, false, TRUE, 0xdeadbeef, 9},
        {9, false, FALSE, ERROR_BUFFER_OVERFLOW, 10},
        {0, true, FALSE, ERROR_BUFFER_OVERFLOW, 10},
    };
    for (const Case &c : cases) {
        // The largest capacity in the table is MAX_COMPUTERNAME_LENGTH + 1, which leaves the last
        // element as guard.
        WCHAR buffer[MAX_COMPUTERNAME_LENGTH + 2];
        for (WCHAR &ch : buffer)
            ch = kFill;
        DWORD size = c.capacity;
        SetLastError(0xdeadbeef);
        EXPECT_EQ(GetComputerNameW(c.nullBuffer ? nullptr : buffer, &size), c.ok) << c.capacity;
        EXPECT_EQ(GetLastError(), c.error) << c.capacity;
        EXPECT_EQ(size, c.sizeAfter) << c.capacity;
        if (c.ok) {
            EXPECT_EQ(U8(buffer), "BRENNA-PC");
        }
        EXPECT_EQ(buffer[c.capacity], kFill) << "wrote past the buffer";
    }
    // A longer name is cut to the NetBIOS length; an empty one fails.
    ASSERT_TRUE(plt_SetSetting("computer", "PRINTSERVER-OF-THE-THIRD-FLOOR"));
    WCHAR buffer[32];
    DWORD size = 32;
    ASSERT_TRUE(GetComputerNameW(buffer, &size));
    // Fifteen characters remain, cut in the middle of the name. The buffer of 32 had room for all
    // of it, so the limit comes from the name rule.
    EXPECT_EQ(size, (DWORD)MAX_COMPUTERNAME_LENGTH);
    EXPECT_EQ(U8(buffer), "PRINTSERVER-OF-");
    ASSERT_TRUE(plt_SetSetting("computer", ""));
    size = 32;
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetComputerNameW(buffer, &size));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
}

// The caller states which record it has through the size field. Just two sizes are accepted, the
// short and the extended record, and one byte more or less is refused.
TEST_F(SystemInfoTest, GetVersionExChecksTheRecordSize)
{
    struct Case {
        DWORD recordSize;
        BOOL ok;
    };
    const Case cases[] = {
        {sizeof(OSVERSIONINFOW), TRUE},
        {sizeof(OSVERSIONINFOEXW), TRUE},
        {sizeof(OSVERSIONINFOW) - 1, FALSE},
        {sizeof(OSVERSIONINFOW) + 1, FALSE},
        {sizeof(OSVERSIONINFOEXW) + 1, FALSE},
        {0, FALSE},
    };
    for (const Case &c : cases) {
        // The extended record backs all cases, so the short form can be checked for writes behind
        // its end.
        OSVERSIONINFOEXW info;
        // A pattern in every byte shows which fields the call filled in.
        FillMemory(&info, sizeof(info), 0x5A);
        info.dwOSVersionInfoSize = c.recordSize;
        SetLastError(0xdeadbeef);
        EXPECT_EQ(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info)), c.ok) << c.recordSize;
        if (!c.ok) {
            EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER) << c.recordSize;
            // A refused size leaves the record as it was.
            EXPECT_EQ(info.dwMajorVersion, 0x5A5A5A5Au);
            continue;
        }
        EXPECT_EQ(GetLastError(), 0xdeadbeef);
        EXPECT_EQ(info.dwOSVersionInfoSize, c.recordSize);
        EXPECT_EQ(info.dwMajorVersion, 10u);
        EXPECT_EQ(info.dwMinorVersion, 0u);
        EXPECT_EQ(info.dwBuildNumber, 19045u);
        EXPECT_EQ(info.dwPlatformId, (DWORD)VER_PLATFORM_WIN32_NT);
        EXPECT_EQ(info.szCSDVersion[0], 0);
        // wServicePackMajor is the first field that only the extended record has, so it must keep
        // the pattern when the short size was given.
        if (c.recordSize == sizeof(OSVERSIONINFOW)) {
            EXPECT_EQ(info.wServicePackMajor, 0x5A5A) << "the short record was written past";
        } else {
            EXPECT_EQ(info.wServicePackMajor, 0);
            EXPECT_EQ(info.wProductType, VER_NT_WORKSTATION);
        }
    }
}

// Every field checked here comes from a setting, so a test can present another Windows version to
// the code that asks.
TEST_F(SystemInfoTest, GetVersionExAnswersTheSettings)
{
    ASSERT_TRUE(plt_SetSetting("os_major", "5"));
    ASSERT_TRUE(plt_SetSetting("os_minor", "1"));
    ASSERT_TRUE(plt_SetSetting("os_build", "2600"));
    ASSERT_TRUE(plt_SetSetting("os_csd", "Service Pack 3"));
    ASSERT_TRUE(plt_SetSetting("os_sp_major", "3"));
    ASSERT_TRUE(plt_SetSetting("os_platform", "1"));
    OSVERSIONINFOEXW info{};
    info.dwOSVersionInfoSize = sizeof(info);
    ASSERT_TRUE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info)));
    EXPECT_EQ(info.dwMajorVersion, 5u);
    EXPECT_EQ(info.dwMinorVersion, 1u);
    EXPECT_EQ(info.dwBuildNumber, 2600u);
    EXPECT_EQ(info.dwPlatformId, 1u);
    EXPECT_EQ(U8(info.szCSDVersion), "Service Pack 3");
    EXPECT_EQ(info.wServicePackMajor, 3);
    // This setting makes even a correct call fail, which lets callers be tested for that path.
    ASSERT_TRUE(plt_SetSetting("version_fail", "1"));
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(GetVersionExW(reinterpret_cast<LPOSVERSIONINFOW>(&info)));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_FUNCTION);
    SetLastError(0xdeadbeef);
    // The failure setting is still on, yet the null record gives the parameter error, so the
    // pointer is checked first.
    EXPECT_FALSE(GetVersionExW(nullptr));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

// Each type bit has a field of three bits at three times its bit number: the major version is bit
// 1 and lands at 3, the suite is bit 6 and lands at 18, and the product type is bit 7 and lands at
// 21.
TEST_F(SystemInfoTest, VerSetConditionMaskPlacesThreeBitsPerType)
{
    EXPECT_EQ(VerSetConditionMask(0, VER_MINORVERSION, VER_EQUAL), 0x1ull);
    EXPECT_EQ(VerSetConditionMask(0, VER_MAJORVERSION, VER_GREATER_EQUAL), 0x3ull << 3);
    EXPECT_EQ(VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_LESS_EQUAL), 0x5ull << 21);
    EXPECT_EQ(VerSetConditionMask(0, VER_SUITENAME, VER_OR), 0x7ull << 18);
    // Several type bits: only the highest takes the condition.
    EXPECT_EQ(VerSetConditionMask(0, VER_MAJORVERSION | VER_MINORVERSION, VER_EQUAL), 0x1ull << 3);
    // Without a type or without a condition the mask comes back unchanged.
    EXPECT_EQ(VerSetConditionMask(0x1, 0, VER_EQUAL), 0x1ull);
    EXPECT_EQ(VerSetConditionMask(0x1, VER_MAJORVERSION, 0), 0x1ull);
}

// The selected parts are compared from major down to service pack, and the first that differs
// decides. System 10.0 meets "at least 6.2" although its minor 0 is below 2. Comparing each part
// alone would reject it.
TEST_F(SystemInfoTest, VerifyVersionInfoComparesMajorMinorAndServicePackAsOneVersion)
{
    struct Case {
        const char *system;  // major.minor.sp
        DWORD major, minor;
        WORD sp;
        DWORD types;
        BYTE condition;
        BOOL met;
    };
    // The service pack counts only in rows that use mms. In the mm rows it is ignored, as in 6.1.1
    // against 6.2.
    const DWORD mm = VER_MAJORVERSION | VER_MINORVERSION;
    const DWORD mms = mm | VER_SERVICEPACKMAJOR;
    const Case cases[] = {
        {"10.0.0", 5, 1, 0, mm, VER_GREATER_EQUAL, TRUE},  // Windows XP or later
        {"10.0.0", 6, 2, 0, mm, VER_GREATER_EQUAL, TRUE},  // Windows 8 or later: the major decides
        {"6.2.0", 6, 2, 0, mm, VER_GREATER_EQUAL, TRUE},
        {"6.1.1", 6, 2, 0, mm, VER_GREATER_EQUAL, FALSE},
        {"5.0.4", 5, 1, 0, mm, VER_GREATER_EQUAL, FALSE},
        {"5.2.0", 5, 1, 1, mms, VER_GREATER_EQUAL, TRUE},  // the minor decides before the service pack
        {"5.1.0", 5, 1, 1, mms, VER_GREATER_EQUAL, FALSE},
        {"5.1.2", 5, 1, 1, mms, VER_GREATER_EQUAL, TRUE},
        {"6.0.0", 6, 0, 0, mm, VER_EQUAL, TRUE},
        {"6.1.0", 6, 0, 0, mm, VER_EQUAL, FALSE},
        {"6.1.0", 6, 1, 0, mm, VER_GREATER, FALSE},
        {"6.1.0", 6, 0, 0, mm, VER_GREATER, TRUE},
        {"5.1.0", 6, 0, 0, mm, VER_LESS, TRUE},
        {"6.0.0", 6, 0, 0, mm, VER_LESS_EQUAL, TRUE},
        {"10.0.0", 10, 0, 0, VER_MINORVERSION, VER_EQUAL, TRUE},
    };
    for (const Case &c : cases) {
        unsigned major = 0, minor = 0, sp = 0;
        // Splits the system column into the three settings that the version check reads.
        ASSERT_EQ(sscanf(c.system, "%u.%u.%u", &major, &minor, &sp), 3);
        plt_SetSetting("os_major", std::to_string(major));
        plt_SetSetting("os_minor", std::to_string(minor));
        plt_SetSetting("os_sp_major", std::to_string(sp));
        OSVERSIONINFOEXW want{};
        want.dwOSVersionInfoSize = sizeof(want);
        want.dwMajorVersion = c.major;
        want.dwMinorVersion = c.minor;
        want.wServicePackMajor = c.sp;
        ULONGLONG mask = 0;
        // The condition is set one type at a time, because a call with several type bits would
        // give it to the highest only.
        for (DWORD bit : {VER_MAJORVERSION, VER_MINORVERSION, VER_SERVICEPACKMAJOR})
            if (c.types & bit)
                mask = VerSetConditionMask(mask, bit, c.condition);
        SetLastError(0xdeadbeef);
        EXPECT_EQ(VerifyVersionInfoW(&want, c.types, mask), c.met)
            << c.system << " against " << c.major << "." << c.minor << "." << c.sp << " condition "
            << (int)c.condition;
        // An unmet condition is reported as a failure with its own error, while a met one leaves
        // the marker in place.
        EXPECT_EQ(GetLastError(), c.met ? 0xdeadbeef : (DWORD)ERROR_OLD_WIN_VERSION) << c.system;
    }
}

// The remaining fields are compared singly against the default system. Two failures must be kept
// apart: a comparison that does not hold gives ERROR_OLD_WIN_VERSION, and a request that makes no
// sense gives ERROR_BAD_ARGUMENTS.
TEST_F(SystemInfoTest, VerifyVersionInfoOtherFieldsAndBadArguments)
{
    OSVERSIONINFOEXW want{};
    want.dwOSVersionInfoSize = sizeof(want);
    // Below the default build 19045, so "at least" holds and "exactly" does not.
    want.dwBuildNumber = 19000;
    want.dwPlatformId = VER_PLATFORM_WIN32_NT;
    want.wProductType = VER_NT_WORKSTATION;
    want.wSuiteMask = 0x100;
    struct Case {
        const char *what;
        DWORD types;
        ULONGLONG mask;
        BOOL met;
        DWORD error;
    };
    // The server row asks for a product type greater than workstation, which the default
    // workstation is not. The last row selects two types but gives a condition for one, and that
    // is enough to refuse the request.
    const Case cases[] = {
        {"build at least 19000", VER_BUILDNUMBER, VerSetConditionMask(0, VER_BUILDNUMBER, VER_GREATER_EQUAL), TRUE,
         0xdeadbeef},
        {"build exactly 19000", VER_BUILDNUMBER, VerSetConditionMask(0, VER_BUILDNUMBER, VER_EQUAL), FALSE,
         ERROR_OLD_WIN_VERSION},
        {"NT platform", VER_PLATFORMID, VerSetConditionMask(0, VER_PLATFORMID, VER_EQUAL), TRUE, 0xdeadbeef},
        {"workstation", VER_PRODUCT_TYPE, VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_EQUAL), TRUE, 0xdeadbeef},
        {"server", VER_PRODUCT_TYPE, VerSetConditionMask(0, VER_PRODUCT_TYPE, VER_GREATER), FALSE,
         ERROR_OLD_WIN_VERSION},
        {"suite bits all there", VER_SUITENAME, VerSetConditionMask(0, VER_SUITENAME, VER_AND), TRUE, 0xdeadbeef},
        {"no type", 0, VerSetConditionMask(0, VER_BUILDNUMBER, VER_EQUAL), FALSE, ERROR_BAD_ARGUMENTS},
        {"no condition", VER_BUILDNUMBER, 0, FALSE, ERROR_BAD_ARGUMENTS},
        {"a type without its condition", VER_BUILDNUMBER | VER_PLATFORMID,
         VerSetConditionMask(0, VER_BUILDNUMBER, VER_EQUAL), FALSE, ERROR_BAD_ARGUMENTS},
    };
    for (const Case &c : cases) {
        SetLastError(0xdeadbeef);
        EXPECT_EQ(VerifyVersionInfoW(&want, c.types, c.mask), c.met) << c.what;
        EXPECT_EQ(GetLastError(), c.error) << c.what;
    }
    // Adds a bit the system does not have. VER_AND wants all the bits and fails, while VER_OR is
    // content with the shared 0x100.
    want.wSuiteMask = 0x101;
    EXPECT_FALSE(VerifyVersionInfoW(&want, VER_SUITENAME, VerSetConditionMask(0, VER_SUITENAME, VER_AND)));
    EXPECT_TRUE(VerifyVersionInfoW(&want, VER_SUITENAME, VerSetConditionMask(0, VER_SUITENAME, VER_OR)));
}

// One answer of GetLocaleInfoW as UTF-8; "!" and the error when it fails.
std::string LocaleText(LCID lcid, LCTYPE type)
{
    WCHAR buffer[128];
    SetLastError(0xdeadbeef);
    int n = GetLocaleInfoW(lcid, type, buffer, 128);
    // The count includes the NUL, so even an empty text would give 1, and 0 can only mean failure.
    // An invalid parameter, for example, reads as "!87".
    if (n == 0)
        return "!" + std::to_string(GetLastError());
    return U8(buffer);
}

// Checks the answers locale by locale, all as text, even those that are numbers.
TEST_F(SystemInfoTest, LocaleTableAnswersEachLocale)
{
    struct Case {
        LCID lcid;
        // The country is the dialling code. A measure of 0 is metric and 1 is U.S.; a date order
        // of 0 starts with the month, 1 with the day and 2 with the year. Paper 1 is Letter and 9
        // is A4.
        const char *name, *iso639, *iso3166, *english, *country, *measure, *decimal, *ansiCp, *dateOrder,
            *display, *paper;
    };
    const Case cases[] = {
        {1033, "en-US", "en", "US", "English", "1", "1", ".", "1252", "0", "English (United States)", "1"},
        {2057, "en-GB", "en", "GB", "English", "44", "0", ".", "1252", "1", "English (United Kingdom)", "9"},
        {1031, "de-DE", "de", "DE", "German", "49", "0", ",", "1252", "1", "German (Germany)", "9"},
        {1036, "fr-FR", "fr", "FR", "French", "33", "0", ",", "1252", "1", "French (France)", "9"},
        {1041, "ja-JP", "ja", "JP", "Japanese", "81", "0", ".", "932", "2", "Japanese (Japan)", "9"},
        {1028, "zh-TW", "zh", "TW", "Chinese", "886", "0", ".", "950", "2", "Chinese (Traditional, Taiwan)", "9"},
        {2052, "zh-CN", "zh", "CN", "Chinese", "86", "0", ".", "936", "2", "Chinese (Simplified, China)", "9"},
        {1042, "ko-KR", "ko", "KR", "Korean", "82", "0", ".", "949", "2", "Korean (Korea)", "9"},
        {1037, "he-IL", "he", "IL", "Hebrew", "972", "0", ".", "1255", "1", "Hebrew (Israel)", "9"},
        {1025, "ar-SA", "ar", "SA", "Arabic", "966", "0", ".", "1256", "1", "Arabic (Saudi Arabia)", "9"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(LocaleText(c.lcid, LOCALE_SNAME), c.name);
        EXPECT_EQ(LocaleText(c.lcid, LOCALE_SISO639LANGNAME), c.iso639) << c.name;
        EXPECT_EQ(LocaleText(c.lcid, LOCALE_SISO3166CTRYNAME), c.iso3166) << c.name;
        EXPECT_EQ(LocaleText(c.lcid, LOCALE_SENGLANGUAGE), c.english) << c.name;
        EXPECT_EQ(LocaleText(c.lcid, LOCALE_ICOUNTRY), c.country) << c.name;
        EXPECT_EQ(LocaleText(c.lcid, LOCALE_IMEASURE), c.measure) << c.name;
        EXPECT_EQ(LocaleText(c.lcid, LOCALE_SDECIMAL), c.decimal) << c.name;
        EXPECT_EQ(LocaleText(c.lcid, LOCALE_IDEFAULTANSICODEPAGE), c.ansiCp) << c.name;
        EXPECT_EQ(LocaleText(c.lcid, LOCALE_IDATE), c.dateOrder) << c.name;
        EXPECT_EQ(LocaleText(c.lcid, LOCALE_SLANGUAGE), c.display) << c.name;
        EXPECT_EQ(LocaleText(c.lcid, LOCALE_IPAPERSIZE), c.paper) << c.name;
        // The flag that skips user overrides must be taken off before the type is looked up, so
        // the answer stays the same.
        EXPECT_EQ(LocaleText(c.lcid, LOCALE_IMEASURE | LOCALE_NOUSEROVERRIDE), c.measure) << c.name;
    }
}

// The steps build on one another: each setting stays in force for the checks after it, so their
// order matters.
TEST_F(SystemInfoTest, LocaleDefaultsFollowTheSettings)
{
    EXPECT_EQ(GetUserDefaultLCID(), 1033u);
    EXPECT_EQ(GetUserDefaultLangID(), 1033);
    EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), "1");
    ASSERT_TRUE(plt_SetSetting("lcid", "1031"));
    ASSERT_TRUE(plt_SetSetting("system_lcid", "1041"));
    EXPECT_EQ(GetUserDefaultLCID(), 1031u);
    EXPECT_EQ(GetSystemDefaultLCID(), 1041u);
    EXPECT_EQ(GetSystemDefaultLangID(), 1041);
    // With no UI language set, both UI calls follow the user locale. The system one does too,
    // although the system locale is 1041 at this point.
    EXPECT_EQ(GetUserDefaultUILanguage(), 1031);
    EXPECT_EQ(GetSystemDefaultUILanguage(), 1031);
    EXPECT_EQ(GetThreadLocale(), 1031u);
    EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), "49");
    // The neutral locale is resolved like the user default, while the system default goes to its
    // own setting.
    EXPECT_EQ(LocaleText(LOCALE_NEUTRAL, LOCALE_ICOUNTRY), "49");
    EXPECT_EQ(LocaleText(LOCALE_SYSTEM_DEFAULT, LOCALE_ICOUNTRY), "81");
    EXPECT_EQ(LocaleText(MAKELCID(1031, 1), LOCALE_SNAME), "de-DE");  // another sort order
    // From here the UI language is independent of the user locale.
    ASSERT_TRUE(plt_SetSetting("ui_language", "1036"));
    EXPECT_EQ(GetUserDefaultUILanguage(), 1036);
    ASSERT_TRUE(SetThreadLocale(1041));
    EXPECT_EQ(GetThreadLocale(), 1041u);
    // The placeholder is resolved to the user locale, so reading it back gives 1031 and not the
    // constant.
    ASSERT_TRUE(SetThreadLocale(LOCALE_USER_DEFAULT));
    EXPECT_EQ(GetThreadLocale(), 1031u);
    // A user locale the table does not hold reads as unknown.
    ASSERT_TRUE(plt_SetSetting("lcid", "1043"));
    // The id is passed on as set. Only the lookup of its data fails, and so does making it the
    // thread locale.
    EXPECT_EQ(GetUserDefaultLCID(), 1043u);
    EXPECT_EQ(LocaleText(LOCALE_USER_DEFAULT, LOCALE_ICOUNTRY), "!87");
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(SetThreadLocale(1043));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
}

// A size of 0 asks for the needed length, and the result counts the NUL both there and on success.
// A text that does not fit is refused whole and not cut.
TEST_F(SystemInfoTest, LocaleSizeQueryAndBufferProtocol)
{
    // "English (United States)" is 23 characters, 24 with the NUL.
    struct Case {
        int size;
        bool nullBuffer;
        int result;
        DWORD error;
    };
    // A null buffer is accepted only with size 0. With any room claimed it is a parameter error,
    // as is a negative size.
    const Case cases[] = {
        {0, true, 24, 0xdeadbeef},   // size query: the buffer is not looked at
        {0, false, 24, 0xdeadbeef},
        {24, false, 24, 0xdeadbeef},
        {25, false, 24, 0xdeadbeef},
        {23, false, 0, ERROR_INSUFFICIENT_BUFFER},
        {1, false, 0, ERROR_INSUFFICIENT_BUFFER},
        {10, true, 0, ERROR_INVALID_PARAMETER},
        {-1, false, 0, ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        WCHAR buffer[32];
        for (WCHAR &ch : buffer)
            ch = kFill;
        SetLastError(0xdeadbeef);
        EXPECT_EQ(GetLocaleInfoW(1033, LOCALE_SLANGUAGE, c.nullBuffer ? nullptr : buffer, c.size), c.result)
            << c.size;
        EXPECT_EQ(GetLastError(), c.error) << c.size;
        // The size query also returns 24 but writes no text, so the size has to be checked besides
        // the result.
        if (c.result && c.size > 0) {
            EXPECT_EQ(U8(buffer), "English (United States)");
        } else if (!c.nullBuffer) {
            EXPECT_EQ(buffer[0], kFill) << c.size;
        }
        // Leaves out the negative size, which would be no index into the array.
        if (c.size >= 0 && c.size < 32) {
            EXPECT_EQ(buffer[c.size], kFill) << "wrote past the buffer";
        }
    }
    struct Bad {
        LCID lcid;
        LCTYPE type;
        DWORD error;
    };
    // An unknown locale is a parameter error, while an unknown type or a flag that does not suit
    // the type is a flags error.
    const Bad bad[] = {
        {1043, LOCALE_SNAME, ERROR_INVALID_PARAMETER},
        {0x100409, LOCALE_SNAME, ERROR_INVALID_PARAMETER},  // bits above the sort id
        {1033, 0x7777, ERROR_INVALID_FLAGS},
        {1033, LOCALE_SNAME | LOCALE_RETURN_NUMBER, ERROR_INVALID_FLAGS},  // not a number
    };
    for (const Bad &b : bad) {
        WCHAR buffer[32];
        SetLastError(0xdeadbeef);
        EXPECT_EQ(GetLocaleInfoW(b.lcid, b.type, buffer, 32), 0) << b.lcid << " " << b.type;
        EXPECT_EQ(GetLastError(), b.error) << b.lcid << " " << b.type;
    }
}

// With LOCALE_RETURN_NUMBER the buffer receives a binary DWORD instead of digits. Size and result
// are still counted in WCHARs, so the four bytes are 2.
TEST_F(SystemInfoTest, LocaleReturnNumberWritesADword)
{
    DWORD value = 0;
    EXPECT_EQ(GetLocaleInfoW(1041, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&value), 2), 2);
    EXPECT_EQ(value, 81u);
    // The size query answers 2 as well, whatever number of digits the text form has.
    EXPECT_EQ(GetLocaleInfoW(1041, LOCALE_IDEFAULTANSICODEPAGE | LOCALE_RETURN_NUMBER, nullptr, 0), 2);
    SetLastError(0xdeadbeef);
    // One WCHAR holds half a DWORD, so it is refused like a text that does not fit.
    EXPECT_EQ(GetLocaleInfoW(1041, LOCALE_ICOUNTRY | LOCALE_RETURN_NUMBER, reinterpret_cast<LPWSTR>(&value), 1), 0);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INSUFFICIENT_BUFFER);
}

} // namespace
