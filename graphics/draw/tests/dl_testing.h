// Shared by the display-list tests: a channel whose writes land in a stored
// page of its page store, read back as the bytes the player would get, and
// hex helpers for golden byte strings.
#pragma once

#include "draw/dl.h"
#include "gdv_testing.h"
#include "job/job.h"
#include "och.h"
#include "och_testing.h"
#include "pdl.h"

#include "driver_install.h"
#include "plt/paths.h"
#include "plt/root.h"

#include <cstring>
#include <fstream>
#include <string>
#include <vector>


namespace dltest {

// The stand-in library's call log.
inline const char16_t kLog[] = u"C:\\krpdl.log";

// "41 42 00 01" to bytes (spaces ignored).
inline std::string Hex(const char *text)
{
    std::string out;
    int nibble = -1;
    for (const char *p = text; *p; ++p) {
        int v = *p >= '0' && *p <= '9' ? *p - '0' : *p >= 'a' && *p <= 'f' ? *p - 'a' + 10 : *p >= 'A' && *p <= 'F' ? *p - 'A' + 10 : -1;
        if (v < 0)
            continue;
        if (nibble < 0) {
            nibble = v;
        } else {
            out += static_cast<char>(nibble << 4 | v);
            nibble = -1;
        }
    }
    return out;
}

// Bytes as "41 42 00 01".
inline std::string HexOf(const std::string &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char b : bytes) {
        if (!out.empty())
            out += ' ';
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// A channel in mode 2 on a stored page; a plain session record (no library)
// gives the recorders their pattern background and page blocks.
class StoreFixture : public ochtest::ChannelFixture {
protected:
    void SetUp() override
    {
        ChannelFixture::SetUp();
        channel_ = OpenChannel();
        ASSERT_NE(channel_, nullptr);
        ASSERT_EQ(och_OpenStore(channel_, 1, 4, 4), 0);
        ASSERT_EQ(och_BeginStoredPage(channel_, 1), 0);
        ASSERT_EQ(channel_->mode, CHANNEL_STORE);
        session_ = PdlSession{};
        session_.spool = &spool_;
        channel_->session = &session_;
    }
    void TearDown() override
    {
        if (channel_)
            channel_->session = nullptr;
        ChannelFixture::TearDown();
    }
    // Ends the page and answers every display-list byte of it.
    std::string Stored()
    {
        EXPECT_EQ(och_EndStoredPage(channel_), 0);
        EXPECT_EQ(och_SeekStoredPage(channel_, 1), 0);
        std::string bytes;
        BYTE piece[300];
        INT n;
        while ((n = och_ReadStoreBytes(channel_, sizeof piece, piece)) > 0)
            bytes.append(reinterpret_cast<char *>(piece), n);
        EXPECT_EQ(n, 0);
        return bytes;
    }

    OutputChannel *channel_ = nullptr;
    PdlSession session_{};
    PdlSpoolBlock spool_{};
};

// A document open on a sample printer with the stand-in library's session on
// its channel (mode 1), the library's call log at C:\\krpdl.log, and a page
// store for recorded pages.
class LibraryFixture : public ochtest::ChannelFixture {
protected:
    void SetUp() override
    {
        ChannelFixture::SetUp();
        ASSERT_TRUE(plt_SetSetting("krpdl_log", "C:\\krpdl.log"));
        ASSERT_TRUE(plt_SetSetting("krpdl_render", render_ ? "on" : "off"));
        for (const auto &f : faults_)
            ASSERT_TRUE(plt_SetSetting("krpdl_fault", f.c_str()));
        if (render_) {
            ASSERT_TRUE(plt_SetSetting("krpdl_sheets", "C:\\sheets"));
        }
        ASSERT_TRUE(brtest::InstallDriverFile("pdl/krpdl.dll", "krpdl.dll"));
        HANDLE printer = JobHandle();
        dhpdev_ = Enable(nullptr, printer);
        ASSERT_NE(dhpdev_, nullptr);
        pdev_ = reinterpret_cast<Pdev *>(dhpdev_);
        channel_ = och_Create(module_);
        ASSERT_NE(channel_, nullptr);
        channels_.push_back(channel_);
        ASSERT_EQ(och_OpenOnJob(channel_, printer, nullptr, u"doc", 0), 0);
        pdev_->channel = channel_;
        ASSERT_EQ(pdl_OpenSession(pdev_), 0);
        ASSERT_NE(pdl_GetSession(channel_), nullptr);
        ASSERT_EQ(channel_->mode, CHANNEL_PRINTER);
        ASSERT_EQ(och_OpenStore(channel_, 1, 4, 4), 0);
        liveBase_ = channel_->liveBlocks;
        Mark();
    }
    void TearDown() override
    {
        if (pdev_) {
            EXPECT_EQ(channel_->liveBlocks, liveBase_) << "every counted block freed";
            channel_->cursor.state = STORE_IDLE;
            och_CloseStore(channel_);
            pdl_CloseSession(channel_);
            EXPECT_EQ(channel_->liveBlocks, 0) << "blocks of the session left allocated";
            pdev_->channel = nullptr;
            DrvDisablePDEV(dhpdev_);
            plt_SetSetting("krpdl_fault", "");
        }
        ChannelFixture::TearDown();
    }
    // Starts a job and a page on the library directly, as the sequencer does.
    void OpenPage()
    {
        ASSERT_EQ(pdl_StartJob(channel_, 2, 0, 0), 0);
        struct {
            JobBlockHead head;
            char text[4];
        } header{{12, 4}, {'@', 'P', 'J', 'L'}};
        ASSERT_EQ(pdl_SendJobBlock(channel_, &header.head, 0, 1), 0);
        pdev_->pageGeometry.outputPaper = JobPaperRecord{9, 2100, 2970, 2016, 2886, 42, 42};
        ASSERT_EQ(pdl_BuildPageBlocks(pdev_, 1, 1, 2, 210.0f, 297.0f, 2), 0);
        PdlSession *s = pdl_GetSession(channel_);
        ASSERT_EQ(pdl_StartPage(channel_, &s->pageSetup, s->spool, &s->pageMode), 0);
    }
    // Ends the page and the job opened by OpenPage.
    void ClosePage()
    {
        EXPECT_EQ(pdl_EndPage(channel_, nullptr), 0);
        EXPECT_EQ(pdl_EndJob(channel_), 0);
    }
    // The calls logged since the last mark (the stand-in's notes left out).
    std::vector<std::string> Calls()
    {
        return gdvtest::LibraryCalls(kLog, mark_);
    }
    // Forgets the calls logged so far.
    void Mark()
    {
        mark_ = gdvtest::LibraryLogSize(kLog);
    }
    static std::string LogPath()
    {
        std::string host;
        plt_MapPath(kLog, host, true);
        return host;
    }
    // Puts bytes into a new stored page and leaves the store reading it.
    void StorePage(const std::string &bytes)
    {
        channel_->cursor.state = STORE_IDLE;
        WORD page = static_cast<WORD>(channel_->firstPage + channel_->pageCount);
        ASSERT_EQ(och_BeginStoredPage(channel_, page), 0);
        if (!bytes.empty()) {
            ASSERT_EQ(och_Write(channel_, static_cast<DWORD>(bytes.size()), bytes.data()),
                      static_cast<INT>(bytes.size()));
        }
        ASSERT_EQ(och_EndStoredPage(channel_), 0);
        ASSERT_EQ(och_SeekStoredPage(channel_, page), 0);
    }
    // Plays bytes from the page store with a buffer of capacity bytes.
    INT Play(const std::string &bytes, WORD capacity = 1024)
    {
        StorePage(bytes);
        Mark();
        std::vector<BYTE> buffer(capacity);
        return dl_Play(channel_, capacity, buffer.data());
    }
    // Records into a new stored page (mode 2) and answers its bytes.
    template <typename F>
    std::string RecordPage(F record)
    {
        channel_->cursor.state = STORE_IDLE;
        WORD page = static_cast<WORD>(channel_->firstPage + channel_->pageCount);
        EXPECT_EQ(och_BeginStoredPage(channel_, page), 0);
        record();
        EXPECT_EQ(och_EndStoredPage(channel_), 0);
        EXPECT_EQ(och_SeekStoredPage(channel_, page), 0);
        std::string bytes;
        BYTE piece[512];
        INT n;
        while ((n = och_ReadStoreBytes(channel_, sizeof piece, piece)) > 0)
            bytes.append(reinterpret_cast<char *>(piece), n);
        return bytes;
    }

    bool render_ = false;
    std::vector<std::string> faults_;
    std::vector<BYTE> devmode_;
    DHPDEV dhpdev_ = nullptr;
    Pdev *pdev_ = nullptr;
    OutputChannel *channel_ = nullptr;
    size_t mark_ = 0;
    INT liveBase_ = 0;  // the session's own blocks
};

} // namespace dltest
