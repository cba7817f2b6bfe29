// PYX_Write's stream: lines carried over between calls, the switch to the
// page language and the universal exit back.
#include "hm_testing.h"

#include <plt/memory.h>

using namespace hmtest;

namespace {

// Sends command text and page code in awkward pieces and checks the byte counts reported as taken
// against the context fields the stream changes. SetUp opens a handle for each test and keeps the
// context behind it, so a test can set or read stream state directly; TearDown expects the close
// to succeed. A carried-over line and the stream mode outlive a call, so each call starts from
// what the one before it left.
class Stream : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        handle = Open();
        context = Ctx(handle);
    }
    void TearDown() override
    {
        EXPECT_TRUE(PYX_Close(handle));
        HostFixture::TearDown();
    }
    HANDLE handle = nullptr;
    HostContext *context = nullptr;
};

TEST_F(Stream, LinesSplitAcrossCallsAreCarriedOver)
{
    struct Case {
        const char *name;
        std::vector<std::string> calls;
        DWORD copies;
    };
    const Case cases[] = {
        {"line without its line feed", {"@PJL SET COP", "IES = 5\r\n"}, 5},
        {"CR as the very last byte", {"@PJL SET COPIES = 6\r", "\n"}, 6},
        {"byte by byte", {"@", "P", "J", "L", " ", "SET COPIES=", "7", "\r", "\n"}, 7},
        {"two lines in one call, second split", {"@PJL SET COPIES = 2\r\n@PJL SET CO", "PIES = 8\n"}, 8},
    };
    for (const Case &c : cases) {
        // Back to 1, a value no case expects, so that a lost line cannot pass on the number of the
        // case before.
        context->env.copies = 1;
        for (const std::string &call : c.calls)
            EXPECT_EQ(Send(handle, call), call.size()) << c.name << ": every byte is reported taken";
        EXPECT_EQ(context->env.copies, c.copies) << c.name;
        EXPECT_EQ(context->carryLength, 0u) << c.name;
    }
}

TEST_F(Stream, CarryOverWithoutMemoryIsReportedNotConsumed)
{
    plt_FailAllocation(PLT_MEM_VIRTUAL, 1);
    // Of the 33 bytes sent, the 21 of the complete line count as taken; the 12 of the tail could
    // not be stored.
    EXPECT_EQ(Send(handle, "@PJL SET COPIES = 3\r\n@PJL SET QTY"), 21u)
        << "the incomplete line is handed back to the caller";
    EXPECT_EQ(context->carry, nullptr);
    // Nothing of the tail was kept, so the line is sent again from its start.
    EXPECT_EQ(Send(handle, "@PJL SET QTY = 4\r\n"), 18u);
    EXPECT_EQ(context->env.copies, 1u) << "QTY 4 set COPIES back to 1";
    EXPECT_EQ(context->env.qty, 4u);
}

TEST_F(Stream, PageLanguageUntilTheUniversalExit)
{
    const std::string enter = "@PJL ENTER LANGUAGE = KRDL\r\n";
    static const char kCode[] = "\x41\x81\x00\x01\x1b\x1b%-1234";  // a lone ESC, then a split exit
    // The length is given because the code holds a zero byte, which would otherwise end the string
    // after two bytes.
    const std::string code(kCode, sizeof(kCode) - 1);
    EXPECT_EQ(Send(handle, enter + code), enter.size() + code.size());
    EXPECT_EQ(context->streamMode, HST_MODE_BYTECODE);
    // "5X" completes the exit begun in the call before, and the command behind it runs in the same
    // call: 2 + 21 bytes.
    EXPECT_EQ(Send(handle, "5X@PJL SET COPIES = 9\r\n"), 23u);
    EXPECT_EQ(context->streamMode, HST_MODE_PJL);
    EXPECT_EQ(context->env.copies, 9u);

    // Split after the eighth byte: nothing is recognised until the ninth comes.
    Send(handle, enter);
    const std::string uel = "\x1b%-12345X";
    EXPECT_EQ(Send(handle, uel.substr(0, 8)), 8u);
    EXPECT_EQ(context->streamMode, HST_MODE_BYTECODE);
    EXPECT_EQ(Send(handle, uel.substr(8)), 1u);
    EXPECT_EQ(context->streamMode, HST_MODE_PJL);
}

TEST_F(Stream, ReplayBusyTakesNothing)
{
    context->replayBusy = 1;
    EXPECT_EQ(Send(handle, "@PJL SET COPIES = 3\r\n"), 0u);
    EXPECT_EQ(context->env.copies, 1u);
    context->replayBusy = 0;
}

TEST_F(Stream, OddStreamModeFallsBackToPjl)
{
    context->streamMode = 7;
    EXPECT_EQ(Send(handle, "@PJL SET COPIES = 3\r\n"), 21u);
    EXPECT_EQ(context->streamMode, HST_MODE_PJL);
    EXPECT_EQ(context->env.copies, 3u);
}

} // namespace
