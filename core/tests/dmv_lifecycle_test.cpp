// Settings lifecycle: item reads with the colour-mode rules, DEVMODE migration
// and DrvConvertDevMode's size and mode rules, device-settings migration, load
// and save.
#include "dmv.h"

#include "cst_testing.h"
#include "itm_behav.h"
#include "plt/root.h"
#include "plt/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

using namespace csttest;

class Lifecycle : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        OpenModel(TestModel());
        ASSERT_TRUE(plt_AddTestPrinter(u"Office", u"Brenna Test", u"model.ddd"));
        std::u16string name = u"Office";
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &printer_, nullptr));
        ASSERT_EQ(itm_BuildDefaultSettings(session_, Doc(), Dev(), TEXT("Office")), 1);
    }
    void TearDown() override
    {
        if (printer_)
            ClosePrinter(printer_);
        EngineFixture::TearDown();
    }
    // The private part's u16 at an offset.
    static void PutWord(DriverDevmode *dm, DWORD offset, WORD v) { std::memcpy(dm->driverPrivate + offset, &v, 2); }
    INT Convert(const DEVMODEW *in, DriverDevmode *out, DWORD size = DRIVER_DEVMODE_SIZE, DWORD mode = CDM_CONVERT)
    {
        return dmv_ConvertDevmode(TEXT("Office"), session_, in, out ? &out->dm : nullptr, &size, mode);
    }

    HANDLE printer_ = nullptr;
};

TEST_F(Lifecycle, ColourModeRulesOfReads)
{
    Set(ITEM_COLOR_MATCHING, 2);
    Set(ITEM_COLOR_WORD_FIRST, 7);
    Set(ITEM_BLACK_PRINT, 3);
    struct Case {
        INT colour;
        WORD item;
        ULONGLONG value;
    } cases[] = {{1, ITEM_COLOR_WORD_FIRST, 0},
                 {1, ITEM_BLACK_PRINT, 3},
                 {0, ITEM_COLOR_WORD_FIRST, 7},
                 {0, ITEM_BLACK_PRINT, 0}};
    for (const Case &c : cases) {
        Set(ITEM_COLOR_MODE, c.colour);
        EXPECT_EQ(c.value, dmv_GetValueOrMinusOne(Doc(), Dev(), c.item)) << c.colour << " " << c.item;
    }
    Set(ITEM_AT_600_DPI, 5);
    Set(ITEM_DM_PRINT_QUALITY, 300);
    EXPECT_EQ(0u, dmv_GetValueOrMinusOne(Doc(), Dev(), ITEM_AT_600_DPI));
    Set(ITEM_DM_PRINT_QUALITY, 600);
    EXPECT_EQ(5u, dmv_GetValueOrMinusOne(Doc(), Dev(), ITEM_AT_600_DPI));
    Set(ITEM_HEADER_MODE, 1);
    EXPECT_EQ(0x1010802u, dmv_GetValueOrMinusOne(Doc(), Dev(), ITEM_STREAM_VERSION));
    // A document item without its block fails.
    EXPECT_EQ(0xFFFFFFFFu, dmv_GetValueOrMinusOne(nullptr, Dev(), ITEM_COLOR_WORD_FIRST));
}

TEST_F(Lifecycle, ConvertSizeAndModeRules)
{
    auto in = std::make_unique<DriverDevmode>(Doc()->devmode);
    auto out = std::make_unique<DriverDevmode>();
    struct Case {
        DWORD size;
        DWORD mode;
        INT result;
        DWORD sizeAfter;
        DWORD error;
    } cases[] = {
        {1547, CDM_CONVERT, -1, 1548, ERROR_INSUFFICIENT_BUFFER},
        {0, CDM_CONVERT, -1, 1548, ERROR_INSUFFICIENT_BUFFER},
        {1548, CDM_CONVERT, 2, 1548, 0xdeadbeef},
        {1549, CDM_CONVERT, 2, 1548, 0xdeadbeef},
        {1547, CDM_DRIVER_DEFAULT, -1, 1548, ERROR_INSUFFICIENT_BUFFER},
        {1548, CDM_DRIVER_DEFAULT, 3, 1548, 0xdeadbeef},
        {1548, 2, -2, 1548, 0xdeadbeef},
        {1548, 3, -2, 1548, 0xdeadbeef},
        {1548, 0, -2, 1548, 0xdeadbeef},
    };
    for (const Case &c : cases) {
        DWORD size = c.size;
        SetLastError(0xdeadbeef);
        EXPECT_EQ(c.result, dmv_ConvertDevmode(TEXT("Office"), session_, &in->dm, &out->dm, &size, c.mode))
            << c.size << " " << c.mode;
        EXPECT_EQ(c.sizeAfter, size);
        if (c.result < 0) {
            EXPECT_EQ(c.error, GetLastError());
        }
    }
    SetLastError(0xdeadbeef);
    EXPECT_EQ(-2, dmv_ConvertDevmode(TEXT("Office"), session_, &in->dm, &out->dm, nullptr, CDM_CONVERT));
    EXPECT_EQ((DWORD)ERROR_INVALID_PARAMETER, GetLastError());
    DWORD size = 1548;
    EXPECT_EQ(-2, dmv_ConvertDevmode(TEXT("Office"), nullptr, &in->dm, &out->dm, &size, CDM_CONVERT));
    EXPECT_EQ(-2, dmv_ConvertDevmode(TEXT("Office"), session_, nullptr, &out->dm, &size, CDM_CONVERT));
}

TEST_F(Lifecycle, StoredDevmodesByVersion)
{
    Set(ITEM_DM_ORIENTATION, 2);
    const DriverDevmode own = Doc()->devmode;
    DocumentSettings defaults;
    ASSERT_EQ(1, itm_BuildDefaultSettings(session_, &defaults, nullptr, TEXT("Office")));
    struct Case {
        const char *what;
        WORD layout;
        WORD format;
        const char16_t *name;  // null keeps the model name
        WORD driverExtra;
        INT result;            // 1 upgraded, 2 copied, 3 defaults
    } cases[] = {
        {"own", SETTINGS_LAYOUT_VERSION, SETTINGS_CONFIG_STAMP, nullptr, DRIVER_DEVMODE_EXTRA, 2},
        {"name in other case", SETTINGS_LAYOUT_VERSION, SETTINGS_CONFIG_STAMP, u"BRENNA TEST 1", DRIVER_DEVMODE_EXTRA, 2},
        {"other model", SETTINGS_LAYOUT_VERSION, SETTINGS_CONFIG_STAMP, u"Other Model", DRIVER_DEVMODE_EXTRA, 3},
        {"older layout, current format", 0x5010, SETTINGS_CONFIG_STAMP, nullptr, DRIVER_DEVMODE_EXTRA, 3},
        {"newer format", SETTINGS_LAYOUT_VERSION, 0x2200, nullptr, DRIVER_DEVMODE_EXTRA, 3},
        {"older format", 0x5010, 0x2100, nullptr, DRIVER_DEVMODE_EXTRA, 1},
        {"old field layout", 0x4005, 0x2100, nullptr, DRIVER_DEVMODE_EXTRA, 3},
        {"short dmDriverExtra", SETTINGS_LAYOUT_VERSION, SETTINGS_CONFIG_STAMP, nullptr, 40, 3},
        {"larger dmDriverExtra", SETTINGS_LAYOUT_VERSION, SETTINGS_CONFIG_STAMP, nullptr, 1400, 3},
    };
    for (const Case &c : cases) {
        std::vector<BYTE> bytes(4096, 0);
        std::memcpy(bytes.data(), &own, sizeof(own));
        DriverDevmode *in = reinterpret_cast<DriverDevmode *>(bytes.data());
        PutWord(in, 0, c.layout);
        PutWord(in, 2, c.format);
        if (c.name) {
            std::memset(in->driverPrivate + 4, 0, 64);
            std::memcpy(in->driverPrivate + 4, c.name, std::char_traits<char16_t>::length(c.name) * 2);
        }
        in->dm.dmDriverExtra = c.driverExtra;
        auto out = std::make_unique<DriverDevmode>();
        EXPECT_EQ(c.result, Convert(&in->dm, out.get())) << c.what;
        if (c.result == 3) {
            EXPECT_EQ(0, std::memcmp(out.get(), &defaults.devmode, sizeof(DriverDevmode))) << c.what;
        } else {
            EXPECT_EQ(2, Get(ITEM_DM_ORIENTATION, reinterpret_cast<DocumentSettings *>(bytes.data()))) << c.what;
            std::memcpy(bytes.data(), out.get(), sizeof(DriverDevmode));
            EXPECT_EQ(2, Get(ITEM_DM_ORIENTATION, reinterpret_cast<DocumentSettings *>(bytes.data()))) << c.what;
            EXPECT_EQ(SETTINGS_LAYOUT_VERSION,
                      Get(ITEM_PRIVATE_LAYOUT_WORD, reinterpret_cast<DocumentSettings *>(bytes.data())));
            EXPECT_EQ(SETTINGS_CONFIG_STAMP,
                      Get(ITEM_PRIVATE_CONFIG_STAMP, reinterpret_cast<DocumentSettings *>(bytes.data())));
        }
    }
}

// A stored DEVMODE of an older format word is upgraded over the model defaults with the fixes its layout needs,
// against a model whose class, colour settings and printer options carry defaults of their own.
class Upgrade : public EngineFixture {
protected:
    void SetUp() override
    {
        EngineFixture::SetUp();
        ASSERT_TRUE(plt_AddTestPrinter(u"Office", u"Brenna Test", u"model.ddd"));
    }
    // The test model with a model class, and defaults 3 for item 271 and 5 for item 350.
    void OpenUpgradeModel(WORD modelClass)
    {
        if (session_)
            ddd_CloseSession(session_);
        session_ = nullptr;
        MbdModel m = TestModel();
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_MODEL_CLASS, Feature("Model class", {51371}));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 51371, Option("Class", mbd_Word(modelClass)));
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_COLOR_SETTING, Feature("Colour setting", {2711, 2712}, 2));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 2711, Option("Plain", mbd_Word(1)));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 2712, Option("Vivid", mbd_Word(3)));
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, ITEM_COLOR_SETTING_LINKED, Feature("Linked setting", {3501, 3502}, 2));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 3501, Option("Off", mbd_Word(0)));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 3502, Option("Five", mbd_Word(5)));
        OpenModel(m);
    }
    INT Convert(const DEVMODEW *in, DriverDevmode *out, const WCHAR *printer)
    {
        DWORD size = DRIVER_DEVMODE_SIZE;
        return dmv_ConvertDevmode(printer, session_, in, &out->dm, &size, CDM_CONVERT);
    }
};

TEST_F(Upgrade, FixesOfAnOlderFormat)
{
    struct Case {
        const char *what;
        WORD modelClass;
        WORD layout;
        WORD storedExtra;
        const char16_t *printer;
        WORD stored271, stored350;
        BYTE low454, high454, low455, high455;  // stored items 1308, 1311, 1306, 1309
        INT result;                             // 1 upgraded, 3 the defaults
        WORD want271, want350;
        BYTE want454, want455;
        bool optionsCopied;  // items 456, 457, 1332 to 1334 from the printer's 5651, 5652, 5649, 5648, 5650
    } cases[] = {
        {"class 0x2x: item 271 from its default", 0x21, 0x5010, DRIVER_DEVMODE_EXTRA, u"Office", 1, 5, 0, 0, 0, 0, 1, 3,
         5, 0, 0, false},
        {"class 0x1x: item 271 kept", 0x11, 0x5010, DRIVER_DEVMODE_EXTRA, u"Office", 1, 5, 0, 0, 0, 0, 1, 1, 5, 0, 0,
         false},
        {"item 350 at 0: restored", 0x11, 0x5010, DRIVER_DEVMODE_EXTRA, u"Office", 1, 0, 0, 0, 0, 0, 1, 1, 5, 0, 0,
         false},
        {"layout 0x5005: no flags, no options", 0x11, 0x5005, DRIVER_DEVMODE_EXTRA, u"Nowhere", 1, 5, 1, 1, 1, 1, 1, 1,
         5, 0, 0, false},
        {"layout 0x5004: both flags of 454", 0x11, 0x5004, DRIVER_DEVMODE_EXTRA, u"Office", 1, 5, 1, 1, 0, 0, 1, 1, 5,
         3, 0, true},
        {"layout 0x5004: low of 454, high of 455", 0x11, 0x5004, DRIVER_DEVMODE_EXTRA, u"Office", 1, 5, 1, 0, 0, 1, 1,
         1, 5, 1, 2, true},
        {"layout 0x5003: high of 454, low of 455", 0x11, 0x5003, DRIVER_DEVMODE_EXTRA, u"Office", 1, 5, 0, 1, 1, 0, 1,
         1, 5, 2, 1, true},
        {"no printer for the options: the defaults", 0x11, 0x5004, DRIVER_DEVMODE_EXTRA, u"Nowhere", 1, 5, 1, 1, 0, 0,
         3, 0, 0, 0, 0, false},
        {"more private bytes than copied: the defaults", 0x11, 0x5010, 1400, u"Office", 1, 5, 0, 0, 0, 0, 3, 0, 0, 0, 0,
         false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        OpenUpgradeModel(c.modelClass);
        std::u16string printer = c.printer;
        std::memset(Doc(), 0, sizeof(DocumentSettings));
        ASSERT_EQ(itm_BuildDefaultSettings(session_, Doc(), Dev(), TEXT("Office")), 1);
        auto defaults = std::make_unique<DocumentSettings>();
        ASSERT_EQ(1, itm_BuildDefaultSettings(session_, defaults.get(), nullptr, printer.c_str()));
        Set(ITEM_COLOR_MODE, 1);  // the black-print flags are read in colour
        Set(ITEM_COLOR_SETTING, c.stored271);
        Set(ITEM_COLOR_SETTING_LINKED, c.stored350);
        Set(ITEM_BLACK_PRINT_LOW, c.low454);
        Set(ITEM_BLACK_PRINT_HIGH, c.high454);
        Set(ITEM_BLACK_PRINT_B_LOW, c.low455);
        Set(ITEM_BLACK_PRINT_B_HIGH, c.high455);
        Set(ITEM_BLACK_PRINT, 0);
        Set(ITEM_BLACK_PRINT_B, 0);
        Set(ITEM_DM_ORIENTATION, 2);
        // The printer's own options, stored in its printer data.
        const WORD from[] = {ITEM_DEVICE_OPTION_A, ITEM_DEVICE_SOURCE_FOLLOWS_TRAY, ITEM_DEVICE_OFFER_STREAM_VERSION,
                             ITEM_DEVICE_FAX_MODE, ITEM_DEVICE_OPTION_B};
        const INT installed[] = {7, 9, 1, 1, 1};
        for (int i = 0; i < 5; i++)
            Set(from[i], installed[i]);
        HANDLE admin = nullptr;
        PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        std::u16string office = u"Office";
        ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(office.c_str()), &admin, &all));
        ASSERT_EQ(1, dmv_SaveDeviceSettings(admin, Dev(), session_, 1));
        ClosePrinter(admin);
        std::vector<BYTE> bytes(4096, 0);
        std::memcpy(bytes.data(), &Doc()->devmode, sizeof(DriverDevmode));
        DriverDevmode *in = reinterpret_cast<DriverDevmode *>(bytes.data());
        WORD layout = c.layout, format = 0x2100;
        std::memcpy(in->driverPrivate, &layout, 2);
        std::memcpy(in->driverPrivate + 2, &format, 2);
        in->dm.dmDriverExtra = c.storedExtra;

        auto out = std::make_unique<DocumentSettings>();
        std::memset(out.get(), 0, sizeof(DocumentSettings));
        ASSERT_EQ(c.result, Convert(&in->dm, &out->devmode, printer.c_str()));
        if (c.result == 3) {
            EXPECT_EQ(0, std::memcmp(&out->devmode, &defaults->devmode, sizeof(DriverDevmode)));
            continue;
        }
        EXPECT_EQ(2, Get(ITEM_DM_ORIENTATION, out.get())) << "the stored settings are kept";
        EXPECT_EQ(c.want271, Get(ITEM_COLOR_SETTING, out.get()));
        EXPECT_EQ(c.want350, Get(ITEM_COLOR_SETTING_LINKED, out.get()));
        EXPECT_EQ(c.want454, Get(ITEM_BLACK_PRINT, out.get()));
        EXPECT_EQ(c.want455, Get(ITEM_BLACK_PRINT_B, out.get()));
        const WORD to[] = {ITEM_PRINTER_OPTION_A, ITEM_SOURCE_FOLLOWS_TRAY, ITEM_OFFER_STREAM_VERSION, ITEM_FAX_MODE,
                           ITEM_PRINTER_OPTION_B};
        for (int i = 0; i < 5; i++) {
            INT stored = Get(to[i]);
            ASSERT_NE(installed[i], stored) << to[i];
            EXPECT_EQ(c.optionsCopied ? installed[i] : stored, Get(to[i], out.get())) << to[i];
        }
    }
}

TEST_F(Lifecycle, DeviceSettingsByVersion)
{
    Set(ITEM_UI_LANGUAGE, 77);
    const DeviceSettings own = *Dev();
    DeviceSettings defaults;
    ASSERT_EQ(1, itm_BuildDefaultSettings(session_, nullptr, &defaults, TEXT("DummyName")));
    struct Case {
        const char *what;
        WORD format;
        WORD layout;
        WORD size;
        INT result;
    } cases[] = {
        {"own", DMV_FORMAT_WORD, DMV_LAYOUT_WORD, DEVICE_SETTINGS_SIZE, 1},
        {"current format, other layout", DMV_FORMAT_WORD, 0x5010, DEVICE_SETTINGS_SIZE, 2},
        {"newer format", 0x2200, DMV_LAYOUT_WORD, DEVICE_SETTINGS_SIZE, 2},
        {"older format", 0x2100, 0x5010, DEVICE_SETTINGS_SIZE, 0},
        {"older format, oversized", 0x2100, 0x5010, 5000, 2},
        {"layout 0x4006", 0x2100, 0x4006, DEVICE_SETTINGS_SIZE, 0},
        {"layout 0x4005", 0x2100, 0x4005, DEVICE_SETTINGS_SIZE, 0},
        {"layout 0x4002", 0x2100, 0x4002, DEVICE_SETTINGS_SIZE, 0},
        {"layout 0x3000", 0x2100, 0x3000, DEVICE_SETTINGS_SIZE, 0},
        {"layout 0x0100", 0x2100, 0x0100, DEVICE_SETTINGS_SIZE, 0},
        {"layout 0x0100, short", 0x2100, 0x0100, 900, 2},
    };
    for (const Case &c : cases) {
        DeviceSettings stored = own;
        DeviceSettings *keep = dev_.release();
        dev_.reset(&stored);
        Set(ITEM_DEVICE_CONFIG_STAMP, c.format);
        Set(ITEM_DEVICE_LAYOUT_WORD, c.layout);
        Set(ITEM_DEVICE_SIZE, c.size);
        (void)dev_.release();
        dev_.reset(keep);
        DeviceSettings out;
        std::memset(&out, 0xAB, sizeof(out));
        EXPECT_EQ(c.result, dmv_MigrateDeviceSettings(&stored, &out, session_)) << c.what;
        if (c.result == 2)
            EXPECT_EQ(0, std::memcmp(&out, &defaults, sizeof(out))) << c.what;
        else
            EXPECT_EQ(DMV_FORMAT_WORD, dmv_GetValueOrMinusOne(nullptr, &out, ITEM_DEVICE_CONFIG_STAMP)) << c.what;
        if (c.result == 0 && c.layout >= 0x5000) {
            EXPECT_EQ(77u, dmv_GetValueOrMinusOne(nullptr, &out, ITEM_UI_LANGUAGE)) << c.what;
        }
    }
    EXPECT_EQ(-1, dmv_MigrateDeviceSettings(nullptr, Dev(), session_));
}

TEST_F(Lifecycle, LoadAndSaveKeepTheUsersFields)
{
    // Nothing stored: the model defaults.
    DeviceSettings loaded;
    ASSERT_EQ(1, dmv_LoadDeviceSettings(printer_, &loaded, session_));
    EXPECT_EQ(DMV_FORMAT_WORD, dmv_GetValueOrMinusOne(nullptr, &loaded, ITEM_DEVICE_CONFIG_STAMP));
    // Saving leaves the caller's user field and stores the block without it.
    std::u16string userName = u"alice";
    ValueSlot slot;
    slot.pointer = (void *)userName.c_str();
    ASSERT_EQ(1, itm_SetItemValue(ITEM_USER_ID, nullptr, Dev(), -1, ITEM_TYPE_STRING, &slot));
    const DeviceSettings before = *Dev();
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW all = {nullptr, nullptr, PRINTER_ALL_ACCESS};
    std::u16string name = u"Office";
    ASSERT_TRUE(OpenPrinterW(const_cast<LPWSTR>(name.c_str()), &admin, &all));
    EXPECT_EQ(0, dmv_SaveDeviceSettings(printer_, Dev(), session_, 1));  // a handle that may not write
    ASSERT_EQ(1, dmv_SaveDeviceSettings(admin, Dev(), session_, 1));
    ClosePrinter(admin);
    EXPECT_EQ(0, std::memcmp(&before, Dev(), sizeof(before)));
    void *holder = nullptr;
    DWORD size = 0;
    ASSERT_TRUE(sto_ReadChunkedData(printer_, &size, CHUNK_PRINTER_DATA, 0, &holder, FALSE));
    ASSERT_EQ(DEVICE_SETTINGS_SIZE, size);
    ULONGLONG text = dmv_GetValueOrMinusOne(nullptr, (DeviceSettings *)holder, ITEM_USER_ID);
    ASSERT_NE(0xFFFFFFFFull, text);
    EXPECT_NE(u"alice", std::u16string((const char16_t *)(ULONG_PTR)text));
    GlobalFree(holder);
    EXPECT_EQ(0, dmv_SaveDeviceSettings(printer_, Dev(), session_, 0));
}

} // namespace
