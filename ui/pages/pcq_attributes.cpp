// One attribute of the printer query, from the port monitor's printer data
// or from the device-access library, with the tray fields and the computed
// pseudo attributes.
#include "pages/pcq.h"

#include "trc.h"

#include <cstring>
#include <winspool.h>

namespace {

// The highest offset read from a record is 28, so its four bytes end exactly at 32.
const DWORD kTrayRecordBytes = 32;
const DWORD kNoCount = 0xFFFFFFFF;
// 512 bytes are 256 UTF-16 characters, the same number as PCQ_STRING_CHARS.
const DWORD kMonitorStringBytes = 512;

// The port monitor's "LM_InputTray": a count and 32-byte records, read twice
// so that a value that changes between the size and the read is refused.
struct MonitorTrays {
    // Owned by this struct: ReadMonitorTrays allocates it and the destructor frees it on every
    // return path. The struct is passed by pointer; a copy would free the block twice.
    BYTE *data = nullptr;
    DWORD size = 0;
    DWORD count = 0;
    ~MonitorTrays() { delete[] data; }
    // Field at offset of record index (0-based), little-endian i32.
    INT Field(DWORD index, DWORD offset) const
    {
        // The records start after the 4-byte count, so record 1 at offset 12 is read from byte 4 +
        // 32 + 12 = 48. There is no range check here: the caller keeps index below count.
        INT v = 0;
        std::memcpy(&v, data + 4 + index * kTrayRecordBytes + offset, 4);
        return v;
    }
};

bool ReadMonitorTrays(HANDLE printer, MonitorTrays *trays)
{
    WCHAR name[] = TEXT("LM_InputTray");
    DWORD type = 0, needed = 0;
    // This call has no buffer and only asks for the size, so ERROR_MORE_DATA is the normal answer.
    // Fewer than 4 bytes could not even hold the count.
    DWORD status = GetPrinterDataW(printer, name, &type, nullptr, 0, &needed);
    if ((status != ERROR_MORE_DATA && status != ERROR_SUCCESS) || needed < 4) {
        trc_Printf(TEXT("The printer query has no tray data from the port monitor."));
        return false;
    }
    // The second call overwrites needed, so the first size is kept for the comparison that detects
    // a change.
    DWORD first = needed;
    trays->data = new BYTE[first];
    if (GetPrinterDataW(printer, name, &type, trays->data, first, &needed) != ERROR_SUCCESS || needed != first) {
        trc_Printf(TEXT("The port monitor's tray data changed while being read."));
        return false;
    }
    trays->size = first;
    std::memcpy(&trays->count, trays->data, 4);
    // Such a count would fail the size check below as well; testing it first gives it a trace line
    // of its own.
    if (trays->count == kNoCount) {
        trc_Printf(TEXT("The port monitor's tray data has no count."));
        return false;
    }
    // The records must lie inside the value; the product is formed in 64 bits.
    if (static_cast<ULONGLONG>(trays->count) * kTrayRecordBytes + 4 > first) {
        // Three records need 3 * 32 + 4 = 100 bytes; a longer value passes and its surplus is
        // never read.
        trc_Printf(TEXT("The port monitor's tray data holds fewer records than its count."));
        return false;
    }
    return true;
}

// "LM_" + name of exactly size bytes into out.
bool ReadMonitorValue(HANDLE printer, LPCWSTR attribute, DWORD size, BYTE *out)
{
    WCHAR name[300] = TEXT("LM_");
    size_t at = 3;
    for (size_t i = 0; attribute[i]; ++i) {
        // One place stays free for the terminator, so up to 296 characters fit after the prefix. A
        // longer name is refused, since a shortened one could name another value.
        if (at + 1 >= sizeof name / sizeof name[0])
            return false;
        name[at++] = attribute[i];
    }
    name[at] = 0;
    DWORD type = 0, needed = 0;
    // Read aside, so that a value of another size leaves the caller's slot as it was.
    BYTE read[kMonitorStringBytes];
    if (size > sizeof read)
        return false;
    DWORD status = GetPrinterDataW(printer, name, &type, read, size, &needed);
    // A value of any other size counts as absent.
    if (status != ERROR_SUCCESS || needed != size)
        return false;
    std::memcpy(out, read, size);
    return true;
}

// Exact, case-sensitive comparison: the loop stops at the first difference or at the end of a, and
// the texts are equal only when both stand at their terminator there.
bool Is(LPCWSTR a, LPCWSTR b)
{
    while (*a && *a == *b) {
        ++a;
        ++b;
    }
    return *a == *b;
}

// The attribute name in ANSI for the library, or false when it does not fit.
bool ToAnsi(LPCWSTR name, CHAR *out, int size)
{
    // The length -1 makes the conversion include the terminator, so a result above 0 means a
    // complete, terminated name.
    int n = WideCharToMultiByte(CP_ACP, 0, name, -1, out, size, nullptr, nullptr);
    return n > 0;
}

bool LibraryInteger(PcqLibrary *library, LPCSTR name, WORD index, INT *value)
{
    return pcq_LibGetValueInteger(library, library->device, name, index, value) == VIDIZA_OK;
}

// A library string as UTF-16, taken only when shorter than PCQ_STRING_CHARS.
bool LibraryString(PcqLibrary *library, LPCSTR name, WORD index, WCHAR *out)
{
    CHAR text[VIDIZA_STRING_BYTES];
    if (pcq_LibGetValueString(library, library->device, name, index, text) != VIDIZA_OK)
        return false;
    // One character more than the limit, so that a text just too long still converts and is seen:
    // 255 characters give n = 256 and pass, 256 give 257 and are refused. Anything longer fails
    // the conversion with 0. In each failure out is left as it was.
    WCHAR wide[PCQ_STRING_CHARS + 1] = {};
    int n = MultiByteToWideChar(CP_ACP, 0, text, -1, wide, PCQ_STRING_CHARS + 1);
    if (n <= 0 || n > PCQ_STRING_CHARS)
        return false;
    std::memcpy(out, wide, n * sizeof(WCHAR));
    return true;
}

// Case-sensitive search that tries part at each position of text; the inner loop cannot run past
// the end of text, because the terminator differs from any character of part.
bool Contains(const WCHAR *text, const WCHAR *part)
{
    for (; *text; ++text) {
        size_t i = 0;
        while (part[i] && text[i] == part[i])
            ++i;
        if (!part[i])
            return true;
    }
    return false;
}

// Computes both pseudo attributes from the tray count: 3 trays give InTrayEx1 = 1 and InTrayEx2 =
// 0, 4 give 0 and 1, 5 give 1 and 1. The constant 1 lets callers return the result directly.
INT TrayCountFlags(LPCWSTR name, DWORD count, DWORD *out)
{
    *out = Is(name, TEXT("InTrayEx1")) ? (count == 3 || count == 5) : count > 3;
    return 1;
}

} // namespace

INT pcq_GetAttribute(INT kind, HANDLE printer, PcqLibrary *library, LPCWSTR name, WORD index, void *out)
{
    // A printer handle selects the monitor data and library may then be null; without one the
    // library must already hold an open device.
    if (!name || !out || (!printer && (!library || !library->device)))
        return 0;
    CHAR ansi[300];
    // The ANSI name is made for the library calls alone; with a printer the buffer stays unset and
    // is not read.
    if (!printer && !ToAnsi(name, ansi, sizeof ansi))
        return 0;
    bool capacity = Is(name, TEXT("InputTrayMaxCapacityLevel"));
    bool trayEx = Is(name, TEXT("InTrayEx1")) || Is(name, TEXT("InTrayEx2"));
    if (printer) {
        static const struct {
            const WCHAR *name;
            DWORD offset;
        } kFields[] = {{TEXT("InputTrayIndex"), 0},
                       {TEXT("InputTrayMediaDirection"), 28},
                       {TEXT("InputTrayMediaDimFeedDirChosen"), 20},
                       {TEXT("InputTrayMediaDimXFeedDirChosen"), 24}};
        bool field = Is(name, TEXT("NumberOfInputTray")) || Is(name, TEXT("InputTrayMediaType"));
        for (const auto &f : kFields)
            field = field || Is(name, f.name);
        if (capacity || trayEx || field) {
            // Each call reads the whole tray value afresh, so two calls for different fields may
            // see different states of the printer.
            MonitorTrays trays;
            if (!ReadMonitorTrays(printer, &trays))
                return 0;
            DWORD *value = static_cast<DWORD *>(out);
            if (trayEx)
                return TrayCountFlags(name, trays.count, value);
            if (capacity) {
                *value = 0;
                // Capacity looks a tray up by its number, not by position: index 0 finds the
                // record whose first field is 1. When no record has that number the answer is 0,
                // still with success.
                for (DWORD i = 0; i < trays.count; ++i) {
                    if (static_cast<ULONGLONG>(trays.Field(i, 0)) != index + 1ull)
                        continue;
                    INT level = trays.Field(i, 4);
                    *value = level == 3 ? (trays.Field(i, 8) == 1 ? 4 : 3) : level == 4 ? 5 : 0;
                    break;
                }
                return 1;
            }
            if (Is(name, TEXT("NumberOfInputTray"))) {
                if (kind != PCQ_KIND_INTEGER)
                    return 0;
                *value = trays.count;
                return 1;
            }
            // Keeps Field inside the data; the count and capacity answers above do not use index
            // as a record position.
            if (index >= trays.count)
                return 0;
            if (Is(name, TEXT("InputTrayMediaType"))) {
                if (kind != PCQ_KIND_STRING)
                    return 0;
                const WCHAR *media = pcq_MonitorMediaName(trays.Field(index, 12));
                WCHAR *text = static_cast<WCHAR *>(out);
                size_t i = 0;
                for (; media[i] && i + 1 < PCQ_STRING_CHARS; ++i)
                    text[i] = media[i];
                text[i] = 0;
                return 1;
            }
            if (kind != PCQ_KIND_INTEGER)
                return 0;
            // The name is certain to be in the table, since the two other names accepted by field
            // have returned already; value is therefore always written.
            for (const auto &f : kFields)
                if (Is(name, f.name))
                    *value = static_cast<DWORD>(trays.Field(index, f.offset));
            return 1;
        }
        switch (kind) {
        case PCQ_KIND_BOOLEAN: {
            // Only the low two bytes of the caller's slot are written, so a caller that reads 32
            // bits must clear it first.
            WORD v = 0;
            if (!ReadMonitorValue(printer, name, 2, reinterpret_cast<BYTE *>(&v)))
                return 0;
            std::memcpy(out, &v, 2);
            return 1;
        }
        case PCQ_KIND_INTEGER:
        case PCQ_KIND_UNSIGNED: return ReadMonitorValue(printer, name, 4, static_cast<BYTE *>(out)) ? 1 : 0;
        case PCQ_KIND_STRING: {
            WCHAR text[kMonitorStringBytes / sizeof(WCHAR)];
            if (!ReadMonitorValue(printer, name, kMonitorStringBytes, reinterpret_cast<BYTE *>(text)))
                return 0;
            // Taken only when the text ends inside the value.
            size_t n = 0;
            while (n < PCQ_STRING_CHARS && text[n])
                ++n;
            if (n == PCQ_STRING_CHARS) {
                trc_Printf(TEXT("The port monitor's value %s is not terminated."), name);
                return 0;
            }
            std::memcpy(out, text, (n + 1) * sizeof(WCHAR));
            return 1;
        }
        default: return 0;
        }
    }
    if (trayEx) {
        INT count = 0;
        if (!LibraryInteger(library, "NumberOfInputTray", 0, &count))
            return 0;
        return TrayCountFlags(name, static_cast<DWORD>(count), static_cast<DWORD *>(out));
    }
    if (capacity) {
        // Yields the same scale as the monitor branch: 250 sheets give 3, or 4 when the model name
        // contains "(L)"; 500 give 5, others 0. Both reads must succeed, even where the name does
        // not matter.
        INT sheets = 0;
        WCHAR model[PCQ_STRING_CHARS];
        if (!LibraryInteger(library, "InputTrayMaxCapacityInSheets", index, &sheets) ||
            !LibraryString(library, "InputTrayModelName", index, model))
            return 0;
        *static_cast<DWORD *>(out) = sheets == 250 ? (Contains(model, TEXT("(L)")) ? 4 : 3) : sheets == 500 ? 5 : 0;
        return 1;
    }
    VIDIZAHANDLE device = library->device;
    switch (kind) {
    case PCQ_KIND_BOOLEAN:
        return pcq_LibGetValueBoolean(library, device, ansi, index, static_cast<DWORD *>(out)) == VIDIZA_OK;
    case PCQ_KIND_INTEGER:
        return pcq_LibGetValueInteger(library, device, ansi, index, static_cast<INT *>(out)) == VIDIZA_OK;
    case PCQ_KIND_UNSIGNED:
        return pcq_LibGetValueUInteger(library, device, ansi, index, static_cast<DWORD *>(out)) == VIDIZA_OK;
    case PCQ_KIND_STRING: return LibraryString(library, ansi, index, static_cast<WCHAR *>(out));
    default: return 0;
    }
}
