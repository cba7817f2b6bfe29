// The job records of the document events: newest first per printer handle,
// freed with their header table at DELETEDC, safe from two threads; and
// DrvDocumentEvent as GDI calls it through the host on a sample printer.
#include "events/evt_docevent.h"

#include "driver_install.h"
#include "plt/gdihost.h"
#include "root_fixture.h"
#include "ui_sheet.h"

#include <winddiui.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

// Makes, finds and deletes job records under invented printer handles, first directly and then
// through DrvDocumentEvent. The records live in one list for the whole module, which the process
// attach in SetUp makes ready. TearDown expects that list to be empty, so each test has to delete
// what it makes. The last test lets the host raise the events on a sample printer and compares
// their order and answers.
HANDLE Handle(uintptr_t n)
{
    return reinterpret_cast<HANDLE>(n);
}

class EvtRecords : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        DllInitialize(nullptr, DLL_PROCESS_ATTACH, nullptr);
        ASSERT_EQ(ui_GetJobRecordList()->ready, 1);
    }
    void TearDown() override
    {
        // Looked at before the detach, while the list is still set up.
        EXPECT_EQ(ui_GetJobRecordList()->head, nullptr) << "every record is freed";
        DllInitialize(nullptr, DLL_PROCESS_DETACH, nullptr);
        RootFixture::TearDown();
    }
};

TEST_F(EvtRecords, LookupsAndDeletesTakeTheNewestRecordOfAHandle)
{
    JobRecord *first = evt_NewJobRecord(Handle(0x10));
    JobRecord *other = evt_NewJobRecord(Handle(0x20));
    JobRecord *second = evt_NewJobRecord(Handle(0x10));
    ASSERT_TRUE(first && other && second);
    EXPECT_EQ(second->attached, 0u) << "a record starts zero-filled";
    EXPECT_EQ(evt_FindJobRecord(Handle(0x10)), second);
    EXPECT_EQ(evt_FindJobRecord(Handle(0x30)), nullptr);
    // The record owns the block from here on and frees it when it is deleted, so the test must not
    // free it.
    second->headerTable = static_cast<HeaderStringTable *>(GlobalAlloc(GPTR, 64));
    EXPECT_EQ(evt_DeleteJobRecord(Handle(0x10)), 1);
    // Deleting takes the newest record alone: with second gone, first is found again under the
    // same handle.
    EXPECT_EQ(evt_FindJobRecord(Handle(0x10)), first);
    EXPECT_EQ(evt_DeleteJobRecord(Handle(0x10)), 1);
    EXPECT_EQ(evt_DeleteJobRecord(Handle(0x10)), 1) << "no record left is no failure";
    EXPECT_EQ(evt_FindJobRecord(Handle(0x20)), other);
    EXPECT_EQ(evt_DeleteJobRecord(Handle(0x20)), 1);
}

TEST_F(EvtRecords, HeaderTableSizeIsComputedPastThirtyTwoBits)
{
    HeaderStringTable head{.count = 0x10000, .bound = 0xFFFFFFF0u, .entriesOffset = 16, .placeholderOffset = 0};
    // The size is the entries' offset plus count * (bound + 8). Here that is far above 4 GB, so
    // the expected value is computed in 64 bits as well.
    EXPECT_EQ(evt_HeaderTableBytes(&head), 16 + 0x10000ull * (0xFFFFFFF0ull + 8));
    HeaderStringTable three{.count = 3, .bound = 100, .entriesOffset = 16, .placeholderOffset = 16 + 3 * 104};
    // 16 + 3 * (100 + 8) = 340 bytes.
    EXPECT_EQ(evt_HeaderTableBytes(&three), 16u + 3u * 108u);
}

TEST_F(EvtRecords, TwoThreadsMakeFindAndDeleteRecords)
{
    auto work = [](uintptr_t base) {
        for (int round = 0; round < 200; round++) {
            // Each thread goes round seven handles of its own, and the two ranges do not meet.
            // What the threads share is the list, so found stays valid until this thread deletes
            // it.
            HANDLE h = Handle(base + static_cast<uintptr_t>(round % 7));
            JobRecord *made = evt_NewJobRecord(h);
            ASSERT_NE(made, nullptr);
            JobRecord *found = evt_FindJobRecord(h);
            ASSERT_NE(found, nullptr);
            EXPECT_EQ(found->printer, h);
            evt_DeleteJobRecord(h);
        }
    };
    std::thread a(work, 0x1000), b(work, 0x2000);
    a.join();
    b.join();
}

TEST_F(EvtRecords, DocumentEventAnswersByEvent)
{
    ULONG_PTR none = 0;
    EXPECT_EQ(DrvDocumentEvent(nullptr, nullptr, DOCUMENTEVENT_CREATEDCPRE, 0, nullptr, 0, nullptr),
              DOCUMENTEVENT_FAILURE);
    struct Case {
        int event;
        int answer;
    };
    // Events the module does not handle answer 0, whether GDI defines the number or not.
    const Case unhandled[] = {{9, 0}, {11, 0}, {12, 0}, {14, 0}, {99, 0}};
    for (const Case &c : unhandled)
        EXPECT_EQ(DrvDocumentEvent(Handle(0x40), nullptr, c.event, 0, nullptr, 0, nullptr), c.answer) << c.event;
    // A printer that cannot be read makes no record.
    EXPECT_EQ(DrvDocumentEvent(Handle(0x40), nullptr, DOCUMENTEVENT_CREATEDCPRE, 0, nullptr, sizeof none, &none),
              DOCUMENTEVENT_FAILURE);
    EXPECT_EQ(none, 0u) << "nothing handed out";
    EXPECT_EQ(evt_FindJobRecord(Handle(0x40)), nullptr);
    // Deleting without a record answers 1, as evt_DeleteJobRecord does when none is left.
    EXPECT_EQ(DrvDocumentEvent(Handle(0x40), nullptr, DOCUMENTEVENT_DELETEDC, 0, nullptr, 0, nullptr), 1);
}

// The host loads the module for each event; its record keeps it loaded while
// the device context lives.
TEST_F(EvtRecords, TheHostCallsTheModulesEventsOnASamplePrinter)
{
    ASSERT_TRUE(brtest::AddSamplePrinter(u"brenna Colour", "brc5150"));
    plt_GdiHostClearLog();
    HDC dc = CreateDCW(nullptr, u"brenna Colour", nullptr, nullptr);
    ASSERT_NE(dc, nullptr) << GetLastError();
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = u"Events";
    ASSERT_GT(StartDocW(dc, &doc), 0);
    ASSERT_EQ(StartPage(dc), 1);
    ASSERT_EQ(EndPage(dc), 1);
    ASSERT_EQ(EndDoc(dc), 1);
    ASSERT_TRUE(DeleteDC(dc));
    std::vector<std::string> events;
    // The host logs other calls as well, so only the event lines are kept.
    for (const std::string &line : plt_GdiHostLog())
        if (line.rfind("DrvDocumentEvent ", 0) == 0)
            events.push_back(line);
    // ENDDOCPOST is not handled and answers 0. DELETEDC frees the record that CREATEDCPRE made,
    // which TearDown's check of the list relies on.
    const std::vector<std::string> expected = {
        "DrvDocumentEvent CREATEDCPRE -> 1", "DrvDocumentEvent CREATEDCPOST -> 1", "DrvDocumentEvent STARTDOC -> 1",
        "DrvDocumentEvent STARTDOCPOST -> 1", "DrvDocumentEvent STARTPAGE -> 1",  "DrvDocumentEvent ENDPAGE -> 1",
        "DrvDocumentEvent ENDDOC -> 1",      "DrvDocumentEvent ENDDOCPOST -> 0", "DrvDocumentEvent DELETEDC -> 1"};
    EXPECT_EQ(events, expected);
}

} // namespace
