// Fuzz target of the printer query over the colour sample: the input is either
// a device file answered through the device-access library (first byte even)
// or the port monitor's "LM_InputTray", "LM_TRAY2" and "LM_FINISHER" values of
// a two-way printer (first byte odd, then records {u8 value, u16 length,
// bytes}). Nothing may crash or read past a value; an answer holds only
// setting items, WORD tray values and texts that end inside their room.
#include "pages/pcq.h"

#include "pge_testing.h"

#include "plt/root.h"
#include "plt/spooler.h"

#include <winspool.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

const char16_t kBidiPrinter[] = u"brenna Colour bidi";
// A record's first byte picks one of these modulo 3, and each is deleted before a monitor input is
// stored.
const char16_t *const kValues[] = {u"LM_InputTray", u"LM_TRAY2", u"LM_FINISHER"};

[[noreturn]] void Die(const char *what)
{
    std::fprintf(stderr, "printer_query_fuzz: %s\n", what);
    std::abort();
}

// Both handles and the model stay open for the whole run; the model is the sheet's own and serves
// the queries of either printer.
struct World {
    HANDLE library = nullptr;
    HANDLE monitor = nullptr;
    ModelSession *model = nullptr;
    std::string deviceFile;
};

// Built on the first input and kept, so later inputs pay only for the query itself.
World &TheWorld()
{
    static World *world = [] {
        pgetest::PageWorld &pages = pgetest::BenchWorld("printer_query_fuzz");
        World *w = new World;
        if (!plt_AddTestPrinter(kBidiPrinter, u"brenna brc5150", u"brc5150.ddd", PRINTER_ATTRIBUTE_ENABLE_BIDI))
            Die("the two-way printer cannot be added");
        PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        // OpenPrinterW takes a writable name, hence the copies of the constant texts.
        std::u16string one = pgetest::kPrinter, two = kBidiPrinter;
        if (!OpenPrinterW(one.data(), &w->library, &defaults) || !OpenPrinterW(two.data(), &w->monitor, &defaults))
            Die("the printers do not open");
        w->model = pages.Sheet()->model;
        std::string dir = plt_RootDir() + "/drives/c/brdev";
        std::filesystem::create_directories(dir);
        w->deviceFile = dir + "/LPT1_.txt";
        return w;
    }();
    return *world;
}

// With trays set, a record that is not a text must also be a two-byte WORD; texts pass under the
// same rule in every list.
void Check(const ValueRecord *values, DWORD count, bool trays)
{
    for (DWORD i = 0; i < count; ++i) {
        const ValueRecord &v = values[i];
        if (v.item == 0)
            Die("an answer of item 0");
        if (v.type == ITEM_TYPE_STRING) {
            const WCHAR *text = static_cast<const WCHAR *>(v.value.pointer);
            // A null text is allowed, and its size is then not looked at.
            if (!text)
                continue;
            DWORD n = 0;
            // The bound stops the scan at the room's end when no terminator is found. The size
            // counts bytes with the terminator: two characters need 2 * 2 + 2 = 6.
            while (n < PCQ_STRING_CHARS && text[n])
                ++n;
            if (n == PCQ_STRING_CHARS || v.size != n * 2 + 2)
                Die("a text beyond its room or of the wrong size");
        } else if (trays && (v.type != ITEM_TYPE_WORD || v.size != 2)) {
            Die("a tray value that is no WORD");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1 || size > 16384)
        return 0;
    World &w = TheWorld();
    HANDLE printer = w.library;
    if (data[0] & 1) {
        printer = w.monitor;
        // Stored values outlast an input, so they are cleared to let the result depend on this
        // input alone.
        for (const char16_t *name : kValues) {
            std::u16string n = name;
            DeletePrinterDataW(w.monitor, n.data());
        }
        // Bytes 04 02 00 AA BB store AA BB as LM_TRAY2, since 4 % 3 is 1, and move on by five. A
        // later record of the same value replaces the earlier one; one or two leftover bytes are
        // ignored.
        for (size_t at = 1; at + 3 <= size;) {
            std::u16string name = kValues[data[at] % 3];
            size_t length = data[at + 1] | (size_t(data[at + 2]) << 8);
            at += 3;
            // A length can claim up to 65535 bytes, so it is cut to what remains; the loop
            // condition keeps the subtraction from wrapping.
            if (length > size - at)
                length = size - at;
            SetPrinterDataW(w.monitor, name.data(), REG_BINARY, const_cast<BYTE *>(data + at), (DWORD)length);
            at += length;
        }
    } else if (!plt_WriteFileAtomic(w.deviceFile, std::string(reinterpret_cast<const char *>(data + 1), size - 1))) {
        Die("the device file cannot be written");
    }
    static const UserPaperEntry users[] = {{263, 1485, 2100}, {264, 900, 1480}};
    // Zeroed because the free below also runs when the query gives no answer.
    PrinterConfigResult result = {};
    if (pcq_QueryPrinterConfigFor(nullptr, printer, w.model, u"LPT1:", u"Brenna BR-C5150", 2, users, &result)) {
        if (result.address)
            Check(result.address, 1, false);
        if (printer == w.monitor && result.address)
            Die("an address from monitor data");
        Check(result.targetValues, result.targetCount, false);
        Check(result.otherValues, result.otherCount, false);
        Check(result.trayValues, result.trayCount, true);
    }
    // Must follow the checks, which still read the result's arrays.
    pcq_FreeQueryResult(&result);
    return 0;
}
