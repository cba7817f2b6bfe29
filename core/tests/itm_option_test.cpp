// Option lists: lists of every control kind built from a model and freed with
// nothing left (memory and GDI objects), icons and palettes of the model's
// images, paper labels with their sizes, accessors and preset colours.
#include "itm_option.h"

#include "ddd_testing.h"
#include "driver_install.h"
#include "plt/gdi.h"
#include "utl.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace dddtest;
using brtest::W;

// Builds option lists from a small model and checks their texts, values, icons and palettes, and
// that freeing a list gives back what it took. The helpers assemble features, options and icon
// images in memory, OptionModel joins them by number, and SetUp writes the model, opens a session
// on it and fills one user paper. Build then asks for the list of one item. The leak checks build
// and free one list first, so that what the session keeps is already counted in the baseline.
MbdOption Choice(const std::string &name, const MbdValue &value, WORD iconId = 0)
{
    MbdOption o;
    o.name = mbd_Text(name);
    o.value = value;
    o.iconId = iconId;
    return o;
}

// The order of the option numbers is the order of the choices in the finished list, and the
// control kind comes back as the list's kind.
MbdFeature Feature(const std::string &name, BYTE kind, std::vector<WORD> options)
{
    MbdFeature f;
    f.name = mbd_Text(name);
    f.controlKind = kind;
    f.optionIds = options;
    return f;
}

// Lowest byte first, as a DIB header stores its numbers: 40 becomes 28 00 00 00 in hex.
void Put32(MbdBytes &b, DWORD v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((BYTE)(v >> (8 * i)));
}

// A 32 x rows icon image at a depth: header (height doubled), colour table,
// pixel rows (row r from the bottom filled with r), then mask rows of 0x0F.
MbdBytes IconImage(int bits, int rows, size_t cut = 0)
{
    MbdBytes b;
    Put32(b, 40);
    Put32(b, 32);
    // The height counts the colour rows and the mask rows together, so 32 rows are stored as 64.
    Put32(b, (DWORD)(rows * 2));
    b.push_back(1), b.push_back(0);
    b.push_back((BYTE)bits), b.push_back(0);
    // Six zero fields complete the 40 bytes, 16 being written already. Zero means uncompressed
    // and, for the colour count, a full table, which is why the next loop writes 2 to the power of
    // bits entries.
    for (int i = 0; i < 6; ++i)
        Put32(b, 0);
    for (int c = 0; c < (1 << bits); ++c)
        Put32(b, (DWORD)c * 0x010203u);
    // Rows are padded to four bytes: 32 pixels take 16 bytes at 4 bits, 32 at 8 bits and 4 at 1
    // bit. A mask row has one bit per pixel and so takes 4.
    size_t row = (32 * (size_t)bits + 31) / 32 * 4;
    for (int r = 0; r < rows; ++r)
        b.insert(b.end(), row, (BYTE)r);
    b.insert(b.end(), 4 * (size_t)rows, 0x0F);
    // The cut comes off the end, so it shortens the mask and leaves header, colours and pixels
    // whole.
    b.resize(b.size() - cut);
    return b;
}

MbdModel OptionModel()
{
    MbdModel m = BaseModel();
    // This number returns as the upper end of the copies range in ChoicesMadeAtRunTime.
    mbd_SetNumber(m.main, 4, 250);  // most copies
    MbdIcon icon;
    // Icon 1 has 4 bits and yields no palette; icon 2 has 8 bits and yields one. The paper list
    // uses both.
    icon.picture = IconImage(4, 32);
    mbd_Add(m, DDD_T_ICON, 1, icon);
    icon.picture = IconImage(8, 32);
    mbd_Add(m, DDD_T_ICON, 2, icon);
    // A feature is found by the number of the item it serves: 8 is the paper size, 14 the
    // resolution pair.
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 8, Feature("Paper size", 2, {101, 102, 103}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 101, Choice("A4", mbd_Short(9), 1));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 102, Choice("Letter", mbd_Short(1), 2));
    // 262 is a user paper, so its list text is made from the name and size stored in the document
    // settings and "Custom" is not shown.
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 103, Choice("Custom", mbd_Short(262)));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 263, Feature("Copies", 4, {111, 112, 113}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 111, Choice("", mbd_Short(1)));
    // A range is three choices: lowest, highest and step, here 1, 999 and 1.
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 112, Choice("", mbd_Short(999)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 113, Choice("", mbd_Short(1)));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 13, Feature("Source", 3, {121}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 121, Choice("Auto", mbd_Short(15)));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 14, Feature("Names", 6, {131, 132, 133}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 131, Choice("first", mbd_StringValue(mbd_Text("aa"))));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 132, Choice("last", mbd_StringValue(mbd_Text("zz"))));
    // This value is there to be left out: the list must give the third choice of kind 6 a null
    // value.
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 133, Choice("step", mbd_StringValue(mbd_Text("b"))));
    mbd_Add(m, DDD_T_DEVICE_FEATURE, 4103, Feature("Duplex unit", 1, {141, 142}));
    mbd_Add(m, DDD_T_DEVICE_OPTION, 141, Choice("Installed", mbd_Flag(true)));
    mbd_Add(m, DDD_T_DEVICE_OPTION, 142, Choice("Not installed", mbd_Flag(false)));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 16, Feature("Broken icon", 2, {151}));
    icon.picture = IconImage(4, 32, 1);  // one byte short of its mask
    // The picture is refused only when a list needs it, so the other lists of this model still
    // build.
    mbd_Add(m, DDD_T_ICON, 3, icon);
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 151, Choice("x", mbd_Short(1), 3));
    return m;
}

class ItmOption : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        ASSERT_TRUE(brtest::InstallDriverFile("brennamod.dll", "brennamod.dll"));
        WCHAR path[MAX_PATH + 1];
        ASSERT_EQ(itm_CopyResourceModulePath(path, MAX_PATH + 1), 1);
        // The file must bear the name the code will look for, so the part after the last backslash
        // of the reported path is used.
        std::string name = brtest::U8(path);
        ASSERT_TRUE(brtest::InstallDriverFile("brennares.zrs", name.substr(name.rfind('\\') + 1)));
        // The settings library is loaded after its file is installed and before the first item is
        // written below.
        itm_LoadSettingsLibrary((HMODULE)(ULONG_PTR)0x10);
        doc_ = std::make_unique<DocumentSettings>();
        dev_ = std::make_unique<DeviceSettings>();
        memset(doc_.get(), 0, sizeof(DocumentSettings));
        memset(dev_.get(), 0, sizeof(DeviceSettings));
        Write(OptionModel());
        session_ = ddd_OpenSessionForPath(WinPath("model.ddd").c_str());
        ASSERT_NE(session_, nullptr);
        itm_SetTypedValue(doc_.get(), dev_.get(), ITEM_USER_PAPER_WIDTH, ITEM_TYPE_WORD, 2100);
        itm_SetTypedValue(doc_.get(), dev_.get(), ITEM_USER_PAPER_HEIGHT, ITEM_TYPE_WORD, 2970);
        ValueSlot slot{};
        // The length 10 counts bytes: four letters and the NUL, two bytes each.
        slot.pointer = (void *)u"Mine";
        itm_SetValue(ITEM_USER_PAPER_NAME, doc_.get(), dev_.get(), ITEM_TYPE_STRING, 10, &slot);
        texts_ = utl_GetResourceModule();
        ASSERT_NE(texts_, nullptr);
    }
    void TearDown() override
    {
        if (session_)
            ddd_CloseSession(session_);
        // Loads are counted, so unloading repeats until no reference is left and the next test
        // starts without the library.
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        ModelFixture::TearDown();
    }
    // Passes a count of 0 and no names, so the font lists, which need both, are built by calling
    // itm_BuildOptionList directly.
    OptionList *Build(WORD item, const INT units[2] = kMetric)
    {
        return itm_BuildOptionList(nullptr, session_, item, texts_, 0, nullptr, doc_.get(), dev_.get(), units);
    }
    // The first number chooses inches when 1 and millimetres when 0; the second asks for one
    // decimal instead of two in inches.
    static constexpr INT kMetric[2] = {0, 0};

    ModelSession *session_ = nullptr;
    HMODULE texts_ = nullptr;
    std::unique_ptr<DocumentSettings> doc_;
    std::unique_ptr<DeviceSettings> dev_;
};

TEST_F(ItmOption, EveryControlKindBuiltAndFreedWithNothingLeft)
{
    // The first build lets the session load what it keeps.
    itm_FreeOptionList(Build(ITEM_DM_PAPER_SIZE));
    size_t blocks = plt_LiveBlocks(PLT_MEM_GLOBAL), objects = plt_GdiObjectCount(0);
    struct Case {
        WORD item;
        WORD kind;
        INT count;
        const char16_t *label;
        const char16_t *firstText;
    } cases[] = {
        {ITEM_DM_PAPER_SIZE, 2, 3, u"Paper size", u"A4"},
        {ITEM_SCALING, 4, 3, u"Copies", u""},
        {ITEM_DM_DEFAULT_SOURCE, 3, 1, u"Source", u"Auto"},
        {ITEM_DM_RESOLUTION_PAIR, 6, 3, u"Names", u"first"},
        {ITEM_DUPLEX_UNIT_INSTALLED, 1, 2, u"Duplex unit", u"Installed"},
    };
    for (const Case &c : cases) {
        OptionList *list = Build(c.item);
        ASSERT_NE(list, nullptr) << c.item;
        EXPECT_EQ(itm_GetOptionListKind(list), c.kind) << c.item;
        EXPECT_EQ(itm_GetOptionListCount(list), c.count) << c.item;
        EXPECT_EQ(std::u16string(itm_GetOptionListName(list)), c.label);
        EXPECT_EQ(std::u16string(itm_GetOptionText(list, 0)), c.firstText) << c.item;
        // Positions run from 0 to count - 1; one past the end and -1 both give null.
        EXPECT_EQ(itm_GetOptionAt(list, c.count), nullptr);
        EXPECT_EQ(itm_GetOptionAt(list, -1), nullptr);
        EXPECT_NE(itm_GetOptionAt(list, c.count - 1), nullptr);
        if (c.item == ITEM_SCALING) {
            EXPECT_EQ((SHORT)itm_GetOptionAt(list, 1)->value.raw, 999);
        }
        if (c.item == 14) {
            EXPECT_EQ(std::u16string((const WCHAR *)itm_GetOptionAt(list, 1)->value.pointer), u"zz");
            EXPECT_EQ(itm_GetOptionAt(list, 2)->value.pointer, nullptr) << "the third choice of kind 6 has no value";
        }
        if (c.item == 8) {
            // Three choices but two icons, as the user paper has none, and one palette, from the
            // 8-bit icon.
            EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_ICON), 2u);
            EXPECT_EQ(plt_GdiObjectCount(PLT_GDI_PALETTE), 1u);
            EXPECT_NE(itm_GetOptionIcon(list, 0), nullptr);
            EXPECT_EQ(itm_GetOptionPalette(list, 0), nullptr);
            EXPECT_NE(itm_GetOptionPalette(list, 1), nullptr);
            EXPECT_EQ(itm_GetOptionIcon(list, 2), nullptr);
            // 2100 by 2970 tenths of a millimetre, shown in whole millimetres.
            EXPECT_EQ(std::u16string(itm_GetOptionText(list, 2)), u"Mine 210 x 297 mm");
            // The bare paper name finds the choice although its label also carries the size; text
            // running past the label finds nothing.
            EXPECT_EQ(itm_FindOptionByText(list, TEXT("Mine")), itm_GetOptionAt(list, 2));
            EXPECT_EQ(itm_FindOptionByText(list, TEXT("Mine 210 x 297 mm!")), nullptr);
        }
        EXPECT_EQ(itm_FreeOptionList(list), 1);
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), blocks) << c.item;
        EXPECT_EQ(plt_GdiObjectCount(0), objects) << c.item;
    }
    // A damaged icon fails the whole list and leaves nothing behind.
    EXPECT_EQ(Build(ITEM_DM_DUPLEX), nullptr);
    EXPECT_EQ(Build(ITEM_DM_ORIENTATION), nullptr) << "no feature in the model";
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), blocks);
    EXPECT_EQ(plt_GdiObjectCount(0), objects);
}

TEST_F(ItmOption, StampListReceivesTheStoredNames)
{
    // The names come in a block separate from the list, so freeing the list does not free them and
    // the test must do both.
    OptionAux aux = {0, nullptr};
    const ItemBehaviour *entry = nullptr;
    OptionList *list =
        itm_NewOptionList(nullptr, session_, ITEM_STAMP_CHOICE, texts_, 0, doc_.get(), dev_.get(), &entry, &aux);
    ASSERT_NE(aux.names, nullptr);
    EXPECT_GT(aux.count, 0);
    // The names follow one another, each with its NUL, and end with a NUL.
    const WCHAR *p = aux.names;
    // Each step skips a name and its NUL; after the last one, p must stand on the closing NUL.
    for (WORD i = 0; i < aux.count; ++i) {
        EXPECT_GT(lstrlenW(p), 0) << i;
        p += lstrlenW(p) + 1;
    }
    EXPECT_EQ(*p, 0);
    itm_FreeOptionList(list);
    GlobalFree(aux.names);
}

TEST_F(ItmOption, ChoicesMadeAtRunTime)
{
    itm_FreeOptionList(Build(ITEM_DM_PAPER_SIZE));
    size_t blocks = plt_LiveBlocks(PLT_MEM_GLOBAL);

    // Copies: a range from 1 to the model's maximum in steps of 1.
    OptionList *list = Build(ITEM_DM_COPIES);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(itm_GetOptionListKind(list), ITM_CONTROL_RANGE);
    ASSERT_EQ(itm_GetOptionListCount(list), 3);
    EXPECT_EQ(list->valueType, ITEM_TYPE_SHORT);
    // No feature in the model describes this item: 250 is the model's copies limit, and the three
    // choices carry no text at all.
    const SHORT range[3] = {1, 250, 1};
    for (INT i = 0; i < 3; ++i) {
        EXPECT_EQ((SHORT)itm_GetOptionAt(list, i)->value.raw, range[i]) << i;
        EXPECT_EQ(itm_GetOptionText(list, i), nullptr) << i;
    }
    EXPECT_EQ(itm_FreeOptionList(list), 1);

    // The stamp list: "no stamp" first with an empty value, then each stored stamp by name.
    std::vector<std::u16string> stored;
    {
        OptionAux aux = {0, nullptr};
        const ItemBehaviour *entry = nullptr;
        OptionList *described =
            itm_NewOptionList(nullptr, session_, ITEM_STAMP_CHOICE, texts_, 0, doc_.get(), dev_.get(), &entry, &aux);
        ASSERT_NE(described, nullptr);
        // One more than the stored names, for the "None" choice put in front.
        EXPECT_EQ(itm_GetOptionListCount(described), aux.count + 1);
        for (const WCHAR *p = aux.names; p && *p; p += lstrlenW(p) + 1)
            stored.push_back(p);
        itm_FreeOptionList(described);
        GlobalFree(aux.names);
    }
    ASSERT_GE(stored.size(), 2u);
    // The names are copied before their block is freed, so the list built next can be compared
    // with them.
    EXPECT_EQ(stored[0], u"Confidential");
    list = Build(ITEM_STAMP_CHOICE);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(itm_GetOptionListKind(list), ITM_CONTROL_LIST);
    ASSERT_EQ(itm_GetOptionListCount(list), (INT)stored.size() + 1);
    EXPECT_EQ(list->valueType, ITEM_TYPE_STRING);
    EXPECT_EQ(std::u16string(itm_GetOptionText(list, 0)), u"None");
    EXPECT_EQ(std::u16string((const WCHAR *)itm_GetOptionAt(list, 0)->value.pointer), u"");
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_EQ(std::u16string(itm_GetOptionText(list, (INT)i + 1)), stored[i]);
        const WCHAR *value = (const WCHAR *)itm_GetOptionAt(list, (INT)i + 1)->value.pointer;
        EXPECT_EQ(std::u16string(value), stored[i]);
        EXPECT_NE(value, itm_GetOptionText(list, (INT)i + 1)) << "value and text are copies of their own";
    }
    EXPECT_EQ(itm_FreeOptionList(list), 1);

    // The font lists take the caller's count and names; a count of 0 or a missing name gives no list.
    WCHAR arial[] = u"Arial", courier[] = u"Courier New";
    // The null third entry is the missing name: a count of 3 reaches it and gets no list, a count
    // of 2 stops before it.
    WCHAR *fonts[] = {arial, courier, nullptr};
    struct Case {
        WORD item, hint;
        INT count;  // -1: no list
    } cases[] = {{ITEM_STAMP_FACE_NAME, 2, 2},  {ITEM_ANNOTATION_FACE_NAME, 2, 2},  {ITEM_STAMP_FACE_NAME, 1, 1},
                 {ITEM_STAMP_FACE_NAME, 0, -1}, {ITEM_ANNOTATION_FACE_NAME, 0, -1}, {ITEM_STAMP_FACE_NAME, 3, -1},
                 {ITEM_ANNOTATION_FONT, 2, -1}};
    // The count limits how many names are used: 1 gives a list with Arial alone.
    for (const Case &c : cases) {
        list = itm_BuildOptionList(nullptr, session_, c.item, texts_, c.hint, fonts, doc_.get(), dev_.get(), kMetric);
        if (c.count < 0) {
            EXPECT_EQ(list, nullptr) << c.item << " " << c.hint;
            continue;
        }
        ASSERT_NE(list, nullptr) << c.item << " " << c.hint;
        ASSERT_EQ(itm_GetOptionListCount(list), c.count);
        for (INT i = 0; i < c.count; ++i) {
            EXPECT_EQ(std::u16string(itm_GetOptionText(list, i)), fonts[i]);
            EXPECT_EQ(std::u16string((const WCHAR *)itm_GetOptionAt(list, i)->value.pointer), fonts[i]);
        }
        EXPECT_EQ(itm_FreeOptionList(list), 1);
    }
    EXPECT_EQ(itm_BuildOptionList(nullptr, session_, ITEM_STAMP_FACE_NAME, texts_, 2, nullptr, doc_.get(), dev_.get(),
                                  kMetric),
              nullptr);
    // Items whose behaviour makes no choices have no list.
    EXPECT_EQ(Build(ITEM_DM_DEVICE_NAME), nullptr);
    EXPECT_EQ(Build(ITEM_DM_FORM_NAME), nullptr);
    // One comparison covers the whole test, including the builds that returned no list and so had
    // to free what they had begun.
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), blocks);
}

TEST_F(ItmOption, IconImagesTopDownWithTheirMask)
{
    MbdBytes image = IconImage(4, 32);
    HICON icon = nullptr;
    // Begins as a non-null value, so the null checked below shows that the call writes the palette
    // even for an image without one.
    HPALETTE palette = (HPALETTE)1;
    ASSERT_EQ(itm_CreateIconFromDib(nullptr, (const BITMAPINFO *)image.data(), (DWORD)image.size(), &icon, &palette),
              1);
    EXPECT_EQ(palette, nullptr);
    int w = 0, h = 0, bits = 0;
    const BYTE *andBits = nullptr, *xorBits = nullptr;
    ASSERT_TRUE(plt_GetIconInfo(icon, &w, &h, &bits, &andBits, &xorBits));
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 32);
    // Stored rows run bottom up and are filled with their own number, so 31 in the first byte
    // means that the top row now comes first.
    EXPECT_EQ(xorBits[0], 31);
    EXPECT_EQ(andBits[0], 0x0F);
    DestroyIcon(icon);
    // Refused are 33 rows, a mask one byte short and a depth of 2 bits; 16 rows at 8 bits and 32
    // rows at 1 bit pass.
    struct Case {
        int bits, rows;
        size_t cut;
        INT answer;
    } cases[] = {{4, 33, 0, 0}, {4, 32, 1, 0}, {8, 16, 0, 1}, {2, 32, 0, 0}, {1, 32, 0, 1}};
    for (const Case &c : cases) {
        // The 2-bit case is a 1-bit image with its header changed: byte 14 is the low byte of the
        // bit count, after three 4-byte fields and the 2-byte plane count.
        MbdBytes b = c.bits == 2 ? IconImage(1, c.rows) : IconImage(c.bits, c.rows, c.cut);
        if (c.bits == 2)
            b[14] = 2;
        icon = nullptr;
        EXPECT_EQ(itm_CreateIconFromDib(nullptr, (const BITMAPINFO *)b.data(), (DWORD)b.size(), &icon, &palette),
                  c.answer)
            << c.bits << " " << c.rows;
        if (icon)
            DestroyIcon(icon);
        // Unlike icon, palette is not reset between rounds, so it is deleted only after a success;
        // after a refusal it could still hold a handle already deleted.
        if (c.answer && palette)
            DeleteObject(palette);
    }
    EXPECT_EQ(itm_CreateIconFromDib(nullptr, nullptr, 100, &icon, &palette), 0);
    EXPECT_EQ(plt_GdiObjectCount(0), 0u);
}

TEST_F(ItmOption, PaperSizeTextsAndPresetColours)
{
    WCHAR name[] = {'A', '4', 0};
    PaperInfo paper = {9, 2159, 2794, name};
    // 2159 by 2794 is Letter. Millimetres are cut, not rounded: 215.9 becomes 215. For inches,
    // 2159 / 254 gives 8.5 and 2794 / 254 gives 11.
    struct Case {
        INT inch, oneDecimal;
        const char16_t *text;
    } cases[] = {{0, 0, u"A4 215 x 279 mm"}, {1, 1, u"A4 8.5 x 11.0 in"}, {1, 0, u"A4 8.50 x 11.00 in"}};
    for (const Case &c : cases) {
        INT units[2] = {c.inch, c.oneDecimal};
        WCHAR *text = itm_FormatPaperSizeText(texts_, doc_.get(), dev_.get(), &paper, units);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(std::u16string(text), c.text);
        GlobalFree(text);
    }
    EXPECT_EQ(itm_FormatPaperSizeText(nullptr, doc_.get(), dev_.get(), &paper, kMetric), nullptr);
    EXPECT_EQ(itm_FormatPaperSizeText(texts_, doc_.get(), dev_.get(), nullptr, kMetric), nullptr);

    // With index -1 the key chooses the colour: 1 and 7 work, 0 and 8 do not. Otherwise the index
    // chooses: 3 works with key 0, while 7 and -2 are refused.
    struct Colour {
        WORD key;
        INT index;
        INT answer;
        COLORREF colour;
    } colours[] = {{8, -1, 0, 0}, {0, 3, 1, 0x658963}, {1, -1, 1, 0x0033FF}, {7, -1, 1, 0x000000},
                   {0, -1, 0, 0}, {0, 7, 0, 0},        {0, -2, 0, 0}};
    for (const Colour &c : colours) {
        COLORREF out = 0xDEAD;
        EXPECT_EQ(itm_GetPresetColor(c.key, &out, c.index), c.answer) << c.key << " " << c.index;
        if (c.answer) {
            EXPECT_EQ(out, c.colour);
        }
    }
    // A null list counts -1, which keeps it apart from an empty one; the other calls answer 0 or
    // null.
    EXPECT_EQ(itm_GetOptionListCount(nullptr), -1);
    EXPECT_EQ(itm_GetOptionListKind(nullptr), 0);
    EXPECT_EQ(itm_SetOptionListKind(nullptr, 2), 0);
    EXPECT_EQ(itm_GetOptionText(nullptr, 0), nullptr);
    EXPECT_EQ(itm_FreeOptionList(nullptr), 0);
}

} // namespace
