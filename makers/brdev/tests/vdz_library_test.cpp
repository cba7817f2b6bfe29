// The device-access library's stand-in, loaded as the query loads it: values,
// trays and the address from the port's device file, damaged and missing
// files, calls it must refuse (answered 3 with a violation line), handles of
// an earlier load, and the scripted faults.
#include <windows.h>

#include "driver_install.h"
#include "plt/files.h"
#include "plt/root.h"
#include "root_fixture.h"
#include "vdz_library.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A value line gives kind, name, index and value, and a text may contain spaces. A tray line
// starts with the tray's own number, which need not match its position: the second tray here is
// number 3. The tests expect "-" to be read back as an empty text.
const char kDevice[] = "# two trays and a few options\n"
                       "address 192.168.7.20\n"
                       "bool DuplexUnit 0 1\n"
                       "int HardDisk 0 -2\n"
                       "uint FirmwareVersion 0 0x30201\n"
                       "string Finisher 1 Saddle stitch\n"
                       "tray 1 0 2100 2970 500 PLAIN LargeTray\n"
                       "tray 3 1 0 0 100 - -\n";

// Keeps the loaded library and its entry pointers for the tests. Loading is a separate step from
// SetUp because one test unloads the library and loads it a second time.
class VdzLibrary : public brtest::RootFixture {
protected:
    void SetUp() override
    {
        RootFixture::SetUp();
        ASSERT_TRUE(brtest::InstallDriverFile("brdev.dll"));
        // Must name the file that Log() reads, drives/c/brdev.log below the root.
        ASSERT_TRUE(plt_SetSetting("brdev_log", "C:\\brdev.log"));
        Load();
    }
    void TearDown() override
    {
        if (module_)
            FreeLibrary(module_);
        RootFixture::TearDown();
    }
    void Load()
    {
        std::u16string path = std::u16string(brtest::kDriverDirectory) + u"brdev.dll";
        module_ = LoadLibraryW(path.c_str());
        // Stops before any entry is looked up in a null module. The ASSERT leaves only Load, so a
        // caller that goes on afterwards would do so with the old pointers.
        ASSERT_NE(module_, nullptr);
        open_ = Get<PFN_VIDIZA_OpenDevice>("VIDIZA_OpenDevice");
        select_ = Get<PFN_VIDIZA_SelectDevice>("VIDIZA_SelectDevice");
        set_ = Get<PFN_VIDIZA_SetAttribute>("VIDIZA_SetAttribute");
        boolean_ = Get<PFN_VIDIZA_GetValueBoolean>("VIDIZA_GetValueBoolean");
        integer_ = Get<PFN_VIDIZA_GetValueInteger>("VIDIZA_GetValueInteger");
        uinteger_ = Get<PFN_VIDIZA_GetValueUInteger>("VIDIZA_GetValueUInteger");
        string_ = Get<PFN_VIDIZA_GetValueString>("VIDIZA_GetValueString");
        close_ = Get<PFN_VIDIZA_CloseDevice>("VIDIZA_CloseDevice");
    }
    template <typename T> T Get(const char *name)
    {
        FARPROC f = GetProcAddress(module_, name);
        EXPECT_NE(f, nullptr) << name;
        return reinterpret_cast<T>(reinterpret_cast<void *>(f));
    }
    void WriteDevice(const std::string &file, const std::string &text)
    {
        // Creating a folder that already exists is no error, so a test may write several files.
        // The ASSERT below ends this helper only, not the test that called it.
        std::filesystem::create_directories(RootPath("drives/c/brdev"));
        ASSERT_TRUE(plt_WriteFileAtomic(RootPath("drives/c/brdev/" + file), text));
    }
    // An opening with its device chosen on port USB001.
    VIDIZAHANDLE Selected()
    {
        // The device file must be written before this is called, because choosing a port without
        // one answers 5. Failures are recorded with EXPECT, so a handle is returned in any case;
        // closing it is up to the caller.
        VIDIZAHANDLE h = open_("USB", "BRF300", 0);
        EXPECT_NE(h, 0u);
        WORD mode = 1;
        EXPECT_EQ(set_(h, "_VIDIZA_Mode", &mode), VIDIZA_OK);
        EXPECT_EQ(select_(h, nullptr, "USB001", "BR-F300", "KRDL:BRF300"), VIDIZA_OK);
        return h;
    }
    std::vector<std::string> Log() const
    {
        std::vector<std::string> lines;
        std::ifstream in(RootPath("drives/c/brdev.log"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    bool Logged(const std::string &text) const
    {
        // Looks for the text anywhere in a line and through the whole log so far, not just in the
        // lines of the last call.
        for (const std::string &line : Log())
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    HMODULE module_ = nullptr;
    PFN_VIDIZA_OpenDevice open_ = nullptr;
    PFN_VIDIZA_SelectDevice select_ = nullptr;
    PFN_VIDIZA_SetAttribute set_ = nullptr;
    PFN_VIDIZA_GetValueBoolean boolean_ = nullptr;
    PFN_VIDIZA_GetValueInteger integer_ = nullptr;
    PFN_VIDIZA_GetValueUInteger uinteger_ = nullptr;
    PFN_VIDIZA_GetValueString string_ = nullptr;
    PFN_VIDIZA_CloseDevice close_ = nullptr;
};

// Trays are asked for by position from 0, not by their own number: InputTrayIndex at index 1 gives
// 3, the number on the second tray line. NumberOfInputTray is not in the file, and its 2 matches
// the two tray lines. Answer 0 means found; 1 means that there is no such name, index or kind.
TEST_F(VdzLibrary, AnswersValuesTraysAndAddressFromThePortsFile)
{
    WriteDevice("USB001.txt", kDevice);
    VIDIZAHANDLE h = Selected();
    struct Number {
        const char *name;
        WORD index;
        int kind;  // 0 boolean, 1 integer, 2 unsigned
        INT answer;
        // Holds the bits for all three kinds, so the signed -2 is compared as 0xFFFFFFFE.
        DWORD value;
    };
    const Number numbers[] = {
        {"DuplexUnit", 0, 0, 0, 1},
        {"HardDisk", 0, 1, 0, static_cast<DWORD>(-2)},
        {"FirmwareVersion", 0, 2, 0, 0x30201},
        {"NumberOfInputTray", 0, 1, 0, 2},
        {"InputTrayIndex", 1, 1, 0, 3},
        {"InputTrayMediaDimFeedDirChosen", 0, 1, 0, 2100},
        {"InputTrayMediaDimXFeedDirChosen", 0, 1, 0, 2970},
        {"InputTrayMaxCapacityInSheets", 1, 1, 0, 100},
        {"InputTrayIndex", 2, 1, 1, 0xAAAA},  // no third tray
        {"HardDisk", 0, 2, 1, 0xAAAA},        // another kind
        {"Stapler", 0, 0, 1, 0xAAAA},         // not in the file
    };
    for (const Number &n : numbers) {
        // A marker that no found value equals: refused calls must leave it in place, which the
        // rows answering 1 check.
        DWORD value = 0xAAAA;
        // The kind selects the entry called, so HardDisk, stored as an int, is found by the
        // integer call and refused by the unsigned one.
        INT answer = n.kind == 0   ? boolean_(h, n.name, n.index, &value)
                     : n.kind == 1 ? integer_(h, n.name, n.index, reinterpret_cast<INT *>(&value))
                                   : uinteger_(h, n.name, n.index, &value);
        EXPECT_EQ(answer, n.answer) << n.name << " " << n.index;
        EXPECT_EQ(value, n.value) << n.name << " " << n.index;
    }
    struct Text {
        const char *name;
        WORD index;
        INT answer;
        const char *value;
    };
    const Text texts[] = {
        {"_VIDIZA_NetworkAddress", 0, 0, "192.168.7.20"},
        {"Finisher", 1, 0, "Saddle stitch"},
        {"Finisher", 0, 1, "x"},
        {"InputTrayMediaType", 0, 0, "PLAIN"},
        {"InputTrayModelName", 0, 0, "LargeTray"},
        {"InputTrayMediaType", 1, 0, ""},
        {"InputTrayModelName", 1, 0, ""},
    };
    for (const Text &t : texts) {
        // The starting "x" tells the two outcomes apart: a refused call leaves it, while a tray
        // field of "-" replaces it with an empty text. The call takes no length, so the buffer
        // must have the full VIDIZA_STRING_BYTES.
        char buffer[VIDIZA_STRING_BYTES] = "x";
        EXPECT_EQ(string_(h, t.name, t.index, buffer), t.answer) << t.name;
        EXPECT_STREQ(buffer, t.value) << t.name;
    }
    EXPECT_EQ(close_(h), VIDIZA_OK);
}

TEST_F(VdzLibrary, TextsOfAFullBufferComeUnterminatedAndCountsCanBeGiven)
{
    std::string longText(VIDIZA_STRING_BYTES, 'L');
    // The text fills the buffer exactly, leaving no room for a terminator. The count of 70000 is
    // given although there is one tray line, so the given value must win over counting; it is also
    // too large for 16 bits.
    WriteDevice("USB001.txt", "string Name 0 " + longText + "\nint NumberOfInputTray 0 70000\ntray 1 0 0 0 1 - -\n");
    VIDIZAHANDLE h = Selected();
    // The extra byte is a guard: it must still be 'x' after the call, which shows that nothing was
    // written past VIDIZA_STRING_BYTES.
    char buffer[VIDIZA_STRING_BYTES + 1];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(string_(h, "Name", 0, buffer), VIDIZA_OK);
    // The length is passed explicitly because the text has no terminator to stop at.
    EXPECT_EQ(std::string(buffer, VIDIZA_STRING_BYTES), longText);
    EXPECT_EQ(buffer[VIDIZA_STRING_BYTES], 'x');
    INT count = 0;
    EXPECT_EQ(integer_(h, "NumberOfInputTray", 0, &count), VIDIZA_OK);
    EXPECT_EQ(count, 70000);
    close_(h);
}

TEST_F(VdzLibrary, PortNamesMapToFileNames)
{
    WriteDevice("LPT1_.txt", "int Port 0 1\n");
    VIDIZAHANDLE h = open_("USB", "BRF300", 0);
    EXPECT_EQ(select_(h, nullptr, "LPT1:", "BR-F300", "KRDL"), VIDIZA_OK);
    INT v = 0;
    EXPECT_EQ(integer_(h, "Port", 0, &v), VIDIZA_OK);
    EXPECT_EQ(v, 1);
    // A port whose name would leave the folder stays in it.
    EXPECT_EQ(select_(h, nullptr, "..\\LPT1:", "BR-F300", "KRDL"), 5);
    close_(h);
}

TEST_F(VdzLibrary, DamagedOrMissingDeviceFilesAreNotChosen)
{
    struct Case {
        const char *what;
        const char *content;  // null: no file
        INT answer;
        const char *line;
    };
    const Case cases[] = {
        {"no file", nullptr, 5, "(no device file)"},
        {"an unknown kind", "float X 0 1\n", 4, "line 1: unknown kind"},
        {"no index", "# c\nint X\n", 4, "line 2: a value takes"},
        {"an index past 16 bits", "int X 65536 1\n", 4, "a value takes"},
        {"a number past 32 bits", "int X 0 2147483648\n", 4, "bad number"},
        {"a negative unsigned", "uint X 0 -1\n", 4, "bad number"},
        {"a boolean of 2", "bool X 0 2\n", 4, "bad number"},
        {"a short tray", "tray 1 0 0 0 1 PLAIN\n", 4, "seven fields"},
        {"a tray of words", "tray a 0 0 0 1 PLAIN T\n", 4, "bad number"},
    };
    for (const Case &c : cases) {
        // Without this, the case with no file could find one left by an earlier run of the loop.
        std::remove(RootPath("drives/c/brdev/USB001.txt").c_str());
        if (c.content)
            WriteDevice("USB001.txt", c.content);
        VIDIZAHANDLE h = open_("USB", "BRF300", 0);
        EXPECT_EQ(select_(h, nullptr, "USB001", "BR-F300", "KRDL"), c.answer) << c.what;
        EXPECT_TRUE(Logged(c.line)) << c.what;
        // Nothing is read from a device that was not chosen.
        INT v = 0;
        // The expected answer is 3, a refused call, and not the 1 that a chosen device gives for a
        // name it lacks.
        EXPECT_EQ(integer_(h, "X", 0, &v), 3) << c.what;
        close_(h);
    }
}

TEST_F(VdzLibrary, RefusesCallsItCannotAnswer)
{
    WriteDevice("USB001.txt", kDevice);
    VIDIZAHANDLE h = Selected();
    // A second opening is closed at once to supply a stale handle, while h stays open and chosen,
    // so that the refusals on h come from the arguments alone.
    VIDIZAHANDLE closed = Selected();
    close_(closed);
    INT v = 0;
    char buffer[VIDIZA_STRING_BYTES];
    WORD mode = 1;
    struct Case {
        const char *what;
        INT answer;
        const char *line;
    };
    // The calls are made here, in the order written, while the array is initialised; the loop
    // below only compares the stored answers and searches the log.
    const Case cases[] = {
        {"a closed handle", integer_(closed, "HardDisk", 0, &v), "unknown handle"},
        {"a handle never given", close_(h + 77), "unknown handle"},
        {"no out value", integer_(h, "HardDisk", 0, nullptr), "a null argument"},
        {"no name", string_(h, nullptr, 0, buffer), "a null argument"},
        {"no port", select_(h, nullptr, nullptr, "D", "S"), "a null argument"},
        {"no value to set", set_(h, "_VIDIZA_Mode", nullptr), "a null argument"},
        {"an unknown attribute to set", set_(h, "Colour", &mode), ""},
    };
    for (const Case &c : cases) {
        // A case with a log text is a violation and answers 3. The unknown attribute is an
        // ordinary refusal that answers 1, with no line to look for.
        EXPECT_EQ(c.answer, *c.line ? 3 : 1) << c.what;
        if (*c.line) {
            EXPECT_TRUE(Logged(c.line)) << c.what;
        }
    }
    // This call returns a handle rather than an answer code, so its refusal is 0.
    EXPECT_EQ(open_(nullptr, "BRF300", 0), 0u);
    close_(h);
}

TEST_F(VdzLibrary, HandlesOfAnEarlierLoadAreRefused)
{
    WriteDevice("USB001.txt", kDevice);
    VIDIZAHANDLE first = Selected();
    // Each FreeLibrary drops one reference; the library is unloaded, and its state with it, only
    // when the count reaches 0. Loading it again before that would just return the same instance.
    while (plt_ModuleRefCount(module_) > 0)
        FreeLibrary(module_);
    module_ = nullptr;
    // The entry pointers must be fetched again, since the old ones belong to the unloaded module.
    Load();
    VIDIZAHANDLE second = Selected();
    EXPECT_NE(second, first);
    INT v = 0;
    // The first handle was never closed, so it is refused for belonging to the earlier load and
    // not for being closed.
    EXPECT_EQ(integer_(first, "HardDisk", 0, &v), 3);
    EXPECT_TRUE(Logged("a handle of another instance"));
    EXPECT_EQ(integer_(second, "HardDisk", 0, &v), VIDIZA_OK);
    EXPECT_EQ(close_(second), VIDIZA_OK);
}

TEST_F(VdzLibrary, ScriptedFaultsStrikeTheNthCallAndDoNothing)
{
    WriteDevice("USB001.txt", kDevice);
    // Set before Selected so that the opening made there counts as call 1; the scripted second one
    // is then the open_ further down. The integer fault answers its given 7, while the others use
    // their defaults, 2 for the text call and 0 for the opening.
    ASSERT_TRUE(plt_SetSetting("brdev_fault", "VIDIZA_GetValueInteger:2=7,VIDIZA_OpenDevice:2,VIDIZA_GetValueString:1"));
    VIDIZAHANDLE h = Selected();
    INT v = 0;
    EXPECT_EQ(integer_(h, "HardDisk", 0, &v), VIDIZA_OK);
    // A marker that shows the faulted call writes nothing; the real value would be -2.
    v = 99;
    EXPECT_EQ(integer_(h, "HardDisk", 0, &v), 7);
    EXPECT_EQ(v, 99);
    // The third call succeeds, so a fault strikes once and does not persist.
    EXPECT_EQ(integer_(h, "HardDisk", 0, &v), VIDIZA_OK);
    char buffer[VIDIZA_STRING_BYTES] = "untouched";
    EXPECT_EQ(string_(h, "Finisher", 1, buffer), 2);
    EXPECT_STREQ(buffer, "untouched");
    EXPECT_EQ(open_("USB", "BRF300", 0), 0u);
    EXPECT_TRUE(Logged("VIDIZA_OpenDevice USB BRF300 0 -> 0 (fault)"));
    // A new script starts the counts again.
    ASSERT_TRUE(plt_SetSetting("brdev_fault", "VIDIZA_CloseDevice:1=9"));
    // The faulted close does nothing, so the handle is still open and the second close succeeds.
    EXPECT_EQ(close_(h), 9);
    EXPECT_EQ(close_(h), VIDIZA_OK);
}

}  // namespace
