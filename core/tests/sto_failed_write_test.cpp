// Every store a settings sheet writes, with each write of its save failing in
// turn: it reads back as the old value or the new, whole, and the save gives
// back every block, handle and key it took.
#include "sto_fav.h"
#include "sto_margin.h"
#include "sto_stamp.h"
#include "sto_tmp.h"

#include "cst_testing.h"
#include "dmv.h"
#include "itm_behav.h"
#include "sto_stamp_testing.h"

#include "plt/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

namespace {

using brtest::W;

// Where a row's faults are injected.
enum FaultKind { kRegistry, kPrinterData, kFile };

const WCHAR kJobFile[] = TEXT("C:\\Windows\\Temp\\job0001.tmp");

// Runs one row of kRows per test parameter. Check saves the old value, arms one write to fail,
// saves the new value, then compares what reads back with the two values recorded earlier. The
// model is the small test one, and the settings library stays loaded for the whole test because
// the device settings row builds its defaults through it.
class StoFailedWrite : public stotest::StampFixture, public ::testing::WithParamInterface<int> {
public:
    // Public, like Session below, because the rows are plain functions outside the class and get
    // the fixture as an argument.
    HANDLE Printer()
    {
        return printer_;
    }
    ModelSession *Session()
    {
        return session_;
    }

protected:
    MbdModel Model() override
    {
        return csttest::TestModel();
    }
    void SetUp() override
    {
        StampFixture::SetUp();
        // The driver file has to be in place before the settings library is loaded; a failure of
        // either step ends the set-up.
        ASSERT_TRUE(brtest::InstallDriverFile("brennamod.dll", "brennamod.dll"));
        ASSERT_TRUE(itm_LoadSettingsLibrary(itmtest::FakeModule()));
    }
    void TearDown() override
    {
        // A count of 0 clears an injection. Both are cleared before the rest of the teardown, so a
        // failure still armed cannot hit the clean-up or the next test.
        plt_FailRegistryWrite(0, 0);
        plt_FailPrinterDataWrite(0, 0);
        // Unloads until the count is zero instead of once, so references taken during the test are
        // dropped together with the one from SetUp.
        while (itm_SettingsLibraryReferences())
            itm_UnloadSettingsLibrary();
        StampFixture::TearDown();
    }
    // Arms the n-th write of the kind to fail.
    static void Arm(FaultKind kind, int n)
    {
        // The count starts at 1, so n = 3 lets two writes through and fails the third. File faults
        // are matched by name, which has to stay the last part of kJobFile.
        if (kind == kRegistry)
            plt_FailRegistryWrite(n, ERROR_WRITE_FAULT);
        else if (kind == kPrinterData)
            plt_FailPrinterDataWrite(n, ERROR_WRITE_FAULT);
        else
            plt_FailWriteFile(TEXT("job0001.tmp"), n, PLT_WRITE_FAIL, 0, ERROR_WRITE_FAULT);
    }
    // Ends the injection; true when the armed failure was never taken.
    bool Disarm(FaultKind kind)
    {
        // Stays false for printer data, so those rows run to the bound of the loop in Check
        // instead of stopping at the first clean save.
        bool unused = false;
        if (kind == kRegistry) {
            // The registry's armed failure lives in a file under the test root. If the file is
            // still there after the save, the save made fewer writes than the armed number. The
            // question has to be asked before the next line clears the failure.
            unused = Exists(plt_RootDir() + "/registry/write-faults");
            plt_FailRegistryWrite(0, 0);
        } else if (kind == kPrinterData) {
            // The spooler keeps no count to ask: a failure armed past a clean
            // save's writes is caught by the bound of the loop.
            plt_FailPrinterDataWrite(0, 0);
        } else {
            // Must be read before the reset, which drops the pending faults as well.
            unused = plt_PendingFileFaults() > 0;
            plt_ResetFileState();
        }
        return unused;
    }
    static bool Exists(const std::string &host)
    {
        FILE *f = fopen(host.c_str(), "rb");
        if (f)
            fclose(f);
        return f != nullptr;
    }

    // One store: how version 0 (old) and 1 (new) of its value are saved, and
    // how it reads back ("" when nothing can be read).
public:
    // One store: how version 0 (old) and 1 (new) of its value are saved
    // (false when the save reports a failure, or cannot report one), and how
    // it reads back ("" when nothing can be read).
    struct Row {
        // Shown in failure traces, and also the source of the test's name, where letters and
        // digits alone are kept.
        const char *what;
        FaultKind kind;
        // A plain function pointer, so the lambdas in kRows cannot capture; whatever they need
        // comes through t.
        bool (*save)(StoFailedWrite &t, int version);
        std::string (*read)(StoFailedWrite &t);
    };

protected:
    // First records how the two versions read back after undisturbed saves, then repeats the save
    // of version 1 with write 1, 2, 3 and so on failing. The expected values are taken from the
    // store itself, so a row need not describe its stored format.
    void Check(const Row &row)
    {
        SCOPED_TRACE(row.what);
        StoFailedWrite &t = *this;
        ASSERT_TRUE(row.save(t, 0));
        // The result is dropped on purpose: the temp-file row answers false here although its
        // entry was added.
        row.save(t, 1);  // a save that cannot report is read back
        const std::string wanted = row.read(t);
        ASSERT_TRUE(row.save(t, 0));
        const std::string was = row.read(t);
        // An empty string means nothing could be read. An empty old value would let a destroyed
        // store pass as unchanged.
        ASSERT_FALSE(was.empty());
        // If both versions read alike, the comparison in the loop could not tell a kept value from
        // a replaced one.
        ASSERT_NE(was, wanted);
        int n = 1;
        // For registry and file rows the bound is a safety stop, as the loop normally ends at the
        // first unused failure. For printer data it is the real end: 24 rounds run, and those past
        // the last write are plain clean saves.
        for (; n <= (row.kind == kPrinterData ? 24 : 60); ++n) {
            ASSERT_TRUE(row.save(t, 0)) << "the old value is put back before write " << n;
            // Taken after the old value is stored and before the failure is armed, so the
            // difference covers the one save under test.
            stotest::Live before = stotest::Live::Now();
            Arm(row.kind, n);
            bool saved = row.save(t, 1);
            bool unused = Disarm(row.kind);
            // Compared before the read below, whose own blocks and keys are therefore not charged
            // to the save.
            EXPECT_EQ(stotest::Live::Now(), before) << "write " << n;
            std::string back = row.read(t);
            // A save that reports success has to read as the new value. One that reports failure
            // may have stopped before or after the point where the new value took effect, so
            // either whole value passes, but not a mixture.
            if (saved)
                EXPECT_TRUE(back == wanted)
                    << "a reported save reads as the new value, write " << n << " (" << back.size() << " bytes read)";
            else
                EXPECT_TRUE(back == was || back == wanted)
                    << "neither old nor new at write " << n << " (" << back.size() << " bytes read)";
            // The save finished without reaching write n, so higher numbers would test nothing
            // more. This last round also served as a check of a clean save.
            if (unused)
                break;
        }
        // If the very first armed failure is unused, the loop breaks with n still 1. That means
        // the save made no write of the row's kind, and the row is set to the wrong kind or tests
        // nothing.
        EXPECT_GT(n, 1) << "the save writes";
    }
};

std::string Bytes(const void *data, size_t size)
{
    // The explicit size keeps zero bytes; building from the pointer alone would cut a binary
    // record at its first zero.
    return std::string(static_cast<const char *>(data), size);
}

const std::u16string kMachineBase = W(stotest::MachineBase);
// Made-up handle values that the temp-file row passes on. Both of its entries use the same two, so
// they differ by path alone.
HWND const kWindow = reinterpret_cast<HWND>(0x4410);
HINSTANCE const kInstance = reinterpret_cast<HINSTANCE>(0x7700);

// Gives every byte of the structure the same value, so a section left over from the other version
// shows up as a stretch of foreign bytes.
ExtendedSettings Settings(BYTE fill)
{
    ExtendedSettings e;
    memset(&e, fill, sizeof(e));
    return e;
}

// The sections saved and read in a store (a per-job file when path is given).
bool SaveSections(StoFailedWrite &t, WORD store, LPCWSTR path, int v)
{
    // Old is 0x51 throughout and new 0x52, and the last byte of the second block is 0 or 1. Both
    // parts change with the version, so a save that replaced just one of them matches neither
    // value.
    ExtendedSettings e = Settings(v ? 0x52 : 0x51);
    const BYTE tmb[3] = {1, 2, (BYTE)v};
    // With a path the printer and session are passed as null, so the per-job row depends on the
    // file alone.
    return sto_SaveSettingsSections(path ? nullptr : t.Printer(), path ? nullptr : t.Session(), path, store, nullptr, 0,
                                    &e, tmb, 3) != 0;
}

std::string ReadSections(StoFailedWrite &t, WORD store, LPCWSTR path)
{
    ExtendedSettings e;
    void *tmb = nullptr;
    DWORD tmbSize = 0;
    if (!sto_LoadSettingsSections(path ? nullptr : t.Printer(), path ? nullptr : t.Session(), path, store, nullptr, &e,
                                  &tmb, &tmbSize))
        return std::string();
    // Joined into one string so that a single comparison covers both parts.
    std::string s = Bytes(&e, sizeof(e)) + Bytes(tmb, tmbSize);
    // The loader hands its block over to the caller, so it is freed here once its bytes are
    // copied.
    GlobalFree(tmb);
    return s;
}

// One entry per store and target. The kind has to name the place the save really writes to, or the
// armed failure is never reached. The two versions of a row must read back differently, and
// version 0 must be saved with a true result whatever an earlier round left behind.
const StoFailedWrite::Row kRows[] = {
    {"the favourites order", kRegistry,
     [](StoFailedWrite &t, int v) {
         // Both lists end in 0 and the counts include it: 3 words for the old order, 4 for the
         // new. The lengths differ as well as the numbers.
         const WORD older[] = {1, 2, 0}, newer[] = {3, 1, 2, 0};
         return sto_WriteFavoriteOrder(t.Printer(), t.Session(), v ? newer : older, v ? 4 : 3) != 0;
     },
     [](StoFailedWrite &t) {
         // Zeroed because all 30 words are compared; after a shorter list the rest must be equal
         // from one read to the next.
         WORD list[30] = {};
         return sto_ReadFavoriteOrder(t.Printer(), t.Session(), list, 30) ? Bytes(list, sizeof(list)) : "";
     }},
    {"a stamp", kRegistry,
     [](StoFailedWrite &t, int v) {
         StampRecord r;
         // The call without a name fills the record first, so fields not set below hold what the
         // store supplies rather than stack contents.
         if (sto_GetStamp(t.Printer(), nullptr, &r, FALSE, t.Session()) != 1)
             return false;
         // The limits count the terminating NUL: 33 leaves room for 32 characters of name and 65
         // for 64 of text. The name is the same in both versions, since the reader looks the stamp
         // up by it.
         lstrcpynW(r.name, TEXT("Mine"), 33);
         lstrcpynW(r.text, v ? TEXT("Approved") : TEXT("Draft"), 65);
         r.color = v ? 0x00FF00 : 0x0000FF;
         return sto_WriteStamp(t.Printer(), &r, t.Session()) == 1;
     },
     [](StoFailedWrite &t) {
         StampRecord r;
         // The whole record is compared, so bytes the reader may leave alone need a fixed value.
         memset(&r, 0, sizeof(r));
         return sto_GetStamp(t.Printer(), TEXT("Mine"), &r, FALSE, t.Session()) == 1 ? Bytes(&r, sizeof(r)) : "";
     }},
    {"a paper's margins for the user", kRegistry,
     [](StoFailedWrite &t, int v) {
         MarginSet m = {{v ? 50 : 10, v ? 60 : 20, v ? 70 : 30, v ? 80 : 40}};
         return sto_WriteUserPaperMarginInOrder(t.Printer(), t.Session(), csttest::A4, &m, kMachineBase.c_str(), 1) ==
                MARGIN_OK;
     },
     [](StoFailedWrite &t) {
         MarginSet m;
         return sto_ReadUserPaperMarginInOrder(t.Printer(), t.Session(), csttest::A4, &m, kMachineBase.c_str(), 1) ==
                        MARGIN_OK
                    ? Bytes(&m, sizeof(m))
                    : "";
     }},
    {"the printer's paper margins", kPrinterData,
     [](StoFailedWrite &t, int v) {
         PaperMarginTable *table = sto_LoadPaperMarginTable(t.Printer());
         if (!table)
             return false;
         bool ok = true;
         // Enough papers for the array to take several chunks.
         for (WORD id = 1; ok && id <= 100; ++id) {
             // The second edge carries the version: paper 7 gets 7 in the old table and 14 in the
             // new. The paper number in the first edge makes entries distinct, so chunks in the
             // wrong place show.
             MarginSet m = {{id, v ? 2 * id : id, 3, 4}};
             ok = sto_PutPaperMarginEntry(t.Printer(), table, id, &m) == MARGIN_OK;
         }
         ok = ok && sto_SavePaperMarginTable(t.Printer(), table) == MARGIN_OK;
         // Reached on success and on failure alike, because a failed put just ends the loop
         // through ok. An early return there would leak the table and fail the live count in
         // Check.
         sto_FreePaperMarginTable(table);
         return ok;
     },
     [](StoFailedWrite &t) {
         PaperMarginTable *table = sto_LoadPaperMarginTable(t.Printer());
         // An empty table counts as unreadable, so losing the entries is reported as neither old
         // nor new.
         std::string s = table && table->count ? Bytes(table->entries, table->byteSize) : "";
         if (table)
             sto_FreePaperMarginTable(table);
         return s;
     }},
    {"the fax destination list", kPrinterData,
     [](StoFailedWrite &t, int v) {
         // Two destinations of 0x30 bytes become five of 0x31. Length and content both change, so
         // a new size beside old chunks, or the reverse, matches neither version.
         std::vector<BYTE> list(FAX_LIST_HEADER_SIZE + FAX_DESTINATION_SIZE * (v ? 5 : 2), (BYTE)(0x30 + v));
         return sto_WriteChunkedPrinterData(t.Printer(), list.data(), (DWORD)list.size(), TEXT("FaxSendList"),
                                            TEXT("FaxSendListSize")) != 0;
     },
     [](StoFailedWrite &t) {
         void *block = nullptr;
         DWORD size = 0;
         // Reads the raw chunks. The filler has no proper list header, and sto_GetFaxList turns
         // down a block whose name is wrong.
         if (!sto_GetFaxListChunks(t.Printer(), &block, &size))
             return std::string();
         std::string s = Bytes(block, size);
         GlobalFree(block);
         return s;
     }},
    // Adding an entry answers nothing: the new entry is there or not.
    {"the temp-file list", kRegistry,
     [](StoFailedWrite &, int v) {
         WCHAR key[TEMP_FILE_KEY_CHARS];
         sto_GetTempFileKey(key);
         if (v) {
             sto_AddTempFileEntry(TEXT("C:\\Windows\\Temp\\two.tmp"), kWindow, kInstance);
             // False stands for "cannot report": Check then accepts the list with or without the
             // new entry.
             return false;
         }
         // The entry added by the previous round has to go, or the old value would already contain
         // it. The results are ignored because the key may not exist yet.
         RegDeleteTreeW(HKEY_CURRENT_USER, key);
         RegDeleteKeyW(HKEY_CURRENT_USER, key);
         sto_AddTempFileEntry(TEXT("C:\\Windows\\Temp\\one.tmp"), kWindow, kInstance);
         return true;
     },
     [](StoFailedWrite &) {
         WCHAR keyName[TEMP_FILE_KEY_CHARS];
         sto_GetTempFileKey(keyName);
         HKEY key = nullptr;
         if (RegOpenKeyExW(HKEY_CURRENT_USER, keyName, 0, KEY_READ, &key) != ERROR_SUCCESS)
             return std::string();
         std::vector<std::string> values;
         for (DWORD i = 0;; ++i) {
             WCHAR name[260];
             BYTE data[600];
             // Both are in-out arguments that the call overwrites with the lengths found, so they
             // are set again for each value.
             DWORD chars = 260, size = sizeof(data);
             if (RegEnumValueW(key, i, name, &chars, nullptr, nullptr, data, &size) != ERROR_SUCCESS)
                 break;
             values.push_back(brtest::U8(name) + "=" + Bytes(data, size));
         }
         RegCloseKey(key);
         // Windows promises no order for enumerated values; sorting makes equal sets give equal
         // strings.
         std::sort(values.begin(), values.end());
         std::string s;
         for (const auto &value : values)
             s += value + "\n";
         return s;
     }},
    {"the user's UserSettingInfo", kRegistry,
     [](StoFailedWrite &t, int v) {
         UserSettingInfo r = stotest::UserRecord(v ? 0x22 : 0x11);
         return sto_SaveUserSettings(t.Printer(), t.Session(), &r, USER_MODE_WHOLE) != 0;
     },
     [](StoFailedWrite &t) {
         UserSettingInfo r;
         return sto_LoadUserSettings(t.Printer(), t.Session(), &r, USER_MODE_WHOLE) ? Bytes(&r, sizeof(r)) : "";
     }},
    {"the printer's UserSettingInfo", kPrinterData,
     [](StoFailedWrite &t, int v) {
         UserSettingInfo r = stotest::UserRecord(v ? 0x24 : 0x13);
         return sto_SaveUserSettings(t.Printer(), t.Session(), &r, USER_MODE_PRINTER) != 0;
     },
     [](StoFailedWrite &t) {
         UserSettingInfo r;
         return sto_LoadUserSettings(t.Printer(), t.Session(), &r, USER_MODE_PRINTER) ? Bytes(&r, sizeof(r)) : "";
     }},
    {"the settings sections in printer data", kPrinterData,
     [](StoFailedWrite &t, int v) { return SaveSections(t, STORE_PRINTER_DATA, nullptr, v); },
     [](StoFailedWrite &t) { return ReadSections(t, STORE_PRINTER_DATA, nullptr); }},
    {"the settings sections of the user", kRegistry,
     [](StoFailedWrite &t, int v) { return SaveSections(t, STORE_USER, nullptr, v); },
     [](StoFailedWrite &t) { return ReadSections(t, STORE_USER, nullptr); }},
    {"the per-job settings file", kFile,
     [](StoFailedWrite &t, int v) { return SaveSections(t, STORE_USER, kJobFile, v); },
     [](StoFailedWrite &t) { return ReadSections(t, STORE_USER, kJobFile); }},
    {"the device settings", kPrinterData,
     [](StoFailedWrite &t, int v) {
         DeviceSettings d;
         memset(&d, 0, sizeof(d));
         // The settings go in as the third argument with no document settings before them, the
         // reverse of the call in the favourites tests. They are zeroed first so that bytes the
         // defaults leave alone do not vary.
         if (!itm_BuildDefaultSettings(t.Session(), nullptr, &d, TEXT("Brenna P1")))
             return false;
         const ItemMapEntry *entry = itm_FindEntry(ITEM_BOOKLET_SECTION_SHEETS, nullptr);
         ValueSlot slot{};
         // One item separates the versions, 3 against 5; the rest are the same defaults. The value
         // type comes from the item's map entry instead of being assumed here.
         slot.raw = v ? 5 : 3;
         if (!entry || !itm_SetItemValue(ITEM_BOOKLET_SECTION_SHEETS, nullptr, &d, -1, entry->type, &slot))
             return false;
         return dmv_SaveDeviceSettings(t.Printer(), &d, t.Session(), 1) != 0;
     },
     [](StoFailedWrite &t) {
         DeviceSettings d;
         memset(&d, 0, sizeof(d));
         if (!dmv_LoadDeviceSettings(t.Printer(), &d, t.Session()))
             return std::string();
         WCHAR mode[64] = {};
         DWORD type = 0, needed = 0;
         // The driver name is appended to the settings, so both have to belong to an allowed
         // state. Passing two bytes less than the buffer keeps its last character zero, and a
         // value stored without a NUL still ends. If the value is missing, mode stays empty.
         GetPrinterDataW(t.Printer(), (LPWSTR)TEXT("SPLUserModePrinterDriver"), &type, (LPBYTE)mode, sizeof(mode) - 2,
                         &needed);
         return Bytes(&d, sizeof(d)) + brtest::U8(mode);
     }},
};

TEST_P(StoFailedWrite, TheStoreReadsBackAsTheOldValueOrTheNew)
{
    // The per-job file exists: the sheet made it when it listed it.
    HANDLE file = CreateFileW(kJobFile, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    // The file was opened without sharing, so it has to be closed before a save or a read can open
    // it.
    CloseHandle(file);
    Check(kRows[GetParam()]);
}

// The range follows the size of kRows, so a new row is run without a change here.
INSTANTIATE_TEST_SUITE_P(Stores, StoFailedWrite, ::testing::Range(0, (int)(sizeof(kRows) / sizeof(kRows[0]))),
                         [](const ::testing::TestParamInfo<int> &info) {
                             // Test names may hold letters and digits but no spaces or
                             // apostrophes, so "a stamp" becomes "astamp". Two rows must still
                             // differ after this, since duplicate names are rejected.
                             std::string name;
                             for (const char *c = kRows[info.param].what; *c; ++c)
                                 if (isalnum((unsigned char)*c))
                                     name += *c;
                             return name;
                         });

}  // namespace
