#include "tool_settings.h"
#include "commands.h"

#include "itm.h"
#include "plt/root.h"
#include "plt/spooler.h"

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
    std::string host = plt_DriverDirectoryHostPath() + "/brennamod.dll";
    if (!std::filesystem::exists(host)) {
        error = "the settings-access library " + host + " is not installed (see 'brenna printer add')";
        return false;
    }
    std::u16string module = std::u16string(PLT_DRIVER_DIRECTORY) + u"\\brennaui.dll";
    itm_InitModulePaths(kToolModule, module.c_str());
    if (!itm_LoadSettingsLibrary(kToolModule)) {
        itm_ReleaseModule();
        error = "the settings-access library " + host + " does not load";
        return false;
    }
    return true;
}

void DropSettingsLibrary()
{
    itm_UnloadSettingsLibrary();
    itm_ReleaseModule();
}

} // namespace brenna
