// The favourites' export and import file as a user meets it: the edit
// dialog's export and import buttons answered with a file, the file's
// sections and keys read back, and files no export writes refused with the
// store left exactly as it was.
#include "pages/tests/bas_testing.h"

#include "pages/fav.h"
#include "sto_fav.h"

#include "plt/files.h"
#include "plt/text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using bastests::OutBlock;

const char kFile[] = "C:\\Temp\\poster.ini";
const char16_t kFileW[] = u"C:\\Temp\\poster.ini";

// Every value and key under a registry key, as text.
void DumpKey(HKEY key, const std::u16string &path, std::u16string *out)
{
    for (DWORD i = 0;; ++i) {
        WCHAR name[512];
        BYTE data[8192];
        DWORD chars = 512, size = sizeof(data), type = 0;
        if (RegEnumValueW(key, i, name, &chars, nullptr, &type, data, &size) != ERROR_SUCCESS)
            break;
        *out += path + u"|" + name + u"=";
        for (DWORD b = 0; b < size; ++b)
            *out += (char16_t)(u'a' + (data[b] & 15)), *out += (char16_t)(u'a' + (data[b] >> 4));
        *out += u"\n";
    }
    for (DWORD i = 0;; ++i) {
        WCHAR name[512];
        DWORD chars = 512;
        if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        HKEY sub = nullptr;
        if (RegOpenKeyExW(key, name, 0, KEY_READ, &sub) == ERROR_SUCCESS) {
            DumpKey(sub, path + u"\\" + name, out);
            RegCloseKey(sub);
        }
    }
}

std::u16string DumpUserStore()
{
    std::u16string text;
    DumpKey(HKEY_CURRENT_USER, u"", &text);
    return text;
}

std::u16string Key(const char16_t *section, const char16_t *key, const char16_t *file = kFileW)
{
    WCHAR text[1024] = {};
    GetPrivateProfileStringW(section, key, u"<none>", text, 1024, file);
    return text;
}

std::vector<std::u16string> SectionNames(const char16_t *file = kFileW)
{
    std::vector<WCHAR> buffer(65536);
    GetPrivateProfileSectionNamesW(buffer.data(), (DWORD)buffer.size(), file);
    std::vector<std::u16string> names;
    for (const WCHAR *p = buffer.data(); *p; p += std::char_traits<char16_t>::length(p) + 1)
        names.push_back(p);
    return names;
}

void WriteFile16(const char16_t *path, const std::u16string &text)
{
    DeleteFileW(path);
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    std::u16string all = u"\xFEFF" + text;
    DWORD written = 0;
    WriteFile(file, all.data(), (DWORD)(all.size() * 2), &written, nullptr);
    CloseHandle(file);
}

class FavouriteFileTest : public bastests::PagesFixture {
protected:
    void SetUp() override
    {
        PagesFixture::SetUp();
        CreateDirectoryW(u"C:\\Temp", nullptr);
    }
    LONG Run(const std::string &script)
    {
        OutBlock out;
        DWORD result = 0;
        return RunDocument(script, out.Devmode(), &result);
    }
    static std::string Add(const std::string &name, const std::string &comment)
    {
        return "click 1355\ndialog 929\ntype 1698 " + name + "\ntab\ntype 1702 " + comment + "\ntab\nclick 1092\n";
    }
    static std::string Export(const std::string &name, const std::string &file = kFile)
    {
        return "click 1356\ndialog 930\nselect 1707 " + name + "\nclick 1716\nfile " + file + "\nclick 1092\n";
    }
    static std::string Import(const std::string &file = kFile, const std::string &answers = "")
    {
        return "click 1356\ndialog 930\nclick 1715\nfile " + file + "\n" + answers + "click 1092\n";
    }
    std::vector<std::u16string> Names()
    {
        std::vector<std::u16string> names;
        ModelSession *model = ddd_OpenSession(Printer());
        WORD order[FAV_ORDER_ROOM] = {};
        if (model && sto_ReadFavoriteOrder(Printer(), model, order, FAV_ORDER_ROOM))
            for (WORD n : order) {
                if (!n)
                    break;
                WCHAR name[FAVORITE_NAME_CHARS] = {};
                sto_ReadFavorite(Printer(), model, nullptr, nullptr, n, nullptr, name, nullptr, nullptr, 99);
                names.push_back(name);
            }
        if (model)
            ddd_CloseSession(model);
        return names;
    }
    bool BoxShown(const std::u16string &part)
    {
        for (const std::u16string &text : Boxes())
            if (text.find(part) != std::u16string::npos)
                return true;
        return false;
    }
};

TEST_F(FavouriteFileTest, AnExportHoldsTheHeaderTheCommentAndOnlyTheDifferingSettings)
{
    Install("brc5150");
    ASSERT_EQ(Run("select 1006 A3\n" + Add("Poster", "Big") + Export("Poster") + "ok\n"), CPSUI_OK);
    std::vector<std::u16string> sections = SectionNames();
    ASSERT_GE(sections.size(), 3u);
    EXPECT_EQ(sections[0], u"Header");
    EXPECT_EQ(sections[1], u"Sel Comment");
    EXPECT_EQ(Key(u"Header", u"Model Name"), u"Brenna BR-C5150");
    EXPECT_EQ(Key(u"Header", u"Sel Name"), u"Poster");
    EXPECT_EQ(Key(u"Header", u"FavoriteFileVersion"), u"100");
    EXPECT_EQ(Key(u"Sel Comment", u"String1"), u"Big");
    EXPECT_EQ(Key(u"Sel Comment", u"Size"), u"4");
    EXPECT_EQ(Key(u"Sel Comment", u"Num"), u"1");
    // The paper differs from the first preset's; the device name is never written.
    WORD old = 0;
    ASSERT_TRUE(utl_MapToOldItemId(ITEM_DM_PAPER_SIZE, &old));
    std::u16string paper;
    for (char c : std::to_string(old))
        paper += (char16_t)c;
    EXPECT_EQ(Key(paper.c_str(), u"Data"), u"8");
    for (const std::u16string &s : sections)
        EXPECT_NE(s, u"1");
}

TEST_F(FavouriteFileTest, AnImportedFileBecomesANewFavouriteWithTheSettings)
{
    Install("brc5150");
    ASSERT_EQ(Run("select 1006 A3\n" + Add("Poster", "Big") + Export("Poster") + "ok\n"), CPSUI_OK);
    // Imported under the same name: warned, added as a new entry.
    ASSERT_EQ(Run(Import(kFile, "box ok\n") + "ok\n"), CPSUI_OK);
    EXPECT_TRUE(BoxShown(u"exists already"));
    std::vector<std::u16string> names = Names();
    ASSERT_EQ(names.size(), 5u);
    EXPECT_EQ(names.back(), u"Poster");
    // Chosen in the box, the imported favourite brings A3 back.
    OutBlock out;
    DWORD result = 0;
    ASSERT_EQ(RunDocument("select 1006 A4\nselect 1013 #4\nok\n", out.Devmode(), &result), CPSUI_OK);
    EXPECT_EQ((SHORT)out.Value(ITEM_DM_PAPER_SIZE, ITEM_TYPE_SHORT), 8);
}

TEST_F(FavouriteFileTest, CommentsWithLineBreaksAndEmptyCommentsRoundTrip)
{
    struct Case {
        std::u16string comment;
        const char16_t *size, *num, *first;
    };
    const Case cases[] = {{u"a\r\nb", u"4", u"2", u"a"}, {u"", u"1", u"1", u""}, {u"x\r\n\r\ny", u"5", u"3", u"x"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(plt_ToUtf8(c.comment));
        DeleteFileW(u"C:\\Temp\\multi.ini");
        ASSERT_TRUE(fav_WriteMultiLineValue(u"Sel Comment", ITEM_TYPE_STRING, c.comment.c_str(), u"C:\\Temp\\multi.ini"));
        EXPECT_EQ(Key(u"Sel Comment", u"Size", u"C:\\Temp\\multi.ini"), c.size);
        EXPECT_EQ(Key(u"Sel Comment", u"Num", u"C:\\Temp\\multi.ini"), c.num);
        EXPECT_EQ(Key(u"Sel Comment", u"String1", u"C:\\Temp\\multi.ini"), c.first);
        WCHAR *back = fav_ReadMultiLineValue(u"Sel Comment", u"C:\\Temp\\multi.ini", FAV_COMMENT_CHARS);
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(std::u16string(back), c.comment);
        GlobalFree(back);
    }
}

TEST_F(FavouriteFileTest, TaggedMarginNumbersAreReadUpToTheComma)
{
    struct Case {
        const char16_t *text;
        WCHAR tag;
        INT ok, value;
    };
    const Case cases[] = {{u"L10,R20,T30,B40", u'L', 1, 10}, {u"L10,R20,T30,B40", u'B', 1, 40},
                          {u"L10,R-20,T30,B40", u'R', 1, -20}, {u"L10,R20,T30", u'B', 0, 0},
                          {u"L10,Rx,T30,B40", u'R', 0, 0},     {u"L99999999999,R1", u'L', 0, 0}};
    for (const Case &c : cases) {
        INT value = 0;
        EXPECT_EQ(fav_ParseTaggedInt(c.text, c.tag, u",", &value), c.ok) << plt_ToUtf8(c.text) << " " << (char)c.tag;
        if (c.ok) {
            EXPECT_EQ(value, c.value);
        }
    }
}

TEST_F(FavouriteFileTest, FilesAnExportNeverWritesAreRefusedAndTheStoreStaysAsItWas)
{
    Install("brc5150");
    ASSERT_EQ(Run("select 1006 A3\n" + Add("Poster", "Big") + Export("Poster") + "ok\n"), CPSUI_OK);
    // The exported file's text, each case a change of it.
    const std::u16string header = u"[Header]\r\nModel Name=Brenna BR-C5150\r\nDRVVersion=8547\r\nDDMVersion=20544\r\n"
                                  u"Sel Name=Hostile\r\n[Sel Comment]\r\nSize=2\r\nString1=c\r\nNum=1\r\n";
    WORD paperOld = 0, jobFileOld = 0;
    ASSERT_TRUE(utl_MapToOldItemId(ITEM_DM_PAPER_SIZE, &paperOld));
    auto number = [](WORD n) {
        std::u16string text;
        for (char c : std::to_string(n))
            text += (char16_t)c;
        return text;
    };
    std::u16string paper = u"[" + number(paperOld) + u"]\r\nData=8\r\n";
    struct Case {
        const char *what;
        std::u16string text;
    };
    std::vector<Case> cases = {
        {"model name differing in case",
         u"[Header]\r\nModel Name=BRENNA BR-C5150\r\nDRVVersion=8547\r\nDDMVersion=20544\r\nSel Name=H\r\n"
         u"[Sel Comment]\r\nSize=2\r\nString1=c\r\nNum=1\r\n"},
        {"no name", u"[Header]\r\nModel Name=Brenna BR-C5150\r\nDRVVersion=8547\r\nDDMVersion=20544\r\n"
                    u"[Sel Comment]\r\nSize=2\r\nString1=c\r\nNum=1\r\n"},
        {"a non-numeric section", header + u"[paper]\r\nData=8\r\n"},
        {"an unmapped section", header + u"[65000]\r\nData=1\r\n"},
        {"a wrong Size", header.substr(0, header.find(u"Size=2")) + u"Size=9\r\nString1=c\r\nNum=1\r\n"},
        {"a huge Num", header.substr(0, header.find(u"Size=2")) + u"Size=2\r\nString1=c\r\nNum=99999999\r\n"},
        {"a missing String key", header.substr(0, header.find(u"Size=2")) + u"Size=4\r\nString1=c\r\nNum=2\r\n"},
        {"a margin line without a letter", header + paper + u"[Paper Margin]\r\n9=L10,R20,T30\r\n"},
        {"a value that is no number", header + u"[" + number(paperOld) + u"]\r\nData=eight\r\n"},
    };
    const WORD leftOut[] = {1, 6, 260, 261, 374, 439, 442};
    for (WORD item : leftOut) {
        WORD old = 0;
        if (utl_MapToOldItemId(item, &old))
            cases.push_back({"a section naming a left-out setting",
                             header + u"[" + number(old) + u"]\r\nData=1\r\nSize=2\r\nString1=x\r\nNum=1\r\n"});
        (void)jobFileOld;
    }
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        WriteFile16(u"C:\\Temp\\hostile.ini", c.text);
        std::u16string before = DumpUserStore();
        plt_ClearDesktopLog();
        Run("click 1356\ndialog 930\nclick 1715\nfile C:\\Temp\\hostile.ini\nbox ok\nclick 1091\ncancel\n");
        EXPECT_TRUE(BoxShown(u"could not be imported from C:\\Temp\\hostile.ini"));
        EXPECT_TRUE(DumpUserStore() == before);
    }
    // The well-formed form of the same file is taken.
    WriteFile16(u"C:\\Temp\\hostile.ini", header + paper);
    ASSERT_EQ(Run("click 1356\ndialog 930\nclick 1715\nfile C:\\Temp\\hostile.ini\nclick 1092\nok\n"), CPSUI_OK);
    EXPECT_EQ(Names().back(), u"Hostile");
}

TEST_F(FavouriteFileTest, MarginsTravelAndTheBoxPasswordsStayHome)
{
    Install("brc5150");
    ASSERT_EQ(Run("select 1006 A3\n" + Add("Poster", "Big") + "ok\n"), CPSUI_OK);
    // The favourite gets margin mode, a box password and paper 9's margins.
    ModelSession *model = ddd_OpenSession(Printer());
    ASSERT_NE(model, nullptr);
    WORD order[FAV_ORDER_ROOM] = {};
    ASSERT_TRUE(sto_ReadFavoriteOrder(Printer(), model, order, FAV_ORDER_ROOM));
    WORD n = order[0];
    OutBlock stored;
    ASSERT_TRUE(sto_ReadFavorite(Printer(), model, nullptr, nullptr, n, stored.block.get(), nullptr, nullptr, nullptr,
                                 99));
    itm_SetTypedValue(stored.block.get(), nullptr, ITEM_PAPER_MARGIN_MODE, ITEM_TYPE_BYTE, 1);
    WCHAR secret[] = u"8642";
    ValueSlot slot = {};
    slot.pointer = secret;
    ASSERT_EQ(itm_SetValue(ITEM_BOX_PASSWORD, stored.block.get(), nullptr, ITEM_TYPE_STRING, sizeof(secret), &slot),
              ITM_STATUS_OK);
    ASSERT_TRUE(sto_WriteFavorite(Printer(), model, n, stored.block.get(), nullptr, nullptr, nullptr));
    // Portrait: the caller's order is top, bottom, right, left as the file's T, B, R, L.
    const MarginSet margins = {{30, 40, 20, 10}};
    ASSERT_TRUE(sto_WriteFavoriteMargin(Printer(), model, n, MARGIN_ORDER_SWAP_LAST, u"9", &margins));
    ASSERT_TRUE(sto_WriteFavoriteMarginCount(Printer(), model, n, 1));
    ddd_CloseSession(model);

    ASSERT_EQ(Run(Export("Poster") + "ok\n"), CPSUI_OK);
    EXPECT_EQ(Key(u"Paper Margin", u"9"), u"L10,R20,T30,B40");
    WORD old = 0;
    ASSERT_TRUE(utl_MapToOldItemId(ITEM_BOX_PASSWORD, &old));
    std::u16string section;
    for (char c : std::to_string(old))
        section += (char16_t)c;
    for (const std::u16string &s : SectionNames())
        EXPECT_NE(s, section);
    // Read back as a new favourite: the same margins.
    ASSERT_EQ(Run(Import(kFile, "box ok\n") + "ok\n"), CPSUI_OK);
    model = ddd_OpenSession(Printer());
    ASSERT_NE(model, nullptr);
    ZeroMemory(order, sizeof(order));
    ASSERT_TRUE(sto_ReadFavoriteOrder(Printer(), model, order, FAV_ORDER_ROOM));
    WORD imported = 0;
    for (WORD k : order)
        if (k)
            imported = k;
    ASSERT_NE(imported, n);
    EXPECT_EQ(sto_ReadFavoriteMarginCount(Printer(), model, imported), 1u);
    HKEY key = nullptr;
    ASSERT_TRUE(sto_OpenFavoriteMarginKey(Printer(), model, &key, imported));
    MarginSet back = {};
    EXPECT_TRUE(sto_ReadFavoriteMargin(Printer(), key, u"9", MARGIN_ORDER_SWAP_LAST, &back));
    RegCloseKey(key);
    ddd_CloseSession(model);
    EXPECT_EQ(std::vector<LONG>(back.edges, back.edges + 4), std::vector<LONG>(margins.edges, margins.edges + 4));
}

TEST_F(FavouriteFileTest, NamesOutsideTheAnsiCodePageAndLongSectionListsRoundTrip)
{
    Install("brc5150");
    ASSERT_EQ(Run("select 1006 A3\n" + Add("Poster", "Big") + Export("Poster") + "ok\n"), CPSUI_OK);
    // A name of Greek letters and more sections than 2048 characters list.
    WritePrivateProfileStringW(u"Header", u"Sel Name", u"\u03b1\u03b2\u03b3", kFileW);
    for (int i = 0; i < 150; ++i) {
        std::u16string name = u"Paper Margin";
        WCHAR key[16];
        wsprintfW(key, u"%d", 1000 + i);
        WritePrivateProfileStringW(name.c_str(), key, u"L1,R2,T3,B4", kFileW);
    }
    ASSERT_EQ(Run(Import() + "ok\n"), CPSUI_OK);
    EXPECT_EQ(Names().back(), u"\u03b1\u03b2\u03b3");
}

TEST_F(FavouriteFileTest, AWriteFailingHalfWayLeavesTheOldFileAndSaysSo)
{
    Install("brc5150");
    ASSERT_EQ(Run("select 1006 A3\n" + Add("Poster", "Big") + Export("Poster") + "ok\n"), CPSUI_OK);
    std::u16string before = Key(u"Header", u"Sel Name");
    ASSERT_EQ(before, u"Poster");
    plt_FailWriteFile(u"C:\\Temp\\fav", 1, PLT_WRITE_FAIL);
    ASSERT_EQ(Run("click 1356\ndialog 930\nselect 1707 Poster\ntype 1705 Renamed\ntab\nclick 1716\nfile " +
                  std::string(kFile) + "\nbox ok\nclick 1092\nok\n"),
              CPSUI_OK);
    EXPECT_TRUE(BoxShown(u"could not be exported"));
    EXPECT_EQ(Key(u"Header", u"Sel Name"), u"Poster");
}

}  // namespace
