// The recorders over the channel modes 0 to 4: the library is called in modes
// 1 and 4 (first), bytes are written in modes 2 to 4, mode 0 does nothing,
// and a failing library call in mode 4 writes nothing.
#include "dl_testing.h"

#include <functional>

namespace {

using dltest::Hex;
using dltest::HexOf;

// Runs one recorder through the five channel modes and compares its result, library calls and
// bytes with what the mode allows. InMode does the work: it brings the channel into a mode, marks
// the call log, records, takes the calls, then closes the mode's target and reads the bytes back
// from it. The tests differ in what they feed it: a table of recorders that succeed, and a library
// call made to fail. A last test, without InMode, checks how the start of a job derives the kind
// it passes on.
struct ModeCase {
    const char *name;
    std::function<INT(OutputChannel *)> record;
    const char *call;   // the library call of modes 1 and 4
    const char *bytes;  // the bytes of modes 2 to 4
};

class DlModes : public dltest::LibraryFixture {
protected:
    void SetUp() override
    {
        LibraryFixture::SetUp();
        // A fatal failure in the base SetUp only leaves that function, so it has to be asked for
        // here before a page is opened.
        if (HasFatalFailure())
            return;
        OpenPage();
    }
    void TearDown() override
    {
        // After a failed set-up there may be no device, and then no page to close.
        if (pdev_)
            ClosePage();
        LibraryFixture::TearDown();
    }
    // Records in a mode; answers the recorder's result, the calls and the bytes written.
    INT InMode(ChannelMode mode, const std::function<INT(OutputChannel *)> &record, std::vector<std::string> &calls,
               std::string &bytes)
    {
        const WCHAR *copy = u"C:\\copy.vfd";
        channel_->cursor.state = STORE_IDLE;
        // The page number just past the pages that the channel counts from firstPage.
        WORD page = static_cast<WORD>(channel_->firstPage + channel_->pageCount);
        ULONGLONG size = 0;
        if (mode == CHANNEL_STORE)
            EXPECT_EQ(och_BeginStoredPage(channel_, page), 0);
        else if (mode == CHANNEL_FILE)
            EXPECT_EQ(och_OpenCopyFile(channel_, copy, &size, OCH_COPY_NEW), 0);
        else if (mode == CHANNEL_PRINTER_AND_FILE)
            EXPECT_EQ(och_StartJobCopy(channel_, copy), 0);
        else if (mode == CHANNEL_CLOSED)
            channel_->mode = CHANNEL_CLOSED;
        // Mode 1 has no branch above, so the channel must already be in it. A run in mode 0 ends
        // by setting CHANNEL_PRINTER, which is why mode 1 can follow it.
        EXPECT_EQ(channel_->mode, mode);
        Mark();
        INT result = record(channel_);
        // Taken before the target is closed, so that calls made by closing do not count as the
        // recorder's.
        calls = Calls();
        bytes.clear();
        if (mode == CHANNEL_STORE) {
            EXPECT_EQ(och_EndStoredPage(channel_), 0);
            EXPECT_EQ(och_SeekStoredPage(channel_, page), 0);
            BYTE piece[256];
            INT n;
            // Reads on until the store gives 0 or an error, so a record longer than one piece is
            // still collected whole.
            while ((n = och_ReadStoreBytes(channel_, sizeof piece, piece)) > 0)
                bytes.append(reinterpret_cast<char *>(piece), n);
        } else if (mode == CHANNEL_FILE) {
            // The copy has to be closed before its bytes are read back from disk.
            EXPECT_EQ(och_CloseCopyFile(channel_, &size), 0);
            bytes = FileBytes(copy);
        } else if (mode == CHANNEL_PRINTER_AND_FILE) {
            EXPECT_EQ(och_EndJobCopy(channel_), 0);
            bytes = FileBytes(copy);
        } else {
            EXPECT_EQ(channel_->buffered, 0u) << "no display-list bytes in mode " << mode;
            channel_->mode = CHANNEL_PRINTER;
        }
        return result;
    }
};

TEST_F(DlModes, LibraryInModesOneAndFourBytesInModesTwoToFour)
{
    static const INT line[4] = {1, 2, 3, 4};
    static const BYTE mask[6] = {1, 2, 3, 4, 5, 6};
    // The two graphics mode values become bits: a first value that is not zero gives 01, a second
    // gives 04, and the library receives the pair in the opposite order. The 10 x 3 mask takes 2
    // bytes a row, so 6 in all.
    const ModeCase cases[] = {
        {"line cap", [](OutputChannel *c) { return dl_RecordLineCap(c, 2); }, "KR_SetLineCap 2", "41 45 02"},
        {"RGB colour", [](OutputChannel *c) { return dl_RecordSolidColor(c, 2, 4, 0xFF1020); },
         "KR_SetSolidColor 2 4 <ff1020>", "41 4d 02 04 ff1020"},
        {"line path", [](OutputChannel *c) { return dl_RecordLinePath(c, 2, line); }, "KR_AddLinePath 2 [1 2 3 4]",
         "42 50 0002 0001 0002 0003 0004"},
        {"graphics mode 5, 0", [](OutputChannel *c) { return dl_RecordGraphicsMode(c, 5, 0); },
         "KR_SetGraphicsMode 0 5", "46 46 01"},
        {"graphics mode 0, 7", [](OutputChannel *c) { return dl_RecordGraphicsMode(c, 0, 7); },
         "KR_SetGraphicsMode 7 0", "46 46 04"},
        {"mask pattern 10 x 3", [](OutputChannel *c) { return dl_RecordMaskPattern(c, 1, 2, 2, 3, 0x404040, 10, 3, mask); },
         "KR_SetMaskPattern (1,2) 2 3 1 <40> 10 3 <010203040506> 3 <00> 1", "41 4f 0001 0002 02 03 40 01 000a 0003 010203040506 01 03 00"},
    };
    // The mask pattern's record ends with this background, 01 03 00, so it must be set before the
    // cases run.
    ASSERT_EQ(dl_SetPatternBackground(channel_, 0, 3, 0, 0), 0);
    for (const ModeCase &c : cases) {
        for (ChannelMode mode = 0; mode <= 4; ++mode) {
            std::vector<std::string> calls;
            std::string bytes;
            EXPECT_EQ(InMode(mode, c.record, calls, bytes), 0) << c.name << " mode " << mode;
            bool library = mode == CHANNEL_PRINTER || mode == CHANNEL_PRINTER_AND_FILE;
            // Relies on the order of the mode values: 2, 3 and 4 are the ones from CHANNEL_STORE
            // upwards.
            bool writes = mode >= CHANNEL_STORE;
            EXPECT_EQ(calls, library ? std::vector<std::string>{c.call} : std::vector<std::string>{})
                << c.name << " mode " << mode;
            EXPECT_EQ(HexOf(bytes), writes ? HexOf(Hex(c.bytes)) : "") << c.name << " mode " << mode;
        }
    }
}

// Every later call of KR_SetLineCap answers -1.
class DlModesFailing : public DlModes {
protected:
    // Set in the constructor, which runs before SetUp.
    DlModesFailing() { faults_ = {"KR_SetLineCap:1=-1"}; }
};

TEST_F(DlModesFailing, FailingLibraryCallWritesNothing)
{
    for (ChannelMode mode = 0; mode <= 4; ++mode) {
        std::vector<std::string> calls;
        std::string bytes;
        // Modes 2 and 3 never reach the library, so the fault leaves them at 0 with their three
        // bytes written. Mode 4 returns the library's -1 and its copy stays empty.
        bool library = mode == CHANNEL_PRINTER || mode == CHANNEL_PRINTER_AND_FILE;
        EXPECT_EQ(InMode(mode, [](OutputChannel *c) { return dl_RecordLineCap(c, 2); }, calls, bytes),
                  library ? -1 : 0)
            << mode;
        EXPECT_EQ(HexOf(bytes), mode == CHANNEL_STORE || mode == CHANNEL_FILE ? "41 45 02" : "") << mode;
    }
}

class DlJobModes : public dltest::LibraryFixture {};

TEST_F(DlJobModes, StartJobPassesTheKindOfTheFlagsHighBits)
{
    // 0xC5 is 1100 0101 in binary; its two high bits, 0xC5 >> 6, give the 3 expected in the call.
    ASSERT_EQ(dl_RecordStartJob(channel_, 0xC5, 0, 0), 0);
    std::vector<std::string> calls = Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0], "KR_StartJob 3");
    EXPECT_EQ(dl_RecordEndJob(channel_), 0);
}

}  // namespace
