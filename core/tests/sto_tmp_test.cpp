// Temp-file lists: registration without duplicates and with the first free
// number, and the purge by file, owner window, instance and age, with values
// that cannot be deleted and values naming files outside the temporary folder.
#include "sto_tmp.h"

#include "plt/clock.h"
#include "plt/registry.h"
#include "plt/window.h"
#include "sto_testing.h"

#include <string>

namespace {

using brtest::W;
using StoTmpTest = brtest::RootFixture;

// FILETIME counts in units of 100 ns, so a second is 10,000,000 of them.
const ULONGLONG kSecond = 10000000ull;
// A day is 864,000,000,000 units, far beyond 32 bits, hence the unsigned 64-bit constants.
const ULONGLONG kDay = 86400ull * kSecond;

// A new per-job file in the temporary folder, as the sheets make them.
std::u16string MakeJobFile()
{
    WCHAR folder[MAX_PATH + 1];
    WCHAR name[MAX_PATH + 1];
    EXPECT_NE(GetTempPathW(MAX_PATH + 1, folder), 0u);
    // With 0 as the unique number, GetTempFileNameW picks a free name and also creates the empty
    // file. A test that needs a missing file has to delete it afterwards.
    EXPECT_NE(GetTempFileNameW(folder, TEXT("VTF"), 0, name), 0u);
    return std::u16string(name);
}

// A file at path with content, written now.
void MakeFile(const std::u16string &path)
{
    // CREATE_ALWAYS empties an existing file but does not create folders, so the folder in the
    // path has to exist beforehand.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    // A failed ASSERT leaves this helper only; the calling test carries on and fails at its own
    // checks.
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    DWORD written = 0;
    WriteFile(h, "x", 1, &written, nullptr);
    CloseHandle(h);
}

// Sets the file's last write to age before the clock's now.
void AgeFile(const std::u16string &path, ULONGLONG age)
{
    // Setting a file time needs write access, and OPEN_EXISTING makes a missing file an error here
    // instead of quietly creating it.
    HANDLE h = CreateFileW(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE) << GetLastError();
    // The age is taken from the plt clock, so tests switch to the virtual clock before they age
    // their files.
    ULONGLONG t = plt_NowFileTime() - age;
    FILETIME ft = {(DWORD)t, (DWORD)(t >> 32)};
    // Only the third time, the last write, is set; the null pointers leave creation and last
    // access as they are.
    ASSERT_TRUE(SetFileTime(h, nullptr, nullptr, &ft));
    CloseHandle(h);
}

bool FileExists(const std::u16string &path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

std::u16string CurrentKey()
{
    WCHAR key[TEMP_FILE_KEY_CHARS];
    // The key name is state held by the store and not a constant: sto_SetTempFileKey changes it,
    // so tests ask for it instead of spelling it out.
    sto_GetTempFileKey(key);
    return key;
}

// Names of the "HFaxInfo_" values of a list, with their entries.
std::vector<std::pair<std::u16string, TempFileEntry>> Entries(const std::u16string &keyName)
{
    std::vector<std::pair<std::u16string, TempFileEntry>> out;
    HKEY key;
    // A key that does not exist counts as an empty list, so a test can call this before anything
    // was registered.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return out;
    for (DWORD i = 0;; ++i) {
        WCHAR name[300];
        // RegEnumValueW overwrites both sizes with what it returned, so they are set anew on every
        // pass; otherwise a short value would shrink the room for the next one.
        DWORD chars = 300;
        TempFileEntry e;
        DWORD size = sizeof(e);
        if (RegEnumValueW(key, i, name, &chars, nullptr, nullptr, (BYTE *)&e, &size) != ERROR_SUCCESS)
            break;
        // No prefix is checked here. PurgeByFileOwnerAndAge relies on that to find "hfaxinfo_9" in
        // the result, and DamagedValuesAreLeftAlone to count a 5-byte value.
        out.push_back({name, e});
    }
    RegCloseKey(key);
    return out;
}

// Writes an entry under a value name of a list.
void PutEntry(const std::u16string &keyName, const std::u16string &valueName, const std::u16string &path,
              HWND window, uintptr_t instance)
{
    TempFileEntry e = {};
    lstrcpynW(e.path, path.c_str(), TEMP_FILE_PATH_CHARS);
    // The handle goes through uintptr_t into a 64-bit field, so the stored record has the same
    // width for it whatever the pointer size.
    e.window = (ULONGLONG)(uintptr_t)window;
    e.instance = instance;
    HKEY key;
    // Opens the key or creates it, so entries can be placed before the store has made a list.
    // Writing directly also lets a test choose the value's number itself.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, keyName.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, valueName.c_str(), 0, REG_BINARY, (const BYTE *)&e, sizeof(e)), ERROR_SUCCESS);
    RegCloseKey(key);
}

TEST_F(StoTmpTest, ValueNamePrefixMattersWithCase)
{
    struct Case {
        const char *name;
        INT expected;
    };
    // The prefix including its underscore is enough: nothing has to follow it, and what follows
    // need not be a number. Without the underscore the name is refused.
    const Case cases[] = {{"HFaxInfo_1", 1}, {"HFaxInfo_", 1}, {"HFaxInfo_x", 1},
                          {"hfaxinfo_1", 0}, {"HFaxInfo", 0},  {"", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(sto_IsTempFileValueName(W(c.name).c_str()), c.expected) << c.name;
    EXPECT_EQ(sto_IsTempFileValueName(nullptr), 0);
}

TEST_F(StoTmpTest, RegisteringTwiceInOtherCaseListsOnce)
{
    HWND top = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
    // The child has another instance than its parent, so the checks below can tell whose instance
    // was stored.
    HWND child = plt_CreateTestWindow(top, (HINSTANCE)0x500000);
    std::u16string path = MakeJobFile();
    sto_RegisterTempFile(child, path.c_str(), 0);
    std::u16string upper = path;
    // Upper-cases the copy in place. Both spellings name the same file, so the second registration
    // must not add an entry, and the first spelling stays.
    CharUpperW(upper.data());
    sto_RegisterTempFile(child, upper.c_str(), 0);
    auto entries = Entries(CurrentKey());
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, W("HFaxInfo_1"));
    EXPECT_EQ(std::u16string(entries[0].second.path), path);
    EXPECT_EQ(entries[0].second.window, (ULONGLONG)(uintptr_t)top);  // the top-level window
    EXPECT_EQ(entries[0].second.instance, 0x400000u);                // and its instance
}

TEST_F(StoTmpTest, NewEntryTakesFirstFreeNumber)
{
    HWND w = plt_CreateTestWindow(nullptr, (HINSTANCE)1);
    std::u16string key = CurrentKey();
    PutEntry(key, W("HFaxInfo_1"), MakeJobFile(), w, 1);
    // Numbers 1 and 3 are taken. The new entry has to fill the gap at 2 and not continue with 4.
    PutEntry(key, W("HFaxInfo_3"), MakeJobFile(), w, 1);
    std::u16string path = MakeJobFile();
    sto_AddTempFileEntry(path.c_str(), w, (HINSTANCE)1);
    bool found = false;
    for (auto &e : Entries(key))
        if (e.first == W("HFaxInfo_2")) {
            found = true;
            EXPECT_EQ(std::u16string(e.second.path), path);
        }
    EXPECT_TRUE(found);
}

TEST_F(StoTmpTest, PurgeByFileOwnerAndAge)
{
    plt_UseVirtualClock(0);
    HWND alive = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
    HWND reused = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
    // The handle is still a live window, but its instance 0x900000 no longer matches the 0x400000
    // stored in the entry. Such an entry is treated like one whose window is gone.
    ASSERT_TRUE(plt_SetTestWindowInstance(reused, (HINSTANCE)0x900000));  // handle now another program's
    HWND gone = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
    ASSERT_TRUE(plt_DestroyTestWindow(gone));

    struct Case {
        const char *what;
        HWND window;
        ULONGLONG age;
        bool makeFile;
        bool valueStays;
        bool fileStays;
    };
    // A live owner keeps its file at any age tried here, even 90 days. Without an owner the limit
    // is a full week and includes its end: 604,800 seconds is purged, 604,799 is kept.
    const Case cases[] = {
        {"file gone, window alive: unlisted", alive, 0, false, false, false},
        {"window alive, months old: kept", alive, 90 * kDay, true, true, true},
        {"window reused by another instance, a week old: purged", reused, 7 * kDay, true, false, false},
        {"orphan six days old: kept", gone, 6 * kDay, true, true, true},
        {"orphan a second below a week: kept", gone, 7 * kDay - kSecond, true, true, true},
        {"orphan exactly a week old: purged", gone, 7 * kDay, true, false, false},
    };
    std::u16string key = CurrentKey();
    std::vector<std::u16string> paths;
    int n = 1;
    for (const Case &c : cases) {
        std::u16string path = MakeJobFile();
        if (!c.makeFile)
            DeleteFileW(path.c_str());
        else
            AgeFile(path, c.age);
        paths.push_back(path);
        // Numbers run from 1, so row i is stored as HFaxInfo_(i + 1); the checks after the purge
        // rebuild the names in the same way.
        PutEntry(key, W("HFaxInfo_" + std::to_string(n++)), path, c.window, 0x400000);
    }
    // Its file is missing and its window is gone, so with the exact prefix it would be unlisted.
    // It survives through the lower-case name alone.
    PutEntry(key, W("hfaxinfo_9"), W("C:\\nothing.tmp"), gone, 0);  // other case: left alone
    EXPECT_EQ(sto_PurgeTempFileLists(), 0);
    auto entries = Entries(key);
    for (size_t i = 0; i < std::size(cases); ++i) {
        bool listed = false;
        for (auto &e : entries)
            listed = listed || e.first == W("HFaxInfo_" + std::to_string(i + 1));
        EXPECT_EQ(listed, cases[i].valueStays) << cases[i].what;
        EXPECT_EQ(FileExists(paths[i]), cases[i].fileStays) << cases[i].what;
    }
    bool other = false;
    for (auto &e : entries)
        other = other || e.first == W("hfaxinfo_9");
    EXPECT_TRUE(other);
}

TEST_F(StoTmpTest, PurgeNeverDeletesFilesOutsideTheTemporaryFolder)
{
    plt_UseVirtualClock(0);
    HWND gone = plt_CreateTestWindow(nullptr, (HINSTANCE)1);
    plt_DestroyTestWindow(gone);
    WCHAR folder[MAX_PATH + 1];
    GetTempPathW(MAX_PATH + 1, folder);
    std::u16string temp = folder;
    // Each path fails the test for a driver's temporary file in one way: folder, name, depth, a
    // ".." step or the ending.
    const std::u16string outside[] = {
        W("C:\\Windows\\VTF1A.tmp"),           // the driver's name in another folder
        temp + W("report.doc"),                // another file in the temporary folder
        temp + W("sub\\VTF1B.tmp"),            // a folder below it
        temp + W("..\\VTF1C.tmp"),             // climbing out of it
        temp + W("VTF1D.tmp.exe"),
    };
    CreateDirectoryW((temp + W("sub")).c_str(), nullptr);
    std::u16string key = CurrentKey();
    int n = 1;
    for (const std::u16string &p : outside) {
        MakeFile(p);
        // Thirty days old and without an owner, these files meet the other conditions for a purge,
        // so nothing but the check of the path keeps them.
        AgeFile(p, 30 * kDay);
        PutEntry(key, W("HFaxInfo_" + std::to_string(n++)), p, gone, 1);
    }
    EXPECT_EQ(sto_PurgeTempFileList(key.c_str()), 0);
    EXPECT_TRUE(Entries(key).empty());  // unlisted...
    for (const std::u16string &p : outside)
        EXPECT_TRUE(FileExists(p)) << brtest::U8(p);  // ...but never deleted
    // Case is ignored in both the prefix and the ending. This file was not created, so the answer
    // comes from the path and not from the disk.
    EXPECT_EQ(sto_IsDriverTempFile((temp + W("vtf00ff.TMP")).c_str()), 1);
    EXPECT_EQ(sto_IsDriverTempFile(nullptr), 0);
    EXPECT_EQ(sto_IsDriverTempFile(TEXT("")), 0);
}

TEST_F(StoTmpTest, UndeletableValueIsPassedOverAndThePurgeEnds)
{
    plt_UseVirtualClock(0);
    HWND gone = plt_CreateTestWindow(nullptr, (HINSTANCE)1);
    plt_DestroyTestWindow(gone);
    std::u16string key = CurrentKey();
    std::u16string first = MakeJobFile(), second = MakeJobFile();
    AgeFile(first, 8 * kDay);
    PutEntry(key, W("HFaxInfo_1"), first, gone, 1);
    HWND alive = plt_CreateTestWindow(nullptr, (HINSTANCE)1);
    PutEntry(key, W("HFaxInfo_2"), second, alive, 1);
    // Armed after the entries are written, since PutEntry's own registry writes would otherwise
    // use up the failure.
    plt_FailRegistryWrite(1, ERROR_ACCESS_DENIED);  // deleting HFaxInfo_1 fails
    EXPECT_EQ(sto_PurgeTempFileList(key.c_str()), 0);
    EXPECT_EQ(Entries(key).size(), 2u);
    // The value is deleted before the file. Were it the other way round, a failure here would
    // leave a listed entry whose file is already gone.
    EXPECT_TRUE(FileExists(first));  // its value stays, so its file stays too
    // The failure was for one write, so this second pass removes the first entry and its file. The
    // second entry stays because its window is alive.
    EXPECT_EQ(sto_PurgeTempFileList(key.c_str()), 0);
    auto entries = Entries(key);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].first, W("HFaxInfo_2"));
    EXPECT_FALSE(FileExists(first));
}

TEST_F(StoTmpTest, DamagedValuesAreLeftAlone)
{
    std::u16string key = CurrentKey();
    HKEY h;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &h, nullptr),
              ERROR_SUCCESS);
    TempFileEntry e;
    // The size is right but the path has no end, while the next value has the wrong size. The
    // purge has to keep both without reading past the path field.
    memset(&e, 'A', sizeof(e));  // no NUL in the path
    RegSetValueExW(h, TEXT("HFaxInfo_1"), 0, REG_BINARY, (const BYTE *)&e, sizeof(e));
    RegSetValueExW(h, TEXT("HFaxInfo_2"), 0, REG_BINARY, (const BYTE *)"short", 5);
    RegCloseKey(h);
    EXPECT_EQ(sto_PurgeTempFileList(key.c_str()), 0);
    EXPECT_EQ(Entries(key).size(), 2u);
    // A value no call would return by itself: if the purge passed on an old last error instead of
    // its own result, it would show up here.
    SetLastError(0xdeadbeef);
    EXPECT_EQ(sto_PurgeTempFileList(TEXT("Software\\No\\Such\\Key")), ERROR_FILE_NOT_FOUND);
}

using StoTmpKeyTest = stotest::StoreFixture;

TEST_F(StoTmpKeyTest, ModelSetsTheKeyAndALongBaseKeepsThePrevious)
{
    // This holds only while no model has set the key yet, so it has to come before the first
    // sto_SetTempFileKey.
    EXPECT_EQ(CurrentKey(), W("Software\\Veltran\\VT Printer Driver Data\\TempFile"));
    EXPECT_EQ(sto_SetTempFileKey(session_), 1);
    EXPECT_EQ(CurrentKey(), W(std::string(stotest::UserBase) + "TempFile"));
    // A null session is refused and leaves the key set by the previous call in force, as the next
    // line checks.
    EXPECT_EQ(sto_SetTempFileKey(nullptr), 0);
    EXPECT_EQ(CurrentKey(), W(std::string(stotest::UserBase) + "TempFile"));
}

} // namespace
