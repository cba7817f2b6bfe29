// Favourites: parts written and read back, the display order, margins rebuilt
// from the papers that differ from the defaults, and a favourite of another
// model that is refused without touching what the user stored.
#include "sto_fav.h"

#include "cst_testing.h"
#include "itm_behav.h"
#include "sto_stamp_testing.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace {

using brtest::W;

const WORD kPaper = csttest::A4;
const WCHAR kPaperName[] = TEXT("9");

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
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        StampFixture::TearDown();
    }
    std::unique_ptr<DocumentSettings> Defaults()
    {
        auto d = std::make_unique<DocumentSettings>();
        memset(d.get(), 0, sizeof(DocumentSettings));
        EXPECT_TRUE(itm_BuildDefaultSettings(session_, d.get(), nullptr, TEXT("Brenna P1")));
        return d;
    }
    void SetModelName(DocumentSettings *d, const char *name)
    {
        std::u16string w = W(name);
        ValueSlot slot;
        slot.pointer = w.data();
        ASSERT_EQ(itm_SetValue(ITEM_MODEL_NAME, d, nullptr, ITEM_TYPE_STRING, (DWORD)(w.size() + 1) * 2, &slot),
                  ITM_STATUS_OK);
    }
};

TEST_F(StoFavTest, PartsAndOrderRoundTrip)
{
    DWORD flag = 1;
    ASSERT_TRUE(sto_WriteFavorite(printer_, session_, 3, nullptr, TEXT("Mine"), TEXT("My comment"), &flag));
    WCHAR name[FAVORITE_NAME_CHARS], comment[FAVORITE_COMMENT_CHARS];
    DWORD readFlag = 0;
    ASSERT_TRUE(sto_ReadFavorite(printer_, session_, nullptr, nullptr, 3, nullptr, name, comment, &readFlag, 30));
    EXPECT_EQ(std::u16string(name), W("Mine"));
    EXPECT_EQ(std::u16string(comment), W("My comment"));
    EXPECT_EQ(readFlag, 1u);
    EXPECT_FALSE(sto_ReadFavorite(printer_, session_, nullptr, nullptr, 4, nullptr, name, nullptr, nullptr, 30));

    const WORD order[] = {3, 1, 2, 0};
    ASSERT_TRUE(sto_WriteFavoriteOrder(printer_, session_, order, 4));
    WORD back[4] = {};
    ASSERT_TRUE(sto_ReadFavoriteOrder(printer_, session_, back, 4));
    EXPECT_EQ(memcmp(back, order, sizeof(order)), 0);
    WORD small[3];
    EXPECT_FALSE(sto_ReadFavoriteOrder(printer_, session_, small, 3));  // does not fit
    EXPECT_TRUE(sto_WriteFavoriteOrder(printer_, session_, nullptr, 0));
}

TEST_F(StoFavTest, FavouriteOfAnotherModelIsRefusedAndNothingIsReplaced)
{
    auto mine = Defaults();
    auto other = Defaults();
    SetModelName(other.get(), "Other model");
    DWORD flag = 0;
    ASSERT_TRUE(sto_WriteFavorite(printer_, session_, 1, other.get(), TEXT("Old"), TEXT("c"), &flag));
    ASSERT_TRUE(sto_WriteFavorite(printer_, session_, 2, mine.get(), TEXT("Kept"), TEXT("c"), &flag));
    auto out = Defaults();
    memset(out.get(), 0x5A, sizeof(DocumentSettings));
    EXPECT_FALSE(sto_ReadFavorite(printer_, session_, mine.get(), nullptr, 1, out.get(), nullptr, nullptr, nullptr, 30));
    EXPECT_EQ(((BYTE *)out.get())[100], 0x5A);  // nothing handed out
    WCHAR name[FAVORITE_NAME_CHARS];
    ASSERT_TRUE(sto_ReadFavorite(printer_, session_, nullptr, nullptr, 1, nullptr, name, nullptr, nullptr, 30));
    EXPECT_EQ(std::u16string(name), W("Old"));  // the user's favourites stay
    ASSERT_TRUE(sto_ReadFavorite(printer_, session_, nullptr, nullptr, 2, nullptr, name, nullptr, nullptr, 30));
    EXPECT_EQ(std::u16string(name), W("Kept"));
    ASSERT_TRUE(sto_ReadFavorite(printer_, session_, mine.get(), nullptr, 2, out.get(), name, nullptr, nullptr, 30));
    EXPECT_EQ(memcmp(out.get(), mine.get(), 100), 0);
}

TEST_F(StoFavTest, MarginsKeepOnlyPapersThatDifferFromTheDefaults)
{
    ASSERT_TRUE(sto_WriteFavoriteMargins(printer_, session_, TRUE, 1, 1));
    EXPECT_EQ(sto_ReadFavoriteMarginCount(printer_, session_, 1), 0u);
    HKEY key;
    ASSERT_TRUE(sto_OpenFavoriteMarginKey(printer_, session_, &key, 1));
    WCHAR value[256];
    MarginSet m;
    EXPECT_TRUE(sto_ReadFavoriteMarginAt(printer_, key, 0, 1, value, &m));
    EXPECT_EQ(std::u16string(value), W("Num"));
    EXPECT_FALSE(sto_ReadFavoriteMarginAt(printer_, key, 1, 1, value, &m));  // only "Num"
    RegCloseKey(key);

    MarginSet user = {{10, 20, 30, 40}};
    ASSERT_EQ(sto_WriteUserPaperMarginInOrder(printer_, session_, kPaper, &user, W(stotest::MachineBase).c_str(), 1),
              MARGIN_OK);
    ASSERT_TRUE(sto_WriteFavoriteMargins(printer_, session_, TRUE, 1, 1));
    EXPECT_EQ(sto_ReadFavoriteMarginCount(printer_, session_, 1), 1u);
    ASSERT_TRUE(sto_OpenFavoriteMarginKey(printer_, session_, &key, 1));
    ASSERT_TRUE(sto_ReadFavoriteMargin(printer_, key, kPaperName, 1, &m));
    EXPECT_EQ(memcmp(&m, &user, sizeof(m)), 0);
    RegCloseKey(key);
    ASSERT_TRUE(sto_WriteFavoriteMargins(printer_, session_, FALSE, 1, 1));  // user margins not wanted
    EXPECT_EQ(sto_ReadFavoriteMarginCount(printer_, session_, 1), 0u);
}

// A favourite as read back whole.
struct FavouriteParts {
    std::vector<BYTE> settings;
    std::u16string name, comment;
    DWORD flag = 0;
    bool operator==(const FavouriteParts &o) const
    {
        return settings == o.settings && name == o.name && comment == o.comment && flag == o.flag;
    }
};

TEST_F(StoFavTest, AFailedSaveReadsBackAsTheOldFavouriteOrTheNew)
{
    auto oldSettings = Defaults();
    auto newSettings = Defaults();
    itm_SetTypedValue(newSettings.get(), nullptr, ITEM_DM_ORIENTATION, ITEM_TYPE_SHORT, 2);
    const DWORD oldFlag = 1, newFlag = 2;
    auto read = [&](FavouriteParts *out) {
        auto settings = Defaults();
        WCHAR name[FAVORITE_NAME_CHARS], comment[FAVORITE_COMMENT_CHARS];
        if (!sto_ReadFavorite(printer_, session_, oldSettings.get(), nullptr, 5, settings.get(), name, comment,
                              &out->flag, 30))
            return false;
        out->settings.assign((BYTE *)settings.get(), (BYTE *)settings.get() + sizeof(DocumentSettings));
        out->name = name;
        out->comment = comment;
        return true;
    };
    ASSERT_TRUE(
        sto_WriteFavorite(printer_, session_, 5, newSettings.get(), TEXT("New"), TEXT("New comment"), &newFlag));
    FavouriteParts wanted;
    ASSERT_TRUE(read(&wanted));
    ASSERT_TRUE(
        sto_WriteFavorite(printer_, session_, 5, oldSettings.get(), TEXT("Old"), TEXT("Old comment"), &oldFlag));
    FavouriteParts was;
    ASSERT_TRUE(read(&was));
    ASSERT_FALSE(was == wanted);

    // The parts of a save one at a time too: a name alone keeps the rest.
    struct Case {
        const char *what;
        bool settings, name, comment, flag;
    };
    const Case cases[] = {
        {"every part", true, true, true, true},
        {"the name and comment", false, true, true, false},
        {"the settings and flag", true, false, false, true},
    };
    for (const Case &c : cases) {
        FavouriteParts expected = was;
        if (c.settings)
            expected.settings = wanted.settings;
        if (c.name)
            expected.name = wanted.name;
        if (c.comment)
            expected.comment = wanted.comment;
        if (c.flag)
            expected.flag = wanted.flag;
        int writes = stotest::FailEachRegistryWrite(
            [&] {
                EXPECT_TRUE(sto_WriteFavorite(printer_, session_, 5, oldSettings.get(), TEXT("Old"),
                                              TEXT("Old comment"), &oldFlag));
            },
            [&] {
                DocumentSettings copy = *newSettings;
                return sto_WriteFavorite(printer_, session_, 5, c.settings ? &copy : nullptr,
                                         c.name ? TEXT("New") : nullptr, c.comment ? TEXT("New comment") : nullptr,
                                         c.flag ? &newFlag : nullptr) != 0;
            },
            [&](int n, bool saved) {
                FavouriteParts back;
                ASSERT_TRUE(read(&back)) << c.what << ", write " << n;
                if (saved)
                    EXPECT_TRUE(back == expected)
                        << c.what << ": a reported save reads as the new favourite, write " << n;
                else
                    EXPECT_TRUE(back == was || back == expected) << c.what << ": a mix at write " << n;
            });
        EXPECT_GT(writes, 1) << c.what;
    }
}

TEST_F(StoFavTest, AFailedMarginRebuildReadsBackAsTheOldMarginsOrTheNew)
{
    const std::u16string base = W(stotest::MachineBase);
    auto margins = [&]() {
        std::vector<std::pair<std::u16string, std::vector<LONG>>> out;
        DWORD count = sto_ReadFavoriteMarginCount(printer_, session_, 2);
        HKEY key;
        if (!sto_OpenFavoriteMarginKey(printer_, session_, &key, 2))
            return out;
        WCHAR value[256];
        MarginSet m;
        for (DWORD i = 0; sto_ReadFavoriteMarginAt(printer_, key, i, 1, value, &m); ++i)
            if (std::u16string(value) != W("Num"))
                out.push_back({value, {m.edges[0], m.edges[1], m.edges[2], m.edges[3]}});
        RegCloseKey(key);
        std::sort(out.begin(), out.end());
        out.push_back({W("Num"), {(LONG)count}});
        return out;
    };
    const MarginSet oldA4 = {{10, 20, 30, 40}}, newA4 = {{50, 60, 70, 80}}, newLetter = {{11, 12, 13, 14}};
    auto setUser = [&](const MarginSet &a4, const MarginSet *letter) {
        MarginSet a = a4, l = letter ? *letter : MarginSet{{46, 46, 46, 46}};
        ASSERT_EQ(sto_WriteUserPaperMarginInOrder(printer_, session_, csttest::A4, &a, base.c_str(), 1), MARGIN_OK);
        ASSERT_EQ(sto_WriteUserPaperMarginInOrder(printer_, session_, csttest::LETTER, &l, base.c_str(), 1), MARGIN_OK);
    };
    setUser(newA4, &newLetter);
    ASSERT_TRUE(sto_WriteFavoriteMargins(printer_, session_, TRUE, 2, 1));
    auto wanted = margins();
    ASSERT_EQ(wanted.size(), 3u);
    setUser(oldA4, nullptr);
    ASSERT_TRUE(sto_WriteFavoriteMargins(printer_, session_, TRUE, 2, 1));
    auto was = margins();
    ASSERT_EQ(was.size(), 2u);
    int writes = stotest::FailEachRegistryWrite(
        [&] {
            setUser(oldA4, nullptr);
            EXPECT_TRUE(sto_WriteFavoriteMargins(printer_, session_, TRUE, 2, 1));
            setUser(newA4, &newLetter);
        },
        [&] { return sto_WriteFavoriteMargins(printer_, session_, TRUE, 2, 1) != 0; },
        [&](int n, bool saved) {
            auto back = margins();
            if (saved)
                EXPECT_EQ(back, wanted) << "write " << n;
            else
                EXPECT_TRUE(back == was || back == wanted) << "a mix at write " << n;
        });
    EXPECT_GT(writes, 4);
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
        const char *texts[] = {"Eco\rSaves toner", "Plain", "A\rB\rC", "Fourth\r", "Last"};
        for (WORD i = 0; i < 5; ++i) {
            mbd_Add(m, DDD_T_DOCUMENT_OPTION, (WORD)(9001 + i), csttest::Option(texts[i], mbd_Word((WORD)(i + 1))));
            MbdPreset preset;
            preset.name = mbd_Text(texts[i]);
            preset.values = {{7, mbd_Short(2)}};
            mbd_Add(m, DDD_T_PRESET, (WORD)(i + 1), preset);
        }
        return m;
    }
};

TEST_F(StoFavPresetTest, FivePresetsImportFourFavourites)
{
    WORD list[8];
    memset(list, 0xEE, sizeof(list));
    BYTE changed = 1;
    ASSERT_TRUE(sto_ImportPresetFavorites(printer_, session_, TEXT("Brenna P1"), list, &changed, 6));
    const WORD expected[] = {1, 2, 3, 4, 0};
    EXPECT_EQ(memcmp(list, expected, sizeof(expected)), 0);
    EXPECT_EQ(list[5], 0xEEEE);
    EXPECT_EQ(changed, 0);
    WORD order[6] = {};
    ASSERT_TRUE(sto_ReadFavoriteOrder(printer_, session_, order, 6));
    EXPECT_EQ(memcmp(order, expected, sizeof(expected)), 0);
    struct Case {
        WORD n;
        const char *name, *comment;
    };
    const Case cases[] = {{1, "Eco", "Saves toner"}, {2, "Plain", ""}, {3, "A\rB", "C"}, {4, "Fourth", ""}};
    for (const Case &c : cases) {
        WCHAR name[FAVORITE_NAME_CHARS], comment[FAVORITE_COMMENT_CHARS];
        DWORD flag = 7;
        ASSERT_TRUE(sto_ReadFavorite(printer_, session_, nullptr, nullptr, c.n, nullptr, name, comment, &flag, 30));
        EXPECT_EQ(std::u16string(name), W(c.name)) << c.n;
        EXPECT_EQ(std::u16string(comment), W(c.comment)) << c.n;
        EXPECT_EQ(flag, 0u);
    }
    WCHAR name[FAVORITE_NAME_CHARS];
    EXPECT_FALSE(sto_ReadFavorite(printer_, session_, nullptr, nullptr, 5, nullptr, name, nullptr, nullptr, 30));
    auto mine = Defaults();
    auto read = Defaults();
    ASSERT_TRUE(sto_ReadFavorite(printer_, session_, mine.get(), nullptr, 1, read.get(), nullptr, nullptr, nullptr, 30));
    EXPECT_EQ(itm_GetTypedValue(read.get(), nullptr, ITEM_DM_ORIENTATION, ITEM_TYPE_SHORT),
              2u);  // the preset's landscape
}

} // namespace
