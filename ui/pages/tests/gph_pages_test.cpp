// The Graphics tab and its colour sheet as a user meets them on the sample
// printers: the colour-matching list, the hint, restore defaults, the swatch
// read back in its pixels, the image-profile combo, and profile files chosen
// through the open-file dialog, accepted or refused with their messages; what
// OK and Cancel of the colour sheet leave in the settings.
#include "pages/tests/bas_testing.h"

#include "pages/gph.h"

#include "draw/icc.h"
#include "icc_writer.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using bastests::OutBlock;

// The Graphics tab, then its colour sheet opened at a tab by its button; the
// sheet shows as its first tab's template.
const std::string kGraphics = "page Graphics\n";
std::string OpenColourSheet(int button)
{
    return kGraphics + "click " + std::to_string(button) + "\ndialog 506\n";
}

const double kSrgbD50[3][3] = {{0.4361, 0.2225, 0.0139}, {0.3851, 0.7169, 0.0971}, {0.1431, 0.0606, 0.7141}};
const double kD50[3] = {0.9642, 1.0, 0.8249};

brtest::IccBytes MonitorProfile()
{
    return brtest::IccMatrixProfile(kSrgbD50, kD50, {0x0233});
}

brtest::IccBytes ScannerLabProfile()
{
    std::vector<WORD> ins(3 * 2, 0x8000), outs(3 * 2, 0x8000), clut(2 * 2 * 2 * 3, 0x4000);
    return brtest::IccProfile("scnr", "RGB ", "Lab ",
                              {{"A2B0", brtest::IccLut16(2, 2, 2, ins, clut, outs)},
                               {"wtpt", brtest::IccXyz(0.9642, 1.0, 0.8249)}});
}

// The monitor profile with four header bytes replaced.
brtest::IccBytes Patched(size_t offset, const char *four)
{
    brtest::IccBytes bytes = MonitorProfile();
    std::memcpy(&bytes[offset], four, 4);
    return bytes;
}

class GraphicsPagesTest : public bastests::PagesFixture {
protected:
    // Writes a file of the system, making its folder; false when it cannot be written.
    static bool PutFile(const std::u16string &folder, const std::u16string &name, const brtest::IccBytes &bytes)
    {
        CreateDirectoryW(folder.c_str(), nullptr);
        std::u16string path = folder + u"\\" + name;
        HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                  nullptr);
        if (file == INVALID_HANDLE_VALUE)
            return false;
        DWORD written = 0;
        BOOL ok = WriteFile(file, bytes.data(), (DWORD)bytes.size(), &written, nullptr);
        CloseHandle(file);
        return ok && written == bytes.size();
    }
    static bool BoxShown(const std::u16string &part)
    {
        for (const std::u16string &text : Boxes())
            if (text.find(part) != std::u16string::npos)
                return true;
        return false;
    }
    // The colour of the picture at the middle of a control's place.
    static COLORREF ColourAt(const bastests::Look &look, int id)
    {
        auto at = look.controls.find(id);
        if (at == look.controls.end())
            return 0xFFFFFFFFu;
        const RECT &r = at->second.place;
        size_t x = (size_t)(r.left + r.right) / 2, y = (size_t)(r.top + r.bottom) / 2;
        if (x >= look.picture.width || y >= look.picture.height)
            return 0xFFFFFFFFu;
        const BYTE *p = &look.picture.rgb[3 * (y * look.picture.width + x)];
        return RGB(p[0], p[1], p[2]);
    }
    // Runs the document sheet, expecting OK and no trouble with the script.
    void Run(const std::string &script, OutBlock *out, const DEVMODEW *in = nullptr)
    {
        DWORD result = 0;
        ASSERT_EQ(RunDocument(script, out->Devmode(), &result, in), CPSUI_OK);
        for (const PltDesktopEvent &e : plt_DesktopTrouble())
            ADD_FAILURE() << e.kind << ": " << e.text;
    }
};

const int kCells[3][7] = {
    {1242, 1241, 1240, 1239, 1238, 1237, 1236},
    {1249, 1248, 1247, 1246, 1245, 1244, 1243},
    {1256, 1255, 1254, 1253, 1252, 1251, 1250},
};

TEST_F(GraphicsPagesTest, TheSwatchShowsTheLevelOfEachToneRowInItsCells)
{
    struct Case {
        const char *name;
        bool on;
        const char *channel;
        const char *midtones;  // the step typed into the second row
        int level;             // cells of row 1 in colour
        COLORREF colour;
        DWORD stored;          // the channel's word of the second row
        WORD item;
    };
    const Case cases[] = {
        {"cyan step -1 is the third level", true, "Cyan", "-1", 3, RGB(0x00, 0xFF, 0xFF), 0x400, 393},
        {"magenta step 3 fills the row", true, "Magenta", "3", 7, RGB(0xFF, 0x00, 0xFF), 0x4000, 396},
        {"yellow step -2 is the second level", true, "Yellow", "-2", 2, RGB(0xFF, 0xFF, 0x00), 0x200, 399},
        {"balance off leaves every cell white", false, "Cyan", "-1", 0, RGB(0xFF, 0xFF, 0xFF), 0x400, 393},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Install("brc5150");
        OutBlock out;
        std::string script = OpenColourSheet(1091) + (c.on ? "check 1227\n" : "") + "select 1228 " + c.channel +
                             "\ntype 2601 " + c.midtones + "\ntab\npicture swatch\nok\nok\n";
        Run(script, &out);
        const bastests::Look &look = bastests::g_looks["swatch"];
        for (int r = 0; r < 3; ++r)
            for (int cell = 0; cell < 7; ++cell) {
                COLORREF expected = r == 1 && cell < c.level ? c.colour : RGB(0xFF, 0xFF, 0xFF);
                EXPECT_EQ(ColourAt(look, kCells[r][cell]), expected) << "row " << r << " cell " << cell;
            }
        // What the colour sheet's OK merged into the tab reaches the job.
        EXPECT_EQ(out.Value(c.item, ITEM_TYPE_DWORD), c.stored);
        EXPECT_EQ(out.Value(GPH_ITEM_BALANCE_ON, ITEM_TYPE_FLAG), c.on ? 1u : 0u);
    }
}

TEST_F(GraphicsPagesTest, TheLevelOfARowIsItsFirstLevelBitSet)
{
    EXPECT_EQ(gph_SwatchLevel(0x400, 1), 3);
    EXPECT_EQ(gph_SwatchLevel(0x400, 0), 0);
    EXPECT_EQ(gph_SwatchLevel(0x400, 2), 0);
    EXPECT_EQ(gph_SwatchLevel(0x41, 0), 1);
    EXPECT_EQ(gph_SwatchLevel(0x80, 0), 0);  // bit 7 is no level bit
    EXPECT_EQ(gph_SwatchLevel(0x400000, 2), 7);
    EXPECT_EQ(gph_SwatchLevel(0xFFFFFFFF, 3), 0);
}

TEST_F(GraphicsPagesTest, TheImageProfileComboStoresWhatItsEntryStandsFor)
{
    struct Case {
        const char *entry;
        ULONGLONG on, same;
    };
    const Case cases[] = {{"Same as text and graphics", 1, 1}, {"None", 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        TearDown();
        SetUp();
        Install("brc5150");
        OutBlock out;
        // From the other entry, so that the choice changes something.
        const char *first = c.on ? "None" : "Same as text and graphics";
        Run(OpenColourSheet(1088) + "select 1082 " + first + "\nselect 1082 " + c.entry + "\nok\nok\n", &out);
        EXPECT_EQ(out.Value(ITEM_IMAGE_PROFILE_ON, ITEM_TYPE_FLAG), c.on);
        EXPECT_EQ(out.Value(GPH_ITEM_IMAGE_PROFILE_SAME, ITEM_TYPE_FLAG), c.same);
    }
}

TEST_F(GraphicsPagesTest, RestoreDefaultsFromHighResolutionTellsOfTheResolution)
{
    Install("brc5150");
    OutBlock out;
    Run(kGraphics + "select 1080 High resolution\nclick 1090\nbox ok\nok\n", &out);
    ASSERT_TRUE(BoxShown(u"Resolution is set to 600 dpi."));
    EXPECT_EQ(out.Value(ITEM_COLOR_SETTING, ITEM_TYPE_WORD), 257u);
    // The low word of 14 is the print quality.
    EXPECT_EQ(out.Value(ITEM_DM_RESOLUTION_PAIR, ITEM_TYPE_DWORD) & 0xFFFF, 600u);
    // From another print mode the defaults come back without a word.
    TearDown();
    SetUp();
    Install("brc5150");
    OutBlock quiet;
    Run(kGraphics + "select 1080 Fine text\nclick 1090\nok\n", &quiet);
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(quiet.Value(ITEM_COLOR_SETTING, ITEM_TYPE_WORD), 257u);
}

TEST_F(GraphicsPagesTest, TheHintShowsOnlyForFineTextInColourWithFineText)
{
    Install("brc5150");
    OutBlock out;
    Run(kGraphics + "picture plain\nselect 1079 Colour with fine text\nselect 1080 Fine text\npicture hint\n" +
            "select 1080 Standard\npicture standard\nok\n",
        &out);
    EXPECT_FALSE(bastests::g_looks["plain"].controls[GPH_ID_HINT].visible);
    EXPECT_TRUE(bastests::g_looks["hint"].controls[GPH_ID_HINT].visible);
    EXPECT_FALSE(bastests::g_looks["standard"].controls[GPH_ID_HINT].visible);
}

TEST_F(GraphicsPagesTest, TheColourMatchingListEditsTheSettingTheMatchingNames)
{
    Install("brc5150");
    OutBlock out;
    // Photographic (2) edits the gradation (390), by the system (3) the intent (23).
    Run(kGraphics + "select 1093 Photographic\nselect 1224 Smooth\npicture photo\nselect 1093 By the system\n" +
            "select 1224 Contrast\npicture system\nselect 1093 Off\npicture off\nok\n",
        &out);
    EXPECT_EQ(out.Value(GPH_ITEM_MATCHING_SECOND, ITEM_TYPE_BYTE), 1u);
    EXPECT_EQ(out.Value(ITEM_DM_ICM_INTENT, ITEM_TYPE_DWORD), 2u);
    // With matching off the list names no setting and offers nothing.
    EXPECT_EQ(Refusal(1224), "");
}

// ---- profiles ----

struct ProfileCase {
    const char *name;
    brtest::IccBytes bytes;
    bool accepted;
    const char16_t *message;  // part of the refusal's message
};

TEST_F(GraphicsPagesTest, AProfileChosenInTheFileDialogIsKeptOnlyWhenItCanBeUsed)
{
    brtest::IccBytes monitor = MonitorProfile();
    std::vector<ProfileCase> cases = {
        {"monitor RGB to XYZ", monitor, true, nullptr},
        {"scanner RGB to Lab", ScannerLabProfile(), true, nullptr},
        {"monitor with Lab", Patched(20, "Lab "), false, u"must use the XYZ connection space"},
        {"bad signature", Patched(36, "xxxx"), false, u"not a colour profile"},
        {"printer class", Patched(12, "prtr"), false, u"not a colour profile"},
        {"short file", brtest::IccBytes(monitor.begin(), monitor.begin() + 60), false, u"not a colour profile"},
    };
    for (const ProfileCase &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Install("brc5150");
        ASSERT_TRUE(PutFile(u"C:\\Profiles", u"test.icm", c.bytes));
        OutBlock out;
        std::string script = OpenColourSheet(1088) + "click 1000\nfile C:\\Profiles\\test.icm\n" +
                             (c.accepted ? "picture chosen\n" : "box ok\nfile cancel\n") + "ok\nok\n";
        Run(script, &out);
        EXPECT_EQ(out.Value(ITEM_PROFILE_ON, ITEM_TYPE_FLAG), c.accepted ? 1u : 0u);
        std::unique_ptr<OutBlock> stored = WithStoredExtended(out);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->Text(ITEM_PROFILE_PATH), c.accepted ? u"C:\\Profiles\\test.icm" : u"");
        if (!c.accepted) {
            EXPECT_TRUE(BoxShown(c.message));
            continue;
        }
        EXPECT_TRUE(Boxes().empty());
        const std::vector<std::u16string> &shown = bastests::g_looks["chosen"].controls[GPH_ID_GRAPHICS_PROFILE].choices;
        EXPECT_EQ(shown, (std::vector<std::u16string>{u"None", u"test.icm"}));
        // The job's colour matching takes every profile the dialog keeps.
        IccTransform transform = {};
        EXPECT_EQ(icc_LoadProfile(&transform, "C:\\Profiles\\test.icm"), ICC_OK);
        icc_ResetTransform(&transform);
    }
}

TEST_F(GraphicsPagesTest, APathOutsideTheCodePageOrTooLongIsRefused)
{
    struct Case {
        const char *name;
        std::u16string folder;
        const char16_t *message;
    };
    // 3 + 120 + 1 + 5 = 129 bytes.
    const Case cases[] = {
        {"a folder outside the code page", u"C:\\\u041f\u0440\u043e\u0444\u0438\u043b\u0438",
         u"cannot be opened"},
        {"a path of 129 bytes", u"C:\\" + std::u16string(120, u'p'), u"at most 128 bytes"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Install("brc5150");
        ASSERT_TRUE(PutFile(c.folder, u"a.icm", MonitorProfile()));
        OutBlock out;
        std::u16string path = c.folder + u"\\a.icm";
        Run(OpenColourSheet(1088) + "click 1001\nfile " + brtest::U8(path) + "\nbox ok\nfile cancel\nok\nok\n", &out);
        EXPECT_TRUE(BoxShown(c.message));
        EXPECT_EQ(out.Value(ITEM_IMAGE_PROFILE_ON, ITEM_TYPE_FLAG), 0u);
        std::unique_ptr<OutBlock> stored = WithStoredExtended(out);
        ASSERT_NE(stored, nullptr);
        EXPECT_EQ(stored->Text(ITEM_IMAGE_PROFILE_PATH), u"");
    }
}

// The picture writer of the tests, which at "picture delete" removes the
// profile the user chose, as if it went while the sheet was open.
bool TakeLookOrDelete(const std::string &name, const PltPicture &picture, std::string *reason)
{
    if (name == "delete")
        return DeleteFileW(u"C:\\Profiles\\gone.icm") != FALSE;
    return bastests::TakeLook(name, picture, reason);
}

TEST_F(GraphicsPagesTest, AStoredProfileThatCannotBeUsedIsDroppedWhenThePageOpens)
{
    Install("brc5150");
    plt_SetPictureWriter(TakeLookOrDelete);
    ASSERT_TRUE(PutFile(u"C:\\Profiles", u"gone.icm", MonitorProfile()));
    OutBlock out;
    Run(OpenColourSheet(1088) + "click 1000\nfile C:\\Profiles\\gone.icm\npicture delete\nok\n" +
            // The message shows while the sheet makes the page, before the sheet itself shows.
            "click 1088\nbox ok\ndialog 506\npicture reopened\nok\nok\n",
        &out);
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_NE(Boxes()[0].find(u"cannot be opened"), std::u16string::npos);
    EXPECT_NE(Boxes()[0].find(u"\nC:\\Profiles\\gone.icm"), std::u16string::npos);
    EXPECT_EQ(bastests::g_looks["reopened"].controls[GPH_ID_GRAPHICS_PROFILE].choices,
              std::vector<std::u16string>{u"None"});
    EXPECT_EQ(out.Value(ITEM_PROFILE_ON, ITEM_TYPE_FLAG), 0u);
    std::unique_ptr<OutBlock> stored = WithStoredExtended(out);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->Text(ITEM_PROFILE_PATH), u"");
}

TEST_F(GraphicsPagesTest, CancelOfTheColourSheetLeavesTheSettingsAsTheyWere)
{
    // Two untouched runs tell the bytes that differ from one opening to the next.
    std::vector<OutBlock> untouched(2);
    for (OutBlock &out : untouched) {
        TearDown();
        SetUp();
        Install("brc5150");
        Run(kGraphics + "ok\n", &out);
    }
    TearDown();
    SetUp();
    Install("brc5150");
    OutBlock cancelled;
    Run(OpenColourSheet(1091) + "check 1227\nselect 1228 Cyan\ntype 2601 -2\ntab\npage 0\ntype 1094 -20\ntab\n" +
            "page 2\nselect 1082 Same as text and graphics\ncancel\nok\n",
        &cancelled);
    const BYTE *a = (const BYTE *)untouched[0].block.get(), *b = (const BYTE *)untouched[1].block.get();
    const BYTE *c = (const BYTE *)cancelled.block.get();
    // The per-job settings file is named anew by each sheet.
    const BYTE *job = (const BYTE *)(ULONG_PTR)itm_GetTypedValue(cancelled.block.get(), nullptr,
                                                                 ITEM_JOB_SETTINGS_PATH, ITEM_TYPE_STRING);
    size_t jobStart = job ? (size_t)(job - c) : sizeof(DocumentSettings), jobEnd = jobStart + 258;
    for (size_t i = 0; i < sizeof(DocumentSettings); ++i) {
        if (a[i] == b[i] && (i < jobStart || i >= jobEnd)) {
            EXPECT_EQ(c[i], a[i]) << "byte " << i;
        }
    }
}

TEST_F(GraphicsPagesTest, TheColourTabsAreMirroredInARightToLeftInterface)
{
    Install("brc5150");
    ASSERT_TRUE(SetResourceString(5146, u"1037"));
    OutBlock out;
    Run(OpenColourSheet(1087) + "picture adjust\npage 1\npicture balance\npage 2\npicture profiles\nok\nok\n", &out);
    for (const char *name : {"adjust", "balance", "profiles"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(bastests::g_looks[name].mirrored);
    }
}

TEST_F(GraphicsPagesTest, TheMonochromeTabEditsTheValueOfTheObjectClassShown)
{
    Install("brk2040");
    OutBlock out;
    // By object, graphics: the brightness edit edits 276; all alike: 274. The
    // range is the feature's first two options, whatever its default is.
    Run(kGraphics + "check 1317\nselect 1098 Graphics\ntype 1094 12\ntab\ncheck 1311\ntype 1094 -7\ntab\n" +
            "type 1103 50\ntab\nok\n",
        &out);
    EXPECT_EQ((SHORT)out.Value(ITEM_BRIGHTNESS + 2, ITEM_TYPE_SHORT), 12);
    EXPECT_EQ((SHORT)out.Value(ITEM_BRIGHTNESS, ITEM_TYPE_SHORT), -7);
    EXPECT_EQ((SHORT)out.Value(ITEM_CONTRAST, ITEM_TYPE_SHORT), 50);
    EXPECT_TRUE(Boxes().empty());
}

}  // namespace
