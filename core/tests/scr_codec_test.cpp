// Credential encoding: Base64 against the RFC 4648 vectors, the scrambler's
// capacity rules and key setting, the decoder's blanks and padding, the
// combined operations and the text conversion; MD5 against the RFC 1321 suite.
#include "ddd_testing.h"
#include "scr.h"
#include "utl_md5.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using brtest::W;

// Encode and Scramble expect success themselves and hand back the text, while Decode returns the
// result code so that tests can provoke failures through it.
class ScrCodec : public dddtest::ModelFixture {
protected:
    void WriteConfig(const std::string &text)
    {
        // ASSERT_TRUE leaves only this helper when it fails; the calling test runs on.
        ASSERT_TRUE(mbd_WriteBytes(HostPath("brenna.cfg"), MbdBytes(text.begin(), text.end())));
    }
    std::string Encode(const std::string &in)
    {
        char out[256];
        // The odd starting value shows whether the encoder set the length; one left negative gives
        // an empty string.
        INT length = -5;
        EXPECT_EQ(scr_Base64Encode((const BYTE *)in.data(), (INT)in.size(), out, &length, sizeof(out)), 0);
        // The string is cut by the reported length, since the encoder puts no terminator after its
        // text.
        return std::string(out, length > 0 ? length : 0);
    }
    INT Decode(const std::string &in, std::string *out, INT capacity = 256)
    {
        // The capacity is passed on as given, so a caller must not ask for more than these 256
        // bytes. On failure out keeps what it held.
        BYTE buffer[256];
        INT length = -5;
        INT result = scr_Base64Decode(in.data(), (INT)in.size(), buffer, &length, capacity);
        if (result == 0)
            out->assign((const char *)buffer, length);
        return result;
    }
    std::string Scramble(const std::string &in)
    {
        char out[256];
        INT length = 0;
        EXPECT_EQ(scr_ScrambleToBase64((const BYTE *)in.data(), (INT)in.size(), out, &length, sizeof(out)), 0);
        return std::string(out, length);
    }
};

TEST_F(ScrCodec, Base64MatchesTheRfcVectorsBothWays)
{
    struct Case {
        const char *clear;
        const char *encoded;
    };
    const Case cases[] = {{"f", "Zg=="},     {"fo", "Zm8="},         {"foo", "Zm9v"},        {"foob", "Zm9vYg=="},
                          {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\x00", "//4A"}};
    for (const Case &c : cases) {
        // strlen stops at the zero byte inside the last case and gives 2; the added one takes that
        // byte in, so FF FE 00 is encoded whole as "//4A".
        std::string clear(c.clear, strlen(c.clear) + (c.clear[0] == '\xff' ? 1 : 0));
        EXPECT_EQ(Encode(clear), c.encoded) << c.encoded;
        std::string back;
        ASSERT_EQ(Decode(c.encoded, &back), 0) << c.encoded;
        EXPECT_EQ(back, clear) << c.encoded;
    }
}

TEST_F(ScrCodec, SizingAndCapacities)
{
    struct Size {
        INT length;
        INT size;
    };
    // The size is four characters for each started group of three bytes, plus one: 4 bytes make
    // two groups, so 2 x 4 + 1 = 9. A negative length gives -10 instead of a size.
    for (const Size &s : {Size{0, 1}, Size{1, 5}, Size{3, 5}, Size{4, 9}, Size{6, 9}, Size{-1, -10}})
        EXPECT_EQ(scr_EncodedSize(s.length), s.size) << s.length;

    // Three bytes need a capacity of 5: exact, one less, one more.
    const BYTE three[3] = {1, 2, 3};
    char out[8];
    struct Cap {
        INT capacity;
        INT result;
    };
    for (const Cap &c : {Cap{5, 0}, Cap{4, SCR_TOO_SMALL}, Cap{6, 0}}) {
        // The filler makes stray writes visible, both after a refusal and behind the four
        // characters of a success.
        memset(out, '#', sizeof(out));
        INT length = -5;
        EXPECT_EQ(scr_Base64Encode(three, 3, out, &length, c.capacity), c.result) << c.capacity;
        if (c.result == 0)
            EXPECT_EQ(length, 4);
        else
            EXPECT_EQ(out[0], '#') << "nothing written when the capacity is short";
        // The capacity has to include the extra place, yet that place is left alone: a caller
        // wanting a C string must add the NUL itself.
        EXPECT_EQ(out[4], '#') << "no terminator";
    }
    INT length = 0;
    EXPECT_EQ(scr_Base64Encode(nullptr, 3, out, &length, 8), SCR_NULL_ARGUMENT);
    EXPECT_EQ(scr_Base64Encode(three, 0, out, &length, 8), SCR_BAD_LENGTH);
    EXPECT_EQ(scr_Base64Encode(three, 3, out, nullptr, 8), SCR_NULL_ARGUMENT);

    // Decoding "Zm9v" needs 3 bytes.
    std::string back;
    EXPECT_EQ(Decode("Zm9v", &back, 3), 0);
    EXPECT_EQ(Decode("Zm9v", &back, 2), SCR_TOO_SMALL);
}

TEST_F(ScrCodec, DecoderBlanksPaddingAndPartialGroups)
{
    struct Case {
        const char *text;
        INT result;
        const char *clear;
    };
    // Blanks are skipped, and padding ends the text, so "Zm8=Zm9v" gives only "fo". A group left
    // incomplete without padding is dropped and still counts as success: "Zm9vYg" gives "foo" and
    // "Zg" gives nothing. A character outside the alphabet is an error.
    const Case cases[] = {
        {"Zm 9v", 0, "foo"},       {" \t\r\nZm9v", 0, "foo"}, {"Zg==", 0, "f"}, {"Zg", 0, ""},
        {"Zm9vYg", 0, "foo"},      {"Zm8=Zm9v", 0, "fo"},     {"Z", 0, ""},     {"Zm9*", SCR_BAD_LENGTH, ""},
    };
    for (const Case &c : cases) {
        std::string back;
        EXPECT_EQ(Decode(c.text, &back), c.result) << c.text;
        if (c.result == 0) {
            EXPECT_EQ(back, c.clear) << c.text;
        }
    }
    // The length bounds the read even without a NUL after it.
    const char noNul[4] = {'Z', 'm', '9', 'v'};
    BYTE out[3];
    INT length = 0;
    EXPECT_EQ(scr_Base64Decode(noNul, 4, out, &length, 3), 0);
    EXPECT_EQ(length, 3);
}

TEST_F(ScrCodec, ScramblerCapacityAndInverse)
{
    const BYTE in[5] = {'h', 'e', 'l', 'l', 'o'};
    struct Case {
        INT capacity;
        INT result;
        INT length;
    };
    // The scrambler works in groups of four bytes. With a capacity of 4 the group "hell" is
    // written and the length says 4, though the result is SCR_TOO_SMALL for the remaining "o";
    // with 3 not even the first group fits. The length is therefore meaningful after this failure
    // too.
    for (const Case &c : {Case{5, 0, 5}, Case{4, SCR_TOO_SMALL, 4}, Case{3, SCR_TOO_SMALL, 0}, Case{6, 0, 5}}) {
        BYTE out[8];
        memset(out, 0xEE, sizeof(out));
        INT length = -1;
        EXPECT_EQ(scr_XorScramble(in, 5, out, &length, c.capacity), c.result) << c.capacity;
        EXPECT_EQ(length, c.length) << c.capacity;
        EXPECT_EQ(out[c.length], 0xEE) << "nothing written past the groups that fit";
        if (c.result == 0) {
            // XOR with the same key undoes itself, so scrambling the output again must give the
            // input back.
            BYTE again[8];
            INT l2 = 0;
            ASSERT_EQ(scr_XorScramble(out, 5, again, &l2, 5), 0);
            EXPECT_EQ(memcmp(again, in, 5), 0);
        }
    }
}

TEST_F(ScrCodec, KeyComesFromTheConfigurationWithTheBuiltInDefault)
{
    // This runs before the test writes a configuration, and gives the text that the fallback cases
    // below must repeat.
    EXPECT_EQ(Scramble("Secret1"), "9Dld48IoDw==") << "built-in key";
    struct Case {
        const char *config;
        const char *encoded;
    };
    // With key 01020304 the bytes are XORed in turn with 01, 02, 03, 04 and round again:
    // "Secret1", 53 65 63 72 65 74 31, becomes 52 67 60 76 64 76 32, which is "UmdgdmR2Mg==". The
    // second case spells out the built-in key. A key of seven or nine digits, one with a non-hex
    // digit, or one in another section is passed over as a whole and the built-in key is used.
    const Case cases[] = {
        {"[DEFAULT]\nScrambleKey=01020304\n", "UmdgdmR2Mg=="},
        {"[DEFAULT]\nScrambleKey=a75c3e91\n", "9Dld48IoDw=="},
        {"[DEFAULT]\nScrambleKey=0102030\n", "9Dld48IoDw=="},
        {"[DEFAULT]\nScrambleKey=010203040\n", "9Dld48IoDw=="},
        {"[DEFAULT]\nScrambleKey=0102030G\n", "9Dld48IoDw=="},
        {"[OTHER]\nScrambleKey=01020304\n", "9Dld48IoDw=="},
    };
    for (const Case &c : cases) {
        // The file is rewritten within one test, so a changed key must take effect at the next
        // call.
        WriteConfig(c.config);
        EXPECT_EQ(Scramble("Secret1"), c.encoded) << c.config;
    }
}

TEST_F(ScrCodec, CombinedOperationsReportTheirFirstFailure)
{
    BYTE out[16];
    INT length = 0;
    // The combined call is stricter than the decoder alone: "Z" and a two-character group without
    // padding decode to nothing with success there, but are failures here, as is text made only of
    // blanks.
    EXPECT_EQ(scr_UnscrambleFromBase64("Z", 1, out, &length, 16), SCR_TOO_SMALL);
    EXPECT_EQ(scr_UnscrambleFromBase64("  ", 2, out, &length, 16), SCR_BAD_LENGTH);
    EXPECT_EQ(scr_UnscrambleFromBase64("Zm", 2, out, &length, 16), SCR_BAD_LENGTH);
    std::string encoded = Scramble("Secret1");
    memset(out, 0, sizeof(out));
    ASSERT_EQ(scr_UnscrambleFromBase64(encoded.data(), (INT)encoded.size(), out, &length, 16), 0);
    EXPECT_EQ(std::string((char *)out, length), "Secret1");
    // The clear text has 7 bytes, one more than this capacity.
    EXPECT_EQ(scr_UnscrambleFromBase64(encoded.data(), (INT)encoded.size(), out, &length, 6), SCR_TOO_SMALL);
}

TEST_F(ScrCodec, SecretTextRoundTripsAndRefusesEmptyText)
{
    // One to four characters cover the different Base64 remainders as well as a full and a partial
    // key group; the last text has a character outside ASCII.
    for (const char *clear : {"p", "pw", "pas", "pass", "A longer secret of 30 chars..", "caf\xc3\xa9"}) {
        LPWSTR encoded = nullptr, decoded = nullptr;
        std::u16string text = W(clear);
        // Unlike the functions above, this one returns 1 for success and 0 for failure. Both
        // results are allocated for the caller, who frees them with GlobalFree.
        ASSERT_EQ(scr_ConvertSecretText(SCR_MODE_ENCODE, text.c_str(), &encoded), 1) << clear;
        EXPECT_NE(std::u16string(encoded), text);
        ASSERT_EQ(scr_ConvertSecretText(2, encoded, &decoded), 1) << clear;
        EXPECT_EQ(std::u16string(decoded), text);
        GlobalFree(encoded);
        GlobalFree(decoded);
    }
    // A marker that is not a real pointer: it shows that a refused call leaves the caller's
    // variable as it was, and must never be freed.
    LPWSTR out = (LPWSTR)1;
    EXPECT_EQ(scr_ConvertSecretText(1, TEXT(""), &out), 0);
    EXPECT_EQ(out, (LPWSTR)1) << "nothing handed out";
    EXPECT_EQ(scr_ConvertSecretText(1, nullptr, &out), 0);
    EXPECT_EQ(scr_ConvertSecretText(1, TEXT("x"), nullptr), 0);
    EXPECT_EQ(scr_ConvertSecretText(2, TEXT("Z"), &out), 0);
}

TEST(Md5, MatchesTheRfcSuite)
{
    struct Case {
        const char *text;
        const char *digest;
    };
    const Case cases[] = {
        {"", "d41d8cd98f00b204e9800998ecf8427e"},
        {"a", "0cc175b9c0f1b6a831c399e269772661"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"abcdefghijklmnopqrstuvwxyz", "c3fcd3d76192e4007dfb496cca67e13b"},
        {"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789", "d174ab98d277d9f5a5611c2c9f419d9f"},
        {"12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
    };
    // The 80-character text goes in as 26 and 54 bytes: the second piece completes the 64-byte
    // block with 38 bytes and leaves 16. The 62-character text fits one block, but its padding and
    // length do not, so finishing it takes a second block. For the empty text and "a" the first
    // piece is empty.
    for (const Case &c : cases) {
        BYTE digest[16];
        Md5Context context;
        utl_Md5Init(&context);
        // Fed in two pieces so that the block carry-over is exercised.
        DWORD n = (DWORD)strlen(c.text), half = n / 3;
        utl_Md5Update(&context, c.text, half);
        utl_Md5Update(&context, c.text + half, n - half);
        utl_Md5Finish(&context, digest);
        char hex[33];
        // Each snprintf writes two digits and a NUL that the next pair overwrites; the last NUL
        // takes the 33rd place.
        for (int i = 0; i < 16; i++)
            snprintf(hex + 2 * i, 3, "%02x", digest[i]);
        EXPECT_STREQ(hex, c.digest) << c.text;
    }
}

} // namespace
