// The application escapes through DrvEscape on a live record: the control
// escape's sub-codes, the feature table by version and model, outputs one
// byte short of the answer, the colour override, duplex and pages per sheet,
// the data block, the image transfer in pieces, and the overrides forced onto
// the settings at the first page and given back at the job's end.
#include "gdv_testing.h"

#include "gdv_escape.h"
#include "och.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gdvtest;

namespace {

// The general refusal. The more specific answers stand as plain numbers in the tables, such as -4
// for a wrong size, -5 for an unknown value and -6 for a call at the wrong moment.
const INT kRefused = -1;

// Holds one live record on the monochrome sample and the SURFOBJ through which the escapes find
// it. No surface is enabled and no document is started here; a test that needs them does so
// itself.
class AppEscape : public DriverFixture {
protected:
    void SetUp() override
    {
        DriverFixture::SetUp();
        printer_ = Printer(kMono);
        pdev_ = Enable(nullptr, printer_, kMono);
        ASSERT_NE(pdev_, nullptr) << GetLastError();
        so_.dhpdev = pdev_;
        so_.iType = STYPE_DEVICE;
    }
    void TearDown() override
    {
        // A failed ASSERT in SetUp still leads here, with no record to release. The record goes
        // before the base fixture is taken down.
        if (pdev_)
            DrvDisablePDEV(pdev_);
        DriverFixture::TearDown();
    }
    Pdev *P() { return reinterpret_cast<Pdev *>(pdev_); }
    // Passes an escape straight to the driver. The unsigned answer is read as signed, so
    // 0xFFFFFFFC compares as -4.
    INT Send(ULONG code, ULONG inSize, const void *in, ULONG outSize = 0, void *out = nullptr)
    {
        return static_cast<INT>(DrvEscape(&so_, code, inSize, const_cast<void *>(in), outSize, out));
    }
    INT Query(WORD code) { return Send(ESC_QUERYESCSUPPORT, sizeof code, &code); }
    // Sends the eight-byte control record with a correct size field. APPESC_DUPLEX_NUP takes the
    // same record as APPESC_CONTROL, so the code is an argument; a test of a wrong size field
    // builds its own record.
    INT Control(ULONG code, WORD sub, WORD value, ULONG outSize = 0, void *out = nullptr)
    {
        AppEscapeControl c{8, sub, value};
        return Send(code, sizeof c, &c, outSize, out);
    }
    // The session as a colour model of the highest version offers it.
    void OfferEverything()
    {
        // Written straight into the session, past job_InitAppEscapeSession. The colour override
        // needs both the version and the colour model, and the device word adds the flag bits 0xC
        // to the duplex feature (0x313 becomes 0x31F).
        P()->appEscape.version = JOB_STREAM_HIGHEST;
        P()->appEscape.colourModel = 1;
        P()->appEscape.deviceWord = 1;
    }
    // Reads a setting back as a plain integer. The lookup reports the type under which the value
    // is stored, and the conversion depends on that type.
    INT ItemOf(WORD item)
    {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot value{};
        EXPECT_EQ(itm_GetValue(item, &P()->settings, P()->deviceSettings, &type, &size, &value), ITM_STATUS_OK) << item;
        return itm_ReadIntValue(type, &value);
    }
    void SetItem(WORD item, ULONGLONG value)
    {
        // The qualification is needed: this member hides the namespace's function of the same
        // name, so an unqualified call would find the member itself.
        gdvtest::SetItem(P(), item, value);
    }
    HANDLE printer_ = nullptr;
    DHPDEV pdev_ = nullptr;
    SURFOBJ so_{};
};

TEST_F(AppEscape, ControlSubCodesAndTheQueriesTheyEnable)
{
    const ULONG gated[] = {APPESC_IMAGE, APPESC_COLOUR_OVERRIDE, APPESC_DUPLEX_NUP, APPESC_DATA};
    EXPECT_EQ(Query(APPESC_CONTROL), 1);
    for (ULONG code : gated)
        EXPECT_EQ(Query(static_cast<WORD>(code)), 0) << code;
    // Two bytes of output are announced without a buffer, yet the answer is 0 and no refusal:
    // while the escapes are off, the switch decides before the arguments do.
    EXPECT_EQ(Control(APPESC_DUPLEX_NUP, 0x1303, 0, 2, nullptr), 0) << "not enabled";
    EXPECT_EQ(Control(APPESC_CONTROL, 1, 0), 1);
    EXPECT_EQ(P()->appEscape.enabled, 1u);
    for (ULONG code : gated)
        EXPECT_EQ(Query(static_cast<WORD>(code)), 1) << code;
    // 4213 and 4215 stand in the table but have no handler.
    EXPECT_EQ(Query(4213), 0);
    // Even with the escapes on, a code without a handler answers 0, the same as one that is
    // switched off.
    EXPECT_EQ(Send(4215, 0, nullptr), 0);
    EXPECT_EQ(Control(APPESC_CONTROL, 2, 0), 1);
    EXPECT_EQ(P()->appEscape.enabled, 0u);

    struct Case {
        const char *what;
        DWORD sizeField;
        WORD sub;
        ULONG inSize;  // bytes of the control input passed
        ULONG outSize;
        // Sub-code 3 wants 18 bytes, given either as the output size or in this word. An output of
        // 24 passes with 18 here and gets -4 with 0; an output of 17 gets -4 even with 18 here,
        // since the word cannot make up for a missing byte.
        DWORD outField;  // the output's first word
        INT answer;
    } cases[] = {
        {"unknown sub-code", 8, 7, 8, 0, 0, -2},
        {"size field not 8", 9, 1, 8, 0, 0, -4},
        {"input shorter than the record", 8, 1, 7, 0, 0, kRefused},
        {"identification", 8, APPESC_SUB_IDENTIFY, 8, 4, 0, 1},
        {"identification one byte short", 8, APPESC_SUB_IDENTIFY, 8, 3, 0, -4},
        {"identification without output", 8, APPESC_SUB_IDENTIFY, 8, 0, 0, kRefused},
        {"feature query by output size", 8, 3, 8, 18, 0, 1},
        {"feature query by size field", 8, 3, 8, 24, 18, 1},
        {"size field 18 on an output one byte short", 8, 3, 8, 17, 18, -4},
        {"larger output without the size field", 8, 3, 8, 24, 0, -4},
        {"feature query without output", 8, 3, 8, 0, 0, kRefused},
    };
    for (const auto &c : cases) {
        BYTE in[8];
        // 0x1101 is the feature sub-code 3 asks about. It is offered from the lowest version on,
        // so the feature rows succeed or fail by their sizes alone.
        AppEscapeControl control{c.sizeField, c.sub, 0x1101};
        std::memcpy(in, &control, sizeof control);
        // Buffers of exactly the sizes passed, so that the sanitizer sees any access beyond them.
        std::vector<BYTE> input(in, in + c.inSize);
        // The output has one byte more than the size passed. It keeps the value 0xEE, so a write
        // just past the end shows, and the vector is not empty when the size is 0.
        std::vector<BYTE> out(c.outSize + 1, 0xEE);
        // The three-byte output has no room for the word and stays filled with 0xEE.
        if (c.outSize >= 4)
            std::memcpy(out.data(), &c.outField, 4);
        std::vector<BYTE> before = out;
        INT answer = Send(APPESC_CONTROL, c.inSize, input.data(), c.outSize, c.outSize ? out.data() : nullptr);
        EXPECT_EQ(answer, c.answer) << c.what;
        EXPECT_EQ(out[c.outSize], 0xEE) << c.what << ": written past the output";
        // A refusal has to leave the whole output as it was, the size word included, so a caller
        // can't take a half-written answer for a good one.
        if (answer != 1) {
            EXPECT_EQ(out, before) << c.what << ": a refusal wrote its output";
        }
    }
    DWORD id = 0;
    ASSERT_EQ(Control(APPESC_CONTROL, APPESC_SUB_IDENTIFY, 0, 4, &id), 1);
    EXPECT_EQ(id, APPESC_DRIVER_IDENTIFICATION);
    EXPECT_EQ(Send(APPESC_CONTROL, 0, nullptr), kRefused);
}

// Which features a session offers, by its version, colour model, device word and setting 1333.
TEST_F(AppEscape, FeatureTableByVersionAndModel)
{
    // The versions offered run from 0x3000000 to 0x3010000, both ends included. The rows 0x2FFFFFF
    // and 0x3010001 lie one step outside, where even the control feature is missing.
    struct Case {
        const char *what;
        WORD feature;
        DWORD version, colourModel, deviceWord;
        INT faxMode;
        INT result;
        WORD escape;
        DWORD flags;
    } cases[] = {
        {"control at the lowest version", 0x1101, 0x3000000, 0, 0, 0, 0, 4209, 0xF},
        {"colour override below its version", 0x1103, 0x3000000, 1, 1, 0, -1, 0, 0},
        {"colour override on a colour model", 0x1103, 0x3010000, 1, 1, 0, 0, 4211, 0x1F},
        {"colour override on a monochrome model", 0x1103, 0x3010000, 0, 1, 0, -1, 0, 0},
        {"duplex without the device word", 0x1104, 0x3000000, 0, 0, 0, 0, 4212, 0x313},
        {"duplex with the device word", 0x1104, 0x3000000, 0, 1, 0, 0, 4212, 0x31F},
        {"images", 0x1102, 0x3000000, 0, 0, 0, 0, 4210, 0},
        {"images with setting 1333 on", 0x1102, 0x3000000, 0, 0, 1, -1, 0, 0},
        {"a version below the range", 0x1101, 0x2FFFFFF, 0, 0, 0, -1, 0, 0},
        {"a version above the range", 0x1101, 0x3010001, 0, 0, 0, -1, 0, 0},
        {"a feature not in the table", 0x1108, 0x3000000, 1, 1, 0, -1, 0, 0},
        {"the second row of escape 4215", 0x1107, 0x3000000, 0, 0, 0, 0, 4215, 0},
    };
    for (const auto &c : cases) {
        AppEscapeSession &a = P()->appEscape;
        a.version = c.version;
        a.colourModel = c.colourModel;
        a.deviceWord = c.deviceWord;
        // Set on every row, 0 included, because the rows share one record: the 1 of the second
        // image row would otherwise carry over into the rows after it.
        SetItem(ITEM_FAX_MODE, static_cast<ULONGLONG>(c.faxMode));
        AppEscapeRow row{};
        EXPECT_EQ(job_LookupAppEscape(P(), c.feature, &row), c.result) << c.what;
        AppEscapeFeature answer{};
        // The same question through the escape, where a lookup result of 0 becomes 1 and -1
        // becomes -3. The escapes have not been turned on here, so the control escape answers
        // without that.
        INT escaped = Control(APPESC_CONTROL, 3, c.feature, sizeof answer, &answer);
        EXPECT_EQ(escaped, c.result == 0 ? 1 : -3) << c.what;
        // A feature that is not offered has no row to compare.
        if (c.result != 0)
            continue;
        EXPECT_EQ(row.escape, c.escape) << c.what;
        EXPECT_EQ(row.flags, c.flags) << c.what;
        EXPECT_EQ(answer.size, 18u) << c.what;
        EXPECT_EQ(answer.escape, c.escape) << c.what;
        EXPECT_EQ(answer.flags, c.flags) << c.what;
        EXPECT_EQ(answer.word3, row.word3) << c.what;
    }
    EXPECT_EQ(job_LookupAppEscape(nullptr, 0x1101, nullptr), -1);
}

TEST_F(AppEscape, DuplexAndPagesPerSheet)
{
    OfferEverything();
    ASSERT_EQ(Control(APPESC_CONTROL, 1, 0), 1);
    // -1 means that no override is set; 0 would not do, as it is a real value for the page order
    // and the poster tiles.
    const SHORT none[6] = {-1, -1, -1, -1, -1, -1};
    struct Case {
        const char *what;
        DWORD sizeField;
        WORD sub, value;
        // Whether DM_DUPLEX is set in the DEVMODE's fields. Two-sided printing depends on it:
        // without the bit 0x1312 gets -6, while simplex (0x1311) is accepted.
        bool announcesDuplex;
        INT answer;
        // One page count sets several overrides at once: 8 pages gives count 8, page order 3,
        // orientation 1 and poster tiles 0, and leaves the layout kind and the duplex at -1. The
        // page order follows the count, 1 for 2 pages and 0 for 1.
        SHORT overrides[6];  // 295, 264, 294, 321, 296, 16 after the call
    } cases[] = {
        {"8 pages per sheet", 8, 0x1304, 8, true, 1, {8, 3, 1, -1, 0, -1}},
        {"2 pages per sheet", 8, 0x1304, 2, true, 1, {2, 1, 1, -1, 0, -1}},
        {"1 page per sheet", 8, 0x1304, 1, true, 1, {1, 0, 1, -1, 0, -1}},
        {"3 pages per sheet", 8, 0x1304, 3, true, -5, {-1, -1, -1, -1, -1, -1}},
        {"simplex", 8, 0x1302, 0x1311, false, 1, {-1, -1, -1, -1, -1, 1}},
        {"long edge where the DEVMODE has no duplex", 8, 0x1302, 0x1312, false, -6, {-1, -1, -1, -1, -1, -1}},
        {"long edge", 8, 0x1302, 0x1312, true, 1, {-1, -1, -1, -1, -1, 2}},
        {"short edge", 8, 0x1302, 0x1313, true, 1, {-1, -1, -1, -1, -1, 3}},
        {"an unknown duplex value", 8, 0x1302, 0x1315, true, -5, {-1, -1, -1, -1, -1, -1}},
        {"an unknown sub-code", 8, 0x1305, 0, true, -3, {-1, -1, -1, -1, -1, -1}},
        {"size field not 8", 12, 0x1304, 8, true, -4, {-1, -1, -1, -1, -1, -1}},
    };
    for (const auto &c : cases) {
        // Each row starts with no override, so what is found afterwards comes from that one call,
        // and a refused call must leave all six at -1.
        std::memcpy(P()->appEscape.overrides, none, sizeof none);
        DWORD fields = static_cast<DWORD>(itm_GetTypedValue(&P()->settings, nullptr, ITEM_DM_FIELDS, ITEM_TYPE_DWORD));
        // Just the one bit changes; the other fields the DEVMODE announces stay as they are.
        SetItem(ITEM_DM_FIELDS, c.announcesDuplex ? fields | DM_DUPLEX : fields & ~DWORD{DM_DUPLEX});
        AppEscapeControl in{c.sizeField, c.sub, c.value};
        EXPECT_EQ(Send(APPESC_DUPLEX_NUP, sizeof in, &in), c.answer) << c.what;
        for (int i = 0; i < 6; i++)
            EXPECT_EQ(P()->appEscape.overrides[i], c.overrides[i]) << c.what << " override " << i;
    }
    // 0 cancels the five layout overrides and leaves the duplex one.
    SHORT set[6] = {8, 3, 1, 2, 0, 2};
    std::memcpy(P()->appEscape.overrides, set, sizeof set);
    EXPECT_EQ(Control(APPESC_DUPLEX_NUP, 0x1304, 0), 1);
    EXPECT_EQ(P()->appEscape.overrides[0], -1);
    EXPECT_EQ(P()->appEscape.overrides[4], -1);
    EXPECT_EQ(P()->appEscape.overrides[5], 2);

    // The questions answer within the output GDI passed, one byte short is -4.
    struct Ask {
        // Each row stores a setting and asks for it back as one WORD. Duplex values 1, 2 and 3
        // come back as 0x1311, 0x1312 and 0x1313, and a page count comes back as itself, or as 0
        // when a layout is set.
        const char *what;
        WORD sub;
        WORD item;
        ULONGLONG value;
        WORD layout;
        INT answer;
        WORD written;
    } asks[] = {
        {"simplex", 0x1301, ITEM_DM_DUPLEX, 1, 0, 1, 0x1311},
        {"long edge", 0x1301, ITEM_DM_DUPLEX, 2, 0, 1, 0x1312},
        {"short edge", 0x1301, ITEM_DM_DUPLEX, 3, 0, 1, 0x1313},
        {"an unknown duplex", 0x1301, ITEM_DM_DUPLEX, 4, 0, kRefused, 0},
        {"4 pages per sheet", 0x1303, ITEM_PAGES_PER_SHEET, 4, 0, 1, 4},
        {"a layout is set", 0x1303, ITEM_PAGES_PER_SHEET, 4, 1, 1, 0},
        {"an unknown page count", 0x1303, ITEM_PAGES_PER_SHEET, 3, 0, kRefused, 0},
    };
    for (const auto &a : asks) {
        SetItem(a.item, a.value);
        SetItem(ITEM_LAYOUT_KIND, a.layout);
        AppEscapeControl in{8, a.sub, 0};
        // Two bytes for the answer and one as a guard. In the call with a size of 1, the second
        // byte is the guard.
        BYTE out[3] = {0xEE, 0xEE, 0xEE};
        // This holds for the rows with an unknown value too, which answer -1 once the output is
        // large enough: the size is checked before the setting is judged.
        EXPECT_EQ(Send(APPESC_DUPLEX_NUP, sizeof in, &in, 1, out), -4) << a.what << ": one byte short";
        EXPECT_EQ(out[1], 0xEE) << a.what;
        // A missing output counts as too short here and gets -4, whereas the control escape's
        // questions answer it with -1.
        EXPECT_EQ(Send(APPESC_DUPLEX_NUP, sizeof in, &in, 0, nullptr), -4) << a.what << ": no output";
        EXPECT_EQ(Send(APPESC_DUPLEX_NUP, sizeof in, &in, 2, out), a.answer) << a.what;
        if (a.answer == 1) {
            WORD w = 0;
            std::memcpy(&w, out, 2);
            EXPECT_EQ(w, a.written) << a.what;
        }
        EXPECT_EQ(out[2], 0xEE) << a.what;
    }
    SetItem(ITEM_LAYOUT_KIND, 0);
    SetItem(ITEM_PAGES_PER_SHEET, 1);
    SetItem(ITEM_DM_DUPLEX, 1);
    // Without the feature the escape answers 0.
    P()->appEscape.version = 0x2000000;
    EXPECT_EQ(Control(APPESC_DUPLEX_NUP, 0x1304, 8), 0);
}

TEST_F(AppEscape, ColourOverrideOnlyBeforeTheDocument)
{
    // This escape takes a bare two-byte sub-code, without the size field of the control record.
    WORD sub = 0x1201;
    ASSERT_EQ(Control(APPESC_CONTROL, 1, 0), 1);
    EXPECT_EQ(Send(APPESC_COLOUR_OVERRIDE, 2, &sub), 0) << "a version without the feature";
    OfferEverything();
    // The rows build on each other and must stay in this order, since the session is not reset
    // between them. The mode can change only while the override is on, and switching it off keeps
    // the last mode: the final row ends with active 0 and mode 1.
    struct Case {
        const char *what;
        WORD sub;
        // Switching the override on or off is refused with -6 once a document has started, but the
        // colour mode may still change then, as the "colour" row shows.
        bool started;
        INT answer;
        DWORD active;
        WORD mode;
    } cases[] = {
        {"monochrome before the override", 0x1203, false, -6, 0, 0},
        {"below the sub-codes", 0x1200, false, -3, 0, 0},
        {"above the sub-codes", 0x1206, false, -3, 0, 0},
        {"on after the document started", 0x1201, true, -6, 0, 0},
        {"on", 0x1201, false, 1, 1, 0},
        {"colour", 0x1204, true, 1, 1, 2},
        {"monochrome", 0x1203, false, 1, 1, 1},
        {"per sheet", 0x1205, false, 1, 1, 0},
        {"monochrome again", 0x1203, false, 1, 1, 1},
        {"off after the document started", 0x1202, true, -6, 1, 1},
        {"off", 0x1202, false, 1, 0, 1},
    };
    for (const auto &c : cases) {
        // The flag alone stands for a started document; no document is opened.
        P()->flags = c.started ? P()->flags | PDEV_DOC_STARTED : P()->flags & ~DWORD{PDEV_DOC_STARTED};
        EXPECT_EQ(Send(APPESC_COLOUR_OVERRIDE, 2, &c.sub), c.answer) << c.what;
        EXPECT_EQ(P()->appEscape.colourOverrideActive, c.active) << c.what;
        EXPECT_EQ(P()->appEscape.colourOverrideMode, c.mode) << c.what;
    }
    P()->flags &= ~DWORD{PDEV_DOC_STARTED};
    EXPECT_EQ(Send(APPESC_COLOUR_OVERRIDE, 1, &sub), kRefused);
    EXPECT_EQ(Send(APPESC_COLOUR_OVERRIDE, 0, nullptr), kRefused);
}

TEST_F(AppEscape, DataBlockIsBoundedByItsInput)
{
    // Builds a data input from its four-byte count and the bytes that really follow. The two are
    // given apart, so a count can claim more than there is, as in block(9, 5).
    auto block = [](DWORD n, size_t bytes) {
        std::vector<BYTE> in(4 + bytes, 0x42);
        std::memcpy(in.data(), &n, 4);
        return in;
    };
    // The rows share one record, so each starts with the block the row before left. A refusal
    // mostly keeps that block, but a count of 2 is refused and also drops it. A count of 0 is
    // accepted and leaves a pointer with size 0.
    struct Case {
        const char *what;
        std::vector<BYTE> in;
        INT answer;
        bool held;
        DWORD size;
    } cases[] = {
        {"five bytes", block(5, 5), 1, true, 5},
        {"a count beyond the input", block(9, 5), kRefused, true, 5},
        {"above the largest block", block(0xFFFD, 0), -4, true, 5},
        {"two bytes drop the block", block(2, 2), kRefused, false, 0},
        {"six bytes", block(6, 6), 1, true, 6},
        {"no bytes", block(0, 0), 1, true, 0},
        {"an input without its count", std::vector<BYTE>(3, 0), kRefused, true, 0},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Send(APPESC_DATA, static_cast<ULONG>(c.in.size()), c.in.data()), c.answer) << c.what;
        EXPECT_EQ(P()->appData != nullptr, c.held) << c.what;
        EXPECT_EQ(P()->appDataSize, c.size) << c.what;
    }
    // A block of the same size reuses its storage; the private code reads it back.
    std::vector<BYTE> first = block(4, 4), second = block(4, 4);
    // The first byte after the count, so the two inputs differ in their data and not in their
    // size.
    second[4] = 7;
    ASSERT_EQ(Send(APPESC_DATA, 8, first.data()), 1);
    void *storage = P()->appData;
    ASSERT_EQ(Send(APPESC_DATA, 8, second.data()), 1);
    // The same pointer shows that the storage was kept; the 7 read back below shows that the new
    // bytes replaced the old ones in it.
    EXPECT_EQ(P()->appData, storage);
    WORD what = 1;
    BYTE out[4] = {};
    ASSERT_EQ(Send(PESC_GET_APP_DATA, 2, &what, 4, out), 1);
    EXPECT_EQ(out[0], 7);
    EXPECT_EQ(Send(APPESC_DATA, 0, nullptr), kRefused);
}

// An image input: the size field, the transfer header, the image block with
// its raster operation at offset 28, a one-dot JPEG's bitmap information, then
// the piece's bytes.
std::vector<BYTE> ImagePiece(DWORD total, DWORD offset, DWORD bytes, WORD id, DWORD rop = 0xCC0020, DWORD sizeField = 0,
                             DWORD compression = 4)
{
    // The parts follow one another without gaps, and these offsets count from the start of the
    // whole input, size field included, not from the header or the record.
    const DWORD blockAt = 4 + sizeof(AppImageHeader);
    const DWORD infoAt = blockAt + sizeof(AppImageRecord);
    const DWORD dataAt = infoAt + sizeof(BITMAPINFOHEADER);
    // The argument gives both the room for the piece and the count in its header, so they agree. A
    // test that wants them to differ overwrites the count afterwards.
    std::vector<BYTE> in(dataAt + bytes, 0x33);
    // A size field of 0 is accepted; a value such as 40 is taken as the input's end and is refused
    // when the image block would reach past it.
    std::memcpy(in.data(), &sizeField, 4);
    AppImageHeader h{0, blockAt, total, offset, bytes, id, 0};
    std::memcpy(in.data() + 4, &h, sizeof h);
    AppImageRecord record{};
    record.imageWidth = record.imageHeight = 1;
    record.dataOffset = dataAt;
    record.infoOffset = infoAt;
    record.rop = rop;
    std::memcpy(in.data() + blockAt, &record, sizeof record);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = info.biHeight = 1;
    info.biPlanes = 1;
    info.biBitCount = 24;
    // The default 4 is BI_JPEG. With 0 (BI_RGB) the transfer's checks pass and the drawing fails
    // instead.
    info.biCompression = compression;
    std::memcpy(in.data() + infoAt, &info, sizeof info);
    return in;
}

// The transfer on an open document whose drawing is recorded into a stored
// page, so that the pieces' bytes need not be a picture.
class AppImage : public AppEscape {
protected:
    void SetUp() override
    {
        AppEscape::SetUp();
        // The steps follow the order in which GDI drives a driver: surface, spooler document,
        // driver document with the spooler's job id, then the page.
        ASSERT_NE(DrvEnableSurface(pdev_), nullptr);
        so_.dhsurf = reinterpret_cast<DHSURF>(pdev_);
        std::u16string doc = u"image", raw = u"RAW";
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(job, 0u);
        ASSERT_TRUE(DrvStartDoc(&so_, doc.data(), job));
        ASSERT_TRUE(DrvStartPage(&so_));
        // The page is opened before the store, so what opening it writes to the channel is not
        // recorded with the image.
        ASSERT_GE(job_EnsurePageOpen(P()), 0);
        OutputChannel *c = P()->channel;
        ASSERT_EQ(och_OpenStore(c, 1, 4, 16), 0);
        ASSERT_EQ(och_BeginStoredPage(c, static_cast<WORD>(c->firstPage + c->pageCount)), 0);
        // Without this every piece would be answered with 0.
        ASSERT_EQ(Control(APPESC_CONTROL, 1, 0), 1);
        // A sheet whose colour is not decided yet, with its census on.
        P()->jobState.sheetColour = 0;
        // An undecided sheet with its census on is the starting point from which a drawn image can
        // be seen to decide the colour and end the counting.
        job_InitCensus(&P()->jobState.census, 1, 15, 0);
    }
    void TearDown() override
    {
        if (pdev_) {
            // The stored page begun in SetUp is not finished, so the cursor is set to idle by hand
            // before the store is closed. The page, the document, the surface and the spooler job
            // then end in that order, and the record goes last, in the base class.
            P()->channel->cursor.state = STORE_IDLE;
            och_CloseStore(P()->channel);
            DrvSendPage(&so_);
            DrvEndDoc(&so_, 0);
            DrvDisableSurface(pdev_);
            EndDocPrinter(printer_);
        }
        AppEscape::TearDown();
    }
    INT Piece(const std::vector<BYTE> &in) { return Send(APPESC_IMAGE, static_cast<ULONG>(in.size()), in.data()); }
};

TEST_F(AppImage, ThreePiecesOutOfOrderAndForeignIds)
{
    // A new transfer takes the counter plus one as its id, so 41 gives 42.
    P()->appEscape.transferCounter = 41;
    EXPECT_EQ(Piece(ImagePiece(3000, 0, 1000, 0)), 42);
    EXPECT_EQ(P()->appEscape.currentTransfer, 42);
    // 1000 bytes have arrived, so the next offset must be 1000. The wrong one is refused without
    // ending the transfer, and the sender can go on with the right piece.
    EXPECT_EQ(Piece(ImagePiece(3000, 500, 1000, 42)), -4) << "an offset out of order";
    EXPECT_EQ(P()->appEscape.currentTransfer, 42) << "the transfer stays";
    EXPECT_EQ(Piece(ImagePiece(3000, 1000, 1000, 42)), 42);
    // 2000 + 1000 reaches the total of 3000, which completes the transfer. The answer is still the
    // id, although the session has already cleared it.
    EXPECT_EQ(Piece(ImagePiece(3000, 2000, 1000, 42)), 42);
    EXPECT_EQ(P()->appEscape.currentTransfer, 0) << "the last piece ends it";
    EXPECT_EQ(P()->appEscape.receivedBytes, 0u);
    // A drawn image decides the sheet as colour and turns the census off.
    EXPECT_EQ(P()->jobState.sheetColour, 2);
    EXPECT_EQ(P()->jobState.census.enabled, 0u);

    // A piece with another id cancels the transfer; a first piece needs offset 0 and id 0.
    EXPECT_EQ(Piece(ImagePiece(3000, 0, 1000, 0)), 43);
    EXPECT_EQ(Piece(ImagePiece(3000, 1000, 1000, 7)), -4);
    EXPECT_EQ(P()->appEscape.currentTransfer, 0);
    // The foreign id 7 has ended transfer 43, so these two count as first pieces: one fails by its
    // offset of 1000, and its successor, at offset 0, by its id of 43.
    EXPECT_EQ(Piece(ImagePiece(3000, 1000, 1000, 43)), -4);
    EXPECT_EQ(Piece(ImagePiece(3000, 0, 1000, 43)), -4);
    // A piece beyond the total is refused.
    EXPECT_EQ(Piece(ImagePiece(1500, 0, 1000, 0)), 44);
    // 1000 received and 1000 more would make 2000 of 1500. As with a wrong offset, transfer 44
    // stays open. Its number also shows that the refused pieces before it used up no id.
    EXPECT_EQ(Piece(ImagePiece(1500, 1000, 1000, 44)), -4);
    EXPECT_EQ(P()->appEscape.currentTransfer, 44);
}

TEST_F(AppImage, TheIdWrapsAfterTheLast)
{
    // Each input below is a whole transfer, 10 bytes of 10, so each takes an id of its own. After
    // the last id comes 1 and not 0, because 0 marks a first piece and means that no transfer is
    // running.
    P()->appEscape.transferCounter = APPESC_LAST_TRANSFER_ID - 1;
    EXPECT_EQ(Piece(ImagePiece(10, 0, 10, 0)), static_cast<INT>(APPESC_LAST_TRANSFER_ID));
    EXPECT_EQ(Piece(ImagePiece(10, 0, 10, 0)), 1);
    EXPECT_EQ(Piece(ImagePiece(10, 0, 10, 0)), 2);
}

TEST_F(AppImage, RefusedInputs)
{
    std::vector<BYTE> offsetZero = ImagePiece(10, 0, 10, 0);
    // Byte 8 holds the image block's offset: it comes after the size field and the header's first
    // DWORD.
    std::memset(offsetZero.data() + 8, 0, 4);
    std::vector<BYTE> offsetOut = ImagePiece(10, 0, 10, 0);
    // Leaves 31 bytes from the block's start to the input's end. The raster operation at offset 28
    // needs bytes 28 to 31, so the block is one byte short.
    DWORD far = static_cast<DWORD>(offsetOut.size()) - 31;
    std::memcpy(offsetOut.data() + 8, &far, 4);
    std::vector<BYTE> hugePiece = ImagePiece(0xFFFFFFFFu, 0, 10, 0);
    // Byte 20 holds the piece's byte count. The total is 0xFFFFFFFF, so the piece fits the total
    // and must fail against the input. A 32-bit sum of data offset and count would wrap to 16
    // below the data offset and seem to fit.
    DWORD huge = 0xFFFFFFF0u;
    std::memcpy(hugePiece.data() + 20, &huge, 4);
    struct Case {
        const char *what;
        std::vector<BYTE> in;
        INT answer;
    } cases[] = {
        {"a raster operation other than SRCCOPY", ImagePiece(10, 0, 10, 0, 0x660046), 0},
        {"an image block at offset 0", offsetZero, kRefused},
        {"an image block reaching past the input", offsetOut, kRefused},
        {"a size field that ends before the image block", ImagePiece(10, 0, 10, 0, 0xCC0020, 40), kRefused},
        {"a header cut short", std::vector<BYTE>(27, 0), kRefused},
        {"a piece larger than its input", hugePiece, kRefused},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(Piece(c.in), c.answer) << c.what;
        // Neither a refused input nor one that is not taken starts a transfer or uses up an id.
        EXPECT_EQ(P()->appEscape.currentTransfer, 0) << c.what;
        EXPECT_EQ(P()->appEscape.transferCounter, 0) << c.what;
    }
    // The drawing's failure (a bitmap that is neither JPEG nor PNG) is the
    // answer; without the escapes enabled, 0.
    EXPECT_EQ(Piece(ImagePiece(10, 0, 10, 0, 0xCC0020, 0, 0)), kRefused);
    // A job state of 0 keeps a page from being opened. The old state is put back so that TearDown
    // can still end the document.
    DWORD state = P()->jobState.state;
    P()->jobState.state = 0;
    EXPECT_EQ(Piece(ImagePiece(10, 0, 10, 0)), kRefused) << "no page can be opened";
    P()->jobState.state = state;
    EXPECT_EQ(Control(APPESC_CONTROL, 2, 0), 1);
    EXPECT_EQ(Piece(ImagePiece(10, 0, 10, 0)), 0);
}

// The overrides go onto the settings at the first page, a second job first
// puts back what the first saved, and the job's end restores them all.
TEST_F(AppEscape, OverridesAtTheFirstPageAndTheirRestore)
{
    OfferEverything();
    ASSERT_EQ(Control(APPESC_CONTROL, 1, 0), 1);
    const WORD items[7] = {ITEM_PAGES_PER_SHEET, ITEM_PAGE_ORDER, ITEM_LAYOUT_ORIENTATION, ITEM_LAYOUT_KIND,
                           ITEM_POSTER_TILES,    ITEM_DM_DUPLEX,  ITEM_COLOR_MODE};
    // Both values differ from what the overrides force (2 becomes 0, 514 becomes 0), so a setting
    // that is not restored shows.
    SetItem(ITEM_COLOR_MODE, 2);
    SetItem(ITEM_POSTER_TILES, 514);
    INT before[7];
    for (int i = 0; i < 7; i++)
        before[i] = ItemOf(items[i]);
    ASSERT_EQ(Control(APPESC_DUPLEX_NUP, 0x1304, 4), 1);
    ASSERT_EQ(Control(APPESC_DUPLEX_NUP, 0x1302, 0x1311), 1);
    WORD colour = 0x1201, mono = 0x1203;
    // The override has to be on before a colour mode is accepted, hence the two calls in this
    // order.
    ASSERT_EQ(Send(APPESC_COLOUR_OVERRIDE, 2, &colour), 1);
    ASSERT_EQ(Send(APPESC_COLOUR_OVERRIDE, 2, &mono), 1);
    // The layout kind has no override and keeps its own value. Monochrome is 0 as a setting,
    // though it is mode 1 in the session and colour 1 on the sheet.
    const INT forced[7] = {4, 3, 1, before[3], 0, 1, 0};
    for (int round = 0; round < 2; round++) {
        // The first page loads the settings with the overrides, and the side takes the override's colour.
        P()->jobState.state = JOB_OPEN;
        ASSERT_EQ(job_LoadJobSettings(P(), &P()->settings, P()->deviceSettings), 0) << round;
        ASSERT_EQ(job_SetSideColour(P()), 0) << round;
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(ItemOf(items[i]), forced[i]) << "round " << round << " item " << items[i];
        EXPECT_EQ(P()->appEscape.saved, 1u);
        // The second round is the telling one. If loading saved the settings before putting the
        // first round's values back, it would keep the forced 4 pages as the original, and the
        // job's end would restore that.
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(static_cast<SHORT>(P()->appEscape.savedValues[i]), before[i]) << "saved " << i;
        EXPECT_EQ(P()->jobOptions.pagesPerSide, 4);
        EXPECT_EQ(P()->jobState.sheetColour, 1);
        if (round == 0) {
            // A job that ends without restoring: the next first page puts the values back first.
            P()->jobState.state = 0;
            continue;
        }
        ASSERT_EQ(job_End(P()), 0);
        EXPECT_EQ(P()->appEscape.saved, 0u);
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(ItemOf(items[i]), before[i]) << "restored item " << items[i];
    }
    EXPECT_EQ(job_RestoreAppEscapeOverrides(P()), 0) << "nothing saved";
    // With no override set nothing is saved, so no later settings block is overwritten.
    for (SHORT &o : P()->appEscape.overrides)
        o = -1;
    P()->appEscape.colourOverrideActive = 0;
    ASSERT_EQ(job_ApplyAppEscapeOverrides(P(), &P()->settings, P()->deviceSettings), 0);
    EXPECT_EQ(P()->appEscape.saved, 0u);
    // Without the override a side takes the job options' colour mode.
    P()->appEscape.colourOverrideActive = 0;
    P()->jobOptions.colourMode = 2;
    ASSERT_EQ(job_SetSideColour(P()), 0);
    EXPECT_EQ(P()->jobState.sheetColour, 2);
    P()->appEscape.colourOverrideActive = 1;
    // A mode outside 0 to 2 fails, and the sheet keeps the colour 2 it had from the call before.
    P()->appEscape.colourOverrideMode = 9;
    EXPECT_EQ(job_SetSideColour(P()), -1);
    EXPECT_EQ(P()->jobState.sheetColour, 2);
}

// A job aborted after its first page leaves the overrides forced onto the
// settings; the next document on the record starts from the settings as it
// does after an ended job: its options, built at the document's start, see
// the settings' own values, and its first page forces the overrides again.
TEST_F(AppEscape, TheNextDocumentAfterAnAbortedJobStartsFromTheSettings)
{
    OfferEverything();
    ASSERT_EQ(Control(APPESC_CONTROL, 1, 0), 1);
    const WORD items[7] = {ITEM_PAGES_PER_SHEET, ITEM_PAGE_ORDER, ITEM_LAYOUT_ORIENTATION, ITEM_LAYOUT_KIND,
                           ITEM_POSTER_TILES,    ITEM_DM_DUPLEX,  ITEM_COLOR_MODE};
    SetItem(ITEM_COLOR_MODE, 2);
    INT before[7];
    for (int i = 0; i < 7; i++)
        before[i] = ItemOf(items[i]);
    // The checks on the next document rely on 1 being the setting's own value, distinct from the
    // forced 4.
    ASSERT_EQ(before[0], 1);
    ASSERT_EQ(Control(APPESC_DUPLEX_NUP, 0x1304, 4), 1);
    WORD colour = 0x1201, mono = 0x1203;
    ASSERT_EQ(Send(APPESC_COLOUR_OVERRIDE, 2, &colour), 1);
    ASSERT_EQ(Send(APPESC_COLOUR_OVERRIDE, 2, &mono), 1);
    ASSERT_NE(DrvEnableSurface(pdev_), nullptr);
    so_.dhsurf = reinterpret_cast<DHSURF>(pdev_);
    // A failed ASSERT in here leaves just the lambda; the test itself goes on.
    auto startDoc = [&] {
        std::u16string doc = u"overrides", raw = u"RAW";
        DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
        DWORD job = StartDocPrinterW(printer_, 1, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(job, 0u);
        ASSERT_TRUE(DrvStartDoc(&so_, doc.data(), job));
    };
    struct Ending {
        const char *what;
        // A plain function pointer, so the endings capture nothing and get the surface and the
        // record as arguments.
        void (*end)(SURFOBJ *so, Pdev *pdev);
    } endings[] = {
        {"ED_ABORTDOC", [](SURFOBJ *so, Pdev *) { EXPECT_TRUE(DrvEndDoc(so, ED_ABORTDOC)); }},
        {"a job aborted by a failed step",
         [](SURFOBJ *so, Pdev *pdev) {
             EXPECT_EQ(job_Abort(pdev), 0);
             DrvEndDoc(so, 0);  // finds the job aborted
         }},
    };
    for (const Ending &e : endings) {
        SCOPED_TRACE(e.what);
        startDoc();
        ASSERT_TRUE(DrvStartPage(&so_));
        ASSERT_GE(job_EnsurePageOpen(P()), 0);
        // Makes sure the overrides really are on the settings before the job is aborted; otherwise
        // finding the old values later would prove nothing.
        ASSERT_EQ(ItemOf(ITEM_PAGES_PER_SHEET), 4) << "the first page forces the overrides";
        ASSERT_EQ(ItemOf(ITEM_COLOR_MODE), 0);
        e.end(&so_, P());
        // Closes the spooler's document, which the driver's own end or abort leaves open, before
        // the next one is started on the same handle.
        EndDocPrinter(printer_);
        // The next document, before its first page.
        startDoc();
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(ItemOf(items[i]), before[i]) << "item " << items[i];
        // The options are built when the document starts, so a 1 here means that the settings were
        // put back before that and not just by the first page.
        EXPECT_EQ(P()->jobOptions.pagesPerSide, 1);
        EXPECT_EQ(P()->appEscape.saved, 0u);
        // Its first page forces the overrides again, and its end gives them back.
        ASSERT_TRUE(DrvStartPage(&so_));
        ASSERT_GE(job_EnsurePageOpen(P()), 0);
        EXPECT_EQ(ItemOf(ITEM_PAGES_PER_SHEET), 4);
        EXPECT_EQ(P()->jobOptions.pagesPerSide, 4);
        EXPECT_TRUE(DrvSendPage(&so_));
        EXPECT_TRUE(DrvEndDoc(&so_, 0));
        EndDocPrinter(printer_);
        for (int i = 0; i < 7; i++)
            EXPECT_EQ(ItemOf(items[i]), before[i]) << "restored item " << items[i];
    }
    DrvDisableSurface(pdev_);
}

}  // namespace

namespace {

class AppEscapeColour : public AppEscape {};

// The colour sample offering its stream version: the colour override is
// available at 0x3010000 and not at 0x3000000.
TEST_F(AppEscapeColour, TheColourOverrideFollowsTheOfferedVersion)
{
    // Replaces the monochrome record SetUp made. The surface must point to the new record as well,
    // or the escapes would reach the released one; TearDown then releases the colour record
    // through the same member.
    DrvDisablePDEV(pdev_);
    pdev_ = Enable(nullptr, Printer(kColour), kColour);
    ASSERT_NE(pdev_, nullptr);
    so_.dhpdev = pdev_;
    ASSERT_EQ(P()->appEscape.colourModel, 1u) << "the colour sample's colour class is 2";
    struct Case {
        DWORD streamVersion;
        // With 0 here the stream version has no effect: 0x3010000 would allow the colour override,
        // but the answer is -3.
        ULONGLONG offer;
        INT answer;
    } cases[] = {{0x3010000, 1, 1}, {0x3000000, 1, -3}, {0x3010000, 0, -3}};
    for (const auto &c : cases) {
        SetItem(ITEM_STREAM_VERSION, c.streamVersion);
        SetItem(ITEM_OFFER_STREAM_VERSION, c.offer);
        // The session takes its version from the two settings when it is set up, so it has to be
        // set up again after they change.
        ASSERT_EQ(job_InitAppEscapeSession(P()), 0);
        AppEscapeFeature answer{};
        EXPECT_EQ(Control(APPESC_CONTROL, 3, 0x1103, sizeof answer, &answer), c.answer) << std::hex << c.streamVersion;
        if (c.answer == 1) {
            EXPECT_EQ(answer.escape, 4211);
            EXPECT_EQ(answer.flags, 0x1Fu);
        }
    }
}

}  // namespace
