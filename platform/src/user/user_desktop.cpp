// The desktop: the script in <root>/user/script that answers each showing of a
// dialog or message box as a user would, the actions a user can take on a
// dialog, and the desktop log <root>/user/desktop.log. A line of the script
// that has been taken is kept in the file behind "#-", so that the file keeps
// its line numbers and another process sees what is left.
#include "user_internal.h"

#include "root/root_lock.h"
#include "plt/root.h"
#include "plt/text.h"

#include <cctype>
#include <cstdlib>
#include <functional>
#include <sstream>

namespace {

const char kTaken[] = "#-";

std::string UserDir()
{
    std::string root = plt_RootDir();
    return root.empty() ? root : root + "/user";
}

std::string ScriptPath()
{
    std::string dir = UserDir();
    return dir.empty() ? dir : dir + "/script";
}

class ScriptLock : public PltFileLock {
public:
    ScriptLock() : PltFileLock(UserDir(), ".script.lock") {}
};

struct Line {
    int number = 0;
    std::string verb;
    std::vector<std::string> words;  // after the verb
    std::string rest;                // the text after the verb's first argument
};

std::vector<std::string> SplitLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool Blank(const std::string &line)
{
    size_t at = line.find_first_not_of(" \t");
    return at == std::string::npos || line[at] == '#';
}

bool Number(const std::string &s, long long *v)
{
    if (s.empty() || s.size() > 11)
        return false;
    size_t i = s[0] == '-' ? 1 : 0;
    if (i == s.size())
        return false;
    for (size_t k = i; k < s.size(); ++k)
        if (!std::isdigit((unsigned char)s[k]))
            return false;
    *v = std::atoll(s.c_str());
    return true;
}

// The answer a box word names; 0 for none.
int BoxAnswer(const std::string &word)
{
    static const struct {
        const char *name;
        int answer;
    } kNames[] = {{"ok", IDOK},
                  {"cancel", IDCANCEL},
                  {"abort", IDABORT},
                  {"retry", IDRETRY},
                  {"ignore", IDIGNORE},
                  {"yes", IDYES},
                  {"no", IDNO},
                  {"close", IDCLOSE},
                  {"help", IDHELP},
                  {"tryagain", IDTRYAGAIN},
                  {"continue", IDCONTINUE}};
    for (const auto &n : kNames)
        if (word == n.name)
            return n.answer;
    long long v;
    return Number(word, &v) && v > 0 && v < 0x10000 ? (int)v : 0;
}

// Splits and checks one line; "" when good, else the reason.
std::string Parse(const std::string &text, int number, Line *out)
{
    *out = Line{};
    out->number = number;
    std::istringstream in(text);
    in >> out->verb;
    std::string w;
    while (in >> w)
        out->words.push_back(w);
    size_t start = text.find_first_not_of(" \t");
    size_t afterVerb = text.find_first_of(" \t", start);
    size_t afterId = afterVerb == std::string::npos ? afterVerb : text.find_first_not_of(" \t", afterVerb);
    afterId = afterId == std::string::npos ? afterId : text.find_first_of(" \t", afterId);
    if (afterId != std::string::npos && afterId + 1 <= text.size())
        out->rest = text.substr(afterId + 1);
    const std::string &v = out->verb;
    size_t n = out->words.size();
    long long id;
    auto needId = [&]() -> std::string {
        if (n < 1 || !Number(out->words[0], &id) || id < 0 || id > 0xFFFF)
            return v + " needs a control id";
        return "";
    };
    if (v == "dialog") {
        if (n != 1 || !Number(out->words[0], &id) || id <= 0 || id > 0xFFFF)
            return "dialog needs a template id";
        return "";
    }
    if (v == "box")
        return n == 1 && BoxAnswer(out->words[0]) ? "" : "box needs one answer (ok, cancel, yes, no ...)";
    if (v == "ok" || v == "cancel" || v == "tab" || v == "enter" || v == "escape")
        return n == 0 ? "" : v + " takes nothing more";
    if (v == "click" || v == "check") {
        std::string e = needId();
        return !e.empty() ? e : (n == 1 ? "" : v + " takes one control id");
    }
    if (v == "select") {
        std::string e = needId();
        if (!e.empty())
            return e;
        return n >= 2 ? "" : "select needs a text or #N";
    }
    if (v == "type")
        return needId();
    if (v == "key") {
        static const char *kKeys[] = {"up",     "down",     "left",  "right", "home",  "end",
                                      "pageup", "pagedown", "space", "back",  "delete"};
        if (n == 1)
            for (const char *k : kKeys)
                if (out->words[0] == k)
                    return "";
        return "key needs one of up, down, left, right, home, end, pageup, pagedown, space, back, delete";
    }
    if (v == "dblclick") {
        std::string e = needId();
        if (!e.empty())
            return e;
        long long line;
        if (n == 1 || (n == 2 && out->words[1].size() > 1 && out->words[1][0] == '#' &&
                       Number(out->words[1].substr(1), &line) && line >= 0))
            return "";
        return "dblclick takes a control id and an optional #N";
    }
    if (v == "spin") {
        std::string e = needId();
        return !e.empty()
                   ? e
                   : (n == 2 && (out->words[1] == "up" || out->words[1] == "down") ? "" : "spin needs up or down");
    }
    if (v == "drag") {
        std::string e = needId();
        long long pos;
        return !e.empty() ? e : (n == 2 && Number(out->words[1], &pos) ? "" : "drag needs a position");
    }
    if (v == "command") {
        std::string e = needId();
        long long code;
        return !e.empty() ? e
                          : (n == 2 && Number(out->words[1], &code) && code >= 0 && code <= 0xFFFF
                                 ? ""
                                 : "command needs a control id and a notification code");
    }
    if (v == "picture")
        return n == 1 ? "" : "picture needs one file name";
    return "unknown statement '" + v + "'";
}

// Checks every line of a script; "" or "line N: reason".
std::string Check(const std::string &text, int firstNumber)
{
    std::vector<std::string> lines = SplitLines(text);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (Blank(lines[i]))
            continue;
        Line l;
        std::string why = Parse(lines[i], firstNumber + (int)i, &l);
        if (!why.empty())
            return "line " + std::to_string(firstNumber + (int)i) + ": " + why;
    }
    return "";
}

// The search of Front under the script's lock; bad lines gathered in bad.
bool FrontLocked(Line *out, bool take, const std::function<bool(const Line &)> &wanted, std::vector<std::string> *bad)
{
    std::string path = ScriptPath();
    if (path.empty())
        return false;
    ScriptLock lock;
    std::string text;
    if (!plt_ReadFile(path, text))
        return false;
    std::vector<std::string> lines = SplitLines(text);
    bool found = false, changed = false;
    for (size_t i = 0; i < lines.size() && !found; ++i) {
        if (Blank(lines[i]))
            continue;
        std::string why = Parse(lines[i], (int)i + 1, out);
        if (!why.empty()) {
            bad->push_back("line " + std::to_string(i + 1) + ": " + why);
            lines[i] = kTaken + lines[i];
            changed = true;
            continue;
        }
        if (!wanted(*out))
            break;
        found = true;
        if (take) {
            lines[i] = kTaken + lines[i];
            changed = true;
        }
    }
    if (changed) {
        std::string back;
        for (const std::string &l : lines)
            back += l + "\n";
        plt_WriteFileAtomic(path, back);
    }
    return found;
}

// The first line not yet taken, when wanted says it is the one; with take, it
// is marked taken. A bad line on the way is taken, logged and passed over.
bool Front(Line *out, bool take, const std::function<bool(const Line &)> &wanted)
{
    std::vector<std::string> bad;
    bool found = FrontLocked(out, take, wanted, &bad);
    // Logged once the script's lock is given back: the log takes it too.
    for (const std::string &b : bad)
        user_LogEvent("bad-line", 0, 0, b);
    return found;
}

bool IsShowing(const Line &l)
{
    return l.verb == "dialog" || l.verb == "box";
}

const char kHex[] = "0123456789abcdef";

std::string Escape(const std::string &s)
{
    std::string out;
    for (unsigned char c : s)
        if (c < 0x20 || c == '%' || c == 0x7f) {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        } else
            out += (char)c;
    return out;
}

std::string Unescape(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i)
        if (s[i] == '%' && i + 2 < s.size() && std::isxdigit((unsigned char)s[i + 1]) &&
            std::isxdigit((unsigned char)s[i + 2])) {
            out += (char)std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16);
            i += 2;
        } else
            out += s[i];
    return out;
}

// The control of a dialog with that id, also inside child dialogs (pages).
HWND FindControl(HWND dialog, int id)
{
    if (HWND c = GetDlgItem(dialog, id))
        return c;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        UsrWindowPtr w = user_Peek(c);
        if (w && w->dialog)
            if (HWND inner = FindControl(c, id))
                return inner;
    }
    return nullptr;
}

// Why a user could not act on a control, "" when they can.
std::string Unusable(HWND c, int id)
{
    if (!c)
        return "there is no control " + std::to_string(id);
    if (!IsWindowVisible(c))
        return "control " + std::to_string(id) + " is hidden";
    for (HWND at = c; at; at = (GetWindowLongPtrW(at, GWL_STYLE) & WS_CHILD) ? GetParent(at) : nullptr)
        if (!IsWindowEnabled(at))
            return "control " + std::to_string(id) + " is disabled";
    return "";
}

int KeyCode(const std::string &name)
{
    static const struct {
        const char *name;
        int vk;
    } kKeys[] = {{"up", VK_UP},       {"down", VK_DOWN}, {"left", VK_LEFT},    {"right", VK_RIGHT},
                 {"home", VK_HOME},   {"end", VK_END},   {"pageup", VK_PRIOR}, {"pagedown", VK_NEXT},
                 {"space", VK_SPACE}, {"back", VK_BACK}, {"delete", VK_DELETE}};
    for (const auto &k : kKeys)
        if (name == k.name)
            return k.vk;
    return 0;
}

// Moves the focus to a control as the Tab key would: an edit's text selected.
void FocusAsTab(HWND c)
{
    SetFocus(c);
    UsrWindowPtr w = user_Peek(c);
    if (w && w->kind == USR_KIND_EDIT)
        SendMessageW(c, EM_SETSEL, 0, -1);
    else if (w && w->kind == USR_KIND_COMBOBOX)
        SendMessageW(c, CB_SETEDITSEL, 0, MAKELONG(0, 0xFFFF));
}

void Click(HWND c)
{
    SendMessageW(c, WM_LBUTTONDOWN, MK_LBUTTON, 0);
    if (user_Peek(c))
        SendMessageW(c, WM_LBUTTONUP, 0, 0);
}

// Takes one action on a dialog; "" when taken, else why it could not be.
std::string Act(HWND dialog, const Line &l)
{
    const std::string &v = l.verb;
    long long idv = 0;
    if (!l.words.empty())
        Number(l.words[0], &idv);
    int id = (int)idv;
    if (v == "ok" || v == "cancel") {
        id = v == "ok" ? IDOK : IDCANCEL;
        HWND c = FindControl(dialog, id);
        std::string why = Unusable(c, id);
        if (!why.empty())
            return why;
        Click(c);
        return "";
    }
    if (v == "escape") {
        SendMessageW(dialog, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDCANCEL));
        return "";
    }
    if (v == "enter") {
        LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
        int target = HIWORD(def) == DC_HASDEFID ? LOWORD(def) : IDOK;
        HWND c = GetDlgItem(dialog, target);
        if (c && !IsWindowEnabled(c))
            return "the default button " + std::to_string(target) + " is disabled";
        SendMessageW(dialog, WM_COMMAND, MAKELONG(target, BN_CLICKED), (LPARAM)c);
        return "";
    }
    if (v == "tab") {
        HWND next = GetNextDlgTabItem(dialog, GetFocus(), FALSE);
        if (!next)
            return "no control of the dialog takes the focus";
        FocusAsTab(next);
        return "";
    }
    if (v == "command") {
        long long code = 0;
        Number(l.words[1], &code);
        SendMessageW(dialog, WM_COMMAND, MAKELONG(id, (WORD)code), (LPARAM)FindControl(dialog, id));
        return "";
    }
    if (v == "picture")
        return user_TakePicture(dialog, l.words[0]);
    if (v == "key") {
        HWND focus = GetFocus();
        UsrWindowPtr w = user_Peek(focus);
        if (!w)
            return "no control has the focus";
        int vk = KeyCode(l.words[0]);
        if (w->kind == USR_KIND_UPDOWN && (vk == VK_UP || vk == VK_DOWN)) {
            user_ScrollUserStep(focus, vk == VK_UP ? SB_LINEUP : SB_LINEDOWN);
            return "";
        }
        if (w->kind == USR_KIND_TRACKBAR) {
            int code = vk == VK_UP || vk == VK_LEFT      ? SB_LINEUP
                       : vk == VK_DOWN || vk == VK_RIGHT ? SB_LINEDOWN
                       : vk == VK_PRIOR                  ? SB_PAGEUP
                       : vk == VK_NEXT                   ? SB_PAGEDOWN
                       : vk == VK_HOME                   ? SB_TOP
                       : vk == VK_END                    ? SB_BOTTOM
                                                         : -1;
            if (code < 0)
                return "a trackbar does not take " + l.words[0];
            user_ScrollUserStep(focus, code);
            return "";
        }
        if (w->kind == USR_KIND_COMBOBOX && (vk == VK_UP || vk == VK_DOWN)) {
            int cur = (int)SendMessageW(focus, CB_GETCURSEL, 0, 0);
            int count = (int)SendMessageW(focus, CB_GETCOUNT, 0, 0);
            int next = vk == VK_UP ? (cur <= 0 ? 0 : cur - 1) : (cur + 1 < count ? cur + 1 : cur);
            if (count > 0 && next != cur) {
                SendMessageW(focus, CB_SETCURSEL, (WPARAM)next, 0);
                user_NotifyParent(w, CBN_SELCHANGE);
            }
            return "";
        }
        if (vk == VK_SPACE || vk == VK_BACK) {
            SendMessageW(focus, WM_KEYDOWN, (WPARAM)vk, 0);
            if (user_Peek(focus))
                SendMessageW(focus, WM_CHAR, vk == VK_SPACE ? u' ' : (WPARAM)VK_BACK, 0);
            return "";
        }
        SendMessageW(focus, WM_KEYDOWN, (WPARAM)vk, 0);
        return "";
    }
    HWND c = FindControl(dialog, id);
    std::string why = Unusable(c, id);
    if (!why.empty())
        return why;
    UsrWindowPtr w = user_Peek(c);
    std::string name = "control " + std::to_string(id);
    if (v == "click") {
        if (w->kind == USR_KIND_BUTTON && (w->style & BS_TYPEMASK) == BS_GROUPBOX)
            return name + " is a group box";
        if (w->kind == USR_KIND_LISTBOX || w->kind == USR_KIND_COMBOBOX)
            return name + " is a list: select a line of it";
        Click(c);
        return "";
    }
    if (v == "check") {
        if (w->kind != USR_KIND_BUTTON)
            return name + " is no check box or radio button";
        UINT type = w->style & BS_TYPEMASK;
        if (type != BS_CHECKBOX && type != BS_AUTOCHECKBOX && type != BS_RADIOBUTTON && type != BS_3STATE &&
            type != BS_AUTO3STATE && type != BS_AUTORADIOBUTTON)
            return name + " is no check box or radio button";
        if (SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED)
            return name + " is checked already";
        Click(c);
        return "";
    }
    if (v == "select" || (v == "dblclick" && (w->kind == USR_KIND_LISTBOX || w->kind == USR_KIND_COMBOBOX))) {
        if (w->kind != USR_KIND_LISTBOX && w->kind != USR_KIND_COMBOBOX)
            return name + " is no list or combo box";
        bool combo = w->kind == USR_KIND_COMBOBOX;
        int index = -1;
        std::string what = v == "select" ? l.rest : (l.words.size() > 1 ? l.words[1] : "");
        long long n;
        if (what.empty())
            index = (int)SendMessageW(c, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
        else if (what[0] == '#' && Number(what.substr(1), &n))
            index = (int)n;
        else {
            std::u16string text = plt_FromUtf8(what);
            index =
                (int)SendMessageW(c, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT, (WPARAM)-1, (LPARAM)text.c_str());
            if (index < 0)
                return name + " has no line '" + what + "'";
        }
        int count = (int)SendMessageW(c, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
        if (index < 0 || index >= count)
            return name + " has no line " + (what.empty() ? std::string("selected") : what);
        user_ListUserChoose(c, index, v == "dblclick");
        return "";
    }
    if (v == "dblclick") {
        if (w->kind == USR_KIND_BUTTON || w->kind == USR_KIND_STATIC) {
            // Windows sends the first click, then the double click.
            Click(c);
            if (user_Peek(c))
                SendMessageW(c, WM_LBUTTONDBLCLK, MK_LBUTTON, 0);
            if (user_Peek(c))
                SendMessageW(c, WM_LBUTTONUP, 0, 0);
            return "";
        }
        return name + " does not take a double click";
    }
    if (v == "type") {
        bool combo = w->kind == USR_KIND_COMBOBOX;
        if (w->kind != USR_KIND_EDIT && !combo)
            return name + " is no edit";
        if (combo && (w->style & 3) == CBS_DROPDOWNLIST)
            return name + " has no edit part";
        if (w->style & ES_READONLY && !combo)
            return name + " is read-only";
        FocusAsTab(c);
        std::u16string text = plt_FromUtf8(l.rest);
        for (char16_t ch : text) {
            if (!user_Peek(c))
                return name + " went away while typing";
            SendMessageW(c, WM_CHAR, ch, 0);
        }
        return "";
    }
    if (v == "spin") {
        if (w->kind != USR_KIND_UPDOWN && w->kind != USR_KIND_SCROLLBAR && w->kind != USR_KIND_TRACKBAR)
            return name + " does not spin";
        user_ScrollUserStep(c, l.words[1] == "up" ? SB_LINEUP : SB_LINEDOWN);
        return "";
    }
    if (v == "drag") {
        if (w->kind != USR_KIND_SCROLLBAR && w->kind != USR_KIND_TRACKBAR)
            return name + " has no thumb to drag";
        long long pos = 0;
        Number(l.words[1], &pos);
        user_ScrollUserDrag(c, (int)pos);
        return "";
    }
    return "'" + v + "' is no action on a dialog";
}

}  // namespace

void user_LogEvent(const std::string &kind, int id, long long result, const std::string &text)
{
    std::string dir = UserDir();
    if (dir.empty())
        return;
    ScriptLock lock;
    std::string log;
    plt_ReadFile(dir + "/desktop.log", log);
    log += kind + "\t" + std::to_string(id) + "\t" + std::to_string(result) + "\t" + Escape(text) + "\n";
    plt_WriteFileAtomic(dir + "/desktop.log", log);
}

INT_PTR user_RunModal(HWND dialog)
{
    UsrWindowPtr w = user_Peek(dialog);
    int id = w && w->dialog ? w->dialog->templateId : 0;
    user_LogEvent("dialog", id, 0, "shown");
    user_PumpPosted();
    INT_PTR result = 0;
    Line l;
    bool scripted =
        Front(&l, true, [&](const Line &f) { return f.verb == "dialog" && f.words[0] == std::to_string(id); });
    if (scripted) {
        while (!user_DialogEnded(dialog, &result)) {
            if (!Front(&l, true, [](const Line &f) { return !IsShowing(f); }))
                break;
            std::string why = Act(dialog, l);
            if (!why.empty())
                user_LogEvent("action-failed", id, 0, "line " + std::to_string(l.number) + ": " + why);
            user_PumpPosted();
        }
    }
    if (!user_DialogEnded(dialog, &result)) {
        user_LogEvent("unscripted", id, IDCANCEL,
                     scripted ? "the script's actions left the dialog open" : "no script line answers it");
        SendMessageW(dialog, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDCANCEL));
        user_PumpPosted();
        if (!user_DialogEnded(dialog, &result))
            result = IDCANCEL;
    }
    user_LogEvent("dialog", id, result, "ended");
    return result;
}

bool user_TakeBoxAnswer(int *answer)
{
    Line l;
    if (!Front(&l, true, [](const Line &f) { return f.verb == "box"; }))
        return false;
    *answer = BoxAnswer(l.words[0]);
    return true;
}

size_t user_PendingBoxAnswers()
{
    size_t n = 0;
    for (const std::string &line : plt_PendingScriptLines())
        n += line.compare(0, 4, "box ") == 0 || line == "box";
    return n;
}

void user_AppendBoxAnswers(const std::vector<int> &answers)
{
    std::string text;
    for (int a : answers)
        text += "box " + std::to_string(a) + "\n";
    plt_AppendDesktopScript(text);
}

void user_ClearBoxAnswers()
{
    std::string path = ScriptPath();
    if (path.empty())
        return;
    ScriptLock lock;
    std::string text;
    if (!plt_ReadFile(path, text))
        return;
    std::string back;
    for (const std::string &line : SplitLines(text)) {
        Line l;
        if (!Blank(line) && Parse(line, 0, &l).empty() && l.verb == "box")
            back += kTaken + line + "\n";
        else
            back += line + "\n";
    }
    plt_WriteFileAtomic(path, back);
}

std::string plt_CheckDesktopScript(const std::string &text)
{
    return Check(text, 1);
}

bool plt_SetDesktopScript(const std::string &text, std::string *reason)
{
    std::string why = Check(text, 1);
    if (reason)
        *reason = why;
    if (!why.empty() || ScriptPath().empty())
        return false;
    ScriptLock lock;
    return plt_WriteFileAtomic(ScriptPath(), text.empty() || text.back() == '\n' ? text : text + "\n");
}

bool plt_AppendDesktopScript(const std::string &text, std::string *reason)
{
    std::string path = ScriptPath();
    if (path.empty())
        return false;
    ScriptLock lock;
    std::string old;
    plt_ReadFile(path, old);
    if (!old.empty() && old.back() != '\n')
        old += "\n";
    std::string why = Check(text, (int)SplitLines(old).size() + 1);
    if (reason)
        *reason = why;
    if (!why.empty())
        return false;
    return plt_WriteFileAtomic(path, old + text + (text.empty() || text.back() == '\n' ? "" : "\n"));
}

std::vector<std::string> plt_PendingScriptLines()
{
    std::vector<std::string> pending;
    std::string path = ScriptPath();
    if (path.empty())
        return pending;
    ScriptLock lock;
    std::string text;
    if (!plt_ReadFile(path, text))
        return pending;
    for (const std::string &line : SplitLines(text))
        if (!Blank(line))
            pending.push_back(line.substr(line.find_first_not_of(" \t")));
    return pending;
}

std::vector<PltDesktopEvent> plt_DesktopLog()
{
    std::vector<PltDesktopEvent> events;
    std::string dir = UserDir(), text;
    if (dir.empty() || !plt_ReadFile(dir + "/desktop.log", text))
        return events;
    for (const std::string &line : SplitLines(text)) {
        std::vector<std::string> parts;
        size_t start = 0;
        for (;;) {
            size_t tab = line.find('\t', start);
            parts.push_back(line.substr(start, tab == std::string::npos ? tab : tab - start));
            if (tab == std::string::npos)
                break;
            start = tab + 1;
        }
        if (parts.size() != 4)
            continue;
        PltDesktopEvent e;
        e.kind = parts[0];
        e.id = std::atoi(parts[1].c_str());
        e.result = std::atoll(parts[2].c_str());
        e.text = Unescape(parts[3]);
        events.push_back(e);
    }
    return events;
}

void plt_ClearDesktopLog()
{
    std::string dir = UserDir();
    if (!dir.empty()) {
        ScriptLock lock;
        std::remove((dir + "/desktop.log").c_str());
    }
}

std::vector<PltDesktopEvent> plt_DesktopTrouble()
{
    std::vector<PltDesktopEvent> trouble;
    for (const PltDesktopEvent &e : plt_DesktopLog())
        if (e.kind == "unscripted" || e.kind == "action-failed" || e.kind == "bad-line" || e.kind == "bad-template")
            trouble.push_back(e);
    return trouble;
}

bool plt_Act(HWND dialog, const std::string &action, std::string *reason)
{
    Line l;
    std::string why = Parse(action, 1, &l);
    if (why.empty() && IsShowing(l))
        why = "'" + l.verb + "' is a showing, not an action";
    UsrWindowPtr w = user_Peek(dialog);
    if (why.empty() && (!w || !w->dialog))
        why = "the window is no open dialog";
    if (why.empty())
        why = Act(dialog, l);
    user_PumpPosted();
    if (reason)
        *reason = why;
    return why.empty();
}
