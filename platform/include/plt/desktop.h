// Control and test interface of the desktop: the script that answers each
// showing of a dialog or message box as a user would, the record of showings,
// actions taken directly on an open dialog, and injected failures.
//
// The script lives in the system root (<root>/user/script), so that every
// module's copy and every process of the root shares it, and it is the one text
// form of every scripted answer (the message-box answers of plt/user.h are its
// "box" lines). One statement a line, '#' starts a comment; the showings take
// the lines in turn (a line taken is kept behind "#-"):
//   dialog ID          a dialog made from template ID shows (a property sheet
//                      as its first page's template); the actions that
//                      follow act on it until it ends
//   box ok|cancel|yes|no|abort|retry|ignore|tryagain|continue|N
//                      the next message box answers that button
//   file PATH|cancel|error
//                      the next open or save file dialog chooses PATH (the
//                      rest of the line), is cancelled, or fails
//                      (CDERR_DIALOGFAILURE)
//   colour RRGGBB|cancel
//                      the next colour dialog chooses that colour (hexadecimal
//                      red, green, blue) or is cancelled
// Actions on the dialog that is showing (IDs are control ids, decimal):
//   click ID           a mouse click on a button (or a static with SS_NOTIFY)
//   check ID           a click on a check box or radio button that is not checked
//   select ID TEXT|#N  a user's choice in a list or combo box (by its whole
//                      text, or by position from 0)
//   type ID TEXT       the focus moved to an edit (or a combo box's edit part)
//                      as Tab moves it, selecting its text, then TEXT typed a
//                      keystroke at a time (so it replaces what was there)
//   key NAME           a key on the focused control: up, down, left, right,
//                      home, end, pageup, pagedown, space, back, delete
//   tab                the focus to the next tab stop
//   enter              the default button's command, the focus kept
//   escape             IDCANCEL's command
//   dblclick ID [#N]   a double click on a control (on a list's line N)
//   dblclick ID X,Y KEYS
//                      a double click at X,Y of the control's window with the
//                      keys held (left+right+shift+ctrl+middle, or a number of
//                      MK_ bits); where the control is hidden or disabled the
//                      dialog under it takes the click, in its client coordinates
//   help ID            F1 on a control: WM_HELP with its HELPINFO to its dialog
//   context ID         a right click on a control: WM_CONTEXTMENU to its dialog
//                      (naming the dialog itself where the control is disabled)
//   spin ID up|down    an up-down control's arrow (a scroll bar's, a trackbar's step)
//   drag ID POS        a scroll bar's or trackbar's thumb dragged to POS
//   ok, cancel         a click on IDOK or IDCANCEL (on a property sheet, its
//                      frame's OK or Cancel)
//   apply              a click on a property sheet's Apply button
//   page N|TITLE       a click on a property sheet's tab, by its position
//                      from 0 or its title (without '&'); the page shown may
//                      keep the sheet on it
//   hover ID           the mouse resting on a control: a tooltip with a tool
//                      there shows its tip, logged as "tip" with its text
//   command ID CODE    WM_COMMAND of control ID with notification CODE, as a
//                      control would send it (for dialogs behind hidden buttons)
//   picture FILE       a picture of the showing at that point (plt_PaintWindow
//                      of its top-level window), written to FILE by the picture
//                      writer (plt_SetPictureWriter); it fails without one
// The messages an action posts are delivered after it. An action a user could
// not take (a hidden or disabled control, a read-only edit, a line that is not
// in the list) fails with its reason in the desktop log; the showing goes on
// with the next line. A showing the script does not answer (no line left, or a
// line for another showing) ends as Escape would end it, with IDCANCEL, and is
// logged as unscripted; so does a dialog whose actions end without closing it.
// A bad line is logged with its number and passed over.
#pragma once

#include "win_base.h"

// The controls of a property sheet's frame that scripts and read-backs name:
// its tab control and its Apply button (OK, Cancel and Help are IDOK,
// IDCANCEL and IDHELP).
#define PLT_SHEET_TAB_ID 0x3020
#define PLT_SHEET_APPLY_ID 0x3021

#include <map>
#include <string>
#include <vector>

// Replaces the script (and what was taken of it); false with reason "line N:
// ..." when a line is bad, leaving the script as it was.
bool plt_SetDesktopScript(const std::string &text, std::string *reason = nullptr);
// Adds lines to the end of the script; the same check (numbers counted on
// from the lines already there).
bool plt_AppendDesktopScript(const std::string &text, std::string *reason = nullptr);
// The lines not yet taken.
std::vector<std::string> plt_PendingScriptLines();
// Gives the calling thread a script of its own (<root>/user/script.thread.N):
// until it is ended, every showing and script call of the thread uses it, so
// that two threads each answer their own dialogs. Same check as above.
bool plt_SetThreadDesktopScript(const std::string &text, std::string *reason = nullptr);
// Drops the calling thread's own script; it uses the shared one again.
void plt_EndThreadDesktopScript();
// Checks a script without keeping it; "" when good, else "line N: reason".
std::string plt_CheckDesktopScript(const std::string &text);

// One entry of the desktop log, oldest first: a dialog as it showed ("dialog",
// text "shown") and ended ("dialog", "ended", with its result), every action
// that failed, a tip that showed on "hover" ("tip", the control's id and the
// text), unscripted showings, bad lines and templates.
struct PltDesktopEvent {
    std::string kind;      // "dialog", "tip", "action-failed", "unscripted", "bad-line", "bad-template"
    int id = 0;            // the template id of the dialog (0 for one made from memory)
    long long result = 0;  // what the showing answered
    std::string text;      // the reason, with "line N: " for a script line
};
std::vector<PltDesktopEvent> plt_DesktopLog();
void plt_ClearDesktopLog();
// The log's entries that a test must not leave unnoticed: unscripted showings,
// failed actions, bad lines and bad templates.
std::vector<PltDesktopEvent> plt_DesktopTrouble();

// Takes one action (a line of the forms above, not "dialog" or "box") on an
// open dialog, as the script would, and delivers the messages it posted.
// False with the reason when it cannot be taken.
bool plt_Act(HWND dialog, const std::string &action, std::string *reason = nullptr);
// Delivers the calling thread's posted messages.
void plt_PumpMessages();

// User calls whose failure can be injected.
enum PltUserCall {
    PLT_USER_CREATE_WINDOW,   // CreateWindowExW (and each control of a dialog)
    PLT_USER_REGISTER_CLASS,  // RegisterClassW, RegisterClassExW
    PLT_USER_DIALOG_BOX,      // DialogBoxParamW and the other dialog makers (-1 / null)
    PLT_USER_POST_MESSAGE,    // PostMessageW
    PLT_USER_SET_WINDOW_POS,  // SetWindowPos, MoveWindow
    PLT_USER_CREATE_PAGE,     // CreatePropertySheetPageW (null)
    PLT_USER_PROPERTY_SHEET,  // PropertySheetW (-1, its pages destroyed)
    PLT_USER_COMMON_DIALOG,   // GetOpenFileNameW, GetSaveFileNameW, ChooseColorW:
                              // FALSE, CommDlgExtendedError answering the error
    PLT_USER_SHELL_EXECUTE,   // ShellExecuteW: the error as its answer when at most 32, else SE_ERR_NOASSOC
    PLT_USER_CREATE_PROCESS,  // CreateProcessW
    PLT_USER_CALL_COUNT
};
// The count-th next call of that function (1 = the next one) fails with error
// as its last error and changes nothing; count 0 ends it.
void plt_FailUserCall(PltUserCall call, int count, DWORD error);
// With zero set, dialog fonts measure 0 by 0, so that MapDialogRect maps
// every rectangle to 0 (as a broken font would).
void plt_SetDialogFontMeasure(bool zero);

// A dialog template to write in Windows' DLGTEMPLATE layout (for the resource
// compiler and tests): controls of the classes "Button", "Edit", "Static",
// "ListBox", "ScrollBar" and "ComboBox" are written by their ordinals, others
// by name; a control's textId other than 0 writes its text as that ordinal
// (the icon of an SS_ICON static). A face with pointSize other than 0 adds
// DS_SETFONT.
struct PltDialogControl {
    std::u16string cls;
    DWORD style = 0, exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    WORD id = 0;
    std::u16string text;
    WORD textId = 0;
};
struct PltDialogLayout {
    DWORD style = 0, exStyle = 0;
    short x = 0, y = 0, cx = 0, cy = 0;
    std::u16string caption;
    std::u16string face;
    WORD pointSize = 0;
    std::vector<PltDialogControl> controls;
};
std::vector<BYTE> plt_WriteDialogTemplate(const PltDialogLayout &layout);

// A call that the desktop records instead of showing or running: how a common
// dialog was opened and answered, a shell execution, a process start, a help
// request. Its fields by name, texts in UTF-8 and numbers in decimal (handles
// and flags as 0x... hexadecimal). Kinds and their fields:
//   open, save   owner instance flags filter (pairs joined by '|') filterIndex
//                file (the initial text) maxFile initialDir title defExt,
//                then answer (the chosen path, "cancel" or "error") and error
//   colour       owner flags initial custom (sixteen RRGGBB joined by ' '), then
//                answer (RRGGBB or "cancel")
//   shell        window operation file parameters directory show
//   process      application commandLine inherit creation directory
//                startFlags show
//   winhelp      window file command data (pairs: the DWORD list, for
//                HELP_WM_HELP and HELP_CONTEXTMENU)
//   htmlhelp     window file command data (pairs likewise)
struct PltDesktopCall {
    std::string kind;
    long long result = 0;  // what the call answered
    std::map<std::string, std::string> fields;
    std::string operator[](const std::string &name) const
    {
        auto at = fields.find(name);
        return at == fields.end() ? std::string() : at->second;
    }
};
// The recorded calls, oldest first; of one kind, or all for "".
std::vector<PltDesktopCall> plt_DesktopCalls(const std::string &kind = "");
// Records a call (for the stand-ins of Windows' own libraries).
void plt_RecordDesktopCall(const PltDesktopCall &call);
// Field values as the record writes them: 0x... hexadecimal, UTF-8 ("" for null).
std::string plt_HexField(unsigned long long v);
std::string plt_TextField(const WCHAR *text);
// Records a help request of that kind ("winhelp", "htmlhelp"); with pairs the
// data is read as the list of control and help id pairs.
void plt_RecordHelpCall(const char *kind, HWND window, LPCWSTR file, UINT command, ULONG_PTR data, bool pairs,
                        long long result);

// Windows of the process, for leak checks.
size_t plt_WindowCount();

// A picture of a window: 8-bit RGB dots, rows of width * 3 bytes, top row first.
struct PltPicture {
    DWORD width = 0, height = 0;
    std::vector<BYTE> rgb;
};
// Paints a window and its visible children into a picture of the window's
// whole rectangle, as the screen would show it: its frame and caption, then
// the window is made wholly invalid and painted (WM_PAINT, whose BeginPaint
// sends WM_ERASEBKGND), then each visible child in the order of its parent's
// list (the top of the order first, so a later sibling paints over an earlier
// one unless it has WS_CLIPSIBLINGS), each clipped to its parent's client
// area and, with WS_CLIPCHILDREN, the parent to what its children leave.
// The children of a WS_EX_LAYOUTRTL window stand mirrored in it. False with
// the reason for no such window or one too large to picture.
bool plt_PaintWindow(HWND window, PltPicture *picture, std::string *reason = nullptr);

// Writes a picture to a file (a PNG for the command line); false with the reason.
typedef bool (*PltPictureWriter)(const std::string &file, const PltPicture &picture, std::string *reason);
// Sets what the script's "picture" lines write with (null: none, so they fail).
void plt_SetPictureWriter(PltPictureWriter writer);
