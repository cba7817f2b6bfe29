// The printer-settings migration behind DrvUpgradePrinter and the printer's
// initialisation.
#include "dvp.h"

#include "dmv.h"
#include "sto.h"
#include "trc.h"

// Loads the device settings and stores them back in the current layout; a
// block that could not be read or is newer stays stored as it is. 0 on failure.
static INT MigrateDeviceSettings(HANDLE printer, ModelSession *session)
{
    DeviceSettings *device = (DeviceSettings *)GlobalAlloc(GPTR, sizeof(DeviceSettings));
    if (!device)
        return 0;
    INT status = STO_LOAD_FAILED;
    INT ok = dmv_LoadDeviceSettingsStatus(printer, device, session, &status);
    if (ok && status == STO_LOAD_FAILED) {
        // Kept: an unreadable store is not overwritten with the defaults.
        trc_Printf(TEXT("dvp: device settings unreadable, kept"));
        ok = 0;
    } else if (ok && status == STO_LOAD_NEWER) {
        trc_Printf(TEXT("dvp: device settings of a newer driver, kept"));
    } else if (ok) {
        ok = dmv_SaveDeviceSettings(printer, device, session, 1);
    }
    GlobalFree(device);
    return ok;
}

// Loads the stored default document sections (KDEV001 with its fax list,
// TMBINFO) and stores them back; only an absent or damaged block is rebuilt
// from the defaults, an unreadable or newer one is kept. 0 on failure.
static INT MigrateDocumentSections(HANDLE printer, ModelSession *session)
{
    ExtendedSettings *block = (ExtendedSettings *)GlobalAlloc(GPTR, sizeof(ExtendedSettings));
    if (!block)
        return 0;
    void *fax = NULL, *tmb = NULL;
    DWORD tmbSize = 0;
    INT status = STO_LOAD_FAILED;
    INT ok = 1;
    if (!sto_LoadSettingsSectionsStatus(printer, session, NULL, STORE_PRINTER_DATA, &fax, block, &tmb, &tmbSize,
                                        &status)) {
        fax = tmb = NULL;
        tmbSize = 0;
        if (status == STO_LOAD_FAILED) {
            trc_Printf(TEXT("dvp: document settings unreadable, kept"));
            ok = 0;
        } else if (status == STO_LOAD_NEWER) {
            trc_Printf(TEXT("dvp: document settings of a newer driver, kept"));
            GlobalFree(block);
            return 1;
        } else {
            ok = sto_BuildDefaultExtendedBlock(printer, block);
        }
    }
    if (ok)
        ok = sto_SaveSettingsSections(printer, session, NULL, STORE_PRINTER_DATA, fax, sto_FaxListBlockLength(fax),
                                      block, tmb, tmbSize);
    GlobalFree(fax);
    GlobalFree(tmb);
    GlobalFree(block);
    return ok;
}

INT dvp_MigratePrinterSettings(HANDLE printer, ModelSession *session, INT mode)
{
    if (!printer || !session)
        return 0;
    if (mode == DVP_MIGRATE_FONTS)
    {
        sto_EnsureFontSubstTable(printer, 0, session);
        return 1;
    }
    return MigrateDeviceSettings(printer, session) && MigrateDocumentSections(printer, session) &&
                   sto_EnsureFontSubstTable(printer, 0, session)
               ? 1
               : 0;
}
