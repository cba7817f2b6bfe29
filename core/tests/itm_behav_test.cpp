// Item behaviours: the group table, defaults built block by block against a
// golden dump, value checks by callback and by the model's choices, and the
// constraint pass of restored defaults ending when items refuse each other.
#include "itm_behav.h"

#include "cst.h"
#include "cst_testing.h"
#include "plt/root.h"
#include "sto_stamp.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

using namespace csttest;

// A non-null number in place of a printer handle. No printer is opened behind it, so the tests
// pass it on but must not close it.
const HANDLE kPrinter = reinterpret_cast<HANDLE>(static_cast<uintptr_t>(1));

// Rows of 16 bytes that are not all zero, as "block offset: hex bytes" lines.
std::string Dump(const char *block, const BYTE *bytes, DWORD size)
{
    std::string out;
    // size need not be a multiple of 16: with 220 bytes the last row starts at 208 and n becomes
    // 12, which keeps the loops below inside the block.
    for (DWORD row = 0; row < size; row += 16) {
        DWORD n = size - row < 16 ? size - row : 16;
        bool any = false;
        for (DWORD i = 0; i < n; i++)
            any = any || bytes[row + i];
        // A skipped row leaves a gap in the offsets, so a row that wrongly becomes zero, or stops
        // being zero, still changes the text and fails the comparison.
        if (!any)
            continue;
        char line[96];
        // The row offset is printed in decimal and the bytes in hex. The golden file has to keep
        // the same mix.
        std::snprintf(line, sizeof(line), "%s %04u:", block, static_cast<unsigned>(row));
        out += line;
        for (DWORD i = 0; i < n; i++) {
            std::snprintf(line, sizeof(line), " %02x", bytes[row + i]);
            out += line;
        }
        out += "\n";
    }
    return out;
}

std::string Golden(const std::string &name)
{
    std::string dir = BRENNA_CORE_TESTS_DIR;
    std::ifstream in(dir + "/golden/" + name);
    // ASSERT_ macros need a void function, so a file that cannot be opened is recorded as a
    // failure here and the function goes on to return an empty string.
    EXPECT_TRUE(in.good()) << name;
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(ItmGroups, TableFollowsTheItemMap)
{
    // Expected entry count, block kind, and first and last item of each group. Ids may have gaps:
    // group 4 runs from 1 to 25 but holds 23 entries, because 20 and 21 have none.
    struct Case {
        DWORD group;
        WORD count, kind, first, last;
    } cases[] = {
        {0, 74, 2, 4097, 4362},  {1, 32, 2, 4609, 4640}, {2, 71, 2, 5121, 5198}, {3, 126, 2, 8201, 8211},
        {4, 23, 0, 1, 25},       {5, 45, 0, 257, 303},   {6, 34, 0, 305, 351},   {7, 36, 0, 352, 399},
        {8, 27, 0, 400, 447},    {9, 18, 0, 448, 465},   {10, 95, 0, 1281, 1376}, {11, 70, 1, 1793, 1862},
    };
    for (const Case &c : cases) {
        const ItemBehaviour *entries = nullptr;
        // kind starts at 9, which no row expects, so a call that leaves it unwritten is noticed.
        WORD count = 0, kind = 9;
        ASSERT_EQ(itm_GetItemGroup(c.group, &entries, &count, &kind), 1);
        EXPECT_EQ(count, c.count) << c.group;
        EXPECT_EQ(kind, c.kind) << c.group;
        EXPECT_EQ(entries[0].item, c.first) << c.group;
        EXPECT_EQ(entries[count - 1].item, c.last) << c.group;
        // The lookup must return the address of this very entry, not an equal copy. An id listed
        // in two groups would therefore fail for one of them.
        for (WORD i = 0; i < count; i++)
            ASSERT_EQ(itm_FindItemBehaviour(entries[i].item), &entries[i]);
    }
    // Group 12 is one past the last. The outputs start with junk values to show that a refused
    // call clears the entry pointer and the count.
    const ItemBehaviour *entries = reinterpret_cast<const ItemBehaviour *>(1);
    WORD count = 7, kind = 7;
    EXPECT_EQ(itm_GetItemGroup(12, &entries, &count, &kind), 0);
    EXPECT_EQ(entries, nullptr);
    EXPECT_EQ(count, 0);
    // Most of these ids are gaps inside a group's range, such as 20 and 21 in group 4 or 1295 in
    // group 10. Checking the first and last item of a group is therefore not enough to know that
    // an id exists.
    for (WORD item : {20, 21, 304, 309, 312, 329, 362, 442, 1295, 5633, 6190, 0})
        EXPECT_EQ(itm_FindItemBehaviour(item), nullptr) << item;
    // An entry may have no handler and still be found, so callers must test the entry and its
    // handler separately.
    EXPECT_EQ(itm_FindItemBehaviour(ITEM_DM_PAPER_SIZE)->handler, nullptr);
    EXPECT_NE(itm_FindItemBehaviour(ITEM_DM_ORIENTATION)->handler, nullptr);
}

class ItmDefaults : public EngineFixture {
protected:
    void SetUp() override
    {
        // The override hides the base SetUp, so it has to be called here, before a model is opened
        // on what the fixture prepares.
        EngineFixture::SetUp();
        OpenModel(TestModel());
    }
};

TEST_F(ItmDefaults, DefaultBlocksMatchTheGoldenDump)
{
    ASSERT_EQ(itm_BuildDefaultSettings(session_, Doc(), Dev(), TEXT("Brenna Office")), 1);
    // The golden file holds the doc rows before the dev rows, so the order of the two calls
    // matters.
    std::string dump = Dump("doc", reinterpret_cast<BYTE *>(Doc()), sizeof(DocumentSettings)) +
                       Dump("dev", reinterpret_cast<BYTE *>(Dev()), sizeof(DeviceSettings));
    EXPECT_EQ(dump, Golden("itm_defaults.txt")) << dump;
    // The DEVMODE head and the private part's head.
    EXPECT_EQ(Get(ITEM_DM_SPEC_VERSION), 0x401);
    EXPECT_EQ(Get(ITEM_DM_DRIVER_VERSION), 0x5040);
    // 220 is the public part and 1328 the private part behind it. Together they give 1548, which
    // ValueChecks also accepts as a value of this item.
    EXPECT_EQ(Get(ITEM_DM_SIZE), 220);
    EXPECT_EQ(Get(ITEM_DM_DRIVER_EXTRA), 1328);
    EXPECT_EQ(static_cast<DWORD>(Get(ITEM_DM_FIELDS)), 0x1FF13u);
    EXPECT_EQ(Get(ITEM_PRIVATE_LAYOUT_WORD), 0x5040);
    EXPECT_EQ(Get(ITEM_PRIVATE_CONFIG_STAMP), 0x2163);
    EXPECT_EQ(Get(ITEM_DM_PAPER_SIZE), A4);
    // Lengths are in tenths of a millimetre: A4 is 297 mm by 210 mm, hence 2970 and 2100.
    EXPECT_EQ(Get(ITEM_DM_PAPER_LENGTH), 2970);
    EXPECT_EQ(Get(ITEM_DM_PAPER_WIDTH), 2100);
    EXPECT_EQ(Get(ITEM_DM_COLOR), 2);  // colour mode 2 (mono) by default
    EXPECT_EQ(Get(ITEM_USER_PAPER_WIDTH), 2100);
    EXPECT_EQ(Get(ITEM_DEVICE_SIZE), 4492);
}

TEST_F(ItmDefaults, BlocksAndDeviceNameDecideWhatIsBuilt)
{
    // Only a device block: groups 0-3.
    ASSERT_EQ(itm_BuildDefaultSettings(session_, nullptr, Dev(), TEXT("x")), 1);
    EXPECT_EQ(Get(ITEM_DEVICE_LAYOUT_WORD), 0x5040);
    // Without a device name item 1 fails and the rest of group 4 stays zero;
    // the other groups are built but the build reports the failure.
    ASSERT_EQ(itm_BuildDefaultSettings(session_, Doc(), nullptr, nullptr), 0);
    const BYTE *bytes = reinterpret_cast<const BYTE *>(Doc());
    // The first 220 bytes are the public DEVMODE part that group 4 fills. The stamp checked after
    // the loop lies behind them and must be set even though the build answered 0.
    for (DWORD i = 0; i < 220; i++)
        ASSERT_EQ(bytes[i], 0) << i;
    EXPECT_EQ(Get(ITEM_PRIVATE_CONFIG_STAMP), 0x2163);
    EXPECT_EQ(itm_BuildDefaultSettings(nullptr, Doc(), Dev(), TEXT("x")), 0);
    // A long device name is cut at 31 characters.
    ASSERT_EQ(itm_BuildDefaultSettings(session_, Doc(), Dev(), TEXT("0123456789012345678901234567890123456789")),
              1);
    // dmDeviceName holds 32 characters. Of the 40 given, 31 are kept and the last place is left
    // for the terminator.
    EXPECT_EQ(lstrlenW(Doc()->devmode.dm.dmDeviceName), 31);
}

TEST_F(ItmDefaults, OneItemsDefault)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value;
    EXPECT_EQ(itm_GetItemDefault(session_, ITEM_DM_ORIENTATION, &type, &size, &value), 1);
    EXPECT_EQ(type, ITEM_TYPE_SHORT);
    // The value is a SHORT, so only the low 16 bits of the slot are compared and nothing is
    // assumed about the rest.
    EXPECT_EQ(value.raw & 0xFFFF, 1u);
    // The caller gives each default back with the same item and type it was fetched with, for
    // plain numbers as well as for pointers.
    EXPECT_EQ(itm_FreeItemDefault(ITEM_DM_ORIENTATION, &value, type), 1);
    EXPECT_EQ(itm_GetItemDefault(session_, ITEM_DM_FORM_NAME, &type, &size, &value), 1);
    EXPECT_EQ(std::u16string(static_cast<WCHAR *>(value.pointer)), u"A4");
    // The size counts bytes and includes the terminator: three characters of two bytes each.
    EXPECT_EQ(size, 6u);
    EXPECT_EQ(itm_FreeItemDefault(ITEM_DM_FORM_NAME, &value, type), 1);
    // The stamp font items take the stamp store's default font and its face name.
    LOGFONTW font;
    // The expected font is asked from the stamp store, so the test follows the store if its
    // default changes.
    sto_GetDefaultStampFont(&font);
    EXPECT_EQ(itm_GetItemDefault(session_, ITEM_ANNOTATION_FONT, &type, &size, &value), 1);
    EXPECT_EQ(type, ITEM_TYPE_LOGFONT);
    EXPECT_EQ(size, sizeof(LOGFONTW));
    ASSERT_NE(value.pointer, nullptr);
    EXPECT_EQ(std::memcmp(value.pointer, &font, sizeof(font)), 0);
    EXPECT_EQ(itm_FreeItemDefault(ITEM_ANNOTATION_FONT, &value, type), 1);
    EXPECT_EQ(itm_GetItemDefault(session_, ITEM_ANNOTATION_FACE_NAME, &type, &size, &value), 1);
    EXPECT_EQ(type, ITEM_TYPE_STRING);
    // This is the size of the whole lfFaceName array, 32 characters of two bytes, and not the
    // length of the name as it was for the form name.
    EXPECT_EQ(size, 64u);
    EXPECT_EQ(std::u16string(static_cast<WCHAR *>(value.pointer)), std::u16string(font.lfFaceName));
    EXPECT_EQ(itm_FreeItemDefault(ITEM_ANNOTATION_FACE_NAME, &value, type), 1);
    EXPECT_EQ(itm_GetItemDefault(session_, ITEM_COLOR_WORD_LAST, &type, &size, &value), 2);    // the model has none
    EXPECT_EQ(itm_GetItemDefault(session_, ITEM_DM_PRINT_QUALITY, &type, &size, &value), -1);  // no behaviour
    EXPECT_EQ(itm_FreeItemDefault(ITEM_DM_PRINT_QUALITY, &value, type), 0);
    // Orientation is moved away from its default first, otherwise the apply below could do nothing
    // and still pass.
    Set(ITEM_DM_ORIENTATION, 2);
    EXPECT_EQ(itm_ApplyItemDefault(session_, Doc(), ITEM_DM_ORIENTATION, Dev()), 1);
    EXPECT_EQ(Get(ITEM_DM_ORIENTATION), 1);
    // Applying an item without a behaviour counts as success, although fetching its default
    // answers -1 and freeing it answers 0.
    EXPECT_EQ(itm_ApplyItemDefault(session_, Doc(), ITEM_DM_PRINT_QUALITY, Dev()), 1);
}

TEST_F(ItmDefaults, ValueChecks)
{
    // op selects which limits apply, so one value can differ between the two: 100 copies fail with
    // op 2 and pass with 16, and duplex 3 does the same, while size 220 passes with 2 and fails
    // with 16.
    struct Case {
        WORD item;
        INT value;
        WORD op;
        INT expected;
    } cases[] = {
        {ITEM_DM_SIZE, 220, 2, 1},
        {ITEM_DM_SIZE, 212, 2, 1},
        {ITEM_DM_SIZE, 1548, 2, 1},
        {ITEM_DM_SIZE, 188, 2, 0},
        {ITEM_DM_SIZE, 220, 16, 0},
        {ITEM_DM_SPEC_VERSION, 0x401, 2, 1},
        {ITEM_DM_SPEC_VERSION, 0x401, 16, 0},
        {ITEM_DM_DRIVER_EXTRA, 1328, 2, 1},
        {ITEM_DM_DRIVER_EXTRA, 1327, 2, 0},
        {ITEM_DM_COPIES, 0, 2, 0},
        {ITEM_DM_COPIES, 0, 16, 0},
        {ITEM_DM_COPIES, 99, 2, 1},
        {ITEM_DM_COPIES, 100, 2, 0},
        {ITEM_DM_COPIES, 100, 16, 1},
        {ITEM_DM_ORIENTATION, 2, 2, 1},
        {ITEM_DM_ORIENTATION, 3, 2, 0},
        {ITEM_DM_PAPER_SIZE, A4, 2, 1},
        {ITEM_DM_PAPER_SIZE, 5, 2, 0},
        {ITEM_DM_DEFAULT_SOURCE, 5, 16, 1},
        {ITEM_DM_DUPLEX, 3, 16, 1},
        {ITEM_DM_DUPLEX, 4, 16, 0},
        {ITEM_DM_DUPLEX, 2, 2, 1},
        {ITEM_DM_DUPLEX, 3, 2, 0},
        {ITEM_DM_COLLATE, 1, 2, 1},
        {ITEM_DM_ICM_METHOD, 4, 2, 1},
        {ITEM_DM_ICM_METHOD, 5, 2, 0},
        {ITEM_DM_MEDIA_TYPE, 77, 16, 1},
        {ITEM_PRIVATE_CONFIG_STAMP, 0x2163, 2, 1},
        {ITEM_PRIVATE_CONFIG_STAMP, 0x2164, 2, 0},
        {ITEM_DM_FIELDS, 0, 2, 0},
        {ITEM_DM_PRINT_QUALITY, 600, 2, 0},
    };
    for (const Case &c : cases) {
        // The blocks are not rebuilt between rows, so each row sees what earlier rows stored. The
        // paper size rows, for example, run while orientation still holds 3. Keep this in mind
        // when rows are added or moved.
        Set(c.item == 20 ? 21 : c.item, c.value);
        EXPECT_EQ(itm_CheckItemValue(session_, c.item, Doc(), Dev(), c.op), c.expected)
            << c.item << " = " << c.value << " op " << c.op;
    }
    // On Windows NT 4.0 any ICM value passes.
    ASSERT_TRUE(plt_SetSetting("os_major", "4"));
    Set(ITEM_DM_ICM_METHOD, 5);
    EXPECT_EQ(itm_CheckItemValue(session_, ITEM_DM_ICM_METHOD, Doc(), Dev(), ITEM_OP_CHECK), 1);
    // The model name of item 259.
    ASSERT_EQ(itm_BuildDefaultSettings(session_, Doc(), Dev(), TEXT("x")), 1);
    // The rebuild just above replaces the values left by the table and fills in the model name.
    // The same stored name then passes one operation and is refused by the other.
    EXPECT_EQ(itm_CheckItemValue(session_, ITEM_MODEL_NAME, Doc(), Dev(), ITEM_OP_CHECK), 1);
    EXPECT_EQ(itm_CheckItemValue(session_, ITEM_MODEL_NAME, Doc(), Dev(), ITEM_OP_CHECK_CAPS), 0);
}

// A model whose rules make orientation and collate refuse each other in turn:
// landscape is refused while collate is on, collate while duplex is on.
MbdModel MutualModel()
{
    MbdModel m = TestModel();
    for (MbdRecordEntry &e : m.records) {
        if (e.type == DDD_T_RULE7 && e.id == 1) {
            // The rule is copied out of the variant, changed and stored back. Its old conditions
            // are replaced, leaving one: item 18, collate, equal to 1.
            MbdRule rule = std::get<MbdRule>(e.body);
            rule.conditions = {MbdCondition{0, 0, 18, mbd_Short(1), 3}};
            e.body = rule;
        }
        if (e.type == DDD_T_DOCUMENT_OPTION && e.id == 1802) {
            MbdOption on = std::get<MbdOption>(e.body);
            // Refers to rule 3, which is added after the loop, because adding a record while the
            // loop walks m.records could invalidate the iteration.
            on.ruleList7 = {3};
            e.body = on;
        }
    }
    MbdRule collate;
    collate.subject = MbdCondition{0, 1, 18, mbd_Short(1), 0};
    collate.flags = 2;
    // Item 16 is duplex. The value 2 turns this rule on, and the value 1 used in the test below
    // leaves collate allowed.
    collate.conditions = {MbdCondition{0, 0, 16, mbd_Short(2), 3}};
    mbd_Add(m, DDD_T_RULE7, 3, collate);
    return m;
}

// No SetUp here, since the two tests need different models and each opens its own before building
// defaults.
class ItmRestore : public EngineFixture {};

TEST_F(ItmRestore, PassesEndWhenTwoItemsRefuseEachOther)
{
    OpenModel(MutualModel());
    ASSERT_EQ(itm_BuildDefaultSettings(session_, Doc(), Dev(), TEXT("x")), 1);
    // State 1: landscape with collate on (orientation refused).
    Set(ITEM_DM_ORIENTATION, 2);
    Set(ITEM_DM_COLLATE, 1);
    // Duplex 1 keeps the collate rule quiet, so that orientation is the one item refused in the
    // first pass.
    Set(ITEM_DM_DUPLEX, 1);
    // The list carries the refusals from one pass to the next. It must be the same list in every
    // call of a run, and the caller releases it with GlobalFree.
    RejectedDefaultList *rejected = itm_AllocRejectedDefaults();
    ASSERT_NE(rejected, nullptr);
    WORD last = 0;
    INT answer = 0;
    std::vector<WORD> refused;
    int passes = 0;
    // The limit stops the test from hanging if the passes never settle. In that case answer is
    // still 2 and the check after the loop fails.
    for (; passes < 20; passes++) {
        WORD *items = nullptr;
        answer = itm_BuildDefaultsWithReport(nullptr, kPrinter, session_, Doc(), Dev(), &items, nullptr, rejected,
                                             &last);
        if (items)
            GlobalFree(items);
        // 2 means that an item was refused, named in last, and that the caller should repair and
        // call again. Any other answer ends the run.
        if (answer != 2)
            break;
        refused.push_back(last);
        // The caller's repair of one item brings the other into conflict.
        if (last == 7) {
            // Portrait clears the first conflict, but duplex 2 makes the collate that is still on
            // the next item to be refused. The other branch reverses both steps.
            Set(ITEM_DM_ORIENTATION, 1);
            Set(ITEM_DM_DUPLEX, 2);
        } else {
            Set(ITEM_DM_ORIENTATION, 2);
            Set(ITEM_DM_DUPLEX, 1);
        }
    }
    EXPECT_EQ(answer, 1);
    // Each item is refused twice. After the fourth repair landscape and collate are both on again,
    // yet the fifth pass answers 1, because the list already holds two refusals of item 7.
    EXPECT_EQ(refused, (std::vector<WORD>{7, 18, 7, 18}));
    GlobalFree(rejected);
}

TEST_F(ItmRestore, AnItemRefusedTwiceInARowIsPassedOver)
{
    OpenModel(TestModel());
    ASSERT_EQ(itm_BuildDefaultSettings(session_, Doc(), Dev(), TEXT("x")), 1);
    // In this model Letter paper does not go with landscape, so the first pass refuses item 7.
    Set(ITEM_DM_PAPER_SIZE, LETTER);
    Set(ITEM_DM_ORIENTATION, 2);
    RejectedDefaultList *rejected = itm_AllocRejectedDefaults();
    WORD last = 0;
    WORD *items = nullptr;
    EXPECT_EQ(itm_BuildDefaultsWithReport(nullptr, kPrinter, session_, Doc(), Dev(), &items, nullptr, rejected,
                                          &last),
              2);
    EXPECT_EQ(last, 7);
    ASSERT_NE(items, nullptr);
    // The refused item itself comes back through last. The list names what it conflicts with, here
    // starting with item 8.
    EXPECT_EQ(items[0], 8);
    GlobalFree(items);
    // Cleared after the free so that a call which writes no list cannot leave the old pointer to
    // be freed again.
    items = nullptr;
    // Nothing was repaired in between, so this is the second refusal of the same item. The next
    // call, with the settings still unchanged, passes over it and answers 1.
    EXPECT_EQ(itm_BuildDefaultsWithReport(nullptr, kPrinter, session_, Doc(), Dev(), &items, nullptr, rejected,
                                          &last),
              2);
    GlobalFree(items);
    items = nullptr;
    EXPECT_EQ(itm_BuildDefaultsWithReport(nullptr, kPrinter, session_, Doc(), Dev(), &items, nullptr, rejected,
                                          &last),
              1);
    EXPECT_EQ(rejected->entries[0].item, ITEM_DM_ORIENTATION);
    // Without a session the answer is -1, distinct from both "finished" and "call again".
    EXPECT_EQ(itm_BuildDefaultsWithReport(nullptr, kPrinter, nullptr, Doc(), Dev(), &items, nullptr, rejected,
                                          &last),
              -1);
    GlobalFree(rejected);
}

} // namespace
