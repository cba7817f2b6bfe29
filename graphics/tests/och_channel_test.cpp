// The output channel: buffering, spooler pieces, modes, the job-copy file and
// its box, RAW jobs, and the sequencer's channel steps.
#include "och_testing.h"

#include "job/job_seq.h"

#include <winspool.h>

namespace {

using ochtest::ChannelFixture;

// The letters repeat every 23 bytes, and 23 does not divide 1,000,000, so a piece that is sent
// twice, skipped or swapped no longer matches. Byte 0 is 'a', while byte 1,000,000 is 'g'
// (1,000,000 % 23 = 6).
std::string Pattern(size_t n)
{
    std::string bytes(n, '\0');
    for (size_t i = 0; i < n; i++)
        bytes[i] = static_cast<char>('a' + i % 23);
    return bytes;
}

class Channel : public ChannelFixture {};

// Fills the buffer one byte at a time, since only single bytes can reach the exact limit. A buffer
// that is just full still waits; the next byte, which finds no room, sends it.
TEST_F(Channel, SmallWritesWaitInTheBufferUntilItWouldOverflow)
{
    OutputChannel *c = OpenChannel();
    for (int i = 0; i < OCH_BUFFER_SIZE; i++)
        ASSERT_EQ(och_Write(c, 1, "x"), 1);
    EXPECT_EQ(c->buffered, static_cast<DWORD>(OCH_BUFFER_SIZE));
    EXPECT_EQ(JobBytes(), "") << "2,048 bytes are still buffered";
    // The 2,049th flushes the 2,048 and goes out directly.
    ASSERT_EQ(och_Write(c, 1, "y"), 1);
    // The count is 0 and not 1: the byte that caused the flush was not left behind in the emptied
    // buffer.
    EXPECT_EQ(c->buffered, 0u);
    EXPECT_EQ(JobBytes(), std::string(OCH_BUFFER_SIZE, 'x') + "y");
}

// Each refused call is followed by a look at the channel where it could have changed something,
// because a failed call must leave the mode as it was.
TEST_F(Channel, BadWritesAndClosedChannels)
{
    // och_Create alone gives a channel in CHANNEL_CLOSED, with no printer. It takes bytes only
    // after it has been opened on a job.
    OutputChannel *closed = och_Create(module_);
    ASSERT_NE(closed, nullptr);
    // From here the fixture owns the channel and destroys it, so the test must not do so itself.
    channels_.push_back(closed);
    EXPECT_EQ(och_Write(closed, 1, "x"), -1);
    EXPECT_EQ(och_Flush(closed), -1);
    EXPECT_EQ(och_Write(nullptr, 1, "x"), -1);
    OutputChannel *c = OpenChannel();
    // A null buffer is accepted only with a length of 0; with 5 bytes promised it is an error.
    EXPECT_EQ(och_Write(c, 0, nullptr), 0);
    EXPECT_EQ(och_Write(c, 5, nullptr), -1);
    EXPECT_EQ(och_SetMode(c, 5), -1);
    EXPECT_EQ(c->mode, CHANNEL_PRINTER);
    // The failed open must leave the channel closed, or later writes would go to a printer it does
    // not have.
    EXPECT_EQ(och_OpenOnJob(closed, nullptr, nullptr, nullptr, 0), -1);
    EXPECT_EQ(closed->mode, CHANNEL_CLOSED);
    EXPECT_EQ(och_HasPrinter(closed), 0);
    EXPECT_EQ(och_CloseOnJob(closed, 1), -1);
}

// 2,500,000 bytes are far more than the buffer holds, so och_Write sends them on directly in
// pieces of at most 1,000,000. The table stops each of the three pieces in turn and checks both
// the answer and what had already gone out.
TEST_F(Channel, LargeWritesGoToTheSpoolerInMillionBytePieces)
{
    // Failing the n-th WritePrinter shows how many bytes the earlier pieces held.
    struct Case {
        const char *name;
        int failCall;     // 0: none fails
        DWORD shortCall;  // 1-based WritePrinter that writes short, 0: none
        DWORD shortBytes;
        // och_Write answers the full length or -1. Bytes that reached the spooler before the
        // failure are not reported: the last case answers -1 although 2,000,100 bytes (two full
        // pieces and 100) were taken.
        INT result;
        size_t spooled;
    } cases[] = {
        {"three pieces of 1,000,000, 1,000,000 and 500,000", 0, 0, 0, 2500000, 2500000},
        {"the first piece fails", 1, 0, 0, -1, 0},
        {"the second piece fails after one million", 2, 0, 0, -1, 1000000},
        {"the last piece fails after two million", 3, 0, 0, -1, 2000000},
        {"a short first piece", 0, 1, 10, -1, 10},
        {"a short last piece fails the write", 0, 3, 100, -1, 2000100},
    };
    std::string bytes = Pattern(2500000);
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        OutputChannel *c = OpenChannel();
        // The failure is set after OpenChannel, so piece 1 of the write is the first call it
        // counts.
        if (k.failCall)
            plt_FailWritePrinter(k.failCall, ERROR_DISK_FULL);
        if (k.shortCall)
            plt_ShortWritePrinter(static_cast<int>(k.shortCall), k.shortBytes);
        EXPECT_EQ(och_Write(c, static_cast<DWORD>(bytes.size()), bytes.data()), k.result);
        std::string spooled = JobBytes();
        EXPECT_EQ(spooled.size(), k.spooled);
        // Comparing with the front of the pattern shows that the pieces went out in order and
        // without gaps, which the size alone would not.
        EXPECT_EQ(spooled, bytes.substr(0, spooled.size()));
        // Call number 0 switches the failures off, so one case cannot leak into the next.
        plt_FailWritePrinter(0, 0);
        plt_ShortWritePrinter(0, 0);
    }
}

// Unlike och_Write, this call answers TRUE or FALSE and gives the count through a pointer. The two
// report a short last piece differently, so a caller of this one has to compare the count with the
// length it asked for.
TEST_F(Channel, ChunkedWritesAnswerTheTotalOrNothing)
{
    HANDLE h = JobHandle();
    std::string bytes = Pattern(1500000);
    // A start value other than 0 shows that the call itself sets the count to 0 when it refuses
    // the null handle.
    DWORD written = 7;
    EXPECT_FALSE(och_WritePrinterChunked(nullptr, bytes.data(), 10, &written));
    EXPECT_EQ(written, 0u);
    // As with och_Write, no buffer is needed for 0 bytes, and one is needed for 10.
    EXPECT_TRUE(och_WritePrinterChunked(h, nullptr, 0, &written));
    EXPECT_EQ(written, 0u);
    EXPECT_FALSE(och_WritePrinterChunked(h, nullptr, 10, &written));
    // A short middle piece fails with 0 written; a short last one reports its count.
    plt_ShortWritePrinter(1, 999999);
    // 1,500,000 bytes make two pieces of 1,000,000 and 500,000. The first takes 999,999, one byte
    // too few, so sending the second would leave a gap; the call fails instead.
    EXPECT_FALSE(och_WritePrinterChunked(h, bytes.data(), 1500000, &written));
    EXPECT_EQ(written, 0u);
    // The count starts again when the failure is set, so 2 means the second piece of the next
    // call.
    plt_ShortWritePrinter(2, 1000);
    EXPECT_TRUE(och_WritePrinterChunked(h, bytes.data(), 1500000, &written));
    // 1,000,000 from the full first piece and 1,000 from the short second one.
    EXPECT_EQ(written, 1001000u);
}

// The flush hands over 100 bytes and the spooler takes 60. The buffer is empty afterwards all the
// same: the other 40 bytes are dropped, and a second flush would not send the first 60 again.
TEST_F(Channel, ShortFlushFails)
{
    OutputChannel *c = OpenChannel();
    ASSERT_EQ(och_Write(c, 100, Pattern(100).data()), 100);
    plt_ShortWritePrinter(1, 60);
    EXPECT_EQ(och_Flush(c), -1);
    EXPECT_EQ(c->buffered, 0u);
    EXPECT_EQ(JobBytes().size(), 60u);
}

TEST_F(Channel, DriverBytesReachTheSpoolerBeforeLaterOutputOnTheHandle)
{
    // What another writer on the same handle sends after a flush follows the
    // buffered bytes: the flush is what keeps the order.
    OutputChannel *c = OpenChannel();
    ASSERT_EQ(och_Write(c, 6, "header"), 6);
    ASSERT_EQ(och_Flush(c), 0);
    DWORD wrote = 0;
    ASSERT_TRUE(WritePrinter(c->printer, const_cast<char *>("-library-"), 9, &wrote));
    ASSERT_EQ(och_Write(c, 7, "trailer"), 7);
    // Nobody flushes "trailer", and its 7 bytes are still buffered here. Closing with 1 has to
    // send them before it lets go of the printer.
    ASSERT_EQ(och_CloseOnJob(c, 1), 0);
    EXPECT_EQ(JobBytes(), "header-library-trailer");
    EXPECT_EQ(c->mode, CHANNEL_CLOSED);
    EXPECT_EQ(och_HasPrinter(c), 0);
}

// 3,000 bytes pass the buffer and go to both places at once. The file takes 1,000 and reports a
// full disk; after OK only the remaining 2,000 are written, and only to the file. Sending the
// whole write again would print the bytes twice.
TEST_F(Channel, ACopyWriteOnAFullDiskAsksAndRetriesOnlyTheFile)
{
    const WCHAR *path = TEXT("C:\\Windows\\Temp\\copy.vfd");
    struct Case {
        const char *name;
        std::vector<int> answers;
        INT result;
        size_t fileBytes;
    } cases[] = {
        {"OK writes the rest to the file", {IDOK}, 3000, 3000},
        {"OK twice on a disk full twice", {IDOK, IDOK}, 3000, 3000},
        {"Cancel fails the write", {IDCANCEL}, -1, 1000},
        {"another answer fails the write", {IDABORT}, -1, 1000},
    };
    std::string bytes = Pattern(3000);
    for (const auto &k : cases) {
        SCOPED_TRACE(k.name);
        OutputChannel *c = OpenChannel();
        c->copyMessage = OCH_COPY_MESSAGE;
        ASSERT_EQ(och_StartJobCopy(c, path), 0);
        EXPECT_EQ(c->mode, CHANNEL_PRINTER_AND_FILE);
        // The call fails but 1,000 bytes are already on the disk, so the retry has to go on from
        // byte 1,000.
        plt_FailWriteFile(path, 1, PLT_WRITE_SHORT_FALSE, 1000, ERROR_DISK_FULL);
        if (k.answers.size() > 1)
            plt_FailWriteFile(path, 1, PLT_WRITE_FAIL, 0, ERROR_DISK_FULL);  // the retry fails too
        plt_PushMessageBoxAnswers(k.answers);
        // The log is emptied so that the number of boxes below belongs to this case alone.
        plt_ClearMessageBoxLog();
        EXPECT_EQ(och_Write(c, 3000, bytes.data()), k.result);
        // This holds for the cancelled cases too: the write answers -1 although the printer has
        // all 3,000 bytes.
        EXPECT_EQ(JobBytes(), bytes) << "the spooler took the bytes once";
        auto boxes = plt_MessageBoxLog();
        // One box for each failed file write: two failures ask twice, and a retry that works asks
        // no more.
        ASSERT_EQ(boxes.size(), k.answers.size());
        EXPECT_EQ(boxes[0].caption, String(6));
        EXPECT_EQ(boxes[0].text, String(OCH_COPY_MESSAGE));
        EXPECT_EQ(boxes[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND));
        // Ending the copy also works after a write that failed, and it takes the channel back to
        // the printer without closing it.
        EXPECT_EQ(och_EndJobCopy(c), 0);
        EXPECT_EQ(c->mode, CHANNEL_PRINTER);
        EXPECT_EQ(c->copyFile, INVALID_HANDLE_VALUE);
        EXPECT_EQ(FileBytes(path), bytes.substr(0, k.fileBytes));
        Destroy(c);
        // The next case uses the same path, so bytes left here must not be there to be mistaken
        // for its own.
        DeleteFileW(path);
    }
}

TEST_F(Channel, TheCopyBoxReadsFromTheRightForRightToLeftLanguages)
{
    // The sample module's language 1033 reads left to right; a channel without
    // a message module has an empty language string, which counts as right to left.
    OutputChannel *ltr = och_Create(module_);
    OutputChannel *none = och_Create(nullptr);
    ASSERT_TRUE(ltr && none);
    channels_.push_back(ltr);
    channels_.push_back(none);
    // The answers are used in order: the first box, from the channel with a module, gets OK, and
    // the second gets Cancel.
    plt_PushMessageBoxAnswers({IDOK, IDCANCEL});
    EXPECT_EQ(och_AskCopyRetry(ltr), IDOK);
    EXPECT_EQ(och_AskCopyRetry(none), IDCANCEL);
    auto boxes = plt_MessageBoxLog();
    ASSERT_EQ(boxes.size(), 2u);
    // The mask picks out just the two direction flags. They go together: both are missing here and
    // both are set in the other box.
    EXPECT_EQ(boxes[0].type & (MB_RTLREADING | MB_RIGHT), 0u);
    EXPECT_EQ(boxes[1].type & (MB_RTLREADING | MB_RIGHT), static_cast<UINT>(MB_RTLREADING | MB_RIGHT));
}

// och_StartJobCopy accepts a channel in CHANNEL_PRINTER and no other mode. Each refusal is checked
// for what it leaves behind: no file, no handle and an unchanged mode.
TEST_F(Channel, JobCopyStartsOnlyOnThePrinter)
{
    const WCHAR *path = TEXT("C:\\Windows\\Temp\\copy.vfd");
    OutputChannel *c = OpenChannel();
    ASSERT_EQ(och_SetMode(c, CHANNEL_STORE), 0);
    EXPECT_EQ(och_StartJobCopy(c, path), -1);
    EXPECT_FALSE(Exists(path)) << "nothing is opened in mode 2";
    EXPECT_EQ(c->copyFile, INVALID_HANDLE_VALUE);
    ASSERT_EQ(och_SetMode(c, CHANNEL_PRINTER), 0);
    // A copy file that cannot be made leaves the channel on the printer.
    plt_FailCreateFile(TEXT("copy.vfd"), 1);
    // The failure is used up by this call, so the same call works two lines below. A failed start
    // can be repeated.
    EXPECT_EQ(och_StartJobCopy(c, path), -1);
    EXPECT_EQ(c->mode, CHANNEL_PRINTER);
    ASSERT_EQ(och_StartJobCopy(c, path), 0);
    // The first start moved the channel to CHANNEL_PRINTER_AND_FILE, so it no longer meets the
    // condition.
    EXPECT_EQ(och_StartJobCopy(c, path), -1) << "one copy at a time";
    ASSERT_EQ(och_Write(c, 5, "bytes"), 5);
    ULONGLONG size = 0;
    // Five bytes would fit in the buffer many times over. That both the size and the job's bytes
    // are complete after this call shows that nothing stays waiting once the copy is closed.
    EXPECT_EQ(och_CloseCopyFile(c, &size), 0);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(JobBytes(), "bytes");
    // Opened again without "new", the copy keeps its bytes and gives its size.
    EXPECT_EQ(och_OpenCopyFile(c, path, &size, 0), 0);
    EXPECT_EQ(size, 5u);
    // Opened this way, and not through och_StartJobCopy, the channel writes to the file alone.
    EXPECT_EQ(c->mode, CHANNEL_FILE);
    // The size is optional; null means the caller does not want it.
    EXPECT_EQ(och_CloseCopyFile(c, nullptr), 0);
}

// The two files are treated differently: the copy belongs to the user and stays, with its handle
// closed, while the store's work file is deleted together with its registry entry.
TEST_F(Channel, DestroyClosesTheCopyFileAndDeletesTheWorkFile)
{
    OutputChannel *c = OpenChannel();
    ASSERT_EQ(och_StartJobCopy(c, TEXT("C:\\Windows\\Temp\\copy.vfd")), 0);
    ASSERT_EQ(och_OpenStore(c, 1, 116, 4), 0);
    // The name is copied first, because the channel that holds it is gone after Destroy.
    std::u16string work = c->store.name;
    ASSERT_TRUE(Exists(work.c_str()));
    Destroy(c);
    EXPECT_FALSE(Exists(work.c_str()));
    // The copy file's handle is gone: it opens without sharing now.
    HANDLE h = CreateFileW(TEXT("C:\\Windows\\Temp\\copy.vfd"), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                           0, nullptr);
    EXPECT_NE(h, INVALID_HANDLE_VALUE);
    CloseHandle(h);
    std::u16string list = och_GetTempKeyBase() + u"TempFile";
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, list.c_str(), &key), ERROR_SUCCESS);
    WCHAR name[MAX_PATH];
    // Index 0 asks for the first entry, so "no more items" means that the whole list is empty.
    EXPECT_EQ(RegEnumKeyW(key, 0, name, MAX_PATH), ERROR_NO_MORE_ITEMS) << "its list entry went with it";
    RegCloseKey(key);
    EXPECT_EQ(och_Destroy(nullptr), 0);
}

// Opening takes several steps, and a failure at any of those listed must undo the ones before it.
// The document that did not start still has an open printer to close; the page that did not start
// also has a job to end.
TEST_F(Channel, RawJobsOpenAndCloseEveryStep)
{
    struct Open {
        const char *name;
        PltSpoolerCall fail;  // PLT_SPL_CALL_COUNT: none
    } opens[] = {
        {"every step works", PLT_SPL_CALL_COUNT},
        {"the printer information cannot be read", PLT_SPL_GET_PRINTER},
        {"the printer cannot be opened", PLT_SPL_OPEN_PRINTER},
        {"the document does not start", PLT_SPL_START_DOC},
        {"the page does not start", PLT_SPL_START_PAGE},
    };
    HANDLE job = JobHandle();
    for (const auto &k : opens) {
        SCOPED_TRACE(k.name);
        // This channel is not given to the fixture, so the loop destroys it at its end.
        OutputChannel *c = och_Create(module_);
        ASSERT_NE(c, nullptr);
        // Counted before the open, since the fixture's own job already holds a handle. Only the
        // difference matters.
        size_t printers = plt_OpenPrinterCount();
        size_t jobs = plt_ListSpoolJobs().size();
        if (k.fail != PLT_SPL_CALL_COUNT)
            plt_FailSpoolerCall(k.fail, 1, ERROR_ACCESS_DENIED);
        INT opened = och_OpenRawJob(c, job, nullptr, u"second recipient", 0);
        // Call number 0 switches the failure off. PLT_SPL_CALL_COUNT is no real call, so the case
        // without a failure names any valid one.
        plt_FailSpoolerCall(k.fail == PLT_SPL_CALL_COUNT ? PLT_SPL_OPEN_PRINTER : k.fail, 0, 0);
        if (k.fail == PLT_SPL_CALL_COUNT) {
            ASSERT_EQ(opened, 0);
            EXPECT_EQ(c->mode, CHANNEL_PRINTER);
            // The RAW job prints through a handle of its own, which is why closing it must also
            // close a printer.
            EXPECT_NE(c->printer, job);
            ASSERT_EQ(och_Write(c, 4, "page"), 4);
            EXPECT_EQ(och_CloseRawJob(c, 1), 0);
            auto list = plt_ListSpoolJobs();
            // The new job is the last in the list, so back() below is the one just closed.
            ASSERT_EQ(list.size(), jobs + 1);
            EXPECT_EQ(list.back().document, u"second recipient");
            EXPECT_EQ(list.back().state, "completed");
            EXPECT_EQ(list.back().pages, 1u);
            EXPECT_EQ(JobBytes(list.back().id), "page");
        } else {
            EXPECT_EQ(opened, -1);
            EXPECT_EQ(c->mode, CHANNEL_CLOSED);
            EXPECT_EQ(c->printer, nullptr);
            for (const auto &j : plt_ListSpoolJobs()) {
                // The fixture's job may well still be printing, so it is left out.
                if (j.id != jobId_) {
                    EXPECT_NE(j.state, "printing") << "no job is left open";
                }
            }
        }
        EXPECT_EQ(plt_OpenPrinterCount(), printers) << "the RAW job's handle is closed";
        EXPECT_EQ(och_Destroy(c), 0);
    }

    struct Close {
        const char *name;
        PltSpoolerCall fail;
    } closes[] = {{"the page does not end", PLT_SPL_END_PAGE}, {"the document does not end", PLT_SPL_END_DOC}};
    // Here the closing steps fail. och_CloseRawJob reports -1 but must go on to the end, since a
    // caller has no second chance: the channel is closed and its handle is gone.
    for (const auto &k : closes) {
        SCOPED_TRACE(k.name);
        OutputChannel *c = och_Create(module_);
        ASSERT_NE(c, nullptr);
        size_t printers = plt_OpenPrinterCount();
        ASSERT_EQ(och_OpenRawJob(c, job, nullptr, u"again", 0), 0);
        // Set only after the open has worked, so the failure falls into the close.
        plt_FailSpoolerCall(k.fail, 1, ERROR_ACCESS_DENIED);
        EXPECT_EQ(och_CloseRawJob(c, 1), -1);
        plt_FailSpoolerCall(k.fail, 0, 0);
        EXPECT_EQ(c->mode, CHANNEL_CLOSED);
        EXPECT_EQ(c->printer, nullptr);
        EXPECT_EQ(plt_OpenPrinterCount(), printers) << "the printer is closed all the same";
        EXPECT_EQ(och_Destroy(c), 0);
    }
    EXPECT_EQ(och_OpenRawPrinterJob(nullptr, nullptr, nullptr, 0), nullptr);
}

// Walks the steps by hand in the order a job takes them: create, open, write, close, a RAW job,
// close again, destroy. Values set beforehand show what each step resets.
TEST_F(Channel, TheSequencerStepsKeepTheChannelOfTheRecord)
{
    HANDLE printer = Printer();
    DHPDEV handle = Enable(nullptr, printer);
    ASSERT_NE(handle, nullptr);
    Pdev *pdev = reinterpret_cast<Pdev *>(handle);
    // Any value other than 0 will do; job_CreateChannel has to clear it.
    pdev->jobState.capture = 7;
    ASSERT_EQ(job_CreateChannel(pdev), 0);
    ASSERT_NE(pdev->channel, nullptr);
    EXPECT_EQ(pdev->jobState.capture, 0u);
    EXPECT_EQ(pdev->channel->messageModule, module_);
    // job_OpenChannel takes the printer from the job options, not the handle the record was
    // enabled with, so this must be set first.
    pdev->jobOptions.printer = JobHandle();
    pdev->jobState.census.enabled = 1;
    ASSERT_EQ(job_OpenChannel(pdev), 0);
    EXPECT_EQ(pdev->jobState.census.enabled, 0u);
    EXPECT_EQ(pdev->channel->printer, pdev->jobOptions.printer);
    // Raw bytes only once the first page has begun.
    EXPECT_EQ(job_WriteRaw(pdev, 3, "abc"), -1);
    // No page is really started here, so the flag that job_WriteRaw looks at is set by hand.
    pdev->jobState.state |= JOB_PAGE_BEGUN;
    // The answer is 0 for success, not the number of bytes as with och_Write.
    EXPECT_EQ(job_WriteRaw(pdev, 3, "abc"), 0);
    EXPECT_EQ(job_CloseJobChannel(pdev, 1), 0);
    EXPECT_EQ(JobBytes(), "abc");
    // A later recipient's RAW job is closed as a RAW job.
    size_t printers = plt_OpenPrinterCount();
    ASSERT_EQ(job_OpenRawJob(pdev), 0);
    EXPECT_EQ(job_WriteRaw(pdev, 2, "de"), 0);
    // The same call closes both kinds of job. For a RAW job it also has to close the printer
    // job_OpenRawJob opened, or the count below would be one higher.
    EXPECT_EQ(job_CloseJobChannel(pdev, 1), 0);
    EXPECT_EQ(plt_OpenPrinterCount(), printers);
    // Closing a closed channel is no error at this level, whereas och_CloseOnJob answers -1 for
    // it.
    EXPECT_EQ(job_CloseChannel(pdev, 1), 0) << "nothing to close";
    EXPECT_EQ(job_EndJobCopy(pdev), 0);
    EXPECT_EQ(job_DestroyChannel(pdev), 0);
    EXPECT_EQ(pdev->channel, nullptr);
    DrvDisablePDEV(handle);
}

// Goes through the driver's entry points instead of the single steps. A normal end flushes, closes
// and destroys the channel; an abort leaves it to DrvDisablePDEV.
TEST_F(Channel, ADocumentOpensItsChannelOnTheJobAndItsEndReleasesIt)
{
    HANDLE job = JobHandle();
    DHPDEV handle = Enable(nullptr, job);
    ASSERT_NE(handle, nullptr);
    Pdev *pdev = reinterpret_cast<Pdev *>(handle);
    SURFOBJ so{};
    // The same handle stands in both fields, so the entry points find the record through the
    // surface.
    so.dhpdev = handle;
    so.dhsurf = reinterpret_cast<DHSURF>(handle);
    so.iType = STYPE_DEVICE;
    ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"doc"), jobId_));
    ASSERT_NE(pdev->channel, nullptr);
    EXPECT_EQ(pdev->channel->mode, CHANNEL_PRINTER);
    EXPECT_EQ(pdev->channel->printer, job);
    ASSERT_TRUE(DrvStartPage(&so));
    ASSERT_EQ(och_Write(pdev->channel, 12, "driver bytes"), 12);
    // The driver may write bytes of its own around these, so the test searches for them and does
    // not compare the whole job.
    EXPECT_EQ(JobBytes().find("driver bytes"), std::string::npos) << "still buffered";
    ASSERT_TRUE(DrvEndDoc(&so, 0));
    EXPECT_NE(JobBytes().find("driver bytes"), std::string::npos) << "the end flushed them";
    EXPECT_EQ(pdev->channel, nullptr);

    // An aborted document keeps its channel, and its work file, until the record goes.
    ASSERT_TRUE(DrvStartDoc(&so, const_cast<LPWSTR>(u"aborted"), jobId_));
    ASSERT_NE(pdev->channel, nullptr);
    // An open store puts a file on the disk, which makes it visible when the channel is really
    // released.
    ASSERT_EQ(och_OpenStore(pdev->channel, 1, 116, 4), 0);
    std::u16string work = pdev->channel->store.name;
    ASSERT_TRUE(DrvEndDoc(&so, ED_ABORTDOC));
    EXPECT_NE(pdev->channel, nullptr);
    EXPECT_TRUE(Exists(work.c_str()));
    DrvDisablePDEV(handle);
    EXPECT_FALSE(Exists(work.c_str())) << "the work file goes with the channel";
}

} // namespace
