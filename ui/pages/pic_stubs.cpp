// The picture controls' parts still to come: the row handler runs only the
// kind's default, the builders answer that they have no picture.
#include "pages/pic.h"

#include "engine/pge.h"

// Fixed answers stand in for the picture code, and only this handler passes work on. No function
// here writes through an output pointer or creates an object, so callers keep whatever values they
// set beforehand. In the colour sample, the null from pic_FindBitmapResource makes
// pic_LoadColorSample return PIC_NO_RESOURCE with sheet->colorSample left null, and
// pic_DrawColorSample then stops with the same status before it asks for a palette, bitmap or
// layers.
INT_PTR pic_PictureItemHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData)
{
    RowHandler fallback = pge_GetDefaultHandler(context);
    return fallback ? fallback(context, message, wParam, lParam, row, kindData) : 0;
}

const char *pic_StatusName(PictureStatus) { return "picture status"; }
// pic_DrawColorSample takes null as out of memory: it deletes its bitmap and palette and returns
// PIC_NO_MEMORY.
PictureLayer *pic_NewLayers(INT) { return nullptr; }
PictureStatus pic_StartLayers(LayerList *) { return PIC_NO_MEMORY; }
PictureStatus pic_AppendLayer(LayerList *, HBITMAP, INT, INT) { return PIC_NO_MEMORY; }
INT pic_FreeLayers(PictureLayer *) { return 1; }
// Resource and size stay unwritten; pic_LoadColorSample presets them to null and 0 and tests the
// pointer before it checks the DIB.
const BYTE *pic_FindBitmapResource(HMODULE, INT, HGLOBAL *, DWORD *) { return nullptr; }
// Must accept null, since pic_LoadColorSample passes its handle here even when no resource was
// found.
void pic_FreeResource(HGLOBAL) {}
HPALETTE pic_CreateDibPalette(const BITMAPINFO *) { return nullptr; }
// The palette argument goes in and out: after a null bitmap, pic_DrawColorSample deletes whatever
// non-null palette it still holds.
HBITMAP pic_DibToBitmap(HWND, const BITMAPINFO *, const BYTE *, DWORD, HPALETTE *) { return nullptr; }
PictureStatus pic_ModelDibToBitmap(HWND, const BYTE *, DWORD, HPALETTE *, HBITMAP *) { return PIC_CALL_FAILED; }
PictureStatus pic_LoadBitmapResource(HMODULE, HWND, INT, HPALETTE *, HBITMAP *) { return PIC_NO_RESOURCE; }
PictureStatus pic_ComposeLayers(HMODULE, HWND, HDC, const RECT *, const PictureLayer *, HPALETTE, BOOL, BOOL, DWORD)
{
    return PIC_CALL_FAILED;
}
PictureStatus pic_PaintLayers(HMODULE, HWND, const PictureLayer *, HPALETTE, BOOL, BOOL, DWORD)
{
    return PIC_CALL_FAILED;
}
PictureStatus pic_DrawTransparent(HDC, HBITMAP, INT, INT) { return PIC_CALL_FAILED; }
INT pic_TakeSnapshot(HWND, INT) { return 0; }
INT pic_RefreshPicture(HWND, INT) { return PIC_CALL_FAILED; }
LRESULT CALLBACK pic_PictureWndProc(HWND, UINT, WPARAM, LPARAM) { return 0; }
INT pic_IsPictureControl(INT) { return 0; }
PictureStatus pic_BuildPicture(HMODULE, HWND, HWND, INT, const SettingsCopy *, PictureLayer **, HPALETTE *)
{
    return PIC_BAD_ARGUMENT;
}
PictureStatus pic_BuildRowBitmap(HMODULE, HWND, INT, PictureLayer **, HPALETTE *) { return PIC_NO_RESOURCE; }
PictureStatus pic_BuildPrinterPicture(HMODULE, HWND, HWND, const SettingsCopy *, PictureLayer **, HPALETTE *)
{
    return PIC_NO_RESOURCE;
}
INT pic_ColourModeBitmap(INT, INT, INT, INT) { return 0; }
PictureStatus pic_BuildColourModePicture(HMODULE, HWND, INT, DocumentSettings *, PictureLayer **, HPALETTE *)
{
    return PIC_NO_RESOURCE;
}
INT pic_ConditionCounts(INT, WORD, DWORD) { return 0; }
// The 0 comes without a status, so a caller that reads the status must set it first.
INT pic_TestIllustrationCondition(const ChainedCondition *, DocumentSettings *, DeviceSettings *, PictureStatus *)
{
    return 0;
}
INT pic_WalkIllustrationConditions(const ChainedList *, INT, DWORD, DocumentSettings *, DeviceSettings *,
                                   PictureStatus *)
{
    return 0;
}
// The layer and palette pointers are left as they were, whereas pic_DrawColorSample clears its
// layer pointer before it can fail.
PictureStatus pic_DrawDeviceIllustration(HWND, HWND, INT, DocumentSettings *, DeviceSettings *, PictureLayer **,
                                         HPALETTE *)
{
    return PIC_NO_RESOURCE;
}
