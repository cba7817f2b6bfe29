// Opening the device for the printer query and reading the trays it reports.
#include "pages/pcq.h"

#include "trc.h"
#include "utl.h"

#include <cstring>

namespace {

// Opens the device through its library and reads the trays and the network address. pcq_OpenDevice
// sets the library path, opens a handle, configures it and selects the device, and a caller that
// gets a handle must close it with pcq_LibCloseDevice. Tray readings come from a printer handle or
// from an opened library, and that choice also decides the unit of the sizes. The address check
// and the version packing at the end keep no state.
const UINT kLanguageString = 5146;
const INT kLanguageChars = 5;
const INT kMostTrays = 65535;  // tray indexes are 16 bits

bool ReadInteger(HANDLE printer, PcqLibrary *library, LPCWSTR name, WORD index, INT *value)
{
    return pcq_GetAttribute(PCQ_KIND_INTEGER, printer, library, name, index, value) == 1;
}

// A monitor size in tenths of a millimetre as micrometres; one that does not
// fit 31 bits becomes -1, which no paper matches.
DWORD MonitorSize(INT tenths)
{
    // Multiplying in 64 bits keeps a large reading from overflowing. 2970 becomes 297000, while
    // 21474837 gives 2147483700, just over 0x7FFFFFFF, and so becomes 0xFFFFFFFF.
    LONGLONG micrometres = static_cast<LONGLONG>(tenths) * 100;
    return micrometres < 0 || micrometres > 0x7FFFFFFF ? 0xFFFFFFFF : static_cast<DWORD>(micrometres);
}

} // namespace

VIDIZAHANDLE pcq_OpenDevice(HWND window, const DeviceOpenInfo *info, PcqLibrary *library, WORD mode,
                            LPCWSTR address)
{
    if (!info || !library || !pcq_SetLibraryPath(library, info->libraryPath))
        return 0;
    VIDIZAHANDLE handle = pcq_LibOpenDevice(library, info->connection, info->model, 0);
    if (!handle)
        return 0;
    // Four digits and a terminator fit, so the number is at most 9999 and fits a WORD. The text
    // "1031" builds up as 1, 10, 103, 1031, and a character other than a digit makes the open
    // fail.
    WCHAR text[kLanguageChars] = {};
    bool ok = utl_LoadResourceString(kLanguageString, text, kLanguageChars) > 0;
    WORD language = 0;
    for (INT i = 0; ok && text[i]; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            ok = false;
            break;
        }
        language = static_cast<WORD>(language * 10 + (text[i] - '0'));
    }
    ok = ok && pcq_LibSetAttribute(library, handle, "_VIDIZA_LangId", &language) == VIDIZA_OK &&
         pcq_LibSetAttribute(library, handle, "_VIDIZA_Mode", &mode) == VIDIZA_OK;
    if (ok && mode == PCQ_MODE_WEB_PAGE && address) {
        CHAR ansi[PCQ_OPEN_TEXT_CHARS];
        // The address to try is a hint: its answer is not relied on.
        if (WideCharToMultiByte(CP_ACP, 0, address, -1, ansi, sizeof ansi, nullptr, nullptr) > 0)
            pcq_LibSetAttribute(library, handle, "_VIDIZA_EWSTryAddress", ansi);
    }
    // Selection comes last, after language and mode have been set, and is skipped if either
    // failed.
    ok = ok && pcq_LibSelectDevice(library, handle, window, info->port, info->device, info->select) == VIDIZA_OK;
    if (!ok) {
        trc_Printf(TEXT("The printer query cannot open the device."));
        // The handle is closed here, so a caller that gets 0 has nothing to close.
        pcq_LibCloseDevice(library, handle);
        return 0;
    }
    return handle;
}

INT pcq_ReadDeviceTrays(HANDLE printer, PcqLibrary *library, TrayInfo **trays, DWORD *count)
{
    if (!trays || !count)
        return 0;
    *trays = nullptr;
    *count = 0;
    INT reported = 0;
    if (!ReadInteger(printer, library, TEXT("NumberOfInputTray"), 0, &reported))
        return 0;
    // The count sizes an array and a loop of 16-bit indexes.
    if (reported < 0 || reported > kMostTrays) {
        trc_Printf(TEXT("The printer reports %d trays."), reported);
        return 0;
    }
    // With no trays a one-element array is still allocated, and the call succeeds with a count of
    // 0.
    TrayInfo *list = new TrayInfo[reported ? reported : 1]();
    for (INT i = 0; i < reported; ++i) {
        WORD index = static_cast<WORD>(i);
        INT number = 0, direction = 0, feed = 0, cross = 0;
        TrayInfo &t = list[i];
        // Attribute indexes count from 0. One failed reading discards the whole list, so the
        // caller never gets a partly read set of trays.
        if (!ReadInteger(printer, library, TEXT("InputTrayIndex"), index, &number) ||
            !ReadInteger(printer, library, TEXT("InputTrayMediaDirection"), index, &direction) ||
            !ReadInteger(printer, library, TEXT("InputTrayMediaDimFeedDirChosen"), index, &feed) ||
            !ReadInteger(printer, library, TEXT("InputTrayMediaDimXFeedDirChosen"), index, &cross) ||
            pcq_GetAttribute(PCQ_KIND_STRING, printer, library, TEXT("InputTrayMediaType"), index, t.mediaName) != 1) {
            delete[] list;
            return 0;
        }
        t.number = static_cast<DWORD>(number);
        t.mediaDirection = static_cast<DWORD>(direction);
        // Sizes read through a printer handle are converted from tenths of a millimetre, while
        // those from the library are stored unchanged.
        t.feedSize = printer ? MonitorSize(feed) : static_cast<DWORD>(feed);
        t.crossFeedSize = printer ? MonitorSize(cross) : static_cast<DWORD>(cross);
    }
    *trays = list;
    *count = static_cast<DWORD>(reported);
    return 1;
}

// The caller's buffer must hold PCQ_STRING_CHARS characters, because the whole local buffer is
// copied on success. On failure it is left as an empty string.
INT pcq_QueryNetworkAddress(HWND window, const DeviceOpenInfo *info, LPCWSTR tryAddress, WCHAR *address)
{
    if (!address)
        return 0;
    address[0] = 0;
    PcqLibrary library = {};
    if (!pcq_OpenDevice(window, info, &library, PCQ_MODE_WEB_PAGE, tryAddress))
        return 0;
    WCHAR text[PCQ_STRING_CHARS] = {};
    INT ok = pcq_GetAttribute(PCQ_KIND_STRING, nullptr, &library, TEXT("_VIDIZA_NetworkAddress"), 0, text);
    pcq_LibCloseDevice(&library, library.device);
    if (ok)
        std::memcpy(address, text, sizeof text);
    return ok;
}

// One character outside the set fails the whole text: "printer-2" passes, "a/b" does not. The
// letter ranges are ASCII, so accented letters fail too.
BOOL pcq_IsPlainAddress(LPCWSTR address)
{
    if (!address || !address[0])
        return FALSE;
    for (; *address; ++address) {
        WCHAR c = *address;
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                     c == '-' || c == ':' || c == '[' || c == ']';
        if (!plain)
            return FALSE;
    }
    return TRUE;
}

// Parts 1, 2, 3 give 0x010203, or 66051. Numbers sort in version order only while the second and
// third parts stay within 0 to 255: 1, 256, 0 gives the same 65536 as 1, 0, 0.
DWORD pcq_VersionNumber(INT d, INT e, INT f)
{
    // Unsigned, so that a part with its top bits set cannot overflow a signed shift.
    return ((static_cast<DWORD>(d) << 8 | static_cast<DWORD>(e)) << 8) | static_cast<DWORD>(f);
}
