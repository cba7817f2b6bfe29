// Queries by setting item: the item map, options by position and by value,
// defaults with the locale rules, option values, and paper lookups.
#include "ddd_session.h"

#include "ddd_testing.h"
#include "plt/memory.h"
#include "plt/root.h"
#include "utl.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>

namespace {

using brtest::W;
using namespace dddtest;

// Paper ids of the test model.
const WORD A4 = 9, LETTER = 1;

// A link type and id of 0 leave the option without a linked record; the paper lookups below go
// through these two fields.
MbdOption Option(const std::string &name, const MbdValue &value, WORD linkType = 0, WORD linkId = 0)
{
    MbdOption o;
    o.name = mbd_Text(name);
    o.value = value;
    o.linkType = linkType;
    o.linkId = linkId;
    return o;
}

// The default is a position in the options list counted from 1, not an option id: {102, 101} with
// default 2 means option 101.
MbdFeature Feature(const std::string &name, std::vector<WORD> options, WORD defaultOption = 1)
{
    MbdFeature f;
    f.name = mbd_Text(name);
    f.optionIds = options;
    f.defaultOption = defaultOption;
    return f;
}

// A model whose option ids differ from their table positions: the document
// options are listed 102, 101, 103, ... so position 1 holds option 102.
MbdModel QueryModel()
{
    MbdModel m = BaseModel();
    // The locale rules test bit 22 of field 26 and the low two bits of the first element of field
    // 39. LocaleRulesOfDefaults sets both fields anew for each case.
    mbd_SetNumber(m.main, 26, 1u << 22);
    mbd_SetNumbers(m.main, 39, {(1u << 0) | (1u << 1)});
    MbdSize a4, letter;
    // Measures are in tenths of a millimetre, so 2100 by 2970 is 210 by 297 mm. Both pairs of a
    // size are given the same numbers.
    a4.first[0] = a4.second[0] = 2100;
    a4.first[1] = a4.second[1] = 2970;
    letter.first[0] = letter.second[0] = 2159;
    letter.first[1] = letter.second[1] = 2794;
    mbd_Add(m, DDD_T_SIZE, 1, a4);
    mbd_Add(m, DDD_T_SIZE, 2, letter);
    MbdPaper paper;
    paper.name = mbd_Text("A4");
    paper.sizeIds[0] = paper.sizeIds[1] = paper.sizeIds[2] = 1;
    // A4 goes in first although its id 9 is higher than Letter's 1, so that position and id
    // disagree in the paper table too.
    mbd_Add(m, DDD_T_PAPER, A4, paper);
    paper.name = mbd_Text("Letter");
    paper.sizeIds[0] = paper.sizeIds[1] = paper.sizeIds[2] = 2;
    mbd_Add(m, DDD_T_PAPER, LETTER, paper);
    MbdSource source;
    source.name = mbd_Text("Tray 1");
    source.sizeRecordId = 1;
    mbd_Add(m, DDD_T_SOURCE_A, 1, source);
    MbdIcon icon;
    // Twelve bytes of value 5 are enough to recognise the picture when an option value brings it
    // back.
    icon.picture = MbdBytes(12, 5);
    mbd_Add(m, DDD_T_ICON, 1, icon);

    // The feature lists its options in another order than the one in which they are added below,
    // so a lookup that mixes up positions and ids gives the wrong name.
    MbdFeature paperSize = Feature("Paper size", {101, 102, 103});
    paperSize.iconId = 1;
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 8, paperSize);
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 1824, Feature("Output size", {102, 101}, 2));
    // One value type a feature, as the caller's value is read by the options' type.
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 300, Feature("Text", {104}));
    // Option 106 holds a NaN so that a search for NaN meets a stored one and still must not match.
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 301, Feature("Float", {105, 106}));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 302, Feature("Byte", {107}));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 303, Feature("Int", {108}));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 310, Feature("Byte default", {107}));
    // The default position 2 is past the single option on purpose; the tests of failing defaults
    // ask for this feature.
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 320, Feature("Bad default", {104}, 2));
    // Items 275 to 277 have no feature of their own and are answered by this one.
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 274, Feature("Shared", {105}));
    mbd_Add(m, DDD_T_DEVICE_FEATURE, 4100, Feature("Tray 2", {401}));
    // Both region items get option 402 with value 9, which the locale tables do not give in the
    // cases below. A 9 therefore shows that the file's own default was used.
    mbd_Add(m, DDD_T_DEVICE_FEATURE, 4356, Feature("Region", {402}));
    mbd_Add(m, DDD_T_DEVICE_FEATURE, 4358, Feature("Variant", {402}));

    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 102, Option("Letter", mbd_Word(LETTER), DDD_T_PAPER, LETTER));
    MbdOption a4Option = Option("A4", mbd_Word(A4), DDD_T_PAPER, A4);
    a4Option.iconId = 1;
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 101, a4Option);
    // This option links to a source and not to a paper, for the lookups that must tell the two
    // apart. Its value 5 is what the callers search for.
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 103, Option("Tray paper", mbd_Word(5), DDD_T_SOURCE_A, 1));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 104, Option("Text", mbd_StringValue(mbd_Text("A4"))));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 105, Option("Half", mbd_Float(0.5f)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 106, Option("NaN", mbd_Float(std::numeric_limits<float>::quiet_NaN())));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 107, Option("Seven", mbd_ByteValue(7)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 108, Option("Int", mbd_Int(-2)));
    mbd_Add(m, DDD_T_DEVICE_OPTION, 401, Option("Installed", mbd_Flag(true)));
    mbd_Add(m, DDD_T_DEVICE_OPTION, 402, Option("Class", mbd_ByteValue(9)));
    return m;
}

// Each test builds a model, opens it with OpenSession and queries it through session_, M() and
// L(). The last two need an open session, as they read through the pointer unchecked.
class DddQuery : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // 1031 is German (Germany), a metric region. Pinning it makes the default of item 8 A4
        // whatever the machine's own locale is.
        SetLocale("1031");
    }
    void TearDown() override
    {
        // A test that ends early at an ASSERT leaves its session open, so it is closed here. Tests
        // that close it themselves set the pointer to null first, or it would be closed twice.
        if (session_)
            ddd_CloseSession(session_);
        session_ = nullptr;
        // Answers worked out under this fixture's locale must not carry over into later tests.
        utl_ResetLocaleAnswers();
        ModelFixture::TearDown();
    }
    void SetLocale(const char *lcid)
    {
        // The setting is changed first and the answers are dropped after it, so that the next
        // question is worked out from the new locale.
        ASSERT_TRUE(plt_SetSetting("lcid", lcid));
        utl_ResetLocaleAnswers();
    }
    // Writes the model and opens it as a session.
    void OpenSession(const MbdModel &m)
    {
        // The file must be written before the open, which finds it by the name in the model
        // itself.
        Write(m);
        session_ = ddd_OpenSessionForPath(WinPath(m.main.fileName).c_str());
        ASSERT_NE(session_, nullptr);
    }
    ModelFile *M() { return session_->mainFile; }
    ModelFile *L() { return session_->linkedFile; }
    // The name of an option record, or "".
    static std::u16string NameOf(void *record)
    {
        // The record may be null after a failed lookup; the tests pass it on as it is and expect
        // an empty name.
        const WCHAR *name = ddd_GetRecordName(record);
        return name ? std::u16string(name) : std::u16string();
    }

    ModelSession *session_ = nullptr;
};

// No session is opened: the mapping depends on the item and the value pointer alone, and says
// nothing about whether the record exists.
TEST_F(DddQuery, ItemsMapToTheirRecords)
{
    // The value pointer is read as a WORD, and for paper, source and value name items that word
    // becomes the record id.
    WORD nine = 9;
    struct Case {
        WORD item;
        const void *value;
        WORD type;
        WORD id;
    };
    // Items 274 to 277 share the first one's feature, and item 285 likewise falls back to 282,
    // while 278 and 286 start new groups. The pairs 4096/4097 and 4362/4363 sit on both edges of
    // the device feature range. A paper without a value maps to id 0, and 0x8004 ignores the value
    // it is given.
    const Case cases[] = {
        {1, nullptr, DDD_T_HEADER, 1},
        {259, nullptr, DDD_T_HEADER, 259},
        {274, nullptr, DDD_T_DOCUMENT_FEATURE, 274},
        {275, nullptr, DDD_T_DOCUMENT_FEATURE, 274},
        {277, nullptr, DDD_T_DOCUMENT_FEATURE, 274},
        {278, nullptr, DDD_T_DOCUMENT_FEATURE, 278},
        {285, nullptr, DDD_T_DOCUMENT_FEATURE, 282},
        {286, nullptr, DDD_T_DOCUMENT_FEATURE, 286},
        {4096, nullptr, DDD_T_DOCUMENT_FEATURE, 4096},
        {4097, nullptr, DDD_T_DEVICE_FEATURE, 4097},
        {4100, nullptr, DDD_T_DEVICE_FEATURE, 4100},
        {4362, nullptr, DDD_T_DEVICE_FEATURE, 4362},
        {4363, nullptr, DDD_T_DOCUMENT_FEATURE, 4363},
        {300, nullptr, DDD_T_DOCUMENT_FEATURE, 300},
        {DDD_ITEM_PAPER, &nine, DDD_T_PAPER, 9},
        {DDD_ITEM_PAPER, nullptr, DDD_T_PAPER, 0},
        {DDD_ITEM_SOURCE_A, &nine, DDD_T_SOURCE_A, 9},
        {DDD_ITEM_SOURCE_B, &nine, DDD_T_SOURCE_B, 9},
        {DDD_ITEM_VALUE_NAME, &nine, DDD_T_VALUE_NAME, 9},
        {0x8004, &nine, DDD_T_DOCUMENT_FEATURE, 0x8004},
    };
    for (const Case &c : cases) {
        WORD type = 0, id = 0;
        EXPECT_EQ(ddd_MapItemToRecord(c.item, c.value, &type, &id), DDD_OK);
        EXPECT_EQ(type, c.type) << c.item;
        EXPECT_EQ(id, c.id) << c.item;
    }
}

TEST_F(DddQuery, FindOptionGivesRecordsAndTheModelName)
{
    OpenSession(QueryModel());
    WORD type = 0;
    void *record = nullptr;
    // Without a value the call answers the feature record itself instead of one of its options.
    ASSERT_EQ(ddd_FindOption(DDD_BRIEF, M(), L(), 275, nullptr, &type, &record), DDD_OK);
    EXPECT_EQ(type, DDD_T_DOCUMENT_FEATURE);
    EXPECT_EQ(((ModelRecord *)record)->id, 274) << "item 275 reads feature 274";
    ddd_ReleaseRecord(record);
    ASSERT_EQ(ddd_FindOption(DDD_BRIEF, M(), L(), 4100, nullptr, &type, &record), DDD_OK);
    EXPECT_EQ(type, DDD_T_DEVICE_FEATURE);
    ddd_ReleaseRecord(record);

    WORD nine = A4;
    ASSERT_EQ(ddd_FindOption(DDD_BRIEF, M(), L(), DDD_ITEM_PAPER, &nine, &type, &record), DDD_OK);
    EXPECT_EQ(type, DDD_T_PAPER);
    EXPECT_EQ(NameOf(record), W("A4"));
    ddd_ReleaseRecord(record);
    // A null value maps to paper id 0, which no record has, so the search ends with DDD_END and
    // clears the pointer left by the call before.
    EXPECT_EQ(ddd_FindOption(DDD_BRIEF, M(), L(), DDD_ITEM_PAPER, nullptr, &type, &record), DDD_END);
    EXPECT_EQ(record, nullptr);
    EXPECT_EQ(ddd_FindOption(DDD_BRIEF, M(), L(), 999, nullptr, &type, &record), DDD_END) << "no such feature";

    // Items 1 and 259 answer the model name, which frees as a plain block.
    ASSERT_EQ(ddd_FindOption(DDD_BRIEF, M(), L(), 259, nullptr, &type, &record), DDD_OK);
    EXPECT_EQ(type, DDD_T_HEADER);
    EXPECT_EQ(std::u16string((WCHAR *)record), W("Brenna Test 1"));
    // Here the address of the pointer is passed, which lets the call set it to null; the records
    // above go back through ddd_ReleaseRecord instead.
    EXPECT_EQ(ddd_FreeRecord(&record, -1), DDD_OK);
    EXPECT_EQ(record, nullptr);
}

TEST_F(DddQuery, OptionsByPositionFollowTheFeatureList)
{
    OpenSession(QueryModel());
    struct Case {
        WORD item;
        WORD n;
        WORD status;
        WORD type;
        const char *name;
    };
    // Positions count from 1, so 0 is a bad argument, while one past the end is the ordinary
    // DDD_END. For a feature the position is looked up in its option list; for papers and sources
    // it is the place in the type's table, where A4 comes first although Letter has id 1.
    const Case cases[] = {
        {8, 0, DDD_BAD, 0, ""},
        {8, 1, DDD_OK, DDD_T_DOCUMENT_OPTION, "A4"},  // option 101, listed first, stored second
        {8, 2, DDD_OK, DDD_T_DOCUMENT_OPTION, "Letter"},
        {8, 3, DDD_OK, DDD_T_DOCUMENT_OPTION, "Tray paper"},
        {8, 4, DDD_END, 0, ""},
        {4100, 1, DDD_OK, DDD_T_DEVICE_OPTION, "Installed"},
        {DDD_ITEM_PAPER, 1, DDD_OK, DDD_T_PAPER, "A4"},  // table position, not id
        {DDD_ITEM_PAPER, 2, DDD_OK, DDD_T_PAPER, "Letter"},
        {DDD_ITEM_PAPER, 3, DDD_END, 0, ""},
        {DDD_ITEM_SOURCE_A, 1, DDD_OK, DDD_T_SOURCE_A, "Tray 1"},
        {DDD_ITEM_VALUE_NAME, 1, DDD_END, 0, ""},
        {999, 1, DDD_END, 0, ""},
    };
    for (const Case &c : cases) {
        // The odd start value shows that a failing call really writes 0 to the type and does not
        // just leave it alone.
        WORD type = 0xEEEE;
        void *record = nullptr;
        EXPECT_EQ(ddd_GetOptionByIndex(DDD_FULL, M(), L(), c.item, c.n, &type, &record), c.status)
            << c.item << " #" << c.n;
        EXPECT_EQ(type, c.status == DDD_OK ? c.type : 0) << c.item << " #" << c.n;
        EXPECT_EQ(NameOf(record), W(c.name)) << c.item << " #" << c.n;
        if (record)
            ddd_ReleaseRecord(record);
    }
}

TEST_F(DddQuery, OptionsMatchByValueAndType)
{
    OpenSession(QueryModel());
    // NaN is unequal to itself, so searching for it finds nothing even though option 106 stores
    // one. 0.25 is an ordinary float that no option has.
    const float half = 0.5f, nan = std::numeric_limits<float>::quiet_NaN(), quarter = 0.25f;
    // The two spellings differ in case only, and just the exact one may match.
    const WCHAR *upper = TEXT("A4"), *lower = TEXT("a4");
    // Each variable has the width of the option values it is compared with, because the callee
    // reads through an untyped pointer and takes the type from the option.
    const BYTE seven = 7;
    const INT minusTwo = -2;
    const WORD letter = LETTER, a4 = A4, missing = 77;
    struct Case {
        const char *what;
        WORD item;
        const void *value;
        WORD status;
        const char *name;
    };
    const Case cases[] = {
        {"float 0.5", 301, &half, DDD_OK, "Half"},
        {"float NaN matches nothing", 301, &nan, DDD_END, ""},
        {"another float", 301, &quarter, DDD_END, ""},
        {"string, case counting", 300, upper, DDD_OK, "Text"},
        {"string in another case", 300, lower, DDD_END, ""},
        {"byte", 302, &seven, DDD_OK, "Seven"},
        {"int", 303, &minusTwo, DDD_OK, "Int"},
        {"word by id, not table position", 8, &a4, DDD_OK, "A4"},
        {"word", 8, &letter, DDD_OK, "Letter"},
        {"word nobody has", 8, &missing, DDD_END, ""},
    };
    for (const Case &c : cases) {
        WORD type = 0;
        void *record = nullptr;
        EXPECT_EQ(ddd_FindOption(DDD_BRIEF, M(), L(), c.item, c.value, &type, &record), c.status) << c.what;
        EXPECT_EQ(NameOf(record), W(c.name)) << c.what;
        // The yes-or-no form must agree with the search in each case, including the NaN.
        EXPECT_EQ(ddd_HasOptionValue(session_, c.item, c.value), c.status == DDD_OK ? 1 : 0) << c.what;
        if (record)
            ddd_ReleaseRecord(record);
    }
    void *feature = nullptr;
    WORD type = 0;
    void *record = nullptr;
    // The variable is called feature but is filled with a paper record. The match function has to
    // look at the record's type before it walks an option list that a paper does not have.
    ASSERT_EQ(ddd_FetchRecord(DDD_FULL, M(), L(), DDD_T_PAPER, A4, 0, &feature), DDD_OK);
    EXPECT_EQ(ddd_MatchOptionValue(DDD_BRIEF, M(), L(), (FeatureRecord *)feature, &a4, &type, &record), DDD_BAD)
        << "a paper is no feature";
    ddd_ReleaseRecord(feature);
}

TEST_F(DddQuery, OptionValuesCarryNameValueTypeAndIcon)
{
    OpenSession(QueryModel());
    OptionValue *value = nullptr;
    // The odd start value proves that success also writes the error word.
    WORD error = 0xEEEE;
    ASSERT_EQ(ddd_GetOptionValue(session_, 8, 1, &value, &error), 1);
    EXPECT_EQ(error, DDD_ERR_NONE);
    void *bytes = nullptr;
    WCHAR *name = nullptr;
    WORD type = 0;
    BlobCopy *icon = nullptr;
    // The fields are looked at while value is still alive and are not freed one by one; freeing
    // value is the only release in the test, so do not use them after it.
    ASSERT_EQ(ddd_GetOptionValueFields(value, &bytes, &name, &type, &icon), 1);
    EXPECT_EQ(std::u16string(name), W("A4"));
    EXPECT_EQ(type, 3);
    EXPECT_EQ(*(WORD *)bytes, A4);
    ASSERT_NE(icon, nullptr);
    // The icon comes from icon record 1, which option 101 names in QueryModel.
    EXPECT_EQ(icon->length, 12);
    EXPECT_EQ(icon->data[0], 5);
    EXPECT_EQ(ddd_FreeOptionValue(&value), 1);
    EXPECT_EQ(value, nullptr);

    // Position 0: the item's own record; a paper record gives its id as a word.
    ASSERT_EQ(ddd_GetOptionValue(session_, 8, 0, &value, &error), 1);
    EXPECT_EQ(std::u16string(value->name), W("Paper size"));
    // A feature has no value of its own, so the pointer is null and the type 0.
    EXPECT_EQ(value->value, nullptr);
    EXPECT_EQ(value->valueType, 0);
    ASSERT_NE(value->icon, nullptr) << "the feature's icon";
    ddd_FreeOptionValue(&value);
    ASSERT_EQ(ddd_GetOptionValue(session_, DDD_ITEM_PAPER, 2, &value, &error), 1);
    EXPECT_EQ(std::u16string(value->name), W("Letter"));
    // Position 2 of the paper table is Letter; its id 1 is given as a word, the same type 3 that
    // option values of that kind carry.
    EXPECT_EQ(value->valueType, 3);
    EXPECT_EQ(*(WORD *)value->value, LETTER);
    EXPECT_EQ(value->icon, nullptr);
    ddd_FreeOptionValue(&value);

    ASSERT_EQ(ddd_GetOptionValue(session_, 300, 1, &value, &error), 1);
    EXPECT_EQ(value->valueType, DDD_V_STRING);
    EXPECT_EQ(std::u16string((WCHAR *)value->value), W("A4"));
    ddd_FreeOptionValue(&value);

    // Item 8 has three options, so position 4 is the first one past the end.
    EXPECT_EQ(ddd_GetOptionValue(session_, 8, 4, &value, &error), 0);
    EXPECT_EQ(error, DDD_ERR_NOT_FOUND);
    EXPECT_EQ(value, nullptr);
    // A null address is refused with 0, whereas the address of a pointer that is already null
    // counts as freed and gives 1.
    EXPECT_EQ(ddd_FreeOptionValue(nullptr), 0);
    EXPECT_EQ(ddd_FreeOptionValue(&value), 1) << "a null value";
    EXPECT_EQ(ddd_GetOptionValueFields(nullptr, nullptr, nullptr, nullptr, nullptr), 0);

    WCHAR *copy = nullptr;
    void *valueCopy = nullptr;
    // Name and value come back here as two separate global blocks, and the caller frees each of
    // them.
    ASSERT_EQ(ddd_GetOptionValueByIndex(M(), L(), 301, 1, &copy, &valueCopy, &type), DDD_OK);
    EXPECT_EQ(std::u16string(copy), W("Half"));
    EXPECT_EQ(type, 7);
    EXPECT_EQ(*(float *)valueCopy, 0.5f);
    GlobalFree(copy);
    GlobalFree(valueCopy);
    // Position 0 is refused here, unlike in ddd_GetOptionValue, where it stands for the item's own
    // record.
    EXPECT_EQ(ddd_GetOptionValueByIndex(M(), L(), 300, 0, &copy, &valueCopy, &type), DDD_BAD);
}

TEST_F(DddQuery, FeatureInfoAndNames)
{
    OpenSession(QueryModel());
    WORD kind = 9, error = 9;
    DWORD count = 0;
    const WCHAR *name = nullptr;
    FeatureRecord *feature = nullptr;
    ASSERT_EQ(ddd_GetFeatureInfo(session_, 8, &kind, &count, &name, &feature, &error), 1);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(count, 3u);
    // The name is read before the feature is released, and it is not freed separately.
    EXPECT_EQ(std::u16string(name), W("Paper size"));
    ddd_ReleaseRecord(feature);
    // The outputs for kind, count and name may be null when the caller does not want them.
    EXPECT_EQ(ddd_GetFeatureInfo(session_, 999, nullptr, nullptr, nullptr, &feature, &error), 0);
    EXPECT_EQ(error, DDD_ERR_NOT_FOUND);
    EXPECT_EQ(ddd_GetFeatureInfo(session_, 1, nullptr, nullptr, nullptr, &feature, &error), 0);
    EXPECT_EQ(error, DDD_ERR_FAILED) << "the model name is no feature";

    WORD letter = LETTER;
    WCHAR *text = nullptr;
    ASSERT_EQ(ddd_GetOptionName(M(), L(), 8, &letter, &text), DDD_OK);
    EXPECT_EQ(std::u16string(text), W("Letter"));
    GlobalFree(text);
    ASSERT_EQ(ddd_GetOptionName(M(), L(), 1, nullptr, &text), DDD_OK);
    EXPECT_EQ(std::u16string(text), W("Brenna Test 1"));
    GlobalFree(text);
    WORD missing = 77;
    // A value that no option has gives DDD_BAD here, although ddd_FindOption reports the same miss
    // as DDD_END. The output is null, so there is nothing to free.
    EXPECT_EQ(ddd_GetOptionName(M(), L(), 8, &missing, &text), DDD_BAD);
    EXPECT_EQ(text, nullptr);

    struct Case {
        WORD type, id, n, status;
        const char *name;
    };
    // With n = 0 the record's own name is read, with n above 0 that of the feature's nth option.
    // Id 0 is a bad argument, while an id nobody has, such as paper 50, is DDD_END.
    const Case cases[] = {
        {DDD_T_DOCUMENT_FEATURE, 8, 0, DDD_OK, "Paper size"},
        {DDD_T_DOCUMENT_FEATURE, 8, 2, DDD_OK, "Letter"},
        {DDD_T_PAPER, A4, 0, DDD_OK, "A4"},
        {DDD_T_PAPER, 0, 0, DDD_BAD, nullptr},
        {DDD_T_PAPER, 50, 0, DDD_END, nullptr},
        {DDD_T_DOCUMENT_FEATURE, 8, 9, DDD_END, nullptr},
    };
    for (const Case &c : cases) {
        // Clearing the pointer each round drops the block freed in the round before, so a leftover
        // address cannot pass for an answer.
        text = nullptr;
        EXPECT_EQ(ddd_ReadRecordName(M(), L(), c.type, c.id, c.n, &text), c.status) << c.type << "/" << c.id;
        if (c.name) {
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(std::u16string(text), W(c.name));
            GlobalFree(text);
        } else {
            EXPECT_EQ(text, nullptr);
        }
    }
}

TEST_F(DddQuery, DefaultsReadStraightFromTheFile)
{
    OpenSession(QueryModel());
    // The number comes back in the value itself, but for a string it holds the address of a block.
    // That is why ddd_FreeValue needs the type as well.
    ULONG_PTR value = 99;
    WORD type = 0, error = 0;
    ASSERT_EQ(ddd_GetDefaultValue(session_, 310, &value, &type, &error), 1);
    EXPECT_EQ(value, 7u) << "a byte default answers in 32 bits";
    EXPECT_EQ(type, 8);
    ASSERT_EQ(ddd_GetDefaultValue(session_, 300, &value, &type, &error), 1);
    EXPECT_EQ(type, DDD_V_STRING);
    EXPECT_EQ(std::u16string((WCHAR *)value), W("A4"));
    EXPECT_EQ(ddd_FreeValue(value, type), 1);
    // A string value of 0 has no block behind it, so there is nothing to free and the answer is 0.
    EXPECT_EQ(ddd_FreeValue(0, DDD_V_STRING), 0);
    ASSERT_EQ(ddd_GetDefaultValue(session_, 4100, &value, &type, &error), 1);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(type, DDD_V_FLAG);

    struct Failure {
        WORD item;
        WORD status;
        WORD error;
    };
    // Feature 320 exists but its default position 2 exceeds its one option, so it counts as failed
    // and not as missing. Paper items and item 1 do map to records, only not to features.
    const Failure failures[] = {
        {320, DDD_BAD, DDD_ERR_FAILED},     // default position above the count
        {999, DDD_END, DDD_ERR_NOT_FOUND},  // no feature
        {DDD_ITEM_PAPER, DDD_BAD, DDD_ERR_FAILED},  // maps to no feature
        {1, DDD_BAD, DDD_ERR_FAILED},
    };
    for (const Failure &f : failures) {
        // The pointer starts as a non-null dummy so that the test sees the failing call clear it.
        void *block = (void *)1;
        EXPECT_EQ(ddd_ReadDefaultOptionValue(M(), L(), f.item, &block, &type), f.status) << f.item;
        EXPECT_EQ(block, nullptr) << f.item;
        value = 99;
        EXPECT_EQ(ddd_GetDefaultValue(session_, f.item, &value, &type, &error), 0) << f.item;
        EXPECT_EQ(value, 0u) << f.item;
        EXPECT_EQ(error, f.error) << f.item;
    }
    void *block = nullptr;
    EXPECT_EQ(ddd_GetDefaultValueBlock(session_, 320, &block, &error), 0);
    // Default position 1 of feature 8 is option 101, and the metric locale of the fixture leaves
    // it at A4. The block belongs to the caller.
    ASSERT_EQ(ddd_GetDefaultValueBlock(session_, 8, &block, &error), 1);
    EXPECT_EQ(*(WORD *)block, A4);
    GlobalFree(block);
}

// The locale rules of the defaults of the paper and country items.
TEST_F(DddQuery, LocaleRulesOfDefaults)
{
    struct Case {
        const char *what;
        const char *lcid;
        DWORD caps0;  // header field 26
        DWORD caps1;  // header field 39, element 0
        WORD item;
        DWORD expected;
    };
    // Bits 32 and 33 in the texts are bits 0 and 1 of caps1, counted on from the 32 bits of caps0.
    // With the rule off, items 8 and 1824 give A4 and the region items give 9, all from the file.
    // With the rule on, the region items take the country's number, and an unlisted country gives
    // 0, not the file's 9.
    const Case cases[] = {
        {"inch region, bit 22: Letter", "1033", 1u << 22, 0, 8, LETTER},
        {"inch region, bit 22, item 1824", "1033", 1u << 22, 0, 1824, LETTER},
        {"inch region without bit 22", "1033", 0, 0, 8, A4},
        {"metric region with bit 22", "1031", 1u << 22, 0, 8, A4},
        {"item 1824 keeps its own default in a metric region", "1031", 1u << 22, 0, 1824, A4},
        {"4356 from column 0, US", "1033", 0, 1u << 0, 4356, 4},
        {"4356 from column 0, China", "2052", 0, 1u << 0, 4356, 2},
        {"4356 unlisted country gives 0", "1037", 0, 1u << 0, 4356, 0},
        {"4356 without bit 32", "1033", 0, 1u << 1, 4356, 9},
        {"4358 from column 1, China", "2052", 0, 1u << 1, 4358, 1},
        {"4358 from column 1, US", "1033", 0, 1u << 1, 4358, 0},
        {"4358 without bit 33", "2052", 0, 1u << 0, 4358, 9},
    };
    for (const Case &c : cases) {
        // Each case starts from a fresh model and then overrides the two capability fields that
        // QueryModel has set.
        MbdModel m = QueryModel();
        mbd_SetNumber(m.main, 26, c.caps0);
        mbd_SetNumbers(m.main, 39, {c.caps1});
        OpenSession(m);
        // The locale changes after the session is open, so the rules must look at it when the
        // default is asked for and not when the file is opened.
        SetLocale(c.lcid);
        ULONG_PTR value = 99;
        WORD type = 0, error = 0;
        ASSERT_EQ(ddd_GetDefaultValue(session_, c.item, &value, &type, &error), 1) << c.what;
        EXPECT_EQ(value, c.expected) << c.what;
        ddd_CloseSession(session_);
        // Clearing the pointer keeps TearDown from closing the same session again after the last
        // case.
        session_ = nullptr;
    }
}

TEST_F(DddQuery, PaperOfAValueAndOfTheDefault)
{
    OpenSession(QueryModel());
    // The word 5 is the value of option 103, the one linked to a source.
    WORD a4 = A4, source = 5, w = 0, h = 0, mw = 0, mh = 0, error = 0;
    // The chain runs from value 9 to option 101, through its link to paper 9, and from there to
    // size record 1 with 2100 by 2970.
    ASSERT_EQ(ddd_GetPaperSizeForValue(session_, 8, &a4, &w, &h, &mw, &mh, &error), 1);
    EXPECT_EQ(w, 2100);
    EXPECT_EQ(h, 2970);
    EXPECT_EQ(mw, 2100);
    // The last two measures are optional and may be null. The size fails because the linked record
    // has no paper behind it, while the record lookup below accepts any kind of link.
    EXPECT_EQ(ddd_GetPaperSizeForValue(session_, 8, &source, &w, &h, nullptr, nullptr, &error), 0);
    EXPECT_EQ(error, DDD_ERR_FAILED) << "the option links to a source";
    WORD type = 0;
    void *record = ddd_GetPaperRecordForValue(session_, 8, &source, &type, &error);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(type, DDD_T_SOURCE_A);
    ddd_ReleaseRecord(record);

    ASSERT_EQ(ddd_GetDefaultPaperSize(session_, 1824, &w, &h, &error), 1);
    EXPECT_EQ(w, 2100) << "default option 2 of item 1824 is A4";
    // The name is a copy that the caller must free.
    WCHAR *name = ddd_GetDefaultPaperName(session_, 8, &error);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(std::u16string(name), W("A4"));
    GlobalFree(name);
    EXPECT_EQ(ddd_GetDefaultPaperName(session_, 320, &error), nullptr);
    EXPECT_EQ(error, DDD_ERR_FAILED);
}

TEST_F(DddQuery, FindPaperByIdSizeAndName)
{
    OpenSession(QueryModel());
    // The strings live outside the table because the cases only hold pointers into them, and they
    // must outlast the loop.
    std::u16string letterName = W("Letter"), lowerName = W("letter");
    struct Case {
        const char *what;
        WORD mode;
        PaperInfo wanted;
        WORD answer;
        WORD error;
        WORD paperId;
    };
    // A size matches when both sides differ by at most 10 tenths of a millimetre: 2110 by 2960 is
    // still A4, while 2111 is 11 off and finds nothing. Rotated sizes match as well. A missing
    // name and an unknown mode are caller errors and so differ from a search without a result.
    const Case cases[] = {
        {"by id", DDD_PAPER_BY_ID, {LETTER, 0, 0, nullptr}, 1, DDD_ERR_NONE, LETTER},
        {"by id, none", DDD_PAPER_BY_ID, {50, 0, 0, nullptr}, 0, DDD_ERR_NOT_FOUND, 0},
        {"by size within 1 mm", DDD_PAPER_BY_SIZE, {0, 2110, 2960, nullptr}, 1, DDD_ERR_NONE, A4},
        {"by size rotated", DDD_PAPER_BY_SIZE, {0, 2794, 2159, nullptr}, 1, DDD_ERR_NONE, LETTER},
        {"by size 1.1 mm off", DDD_PAPER_BY_SIZE, {0, 2111, 2970, nullptr}, 0, DDD_ERR_NOT_FOUND, 0},
        {"by name", DDD_PAPER_BY_NAME, {0, 0, 0, (WCHAR *)letterName.c_str()}, 1, DDD_ERR_NONE, LETTER},
        {"by name, case counting", DDD_PAPER_BY_NAME, {0, 0, 0, (WCHAR *)lowerName.c_str()}, 0,
         DDD_ERR_NOT_FOUND, 0},
        {"by name without a name", DDD_PAPER_BY_NAME, {0, 0, 0, nullptr}, 0, DDD_ERR_FAILED, 0},
        {"unknown mode", 4, {LETTER, 0, 0, nullptr}, 0, DDD_ERR_FAILED, 0},
    };
    for (const Case &c : cases) {
        PaperInfo found = {0, 0, 0, nullptr};
        WORD error = 0xEEEE;
        EXPECT_EQ(ddd_FindPaper(session_, 8, c.mode, &c.wanted, &found, &error), c.answer) << c.what;
        EXPECT_EQ(error, c.error) << c.what;
        EXPECT_EQ(found.paperId, c.paperId) << c.what;
        if (c.answer) {
            ASSERT_NE(found.name, nullptr) << c.what;
            // The width is the paper's own, not the one asked for: the rotated search for 2794 by
            // 2159 still reports 2159.
            EXPECT_EQ(found.width, c.paperId == A4 ? 2100 : 2159) << c.what;
        }
        // This runs after failed searches too, so it must cope with a name that is null, and it
        // leaves the name null for good.
        ddd_FreePaperInfo(&found);
        EXPECT_EQ(found.name, nullptr);
    }
    // With an item that has no feature there are no papers to go through, and the answer is not
    // found even for an id that exists.
    PaperInfo wanted = {A4, 0, 0, nullptr}, found = {0, 0, 0, nullptr};
    WORD error = 0;
    EXPECT_EQ(ddd_FindPaper(session_, 999, DDD_PAPER_BY_ID, &wanted, &found, &error), 0);
    EXPECT_EQ(error, DDD_ERR_NOT_FOUND);
}

// Options of a feature in the linked file are listed only in its directory.
TEST_F(DddQuery, OptionsOfALinkedFeatureComeThroughTheLinkedDirectory)
{
    MbdModel m = BaseModel();
    m.linkedFileName = "linked.ddd";
    // The feature's list is {12, 11}, the reverse of the order in which the options are added, so
    // position 1 must give Twelve.
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 300, Feature("Linked", {12, 11}, 2), MBD_LINKED);
    // With listInMain off the main file's directory does not know this option, so a search that
    // looked only there would miss it.
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 11, Option("Eleven", mbd_Word(11)), MBD_LINKED).listInMain = false;
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 12, Option("Twelve", mbd_Word(12)), MBD_LINKED).listInMain = false;
    OpenSession(m);
    WORD type = 0;
    void *record = nullptr;
    ASSERT_EQ(ddd_GetOptionByIndex(DDD_BRIEF, M(), L(), 300, 1, &type, &record), DDD_OK);
    EXPECT_EQ(NameOf(record), W("Twelve"));
    ddd_ReleaseRecord(record);
    WORD eleven = 11;
    ASSERT_EQ(ddd_FindOption(DDD_BRIEF, M(), L(), 300, &eleven, &type, &record), DDD_OK);
    EXPECT_EQ(NameOf(record), W("Eleven"));
    ddd_ReleaseRecord(record);
    ULONG_PTR value = 0;
    WORD error = 0;
    ASSERT_EQ(ddd_GetDefaultValue(session_, 300, &value, &type, &error), 1) << error;
    EXPECT_EQ(value, 11u) << "default option 2 is option 11";
}

// Every allocation of a session's life failing in turn: each call fails or
// succeeds, and nothing stays allocated once the session is closed.
TEST_F(DddQuery, RunningOutOfMemoryLeavesNothingBehind)
{
    MbdModel m = QueryModel();
    // A linked file makes opening the session allocate for two files, which brings those
    // allocations into the sweep as well.
    m.linkedFileName = "linked.ddd";
    Write(m);
    std::u16string path = WinPath("model.ddd");
    // The count is taken after the model is written and before any session exists, so it is the
    // level to which each round must return.
    size_t before = plt_LiveBlocks(PLT_MEM_GLOBAL);
    // Some failures are taken in stride (no policy, no trace); the sweep ends
    // after a run of rounds in which every call succeeded.
    unsigned n = 1, doneRounds = 0;
    // Round n makes the nth global allocation fail. Once n is larger than the number of
    // allocations in a round, nothing fails any more and the run of good rounds grows to 40. The
    // limit of 2000 stops the loop if that never happens.
    for (; n <= 2000 && doneRounds < 40; ++n) {
        plt_FailAllocation(PLT_MEM_GLOBAL, n);
        ModelSession *session = ddd_OpenSessionForPath(path.c_str());
        if (session) {
            OptionValue *option = nullptr;
            WORD error = 0, type = 0, w = 0, h = 0;
            int done = 0;
            // The increment stands behind the && so that it counts successful calls only; it is
            // never 0 and so does not change the condition.
            if (ddd_GetOptionValue(session, 8, 1, &option, &error) && ++done)
                ddd_FreeOptionValue(&option);
            else
                EXPECT_EQ(option, nullptr);
            ULONG_PTR value = 0;
            if (ddd_GetDefaultValue(session, 300, &value, &type, &error) && ++done)
                ddd_FreeValue(value, type);
            PaperInfo wanted = {LETTER, 0, 0, nullptr}, found = {0, 0, 0, nullptr};
            // The search answers 1 or 0, so the answer can be added directly. The result is freed
            // in both cases, as its name starts out null.
            done += ddd_FindPaper(session, 8, DDD_PAPER_BY_ID, &wanted, &found, &error);
            ddd_FreePaperInfo(&found);
            done += ddd_GetDefaultPaperSize(session, 8, &w, &h, &error);
            WCHAR *name = ddd_GetDefaultPaperName(session, 8, &error);
            if (name && ++done)
                GlobalFree(name);
            ddd_CloseSession(session);
            // Five is the number of queries in the round. When one of them fails, the run starts
            // again from 0.
            doneRounds = done == 5 ? doneRounds + 1 : 0;
        }
        // The failure is switched off before the check, and also covers the case where the
        // allocation was never reached in this round.
        plt_FailAllocation(PLT_MEM_GLOBAL, 0);
        ASSERT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before) << "failing allocation " << n;
    }
    // Fewer than 40 would mean that the loop ran into its limit with calls still failing.
    EXPECT_EQ(doneRounds, 40u);
}

TEST_F(DddQuery, SizesMatchWithinOneMillimetreAndCrosswise)
{
    struct Case {
        INT w1, h1, w2, h2;
        WORD match;
    };
    // Both sizes are compared without regard to orientation, each side within 10 inclusive. For
    // 2970 by 2105 the crosswise differences are 0 and 5, which match; for 2970 by 2120 the second
    // is 20, which does not. In the last case INT_MIN - INT_MAX would wrap to 1 in 32 bits and
    // pass for a close match, so the difference needs care.
    const Case cases[] = {
        {2100, 2970, 2100, 2970, 1}, {2100, 2970, 2110, 2980, 1},  // bounds included
        {2100, 2970, 2111, 2970, 0}, {2100, 2970, 2112, 2970, 0},  // 1.2 mm
        {2100, 2970, 2970, 2105, 1},                               // crosswise, difference 5
        {2970, 2100, 2100, 2970, 1}, {2970, 2100, 2980, 2090, 1},  // both landscape
        {2000, 2000, 2000, 2000, 1},                               // square: crosswise
        {2000, 2000, 2005, 1995, 1}, {2000, 2000, 2011, 2000, 0},
        {2100, 2970, 2970, 2120, 0},
        {INT_MIN, 0, INT_MAX, 0, 0},                               // no overflow
    };
    for (const Case &c : cases)
        EXPECT_EQ(ddd_SizesMatch(c.w1, c.h1, c.w2, c.h2), c.match)
            << c.w1 << "x" << c.h1 << " vs " << c.w2 << "x" << c.h2;
}

} // namespace
