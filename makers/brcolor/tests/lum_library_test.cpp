// The colour engine's stand-in, loaded as the driver loads it: a series in
// order and the pixels it shifts, the calls out of order or on a handle it
// never gave (answered 3 with a violation line), the scripted faults and the
// decline, and a data file it cannot use.
#include <windows.h>

#include "driver_install.h"
#include "lum_library.h"
#include "plt/root.h"
#include "plt/text.h"
#include "root_fixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace {

// One call of a sequence: which function and the answer it must give.
enum Call { kBegin, kExamine, kEnd, kConvert, kDelete, kFree, kStranger };
struct Step {
    Call call;
    INT answer;
};

// SetUp loads the library and looks up its seven entries, and the tests then call it through those
// pointers, which are valid only while module_ stays loaded. The pixel buffers and the pass record
// are members so that Run can hand the same ones to each call.
class LumLibrary : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        // A failed ASSERT here ends SetUp and skips the test body, but TearDown still runs, which
        // is why it checks module_ for null.
        ASSERT_TRUE(brtest::InstallDriverFile("brcolor.dll"));
        ASSERT_TRUE(brtest::InstallDriverFile("brc5150.cdt"));
        // Must name the same file that Log() opens: C:\brcolor.log is drives/c/brcolor.log below
        // the root.
        ASSERT_TRUE(plt_SetSetting("brcolor_log", "C:\\brcolor.log"));
        std::u16string path = std::u16string(brtest::kDriverDirectory) + u"brcolor.dll";
        module_ = LoadLibraryW(path.c_str());
        ASSERT_NE(module_, nullptr);
        load_ = Get<PFN_LUM_LoadLUM32>("LUM_LoadLUM32");
        free_ = Get<PFN_LUM_FreeLUM32>("LUM_FreeLUM32");
        begin_ = Get<PFN_LUM_CreateParam_Begin32>("LUM_CreateParam_Begin32");
        examine_ = Get<PFN_LUM_CreateParam32>("LUM_CreateParam32");
        end_ = Get<PFN_LUM_CreateParam_End32>("LUM_CreateParam_End32");
        delete_ = Get<PFN_LUM_DeleteParam32>("LUM_DeleteParam32");
        convert_ = Get<PFN_LUM_ColorConvert32>("LUM_ColorConvert32");
    }
    void TearDown() override
    {
        if (module_)
            FreeLibrary(module_);
        RootFixture::TearDown();
    }
    template <typename T> T Get(const char *name)
    {
        // A missing entry is recorded with EXPECT, since ASSERT cannot be used in a function that
        // returns a value; the caller then gets a null pointer.
        FARPROC f = GetProcAddress(module_, name);
        EXPECT_NE(f, nullptr) << name;
        return reinterpret_cast<T>(reinterpret_cast<void *>(f));
    }
    std::u16string DataFile() const
    {
        return std::u16string(brtest::kDriverDirectory) + u"brc5150.cdt";
    }
    INT Run(Call call, LUMHANDLE h)
    {
        // The arguments are fixed so that a step needs only its call and answer. The 2x1 images
        // take 2 x 1 x 3 = 6 bytes, exactly the size of in_ and out_. kStranger offsets the handle
        // by 1000; handles are numbered from 1, so that one has not been given out here.
        switch (call) {
        case kBegin: return begin_(h, 2, &pass_);
        case kExamine: return examine_(h, in_, 2, 1);
        case kEnd: return end_(h);
        case kConvert: return convert_(h, in_, out_, 2, 1);
        case kDelete: return delete_(h);
        case kFree: return free_(h);
        case kStranger: return delete_(h + 1000);
        }
        // Reached only by a value outside the enum; no step expects -1, so it would show as a
        // failure.
        return -1;
    }
    std::vector<std::string> Log() const
    {
        // The file is read afresh at each call, so the result covers all lines logged up to now; a
        // log that does not exist yet gives an empty list.
        std::vector<std::string> lines;
        std::ifstream in(RootPath("drives/c/brcolor.log"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    size_t Violations() const
    {
        size_t n = 0;
        for (const std::string &line : Log())
            n += line.rfind("# violation", 0) == 0;
        return n;
    }

    HMODULE module_ = nullptr;
    PFN_LUM_LoadLUM32 load_ = nullptr;
    PFN_LUM_FreeLUM32 free_ = nullptr;
    PFN_LUM_CreateParam_Begin32 begin_ = nullptr;
    PFN_LUM_CreateParam32 examine_ = nullptr;
    PFN_LUM_CreateParam_End32 end_ = nullptr;
    PFN_LUM_DeleteParam32 delete_ = nullptr;
    PFN_LUM_ColorConvert32 convert_ = nullptr;
    LumPassRecord pass_{};
    // Two pixels of three bytes; the high values are there to wrap past 255 when the amount is
    // added.
    BYTE in_[6] = {0, 10, 20, 250, 251, 252};
    BYTE out_[6] = {};
};

TEST_F(LumLibrary, CallSequences)
{
    struct Case {
        const char *what;
        const char *fault;    // brcolor_fault
        const char *decline;  // brcolor_decline
        std::vector<Step> steps;
        // Equals the number of steps that answer 3. A scripted fault returns before the order is
        // checked, so it adds no violation.
        size_t violations;
    };
    // A refused or faulted call leaves the series as it was. So after the faulted second
    // examination the third still succeeds, and after the faulted end the series is still open and
    // must be deleted before the free. Every case ends with a free that succeeds, leaving no
    // engine behind for the next.
    const Case cases[] = {
        {"a series in order",
         "",
         "",
         {{kBegin, 0}, {kExamine, 0}, {kExamine, 0}, {kEnd, 0}, {kConvert, 0}, {kDelete, 0}, {kFree, 0}},
         0},
        {"a conversion before the first pass ends",
         "",
         "",
         {{kBegin, 0}, {kExamine, 0}, {kConvert, 3}, {kDelete, 0}, {kFree, 0}},
         1},
        {"an examination without a first pass", "", "", {{kExamine, 3}, {kEnd, 3}, {kFree, 0}}, 2},
        {"a second begin without a delete", "", "", {{kBegin, 0}, {kBegin, 3}, {kDelete, 0}, {kFree, 0}}, 1},
        {"a free while a series is open", "", "", {{kBegin, 0}, {kFree, 3}, {kDelete, 0}, {kFree, 0}}, 1},
        {"a handle it never gave", "", "", {{kStranger, 3}, {kFree, 0}}, 1},
        {"the second examination answers 7",
         "LUM_CreateParam32:2=7",
         "",
         {{kBegin, 0}, {kExamine, 0}, {kExamine, 7}, {kExamine, 0}, {kEnd, 0}, {kDelete, 0}, {kFree, 0}},
         0},
        {"a fault without a value answers 2",
         "LUM_CreateParam_End32:1",
         "",
         {{kBegin, 0}, {kEnd, 2}, {kDelete, 0}, {kFree, 0}},
         0},
        {"a declined series cannot be converted",
         "",
         "1",
         {{kBegin, 0}, {kExamine, 0}, {kEnd, 1}, {kConvert, 3}, {kDelete, 0}, {kFree, 0}},
         1},
    };
    std::u16string data = DataFile();
    for (const Case &c : cases) {
        // Both switches are written for every case, so that nothing scripted for the previous one
        // carries over.
        ASSERT_TRUE(plt_SetSetting("brcolor_fault", c.fault));
        ASSERT_TRUE(plt_SetSetting("brcolor_decline", c.decline));
        // The log grows through all the cases, so only the difference belongs to this one.
        size_t before = Violations();
        LUMHANDLE h = load_(data.c_str());
        ASSERT_NE(h, 0u) << c.what;
        int n = 0;
        for (const Step &s : c.steps)
            EXPECT_EQ(Run(s.call, h), s.answer) << c.what << ", step " << n++;
        EXPECT_EQ(Violations() - before, c.violations) << c.what;
    }
}

TEST_F(LumLibrary, ConvertedPixelsShiftByTheSeriesExamined)
{
    LUMHANDLE h = load_(DataFile().c_str());
    ASSERT_NE(h, 0u);
    ASSERT_EQ(begin_(h, 2, &pass_), 0);
    // The signature is copied with its terminating null, so the string ends there although the
    // rest of the record is filled with 0x5A.
    EXPECT_EQ(std::string(reinterpret_cast<const char *>(pass_.bytes)), "brcolor pass");
    // The examination reads all 3 x 5 x 7 = 105 bytes, so the array must match the size passed.
    // The pixel values do not affect the amount; only the count and heights of the images do.
    BYTE big[3 * 5 * 7] = {};
    ASSERT_EQ(examine_(h, in_, 2, 1), 0);
    ASSERT_EQ(examine_(h, big, 5, 7), 0);
    ASSERT_EQ(end_(h), 0);
    // The amount is 41, so 0 becomes 41, and 250 becomes 291 - 256 = 35.
    ASSERT_EQ(convert_(h, in_, out_, 2, 1), 0);
    // Two images of 1 and 7 rows: 1 + (32 + 8) mod 255.
    const BYTE expected[6] = {41, 51, 61, 35, 36, 37};
    EXPECT_EQ(std::vector<BYTE>(out_, out_ + 6), std::vector<BYTE>(expected, expected + 6));
    EXPECT_EQ(delete_(h), 0);
    EXPECT_EQ(free_(h), 0);
    std::vector<std::string> log = Log();
    // One line for each call: load, begin, two examinations, end, conversion, delete and free. The
    // ASSERT also protects the indexing below.
    ASSERT_EQ(log.size(), 8u);
    EXPECT_EQ(log[0], "LUM_LoadLUM32 " + plt_ToUtf8(DataFile()) + " -> " + std::to_string(h));
    EXPECT_EQ(log[4], "LUM_CreateParam_End32 " + std::to_string(h) + " -> 0 (images 2, rows 8)");
    EXPECT_EQ(log[5], "LUM_ColorConvert32 " + std::to_string(h) + " 2x1 -> 0 (amount 41)");
}

TEST_F(LumLibrary, NoHandleWithoutAUsableDataFile)
{
    struct Case {
        const char *what;
        const char *content;  // null: no file
        const char *fault;
        LUMHANDLE answer;
    };
    // "BRCOLOR CD" is one byte short of the 11-byte magic, so the read comes back too short. The
    // faulted cases have a usable file, so their 0 can come only from the fault.
    const Case cases[] = {
        {"no file", nullptr, "", 0},
        {"another kind of file", "BRCOLOR CD", "", 0},
        {"the load faulted", "BRCOLOR CDT 1\n", "LUM_LoadLUM32:1", 0},
        {"the load faulted with a value", "BRCOLOR CDT 1\n", "LUM_LoadLUM32:1=0", 0},
    };
    for (const Case &c : cases) {
        // Removes what the previous case wrote; the result is ignored because there may be no
        // file.
        std::remove(RootPath("drives/c/data.cdt").c_str());
        if (c.content) {
            ASSERT_TRUE(plt_WriteFileAtomic(RootPath("drives/c/data.cdt"), c.content));
        }
        ASSERT_TRUE(plt_SetSetting("brcolor_fault", c.fault));
        EXPECT_EQ(load_(u"C:\\data.cdt"), c.answer) << c.what;
    }
    // The last script struck call 1 and this is call 2 since it was set, so the 0 comes from the
    // check of the null path.
    EXPECT_EQ(load_(nullptr), 0u);
}

}  // namespace
