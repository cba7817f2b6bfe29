// Page-number lists: the texts the parser takes and refuses, and the text the
// formatter writes of the stored settings.
#include "pages/pap.h"

#include "pge_testing.h"

#include "controls/ctl.h"
#include "controls/ctl_edit.h"
#include "itm.h"
#include "itm_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The digits of a number field (resource string 9219).
const UINT kDigits[] = {9219, 0};
// The list of string ids ends with 0.
const CharFilter kDigitFilter = {kDigits, nullptr, nullptr, nullptr, PGE_NONE};
// The text limit is the one Format's default buffer is made for: that many characters and a
// terminator.
const EditSpec kListEdit = {UUT_EDIT_NUMERIC, PAP_PAGE_LIST_TEXT_MAX, &kDigitFilter, nullptr, 0xFF};

// Opens a property page of the sample model, so the formatter has a window and real settings to
// read. Parser tests that build their rules by hand do not depend on what that model offers.
class PageNumberList : public pgetest::PageFixture {
protected:
    void SetUp() override
    {
        PageFixture::SetUp();
        page_ = OpenPage();
        ASSERT_NE(page_, nullptr);
        // The page must exist before its settings can be asked for. The fixture keeps the two
        // pointers but does not free them.
        ASSERT_EQ(pge_GetCurrentSettings(page_, &document_, &device_), 1);
    }
    // Complete rules with the range 1 to 9999. A test that needs a gap clears one of the Known
    // flags afterwards.
    static PageListRules Rules(INT mode)
    {
        PageListRules rules = {};
        rules.edit = &kListEdit;
        rules.rangeKnown = 1;
        rules.minimum = 1;
        rules.maximum = 9999;
        rules.modeKnown = 1;
        rules.mode = mode;
        return rules;
    }
    // The parser's answer and the numbers it took.
    static INT Parse(const std::u16string &text, INT mode, std::vector<DWORD> *numbers)
    {
        PageListRules rules = Rules(mode);
        DWORD values[PAP_PAGE_LIST_COUNT];
        // The array is filled with a value no case expects, so the zeros checked below must have
        // been written by the parser.
        std::fill(std::begin(values), std::end(values), 0xDEADu);
        INT count = -1;
        INT answer = pap_ParsePageNumberText(text.c_str(), &rules, values, PAP_PAGE_LIST_COUNT, &count);
        // A count of 0 or less gives no numbers. After a refusal the whole array must be 0,
        // including numbers read before the bad entry: "1,2a,3" may not leave the 1 behind.
        numbers->assign(values, values + (count > 0 ? count : 0));
        for (INT i = count > 0 ? count : 0; i < PAP_PAGE_LIST_COUNT; ++i)
            EXPECT_EQ(values[i], 0u) << "entry " << i << " not in use is 0";
        return answer;
    }
    // Writes all twenty settings, with 0 past the given values, so that nothing of the previous
    // case remains.
    void Store(const std::vector<int> &values)
    {
        for (size_t i = 0; i < PAP_PAGE_LIST_COUNT; ++i)
            ASSERT_EQ(itm_SetTypedValue(document_, nullptr, (WORD)(PAP_PAGE_LIST_FIRST + i), ITEM_TYPE_WORD,
                                        i < values.size() ? (ULONGLONG)values[i] : 0),
                      0);
    }
    std::u16string Format(DWORD bytes = 2 * (PAP_PAGE_LIST_TEXT_MAX + 1))
    {
        // The size passed on is in bytes, two for each character. The buffer has one character
        // more than the formatter is told, and the '#' filling shows where it stopped writing.
        std::vector<WCHAR> text(bytes / 2 + 1, u'#');
        EXPECT_EQ(pap_FormatPageNumberList(text.data(), bytes, page_, document_, nullptr, PAP_PAGE_LIST_COUNT), 1);
        return text.data();
    }

    HWND page_ = nullptr;
    DocumentSettings *document_ = nullptr;
    DeviceSettings *device_ = nullptr;
};

// The second argument is a count: Numbers(1, 3) gives "1,2,3".
std::u16string Numbers(int from, int count)
{
    std::u16string text;
    for (int i = 0; i < count; ++i) {
        if (i)
            text += u',';
        for (char c : std::to_string(from + i))
            text += (char16_t)c;
    }
    return text;
}

TEST_F(PageNumberList, TextsTakenAndRefused)
{
    struct Case {
        const char *why;
        std::u16string text;
        INT mode;
        INT answer;
        std::vector<DWORD> numbers;
    };
    // Entries may be empty, but a text of commas alone is refused although an empty text is
    // accepted. The length is judged apart from the value: "0000000001" is 1 and still refused,
    // and with at most nine digits, 999999999, an entry cannot overflow a DWORD.
    const Case cases[] = {
        {"empty text takes no numbers", u"", 1, PAP_LIST_ACCEPTED, {}},
        {"a list in its order", u"5,1,3", 1, PAP_LIST_ACCEPTED, {5, 1, 3}},
        {"empty entries give nothing", u",,2,,7,", 1, PAP_LIST_ACCEPTED, {2, 7}},
        {"commas only are no number", u",,,", 1, PAP_LIST_BAD_TEXT, {}},
        {"a letter", u"a", 1, PAP_LIST_BAD_TEXT, {}},
        {"a letter among numbers", u"1,2a,3", 1, PAP_LIST_BAD_TEXT, {}},
        {"a blank", u"1, 2", 1, PAP_LIST_BAD_TEXT, {}},
        {"a sign", u"-3", 1, PAP_LIST_BAD_TEXT, {}},
        {"twenty numbers", Numbers(1, 20), 1, PAP_LIST_ACCEPTED,
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {"the twenty-first number", Numbers(1, 21), 1, PAP_LIST_TOO_MANY, {}},
        {"ten digits even within the range", u"0000000001", 1, PAP_LIST_BAD_NUMBER, {}},
        {"nine digits above the range", u"100000000", 1, PAP_LIST_BAD_NUMBER, {}},
        {"zero is below the range", u"0", 1, PAP_LIST_BAD_NUMBER, {}},
        {"the range's ends", u"1,9999", 1, PAP_LIST_ACCEPTED, {1, 9999}},
        {"a duplicate in mode 1", u"3,3", 1, PAP_LIST_DUPLICATE, {}},
        {"a duplicate apart in mode 1", u"3,4,3", 1, PAP_LIST_DUPLICATE, {}},
        {"a duplicate in mode 0", u"3,3", 0, PAP_LIST_ACCEPTED, {3, 3}},
        {"a duplicate in mode 2", u"3,3", 2, PAP_LIST_ACCEPTED, {3, 3}},
    };
    for (const Case &c : cases) {
        std::vector<DWORD> numbers;
        // The reason is printed with both checks because all cases share this loop.
        EXPECT_EQ(Parse(c.text, c.mode, &numbers), c.answer) << c.why;
        EXPECT_EQ(numbers, c.numbers) << c.why;
    }
}

TEST_F(PageNumberList, RulesThatCannotBeHadFailTheList)
{
    DWORD values[PAP_PAGE_LIST_COUNT];
    PageListRules rules = Rules(1);
    rules.rangeKnown = 0;
    EXPECT_EQ(pap_ParsePageNumberText(u"4", &rules, values, PAP_PAGE_LIST_COUNT, nullptr), PAP_LIST_FAILED);
    // Without an entry there is nothing to compare with the range, so empty text is accepted even
    // though the range is unknown.
    EXPECT_EQ(pap_ParsePageNumberText(u"", &rules, values, PAP_PAGE_LIST_COUNT, nullptr), PAP_LIST_ACCEPTED);
    // Starts again from complete rules, so that the unknown mode is the only cause. The list fails
    // even with one number, where no duplicate is possible.
    rules = Rules(1);
    rules.modeKnown = 0;
    EXPECT_EQ(pap_ParsePageNumberText(u"4", &rules, values, PAP_PAGE_LIST_COUNT, nullptr), PAP_LIST_FAILED);
    // The null text is refused like unusable rules and not treated as empty. The null count in
    // these calls shows that a caller may leave it out.
    EXPECT_EQ(pap_ParsePageNumberText(nullptr, &rules, values, PAP_PAGE_LIST_COUNT, nullptr), PAP_LIST_FAILED);
    // Through a page: the sample model gives the list setting no range.
    const ControlRow row = {1632, 0, nullptr, PGE_KIND_EDIT, nullptr, nullptr, PGE_NONE, PGE_NONE, nullptr};
    MessageContext context = World().Context(page_, pgetest::kPage);
    EXPECT_EQ(pap_ParsePageNumberList(&context, &row, u"4", &kListEdit, values, PAP_PAGE_LIST_COUNT),
              PAP_LIST_FAILED);
    // The same page cannot supply a range, yet the answer is about the text: characters are
    // checked before the rules are needed.
    EXPECT_EQ(pap_ParsePageNumberList(&context, &row, u"x", &kListEdit, values, PAP_PAGE_LIST_COUNT),
              PAP_LIST_BAD_TEXT);
}

TEST_F(PageNumberList, StoredListsAsText)
{
    struct Case {
        std::vector<int> stored;
        std::u16string text;
    };
    // Zeros before the first number are skipped, and the first zero after it ends the list. 65535
    // shows that the settings are read as unsigned and that the parser's range plays no part here.
    const Case cases[] = {
        {{1, 3, 5}, u"1,3,5"},
        {{4, 0, 9}, u"4"},
        {{0, 5, 6}, u"5,6"},
        {{0, 0, 0}, u""},
        {{65535, 1}, u"65535,1"},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, Numbers(1, 20)},
    };
    for (const Case &c : cases) {
        Store(c.stored);
        EXPECT_EQ(Format(), c.text);
    }
}

TEST_F(PageNumberList, AListThatDoesNotFitEndsAtAWholeNumber)
{
    Store({123, 456, 789});
    // "123,456" takes seven characters and the terminator, exactly eight. With seven the second
    // number no longer fits whole, so it goes together with its comma; with three not even "123"
    // and its terminator fit.
    EXPECT_EQ(Format(2 * 8), u"123,456");
    EXPECT_EQ(Format(2 * 7), u"123");
    EXPECT_EQ(Format(2 * 3), u"");
    WCHAR none[1] = {u'#'};
    // One byte cannot hold a terminator, so the formatter reports failure and not an empty text.
    EXPECT_EQ(pap_FormatPageNumberList(none, 1, page_, document_, nullptr, PAP_PAGE_LIST_COUNT), 0);
}

// The parser drops the empty entries and closes the gaps. That matters for storing, since a 0
// between numbers would end the list for the formatter.
TEST_F(PageNumberList, AnAcceptedListFormatsBackToItsNumbers)
{
    std::vector<DWORD> numbers;
    ASSERT_EQ(Parse(u",12,,7,300,", 1, &numbers), PAP_LIST_ACCEPTED);
    std::vector<int> stored(numbers.begin(), numbers.end());
    Store(stored);
    EXPECT_EQ(Format(), u"12,7,300");
}

} // namespace
