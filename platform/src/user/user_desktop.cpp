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
#include <sys/stat.h>

namespace {

// The mark begins with '#', so Blank sees a taken line as a comment and no later search runs it
// again.
const char kTaken[] = "#-";

// Without a root the result stays empty instead of becoming "/user"; callers test for that and
// then do nothing.
std::string UserDir()
{
    std::string root = plt_RootDir();
    return root.empty() ? root : root + "/user";
}

// The calling thread's own script, which it uses while the file exists.
std::string ThreadScriptPath()
{
    std::string dir = UserDir();
    return dir.empty() ? dir : dir + "/script.thread." + std::to_string(GetCurrentThreadId());
}

std::string ScriptPath()
{
    // The file is looked for on each call, so a thread switches to its own script as soon as that
    // exists and back to the shared one once it is removed. With no root the empty path is
    // returned.
    std::string own = ThreadScriptPath();
    struct stat st;
    if (own.empty() || stat(own.c_str(), &st) == 0)
        return own;
    return UserDir() + "/script";
}

// One lock file covers the shared script, the thread scripts and the desktop log. Code that reads
// one of them and writes it back holds the lock over both steps, so that lines added or taken by
// another process in between are not lost.
class ScriptLock : public PltFileLock {
public:
    ScriptLock() : PltFileLock(UserDir(), ".script.lock") {}
};

// For "select 12 Big  apple" the verb is "select", words are "12", "Big" and "apple", rest is "Big
// apple" with both spaces, and tail is "12 Big  apple".
struct Line {
    int number = 0;
    std::string verb;
    std::vector<std::string> words;  // after the verb
    std::string rest;                // the text after the verb's first argument
    std::string tail;                // the text after the verb
};

// A line feed at the very end adds no empty line, and a carriage return before a line feed is
// dropped: "a\r\nb\n" gives "a" and "b". Line numbers in messages and in the appending code rest
// on this count.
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

// Accepts decimal digits with an optional minus sign, nothing else. The limit of 11 characters
// fits "-2147483648" and keeps the conversion far from overflow. On failure the target keeps its
// old value.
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

// A colour word RRGGBB as a COLORREF; false when it is none.
bool ColourWord(const std::string &word, unsigned *rgb)
{
    if (word.size() != 6)
        return false;
    for (char c : word)
        if (!std::isxdigit((unsigned char)c))
            return false;
    // The word has red first, while a COLORREF has red in its lowest byte: "FF8000" is read as
    // 0xFF8000 and stored as 0x000080FF.
    unsigned v = (unsigned)std::strtoul(word.c_str(), nullptr, 16);
    *rgb = RGB(v >> 16, (v >> 8) & 0xFF, v & 0xFF);
    return true;
}

// A point word X,Y (each within a screen); false when it is none.
bool PointWord(const std::string &word, POINT *at)
{
    // Both numbers must fit a signed 16-bit value, because mouse messages pack them into the two
    // halves of an LPARAM. The point is written only when the whole word is good.
    size_t comma = word.find(',');
    long long x, y;
    if (comma == std::string::npos || !Number(word.substr(0, comma), &x) || !Number(word.substr(comma + 1), &y) ||
        x < -32768 || x > 32767 || y < -32768 || y > 32767)
        return false;
    at->x = (LONG)x;
    at->y = (LONG)y;
    return true;
}

// A key-state word: MK_ names joined by '+', or a number; false when it is none.
bool KeysWord(const std::string &word, WPARAM *keys)
{
    static const struct {
        const char *name;
        WPARAM bit;
    } kKeys[] = {{"left", MK_LBUTTON}, {"right", MK_RBUTTON}, {"shift", MK_SHIFT}, {"ctrl", MK_CONTROL},
                 {"middle", MK_MBUTTON}};
    long long v;
    if (Number(word, &v))
        return v >= 0 && v <= 0xFFFF ? (*keys = (WPARAM)v, true) : false;
    *keys = 0;
    size_t start = 0;
    // The loop also runs when start equals the length, so that a trailing plus is caught: "left+"
    // leaves an empty name, which is unknown, and the word is refused. "ctrl+shift" gives 8 + 4 =
    // 12.
    while (start <= word.size()) {
        size_t plus = word.find('+', start);
        std::string name = word.substr(start, plus == std::string::npos ? plus : plus - start);
        bool known = false;
        for (const auto &k : kKeys)
            if (name == k.name) {
                *keys |= k.bit;
                known = true;
            }
        if (!known)
            return false;
        if (plus == std::string::npos)
            break;
        start = plus + 1;
    }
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
    // Numbers from 1 to 65535 pass as they are, which lets user_AppendBoxAnswers write answers
    // without names. Zero cannot be an answer, since it means that the word is none.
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
    // The rest and the tail are cut from the raw text, not joined from the words, so that runs of
    // spaces inside a title or path survive.
    size_t start = text.find_first_not_of(" \t");
    size_t afterVerb = text.find_first_of(" \t", start);
    size_t afterId = afterVerb == std::string::npos ? afterVerb : text.find_first_not_of(" \t", afterVerb);
    afterId = afterId == std::string::npos ? afterId : text.find_first_of(" \t", afterId);
    // Just one separator after the first argument is skipped; further spaces belong to the text.
    // "type 5  x" therefore types a space and then the x.
    if (afterId != std::string::npos && afterId + 1 <= text.size())
        out->rest = text.substr(afterId + 1);
    size_t tailAt = afterVerb == std::string::npos ? afterVerb : text.find_first_not_of(" \t", afterVerb);
    if (tailAt != std::string::npos)
        out->tail = text.substr(tailAt, text.find_last_not_of(" \t") + 1 - tailAt);
    const std::string &v = out->verb;
    size_t n = out->words.size();
    long long id;
    // Shared by the verbs that begin with a control id. Zero is allowed here, unlike for the
    // template id of a dialog line.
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
    if (v == "file")
        return n >= 1 ? "" : "file needs a path, cancel or error";
    if (v == "colour") {
        unsigned rgb;
        return n == 1 && (out->words[0] == "cancel" || ColourWord(out->words[0], &rgb))
                   ? ""
                   : "colour needs RRGGBB (hexadecimal) or cancel";
    }
    if (v == "help" || v == "context") {
        std::string e = needId();
        return !e.empty() ? e : (n == 1 ? "" : v + " takes one control id");
    }
    if (v == "ok" || v == "cancel" || v == "apply" || v == "tab" || v == "enter" || v == "escape")
        return n == 0 ? "" : v + " takes nothing more";
    if (v == "page")
        return n >= 1 ? "" : "page needs a tab's position (from 0) or title";
    if (v == "click" || v == "check" || v == "hover") {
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
        // Three forms are accepted: the id alone for the control or its current line, the id with
        // #N for a line of a list, and the id with a point and held keys for a raw mouse double
        // click.
        long long line;
        if (n == 1 || (n == 2 && out->words[1].size() > 1 && out->words[1][0] == '#' &&
                       Number(out->words[1].substr(1), &line) && line >= 0))
            return "";
        POINT at;
        WPARAM keys;
        if (n == 3 && PointWord(out->words[1], &at) && KeysWord(out->words[2], &keys))
            return "";
        return "dblclick takes a control id and #N, or X,Y and keys (left+right+shift+ctrl+middle)";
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
    // Taken lines count as blank and are not checked again. The first number lets appended text
    // report the position it will have in the whole file.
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
        // Each line parsed here overwrites the caller's Line, so its content means something only
        // when the search returns true.
        std::string why = Parse(lines[i], (int)i + 1, out);
        if (!why.empty()) {
            bad->push_back("line " + std::to_string(i + 1) + ": " + why);
            // A bad line is marked even when the caller only looks without taking; otherwise it
            // would block the script and be reported at every search.
            lines[i] = kTaken + lines[i];
            changed = true;
            continue;
        }
        // The search ends at the first good line whether or not it is wanted. This keeps the
        // script in strict order: a line for a later dialog is not reached past one that still
        // waits.
        if (!wanted(*out))
            break;
        found = true;
        if (take) {
            lines[i] = kTaken + lines[i];
            changed = true;
        }
    }
    // The file is written once, after the search, and only when a mark was added. Marks go in
    // front of a line and no line is removed, so numbers stay the same.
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

// Showings answer a new dialog or box; other verbs act on one that is open. user_RunModal stops
// taking actions at the next showing, which belongs to another window.
bool IsShowing(const Line &l)
{
    return l.verb == "dialog" || l.verb == "box" || l.verb == "file" || l.verb == "colour";
}

const char kHex[] = "0123456789abcdef";

// A log entry is one line of four fields separated by tabs, so control characters must not appear
// raw in its text: a tab becomes "%09". The percent sign is escaped too, which makes Unescape
// exact; UTF-8 bytes pass unchanged.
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

// A percent sign without two hexadecimal digits after it is kept as it stands.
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

// The control of a dialog with that id, also inside child dialogs (pages)
// that show.
HWND FindControl(HWND dialog, int id)
{
    // A direct child wins over one in a page, and the pages are searched in depth. Hidden pages
    // are skipped, so an id used on several pages finds the one on the page that shows.
    if (HWND c = GetDlgItem(dialog, id))
        return c;
    for (HWND c = GetWindow(dialog, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
        UsrWindowPtr w = user_Peek(c);
        if (w && w->dialog && IsWindowVisible(c))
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
    // A control is also out of reach when a window around it is disabled, so the walk climbs
    // through the parents up to and including the first window that is no child.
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
    // Giving the focus can run handlers that destroy the control, hence the lookup afterwards. The
    // edit range 0 to -1 and the combo box's packed 0 and 0xFFFF both mean the whole text.
    SetFocus(c);
    UsrWindowPtr w = user_Peek(c);
    if (w && w->kind == USR_KIND_EDIT)
        SendMessageW(c, EM_SETSEL, 0, -1);
    else if (w && w->kind == USR_KIND_COMBOBOX)
        SendMessageW(c, CB_SETEDITSEL, 0, MAKELONG(0, 0xFFFF));
}

void Click(HWND c, LPARAM at = 0)
{
    SendMessageW(c, WM_LBUTTONDOWN, MK_LBUTTON, at);
    // The button-down may already have closed the dialog, and then no button-up is sent.
    if (user_Peek(c))
        SendMessageW(c, WM_LBUTTONUP, 0, at);
}

// A click on a tab of a sheet's tab control, by position or title.
std::string ChoosePage(HWND dialog, const std::string &which)
{
    HWND tab = GetDlgItem(dialog, PLT_SHEET_TAB_ID);
    UsrWindowPtr w = user_Peek(tab);
    if (!w || w->kind != USR_KIND_TAB)
        return "the dialog is no property sheet";
    int count = (int)SendMessageW(tab, TCM_GETITEMCOUNT, 0, 0), index = -1;
    long long n;
    // A number is tried as a position first and as a title only if it is out of range: with three
    // tabs, "page 2" opens the third, while "page 7" looks for a tab titled 7.
    if (Number(which, &n))
        index = n >= 0 && n < count ? (int)n : -1;
    for (int i = 0; i < count && index < 0; ++i) {
        WCHAR text[256] = {};
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = text;
        item.cchTextMax = 256;
        SendMessageW(tab, TCM_GETITEMW, (WPARAM)i, (LPARAM)&item);
        std::u16string title;
        // Ampersands, which mark the access key in a title, are dropped, so that a tab titled
        // "&General" is found as "General".
        for (const WCHAR *p = text; *p; ++p)
            if (*p != u'&')
                title += *p;
        if (user_SameText(title, plt_FromUtf8(which)))
            index = i;
    }
    if (index < 0)
        return "the sheet has no page " + which;
    std::string why = Unusable(tab, PLT_SHEET_TAB_ID);
    if (!why.empty())
        return why;
    // The page is changed by a click on the middle of its tab, so that the sheet goes through its
    // own handling of a page change and can react as it would to a user.
    RECT r{};
    SendMessageW(tab, TCM_GETITEMRECT, (WPARAM)index, (LPARAM)&r);
    Click(tab, MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    return "";
}

// The mouse resting on a control: the tooltip that has a tool there shows
// its tip, which the desktop log keeps ("tip", the control's id, its text).
std::string Hover(HWND c, int id)
{
    // The tooltip handles are collected under the lock and messaged only after it is released,
    // because the messages run window procedures. Each handle is looked up again before use, as a
    // tooltip may be gone by then.
    std::vector<HWND> tips;
    {
        UsrLock hold = user_Lock();
        for (const auto &entry : user_Shared().windows)
            if (entry.second->kind == USR_KIND_TOOLTIP && !entry.second->destroyed)
                tips.push_back(user_Handle(entry.second));
    }
    RECT r{};
    GetClientRect(c, &r);
    // A tool may be registered on the control or on a window around it, so each level up to the
    // top-level window is tried, with the control's centre mapped into that window's coordinates.
    for (HWND at = c; at; at = (GetWindowLongPtrW(at, GWL_STYLE) & WS_CHILD) ? GetParent(at) : nullptr) {
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        MapWindowPoints(c, at, &p, 1);
        for (HWND tip : tips) {
            TTHITTESTINFOW hit{};
            hit.hwnd = at;
            hit.pt = p;
            hit.ti.cbSize = TTTOOLINFOW_V2_SIZE;
            if (!user_Peek(tip) || !SendMessageW(tip, TTM_HITTESTW, 0, (LPARAM)&hit))
                continue;
            MSG m{};
            m.hwnd = at;
            m.message = WM_MOUSEMOVE;
            m.lParam = MAKELPARAM(p.x, p.y);
            // The hit test only says that a tool is there. The relayed mouse move is what lets the
            // tooltip make it the current tool, whose text is then asked for.
            SendMessageW(tip, TTM_RELAYEVENT, 0, (LPARAM)&m);
            TTTOOLINFOW ti{};
            ti.cbSize = TTTOOLINFOW_V2_SIZE;
            if (!SendMessageW(tip, TTM_GETCURRENTTOOLW, 0, (LPARAM)&ti))
                continue;
            WCHAR text[1024] = {};
            ti.lpszText = text;
            SendMessageW(tip, TTM_GETTEXTW, 1024, (LPARAM)&ti);
            user_LogEvent("tip", id, 0, plt_ToUtf8(text));
            return "";
        }
    }
    return "control " + std::to_string(id) + " shows no tip";
}

// A double click at a point of a control's window with keys held, as the
// mouse sends it: down, up, double click, up. A hidden or disabled control
// takes no mouse input, so the window under it (its parent) gets the click in
// its own client coordinates.
std::string DoubleClickAt(HWND c, POINT at, WPARAM keys)
{
    RECT r;
    GetWindowRect(c, &r);
    // The point counts from the control's window corner and goes through screen coordinates
    // because the target may be another window. For a control at 100,200 the point 5,6 is 105,206
    // on the screen; a parent whose client area starts at 90,180 gets 15,26.
    POINT screen = {r.left + at.x, r.top + at.y};
    HWND target = c;
    while (target && (GetWindowLongPtrW(target, GWL_STYLE) & WS_CHILD) &&
           (!IsWindowVisible(target) || !IsWindowEnabled(target)))
        target = GetParent(target);
    if (!target || !IsWindowVisible(target) || !IsWindowEnabled(target))
        return "no window under control " + std::to_string(GetDlgCtrlID(c)) + " takes the click";
    POINT client = screen;
    ScreenToClient(target, &client);
    LPARAM where = MAKELPARAM(client.x, client.y);
    const UINT kOrder[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP};
    for (UINT msg : kOrder) {
        // A handler may destroy the window on any of the four messages, and the remaining ones are
        // then dropped.
        if (!user_Peek(target))
            break;
        // The left button is down but in the button-up messages.
        WPARAM held = msg == WM_LBUTTONUP ? keys & ~(WPARAM)MK_LBUTTON : keys | MK_LBUTTON;
        SendMessageW(target, msg, held, where);
    }
    return "";
}

// Takes one action on a dialog; "" when taken, else why it could not be.
std::string Act(HWND dialog, const Line &l)
{
    const std::string &v = l.verb;
    long long idv = 0;
    // For verbs whose first word is not a control id, such as page or key, the id has no meaning
    // and their branches do not use it.
    if (!l.words.empty())
        Number(l.words[0], &idv);
    int id = (int)idv;
    if (v == "ok" || v == "cancel") {
        id = v == "ok" ? IDOK : IDCANCEL;
        // The real button is clicked, so a hidden or disabled one makes the action fail. The
        // escape and enter verbs send WM_COMMAND to the dialog instead.
        HWND c = FindControl(dialog, id);
        std::string why = Unusable(c, id);
        if (!why.empty())
            return why;
        Click(c);
        return "";
    }
    if (v == "apply") {
        HWND c = GetDlgItem(dialog, PLT_SHEET_APPLY_ID);
        if (!c)
            return "the dialog has no Apply button";
        std::string why = Unusable(c, PLT_SHEET_APPLY_ID);
        // Only the last word of the reason is kept: "control 5 is disabled" becomes "the Apply
        // button is disabled".
        if (!why.empty())
            return "the Apply button is " + why.substr(why.rfind(' ') + 1);
        Click(c);
        return "";
    }
    if (v == "page") {
        std::string which;
        for (const std::string &word : l.words)
            which += (which.empty() ? "" : " ") + word;
        return ChoosePage(dialog, which);
    }
    if (v == "escape") {
        // The command goes out even when the dialog has no Cancel button; the control handle is
        // then null.
        SendMessageW(dialog, WM_COMMAND, MAKELONG(IDCANCEL, BN_CLICKED), (LPARAM)GetDlgItem(dialog, IDCANCEL));
        return "";
    }
    if (v == "enter") {
        LRESULT def = SendMessageW(dialog, DM_GETDEFID, 0, 0);
        // The high word tells whether the dialog names a default button in the low word; without
        // one, Enter stands for IDOK.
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
        // As the control sends it: to its parent, which is a page of a property sheet.
        HWND control = FindControl(dialog, id);
        // When no such control is found, the command still goes to the dialog itself with a null
        // control handle. Neither visibility nor the enabled state is checked for this verb.
        HWND parent = control ? GetParent(control) : nullptr;
        SendMessageW(parent ? parent : dialog, WM_COMMAND, MAKELONG(id, (WORD)code), (LPARAM)control);
        return "";
    }
    if (v == "picture")
        return user_TakePicture(dialog, l.words[0]);
    if (v == "key") {
        // Keys go to the window that has the focus, not to a named control, so a script usually
        // needs a tab, click or type line first.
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
            // Up and left step back, down and right step forward. Space, back and delete end as -1
            // and are refused.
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
                // CB_SETCURSEL does not notify the parent, so the change a user would cause has to
                // be announced here.
                user_NotifyParent(w, CBN_SELCHANGE);
            }
            return "";
        }
        // These two keys also produce a character, which has to be sent separately because no
        // message loop translates the key. A button, for instance, clicks on the WM_CHAR.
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
    POINT at;
    WPARAM keys;
    // The form with a point is handled before the usability check below, since a hidden or
    // disabled control passes such a click to its parent.
    if (v == "dblclick" && l.words.size() == 3 && PointWord(l.words[1], &at) && KeysWord(l.words[2], &keys)) {
        if (!c)
            return "there is no control " + std::to_string(id);
        return DoubleClickAt(c, at, keys);
    }
    if (v == "context" || v == "help") {
        // Help and right clicks reach disabled controls too, but not hidden ones.
        if (!c)
            return "there is no control " + std::to_string(id);
        if (!IsWindowVisible(c))
            return "control " + std::to_string(id) + " is hidden";
        RECT r;
        GetWindowRect(c, &r);
        POINT centre = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        // The message goes to the dialog that holds the control, which for a control on a sheet's
        // page is the page and not the sheet.
        HWND owner = user_Handle(user_DialogOf(user_Peek(c)));
        if (v == "context") {
            // A disabled control takes no mouse input: the click is its dialog's.
            HWND clicked = IsWindowEnabled(c) ? c : owner;
            SendMessageW(owner, WM_CONTEXTMENU, (WPARAM)clicked, MAKELPARAM(centre.x, centre.y));
            return "";
        }
        HELPINFO info{};
        info.cbSize = sizeof(info);
        info.iContextType = HELPINFO_WINDOW;
        info.iCtrlId = id;
        info.hItemHandle = c;
        info.dwContextId = 0;  // no window here carries a context help id
        info.MousePos = centre;
        SendMessageW(owner, WM_HELP, 0, (LPARAM)&info);
        return "";
    }
    // The verbs below need a control that exists, shows and is enabled; those above have their own
    // rules.
    std::string why = Unusable(c, id);
    if (!why.empty())
        return why;
    UsrWindowPtr w = user_Peek(c);
    std::string name = "control " + std::to_string(id);
    if (v == "hover")
        return Hover(c, id);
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
        // Clicking an automatic check box that is already checked would clear it, so this counts
        // as a failed action rather than a click.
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
        // A select line uses the raw rest, so a list text may contain spaces; a double click takes
        // one word. "#2" means the third line, and a text such as "#x" is searched for because it
        // is no number.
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
        // This one range check covers a "#N" past the end as well as a double click without an
        // argument when no line is selected.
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
        // The low two bits of the style hold the combo box type, and the drop-down list type has
        // no edit field to type into.
        if (combo && (w->style & 3) == CBS_DROPDOWNLIST)
            return name + " has no edit part";
        if (w->style & ES_READONLY && !combo)
            return name + " is read-only";
        // The old text is selected first, so the first typed character replaces it. With no text
        // in the line nothing is sent and the old content stays, selected.
        FocusAsTab(c);
        std::u16string text = plt_FromUtf8(l.rest);
        for (char16_t ch : text) {
            // A change notification can make the program close the dialog in the middle of the
            // text, so the control is checked before each character.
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
    // Adding an entry reads the whole log and writes it back, so both steps sit under the lock.
    // Code that already holds the script's lock must release it before logging, as Front does.
    ScriptLock lock;
    std::string log;
    plt_ReadFile(dir + "/desktop.log", log);
    log += kind + "\t" + std::to_string(id) + "\t" + std::to_string(result) + "\t" + Escape(text) + "\n";
    plt_WriteFileAtomic(dir + "/desktop.log", log);
}

INT_PTR user_RunModal(HWND dialog)
{
    UsrWindowPtr w = user_Peek(dialog);
    // A window without dialog data counts as template 0, which no script line can name, because
    // Parse refuses "dialog 0".
    int id = w && w->dialog ? w->dialog->templateId : 0;
    user_LogEvent("dialog", id, 0, "shown");
    user_PumpPosted();
    INT_PTR result = 0;
    Line l;
    // The dialog is answered only when the next line waiting is a dialog line with its template
    // id. A showing meant for another window stays in place.
    bool scripted =
        Front(&l, true, [&](const Line &f) { return f.verb == "dialog" && f.words[0] == std::to_string(id); });
    if (scripted) {
        // Each action's line is taken before it runs, so a dialog or box opened by the action
        // finds its own showing line at the front. The loop ends when the dialog has ended, the
        // script runs out or the next showing comes up.
        while (!user_DialogEnded(dialog, &result)) {
            if (!Front(&l, true, [](const Line &f) { return !IsShowing(f); }))
                break;
            std::string why = Act(dialog, l);
            // A failed action is logged with its line number and the loop goes on with the next
            // line, so one mistake does not leave the remaining actions unread.
            if (!why.empty())
                user_LogEvent("action-failed", id, 0, "line " + std::to_string(l.number) + ": " + why);
            user_PumpPosted();
        }
    }
    // A dialog still open here is logged and cancelled, so that a run without a fitting script
    // does not wait for input. If the dialog does not end even then, the caller gets IDCANCEL.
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

bool user_TakeShowing(const std::string &verb, std::string *answer, int *line)
{
    Line l;
    // The verb must be on the next line waiting, else nothing is taken and the answer stays
    // unchanged. The answer is the trimmed text after the verb, so a path keeps its inner spaces.
    if (!Front(&l, true, [&](const Line &f) { return f.verb == verb; }))
        return false;
    *answer = l.tail;
    if (line)
        *line = l.number;
    return true;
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
    // Lines come without leading blanks, so the prefix can be compared directly. Box lines
    // anywhere in the script count, not only those at the front.
    for (const std::string &line : plt_PendingScriptLines())
        n += line.compare(0, 4, "box ") == 0 || line == "box";
    return n;
}

void user_AppendBoxAnswers(const std::vector<int> &answers)
{
    std::string text;
    // The answers are written as numbers. One outside 1 to 65535 makes the check refuse the whole
    // text, and then none of them is added.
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
        // Box lines are marked as taken rather than removed, which keeps the line numbers. Lines
        // that do not parse are left for Front to report.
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

namespace {

// Replaces the script at path after checking it.
bool WriteScript(const std::string &path, const std::string &text, std::string *reason)
{
    // The whole text is checked before anything is written, so a bad script leaves the old one in
    // place. Without a root the result is false although the reason is empty.
    std::string why = Check(text, 1);
    if (reason)
        *reason = why;
    if (!why.empty() || path.empty())
        return false;
    ScriptLock lock;
    return plt_WriteFileAtomic(path, text.empty() || text.back() == '\n' ? text : text + "\n");
}

} // namespace

bool plt_SetDesktopScript(const std::string &text, std::string *reason)
{
    return WriteScript(ScriptPath(), text, reason);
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

bool plt_SetThreadDesktopScript(const std::string &text, std::string *reason)
{
    return WriteScript(ThreadScriptPath(), text, reason);
}

void plt_EndThreadDesktopScript()
{
    // The path is built from the calling thread's id, so this has to run on the thread that set
    // the script.
    std::string own = ThreadScriptPath();
    if (!own.empty()) {
        ScriptLock lock;
        std::remove(own.c_str());
    }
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
        // Text is escaped when logged, so a good entry splits into exactly four parts; other lines
        // are passed over.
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
    // Keeps the entries that tell of a script or template that did not fit; ordinary ones such as
    // "dialog", "tip" and "call" are left out.
    for (const PltDesktopEvent &e : plt_DesktopLog())
        if (e.kind == "unscripted" || e.kind == "action-failed" || e.kind == "bad-line" || e.kind == "bad-template")
            trouble.push_back(e);
    return trouble;
}

bool plt_Act(HWND dialog, const std::string &action, std::string *reason)
{
    Line l;
    std::string why = Parse(action, 1, &l);
    // Runs one action directly, without the script file. A showing has no meaning here because the
    // dialog is already open.
    if (why.empty() && IsShowing(l))
        why = "'" + l.verb + "' is a showing, not an action";
    UsrWindowPtr w = user_Peek(dialog);
    if (why.empty() && (!w || !w->dialog))
        why = "the window is no open dialog";
    if (why.empty())
        why = Act(dialog, l);
    // Posted messages are handled before returning, after a failure too, so the caller sees the
    // dialog with the action's effects settled.
    user_PumpPosted();
    if (reason)
        *reason = why;
    return why.empty();
}
