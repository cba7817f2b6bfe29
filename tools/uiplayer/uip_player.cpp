// The user-interface module's escapes played on a device context (see uip.h).
#include "uip.h"

#include "ddd_session.h"
#include "pesc.h"
#include "itm_behav.h"
#include "itm_ids.h"
#include "jhd.h"
#include "sto.h"
#include "utl.h"
#include "utl_graphics.h"
#include "utl_stamp.h"

#include <winspool.h>

#include <cstring>

namespace {

// Switches of the header and footer texts: user, user and computer,
// document, page number, date, time.
const WORD kTextSwitch = ITEM_ANNOTATION_SWITCH_FIRST;
// Setting that asks for prebuilt job headers.
const WORD kPrebuiltHeaders = ITEM_FAX_MODE;
// Fax settings of the header table: one header for all recipients, and their count.
const WORD kFaxRecipients = ITEM_FAX_RECIPIENT_COUNT;
// The model capability under which the paper region follows the user's locale.
const DWORD kCapInchRegion = 0x400000u;

// Offsets of the job information on the wire.
const size_t kInfoUser = 16, kInfoOwner = 144, kInfoDocument = 208, kInfoDate = 732, kInfoTime = 754;

// Every escape of the player goes through here, so the log in sent is complete and in sending
// order. An answer of 0 or less is logged like the others and judged by the caller.
int Send(UipPlayer *p, int code, const void *in, size_t inSize, void *out, size_t outSize)
{
    int answer = ExtEscape(p->dc, code, static_cast<int>(inSize), static_cast<LPCSTR>(in), static_cast<int>(outSize),
                           static_cast<LPSTR>(out));
    p->sent.push_back(UipSent{code, answer});
    return answer;
}

// Sends one escape of a batch: false when it answered 0 or less.
bool SendOk(UipPlayer *p, int code, const void *in, size_t inSize, void *out = nullptr, size_t outSize = 0)
{
    return Send(p, code, in, inSize, out, outSize) > 0;
}

// dev may be null for an item kept in the DEVMODE, as when uip_OnStartPage reads the paper size.
INT ReadItem(DocumentSettings *doc, DeviceSettings *dev, WORD item)
{
    return itm_ReadIntItem(item, doc, dev);
}

// Changes are applied in list order, so a later one for the same item wins. An id without a map
// entry is skipped. The device settings handed along are the player's own, whichever document
// block is being changed.
void ApplyChanges(UipPlayer *p, DocumentSettings *doc)
{
    for (const auto &c : p->changes) {
        const ItemMapEntry *entry = itm_FindEntry(c.first, nullptr);
        if (!entry)
            continue;
        ValueSlot slot{};
        slot.raw = c.second;
        itm_SetItemValue(c.first, doc, &p->device, -1, entry->type, &slot);
    }
}

// chars counts UTF-16 units with the terminator and must be at least 1. The text is cut to chars -
// 1 units, and clearing the whole field first ends it and leaves no remains of a longer text.
void PutText(BYTE *field, size_t chars, const std::u16string &text)
{
    size_t n = text.size() < chars - 1 ? text.size() : chars - 1;
    std::memset(field, 0, chars * 2);
    std::memcpy(field, text.data(), n * 2);
}

// Pads with zeros to digits places but never cuts: Number(7, 2) gives "07", while Number(2024, 2)
// runs on until value is 0 and gives "2024".
std::u16string Number(unsigned value, int digits)
{
    std::u16string s;
    for (int i = 0; i < digits || value; i++) {
        s.insert(s.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    }
    return s;
}

// The job information as the user-interface module fills it: the texts
// whose switches are on, and the content flag.
void BuildJobInfo(UipPlayer *p)
{
    // A text whose switch is off has to read as empty, so nothing of the previous document's
    // record may stay.
    std::memset(p->jobInfo, 0, sizeof p->jobInfo);
    bool any = false;
    bool on[6];
    // Switch 3, the page number, has no text in this record, yet it counts towards the content
    // flag like the others.
    for (int i = 0; i < 6; i++) {
        on[i] = ReadItem(&p->settings, &p->device, static_cast<WORD>(kTextSwitch + i)) == 1;
        any = any || on[i];
    }
    // The name serves both the user field and the user-and-computer field, so it is fetched before
    // either switch is looked at.
    WCHAR user[257] = {};
    DWORD length = 257;
    std::u16string name = GetUserNameW(user, &length) && user[0] ? std::u16string(user) : u"UnknownUser";
    if (on[0])
        PutText(p->jobInfo + kInfoUser, 64, name);
    if (on[1]) {
        WCHAR computer[64] = {};
        DWORD size = 64;
        std::u16string host = GetComputerNameW(computer, &size) ? std::u16string(computer) : u"UnkownHost";
        PutText(p->jobInfo + kInfoOwner, 32, name + u"\\" + host);
    }
    if (on[2])
        PutText(p->jobInfo + kInfoDocument, 261, p->documentName);
    // Date and time come from one reading, so they cannot fall on different sides of midnight.
    SYSTEMTIME now{};
    GetLocalTime(&now);
    if (on[4])
        PutText(p->jobInfo + kInfoDate, 11, Number(now.wYear, 4) + u"/" + Number(now.wMonth, 2) + u"/" +
                                               Number(now.wDay, 2));
    // The fields end exactly at the record's end: the date's 11 units take 22 bytes from 732 to
    // 754, and the time's 7 units take 14 more, to 768.
    if (on[5])
        PutText(p->jobInfo + kInfoTime, 7, Number(now.wHour, 2) + u":" + Number(now.wMinute, 2));
    DWORD flag = any ? 1 : 0;
    std::memcpy(p->jobInfo, &flag, 4);
}

// Copies bytes because a header entry may start at an offset that is not a multiple of 4. The
// vector must already reach at + 4.
void PutDword(std::vector<BYTE> &bytes, size_t at, DWORD value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// Sends the whole state again inside a batch. Before a document start has set attached, it sends
// nothing and answers 1. A failed step does not end it early: &= still makes each call, so the
// closing batch escape goes out and the graphics module's settings lock is released.
int Resend(UipPlayer *p)
{
    if (!p->attached)
        return 1;
    Send(p, PESC_GET_SETTINGS_BLOCK, nullptr, 0, &p->settings, sizeof p->settings);
    int result = 1;
    // Built before the batch opens, since the builder itself asks for the fax mode and needs the
    // settings just fetched. An empty table only means that no table escape is sent; result turns
    // -1 when a header could not be built.
    p->headerTable = uip_BuildHeaderTable(p, &result);
    p->hasHeaderTable = !p->headerTable.empty();
    bool ok = true;
    WORD begin = 0, end = 1;
    ok &= SendOk(p, PESC_SETTINGS_BATCH, &begin, sizeof begin);
    ModelSession *session = ddd_OpenSession(p->printer);
    if (session) {
        WORD region = static_cast<WORD>(utl_IsInchRegion(ddd_HasCapability(session->mainFile, kCapInchRegion) ? 1 : 0));
        ok &= SendOk(p, PESC_SET_PAPER_REGION, &region, sizeof region);
        ddd_CloseSession(session);
    } else {
        // Only the region is left out without a session; the batch is already open and must still
        // be completed.
        result = -1;
    }
    BYTE name[UIP_DOCUMENT_NAME_BYTES] = {};
    PutText(name, UIP_DOCUMENT_NAME_BYTES / 2, p->documentName);
    ok &= SendOk(p, PESC_SET_DOCUMENT_NAME, name, sizeof name);
    ok &= SendOk(p, PESC_SET_SETTINGS_BLOCK, &p->settings, sizeof p->settings);
    ok &= SendOk(p, PESC_SET_DEVICE_CONFIG, &p->device, sizeof p->device);
    ok &= SendOk(p, PESC_SET_JOB_INFO, p->jobInfo, sizeof p->jobInfo);
    ok &= SendOk(p, PESC_SET_APPESC_STATE, p->appState, sizeof p->appState);
    // Cleared at each document start, so this escape goes out only when the flag was set after
    // that.
    if (p->prompted) {
        DWORD one = 1;
        ok &= SendOk(p, PESC_SET_PROMPTED, &one, sizeof one);
    }
    if (!p->faxList.empty())
        ok &= SendOk(p, PESC_SET_FAX_LIST, p->faxList.data(), p->faxList.size());
    if (p->hasHeaderTable)
        ok &= SendOk(p, PESC_SET_HEADER_TABLE, p->headerTable.data(), p->headerTable.size());
    ok &= SendOk(p, PESC_SETTINGS_BATCH, &end, sizeof end);
    return ok ? result : -1;
}

// A pass bracket around one placed instance: begin, place, end.
bool Bracket(UipPlayer *p, int code)
{
    // The closing escape is sent even when the placing fails, so the pass is not left on.
    DWORD on = 1, off = 0;
    INT at[2] = {0, 0};
    bool ok = SendOk(p, code, &on, sizeof on);
    ok &= SendOk(p, PESC_PLACE_OVERLAY, at, sizeof at);
    ok &= SendOk(p, code, &off, sizeof off);
    return ok;
}

}  // namespace

// Layers the settings so that the later source wins: the model's defaults, the printer's DEVMODE,
// then the caller's changes. Any failure after the printer is opened ends in uip_Close. The player
// must hold no open handles on entry, as they would be overwritten.
bool uip_Open(UipPlayer *p, const char16_t *printerName, std::vector<std::pair<WORD, ULONGLONG>> changes)
{
    p->printerName = printerName;
    p->changes = std::move(changes);
    if (!OpenPrinterW(p->printerName.data(), &p->printer, nullptr))
        return false;
    ModelSession *session = ddd_OpenSession(p->printer);
    if (!session) {
        uip_Close(p);
        return false;
    }
    // The model's default block, the printer's current DEVMODE over it, and the device settings.
    bool ok = itm_BuildDefaultSettings(session, &p->defaults, nullptr, p->printerName.c_str()) != 0;
    DocumentSettings current{};
    DWORD size = DRIVER_DEVMODE_SIZE;
    INT converted = 0;
    if (PRINTER_INFO_2W *info = dmv_GetPrinterInfoWithSettings(p->printer, session, &current, &size, &converted))
        GlobalFree(info);
    // Without a converted DEVMODE the one from the default block stays.
    if (converted)
        p->defaults.devmode = current.devmode;
    ok = ok && dmv_LoadDeviceSettings(p->printer, &p->device, session) != 0;
    // Has to follow the loading of the device settings, which would otherwise overwrite a change
    // made in them.
    ApplyChanges(p, &p->defaults);
    // A paper given by its number takes the form name of that paper, which the
    // driver reads before the number: else the DEVMODE's old form would win.
    for (const auto &c : p->changes)
        if (c.first == ITEM_DM_PAPER_SIZE && ok)
            ok = itm_ResolveFormPaper(session, p->printer, &p->defaults, &p->device) != 0;
    ddd_CloseSession(session);
    if (ok)
        p->dc = CreateDCW(nullptr, p->printerName.c_str(), nullptr,
                          reinterpret_cast<const DEVMODEW *>(&p->defaults.devmode));
    if (!p->dc) {
        uip_Close(p);
        return false;
    }
    return true;
}

// Nulling both handles makes a second call do nothing. The log and the records stay readable after
// closing.
void uip_Close(UipPlayer *p)
{
    if (p->dc)
        DeleteDC(p->dc);
    if (p->printer)
        ClosePrinter(p->printer);
    p->dc = nullptr;
    p->printer = nullptr;
}

// Comes before StartDocW. It resets what belongs to one document but not the log, so a test notes
// the size of sent to pick out one event's escapes.
int uip_OnStartDoc(UipPlayer *p, const char16_t *documentName)
{
    if (!p->dc)
        return -1;
    p->headerTable.clear();
    p->hasHeaderTable = false;
    p->faxAnswer = p->promptDue = p->prompted = 0;
    std::memset(p->appState, 0, sizeof p->appState);
    // 260 characters and a terminator fill the 261 units of both the document name record and the
    // job information's field.
    p->documentName = std::u16string(documentName ? documentName : u"").substr(0, 260);
    p->attached = 1;
    DWORD one = 1;
    bool ok = SendOk(p, PESC_SET_UI_ATTACHED, &one, sizeof one);
    ok &= SendOk(p, PESC_GET_SETTINGS_BLOCK, nullptr, 0, &p->settings, sizeof p->settings);
    ok &= SendOk(p, PESC_GET_APPESC_STATE, nullptr, 0, p->appState, sizeof p->appState);
    // The extended settings live on this side: the model's default block stands in for the stored ones.
    dmv_CopyExtendedSettings(&p->settings, &p->defaults);
    // The fetch and the copy above have both overwritten the block, so the changes are applied
    // anew for each document.
    ApplyChanges(p, &p->settings);
    ok &= SendOk(p, PESC_GET_FAX_MODE, nullptr, 0, &p->faxAnswer, sizeof p->faxAnswer);
    ok &= SendOk(p, PESC_SET_SETTINGS_BLOCK, &p->settings, sizeof p->settings);
    // Reads the text switches from the completed settings, so it comes after them. The record is
    // only kept here; Resend sends it.
    BuildJobInfo(p);
    return ok ? 1 : -1;
}

int uip_OnStartDocPost(UipPlayer *p)
{
    if (!p->dc || !p->attached)
        return -1;
    // The answer is recorded for the caller and steers nothing here; clearing it keeps an earlier
    // one from being mistaken for this one.
    p->promptDue = 0;
    if (!SendOk(p, PESC_GET_PROMPT_DUE, nullptr, 0, &p->promptDue, sizeof p->promptDue))
        return -1;
    return Resend(p);
}

int uip_OnResetDcPost(UipPlayer *p)
{
    return Resend(p);
}

int uip_OnStartPage(UipPlayer *p)
{
    if (!p->dc)
        return -1;
    // Fetched into a local block, so the completed settings in the player stay as they are.
    DocumentSettings page;
    if (!SendOk(p, PESC_GET_SETTINGS_BLOCK, nullptr, 0, &page, sizeof page))
        return -1;
    // Paper id (256 when the form maps to none), then left, right, top and bottom.
    WORD trailer[5] = {UIP_NO_PAPER, p->margins[0], p->margins[1], p->margins[2], p->margins[3]};
    INT paperId = 0;
    WORD form = static_cast<WORD>(ReadItem(&page, nullptr, ITEM_DM_PAPER_SIZE));
    // The DEVMODE's paper number is looked up on this printer; the trailer keeps 256 unless the
    // lookup succeeds with a positive id.
    if (utl_FormIndexToPaperId(p->printer, form, &paperId) && paperId > 0)
        trailer[0] = static_cast<WORD>(paperId);
    static_assert(sizeof trailer == UIP_MARGINS_BYTES);
    return SendOk(p, PESC_SET_PAGE_MARGINS, trailer, sizeof trailer) ? 1 : -1;
}

int uip_OnPageOverlays(UipPlayer *p, int endOfDocument)
{
    if (!p->dc)
        return -1;
    DWORD which = endOfDocument ? 1 : 0;
    DWORD info[UIP_OVERLAY_INFO_BYTES / 4] = {};
    // Overlays are optional: a refused query, or none due, counts as success.
    if (!SendOk(p, PESC_GET_OVERLAY_INFO, &which, sizeof which, info, sizeof info))
        return 1;
    if (!info[0] && !info[1] && !info[2])
        return 1;
    // Its contents are not read; the fetch is sent for its place in the order of escapes.
    DocumentSettings now;
    if (!SendOk(p, PESC_GET_SETTINGS_BLOCK, nullptr, 0, &now, sizeof now))
        return 1;
    bool ok = true;
    if (info[1])
        ok &= Bracket(p, PESC_STAMP_DRAWING);
    if (info[0])
        ok &= Bracket(p, PESC_STAMP_DRAWING);
    // Not done through Bracket, because the job information is fetched between the begin and the
    // placing.
    if (info[2]) {
        BYTE back[UIP_JOB_INFO_BYTES];
        DWORD on = 1, off = 0;
        INT at[2] = {0, 0};
        ok &= SendOk(p, PESC_ANNOTATION_DRAWING, &on, sizeof on);
        ok &= SendOk(p, PESC_GET_JOB_INFO, nullptr, 0, back, sizeof back);
        ok &= SendOk(p, PESC_PLACE_OVERLAY, at, sizeof at);
        ok &= SendOk(p, PESC_ANNOTATION_DRAWING, &off, sizeof off);
    }
    return ok ? 1 : -1;
}

std::vector<BYTE> uip_BuildHeaderTable(UipPlayer *p, int *result)
{
    *result = 1;
    // With a bound of 100 and three recipients the stride is 104 and the table 16 + 3 x 108 = 340
    // bytes: entries at 16, 120 and 224, placeholder offsets from 328. An empty table with result
    // 1 means none was wanted or a query, session or size was not to be had.
    std::vector<BYTE> table;
    if (ReadItem(&p->settings, &p->device, kPrebuiltHeaders) == 0)
        return table;
    if (!SendOk(p, PESC_GET_FAX_MODE, nullptr, 0, &p->faxAnswer, sizeof p->faxAnswer))
        return table;
    ModelSession *session = ddd_OpenSession(p->printer);
    if (!session)
        return table;
    // One header; on a fax model one for all recipients or one for each.
    DWORD count = 1;
    WORD recipients = static_cast<WORD>(ReadItem(&p->settings, &p->device, kFaxRecipients));
    bool oneForAll = ReadItem(&p->settings, &p->device, ITEM_FAX_ONE_HEADER) != 0;
    WORD listed = 0;
    // list owns the block from the printer data and is freed at the end; recipientList only points
    // at it or at the player's own list.
    void *list = nullptr;
    const void *recipientList = nullptr;
    if (p->faxAnswer) {
        // The list the player holds, else the one in the printer data.
        if (p->faxList.empty())
            recipientList = list = sto_GetFaxList(p->printer, 0, 0, nullptr, &listed);
        else
            recipientList = p->faxList.data();
        // The number comes from the setting, not from the list, so a test that fills faxList sets
        // the recipient count to match.
        count = oneForAll ? 1 : recipients;
    }
    INT bound = jhd_GetHeaderSize(session->mainFile, session->linkedFile);
    if (bound >= 0) {
        DWORD stride = static_cast<DWORD>(bound) + 4;
        table.assign(16 + static_cast<size_t>(count) * (stride + 4), 0);
        PutDword(table, 0, count);
        PutDword(table, 4, static_cast<DWORD>(bound));
        PutDword(table, 8, 16);
        PutDword(table, 12, 16 + count * stride);
        std::vector<CHAR> text(static_cast<size_t>(bound) + 1);
        for (DWORD i = 0; i < count; i++) {
            // First and last recipient, both included: with three recipients one shared header
            // covers 0 to 2, separate ones cover i to i. The test on recipients keeps 0 - 1 from
            // becoming 65535.
            FaxEntryRange range{static_cast<WORD>(oneForAll ? 0 : i),
                                static_cast<WORD>(oneForAll && recipients ? recipients - 1 : i), recipientList};
            HeaderRequest request{};
            request.documentSettings = &p->settings;
            request.deviceSettings = &p->device;
            request.documentName = p->documentName.c_str();
            request.jobAttributes = 1;
            request.faxEntries = p->faxAnswer ? &range : nullptr;
            request.printer = p->printer;
            INT written = jhd_BuildHeader(session->mainFile, session->linkedFile, &request, text.data(),
                                          static_cast<DWORD>(text.size()));
            if (written < 0) {
                // One failed header drops the whole table; break rather than return, so the list
                // and the session are still released.
                table.clear();
                *result = -1;
                break;
            }
            // The entry holds the header's real length; the bytes after it up to the stride stay
            // zero.
            PutDword(table, 16 + i * stride, static_cast<DWORD>(written));
            std::memcpy(table.data() + 16 + i * stride + 4, text.data(), static_cast<size_t>(written));
            PutDword(table, 16 + count * stride + i * 4, request.bktpOffset);
        }
    }
    if (list)
        GlobalFree(list);
    ddd_CloseSession(session);
    return table;
}

// Only the GDI calls decide the result. Escapes that failed show in the log, which the caller
// checks.
int uip_PlayDocument(UipPlayer *p, const char16_t *documentName, int pages)
{
    uip_OnStartDoc(p, documentName);
    std::u16string name = documentName ? documentName : u"";
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = name.c_str();
    int job = StartDocW(p->dc, &doc);
    if (job <= 0)
        return 0;
    uip_OnStartDocPost(p);
    for (int i = 0; i < pages; i++) {
        if (StartPage(p->dc) <= 0)
            return 0;
        uip_OnStartPage(p);
        uip_OnPageOverlays(p, 0);
        if (EndPage(p->dc) <= 0)
            return 0;
    }
    uip_OnPageOverlays(p, 1);
    return EndDoc(p->dc) > 0 ? job : 0;
}

std::vector<int> uip_SentCodes(const UipPlayer *p)
{
    std::vector<int> codes;
    for (const auto &s : p->sent)
        codes.push_back(s.code);
    return codes;
}

// Searches from the newest entry back, so a resend's answer hides earlier ones. An escape answered
// with 0 looks the same as one never sent.
int uip_LastAnswer(const UipPlayer *p, int code)
{
    for (auto it = p->sent.rbegin(); it != p->sent.rend(); ++it)
        if (it->code == code)
            return it->answer;
    return 0;
}
