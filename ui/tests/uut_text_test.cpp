// Resource texts with numbered arguments, the right-to-left rule of the
// resource module's language, message boxes answered by the desktop script,
// and the mirrored layout of a sheet frame and its tab control.
#include "uut_testing.h"

#include <commctrl.h>

#include <string>

namespace {

class UutText : public uuttest::UutFixture {};

TEST_F(UutText, LanguagesAndTheBoxesTheyGive)
{
    struct Case {
        // The language is a decimal text compared as a whole: 1037 (Hebrew) and 1025 (Arabic)
        // count as right-to-left. A blank, an extra digit or the hexadecimal form 0x40D of 1037
        // doesn't match, and a missing or empty string means left-to-right.
        const char16_t *language;  // null: the module has no string 5146
        INT rtl;
    } cases[] = {{u"1037", 1}, {u"1025", 1}, {u"", 0},     {nullptr, 0},  {u"1033", 0},
                 {u"10370", 0}, {u"103", 0},  {u" 1037", 0}, {u"1025 ", 0}, {u"0x40D", 0}};
    for (const Case &c : cases) {
        std::string name = c.language ? "\"" + brtest::U8(c.language) + "\"" : "no string";
        std::map<UINT, std::u16string> strings = {{265, u"Printer Settings"}, {427, u"The stamp store is full."}};
        if (c.language)
            strings[UUT_STR_LANGUAGE] = c.language;
        // Also drops the module loaded for the previous row; otherwise the language would still be
        // read from the old strings.
        InstallStrings(strings);
        EXPECT_EQ(uut_IsRtlUiLanguage(), c.rtl) << name;
        plt_ClearMessageBoxLog();
        // The answer is scripted before the call, because the box is answered while the call is
        // still running.
        Script("box ok\n");
        EXPECT_EQ(uut_ResourceMessageBox(Owner(), 265, nullptr, MB_ICONEXCLAMATION, 427, nullptr), IDOK) << name;
        std::vector<PltMessageBox> boxes = plt_MessageBoxLog();
        ASSERT_EQ(boxes.size(), 1u) << name;
        EXPECT_TRUE(boxes[0].scripted) << name;
        EXPECT_EQ(boxes[0].caption, u"Printer Settings");
        EXPECT_EQ(boxes[0].text, u"The stamp store is full.");
        // The caller's style is kept, and the two right-to-left flags are only added to it.
        UINT expected = MB_ICONEXCLAMATION | (c.rtl ? MB_RTLREADING | MB_RIGHT : 0);
        EXPECT_EQ(boxes[0].type, expected) << name;
    }
}

TEST_F(UutText, CaptionsAndTextsByIdOrGiven)
{
    std::u16string longCaption(200, u'c'), longText(300, u't');
    InstallStrings({{265, u"Caption"}, {300, longCaption}, {301, longText}, {427, u"Text"}, {UUT_STR_LANGUAGE, u"1033"}});
    struct Case {
        const char *what;
        // UUT_NO_STRING selects the given text in place of a resource. The two parts fail
        // differently: a caption that can't be loaded stops the box, while a text that can't be
        // loaded is shown as empty.
        INT captionId;
        const char16_t *caption;
        INT textId;
        const char16_t *text;
        UINT style;
        const char *script;
        // -1 means that no box was shown, which keeps it apart from every button code.
        INT answer;
        const char16_t *shownCaption;  // null: no box
        const char16_t *shownText;
    } cases[] = {
        {"both by id", 265, nullptr, 427, nullptr, MB_OK, "box ok", IDOK, u"Caption", u"Text"},
        {"the user's answer", 265, nullptr, 427, nullptr, MB_OKCANCEL, "box cancel", IDCANCEL, u"Caption", u"Text"},
        {"yes or no", 265, nullptr, 427, nullptr, MB_YESNO, "box no", IDNO, u"Caption", u"Text"},
        {"given texts", UUT_NO_STRING, u"Given", UUT_NO_STRING, u"Body", MB_OK, "box ok", IDOK, u"Given", u"Body"},
        {"a text that cannot be loaded is empty", 265, nullptr, 999, nullptr, MB_OK, "box ok", IDOK, u"Caption", u""},
        {"a caption that cannot be loaded", 998, nullptr, 427, nullptr, MB_OK, "", -1, nullptr, nullptr},
        {"no text", 265, nullptr, UUT_NO_STRING, nullptr, MB_OK, "", -1, nullptr, nullptr},
    };
    for (const Case &c : cases) {
        plt_ClearMessageBoxLog();
        Script(std::string(c.script) + "\n");
        EXPECT_EQ(uut_ResourceMessageBox(Owner(), c.captionId, reinterpret_cast<LPCWSTR>(c.caption), c.style, c.textId,
                                         reinterpret_cast<LPCWSTR>(c.text)),
                  c.answer)
            << c.what;
        std::vector<PltMessageBox> boxes = plt_MessageBoxLog();
        // A fatal check, because the lines below index the first box.
        ASSERT_EQ(boxes.size(), c.shownCaption ? 1u : 0u) << c.what;
        if (c.shownCaption) {
            EXPECT_EQ(boxes[0].caption, c.shownCaption) << c.what;
            EXPECT_EQ(boxes[0].text, c.shownText) << c.what;
            EXPECT_EQ(boxes[0].type, c.style) << c.what;
        }
    }
    plt_ClearMessageBoxLog();
    Script("box ok\n");
    // Texts that are too long are cut and still shown here, whereas uut_LoadFormattedString
    // refuses a result that doesn't fit.
    EXPECT_EQ(uut_ResourceMessageBox(Owner(), 300, nullptr, MB_OK, 301, nullptr), IDOK);
    std::vector<PltMessageBox> boxes = plt_MessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, longCaption.substr(0, 128)) << "a caption holds 128 characters";
    EXPECT_EQ(boxes[0].text, longText.substr(0, 256)) << "a text holds 256 characters";
}

TEST_F(UutText, FormattedStringsThatFit)
{
    // The digit in a placeholder picks the argument counted from 1, and the letter tells how to
    // read it: s as a pointer to a wide text, d as a number.
    InstallStrings({{700, u"%1s must be from %2d to %3d."}, {701, u"%1s"}});
    const WCHAR *name = TEXT("Copies");
    // Every argument takes one 64-bit slot, whether pointer or number. The text behind a pointer
    // has to stay alive until the call returns.
    ULONGLONG arguments[3] = {(ULONGLONG)(uintptr_t)name, 1, 999};
    struct Case {
        UINT id;
        // Counts characters with the NUL. Zero or a negative number selects the default limit of
        // 256, as the 300-character case below shows.
        INT capacity;
        const char *text;  // null: nothing handed out
    } cases[] = {
        {700, 0, "Copies must be from 1 to 999."},
        {700, -5, "Copies must be from 1 to 999."},
        {700, 30, "Copies must be from 1 to 999."},  // 29 characters and the NUL
        {700, 29, nullptr},                          // one short
        {700, 10, nullptr},
        {702, 0, nullptr},                           // no such string
    };
    for (const Case &c : cases) {
        WCHAR *text = reinterpret_cast<WCHAR *>(1);
        EXPECT_EQ(uut_LoadFormattedString(nullptr, &text, c.capacity, c.id, arguments), c.text ? 1 : 0)
            << c.id << " capacity " << c.capacity;
        if (c.text) {
            ASSERT_NE(text, nullptr);
            EXPECT_EQ(brtest::U8(text), c.text);
            GlobalFree(text);
        } else {
            EXPECT_EQ(text, nullptr) << c.id << " capacity " << c.capacity;
        }
    }
    std::u16string big(300, u'x');
    ULONGLONG one[1] = {(ULONGLONG)(uintptr_t)big.c_str()};
    WCHAR *text = nullptr;
    EXPECT_EQ(uut_LoadFormattedString(nullptr, &text, 0, 701, one), 0) << "300 characters do not fit 256";
    // 301 is the exact need, 300 characters and the NUL; an explicit capacity can thus go beyond
    // the default.
    EXPECT_EQ(uut_LoadFormattedString(nullptr, &text, 301, 701, one), 1);
    EXPECT_EQ(lstrlenW(text), 300);
    GlobalFree(text);
    EXPECT_EQ(uut_LoadFormattedString(nullptr, nullptr, 0, 700, arguments), 0);
}

TEST_F(UutText, RightToLeftLayoutOfTheFrameAndItsTabs)
{
    HWND frame = plt_CreateTestWindow(nullptr, (HINSTANCE)0x400000);
    ASSERT_NE(frame, nullptr);
    // The page stands for a property page: the layout call gets this window and works on its
    // parent, the frame. The tab control and the button are the page's siblings.
    HWND page = plt_CreateTestWindow(frame, (HINSTANCE)0x400000);
    HWND tabs = CreateWindowExW(0, WC_TABCONTROLW, TEXT(""), WS_CHILD, 0, 0, 100, 20, frame, nullptr, nullptr, nullptr);
    HWND button = CreateWindowExW(0, TEXT("Button"), TEXT("OK"), WS_CHILD, 0, 30, 40, 20, frame, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(tabs, nullptr);
    ASSERT_NE(button, nullptr);
    // Mirrors a window without handing the layout on to its children, so the tab control has to
    // get the bits itself and the button stays as it was.
    const LONG_PTR rtl = WS_EX_LAYOUTRTL | WS_EX_NOINHERITLAYOUT;
    EXPECT_EQ(uut_ApplyRtlLayout(page), 1);
    EXPECT_EQ(GetWindowLongPtrW(frame, GWL_EXSTYLE) & rtl, rtl);
    EXPECT_EQ(GetWindowLongPtrW(tabs, GWL_EXSTYLE) & rtl, rtl);
    EXPECT_EQ(GetWindowLongPtrW(button, GWL_EXSTYLE) & rtl, 0) << "only tab controls among the frame's children";
    // The window that was passed in only leads to the frame and isn't mirrored itself.
    EXPECT_EQ(GetWindowLongPtrW(page, GWL_EXSTYLE) & rtl, 0);
    EXPECT_EQ(uut_ApplyRtlLayout(nullptr), 0);
    EXPECT_EQ(uut_ApplyRtlLayout(frame), 0) << "a window without a parent has no frame";
    DestroyWindow(button);
    DestroyWindow(tabs);
    plt_DestroyTestWindow(frame);
}

} // namespace
