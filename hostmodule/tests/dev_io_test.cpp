// The write and read callbacks' retry rules in virtual time, and device packets.
#include "hm_testing.h"

#include <thread>

using namespace hmtest;

namespace {

// Each test holds both ends of the line: FakeDevice's functions are the context's callbacks and
// `device` is their user pointer, so a test sets what the device will do and then reads what it
// was asked.
class DeviceIo : public HostFixture {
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
    void Script(std::initializer_list<long long> rules)
    {
        std::lock_guard<std::mutex> hold(device.lock);
        device.writeScript.insert(device.writeScript.end(), rules);
    }
    HostContext *context = nullptr;
};

// In a script 0 is a stall, a negative number a failed callback and a positive number the bytes
// taken. Once the script runs out, a call takes all that is left.
TEST_F(DeviceIo, WriteRetriesStallsAndFailsShortWrites)
{
    struct Case {
        const char *name;
        std::vector<long long> script;  // per call; then everything is taken
        DWORD result;
        DWORD written;
        int calls;
        ULONGLONG ms;  // virtual time spent
    };
    // Twenty calls have only nineteen pauses between them: 19 * 50 = 950 ms. No pause follows the
    // last stall.
    std::vector<long long> twentyStalls(20, 0);
    // Both runs of zeros stop one short of the limit. The 39 scripted calls move 40 bytes and call
    // 40 takes the other 60, so 38 stalls cost 1900 ms and the write still succeeds.
    std::vector<long long> progress(19, 0);
    progress.push_back(40);
    progress.insert(progress.end(), 19, 0);
    // The bytes taken before giving up are still reported: 30 written, result 0, after 1 + 20
    // calls.
    std::vector<long long> shortThenStall{30};
    shortThenStall.insert(shortThenStall.end(), 20, 0);
    // The "in pieces" row takes 30 + 30 + 30 and then 10 in a fourth call, at no cost in time: a
    // partial write goes on without a pause.
    const Case cases[] = {
        {"all at once", {}, 1, 100, 1, 0},
        {"in pieces", {30, 30, 30}, 1, 100, 4, 0},
        {"callback failure ends at once", {30, -1}, 0, 30, 2, 0},
        {"20 stalls in a row give up, 50 ms apart", twentyStalls, 0, 0, 20, 19 * 50},
        {"progress resets the stall count", progress, 1, 100, 40, 38 * 50},
        {"a write that ends short is a failure", shortThenStall, 0, 30, 21, 19 * 50},
    };
    BYTE data[100] = {};
    for (const Case &c : cases) {
        {
            std::lock_guard<std::mutex> hold(device.lock);
            device.writeScript.assign(c.script.begin(), c.script.end());
            device.writeCalls = 0;
        }
        ULONGLONG start = plt_NowFileTime();
        // The odd start value shows that the count is stored on failure too; the row of twenty
        // stalls expects 0 here.
        DWORD written = 0xdeadbeef;
        EXPECT_EQ(dev_WriteDevice(context, data, sizeof(data), &written), c.result) << c.name;
        EXPECT_EQ(written, c.written) << c.name;
        EXPECT_EQ(device.WriteCalls(), c.calls) << c.name;
        EXPECT_EQ(MsSince(start), c.ms) << c.name;
    }
}

// With win9x set a write is cut into pieces of at most 4096 bytes: 10000 = 4096 + 4096 + 1808.
// Without it the whole buffer goes in one call.
TEST_F(DeviceIo, WriteChunksAndClearsTheLastError)
{
    std::vector<BYTE> data(10000, 0x55);
    std::vector<DWORD> errors;
    // The hook sees the last error as it stands inside the write callback, which cannot be
    // observed after dev_WriteDevice returns.
    device.onWrite = [&] { errors.push_back(GetLastError()); };
    struct Case {
        INT win9x;
        std::vector<size_t> sizes;
    };
    const Case cases[] = {{1, {4096, 4096, 1808}}, {0, {10000}}};
    for (const Case &c : cases) {
        context->win9x = c.win9x;
        device.writes.clear();
        errors.clear();
        // A stale error is planted first, so a first call made without clearing it would record
        // 0xdeadbeef.
        SetLastError(0xdeadbeef);
        DWORD written = 0;
        EXPECT_EQ(dev_WriteDevice(context, data.data(), (DWORD)data.size(), &written), 1u);
        EXPECT_EQ(written, 10000u);
        std::vector<size_t> sizes;
        for (const std::vector<BYTE> &w : device.writes)
            sizes.push_back(w.size());
        EXPECT_EQ(sizes, c.sizes) << c.win9x;
        for (DWORD e : errors)
            EXPECT_EQ(e, 0u) << "the last error is cleared before each call";
    }
}

// An empty read is not an error: the call returns TRUE with a count of 0 after 20 tries, with 19
// pauses of 100 ms between them.
TEST_F(DeviceIo, ReadTriesTwentyTimes)
{
    BYTE buffer[8];
    DWORD got = 0xdeadbeef;
    ULONGLONG start = plt_NowFileTime();
    EXPECT_TRUE(dev_ReadDevice(context, buffer, sizeof(buffer), &got));
    EXPECT_EQ(got, 0u) << "nothing came";
    EXPECT_EQ(device.readCalls, 20);
    EXPECT_EQ(MsSince(start), 19u * 100);

    // Data ends the loop with it.
    device.readCalls = 0;
    device.replies.push_back({1, 2, 3});
    EXPECT_TRUE(dev_ReadDevice(context, buffer, 2, &got));
    EXPECT_EQ(got, 2u) << "no more than the buffer holds";
    EXPECT_EQ(device.readCalls, 1);

    // A failing read answers at once.
    HostContext *failing = hst_NewContext(&device, FakeDevice::Write,
                                          [](LPVOID, LPVOID, DWORD, LPDWORD got) -> BOOL {
                                              *got = 5;
                                              return FALSE;
                                          });
    ASSERT_NE(failing, nullptr);
    start = plt_NowFileTime();
    EXPECT_FALSE(dev_ReadDevice(failing, buffer, sizeof(buffer), &got));
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(MsSince(start), 0u);
    EXPECT_TRUE(hst_FreeContext(failing));
}

TEST_F(DeviceIo, PacketsAndSequence)
{
    BYTE packet[16];
    DWORD n = dev_BuildOpen(context, packet);
    // The last byte is the checksum: the eight bytes before it add up to 0x1DE, of which 0xDE is
    // kept.
    EXPECT_EQ(std::vector<BYTE>(packet, packet + n),
              (std::vector<BYTE>{0x1B, 0x40, 0x00, 0x02, 0x00, 0xBF, 0xA2, 0x20, 0xDE}));
    n = dev_BuildClose(context, packet);
    EXPECT_EQ(std::vector<BYTE>(packet, packet + n),
              (std::vector<BYTE>{0x1B, 'A', 0x01, 0x01, 0x00, 0xFF - 'A', 0x00,
                                 dev_PacketChecksum(packet, 7)}));
    // The open packet is the first; the 257th after it carries 0 again.
    dev_BuildOpen(context, packet);
    // Packet i carries i - 1 cut to a byte: packet 2 carries 1, packet 256 carries 255 and packet
    // 257 carries 0.
    for (int i = 2; i <= 257; ++i) {
        n = dev_BuildStatusRequest(context, packet, 2);
        ASSERT_EQ(n, 9u);
        ASSERT_EQ(packet[2], (BYTE)(i - 1)) << i;
    }
    EXPECT_EQ(packet[2], 0);
    EXPECT_EQ(packet[6], 2);
}

TEST_F(DeviceIo, StatusExchange)
{
    // Outside a session: open, request, close.
    device.sBlock[12] = 0x72;
    // One call for the 'S' block fills the 'J' block as well, as the checks below show.
    EXPECT_EQ(dev_RequestStatus(context, DEV_STATUS_S), 1u);
    EXPECT_EQ(context->sBlock[0], 'S');
    EXPECT_EQ(context->sBlock[12], 0x72);
    EXPECT_EQ(context->jBlock[0], 'J');
    ASSERT_EQ(device.writes.size(), 3u);
    EXPECT_EQ(device.writes[0][1], '@');
    EXPECT_EQ(device.writes[1][1], '`');
    EXPECT_EQ(device.writes[2][1], 'A');
    // The previous 'S' block is kept beside the new one.
    device.sBlock[12] = 0x73;
    EXPECT_EQ(dev_RequestStatus(context, DEV_STATUS_S), 1u);
    EXPECT_EQ(context->sBlock[12], 0x73);
    EXPECT_EQ(context->sBlockPrev[12], 0x72);

    // A reply of another type three times fails (30, 60 and 90 ms).
    device.writes.clear();
    device.replyTypeOverride = 'X';
    ULONGLONG start = plt_NowFileTime();
    EXPECT_EQ(dev_RequestStatus(context, 2), HCMD_FAILED);
    ASSERT_EQ(device.writes.size(), 5u) << "open, three requests and the close that ends the session";
    EXPECT_EQ(device.writes[4][1], 'A');
    // The three waits make 180 ms; the remaining 30 ms are spent outside them.
    EXPECT_EQ(MsSince(start), 30u + 30 + 60 + 90);
    device.replyTypeOverride = 0;

    // A 'J' request with a reply of another type fails at once.
    device.replies.clear();
    device.jBlock[0] = 'J';
    // Marking the session open by hand leaves out the open packet, whose own read would otherwise
    // use up the queued reply.
    context->sessionOpen = 1;
    device.replies.push_back({'S', 0});
    device.readCalls = 0;
    EXPECT_EQ(dev_RequestStatus(context, DEV_STATUS_J), HCMD_FAILED);
    EXPECT_EQ(device.readCalls, 1);
    context->sessionOpen = 0;

    // A device that does not answer the open packet.
    device.answer = false;
    EXPECT_EQ(dev_RequestStatus(context, DEV_STATUS_S), HCMD_FAILED);
}

} // namespace
