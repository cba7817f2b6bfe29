// The previews, position icons and option pictures still to come: each
// builder answers that it has no picture, each provider no icon.
#include "pages/pic.h"

// Lets the pages call the picture functions and carry on without pictures. A builder that is given
// a layer pointer sets it to null, a value pic_FreeLayers accepts, so the caller doesn't see a
// stale array. Palette arguments are left as they were, so a caller must set its own palette
// handle beforehand.
PictureStatus pic_ComposeLayoutPreview(HMODULE, HMODULE, HWND, INT, DocumentSettings *, PictureLayer **layers,
                                       HPALETTE *)
{
    if (layers)
        *layers = nullptr;
    return PIC_NO_RESOURCE;
}

INT pic_CollectLayoutState(DocumentSettings *, HWND, LayoutState *)
{
    // Nonzero means that the state was not filled; the caller's structure is left unwritten.
    return 2;
}

PictureStatus pic_ComposeFeedPreview(HMODULE, HWND, DocumentSettings *, DeviceSettings *, PictureLayer **layers,
                                     HPALETTE *)
{
    if (layers)
        *layers = nullptr;
    return PIC_NO_RESOURCE;
}

PictureStatus pic_DrawColorSample(HMODULE, HWND, HWND, INT, DocumentSettings *, PictureLayer **layers, HPALETTE *)
{
    if (layers)
        *layers = nullptr;
    return PIC_NO_RESOURCE;
}

PictureStatus pic_LoadColorSample(HMODULE, HWND)
{
    return PIC_NO_RESOURCE;
}

// pic_LoadColorSample loads nothing, so there is nothing to release.
void pic_FreeColorSample(HWND) {}

PictureStatus pic_SetPositionIcons(HMODULE, HWND, DocumentSettings *, INT)
{
    return PIC_NO_RESOURCE;
}

// The shared parameter list lets the functions stand as icon providers in a ListSpec.
#define PIC_NO_ICON_PROVIDER(name)                                                    \
    INT name(DWORD, const OptionEntry *, DocumentSettings *, DeviceSettings *)        \
    {                                                                                 \
        return 0;                                                                     \
    }
PIC_NO_ICON_PROVIDER(pic_DuplexIcon)
PIC_NO_ICON_PROVIDER(pic_PagesPerSheetIcon)
PIC_NO_ICON_PROVIDER(pic_PageOrderIcon)
PIC_NO_ICON_PROVIDER(pic_ColourModeIcon)
PIC_NO_ICON_PROVIDER(pic_PosterIcon)
PIC_NO_ICON_PROVIDER(pic_Setting291Icon)
PIC_NO_ICON_PROVIDER(pic_StapleIcon)
PIC_NO_ICON_PROVIDER(pic_PunchIcon)
PIC_NO_ICON_PROVIDER(pic_Setting448Icon)
