// Device packets: golden bytes of every builder written by hand from the packet
// table, the sequence numbers, the page setup taken from a page slot, and the
// simulated printer's checks of framing, checksum, sequence and payload size.
#include "dev_sim_testing.h"
#include "pls_compress.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using simtest::SimFixture;
using Bytes = std::vector<BYTE>;

// Inside this class the name Packets means the class itself and hides the SimFixture method
// Packets(), so tests here use Letters() or read the printer directly.
class Packets : public SimFixture {};

// The bytes a builder wrote.
Bytes Built(const BYTE *out, DWORD length) { return Bytes(out, out + length); }

// All rows share one context, and the open packet in the first row sets the sequence to 0. Byte 2
// of each expected packet is therefore the row's position, from 0 to 15, and adding, removing or
// moving a row changes the numbers after it.
TEST_F(Packets, EveryBuilderMatchesItsGoldenBytes)
{
    // Each copied byte gets its own value, so a shifted or swapped field shows up. Slot byte 14
    // becomes 0x1E and byte 31 becomes 0x2F, which are the ends of the run in the page setup row.
    BYTE slot[56] = {};
    for (int i = 14; i <= 33; ++i)
        slot[i] = (BYTE)(0x10 + i);  // bytes 14..31 copied, 32 duplex mark, 33 media
    slot[34] = 3;                    // copies
    struct Case {
        const char *name;
        // The builders run when the loop calls them, not when the table is made, so the sequence
        // numbers follow the order of the loop.
        std::function<DWORD(BYTE *)> build;
        Bytes expected;  // without the checksum, which is checked on its own
    };
    // Byte 5 is 0xFF minus the letter ('P' is 0x50, giving 0xAF), and bytes 3 and 4 hold the
    // payload size, low byte first. Numbers in the payload are low byte first too: 301 is 0x012D
    // and appears as 2D 01. An eeprom read of 33 bytes is cut to 32. The page setup payload is 2 +
    // 18 + 1 + 3 = 24 bytes, and its last byte is the builder's argument.
    const Case cases[] = {
        {"open", [&](BYTE *o) { return dev_BuildOpen(context, o); }, {0x1B, '@', 0, 2, 0, 0xBF, 0xA2, 0x20}},
        {"close", [&](BYTE *o) { return dev_BuildClose(context, o); }, {0x1B, 'A', 1, 1, 0, 0xBE, 0}},
        {"B", [&](BYTE *o) { return dev_BuildB(context, o); }, {0x1B, 'B', 2, 2, 0, 0xBD, 0xA2, 0x01}},
        {"job", [&](BYTE *o) { return dev_BuildJob(context, o); },
         {0x1B, 'P', 3, 8, 0, 0xAF, 1, 0, 0, 0, 3, 0, 0, 0}},
        {"page setup", [&](BYTE *o) { return dev_BuildPageSetup(context, o, slot, 2); },
         {0x1B, 'Q', 4, 24, 0, 0xAE, 0x81, 3, 0x1E, 0x1F, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26, 0x27, 0x28,
          0x29, 0x2A, 0x2B, 0x2C, 0x2D, 0x2E, 0x2F, 0, 0x30, 0x31, 2}},
        {"data", [&](BYTE *o) { return dev_BuildData(context, o, 0x01020304); },
         {0x1B, 'R', 5, 8, 0, 0xAD, 4, 3, 2, 1, 0, 0, 0, 0}},
        {"S", [&](BYTE *o) { return dev_BuildS(context, o); }, {0x1B, 'S', 6, 1, 0, 0xAC, 0}},
        {"T", [&](BYTE *o) { return dev_BuildT(context, o); }, {0x1B, 'T', 7, 1, 0, 0xAB, 0}},
        {"U", [&](BYTE *o) { return dev_BuildU(context, o); }, {0x1B, 'U', 8, 1, 0, 0xAA, 0}},
        {"status 0x81", [&](BYTE *o) { return dev_BuildStatusRequest(context, o, 0x81); },
         {0x1B, '`', 9, 2, 0, 0x9F, 0x81, 0}},
        {"eeprom command", [&](BYTE *o) { return dev_BuildEepromCommand(context, o); },
         {0x1B, 'h', 10, 1, 0, 0x97, 0}},
        {"eeprom write", [&](BYTE *o) { return dev_BuildEepromWrite(context, o, 0x1234, 0xAB); },
         {0x1B, 'i', 11, 4, 0, 0x96, 0x34, 0x12, 1, 0xAB}},
        {"eeprom read", [&](BYTE *o) { return dev_BuildEepromRead(context, o, 0xFFFE, 32); },
         {0x1B, 'j', 12, 3, 0, 0x95, 0xFE, 0xFF, 32}},
        {"eeprom read over 32", [&](BYTE *o) { return dev_BuildEepromRead(context, o, 0, 33); },
         {0x1B, 'j', 13, 3, 0, 0x95, 0, 0, 32}},
        {"download header", [&](BYTE *o) { return dev_BuildDownloadHeader(context, o, 301, 0xA1B2C3D4); },
         {0x1B, 'p', 14, 12, 0, 0x8F, 0x40, 0xA2, 0x2D, 0x01, 0, 0, 0xD4, 0xC3, 0xB2, 0xA1, 0, 0}},
        {"download commit", [&](BYTE *o) { return dev_BuildDownloadCommit(context, o, 0x20400, 300); },
         {0x1B, 's', 15, 10, 0, 0x8C, 0x00, 0x04, 0x02, 0x00, 0x2C, 0x01, 0, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        // The spare bytes keep out[length] inside the array even for a packet of the greatest
        // size, and the 0xEE fill makes a write past the end visible.
        BYTE out[DEV_PACKET_MAX + 8];
        std::memset(out, 0xEE, sizeof(out));
        const DWORD length = c.build(out);
        // The extra byte is the checksum. This check must stop the test, because the lines below
        // use length as an index.
        ASSERT_EQ(length, c.expected.size() + 1) << c.name;
        EXPECT_EQ(Built(out, length - 1), c.expected) << c.name;
        EXPECT_EQ(out[length - 1], dev_PacketChecksum(out, length - 1)) << c.name;
        EXPECT_EQ(out[length], 0xEE) << c.name << ": nothing written past the packet";
    }
}

TEST_F(Packets, OpenPacketIsExactlyTheKnownNineBytes)
{
    BYTE out[DEV_PACKET_MAX];
    // Starting from 77 shows that the open packet ignores the old number. Afterwards the field is
    // 0, the number just sent, so it holds the last number used and not the next one.
    context->sequence = 77;
    ASSERT_EQ(dev_BuildOpen(context, out), 9u);
    EXPECT_EQ(Built(out, 9), (Bytes{0x1B, 0x40, 0x00, 0x02, 0x00, 0xBF, 0xA2, 0x20, 0xDE}));
    EXPECT_EQ(context->sequence, 0);
}

TEST_F(Packets, ChecksumIsTheLowByteOfTheSum)
{
    // 0xFF + 0xFF + 0x03 is 0x201, of which 0x01 is kept. An empty range gives 0.
    const BYTE bytes[] = {0xFF, 0xFF, 0x03};
    EXPECT_EQ(dev_PacketChecksum(bytes, 3), 0x01);
    EXPECT_EQ(dev_PacketChecksum(bytes, 0), 0x00);
    EXPECT_EQ(dev_PacketChecksum(bytes, 1), 0xFF);
}

TEST_F(Packets, SequenceRestartsAtOpenAndWrapsAfter256)
{
    BYTE out[DEV_PACKET_MAX];
    dev_BuildOpen(context, out);
    dev_BuildS(context, out);
    EXPECT_EQ(out[2], 1) << "the first packet after the open carries 1";
    // These 255 packets carry 2 to 255 and then 0. The number wraps as a byte and does not skip 0,
    // although the open packet uses it too.
    for (int i = 2; i <= 256; ++i)
        dev_BuildT(context, out);
    EXPECT_EQ(out[2], 0) << "the 256th packet after the open carries 0 again";
    dev_BuildU(context, out);
    EXPECT_EQ(out[2], 1);
    dev_BuildOpen(context, out);
    EXPECT_EQ(out[2], 0);
}

// One copy gives kind 0x80 and two or more give 0x81; 255 is the most the slot's single byte can
// hold. The count itself is passed on unchanged in the next byte.
TEST_F(Packets, PageSetupKindMarksSeveralCopies)
{
    BYTE slot[56] = {};
    BYTE out[DEV_PACKET_MAX];
    struct Case {
        BYTE copies;
        BYTE kind;
    };
    for (const Case &c : {Case{1, 0x80}, Case{2, 0x81}, Case{255, 0x81}}) {
        slot[34] = c.copies;
        dev_BuildPageSetup(context, out, slot, 0);
        EXPECT_EQ(out[6], c.kind) << (int)c.copies;
        EXPECT_EQ(out[7], c.copies);
    }
}

// Sends built packets to the printer, one write each.
void SendAll(HostContext *context, const std::vector<Bytes> &packets)
{
    // The bytes go straight to the simulated printer, so damaged packets reach it as they are. A
    // write of bad bytes still has to succeed and count in full: damage is reported as a
    // violation, not as a failed write.
    for (const Bytes &p : packets) {
        DWORD written = 0;
        EXPECT_TRUE(sim_Write(context->user, p.data(), (DWORD)p.size(), &written));
        EXPECT_EQ(written, p.size());
    }
}

// One packet built by a builder.
Bytes Packet(HostContext *context, DWORD (*build)(HostContext *, BYTE *))
{
    // Building takes the next sequence number from the context, so packets have to be sent in the
    // order they were built.
    BYTE out[DEV_PACKET_MAX];
    return Built(out, build(context, out));
}

TEST_F(Packets, PrinterTakesWellFormedPacketsWithoutViolation)
{
    BYTE slot[56] = {};
    slot[16] = 64;  // width 64 dots
    slot[20] = 2;   // two lines
    slot[34] = 1;
    BYTE out[DEV_PACKET_MAX];
    // A braced list is evaluated from left to right, so the open packet is built first and gets 0,
    // and the job packet gets 1.
    std::vector<Bytes> packets = {Packet(context, dev_BuildOpen), Packet(context, dev_BuildJob)};
    // Built copies the bytes, so the same buffer can serve the next packet.
    packets.push_back(Built(out, dev_BuildPageSetup(context, out, slot, 0)));
    // The data packet only announces 5 bytes. They follow raw, with no header, checksum or
    // sequence number, so the 'U' packet after them simply carries the next number.
    packets.push_back(Built(out, dev_BuildData(context, out, 5)));
    packets.push_back(Bytes{1, 2, 3, 4, 5});
    packets.push_back(Packet(context, dev_BuildU));
    packets.push_back(Packet(context, dev_BuildClose));
    // Bytes split at odd places arrive whole all the same.
    Bytes all;
    for (const Bytes &p : packets)
        all.insert(all.end(), p.begin(), p.end());
    // The 91 bytes go out in 31 writes, the last of a single byte. Headers, checksums and the raw
    // data all get split, so the printer has to keep its place in a packet from one write to the
    // next.
    for (size_t at = 0; at < all.size(); at += 3) {
        DWORD written = 0;
        const DWORD n = (DWORD)std::min<size_t>(3, all.size() - at);
        ASSERT_TRUE(sim_Write(printer, all.data() + at, n, &written));
    }
    EXPECT_EQ(ViolationText(), "");
    EXPECT_EQ(Letters(), "@PQRUA");
    // The lock is taken only after Letters(), which locks the same mutex itself; a std::mutex must
    // not be locked twice by one thread.
    std::lock_guard<std::mutex> hold(printer->lock);
    // The page is still in memory because no status was requested, and the printer prints one
    // image for each such reply.
    ASSERT_EQ(printer->memory.size(), 1u);
    EXPECT_EQ(printer->memory[0].data, (Bytes{1, 2, 3, 4, 5}));
    EXPECT_EQ(printer->memory[0].width, 64u);
    EXPECT_EQ(printer->memory[0].height, 2u);
    EXPECT_EQ(printer->replies.size(), 1u) << "the open packet's reply, unread";
}

TEST_F(Packets, PrinterNotesEachKindOfDamage)
{
    struct Case {
        const char *name;
        std::function<Bytes(HostContext *)> make;
        const char *violation;
    };
    // The packet is passed by value and the checksum is left alone, so a caller that wants only
    // one kind of damage has to compute it again.
    auto damaged = [](Bytes p, size_t at, BYTE value) {
        p[at] = value;
        return p;
    };
    // A packet with a payload of the wrong size but its framing whole.
    auto resized = [](HostContext *c, BYTE letter, WORD n) {
        // The size is written as a single byte with a high byte of 0, so n must stay below 256.
        // The sequence number and checksum are made right, which leaves the size or the letter as
        // the only thing to object to.
        Bytes p = {0x1B, letter, (BYTE)(c->sequence + 1), (BYTE)n, 0, (BYTE)(0xFF - letter)};
        p.resize(6 + n, 0);
        p.push_back(dev_PacketChecksum(p.data(), (DWORD)p.size()));
        c->sequence++;
        return p;
    };
    // Each text needs to be only a part of the first violation noted; later ones are not compared.
    // The sequence row makes 'U' carry 6 where 1 is due, because the open packet carried 0.
    const Case cases[] = {
        {"checksum",
         [&](HostContext *c) {
             // Flipping one bit gives a wrong checksum whatever the right value was.
             Bytes p = Packet(c, dev_BuildS);
             return p.empty() ? p : damaged(p, p.size() - 1, (BYTE)(p[p.size() - 1] ^ 1));
         },
         "'S' packet: bad checksum"},
        {"complement", [&](HostContext *c) { return damaged(Packet(c, dev_BuildT), 5, 0x00); }, "letter complement"},
        {"sequence", [&](HostContext *c) { c->sequence += 5; return Packet(c, dev_BuildU); }, "sequence"},
        {"payload size", [&](HostContext *c) { return resized(c, 'Q', 23); }, "payload of 23 bytes, expected 24"},
        {"unknown letter", [&](HostContext *c) { return resized(c, 'Z', 1); }, "unknown packet letter"},
        {"stray byte", [&](HostContext *c) { return Bytes{0x55}; }, "stray byte 55"},
        {"open not at 0",
         [&](HostContext *c) {
             // The sequence byte is changed first and the checksum computed after it, over all
             // bytes but the last, so the printer gets as far as the number.
             Bytes p = damaged(Packet(c, dev_BuildOpen), 2, 1);
             p.back() = dev_PacketChecksum(p.data(), (DWORD)p.size() - 1);
             return p;
         },
         "'@' packet carries sequence 1"},
    };
    for (const Case &c : cases) {
        {
            // Unread replies have to go before the next open packet, which would otherwise add a
            // violation of its own ahead of the one looked for.
            std::lock_guard<std::mutex> hold(printer->lock);
            printer->violations.clear();
            printer->replies.clear();
        }
        SendAll(context, {Packet(context, dev_BuildOpen)});
        {
            // The open packet just sent has left a reply. It is dropped because one of the cases
            // sends a second open packet.
            std::lock_guard<std::mutex> hold(printer->lock);
            printer->replies.clear();
        }
        // The damaged packet is built before the good one, since both draw their numbers from the
        // same context.
        Bytes bad = c.make(context);
        // A good packet after the damage is taken again (the printer resynchronises).
        Bytes good = Packet(context, dev_BuildClose);
        if (std::string(c.name) == "checksum" || std::string(c.name) == "complement")
            context->sequence--, good = Packet(context, dev_BuildClose);
        SendAll(context, {bad, good});
        std::vector<std::string> violations = sim_Violations(printer);
        // The test must stop here on an empty list, as the next line reads its first entry.
        ASSERT_FALSE(violations.empty()) << c.name;
        EXPECT_NE(violations[0].find(c.violation), std::string::npos) << c.name << ": " << violations[0];
        std::lock_guard<std::mutex> hold(printer->lock);
        EXPECT_FALSE(printer->sessionOpen) << c.name << ": the close packet after the damage was taken";
    }
}

TEST_F(Packets, PrinterNotesAnUnreadReplyAndPacketsOutsideASession)
{
    // This one packet causes two violations: no open packet was ever seen, and no session is open.
    SendAll(context, {Packet(context, dev_BuildS)});
    // The first open packet is accepted. The second causes two more violations, as the session is
    // still open and the first reply was not read, which makes four in all.
    SendAll(context, {Packet(context, dev_BuildOpen), Packet(context, dev_BuildOpen)});
    const std::vector<std::string> v = sim_Violations(printer);
    ASSERT_EQ(v.size(), 4u) << ViolationText();
    EXPECT_EQ(v[0], "'S' packet before any open packet");
    EXPECT_EQ(v[1], "'S' packet outside a session");
    EXPECT_EQ(v[2], "'@' packet inside a session");
    EXPECT_EQ(v[3], "'@' sent while 1 reply block(s) were unread");
}

TEST_F(Packets, FaultScriptText)
{
    std::string error;
    // The script has one fault on each line; comment lines and blank lines add none. A fault
    // without a count gets 1, as "busy" shows.
    EXPECT_TRUE(sim_AddFaultsFromText(printer, "# a jam after two pages\njam at=2 count=3 param=5\n\nbusy\n", &error));
    {
        std::lock_guard<std::mutex> hold(printer->lock);
        ASSERT_EQ(printer->faults.size(), 2u);
        EXPECT_EQ(printer->faults[0].kind, (DWORD)SIM_FAULT_JAM);
        EXPECT_EQ(printer->faults[0].at, 2u);
        EXPECT_EQ(printer->faults[0].count, 3u);
        EXPECT_EQ(printer->faults[0].param, 5u);
        EXPECT_EQ(printer->faults[1].count, 1u);
    }
    struct Case {
        const char *text;
        const char *error;
    };
    const Case bad[] = {{"smoke", "line 1: unknown fault \"smoke\""},
                        {"jam\njam at=x", "line 2: bad word \"at=x\""},
                        {"jam colour=2", "line 1: bad word \"colour=2\""},
                        {"jam at", "line 1: bad word \"at\""}};
    for (const Case &c : bad) {
        EXPECT_FALSE(sim_AddFaultsFromText(printer, c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error);
    }
}

} // namespace

namespace {

class PrinterPages : public simtest::SimFixture {};

// Sends one page: setup, data packet and its encoded lines.
void SendPage(HostContext *context, const std::vector<BYTE> &bitmap, WORD width, WORD height, BYTE copies,
              BYTE source, bool damage = false)
{
    BYTE slot[56] = {};
    // Width and height are stored low byte first: a width of 128 is 0x80 and then 0.
    slot[16] = (BYTE)width, slot[17] = (BYTE)(width >> 8);
    slot[20] = (BYTE)height, slot[21] = (BYTE)(height >> 8);
    slot[26] = source;
    slot[34] = copies;
    // The width must be a multiple of 8, as a remainder would be cut off. 128 dots make 16 bytes.
    const DWORD row = width / 8;
    std::vector<BYTE> data;
    // An encoded line is given one byte more than the raw row.
    std::vector<BYTE> line(row + 1);
    for (DWORD y = 0; y < height; ++y) {
        // Each line is encoded on its own and may differ in length, so only the n bytes returned
        // are added.
        const DWORD n = pls_CompressLine(bitmap.data() + y * row, line.data(), row);
        data.insert(data.end(), line.begin(), line.begin() + n);
    }
    // The byte is removed before the size goes into the data packet. The announced size still
    // matches what is sent, so the packets stay in step and only the bitmap is incomplete.
    if (damage)
        data.pop_back();
    BYTE packet[DEV_PACKET_MAX];
    DWORD written = 0;
    DWORD n = dev_BuildPageSetup(context, packet, slot, 0);
    sim_Write(context->user, packet, n, &written);
    n = dev_BuildData(context, packet, (DWORD)data.size());
    sim_Write(context->user, packet, n, &written);
    sim_Write(context->user, data.data(), (DWORD)data.size(), &written);
}

TEST_F(PrinterPages, PrintsEachCopyAndDecodesItsBitmap)
{
    const WORD width = 128, height = 3;
    std::vector<BYTE> bitmap(width / 8 * height, 0);
    // Full bytes between changing ones keep the three lines from being plain or alike, so a line
    // decoded wrongly or out of place differs from the source.
    for (size_t i = 0; i < bitmap.size(); ++i)
        bitmap[i] = i % 5 == 0 ? 0xFF : (BYTE)(i * 3);
    BOOL sent = FALSE;
    ASSERT_EQ(dev_OpenSession(context, 30, DEV_REPLY_MAX, &sent, NULL), 1u);
    // With the flag set by hand, the status requests below stay in this session and do not open
    // and close one of their own.
    context->sessionOpen = 1;
    BYTE packet[DEV_PACKET_MAX];
    DWORD written = 0;
    DWORD n = dev_BuildJob(context, packet);
    sim_Write(printer, packet, n, &written);
    SendPage(context, bitmap, width, height, 2, 1);
    // The damaged page still counts as a printed image, which makes three: two copies of the first
    // page and one of this.
    SendPage(context, bitmap, width, height, 1, 0, true);
    // One page image a status reply.
    for (DWORD expected = 1; expected <= 3; ++expected) {
        ASSERT_EQ(dev_RequestStatus(context, DEV_STATUS_S), 1u);
        EXPECT_EQ(context->sBlock[DEV_S_PRINTED], expected);
    }
    ASSERT_EQ(dev_RequestStatus(context, DEV_STATUS_S), 1u);
    EXPECT_EQ(context->sBlock[DEV_S_PRINTED], 3u) << "nothing more to print";
    std::lock_guard<std::mutex> hold(printer->lock);
    ASSERT_EQ(printer->printed.size(), 3u);
    struct Case {
        DWORD index, copy, copies;
        BYTE source;
        BOOL decoded;
    };
    // Pages are counted from 0 and copies from 1, so the second image is page 0, copy 2 of 2.
    const Case cases[] = {{0, 1, 2, 1, TRUE}, {0, 2, 2, 1, TRUE}, {1, 1, 1, 0, FALSE}};
    for (size_t i = 0; i < 3; ++i) {
        const SimPage &page = printer->printed[i];
        EXPECT_EQ(page.job, 1u);
        EXPECT_EQ(page.index, cases[i].index) << i;
        EXPECT_EQ(page.copy, cases[i].copy) << i;
        EXPECT_EQ(page.copies, cases[i].copies) << i;
        EXPECT_EQ(page.source, cases[i].source) << i;
        EXPECT_EQ(page.decoded, cases[i].decoded) << i << ": a damaged page is not decoded";
        std::string pbm;
        EXPECT_EQ(sim_PagePbm(page, &pbm), cases[i].decoded);
        if (cases[i].decoded) {
            EXPECT_EQ(page.bitmap, bitmap) << i;
            // The header takes 9 bytes, and the 16 * 3 = 48 bitmap bytes follow it unchanged, 57
            // in all.
            EXPECT_EQ(pbm.substr(0, 9), "P4\n128 3\n");
            EXPECT_EQ(pbm.size(), 9 + bitmap.size());
        }
    }
    EXPECT_EQ(printer->freeMemory, SIM_MEMORY) << "printed pages give their memory back";
    EXPECT_TRUE(printer->violations.empty());
    context->sessionOpen = 0;
}

TEST_F(PrinterPages, DeviceFaultsShowInTheStatusBlocks)
{
    struct Step {
        BYTE state;
        BYTE noRoom;
        BYTE condition;
        BYTE inUse;
    };
    // The faults run side by side and each reply uses up one count of each. Warm-up hides the
    // cover fault for two replies, so of the cover's three only the third shows, and the fourth
    // reply is ready again. The last three faults show in the first reply only.
    Fault(SIM_FAULT_WARMUP, 0, 2);
    Fault(SIM_FAULT_COVER_OPEN, 0, 3);
    Fault(SIM_FAULT_NO_MEMORY, 0, 1);
    Fault(SIM_FAULT_CONDITION, 0, 1, 0x80);
    Fault(SIM_FAULT_BUSY, 0, 1);
    const Step steps[] = {
        {SIM_STATE_WARMUP, 0x10, 0x80, 1},
        {SIM_STATE_WARMUP, 0, 0, 0},
        {SIM_STATE_COVER_OPEN, 0, 0, 0},
        {SIM_STATE_READY, 0, 0, 0},
    };
    for (const Step &s : steps) {
        ASSERT_EQ(dev_RequestStatus(context, DEV_STATUS_S), 1u);
        EXPECT_EQ(context->sBlock[DEV_S_STATE], s.state);
        EXPECT_EQ(context->sBlock[DEV_S_FLAGS], s.noRoom);
        EXPECT_EQ(context->sBlock[DEV_S_CONDITION_B], s.condition);
        EXPECT_EQ(context->jBlock[DEV_J_IN_USE], s.inUse);
    }
    // A jam: lasts two replies, then is cleared ('y') until an 'S' packet.
    Fault(SIM_FAULT_JAM, 0, 2, 5);
    // This fault has a count of 1 and still shows in the 0x81 block after the four 'S' block
    // requests below, so those do not use it up.
    Fault(SIM_FAULT_TRAY_EMPTY, 0, 1, 2, 5);
    const BYTE jam[] = {SIM_STATE_JAM, SIM_STATE_JAM, SIM_STATE_JAM_CLEARED, SIM_STATE_JAM_CLEARED};
    for (BYTE state : jam) {
        ASSERT_EQ(dev_RequestStatus(context, DEV_STATUS_S), 1u);
        EXPECT_EQ(context->sBlock[DEV_S_STATE], state);
    }
    ASSERT_EQ(dev_RequestStatus(context, DEV_STATUS_X81), 1u);
    EXPECT_EQ(context->x81Block[DEV_X81_JAM], 5);
    EXPECT_EQ(context->x81Block[DEV_X81_TRAY_KIND], 2);
    EXPECT_EQ(context->x81Block[DEV_X81_PAPER], 5);
    BOOL sent = FALSE;
    ASSERT_EQ(dev_OpenSession(context, 30, DEV_REPLY_MAX, &sent, NULL), 1u);
    BYTE packet[DEV_PACKET_MAX];
    DWORD written = 0;
    // This 'S' packet, which ends the cleared jam, is not the request for the 'S' block; that one
    // travels under the letter '`'. It needs a session, and as context->sessionOpen was not set
    // here, the close packet is sent by hand before the next request opens its own.
    sim_Write(printer, packet, dev_BuildS(context, packet), &written);
    sim_Write(printer, packet, dev_BuildClose(context, packet), &written);
    ASSERT_EQ(dev_RequestStatus(context, DEV_STATUS_S), 1u);
    EXPECT_EQ(context->sBlock[DEV_S_STATE], SIM_STATE_READY);
    EXPECT_EQ(ViolationText(), "");
}

} // namespace
