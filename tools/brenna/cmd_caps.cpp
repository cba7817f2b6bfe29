// brenna caps --printer NAME [DC_NAME]: what DrvDeviceCapabilities answers for
// the printer, as applications will be offered it: every capability (or one)
// with its answer and, for lists, the entries. The answers come through the
// spooler's DeviceCapabilitiesW, with the changes of ID=VALUE in the DEVMODE
// handed to it; a change the DEVMODE cannot carry (device settings, extended
// settings) is answered by the core's dispatcher over the changed settings.
#include "commands.h"
#include "tool_settings.h"
#include "item_number.h"

#include "ddd_session.h"
#include "itm.h"
#include "itm_behav.h"
#include "itm_caps.h"

#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/text.h"

#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace brenna {

namespace {

const char kUsage[] = "usage: brenna caps --printer NAME [DC_NAME] [ID=VALUE...]";


struct CapsRun {
    HANDLE printer = nullptr;
    ModelSession *session = nullptr;
    std::unique_ptr<DocumentSettings> document;
    std::unique_ptr<DeviceSettings> device;
    bool library = false;
    WORD flags = 0;
    bool throughSpooler = true;  // every change travels in the DEVMODE
    bool withDevmode = false;    // there are changes to hand over
    std::u16string name;

    ~CapsRun()
    {
        if (session)
            ddd_CloseSession(session);
        if (printer)
            ClosePrinter(printer);
        if (library) {
            DropSettingsLibrary();
        }
    }
};

std::string Text(const WCHAR *text, size_t chars)
{
    std::u16string s;
    for (size_t i = 0; i < chars && text[i]; ++i)
        s.push_back(text[i]);
    return plt_ToUtf8(s);
}

// Opens the printer, its model and settings as the entry point does.
bool OpenCaps(const std::string &printer, CapsRun &run, std::string &error)
{
    run.library = TakeSettingsLibrary(error);
    if (!run.library)
        return false;
    // Without the model or its defaults most answers would be -1: that is a failure, not an answer.
    if (!OpenPrinterAndModel(printer, run.printer, run.session, error))
        return false;
    std::u16string name = plt_FromUtf8(printer);
    run.name = name;
    run.flags = ITM_CAPS_MODEL;
    run.document = std::make_unique<DocumentSettings>();
    run.device = std::make_unique<DeviceSettings>();
    if (!itm_BuildDefaultSettings(run.session, run.document.get(), run.device.get(), name.c_str())) {
        error = "the default settings of '" + printer + "' could not be built (the model description is damaged)";
        return false;
    }
    run.flags |= ITM_CAPS_DOCUMENT | ITM_CAPS_DEVICE;
    return true;
}

// Prints one capability: its answer and the entries of a list.
void ShowCapability(CapsRun &run, WORD index)
{
    auto ask = [&](void *output) -> LONG {
        if (run.throughSpooler)
            return DeviceCapabilitiesW(run.name.c_str(), nullptr, index, static_cast<LPWSTR>(output),
                                       run.withDevmode ? &run.document->devmode.dm : nullptr);
        return itm_DeviceCapabilities(run.printer, index, output, run.flags, run.document.get(), run.device.get(),
                                      run.session);
    };
    LONG answer = ask(nullptr);
    const char *name = itm_CapsName(index);
    if (index == DC_MINEXTENT || index == DC_MAXEXTENT) {
        if (answer == -1)
            std::printf("%s = -1\n", name);
        else
            std::printf("%s = %ld (%u x %u, 0.1 mm)\n", name, (long)answer, LOWORD(answer), HIWORD(answer));
        return;
    }
    std::printf("%s = %ld\n", name, (long)answer);
    bool list = index == DC_PAPERS || index == DC_PAPERSIZE || index == DC_PAPERNAMES || index == DC_BINS ||
                index == DC_BINNAMES || index == DC_ENUMRESOLUTIONS || index == DC_MEDIAREADY;
    if (!list || answer <= 0)
        return;
    // Room for the largest entry (64 characters) and one entry more than announced.
    std::vector<BYTE> buffer(((size_t)answer + 1) * 64 * sizeof(WCHAR), 0);
    LONG filled = ask(buffer.data());
    if (filled != answer) {
        std::printf("  (second call answered %ld)\n", (long)filled);
        return;
    }
    for (LONG i = 0; i < answer; ++i) {
        switch (index) {
        case DC_PAPERS:
        case DC_BINS: std::printf("  %u\n", ((WORD *)buffer.data())[i]); break;
        case DC_PAPERSIZE: {
            const POINT *p = (const POINT *)buffer.data() + i;
            std::printf("  %ld x %ld\n", (long)p->x, (long)p->y);
            break;
        }
        case DC_ENUMRESOLUTIONS: {
            const LONG *r = (const LONG *)buffer.data() + 2 * i;
            std::printf("  %ld x %ld\n", (long)r[0], (long)r[1]);
            break;
        }
        case DC_BINNAMES:
            std::printf("  %s\n", Text((const WCHAR *)buffer.data() + (size_t)i * ITM_BIN_NAME_CHARS,
                                        ITM_BIN_NAME_CHARS).c_str());
            break;
        default:
            std::printf("  %s\n", Text((const WCHAR *)buffer.data() + (size_t)i * ITM_PAPER_NAME_CHARS,
                                        ITM_PAPER_NAME_CHARS).c_str());
            break;
        }
    }
}

} // namespace

int PrinterCapability(const std::string &printer, unsigned short index, std::string &error)
{
    CapsRun run;
    if (!OpenCaps(printer, run, error))
        return -1;
    return itm_DeviceCapabilities(run.printer, index, nullptr, run.flags, run.document.get(), run.device.get(),
                                  run.session);
}

// Runs "caps --printer NAME [DC_NAME]"; answers the exit status.
int RunCaps(int argc, char **argv)
{
    if (argc < 2 || std::strcmp(argv[0], "--printer"))
        return Fail(kUsage);
    WORD only = 0;
    std::vector<const char *> changes;
    for (int i = 2; i < argc; ++i) {
        if (std::strchr(argv[i], '='))
            changes.push_back(argv[i]);
        else if (only)
            return Fail(kUsage);
        else if (!(only = itm_CapsIndexByName(argv[i])))
            return Fail("caps: unknown capability '" + std::string(argv[i]) + "'");
    }
    CapsRun run;
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
    if (!OpenCaps(argv[1], run, error))
        return Fail("caps: " + error);
    std::vector<BYTE> device(sizeof(DeviceSettings)), extended(sizeof(ExtendedSettings));
    std::memcpy(device.data(), run.device.get(), device.size());
    std::memcpy(extended.data(), &run.document->extended, extended.size());
    for (const char *arg : changes) {
        ItemChange change;
        if (!ParseItemChange(arg, run.session, change, error))
            return Fail("caps: " + error);
        if (!itm_SetItemValue(change.item, run.document.get(), run.device.get(), -1, change.type, &change.value))
            return Fail("caps: item " + std::to_string(change.item) + " does not take '" +
                        std::string(std::strchr(arg, '=') + 1) + "'");
    }
    run.withDevmode = !changes.empty();
    run.throughSpooler = !std::memcmp(device.data(), run.device.get(), device.size()) &&
                         !std::memcmp(extended.data(), &run.document->extended, extended.size());
    if (only) {
        ShowCapability(run, only);
        return 0;
    }
    for (const CapsRow *row = itm_CapsTable; row->handler; ++row)
        ShowCapability(run, row->index);
    return 0;
}

} // namespace brenna
