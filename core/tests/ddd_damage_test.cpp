// Damaged model files: a valid file cut at every length and with every byte
// flipped is refused or read within its bounds, never read past, and leaks nothing.
#include "ddd_testing.h"
#include "fuzz/ddd_walk.h"

#include <filesystem>

using namespace dddtest;

namespace {

class DddDamage : public ModelFixture {
protected:
    // Opens bytes as a main file in memory; true when its header is accepted.
    bool OpenImage(const MbdBytes &bytes, bool resourceStrings = false)
    {
        if (ddd_OpenModelImage(bytes.data(), (DWORD)bytes.size(), &main_, NULL) != DDD_OK)
            return false;
        main_.role = DDD_ROLE_MAIN;
        // Damage is about the bytes: keep string-resource modules (on disk) out of it.
        main_.stringPool->resourceStringsEnabled = resourceStrings ? 1 : 0;
        return ddd_CheckFormatVersion(&main_) == DDD_OK;
    }
    MbdBytes Built(const MbdModel &m)
    {
        MbdBytes mainBytes, linkedBytes;
        EXPECT_TRUE(mbd_Build(m, mainBytes, linkedBytes));
        return mainBytes;
    }
};

TEST_F(DddDamage, FullFileReadsEveryRecord)
{
    WriteBytes("strings1.dll", mbd_BuildResourceFile({{12, u"Paper Size"}}));
    MbdBytes bytes = Built(RichModel());
    ASSERT_TRUE(OpenImage(bytes, true));
    dddwalk::WalkResult full = dddwalk::Walk(&main_, &linked_);
    EXPECT_EQ(full.refused, 0u);
    EXPECT_FALSE(full.unknownStatus);
    EXPECT_EQ(full.parsed, 2u * 22u) << "22 records, each in both modes";
}

TEST_F(DddDamage, TruncatedAtEveryLength)
{
    MbdBytes bytes = Built(RichModel());
    ASSERT_TRUE(OpenImage(bytes));
    unsigned fullParsed = dddwalk::Walk(&main_, &linked_).parsed;
    Close();
    for (size_t length = 0; length < bytes.size(); ++length) {
        MbdBytes cut(bytes.begin(), bytes.begin() + length);
        bool opened = OpenImage(cut);
        if (length < DDD_OFS_FIELDS) {
            EXPECT_FALSE(opened) << length << ": a cut fixed header is refused";
        }
        if (opened) {
            dddwalk::WalkResult r = dddwalk::Walk(&main_, &linked_);
            EXPECT_FALSE(r.unknownStatus) << length;
            EXPECT_LT(r.parsed, fullParsed) << length << ": the last record is cut";
        }
        Close();
    }
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_);
}

TEST_F(DddDamage, EveryByteFlipped)
{
    MbdBytes bytes = Built(RichModel());
    for (size_t at = 0; at < bytes.size(); ++at) {
        // All bits of even bytes, the top bit of odd ones (a small number turns huge).
        MbdBytes damaged = bytes;
        damaged[at] ^= at % 2 ? 0x80 : 0xFF;
        if (OpenImage(damaged)) {
            dddwalk::WalkResult r = dddwalk::Walk(&main_, &linked_, 4);
            EXPECT_FALSE(r.unknownStatus) << at;
        }
        Close();
    }
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_);
}

TEST_F(DddDamage, CountsBeyondTheFileAreRefusedBeforeAllocating)
{
    MbdModel m = BaseModel();
    MbdFeature f;
    f.optionIds = {1, 2, 3};
    mbd_Add(m, DDD_T_DOCUMENT_FEATURE, 1, f);
    MbdBytes bytes = Built(m);
    ASSERT_TRUE(OpenImage(bytes));
    WORD fileByte = 0;
    ASSERT_EQ(ddd_LocateRecord(0, &main_, &linked_, DDD_FILE_MAIN, DDD_T_DOCUMENT_FEATURE, 1, &fileByte), DDD_OK);
    // 4 + 2 record head, u16 name length 0, byte, two u16, u32 list length, then the count.
    DWORD count = main_.cursor + 6 + 2 + 1 + 2 + 2 + 4;
    Close();
    bytes[count] = 0xFF;
    bytes[count + 1] = 0xFF;
    ASSERT_TRUE(OpenImage(bytes));
    size_t live = plt_LiveBlocks(PLT_MEM_GLOBAL);
    plt_FailAllocation(PLT_MEM_GLOBAL, 2);  // a block for 65535 elements would be the second allocation
    void *r = NULL;
    EXPECT_EQ(Fetch(DDD_T_DOCUMENT_FEATURE, 1, &r), DDD_BAD) << "refused as damage, not as memory";
    plt_FailAllocation(PLT_MEM_GLOBAL, 0);
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), live);
}

TEST_F(DddDamage, TableCountsAndOffsetsBeyondTheFile)
{
    MbdModel m = BaseModel();
    mbd_Add(m, DDD_T_SIZE, 1, MbdSize());
    MbdBytes bytes = Built(m);
    ASSERT_TRUE(OpenImage(bytes));
    ASSERT_EQ(ddd_SeekTypeTable(&main_, DDD_T_SIZE), DDD_OK);
    DWORD countAt = main_.cursor;
    Close();
    struct Case {
        const char *what;
        DWORD at;
        MbdBytes patch;
    } cases[] = {
        {"record count past the file", countAt, {0x00, 0x10}},
        {"record offset past the file", countAt + 2 + 3, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"record offset at the very end", countAt + 2 + 3, {(BYTE)bytes.size(), (BYTE)(bytes.size() >> 8), 0, 0}},
        {"table offset past the file", DDD_OFS_FIELDS, {0xF0, 0xFF, 0xFF, 0xFF}},
    };
    for (const Case &c : cases) {
        MbdBytes damaged = bytes;
        std::copy(c.patch.begin(), c.patch.end(), damaged.begin() + c.at);
        ASSERT_TRUE(OpenImage(damaged)) << c.what;
        void *r = NULL;
        EXPECT_EQ(Fetch(DDD_T_SIZE, 1, &r), DDD_BAD) << c.what;
        EXPECT_EQ(r, nullptr) << c.what;
        Close();
    }
}

// Writes the fuzz target's seed corpus; run by hand after a format change:
// core_ddd_damage_test --gtest_also_run_disabled_tests --gtest_filter='*WriteFuzzSeeds'
TEST_F(DddDamage, DISABLED_WriteFuzzSeeds)
{
    std::string dir = BRENNA_CORE_TESTS_DIR "/fuzz/ddd/";
    struct Seed {
        const char *name;
        MbdModel model;
    } seeds[] = {
        {"rich.ddd", RichModel()},
        {"rich_old_0x100.ddd", RichModel(0x100)},
        {"rich_0x480.ddd", RichModel(0x480)},
        {"empty.ddd", BaseModel()},
    };
    for (const Seed &s : seeds)
        ASSERT_TRUE(mbd_WriteBytes(dir + s.name, Built(s.model)));
}

} // namespace
