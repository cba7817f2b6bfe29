// Numbered formatting, the user-defined paper name and the font-substitution
// pair lists.
#include <windows.h>

#include "ddd.h"
#include "ddd_testing.h"
#include "mbd.h"
#include "root_fixture.h"
#include "utf16.h"
#include "utl.h"

#include <string>
#include <vector>

namespace {

using brtest::W;

// Slot of a text argument.
ULONGLONG S(const char16_t *text)
{
    // Only the address goes into the slot, so the text must outlive the call that formats it. The
    // step through uintptr_t widens a 32-bit pointer without sign extension.
    return (ULONGLONG)(uintptr_t)text;
}

// Formats with the arguments as an array of 64-bit slots. Capacity 0 sets no limit, so the
// expected text must fit the 512 characters of out. The length check runs for each caller: the
// returned count leaves out the terminator.
std::u16string Format(const char16_t *format, std::vector<ULONGLONG> args, WORD capacity = 0)
{
    WCHAR out[512];
    INT n = utl_FormatNumbered(out, capacity, format, args.data());
    EXPECT_EQ(n, lstrlenW(out));
    return out;
}

TEST(UtlFormat, PlaceholdersTextsAndOrder)
{
    // The number picks the slot, not the place in the text: "%2d before %1s" reads its number from
    // the second slot. Placeholders without a number take the slots in turn. The capital forms %S
    // and %D use up a slot but print nothing, so "%D%d" with 1 and 2 gives "2". The -5 is stored
    // as an unsigned 32-bit value and must be read back as signed.
    struct Case { const char16_t *format; std::vector<ULONGLONG> args; const char16_t *expected; };
    const Case cases[] = {
        {u"%2s and %1s", {S(u"A"), S(u"B")}, u"B and A"},
        {u"100%%", {}, u"100%"},
        {u"%%d%%", {}, u"%d%"},
        {u"%1S%2s", {S(u"x"), S(u"y")}, u"y"},
        {u"%3s", {S(u"A")}, u"%3s"},
        {u"%s, %s", {S(u"a"), S(u"b")}, u"a, b"},
        {u"%1d of %2d", {3, 7}, u"3 of 7"},
        {u"%2d before %1s", {S(u"one"), 2}, u"2 before one"},
        {u"%d", {(ULONGLONG)(DWORD)-5}, u"-5"},
        {u"%D%d", {1, 2}, u"2"},
        {u"50% off", {}, u"50% off"},
        {u"%x%", {}, u"%x%"},
        {u"", {}, u""},
        {u"%1s", {S(nullptr)}, u""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Format(c.format, c.args), c.expected) << brtest::U8(c.format);
}

TEST(UtlFormat, DirectArguments)
{
    WCHAR out[64];
    // The variable arguments come in the order of their numbers, not of their appearance: 42
    // belongs to %1d although %2s stands first. The result is 6 + 2 + 2 = 10 characters.
    EXPECT_EQ(utl_FormatNumberedV(out, 64, TEXT("%2s: %1d"), 42, TEXT("answer")), 10);
    EXPECT_EQ(std::u16string(out), u"answer: 42");
}

TEST(UtlFormat, AtMostTwentyPiecesThenPlainText)
{
    // 19 placeholders fill 19 pieces; the 20th '%' is plain text.
    std::u16string format;
    std::vector<ULONGLONG> args;
    for (int i = 0; i < 20; ++i) {
        format += u"%s";
        args.push_back(S(u"x"));
    }
    FormatPiece pieces[UTL_FORMAT_MAX_PIECES];
    INT count = 0;
    // The return value counts all pieces, the text piece included, while count holds the
    // placeholders alone: 19 + 1 = 20.
    EXPECT_EQ(utl_ParseNumberedFormat(format.c_str(), pieces, &count), 20);
    EXPECT_EQ(count, 19);
    // The twentieth argument is supplied but stays unused, as its "%s" is copied as text.
    EXPECT_EQ(Format(format.c_str(), args), std::u16string(19, u'x') + u"%s");
}

TEST(UtlFormat, CapacityIsNeverReached)
{
    // The pieces are 2, 5 and 2 characters long. With capacity 9, "ab" and the number make 7, and
    // "cd" would reach 9, so it is dropped. With capacity 7 the number would reach 7 and is
    // dropped, yet the later "cd" is still tried and fits, which gives "abcd".
    struct Case { WORD capacity; const char16_t *expected; };
    // Pieces: "ab", "%1s" (12345), "cd": a piece that would reach the capacity is left out.
    const Case cases[] = {{0, u"ab12345cd"}, {10, u"ab12345cd"}, {9, u"ab12345"}, {8, u"ab12345"},
                          {7, u"abcd"}, {3, u"ab"}, {2, u""}, {1, u""}};
    for (const Case &c : cases) {
        // The filler shows which characters were written. Capacity 0 has no bound to check, and
        // its 9 characters and terminator fit the 16.
        WCHAR out[16];
        for (WCHAR &w : out)
            w = 0x7777;
        const ULONGLONG args[] = {S(u"12345")};
        INT n = utl_FormatNumbered(out, c.capacity, TEXT("ab%1scd"), args);
        EXPECT_EQ(std::u16string(out), c.expected) << c.capacity;
        EXPECT_EQ(n, lstrlenW(out));
        if (c.capacity) {
            for (int i = c.capacity; i < 16; ++i)
                EXPECT_EQ(out[i], 0x7777) << "written beyond capacity " << c.capacity;
        }
    }
}

class UtlNames : public brtest::RootFixture {};

TEST_F(UtlNames, UserDefinedNameWithoutResourceModule)
{
    WCHAR out[32];
    // The index counts from 0 and the printed number from 1.
    EXPECT_EQ(utl_MakeUserDefinedName(0, out, 32), 1);
    EXPECT_EQ(std::u16string(out), u"ユーザー定義1");
    EXPECT_EQ(utl_MakeUserDefinedName(19, out, 32), 1);
    EXPECT_EQ(std::u16string(out), u"ユーザー定義20");
    EXPECT_EQ(utl_MakeUserDefinedName(0, nullptr, 32), 0);
    // The label has 6 characters, the longest number 5 digits, and the terminator makes 12. A
    // buffer of 11 is refused even for index 0, whose own text would need only 8.
    EXPECT_EQ(utl_MakeUserDefinedName(0, out, 11), 0);
    // A short buffer shortens the label, never the number.
    EXPECT_EQ(utl_MakeUserDefinedName(65534, out, 12), 1);
    EXPECT_EQ(std::u16string(out), u"ユーザー定義65535");
}

TEST(UtlPairs, SetFindAndRemove)
{
    // A list is a run of key and value texts, each with its terminator, closed by one more null.
    // The empty list is therefore a single null character.
    const char16_t empty[] = u"";
    LPWSTR one = utl_SetPairValue(empty, TEXT("Arial"), TEXT("Helvetica"));
    ASSERT_NE(one, nullptr);
    // The lengths are given because a plain string constructor would stop at the first null. Here
    // 6 + 10 + 1 = 17 characters make 34 bytes.
    EXPECT_EQ(std::u16string(one, 17), std::u16string(u"Arial\0Helvetica\0", 16) + u'\0');
    EXPECT_EQ(utl_PairListBytes(one, 100), 34u);
    EXPECT_EQ(utl_PairListBytes(one, 34), 34u);
    EXPECT_EQ(utl_PairListBytes(one, 33), 0u);

    // Setting a value returns a new block and leaves the source list as it was, so each result is
    // owned and freed separately.
    LPWSTR two = utl_SetPairValue(one, TEXT("Times New Roman"), TEXT("Times"));
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(std::u16string(utl_FindPairValue(two, TEXT("Times New Roman"))), u"Times");
    EXPECT_EQ(std::u16string(utl_FindPairValue(two, TEXT("Arial"))), u"Helvetica");
    EXPECT_EQ(utl_FindPairValue(two, TEXT("arial")), nullptr);  // exact comparison
    EXPECT_EQ(utl_FindPairValue(two, TEXT("Helvetica")), nullptr);  // values are no keys

    LPWSTR replaced = utl_SetPairValue(two, TEXT("Arial"), TEXT("Univers Condensed"));
    ASSERT_NE(replaced, nullptr);
    EXPECT_EQ(std::u16string(utl_FindPairValue(replaced, TEXT("Arial"))), u"Univers Condensed");
    EXPECT_EQ(std::u16string(utl_FindPairValue(replaced, TEXT("Times New Roman"))), u"Times");
    EXPECT_EQ(std::u16string(utl_FindPairValue(two, TEXT("Arial"))), u"Helvetica");  // the old list stays

    // A null value removes the key together with its value.
    LPWSTR removed = utl_SetPairValue(replaced, TEXT("Arial"), nullptr);
    ASSERT_NE(removed, nullptr);
    EXPECT_EQ(utl_FindPairValue(removed, TEXT("Arial")), nullptr);
    EXPECT_EQ(utl_PairListBytes(removed, 1000), (DWORD)(sizeof(u"Times New Roman") + sizeof(u"Times") + sizeof(WCHAR)));

    // Removing a key that is not in the list gives an equal copy, so a null result is left for
    // refused input.
    LPWSTR copy = utl_SetPairValue(removed, TEXT("Courier"), nullptr);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(utl_PairListBytes(copy, 1000), utl_PairListBytes(removed, 1000));
    EXPECT_EQ(memcmp(copy, removed, utl_PairListBytes(removed, 1000)), 0);

    EXPECT_EQ(utl_SetPairValue(nullptr, TEXT("a"), TEXT("b")), nullptr);
    EXPECT_EQ(utl_SetPairValue(empty, nullptr, TEXT("b")), nullptr);
    for (LPWSTR l : {one, two, replaced, removed, copy})
        utl_FreeMemory(l);
}

TEST(UtlPairs, LongPairsAreKeptWhole)
{
    std::u16string key(200, u'k'), value(300, u'v');
    LPWSTR list = utl_SetPairValue(u"", key.c_str(), value.c_str());
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(std::u16string(utl_FindPairValue(list, key.c_str())), value);
    utl_FreeMemory(list);
}

TEST(UtlPairs, UnclosedStoredListIsRefused)
{
    // The last text has no terminator inside the 12 bytes, so the walk must stop at the given size
    // and answer 0.
    const WCHAR damaged[] = {'a', 0, 'b', 0, 'c', 'c'};
    EXPECT_EQ(utl_PairListBytes(damaged, sizeof(damaged)), 0u);
    EXPECT_EQ(utl_PairListBytes(nullptr, 10), 0u);
    const WCHAR closed[] = {'a', 0, 'b', 0, 0};
    EXPECT_EQ(utl_PairListBytes(closed, sizeof(closed)), sizeof(closed));
}

class UtlFontTable : public dddtest::ModelFixture {};

TEST_F(UtlFontTable, PairsOfEveryDeviceFontsFaceNamesInOrder)
{
    // Each face name becomes a key whose value is the name of the font record that lists it, so
    // one device font can stand in several pairs.
    MbdModel m = dddtest::BaseModel();
    MbdFont helvetica;
    helvetica.name = mbd_Text("Helvetica");
    helvetica.faceNames = {mbd_Text("Arial"), mbd_Text("Arial Narrow")};
    mbd_Add(m, DDD_T_FONT, 1, helvetica);
    MbdFont times;
    times.name = mbd_Text("Times");
    times.faceNames = {mbd_Text("Times New Roman")};
    mbd_Add(m, DDD_T_FONT, 2, times);
    // Enough pairs to grow the 1279-byte buffer more than once.
    MbdFont wide;
    wide.name = mbd_Text("Courier");
    // These 60 pairs alone take 2860 bytes: ten of 23 characters and fifty of 24, at 2 bytes each.
    for (int i = 0; i < 60; ++i)
        wide.faceNames.push_back(mbd_Text("Courier Face " + std::to_string(i)));
    mbd_Add(m, DDD_T_FONT, 3, wide);
    ASSERT_EQ(Open(m), DDD_OK);
    LPWSTR list = utl_BuildFontSubstTableFromFiles(&main_, &linked_);
    ASSERT_NE(list, nullptr);
    std::vector<std::u16string> strings;
    for (LPCWSTR p = list; *p; p += lstrlenW(p) + 1)
        strings.push_back(p);
    // 2 + 1 + 60 faces give 63 pairs, or 126 texts. Keys stand at even positions, so the last key
    // is at 124.
    ASSERT_EQ(strings.size(), 2u * 63);
    EXPECT_EQ(strings[0], u"Arial");
    EXPECT_EQ(strings[1], u"Helvetica");
    EXPECT_EQ(strings[2], u"Arial Narrow");
    EXPECT_EQ(strings[3], u"Helvetica");
    EXPECT_EQ(strings[4], u"Times New Roman");
    EXPECT_EQ(strings[5], u"Times");
    EXPECT_EQ(strings[124], u"Courier Face 59");
    EXPECT_EQ(std::u16string(utl_FindPairValue(list, TEXT("Courier Face 7"))), u"Courier");
    // The block may be larger than the list; a result other than 0 shows that the list closes
    // inside it.
    EXPECT_NE(utl_PairListBytes(list, (DWORD)GlobalSize(list)), 0u);
    utl_FreeMemory(list);
    EXPECT_EQ(utl_BuildFontSubstTableFromFiles(nullptr, nullptr), nullptr);
}

TEST_F(UtlFontTable, ModelWithoutFontsGivesAnEmptyList)
{
    ASSERT_EQ(Open(dddtest::BaseModel()), DDD_OK);
    // No fonts gives an empty list that the caller must still free, unlike the null returned when
    // both files are missing.
    LPWSTR list = utl_BuildFontSubstTableFromFiles(&main_, &linked_);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], 0);
    utl_FreeMemory(list);
}

} // namespace
