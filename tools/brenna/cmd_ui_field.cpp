// brenna ui field --printer NAME ID [--kind KIND] [--inches] [--type TEXT]...
// [--out FILE.png]: one setting on a one-row page with the default handler of
// a control kind, on the printer's current settings, as a user sees it: what
// the control shows, then each typed text typed and left as a user would,
// with the commit, refusal, warning or range message it gets. Nothing is
// stored.
#include "commands.h"
#include "item_number.h"
#include "tool_settings.h"

#include "controls/ctl.h"
#include "controls/ctl_edit.h"
#include "controls/ctl_list.h"
#include "dmv.h"
#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "engine/pge_values.h"
#include "itm_ids.h"
#include "itm_option.h"
#include "pgf.h"
#include "plt/desktop.h"
#include "plt/text.h"
#include "plt/user.h"
#include "plt/window.h"
#include "utl.h"
#include "uut.h"

#include <windows.h>

#include <commctrl.h>
#include <prsht.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace brenna {

extern const char kUiHelp[];

namespace {

const char kFieldUsage[] =
    "usage: brenna ui field --printer NAME ID [--kind edit|combo|list|check|radio|trackbar|updown] [--inches] "
    "[--type TEXT]... [--out FILE.png]";

// The page of the field: page index 0, which no page of the driver takes.
const INT kFieldPage = 0;
// Control ids: the field (a radio group's buttons from here on), an up-down's
// buddy edit, and a button after them where Tab takes the focus.
const WORD kFieldId = 1001;
// The radio buttons take at most 1001 to 1008, so this id and the next stay clear of them.
const WORD kBuddyId = 1090;
const WORD kNextId = 1099;
// Most radio buttons shown.
const INT kMostButtons = 8;

// The command line as given. The item stays text here, because Field parses it after the printer
// has been opened.
struct FieldOptions {
    std::string printer;
    std::string itemText;
    std::string kind = "edit";
    bool inches = false;
    // Typed one after the other into the same page, so each text starts from what the one before
    // it left.
    std::vector<std::string> typed;
    std::string out;
};

// The kinds by name and their control kinds.
struct KindName {
    const char *name;
    SHORT kind;
};
const KindName kKinds[] = {
    {"edit", PGE_KIND_EDIT},       {"combo", PGE_KIND_COMBO},   {"list", PGE_KIND_LIST},
    {"check", PGE_KIND_CHECK},     {"radio", PGE_KIND_RADIO},   {"trackbar", PGE_KIND_TRACKBAR},
    {"updown", PGE_KIND_UPDOWN},
};

// What the rows of the page point to.
struct FieldPage {
    RowItem item{};
    DecimalSpec decimals{};
    EditSpec edit{};
    // The row of an edit control is given the address of this pointer, not of the description
    // itself; DescribeEdit sets it to edit.
    const EditSpec *editPointer = nullptr;
    SpinSpec spin{};
    TrackbarSpec trackbar{};
    // The ids of the radio buttons. RadioSpec keeps a pointer to this storage, so the list must
    // not grow once radio is filled.
    std::vector<DWORD> buttons;
    RadioSpec radio{};
    // The options of the setting, each with the icon of its constraint state.
    ListSpec list{CTL_LIST_SINGLE, 0, 0, 0, CTL_LIST_STATE_ICONS, nullptr, nullptr, nullptr};
    // The rows, editPointer, edit.decimals and radio all point into this same object, so it must
    // not be copied or moved after BuildPage has filled it.
    std::vector<ControlRow> rows;
};

// Passes everything to the engine's page procedure, with the fixed page index that the PageLink in
// Field also carries.
INT_PTR CALLBACK FieldProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam)
{
    return pge_RunPageProcedure(page, message, wParam, lParam, kFieldPage, PGE_HANDLER_PAGE);
}

// Sends the page the WM_NOTIFY that a property sheet would send. The page is a popup dialog, so
// GetParent gives its owner window, which takes the sheet's place as sender.
INT_PTR Notify(HWND page, INT code)
{
    PSHNOTIFY notify{};
    notify.hdr.hwndFrom = GetParent(page);
    notify.hdr.code = (UINT)code;
    return SendMessageW(page, WM_NOTIFY, 0, (LPARAM)&notify);
}

// The edit description of a setting: a number in the range with the decimals
// a length shows in millimetres (the sheet's unit decides the rest), or a text
// of the range's bytes, scrambled for the user id and password.
void DescribeEdit(WORD item, const OptionList *list, FieldPage &p)
{
    INT decimals = 0, sample = 0, shown = 0;
    if (list && list->valueType == ITEM_TYPE_STRING) {
        // The second entry of a text setting's range holds its greatest length. With fewer than
        // two entries, or a length that is not positive, 255 is used instead: an entry of 32 gives
        // 32, an entry of 0 gives 255.
        INT most = list->count >= 2 && list->entries ? itm_ReadIntValue(ITEM_TYPE_SHORT, &list->entries[1].value) : 0;
        p.edit.flags = UUT_EDIT_TEXT | UUT_EDIT_ALLOW_EMPTY;
        if (item == ITEM_USER_ID || item == ITEM_PASSWORD)
            p.edit.flags |= UUT_EDIT_SECRET;
        p.edit.maxLength = most > 0 ? (DWORD)most : 255;
    } else {
        // A nonzero result marks the setting as a length and fills in its decimals. Other numbers
        // keep 0 decimals unless the call sets them, and may take a sign.
        bool length = uut_GetItemDecimals(item, PGE_UNIT_MM, &decimals) != 0;
        p.decimals.decimals = (WORD)decimals;
        // The conversion is tried on a sample of 0 just to learn whether the setting has one; the
        // converted number is not used.
        p.decimals.convert = uut_ConvertItemUnits(UUT_TO_SHOWN, item, 0, &sample, &shown) ? 1 : 0;
        p.edit.flags = UUT_EDIT_NUMERIC | (length ? UUT_EDIT_LENGTH : UUT_EDIT_SIGN_ALLOWED) |
                       (decimals ? UUT_EDIT_FIXED_POINT : 0);
        p.edit.maxLength = 12;
    }
    // The description points at its neighbour in the same FieldPage, which is why p is filled in
    // place.
    p.edit.decimals = &p.decimals;
    p.edit.checkMask = 0xFF;
    p.editPointer = &p.edit;
}

// The rows of the kind and the dialog that holds their controls.
std::vector<BYTE> BuildPage(SHORT kind, WORD item, const OptionList *list, FieldPage &p)
{
    // One RowItem serves all rows, so an up-down and its edit, or all buttons of a radio group,
    // work on the same setting.
    p.item = {item, PGE_PASS_ACTIVATE | PGE_PASS_REFRESH};
    auto row = [&](DWORD id, SHORT k, const void *data) {
        p.rows.push_back({id, 1, &p.item, k, nullptr, data, PGE_NONE, PGE_NONE, nullptr});
    };
    // Sizes and places are in dialog units. The switch may change the height, and the Next button
    // is placed from it afterwards.
    PltDialogLayout d;
    d.style = WS_POPUP | WS_CAPTION | DS_MODALFRAME;
    d.cx = 200;
    d.cy = 60;
    d.caption = u"Field";
    d.face = u"MS Shell Dlg";
    d.pointSize = 8;
    auto control = [&](const char16_t *cls, WORD id, DWORD style, short y, short cy, const char16_t *text = u"") {
        PltDialogControl c;
        c.cls = cls;
        c.id = id;
        c.style = WS_CHILD | WS_VISIBLE | style;
        c.x = 7;
        c.y = y;
        c.cx = 150;
        c.cy = cy;
        c.text = text;
        d.controls.push_back(c);
    };
    // Each case adds the rows the engine needs and the controls they name; the ids in the two must
    // agree.
    switch (kind) {
    case PGE_KIND_EDIT:
        DescribeEdit(item, list, p);
        row(kFieldId, kind, &p.editPointer);
        control(u"Edit", kFieldId, WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL |
                                       ((p.edit.flags & UUT_EDIT_SECRET) ? ES_PASSWORD : 0), 7, 12);
        break;
    case PGE_KIND_UPDOWN:
        DescribeEdit(item, list, p);
        // The edit gets the buddy id and the up-down the field id. Texts are therefore typed into
        // kBuddyId, while the position is read from kFieldId.
        row(kBuddyId, PGE_KIND_EDIT, &p.editPointer);
        row(kFieldId, kind, &p.spin);
        control(u"Edit", kBuddyId, WS_BORDER | WS_TABSTOP, 7, 12);
        control(UPDOWN_CLASSW, kFieldId, UDS_ALIGNRIGHT, 7, 12);
        break;
    case PGE_KIND_COMBO:
        row(kFieldId, kind, &p.list);
        // The height of a combo box in a template includes its dropped list, hence 80 units for a
        // one-line control.
        control(u"ComboBox", kFieldId, WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 7, 80);
        break;
    case PGE_KIND_LIST:
        row(kFieldId, kind, &p.list);
        control(u"ListBox", kFieldId, WS_TABSTOP | WS_BORDER | LBS_NOTIFY, 7, 40);
        d.cy = 70;
        break;
    case PGE_KIND_CHECK:
        row(kFieldId, kind, nullptr);
        control(u"Button", kFieldId, WS_TABSTOP | BS_AUTOCHECKBOX, 7, 10, u"Checked");
        break;
    case PGE_KIND_TRACKBAR:
        p.trackbar = {1, 1, 0};
        row(kFieldId, kind, &p.trackbar);
        control(TRACKBAR_CLASSW, kFieldId, WS_TABSTOP | TBS_HORZ, 7, 15);
        break;
    case PGE_KIND_RADIO: {
        // Without options there is still one button, and long lists are cut: no list gives 1
        // button, 3 options give 3, 12 options give 8.
        INT count = list && list->count > 0 ? (list->count < kMostButtons ? list->count : kMostButtons) : 1;
        for (INT i = 0; i < count; ++i)
            p.buttons.push_back(kFieldId + (DWORD)i);
        // The pointer is taken after the last id was added, since a growing vector may move its
        // storage. All button rows share this one description.
        p.radio = {count, p.buttons.data()};
        for (INT i = 0; i < count; ++i) {
            row(p.buttons[(size_t)i], kind, &p.radio);
            const WCHAR *text = list && list->entries && list->entries[i].text ? list->entries[i].text : u"";
            // WS_GROUP on the first button opens the group within which the automatic buttons
            // clear one another; the Next button's own WS_GROUP ends it.
            control(u"Button", (WORD)p.buttons[(size_t)i], BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0),
                    (short)(7 + 12 * i), 10, (const char16_t *)text);
        }
        // With 3 buttons the dialog is 66 units high: the last button ends at 41 and Next starts
        // at 48.
        d.cy = (short)(30 + 12 * count);
        break;
    }
    default:
        break;
    }
    control(u"Button", kNextId, WS_TABSTOP | BS_PUSHBUTTON | WS_GROUP, (short)(d.cy - 18), 12, u"Next");
    return plt_WriteDialogTemplate(d);
}

// Reads a control's text into a fixed buffer, so a text longer than 511 characters is cut.
std::string Utf8(HWND control)
{
    WCHAR text[512] = {};
    GetWindowTextW(control, text, 512);
    return plt_ToUtf8(text);
}

// Builds texts such as "enabled, read-only" or "hidden, disabled". IsWindowVisible also fails for
// a control whose dialog is hidden, so the page has to be shown before this is asked.
std::string StateText(HWND control)
{
    std::string state = IsWindowVisible(control) ? "" : "hidden, ";
    state += IsWindowEnabled(control) ? "enabled" : "disabled";
    if (GetWindowLongW(control, GWL_STYLE) & ES_READONLY)
        state += ", read-only";
    return state;
}

// The entries of a list or combo box, the selected one marked.
void PrintEntries(HWND control, bool combo)
{
    INT count = (INT)SendMessageW(control, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0);
    // With nothing selected this is -1, which matches no index, so no entry gets the star.
    INT selected = (INT)SendMessageW(control, combo ? CB_GETCURSEL : LB_GETCURSEL, 0, 0);
    for (INT i = 0; i < count; ++i) {
        INT length = (INT)SendMessageW(control, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, (WPARAM)i, 0);
        // One place more than the length, for the closing zero. An error result of -1 counts as
        // length 0 and still leaves room for that zero.
        std::vector<WCHAR> text((size_t)(length > 0 ? length : 0) + 1, 0);
        SendMessageW(control, combo ? CB_GETLBTEXT : LB_GETTEXT, (WPARAM)i, (LPARAM)text.data());
        std::printf("  %s %s\n", i == selected ? "*" : " ", plt_ToUtf8(text.data()).c_str());
    }
    if (count <= 0)
        std::printf("  (no entries)\n");
}

// What the page shows of the field.
void PrintShown(HWND page, SHORT kind, const FieldPage &p)
{
    HWND field = GetDlgItem(page, kFieldId);
    switch (kind) {
    case PGE_KIND_EDIT:
        std::printf("shows: \"%s\" (%s)\n", Utf8(field).c_str(), StateText(field).c_str());
        break;
    case PGE_KIND_UPDOWN:
        // The position is in the low word of the result and is signed: 0xFFF6 must be shown as
        // -10, not 65526.
        std::printf("shows: \"%s\" at position %d (%s)\n", Utf8(GetDlgItem(page, kBuddyId)).c_str(),
                    (int)(SHORT)LOWORD(SendMessageW(field, UDM_GETPOS, 0, 0)), StateText(field).c_str());
        break;
    case PGE_KIND_COMBO:
    case PGE_KIND_LIST:
        std::printf("shows (%s):\n", StateText(field).c_str());
        PrintEntries(field, kind == PGE_KIND_COMBO);
        break;
    case PGE_KIND_CHECK:
        // Anything but BST_CHECKED reads as cleared, the third state of a check box included.
        std::printf("shows: %s (%s)\n", SendMessageW(field, BM_GETCHECK, 0, 0) == BST_CHECKED ? "checked" : "cleared",
                    StateText(field).c_str());
        break;
    case PGE_KIND_TRACKBAR:
        std::printf("shows: position %d of %d to %d (%s)\n", (int)SendMessageW(field, TBM_GETPOS, 0, 0),
                    (int)SendMessageW(field, TBM_GETRANGEMIN, 0, 0), (int)SendMessageW(field, TBM_GETRANGEMAX, 0, 0),
                    StateText(field).c_str());
        break;
    case PGE_KIND_RADIO:
        std::printf("shows:\n");
        for (DWORD id : p.buttons) {
            HWND button = GetDlgItem(page, (INT)id);
            std::printf("  (%s) %s (%s)\n", SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED ? "*" : " ",
                        Utf8(button).c_str(), StateText(button).c_str());
        }
        break;
    default:
        break;
    }
}

// A box as the field got it: its caption, then its text a line each.
void PrintBox(const PltMessageBox &box)
{
    std::printf("  message [%s]:\n", plt_ToUtf8(box.caption).c_str());
    PrintBoxText(box.text);
}

// Paints the page into memory and writes it as a PNG. On failure the reason is left in error
// without the command's prefix, which the caller adds.
bool WriteFieldPicture(HWND page, const std::string &file, std::string &error)
{
    PltPicture picture;
    std::string why;
    if (!plt_PaintWindow(page, &picture, &why)) {
        error = "no picture: " + why;
        return false;
    }
    PgfImage image;
    image.width = picture.width;
    image.height = picture.height;
    image.rgb = picture.rgb;
    if (!pgf_WritePngRgb(file, image)) {
        error = "cannot write " + file;
        return false;
    }
    std::printf("%s: %u x %u pixels\n", file.c_str(), (unsigned)picture.width, (unsigned)picture.height);
    return true;
}

// Builds a one-row property page without a property sheet: sheet state, option list, page cache,
// session, owner window, then the dialog. A step that gives nothing leaves the later ones null, so
// that a single check and a single cleanup serve them all.
int Field(const FieldOptions &o, SHORT kind)
{
    PrinterDefaults run;
    std::string error;
    if (!OpenPrinterDefaults(o.printer, run, error))
        return Fail("ui field: " + error);
    WORD item = 0;
    if (!ParseItemId(o.itemText.c_str(), item, error))
        return Fail("ui field: " + error);
    // The printer's current settings, where it has them.
    LoadPrinterDocument(run);
    WORD unit = o.inches ? PGE_UNIT_INCH : PGE_UNIT_MM;
    // GPTR zeroes the block, so members not set below start as 0 or null.
    SheetState *sheet = static_cast<SheetState *>(GlobalAlloc(GPTR, sizeof(SheetState)));
    if (!sheet)
        return Fail("ui field: out of memory.");
    sheet->printer = run.printer;
    sheet->model = run.session;
    sheet->editable = 1;
    sheet->sheetMode = PGE_SHEET_DOCUMENT;
    pge_LoadModelOptions(sheet);
    // Done after the model's options are loaded and before the unit is set. Bit 34 of the options
    // is bit 2 of the second word, the mask 4.
    if (o.inches)
        sheet->modelOptions.words[1] |= 1u << (34 - 32);  // the model shows inches
    sheet->localeUnit = unit;
    pge_SetUnit(sheet, unit);
    const INT units[2] = {o.inches ? 1 : 0, 0};
    OptionList *list = itm_BuildOptionList(run.printer, run.session, item, utl_GetResourceModule(), 0, nullptr,
                                           run.document.get(), run.device.get(), units);
    FieldPage p;
    std::vector<BYTE> layout = BuildPage(kind, item, list, p);
    // The list can go now: BuildPage has written the button texts into the template and copied the
    // length limit, so p holds no pointer into it.
    itm_FreeOptionList(list);
    // Takes the address of the rows, so no row may be added from here on.
    PageDescriptor descriptor = {p.rows.data(), (WORD)p.rows.size(), 9999, nullptr, nullptr, 0};
    PageLink link = {kFieldPage, &descriptor, nullptr};
    const PageLink *links[] = {&link};
    sheet->pageCache = pge_CreatePageCache(links, 1);
    SettingsCopy start = {run.document.get(), run.device.get(), 0, nullptr};
    SettingsSession *session = sheet->pageCache ? pge_CreateSession(nullptr, sheet, &start, nullptr) : nullptr;
    HWND owner = session ? plt_CreateTestWindow(nullptr, nullptr) : nullptr;
    HWND page = nullptr;
    if (owner) {
        ShowWindow(owner, SW_SHOW);
        // The session travels the way a property sheet passes it: the dialog gets a PROPSHEETPAGEW
        // as its initial parameter, and the session is in that structure's lParam.
        PROPSHEETPAGEW psp{};
        psp.dwSize = sizeof psp;
        psp.lParam = (LPARAM)session;
        page = CreateDialogIndirectParamW(nullptr, reinterpret_cast<LPCDLGTEMPLATEW>(layout.data()), owner, FieldProc,
                                          (LPARAM)&psp);
    }
    // Null either because there is no page or because the engine has no value for the first row's
    // setting; both end in the same message.
    const ValueRecord *value = page ? pge_GetCurrentValue(page, &p.rows[0]) : nullptr;
    int status = 0;
    if (!value) {
        status = Fail("ui field: setting " + std::to_string(item) + " (" + SettingName(run.session, item) +
                      ") cannot be shown: the printer's model has no values for it.");
    } else {
        // The template gives the dialog no WS_VISIBLE, so without this StateText would report each
        // control as hidden.
        ShowWindow(page, SW_SHOW);
        // Activates the page as a sheet would, before its contents are printed or typed into.
        Notify(page, PSN_SETACTIVE);
        std::printf("setting %u (%s), %s, %s\n", item, SettingName(run.session, item).c_str(), o.kind.c_str(),
                    o.inches ? "inches" : "millimetres");
        PrintShown(page, kind, p);
        WORD typedInto = kind == PGE_KIND_UPDOWN ? kBuddyId : kFieldId;
        for (const std::string &text : o.typed) {
            std::string before = SettingValueText(run.session, item, session->current.document, session->current.device);
            // The log keeps growing over the loop, so the boxes of this text are those from this
            // index on: with 2 before and 3 after, box 2 is the new one.
            size_t boxes = plt_MessageBoxLog().size();
            std::string why;
            std::printf("type \"%s\":\n", text.c_str());
            // Tab moves the focus to the Next button. Leaving the field is what makes the page
            // take the typed text, so the value is read back only after both actions.
            if (!plt_Act(page, "type " + std::to_string(typedInto) + " " + text, &why) || !plt_Act(page, "tab", &why)) {
                status = Fail("ui field: \"" + text + "\" cannot be typed: " + why + ".");
                break;
            }
            std::vector<PltMessageBox> shown = plt_MessageBoxLog();
            for (size_t b = boxes; b < shown.size(); ++b)
                PrintBox(shown[b]);
            std::string after = SettingValueText(run.session, item, session->current.document, session->current.device);
            HWND field = GetDlgItem(page, typedInto);
            // The stored value decides first: a changed one counts as committed even if a box came
            // up. An unchanged value with a new box is a refusal, and without a box nothing
            // happened, as when the same number is typed again.
            if (after != before)
                std::printf("  committed: %u = %s -> %s; shows \"%s\"\n", item, before.c_str(), after.c_str(),
                            Utf8(field).c_str());
            else if (shown.size() > boxes)
                status = Fail("ui field: \"" + text + "\" is refused; " + std::to_string(item) + " stays " + before +
                              ".");
            else
                std::printf("  unchanged: %u = %s; shows \"%s\"\n", item, before.c_str(), Utf8(field).c_str());
        }
        // Taken after the last text, so the picture shows the page as the typing left it. A
        // refusal does not prevent it, and the failing status stays even if a later text is
        // committed.
        if (!o.out.empty() && !WriteFieldPicture(page, o.out, error))
            status = Fail("ui field: " + error + ".");
        Notify(page, PSN_RESET);
    }
    // Taken down in reverse order of building: the page was given the session, the session was
    // made from the sheet, and the sheet holds the page cache.
    if (page)
        DestroyWindow(page);
    if (owner)
        DestroyWindow(owner);
    pge_DestroySession(&session);
    pge_FreePageCache(sheet->pageCache);
    GlobalFree(sheet);
    return status;
}

} // namespace

int RunUiField(int argc, char **argv)
{
    FieldOptions o;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        // An option that needs a value and stands last matches no branch with a value, so it ends
        // as unknown or incomplete. The value itself may be anything: "--type --ok" types "--ok".
        bool value = i + 1 < argc;
        if (a == "--help") {
            std::printf("%s", kUiHelp);
            return 0;
        } else if (a == "--printer" && value) {
            o.printer = argv[++i];
        } else if (a == "--kind" && value) {
            o.kind = argv[++i];
        } else if (a == "--inches") {
            o.inches = true;
        } else if (a == "--type" && value) {
            o.typed.push_back(argv[++i]);
        } else if (a == "--out" && value) {
            o.out = argv[++i];
        } else if (a.rfind("--", 0) != 0 && o.itemText.empty()) {
            // The first bare word is the setting; a second one falls through to the error below.
            o.itemText = a;
        } else {
            return Fail("ui field: unknown or incomplete option '" + a + "'.\n" + kFieldUsage, 2);
        }
    }
    if (o.printer.empty() || o.itemText.empty())
        return Fail(std::string("ui field: --printer NAME and a setting ID are needed.\n") + kFieldUsage, 2);
    // Stays -1 when no name matches, which is how an unknown kind is recognised below.
    SHORT kind = -1;
    for (const KindName &k : kKinds)
        if (o.kind == k.name)
            kind = k.kind;
    if (kind < 0)
        return Fail("ui field: there is no kind '" + o.kind +
                        "'; the kinds are edit, combo, list, check, radio, trackbar and updown.\n" + kFieldUsage,
                    2);
    if (!o.typed.empty() && kind != PGE_KIND_EDIT && kind != PGE_KIND_UPDOWN)
        return Fail("ui field: --type takes an edit or updown field.\n" + std::string(kFieldUsage), 2);
    return Field(o, kind);
}

} // namespace brenna
