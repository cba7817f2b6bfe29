// Control and test interface of the GDI objects: counts of live icons,
// bitmaps and palettes, for leak checks.
#pragma once

#include "win_base.h"

#include <cstddef>

enum PltGdiKind {
    PLT_GDI_ICON = 1,
    PLT_GDI_BITMAP,
    PLT_GDI_PALETTE,
};

// Number of live objects of a kind (0 = all kinds) that their owner must free;
// shared icons of LoadIconW are not counted.
size_t plt_GdiObjectCount(int kind);
// Kind of a live object (shared icons included), or 0.
int plt_GdiObjectKind(HANDLE object);
// Size and depth of an icon, and its mask and image bits (valid while it lives);
// false for anything that is no icon.
bool plt_GetIconInfo(HICON icon, int *width, int *height, int *bitsPixel, const BYTE **andBits,
                     const BYTE **xorBits);
