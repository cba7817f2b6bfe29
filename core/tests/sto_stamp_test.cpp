// Stamps: seeding from the built-ins or the machine-level key, the limit of 32,
// built-in names, listing with its size protocol, lookups, deletion and comparison.
#include "sto_stamp.h"

#include "plt/registry.h"
#include "sto_stamp_testing.h"

#include <string>
#include <vector>

namespace {

using brtest::W;
using StoStampTest = stotest::StampFixture;

// The order matters as well as the spelling: ListNamesSizeProtocol expects the second listed name
// to be "Draft", and it sums these lengths to get the byte count. A built-in added to the store
// has to be added here and in STAMP_BUILTIN_COUNT too.
const char *const kBuiltinNames[] = {"Confidential", "Draft", "Copy", "Original", "Urgent", "Final"};

// Builds a record in memory and stores nothing. The record is zeroed first, so alignment, flag1288
// and the remaining font fields are 0 and two records made here differ just where a test changes
// them. lstrcpynW cuts a long name or text to its field and still ends it with a NUL.
StampRecord Named(const std::string &name, const std::string &text = "text")
{
    StampRecord r;
    ZeroMemory(&r, sizeof(r));
    lstrcpynW(r.name, W(name).c_str(), STAMP_NAME_CHARS);
    lstrcpynW(r.text, W(text).c_str(), STAMP_TEXT_CHARS);
    r.color = 0xFF;
    lstrcpynW(r.font.lfFaceName, TEXT("Arial"), 32);
    return r;
}

// The names in a list buffer.
std::vector<std::u16string> Split(const WCHAR *list)
{
    std::vector<std::u16string> out;
    // The list is a run of NUL-ended names closed by an empty one. For "Draft" the pointer moves 5
    // + 1 characters to the next name; an empty list stops at once and gives no names.
    for (const WCHAR *p = list; *p; p += lstrlenW(p) + 1)
        out.push_back(p);
    return out;
}

TEST_F(StoStampTest, FirstOpenCreatesTheBuiltinsAndVersion)
{
    WORD count = 0;
    // This count is the first stamp call of the test, so it is what creates the key. The direct
    // registry reads below depend on it having run.
    ASSERT_EQ(sto_CountStamps(printer_, &count, session_), STAMP_OK);
    EXPECT_EQ(count, STAMP_BUILTIN_COUNT);
    WCHAR path[STO_USER_PATH_CHARS];
    // The last argument picks the key: 1 is the "Stamps\Others" sub-key, which holds the version,
    // while FailedSeedLeavesNoHalfKey passes 0 for the stamp key itself.
    ASSERT_TRUE(sto_BuildStampKeyPath(printer_, session_, path, 1));
    HKEY others;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &others), ERROR_SUCCESS);
    BYTE data[16] = {};
    DWORD type = 0, size = sizeof(data);
    ASSERT_EQ(RegQueryValueExW(others, TEXT("Stamp Version"), nullptr, &type, data, &size), ERROR_SUCCESS);
    RegCloseKey(others);
    EXPECT_EQ(type, (DWORD)REG_SZ);
    // Eight bytes are the four UTF-16 characters of "0.01" with no terminating NUL stored, which
    // is why the string below is built with an explicit length of 4.
    ASSERT_EQ(size, 8u);
    EXPECT_EQ(std::u16string((const WCHAR *)data, 4), W("0.01"));

    StampRecord r;
    ASSERT_EQ(sto_GetStamp(printer_, TEXT("Draft"), &r, FALSE, session_), STAMP_OK);
    EXPECT_EQ(std::u16string(r.text), W("DRAFT"));
    EXPECT_EQ(r.alignment, 0x301);
    EXPECT_EQ(r.font.lfWeight, 700);
    EXPECT_EQ(r.font.lfHeight, 72);
    EXPECT_EQ(r.font.lfCharSet, 1);
    EXPECT_EQ(r.font.lfQuality, 2);
    EXPECT_EQ(std::u16string(r.font.lfFaceName), W("Arial"));
    ASSERT_EQ(sto_GetStamp(printer_, nullptr, &r, FALSE, session_), STAMP_OK);  // the template
    EXPECT_EQ(std::u16string(r.name), W("New stamp"));
    // The fourth argument decides what an unknown name yields: with TRUE the template is returned
    // as a success, with FALSE the same name gives STAMP_BAD.
    ASSERT_EQ(sto_GetStamp(printer_, TEXT("Mine"), &r, TRUE, session_), STAMP_OK);  // no such built-in: template
    EXPECT_EQ(std::u16string(r.name), W("New stamp"));
    EXPECT_EQ(sto_GetStamp(printer_, TEXT("Mine"), &r, FALSE, session_), STAMP_BAD);
    EXPECT_EQ(sto_GetStamp(printer_, TEXT("draft"), &r, FALSE, session_), STAMP_BAD);  // case matters
}

TEST_F(StoStampTest, MachineSeedIsCopiedInsteadOfTheBuiltins)
{
    HKEY machine;
    // The machine key has to be in place before the first stamp call, because seeding happens when
    // the per-user key is first opened. The path is the base that the fixture put into the model,
    // followed by "Stamps".
    ASSERT_EQ(plt_RegOpenSystemKey(HKEY_LOCAL_MACHINE, W(std::string(stotest::MachineBase) + "Stamps").c_str(), true,
                                   &machine),
              ERROR_SUCCESS);
    StampRecord r = Named("Company");
    // The value name and the name inside the record are the same here. A lookup goes by the name
    // in the data, as ValueWhoseDataDoesNotCarryTheNameIsNotThatStamp shows.
    ASSERT_EQ(RegSetValueExW(machine, r.name, 0, REG_BINARY, (const BYTE *)&r, sizeof(r)), ERROR_SUCCESS);
    RegCloseKey(machine);
    WORD count = 0;
    ASSERT_EQ(sto_CountStamps(printer_, &count, session_), STAMP_OK);
    // One, not seven: a machine-level seed replaces the six built-ins and is not added to them.
    EXPECT_EQ(count, 1);
    EXPECT_EQ(sto_StampExists(printer_, TEXT("Company"), session_), STAMP_OK);
}

TEST_F(StoStampTest, ThirtySecondStampFitsAndAThirtyThirdDoesNot)
{
    // The loop writes 32 - 6 - 1 = 25 stamps, s0 to s24. With the six built-ins that makes 31, so
    // exactly one place is left for the checks below.
    for (int i = 0; i < MAX_STAMPS - STAMP_BUILTIN_COUNT - 1; ++i) {
        StampRecord r = Named("s" + std::to_string(i));
        ASSERT_EQ(sto_WriteStamp(printer_, &r, session_), STAMP_OK) << i;
    }
    EXPECT_EQ(sto_CanAddStamp(printer_, TEXT("last"), session_), STAMP_OK);  // the 32nd
    StampRecord last = Named("last");
    ASSERT_EQ(sto_WriteStamp(printer_, &last, session_), STAMP_OK);
    WORD count = 0;
    ASSERT_EQ(sto_CountStamps(printer_, &count, session_), STAMP_OK);
    EXPECT_EQ(count, MAX_STAMPS);
    EXPECT_EQ(sto_CanAddStamp(printer_, TEXT("more"), session_), STAMP_LIST_FULL);
    StampRecord more = Named("more");
    EXPECT_EQ(sto_WriteStamp(printer_, &more, session_), STAMP_LIST_FULL);
    StampRecord again = Named("s3", "new text");  // replacing still works when full
    EXPECT_EQ(sto_WriteStamp(printer_, &again, session_), STAMP_OK);
    StampRecord read;
    ASSERT_EQ(sto_GetStamp(printer_, TEXT("s3"), &read, FALSE, session_), STAMP_OK);
    EXPECT_EQ(std::u16string(read.text), W("new text"));
    // With the list full, a name already in use is still reported as taken and not as a full list,
    // so the name check wins over the limit.
    EXPECT_EQ(sto_CanAddStamp(printer_, TEXT("s3"), session_), STAMP_NAME_TAKEN);
    EXPECT_EQ(sto_CanAddStamp(printer_, TEXT("Draft"), session_), STAMP_NAME_TAKEN);
}

TEST_F(StoStampTest, BuiltinNamesCannotBeDeleted)
{
    for (const char *name : kBuiltinNames) {
        EXPECT_EQ(sto_IsBuiltinStampName(W(name).c_str()), 1) << name;
        EXPECT_EQ(sto_DeleteStamp(printer_, W(name).c_str(), session_), STAMP_BUILTIN_NAME) << name;
        // A built-in name has its own result here, so a caller that compares with STAMP_OK alone
        // would take "Draft" for a name that is not there.
        EXPECT_EQ(sto_StampExists(printer_, W(name).c_str(), session_), STAMP_BUILTIN_NAME) << name;
    }
    EXPECT_EQ(sto_IsBuiltinStampName(TEXT("draft")), 0);
    EXPECT_EQ(sto_IsBuiltinStampName(TEXT("New stamp")), 0);  // the template is no built-in
    StampRecord r = Named("Mine");
    ASSERT_EQ(sto_WriteStamp(printer_, &r, session_), STAMP_OK);
    EXPECT_EQ(sto_DeleteStamp(printer_, TEXT("Mine"), session_), STAMP_OK);
    // The second deletion finds nothing and says so, which also proves that the first one really
    // removed the value.
    EXPECT_EQ(sto_DeleteStamp(printer_, TEXT("Mine"), session_), STAMP_BAD);
    EXPECT_EQ(sto_StampExists(printer_, TEXT("Mine"), session_), STAMP_BAD);
    EXPECT_EQ(sto_StampExists(printer_, nullptr, session_), STAMP_BAD);
}

TEST_F(StoStampTest, ValueWhoseDataDoesNotCarryTheNameIsNotThatStamp)
{
    HKEY key;
    // Opening through the store seeds the built-ins first, so the values written by hand below
    // come on top of those six.
    ASSERT_EQ(sto_OpenStampKey(&key, printer_, session_), STAMP_OK);
    StampRecord r = Named("Other");
    // The value is called "Liar" but its record says "Other". The lookups below find it under
    // "Other" and not under "Liar".
    RegSetValueExW(key, TEXT("Liar"), 0, REG_BINARY, (const BYTE *)&r, sizeof(r));
    // Two bytes cannot hold a record, yet the value has type REG_BINARY and is therefore counted.
    RegSetValueExW(key, TEXT("Short"), 0, REG_BINARY, (const BYTE *)"xx", 2);
    RegSetValueExW(key, TEXT("Text"), 0, REG_SZ, (const BYTE *)TEXT("x"), 4);
    RegCloseKey(key);
    EXPECT_EQ(sto_StampExists(printer_, TEXT("Liar"), session_), STAMP_BAD);
    EXPECT_EQ(sto_StampExists(printer_, TEXT("Other"), session_), STAMP_OK);
    WORD count = 0;
    ASSERT_EQ(sto_CountStamps(printer_, &count, session_), STAMP_OK);
    // Six built-ins plus "Liar" and "Short" make 8. The count goes by the value's type and does
    // not look at its content.
    EXPECT_EQ(count, STAMP_BUILTIN_COUNT + 2);  // the REG_SZ value is not counted
}

TEST_F(StoStampTest, StoredTextsThatFillTheirFieldsAreCutAtTheirEnds)
{
    // A damaged value: the text and the font's face name carry no NUL in their fields.
    StampRecord r = Named("Full");
    // The loop also overwrites the last character, so the NUL that Named put in is gone and the
    // text runs to the very end of its field.
    for (WCHAR &c : r.text)
        c = 'T';
    for (WCHAR &c : r.font.lfFaceName)
        c = 'F';
    HKEY key;
    ASSERT_EQ(sto_OpenStampKey(&key, printer_, session_), STAMP_OK);
    // Written straight to the registry so that the damaged record is stored byte for byte, without
    // passing through sto_WriteStamp.
    ASSERT_EQ(RegSetValueExW(key, TEXT("Full"), 0, REG_BINARY, (const BYTE *)&r, sizeof(r)), ERROR_SUCCESS);
    RegCloseKey(key);
    StampRecord out;
    ASSERT_EQ(sto_GetStamp(printer_, TEXT("Full"), &out, FALSE, session_), STAMP_OK);
    EXPECT_EQ(out.text[STAMP_TEXT_CHARS - 1], 0);
    // One character is given up for the NUL: STAMP_TEXT_CHARS - 1 letters survive, and likewise 31
    // of the 32 in the face name.
    EXPECT_EQ(W(std::string(STAMP_TEXT_CHARS - 1, 'T')), out.text);
    EXPECT_EQ(W(std::string(LF_FACESIZE - 1, 'F')), out.font.lfFaceName);
    EXPECT_EQ(out.color, r.color) << "the rest of the record is as stored";
}

TEST_F(StoStampTest, ListNamesSizeProtocol)
{
    DWORD needed = 0;
    WORD count = 0;
    // A null buffer is a size query: the call reports a small buffer but still fills in both the
    // count and the bytes needed.
    ASSERT_EQ(sto_ListStampNames(printer_, nullptr, &count, &needed, session_), STAMP_BUFFER_SMALL);
    // Starts at 2 for the NUL that closes the list. The names with their own NULs take 13 + 6 + 5
    // + 9 + 7 + 6 = 46 characters, or 92 bytes, so the total is 94.
    DWORD expected = 2;
    for (const char *name : kBuiltinNames)
        expected += (DWORD)(strlen(name) + 1) * 2;
    EXPECT_EQ(needed, expected);
    EXPECT_EQ(count, STAMP_BUILTIN_COUNT);
    struct Case {
        DWORD capacity;
        INT rc;
    };
    // Capacities are in bytes: 94 is just enough, 93 fails although one byte short is only half a
    // character, and the odd 95 is accepted.
    const Case cases[] = {{expected, STAMP_OK}, {expected - 1, STAMP_BUFFER_SMALL}, {expected + 1, STAMP_OK},
                          {0, STAMP_BUFFER_SMALL}};
    for (const Case &c : cases) {
        // The 0xCC filling and the 8 spare bytes make a write past the stated capacity visible.
        // With capacity 0 the whole buffer has to stay as it was.
        std::vector<BYTE> buffer(expected + 8, 0xCC);
        // The size goes in as the capacity and comes back as the bytes needed, on success as well
        // as on failure, so it is set again for each case.
        DWORD size = c.capacity;
        EXPECT_EQ(sto_ListStampNames(printer_, (LPWSTR)buffer.data(), &count, &size, session_), c.rc) << c.capacity;
        EXPECT_EQ(size, expected);
        for (size_t i = c.capacity; i < buffer.size(); ++i)
            ASSERT_EQ(buffer[i], 0xCC) << "written beyond the capacity " << c.capacity;
        if (c.rc == STAMP_OK) {
            auto names = Split((const WCHAR *)buffer.data());
            ASSERT_EQ(names.size(), (size_t)STAMP_BUILTIN_COUNT);
            EXPECT_EQ(names[1], W("Draft"));
        }
    }
    DWORD size = 0;
    EXPECT_EQ(sto_ListBuiltinStampNames(nullptr, nullptr, &size), STAMP_BUFFER_SMALL);
    EXPECT_EQ(size, expected);
    // Without a size pointer there is nowhere to report the need, so this is an error and not a
    // size query.
    EXPECT_EQ(sto_ListBuiltinStampNames(nullptr, nullptr, nullptr), STAMP_BAD);
}

TEST_F(StoStampTest, CompareLooksAtTextFieldsAndFontButNotQuality)
{
    StampRecord r = Named("Cmp", "hello");
    r.font.lfQuality = 1;
    ASSERT_EQ(sto_WriteStamp(printer_, &r, session_), STAMP_OK);
    EXPECT_EQ(sto_CompareStamp(printer_, &r, session_), STAMP_OK);
    StampRecord q = r;
    q.font.lfQuality = 5;
    EXPECT_EQ(sto_CompareStamp(printer_, &q, session_), STAMP_OK);
    struct Case {
        const char *what;
        void (*change)(StampRecord &);
    };
    // Each row changes one field, so a failure names the field that the comparison missed. The
    // lambdas capture nothing, which lets them convert to the plain function pointer in Case.
    const Case cases[] = {
        {"text", [](StampRecord &s) { s.text[0] = 'j'; }},
        {"colour", [](StampRecord &s) { s.color = 1; }},
        {"alignment", [](StampRecord &s) { s.alignment = 0x303; }},
        {"flag 1288", [](StampRecord &s) { s.flag1288 = 1; }},
        {"height", [](StampRecord &s) { s.font.lfHeight = 9; }},
        {"face", [](StampRecord &s) { s.font.lfFaceName[0] = 'B'; }},
    };
    for (const Case &c : cases) {
        // A fresh copy per row keeps an earlier change from causing the difference expected of a
        // later one.
        StampRecord d = r;
        c.change(d);
        EXPECT_EQ(sto_CompareStamp(printer_, &d, session_), STAMP_DIFFERS) << c.what;
    }
    StampRecord none = Named("None here");
    // A stamp that is not stored has its own result, distinct from one that is stored with other
    // content.
    EXPECT_EQ(sto_CompareStamp(printer_, &none, session_), STAMP_ABSENT);
}

TEST_F(StoStampTest, FailedSeedLeavesNoHalfKey)
{
    // The fourth registry write from here on fails. The three before it succeed, so seeding breaks
    // off with the key partly filled.
    plt_FailRegistryWrite(4, ERROR_ACCESS_DENIED);  // a built-in stamp's write
    HKEY key = nullptr;
    EXPECT_EQ(sto_CreateBuiltinStamps(&key, printer_, session_), STAMP_WRITE_FAILED);
    EXPECT_EQ(key, nullptr);
    WCHAR path[STO_USER_PATH_CHARS];
    ASSERT_TRUE(sto_BuildStampKeyPath(printer_, session_, path, 0));
    HKEY probe;
    // The key itself must be gone. If a partly filled one remained, a later open would find it and
    // could take it for a finished seed.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, path, 0, KEY_READ, &probe), ERROR_FILE_NOT_FOUND);
}

TEST_F(StoStampTest, MachinePaths)
{
    LPWSTR path = nullptr;
    ASSERT_EQ(sto_BuildMachineStampPath(1, session_, &path), STAMP_OK);
    EXPECT_EQ(std::u16string(path), W(std::string(stotest::MachineBase) + "Stamps\\Others"));
    // The path is allocated by the call and belongs to the caller, who releases it with
    // GlobalFree.
    GlobalFree(path);
    EXPECT_EQ(sto_BuildMachineStampPath(2, session_, &path), STAMP_BAD);
    // Before the refused call this variable still held the address freed above; the call sets it
    // to null, so a caller may free or test it after a failure.
    EXPECT_EQ(path, nullptr);
}

} // namespace
