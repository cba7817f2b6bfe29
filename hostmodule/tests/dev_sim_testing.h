// Test support of the device packets: a context (or a whole handle) on the
// simulated printer, on the virtual clock, and helpers that read what the
// printer received.
#pragma once

#include "dev.h"
#include "hst.h"
#include "pyx.h"
#include "sim.h"

#include "root_fixture.h"

#include <plt/clock.h>

#include <string>
#include <vector>

namespace simtest {

class SimFixture : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        brtest::RootFixture::SetUp();
        plt_UseVirtualClock(0);
        printer = sim_New();
        context = hst_NewContext(printer, sim_Write, sim_Read);
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override
    {
        if (context) {
            EXPECT_TRUE(hst_FreeContext(context));
        }
        sim_Free(printer);
        brtest::RootFixture::TearDown();
    }

    // The letters of the packets the printer received, in order.
    std::string Letters()
    {
        std::lock_guard<std::mutex> hold(printer->lock);
        std::string letters;
        for (const SimPacket &packet : printer->packets)
            letters += (char)packet.letter;
        return letters;
    }
    std::vector<SimPacket> Packets()
    {
        std::lock_guard<std::mutex> hold(printer->lock);
        return printer->packets;
    }
    void ClearPackets()
    {
        std::lock_guard<std::mutex> hold(printer->lock);
        printer->packets.clear();
    }
    void Fault(DWORD kind, DWORD at, DWORD count, DWORD param = 0, DWORD param2 = 0)
    {
        sim_AddFault(printer, SimFault{kind, at, count, param, param2});
    }
    // Milliseconds of virtual time since fileTime.
    static ULONGLONG MsSince(ULONGLONG fileTime) { return (plt_NowFileTime() - fileTime) / 10000; }
    // The violations as one text, for messages.
    std::string ViolationText()
    {
        std::string all;
        for (const std::string &v : sim_Violations(printer))
            all += v + "\n";
        return all;
    }

    SimPrinter *printer = nullptr;
    HostContext *context = nullptr;
};

} // namespace simtest
