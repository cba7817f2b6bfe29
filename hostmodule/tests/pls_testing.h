// Test support of the page parser and ring: a context without a worker, fed
// a stream in chunks while a stand-in of the worker takes the ready pages in
// ring order, and the pages it took with their lines decoded.
#pragma once

#include "hst.h"
#include "pjl.h"
#include "pls.h"
#include "pls_ring.h"

#include "psw.h"
#include "rst.h"

#include "root_fixture.h"
#include "utf16.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace plstest {

// One page as the worker would send it.
struct Sent {
    PageSlot head;             // the slot's record (raster pointer cleared)
    std::vector<BYTE> bitmap;  // decoded lines, bytesPerLine a row
    bool decoded = false;      // every stored line decoded
};

// Takes every ready page in ring order, as the worker does once it is printed.
inline void Drain(HostContext *context, std::vector<Sent> &sent)
{
    while (PageSlot *page = pls_PageToSend(context)) {
        Sent s;
        s.head = *page;
        s.head.raster = nullptr;
        s.bitmap.assign((size_t)page->bytesPerLine * page->height, 0);
        s.decoded = page->lines == page->height &&
                    (page->lines == 0 || rst_DecodeLines(page->raster, page->rasterBytes, page->bytesPerLine,
                                                         page->lines, s.bitmap.data(), page->bytesPerLine) != 0);
        sent.push_back(std::move(s));
        pls_PageSent(context);
        pls_PagePrinted(context);
    }
}

// Feeds stream in chunks of chunk bytes; bytes not taken are handed in again
// after the worker has taken what is ready. stuck is set when neither side can
// go on (the ring holds pages that never become ready).
inline std::vector<Sent> RunStream(HostContext *context, const std::vector<BYTE> &stream, size_t chunk,
                             bool *stuck = nullptr)
{
    std::vector<Sent> sent;
    size_t pos = 0;
    int idle = 0;
    if (stuck)
        *stuck = false;
    while (pos < stream.size()) {
        size_t n = stream.size() - pos < chunk ? stream.size() - pos : chunk;
        DWORD took = pls_ParseStream(context, stream.data() + pos, (DWORD)n);
        pos += took;
        size_t before = sent.size();
        Drain(context, sent);
        if (took == 0 && sent.size() == before) {
            if (++idle > 2) {
                if (stuck)
                    *stuck = true;
                break;
            }
        } else {
            idle = 0;
        }
    }
    Drain(context, sent);
    // The worker lets go of a job once its pages are printed.
    for (HostJobRecord *&job : context->jobs) {
        if (job && job->ended) {
            pjl_FreeJobRecord(job);
            job = nullptr;
        }
    }
    return sent;
}

// The bytes of a job written by the page-stream writer.
inline std::vector<BYTE> JobStream(const PswJob &job)
{
    PswStream s;
    psw_Init(&s);
    EXPECT_TRUE(psw_WriteJob(&s, &job));
    std::vector<BYTE> bytes(s.data, s.data + s.length);
    psw_Free(&s);
    return bytes;
}

// A bitmap of width x height dots with a pattern of its own per seed: text-like
// strokes on some rows, blank rows between.
struct Bitmap {
    DWORD width, height, stride;
    std::vector<BYTE> bits;
    Bitmap(DWORD w, DWORD h, unsigned seed) : width(w), height(h), stride((w + 7) / 8), bits((size_t)stride * h)
    {
        unsigned x = seed * 2654435761u + 1;
        for (DWORD r = 0; r < h; ++r) {
            if ((r / 7 + seed) % 3 == 0)
                continue;
            for (DWORD c = 0; c < stride; ++c) {
                x = x * 1103515245u + 12345u;
                bits[(size_t)r * stride + c] = (c + r) % 5 == 0 ? (BYTE)(x >> 16) : 0;
            }
        }
    }
};

// A page of a paper identifier over bm.
inline PswPage Page(const Bitmap &bm, BYTE paper, BYTE compression = PSW_COMPRESSION_RAW, BYTE orientation = 0)
{
    PswPage p = {};
    p.paper = paper;
    p.orientation = orientation;
    p.compression = compression;
    p.source = 2;  // second tray: slot source 1
    p.width = bm.width;
    p.height = bm.height;
    p.stride = bm.stride;
    p.bitmap = bm.bits.data();
    return p;
}

// A fixture with a fresh root and a context of its own (no worker thread).
class RingFixture : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        brtest::RootFixture::SetUp();
        context = hst_NewContext(nullptr, nullptr, nullptr);
        ASSERT_NE(context, nullptr);
    }
    void TearDown() override
    {
        EXPECT_TRUE(hst_FreeContext(context));
        brtest::RootFixture::TearDown();
    }
    // Everything queued as replies.
    std::string Replies()
    {
        std::string all;
        BYTE buffer[512];
        while (DWORD n = pjl_TakeReply(context, buffer, sizeof(buffer)))
            all.append((const char *)buffer, n);
        return all;
    }
    HostContext *context = nullptr;
};

} // namespace plstest
