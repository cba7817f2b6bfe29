// Profile (INI) files: the Windows buffer rules, lists, defaults, quotes,
// deletion, and files in the ANSI code page or UTF-16LE.
#include "plt/registry.h"
#include "plt/root.h"
#include "root_fixture.h"
#include "utf16.h"

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using brtest::U8;
using brtest::W;

// Put and Get work on the raw bytes under the test root, while Value goes through the profile
// call. A test can so check a read against bytes it laid down itself, and a write against the
// bytes left on disk, without one half of the profile code vouching for the other.
class ProfileTest : public brtest::RootFixture {
protected:
    // Host path of a file in C:\Windows.
    std::string WinFile(const std::string &name) { return RootPath("drives/c/Windows/" + name); }
    // ASSERT_TRUE returns from the function it stands in, so a failed write marks the test as
    // failed but the calling test body still runs on.
    void Put(const std::string &name, const std::string &bytes) { ASSERT_TRUE(plt_WriteFileAtomic(WinFile(name), bytes)); }
    std::string Get(const std::string &name)
    {
        std::string bytes;
        plt_ReadFile(WinFile(name), bytes);
        return bytes;
    }
    // A value as GetPrivateProfileStringW answers it, with a roomy buffer.
    std::string Value(const char *section, const char *key, const char16_t *file = u"test.ini")
    {
        WCHAR buf[256];
        // The converted names are held in variables because the call takes bare pointers into
        // them.
        std::u16string s = W(section), k = W(key);
        GetPrivateProfileStringW(s.c_str(), k.c_str(), TEXT("<none>"), buf, 256, file);
        return U8(buf);
    }
    // Builds the expected or given bytes by hand, so the encoding tests don't depend on the
    // converter they check.
    static std::string Utf16File(const std::u16string &text)
    {
        std::string out = "\xff\xfe";
        // Low byte first, whatever the host's byte order: U+65E5 becomes E5 65.
        for (char16_t c : text) {
            out += static_cast<char>(c & 0xff);
            out += static_cast<char>(c >> 8);
        }
        return out;
    }
};

// A list as the profile calls give it, '|' for each NUL.
std::string List(const WCHAR *buf, DWORD count)
{
    // The caller picks how many closing NULs show by the count it passes: "A", NUL, NUL with a
    // count of 3 gives "A||". Units are converted one at a time, so this suits text without
    // surrogate pairs.
    std::string out;
    for (DWORD i = 0; i < count; ++i)
        out += buf[i] ? U8(std::u16string(1, buf[i])) : "|";
    return out;
}

// Several tests count on the exact names and their order here. The section names take 6+1+5+1+7+1
// = 21 units plus a closing NUL, so a renamed or added section or Header key shifts the numbers in
// TruncationCounts. Line ends are mixed on purpose, CRLF and bare LF.
const char kSample[] =
    "; the file's own comment\r\n"
    "[Header]\r\n"
    "  Model Name  =  VT 1000  \r\n"
    "Quoted=\"a b \"\r\n"
    "Single='x'\r\n"
    "Half=\"abc\r\n"
    "Mixed=\"abc'\r\n"
    "noequals\r\n"
    ";Commented=1\r\n"
    "Empty=\r\n"
    "Long=abcdef\r\n"
    "\r\n"
    "[ other ]\n"
    "Key=1\n"
    "[Numbers]\r\n"
    "Dec=12abc\r\nNeg=-5\r\nHex=0x1F\r\nLead=  7\r\nText=abc\r\nPlus=+3\r\nWrap=4294967297\r\nQuoted=\"42\"\r\n"
    "Blank=\r\n";

TEST_F(ProfileTest, ReadsKeysWithTheWindowsRules)
{
    Put("test.ini", kSample);
    struct Case {
        const char *section, *key, *expected;
    } cases[] = {
        {"Header", "Model Name", "VT 1000"},      // blanks around key and value trimmed
        {"HEADER", "model name", "VT 1000"},      // sections and keys without case
        {"  Header ", " Model Name", "VT 1000"},  // the names asked for are trimmed too
        {"Header", "Quoted", "a b "},             // one pair of quotes removed
        {"Header", "Single", "x"},
        {"Header", "Half", "\"abc"},              // no closing quote: kept
        {"Header", "Mixed", "\"abc'"},
        {"Header", "noequals", "<none>"},         // a line without '=' is no key
        {"Header", ";Commented", "<none>"},
        {"Header", "Empty", ""},
        {"Other", "Key", "1"},
        {"Other", "Model Name", "<none>"},
        {"Missing", "Key", "<none>"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(Value(c.section, c.key), c.expected);
    }
}

TEST_F(ProfileTest, DefaultsAndTheLastError)
{
    Put("test.ini", kSample);
    WCHAR buf[32];
    // A marker value, so that the check below proves the call itself set the error.
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetPrivateProfileStringW(TEXT("Header"), TEXT("Nope"), TEXT("NODATA  "), buf, 32, TEXT("test.ini")), 6u);
    EXPECT_EQ(U8(buf), "NODATA");  // trailing blanks of the default removed
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A null default counts as an empty one.
    EXPECT_EQ(GetPrivateProfileStringW(TEXT("Header"), TEXT("Nope"), nullptr, buf, 32, TEXT("test.ini")), 0u);
    EXPECT_EQ(U8(buf), "");
    // The two-unit buffer holds one character and the NUL. The default's leading blank stays, and
    // the blank left at the end by the cut is not trimmed afterwards.
    EXPECT_EQ(GetPrivateProfileStringW(TEXT("Header"), TEXT("Nope"), TEXT(" x"), buf, 2, TEXT("test.ini")), 1u);
    EXPECT_EQ(U8(buf), " ");
    // A missing file answers as a missing key does: the default, with the same error.
    SetLastError(0xdeadbeef);
    EXPECT_EQ(GetPrivateProfileStringW(TEXT("A"), TEXT("B"), TEXT("d"), buf, 32, TEXT("absent.ini")), 1u);
    EXPECT_EQ(U8(buf), "d");
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    // A section without keys gives the default for its key list.
    EXPECT_EQ(GetPrivateProfileStringW(TEXT("Missing"), nullptr, TEXT("dflt"), buf, 32, TEXT("test.ini")), 4u);
    EXPECT_EQ(U8(buf), "dflt");
    EXPECT_FALSE(std::filesystem::exists(WinFile("absent.ini")));  // reading makes no file
}

// A value that is cut answers size - 1, but a cut list answers size - 2, since it must still end
// in two NULs. With 21 units for the section names, 19 are text and separators
// ("Header|other|Number") and two are NULs. A list that fits leaves just the final NUL out of its
// count: 21 in a buffer of 22.
TEST_F(ProfileTest, TruncationCounts)
{
    Put("test.ini", kSample);
    struct Case {
        const char *what;
        const char16_t *section, *key;
        DWORD size, answer;
        std::string text;
    } cases[] = {
        {"value exact", u"Header", u"Long", 7, 6, "abcdef"},
        {"value one short", u"Header", u"Long", 6, 5, "abcde"},
        {"value one more", u"Header", u"Long", 8, 6, "abcdef"},
        {"value size 1", u"Header", u"Long", 1, 0, ""},
        {"sections exact", nullptr, nullptr, 22, 21, "Header|other|Numbers||"},
        {"sections one short", nullptr, nullptr, 21, 19, "Header|other|Number||"},
        {"sections one more", nullptr, nullptr, 23, 21, "Header|other|Numbers||"},
        {"sections size 2", nullptr, nullptr, 2, 0, "||"},
        {"keys exact", u"Other", nullptr, 5, 4, "Key||"},
        {"keys one short", u"Other", nullptr, 4, 2, "Ke||"},
        {"keys of Header", u"header", nullptr, 64, 47, "Model Name|Quoted|Single|Half|Mixed|Empty|Long||"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WCHAR buf[80];
        // Filling the buffer first makes a stray write visible; the array is longer than the
        // largest size in the table, so the cell just past the end can be looked at.
        for (WCHAR &w : buf)
            w = u'#';
        EXPECT_EQ(GetPrivateProfileStringW(c.section, c.key, TEXT("dflt"), buf, c.size, TEXT("test.ini")), c.answer);
        // A null section asks for the section names, a null key for the keys of a section.
        bool list = !c.section || !c.key;
        // Lists are compared over their whole text, because the answer leaves out closing NULs
        // that must be there too. Values are compared over the answered length, and their NUL is
        // checked separately.
        EXPECT_EQ(List(buf, list ? static_cast<DWORD>(c.text.size()) : c.answer),
                  list ? c.text : c.text.substr(0, c.answer));
        if (!list) {
            EXPECT_EQ(buf[c.answer], 0);
        }
        EXPECT_EQ(buf[c.size], u'#');  // nothing past the buffer
    }
    // With size 0 not even a NUL may be written, and a null buffer answers 0 whatever the size. A
    // missing file still gives an empty list, so there the first cell is cleared.
    WCHAR buf[4] = {u'#', u'#', u'#', u'#'};
    EXPECT_EQ(GetPrivateProfileStringW(TEXT("Header"), TEXT("Long"), nullptr, buf, 0, TEXT("test.ini")), 0u);
    EXPECT_EQ(buf[0], u'#');
    EXPECT_EQ(GetPrivateProfileStringW(TEXT("Header"), TEXT("Long"), nullptr, nullptr, 4, TEXT("test.ini")), 0u);
    EXPECT_EQ(GetPrivateProfileSectionNamesW(buf, 4, TEXT("absent.ini")), 0u);
    EXPECT_EQ(buf[0], 0);
}

TEST_F(ProfileTest, SectionsAndNames)
{
    Put("test.ini", kSample);
    WCHAR buf[128];
    // The answer leaves out the list's last NUL; n + 1 brings it back into the comparison.
    DWORD n = GetPrivateProfileSectionNamesW(buf, 128, TEXT("test.ini"));
    EXPECT_EQ(List(buf, n + 1), "Header|other|Numbers||");
    n = GetPrivateProfileSectionW(TEXT("Other"), buf, 128, TEXT("test.ini"));
    EXPECT_EQ(List(buf, n + 1), "Key=1||");
    // "Model Name=VT 1000" is 10 + 1 + 7 = 18 units, so with two NULs it fills the 20 exactly and
    // the remaining entries are dropped. The blanks that the file has around the key and value are
    // gone.
    n = GetPrivateProfileSectionW(TEXT("Header"), buf, 20, TEXT("test.ini"));
    EXPECT_EQ(n, 18u);
    EXPECT_EQ(List(buf, 20), "Model Name=VT 1000||");
    n = GetPrivateProfileSectionW(TEXT("Missing"), buf, 128, TEXT("test.ini"));
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(buf[0], 0);
}

// Reading stops at the first character that is no digit, so "12abc" is 12 and "abc" is 0, not the
// default. The default is for an empty value or a missing key. Numbers wrap at 32 bits: 4294967297
// is 2^32 + 1 and gives 1. Quotes come off before the number is read.
TEST_F(ProfileTest, IntegersAsWindowsReadsThem)
{
    Put("test.ini", kSample);
    struct Case {
        const char16_t *key;
        UINT expected;
    } cases[] = {
        {u"Dec", 12},   {u"Neg", static_cast<UINT>(-5)}, {u"Hex", 31}, {u"Lead", 7},       {u"Text", 0},
        {u"Plus", 3},   {u"Wrap", 1},                    {u"Quoted", 42}, {u"Blank", 99}, {u"Missing", 99},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(U8(c.key));
        EXPECT_EQ(GetPrivateProfileIntW(TEXT("Numbers"), c.key, 99, TEXT("test.ini")), c.expected);
    }
    EXPECT_EQ(GetPrivateProfileIntW(TEXT("Numbers"), TEXT("Dec"), -1, TEXT("absent.ini")), static_cast<UINT>(-1));
}

TEST_F(ProfileTest, WritingCreatesUpdatesAndDeletes)
{
    const char16_t *file = u"fav.ini";
    // Set once and checked near the end of the test: the successful writes, the deletes and the
    // read of an existing key in between must leave the last error alone. A read that falls back
    // to its default would break that check if added before it.
    SetLastError(0xdeadbeef);
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("Header"), TEXT("Model Name"), TEXT("VT 1000"), file));
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("Header"), TEXT("DRVVersion"), TEXT("3"), file));
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("Sel Comment"), TEXT("Size"), TEXT("4"), file));
    EXPECT_EQ(Get("fav.ini"), "[Header]\r\nModel Name=VT 1000\r\nDRVVersion=3\r\n[Sel Comment]\r\nSize=4\r\n");
    // An existing key keeps its place and spelling; a new one follows the last key.
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("HEADER"), TEXT("model name"), TEXT(" VT 2000 "), file));
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("header"), TEXT("Lang"), TEXT("1033"), file));
    EXPECT_EQ(Get("fav.ini"),
              "[Header]\r\nModel Name= VT 2000 \r\nDRVVersion=3\r\nLang=1033\r\n[Sel Comment]\r\nSize=4\r\n");
    // The file keeps the blanks the value was written with; it is the reader that trims them.
    EXPECT_EQ(Value("Header", "Model Name", file), "VT 2000");
    // A null value deletes the key, a null key the section.
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("Header"), TEXT("DRVVersion"), nullptr, file));
    // Deleting a key that isn't there still succeeds.
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("Header"), TEXT("NotThere"), nullptr, file));
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("sel comment"), nullptr, nullptr, file));
    EXPECT_EQ(Get("fav.ini"), "[Header]\r\nModel Name= VT 2000 \r\nLang=1033\r\n");
    EXPECT_EQ(GetLastError(), 0xdeadbeefu);
    // Deleting in a missing file makes no file.
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("A"), nullptr, nullptr, TEXT("none.ini")));
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("A"), TEXT("B"), nullptr, TEXT("none.ini")));
    EXPECT_FALSE(std::filesystem::exists(WinFile("none.ini")));
    EXPECT_TRUE(WritePrivateProfileStringW(nullptr, nullptr, nullptr, file));  // a flush
    // A key without a section is refused, unlike the call with all three names null.
    EXPECT_FALSE(WritePrivateProfileStringW(nullptr, TEXT("B"), TEXT("C"), file));
}

TEST_F(ProfileTest, WritingKeepsTheLinesItDoesNotUnderstand)
{
    // The input has bare LF line ends, but a write puts out the whole file with CRLF, also for
    // lines it didn't touch. The new key goes right after A=1, before the blank line that closes
    // the section.
    Put("keep.ini", "; comment\n[S]\nnoequals\nA=1\n\n[T]\nB=2\n");
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("S"), TEXT("C"), TEXT("3"), TEXT("keep.ini")));
    EXPECT_EQ(Get("keep.ini"), "; comment\r\n[S]\r\nnoequals\r\nA=1\r\nC=3\r\n\r\n[T]\r\nB=2\r\n");
    // The list must end in two NULs: one is written out, the other is the literal's own. The new
    // lines replace the section's old content, so B is gone, and they are stored as given, with
    // the blanks in "Y = 2".
    EXPECT_TRUE(WritePrivateProfileSectionW(TEXT("T"), TEXT("X=1\0Y = 2\0"), TEXT("keep.ini")));
    EXPECT_TRUE(WritePrivateProfileSectionW(TEXT("New"), TEXT("Z=3\0"), TEXT("keep.ini")));
    EXPECT_EQ(Get("keep.ini"), "; comment\r\n[S]\r\nnoequals\r\nA=1\r\nC=3\r\n\r\n[T]\r\nX=1\r\nY = 2\r\n[New]\r\nZ=3\r\n");
    EXPECT_EQ(Value("T", "Y", u"keep.ini"), "2");
    EXPECT_EQ(Value("T", "B", u"keep.ini"), "<none>");
    // A null list removes the section with its header, its line without '=' and its blank line.
    // The comment at the top stays, as it stands before the first section.
    EXPECT_TRUE(WritePrivateProfileSectionW(TEXT("S"), nullptr, TEXT("keep.ini")));
    EXPECT_EQ(Get("keep.ini"), "; comment\r\n[T]\r\nX=1\r\nY = 2\r\n[New]\r\nZ=3\r\n");
}

TEST_F(ProfileTest, EncodingOfTheFileIsKept)
{
    // UTF-16LE with its mark: read, and written back as UTF-16LE.
    Put("uni.ini", Utf16File(u"[Sel]\r\nName=日本語\r\n"));
    EXPECT_EQ(Value("Sel", "Name", u"uni.ini"), "日本語");
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("Sel"), TEXT("Comment"), TEXT("Ärger €"), TEXT("uni.ini")));
    // The characters outside ASCII in both lines show that the old text and the new are written in
    // the file's own encoding.
    EXPECT_EQ(Get("uni.ini"), Utf16File(u"[Sel]\r\nName=日本語\r\nComment=Ärger €\r\n"));
    // Any other file is in the ANSI code page (1252 here): what it lacks becomes '?'.
    Put("ansi.ini", "[Sel]\r\nName=\xc4rger \x80\r\n");
    EXPECT_EQ(Value("Sel", "Name", u"ansi.ini"), "Ärger €");
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("Sel"), TEXT("Name"), TEXT("日本 é"), TEXT("ansi.ini")));
    // Two characters that code page 1252 lacks become one '?' apiece, while é is stored as the
    // single byte E9.
    EXPECT_EQ(Get("ansi.ini"), "[Sel]\r\nName=?? \xe9\r\n");
    // With the Japanese code page the same calls read and write Shift-JIS.
    ASSERT_TRUE(plt_SetSetting("acp", "932"));
    Put("sjis.ini", "[\x93\xfa\x96\x7b]\r\nKey=\x88\xf3\x8d\xfc\r\n");  // [日本] Key=印刷
    EXPECT_EQ(Value("日本", "key", u"sjis.ini"), "印刷");
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("日本"), TEXT("Key"), TEXT("表"), TEXT("sjis.ini")));
    // The second byte of 表 is 5C, the code of a backslash in ASCII; it must pass through as half
    // of a character.
    EXPECT_EQ(Get("sjis.ini"), "[\x93\xfa\x96\x7b]\r\nKey=\x95\x5c\r\n");
}

TEST_F(ProfileTest, FileNamesAndFolders)
{
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("A"), TEXT("B"), TEXT("1"), TEXT("plain.ini")));
    EXPECT_TRUE(std::filesystem::exists(WinFile("plain.ini")));  // a bare name lies in C:\Windows
    // Folder and file names are matched without case, so this finds the file just written as
    // plain.ini.
    EXPECT_EQ(Value("A", "B", u"C:\\WINDOWS\\PLAIN.INI"), "1");
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("A"), TEXT("B"), TEXT("2"), TEXT("C:\\Users\\x.ini")));
    std::string bytes;
    plt_ReadFile(RootPath("drives/c/Users/x.ini"), bytes);
    EXPECT_EQ(bytes, "[A]\r\nB=2\r\n");
    SetLastError(0xdeadbeef);
    // A write makes a missing file but not a missing folder: it fails with the path error, and
    // reading from there just gives the default.
    EXPECT_FALSE(WritePrivateProfileStringW(TEXT("A"), TEXT("B"), TEXT("3"), TEXT("C:\\NoSuchFolder\\x.ini")));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PATH_NOT_FOUND));
    EXPECT_EQ(Value("A", "B", u"C:\\NoSuchFolder\\x.ini"), "<none>");
}

TEST_F(ProfileTest, MultiLineValueRoundTrip)
{
    // The favourite file's way of keeping a text of several lines.
    const char16_t *file = u"C:\\Users\\fav.ini";
    // New keys are added in the order of the calls, which the section listing at the end relies
    // on.
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("Sel Comment"), TEXT("Size"), TEXT("4"), file));
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("Sel Comment"), TEXT("String1"), TEXT("a"), file));
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("Sel Comment"), TEXT("String2"), TEXT("b"), file));
    EXPECT_TRUE(WritePrivateProfileStringW(TEXT("Sel Comment"), TEXT("Num"), TEXT("2"), file));
    EXPECT_EQ(GetPrivateProfileIntW(TEXT("Sel Comment"), TEXT("Num"), 0, file), 2u);
    EXPECT_EQ(Value("Sel Comment", "String2", file), "b");
    WCHAR buf[64];
    DWORD n = GetPrivateProfileSectionW(TEXT("Sel Comment"), buf, 64, file);
    EXPECT_EQ(List(buf, n + 1), "Size=4|String1=a|String2=b|Num=2||");
}

TEST_F(ProfileTest, OddFilesAreReadSafely)
{
    // Damaged or unusual input must still give the readable part. A single byte left over after
    // the UTF-16 units is dropped, and a header without ']' takes its name from the rest of the
    // line. The NUL case passes its length, 10, because the string would otherwise end at the NUL.
    // Byte 81 has no character in code page 1252 and comes out as U+0081, which is C2 81 in UTF-8.
    struct Case {
        const char *what;
        std::string bytes;
        const char *section, *key;
        std::string expected;
    } cases[] = {
        {"empty file", "", "A", "B", "<none>"},
        {"lone byte-order mark", "\xff\xfe", "A", "B", "<none>"},
        {"odd UTF-16 length", Utf16File(u"[A]\r\nB=1") + "\x41", "A", "B", "1"},
        {"no line end at the end", "[A]\nB=2", "A", "B", "2"},
        {"bare CR line ends", "[A]\rB=3\r", "A", "B", "3"},
        {"header without ']'", "[A\nB=4\n", "A", "B", "4"},
        {"NUL inside a line", std::string("[A]\nB=5\0x\n", 10), "A", "B", "5"},  // the reader stops at the NUL
        {"key without name", "[A]\n=6\nB=7\n", "A", "B", "7"},
        {"invalid Shift-JIS under 1252", "[A]\nB=\x81\n", "A", "B", "\xc2\x81"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Put("odd.ini", c.bytes);
        EXPECT_EQ(Value(c.section, c.key, u"odd.ini"), c.expected);
        // The two list calls run on the same bytes with a small buffer; their answers are not
        // compared, they just have to come back.
        WCHAR buf[8];
        GetPrivateProfileSectionNamesW(buf, 8, TEXT("odd.ini"));
        GetPrivateProfileSectionW(TEXT("A"), buf, 8, TEXT("odd.ini"));
    }
}

TEST_F(ProfileTest, WritersInTwoProcessesLoseNothing)
{
    const int kCount = 40;
    // Both processes go on from here and write the same file at once. Their keys differ by prefix,
    // so an update overwritten by the other process leaves a key missing from the final count.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    // Failures are counted and returned instead of asserted, since a check that fails in the child
    // would not reach the parent's test result.
    auto writeAll = [&](const char *prefix) {
        int failures = 0;
        for (int i = 0; i < kCount; ++i) {
            std::u16string key = W(prefix + std::to_string(i));
            if (!WritePrivateProfileStringW(TEXT("S"), key.c_str(), TEXT("1"), TEXT("shared.ini")))
                ++failures;
        }
        return failures;
    };
    // The child reports through its exit code and leaves with _exit, so it never returns into the
    // test runner or runs exit handlers in the forked copy.
    if (child == 0)
        _exit(writeAll("child") == 0 ? 0 : 1);
    EXPECT_EQ(writeAll("parent"), 0);
    int status = 0;
    // Waiting comes before reading the section, or the child's last keys might not be there yet.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // Large enough for all 80 lines: the longest, "parent39=1" with its NUL, takes 11 units, so
    // they need less than 900.
    WCHAR buf[2048];
    DWORD n = GetPrivateProfileSectionW(TEXT("S"), buf, 2048, TEXT("shared.ini"));
    int lines = 0;
    // One NUL ends each line, and the list's final NUL lies outside n, so the NULs counted equal
    // the lines: 80 when nothing was lost.
    for (DWORD i = 0; i < n; ++i)
        lines += buf[i] == 0;
    EXPECT_EQ(lines, 2 * kCount);
}

} // namespace
