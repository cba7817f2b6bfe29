// The reply queue and the USTATUS messages.
#include "hm_testing.h"

#include <plt/memory.h>

#include <string>
#include <thread>

using namespace hmtest;

namespace {

// Works on the queue directly, with messages put in by the send and reply functions and taken out
// through pjl_TakeReply, without a handle.
class PjlReply : public HostFixture {
protected:
    void SetUp() override
    {
        HostFixture::SetUp();
        context = hst_NewContext(&device, FakeDevice::Write, FakeDevice::Read);
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override
    {
        EXPECT_TRUE(hst_FreeContext(context));
        HostFixture::TearDown();
    }
    std::string Take(DWORD length)
    {
        std::string buffer(length, '\0');
        DWORD n = pjl_TakeReply(context, (BYTE *)buffer.data(), length);
        // The string is cut to the count returned, so its size tells the caller how much the queue
        // gave.
        buffer.resize(n);
        return buffer;
    }
    std::string TakeAll()
    {
        std::string all, part;
        // Pieces of 97 bytes do not line up with the messages, so longer texts are also put
        // together across cuts. The first empty piece ends the loop, which means that nobody may
        // still be writing if all is wanted.
        while (!(part = Take(97)).empty())
            all += part;
        return all;
    }
    HostContext *context = nullptr;
};

// An empty name or display text leaves out its whole line, unlike INFO STATUS, which writes an
// empty DISPLAY=. The result 1 means the message was queued.
TEST_F(PjlReply, UnsolicitedMessagesByteForByte)
{
    struct Case {
        const char *name;
        INT (*send)(HostContext *);
        std::string text;
    };
    const Case cases[] = {
        {"device status without display",
         [](HostContext *c) { return pjl_SendDeviceStatus(c, 10001, "", TRUE); },
         "@PJL USTATUS DEVICE\r\nCODE=10001\r\nONLINE=TRUE\r\n\f"},
        {"device status with display, offline",
         [](HostContext *c) { return pjl_SendDeviceStatus(c, 40021, "Door open", FALSE); },
         "@PJL USTATUS DEVICE\r\nCODE=40021\r\nDISPLAY=Door open\r\nONLINE=FALSE\r\n\f"},
        {"job start without a name has no NAME line", [](HostContext *c) { return pjl_SendJobStart(c, ""); },
         "@PJL USTATUS JOB\r\nSTART\r\n\f"},
        {"job start with a name", [](HostContext *c) { return pjl_SendJobStart(c, "\"Report\""); },
         "@PJL USTATUS JOB\r\nSTART\r\nNAME=\"Report\"\r\n\f"},
        {"job end", [](HostContext *c) { return pjl_SendJobEnd(c, "\"Report\"", 12); },
         "@PJL USTATUS JOB\r\nEND\r\nNAME=\"Report\"\r\nPAGES=12\r\n\f"},
        {"job end without a name", [](HostContext *c) { return pjl_SendJobEnd(c, "", 0); },
         "@PJL USTATUS JOB\r\nEND\r\nPAGES=0\r\n\f"},
        {"job canceled", [](HostContext *c) { return pjl_SendJobCanceled(c); },
         "@PJL USTATUS JOB\r\nCANCELED\r\n\f"},
        {"page 3", [](HostContext *c) { return pjl_SendPageStatus(c, 3); }, "@PJL USTATUS PAGE\r\n3\r\n\f"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(c.send(context), 1) << c.name;
        EXPECT_EQ(TakeAll(), c.text) << c.name;
    }
}

// The display text is shortened and the lines after it are kept: the 14 bytes of the ONLINE line
// and the form feed still end a message that stays below 300 bytes.
TEST_F(PjlReply, LongDisplayTextStaysWithinItsPiece)
{
    std::string display(600, 'd');
    ASSERT_EQ(pjl_SendDeviceStatus(context, 1, display.c_str(), TRUE), 1);
    std::string text = TakeAll();
    EXPECT_EQ(text.rfind("ONLINE=TRUE\r\n\f"), text.size() - 14);
    EXPECT_LT(text.size(), 300u);
}

// Each message has 23 bytes. Taking 23 and then 22 leaves the form feed of the second, which the
// next call for 24 returns alone. In the second round 24 bytes reach one byte into the following
// message.
TEST_F(PjlReply, TakeCopiesExactlyWhatFits)
{
    const std::string one = "@PJL USTATUS PAGE\r\n1\r\n\f";
    const std::string two = "@PJL USTATUS PAGE\r\n2\r\n\f";
    const DWORD size = (DWORD)one.size();
    pjl_SendPageStatus(context, 1);
    pjl_SendPageStatus(context, 2);
    EXPECT_EQ(Take(size), one) << "exact size takes one whole message";
    EXPECT_EQ(Take(size - 1), two.substr(0, size - 1)) << "one less leaves a byte";
    EXPECT_EQ(Take(size + 1), two.substr(size - 1)) << "the rest";
    EXPECT_EQ(Take(size + 1), "");
    pjl_SendPageStatus(context, 1);
    pjl_SendPageStatus(context, 2);
    EXPECT_EQ(Take(size + 1), one + two.substr(0, 1)) << "one more reaches into the next message";
    EXPECT_EQ(Take(0), "");
    EXPECT_EQ(TakeAll(), two.substr(1));
    // A drained queue has no bytes counted and both ends null, so that the next message starts a
    // new list instead of being attached to a freed block.
    EXPECT_EQ(context->replyBytes, 0u);
    EXPECT_EQ(context->replyHead, nullptr);
    EXPECT_EQ(context->replyTail, nullptr);
}

TEST_F(PjlReply, QueueIsBoundedAndKeepsWholeMessages)
{
    const std::string one = "@PJL USTATUS PAGE\r\n1\r\n\f";
    // The division rounds down, so the room left over is less than one message and the next one
    // must be refused.
    DWORD fits = PJL_REPLY_QUEUE_MAX / (DWORD)one.size();
    for (DWORD i = 0; i < fits; ++i)
        ASSERT_EQ(pjl_SendPageStatus(context, 1), 1) << i;
    EXPECT_EQ(pjl_SendPageStatus(context, 1), 0) << "a message past the bound is refused";
    // A longer reply is refused as a whole too; a part of it in the queue would spoil the text
    // read below.
    EXPECT_EQ(pjl_ReplyInfoConfig(context), 0);
    std::string all = TakeAll();
    EXPECT_EQ(all.size(), fits * one.size());
    EXPECT_EQ(all.substr(all.size() - one.size()), one) << "the last message kept is whole";
    EXPECT_EQ(pjl_SendPageStatus(context, 1), 1) << "room again once read";
}

TEST_F(PjlReply, MemoryFailureQueuesNothingOfTheMessage)
{
    // Makes one allocation fail. The same call succeeds right after, so the failed attempt leaves
    // the queue usable.
    plt_FailAllocation(PLT_MEM_VIRTUAL, 1);
    EXPECT_EQ(pjl_ReplyInfoStatus(context), 0);
    EXPECT_EQ(TakeAll(), "");
    EXPECT_EQ(pjl_ReplyInfoStatus(context), 1);
    EXPECT_EQ(TakeAll(), "@PJL INFO STATUS\r\nCODE=10001\r\nDISPLAY=\r\nONLINE=TRUE\r\n\f");
}

// Two writers and a reader share the queue. The results of the send calls are not looked at in the
// threads; a refused or lost message shows up in the counts at the end.
TEST_F(PjlReply, TwoThreadsNeverInterleaveTheirMessages)
{
    const int kEach = 300;
    std::string drained;
    std::thread a([&] {
        for (int i = 0; i < kEach; ++i)
            pjl_SendJobEnd(context, "\"AAAA\"", 1);
    });
    std::thread b([&] {
        for (int i = 0; i < kEach; ++i)
            pjl_SendDeviceStatus(context, 10023, "", TRUE);
    });
    // Read while they write, in odd-sized pieces.
    for (int i = 0; i < 400; ++i)
        drained += Take(37);
    // Both writers must be done before the last TakeAll, which stops at the first moment the queue
    // is empty. The loop above takes at most 400 x 37 = 14800 of the 27900 bytes, so much is left
    // for it.
    a.join();
    b.join();
    drained += TakeAll();
    const std::string endMsg = "@PJL USTATUS JOB\r\nEND\r\nNAME=\"AAAA\"\r\nPAGES=1\r\n\f";
    const std::string devMsg = "@PJL USTATUS DEVICE\r\nCODE=10023\r\nONLINE=TRUE\r\n\f";
    size_t pos = 0;
    int ends = 0, devs = 0;
    // Walks the text message by message. Since each step must match one of the two messages in
    // full at the current position, a single byte out of place ends the test here.
    while (pos < drained.size()) {
        if (drained.compare(pos, endMsg.size(), endMsg) == 0) {
            pos += endMsg.size();
            ++ends;
        } else if (drained.compare(pos, devMsg.size(), devMsg) == 0) {
            pos += devMsg.size();
            ++devs;
        } else {
            FAIL() << "mixed message at " << pos;
        }
    }
    EXPECT_EQ(ends, kEach);
    EXPECT_EQ(devs, kEach);
}

TEST_F(PjlReply, FreeingTheContextReleasesQueuedReplies)
{
    // Counted after SetUp, so the context's own blocks are in the base and the difference is the
    // replies alone, one block each.
    size_t before = plt_LiveBlocks(PLT_MEM_VIRTUAL);
    for (int i = 0; i < 5; ++i)
        pjl_ReplyInfoId(context);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_VIRTUAL), before + 5);
    // Frees the queue but not the context. TearDown frees the context afterwards, which therefore
    // has to accept an already emptied queue.
    pjl_FreeReplies(context);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_VIRTUAL), before);
}

} // namespace
