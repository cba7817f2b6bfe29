// The status exchange against the simulated printer: sessions of its own,
// every block type, short replies, the retry rules in virtual time, and the
// cancel sub-state.
#include "dev_sim_testing.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using simtest::SimFixture;

// These tests call dev_RequestStatus on the fixture's context directly, with no worker thread
// between, so return values, packets and virtual time can be checked right after each call.
class Status : public SimFixture {};

// The kept block of a type and its size.
struct Kept {
    DWORD type;
    // An offset and not a pointer, since this constant table serves whatever context a test runs
    // with; the tests add it to the context's address.
    size_t offset;
    DWORD size;
};
const Kept kKept[] = {
    {DEV_STATUS_S, offsetof(HostContext, sBlock), HST_SBLOCK_SIZE},
    {2, offsetof(HostContext, type2Block), HST_TYPE2_SIZE},
    {3, offsetof(HostContext, type3Block), HST_TYPE3_SIZE},
    {4, offsetof(HostContext, type4Block), HST_TYPE4_SIZE},
    {5, offsetof(HostContext, type5Block), HST_TYPE5_SIZE},
    {DEV_STATUS_X81, offsetof(HostContext, x81Block), HST_X81_SIZE},
};

TEST_F(Status, OutsideASessionOpensRequestsAndCloses)
{
    for (const Kept &k : kKept) {
        BYTE *block = (BYTE *)context + k.offset;
        // The filler makes stale bytes visible: a reply that covered only part of the block would
        // leave 0xAA at its end.
        std::memset(block, 0xAA, k.size);
        ClearPackets();
        const ULONGLONG start = plt_NowFileTime();
        ASSERT_EQ(dev_RequestStatus(context, k.type), 1u) << k.type;
        EXPECT_EQ(MsSince(start), 30u + 30) << k.type << ": open reply after 30 ms, status after 30 ms";
        EXPECT_EQ(Letters(), "@`A") << k.type;
        EXPECT_EQ(block[0], (BYTE)k.type);
        EXPECT_EQ(block[k.size - 1], 0) << k.type << ": kept whole, nothing of the old block left";
        EXPECT_EQ(context->jBlock[0], 'J');
    }
    EXPECT_EQ(context->sBlock[DEV_S_STATE], SIM_STATE_READY);
    EXPECT_EQ(context->sBlockPrev[0], 0xAA) << "the previous 'S' block is kept beside the new one";
    DWORD largest = 0;
    // Copied out byte by byte, as a DWORD inside a byte block need not be aligned.
    std::memcpy(&largest, context->type2Block + DEV_T2_LARGEST_FREE, 4);
    EXPECT_EQ(largest, SIM_MEMORY);
    EXPECT_EQ(ViolationText(), "");
    // The status request carries 0 for the 'S' block and the type otherwise.
    std::vector<SimPacket> packets = Packets();
    // Packets are cleared for each type, so these are those of the last one, 0x81: index 0 is the
    // open packet and index 1 the status request.
    EXPECT_EQ(packets[1].payload, (std::vector<BYTE>{0x81, 0}));
}

TEST_F(Status, UnknownTypesSendNothing)
{
    // 0 is refused here although the export takes it for the 'S' block. 0x153 has the low byte
    // 0x53, the code of 'S', so it would slip through if the type were cut to a byte before the
    // check.
    for (DWORD type : {0u, 1u, 6u, 0x80u, 0x153u})
        EXPECT_EQ(dev_RequestStatus(context, type), HCMD_FAILED) << type;
    EXPECT_EQ(Letters(), "");
}

// The reply to the open packet is itself the 'J' block, so opening and closing a session is enough
// and no status request goes out.
TEST_F(Status, JRequestOutsideASessionIsAnsweredByTheOpenReply)
{
    context->jBlock[5] = 0xAA;
    EXPECT_EQ(dev_RequestStatus(context, DEV_STATUS_J), 1u);
    EXPECT_EQ(Letters(), "@A");
    EXPECT_EQ(context->jBlock[0], 'J');
    EXPECT_EQ(context->jBlock[5], 0);
    EXPECT_EQ(ViolationText(), "");
}

TEST_F(Status, ShortRepliesAreZeroFilledOrRefused)
{
    struct Case {
        const char *name;
        DWORD type;
        // Each least length is pinned from both sides where it can be: 40 bytes of 'S' pass and 39
        // do not, 9 bytes of 0x81 pass and 8 do not.
        DWORD shortTo;   // bytes the read delivers
        // How many reads in a row are cut short. One leaves the second try whole; three use up all
        // the tries.
        DWORD shortReads;
        DWORD answer;
        // The wait grows by 30 ms a try: 30 when the first is kept, 30 + 60 = 90 for the second,
        // 30 + 60 + 90 = 180 when all three fail.
        DWORD ms;        // from the open packet's reply on
        const char *letters;
    };
    const Case cases[] = {
        {"'S' at its least length is kept", DEV_STATUS_S, 40, 1, 1, 30, "`A"},
        {"'S' one byte short, then whole", DEV_STATUS_S, 39, 1, 1, 30 + 60, "``A"},
        {"'S' short three times fails", DEV_STATUS_S, 39, 3, HCMD_FAILED, 30 + 60 + 90, "```A"},
        {"0x81 at its least length", DEV_STATUS_X81, 9, 1, 1, 30, "`A"},
        {"0x81 one byte short", DEV_STATUS_X81, 8, 3, HCMD_FAILED, 180, "```A"},
        {"type 2 one byte short", 2, 15, 3, HCMD_FAILED, 180, "```A"},
        {"type 4 of one byte", 4, 1, 1, 1, 30, "`A"},
    };
    for (const Case &c : cases) {
        std::memset(context->sBlock, 0xAA, sizeof(context->sBlock));
        std::memset(context->x81Block, 0xAA, sizeof(context->x81Block));
        std::memset(context->type2Block, 0xAA, sizeof(context->type2Block));
        std::memset(context->type4Block, 0xAA, sizeof(context->type4Block));
        ClearPackets();
        // The first read is the open packet's reply.
        Fault(SIM_FAULT_READ_SHORT, 1, c.shortReads, c.shortTo);
        const ULONGLONG start = plt_NowFileTime();
        EXPECT_EQ(dev_RequestStatus(context, c.type), c.answer) << c.name;
        // The extra 30 ms is the wait for the open packet's reply, which the case's own figure
        // leaves out.
        EXPECT_EQ(MsSince(start), 30u + c.ms) << c.name;
        EXPECT_EQ(Letters(), std::string("@") + c.letters) << c.name;
        const Kept *kept = NULL;
        for (const Kept &k : kKept)
            if (k.type == c.type)
                kept = &k;
        const BYTE *block = (const BYTE *)context + kept->offset;
        if (c.answer == 1) {
            EXPECT_EQ(block[0], (BYTE)c.type) << c.name;
            // Bytes the short read did not deliver must be zero and not the 0xAA of before; for
            // type 4 cut to one byte that is everything from byte 1 on.
            for (DWORD i = c.shortTo; i < kept->size; ++i)
                ASSERT_EQ(block[i], 0) << c.name << ": byte " << i << " left from before";
        } else {
            EXPECT_EQ(block[0], 0xAA) << c.name << ": a refused reply is not kept";
        }
        // The lock is taken last in the loop body, so it is released before the next round calls
        // the simulator again. Clearing the faults keeps one case from reaching into the next.
        std::lock_guard<std::mutex> hold(printer->lock);
        printer->faults.clear();
        printer->faultBase.clear();
    }
    EXPECT_EQ(ViolationText(), "");
}

TEST_F(Status, RetryRules)
{
    // A reply of another type: three tries 30, 60, 90 ms apart, then failure.
    Fault(SIM_FAULT_WRONG_REPLY, 1, 3, 'X');
    ULONGLONG start = plt_NowFileTime();
    EXPECT_EQ(dev_RequestStatus(context, 2), HCMD_FAILED);
    // 30 ms for the open reply and 180 ms for the three tries, 210 ms in all.
    EXPECT_EQ(MsSince(start), 30u + 30 + 60 + 90);
    EXPECT_EQ(Letters(), "@```A") << "the session is closed after the failure";

    // Twice wrong, then right: the third try is kept.
    ClearPackets();
    Fault(SIM_FAULT_WRONG_REPLY, 1, 2, 'X');
    EXPECT_EQ(dev_RequestStatus(context, DEV_STATUS_S), 1u);
    EXPECT_EQ(Letters(), "@```A");

    // A 'J' request inside a session with a reply of another type fails at once.
    ClearPackets();
    {
        // The session is opened by hand, past the module, and the open reply is read off so that
        // the 'S' reply is the next thing a read finds.
        BYTE packet[DEV_PACKET_MAX];
        DWORD written = 0;
        DWORD n = dev_BuildOpen(context, packet);
        sim_Write(printer, packet, n, &written);
        BYTE reply[64];
        DWORD got = 0;
        sim_Read(printer, reply, sizeof(reply), &got);
        n = dev_BuildStatusRequest(context, packet, 0);
        sim_Write(printer, packet, n, &written);  // its 'S' reply waits
    }
    // This flag is what the module goes by: while it is set, a request sends neither the open nor
    // the close packet.
    context->sessionOpen = 1;
    DWORD reads = printer->readCalls;
    EXPECT_EQ(dev_RequestStatus(context, DEV_STATUS_J), HCMD_FAILED);
    // Exactly one read shows that a wrong reply to a 'J' request is not retried, unlike the status
    // requests above.
    EXPECT_EQ(printer->readCalls, reads + 1);
    EXPECT_EQ(Letters(), "@`") << "nothing sent for a 'J' request in a session";

    // Inside a session no open or close packets.
    ClearPackets();
    EXPECT_EQ(dev_RequestStatus(context, DEV_STATUS_S), 1u);
    EXPECT_EQ(Letters(), "`");
    // The test set the flag, so the test takes it back; a request leaves a session it did not open
    // as it is.
    context->sessionOpen = 0;
    EXPECT_EQ(ViolationText(), "");
}

TEST_F(Status, DeviceFailuresCloseTheSessionTheyOpened)
{
    struct Case {
        const char *name;
        SimFault fault;
        // The close packet follows once the open packet has gone out, even if its reply was lost
        // or wrong; with no open packet written there is nothing to close. The single ` in the
        // last case shows that a failed read is not tried again, while a short or wrong reply is.
        const char *letters;
    };
    // The second number picks the call struck, counted from 0, and the third how many in a row.
    // Writes are open, status request, close; reads are open reply, status reply.
    const Case cases[] = {
        {"open packet not written", {SIM_FAULT_WRITE_FAIL, 0, 1, 0, 0}, ""},
        {"open packet stalls", {SIM_FAULT_WRITE_SHORT, 0, 20, 0, 0}, ""},
        {"open reply lost", {SIM_FAULT_READ_FAIL, 0, 1, 0, 0}, "@A"},
        {"open reply of another type", {SIM_FAULT_WRONG_REPLY, 0, 1, 'S', 0}, "@A"},
        {"status request not written", {SIM_FAULT_WRITE_FAIL, 1, 1, 0, 0}, "@A"},
        {"status reply lost", {SIM_FAULT_READ_FAIL, 1, 1, 0, 0}, "@`A"},
    };
    for (const Case &c : cases) {
        ClearPackets();
        sim_AddFault(printer, c.fault);
        EXPECT_EQ(dev_RequestStatus(context, DEV_STATUS_S), HCMD_FAILED) << c.name;
        EXPECT_EQ(Letters(), c.letters) << c.name;
        std::lock_guard<std::mutex> hold(printer->lock);
        printer->faults.clear();
        printer->faultBase.clear();
        printer->incoming.clear();  // what was left of a half-written packet
        printer->sessionOpen = FALSE;
        printer->replies.clear();
        printer->violations.clear();  // a packet that failed leaves a gap in the sequence
    }
    // A packet taken a few bytes a call goes out whole all the same.
    ClearPackets();
    // Six writes take 2 bytes each, so the sender must go on from where each call stopped.
    // Progress is what counts: the stalled case above takes 0 bytes a call and fails.
    Fault(SIM_FAULT_WRITE_SHORT, 0, 6, 2);
    EXPECT_EQ(dev_RequestStatus(context, DEV_STATUS_S), 1u);
    EXPECT_EQ(Letters(), "@`A");
    EXPECT_EQ(ViolationText(), "");
    // The close packet itself failing fails the exchange.
    ClearPackets();
    // Write 2 is the close packet. The status reply has already come by then, yet the caller still
    // gets a failure.
    Fault(SIM_FAULT_WRITE_FAIL, 2, 1);
    EXPECT_EQ(dev_RequestStatus(context, DEV_STATUS_S), HCMD_FAILED);
    EXPECT_EQ(Letters(), "@`");
}

TEST_F(Status, CancelSubStateSetsTheCancelFlag)
{
    Fault(SIM_FAULT_CANCEL, 0, 1);
    EXPECT_EQ(dev_RequestStatus(context, DEV_STATUS_S), 1u);
    EXPECT_EQ(context->sBlock[DEV_S_SUBSTATE], DEV_S_SUBSTATE_CANCEL);
    EXPECT_EQ(context->cancel, 1);
    // Cleared by hand, because the second request must show that a reply without the sub-state
    // does not raise the flag again.
    context->cancel = 0;
    EXPECT_EQ(dev_RequestStatus(context, DEV_STATUS_S), 1u);
    EXPECT_EQ(context->cancel, 0);
}

TEST_F(Status, NothingIsSentInFlashMode)
{
    context->flashMode = 1;
    EXPECT_EQ(dev_RequestStatus(context, DEV_STATUS_S), HCMD_FAILED);
    EXPECT_EQ(Letters(), "");
    // A refused request must not leave the device claimed.
    EXPECT_EQ(context->deviceClaims, 0);
}

// Through the export and the worker thread of a handle.
class StatusExport : public SimFixture {};

TEST_F(StatusExport, PrinterStatusThroughTheWorker)
{
    HANDLE handle = NULL;
    ASSERT_TRUE(PYX_Open(printer, sim_Write, sim_Read, &handle));
    // Larger than the longest answer, 258 bytes, so there is a filler byte to check behind every
    // copy.
    BYTE buffer[300];
    // A value no case expects, so a count the call never wrote shows up; a refused request must
    // set it to 0.
    DWORD got = 0xdeadbeef;
    struct Case {
        DWORD type;
        DWORD length;
        BOOL ok;
        DWORD got;
    };
    // The count is the smaller of the block's size and the caller's length: 'S' gives 44 for 300
    // and 10 for 10, and 0x81 (129) gives 20 for 21. 74 is the code of 'J', which the export
    // refuses.
    const Case cases[] = {{0, sizeof(buffer), TRUE, 44}, {0, 10, TRUE, 10},    {2, 16, TRUE, 16},
                          {4, sizeof(buffer), TRUE, 258}, {129, 21, TRUE, 20}, {1, 20, FALSE, 0},
                          {74, 20, FALSE, 0}};
    for (const Case &c : cases) {
        std::memset(buffer, 0xEE, sizeof(buffer));
        got = 0xdeadbeef;
        EXPECT_EQ(PYX_GetPrinterStatus(handle, c.type, buffer, c.length, &got), c.ok) << c.type;
        EXPECT_EQ(got, c.got) << c.type;
        if (c.ok) {
            EXPECT_EQ(buffer[0], c.type == 0 ? 'S' : c.type);
            EXPECT_EQ(buffer[c.got], 0xEE) << c.type << ": nothing past the copy";
        }
    }
    // A device in use fails the request.
    Fault(SIM_FAULT_BUSY, 0, 1);
    // The fault strikes once, so the same request right after it must succeed: a busy device does
    // not spoil the handle.
    EXPECT_FALSE(PYX_GetPrinterStatus(handle, 0, buffer, 44, &got));
    EXPECT_TRUE(PYX_GetPrinterStatus(handle, 0, buffer, 44, &got));
    // Closed before the violations are read, so that packets sent up to the close are judged too.
    EXPECT_TRUE(PYX_Close(handle));
    EXPECT_EQ(ViolationText(), "");
}

} // namespace
