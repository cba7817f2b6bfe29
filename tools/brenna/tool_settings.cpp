/*
 * Opens a printer for a subcommand in a fixed order: the settings-access library first, then the
 * printer and its model description, then default settings built from that model. PrinterDefaults
 * owns each of these, and its destructor undoes them in reverse, so a run that stopped halfway is
 * released by the same path as a full one. The printer's own stored DEVMODE is a separate, later
 * step that writes over the defaults in place.
 */
#include "tool_settings.h"
#include "commands.h"

#include "ddd_session.h"
#include "dmv.h"
#include "itm.h"
#include "itm_behav.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/text.h"

#include <winspool.h>

#include <filesystem>

namespace brenna {

namespace {

// A module handle for the paths of the command (no module of the driver is loaded).
const HMODULE kToolModule = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x62726e00));

} // namespace

bool TakeSettingsLibrary(std::string &error)
{
    if (!RootIsMade(error))
        return false;
    if (!plt_InitSpooler()) {
        error = "cannot use the system root " + plt_RootDir();
        return false;
    }
    // The file is looked for before loading, so that a library not installed gets a different
    // message from one that does not load.
    std::string host = plt_DriverDirectoryHostPath() + "/brennamod.dll";
    if (!std::filesystem::exists(host)) {
        error = "the settings-access library " + host + " is not installed (see 'brenna printer add')";
        return false;
    }
    std::u16string module = std::u16string(PLT_DRIVER_DIRECTORY) + u"\\brennaui.dll";
    itm_InitModulePaths(kToolModule, module.c_str());
    if (!itm_LoadSettingsLibrary(kToolModule)) {
        // The module paths are given back here because a false result leaves run.library false,
        // and the destructor then releases nothing of the library.
        itm_ReleaseModule();
        error = "the settings-access library " + host + " does not load";
        return false;
    }
    return true;
}

bool OpenPrinterAndModel(const std::string &printer, HANDLE &handle, ModelSession *&session, std::string &error)
{
    // Both results are cleared first, so a caller can close whatever is not null after a failure.
    // If only the model fails, handle stays open for the caller.
    handle = nullptr;
    session = nullptr;
    void *opened = nullptr;
    if (!OpenNamedPrinter(printer, &opened, error))
        return false;
    handle = opened;
    session = ddd_OpenSession(handle);
    if (!session) {
        error = "the model description of '" + printer + "' cannot be opened";
        return false;
    }
    return true;
}

void DropSettingsLibrary()
{
    itm_UnloadSettingsLibrary();
    itm_ReleaseModule();
}

PrinterDefaults::~PrinterDefaults()
{
    if (session)
        ddd_CloseSession(session);
    if (printer)
        ClosePrinter(printer);
    if (library)
        DropSettingsLibrary();
}

bool OpenPrinterDefaults(const std::string &printer, PrinterDefaults &run, std::string &error)
{
    run.library = TakeSettingsLibrary(error);
    if (!run.library)
        return false;
    if (!OpenPrinterAndModel(printer, run.printer, run.session, error))
        return false;
    std::u16string name = plt_FromUtf8(printer);
    run.document = std::make_unique<DocumentSettings>();
    run.device = std::make_unique<DeviceSettings>();
    // A device name is at most 31 characters; a longer printer name is cut there.
    run.complete = itm_BuildDefaultSettings(run.session, run.document.get(), run.device.get(), name.c_str()) != 0;
    // The installed options are the printer's own: its stored device settings, when it has them.
    if (run.complete)
        dmv_LoadDeviceSettings(run.printer, run.device.get(), run.session);
    // True even when the defaults are incomplete: run.complete tells that apart, and the stored
    // device settings are then not loaded.
    return true;
}

bool LoadPrinterDocument(PrinterDefaults &run)
{
    // Needs a run that OpenPrinterDefaults has filled, since the conversion writes into
    // run.document. The returned printer information itself is not used, only freed.
    DWORD size = DRIVER_DEVMODE_SIZE;
    INT converted = 0;
    if (PRINTER_INFO_2W *info =
            dmv_GetPrinterInfoWithSettings(run.printer, run.session, run.document.get(), &size, &converted))
        GlobalFree(info);
    return converted != 0;
}

} // namespace brenna
