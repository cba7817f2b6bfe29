// Test interface of the engine's font objects as a driver's font queries see
// them: a FONTOBJ of a face with its notional-to-device transform, which
// FONTOBJ_pxoGetXform hands out; and the count of desktop contexts still out.
#pragma once

#include "winddi.h"

#include <cstddef>
#include <memory>

struct PltFontObjectFree {
    void operator()(FONTOBJ *font) const;
};
using PltFontObject = std::unique_ptr<FONTOBJ, PltFontObjectFree>;

// A font object of face iFace (flFontType type, iUniq a new number each time)
// whose transform is xform (not owned; null: FONTOBJ_pxoGetXform answers NULL).
PltFontObject plt_MakeFontObject(ULONG face, XFORMOBJ *xform, FLONG type = FO_TYPE_DEVICE);

// Device contexts of GetDC not given back.
size_t plt_OpenWindowDcCount();
