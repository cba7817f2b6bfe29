// Shared by the output-channel tests: the sample printers with the resource
// module, HKEY_LOCAL_MACHINE writable, job handles with a RAW document
// started as the job's own handle is, and readers of what reached the
// spooler, the files and the boxes.
#pragma once

#include "gdv_testing.h"
#include "och.h"
#include "plt/files.h"
#include "plt/root.h"
#include "plt/user.h"
#include "utl.h"

#include <string>
#include <vector>

namespace ochtest {

class ChannelFixture : public gdvtest::DriverFixture {
protected:
    void SetUp() override
    {
        DriverFixture::SetUp();
        ASSERT_TRUE(plt_SetSetting("admin", "1"));
        module_ = utl_GetResourceModule();
        ASSERT_NE(module_, nullptr);
        plt_ClearMessageBoxLog();
        before_ = gdvtest::Live::Now();
    }
    void TearDown() override
    {
        for (OutputChannel *c : channels_)
            och_Destroy(c);
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before_.global) << "every channel block is freed";
        EXPECT_EQ(plt_PendingMessageBoxAnswers(), 0u) << "every scripted box was shown";
        plt_ClearMessageBoxAnswers();
        DriverFixture::TearDown();
    }

    // A printer handle with a RAW document started; its job id in jobId_.
    HANDLE JobHandle()
    {
        HANDLE h = Printer();
        DOC_INFO_1W doc{};
        doc.pDocName = const_cast<LPWSTR>(u"job");
        doc.pDatatype = const_cast<LPWSTR>(u"RAW");
        jobId_ = StartDocPrinterW(h, 1, reinterpret_cast<BYTE *>(&doc));
        EXPECT_NE(jobId_, 0u);
        return h;
    }
    // A channel opened on a new job handle (mode 1), destroyed at the end.
    OutputChannel *OpenChannel()
    {
        OutputChannel *c = och_Create(module_);
        EXPECT_NE(c, nullptr);
        channels_.push_back(c);
        EXPECT_EQ(och_OpenOnJob(c, JobHandle(), nullptr, u"doc", 0), 0);
        return c;
    }
    // Destroys a channel the test made with OpenChannel before the end.
    void Destroy(OutputChannel *c)
    {
        for (auto &kept : channels_)
            if (kept == c)
                kept = nullptr;
        EXPECT_EQ(och_Destroy(c), 0);
    }
    // The bytes the spooler holds of a job (the fixture's last one by default).
    std::string JobBytes(DWORD id = 0)
    {
        PltSpoolJob job;
        std::string bytes;
        EXPECT_TRUE(plt_ReadSpoolJob(id ? id : jobId_, job, &bytes));
        return bytes;
    }
    // The bytes of a file by its Windows path ("" when it cannot be read).
    static std::string FileBytes(const WCHAR *path)
    {
        HANDLE h =
            CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
        if (h == INVALID_HANDLE_VALUE)
            return "";
        std::string bytes;
        char piece[4096];
        DWORD read = 0;
        while (ReadFile(h, piece, sizeof piece, &read, nullptr) && read > 0)
            bytes.append(piece, read);
        CloseHandle(h);
        return bytes;
    }
    static bool Exists(const WCHAR *path)
    {
        return GetFileAttributesW(path) != INVALID_FILE_ATTRIBUTES;
    }
    // The resource module's string.
    std::u16string String(UINT id)
    {
        WCHAR text[600] = {};
        LoadStringW(module_, id, text, 600);
        return text;
    }

    HMODULE module_ = nullptr;
    DWORD jobId_ = 0;
    std::vector<OutputChannel *> channels_;
    gdvtest::Live before_{};
};

} // namespace ochtest
