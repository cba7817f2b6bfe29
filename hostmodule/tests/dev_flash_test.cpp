// Firmware download against the simulated printer: a whole download verified
// by the printer, the waits of both flash modes, every refused image, a busy
// or failing device, and the exclusion of jobs and worker exchanges.
#include "dev_sim_testing.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using simtest::SimFixture;
using Bytes = std::vector<BYTE>;

// A firmware image of length bytes whose header holds.
Bytes Image(DWORD length, DWORD value = 0x12345678)
{
    Bytes image(length);
    for (DWORD i = 0; i < length; ++i)
        image[i] = (BYTE)(i * 13 + 5);
    std::memcpy(image.data(), "KHD1", 4);
    for (int i = 0; i < 4; ++i) {
        image[6 + i] = (BYTE)(length >> (8 * i));
        image[10 + i] = (BYTE)(value >> (8 * i));
    }
    return image;
}

class Flash : public SimFixture {
protected:
    void SetUp() override
    {
        SimFixture::SetUp();
        ASSERT_TRUE(PYX_Open(printer, sim_Write, sim_Read, &handle));
    }
    void TearDown() override
    {
        EXPECT_TRUE(PYX_Close(handle));
        SimFixture::TearDown();
    }
    Bytes Firmware()
    {
        std::lock_guard<std::mutex> hold(printer->lock);
        return printer->firmware;
    }
    HostContext *Ctx() { return (HostContext *)handle; }
    HANDLE handle = NULL;
};

TEST_F(Flash, WholeDownloadIsVerifiedByThePrinter)
{
    struct Case {
        DWORD mode;
        DWORD waitMs;
    };
    for (const Case &c : {Case{0, 15000}, Case{1, 25000}}) {
        ClearPackets();
        const Bytes image = Image(300 + c.mode);
        ASSERT_TRUE(PYX_StartFlash(handle, c.mode));
        const ULONGLONG start = plt_NowFileTime();
        EXPECT_TRUE(PYX_WriteFlash(handle, image.data(), (DWORD)image.size(), 0)) << ViolationText();
        EXPECT_EQ(MsSince(start), 100u + 100 + c.waitMs) << c.mode;
        EXPECT_TRUE(PYX_EndFlash(handle));
        EXPECT_EQ(Firmware(), image) << c.mode;
        EXPECT_EQ(Letters(), "@`psA");
        std::vector<SimPacket> packets = Packets();
        ASSERT_EQ(packets.size(), 5u);
        const DWORD a = (DWORD)image.size() + 1;
        EXPECT_EQ(packets[2].payload, (Bytes{0x40, 0xA2, (BYTE)a, (BYTE)(a >> 8), 0, 0, 0x78, 0x56, 0x34, 0x12, 0, 0}));
        EXPECT_EQ(packets[2].dataLength, a) << "the image and its checksum byte";
        EXPECT_EQ(packets[3].payload, (Bytes{0x00, 0x04, 0x02, 0x00, (BYTE)image.size(), 0x01, 0, 0, 0, 0}));
    }
    EXPECT_EQ(ViolationText(), "");
}

TEST_F(Flash, RefusedImagesSendNothing)
{
    struct Case {
        const char *name;
        Bytes image;
        DWORD length;  // passed
    };
    Bytes badMagic = Image(300);
    badMagic[3] = '2';
    Bytes lengthField = Image(300);
    lengthField[6] = (BYTE)299;
    const Case cases[] = {
        {"bad magic", badMagic, 300},
        {"length field says 299", lengthField, 300},
        {"shorter than 256", Image(255), 255},
        {"length passed above the image's", Image(300), 301},
    };
    ASSERT_TRUE(PYX_StartFlash(handle, 0));
    for (const Case &c : cases)
        EXPECT_FALSE(PYX_WriteFlash(handle, c.image.data(), c.length, 0)) << c.name;
    EXPECT_FALSE(PYX_WriteFlash(handle, NULL, 300, 0));
    EXPECT_TRUE(PYX_EndFlash(handle));
    // A length whose header count would wrap to 0; only the header is read.
    Bytes wrap = Image(64);
    std::memset(wrap.data() + 6, 0xFF, 4);
    EXPECT_EQ(dev_DownloadFlash(Ctx(), wrap.data(), 0xFFFFFFFFu), 0u);
    // Too short for its header, called directly.
    Bytes head = Image(14);
    head[6] = 13;
    EXPECT_EQ(dev_DownloadFlash(Ctx(), head.data(), 13), 0u);
    EXPECT_EQ(Letters(), "");
    EXPECT_EQ(Firmware(), Bytes());
}

TEST_F(Flash, DeviceRefusalsAndFailuresCloseTheSession)
{
    const Bytes image = Image(512);
    struct Case {
        const char *name;
        SimFault fault;
        const char *letters;  // as the printer took them
        bool installed;       // the printer took the image all the same
    };
    // Write calls: 1 '@', 2 '`', 3 'p', 4 image, 5 checksum, 6 's', 7 'A'. Once the
    // header has gone out the printer takes its count of bytes as the image, so
    // the close packet after a broken image ends up among them.
    const Case cases[] = {
        {"image damaged on the way (bad checksum)", {SIM_FAULT_WRITE_CORRUPT, 3, 1, 100, 0}, "@`psA", false},
        {"printer refuses the image", {SIM_FAULT_FLASH_REJECT, 0, 1, 0, 0}, "@`psA", false},
        {"device in use", {SIM_FAULT_BUSY, 0, 1, 0, 0}, "@A", false},
        {"open packet not written whole", {SIM_FAULT_WRITE_SHORT, 0, 20, 0, 0}, "", false},
        {"no open reply", {SIM_FAULT_READ_FAIL, 0, 1, 0, 0}, "@A", false},
        {"status reply of another type", {SIM_FAULT_WRONG_REPLY, 1, 1, 'J', 0}, "@`A", false},
        {"image write fails", {SIM_FAULT_WRITE_FAIL, 3, 1, 0, 0}, "@`p", false},
        {"image write stalls", {SIM_FAULT_WRITE_SHORT, 3, 20, 0, 0}, "@`p", false},
        {"checksum byte not written", {SIM_FAULT_WRITE_FAIL, 4, 1, 0, 0}, "@`p", false},
        {"commit not written", {SIM_FAULT_WRITE_FAIL, 5, 1, 0, 0}, "@`pA", false},
        {"final reply lost", {SIM_FAULT_READ_FAIL, 2, 1, 0, 0}, "@`psA", true},
        {"final reply short", {SIM_FAULT_READ_SHORT, 2, 1, 23, 0}, "@`psA", true},
        {"close not written", {SIM_FAULT_WRITE_FAIL, 6, 1, 0, 0}, "@`ps", true},
    };
    for (const Case &c : cases) {
        {
            std::lock_guard<std::mutex> hold(printer->lock);
            printer->faults.clear();
            printer->faultBase.clear();
            printer->replies.clear();
            printer->incoming.clear();
            printer->rawExpected = 0;
            printer->sessionOpen = FALSE;
            printer->firmware.clear();
        }
        ClearPackets();
        sim_AddFault(printer, c.fault);
        ASSERT_TRUE(PYX_StartFlash(handle, 0));
        EXPECT_FALSE(PYX_WriteFlash(handle, image.data(), (DWORD)image.size(), 0)) << c.name;
        EXPECT_TRUE(PYX_EndFlash(handle));
        EXPECT_EQ(Letters(), c.letters) << c.name;
        EXPECT_EQ(Ctx()->deviceClaims, 0) << c.name;
        EXPECT_EQ(Firmware().empty(), !c.installed) << c.name;
    }
}

TEST_F(Flash, RefusedWhileAJobIsUnderWay)
{
    const Bytes image = Image(300);
    HostContext *context = Ctx();
    struct Case {
        const char *name;
        std::function<void(bool)> set;  // true: the job is under way
    };
    HostJobRecord job = {};
    // The worker is stopped first, so that the job states set by hand here are
    // not taken up by it as a real job.
    __atomic_store_n(&context->run, 0, __ATOMIC_RELEASE);
    SetEvent(context->wakeEvent);
    WaitForSingleObject(context->worker, INFINITE);
    const Case cases[] = {
        {"session open", [&](bool on) { context->sessionOpen = on; }},
        {"worker exchange under way", [&](bool on) { context->deviceClaims = on; }},
        {"job announced", [&](bool on) { context->jobs[context->workerJob] = on ? &job : NULL; }},
        {"parser inside a job", [&](bool on) { context->nesting = on; }},
    };
    for (const Case &c : cases) {
        c.set(true);
        EXPECT_FALSE(PYX_StartFlash(handle, 0)) << c.name;
        EXPECT_EQ(context->flashMode, 0) << c.name;
        // A job that began after flash mode was entered refuses the download too.
        context->flashMode = 1;
        EXPECT_FALSE(PYX_WriteFlash(handle, image.data(), (DWORD)image.size(), 0)) << c.name;
        context->flashMode = 0;
        c.set(false);
    }
    EXPECT_EQ(Letters(), "");
    // In flash mode the worker takes no device exchange.
    ASSERT_TRUE(PYX_StartFlash(handle, 1));
    EXPECT_FALSE(dev_ClaimDevice(context));
    EXPECT_EQ(context->deviceClaims, 0);
    EXPECT_TRUE(PYX_EndFlash(handle));
    EXPECT_TRUE(dev_ClaimDevice(context));
    EXPECT_FALSE(PYX_StartFlash(handle, 0)) << "a claim held refuses flash mode";
    dev_ReleaseDevice(context);
}

} // namespace
