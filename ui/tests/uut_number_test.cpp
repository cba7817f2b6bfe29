// Decimal integers as the edit fields read them, and fixed-point and plain
// number texts as they show them.
#include "uut.h"

#include "root_fixture.h"
#include "utf16.h"

#include <string>

namespace {

class UutNumber : public brtest::RootFixture {};

TEST_F(UutNumber, DecimalIntegersAndTheirLimits)
{
    // Plain and "+" texts reach 4294967295, but "-" texts stop at -2147483648, the lowest INT.
    // Values above 2147483647 wrap into the negative range: "3000000000" comes back as 3000000000
    // - 4294967296 = -1294967296, so a caller can't tell it from a negative entry by the value
    // alone.
    struct Case {
        const char *text;
        INT answer;
        // Compared only when answer is 1; the zeros in the refused rows are fillers and say
        // nothing about what the call leaves in the value.
        INT value;
    } cases[] = {
        {"0", 1, 0},
        {"42", 1, 42},
        {"+42", 1, 42},
        {"-42", 1, -42},
        {"2147483647", 1, 2147483647},
        {"-2147483648", 1, (INT)0x80000000u},
        {"4294967295", 1, -1},            // kept as its 32-bit pattern
        {"+4294967295", 1, -1},
        {"3000000000", 1, (INT)3000000000u},
        {"0000000001", 1, 1},
        {"4294967296", 0, 0},
        {"+9999999999", 0, 0},
        {"-2147483649", 0, 0},
        {"-4294967295", 0, 0},
        {"12345678901", 0, 0},            // eleven digits
        {"12a", 0, 0},
        {"", 0, 0},
        {"-", 0, 0},
        {"+", 0, 0},
        {"--1", 0, 0},
        {"+-1", 0, 0},
        {" 1", 0, 0},
        {"1 ", 0, 0},
        {"1.5", 0, 0},
    };
    for (const Case &c : cases) {
        INT value = 0;
        EXPECT_EQ(uut_ParseDecimalInt(c.text, &value), c.answer) << '"' << c.text << '"';
        if (c.answer) {
            EXPECT_EQ(value, c.value) << '"' << c.text << '"';
        }
    }
    INT value = 0;
    EXPECT_EQ(uut_ParseDecimalInt(nullptr, &value), 0);
    EXPECT_EQ(uut_ParseDecimalInt("1", nullptr), 0);
}

TEST_F(UutNumber, FixedPointTexts)
{
    struct Case {
        // The value is an integer scaled by ten to this power, so 105 with 2 decimals is 1.05.
        // Accepted rows run from 0 to 3; -1 and 10 are refused.
        INT decimals;
        // Nonzero reads the value as signed, and 0 reads the same 32 bits as unsigned. That is why
        // -1 with 2 decimals gives 4294967295 and so "42949672.95".
        INT sign;
        // UUT_EDIT_NO_BLANK drops the fraction only when all its digits are zero: 300 becomes "3",
        // while 305 stays "3.05".
        DWORD flags;
        INT value;
        const char *text;  // null: refused
    } cases[] = {
        {2, 0, UUT_EDIT_FIXED_POINT, 105, "1.05"},
        {2, 0, UUT_EDIT_FIXED_POINT, 7, "0.07"},
        {2, 0, UUT_EDIT_FIXED_POINT, 300, "3.00"},
        {2, 0, UUT_EDIT_FIXED_POINT | UUT_EDIT_NO_BLANK, 300, "3"},
        {2, 0, UUT_EDIT_FIXED_POINT | UUT_EDIT_NO_BLANK, 305, "3.05"},
        {1, 0, UUT_EDIT_FIXED_POINT, 19, "1.9"},
        {1, 1, UUT_EDIT_FIXED_POINT, -19, "-1.9"},
        {2, 1, UUT_EDIT_FIXED_POINT, -5, "-0.05"},
        {2, 1, UUT_EDIT_FIXED_POINT, 5, "0.05"},
        {2, 1, UUT_EDIT_FIXED_POINT, (INT)0x80000000u, "-21474836.48"},
        {2, 0, UUT_EDIT_FIXED_POINT, -1, "42949672.95"},  // no sign: the value's 32-bit pattern
        {3, 0, UUT_EDIT_FIXED_POINT, 1000, "1.000"},
        {0, 0, UUT_EDIT_FIXED_POINT, 12, "12"},
        {2, 0, 0, 105, nullptr},  // without the fixed-point flag
        {10, 0, UUT_EDIT_FIXED_POINT, 1, nullptr},
        {-1, 0, UUT_EDIT_FIXED_POINT, 1, nullptr},
    };
    for (const Case &c : cases) {
        // A non-null start value shows that a refusal itself sets the pointer to null.
        WCHAR *text = reinterpret_cast<WCHAR *>(1);
        INT answer = uut_FormatFixedPoint(&text, c.decimals, c.sign, c.flags, c.value);
        EXPECT_EQ(answer, c.text ? 1 : 0) << c.value << " with " << c.decimals;
        if (c.text) {
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(brtest::U8(text), c.text) << c.value << " with " << c.decimals;
            // The caller owns the text and releases it with GlobalFree.
            GlobalFree(text);
        } else {
            EXPECT_EQ(text, nullptr);
        }
    }
    EXPECT_EQ(uut_FormatFixedPoint(nullptr, 2, 0, UUT_EDIT_FIXED_POINT, 1), 0);
}

TEST_F(UutNumber, ItemValuesByDecimalsAndType)
{
    struct Case {
        INT decimals;
        WORD type;
        INT value;
        const char *text;
    } cases[] = {
        {0, ITEM_TYPE_SHORT, -12, "-12"},  {0, ITEM_TYPE_LONG, 123456, "123456"}, {0, ITEM_TYPE_BYTE, 7, "7"},
        {2, ITEM_TYPE_LONG, 2101, "21.01"}, {1, ITEM_TYPE_SHORT, 19, "1.9"},      {1, ITEM_TYPE_SHORT, -19, "-1.9"},
    };
    for (const Case &c : cases) {
        ValueSlot slot = {};
        // The slot is filled under the same type that the formatter gets below, since the type
        // decides how the slot is read.
        itm_PutValue(c.type, &slot, &c.value);
        WCHAR *text = nullptr;
        ASSERT_EQ(uut_FormatItemValue(&text, c.decimals, 1, c.type, &slot), 1) << c.text;
        EXPECT_EQ(brtest::U8(text), c.text);
        GlobalFree(text);
    }
    WCHAR *text = nullptr;
    INT v = 1;
    // The refusal comes from the type, as the slot pointer is valid here; the last call keeps a
    // good type and drops the slot instead.
    EXPECT_EQ(uut_FormatItemValue(&text, 0, 1, ITEM_TYPE_LOGFONT, &v), 0) << "a type without a number text";
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(uut_FormatItemValue(&text, 0, 1, ITEM_TYPE_LONG, nullptr), 0);
}

} // namespace
