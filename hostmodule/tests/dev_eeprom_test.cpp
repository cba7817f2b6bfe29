// EEPROM access against the simulated printer: writes and reads outside a
// session (with a session of their own) and inside a job's session, the
// 32-byte read chunks, address wrap, and every failing exchange.
#include "dev_sim_testing.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using simtest::SimFixture;
using Bytes = std::vector<BYTE>;

// Most tests call the worker's EEPROM steps directly on the fixture's context, so parameters and
// session state are set by hand. The tests that go through PYX_Open get a second context with its
// own worker thread on the same printer, which is why the helpers take the printer's lock.
class Eeprom : public SimFixture {
protected:
    // Sets the command parameters as PYX_EEPROMCommand stores them.
    void Params(void *buffer, DWORD address, DWORD count)
    {
        context->cmdBuffer = buffer;
        context->cmdValue = address;
        context->cmdCount = count;
    }
    BYTE Cell(DWORD address)
    {
        std::lock_guard<std::mutex> hold(printer->lock);
        return printer->eeprom[address];
    }
    // Fills the simulated memory directly, so no packets show up in Letters(). Addresses past the
    // end wrap to 0.
    void SetCells(DWORD address, const Bytes &bytes)
    {
        std::lock_guard<std::mutex> hold(printer->lock);
        for (size_t i = 0; i < bytes.size(); ++i)
            printer->eeprom[(address + i) % SIM_EEPROM_SIZE] = bytes[i];
    }
    // Clears what a failed exchange can leave behind: a reply nobody read, or a session still open
    // because its close packet never arrived. Either would upset the next case. The packet record
    // stays, so callers also need ClearPackets().
    void ResetFaults()
    {
        std::lock_guard<std::mutex> hold(printer->lock);
        printer->faults.clear();
        printer->faultBase.clear();
        printer->replies.clear();
        printer->sessionOpen = FALSE;
        printer->violations.clear();
    }
};

TEST_F(Eeprom, WriteOutsideASessionWrapsTheAddress)
{
    BYTE data[3] = {0x11, 0x22, 0x33};
    // 0x1FFFF is cut to 0xFFFF, and the next two bytes go to 0x0000 and 0x0001. Each byte travels
    // in its own 'i' packet: address low byte first, then a count of 1, then the data.
    Params(data, 0x1FFFF, 3);  // the low 16 bits are the address
    EXPECT_EQ(dev_EepromWrite(context), 1u);
    EXPECT_EQ(Letters(), "@iiiA") << "the open packet's reply is read before the writes";
    std::vector<SimPacket> packets = Packets();
    EXPECT_EQ(packets[1].payload, (Bytes{0xFF, 0xFF, 1, 0x11}));
    EXPECT_EQ(packets[2].payload, (Bytes{0x00, 0x00, 1, 0x22}));
    EXPECT_EQ(packets[3].payload, (Bytes{0x01, 0x00, 1, 0x33}));
    EXPECT_EQ(Cell(0xFFFF), 0x11);
    EXPECT_EQ(Cell(0x0000), 0x22);
    EXPECT_EQ(Cell(0x0001), 0x33);
    EXPECT_EQ(ViolationText(), "");
}

TEST_F(Eeprom, ReadOf70BytesTakesThreeChunks)
{
    Bytes cells(70);
    // The multiplier is odd, so all 70 values differ and a swapped or repeated chunk would show in
    // the comparison.
    for (size_t i = 0; i < cells.size(); ++i)
        cells[i] = (BYTE)(i * 7 + 1);
    SetCells(0x100, cells);
    BYTE buffer[72];
    std::memset(buffer, 0xEE, sizeof(buffer));
    Params(buffer, 0x100, 70);
    const ULONGLONG start = plt_NowFileTime();
    EXPECT_EQ(dev_EepromRead(context), 1u);
    // 330 ms in all: 30 once, plus 100 for each of the three chunks. The match is exact, so an
    // extra wait anywhere in the read fails the test.
    EXPECT_EQ(MsSince(start), 30u + 3 * 100);
    EXPECT_EQ(Letters(), "@jjjA");
    std::vector<SimPacket> packets = Packets();
    // 70 splits into 32 + 32 + 6, at addresses 0x100, 0x120 and 0x140.
    EXPECT_EQ(packets[1].payload, (Bytes{0x00, 0x01, 32}));
    EXPECT_EQ(packets[2].payload, (Bytes{0x20, 0x01, 32}));
    EXPECT_EQ(packets[3].payload, (Bytes{0x40, 0x01, 6}));
    EXPECT_EQ(Bytes(buffer, buffer + 70), cells);
    EXPECT_EQ(buffer[70], 0xEE) << "nothing past the count";
    EXPECT_EQ(ViolationText(), "");
}

TEST_F(Eeprom, WriteThenReadBackThroughTheExport)
{
    HANDLE handle = NULL;
    ASSERT_TRUE(PYX_Open(printer, sim_Write, sim_Read, &handle));
    Bytes data(40);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = (BYTE)(0xA0 ^ i);
    // Sixteen of the 40 bytes fit at 0xFFF0 to 0xFFFF; the other 24 wrap to 0x0000 to 0x0017.
    EXPECT_TRUE(PYX_EEPROMCommand(handle, 1, data.data(), 0xFFF0, (DWORD)data.size()));
    BYTE back[40] = {};
    EXPECT_TRUE(PYX_EEPROMCommand(handle, 2, back, 0xFFF0, sizeof(back)));
    EXPECT_EQ(Bytes(back, back + 40), data);
    EXPECT_TRUE(PYX_EEPROMCommand(handle, 0, NULL, 0, 0));
    EXPECT_TRUE(PYX_Close(handle));
    {
        std::lock_guard<std::mutex> hold(printer->lock);
        EXPECT_EQ(printer->eepromCommands, 1u);
    }
    // Three calls make three sessions: 40 single-byte writes, a read in two chunks (32 + 8), and
    // the command. PYX_Close has waited for the worker by now, so the record is complete.
    EXPECT_EQ(Letters(), "@" + std::string(40, 'i') + "A@jjA@hA");
    EXPECT_EQ(ViolationText(), "");
}

TEST_F(Eeprom, InsideASessionUsesItAsItIs)
{
    // A job's session: opened here as the worker opens it.
    BOOL sent = FALSE;
    ASSERT_EQ(dev_OpenSession(context, 30, DEV_REPLY_MAX, &sent, NULL), 1u);
    // The open call alone is not enough here: this flag has to be set for the steps to use the
    // running session instead of opening their own.
    context->sessionOpen = 1;
    SetCells(0x10, {1, 2, 3});
    BYTE buffer[3] = {};
    Params(buffer, 0x10, 3);
    EXPECT_EQ(dev_EepromRead(context), 1u);
    BYTE data[2] = {9, 8};
    Params(data, 0x20, 2);
    EXPECT_EQ(dev_EepromWrite(context), 1u);
    EXPECT_EQ(dev_EepromCommand(context), 1u);
    EXPECT_EQ(Letters(), "@jiih") << "no open or close packets of their own";
    EXPECT_EQ(Bytes(buffer, buffer + 3), (Bytes{1, 2, 3}));
    EXPECT_EQ(Cell(0x21), 8);
    EXPECT_EQ(ViolationText(), "") << "sequence numbers run on in the session";
    context->sessionOpen = 0;
}

TEST_F(Eeprom, FailuresAnswerFailedAndCloseTheSession)
{
    SetCells(0, Bytes(64, 0x5A));
    struct Case {
        const char *name;
        DWORD step;  // 0 command, 1 write, 2 read
        SimFault fault;
        const char *letters;
    };
    // The first number in a fault is the zero-based write or read it starts at, the second how
    // many times it strikes. For the four-byte write, write 0 is '@', 1 to 4 are the data and 5 is
    // the close, so a fault at 2 leaves "@iA".
    const Case cases[] = {
        {"command: no open reply", 0, {SIM_FAULT_READ_FAIL, 0, 1, 0, 0}, "@A"},
        {"command: open reply not 'J'", 0, {SIM_FAULT_WRONG_REPLY, 0, 1, 'E', 0}, "@A"},
        {"command: packet not written", 0, {SIM_FAULT_WRITE_FAIL, 1, 1, 0, 0}, "@A"},
        {"write: no open reply", 1, {SIM_FAULT_READ_EMPTY, 0, 20, 0, 0}, "@A"},
        {"write: second byte not written", 1, {SIM_FAULT_WRITE_FAIL, 2, 1, 0, 0}, "@iA"},
        {"write: close not written", 1, {SIM_FAULT_WRITE_FAIL, 5, 1, 0, 0}, "@iiii"},
        {"read: reply short", 2, {SIM_FAULT_READ_SHORT, 2, 1, 37, 0}, "@jjA"},
        {"read: reply not 'E'", 2, {SIM_FAULT_WRONG_REPLY, 1, 1, 'S', 0}, "@jA"},
        {"read: reply lost", 2, {SIM_FAULT_READ_FAIL, 1, 1, 0, 0}, "@jA"},
    };
    for (const Case &c : cases) {
        ResetFaults();
        ClearPackets();
        sim_AddFault(printer, c.fault);
        BYTE buffer[64];
        std::memset(buffer, 0xEE, sizeof(buffer));
        // 64 bytes make the read take two chunks, so a fault can hit the second after the first
        // has succeeded.
        Params(buffer, 0, c.step == 2 ? 64 : 4);
        const DWORD answer = c.step == 0   ? dev_EepromCommand(context)
                             : c.step == 1 ? dev_EepromWrite(context)
                                           : dev_EepromRead(context);
        EXPECT_EQ(answer, HCMD_FAILED) << c.name;
        EXPECT_EQ(Letters(), c.letters) << c.name;
        EXPECT_EQ(context->deviceClaims, 0) << c.name << ": the device is given back";
    }
    // No buffer for a count: nothing is sent.
    ResetFaults();
    ClearPackets();
    Params(NULL, 0, 4);
    EXPECT_EQ(dev_EepromWrite(context), HCMD_FAILED);
    EXPECT_EQ(dev_EepromRead(context), HCMD_FAILED);
    EXPECT_EQ(Letters(), "");
    // In flash mode the worker sends nothing.
    BYTE buffer[4];
    Params(buffer, 0, 4);
    context->flashMode = 2;
    EXPECT_EQ(dev_EepromCommand(context), HCMD_FAILED);
    EXPECT_EQ(dev_EepromWrite(context), HCMD_FAILED);
    EXPECT_EQ(dev_EepromRead(context), HCMD_FAILED);
    EXPECT_EQ(Letters(), "");
    context->flashMode = 0;
}

TEST_F(Eeprom, FailedStepMakesTheExportAnswerFalse)
{
    HANDLE handle = NULL;
    ASSERT_TRUE(PYX_Open(printer, sim_Write, sim_Read, &handle));
    BYTE buffer[8] = {};
    // Read 0 is the open reply, so this cuts short the reply to the only chunk. The fault strikes
    // once, and the same call then succeeds, showing that a failed step leaves the handle usable.
    Fault(SIM_FAULT_READ_SHORT, 1, 1, 10);
    EXPECT_FALSE(PYX_EEPROMCommand(handle, 2, buffer, 0, 8));
    EXPECT_TRUE(PYX_EEPROMCommand(handle, 2, buffer, 0, 8));
    EXPECT_TRUE(PYX_Close(handle));
}

} // namespace
