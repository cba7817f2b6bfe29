// brenna jobheader --printer NAME [--document NAME] [ID=VALUE...]: the job header
// the driver would send for the printer's current settings (its DEVMODE and
// device settings, with the given items changed), control characters shown as
// <ESC>, <CR>, <LF> or <0xNN>, so a person can see exactly what goes to the printer.
#include "commands.h"
#include "tool_settings.h"
#include "item_number.h"
#include "print_events.h"

#include "ddd_session.h"
#include "dmv.h"
#include "itm.h"
#include "itm_behav.h"
#include "jhd.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/text.h"

#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace brenna {

namespace {

// Builds the job header for a printer's current settings and prints it in readable form without
// sending a job. The steps depend on each other: the settings library comes first, then the
// printer and its model session, then the two settings blocks filled from them, then the command
// line's changes, and last the header built from the result. HeaderRun owns the library, printer
// and session, so a return at any step releases just what was obtained by then.
const char kJobHeaderUsage[] = "usage: brenna jobheader --printer NAME [--document NAME] [ID=VALUE...]";

// What a run holds; released in reverse order.
struct HeaderRun {
    HANDLE printer = nullptr;
    ModelSession *session = nullptr;
    bool library = false;
    // The session goes before the printer handle it was opened with, and the library last because
    // it was taken first. Members still null or false are skipped.
    ~HeaderRun()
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

// Sets one item from "ID=VALUE" as the shared parser reads it.
bool SetItem(const std::string &arg, ModelSession *session, DocumentSettings *doc, DeviceSettings *dev,
             std::string &error)
{
    ItemChange change;
    if (!ParseItemChange(arg.c_str(), session, change, error))
        return false;
    if (!itm_SetItemValue(change.item, doc, dev, -1, change.type, &change.value)) {
        // Shows the text after the first '=', so for "12=a=b" the message quotes 'a=b'.
        error = "item " + std::to_string(change.item) + " does not take '" + arg.substr(arg.find('=') + 1) + "'";
        return false;
    }
    return true;
}

} // namespace

// jobheader --printer NAME [--document NAME] [ID=VALUE...]
int RunJobHeader(int argc, char **argv)
{
    std::string printer, document = "Document";
    std::vector<std::string> changes;
    for (int i = 0; i < argc; i++) {
        // Options are matched before the '=' test, so "--document a=b" gives a document name and
        // not a change. An option without its value falls through to the usage message.
        if (!std::strcmp(argv[i], "--printer") && i + 1 < argc)
            printer = argv[++i];
        else if (!std::strcmp(argv[i], "--document") && i + 1 < argc)
            document = argv[++i];
        else if (std::strchr(argv[i], '='))
            changes.push_back(argv[i]);
        else
            return Fail(kJobHeaderUsage);
    }
    if (printer.empty())
        return Fail(kJobHeaderUsage);
    HeaderRun run;
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
    // A combination the model's constraints refuse gets no header, as print refuses it.
    std::string refusal;
    if (RefusedCombination(printer, changes, refusal))
        return Fail("jobheader: " + refusal);
    run.library = TakeSettingsLibrary(error);
    if (!run.library)
        return Fail(error);
    if (!OpenPrinterAndModel(printer, run.printer, run.session, error))
        return Fail(error);
    std::u16string name = plt_FromUtf8(printer);
    auto doc = std::make_unique<DocumentSettings>();
    auto dev = std::make_unique<DeviceSettings>();
    // Both blocks start as zeros, so a field that no later step fills holds zero and not stray
    // memory.
    std::memset(doc.get(), 0, sizeof(DocumentSettings));
    std::memset(dev.get(), 0, sizeof(DeviceSettings));
    if (!dmv_LoadDeviceSettings(run.printer, dev.get(), run.session))
        return Fail("the device settings of '" + printer + "' cannot be built");
    DWORD size = DRIVER_DEVMODE_SIZE;
    INT converted = 0;
    // Called for what it puts into doc and converted; the printer info it returns is not needed
    // and is freed at once. If converted stays 0, doc did not get the printer's own settings and
    // the model's defaults are built instead.
    PRINTER_INFO_2W *info = dmv_GetPrinterInfoWithSettings(run.printer, run.session, doc.get(), &size, &converted);
    if (info)
        GlobalFree(info);
    if (!converted && !itm_BuildDefaultSettings(run.session, doc.get(), nullptr, name.c_str()))
        return Fail("jobheader: the default settings of '" + printer + "' could not be built (the model "
                    "description is damaged)");
    // The changes come after both blocks are loaded, because loading later would overwrite them.
    // They are applied in command-line order, and the first one refused ends the run.
    for (const std::string &change : changes) {
        std::string error;
        if (!SetItem(change, run.session, doc.get(), dev.get(), error))
            return Fail("jobheader: " + error);
    }
    // A negative result is an error code and must be caught before the cast below: -1 as size_t
    // plus 1 wraps to 0 and would give an empty buffer.
    INT bound = jhd_GetHeaderSize(run.session->mainFile, run.session->linkedFile);
    if (bound < 0)
        return Fail("jobheader: the model gives no header size (" + std::to_string(bound) + ")");
    std::u16string documentName = plt_FromUtf8(document);
    // The request keeps bare pointers to the blocks and the document name, so doc, dev and
    // documentName have to outlive the build call.
    HeaderRequest request = {};
    request.documentSettings = doc.get();
    request.deviceSettings = dev.get();
    request.documentName = documentName.c_str();
    request.jobAttributes = 1;
    request.printer = run.printer;
    // The casts keep the low 16 bits and read them as signed, so a missing value, -1, becomes
    // 0xFFFF and then -1 again.
    request.paperId = (SHORT)(WORD)dmv_GetValueOrMinusOne(doc.get(), dev.get(), 410);
    std::vector<CHAR> out((size_t)bound + 1);
    INT n = jhd_BuildHeader(run.session->mainFile, run.session->linkedFile, &request, out.data(), (DWORD)out.size());
    if (n < 0)
        return Fail("jobheader: the header cannot be built (code " + std::to_string(n) + ")");
    // The header's length comes from n, not from a terminator, so a zero byte inside it does not
    // cut the output short.
    std::fputs(VisibleControls(std::string(out.data(), (size_t)n)).c_str(), stdout);
    // The offset starts at 0 with the rest of the request, and 0 is read as no placeholder.
    if (request.bktpOffset)
        std::printf("(@BKTP placeholder at byte %u)\n", (unsigned)request.bktpOffset);
    return 0;
}

} // namespace brenna
