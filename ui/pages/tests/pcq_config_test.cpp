// The whole printer query on the colour sample: its rules, mappings and
// sources against a device answering through the library or through the
// port monitor's data.
#include <windows.h>
#include <winspool.h>

#include "ddd_session.h"
#include "driver_install.h"
#include "itm.h"
#include "pages/pcq.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "root_fixture.h"
#include "utl.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

struct TrayRecord {
    INT number, level, subCode, media, unused, feed, crossFeed, direction;
};
static_assert(sizeof(TrayRecord) == 32);

class PcqConfig : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        ASSERT_TRUE(brtest::AddSamplePrinter(u"Colour", "brc5150"));
        ASSERT_TRUE(plt_AddTestPrinter(u"Colour bidi", u"brenna brc5150", u"brc5150.ddd", 0x800));
        std::filesystem::create_directories(RootPath("drives/c/brdev"));
        std::u16string ui = std::u16string(brtest::kDriverDirectory) + u"brennaui.dll";
        itm_InitModulePaths(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e480000)), ui.c_str());
    }
    void TearDown() override
    {
        pcq_FreeQueryResult(&result_);
        if (model_)
            ddd_CloseSession(model_);
        if (printer_)
            ClosePrinter(printer_);
        itm_ReleaseModule();
        RootFixture::TearDown();
    }
    void Open(const char16_t *name)
    {
        std::u16string n = name;
        PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(n.data(), &printer_, &defaults));
        model_ = ddd_OpenSession(printer_);
        ASSERT_NE(model_, nullptr);
    }
    void Device(const std::string &text)
    {
        ASSERT_TRUE(plt_WriteFileAtomic(RootPath("drives/c/brdev/LPT1_.txt"), text));
    }
    void Put(const char16_t *name, const void *bytes, DWORD size)
    {
        std::u16string n = name;
        ASSERT_EQ(SetPrinterDataW(printer_, n.data(), REG_BINARY, static_cast<BYTE *>(const_cast<void *>(bytes)), size),
                  static_cast<DWORD>(ERROR_SUCCESS));
    }
    INT Query(const std::vector<UserPaperEntry> &users = {})
    {
        pcq_FreeQueryResult(&result_);
        return pcq_QueryPrinterConfigFor(nullptr, printer_, model_, u"LPT1:", u"BR-C5150",
                                         static_cast<DWORD>(users.size()), users.data(), &result_);
    }
    static std::map<WORD, DWORD> Numbers(const ValueRecord *values, DWORD count)
    {
        std::map<WORD, DWORD> out;
        for (DWORD i = 0; i < count; ++i)
            if (values[i].type != ITEM_TYPE_STRING) {
                DWORD v = 0;
                std::memcpy(&v, values[i].value.bytes, values[i].size < 4 ? values[i].size : 4);
                out[values[i].item] = v;
            }
        return out;
    }
    // The lower tray's paper, orientation, media, width and height items.
    static std::vector<WORD> LowerTrayItems()
    {
        WORD items[5] = {};
        EXPECT_TRUE(utl_GetModeSettingIds(3, items));
        return std::vector<WORD>(items, items + 5);
    }
    HANDLE printer_ = nullptr;
    ModelSession *model_ = nullptr;
    PrinterConfigResult result_{};
};

TEST_F(PcqConfig, TheLibraryGivesOptionsTraysAndAddress)
{
    Open(u"Colour");
    Device("address 192.168.1.20\nbool TRAY2 0 1\nbool FINISHER 0 0\ntray 1 1 297000 210000 500 Labels -\n");
    ASSERT_EQ(Query(), 1);
    ASSERT_NE(result_.address, nullptr);
    EXPECT_EQ(result_.address->item, PCQ_ITEM_NETWORK_ADDRESS);
    EXPECT_EQ(std::u16string(static_cast<const WCHAR *>(result_.address->value.pointer)), u"192.168.1.20");
    EXPECT_EQ(result_.address->size, 26u);
    EXPECT_EQ(Numbers(result_.targetValues, result_.targetCount), (std::map<WORD, DWORD>{{4098, 1}, {4101, 0}}));
    EXPECT_EQ(result_.otherCount, 0u);
    std::vector<WORD> items = LowerTrayItems();
    // A4 in the lower tray, fed long edge first, on labels.
    std::map<WORD, DWORD> trays = Numbers(result_.trayValues, result_.trayCount);
    EXPECT_EQ(trays,
              (std::map<WORD, DWORD>{{items[0], 9}, {items[1], 1}, {items[2], 6}, {items[3], 2100}, {items[4], 2970}}));
}

TEST_F(PcqConfig, AMappingWhoseConditionFailsMapsNoTray)
{
    Open(u"Colour");
    Device("address printer.example\nbool TRAY2 0 0\nbool FINISHER 0 1\ntray 1 1 297000 210000 500 Labels -\n");
    ASSERT_EQ(Query(), 1);
    EXPECT_EQ(Numbers(result_.targetValues, result_.targetCount), (std::map<WORD, DWORD>{{4098, 0}, {4101, 1}}));
    EXPECT_EQ(result_.trayCount, 0u);
}

TEST_F(PcqConfig, MonitorDataOnATwoWayPortLoadNoLibrary)
{
    Open(u"Colour bidi");
    ASSERT_TRUE(plt_SetSetting("brdev_log", "C:\\brdev.log"));
    std::vector<BYTE> trays(4 + 32);
    DWORD count = 1;
    TrayRecord tray = {1, 3, 1, 99, 0, 2970, 2100, 1};
    std::memcpy(trays.data(), &count, 4);
    std::memcpy(trays.data() + 4, &tray, 32);
    Put(u"LM_InputTray", trays.data(), static_cast<DWORD>(trays.size()));
    WORD on = 1, off = 0;
    Put(u"LM_TRAY2", &on, 2);
    Put(u"LM_FINISHER", &off, 2);
    ASSERT_EQ(Query(), 1);
    EXPECT_EQ(result_.address, nullptr);
    EXPECT_FALSE(std::filesystem::exists(RootPath("drives/c/brdev.log")));
    std::vector<WORD> items = LowerTrayItems();
    // Code 99 is no monitor media: "Anything", which the model does not name.
    EXPECT_EQ(
        Numbers(result_.trayValues, result_.trayCount),
        (std::map<WORD, DWORD>{{items[0], 9}, {items[1], 1}, {items[2], 28}, {items[3], 2100}, {items[4], 2970}}));
    // Without the tray data every tray attribute fails, and so the query.
    Put(u"LM_InputTray", trays.data(), 3);
    EXPECT_EQ(Query(), 0);
    EXPECT_EQ(result_.trayValues, nullptr);
}

TEST_F(PcqConfig, EachLibraryCallFailingInTurn)
{
    Open(u"Colour");
    Device("address 10.0.0.7\nbool TRAY2 0 1\nbool FINISHER 0 1\ntray 1 1 297000 210000 500 Labels -\n"
           "tray 2 1 297000 210000 500 Labels -\n");
    // The calls in order: the opening, the address (string 1), the lower tray
    // and the finisher (booleans 1, 2), the duplex unit and the firmware
    // (integers 1, 2, both absent), the second tray's capacity (integer 3,
    // string 2), the location (string 3) and the page count (unsigned 1),
    // then the tray count (integer 4) and five reads a tray.
    struct Case {
        const char *fault;
        INT answer;
        DWORD targets, trays, others;
    } cases[] = {
        {"VIDIZA_OpenDevice:1", 0, 0, 0, 0},       {"VIDIZA_SetAttribute:1", 0, 0, 0, 0},
        {"VIDIZA_SetAttribute:2", 0, 0, 0, 0},     {"VIDIZA_SelectDevice:1", 0, 0, 0, 0},
        {"VIDIZA_GetValueString:1", 0, 0, 0, 0},    // the address
        {"VIDIZA_GetValueString:4", 0, 0, 0, 0},    // the first tray's media
        {"VIDIZA_GetValueBoolean:1", 1, 1, 0, 1},   // the lower tray is unknown: no mapping holds
        {"VIDIZA_GetValueBoolean:2", 1, 1, 5, 1},   // the finisher is unknown: only the lower tray maps
        {"VIDIZA_GetValueInteger:3", 1, 2, 10, 0},  // the capacity: no level
        {"VIDIZA_GetValueString:2", 1, 2, 10, 0},   // the capacity's tray model
        {"VIDIZA_GetValueInteger:4", 0, 0, 0, 0},   // the tray count
        {"VIDIZA_GetValueInteger:9", 0, 0, 0, 0},   // the second tray's number
        {"VIDIZA_CloseDevice:1", 1, 2, 10, 1},     {"", 1, 2, 10, 1},
    };
    for (const Case &c : cases) {
        ASSERT_TRUE(plt_SetSetting("brdev_fault", c.fault));
        EXPECT_EQ(Query(), c.answer) << c.fault;
        EXPECT_EQ(result_.targetCount, c.targets) << c.fault;
        EXPECT_EQ(result_.trayCount, c.trays) << c.fault;
        EXPECT_EQ(result_.otherCount, c.others) << c.fault;
        ASSERT_TRUE(plt_SetSetting("brdev_fault", ""));
    }
}

TEST_F(PcqConfig, TrayPapersByExactNearAndCustomMatch)
{
    Open(u"Colour");
    const std::vector<UserPaperEntry> users = {{263, 1485, 2100}};
    struct Case {
        const char *tray;
        WORD paper, width, height;
    } cases[] = {
        {"tray 1 1 297000 210000 500 - -", 9, 2100, 2970},    // A4, which the lower tray takes
        {"tray 1 1 210000 148000 500 - -", 263, 1480, 2100},  // A5 it does not take: 500 um from the user paper
        {"tray 1 1 210000 147000 500 - -", 273, 1470, 2100},  // 1500 um off, and the tray has no custom sizes
        {"tray 1 1 -5 210000 500 - -", 273, 0, 0},
    };
    std::vector<WORD> items = LowerTrayItems();
    for (const Case &c : cases) {
        Device(std::string("address a\nbool TRAY2 0 1\nbool FINISHER 0 0\n") + c.tray + "\n");
        ASSERT_EQ(Query(users), 1) << c.tray;
        std::map<WORD, DWORD> trays = Numbers(result_.trayValues, result_.trayCount);
        EXPECT_EQ(trays[items[0]], c.paper) << c.tray;
        EXPECT_EQ(trays[items[3]], c.width) << c.tray;
        EXPECT_EQ(trays[items[4]], c.height) << c.tray;
        EXPECT_EQ(trays[items[2]], 28u) << c.tray;
    }
}

// The sample's rules of each kind and flag: a mapped code (the duplex unit),
// the firmware version against thresholds, a tray's capacity level at the
// rule's index, a text, and an unsigned value read but not kept.
TEST_F(PcqConfig, EachKindOfRuleOnTheSample)
{
    Open(u"Colour");
    struct Case {
        const char *what;
        const char *device;
        std::map<WORD, DWORD> targets, others;
    } cases[] = {
        {"nothing but the booleans", "", {{4098, 1}, {4101, 0}}, {}},
        {"a version below the first threshold",
         "int FirmwareMajor 0 1\nint FirmwareMinor 0 255\nint FirmwareBuild 0 255\n",
         {{4098, 1}, {4101, 0}},
         {{8211, 1}}},
        {"a version at the first threshold",
         "int FirmwareMajor 0 2\nint FirmwareMinor 0 0\nint FirmwareBuild 0 0\n",
         {{4098, 1}, {4101, 0}},
         {{8211, 2}}},
        {"a version past the last threshold but one",
         "int FirmwareMajor 0 -1\nint FirmwareMinor 0 0\nint FirmwareBuild 0 0\n",
         {{4098, 1}, {4101, 0}},
         {{8211, 3}}},
        {"a duplex unit's code", "int DuplexUnit 0 1\n", {{4098, 1}, {4101, 0}, {4103, 1}}, {}},
        {"a code no pair has", "int DuplexUnit 0 7\n", {{4098, 1}, {4101, 0}}, {}},
        {"the second tray's capacity", "tray 2 1 297000 210000 250 - Tray(L)\n", {{4098, 1}, {4101, 0}}, {{4354, 4}}},
        {"a page count, not kept", "uint PageCount 0 4711\n", {{4098, 1}, {4101, 0}}, {{4357, 0}}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Device(std::string("address a\nbool TRAY2 0 1\nbool FINISHER 0 0\ntray 1 1 297000 210000 500 - -\n") +
               c.device);
        ASSERT_EQ(Query(), 1);
        EXPECT_EQ(Numbers(result_.targetValues, result_.targetCount), c.targets);
        EXPECT_EQ(Numbers(result_.otherValues, result_.otherCount), c.others);
    }
    Device("address a\nbool TRAY2 0 1\nbool FINISHER 0 0\nstring PrinterLocation 0 Second-floor\n"
           "tray 1 1 297000 210000 500 - -\n");
    ASSERT_EQ(Query(), 1);
    ASSERT_EQ(result_.otherCount, 1u);
    EXPECT_EQ(result_.otherValues[0].item, 6410);
    EXPECT_EQ(std::u16string(static_cast<const WCHAR *>(result_.otherValues[0].value.pointer)), u"Second-floor");
    EXPECT_EQ(result_.otherValues[0].size, 26u);
}

// A tray's media named by a custom type of the sample with the user's name
// in parentheses: the type's code and its name item; without the closing
// parenthesis no media matches.
TEST_F(PcqConfig, CustomMediaNamesOfTheSample)
{
    Open(u"Colour");
    struct Case {
        const char *media;
        DWORD code;
        WORD nameItem;
        const char16_t *name;
    } cases[] = {
        {"Custom2(Letterhead)", 14, 6402, u"Letterhead"},
        {"Custom5(a(b)c)", 17, 6405, u"a(b)c"},
        {"Custom1()", 13, 0, nullptr},
        {"Custom3(open", 28, 0, nullptr},
        {"Custom3", 28, 0, nullptr},
        {"Labels", 6, 0, nullptr},
    };
    std::vector<WORD> items = LowerTrayItems();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.media);
        Device(std::string("address a\nbool TRAY2 0 1\nbool FINISHER 0 0\ntray 1 1 297000 210000 500 ") + c.media +
               " -\n");
        ASSERT_EQ(Query(), 1);
        EXPECT_EQ(Numbers(result_.trayValues, result_.trayCount)[items[2]], c.code);
        const ValueRecord *name = nullptr;
        for (DWORD i = 0; i < result_.trayCount; ++i)
            if (result_.trayValues[i].type == ITEM_TYPE_STRING)
                name = &result_.trayValues[i];
        ASSERT_EQ(name != nullptr, c.name != nullptr);
        if (name) {
            EXPECT_EQ(name->item, c.nameItem);
            EXPECT_EQ(std::u16string(static_cast<const WCHAR *>(name->value.pointer)), c.name);
        }
    }
}

TEST_F(PcqConfig, TwoModelsQueryOneAfterTheOther)
{
    ASSERT_TRUE(brtest::AddSamplePrinter(u"Fax", "brf300"));
    Device("address 10.0.0.1\nbool TRAY2 0 1\nbool FINISHER 0 1\ntray 1 1 297000 210000 500 - -\n");
    Open(u"Colour");
    ASSERT_EQ(Query(), 1);
    EXPECT_EQ(result_.trayCount, 5u);
    pcq_FreeQueryResult(&result_);
    ddd_CloseSession(model_);
    model_ = nullptr;
    ClosePrinter(printer_);
    printer_ = nullptr;
    // Another model's library path belongs to its own opening.
    Open(u"Fax");
    ASSERT_EQ(Query(), 1);
    ASSERT_NE(result_.address, nullptr);
    EXPECT_EQ(std::u16string(static_cast<const WCHAR *>(result_.address->value.pointer)), u"10.0.0.1");
    EXPECT_EQ(result_.targetCount, 0u);
}

}  // namespace
