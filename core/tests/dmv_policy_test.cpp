// The administrator policy: reading the file (sections, keys, values, group
// switches), laying it over the settings, the lookups of the defaults and the
// property pages, the path beside the model, and a file that cannot be read.
#include <windows.h>

#include "ddd_session.h"
#include "ddd_testing.h"
#include "dmv_policy.h"
#include "driver_install.h"
#include "itm_testing.h"
#include "plt/files.h"
#include "plt/memory.h"
#include "utf16.h"
#include "utl.h"

#include <string>
#include <vector>

namespace {

using brtest::W;

// One expected item record. The value is the number from the file before it is mapped to a
// setting, so duplex "on" is 1 here although the setting becomes 2.
struct Entry {
    WORD item;
    INT value;
    WORD flags;
};

// Each test writes its own model.cfg, loads it and compares the resulting record or the settings
// it is applied to. The fixture owns the record in policy_; tests that keep a record in a local
// variable release it themselves.
class PolicyFile : public itmtest::ItemFixture {
protected:
    std::u16string Path() const { return std::u16string(brtest::kDriverDirectory) + u"model.cfg"; }

    // The new record replaces policy_ without freeing the old one, so a test that loads repeatedly
    // must call dmv_FreePolicy first.
    AdminPolicy *Load(const std::string &ini, const char *model = "Brenna 1")
    {
        EXPECT_TRUE(brtest::WriteDriverFile("model.cfg", ini));
        policy_ = dmv_LoadPolicy(W(model).c_str(), Path().c_str());
        return policy_;
    }

    void TearDown() override
    {
        // A test that loaded nothing gets here with null, which dmv_FreePolicy accepts.
        dmv_FreePolicy(policy_);
        ItemFixture::TearDown();
    }

    // The number stored in an item, -1 when it cannot be read.
    LONGLONG Read(WORD item)
    {
        // The item reports its own type, and the number is decoded with that type, so the same
        // helper serves items of different widths.
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot;
        slot.raw = 0;
        if (itm_GetValue(item, Doc(), Dev(), &type, &size, &slot) != ITM_STATUS_OK)
            return -1;
        return (LONGLONG)itm_ReadIntValue(type, slot.bytes);
    }

    AdminPolicy *policy_ = nullptr;
};

TEST_F(PolicyFile, FileCases)
{
    // The model name selects the section after ' ', '/' and '-' have become '_', so "Model-A/B 2"
    // reads [Model_A_B_2]. The default section is used only when the model's section is absent or
    // empty; the first row therefore gives 1 and not the 0 from [default].
    struct Case {
        const char *name;
        const char *model;
        std::string ini;
        std::vector<Entry> items;       // in the record's order (reverse table order)
        std::vector<PolicyGroup> groups;
    };
    // An empty value and an unusable one differ. "punch.enforced=abc" still makes an enforced
    // entry with value 0, while "duplex.enforced=" makes none. A number ends at the first letter,
    // so "12abc" gives 12. An unknown display word such as "maybe" adds no entry.
    const Case cases[] = {
        {"section named after the model with ' ', '/' and '-' replaced", "Model-A/B 2",
         "[Model_A_B_2]\nduplex.enforced=on\n[default]\nduplex.enforced=off\n",
         {{16, 1, POLICY_ENFORCED}}, {}},
        {"empty model section falls back to default", "Brenna 1",
         "[Brenna_1]\n[default]\nstaple.default=3\n", {{320, 3, POLICY_DEFAULT}}, {}},
        {"absent model section falls back to default", "Other",
         "[default]\nbanner.enforced=2\n", {{332, 2, POLICY_ENFORCED}}, {}},
        {"enforced wins over default", "Brenna 1",
         "[default]\nduplex.default=on\nduplex.enforced=off\n", {{16, 0, POLICY_ENFORCED}}, {}},
        {"display only gives value 0", "Brenna 1",
         "[default]\npunch.display=HIDE\n", {{341, 0, POLICY_HIDE}}, {}},
        {"display words any case, other words nothing", "Brenna 1",
         "[default]\npunch.display=DimOut\nbanner.display=Show\nstaple.display=maybe\n",
         {{341, 0, POLICY_DIMOUT}, {332, 0, POLICY_SHOW}}, {}},
        {"items in reverse table order", "Brenna 1",
         "[default]\nSpecial1.enforced=on\nColorMode.default=gray\npopup_user.enforced=1\n",
         {{5165, 1, POLICY_ENFORCED}, {270, 1, POLICY_DEFAULT}, {5153, 1, POLICY_ENFORCED}}, {}},
        {"numbers with letters and letters only", "Brenna 1",
         "[default]\nstaple.enforced=12abc\npunch.enforced=abc\n",
         {{341, 0, POLICY_ENFORCED}, {320, 12, POLICY_ENFORCED}}, {}},
        {"keys without case, unknown keys ignored", "Brenna 1",
         "[DEFAULT]\nDUPLEX.ENFORCED=TRUE\nwatermark.enforced=1\n", {{16, 1, POLICY_ENFORCED}}, {}},
        {"groups in reverse table order, empty ones left out", "Brenna 1",
         "[default]\nUSE_SPECIAL1=1\nMONOCOLOR_PRINT=on\nSECURE_PRINT=\nLOG=2\n", {},
         {{POLICY_GROUP_LOG, 2}, {POLICY_GROUP_MONOCOLOR_PRINT, 1}, {POLICY_GROUP_USE_SPECIAL1, 1}}},
        {"an enforced key with an empty value", "Brenna 1",
         "[default]\nduplex.enforced=\n", {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The record of the previous row is released before Load overwrites the pointer; on the
        // first pass it is null.
        dmv_FreePolicy(policy_);
        AdminPolicy *p = Load(c.ini, c.model);
        ASSERT_NE(p, nullptr);
        // A nonzero locked field marks the record handed out for an unreadable file, so a file
        // that was read must leave it 0.
        EXPECT_EQ(p->locked, 0u);
        // The count has to be fatal, because the loop below indexes the record by the expected
        // number of entries.
        ASSERT_EQ(p->itemCount, c.items.size());
        for (size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(p->items[i].item, c.items[i].item) << i;
            EXPECT_EQ(p->items[i].value, c.items[i].value) << i;
            EXPECT_EQ(p->items[i].flags, c.items[i].flags) << i;
        }
        ASSERT_EQ(p->groupCount, c.groups.size());
        for (size_t i = 0; i < c.groups.size(); ++i) {
            EXPECT_EQ(p->groups[i].group, c.groups[i].group) << i;
            EXPECT_EQ(p->groups[i].value, c.groups[i].value) << i;
        }
    }
}

TEST_F(PolicyFile, EnforcedValuesAreMappedAndWritten)
{
    ASSERT_EQ(loaded_, 1);
    // Where a policy should write, before differs from after. Where both are equal, the row proves
    // that the setting is left alone.
    struct Case { const char *ini; WORD item; LONGLONG before; LONGLONG after; };
    // Policy numbers are not setting numbers: duplex 0 becomes 1 and 2 becomes 3, and staple 9 and
    // 10 change places. A number without a mapping, such as staple 11, leaves the 4 in place. A
    // group switch with value 1 brings its own presets, and these win over the file's keys:
    // MONOCOLOR_PRINT=1 gives colour mode 1 despite "color", but MONOCOLOR_PRINT=2 does nothing.
    const Case cases[] = {
        {"[default]\nduplex.enforced=off\n", ITEM_DM_DUPLEX, 7, 1},
        {"[default]\nduplex.enforced=2\n", ITEM_DM_DUPLEX, 7, 3},
        {"[default]\nstaple.enforced=9\n", ITEM_STAPLE, 4, 10},
        {"[default]\nstaple.enforced=10\n", ITEM_STAPLE, 4, 9},
        {"[default]\nstaple.enforced=11\n", ITEM_STAPLE, 4, 4},
        {"[default]\nColorMode.enforced=Gray\n", ITEM_COLOR_MODE, 0, 1},
        {"[default]\nColorMode.enforced=7\n", ITEM_COLOR_MODE, 0, 0},
        {"[default]\nfont_subst.enforced=0\n", ITEM_FONT_SUBSTITUTION, 1, 2},
        {"[default]\nduplex.default=on\n", ITEM_DM_DUPLEX, 7, 7},  // mode 1 takes enforced values only
        {"[default]\nduplex.display=hide\n", ITEM_DM_DUPLEX, 7, 7},
        {"[default]\nColorMode.enforced=color\nMONOCOLOR_PRINT=1\n", ITEM_COLOR_MODE, 0, 1},
        {"[default]\nMONOCOLOR_PRINT=on\n", ITEM_COLOR_CENSUS_OPTION, 1, 0},
        {"[default]\nMONOCOLOR_PRINT=2\n", ITEM_COLOR_MODE, 2, 2},
        {"[default]\nSECURE_PRINT=true\nJobType.enforced=4\n", ITEM_JOB_TYPE, 0, 1},
        {"[default]\nJobType.enforced=4\n", ITEM_JOB_TYPE, 0, 4},
        {"[default]\nUSE_SPECIAL1=1\nSpecial1.enforced=off\n", ITEM_SPECIAL_1, 0, 1},
        {"[default]\nLOG=1\n", ITEM_COLOR_MODE, 2, 2},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.ini);
        dmv_FreePolicy(policy_);
        ASSERT_NE(Load(c.ini), nullptr);
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot;
        // This read is made for the type and size of the item. The value is then replaced, so the
        // starting number is written back in the item's own width.
        ASSERT_EQ(itm_GetValue(c.item, Doc(), Dev(), &type, &size, &slot), ITM_STATUS_OK);
        slot.raw = (ULONGLONG)c.before;
        ASSERT_EQ(itm_SetValue(c.item, Doc(), Dev(), type, size, &slot), ITM_STATUS_OK);
        EXPECT_EQ(dmv_ApplyPolicy(policy_, Doc(), Dev(), POLICY_MODE_ENFORCED), 1);
        EXPECT_EQ(Read(c.item), c.after);
    }
}

TEST_F(PolicyFile, ModeZeroAlsoAppliesDefaults)
{
    ASSERT_NE(Load("[default]\nduplex.default=on\nstaple.enforced=2\n"), nullptr);
    // This mode takes the default for duplex as well as the enforced staple value. Duplex "on" is
    // 1 in the file and is written as 2; staple 2 stays 2.
    EXPECT_EQ(dmv_ApplyPolicy(policy_, Doc(), Dev(), POLICY_MODE_ALL), 1);
    EXPECT_EQ(Read(ITEM_DM_DUPLEX), 2);
    EXPECT_EQ(Read(ITEM_STAPLE), 2);
    EXPECT_EQ(dmv_ApplyPolicy(policy_, Doc(), Dev(), 2), 1);  // another mode applies nothing
    // The return value tells only whether there was a policy. A mode that applies nothing still
    // gives 1, and a null policy gives 0.
    EXPECT_EQ(dmv_ApplyPolicy(nullptr, Doc(), Dev(), POLICY_MODE_ENFORCED), 0);
}

TEST_F(PolicyFile, MissingBlockIsNotWritten)
{
    ASSERT_NE(Load("[default]\nduplex.enforced=on\nstaple.enforced=1\n"), nullptr);
    // A missing settings block is skipped and not reported as a failure, so the result is 1 even
    // with both blocks null.
    EXPECT_EQ(dmv_ApplyPolicy(policy_, nullptr, Dev(), POLICY_MODE_ENFORCED), 1);
    EXPECT_EQ(dmv_ApplyPolicy(policy_, nullptr, nullptr, POLICY_MODE_ENFORCED), 1);
    EXPECT_EQ(Read(ITEM_DM_DUPLEX), 0);
}

TEST_F(PolicyFile, LookupsTakePresetsFirst)
{
    // ColorMode is set both by its own keys and by the MONOCOLOR_PRINT preset, so the lookup has
    // to choose. The two duplex keys must end up in one entry with both flags.
    ASSERT_NE(Load("[default]\nColorMode.enforced=color\nColorMode.display=show\nMONOCOLOR_PRINT=1\n"
                   "duplex.default=on\nduplex.display=hide\n"),
              nullptr);
    struct Case { WORD item; INT found; WORD flags; INT defaultFound; LONGLONG value; };
    // For the colour mode the preset wins completely: value 1 and POLICY_DIMOUT, although the file
    // says "color" and "show". Duplex comes from the file and is returned already mapped, 2 for
    // "on". Staple has no entry, so its slot keeps the starting 0x77.
    const Case cases[] = {
        {ITEM_COLOR_MODE, 1, POLICY_ENFORCED | POLICY_DIMOUT, 1, 1},
        {ITEM_COLOR_CENSUS_OPTION, 1, POLICY_ENFORCED, 1, 0},
        {ITEM_DM_DUPLEX, 1, POLICY_DEFAULT | POLICY_HIDE, 1, 2},
        {ITEM_STAPLE, 0, 0, 0, 0x77},
    };
    for (const Case &c : cases) {
        // The starting value has all bits set, so the staple row also proves that the flags are
        // cleared when nothing is found.
        WORD flags = 0xFFFF;
        EXPECT_EQ(dmv_GetPolicyForItem(c.item, policy_, &flags), c.found) << c.item;
        EXPECT_EQ(flags, c.flags) << c.item;
        ValueSlot slot;
        slot.raw = 0x77;
        WORD type = ITEM_TYPE_WORD;
        EXPECT_EQ(dmv_GetPolicyDefault(c.item, policy_, &slot, &type) != 0, c.defaultFound != 0) << c.item;
        // The item type passed in is a WORD, so only the low 16 bits are compared when a default
        // was found. Otherwise the full slot must be unchanged.
        EXPECT_EQ((LONGLONG)(c.defaultFound ? (WORD)slot.raw : slot.raw), c.value) << c.item;
    }
    // A text item gets no number as its value.
    ValueSlot slot;
    slot.raw = 0x77;
    WORD type = ITEM_TYPE_STRING;
    EXPECT_EQ(dmv_GetPolicyDefault(ITEM_COLOR_MODE, policy_, &slot, &type), 0);
    EXPECT_EQ(slot.raw, 0x77u);
    WORD flags = 9;
    // Without a policy the flags are still written, so a caller can use them without looking at
    // the result first.
    EXPECT_EQ(dmv_GetPolicyForItem(ITEM_COLOR_MODE, nullptr, &flags), 0);
    EXPECT_EQ(flags, 0);
}

TEST_F(PolicyFile, NoFileNoPolicy)
{
    // The outcome separates a missing file from an unreadable one. Here it must change from 9 to
    // POLICY_LOAD_NONE, and no record is returned.
    WORD outcome = 9;
    EXPECT_EQ(dmv_LoadPolicyChecked(TEXT("Brenna 1"), Path().c_str(), &outcome), nullptr);
    EXPECT_EQ(outcome, POLICY_LOAD_NONE);
    EXPECT_EQ(dmv_LoadPolicy(TEXT("Brenna 1"), nullptr), nullptr);
    EXPECT_EQ(dmv_FreePolicy(nullptr), 1);
}

TEST_F(PolicyFile, UnreadableFileLocksThePolicyFeatures)
{
    ASSERT_TRUE(brtest::WriteDriverFile("model.cfg", "[default]\nduplex.enforced=on\n"));
    // The file exists and is valid, but opening it is made to fail. That must not look like a
    // missing file, because then the administrator's restrictions would silently disappear.
    plt_FailCreateFile(TEXT("model.cfg"), 1, ERROR_SHARING_VIOLATION);
    WORD outcome = 0;
    AdminPolicy *p = dmv_LoadPolicyChecked(TEXT("Brenna 1"), Path().c_str(), &outcome);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(outcome, POLICY_LOAD_LOCKED);
    EXPECT_NE(p->locked, 0u);
    struct Case { WORD item; INT found; WORD flags; };
    // The file's content is unknown at this point, so items with policy keys are reported as
    // enforced and dimmed, including the colour mode that this file never mentions. The paper size
    // has no policy key and stays free.
    const Case cases[] = {{ITEM_DM_DUPLEX, 1, POLICY_ENFORCED | POLICY_DIMOUT},
                          {ITEM_COLOR_MODE, 1, POLICY_ENFORCED | POLICY_DIMOUT},
                          {ITEM_COLOR_CENSUS_OPTION, 1, POLICY_ENFORCED | POLICY_DIMOUT},
                          {ITEM_DM_PAPER_SIZE, 0, 0}};
    for (const Case &c : cases) {
        WORD flags = 0xFFFF;
        EXPECT_EQ(dmv_GetPolicyForItem(c.item, p, &flags), c.found) << c.item;
        EXPECT_EQ(flags, c.flags) << c.item;
    }
    ValueSlot slot;
    slot.raw = 5;
    WORD type = ITEM_TYPE_SHORT;
    // A locked record knows no values. It offers no default, and applying it succeeds without
    // writing, so duplex keeps its 0 below.
    EXPECT_EQ(dmv_GetPolicyDefault(ITEM_DM_DUPLEX, p, &slot, &type), 0);
    EXPECT_EQ(dmv_ApplyPolicy(p, Doc(), Dev(), POLICY_MODE_ENFORCED), 1);
    EXPECT_EQ(Read(ITEM_DM_DUPLEX), 0);
    EXPECT_EQ(dmv_FreePolicy(p), 1);  // the shared record is not freed
    // Reading the record after the free call is valid only because the locked record is shared and
    // outlives it.
    EXPECT_NE(p->locked, 0u);
}

TEST_F(PolicyFile, AFolderOfThePolicyNameLocksToo)
{
    // A directory in place of the file cannot be read as a policy, but the name exists, so the
    // result is locked and not "none".
    ASSERT_EQ(CreateDirectoryW(Path().c_str(), nullptr), TRUE);
    WORD outcome = 0;
    AdminPolicy *p = dmv_LoadPolicyChecked(TEXT("Brenna 1"), Path().c_str(), &outcome);
    EXPECT_EQ(outcome, POLICY_LOAD_LOCKED);
    dmv_FreePolicy(p);
}

TEST_F(PolicyFile, ParseArgumentsAndMemory)
{
    ASSERT_TRUE(brtest::WriteDriverFile("model.cfg", "[default]\nduplex.enforced=on\n"));
    // The file is valid, so the null result comes from the missing model name here and from the
    // missing feature table in the next call.
    EXPECT_EQ(dmv_ParsePolicyFile(nullptr, Path().c_str(), dmv_PolicyFeatureKeys, dmv_PolicyValueWords,
                                  dmv_PolicyGroupKeys),
              nullptr);
    EXPECT_EQ(dmv_ParsePolicyFile(TEXT("x"), Path().c_str(), nullptr, dmv_PolicyValueWords, dmv_PolicyGroupKeys),
              nullptr);
    size_t before = plt_LiveBlocks(PLT_MEM_GLOBAL);
    // No section is named after "x", so the record is built from [default].
    AdminPolicy *p = dmv_ParsePolicyFile(TEXT("x"), Path().c_str(), dmv_PolicyFeatureKeys, dmv_PolicyValueWords,
                                         dmv_PolicyGroupKeys);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before + 1);  // one block holds the whole record
    dmv_FreePolicy(p);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before);
}

TEST(PolicyValues, ParseAndMap)
{
    struct Case { const char16_t *text; INT parsed; INT value; };
    // Words are matched without regard to case, and digits are read as decimal, so "007" is 7. A
    // number too large for an INT stops at 0x7FFFFFFF. A minus sign is refused, so "-3" fails like
    // plain text.
    const Case cases[] = {{u"on", 1, 1},         {u"OFF", 1, 0},       {u"Gray", 1, 1},  {u"color", 1, 2},
                          {u"delay_print", 1, 4}, {u"12abc", 1, 12},    {u"abc", 0, 0},   {u"", 0, 0},
                          {u"-3", 0, 0},          {u"007", 1, 7},       {u"99999999999999", 1, 0x7FFFFFFF}};
    for (const Case &c : cases) {
        // A failed parse must replace the 55 with 0. FileCases relies on that: "abc" becomes an
        // enforced entry with value 0.
        INT v = 55;
        EXPECT_EQ(dmv_ParsePolicyValue(dmv_PolicyValueWords, c.text, &v), c.parsed) << brtest::U8(c.text);
        EXPECT_EQ(v, c.value) << brtest::U8(c.text);
    }
    struct Map { WORD mode, item, flags; INT policy; INT mapped; INT setting; };
    // Mode 1 maps enforced entries only, mode 0 also maps defaults, and mode 3 maps nothing. A
    // display flag alone carries no value, so POLICY_HIDE is not mapped even in mode 0. Paper size
    // has no mapping at all.
    const Map maps[] = {
        {1, ITEM_DM_DUPLEX, POLICY_ENFORCED, 0, 1, 1},     {1, ITEM_DM_DUPLEX, POLICY_DEFAULT, 0, 0, 0},
        {0, ITEM_DM_DUPLEX, POLICY_DEFAULT, 2, 1, 3},      {1, ITEM_STAPLE, POLICY_ENFORCED, 9, 1, 10},
        {1, ITEM_STAPLE, POLICY_ENFORCED, 11, 0, 0},       {1, ITEM_FONT_SUBSTITUTION, POLICY_ENFORCED, 2, 1, 0},
        {1, ITEM_DM_PAPER_SIZE, POLICY_ENFORCED, 1, 0, 0}, {3, ITEM_DM_DUPLEX, POLICY_ENFORCED, 0, 0, 0},
        {0, ITEM_DM_DUPLEX, POLICY_HIDE, 0, 0, 0},
    };
    for (const Map &m : maps) {
        INT setting = -1;
        EXPECT_EQ(dmv_MapPolicyValue(m.mode, m.item, m.flags, m.policy, &setting), m.mapped) << m.item;
        // The setting has a meaning only when the call reports a mapping.
        if (m.mapped) {
            EXPECT_EQ(setting, m.setting) << m.item;
        }
    }
    const PolicyItem *preset = nullptr;
    WORD count = 0;
    // LOG is a known group but has no preset items, so it gives the same result as the unknown
    // group 7 below.
    EXPECT_EQ(dmv_FindGroupPreset(POLICY_GROUP_LOG, &preset, &count), 0);
    EXPECT_EQ(dmv_FindGroupPreset(POLICY_GROUP_MONOCOLOR_PRINT, &preset, &count), 1);
    // The two presets are the ones seen in the tests above: colour mode 1 and colour census option
    // 0.
    EXPECT_EQ(count, 2);
    EXPECT_EQ(dmv_FindGroupPreset(7, &preset, &count), 0);
}

class PolicyPath : public dddtest::ModelFixture {};

TEST_F(PolicyPath, NamedAfterTheLinkedFile)
{
    struct Case { const char *linked; const char *expected; };
    // Only the last extension is replaced, whatever its case, so "a.b.c" becomes "a.b.cfg". A name
    // without an extension gives no path at all.
    const Case cases[] = {{"brc5150x.ddd", "brc5150x.cfg"}, {"two.dots.DDD", "two.dots.cfg"}, {"a.b.c", "a.b.cfg"},
                          {"noextension", nullptr}, {"", nullptr}};
    for (const Case &c : cases) {
        MbdModel m = dddtest::BaseModel();
        m.linkedFileName = c.linked;
        if (*c.linked)
            m.linked.fileName = c.linked;
        ASSERT_EQ(Open(m), DDD_OK) << c.linked;
        LPWSTR path = dmv_GetPolicyFilePathOfFile(&main_);
        if (c.expected) {
            ASSERT_NE(path, nullptr) << c.linked;
            // The policy path is the driver directory followed by the changed name.
            EXPECT_EQ(brtest::U8(path), std::string(dddtest::DriverDirW) + c.expected);
        } else {
            EXPECT_EQ(path, nullptr) << c.linked;
        }
        // The caller owns the returned path and releases it with utl_FreeMemory.
        utl_FreeMemory(path);
        // The model is closed in each pass because the next row opens a different one in the same
        // fixture.
        Close();
    }
    EXPECT_EQ(dmv_GetPolicyFilePathOfFile(nullptr), nullptr);
}

TEST_F(PolicyPath, OfAnOpenDescription)
{
    MbdModel m = dddtest::BaseModel();
    m.linkedFileName = "linked.ddd";
    ASSERT_EQ(Open(m), DDD_OK);
    // The session only points at the fixture's descriptions, so it must not be used after they are
    // closed.
    ModelSession session = {&main_, &linked_, nullptr};
    LPWSTR path = dmv_GetPolicyFilePath(&session);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(brtest::U8(path), std::string(dddtest::DriverDirW) + "linked.cfg");
    utl_FreeMemory(path);
    EXPECT_EQ(dmv_GetPolicyFilePath(nullptr), nullptr);
    LPWSTR fonts = utl_BuildFontSubstTable(&session);
    ASSERT_NE(fonts, nullptr);
    // An empty font table is still an allocated string holding just its terminator, and it must be
    // freed. Only the null session below gives a null pointer.
    EXPECT_EQ(fonts[0], 0);
    utl_FreeMemory(fonts);
    EXPECT_EQ(utl_BuildFontSubstTable(nullptr), nullptr);
}

} // namespace
