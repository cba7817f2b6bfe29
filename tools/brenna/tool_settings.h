// The settings-access library for subcommands that read or change settings,
// taken as the user-interface module takes it when it attaches.
#pragma once

#include <windows.h>

#include "itm.h"

#include <memory>
#include <string>
#include <vector>

struct ModelSession;

namespace brenna {

// The model's name of an item's feature, else the item catalogue's name, or "-".
std::string SettingName(ModelSession *session, WORD item);
// The value of an item as text, with the name of its choice when its feature
// has choices ("1 (Letter)"), or "?" when it cannot be read.
std::string SettingValueText(ModelSession *session, WORD item, DocumentSettings *document, DeviceSettings *device);

// Opens the named printer and its model description; false with a one-line
// reason. What was opened is the caller's to close, on failure too.
bool OpenPrinterAndModel(const std::string &printer, HANDLE &handle, ModelSession *&session, std::string &error);

// Takes the settings-access library of the root's driver directory; false with
// a one-line reason (no root, library not installed or not loading).
bool TakeSettingsLibrary(std::string &error);
// Releases the library and the module paths TakeSettingsLibrary took.
void DropSettingsLibrary();

// A printer opened with its model, the settings library and its default
// settings (the installed options its stored device settings say); the
// destructor closes what was opened.
struct PrinterDefaults {
    HANDLE printer = nullptr;
    ModelSession *session = nullptr;
    std::unique_ptr<DocumentSettings> document;
    std::unique_ptr<DeviceSettings> device;
    bool library = false;
    bool complete = false;  // every default setting was built

    ~PrinterDefaults();
};

// Opens the printer, its model and the settings library, and builds its
// defaults; false with a one-line reason.
bool OpenPrinterDefaults(const std::string &printer, PrinterDefaults &run, std::string &error);

// The printer's own document settings, as a sheet or a device context starts
// from them: its stored DEVMODE converted into run.document, which keeps the
// defaults when the printer has none; true when a stored one was converted.
bool LoadPrinterDocument(PrinterDefaults &run);

// Whether the model's constraints refuse the changes ("ID=VALUE") made
// together on the printer's own settings, each checked against the others'
// final values; the refusal is the verdict line "settings check" gives for
// the first change refused. False also when the check cannot be made.
bool RefusedCombination(const std::string &printer, const std::vector<std::string> &args, std::string &refusal);

} // namespace brenna
