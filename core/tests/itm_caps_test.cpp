// Device capabilities: every DC_ index without a model and settings, the list
// answers of a small model with their count-only and buffer rules, and the
// readiness flags each handler needs.
#include "itm_caps.h"

#include "itm_behav.h"

#include "ddd_testing.h"
#include "driver_install.h"
#include "plt/spooler.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using namespace dddtest;
using brtest::W;

// A link type and id of 0 leave the option without a linked record. The paper options use them to
// point at their paper.
MbdOption Choice(const std::string &name, const MbdValue &value, WORD linkType = 0, WORD linkId = 0)
{
    MbdOption o;
    o.name = mbd_Text(name);
    o.value = value;
    o.linkType = linkType;
    o.linkId = linkId;
    return o;
}

MbdFeature Feature(const std::string &name, std::vector<WORD> options)
{
    MbdFeature f;
    f.name = mbd_Text(name);
    // A feature holds option ids alone. The options are separate records that the model must also
    // receive under those ids.
    f.optionIds = options;
    return f;
}

// Papers A4 and Letter, two resolutions, three sources of which two are trays.
MbdModel CapsModel(bool withTrays = true, bool withCustom = false)
{
    MbdModel m = BaseModel();
    // 250 and 35 are easy to recognise later: ModelAnswers expects them back as the copies limit
    // and the print rate, where DC_COPIES without a model answers 999.
    mbd_SetNumber(m.main, 4, 250);
    mbd_SetNumber(m.main, 5, 18);
    mbd_SetNumber(m.main, 16, 35);
    MbdSize a4, letter;
    // Index 0 is the width and index 1 the height, in tenths of a millimetre. Both halves get the
    // same numbers.
    a4.first[0] = a4.second[0] = 2100;
    a4.first[1] = a4.second[1] = 2970;
    letter.first[0] = letter.second[0] = 2159;
    letter.first[1] = letter.second[1] = 2794;
    mbd_Add(m, DDD_T_SIZE, 1, a4);
    mbd_Add(m, DDD_T_SIZE, 2, letter);
    MbdPaper paper;
    paper.name = mbd_Text("A4");
    // All four size slots name the same record, so the answers do not depend on which slot is
    // read. The ids 9 and 1 used for the papers are the Windows numbers of A4 and Letter.
    paper.sizeIds[0] = paper.sizeIds[1] = paper.sizeIds[2] = paper.sizeIds[3] = 1;
    mbd_Add(m, DDD_T_PAPER, 9, paper);
    paper.name = mbd_Text("Letter");
    paper.sizeIds[0] = paper.sizeIds[1] = paper.sizeIds[2] = paper.sizeIds[3] = 2;
    mbd_Add(m, DDD_T_PAPER, 1, paper);
    if (withCustom) {
        // paper still carries Letter's size ids at this point. The custom paper test expects 1000
        // by 1500 instead, which shows that the size comes from the document's user paper items.
        paper.name = mbd_Text("Custom paper 1");
        mbd_Add(m, DDD_T_PAPER, 262, paper);
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 8, Feature("Paper size", {101, 102, 103}));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 103, Choice("Custom", mbd_Short(262), DDD_T_PAPER, 262));
    } else {
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 8, Feature("Paper size", {101, 102}));
    }
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 101, Choice("A4 paper", mbd_Short(9), DDD_T_PAPER, 9));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 102, Choice("Letter paper", mbd_Short(1), DDD_T_PAPER, 1));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 14, Feature("Resolution", {111, 112}));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 111, Choice("600", mbd_Int(MAKELONG(600, 600))));
    // The low word is the horizontal and the high word the vertical resolution. Unequal numbers
    // make a swapped pair visible.
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 112, Choice("1200", mbd_Int(MAKELONG(1200, 600))));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 13, Feature("Source", {121, 122, 123}));
    // This name has 27 characters, more than the 23 that fit a bin name entry, so it exercises the
    // cut.
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 121, Choice("Upper tray with a long name", mbd_Short(1)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 122, Choice("Lower", mbd_Short(2)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 123, Choice("Auto", mbd_Short(15)));
    // Feature 265 decides whether bins are listed at all: without it DC_BINS answers -1 even
    // though the three sources above are present.
    if (withTrays) {
        mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 265, Feature("Tray", {131, 132}));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 131, Choice("Tray 1", mbd_Word(1)));
        mbd_Add(m, DDD_T_DOCUMENT_OPTION, 132, Choice("Tray 2", mbd_Word(2)));
    }
    return m;
}

class ItmCaps : public ModelFixture {
protected:
    void SetUp() override
    {
        ModelFixture::SetUp();
        // The spooler has to be running before OpenPrinterW is called further down.
        ASSERT_TRUE(plt_InitSpooler());
        ASSERT_TRUE(brtest::InstallDriverFile("brennamod.dll", "brennamod.dll"));
        WCHAR path[MAX_PATH + 1];
        ASSERT_EQ(itm_CopyResourceModulePath(path, MAX_PATH + 1), 1);
        std::string name = brtest::U8(path);
        // The resource file is installed under the name the driver code answers, cut down to its
        // last path part. If there is no backslash, npos + 1 wraps to 0 and the whole string is
        // used.
        ASSERT_TRUE(brtest::InstallDriverFile("brennares.zrs", name.substr(name.rfind('\\') + 1)));
        itm_LoadSettingsLibrary((HMODULE)(ULONG_PTR)0x10);
        // A null printer name opens the local print server, so no printer has to exist.
        ASSERT_TRUE(OpenPrinterW(nullptr, &server_, nullptr));
        doc_ = std::make_unique<DocumentSettings>();
        dev_ = std::make_unique<DeviceSettings>();
        memset(doc_.get(), 0, sizeof(DocumentSettings));
        memset(dev_.get(), 0, sizeof(DeviceSettings));
    }
    void TearDown() override
    {
        // A test that never called OpenCaps leaves the session null, and there is nothing to
        // close.
        if (session_)
            ddd_CloseSession(session_);
        session_ = nullptr;
        ClosePrinter(server_);
        // The settings library counts its references. Unloading until none is left also drops
        // those added during a test, so the next test starts from zero.
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        ModelFixture::TearDown();
    }
    ModelSession *OpenCaps(const MbdModel &m)
    {
        Write(m);
        session_ = ddd_OpenSessionForPath(WinPath(m.main.fileName).c_str());
        // The session keeps what its first queries load; count from after them.
        Ask(DC_BINS, nullptr);
        // The baseline for the leak checks: a list block that a later query forgets to free makes
        // the count differ at the end of the test.
        opened_ = plt_LiveBlocks(PLT_MEM_GLOBAL);
        return session_;
    }
    LONG Ask(WORD index, void *output, WORD flags = 7)
    {
        // The document, device and session pointers are passed whatever the flags say. When a test
        // gives fewer flags and gets -1, the flags caused it and not a missing pointer.
        return itm_DeviceCapabilities(server_, index, output, flags, doc_.get(), dev_.get(), session_);
    }

    size_t opened_ = 0;
    HANDLE server_ = nullptr;
    // Stays null until OpenCaps runs, and TearDown relies on that.
    ModelSession *session_ = nullptr;
    std::unique_ptr<DocumentSettings> doc_;
    std::unique_ptr<DeviceSettings> dev_;
};

TEST_F(ItmCaps, AnswersWithoutModelOrSettings)
{
    // Every call gets null pointers and no flags. Some indices have a fixed answer, those that
    // need a model or settings answer -1, and so do the numbers 0, 19 and 35.
    struct Case {
        WORD index;
        LONG answer;
    } cases[] = {
        {DC_FIELDS, 0x1FF13},  {DC_VERSION, 0x500},       {DC_DRIVER, 0x2163},      {DC_SIZE, 220},
        {DC_EXTRA, 1328},      {DC_COPIES, 999},          {DC_TRUETYPE, 6},         {DC_ORIENTATION, 90},
        {DC_PRINTRATEUNIT, 1}, {DC_FILEDEPENDENCIES, 0},  {DC_PAPERS, -1},          {DC_PAPERSIZE, -1},
        {DC_PAPERNAMES, -1},   {DC_BINS, -1},             {DC_BINNAMES, -1},        {DC_ENUMRESOLUTIONS, -1},
        {DC_DUPLEX, -1},       {DC_MINEXTENT, -1},        {DC_MAXEXTENT, -1},       {DC_COLORDEVICE, -1},
        {DC_MEDIAREADY, -1},   {DC_PRINTRATE, -1},        {DC_PRINTRATEPPM, -1},    {DC_STAPLE, -1},
        {0, -1},               {35, -1},                  {19, -1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(itm_DeviceCapabilities(nullptr, c.index, nullptr, 0, nullptr, nullptr, nullptr), c.answer)
            << c.index;
    WCHAR files[4] = {'x', 'y', 0, 0};
    EXPECT_EQ(itm_DeviceCapabilities(nullptr, DC_FILEDEPENDENCIES, files, 0, nullptr, nullptr, nullptr), 0);
    // No dependent files means an empty list: the terminator is written and nothing after it, so
    // the second character survives.
    EXPECT_EQ(files[0], 0);
    EXPECT_EQ(files[1], 'y');
    // Flags that claim what was not given are refused rather than read.
    EXPECT_EQ(itm_DeviceCapabilities(nullptr, DC_COPIES, nullptr, ITM_CAPS_MODEL, nullptr, nullptr, nullptr), -1);
    EXPECT_EQ(itm_DeviceCapabilities(nullptr, DC_SIZE, nullptr, ITM_CAPS_DOCUMENT, nullptr, nullptr, nullptr), -1);
    // Each row's name must lead back to its own index. The table ends at the row without a
    // handler.
    for (const CapsRow *row = itm_CapsTable; row->handler; ++row)
        EXPECT_EQ(itm_CapsIndexByName(itm_CapsName(row->index)), row->index);
    // 0 can stand for an unknown name because index 0 is itself an index that answers -1.
    EXPECT_EQ(itm_CapsIndexByName("DC_NOTHING"), 0);
}

TEST_F(ItmCaps, ModelAnswers)
{
    ASSERT_NE(OpenCaps(CapsModel()), nullptr);
    // Rows repeat an index with fewer flags to show what it needs: DC_PAPERS gives 2 with flags 7
    // but -1 with 1. Extents take width and height separately, so the minimum 2100 by 2794 joins
    // A4's width to Letter's height. DC_SIZE with flags 7 reads the zeroed document and answers 0,
    // not the fixed 220.
    struct Case {
        WORD index;
        WORD flags;
        LONG answer;
    } cases[] = {
        {DC_COPIES, 1, 250},     {DC_COLORDEVICE, 1, 1},   {DC_COLORDEVICE, 0, -1},    {DC_PRINTRATE, 1, 35},   {DC_PRINTRATEPPM, 1, 35},
        {DC_PRINTRATEUNIT, 0, 1}, {DC_PAPERS, 7, 2},        {DC_PAPERS, 1, -1},      {DC_ENUMRESOLUTIONS, 1, 2},
        {DC_MEDIAREADY, 1, 2},   {DC_DUPLEX, 6, 0},         {DC_STAPLE, 5, 0},       {DC_STAPLE, 4, -1},
        {DC_MINEXTENT, 7, MAKELONG(2100, 2794)},             {DC_MAXEXTENT, 7, MAKELONG(2159, 2970)},
        {DC_BINS, 7, 3},         {DC_BINNAMES, 7, 3},       {DC_SIZE, 7, 0},
        {DC_COLLATE, 0, 1},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Ask(c.index, nullptr, c.flags), c.answer) << c.index << " flags " << c.flags;

    DWORD mask = 0;
    ASSERT_EQ(itm_GetDmFieldsMask(session_, &mask, 2), 1);
    EXPECT_EQ(Ask(DC_FIELDS, nullptr, ITM_CAPS_MODEL), (LONG)mask) << "the capabilities mask of the model";
    // With the document flag set its stored field mask wins over the model's, so 0x1234 must come
    // back unchanged.
    itm_SetTypedValue(doc_.get(), dev_.get(), ITEM_DM_FIELDS, ITEM_TYPE_DWORD, 0x1234);
    EXPECT_EQ(Ask(DC_FIELDS, nullptr), 0x1234) << "the document's own fields";

    // Each list: the count alone, then exactly that many entries filled, the next one untouched.
    WORD papers[3] = {0xEEEE, 0xEEEE, 0xEEEE};
    EXPECT_EQ(Ask(DC_PAPERS, papers), 2);
    // The entries follow the order of the feature's option ids, 101 before 102, so A4 comes before
    // Letter.
    EXPECT_EQ(papers[0], 9);
    EXPECT_EQ(papers[1], 1);
    EXPECT_EQ(papers[2], 0xEEEE);
    POINT sizes[2];
    EXPECT_EQ(Ask(DC_PAPERSIZE, sizes), 2);
    EXPECT_EQ(sizes[0].x, 2100);
    EXPECT_EQ(sizes[1].y, 2794);
    // Each paper name takes a fixed slot of 64 characters, so the second starts at 64 and the
    // extra element at 128 is the guard.
    std::vector<WCHAR> names(64 * 2 + 1, 0x7777);
    EXPECT_EQ(Ask(DC_PAPERNAMES, names.data()), 2);
    // The name is the option's, "A4 paper", and not the paper record's "A4".
    EXPECT_EQ(std::u16string(names.data()), W("A4 paper"));
    EXPECT_EQ(std::u16string(names.data() + 64), W("Letter paper"));
    EXPECT_EQ(names[128], 0x7777);
    // Each resolution takes two LONGs, horizontal then vertical. Two resolutions fill four, and
    // the fifth is the guard.
    LONG resolutions[5] = {0, 0, 0, 0, -5};
    EXPECT_EQ(Ask(DC_ENUMRESOLUTIONS, resolutions, 1), 2);
    EXPECT_EQ(resolutions[0], 600);
    EXPECT_EQ(resolutions[2], 1200);
    EXPECT_EQ(resolutions[3], 600);
    EXPECT_EQ(resolutions[4], -5);
    WORD bins[4] = {0, 0, 0, 0xEEEE};
    EXPECT_EQ(Ask(DC_BINS, bins), 3);
    EXPECT_EQ(bins[0], 1);
    EXPECT_EQ(bins[2], 15);
    EXPECT_EQ(bins[3], 0xEEEE);
    // Bin names have slots of 24 characters, 23 for text and one for the terminator, so the third
    // name starts at 48.
    std::vector<WCHAR> binNames(24 * 3, 0x7777);
    EXPECT_EQ(Ask(DC_BINNAMES, binNames.data()), 3);
    EXPECT_EQ(std::u16string(binNames.data()), W("Upper tray with a long "));  // 23 characters
    EXPECT_EQ(std::u16string(binNames.data() + 48), W("Auto"));
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), opened_);
}

TEST_F(ItmCaps, ModelWithoutTrayItemListsNoBins)
{
    ASSERT_NE(OpenCaps(CapsModel(false)), nullptr);
    EXPECT_EQ(Ask(DC_BINS, nullptr), -1);
    EXPECT_EQ(Ask(DC_BINNAMES, nullptr), -1);
    // The outputs start non-zero so that the checks below prove the failing call resets them.
    WORD count = 7;
    BinListEntry *list = (BinListEntry *)1;
    EXPECT_EQ(itm_ListAvailableBins(server_, session_, doc_.get(), dev_.get(), &count, &list), 0);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(list, nullptr);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), opened_);
}

TEST_F(ItmCaps, CustomPaperWithoutFormTakesItsSlot)
{
    ASSERT_NE(OpenCaps(CapsModel(true, true)), nullptr);
    itm_SetTypedValue(doc_.get(), dev_.get(), ITEM_USER_PAPER_WIDTH, ITEM_TYPE_WORD, 1000);
    itm_SetTypedValue(doc_.get(), dev_.get(), ITEM_USER_PAPER_HEIGHT, ITEM_TYPE_WORD, 1500);
    ValueSlot name{};
    name.pointer = (void *)u"Mine";
    // The size is in bytes: four letters and the terminator make 10. This call reports success
    // with 0, unlike the functions checked against 1.
    ASSERT_EQ(itm_SetValue(ITEM_USER_PAPER_NAME, doc_.get(), dev_.get(), ITEM_TYPE_STRING, 10, &name), 0);
    WORD papers[3];
    ASSERT_EQ(Ask(DC_PAPERS, papers), 3);
    // The list gives DMPAPER_USER in the third place and not the model's own paper number 262.
    EXPECT_EQ(papers[2], DMPAPER_USER);
    POINT sizes[3];
    ASSERT_EQ(Ask(DC_PAPERSIZE, sizes), 3);
    EXPECT_EQ(sizes[2].x, 1000);
    EXPECT_EQ(sizes[2].y, 1500);
    std::vector<WCHAR> names(64 * 3, 0);
    ASSERT_EQ(Ask(DC_PAPERNAMES, names.data()), 3);
    // The stored tenths are shown as whole millimetres: 1000 by 1500 becomes 100 x 150.
    EXPECT_EQ(std::u16string(names.data() + 128), W("Mine (100 x 150 mm)"));
    // The custom paper is smaller than A4 and Letter both ways, so it alone sets the minimum.
    EXPECT_EQ(Ask(DC_MINEXTENT, nullptr), MAKELONG(1000, 1500));
}

} // namespace
