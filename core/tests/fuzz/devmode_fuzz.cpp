// Fuzz target of an application's DEVMODE: merged into the printer's settings
// under each merge operation and converted by every mode of the DEVMODE
// conversion, whatever its bytes, its stated sizes and the bytes given.
// Byte 0: merge operation and conversion output size; bytes 1-2: how many of
// the following bytes the merge is told it was given; the rest is the DEVMODE.
#include "fuzz_printer_testing.h"

#include "dmv.h"
#include "itm_behav.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 2 * sizeof(DocumentSettings))
        return 0;
    fuzzprinter::Printer &p = fuzzprinter::Get();
    const BYTE pick = static_cast<BYTE>(fuzzprinter::Take(data, size, 1));
    DWORD given = fuzzprinter::Take(data, size, 2);
    // The merge reads no more than it was given: exactly those bytes are allocated.
    if (given > size)
        given = static_cast<DWORD>(size);
    std::vector<BYTE> incoming(data, data + given);
    auto target = std::make_unique<DocumentSettings>();
    auto device = std::make_unique<DeviceSettings>();
    std::memcpy(target.get(), &p.defaults, sizeof(DocumentSettings));
    std::memcpy(device.get(), &p.device, sizeof(DeviceSettings));
    // Documents are checked as settings, capability queries as capabilities.
    static const WORD kOps[] = {ITEM_OP_CHECK, ITEM_OP_CHECK_CAPS};
    itm_MergeDevmode(p.session, target.get(), given ? incoming.data() : nullptr, given, device.get(), p.printer,
                     kOps[pick & 1]);
    // Whatever came in, the merged DEVMODE still states the printer's own sizes and version.
    const DEVMODEW &merged = target->devmode.dm;
    const DEVMODEW &own = p.defaults.devmode.dm;
    if (merged.dmSize != own.dmSize || merged.dmDriverExtra != own.dmDriverExtra ||
        merged.dmSpecVersion != own.dmSpecVersion || merged.dmDriverVersion != own.dmDriverVersion)
        std::abort();

    // The conversion takes the sizes the DEVMODE states; the buffer holds them.
    std::vector<BYTE> in(data, data + size);
    const size_t header = offsetof(DEVMODEW, dmDriverExtra) + sizeof(WORD);
    if (in.size() < header)
        in.resize(header, 0);
    const DEVMODEW *dm = reinterpret_cast<const DEVMODEW *>(in.data());
    const size_t stated = static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra;
    if (in.size() < stated)
        in.resize(stated, 0);
    static const DWORD kOutSizes[] = {DRIVER_DEVMODE_SIZE, DRIVER_DEVMODE_SIZE - 1, 0, DRIVER_DEVMODE_SIZE + 64};
    static const DWORD kModes[] = {DMV_CDM_CONVERT, DMV_CDM_DRIVER_DEFAULT, 2, 3};
    const DWORD outSize = kOutSizes[(pick >> 2) & 3];
    for (DWORD mode : kModes) {
        std::vector<BYTE> out(outSize + 1, 0xA5);
        DWORD room = outSize;
        INT r = dmv_ConvertDevmode(fuzzprinter::kPrinterName, p.session, reinterpret_cast<const DEVMODEW *>(in.data()),
                                   reinterpret_cast<DEVMODEW *>(out.data()), &room, mode);
        if (out[outSize] != 0xA5)
            std::abort();  // written past the output size
        if (r >= 1 && r <= 3) {
            if (outSize < DRIVER_DEVMODE_SIZE || room != DRIVER_DEVMODE_SIZE)
                std::abort();
            const DEVMODEW *converted = reinterpret_cast<const DEVMODEW *>(out.data());
            if (static_cast<DWORD>(converted->dmSize) + converted->dmDriverExtra != DRIVER_DEVMODE_SIZE)
                std::abort();
        }
    }
    return 0;
}

// Seeds: the printer's own DEVMODE whole, cut short and with changed fields, its
// public part alone, and an older foreign one, under both operations.
extern "C" int BrennaFuzzWriteSeeds(const char *dir)
{
    using namespace fuzzprinter;
    Printer &p = Get();
    struct Seed {
        const char *name;
        BYTE pick;
        DWORD given;
        void (*change)(DocumentSettings *);
    };
    static const Seed kSeeds[] = {
        {"own", 0, DRIVER_DEVMODE_SIZE, nullptr},
        {"own_caps_short_output", 1 | 4, DRIVER_DEVMODE_SIZE, nullptr},
        {"own_given_short", 0, 300, nullptr},
        {"own_landscape_letter_copies", 8, DRIVER_DEVMODE_SIZE,
         [](DocumentSettings *d) {
             d->devmode.dm.dmFields |= DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES;
             d->devmode.dm.dmOrientation = 2;
             d->devmode.dm.dmPaperSize = 1;
             d->devmode.dm.dmCopies = 7;
         }},
        {"public_only", 0, sizeof(DEVMODEW), [](DocumentSettings *d) { d->devmode.dm.dmDriverExtra = 0; }},
        {"foreign_old", 1, 156 + 32,
         [](DocumentSettings *d) {
             d->devmode.dm.dmSize = 156;
             d->devmode.dm.dmDriverExtra = 32;
             d->devmode.dm.dmSpecVersion = 0x0320;
             std::memset(reinterpret_cast<BYTE *>(d) + 156, 0x5A, 32);
         }},
    };
    for (const Seed &seed : kSeeds) {
        DocumentSettings doc;
        std::memcpy(&doc, &p.defaults, sizeof(doc));
        if (seed.change)
            seed.change(&doc);
        std::vector<BYTE> bytes;
        Put(bytes, seed.pick, 1);
        Put(bytes, seed.given, 2);
        PutBytes(bytes, &doc, seed.given);
        if (!WriteSeed(dir, seed.name, bytes))
            return 0;
    }
    return 1;
}
