// The "dialog" statement of brennarc: a block of lines that describes one
// dialog template, compiled into Windows' DLGTEMPLATE layout.
#include "brc_dialog.h"

#include "commctrl.h"
#include "plt/text.h"

#include <cstdlib>
#include <sstream>

namespace {

// Makes a table row from one style: #name keeps the spelling as text, while the second use expands
// to the Windows value, so the two cannot drift apart.
#define STYLE(name)                                                                                                    \
    {                                                                                                                  \
#name, (DWORD)(name)                                                                                           \
    }
// One table serves window, extended and control styles alike. A name only stands for its bits:
// BS_DEFPUSHBUTTON, ES_CENTER and SS_CENTER are all 1, and nothing checks that a name suits the
// control's class or the style word it appears in.
const struct {
    const char *name;
    DWORD value;
} kStyles[] = {
    STYLE(WS_POPUP),
    STYLE(WS_CHILD),
    STYLE(WS_VISIBLE),
    STYLE(WS_DISABLED),
    STYLE(WS_CLIPSIBLINGS),
    STYLE(WS_CLIPCHILDREN),
    STYLE(WS_CAPTION),
    STYLE(WS_BORDER),
    STYLE(WS_DLGFRAME),
    STYLE(WS_VSCROLL),
    STYLE(WS_HSCROLL),
    STYLE(WS_SYSMENU),
    STYLE(WS_THICKFRAME),
    STYLE(WS_GROUP),
    STYLE(WS_TABSTOP),
    STYLE(WS_EX_CLIENTEDGE),
    STYLE(WS_EX_STATICEDGE),
    STYLE(WS_EX_CONTROLPARENT),
    STYLE(WS_EX_CONTEXTHELP),
    STYLE(WS_EX_LAYOUTRTL),
    STYLE(WS_EX_NOINHERITLAYOUT),
    STYLE(WS_EX_TRANSPARENT),
    STYLE(DS_ABSALIGN),
    STYLE(DS_3DLOOK),
    STYLE(DS_FIXEDSYS),
    STYLE(DS_NOFAILCREATE),
    STYLE(DS_SETFONT),
    STYLE(DS_MODALFRAME),
    STYLE(DS_SETFOREGROUND),
    STYLE(DS_CONTROL),
    STYLE(DS_CENTER),
    STYLE(DS_CONTEXTHELP),
    STYLE(DS_SHELLFONT),
    STYLE(BS_PUSHBUTTON),
    STYLE(BS_DEFPUSHBUTTON),
    STYLE(BS_CHECKBOX),
    STYLE(BS_AUTOCHECKBOX),
    STYLE(BS_RADIOBUTTON),
    STYLE(BS_3STATE),
    STYLE(BS_AUTO3STATE),
    STYLE(BS_GROUPBOX),
    STYLE(BS_AUTORADIOBUTTON),
    STYLE(BS_OWNERDRAW),
    STYLE(BS_LEFTTEXT),
    STYLE(BS_ICON),
    STYLE(BS_BITMAP),
    STYLE(BS_MULTILINE),
    STYLE(BS_NOTIFY),
    STYLE(ES_LEFT),
    STYLE(ES_CENTER),
    STYLE(ES_RIGHT),
    STYLE(ES_MULTILINE),
    STYLE(ES_UPPERCASE),
    STYLE(ES_LOWERCASE),
    STYLE(ES_PASSWORD),
    STYLE(ES_AUTOVSCROLL),
    STYLE(ES_AUTOHSCROLL),
    STYLE(ES_NOHIDESEL),
    STYLE(ES_READONLY),
    STYLE(ES_WANTRETURN),
    STYLE(ES_NUMBER),
    STYLE(SS_LEFT),
    STYLE(SS_CENTER),
    STYLE(SS_RIGHT),
    STYLE(SS_ICON),
    STYLE(SS_BLACKRECT),
    STYLE(SS_GRAYRECT),
    STYLE(SS_WHITERECT),
    STYLE(SS_BLACKFRAME),
    STYLE(SS_SIMPLE),
    STYLE(SS_LEFTNOWORDWRAP),
    STYLE(SS_OWNERDRAW),
    STYLE(SS_BITMAP),
    STYLE(SS_ETCHEDHORZ),
    STYLE(SS_ETCHEDVERT),
    STYLE(SS_ETCHEDFRAME),
    STYLE(SS_NOPREFIX),
    STYLE(SS_NOTIFY),
    STYLE(SS_CENTERIMAGE),
    STYLE(SS_REALSIZEIMAGE),
    STYLE(SS_SUNKEN),
    STYLE(LBS_NOTIFY),
    STYLE(LBS_SORT),
    STYLE(LBS_NOREDRAW),
    STYLE(LBS_MULTIPLESEL),
    STYLE(LBS_OWNERDRAWFIXED),
    STYLE(LBS_OWNERDRAWVARIABLE),
    STYLE(LBS_HASSTRINGS),
    STYLE(LBS_USETABSTOPS),
    STYLE(LBS_NOINTEGRALHEIGHT),
    STYLE(LBS_WANTKEYBOARDINPUT),
    STYLE(LBS_EXTENDEDSEL),
    STYLE(LBS_DISABLENOSCROLL),
    STYLE(LBS_NOSEL),
    STYLE(CBS_SIMPLE),
    STYLE(CBS_DROPDOWN),
    STYLE(CBS_DROPDOWNLIST),
    STYLE(CBS_OWNERDRAWFIXED),
    STYLE(CBS_OWNERDRAWVARIABLE),
    STYLE(CBS_AUTOHSCROLL),
    STYLE(CBS_SORT),
    STYLE(CBS_HASSTRINGS),
    STYLE(CBS_NOINTEGRALHEIGHT),
    STYLE(CBS_DISABLENOSCROLL),
    STYLE(SBS_HORZ),
    STYLE(SBS_VERT),
    STYLE(TBS_AUTOTICKS),
    STYLE(TBS_VERT),
    STYLE(TBS_HORZ),
    STYLE(TBS_NOTICKS),
    STYLE(UDS_WRAP),
    STYLE(UDS_SETBUDDYINT),
    STYLE(UDS_ALIGNRIGHT),
    STYLE(UDS_ALIGNLEFT),
    STYLE(UDS_AUTOBUDDY),
    STYLE(UDS_ARROWKEYS),
    STYLE(UDS_HORZ),
    STYLE(UDS_NOTHOUSANDS),
};
#undef STYLE

// Styles joined by '|': names of the table or numbers (decimal or 0x...),
// "~NAME" taking a style out.
bool ParseStyles(const std::string &text, DWORD *set, DWORD *cleared, std::string *error)
{
    *set = *cleared = 0;
    std::stringstream in(text);
    std::string part;
    // An empty text has no parts and gives two zero masks, but an empty part between two bars is
    // refused as an unknown style.
    while (std::getline(in, part, '|')) {
        bool off = !part.empty() && part[0] == '~';
        std::string name = off ? part.substr(1) : part;
        DWORD value = 0;
        // A separate flag is needed because zero is a real value in the table, as for SS_LEFT or
        // BS_PUSHBUTTON.
        bool found = false;
        for (const auto &s : kStyles)
            if (name == s.name) {
                value = s.value;
                found = true;
            }
        // Only a part that is not in the table is tried as a number. The character filter keeps
        // out signs, which strtoull would accept, turning -1 into a huge value.
        if (!found && !name.empty() && name.find_first_not_of("0123456789abcdefABCDEFx") == std::string::npos) {
            char *end = nullptr;
            // Base 0 lets the prefix choose: 0x10 is 16 and 10 is 10, but 010 is octal 8.
            unsigned long long v = std::strtoull(name.c_str(), &end, 0);
            // The whole part must be used up, so "1F" without 0x is refused at the F. An
            // overflowing number comes back as the largest 64-bit value and fails the 32-bit
            // limit.
            found = end && *end == 0 && v <= 0xFFFFFFFFull;
            value = (DWORD)v;
        }
        if (!found) {
            *error = "unknown style '" + name + "'";
            return false;
        }
        (off ? *cleared : *set) |= value;
    }
    // The masks stay apart so that the caller applies cleared last: the order of the parts does
    // not matter, and a name both given and taken out ends up out.
    return true;
}

// Reads a decimal number that fits a short, leaving *out alone when it refuses. Six characters are
// just enough for "-32768", and the limit also keeps strtol far from overflow; the range check
// then turns away values such as 40000.
bool Short(const std::string &text, short *out)
{
    if (text.empty() || text.find_first_not_of("-0123456789") != std::string::npos || text.size() > 6)
        return false;
    long v = std::strtol(text.c_str(), nullptr, 10);
    if (v < -32768 || v > 32767)
        return false;
    *out = (short)v;
    return true;
}

// Reads the words of a line, a "..." text as one word (its escapes left to
// the caller's quoted reader).
std::vector<std::string> Words(const std::string &line, std::vector<bool> *quoted)
{
    std::vector<std::string> words;
    quoted->clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        if (i >= line.size())
            break;
        if (line[i] == '"') {
            size_t j = i + 1;
            while (j < line.size() && line[j] != '"') {
                // A backslash takes the next character along, so in "a \"b\" c" the inner quotes
                // do not end the word.
                if (line[j] == '\\' && j + 1 < line.size())
                    ++j;
                ++j;
            }
            // The word keeps its outer quotes for the quote reader. With no closing quote, j stops
            // at the line's end, substr returns what is there, and i passes the end, which
            // finishes the loop.
            words.push_back(line.substr(i, j + 1 - i));
            quoted->push_back(true);
            i = j + 1;
        } else {
            size_t j = i;
            // A bare word ends only at a blank, so a style list joined by '|' must be written
            // without spaces to stay one word.
            while (j < line.size() && line[j] != ' ' && line[j] != '\t')
                ++j;
            words.push_back(line.substr(i, j - i));
            quoted->push_back(false);
            i = j;
        }
    }
    return words;
}

}  // namespace

// Splits the line, picks the statement by its first word and stores the result in d. The line must
// hold at least one word, since w[0] is read at once. A refused line can leave part of itself in
// d: "size 1 2 x 4" fails at x with the first two numbers already stored. A control, by contrast,
// is built aside and added only when all its words are good.
std::string brc_DialogLine(BrcDialog &d, const std::string &line,
                           bool (*quote)(const std::string &, std::u16string *, std::string *))
{
    std::vector<bool> quoted;
    std::vector<std::string> w = Words(line, &quoted);
    std::string error;
    const std::string &key = w[0];
    // Fetches word i as a text. Both a missing word and an unquoted one are refused, and a failure
    // inside quote leaves its reason in error for the caller to return.
    auto text = [&](size_t i, std::u16string *out) {
        if (i >= w.size() || !quoted[i]) {
            error = key + " needs its text in double quotes";
            return false;
        }
        return quote(w[i], out, &error);
    };
    if (key == "caption") {
        if (w.size() != 2)
            return "caption takes one text";
        if (!text(1, &d.layout.caption))
            return error;
    } else if (key == "font") {
        short points;
        // Points must be above zero, so the cast to WORD below keeps the value.
        if (w.size() != 3 || !Short(w[1], &points) || points <= 0)
            return "font takes a point size and a face";
        d.layout.pointSize = (WORD)points;
        if (!text(2, &d.layout.face))
            return error;
    } else if (key == "style" || key == "exstyle") {
        DWORD set, cleared;
        if (w.size() != 2)
            return key + " takes styles joined by |";
        // Each such line replaces the whole mask instead of adding to an earlier one. For example,
        // WS_CAPTION|WS_SYSMENU|~WS_DLGFRAME leaves WS_BORDER|WS_SYSMENU, because WS_CAPTION is
        // made of the border and dialog frame bits.
        if (!ParseStyles(w[1], &set, &cleared, &error))
            return error;
        (key == "style" ? d.layout.style : d.layout.exStyle) = set & ~cleared;
    } else if (key == "size") {
        if (w.size() != 5 || !Short(w[1], &d.layout.x) || !Short(w[2], &d.layout.y) || !Short(w[3], &d.layout.cx) ||
            !Short(w[4], &d.layout.cy))
            return "size takes x y width height in dialog units";
    } else if (key == "control") {
        // control CLASS ID "TEXT"|#ICON X Y CX CY [STYLES [EXSTYLES]]
        PltDialogControl c;
        // Eight words are the keyword, class, id, text and four numbers; the two style words are
        // optional, which makes ten at most.
        if (w.size() < 8 || w.size() > 10)
            return "control takes a class, an id, a text, x y width height and styles";
        c.cls = plt_FromUtf8(w[1]);
        short id = -1;
        if (!Short(w[2], &id) && !(w[2] == "-1"))
            return "bad control id '" + w[2] + "'";
        // The id wraps into 16 bits: -1, the usual id of static controls, becomes 0xFFFF. An id
        // above 32767 has to be written as its negative, 40000 as -25536.
        c.id = (WORD)id;
        // The quotes decide the meaning: "#5" in quotes is a caption reading #5, while a bare #5
        // is resource 5.
        if (quoted[3]) {
            if (!text(3, &c.text))
                return error;
        } else {
            short icon;
            if (w[3].size() < 2 || w[3][0] != '#' || !Short(w[3].substr(1), &icon) || icon <= 0)
                return "a control's text is a quoted text or #ID";
            c.textId = (WORD)icon;
        }
        if (!Short(w[4], &c.x) || !Short(w[5], &c.y) || !Short(w[6], &c.cx) || !Short(w[7], &c.cy))
            return "bad rectangle of control " + w[2];
        DWORD set = 0, cleared = 0;
        if (w.size() > 8 && !ParseStyles(w[8], &set, &cleared, &error))
            return error;
        // The defaults are joined in before the clearing, so ~WS_VISIBLE can remove one of them:
        // WS_TABSTOP|~WS_VISIBLE gives WS_CHILD|WS_TABSTOP. With no style word both masks are
        // still zero and the plain defaults remain.
        c.style = ((WS_CHILD | WS_VISIBLE) | set) & ~cleared;
        if (w.size() > 9) {
            // ParseStyles resets both masks first, so no bits of the style word leak into the
            // extended style, which has no defaults of its own.
            if (!ParseStyles(w[9], &set, &cleared, &error))
                return error;
            c.exStyle = set & ~cleared;
        }
        d.layout.controls.push_back(c);
        // DLGTEMPLATE counts its controls in a WORD, so 65535 is the most a template can hold.
        if (d.layout.controls.size() > 0xFFFF)
            return "too many controls";
    } else {
        return "unknown dialog line '" + key + "' (caption, font, style, exstyle, size, control or end)";
    }
    return "";
}
