// The shell and process starts run nothing: each is recorded with what it was
// given and answers as Windows would, failures injected like the user calls'.
#include "shellapi.h"
#include "windows.h"

#include "desktop_testing.h"
#include "plt/desktop.h"

namespace {

using namespace brtest;

// Adds nothing to DesktopFixture; it gives the tests of both calls a common suite.
class ShellTest : public DesktopFixture {};

TEST_F(ShellTest, ShellExecuteIsRecordedAndAnswersAsWindows)
{
    struct Case {
        const char *name;
        const char16_t *file;
        int fail;       // 0, or the error injected
        // 33 is a marker for success rather than an expected value, so the test does not depend on
        // which number above 32 is returned.
        uintptr_t low;  // the answer is above 32 when 33, else exactly this
    };
    const Case cases[] = {
        {"an address is opened", u"http://192.0.2.7/", 0, 33},
        {"no target finds no file", u"", 0, SE_ERR_FNF},
        {"an injected small error is the answer", u"C:\\manual.pdf", SE_ERR_ACCESSDENIED, SE_ERR_ACCESSDENIED},
        {"an injected Windows error is no association", u"C:\\manual.pdf", ERROR_DLL_INIT_FAILED, SE_ERR_NOASSOC},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Cleared for each case, so the count of one below speaks for this call alone.
        plt_ClearDesktopLog();
        if (c.fail)
            plt_FailUserCall(PLT_USER_SHELL_EXECUTE, 1, c.fail);
        uintptr_t got = (uintptr_t)ShellExecuteW(nullptr, TEXT("open"), c.file, TEXT(""), TEXT(""), SW_SHOW);
        if (c.low == 33)
            EXPECT_GT(got, 32u);
        else
            EXPECT_EQ(got, c.low);
        std::vector<PltDesktopCall> calls = plt_DesktopCalls("shell");
        ASSERT_EQ(calls.size(), 1u);
        // The recorded result must match the returned one for refused requests as well.
        EXPECT_EQ((uintptr_t)calls[0].result, got);
        EXPECT_EQ(calls[0]["window"], "0x0");
        EXPECT_EQ(calls[0]["operation"], "open");
        EXPECT_EQ(calls[0]["file"], plt_TextField(c.file));
        EXPECT_EQ(calls[0]["parameters"], "");
        // SW_SHOW is 5, recorded as decimal text.
        EXPECT_EQ(calls[0]["show"], "5");
    }
}

// Runs a successful start, an injected failure and an invalid call in that order without clearing
// the log, so the later counts include the earlier records.
TEST_F(ShellTest, AProcessStartIsRecordedAndItsEndedHandlesClose)
{
    // An array rather than a literal, because CreateProcessW takes a writable command line.
    WCHAR line[] = u"\"C:\\Program Files\\Monitor\\monitor.exe\" /L:Office printer";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESHOWWINDOW;
    si.wShowWindow = SW_SHOW;
    PROCESS_INFORMATION pi{};
    ASSERT_TRUE(CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_NE(pi.dwProcessId, 0u);
    // With a timeout of 0 the wait succeeds only if the handle is already signalled.
    EXPECT_EQ(WaitForSingleObject(pi.hProcess, 0), WAIT_OBJECT_0);  // it has ended
    EXPECT_TRUE(CloseHandle(pi.hProcess));
    EXPECT_TRUE(CloseHandle(pi.hThread));
    std::vector<PltDesktopCall> calls = plt_DesktopCalls("process");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0]["application"], "");
    EXPECT_EQ(calls[0]["commandLine"], "\"C:\\Program Files\\Monitor\\monitor.exe\" /L:Office printer");
    EXPECT_EQ(calls[0]["inherit"], "0");
    // STARTF_USESHOWWINDOW is 1, and flags are recorded in hexadecimal.
    EXPECT_EQ(calls[0]["startFlags"], "0x1");
    EXPECT_EQ(calls[0]["show"], "5");
    EXPECT_EQ(calls[0].result, 1);

    plt_FailUserCall(PLT_USER_CREATE_PROCESS, 1, ERROR_FILE_NOT_FOUND);
    // A value that the call would not set itself, so an error left over from before cannot pass
    // for the expected one.
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(CreateProcessW(nullptr, line, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_FILE_NOT_FOUND);
    // The log still holds the successful start, so the failed one is the last entry.
    EXPECT_EQ(plt_DesktopCalls("process").back().result, 0);
    SetLastError(0xdeadbeef);
    EXPECT_FALSE(CreateProcessW(nullptr, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi));
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_INVALID_PARAMETER);
    // One success and one injected failure make two; the call with neither application nor command
    // line was refused before being recorded.
    EXPECT_EQ(plt_DesktopCalls("process").size(), 2u);
}

}  // namespace
