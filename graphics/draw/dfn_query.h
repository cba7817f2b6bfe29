// The device-font record helpers of the graphics frame over the model
// description's device-font records (record type 11), from which the device
// fonts are built, and the font queries' bodies.
#pragma once

#include "gdv.h"

// 1 with the number of device-font records (counted by loading them by index
// from 1 until the model reports no more) when there is at least one, else 0.
INT dfn_CountDeviceFonts(Pdev *pdev, DWORD *count);
// 1 with a new zero-filled copy (dfn_FreeDeviceFontRecord) of record index's
// bytes and their length; 0 on failure, nothing kept.
INT dfn_LoadDeviceFontRecord(Pdev *pdev, BYTE **copy, DWORD *length, DWORD index);
INT dfn_FreeDeviceFontRecord(BYTE *copy);
// A face entry (FontFaceEntry, draw/dfn.h) of a record on the private heap, or null.
void *dfn_MakeFontFaceEntry(Pdev *pdev, const BYTE *record, DWORD length);
// Walks the records from index 1: every index into all, those offered into
// offered (a record is offered when its name differs from the one before it
// and no installed family bears it); each list has room for the count of
// dfn_CountDeviceFonts and one more, and ends with a 0. 1 when the walk ended
// at the model's end of the list, 0 when a record could not be loaded.
INT dfn_ListDeviceFonts(Pdev *pdev, DWORD *offered, DWORD *offeredCount, DWORD *all, DWORD *allCount);
// As dfn_ListDeviceFonts over an installed-family list given (null: none).
INT dfn_ListDeviceFontsWith(Pdev *pdev, const WCHAR *families, DWORD *offered, DWORD *offeredCount, DWORD *all,
                            DWORD *allCount);

// The font queries' bodies (their entry points add the trace lines).
PIFIMETRICS dfn_QueryFont(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG_PTR *id);
PVOID dfn_QueryFontTree(DHPDEV pdev, ULONG_PTR file, ULONG face, ULONG mode, ULONG_PTR *id);
LONG dfn_QueryFontData(DHPDEV pdev, FONTOBJ *font, ULONG mode, HGLYPH glyph, GLYPHDATA *data, PVOID buffer, ULONG size);
BOOL dfn_QueryAdvanceWidths(DHPDEV pdev, FONTOBJ *font, ULONG mode, HGLYPH *glyphs, PVOID widths, ULONG count);
