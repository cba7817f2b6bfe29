// Fuzz target of the stored stamps as the Stamp tab reads them: values of the
// per-user "Stamps" key (any names, types and bytes, a record's name, text,
// frame, alignment, colours and font fields among them) are written by a store
// script (see core/tests/fuzz/fuzz_printer_testing.h), then the tab is opened
// in its own sheet on the colour sample, its list filled from the store, each
// of its first stamps chosen (loaded into the settings) and the preview
// painted. Byte 0 picks the document's own stamp: bit 0 set takes the next
// 308 bytes as a stamp record handed in with the document settings, which
// the tab meets against the store as it opens. Nothing may read outside a
// record, and the sheet must show.
#include "sample_fuzzing.h"

#include "pages/stp.h"
#include "ui_sheet.h"

#include "plt/desktop.h"
#include "plt/fonts.h"
#include "plt/user.h"
#include "plt/window.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

using fuzzprinter::StoreName;

const char16_t kPrinter[] = u"fuzz stamps";
// The stamps chosen in turn after the list is filled.
const int kChoices = 3;

// Two rows of stamp values under the per-user "Stamps" key; the number names the value.
const StoreName kRows[2] = {
    {true, u"Stamps", u"Stamp %u", nullptr},
    {true, u"Stamps", u"%u", nullptr},
};

[[noreturn]] void Die(const char *what)
{
    std::fprintf(stderr, "stamps_fuzz: %s\n", what);
    std::abort();
}

// Pictures are taken so that the preview paints; none is kept.
bool DropPicture(const std::string &, const PltPicture &, std::string *)
{
    return true;
}

struct World {
    fuzzprinter::Printer store;  // the printer with every right, its model and the root
    HWND owner = nullptr;
    std::unique_ptr<DocumentSettings> document;  // the printer's own document settings
};

World &TheWorld()
{
    static World *w = [] {
        World *made = new World();
        const char *why = nullptr;
        if (!samplefuzz::OpenColourSample("stamps_fuzz", kPrinter, made->store, &made->owner, &why))
            Die(why);
        // The stamp faces of the desktop, so that the preview draws text.
        if (!plt_SetFontList("Arial|Arial|Regular|truetype|0|DejaVuSans.ttf\n"
                             "Arial|Arial Bold|Bold|truetype|0|DejaVuSans-Bold.ttf\n"
                             "MS Shell Dlg|MS Shell Dlg|Regular|truetype|0|DejaVuSansCondensed.ttf\n"))
            Die("the font list cannot be written");
        SettingsSession *session = ui_CreateSheetContext(made->store.printer, nullptr);
        if (!session)
            Die("the printer's settings cannot be made");
        made->document = std::make_unique<DocumentSettings>();
        std::memcpy(made->document.get(), session->current.document, sizeof(DocumentSettings));
        ui_DestroySheetContext(session);
        fuzzprinter::RestoreStore(made->store);  // the first call takes the snapshot
        return made;
    }();
    return *w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 16384)
        return 0;
    World &w = TheWorld();
    fuzzprinter::RestoreStore(w.store);
    const BYTE pick = static_cast<BYTE>(fuzzprinter::Take(data, size, 1));
    auto document = std::make_unique<DocumentSettings>();
    std::memcpy(document.get(), w.document.get(), sizeof(DocumentSettings));
    if (pick & 1) {
        StampRecord stamp = {};
        size_t n = size < sizeof stamp ? size : sizeof stamp;
        std::memcpy(&stamp, data, n);
        data += n;
        size -= n;
        stp_LoadStampToSettings(document.get(), nullptr, &stamp);
    }
    fuzzprinter::StoreValues(w.store, kRows, 2, data, size);
    std::string script = "dialog 524\n";
    for (int i = 0; i < kChoices; ++i)
        script += "select 1361 #" + std::to_string(i) + "\npicture chosen\n";
    script += "ok\n";
    std::string why;
    if (!plt_SetDesktopScript(script, &why))
        Die("the script is refused");
    plt_SetPictureWriter(DropPicture);
    plt_ClearMessageBoxLog();
    plt_ClearDesktopLog();
    auto out = std::make_unique<DocumentSettings>();
    INT answer = stp_RunStampSheet(w.owner, w.store.printer, &document->devmode.dm, out.get());
    plt_SetPictureWriter(nullptr);
    if (answer < 0)
        Die("the sheet did not show");
    return 0;
}
