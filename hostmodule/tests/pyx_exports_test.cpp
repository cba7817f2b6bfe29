// The ten exports: handles, refusals and their log lines, flash mode, status
// blocks, and the command word with its time-out.
#include "hm_testing.h"
#include "hml.h"
#include "test_thread.h"

#include <plt/memory.h>
#include <plt/root.h>

#include <atomic>
#include <fstream>
#include <sstream>
#include <memory>
#include <vector>

using namespace hmtest;

namespace {

// Drives the exported calls against the fake device and checks return values, counts, log lines
// and the command word through which a caller hands a request to the worker. Most tests open a
// real handle, so a worker answers them; two build a bare context with hst_NewContext and call
// dev_TakeCommand themselves in the worker's place. The fixture's helpers serve the log checks:
// the folder has to be made before the calls whose lines are compared. Long waits run on the
// virtual clock, and tests that write context fields by hand put them back before closing.
class Exports : public HostFixture {
protected:
    // Makes "c:\tarvek" so that the log is written.
    void MakeLogFolder() { ASSERT_TRUE(CreateDirectoryW(TEXT("c:\\tarvek"), NULL)); }
    // The log's lines without their time stamps (24 characters and two blanks).
    std::vector<std::string> LogMessages()
    {
        std::ifstream in(RootPath("drives/c/tarvek/pyxhmlog.txt"), std::ios::binary);
        std::stringstream all;
        all << in.rdbuf();
        std::vector<std::string> messages;
        std::string text = all.str();
        size_t pos = 0;
        while (pos < text.size()) {
            size_t end = text.find('\n', pos);
            // A last line without a line feed is taken up to the end of the text, and pos then
            // equals the size, which ends the loop.
            if (end == std::string::npos)
                end = text.size() - 1;
            std::string line = text.substr(pos, end + 1 - pos);
            // Cuts the first 25 characters; the expected texts start with the two blanks that
            // remain. A line of 25 characters or fewer is kept whole.
            messages.push_back(line.size() > 25 ? line.substr(25) : line);
            pos = end + 1;
        }
        return messages;
    }
};

// Moves the virtual clock on in 100-ms steps while a call waits, so that its
// polls run out at once; stops when told.
TEST_F(Exports, OpenAndCloseLeaveNothingBehind)
{
    // Counted before the first open, so the last check covers everything the three handles
    // allocated, not just what remains from one of them.
    size_t before = plt_LiveBlocks(PLT_MEM_VIRTUAL);
    HANDLE handles[3] = {};
    for (HANDLE &h : handles)
        h = Open();
    EXPECT_GT(plt_LiveBlocks(PLT_MEM_VIRTUAL), before);
    for (HANDLE h : handles) {
        // Queue replies, a job record and a carried-over line to be freed at close.
        Send(h, "@PJL JOB MODE = PRINTER\r\n@PJL INFO ID\r\n@PJL INFO STA");
        EXPECT_TRUE(PYX_Close(h));
    }
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_VIRTUAL), before);
}

TEST_F(Exports, OpenRefusals)
{
    MakeLogFolder();
    // A marker value: a failed open must leave the caller's handle variable as it was.
    HANDLE handle = (HANDLE)0x1;
    plt_FailAllocation(PLT_MEM_VIRTUAL, 1);
    EXPECT_FALSE(PYX_Open(&device, FakeDevice::Write, FakeDevice::Read, &handle));
    EXPECT_EQ(handle, (HANDLE)0x1);
    EXPECT_FALSE(PYX_Open(&device, FakeDevice::Write, FakeDevice::Read, NULL));
    EXPECT_FALSE(PYX_Close(NULL));
    // Three refusals but two lines: the open without a place for the handle logs nothing.
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{"  PYX_Open: Memory allocation error.\n",
                                                        "  PYX_Close: Illegal handle.\n"}));
}

TEST_F(Exports, WriteAndReadParameterErrors)
{
    MakeLogFolder();
    HANDLE handle = Open();
    BYTE data[4] = {'x', 'y', '\r', '\n'};
    // The marker shows that a refused call really writes 0 to the count.
    // FlashModeRefusesTheOtherExports expects the opposite: there the count is left alone.
    DWORD count = 0xdeadbeef;
    EXPECT_FALSE(PYX_Write(handle, NULL, 4, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(PYX_Write(handle, data, 4, NULL));
    count = 0xdeadbeef;
    EXPECT_FALSE(PYX_Read(handle, NULL, 4, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(PYX_Read(handle, data, 4, NULL));
    count = 0xdeadbeef;
    EXPECT_TRUE(PYX_Write(handle, data, 0, &count)) << "an empty write is no error";
    EXPECT_EQ(count, 0u);
    EXPECT_TRUE(PYX_Close(handle));

    // Opening without a read callback succeeds, but the handle is then refused by both calls,
    // PYX_Write included, with the count set to 0.
    HANDLE noRead = NULL;
    ASSERT_TRUE(PYX_Open(&device, FakeDevice::Write, NULL, &noRead));
    count = 0xdeadbeef;
    EXPECT_FALSE(PYX_Write(noRead, data, 4, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_FALSE(PYX_Read(noRead, data, 4, &count));
    EXPECT_TRUE(PYX_Close(noRead));

    // Six refusals give six lines in call order; the empty write adds none.
    EXPECT_EQ(LogMessages(), (std::vector<std::string>{
                                 "  PYX_Write: Parameter error.\n", "  PYX_Write: Parameter error.\n",
                                 "  PYX_Read: Parameter error.\n", "  PYX_Read: Parameter error.\n",
                                 "  PYX_Write: Parameter error.\n", "  PYX_Read: Parameter error.\n"}));
}

TEST_F(Exports, FlashModeRefusesTheOtherExports)
{
    MakeLogFolder();
    HANDLE handle = Open();
    ASSERT_TRUE(PYX_StartFlash(handle, 0));
    BYTE data[44] = {};
    DWORD count = 0xdeadbeef;
    EXPECT_FALSE(PYX_Write(handle, data, 4, &count));
    EXPECT_EQ(count, 0xdeadbeefu) << "the consumed value stays as it was";
    EXPECT_FALSE(PYX_Read(handle, data, 4, &count));
    EXPECT_EQ(count, 0xdeadbeefu);
    EXPECT_FALSE(PYX_GetPrinterStatus(handle, 0, data, sizeof(data), &count));
    EXPECT_FALSE(PYX_EEPROMCommand(handle, 0, data, 0, 0));
    EXPECT_FALSE(PYX_JobCancel(handle));
    EXPECT_EQ(device.WriteCalls(), 0) << "nothing reaches the device";
    EXPECT_TRUE(PYX_EndFlash(handle));
    // The same call that was refused above is accepted once flash mode has ended, and it leaves
    // its mark in the context's cancel field.
    EXPECT_TRUE(PYX_JobCancel(handle));
    EXPECT_EQ(Ctx(handle)->cancel, 1);
    EXPECT_TRUE(PYX_Close(handle));
    // Five calls were refused but four lines are expected: PYX_GetPrinterStatus refuses without
    // logging.
    EXPECT_EQ(LogMessages(),
              (std::vector<std::string>{"  PYX_Write: Flash Write Mode.\n", "  PYX_Read: Flash Write Mode.\n",
                                        "  PYX_EEPROMCommand: Flash Write Mode.\n",
                                        "  PYX_JobCancel: Flash Write Mode.\n"}));
}

TEST_F(Exports, FlashModeSwitches)
{
    HANDLE handle = Open();
    HostContext *context = Ctx(handle);
    struct Case {
        DWORD mode;
        BOOL ok;
        LONG flash;
    };
    // An accepted mode is stored as mode + 1, so 0 becomes 1 and 1 becomes 2, which keeps 0 free
    // to mean that flash mode is off. A refused mode leaves the 0 in place.
    const Case cases[] = {{2, FALSE, 0}, {0, TRUE, 1}, {1, TRUE, 2}, {0xFFFFFFFF, FALSE, 0}};
    for (const Case &c : cases) {
        context->flashMode = 0;
        EXPECT_EQ(PYX_StartFlash(handle, c.mode), c.ok) << c.mode;
        EXPECT_EQ(context->flashMode, c.flash) << c.mode;
    }
    context->flashMode = 0;
    context->sessionOpen = 1;
    EXPECT_FALSE(PYX_StartFlash(handle, 0)) << "refused while a session is open";
    context->sessionOpen = 0;
    EXPECT_FALSE(PYX_EndFlash(handle)) << "flash mode is off";
    BYTE image[256] = {'K', 'H', 'D', '1'};
    EXPECT_FALSE(PYX_WriteFlash(handle, image, sizeof(image), 0)) << "flash mode is off";
    ASSERT_TRUE(PYX_StartFlash(handle, 0));
    // With flash mode on, the arguments themselves are refused: first a missing image, then a
    // length of 255.
    EXPECT_FALSE(PYX_WriteFlash(handle, NULL, 256, 0));
    EXPECT_FALSE(PYX_WriteFlash(handle, image, 255, 0));
    EXPECT_TRUE(PYX_EndFlash(handle));
    EXPECT_EQ(context->flashMode, 0);
    EXPECT_TRUE(PYX_Close(handle));
}

TEST_F(Exports, StatusBlocksByType)
{
    HANDLE handle = Open();
    // Each byte from 1 on holds its own index, so a shifted copy shows up when byte 9 is compared
    // with 9. Byte 0 is left alone because it carries the block's letter.
    for (int i = 1; i < HST_SBLOCK_SIZE; ++i)
        device.sBlock[i] = (BYTE)i;
    struct Case {
        DWORD type;
        DWORD length;
        BOOL ok;
        DWORD got;
        BYTE first;
    };
    // Type 0 is cut to the caller's length but never exceeds 44 bytes: 43 gives 43, 45 gives 44,
    // and 0 succeeds with nothing copied. The other accepted types get ample room and return their
    // own size. Type 74 is refused here but answered while a session is open, as the next test
    // shows.
    const Case cases[] = {
        {0, 10, TRUE, 10, 'S'},  {0, 44, TRUE, 44, 'S'},  {0, 43, TRUE, 43, 'S'}, {0, 45, TRUE, 44, 'S'},
        {0, 0, TRUE, 0, 0},      {2, 300, TRUE, 16, 2},   {3, 300, TRUE, 20, 3},  {4, 300, TRUE, 258, 4},
        {5, 300, TRUE, 44, 5},   {129, 300, TRUE, 20, 0x81}, {1, 300, FALSE, 0, 0}, {6, 300, FALSE, 0, 0},
        {74, 300, FALSE, 0, 0},  {83, 300, FALSE, 0, 0},
    };
    for (const Case &c : cases) {
        std::vector<BYTE> buffer(300, 0xEE);
        DWORD got = 0xdeadbeef;
        EXPECT_EQ(PYX_GetPrinterStatus(handle, c.type, buffer.data(), c.length, &got), c.ok) << c.type;
        EXPECT_EQ(got, c.got) << c.type << " length " << c.length;
        if (c.got) {
            EXPECT_EQ(buffer[0], c.first) << c.type;
        }
        // The buffer is prefilled with 0xEE, so the byte just behind the copy must still hold it.
        // The largest copy is 258 of 300 bytes, so the index stays in range; for a refused type
        // this checks byte 0.
        EXPECT_EQ(buffer[c.got], 0xEE) << "nothing written past the copy, type " << c.type;
        if (c.type == 0 && c.got > 9) {
            EXPECT_EQ(buffer[9], 9) << "the block as the device sent it";
        }
    }
    DWORD got = 0;
    EXPECT_FALSE(PYX_GetPrinterStatus(handle, 0, NULL, 44, &got));
    BYTE buffer[44];
    EXPECT_FALSE(PYX_GetPrinterStatus(handle, 0, buffer, 44, NULL));
    EXPECT_TRUE(PYX_Close(handle));
}

TEST_F(Exports, StatusWhileASessionIsOpen)
{
    HANDLE handle = Open();
    HostContext *context = Ctx(handle);
    // The blocks are filled in the context, not in the device, so finding 0x72 at byte 12 proves
    // where the answer came from.
    context->sBlock[0] = 'S';
    context->sBlock[12] = 0x72;
    context->jBlock[0] = 'J';
    context->sessionOpen = 1;
    BYTE buffer[44] = {};
    DWORD got = 0;
    EXPECT_TRUE(PYX_GetPrinterStatus(handle, 0, buffer, sizeof(buffer), &got));
    EXPECT_EQ(got, 44u);
    EXPECT_EQ(buffer[12], 0x72);
    EXPECT_TRUE(PYX_GetPrinterStatus(handle, 74, buffer, sizeof(buffer), &got));
    EXPECT_EQ(got, 20u);
    EXPECT_EQ(buffer[0], 'J');
    EXPECT_EQ(device.WriteCalls(), 0) << "the worker keeps these current: no device exchange";

    // The device reported itself in use when the session was opened.
    context->jBlock[2] = 1;
    // With byte 2 of the job block set, type 0 is refused and its count cleared, while type 74
    // still returns the job block.
    EXPECT_FALSE(PYX_GetPrinterStatus(handle, 0, buffer, sizeof(buffer), &got));
    EXPECT_EQ(got, 0u);
    EXPECT_TRUE(PYX_GetPrinterStatus(handle, 74, buffer, sizeof(buffer), &got));
    context->sessionOpen = 0;
    EXPECT_TRUE(PYX_Close(handle));
}

TEST_F(Exports, FailedStepAnswersFailed)
{
    HANDLE handle = Open();
    BYTE buffer[32] = {};
    device.answer = false;  // no reply to the open packet: every EEPROM step fails
    for (DWORD type = 0; type < 3; ++type) {
        EXPECT_FALSE(PYX_EEPROMCommand(handle, type, buffer, 0x10, 4)) << type;
        EXPECT_EQ(hst_CommandWord(Ctx(handle)), HCMD_FAILED) << "the answer stays in the word";
    }
    // The word still holds the failure from the loop. It is set to idle first so that finding it
    // idle after type 3 proves that nothing was posted.
    __atomic_store_n(&Ctx(handle)->command, HCMD_IDLE, __ATOMIC_RELEASE);
    EXPECT_FALSE(PYX_EEPROMCommand(handle, 3, buffer, 0, 0));
    EXPECT_EQ(hst_CommandWord(Ctx(handle)), HCMD_IDLE) << "an unknown type posts nothing";

    {
        std::lock_guard<std::mutex> hold(device.lock);
        device.answer = true;
        // One scripted failure: the first request below uses it up and fails, the second is
        // answered normally. A failed step therefore does not block later ones.
        device.writeScript.push_back(-1);
    }
    DWORD got = 0;
    EXPECT_FALSE(PYX_GetPrinterStatus(handle, 2, buffer, sizeof(buffer), &got));
    EXPECT_EQ(hst_CommandWord(Ctx(handle)), HCMD_FAILED);
    EXPECT_TRUE(PYX_GetPrinterStatus(handle, 2, buffer, sizeof(buffer), &got));
    EXPECT_EQ(hst_CommandWord(Ctx(handle)), HCMD_DONE);
    EXPECT_TRUE(PYX_Close(handle));
}

TEST_F(Exports, UnknownPostedValueIsAnsweredFailed)
{
    // No worker runs on this context, so the posted value stays put until the test takes it
    // itself.
    HostContext *context = hst_NewContext(&device, FakeDevice::Write, FakeDevice::Read);
    ASSERT_NE(context, nullptr);
    context->command = 99;
    // The result says that a command was taken, not that it succeeded; the failure is told by the
    // word alone.
    EXPECT_TRUE(dev_TakeCommand(context));
    EXPECT_EQ(hst_CommandWord(context), HCMD_FAILED);
    EXPECT_FALSE(dev_TakeCommand(context)) << "an answer is not taken again";
    EXPECT_TRUE(hst_FreeContext(context));
}

TEST_F(Exports, CommandThatTimesOutIsWithdrawn)
{
    // A context whose worker never comes: the post must give up after 300 polls.
    HostContext *context = hst_NewContext(&device, FakeDevice::Write, FakeDevice::Read);
    ASSERT_NE(context, nullptr);
    // The pattern would reveal a write by the read command, which must leave the buffer alone when
    // nobody ran it.
    BYTE buffer[8] = {0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB, 0xAB};
    ULONGLONG start = plt_NowFileTime();
    // Nobody else runs: the clock moves from one poll's time-out to the next.
    DWORD answer = hst_PostCommand(context, HCMD_EEPROM_READ, buffer, 0x20, 8);
    EXPECT_EQ(answer, HCMD_FAILED);
    EXPECT_GE(MsSince(start), 30000u) << "300 polls 100 ms apart";
    // Unlike the next test, no worker had taken the request, so the poster can take it back and
    // return at once. Left in the word, it could be run later with a pointer to a buffer its
    // caller no longer keeps.
    EXPECT_EQ(hst_CommandWord(context), HCMD_IDLE) << "withdrawn";
    EXPECT_FALSE(dev_TakeCommand(context)) << "a worker coming late finds nothing to run";
    EXPECT_EQ(buffer[0], 0xAB);
    EXPECT_TRUE(hst_FreeContext(context));
}

TEST_F(Exports, LateAnswerAfterATimeOutIsHarmless)
{
    HANDLE handle = Open();
    std::atomic<bool> gate{false};
    std::atomic<bool> blockedOnce{false};
    // The first device exchange hangs (in virtual time) until the gate opens.
    device.onWrite = [&] {
        // The exchange lets just the first write block; later ones pass straight through, so the
        // second request is not held up.
        if (!blockedOnce.exchange(true))
            while (!gate.load())
                Sleep(1000);
    };
    std::atomic<bool> returned{false};
    std::atomic<bool> returnedBeforeGate{false};
    BOOL first = TRUE;
    ULONGLONG start = plt_NowFileTime();
    brtest::Thread caller([&] {
        // The buffer lives on this thread's stack. Had the call returned at its time-out, the
        // worker could still have written into a frame that is gone.
        BYTE buffer[16];
        DWORD got = 0;
        first = PYX_GetPrinterStatus(handle, 2, buffer, sizeof(buffer), &got);
        // Sampled right after the call returns, to tell whether it came back before the worker was
        // let go.
        returnedBeforeGate = !gate.load();
        returned = true;
    });
    // The worker has taken the request and is inside the device exchange.
    while (!blockedOnce.load())
        Sleep(1);
    // The mark is a bit added to the word, hence the mask instead of a comparison. It appears once
    // the caller has given up on a request the worker still holds.
    while (!(hst_CommandWord(Ctx(handle)) & HCMD_ABANDONED))
        Sleep(100);
    EXPECT_GE(MsSince(start), 30000u) << "given up after 30 seconds";
    EXPECT_FALSE(returned.load()) << "the caller waits while the worker uses its request";
    gate = true;
    caller.join();
    EXPECT_FALSE(first) << "the answer came after 30 seconds";
    EXPECT_FALSE(returnedBeforeGate.load());
    // Compared as a whole, so the abandoned bit must be gone too.
    EXPECT_EQ(hst_CommandWord(Ctx(handle)), HCMD_DONE) << "the late answer is left in the word, unread";

    // The next request gets its own answer, not the late one.
    device.SetU32(device.type2Block, 12, 777);
    BYTE buffer[16] = {};
    DWORD got = 0;
    EXPECT_TRUE(PYX_GetPrinterStatus(handle, 2, buffer, sizeof(buffer), &got));
    EXPECT_EQ(got, 16u);
    // 777 is 0x0309, stored low byte first: 9 | 3 << 8 = 9 + 768.
    EXPECT_EQ(buffer[12] | buffer[13] << 8, 777);
    EXPECT_TRUE(PYX_Close(handle));
}

TEST_F(Exports, PostersTakeTurns)
{
    HANDLE handle = Open();
    std::atomic<int> failures{0};
    std::vector<std::unique_ptr<brtest::Thread>> threads;
    // Four threads send 20 requests each through one handle. The lambda copies t, since the loop
    // changes it while earlier threads are running.
    for (int t = 0; t < 4; ++t)
        threads.push_back(std::make_unique<brtest::Thread>([&, t] {
            for (int i = 0; i < 20; ++i) {
                BYTE buffer[44];
                DWORD got = 0;
                // Threads with neighbouring numbers ask for different types in the same round, so
                // an answer handed to the wrong caller shows in its first byte: 2 for type 2, 'S'
                // for type 0.
                DWORD type = (t + i) % 2 ? 2 : 0;
                if (!PYX_GetPrinterStatus(handle, type, buffer, sizeof(buffer), &got) || buffer[0] != (type ? 2 : 'S'))
                    ++failures;
            }
        }));
    for (auto &t : threads)
        t->join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_TRUE(PYX_Close(handle));
}

TEST_F(Exports, Win9xFlagFollowsTheSystem)
{
    struct Case {
        const char *platform;
        INT win9x;
        DWORD chunk;  // largest write callback call
    };
    const Case cases[] = {{"2", 0, 10000}, {"1", 1, DEV_CHUNK_WIN9X}};
    for (const Case &c : cases) {
        // Set before the open, and each case opens a handle of its own, so the context is built
        // under the platform being tested.
        ASSERT_TRUE(plt_SetSetting("os_platform", c.platform));
        HANDLE handle = Open();
        EXPECT_EQ(Ctx(handle)->win9x, c.win9x) << c.platform;
        std::vector<BYTE> data(10000, 0);
        DWORD written = 0;
        EXPECT_EQ(dev_WriteDevice(Ctx(handle), data.data(), (DWORD)data.size(), &written), 1u);
        {
            std::lock_guard<std::mutex> hold(device.lock);
            // The first callback call shows the chunk limit: platform "2" passes all 10000 bytes
            // at once, platform "1" no more than DEV_CHUNK_WIN9X.
            EXPECT_EQ(device.writes.front().size(), c.chunk) << c.platform;
            // Emptied so that front() in the next case is that case's own first write.
            device.writes.clear();
        }
        EXPECT_TRUE(PYX_Close(handle));
    }
}

} // namespace
