// brenna print --printer NAME (--sample | --pages N | --draw FILE | --emf FILE...) [-o JOB.prn]
// [--trace] [ID=VALUE...]: prints a document as an application would, or
// enhanced metafiles a page each as the print processor plays them. A device context
// is made on the printer through the GDI host on the printer's DEVMODE
// (DocumentPropertiesW) changed as given, as a plain application makes it; the
// GDI host calls the user-interface module's document events around each
// document call; the RAW job the driver produced is written to JOB.prn for
// "brenna host run". --trace prints the page-description library calls as the
// library logs them; --events each document event with the escapes it sent.
#include "commands.h"
#include "item_number.h"
#include "itm_ids.h"
#include "print_draw.h"
#include "print_events.h"
#include "tool_settings.h"

#include "ddd_session.h"
#include "dmv.h"
#include "itm_behav.h"
#include "och.h"
#include "pesc.h"

#include "plt/desktop.h"
#include "plt/gdihost.h"
#include "plt/paths.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/text.h"

#include <windows.h>
#include <winspool.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace brenna {

extern const char kPrintHelp[] =
    "usage: brenna print --printer NAME (--sample | --pages N | --draw FILE | --emf FILE [--emf FILE...])\n"
    "                    [-o JOB.prn] [--trace] [--fax-list FILE] [--first N] [--calls FILE]\n"
    "                    [--events [--ok|--cancel] [--script FILE]] [--devmode FILE] [ID=VALUE...]\n"
    "Prints a document on the printer as a plain application would: a device context on the printer's\n"
    "DEVMODE (as DocumentPropertiesW gives it) changed by each ID=VALUE, the user-interface module's\n"
    "document events called by GDI around the document calls, and the RAW job the driver produced\n"
    "written to JOB.prn (show its pages with \"brenna host run JOB.prn --out DIR\"). The job's document\n"
    "is named by what is printed: the --draw or --emf file's name, \"sample document\" or \"N plain\n"
    "page(s)\".\n"
    "  --sample     the built-in document: a page of shapes, a page of lines (widths, caps,\n"
    "               joins, dashes, lines at an angle), a page of curves and fills (Beziers,\n"
    "               ellipses, round rectangles, grey levels, hatches, patterns, a clip path),\n"
    "               a page of pictures, a page of text, three plain pages and a landscape page\n"
    "  --pages N    a document of N plain pages (1 to 1000)\n"
    "  --emf FILE   an enhanced metafile as a page, played as the print processor plays a spooled\n"
    "               page: its frame's top-left at the paper's corner and at its own size, a frame\n"
    "               wider than high on a landscape page (ResetDC to landscape before it); each --emf\n"
    "               is a page. A damaged file aborts the document (no job is completed)\n"
    "  --devmode FILE  the application's DEVMODE is the one in FILE (as brenna ui show --devmode\n"
    "               writes it after a dialog's OK) instead of the printer's; ID=VALUE change it\n"
    "  ID=VALUE     a setting of the DEVMODE; an extended setting (1793 to 1862) is not in a DEVMODE:\n"
    "               change it with brenna ui prefs; a device setting is stored in the printer for the\n"
    "               print (as its properties sheet stores it) and put back after it\n"
    "  --draw FILE  a script, one call a line; blank lines and lines from # are skipped:\n"
    "                 page [N]             a page (N pages)\n"
    "                 set ID=VALUE...      settings sent to the driver in a batch through the settings\n"
    "                                      escapes (the job takes most at its first page)\n"
    "                 escape CODE [HEX]    ExtEscape with CODE and the input bytes HEX (--trace shows\n"
    "                                      its answer)\n"
    "                 reset [ID=VALUE...]  ResetDC with the document's DEVMODE changed as given\n"
    "                 abort                the application abandons the document (AbortDoc)\n"
    "                 CALL ARG...          a drawing call on the page before it (the calls below)\n"
    "  -o JOB.prn   where the job's bytes go\n"
    "  --trace      print the library calls the driver made, as the library logs them, and for each\n"
    "               --emf page the metafile player's lines (each record kind skipped, once)\n"
    "  --first N    print only the first N pages of the document (1 to 1000)\n"
    "  --calls FILE keep the library's log of the calls the driver made in FILE\n"
    "  --events     print each document event with its answer, the escapes it sent decoded (margin\n"
    "               trailers, job information texts and alignment words, job headers as their lines)\n"
    "               and its drawing calls\n"
    "  --ok, --cancel  the button that answers the confirmation of a shared network printer (without\n"
    "               one it is cancelled, as an unanswered message box is)\n"
    "  --script FILE   the credentials prompt's actions, a desktop script's lines (type ID TEXT, tab,\n"
    "               click ID, ...; see brenna ui credentials) run when STARTDOC shows it\n"
    "  --fax-list FILE  a fax printer's recipients, stored as its \"FaxSendList\" before printing and\n"
    "               counted in setting 380 unless it is given: a line \"subject|message\", then one\n"
    "               recipient a line \"number|name|text\" (see brenna fax --help); with cover sheet\n"
    "               376=1 and separate jobs (379=0) each recipient gets a spool job of its own\n"
    "Settings that hold the pages and print them at the end: 12=N copies with 18=1 collation (when\n"
    "the model leaves collation to the driver), 1312=1 reverse order, 295=N pages per sheet, 321=2\n"
    "booklet (446 its kind), 321=1 poster (296=771 for 3 x 3, 1285=1 its cut marks), 336=1 the job "
    "copy.\n" BRENNA_DRAW_CALLS_HELP
    "exit status: 0 the document printed; 1 it did not (one line names the call or the document\n"
    "event that failed, and its job stays listed by \"brenna jobs list\"); 2 a wrong command line.\n";

namespace {

const char kUsage[] =
    "usage: brenna print --printer NAME (--sample | --pages N | --draw FILE | --emf FILE [--emf FILE...])\n"
    "                    [-o JOB.prn] [--trace] [--fax-list FILE] [--first N] [--calls FILE]\n"
    "                    [--events [--ok|--cancel] [--script FILE]] [--devmode FILE] [ID=VALUE...]";
// Where the library writes its call log while --trace is on.
const char16_t kTraceLog[] = u"C:\\brenna-print-calls.log";

// One step of a document, with the script line it came from (0 for the sample).
struct Step {
    enum Kind { Page, Abort, Set, Escape, Reset, Metafile } kind;
    int line = 0;
    std::vector<std::pair<WORD, ULONGLONG>> changes;  // Set, Reset
    int code = 0;                                     // Escape
    std::vector<BYTE> bytes;                          // Escape
    std::vector<DrawCall> calls;                      // Page: the drawing calls made on it
    std::string path;                                 // Metafile: its file, and its bytes
};

// The printer and its model description, through which values are checked
// against the model's choices and copy range; both null when the root or the
// printer is not there (the print then fails where it opens the printer).
struct PrinterModel {
    HANDLE printer = nullptr;
    ModelSession *session = nullptr;
    ~PrinterModel()
    {
        if (session)
            ddd_CloseSession(session);
        if (printer)
            ClosePrinter(printer);
    }
};

void OpenPrinterModel(const std::string &name, PrinterModel &model)
{
    std::string error;
    std::u16string wide = plt_FromUtf8(name);
    if (!RootIsMade(error) || !OpenPrinterW(wide.data(), &model.printer, nullptr)) {
        model.printer = nullptr;
        return;
    }
    model.session = ddd_OpenSession(model.printer);
}

// The texts of text settings, each at an address that stays while the document prints.
using SettingTexts = std::deque<std::u16string>;

// A parsed change as (item, value); a text's value points at its copy kept in texts.
std::pair<WORD, ULONGLONG> KeptChange(const ItemChange &change, SettingTexts &texts)
{
    if (change.type != ITEM_TYPE_STRING)
        return {change.item, change.value.raw};
    // The change's own text goes with it; the value points at a copy that outlives the print.
    texts.push_back(change.text);
    ValueSlot slot{};
    slot.pointer = texts.back().data();
    return {change.item, slot.raw};
}

// Setting changes "ID=VALUE" into (item, value); false with the reason.
bool ReadChanges(std::istringstream &words, ModelSession *session, std::vector<std::pair<WORD, ULONGLONG>> &changes,
                 SettingTexts &texts, std::string &error)
{
    std::string word;
    while (words >> word) {
        ItemChange change;
        // A script's value is checked against the model's choices as one on the command line is.
        if (!ParseItemChange(word.c_str(), session, change, error))
            return false;
        changes.push_back(KeptChange(change, texts));
    }
    return true;
}

// Hex digits into bytes ("1b2C00"); false for an odd count or another character.
bool ReadHex(const std::string &text, std::vector<BYTE> &bytes)
{
    if (text.size() % 2)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        char pair[3] = {text[i], text[i + 1], 0};
        char *end = nullptr;
        unsigned long value = std::strtoul(pair, &end, 16);
        if (*end || !std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
        bytes.push_back(static_cast<BYTE>(value));
    }
    return true;
}

// The script's steps; false with "line N: ..." for a line that cannot be read.
bool ReadScript(const std::string &text, ModelSession *session, std::vector<Step> &steps, SettingTexts &texts,
                std::string &error)
{
    std::istringstream in(text);
    std::string line;
    for (int number = 1; std::getline(in, line); number++) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#')
            continue;
        std::string extra;
        const std::string at = "line " + std::to_string(number) + ": ";
        if (IsDrawCall(word)) {
            DrawCall call{word, {}, number};
            while (words >> extra && extra[0] != '#')
                call.args.push_back(extra);
            if (!CheckDrawCall(call, error))
                return false;
            if (steps.empty() || steps.back().kind != Step::Page) {
                error = at + "'" + word + "' comes before a page";
                return false;
            }
            steps.back().calls.push_back(call);
            continue;
        }
        if (word == "set" || word == "reset") {
            Step step{word == "set" ? Step::Set : Step::Reset, number};
            if (!ReadChanges(words, session, step.changes, texts, error)) {
                error = at + error;
                return false;
            }
            if (step.kind == Step::Set && step.changes.empty()) {
                error = at + "'set' needs at least one ID=VALUE";
                return false;
            }
            steps.push_back(step);
            continue;
        }
        if (word == "escape") {
            Step step{Step::Escape, number};
            std::string code, hex;
            char *end = nullptr;
            long value = (words >> code) ? std::strtol(code.c_str(), &end, 0) : -1;
            if (code.empty() || *end || value < 0 || value > 0x7FFFFFFF) {
                error = at + "'escape' needs a code (0 to 2147483647), not '" + code + "'";
                return false;
            }
            step.code = static_cast<int>(value);
            if ((words >> hex) && !ReadHex(hex, step.bytes)) {
                error = at + "'" + hex + "' is not an even count of hex digits";
                return false;
            }
            if (words >> extra) {
                error = at + "'escape' takes a code and one run of hex digits, not '" + extra + "'";
                return false;
            }
            steps.push_back(step);
            continue;
        }
        if (word == "page") {
            long count = 1;
            std::string n;
            if (words >> n) {
                char *end = nullptr;
                count = std::strtol(n.c_str(), &end, 10);
                if (*end || count < 1 || count > 1000) {
                    error = "line " + std::to_string(number) + ": '" + n + "' is not a page count (1 to 1000)";
                    return false;
                }
            }
            if (words >> extra) {
                error = "line " + std::to_string(number) + ": 'page' takes one count, not '" + extra + "'";
                return false;
            }
            for (long i = 0; i < count; i++)
                steps.push_back({Step::Page, number});
        } else if (word == "abort") {
            if (words >> extra) {
                error = "line " + std::to_string(number) + ": 'abort' takes nothing, not '" + extra + "'";
                return false;
            }
            steps.push_back({Step::Abort, number});
        } else {
            error = "line " + std::to_string(number) + ": unknown call '" + word + "'";
            return false;
        }
    }
    return true;
}

// The library's call log of this run, kept as keep when it names a file,
// printed when show is set (with summary only the job header, the page setups
// and the trailer) and removed; false with the reason when it cannot be kept.
bool PrintTrace(bool summary, bool show, const std::string &keep, std::string &error)
{
    std::string host;
    if (plt_MapPath(kTraceLog, host) != ERROR_SUCCESS)
        return true;
    std::string log;
    // A call log that cannot be kept whole fails the command.
    bool kept = keep.empty() || (plt_ReadFile(host, log) && WriteOutputFile(keep, log, error));
    if (!kept && error.empty())
        error = "cannot write " + keep + ": the call log cannot be read";
    std::ifstream in(host, std::ios::binary);
    std::string line;
    const char *shown[] = {"KR_SendJobHeader ", "KR_StartPage ", "KR_SendJobTrailer "};
    while (show && std::getline(in, line)) {
        bool shows = !summary;
        for (const char *s : shown)
            shows = shows || line.rfind(s, 0) == 0;
        if (shows)
            std::printf("%s\n", line.c_str());
    }
    in.close();
    std::remove(host.c_str());
    return kept;
}

// "the call on line N" for a script step, the call alone for the sample.
std::string Named(const std::string &call, const Step &step)
{
    return step.line ? call + " on line " + std::to_string(step.line) : call;
}

// What the application holds while it prints: the device context, its
// DEVMODE as last given to CreateDC or ResetDC (in a settings block, where
// setting items are read and written), the printer's device settings and the
// driver's settings block as last fetched through the settings escape.
struct Printing {
    HANDLE printer = nullptr;
    ModelSession *session = nullptr;
    HDC dc = nullptr;
    std::unique_ptr<DocumentSettings> devmode = std::make_unique<DocumentSettings>();
    std::unique_ptr<DeviceSettings> device = std::make_unique<DeviceSettings>();
    std::unique_ptr<DocumentSettings> live = std::make_unique<DocumentSettings>();
    std::unique_ptr<DeviceSettings> stored;  // the printer's own, put back after the print; null when unchanged
    HANDLE administered = nullptr;           // the printer opened to store them
    bool deviceChanged = false;              // a change names a device setting
    ~Printing()
    {
        if (dc)
            DeleteDC(dc);
        if (stored)
            dmv_SaveDeviceSettings(administered, stored.get(), session, 1);
        if (administered)
            ClosePrinter(administered);
    }
};

// The changed device settings stored in the printer for the print, as its
// properties sheet would store them (the printer's own are put back after
// it); false with the reason.
bool StoreDeviceChanges(Printing &p, const std::u16string &name, std::string &error)
{
    if (!p.deviceChanged)
        return true;
    auto original = std::make_unique<DeviceSettings>();
    std::u16string printer = name;
    PRINTER_DEFAULTSW access{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(printer.data(), &p.administered, &access))
        p.administered = nullptr;
    if (!p.administered || !dmv_LoadDeviceSettings(p.printer, original.get(), p.session) ||
        !dmv_SaveDeviceSettings(p.administered, p.device.get(), p.session, 1)) {
        error = "the changed device settings cannot be stored in the printer for the print";
        return false;
    }
    p.stored = std::move(original);
    return true;
}

// The one line of a setting a DEVMODE does not carry.
std::string ExtendedRefusal(WORD item)
{
    return "setting " + std::to_string(item) +
           " is an extended setting (1793 to 1862), which a document's DEVMODE does not carry; change it with "
           "brenna ui prefs";
}

// The changes set in the application's DEVMODE, a paper given by number
// taking its form name (which the driver reads before the number); false with
// the reason.
bool ChangeDevmode(Printing &p, const std::vector<std::pair<WORD, ULONGLONG>> &changes, std::string &error,
                   bool inDocument = false)
{
    for (const auto &c : changes) {
        WORD kind = 0;
        const ItemMapEntry *entry = itm_FindEntry(c.first, &kind);
        if (entry && kind == BLOCK_DEVICE && inDocument) {
            error = "setting " + std::to_string(c.first) +
                    " is a device setting of the printer, which a document's DEVMODE does not carry";
            return false;
        }
        if (entry && kind == BLOCK_EXTENDED) {
            error = ExtendedRefusal(c.first);
            return false;
        }
        // The module reads the printer's own device settings: a change of one is stored for the print.
        p.deviceChanged = p.deviceChanged || (entry && kind == BLOCK_DEVICE);
        ValueSlot slot{};
        slot.raw = c.second;
        if (!entry || !itm_SetItemValue(c.first, p.devmode.get(), p.device.get(), -1, entry->type, &slot)) {
            error = "setting " + std::to_string(c.first) + " cannot be set in the DEVMODE";
            return false;
        }
        if (c.first == ITEM_DM_PAPER_SIZE &&
            (!p.session || !itm_ResolveFormPaper(p.session, p.printer, p.devmode.get(), p.device.get()))) {
            error = "the paper of setting " + std::to_string(c.first) + " has no form";
            return false;
        }
    }
    return true;
}

// The printer's DEVMODE as DocumentPropertiesW hands it to an application and
// its device settings; false with the reason.
bool PrinterDevmode(Printing &p, const std::u16string &name, std::string &error)
{
    std::u16string device = name;
    LONG size = DocumentPropertiesW(nullptr, p.printer, device.data(), nullptr, nullptr, 0);
    if (size <= 0) {
        error = "DocumentPropertiesW answered no DEVMODE size for printer '" + plt_ToUtf8(name) + "'";
        return false;
    }
    std::vector<BYTE> buffer(static_cast<size_t>(size));
    if (DocumentPropertiesW(nullptr, p.printer, device.data(), reinterpret_cast<PDEVMODEW>(buffer.data()), nullptr,
                            DM_OUT_BUFFER) != IDOK) {
        error = "DocumentPropertiesW gave no DEVMODE for printer '" + plt_ToUtf8(name) + "'";
        return false;
    }
    std::memcpy(&p.devmode->devmode, buffer.data(), std::min(buffer.size(), sizeof p.devmode->devmode));
    if (!p.session || !dmv_LoadDeviceSettings(p.printer, p.device.get(), p.session)) {
        error = "the device settings of printer '" + plt_ToUtf8(name) + "' cannot be read";
        return false;
    }
    return true;
}

// The application's DEVMODE read from a file in place of the printer's: the
// driver's whole DEVMODE, its sizes as the driver gives them; false with the reason.
bool DevmodeFromFile(Printing &p, const std::string &path, std::string &error)
{
    std::string bytes;
    if (!ReadInputFile(path, bytes, error))
        return false;
    const DEVMODEW &own = p.devmode->devmode.dm;
    DEVMODEW given{};
    std::memcpy(&given, bytes.data(), std::min(bytes.size(), sizeof given));
    if (bytes.size() != sizeof p.devmode->devmode || given.dmSize != own.dmSize ||
        given.dmDriverExtra != own.dmDriverExtra || given.dmDriverVersion != own.dmDriverVersion) {
        error = path + " holds no DEVMODE of this driver (" + std::to_string(bytes.size()) + " bytes)";
        return false;
    }
    std::memcpy(&p.devmode->devmode, bytes.data(), bytes.size());
    return true;
}

// The driver's settings block fetched through the settings escape; false when refused.
bool FetchSettings(Printing &p)
{
    return ExtEscape(p.dc, PESC_GET_SETTINGS_BLOCK, 0, nullptr, static_cast<int>(sizeof *p.live),
                     reinterpret_cast<LPSTR>(p.live.get())) > 0;
}

// The driver's settings with the changes, sent back in a batch through the
// settings escapes (the application's own escapes); false when the driver
// refused them.
bool SendSettings(Printing &p, const std::vector<std::pair<WORD, ULONGLONG>> &changes)
{
    auto escape = [&](int code, const void *in, size_t inSize) {
        return ExtEscape(p.dc, code, static_cast<int>(inSize), static_cast<LPCSTR>(in), 0, nullptr) > 0;
    };
    if (!FetchSettings(p))
        return false;
    for (const auto &c : changes) {
        const ItemMapEntry *entry = itm_FindEntry(c.first, nullptr);
        ValueSlot slot{};
        slot.raw = c.second;
        if (!entry || !itm_SetItemValue(c.first, p.live.get(), p.device.get(), -1, entry->type, &slot))
            return false;
    }
    WORD begin = PESC_BATCH_BEGIN, end = PESC_BATCH_END;
    bool ok = escape(PESC_SETTINGS_BATCH, &begin, sizeof begin);
    ok = ok && escape(PESC_SET_SETTINGS_BLOCK, p.live.get(), sizeof *p.live);
    ok = escape(PESC_SETTINGS_BATCH, &end, sizeof end) && ok;
    return ok;
}

// ResetDC on the DEVMODE changed as given; false with the reason.
bool ResetDocument(Printing &p, const std::vector<std::pair<WORD, ULONGLONG>> &changes, std::string &error)
{
    if (!ChangeDevmode(p, changes, error, true))
        return false;
    if (!ResetDCW(p.dc, &p.devmode->devmode.dm)) {
        error = "";
        return false;
    }
    return true;
}

// The last line the host logged of a damaged metafile record, without its call's name.
std::string DamageLine()
{
    std::string found;
    const std::string prefix = "PlayEnhMetaFile damaged ";
    for (const std::string &line : plt_GdiHostLog())
        if (line.rfind(prefix, 0) == 0)
            found = line.substr(prefix.size());
    return found;
}

// A metafile's page: a landscape page for a frame wider than high (a
// ResetDC as a spooled page's settings would ask), the frame at its own size
// with its top-left at the paper's corner; a damaged file aborts the document.
// With trace on, the player's lines (what it skipped, once a kind; what
// failed or was damaged) are printed.
bool PlayMetafilePage(Printing &p, const Step &step, int page, bool trace, std::string &failed)
{
    HENHMETAFILE metafile = SetEnhMetaFileBits(static_cast<UINT>(step.bytes.size()), step.bytes.data());
    ENHMETAHEADER header{};
    if (!metafile || !GetEnhMetaFileHeader(metafile, sizeof header, &header)) {
        failed = "reading " + step.path + " as an enhanced metafile";
        AbortDoc(p.dc);
        return false;
    }
    struct Owner {
        HENHMETAFILE h;
        ~Owner() { DeleteEnhMetaFile(h); }
    } owner{metafile};
    const RECTL &f = header.rclFrame;
    bool landscape = f.right - f.left > f.bottom - f.top;
    bool wide = GetDeviceCaps(p.dc, PHYSICALWIDTH) > GetDeviceCaps(p.dc, PHYSICALHEIGHT);
    if (landscape != wide) {
        std::vector<std::pair<WORD, ULONGLONG>> turn = {{ITEM_DM_ORIENTATION, landscape ? 2u : 1u}};
        std::string why;
        if (!ResetDocument(p, turn, why)) {
            failed = "ResetDC to " + std::string(landscape ? "landscape" : "portrait") + " for " + step.path;
            AbortDoc(p.dc);
            return false;
        }
    }
    if (StartPage(p.dc) <= 0) {
        failed = "StartPage of page " + std::to_string(page);
        return false;
    }
    double dpiX = GetDeviceCaps(p.dc, LOGPIXELSX), dpiY = GetDeviceCaps(p.dc, LOGPIXELSY);
    LONG left = -GetDeviceCaps(p.dc, PHYSICALOFFSETX), top = -GetDeviceCaps(p.dc, PHYSICALOFFSETY);
    RECT rect{left, top, left + static_cast<LONG>(std::lround((f.right - f.left) * dpiX / 2540.0)),
              top + static_cast<LONG>(std::lround((f.bottom - f.top) * dpiY / 2540.0))};
    plt_GdiHostClearLog();
    BOOL played = PlayEnhMetaFile(p.dc, metafile, &rect);
    for (const std::string &line : plt_GdiHostLog())
        if (trace && line.rfind("PlayEnhMetaFile ", 0) == 0)
            std::printf("%s\n", line.c_str());
    if (!played) {
        std::string why = DamageLine();
        failed = "PlayEnhMetaFile of " + step.path + " (" + (why.empty() ? "" : "damaged " + why + ", ") +
                 "the document was aborted)";
        AbortDoc(p.dc);
        return false;
    }
    if (EndPage(p.dc) <= 0) {
        failed = "EndPage of page " + std::to_string(page);
        return false;
    }
    return true;
}

// Plays the steps on the application's device context as the document of that
// name; the job id in *job (0 before StartDocW answered); false with the call
// that failed.
bool Play(Printing &p, const std::vector<Step> &steps, const std::u16string &name, bool trace, int &job,
          std::string &failed)
{
    DOCINFOW doc{};
    doc.cbSize = sizeof doc;
    doc.lpszDocName = name.c_str();
    job = StartDocW(p.dc, &doc);
    if (job <= 0) {
        job = 0;
        failed = "StartDoc";
        return false;
    }
    // The settings the driver took for the job (the job copy's place among them).
    FetchSettings(p);
    int page = 0;
    for (const Step &step : steps) {
        if (step.kind == Step::Abort) {
            if (AbortDoc(p.dc) <= 0) {
                failed = Named("AbortDoc", step);
                return false;
            }
            return true;
        }
        if (step.kind == Step::Set) {
            if (!SendSettings(p, step.changes)) {
                failed = Named("the settings escape", step) + " (the driver refused the settings)";
                return false;
            }
            continue;
        }
        if (step.kind == Step::Escape) {
            int answer = ExtEscape(p.dc, step.code, static_cast<int>(step.bytes.size()),
                                   step.bytes.empty() ? nullptr : reinterpret_cast<LPCSTR>(step.bytes.data()), 0,
                                   nullptr);
            if (trace)
                std::printf("escape %d on line %d answered %d\n", step.code, step.line, answer);
            continue;
        }
        if (step.kind == Step::Reset) {
            std::string why;
            if (!ResetDocument(p, step.changes, why)) {
                failed = Named("ResetDC", step) + (why.empty() ? "" : " (" + why + ")");
                return false;
            }
            FetchSettings(p);
            continue;
        }
        if (step.kind == Step::Metafile) {
            page++;
            if (!PlayMetafilePage(p, step, page, trace, failed))
                return false;
            continue;
        }
        page++;
        if (StartPage(p.dc) <= 0) {
            failed = Named("StartPage of page " + std::to_string(page), step);
            return false;
        }
        DrawObjects objects;
        for (const DrawCall &call : step.calls)
            if (!PlayDrawCall(p.dc, call, objects, failed))
                return false;
        if (EndPage(p.dc) <= 0) {
            failed = Named("EndPage of page " + std::to_string(page), step);
            return false;
        }
    }
    if (EndDoc(p.dc) <= 0) {
        failed = "EndDoc";
        return false;
    }
    return true;
}

} // namespace

int PrintDocument(int argc, char **argv, bool summary)
{
    std::string printer, draw, output, faxList, pages, first, calls, promptScript, devmodeFile;
    bool sample = false, trace = false, events = false;
    EventWatch watch;
    std::vector<std::string> changes, metafiles;
    for (int i = 0; i < argc; i++) {
        std::string a = argv[i];
        if (a == "--help") {
            std::fputs(kPrintHelp, stdout);
            return 0;
        }
        if ((a == "--printer" || a == "--draw" || a == "-o" || a == "--fax-list" || a == "--pages" ||
             a == "--first" || a == "--calls" || a == "--emf" || a == "--script" || a == "--devmode") &&
            i + 1 >= argc) {
            return Fail("print: " + a + " needs a value\n" + kUsage, 2);
        }
        if (a == "--printer")
            printer = argv[++i];
        else if (a == "--draw")
            draw = argv[++i];
        else if (a == "--emf")
            metafiles.push_back(argv[++i]);
        else if (a == "-o")
            output = argv[++i];
        else if (a == "--fax-list")
            faxList = argv[++i];
        else if (a == "--pages")
            pages = argv[++i];
        else if (a == "--first")
            first = argv[++i];
        else if (a == "--calls")
            calls = argv[++i];
        else if (a == "--devmode")
            devmodeFile = argv[++i];
        else if (a == "--sample")
            sample = true;
        else if (a == "--trace")
            trace = true;
        else if (a == "--events")
            events = true;
        else if (a == "--script") {
            promptScript = argv[++i];
            watch.prompted = true;
        } else if (a == "--ok" || a == "--cancel") {
            if (!watch.confirm.empty())
                return Fail("print: give one of --ok and --cancel\n" + std::string(kUsage), 2);
            watch.confirm = a.substr(2);
        }
        else if (a.find('=') != std::string::npos && a[0] != '-')
            changes.push_back(a);
        else {
            return Fail("print: unknown argument '" + a + "'\n" + kUsage, 2);
        }
    }
    if (printer.empty() ||
        (sample ? 1 : 0) + (draw.empty() ? 0 : 1) + (pages.empty() ? 0 : 1) + (metafiles.empty() ? 0 : 1) != 1) {
        return Fail(std::string("print: give --printer and one of --sample, --pages, --draw and --emf\n") + kUsage, 2);
    }
    std::string error;
    if (watch.prompted) {
        if (!ReadInputFile(promptScript, watch.promptScript, error))
            return Fail("print: " + error);
        if (!watch.promptScript.empty() && watch.promptScript.back() != '\n')
            watch.promptScript += "\n";
        std::string check = plt_CheckDesktopScript(watch.promptScript);
        if (!check.empty())
            return Fail("print: " + promptScript + ": " + check);
    }
    watch.show = events;
    std::vector<Step> steps;
    SettingTexts texts;
    PrinterModel model;
    OpenPrinterModel(printer, model);
    if (sample) {
        if (!ReadScript(SampleDocumentScript(), model.session, steps, texts, error))
            return Fail("print: the sample's pages: " + error);
    } else if (!metafiles.empty()) {
        for (const std::string &path : metafiles) {
            std::string text;
            if (!ReadInputFile(path, text, error))
                return Fail("print: " + error);
            Step step{Step::Metafile};
            step.path = path;
            step.bytes.assign(text.begin(), text.end());
            steps.push_back(step);
        }
    } else if (!pages.empty()) {
        char *end = nullptr;
        long count = std::strtol(pages.c_str(), &end, 10);
        if (*end || count < 1 || count > 1000)
            return Fail("print: '" + pages + "' is not a page count (1 to 1000)");
        steps.assign(static_cast<size_t>(count), Step{Step::Page});
    } else {
        std::string text;
        if (!ReadInputFile(draw, text, error))
            return Fail("print: " + error);
        if (!ReadScript(text, model.session, steps, texts, error))
            return Fail("print: " + draw + ": " + error);
        bool paged = false;
        for (const Step &step : steps)
            paged = paged || step.kind == Step::Page;
        // A script without a page would print an empty job; it is refused.
        if (!paged)
            return Fail("print: " + draw + ": the script has no page to print");
    }
    if (!first.empty()) {
        char *end = nullptr;
        long count = std::strtol(first.c_str(), &end, 10);
        if (*end || count < 1 || count > 1000)
            return Fail("print: '" + first + "' is not a page count (1 to 1000)");
        // Steps after the N-th page go, but not an abort or settings before the next page.
        size_t seen = 0, keep = 0;
        for (size_t i = 0; i < steps.size(); i++) {
            if (steps[i].kind == Step::Page && ++seen > static_cast<size_t>(count))
                break;
            keep = i + 1;
        }
        steps.resize(keep);
    }
    std::vector<std::pair<WORD, ULONGLONG>> settings;
    for (const std::string &c : changes) {
        ItemChange change;
        if (!ParseItemChange(c.c_str(), model.session, change, error))
            return Fail("print: " + error);
        settings.push_back(KeptChange(change, texts));
    }
    std::vector<BYTE> faxBlock;
    WORD faxCount = 0;
    if (!faxList.empty()) {
        std::string text;
        if (!ReadInputFile(faxList, text, error))
            return Fail("print: " + error);
        if (!BuildFaxList(text, faxBlock, faxCount, error))
            return Fail("print: " + faxList + ": " + error);
        bool counted = false;
        for (const auto &s : settings)
            counted = counted || s.first == ITEM_FAX_RECIPIENT_COUNT;
        if (!counted)
            settings.emplace_back(ITEM_FAX_RECIPIENT_COUNT, faxCount);
    }
    // A combination the model's constraints refuse is refused here, as the property sheets refuse it.
    std::string refusal;
    if (RefusedCombination(printer, changes, refusal))
        return Fail("print: " + refusal);
    if (!RootIsMade(error) || !TakeSettingsLibrary(error))
        return Fail(error);
    if (!faxBlock.empty() && !StoreFaxList(printer, faxBlock, error))
        return Fail("print: " + error);
    struct Library {
        ~Library() { DropSettingsLibrary(); }
    } library;
    // The library logs its calls while the setting names a log file; the setting is put back afterwards.
    const std::string kept = plt_GetSetting("krpdl_log");
    const bool logged = trace || !calls.empty();
    if (logged) {
        std::string host;
        if (plt_MapPath(kTraceLog, host, true) == ERROR_SUCCESS)
            std::remove(host.c_str());
        if (!plt_SetSetting("krpdl_log", plt_ToUtf8(kTraceLog)))
            return Fail("print: the library's call log cannot be switched on");
    }
    std::u16string name = plt_FromUtf8(printer);
    auto noContext = [&](const std::string &why) {
        if (logged)
            plt_SetSetting("krpdl_log", kept);
        HANDLE known = nullptr;
        std::string missing;
        if (!OpenNamedPrinter(printer, &known, missing))
            return Fail("print: " + missing);
        ClosePrinter(known);
        return Fail("print: " + why);
    };
    if (!model.printer)
        return noContext("no device context on printer '" + printer + "'");
    Printing printing;
    printing.printer = model.printer;
    printing.session = model.session;
    if (!PrinterDevmode(printing, name, error))
        return noContext(error);
    if (!devmodeFile.empty() && !DevmodeFromFile(printing, devmodeFile, error))
        return noContext(error);
    if (!ChangeDevmode(printing, settings, error) || !StoreDeviceChanges(printing, name, error))
        return noContext(error);
    // The module's document events go through the watch, which answers its
    // questions as the options say and shows the events with --events.
    plt_GdiHostEnableEvents(true);
    struct Watching {
        ~Watching() { StopEventWatch(); }
    } watching;
    if (!StartEventWatch(model.printer, &watch, error) && (events || watch.prompted || !watch.confirm.empty()))
        return noContext(error);
    printing.dc = CreateDCW(nullptr, name.c_str(), nullptr, &printing.devmode->devmode.dm);
    if (!printing.dc) {
        if (!watch.failed.empty())
            return noContext("the document event " + watch.failed + " answered -1 (no device context)");
        return noContext("no device context on printer '" + printer + "'");
    }
    // The document is named as an application names it: by the file it prints.
    std::string document = sample ? "sample document" : !draw.empty() ? fs::path(draw).filename().string() : "";
    for (const std::string &path : metafiles)
        document += (document.empty() ? "" : ", ") + fs::path(path).filename().string();
    if (!pages.empty())
        document = pages + " plain page(s)";
    int job = 0;
    std::string failed;
    bool printed = Play(printing, steps, plt_FromUtf8(document), trace, job, failed);
    DeleteDC(printing.dc);
    printing.dc = nullptr;
    std::string traceError;
    if (logged) {
        plt_SetSetting("krpdl_log", kept);
        if (!PrintTrace(summary, trace, calls, traceError))
            return Fail("print: " + traceError);
    }
    if (!watch.failed.empty()) {
        std::string which = job ? " (job " + std::to_string(job) + ", see brenna jobs list)" : "";
        return Fail("print: the document event " + watch.failed + " answered -1" + which);
    }
    if (!printed) {
        std::string which = job ? " (job " + std::to_string(job) + ", see brenna jobs list)" : "";
        return Fail("print: " + failed + " failed" + which);
    }
    size_t pageCount = 0;
    for (const Step &step : steps)
        pageCount += step.kind == Step::Page || step.kind == Step::Metafile ? 1 : 0;
    PltSpoolJob info;
    std::string bytes;
    if (!plt_ReadSpoolJob(static_cast<DWORD>(job), info, &bytes))
        return Fail("print: job " + std::to_string(job) + " is not in the spooler");
    // An aborted job is a failure, whether the script or the driver aborted it; its bytes are not written.
    if (info.state != "completed")
        return Fail("print: job " + std::to_string(job) + " was " + info.state +
                    ", nothing is written (see brenna jobs list)");
    if (!output.empty()) {
        if (!WriteOutputFile(output, bytes, error))
            return Fail("print: " + error);
        std::printf("job %d: %zu pages, %zu bytes written to %s\n", job, pageCount, bytes.size(), output.c_str());
    } else {
        std::printf("job %d: %zu pages, %zu bytes\n", job, pageCount, bytes.size());
    }
    // The job copy (336=1) goes where the driver writes it: say where.
    WORD copyType = 0;
    DWORD copySize = 0;
    ValueSlot copyOn{};
    if (itm_GetValue(ITEM_HEADER_MODE, printing.live.get(), printing.device.get(), &copyType, &copySize, &copyOn) ==
            ITM_STATUS_OK &&
        copySize >= 1 && copySize <= 4 && (copyOn.raw & ((1ull << (8 * copySize)) - 1)) == 1) {
        auto text = [&](WORD item) {
            return reinterpret_cast<const WCHAR *>(
                itm_GetTypedValue(printing.live.get(), printing.device.get(), item, ITEM_TYPE_STRING));
        };
        std::u16string wide = plt_FromUtf8(document);
        WCHAR *copy = och_JobCopyPath(text(ITEM_JOB_COPY_FOLDER), text(ITEM_JOB_COPY_NAME), wide.c_str(),
                                      static_cast<DWORD>(job));
        WCHAR full[MAX_PATH] = {};
        if (copy && GetFileAttributesW(copy) != INVALID_FILE_ATTRIBUTES) {
            DWORD n = GetFullPathNameW(copy, MAX_PATH, full, nullptr);
            std::printf("job %d: its job copy is %s (brenna dl dump shows it)\n", job,
                        plt_ToUtf8(n > 0 && n < MAX_PATH ? full : copy).c_str());
        }
        if (copy)
            GlobalFree(copy);
    }
    // A fax broadcast gives each later recipient a RAW job of its own on the printer.
    int later = 1;
    for (const PltSpoolJob &other : plt_ListSpoolJobs()) {
        if (other.id <= static_cast<DWORD>(job) || other.printer != name)
            continue;
        std::string more;
        if (!plt_ReadSpoolJob(other.id, info, &more))
            continue;
        later++;
        if (output.empty()) {
            std::printf("job %u: recipient %d, %zu bytes\n", other.id, later, more.size());
            continue;
        }
        std::string path = output + "." + std::to_string(later);
        if (!WriteOutputFile(path, more, error))
            return Fail("print: " + error);
        std::printf("job %u: recipient %d, %zu bytes written to %s\n", other.id, later, more.size(), path.c_str());
    }
    return 0;
}

int RunPrint(int argc, char **argv)
{
    return PrintDocument(argc, argv, false);
}

} // namespace brenna
