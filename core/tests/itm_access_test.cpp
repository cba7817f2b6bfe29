// Setting access through the loaded settings-access library: round trips of
// every item, refusals that leave the blocks untouched, the library's binding
// and reference count, and the fault guard.
#include "itm_testing.h"

#include "plt/files.h"
#include "plt/root.h"
#include "utf16.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

using itmtest::FakeModule;
using itmtest::ItemFixture;

namespace {

// Text that fills a STRING field: as many characters as fit with the NUL.
std::u16string FillingText(const ItemMapEntry *e, WORD item)
{
    // The size is in bytes, so the division drops an odd last byte: a field of 49 bytes gives 49 /
    // 2 - 1 = 23 characters, which take 48 bytes with the NUL.
    size_t chars = itm_EntryFieldSize(e) / 2 - 1;
    std::u16string text;
    // The first letter depends on the item number, so a text that lands in a neighbouring item's
    // field does not look right there. No character is 0, so the text ends only at its NUL.
    for (size_t i = 0; i < chars; ++i)
        text += (char16_t)(u'A' + (item + i) % 26);
    return text;
}

// A number that fits the type and differs from 0.
ULONGLONG SampleNumber(WORD type, WORD item)
{
    // Apart from the one-bit flag, each sample has the top bit of its width set, so a wrong sign
    // extension or a cut shows. Item 261 gives 0x85 as a BYTE, item 262 gives 0x8106 as a WORD,
    // and item 261 gives 0x8001055A in the four-byte case.
    switch (type) {
    case ITEM_TYPE_FLAG:
        return 1;
    case ITEM_TYPE_BYTE:
        return 0x80 | (item & 0x7F);
    case ITEM_TYPE_SHORT:
    case ITEM_TYPE_WORD:
        return 0x8000 | item;
    default:
        return 0x80000000u | ((ULONGLONG)item << 8) | 0x5A;
    }
}

// A file that cannot be opened gives an empty string, the same as an empty file. Binary mode keeps
// the line ends as they were written.
std::string ReadHostFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string TraceLogPath()
{
    return plt_RootDir() + "/drives/c/DEBUG_LOG/WIN2000/DDI_PRNUI_TRACE_LOG.txt";
}

TEST_F(ItemFixture, EveryItemRoundTripsAndTouchesOnlyItsOwnField)
{
    // Without the library every set in the loop would answer 16, so the test stops here rather
    // than failing once for each item.
    ASSERT_EQ(loaded_, 1);
    LOGFONTW font;
    std::memset(&font, 0x3C, sizeof(font));
    // Both tables end with a marker instead of a count: the outer one at a row with null entries,
    // the inner one at item 0.
    for (const ItemMapRange *row = itm_ItemMap; row->entries; ++row) {
        for (const ItemMapEntry *e = row->entries; e->item; ++e) {
            SCOPED_TRACE(testing::Message() << "item " << e->item);
            // Every item starts from zeroed blocks. Flags share words, so a bit left over from the
            // flag tried before would spoil the comparison with a word that holds one bit.
            std::memset(Doc(), 0, sizeof(DocumentSettings));
            std::memset(Dev(), 0, sizeof(DeviceSettings));
            // The slot only carries a pointer to this string, so the string has to live until the
            // last comparison with in.pointer.
            std::u16string text = e->type == ITEM_TYPE_STRING ? FillingText(e, e->item) : u"";
            ValueSlot in;
            // The full 64 bits are set first; for a text or a font the pointer then takes the
            // place of the number.
            in.raw = SampleNumber(e->type, e->item);
            if (e->type == ITEM_TYPE_STRING)
                in.pointer = text.data();
            else if (e->type == ITEM_TYPE_LOGFONT)
                in.pointer = &font;
            // With -1 the size is worked out from the value and its type. The same size must come
            // back from the get.
            DWORD size = itm_ValueSize(&in, e->type, -1);
            ASSERT_EQ(itm_SetValue(e->item, Doc(), Dev(), e->type, size, &in), 0);

            WORD type = 0;
            DWORD gotSize = 0;
            ValueSlot out;
            // The slot starts with all bits set, so a get that fills only the low bytes is caught:
            // a BYTE of 0x85 has to come back as 0x85, not as 0xFFFFFFFFFFFFFF85.
            out.raw = 0xFFFFFFFFFFFFFFFFull;
            ASSERT_EQ(itm_GetValue(e->item, Doc(), Dev(), &type, &gotSize, &out), 0);
            EXPECT_EQ(type, e->type);
            EXPECT_EQ(gotSize, size);

            // Entry offsets count from the start of their own part. The extended part lies in the
            // document block behind the first DRIVER_DEVMODE_SIZE bytes, so its base has to be
            // moved.
            BYTE *part = row->kind == BLOCK_DEVICE    ? DevBytes()
                         : row->kind == BLOCK_EXTENDED ? DocBytes() + DRIVER_DEVMODE_SIZE
                                                       : DocBytes();
            BYTE *field = part + e->offset;
            if (e->type == ITEM_TYPE_STRING || e->type == ITEM_TYPE_LOGFONT) {
                // A text or font read hands out a place inside the block, not a copy, so the
                // pointer is good only as long as the block is and follows later writes.
                EXPECT_EQ(out.pointer, field);
                EXPECT_EQ(std::memcmp(field, in.pointer, size), 0);
            } else {
                EXPECT_EQ(out.raw, in.raw);
            }
            // Nothing outside the field changed (a flag only sets its own bit).
            DWORD fieldSize = itm_EntryFieldSize(e);
            std::vector<BYTE> expect(part, part + itm_BlockPartSize(row->kind));
            std::memset(expect.data() + e->offset, 0, fieldSize);
            if (e->type == ITEM_TYPE_FLAG) {
                // A flag entry names a whole four-byte word plus a bit in it; in the zeroed word
                // only 1 << bit may be set.
                DWORD word = 1u << itm_FlagBit(e);
                std::memcpy(expect.data() + e->offset, &word, 4);
            } else if (e->type == ITEM_TYPE_STRING || e->type == ITEM_TYPE_LOGFONT) {
                // Only the value's own bytes are laid in. A text of 48 bytes in a field of 49
                // leaves the last byte expected as 0.
                std::memcpy(expect.data() + e->offset, in.pointer, size);
            } else {
                std::memcpy(expect.data() + e->offset, in.bytes, fieldSize);
            }
            EXPECT_EQ(std::memcmp(expect.data(), part, expect.size()), 0);
        }
    }
}

TEST_F(ItemFixture, FlagWriteLeavesTheOtherBitsOfItsWordAlone)
{
    // Item 261 is the whole word of the run 1313-1344; 1314 is its bit 1.
    ValueSlot word;
    // The pattern has bit 1 clear and bits 4 and 31 set, which gives one flag to switch on, one to
    // switch off and one to leave alone.
    word.raw = 0xF0F0F0F0u;
    ASSERT_EQ(itm_SetValue(ITEM_FLAG_WORD_2, Doc(), nullptr, ITEM_TYPE_DWORD, 4, &word), 0);
    ValueSlot on;
    on.raw = 1;
    // A flag is passed as four bytes although one bit is stored. Setting bit 1 turns 0xF0F0F0F0
    // into 0xF0F0F0F2.
    ASSERT_EQ(itm_SetValue(ITEM_IMAGE_ADJUST_DETAILED, Doc(), nullptr, ITEM_TYPE_FLAG, 4, &on), 0);
    EXPECT_EQ(itm_GetTypedValue(Doc(), nullptr, ITEM_FLAG_WORD_2, ITEM_TYPE_DWORD), 0xF0F0F0F2u);
    ValueSlot off;
    off.raw = 0;
    // Clearing bit 4 takes 0x10 from the low byte, so 0xF2 becomes 0xE2 and the bit set just
    // before survives.
    ASSERT_EQ(itm_SetValue(ITEM_COLOR_ONLY_FLAG, Doc(), nullptr, ITEM_TYPE_FLAG, 4, &off), 0);  // bit 4
    EXPECT_EQ(itm_GetTypedValue(Doc(), nullptr, ITEM_FLAG_WORD_2, ITEM_TYPE_DWORD), 0xF0F0F0E2u);
    EXPECT_EQ(itm_GetTypedValue(Doc(), nullptr, ITEM_IMAGE_ADJUST_DETAILED, ITEM_TYPE_FLAG), 1u);
    EXPECT_EQ(itm_GetTypedValue(Doc(), nullptr, ITEM_SOURCE_A_ON, ITEM_TYPE_FLAG), 0u);
    EXPECT_EQ(itm_GetTypedValue(Doc(), nullptr, ITEM_DRIVER_COLLATE, ITEM_TYPE_FLAG), 1u);  // bit 31
    // The neighbouring words stay zero.
    EXPECT_EQ(itm_GetTypedValue(Doc(), nullptr, ITEM_FLAG_WORD_1, ITEM_TYPE_DWORD), 0u);
    EXPECT_EQ(itm_GetTypedValue(Doc(), nullptr, ITEM_IMAGE_ADJUST_MASK, ITEM_TYPE_DWORD), 0u);
    // Device flags: stapler (4101, bit 4) and duplex unit (4103, bit 6) of the word at 8.
    ASSERT_EQ(itm_SetTypedValue(Doc(), Dev(), ITEM_DUPLEX_UNIT_INSTALLED, ITEM_TYPE_FLAG, 1), 0);
    // The word is taken straight from the block's bytes, so a mistake shared by the setter and the
    // getter cannot hide. Bit 6 alone is 0x40; the stapler's bit 4 would add 0x10.
    DWORD deviceWord;
    std::memcpy(&deviceWord, DevBytes() + 8, 4);
    EXPECT_EQ(deviceWord, 0x40u);
}

TEST_F(ItemFixture, RefusedWritesLeaveBothBlocksUntouched)
{
    std::u16string fits24 = u"abcdefghijklmnopqrstuvw";   // 23 characters: 48 bytes with the NUL
    std::u16string over49 = u"abcdefghijklmnopqrstuvwx";  // 24 characters: 50 bytes, field of 329 holds 49
    std::u16string unterminated = u"abcdef";
    LOGFONTW font = {};
    struct Case {
        const char *what;
        WORD item;
        bool withDoc, withDev;
        WORD type;
        DWORD size;
        const void *pointer;  // for STRING and LOGFONT
        ULONGLONG number;
    };
    // The rows are built so that one thing is wrong in each. Size 58 is refused although the text
    // itself would fit, and size 8 covers just four of the six letters, so no NUL lies inside it.
    // The rows with a missing block carry otherwise ordinary values.
    const Case kCases[] = {
        {"text longer than its field", ITEM_ACCOUNT_STRING, true, true, ITEM_TYPE_STRING, 50, over49.c_str(), 0},
        {"size larger than the field", ITEM_ACCOUNT_STRING, true, true, ITEM_TYPE_STRING, 58, fits24.c_str(), 0},
        {"text without a NUL inside its size", ITEM_MODEL_NAME, true, true, ITEM_TYPE_STRING, 8, unterminated.c_str(),
         0},
        {"text size below one character", ITEM_MODEL_NAME, true, true, ITEM_TYPE_STRING, 1, fits24.c_str(), 0},
        {"null text pointer", ITEM_MODEL_NAME, true, true, ITEM_TYPE_STRING, 2, nullptr, 0},
        {"WORD written to a BYTE item", ITEM_COLOR_MODE, true, true, ITEM_TYPE_WORD, 2, nullptr, 1},
        {"LONG written to a DWORD item", ITEM_IMAGE_ADJUST_MASK, true, true, ITEM_TYPE_LONG, 4, nullptr, 1},
        {"STRING written to a WORD item", ITEM_OUTPUT_PAPER, true, true, ITEM_TYPE_STRING, 2, u"", 0},
        {"WORD of four bytes", ITEM_OUTPUT_PAPER, true, true, ITEM_TYPE_WORD, 4, nullptr, 0x12345678},
        {"BYTE of two bytes", ITEM_COLOR_MODE, true, true, ITEM_TYPE_BYTE, 2, nullptr, 0x1234},
        {"FLAG of one byte", ITEM_IMAGE_ADJUST_DETAILED, true, true, ITEM_TYPE_FLAG, 1, nullptr, 1},
        {"LOGFONT of 60 bytes", ITEM_STAMP_FONT, true, true, ITEM_TYPE_LOGFONT, 60, &font, 0},
        {"LOGFONT of 93 bytes", ITEM_STAMP_FONT, true, true, ITEM_TYPE_LOGFONT, 93, &font, 0},
        {"device item without the device block", ITEM_USER_NAME, true, false, ITEM_TYPE_STRING, 4, u"a", 0},
        {"document item without the document block", ITEM_OUTPUT_PAPER, false, true, ITEM_TYPE_WORD, 2, nullptr, 3},
        {"extended item without the document block", 1794, false, true, ITEM_TYPE_WORD, 2, nullptr, 3},
        {"item without storage", 289, true, true, ITEM_TYPE_BYTE, 1, nullptr, 1},
        {"item zero", 0, true, true, ITEM_TYPE_BYTE, 1, nullptr, 1},
    };
    // Two different nonzero fills make a stray write visible, including one that merely clears
    // bytes, and tell the two blocks apart.
    std::memset(Doc(), 0xA5, sizeof(DocumentSettings));
    std::memset(Dev(), 0x5A, sizeof(DeviceSettings));
    // The copies are taken once, before the loop. They stay valid for each later case only because
    // a refused write changes nothing.
    std::vector<BYTE> docBefore(DocBytes(), DocBytes() + sizeof(DocumentSettings));
    std::vector<BYTE> devBefore(DevBytes(), DevBytes() + sizeof(DeviceSettings));
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        ValueSlot v;
        v.raw = c.number;
        // The type test is needed for the row with a null text pointer: it must go in as a pointer
        // although c.pointer is null.
        if (c.pointer || c.type == ITEM_TYPE_STRING || c.type == ITEM_TYPE_LOGFONT)
            v.pointer = const_cast<void *>(c.pointer);
        // Only a status other than 0 is asked for, so the library may change which code it gives
        // for which refusal.
        EXPECT_NE(itm_SetValue(c.item, c.withDoc ? Doc() : nullptr, c.withDev ? Dev() : nullptr, c.type, c.size, &v), 0);
        EXPECT_EQ(std::memcmp(docBefore.data(), DocBytes(), docBefore.size()), 0);
        EXPECT_EQ(std::memcmp(devBefore.data(), DevBytes(), devBefore.size()), 0);
    }
    // A null slot is refused too.
    EXPECT_NE(itm_SetValue(ITEM_OUTPUT_PAPER, Doc(), Dev(), ITEM_TYPE_WORD, 2, nullptr), 0);
    // The longest text that fits the odd-sized field is taken.
    ValueSlot v;
    // 23 characters and the NUL take 48 of the 49 bytes. One more character would need 50, which
    // the first row shows to be refused.
    v.pointer = const_cast<char16_t *>(fits24.c_str());
    EXPECT_EQ(itm_SetValue(ITEM_ACCOUNT_STRING, Doc(), Dev(), ITEM_TYPE_STRING, 48, &v), 0);
}

TEST_F(ItemFixture, TextWrittenShorterClearsTheRestOfItsField)
{
    // These 21 characters fill bytes 18 to 59 of the device block, so the short text that follows
    // has old characters to clear.
    std::u16string longText = u"a long account string";
    ValueSlot v;
    v.pointer = longText.data();
    ASSERT_EQ(itm_SetItemValue(ITEM_USER_NAME, Doc(), Dev(), -1, ITEM_TYPE_STRING, &v), 1);
    v.pointer = const_cast<char16_t *>(u"ab");
    ASSERT_EQ(itm_SetItemValue(ITEM_USER_NAME, Doc(), Dev(), -1, ITEM_TYPE_STRING, &v), 1);
    // The field has 66 bytes from offset 18. "ab" with its NUL takes 6 of them, so bytes 24 to 83
    // must be zero and nothing of the old text may remain behind the new end.
    for (int i = 18 + 6; i < 18 + 66; ++i)
        EXPECT_EQ(DevBytes()[i], 0) << "byte " << i;
}

TEST_F(ItemFixture, ReadsOfDamagedOrMissingPlacesFail)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot v;
    // A model name without its NUL anywhere in the field.
    for (int i = 0; i < 64; ++i)
        DocBytes()[224 + i] = 0x41;
    // The slot is cleared so that the check after the refused read can tell whether a pointer to
    // the endless text was handed out.
    v.raw = 0;
    EXPECT_NE(itm_GetValue(ITEM_MODEL_NAME, Doc(), Dev(), &type, &size, &v), 0);
    EXPECT_EQ(v.raw, 0u);
    // A device item without the device block, a document item without the document.
    EXPECT_NE(itm_GetValue(ITEM_USER_NAME, Doc(), nullptr, &type, &size, &v), 0);
    EXPECT_NE(itm_GetValue(ITEM_JOB_COPY_FOLDER, nullptr, Dev(), &type, &size, &v), 0);
    // An item without storage and missing outputs.
    EXPECT_NE(itm_GetValue(289, Doc(), Dev(), &type, &size, &v), 0);
    // Each of the three outputs is left out in turn; a get needs them all, even if the caller
    // wants just the value.
    EXPECT_NE(itm_GetValue(ITEM_OUTPUT_PAPER, Doc(), Dev(), nullptr, &size, &v), 0);
    EXPECT_NE(itm_GetValue(ITEM_OUTPUT_PAPER, Doc(), Dev(), &type, nullptr, &v), 0);
    EXPECT_NE(itm_GetValue(ITEM_OUTPUT_PAPER, Doc(), Dev(), &type, &size, nullptr), 0);
}

TEST_F(ItemFixture, DamagedBlocksAreNeverReadPastTheirEnd)
{
    // Blocks of random bytes (the fixture's blocks are exactly their size, so
    // a read past the end is caught): every item either reads with its text
    // ended inside its block or is refused.
    unsigned seed = 12345;
    // The generator starts from a fixed seed and runs on through the rounds, so the rounds differ
    // from each other but a failing one comes back on the next run. Unsigned arithmetic wraps,
    // which the generator relies on.
    for (int round = 0; round < 40; ++round) {
        for (size_t i = 0; i < sizeof(DocumentSettings); ++i)
            DocBytes()[i] = (BYTE)((seed = seed * 1103515245u + 12345u) >> 16);
        for (size_t i = 0; i < sizeof(DeviceSettings); ++i)
            DevBytes()[i] = (BYTE)((seed = seed * 1103515245u + 12345u) >> 16);
        if (round % 2)
            std::memset(DocBytes() + 224, 0x41, 64);  // an unterminated model name at least
        for (const ItemMapRange *row = itm_ItemMap; row->entries; ++row) {
            for (const ItemMapEntry *e = row->entries; e->item; ++e) {
                WORD type = 0;
                DWORD size = 0;
                ValueSlot v;
                v.raw = 0;
                // A refusal is a good answer for damaged bytes, and numbers have no end to check,
                // so only texts that were read go on.
                if (itm_GetValue(e->item, Doc(), Dev(), &type, &size, &v) != 0 || type != ITEM_TYPE_STRING)
                    continue;
                WCHAR text[300];
                ASSERT_NE(itm_FormatValueText(type, &v, text, 300), nullptr) << e->item;
                // The reported size is in bytes and counts the NUL: three characters give 3 * 2 +
                // 2 = 8. A mismatch would mean that the size and the text's real end disagree.
                EXPECT_EQ((DWORD)lstrlenW(text) * 2 + 2, size) << e->item;
            }
        }
        // The answer does not matter here. The call is made because it reads many items of the
        // damaged blocks in one go.
        itm_SameSettings(nullptr, Doc(), Doc(), Dev());
    }
}

TEST_F(ItemFixture, TextAndFontReadsPointIntoTheirOwnBlock)
{
    struct Case {
        WORD item;
        bool device;
        size_t offset;  // from the start of the document or the device block
    };
    // Offsets written as 1548 + n lie in the extended part, which starts at byte 1548 of the
    // document block. They are plain numbers and not taken from the map, so a wrong map entry
    // shows up.
    const Case kCases[] = {{ITEM_JOB_COPY_FOLDER, false, 1548 + 2072},
                           {1795, false, 1548 + 4},
                           {ITEM_MODEL_NAME, false, 224},
                           {ITEM_STAMP_FONT, false, 588},
                           {ITEM_USER_NAME, true, 18},
                           {5948, true, 3772}};
    for (const Case &c : kCases) {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot v;
        v.raw = 0;
        ASSERT_EQ(itm_GetValue(c.item, Doc(), Dev(), &type, &size, &v), 0) << c.item;
        EXPECT_EQ(v.pointer, (c.device ? DevBytes() : DocBytes()) + c.offset) << c.item;
        // The texts are empty here, so their size is 2, the NUL alone. A LOGFONT has a fixed size
        // of 92 bytes whatever it holds.
        EXPECT_EQ(size, type == ITEM_TYPE_LOGFONT ? 92u : 2u) << c.item;
    }
}

TEST_F(ItemFixture, CatalogueLevelItemIsAnsweredWithoutTheLibrary)
{
    // This gives back the one reference the fixture took, so the answers below cannot come from
    // the library.
    itm_UnloadSettingsLibrary();
    ASSERT_EQ(itm_SettingsLibraryReferences(), 0);
    WORD type = 0;
    DWORD size = 0;
    ValueSlot v;
    v.raw = 0xFFFFFFFFFFFFFFFFull;
    EXPECT_EQ(itm_GetValue(0x9030, nullptr, nullptr, &type, &size, &v), 0);
    EXPECT_EQ(type, ITEM_TYPE_WORD);
    EXPECT_EQ(size, 2u);
    // The value is a WORD, so only the low 16 bits are compared; the slot was filled with ones and
    // the rest is left open.
    EXPECT_EQ(v.raw & 0xFFFF, 4u);
    // A value that no answer here would give shows that a call with a missing output does not
    // touch the type either.
    type = 99;
    EXPECT_EQ(itm_GetValue(0x9030, nullptr, nullptr, &type, nullptr, &v), 16);
    EXPECT_EQ(type, 99);
    EXPECT_EQ(itm_GetValue(0x9030, nullptr, nullptr, nullptr, &size, &v), 16);
    EXPECT_EQ(itm_GetValue(0x9030, nullptr, nullptr, &type, &size, nullptr), 16);
    // Every other item answers 16 while no reference is held.
    EXPECT_EQ(itm_GetValue(ITEM_OUTPUT_PAPER, Doc(), Dev(), &type, &size, &v), 16);
    EXPECT_EQ(itm_SetValue(ITEM_OUTPUT_PAPER, Doc(), Dev(), ITEM_TYPE_WORD, 2, &v), 16);
}

TEST_F(ItemFixture, TypedGetterAnswersZeroForSizesThatDoNotFit)
{
    // The stored values are not 0, so an answer of 0 for these items in the table comes from the
    // type asked for and not from the contents.
    ASSERT_EQ(itm_SetTypedValue(Doc(), Dev(), ITEM_COLOR_MODE, ITEM_TYPE_BYTE, 0x81), 0);
    // The cast to USHORT keeps the sign from spreading over the 64 bits: -5 goes in as 0xFFFB, and
    // the table expects that same unsigned pattern back.
    ASSERT_EQ(itm_SetTypedValue(Doc(), Dev(), ITEM_BRIGHTNESS, ITEM_TYPE_SHORT, (ULONGLONG)(USHORT)-5), 0);
    ASSERT_EQ(itm_SetTypedValue(Doc(), Dev(), ITEM_MARGIN_FIRST, ITEM_TYPE_LONG, 0xFFFFFFF0u), 0);
    struct Case {
        WORD item;
        WORD type;
        ULONGLONG expected;
    };
    // A caller cannot tell a refused read from a stored 0. The LONG item asked for as INT shows
    // that the type has to match: it answers 0 although 0xFFFFFFF0 is stored.
    const Case kCases[] = {
        {ITEM_COLOR_MODE, ITEM_TYPE_BYTE, 0x81},
        {ITEM_COLOR_MODE, ITEM_TYPE_WORD, 0},
        {ITEM_COLOR_MODE, ITEM_TYPE_DWORD, 0},
        {ITEM_BRIGHTNESS, ITEM_TYPE_SHORT, 0xFFFB},
        {ITEM_BRIGHTNESS, ITEM_TYPE_BYTE, 0},
        {ITEM_MARGIN_FIRST, ITEM_TYPE_LONG, 0xFFFFFFF0u},
        {ITEM_MARGIN_FIRST, ITEM_TYPE_INT, 0},
        {ITEM_STAMP_FONT, ITEM_TYPE_LOGFONT, 0},
        {289, ITEM_TYPE_BYTE, 0},
        {ITEM_OUTPUT_PAPER, ITEM_TYPE_FLOAT, 0},
        {ITEM_OUTPUT_PAPER, 0, 0},
        {ITEM_OUTPUT_PAPER, 11, 0},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(itm_GetTypedValue(Doc(), Dev(), c.item, c.type), c.expected) << c.item << " as " << c.type;
    // A STRING answers its text pointer whatever its size; a null document gives 0.
    EXPECT_EQ(itm_GetTypedValue(Doc(), Dev(), ITEM_JOB_COPY_FOLDER, ITEM_TYPE_STRING),
              (ULONGLONG)(uintptr_t)(DocBytes() + 1548 + 2072));
    // The document block is required even for an item that lives in the device block.
    EXPECT_EQ(itm_GetTypedValue(nullptr, Dev(), ITEM_USER_NAME, ITEM_TYPE_STRING), 0u);
}

TEST_F(ItemFixture, TypedSetterReportsOnlyANullDocument)
{
    // The device block is given, yet the null document alone makes the call answer -1, and the
    // read after it shows that nothing was stored.
    EXPECT_EQ(itm_SetTypedValue(nullptr, Dev(), ITEM_USER_WORD, ITEM_TYPE_WORD, 9), -1);
    EXPECT_EQ(itm_GetTypedValue(Doc(), Dev(), ITEM_USER_WORD, ITEM_TYPE_WORD), 0u);
    // Refused by the library (wrong type), still 0.
    EXPECT_EQ(itm_SetTypedValue(Doc(), Dev(), ITEM_COLOR_MODE, ITEM_TYPE_WORD, 9), 0);
    // Since the setter answers 0 for a refused write too, only reading the item back tells whether
    // the value went in.
    EXPECT_EQ(itm_GetTypedValue(Doc(), Dev(), ITEM_COLOR_MODE, ITEM_TYPE_BYTE), 0u);
    // Types that are not written that way.
    for (WORD type : {0, 7, 9, 10, 11})
        EXPECT_EQ(itm_SetTypedValue(Doc(), Dev(), ITEM_STAMP_FONT_HEIGHT, type, 5), 0) << type;
    // Byte 588 is where the stamp font starts, and the height is the first member of a LOGFONT. It
    // is read raw to show that none of the five types wrote the 5.
    INT height;
    std::memcpy(&height, DocBytes() + 588, 4);
    EXPECT_EQ(height, 0);
    // A STRING goes through with its text's size.
    EXPECT_EQ(itm_SetTypedValue(Doc(), Dev(), ITEM_USER_NAME, ITEM_TYPE_STRING, (ULONGLONG)(uintptr_t)u"user"), 0);
    EXPECT_EQ(brtest::U8(reinterpret_cast<const WCHAR *>(DevBytes() + 18)), "user");
}

TEST_F(ItemFixture, SetItemValueTakesTheSizeFromTheValue)
{
    ValueSlot v;
    v.raw = 1234;
    // This call answers 1 for success and 0 for a refusal, the reverse of itm_SetValue, where 0
    // means success. With -1 the size follows from the type, two bytes for a SHORT.
    EXPECT_EQ(itm_SetItemValue(ITEM_DM_COPIES, Doc(), nullptr, -1, ITEM_TYPE_SHORT, &v), 1);
    EXPECT_EQ(Doc()->devmode.dm.dmCopies, 1234);
    // A size given by the caller is not corrected: four bytes for a SHORT are refused.
    EXPECT_EQ(itm_SetItemValue(ITEM_DM_COPIES, Doc(), nullptr, 4, ITEM_TYPE_SHORT, &v), 0);
    EXPECT_EQ(itm_SetItemValue(ITEM_DM_COPIES, Doc(), nullptr, -1, ITEM_TYPE_SHORT, nullptr), 0);
}

TEST_F(ItemFixture, SameSettingsComparesWhatTheUserCanChange)
{
    auto other = std::make_unique<DocumentSettings>();
    std::memset(other.get(), 0, sizeof(DocumentSettings));
    EXPECT_EQ(itm_SameSettings(nullptr, Doc(), other.get(), Dev()), 1);

    struct Case {
        const char *what;
        WORD item;
        WORD type;
        ULONGLONG value;
        // When set, both documents get the same stamp name, so the name itself is no difference.
        bool withStampName;
        INT same;
    };
    // The last column is the expected answer. Differences in the rows with 1 are passed over, and
    // the same stamp font height counts or not depending on whether a stamp name is set.
    const Case kCases[] = {
        {"dmTTOption differs", ITEM_DM_TT_OPTION, ITEM_TYPE_SHORT, 3, false, 1},
        {"stamp font height differs, no stamp names", ITEM_STAMP_FONT_HEIGHT, ITEM_TYPE_INT, 40, false, 1},
        {"stamp flag differs, no stamp names", ITEM_STAMP_FIRST_PAGE_ONLY, ITEM_TYPE_FLAG, 1, false, 1},
        {"file path differs", ITEM_JOB_SETTINGS_PATH, ITEM_TYPE_STRING, (ULONGLONG)(uintptr_t)u"C:\\x.tmp", false, 1},
        {"layout word differs", ITEM_EXTENDED_LAYOUT_WORD, ITEM_TYPE_WORD, 0x5040, false, 1},
        {"dmColor differs", ITEM_DM_COLOR, ITEM_TYPE_SHORT, 2, false, 0},
        {"dmCopies differs", ITEM_DM_COPIES, ITEM_TYPE_SHORT, 5, false, 0},
        {"extended word differs", ITEM_INSERT_PAGE_FIRST, ITEM_TYPE_WORD, 1, false, 0},
        {"stamp font height differs with a stamp name", ITEM_STAMP_FONT_HEIGHT, ITEM_TYPE_INT, 40, true, 0},
        {"a flag of the first word differs", 1282, ITEM_TYPE_FLAG, 1, false, 0},
    };
    for (const Case &c : kCases) {
        SCOPED_TRACE(c.what);
        // Both documents start from zero in each row, so the one item written below is the only
        // difference between them.
        std::memset(Doc(), 0, sizeof(DocumentSettings));
        std::memset(other.get(), 0, sizeof(DocumentSettings));
        if (c.withStampName) {
            ValueSlot name;
            name.pointer = const_cast<char16_t *>(u"Draft");
            ASSERT_EQ(itm_SetItemValue(ITEM_STAMP_NAME, Doc(), nullptr, -1, ITEM_TYPE_STRING, &name), 1);
            ASSERT_EQ(itm_SetItemValue(ITEM_STAMP_NAME, other.get(), nullptr, -1, ITEM_TYPE_STRING, &name), 1);
        }
        ValueSlot v;
        v.raw = c.value;
        ASSERT_EQ(itm_SetItemValue(c.item, Doc(), nullptr, -1, c.type, &v), 1);
        EXPECT_EQ(itm_SameSettings(nullptr, Doc(), other.get(), Dev()), c.same);
    }
    // A failed read counts as a difference.
    itm_UnloadSettingsLibrary();
    // A document compared with itself still counts as different, because without the library no
    // item can be read.
    EXPECT_EQ(itm_SameSettings(nullptr, other.get(), other.get(), Dev()), 0);
}

TEST_F(ItemFixture, LibraryIsLoadedOnceAndFreedWithItsLastReference)
{
    std::string path = brtest::DriverDirectoryHostPath();
    std::u16string file = std::u16string(brtest::kDriverDirectory) + u"brennamod.dll";
    ASSERT_EQ(itm_SettingsLibraryReferences(), 1);
    // GetModuleHandleW adds no reference of its own, so the module count checked below is the
    // library's alone.
    HMODULE held = GetModuleHandleW(file.c_str());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(itm_LoadSettingsLibrary(FakeModule()), 1);
    EXPECT_EQ(itm_SettingsLibraryReferences(), 2);
    EXPECT_EQ(plt_ModuleRefCount(held), 1);  // not loaded again
    // The count goes from 2 to 1, so the module must still be loaded; the next release takes it to
    // 0 and frees it. After that the handle in held must not be used.
    itm_UnloadSettingsLibrary();
    EXPECT_NE(GetModuleHandleW(file.c_str()), nullptr);
    EXPECT_EQ(itm_GetTypedValue(Doc(), Dev(), ITEM_DEVICE_SIZE, ITEM_TYPE_WORD), 0u);
    itm_UnloadSettingsLibrary();
    EXPECT_EQ(GetModuleHandleW(file.c_str()), nullptr);
    WORD type;
    DWORD size;
    ValueSlot v;
    EXPECT_EQ(itm_GetValue(ITEM_OUTPUT_PAPER, Doc(), Dev(), &type, &size, &v), 16);
    // A release without a reference does nothing; the next take loads again.
    itm_UnloadSettingsLibrary();
    // The count stops at 0. If it went to -1, the next take would bring it to 0 and the library's
    // first reference would be lost.
    EXPECT_EQ(itm_SettingsLibraryReferences(), 0);
    EXPECT_EQ(itm_LoadSettingsLibrary(FakeModule()), 1);
    EXPECT_EQ(itm_GetValue(ITEM_OUTPUT_PAPER, Doc(), Dev(), &type, &size, &v), 0);
}

TEST_F(ItemFixture, ConcurrentTakersKeepTheCountWhole)
{
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([this] {
            // Takes and releases are paired, so the four threads hold at most four references on
            // top of the fixture's one. That one keeps the library loaded throughout, so each get
            // has to succeed. The blocks are only read, and the outputs are local to the thread.
            for (int i = 0; i < 50; ++i) {
                itm_LoadSettingsLibrary(FakeModule());
                WORD type;
                DWORD size;
                ValueSlot v;
                EXPECT_EQ(itm_GetValue(ITEM_OUTPUT_PAPER, Doc(), Dev(), &type, &size, &v), 0);
                itm_UnloadSettingsLibrary();
            }
        });
    for (std::thread &t : threads)
        t.join();
    // After 200 takes and 200 releases just the fixture's reference is left. A lost update would
    // leave another number.
    EXPECT_EQ(itm_SettingsLibraryReferences(), 1);
}

TEST_F(ItemFixture, ThrowingLibraryAnswers16AndWritesTheTraceLine)
{
    ASSERT_TRUE(brtest::WriteDriverFile("brenna.cfg", "[DEFAULT]\r\nLog=0x1\r\n"));
    // The fault is tied to one item: 259 is 0x0103, the number in the trace line below.
    ASSERT_TRUE(plt_SetSetting("brennamod_fault", "get:259"));
    WORD type = 0;
    DWORD size = 0;
    ValueSlot v;
    v.raw = 0;
    EXPECT_EQ(itm_GetValue(ITEM_MODEL_NAME, Doc(), Dev(), &type, &size, &v), 16);
    // The type reads FLAG after the fault, so a caller has to go by the status and not by the
    // type.
    EXPECT_EQ(type, ITEM_TYPE_FLAG);
    // Other items still read, and the process goes on.
    EXPECT_EQ(itm_GetValue(ITEM_OUTPUT_PAPER, Doc(), Dev(), &type, &size, &v), 0);
    EXPECT_EQ(ReadHostFile(TraceLogPath()), "An exception occurred in dma_GetValue. wFuncID[0x0103]\n");
    // Without an item number the fault also reaches item 0x200d, which "get:259" left alone.
    ASSERT_TRUE(plt_SetSetting("brennamod_fault", "get"));
    EXPECT_EQ(itm_GetTypedValue(Doc(), Dev(), ITEM_STREAM_VERSION, ITEM_TYPE_DWORD), 0u);
    // The log is added to, not replaced, so both lines are expected in the order of the faults.
    // The typed getter hides the failure from its caller as a 0, and the log line is what still
    // tells of it.
    EXPECT_EQ(ReadHostFile(TraceLogPath()), "An exception occurred in dma_GetValue. wFuncID[0x0103]\n"
                                            "An exception occurred in dma_GetValue. wFuncID[0x200d]\n");
}

TEST_F(ItemFixture, SetFaultsRefuseTheNamedWritesAndWriteNothing)
{
    struct Case {
        const char *fault;
        WORD item;
        WORD type;
        bool refused;
    };
    // Item 12 is the copies and 262 the output paper. The row "set:1" makes sure that the number
    // is compared as a whole, as 1 is also the beginning of 12.
    const Case cases[] = {
        {"set", ITEM_DM_COPIES, ITEM_TYPE_SHORT, true},
        {"set", ITEM_OUTPUT_PAPER, ITEM_TYPE_WORD, true},
        {"set:12", ITEM_DM_COPIES, ITEM_TYPE_SHORT, true},
        {"set:12", ITEM_OUTPUT_PAPER, ITEM_TYPE_WORD, false},
        {"set:262", ITEM_OUTPUT_PAPER, ITEM_TYPE_WORD, true},
        {"get", ITEM_DM_COPIES, ITEM_TYPE_SHORT, false},  // a get fault leaves the writes alone
        {"set:1", ITEM_DM_COPIES, ITEM_TYPE_SHORT, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.fault << " item " << c.item);
        std::memset(Doc(), 0, sizeof(DocumentSettings));
        std::memset(Dev(), 0, sizeof(DeviceSettings));
        ASSERT_TRUE(plt_SetSetting("brennamod_fault", c.fault));
        ValueSlot in;
        in.raw = 7;
        // Size 2 suits each row, since the table holds only SHORT and WORD items.
        WORD status = itm_SetValue(c.item, Doc(), Dev(), c.type, 2, &in);
        // The fault setting is changed before the read below: with "get" still in force that row
        // could not read its 7 back.
        ASSERT_TRUE(plt_SetSetting("brennamod_fault", ""));
        EXPECT_EQ(status != 0, c.refused);
        WORD type = 0;
        DWORD size = 0;
        ValueSlot out;
        out.raw = 0;
        ASSERT_EQ(itm_GetValue(c.item, Doc(), Dev(), &type, &size, &out), 0);
        // The blocks were zeroed and the value written is 7, so 0 proves that a refused write
        // stored nothing.
        EXPECT_EQ(out.raw, c.refused ? 0u : 7u);
    }
}

// Runs the fixture's set-up with no library to load, which loaded_ being 0 confirms in the test.
class MissingLibrary : public ItemFixture {
protected:
    std::string LibraryFile() const override { return ""; }
};

TEST_F(MissingLibrary, EveryGetAndSetAnswers16WithoutATraceLine)
{
    // Logging is switched on so that the missing log file at the end means that nothing was
    // reported, not that the log was off.
    ASSERT_TRUE(brtest::WriteDriverFile("brenna.cfg", "[DEFAULT]\r\nLog=0x3\r\n"));
    EXPECT_EQ(loaded_, 0);
    EXPECT_EQ(itm_SettingsLibraryReferences(), 1);  // the failed first take stays counted
    // This second take answers 1 although there is no library. An answer of 1 therefore does not
    // promise that gets and sets will work; their own status does.
    EXPECT_EQ(itm_LoadSettingsLibrary(FakeModule()), 1);
    // The odd starting values 77, 78 and 79 show that a get without a library leaves all three
    // outputs as they were.
    WORD type = 77;
    DWORD size = 78;
    ValueSlot v;
    v.raw = 79;
    EXPECT_EQ(itm_GetValue(ITEM_OUTPUT_PAPER, Doc(), Dev(), &type, &size, &v), 16);
    EXPECT_EQ(type, 77);
    EXPECT_EQ(size, 78u);
    EXPECT_EQ(v.raw, 79u);
    EXPECT_EQ(itm_SetValue(ITEM_OUTPUT_PAPER, Doc(), Dev(), ITEM_TYPE_WORD, 2, &v), 16);
    EXPECT_EQ(itm_SetItemValue(ITEM_OUTPUT_PAPER, Doc(), Dev(), -1, ITEM_TYPE_WORD, &v), 0);
    EXPECT_FALSE(std::ifstream(TraceLogPath()).good());
}

// Loads a variant of the library whose get cannot be used while its set can, to show that the two
// are bound independently.
class LibraryWithoutGet : public ItemFixture {
protected:
    std::string LibraryFile() const override { return "variants/brennamod_noget.dll"; }
};

TEST_F(LibraryWithoutGet, GetsAnswer16AndSetsStillWork)
{
    ASSERT_TRUE(brtest::WriteDriverFile("brenna.cfg", "[DEFAULT]\r\nLog=0x3\r\n"));
    EXPECT_EQ(loaded_, 1);
    WORD type = 77;
    DWORD size = 78;
    ValueSlot v;
    v.raw = 5;
    EXPECT_EQ(itm_GetValue(ITEM_OUTPUT_PAPER, Doc(), Dev(), &type, &size, &v), 16);
    EXPECT_EQ(type, 77);
    EXPECT_EQ(itm_SetValue(ITEM_OUTPUT_PAPER, Doc(), Dev(), ITEM_TYPE_WORD, 2, &v), 0);
    // With no get to ask, the byte is looked up directly. The item lies at byte 296 of the
    // document and the private part starts at 220, so the index is 76; the low byte of 5 comes
    // first.
    EXPECT_EQ(Doc()->devmode.driverPrivate[296 - 220], 5);
    EXPECT_FALSE(std::ifstream(TraceLogPath()).good());
}

// Loads a variant of the library that answers text and font reads with places outside the caller's
// blocks.
class LibraryWithBadPlaces : public ItemFixture {
protected:
    std::string LibraryFile() const override { return "variants/brennamod_badplace.dll"; }
};

TEST_F(LibraryWithBadPlaces, PlacesPastTheBlockAreRefused)
{
    // These are text and font items from both blocks. A place outside its block must give 16 and
    // must not reach the slot, or the caller would follow it.
    for (WORD item : {ITEM_MODEL_NAME, ITEM_STAMP_FONT, ITEM_JOB_COPY_FOLDER, ITEM_USER_NAME, ITEM_ANNOTATION_FONT}) {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot v;
        v.raw = 0;
        EXPECT_EQ(itm_GetValue(item, Doc(), Dev(), &type, &size, &v), 16) << item;
        EXPECT_EQ(v.raw, 0u) << item;
    }
    // Numbers are not places and still read.
    WORD type;
    DWORD size;
    ValueSlot v;
    EXPECT_EQ(itm_GetValue(ITEM_OUTPUT_PAPER, Doc(), Dev(), &type, &size, &v), 0);
}

} // namespace

namespace {

// A module whose string table names other files for the two driver files, in
// the platform's resource file format (one string block, ids 32752-32767).
std::string ResourceFileNaming(const std::u16string &library, const std::u16string &resources)
{
    std::string block;
    // Writes a 16-bit number with the low byte first, so the file comes out the same whatever the
    // host's own byte order is.
    auto put16 = [](std::string &out, unsigned v) {
        out += (char)(v & 0xFF);
        out += (char)(v >> 8);
    };
    // A string block has sixteen entries in id order, each a length in characters followed by the
    // text without a NUL. Entry 14 is id 32752 + 14 = 32766 and entry 15 is 32767; the others are
    // a bare length of 0, which keeps the later ones in place.
    for (int i = 0; i < 16; ++i) {
        const std::u16string *s = i == 14 ? &library : i == 15 ? &resources : nullptr;
        put16(block, s ? (unsigned)s->size() : 0);
        if (s)
            for (char16_t c : *s)
                put16(block, c);
    }
    std::string file = "BRSC";
    put16(file, 1);
    put16(file, 1);
    put16(file, 6);              // RT_STRING
    put16(file, 32766 / 16 + 1);  // block of ids 32752-32767
    put16(file, 0);
    put16(file, 0);
    // The data follows 8 bytes of file header and one 16-byte entry, so it starts at byte 24. Two
    // names of 12 characters make a block of 16 * 2 + 2 * 24 = 80 bytes. A new field in the header
    // or entry means changing this sum.
    unsigned offset = 8 + 16, size = (unsigned)block.size();
    // Offset and size are 32-bit numbers, written as two halves with the low half first.
    put16(file, offset & 0xFFFF);
    put16(file, offset >> 16);
    put16(file, size & 0xFFFF);
    put16(file, size >> 16);
    return file + block;
}

// Leaves the library to the test, which installs it under another name and takes the first
// reference itself.
class NamedByStringTable : public ItemFixture {
protected:
    std::string LibraryFile() const override { return ""; }
};

TEST_F(NamedByStringTable, TheModulesStringsNameTheLibraryAndTheResourceModule)
{
    // Start over from the first reference with a module that carries a string table.
    itm_UnloadSettingsLibrary();
    // The paths set up by the fixture have to go as well as the reference, or the names from the
    // new module would not be looked up.
    itm_ReleaseModule();
    // The library is installed only as othermod.dll, the name that string 32766 will give.
    ASSERT_TRUE(brtest::InstallDriverFile("brennamod.dll", "othermod.dll"));
    ASSERT_TRUE(brtest::WriteDriverFile("strings.dll", ResourceFileNaming(u"othermod.dll", u"otherres.zrs")));
    std::u16string path = std::u16string(brtest::kDriverDirectory) + u"strings.dll";
    // The file carries resources and no code, so it is opened as data only.
    HMODULE strings = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(strings, nullptr);
    WCHAR name[40];
    // Reads the hand-made file back before it is relied on; "othermod.dll" has 12 characters, and
    // the NUL is not counted.
    ASSERT_EQ(LoadStringW(strings, 32766, name, 40), 12);

    itm_InitModulePaths(strings, path.c_str());
    WCHAR resource[MAX_PATH + 1];
    ASSERT_EQ(itm_CopyResourceModulePath(resource, MAX_PATH + 1), 1);
    // The string gives a bare file name, and the directory comes from the path passed to
    // itm_InitModulePaths.
    EXPECT_EQ(std::u16string(resource), std::u16string(brtest::kDriverDirectory) + u"otherres.zrs");
    EXPECT_EQ(itm_LoadSettingsLibrary(strings), 1);
    // A value that goes in and comes back shows that both functions were found in the renamed
    // library, not just that a file was loaded.
    EXPECT_EQ(itm_SetTypedValue(Doc(), Dev(), ITEM_OUTPUT_PAPER, ITEM_TYPE_WORD, 11), 0);
    EXPECT_EQ(itm_GetTypedValue(Doc(), Dev(), ITEM_OUTPUT_PAPER, ITEM_TYPE_WORD), 11u);
    // The library's reference and the stored module go first and the string module last, so its
    // handle is not closed while it is still held.
    itm_UnloadSettingsLibrary();
    itm_ReleaseModule();
    FreeLibrary(strings);
}

} // namespace
