// The common dialogs answer the desktop script's "file" and "colour" lines as
// a user would, by kind, with Windows' buffer and error rules, and record how
// they were opened.
#include "commdlg.h"
#include "windows.h"

#include "desktop_testing.h"
#include "plt/desktop.h"

#include <algorithm>
#include <iterator>

namespace {

using namespace brtest;

// Drives the file and colour dialogs through a scripted desktop: a test queues script lines, fills
// a dialog record, makes the call, then checks the return value, the extended error, the fields
// written back and the logged call. Lines have to be queued before the call, because the dialog
// takes its answer from them while the call runs. The records from the fixture's helper share one
// path buffer, so what one call leaves there is still present at the next unless a test clears it.
// Table-driven tests that count logged calls clear the log at the start of a row, which lets them
// expect exactly one. The script checker is also tested directly, without opening a dialog.
class ComdlgTest : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        // The result is not checked here: if the folder is missing, creating the file below fails
        // and the assertion reports it.
        CreateDirectoryW(TEXT("C:\\Data"), nullptr);
        // CREATE_ALWAYS succeeds whether or not an earlier test left the file. It stays empty,
        // since the dialogs' existence checks need no content.
        HANDLE f = CreateFileW(TEXT("C:\\Data\\there.icc"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(f, INVALID_HANDLE_VALUE);
        CloseHandle(f);
    }
    // An open-file record as the driver fills it: a buffer of 261 characters.
    OPENFILENAMEW Ofn()
    {
        OPENFILENAMEW o{};
        o.lStructSize = sizeof o;
        o.hwndOwner = Owner();
        // The record borrows the fixture's buffer, so two records from this helper write to the
        // same characters.
        o.lpstrFile = file_;
        o.nMaxFile = 261;
        o.lpstrInitialDir = TEXT("C:\\Data");
        return o;
    }
    WCHAR file_[261] = {};
};

TEST_F(ComdlgTest, AFileDialogAnswersTheScriptsChoiceWithWindowsRules)
{
    struct Case {
        const char *name;
        const char *script;
        bool save;
        DWORD flags;
        const char16_t *defExt;
        DWORD maxFile;
        BOOL result;
        DWORD error;
        const char16_t *path;  // the buffer after the call (null: not checked)
        // Both count characters from the start of the path and are compared when the call returned
        // TRUE.
        WORD offset, extension;
        bool trouble;          // the desktop log has an unscripted or refused showing
    };
    // In C:\Data\there.icc the name starts at character 8 and the extension, after the dot, at 14.
    // C:\Data\a.b has 11 characters, 12 with its terminator: a maxFile of 12 fits, and 11 fails
    // with the needed size, 12 (0x000c), as the buffer's first character.
    const Case cases[] = {
        {"a full path is the choice", "file C:\\Data\\there.icc", false, OFN_FILEMUSTEXIST, nullptr, 261, TRUE, 0,
         u"C:\\Data\\there.icc", 8, 14, false},
        {"a bare name is in the opened folder and takes the default extension", "file new", true, 0, u"icc", 261,
         TRUE, 0, u"C:\\Data\\new.icc", 8, 12, false},
        {"a name ending in a dot has extension offset 0", "file C:\\Data\\odd.", true, 0, nullptr, 261, TRUE, 0,
         u"C:\\Data\\odd.", 8, 0, false},
        {"a name without extension points at its end", "file C:\\Data\\plain", true, 0, nullptr, 261, TRUE, 0,
         u"C:\\Data\\plain", 8, 13, false},
        {"a path that fits exactly is delivered", "file C:\\Data\\a.b", true, 0, nullptr, 12, TRUE, 0,
         u"C:\\Data\\a.b", 8, 10, false},
        {"one character short is FNERR_BUFFERTOOSMALL with the size needed", "file C:\\Data\\a.b", true, 0, nullptr,
         11, FALSE, FNERR_BUFFERTOOSMALL, u"\x000c", 0, 0, false},
        {"cancel answers FALSE with no extended error", "file cancel", false, 0, nullptr, 261, FALSE, 0, nullptr, 0,
         0, false},
        {"error answers FALSE with CDERR_DIALOGFAILURE", "file error", false, 0, nullptr, 261, FALSE,
         CDERR_DIALOGFAILURE, nullptr, 0, 0, false},
        {"a missing file the dialog requires is refused and the user cancels", "file C:\\Data\\gone.icc", false,
         OFN_FILEMUSTEXIST, nullptr, 261, FALSE, 0, nullptr, 0, 0, true},
        {"a missing folder the dialog requires is refused", "file C:\\Nowhere\\x.icc", true, OFN_PATHMUSTEXIST,
         nullptr, 261, FALSE, 0, nullptr, 0, 0, true},
        {"a colour line does not answer a file dialog", "colour 000000", false, 0, nullptr, 261, FALSE, 0, nullptr,
         0, 0, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Calls and trouble left by the previous row would otherwise spoil this row's count and
        // its trouble check.
        plt_ClearDesktopLog();
        Script(c.script);
        OPENFILENAMEW o = Ofn();
        o.Flags = c.flags;
        o.lpstrDefExt = c.defExt;
        // This changes the size the dialog is told, not the array, which keeps its 261 characters.
        o.nMaxFile = c.maxFile;
        // Removes the previous row's path and makes the initial file name empty.
        std::fill(std::begin(file_), std::end(file_), 0);
        // 0xEEEE matches no expected offset, so a call that leaves these fields unwritten fails
        // the row. It also tells a written 0 from an untouched field, which the name ending in a
        // dot needs.
        o.nFileOffset = o.nFileExtension = 0xEEEE;
        BOOL got = c.save ? GetSaveFileNameW(&o) : GetOpenFileNameW(&o);
        EXPECT_EQ(got, c.result);
        EXPECT_EQ(CommDlgExtendedError(), c.error);
        if (c.path) {
            EXPECT_EQ(std::u16string(file_), c.path);
        }
        if (c.result) {
            EXPECT_EQ(o.nFileOffset, c.offset);
            EXPECT_EQ(o.nFileExtension, c.extension);
        }
        EXPECT_EQ(!plt_DesktopTrouble().empty(), c.trouble);
        std::vector<PltDesktopCall> calls = plt_DesktopCalls(c.save ? "save" : "open");
        // An assertion rather than an expectation, because the next line reads the first element.
        ASSERT_EQ(calls.size(), 1u);
        EXPECT_EQ(calls[0].result, c.result);
        // The last rows provoke trouble on purpose; clearing here keeps it from outliving the
        // loop.
        plt_ClearDesktopLog();
    }
}

TEST_F(ComdlgTest, TheOpeningIsRecordedAsTheCallerFilledIt)
{
    Script("file C:\\Data\\there.icc\n");
    OPENFILENAMEW o = Ofn();
    // A made-up handle: it just has to come back in the record as 0x7000.
    o.hInstance = (HINSTANCE)0x7000;
    o.Flags = 0x20805;
    // The string is a list of name and pattern pairs split by NULs. The literal's own terminator
    // supplies the second NUL that ends the list, and the log shows the separators as bars.
    o.lpstrFilter = TEXT("Profiles\0*.icc;*.icm\0All files\0*.*\0");
    o.nFilterIndex = 2;
    o.lpstrTitle = TEXT("Colour profile");
    o.lpstrDefExt = TEXT("icc");
    std::u16string initial = u"start.icc";
    // copy writes no terminator, so the next line adds it.
    initial.copy(file_, initial.size());
    file_[initial.size()] = 0;
    ASSERT_TRUE(GetOpenFileNameW(&o));
    std::vector<PltDesktopCall> calls = plt_DesktopCalls("open");
    ASSERT_EQ(calls.size(), 1u);
    const PltDesktopCall &c = calls[0];
    EXPECT_EQ(c["owner"], plt_HexField((uintptr_t)Owner()));
    EXPECT_EQ(c["instance"], "0x7000");
    EXPECT_EQ(c["flags"], "0x20805");
    EXPECT_EQ(c["filter"], "Profiles|*.icc;*.icm|All files|*.*");
    EXPECT_EQ(c["filterIndex"], "2");
    // The call has already replaced the buffer with the chosen path, so this passes only if the
    // log kept the name as it stood at the opening.
    EXPECT_EQ(c["file"], "start.icc");
    EXPECT_EQ(c["maxFile"], "261");
    EXPECT_EQ(c["initialDir"], "C:\\Data");
    EXPECT_EQ(c["title"], "Colour profile");
    EXPECT_EQ(c["defExt"], "icc");
    EXPECT_EQ(c["answer"], "C:\\Data\\there.icc");
    EXPECT_EQ(c["error"], "0x0");
    EXPECT_TRUE(plt_DesktopCalls("save").empty());
}

TEST_F(ComdlgTest, WithoutNoChangeDirTheChosenFolderBecomesCurrent)
{
    struct Case {
        DWORD flags;
        const char16_t *current;
    };
    const Case cases[] = {{0, u"C:\\Data"}, {OFN_NOCHANGEDIR, u"C:\\"}};
    for (const Case &c : cases) {
        // Reset for both rows: the first leaves C:\Data current, which would make the
        // OFN_NOCHANGEDIR row fail.
        SetCurrentDirectoryW(TEXT("C:\\"));
        Script("file C:\\Data\\there.icc\n");
        OPENFILENAMEW o = Ofn();
        o.Flags = c.flags;
        ASSERT_TRUE(GetOpenFileNameW(&o));
        WCHAR cwd[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, cwd);
        EXPECT_EQ(std::u16string(cwd), c.current) << c.flags;
    }
}

TEST_F(ComdlgTest, ABadRecordOrAnInjectedFailureIsAnErrorThatTakesNoLine)
{
    // Neither line may be used up by the four failing calls below; the count of 2 pending lines
    // checks that.
    Script("file C:\\Data\\there.icc\ncolour 102030\n");
    OPENFILENAMEW o = Ofn();
    o.lStructSize = 136;
    EXPECT_FALSE(GetOpenFileNameW(&o));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_STRUCTSIZE);
    o = Ofn();
    o.lpstrFile = nullptr;
    EXPECT_FALSE(GetSaveFileNameW(&o));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_INITIALIZATION);
    // Zeroed, so lpCustColors is null, which is the fault being tested.
    CHOOSECOLORW cc{};
    cc.lStructSize = sizeof cc;
    EXPECT_FALSE(ChooseColorW(&cc));  // no custom colours
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_INITIALIZATION);

    // The injected code comes back through CommDlgExtendedError. It affects one showing: the same
    // record succeeds further down.
    plt_FailUserCall(PLT_USER_COMMON_DIALOG, 1, CDERR_MEMALLOCFAILURE);
    o = Ofn();
    EXPECT_FALSE(GetOpenFileNameW(&o));
    EXPECT_EQ(CommDlgExtendedError(), (DWORD)CDERR_MEMALLOCFAILURE);
    EXPECT_EQ(plt_DesktopCalls("open").at(0)["answer"], "error");
    EXPECT_EQ(plt_PendingScriptLines().size(), 2u);
    // The next showing takes its line again.
    EXPECT_TRUE(GetOpenFileNameW(&o));
    // A successful call also resets the extended error left by the failure.
    EXPECT_EQ(CommDlgExtendedError(), 0u);
}

TEST_F(ComdlgTest, AColourDialogAnswersTheScriptsColourOrCancel)
{
    struct Case {
        const char *script;
        BOOL result;
        COLORREF colour;
        const char *answer;
        bool trouble;
    };
    // The script gives RRGGBB while a COLORREF keeps red in the low byte, so 1a2b3c becomes
    // 0x003c2b1a. The logged answer keeps the script's letter case. On cancel, or a line of the
    // wrong kind, rgbResult must still hold the initial RGB(1, 2, 3).
    const Case cases[] = {
        {"colour 1a2b3c", TRUE, RGB(0x1a, 0x2b, 0x3c), "1a2b3c", false},
        {"colour FFFFFF", TRUE, RGB(255, 255, 255), "FFFFFF", false},
        {"colour cancel", FALSE, RGB(1, 2, 3), "cancel", false},
        {"file C:\\Data\\there.icc", FALSE, RGB(1, 2, 3), "cancel", true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.script);
        plt_ClearDesktopLog();
        Script(c.script);
        // ChooseColorW expects an array of 16 custom colours.
        COLORREF custom[16];
        for (COLORREF &k : custom)
            k = RGB(255, 255, 255);
        CHOOSECOLORW cc{};
        cc.lStructSize = sizeof cc;
        cc.hwndOwner = Owner();
        cc.rgbResult = RGB(1, 2, 3);
        cc.lpCustColors = custom;
        cc.Flags = CC_FULLOPEN | CC_RGBINIT;
        EXPECT_EQ(ChooseColorW(&cc), c.result);
        EXPECT_EQ(CommDlgExtendedError(), 0u);
        EXPECT_EQ(cc.rgbResult, c.colour);
        EXPECT_EQ(!plt_DesktopTrouble().empty(), c.trouble);
        std::vector<PltDesktopCall> calls = plt_DesktopCalls("colour");
        ASSERT_EQ(calls.size(), 1u);
        // CC_RGBINIT (1) and CC_FULLOPEN (2) together.
        EXPECT_EQ(calls[0]["flags"], "0x3");
        EXPECT_EQ(calls[0]["initial"], "010203");
        // Two six-digit colours and the space between them make 13 characters.
        EXPECT_EQ(calls[0]["custom"].substr(0, 13), "ffffff ffffff");
        EXPECT_EQ(calls[0]["answer"], c.answer);
    }
    // The last row's trouble is still logged here, because this loop clears the log at the start
    // of a row and not at its end.
    ExpectTrouble();
}

TEST_F(ComdlgTest, ABadColourOrFileLineIsRefusedWithItsNumber)
{
    struct Case {
        const char *script, *reason;
    };
    const Case cases[] = {
        {"file\n", "line 1: file needs a path, cancel or error"},
        {"box ok\ncolour 12345\n", "line 2: colour needs RRGGBB (hexadecimal) or cancel"},
        {"colour red\n", "line 1: colour needs RRGGBB (hexadecimal) or cancel"},
        {"colour 123456 789abc\n", "line 1: colour needs RRGGBB (hexadecimal) or cancel"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(plt_CheckDesktopScript(c.script), c.reason);
}

// A dialog whose "More" button opens the file dialog, as a page's button does.
INT_PTR CALLBACK BrowsingDialog(HWND dlg, UINT msg, WPARAM wParam, LPARAM)
{
    // Static so that the text outlives a single message; all uses of this procedure share it.
    static WCHAR chosen[261];
    // TRUE for WM_INITDIALOG lets the dialog manager set the default focus; FALSE for other
    // messages leaves them to default handling.
    if (msg != WM_COMMAND)
        return msg == WM_INITDIALOG;
    if (LOWORD(wParam) == 300) {
        OPENFILENAMEW o{};
        o.lStructSize = sizeof o;
        o.hwndOwner = dlg;
        o.lpstrFile = chosen;
        o.nMaxFile = 261;
        // The static buffer may hold an earlier choice, which would otherwise be offered as the
        // initial name.
        chosen[0] = 0;
        if (GetOpenFileNameW(&o))
            SetDlgItemTextW(dlg, 301, chosen);
    } else if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
        // This value becomes the result of DialogBoxParamW, which the test compares with IDOK.
        EndDialog(dlg, LOWORD(wParam));
    }
    return TRUE;
}

TEST_F(ComdlgTest, AFileDialogOpenedByADialogsButtonTakesTheNextLine)
{
    PltDialogLayout d;
    d.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION;
    d.cx = 200;
    d.cy = 100;
    auto control = [](const char16_t *cls, WORD id, DWORD style) {
        PltDialogControl c;
        c.cls = cls;
        c.id = id;
        c.style = style | WS_CHILD | WS_VISIBLE;
        c.cx = 50;
        c.cy = 14;
        return c;
    };
    d.controls = {control(u"Button", 300, BS_PUSHBUTTON), control(u"Edit", 301, ES_AUTOHSCROLL),
                  control(u"Button", IDOK, BS_DEFPUSHBUTTON)};
    HINSTANCE module = LoadDialogs({{120, plt_WriteDialogTemplate(d)}});
    // Everything is queued up front because DialogBoxParamW blocks until the dialog ends. The
    // dialog takes its own line, the click opens the nested file dialog, which takes the file
    // line, and ok then closes the outer dialog.
    Script("dialog 120\nclick 300\nfile C:\\Data\\there.icc\nok\n");
    EXPECT_EQ(DialogBoxParamW(module, MAKEINTRESOURCEW(120), Owner(), BrowsingDialog, 0), IDOK);
    std::vector<PltDesktopCall> calls = plt_DesktopCalls("open");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_NE(calls[0]["owner"], plt_HexField((uintptr_t)Owner()));  // the dialog owns it
    EXPECT_EQ(calls[0]["answer"], "C:\\Data\\there.icc");
    // Empty means that the nested call and its outer dialog used all four lines.
    EXPECT_TRUE(plt_PendingScriptLines().empty());
    FreeLibrary((HMODULE)module);
}

}  // namespace
