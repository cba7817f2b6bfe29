// Tests of the sheet's model options and units, its page-list mode, a setting
// read through a message context, colour kinds without a model, and the
// four-edge margin records.
#include "uut_testing.h"

#include "ddd_session.h"
#include "engine/pge.h"

#include <winspool.h>

#include <cstring>
#include <memory>

namespace {

class UutSheet : public uuttest::UutFixture {
protected:
    // A sheet whose model option set has these bits (0-63).
    std::unique_ptr<SheetState> Sheet(std::initializer_list<int> bits, WORD unit)
    {
        auto sheet = std::make_unique<SheetState>();
        // Leaves the model pointer null and every option bit clear, which the tests of a sheet
        // without a model rely on.
        std::memset(sheet.get(), 0, sizeof(SheetState));
        // The option set is an array of 32-bit words: bit 34 is bit 2 of word 1, and bit 27 is in
        // word 0.
        for (int bit : bits)
            sheet->modelOptions.words[bit / 32] |= 1u << (bit % 32);
        EXPECT_EQ(pge_SetUnit(sheet.get(), unit), 1);
        return sheet;
    }
};

TEST_F(UutSheet, UnitOptionsFromTheModelAndTheMeasurementSystem)
{
    struct Case {
        const char *what;
        std::initializer_list<int> bits;
        WORD unit;
        // Inches need both option bit 34 and the inch unit, while tens follows bit 35 whatever the
        // unit is.
        INT inch, tens;
    } cases[] = {
        {"inches allowed and chosen", {34}, PGE_UNIT_INCH, 1, 0},
        {"inches allowed, millimetres chosen", {34}, PGE_UNIT_MM, 0, 0},
        {"inches chosen but not allowed", {}, PGE_UNIT_INCH, 0, 0},
        {"ranges by tens", {35}, PGE_UNIT_MM, 0, 1},
        {"both", {34, 35}, PGE_UNIT_INCH, 1, 1},
        {"other bits say nothing", {2, 33, 36, 63}, PGE_UNIT_INCH, 0, 0},
    };
    for (const Case &c : cases) {
        auto sheet = Sheet(c.bits, c.unit);
        // Neither -1 is a valid result, so a 0 in the table has to be written by the call.
        INT options[2] = {-1, -1};
        EXPECT_EQ(uut_GetUnitOptions(sheet.get(), options), 1) << c.what;
        EXPECT_EQ(options[0], c.inch) << c.what;
        EXPECT_EQ(options[1], c.tens) << c.what;
    }
    INT options[2];
    EXPECT_EQ(uut_GetUnitOptions(nullptr, options), 0);
    auto sheet = Sheet({34}, PGE_UNIT_INCH);
    EXPECT_EQ(uut_GetUnitOptions(sheet.get(), nullptr), 0);
}

TEST_F(UutSheet, ModelOptionsByBitOrMaskAndThePageListMode)
{
    auto sheet = Sheet({0, 27, 37, 38}, PGE_UNIT_MM);
    struct Case {
        // Two forms share this number. With 0xFFFF in the high word the low word is a bit index:
        // 0xFFFF0025 asks for bit 37. Anything else is a mask on the first word, and one common
        // bit is enough: 0x08000006 matches through bit 27 although bits 1 and 2 are clear.
        DWORD option;
        INT set;
    } cases[] = {{0xFFFF0000u, 1}, {0xFFFF0001u, 0}, {0xFFFF0025u, 1}, {0xFFFF0026u, 1}, {0xFFFF0027u, 0},
                 {0x08000000u, 1}, {0x00000001u, 1}, {0x00000006u, 0}, {0x08000006u, 1}};
    for (const Case &c : cases)
        EXPECT_EQ(uut_HasModelOption(sheet.get(), c.option), c.set) << std::hex << c.option;
    EXPECT_EQ(uut_HasModelOption(nullptr, 1), 0);

    struct Mode {
        std::initializer_list<int> bits;
        // Bit 27 turns the page list on, and bit 38 raises mode 1 to 2. Bit 38 without bit 27
        // changes nothing.
        INT mode;
    } modes[] = {{{}, 0}, {{38}, 0}, {{27}, 1}, {{27, 38}, 2}};
    for (const Mode &m : modes) {
        auto s = Sheet(m.bits, PGE_UNIT_MM);
        INT mode = -1;
        EXPECT_EQ(uut_GetPageListMode(s.get(), &mode), 1);
        EXPECT_EQ(mode, m.mode);
    }
    INT mode = 0;
    EXPECT_EQ(uut_GetPageListMode(nullptr, &mode), 0);
    EXPECT_EQ(uut_IsFaxModel(sheet.get()), 0) << "a sheet without a model";
    EXPECT_EQ(uut_IsFaxModel(nullptr), 0);
}

TEST_F(UutSheet, ASettingOfTheContextsPair)
{
    // The library file has to be in the driver directory before itm_LoadSettingsLibrary looks for
    // it.
    ASSERT_TRUE(brtest::InstallDriverFile("brennamod.dll", "brennamod.dll"));
    // The same made-up module handle that the fixture's SetUp passes to itm_InitModulePaths.
    HMODULE module = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e570000));
    ASSERT_TRUE(itm_LoadSettingsLibrary(module));
    auto document = std::make_unique<DocumentSettings>();
    auto device = std::make_unique<DeviceSettings>();
    std::memset(document.get(), 0, sizeof(DocumentSettings));
    std::memset(device.get(), 0, sizeof(DeviceSettings));
    // Success is 0 here, unlike the uut_ calls of this test, which answer 1.
    ASSERT_EQ(itm_SetTypedValue(document.get(), device.get(), ITEM_DM_COPIES, ITEM_TYPE_SHORT, 7), 0);
    MessageContext context;
    std::memset(&context, 0, sizeof context);
    // The context only borrows both records; the unique pointers above keep them alive until the
    // test ends.
    context.document = document.get();
    context.device = device.get();
    ValueSlot slot = {};
    EXPECT_EQ(uut_ReadPageSetting(&context, ITEM_DM_COPIES, &slot), 1);
    EXPECT_EQ(itm_ReadShortValue(ITEM_TYPE_SHORT, &slot), 7);
    EXPECT_EQ(uut_ReadPageSetting(&context, 0x7777, &slot), 0) << "an item the catalogue does not know";
    EXPECT_EQ(uut_ReadPageSetting(nullptr, ITEM_DM_COPIES, &slot), 0);
    EXPECT_EQ(uut_ReadPageSetting(&context, ITEM_DM_COPIES, nullptr), 0);
    // Loading is counted by reference, so unloading goes on until the count is 0 and no reference
    // is carried into the next test.
    while (itm_SettingsLibraryReferences())
        itm_UnloadSettingsLibrary();
}

TEST_F(UutSheet, FaxModelsAndColourKindsOfTheSamples)
{
    struct Case {
        const char *model;
        INT fax;
        INT device;  // 1 colour, 2 monochrome
    } cases[] = {{"brc5150", 0, 1}, {"brf300", 1, 2}};
    HMODULE module = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e570000));
    for (const Case &c : cases) {
        std::u16string printer = brtest::W(std::string("Sample ") + c.model);
        ASSERT_TRUE(brtest::AddSamplePrinter(printer, c.model)) << c.model;
        HANDLE handle = nullptr;
        ASSERT_TRUE(OpenPrinterW(printer.data(), &handle, nullptr)) << c.model;
        auto sheet = Sheet({}, PGE_UNIT_MM);
        // The session is opened on the printer handle and the sheet just points to it, so the test
        // closes the session first and the handle after it.
        sheet->model = ddd_OpenSession(handle);
        ASSERT_NE(sheet->model, nullptr) << c.model;
        EXPECT_EQ(uut_IsFaxModel(sheet.get()), c.fax) << c.model;
        // Device and output kinds are numbered the opposite way round: here 1 is colour and 2
        // monochrome, while uut_GetOutputColourKind answers 2 for colour and 1 for monochrome. The
        // two results must not be compared directly.
        EXPECT_EQ(uut_GetDeviceColourKind(sheet->model), c.device) << c.model;
        if (c.device == 1) {
            ASSERT_TRUE(itm_LoadSettingsLibrary(module));
            auto document = std::make_unique<DocumentSettings>();
            std::memset(document.get(), 0, sizeof(DocumentSettings));
            EXPECT_EQ(uut_GetOutputColourKind(document.get(), sheet->model), 2) << "colour mode 0 prints in colour";
            ASSERT_EQ(itm_SetTypedValue(document.get(), nullptr, ITEM_COLOR_MODE, ITEM_TYPE_BYTE, 1), 0);
            EXPECT_EQ(uut_GetOutputColourKind(document.get(), sheet->model), 1) << "colour mode 1 is monochrome";
            while (itm_SettingsLibraryReferences())
                itm_UnloadSettingsLibrary();
        } else {
            // Nothing is filled in here, because the expected 1 rests on the monochrome model and
            // not on the document's colour mode.
            DocumentSettings document;
            EXPECT_EQ(uut_GetOutputColourKind(&document, sheet->model), 1) << c.model << ": a monochrome device";
        }
        ddd_CloseSession(sheet->model);
        ClosePrinter(handle);
    }
}

TEST_F(UutSheet, ColourKindsWithoutAModel)
{
    EXPECT_EQ(uut_GetDeviceColourKind(nullptr), -1);
    DocumentSettings document;
    // Without a model the output kind is -1 too, even when a document is given.
    EXPECT_EQ(uut_GetOutputColourKind(&document, nullptr), -1);
    EXPECT_EQ(uut_GetOutputColourKind(nullptr, nullptr), -1);
}

TEST_F(UutSheet, MarginEdgesOneOrAll)
{
    MarginEdges edges = {{1, 2, 3, 4}};
    // Indexed by edge even when a single edge is set: edge 3 takes values[3] = 40, not the first
    // element.
    const INT values[4] = {10, 20, 30, 40};
    struct Case {
        INT edge;
        INT answer;
        MarginEdges after;
    } cases[] = {{0, 1, {{10, 2, 3, 4}}}, {3, 1, {{1, 2, 3, 40}}}, {UUT_ALL_EDGES, 1, {{10, 20, 30, 40}}},
                 {5, 0, {{1, 2, 3, 4}}},  {-1, 0, {{1, 2, 3, 4}}}};
    for (const Case &c : cases) {
        // A fresh copy for each row, so that one row's change isn't seen by the next.
        MarginEdges e = edges;
        EXPECT_EQ(uut_SetMarginEdge(&e, c.edge, values), c.answer) << c.edge;
        for (int i = 0; i < 4; i++)
            EXPECT_EQ(e.edge[i], c.after.edge[i]) << "edge " << c.edge << " at " << i;
        INT read[4] = {0, 0, 0, 0};
        EXPECT_EQ(uut_GetMarginEdge(&e, c.edge, read), c.answer) << c.edge;
        for (int i = 0; i < 4; i++) {
            // Reading fills only the slot of the edge asked for: edge 3 gives {0, 0, 0, 40}, and
            // UUT_ALL_EDGES gives all four. A refused edge leaves the caller's array untouched.
            INT expected = c.answer && (c.edge == UUT_ALL_EDGES || c.edge == i) ? c.after.edge[i] : 0;
            EXPECT_EQ(read[i], expected) << "edge " << c.edge << " at " << i;
        }
    }
    EXPECT_EQ(uut_SetMarginEdge(nullptr, 0, values), 0);
    EXPECT_EQ(uut_GetMarginEdge(&edges, 0, nullptr), 0);
}

} // namespace
