// Value operations of setting items, the item classes and the module paths.
#include <windows.h>

#include "driver_install.h"
#include "itm.h"
#include "root_fixture.h"
#include "utf16.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using brtest::W;

namespace {

// Numeric types have a fixed size whatever size the caller gives: DWORD stays 4 although 9 is
// passed, and INT answers even for a null slot. In these cases only a text depends on its slot or
// on the given size, where -1 asks for the text to be measured and 30 is returned as given.
TEST(ItemValues, ValueSizeOfEachType)
{
    // Four characters and the NUL make 5 UTF-16 units, hence the 10 bytes expected for the
    // measured text.
    std::u16string text = u"four";
    ValueSlot s;
    s.pointer = text.data();
    // A slot with a null text pointer must give size 0, the same as a null slot, instead of being
    // measured.
    ValueSlot none;
    none.pointer = nullptr;
    struct Case {
        WORD type;
        const ValueSlot *slot;
        INT given;
        DWORD expected;
    };
    const Case kCases[] = {
        {ITEM_TYPE_FLAG, &s, -1, 4},   {ITEM_TYPE_LONG, &s, -1, 4},    {ITEM_TYPE_DWORD, &s, 9, 4},
        {ITEM_TYPE_INT, nullptr, -1, 4}, {ITEM_TYPE_SHORT, &s, -1, 2}, {ITEM_TYPE_WORD, &s, -1, 2},
        {ITEM_TYPE_BYTE, &s, -1, 1},   {ITEM_TYPE_LOGFONT, &s, -1, 92}, {ITEM_TYPE_STRING, &s, -1, 10},
        {ITEM_TYPE_STRING, &s, 30, 30}, {ITEM_TYPE_STRING, &none, -1, 0}, {ITEM_TYPE_STRING, nullptr, -1, 0},
        {ITEM_TYPE_FLOAT, &s, -1, 0},  {0, &s, -1, 0},                 {11, &s, -1, 0},
    };
    for (const Case &c : kCases)
        EXPECT_EQ(itm_ValueSize(c.slot, c.type, c.given), c.expected) << "type " << c.type;
}

// Narrow values widen by the signedness of their type, and types without an integer form read as 0
// instead of failing.
TEST(ItemValues, ReadIntAndReadShortWidenByType)
{
    // Read as little-endian, the first four bytes are 0xFFFFFFFE, which is -2. The first two are
    // 0xFFFE: -2 as SHORT but 65534 as WORD, and the first alone is 254 as BYTE. In a SHORT result
    // the WORD becomes -2 again, because its 16 bits are kept. The fifth byte serves the read at
    // offset 1.
    const BYTE bytes[] = {0xFE, 0xFF, 0xFF, 0xFF, 0x12};
    struct Case {
        WORD type;
        INT asInt;
        SHORT asShort;
    };
    const Case kCases[] = {
        {ITEM_TYPE_FLAG, -2, -2},     {ITEM_TYPE_LONG, -2, -2},   {ITEM_TYPE_DWORD, -2, -2},
        {ITEM_TYPE_INT, -2, -2},      {ITEM_TYPE_SHORT, -2, -2},  {ITEM_TYPE_WORD, 0xFFFE, -2},
        {ITEM_TYPE_BYTE, 0xFE, 0xFE}, {ITEM_TYPE_STRING, 0, 0},   {ITEM_TYPE_LOGFONT, 0, 0},
        {ITEM_TYPE_FLOAT, 0, 0},      {0, 0, 0},
    };
    for (const Case &c : kCases) {
        EXPECT_EQ(itm_ReadIntValue(c.type, bytes), c.asInt) << "type " << c.type;
        // Both integer readers must agree for every type in the table.
        EXPECT_EQ(itm_GetIntFromValue(c.type, bytes), c.asInt) << "type " << c.type;
        EXPECT_EQ(itm_ReadShortValue(c.type, bytes), c.asShort) << "type " << c.type;
        // Null bytes give 0, which a caller cannot tell from a stored 0.
        EXPECT_EQ(itm_ReadIntValue(c.type, nullptr), 0);
        EXPECT_EQ(itm_ReadShortValue(c.type, nullptr), 0);
    }
    // Values at odd offsets read as well (item 329 starts on an odd byte).
    EXPECT_EQ(itm_ReadIntValue(ITEM_TYPE_DWORD, bytes + 1), 0x12FFFFFF);
}

// The low 32 bits of the slot are zeroed before the typed copy, so a short value leaves no remains
// of an older one beside it. Types that cannot be put return 0, yet their low half is cleared as
// well.
TEST(ItemValues, PutValueClearsTheLowWordAndCopiesByType)
{
    const BYTE bytes[] = {0x11, 0x22, 0x33, 0x44};
    struct Case {
        WORD type;
        INT result;
        ULONGLONG low32;
    };
    const Case kCases[] = {
        {ITEM_TYPE_FLAG, 1, 0x44332211}, {ITEM_TYPE_INT, 1, 0x44332211}, {ITEM_TYPE_WORD, 1, 0x2211},
        {ITEM_TYPE_SHORT, 1, 0x2211},    {ITEM_TYPE_BYTE, 1, 0x11},      {ITEM_TYPE_LOGFONT, 0, 0},
        {ITEM_TYPE_FLOAT, 0, 0},         {12, 0, 0},
    };
    for (const Case &c : kCases) {
        ValueSlot s;
        // With this fill a WORD must end as 0x2211 in the low half; 0xAAAA2211 would mean that the
        // clearing was lost. The upper 32 bits must keep the pattern, because a numeric put leaves
        // them alone.
        s.raw = 0xAAAAAAAAAAAAAAAAull;
        EXPECT_EQ(itm_PutValue(c.type, &s, bytes), c.result) << "type " << c.type;
        EXPECT_EQ(s.raw & 0xFFFFFFFFu, c.low32) << "type " << c.type;
        EXPECT_EQ(s.raw >> 32, 0xAAAAAAAAu) << "type " << c.type;
    }
    ValueSlot s;
    EXPECT_EQ(itm_PutValue(ITEM_TYPE_STRING, &s, u"text"), 1);
    EXPECT_EQ(std::u16string(static_cast<const char16_t *>(s.pointer)), u"text");
    // A null slot or null source is rejected before the clearing step, so the 5 survives both
    // calls.
    s.raw = 5;
    EXPECT_EQ(itm_PutValue(ITEM_TYPE_WORD, nullptr, bytes), 0);
    EXPECT_EQ(itm_PutValue(ITEM_TYPE_WORD, &s, nullptr), 0);
    EXPECT_EQ(s.raw, 5u);
}

// Results are -1, 0 or 1 for comparable types, and 2 when no order exists. A caller that tests
// only for nonzero would take 2 for a difference.
TEST(ItemValues, CompareValuesBySignednessOfTheType)
{
    struct Case {
        const char *what;
        WORD type;
        ULONGLONG a, b;
        INT expected;
    };
    // Only the bits of the type take part. 0x18000 cut to 16 bits is 0x8000, which is -32768 as
    // SHORT and so below 1, but 32768 as WORD and so above it. Likewise 0x10005 equals 5 as a
    // WORD.
    const Case kCases[] = {
        {"DWORD compares unsigned", ITEM_TYPE_DWORD, 0x80000000u, 1, 1},
        {"LONG compares signed", ITEM_TYPE_LONG, 0x80000000u, 1, -1},
        {"INT compares signed", ITEM_TYPE_INT, 0xFFFFFFFFu, 0, -1},
        {"FLAG compares signed", ITEM_TYPE_FLAG, 0xFFFFFFFFu, 1, -1},
        {"SHORT compares signed 16 bits", ITEM_TYPE_SHORT, 0x18000, 0x0001, -1},
        {"WORD compares unsigned 16 bits", ITEM_TYPE_WORD, 0x18000, 0x0001, 1},
        {"WORD ignores the high half", ITEM_TYPE_WORD, 0x10005, 0x5, 0},
        {"BYTE compares unsigned 8 bits", ITEM_TYPE_BYTE, 0x80, 0x7F, 1},
        {"equal DWORDs", ITEM_TYPE_DWORD, 7, 7, 0},
        {"LOGFONT is not comparable", ITEM_TYPE_LOGFONT, 1, 1, 2},
        {"FLOAT is not comparable", ITEM_TYPE_FLOAT, 1, 1, 2},
        {"unknown type", 13, 1, 1, 2},
    };
    for (const Case &c : kCases) {
        ValueSlot a, b;
        a.raw = c.a;
        b.raw = c.b;
        EXPECT_EQ(itm_CompareValues(c.type, &a, &b), c.expected) << c.what;
    }
    ValueSlot a;
    a.raw = 1;
    // A missing slot on either side counts as not comparable, not as smaller.
    EXPECT_EQ(itm_CompareValues(ITEM_TYPE_DWORD, &a, nullptr), 2);
    EXPECT_EQ(itm_CompareValues(ITEM_TYPE_DWORD, nullptr, &a), 2);
}

// Units compare as unsigned 16-bit numbers, and a text that is the beginning of another sorts
// before it.
TEST(ItemValues, CompareTextsByCodeUnit)
{
    struct Case {
        const char16_t *a, *b;
        INT expected;
    };
    // 0xFF00 must sort after "a" (0x61); read as a signed unit it would be -256 and sort before
    // it. A null text is not the same as an empty one: the pair gives 2, not 0.
    const Case kCases[] = {
        {u"", u"", 0},          {u"abc", u"abc", 0}, {u"abc", u"abd", -1}, {u"abd", u"abc", 1},
        {u"ab", u"abc", -1},    {u"abc", u"ab", 1},  {u"\xFF00", u"a", 1}, {u"a", u"\xFF00", -1},
        {nullptr, u"", 2},      {u"", nullptr, 2},
    };
    for (const Case &c : kCases) {
        ValueSlot a, b;
        a.pointer = const_cast<char16_t *>(c.a);
        b.pointer = const_cast<char16_t *>(c.b);
        EXPECT_EQ(itm_CompareValues(ITEM_TYPE_STRING, &a, &b), c.expected)
            << (c.a ? brtest::U8(c.a) : "null") << " / " << (c.b ? brtest::U8(c.b) : "null");
    }
}

// The size counts characters including the NUL. Success returns the caller's own buffer, and too
// little room returns null instead of a shortened text.
TEST(ItemValues, FormatValueTextRespectsTheBufferSize)
{
    struct Case {
        WORD type;
        ULONGLONG value;
        const char *expected;  // null: no text
    };
    // DWORD prints as signed here, so 0xFFFFFFFF gives "-1", although DWORD compares as unsigned.
    // The same bits in a WORD print unsigned, as 65535.
    const Case kCases[] = {
        {ITEM_TYPE_FLAG, 1, "1"},           {ITEM_TYPE_SHORT, 0xFFFF, "-1"},
        {ITEM_TYPE_WORD, 0xFFFF, "65535"},  {ITEM_TYPE_BYTE, 0xFF, "255"},
        {ITEM_TYPE_INT, 0x80000000u, "-2147483648"}, {ITEM_TYPE_LONG, 0xFFFFFFFEu, "-2"},
        {ITEM_TYPE_DWORD, 0xFFFFFFFFu, "-1"}, {ITEM_TYPE_LOGFONT, 0, nullptr},
        {ITEM_TYPE_FLOAT, 0, nullptr},      {0, 0, nullptr},
    };
    for (const Case &c : kCases) {
        ValueSlot v;
        v.raw = c.value;
        WCHAR buffer[16];
        LPWSTR r = itm_FormatValueText(c.type, &v, buffer, 16);
        if (!c.expected) {
            EXPECT_EQ(r, nullptr) << "type " << c.type;
            continue;
        }
        ASSERT_EQ(r, buffer) << "type " << c.type;
        EXPECT_EQ(brtest::U8(buffer), c.expected);
        // Exact size, one less, one more.
        DWORD need = (DWORD)std::strlen(c.expected) + 1;
        // For "-1" the need is 3 characters, so 3 and 4 succeed and 2 is refused.
        EXPECT_EQ(itm_FormatValueText(c.type, &v, buffer, need), buffer);
        EXPECT_EQ(itm_FormatValueText(c.type, &v, buffer, need - 1), nullptr);
        EXPECT_EQ(itm_FormatValueText(c.type, &v, buffer, need + 1), buffer);
    }
    // Texts: copied when they fit with their NUL.
    std::u16string text = u"Paper";
    ValueSlot v;
    v.pointer = text.data();
    WCHAR buffer[8];
    // Filling the bytes with 0x55 makes each character 0x5555, which shows up stray writes.
    // "Paper" needs 6 places: with 5 nothing may change, and with 6 the character at index 6 must
    // stay as filled.
    std::memset(buffer, 0x55, sizeof(buffer));
    EXPECT_EQ(itm_FormatValueText(ITEM_TYPE_STRING, &v, buffer, 5), nullptr);
    EXPECT_EQ(buffer[0], 0x5555);  // nothing written
    EXPECT_EQ(itm_FormatValueText(ITEM_TYPE_STRING, &v, buffer, 6), buffer);
    EXPECT_EQ(std::u16string(buffer), u"Paper");
    EXPECT_EQ(buffer[6], 0x5555);
    EXPECT_EQ(itm_FormatValueText(ITEM_TYPE_STRING, &v, nullptr, 6), nullptr);
    EXPECT_EQ(itm_FormatValueText(ITEM_TYPE_WORD, nullptr, buffer, 6), nullptr);
    v.pointer = nullptr;
    EXPECT_EQ(itm_FormatValueText(ITEM_TYPE_STRING, &v, buffer, 6), nullptr);
}

TEST(ItemClasses, StampItemsAndCustomPapers)
{
    for (WORD item = 1; item < 2000; ++item) {
        // Both ranges include their ends, and the sweep also proves that their neighbours, such as
        // 296, 321, 1285 and 1289, are outside.
        bool stamp = (item >= 297 && item <= 320) || (item >= 1286 && item <= 1288);
        EXPECT_EQ(itm_IsStampItem(item), stamp ? 1 : 0) << item;
    }
    struct Case {
        WORD code;
        INT isCustom;
        SHORT index;
    };
    // Custom papers occupy two separate blocks of codes: 262 to 266 hold slots 0 to 4, and 287 to
    // 301 hold slots 5 to 19. Code 301 is therefore 5 + (301 - 287) = 19, and the codes between
    // the blocks have no slot.
    const Case kCases[] = {{261, 0, -1}, {262, 1, 0},  {266, 1, 4},  {267, 0, -1},
                           {286, 0, -1}, {287, 1, 5},  {301, 1, 19}, {302, 0, -1}, {0, 0, -1}};
    for (const Case &c : kCases) {
        EXPECT_EQ(itm_IsCustomPaperCode(c.code), c.isCustom) << c.code;
        EXPECT_EQ(itm_CustomPaperIndex(c.code), c.index) << c.code;
        // An index of -1 kept in a WORD reads as 0xFFFF, so both forms must mean "no slot".
        EXPECT_EQ((WORD)itm_CustomPaperIndex(c.code) == 0xFFFF, c.index == -1);
    }
    // The two conversions must undo each other for all 20 slots, across the gap between the
    // blocks.
    for (INT slot = 0; slot < 20; ++slot)
        EXPECT_EQ(itm_CustomPaperIndex((WORD)itm_CustomPaperCode(slot)), slot);
    EXPECT_EQ(itm_CustomPaperCode(4), 266);
    EXPECT_EQ(itm_CustomPaperCode(5), 287);
    EXPECT_EQ(itm_CustomPaperCode(20), -1);
    EXPECT_EQ(itm_CustomPaperCode(-1), -1);
    EXPECT_EQ(itm_IsCustomPaperSizeItem(5888), 0);
    EXPECT_EQ(itm_IsCustomPaperSizeItem(ITEM_USER_PAPER_WIDTH), 1);
    EXPECT_EQ(itm_IsCustomPaperSizeItem(5928), 1);
    EXPECT_EQ(itm_IsCustomPaperSizeItem(ITEM_USER_PAPER_NAME), 0);
}

// The recorded module and its reference count outlive a single test, so they are released here
// even when an ASSERT ends a test early.
class ModulePaths : public brtest::RootFixture {
protected:
    void TearDown() override
    {
        itm_ReleaseModule();
        RootFixture::TearDown();
    }
};

TEST_F(ModulePaths, DriverDirectoryAndResourcePathComeFromTheModulePath)
{
    // An arbitrary number stands in as the handle; the test only compares it.
    HMODULE fake = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e571000));
    std::u16string path = std::u16string(brtest::kDriverDirectory) + u"brennaui.dll";
    itm_InitModulePaths(fake, path.c_str());
    EXPECT_EQ(itm_GetModuleHandle(), fake);
    EXPECT_EQ(itm_ModuleReferences(), 1u);

    WCHAR buffer[300];
    std::memset(buffer, 0x55, sizeof(buffer));
    // This size is in bytes: 520 is room for 260 characters of two bytes. Anything less is refused
    // without touching the buffer, even if the directory itself would fit.
    EXPECT_EQ(itm_CopyDriverDirectory(buffer, 518), 0);
    EXPECT_EQ(buffer[0], 0x5555);
    EXPECT_EQ(itm_CopyDriverDirectory(nullptr, 520), 0);
    EXPECT_EQ(itm_CopyDriverDirectory(buffer, 520), 1);
    EXPECT_EQ(std::u16string(buffer), std::u16string(brtest::kDriverDirectory));
    EXPECT_EQ(itm_CopyDriverDirectory(buffer, 600), 1);
    EXPECT_EQ(std::u16string(buffer), std::u16string(brtest::kDriverDirectory));

    // The resource path has a limit of its own, 261, so the sizes of the two copy functions are
    // not interchangeable.
    EXPECT_EQ(itm_CopyResourceModulePath(buffer, 260), 0);
    EXPECT_EQ(itm_CopyResourceModulePath(buffer, 261), 1);
    EXPECT_EQ(std::u16string(buffer), std::u16string(brtest::kDriverDirectory) + u"brennares.zrs");

    // Later calls only count references; the release drops them all at once.
    itm_InitModulePaths(nullptr, u"C:\\elsewhere\\x.dll");
    EXPECT_EQ(itm_ModuleReferences(), 2u);
    EXPECT_EQ(itm_GetModuleHandle(), fake);
    // Freeing drops one reference, from 2 to 1, and the handle stays as long as one is left.
    itm_FreeResourceModule();
    EXPECT_EQ(itm_ModuleReferences(), 1u);
    EXPECT_EQ(itm_GetModuleHandle(), fake);
    // This raises the count to 2 again, so the 0 after the release shows that it does not merely
    // count down by one.
    itm_InitModulePaths(nullptr, nullptr);
    itm_ReleaseModule();
    EXPECT_EQ(itm_ModuleReferences(), 0u);
    EXPECT_EQ(itm_GetModuleHandle(), nullptr);
    itm_FreeResourceModule();  // nothing held: nothing happens
    EXPECT_EQ(itm_ModuleReferences(), 0u);
    // The paths stay recorded.
    EXPECT_EQ(itm_CopyDriverDirectory(buffer, 520), 1);
    EXPECT_EQ(std::u16string(buffer), std::u16string(brtest::kDriverDirectory));
}

TEST_F(ModulePaths, ALongModulePathLeavesNoRoomForTheResourceName)
{
    // A module path of 256 characters is kept whole.
    std::u16string dir = u"C:\\";
    // The padded directory has 250 characters, 251 with its backslash, and "m.dll" brings the path
    // to 256. With the 13 characters of "brennares.zrs" it would need 264.
    while (dir.size() < 250)
        dir += u"d";
    dir += u"\\";
    HMODULE fake = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e572000));
    itm_InitModulePaths(fake, (dir + u"m.dll").c_str());
    WCHAR buffer[300];
    ASSERT_EQ(itm_CopyDriverDirectory(buffer, 520), 1);
    EXPECT_EQ(std::u16string(buffer), dir);
    // Too long for the resource module's name beside it: no resource path.
    EXPECT_EQ(itm_CopyResourceModulePath(buffer, 261), 1);
    // The copy reports success although the path is empty, so a caller has to look at the text and
    // not just at the result.
    EXPECT_EQ(std::u16string(buffer), u"");
    // Without this release the next call would only count a reference and ignore its path, leaving
    // the long directory recorded.
    itm_ReleaseModule();
    // Put the usual directory back for the tests that follow in this process.
    itm_InitModulePaths(fake, (std::u16string(brtest::kDriverDirectory) + u"brennaui.dll").c_str());
}

} // namespace
