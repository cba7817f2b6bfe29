// Model sessions: opening a printer's model through the spooler (and failing
// cleanly), header fields, model strings, capability bits, standard equipment
// and the accessors of parsed record fields.
#include "ddd_session.h"

#include "ddd_testing.h"
#include "plt/spooler.h"

#include <winspool.h>

#include <gtest/gtest.h>

#include <cstdio>

namespace {

using brtest::W;
using namespace dddtest;

// Drives the model reader through a printer. OpenModel writes the model, adds a printer whose
// driver names it and opens the session, while tests that need no printer use the inherited Open
// with main_ and linked_. TearDown closes whatever session_ and printer_ still hold.
class DddSession : public ModelFixture {
protected:
    // The base takes baseline_ before the spooler starts, so a global block that the spooler kept
    // would count as left behind.
    void SetUp() override
    {
        ModelFixture::SetUp();
        ASSERT_TRUE(plt_InitSpooler());
    }
    // Session and printer have to go before the base teardown, which compares the live global
    // blocks with baseline_. A test that closes the session itself sets session_ to null, or it
    // would be closed twice here.
    void TearDown() override
    {
        if (session_)
            ddd_CloseSession(session_);
        session_ = nullptr;
        if (printer_)
            ClosePrinter(printer_);
        printer_ = nullptr;
        ModelFixture::TearDown();
    }
    // A printer whose driver names dataFile, opened.
    HANDLE AddPrinter(const std::string &name, const std::string &dataFile)
    {
        // A named, writable copy is needed because OpenPrinterW takes a non-const name pointer.
        std::u16string printer = W(name);
        // EXPECT is used because ASSERT returns without a value and does not compile in a function
        // that returns a handle. When a step fails the caller may therefore get a null handle.
        EXPECT_TRUE(plt_AddTestPrinter(printer, W("driver " + name), W(dataFile))) << GetLastError();
        HANDLE h = nullptr;
        EXPECT_TRUE(OpenPrinterW(printer.data(), &h, nullptr)) << GetLastError();
        return h;
    }
    // Writes the model and opens a session for it through a printer.
    ModelSession *OpenModel(const MbdModel &m)
    {
        Write(m);
        // Replaces printer_ and session_ without closing the old ones, so a test calls this once.
        // The printer name is built from the file name, for example "P model.ddd".
        printer_ = AddPrinter("P " + m.main.fileName, m.main.fileName);
        session_ = ddd_OpenSession(printer_);
        return session_;
    }
    // The open main file of the session.
    ModelFile *Main() { return session_ ? session_->mainFile : nullptr; }

    HANDLE printer_ = nullptr;
    // Owned by the fixture. It is null when no session is open or the test has closed it.
    ModelSession *session_ = nullptr;
};

TEST_F(DddSession, OpensThroughThePrinterDriverDataFile)
{
    MbdModel m = RichModel();
    m.linkedFileName = "linked.ddd";
    ASSERT_NE(OpenModel(m), nullptr);
    // openMarker tells whether a file is loaded: it is set for both files here and stays null for
    // a model without a linked file.
    EXPECT_NE(session_->mainFile->openMarker, nullptr);
    EXPECT_NE(session_->linkedFile->openMarker, nullptr);
    // The data file name comes back as the full path in the driver directory, in a global block
    // that the caller frees.
    WCHAR *path = ddd_GetDataFileName(printer_);
    ASSERT_NE(path, nullptr);
    EXPECT_EQ(std::u16string(path), WinPath("model.ddd"));
    GlobalFree(path);
    // Starts with a value other than the expected one, so the check below shows that success also
    // writes the error code.
    WORD error = 0xEEEE;
    WCHAR *name = ddd_GetModelName(session_, &error);
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(error, DDD_ERR_NONE);
    EXPECT_EQ(std::u16string(name), W("Brenna Test 1"));
    GlobalFree(name);
    EXPECT_EQ(ddd_CloseSession(session_), 1) << "both files were loaded";
    session_ = nullptr;
    // printer_ is still open at this point, so neither the closed session nor the open printer may
    // hold a global block.
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_);
}

TEST_F(DddSession, AModelWithoutLinkedFileOpensAndClosesWithZero)
{
    // BaseModel names no linked file. The session still has a linkedFile structure, which is why
    // its openMarker can be read, and the close returns 0 instead of 1.
    ASSERT_NE(OpenModel(BaseModel()), nullptr);
    EXPECT_EQ(session_->linkedFile->openMarker, nullptr);
    EXPECT_EQ(session_->policy, nullptr) << "no policy file";
    EXPECT_EQ(ddd_CloseSession(session_), 0);
    session_ = nullptr;
    EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), baseline_);
    EXPECT_EQ(ddd_CloseSession(nullptr), 0);
}

TEST_F(DddSession, ReadsThePolicyBesideTheModel)
{
    MbdModel m = BaseModel();
    m.linkedFileName = "linked.ddd";
    Write(m);
    std::string policy = "[Brenna Test 1]\ncopies.default=1\n";
    // The policy file has the base name of the linked file, linked.cfg, and its section is the
    // model name set by BaseModel. It is written before the session is opened, since
    // session_->policy is checked right after the open.
    WriteBytes("linked.cfg", MbdBytes(policy.begin(), policy.end()));
    printer_ = AddPrinter("Policy", "model.ddd");
    session_ = ddd_OpenSession(printer_);
    ASSERT_NE(session_, nullptr);
    EXPECT_NE(session_->policy, nullptr);
}

// A printer whose model cannot be opened has no session and leaves nothing open.
TEST_F(DddSession, FailsCleanlyForMissingDamagedAndUnsupportedFiles)
{
    // The test's own type, named here where "this" may be used.
    using Self = decltype(this);
    // prepare is a plain function pointer, so the lambdas capture nothing and get the test as an
    // argument. It has the test's own type because Write, WriteBytes and HostPath are protected
    // and cannot be reached through a DddSession pointer from here.
    struct Case {
        const char *what;
        const char *dataFile;
        void (*prepare)(Self t);
    };
    // The cases share one driver directory and files of earlier cases stay there. Cases that use
    // model.ddd therefore write it again, and no case may create absent.ddd.
    const Case cases[] = {
        {"missing data file", "absent.ddd", [](auto *) {}},
        {"empty file", "empty.ddd", [](auto *t) { t->WriteBytes("empty.ddd", {}); }},
        {"damaged bytes", "junk.ddd", [](auto *t) { t->WriteBytes("junk.ddd", MbdBytes(300, 0xA5)); }},
        {"truncated header", "short.ddd",
         [](auto *t) {
             // Built in memory instead of through Write, so that the file can be cut to 100 bytes
             // before it reaches the directory.
             MbdBytes mainBytes, linkedBytes;
             MbdModel m = BaseModel();
             ASSERT_TRUE(mbd_Build(m, mainBytes, linkedBytes));
             mainBytes.resize(100);
             t->WriteBytes("short.ddd", mainBytes);
         }},
        {"unsupported format version", "model.ddd",
         [](auto *t) {
             MbdModel m = BaseModel();
             m.main.versionText = "V:256.0.0";
             t->Write(m);
         }},
        {"linked file missing", "model.ddd",
         [](auto *t) {
             MbdModel m = BaseModel();
             m.linkedFileName = "linked.ddd";
             t->Write(m);
             // Removed after Write, which creates both files. The main file then still names
             // linked.ddd, and the open has to fail as a whole.
             std::remove(t->HostPath("linked.ddd").c_str());
         }},
        {"not a model file name", "model.txt",
         [](auto *t) {
             MbdModel m = BaseModel();
             // The content is the same as that of a model that opens, so the file name alone has
             // to cause the refusal.
             m.main.fileName = "model.txt";
             t->Write(m);
         }},
    };
    int index = 0;
    for (const Case &c : cases) {
        c.prepare(this);
        // The running number gives each case a printer name of its own, because the printers of
        // earlier cases are not removed. The handle is local and closed in the loop, not by
        // TearDown.
        HANDLE h = AddPrinter("Broken " + std::to_string(index++), c.dataFile);
        // Counted after the printer is added, so a difference can come only from the failed open.
        size_t before = plt_LiveBlocks(PLT_MEM_GLOBAL);
        EXPECT_EQ(ddd_OpenSession(h), nullptr) << c.what;
        EXPECT_EQ(plt_LiveBlocks(PLT_MEM_GLOBAL), before) << c.what << ": blocks left open";
        ClosePrinter(h);
    }
    EXPECT_EQ(ddd_OpenSession(nullptr), nullptr);
    EXPECT_EQ(ddd_GetDataFileName(nullptr), nullptr);
}

TEST_F(DddSession, HeaderElementsAndArrays)
{
    MbdModel m = BaseModel();
    // An empty list makes field 39 present without elements. Field 34, used at the end, is not set
    // at all, and both give DDD_BAD when read as an array.
    mbd_SetNumbers(m.main, 39, {});
    mbd_SetNumbers(m.main, 27, {5, 6, 7});
    mbd_SetNumber(m.main, 4, 99);
    ASSERT_NE(OpenModel(m), nullptr);

    BYTE bytes[4] = {0xCC, 0xCC, 0xCC, 0xCC};
    EXPECT_EQ(ddd_ReadHeaderElement(Main(), 39, 4, 0, bytes), DDD_BAD) << "field 39 has no elements";
    EXPECT_EQ(bytes[0], 0xCC) << "nothing written";
    // Starts with all bits set to show that the high word is cleared: the data version is 0x1600,
    // which reads field 39, but the field has no elements and so gives 0.
    CapabilitySet caps = {{0xFFFFFFFFu, 0xFFFFFFFFu}};
    EXPECT_EQ(ddd_GetCapabilityBits(Main(), &caps), 1);
    EXPECT_EQ(caps.words[1], 0u);

    struct Case {
        WORD index;
        WORD status;
        WORD value;
    };
    // Elements count from 0. With {5, 6, 7} index 2 gives 7, while index 3 equals the count, gives
    // DDD_BAD and leaves 0xCCCC in value.
    const Case cases[] = {{0, DDD_OK, 5}, {2, DDD_OK, 7}, {3, DDD_BAD, 0xCCCC}};
    for (const Case &c : cases) {
        WORD value = 0xCCCC;
        EXPECT_EQ(ddd_ReadHeaderElement(Main(), 27, 2, c.index, &value), c.status) << c.index;
        EXPECT_EQ(value, c.value) << c.index;
    }
    EXPECT_EQ(ddd_GetHeaderFieldCount(Main(), 27), 3);
    EXPECT_EQ(ddd_GetHeaderFieldCount(Main(), 4), 1);
    EXPECT_EQ(ddd_GetHeaderNumber(Main(), 4, 2, 0), 99u);
    EXPECT_EQ(ddd_GetMaxCopies(session_), 99);
    // ddd_GetHeaderNumber has no status, so 0 stands for a failed read as well as for a stored 0.
    EXPECT_EQ(ddd_GetHeaderNumber(Main(), 4, 3, 0), 0u) << "size 3 is no number";

    WORD count = 0;
    void *block = nullptr;
    ASSERT_EQ(ddd_ReadHeaderArray(Main(), 27, 2, &count, &block), DDD_OK);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(((WORD *)block)[2], 7);
    GlobalFree(block);
    // block still holds the pointer freed above. The null check after this call shows that a
    // failed read clears it, so a caller does not free it again.
    EXPECT_EQ(ddd_ReadHeaderArray(Main(), 39, 4, &count, &block), DDD_BAD) << "empty field";
    EXPECT_EQ(block, nullptr);
    EXPECT_EQ(ddd_ReadHeaderArray(Main(), 34, 2, &count, &block), DDD_BAD) << "absent field";
}

TEST_F(DddSession, CapabilityWordsFollowTheDataVersion)
{
    struct Case {
        DWORD dataVersion;
        DWORD high;
    };
    // The two versions lie on either side of the limit. Field 39 is stored in both models, but
    // below 0x1600 it is ignored and the high word is 0, while the call still returns 1.
    const Case cases[] = {{0x15FF, 0}, {0x1600, 0x80000002u}};
    for (const Case &c : cases) {
        MbdModel m = BaseModel(c.dataVersion);
        mbd_SetNumber(m.main, 26, 1u << 22);
        mbd_SetNumbers(m.main, 39, {0x80000002u});
        ASSERT_EQ(Open(m), DDD_OK);
        CapabilitySet caps = {{0, 0}};
        ASSERT_EQ(ddd_GetCapabilityBits(&main_, &caps), 1);
        EXPECT_EQ(caps.words[0], 1u << 22);
        EXPECT_EQ(caps.words[1], c.high) << std::hex << c.dataVersion;
        // Open fills main_ and linked_ anew, so the files of this case must be closed before the
        // next one.
        Close();
    }
    EXPECT_EQ(ddd_GetCapabilityBits(nullptr, nullptr), 0);
}

TEST_F(DddSession, CapabilityArgumentsNameBitsOrMaskWordZero)
{
    const CapabilitySet caps = {{1u << 22, 1u << 1}};
    struct Case {
        DWORD argument;
        WORD set;
    };
    // DDD_CAP_BIT(n) names one bit across both words: 33 is bit 1 of word 1 and is set, while bit
    // 1 of word 0 is not. A plain number is a mask for word 0 in which one common bit is enough,
    // so (1 << 22) | 1 gives 1, and 1 << 1 gives 0 although word 1 has that bit.
    const Case cases[] = {
        {DDD_CAP_BIT(22), 1}, {DDD_CAP_BIT(21), 0}, {DDD_CAP_BIT(33), 1}, {DDD_CAP_BIT(32), 0},
        {1u << 22, 1},        {(1u << 22) | 1u, 1}, {1u << 1, 0},          {DDD_CAP_BIT(1), 0},
        {DDD_CAP_BIT(63), 0}, {0, 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ddd_TestCapabilityBit(&caps, c.argument), c.set) << std::hex << c.argument;
    EXPECT_EQ(ddd_TestCapabilityBit(nullptr, DDD_CAP_BIT(22)), 0);
    EXPECT_EQ(ddd_HasCapability(nullptr, 1), 0);
}

TEST_F(DddSession, ModelStringsAndRegistryBases)
{
    MbdModel m = BaseModel();
    // Gives fields 17 to 22 one string each and, below, field 36 eight strings, so that the
    // numbering across the fields can be followed.
    for (DWORD key = 17; key <= 22; ++key)
        mbd_SetString(m.main, key, mbd_Text("field " + std::to_string(key)));
    std::vector<MbdString> list;
    for (int i = 0; i < 8; ++i)
        list.push_back(mbd_Text("f36 " + std::to_string(i)));
    mbd_SetStrings(m.main, 36, list);
    mbd_SetString(m.main, 30, mbd_Text("Software\\Brenna\\Machine"));
    mbd_SetString(m.main, 33, mbd_Text("Software\\Brenna\\User"));
    ASSERT_NE(OpenModel(m), nullptr);

    struct Case {
        WORD number;
        WORD status;
        const char *text;
    };
    // Numbers 0 to 5 select fields 17 to 22 and later ones the strings of field 36: 6 is its index
    // 0 and 13 its index 7. 14 would be index 8 of eight strings and fails.
    const Case cases[] = {{0, DDD_OK, "field 17"}, {5, DDD_OK, "field 22"}, {6, DDD_OK, "f36 0"},
                          {13, DDD_OK, "f36 7"},   {14, DDD_BAD, nullptr}};
    for (const Case &c : cases) {
        // A non-null start value shows that a failed call sets the pointer to null. It must not be
        // freed.
        WCHAR *text = (WCHAR *)1;
        EXPECT_EQ(ddd_GetModelString(Main(), c.number, &text), c.status) << c.number;
        if (c.text) {
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(std::u16string(text), W(c.text));
            GlobalFree(text);
        } else {
            EXPECT_EQ(text, nullptr);
        }
    }
    WCHAR *text = nullptr;
    // Selector 0 reads field 30 and selector 1 field 33. Any text returned is a global block for
    // the caller to free.
    ASSERT_EQ(ddd_GetRegistryBasePath(Main(), 0, &text), DDD_OK);
    EXPECT_EQ(std::u16string(text), W("Software\\Brenna\\Machine"));
    GlobalFree(text);
    ASSERT_EQ(ddd_GetRegistryBasePath(Main(), 1, &text), DDD_OK);
    EXPECT_EQ(std::u16string(text), W("Software\\Brenna\\User"));
    GlobalFree(text);
    EXPECT_EQ(ddd_GetRegistryBasePath(Main(), 2, &text), DDD_BAD);
    EXPECT_EQ(text, nullptr);
    EXPECT_EQ(ddd_GetHeaderStringOrNull(Main(), 36, 8), nullptr) << "index beyond the count";
    EXPECT_EQ(ddd_GetHeaderStringOrNull(Main(), 31, 0), nullptr) << "absent field";
}

TEST_F(DddSession, NumberFieldsWithTheirClasses)
{
    struct Case {
        int field23;  // -1: not set (a fixed field is then stored as 0)
        WORD jobKind;
        int field5;
        WORD colorKind;
        int field7;
        INT colorSupport;
    };
    // Field 23 maps 0 to 1, 1 to 2, and both 2 and 7 to 0. Field 5 maps 0 to 0xFFFF, 1 to 1, 2 to
    // 2 and 3 to 1. Field 7 is passed through, 255 included. The first row shows that an unset
    // field gives the same results as a stored 0.
    const Case cases[] = {
        {-1, 1, -1, 0xFFFF, -1, 0}, {0, 1, 0, 0xFFFF, 0, 0}, {1, 2, 1, 1, 1, 1},
        {2, 0, 2, 2, 255, 255},      {7, 0, 3, 1, 3, 3},
    };
    for (const Case &c : cases) {
        MbdModel m = BaseModel();
        if (c.field23 >= 0)
            mbd_SetNumber(m.main, 23, (DWORD)c.field23);
        if (c.field5 >= 0)
            mbd_SetNumber(m.main, 5, (DWORD)c.field5);
        if (c.field7 >= 0)
            mbd_SetNumber(m.main, 7, (DWORD)c.field7);
        // The session is made by hand and the files are opened straight into it, which needs no
        // printer. ddd_CloseSession then closes the files along with the session.
        ModelSession *session = ddd_NewSession();
        ASSERT_NE(session, nullptr);
        Write(m);
        ASSERT_EQ(ddd_OpenModelFiles(WinPath("model.ddd").c_str(), session->mainFile, session->linkedFile),
                  DDD_OK);
        EXPECT_EQ(ddd_GetJobControlKind(session->mainFile), c.jobKind) << c.field23;
        EXPECT_EQ(ddd_GetColorDeviceKind(session), c.colorKind) << c.field5;
        EXPECT_EQ(ddd_GetColorSupport(session), c.colorSupport) << c.field7;
        ddd_CloseSession(session);
    }
    EXPECT_EQ(ddd_GetColorDeviceKind(nullptr), 0xFFFF);
    // -1 keeps a missing session apart from 0, which is a valid answer.
    EXPECT_EQ(ddd_GetColorSupport(nullptr), -1);
}

TEST_F(DddSession, StandardEquipmentOfInstalledOptionItems)
{
    MbdModel m = BaseModel();
    mbd_SetNumber(m.main, 12, (1u << 0) | (1u << 31));
    ASSERT_EQ(Open(m), DDD_OK);
    struct Case {
        WORD item;
        DWORD bit;
        WORD extra;
    };
    // Items 4097 to 4128 stand for bits 0 to 31 of field 12, bit = item - 4097. Item 4128 is bit
    // 31, which is set, so it is not extra; 4098 is bit 1, which is clear. Items outside the range
    // have no bit and count as extra.
    const Case cases[] = {
        {4097, 1u << 0, 0}, {4098, 1u << 1, 1}, {4128, 1u << 31, 0}, {4129, 0, 1},
        {4362, 0, 1},       {4096, 0, 1},       {300, 0, 1},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(ddd_StandardOptionBit(c.item), c.bit) << c.item;
        EXPECT_EQ(ddd_IsExtraEquipment(&main_, &linked_, c.item), c.extra) << c.item;
    }
    Close();
    ASSERT_EQ(Open(BaseModel()), DDD_OK);
    EXPECT_EQ(ddd_IsExtraEquipment(&main_, &linked_, 4097), 1) << "field 12 unreadable";
}

TEST_F(DddSession, PrinterPictureAndRecordCounts)
{
    MbdModel m = RichModel();
    ASSERT_EQ(Open(m), DDD_OK);
    // The 9s show that both outputs are written. The model without a picture, further down, must
    // set them to 0 as well.
    WORD aux1 = 9, aux2 = 9;
    BYTE *bits = ddd_GetPrinterPicture(&main_, &linked_, &aux1, &aux2);
    ASSERT_NE(bits, nullptr);
    EXPECT_EQ(bits[0], 0x42);
    EXPECT_EQ(aux1, 0);
    GlobalFree(bits);
    // Options 101 and 102 are counted. Option 201 of RichModel is a device option and has a type
    // of its own.
    EXPECT_EQ(ddd_GetRecordCount(&main_, DDD_T_DOCUMENT_OPTION), 2);
    EXPECT_EQ(ddd_GetRecordCount(&main_, 2), 0) << "a type without table";
    Close();
    ASSERT_EQ(Open(BaseModel()), DDD_OK);
    aux1 = aux2 = 9;
    EXPECT_EQ(ddd_GetPrinterPicture(&main_, &linked_, &aux1, &aux2), nullptr);
    EXPECT_EQ(aux1, 0);
    EXPECT_EQ(aux2, 0);
}

TEST_F(DddSession, RecordFieldsRefuseOtherTypes)
{
    ASSERT_EQ(Open(RichModel()), DDD_OK);
    void *source = nullptr, *paper = nullptr, *preset = nullptr, *query = nullptr, *font = nullptr;
    ASSERT_EQ(Fetch(DDD_T_SOURCE_A, 1, &source), DDD_OK);
    ASSERT_EQ(Fetch(DDD_T_PAPER, 9, &paper), DDD_OK);
    ASSERT_EQ(Fetch(DDD_T_PRESET, 1, &preset), DDD_OK);
    ASSERT_EQ(Fetch(DDD_T_QUERY_RULE, 1, &query), DDD_OK);
    ASSERT_EQ(Fetch(DDD_T_FONT, 1, &font), DDD_OK);

    EXPECT_EQ(std::u16string(ddd_GetRecordName(source)), W("Tray 1"));
    EXPECT_EQ(std::u16string(ddd_GetRecordName(paper)), W("A4"));
    EXPECT_EQ(ddd_GetRecordName(preset), nullptr) << "a preset has no name accessor";

    WORD word = 0xEEEE;
    // Paper positions count from 1, so 0 is an error. The source lists one paper, and position 2
    // gives DDD_END, which lets a caller step upwards until the end. A record of another type
    // gives DDD_BAD instead.
    EXPECT_EQ(ddd_GetSourcePaper(source, 0, &word), DDD_BAD);
    EXPECT_EQ(ddd_GetSourcePaper(source, 1, &word), DDD_OK);
    EXPECT_EQ(word, 9);
    EXPECT_EQ(ddd_GetSourcePaper(source, 2, &word), DDD_END);
    EXPECT_EQ(ddd_GetSourcePaper(paper, 1, &word), DDD_BAD);
    SizePair size = {0, 0}, other = {0, 0};
    EXPECT_EQ(ddd_GetPaperSize(paper, &size), DDD_OK);
    // The paper record holds only the id of size record 1. Its 2100 by 2970 shows that the id was
    // resolved when the paper was fetched.
    EXPECT_EQ(size.cx, 2100);
    EXPECT_EQ(size.cy, 2970);
    EXPECT_EQ(ddd_GetPaperSize(source, &size), DDD_BAD);
    EXPECT_EQ(ddd_GetPaperMargins(paper, &size, &other), DDD_OK);
    WORD flags = 0;
    EXPECT_EQ(ddd_GetRecordFlags(paper, &flags), DDD_OK) << "data version 0x1600 stores paper flags";
    EXPECT_EQ(ddd_GetRecordFlags(source, &flags), DDD_BAD);

    WORD count = 0, item = 0, length = 0, type = 0;
    const void *slot = nullptr;
    EXPECT_EQ(ddd_GetPresetValueCount(preset, &count), DDD_OK);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(ddd_GetPresetValue(preset, 0, &item, &length, &type, &slot), DDD_BAD);
    // Values count from 1 too: the second one is item 101 with the string "s".
    EXPECT_EQ(ddd_GetPresetValue(preset, 2, &item, &length, &type, &slot), DDD_OK);
    EXPECT_EQ(item, 101);
    EXPECT_EQ(type, DDD_V_STRING);
    EXPECT_EQ(ddd_GetPresetValue(preset, 3, &item, &length, &type, &slot), DDD_END);

    const WCHAR *text = nullptr;
    EXPECT_EQ(ddd_GetQueryAttribute(query, 1, &text), DDD_OK);
    EXPECT_EQ(std::u16string(text), W("trays"));
    // Past the single name this accessor answers DDD_BAD, not DDD_END as the paper, preset and
    // face name accessors do.
    EXPECT_EQ(ddd_GetQueryAttribute(query, 2, &text), DDD_BAD);
    EXPECT_EQ(ddd_GetValueListCount(query, &count), DDD_OK);
    EXPECT_EQ(count, 2);
    // Query rules and fonts share the value list accessors. For a string value, slot points at the
    // text itself.
    EXPECT_EQ(ddd_GetValueListEntry(font, 2, &length, &type, &slot), DDD_OK);
    EXPECT_EQ(type, DDD_V_STRING);
    EXPECT_EQ(std::u16string((const WCHAR *)slot), W("v"));
    EXPECT_EQ(ddd_GetFontFaceName(font, 1, &text), DDD_OK);
    EXPECT_EQ(std::u16string(text), W("Courier New"));
    EXPECT_EQ(ddd_GetFontFaceName(font, 2, &text), DDD_END);
    DWORD metricsSize = 0;
    EXPECT_NE(ddd_GetFontMetrics(font, &metricsSize), nullptr);
    EXPECT_EQ(metricsSize, 24u);
    EXPECT_EQ(ddd_GetFontMetrics(query, &metricsSize), nullptr);

    // The names, texts and slots read above are not freed one by one. Releasing the records has to
    // bring the block count back to baseline_.
    for (void *r : {source, paper, preset, query, font})
        ddd_ReleaseRecord(r);
}

TEST_F(DddSession, IllustrationImageCopiesThePicture)
{
    ASSERT_EQ(Open(RichModel()), DDD_OK);
    void *ill = nullptr;
    ASSERT_EQ(Fetch(DDD_T_ILLUSTRATION, 1, &ill), DDD_OK);
    WORD x = 9, y = 9;
    DWORD size = 0;
    BYTE *bits = ddd_GetIllustrationImage(&main_, &linked_, ill, &x, &y, &size);
    ASSERT_NE(bits, nullptr);
    // The stored bitmap file has 30 bytes and the image is returned without the 14 bytes of the
    // file header, which leaves 16.
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(x, 0);
    // The picture is a block of its own, so it is freed separately from the illustration record.
    GlobalFree(bits);
    ddd_ReleaseRecord(ill);
}

} // namespace
