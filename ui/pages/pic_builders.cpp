// Pictures of one bitmap: the fixed bitmap of a control row, the model's
// printer picture and the colour-mode picture of the colour settings.
#include "pages/pic.h"

#include "engine/pge.h"
#include "engine/pge_dispatch.h"

namespace {

// The colour key that, with colour matching 2, picks a colour-mode picture of the tables.
const WORD kSettingColourKey = 390;

// One layer at 0, 0 holding the bitmap, or the array freed and the bitmap deleted.
PictureStatus SingleLayer(HBITMAP bitmap, PictureLayer **layers)
{
    // Takes over the bitmap whatever the result: on success the layer array holds it, on failure
    // it is deleted here. Callers must not delete it afterwards.
    PictureLayer *made = pic_NewLayers(2);
    if (!made) {
        DeleteObject(bitmap);
        return PIC_NO_MEMORY;
    }
    made[0] = PictureLayer{bitmap, 0, 0};
    *layers = made;
    return PIC_OK;
}

// Colour-mode pictures by colour setting (rows) and colour key (columns); 0 = none.
struct ColourRow {
    // Zeros only fill up the row; LookUp skips them, so a setting of 0 matches no row.
    INT settings[3];  // colour settings of the row, 0 ends the list
    // Each column belongs to the key at the same position in the key list. The mode 2 list has six
    // keys, so the seventh column of its rows is never reached.
    INT ids[7];
};
const INT kKeysOfMode0[7] = {0, 1, 2, 4, 6, 8, 9};
const ColourRow kMode0Table[] = {
    {{1, 264, 0}, {900, 909, 926, 940, 947, 925, 1015}},
    {{8, 769, 776}, {898, 908, 919, 939, 946, 918, 1014}},
    {{257, 513, 0}, {897, 0, 924, 938, 945, 0, 1013}},
    {{1032, 0, 0}, {899, 910, 948, 941, 933, 920, 0}},
};
const INT kKeysOfMode2[6] = {0, 1, 2, 4, 6, 8};
const ColourRow kMode2Table[] = {
    {{1, 257, 0}, {906, 912, 936, 943, 931, 922, 0}},
    {{8, 769, 0}, {905, 911, 935, 942, 932, 921, 0}},
    {{1032, 0, 0}, {907, 913, 937, 944, 930, 923, 0}},
};

// Finds the row by setting and the column by key. In kMode0Table, setting 8 picks the second row
// and key 2 the third column, which gives 919. An unknown setting, an unknown key and an empty
// cell all give 0.
INT LookUp(const ColourRow *rows, size_t rowCount, const INT *keys, size_t keyCount, INT setting271, INT key)
{
    for (size_t r = 0; r < rowCount; r++)
        for (INT s : rows[r].settings)
            if (s && s == setting271)
                for (size_t k = 0; k < keyCount; k++)
                    if (keys[k] == key)
                        return rows[r].ids[k];
    return 0;
}

} // namespace

PictureStatus pic_BuildRowBitmap(HMODULE module, HWND page, INT controlId, PictureLayer **layers,
                                 HPALETTE *palette)
{
    if (!page || !layers || !palette)
        return PIC_BAD_ARGUMENT;
    *layers = nullptr;
    // The index starts as PGE_NO_PAGE, so a page that leaves the message unanswered ends in
    // PIC_BAD_ARGUMENT instead of a lookup with a random index.
    INT index = PGE_NO_PAGE;
    SendMessageW(page, PGE_MSG_PAGE_INDEX, 0, (LPARAM)&index);
    const ControlRow *row = index == PGE_NO_PAGE ? nullptr : pge_FindRowByControlId(page, index, (DWORD)controlId);
    if (!row || !row->kindData)
        return PIC_BAD_ARGUMENT;
    // For these rows kindData must point to an INT, the resource id of the bitmap.
    INT bitmapId = *static_cast<const INT *>(row->kindData);
    HBITMAP bitmap = nullptr;
    // The palette slot may be filled even when loading fails, so the caller deletes the palette
    // whatever the status.
    PictureStatus status = pic_LoadBitmapResource(module, page, bitmapId, palette, &bitmap);
    return status == PIC_OK ? SingleLayer(bitmap, layers) : status;
}

PictureStatus pic_BuildPrinterPicture(HMODULE module, HWND page, HWND control, const SettingsCopy *settings,
                                      PictureLayer **layers, HPALETTE *palette)
{
    (void)module;
    (void)settings;
    if (!page || !layers || !palette)
        return PIC_BAD_ARGUMENT;
    *layers = nullptr;
    ModelSession *model = pge_GetWindowModelData(page);
    if (!model)
        return PIC_MODEL_FAILED;
    WORD aux1 = 0, aux2 = 0;
    BYTE *dib = ddd_GetPrinterPicture(model->mainFile, model->linkedFile, &aux1, &aux2);
    if (!dib)
        return PIC_MODEL_FAILED;
    HBITMAP bitmap = nullptr;
    // The block's allocated size is the limit the DIB is checked against. The new bitmap has its
    // own pixels, so the DIB can be freed straight afterwards.
    PictureStatus status = pic_ModelDibToBitmap(control, dib, (DWORD)GlobalSize(dib), palette, &bitmap);
    GlobalFree(dib);
    return status == PIC_OK ? SingleLayer(bitmap, layers) : status;
}

// Returns a bitmap resource id, or 0 when the combination has no picture. Mode 1 looks at
// setting271 alone. Modes 0 and 3 share one table and mode 2 has its own, both used only when
// setting293 is 2; its values 1, 3 and 4 give one fixed picture per mode. For example, (0, 264, 4,
// 2) gives 940 and (2, 769, 8, 2) gives 921.
INT pic_ColourModeBitmap(INT setting270, INT setting271, INT setting390, INT setting293)
{
    if (setting270 == 1) {
        switch (setting271) {
        case 1: case 264: return 903;
        case 513: case 257: case 1025: return 901;
        case 769: case 8: case 776: return 902;
        }
        return 0;
    }
    if (setting270 == 0 || setting270 == 3) {
        if (setting293 == 2)
            return LookUp(kMode0Table, 4, kKeysOfMode0, 7, setting271, setting390);
        return setting293 == 1 ? 895 : setting293 == 3 ? 914 : setting293 == 4 ? 916 : 0;
    }
    if (setting270 == 2) {
        if (setting293 == 2)
            return LookUp(kMode2Table, 3, kKeysOfMode2, 6, setting271, setting390);
        return setting293 == 1 ? 896 : setting293 == 3 ? 915 : setting293 == 4 ? 917 : 0;
    }
    return 0;
}

PictureStatus pic_BuildColourModePicture(HMODULE module, HWND control, INT controlId, DocumentSettings *document,
                                         PictureLayer **layers, HPALETTE *palette)
{
    (void)controlId;
    if (!layers || !palette)
        return PIC_BAD_ARGUMENT;
    *layers = nullptr;
    INT mode = 0, colour = 0, key = 0, matching = 0;
    // All four settings must be readable, even those the chosen mode ignores; the first failure
    // ends the chain.
    if (!pic_ReadSetting(ITEM_COLOR_MODE, document, nullptr, &mode) ||
        !pic_ReadSetting(ITEM_COLOR_SETTING, document, nullptr, &colour) ||
        !pic_ReadSetting(kSettingColourKey, document, nullptr, &key) ||
        !pic_ReadSetting(ITEM_COLOR_MATCHING, document, nullptr, &matching))
        return PIC_SETTING_FAILED;
    INT id = pic_ColourModeBitmap(mode, colour, key, matching);
    // A combination without a picture is reported as PIC_CALL_FAILED, so the control stays
    // unpainted.
    if (!id)
        return PIC_CALL_FAILED;
    HBITMAP bitmap = nullptr;
    PictureStatus status = pic_LoadBitmapResource(module, control, id, palette, &bitmap);
    return status == PIC_OK ? SingleLayer(bitmap, layers) : status;
}
