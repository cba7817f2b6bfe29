// The picture controls: the row handler that subclasses them and repaints
// them when their page changes, and the window procedure that paints each by
// the dispatch table of its control id.
#include "pages/pic.h"

#include "engine/pge.h"
#include "engine/pge_dispatch.h"
#include "trc.h"
#include "utl.h"

namespace {

// How a control's picture is made and drawn.
enum PictureBuilder : BYTE {
    // The control is subclassed like the others, but its WM_PAINT goes on to the original
    // procedure.
    BUILD_NONE,
    BUILD_ROW_BITMAP,
    BUILD_LAYOUT,
    BUILD_ILLUSTRATION,
    BUILD_PRINTER,
    BUILD_COLOUR_SAMPLE,
    BUILD_COLOUR_MODE,
    BUILD_FEED,
};

// One row decides everything about a control: whether it is subclassed, which builder runs and how
// the layers reach the screen. A new picture control needs a row here, and an entry in kRefreshed
// if it must follow changed settings.
struct PictureControl {
    INT controlId;
    PictureBuilder builder;
    DWORD background;  // PIC_BACK_*
    BYTE offScreen;    // 1 off screen and transparent, 0 straight onto the control and opaque
    // Set in exactly the rows whose background is PIC_BACK_SNAPSHOT; keep the two in step, since
    // this flag is what makes WM_ERASEBKGND take the snapshot.
    BYTE snapshot;     // 1 when erasing takes a background snapshot
};

const PictureControl kControls[] = {
    {1105, BUILD_ROW_BITMAP, PIC_BACK_SNAPSHOT, 1, 1},
    {1761, BUILD_ROW_BITMAP, PIC_BACK_SNAPSHOT, 1, 1},
    {1762, BUILD_ROW_BITMAP, PIC_BACK_SNAPSHOT, 1, 1},
    {3841, BUILD_ROW_BITMAP, PIC_BACK_SNAPSHOT, 1, 1},
    {4026, BUILD_ROW_BITMAP, PIC_BACK_SNAPSHOT, 1, 1},
    {4027, BUILD_ROW_BITMAP, PIC_BACK_SNAPSHOT, 1, 1},
    {4028, BUILD_ROW_BITMAP, PIC_BACK_SNAPSHOT, 1, 1},
    {4308, BUILD_ROW_BITMAP, PIC_BACK_BUTTON_FACE, 1, 0},
    {4309, BUILD_ROW_BITMAP, PIC_BACK_BUTTON_FACE, 1, 0},
    {1186, BUILD_LAYOUT, PIC_BACK_TILED, 1, 0},
    {1212, BUILD_LAYOUT, PIC_BACK_TILED, 1, 0},
    {1534, BUILD_LAYOUT, PIC_BACK_TILED, 1, 0},
    {1556, BUILD_LAYOUT, PIC_BACK_TILED, 1, 0},
    {1340, BUILD_LAYOUT, PIC_BACK_TILED, 1, 0},
    {1187, BUILD_ILLUSTRATION, PIC_BACK_SNAPSHOT, 1, 1},
    {1310, BUILD_ILLUSTRATION, PIC_BACK_SNAPSHOT, 1, 1},
    {1217, BUILD_PRINTER, PIC_BACK_BUTTON_FACE, 1, 0},
    {1282, BUILD_COLOUR_SAMPLE, PIC_BACK_NONE, 0, 0},
    {1285, BUILD_COLOUR_MODE, PIC_BACK_NONE, 0, 0},
    {1527, BUILD_FEED, PIC_BACK_TILED, 1, 0},
    {1766, BUILD_NONE, PIC_BACK_NONE, 0, 0},
};

const PictureControl *FindControl(INT controlId)
{
    for (const PictureControl &c : kControls)
        if (c.controlId == controlId)
            return &c;
    return nullptr;
}

// Controls repainted on the page engine's refresh pass, and icon controls.
const INT kRefreshed[] = {1186, 1187, 1212, 1282, 1285, 1310, 1340, 1527, 1534, 1556, 1766};
// These ids have no row in kControls: they are not subclassed, and pic_SetPositionIcons serves
// them instead of a builder.
const INT kIconControls[] = {1199, 1205, 1508, 1531};

bool IsIn(const INT *ids, size_t count, INT id)
{
    for (size_t i = 0; i < count; i++)
        if (ids[i] == id)
            return true;
    return false;
}

// Paints the control by its row of the table; a failed builder leaves it unpainted.
void Paint(HMODULE module, HWND control, HWND page, INT controlId)
{
    PAINTSTRUCT paint;
    // BeginPaint runs even if no picture can be made, because it clears the update region. Without
    // it Windows would keep sending WM_PAINT to the control.
    HDC dc = BeginPaint(control, &paint);
    const PictureControl *entry = FindControl(controlId);
    SettingsCopy settings = {};
    pge_GetCurrentSettings(page, &settings.document, &settings.device);
    PictureLayer *layers = nullptr;
    HPALETTE palette = nullptr;
    PictureStatus status = entry && entry->builder != BUILD_NONE
                               ? pic_BuildPicture(module, control, page, controlId, &settings, &layers, &palette)
                               : PIC_BAD_ARGUMENT;
    // The one offScreen flag fills two arguments, so off-screen drawing and transparency always go
    // together.
    if (status == PIC_OK && layers)
        status = pic_PaintLayers(module, control, layers, palette, entry->offScreen, entry->offScreen,
                                 entry->background);
    if (status != PIC_OK && entry && entry->builder != BUILD_NONE)
        trc_Printf(TEXT("pic_PictureWndProc: control %d not painted: status %d\r\n"), controlId, (INT)status);
    // Builders can leave a palette behind even when they fail, so it is deleted whatever the
    // status, and only after the layers have been painted with it.
    if (palette)
        DeleteObject(palette);
    pic_FreeLayers(layers);
    if (dc)
        EndPaint(control, &paint);
}

} // namespace

// Also returns 1 for a BUILD_NONE control, which is how that control comes to be subclassed.
INT pic_IsPictureControl(INT controlId)
{
    return FindControl(controlId) ? 1 : 0;
}

// Picks the builder from the control's row. On success the caller owns both the layers and the
// palette. The palette slot is not cleared here, so it must come in as null or hold a palette the
// images are meant to share.
PictureStatus pic_BuildPicture(HMODULE module, HWND control, HWND page, INT controlId, const SettingsCopy *settings,
                               PictureLayer **layers, HPALETTE *palette)
{
    const PictureControl *entry = FindControl(controlId);
    if (!entry || !settings || !layers || !palette)
        return PIC_BAD_ARGUMENT;
    *layers = nullptr;
    switch (entry->builder) {
    case BUILD_ROW_BITMAP: return pic_BuildRowBitmap(module, page, controlId, layers, palette);
    case BUILD_LAYOUT:
        return pic_ComposeLayoutPreview(module, module, page, controlId, settings->document, layers, palette);
    case BUILD_ILLUSTRATION:
        return pic_DrawDeviceIllustration(control, page, controlId, settings->document, settings->device, layers,
                                          palette);
    case BUILD_PRINTER: return pic_BuildPrinterPicture(module, page, control, settings, layers, palette);
    case BUILD_COLOUR_SAMPLE:
        return pic_DrawColorSample(module, control, page, controlId, settings->document, layers, palette);
    case BUILD_COLOUR_MODE:
        return pic_BuildColourModePicture(module, control, controlId, settings->document, layers, palette);
    case BUILD_FEED:
        return pic_ComposeFeedPreview(module, control, settings->document, settings->device, layers, palette);
    case BUILD_NONE: break;
    }
    return PIC_BAD_ARGUMENT;
}

LRESULT CALLBACK pic_PictureWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND page = window ? GetParent(window) : nullptr;
    HMODULE module = utl_ResourceModule();
    INT controlId = window ? GetDlgCtrlID(window) : 0;
    SheetState *sheet = page ? pge_GetSheetState(page) : nullptr;
    // Without the sheet's saved procedure there is nothing to pass messages on to, so every
    // message is answered with 0.
    if (!page || !module || !controlId || !sheet || !sheet->staticProc)
        return 0;
    const PictureControl *entry = FindControl(controlId);
    if (message == WM_PAINT && entry && entry->builder != BUILD_NONE) {
        Paint(module, window, page, controlId);
    } else if (message == WM_ERASEBKGND) {
        // Erasing is left out: the picture covers the control, over its snapshot.
        if (entry && entry->snapshot && utl_IsWindowsXpOrLater())
            pic_TakeSnapshot(window, controlId);
        return 1;
    }
    // Reached by every message not handled above, including WM_PAINT of a BUILD_NONE control.
    return CallWindowProcW(sheet->staticProc, window, message, wParam, lParam);
}

// Called for one row at a time, so each branch deals with a single control. Whatever a branch
// does, the message still goes on to the page's default handler at the end.
INT_PTR pic_PictureItemHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData)
{
    HWND page = pge_GetContextWindow(context);
    INT id = row ? (INT)row->controlId : 0;
    HWND control = page && id ? GetDlgItem(page, id) : nullptr;
    SheetState *sheet = page ? pge_GetSheetState(page) : nullptr;
    HMODULE module = utl_ResourceModule();
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    if (message == WM_INITDIALOG && control && sheet && pic_IsPictureControl(id)) {
        // One saved procedure serves all picture controls of the sheet, so they must share the
        // same original one. It is saved only once: reading it again from a control already
        // subclassed would store pic_PictureWndProc, which would then call itself without end.
        if (!sheet->staticProc)
            sheet->staticProc = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
        sheet->pictureProc = pic_PictureWndProc;
        // The swap comes last, because from here on messages reach pic_PictureWndProc, which
        // relies on staticProc.
        SetWindowLongPtrW(control, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(pic_PictureWndProc));
    } else if (message == WM_NOTIFY && lParam && control) {
        UINT code = reinterpret_cast<const NMHDR *>(lParam)->code;
        if (code == PSN_SETACTIVE) {
            // The sample is loaded only when the sheet holds none; it is freed again when the page
            // is left.
            if (id == 1282 && sheet && !sheet->colorSample)
                pic_LoadColorSample(module, page);
            if (IsIn(kIconControls, sizeof kIconControls / sizeof kIconControls[0], id) &&
                pge_GetCurrentSettings(page, &document, &device))
                pic_SetPositionIcons(module, page, document, id);
            // The pending mark is set before the refresh below, so it is already there when the
            // repaint starts.
            if (id == 1187 || id == 1310) {
                ControlSnapshot *snapshot = pge_FindControlSnapshot(control);
                if (snapshot)
                    snapshot->refreshPending = 1;
            }
            if (id == 1186 || id == 1187 || id == 1310)
                pic_RefreshPicture(page, id);
        } else if (code <= PSN_KILLACTIVE && code >= PSN_RESET && id == 1282) {
            pic_FreeColorSample(page);
        }
    } else if (message == WM_QUERYNEWPALETTE && control) {
        pic_RefreshPicture(page, id);
    } else if (message == WM_PALETTECHANGED && control && reinterpret_cast<HWND>(wParam) != control) {
        pic_RefreshPicture(page, id);
    } else if (message == PGE_MSG_REFRESH && control) {
        if (IsIn(kRefreshed, sizeof kRefreshed / sizeof kRefreshed[0], id))
            pic_RefreshPicture(page, id);
        if (IsIn(kIconControls, sizeof kIconControls / sizeof kIconControls[0], id) &&
            pge_GetCurrentSettings(page, &document, &device))
            pic_SetPositionIcons(module, page, document, id);
    }
    RowHandler fallback = pge_GetDefaultHandler(context);
    if (fallback)
        fallback(context, message, wParam, lParam, row, kindData);
    return 0;
}
