// The watcher of "brenna print"'s document events (print_events.h).
#include "print_events.h"

#include "pesc.h"

#include "plt/desktop.h"
#include "plt/gdihost.h"
#include "plt/text.h"

#include <winddiui.h>
#include <winspool.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace brenna {

namespace {

// Serves the document events of the printer's configuration module through a callback that
// forwards each event to the module and prints what came of it. StartEventWatch puts the module's
// path and the caller's EventWatch into one shared State and registers WatchedEvent with the GDI
// host, which reads both back at each event. WatchedEvent notes the length of the host's log
// before it forwards, so the lines added since then are that event's own and go to PrintEventLines
// for decoding. The EventWatch stays the caller's and must outlive the watch, which ends with
// StopEventWatch.
struct Watched {
    std::u16string config;  // the configuration module's path
    EventWatch *watch = nullptr;
};

// The callback's parameters have no room for a context pointer, so the watch reaches WatchedEvent
// through this one static. There can be one watch at a time: a second start overwrites the first.
Watched &State()
{
    static Watched state;
    return state;
}

// An entry here gives an escape its label only; how its bytes are decoded is decided by the switch
// in PrintEscape. A code without an entry is shown by its number.
const struct {
    unsigned code;
    const char *name;
} kEscapeNames[] = {
    {PESC_GET_OVERLAY_INFO, "GET_OVERLAY_INFO"},   {PESC_GET_SETTINGS_BLOCK, "GET_SETTINGS_BLOCK"},
    {PESC_STAMP_DRAWING, "STAMP_DRAWING"},         {PESC_PLACE_OVERLAY, "PLACE_OVERLAY"},
    {PESC_SET_SETTINGS_BLOCK, "SET_SETTINGS_BLOCK"}, {PESC_GET_JOB_INFO, "GET_JOB_INFO"},
    {PESC_SET_JOB_INFO, "SET_JOB_INFO"},           {PESC_ANNOTATION_DRAWING, "ANNOTATION_DRAWING"},
    {PESC_GET_FAX_MODE, "GET_FAX_MODE"},           {PESC_GET_PAGE_INDEX, "GET_PAGE_INDEX"},
    {PESC_SET_DEVICE_CONFIG, "SET_DEVICE_CONFIG"}, {PESC_SET_PAGE_MARGINS, "SET_PAGE_MARGINS"},
    {PESC_SET_UI_ATTACHED, "SET_UI_ATTACHED"},     {PESC_SETTINGS_BATCH, "SETTINGS_BATCH"},
    {PESC_SET_DOCUMENT_NAME, "SET_DOCUMENT_NAME"}, {PESC_SET_FAX_LIST, "SET_FAX_LIST"},
    {PESC_SET_HEADER_TABLE, "SET_HEADER_TABLE"},   {PESC_GET_APPESC_STATE, "GET_APPESC_STATE"},
    {PESC_SET_APPESC_STATE, "SET_APPESC_STATE"},   {PESC_GET_PROMPT_DUE, "GET_PROMPT_DUE"},
    {PESC_SET_PROMPTED, "SET_PROMPTED"},           {PESC_SET_EXTRA_BLOCK, "SET_EXTRA_BLOCK"},
    {PESC_SET_APP_DATA, "SET_APP_DATA"},           {PESC_GET_APP_DATA, "GET_APP_DATA"},
    {PESC_SET_EXTRA_BLOB, "SET_EXTRA_BLOB"},       {PESC_SET_EXTRA_VALUE, "SET_EXTRA_VALUE"},
    {PESC_SET_PAPER_REGION, "SET_PAPER_REGION"},
};

std::string EscapeName(unsigned code)
{
    for (const auto &e : kEscapeNames)
        if (e.code == code)
            return e.name;
    return "escape " + std::to_string(code);
}

// The bytes of a logged "  in 01 02" or "  out ..." line.
std::vector<BYTE> LoggedBytes(const std::string &line)
{
    std::vector<BYTE> bytes;
    // The search starts at 2 to pass the two leading spaces. In "  in 01 02" it finds the space at
    // 4, reads "01" at 5, steps to 7, reads "02" at 8, and stops at 10. A line without bytes has
    // no such space and gives an empty vector.
    for (size_t at = line.find(' ', 2); at != std::string::npos && at + 3 <= line.size(); at += 3)
        bytes.push_back(static_cast<BYTE>(std::strtoul(line.substr(at + 1, 2).c_str(), nullptr, 16)));
    return bytes;
}

// Reads little-endian: 34 12 with size 2 gives 0x1234. Bytes past the end count as zero, so
// callers may ask for a field of a short buffer. The size must not exceed 4, the width of the
// result.
unsigned Number(const std::vector<BYTE> &b, size_t at, size_t size)
{
    unsigned value = 0;
    for (size_t i = 0; i < size && at + i < b.size(); i++)
        value |= static_cast<unsigned>(b[at + i]) << (8 * i);
    return value;
}

// A UTF-16 text of at most units units at byte at, ended by its terminator or its field.
std::string Text(const std::vector<BYTE> &b, size_t at, size_t units)
{
    std::u16string text;
    // Both bytes of a unit must lie in the buffer, so an odd last byte is dropped.
    for (size_t i = 0; i < units && at + 2 * i + 1 < b.size(); i++) {
        char16_t c = static_cast<char16_t>(b[at + 2 * i] | (b[at + 2 * i + 1] << 8));
        if (!c)
            break;
        text += c;
    }
    return plt_ToUtf8(text);
}

void PrintJobInfo(const std::vector<BYTE> &b)
{
    // This one test covers all the fixed fields read below by their offsets in JobInfo.
    if (b.size() < sizeof(JobInfo)) {
        std::printf("      (%zu bytes, short of a job information record)\n", b.size());
        return;
    }
    std::printf("      annotation %u, alignment words", Number(b, offsetof(JobInfo, annotationOn), 4));
    // The words are signed: Number returns FF FF as 65535, and the cast to SHORT turns it into -1.
    for (int i = 0; i < 6; i++)
        std::printf(" %d", static_cast<SHORT>(Number(b, offsetof(JobInfo, positions) + 2 * i, 2)));
    std::printf("\n      user text \"%s\", owner \"%s\"\n", Text(b, offsetof(JobInfo, userText), PESC_JOBINFO_USER_UNITS).c_str(),
                Text(b, offsetof(JobInfo, ownerText), PESC_JOBINFO_OWNER_UNITS).c_str());
    std::printf("      document \"%s\", page %u, date \"%s\", time \"%s\"\n",
                Text(b, offsetof(JobInfo, documentName), PESC_DOCUMENT_NAME_CHARS + 1).c_str(),
                Number(b, offsetof(JobInfo, pageNumber), 2), Text(b, offsetof(JobInfo, dateBlock), PESC_JOBINFO_DATE_UNITS).c_str(),
                Text(b, offsetof(JobInfo, timeBlock), PESC_JOBINFO_TIME_UNITS).c_str());
}

// The table's entries as the job's header lines, each read only within the table.
void PrintHeaderTable(const std::vector<BYTE> &b)
{
    // The table starts with the number of entries and the room each entry has for its bytes.
    unsigned count = Number(b, 0, 4), bound = Number(b, 4, 4);
    std::printf("      %u header(s), at most %u bytes each\n", count, bound);
    size_t at = PESC_HEADER_HEAD_BYTES;
    // Entries lie at fixed distances, whatever their length: with a bound of 100 the next one
    // starts 104 bytes on. The 4ull keeps that sum from wrapping at 32 bits when the bound is
    // huge.
    for (unsigned i = 0; i < count && at + 4 <= b.size(); i++, at += 4ull + bound) {
        size_t length = Number(b, at, 4);
        // A length larger than its slot or reaching past the table ends the listing, before any
        // iterator is made from it.
        if (length > bound || at + 4 + length > b.size()) {
            std::printf("      header %u: length %zu past the table\n", i + 1, length);
            return;
        }
        std::printf("      header %u (%zu bytes):\n", i + 1, length);
        std::string visible = VisibleControls(std::string(b.begin() + static_cast<long>(at + 4),
                                                          b.begin() + static_cast<long>(at + 4 + length)));
        size_t from = 0;
        // Only text ended by a newline is printed here. That loses nothing, because
        // VisibleControls closes a non-empty result with one.
        for (size_t end; (end = visible.find('\n', from)) != std::string::npos; from = end + 1)
            std::printf("        %s\n", visible.substr(from, end - from).c_str());
    }
}

void PrintOverlayInfo(const std::vector<BYTE> &b)
{
    if (b.size() < sizeof(OverlayInfo))
        return;
    // Copied into a real OverlayInfo so that its fields are read with the right type and
    // alignment, which a byte buffer does not promise.
    OverlayInfo info{};
    std::memcpy(&info, b.data(), sizeof info);
    std::printf("      sheet overlay %u, page stamp %u, annotation %u, area %.0f %.0f %.0f %.0f, printable %.0f %.0f "
                "%.0f %.0f\n",
                info.sheetOverlay, info.pageStamp, info.annotation, info.area[0], info.area[1], info.area[2],
                info.area[3], info.printable[0], info.printable[1], info.printable[2], info.printable[3]);
}

// What an escape carried, by its code: in its input and, answered above 0, its output.
void PrintEscape(unsigned code, int answer, const std::vector<BYTE> &in, const std::vector<BYTE> &out)
{
    // The line is left open here, so each case below has to end it with a newline, also when it
    // has nothing to show.
    std::printf("    %s -> %d", EscapeName(code).c_str(), answer);
    switch (code) {
    case PESC_SETTINGS_BATCH:
        std::printf(" (%s)\n", Number(in, 0, 2) == PESC_BATCH_END ? "end" : "begin");
        return;
    case PESC_STAMP_DRAWING:
    case PESC_ANNOTATION_DRAWING:
        std::printf(" (%s)\n", Number(in, 0, 4) == PESC_DRAWING_BEGIN ? "begin" : "end");
        return;
    case PESC_SET_UI_ATTACHED:
    case PESC_SET_PROMPTED:
    case PESC_SET_PAPER_REGION:
        std::printf(" (%u)\n", Number(in, 0, in.size() < 4 ? in.size() : 4));
        return;
    case PESC_GET_PROMPT_DUE:
    case PESC_GET_FAX_MODE:
    case PESC_GET_PAGE_INDEX:
        // Without a positive answer the output holds no value, and the format is a bare newline;
        // printf then ignores the extra argument.
        std::printf(answer > 0 ? " (%u)\n" : "\n", Number(out, 0, 4));
        return;
    case PESC_PLACE_OVERLAY:
        // Offsets may be negative, hence the casts: FF FF FF FF prints as -1.
        if (in.size() >= 8)
            std::printf(" (offset %d, %d)\n", static_cast<INT>(Number(in, 0, 4)), static_cast<INT>(Number(in, 4, 4)));
        else
            std::printf("\n");
        return;
    case PESC_SET_DOCUMENT_NAME:
        std::printf(" \"%s\"\n", Text(in, 0, PESC_DOCUMENT_NAME_CHARS + 1).c_str());
        return;
    case PESC_SET_PAGE_MARGINS:
        std::printf("\n      paper %u, left %u, right %u, top %u, bottom %u (0.1 mm)\n", Number(in, 0, 2),
                    Number(in, 2, 2), Number(in, 4, 2), Number(in, 6, 2), Number(in, 8, 2));
        return;
    case PESC_SET_APPESC_STATE:
    case PESC_GET_APPESC_STATE: {
        // Setting and getting use the same record, but it travels in the input for the one and in
        // the output for the other.
        const std::vector<BYTE> &b = code == PESC_SET_APPESC_STATE ? in : out;
        if (b.size() >= sizeof(AppEscapeState))
            std::printf(" (enabled %u, colour override %u, mode %u)\n", Number(b, 0, 4), Number(b, 4, 4),
                        Number(b, 8, 2));
        else
            std::printf("\n");
        return;
    }
    case PESC_SET_JOB_INFO:
        std::printf("\n");
        PrintJobInfo(in);
        return;
    case PESC_GET_JOB_INFO:
        std::printf("\n");
        if (answer > 0)
            PrintJobInfo(out);
        return;
    case PESC_SET_HEADER_TABLE:
        std::printf("\n");
        PrintHeaderTable(in);
        return;
    case PESC_GET_OVERLAY_INFO:
        std::printf(" (%s)\n", Number(in, 0, 4) == PESC_OVERLAY_DOCUMENT ? "document" : "page");
        if (answer > 0)
            PrintOverlayInfo(out);
        return;
    default:
        std::printf(" (%zu bytes in%s)\n", in.size(),
                    answer > 0 && !out.empty() ? (", " + std::to_string(out.size()) + " out").c_str() : "");
        return;
    }
}

// The host's log lines of one event: its escapes decoded and its drawing calls.
void PrintEventLines(const std::vector<std::string> &log, size_t from)
{
    for (size_t i = from; i < log.size(); i++) {
        const std::string &line = log[i];
        if (line.rfind("DrvEscape ", 0) == 0) {
            // The number starts after the ten characters of "DrvEscape ". For "DrvEscape 12 -> 1"
            // the code is 12 and the answer 1; without an arrow the answer counts as 0, so
            // PrintEscape treats the output as unanswered.
            unsigned code = static_cast<unsigned>(std::strtoul(line.c_str() + 10, nullptr, 10));
            size_t arrow = line.find(" -> ");
            int answer = arrow == std::string::npos ? 0 : std::atoi(line.c_str() + arrow + 4);
            std::vector<BYTE> in, out;
            // The byte lines are optional and come in this order. The ++i consumes each one, so
            // the loop does not meet it again as a line of its own.
            if (i + 1 < log.size() && log[i + 1].rfind("  in", 0) == 0)
                in = LoggedBytes(log[++i]);
            if (i + 1 < log.size() && log[i + 1].rfind("  out", 0) == 0)
                out = LoggedBytes(log[++i]);
            PrintEscape(code, answer, in, out);
        } else if (line.rfind("Drv", 0) == 0 && line.rfind("DrvDocumentEvent", 0) != 0) {
            // The lines of DrvDocumentEvent itself are left out, as WatchedEvent has already
            // printed the event's heading.
            std::printf("    draw %s\n", line.c_str());
        } else {
            // The module's own drawing calls on the printer context, decoded.
            for (const char *call : {"ExtTextOutW ", "Polygon ", "Polyline ", "Rectangle ", "Ellipse "})
                if (line.rfind(call, 0) == 0)
                    std::printf("    call %s\n", line.c_str());
        }
    }
}

// The DEVMODE a PRE event handed out for the device context, with its
// per-paper margin trailer when it carries one.
void PrintDevmode(const char *what, const DEVMODEW *dm)
{
    if (!dm) {
        std::printf("    no DEVMODE %s\n", what);
        return;
    }
    std::printf("    DEVMODE %s: %u + %u bytes, paper %d, orientation %d, copies %d, colour %d\n", what, dm->dmSize,
                dm->dmDriverExtra, dm->dmPaperSize, dm->dmOrientation, dm->dmCopies, dm->dmColor);
    // The trailer is looked for only when both sizes match exactly, since its place is computed
    // from them.
    if (dm->dmDriverExtra != MARGIN_TRAILER_EXTRA || dm->dmSize != sizeof(DEVMODEW))
        return;
    MarginTrailer trailer{};
    // The trailer follows the public part and DRIVER_DEVMODE_EXTRA bytes of private data. It is
    // copied because that address need not be aligned for the structure.
    std::memcpy(&trailer, reinterpret_cast<const BYTE *>(dm) + dm->dmSize + DRIVER_DEVMODE_EXTRA, sizeof trailer);
    std::printf("      margin trailer: paper %u, left %u, right %u, top %u, bottom %u (0.1 mm)\n", trailer.paperId,
                trailer.left, trailer.right, trailer.top, trailer.bottom);
}

int WINAPI WatchedEvent(HANDLE printer, HDC dc, int event, ULONG inSize, PVOID in, ULONG outSize, PVOID out)
{
    Watched &state = State();
    EventWatch *watch = state.watch;
    // The module is loaded for each event and released on both ways out, which keeps its reference
    // count balanced. The function pointer must not be used after the release.
    HMODULE module = LoadLibraryW(state.config.c_str());
    auto fn = module ? reinterpret_cast<PltDocumentEventFn>(
                           reinterpret_cast<void *>(GetProcAddress(module, "DrvDocumentEvent")))
                     : nullptr;
    // An event that cannot be forwarded is neither printed nor recorded as failed; the host just
    // learns that it is unsupported.
    if (!fn) {
        if (module)
            FreeLibrary(module);
        return DOCUMENTEVENT_UNSUPPORTED;
    }
    // Each question is answered at the event that asks it, so that one not asked takes no other's answer.
    if (watch && event == DOCUMENTEVENT_STARTDOC && watch->prompted)
        plt_SetDesktopScript("dialog 3550\n" + watch->promptScript);
    if (watch && event == DOCUMENTEVENT_STARTDOCPOST && !watch->confirm.empty())
        plt_SetDesktopScript("box " + watch->confirm + "\n");
    // This must be read before the module is called, or the lines the module causes would be
    // missed.
    size_t from = plt_GdiHostLog().size();
    int answer = fn(printer, dc, event, inSize, in, outSize, out);
    FreeLibrary(module);
    // An answer the module did not use is dropped here, so it cannot meet a later dialog.
    if (watch && (event == DOCUMENTEVENT_STARTDOC || event == DOCUMENTEVENT_STARTDOCPOST))
        plt_SetDesktopScript("");
    if (watch && watch->show) {
        std::printf("event %s -> %d\n", plt_DocumentEventName(event).c_str(), answer);
        if (event == DOCUMENTEVENT_CREATEDCPRE && in && inSize >= sizeof(DOCEVENT_CREATEDCPRE))
            PrintDevmode("given", static_cast<const DOCEVENT_CREATEDCPRE *>(in)->pdm);
        // Here the input is the address of a DEVMODE pointer, not a structure holding one as at
        // CREATEDCPRE, so it is dereferenced once more.
        if (event == DOCUMENTEVENT_RESETDCPRE && in && inSize >= sizeof(PDEVMODEW))
            PrintDevmode("given", *static_cast<const PDEVMODEW *>(in));
        // The output buffer receives a pointer to the module's DEVMODE, which is read only after a
        // positive answer.
        if ((event == DOCUMENTEVENT_CREATEDCPRE || event == DOCUMENTEVENT_RESETDCPRE) && answer > 0 && out &&
            outSize >= sizeof(PDEVMODEW))
            PrintDevmode("handed out", *static_cast<PDEVMODEW *>(out));
        PrintEventLines(plt_GdiHostLog(), from);
    }
    // Only the first failure is kept; later ones leave the name alone.
    if (watch && answer == DOCUMENTEVENT_FAILURE && watch->failed.empty())
        watch->failed = plt_DocumentEventName(event);
    return answer;
}

} // namespace

std::string VisibleControls(const std::string &bytes)
{
    std::string out;
    // Taken as unsigned char so that bytes from 0x80 up are not negative and do not fall under the
    // test for control characters; they pass unchanged. The bytes 1B 45 0D 0A become
    // "<ESC>E<CR><LF>" and a newline.
    for (unsigned char c : bytes) {
        if (c == 0x1b)
            out += "<ESC>";
        else if (c == '\r')
            out += "<CR>";
        else if (c == '\n')
            out += "<LF>\n";
        else if (c < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof(hex), "<0x%02X>", c);
            out += hex;
        } else
            out += static_cast<char>(c);
    }
    if (!out.empty() && out.back() != '\n')
        out += "\n";
    return out;
}

bool StartEventWatch(HANDLE printer, EventWatch *watch, std::string &error)
{
    DWORD needed = 0;
    // The first call has no buffer and only asks for the size; the second fills the buffer.
    GetPrinterDriverW(printer, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    const auto *info = reinterpret_cast<const DRIVER_INFO_2W *>(buffer.data());
    // The order matters: info is looked into only after the second call has succeeded.
    if (!needed || !GetPrinterDriverW(printer, nullptr, 2, buffer.data(), needed, &needed) || !info->pConfigFile ||
        !info->pConfigFile[0]) {
        error = "the printer's driver names no configuration module, so it has no document events";
        return false;
    }
    // The path lies inside the local buffer, so it is copied into the state, which keeps it for
    // the whole watch. Path and watch are both set before the host can call WatchedEvent.
    State().config = info->pConfigFile;
    State().watch = watch;
    plt_GdiHostServeEvents(State().config.c_str(), WatchedEvent);
    // The watch is read here without a test, so it must not be null, although WatchedEvent itself
    // tolerates that.
    plt_GdiHostLogEscapeBytes(watch->show);
    plt_GdiHostLogDrawCalls(watch->show);
    return true;
}

void StopEventWatch()
{
    // An empty path means that no watch is running, so a stop without a start, or a second stop,
    // does nothing.
    if (State().config.empty())
        return;
    // The registration is removed by the same path, so this has to come before the path is
    // cleared.
    plt_GdiHostServeEvents(State().config.c_str(), nullptr);
    plt_GdiHostLogEscapeBytes(false);
    plt_GdiHostLogDrawCalls(false);
    State().watch = nullptr;
    State().config.clear();
}

} // namespace brenna
