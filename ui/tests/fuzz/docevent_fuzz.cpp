// Fuzz target of the document events: a whole document on the colour sample
// printer, its events served by the module and its escapes answered by the
// recording driver, with the event inputs and the driver's replies taken from
// the input. Byte 0: pages (bits 0-1), a reset after the first page (bit 2),
// one escape call failing (bit 3, then a byte picking the code and a byte its
// call), an application DEVMODE (bit 4). Then, for the overlay information,
// the job information, the fax answer, the confirmation answer and the
// application-escape state, a 16-bit length and that many reply bytes (0: the
// driver's own answer); a count byte of (16-bit offset, byte) changes made to
// the settings block the driver hands out (and to the application's
// DEVMODE); the rest is the document name. Nothing may crash or read past a
// buffer, and every job record is freed with its device context.
#include "events/evt_docevent.h"

#include "evt_testing.h"
#include "pge_testing.h"
#include "plt/spooler.h"

#include <winddiui.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

[[noreturn]] void Die(const char *what)
{
    std::fprintf(stderr, "docevent_fuzz: %s\n", what);
    std::abort();
}

// The printer's default settings, made once.
DocumentSettings &Defaults()
{
    static DocumentSettings settings{};
    static bool open = false;
    if (!open) {
        if (!pgetest::MakeBenchRoot("docevent_fuzz") || !brtest::ServeRecordedSample(brtest::kEvtPrinter, "brc5150"))
            Die("the sample printer cannot be served");
        std::u16string name = brtest::kEvtPrinter;
        HANDLE printer = nullptr;
        if (!OpenPrinterW(name.data(), &printer, nullptr))
            Die("the printer cannot be opened");
        ModelSession *session = ddd_OpenSession(printer);
        if (!session || !itm_BuildDefaultSettings(session, &settings, nullptr, name.c_str()))
            Die("the printer's defaults cannot be built");
        ddd_CloseSession(session);
        ClosePrinter(printer);
        open = true;
    }
    return settings;
}

struct Reader {
    const uint8_t *data;
    size_t size, at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint16_t Word()
    {
        uint16_t lo = Byte();
        return static_cast<uint16_t>(lo | Byte() << 8);
    }
    std::vector<BYTE> Take(size_t n)
    {
        n = std::min(n, size - at);
        std::vector<BYTE> out(data + at, data + at + n);
        at += n;
        return out;
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    DocumentSettings &defaults = Defaults();
    brtest::g_rec.Reset();
    Reader in{data, size};
    BYTE control = in.Byte();
    int pages = control & 3;
    bool reset = (control & 4) != 0;
    if (control & 8) {
        const size_t rules = sizeof brtest::kRecEscapeRules / sizeof brtest::kRecEscapeRules[0];
        ULONG code = brtest::kRecEscapeRules[in.Byte() % rules].code;
        brtest::g_rec.Fail(code, {static_cast<unsigned>(in.Byte() % 4)});
    }
    for (ULONG code : {PESC_GET_OVERLAY_INFO, PESC_GET_JOB_INFO, PESC_GET_FAX_MODE, PESC_GET_PROMPT_DUE,
                       PESC_GET_APPESC_STATE}) {
        std::vector<BYTE> reply = in.Take(in.Word());
        if (!reply.empty())
            brtest::g_rec.replies[code] = {reply};
    }
    std::vector<std::pair<uint16_t, BYTE>> changes(in.Byte());
    for (auto &c : changes) {
        c.first = static_cast<uint16_t>(in.Word() % DOCUMENT_SETTINGS_SIZE);
        c.second = in.Byte();
    }
    std::vector<BYTE> rest = in.Take(size);
    std::u16string name;
    for (size_t i = 0; i + 1 < rest.size(); i += 2)
        name.push_back(static_cast<char16_t>(rest[i] | rest[i + 1] << 8));
    brtest::g_rec.adjust = [&changes](DocumentSettings &s) {
        for (const auto &c : changes)
            reinterpret_cast<BYTE *>(&s)[c.first] = c.second;
    };

    // The application's DEVMODE: the printer's, with the changes that fall in it;
    // its buffer holds as many bytes as its sizes say.
    std::vector<BYTE> devmode(reinterpret_cast<const BYTE *>(&defaults.devmode),
                              reinterpret_cast<const BYTE *>(&defaults.devmode) + DRIVER_DEVMODE_SIZE);
    for (const auto &c : changes)
        if (c.first < DRIVER_DEVMODE_SIZE)
            devmode[c.first] = c.second;
    auto *dm = reinterpret_cast<DEVMODEW *>(devmode.data());
    devmode.resize(std::max<size_t>(DRIVER_DEVMODE_SIZE, size_t{dm->dmSize} + dm->dmDriverExtra), 0);
    dm = reinterpret_cast<DEVMODEW *>(devmode.data());
    const DEVMODEW *app = (control & 16) ? dm : nullptr;

    HDC dc = CreateDCW(nullptr, brtest::kEvtPrinter, nullptr, app);
    if (dc) {
        DOCINFOW doc{};
        doc.cbSize = sizeof doc;
        doc.lpszDocName = name.c_str();
        if (StartDocW(dc, &doc) > 0) {
            for (int page = 0; page < pages; ++page) {
                if (StartPage(dc) > 0)
                    EndPage(dc);
                if (page == 0 && reset)
                    ResetDCW(dc, app);
            }
            EndDoc(dc);
        }
        DeleteDC(dc);
    }
    if (ui_GetJobRecordList()->head)
        Die("a job record outlived its device context");
    // What the host and the spooler keep of each document.
    plt_GdiHostClearLog();
    plt_ClearSpoolJobs();
    return 0;
}
