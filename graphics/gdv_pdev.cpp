// The device record: DrvEnablePDEV, DrvCompletePDEV, DrvResetPDEV,
// DrvEnableSurface, DrvDisableSurface, DrvDisablePDEV, the record's freeing,
// the model-load lock and the setting reads over a record.
#include "gdv_body.h"
#include "gdv_escape.h"
#include "job/job.h"
#include "pdl.h"

#include "ddd_graphics.h"
#include "utl_graphics.h"
#include "ddd_session.h"
#include "dmv.h"
#include "itm_behav.h"
#include "trc.h"
#include "utl_text.h"

#include "draw/drw.h"

#include <winspool.h>

#include <cstring>

namespace {

// Held while a record reads the printer's driver information and opens the
// model description, and while it sets the process's work-file base.
CRITICAL_SECTION ModelLoadLock;
bool ModelLoadLockMade = false;

// Header field of the model whose first string is the work-file registry base.
const DWORD kTempKeyField = 30;
const SIZE_T kInitialHeapBytes = 8192;

void EnterModelLoad()
{
    if (ModelLoadLockMade)
        EnterCriticalSection(&ModelLoadLock);
}

void LeaveModelLoad()
{
    if (ModelLoadLockMade)
        LeaveCriticalSection(&ModelLoadLock);
}

// Reads the printer's driver information at level 2 into a block of the
// record's heap, and opens the model description named by its data file.
bool OpenModel(Pdev *pdev)
{
    pdev->mainFile = reinterpret_cast<ModelFile *>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, sizeof(ModelFile)));
    pdev->linkedFile = reinterpret_cast<ModelFile *>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, sizeof(ModelFile)));
    if (!pdev->mainFile || !pdev->linkedFile)
        return false;
    DWORD needed = 0;
    GetPrinterDriverW(pdev->printer, nullptr, 2, nullptr, 0, &needed);
    if (!needed)
        return false;
    BYTE *buffer = reinterpret_cast<BYTE *>(HeapAlloc(pdev->heap, HEAP_ZERO_MEMORY, needed));
    if (!buffer)
        return false;
    bool ok = false;
    if (GetPrinterDriverW(pdev->printer, nullptr, 2, buffer, needed, &needed)) {
        const auto *info = reinterpret_cast<const DRIVER_INFO_2W *>(buffer);
        ok = info->pDataFile && ddd_OpenModelFiles(info->pDataFile, pdev->mainFile, pdev->linkedFile) == DDD_OK;
    }
    HeapFree(pdev->heap, 0, buffer);
    return ok;
}

// True for a DEVMODE of this driver's layout that can be copied as it stands:
// the public part of 220 bytes, the private part of 1328 bytes (or 1338 with
// the margin trailer), and the private part's layout word and stamp current.
bool IsOwnDevmode(const DEVMODEW *devmode)
{
    if (!devmode || devmode->dmSize != sizeof(DEVMODEW) ||
        (devmode->dmDriverExtra != DRIVER_DEVMODE_EXTRA && devmode->dmDriverExtra != MARGIN_TRAILER_EXTRA))
        return false;
    const auto *own = reinterpret_cast<const DriverDevmode *>(devmode);
    WORD layout, stamp;
    std::memcpy(&layout, own->driverPrivate, sizeof layout);
    std::memcpy(&stamp, own->driverPrivate + 2, sizeof stamp);
    return layout == DMV_LAYOUT_WORD && stamp == DMV_FORMAT_WORD;
}

// The settings of a DEVMODE this driver cannot copy: the printer's settings
// (or the model's defaults), into which an older DEVMODE of this driver is
// migrated and any other merged, reading at most dmSize + dmDriverExtra bytes.
bool TakeOtherDevmode(Pdev *pdev, const DEVMODEW *devmode, ModelSession *session, const WCHAR *deviceName)
{
    DWORD size = DRIVER_DEVMODE_SIZE;
    INT converted = 0;
    PRINTER_INFO_2W *info = dmv_GetPrinterInfoWithSettings(pdev->printer, session, &pdev->settings, &size, &converted);
    if (info)
        GlobalFree(info);
    if (!converted && !itm_BuildDefaultSettings(session, &pdev->settings, nullptr, deviceName))
        return false;
    if (!devmode) {
        trc_Printf(TEXT("DrvEnablePDEV: no DEVMODE, the printer's settings are taken"));
        return true;
    }
    DWORD given = static_cast<DWORD>(devmode->dmSize) + devmode->dmDriverExtra;
    DevmodeVersions versions{};
    if (dmv_ReadDevmodeVersions(devmode, given, &versions) && versions.dmSize == sizeof(DEVMODEW) &&
        versions.format < DMV_FORMAT_WORD) {
        DriverDevmode migrated;
        INT r = dmv_MigrateDevmode(devmode, given, &migrated, deviceName, session);
        if (r == 0 || r == 1) {
            std::memcpy(&pdev->settings.devmode, &migrated, sizeof migrated);
            trc_Printf(TEXT("DrvEnablePDEV: an older DEVMODE (layout 0x%04x) is migrated"), versions.layout);
            return true;
        }
    }
    // A private part this driver cannot read is not taken: only the public fields are merged.
    trc_Printf(TEXT("DrvEnablePDEV: a DEVMODE of %d + %d bytes is merged into the printer's settings"),
               static_cast<INT>(devmode->dmSize), static_cast<INT>(devmode->dmDriverExtra));
    DWORD publicBytes = devmode->dmSize < given ? devmode->dmSize : given;
    itm_MergeDevmode(session, &pdev->settings, devmode, publicBytes, pdev->deviceSettings, pdev->printer,
                     ITEM_OP_CHECK);
    return true;
}

// Frees the record's model paper records and its heap; for the failure paths
// and DrvDisablePDEV alike.
void FreeRecord(Pdev *pdev)
{
    gdv_FreePdev(pdev);
}

void ReleaseJob(Pdev *pdev)
{
    pdl_CloseSession(pdev->channel);
    job_Release(pdev);
}

} // namespace

void gdv_CreateLocks()
{
    if (!ModelLoadLockMade) {
        InitializeCriticalSection(&ModelLoadLock);
        ModelLoadLockMade = true;
    }
}

void gdv_DeleteLocks()
{
    if (ModelLoadLockMade) {
        DeleteCriticalSection(&ModelLoadLock);
        ModelLoadLockMade = false;
    }
}

bool gdv_IsValidPdev(const Pdev *pdev)
{
    return pdev && pdev->headMagic == PDEV_MAGIC && pdev->tailMagic == PDEV_MAGIC;
}

void gdv_FreePdev(Pdev *pdev)
{
    if (!pdev)
        return;
    HANDLE heap = pdev->heap;
    if (pdev->mainFile && pdev->linkedFile)
        ddd_CloseModelFiles(pdev->mainFile, pdev->linkedFile);
    void *paper = pdev->pagePaper.modelPaper;
    ddd_FreeRecord(&paper, -1);
    paper = pdev->outputPaper.modelPaper;
    ddd_FreeRecord(&paper, -1);
    pdev->pagePaper.modelPaper = nullptr;
    pdev->outputPaper.modelPaper = nullptr;
    // The escape stores live outside the record's heap, since a reset moves some of them.
    gdv_FreeHeaderTable(static_cast<HeaderTableCopy *>(pdev->headerTable));
    pdev->headerTable = nullptr;
    gdv_FreeJobInfoStore(static_cast<JobInfoStore *>(pdev->jobInfo));
    pdev->jobInfo = nullptr;
    if (pdev->appData)
        GlobalFree(pdev->appData);
    if (pdev->extraBlob)
        GlobalFree(pdev->extraBlob);
    pdev->appData = pdev->extraBlob = nullptr;
    pdev->headMagic = pdev->tailMagic = 0;
    HeapDestroy(heap);
}

DHPDEV gdv_EnablePdev(DEVMODEW *devmode, LPWSTR logAddress, ULONG patternCount, HSURF *patterns, ULONG capsBytes,
                      ULONG *caps, ULONG devInfoBytes, DEVINFO *devInfo, HDEV hdev, LPWSTR deviceName,
                      HANDLE printer)
{
    (void)logAddress;
    // 1. The buffers GDI fills and the handles the record keeps.
    if (!caps || !devInfo || !hdev || !printer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // 2. The record on a heap of its own.
    HANDLE heap = HeapCreate(0, kInitialHeapBytes, 0);
    if (!heap)
        return nullptr;
    Pdev *pdev = reinterpret_cast<Pdev *>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(Pdev)));
    if (!pdev) {
        HeapDestroy(heap);
        return nullptr;
    }
    pdev->heap = heap;
    pdev->printer = printer;
    pdev->engineDevice = hdev;
    // 3. A reference on the settings-access library.
    if (!itm_LoadSettingsLibrary(itm_GetModuleHandle())) {
        itm_UnloadSettingsLibrary();
        HeapDestroy(heap);
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    // 4. The margin trailer of a DEVMODE of this driver with per-paper margins.
    MarginTrailer trailer{};
    bool hasTrailer = false;
    bool own = IsOwnDevmode(devmode);
    if (own && devmode->dmDriverExtra == MARGIN_TRAILER_EXTRA) {
        ValueSlot mode{};
        WORD type = 0;
        DWORD size = 0;
        if (itm_GetValue(ITEM_PAPER_MARGIN_MODE, reinterpret_cast<DocumentSettings *>(devmode), nullptr, &type, &size,
                         &mode) == ITM_STATUS_OK &&
            mode.bytes[0] == 1) {
            devmode->dmDriverExtra = DRIVER_DEVMODE_EXTRA;
            std::memcpy(&trailer, reinterpret_cast<BYTE *>(devmode) + DRIVER_DEVMODE_SIZE, sizeof trailer);
            hasTrailer = true;
        }
    }
    // 5. The model description, under the model-load lock.
    EnterModelLoad();
    bool opened = OpenModel(pdev);
    LeaveModelLoad();
    DWORD error = ERROR_NOT_ENOUGH_MEMORY;
    ModelSession *session = nullptr;
    if (!opened) {
        error = GetLastError() ? GetLastError() : ERROR_FILE_NOT_FOUND;
        goto fail;
    }
    // 6. Device fonts: a block and a face entry for each offered one; not examined.
    dfn_BuildDeviceFontTables(pdev);
    // 7. The record's values.
    pdev->flags = 0;
    pdev->headMagic = pdev->tailMagic = PDEV_MAGIC;
    pdev->deviceSettings = reinterpret_cast<DeviceSettings *>(HeapAlloc(heap, HEAP_ZERO_MEMORY, sizeof(DeviceSettings)));
    session = ddd_SessionFromFiles(pdev->mainFile, pdev->linkedFile);
    if (!pdev->deviceSettings || !session || !dmv_LoadDeviceSettings(printer, pdev->deviceSettings, session))
        goto fail;
    if (own) {
        std::memcpy(&pdev->settings.devmode, devmode, DRIVER_DEVMODE_SIZE);
    } else if (!TakeOtherDevmode(pdev, devmode, session, deviceName)) {
        goto fail;
    }
    // A scale of 0 or less would divide the page size by zero or turn it over.
    if (static_cast<SHORT>(gdv_GetModelValue(pdev, ITEM_DM_SCALE)) <= 0) {
        trc_Printf(TEXT("DrvEnablePDEV: scale %d taken as 100"), static_cast<INT>(static_cast<SHORT>(gdv_GetModelValue(pdev, ITEM_DM_SCALE))));
        ValueSlot hundred{};
        hundred.raw = 100;
        itm_SetValue(ITEM_DM_SCALE, &pdev->settings, pdev->deviceSettings, ITEM_TYPE_SHORT,
                     itm_ValueSize(&hundred, ITEM_TYPE_SHORT, -1), &hundred);
        if (static_cast<SHORT>(gdv_GetModelValue(pdev, ITEM_DM_SCALE)) <= 0)
            pdev->settings.devmode.dm.dmScale = 100;
    }
    if (!gdv_ResolvePaper(pdev)) {
        error = ERROR_INVALID_PARAMETER;
        goto fail;
    }
    pdev->copyCount = gdv_GetModelValue(pdev, ITEM_DM_COPIES);
    pdev->effectiveResolution = static_cast<DWORD>(static_cast<SHORT>(gdv_GetModelValue(pdev, ITEM_DM_PRINT_QUALITY))) *
                                static_cast<DWORD>(static_cast<SHORT>(gdv_GetModelValue(pdev, ITEM_DM_SCALE))) / 100;
    pdev->uiAttached = 0;
    pdev->faxModel = ddd_GetJobControlKind(pdev->mainFile) == 2 ? 1 : 0;
    ddd_FreeSession(session);
    session = nullptr;
    // 8. Device capabilities and information.
    if (!gdv_FillGdiInfo(pdev, hasTrailer ? &trailer : nullptr, capsBytes, caps) ||
        !gdv_FillDevInfo(pdev, devInfoBytes, devInfo)) {
        error = GetLastError() ? GetLastError() : ERROR_INVALID_PARAMETER;
        goto fail;
    }
    // 9. No standard patterns.
    if (patterns)
        std::memset(patterns, 0, static_cast<size_t>(patternCount) * sizeof(HSURF));
    // 10. The work-file base of the process, set under the lock that every record takes.
    {
        WCHAR *base = nullptr;
        ddd_GetHeaderString(pdev->mainFile, kTempKeyField, 0, &base);
        EnterModelLoad();
        och_SetTempKeyBase(base);
        LeaveModelLoad();
        if (base)
            GlobalFree(base);
    }
    return reinterpret_cast<DHPDEV>(pdev);

fail:
    if (session)
        ddd_FreeSession(session);
    if (pdev->palette)
        EngDeletePalette(pdev->palette);
    FreeRecord(pdev);
    itm_UnloadSettingsLibrary();
    SetLastError(error);
    return nullptr;
}

void gdv_CompletePdev(DHPDEV handle, HDEV hdev)
{
    Pdev *pdev = reinterpret_cast<Pdev *>(handle);
    if (!gdv_IsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    pdev->engineDevice = hdev;
}

BOOL gdv_ResetPdev(DHPDEV oldHandle, DHPDEV newHandle)
{
    Pdev *old = reinterpret_cast<Pdev *>(oldHandle);
    Pdev *next = reinterpret_cast<Pdev *>(newHandle);
    // 1.
    if (!gdv_IsValidPdev(old) || !gdv_IsValidPdev(next)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // 2. No document and no user interface: only the snapshot.
    if (!(old->flags & PDEV_DOC_STARTED) && !old->uiAttached) {
        std::memcpy(&next->snapshot, &old->snapshot, sizeof next->snapshot);
        return TRUE;
    }
    // The new record's own DEVMODE, kept aside when the job has begun its first
    // page; allocated before anything moves, so that a refusal moves nothing.
    DocumentSettings *own = nullptr;
    if (job_HasPageBegun(old)) {
        own = reinterpret_cast<DocumentSettings *>(HeapAlloc(next->heap, 0, sizeof(DocumentSettings)));
        if (!own)
            return FALSE;
    }
    // 3. The document moves to the new record; the old one keeps none of it.
    next->jobOptions = old->jobOptions;
    next->pageGeometry = old->pageGeometry;
    next->jobState = old->jobState;
    next->channel = old->channel;
    next->jobInfo = old->jobInfo;
    next->faxList = old->faxList;
    next->faxQueue = old->faxQueue;
    next->faxCover = old->faxCover;
    next->faxBroadcast = old->faxBroadcast;
    next->faxCoverKind = old->faxCoverKind;
    next->faxRecipients = old->faxRecipients;
    next->faxCoverPaper = old->faxCoverPaper;
    next->faxCoverPaperCode = old->faxCoverPaperCode;
    next->faxCoverPaperSize[0] = old->faxCoverPaperSize[0];
    next->faxCoverPaperSize[1] = old->faxCoverPaperSize[1];
    next->appEscape = old->appEscape;
    next->commandLayer = old->commandLayer;
    next->imageQueue = old->imageQueue;
    next->colourContext = old->colourContext;
    next->imageWorkFile = old->imageWorkFile;
    next->jobId = old->jobId;
    next->jobIdHigh = old->jobIdHigh;
    next->jobLog = old->jobLog;
    next->rotationBuffer = old->rotationBuffer;
    next->headerTable = old->headerTable;
    old->channel = nullptr;
    old->jobInfo = nullptr;
    old->faxList = nullptr;
    std::memset(&old->appEscape, 0, sizeof old->appEscape);
    old->commandLayer = nullptr;
    old->imageQueue = nullptr;
    old->colourContext = nullptr;
    old->imageWorkFile = nullptr;
    old->jobLog = nullptr;
    old->rotationBuffer = nullptr;
    old->headerTable = nullptr;
    // 4. Settings.
    bool ok = true;
    if (own) {
        // The page's paper, orientation and source come from the new DEVMODE;
        // everything else prints on as the job began.
        static const WORD kKept[] = {ITEM_DM_ORIENTATION, ITEM_DM_PAPER_SIZE,     ITEM_DM_PAPER_LENGTH,
                                     ITEM_DM_PAPER_WIDTH, ITEM_DM_DEFAULT_SOURCE, ITEM_DM_FORM_NAME};
        std::memcpy(own, &next->settings, sizeof *own);
        std::memcpy(&next->settings, &old->settings, sizeof next->settings);
        for (WORD item : kKept) {
            WORD type = 0;
            DWORD size = 0;
            ValueSlot value{};
            if (itm_GetValue(item, own, next->deviceSettings, &type, &size, &value) != ITM_STATUS_OK ||
                itm_SetValue(item, &next->settings, next->deviceSettings, type, size, &value) != ITM_STATUS_OK)
                ok = false;
        }
        HeapFree(next->heap, 0, own);
        if (!old->jobOptions.outputFollowsPaper) {
            void *mine = next->outputPaper.modelPaper;
            ddd_FreeRecord(&mine, -1);
            next->outputPaper = old->outputPaper;
            old->outputPaper.modelPaper = nullptr;
        }
    } else {
        dmv_CopyExtendedSettings(&next->settings, &old->settings);
        // A fax job keeps its items: its two texts and its word values. The list
        // may come from the printer data rather than the escape, so they are kept
        // whether or not one is held.
        if (next->faxModel && job_CopyFaxItemsOnReset(&next->settings, &old->settings) != 0)
            ok = false;
    }
    // 5. Flags.
    next->flags |= PDEV_AFTER_RESET | (old->flags & (PDEV_DOC_STARTED | PDEV_PAGE_STARTED));
    // 6. The sequencer marks the moved job.
    if (job_MarkReset(next, old) != 0)
        ok = false;
    // 7.
    std::memcpy(&next->snapshot, &old->snapshot, sizeof next->snapshot);
    return ok ? TRUE : FALSE;
}

HSURF gdv_EnableSurface(DHPDEV handle)
{
    Pdev *pdev = reinterpret_cast<Pdev *>(handle);
    if (!gdv_IsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    INT dpi = static_cast<SHORT>(gdv_GetModelValue(pdev, ITEM_DM_PRINT_QUALITY));
    const PaperFrame &page = pdev->pagePaper;
    SIZEL size{gdv_UnitsToPixels(static_cast<INT>(page.right - page.left), dpi),
               gdv_UnitsToPixels(static_cast<INT>(page.bottom - page.top), dpi)};
    HSURF surface = EngCreateDeviceSurface(reinterpret_cast<DHSURF>(pdev), size, BMF_24BPP);
    if (!surface)
        return nullptr;
    const FLONG hooks = HOOK_BITBLT | HOOK_STRETCHBLT | HOOK_TEXTOUT | HOOK_STROKEPATH | HOOK_FILLPATH |
                        HOOK_STROKEANDFILLPATH | HOOK_COPYBITS | HOOK_STRETCHBLTROP;
    static_assert(hooks == 0x24EB);
    if (!EngAssociateSurface(surface, pdev->engineDevice, hooks)) {
        EngDeleteSurface(surface);
        return nullptr;
    }
    pdev->surface = surface;
    return surface;
}

void gdv_DisableSurface(DHPDEV handle)
{
    Pdev *pdev = reinterpret_cast<Pdev *>(handle);
    if (!gdv_IsValidPdev(pdev))
        return;
    ReleaseJob(pdev);
    if (pdev->surface) {
        EngDeleteSurface(pdev->surface);
        pdev->surface = nullptr;
    }
}

void gdv_DisablePdev(DHPDEV handle)
{
    Pdev *pdev = reinterpret_cast<Pdev *>(handle);
    if (!gdv_IsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return;
    }
    ReleaseJob(pdev);
    if (pdev->palette) {
        EngDeletePalette(pdev->palette);
        pdev->palette = nullptr;
    }
    FreeRecord(pdev);
    itm_UnloadSettingsLibrary();
}

WORD gdv_GetModelValue(Pdev *pdev, WORD item)
{
    return static_cast<WORD>(gdv_GetModelDword(pdev, item));
}

DWORD gdv_GetModelDword(Pdev *pdev, WORD item)
{
    if (!pdev)
        return 0;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value{};
    if (itm_GetValue(item, &pdev->settings, pdev->deviceSettings, &type, &size, &value) != ITM_STATUS_OK)
        return 0;
    return static_cast<DWORD>(value.raw);
}

const WCHAR *gdv_GetModelString(Pdev *pdev, WORD item)
{
    if (!pdev)
        return nullptr;
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value{};
    if (itm_GetValue(item, &pdev->settings, pdev->deviceSettings, &type, &size, &value) != ITM_STATUS_OK)
        return nullptr;
    return reinterpret_cast<const WCHAR *>(value.pointer);
}
