// The document events that hand the graphics module its job data: the DEVMODE
// of a new or reset device context, the start of a document, the confirmation
// on a shared network printer, the resend batch with its prebuilt job
// headers, and each page's margins.
#include "evt_docevent.h"

#include "ddd_session.h"
#include "dmv.h"
#include "evt_credentials.h"
#include "itm_behav.h"
#include "itm_ids.h"
#include "jhd.h"
#include "sto.h"
#include "sto_margin.h"
#include "sto_tmp.h"
#include "trc.h"
#include "ui_sheet.h"
#include "utl.h"
#include "utl_stamp.h"
#include "utl_text.h"
#include "uut.h"

#include <winspool.h>

#include <cstring>

namespace {

// The model capability under which the user-and-computer text is the bare user name.
const DWORD kCapOwnerIsUser = 0x2000000u;
// The model header field of the capability words, and the bit of the paper region.
const DWORD kHeaderCapabilities = 26;
const DWORD kCapInchRegion = 0x400000u;
// The model header string that names the machine-level source of per-user margins.
const DWORD kHeaderMarginSource = 30;
// Strings of the resource module: the shared-printer question, the time and the three date formats.
const UINT kStringSharedPrinter = 3;
const UINT kStringTime = 5178;
// The first of three consecutive strings: evt_BuildJobInfo adds the locale's date order (0 to 2)
// to it, so the formats must stay at 5179, 5180 and 5181 in that order.
const UINT kStringDateMonthFirst = 5179;
// A paper trailer's margin when none is stored.
const WORD kDefaultMargin = MARGIN_DEFAULT_EDGE;
// The byte limit at which evt_FitToAnsi does nothing.
const INT kAnsiNoLimit = 1024;
const WCHAR kPipePrefix[] = TEXT("\\\\.\\pipe\\");

// Sends one escape to the graphics module and returns ExtEscape's raw answer; the sizes are
// narrowed to int, as that call takes them.
int Send(HDC dc, DWORD code, const void *in, size_t inSize, void *out = nullptr, size_t outSize = 0)
{
    return ExtEscape(dc, static_cast<int>(code), static_cast<int>(inSize), static_cast<LPCSTR>(in),
                     static_cast<int>(outSize), static_cast<LPSTR>(out));
}

// Counts 0 as a failure too, since ExtEscape answers 0 for an escape the driver does not
// implement.
bool SendOk(HDC dc, DWORD code, const void *in, size_t inSize, void *out = nullptr, size_t outSize = 0)
{
    return Send(dc, code, in, inSize, out, outSize) > 0;
}

// Unlike evt_ReadSetting, this tells an unreadable item from one whose value is 0. On failure *out
// is left alone, so the caller's initial value stands.
bool ReadIntOk(DocumentSettings *doc, DeviceSettings *dev, WORD item, INT *out)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value{};
    if (itm_GetValue(item, doc, dev, &type, &size, &value) != ITM_STATUS_OK)
        return false;
    *out = itm_ReadIntValue(type, &value);
    return true;
}

// Writes a number into an item as its own type; true when written.
bool SetInt(DocumentSettings *doc, WORD item, ULONGLONG value)
{
    // The item's type is taken from the item map, so callers need not know how wide it is; an
    // unknown item fails before anything is written.
    const ItemMapEntry *entry = itm_FindEntry(item, nullptr);
    if (!entry)
        return false;
    ValueSlot slot{};
    slot.raw = value;
    return itm_SetItemValue(item, doc, nullptr, -1, entry->type, &slot) == 1;
}

// A switch read by its own type: a flag item (a bit of a shared word, as
// 1296 to 1301 and 1333 are) read as a byte would always be 0.
BYTE ReadFlag(DocumentSettings *doc, DeviceSettings *dev, WORD item)
{
    return static_cast<BYTE>(itm_ReadIntItem(item, doc, dev));
}

// Counts at most limit characters, so a field that has no terminator is not read past its end.
size_t Length(const WCHAR *text, size_t limit)
{
    size_t n = 0;
    while (n < limit && text[n])
        n++;
    return n;
}

// Copies at most units - 1 characters and a terminator.
void PutText(WCHAR *field, size_t units, const WCHAR *text)
{
    // units must be at least 1, because units - 1 is unsigned. A field of 33 units keeps 32
    // characters of a longer text.
    size_t n = text ? Length(text, units - 1) : 0;
    std::memcpy(field, text, n * sizeof(WCHAR));
    field[n] = 0;
}

// Only A to Z are folded. A text shorter than the prefix differs at its own terminator, so the
// loop stops there and does not read beyond it.
bool StartsWithNoCase(const WCHAR *text, const WCHAR *prefix)
{
    for (; *prefix; text++, prefix++) {
        WCHAR a = *text, b = *prefix;
        if (a >= u'A' && a <= u'Z')
            a = static_cast<WCHAR>(a + 32);
        if (b >= u'A' && b <= u'Z')
            b = static_cast<WCHAR>(b + 32);
        if (a != b)
            return false;
    }
    return true;
}

// Writes the last two decimal digits and a terminator, so out needs three units: 7 becomes "07"
// and 12 becomes "12". The value must not be negative.
void Digits2(WCHAR *out, int value)
{
    out[0] = static_cast<WCHAR>(u'0' + (value / 10) % 10);
    out[1] = static_cast<WCHAR>(u'0' + value % 10);
    out[2] = 0;
}

// The extended settings of a document: the per-job file named in the DEVMODE
// when this module made it, else the store setting 439 names, else the model's
// defaults; never fails.
void FillExtendedSettings(JobRecord *record, ModelSession *session)
{
    ExtendedSettings *ext = &record->settings.extended;
    const WCHAR *path = reinterpret_cast<const WCHAR *>(
        static_cast<ULONG_PTR>(itm_GetTypedValue(&record->settings, nullptr, ITEM_JOB_SETTINGS_PATH, ITEM_TYPE_STRING)));
    // Setting 374 comes from the application's DEVMODE: only a per-job file
    // this module made is opened, never another file, a UNC path, a device or a pipe.
    bool usable = path && path[0] && !StartsWithNoCase(path, kPipePrefix) && ui_IsOwnJobSettingsFile(session, path);
    // Only an answer above 0 counts as loaded; a file that cannot be read falls through to the
    // store and then to the defaults.
    if (usable && sto_LoadSettingsSections(record->printer, session, path, 0, nullptr, ext, nullptr, nullptr) > 0)
        return;
    WORD store = ReadFlag(&record->settings, nullptr, ITEM_EXTENDED_IN_USER_STORE) == 1 ? 3 : 2;
    if (sto_LoadSettingsSections(record->printer, session, nullptr, store, nullptr, ext, nullptr, nullptr) > 0)
        return;
    sto_BuildDefaultExtendedBlock(record->printer, ext);
}

// The settings the credentials prompt decides on: 5164 when the account mode
// (5163) is 0, else 5165; the dialog runs on a copy that comes back on OK.
INT PromptForCredentials(JobRecord *record, ModelSession *session)
{
    DocumentSettings *doc = &record->settings;
    DeviceSettings *dev = &record->device;
    // Account mode 0 does two things: it picks setting 5164 as the deciding one, and it is passed
    // on as accountMode 1. With any other value setting 5165 decides and accountMode is 0. A
    // deciding setting other than 1 means no prompt and answer 1.
    BYTE accountMode = ReadFlag(doc, dev, ITEM_ACCOUNT_MODE);
    WORD deciding = accountMode == 0 ? ITEM_PROMPT_ADMIN : ITEM_PROMPT_USER;
    if (ReadFlag(doc, dev, deciding) != 1)
        return 1;
    // The dialog edits a copy, so Cancel leaves the record's settings as they were. evt_OnStartDoc
    // relies on this, as it sends the settings back even after a cancelled prompt.
    auto *copy = static_cast<DocumentSettings *>(dmv_AllocSettings(0));
    if (!copy)
        return TRC_ERROR(-1);
    dmv_CopySettings(copy, doc, 0);
    CredentialsPrompt prompt{record->printer, copy, dev, session,
                             record->faxAnswer && ReadFlag(doc, dev, ITEM_FAX_AS_PRINTER) != 1 ? 1u : 0u,
                             accountMode == 0 ? 1u : 0u};
    // Cancel (0) and a dialog that cannot be shown (-1) both become -1, so a job that needs
    // credentials does not start without an answer. The active window may be null, which the
    // prompt accepts as owner.
    INT answer = evt_RunCredentialsPrompt(GetActiveWindow(), &prompt) > 0 ? 1 : -1;
    if (answer == 1) {
        dmv_CopySettings(doc, copy, 0);
        // Saving the user's settings is a side effect: the answer stays 1 when they cannot be
        // made, and the save's own answer is not looked at.
        UserSettingInfo user{};
        if (dmv_MakeUserSettings(record->printer, session, dev, &user))
            sto_SaveUserSettings(record->printer, session, &user, 0);
    }
    dmv_FreeSettings(copy);
    return answer;
}

} // namespace

INT evt_GetPaperMargins(HANDLE printer, WORD paperId, INT userLevel, WORD margins[4])
{
    // Filled before anything can fail, so the array is usable on every return.
    // evt_AppendMarginTrailer ignores the answer and depends on this.
    for (int i = 0; i < 4; i++)
        margins[i] = kDefaultMargin;
    ModelSession *session = ddd_OpenSession(printer);
    if (!session)
        return TRC_ERROR(-1);
    MarginSet set{};
    bool found = false;
    // The sources are tried from the most specific to the most general: the user's margin when
    // userLevel is set, the printer's margin table, then the built-in defaults. A miss in one
    // simply moves on to the next.
    if (userLevel) {
        WCHAR *source = ddd_GetHeaderStringOrNull(session->mainFile, kHeaderMarginSource, 0);
        found = sto_ReadUserPaperMargin(printer, session, source, paperId, &set) == MARGIN_OK;
        if (source)
            GlobalFree(source);
    }
    if (!found) {
        if (PaperMarginTable *table = sto_LoadPaperMarginTable(printer)) {
            found = sto_FindPaperMargin(printer, table, paperId, &set) == MARGIN_OK;
            sto_FreePaperMarginTable(table);
        }
    }
    if (!found)
        found = sto_GetDefaultMargins(&set) == MARGIN_OK;
    ddd_CloseSession(session);
    if (!found)
        return -1;
    // Stored top, bottom, left, right; the trailer's order is left, right, top, bottom.
    const LONG order[4] = {set.edges[2], set.edges[3], set.edges[0], set.edges[1]};
    // For example, stored edges {10, 20, 30, 40} (top 10, bottom 20, left 30, right 40) come out
    // as 30, 40, 10, 20. Each edge is narrowed to 16 bits.
    for (int i = 0; i < 4; i++)
        margins[i] = static_cast<WORD>(order[i]);
    return 0;
}

INT evt_ApplyMonochromeRequest(const DEVMODEW *app, DocumentSettings *merged)
{
    // Nothing to do on an older Windows or when the merged settings are already monochrome; both
    // count as success.
    if (!utl_IsWindows8OrLater() || evt_ReadSetting(merged, nullptr, ITEM_COLOR_MODE) == 1)
        return 1;
    // The colour field is used only when the DEVMODE is long enough and its DM_COLOR bit says the
    // application set it. app must not be null; evt_PrepareDevmode calls this only when it has
    // one.
    if (app->dmSize < 212 || !(app->dmFields & DM_COLOR) || app->dmColor != 1)
        return 1;
    if (!SetInt(merged, ITEM_COLOR_MODE, 1))
        return 0;
    // The public dmColor field follows only when ITEM_MONOCHROME_REQUEST is 1; otherwise just the
    // driver's own colour mode changes.
    if (evt_ReadSetting(merged, nullptr, ITEM_MONOCHROME_REQUEST) == 1 && !SetInt(merged, ITEM_DM_COLOR, 1))
        return 0;
    return 1;
}

INT evt_PrepareDevmode(HANDLE printer, ModelSession *session, const DEVMODEW *app, DocumentSettings *block)
{
    DWORD size = sizeof(DriverDevmode);
    INT converted = 0;
    // The call fills block with the printer's settings; the returned information only shows that
    // it worked and is freed at once.
    PRINTER_INFO_2W *info = dmv_GetPrinterInfoWithSettings(printer, session, block, &size, &converted);
    if (info) {
        GlobalFree(info);
    } else {
        // A printer that keeps no DEVMODE of its own prints with the model's
        // defaults, as the spooler would hand them out; an unreadable printer fails.
        auto *printerInfo = reinterpret_cast<PRINTER_INFO_2W *>(utl_GetPrinterAlloc(printer, 2));
        // Defaults are built only if the printer could be read and its pDevMode is null. A printer
        // that has a DEVMODE which could not be taken over therefore fails here, and its settings
        // are not silently replaced.
        INT built = printerInfo && !printerInfo->pDevMode &&
                    itm_BuildDefaultSettings(session, block, nullptr, printerInfo->pPrinterName);
        if (printerInfo)
            GlobalFree(printerInfo);
        if (!built)
            return TRC_ERROR(-1);
    }
    auto *device = static_cast<DeviceSettings *>(GlobalAlloc(GPTR, sizeof(DeviceSettings)));
    if (!device)
        return TRC_ERROR(-1);
    INT result = 1;
    if (!dmv_LoadDeviceSettings(printer, device, session))
        result = TRC_ERROR(-1);
    else if (app) {
        // The DEVMODE's full length is its public part plus the driver's part: 220 and 5000 bytes
        // give 5220. Without an application DEVMODE the block stays as the printer has it.
        DWORD bytes = DWORD{app->dmSize} + app->dmDriverExtra;
        if (itm_MergeDevmode(session, block, app, bytes, device, printer, 2) <= 0)
            result = TRC_ERROR(-1);
        else if (!evt_ApplyMonochromeRequest(app, block))
            result = TRC_ERROR(-1);
    }
    GlobalFree(device);
    return result;
}

INT evt_AppendMarginTrailer(HANDLE printer, DocumentSettings *merged, PDEVMODEW *slot)
{
    INT mode = 0;
    if (!slot || !ReadIntOk(merged, nullptr, ITEM_PAPER_MARGIN_MODE, &mode))
        return 1;
    // Mode 0 hands out the bare DEVMODE. It has to be a copy, since evt_OnCreateDcPre frees merged
    // as soon as this returns.
    if (mode == 0) {
        auto *out = static_cast<BYTE *>(GlobalAlloc(GPTR, sizeof(DriverDevmode)));
        if (out) {
            std::memcpy(out, &merged->devmode, sizeof(DriverDevmode));
            *slot = reinterpret_cast<PDEVMODEW>(out);
        }
        return 1;
    }
    // Two numbers for one paper: form is the setting as stored and goes into the trailer, paperId
    // is the mapped id used to look up the margins.
    WORD form = static_cast<WORD>(evt_ReadSetting(merged, nullptr, ITEM_DM_PAPER_SIZE));
    INT paperId = 0;
    if (!utl_FormIndexToPaperId(printer, form, &paperId) || paperId <= 0)
        return 1;
    WORD margins[4];
    evt_GetPaperMargins(printer, static_cast<WORD>(paperId), evt_ReadSetting(merged, nullptr, ITEM_MARGIN_LEVEL), margins);
    // The trailer directly follows the DEVMODE in one block. It comes from GlobalAlloc because the
    // POST event releases it with GlobalFree.
    auto *out = static_cast<BYTE *>(GlobalAlloc(GPTR, sizeof(DriverDevmode) + sizeof(MarginTrailer)));
    if (!out)
        return 1;
    std::memcpy(out, &merged->devmode, sizeof(DriverDevmode));
    auto *handed = reinterpret_cast<DocumentSettings *>(out);
    // Only the DEVMODE part of the block is touched: the extra size sits in its header.
    INT extra = 0;
    // The driver's extra size must grow by the trailer's 10 bytes (five 16-bit fields), 5000
    // becoming 5010, or the trailer would lie beyond the length the DEVMODE declares. The value is
    // read back, and the block is given up if the item did not take it.
    if (!ReadIntOk(handed, nullptr, ITEM_DM_DRIVER_EXTRA, &extra) ||
        !SetInt(handed, ITEM_DM_DRIVER_EXTRA, static_cast<ULONGLONG>(extra + 10)) ||
        evt_ReadSetting(handed, nullptr, ITEM_DM_DRIVER_EXTRA) != extra + 10) {
        GlobalFree(out);
        return 1;
    }
    // The paper field holds setting 8 itself, not the mapped paper id, as the
    // graphics module expects.
    MarginTrailer trailer{form, margins[0], margins[1], margins[2], margins[3]};
    std::memcpy(out + sizeof(DriverDevmode), &trailer, sizeof trailer);
    *slot = reinterpret_cast<PDEVMODEW>(out);
    return 1;
}

INT evt_OnCreateDcPre(HANDLE printer, const DEVMODEW *app, PDEVMODEW *slot)
{
    // The session is opened only once the block exists, and both are released on every path. What
    // outlives the call is the separate block in slot.
    auto *block = static_cast<DocumentSettings *>(dmv_AllocSettings(0));
    ModelSession *session = block ? ddd_OpenSession(printer) : nullptr;
    INT result = -1;
    if (block && session && evt_PrepareDevmode(printer, session, app, block) == 1)
        result = evt_AppendMarginTrailer(printer, block, slot);
    if (session)
        ddd_CloseSession(session);
    if (block)
        dmv_FreeSettings(block);
    return result;
}

INT evt_GetUserName(LPWSTR buffer, DWORD *length)
{
    // The capacity in characters, terminator included; it is kept because *length is overwritten
    // with the name's length at the end.
    DWORD capacity = *length;
    INT result = 1;
    DWORD got = capacity;
    bool ok = GetUserNameW(buffer, &got) != 0;
    // Seven characters are compared, so the terminator takes part: "SYSTEM" matches, "SYSTEM2"
    // does not. A job under that account has no user name of its own, hence the look at the
    // Winlogon default user.
    if (!ok || std::memcmp(buffer, TEXT("SYSTEM"), 7 * sizeof(WCHAR)) == 0) {
        buffer[0] = 0;
        result = 0;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, TEXT("SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon"), 0,
                          KEY_READ, &key) == ERROR_SUCCESS) {
            DWORD type = 0, bytes = capacity * sizeof(WCHAR);
            if (RegQueryValueExW(key, TEXT("DefaultUserName"), nullptr, &type, reinterpret_cast<LPBYTE>(buffer),
                                 &bytes) == ERROR_SUCCESS &&
                type == REG_SZ && bytes <= capacity * sizeof(WCHAR)) {
                // A registry string may be stored without a terminator; one that fills the buffer
                // gives up its last character for it.
                buffer[capacity - 1] = 0;
                result = 1;
            } else {
                // A failed query may have left something in the buffer; clearing it lets the blank
                // test below put in "UnknownUser".
                buffer[0] = 0;
            }
            RegCloseKey(key);
        }
    }
    // A name that is empty or made only of spaces, the ideographic space 0x3000 included, counts
    // as blank. The result is not changed here: a blank Winlogon name gives "UnknownUser" with
    // answer 1. The buffer needs 12 characters to hold that text whole.
    bool blank = true;
    for (DWORD i = 0; i < capacity && buffer[i]; i++)
        if (buffer[i] != u' ' && buffer[i] != 0x3000)
            blank = false;
    if (blank) {
        PutText(buffer, capacity, TEXT("UnknownUser"));
        *length = 11;
    } else {
        *length = static_cast<DWORD>(Length(buffer, capacity));
    }
    return result;
}

INT evt_FitToAnsi(LPCWSTR text, LPWSTR output, INT limit)
{
    if (limit >= kAnsiNoLimit)
        return 0;
    // The limit is below 1024 here, so limit + 1 bytes fit this array with the terminator.
    CHAR ansi[kAnsiNoLimit + 1] = {};
    INT bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, ansi, limit + 1, nullptr, nullptr);
    // The conversion fails when the text does not fit, so a long text becomes empty and is not
    // cut, which could split a double-byte character.
    if (bytes <= 0) {
        output[0] = 0;
        return 0;
    }
    // Converting back replaces characters the code page lacks with what it made of them. output
    // needs limit + 1 units.
    INT units = MultiByteToWideChar(CP_ACP, 0, ansi, -1, output, limit + 1);
    if (units <= 0)
        output[0] = 0;
    // Both conversions include the terminator, which is not counted in the answer: with limit 31,
    // a text of 31 bytes takes 32 and answers 31.
    return bytes - 1;
}

INT evt_BuildJobInfo(JobInfo *info, HANDLE printer, DocumentSettings *doc, DeviceSettings *dev,
                     const WCHAR *documentName, ModelSession *session)
{
    std::memset(info, 0, sizeof *info);
    // The order matters: the on[] tests below use these positions, 0 user, 1 user and computer, 2
    // document, 3 page, 4 date, 5 time.
    const WORD switches[6] = {ITEM_ANNOTATION_USER, ITEM_ANNOTATION_USER_COMPUTER, ITEM_ANNOTATION_DOCUMENT,
                              ITEM_ANNOTATION_PAGE, ITEM_ANNOTATION_DATE,          ITEM_ANNOTATION_TIME};
    bool on[6];
    bool any = false;
    for (int i = 0; i < 6; i++) {
        on[i] = ReadFlag(doc, dev, switches[i]) == 1;
        any = any || on[i];
    }
    WCHAR user[1024] = {};
    // A failed lookup empties the name, so the "UnknownUser" placeholder of evt_GetUserName does
    // not reach the header or footer.
    auto fetch = [&]() {
        DWORD length = 1024;
        if (!evt_GetUserName(user, &length))
            user[0] = 0;
    };
    if (on[0]) {
        fetch();
        evt_FitToAnsi(user, reinterpret_cast<WCHAR *>(info->userText), 63);
    }
    if (on[1]) {
        // The name fetched for the first switch is reused; it is looked up here only when that
        // switch was off or gave nothing.
        if (!user[0])
            fetch();
        WCHAR owner[1100] = {};
        PutText(owner, 1024, user);
        if (!ddd_HasCapability(session->mainFile, kCapOwnerIsUser)) {
            size_t n = Length(owner, 1024);
            WCHAR computer[MAX_COMPUTERNAME_LENGTH + 1] = {};
            DWORD size = MAX_COMPUTERNAME_LENGTH + 1;
            // "UnkownHost" is the driver's own spelling, kept as printers show it.
            const WCHAR *host = GetComputerNameW(computer, &size) ? computer : TEXT("UnkownHost");
            // n is at most 1023, so at least 76 units remain after the backslash, enough for a
            // computer name of up to 15 characters.
            owner[n] = u'\\';
            PutText(owner + n + 1, 1100 - n - 1, host);
        }
        // At most 31 ANSI bytes fit. A 20-character user with a 15-character computer makes 36
        // with the backslash, so the field stays empty.
        evt_FitToAnsi(owner, reinterpret_cast<WCHAR *>(info->ownerText), 31);
    }
    if (on[2])
        PutText(info->documentName, EVT_DOCUMENT_NAME_UNITS, documentName);
    if (on[4] || on[5]) {
        SYSTEMTIME now{};
        // The clock is read once for both fields, so that a date and a time taken around midnight
        // belong together.
        GetLocalTime(&now);
        WCHAR month[3], day[3], hour[3], minute[3];
        Digits2(month, now.wMonth);
        Digits2(day, now.wDay);
        Digits2(hour, now.wHour);
        Digits2(minute, now.wMinute);
        if (on[4]) {
            WCHAR order[8] = {};
            // The year-first order is used unless the locale answers exactly one digit from 0 to
            // 2. An answer of "1" picks string 5180, the day-first format.
            INT which = 2;
            if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IDATE, order, 8) > 0 && order[0] >= u'0' &&
                order[0] <= u'2' && !order[1])
                which = order[0] - u'0';
            WCHAR format[13] = {};  // at most 12 characters
            WCHAR date[64] = {};
            if (utl_LoadResourceString(kStringDateMonthFirst + static_cast<UINT>(which), format, 12) > 0)
                utl_FormatNumberedV(date, 64, format, static_cast<INT>(now.wYear), month, day);
            PutText(reinterpret_cast<WCHAR *>(info->dateBlock), PESC_JOBINFO_DATE_UNITS, date);
        }
        if (on[5]) {
            WCHAR format[11] = {};
            WCHAR time[64] = {};
            if (utl_LoadResourceString(kStringTime, format, 10) > 0)
                utl_FormatNumberedV(time, 64, format, hour, minute);
            // The time field runs from timeBlock into reserved: seven units.
            PutText(reinterpret_cast<WCHAR *>(info->timeBlock), PESC_JOBINFO_TIME_UNITS, time);
        }
    }
    (void)printer;
    // The page switch counts here as well, although no text is built for it above.
    info->annotationOn = any ? 1 : 0;
    return 1;
}

INT evt_OnStartDoc(HANDLE printer, HDC dc, const DOCINFOW *const *docInfo)
{
    JobRecord *record = dc ? evt_FindJobRecord(printer) : nullptr;
    if (!record)
        return TRC_ERROR(-1);
    // A handle can start more than one document, so whatever the previous one left in the record
    // is cleared first.
    evt_FreeJobData(record);
    record->faxAnswer = record->promptDue = record->prompted = 0;
    record->documentName[0] = 0;
    record->userName[0] = 0;
    record->jobInfo.annotationOn = 0;
    std::memset(&record->appEscape, 0, sizeof record->appEscape);
    // From here on evt_ConfirmSharedPrinter and evt_ResendJobData accept the record; before it the
    // first fails and the second does nothing.
    record->attached = 1;
    DWORD one = 1;
    if (!SendOk(dc, PESC_SET_UI_ATTACHED, &one, sizeof one))
        return TRC_ERROR(-1);
    // The device context's own settings replace the record's copy. This has to come before the
    // steps that read or complete record->settings.
    if (!SendOk(dc, PESC_GET_SETTINGS_BLOCK, nullptr, 0, &record->settings, dmv_SettingsSize(0)))
        return TRC_ERROR(-1);
    if (docInfo && *docInfo && (*docInfo)->lpszDocName)
        PutText(record->documentName, EVT_DOCUMENT_NAME_UNITS, (*docInfo)->lpszDocName);
    ModelSession *session = ddd_OpenSession(printer);
    if (!session)
        return TRC_ERROR(-1);
    INT result = 1;
    DWORD length = EVT_USER_NAME_UNITS;
    if (!dmv_LoadDeviceSettings(printer, &record->device, session))
        result = TRC_ERROR(-1);
    // A SYSTEM job without a Winlogon default user fails its start, as the driver always did.
    else if (!evt_GetUserName(record->userName, &length))
        result = TRC_ERROR(-1);
    else if (!SendOk(dc, PESC_GET_APPESC_STATE, nullptr, 0, &record->appEscape, sizeof record->appEscape))
        result = TRC_ERROR(-1);
    // These steps prepare the prompt, which reads both the settings and faxAnswer. The temp file
    // key is set before the lists are purged and before the extended settings are loaded.
    if (result == 1) {
        sto_SetTempFileKey(session);
        sto_PurgeTempFileLists();
        FillExtendedSettings(record, session);
        if (!SendOk(dc, PESC_GET_FAX_MODE, nullptr, 0, &record->faxAnswer, sizeof record->faxAnswer))
            result = TRC_ERROR(-1);
    }
    if (result == 1) {
        // A cancelled prompt fails the event, but the settings still go back and the job information is built.
        if (PromptForCredentials(record, session) != 1)
            result = -1;
        // Hands the graphics module the settings with the extended part filled in and, after OK,
        // the chosen credentials.
        if (!SendOk(dc, PESC_SET_SETTINGS_BLOCK, &record->settings, dmv_SettingsSize(0)))
            result = TRC_ERROR(-1);
        evt_BuildJobInfo(&record->jobInfo, printer, &record->settings, &record->device, record->documentName, session);
    }
    ddd_CloseSession(session);
    return result;
}

// Reads the settings afresh from the device context and does not use the record, so a page gets
// the margins of the paper set at that moment.
INT evt_OnStartPage(HANDLE printer, HDC dc)
{
    if (!dc)
        return TRC_ERROR(-1);
    auto *page = static_cast<DocumentSettings *>(dmv_AllocSettings(0));
    if (!page)
        return TRC_ERROR(-1);
    INT result = -1;
    if (SendOk(dc, PESC_GET_SETTINGS_BLOCK, nullptr, 0, page, dmv_SettingsSize(0))) {
        // Sent as it is when the paper cannot be mapped or its margins cannot be had, so the
        // escape goes out with defaults. Otherwise the trailer carries the mapped paper id, unlike
        // the one evt_AppendMarginTrailer attaches, which carries the setting itself.
        MarginTrailer trailer{PESC_NO_PAPER, kDefaultMargin, kDefaultMargin, kDefaultMargin, kDefaultMargin};
        INT paperId = 0;
        WORD form = static_cast<WORD>(evt_ReadSetting(page, nullptr, ITEM_DM_PAPER_SIZE));
        WORD margins[4];
        if (utl_FormIndexToPaperId(printer, form, &paperId) && paperId > 0 &&
            evt_GetPaperMargins(printer, static_cast<WORD>(paperId), evt_ReadSetting(page, nullptr, ITEM_MARGIN_LEVEL),
                                margins) == 0)
            trailer = MarginTrailer{static_cast<WORD>(paperId), margins[0], margins[1], margins[2], margins[3]};
        result = SendOk(dc, PESC_SET_PAGE_MARGINS, &trailer, sizeof trailer) ? 1 : TRC_ERROR(-1);
    }
    dmv_FreeSettings(page);
    return result;
}

INT evt_ConfirmSharedPrinter(HANDLE printer, HDC dc)
{
    JobRecord *record = evt_FindJobRecord(printer);
    if (!record || !record->attached)
        return TRC_ERROR(-1);
    record->promptDue = 0;
    if (!SendOk(dc, PESC_GET_PROMPT_DUE, nullptr, 0, &record->promptDue, sizeof record->promptDue))
        return TRC_ERROR(-1);
    if (!record->promptDue)
        return 1;
    // Each check from here on that rules the question out answers 1, an unreadable printer
    // included: the job goes on without being asked about.
    if (ReadFlag(&record->settings, nullptr, ITEM_HEADER_MODE) != 1)
        return 1;
    auto *info = reinterpret_cast<PRINTER_INFO_2W *>(utl_GetPrinterAlloc(printer, 2));
    if (!info)
        return 1;
    // Both bits are needed; a printer that is only shared or only on the network is not asked
    // about.
    bool ask = (info->Attributes & PRINTER_ATTRIBUTE_SHARED) && (info->Attributes & PRINTER_ATTRIBUTE_NETWORK);
    GlobalFree(info);
    if (!ask)
        return 1;
    WCHAR text[261] = {};
    utl_LoadResourceString(kStringSharedPrinter, text, 261);
    WCHAR caption[33] = {};
    PutText(caption, 33, record->settings.devmode.dm.dmDeviceName);
    UINT flags = MB_OKCANCEL | MB_ICONEXCLAMATION;
    if (uut_IsRtlUiLanguage())
        flags |= MB_RTLREADING | MB_RIGHT;
    int answer = MessageBoxW(GetActiveWindow(), text, caption, flags);
    // Noted whatever the answer was; evt_ResendJobData then tells the graphics module with
    // PESC_SET_PROMPTED.
    record->prompted = 1;
    // Only Cancel stops the job. A message box that could not be shown answers 0, which counts as
    // going on.
    return answer == IDCANCEL ? -1 : 1;
}

INT evt_BuildHeaderTable(HANDLE printer, HDC dc)
{
    JobRecord *record = evt_FindJobRecord(printer);
    if (!record)
        return 1;
    if (ReadFlag(&record->settings, &record->device, ITEM_FAX_MODE) == 0)
        return 1;
    if (!SendOk(dc, PESC_GET_FAX_MODE, nullptr, 0, &record->faxAnswer, sizeof record->faxAnswer))
        return 1;
    ModelSession *session = ddd_OpenSession(printer);
    if (!session)
        return 1;
    // Without a fax answer there is one header. On a fax model with three recipients there are
    // three, or one when a single header serves them all.
    DWORD count = 1;
    WORD recipients = static_cast<WORD>(evt_ReadSetting(&record->settings, &record->device, ITEM_FAX_RECIPIENT_COUNT));
    bool oneForAll = evt_ReadSetting(&record->settings, &record->device, ITEM_FAX_ONE_HEADER) != 0;
    void *list = nullptr;
    if (record->faxAnswer) {
        WORD listed = 0;
        list = sto_GetFaxList(printer, 0, 0, nullptr, &listed);
        count = oneForAll ? 1 : recipients;
    }
    INT result = 1;
    INT bound = jhd_GetHeaderSize(session->mainFile, session->linkedFile);
    // The size is computed in 64 bits; a table the graphics module would refuse
    // (above its limit) is not made, so that the resend does not fail on it.
    ULONGLONG bytes = PESC_HEADER_HEAD_BYTES + ULONGLONG{count} * (static_cast<ULONGLONG>(bound) + 8);
    BYTE *table = nullptr;
    // A negative bound is ruled out first, since it would have turned into a huge number in the
    // size above. With no table the function still answers 1.
    if (bound >= 0 && bytes - PESC_HEADER_HEAD_BYTES <= PESC_HEADER_TABLE_LIMIT)
        table = static_cast<BYTE *>(GlobalAlloc(GPTR, static_cast<SIZE_T>(bytes)));
    if (table) {
        DWORD stride = static_cast<DWORD>(bound) + 4;
        auto *head = reinterpret_cast<HeaderStringTable *>(table);
        *head = HeaderStringTable{count, static_cast<DWORD>(bound), PESC_HEADER_HEAD_BYTES,
                                  PESC_HEADER_HEAD_BYTES + count * stride};
        for (DWORD i = 0; i < count; i++) {
            // The first and last list entry a header covers. With three recipients, one header for
            // all takes 0 to 2, and separate headers take 0 to 0, 1 to 1 and 2 to 2. Without
            // recipients the single header keeps 0 to 0, as 0 - 1 would wrap.
            FaxEntryRange range{static_cast<WORD>(oneForAll ? 0 : i),
                                static_cast<WORD>(oneForAll && recipients ? recipients - 1 : i), list};
            HeaderRequest request{};
            request.documentSettings = &record->settings;
            request.deviceSettings = &record->device;
            request.documentName = record->documentName;
            request.jobAttributes = 1;
            request.faxEntries = record->faxAnswer ? &range : nullptr;
            request.printer = printer;
            BYTE *entry = table + PESC_HEADER_HEAD_BYTES + size_t{i} * stride;
            // The builder writes its NUL too: one byte past the bound would
            // reach the next entry, so the text goes through a buffer of bound + 1.
            auto *buffer = static_cast<CHAR *>(GlobalAlloc(GPTR, static_cast<SIZE_T>(bound) + 1));
            INT written = buffer ? jhd_BuildHeader(session->mainFile, session->linkedFile, &request, buffer,
                                                   static_cast<DWORD>(bound) + 1)
                                 : -1;
            // One failed header drops the whole table, and the record's earlier one too, so no
            // partial set is sent. The loop must end here because table is now null.
            if (written < 0 || written > bound) {
                if (buffer)
                    GlobalFree(buffer);
                GlobalFree(table);
                table = nullptr;
                evt_FreeJobData(record);
                result = TRC_ERROR(-1);
                break;
            }
            DWORD length = static_cast<DWORD>(written);
            std::memcpy(entry, &length, 4);
            std::memcpy(entry + 4, buffer, length);
            GlobalFree(buffer);
            // The offset is taken from the request after jhd_BuildHeader has run, and goes into
            // the array behind the entries at the same index as its header.
            std::memcpy(table + head->placeholderOffset + size_t{i} * 4, &request.bktpOffset, 4);
        }
    }
    if (table) {
        // The previous resend's table is freed before the new one takes its place; from then on
        // the record owns it.
        evt_FreeJobData(record);
        record->headerTable = reinterpret_cast<HeaderStringTable *>(table);
    }
    if (list)
        GlobalFree(list);
    ddd_CloseSession(session);
    return result;
}

INT evt_ResendJobData(HANDLE printer, HDC dc)
{
    JobRecord *record = evt_FindJobRecord(printer);
    if (!record)
        return TRC_ERROR(-1);
    if (!record->attached)
        return 1;
    // The answer is not checked: if the escape fails, the batch goes out with the settings the
    // record already holds.
    Send(dc, PESC_GET_SETTINGS_BLOCK, nullptr, 0, &record->settings, dmv_SettingsSize(0));
    INT result = evt_BuildHeaderTable(printer, dc);
    // Collected with &=, which does not short-circuit: every escape below is still sent after one
    // has failed, so a batch that was begun also gets its end.
    bool ok = true;
    WORD begin = PESC_BATCH_BEGIN, end = PESC_BATCH_END;
    ok &= SendOk(dc, PESC_SETTINGS_BATCH, &begin, sizeof begin);
    // Only the paper region needs the model. Without a session it is left out and the result
    // becomes -1, but the rest of the batch is still sent.
    if (ModelSession *session = ddd_OpenSession(printer)) {
        DWORD caps = ddd_GetHeaderNumber(session->mainFile, kHeaderCapabilities, 4, 4);
        WORD region = static_cast<WORD>(utl_IsInchRegion((caps & kCapInchRegion) ? 1 : 0));
        ok &= SendOk(dc, PESC_SET_PAPER_REGION, &region, sizeof region);
        ddd_CloseSession(session);
    } else {
        result = TRC_ERROR(-1);
    }
    ok &= SendOk(dc, PESC_SET_DOCUMENT_NAME, record->documentName, PESC_DOCUMENT_NAME_BYTES);
    ok &= SendOk(dc, PESC_SET_SETTINGS_BLOCK, &record->settings, dmv_SettingsSize(0));
    ok &= SendOk(dc, PESC_SET_DEVICE_CONFIG, &record->device, sizeof(DeviceSettings));
    ok &= SendOk(dc, PESC_SET_JOB_INFO, &record->jobInfo, sizeof record->jobInfo);
    ok &= SendOk(dc, PESC_SET_APPESC_STATE, &record->appEscape, sizeof record->appEscape);
    if (record->prompted) {
        DWORD one = 1;
        ok &= SendOk(dc, PESC_SET_PROMPTED, &one, sizeof one);
    }
    // Sent only when a table exists; its byte count is worked out again from the count and bound
    // in its head.
    if (record->headerTable)
        ok &= SendOk(dc, PESC_SET_HEADER_TABLE, record->headerTable,
                     static_cast<size_t>(evt_HeaderTableBytes(record->headerTable)));
    ok &= SendOk(dc, PESC_SETTINGS_BATCH, &end, sizeof end);
    // A failed escape gives -1; otherwise the result carries a header or session failure from
    // above, even though the batch itself went through.
    return ok ? result : TRC_ERROR(-1);
}

// A setting as a number; 0 when it cannot be read.
INT evt_ReadSetting(DocumentSettings *doc, DeviceSettings *dev, WORD item)
{
    return itm_ReadIntItem(item, doc, dev);
}
