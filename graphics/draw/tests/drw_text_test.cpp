// Text as glyph records: outline records from glyph paths, bitmap records,
// the em height and bold strength, the glyph positions of fixed-pitch strings,
// the text colour during stamps, the opaque and extra rectangles, and whole
// text calls in an open document, checked on the records the stand-in library
// was handed.
#include "drw_testing.h"

#include "plt/fontobj.h"

#include <climits>
#include <cstring>

using namespace drwtest;

namespace {

// The codes of an outline record in order, as their digits ("122256").
std::string Codes(const GlyphRecordHead *record)
{
    // The body sits 8 bytes into the record and the points start at byte 16, two 4-byte floats
    // each, so the codes follow at 16 + 8 x points. Copying the body out by memcpy avoids reading
    // it through a cast pointer.
    GlyphOutlineBody body;
    std::memcpy(&body, reinterpret_cast<const BYTE *>(record) + 8, sizeof(body));
    const BYTE *codes = reinterpret_cast<const BYTE *>(record) + 16 + 8u * body.points;
    std::string out;
    // Two codes share a byte, the even one in the high nibble: the bytes 12 22 56 (hex) read back
    // as "122256". The count comes from the body, so the unused low nibble after an odd count is
    // not read.
    for (DWORD i = 0; i < body.codes; ++i)
        out += static_cast<char>('0' + ((i & 1) ? (codes[i / 2] & 15) : (codes[i / 2] >> 4)));
    return out;
}

// Copies the counts and em height out of an outline record. A bitmap record keeps a different body
// at the same offset, so the caller must know the kind first.
GlyphOutlineBody OutlineBody(const GlyphRecordHead *record)
{
    GlyphOutlineBody body;
    std::memcpy(&body, reinterpret_cast<const BYTE *>(record) + 8, sizeof(body));
    return body;
}

// Point i of an outline record.
std::pair<FLOAT, FLOAT> Point(const GlyphRecordHead *record, DWORD i)
{
    // The index is not checked against the record's point count; an index past the end would read
    // code bytes as floats.
    FLOAT xy[2];
    std::memcpy(xy, reinterpret_cast<const BYTE *>(record) + 16 + 8u * i, sizeof(xy));
    return {xy[0], xy[1]};
}

// Frees a record with GlobalFree, since the builders hand out global memory. The refusal test
// below counts live global blocks and relies on each record being released this way.
struct RecordFree {
    void operator()(GlyphRecordHead *r) const { GlobalFree(r); }
};
using Record = std::unique_ptr<GlyphRecordHead, RecordFree>;

// Checks the whole outline layout for four shapes. In the expected strings 1 starts a figure, 2 is
// a line, 4 a curve of three points, 5 closes a figure and 6 ends the record, once, however many
// figures there are.
TEST(DrwGlyphOutline, FiguresBecomeCodesAndPointsInOneRecord)
{
    PltPathFigure curve;
    curve.start = Fx(0, 0);
    curve.runs.push_back(PltPathRun{true, {Fx(1, 0), Fx(2, 1), Fx(2, 2), Fx(2, 3), Fx(1, 4), Fx(0, 4)}});
    curve.closed = true;
    // Lengths worked out: the square has 4 points and 6 codes, 16 + 32 + 3 = 51, rounded up to 52.
    // The two curves have 7 points (the start and two threes) and 5 codes, 16 + 56 + 3 = 75, up to
    // 76. The two figures have 7 points and 10 codes, 16 + 56 + 5 = 77, up to 80.
    struct Case {
        const char *what;
        std::vector<PltPathFigure> figures;
        const char *codes;
        DWORD points, length;
    } cases[] = {
        {"a closed square", {Rectangle(0, 0, 10, 10)}, "122256", 4, 52},
        {"an open line", {Polygon({Fx(0, 0), Fx(5, 0), Fx(5, 5)}, false)}, "1226", 3, 44},
        {"two curves closed", {curve}, "14456", 7, 76},
        {"two figures", {Rectangle(0, 0, 1, 1), Polygon({Fx(3, 3), Fx(4, 3), Fx(4, 4)})}, "1222512256", 7, 80},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PltDdiOwner<PATHOBJ> path = plt_MakePath(c.figures);
        DRW_ASSERT_BUILT(path);
        DWORD points = 0, codes = 0;
        // The counting pass is checked on its own before the record is built, so a wrong size can
        // be told apart from a wrong layout.
        ASSERT_TRUE(drw_CountGlyphOutline(path.get(), &points, &codes));
        EXPECT_EQ(points, c.points);
        EXPECT_EQ(codes, std::strlen(c.codes));
        Record r(drw_MakeOutlineRecord(path.get(), 10, 1, 12.5f));
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->kind, GLYPH_KIND_OUTLINE);
        EXPECT_EQ(r->boldStrength, 10);
        EXPECT_EQ(r->italic, 1);
        EXPECT_EQ(r->zero, 0);
        EXPECT_EQ(r->length, c.length) << "16 + 8 x points + (codes + 1) / 2, rounded up to 4";
        EXPECT_EQ(r->length % 4, 0u);
        EXPECT_EQ(OutlineBody(r.get()).emHeight, 12.5f);
        EXPECT_EQ(Codes(r.get()), c.codes);
    }
}

TEST(DrwGlyphOutline, PointsAreDeviceUnitsAboutTheOrigin)
{
    // The points are raw 28.4 values and the record holds them divided by 16: -8 becomes -0.5, 24
    // becomes 1.5, 40 becomes 2.5 and -16 becomes -1.0. Negative values show that the sign
    // survives and that no offset is added.
    PltDdiOwner<PATHOBJ> path =
        plt_MakePath({Polygon({POINTFIX{-8, 24}, POINTFIX{40, 24}, POINTFIX{40, -16}})});
    DRW_ASSERT_BUILT(path);
    Record r(drw_MakeOutlineRecord(path.get(), 0, 0, 9.0f));
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(Point(r.get(), 0), std::make_pair(-0.5f, 1.5f));
    EXPECT_EQ(Point(r.get(), 1), std::make_pair(2.5f, 1.5f));
    EXPECT_EQ(Point(r.get(), 2), std::make_pair(2.5f, -1.0f));
    // The last odd code sits in a high nibble, the rest of the record is zero.
    const BYTE *tail = reinterpret_cast<const BYTE *>(r.get()) + 16 + 24;
    // Three points take 24 bytes, so the codes start at byte 40. The triangle's codes 1 2 2 5 6
    // fill two and a half bytes, the data end at byte 43, and the byte at 43 is the padding up to
    // 44.
    EXPECT_EQ(tail[0], 0x12);
    EXPECT_EQ(tail[1], 0x25);
    EXPECT_EQ(tail[2], 0x60);
    EXPECT_EQ(r->length, 44u);
    EXPECT_EQ(tail[3], 0);
}

TEST(DrwGlyphOutline, OutlinesThatCannotBeCarriedAreRefused)
{
    // Taken before anything is built and compared again at the end: neither a refused outline nor
    // a built one may leave a global block behind.
    size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
    // Béziers not in threes.
    PltDdiOwner<PATHOBJ> twos = plt_MakePathRecords(
        {{PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_BEZIERS, {Fx(0, 0), Fx(1, 1), Fx(2, 2)}}});
    DRW_ASSERT_BUILT(twos);
    DWORD points = 0, codes = 0;
    // Clears the last error so that the code read afterwards must come from the counting call. The
    // first of the three points is the figure's start, which leaves two for a curve that needs
    // three.
    SetLastError(0);
    EXPECT_FALSE(drw_CountGlyphOutline(twos.get(), &points, &codes));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(drw_MakeOutlineRecord(twos.get(), 0, 0, 10.0f), nullptr);
    // The record's counts are 16-bit: 65,535 codes or points fit, one more does not.
    struct Case {
        // Lines reach the limit by their codes: 65,533 lines plus the start and end codes make
        // 65,535. Curves reach it by their points, as three points share one code: 3 x 21,844 plus
        // the start is 65,533, and one more curve makes 65,536.
        const char *what;
        bool curves;
        size_t runPoints;
        bool fits;
    } cases[] = {
        {"65,535 codes", false, 65533, true},
        {"65,536 codes", false, 65534, false},
        {"65,533 points of curves", true, 3 * 21844, true},
        {"65,536 points of curves", true, 3 * 21845, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<POINTFIX> run(c.runPoints);
        // Spreads the points over a 256-wide grid of raw 28.4 units, so neighbouring points differ
        // and no coordinate passes 255.
        for (size_t i = 0; i < run.size(); ++i)
            run[i] = POINTFIX{static_cast<FIX>(i & 0xFF), static_cast<FIX>(i >> 8)};
        PltPathFigure f;
        f.start = Fx(0, 0);
        f.runs.push_back(PltPathRun{c.curves, run});
        PltDdiOwner<PATHOBJ> path = plt_MakePath({f});
        DRW_ASSERT_BUILT(path);
        Record r(drw_MakeOutlineRecord(path.get(), 0, 0, 10.0f));
        EXPECT_EQ(r != nullptr, c.fits);
        if (r) {
            // Recomputes the length from the counts stored in the record, which would disagree if
            // a count near 65,535 had been cut short.
            EXPECT_EQ(r->length, drw_OutlineRecordLength(OutlineBody(r.get()).points, OutlineBody(r.get()).codes));
        }
    }
    // Each record of the loop has been freed at the end of its turn, so the count must be back
    // where it began.
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live);
}

TEST(DrwGlyphBitmap, RecordsHoldTheRowsAndFillTheRest)
{
    struct Bits {
        // GLYPHBITS declares only the first byte of its pixel data, so the extra array gives the
        // copied rows somewhere to go.
        GLYPHBITS head;
        BYTE more[64];
    } bits{};
    bits.head.ptlOrigin = POINTL{-2, -9};
    bits.head.sizlBitmap = SIZEL{10, 3};  // rows of 2 bytes
    const BYTE rows[6] = {0xFF, 0xC0, 0x81, 0x40, 0x7E, 0x80};
    std::memcpy(bits.head.aj, rows, sizeof(rows));
    GlyphRecordHead *made = nullptr;
    ASSERT_EQ(drw_MakeBitmapRecord(&bits.head, &made), DRW_BITMAP_MADE);
    Record r(made);
    EXPECT_EQ(r->kind, GLYPH_KIND_BITMAP);
    // The data begin at byte 22 and take 3 rows x 2 bytes, ending at 28. Adding 25 is adding 22
    // and then 3 for rounding up to a multiple of 4: 31 with the low two bits cleared is 28.
    EXPECT_EQ(r->length, 28u) << "(6 + 25) with the low two bits cleared";
    GlyphBitmapBody body;
    std::memcpy(&body, reinterpret_cast<const BYTE *>(made) + 8, sizeof(body));
    EXPECT_EQ(body.originX, -2.0f);
    EXPECT_EQ(body.originY, -9.0f);
    EXPECT_EQ(body.height, 3);
    EXPECT_EQ(body.width, 10);
    EXPECT_EQ(body.rowBytes, 2);
    EXPECT_EQ(body.one, 1);
    // The pixel data follow the 8-byte head and 14 bytes of body directly, with no padding
    // between, so this offset is not a multiple of 4.
    const BYTE *data = reinterpret_cast<const BYTE *>(made) + 22;
    EXPECT_EQ(std::memcmp(data, rows, 6), 0);
    // The sizes of a bitmap the record's one-byte row count cannot hold.
    struct Case {
        // A width of 2,040 dots needs 255 bytes a row, the most one byte can count, while 2,041
        // needs 256. A height of 65,536 is one past a 16-bit count. An empty bitmap is still a
        // valid record, and a negative size is a failure, not merely too large.
        LONG cx, cy;
        INT answer;
    } cases[] = {{2040, 1, DRW_BITMAP_MADE},      {2041, 1, DRW_BITMAP_TOO_LARGE}, {1, 65536, DRW_BITMAP_TOO_LARGE},
                 {0, 0, DRW_BITMAP_MADE},         {-1, 1, DRW_BITMAP_FAILED},      {1, -1, DRW_BITMAP_FAILED}};
    // Room for the largest accepted case, one row of 255 bytes. The refused sizes describe more
    // data than this buffer holds, so the builder has to judge the size before it reads any
    // pixels.
    std::vector<BYTE> big(sizeof(GLYPHBITS) + 255);
    for (const Case &c : cases) {
        auto *b = reinterpret_cast<GLYPHBITS *>(big.data());
        b->sizlBitmap = SIZEL{c.cx, c.cy};
        GlyphRecordHead *out = nullptr;
        EXPECT_EQ(drw_MakeBitmapRecord(b, &out), c.answer) << c.cx << " x " << c.cy;
        // The output pointer stays null for both kinds of refusal, so a caller has nothing to free
        // in those cases.
        EXPECT_EQ(out == nullptr, c.answer != DRW_BITMAP_MADE);
        GlobalFree(out);
    }
}

TEST(DrwGlyphId, TheFontsLowSixteenBitsGoHighAndTheCharacterLow)
{
    // Only the low half of iUniq fits: 0x12345 keeps 0x2345, shifted up and joined with 0x41 for
    // 'A'. The second check uses a character above 0x7FFF, whose top bit must not spread into the
    // font's half.
    FONTOBJ font{};
    font.iUniq = 0x12345;
    EXPECT_EQ(drw_GlyphId(&font, u'A'), 0x23450041u);
    font.iUniq = 1;
    EXPECT_EQ(drw_GlyphId(&font, u'\xFFE5'), 0x0001FFE5u);
}

TEST(DrwIntegerHypot, TheSmallestLengthThatReachesThePoint)
{
    // The length is rounded up, not to nearest: (1, 1) is 1.41 and gives 2, (2, 3) is 3.61 and
    // gives 4. The square of 46,341 is already beyond a 32-bit signed value, and results that do
    // not fit, such as the length of INT_MIN, are held at INT_MAX.
    struct Case {
        LONG a, b, r;
    } cases[] = {{3, 4, 5},   {1, 1, 2},     {0, -7, 7}, {-7, 0, 7}, {0, 0, 0}, {2, 3, 4},
                 {-3, -4, 5}, {46341, 0, 46341}, {INT_MAX, INT_MAX, INT_MAX}, {INT_MIN, 0, INT_MAX}};
    for (const Case &c : cases)
        EXPECT_EQ(drw_IntegerHypot(c.a, c.b), c.r) << c.a << ", " << c.b;
}

// Checks the bold byte, which is 0 for no bold and otherwise 8 plus the rounded strength. The x in
// the table is points x resolution / 6, so 10 points at 600 give 1000, and 1000 / 640 rounds to 2,
// stored as 10.
TEST(DrwBold, StrengthByClassNumberAndSize)
{
    // The divisor depends on class and k: 640 for class 3 with k, 360 for classes 1 and 2 with k,
    // 485 for those two without it. Above x 2900 that divisor applies to the first 2900 only (2900
    // / 640 = 4.53) and the rest is added separately. The limit of 247 keeps 8 + 247 within a
    // byte.
    struct Case {
        DWORD systemClass;
        LONG k;
        FLOAT points;
        DWORD resolution;
        BYTE strength;
    } cases[] = {
        {3, 1, 10.0f, 600, 10},   // x 1000: round(1000 / 640) = 2
        {3, 0, 10.0f, 600, 0},    // a later system without k: no bold
        {3, 1, 2.0f, 600, 0},     // round(200 / 640) = 0
        {1, 1, 10.0f, 600, 11},   // round(1000 / 360) = 3
        {2, 1, 10.0f, 600, 11},
        {1, 0, 10.0f, 600, 10},   // round(1000 / 485) = 2
        {2, 0, 20.0f, 600, 12},   // round(2000 / 485) = 4
        {3, 1, 10.0f, 300, 9},    // x 500: round(0.78) = 1
        {3, 1, 29.0f, 600, 13},   // x 2900 is not above: round(4.53) = 5
        {3, 1, 50.0f, 600, 16},   // x 5000: 3.5 + 4.53 = 8
        {1, 1, 50.0f, 600, 19},   // 3.5 + 8.06 = 11
        {3, 1, 2000.0f, 600, 255},  // limited to 247
        {3, 1, 0.0f, 600, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(drw_BoldStrengthOf(c.systemClass, c.k, c.points, c.resolution), c.strength)
            << "class " << c.systemClass << ", k " << c.k << ", " << c.points << " points at " << c.resolution;
}

TEST(DrwBold, NumbersAreReadAsCReadsThemWithBaseZero)
{
    // Base zero lets the prefix choose: 0x is hexadecimal and a leading 0 is octal, so "010" is 8
    // and "09" stops at the 9 and gives 0. Leading blanks are skipped, trailing letters ignored,
    // and a number too large is held at INT_MAX.
    struct Case {
        const char16_t *text;
        LONG value;
    } cases[] = {{u"1", 1},   {u"0x1F", 31}, {u"010", 8},        {u"-5", -5}, {u"", 0},
                 {u"abc", 0}, {u" 12x", 12}, {u"99999999999", INT_MAX}, {u"09", 0}};
    for (const Case &c : cases)
        EXPECT_EQ(drw_ParseNumber(reinterpret_cast<LPCWSTR>(c.text)), c.value);
    // A null string counts as no number and gives 0, the same as an empty one.
    EXPECT_EQ(drw_ParseNumber(nullptr), 0);
}

TEST(DrwFixedPitch, PositionsStepAlongTheirDirection)
{
    // The position is the start plus index x 20 along one axis: index 3 across gives 100 + 60 =
    // 160, and reversed gives 100 - 60 = 40. The other axis stays as it was.
    struct Case {
        FLONG accel;
        ULONG index;
        POINTL at;
    } cases[] = {{SO_HORIZONTAL, 0, {100, 200}},
                 {SO_HORIZONTAL, 3, {160, 200}},
                 {SO_VERTICAL, 3, {100, 260}},
                 {SO_HORIZONTAL | SO_REVERSED, 3, {40, 200}},
                 {SO_VERTICAL | SO_REVERSED, 2, {100, 160}}};
    for (const Case &c : cases) {
        POINTL p = drw_FixedPitchPosition(POINTL{100, 200}, c.index, 20, c.accel);
        EXPECT_EQ(p.x, c.at.x) << c.accel << " " << c.index;
        EXPECT_EQ(p.y, c.at.y) << c.accel << " " << c.index;
    }
    // The step of 1000 x 1000 added to a start 5 below INT_MAX would wrap to a negative position
    // in 32 bits; the result must stop at the limit instead.
    POINTL far = drw_FixedPitchPosition(POINTL{INT_MAX - 5, 0}, 1000, 1000, SO_HORIZONTAL);
    EXPECT_EQ(far.x, INT_MAX) << "held at the edge";
}

// ---- in an open document ----

std::string Font(const char *name)
{
    return plt_BuildFontFile(name);
}

// Text tests on an open document. A test calls Open first, since Text needs the surface and device
// it sets up. Glyphs, Find and Count read the log afresh from the mark and consume nothing, so
// they can be repeated until the next Mark moves their starting point.
class DrwText : public DrawFixture {
protected:
    // The DrawDataFont calls logged since the mark.
    std::vector<std::string> Glyphs()
    {
        std::vector<std::string> out;
        for (const std::string &l : Calls())
            if (l.rfind("DrawDataFont ", 0) == 0)
                out.push_back(l);
        return out;
    }
    // Gives the first logged call of that name with its arguments, or an empty string if there is
    // none. The trailing space keeps a name from matching a longer one, and also means that a call
    // logged without arguments is not found.
    std::string Find(const char *name)
    {
        std::string prefix = std::string(name) + " ";
        for (const std::string &l : Calls())
            if (l.rfind(prefix, 0) == 0)
                return l;
        return "";
    }
    size_t Count(const char *name)
    {
        size_t n = 0;
        for (const std::string &l : Names())
            n += l == name;
        return n;
    }
    // Draws without a clip, in black on white unless another foreground brush is given. Tests that
    // need a clip or a null argument call drw_TextOut themselves. The mix repeats the copy pen
    // (R2_COPYPEN, 0x0D) for foreground and background.
    BOOL Text(STROBJ *str, FONTOBJ *font, RECTL *extra = nullptr, RECTL *opaque = nullptr, BRUSHOBJ *fore = nullptr)
    {
        return drw_TextOut(&so_, str, font, nullptr, extra, opaque, fore ? fore : black_.get(), white_.get(),
                           nullptr, 0x0D0D);
    }
    PltDdiOwner<BRUSHOBJ> black_ = plt_MakeSolidBrush(0);
    PltDdiOwner<BRUSHOBJ> white_ = plt_MakeSolidBrush(0xFFFFFF);
};

// The type argument replaces all the font's flags, so a caller adding a simulated style must pass
// FO_TYPE_TRUETYPE along with it.
PltFontDesc Sans(double em = 50.0, FLONG type = FO_TYPE_TRUETYPE)
{
    PltFontDesc d;
    d.file = Font("DejaVuSans.ttf");
    d.emPixels = em;
    d.type = type;
    return d;
}

// The default origin of (300, 400) is what the expected log lines below are built on; changing it
// breaks their positions.
PltTextDesc Line(const std::u16string &text, POINTL origin = {300, 400})
{
    PltTextDesc t;
    t.text = text;
    t.origin = origin;
    return t;
}

TEST_F(DrwText, EachGlyphGoesAsAnOutlineWithItsIdAndPosition)
{
    Open();
    PltTextObjects t = plt_MakeTextObjects(Sans(), Line(u"Ab"));
    DRW_ASSERT_BUILT(t.str);
    DRW_ASSERT_BUILT(t.font);
    ASSERT_TRUE(Text(t.str.get(), t.font.get())) << Joined(Calls());
    std::vector<std::string> glyphs = Glyphs();
    ASSERT_EQ(glyphs.size(), 2u) << Joined(Calls());
    char id[16];
    std::snprintf(id, sizeof id, "%u", drw_GlyphId(t.font.get(), u'A'));
    // The spaces around the id keep it from matching part of a longer number or a run of digits in
    // the record's bytes.
    EXPECT_NE(glyphs[0].find(std::string(" ") + id + " "), std::string::npos) << glyphs[0];
    EXPECT_EQ(glyphs[0].rfind("DrawDataFont 300 400 ", 0), 0u) << glyphs[0];
    std::snprintf(id, sizeof id, "%u", drw_GlyphId(t.font.get(), u'b'));
    EXPECT_NE(glyphs[1].find(std::string(" ") + id + " "), std::string::npos) << glyphs[1];
    // The text colour: copy-pen ROP and black as the fill.
    EXPECT_NE(Find("SetRopMode"), "") << Joined(Calls());
    EXPECT_EQ(Find("SetDrawMode"), "SetDrawMode 2") << Joined(Calls());
}

TEST_F(DrwText, SimulatedStylesAreMarkedInTheRecord)
{
    Open();
    // The styles are tried alone and together because they land in separate bytes of the head and
    // neither may disturb the other.
    struct Case {
        FLONG sim;
        bool bold, italic;
    } cases[] = {{0, false, false}, {FO_SIM_BOLD, true, false}, {FO_SIM_ITALIC, false, true},
                 {FO_SIM_BOLD | FO_SIM_ITALIC, true, true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.sim);
        PltTextObjects t = plt_MakeTextObjects(Sans(50.0, FO_TYPE_TRUETYPE | c.sim), Line(u"H"));
        DRW_ASSERT_BUILT(t.str);
        Mark();
        ASSERT_TRUE(Text(t.str.get(), t.font.get())) << Joined(Calls());
        std::vector<std::string> glyphs = Glyphs();
        ASSERT_EQ(glyphs.size(), 1u);
        // The record's head: kind 1, the strength, 0, the italic flag.
        size_t at = glyphs[0].find(" <01");
        ASSERT_NE(at, std::string::npos) << glyphs[0];
        // Skips the space and the bracket and takes eight hexadecimal digits, the record's first
        // four bytes. A strength of 10 with italic, for example, reads 010a0001.
        std::string head = glyphs[0].substr(at + 2, 8);
        FLOAT points = drw_GetFontPointSize(pdev_, t.font.get());
        // The expected strength comes from the driver's own functions, so this checks that the
        // value reaches the record; the numbers themselves are checked in the DrwBold tests.
        BYTE strength = c.bold ? drw_GetBoldStrength(pdev_, points) : 0;
        char want[9];
        std::snprintf(want, sizeof want, "01%02x00%02x", strength, c.italic ? 1 : 0);
        EXPECT_EQ(head, want);
        if (c.bold) {
            EXPECT_NE(strength, 0) << "string 18 switches the stronger bold on";
        }
    }
}

TEST_F(DrwText, TheEmHeightIsThePointSizeScaledAndTurned)
{
    Open();
    WORD resolution = gdv_GetModelValue(pdev_, 20);
    ASSERT_NE(resolution, 0);
    // The size is em x 72 / resolution, so 50 pixels at 600 dots per inch would be 6 points.
    // Turning the font must not change it: 100 pixels give the same answer at escapement 0 and
    // 300, and the quarter turns are covered by 900 and 2700.
    struct Case {
        double em;
        LONG escapement;
    } cases[] = {{50.0, 0}, {100.0, 0}, {100.0, 300}, {83.0, 900}, {83.0, 2700}};
    for (const Case &c : cases) {
        PltFontDesc d = Sans(c.em);
        d.escapement = c.escapement;
        PltFontObject font = plt_MakeRealizedFont(d);
        DRW_ASSERT_BUILT(font);
        EXPECT_NEAR(drw_GetFontPointSize(pdev_, font.get()), c.em * 72.0 / resolution, 0.01)
            << c.em << " pixels at " << c.escapement;
    }
    PltFontObject bare = plt_MakeFontObject(1, nullptr);
    EXPECT_EQ(drw_GetFontPointSize(pdev_, bare.get()), 0.0f) << "no metrics";
    // Ten points on a later system with the stronger bold on.
    EXPECT_EQ(Layer()->systemClass, 3u);
    // Ties the device's lookup to the plain formula: class 3 and k 1 are what this open document
    // must supply.
    EXPECT_EQ(drw_GetBoldStrength(pdev_, 10.0f), drw_BoldStrengthOf(3, 1, 10.0f, resolution));
}

TEST_F(DrwText, BitmapsOnlyForSimulatedBoldInTheTwoChineseFaces)
{
    Open();
    const std::u16string kai = u"楷体_GB2312", fang = u"仿宋_GB2312";
    // Bitmaps need all the conditions at once: class 3, simulated bold, and both the family and
    // the face name being one of the two names, with or without a leading @. The FALSE rows each
    // break one of them; the last shows that the whole name is compared and not just its
    // beginning.
    struct Case {
        const char *what;
        DWORD systemClass;
        FLONG sim;
        std::u16string family, face;
        BOOL bitmaps;
    } cases[] = {
        {"kai bold", 3, FO_SIM_BOLD, kai, kai, TRUE},
        {"fang bold", 3, FO_SIM_BOLD, fang, fang, TRUE},
        {"vertical fang bold", 3, FO_SIM_BOLD, u"@" + fang, u"@" + fang, TRUE},
        {"kai bold italic", 3, FO_SIM_BOLD | FO_SIM_ITALIC, kai, kai, TRUE},
        {"kai not bold", 3, 0, kai, kai, FALSE},
        {"kai italic", 3, FO_SIM_ITALIC, kai, kai, FALSE},
        {"kai bold on Windows 2000", 2, FO_SIM_BOLD, kai, kai, FALSE},
        {"kai bold on Windows NT 4", 1, FO_SIM_BOLD, kai, kai, FALSE},
        {"another face", 3, FO_SIM_BOLD, u"DejaVu Sans", u"DejaVu Sans", FALSE},
        {"kai family of another face", 3, FO_SIM_BOLD, kai, u"DejaVu Sans", FALSE},
        {"a longer name", 3, FO_SIM_BOLD, kai + u"X", kai + u"X", FALSE},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PltFontDesc d = Sans(40.0, FO_TYPE_TRUETYPE | c.sim);
        d.family = c.family;
        d.face = c.face;
        PltFontObject font = plt_MakeRealizedFont(d);
        DRW_ASSERT_BUILT(font);
        // The system class is passed in and not taken from the open layer, which lets the older
        // systems be tried on one document.
        EXPECT_EQ(drw_UsesBitmapGlyphs(c.systemClass, font.get()), c.bitmaps);
    }
    EXPECT_FALSE(drw_UsesBitmapGlyphs(3, nullptr));
}

TEST_F(DrwText, BoldChineseFacesGoAsBitmapsAndHugeGlyphsAsOutlines)
{
    Open();
    // A bitmap goes out with id 0, while an outline carries its font and character id. In the last
    // case the bitmap builder's width limit is passed, and the glyph must then go as an outline
    // instead of failing the whole text.
    struct Case {
        const char *what;
        double em;
        FLONG sim;
        const char *head;  // the record's kind as the log shows it
        bool idZero;
    } cases[] = {{"bold: bitmap", 40.0, FO_SIM_BOLD, " <02", true},
                 {"plain: outline", 40.0, 0, " <01", false},
                 {"bold but wider than 2,040 dots: outline", 2600.0, FO_SIM_BOLD, " <01", false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PltFontDesc d = Sans(c.em, FO_TYPE_TRUETYPE | c.sim);
        // Both names are set, since a matching family alone does not select bitmaps; the outlines
        // still come from the DejaVu file, so no Chinese font is needed.
        d.family = d.face = u"楷体_GB2312";
        PltTextObjects t = plt_MakeTextObjects(d, Line(u"W"));
        DRW_ASSERT_BUILT(t.str);
        Mark();
        ASSERT_TRUE(Text(t.str.get(), t.font.get())) << Joined(Calls());
        std::vector<std::string> glyphs = Glyphs();
        ASSERT_EQ(glyphs.size(), 1u) << Joined(Calls());
        EXPECT_NE(glyphs[0].find(c.head), std::string::npos) << glyphs[0].substr(0, 80);
        EXPECT_EQ(glyphs[0].find(" 0 <") != std::string::npos, c.idZero) << glyphs[0].substr(0, 80);
    }
}

TEST_F(DrwText, FixedPitchStringsStepFromTheFirstGlyphInRuns)
{
    Open();
    // With a step of 30 from (300, 400), glyph 2 lies 60 away: 360 across, 460 down, 240 back and
    // 340 up.
    struct Case {
        const char *what;
        FLONG accel;
        const char *second, *third;  // positions of glyphs 1 and 2
    } cases[] = {{"across", SO_HORIZONTAL, "DrawDataFont 330 400 ", "DrawDataFont 360 400 "},
                 {"down", SO_VERTICAL, "DrawDataFont 300 430 ", "DrawDataFont 300 460 "},
                 {"back", SO_HORIZONTAL | SO_REVERSED, "DrawDataFont 270 400 ", "DrawDataFont 240 400 "},
                 {"up", SO_VERTICAL | SO_REVERSED, "DrawDataFont 300 370 ", "DrawDataFont 300 340 "}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        PltFontDesc d = Sans();
        d.file = Font("DejaVuSansMono.ttf");
        PltTextDesc text = Line(u"abc");
        text.charInc = 30;
        text.accel = c.accel;
        // Without given positions the driver must work them out from charInc. Runs of two split
        // the three glyphs into two batches, so the third is placed correctly only if its index
        // counts from the start of the string and not from its own batch.
        text.positionsGiven = false;
        text.runGlyphs = 2;
        PltTextObjects t = plt_MakeTextObjects(d, text);
        DRW_ASSERT_BUILT(t.str);
        Mark();
        ASSERT_TRUE(Text(t.str.get(), t.font.get())) << Joined(Calls());
        std::vector<std::string> glyphs = Glyphs();
        ASSERT_EQ(glyphs.size(), 3u);
        EXPECT_EQ(glyphs[0].rfind("DrawDataFont 300 400 ", 0), 0u) << glyphs[0].substr(0, 40);
        EXPECT_EQ(glyphs[1].rfind(c.second, 0), 0u) << glyphs[1].substr(0, 40);
        EXPECT_EQ(glyphs[2].rfind(c.third, 0), 0u) << glyphs[2].substr(0, 40);
    }
}

TEST_F(DrwText, OpaqueBoxGlyphsThenExtraRectangles)
{
    Open();
    PltTextObjects t = plt_MakeTextObjects(Sans(), Line(u"x"));
    DRW_ASSERT_BUILT(t.str);
    // The box is given with left and right swapped, and the first extra rectangle with top and
    // bottom swapped; both must come out in rising order. The all-zero rectangle ends the extra
    // list and is not drawn itself.
    RECTL opaque{400, 300, 290, 420};  // edges in either order
    RECTL extra[3] = {{300, 410, 350, 404}, {300, 380, 350, 384}, {0, 0, 0, 0}};
    Mark();
    ASSERT_TRUE(Text(t.str.get(), t.font.get(), extra, &opaque)) << Joined(Calls());
    std::vector<std::string> names = Names(), calls = Calls();
    std::vector<std::string> rects;
    size_t glyphAt = 0;
    for (size_t i = 0; i < calls.size(); ++i) {
        if (names[i] == "DrawRectangle")
            rects.push_back(calls[i]);
        // Notes how many rectangles came before the glyph. Names and calls share their indexes
        // because the names are cut from the same log lines.
        if (names[i] == "DrawDataFont")
            glyphAt = rects.size();
    }
    ASSERT_EQ(rects.size(), 3u) << Joined(calls);
    EXPECT_EQ(glyphAt, 1u) << "the glyph between the opaque box and the extra rectangles";
    EXPECT_EQ(rects[0], "DrawRectangle 290 300 400 420 1");
    EXPECT_EQ(rects[1], "DrawRectangle 300 404 350 410 1");
    EXPECT_EQ(rects[2], "DrawRectangle 300 380 350 384 1");
    // A list that starts with its end draws nothing and succeeds.
    RECTL none[1] = {{0, 0, 0, 0}};
    Mark();
    EXPECT_TRUE(drw_FillExtraRects(pdev_, none, black_.get(), nullptr, 0x0D0D));
    EXPECT_TRUE(Calls().empty()) << Joined(Calls());
    // A null list counts as an empty one and also succeeds.
    EXPECT_TRUE(drw_FillExtraRects(pdev_, nullptr, black_.get(), nullptr, 0x0D0D));
}

TEST_F(DrwText, TheClipIsSetOutsideStampsAndUnclippedPasses)
{
    Open();
    PltTextDesc text = Line(u"c");
    // This box decides whether a clip is needed. The band ends at y 390, inside the box's 360 to
    // 405, so it cuts the text, while the 4000 x 4000 page holds the whole box and needs no clip
    // call.
    text.background = RECTL{295, 360, 340, 405};  // GDI's box of the glyph
    PltTextObjects t = plt_MakeTextObjects(Sans(), text);
    DRW_ASSERT_BUILT(t.str);
    // The glyph reaches above the band, and lies wholly inside the page.
    PltDdiOwner<CLIPOBJ> band = plt_MakeClipRect(RECTL{0, 0, 2000, 390});
    PltDdiOwner<CLIPOBJ> page = plt_MakeClipRect(RECTL{0, 0, 4000, 4000});
    struct Case {
        const char *what;
        CLIPOBJ *clip;
        DWORD stampPass, annotationPass;
        bool clipped;
    } cases[] = {{"text the clip cuts", band.get(), 0, 0, true},
                 {"text inside its clip", page.get(), 0, 0, false},
                 {"stamp text: no clip", band.get(), 1, 0, false},
                 {"header text: the clip is left as it is", band.get(), 0, 1, false}};
    pdev_->jobOptions.stampPerPage = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Brings every case back to the same unclipped start, so a clip set by the case before
        // cannot change the count. Both steps come before the mark, which keeps their own calls
        // out of it.
        drw_ResetClipState(pdev_);
        ASSERT_TRUE(drw_SetClip(pdev_, nullptr, nullptr));
        pdev_->jobState.stampPass = c.stampPass;
        pdev_->jobState.annotationPass = c.annotationPass;
        Mark();
        EXPECT_TRUE(drw_TextOut(&so_, t.str.get(), t.font.get(), c.clip, nullptr, nullptr, black_.get(), nullptr,
                                nullptr, 0x0D0D));
        EXPECT_EQ(Count("SetRectangleClip"), c.clipped ? 1u : 0u) << Joined(Calls());
        EXPECT_EQ(Glyphs().size(), 1u);
    }
    // The passes are cleared because TearDown still sends the page and ends the document on this
    // device.
    pdev_->jobState.stampPass = pdev_->jobState.annotationPass = 0;
}

TEST_F(DrwText, StampTextColoursGoOutAsTheyAreOrAsTheGreyPattern)
{
    Open(true);
    BRUSHOBJ red{};
    red.iSolidColor = 0x00FF0000;  // the device's form: red high
    struct Case {
        const char *what;
        DWORD stampPass, pattern;
        const char *call;  // the fill's call
    } cases[] = {
        {"a stamp: counted, not converted", 1, 0, "SetSolidColor 2 4 <ff0000>"},
        // The bytes swapped into the stamp colour's form, which the pattern takes: red stays red.
        {"a patterned stamp", 1, 1, "SetMaskPattern (0,0) 2 4 1 <ff0000> 8 8 <bbbbeeeebbbbeeee> 4 <ff0000> 1"},
    };
    pdev_->jobOptions.stampPerPage = 1;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases use the same red, so the remembered state is dropped first; each case must
        // then send its fill again.
        gst_ResetCache(Layer());
        pdev_->jobOptions.stampPattern = c.pattern;
        pdev_->jobState.stampPass = c.stampPass;
        Mark();
        ASSERT_TRUE(drw_SetTextColour(pdev_, &red, 0x0D0D));
        // Takes the call's name from the expected line up to its first blank, so the table needs
        // no separate column for it.
        std::string name = std::string(c.call).substr(0, std::string(c.call).find(' '));
        EXPECT_EQ(Find(name.c_str()), c.call) << Joined(Calls());
        if (c.pattern) {
            EXPECT_EQ(Find("SetSolidColor"), "") << "no solid colour during a patterned stamp";
        }
    }
    pdev_->jobState.stampPass = 0;
    // Outside stamps the colour goes through the text chain.
    gst_ResetCache(Layer());
    BYTE kind = 0, bytes[3] = {};
    // The expected bytes come from the driver's own conversion, so the test follows whatever the
    // colour chain gives: kind 4 is logged with three bytes, anything else with one grey byte.
    ASSERT_TRUE(drw_ConvertTextColour(pdev_, 0x00FF0000, &kind, bytes));
    Mark();
    ASSERT_TRUE(drw_SetTextColour(pdev_, &red, 0x0D0D));
    char want[64];
    if (kind == 4)
        std::snprintf(want, sizeof want, "SetSolidColor 2 4 <%02x%02x%02x>", bytes[0], bytes[1], bytes[2]);
    else
        std::snprintf(want, sizeof want, "SetSolidColor 2 3 <%02x>", bytes[0]);
    EXPECT_EQ(Find("SetSolidColor"), want) << Joined(Calls());
    // A pattern brush's colour is black.
    BRUSHOBJ pattern{};
    // GDI marks a brush that is not a solid colour with this value, so it must not be taken for a
    // colour to convert.
    pattern.iSolidColor = 0xFFFFFFFFu;
    EXPECT_TRUE(drw_SetTextColour(pdev_, &pattern, 0x0D0D));
}

TEST_F(DrwText, CallsThatDrawNothing)
{
    Open();
    PltTextObjects t = plt_MakeTextObjects(Sans(), Line(u"a"));
    DRW_ASSERT_BUILT(t.str);
    Mark();
    // Missing objects fail.
    EXPECT_FALSE(drw_TextOut(&so_, nullptr, t.font.get(), nullptr, nullptr, nullptr, black_.get(), nullptr, nullptr,
                             0x0D0D));
    EXPECT_FALSE(drw_TextOut(&so_, t.str.get(), nullptr, nullptr, nullptr, nullptr, black_.get(), nullptr, nullptr,
                             0x0D0D));
    EXPECT_FALSE(drw_TextOut(&so_, t.str.get(), t.font.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                             0x0D0D));
    // A zeroed surface carries no device handle, so the call has to fail before it touches any
    // device state.
    SURFOBJ bad{};
    EXPECT_FALSE(drw_TextOut(&bad, t.str.get(), t.font.get(), nullptr, nullptr, nullptr, black_.get(), nullptr,
                             nullptr, 0x0D0D));
    // Output off and a fax queue succeed without drawing.
    pdev_->flags |= PDEV_OUTPUT_SUPPRESSED;
    EXPECT_TRUE(Text(t.str.get(), t.font.get()));
    pdev_->flags &= ~PDEV_OUTPUT_SUPPRESSED;
    DWORD model = pdev_->faxModel, queue = pdev_->faxQueue;
    // The two fax fields are set together and put back afterwards, so the failed-job check below
    // runs on the ordinary queue.
    pdev_->faxModel = pdev_->faxQueue = 1;
    EXPECT_TRUE(Text(t.str.get(), t.font.get()));
    pdev_->faxModel = model;
    pdev_->faxQueue = queue;
    // Covers everything since the mark at the top, so the calls that failed must not have sent
    // anything either.
    EXPECT_TRUE(Calls().empty()) << Joined(Calls());
    // A failed job fails.
    pdev_->flags |= PDEV_JOB_FAILED;
    EXPECT_FALSE(Text(t.str.get(), t.font.get()));
    // The flag is taken off before TearDown, where Close expects sending the page and ending the
    // document to succeed.
    pdev_->flags &= ~PDEV_JOB_FAILED;
}

TEST_F(DrwText, TextRecordedIntoAStoredPagePlaysBackAsSentDirectly)
{
    Open();
    PltTextDesc text = Line(u"Page");
    // Four glyphs in runs of three with no given positions bring run handling and position
    // stepping into both the direct and the recorded drawing.
    text.positionsGiven = false;
    text.runGlyphs = 3;
    PltTextObjects t = plt_MakeTextObjects(Sans(60.0, FO_TYPE_TRUETYPE | FO_SIM_ITALIC), text);
    DRW_ASSERT_BUILT(t.str);
    Mark();
    ASSERT_TRUE(Text(t.str.get(), t.font.get()));
    // The direct output is the reference; it has to be read before the next mark hides it.
    std::vector<std::string> direct = Glyphs();
    ASSERT_EQ(direct.size(), 4u);

    OutputChannel *channel = pdev_->channel;
    // The order matters: open the store, begin the page, draw, end the page, then seek back to it
    // before playing. Between begin and end the same text call is recorded instead of reaching the
    // library.
    ASSERT_EQ(och_OpenStore(channel, 1, 4, 4), 0);
    ASSERT_EQ(och_BeginStoredPage(channel, 1), 0);
    Mark();
    ASSERT_TRUE(Text(t.str.get(), t.font.get()));
    EXPECT_TRUE(Glyphs().empty()) << "recorded, not sent";
    ASSERT_EQ(och_EndStoredPage(channel), 0);
    ASSERT_EQ(och_SeekStoredPage(channel, 1), 0);
    // The buffer's size and the size given to dl_Play must agree, as the player is handed only a
    // bare pointer.
    std::vector<BYTE> buffer(1024);
    Mark();
    ASSERT_EQ(dl_Play(channel, 1024, buffer.data()), 0);
    // Whole log lines are compared, so position, id and record bytes must all survive the
    // recording, not just the number of glyphs.
    EXPECT_EQ(Glyphs(), direct);
    // The state is set back to idle by hand after playing, so that the store is closed from rest
    // and the channel is free again when TearDown ends the document.
    channel->cursor.state = STORE_IDLE;
    ASSERT_EQ(och_CloseStore(channel), 0);
}

}  // namespace
