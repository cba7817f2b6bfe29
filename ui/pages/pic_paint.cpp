// Drawing of the pictures: the background (tiled bitmap, snapshot or button
// face), the layers with magenta left out, right-to-left placement, and the
// background snapshots with the refresh they ask for.
#include "pages/pic.h"

#include "engine/pge.h"
#include "utl.h"

#include <cstring>
#include <vector>

namespace {

// Paints a stack of layers into a window or a given DC, and keeps copies of a control's pixels to
// serve as background. pic_PaintLayers borrows the window's DC for pic_ComposeLayers, which lays
// the background and then draws the layers in array order, later ones over earlier ones. With
// offScreen set, the layers go through pic_DrawTransparent and its mask; without it they are
// copied opaque, magenta included. pic_TakeSnapshot stores the pixels that FillBackground looks up
// again by control, and the flags that pic_RefreshPicture acts on.
const COLORREF kKey = RGB(255, 0, 255);  // the transparent colour of every layer bitmap
const COLORREF kWhite = RGB(255, 255, 255);
const COLORREF kBlack = RGB(0, 0, 0);

bool BitmapSize(HBITMAP bitmap, BITMAP *out)
{
    // GetObjectW returns the number of bytes it wrote, so another count rejects a handle that is
    // not a bitmap.
    return bitmap && GetObjectW(bitmap, sizeof *out, out) == sizeof *out;
}

// Sets every pixel of the 16- or 32-bit mask that is not white to black by
// reading it back as an 8-bit DIB with its palette.
bool BlackenThroughDib(HDC dc, HBITMAP mask, int width, int height)
{
    // GetDIBits writes the colour table right behind the header, so the buffer has room for both:
    // 40 + 256 * 4 = 1064 bytes.
    BYTE header[sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD)] = {};
    static_assert(sizeof header == 1064);
    BITMAPINFO *info = reinterpret_cast<BITMAPINFO *>(header);
    info->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info->bmiHeader.biWidth = width;
    info->bmiHeader.biHeight = height;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = 8;
    info->bmiHeader.biCompression = BI_RGB;
    // DIB rows are padded to a multiple of four bytes: a width of 5 gives a stride of 8, and so
    // does a width of 8.
    size_t stride = ((size_t)width + 3) / 4 * 4;
    std::vector<BYTE> bits(stride * (size_t)height);
    if (GetDIBits(dc, mask, 0, (UINT)height, bits.data(), info, DIB_RGB_COLORS) != height)
        return false;
    // The indices of white and black depend on the palette GetDIBits returned, so they are
    // searched for; without both, the pixels can't be sorted and the call fails.
    int white = -1, black = -1;
    for (int i = 0; i < 256; i++) {
        const RGBQUAD &q = info->bmiColors[i];
        COLORREF c = RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
        if (c == kWhite && white < 0)
            white = i;
        if (c == kBlack && black < 0)
            black = i;
    }
    if (white < 0 || black < 0)
        return false;
    for (size_t y = 0; y < (size_t)height; y++)
        for (size_t x = 0; x < (size_t)width; x++)
            if (bits[y * stride + x] != white)
                bits[y * stride + x] = (BYTE)black;
    return SetDIBits(dc, mask, 0, (UINT)height, bits.data(), info, DIB_RGB_COLORS) == height;
}

// Copies the mask through a monochrome bitmap: white stays white, all else black.
bool BlackenThroughMonochrome(HDC maskDc, int width, int height)
{
    // The bitmap starts with undefined bits, which the first blit overwrites completely.
    HBITMAP mono = CreateBitmap(width, height, 1, 1, nullptr);
    HDC monoDc = mono ? CreateCompatibleDC(maskDc) : nullptr;
    bool ok = false;
    if (monoDc) {
        HGDIOBJ old = SelectObject(monoDc, mono);
        // A blit from colour to monochrome turns pixels of the source DC's background colour into
        // 1 and the rest into 0, so white must be set as background first.
        SetBkColor(maskDc, kWhite);
        ok = BitBlt(monoDc, 0, 0, width, height, maskDc, 0, 0, SRCCOPY) != 0;
        // On the way back GDI paints 1 bits in the target's background colour and 0 bits in its
        // text colour, which must therefore be white and black.
        SetBkColor(maskDc, kWhite);
        SetTextColor(maskDc, kBlack);
        ok = ok && BitBlt(maskDc, 0, 0, width, height, monoDc, 0, 0, SRCCOPY) != 0;
        SelectObject(monoDc, old);
        DeleteDC(monoDc);
    }
    if (mono)
        DeleteObject(mono);
    return ok;
}

// The mask of a layer: white where the layer is magenta, black elsewhere.
HBITMAP MakeMask(HDC target, HDC layerDc, int width, int height)
{
    // The mask takes the target's colour format. The caller owns the bitmap returned and must
    // delete it.
    HBITMAP mask = CreateCompatibleBitmap(target, width, height);
    HDC maskDc = mask ? CreateCompatibleDC(target) : nullptr;
    if (!maskDc) {
        if (mask)
            DeleteObject(mask);
        return nullptr;
    }
    HGDIOBJ old = SelectObject(maskDc, mask);
    HBRUSH key = CreateSolidBrush(kKey);
    RECT all = {0, 0, width, height};
    // In numbers, the fill FF00FF is inverted to 00FF00. XOR with a magenta pixel gives FFFFFF,
    // while a red one, FF0000, gives FFFF00, which the steps below then turn black.
    bool ok = key && FillRect(maskDc, &all, key);
    if (key)
        DeleteObject(key);
    // Inverted magenta XOR the layer is white exactly where the layer is magenta.
    ok = ok && PatBlt(maskDc, 0, 0, width, height, DSTINVERT) && BitBlt(maskDc, 0, 0, width, height, layerDc, 0, 0, SRCINVERT);
    BITMAP shape;
    int depth = BitmapSize(mask, &shape) ? shape.bmBitsPixel : 0;
    if (ok && (depth == 16 || depth == 32)) {
        // GetDIBits and SetDIBits require a bitmap that is not selected into a DC, so the mask is
        // taken out for the call and put back for the common clean-up.
        SelectObject(maskDc, old);
        ok = BlackenThroughDib(maskDc, mask, width, height);
        old = SelectObject(maskDc, mask);
    } else if (ok) {
        // This way works by blits and needs the mask to stay selected.
        ok = BlackenThroughMonochrome(maskDc, width, height);
    }
    SelectObject(maskDc, old);
    DeleteDC(maskDc);
    if (!ok) {
        DeleteObject(mask);
        return nullptr;
    }
    return mask;
}

// Fills the rectangle with the background of its kind.
bool FillBackground(HMODULE module, HWND window, HDC dc, const RECT *rect, DWORD kind)
{
    if (kind == PIC_BACK_TILED) {
        // A pattern brush does not delete its bitmap when it is deleted, so brush and tile are
        // released separately.
        HBITMAP tile = LoadBitmapW(module, MAKEINTRESOURCEW(PIC_BITMAP_TILE));
        HBRUSH brush = tile ? CreatePatternBrush(tile) : nullptr;
        bool ok = brush && FillRect(dc, rect, brush);
        if (brush)
            DeleteObject(brush);
        if (tile)
            DeleteObject(tile);
        return ok;
    }
    // A window without a snapshot falls through to the button face instead of failing.
    ControlSnapshot *snapshot = kind == PIC_BACK_SNAPSHOT ? pge_FindControlSnapshot(window) : nullptr;
    if (snapshot && snapshot->memoryDc)
        return BitBlt(dc, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top,
                      snapshot->memoryDc, 0, 0, SRCCOPY) != 0;
    // FillRect takes a system colour index plus one in place of a brush handle; there is no brush
    // to delete.
    return FillRect(dc, rect, reinterpret_cast<HBRUSH>((ULONG_PTR)(COLOR_BTNFACE + 1))) != 0;
}

} // namespace

// Draws one layer at x, y with its magenta pixels leaving the target as it was. The third blit
// writes into the layer bitmap itself, blackening its magenta pixels, so the same bitmap drawn a
// second time would show black there.
PictureStatus pic_DrawTransparent(HDC dc, HBITMAP layer, INT x, INT y)
{
    BITMAP shape;
    if (!dc || !BitmapSize(layer, &shape))
        return PIC_BAD_ARGUMENT;
    int width = shape.bmWidth, height = shape.bmHeight;
    HDC layerDc = CreateCompatibleDC(dc);
    if (!layerDc)
        return PIC_CALL_FAILED;
    // A bitmap can be selected into one DC at a time; if the layer is still held by another, this
    // yields null and the call fails.
    HGDIOBJ oldLayer = SelectObject(layerDc, layer);
    HBITMAP mask = oldLayer ? MakeMask(dc, layerDc, width, height) : nullptr;
    HDC maskDc = mask ? CreateCompatibleDC(dc) : nullptr;
    bool ok = false;
    if (maskDc) {
        // Take a blue target. Under a red layer pixel the mask is black, so the target becomes
        // black, the layer keeps its red and the OR gives red. Under a magenta pixel the mask is
        // white, so the target stays blue, the layer becomes black and the OR gives blue.
        HGDIOBJ oldMask = SelectObject(maskDc, mask);
        // Target AND mask keeps the target under the key; the layer with its key
        // blackened through the inverted mask is then ORed in.
        ok = BitBlt(dc, x, y, width, height, maskDc, 0, 0, SRCAND) &&
             PatBlt(maskDc, 0, 0, width, height, DSTINVERT) &&
             BitBlt(layerDc, 0, 0, width, height, maskDc, 0, 0, SRCAND) &&
             BitBlt(dc, x, y, width, height, layerDc, 0, 0, SRCPAINT);
        SelectObject(maskDc, oldMask);
        DeleteDC(maskDc);
    }
    if (mask)
        DeleteObject(mask);
    if (oldLayer)
        SelectObject(layerDc, oldLayer);
    DeleteDC(layerDc);
    return ok ? PIC_OK : PIC_CALL_FAILED;
}

PictureStatus pic_ComposeLayers(HMODULE module, HWND window, HDC dc, const RECT *rect, const PictureLayer *layers,
                                HPALETTE palette, BOOL offScreen, BOOL fill, DWORD backgroundKind)
{
    if (!dc || !rect || !layers)
        return PIC_BAD_ARGUMENT;
    HPALETTE oldPalette = nullptr;
    if (palette) {
        // The previous palette is kept so that it can be selected back at the end; the DC belongs
        // to the caller.
        oldPalette = SelectPalette(dc, palette, FALSE);
        if (!oldPalette)
            return PIC_CALL_FAILED;
        RealizePalette(dc);
    }
    HDC target = dc;
    HBITMAP offBitmap = nullptr;
    HGDIOBJ oldBitmap = nullptr;
    HPALETTE oldOffPalette = nullptr;
    PictureStatus status = PIC_OK;
    if (offScreen) {
        target = CreateCompatibleDC(dc);
        // The size is right by bottom, not width by height, so the rectangle's coordinates mean
        // the same pixels in both DCs. The bitmap is made compatible with dc because a fresh
        // memory DC holds a monochrome bitmap and would yield another one.
        offBitmap = target ? CreateCompatibleBitmap(dc, rect->right, rect->bottom) : nullptr;
        oldBitmap = offBitmap ? SelectObject(target, offBitmap) : nullptr;
        if (!oldBitmap)
            status = PIC_CALL_FAILED;
        else if (palette && (oldOffPalette = SelectPalette(target, palette, FALSE)) != nullptr)
            RealizePalette(target);
    }
    if (status == PIC_OK && fill && !FillBackground(module, window, target, rect, backgroundKind))
        status = PIC_CALL_FAILED;
    // In a right-to-left layout x counts from the right edge.
    bool mirrored = GetLayout(dc) != GDI_ERROR && (GetLayout(dc) & LAYOUT_RTL);
    LONG width = rect->right - rect->left;
    for (const PictureLayer *layer = layers; status == PIC_OK && layer->bitmap; layer++) {
        BITMAP shape;
        if (!BitmapSize(layer->bitmap, &shape)) {
            status = PIC_CALL_FAILED;
            break;
        }
        // With a width of 200, a layer 50 wide at x 10 is placed at 200 - 50 - 10 = 140 when
        // mirrored.
        INT x = mirrored ? width - shape.bmWidth - layer->x : layer->x;
        if (offScreen) {
            status = pic_DrawTransparent(target, layer->bitmap, x, layer->y);
        } else {
            HDC source = CreateCompatibleDC(dc);
            HGDIOBJ old = source ? SelectObject(source, layer->bitmap) : nullptr;
            if (!old || !BitBlt(target, x, layer->y, shape.bmWidth, shape.bmHeight, source, 0, 0, SRCCOPY))
                status = PIC_CALL_FAILED;
            if (old)
                SelectObject(source, old);
            if (source)
                DeleteDC(source);
        }
    }
    // The finished picture is copied in one blit and only after success, so a failure leaves no
    // half-drawn picture on dc.
    if (offScreen && status == PIC_OK &&
        !BitBlt(dc, rect->left, rect->top, width, rect->bottom - rect->top, target, rect->left, rect->top, SRCCOPY))
        status = PIC_CALL_FAILED;
    if (offScreen && target) {
        // The old objects go back before the DC is deleted, and the bitmap is deleted last, since
        // GDI won't delete one that is still selected.
        if (oldOffPalette)
            SelectPalette(target, oldOffPalette, FALSE);
        if (oldBitmap)
            SelectObject(target, oldBitmap);
        DeleteDC(target);
    }
    if (offBitmap)
        DeleteObject(offBitmap);
    if (oldPalette)
        SelectPalette(dc, oldPalette, FALSE);
    return status;
}

PictureStatus pic_PaintLayers(HMODULE module, HWND window, const PictureLayer *layers, HPALETTE palette,
                              BOOL offScreen, BOOL fill, DWORD backgroundKind)
{
    if (!window || !layers)
        return PIC_BAD_ARGUMENT;
    RECT client;
    HDC dc = GetClientRect(window, &client) ? GetDC(window) : nullptr;
    if (!dc)
        return PIC_CALL_FAILED;
    PictureStatus status = pic_ComposeLayers(module, window, dc, &client, layers, palette, offScreen, fill,
                                             backgroundKind);
    ReleaseDC(window, dc);
    return status;
}

INT pic_TakeSnapshot(HWND control, INT controlId)
{
    HWND page = control ? GetParent(control) : nullptr;
    SheetState *sheet = page ? pge_GetSheetState(page) : nullptr;
    if (!sheet)
        return 0;
    // The flag is taken from the old snapshot before that is removed; otherwise the one-time
    // request below would be raised again by each new snapshot.
    ControlSnapshot *old = pge_FindControlSnapshot(control);
    bool wasRefreshed = old && old->refreshed;
    pge_RemoveControlSnapshot(sheet, controlId);
    RECT client;
    HDC screen = GetClientRect(control, &client) ? GetDC(control) : nullptr;
    if (!screen)
        return 0;
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(screen, client.right, client.bottom) : nullptr;
    INT taken = 0;
    // The bitmap stays selected, because FillBackground later blits straight from the snapshot's
    // DC.
    if (bitmap && SelectObject(memory, bitmap) &&
        BitBlt(memory, 0, 0, client.right, client.bottom, screen, 0, 0, SRCCOPY)) {
        // The device illustration asks once for its parent's background to be painted under it.
        INT pending = (controlId == 1187 || controlId == 1310) && !wasRefreshed;
        taken = pge_AddControlSnapshot(control, memory, bitmap, pending, 0);
    }
    ReleaseDC(control, screen);
    // A nonzero answer hands DC and bitmap over to the snapshot; after 0 they are still owned here
    // and must be freed, the DC first.
    if (!taken) {
        if (memory)
            DeleteDC(memory);
        if (bitmap)
            DeleteObject(bitmap);
    }
    return taken;
}

INT pic_RefreshPicture(HWND page, INT controlId)
{
    HWND control = page ? GetDlgItem(page, controlId) : nullptr;
    if (!control)
        return PIC_CALL_FAILED;
    ControlSnapshot *snapshot = utl_IsWindowsXpOrLater() ? pge_FindControlSnapshot(control) : nullptr;
    if (snapshot && snapshot->refreshPending) {
        // Clearing the request and marking it as done makes the next call take the plain path, and
        // pic_TakeSnapshot carries the mark on.
        snapshot->refreshPending = 0;
        snapshot->refreshed = 1;
        RECT r;
        GetWindowRect(control, &r);
        // Passing two points converts the whole rectangle from screen to page coordinates, which
        // InvalidateRect on the page expects. The page is invalidated with erasing, so the
        // background under the control is painted anew.
        MapWindowPoints(nullptr, page, reinterpret_cast<POINT *>(&r), 2);
        InvalidateRect(page, &r, TRUE);
    } else {
        // Without a pending request the control repaints itself without erasing, which avoids
        // flicker.
        InvalidateRect(control, nullptr, FALSE);
    }
    return 0;
}
