// The host module's log: its path in the system root, time stamps and lines.
#include "hm_testing.h"
#include "hml.h"

#include <fstream>
#include <regex>
#include <sstream>
#include <sys/stat.h>

using namespace hmtest;

namespace {

// The fixture leaves the log's folder out: a test that expects a log makes c:\tarvek first, which
// appears as drives/c/tarvek under the test's system root and is read there directly.
class HostLog : public HostFixture {
protected:
    std::string LogText()
    {
        // Binary mode keeps a stray carriage return visible to the tests. A missing file gives an
        // empty string, so absence is checked with LogExists instead.
        std::ifstream in(RootPath("drives/c/tarvek/pyxhmlog.txt"), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }
    bool LogExists()
    {
        struct stat st;
        return stat(RootPath("drives/c/tarvek/pyxhmlog.txt").c_str(), &st) == 0;
    }
};

TEST_F(HostLog, RefusalLineHasTheLocalTimeStamp)
{
    ASSERT_TRUE(CreateDirectoryW(TEXT("c:\\tarvek"), NULL));
    // The exact stamp comparison below needs the test clock to stand still between GetLocalTime
    // and the refused write.
    plt_AdvanceClock(42);
    SYSTEMTIME now;
    GetLocalTime(&now);
    HANDLE handle = Open();
    ASSERT_TRUE(PYX_StartFlash(handle, 0));
    BYTE data[1] = {0};
    DWORD consumed = 0;
    EXPECT_FALSE(PYX_Write(handle, data, 1, &consumed));
    EXPECT_TRUE(PYX_EndFlash(handle));
    EXPECT_TRUE(PYX_Close(handle));

    char stamp[64];
    std::snprintf(stamp, sizeof(stamp), "%04d/%02d/%02d %02d:%02d:%02d.%03d", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond, now.wMilliseconds);
    EXPECT_EQ(now.wMilliseconds, 42);
    // Comparing the whole file also shows that the successful start, end and close calls add no
    // line.
    EXPECT_EQ(LogText(), std::string(stamp) + "    PYX_Write: Flash Write Mode.\n");
}

TEST_F(HostLog, LinesAreAppended)
{
    ASSERT_TRUE(CreateDirectoryW(TEXT("c:\\tarvek"), NULL));
    hml_WriteLog(HML_LOG_PATH, "  one\n");
    plt_AdvanceClock(1500);
    hml_WriteLog(HML_LOG_PATH, "  two\n");
    std::string text = LogText();
    // The logger puts two blanks after the stamp and each text brings two of its own, hence four.
    std::regex line("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}    one\n"
                    "\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d\\.\\d{3}    two\n");
    EXPECT_TRUE(std::regex_match(text, line)) << text;
    EXPECT_EQ(text.find('\r'), std::string::npos) << "line feeds only";
}

TEST_F(HostLog, WithoutTheFolderNothingIsWritten)
{
    HANDLE handle = Open();
    EXPECT_FALSE(PYX_Close(NULL));
    BYTE data[1] = {0};
    DWORD consumed = 0xdeadbeef;
    EXPECT_FALSE(PYX_Write(handle, NULL, 1, &consumed));
    EXPECT_EQ(consumed, 0u);
    EXPECT_TRUE(PYX_Write(handle, data, 1, &consumed)) << "the exports behave the same";
    EXPECT_TRUE(PYX_Close(handle));
    EXPECT_FALSE(LogExists());
}

TEST_F(HostLog, LogHeldOpenByAnotherLosesTheEntry)
{
    ASSERT_TRUE(CreateDirectoryW(TEXT("c:\\tarvek"), NULL));
    // Share mode 0 keeps the logger from opening the file while this handle lives. The entry is
    // dropped, not kept for later.
    HANDLE held = CreateFileW(HML_LOG_PATH, GENERIC_WRITE, 0, NULL, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, NULL);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    hml_WriteLog(HML_LOG_PATH, "  lost\n");
    CloseHandle(held);
    hml_WriteLog(HML_LOG_PATH, "  kept\n");
    std::string text = LogText();
    EXPECT_EQ(text.find("lost"), std::string::npos);
    EXPECT_NE(text.find("    kept\n"), std::string::npos);
}

} // namespace
