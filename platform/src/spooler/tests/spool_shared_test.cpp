// The spooler and the message-box script keep their state in the system root,
// not in memory: another process (standing in for another module's copy of the
// platform layer) works through the same handles and sees the same printers, and
// writers running at once lose nothing.
#include "windows.h"
#include "winspool.h"

#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/user.h"
#include "root_fixture.h"
#include "utf16.h"

#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using brtest::W;

class SpoolSharedTest : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        ASSERT_TRUE(plt_InitSpooler());
        ASSERT_TRUE(plt_AddTestPrinter(name_, W("brenna test"), W("test.ddd")));
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(name_.data(), &h_, &all));
    }
    void TearDown() override
    {
        ClosePrinter(h_);
        RootFixture::TearDown();
    }
    std::u16string name_ = W("Shared Printer");
    HANDLE h_ = nullptr;
};

// Runs body in a child process; answers its exit status (0 = every step held).
int InChild(int (*body)(HANDLE), HANDLE h)
{
    pid_t pid = fork();
    if (pid == 0)
        _exit(body(h));
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 100;
}

TEST_F(SpoolSharedTest, AnotherProcessWorksThroughTheSameHandle)
{
    std::u16string doc = W("shared job");
    DOC_INFO_1W info{doc.data(), nullptr, nullptr};
    DWORD id = StartDocPrinterW(h_, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(id, 0u);
    plt_PushMessageBoxAnswers({IDCANCEL, IDNO});
    int status = InChild(
        [](HANDLE h) {
            DWORD written = 0;
            if (!WritePrinter(h, const_cast<char *>("from the child"), 14, &written) || written != 14)
                return 1;
            std::u16string name = W("ChildValue");
            DWORD v = 42;
            if (SetPrinterDataW(h, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&v), 4) != ERROR_SUCCESS)
                return 2;
            if (MessageBoxW(nullptr, TEXT("child"), TEXT("c"), MB_OKCANCEL) != IDCANCEL)
                return 3;
            return 0;
        },
        h_);
    ASSERT_EQ(status, 0);
    EXPECT_EQ(plt_PendingMessageBoxAnswers(), 1u);
    EXPECT_EQ(MessageBoxW(nullptr, TEXT("parent"), TEXT("c"), MB_YESNO), IDNO);
    ASSERT_TRUE(EndDocPrinter(h_));
    PltSpoolJob job;
    std::string bytes;
    ASSERT_TRUE(plt_ReadSpoolJob(id, job, &bytes));
    EXPECT_EQ(bytes, "from the child");
    std::u16string name = W("ChildValue");
    DWORD v = 0, needed = 0;
    EXPECT_EQ(GetPrinterDataW(h_, name.data(), nullptr, reinterpret_cast<LPBYTE>(&v), 4, &needed), 0u);
    EXPECT_EQ(v, 42u);
    EXPECT_EQ(plt_MessageBoxLog().size(), 2u);
}

TEST_F(SpoolSharedTest, WritersAtOnceLoseNoValueOrForm)
{
    const int kThreads = 4, kEach = 10;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([this, t] {
            for (int i = 0; i < kEach; ++i) {
                std::u16string name = W("v" + std::to_string(t) + "-" + std::to_string(i));
                DWORD v = static_cast<DWORD>(t * 100 + i);
                SetPrinterDataW(h_, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&v), 4);
                FORM_INFO_1W f{0, name.data(), {1000, 1000}, {0, 0, 1000, 1000}};
                AddFormW(h_, 1, reinterpret_cast<LPBYTE>(&f));
            }
        });
    for (auto &t : threads)
        t.join();
    for (int t = 0; t < kThreads; ++t)
        for (int i = 0; i < kEach; ++i) {
            std::u16string name = W("v" + std::to_string(t) + "-" + std::to_string(i));
            DWORD v = 0, needed = 0;
            EXPECT_EQ(GetPrinterDataW(h_, name.data(), nullptr, reinterpret_cast<LPBYTE>(&v), 4, &needed), 0u);
            EXPECT_EQ(v, static_cast<DWORD>(t * 100 + i));
        }
    DWORD needed = 0, returned = 0;
    EnumFormsW(h_, 1, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buf(needed);
    ASSERT_TRUE(EnumFormsW(h_, 1, buf.data(), needed, &needed, &returned));
    EXPECT_EQ(returned, 118u + kThreads * kEach);
}

} // namespace
