// The spooler and the message-box script keep their state in the system root
// (what they keep in memory is checked against it): another process (standing in for another module's copy of the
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

// The round of the test below, which the forked child reads.
DWORD g_round = 0;

// The DWORD value of that name, or ~0u.
DWORD ReadValue(HANDLE h, const char *name)
{
    std::u16string value = W(name);
    DWORD v = ~0u, needed = 0;
    if (GetPrinterDataW(h, value.data(), nullptr, reinterpret_cast<LPBYTE>(&v), 4, &needed) != ERROR_SUCCESS)
        return ~0u;
    return v;
}

// The number of forms the spooler lists.
DWORD CountForms(HANDLE h)
{
    DWORD needed = 0, returned = 0;
    EnumFormsW(h, 1, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buf(needed);
    return EnumFormsW(h, 1, buf.data(), needed, &needed, &returned) ? returned : 0;
}

// Each process keeps the records it read, and still sees the other's change at
// its next call, round after round: a child that starts with the parent's
// records changes a value, a form and the printer, and the parent reads them
// back; the parent changes a value, which the next child reads.
TEST_F(SpoolSharedTest, EachSideSeesTheOthersChangesAtItsNextCall)
{
    std::u16string value = W("Parent");
    for (g_round = 0; g_round < 8; ++g_round) {
        ASSERT_EQ(ReadValue(h_, "Child"), g_round ? g_round - 1 : ~0u);
        ASSERT_EQ(CountForms(h_), 118 + g_round);
        int status = InChild(
            [](HANDLE h) {
                if (ReadValue(h, "Parent") != (g_round ? g_round - 1 : ~0u))
                    return 1;
                std::u16string name = W("Child"), form = W("Form " + std::to_string(g_round));
                DWORD v = g_round;
                if (SetPrinterDataW(h, name.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&v), 4) != ERROR_SUCCESS)
                    return 2;
                FORM_INFO_1W f{0, form.data(), {1000, 1000}, {0, 0, 1000, 1000}};
                if (!AddFormW(h, 1, reinterpret_cast<LPBYTE>(&f)))
                    return 3;
                DWORD status = g_round;
                return SetPrinterW(h, 0, reinterpret_cast<LPBYTE>(&status), 4) ? 0 : 4;
            },
            h_);
        ASSERT_EQ(status, 0) << "round " << g_round;
        EXPECT_EQ(ReadValue(h_, "Child"), g_round);
        EXPECT_EQ(CountForms(h_), 119 + g_round);
        DWORD needed = 0;
        GetPrinterW(h_, 2, nullptr, 0, &needed);
        std::vector<BYTE> buf(needed);
        ASSERT_TRUE(GetPrinterW(h_, 2, buf.data(), needed, &needed));
        EXPECT_EQ(reinterpret_cast<PRINTER_INFO_2W *>(buf.data())->Status, g_round);
        DWORD v = g_round;
        ASSERT_EQ(SetPrinterDataW(h_, value.data(), REG_DWORD, reinterpret_cast<LPBYTE>(&v), 4), 0u);
    }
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
