// The document events live, through the graphics module: the GDI host with
// the built graphics module on the sample printers and this program's
// DrvDocumentEvent serving the events. The graphics module hands back the
// settings and job information as the events sent them, has them again after
// a reset, and writes the prebuilt job headers into the spooled job.
#include "events/evt_docevent.h"

#include "evt_testing.h"
#include "pesc_testing.h"
#include "sto.h"
#include "plt/gdihost.h"
#include "plt/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using pesctest::Bytes;

class EvtLive : public brtest::EvtSettingsFixture {
protected:
    using EvtSettingsFixture::EvtSettingsFixture;
    void SetUp() override
    {
        EvtSettingsFixture::SetUp();
        if (HasFatalFailure())
            return;
        DllInitialize(nullptr, DLL_PROCESS_ATTACH, nullptr);
        plt_GdiHostServeEvents(brtest::RecConfigPath().c_str(), DrvDocumentEvent);
        std::u16string name = printerName_;
        ASSERT_TRUE(OpenPrinterW(name.data(), &printer_, nullptr));
        session_ = ddd_OpenSession(printer_);
        ASSERT_NE(session_, nullptr);
        app_ = std::make_unique<DocumentSettings>();
        ASSERT_TRUE(itm_BuildDefaultSettings(session_, app_.get(), nullptr, name.c_str()));
    }
    void TearDown() override
    {
        if (session_)
            ddd_CloseSession(session_);
        if (printer_)
            ClosePrinter(printer_);
        plt_GdiHostServeEvents(brtest::RecConfigPath().c_str(), nullptr);
        EXPECT_EQ(ui_GetJobRecordList()->head, nullptr) << "every record is freed";
        DllInitialize(nullptr, DLL_PROCESS_DETACH, nullptr);
        EvtSettingsFixture::TearDown();
    }
    // The application's DEVMODE with a setting changed.
    void Set(WORD item, ULONGLONG value) { ASSERT_TRUE(brtest::RecSetItem(*app_, item, value)) << item; }
    const DEVMODEW *App() const { return &app_->devmode.dm; }
    // The record the events keep for the device context's printer handle.
    static JobRecord *Record(HDC dc)
    {
        PltDcInfo info{};
        return plt_GetDcInfo(dc, &info) ? evt_FindJobRecord(info.printer) : nullptr;
    }
    static Bytes Get(HDC dc, ULONG code, size_t size)
    {
        Bytes out(size);
        int answer = ExtEscape(dc, static_cast<int>(code), 0, nullptr, static_cast<int>(size),
                               reinterpret_cast<LPSTR>(out.data()));
        return answer > 0 ? out : Bytes{};
    }
    template <typename T>
    static Bytes Of(const T &record)
    {
        return pesctest::Of(record);
    }
    HANDLE printer_ = nullptr;
    ModelSession *session_ = nullptr;
    std::unique_ptr<DocumentSettings> app_;
};

DOCINFOW Doc(LPCWSTR name)
{
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = name;
    return doc;
}

// Reads the job information the graphics module holds and checks it against
// what the events built, field by field.
void ExpectJobInfo(const Bytes &held, const JobInfo &built, WORD page)
{
    pesctest::JobInfoFields h, b;
    ASSERT_TRUE(pesctest::SplitJobInfo(held, &h));
    ASSERT_TRUE(pesctest::SplitJobInfo(pesctest::Of(built), &b));
    EXPECT_EQ(h.content, 1u);
    EXPECT_EQ(h.user, b.user);
    EXPECT_EQ(h.owner, b.owner);
    EXPECT_EQ(h.document, b.document);
    EXPECT_EQ(h.date, b.date);
    EXPECT_EQ(h.time, b.time);
    EXPECT_EQ(h.page, page);
}

TEST_F(EvtLive, SettingsAndJobInformationReadBackAsSent)
{
    for (WORD item = ITEM_ANNOTATION_USER; item <= ITEM_ANNOTATION_TIME; ++item)
        Set(item, 1);
    HDC dc = CreateDCW(nullptr, brtest::kEvtPrinter, nullptr, App());
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW doc = Doc(u"Read back");
    ASSERT_GT(StartDocW(dc, &doc), 0);
    JobRecord *record = Record(dc);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->jobInfo.annotationOn, 1u);
    EXPECT_EQ(std::u16string(record->jobInfo.documentName), u"Read back");
    Bytes settings = Get(dc, PESC_GET_SETTINGS_BLOCK, sizeof(DocumentSettings));
    ASSERT_EQ(settings.size(), sizeof(DocumentSettings));
    EXPECT_EQ(std::memcmp(settings.data(), &record->settings, sizeof(DocumentSettings)), 0)
        << "the settings block, its extended settings included";
    ASSERT_EQ(StartPage(dc), 1);
    Bytes job = Get(dc, PESC_GET_JOB_INFO, sizeof(JobInfo));
    ASSERT_EQ(job.size(), sizeof(JobInfo));
    ExpectJobInfo(job, record->jobInfo, 1);
    ASSERT_EQ(EndPage(dc), 1);

    // A reset resends the job data to the new device record.
    ASSERT_NE(ResetDCW(dc, App()), nullptr);
    ASSERT_EQ(StartPage(dc), 1);
    job = Get(dc, PESC_GET_JOB_INFO, sizeof(JobInfo));
    ASSERT_EQ(job.size(), sizeof(JobInfo)) << "the reset device record has the job information again";
    ExpectJobInfo(job, record->jobInfo, 2);
    settings = Get(dc, PESC_GET_SETTINGS_BLOCK, sizeof(DocumentSettings));
    ASSERT_EQ(settings.size(), sizeof(DocumentSettings));
    EXPECT_EQ(std::memcmp(settings.data() + DRIVER_DEVMODE_SIZE, &record->settings.extended, EXTENDED_SETTINGS_SIZE),
              0)
        << "the extended settings came back with the resend";
    ASSERT_EQ(EndPage(dc), 1);
    ASSERT_EQ(EndDoc(dc), 1);
    ASSERT_TRUE(DeleteDC(dc));
}

const char16_t kFax[] = u"brenna Fax";

class EvtLiveFax : public EvtLive {
protected:
    EvtLiveFax() : EvtLive(kFax, "brf300") {}
    static constexpr const char16_t *kNumbers[] = {u"5550101", u"5550202", u"5550303"};
    static std::string Number(size_t i)
    {
        std::u16string number = kNumbers[i];
        return std::string(number.begin(), number.end());
    }
    // Prints one page as a fax to the three recipients, with a cover sheet or
    // without; the header table STARTDOC built and the first spool job's id.
    void PrintFax(bool cover, pesctest::HeaderTable *split, int *job)
    {
        ASSERT_TRUE(brtest::WriteFaxRecipients(kFax, {kNumbers[0], kNumbers[1], kNumbers[2]}));
        Set(ITEM_FAX_MODE, 1);
        Set(ITEM_FAX_COVER_SHEET, cover ? 1 : 0);
        Set(ITEM_FAX_ONE_HEADER, 0);
        Set(ITEM_FAX_RECIPIENT_COUNT, 3);
        plt_ClearSpoolJobs();
        HDC dc = CreateDCW(nullptr, kFax, nullptr, App());
        ASSERT_NE(dc, nullptr) << GetLastError();
        DOCINFOW doc = Doc(u"Fax");
        *job = StartDocW(dc, &doc);
        ASSERT_GT(*job, 0);
        JobRecord *record = Record(dc);
        ASSERT_NE(record, nullptr);
        ASSERT_NE(record->headerTable, nullptr) << "a fax job's headers are prebuilt";
        ASSERT_NE(record->faxAnswer, 0u) << "the graphics module answers it is a fax model";
        Bytes table(reinterpret_cast<const BYTE *>(record->headerTable),
                    reinterpret_cast<const BYTE *>(record->headerTable) + evt_HeaderTableBytes(record->headerTable));
        ASSERT_TRUE(pesctest::SplitHeaderTable(table, split));
        ASSERT_EQ(split->count, 3u);
        for (uint32_t i = 0; i < split->count; ++i)
            EXPECT_NE(split->headers[i].find(Number(i)), std::string::npos) << "entry " << i << " carries its recipient";
        ASSERT_EQ(StartPage(dc), 1);
        ASSERT_EQ(EndPage(dc), 1);
        ASSERT_EQ(EndDoc(dc), 1);
        ASSERT_TRUE(DeleteDC(dc));
    }
};

// A fax to three recipients: the table holds three prebuilt headers, each
// with its recipient, and the spooled job starts with the table's header.
TEST_F(EvtLiveFax, TheTableHoldsAHeaderPerRecipientAndTheJobStartsWithIt)
{
    pesctest::HeaderTable split;
    int job = 0;
    ASSERT_NO_FATAL_FAILURE(PrintFax(false, &split, &job));
    PltSpoolJob spooled;
    std::string bytes;
    ASSERT_TRUE(plt_ReadSpoolJob(static_cast<DWORD>(job), spooled, &bytes));
    // The job goes to the recipients as one: its header is the table's first entry, as built.
    EXPECT_EQ(bytes.find(split.headers[0]), 0u) << bytes.substr(0, 300);
}

// A broadcast (a cover sheet to each of three recipients, a job each): the
// graphics module spools one job a recipient, and each starts with that
// recipient's prebuilt header from the table.
TEST_F(EvtLiveFax, ABroadcastSpoolsAJobPerRecipientEachWithItsHeader)
{
    pesctest::HeaderTable split;
    int job = 0;
    ASSERT_NO_FATAL_FAILURE(PrintFax(true, &split, &job));
    for (DWORD i = 0; i < 3; ++i) {
        PltSpoolJob spooled;
        std::string bytes;
        ASSERT_TRUE(plt_ReadSpoolJob(static_cast<DWORD>(job) + i, spooled, &bytes)) << "recipient " << i + 1;
        EXPECT_EQ(bytes.find(split.headers[i]), 0u) << "recipient " << i + 1 << "'s job: " << bytes.substr(0, 300);
        for (DWORD other = 0; other < 3; ++other) {
            if (other != i) {
                EXPECT_EQ(bytes.find(Number(other)), std::string::npos)
                    << "recipient " << i + 1 << "'s job names recipient " << other + 1;
            }
        }
    }
    PltSpoolJob none;
    std::string rest;
    EXPECT_FALSE(plt_ReadSpoolJob(static_cast<DWORD>(job) + 3, none, &rest)) << "three recipients, three jobs";
}

} // namespace
