// The device capabilities (GDIINFO) and device information (DEVINFO) that
// DrvEnablePDEV hands GDI: page size, printable area, resolution, colours,
// halftoning, default fonts and the palette.
#include "gdv.h"
#include "job/job.h"

#include "ddd_session.h"
#include "trc.h"
#include "utl_graphics.h"

#include <algorithm>
#include <cstring>

// Chromaticities, gammas and dyes of the device; 10000 is 1.0.
const COLORINFO gdv_ColorInfo = {
    {6380, 3350, 0},  // red
    {2345, 6075, 0},  // green
    {1410, 932, 0},   // blue
    {2000, 2450, 0},  // cyan
    {5210, 2100, 0},  // magenta
    {4750, 5100, 0},  // yellow
    {3127, 3290, 0},  // alignment white
    12500, 12500, 12500,  // red, green, blue gamma
    585, 120,         // magenta and yellow in cyan
    0, 0,             // cyan and yellow in magenta
    0, 10000,         // cyan and magenta in yellow
};

namespace {

// The halftone pattern size of each resolution band, highest first.
const struct {
    // The search takes the first band whose minimum is reached, so the rows must stay in falling
    // order and end with 0. At 600 dpi the 400 row is the first to match and gives 8x8.
    ULONG minDpi;
    ULONG size;
} kHalftoneBands[] = {
    {2400, HT_PATSIZE_16x16_M}, {1800, HT_PATSIZE_14x14_M}, {1200, HT_PATSIZE_12x12_M},
    {900, HT_PATSIZE_10x10_M},  {400, HT_PATSIZE_8x8_M},    {180, HT_PATSIZE_6x6_M},
    {0, HT_PATSIZE_4x4_M},
};

const ULONG kGdiInfoVersion = 0x400;
const ULONG kTextCaps = 0x19F7;
const WORD kColorDevice = 2;  // setting 15: colour
const FLONG kGraphicsCaps = GCAPS_BEZIERS | GCAPS_GEOMETRICWIDE | GCAPS_ALTERNATEFILL | GCAPS_WINDINGFILL |
                            GCAPS_HALFTONE | GCAPS_OPAQUERECT;
// Pins the combined value, so a change to the flag list stops the build until this number is
// changed too.
static_assert(kGraphicsCaps == 0x11F);

// Printable area and offsets in tenths of a millimetre.
struct Area {
    // Signed on purpose: margins larger than the paper turn w or h negative, which gdv_FillGdiInfo
    // tests before it casts to unsigned.
    INT paperW, paperH, w, h, x, y;
};

// Measures the spooler's form, which is not turned, and so swaps the axes itself for landscape.
// One failed lookup is enough to give up; the area is then left unwritten and gdv_FillGdiInfo
// fails.
bool AreaFromModelPaper(Pdev *pdev, Area *a)
{
    const PaperFrame &page = pdev->pagePaper;
    SizePair lt{}, rb{}, minP{}, maxP{};
    SHORT form[6] = {};
    if (ddd_GetPaperMargins(page.modelPaper, &lt, &rb) != DDD_OK ||
        ddd_GetPaperMinPrintable(page.modelPaper, &minP) != DDD_OK ||
        ddd_GetPaperMaxPrintable(page.modelPaper, &maxP) != DDD_OK ||
        utl_GetFormSize(pdev->printer, page.name, 0, form) != UTL_FORM_DONE) {
        trc_Printf(TEXT("GDIINFO: the paper '%s' lacks margins, printable areas or a form"), page.name);
        return false;
    }
    // Form size less both margins, capped at the model's largest printable size and then raised to
    // its smallest; the smallest wins if the two conflict. A form 2100 wide with margins of 50 and
    // 50 gives 2000, and a maximum of 1900 cuts that to 1900.
    INT w = std::max(std::min(static_cast<INT>(form[0]) - lt.cx - rb.cx, static_cast<INT>(maxP.cx)), static_cast<INT>(minP.cx));
    INT h = std::max(std::min(static_cast<INT>(form[1]) - lt.cy - rb.cy, static_cast<INT>(maxP.cy)), static_cast<INT>(minP.cy));
    if (!page.landscape) {
        *a = Area{form[0], form[1], w, h, lt.cx, lt.cy};
    } else {
        // The vertical offset is the left margin, as the margin-trailer path takes it.
        *a = Area{form[1], form[0], h, w, lt.cy, lt.cx};
    }
    return true;
}

// Used when the page frame holds no model paper. No swap for landscape is needed, because
// gdv_TurnLandscape has already turned the frame's fields.
void AreaFromFrame(Pdev *pdev, Area *a)
{
    const PaperFrame &page = pdev->pagePaper;
    a->paperW = gdv_UnitsToTenths(static_cast<INT>(page.width));
    a->paperH = gdv_UnitsToTenths(static_cast<INT>(page.height));
    a->w = gdv_UnitsToTenths(static_cast<INT>(page.right - page.left));
    a->h = gdv_UnitsToTenths(static_cast<INT>(page.bottom - page.top));
    // The offsets centre the printable area: paper 2100 wide with 2000 printable gives 50. Unequal
    // margins in the frame are thus evened out.
    a->x = (a->paperW - a->w) / 2;
    a->y = (a->paperH - a->h) / 2;
}

// A 10-point logical font of the resolution.
LOGFONTW Font(INT dpi, const WCHAR *face, BYTE charset, BYTE pitchAndFamily)
{
    LOGFONTW f{};
    // A negative height asks GDI for the character height without internal leading. At 600 dpi, 10
    // points give 6000 / 72 = 83, stored as -83.
    f.lfHeight = -(10 * dpi / 72);
    f.lfCharSet = charset;
    f.lfPitchAndFamily = pitchAndFamily;
    utl_CopyWideBounded(f.lfFaceName, face, LF_FACESIZE);
    return f;
}

} // namespace

ULONG gdv_HalftonePatternSize(ULONG dpi)
{
    for (const auto &band : kHalftoneBands)
        if (dpi >= band.minDpi)
            return band.size;
    // Not reached while the table ends with a minimum of 0, which any resolution meets.
    return HT_PATSIZE_4x4_M;
}

// The area is built in layers, each overriding the one before: paper, edge to edge, then trailer
// margins. The buffer is written only at the end, so a failure leaves it untouched.
BOOL gdv_FillGdiInfo(Pdev *pdev, const MarginTrailer *trailer, ULONG size, void *buffer)
{
    if (!gdv_IsValidPdev(pdev) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The cast restores the sign. DEVMODE uses negative print qualities for symbolic levels such
    // as DMRES_HIGH, and these are refused below because they are no dpi number to calculate with.
    INT dpi = static_cast<SHORT>(gdv_GetModelValue(pdev, ITEM_DM_PRINT_QUALITY));
    INT scale = static_cast<SHORT>(gdv_GetModelValue(pdev, ITEM_DM_SCALE));
    // Also guards the divisions by scale further down.
    if (scale <= 0)
        scale = 100;
    if (dpi <= 0) {
        trc_Printf(TEXT("GDIINFO: no resolution (%d)"), dpi);
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // 1. Paper, printable area and offsets.
    Area a{};
    if (pdev->pagePaper.modelPaper) {
        if (!AreaFromModelPaper(pdev, &a)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    } else {
        AreaFromFrame(pdev, &a);
    }
    // 2. No margins.
    if (gdv_GetModelValue(pdev, ITEM_EDGE_TO_EDGE) == 1) {
        // This does not have the last word: a trailer that applies in the next step replaces these
        // values.
        a.w = a.paperW;
        a.h = a.paperH;
        a.x = a.y = 0;
    }
    // 3. The per-paper margins of the trailer, for the paper they were set for.
    if (trailer && gdv_GetModelValue(pdev, ITEM_PAPER_MARGIN_MODE) == 1 &&
        trailer->paperId == gdv_GetModelValue(pdev, ITEM_DM_PAPER_SIZE)) {
        if (gdv_GetModelValue(pdev, ITEM_DM_ORIENTATION) == DMORIENT_PORTRAIT) {
            a.x = trailer->left;
            a.y = trailer->top;
            a.w = a.paperW - trailer->left - trailer->right;
            a.h = a.paperH - trailer->top - trailer->bottom;
        } else {
            // Any orientation other than portrait lands here. The margins turn with the sheet:
            // bottom becomes the left offset and left the top one. With left 50, top 30, right 50
            // and bottom 40 on paper of 2970 x 2100, the area is 2900 x 2000 at (40, 50).
            a.x = trailer->bottom;
            a.y = trailer->left;
            a.w = a.paperW - trailer->top - trailer->bottom;
            a.h = a.paperH - trailer->right - trailer->left;
        }
    }
    // Must come before the record is filled, where negative sizes would become huge unsigned
    // numbers.
    if (a.w <= 0 || a.h <= 0 || a.x < 0 || a.y < 0) {
        trc_Printf(TEXT("GDIINFO: the printable area %d x %d at (%d, %d) does not fit the paper"), a.w, a.h, a.x, a.y);
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // 4. The record.
    bool colour = gdv_GetModelValue(pdev, ITEM_DM_COLOR) == kColorDevice;
    GDIINFO g{};
    g.ulVersion = kGdiInfoVersion;
    g.ulTechnology = DT_RASPRINTER;
    // Millimetres, enlarged as the scale shrinks: a width of 2000 tenths is 200 mm at 100 percent
    // and 400 mm at 50. The pixel counts below do not follow the scale.
    g.ulHorzSize = static_cast<ULONG>(a.w * 10 / scale);
    g.ulVertSize = static_cast<ULONG>(a.h * 10 / scale);
    // An inch is 254 tenths of a millimetre, so 2000 tenths at 600 dpi give 4724 pixels.
    g.ulHorzRes = static_cast<ULONG>(a.w * dpi / 254);
    g.ulVertRes = static_cast<ULONG>(a.h * dpi / 254);
    g.cBitsPixel = colour ? 24 : 1;
    g.cPlanes = 1;
    g.ulNumColors = colour ? 16 : 2;
    // Comes from the device record, whereas the pixel counts and the aspect values use the
    // DEVMODE's dpi.
    g.ulLogPixelsX = g.ulLogPixelsY = pdev->effectiveResolution;
    g.flTextCaps = kTextCaps;
    g.ulAspectX = g.ulAspectY = static_cast<ULONG>(dpi);
    // The diagonal, with 1.414 for the square root of 2: 600 gives 848.
    g.ulAspectXY = static_cast<ULONG>(dpi * 1414 / 1000);
    g.xStyleStep = 1;
    g.yStyleStep = 1;
    // With steps of 1 this is the number of pixels in a style unit: 24 at 600 dpi, about a
    // millimetre.
    g.denStyleStep = dpi / 25;
    g.ptlPhysOffset = POINTL{a.x * dpi / 254, a.y * dpi / 254};
    g.szlPhysSize = SIZEL{a.paperW * dpi / 254, a.paperH * dpi / 254};
    g.ciDevice = gdv_ColorInfo;
    g.ulHTPatternSize = gdv_HalftonePatternSize(static_cast<ULONG>(dpi));
    // Four bits per pixel needs both a colour job and a colour mode other than 1; all else is
    // halftoned to one bit.
    g.ulHTOutputFormat = colour && gdv_GetModelValue(pdev, ITEM_COLOR_MODE) != 1 ? HT_FORMAT_4BPP : HT_FORMAT_1BPP;
    g.flHTFlags = HT_FLAG_HAS_BLACK_DYE;
    // 5.
    job_InitAppEscapeState(pdev);
    // A caller with a smaller structure gets only the leading fields; in a larger buffer the bytes
    // past the record stay as they were.
    std::memcpy(buffer, &g, std::min<ULONG>(size, sizeof g));
    return TRUE;
}

BOOL gdv_FillDevInfo(Pdev *pdev, ULONG size, void *buffer)
{
    if (!gdv_IsValidPdev(pdev) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    INT dpi = static_cast<SHORT>(gdv_GetModelValue(pdev, ITEM_DM_PRINT_QUALITY));
    DEVINFO d{};
    // On a fax job GDI may journal the drawing; otherwise it must not.
    d.flGraphicsCaps = gdv_GetModelValue(pdev, ITEM_FAX_MODE) ? kGraphicsCaps : kGraphicsCaps | GCAPS_DONTJOURNAL;
    d.lfDefaultFont = Font(dpi, TEXT(""), DEFAULT_CHARSET, 0);
    d.lfAnsiVarFont = Font(dpi, TEXT("Helvetica"), ANSI_CHARSET, VARIABLE_PITCH | FF_SWISS);
    d.lfAnsiFixFont = Font(dpi, TEXT("Courier"), ANSI_CHARSET, FIXED_PITCH | FF_MODERN);
    // Zero tells GDI that the device has no fonts of its own.
    d.cFonts = 0;
    d.iDitherFormat = BMF_24BPP;
    // A repeated call replaces the palette, so the old one is deleted first. Clearing the field
    // keeps a deleted handle out of the device record.
    if (pdev->palette) {
        EngDeletePalette(pdev->palette);
        pdev->palette = nullptr;
    }
    pdev->palette = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    if (!pdev->palette) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    // GDI is given the handle, but the device record keeps it too, which is how a later call finds
    // it to delete.
    d.hpalDefault = pdev->palette;
    std::memcpy(buffer, &d, std::min<ULONG>(size, sizeof d));
    return TRUE;
}
