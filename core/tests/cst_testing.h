// Shared by the tests of the constraint engine, item behaviours and DEVMODE
// merge: a fresh root with the settings-access library installed, a test model
// written by the builder and opened as a session, and two zeroed blocks.
#pragma once

#include <windows.h>

#include "ddd_session.h"
#include "driver_install.h"
#include "itm.h"
#include "mbd.h"
#include "root_fixture.h"
#include "trc.h"
#include "utf16.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

namespace csttest {

// Builds a small printer model in memory and gives tests a fixture that puts it on disk and opens
// it. TestModel assembles records with Option and Feature, and a test may alter the result before
// handing it to OpenModel, which writes it through the host path and opens it through the Windows
// path. SetUp opens no model, so session_ stays null until OpenModel succeeds. Set and Get then
// work on the fixture's own document and device blocks, going through the item functions instead
// of touching fields.
inline const char *DriverDirW = "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
// Names the same directory as DriverDirW, relative to the test root, so the two must change
// together. Both end in a separator because file names are appended directly.
inline const char *DriverDirHost = "drives/c/Windows/System32/spool/drivers/x64/3/";

// Paper ids of the test model.
const WORD LETTER = 1, A4 = 9;

inline MbdOption Option(const std::string &name, const MbdValue &value, WORD linkType = 0, WORD linkId = 0)
{
    MbdOption o;
    o.name = mbd_Text(name);
    o.value = value;
    o.linkType = linkType;
    o.linkId = linkId;
    return o;
}

// defaultOption is a position in the list counted from 1, not an option id: the paper feature
// keeps 1 and so starts at option 801, A4.
inline MbdFeature Feature(const std::string &name, std::vector<WORD> options, WORD defaultOption = 1)
{
    MbdFeature f;
    f.name = mbd_Text(name);
    f.optionIds = options;
    f.defaultOption = defaultOption;
    f.controlKind = 2;
    return f;
}

// A small model: orientation, paper (A4 default, Letter), copies up to 99,
// duplex, TrueType option, colour mode and collate, with rules on some options.
inline MbdModel TestModel()
{
    MbdModel m;
    m.main.fileName = "model.ddd";
    m.main.modelName = "Brenna Test 1";
    m.main.dataVersion = 0x1600;
    // Copied before field 4 is set below, so the copies limit of 99 goes into the main file's
    // header only.
    m.linked = m.main;
    m.linked.fileName = "linked.ddd";
    mbd_SetNumber(m.main, 4, 99);
    MbdSize a4, letter;
    // Sizes are in tenths of a millimetre: 2100 by 2970 is 210 by 297 mm, and Letter's 2159 by
    // 2794 is 8.5 by 11 inches.
    a4.first[0] = a4.second[0] = 2100;
    a4.first[1] = a4.second[1] = 2970;
    letter.first[0] = letter.second[0] = 2159;
    letter.first[1] = letter.second[1] = 2794;
    mbd_Add(m, DDD_T_SIZE, 1, a4);
    mbd_Add(m, DDD_T_SIZE, 2, letter);
    MbdPaper paper;
    paper.name = mbd_Text("Letter");
    // These are ids in the size table, not paper ids: Letter is paper 1 but size 2, and A4 is
    // paper 9 but size 1.
    paper.sizeIds[0] = paper.sizeIds[1] = paper.sizeIds[2] = paper.sizeIds[3] = 2;
    mbd_Add(m, DDD_T_PAPER, LETTER, paper);
    paper.name = mbd_Text("A4");
    paper.sizeIds[0] = paper.sizeIds[1] = paper.sizeIds[2] = paper.sizeIds[3] = 1;
    mbd_Add(m, DDD_T_PAPER, A4, paper);

    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 7, Feature("Orientation", {701, 702}));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 8, Feature("Paper size", {801, 802}));
    // The duplex feature carries rule 2 too, for checks of the current value.
    MbdFeature duplexFeature = Feature("Duplex", {1601, 1602});
    duplexFeature.ruleList7 = {2};
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 16, duplexFeature);
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 17, Feature("TrueType", {1701, 1702}));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 18, Feature("Collate", {1801, 1802}, 2));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 345, Feature("Colour mode", {3451, 3452}, 2));
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 306, Feature("Density", {3061, 3062}));

    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 701, Option("Portrait", mbd_Short(1)));
    MbdOption landscape = Option("Landscape", mbd_Short(2));
    // Refers to a record in the DDD_T_RULE7 table by id. ruleList8 refers to DDD_T_RULE8, where id
    // 1 is a different rule.
    landscape.ruleList7 = {1};
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 702, landscape);
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 801, Option("A4", mbd_Short(A4), DDD_T_PAPER, A4));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 802, Option("Letter", mbd_Short(LETTER), DDD_T_PAPER, LETTER));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 1601, Option("Simplex", mbd_Short(1)));
    MbdOption duplex = Option("Duplex", mbd_Short(2));
    duplex.ruleList7 = {2};
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 1602, duplex);
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 1701, Option("Bitmap", mbd_Short(1)));
    MbdOption download = Option("Download", mbd_Short(2));
    download.ruleList8 = {1};
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 1702, download);
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 1801, Option("Off", mbd_Short(0)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 1802, Option("On", mbd_Short(1)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 3451, Option("Colour", mbd_ByteValue(1)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 3452, Option("Mono", mbd_ByteValue(2)));
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 3061, Option("Light", mbd_Int(7)));
    // 600 does not fit in a byte; cut to 8 bits it would read as 88, so this option shows up a
    // value that was narrowed on its way.
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 3062, Option("Dark", mbd_Int(600)));

    // Rule 1: landscape is refused on Letter (code 2); applying it selects A4.
    MbdRule landscapeOnLetter;
    landscapeOnLetter.subject = MbdCondition{0, 1, 7, mbd_Short(2), 0};
    landscapeOnLetter.flags = 2;
    // Conditions and actions compare or set item values, so Letter appears as 1 and not as its
    // option id 802.
    landscapeOnLetter.conditions = {MbdCondition{0, 0, 8, mbd_Short(LETTER), 3}};
    landscapeOnLetter.actions = {MbdCondition{0, 0, 8, mbd_Short(A4), 0}};
    mbd_Add(m, DDD_T_RULE7, 1, landscapeOnLetter);
    // Rule 2: duplex is refused (code 7) when (copies 5 or scale 50) and collate on.
    MbdRule grouped;
    grouped.subject = MbdCondition{0, 1, 16, mbd_Short(2), 0};
    grouped.flags = 7;
    // The three entries differ only in item, value and last number, so the grouping rests on their
    // order and those last numbers. Copies 5 with collate on matches, and copies 5 with collate
    // off does not. The rule has no actions, so it names no setting to change.
    grouped.conditions = {MbdCondition{0, 0, 12, mbd_Short(5), 2}, MbdCondition{0, 0, 11, mbd_Short(50), 0},
                          MbdCondition{0, 0, 18, mbd_Short(1), 3}};
    mbd_Add(m, DDD_T_RULE7, 2, grouped);
    // List-8 rule 1: moving the TrueType option to 2 carries code 4.
    MbdRule moved;
    moved.subject = MbdCondition{0, 1, 17, mbd_Short(2), 0};
    moved.flags = 4;
    moved.actions = {MbdCondition{0, 0, 18, mbd_Short(0), 0}};
    mbd_Add(m, DDD_T_RULE8, 1, moved);
    return m;
}

class EngineFixture : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        trc_ResetState();
        ASSERT_TRUE(brtest::InstallDriverFile("brennamod.dll", "brennamod.dll"));
        std::u16string module = brtest::W(std::string(DriverDirW) + "brennaui.dll");
        // The handle is just a number, not a loaded module; the load call below gets the same one.
        itm_InitModulePaths(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e570000)), module.c_str());
        ASSERT_TRUE(itm_LoadSettingsLibrary(reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x7e570000))));
        doc_ = std::make_unique<DocumentSettings>();
        dev_ = std::make_unique<DeviceSettings>();
        std::memset(doc_.get(), 0, sizeof(DocumentSettings));
        std::memset(dev_.get(), 0, sizeof(DeviceSettings));
    }

    void TearDown() override
    {
        // Teardown runs against the order of SetUp: the session goes first, while the library and
        // the root it was opened under still exist. A test that opened no model has nothing to
        // close.
        if (session_)
            ddd_CloseSession(session_);
        session_ = nullptr;
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        itm_ReleaseModule();
        trc_ResetState();
        RootFixture::TearDown();
    }

    // Writes the model into the driver directory and opens it.
    void OpenModel(const MbdModel &m)
    {
        std::string error;
        ASSERT_TRUE(mbd_WriteFiles(m, RootPath(std::string(DriverDirHost) + m.main.fileName), &error)) << error;
        session_ = ddd_OpenSessionForPath(brtest::W(std::string(DriverDirW) + m.main.fileName).c_str());
        ASSERT_NE(session_, nullptr);
    }

    // Writes a number item with its own type.
    void Set(WORD item, INT value)
    {
        // The read is made only to learn the item's type, so callers need not know it. The slot is
        // then cleared and the value's four bytes copied to its start; on this little-endian
        // platform a 16-bit item finds its value in the first two, as 600 gives 58 02 00 00.
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot;
        slot.raw = 0;
        ASSERT_EQ(itm_GetValue(item, Doc(), Dev(), &type, &size, &slot), 0u) << item;
        slot.raw = 0;
        std::memcpy(slot.bytes, &value, 4);
        ASSERT_EQ(itm_SetItemValue(item, Doc(), Dev(), -1, type, &slot), 1) << item;
    }

    // Reads a number item widened to 32 bits.
    INT Get(WORD item, DocumentSettings *document = nullptr)
    {
        WORD type = 0;
        DWORD size = 0;
        ValueSlot slot;
        slot.raw = 0;
        EXPECT_EQ(itm_GetValue(item, document ? document : Doc(), Dev(), &type, &size, &slot), 0u) << item;
        // These two types are copied as four raw bytes; the others are widened by
        // itm_GetIntFromValue according to their type.
        if (type == ITEM_TYPE_FLAG || type == ITEM_TYPE_DWORD) {
            INT v;
            std::memcpy(&v, slot.bytes, 4);
            return v;
        }
        return itm_GetIntFromValue(type, slot.bytes);
    }

    DocumentSettings *Doc() { return doc_.get(); }
    DeviceSettings *Dev() { return dev_.get(); }

    ModelSession *session_ = nullptr;
    std::unique_ptr<DocumentSettings> doc_;
    std::unique_ptr<DeviceSettings> dev_;
};

} // namespace csttest
