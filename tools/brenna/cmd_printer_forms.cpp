// brenna printer forms --printer NAME: the spooler's forms as the printer sees
// them (built-in, the printer's own and users'), each with its size and
// imageable area in millimetres, then the twenty user papers of the printer's
// device settings with their sizes and display names.
#include "commands.h"
#include "tool_settings.h"

#include "windows.h"
#include "winspool.h"

#include "ddd_session.h"
#include "dmv.h"
#include "itm.h"
#include "plt/text.h"
#include "utl.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace brenna {

namespace {

// Prints two lists for one printer: the forms the spooler enumerates, then the user papers held in
// the device settings. RunPrinterForms opens the printer and its model, takes the settings
// library, lists the forms and loads the device settings, each step running only if the one before
// succeeded. The forms are thus already printed when loading the settings fails. The two lists use
// different units, micrometres for the forms and tenths of a millimetre for the papers, so each
// has its own formatter.
const char kUsage[] = "usage: brenna printer forms --printer NAME";

// Compares the whole flags value, not single bits; whatever is neither of the two named values
// counts as a user form.
const char *FormKind(DWORD flags)
{
    switch (flags) {
    case FORM_BUILTIN: return "built-in";
    case FORM_PRINTER: return "printer";
    default: return "user";
    }
}

// Micrometres as millimetres with one decimal.
std::string Millimetres(LONG micrometres)
{
    char text[32];
    // Dividing by a floating-point number keeps the fraction: 215900 gives "215.9".
    std::snprintf(text, sizeof text, "%.1f", micrometres / 1000.0);
    return text;
}

// Tenths of a millimetre as millimetres with one decimal.
std::string Tenths(INT tenths)
{
    char text[32];
    // Works on integers alone: 2159 splits into 215 and 9 and gives "215.9".
    std::snprintf(text, sizeof text, "%d.%d", tenths / 10, tenths % 10);
    return text;
}

// The spooler's forms of the printer; false when they cannot be listed.
bool PrintForms(HANDLE printer)
{
    DWORD needed = 0, count = 0;
    // This call has no buffer and serves to learn the size needed; its result is ignored because
    // the second call decides.
    EnumFormsW(printer, 1, nullptr, 0, &needed, &count);
    // At least one byte, so that the second call gets a real buffer even when no size was
    // reported.
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!EnumFormsW(printer, 1, buffer.data(), (DWORD)buffer.size(), &needed, &count))
        return false;
    std::printf("spooler forms (%lu):\n", (unsigned long)count);
    // The name pointers in these records point into the buffer, which must therefore outlive the
    // loop.
    const FORM_INFO_1W *forms = reinterpret_cast<const FORM_INFO_1W *>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        const FORM_INFO_1W &f = forms[i];
        std::printf("  %-32s %-8s %s x %s mm, imageable %s,%s to %s,%s\n",
                    plt_ToUtf8(f.pName ? f.pName : TEXT("")).c_str(), FormKind(f.Flags),
                    Millimetres(f.Size.cx).c_str(), Millimetres(f.Size.cy).c_str(),
                    Millimetres(f.ImageableArea.left).c_str(), Millimetres(f.ImageableArea.top).c_str(),
                    Millimetres(f.ImageableArea.right).c_str(), Millimetres(f.ImageableArea.bottom).c_str());
    }
    return true;
}

// Reads a numeric item of the device settings; -1 stands for an item that cannot be read.
INT Number(DeviceSettings *device, WORD item)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value = {};
    return itm_GetValue(item, nullptr, device, &type, &size, &value) == ITM_STATUS_OK ? itm_ReadIntValue(type, &value)
                                                                                      : -1;
}

// An item that cannot be read and one without a string both give an empty text, which the caller
// prints as a paper without a name.
std::string Text(DeviceSettings *device, WORD item)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value = {};
    if (itm_GetValue(item, nullptr, device, &type, &size, &value) != ITM_STATUS_OK || !value.pointer)
        return "";
    return plt_ToUtf8((const WCHAR *)value.pointer);
}

} // namespace

int RunPrinterForms(int argc, char **argv)
{
    std::string printerName;
    for (int i = 0; i < argc; ++i) {
        // A "--printer" at the very end has no name after it and lands in the error branch; if the
        // option is repeated, the last name wins.
        if (!std::strcmp(argv[i], "--printer") && i + 1 < argc)
            printerName = argv[++i];
        else
            return Fail(std::string("printer forms: unknown or incomplete option '") + argv[i] + "'\n" + kUsage);
    }
    if (printerName.empty())
        return Fail(std::string("printer forms: --printer is required\n") + kUsage);
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
    HANDLE printer = nullptr;
    ModelSession *model = nullptr;
    auto device = std::make_unique<DeviceSettings>();
    // Each flag includes the ones before it, so the flags tell how far the setup came and what has
    // to be undone.
    bool opened = OpenPrinterAndModel(printerName, printer, model, error);
    bool library = opened && TakeSettingsLibrary(error);
    bool listed = library && PrintForms(printer);
    if (library && !listed)
        error = "printer forms: the spooler's forms cannot be listed";
    bool loaded = listed && dmv_LoadDeviceSettings(printer, device.get(), model);
    if (listed && !loaded)
        error = "printer forms: the printer's device settings cannot be read";
    // The one exit for a failure at any step. The library is dropped only if it was taken, while
    // the session and the handle are tested singly because a failed open may have set either.
    if (!loaded) {
        if (library)
            DropSettingsLibrary();
        if (model)
            ddd_CloseSession(model);
        if (printer)
            ClosePrinter(printer);
        return Fail(error);
    }
    std::printf("user papers of the device settings:\n");
    for (WORD slot = 0; slot < ITEM_USER_PAPER_SLOTS; ++slot) {
        WCHAR name[32];
        utl_MakeUserDefinedName(slot, name, 32);
        // The papers' items are consecutive, so the slot is added to the first id of each group:
        // slot 3 reads the name, width and height at first id + 3.
        std::string shown = Text(device.get(), (WORD)(ITEM_USER_PAPER_NAME + slot));
        std::printf("  %-10s %s x %s mm%s%s\n", plt_ToUtf8(name).c_str(),
                    Tenths(Number(device.get(), (WORD)(ITEM_USER_PAPER_WIDTH + slot))).c_str(),
                    Tenths(Number(device.get(), (WORD)(ITEM_USER_PAPER_HEIGHT + slot))).c_str(),
                    shown.empty() ? "" : "  named ", shown.c_str());
    }
    DropSettingsLibrary();
    ddd_CloseSession(model);
    ClosePrinter(printer);
    return 0;
}

} // namespace brenna
