// The bodies of the graphics entry points; gdv_entry.cpp wraps each in its
// trace lines and exports it under its Windows name.
#pragma once

#include "gdv.h"

// On success the locks and the glyph-set cache stay made until gdv_DisableDriver; on failure
// neither is left behind.
BOOL gdv_EnableDriver(ULONG engineVersion, ULONG cj, DRVENABLEDATA *data);
void gdv_DisableDriver();
// The needed size is stored before the buffer is checked, so a caller can ask with a null buffer
// first and call again with enough room.
BOOL gdv_QueryDriverInfo(DWORD mode, PVOID buffer, DWORD cb, PDWORD needed);

DHPDEV gdv_EnablePdev(DEVMODEW *devmode, LPWSTR logAddress, ULONG patternCount, HSURF *patterns, ULONG capsBytes,
                      ULONG *caps, ULONG devInfoBytes, DEVINFO *devInfo, HDEV hdev, LPWSTR deviceName,
                      HANDLE printer);
void gdv_CompletePdev(DHPDEV pdev, HDEV hdev);
// A document may continue on the new record: with PDEV_AFTER_RESET set there, gdv_StartDoc answers
// TRUE without starting a second job.
BOOL gdv_ResetPdev(DHPDEV oldPdev, DHPDEV newPdev);
void gdv_DisablePdev(DHPDEV pdev);
HSURF gdv_EnableSurface(DHPDEV pdev);
void gdv_DisableSurface(DHPDEV pdev);

// A failed start sets PDEV_JOB_FAILED, after which gdv_StartPage refuses pages on this record.
BOOL gdv_StartDoc(SURFOBJ *so, LPWSTR docName, DWORD jobId);
// Calling it again while a page is open answers TRUE and changes nothing.
BOOL gdv_StartPage(SURFOBJ *so);
// The page counts as closed even when flushing the images or sending fails.
BOOL gdv_SendPage(SURFOBJ *so);
// job_End runs only if a page was started; the session and job records are released either way
// unless the document is aborted.
BOOL gdv_EndDoc(SURFOBJ *so, FLONG flags);
// The standard and private escapes (gdv_escape.cpp).
ULONG gdv_Escape(SURFOBJ *so, ULONG escape, ULONG cjIn, PVOID in, ULONG cjOut, PVOID out);

BOOL gdv_CopyBits(SURFOBJ *target, SURFOBJ *source, CLIPOBJ *clip, XLATEOBJ *xlate, RECTL *targetRect,
                  POINTL *sourcePoint);
BOOL gdv_StretchBlt(SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip, XLATEOBJ *xlate,
                    COLORADJUSTMENT *adjust, POINTL *halftoneOrigin, RECTL *targetRect, RECTL *sourceRect,
                    POINTL *maskPoint, ULONG mode);
BOOL gdv_BitBlt(SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip, XLATEOBJ *xlate, RECTL *targetRect,
                POINTL *sourcePoint, POINTL *maskPoint, BRUSHOBJ *brush, POINTL *brushOrigin, ROP4 rop4);
BOOL gdv_StretchBltRop(SURFOBJ *target, SURFOBJ *source, SURFOBJ *mask, CLIPOBJ *clip, XLATEOBJ *xlate,
                       COLORADJUSTMENT *adjust, POINTL *halftoneOrigin, RECTL *targetRect, RECTL *sourceRect,
                       POINTL *maskPoint, ULONG mode, BRUSHOBJ *brush, DWORD rop4);
BOOL gdv_StrokePath(SURFOBJ *so, PATHOBJ *path, CLIPOBJ *clip, XFORMOBJ *xform, BRUSHOBJ *brush,
                    POINTL *brushOrigin, LINEATTRS *line, MIX mix);
BOOL gdv_FillPath(SURFOBJ *so, PATHOBJ *path, CLIPOBJ *clip, BRUSHOBJ *brush, POINTL *brushOrigin, MIX mix,
                  FLONG options);
BOOL gdv_StrokeAndFillPath(SURFOBJ *so, PATHOBJ *path, CLIPOBJ *clip, XFORMOBJ *xform, BRUSHOBJ *stroke,
                           LINEATTRS *line, BRUSHOBJ *fill, POINTL *brushOrigin, MIX mixFill, FLONG options);
