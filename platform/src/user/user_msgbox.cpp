// Message boxes and debugger output. A box answers from the "box" line at the
// front of the desktop script (<root>/user/script, plt/desktop.h) or with its
// default button,
// and is appended to <root>/user/msgbox.log; debug texts go to
// <root>/user/debug.log. Fields in the logs are %XX-escaped, one record a line.
#include "windows.h"

#include "plt/root.h"
#include "plt/text.h"
#include "plt/user.h"
#include "root/root_lock.h"
#include "user_internal.h"

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Folder of the script and the logs, "" without a root.
std::string UserDir()
{
    std::string root = plt_RootDir();
    return root.empty() ? root : root + "/user";
}

// Host path of a file in that folder, "" without a root.
std::string UserFile(const char *name)
{
    std::string dir = UserDir();
    return dir.empty() ? dir : dir + "/" + name;
}

// Exclusive lock between every copy of the layer on <root>/user/.lock.
class UserLock : public PltFileLock {
public:
    UserLock() : PltFileLock(UserDir(), ".lock") {}
};

const char kHex[] = "0123456789abcdef";

// Control bytes and '%' as %XX, so that a record stays on one line.
std::string Escape(const std::string &s)
{
    std::string out;
    for (unsigned char c : s) {
        if (c < 0x20 || c == '%' || c == 0x7f) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

// Undoes Escape.
std::string Unescape(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            out += static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Appends one line to a log in a single write.
bool AppendLine(const std::string &path, const std::string &line)
{
    if (path.empty())
        return false;
    std::error_code ec;
    fs::create_directories(fs::path(path).parent_path(), ec);
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::string text = line + "\n";
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok;
}

// The non-empty lines of a file.
std::vector<std::string> ReadLines(const std::string &path)
{
    std::vector<std::string> lines;
    std::string text;
    if (path.empty() || !plt_ReadFile(path, text))
        return lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (!line.empty())
            lines.push_back(line);
    return lines;
}

// Whether the system setting asks for the echo on standard error.
bool LogToStderr()
{
    return plt_GetSetting("msgbox_log") == "stderr";
}

// The answer of the "box" line at the script's front, which is taken; false
// when the front line is none.
bool TakeScriptedAnswer(int &answer)
{
    return user_TakeBoxAnswer(&answer);
}

// One log line: owner, type, language, answer, scripted, caption, text, tab-separated.
std::string FormatBox(const PltMessageBox &b)
{
    char head[96];
    std::snprintf(head, sizeof head, "0x%llx\t0x%08x\t%u\t%d\t%d\t", static_cast<unsigned long long>(b.owner),
                  b.type, b.language, b.answer, b.scripted ? 1 : 0);
    return head + Escape(plt_ToUtf8(b.caption)) + "\t" + Escape(plt_ToUtf8(b.text));
}

// Reads one log line back; false for a damaged line.
bool ParseBox(const std::string &line, PltMessageBox &b)
{
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t tab = line.find('\t', start);
        parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
        if (tab == std::string::npos)
            break;
        start = tab + 1;
    }
    if (parts.size() != 7)
        return false;
    b.owner = std::strtoull(parts[0].c_str(), nullptr, 0);
    b.type = static_cast<UINT>(std::strtoul(parts[1].c_str(), nullptr, 0));
    b.language = static_cast<WORD>(std::strtoul(parts[2].c_str(), nullptr, 10));
    b.answer = std::atoi(parts[3].c_str());
    b.scripted = parts[4] == "1";
    b.caption = plt_FromUtf8(Unescape(parts[5]));
    b.text = plt_FromUtf8(Unescape(parts[6]));
    return true;
}

// Answers a box from the script or its default button and logs it.
int ShowBox(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType, WORD language)
{
    std::vector<int> buttons = plt_MessageBoxButtons(uType);
    if (buttons.empty()) {
        SetLastError(ERROR_INVALID_MSGBOX_STYLE);
        return 0;
    }
    PltMessageBox box;
    box.owner = reinterpret_cast<uint64_t>(hWnd);
    box.caption = lpCaption ? std::u16string(lpCaption) : std::u16string(TEXT("Error"));
    box.text = lpText ? std::u16string(lpText) : std::u16string();
    box.type = uType;
    box.language = language;
    box.scripted = TakeScriptedAnswer(box.answer);
    if (!box.scripted) {
        // MB_DEFBUTTONn beyond the box's buttons falls back to the first one.
        size_t def = (uType & MB_DEFMASK) >> 8;
        box.answer = buttons[def < buttons.size() ? def : 0];
    }
    AppendLine(UserFile("msgbox.log"), FormatBox(box));
    if (LogToStderr())
        std::fprintf(stderr, "message box [%s] %s {flags 0x%08x} -> %d\n", plt_ToUtf8(box.caption).c_str(),
                     plt_ToUtf8(box.text).c_str(), uType, box.answer);
    return box.answer;
}

// Logs one debug text (and echoes it when asked).
void RecordDebugText(const std::u16string &text)
{
    AppendLine(UserFile("debug.log"), Escape(plt_ToUtf8(text)));
    if (LogToStderr())
        std::fprintf(stderr, "debug output: %s\n", plt_ToUtf8(text).c_str());
}

} // namespace

// A message box without a language.
int WINAPI MessageBoxW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType)
{
    return ShowBox(hWnd, lpText, lpCaption, uType, 0);
}

// A message box with its language recorded.
int WINAPI MessageBoxExW(HWND hWnd, LPCWSTR lpText, LPCWSTR lpCaption, UINT uType, WORD wLanguageId)
{
    return ShowBox(hWnd, lpText, lpCaption, uType, wLanguageId);
}

// Records a debug text.
void WINAPI OutputDebugStringW(LPCWSTR lpOutputString)
{
    RecordDebugText(lpOutputString ? std::u16string(lpOutputString) : std::u16string());
}

// Records a narrow debug text, converted from the ANSI code page.
void WINAPI OutputDebugStringA(LPCSTR lpOutputString)
{
    std::u16string text;
    if (lpOutputString && *lpOutputString) {
        int n = MultiByteToWideChar(CP_ACP, 0, lpOutputString, -1, nullptr, 0);
        if (n > 0) {
            text.resize(static_cast<size_t>(n));
            n = MultiByteToWideChar(CP_ACP, 0, lpOutputString, -1, text.data(), n);
        }
        text.resize(n > 0 ? static_cast<size_t>(n) - 1 : 0);
    }
    RecordDebugText(text);
}

// The answers of a box's buttons in their order.
std::vector<int> plt_MessageBoxButtons(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OK: return {IDOK};
    case MB_OKCANCEL: return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL: return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO: return {IDYES, IDNO};
    case MB_RETRYCANCEL: return {IDRETRY, IDCANCEL};
    case MB_CANCELTRYCONTINUE: return {IDCANCEL, IDTRYAGAIN, IDCONTINUE};
    }
    return {};
}

// Adds one answer to the script.
void plt_PushMessageBoxAnswer(int answer)
{
    plt_PushMessageBoxAnswers({answer});
}

// Adds answers to the end of the script, as "box" lines.
void plt_PushMessageBoxAnswers(const std::vector<int> &answers)
{
    user_AppendBoxAnswers(answers);
}

// Counts the box answers not yet taken.
size_t plt_PendingMessageBoxAnswers()
{
    return user_PendingBoxAnswers();
}

// Drops the box answers not yet taken.
void plt_ClearMessageBoxAnswers()
{
    user_ClearBoxAnswers();
}

// The boxes of the log, oldest first.
std::vector<PltMessageBox> plt_MessageBoxLog()
{
    std::vector<PltMessageBox> boxes;
    for (const auto &line : ReadLines(UserFile("msgbox.log"))) {
        PltMessageBox b;
        if (ParseBox(line, b))
            boxes.push_back(b);
    }
    return boxes;
}

// Empties the box log.
void plt_ClearMessageBoxLog()
{
    std::string path = UserFile("msgbox.log");
    if (!path.empty())
        std::remove(path.c_str());
}

// The debug texts of the log, oldest first.
std::vector<std::u16string> plt_DebugOutputLog()
{
    std::vector<std::u16string> texts;
    std::string text;
    std::string path = UserFile("debug.log");
    if (path.empty() || !plt_ReadFile(path, text))
        return texts;
    // Each record is one line; an empty text is an empty line.
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        texts.push_back(plt_FromUtf8(Unescape(line)));
    return texts;
}

// Empties the debug log.
void plt_ClearDebugOutputLog()
{
    std::string path = UserFile("debug.log");
    if (!path.empty())
        std::remove(path.c_str());
}
