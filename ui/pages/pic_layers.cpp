// Layer arrays of the pictures: zero-filled global blocks ended by a layer
// without a bitmap, grown by five when an append would leave no room for the
// terminator, freed with every bitmap they hold.
#include "pages/pic.h"

#include <cstring>

// Builds, grows and releases the arrays that carry a picture's bitmaps, and adds two helpers, a
// text for a status and an integer read of one setting. A LayerList is started first and then
// appended to; its bare array can be handed on without a count, because pic_FreeLayers walks it to
// the terminator. A bitmap belongs to the array once its append has succeeded.
const char *pic_StatusName(PictureStatus status)
{
    static const char *const kNames[] = {"done", "bad argument", "out of memory", "reading a setting failed",
                                         "reading the model description failed", "a resource is missing",
                                         "a window or drawing call failed"};
    return status < sizeof kNames / sizeof kNames[0] ? kNames[status] : "unknown picture status";
}

PictureLayer *pic_NewLayers(INT room)
{
    if (room < 1)
        return nullptr;
    // GPTR zeroes the block, so unused slots have a null bitmap and the terminator exists without
    // being written.
    return static_cast<PictureLayer *>(GlobalAlloc(GPTR, sizeof(PictureLayer) * (SIZE_T)room));
}

PictureStatus pic_StartLayers(LayerList *list)
{
    if (!list)
        return PIC_BAD_ARGUMENT;
    list->count = 0;
    list->capacity = PIC_LAYER_ROOM;
    list->layers = pic_NewLayers(PIC_LAYER_ROOM);
    return list->layers ? PIC_OK : PIC_NO_MEMORY;
}

PictureStatus pic_AppendLayer(LayerList *list, HBITMAP bitmap, INT x, INT y)
{
    if (!list || !list->layers || !bitmap)
        return PIC_BAD_ARGUMENT;
    // With a capacity of 10, an append at count 9 grows the array first, so a zeroed slot stays
    // behind the new layer.
    if (list->count >= list->capacity - 1) {
        PictureLayer *grown = pic_NewLayers(list->capacity + PIC_LAYER_GROWTH);
        // On failure the list is unchanged and the bitmap still belongs to the caller.
        if (!grown)
            return PIC_NO_MEMORY;
        memcpy(grown, list->layers, sizeof(PictureLayer) * (size_t)list->count);
        // The block goes without its bitmaps, whose handles now live in the copy.
        GlobalFree(list->layers);
        list->layers = grown;
        list->capacity += PIC_LAYER_GROWTH;
    }
    list->layers[list->count++] = PictureLayer{bitmap, x, y};
    return PIC_OK;
}

INT pic_FreeLayers(PictureLayer *layers)
{
    if (!layers)
        return 1;
    for (PictureLayer *layer = layers; layer->bitmap; layer++)
        DeleteObject(layer->bitmap);
    GlobalFree(layers);
    return 0;
}

INT pic_ReadSetting(WORD item, DocumentSettings *document, DeviceSettings *device, INT *value)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot slot{};
    // A failed read leaves *value untouched.
    if (!value || itm_GetValue(item, document, device, &type, &size, &slot) != ITM_STATUS_OK)
        return 0;
    *value = itm_ReadIntValue(type, &slot);
    return 1;
}
