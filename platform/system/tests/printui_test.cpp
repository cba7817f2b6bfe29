// The system printer user interface's texts come from the ".mui" file of the
// user's language, as Windows loads them; a test stages other languages.
#include "windows.h"

#include "desktop_testing.h"
#include "plt/root.h"
#include "res_file.h"

#include <filesystem>
#include <fstream>

namespace {

using namespace brtest;

const UINT kPreferencesTitle = 15380;

class PrintUiTest : public DesktopFixture {
protected:
    // Writes a ".mui" (or any resource file) of one string at a Windows path under C:\.
    void Stage(const std::string &relative, const std::u16string &title)
    {
        std::filesystem::path host = RootPath("drives/c/" + relative);
        std::filesystem::create_directories(host.parent_path());
        Bytes bytes = StringFile(kPreferencesTitle, title);
        std::ofstream(host, std::ios::binary).write((const char *)bytes.data(), (std::streamsize)bytes.size());
    }
    // The title as the user interface reads it: the library loaded, string 15380, freed.
    std::u16string Title(const char16_t *file)
    {
        HMODULE library = LoadLibraryW(file);
        if (!library)
            return u"(not loaded)";
        WCHAR text[261] = {};
        int n = LoadStringW((HINSTANCE)library, kPreferencesTitle, text, 261);
        EXPECT_TRUE(FreeLibrary(library));
        return n > 0 ? std::u16string(text) : u"(none)";
    }
};

TEST_F(PrintUiTest, TheTitleIsTheUsersLanguagesThenTheSystems)
{
    Stage("Windows/System32/de-DE/printui.dll.mui", u"Druckeinstellungen");
    Stage("Windows/System32/ja-JP/printui.dll.mui", u"印刷設定");
    struct Case {
        const char *ui, *systemUi;
        const char16_t *title;
    };
    const Case cases[] = {
        {"1033", "1033", u"Printing Preferences"},
        {"1031", "1033", u"Druckeinstellungen"},
        {"1041", "1031", u"印刷設定"},
        {"1036", "1033", u"Printing Preferences"},  // no French file: the system's language
        {"1036", "1036", u"(none)"},                // neither: the library's own texts lack it
    };
    for (const Case &c : cases) {
        plt_SetSetting("ui_language", c.ui);
        plt_SetSetting("system_ui_language", c.systemUi);
        EXPECT_EQ(Title(TEXT("printui.dll")), c.title) << c.ui << " " << c.systemUi;
        EXPECT_EQ(Title(TEXT("C:\\Windows\\System32\\printui.dll")), c.title) << c.ui;
    }
}

TEST_F(PrintUiTest, AFallbackMuiFileLoadsAsALibraryOfItsOwn)
{
    Stage("Windows/MUI/Fallback/0407/printui.dll.mui", u"Druckeinstellungen");
    EXPECT_EQ(Title(TEXT("C:\\Windows\\MUI\\Fallback\\0407\\printui.dll.mui")), u"Druckeinstellungen");
    SetLastError(0xdeadbeef);
    EXPECT_EQ(LoadLibraryW(TEXT("C:\\Windows\\MUI\\Fallback\\0409\\printui.dll.mui")), nullptr);
    EXPECT_EQ(GetLastError(), (DWORD)ERROR_MOD_NOT_FOUND);
}

}  // namespace
