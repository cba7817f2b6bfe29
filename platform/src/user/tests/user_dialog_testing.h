// What the user-interface tests share: a dialog procedure that records what
// reaches it as readable lines and closes on IDOK and IDCANCEL, and a sample
// template of every control kind.
#pragma once

#include "windows.h"

#include "commctrl.h"
#include "desktop_testing.h"
#include "plt/desktop.h"

#include <functional>
#include <string>
#include <vector>

namespace brtest {

// Lines like "init", "command 1001 0x300", "notify 7 -722", "vscroll 4 3", "key 40 0".
inline std::vector<std::string> &DialogLog()
{
    static std::vector<std::string> log;
    return log;
}

// What a test adds to the recording procedure: called first; answering true
// makes the procedure answer result for the message.
inline std::function<bool(HWND, UINT, WPARAM, LPARAM, INT_PTR *)> &DialogHook()
{
    static std::function<bool(HWND, UINT, WPARAM, LPARAM, INT_PTR *)> hook;
    return hook;
}

inline std::string Hex(unsigned v)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", v);
    return text;
}

inline INT_PTR CALLBACK RecordingDialog(HWND dlg, UINT msg, WPARAM wParam, LPARAM lParam)
{
    INT_PTR result = 0;
    if (DialogHook() && DialogHook()(dlg, msg, wParam, lParam, &result))
        return result;
    std::vector<std::string> &log = DialogLog();
    switch (msg) {
    case WM_SETFONT: log.push_back("setfont"); return FALSE;
    case WM_INITDIALOG: log.push_back("init"); return TRUE;
    case WM_COMMAND:
        log.push_back("command " + std::to_string(LOWORD(wParam)) + " " + Hex(HIWORD(wParam)));
        if ((LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) && HIWORD(wParam) == BN_CLICKED)
            EndDialog(dlg, LOWORD(wParam));
        return TRUE;
    case WM_NOTIFY: {
        const NMHDR *h = (const NMHDR *)lParam;
        log.push_back("notify " + std::to_string(h->idFrom) + " " + std::to_string((int)h->code));
        return FALSE;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        log.push_back(std::string(msg == WM_HSCROLL ? "hscroll " : "vscroll ") + std::to_string(LOWORD(wParam)) + " " +
                      std::to_string((short)HIWORD(wParam)));
        return TRUE;
    case WM_VKEYTOITEM:
        log.push_back("key " + std::to_string(LOWORD(wParam)) + " " + std::to_string(HIWORD(wParam)));
        return -1;
    }
    return FALSE;
}

// The commands of the log from one control id, as their notification codes.
inline std::vector<unsigned> CodesOf(int id)
{
    std::vector<unsigned> codes;
    std::string head = "command " + std::to_string(id) + " ";
    for (const std::string &line : DialogLog())
        if (line.compare(0, head.size(), head) == 0)
            codes.push_back((unsigned)std::stoul(line.substr(head.size()), nullptr, 16));
    return codes;
}

inline PltDialogControl Control(const char16_t *cls, WORD id, DWORD style, short x, short y, short cx, short cy,
                                const char16_t *text = u"")
{
    PltDialogControl c;
    c.cls = cls;
    c.id = id;
    c.style = style | WS_CHILD | WS_VISIBLE;
    c.x = x;
    c.y = y;
    c.cx = cx;
    c.cy = cy;
    c.text = text;
    return c;
}

// Ids of the sample dialog's controls.
enum SampleIds {
    ID_NAME = 1001,     // edit, tab stop, a group's start
    ID_SECRET = 1002,   // password edit, tab stop
    ID_CHECK = 1003,    // automatic check box, tab stop
    ID_RADIO_A = 1004,  // automatic radio buttons, a group of three
    ID_RADIO_B = 1005,
    ID_RADIO_C = 1006,
    ID_LIST = 1007,    // list box with LBS_NOTIFY
    ID_COMBO = 1008,   // drop-down list combo box
    ID_SPIN = 1009,    // up-down control, its buddy ID_NUMBER
    ID_NUMBER = 1010,  // the up-down's buddy edit
    ID_SLIDER = 1011,  // trackbar
    ID_MORE = 1012,    // push button
    ID_LABEL = 1013,   // static text
};

// A dialog of every built-in control kind in MS Shell Dlg 8 with OK (the
// default button) and Cancel.
inline PltDialogLayout SampleDialog()
{
    PltDialogLayout d;
    d.style = DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU;
    d.cx = 240;
    d.cy = 180;
    d.caption = u"Sample";
    d.face = u"MS Shell Dlg";
    d.pointSize = 8;
    d.controls = {
        Control(u"Static", ID_LABEL, SS_LEFT, 7, 7, 60, 8, u"&Name:"),
        Control(u"Edit", ID_NAME, ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP | WS_GROUP, 70, 7, 100, 12),
        Control(u"Edit", ID_SECRET, ES_PASSWORD | WS_BORDER | WS_TABSTOP, 70, 22, 100, 12),
        Control(u"Button", ID_CHECK, BS_AUTOCHECKBOX | WS_TABSTOP, 7, 40, 80, 10, u"Check"),
        Control(u"Button", ID_RADIO_A, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 7, 55, 60, 10, u"A"),
        Control(u"Button", ID_RADIO_B, BS_AUTORADIOBUTTON, 7, 65, 60, 10, u"B"),
        Control(u"Button", ID_RADIO_C, BS_AUTORADIOBUTTON, 7, 75, 60, 10, u"C"),
        Control(u"ListBox", ID_LIST, LBS_NOTIFY | WS_BORDER | WS_TABSTOP | WS_GROUP, 100, 40, 60, 40),
        Control(u"ComboBox", ID_COMBO, CBS_DROPDOWNLIST | WS_TABSTOP, 170, 40, 60, 60),
        Control(u"Edit", ID_NUMBER, ES_NUMBER | WS_BORDER | WS_TABSTOP, 7, 95, 30, 12),
        Control(UPDOWN_CLASSW, ID_SPIN, UDS_SETBUDDYINT | UDS_AUTOBUDDY | UDS_ALIGNRIGHT, 37, 95, 10, 12),
        Control(TRACKBAR_CLASSW, ID_SLIDER, TBS_HORZ | WS_TABSTOP, 60, 95, 100, 15),
        Control(u"Button", ID_MORE, BS_PUSHBUTTON | WS_TABSTOP, 7, 160, 50, 14, u"More..."),
        Control(u"Button", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 130, 160, 50, 14, u"OK"),
        Control(u"Button", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 185, 160, 50, 14, u"Cancel"),
    };
    return d;
}

// A test of the sample dialog, template 100 of a loaded module, shown with the
// recording procedure.
class SampleDialogFixture : public DesktopFixture {
protected:
    void SetUp() override
    {
        DesktopFixture::SetUp();
        DialogLog().clear();
        DialogHook() = nullptr;
        module_ = LoadDialogs({{100, plt_WriteDialogTemplate(SampleDialog())}});
    }
    void TearDown() override
    {
        DialogHook() = nullptr;
        DesktopFixture::TearDown();
    }
    INT_PTR Show()
    {
        return DialogBoxParamW(module_, MAKEINTRESOURCEW(100), Owner(), RecordingDialog, 0);
    }
    HINSTANCE module_ = nullptr;
};

}  // namespace brtest
