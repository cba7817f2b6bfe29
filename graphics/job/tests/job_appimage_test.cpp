// Application images drawn through DrvEscape on an open document: pieces of a
// transfer reaching the stand-in library as one image command, the header
// built from the image record and the bitmap information (compression kind,
// pixel format, palette), the rotations, and inputs whose records, offsets or
// lengths reach past the input refused without drawing.
#include "draw/tests/drw_testing.h"

#include "gdv_escape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Bitwise CRC-32 with the reflected polynomial. It starts from all ones but leaves out the final
// inversion, so the caller applies that.
DWORD Crc(const BYTE *p, size_t n, DWORD c = 0xFFFFFFFFu)
{
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    }
    return c;
}

// Appends one PNG chunk in order: big-endian body length, four-letter type, body, CRC. The length
// counts the body alone, so an empty body still adds 12 bytes.
void Chunk(std::vector<BYTE> &out, const char *type, const std::vector<BYTE> &body)
{
    auto be = [&](DWORD v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(static_cast<BYTE>(v >> s));
    };
    be(static_cast<DWORD>(body.size()));
    // Taken after the length is written, because the CRC covers the type and body but not the
    // length.
    size_t at = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    be(Crc(out.data() + at, out.size() - at) ^ 0xFFFFFFFFu);
}

// A grey-ramp RGB PNG of the size with its picture data in stored deflate
// blocks, padded with an ancillary chunk to `bytes` when that is larger.
std::vector<BYTE> Png(WORD width, WORD height, size_t bytes = 0)
{
    std::vector<BYTE> raw;
    for (WORD y = 0; y < height; ++y) {
        // Each PNG row starts with a filter byte, and 0 means unfiltered. A 40-pixel row is
        // therefore 1 + 3 * 40 = 121 bytes.
        raw.push_back(0);
        for (WORD x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                raw.push_back(static_cast<BYTE>(x * 5 + y));
    }
    std::vector<BYTE> z = {0x78, 0x01};
    // A stored block's length field is 16 bits, hence the 65535 limit. The `at == 0` test lets
    // empty data through once, so the stream still gets a final block.
    for (size_t at = 0; at < raw.size() || at == 0;) {
        size_t n = std::min<size_t>(65535, raw.size() - at);
        bool last = at + n == raw.size();
        z.push_back(last ? 1 : 0);
        // Length, then its one's complement, each low byte first. Inflaters check the two against
        // each other.
        z.push_back(static_cast<BYTE>(n));
        z.push_back(static_cast<BYTE>(n >> 8));
        z.push_back(static_cast<BYTE>(~n));
        z.push_back(static_cast<BYTE>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(at), raw.begin() + static_cast<std::ptrdiff_t>(at + n));
        at += n;
        if (last)
            break;
    }
    // Adler-32 of the uncompressed rows, which ends a zlib stream high byte first. Reducing on
    // each byte keeps both sums below 65521, so `b` fits in the upper half.
    DWORD a = 1, b = 0;
    for (BYTE v : raw)
        a = (a + v) % 65521, b = (b + a) % 65521;
    for (int s = 24; s >= 0; s -= 8)
        z.push_back(static_cast<BYTE>(((b << 16) | a) >> s));
    std::vector<BYTE> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // Width and height are four-byte big-endian fields, and a WORD fills only the lower two. The 8
    // and 2 after them mean eight bits a sample and RGB.
    std::vector<BYTE> ihdr = {0, 0, static_cast<BYTE>(width >> 8), static_cast<BYTE>(width), 0, 0,
                              static_cast<BYTE>(height >> 8), static_cast<BYTE>(height), 8, 2, 0, 0, 0};
    Chunk(out, "IHDR", ihdr);
    Chunk(out, "IDAT", z);
    // The 12 is the closing IEND chunk, counted before it is written. Padding needs 12 more for
    // its own framing, and with no room beyond that `bytes` has no effect. For 40 by 500, `end` is
    // 60568, so a request for 65281 gets a padding body of 4701 bytes.
    size_t end = out.size() + 12;
    if (bytes > end + 12)
        Chunk(out, "prVt", std::vector<BYTE>(bytes - end - 12, 0x5A));
    Chunk(out, "IEND", {});
    return out;
}

// Layout of the inputs built here: size field, transfer header, two unused
// words, the rectangle's offset, the rectangle, the image record, the bitmap
// information with its colour table, then the piece's data.
constexpr DWORD kRectAt = 40;
// The record is copied in after the rectangle, so the rectangle must fit in the 8 bytes between 40
// and 48.
constexpr DWORD kRecordAt = 48;
constexpr DWORD kInfoAt = kRecordAt + sizeof(AppImageRecord);
constexpr DWORD kTableAt = kInfoAt + sizeof(BITMAPINFOHEADER);

// One transfer piece, with defaults describing a complete 3000-byte, 24-bit PNG transfer. Tests
// change single fields and call Build, so each input differs from an acceptable layout only where
// the test means it to.
struct Piece {
    DWORD total = 3000;
    DWORD offset = 0;
    DWORD bytes = 3000;
    WORD id = 0;
    WORD rotation = 0;
    bool rect = true;
    DWORD compression = 5;  // BI_PNG
    WORD bitCount = 24;
    // Set separately from `tableEntries`, so the bitmap information can claim more colours than
    // the input holds.
    DWORD coloursUsed = 0;
    DWORD tableEntries = 0;  // entries present in the input
    WORD zero = 0;
    LONG bitmapWidth = 40;
    WORD height = 30;
    // Borrowed, so the vector must outlive Build. `offset + bytes` must not exceed its size, since
    // Build indexes it unchecked.
    const std::vector<BYTE> *image = nullptr;  // the whole image's data (else a count)

    std::vector<BYTE> Build() const
    {
        DWORD dataAt = kTableAt + 4 * tableEntries;
        // Zero-filled, so whatever is not written below, such as the size field and the unused
        // words, reads as 0.
        std::vector<BYTE> in(dataAt + bytes, 0);
        AppImageHeader h{0, kRecordAt, total, offset, bytes, id, rotation};
        std::memcpy(in.data() + 4, &h, sizeof h);
        DWORD rectOffset = rect ? kRectAt : 0;
        std::memcpy(in.data() + APPESC_IMAGE_RECT_AT, &rectOffset, 4);
        AppImageRect r{100, 200, 300, 400};
        std::memcpy(in.data() + kRectAt, &r, sizeof r);
        AppImageRecord rec{};
        rec.x = 120;
        rec.y = 240;
        // Together with the image size these give the scale the tests expect: 40 / 80 = 0.5 across
        // and 30 / 20 = 1.5 down.
        rec.scaleWidth = 80;
        rec.scaleHeight = 20;
        rec.zero[1] = zero;
        rec.imageWidth = 40;
        rec.imageHeight = height;
        rec.dataOffset = dataAt;
        rec.infoOffset = kInfoAt;
        rec.rop = 0xCC0020;
        std::memcpy(in.data() + kRecordAt, &rec, sizeof rec);
        BITMAPINFOHEADER bmi{};
        bmi.biSize = sizeof bmi;
        bmi.biWidth = bitmapWidth;
        bmi.biHeight = height;
        bmi.biPlanes = 1;
        bmi.biBitCount = bitCount;
        bmi.biCompression = compression;
        bmi.biClrUsed = coloursUsed;
        std::memcpy(in.data() + kInfoAt, &bmi, sizeof bmi);
        for (DWORD i = 0; i < tableEntries; ++i) {
            // The first byte varies with the index to tell entries apart. 0xEE marks the fourth
            // byte, so it would show if it were passed on.
            BYTE entry[4] = {static_cast<BYTE>(i), 0x20, 0x30, 0xEE};
            std::memcpy(in.data() + kTableAt + 4 * i, entry, 4);
        }
        for (DWORD i = 0; i < bytes; ++i)
            in[dataAt + i] = image ? (*image)[offset + i] : static_cast<BYTE>(offset + i);
        return in;
    }
};

class AppImageDraw : public drwtest::DrawFixture {
protected:
    // The control call has to succeed before any image is sent. Marking last keeps the calls made
    // by opening and control out of what the tests examine.
    void SetUp() override
    {
        DrawFixture::SetUp();
        Open();
        ASSERT_EQ(Control(1), 1);
        Mark();
    }
    // The vector's size is the input length given to the driver, so offsets in the input are out
    // of range relative to that. No output buffer is passed, and the answer is the return value
    // alone.
    INT Send(ULONG code, const std::vector<BYTE> &in)
    {
        return static_cast<INT>(
            DrvEscape(&so_, code, static_cast<ULONG>(in.size()), const_cast<BYTE *>(in.data()), 0, nullptr));
    }
    INT Control(WORD sub)
    {
        AppEscapeControl c{8, sub, 0};
        std::vector<BYTE> in(sizeof c);
        std::memcpy(in.data(), &c, sizeof c);
        return Send(APPESC_CONTROL, in);
    }
    INT Draw(const Piece &p) { return Send(APPESC_IMAGE, p.Build()); }
    // The library's image commands since the mark.
    std::vector<std::string> Images()
    {
        std::vector<std::string> out;
        // A prefix test. The trailing space keeps out longer command names that begin the same
        // way.
        for (const std::string &l : Calls())
            if (l.rfind("DrawImage ", 0) == 0)
                out.push_back(l);
        return out;
    }
};

// The first piece goes with id 0 and its answer is the id that later pieces must carry. The PNG is
// 3698 bytes, so the pieces hold 1232, 1232 and 1234, the last taking the remainder of the
// division.
TEST_F(AppImageDraw, ThreePiecesMakeOneImageAndLaterPiecesSendOnlyData)
{
    std::vector<BYTE> png = Png(40, 30);
    Piece p;
    p.image = &png;
    p.total = static_cast<DWORD>(png.size());
    p.bytes = p.total / 3;
    INT id = Draw(p);
    ASSERT_GT(id, 0);
    std::vector<std::string> first = Names();
    EXPECT_NE(std::find(first.begin(), first.end(), "SetRectangleClip"), first.end()) << Joined(Calls());
    EXPECT_TRUE(Images().empty()) << "the image waits for its data";
    Mark();
    p.id = static_cast<WORD>(id);
    p.offset = p.bytes;
    EXPECT_EQ(Draw(p), id);
    EXPECT_TRUE(Calls().empty()) << "a later piece sends no clip, raster operation or header: " << Joined(Calls());
    p.offset = 2 * p.bytes;
    p.bytes = p.total - p.offset;
    EXPECT_EQ(Draw(p), id);
    std::vector<std::string> images = Images();
    ASSERT_EQ(images.size(), 1u) << Joined(Calls());
    // Position, scale, no mask, source, PNG with RGB pixels and the whole length.
    EXPECT_EQ(images[0].rfind("DrawImage 120 240 0.5 0 0 1.5 0 0 40 30 0 0 0 1 4 0 0 0 0 null 8 8 1 " +
                                  std::to_string(png.size()) + " ",
                              0),
              0u)
        << images[0];
}

TEST_F(AppImageDraw, APieceLongerThanOneWriteArrivesWhole)
{
    std::vector<BYTE> png = Png(40, 500, 65281);
    ASSERT_EQ(png.size(), 65281u);
    Piece p;
    p.image = &png;
    p.height = 500;
    p.total = p.bytes = 65281;
    EXPECT_GT(Draw(p), 0) << Joined(Calls());
    EXPECT_EQ(Images().size(), 1u) << Joined(Calls());
}

// Png still writes RGB pixels here. Only the bitmap information says 8 bits, so the palette can
// come from nowhere but the input's colour table. Sixteen entries of three bytes give the 48
// looked for below.
TEST_F(AppImageDraw, EightBitPngSendsThreeBytesAPaletteEntry)
{
    std::vector<BYTE> png = Png(40, 30);
    Piece p;
    p.image = &png;
    p.total = p.bytes = static_cast<DWORD>(png.size());
    p.bitCount = 8;
    p.coloursUsed = 16;
    p.tableEntries = 16;
    EXPECT_GT(Draw(p), 0);
    std::vector<std::string> images = Images();
    ASSERT_EQ(images.size(), 1u) << Joined(Calls());
    // The palette's bytes: blue, green, red of each entry, the fourth byte dropped.
    EXPECT_NE(images[0].find(" 48 "), std::string::npos) << images[0];
    EXPECT_NE(images[0].find("002030012030"), std::string::npos) << images[0];
}

// Two refusals are told apart: APPESC_IMAGE_NOT_TAKEN for images the driver declines, and -1 for
// input it treats as an error.
TEST_F(AppImageDraw, ImagesTheDriverDoesNotTakeOrCannotRead)
{
    Piece rotated;
    rotated.rotation = 45;
    Piece reserved;
    reserved.zero = 1;
    Piece otherWidth;
    otherWidth.bitmapWidth = 41;
    Piece bitmap;
    bitmap.compression = 0;
    Piece jpegRotated;
    jpegRotated.compression = 4;
    jpegRotated.rotation = 91;
    Piece png16;
    png16.compression = 5;
    png16.bitCount = 16;
    Piece shortTable;
    shortTable.compression = 5;
    shortTable.bitCount = 8;
    shortTable.coloursUsed = 16;
    shortTable.tableEntries = 0;
    // Sixteen entries need 64 bytes, and the input ends 60 bytes after the table's start.
    shortTable.bytes = 60;  // the data stand where the table should be, 4 bytes short of it
    shortTable.total = 60;
    struct Case {
        const char *what;
        std::vector<BYTE> in;
        INT answer;
    } cases[] = {
        {"rotation 45", rotated.Build(), APPESC_IMAGE_NOT_TAKEN},
        {"a reserved word not 0", reserved.Build(), APPESC_IMAGE_NOT_TAKEN},
        {"a bitmap width other than the record's", otherWidth.Build(), APPESC_IMAGE_NOT_TAKEN},
        {"an uncompressed bitmap", bitmap.Build(), -1},
        {"a JPEG at 91 degrees", jpegRotated.Build(), APPESC_IMAGE_NOT_TAKEN},
        {"a 16-bit PNG", png16.Build(), -1},
        {"a colour table reaching past the input", shortTable.Build(), -1},
    };
    // Overwrites one offset field in a default input. A `value` of 0 is a marker for three bytes
    // before the end, where even a four-byte read would cross it. 0xFFFFFFFF tests for
    // wrap-around: adding a length of 3000 in 32 bits gives 2999, which would look in range.
    auto past = [](DWORD at, DWORD value) {
        std::vector<BYTE> in = Piece{}.Build();
        if (value == 0)
            value = static_cast<DWORD>(in.size()) - 3;
        std::memcpy(in.data() + at, &value, 4);
        return in;
    };
    std::vector<std::pair<const char *, std::vector<BYTE>>> refused = {
        {"a rectangle past the input", past(APPESC_IMAGE_RECT_AT, 0)},
        {"bitmap information past the input", past(kRecordAt + offsetof(AppImageRecord, infoOffset), 0)},
        {"bitmap information at offset 0", past(kRecordAt + offsetof(AppImageRecord, infoOffset), 0xFFFFFFFFu)},
        {"data whose length reaches past the input", past(kRecordAt + offsetof(AppImageRecord, dataOffset), 0)},
        {"data at offset 0xFFFFFFFF", past(kRecordAt + offsetof(AppImageRecord, dataOffset), 0xFFFFFFFFu)},
    };
    for (const auto &c : cases) {
        Mark();
        EXPECT_EQ(Send(APPESC_IMAGE, c.in), c.answer) << c.what;
        EXPECT_TRUE(Calls().empty()) << c.what << ": " << Joined(Calls());
    }
    for (const auto &r : refused) {
        Mark();
        EXPECT_EQ(Send(APPESC_IMAGE, r.second), -1) << r.first;
        // Looser than the loop above: other library calls may happen before the refusal, but no
        // image command.
        EXPECT_TRUE(Images().empty()) << r.first;
    }
}

// The piece itself is valid, so the -1 can only come from flushing the image already queued.
TEST_F(AppImageDraw, AFailedFlushOfHeldImagesAnswersMinusOne)
{
    // A held image whose clip cannot be set makes the flush fail.
    ImageHeader held{};
    held.width = held.height = 2;
    held.colourKind = 4;
    held.imageBytes = 12;
    RECTL dest{0, 0, 2, 2};
    HGLOBAL bits = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, 12);
    ASSERT_EQ(drw_QueueImage(pdev_, nullptr, &dest, &held, bits, nullptr), 0);
    ImagePlacement p{};
    // Read, changed and written back, so only the clip differs from what queueing stored.
    ASSERT_EQ(drw_GetPlacement(pdev_->imageQueue->first, &p), 0);
    p.clip.iDComplexity = 9;
    ASSERT_EQ(drw_SetPlacement(pdev_->imageQueue->first, &p), 0);
    std::vector<BYTE> png = Png(40, 30);
    Piece piece;
    piece.image = &png;
    piece.total = piece.bytes = static_cast<DWORD>(png.size());
    EXPECT_EQ(Draw(piece), -1);
    // A failed flush still empties the queue, so the bad image is not tried again with the next
    // piece.
    EXPECT_EQ(pdev_->imageQueue->count, 0u);
    EXPECT_TRUE(Images().empty());
}

// Unequal scales of 2 and 3 and a 40 by 30 image expose swapped axes. The origin terms are the
// unscaled image sizes: 180 degrees expects 40 and 30, not 80 and 90. Every value is a small whole
// number, so exact float comparison holds.
TEST(AppImageRotation, EachRotationsMatrixAndOrigin)
{
    struct Case {
        WORD rotation;
        FLOAT m[6];
    } cases[] = {
        {0, {2, 0, 0, 3, 0, 0}},
        {90, {0, -3, 2, 0, 0, 30}},
        {180, {-2, 0, 0, -3, 40, 30}},
        {270, {0, 3, -2, 0, 40, 0}},
    };
    for (const auto &c : cases) {
        ImageHeader h{};
        h.width = 40;
        h.height = 30;
        ASSERT_EQ(job_RotateAppImage(&h, c.rotation, 2, 3), 0) << c.rotation;
        for (int i = 0; i < 6; ++i)
            EXPECT_EQ(h.m[i], c.m[i]) << c.rotation << " m" << i;
    }
    ImageHeader h{};
    EXPECT_EQ(job_RotateAppImage(&h, 45, 1, 1), -1);
    EXPECT_EQ(job_RotateAppImage(nullptr, 0, 1, 1), -1);
}

}  // namespace
