// Printer identity and the per-user store: the key path, identity creation,
// value access, UserSettingInfo in every mode and stored version with damaged
// lengths refused, the registry copy, and the private sections in each place.
#include "sto_testing.h"

#include "cst_testing.h"
#include "driver_install.h"
#include "itm_testing.h"

#include "plt/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

namespace {

using namespace stotest;
using brtest::W;

// Adds builders for records and raw stored bytes to StoreFixture. The fill bytes differ from
// record to record, so a single byte read back tells which record, or which half of a mixed one,
// it came from.
class StoUser : public StoreFixture {
protected:
    // A record with recognisable header, user and account bytes.
    UserSettingInfo Record(BYTE fill)
    {
        UserSettingInfo r;
        memset(&r, fill, sizeof(r));
        // Version 3 is the one stored and read back whole. The two lengths must be put right after
        // the fill, because a length beyond its block makes a save fail.
        r.version = 3;
        r.userBlockLength = USER_BLOCK_SIZE;
        r.accountBlockLength = ACCOUNT_BLOCK_SIZE;
        return r;
    }
    // Stores raw bytes as the per-user "UserSettingInfo".
    void StoreUserValue(const std::vector<BYTE> &bytes)
    {
        // Goes around sto_SaveUserSettings, so a test can store old versions, short records and
        // oversized values that a save would not produce.
        ASSERT_EQ(sto_SetUserValue(printer_, session_, bytes.data(), (DWORD)bytes.size(), REG_BINARY, nullptr,
                                   TEXT("UserSettingInfo")),
                  1);
    }
    std::u16string UserKey()
    {
        BYTE id[16];
        // Reading does not create an identity, so this helper works only after some per-user write
        // has made one.
        EXPECT_EQ(sto_ReadPrnId(printer_, id), 1);
        WCHAR path[STO_USER_PATH_CHARS];
        std::u16string base = W(UserBase);
        EXPECT_EQ(sto_BuildUserKeyPath(base.c_str(), id, nullptr, path, STO_USER_PATH_CHARS), 1);
        return path;
    }
    ExtendedSettings Extended(BYTE fill)
    {
        ExtendedSettings e;
        memset(&e, fill, sizeof(e));
        // These two bytes are the version word 0x5040 in little-endian order. Loading puts the
        // current version there, so a record with other bytes would not compare equal after a
        // round trip.
        e.bytes[0] = 0x40;
        e.bytes[1] = 0x50;
        return e;
    }
    std::vector<BYTE> FaxBlock(WORD count)
    {
        std::vector<BYTE> block(FAX_LIST_HEADER_SIZE + FAX_DESTINATION_SIZE * count, 0x33);
        // Sixteen bytes are the seven characters of "HFAX001" and their NUL.
        memcpy(block.data(), TEXT("HFAX001"), 16);
        // The count is a little-endian word, of which only the low byte is filled in, so the
        // helper suits up to 255 destinations.
        block[16] = (BYTE)count;
        block[17] = 0;
        return block;
    }
};

TEST_F(StoUser, KeyPathIsBaseAndUpperCaseHexOfTheIdentity)
{
    BYTE id[16];
    // The bytes count up so that a swapped order would show, and the last one is 0xAF so that the
    // case of the hex letters is tested too.
    for (int i = 0; i < 16; i++)
        id[i] = (BYTE)(i == 15 ? 0xAF : i);
    std::u16string base = W("Software\\B\\");
    const std::u16string want = W("Software\\B\\000102030405060708090A0B0C0D0EAF");
    struct Case {
        DWORD capacity;
        INT ok;
    };
    // The capacity includes the NUL. The path has 11 characters of base and 32 hex digits, 43 in
    // all, so 44 is enough and 43 is refused.
    for (const Case &c : {Case{(DWORD)want.size() + 1, 1}, Case{(DWORD)want.size(), 0}, Case{600, 1}}) {
        WCHAR path[600];
        EXPECT_EQ(sto_BuildUserKeyPath(base.c_str(), id, nullptr, path, c.capacity), c.ok) << c.capacity;
        if (c.ok) {
            EXPECT_EQ(std::u16string(path), want);
        }
    }
    WCHAR path[600];
    ASSERT_EQ(sto_BuildUserKeyPath(base.c_str(), id, TEXT("Stamps\\Others"), path, 600), 1);
    EXPECT_EQ(std::u16string(path), want + W("\\Stamps\\Others"));
    // The separator and "Paper Margin" add 13 characters. This capacity holds the 56 characters
    // but not the NUL, so it is one too small.
    EXPECT_EQ(sto_BuildUserKeyPath(base.c_str(), id, TEXT("Paper Margin"), path, (DWORD)want.size() + 13), 0);
}

TEST_F(StoUser, IdentityIsMadeOnceAndKept)
{
    BYTE id[16], again[16];
    EXPECT_EQ(sto_ReadPrnId(printer_, id), 0);
    BYTE probe[16];
    // The result is 1, the one for a value that was not found. A mere query must leave the printer
    // without an identity, which the DataValue check below confirms.
    EXPECT_EQ(sto_QueryUserValue(printer_, session_, probe, 16, nullptr, TEXT("UserSettingInfo")), 1)
        << "no identity: nothing under the per-user key, none made";
    EXPECT_FALSE(DataValue("PRNID"));
    EXPECT_EQ(sto_HasUserSettings(printer_, session_), 0);

    // This is the call that makes an identity when none is stored. It returns the same 16 bytes
    // that it writes to the printer data.
    ASSERT_EQ(sto_GetPrnIdForWrite(printer_, id), 1);
    std::vector<BYTE> stored;
    ASSERT_TRUE(DataValue("PRNID", &stored));
    ASSERT_EQ(stored.size(), 16u);
    EXPECT_EQ(memcmp(stored.data(), id, 16), 0);
    BYTE other[16];
    memset(other, 0x5A, 16);
    // Returns success although nothing is written. Replacing the identity would move the per-user
    // key path and leave the settings stored under the old one behind.
    EXPECT_EQ(sto_WritePrnId(printer_, other), 1) << "an existing identity is left alone";
    ASSERT_EQ(sto_ReadPrnId(printer_, again), 1);
    EXPECT_EQ(memcmp(again, id, 16), 0);

    // Stored identities of any other length are refused.
    for (DWORD size : {15u, 17u}) {
        // One byte below and one above the required 16, written directly over the good identity.
        std::vector<BYTE> bad(size, 1);
        SetDataValue("PRNID", REG_BINARY, bad.data(), size);
        EXPECT_EQ(sto_ReadPrnId(printer_, again), 0) << size;
    }
}

TEST_F(StoUser, ValueAccessResults)
{
    BYTE buffer[8];
    // Three results have to be told apart: -1 when there is no session to take the base path from,
    // 1 when the value is missing or does not fit, and 0 for success.
    EXPECT_EQ(sto_QueryUserValue(printer_, nullptr, buffer, 8, nullptr, TEXT("X")), -1);
    const BYTE data[4] = {1, 2, 3, 4};
    // The setter uses the opposite convention to the query: 1 is success and 0 is failure.
    EXPECT_EQ(sto_SetUserValue(printer_, nullptr, data, 4, REG_BINARY, nullptr, TEXT("X")), 0);
    // The first write for this printer, so it also creates the identity that UserKey reads further
    // down.
    ASSERT_EQ(sto_SetUserValue(printer_, session_, data, 4, REG_BINARY, TEXT("Favorite"), TEXT("X")), 1);
    EXPECT_EQ(sto_QueryUserValue(printer_, session_, buffer, 8, nullptr, TEXT("X")), 1) << "other key";
    EXPECT_EQ(sto_QueryUserValue(printer_, session_, buffer, 8, TEXT("Favorite"), TEXT("Y")), 1);
    struct Case {
        DWORD capacity;
        INT result;
    };
    // Four bytes are stored. A capacity of 3 gives the same result as a missing value, so a caller
    // cannot tell the two apart from the result.
    for (const Case &c : {Case{4, 0}, Case{3, 1}, Case{5, 0}}) {
        memset(buffer, 0, sizeof(buffer));
        EXPECT_EQ(sto_QueryUserValue(printer_, session_, buffer, c.capacity, TEXT("Favorite"), TEXT("X")), c.result)
            << c.capacity;
        if (c.result == 0) {
            EXPECT_EQ(memcmp(buffer, data, 4), 0);
        }
    }
    // The value written under "Favorite" does not count: the question is whether "UserSettingInfo"
    // itself exists directly under the user key.
    EXPECT_EQ(sto_HasUserSettings(printer_, session_), 0);
    // A single byte is enough for the answer to become 1, so the check is for the value's presence
    // and not for a usable record.
    StoreUserValue({9});
    EXPECT_EQ(sto_HasUserSettings(printer_, session_), 1);

    WCHAR path[STO_USER_PATH_CHARS];
    ASSERT_EQ(sto_BuildMarginKeyPath(printer_, session_, path), 1);
    EXPECT_EQ(std::u16string(path), UserKey() + W("\\Paper Margin"));
    ASSERT_EQ(sto_BuildStampKeyPath(printer_, session_, path, 1), 1);
    EXPECT_EQ(std::u16string(path), UserKey() + W("\\Stamps\\Others"));
    EXPECT_EQ(sto_BuildStampKeyPath(printer_, session_, path, 2), 0);

    HKEY key = nullptr;
    // One call creates the whole chain of nested keys. The handle belongs to the caller and is
    // closed before the deletions below.
    ASSERT_EQ(sto_OpenUserSubKey(printer_, session_, TEXT("Favorite\\UserSel03\\Paper Margin"), &key), 1);
    RegCloseKey(key);
    EXPECT_EQ(sto_DeleteUserSubKey(printer_, session_, TEXT("Favorite")), 0) << "a key with sub-keys stays";
    // Only the last key of the path is deleted; the levels above it stay.
    EXPECT_EQ(sto_DeleteUserSubKey(printer_, session_, TEXT("Favorite\\UserSel03\\Paper Margin")), 1);
    // The value is still readable, which shows that the refused deletion above did not empty the
    // key.
    EXPECT_EQ(sto_QueryUserValue(printer_, session_, buffer, 8, TEXT("Favorite"), TEXT("X")), 0);
}

TEST_F(StoUser, UserSettingsInEveryModeAndVersion)
{
    UserSettingInfo out;
    // Nothing stored: defaults over whatever the caller had.
    memset(&out, 0x77, sizeof(out));
    ASSERT_EQ(sto_LoadUserSettings(printer_, session_, &out, 0), 1);
    EXPECT_EQ(out.version, 0x7777) << "header untouched";
    EXPECT_EQ(out.userBlock[0], 0);
    DWORD flag = 0;
    // Nearly everything defaults to zero, but the four bytes at offset 628 default to 1. Copying
    // them out avoids reading a DWORD through a cast pointer.
    memcpy(&flag, (BYTE *)&out + 628, 4);
    EXPECT_EQ(flag, 1u);
    EXPECT_EQ(sto_LoadUserSettings(printer_, nullptr, &out, 0), 0);

    // Mode 3 at printer level; mode 0 falls back to it while the per-user key is empty.
    UserSettingInfo printerLevel = Record(0x31);
    // Mode 3 stores at printer level. No per-user value exists yet, so the mode 0 load that
    // follows has to return this record.
    ASSERT_EQ(sto_SaveUserSettings(printer_, session_, &printerLevel, 3), 1);
    ASSERT_EQ(sto_LoadUserSettings(printer_, session_, &out, 0), 1);
    EXPECT_EQ(memcmp(&out, &printerLevel, sizeof(out)), 0);

    UserSettingInfo mine = Record(0x42);
    ASSERT_EQ(sto_SaveUserSettings(printer_, session_, &mine, 0), 1);
    ASSERT_EQ(sto_LoadUserSettings(printer_, session_, &out, 0), 1);
    EXPECT_EQ(memcmp(&out, &mine, sizeof(out)), 0);
    // Mode 3 reads the printer level directly, although a per-user record now exists and mode 0
    // would prefer that one.
    ASSERT_EQ(sto_LoadUserSettings(printer_, session_, &out, 3), 1);
    EXPECT_EQ(memcmp(&out, &printerLevel, sizeof(out)), 0);

    // Mode 1 keeps the stored user block; the caller's record receives it too.
    UserSettingInfo next = Record(0x53);
    // The stored record is 0x42 throughout and the caller's is 0x53. After the save the user block
    // is 0x42 and the account block 0x53, both in the store and in the caller's record.
    ASSERT_EQ(sto_SaveUserSettings(printer_, session_, &next, 1), 1);
    EXPECT_EQ(next.userBlock[0], 0x42);
    EXPECT_EQ(next.accountBlock[0], 0x53);
    ASSERT_EQ(sto_LoadUserSettings(printer_, session_, &out, 0), 1);
    EXPECT_EQ(out.userBlock[10], 0x42);
    EXPECT_EQ(out.accountBlock[10], 0x53);
    UserSettingInfo keepAccount = Record(0x64);
    // Mode 2 is the mirror image: the account block 0x53 from the previous save is kept and the
    // user block 0x64 is taken from the caller.
    ASSERT_EQ(sto_SaveUserSettings(printer_, session_, &keepAccount, 2), 1);
    EXPECT_EQ(keepAccount.accountBlock[5], 0x53);
    EXPECT_EQ(keepAccount.userBlock[5], 0x64);

    // A block length beyond its field is refused before anything is written.
    UserSettingInfo damaged = Record(0x75);
    // One byte more than the block can hold, the smallest length that has to be refused.
    damaged.userBlockLength = USER_BLOCK_SIZE + 1;
    EXPECT_EQ(sto_SaveUserSettings(printer_, session_, &damaged, 1), 0);
    damaged.accountBlockLength = ACCOUNT_BLOCK_SIZE + 1;
    EXPECT_EQ(sto_SaveUserSettings(printer_, session_, &damaged, 2), 0);
    EXPECT_EQ(sto_SaveUserSettings(printer_, session_, &damaged, 4), 0);
    ASSERT_EQ(sto_LoadUserSettings(printer_, session_, &out, 0), 1);
    // Still the 0x64 of the last good save, so none of the three refused calls changed the store.
    EXPECT_EQ(out.userBlock[5], 0x64);

    // Stored versions: 2 gives its 556 bytes, 1 the six mapped fields, 4 the defaults;
    // a record shorter than its version's layout gives the defaults.
    std::vector<BYTE> v2(USER_SETTING_V2_SIZE, 0x22);
    // The version is a little-endian word at the start of the record, so two bytes set it.
    v2[0] = 2;
    v2[1] = 0;
    // 484 bytes is the full version 1 layout; shortV1 below has one byte less and must fall back
    // to the defaults.
    std::vector<BYTE> v1(484, 0x11);
    v1[0] = 1;
    v1[1] = 0;
    // Version 1 fields move to other offsets: the byte at 72 ends up at 432 and the one at 226 at
    // 136. The distinct values show that the two are not confused.
    v1[72] = 0xA1;   // 5150
    v1[226] = 0xB2;  // 5147
    std::vector<BYTE> v4(USER_SETTING_INFO_SIZE, 0x44);
    v4[0] = 4;
    v4[1] = 0;
    std::vector<BYTE> shortV3(USER_SETTING_INFO_SIZE - 1, 0x33);
    shortV3[0] = 3;
    shortV3[1] = 0;
    std::vector<BYTE> shortV1(483, 0x11);
    shortV1[0] = 1;
    shortV1[1] = 0;
    struct Case {
        const char *name;
        std::vector<BYTE> stored;
        DWORD offset;
        BYTE expected;
    };
    // The printer level still holds the 0x31 record. The rows for damaged or unknown versions
    // expect 0 and not 0x31, so a per-user value that was read but is unusable leads to the
    // defaults and not to the printer-level copy.
    const Case cases[] = {
        {"version 2 user block", v2, 100, 0x22},      {"version 2 stops at 556", v2, 600, 0},
        {"version 1 field 5150", v1, 432, 0xA1},      {"version 1 field 5147", v1, 136, 0xB2},
        {"version 1 unmapped", v1, 600, 0},           {"version 4 defaults", v4, 100, 0},
        {"short version 3 defaults", shortV3, 100, 0}, {"short version 1 defaults", shortV1, 432, 0},
    };
    for (const Case &c : cases) {
        StoreUserValue(c.stored);
        // Refilled for each row, so an expected 0 can only come from the load and not from the row
        // before.
        memset(&out, 0x99, sizeof(out));
        ASSERT_EQ(sto_LoadUserSettings(printer_, session_, &out, 0), 1) << c.name;
        EXPECT_EQ(((BYTE *)&out)[c.offset], c.expected) << c.name;
    }
    // A value longer than the read buffer is not taken; the printer-level copy is.
    StoreUserValue(std::vector<BYTE>(USER_SETTING_READ_BYTES + 1, 3));
    ASSERT_EQ(sto_LoadUserSettings(printer_, session_, &out, 0), 1);
    EXPECT_EQ(memcmp(&out, &printerLevel, sizeof(out)), 0);
    // A printer-level block longer than 1000 bytes is refused.
    std::vector<BYTE> big(USER_SETTING_READ_BYTES + 1, 3);
    // Marked as version 3, so that its length is the reason for refusal and not its version.
    big[0] = 3;
    big[1] = 0;
    ASSERT_EQ(sto_WriteChunkedData(printer_, big.data(), (DWORD)big.size(), CHUNK_USER_SETTING_INFO), 1);
    memset(&out, 0x99, sizeof(out));
    ASSERT_EQ(sto_LoadUserSettings(printer_, session_, &out, 3), 1);
    // At printer level there is nothing further to fall back to, so the defaults are used, and as
    // before they leave the caller's header alone.
    EXPECT_EQ(out.userBlock[0], 0);
    EXPECT_EQ(out.version, 0x9999);
}

TEST_F(StoUser, RegistryTreeCopy)
{
    HKEY source = nullptr, destination = nullptr, child = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Src"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &source, nullptr),
              ERROR_SUCCESS);
    DWORD number = 7;
    RegSetValueExW(source, TEXT("Number"), 0, REG_DWORD, (const BYTE *)&number, 4);
    // A value without data belongs to the tree so that the copy meets a length of 0 and still has
    // to report success.
    RegSetValueExW(source, TEXT("Empty"), 0, REG_BINARY, nullptr, 0);
    // Creates both A and B in one call. The value sits in the inner key, so the copy has to go
    // down two levels to reach it.
    ASSERT_EQ(RegCreateKeyExW(source, TEXT("A\\B"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &child, nullptr),
              ERROR_SUCCESS);
    RegSetValueExW(child, TEXT("Deep"), 0, REG_SZ, (const BYTE *)TEXT("x"), 4);
    RegCloseKey(child);
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("Software\\Dst"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &destination, nullptr),
              ERROR_SUCCESS);
    // The destination comes first. The copy works on handles that the caller opened, and the
    // caller closes both afterwards.
    EXPECT_EQ(sto_CopyRegistryTree(destination, source), 1);
    DWORD type = 0, got = 0, size = 4;
    EXPECT_EQ(RegQueryValueExW(destination, TEXT("Number"), nullptr, &type, (BYTE *)&got, &size), ERROR_SUCCESS);
    EXPECT_EQ(got, 7u);
    WCHAR deep[4] = {0};
    // Set again because the previous query left the size of the DWORD in it, which happens to be
    // an in and out argument.
    size = sizeof(deep);
    HKEY copied = nullptr;
    ASSERT_EQ(RegOpenKeyExW(destination, TEXT("A\\B"), 0, KEY_READ, &copied), ERROR_SUCCESS);
    EXPECT_EQ(RegQueryValueExW(copied, TEXT("Deep"), nullptr, &type, (BYTE *)deep, &size), ERROR_SUCCESS);
    EXPECT_EQ(type, (DWORD)REG_SZ);
    RegCloseKey(copied);
    RegCloseKey(source);
    RegCloseKey(destination);
    EXPECT_EQ(sto_CopyRegistryTree(nullptr, nullptr), 0);
}

TEST_F(StoUser, SectionsRoundTripInPrinterDataAndTheUserKey)
{
    ExtendedSettings settings = Extended(0x5E), out;
    std::vector<BYTE> fax = FaxBlock(2);
    const BYTE tmb[5] = {1, 2, 3, 4, 5};
    // Both places must behave alike, so the same steps run for each. The casts give the list one
    // element type, WORD.
    for (WORD store : {(WORD)STORE_PRINTER_DATA, (WORD)STORE_USER}) {
        SCOPED_TRACE(store);
        ASSERT_EQ(sto_SaveSettingsSections(printer_, session_, nullptr, store, fax.data(), (WORD)fax.size(),
                                           &settings, tmb, 5),
                  1);
        void *faxOut = nullptr, *tmbOut = nullptr;
        DWORD tmbSize = 0;
        memset(&out, 0, sizeof(out));
        ASSERT_EQ(sto_LoadSettingsSections(printer_, session_, nullptr, store, &faxOut, &out, &tmbOut, &tmbSize), 1);
        EXPECT_EQ(memcmp(&out, &settings, sizeof(out)), 0);
        ASSERT_NE(faxOut, nullptr);
        EXPECT_EQ(memcmp(faxOut, fax.data(), fax.size()), 0);
        ASSERT_EQ(tmbSize, 5u);
        EXPECT_EQ(memcmp(tmbOut, tmb, 5), 0);
        // The loaded fax block and TMBINFO data are allocated for the caller, who frees them with
        // GlobalFree.
        GlobalFree(faxOut);
        GlobalFree(tmbOut);
        // Without TMBINFO data a header of size 0 is stored.
        ASSERT_EQ(sto_SaveSettingsSections(printer_, session_, nullptr, store, nullptr, 0, &settings, nullptr, 0), 1);
        // The pointers start as non-null junk, so the checks below prove that the load itself sets
        // them to null when nothing is stored.
        faxOut = (void *)1;
        tmbOut = (void *)1;
        ASSERT_EQ(sto_LoadSettingsSections(printer_, session_, nullptr, store, &faxOut, &out, &tmbOut, &tmbSize), 1);
        // The first save of this pass stored a fax block. Finding none now shows that a save
        // without one removes the old block and does not leave it behind.
        EXPECT_EQ(faxOut, nullptr);
        EXPECT_EQ(tmbOut, nullptr);
        EXPECT_EQ(tmbSize, 0u);
    }
    // A data pointer with size 0 is a contradiction and is refused, for TMBINFO here and for the
    // fax block in the next check. No data means a null pointer together with 0.
    EXPECT_EQ(sto_SaveSettingsSections(printer_, session_, nullptr, STORE_USER, nullptr, 0, &settings, tmb, 0), 0);
    EXPECT_EQ(sto_SaveSettingsSections(printer_, session_, nullptr, STORE_USER, fax.data(), 0, &settings, nullptr, 0),
              0);
    // 4 names no storage place, and in the next check the settings are missing; unlike the fax and
    // TMBINFO data they are required.
    EXPECT_EQ(sto_SaveSettingsSections(printer_, session_, nullptr, 4, nullptr, 0, &settings, nullptr, 0), 0);
    EXPECT_EQ(sto_SaveSettingsSections(printer_, session_, nullptr, STORE_USER, nullptr, 0, nullptr, nullptr, 0), 0);
}

TEST_F(StoUser, DamagedSectionsAreRefused)
{
    ExtendedSettings settings = Extended(0x5E), out;
    // Builds "K_Dev" by hand: header fields, data bytes, a trailer.
    auto store = [&](DWORD version, DWORD dataSize, DWORD dataBytes, const std::vector<BYTE> &trailer) {
        // The header takes 24 bytes: 16 for the tag with its NUL, 4 for the version and 4 for the
        // data size. The size in the header is passed separately from the bytes really written, so
        // the two can disagree.
        std::vector<BYTE> value(24 + dataBytes, 0x5E);
        memcpy(value.data(), TEXT("KDEV001"), 16);
        memcpy(value.data() + 16, &version, 4);
        memcpy(value.data() + 20, &dataSize, 4);
        value.insert(value.end(), trailer.begin(), trailer.end());
        // The value is written in two parts, the data under one name and its length under the
        // other, just as the loader expects to find them.
        ASSERT_EQ(sto_WriteChunkedPrinterData(printer_, value.data(), (DWORD)value.size(), TEXT("K_Dev"),
                                              TEXT("K_DevSize")),
                  1);
    };
    struct Case {
        const char *name;
        DWORD version, dataSize, dataBytes;
        std::vector<BYTE> trailer;
        bool askFax;
        INT ok;
    };
    std::vector<BYTE> fax = FaxBlock(1);
    // Leaves out the last byte of the only destination, so the block's count promises more than is
    // there.
    std::vector<BYTE> faxShort(fax.begin(), fax.end() - 1);
    // The fax block behind the settings is examined only when the caller asks for it: the same
    // shortened block fails with a fax pointer and passes without one. Settings shorter than 3816
    // bytes are accepted, but a size one beyond the data is not.
    const Case cases[] = {
        {"current", 0x5040, 3816, 3816, {}, true, 1},
        {"newer version", 0x5041, 3816, 3816, {}, false, 0},
        {"size beyond the data", 0x5040, 3817, 3816, {}, false, 0},
        {"fax block", 0x5040, 3816, 3816, fax, true, 1},
        {"fax block one short", 0x5040, 3816, 3816, faxShort, true, 0},
        {"fax block one short, not asked", 0x5040, 3816, 3816, faxShort, false, 1},
        {"short data", 0x5040, 100, 100, {}, false, 1},
    };
    for (const Case &c : cases) {
        store(c.version, c.dataSize, c.dataBytes, c.trailer);
        void *faxOut = nullptr;
        memset(&out, 0, sizeof(out));
        EXPECT_EQ(sto_LoadExtendedSection(printer_, session_, STORE_PRINTER_DATA, c.askFax ? &faxOut : nullptr, &out),
                  c.ok)
            << c.name;
        GlobalFree(faxOut);
    }
    // The per-user pair must agree on the length.
    ASSERT_EQ(sto_SaveExtendedSection(printer_, session_, STORE_USER, nullptr, 0, &settings, 3816), 1);
    // The stored value has 24 + 3816 = 3840 bytes, so 3841 is one too many, and 3839 further down
    // is one too few. Both have to be refused.
    DWORD wrong = 3841;
    ASSERT_EQ(sto_SetUserValue(printer_, session_, &wrong, 4, REG_DWORD, nullptr, TEXT("K_DevSize")), 1);
    EXPECT_EQ(sto_LoadExtendedSection(printer_, session_, STORE_USER, nullptr, &out), 0);
    wrong = 3839;
    ASSERT_EQ(sto_SetUserValue(printer_, session_, &wrong, 4, REG_DWORD, nullptr, TEXT("K_DevSize")), 1);
    EXPECT_EQ(sto_LoadExtendedSection(printer_, session_, STORE_USER, nullptr, &out), 0);
    // An older section needs the model's defaults, which cannot be built without
    // the settings-access library.
    store(0x5030, 3816, 3816, {});
    EXPECT_EQ(sto_LoadExtendedSection(printer_, session_, STORE_PRINTER_DATA, nullptr, &out), 0)
        << "no default settings here";
}

// An older KDEV001 section is laid over the extended part of the model's defaults.
TEST_F(StoUser, OlderSectionIsLaidOverTheModelsDefaults)
{
    // A model whose defaults build.
    ddd_CloseSession(session_);
    MbdModel m = csttest::TestModel();
    // The per-user base path has to be set again, since this model replaces the one that the
    // fixture wrote.
    mbd_SetString(m.main, 33, mbd_Text(UserBase));
    Write(m);
    session_ = ddd_OpenSession(printer_);
    ASSERT_NE(session_, nullptr);
    ASSERT_TRUE(brtest::InstallDriverFile("brennamod.dll", "brennamod.dll"));
    // The module paths come after the library file is installed and before it is loaded, as the
    // load depends on both.
    itm_InitModulePaths(itmtest::FakeModule(), itmtest::ModulePath().c_str());
    ASSERT_TRUE(itm_LoadSettingsLibrary(itmtest::FakeModule()));
    ExtendedSettings defaults;
    memset(&defaults, 0, sizeof(defaults));
    ASSERT_EQ(sto_BuildDefaultExtendedBlock(printer_, &defaults), 1);
    EXPECT_EQ(sto_BuildDefaultExtendedBlock(nullptr, &defaults), 0);
    EXPECT_EQ(sto_BuildDefaultExtendedBlock(printer_, nullptr), 0);
    struct Case {
        // The rows cover a part of the block, the whole of it, and a single byte, which is less
        // than the version word itself.
        DWORD version, dataSize;
    } cases[] = {{0x5030, 100}, {0x5030, 3816}, {0x4000, 1}};
    for (const Case &c : cases) {
        // The filling 0xA7 also covers the first two data bytes, so the check of the version below
        // proves that they were replaced.
        std::vector<BYTE> value(24 + c.dataSize, 0xA7);
        memcpy(value.data(), TEXT("KDEV001"), 16);
        memcpy(value.data() + 16, &c.version, 4);
        memcpy(value.data() + 20, &c.dataSize, 4);
        ASSERT_EQ(sto_WriteChunkedPrinterData(printer_, value.data(), (DWORD)value.size(), TEXT("K_Dev"),
                                              TEXT("K_DevSize")),
                  1);
        ExtendedSettings out;
        memset(&out, 0, sizeof(out));
        ASSERT_EQ(sto_LoadExtendedSection(printer_, session_, STORE_PRINTER_DATA, nullptr, &out), 1) << c.dataSize;
        // The version becomes the current one; the old bytes stand, the defaults fill the rest.
        EXPECT_EQ(out.bytes[0], 0x40);
        EXPECT_EQ(out.bytes[1], 0x50);
        // Starts at 2 because the version word was checked above. For a size of 100, bytes 2 to 99
        // are 0xA7 and those from 100 on are defaults; for a size of 1, every byte looked at here
        // is a default.
        for (DWORD i = 2; i < EXTENDED_SETTINGS_SIZE; i++)
            ASSERT_EQ(out.bytes[i], i < c.dataSize ? 0xA7 : defaults.bytes[i]) << c.dataSize << " " << i;
    }
    // Library references are counted, so it is unloaded until none are left; the module is
    // released after that.
    while (itm_SettingsLibraryReferences())
        itm_UnloadSettingsLibrary();
    itm_ReleaseModule();
}

// A failed per-user write never reads back as a mix of the two values.
TEST_F(StoUser, InterruptedUserSectionWriteIsNeverReadAsAMix)
{
    ExtendedSettings oldSettings = Extended(0x10), newSettings = Extended(0x20), out;
    std::vector<BYTE> fax = FaxBlock(1);
    // n picks which registry write of the save fails, so the save is interrupted at a different
    // step on each pass.
    for (int n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        // The old value has a fax block and the new one has none. A mix therefore shows up either
        // in the settings bytes or in a fax block that does not belong to them.
        ASSERT_EQ(sto_SaveExtendedSection(printer_, session_, STORE_USER, fax.data(), (WORD)fax.size(), &oldSettings,
                                          3816),
                  1);
        plt_FailRegistryWrite(n, ERROR_DISK_FULL);
        INT saved = sto_SaveExtendedSection(printer_, session_, STORE_USER, nullptr, 0, &newSettings, 3816);
        // Disarms the failure. If the save made fewer than n writes, it would otherwise strike in
        // the load's surroundings or the next pass.
        plt_FailRegistryWrite(0, 0);
        void *faxOut = nullptr;
        INT loaded = sto_LoadExtendedSection(printer_, session_, STORE_USER, &faxOut, &out);
        // Three outcomes are acceptable: a successful save reads back as new, and a failed one
        // reads back as wholly old or wholly new, or does not load at all.
        if (saved) {
            ASSERT_EQ(loaded, 1);
            EXPECT_EQ(memcmp(&out, &newSettings, sizeof(out)), 0);
            EXPECT_EQ(faxOut, nullptr);
        } else if (loaded) {
            bool isOld = !memcmp(&out, &oldSettings, sizeof(out)) && faxOut;
            bool isNew = !memcmp(&out, &newSettings, sizeof(out)) && !faxOut;
            EXPECT_TRUE(isOld || isNew);
        }
        GlobalFree(faxOut);
    }
}

TEST_F(StoUser, SectionFileReplacesAnExistingFileOnly)
{
    ExtendedSettings settings = Extended(0x61), out;
    std::u16string path = W("C:\\Windows\\Temp\\job.tmp");
    // With a path given, neither a printer nor a session is needed, and the store argument does
    // not matter: STORE_USER is passed here and 0 below.
    EXPECT_EQ(sto_SaveSettingsSections(nullptr, nullptr, path.c_str(), STORE_USER, nullptr, 0, &settings, nullptr, 0),
              0)
        << "the file is never created here";
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The file starts with foreign content, so the load below also proves that none of the old
    // 0xEE bytes are taken for sections.
    std::vector<BYTE> junk(9000, 0xEE);
    DWORD written = 0;
    WriteFile(file, junk.data(), 9000, &written, nullptr);
    CloseHandle(file);
    std::vector<BYTE> fax = FaxBlock(3);
    const BYTE tmb[3] = {7, 8, 9};
    ASSERT_EQ(sto_SaveSettingsSections(nullptr, nullptr, path.c_str(), 0, fax.data(), (WORD)fax.size(), &settings,
                                       tmb, 3),
              1);
    void *faxOut = nullptr, *tmbOut = nullptr;
    DWORD tmbSize = 0;
    ASSERT_EQ(sto_LoadSettingsSections(nullptr, nullptr, path.c_str(), 0, &faxOut, &out, &tmbOut, &tmbSize), 1);
    EXPECT_EQ(memcmp(&out, &settings, sizeof(out)), 0);
    EXPECT_EQ(tmbSize, 3u);
    ASSERT_NE(faxOut, nullptr);
    EXPECT_EQ(memcmp(faxOut, fax.data(), fax.size()), 0);
    GlobalFree(faxOut);
    GlobalFree(tmbOut);
    // Asking for the TMBINFO data without a place for its size is refused, because the caller
    // could not know how long the block is.
    EXPECT_EQ(sto_LoadSettingsSections(nullptr, nullptr, path.c_str(), 0, nullptr, &out, &tmbOut, nullptr), 0);
    EXPECT_EQ(sto_LoadSettingsSections(nullptr, nullptr, W("C:\\none.tmp").c_str(), 0, nullptr, &out, nullptr,
                                       nullptr),
              0);
}

} // namespace
