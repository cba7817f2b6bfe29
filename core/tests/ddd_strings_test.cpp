// Model strings: inverted plain text, resource references through the
// string-resource modules of header field 35, and the decode buffers.
#include "ddd_testing.h"
#include "plt/root.h"

using namespace dddtest;
using brtest::U8;

namespace {

// Tests the string decoder on main_ directly: OpenWithModules sets up the modules that references
// point into, and Decode passes stored bytes through ddd_DecodeString.
class DddStrings : public ModelFixture {
protected:
    // A model whose field 35 names two string-resource modules, both written.
    void OpenWithModules(bool writeFirst = true)
    {
        MbdModel m = BaseModel();
        // A reference gives its module as the position in this list, counted from 1.
        mbd_SetStrings(m.main, 35, {mbd_Text("strings1.dll"), mbd_Text("strings2.dll")});
        // With writeFirst false, strings1.dll is still listed in field 35 but missing on disk.
        if (writeFirst)
            WriteBytes("strings1.dll", mbd_BuildResourceFile({{12, u"Letter"}, {300, u"Kassette 2"}}));
        WriteBytes("strings2.dll", mbd_BuildResourceFile({{12, u"From module two"}}));
        ASSERT_EQ(Open(m), DDD_OK);
    }
    // Decodes stored bytes; the status, text and size out.
    WORD Decode(const MbdBytes &stored, std::string *text, WORD *size)
    {
        // The decoded string is a global block that is freed below. A null result becomes
        // "<null>", which keeps it apart from an empty string.
        WCHAR *wide = NULL;
        WORD status = ddd_DecodeString(&main_, stored.data(), (WORD)stored.size(), &wide, size);
        *text = wide ? U8(wide) : std::string("<null>");
        if (wide)
            GlobalFree(wide);
        return status;
    }
};

TEST_F(DddStrings, DecodesPlainAndReferenceForms)
{
    OpenWithModules();
    // Read from its end, a reference is a zero byte, the id and the module as low-byte-first
    // words, and at least one byte in front, so six bytes are the minimum.
    MbdBytes five = {1, 0, 12, 0, 0};  // too short to be a reference
    // size counts bytes of the wide text with its terminator: "A" gives (1 + 1) * 2 = 4 and
    // "Letter" 14. Plain text is stored inverted, 0xBE being 'A' and 0xFF the terminator. In the
    // longer prefix case 0x2C, 0x01 is id 300.
    struct Case {
        const char *what;
        MbdBytes stored;
        const char *text;
        WORD size;
    } cases[] = {
        {"one letter", {0xBE, 0xFF}, "A", 4},
        {"plain text", mbd_EncodeString(mbd_Text("A4 Plain")), "A4 Plain", 18},
        {"no inverted terminator stops at the stored length", {0xBE, 0xBD}, "AB", 6},
        {"reference of module 1", mbd_EncodeString(mbd_Ref(1, 12)), "Letter", 14},
        {"reference with a longer prefix", {'a', 'b', 'c', 1, 0, 0x2C, 0x01, 0}, "Kassette 2", 22},
        {"reference of module 2", mbd_EncodeString(mbd_Ref(2, 12)), "From module two", 32},
        {"missing id is the empty string", mbd_EncodeString(mbd_Ref(1, 13)), "", 2},
    };
    for (const Case &c : cases) {
        std::string text;
        WORD size = 0;
        ASSERT_EQ(Decode(c.stored, &text, &size), DDD_OK) << c.what;
        if (c.size) {
            EXPECT_EQ(text, c.text) << c.what;
            EXPECT_EQ(size, c.size) << c.what;
        }
    }
    // Five bytes {1, 12, 0} are too short for a reference: their five inverted
    // bytes hold no terminator and read as five characters of plain text.
    std::string text;
    WORD size = 0;
    ASSERT_EQ(Decode(five, &text, &size), DDD_OK);
    EXPECT_EQ(size, 12);
    EXPECT_NE(text, "Letter");
    // A string too short to be a reference leaves references switched on.
    EXPECT_EQ(main_.stringPool->resourceStringsEnabled, 1u);
}

TEST_F(DddStrings, ZeroModuleOrIdIsPlainText)
{
    OpenWithModules();
    // The first string has module 0 and the second id 0. Inverted, neither contains a zero byte,
    // so the text runs to the stored length and the size is (6 + 1) * 2 = 14.
    for (MbdBytes stored : {MbdBytes{'R', 0, 0, 12, 0, 0}, MbdBytes{'R', 1, 0, 0, 0, 0}}) {
        std::string text;
        WORD size = 0;
        ASSERT_EQ(Decode(stored, &text, &size), DDD_OK);
        EXPECT_EQ(size, 14) << "six inverted bytes without a terminator: six characters";
    }
}

TEST_F(DddStrings, MissingModuleOneSwitchesReferencesOff)
{
    OpenWithModules(false);
    std::string text;
    WORD size = 0;
    // The order matters: this failed load of module 1 sets the switch in the string pool that the
    // module 2 lookup below then meets.
    ASSERT_EQ(Decode(mbd_EncodeString(mbd_Ref(1, 12)), &text, &size), DDD_OK);
    EXPECT_EQ(main_.stringPool->resourceStringsEnabled, 0u);
    EXPECT_EQ(size, 14) << "decoded as plain text: six characters";
    // Module 2 is no longer tried either: every reference is plain text now.
    ASSERT_EQ(Decode(mbd_EncodeString(mbd_Ref(2, 12)), &text, &size), DDD_OK);
    // strings2.dll exists and has id 12, so without the switch this text would be found.
    EXPECT_NE(text, "From module two");
}

TEST_F(DddStrings, MissingModuleTwoFailsOnlyThatString)
{
    MbdModel m = BaseModel();
    mbd_SetStrings(m.main, 35, {mbd_Text("strings1.dll"), mbd_Text("absent.dll")});
    WriteBytes("strings1.dll", mbd_BuildResourceFile({{12, u"Letter"}}));
    ASSERT_EQ(Open(m), DDD_OK);
    std::string text;
    WORD size = 0;
    // The status stays DDD_OK although the module cannot be loaded, and unlike with module 1 the
    // switch stays on.
    ASSERT_EQ(Decode(mbd_EncodeString(mbd_Ref(2, 12)), &text, &size), DDD_OK);
    EXPECT_NE(text, "Letter");
    EXPECT_EQ(main_.stringPool->resourceStringsEnabled, 1u);
    ASSERT_EQ(Decode(mbd_EncodeString(mbd_Ref(3, 12)), &text, &size), DDD_OK) << "module 3 is not listed";
    // Comes after both failed lookups to show that they do not disturb module 1.
    ASSERT_EQ(Decode(mbd_EncodeString(mbd_Ref(1, 12)), &text, &size), DDD_OK);
    EXPECT_EQ(text, "Letter");
    EXPECT_NE(main_.stringPool->moduleOne, nullptr) << "module 1 stays loaded";
}

TEST_F(DddStrings, ReadStringAdvancesAndChecksTheLength)
{
    OpenWithModules();
    // Leaves two bytes before the end of the file, one fewer than the length asked for.
    ASSERT_EQ(ddd_Seek(&main_, 0, (LONG)main_.length - 2), DDD_OK);
    WCHAR *text = NULL;
    WORD length = 3;
    EXPECT_EQ(ddd_ReadString(&main_, &text, &length), DDD_BAD) << "three bytes where two are left";
    EXPECT_EQ(text, nullptr);
    // A refused read must not move the cursor.
    EXPECT_EQ(main_.cursor, main_.length - 2);
}

TEST_F(DddStrings, DecodeBuffersAreReusedAndLimited)
{
    OpenWithModules();
    BYTE *taken[4];
    for (int i = 0; i < 4; ++i) {
        // A small request still gets a buffer of at least DDD_MIN_DECODE_BUFFER, so the slot can
        // serve larger requests later.
        taken[i] = ddd_TakeDecodeBuffer(&main_, 10);
        ASSERT_NE(taken[i], nullptr);
        EXPECT_GE(main_.stringPool->buffers[i].capacity, DDD_MIN_DECODE_BUFFER);
    }
    EXPECT_EQ(ddd_TakeDecodeBuffer(&main_, 10), nullptr) << "all four in use";
    std::string text;
    WORD size = 0;
    // Decoding needs a buffer from the same four slots, so even this one-letter string fails while
    // they are taken.
    EXPECT_EQ(Decode({0xBE, 0xFF}, &text, &size), DDD_NOMEM);
    ddd_ReturnDecodeBuffer(&main_, taken[2]);
    EXPECT_EQ(ddd_TakeDecodeBuffer(&main_, 100), taken[2]) << "a free slot big enough is reused";
    ddd_ReturnDecodeBuffer(&main_, taken[2]);
    // Slot 2 is the one free slot and has to provide 5000 bytes. Its buffer may be replaced for
    // that, so taken[2] must not be used from here on.
    BYTE *bigger = ddd_TakeDecodeBuffer(&main_, 5000);
    ASSERT_NE(bigger, nullptr);
    EXPECT_EQ(main_.stringPool->buffers[2].capacity, 5000);
    // Returns the buffers by the pool's current pointers, because taken[2] may be out of date.
    for (int i = 0; i < 4; ++i)
        ddd_ReturnDecodeBuffer(&main_, main_.stringPool->buffers[i].buffer);
    ASSERT_EQ(Decode(mbd_EncodeString(mbd_Ref(1, 12)), &text, &size), DDD_OK);
    EXPECT_EQ(text, "Letter");
}

TEST_F(DddStrings, DoubleByteTextCountsCharacters)
{
    ASSERT_TRUE(plt_SetSetting("acp", "932"));
    OpenWithModules();
    // Sizes count characters, not stored bytes: four bytes forming two characters give (2 + 1) * 2
    // = 6. The literal in the mixed case is split before "B" because B is a hex digit and would be
    // read as part of the escape \xFA.
    struct Case {
        const char *what;
        std::string ansi;
        const char *text;
        WORD size;
    } cases[] = {
        {"two double-byte characters", "\x93\xFA\x96\x7B", "\xE6\x97\xA5\xE6\x9C\xAC", 6},
        {"mixed", "A\x93\xFA" "B", "A\xE6\x97\xA5" "B", 8},
        {"lead byte before the terminator counts alone", "A\x93", nullptr, 6},
    };
    for (const Case &c : cases) {
        std::string text;
        WORD size = 0;
        ASSERT_EQ(Decode(mbd_EncodeString(mbd_Text(c.ansi)), &text, &size), DDD_OK) << c.what;
        // A null text means that the size alone is checked.
        if (c.text) {
            EXPECT_EQ(text, c.text) << c.what;
        }
        EXPECT_EQ(size, c.size) << c.what;
    }
}

TEST_F(DddStrings, OutOfMemoryIsFour)
{
    OpenWithModules();
    std::string text;
    WORD size = 0;
    // This first decode leaves a decode buffer in the pool for reuse, so the allocation that fails
    // next is the one for the decoded string.
    ASSERT_EQ(Decode(mbd_EncodeString(mbd_Text("abc")), &text, &size), DDD_OK);
    plt_FailAllocation(PLT_MEM_GLOBAL, 1);
    EXPECT_EQ(Decode(mbd_EncodeString(mbd_Text("abc")), &text, &size), DDD_NOMEM)
        << "the decoded string cannot be made";
    EXPECT_EQ(text, "<null>");
    // Ends the forced failure before the teardown runs.
    plt_FailAllocation(PLT_MEM_GLOBAL, 0);
}

} // namespace
