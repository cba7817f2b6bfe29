// DrvDocumentEvent: one handler per event, found by its code in a table; the
// entry and exit trace lines around it.
#include "evt_docevent.h"

#include "trc.h"

#include <winddiui.h>

namespace {

struct EventCall {
    HANDLE printer;
    HDC dc;
    ULONG inSize;
    PVOID in;
    ULONG outSize;
    PVOID out;
};

typedef int (*EventHandler)(const EventCall &call);

// CREATEDCPRE: the printer handle gets its record; GDI keeps the
// application's DEVMODE.
int OnCreateDcPre(const EventCall &call)
{
    return evt_NewJobRecord(call.printer) ? DOCUMENTEVENT_SUCCESS : DOCUMENTEVENT_FAILURE;
}

// CREATEDCPOST and RESETDCPOST: nothing was handed out to free.
int OnCreateDcPost(const EventCall &)
{
    return DOCUMENTEVENT_SUCCESS;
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
    {DOCUMENTEVENT_DELETEDC, OnDeleteDc},
};

} // namespace

int WINAPI DrvDocumentEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    trc_Enter(TEXT("DrvDocumentEvent"));
    if (!printer)
        return DOCUMENTEVENT_FAILURE;
    int result = DOCUMENTEVENT_UNSUPPORTED;
    for (const auto &h : kHandlers)
        if (h.event == event) {
            result = h.handler(EventCall{printer, dc, inSize, in, outSize, out});
            break;
        }
    trc_Leave(TEXT("DrvDocumentEvent RetValue = %d, iEsc = %d"), result, event);
    return result;
}
