// Favourites: parts written and read back, the display order, margins rebuilt
// from the papers that differ from the defaults, and a favourite of another
// model that is refused without touching what the user stored.
#include "sto_fav.h"

#include "cst_testing.h"
#include "itm_behav.h"
#include "sto_stamp_testing.h"

#include <memory>
#include <string>
#include <vector>

namespace {

using brtest::W;

// The user's margins are written under this number and the favourite's are read under the text
// "9", so the two constants must name the same paper.
const WORD kPaper = csttest::A4;
const WCHAR kPaperName[] = TEXT("9");

// Loads the settings library on top of the stamp fixture, because a favourite with settings needs
// a complete set of defaults to store and to compare with.
class StoFavTest : public stotest::StampFixture {
protected:
    // A model whose default settings can be built, with papers A4 and Letter.
    MbdModel Model() override { return csttest::TestModel(); }
    void SetUp() override
    {
        StampFixture::SetUp();
        ASSERT_TRUE(brtest::InstallDriverFile("brennamod.dll", "brennamod.dll"));
        ASSERT_TRUE(itm_LoadSettingsLibrary(itmtest::FakeModule()));
    }
    void TearDown() override
    {
        // Runs until no reference is left, so references taken by the calls under test do not
        // reach the next test. It comes before the base teardown, in the reverse order of SetUp.
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        StampFixture::TearDown();
    }
    std::unique_ptr<DocumentSettings> Defaults()
    {
        auto d = std::make_unique<DocumentSettings>();
        // Zeroed so that two results of this method can be compared byte by byte, including bytes
        // the defaults do not set.
        memset(d.get(), 0, sizeof(DocumentSettings));
        // EXPECT rather than ASSERT, because gtest's ASSERT macros return without a value and
        // cannot be used in a function that returns one.
        EXPECT_TRUE(itm_BuildDefaultSettings(session_, d.get(), nullptr, TEXT("Brenna P1")));
        return d;
    }
    void SetModelName(DocumentSettings *d, const char *name)
    {
        std::u16string w = W(name);
        ValueSlot slot;
        slot.pointer = w.data();
        // The size is in bytes and includes the NUL: "Other model" has 11 characters, so (11 + 1)
        // * 2 = 24.
        ASSERT_EQ(itm_SetValue(ITEM_MODEL_NAME, d, nullptr, ITEM_TYPE_STRING, (DWORD)(w.size() + 1) * 2, &slot),
                  ITM_STATUS_OK);
    }
};

TEST_F(StoFavTest, PartsAndOrderRoundTrip)
{
    DWORD flag = 1;
    // No settings are passed, so name, comment and flag are stored without them; reading below
    // likewise asks for no settings.
    ASSERT_TRUE(sto_WriteFavorite(printer_, session_, 3, nullptr, TEXT("Mine"), TEXT("My comment"), &flag));
    WCHAR name[FAVORITE_NAME_CHARS], comment[FAVORITE_COMMENT_CHARS];
    // Starts at the opposite of the stored flag, so the check for 1 proves that the read filled it
    // in.
    DWORD readFlag = 0;
    ASSERT_TRUE(sto_ReadFavorite(printer_, session_, nullptr, nullptr, 3, nullptr, name, comment, &readFlag, 30));
    EXPECT_EQ(std::u16string(name), W("Mine"));
    EXPECT_EQ(std::u16string(comment), W("My comment"));
    EXPECT_EQ(readFlag, 1u);
    // Number 4 was not written; a favourite that does not exist is reported as a failure.
    EXPECT_FALSE(sto_ReadFavorite(printer_, session_, nullptr, nullptr, 4, nullptr, name, nullptr, nullptr, 30));

    const WORD order[] = {3, 1, 2, 0};
    // The count includes the closing 0, so the three favourites are saved as 4 words.
    ASSERT_TRUE(sto_WriteFavoriteOrder(printer_, session_, order, 4));
    WORD back[4] = {};
    ASSERT_TRUE(sto_ReadFavoriteOrder(printer_, session_, back, 4));
    EXPECT_EQ(memcmp(back, order, sizeof(order)), 0);
    // Three words would hold the numbers but not the closing 0, and the read fails instead of
    // handing out a cut list.
    WORD small[3];
    EXPECT_FALSE(sto_ReadFavoriteOrder(printer_, session_, small, 3));  // does not fit
    // A null list with a count of 0 is valid input.
    EXPECT_TRUE(sto_WriteFavoriteOrder(printer_, session_, nullptr, 0));
}

TEST_F(StoFavTest, FavouriteOfAnotherModelIsRefusedAndNothingIsReplaced)
{
    auto mine = Defaults();
    auto other = Defaults();
    // The two sets start as equal defaults, so the model name is the one reason for the refusal
    // below.
    SetModelName(other.get(), "Other model");
    DWORD flag = 0;
    ASSERT_TRUE(sto_WriteFavorite(printer_, session_, 1, other.get(), TEXT("Old"), TEXT("c"), &flag));
    ASSERT_TRUE(sto_WriteFavorite(printer_, session_, 2, mine.get(), TEXT("Kept"), TEXT("c"), &flag));
    auto out = Defaults();
    // Fills the output with a marker; a refused read must leave it as it was, which the byte at
    // offset 100 samples.
    memset(out.get(), 0x5A, sizeof(DocumentSettings));
    EXPECT_FALSE(sto_ReadFavorite(printer_, session_, mine.get(), nullptr, 1, out.get(), nullptr, nullptr, nullptr, 30));
    EXPECT_EQ(((BYTE *)out.get())[100], 0x5A);  // nothing handed out
    WCHAR name[FAVORITE_NAME_CHARS];
    // Without the current settings or an output for the stored ones, the read succeeds for the
    // other model's favourite too. That is how the test sees that the refusal deleted nothing.
    ASSERT_TRUE(sto_ReadFavorite(printer_, session_, nullptr, nullptr, 1, nullptr, name, nullptr, nullptr, 30));
    EXPECT_EQ(std::u16string(name), W("Old"));  // the user's favourites stay
    ASSERT_TRUE(sto_ReadFavorite(printer_, session_, nullptr, nullptr, 2, nullptr, name, nullptr, nullptr, 30));
    EXPECT_EQ(std::u16string(name), W("Kept"));
    ASSERT_TRUE(sto_ReadFavorite(printer_, session_, mine.get(), nullptr, 2, out.get(), name, nullptr, nullptr, 30));
    // Compares the first 100 bytes, not the whole structure.
    EXPECT_EQ(memcmp(out.get(), mine.get(), 100), 0);
}

TEST_F(StoFavTest, MarginsKeepOnlyPapersThatDifferFromTheDefaults)
{
    // No user margins exist yet, so nothing differs from the defaults and no paper is written.
    ASSERT_TRUE(sto_WriteFavoriteMargins(printer_, session_, TRUE, 1, 1));
    EXPECT_EQ(sto_ReadFavoriteMarginCount(printer_, session_, 1), 0u);
    HKEY key;
    ASSERT_TRUE(sto_OpenFavoriteMarginKey(printer_, session_, &key, 1));
    WCHAR value[256];
    MarginSet m;
    // Index 0 is the "Num" value itself. The enumeration therefore returns one value although the
    // count above is 0, and a caller walking the key has to skip it.
    EXPECT_TRUE(sto_ReadFavoriteMarginAt(printer_, key, 0, 1, value, &m));
    EXPECT_EQ(std::u16string(value), W("Num"));
    EXPECT_FALSE(sto_ReadFavoriteMarginAt(printer_, key, 1, 1, value, &m));  // only "Num"
    RegCloseKey(key);

    // These differ from the default of 46 on each edge, so the next write has to keep this paper.
    MarginSet user = {{10, 20, 30, 40}};
    ASSERT_EQ(sto_WriteUserPaperMarginInOrder(printer_, session_, kPaper, &user, W(stotest::MachineBase).c_str(), 1),
              MARGIN_OK);
    ASSERT_TRUE(sto_WriteFavoriteMargins(printer_, session_, TRUE, 1, 1));
    EXPECT_EQ(sto_ReadFavoriteMarginCount(printer_, session_, 1), 1u);
    ASSERT_TRUE(sto_OpenFavoriteMarginKey(printer_, session_, &key, 1));
    ASSERT_TRUE(sto_ReadFavoriteMargin(printer_, key, kPaperName, 1, &m));
    // The margins were given and are read back with the same order kind, so they return as 10, 20,
    // 30, 40.
    EXPECT_EQ(memcmp(&m, &user, sizeof(m)), 0);
    RegCloseKey(key);
    // Writing again replaces the earlier set: the paper stored a moment ago is gone, although the
    // user's own margins still exist.
    ASSERT_TRUE(sto_WriteFavoriteMargins(printer_, session_, FALSE, 1, 1));  // user margins not wanted
    EXPECT_EQ(sto_ReadFavoriteMarginCount(printer_, session_, 1), 0u);
}

class StoFavPresetTest : public StoFavTest {
protected:
    // The small model with a preset list of five options; each preset turns
    // the page to landscape.
    MbdModel Model() override
    {
        MbdModel m = csttest::TestModel();
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, FAVORITE_PRESET_ITEM,
                csttest::Feature("Presets", {9001, 9002, 9003, 9004, 9005}));
        // The last carriage return parts name from comment. The texts cover one separator, none,
        // two, one at the end, and a fifth entry that is not imported.
        const char *texts[] = {"Eco\rSaves toner", "Plain", "A\rB\rC", "Fourth\r", "Last"};
        for (WORD i = 0; i < 5; ++i) {
            // The ids 9001 to 9005 must match the feature's list above. The option's value, 1 to
            // 5, is also the number its preset is added under.
            mbd_Add(m, DDD_T_DOCUMENT_OPTION, (WORD)(9001 + i), csttest::Option(texts[i], mbd_Word((WORD)(i + 1))));
            MbdPreset preset;
            preset.name = mbd_Text(texts[i]);
            // The 2 is the landscape value that the test below reads back as the page orientation.
            preset.values = {{7, mbd_Short(2)}};
            mbd_Add(m, DDD_T_PRESET, (WORD)(i + 1), preset);
        }
        return m;
    }
};

TEST_F(StoFavPresetTest, FivePresetsImportFourFavourites)
{
    WORD list[8];
    // The marker shows how far the import writes: four numbers and the closing 0 fill indexes 0 to
    // 4, and index 5 must still read 0xEEEE.
    memset(list, 0xEE, sizeof(list));
    // Set to 1 beforehand, so the 0 expected below must come from the import.
    BYTE changed = 1;
    ASSERT_TRUE(sto_ImportPresetFavorites(printer_, session_, TEXT("Brenna P1"), list, &changed, 6));
    const WORD expected[] = {1, 2, 3, 4, 0};
    EXPECT_EQ(memcmp(list, expected, sizeof(expected)), 0);
    EXPECT_EQ(list[5], 0xEEEE);
    EXPECT_EQ(changed, 0);
    WORD order[6] = {};
    // The import also stores the order, so it can be read back without the list handed out above.
    ASSERT_TRUE(sto_ReadFavoriteOrder(printer_, session_, order, 6));
    EXPECT_EQ(memcmp(order, expected, sizeof(expected)), 0);
    struct Case {
        WORD n;
        const char *name, *comment;
    };
    // "A\rB\rC" splits at the last separator into "A\rB" and "C". "Plain" has no separator and
    // "Fourth\r" has nothing after it, so both give an empty comment.
    const Case cases[] = {{1, "Eco", "Saves toner"}, {2, "Plain", ""}, {3, "A\rB", "C"}, {4, "Fourth", ""}};
    for (const Case &c : cases) {
        WCHAR name[FAVORITE_NAME_CHARS], comment[FAVORITE_COMMENT_CHARS];
        // Any value but 0 would do; it shows that the read really delivers the flag.
        DWORD flag = 7;
        ASSERT_TRUE(sto_ReadFavorite(printer_, session_, nullptr, nullptr, c.n, nullptr, name, comment, &flag, 30));
        EXPECT_EQ(std::u16string(name), W(c.name)) << c.n;
        EXPECT_EQ(std::u16string(comment), W(c.comment)) << c.n;
        EXPECT_EQ(flag, 0u);
    }
    WCHAR name[FAVORITE_NAME_CHARS];
    // The fifth preset must not turn up as a stored favourite either.
    EXPECT_FALSE(sto_ReadFavorite(printer_, session_, nullptr, nullptr, 5, nullptr, name, nullptr, nullptr, 30));
    auto mine = Defaults();
    auto read = Defaults();
    // The current settings are passed so that the model is compared as in normal use; an imported
    // favourite has to be accepted for the model it came from.
    ASSERT_TRUE(sto_ReadFavorite(printer_, session_, mine.get(), nullptr, 1, read.get(), nullptr, nullptr, nullptr, 30));
    EXPECT_EQ(itm_GetTypedValue(read.get(), nullptr, ITEM_DM_ORIENTATION, ITEM_TYPE_SHORT),
              2u);  // the preset's landscape
}

} // namespace
