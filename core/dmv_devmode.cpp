// DEVMODE migration: a stored DEVMODE of this or an older driver version is
// copied, upgraded to the current layout or replaced by the model defaults;
// and the body of DrvConvertDevMode. Every copy is bounded by the destination
// and by the bytes the stored DEVMODE really has.
#include "dmv.h"

#include "dmv_policy.h"
#include "itm_behav.h"
#include "utl_text.h"

#include <cstring>

#define DMV_PUBLIC_SIZE 220u

// Reads a little-endian u16 at a byte offset.
static WORD dmv_Word(const BYTE *bytes, DWORD offset)
{
    return (WORD)(bytes[offset] | (bytes[offset + 1] << 8));
}

// Versions of a DEVMODE: its public fields and the private part's version header.
INT dmv_ReadDevmodeVersions(const DEVMODEW *devmode, DWORD length, DevmodeVersions *out)
{
    if (!devmode || !out || length < DMV_PUBLIC_SIZE)
        return 0;
    ZeroMemory(out, sizeof(*out));
    out->dmSize = devmode->dmSize;
    out->dmSpecVersion = devmode->dmSpecVersion;
    out->dmDriverExtra = devmode->dmDriverExtra;
    if (out->dmDriverExtra < DMV_MIN_DRIVER_EXTRA || out->dmSize < DMV_PUBLIC_SIZE ||
        (DWORD)out->dmSize + DMV_MIN_DRIVER_EXTRA > length)
        return 0;
    const BYTE *priv = (const BYTE *)devmode + out->dmSize;
    out->layout = dmv_Word(priv, 0);
    out->format = dmv_Word(priv, 2);
    for (DWORD i = 0; i < 32; ++i)
        out->modelName[i] = dmv_Word(priv, 4 + 2 * i);
    out->modelName[32] = 0;
    return 1;
}

// The model defaults with the printer's name as device name; 1 or 0.
static INT dmv_BuildDefaults(ModelSession *session, DocumentSettings *document, const WCHAR *printerName)
{
    ZeroMemory(document, sizeof(*document));
    return itm_BuildDefaultSettings(session, document, NULL, printerName ? printerName : TEXT("")) ? 1 : 0;
}

// A model default as a number; 1 or 0.
static INT dmv_DefaultNumber(ModelSession *session, WORD item, DWORD *value)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot;
    slot.raw = 0;
    if (itm_GetItemDefault(session, item, &type, &size, &slot) != 1)
        return 0;
    *value = type == ITEM_TYPE_BYTE ? (BYTE)slot.raw
             : type == ITEM_TYPE_SHORT || type == ITEM_TYPE_WORD ? (WORD)slot.raw : (DWORD)slot.raw;
    itm_FreeItemDefault(item, &slot, type);
    return 1;
}

// Writes a number into an item of the document at the item's own type; 1 or 0.
static INT dmv_SetNumber(DocumentSettings *document, DeviceSettings *device, WORD item, DWORD value)
{
    const ItemMapEntry *entry = itm_FindEntry(item, NULL);
    if (!entry)
        return 0;
    ValueSlot slot;
    slot.raw = value;
    return itm_SetItemValue(item, document, device, -1, entry->type, &slot);
}

// Copies the public and private parts of a stored DEVMODE into out, each cut to
// the current size and to the stored bytes; the bytes copied.
static DWORD dmv_CopyDevmodeParts(const DEVMODEW *stored, DWORD storedLength, DocumentSettings *out)
{
    BYTE *o = (BYTE *)&out->devmode;
    const BYTE *s = (const BYTE *)stored;
    DWORD storedSize = stored->dmSize;
    DWORD storedExtra = stored->dmDriverExtra;
    DWORD pub = storedSize < DMV_PUBLIC_SIZE ? storedSize : DMV_PUBLIC_SIZE;
    if (pub > storedLength)
        pub = storedLength;
    std::memcpy(o, s, pub);
    out->devmode.dm.dmSize = DMV_PUBLIC_SIZE;
    out->devmode.dm.dmDriverExtra = DRIVER_DEVMODE_EXTRA;
    DWORD priv = storedExtra < DRIVER_DEVMODE_EXTRA ? storedExtra : DRIVER_DEVMODE_EXTRA;
    if (storedSize >= storedLength)
        priv = 0;
    else if (priv > storedLength - storedSize)
        priv = storedLength - storedSize;
    std::memcpy(o + DMV_PUBLIC_SIZE, s + storedSize, priv);
    dmv_SetNumber(out, NULL, ITEM_PRIVATE_LAYOUT_WORD, DMV_LAYOUT_WORD);
    dmv_SetNumber(out, NULL, ITEM_PRIVATE_CONFIG_STAMP, DMV_FORMAT_WORD);
    return pub + priv;
}

// The value of a FLAG item, 0 when it cannot be read.
static DWORD dmv_Flag(DocumentSettings *document, WORD item)
{
    ULONGLONG v = dmv_GetValueOrMinusOne(document, NULL, item);
    return v == 0xFFFFFFFFull ? 0 : (DWORD)v;
}

// Item 454 from the two black-print flags of the older layout (1308 low, 1311 high); 1 or 0.
static INT dmv_UpgradeFlagsTo454(DocumentSettings *work)
{
    DWORD v454 = (dmv_Flag(work, ITEM_BLACK_PRINT_LOW) == 1 ? 1 : 0) + (dmv_Flag(work, ITEM_BLACK_PRINT_HIGH) == 1 ? 2 : 0);
    return dmv_SetNumber(work, NULL, ITEM_BLACK_PRINT, v454) ? 1 : 0;
}

// Item 455 from the two flags of the second black-print setting (1306 low, 1309 high); 1 or 0.
static INT dmv_UpgradeFlagsTo455(DocumentSettings *work)
{
    DWORD v455 =
        (dmv_Flag(work, ITEM_BLACK_PRINT_B_LOW) == 1 ? 1 : 0) + (dmv_Flag(work, ITEM_BLACK_PRINT_B_HIGH) == 1 ? 2 : 0);
    return dmv_SetNumber(work, NULL, ITEM_BLACK_PRINT_B, v455) ? 1 : 0;
}

// The printer's installed options that the document now carries itself, from its device settings; 1 or 0.
static INT dmv_CopyPrinterOptions(DocumentSettings *work, const WCHAR *printerName, ModelSession *session)
{
    HANDLE printer = NULL;
    if (!printerName || !OpenPrinterW((LPWSTR)printerName, &printer, NULL))
        return 0;
    DeviceSettings *device = (DeviceSettings *)GlobalAlloc(GPTR, sizeof(DeviceSettings));
    INT ok = device && dmv_LoadDeviceSettings(printer, device, session);
    ClosePrinter(printer);
    static const WORD from[] = {ITEM_DEVICE_OPTION_A, ITEM_DEVICE_SOURCE_FOLLOWS_TRAY, ITEM_DEVICE_OFFER_STREAM_VERSION,
                                ITEM_DEVICE_FAX_MODE, ITEM_DEVICE_OPTION_B};
    static const WORD to[] = {ITEM_PRINTER_OPTION_A, ITEM_SOURCE_FOLLOWS_TRAY, ITEM_OFFER_STREAM_VERSION, ITEM_FAX_MODE,
                              ITEM_PRINTER_OPTION_B};
    for (DWORD i = 0; ok && i < 5; ++i) {
        ULONGLONG v = dmv_GetValueOrMinusOne(NULL, device, from[i]);
        ok = v != 0xFFFFFFFFull && dmv_SetNumber(work, NULL, to[i], (DWORD)v);
    }
    if (device)
        GlobalFree(device);
    return ok ? 1 : 0;
}

// Upgrades a stored DEVMODE of an older format word into work over the model defaults, with the fixes its
// layout needs; 1, or 0 when any step fails (the caller then answers the defaults).
static INT dmv_UpgradeDevmode(const DEVMODEW *stored, DWORD storedLength, const DevmodeVersions *was,
                              const DocumentSettings *defaults, DocumentSettings *work, const WCHAR *printerName,
                              ModelSession *session)
{
    std::memcpy(work, defaults, sizeof(DocumentSettings));
    DWORD claimed = (DWORD)was->dmSize + was->dmDriverExtra;
    if (dmv_CopyDevmodeParts(stored, storedLength, work) != claimed)
        return 0;
    DWORD modelClass = 0;
    if (dmv_DefaultNumber(session, ITEM_MODEL_CLASS, &modelClass) && (modelClass & 0xFFF0) == 0x20 &&
        !itm_ApplyItemDefault(session, work, ITEM_COLOR_SETTING, NULL))
        return 0;
    ULONGLONG v350 = dmv_GetValueOrMinusOne(work, NULL, ITEM_COLOR_SETTING_LINKED);
    if (v350 == 0xFFFFFFFFull)
        return 0;
    if ((WORD)v350 == 0 && !itm_ApplyItemDefault(session, work, ITEM_COLOR_SETTING_LINKED, NULL))
        return 0;
    if (was->layout >= 0x5005)
        return 1;
    return dmv_UpgradeFlagsTo454(work) && dmv_UpgradeFlagsTo455(work) &&
                   dmv_CopyPrinterOptions(work, printerName, session)
               ? 1
               : 0;
}

// 1 when two model names agree without regard to case (32 characters).
static BOOL dmv_SameModelName(const WCHAR *a, const WCHAR *b)
{
    for (DWORD i = 0; i < 32; ++i) {
        WCHAR x = a[i] >= 'a' && a[i] <= 'z' ? (WCHAR)(a[i] - 32) : a[i];
        WCHAR y = b[i] >= 'a' && b[i] <= 'z' ? (WCHAR)(b[i] - 32) : b[i];
        if (x != y)
            return FALSE;
        if (!x)
            return TRUE;
    }
    return TRUE;
}

// Brings a stored DEVMODE to the current layout in out.
INT dmv_MigrateDevmode(const DEVMODEW *stored, DWORD storedLength, DriverDevmode *out, const WCHAR *printerName,
                       ModelSession *session)
{
    if (!out || !session)
        return -1;
    DocumentSettings *defaults = (DocumentSettings *)GlobalAlloc(GPTR, sizeof(DocumentSettings));
    DocumentSettings *work = (DocumentSettings *)GlobalAlloc(GPTR, sizeof(DocumentSettings));
    INT result = -1;
    if (!defaults || !work || !dmv_BuildDefaults(session, defaults, printerName))
        goto done;
    {
        DevmodeVersions was, now;
        result = 2;
        if (!dmv_ReadDevmodeVersions(stored, storedLength, &was) ||
            !dmv_ReadDevmodeVersions(&defaults->devmode.dm, sizeof(DriverDevmode), &now))
            goto done;
        if (was.dmSize != now.dmSize || was.dmSpecVersion != now.dmSpecVersion ||
            !dmv_SameModelName(was.modelName, now.modelName) || was.format > now.format)
            goto done;
        if (was.format == now.format) {
            if (was.layout != now.layout)
                goto done;
            // A stored DEVMODE of the current layout; a short one keeps the defaults' tail.
            std::memcpy(work, defaults, sizeof(DocumentSettings));
            DWORD claimed = (DWORD)was.dmSize + was.dmDriverExtra;
            DWORD copied = dmv_CopyDevmodeParts(stored, storedLength, work);
            if (copied != claimed)
                goto done;
            std::memcpy(out, &work->devmode, sizeof(DriverDevmode));
            result = 1;
            goto finish;
        }
        // Older layouts are not kept field by field: they take the defaults.
        if (was.layout < DMV_OLDEST_DEVMODE_LAYOUT)
            goto done;
        if (!dmv_UpgradeDevmode(stored, storedLength, &was, defaults, work, printerName, session))
            goto done;
        std::memcpy(out, &work->devmode, sizeof(DriverDevmode));
        result = 0;
        goto finish;
    }
done:
    if (result == 2)
        std::memcpy(out, &defaults->devmode, sizeof(DriverDevmode));
finish:
    if (defaults)
        GlobalFree(defaults);
    if (work)
        GlobalFree(work);
    return result;
}

// The body of DrvConvertDevMode.
INT dmv_ConvertDevmode(const WCHAR *printerName, ModelSession *session, const DEVMODEW *in, DEVMODEW *out,
                       DWORD *outputSize, DWORD mode)
{
    if (!outputSize) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return -2;
    }
    if (!session)
        return -2;
    if (mode != CDM_CONVERT && mode != CDM_DRIVER_DEFAULT)
        return -2;
    if (*outputSize < DRIVER_DEVMODE_SIZE) {
        *outputSize = DRIVER_DEVMODE_SIZE;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return -1;
    }
    *outputSize = DRIVER_DEVMODE_SIZE;
    if (mode == CDM_CONVERT) {
        if (!in || !out)
            return -2;
        DWORD storedLength = (DWORD)in->dmSize + in->dmDriverExtra;
        INT r = dmv_MigrateDevmode(in, storedLength, (DriverDevmode *)out, printerName, session);
        return r == 0 ? 1 : r == 1 ? 2 : r == 2 ? 3 : -2;
    }
    if (!out)
        return -2;
    DocumentSettings *defaults = (DocumentSettings *)GlobalAlloc(GPTR, sizeof(DocumentSettings));
    if (!defaults)
        return -2;
    INT ok = dmv_BuildDefaults(session, defaults, printerName);
    HANDLE printer = NULL;
    if (ok && (!printerName || !OpenPrinterW((LPWSTR)printerName, &printer, NULL)))
        ok = 0;
    // Paper and form name made to agree with the printer's forms and custom papers.
    DeviceSettings *device = ok ? (DeviceSettings *)GlobalAlloc(GPTR, sizeof(DeviceSettings)) : NULL;
    if (ok && (!device || !dmv_LoadDeviceSettings(printer, device, session) ||
               !itm_ResolveFormPaper(session, printer, defaults, device)))
        ok = 0;
    if (device)
        GlobalFree(device);
    if (printer)
        ClosePrinter(printer);
    std::memcpy(out, &defaults->devmode, DRIVER_DEVMODE_SIZE);
    GlobalFree(defaults);
    return ok ? 3 : -2;
}

// Checks the header items of a DEVMODE, read from a bounded copy.
INT dmv_CheckDevmodeHeader(DEVMODEW *devmode)
{
    if (!devmode)
        return 0;
    DocumentSettings *copy = (DocumentSettings *)GlobalAlloc(GPTR, sizeof(DocumentSettings));
    if (!copy)
        return 0;
    DWORD length = (DWORD)devmode->dmSize + devmode->dmDriverExtra;
    if (length > DRIVER_DEVMODE_SIZE)
        length = DRIVER_DEVMODE_SIZE;
    if (length < sizeof(devmode->dmDeviceName))
        length = sizeof(devmode->dmDeviceName);
    std::memcpy(copy, devmode, length < DMV_PUBLIC_SIZE ? DMV_PUBLIC_SIZE : length);
    static const WORD items[] = {ITEM_DM_SPEC_VERSION, ITEM_DM_SIZE, ITEM_DM_DRIVER_EXTRA, ITEM_PRIVATE_CONFIG_STAMP};
    INT ok = 1;
    for (WORD item : items)
        if (!itm_CheckItemValue(NULL, item, copy, NULL, 2))
            ok = 0;
    GlobalFree(copy);
    return ok;
}

// The printer's PRINTER_INFO_2 with its DEVMODE converted into doc.
PRINTER_INFO_2W *dmv_GetPrinterInfoWithSettings(HANDLE printer, ModelSession *session, DocumentSettings *doc,
                                                DWORD *size, INT *converted)
{
    if (!doc || !size || !converted || *converted != 0)
        return NULL;
    PRINTER_INFO_2W *info = (PRINTER_INFO_2W *)utl_GetPrinterAlloc(printer, 2);
    if (!info)
        return NULL;
    if (info->pDevMode) {
        INT r = dmv_ConvertDevmode(info->pPrinterName, session, info->pDevMode, &doc->devmode.dm, size, CDM_CONVERT);
        if (r >= 1 && r <= 3)
            *converted = 1;
    }
    if (*converted != 1) {
        GlobalFree(info);
        return NULL;
    }
    dmv_ApplyPolicy(session ? session->policy : NULL, doc, NULL, POLICY_MODE_ENFORCED);
    info->pDevMode = &doc->devmode.dm;
    return info;
}
