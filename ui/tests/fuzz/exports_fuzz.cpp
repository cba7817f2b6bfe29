// Fuzz target of the exports an application's DEVMODE reaches: the document
// properties without a dialog, the DEVMODE conversion, the capabilities and
// the printing check, whatever its bytes, its stated sizes, the mode and the
// sizes of the caller's buffers. The input is framed as the core's DEVMODE
// target frames it, so that its seeds serve here: byte 0 picks the mode and the
// buffer sizes, bytes 1-2 give the error buffer's characters, the rest is the DEVMODE.
#include "fuzz_printer_testing.h"

#include "itm_caps.h"
#include "ui_exports.h"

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
    const DWORD chars = fuzzprinter::Take(data, size, 2) % 64;
    // The caller's DEVMODE holds at least its public part and the sizes it states.
    std::vector<BYTE> in(data, data + size);
    if (in.size() < sizeof(DEVMODEW))
        in.resize(sizeof(DEVMODEW), 0);
    const DEVMODEW *dm = reinterpret_cast<const DEVMODEW *>(in.data());
    const size_t stated = static_cast<size_t>(dm->dmSize) + dm->dmDriverExtra;
    if (in.size() < stated)
        in.resize(stated, 0);
    PDEVMODEW input = reinterpret_cast<PDEVMODEW>(in.data());
    std::u16string name = fuzzprinter::kPrinterName;

    // Document properties without a dialog: the output is one DEVMODE of the
    // driver, and nothing is written past it.
    static const DWORD kModes[] = {0, DM_COPY, DM_UPDATE | DM_COPY | DM_MODIFY, DM_MODIFY, DM_COPY | DM_USER_DEFAULT};
    std::vector<BYTE> out(UI_DEVMODE_BYTES + 16, 0xA5);
    LONG answer = DrvDocumentProperties(nullptr, p.printer, name.data(), reinterpret_cast<PDEVMODEW>(out.data()),
                                        (pick & 0x80) ? nullptr : input, kModes[pick % 5]);
    if (out[UI_DEVMODE_BYTES] != 0xA5 || (answer != UI_DEVMODE_BYTES && answer != IDOK && answer != -1))
        std::abort();

    // The conversion with an output of the driver's size, one less or none.
    static const LONG kRooms[] = {UI_DEVMODE_BYTES, UI_DEVMODE_BYTES - 1, 0};
    LONG room = kRooms[(pick >> 3) % 3];
    std::vector<BYTE> converted(UI_DEVMODE_BYTES + 16, 0xA5);
    DrvConvertDevMode(name.data(), input, reinterpret_cast<PDEVMODEW>(converted.data()), &room, CDM_CONVERT);
    if (converted[UI_DEVMODE_BYTES] != 0xA5)
        std::abort();

    // A capability of a list with the caller's DEVMODE: never more entries than counted.
    static const WORD kCaps[] = {DC_PAPERS, DC_BINS, DC_PAPERNAMES, DC_ENUMRESOLUTIONS, DC_COPIES};
    WORD capability = kCaps[(pick >> 5) % 5];
    LONG count = (LONG)DrvDeviceCapabilities(p.printer, name.data(), capability, nullptr, input);
    if (count > 0 && count < 4096) {
        std::vector<BYTE> list((static_cast<size_t>(count) + 1) * 64 * sizeof(WCHAR), 0xA5);
        if ((LONG)DrvDeviceCapabilities(p.printer, name.data(), capability, list.data(), input) > count)
            std::abort();
    }

    // The printing check within the caller's error buffer.
    std::vector<WCHAR> text(chars + 4, u'X');
    DEVQUERYPRINT_INFO info = {};
    info.cbSize = sizeof(info);
    info.hPrinter = p.printer;
    info.pDevMode = input;
    info.pszErrorStr = text.data();
    info.cchErrorStr = chars;
    if (!DevQueryPrintEx(&info)) {
        for (size_t i = chars; i < text.size(); i++)
            if (text[i] != u'X')
                std::abort();
        if (chars && text[chars - 1] != 0 && info.cchNeeded > chars)
            std::abort();
    }
    return 0;
}
