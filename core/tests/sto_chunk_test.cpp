// Printer-data chunks: sizes at the chunk and count limits, the readers' checks,
// deletion, and rewrites interrupted at every single write.
#include "sto_testing.h"

#include <gtest/gtest.h>

namespace {

using namespace stotest;

class StoChunk : public StoreFixture {
protected:
    // Reads kind 2 into a new buffer; empty when the read fails.
    bool ReadKind(ChunkedDataKind kind, std::vector<BYTE> *out)
    {
        // With FALSE as the last argument the reader allocates the block, and this helper frees it
        // after copying. The block must still be null after a failure, since nobody would free it
        // then; out keeps its earlier contents in that case, so tests look at the return value
        // first.
        void *block = nullptr;
        DWORD size = 0xEEEE;
        if (!sto_ReadChunkedData(printer_, &size, kind, 0, &block, FALSE)) {
            EXPECT_EQ(block, nullptr);
            return false;
        }
        out->assign((BYTE *)block, (BYTE *)block + size);
        GlobalFree(block);
        return true;
    }
};

TEST_F(StoChunk, RoundTripsAtTheChunkAndCountLimits)
{
    struct Case {
        size_t size;
        int chunks;
    };
    // A chunk holds 768 bytes and a block at most 99 chunks, so 99 x 768 = 76032 is the largest
    // size. The cases sit on both sides of the first chunk boundary and at that limit.
    const Case cases[] = {{1, 1}, {767, 1}, {768, 1}, {769, 2}, {1536, 2}, {76032, 99}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<BYTE> data = Pattern(c.size, (unsigned)c.size);
        ASSERT_EQ(sto_WriteChunkedData(printer_, data.data(), (DWORD)c.size, CHUNK_PRINTER_DATA), 1);
        std::vector<BYTE> size;
        ASSERT_TRUE(DataValue("PrinterDataSize", &size));
        ASSERT_EQ(size.size(), 4u);
        EXPECT_EQ(*(DWORD *)size.data(), (DWORD)c.size) << "the settled size value is the plain length";
        std::vector<BYTE> last;
        ASSERT_TRUE(DataValue("PrinterData" + std::to_string(c.chunks), &last));
        // Chunks are numbered from 1 and all but the last are full: 769 bytes leave 769 - 768 = 1
        // byte for chunk 2.
        EXPECT_EQ(last.size(), c.size - (c.chunks - 1) * 768u);
        EXPECT_FALSE(DataValue("PrinterData" + std::to_string(c.chunks + 1))) << "no chunk past the block";
        std::vector<BYTE> back;
        ASSERT_TRUE(ReadKind(CHUNK_PRINTER_DATA, &back));
        EXPECT_EQ(back, data);
    }
}

TEST_F(StoChunk, OnePastTheCountLimitIsRefusedUntouched)
{
    std::vector<BYTE> old = Pattern(1000, 1);
    ASSERT_EQ(sto_WriteChunkedData(printer_, old.data(), 1000, CHUNK_PRINTER_DATA), 1);
    // 76033 bytes would need a hundredth chunk. Both writers must refuse before they store
    // anything, so the old block, held in chunks 1 and 2, still reads back.
    std::vector<BYTE> big = Pattern(76033, 2);
    EXPECT_EQ(sto_WriteChunkedData(printer_, big.data(), 76033, CHUNK_PRINTER_DATA), 0);
    EXPECT_EQ(sto_WriteChunkedPrinterData(printer_, big.data(), 76033, TEXT("Other"), TEXT("OtherSize")), 0);
    EXPECT_FALSE(DataValue("OtherSize"));
    EXPECT_FALSE(DataValue("PrinterData3"));
    std::vector<BYTE> back;
    ASSERT_TRUE(ReadKind(CHUNK_PRINTER_DATA, &back));
    EXPECT_EQ(back, old);
}

TEST_F(StoChunk, BadArgumentsAndEmptyBlocks)
{
    BYTE b[4] = {1, 2, 3, 4};
    EXPECT_EQ(sto_WriteChunkedData(printer_, b, 0, CHUNK_PRINTER_DATA), 0);
    EXPECT_EQ(sto_WriteChunkedData(printer_, b, 4, (ChunkedDataKind)5), 0);
    EXPECT_EQ(sto_WriteChunkedData(nullptr, b, 4, CHUNK_PRINTER_DATA), 0);
    EXPECT_EQ(sto_WriteChunkedData(printer_, nullptr, 4, CHUNK_PRINTER_DATA), 0);
    EXPECT_FALSE(DataValue("PrinterDataSize"));

    // The writer that takes value names differs from the kind-based one: it accepts an empty
    // block, even with a null pointer, and stores a size value of 0 without a chunk.
    ASSERT_EQ(sto_WriteChunkedPrinterData(printer_, nullptr, 0, TEXT("Empty"), TEXT("EmptySize")), 1);
    std::vector<BYTE> size;
    ASSERT_TRUE(DataValue("EmptySize", &size));
    EXPECT_EQ(*(DWORD *)size.data(), 0u);
    EXPECT_FALSE(DataValue("Empty1"));
    // Success with a null buffer is the answer for an empty block, so a caller must not take the
    // null for a failure. The starting values show that both outputs are really set.
    void *buffer = (void *)1;
    DWORD got = 7;
    ASSERT_EQ(sto_ReadChunkedPrinterData(printer_, &buffer, &got, TEXT("Empty"), TEXT("EmptySize")), 1);
    EXPECT_EQ(got, 0u);
    EXPECT_EQ(buffer, nullptr);

    // The kind-based reader refuses a zero length and a missing size value.
    DWORD zero = 0;
    SetDataValue("TMBInfoSize", REG_DWORD, &zero, 4);
    SetDataValue("PaperMarginArraySize", REG_DWORD, &zero, 4);
    std::vector<BYTE> back;
    EXPECT_FALSE(ReadKind(CHUNK_PAPER_MARGIN_ARRAY, &back));
    EXPECT_FALSE(ReadKind(CHUNK_USER_SETTING_INFO, &back));
    DWORD dummy = 0;
    void *holder = nullptr;
    EXPECT_EQ(sto_ReadChunkedData(printer_, nullptr, CHUNK_PRINTER_DATA, 0, &holder, FALSE), 0);
    EXPECT_EQ(sto_ReadChunkedData(printer_, &dummy, (ChunkedDataKind)7, 0, &holder, FALSE), 0);
}

TEST_F(StoChunk, ReaderChecksEveryChunkAndTheCallersBuffer)
{
    // 2000 bytes make chunks of 768, 768 and 464.
    std::vector<BYTE> data = Pattern(2000, 3);
    ASSERT_EQ(sto_WriteChunkedData(printer_, data.data(), 2000, CHUNK_PRINTER_DATA), 1);

    // The caller's buffer: exact size, one less, one more.
    struct Case {
        DWORD capacity;
        int ok;
    };
    // With TRUE the reader fills the caller's buffer. The size goes in as the capacity and comes
    // out as the stored length, so a capacity of 2001 returns 2000; the pointer itself stays the
    // caller's.
    for (const Case &c : {Case{2000, 1}, Case{1999, 0}, Case{2001, 1}}) {
        std::vector<BYTE> buffer(c.capacity, 0xCC);
        void *holder = buffer.data();
        DWORD size = c.capacity;
        EXPECT_EQ(sto_ReadChunkedData(printer_, &size, CHUNK_PRINTER_DATA, 0, &holder, TRUE), c.ok) << c.capacity;
        EXPECT_EQ(holder, buffer.data());
        if (c.ok) {
            EXPECT_EQ(size, 2000u);
            EXPECT_TRUE(std::equal(data.begin(), data.end(), buffer.begin()));
        }
    }

    // A chunk longer than its share fails; a shorter one leaves zeros.
    std::vector<BYTE> longer(769, 1);
    SetDataValue("PrinterData2", REG_BINARY, longer.data(), 769);
    std::vector<BYTE> back;
    EXPECT_FALSE(ReadKind(CHUNK_PRINTER_DATA, &back));
    std::vector<BYTE> shorter(10, 9);
    SetDataValue("PrinterData2", REG_BINARY, shorter.data(), 10);
    ASSERT_TRUE(ReadKind(CHUNK_PRINTER_DATA, &back));
    // Chunk 2 starts at byte 768 and now holds 10 bytes, so index 777 is its last and 778 is
    // already zero fill. A short chunk thus reads as success, and chunk 3 keeps its place.
    EXPECT_EQ(back[768 + 9], 9);
    EXPECT_EQ(back[768 + 10], 0);

    // A missing chunk fails and hands out nothing.
    std::u16string two = brtest::W("PrinterData2");
    ASSERT_EQ(DeletePrinterDataW(printer_, two.data()), (DWORD)ERROR_SUCCESS);
    EXPECT_FALSE(ReadKind(CHUNK_PRINTER_DATA, &back));

    // A size value naming more than 99 chunks fails.
    DWORD huge = 76033;
    SetDataValue("PrinterDataSize", REG_DWORD, &huge, 4);
    EXPECT_FALSE(ReadKind(CHUNK_PRINTER_DATA, &back));
}

TEST_F(StoChunk, DeleteRemovesChunksThenTheSizeValue)
{
    // Deleting a block that has no size value counts as success, unlike the zero size and the
    // missing chunk below.
    EXPECT_EQ(sto_DeleteChunkedData(printer_, CHUNK_PAPER_MARGIN_ARRAY), 1) << "never stored";
    std::vector<BYTE> data = Pattern(1600, 4);
    ASSERT_EQ(sto_WriteChunkedData(printer_, data.data(), 1600, CHUNK_PAPER_MARGIN_ARRAY), 1);
    EXPECT_EQ(sto_DeleteChunkedData(printer_, CHUNK_PAPER_MARGIN_ARRAY), 1);
    for (const char *name : {"PaperMarginArraySize", "PaperMarginArray1", "PaperMarginArray3"})
        EXPECT_FALSE(DataValue(name)) << name;

    DWORD zero = 0;
    SetDataValue("PaperMarginArraySize", REG_DWORD, &zero, 4);
    EXPECT_EQ(sto_DeleteChunkedData(printer_, CHUNK_PAPER_MARGIN_ARRAY), 0) << "a zero size deletes nothing";
    EXPECT_TRUE(DataValue("PaperMarginArraySize"));

    // The length 1600 calls for three chunks, and only the first is stored. The delete fails at
    // chunk 2 and must leave the size value, which goes last.
    DWORD three = 1600;
    SetDataValue("PaperMarginArraySize", REG_DWORD, &three, 4);
    SetDataValue("PaperMarginArray1", REG_BINARY, data.data(), 768);
    EXPECT_EQ(sto_DeleteChunkedData(printer_, CHUNK_PAPER_MARGIN_ARRAY), 0) << "chunk 2 is missing";
    EXPECT_TRUE(DataValue("PaperMarginArraySize"));
}

// Every printer-data write of a rewrite fails in turn; the value then reads as
// the old block or the new one, never as a mix, and a later write settles it.
TEST_F(StoChunk, InterruptedRewriteReadsAsOldOrNew)
{
    struct Case {
        size_t oldSize;
        size_t newSize;
    };
    // The pairs are a block that grows, one that shrinks, one that crosses a chunk boundary by a
    // single byte, and a first write with nothing stored before.
    const Case cases[] = {{2000, 5000}, {5000, 800}, {768, 769}, {0, 1500}};
    for (const Case &c : cases) {
        // A rewrite stores its chunks twice, first staged and then copied to their final place,
        // with a size value written after each pass: 5000 bytes make 7 chunks and 2 x 7 + 2 = 16
        // writes. The loop goes one further, for a round in which the failure lies past the last
        // write.
        int writes = 2 * (int)((c.newSize + 767) / 768) + 2;
        for (int n = 1; n <= writes + 1; ++n) {
            SCOPED_TRACE(testing::Message() << c.oldSize << " -> " << c.newSize << ", write " << n);
            // Each round starts from the same state. The result is not checked, as there may be
            // nothing to delete.
            sto_DeleteChunkedData(printer_, CHUNK_PRINTER_DATA);
            std::vector<BYTE> oldData = Pattern(c.oldSize, 11), newData = Pattern(c.newSize, 12);
            // The kind-based writer refuses an empty block, so an old size of 0 is set up by
            // storing nothing.
            if (c.oldSize) {
                ASSERT_EQ(sto_WriteChunkedData(printer_, oldData.data(), (DWORD)c.oldSize, CHUNK_PRINTER_DATA), 1);
            }
            // The failure is armed only after the old block is stored, so that n counts the writes
            // of the rewrite alone, and is disarmed before the value is read and written again.
            plt_FailPrinterDataWrite(n, ERROR_DISK_FULL);
            INT written = sto_WriteChunkedData(printer_, newData.data(), (DWORD)c.newSize, CHUNK_PRINTER_DATA);
            plt_FailPrinterDataWrite(0, 0);
            std::vector<BYTE> back;
            bool read = ReadKind(CHUNK_PRINTER_DATA, &back);
            // Success can be reported although a write failed: once the size value names the
            // staged chunks, the new block is complete. A reported failure says only that the
            // block is whole, not which of the two it is.
            if (written) {
                ASSERT_TRUE(read);
                EXPECT_EQ(back, newData) << "a reported success reads as the new block";
            } else if (c.oldSize) {
                ASSERT_TRUE(read) << "a failed rewrite keeps a readable block";
                EXPECT_TRUE(back == oldData || back == newData) << "mixed block";
            } else {
                // With no old block to fall back on, a failed first write may leave nothing
                // readable, but never part of the new data.
                EXPECT_TRUE(!read || back == newData);
            }
            // A clean write afterwards settles the value.
            ASSERT_EQ(sto_WriteChunkedData(printer_, newData.data(), (DWORD)c.newSize, CHUNK_PRINTER_DATA), 1);
            ASSERT_TRUE(ReadKind(CHUNK_PRINTER_DATA, &back));
            EXPECT_EQ(back, newData);
            std::vector<BYTE> size;
            ASSERT_TRUE(DataValue("PrinterDataSize", &size));
            // After the clean write the size value must be the plain length again, no longer
            // referring to staged chunks.
            EXPECT_EQ(*(DWORD *)size.data(), (DWORD)c.newSize);
        }
    }
}

// An interrupted rewrite followed by another interrupted rewrite still reads whole.
TEST_F(StoChunk, TwoInterruptedRewritesInARow)
{
    // The blocks take 4, 6 and 5 chunks, and their patterns differ so that a mix of them would
    // show.
    std::vector<BYTE> a = Pattern(3000, 21), b = Pattern(4000, 22), c = Pattern(3500, 23);
    ASSERT_EQ(sto_WriteChunkedData(printer_, a.data(), 3000, CHUNK_PRINTER_DATA), 1);
    // b stops right after its commit (staged chunks, size value) with the copy unmade.
    plt_FailPrinterDataWrite(8, ERROR_DISK_FULL);
    // The six chunks of b are staged by writes 1 to 6 and write 7 sets the size value. Write 8,
    // the first copy, fails, but b is already committed, so the call reports success.
    EXPECT_EQ(sto_WriteChunkedData(printer_, b.data(), 4000, CHUNK_PRINTER_DATA), 1);
    std::vector<BYTE> size;
    ASSERT_TRUE(DataValue("PrinterDataSize", &size));
    // The bits from STO_SIZE_BASE_SHIFT upwards are zero in a settled size value; here they tell
    // the reader to look for the chunks elsewhere than at chunk 1.
    EXPECT_NE(*(DWORD *)size.data() >> STO_SIZE_BASE_SHIFT, 0u) << "left pointing at the staged chunks";
    std::vector<BYTE> back;
    ASSERT_TRUE(ReadKind(CHUNK_PRINTER_DATA, &back));
    EXPECT_EQ(back, b);
    // The state is not reset between rounds: the rewrite to c starts over from whatever the last
    // failure left, with b still staged at first. The loop ends once c can be read.
    for (int n = 1; n < 30; ++n) {
        plt_FailPrinterDataWrite(n, ERROR_DISK_FULL);
        INT written = sto_WriteChunkedData(printer_, c.data(), 3500, CHUNK_PRINTER_DATA);
        plt_FailPrinterDataWrite(0, 0);
        ASSERT_TRUE(ReadKind(CHUNK_PRINTER_DATA, &back)) << n;
        // The old block b is acceptable only when the write reported failure; after a success c
        // must be there.
        EXPECT_TRUE(back == c || (!written && back == b)) << n;
        if (back == c)
            break;
    }
}

TEST_F(StoChunk, FontSubstitutionTableIsCheckedWhenRead)
{
    const WCHAR pairs[] = TEXT("Arial\0Helvetica\0Times\0Roman\0");
    DWORD bytes = sizeof(pairs);  // the closing empty string's NUL is the array's own
    // No length is passed: the writer finds the end at the empty string that closes the list. The
    // size stored is 29 units of 2 bytes, 58, with that last NUL included.
    ASSERT_EQ(sto_WriteFontSubstTable(printer_, 0, pairs), 1);
    std::vector<BYTE> size;
    ASSERT_TRUE(DataValue("FontSubTableSize", &size));
    EXPECT_EQ(*(DWORD *)size.data(), bytes);
    // The table comes back as an allocated copy that the caller frees, or as null when it is
    // absent or malformed.
    LPWSTR stored = sto_ReadStoredFontSubstTable(printer_);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(memcmp(stored, pairs, bytes), 0);
    GlobalFree(stored);
    EXPECT_EQ(sto_EnsureFontSubstTable(printer_, 0, session_), 1);
    // A null session is refused even though a table is already stored.
    EXPECT_EQ(sto_EnsureFontSubstTable(printer_, 0, nullptr), 0);

    // A stored list that does not close within its length is not handed out.
    const WCHAR open[] = {'A', 0, 'B'};
    ASSERT_EQ(sto_WriteChunkedData(printer_, open, sizeof(open), CHUNK_FONT_SUB_TABLE), 1);
    EXPECT_EQ(sto_ReadStoredFontSubstTable(printer_), nullptr);
}

} // namespace
