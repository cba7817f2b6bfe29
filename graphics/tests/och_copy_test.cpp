// The job copy: the folders made along its path, the warning box when one
// cannot be made, and the copy file in the short form of the folder.
#include "och_testing.h"

#include "itm_ids.h"

namespace {

using ochtest::ChannelFixture;

// The walk's callback gets no context pointer, so it shares its record with the tests through
// these globals. Clear the list before each walk: the index of a folder is its place in it.
std::vector<std::u16string> g_made;
INT g_failAt = -1;  // the index of the folder whose making answers -1

// The folder is recorded before the answer is chosen, so a refused folder is in the list too. With
// g_failAt 0 the first folder gives size 1, index 0 and the answer -1; with g_failAt -1 no index
// matches.
INT RecordFolder(HMODULE, const WCHAR *folder)
{
    g_made.push_back(folder);
    return static_cast<INT>(g_made.size()) - 1 == g_failAt ? -1 : 0;
}

class JobCopy : public ChannelFixture {
protected:
    // A record of the sample printer on a channel of the fixture, with the
    // job-copy folder and name set.
    Pdev *Record(const char16_t *folder, const char16_t *name)
    {
        // Kept in a member so that TearDown can release the record even when a test stops early.
        handle_ = Enable(nullptr, Printer());
        EXPECT_NE(handle_, nullptr);
        Pdev *pdev = reinterpret_cast<Pdev *>(handle_);
        // The settings are given the address of the characters, so the strings live in members and
        // not in this function.
        folder_ = folder;
        name_ = name;
        EXPECT_EQ(itm_SetTypedValue(&pdev->settings, pdev->deviceSettings, ITEM_JOB_COPY_FOLDER, ITEM_TYPE_STRING,
                                    reinterpret_cast<ULONGLONG>(folder_.c_str())),
                  0);
        EXPECT_EQ(itm_SetTypedValue(&pdev->settings, pdev->deviceSettings, ITEM_JOB_COPY_NAME, ITEM_TYPE_STRING,
                                    reinterpret_cast<ULONGLONG>(name_.c_str())),
                  0);
        EXPECT_EQ(std::u16string(gdv_GetModelString(pdev, ITEM_JOB_COPY_FOLDER)), folder_);
        // The channel comes from the fixture, which will destroy it. The record only borrows it,
        // so the pointer must be cleared before the record is disabled.
        pdev->channel = OpenChannel();
        return pdev;
    }
    void TearDown() override
    {
        // Null when a test has released its record itself. The order matters: first the channel is
        // detached, then the record goes, and the fixture destroys its channels last.
        if (handle_) {
            reinterpret_cast<Pdev *>(handle_)->channel = nullptr;  // the fixture destroys its channels
            DrvDisablePDEV(handle_);
        }
        ChannelFixture::TearDown();
    }
    DHPDEV handle_ = nullptr;
    std::u16string folder_, name_;
};

// RecordFolder stands in for the function that makes folders, so the walk is tested without
// touching the disk. A folder is announced from the outside in, each time with its full path so
// far: "a\b" gives "a", then "a\b".
TEST_F(JobCopy, TheWalkMakesEveryFolderButServersSharesAndDrives)
{
    struct Case {
        const char *name;
        const char16_t *path;
        std::vector<std::u16string> made;
    } cases[] = {
        {"no folder for the server or the share",
         u"\\\\srv\\share\\a\\b",
         {u"\\\\srv\\share\\a", u"\\\\srv\\share\\a\\b"}},
        {"a trailing separator makes no extra folder", u"C:\\Jobs\\", {u"C:\\Jobs"}},
        {"the drive's top is not made", u"C:\\Jobs\\2024", {u"C:\\Jobs", u"C:\\Jobs\\2024"}},
        {"the yen sign and slashes separate too", u"C:\u00A5Jobs/Copies\u00A5", {u"C:\\Jobs", u"C:\\Jobs\\Copies"}},
        {"a leading separator", u"\\top\\next", {u"\\top", u"\\top\\next"}},
        {"a relative path", u"a\\b", {u"a", u"a\\b"}},
        {"an empty path makes nothing", u"", {}},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        g_made.clear();
        g_failAt = -1;
        // Whatever separators the path came with, the folders are handed out with backslashes.
        EXPECT_EQ(och_WalkFolderPath(module_, k.path, RecordFolder), 0);
        EXPECT_EQ(g_made, k.made);
    }
    // The first refusal ends the walk and is the answer.
    g_made.clear();
    g_failAt = 0;
    // Three folders could be made here. The first is refused, so "C:\a\b" and "C:\a\b\c" are not
    // tried.
    EXPECT_EQ(och_WalkFolderPath(module_, u"C:\\a\\b\\c", RecordFolder), -1);
    EXPECT_EQ(g_made, (std::vector<std::u16string>{u"C:\\a"}));
    // The global outlives this test, so it is set back for the next user of RecordFolder.
    g_failAt = -1;
}

// och_CreateFolderPath answers 0 when the folders are there, -1 when the user goes on without them
// and -2 when the user stops. An answer other than OK counts as a stop. och_SaveJobCopy relies on
// telling the last two apart.
TEST_F(JobCopy, AFolderThatCannotBeMadeAsksWhetherToGoOn)
{
    EXPECT_EQ(och_CreateFolderPath(module_, TEXT("C:\\Jobs\\A\\B")), 0);
    EXPECT_TRUE(Exists(TEXT("C:\\Jobs\\A\\B")));
    EXPECT_EQ(och_CreateFolder(module_, TEXT("C:\\Jobs")), 0) << "an existing folder is fine";
    EXPECT_TRUE(plt_MessageBoxLog().empty());
    // A file where a folder should be: the folder inside it cannot be made.
    HANDLE file = CreateFileW(TEXT("C:\\Jobs\\blocker"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    struct Case {
        int answer;
        INT result;
    } cases[] = {{IDOK, -1}, {IDCANCEL, -2}, {IDABORT, -2}};
    for (const auto &k : cases) {
        plt_ClearMessageBoxLog();
        plt_PushMessageBoxAnswer(k.answer);
        // "deeper" lies inside "inner" and could not be made either, but the user is asked just
        // once.
        EXPECT_EQ(och_CreateFolderPath(module_, TEXT("C:\\Jobs\\blocker\\inner\\deeper")), k.result) << k.answer;
        auto boxes = plt_MessageBoxLog();
        ASSERT_EQ(boxes.size(), 1u) << "the walk stops at the first refusal";
        EXPECT_EQ(boxes[0].caption, u"警告");
        EXPECT_EQ(boxes[0].text, String(2));
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONWARNING | MB_SETFOREGROUND));
    }
}

// The copy's path is built from the folder's short form, which has to be looked up after the
// folder exists. The two cases without a short form start without their folders, so
// och_SaveJobCopy makes them as well.
TEST_F(JobCopy, TheCopyGoesIntoTheShortFormOfTheFolder)
{
    struct Case {
        const char *name;
        const char16_t *folder;
        const char16_t *alias;  // the short form of the folder, null: none
        const char16_t *copy;   // where the copy lands
    } cases[] = {
        {"a folder with a trailing backslash", u"C:\\Jobs\\", u"C:\\JOBS~1", u"C:\\JOBS~1\\DOC1.vfd"},
        {"a short form longer than the long one", u"C:\\J", u"C:\\A Short Form Longer Than The Folder",
         u"C:\\A Short Form Longer Than The Folder\\DOC1.vfd"},
        {"a folder without a short form of its own", u"C:\\Plain", nullptr, u"C:\\Plain\\DOC1.vfd"},
        {"yen signs as separators", u"C:\u00A5Yen\u00A5Copies", nullptr, u"C:\\Yen\\Copies\\DOC1.vfd"},
    };
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        if (k.alias) {
            // The short form is made as a real folder too, because the copy file is opened inside
            // it.
            ASSERT_TRUE(CreateDirectoryW(k.alias, nullptr));
            std::u16string folder(k.folder);
            // The folder is made and given its short form without the trailing separator:
            // "C:\Jobs\" becomes "C:\Jobs". The record still gets the setting as written.
            if (folder.back() == '\\')
                folder.pop_back();
            ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
            ASSERT_TRUE(plt_SetShortPathAlias(folder.c_str(), k.alias));
        }
        Pdev *pdev = Record(k.folder, u"DOC1");
        EXPECT_EQ(och_SaveJobCopy(pdev), 0);
        // och_SaveJobCopy also sets the message that the retry box shows if the disk fills up
        // later.
        EXPECT_EQ(pdev->channel->copyMessage, static_cast<DWORD>(OCH_COPY_MESSAGE));
        EXPECT_EQ(pdev->channel->mode, CHANNEL_PRINTER_AND_FILE);
        ASSERT_EQ(och_Write(pdev->channel, 4, "copy"), 4);
        EXPECT_EQ(och_EndJobCopy(pdev->channel), 0);
        EXPECT_EQ(FileBytes(k.copy), "copy");
        EXPECT_EQ(JobBytes(), "copy");
        // The same steps as in TearDown, done here because each case makes a new record. Clearing
        // handle_ keeps TearDown from disabling it a second time.
        pdev->channel = nullptr;
        DrvDisablePDEV(handle_);
        handle_ = nullptr;
    }
}

// A set name is used alone and cut to 9 characters. An empty one is replaced by the document's
// name, cut to 64 characters, a dash and the job id, so two jobs that print the same document do
// not share a file.
TEST_F(JobCopy, ACopyWithoutANameOfItsOwnIsNamedByItsDocumentAndJob)
{
    struct Case {
        const char *what;
        const char16_t *name, *document;
        DWORD job;
        const char16_t *copy;
    } cases[] = {
        {"the document and the job id", u"", u"letter.emf", 3, u"C:\\Plain\\letter.emf-3.vfd"},
        {"characters no file name holds", u"", u"a/b:c*d?\"e\"|\\f", 12, u"C:\\Plain\\a_b_c_d__e___f-12.vfd"},
        {"a document without a name", u"", u"", 5, u"C:\\Plain\\job-5.vfd"},
        {"a long document name is cut", u"", u"0123456789012345678901234567890123456789012345678901234567890123456789", 4294967295u,
         u"C:\\Plain\\0123456789012345678901234567890123456789012345678901234567890123-4294967295.vfd"},
        {"the name setting wins", u"DOC1", u"letter.emf", 3, u"C:\\Plain\\DOC1.vfd"},
        {"the name setting keeps 9 characters", u"ABCDEFGHIJK", u"letter.emf", 3, u"C:\\Plain\\ABCDEFGHI.vfd"},
    };
    for (const auto &k : cases) {
        WCHAR *path = och_JobCopyPath(u"C:\\Plain", k.name, k.document, k.job);
        ASSERT_NE(path, nullptr) << k.what;
        EXPECT_EQ(std::u16string(path), k.copy) << k.what;
        // The path is the caller's to free, with GlobalFree.
        GlobalFree(path);
    }
    // Two jobs with the settings empty: each copy keeps its own file.
    std::u16string first;
    for (DWORD job : {1u, 2u}) {
        Pdev *pdev = Record(u"", u"");
        std::u16string document = u"report.txt";
        // The size counts the terminator: 10 characters and one more, 11 in all.
        std::memcpy(pdev->jobOptions.documentName, document.c_str(), (document.size() + 1) * sizeof(WCHAR));
        pdev->jobId = job;
        ASSERT_EQ(och_SaveJobCopy(pdev), 0);
        std::string bytes = "copy " + std::to_string(job);
        ASSERT_EQ(och_Write(pdev->channel, static_cast<DWORD>(bytes.size()), bytes.data()),
                  static_cast<INT>(bytes.size()));
        EXPECT_EQ(och_EndJobCopy(pdev->channel), 0);
        // With an empty folder setting the place is chosen by the code, so the test asks the same
        // function where the copy went.
        WCHAR *path = och_JobCopyPath(u"", u"", document.c_str(), job);
        ASSERT_NE(path, nullptr);
        std::u16string copy(path);
        GlobalFree(path);
        // The last 17 characters are the separator, the 10 of "report.txt", the dash, one digit
        // and the 4 of ".vfd". The folder before them is not checked.
        EXPECT_EQ(copy.substr(copy.size() - 17), u"\\report.txt-" + std::u16string(job == 1 ? u"1" : u"2") + u".vfd");
        EXPECT_EQ(FileBytes(copy.c_str()), bytes);
        if (job == 1)
            first = copy;
        pdev->channel = nullptr;
        DrvDisablePDEV(handle_);
        handle_ = nullptr;
    }
    // Read only after both jobs are done, since it is the second that could have overwritten it.
    EXPECT_EQ(FileBytes(first.c_str()), "copy 1") << "the second job's copy took the first one's file";
}

// och_SaveJobCopy turns the user's answer into the fate of the job: stopping gives -1, going on
// without a folder gives 0.
TEST_F(JobCopy, TheUserDecidesWhenTheFolderCannotBeMade)
{
    HANDLE file = CreateFileW(TEXT("C:\\blocker"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    CloseHandle(file);
    Pdev *pdev = Record(u"C:\\blocker\\copies", u"DOC1");
    plt_PushMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(och_SaveJobCopy(pdev), -1) << "Cancel cancels the print";
    plt_PushMessageBoxAnswer(IDOK);
    // The same record is used again, so the cancelled attempt must have left nothing half started.
    EXPECT_EQ(och_SaveJobCopy(pdev), 0) << "OK prints without a copy";
    // The answer 0 does not say that a copy is being made. The channel's mode does.
    EXPECT_EQ(pdev->channel->mode, CHANNEL_PRINTER);
    EXPECT_EQ(pdev->channel->copyFile, INVALID_HANDLE_VALUE);
    EXPECT_EQ(och_SaveJobCopy(nullptr), -1);
}

} // namespace
