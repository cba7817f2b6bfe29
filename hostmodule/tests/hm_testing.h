// Test support of the host module: a fake printer behind the write and read
// callbacks, and a fixture with a fresh system root on the virtual clock.
#pragma once

#include "dev.h"
#include "hst.h"
#include "pjl.h"
#include "pyx.h"

#include "root_fixture.h"

#include <plt/clock.h>

#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace hmtest {

// A printer on the raw channel: it answers the open packet with its 'J' block
// and status requests with the blocks it holds. Scripts can make a write call
// fail or take fewer bytes, and a hook can run inside every write.
struct FakeDevice {
    std::mutex lock;
    std::vector<std::vector<BYTE>> writes;   // bytes of every write call, as taken
    std::deque<std::vector<BYTE>> replies;   // what the next read calls deliver
    // Per write call: -1 fails the call, n >= 0 takes at most n bytes; when
    // empty, calls take everything.
    std::deque<long long> writeScript;
    std::function<void()> onWrite;           // runs (unlocked) at the start of each write
    bool answer = true;                      // answer packets with replies
    BYTE sBlock[HST_SBLOCK_SIZE] = {'S'};
    BYTE type2Block[HST_TYPE2_SIZE] = {2};
    BYTE jBlock[HST_JBLOCK_SIZE] = {'J'};
    BYTE replyTypeOverride = 0;              // nonzero: every status reply starts with this byte
    int writeCalls = 0;
    int readCalls = 0;

    void SetU32(BYTE *block, int offset, DWORD value)
    {
        for (int i = 0; i < 4; ++i)
            block[offset + i] = (BYTE)(value >> (8 * i));
    }

    // Replies to a whole packet the module wrote.
    void AnswerPacket(const BYTE *p, DWORD n)
    {
        if (!answer || n < 7 || p[0] != 0x1B)
            return;
        if (p[1] == '@')
            replies.emplace_back(jBlock, jBlock + sizeof(jBlock));
        else if (p[1] == '`') {
            BYTE type = p[6];
            std::vector<BYTE> r;
            if (type == 0)
                r.assign(sBlock, sBlock + sizeof(sBlock));
            else if (type == 2)
                r.assign(type2Block, type2Block + sizeof(type2Block));
            else
                r.assign(20, 0), r[0] = type;
            if (replyTypeOverride)
                r[0] = replyTypeOverride;
            replies.push_back(r);
        }
    }

    static BOOL WINAPI Write(LPVOID user, LPCVOID data, DWORD length, LPDWORD written)
    {
        FakeDevice *d = (FakeDevice *)user;
        if (d->onWrite)
            d->onWrite();
        std::lock_guard<std::mutex> hold(d->lock);
        ++d->writeCalls;
        DWORD take = length;
        if (!d->writeScript.empty()) {
            long long rule = d->writeScript.front();
            d->writeScript.pop_front();
            if (rule < 0) {
                *written = 0;
                return FALSE;
            }
            if ((DWORD)rule < take)
                take = (DWORD)rule;
        }
        const BYTE *bytes = (const BYTE *)data;
        d->writes.emplace_back(bytes, bytes + take);
        if (take == length)
            d->AnswerPacket(bytes, length);
        *written = take;
        return TRUE;
    }

    static BOOL WINAPI Read(LPVOID user, LPVOID buffer, DWORD length, LPDWORD got)
    {
        FakeDevice *d = (FakeDevice *)user;
        std::lock_guard<std::mutex> hold(d->lock);
        ++d->readCalls;
        *got = 0;
        if (d->replies.empty())
            return TRUE;
        std::vector<BYTE> &r = d->replies.front();
        DWORD n = r.size() < length ? (DWORD)r.size() : length;
        std::memcpy(buffer, r.data(), n);
        d->replies.pop_front();
        *got = n;
        return TRUE;
    }

    int WriteCalls()
    {
        std::lock_guard<std::mutex> hold(lock);
        return writeCalls;
    }
};

// A fresh root on the virtual clock, and helpers that talk to a handle.
class HostFixture : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        brtest::RootFixture::SetUp();
        plt_UseVirtualClock(0);
    }

    // Opens a handle on the fake device.
    HANDLE Open()
    {
        HANDLE handle = NULL;
        EXPECT_TRUE(PYX_Open(&device, FakeDevice::Write, FakeDevice::Read, &handle));
        return handle;
    }

    // Writes text through PYX_Write; answers the bytes consumed.
    DWORD Send(HANDLE handle, const std::string &text)
    {
        DWORD consumed = 0xdeadbeef;
        EXPECT_TRUE(PYX_Write(handle, (const BYTE *)text.data(), (DWORD)text.size(), &consumed));
        return consumed;
    }

    // Everything queued for PYX_Read.
    std::string ReadAll(HANDLE handle)
    {
        std::string all;
        BYTE buffer[1000];
        DWORD got = 0;
        while (PYX_Read(handle, buffer, sizeof(buffer), &got) && got)
            all.append((const char *)buffer, got);
        return all;
    }

    // Milliseconds of virtual time since fileTime.
    static ULONGLONG MsSince(ULONGLONG fileTime) { return (plt_NowFileTime() - fileTime) / 10000; }

    FakeDevice device;
};

inline HostContext *Ctx(HANDLE handle)
{
    return (HostContext *)handle;
}

} // namespace hmtest
