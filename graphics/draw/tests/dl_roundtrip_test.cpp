// The round trip that guards the format: each command-layer script runs in
// channel mode 1 against the stand-in library (call log A) and in mode 2 into
// the page store (bytes B); playing B gives log A again at every buffer
// capacity, and B cut at any byte ends with -3, or 0 at a command boundary.
#include "dl_testing.h"

#include "draw/gst.h"
#include "plt/text.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <random>

namespace {

using Script = std::function<INT(CommandLayer *)>;

// Sends each step and answers -1 at the first that fails.
INT All(std::initializer_list<INT> results)
{
    // The steps are calls inside a braced list, which C++ evaluates from left to right before this
    // loop starts. The commands are thus sent in the written order, and one that fails does not
    // keep the later ones from being sent.
    for (INT r : results)
        if (r != 0)
            return -1;
    return 0;
}

// Colour kind 3 takes one byte and kind 4 takes three, so each array must go with its own kind.
const BYTE kGrey[] = {0x80};

// A JPEG picture of 4 x 2 pixels: 633 bytes, no multiple of its height.
const char kJpeg[] =
    "ffd8ffe000104a46494600010100000100010000ffdb00430050373c463c32504641465a55505f78c882786e6e78f5af"
    "b991c8ffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffdb004301555a"
    "5a786978eb8282ebffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff"
    "ffffffffffffffffffffffffffffffc00011080002000403012200021101031101ffc4001f0000010501010101010100"
    "000000000000000102030405060708090a0bffc400b5100002010303020403050504040000017d010203000411051221"
    "31410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25262728292a3435363738393a"
    "434445464748494a535455565758595a636465666768696a737475767778797a838485868788898a9293949596979899"
    "9aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1"
    "f2f3f4f5f6f7f8f9faffc4001f0100030101010101010101010000000000000102030405060708090a0bffc400b51100"
    "020102040403040705040400010277000102031104052131061241510761711322328108144291a1b1c109233352f015"
    "6272d10a162434e125f11718191a262728292a35363738393a434445464748494a535455565758595a63646566676869"
    "6a737475767778797a82838485868788898a92939495969798999aa2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4"
    "c5c6c7c8c9cad2d3d4d5d6d7d8d9dae2e3e4e5e6e7e8e9eaf2f3f4f5f6f7f8f9faffda000c03010002110311003f0075"
    "bffaa145145311ffd9";
const BYTE kRed[] = {0xFF, 0x10, 0x20};

// Whole numbers that fit the short integer fields, such as a width of 3 and a miter limit of 10.
// Both ROP kinds and a named as well as a custom line type are included.
INT IntegerState(CommandLayer *l)
{
    static const INT dashes[2] = {3, 1};
    return All({gst_SetLineWidth(l, 3.0f), gst_SetLineCap(l, 1), gst_SetLineJoin(l, 2), gst_SetMiterLimit(l, 10.0f),
                gst_SetAdjustStroke(l, 1), gst_SetFillMode(l, 2), gst_SetDrawMode(l, 3), gst_SetRopMode(l, 1, 13),
                gst_SetRopMode(l, 2, 0x88), gst_SetGraphicsMode(l, 1, 0), gst_SetPatternResolution(l, 1, 300),
                gst_SetLineType(l, 2, 0.0f, 0, nullptr), gst_SetLineTypeInt(l, 6, 0, 2, dashes)});
}

// Values with fractions, such as the width 2.5, which a 16-bit integer field could not carry
// without changing the replayed call.
INT FloatState(CommandLayer *l)
{
    static const FLOAT axis[6] = {1.0f, 0.0f, 0.0f, 1.0f, 0.5f, -0.25f};
    static const FLOAT dashes[2] = {2.5f, 1.0f};
    return All({gst_SetAxis(l, axis), gst_SetLineWidth(l, 2.5f), gst_SetMiterLimit(l, 200.0f),
                gst_SetLineType(l, 6, 0.5f, 2, dashes)});
}

// The second clip has an edge at 40000, above the 32767 of a signed 16-bit field; cut to 16 bits
// it would come back as a negative number. The path points have 4 fraction bits, so 0x400 is 64.
INT Clips(CommandLayer *l)
{
    static const INT line[4] = {0x400, 0x100, 0x400, 0x400};
    return All({gst_InitClip(l), gst_SetRectClip(l, 0, 0, 100, 200), gst_SetRectClip(l, 0, 0, 40000, 100),
                gst_InitPath(l), gst_MovePoint(l, 0x100, 0x100), gst_AddLinePath(l, 2, line), gst_ClosePath(l),
                gst_ClipPath(l), gst_InitClip(l)});
}

// Points with and without a fraction, counted in sixteenths: 0x500 is 80 and 0x51 is 5.0625, while
// 0x518 and 0x288 are 81.5 and 40.5. The path is built, closed and only then drawn.
INT Paths(CommandLayer *l)
{
    static const INT line[4] = {0x500, 0x280, 0x800, 0x800};
    static const INT fraction[2] = {0x518, 0x288};
    static const INT curve[6] = {0x100, 0x200, 0x300, 0x208, 0x400, 0x100};
    return All({gst_SetSolidColor(l, 1, 3, kGrey), gst_SetLineWidth(l, 2.0f), gst_InitPath(l),
                gst_MovePoint(l, 0x50, 0x28), gst_AddLinePath(l, 2, line), gst_MovePoint(l, 0x51, 0x28),
                gst_AddLinePath(l, 1, fraction), gst_AddBezierPath(l, 1, curve), gst_ClosePath(l), gst_DrawPath(l)});
}

// Each rectangle call appears with plain values and with one that does not fit a 16-bit integer:
// 40000 is too large, and 0x108 is 16.5.
INT Shapes(CommandLayer *l)
{
    return All({gst_SetSolidColor(l, 2, 4, kRed), gst_SetDrawMode(l, 2), gst_DrawRectangle(l, 10, 20, 30, 40),
                gst_DrawRectangle(l, 10, 20, 30, 40000), gst_DrawRectangleFixed(l, 0x100, 0x100, 0x200, 0x300),
                gst_DrawRectangleFixed(l, 0x108, 0x100, 0x200, 0x300),
                gst_DrawEllipse(l, 50.0f, 60.0f, 10.0f, 5.0f, 0.0f, 360.0f)});
}

// The background is changed between patterns, so that a record carrying the wrong one would show
// in the calls. The origins 40000 and -40000 lie outside 16 bits. The raster has 2 rows of 4
// bytes, which makes its 8.
INT Patterns(CommandLayer *l)
{
    static const BYTE mask[6] = {0xA0, 0xC0, 0x50, 0x40, 0xF0, 0x00};
    static const BYTE raster[8] = {0, 255, 0, 255, 255, 0, 255, 0};
    return All({gst_SetPatternBackground(l, 0, 3, 1, kGrey), gst_SetHatchPattern(l, 0, 0, 2, 3, 3, kGrey),
                gst_DrawRectangle(l, 0, 0, 20, 20), gst_SetHatchPattern(l, 40000, 1, 2, 4, 0x21, kRed),
                gst_SetPatternBackground(l, 1, 4, 0, kRed), gst_SetMaskPattern(l, 1, 2, 2, 3, kGrey, 10, 3, mask),
                gst_DrawRectangle(l, 0, 0, 20, 20), gst_SetMaskPattern(l, -40000, 2, 2, 4, kRed, 10, 3, mask),
                gst_SetRasterPattern(l, 0, 0, 2, 3, 8, 4, 2, 4, 8, raster), gst_DrawRectangle(l, 0, 0, 20, 20)});
}

// An image of 4 x 2 pixels, the header as the blit code builds it.
ImageHeader Image(BYTE colourKind, BYTE maskKind)
{
    // Starts from zeros, so the palette fields stay empty unless the caller fills them in.
    ImageHeader h{};
    h.x = 10.0f;
    h.y = 20.0f;
    h.m[0] = 0.5f;
    h.m[3] = 0.5f;
    h.width = 4;
    h.height = 2;
    h.maskKind = maskKind;
    // Four pixels fit in one byte a row, so the mask of two rows has 2 bytes. Other mask kinds
    // carry none.
    h.maskBytes = maskKind == 2 ? 2 : 0;
    h.sourceKind = 2;
    h.colourKind = colourKind;
    h.compression = 1;
    h.bitsPerComponent = 8;
    h.attributesInline = 1;
    // Eight pixels, at three bytes each for colour kind 4 and at one byte for the rest. JPEG data
    // has a length of its own and the caller replaces this value.
    h.imageBytes = colourKind == 4 ? 24 : 8;
    return h;
}

INT Images(CommandLayer *l)
{
    static const BYTE palette[6] = {0, 0, 0, 255, 255, 255};
    // Enough for the largest case, the RGB image: 2 mask bytes and 24 colour bytes.
    BYTE data[26];
    for (int i = 0; i < 26; ++i)
        data[i] = static_cast<BYTE>(i * 9);
    ImageHeader rgb = Image(4, 2);
    ImageHeader grey = Image(3, 1);
    ImageHeader indexed = Image(11, 1);
    indexed.paletteBits = 8;
    indexed.paletteEntries = 2;
    // Two entries of three bytes; the player refuses a count that does not match.
    indexed.paletteBytes = 6;
    indexed.palette = palette;
    ImageHeader separate = Image(3, 1);
    separate.attributesInline = 0;
    // Indices into the palette of two entries, hence just 0 and 1.
    BYTE index[8] = {0, 1, 1, 0, 1, 0, 0, 1};
    // An application's JPEG data: its length is no multiple of the height.
    std::string jpegData = dltest::Hex(kJpeg);
    ImageHeader jpeg = Image(5, 1);
    jpeg.compression = 4;
    // Replaces the 8 set by Image with the real length, 633.
    jpeg.imageBytes = static_cast<DWORD>(jpegData.size());
    const BYTE *jpegBytes = reinterpret_cast<const BYTE *>(jpegData.data());
    // The pieces after each header must add up to its mask and image bytes, or the player would
    // take the next command for image data. The RGB pieces of 5 and 21 bytes make 26, and the
    // first holds the 2 mask bytes and the start of the colours. The JPEG goes out as 300 + 333.
    return All({gst_DrawImage(l, &rgb), gst_WriteImageData(l, data, 5), gst_WriteImageData(l, data + 5, 21),
                gst_DrawImage(l, &grey), gst_WriteImageData(l, data, 8), gst_DrawImage(l, &indexed),
                gst_WriteImageData(l, index, 8), gst_DrawImage(l, &separate), gst_WriteImageData(l, data, 8),
                gst_DrawImage(l, &jpeg), gst_WriteImageData(l, jpegBytes, 300),
                gst_WriteImageData(l, jpegBytes + 300, jpeg.imageBytes - 300)});
}

// The six bits bytes match maskBytes: 10 dots take 2 bytes a row, times 3 rows. The colour is set
// first because the mask record has no colour field.
INT ImageMask(CommandLayer *l)
{
    ImageMaskHeader h{};
    h.x = 5.0f;
    h.y = 6.0f;
    h.width = 10;
    h.height = 3;
    h.paintWhereZero = 1;
    h.m[0] = 1.0f;
    h.m[3] = 1.0f;
    h.maskBytes = 6;
    static const BYTE bits[6] = {0xFF, 0xC0, 0x81, 0x40, 0xFF, 0xC0};
    return All({gst_SetSolidColor(l, 2, 3, kGrey), gst_DrawImageMask(l, &h), gst_WriteImageData(l, bits, 6)});
}

INT Glyphs(CommandLayer *l)
{
    // A bitmap glyph of 8 x 2 dots and an outline glyph of one triangle.
    BYTE bitmap[24] = {};
    // The last field is the length of the whole record, head included, and it must equal the
    // array's size because the record is stored and replayed by that length.
    GlyphRecordHead head{GLYPH_KIND_BITMAP, 0, 0, 0, sizeof(bitmap)};
    std::memcpy(bitmap, &head, sizeof head);
    GlyphBitmapBody body{0.0f, 2.0f, 2, 8, 1, 1};
    std::memcpy(bitmap + 8, &body, sizeof body);
    // The dots start at byte 22, behind the head and the body, with one byte for each of the two
    // rows of 8.
    bitmap[22] = 0xFF;
    bitmap[23] = 0x81;
    BYTE outline[44] = {};
    GlyphRecordHead ohead{GLYPH_KIND_OUTLINE, 0, 0, 0, sizeof(outline)};
    std::memcpy(outline, &ohead, sizeof ohead);
    // Announces 3 points and 5 segments, which the data below must supply.
    GlyphOutlineBody obody{12.0f, 3, 5};
    std::memcpy(outline + 8, &obody, sizeof obody);
    const FLOAT points[6] = {0.0f, 0.0f, 1.0f, 0.0f, 0.5f, 1.0f};
    std::memcpy(outline + 16, points, sizeof points);
    // Segment codes are packed two to a byte, the first in the high half. Move, line, line, close
    // and end are the five; the move and the two lines use one point each. Byte 43 stays zero and
    // fills the record up to 44.
    outline[40] = (GLYPH_SEG_MOVE << 4) | GLYPH_SEG_LINE;
    outline[41] = (GLYPH_SEG_LINE << 4) | GLYPH_SEG_CLOSE;
    outline[42] = GLYPH_SEG_END << 4;
    const FLOAT at[2] = {100.0f, 200.0f};
    // Fractions in the position, to go with the whole numbers above.
    const FLOAT atReal[2] = {100.5f, 200.25f};
    return All({gst_SetSolidColor(l, 2, 3, kGrey),
                gst_DrawGlyph(l, at, reinterpret_cast<const GlyphRecordHead *>(bitmap)),
                gst_DrawGlyph(l, atReal, reinterpret_cast<const GlyphRecordHead *>(outline))});
}

struct RoundTrip {
    const char *name;
    Script script;
};

class DlRoundTrip : public dltest::LibraryFixture {
protected:
    // The caller owns the layer and must hand it to gst_Destroy.
    CommandLayer *NewLayer()
    {
        CommandLayer *layer = gst_Create(pdev_, 1);
        EXPECT_NE(layer, nullptr);
        return layer;
    }
    // Log A (mode 1) and bytes B (mode 2) of a script inside an open page.
    void Run(const Script &script, std::vector<std::string> &a, std::string &b)
    {
        // Both passes run inside one open page, each with a new layer, so that neither starts from
        // state the other left in it. The mark follows OpenPage, which keeps the page's own start
        // out of log A.
        OpenPage();
        Mark();
        CommandLayer *layer = NewLayer();
        EXPECT_EQ(script(layer), 0) << "mode 1";
        gst_Destroy(layer);
        a = Calls();
        layer = NewLayer();
        // The same script now runs with the channel recording into the store, and its bytes come
        // back as B.
        b = RecordPage([&] { EXPECT_EQ(script(layer), 0) << "mode 2"; });
        gst_Destroy(layer);
        ClosePage();
    }
    // The calls of playing bytes inside an open page, with the play's result.
    std::vector<std::string> Replay(const std::string &bytes, WORD capacity, INT *result)
    {
        OpenPage();
        StorePage(bytes);
        // Set after the page is opened and the bytes stored, so that the log holds the calls of
        // the play alone, just as log A holds those of the script.
        Mark();
        // Exactly capacity bytes, the same size the player is told.
        std::vector<BYTE> buffer(capacity);
        *result = dl_Play(channel_, capacity, buffer.data());
        std::vector<std::string> calls = Calls();
        ClosePage();
        return calls;
    }
    void Check(const char *name, const Script &script, bool cuts)
    {
        std::vector<std::string> a;
        std::string b;
        Run(script, a, b);
        // Needed because two empty logs would compare equal and a script that did nothing would
        // pass.
        ASSERT_FALSE(a.empty()) << name;
        ASSERT_FALSE(b.empty()) << name;
        // 1024 is an ordinary size; 1, 3, 7 and 64 split fields and data blocks at ever different
        // places.
        for (WORD capacity : {1024, 1, 3, 7, 64}) {
            // Starts at a value that is not success, so that the check below depends on what the
            // play returned.
            INT result = 1;
            EXPECT_EQ(Replay(b, capacity, &result), a) << name << " at capacity " << capacity;
            EXPECT_EQ(result, 0) << name << " at capacity " << capacity;
        }
        if (!cuts)
            return;
        // Cut at every byte: the play ends with -3 inside a command or 0 at a
        // boundary, and nothing leaks.
        OpenPage();
        std::vector<BYTE> buffer(64);
        // n = 0 plays an empty page, and the last round leaves out one byte. The number of bytes
        // stored grows with the square of the script's length, a cost that the caller can avoid
        // with cuts.
        for (size_t n = 0; n < b.size(); ++n) {
            StorePage(b.substr(0, n));
            INT result = dl_Play(channel_, 64, buffer.data());
            EXPECT_TRUE(result == -3 || result == 0) << name << " cut at " << n << ": " << result;
            // A cut inside a data block ends the play while the player may hold memory for it,
            // which must be released on that way out too.
            EXPECT_EQ(channel_->liveBlocks, liveBase_) << name << " cut at " << n;
        }
        ClosePage();
    }
};

TEST_F(DlRoundTrip, EveryFormComesBackAsTheSameCalls)
{
    const RoundTrip cases[] = {
        {"integer state", IntegerState}, {"float state", FloatState}, {"clips", Clips},
        {"paths", Paths},                {"shapes", Shapes},          {"patterns", Patterns},
        {"images", Images},              {"image mask", ImageMask},   {"glyphs", Glyphs},
    };
    for (const RoundTrip &c : cases)
        Check(c.name, c.script, true);
}

TEST_F(DlRoundTrip, RandomScriptsKeepTheEquality)
{
    // The fixed seed makes a failing round repeatable, as mt19937 gives the same sequence
    // everywhere.
    std::mt19937 random(2026);
    for (int round = 0; round < 6; ++round) {
        std::vector<std::function<INT(CommandLayer *)>> steps;
        for (int i = 0; i < 25; ++i) {
            int kind = static_cast<int>(random() % 8);
            // x runs from -4096 to 126975 and y from 0 to 131071, so coordinates fall on both
            // sides of the 16-bit limit. Shifted right by 4 they stay within it.
            INT x = static_cast<INT>(random() % 0x20000) - 0x1000, y = static_cast<INT>(random() % 0x20000);
            // Quarter steps from 0 to 99.75, exact as floats; about one in four is a whole number.
            FLOAT f = static_cast<FLOAT>(random() % 400) / 4.0f;
            BYTE colour[3] = {static_cast<BYTE>(random()), static_cast<BYTE>(random()), static_cast<BYTE>(random())};
            // Captures by value, since the variables end with this pass of the loop and the step
            // is run later, once in each mode, with the same numbers both times.
            steps.push_back([=](CommandLayer *l) {
                INT pts[4] = {x, y, x + 0x40, y + 0x80};
                switch (kind) {
                case 0: return gst_SetLineWidth(l, f);
                // The lowest bits of x and y choose between target 1 and 2 and between kind 3 and
                // 4. Kind 3 uses the first of the three colour bytes.
                case 1: return gst_SetSolidColor(l, 1 + (x & 1), 3 + (y & 1), colour);
                case 2: return gst_DrawRectangle(l, x >> 4, y >> 4, (x >> 4) + 50, (y >> 4) + 50);
                case 3: return All({gst_InitPath(l), gst_MovePoint(l, x, y), gst_AddLinePath(l, 2, pts),
                                    gst_ClosePath(l), gst_DrawPath(l)});
                case 4: return gst_SetMiterLimit(l, f);
                // The corner x >> 2, y >> 2 stays within 16 bits, while x and y themselves can go
                // beyond it.
                case 5: return gst_SetRectClip(l, x >> 2, y >> 2, x, y);
                case 6: return gst_DrawRectangleFixed(l, x, y, x + 0x100, y + 0x100);
                default: return gst_SetLineCap(l, static_cast<DWORD>(y % 3));
                }
            });
        }
        // Without cuts: 25 steps in each of 6 rounds would make many prefixes, and the named
        // scripts already test them.
        Check("random", [&](CommandLayer *l) {
            for (auto &step : steps)
                if (step(l) != 0)
                    return -1;
            return 0;
        }, false);
    }
}

// Job and page commands replay outside any open page; the page end replays
// without its page block, as the format carries none.
TEST_F(DlRoundTrip, JobAndPageCommandsComeBackWithTheirPageBlocks)
{
    // Set before pdl_BuildPageBlocks is called, as the geometry has to be in place when the blocks
    // are built.
    pdev_->pageGeometry.outputPaper = JobPaperRecord{9, 2100, 2970, 2016, 2886, 42, 42};
    ASSERT_EQ(pdl_BuildPageBlocks(pdev_, 1, 1, 2, 210.0f, 297.0f, 2), 0);
    PdlSession *session = pdl_GetSession(channel_);
    // Written after the blocks are built, which would otherwise be free to overwrite it. 0x5A5A is
    // the 23130 looked for in the KR_StartPage call below.
    session->pageSetup.w28 = 0x5A5A;  // recognisable in the call log
    session->pageMode.one = 1;
    // Begins and ends its own job and page, so no OpenPage surrounds it and the recorded bytes can
    // be played more than once.
    auto script = [](CommandLayer *l) {
        return All({gst_StartJob(l, 2, 1, 3, 1, 2), gst_StartPage(l), gst_DrawRectangle(l, 1, 2, 30, 40),
                    gst_ShowPage(l), gst_EndPage(l), gst_EndJob(l)});
    };
    // Shortens a call that starts with KR_EndPage to its bare name and leaves the others alone.
    // Both logs go through it, so that they differ in nothing but real differences.
    auto normalise = [](std::vector<std::string> calls) {
        for (std::string &c : calls)
            if (c.rfind("KR_EndPage", 0) == 0)
                c = "KR_EndPage";
        return calls;
    };
    Mark();
    CommandLayer *layer = NewLayer();
    ASSERT_EQ(script(layer), 0);
    gst_Destroy(layer);
    std::vector<std::string> a = Calls();
    // One call at least for each of the six commands; it also guards the access to a[0].
    ASSERT_GE(a.size(), 6u);
    EXPECT_NE(a[0].find("KR_StartJob 2"), std::string::npos) << a[0];
    bool recognisable = false;
    // Looks at the direct log. Since the replayed log must equal it, the value is then proved to
    // survive the recording as well.
    for (const std::string &c : a)
        recognisable |= c.rfind("KR_StartPage", 0) == 0 && c.find("w28=23130") != std::string::npos;
    EXPECT_TRUE(recognisable) << "the page setup block reaches the library";
    layer = NewLayer();
    std::string b = RecordPage([&] { EXPECT_EQ(script(layer), 0); });
    gst_Destroy(layer);
    for (WORD capacity : {1024, 5}) {
        StorePage(b);
        Mark();
        std::vector<BYTE> buffer(capacity);
        EXPECT_EQ(dl_Play(channel_, capacity, buffer.data()), 0) << capacity;
        EXPECT_EQ(normalise(Calls()), normalise(a)) << capacity;
    }
}

// The stand-in renders its pages into C:\\sheets.
class DlRenderedRoundTrip : public DlRoundTrip {
protected:
    // Set in the constructor because SetUp runs after it.
    DlRenderedRoundTrip() { render_ = true; }
    static std::string Sheet(int n)
    {
        char name[64];
        std::snprintf(name, sizeof name, "C:\\sheets\\sheet%04d.pbm", n);
        std::string host;
        // The sheet is named by its path on the emulated drive, which has to be turned into a host
        // path before a standard stream can open it.
        plt_MapPath(plt_FromUtf8(name).c_str(), host);
        std::ifstream in(host, std::ios::binary);
        // A sheet that cannot be opened gives an empty string, which the caller must check for.
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

TEST_F(DlRenderedRoundTrip, ReplayedPageRendersAsTheDirectOne)
{
    // A page starts with a zero axis: the page transform comes first.
    auto script = [](CommandLayer *l) {
        static const FLOAT axis[6] = {1.0f, 0.0f, 0.0f, 1.0f, 100.0f, 100.0f};
        // The scripts run one after another within one list and inherit the state the earlier ones
        // set, so their order is part of the picture. The axis moves the drawing by 100 in both
        // directions.
        return All({gst_SetAxis(l, axis), Shapes(l), Paths(l), Patterns(l), ImageMask(l), Glyphs(l), Images(l)});
    };
    // Sheet 1: the commands sent directly.
    OpenPage();
    CommandLayer *layer = NewLayer();
    ASSERT_EQ(script(layer), 0);
    gst_Destroy(layer);
    // The page is shown before it is closed, in the same order as for the second sheet.
    ASSERT_EQ(pdl_ShowPage(channel_), 0);
    ClosePage();
    // Sheet 2: the same commands recorded, then replayed.
    layer = NewLayer();
    // Recorded after the first page is closed and before the second is opened; the page opened
    // next is there for the replay.
    std::string bytes = RecordPage([&] { EXPECT_EQ(script(layer), 0); });
    gst_Destroy(layer);
    OpenPage();
    StorePage(bytes);
    BYTE buffer[1024];
    ASSERT_EQ(dl_Play(channel_, sizeof buffer, buffer), 0);
    ASSERT_EQ(pdl_ShowPage(channel_), 0);
    ClosePage();
    std::string direct = Sheet(1), replayed = Sheet(2);
    // Two missing sheets would be two equal empty strings, so the size is checked before the
    // comparison.
    ASSERT_GT(direct.size(), 100u);
    EXPECT_TRUE(direct == replayed) << "the replayed sheet differs from the direct one";
    // Something was drawn: the sheet is not all white.
    EXPECT_NE(direct.find_first_not_of('\0', direct.find('\n', 3) + 1), std::string::npos);
}

}  // namespace
