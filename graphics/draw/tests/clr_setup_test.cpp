// The job's colour context: setup flags by settings, the profiles with their
// warning (OK goes on, Cancel fails and frees), paths that cannot be used
// exactly, shared records freed once, and the conversions that read settings.
#include <windows.h>

#include "draw/clr.h"
#include "driver_install.h"
#include "icc_writer.h"
#include "itm_ids.h"
#include "itm_testing.h"
#include "plt/memory.h"
#include "plt/root.h"
#include "plt/user.h"

#include <string>
#include <vector>

namespace {

// Fills in document settings, builds a colour context from them with clr_SetupColour, and checks
// its flags, its records and the conversions that use it. Message boxes are answered from a queue,
// so a test pushes its answer before the call that may raise the box and reads the log afterwards.
// The fixture counts live global blocks around each test; a context that setup hands out must
// therefore be freed before the test ends, while a failed setup has to clean up after itself.
class ClrSetup : public itmtest::ItemFixture {
protected:
    void SetUp() override
    {
        // The base comes first: the settings written below go through the documents it provides.
        ItemFixture::SetUp();
        ASSERT_TRUE(loaded_);
        Set(ITEM_COLOR_MODE, ITEM_TYPE_BYTE, 2);
        // Colour matching by the driver: the colour settings are available.
        Set(ITEM_COLOR_MATCHING, ITEM_TYPE_BYTE, 2);
        // Taken after the settings are written, so blocks they may have needed are not held
        // against the test.
        live_ = plt_LiveBlocks(PLT_MEM_GLOBAL);
    }
    void TearDown() override
    {
        // Compared before the base tears down, since blocks it releases would upset the count.
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live_);
        ItemFixture::TearDown();
    }
    void Set(WORD item, WORD type, ULONGLONG value)
    {
        itm_SetTypedValue(Doc(), Dev(), item, type, value);
    }
    void SetPath(WORD item, const std::u16string &path)
    {
        ValueSlot v = {};
        v.pointer = const_cast<char16_t *>(path.c_str());
        // The size is in bytes and includes the terminator: the 14 characters of C:\missing.icc
        // give 30.
        itm_SetValue(item, Doc(), Dev(), ITEM_TYPE_STRING, static_cast<DWORD>((path.size() + 1) * 2), &v);
    }
    // A usable monitor profile in the root; its Windows path.
    std::u16string GoodProfile()
    {
        // The rows of c are the three primaries, and their columns add up to the white point w
        // within rounding: 0.4361 + 0.3851 + 0.1431 = 0.9643.
        const double c[3][3] = {{0.4361, 0.2225, 0.0139}, {0.3851, 0.7169, 0.0971}, {0.1431, 0.0606, 0.7141}};
        const double w[3] = {0.9642, 1.0, 0.8249};
        brtest::IccBytes b = brtest::IccMatrixProfile(c, w, {0x0233});
        // The path below the root and the Windows path returned name the same file, so the two
        // have to change together.
        EXPECT_TRUE(plt_WriteFileAtomic(RootPath("drives/c/good.icc"), std::string(b.begin(), b.end())));
        return u"C:\\good.icc";
    }
    ColourContext *StartColour(INT expected)
    {
        // Starts as a value that is not null and must not be followed. A null result after a
        // failed setup thus shows that clr_SetupColour cleared the pointer itself.
        ColourContext *c = reinterpret_cast<ColourContext *>(1);
        EXPECT_EQ(clr_SetupColour(&c, Doc(), Dev(), nullptr, nullptr), expected);
        return c;
    }
    // Global blocks alive when the test body starts.
    size_t live_ = 0;
};

TEST_F(ClrSetup, SetupFlagsBySettings)
{
    struct Setting {
        WORD item, type;
        ULONGLONG value;
    };
    struct Case {
        const char *what;
        std::vector<Setting> settings;
        WORD flags;
    };
    const WORD B = ITEM_TYPE_BYTE, S = ITEM_TYPE_SHORT, F = ITEM_TYPE_FLAG, D = ITEM_TYPE_DWORD;
    // Item 273 picks the classes by bits: 1 text, 2 graphics, 4 images. With 1314 set the classes
    // have their own values and give 0x01, 0x04 and 0x10, and the grey gains of text and graphics
    // add 0x02 and 0x08. Without it one set serves all, giving 0x20 and, with a gain, 0x40. An
    // adjustment whose values are all zero gives no flag.
    const Case cases[] = {
        {"nothing asked", {}, 0},
        {"text adjustment and its grey gain", {{1314, F, 1}, {273, D, 1}, {275, S, 10}, {1326, F, 1}}, 0x3},
        {"graphics adjustment without grey treatment", {{1314, F, 1}, {273, D, 2}, {284, S, 5}}, 0x4},
        {"graphics grey gain", {{1314, F, 1}, {273, D, 2}, {280, S, 5}, {1327, F, 1}}, 0xC},
        {"image adjustment", {{1314, F, 1}, {273, D, 4}, {281, S, 5}}, 0x10},
        {"per class but all values zero", {{1314, F, 1}, {273, D, 7}}, 0},
        {"one set for all", {{273, D, 4}, {274, S, 10}}, 0x20},
        {"one set with a grey gain", {{273, D, 1}, {282, S, 10}, {1327, F, 1}}, 0x60},
        {"monitor profile", {{286, B, 1}, {287, B, 1}, {288, B, 3}}, 0x80},
        {"monitor index 5 still below 6", {{286, B, 1}, {287, B, 5}, {288, B, 3}}, 0x80},
        {"monitor gamma index 10", {{286, B, 1}, {287, B, 1}, {288, B, 10}}, 0},
        {"engine", {{291, B, 2}}, 0x400},
    };
    for (const Case &c : cases) {
        // Wipes what the row before has set. That takes the colour mode and the matching with it,
        // so both are written again before the row's own settings.
        std::memset(Doc(), 0, sizeof(DocumentSettings));
        Set(ITEM_COLOR_MODE, B, 2);
        Set(ITEM_COLOR_MATCHING, B, 2);
        for (const Setting &s : c.settings)
            Set(s.item, s.type, s.value);
        ColourContext *ctx = StartColour(0);
        ASSERT_NE(ctx, nullptr) << c.what;
        EXPECT_EQ(ctx->setupFlags, c.flags) << c.what;
        clr_FreeColourContext(&ctx);
        // Freeing also sets the caller's pointer to null.
        EXPECT_EQ(ctx, nullptr);
    }
}

TEST_F(ClrSetup, MonitorIndicesPastTheTablesGiveNoProfileAndNoWarning)
{
    struct Case {
        BYTE white, gamma;
        bool profile;
    };
    // The first pair is the one that works; the others move one index at a time past its table.
    // Setup succeeds in all three, so code that uses the context has to test the monitor pointer.
    const Case cases[] = {{1, 3, true}, {3, 3, false}, {1, 5, false}};
    for (const Case &c : cases) {
        Set(286, ITEM_TYPE_BYTE, 1);
        Set(287, ITEM_TYPE_BYTE, c.white);
        Set(288, ITEM_TYPE_BYTE, c.gamma);
        plt_ClearMessageBoxLog();
        ColourContext *ctx = StartColour(0);
        ASSERT_NE(ctx, nullptr);
        EXPECT_EQ(ctx->monitor != nullptr, c.profile) << (int)c.white << " " << (int)c.gamma;
        // An index past the table is passed over silently, unlike a profile file that cannot be
        // opened.
        EXPECT_TRUE(plt_MessageBoxLog().empty());
        clr_FreeColourContext(&ctx);
    }
}

TEST_F(ClrSetup, AProfileThatCannotBeOpenedWarnsOnceOkGoesOnCancelFails)
{
    // 2 takes the profile from a file; the monitor tests use 1.
    Set(286, ITEM_TYPE_BYTE, 2);
    Set(1303, ITEM_TYPE_FLAG, 1);
    Set(1304, ITEM_TYPE_FLAG, 1);
    Set(1305, ITEM_TYPE_FLAG, 1);
    SetPath(ITEM_PROFILE_PATH, u"C:\\missing.icc");
    plt_ClearMessageBoxLog();
    plt_PushMessageBoxAnswer(IDOK);
    ColourContext *ctx = StartColour(0);
    ASSERT_NE(ctx, nullptr);
    // Both profile flags stay set although neither profile was opened. The pointers tell whether
    // there is a profile, not the flags.
    EXPECT_EQ(ctx->setupFlags, 0x300);
    EXPECT_EQ(ctx->graphicsProfile, nullptr);
    EXPECT_EQ(ctx->imageProfile, nullptr);
    std::vector<PltMessageBox> log = plt_MessageBoxLog();
    // Graphics and images share the one path here, so a single failure is reported once and not
    // again for images.
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].caption, u"警告");
    EXPECT_EQ(log[0].text, u"ICCプロファイルが使用できません。\n色補正を実施せず印刷処理を続行します。");
    EXPECT_EQ(log[0].type, static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION));
    EXPECT_EQ(log[0].owner, 0u);
    clr_FreeColourContext(&ctx);
    plt_PushMessageBoxAnswer(IDCANCEL);
    // After Cancel there is no context to free, and the block count at teardown shows whether the
    // failed setup released what it had built.
    EXPECT_EQ(StartColour(CLR_GRAPHICS_PROFILE_FAILED), nullptr);
    // An image profile of its own that fails gives -4.
    Set(1303, ITEM_TYPE_FLAG, 0);
    // With 1303 off graphics no longer wants a profile, and with 1305 off images take their own
    // path, so the failure is now that of the image profile.
    Set(1305, ITEM_TYPE_FLAG, 0);
    SetPath(ITEM_IMAGE_PROFILE_PATH, u"C:\\also_missing.icc");
    plt_PushMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(StartColour(CLR_IMAGE_PROFILE_FAILED), nullptr);
}

TEST_F(ClrSetup, TheWarningTextComesFromTheResourceModuleWithThePath)
{
    ASSERT_TRUE(brtest::InstallDriverFile("brennares.zrs"));
    std::u16string file = std::u16string(brtest::kDriverDirectory) + u"brennares.zrs";
    // Loaded as data: the strings can be read, but no code of the module is run.
    HMODULE resources = LoadLibraryExW(file.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(resources, nullptr);
    struct Case {
        const char *what;
        HMODULE module;
        LPCWSTR path;
        int answer;
        std::u16string text;
        INT result;
    };
    // The text from the module needs both a module and a path; if either is missing the built-in
    // text is shown.
    const Case cases[] = {
        {"string 1 with the path, OK", resources, u"C:\\x.icc", IDOK,
         u"The colour profile C:\\x.icc cannot be used for printing.", 0},
        {"Cancel answers the code", resources, u"C:\\x.icc", IDCANCEL,
         u"The colour profile C:\\x.icc cannot be used for printing.", -4},
        {"no path: the built-in text", resources, u"", IDOK,
         u"ICCプロファイルが使用できません。\n色補正を実施せず印刷処理を続行します。", 0},
        {"no module: the built-in text", nullptr, u"C:\\x.icc", IDCANCEL,
         u"ICCプロファイルが使用できません。\n色補正を実施せず印刷処理を続行します。", -3},
    };
    for (const Case &c : cases) {
        plt_ClearMessageBoxLog();
        plt_PushMessageBoxAnswer(c.answer);
        // OK gives 0 whatever code was passed in, and Cancel hands that code back. Rows that
        // expect 0 therefore pass -3, so that the 0 must come from the answer.
        EXPECT_EQ(clr_ShowProfileWarning(c.result == 0 ? -3 : c.result, c.path, c.module), c.result) << c.what;
        std::vector<PltMessageBox> log = plt_MessageBoxLog();
        ASSERT_EQ(log.size(), 1u) << c.what;
        EXPECT_EQ(log[0].text, c.text) << c.what;
        EXPECT_EQ(log[0].caption, u"警告") << c.what;
        // The sample resources are not in a right-to-left language.
        EXPECT_EQ(log[0].type & (MB_RIGHT | MB_RTLREADING), 0u) << c.what;
    }
    FreeLibrary(resources);
}

TEST_F(ClrSetup, SharedRecordsAreFreedOnce)
{
    std::u16string path = GoodProfile();
    Set(286, ITEM_TYPE_BYTE, 2);
    Set(1303, ITEM_TYPE_FLAG, 1);
    Set(1304, ITEM_TYPE_FLAG, 1);
    Set(1305, ITEM_TYPE_FLAG, 1);
    // One set of values for all classes, with 7 below choosing text, graphics and images; this is
    // what makes the adjustments one shared record.
    Set(1314, ITEM_TYPE_FLAG, 0);
    Set(273, ITEM_TYPE_DWORD, 7);
    Set(274, ITEM_TYPE_SHORT, 20);
    Set(1326, ITEM_TYPE_FLAG, 1);
    SetPath(ITEM_PROFILE_PATH, path);
    plt_ClearMessageBoxLog();
    ColourContext *ctx = StartColour(0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_TRUE(plt_MessageBoxLog().empty());
    ASSERT_NE(ctx->graphicsProfile, nullptr);
    // The same pointer, not an equal copy, so freeing both members separately would release one
    // block twice.
    EXPECT_EQ(ctx->imageProfile, ctx->graphicsProfile);
    EXPECT_EQ(ctx->textAdjust, ctx->imageAdjust);
    EXPECT_EQ(ctx->textGain, ctx->graphicsGain);
    // Needed because the comparison before it would also hold for two null pointers.
    EXPECT_NE(ctx->textGain, nullptr);
    EXPECT_EQ(clr_FreeColourContext(&ctx), 0);
    EXPECT_EQ(ctx, nullptr);
    // Freeing a pointer that is already null succeeds; a null address of the pointer is the error.
    EXPECT_EQ(clr_FreeColourContext(&ctx), 0);
    EXPECT_EQ(clr_FreeColourContext(nullptr), -1);
}

TEST_F(ClrSetup, PathsThatDoNotConvertExactlyFailThatProfile)
{
    GoodProfile();
    Set(286, ITEM_TYPE_BYTE, 2);
    Set(1303, ITEM_TYPE_FLAG, 1);
    struct Case {
        const char *what;
        std::u16string path;
    };
    const Case cases[] = {
        // A character the ANSI code page lacks would be replaced and name another file.
        {"character the ANSI page lacks", u"C:\\go\u4E00od.icc"},
        {"best-fit character", u"C:\\g\u0153od.icc"},
    };
    for (const Case &c : cases) {
        SetPath(ITEM_PROFILE_PATH, c.path);
        plt_ClearMessageBoxLog();
        plt_PushMessageBoxAnswer(IDCANCEL);
        EXPECT_EQ(StartColour(CLR_GRAPHICS_PROFILE_FAILED), nullptr) << c.what;
        // One box a row, which shows that the failure was reported and that Cancel was the answer
        // to it.
        EXPECT_EQ(plt_MessageBoxLog().size(), 1u) << c.what;
    }
    // Under a double-byte ANSI code page the longest path the item holds (128
    // characters, 256 bytes) converts whole, and a Japanese name opens its file.
    ASSERT_TRUE(plt_SetSetting("acp", "932"));
    {
        const double c[3][3] = {{0.4361, 0.2225, 0.0139}, {0.3851, 0.7169, 0.0971}, {0.1431, 0.0606, 0.7141}};
        const double w[3] = {0.9642, 1.0, 0.8249};
        brtest::IccBytes b = brtest::IccMatrixProfile(c, w, {0x0233});
        // The same profile data as GoodProfile, under a name that needs the double-byte code page.
        ASSERT_TRUE(plt_WriteFileAtomic(RootPath("drives/c/色.icc"), std::string(b.begin(), b.end())));
    }
    SetPath(ITEM_PROFILE_PATH, u"C:\\色.icc");
    plt_ClearMessageBoxLog();
    ColourContext *japanese = StartColour(0);
    ASSERT_NE(japanese, nullptr);
    EXPECT_NE(japanese->graphicsProfile, nullptr);
    EXPECT_TRUE(plt_MessageBoxLog().empty());
    clr_FreeColourContext(&japanese);
    // 3 + 124 = 127 characters, which take 3 + 2 * 124 = 251 bytes in code page 932.
    SetPath(ITEM_PROFILE_PATH, u"C:\\" + std::u16string(124, u'色'));
    plt_PushMessageBoxAnswer(IDCANCEL);
    EXPECT_EQ(StartColour(CLR_GRAPHICS_PROFILE_FAILED), nullptr);  // converts whole; the file does not exist
    // Puts the code page back, so that the rest runs under 1252.
    ASSERT_TRUE(plt_SetSetting("acp", "1252"));
    // A path that fills the whole item without its terminator is not read past the
    // item: the settings access refuses it, and no profile is used.
    std::u16string full(129, u'a');
    WORD type = 0;
    DWORD size = 0;
    ValueSlot v = {};
    // The slot receives a pointer to the item's own storage, which is why the copy below changes
    // the setting itself.
    ASSERT_EQ(itm_GetValue(ITEM_PROFILE_PATH, Doc(), Dev(), &type, &size, &v), 0);
    // 129 characters of two bytes, with no terminator among them.
    std::memcpy(v.pointer, full.data(), 258);
    ColourContext *ctx = StartColour(0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->graphicsProfile, nullptr);
    clr_FreeColourContext(&ctx);
}

TEST_F(ClrSetup, UnreadableSettingsLeaveTheFlagsZeroAndFailConversions)
{
    // The same kind of text adjustment sets flags in SetupFlagsBySettings, so a 0 here comes from
    // the settings being out of reach.
    Set(1314, ITEM_TYPE_FLAG, 1);
    Set(273, ITEM_TYPE_DWORD, 1);
    Set(275, ITEM_TYPE_SHORT, 10);
    // The library is counted by references, and one unload gives up just one. This has to follow
    // the writes above, which still need it.
    while (itm_SettingsLibraryReferences())
        itm_UnloadSettingsLibrary();
    ColourContext *ctx = StartColour(0);
    ASSERT_NE(ctx, nullptr);
    EXPECT_EQ(ctx->setupFlags, 0);
    BYTE px[3] = {1, 2, 3}, out[3];
    // Setup gets by without settings, but a conversion reports an error and does not pass the
    // pixels through unadjusted.
    EXPECT_EQ(clr_ConvertPixels(ctx, nullptr, Doc(), Dev(), FALSE, px, out, 1, 1, 0, FALSE), CLR_BAD_ARGUMENT);
    clr_FreeColourContext(&ctx);
}

TEST_F(ClrSetup, BlackOutputForBothClassesAndGreyTreatmentInMonochrome)
{
    // Black output is a setting of monochrome printing.
    Set(ITEM_COLOR_MODE, ITEM_TYPE_BYTE, 1);
    // 3 covers both classes, as the loop over 0 and 1 shows.
    Set(ITEM_BLACK_PRINT, ITEM_TYPE_BYTE, 3);
    ColourContext *ctx = StartColour(0);
    ASSERT_NE(ctx, nullptr);
    const BYTE px[] = {255, 255, 255, 10, 20, 30, 254, 255, 255};
    BYTE out[9];
    for (INT cls : {0, 1}) {
        EXPECT_EQ(clr_ConvertPixels(ctx, nullptr, Doc(), Dev(), FALSE, px, out, 3, 1, cls, FALSE), CLR_OUT_RGB);
        const BYTE want[] = {255, 255, 255, 0, 0, 0, 0, 0, 0};
        EXPECT_EQ(std::vector<BYTE>(out, out + 9), std::vector<BYTE>(want, want + 9)) << cls;
    }
    // While stamps are drawn the colours pass unchanged.
    EXPECT_EQ(clr_ConvertPixels(ctx, nullptr, Doc(), Dev(), TRUE, px, out, 3, 1, 0, FALSE), CLR_OUT_RGB);
    EXPECT_EQ(std::vector<BYTE>(out, out + 9), std::vector<BYTE>(px, px + 9));
    // 0 and 1 are the classes this call takes; 2 is refused.
    EXPECT_EQ(clr_ConvertPixels(ctx, nullptr, Doc(), Dev(), FALSE, px, out, 3, 1, 2, FALSE), CLR_BAD_ARGUMENT);
    EXPECT_EQ(clr_ConvertPixels(ctx, nullptr, Doc(), Dev(), FALSE, px, out, 65536, 1, 0, FALSE), CLR_TOO_LARGE);
    clr_FreeColourContext(&ctx);
    // Monochrome with the grey treatment of text: equal bytes give one ink byte.
    Set(ITEM_BLACK_PRINT, ITEM_TYPE_BYTE, 0);
    // Black output had to be switched off first: it would turn the ink byte into full ink, 255,
    // instead of 155.
    Set(1326, ITEM_TYPE_FLAG, 1);
    ctx = StartColour(0);
    const BYTE grey[] = {100, 100, 100};
    EXPECT_EQ(clr_ConvertPixels(ctx, nullptr, Doc(), Dev(), FALSE, grey, out, 1, 1, 0, FALSE), CLR_OUT_GRAY);
    // 255 - 100, with no gain in between.
    EXPECT_EQ(out[0], 155);
    clr_FreeColourContext(&ctx);
}

TEST_F(ClrSetup, ImageConversion)
{
    // White index 1 with gamma index 3 is a pair for which setup does build a monitor profile.
    Set(286, ITEM_TYPE_BYTE, 1);
    Set(287, ITEM_TYPE_BYTE, 1);
    Set(288, ITEM_TYPE_BYTE, 3);
    ColourContext *ctx = StartColour(0);
    ASSERT_NE(ctx, nullptr);
    ASSERT_NE(ctx->monitor, nullptr);
    const BYTE px[] = {10, 128, 250, 0, 0, 0};
    BYTE out[6], want[6];
    // An empty chain word copies.
    EXPECT_EQ(clr_ConvertImage(ctx, px, out, 2, 1, nullptr, nullptr, 0, CLR_KIND_RGB, 24, FALSE), CLR_OUT_RGB);
    EXPECT_EQ(std::vector<BYTE>(out, out + 6), std::vector<BYTE>(px, px + 6));
    // Setup built the profile but left the chain word empty, so the step has to be asked for here
    // before it has an effect.
    ctx->imageChain = CLR_CHAIN_MONITOR;
    EXPECT_EQ(clr_ConvertImage(ctx, px, out, 2, 1, nullptr, nullptr, 0, CLR_KIND_RGB, 24, FALSE), CLR_OUT_RGB);
    icc_ConvertRgb(ctx->monitor, px, want, 2);
    EXPECT_EQ(std::vector<BYTE>(out, out + 6), std::vector<BYTE>(want, want + 6));
    // An indexed black-and-white image: only the palette, as inverted luminance.
    BYTE palOut[6];
    const BYTE pal[] = {0, 0, 0, 255, 255, 255};
    // No pixels are passed because the palette is all that is converted. Each entry of three bytes
    // becomes one: black 255, white 0.
    EXPECT_EQ(clr_ConvertImage(ctx, nullptr, nullptr, 8, 8, pal, palOut, 2, CLR_KIND_INDEXED, 1, TRUE), CLR_OUT_GRAY);
    EXPECT_EQ(palOut[0], 255);
    EXPECT_EQ(palOut[1], 0);
    EXPECT_EQ(clr_ImageChainMode(ctx), 3);
    ctx->imageChain |= CLR_CHAIN_HOLD;
    // The hold bit changes the mode from 3 to 4 while the monitor bit stays set.
    EXPECT_EQ(clr_ImageChainMode(ctx), 4);
    EXPECT_EQ(clr_ImageChainMode(nullptr), -1);
    struct Case {
        const char *what;
        DWORD w, h;
        INT kind;
        DWORD bits;
        INT expected;
    };
    // Sizes and formats are turned down before the pixels are read; the buffers here would hold no
    // more than two.
    const Case cases[] = {
        {"side above 65,535", 65536, 1, CLR_KIND_RGB, 24, CLR_TOO_LARGE},
        {"height above 65,535", 1, 65536, CLR_KIND_RGB, 24, CLR_TOO_LARGE},
        {"RGB of 32 bits", 1, 1, CLR_KIND_RGB, 32, CLR_BAD_ARGUMENT},
        {"indexed of 2 bits", 1, 1, CLR_KIND_INDEXED, 2, CLR_BAD_ARGUMENT},
        {"another kind", 1, 1, 3, 8, CLR_BAD_ARGUMENT},
    };
    for (const Case &c : cases)
        EXPECT_EQ(clr_ConvertImage(ctx, px, out, c.w, c.h, pal, palOut, 2, c.kind, c.bits, FALSE), c.expected)
            << c.what;
    // With an indexed image the missing palette is an error, whereas the RGB calls above pass null
    // for it and succeed.
    EXPECT_EQ(clr_ConvertImage(ctx, px, out, 1, 1, nullptr, palOut, 2, CLR_KIND_INDEXED, 8, FALSE), CLR_BAD_ARGUMENT);
    clr_FreeColourContext(&ctx);
}

}  // namespace
