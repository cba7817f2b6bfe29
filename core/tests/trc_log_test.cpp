// The trace log: switched by brenna.cfg, its line formats and length limits,
// the log folders and file, the debugger and the remembered failed open.
#include <windows.h>

#include "driver_install.h"
#include "itm.h"
#include "plt/files.h"
#include "plt/root.h"
#include "plt/user.h"
#include "root_fixture.h"
#include "trc.h"
#include "utf16.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <regex>
#include <string>
#include <thread>
#include <vector>

namespace {

// The value is used just as a handle to hand to itm_InitModulePaths in SetUp; the cast goes
// through uintptr_t so that the constant has pointer width before it becomes a pointer.
const HMODULE kFakeModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e573000));

class TraceLog : public brtest::RootFixture {
protected:
    // The base class goes first because the paths used here lie under its root folder. The trace
    // state outlives a single test, so it is reset before the module path is set. The driver
    // folder is made here so that it exists even in a test that writes no brenna.cfg.
    void SetUp() override
    {
        RootFixture::SetUp();
        trc_ResetState();
        itm_InitModulePaths(kFakeModule, (std::u16string(brtest::kDriverDirectory) + u"brennaui.dll").c_str());
        std::filesystem::create_directories(brtest::DriverDirectoryHostPath());
    }
    // Undoes SetUp in reverse, with the base class last. The log file name is put back by hand
    // because TheTwoModulesWriteTwoFiles changes it, and the other tests read the UI file without
    // choosing a name themselves.
    void TearDown() override
    {
        trc_ResetState();
        trc_SetLogFileName(TRC_UI_LOG_FILE);
        itm_ReleaseModule();
        RootFixture::TearDown();
    }
    // Writes brenna.cfg with the given "Log" line (none when empty) and reads it.
    void Configure(const std::string &logLine)
    {
        std::string cfg = "[DEFAULT]\r\n";
        if (!logLine.empty())
            cfg += logLine + "\r\n";
        ASSERT_TRUE(brtest::WriteDriverFile("brenna.cfg", cfg));
        // The flags are kept after the first read, so without this call a second Configure in the
        // same test would leave the earlier setting in force.
        trc_Init();
    }
    std::string LogFolder() const { return Root() + "/drives/c/DEBUG_LOG"; }
    std::string LogFile(const char *name = "DDI_PRNUI_TRACE_LOG.txt") const
    {
        return LogFolder() + "/WIN2000/" + name;
    }
    // Reads in binary so that line ends are compared byte for byte: the tests expect a bare "\n".
    // A file that does not exist gives an empty string, which AFailedOpenDropsEveryLaterLine
    // relies on.
    std::string ReadLog(const char *name = "DDI_PRNUI_TRACE_LOG.txt") const
    {
        std::ifstream in(LogFile(name), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Looks at the top folder, not the file, so a false result also shows that no empty folder was
    // left behind.
    bool LogExists() const { return std::filesystem::exists(LogFolder()); }
};

TEST_F(TraceLog, MalformedOrZeroValuesLeaveTracingOff)
{
    // An accepted value is a lowercase "0x" followed by one to eight hex digits that are not all
    // zero. The entries break this one way at a time: no line at all, no prefix, a capital X, no
    // digits, zero, a stray letter, nine digits, a missing 0, a sign and a space.
    const char *kValues[] = {"",           "Log=0",        "Log=3",          "Log=0X3",  "Log=0x",
                             "Log=0x0",    "Log=0x00000000", "Log=0x1g",     "Log=0x123456789",
                             "Log=x1",     "Log=0x-1",     "Log=0x 1"};
    for (const char *v : kValues) {
        SCOPED_TRACE(v);
        Configure(v);
        EXPECT_EQ(trc_ReadConfig(), 0);
        EXPECT_EQ(trc_IsEnabled(), 0);
        EXPECT_EQ(trc_GetFlags(), 0u);
        // With tracing off the calls still return 1: a line that is not wanted does not count as a
        // failure.
        EXPECT_EQ(trc_Printf(TEXT("line")), 1);
        EXPECT_EQ(trc_Enter(TEXT("DrvTextOut")), 1);
        EXPECT_EQ(trc_Leave(TEXT("DrvTextOut RetValue = %d"), 1), 1);
    }
    EXPECT_FALSE(LogExists());
}

TEST_F(TraceLog, WellFormedValuesAreTaken)
{
    struct Case {
        const char *line;
        DWORD flags;
    };
    // The flags come back whole, including bits that no other test uses. The last two entries show
    // that leading zeros are accepted and that the key name may be in lower case.
    const Case kCases[] = {{"Log=0x1", 1},          {"Log=0x3", 3},          {"Log=0xFFFFFFFF", 0xFFFFFFFFu},
                           {"Log=0x8000000b", 0x8000000Bu}, {"Log=0x00000001", 1}, {"log=0x2", 2}};
    for (const Case &c : kCases) {
        Configure(c.line);
        EXPECT_EQ(trc_ReadConfig(), 1) << c.line;
        EXPECT_EQ(trc_GetFlags(), c.flags) << c.line;
    }
}

TEST_F(TraceLog, MissingConfigurationFileMeansOff)
{
    // Configure is not called, so the flags rest on the reset in SetUp and on a folder without
    // brenna.cfg.
    EXPECT_EQ(trc_ReadConfig(), 0);
    EXPECT_EQ(trc_IsEnabled(), 0);
    EXPECT_EQ(trc_Printf(TEXT("x")), 1);
    EXPECT_FALSE(LogExists());
}

TEST_F(TraceLog, OnlyFreeLinesWithoutTheCallBit)
{
    // Bit 0x1 lets free lines through and bit 0x2 the entry and exit lines. With 0x1 alone
    // trc_Enter and trc_Leave return 1 but leave nothing in the file.
    Configure("Log=0x1");
    EXPECT_EQ(trc_Enter(TEXT("DrvEnablePDEV")), 1);
    EXPECT_EQ(trc_Leave(TEXT("DrvEnablePDEV RetValue = 0x%08X"), 0x1234), 1);
    EXPECT_EQ(trc_Printf(TEXT("free %d"), 7), 1);
    EXPECT_EQ(ReadLog(), "free 7\n");
}

TEST_F(TraceLog, AnErrorIsTracedWhereItStartsAndPassedOnUnchanged)
{
    Configure("Log=0x1");
    // The expected text is tied to the layout below: the first TRC_ERROR must stay on the very
    // next line and the one with -620 three lines after it. Inserting or removing a line between
    // them, even a comment, breaks the comparison.
    const int line = __LINE__ + 1;
    WORD word = TRC_ERROR(static_cast<WORD>(0xFFFE));
    static_assert(std::is_same_v<decltype(TRC_ERROR(static_cast<WORD>(1))), WORD>);
    EXPECT_EQ(word, 0xFFFE);
    EXPECT_EQ(TRC_ERROR(-620), -620);
    // The WORD 0xFFFE is logged as 65534, not as -2, so the value is widened without a sign.
    EXPECT_EQ(ReadLog(), "error 65534 at trc_log_test.cpp:" + std::to_string(line) + "\n" +
                             "error -620 at trc_log_test.cpp:" + std::to_string(line + 3) + "\n");
    // Tracing off: nothing written, the status still passed on.
    Configure("");
    EXPECT_EQ(TRC_ERROR(5u), 5u);
    // The file still holds the two earlier lines, so the test searches for the new one instead of
    // expecting an empty log. "error 65534" does not match "error 5".
    EXPECT_EQ(ReadLog().find("error 5"), std::string::npos);
}

TEST_F(TraceLog, EntryAndExitLinesReachTheFileExactly)
{
    Configure("Log=0x3");
    EXPECT_EQ(trc_Enter(TEXT("DrvDocumentEvent")), 1);
    EXPECT_EQ(trc_Leave(TEXT("DrvDocumentEvent RetValue = %d, iEsc = %d"), -1, 4098), 1);
    EXPECT_EQ(trc_Leave(TEXT("DrvDeviceCapabilities RetValue = 0x%08lX, wCap = %d"), 0xABCDu, 18), 1);
    EXPECT_EQ(trc_Leave(TEXT("DllInitialize_ATTACH")), 1);
    EXPECT_EQ(trc_Printf(TEXT("An exception occurred in dma_GetValue. wFuncID[0x%04x]"), 0x103), 1);
    // An entry or free line ends in one newline, an exit line in two, which leaves a blank line
    // after each finished call.
    EXPECT_EQ(ReadLog(), "IN <<DrvDocumentEvent\n"
                         "OUT>>DrvDocumentEvent RetValue = -1, iEsc = 4098\n\n"
                         "OUT>>DrvDeviceCapabilities RetValue = 0x0000ABCD, wCap = 18\n\n"
                         "OUT>>DllInitialize_ATTACH\n\n"
                         "An exception occurred in dma_GetValue. wFuncID[0x0103]\n");
}

TEST_F(TraceLog, ExistingContentStaysAndLinesAreAppended)
{
    std::filesystem::create_directories(LogFolder() + "/WIN2000");
    {
        // The inner block closes this stream before the trace code opens the same file.
        std::ofstream out(LogFile(), std::ios::binary);
        out << "earlier\n";
    }
    Configure("Log=0x1");
    EXPECT_EQ(trc_Printf(TEXT("one")), 1);
    EXPECT_EQ(trc_Printf(TEXT("two")), 1);
    EXPECT_EQ(ReadLog(), "earlier\none\ntwo\n");
}

TEST_F(TraceLog, FirstLineMakesTheFolders)
{
    Configure("Log=0x1");
    // Reading the configuration creates nothing; the folders appear with the first line that is
    // written.
    EXPECT_FALSE(LogExists());
    EXPECT_EQ(trc_Printf(TEXT("first")), 1);
    EXPECT_TRUE(std::filesystem::is_directory(LogFolder() + "/WIN2000"));
    EXPECT_EQ(ReadLog(), "first\n");
}

TEST_F(TraceLog, LengthLimitsOfEachKindOfLine)
{
    Configure("Log=0x3");
    // The longest accepted lines all come to 514 characters with prefix and newlines: 513 + 1 for
    // a free line, 5 + 508 + 1 for an entry and 5 + 507 + 2 for an exit. An exit text of 508 is
    // not tried here.
    std::u16string t513(513, u'a'), t514(514, u'b'), t508(508, u'c'), t509(509, u'd'), t507(507, u'e');
    EXPECT_EQ(trc_Printf(TEXT("%s"), t513.c_str()), 1);
    EXPECT_EQ(trc_Printf(TEXT("%s"), t514.c_str()), 0);
    EXPECT_EQ(trc_WriteLine(reinterpret_cast<LPCWSTR>(t514.c_str())), 0);
    EXPECT_EQ(trc_Enter(t508.c_str()), 1);
    EXPECT_EQ(trc_Enter(t509.c_str()), 0);
    EXPECT_EQ(trc_Leave(TEXT("%s"), t507.c_str()), 1);
    EXPECT_EQ(trc_Leave(TEXT("%s"), t509.c_str()), 0);
    // Just the three accepted lines are expected: a line that is too long is dropped whole, not
    // cut to fit.
    std::string expect = std::string(513, 'a') + "\n" + "IN <<" + std::string(508, 'c') + "\n" + "OUT>>" +
                         std::string(507, 'e') + "\n\n";
    EXPECT_EQ(ReadLog(), expect);
    // The exit text limit holds even when tracing is off.
    Configure("Log=0x0");
    EXPECT_EQ(trc_Leave(TEXT("%s"), t509.c_str()), 0);
    EXPECT_EQ(trc_Leave(TEXT("%s"), t507.c_str()), 1);
    // A free line keeps its limit with tracing off as well, while trc_Enter now returns 1 for the
    // same 509 characters it refused above.
    EXPECT_EQ(trc_Printf(TEXT("%s"), t514.c_str()), 0);
    EXPECT_EQ(trc_Enter(t509.c_str()), 1);
}

TEST_F(TraceLog, DebuggerBitSendsLinesThereAndMakesNoFile)
{
    // Clears what earlier tests may have sent, so that the count of three below belongs to this
    // test.
    plt_ClearDebugOutputLog();
    // The top bit changes where lines go; the low bits 0x1 and 0x2 still choose which kinds are
    // traced.
    Configure("Log=0x80000003");
    EXPECT_EQ(trc_Enter(TEXT("DrvStartDoc")), 1);
    EXPECT_EQ(trc_Leave(TEXT("DrvStartDoc RetValue = %d"), 1), 1);
    EXPECT_EQ(trc_Printf(TEXT("free")), 1);
    std::vector<std::u16string> log = plt_DebugOutputLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], u"IN <<DrvStartDoc\n");
    EXPECT_EQ(log[1], u"OUT>>DrvStartDoc RetValue = 1\n\n");
    EXPECT_EQ(log[2], u"free\n");
    EXPECT_FALSE(LogExists());
}

TEST_F(TraceLog, LinesAreWrittenInTheAnsiCodePage)
{
    ASSERT_TRUE(plt_SetSetting("acp", "932"));
    plt_ResetForTest();
    if (GetACP() != 932)
        GTEST_SKIP() << "the code page setting is not taken by this platform build";
    Configure("Log=0x1");
    EXPECT_EQ(trc_Printf(TEXT("%s"), u"\u3042A"), 1);  // HIRAGANA A in 932 is 0x82 0xA0
    // The literal is split because "\xa0A" would be read as one longer hex escape, with the A
    // taken as another digit.
    EXPECT_EQ(ReadLog(), "\x82\xa0" "A\n");
}

TEST_F(TraceLog, AFailedOpenDropsEveryLaterLine)
{
    Configure("Log=0x1");
    plt_FailCreateFile(TEXT("DDI_PRNUI_TRACE_LOG"), 1);
    EXPECT_EQ(trc_Printf(TEXT("lost")), 0);
    // The failure is remembered, not retried: this line and the explicit open below also return 0,
    // although after trc_ResetState the file opens without further setup.
    EXPECT_EQ(trc_Printf(TEXT("also lost")), 0);
    EXPECT_EQ(trc_OpenLog(), 0);
    EXPECT_EQ(trc_CloseLog(), 0);
    EXPECT_EQ(ReadLog(), "");
    // A newly loaded module writes again.
    trc_ResetState();
    EXPECT_EQ(trc_Printf(TEXT("back")), 1);
    EXPECT_EQ(ReadLog(), "back\n");
}

TEST_F(TraceLog, AFailedWriteReportsZero)
{
    Configure("Log=0x1");
    // Here the open succeeds and the write fails, so the 0 must come from the write itself.
    plt_FailWriteFile(TEXT("DDI_PRNUI_TRACE_LOG"), 1, PLT_WRITE_FAIL);
    EXPECT_EQ(trc_Printf(TEXT("lost")), 0);
}

TEST_F(TraceLog, NestedOpensHoldTheFileAcrossLines)
{
    Configure("Log=0x1");
    EXPECT_EQ(trc_OpenLog(), 1);
    // A second open while the file is held also succeeds, and the line written in between appears
    // once.
    EXPECT_EQ(trc_OpenLog(), 1);
    EXPECT_EQ(trc_Printf(TEXT("held")), 1);
    EXPECT_EQ(trc_CloseLog(), 1);
    EXPECT_EQ(trc_CloseLog(), 1);
    EXPECT_EQ(trc_CloseLog(), 1);  // nothing open any more
    EXPECT_EQ(ReadLog(), "held\n");
}

TEST_F(TraceLog, TheTwoModulesWriteTwoFiles)
{
    Configure("Log=0x3");
    EXPECT_EQ(trc_Enter(TEXT("DrvDocumentProperties")), 1);
    // The graphics module's copy of the component, with its own state.
    trc_ResetState();
    trc_SetLogFileName(TRC_GRAPHICS_LOG_FILE);
    // Tracing is still on after the reset without a call to trc_Init, so the second file receives
    // its line under the same Log=0x3.
    EXPECT_EQ(trc_Enter(TEXT("DrvEnablePDEV")), 1);
    EXPECT_EQ(ReadLog(), "IN <<DrvDocumentProperties\n");
    EXPECT_EQ(ReadLog("DDI_UM_TRACE_LOG.txt"), "IN <<DrvEnablePDEV\n");
}

TEST_F(TraceLog, LinesOfConcurrentThreadsStayWhole)
{
    Configure("Log=0x1");
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < 50; ++i)
                EXPECT_EQ(trc_Printf(TEXT("thread %d line %d ----------------------------------------"), t, i), 1);
        });
    for (std::thread &t : threads)
        t.join();
    // Read after every thread has been joined. The pattern must match an entire line, so mixed or
    // cut text fails it, and the count of 4 x 50 = 200 catches lost lines. The order of the lines
    // is left open.
    std::stringstream log(ReadLog());
    std::string line;
    int lines = 0;
    const std::regex whole("thread [0-3] line [0-9]+ -{40}");
    while (std::getline(log, line)) {
        ++lines;
        EXPECT_TRUE(std::regex_match(line, whole)) << line;
    }
    EXPECT_EQ(lines, 200);
}

TEST_F(TraceLog, ConfigurationIsReadOnceUntilInit)
{
    Configure("Log=0x1");
    EXPECT_EQ(trc_IsEnabled(), 1);
    // Written directly, since Configure would call trc_Init and hide the kept value.
    ASSERT_TRUE(brtest::WriteDriverFile("brenna.cfg", "[DEFAULT]\r\nLog=0x0\r\n"));
    EXPECT_EQ(trc_IsEnabled(), 1);
    // The 1 does not mean that tracing is on: the new value is zero, and the next check reports it
    // as off.
    EXPECT_EQ(trc_Init(), 1);
    EXPECT_EQ(trc_IsEnabled(), 0);
}

} // namespace
