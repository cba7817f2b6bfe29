// Font families of the desktop with the model's font names, the lookup of a
// face in a font table, the installed face that stands for a model font, and
// the stamp font with its fallbacks.
#include "controls/ctl_helpers.h"

#include "engine/tests/pge_sheet_testing.h"
#include "plt/fonts.h"

namespace {

using namespace sheettest;

// The A name stands for the A alias and the B name for the B alias; a name that equals neither
// goes to the default face. The expected faces and the font tables of the tests below repeat these
// strings, so a change here has to be made there too.
const std::map<UINT, std::string> kFontStrings = {
    {CTL_IDS_FONT_NAME_A, "Brenna Sans"},  {CTL_IDS_FONT_NAME_B, "Brenna Mono"},
    {CTL_IDS_FONT_ALIAS_A, "DejaVu Sans"}, {CTL_IDS_FONT_ALIAS_B, "DejaVu Sans Mono"},
    {CTL_IDS_DEFAULT_FACE, "DejaVu Serif"},
};

// A device font record of the model; its metrics give the character set and
// the pitch and family.
void AddFont(MbdModel &m, WORD id, const std::string &name, const std::string &family = "", BYTE charSet = 0,
             BYTE pitch = 0)
{
    MbdFont f;
    f.name = mbd_Text(name);
    // An empty family repeats the name. A record like that gives no alias of its own, and the
    // stamp font test then expects the mapped face: Brenna Sans is found as DejaVu Sans, while
    // Brenna Mono with the family Courier New is found as Courier New.
    f.familyName = family.empty() ? mbd_Text(name) : mbd_Text(family);
    f.metrics = MbdBytes(40, 0);
    f.metrics[25] = charSet;
    f.metrics[30] = pitch;
    mbd_Add(m, DDD_T_FONT, id, f);
}

class CtlFonts : public SheetFixture {
protected:
    void SetUp() override
    {
        SheetFixture::SetUp();
        // A fixed font list keeps the results independent of the machine. Alpha Sans has two faces
        // but must be listed as one family, and the raster and device entries must not be listed
        // at all.
        ASSERT_TRUE(plt_SetFontList("Alpha Sans|Alpha Sans|Regular|truetype\n"
                                    "Alpha Sans|Alpha Sans Bold|Bold|truetype\n"
                                    "Bitmap Face|Bitmap Face|Regular|raster\n"
                                    "Printer Face|Printer Face|Regular|device\n"
                                    "Zeta Serif|Zeta Serif|Regular|truetype\n"));
    }
    // Collects the names by following the nodes from first, and checks on the way that the font of
    // each node carries the node's own name and a width of 0. The list must not be null.
    std::vector<std::string> Families(const FontFamilyList *list)
    {
        std::vector<std::string> names;
        for (const FontFamilyNode *node = list->first; node; node = node->next) {
            names.push_back(U8(node->faceName));
            EXPECT_EQ(U8(node->font->lfFaceName), names.back());
            EXPECT_EQ(node->font->lfWidth, 0);
        }
        return names;
    }
    std::vector<std::string> ModelNames(const FontFamilyList *list)
    {
        std::vector<std::string> names;
        for (INT i = 0; i < list->modelSlots; ++i) {
            // The names lie in one block of equal slots, so slot i starts i times
            // CTL_FONT_NAME_CHARS characters in. A record that was left out as a repeat leaves a
            // slot empty, which is why empty slots are passed over instead of ending the walk.
            const WCHAR *slot = list->modelNames + (size_t)i * CTL_FONT_NAME_CHARS;
            if (slot[0])
                names.push_back(U8(slot));
        }
        return names;
    }
};

TEST_F(CtlFonts, TrueTypeFamiliesInOrderThenTheModelsNamesWithoutRepeatsInARow)
{
    struct Case {
        std::vector<std::string> records;
        std::vector<std::string> stored;
    };
    const Case cases[] = {
        {{}, {}},
        {{"Brenna Sans"}, {"Brenna Sans"}},
        {{"A", "A", "B", "A", "C", "C"}, {"A", "B", "A", "C"}},  // once in a row, twice with another between
        {{"A", "a"}, {"A", "a"}},                                // names compare exactly
        {{std::string(40, 'L'), std::string(40, 'L')}, {std::string(31, 'L')}},  // cut to the slot
    };
    for (const Case &c : cases) {
        // Each case needs a session of its own. The pointer is cleared after closing so that it
        // does not name a closed session while the next model is made.
        if (sheet_.model)
            ddd_CloseSession(sheet_.model);
        sheet_.model = nullptr;
        MbdModel m = BaseModel();
        WORD id = 1;
        for (const std::string &name : c.records)
            AddFont(m, id++, name);
        OpenModel(m);
        // The model keeps what it read of its file; the list's own blocks are counted after that.
        uut_FreeFontList(ctl_BuildFontFamilyList(sheet_.model));
        size_t before = plt_LiveBlocks(PLT_MEM_GLOBAL);
        FontFamilyList *list = ctl_BuildFontFamilyList(sheet_.model);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(Families(list), (std::vector<std::string>{"Alpha Sans", "Zeta Serif"}));
        EXPECT_EQ(ModelNames(list), c.stored);
        // Slots are counted per record, repeats included, but count takes in only the names kept.
        // The records A, A, B, A, C, C give 6 slots and a count of 2 families + 4 names = 6; the
        // two long names give 2 slots and a count of 3.
        EXPECT_EQ(list->modelSlots, (INT)c.records.size());
        EXPECT_EQ(list->count, 2 + (INT)c.stored.size());
        uut_FreeFontList(list);
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before);
    }
    EXPECT_EQ(ctl_BuildFontFamilyList(nullptr), nullptr);
    uut_FreeFontList(nullptr);
}

TEST_F(CtlFonts, AListThatCannotBeCompletedIsFreed)
{
    MbdModel m = BaseModel();
    AddFont(m, 1, "Brenna Sans");
    AddFont(m, 2, "Brenna Mono");
    OpenModel(m);
    // A first build lets the session load what it keeps. Without it those blocks would show up as
    // a difference from the count taken next.
    uut_FreeFontList(ctl_BuildFontFamilyList(sheet_.model));
    size_t before = plt_LiveBlocks(PLT_MEM_GLOBAL);
    bool built = false;
    // Makes the first allocation fail, then the second, and so on, until n is past the last one
    // the build needs and a list comes back. The limit of 60 only ends the loop if that never
    // happens, which the check of built then reports.
    for (unsigned n = 1; n < 60 && !built; ++n) {
        plt_FailAllocation(PLT_MEM_GLOBAL, n);
        FontFamilyList *list = ctl_BuildFontFamilyList(sheet_.model);
        // Switched off before the checks, so that a failure still pending cannot hit a later
        // allocation.
        plt_FailAllocation(PLT_MEM_GLOBAL, 0);
        if (list) {
            built = true;
            // Two families and two model names. A list returned with a part missing would fail
            // here.
            EXPECT_EQ(list->count, 4);
            uut_FreeFontList(list);
        }
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before) << n;
    }
    EXPECT_TRUE(built);
}

// A font table of the faces given, in order.
struct Table {
    std::vector<LOGFONTW> fonts;
    // Points into the fonts of the same object, so a copy of a Table would still refer to the
    // entries of the one it was copied from.
    FontTable table = {};
    Table(const std::vector<std::string> &faces, ModelSession *model)
    {
        for (size_t i = 0; i < faces.size(); ++i) {
            LOGFONTW f = {};
            std::u16string face = W(faces[i]);
            // Copies at most LF_FACESIZE - 1 characters and ends the name with a null.
            lstrcpynW(f.lfFaceName, (LPCWSTR)face.c_str(), LF_FACESIZE);
            // The first entry gets -1, the second -2. No entry has 0, which leaves 0 free to mean
            // that none was found.
            f.lfHeight = -(LONG)(i + 1);  // tells the entries apart
            fonts.push_back(f);
        }
        // Set only after the loop, because adding a font can move the vector's storage. Without
        // faces the table has a count of 0 and a null pointer.
        table = {(INT)fonts.size(), fonts.empty() ? nullptr : fonts.data(), model};
    }
};

TEST_F(CtlFonts, AFaceIsFoundByItsExactNameAtItsFirstEntry)
{
    Table t({"Arial", "Courier New", "Arial"}, nullptr);
    Table empty({}, nullptr);
    struct Case {
        FontTable *table;
        const char *face;  // null: none given
        INT status;
        LONG height;  // of the entry found
    };
    const Case cases[] = {
        {&t.table, "Arial", CTL_FIND_FOUND, -1},  // a repeated name finds its first entry
        {&t.table, "Courier New", CTL_FIND_FOUND, -2},
        {&t.table, "arial", CTL_FIND_NOT_FOUND, 0},
        {&t.table, "", CTL_FIND_NOT_FOUND, 0},
        {&empty.table, "Arial", CTL_FIND_NO_ENTRIES, 0},
        {&t.table, nullptr, CTL_FIND_BAD_ARGUMENT, 0},
        {nullptr, "Arial", CTL_FIND_BAD_ARGUMENT, 0},
    };
    for (const Case &c : cases) {
        // Set anew for each case, so a status that the call failed to write cannot pass with the
        // value of the case before.
        INT status = -1;
        std::u16string face = c.face ? W(c.face) : std::u16string();
        // A null face must reach the call as null: passed as an empty string it would be answered
        // with not found instead of bad argument.
        LOGFONTW *found = ctl_FindFontEntry(c.table, c.face ? (LPCWSTR)face.c_str() : nullptr, &status);
        EXPECT_EQ(status, c.status) << (c.face ? c.face : "(null)");
        EXPECT_EQ(found ? found->lfHeight : 0, c.height) << (c.face ? c.face : "(null)");
    }
}

TEST_F(CtlFonts, AModelFontIsLookedForUnderItsAliasOrItsMappedFace)
{
    // Written before the lookups, which compare the model's name with these strings and take the
    // mapped face from them.
    WriteResources(kFontStrings);
    struct Case {
        const char *modelName;
        const char *alias;
        const char *face;
    };
    const Case cases[] = {
        {"Brenna Sans", nullptr, "DejaVu Sans"},
        {"Brenna Mono", nullptr, "DejaVu Sans Mono"},
        {"Brenna Sans", "Courier New", "Courier New"},  // an alias wins
        {"Brenna Serif", nullptr, "DejaVu Serif"},
        {"brenna sans", nullptr, "DejaVu Serif"},  // exact comparison
        {nullptr, nullptr, "DejaVu Serif"},
        {"Brenna Sans", "A name much longer than thirty-two characters", "A name much longer than thirty-"},
    };
    for (const Case &c : cases) {
        // The four characters past the name are filled with a mark. The long alias must end after
        // 31 characters and its null, leaving the mark at index CTL_FONT_NAME_CHARS untouched.
        WCHAR name[CTL_FONT_NAME_CHARS + 4];
        for (WCHAR &ch : name)
            ch = u'#';
        std::u16string model = c.modelName ? W(c.modelName) : std::u16string();
        std::u16string alias = c.alias ? W(c.alias) : std::u16string();
        // The answer is 1 in every case, also for an unknown or null model name, since the default
        // face then fills the buffer.
        EXPECT_EQ(ctl_LocalizeFontName(utl_ResourceModule(), name, c.modelName ? (LPCWSTR)model.c_str() : nullptr,
                                       c.alias ? (LPCWSTR)alias.c_str() : nullptr),
                  1u);
        EXPECT_EQ(U8(name), c.face) << (c.modelName ? c.modelName : "(null)");
        EXPECT_EQ(name[CTL_FONT_NAME_CHARS], u'#') << "written past the name";
    }
}

TEST_F(CtlFonts, TheStampFontFallsBackThroughTheModelToTheDefaultFace)
{
    WriteResources(kFontStrings);
    MbdModel m = BaseModel();
    AddFont(m, 1, "Arial");  // the model lists an installed face too
    AddFont(m, 2, "Brenna Sans", "", 0xC8, 0x32);
    AddFont(m, 3, "Brenna Mono", "Courier New", 128, 0x21);
    OpenModel(m);
    // The tables take the session's pointer, so they are made after OpenModel. Heights follow the
    // place in each table: DejaVu Serif is -4 here but -1 in onlyDefault.
    Table installed({"Arial", "DejaVu Sans", "Courier New", "DejaVu Serif"}, sheet_.model);
    Table noDefault({"Arial", "DejaVu Sans"}, sheet_.model);
    Table onlyDefault({"DejaVu Serif"}, sheet_.model);
    Table empty({}, sheet_.model);
    struct Case {
        const char *value;
        FontTable *table;
        INT kind;
        LONG height;  // of the entry, 0 for none
        BYTE charSet, pitch;  // 0x77: left as it was
    };
    // An installed name wins even when the model lists it too, and the character set and pitch
    // then stay as they were. For a model font both are taken from its record even if no face is
    // found: Brenna Mono gives 128 and 0x22 with noDefault as well. The pitch digit changes on the
    // way, 0x32 to 0x31 and 0x21 to 0x22, while the family digit stays.
    const Case cases[] = {
        {"Arial", &installed.table, CTL_FONT_BY_NAME, -1, 0x77, 0x77},
        {"Brenna Sans", &installed.table, CTL_FONT_BY_MODEL, -2, 0, 0x31},       // 0xC8 reads as 0
        {"Brenna Mono", &installed.table, CTL_FONT_BY_MODEL, -3, 128, 0x22},     // under its alias
        {"Unknown Face", &installed.table, CTL_FONT_DEFAULT, -4, 0x77, 0x77},    // the default face
        {"Brenna Mono", &noDefault.table, CTL_FONT_NONE, 0, 128, 0x22},          // neither installed
        {"Brenna Mono", &onlyDefault.table, CTL_FONT_FALLBACK, -1, 128, 0x22},   // the default instead
        {"Unknown Face", &noDefault.table, CTL_FONT_NONE, 0, 0x77, 0x77},
        {"Arial", &empty.table, CTL_FONT_NONE, 0, 0x77, 0x77},  // a table without entries
    };
    RunInDialog([&](HWND page) {
        for (const Case &c : cases) {
            // The face name is passed through the setting: the call gets only the page and the
            // item, and reads the name from there.
            SetText(ITEM_STAMP_FACE_NAME, c.value);
            INT kind = -1;
            BYTE charSet = 0x77, pitch = 0x77;
            LOGFONTW *font = ctl_ResolveFontEntry(page, c.table, ITEM_STAMP_FACE_NAME, &kind, &charSet, &pitch);
            EXPECT_EQ(kind, c.kind) << c.value;
            EXPECT_EQ(font ? font->lfHeight : 0, c.height) << c.value;
            EXPECT_EQ(charSet, c.charSet) << c.value;
            EXPECT_EQ(pitch, c.pitch) << c.value;
        }
        INT kind = -1;
        // Without a table the kind is still written, and the character set and pitch may be null.
        EXPECT_EQ(ctl_ResolveFontEntry(page, nullptr, ITEM_STAMP_FACE_NAME, &kind, nullptr, nullptr), nullptr);
        EXPECT_EQ(kind, CTL_FONT_NONE);
        EXPECT_EQ(ctl_ResolveFontEntry(nullptr, &installed.table, ITEM_STAMP_FACE_NAME, &kind, nullptr, nullptr),
                  nullptr)
            << "a window without a session has no settings";
    });
}

}  // namespace
