// The settings-access library for subcommands that read or change settings,
// taken as the user-interface module takes it when it attaches.
#pragma once

#include <string>
#include <vector>

namespace brenna {

// Takes the settings-access library of the root's driver directory; false with
// a one-line reason (no root, library not installed or not loading).
bool TakeSettingsLibrary(std::string &error);
// Releases the library and the module paths TakeSettingsLibrary took.
void DropSettingsLibrary();

// Whether the model's constraints refuse the changes ("ID=VALUE") made
// together on the printer's own settings, each checked against the others'
// final values; the refusal is the verdict line "settings check" gives for
// the first change refused. False also when the check cannot be made.
bool RefusedCombination(const std::string &printer, const std::vector<std::string> &args, std::string &refusal);

} // namespace brenna
