// The common dialogs of comdlg32: open and save file names and the colour
// choice, answered by the desktop script's "file" and "colour" lines as a user
// would answer them, each recorded as it was opened (plt_DesktopCalls).
#include "commdlg.h"
#include "windows.h"

#include "plt/desktop.h"
#include "plt/text.h"
#include "user/user_internal.h"

#include <cstdio>
#include <cstring>

namespace {

// CommDlgExtendedError's answer: the calling thread's last common dialog.
thread_local DWORD t_extendedError = 0;

BOOL Fail(DWORD error)
{
    t_extendedError = error;
    return FALSE;
}

std::string ColourText(COLORREF c)
{
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", GetRValue(c), GetGValue(c), GetBValue(c));
    return text;
}

// A double-null list of description and pattern pairs, joined by '|'.
std::string FilterText(LPCWSTR filter)
{
    std::string text;
    for (size_t n = 0; filter && *filter && n < 256; ++n) {
        size_t len = std::char_traits<char16_t>::length(filter);
        text += (text.empty() ? "" : "|") + plt_ToUtf8(filter);
        filter += len + 1;
    }
    return text;
}

bool Absolute(const std::u16string &p)
{
    return (p.size() >= 3 && p[1] == u':' && p[2] == u'\\') || (p.size() >= 2 && p[0] == u'\\' && p[1] == u'\\');
}

// Where the name part of a path starts.
size_t NameStart(const std::u16string &p)
{
    size_t slash = p.find_last_of(u"\\/");
    return slash == std::u16string::npos ? (p.size() >= 2 && p[1] == u':' ? 2 : 0) : slash + 1;
}

// What the user's chosen text means as a path: a bare name is in the folder
// the dialog opened in, and a name without an extension takes the default one.
std::u16string ChosenPath(const OPENFILENAMEW *ofn, const std::string &typed)
{
    std::u16string path = plt_FromUtf8(typed);
    if (!Absolute(path)) {
        std::u16string dir;
        if (ofn->lpstrInitialDir && *ofn->lpstrInitialDir) {
            dir = ofn->lpstrInitialDir;
        } else {
            WCHAR cwd[MAX_PATH] = {};
            if (GetCurrentDirectoryW(MAX_PATH, cwd))
                dir = cwd;
        }
        if (!dir.empty() && dir.back() != u'\\')
            dir += u'\\';
        path = dir + path;
    }
    if (ofn->lpstrDefExt && *ofn->lpstrDefExt && path.find(u'.', NameStart(path)) == std::u16string::npos)
        path += std::u16string(u".") + ofn->lpstrDefExt;
    return path;
}

// Why a user could not choose the path in this dialog ("" when they can): the
// dialog itself refuses missing files and folders its flags require.
std::string Refusal(const OPENFILENAMEW *ofn, const std::u16string &path)
{
    std::u16string dir = path.substr(0, NameStart(path));
    if ((ofn->Flags & (OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST)) && dir.size() > 3) {
        DWORD a = GetFileAttributesW(dir.substr(0, dir.size() - 1).c_str());
        if (a == INVALID_FILE_ATTRIBUTES || !(a & FILE_ATTRIBUTE_DIRECTORY))
            return "the folder of " + plt_ToUtf8(path) + " does not exist";
    }
    if (ofn->Flags & OFN_FILEMUSTEXIST) {
        DWORD a = GetFileAttributesW(path.c_str());
        if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY))
            return plt_ToUtf8(path) + " does not exist";
    }
    return "";
}

// Copies a chosen path into the caller's buffers as Windows does; false with
// FNERR_BUFFERTOOSMALL (the size needed, in characters, in the first WORD).
bool Deliver(OPENFILENAMEW *ofn, const std::u16string &path)
{
    if (path.size() + 1 > ofn->nMaxFile) {
        if (ofn->nMaxFile >= 1)
            ofn->lpstrFile[0] = (WCHAR)(path.size() + 1 > 0xFFFF ? 0xFFFF : path.size() + 1);
        t_extendedError = FNERR_BUFFERTOOSMALL;
        return false;
    }
    std::memcpy(ofn->lpstrFile, path.c_str(), (path.size() + 1) * sizeof(WCHAR));
    size_t name = NameStart(path);
    size_t dot = path.find_last_of(u'.');
    ofn->nFileOffset = (WORD)name;
    // After the dot; a name ending in a dot gives 0, one without any its end.
    ofn->nFileExtension = dot == std::u16string::npos || dot < name ? (WORD)path.size()
                          : dot + 1 == path.size()                  ? 0
                                                                    : (WORD)(dot + 1);
    if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > path.size() - name) {
        std::u16string title = path.substr(name);
        std::memcpy(ofn->lpstrFileTitle, title.c_str(), (title.size() + 1) * sizeof(WCHAR));
    }
    // Without OFN_NOCHANGEDIR the dialog leaves the chosen folder current.
    if (!(ofn->Flags & OFN_NOCHANGEDIR) && name > 0) {
        std::u16string dir = path.substr(0, name);
        if (dir.size() > 3)
            dir.pop_back();
        SetCurrentDirectoryW(dir.c_str());
    }
    return true;
}

// Records a showing with its answer and extended error; answers ok.
BOOL Record(PltDesktopCall &call, const std::string &answer, BOOL ok)
{
    call.fields["answer"] = answer;
    call.fields["error"] = plt_HexField(t_extendedError);
    call.result = ok;
    plt_RecordDesktopCall(call);
    return ok;
}

// What the user answers a showing of a dialog of that script verb: the
// script's text, "cancel" (also for an unscripted showing, logged) or "error"
// (an injected failure, its error then the extended error).
std::string TakeAnswer(const char *verb, const std::string &what, int *line)
{
    std::string answer;
    if (user_TakeFailure(PLT_USER_COMMON_DIALOG)) {
        t_extendedError = GetLastError();
        return "error";
    }
    if (!user_TakeShowing(verb, &answer, line)) {
        user_LogEvent("unscripted", 0, IDCANCEL, "no script line answers " + what);
        return "cancel";
    }
    return answer;
}

BOOL RunFileDialog(LPOPENFILENAMEW ofn, const char *kind)
{
    t_extendedError = 0;
    if (!ofn || ofn->lStructSize != sizeof(OPENFILENAMEW))
        return Fail(CDERR_STRUCTSIZE);
    if (!ofn->lpstrFile || ofn->nMaxFile == 0)
        return Fail(CDERR_INITIALIZATION);
    PltDesktopCall call;
    call.kind = kind;
    call.fields["owner"] = plt_HexField((uintptr_t)ofn->hwndOwner);
    call.fields["instance"] = plt_HexField((uintptr_t)ofn->hInstance);
    call.fields["flags"] = plt_HexField(ofn->Flags);
    call.fields["filter"] = FilterText(ofn->lpstrFilter);
    call.fields["filterIndex"] = std::to_string(ofn->nFilterIndex);
    size_t initial = 0;
    while (initial < ofn->nMaxFile && ofn->lpstrFile[initial])
        ++initial;
    call.fields["file"] = plt_ToUtf8(ofn->lpstrFile, (int)initial);
    call.fields["maxFile"] = std::to_string(ofn->nMaxFile);
    call.fields["initialDir"] = plt_TextField(ofn->lpstrInitialDir);
    call.fields["title"] = plt_TextField(ofn->lpstrTitle);
    call.fields["defExt"] = plt_TextField(ofn->lpstrDefExt);
    int line = 0;
    BOOL ok = FALSE;
    std::string what = std::string("the ") + kind + " file dialog";
    std::string answer = TakeAnswer("file", what, &line);
    if (answer == "error") {
        if (!t_extendedError)
            t_extendedError = CDERR_DIALOGFAILURE;
    } else if (answer != "cancel") {
        std::u16string path = ChosenPath(ofn, answer);
        std::string why = Refusal(ofn, path);
        if (!why.empty()) {
            // The dialog would warn and stay open; the user then gives up.
            user_LogEvent("action-failed", 0, 0, "line " + std::to_string(line) + ": " + what + " refuses: " + why);
            answer = "cancel";
        } else if (!Deliver(ofn, path)) {
            answer = "error";
        } else {
            answer = plt_ToUtf8(path);
            ok = TRUE;
        }
    }
    return Record(call, answer, ok);
}

} // namespace

BOOL WINAPI GetOpenFileNameW(LPOPENFILENAMEW ofn)
{
    return RunFileDialog(ofn, "open");
}

BOOL WINAPI GetSaveFileNameW(LPOPENFILENAMEW ofn)
{
    return RunFileDialog(ofn, "save");
}

BOOL WINAPI ChooseColorW(LPCHOOSECOLORW cc)
{
    t_extendedError = 0;
    if (!cc || cc->lStructSize != sizeof(CHOOSECOLORW))
        return Fail(CDERR_STRUCTSIZE);
    if (!cc->lpCustColors)
        return Fail(CDERR_INITIALIZATION);
    PltDesktopCall call;
    call.kind = "colour";
    call.fields["owner"] = plt_HexField((uintptr_t)cc->hwndOwner);
    call.fields["flags"] = plt_HexField(cc->Flags);
    call.fields["initial"] = cc->Flags & CC_RGBINIT ? ColourText(cc->rgbResult) : "";
    std::string custom;
    for (int i = 0; i < 16; ++i)
        custom += (i ? " " : "") + ColourText(cc->lpCustColors[i]);
    call.fields["custom"] = custom;
    int line = 0;
    BOOL ok = FALSE;
    std::string answer = TakeAnswer("colour", "the colour dialog", &line);
    if (answer != "error" && answer != "cancel") {
        unsigned v = (unsigned)std::strtoul(answer.c_str(), nullptr, 16);
        cc->rgbResult = RGB(v >> 16, (v >> 8) & 0xFF, v & 0xFF);
        ok = TRUE;
    }
    return Record(call, answer, ok);
}

DWORD WINAPI CommDlgExtendedError()
{
    return t_extendedError;
}
