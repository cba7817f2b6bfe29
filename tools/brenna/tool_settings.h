// The settings-access library for subcommands that read or change settings,
// taken as the user-interface module takes it when it attaches.
#pragma once

#include <string>

namespace brenna {

// Takes the settings-access library of the root's driver directory; false with
// a one-line reason (no root, library not installed or not loading).
bool TakeSettingsLibrary(std::string &error);
// Releases the library and the module paths TakeSettingsLibrary took.
void DropSettingsLibrary();

} // namespace brenna
