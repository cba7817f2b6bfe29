// DrvDocumentEvent: one handler per event, found by its code in a table; the
// entry and exit trace lines around it.
#include "evt_docevent.h"

#include "trc.h"

#include <winddiui.h>

namespace {

// The raw arguments of one call, bundled so that the table's handlers share one signature. The
// buffers stay the caller's, and a size is checked before a buffer is read or written.
struct EventCall {
    HANDLE printer;
    HDC dc;
    ULONG inSize;
    PVOID in;
    ULONG outSize;
    PVOID out;
};

typedef int (*EventHandler)(const EventCall &call);

// A DEVMODE pointer the input points to; null when the input is missing or short.
PDEVMODEW *PointerIn(const EventCall &call)
{
    return call.in && call.inSize >= sizeof(PDEVMODEW) ? static_cast<PDEVMODEW *>(call.in) : nullptr;
}

// Null means there is nowhere to hand a block out; evt_AppendMarginTrailer then builds none and
// still answers 1.
PDEVMODEW *SlotOut(const EventCall &call)
{
    return call.out && call.outSize >= sizeof(PDEVMODEW) ? static_cast<PDEVMODEW *>(call.out) : nullptr;
}

// CREATEDCPRE: the DEVMODE handed out for the new device context, then the
// printer handle's record.
int OnCreateDcPre(const EventCall &call)
{
    // The input here is a structure with the DEVMODE pointer in pdm, while RESETDCPRE passes a
    // pointer to the pointer itself. No input at all is accepted and means the application gave no
    // DEVMODE.
    if (call.in && call.inSize < sizeof(DOCEVENT_CREATEDCPRE))
        return TRC_ERROR(DOCUMENTEVENT_FAILURE);
    const DEVMODEW *app = call.in ? static_cast<const DOCEVENT_CREATEDCPRE *>(call.in)->pdm : nullptr;
    PDEVMODEW *slot = SlotOut(call);
    int result = evt_OnCreateDcPre(call.printer, app, slot);
    // Nothing to free at -1: the slot is filled by the last step, evt_AppendMarginTrailer, which
    // answers 1 on every path.
    if (result == -1)
        return DOCUMENTEVENT_FAILURE;
    if (!evt_NewJobRecord(call.printer)) {
        if (slot && *slot) {
            GlobalFree(*slot);
            *slot = nullptr;
        }
        return TRC_ERROR(DOCUMENTEVENT_FAILURE);
    }
    return result;
}

// CREATEDCPOST: frees the block handed out at CREATEDCPRE.
int OnCreateDcPost(const EventCall &call)
{
    if (PDEVMODEW *handed = PointerIn(call)) {
        if (*handed)
            GlobalFree(*handed);
    }
    return DOCUMENTEVENT_SUCCESS;
}

// The same merge as at CREATEDCPRE, but no record is made: the handle keeps the one it has, with
// its attached state.
int OnResetDcPre(const EventCall &call)
{
    PDEVMODEW *given = PointerIn(call);
    if (call.in && !given)
        return TRC_ERROR(DOCUMENTEVENT_FAILURE);
    return evt_OnCreateDcPre(call.printer, given ? *given : nullptr, SlotOut(call));
}

// Before the first STARTDOC the record is not attached, so the resend answers 1 without sending an
// escape.
int OnResetDcPost(const EventCall &call)
{
    OnCreateDcPost(call);
    return evt_ResendJobData(call.printer, call.dc);
}

// The input is a pointer to the DOCINFOW pointer. A missing or short one becomes null, which
// leaves the job without a document name but does not fail it.
int OnStartDoc(const EventCall &call)
{
    const DOCINFOW *const *info =
        call.in && call.inSize >= sizeof(DOCINFOW *) ? static_cast<const DOCINFOW *const *>(call.in) : nullptr;
    return evt_OnStartDoc(call.printer, call.dc, info);
}

int OnStartPage(const EventCall &call)
{
    return evt_OnStartPage(call.printer, call.dc);
}

// The question comes before the resend, so a cancelled job returns -1 here and sends no batch.
int OnStartDocPost(const EventCall &call)
{
    if (!call.dc)
        return TRC_ERROR(DOCUMENTEVENT_FAILURE);
    int confirmed = evt_ConfirmSharedPrinter(call.printer, call.dc);
    return confirmed == 1 ? evt_ResendJobData(call.printer, call.dc) : confirmed;
}

int OnEndPage(const EventCall &call)
{
    return call.dc ? evt_DrawPageOverlays(call.dc, 0) : TRC_ERROR(DOCUMENTEVENT_FAILURE);
}

int OnEndDoc(const EventCall &call)
{
    return call.dc ? evt_DrawPageOverlays(call.dc, 1) : TRC_ERROR(DOCUMENTEVENT_FAILURE);
}

int OnDeleteDc(const EventCall &call)
{
    return evt_DeleteJobRecord(call.printer);
}

const struct {
    int event;
    EventHandler handler;
} kHandlers[] = {
    {DOCUMENTEVENT_CREATEDCPRE, OnCreateDcPre},
    {DOCUMENTEVENT_CREATEDCPOST, OnCreateDcPost},
    {DOCUMENTEVENT_RESETDCPRE, OnResetDcPre},
    {DOCUMENTEVENT_RESETDCPOST, OnResetDcPost},
    {DOCUMENTEVENT_STARTDOC, OnStartDoc},
    {DOCUMENTEVENT_STARTPAGE, OnStartPage},
    {DOCUMENTEVENT_ENDPAGE, OnEndPage},
    {DOCUMENTEVENT_ENDDOC, OnEndDoc},
    {DOCUMENTEVENT_DELETEDC, OnDeleteDc},
    {DOCUMENTEVENT_STARTDOCPOST, OnStartDocPost},
};

} // namespace

int WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    trc_Enter(TEXT("DrvDocumentEvent"));
    if (!printer)
        return DOCUMENTEVENT_FAILURE;
    // The answer for an event that has no entry in the table.
    int result = DOCUMENTEVENT_UNSUPPORTED;
    for (const auto &h : kHandlers)
        if (h.event == event) {
            result = h.handler(EventCall{printer, dc, inSize, in, outSize, out});
            break;
        }
    trc_Leave(TEXT("DrvDocumentEvent RetValue = %d, iEsc = %d"), result, event);
    return result;
}
