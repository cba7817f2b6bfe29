// Control and test interface of the message boxes and debugger output: the
// answers script and the logs. Both live in the system root (<root>/user/) so
// that every module's copy of this layer shares them.
#pragma once

#include "win_base.h"

#include <string>
#include <vector>

// One message box as it was shown.
struct PltMessageBox {
    uint64_t owner;         // the owner window handle's value (0 = none)
    std::u16string caption; // the caption given (null gives "Error", as Windows shows)
    std::u16string text;
    UINT type;              // MB_ flags as given
    WORD language;          // MessageBoxExW's language, 0 for MessageBoxW
    int answer;             // what the call answered
    bool scripted;          // the answer came from the script, not the default button
};

// Adds answers to the end of the desktop script as its "box" lines
// (plt/desktop.h); a box takes the script's front line when it is one.
void plt_PushMessageBoxAnswer(int answer);
void plt_PushMessageBoxAnswers(const std::vector<int> &answers);
// Number of "box" lines not yet taken.
size_t plt_PendingMessageBoxAnswers();
// Drops the answers not yet taken.
void plt_ClearMessageBoxAnswers();

// The boxes shown since the root was made or the log cleared, oldest first.
std::vector<PltMessageBox> plt_MessageBoxLog();
void plt_ClearMessageBoxLog();

// The buttons of a box type in their order on the box (IDOK, IDCANCEL...),
// without the Help button, which never closes a box; empty for an invalid type.
std::vector<int> plt_MessageBoxButtons(UINT type);

// Texts sent with OutputDebugStringW/A since the root was made or the log
// cleared, oldest first (the narrow ones converted from the ANSI code page).
std::vector<std::u16string> plt_DebugOutputLog();
void plt_ClearDebugOutputLog();

// When the system setting "msgbox_log" is "stderr", each box and each debug
// text is also printed on standard error as one line, for the command line:
//   message box [caption] text {flags 0x...} -> answer
//   debug output: text
