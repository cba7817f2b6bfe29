// Labels with access keys: the mnemonic letter gets its "&" at the first
// letter of the label that equals it in either case, else the mnemonic string
// is appended; the extra text and the suffix follow, and the label never
// passes its buffer.
#include "uut_label.h"

#include "engine/tests/pge_sheet_testing.h"

namespace {

using namespace sheettest;

const std::map<UINT, std::string> kStrings = {
    {UUT_IDS_MNEMONIC_MARKER, "&"},
    {100, "Paper size"},
    {101, "Staple"},
    {102, std::string(200, 'x')},  // longer than a label text is taken
    {9000, "(&P)"},
    {9001, "(&K)"},
    {9002, "(&s)"},
    {9003, "no marker"},
    {9004, "&"},  // the marker without a letter after it
    {466, ":"},
    {477, "..."},
};

class UutLabel : public SheetFixture {
protected:
    std::string Label(INT stringId, INT mnemonic, INT suffix, const char *extra, DWORD *result)
    {
        WCHAR label[UUT_LABEL_CHARS + 8];
        for (WCHAR &c : label)
            c = u'#';
        std::u16string more = extra ? W(extra) : std::u16string();
        *result = uut_LoadSubstitutedString(utl_ResourceModule(), label, stringId, mnemonic, suffix,
                                            extra ? (LPCWSTR)more.c_str() : nullptr);
        for (int i = UUT_LABEL_CHARS; i < UUT_LABEL_CHARS + 8; ++i)
            EXPECT_EQ(label[i], u'#') << "written past the label buffer";
        return U8(label);
    }
};

TEST_F(UutLabel, TheMnemonicIsPlacedOrAppendedAndTheRestFollows)
{
    WriteResources(kStrings);
    struct Case {
        INT text, mnemonic, suffix;
        const char *extra;
        DWORD result;
        const char *label;
    };
    const Case cases[] = {
        {100, 9000, UUT_NO_STRING, nullptr, 1, "&Paper size"},
        {100, 9002, UUT_NO_STRING, nullptr, 1, "Paper &size"},  // lower-case letter, first match
        {101, 9000, 466, nullptr, 1, "Sta&ple:"},              // upper-case letter meets a lower-case one
        {100, 9001, 466, nullptr, 1, "Paper size(&K):"},       // no K: the mnemonic string follows
        {100, 9000, 477, " A4", 1, "&Paper size A4..."},       // extra text before the suffix
        {100, 9001, 466, " A4", 1, "Paper size A4(&K):"},
        {100, UUT_NO_STRING, 466, nullptr, 1, "Paper size:"},
        {100, UUT_NO_STRING, UUT_NO_STRING, nullptr, 1, "Paper size"},
        {100, 9003, UUT_NO_STRING, nullptr, 1, "Paper sizeno marker"},  // no marker: no letter
        {100, 9004, UUT_NO_STRING, nullptr, 1, "Paper size&"},          // marker at the end
        {100, 9999, 9998, nullptr, 1, "Paper size"},                    // missing strings add nothing
        {102, 9001, 466, nullptr, 1, nullptr},                          // checked below
        {UUT_NO_STRING, 9000, 466, nullptr, 0, ""},
        {9999, 9000, 466, nullptr, 0, ""},  // a label string the module lacks
    };
    for (const Case &c : cases) {
        DWORD result = 7;
        std::string label = Label(c.text, c.mnemonic, c.suffix, c.extra, &result);
        EXPECT_EQ(result, c.result) << c.text << "/" << c.mnemonic;
        if (c.label) {
            EXPECT_EQ(label, c.label) << c.text << "/" << c.mnemonic;
        }
    }
    DWORD result = 0;
    EXPECT_EQ(Label(102, 9001, 466, nullptr, &result), std::string(128, 'x') + "(&K):");
    // An extra text too long for the buffer is cut, the buffer ends with its zero.
    std::string extra(400, 'e');
    std::string cut = Label(100, 9001, 466, extra.c_str(), &result);
    EXPECT_EQ(result, 1u);
    EXPECT_EQ(cut.size(), (size_t)UUT_LABEL_CHARS - 1);
    EXPECT_EQ(cut.substr(0, 10), "Paper size");
    EXPECT_EQ(uut_LoadSubstitutedString(utl_ResourceModule(), nullptr, 100, 9000, 466, nullptr), 0u);
}

TEST_F(UutLabel, WithoutTheMarkerStringTheMnemonicIsAppended)
{
    std::map<UINT, std::string> strings = kStrings;
    strings.erase(UUT_IDS_MNEMONIC_MARKER);
    WriteResources(strings);
    DWORD result = 0;
    EXPECT_EQ(Label(100, 9000, 466, nullptr, &result), "Paper size(&P):");
    EXPECT_EQ(result, 1u);
}

TEST_F(UutLabel, ItemLabelsTakeTheModelsDisplayName)
{
    WriteResources(kStrings);
    MbdModel m = BaseModel();
    AddFeature(m, ITEM_DM_DUPLEX, "Two-sided printing");
    OpenModel(m);
    struct Case {
        WORD item;
        INT mnemonic, suffix;
        DWORD result;
        const char *label;
    };
    const Case cases[] = {
        {ITEM_DM_DUPLEX, 9001, 466, 1, "Two-sided printing(&K):"},
        {ITEM_DM_DUPLEX, 9000, UUT_NO_STRING, 1, "Two-sided &printing"},
        {ITEM_DM_COLLATE, 9000, 466, 0, ""},  // the model names no such feature
    };
    RunInDialog([&](HWND page) {
        for (const Case &c : cases) {
            WCHAR label[UUT_LABEL_CHARS];
            EXPECT_EQ(uut_BuildItemLabel(page, label, c.item, c.mnemonic, c.suffix, nullptr), c.result) << c.item;
            EXPECT_EQ(U8(label), c.label) << c.item;
        }
        WCHAR label[UUT_LABEL_CHARS];
        EXPECT_EQ(uut_BuildItemLabel(nullptr, label, ITEM_DM_DUPLEX, 9000, 466, nullptr), 0u)
            << "a window without a session has no model";
    });
}

}  // namespace
