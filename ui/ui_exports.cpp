// The exports that answer without a property sheet: printing checks,
// capabilities, DEVMODE conversion, the colour profile, printer events and the
// upgrade, with the document properties without a dialog they share.
#include "ui_exports.h"
#include "ui_sheet.h"

#include "ddd_session.h"
#include "dmv.h"
#include "dvp.h"
#include "itm_behav.h"
#include "itm_caps.h"
#include "sto.h"
#include "trc.h"
#include "utl.h"
#include "utl_text.h"

#include <cstdarg>
#include <cstring>

// Bytes of a caller's DEVMODE that may be read: dmSize and dmDriverExtra, at
// most one DEVMODE of this driver.
static DWORD DevmodeBytes(const DEVMODEW *devmode)
{
    // Both fields are 16-bit, so widening one to DWORD keeps the sum from wrapping. A full DEVMODE
    // of this driver gives 220 + 1328 = 1548; a larger claim is cut to 1548, the limit the copies
    // below rely on.
    DWORD length = (DWORD)devmode->dmSize + devmode->dmDriverExtra;
    return length > UI_DEVMODE_BYTES ? UI_DEVMODE_BYTES : length;
}

// Appends one character to a bounded text; counts it either way.
static void PutChar(LPWSTR out, DWORD capacity, DWORD *length, WCHAR c)
{
    // The last slot stays free for the NUL: with capacity 8 only indexes 0 to 6 are written. The
    // count still rises past the end, which is how ui_FormatText learns the full length of a cut
    // text.
    if (out && *length + 1 < capacity)
        out[*length] = c;
    (*length)++;
}

// A null text adds nothing, so a missing %s argument yields an empty piece.
static void PutText(LPWSTR out, DWORD capacity, DWORD *length, LPCWSTR text)
{
    for (; text && *text; text++)
        PutChar(out, capacity, length, *text);
}

// Digits of a number in a base, most significant first.
static void PutNumber(LPWSTR out, DWORD capacity, DWORD *length, ULONGLONG value, UINT base, BOOL upper)
{
    // A 64-bit value has at most 20 decimal digits, so 24 places are enough for both bases used
    // here.
    WCHAR digits[24];
    INT n = 0;
    do {
        // Remainders come least significant first, so 255 in base 16 gives 15 and 15, "ff". The
        // loop tests at its end so that 0 still produces one digit.
        UINT d = (UINT)(value % base);
        digits[n++] = (WCHAR)(d < 10 ? TEXT('0') + d : (upper ? TEXT('A') : TEXT('a')) + d - 10);
        value /= base;
    } while (value && n < 24);
    while (n > 0)
        PutChar(out, capacity, length, digits[--n]);
}

DWORD ui_FormatText(LPWSTR out, DWORD capacity, LPCWSTR format, ...)
{
    // Without a buffer the capacity drops to 0, which also suppresses the closing NUL; the call
    // then only measures.
    if (!out)
        capacity = 0;
    DWORD length = 0;
    va_list args;
    va_start(args, format);
    for (LPCWSTR p = format; p && *p; p++) {
        // A percent sign that ends the format has no directive after it and is copied as it
        // stands.
        if (*p != TEXT('%') || !p[1]) {
            PutChar(out, capacity, &length, *p);
            continue;
        }
        WCHAR directive = *++p;
        switch (directive) {
        case TEXT('s'):
            PutText(out, capacity, &length, va_arg(args, LPCWSTR));
            break;
        case TEXT('c'):
            // A WCHAR is promoted to int when passed through the variable arguments, so it must be
            // fetched as INT and narrowed.
            PutChar(out, capacity, &length, (WCHAR)va_arg(args, INT));
            break;
        case TEXT('d'): {
            INT value = va_arg(args, INT);
            if (value < 0)
                PutChar(out, capacity, &length, TEXT('-'));
            // The value is widened before it is negated, so the smallest INT works too:
            // -2147483648 becomes 2147483648 instead of overflowing.
            PutNumber(out, capacity, &length, value < 0 ? 0ull - (ULONGLONG)(LONGLONG)value : (ULONGLONG)value, 10,
                      FALSE);
            break;
        }
        case TEXT('u'):
            PutNumber(out, capacity, &length, va_arg(args, UINT), 10, FALSE);
            break;
        case TEXT('x'):
        case TEXT('X'):
            PutNumber(out, capacity, &length, va_arg(args, UINT), 16, directive == TEXT('X'));
            break;
        case TEXT('!'): {
            // The argument is the string's id, not a pointer. The buffer starts empty, and at most
            // 255 characters and the NUL fit in it.
            WCHAR text[256] = {0};
            utl_LoadResourceString(va_arg(args, UINT), text, 256);
            PutText(out, capacity, &length, text);
            break;
        }
        default:
            // An unknown directive prints its own character and takes no argument, which also
            // makes "%%" a single percent sign.
            PutChar(out, capacity, &length, directive);
            break;
        }
    }
    va_end(args);
    if (capacity) {
        // The cut text ends at the buffer's last character.
        DWORD end = length < capacity ? length : capacity - 1;
        out[end] = 0;
    }
    // The answer doesn't depend on the capacity: the 26 characters of UI_INVALID_DEVMODE_TEXT give
    // 27 even when the buffer cut them. A caller can therefore measure first and allocate
    // afterwards.
    return length + 1;
}

BOOL WINAPI DevQueryPrintEx(PDEVQUERYPRINT_INFO info)
{
    // Declared before the first trace call, so the caller's last error is captured before any work
    // here can change it, and put back after the final trace line.
    UiLastError kept;
    trc_Enter(TEXT("DevQueryPrintEx"));
    BOOL answer = FALSE;
    if (info) {
        answer = TRUE;
        // Only a DEVMODE that is present and fails the header check turns the answer to FALSE; a
        // request without one is answered TRUE. cchNeeded is written only in the failing case.
        if (info->pDevMode && !dmv_CheckDevmodeHeader(info->pDevMode)) {
            // A buffer of 0 characters gets nothing written (not even a NUL before it).
            info->cchNeeded = ui_FormatText(info->pszErrorStr, info->pszErrorStr ? info->cchErrorStr : 0,
                                            UI_INVALID_DEVMODE_TEXT);
            answer = FALSE;
        }
    }
    trc_Leave(TEXT("DevQueryPrintEx RetValue = %d"), answer);
    return answer;
}

// The device settings are loaded first, then the document settings, and the caller's DEVMODE is
// merged last so that it overrides what the printer holds. On 0 the output records may be partly
// filled and must not be used.
INT ui_LoadCurrentSettings(HANDLE printer, ModelSession *session, DocumentSettings *document, DeviceSettings *device,
                           const DEVMODEW *devmode, WORD op)
{
    DWORD size = DRIVER_DEVMODE_SIZE;
    INT converted = 0;
    if (!dmv_LoadDeviceSettings(printer, device, session))
        return 0;
    PRINTER_INFO_2W *info = dmv_GetPrinterInfoWithSettings(printer, session, document, &size, &converted);
    // A printer that holds no DEVMODE of its own yet answers with the model's defaults.
    if (!info && (info = (PRINTER_INFO_2W *)utl_GetPrinterAlloc(printer, 2)) != NULL &&
        (info->pDevMode || !info->pPrinterName ||
         !itm_BuildDefaultSettings(session, document, NULL, info->pPrinterName))) {
        // The fallback holds only for a printer whose record has no DEVMODE but has a name, and
        // whose model defaults could be built. If a DEVMODE is there, the first call failed for
        // another reason, and defaults must not hide that.
        GlobalFree(info);
        info = NULL;
    }
    if (!info)
        return 0;
    // The record has served only as the sign that one of the two ways worked; its content is not
    // needed further.
    GlobalFree(info);
    return !devmode || itm_MergeDevmode(session, document, devmode, DevmodeBytes(devmode), device, printer, op);
}

DWORD WINAPI DrvDeviceCapabilities(HANDLE printer, PWSTR deviceName, WORD capability, VOID *output,
                                   PDEVMODEW devmode)
{
    (void)deviceName;
    UiLastError kept;
    trc_Enter(TEXT("DrvDeviceCapabilities"));
    ModelSession *session = ddd_OpenSession(printer);
    DocumentSettings *document = (DocumentSettings *)dmv_AllocSettings(2);
    DeviceSettings *device = (DeviceSettings *)GlobalAlloc(GPTR, sizeof(DeviceSettings));
    // The flags tell itm_DeviceCapabilities which of the records it may use. The document and
    // device pointers are passed in any case, so their bits are set only after both were loaded
    // and the caller's DEVMODE was merged.
    WORD flags = session ? ITM_CAPS_MODEL : 0;
    if (session && document && device &&
        ui_LoadCurrentSettings(printer, session, document, device, devmode, ITEM_OP_CHECK_CAPS))
        flags |= ITM_CAPS_DOCUMENT | ITM_CAPS_DEVICE;
    // Called even when the session or an allocation failed; the flags are then reduced, and the
    // answer for such a call is left to itm_DeviceCapabilities.
    DWORD answer = (DWORD)itm_DeviceCapabilities(printer, capability, output, flags, document, device, session);
    if (document)
        dmv_FreeSettings(document);
    if (device)
        GlobalFree(device);
    if (session)
        ddd_CloseSession(session);
    trc_Leave(TEXT("DrvDeviceCapabilities RetValue = 0x%08lX, wCap = %d"), answer, (INT)capability);
    return answer;
}

BOOL WINAPI DrvConvertDevMode(LPWSTR printerName, PDEVMODEW in, PDEVMODEW out, PLONG needed, DWORD mode)
{
    UiLastError kept;
    trc_Enter(TEXT("DrvConvertDevMode"));
    BOOL answer = FALSE;
    HANDLE printer = NULL;
    ModelSession *session = NULL;
    WCHAR *name = NULL;
    if (printerName && needed && OpenPrinterW(printerName, &printer, NULL)) {
        PRINTER_INFO_2W *info = (PRINTER_INFO_2W *)utl_GetPrinterAlloc(printer, 2);
        if (info && info->pPrinterName) {
            DWORD chars = (DWORD)lstrlenW(info->pPrinterName) + 1;
            // The name is copied because the record that holds it is freed before the conversion
            // runs.
            name = (WCHAR *)GlobalAlloc(GPTR, chars * sizeof(WCHAR));
            if (name)
                std::memcpy(name, info->pPrinterName, chars * sizeof(WCHAR));
        }
        if (info)
            GlobalFree(info);
        // The session is opened while the printer handle is still open, and without a name it
        // isn't opened at all, so a session below implies a valid name.
        if (name)
            session = ddd_OpenSession(printer);
        ClosePrinter(printer);
    }
    if (session) {
        INT result = dmv_ConvertDevmode(name, session, in, out, (DWORD *)needed, mode);
        // Results -1 and -2 are the failures of the conversion; any other result counts as
        // success.
        answer = result != -1 && result != -2;
        ddd_CloseSession(session);
    }
    if (name)
        GlobalFree(name);
    // On failure the last error is left as the calls made it, so the caller can see the cause; on
    // success the caller's own value is put back.
    kept.KeepUnless(!answer);
    trc_Leave(TEXT("DrvConvertDevMode RetValue = %d"), answer);
    return answer;
}

BOOL WINAPI DrvQueryColorProfile(HANDLE printer, PDEVMODEW devmode, ULONG queryMode, VOID *profile,
                                 ULONG *profileBytes, ULONG *profileKind)
{
    UiLastError kept;
    trc_Enter(TEXT("DrvQueryColorProfile"));
    BOOL answer = FALSE;
    if (printer && devmode && profile && profileBytes && profileKind && queryMode == QCP_DEVICEPROFILE) {
        ModelSession *session = ddd_OpenSession(printer);
        WCHAR *name = session ? ddd_GetHeaderStringOrNull(session->mainFile, 13, 0) : NULL;
        if (name) {
            // The size is in bytes and includes the NUL: a name of 10 characters needs 22.
            ULONG bytes = (ULONG)(lstrlenW(name) + 1) * sizeof(WCHAR);
            if (*profileBytes < bytes) {
                *profileBytes = bytes;
                // The error goes into the guard, because a direct SetLastError would be
                // overwritten when the guard restores its value on return. The needed size is
                // already in *profileBytes, so the caller can retry with a larger buffer.
                kept.error = ERROR_INSUFFICIENT_BUFFER;
            } else {
                std::memcpy(profile, name, bytes);
                *profileKind = QCP_PROFILEDISK;
                answer = TRUE;
            }
            GlobalFree(name);
        }
        if (session)
            ddd_CloseSession(session);
    }
    trc_Leave(TEXT("DrvQueryColorProfile RetValue = %d"), answer);
    return answer;
}

// Opens a printer by name with every right; null when it cannot.
static HANDLE OpenPrinterAllAccess(LPWSTR name)
{
    // The caller owns the handle and must close it.
    HANDLE printer = NULL;
    PRINTER_DEFAULTSW all = {NULL, NULL, PRINTER_ALL_ACCESS};
    return name && OpenPrinterW(name, &printer, &all) ? printer : NULL;
}

// Makes and stores the printer's identity when it has none yet.
static void EnsurePrnId(HANDLE printer)
{
    // An identity already stored is left untouched, so repeated events and upgrades keep the same
    // one. A new one is written only if it could be made.
    BYTE id[STO_PRNID_BYTES];
    if (sto_ReadPrnId(printer, id))
        return;
    if (sto_MakePrnId(printer, id))
        sto_WritePrnId(printer, id);
}

BOOL WINAPI DrvPrinterEvent(LPWSTR printerName, INT event, DWORD flags, LPARAM lParam)
{
    (void)flags;
    (void)lParam;
    UiLastError kept;
    trc_Enter(TEXT("DrvPrinterEvent"));
    // Other events are only traced. Both handled events write the user-mode driver value, but only
    // INITIALIZE goes on to the identity, the migration and the forms. The answer is TRUE whatever
    // these steps gave.
    if (event == PRINTER_EVENT_ADD_CONNECTION || event == PRINTER_EVENT_INITIALIZE) {
        HANDLE printer = OpenPrinterAllAccess(printerName);
        ModelSession *session = printer ? ddd_OpenSession(printer) : NULL;
        if (session) {
            dmv_WriteUserModeDriverValue(printer, session);
            if (event == PRINTER_EVENT_INITIALIZE) {
                EnsurePrnId(printer);
                dvp_MigratePrinterSettings(printer, session, DVP_MIGRATE_ALL);
                ui_RegisterModelForms(printer, session);
            }
            ddd_CloseSession(session);
        } else if (printer && event == PRINTER_EVENT_ADD_CONNECTION) {
            // The link's value needs no model description beyond its name.
            dmv_WriteUserModeDriverValue(printer, NULL);
        }
        if (printer)
            ClosePrinter(printer);
    }
    trc_Leave(TEXT("DrvPrinterEvent"));
    return TRUE;
}

BOOL WINAPI DrvUpgradePrinter(DWORD level, LPBYTE info)
{
    UiLastError kept;
    trc_Enter(TEXT("DrvUpgradePrinter"));
    const DRIVER_UPGRADE_INFO_1 *upgrade = (const DRIVER_UPGRADE_INFO_1 *)info;
    // Only level 1 has the record layout read here, so the level is tested before the pointer is
    // used. A wrong level, a null record and a failed open all end as ERROR_INVALID_PARAMETER.
    HANDLE printer = level == 1 && upgrade ? OpenPrinterAllAccess(upgrade->pPrinterName) : NULL;
    if (!printer) {
        kept.error = ERROR_INVALID_PARAMETER;
        trc_Leave(TEXT("DrvUpgradePrinter RetValue = %d"), 0);
        return FALSE;
    }
    BOOL answer = FALSE;
    ModelSession *session = ddd_OpenSession(printer);
    if (session) {
        EnsurePrnId(printer);
        ui_RegisterModelForms(printer, session);
        // The migration alone decides the answer; the results of the identity and form steps are
        // not looked at.
        answer = dvp_MigratePrinterSettings(printer, session, DVP_MIGRATE_ALL) ? TRUE : FALSE;
        ddd_CloseSession(session);
    }
    // Closed and traced on every path, the one without a model description too.
    ClosePrinter(printer);
    trc_Leave(TEXT("DrvUpgradePrinter RetValue = %d"), answer);
    return answer;
}

BOOL ui_PublishDsCapabilities(HANDLE printer, DeviceSettings *device)
{
    if (!printer || !device)
        return FALSE;
    DWORD options = 0;
    // The option bits are copied out of the raw bytes, which avoids a DWORD read at a possibly
    // unaligned address.
    std::memcpy(&options, device->bytes + 8, sizeof(options));
    BYTE duplex = (options & 0x40u) ? 1 : 0;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot inUse;
    inUse.raw = 0;
    // A value that can't be read counts as no stapler, so a failed lookup publishes 0 instead of
    // failing the call.
    BOOL stapler = itm_GetValue(ITEM_STAPLER_IN_USE, NULL, device, &type, &size, &inUse) == ITM_STATUS_OK &&
                   itm_ReadIntValue(type, &inUse) == 1;
    // Either option bit is enough, but the stapler must be in use as well. Options 0x50 with a
    // stapler value of 1 publish 1 for both duplex and stapling; with a stapler value of 0, duplex
    // stays 1 and stapling becomes 0.
    BYTE stapling = ((options & 0x10u) || (options & 0x80000u)) && stapler ? 1 : 0;
    // Each value is a single binary byte. The second is written even if the first failed, and the
    // answer is TRUE only if both were stored.
    DWORD a = SetPrinterDataExW(printer, TEXT("DsDriver"), TEXT("printDuplexSupported"), REG_BINARY, &duplex, 1);
    DWORD b = SetPrinterDataExW(printer, TEXT("DsDriver"), TEXT("printStaplingSupported"), REG_BINARY, &stapling, 1);
    return a == ERROR_SUCCESS && b == ERROR_SUCCESS;
}

LONG ui_DocumentPropertiesNoUi(DOCUMENTPROPERTYHEADER *header)
{
    if (!header)
        return -1;
    // Set before the mode is looked at, so a plain size query gets it too.
    header->cbOut = UI_DEVMODE_BYTES;
    if (header->fMode == 0 || !header->pdmOut)
        return UI_DEVMODE_BYTES;
    if (!(header->fMode & (DM_UPDATE | DM_COPY)))
        return 1;
    ModelSession *session = ddd_OpenSession(header->hPrinter);
    if (!session)
        return -1;
    DocumentSettings *document = (DocumentSettings *)dmv_AllocSettings(2);
    DocumentSettings *input = (DocumentSettings *)dmv_AllocSettings(2);
    DeviceSettings *device = (DeviceSettings *)GlobalAlloc(GPTR, sizeof(DeviceSettings));
    LONG answer = -1;
    DWORD inputBytes = header->pdmIn ? DevmodeBytes(header->pdmIn) : 0;
    // The caller's DEVMODE may be shorter than the driver's, so the item checks below read this
    // bounded copy in a full-sized record instead of the caller's memory.
    if (input && inputBytes)
        std::memcpy(input, header->pdmIn, inputBytes);
    // No DEVMODE is passed here, because whether the caller's may be merged is decided separately
    // below.
    if (document && input && device &&
        ui_LoadCurrentSettings(header->hPrinter, session, document, device, NULL, ITEM_OP_CHECK)) {
        answer = 1;
        // With DM_USER_DEFAULT the caller's DEVMODE is not merged, and neither is one whose size
        // item fails the check; the printer's current settings then stand alone. That is no
        // failure, and the answer stays 1.
        BOOL merge = header->pdmIn && !(header->fMode & DM_USER_DEFAULT) &&
                     itm_CheckItemValue(session, ITEM_DM_SIZE, input, device, ITEM_OP_CHECK);
        if (merge && !itm_MergeDevmode(session, document, header->pdmIn, inputBytes, device, header->hPrinter,
                                       ITEM_OP_CHECK))
            answer = -1;
        // From Windows 8 on, the caller's colour choice is written again after the merge, so it
        // holds whatever the merge made of it, provided DM_COLOR marks the field as set.
        if (answer == 1 && merge && utl_IsWindows8OrLater() && (header->pdmIn->dmFields & DM_COLOR))
            itm_SetTypedValue(document, NULL, ITEM_DM_COLOR, ITEM_TYPE_SHORT, (USHORT)header->pdmIn->dmColor);
        if (answer == 1) {
            DWORD length = UI_DEVMODE_BYTES;
            // A caller whose DEVMODE has no private part gets only the 220 public bytes instead of
            // 1548. dmDriverExtra is cleared to match, or the output would announce private bytes
            // that were not copied.
            if (header->pdmIn && itm_CheckItemValue(session, ITEM_DM_SPEC_VERSION, input, device, ITEM_OP_CHECK) &&
                itm_CheckItemValue(session, ITEM_DM_SIZE, input, device, ITEM_OP_CHECK) &&
                (header->pdmIn->dmDriverExtra == 0 || inputBytes < sizeof(DEVMODEW))) {
                length = sizeof(DEVMODEW);
                document->devmode.dm.dmDriverExtra = 0;
            }
            std::memcpy(header->pdmOut, document, length);
        }
    }
    if (document)
        dmv_FreeSettings(document);
    if (input)
        dmv_FreeSettings(input);
    if (device)
        GlobalFree(device);
    ddd_CloseSession(session);
    return answer;
}
