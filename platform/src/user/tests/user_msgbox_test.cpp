// Message boxes answer from the script or with their default button and are
// logged with caption, text, flags and owner; debug output is logged too.
#include "windows.h"

#include "plt/root.h"
#include "plt/user.h"
#include "root_fixture.h"
#include "utf16.h"

namespace {

using brtest::W;
using UserMsgBoxTest = brtest::RootFixture;

// Checks what MessageBoxW returns and what is recorded of it. Pushed answers are used up first, in
// order, and once they run out the default button named by the flags answers. A box that is shown
// adds an entry to the message box log, while one with an invalid style adds none. Debug output
// has a log of its own, and a setting echoes both to standard error.
TEST_F(UserMsgBoxTest, DefaultButtonAnswersWithoutAScript)
{
    struct Case {
        UINT type;
        int answer;
    };
    const Case cases[] = {
        {MB_OK, IDOK},
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, IDNO},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_CANCELTRYCONTINUE | MB_DEFBUTTON3, IDCONTINUE},
        {MB_OK | MB_DEFBUTTON4, IDOK},        // beyond the buttons: the first one
        {MB_YESNO | MB_DEFBUTTON3, IDYES},
        {MB_OKCANCEL | MB_HELP | MB_DEFBUTTON2, IDCANCEL},
    };
    for (const Case &c : cases)
        EXPECT_EQ(MessageBoxW(nullptr, TEXT("text"), TEXT("caption"), c.type), c.answer) << std::hex << c.type;
}

TEST_F(UserMsgBoxTest, ScriptedAnswersAreTakenInOrder)
{
    // The list and the single push join one queue: IDCANCEL, IDNO, IDRETRY.
    plt_PushMessageBoxAnswers({IDCANCEL, IDNO});
    plt_PushMessageBoxAnswer(IDRETRY);
    EXPECT_EQ(plt_PendingMessageBoxAnswers(), 3u);
    EXPECT_EQ(MessageBoxW(nullptr, TEXT("a"), TEXT("c"), MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(MessageBoxW(nullptr, TEXT("b"), TEXT("c"), MB_YESNO), IDNO);
    plt_ResetForTest();  // the script lives in the root
    // IDRETRY is this box's default as well, so the answer alone would not show that the queue
    // survived the reset; log[2].scripted below does.
    EXPECT_EQ(MessageBoxW(nullptr, TEXT("c"), TEXT("c"), MB_RETRYCANCEL), IDRETRY);
    // The queue is empty now, so the second button answers and the entry is not marked scripted.
    EXPECT_EQ(MessageBoxW(nullptr, TEXT("d"), TEXT("c"), MB_OKCANCEL | MB_DEFBUTTON2), IDCANCEL);
    plt_PushMessageBoxAnswer(IDOK);
    plt_ClearMessageBoxAnswers();
    EXPECT_EQ(plt_PendingMessageBoxAnswers(), 0u);

    std::vector<PltMessageBox> log = plt_MessageBoxLog();
    // Two of the four entries were made before the reset, so the log outlives it too.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_TRUE(log[0].scripted);
    EXPECT_TRUE(log[2].scripted);
    EXPECT_FALSE(log[3].scripted);
}

TEST_F(UserMsgBoxTest, LogKeepsCaptionTextFlagsAndOwner)
{
    // A bare number, not a window that was created; the box answers and logs it all the same.
    HWND owner = reinterpret_cast<HWND>(0x10020);
    UINT flags = MB_OKCANCEL | MB_ICONINFORMATION | MB_SETFOREGROUND | MB_RTLREADING | MB_RIGHT;
    std::u16string text = W("印刷作業ファイルに書き込めません。\n\t100% (C:)");
    EXPECT_EQ(MessageBoxW(owner, text.c_str(), W("警告").c_str(), flags), IDOK);
    EXPECT_EQ(MessageBoxExW(nullptr, nullptr, nullptr, MB_TOPMOST | MB_TASKMODAL, 0x0411), IDOK);
    std::vector<PltMessageBox> log = plt_MessageBoxLog();
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].owner, 0x10020u);
    EXPECT_EQ(log[0].caption, W("警告"));
    EXPECT_EQ(log[0].text, text);
    EXPECT_EQ(log[0].type, flags);
    EXPECT_EQ(log[0].answer, IDOK);
    EXPECT_EQ(log[1].caption, W("Error"));  // a null caption shows "Error"
    EXPECT_EQ(log[1].text, W(""));
    EXPECT_EQ(log[1].language, 0x0411);
    plt_ClearMessageBoxLog();
    EXPECT_TRUE(plt_MessageBoxLog().empty());
}

TEST_F(UserMsgBoxTest, InvalidButtonSetFails)
{
    // A marker value, so that the error read below must come from the failed call.
    SetLastError(0xdeadbeef);
    // The button sets run from 0 to MB_CANCELTRYCONTINUE, 6, so 7 names none.
    EXPECT_EQ(MessageBoxW(nullptr, TEXT("t"), TEXT("c"), 7), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_MSGBOX_STYLE));
    EXPECT_TRUE(plt_MessageBoxLog().empty());
}

TEST_F(UserMsgBoxTest, DebugOutputIsRecordedInOrder)
{
    OutputDebugStringW(TEXT("line one\n"));
    OutputDebugStringA("narrow \xe9");
    // A null string still counts as output and leaves an empty entry, the third.
    OutputDebugStringW(nullptr);
    std::vector<std::u16string> log = plt_DebugOutputLog();
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], W("line one\n"));
    EXPECT_EQ(log[1], W("narrow é"));
    EXPECT_EQ(log[2], W(""));
    plt_ClearDebugOutputLog();
    EXPECT_TRUE(plt_DebugOutputLog().empty());
}

TEST_F(UserMsgBoxTest, CommandLineSettingEchoesBoxesOnStandardError)
{
    ASSERT_TRUE(plt_SetSetting("msgbox_log", "stderr"));
    testing::internal::CaptureStderr();
    MessageBoxW(nullptr, TEXT("Paper jam"), TEXT("Warning"), MB_OKCANCEL | MB_ICONWARNING);
    OutputDebugStringW(TEXT("trace line"));
    std::string err = testing::internal::GetCapturedStderr();
    // MB_OKCANCEL 0x1 and MB_ICONWARNING 0x30 give 0x31, and the 1 is IDOK.
    EXPECT_EQ(err, "message box [Warning] Paper jam {flags 0x00000031} -> 1\ndebug output: trace line\n");
}

} // namespace
