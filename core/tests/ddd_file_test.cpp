// Model files: finding and loading the pair, the fixed header, version rules,
// header fields, the type directory and the checked cursor.
#include "ddd_testing.h"

#include <algorithm>
#include <cstring>

using namespace dddtest;
using brtest::W;

namespace {

// Exercises the lowest layer of model reading: opening a main file with its optional linked file,
// decoding versions, and moving a bounds-checked cursor through header fields and type tables. A
// test builds a model, writes it to disk or keeps it as bytes, opens it into ModelFile structures
// and inspects them. The cursor is the state that ties the calls together: a successful find or
// seek leaves it on the data, and the next read continues from there. When opening a pair fails,
// neither file may stay loaded.
class DddFile : public ModelFixture {};

TEST_F(DddFile, OpensOnlyPathsEndingInDdd)
{
    MbdModel m = BaseModel();
    Write(m);
    // The copies hold the same valid bytes as model.ddd, so only the name can decide the outcome.
    // upper.DdD shows that the case of the extension does not matter.
    WriteBytes("model.dd", ReadHostFile(HostPath("model.ddd")));
    WriteBytes("model", ReadHostFile(HostPath("model.ddd")));
    WriteBytes("model.ddd.bak", ReadHostFile(HostPath("model.ddd")));
    WriteBytes("upper.DdD", ReadHostFile(HostPath("model.ddd")));
    struct Case {
        const char *name;
        WORD status;
    } cases[] = {
        {"model.ddd", DDD_OK}, {"upper.DdD", DDD_OK},    {"model.dd", DDD_BAD},
        {"model", DDD_BAD},    {"model.ddd.bak", DDD_BAD}, {"missing.ddd", DDD_BAD},
    };
    for (const Case &c : cases) {
        ModelFile a = {}, b = {};
        EXPECT_EQ(ddd_OpenModelFiles(WinPath(c.name).c_str(), &a, &b), c.status) << c.name;
        if (c.status == DDD_OK) {
            EXPECT_NE(a.openMarker, nullptr);
            EXPECT_EQ(a.role, DDD_ROLE_MAIN);
            EXPECT_EQ(b.openMarker, nullptr) << "no linked file is named";
        } else {
            EXPECT_EQ(a.openMarker, nullptr) << c.name << ": nothing stays loaded";
        }
        ddd_CloseModelFiles(&a, &b);
    }
}

TEST_F(DddFile, RefusesBadArgumentsAndEmptyFiles)
{
    EXPECT_EQ(ddd_OpenModelFiles(NULL, &main_, &linked_), DDD_BAD);
    EXPECT_EQ(ddd_OpenModelFiles(WinPath("model.ddd").c_str(), NULL, &linked_), DDD_BAD);
    EXPECT_EQ(ddd_OpenModelFile(TEXT(""), &main_, NULL), DDD_BAD);
    WriteBytes("empty.ddd", {});
    EXPECT_EQ(ddd_OpenModelFiles(WinPath("empty.ddd").c_str(), &main_, &linked_), DDD_BAD);
    WriteBytes("short.ddd", MbdBytes(100, 0));
    EXPECT_EQ(ddd_OpenModelFiles(WinPath("short.ddd").c_str(), &main_, &linked_), DDD_BAD)
        << "a file shorter than its fixed header";
}

TEST_F(DddFile, OpensTheLinkedFileBesideTheMainFile)
{
    MbdModel m = BaseModel();
    m.linkedFileName = "linked.ddd";
    // Differs from the main file's 0x1600 so that the checks below can tell whether each file kept
    // its own version.
    m.linked.dataVersion = 0x300;
    ASSERT_EQ(Open(m), DDD_OK);
    EXPECT_NE(linked_.openMarker, nullptr);
    EXPECT_EQ(linked_.role, DDD_ROLE_LINKED);
    // The linked file keeps a pointer to the main structure, so main_ must stay at its address
    // while linked_ is open.
    EXPECT_EQ(linked_.mainFile, &main_);
    EXPECT_EQ(linked_.stringPool, main_.stringPool) << "the pool is shared";
    EXPECT_EQ(linked_.dataVersion, 0x300u);
    EXPECT_EQ(main_.dataVersion, 0x1600u);
    EXPECT_EQ(ddd_CloseModelFiles(&main_, &linked_), DDD_OK);
    // One refusal for each file, joined by a bitwise or; with equal values that is DDD_BAD itself.
    EXPECT_EQ(ddd_CloseModelFiles(&main_, &linked_), DDD_BAD | DDD_BAD) << "closing twice is harmless";
}

TEST_F(DddFile, FailsWholeWhenTheLinkedFileIsMissingOrBad)
{
    MbdModel m = BaseModel();
    m.linkedFileName = "linked.ddd";
    Write(m);
    std::remove(HostPath("linked.ddd").c_str());
    EXPECT_EQ(ddd_OpenModelFiles(WinPath("model.ddd").c_str(), &main_, &linked_), DDD_BAD);
    // The main file is valid by itself, so this shows that it is released again when its partner
    // cannot be opened.
    EXPECT_EQ(main_.openMarker, nullptr);
    EXPECT_EQ(linked_.openMarker, nullptr);

    // The linked file exists this time but its version text cannot be parsed, so the refusal comes
    // from its content and not from a missing file.
    m.linked.versionText = "no colon";
    Write(m);
    EXPECT_EQ(ddd_OpenModelFiles(WinPath("model.ddd").c_str(), &main_, &linked_), DDD_BAD);
    EXPECT_EQ(main_.openMarker, nullptr);
}

TEST_F(DddFile, RefusesALinkedPathLongerThanItsRoom)
{
    MbdModel m = BaseModel();
    m.linkedFileName = std::string(59, 'x') + ".ddd";
    // A main path of 250 characters: its directory and the name pass 296 units.
    std::string deep;
    // The 9 is the length of model.ddd. The loop stops with 241 characters of directory, the
    // backslash makes 242, and the linked name of 63 brings the joined path to 305, past the limit
    // of 296.
    while (std::string(DriverDirW).size() + deep.size() + 9 < 250)
        deep += "d";
    deep += "\\";
    std::string mainWin = std::string(DriverDirW) + deep + "model.ddd";
    // The same place as mainWin seen from the host: the trailing backslash is dropped and a slash
    // put in its stead.
    std::string mainHost = RootPath(std::string(DriverDirHost) + deep.substr(0, deep.size() - 1) + "/model.ddd");
    std::string error;
    ASSERT_TRUE(mbd_WriteFiles(m, mainHost, &error)) << error;
    EXPECT_EQ(ddd_OpenModelFiles(W(mainWin).c_str(), &main_, &linked_), DDD_BAD);
    EXPECT_EQ(main_.openMarker, nullptr);
    // The same pair in the driver directory itself opens.
    ASSERT_EQ(Open(m), DDD_OK);
    EXPECT_NE(linked_.openMarker, nullptr);
}

TEST_F(DddFile, ParsesVersionTexts)
{
    struct Case {
        const char *text;
        WORD status;
        WORD major, minor;
        DWORD build;
    } cases[] = {
        {"V:3.1.47", DDD_OK, 3, 1, 47},
        {"Model V:255.255.65535", DDD_OK, 255, 255, 65535},
        {"V:1.2.x", DDD_OK, 1, 2, 0},
        {"V:..5", DDD_OK, 0, 0, 5},
        {"3.1.47", DDD_BAD, 0, 0, 0},      // no colon
        {"V:3", DDD_BAD, 0, 0, 0},         // ends after the major digits
        {"V:1.2", DDD_BAD, 0, 0, 0},       // no build part
        {"V:1.2.", DDD_BAD, 0, 0, 0},      // the second separator ends the text
        {"V:256.0.0", DDD_BAD, 0, 0, 0},   // major above 255
        {"V:0.256.0", DDD_BAD, 0, 0, 0},   // minor above 255
        {"V:0.0.65536", DDD_BAD, 0, 0, 0}, // build above 65535
    };
    for (const Case &c : cases) {
        CHAR field[DDD_VERSION_TEXT_BYTES] = {0};
        std::memcpy(field, c.text, std::min(std::strlen(c.text), sizeof(field)));
        // No row expects 99, so a parser that reports success without writing an output, even
        // where the answer is 0, is noticed.
        WORD major = 99, minor = 99;
        DWORD build = 99;
        // Text before the colon is ignored, and a part without digits counts as 0, so V:..5 gives
        // 0, 0 and 5. The build part must have at least one character, digit or not: V:1.2.x gives
        // build 0, while V:1.2. is refused.
        EXPECT_EQ(ddd_ParseVersionText(field, &major, &minor, &build), c.status) << c.text;
        if (c.status == DDD_OK) {
            EXPECT_EQ(major, c.major) << c.text;
            EXPECT_EQ(minor, c.minor) << c.text;
            EXPECT_EQ(build, c.build) << c.text;
        }
    }
    // A field without terminator ends at its last byte.
    CHAR full[DDD_VERSION_TEXT_BYTES];
    std::memset(full, '1', sizeof(full));
    // Copies six characters without their terminator, so the ones run on to the last byte of the
    // field and only the field's size can end the number.
    std::memcpy(full, "V:1.2.", 6);
    WORD major = 0, minor = 0;
    DWORD build = 0;
    EXPECT_EQ(ddd_ParseVersionText(full, &major, &minor, &build), DDD_BAD) << "build above 65535";
    // Major and minor take one byte each and the build the low 16 bits, which is why the table
    // refuses 256 and 65536. Here 3, 1 and 47 pack to 0x0301002F.
    EXPECT_EQ(ddd_PackVersion(3, 1, 47), (3u << 24) + (1u << 16) + 47u);
}

TEST_F(DddFile, TakesEachDataVersionByteAsSigned)
{
    struct Case {
        BYTE bytes[4];
        DWORD version;
    } cases[] = {
        {{0x00, 0x00, 0x04, 0x80}, 0x380},
        {{0x00, 0x00, 0x05, 0x80}, 0x480},
        {{0x00, 0x00, 0x16, 0x00}, 0x1600},
        {{0x00, 0x00, 0x00, 0xFF}, 0xFFFFFFFFu},
        {{0x00, 0x01, 0x80, 0x00}, 0x8000},
        {{0x80, 0x00, 0x00, 0x00}, 0x80000000u},
    };
    for (const Case &c : cases) {
        // The bytes are added highest first, each as a signed number. 00 00 04 80 is 4 * 256 - 128
        // = 896, or 0x380, and 00 00 00 FF is -1, which wraps to 0xFFFFFFFF.
        EXPECT_EQ(ddd_DataVersionOf(c.bytes), c.version);
        BYTE back[4];
        // The builder has to make up for a negative low byte by raising the one above it: 0x480 is
        // written as 05 80, because 04 80 would read back as 0x380.
        mbd_DataVersionBytes(c.version, back);
        EXPECT_EQ(ddd_DataVersionOf(back), c.version) << "the builder writes bytes that read back";
    }
}

TEST_F(DddFile, ReadsTheHeaderNames)
{
    MbdModel m = BaseModel(0x480);
    m.main.versionText = "V:2.7.300";
    m.linkedFileName = "linked.ddd";
    ASSERT_EQ(Open(m), DDD_OK);
    ModelHeader *h = NULL;
    ASSERT_EQ(ddd_ReadHeaderRecord(&main_, &h), DDD_OK);
    EXPECT_EQ(brtest::U8(h->fileName), "model.ddd");
    EXPECT_EQ(brtest::U8(h->modelName), "Brenna Test 1");
    EXPECT_EQ(brtest::U8(h->linkedFileName), "linked.ddd");
    EXPECT_EQ(h->versionMajor, 2);
    EXPECT_EQ(h->versionMinor, 7);
    EXPECT_EQ(h->versionBuild, 300);
    EXPECT_EQ(h->dataVersion, 0x480u);
    // The packed version is already in the ModelFile once it is open, apart from the header record
    // read here.
    EXPECT_EQ(main_.formatVersion, ddd_PackVersion(2, 7, 300));
    // ddd_FreeRecord clears the pointer it is given, which is r; h keeps the old address and must
    // not be used afterwards.
    void *r = h;
    EXPECT_EQ(ddd_FreeRecord(&r, -1), DDD_OK);
    EXPECT_EQ(r, nullptr);
}

TEST_F(DddFile, HeaderReadFailsCleanlyWithoutMemory)
{
    ASSERT_EQ(Open(BaseModel()), DDD_OK);
    for (unsigned n = 1; n <= 4; ++n) {
        // Starts as a non-null dummy, so finding null after the call proves that the failing read
        // cleared it.
        ModelHeader *h = reinterpret_cast<ModelHeader *>(1);
        // Makes the nth allocation from here fail, and 0 turns this off again. Expecting DDD_NOMEM
        // for each n up to 4 also means that reading this header takes at least four allocations.
        plt_FailAllocation(PLT_MEM_GLOBAL, n);
        EXPECT_EQ(ddd_ReadHeaderRecord(&main_, &h), DDD_NOMEM) << "allocation " << n;
        EXPECT_EQ(h, nullptr);
        plt_FailAllocation(PLT_MEM_GLOBAL, 0);
    }
}

TEST_F(DddFile, CursorStaysInsideTheFile)
{
    ASSERT_EQ(Open(BaseModel()), DDD_OK);
    DWORD length = main_.length;
    BYTE buffer[16];
    // A marker value, compared at the end of the calls on the open file to show that neither
    // successes nor refusals change the last error.
    SetLastError(0xdeadbeef);
    EXPECT_EQ(ddd_Seek(&main_, 0, (LONG)length), DDD_OK) << "the end itself is a position";
    EXPECT_EQ(ddd_Seek(&main_, 0, (LONG)length + 1), DDD_BAD);
    EXPECT_EQ(main_.cursor, length) << "a refused seek keeps the cursor";
    // The cursor stands at length, so this step back would land at -1, one byte before the start.
    EXPECT_EQ(ddd_Seek(&main_, 1, -(LONG)length - 1), DDD_BAD);
    EXPECT_EQ(ddd_Seek(&main_, 0, (LONG)length - 4), DDD_OK);
    EXPECT_EQ(ddd_Read(&main_, buffer, 5), DDD_BAD) << "one byte more than is left";
    // A refused read takes nothing, not even the four bytes that were there, so the next read can
    // still have them.
    EXPECT_EQ(main_.cursor, length - 4);
    EXPECT_EQ(ddd_Read(&main_, buffer, 4), DDD_OK) << "exactly what is left";
    EXPECT_EQ(main_.cursor, length);
    EXPECT_EQ(ddd_Read(&main_, buffer, 0), DDD_BAD);
    EXPECT_EQ(ddd_Read(&main_, NULL, 1), DDD_BAD);
    EXPECT_EQ(ddd_Read(NULL, buffer, 1), DDD_BAD);
    EXPECT_EQ(GetLastError(), 0xdeadbeefu) << "the cursor calls leave the last error alone";
    // A zeroed structure is one without an open file; even a seek to 0 is refused on it.
    ModelFile closed = {};
    EXPECT_EQ(ddd_Seek(&closed, 0, 0), DDD_BAD);
    EXPECT_EQ(ddd_Read(&closed, buffer, 1), DDD_BAD);
}

TEST_F(DddFile, FindsEveryHeaderFieldByWalking)
{
    MbdModel m = BaseModel();
    mbd_SetNumber(m.main, 1, 0x1234);
    mbd_SetNumbers(m.main, 3, {1, 2, 3});
    mbd_SetString(m.main, 13, mbd_Text("colour.icm"));
    mbd_SetNumbers(m.main, 14, {9, 8});
    mbd_SetStrings(m.main, 28, {mbd_Text("cover.krd"), mbd_Text("second")});
    mbd_SetString(m.main, 38, mbd_Text(std::string(3000, 'L')));
    mbd_SetNumbers(m.main, 39, {0xCAFEF00D});
    ASSERT_EQ(Open(m), DDD_OK);
    const HeaderFieldRow *row = ddd_FindHeaderField(&main_, 39);
    ASSERT_NE(row, nullptr);
    // A count of 0 in the row means that the file itself holds the number of elements, as a word
    // before them. That is why the word read next gives 1 and the value follows it.
    EXPECT_EQ(row->count, 0);
    EXPECT_EQ(row->size, 4);
    WORD count = 0;
    DWORD value = 0;
    ASSERT_EQ(ddd_ReadWord(&main_, &count), DDD_OK);
    ASSERT_EQ(ddd_ReadDword(&main_, &value), DDD_OK);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(value, 0xCAFEF00Du);
    EXPECT_EQ(main_.cursor, main_.length - DDD_DIRECTORY_BYTES - 21 * 6) << "field 39 ends the block";

    // The cursor is past field 39 at this point, so finding field 1 shows that the search starts
    // over from the front and does not go on from the cursor.
    ASSERT_NE(ddd_FindHeaderField(&main_, 1), nullptr);
    WORD word = 0;
    ASSERT_EQ(ddd_ReadWord(&main_, &word), DDD_OK);
    EXPECT_EQ(word, 0x1234);
    ASSERT_NE(ddd_FindHeaderField(&main_, 28), nullptr);
    ASSERT_EQ(ddd_ReadWord(&main_, &count), DDD_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ddd_FindHeaderField(&main_, 40), nullptr) << "key 40 closes the table";
    EXPECT_EQ(ddd_FindHeaderField(&main_, 1000), nullptr);
}

TEST_F(DddFile, HeaderFieldWalkStopsAtTheEndOfADamagedFile)
{
    MbdModel m = BaseModel();
    mbd_SetString(m.main, 13, mbd_Text("x"));
    Write(m);
    MbdBytes bytes = ReadHostFile(HostPath("model.ddd"));
    // Field 13 is the first string: claim it runs far past the end of the file.
    ModelFile f = {};
    ASSERT_EQ(ddd_OpenModelImage(bytes.data(), (DWORD)bytes.size(), &f, NULL), DDD_OK);
    ASSERT_NE(ddd_FindHeaderField(&f, 13), nullptr);
    // The find leaves the cursor on the string's length word. The offset stays good after closing
    // because the same bytes are opened again with only that word changed, to 0xFFFF.
    DWORD at = f.cursor;
    ddd_CloseModelFile(&f);
    bytes[at] = 0xFF;
    bytes[at + 1] = 0xFF;
    ASSERT_EQ(ddd_OpenModelImage(bytes.data(), (DWORD)bytes.size(), &f, NULL), DDD_OK);
    // Reaching field 13 needs only the fields before it to be sound; its own length matters when
    // the walk has to step over it.
    EXPECT_NE(ddd_FindHeaderField(&f, 13), nullptr);
    EXPECT_EQ(ddd_FindHeaderField(&f, 14), nullptr) << "the skip of field 13 runs out of the file";
    EXPECT_EQ(ddd_SeekTypeTable(&f, DDD_T_PAPER), DDD_OK) << "the directory is found through field 0 alone";
    ddd_CloseModelFile(&f);
}

TEST_F(DddFile, FindsTableEntriesByIndexAndId)
{
    MbdModel m = BaseModel();
    MbdSize s;
    mbd_Add(m, DDD_T_SIZE, 7, s);
    mbd_Add(m, DDD_T_SIZE, 9, s);
    mbd_Add(m, DDD_T_SIZE, 7, s);
    ASSERT_EQ(Open(m), DDD_OK);
    // An absent type, index or id gives DDD_END, which callers can tell from DDD_BAD.
    EXPECT_EQ(ddd_SeekTypeTable(&main_, 2), DDD_END) << "type 2 has no place in the directory";
    EXPECT_EQ(ddd_SeekTypeTable(&main_, 24), DDD_END);
    EXPECT_EQ(ddd_SeekTypeTable(&main_, DDD_T_SIZE), DDD_OK);
    WORD count = 0;
    ASSERT_EQ(ddd_ReadWord(&main_, &count), DDD_OK);
    EXPECT_EQ(count, 3);
    // Indexes count from 1: with three entries, 3 finds the last one and 4 is past the end.
    EXPECT_EQ(ddd_FindTableEntryByIndex(&main_, DDD_T_SIZE, 3), DDD_OK);
    EXPECT_EQ(ddd_FindTableEntryByIndex(&main_, DDD_T_SIZE, 4), DDD_END);
    EXPECT_EQ(ddd_FindTableEntryById(&main_, DDD_T_SIZE, 9), DDD_OK);
    EXPECT_EQ(ddd_FindTableEntryById(&main_, DDD_T_SIZE, 8), DDD_END);
    EXPECT_EQ(ddd_FindTableEntryById(&main_, DDD_T_PAPER, 1), DDD_END) << "an empty table";
    // The first entry with an id wins.
    WORD fileByte = 0;
    // A first argument of 0 looks the record up by id, and 1 by index. Id 7 is stored at positions
    // 1 and 3, and both calls must end at the same offset, that of position 1.
    ASSERT_EQ(ddd_LocateRecord(0, &main_, &linked_, DDD_FILE_MAIN, DDD_T_SIZE, 7, &fileByte), DDD_OK);
    DWORD first = main_.cursor;
    ASSERT_EQ(ddd_LocateRecord(1, &main_, &linked_, DDD_FILE_MAIN, DDD_T_SIZE, 1, &fileByte), DDD_OK);
    EXPECT_EQ(main_.cursor, first);
    EXPECT_EQ(fileByte, DDD_FILE_MAIN);
}

} // namespace
