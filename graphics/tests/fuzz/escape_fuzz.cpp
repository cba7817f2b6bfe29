// Fuzz target of DrvEscape on a live device record: the input is a sequence
// of escapes, each a code, a job-state word, an input and an output size, and
// the input bytes. As GDI does, the driver gets buffers of exactly the sizes
// given, so the sanitizers see any read or write beyond them; then the job
// options and every page transform are built from what arrived, and the
// record is disabled without a leak.
#include "fuzz_printer_testing.h"
#include "gdv.h"
#include "gdv_escape.h"
#include "itm.h"
#include "job/job.h"
#include "plt/memory.h"
#include "root_fixture.h"

#include <winspool.h>

#include <cstring>
#include <vector>

extern "C" ULONG APIENTRY DrvEscape(SURFOBJ *, ULONG, ULONG, PVOID, ULONG, PVOID);

namespace {

// The codes a step picks from by its first byte; any other byte value is sent as the code itself.
const ULONG kCodes[] = {
    ESC_QUERYESCSUPPORT,     ESC_SETCOPYCOUNT,       ESC_GETTECHNOLOGY,       PESC_GET_OVERLAY_INFO,
    PESC_GET_SETTINGS_BLOCK, PESC_STAMP_DRAWING,     PESC_PLACE_OVERLAY,      PESC_SET_SETTINGS_BLOCK,
    PESC_GET_JOB_INFO,       PESC_SET_JOB_INFO,      PESC_ANNOTATION_DRAWING, PESC_GET_FAX_MODE,
    PESC_GET_PAGE_INDEX,     PESC_SET_DEVICE_CONFIG, PESC_SET_PAGE_MARGINS,   PESC_SET_UI_ATTACHED,
    PESC_SETTINGS_BATCH,     PESC_SET_DOCUMENT_NAME, PESC_SET_FAX_LIST,       PESC_SET_HEADER_TABLE,
    PESC_GET_APPESC_STATE,   PESC_SET_APPESC_STATE,  PESC_GET_PROMPT_DUE,     PESC_SET_PROMPTED,
    PESC_SET_EXTRA_BLOCK,    PESC_SET_APP_DATA,      PESC_GET_APP_DATA,       PESC_SET_EXTRA_BLOB,
    PESC_SET_EXTRA_VALUE,    PESC_SET_PAPER_REGION,  APPESC_CONTROL,          APPESC_IMAGE,
    APPESC_COLOUR_OVERRIDE,  APPESC_DUPLEX_NUP,      APPESC_DATA};

// What arrived, as the job uses it at its first page: the job options, the
// page geometry and every page transform and cell of both sides, the
// overlay and sheet transforms; then the settings the overrides changed
// are given back.
void UseWhatArrived(Pdev *record)
{
    record->jobState.state = JOB_OPEN;
    if (job_LoadJobSettings(record, &record->settings, record->deviceSettings) == 0) {
        record->jobState.state = JOB_OPEN | JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE;
        INT cells = record->pageGeometry.pagesPerSheet;
        for (INT side = 0; side < 2; side++) {
            for (INT index = 0; index < cells && index < 32; index++) {
                PageTransform t;
                INT cell[4];
                job_PageTransformOnSheet(&t, &record->pageGeometry, index, side);
                job_CellRect(cell, &record->pageGeometry, index, side);
            }
            record->jobState.sideOfSheet = static_cast<WORD>(side);
        }
        PageTransform t;
        job_CurrentPageTransform(record, &t);
        job_SheetTransform(record, &t);
        job_OverlayTransform(record, &t, 100, 200, job_OverlayLandscape(record));
    }
    job_RestoreAppEscapeOverrides(record);
}


WORD Word(const uint8_t *p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    HANDLE printer = brtest::FuzzPrinter();
    if (!printer || size > 1 << 16)
        return 0;
    size_t heap = plt_LiveBlocks(PLT_MEM_HEAP), global = plt_LiveBlocks(PLT_MEM_GLOBAL);
    GDIINFO gdi{};
    DEVINFO dev{};
    std::u16string name = brtest::kFuzzPrinter;
    DHPDEV pdev = DrvEnablePDEV(nullptr, nullptr, 0, nullptr, sizeof gdi, reinterpret_cast<ULONG *>(&gdi), sizeof dev,
                                &dev, reinterpret_cast<HDEV>(static_cast<uintptr_t>(0x5e0000)), name.data(), printer);
    if (!pdev)
        return 0;
    Pdev *record = reinterpret_cast<Pdev *>(pdev);
    SURFOBJ so{};
    so.dhpdev = pdev;
    so.iType = STYPE_DEVICE;
    // Each step: code byte, state byte, u16 input size, u16 output size, then the input bytes.
    size_t at = 0;
    while (size - at >= 6) {
        BYTE pick = data[at];
        ULONG code = pick < sizeof kCodes / sizeof kCodes[0] ? kCodes[pick] : 0x5000u + pick;
        record->jobState.state = data[at + 1] & (JOB_OPEN | JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE | JOB_PAGE_OPEN);
        ULONG inSize = Word(data + at + 2) & 0x3FFF, outSize = Word(data + at + 4) & 0x3FFF;
        at += 6;
        ULONG present = inSize < size - at ? inSize : static_cast<ULONG>(size - at);
        std::vector<BYTE> in(data + at, data + at + present);
        at += present;
        std::vector<BYTE> out(outSize);
        DrvEscape(&so, code, present, present ? in.data() : nullptr, outSize, outSize ? out.data() : nullptr);
    }
    // What arrived is used as the job sees it: the overlay answer once more,
    // then the job options and the page transforms.
    record->jobState.state = JOB_OPEN | JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE;
    OverlayInfo info;
    DrvEscape(&so, PESC_GET_OVERLAY_INFO, 0, nullptr, sizeof info, &info);
    UseWhatArrived(record);
    DrvDisablePDEV(pdev);
    if (plt_LiveBlocks(PLT_MEM_HEAP) != heap || plt_LiveBlocks(PLT_MEM_GLOBAL) != global)
        __builtin_trap();
    return 0;
}
