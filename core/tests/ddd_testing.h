// Shared by the model reader's tests: a system root with a driver directory,
// model files written there by the builder, and the open pair of files.
#pragma once

#include "ddd.h"
#include "itm.h"
#include "mbd.h"
#include "plt/memory.h"
#include "root_fixture.h"
#include "utf16.h"

#include <fstream>
#include <iterator>
#include <string>

namespace dddtest {

// Windows and host form of the driver directory of a fresh root.
inline const char *DriverDirW = "C:\\Windows\\System32\\spool\\drivers\\x64\\3\\";
inline const char *DriverDirHost = "drives/c/Windows/System32/spool/drivers/x64/3/";

// A model with the usual header and no records: main file "model.ddd".
inline MbdModel BaseModel(DWORD dataVersion = 0x1600)
{
    MbdModel m;
    m.main.fileName = "model.ddd";
    m.main.modelName = "Brenna Test 1";
    m.main.dataVersion = dataVersion;
    m.linked = m.main;
    m.linked.fileName = "linked.ddd";
    return m;
}

// A model with one or more records of every type and every element encoding.
inline MbdModel RichModel(DWORD dataVersion = 0x1600)
{
    MbdModel m = BaseModel(dataVersion);
    mbd_SetNumber(m.main, 1, 1);
    mbd_SetNumber(m.main, 4, 999);
    mbd_SetString(m.main, 13, mbd_Text("brenna.icm"));
    mbd_SetString(m.main, 19, mbd_Text("brennaui.dll"));
    mbd_SetStrings(m.main, 35, {mbd_Text("strings1.dll")});
    mbd_SetStrings(m.main, 36, {mbd_Text("device.dll"), mbd_Text("arg1")});
    mbd_SetNumbers(m.main, 39, {0x80000001u});
    MbdSize size;
    size.first[0] = 2100;
    size.first[1] = 2970;
    size.second[0] = 2100;
    size.second[1] = 2970;
    mbd_Add(m, DDD_T_SIZE, 1, size);
    MbdCondition when{1, 1, 8, mbd_Word(9), 0};
    MbdCondition named{2, 0, 300, mbd_StringValue(mbd_Text("on")), 1};
    MbdFeature feature;
    feature.name = mbd_Ref(1, 12);
    feature.optionIds = {101, 102};
    feature.ruleList7 = {1};
    feature.secondName = mbd_Text("PaperSize");
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 8, feature);
    feature.optionIds = {201};
    mbd_Add(m, DDD_T_DEVICE_FEATURE, 4097, feature);
    MbdOption option;
    option.name = mbd_Text("A4");
    option.linkType = 10;
    option.linkId = 9;
    option.ruleList7 = {1};
    option.value = mbd_Word(9);
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 101, option);
    option.value = mbd_ArrayRef(1);
    mbd_Add(m, DDD_T_DOCUMENT_OPTION, 102, option);
    option.value = mbd_Flag(true);
    mbd_Add(m, DDD_T_DEVICE_OPTION, 201, option);
    MbdSource source;
    source.name = mbd_Text("Tray 1");
    source.sizeRecordId = 1;
    source.paperIds = {9};
    source.paperModes = {0};
    mbd_Add(m, DDD_T_SOURCE_A, 1, source);
    mbd_Add(m, DDD_T_SOURCE_B, 2, source);
    MbdRule rule;
    rule.subject = when;
    rule.text = mbd_Text("rule");
    rule.conditions = {named, when};
    rule.actions = {when};
    mbd_Add(m, DDD_T_RULE7, 1, rule);
    mbd_Add(m, DDD_T_RULE8, 1, rule);
    MbdIllustration ill;
    ill.conditions = {named};
    ill.imageId = 1;
    mbd_Add(m, DDD_T_ILLUSTRATION, 1, ill);
    MbdPaper paper;
    paper.name = mbd_Text("A4");
    paper.sizeIds[0] = paper.sizeIds[1] = paper.sizeIds[2] = paper.sizeIds[3] = 1;
    mbd_Add(m, DDD_T_PAPER, 9, paper);
    MbdFont font;
    font.name = mbd_Text("Courier");
    font.familyName = mbd_Text("Modern");
    font.faceNames = {mbd_Text("Courier New")};
    font.otherNames = {mbd_Text("cour")};
    font.skipped = {1, 2};
    font.metrics = MbdBytes(24, 3);
    font.values = {mbd_Int(3), mbd_StringValue(mbd_Text("v"))};
    mbd_Add(m, DDD_T_FONT, 1, font);
    MbdImage image;
    image.bitmapFile = MbdBytes(14 + 16, 0x42);
    mbd_Add(m, DDD_T_IMAGE, 1, image);
    MbdHeaderLine line;
    line.tests = {when};
    line.text = mbd_Text("@PJL JOB");
    line.attributeText = mbd_Text("NAME");
    mbd_Add(m, DDD_T_HEADER_LINE, 1, line);
    MbdGatedData gated;
    gated.conditions = {when};
    gated.data = {1, 2, 3};
    mbd_Add(m, DDD_T_GATED_DATA, 1, gated);
    MbdIcon icon;
    icon.picture = MbdBytes(32, 7);
    mbd_Add(m, DDD_T_ICON, 1, icon);
    MbdValueName vn;
    vn.name = mbd_Text("name");
    vn.secondName = mbd_Text("Display");
    mbd_Add(m, DDD_T_VALUE_NAME, 1, vn);
    MbdValueArray array;
    array.elementType = 10;
    array.elementSize = 4;
    array.elements = {1, 0, 0, 0, 2, 0, 0, 0};
    mbd_Add(m, DDD_T_VALUE_ARRAY, 1, array);
    MbdPreset preset;
    preset.name = mbd_Text("Eco");
    preset.values = {{100, mbd_Flag(true)}, {101, mbd_StringValue(mbd_Text("s"))}};
    mbd_Add(m, DDD_T_PRESET, 1, preset);
    MbdQueryRule query;
    query.attributeNames = {mbd_Text("trays")};
    query.values = {mbd_Word(1), mbd_Int(2)};
    mbd_Add(m, DDD_T_QUERY_RULE, 1, query);
    MbdSourceRule sourceRule;
    sourceRule.conditions = {when};
    sourceRule.mappings = {{1, 2, 3}};
    mbd_Add(m, DDD_T_SOURCE_RULE, 1, sourceRule);
    return m;
}

// The whole of a host file.
inline MbdBytes ReadHostFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return MbdBytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class ModelFixture : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        brtest::RootFixture::SetUp();
        std::u16string module = brtest::W(std::string(DriverDirW) + "brennaui.dll");
        // A module handle the system does not know: the driver directory then
        // comes from the path given, as for a module outside the driver folder.
        itm_InitModulePaths((HMODULE)(ULONG_PTR)0x10, module.c_str());
        baseline_ = plt_LiveBlocks(PLT_MEM_GLOBAL);
    }
    void TearDown() override
    {
        Close();
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_) << "global blocks left behind";
        itm_ReleaseModule();
        brtest::RootFixture::TearDown();
    }
    // Host path of a file in the driver directory.
    std::string HostPath(const std::string &name) const { return RootPath(std::string(DriverDirHost) + name); }
    // Windows path of a file in the driver directory.
    std::u16string WinPath(const std::string &name) const { return brtest::W(std::string(DriverDirW) + name); }
    // Writes the model's files into the driver directory.
    void Write(const MbdModel &m)
    {
        std::string error;
        ASSERT_TRUE(mbd_WriteFiles(m, HostPath(m.main.fileName), &error)) << error;
    }
    // Writes bytes as a file of the driver directory.
    void WriteBytes(const std::string &name, const MbdBytes &bytes)
    {
        ASSERT_TRUE(mbd_WriteBytes(HostPath(name), bytes));
    }
    // Writes and opens the model; the open's status.
    WORD Open(const MbdModel &m)
    {
        Write(m);
        return ddd_OpenModelFiles(WinPath(m.main.fileName).c_str(), &main_, &linked_);
    }
    void Close()
    {
        ddd_CloseModelFiles(&main_, &linked_);
        main_ = ModelFile();
        linked_ = ModelFile();
    }
    // Fetches record (type, id) in full mode, or option n of it.
    WORD Fetch(WORD type, WORD id, void **record, WORD option = 0, WORD mode = DDD_FULL)
    {
        return ddd_FetchRecord(mode, &main_, &linked_, type, id, option, record);
    }

    ModelFile main_ = {};
    ModelFile linked_ = {};
    size_t baseline_ = 0;
};

} // namespace dddtest
