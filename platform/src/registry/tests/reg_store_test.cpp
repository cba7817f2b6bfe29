// The hive files: what they hold, how another copy's change is seen, atomic
// writes, damaged files and injected write failures.
#include "plt/registry.h"
#include "plt/root.h"
#include "root_fixture.h"
#include "utf16.h"

#include <windows.h>

#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Lets a test compare two views of a hive: values set and read through the registry calls, and the
// raw text of the file beneath them. Tests change one side and check the other.
class RegStoreTest : public brtest::RootFixture {
protected:
    // Creates the key if it is missing, and returns the code of the first call that fails. The key
    // handle is closed whether or not the value could be set.
    LSTATUS SetDword(HKEY root, const char16_t *path, const char16_t *name, DWORD v)
    {
        HKEY key = nullptr;
        LSTATUS rc = RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
        if (rc != ERROR_SUCCESS)
            return rc;
        rc = RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&v), 4);
        RegCloseKey(key);
        return rc;
    }
    // The value, or ~0u when it cannot be read.
    DWORD GetDword(HKEY root, const char16_t *path, const char16_t *name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            return ~0u;
        // The size goes in as the room available, so a value longer than four bytes also ends as
        // ~0u.
        DWORD v = 0, size = 4;
        LSTATUS rc = RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<BYTE *>(&v), &size);
        RegCloseKey(key);
        return rc == ERROR_SUCCESS ? v : ~0u;
    }
    // Reads the file itself and not the registry's view of it, so it shows what really reached the
    // disk.
    std::string HiveText(const std::string &hive)
    {
        std::string text;
        plt_ReadFile(plt_RegistryHivePath(hive), text);
        return text;
    }
};

TEST_F(RegStoreTest, HiveFileIsReadableText)
{
    ASSERT_EQ(SetDword(HKEY_LOCAL_MACHINE, u"Software\\Veltran", u"Num", 2), ERROR_SUCCESS);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("Software\\Veltran"), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    const char16_t *text = u"a\"b\\c";
    // Five characters and the terminator, six units of two bytes. The terminator is data like the
    // rest, which is why the file shows it as \0.
    RegSetValueExW(key, TEXT("Text"), 0, REG_SZ, reinterpret_cast<const BYTE *>(text), 12);
    RegSetValueExW(key, TEXT("Bin"), 0, REG_BINARY, reinterpret_cast<const BYTE *>("\x01\xab"), 2);
    RegCloseKey(key);
    std::string file = HiveText("HKLM");
    // rfind with position 0 can only match at the start, so this checks that the file begins with
    // the header line.
    EXPECT_EQ(file.rfind("brenna-registry-hive 1\n", 0), 0u);
    EXPECT_NE(file.find("\"Num\"=dword:0x00000002\n"), std::string::npos);
    EXPECT_NE(file.find("\"Text\"=sz:\"a\\\"b\\\\c\\0\"\n"), std::string::npos);
    EXPECT_NE(file.find("\"Bin\"=binary:hex:01ab\n"), std::string::npos);
    // The dump leaves out the header and the key ids, and shows no section for the parent key
    // Software, which has no values.
    EXPECT_EQ(plt_DumpRegistry("HKLM"),
              "[Software\\Veltran]\n\"Num\"=dword:0x00000002\n\"Text\"=sz:\"a\\\"b\\\\c\\0\"\n"
              "\"Bin\"=binary:hex:01ab\n");
    EXPECT_EQ(plt_DumpRegistry("HKCU"), "");
}

TEST_F(RegStoreTest, ChangesPersistAcrossARestart)
{
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, u"A\\B", u"v", 7), ERROR_SUCCESS);
    std::string before = plt_DumpRegistry("HKCU");
    // Drops what is held in memory, so the reads below have to come from the file.
    plt_ResetForTest();
    // Written as A\B and v, read as a\b and V: names are found regardless of case.
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"a\\b", u"V"), 7u);
    EXPECT_EQ(plt_DumpRegistry("HKCU"), before);
}

TEST_F(RegStoreTest, ChangesOfAnotherCopyAreSeen)
{
    // Another copy of this layer (another module) writes the file; this copy's
    // cached hive must not hide the change, nor write over it.
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, u"K", u"mine", 1), ERROR_SUCCESS);
    HKEY key = nullptr;
    // Opened before the file is changed from outside and used again after it, to show that the
    // handle survives a reload.
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("K"), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    std::string file = HiveText("HKCU");
    std::string other = file;
    // A value line belongs to the key line above it, so inserting it before "mine" puts it under
    // K.
    other.insert(other.find("\"mine\""), "\"theirs\"=dword:0x00000005\n");
    ASSERT_TRUE(plt_WriteFileAtomic(plt_RegistryHivePath("HKCU"), other));
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"K", u"theirs"), 5u);
    // The open handle still names the key, and a write keeps their value.
    DWORD v = 9;
    // The write must start from the changed file. Writing out the older cached hive would drop
    // "theirs".
    EXPECT_EQ(RegSetValueExW(key, TEXT("mine"), 0, REG_DWORD, reinterpret_cast<BYTE *>(&v), 4), ERROR_SUCCESS);
    RegCloseKey(key);
    plt_ResetForTest();
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"K", u"theirs"), 5u);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"K", u"mine"), 9u);
    // The same size and a change within one timestamp tick are seen by a writer too.
    std::string now = HiveText("HKCU");
    std::string same = now;
    // Ten characters replace ten, so the file's length gives no hint of the change.
    same.replace(same.find("0x00000005"), 10, "0x00000006");
    ASSERT_TRUE(plt_WriteFileAtomic(plt_RegistryHivePath("HKCU"), same));
    // The first access after the change is a write, with no read before it to refresh the cache. A
    // writer relying on its old copy would put the 5 back.
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, u"K", u"third", 3), ERROR_SUCCESS);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"K", u"theirs"), 6u);
}

TEST_F(RegStoreTest, WritesLeaveNoTemporaryFile)
{
    for (DWORD i = 0; i < 5; ++i)
        ASSERT_EQ(SetDword(HKEY_LOCAL_MACHINE, u"Software\\T", u"v", i), ERROR_SUCCESS);
    for (const auto &entry : fs::recursive_directory_iterator(RootPath("registry"))) {
        std::string name = entry.path().filename().string();
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    }
    // Without this check the search above could pass merely because nothing had been written.
    EXPECT_TRUE(fs::exists(plt_RegistryHivePath("HKLM")));
}

TEST_F(RegStoreTest, DamagedHiveIsRefusedAndKeptAsItIs)
{
    // A small valid hive: key 1 with the empty name is the top key, key 2 is A, and the value
    // belongs to A. It is loaded first to show that the format itself is accepted.
    const std::string good = "brenna-registry-hive 1\ngeneration 1\nnext-id 3\nkey 1 \"\"\nkey 2 \"A\"\n"
                             "\"v\"=dword:0x00000001\n";
    // Each text breaks one rule of the format. The cut one ends in 0x0000, which would still read
    // as a number, so it must be refused for its unfinished line. "v" and "V" count as the same
    // value, and 0x123456789 needs more than 32 bits.
    struct Case {
        const char *what;
        std::string text;
    } cases[] = {
        {"not a hive", "garbage\n"},
        {"cut off mid-line", good.substr(0, good.size() - 5)},
        {"no top key", "brenna-registry-hive 1\n"},
        {"value before any key", "brenna-registry-hive 1\n\"v\"=dword:0x00000001\nkey 1 \"\"\n"},
        {"bad hex", "brenna-registry-hive 1\nkey 1 \"\"\n\"v\"=binary:hex:0g\n"},
        {"odd hex", "brenna-registry-hive 1\nkey 1 \"\"\n\"v\"=binary:hex:012\n"},
        {"too wide a dword", "brenna-registry-hive 1\nkey 1 \"\"\n\"v\"=dword:0x123456789\n"},
        {"unknown type word", "brenna-registry-hive 1\nkey 1 \"\"\n\"v\"=dwrd:0x1\n"},
        {"sub-key before its parent", "brenna-registry-hive 1\nkey 1 \"\"\nkey 3 \"A\\\\B\"\n"},
        {"one id twice", "brenna-registry-hive 1\nkey 1 \"\"\nkey 2 \"A\"\nkey 2 \"B\"\n"},
        {"one value twice", "brenna-registry-hive 1\nkey 1 \"\"\n\"v\"=none:hex:\n\"V\"=none:hex:\n"},
        {"unterminated name", "brenna-registry-hive 1\nkey 1 \"\"\n\"v=none:hex:\n"},
        {"invalid UTF-8", "brenna-registry-hive 1\nkey 1 \"\xff\"\n"},
        {"bad escape", "brenna-registry-hive 1\nkey 1 \"\"\n\"\\q\"=none:hex:\n"},
    };
    std::string path = plt_RegistryHivePath("HKLM");
    ASSERT_TRUE(plt_WriteFileAtomic(path, good));
    // Also brings the good hive into memory, so the damaged files below must be noticed despite a
    // usable cached copy.
    EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, u"A", u"v"), 1u);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(plt_WriteFileAtomic(path, c.text));
        // Non-null at first, so the check below proves that a failed open clears it.
        HKEY key = reinterpret_cast<HKEY>(1);
        EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("A"), 0, KEY_READ, &key), ERROR_BADDB);
        EXPECT_EQ(key, nullptr);
        DWORD v = 1;
        // Writers must refuse as well. Treating the damaged hive as empty would replace the file
        // and lose what could still be rescued from it.
        EXPECT_EQ(RegSetValueExW(HKEY_LOCAL_MACHINE, TEXT("v"), 0, REG_DWORD, reinterpret_cast<BYTE *>(&v), 4),
                  ERROR_BADDB);
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, TEXT("B"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
                  ERROR_BADDB);
        std::string after;
        plt_ReadFile(path, after);
        EXPECT_EQ(after, c.text);  // nothing written over the damaged file
        EXPECT_EQ(plt_DumpRegistry("HKLM"), "");
        // The other hives are not affected.
        EXPECT_EQ(SetDword(HKEY_CURRENT_USER, u"Ok", u"v", 1), ERROR_SUCCESS);
    }
    // Putting a good file back is enough to recover; no reset is needed.
    ASSERT_TRUE(plt_WriteFileAtomic(path, good));
    EXPECT_EQ(GetDword(HKEY_LOCAL_MACHINE, u"A", u"v"), 1u);
}

TEST_F(RegStoreTest, InjectedWriteFailureChangesNothing)
{
    // Creates F beforehand, so that each SetDword below costs exactly one write: opening an
    // existing key is not counted.
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, u"F", u"a", 1), ERROR_SUCCESS);
    std::string before = HiveText("HKCU");
    // The second write from here fails: "b" is the first and succeeds, "c" is the second and gets
    // the error, "d" goes through again.
    plt_FailRegistryWrite(2, ERROR_CANTWRITE);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"F", u"a"), 1u);  // reads do not count
    EXPECT_EQ(SetDword(HKEY_CURRENT_USER, u"F", u"b", 2), ERROR_SUCCESS);
    EXPECT_EQ(SetDword(HKEY_CURRENT_USER, u"F", u"c", 3), ERROR_CANTWRITE);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"F", u"c"), ~0u);
    EXPECT_EQ(SetDword(HKEY_CURRENT_USER, u"F", u"d", 4), ERROR_SUCCESS);  // only the one write fails
    EXPECT_NE(HiveText("HKCU"), before);

    // A failed creation leaves no key behind, in memory or on disk.
    plt_FailRegistryWrite(1, ERROR_DISK_FULL);
    HKEY key = nullptr;
    EXPECT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("New\\Deep"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_DISK_FULL);
    // New is only the parent of the key asked for. It must be gone too, so a path of several
    // levels is created as a whole or not at all.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("New"), 0, KEY_READ, &key), ERROR_FILE_NOT_FOUND);
    plt_FailRegistryWrite(1, ERROR_CANTWRITE);
    plt_ResetForTest();  // a reset ends an injection
    EXPECT_EQ(SetDword(HKEY_CURRENT_USER, u"F", u"e", 5), ERROR_SUCCESS);
}

TEST_F(RegStoreTest, EveryCutOrFlippedByteOfAHiveIsSafe)
{
    // Damage of any kind is refused or read, never a crash or an overrun.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, TEXT("S\\T"), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Six units, 12 bytes, as the last character takes a surrogate pair, and no terminator is
    // stored. The quote and the backslash need escapes in the file and the pair needs a four-byte
    // UTF-8 sequence, which gives the cuts and flips more places to hit.
    const char16_t *text = u"x\"y\\\U0001F600";
    RegSetValueExW(key, TEXT("s"), 0, REG_SZ, reinterpret_cast<const BYTE *>(text), 12);
    RegSetValueExW(key, TEXT("b"), 0, REG_BINARY, reinterpret_cast<const BYTE *>("\x01\x02"), 2);
    RegSetValueExW(key, TEXT("q"), 0, REG_QWORD, reinterpret_cast<const BYTE *>("12345678"), 8);
    RegCloseKey(key);
    const std::string path = plt_RegistryHivePath("HKCU");
    const std::string good = HiveText("HKCU");
    // Writes the bytes as the hive, then opens, queries and dumps it. Not found is a fair answer
    // too, since a changed byte can rename S or T and leave the file well formed.
    auto probe = [&](const std::string &bytes) {
        ASSERT_TRUE(plt_WriteFileAtomic(path, bytes));
        HKEY k = nullptr;
        LSTATUS rc = RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("S\\T"), 0, KEY_READ, &k);
        EXPECT_TRUE(rc == ERROR_SUCCESS || rc == ERROR_BADDB || rc == ERROR_FILE_NOT_FOUND) << rc;
        if (rc == ERROR_SUCCESS) {
            BYTE buf[64];
            DWORD size = sizeof buf;
            // The result is ignored because the value may be changed or missing; what matters is
            // that reading it stays within buf.
            RegQueryValueExW(k, TEXT("s"), nullptr, nullptr, buf, &size);
            RegCloseKey(k);
        }
        plt_DumpRegistry("HKCU");
    };
    // Begins with the empty file and ends one byte short of the whole.
    for (size_t cut = 0; cut < good.size(); ++cut)
        probe(good.substr(0, cut));
    // Replaces one byte at a time, keeping the length. The four bytes are a NUL, the quote, the
    // backslash and 0xff, which never occurs in UTF-8.
    for (size_t at = 0; at < good.size(); ++at)
        for (unsigned char b : {0x00, 0x22, 0x5c, 0xff})
            probe(good.substr(0, at) + static_cast<char>(b) + good.substr(at + 1));
}

TEST_F(RegStoreTest, WritersInTwoProcessesLoseNothing)
{
    // Another process (as another module's copy of this layer) writes the same
    // hive at the same time: every value of both ends up in the file.
    const int kCount = 60;
    // The key exists before the fork, so both processes begin with the same hive in memory and
    // each must pick up the other's writes.
    ASSERT_EQ(SetDword(HKEY_CURRENT_USER, u"Shared", u"start", 1), ERROR_SUCCESS);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // Counts failures and leaves the checks to the parent, since a failed check in the child would
    // not reach the parent's test result.
    auto writeAll = [&](const char *prefix) {
        int failures = 0;
        for (int i = 0; i < kCount; ++i) {
            // The prefix keeps the names of the two processes apart, so no value can replace
            // another and the final count is exact.
            std::u16string name = brtest::W(prefix + std::to_string(i));
            if (SetDword(HKEY_CURRENT_USER, u"Shared", name.c_str(), i) != ERROR_SUCCESS)
                ++failures;
        }
        return failures;
    };
    // _exit ends the child at once, without running the rest of this test, the fixture's cleanup
    // or the exit handlers inherited from the parent. Its exit status is all it reports.
    if (child == 0)
        _exit(writeAll("child") == 0 ? 0 : 1);
    int failures = writeAll("parent");
    int status = 0;
    // The child must have finished before the values are counted.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(failures, 0);
    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, TEXT("Shared"), 0, KEY_READ, &key), ERROR_SUCCESS);
    DWORD values = 0;
    EXPECT_EQ(RegQueryInfoKeyW(key, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values, nullptr, nullptr,
                               nullptr, nullptr),
              ERROR_SUCCESS);
    // 60 values from each process and "start" make 121. A single lost update would show as a
    // smaller number.
    EXPECT_EQ(values, static_cast<DWORD>(2 * kCount + 1));
    RegCloseKey(key);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"Shared", u"child59"), 59u);
    EXPECT_EQ(GetDword(HKEY_CURRENT_USER, u"Shared", u"parent59"), 59u);
}

} // namespace
