// The sample printer's sheets opened by a user through each host: where OK
// stores the settings, what a DEVMODE's per-job file may be, the host's
// title rules, failures the user is told of, and nothing left behind.
#include "ui_sheet_testing.h"

#include "dmv.h"
#include "utl.h"

#include "plt/handles.h"
#include "plt/memory.h"
#include "plt/paths.h"
#include "plt/shell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace sheettests;
using brtest::U8;
using brtest::W;

// The script that opens the document sheet and closes it with OK. It ends in a newline, so further
// commands can be appended, as the failed save does with its "box ok".
const std::string kOk = std::string(kDocumentOpen) + "ok\n";

// The host file behind a Windows path of the root.
std::filesystem::path HostPath(const std::u16string &windowsPath)
{
    std::string host;
    plt_MapPath(windowsPath.c_str(), host, true);
    return host;
}

// Who owns the sheet in a case.
enum class Host { Application, Shell, Untitled };

class SheetTest : public SheetFixture {
protected:
    // The window the host passes as the sheet's owner.
    HWND HostWindow(Host host, const char16_t *appTitle = u"Report - Writer")
    {
        // The shell's sheet belongs to a titled preferences window that itself has a "Printers"
        // window above it. The appTitle argument has no effect for this host.
        if (host == Host::Shell) {
            HWND folder = Window(nullptr, u"Printers");
            return Window(folder, u"brenna Colour Printing Preferences");
        }
        // An untitled host gets an empty title whatever the caller passed.
        return Window(nullptr, host == Host::Application ? appTitle : u"");
    }
    // 1 when the store holds sections the sheet could load.
    INT StoreHolds(WORD store, const std::u16string &path = u"")
    {
        // Opens a model session of its own for the one load and closes it again, and frees the
        // block the load may hand back. Callers compare the answer with a bool, so it has to be
        // exactly 0 or 1.
        ModelSession *model = ddd_OpenSession(Printer());
        ExtendedSettings extended = {};
        void *tmb = nullptr;
        DWORD length = 0;
        INT ok = ui_LoadExtendedSettings(Printer(), model, path.empty() ? nullptr : path.c_str(), store, &extended,
                                         &tmb, &length);
        if (tmb)
            GlobalFree(tmb);
        ddd_CloseSession(model);
        return ok;
    }
    std::u16string TempFolder()
    {
        // GetTempPathW ends the folder with a backslash, so callers append a file name directly.
        WCHAR folder[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, folder);
        return folder;
    }
};

TEST_F(SheetTest, OkStoresWhereTheSheetsHostAsksAndRecordsTheChoiceInTheDevmode)
{
    struct Case {
        const char *name;
        Host host;
        const char16_t *title;
        DWORD fMode;
        WORD store;  // where the sections went
        BYTE stored; // setting 439 of the output
        bool file;   // setting 374 names a new per-job file
    };
    // The second case has the words of the shell's title but no DM_USER_DEFAULT, and still gets a
    // per-job file: the mode is weighed before the title. The last has the mode but no title to go
    // by and falls back to printer data.
    const Case cases[] = {
        {"an application's document properties go to a per-job file", Host::Application, u"Report - Writer",
         DM_PROMPT | DM_COPY, UI_STORE_JOB_FILE, 1, true},
        {"an application without DM_USER_DEFAULT stores a per-job file whatever its title", Host::Application,
         u"Printing Preferences - Writer", DM_PROMPT | DM_COPY, UI_STORE_JOB_FILE, 1, true},
        {"the shell's preferences window stores to the user's key", Host::Shell, nullptr,
         DM_USER_DEFAULT | DM_PROMPT | DM_COPY, UI_STORE_USER, 1, false},
        {"a user-default sheet of no known host stores to printer data", Host::Untitled, nullptr,
         DM_USER_DEFAULT | DM_PROMPT | DM_COPY, UI_STORE_PRINTER_DATA, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh fixture for each case. What an earlier case stored under the user's key would
        // otherwise still be found by StoreHolds. The calls stay paired with gtest's own SetUp
        // before and TearDown after the test.
        TearDown();
        SetUp();
        OutBlock out;
        // A value the sheet does not answer, so a result that was never written shows.
        DWORD result = 0xdead;
        // The return value says that the sheet ran; result says how it was closed. Both are
        // CPSUI_OK here, but a cancelled sheet also returns CPSUI_OK.
        EXPECT_EQ(RunDocument(HostWindow(c.host, c.title ? c.title : u""), c.fMode, nullptr, out.Devmode(), kOk,
                              &result),
                  CPSUI_OK);
        EXPECT_EQ(result, (DWORD)CPSUI_OK);
        EXPECT_EQ(out.Stored(), c.stored);
        std::u16string file = out.JobFile();
        EXPECT_EQ(!file.empty(), c.file) << U8(file);
        if (c.file) {
            // A per-job file must pass both tests, the one on its path and the one on the list of
            // files made. The test with foreign paths below shows why the name alone is not
            // enough.
            EXPECT_TRUE(sto_IsDriverTempFile(file.c_str())) << U8(file);
            EXPECT_TRUE(sto_IsTempFileListed(file.c_str())) << U8(file);
            EXPECT_TRUE(StoreHolds(UI_STORE_JOB_FILE, file));
        }
        // The user's store is checked in both directions. Printer data is checked only where the
        // sheet should have written to it, so the other cases say nothing about its content.
        EXPECT_EQ(StoreHolds(UI_STORE_USER), c.store == UI_STORE_USER);
        if (c.store == UI_STORE_PRINTER_DATA) {
            EXPECT_TRUE(StoreHolds(UI_STORE_PRINTER_DATA));
        }
    }
}

TEST_F(SheetTest, ASheetOpenedAgainReadsWhatTheLastOkStored)
{
    OutBlock first;
    DWORD result = 0;
    HWND writer = HostWindow(Host::Application);
    // No input DEVMODE, so there is no per-job file to take over and this OK has to make one.
    ASSERT_EQ(RunDocument(writer, DM_PROMPT | DM_COPY, nullptr, first.Devmode(), kOk, &result), CPSUI_OK);
    std::u16string file = first.JobFile();
    ASSERT_FALSE(file.empty());
    // The application hands its DEVMODE back: the same file is written again.
    OutBlock second;
    ASSERT_EQ(RunDocument(writer, DM_PROMPT | DM_COPY, first.Devmode(), second.Devmode(), kOk, &result), CPSUI_OK);
    EXPECT_EQ(second.JobFile(), file);
    // A file that no longer reads is forgotten: the next OK makes a new one.
    std::filesystem::path host = HostPath(file);
    // The stream is a temporary and closes at the end of the statement, so the damaged content is
    // on disk before the next sheet opens.
    std::ofstream(host, std::ios::binary | std::ios::trunc) << "not settings";
    OutBlock third;
    // The input still names the damaged file. The sheet must open all the same and OK must put
    // another name into the output.
    ASSERT_EQ(RunDocument(writer, DM_PROMPT | DM_COPY, second.Devmode(), third.Devmode(), kOk, &result), CPSUI_OK);
    EXPECT_FALSE(third.JobFile().empty());
    EXPECT_NE(third.JobFile(), file);
    EXPECT_TRUE(StoreHolds(UI_STORE_JOB_FILE, third.JobFile()));
}

TEST_F(SheetTest, APathTheModuleDidNotMakeIsNeverReadOrWritten)
{
    std::u16string temp = TempFolder();
    // The name has the form of a per-job file and lies in the right folder, but the file was not
    // entered in the list, so it must count as someone else's.
    std::u16string unlisted = temp + u"VTF1234.tmp";
    std::ofstream(HostPath(unlisted), std::ios::binary) << "theirs";
    std::ofstream(HostPath(u"C:\\Windows\\notes.tmp"), std::ios::binary) << "theirs";
    // Besides the unlisted file these are a file outside the temporary folder, a share, a pipe, a
    // device and a file in the root of the drive. Several carry a name much like the module's own.
    const char16_t *hostile[] = {
        u"C:\\Windows\\notes.tmp", unlisted.c_str(), u"\\\\server\\share\\VTF1.tmp", u"\\\\.\\pipe\\VTF1.tmp",
        u"\\\\.\\COM1",            u"c:\\vtfdp.tmp",
    };
    for (const char16_t *path : hostile) {
        SCOPED_TRACE(U8(path));
        EXPECT_EQ(ui_IsOwnJobSettingsFile(nullptr, path), 0);
        // The sheet is opened and cancelled only to get a complete DEVMODE: the output block is
        // used as the next input although the user did not press OK.
        OutBlock in;
        DWORD result = 0;
        // The application's DEVMODE starts as the printer's, with the path put in.
        ASSERT_EQ(RunDocument(HostWindow(Host::Application), DM_PROMPT | DM_COPY, nullptr, in.Devmode(),
                              std::string(kDocumentOpen) + "cancel\n", &result),
                  CPSUI_OK);
        ValueSlot slot = {};
        slot.pointer = (void *)path;
        // Asserted, because if the path did not get into the DEVMODE the rest of the case would
        // pass without having tested it.
        ASSERT_EQ(itm_SetItemValue(ITEM_JOB_SETTINGS_PATH, in.block.get(), nullptr, -1, ITEM_TYPE_STRING, &slot), 1);
        OutBlock out;
        ASSERT_EQ(RunDocument(HostWindow(Host::Application), DM_PROMPT | DM_COPY, in.Devmode(), out.Devmode(), kOk,
                              &result),
                  CPSUI_OK);
        // The foreign path is replaced, not merely ignored: the output names a new file of the
        // module's own.
        EXPECT_NE(out.JobFile(), std::u16string(path));
        EXPECT_TRUE(sto_IsDriverTempFile(out.JobFile().c_str())) << U8(out.JobFile());
    }
    // The sheets have been confirmed with OK for every path by now, so a write to the unlisted
    // file would show in its text.
    std::ifstream theirs(HostPath(unlisted), std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(theirs)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "theirs");
}

TEST_F(SheetTest, TheHostIsToldByTheSheetsModeAndTheTitleAboveIt)
{
    struct Case {
        const char *name;
        const char16_t *title;
        const char16_t *printer;
        WORD mode;
        INT host;
    };
    // The first two cases share title and printer and differ only in the mode. For the printer
    // "Printing Preferences Lab" the name itself accounts for one occurrence of the pattern, so
    // the title needs a second to count as the shell's.
    const Case cases[] = {
        {"a sheet that edits no user default is an application's", u"brenna Colour Printing Preferences",
         u"brenna Colour", PGE_SHEET_DOCUMENT, UI_HOST_APPLICATION},
        {"the module's own title", u"brenna Colour Printing Preferences", u"brenna Colour", PGE_SHEET_USER_DEFAULT,
         UI_HOST_MODULE_TITLE},
        {"a built-in title of another language", u"brenna Colour Druckeinstellungen", u"brenna Colour",
         PGE_SHEET_USER_DEFAULT, UI_HOST_BUILTIN_TITLE},
        {"a printer named after the pattern needs it twice", u"Printing Preferences Lab", u"Printing Preferences Lab",
         PGE_SHEET_USER_DEFAULT, UI_HOST_UNKNOWN},
        {"twice it is the shell's", u"Printing Preferences Lab Printing Preferences", u"Printing Preferences Lab",
         PGE_SHEET_USER_DEFAULT, UI_HOST_MODULE_TITLE},
        {"an untitled window is no known host", u"", u"brenna Colour", PGE_SHEET_USER_DEFAULT, UI_HOST_UNKNOWN},
    };
    HWND folder = Window(nullptr, u"Printers");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HWND preferences = Window(folder, c.title);
        // The title under test belongs to the window above the one passed in, whose own title
        // "sheet" matches nothing. The detection therefore has to look upwards from the frame.
        HWND frame = Window(preferences, u"sheet");
        EXPECT_EQ(ui_DetectPreferencesHost(frame, c.printer, c.mode), c.host);
        DestroyWindow(frame);
        DestroyWindow(preferences);
    }
}

TEST_F(SheetTest, TheTitleTestLooksForASecondOccurrenceOnlyWhenThePrinterNameHoldsThePattern)
{
    struct Case {
        const char16_t *title, *pattern, *printer;
        INT found;
    };
    // With a printer called "Printing Preferences", a title of those words alone is just the
    // printer's name and gives 0; the words twice give 1, even with no space between. Without a
    // printer name one occurrence is enough. A null title or an empty pattern finds nothing.
    const Case cases[] = {
        {u"P Printing Preferences", u"Printing Preferences", u"P", 1},
        {u"P Printing", u"Printing Preferences", u"P", 0},
        {u"Printing Preferences", u"Printing Preferences", u"Printing Preferences", 0},
        {u"Printing PreferencesPrinting Preferences", u"Printing Preferences", u"Printing Preferences", 1},
        {u"x", u"x", nullptr, 1},
        {nullptr, u"x", u"P", 0},
        {u"x", u"", u"P", 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ui_TitleHasPattern(c.title, c.pattern, c.printer), c.found)
            << (c.title ? U8(c.title) : "null") << " / " << U8(c.printer ? c.printer : u"null");
}

TEST_F(SheetTest, TheSystemTitleComesFromTheLanguagesFallbackFileWhenTheUserNamesOne)
{
    // One character more than the longest title, for the NUL.
    WCHAR title[UI_TITLE_CHARS + 1] = {};
    EXPECT_EQ(ui_LoadPrintUiTitle(title, UI_TITLE_CHARS + 1), 1);
    EXPECT_EQ(std::u16string(title), u"Printing Preferences");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, u"Control Panel\\Desktop", 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // The value is the language identifier in hexadecimal without a leading zero, while the folder
    // below is named with four digits: "407" leads to 0407.
    const char16_t language[] = u"407";
    RegSetValueExW(key, u"MultiUILanguageID", 0, REG_SZ, (const BYTE *)language, sizeof language);
    RegCloseKey(key);
    // No fallback file for the language: nothing, an empty title.
    EXPECT_EQ(ui_LoadPrintUiTitle(title, UI_TITLE_CHARS + 1), 0);
    // The buffer still held the title of the first call, so a failure has to empty it and not just
    // report 0.
    EXPECT_EQ(title[0], 0);
    std::filesystem::path mui = HostPath(u"C:\\Windows\\MUI\\Fallback\\0407\\printui.dll.mui");
    std::filesystem::create_directories(mui.parent_path());
    brtest::Bytes bytes = brtest::StringFile(15380, u"Druckeinstellungen");
    std::ofstream(mui, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
    // The same call failed a moment ago. It succeeds once the file exists, so the failure must not
    // be remembered.
    EXPECT_EQ(ui_LoadPrintUiTitle(title, UI_TITLE_CHARS + 1), 1);
    EXPECT_EQ(std::u16string(title), u"Druckeinstellungen");
}

TEST_F(SheetTest, UserPapersTakeTheirFormsSizesAndA4WhereAFormCannotBeRead)
{
    WCHAR name[64] = {};
    ASSERT_EQ(utl_MakeUserDefinedName(0, name, 64), 1);
    FORM_INFO_1W form = {};
    form.pName = name;
    // Forms are measured in thousandths of a millimetre and papers in tenths, so the sizes are
    // divided by 100 and rounded. 100049 gives 1000.49 and so 1000; 150050 gives 1500.5 and so
    // 1501. The two values lie on either side of the rounding limit.
    form.Size = {100049, 150050};
    form.ImageableArea = {0, 0, 100049, 150050};
    HANDLE admin = nullptr;
    std::u16string printer = kPrinter;
    PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(printer.data(), &admin, &all));
    // The result is not checked, as the form may not exist yet. If it did, adding it again under
    // the same name would fail.
    DeleteFormW(admin, name);
    ASSERT_TRUE(AddFormW(admin, 1, (LPBYTE)&form));
    ClosePrinter(admin);
    struct Case {
        const char *name;
        bool unreadable;
        WORD width, height;
    };
    const Case cases[] = {
        {"a form's micrometres rounded to tenths of a millimetre", false, 1000, 1501},
        {"an unreadable form gives A4", true, 2100, 2970},
    };
    ModelSession *model = ddd_OpenSession(Printer());
    // The number of model papers decides which form request belongs to the first user paper. If
    // there were 20, it would be request 21, which is why the failure is set to papers + 1.
    WORD papers = ddd_GetRecordCount(model->mainFile, DDD_T_PAPER);
    ddd_CloseSession(model);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The context reads each model paper's form, then the user papers'.
        if (c.unreadable)
            plt_FailSpoolerCall(PLT_SPL_GET_FORM, papers + 1, ERROR_INVALID_FORM_NAME);
        SettingsSession *session = ui_CreateSheetContext(Printer(), nullptr);
        // Switched off before the assertion, so that a failed case cannot leave the fault armed
        // for later calls.
        plt_FailSpoolerCall(PLT_SPL_GET_FORM, 0, 0);
        ASSERT_NE(session, nullptr);
        EXPECT_EQ(itm_GetTypedValue(session->current.document, session->current.device, ITEM_USER_PAPER_WIDTH, ITEM_TYPE_WORD), c.width);
        EXPECT_EQ(itm_GetTypedValue(session->current.document, session->current.device, ITEM_USER_PAPER_HEIGHT, ITEM_TYPE_WORD),
                  c.height);
        ui_DestroySheetContext(session);
    }
}

TEST_F(SheetTest, AFailedSaveTellsTheUserAndTheSheetDoesNotReportOk)
{
    OutBlock out;
    DWORD result = 0xdead;
    // The host below is untitled and edits the user default, which stores to printer data, so the
    // save runs into this failure.
    plt_FailPrinterDataWrite(1, ERROR_ACCESS_DENIED);
    // The sheet itself ran, so the return value is still CPSUI_OK. Only result shows that the
    // settings were not saved. The extra script line closes the message box.
    EXPECT_EQ(RunDocument(HostWindow(Host::Untitled), DM_USER_DEFAULT | DM_PROMPT | DM_COPY, nullptr, out.Devmode(),
                          kOk + "box ok\n", &result),
              CPSUI_OK);
    plt_FailPrinterDataWrite(0, 0);
    EXPECT_NE(result, (DWORD)CPSUI_OK);
    std::vector<PltMessageBox> boxes = plt_MessageBoxLog();
    // Exactly one box, and asserted because the next line reads the first entry.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(U8(boxes[0].text).find("could not be saved"), std::string::npos) << U8(boxes[0].text);
}

TEST_F(SheetTest, WithoutTheCommonSheetLibraryNothingOpensAndTheResultIsLeft)
{
    std::filesystem::remove(HostPath(u"C:\\Windows\\System32\\compstui.dll"));
    DWORD result = 0xdead;
    SetLastError(0xdeadbeef);
    // The script is empty because no sheet opens that could read it. The -1 is the only sign of
    // failure: result keeps the value it had.
    EXPECT_EQ(RunDocument(Owner(), DM_PROMPT | DM_COPY, nullptr, nullptr, "", &result), -1);
    EXPECT_EQ(result, 0xdeadu);
}

TEST_F(SheetTest, OpeningAndClosingEachSheetLeavesNothingBehind)
{
    struct Case {
        const char *name;
        bool device;
        std::string script;
    };
    const Case cases[] = {
        {"document sheet, OK", false, kOk},
        {"document sheet, Cancel", false, std::string(kDocumentOpen) + "cancel\n"},
        {"device sheet, OK", true, std::string(kDeviceOpen) + "ok\n"},
        {"device sheet, Cancel", true, std::string(kDeviceOpen) + "cancel\n"},
    };
    OutBlock out;
    DWORD result = 0;
    // A first run loads what stays loaded (the resource module, the forms).
    ASSERT_EQ(RunDocument(Owner(), DM_PROMPT | DM_COPY, nullptr, out.Devmode(), kOk, &result), CPSUI_OK);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each case, so a leak is reported under the case that caused it and not
        // again under those that follow.
        size_t windows = plt_WindowCount();
        size_t handles = plt_OpenHandleCount(0);
        size_t blocks = plt_LiveBlocks(PLT_MEM_GLOBAL);
        size_t printers = plt_OpenPrinterCount();
        LONG answer = c.device ? RunDevice(Owner(), 0, c.script, &result)
                               : RunDocument(Owner(), DM_PROMPT | DM_COPY, nullptr, out.Devmode(), c.script, &result);
        EXPECT_EQ(answer, CPSUI_OK);
        EXPECT_EQ(plt_WindowCount(), windows);
        EXPECT_EQ(plt_OpenHandleCount(0), handles);
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), blocks);
        EXPECT_EQ(plt_OpenPrinterCount(), printers);
    }
}

TEST_F(SheetTest, TheDeviceSheetStoresItsSettingsButKeepsThoseOfANewerDriver)
{
    DWORD result = 0;
    ASSERT_EQ(RunDevice(Owner(), 0, std::string(kDeviceOpen) + "ok\n", &result), CPSUI_OK);
    EXPECT_EQ(result, (DWORD)CPSUI_OK);
    // A newer driver stores its block while the sheet is open: it stays as
    // it is, and the sheet still closes with OK.
    DWORD size = 0;
    void *stored = nullptr;
    // The first OK has put a block into printer data. This copy is changed, written back while the
    // second sheet is open and compared at the end, so it is freed only after that.
    ASSERT_TRUE(sto_ReadChunkedData(Printer(), &size, CHUNK_PRINTER_DATA, 0, &stored, FALSE));
    ValueSlot newer = {};
    // One above the stamp this driver writes is enough to mark the block as a newer driver's.
    newer.raw = SETTINGS_CONFIG_STAMP + 1;
    ASSERT_EQ(itm_SetItemValue(ITEM_DEVICE_CONFIG_STAMP, nullptr, (DeviceSettings *)stored, -1, ITEM_TYPE_WORD, &newer),
              1);
    // The hook runs while the sheet is open, before its settings are applied. It refers to stored
    // and size by reference, so both must live until RunDevice returns. A failed assertion inside
    // leaves only the hook and not the test.
    BeforeDeviceApply() = [&] {
        HANDLE admin = nullptr;
        std::u16string printer = kPrinter;
        PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(printer.data(), &admin, &all));
        EXPECT_TRUE(sto_WriteChunkedData(admin, stored, size, CHUNK_PRINTER_DATA));
        ClosePrinter(admin);
    };
    ASSERT_EQ(RunDevice(Owner(), 0, std::string(kDeviceOpen) + "ok\n", &result), CPSUI_OK);
    EXPECT_EQ(result, (DWORD)CPSUI_OK);
    void *after = nullptr;
    DWORD afterSize = 0;
    ASSERT_TRUE(sto_ReadChunkedData(Printer(), &afterSize, CHUNK_PRINTER_DATA, 0, &after, FALSE));
    // Equal sizes first, so that memcmp stays inside both blocks.
    ASSERT_EQ(afterSize, size);
    EXPECT_EQ(std::memcmp(after, stored, size), 0);
    GlobalFree(after);
    GlobalFree(stored);
}

TEST_F(SheetTest, TheModuleEntryMakesAndDeletesTheJobRecordList)
{
    // The list can be fetched before the module is attached. Its address stays valid throughout;
    // attach and detach only change what it holds.
    JobRecordList *list = ui_GetJobRecordList();
    ASSERT_NE(list, nullptr);
    bool before = list->ready != 0;
    EXPECT_TRUE(DllInitialize(FakeModule(), DLL_PROCESS_ATTACH, nullptr));
    EXPECT_EQ(list->ready, 1);
    EXPECT_EQ(list->head, nullptr);
    // Entering and leaving the lock shows that the attach has made it usable, which the ready flag
    // alone would not.
    EnterCriticalSection(&list->lock);
    LeaveCriticalSection(&list->lock);
    // Only the process notifications make and delete the list. A new thread must find it as it is.
    EXPECT_TRUE(DllInitialize(FakeModule(), DLL_THREAD_ATTACH, nullptr));
    EXPECT_EQ(list->ready, 1);
    EXPECT_TRUE(DllInitialize(FakeModule(), DLL_PROCESS_DETACH, nullptr));
    EXPECT_EQ(list->ready, 0);
    (void)before;
    // The fixture's references went with the detach; take them again for its teardown.
    std::u16string module = std::u16string(brtest::kDriverDirectory) + u"brennaui.dll";
    itm_InitModulePaths(FakeModule(), module.c_str());
    itm_LoadSettingsLibrary(FakeModule());
}

} // namespace

namespace {

using namespace sheettests;

// Same text as kOk. Both unnamed namespaces of a source file are one and the same, so a second kOk
// here would be a redefinition.
const std::string kHostOk = std::string(kDocumentOpen) + "ok\n";

// The printer's own configuration module, loaded by the hosts of the system.
class HostTest : public SheetFixture {};

TEST_F(HostTest, EachHostOfTheSystemStoresWhereItAsks)
{
    struct Case {
        const char *name;
        PltSheetHost host;
        BYTE stored;    // setting 439 of the DEVMODE the host keeps
        bool jobFile;   // setting 374 names a per-job file
    };
    // The same stores as when the tests pass the host's window themselves: a file for the
    // application, none for the shell, and a 0 in setting 439 for the untitled window.
    const Case cases[] = {
        {"an application's document properties", PLT_HOST_APPLICATION, 1, true},
        {"the shell's printing preferences", PLT_HOST_SHELL, 1, false},
        {"a user-default sheet in an untitled window", PLT_HOST_UNTITLED, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        // Set beforehand, because the host opens the sheet by itself and takes no script.
        Script(kHostOk);
        PltSheetRun run = plt_OpenDocumentSheet(c.host, Owner(), kPrinter, u"Report - Writer", nullptr);
        EXPECT_EQ(run.result, (DWORD)CPSUI_OK);
        // Asserted before the copy below, which reads DRIVER_DEVMODE_SIZE bytes from the vector.
        ASSERT_GE(run.devmode.size(), (size_t)DRIVER_DEVMODE_SIZE);
        // The host's DEVMODE is copied into an OutBlock only to use its readers for the two
        // settings.
        OutBlock out;
        std::memcpy(out.block.get(), run.devmode.data(), DRIVER_DEVMODE_SIZE);
        EXPECT_EQ(out.Stored(), c.stored);
        EXPECT_EQ(!out.JobFile().empty(), c.jobFile);
    }
}

TEST_F(HostTest, TheShellsPrinterPropertiesStoreTheDeviceSheet)
{
    Script(std::string(kDeviceOpen) + "ok\n");
    // The answer follows how the sheet was closed: true for OK here, false for Cancel in the
    // second run.
    EXPECT_TRUE(plt_OpenPrinterProperties(Owner(), kPrinter));
    Script(std::string(kDeviceOpen) + "cancel\n");
    EXPECT_FALSE(plt_OpenPrinterProperties(Owner(), kPrinter));
}

} // namespace
