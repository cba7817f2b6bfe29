// Work files: temporary names, writes with the retry box, reads and seeks, the
// registry list with its entry text and its cleanup, and the base text shared
// by the threads of the process.
#include "och_testing.h"

#include "plt/clock.h"
#include "plt/paths.h"
#include "test_thread.h"

namespace {

using ochtest::ChannelFixture;

// Each test drives one work file through the och_ calls and checks the result from outside them:
// the registry entry through its own key path, the bytes through a direct read. The helpers build
// those expected paths on their own, so an error in the tested calls is not repeated in the check.
class WorkFiles : public ChannelFixture {
protected:
    // The work file goes first, while the platform that the base class then tears down is still
    // set up. Deleting is harmless when a test already deleted the file or never made one, because
    // an empty WorkFile also gives 0.
    void TearDown() override
    {
        och_DeleteWorkFile(&work_);
        ChannelFixture::TearDown();
    }
    // The list key of the current base.
    static std::u16string ListKey()
    {
        // Nothing is put between the two parts, so the base must end with a backslash, as the
        // bases set in these tests do apart from the length checks.
        return och_GetTempKeyBase() + u"TempFile";
    }
    // A backslash separates keys in a registry path, so a file path becomes a single key name only
    // with its backslashes turned: C:\Temp\VTP1A.tmp is listed as C:/Temp/VTP1A.tmp.
    static std::u16string EntryOf(std::u16string path)
    {
        for (auto &c : path)
            if (c == '\\')
                c = '/';
        return ListKey() + u"\\" + path;
    }
    // Only the presence of the key counts here, not its time text; any failure to open it reads as
    // not listed.
    static bool Listed(const std::u16string &path)
    {
        HKEY key = nullptr;
        if (RegOpenKeyW(HKEY_LOCAL_MACHINE, EntryOf(path).c_str(), &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }
    // The handle is closed again, so the file looks like one left by a job that has ended. An
    // assert that fails here leaves only this helper, not the calling test.
    static void MakeFile(const WCHAR *path, const char *bytes = "left")
    {
        HANDLE h = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        DWORD wrote = 0;
        WriteFile(h, bytes, static_cast<DWORD>(std::strlen(bytes)), &wrote, nullptr);
        CloseHandle(h);
    }
    // The bytes of a file that its holder keeps open without sharing.
    static std::string HeldBytes(const WCHAR *path)
    {
        // An open through the Windows call would be refused while the work file's handle shares
        // nothing, so the path is mapped to the host file and read there. The "?" differs from
        // every expected content, so a failed read cannot pass for an empty file.
        std::string host, bytes;
        if (plt_MapPath(path, host) != ERROR_SUCCESS || !plt_ReadFile(host, bytes))
            return "?";
        return bytes;
    }
    std::u16string Expand(std::u16string pattern, WCHAR drive)
    {
        // Only the first %c is replaced, two characters by one; a text without it comes back
        // unchanged and the comparison with the box then shows the difference.
        size_t at = pattern.find(u"%c");
        if (at != std::u16string::npos)
            pattern.replace(at, 2, 1, drive);
        return pattern;
    }
    // No module, no open handle and an empty name: the state in which TearDown has nothing to
    // delete.
    WorkFile work_{nullptr, INVALID_HANDLE_VALUE, {}, 0, 0, 0, 0};
};

// Each case makes one more folder fail than the case before, so the order of the search shows in
// the folder that finally gives the name.
TEST_F(WorkFiles, NamesComeFromTheFirstFolderThatWorks)
{
    ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Work"), nullptr));
    ASSERT_TRUE(SetCurrentDirectoryW(TEXT("C:\\Work")));
    struct Case {
        const char *name;
        std::vector<const char16_t *> failing;  // folders whose temporary file cannot be made
        const char16_t *folder;                 // null: no name
    } cases[] = {
        {"the temporary folder", {}, u"C:\\Windows\\Temp\\VTP"},
        {"then the Windows folder", {u"Windows\\Temp\\VTP"}, u"C:\\Windows\\VTP"},
        {"then the system folder", {u"Windows\\Temp\\VTP", u"Windows\\VTP"}, u"C:\\Windows\\System32\\VTP"},
        {"then the current folder", {u"Windows\\Temp\\VTP", u"Windows\\VTP", u"System32\\VTP"}, u"C:\\Work\\VTP"},
        {"no folder gives no name", {u"Windows\\Temp\\VTP", u"Windows\\VTP", u"System32\\VTP", u"Work\\VTP"}, nullptr},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        for (const char16_t *text : k.failing)
            plt_FailCreateFile(text, 1, ERROR_ACCESS_DENIED, 100);
        // The buffer starts with a character in it, so the empty name expected in the last case
        // proves that the call cleared it.
        WCHAR name[MAX_PATH] = {'x'};
        INT made = och_MakeTempName(name);
        // The injected failures are lifted so that the next case has only its own. The current
        // folder is set again afterwards because the fourth case expects its name there.
        plt_ResetForTest();
        ASSERT_TRUE(SetCurrentDirectoryW(TEXT("C:\\Work")));
        if (!k.folder) {
            EXPECT_EQ(made, -1);
            EXPECT_EQ(std::u16string(name), u"");
            EXPECT_FALSE(Exists(TEXT("c:\\xqvd.tmp"))) << "no name shared by every job";
            continue;
        }
        EXPECT_EQ(made, 1);
        std::u16string got(name);
        // A search from the end limited to position 0 tests for a prefix. The part between VTP and
        // .tmp is chosen when the file is made, so only the two ends can be compared.
        EXPECT_EQ(got.rfind(k.folder, 0), 0u) << brtest::U8(got);
        EXPECT_EQ(got.substr(got.size() - 4), u".tmp");
        EXPECT_TRUE(Exists(name)) << "the system made the file";
        DeleteFileW(name);
    }
    // A temporary folder that does not exist: the writable Windows folder.
    ASSERT_TRUE(plt_SetSetting("temp_path", "C:\\NoSuchFolder"));
    WCHAR name[MAX_PATH] = {};
    ASSERT_EQ(och_MakeTempName(name), 1);
    EXPECT_EQ(std::u16string(name).rfind(u"C:\\Windows\\VTP", 0), 0u) << brtest::U8(name);
    DeleteFileW(name);
}

TEST_F(WorkFiles, AWorkFileWithoutANameFails)
{
    // The text VTP occurs in the path tried in every folder, so no candidate is left and the
    // creation stops before there is a name.
    plt_FailCreateFile(TEXT("VTP"), 1, ERROR_ACCESS_DENIED, 100);
    EXPECT_EQ(och_CreateWorkFile(&work_), -1);
    EXPECT_EQ(work_.name[0], 0);
    EXPECT_EQ(och_IsWorkFileOpen(&work_), -1);
    plt_ResetForTest();
    // The name made but the file not opened: the name's file goes too.
    plt_FailCreateFile(TEXT("VTP"), 2);
    EXPECT_EQ(och_CreateWorkFile(&work_), -1);
    EXPECT_EQ(work_.name[0], 0);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(TEXT("C:\\Windows\\Temp\\VTP*"), &found);
    // The name was made by creating a file, so a failed open could leave that empty file behind;
    // finding no match shows it was removed.
    EXPECT_EQ(find, INVALID_HANDLE_VALUE);
    if (find != INVALID_HANDLE_VALUE)
        FindClose(find);
}

TEST_F(WorkFiles, TheEntryNamesThePathWithSlashesAndTheLocalTime)
{
    // 2024-03-05 13:07:09 UTC, an hour east of it: 14:07:09 local.
    ASSERT_TRUE(plt_SetSetting("timezone_bias_minutes", "-60"));
    SYSTEMTIME utc{};
    utc.wYear = 2024;
    utc.wMonth = 3;
    utc.wDay = 5;
    utc.wHour = 13;
    utc.wMinute = 7;
    utc.wSecond = 9;
    FILETIME start{};
    ASSERT_TRUE(SystemTimeToFileTime(&utc, &start));
    // FILETIME holds one 64-bit count in two halves, and the clock takes them joined. Fixing the
    // clock makes the seconds in the entry text predictable.
    plt_UseVirtualClock((static_cast<ULONGLONG>(start.dwHighDateTime) << 32) | start.dwLowDateTime);
    // No such file is made: listing a path and removing it from the list do not need the file to
    // exist.
    ASSERT_EQ(och_RegisterWorkFile(TEXT("C:\\Temp\\VTP1A.tmp")), 0);
    HKEY key = nullptr;
    std::u16string path = och_GetTempKeyBase() + u"TempFile\\C:/Temp/VTP1A.tmp";
    ASSERT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, path.c_str(), &key), ERROR_SUCCESS);
    WCHAR value[64] = {};
    DWORD type = 0, size = sizeof value;
    // The time is the default value of the entry's key, hence the null value name.
    ASSERT_EQ(RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE *>(value), &size), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_EQ(type, static_cast<DWORD>(REG_SZ));
    EXPECT_EQ(std::u16string(value), u"[2024,03/05,14:07:09]");
    EXPECT_EQ(och_UnregisterWorkFile(TEXT("C:\\Temp\\VTP1A.tmp")), 0);
    EXPECT_FALSE(Listed(u"C:\\Temp\\VTP1A.tmp"));
    // The entry is already gone, and removing it a second time is reported as a failure.
    EXPECT_EQ(och_UnregisterWorkFile(TEXT("C:\\Temp\\VTP1A.tmp")), -1);
}

TEST_F(WorkFiles, TheBaseIsTakenWhenItFits)
{
    std::u16string first = u"SOFTWARE\\Brenna\\BR-K2040\\";
    ASSERT_EQ(och_SetTempKeyBase(first.c_str()), 0);
    EXPECT_EQ(och_GetTempKeyBase(), first);
    EXPECT_EQ(och_SetTempKeyBase(nullptr), -1);
    // The limit is 127 characters, or 128 with the terminator. One more is refused whole rather
    // than cut, since a shortened base would name another key.
    std::u16string longest(127, u'k');
    EXPECT_EQ(och_SetTempKeyBase(longest.c_str()), 0);
    EXPECT_EQ(och_GetTempKeyBase(), longest);
    std::u16string tooLong(128, u'x');
    EXPECT_EQ(och_SetTempKeyBase(tooLong.c_str()), -1);
    EXPECT_EQ(och_GetTempKeyBase(), longest) << "the old base stays";
    // The base belongs to the process and not to the fixture, so it is put back for the tests that
    // follow.
    EXPECT_EQ(och_SetTempKeyBase(first.c_str()), 0);
}

TEST_F(WorkFiles, WritesReadsAndSeeksStayInsideTheFile)
{
    ASSERT_EQ(och_InitWorkFile(&work_, 0, module_), 0);
    ASSERT_EQ(och_CreateWorkFile(&work_), 0);
    EXPECT_EQ(och_IsWorkFileOpen(&work_), 1);
    EXPECT_TRUE(Listed(work_.name));
    EXPECT_EQ(och_WriteWorkFile(&work_, "0123456789", 10), 10);
    // A null buffer is accepted only with a length of zero.
    EXPECT_EQ(och_WriteWorkFile(&work_, nullptr, 0), 0);
    EXPECT_EQ(och_WriteWorkFile(&work_, nullptr, 3), -1);
    EXPECT_EQ(och_GetWorkFileSize(&work_), 10u);
    EXPECT_EQ(och_SeekWorkFile(&work_, 11), -1);
    EXPECT_EQ(och_SeekWorkFile(&work_, 4), 4);
    char buffer[16] = {};
    // From offset 4, seven bytes would end at 11 in a file of 10. The read is refused whole and
    // the position stays, so the next read of six still starts at "4".
    EXPECT_EQ(och_ReadWorkFile(&work_, buffer, 7), -1) << "past the end";
    EXPECT_EQ(och_ReadWorkFile(&work_, buffer, 6), 6);
    EXPECT_EQ(std::string(buffer, 6), "456789");
    EXPECT_EQ(och_SeekWorkFile(&work_, 2), 2);
    // Writing inside the file overwrites: "23" at offset 2 becomes "ab" and the end stays at 10.
    EXPECT_EQ(och_WriteWorkFile(&work_, "ab", 2), 2);
    EXPECT_EQ(och_SeekWorkFileEnd(&work_), 10);
    EXPECT_EQ(HeldBytes(work_.name), "01ab456789");
    // The name is copied because the next creation overwrites it in the structure.
    std::u16string name = work_.name;
    // A new file replaces the old one, which goes with its entry.
    ASSERT_EQ(och_CreateWorkFile(&work_), 0);
    EXPECT_FALSE(Exists(name.c_str()));
    EXPECT_FALSE(Listed(name));
    EXPECT_EQ(och_GetWorkFileSize(&work_), 0u);
    name = work_.name;
    EXPECT_EQ(och_DeleteWorkFile(&work_), 0);
    EXPECT_FALSE(Exists(name.c_str()));
    EXPECT_FALSE(Listed(name));
    EXPECT_EQ(work_.file, INVALID_HANDLE_VALUE);
    // Deleting resets the handle but keeps the module given at the start, so the file can be
    // created again without another init.
    EXPECT_EQ(work_.messageModule, module_);
    EXPECT_EQ(och_DeleteWorkFile(&work_), 0) << "nothing to delete";
    EXPECT_EQ(och_IsWorkFileOpen(nullptr), -1);
}

TEST_F(WorkFiles, OffsetsPastFourGibibytesDoNotWrap)
{
    // A sparse file of 4.5 GiB: every offset is kept in 64 bits.
    const ULONGLONG far = 0x120000000ull;
    ASSERT_EQ(och_InitWorkFile(&work_, 0, module_), 0);
    ASSERT_EQ(och_CreateWorkFile(&work_), 0);
    LARGE_INTEGER to;
    to.QuadPart = static_cast<LONGLONG>(far);
    // The length is set through the handle itself, which gives a file of 4.5 GiB without writing
    // that much.
    ASSERT_TRUE(SetFilePointerEx(work_.file, to, nullptr, FILE_BEGIN));
    ASSERT_TRUE(SetEndOfFile(work_.file));
    EXPECT_EQ(och_SeekWorkFileEnd(&work_), static_cast<LONGLONG>(far));
    EXPECT_EQ(och_GetWorkFileSize(&work_), far);
    EXPECT_EQ(och_WriteWorkFile(&work_, "far", 3), 3);
    EXPECT_EQ(och_GetWorkFileSize(&work_), far + 3);
    EXPECT_EQ(och_SeekWorkFile(&work_, 0), 0);
    EXPECT_EQ(och_SeekWorkFile(&work_, far), static_cast<LONGLONG>(far));
    char back[3] = {};
    EXPECT_EQ(och_ReadWorkFile(&work_, back, 3), 3);
    EXPECT_EQ(std::string(back, 3), "far");
    // The low 32 bits of the offset name another place, which holds zeros.
    EXPECT_EQ(och_SeekWorkFile(&work_, far & 0xFFFFFFFFu), static_cast<LONGLONG>(far & 0xFFFFFFFFu));
    // Offset 0x120000000 cut to 32 bits is 0x20000000. Had the write above wrapped, "far" would be
    // found here instead of zeros.
    EXPECT_EQ(och_ReadWorkFile(&work_, back, 3), 3);
    EXPECT_EQ(std::string(back, 3), std::string(3, '\0'));
}

// The short faults let 3 of the 10 bytes through. After OK the remaining 7 are written from where
// the first write stopped, and the result is the full 10, not the size of the last piece.
TEST_F(WorkFiles, AFailedWriteAsksToRetry)
{
    struct Case {
        const char *name;
        PltWriteFault fault;
        std::vector<int> answers;
        INT result;
        const char *bytes;  // what the file holds afterwards
    } cases[] = {
        {"OK writes the rest", PLT_WRITE_SHORT_FALSE, {IDOK}, 10, "0123456789"},
        {"a short write that answers success is retried too", PLT_WRITE_SHORT_TRUE, {IDOK}, 10, "0123456789"},
        {"Cancel gives the file up", PLT_WRITE_SHORT_FALSE, {IDCANCEL}, -1, "012"},
        {"another answer gives it up", PLT_WRITE_FAIL, {IDABORT}, -1, ""},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        ASSERT_EQ(och_InitWorkFile(&work_, 0, module_), 0);
        ASSERT_EQ(och_CreateWorkFile(&work_), 0);
        // The fault is tied to the file's name, so it can be set only after the file is created.
        plt_FailWriteFile(work_.name, 1, k.fault, 3, ERROR_DISK_FULL);
        plt_PushMessageBoxAnswers(k.answers);
        plt_ClearMessageBoxLog();
        EXPECT_EQ(och_WriteWorkFile(&work_, "0123456789", 10), k.result);
        EXPECT_EQ(HeldBytes(work_.name), k.bytes);
        auto boxes = plt_MessageBoxLog();
        // One box shows that the retry went through without asking again, and that giving up asks
        // no second time.
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, String(6));
        EXPECT_EQ(boxes[0].text, Expand(String(5), 'C'));
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND));
        if (k.result == -1) {
            // The file is unusable until it is deleted.
            EXPECT_EQ(och_IsWorkFileOpen(&work_), -1);
            EXPECT_EQ(och_WriteWorkFile(&work_, "x", 1), -1);
            EXPECT_EQ(och_SeekWorkFile(&work_, 0), -1);
            char b[4];
            EXPECT_EQ(och_ReadWorkFile(&work_, b, 1), -1);
        }
        // Deletion still works on a file that was given up, which clears it for the next case.
        EXPECT_EQ(och_DeleteWorkFile(&work_), 0);
    }
}

TEST_F(WorkFiles, TheRetryBoxNamesTheDrive)
{
    struct Case {
        const char *name;
        bool module;
        const char16_t *file;
        WCHAR drive;
    } cases[] = {
        {"the module's texts with a lower-case drive made upper", true, u"d:\\jobs\\VTP1.tmp", 'D'},
        {"a network path has no drive", true, u"\\\\srv\\share\\VTP1.tmp", ' '},
        {"the built-in Japanese texts without a module", false, u"C:\\Windows\\Temp\\VTP1.tmp", 'C'},
    };
    const std::u16string builtIn =
        u"印刷作業ファイルに書き込めませんでした。\n%cドライブに十分な空きがあるかどうか確認してください。\n\n"
        u"[OK]を押すと再試行します。\n[キャンセル]を押すと印刷を中止します。";
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        // No file is opened: the box needs only the module and the name, which is filled in by
        // hand. The copy brings no terminator and relies on the zeroed name.
        WorkFile w{};
        och_InitWorkFile(&w, 0, k.module ? module_ : nullptr);
        std::u16string file(k.file);
        std::copy(file.begin(), file.end(), w.name);
        plt_PushMessageBoxAnswer(IDCANCEL);
        plt_ClearMessageBoxLog();
        EXPECT_EQ(och_AskRetryWrite(&w), IDCANCEL);
        auto boxes = plt_MessageBoxLog();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, k.module ? String(6) : u"警告");
        EXPECT_EQ(boxes[0].text, Expand(k.module ? String(5) : builtIn, k.drive));
    }
    // No answer is scripted for this call; a null work file yields Cancel, which makes a caller
    // stop instead of retrying.
    EXPECT_EQ(och_AskRetryWrite(nullptr), IDCANCEL);
}

// A listed path is deleted only if its real location is in the temporary or Windows folder, its
// name starts with VTP and nobody holds it. The last path starts with the temporary folder's text
// but resolves to C:\Data\VTP16.tmp, so comparing the beginning alone would delete a foreign file.
TEST_F(WorkFiles, TheCleanupDeletesOnlyItsOwnLeftovers)
{
    HANDLE locked = INVALID_HANDLE_VALUE;
    ASSERT_TRUE(CreateDirectoryW(TEXT("C:\\Data"), nullptr));
    struct Entry {
        const char *name;
        const char16_t *path;
        int file;  // 0 none, 1 a file, 2 a file held open without sharing, 3 a read-only file
        bool fileAfter, listedAfter;
    } entries[] = {
        {"a missing file is unlisted", u"C:\\Windows\\Temp\\VTP10.tmp", 0, false, false},
        {"a held file is unlisted and kept", u"C:\\Windows\\Temp\\VTP11.tmp", 2, true, false},
        {"a left file is deleted", u"C:\\Windows\\Temp\\VTP12.tmp", 1, false, false},
        {"a file that cannot be deleted stays listed", u"C:\\Windows\\Temp\\VTP13.tmp", 3, true, true},
        {"a file in the Windows folder is deleted", u"C:\\Windows\\VTP15.tmp", 1, false, false},
        {"a file outside the folders is left alone", u"C:\\Data\\VTP14.tmp", 1, true, false},
        {"a file not named VTP is left alone", u"C:\\Windows\\Temp\\report.tmp", 1, true, false},
        {"a path that climbs out is left alone", u"C:\\Windows\\Temp\\..\\..\\Data\\VTP16.tmp", 1, true, false},
    };
    for (const auto &e : entries) {
        if (e.file)
            MakeFile(reinterpret_cast<const WCHAR *>(e.path));
        // The handle shares nothing, so another open fails as it would for a file that a running
        // job still uses. It must stay open until the cleanup has run.
        if (e.file == 2)
            locked = CreateFileW(e.path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        if (e.file == 3) {
            ASSERT_TRUE(SetFileAttributesW(e.path, FILE_ATTRIBUTE_READONLY));
        }
        ASSERT_EQ(och_RegisterWorkFile(e.path), 0) << e.name;
    }
    ASSERT_NE(locked, INVALID_HANDLE_VALUE);
    // An entry that stays listed because its file resists deletion does not make the walk fail.
    EXPECT_EQ(och_CleanStaleTempFiles(), 0);
    for (const auto &e : entries) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(Exists(e.path), e.fileAfter);
        EXPECT_EQ(Listed(e.path), e.listedAfter);
    }
    CloseHandle(locked);
    SetFileAttributesW(TEXT("C:\\Windows\\Temp\\VTP13.tmp"), FILE_ATTRIBUTE_NORMAL);
    // Once it can go, the next cleanup takes it; an empty list is a normal end.
    EXPECT_EQ(och_CleanStaleTempFiles(), 0);
    EXPECT_FALSE(Exists(TEXT("C:\\Windows\\Temp\\VTP13.tmp")));
    EXPECT_FALSE(Listed(u"C:\\Windows\\Temp\\VTP13.tmp"));
    EXPECT_EQ(och_CleanStaleTempFiles(), 0);

    // An entry whose key cannot be removed ends the walk with -1.
    ASSERT_EQ(och_RegisterWorkFile(TEXT("C:\\Windows\\Temp\\VTP17.tmp")), 0);
    HKEY child = nullptr;
    // A key that has a subkey cannot be removed by a plain key delete, so the inner key blocks the
    // removal of the entry.
    ASSERT_EQ(
        RegCreateKeyW(HKEY_LOCAL_MACHINE, (EntryOf(u"C:\\Windows\\Temp\\VTP17.tmp") + u"\\inner").c_str(), &child),
        ERROR_SUCCESS);
    RegCloseKey(child);
    EXPECT_EQ(och_CleanStaleTempFiles(), -1);
    // Without a list there is nothing to walk.
    ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, ListKey().c_str()), ERROR_SUCCESS);
    EXPECT_EQ(och_CleanStaleTempFiles(), -1);
}

// The leftover is listed before any channel exists, so its disappearance can come only from
// opening one.
TEST_F(WorkFiles, TheChannelOpenCleansUp)
{
    MakeFile(TEXT("C:\\Windows\\Temp\\VTP20.tmp"));
    ASSERT_EQ(och_RegisterWorkFile(TEXT("C:\\Windows\\Temp\\VTP20.tmp")), 0);
    OpenChannel();
    EXPECT_FALSE(Exists(TEXT("C:\\Windows\\Temp\\VTP20.tmp")));
    EXPECT_FALSE(Listed(u"C:\\Windows\\Temp\\VTP20.tmp"));
}

TEST_F(WorkFiles, TheBaseIsSetWhileAnotherThreadRegisters)
{
    // One thread sets the base as DrvEnablePDEV does while another lists work
    // files: every entry lands under one whole base, never a mixture.
    const std::u16string a = u"Software\\Brenna\\A-Side\\";
    const std::u16string b = u"Software\\Brenna\\Another Side Of Longer Name\\";
    const int rounds = 40;
    // Only the lister adds to this, and it is read after the block that holds both threads, so it
    // has no lock.
    std::vector<std::u16string> seen;
    ASSERT_EQ(och_SetTempKeyBase(TEXT("SOFTWARE\\Brenna\\BR-K2040\\")), 0);
    {
        brtest::Thread setter([&] {
            for (int i = 0; i < rounds; i++)
                och_SetTempKeyBase((i % 2 ? a : b).c_str());
        });
        brtest::Thread lister([&] {
            for (int i = 0; i < rounds; i++) {
                // The base may change between this read and the registration below, so the text
                // seen here does not tell where the entry went; the lists are checked separately
                // at the end.
                seen.push_back(och_GetTempKeyBase());
                och_RegisterWorkFile(TEXT("C:\\Windows\\Temp\\VTP30.tmp"));
            }
        });
    }
    och_SetTempKeyBase(TEXT("SOFTWARE\\Brenna\\BR-K2040\\"));
    for (const auto &base : seen) {
        // The third base is accepted because the lister may run before the setter's first change.
        EXPECT_TRUE(base == a || base == b || base == u"SOFTWARE\\Brenna\\BR-K2040\\") << brtest::U8(base);
    }
    HKEY key = nullptr;
    for (const auto &base : {a, b}) {
        std::u16string list = base + u"TempFile";
        // Timing decides which base received entries, so a missing list is no error. Where there
        // is one, its first entry must be the complete path.
        if (RegOpenKeyW(HKEY_LOCAL_MACHINE, list.c_str(), &key) == ERROR_SUCCESS) {
            WCHAR name[MAX_PATH];
            EXPECT_EQ(RegEnumKeyW(key, 0, name, MAX_PATH), ERROR_SUCCESS);
            EXPECT_EQ(std::u16string(name), u"C:/Windows/Temp/VTP30.tmp");
            RegCloseKey(key);
        }
    }
}

} // namespace
