// The job's colour context: the setup flags read from the colour settings, the
// adjustments, grey gains and profiles they ask for, the warning about a
// profile that cannot be used, and the teardown. Profile paths are read within
// their item's size and used only when they convert to the ANSI code page whole
// and exactly, so another file is never opened in their place.
#include "clr.h"

#include "dmv.h"
#include "itm_ids.h"
#include "trc.h"

#include <cstring>
#include <initializer_list>

namespace {

// Settings of the setup that have no name of their own elsewhere.
constexpr WORD kTextBrightness = ITEM_BRIGHTNESS + 1;  // 275; 276 graphics, 277 images
constexpr WORD kTextSaturation = ITEM_SATURATION + 1;  // 279
constexpr WORD kTextContrast = ITEM_CONTRAST + 1;      // 283
constexpr WORD kTextGrayTreatment = 1326;
constexpr WORD kGraphicsGrayTreatment = 1327;
constexpr WORD kImageProfileSame = 1305;

const INT kKelvin[3] = {5000, 6500, 9300};
const INT kGammaCode[5] = {10, 14, 18, 22, 26};

// An item's available value widened to 32 bits; false when it cannot be read.
bool Read(WORD item, DocumentSettings *document, DeviceSettings *device, INT *out)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value = {};
    if (dmv_GetAvailableValue(item, document, device, &type, &size, &value) != 0)
        return false;
    *out = itm_GetIntFromValue(type, value.bytes);
    return true;
}

INT ReadOr0(WORD item, DocumentSettings *document, DeviceSettings *device)
{
    INT v = 0;
    return Read(item, document, device, &v) ? v : 0;
}

// The profile path of an item: its text within the item's size (UTF-16, with
// the NUL), or false when it cannot be read or holds no NUL.
bool PathText(WORD item, DocumentSettings *document, DeviceSettings *device, LPCWSTR *text, DWORD *chars)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value = {};
    // Read within the item's size, and only while the colour mode makes it available.
    if (dmv_GetItemAvailability(item, document, device) != DMV_AVAILABLE ||
        itm_GetValue(item, document, device, &type, &size, &value) != ITM_STATUS_OK || type != ITEM_TYPE_STRING ||
        !value.pointer)
        return false;
    LPCWSTR w = static_cast<LPCWSTR>(value.pointer);
    // The text ends inside the item's field, whatever size the library answers.
    WORD kind = 0;
    const ItemMapEntry *entry = itm_FindEntry(item, &kind);
    DWORD field = entry ? itm_EntryFieldSize(entry) : 0;
    DWORD limit = (size < field ? size : field) / sizeof(WCHAR);
    *text = w;
    *chars = limit;
    for (DWORD i = 0; i < limit; ++i) {
        if (w[i] == 0) {
            *chars = i;
            return true;
        }
    }
    // A text that fills its field without ending is no path to open.
    return false;
}

// A path is given when the field's text is not empty (ended or not: one that
// does not end fails when it is loaded, so the user is warned).
bool HasPath(WORD item, DocumentSettings *document, DeviceSettings *device)
{
    LPCWSTR text = nullptr;
    DWORD chars = 0;
    return PathText(item, document, device, &text, &chars) ? chars > 0 : (text && chars > 0 && text[0] != 0);
}

// Copies the path (for the warning) into failedPath.
void KeepPath(LPCWSTR text, DWORD chars, LPWSTR failedPath, DWORD capacity)
{
    if (!failedPath || capacity == 0)
        return;
    DWORD n = 0;
    for (; text && n < chars && n + 1 < capacity; ++n)
        failedPath[n] = text[n];
    failedPath[n] = 0;
}

// Loads the profile of a path item into the transform; ICC_OK or a failure
// (a path that does not convert whole and exactly to ANSI fails too).
INT LoadPathProfile(WORD item, DocumentSettings *document, DeviceSettings *device, IccTransform *transform,
                    LPWSTR failedPath, DWORD capacity)
{
    LPCWSTR text = nullptr;
    DWORD chars = 0;
    if (!PathText(item, document, device, &text, &chars) || chars == 0) {
        KeepPath(text, chars, failedPath, capacity);
        return TRC_ERROR(ICC_CANNOT_OPEN);
    }
    KeepPath(text, chars, failedPath, capacity);
    char ansi[CLR_PROFILE_PATH_BYTES];
    BOOL usedDefault = FALSE;
    int n = WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, text, static_cast<int>(chars) + 1, ansi,
                                static_cast<int>(sizeof(ansi)), nullptr, &usedDefault);
    if (n <= 0 || usedDefault)
        return TRC_ERROR(ICC_CANNOT_OPEN);
    return icc_LoadProfile(transform, ansi);
}

// Builds one adjustment into storage; its pointer or null when it fails.
ColorAdjust *Adjust(ColorAdjust *storage, INT brightness, INT saturation, INT contrast)
{
    if (utl_BuildColorAdjust(storage, static_cast<SHORT>(brightness), static_cast<SHORT>(saturation),
                             static_cast<SHORT>(contrast)) != 0)
        return nullptr;
    return storage;
}

GrayGainOffset *Gain(GrayGainOffset *storage, INT brightness, INT contrast)
{
    return icc_SetContrastBrightness(storage, brightness, contrast) == 0 ? storage : nullptr;
}

// The setup flags of the settings; 0 when a deciding setting cannot be read.
WORD SetupFlags(DocumentSettings *document, DeviceSettings *device)
{
    INT colourMode, adjustMode, classes, matching, textGray, graphicsGray, engine;
    if (!Read(ITEM_COLOR_MODE, document, device, &colourMode) ||
        !Read(ITEM_IMAGE_ADJUST_DETAILED, document, device, &adjustMode) ||
        !Read(ITEM_IMAGE_ADJUST_MASK, document, device, &classes) ||
        !Read(ITEM_COLOR_PROFILE_KIND, document, device, &matching) ||
        !Read(kTextGrayTreatment, document, device, &textGray) ||
        !Read(kGraphicsGrayTreatment, document, device, &graphicsGray) ||
        !Read(ITEM_COLOR_ENGINE_MODE, document, device, &engine))
        return 0;
    auto any = [&](WORD brightness, WORD saturation, WORD contrast) {
        return ReadOr0(brightness, document, device) != 0 || ReadOr0(saturation, document, device) != 0 ||
               ReadOr0(contrast, document, device) != 0;
    };
    WORD flags = 0;
    bool colour = colourMode != 1;
    if (adjustMode == 1) {
        if ((classes & 1) && any(kTextBrightness, kTextSaturation, kTextContrast)) {
            flags |= CLR_SETUP_TEXT_ADJUST;
            if (colour && textGray == 1)
                flags |= CLR_SETUP_TEXT_GAIN;
        }
        if ((classes & 2) && any(kTextBrightness + 1, kTextSaturation + 1, kTextContrast + 1)) {
            flags |= CLR_SETUP_GRAPHICS_ADJUST;
            if (colour && graphicsGray == 1)
                flags |= CLR_SETUP_GRAPHICS_GAIN;
        }
        if ((classes & 4) && any(kTextBrightness + 2, kTextSaturation + 2, kTextContrast + 2))
            flags |= CLR_SETUP_IMAGE_ADJUST;
    } else if ((classes & 7) && any(ITEM_BRIGHTNESS, ITEM_SATURATION, ITEM_CONTRAST)) {
        flags |= CLR_SETUP_ALL_ADJUST;
        if (colour && (textGray == 1 || graphicsGray == 1))
            flags |= CLR_SETUP_ALL_GAIN;
    }
    INT white = 0, gamma = 0;
    if (matching == 1 && Read(ITEM_WHITE_POINT, document, device, &white) &&
        Read(ITEM_GAMMA, document, device, &gamma) && white < 6 && gamma < 10)
        flags |= CLR_SETUP_MONITOR;
    if (matching == 2) {
        bool graphicsPath = HasPath(ITEM_PROFILE_PATH, document, device);
        if (ReadOr0(ITEM_PROFILE_ON, document, device) == 1 && graphicsPath)
            flags |= CLR_SETUP_GRAPHICS_PROFILE;
        INT same = ReadOr0(kImageProfileSame, document, device);
        if (ReadOr0(ITEM_IMAGE_PROFILE_ON, document, device) == 1 &&
            ((same == 1 && graphicsPath) || (same == 0 && HasPath(ITEM_IMAGE_PROFILE_PATH, document, device))))
            flags |= CLR_SETUP_IMAGE_PROFILE;
    }
    if (engine != 0)
        flags |= CLR_SETUP_ENGINE;
    return flags;
}

// Japanese fallback texts of the warning: the message and the caption.
const WCHAR kWarningText[] = TEXT("ICCプロファイルが使用できません。\n色補正を実施せず印刷処理を続行します。");
const WCHAR kWarningCaption[] = TEXT("警告");

}  // namespace

INT clr_LoadProfiles(ColourContext *context, DocumentSettings *document, DeviceSettings *device, HANDLE printer,
                     LPWSTR failedPath, DWORD chars)
{
    if (!context)
        return CLR_BAD_ARGUMENT;
    WORD flags = context->setupFlags;
    ColourContext *c = context;
    if (flags & CLR_SETUP_TEXT_ADJUST)
        c->textAdjust = Adjust(&c->adjustStorage[0], ReadOr0(kTextBrightness, document, device),
                               ReadOr0(kTextSaturation, document, device), ReadOr0(kTextContrast, document, device));
    if (flags & CLR_SETUP_TEXT_GAIN)
        c->textGain = Gain(&c->gainStorage[0], ReadOr0(kTextBrightness, document, device),
                           ReadOr0(kTextContrast, document, device));
    if (flags & CLR_SETUP_GRAPHICS_ADJUST)
        c->graphicsAdjust =
            Adjust(&c->adjustStorage[1], ReadOr0(kTextBrightness + 1, document, device),
                   ReadOr0(kTextSaturation + 1, document, device), ReadOr0(kTextContrast + 1, document, device));
    if (flags & CLR_SETUP_GRAPHICS_GAIN)
        c->graphicsGain = Gain(&c->gainStorage[1], ReadOr0(kTextBrightness + 1, document, device),
                               ReadOr0(kTextContrast + 1, document, device));
    if (flags & CLR_SETUP_IMAGE_ADJUST)
        c->imageAdjust =
            Adjust(&c->adjustStorage[2], ReadOr0(kTextBrightness + 2, document, device),
                   ReadOr0(kTextSaturation + 2, document, device), ReadOr0(kTextContrast + 2, document, device));
    if (flags & CLR_SETUP_ALL_ADJUST) {
        ColorAdjust *all = Adjust(&c->adjustStorage[0], ReadOr0(ITEM_BRIGHTNESS, document, device),
                                  ReadOr0(ITEM_SATURATION, document, device), ReadOr0(ITEM_CONTRAST, document, device));
        c->textAdjust = c->graphicsAdjust = c->imageAdjust = all;
    }
    if (flags & CLR_SETUP_ALL_GAIN) {
        GrayGainOffset *all = Gain(&c->gainStorage[0], ReadOr0(ITEM_BRIGHTNESS, document, device),
                                   ReadOr0(ITEM_CONTRAST, document, device));
        c->textGain = c->graphicsGain = all;
    }
    if (flags & CLR_SETUP_MONITOR) {
        // Indices past the tables select no monitor profile, without a word.
        INT white = ReadOr0(ITEM_WHITE_POINT, document, device), gamma = ReadOr0(ITEM_GAMMA, document, device);
        if (white >= 0 && white < 3 && gamma >= 0 && gamma < 5 &&
            icc_UseMonitorProfile(&c->transform1, kKelvin[white], kGammaCode[gamma]) == ICC_OK)
            c->monitor = &c->transform1;
    }
    INT result = 0;
    if (flags & CLR_SETUP_GRAPHICS_PROFILE) {
        if (LoadPathProfile(ITEM_PROFILE_PATH, document, device, &c->transform1, failedPath, chars) == ICC_OK)
            c->graphicsProfile = &c->transform1;
        else
            result = CLR_GRAPHICS_PROFILE_FAILED;
    }
    if (flags & CLR_SETUP_IMAGE_PROFILE) {
        if (result != 0) {
            // The image profile is not tried once the graphics profile failed; the user hears of that one.
            trc_Printf(TEXT("clr_LoadProfiles: the image profile is skipped after the graphics profile failed"));
        } else if (ReadOr0(kImageProfileSame, document, device) == 1) {
            if (c->graphicsProfile)
                c->imageProfile = c->graphicsProfile;
            else if (LoadPathProfile(ITEM_PROFILE_PATH, document, device, &c->transform1, failedPath, chars) == ICC_OK)
                c->imageProfile = &c->transform1;
            else
                result = CLR_IMAGE_PROFILE_FAILED;
        } else if (LoadPathProfile(ITEM_IMAGE_PROFILE_PATH, document, device, &c->transform2, failedPath, chars) ==
                   ICC_OK) {
            c->imageProfile = &c->transform2;
        } else {
            result = CLR_IMAGE_PROFILE_FAILED;
        }
    }
    // A missing engine is no error: images then go through the image chain alone.
    if ((flags & CLR_SETUP_ENGINE) && c->engineHandle == 0)
        clr_BindEngine(c, printer);
    return result;
}

INT clr_ShowProfileWarning(INT code, LPCWSTR path, HMODULE resources)
{
    WCHAR format[512];
    WCHAR text[1024];
    LPCWSTR message = kWarningText;
    if (path && path[0] && resources && LoadStringW(resources, 1, format, 512) > 0) {
        utl_FormatNumberedV(text, 1024, format, path);
        message = text;
    }
    UINT style = MB_OKCANCEL | MB_ICONINFORMATION;
    WCHAR language[16];
    if (resources && LoadStringW(resources, 17, language, 16) > 0 &&
        (!lstrcmpW(language, TEXT("1037")) || !lstrcmpW(language, TEXT("1025"))))
        style |= MB_RIGHT | MB_RTLREADING;
    int answer = MessageBoxW(GetActiveWindow(), message, kWarningCaption, style);
    return answer == IDOK ? 0 : code;
}

INT clr_FreeColourContext(ColourContext **slot)
{
    if (!slot)
        return -1;
    ColourContext *c = *slot;
    if (!c)
        return 0;
    // Pointers that share a record are cleared first, so each record is released once.
    if (c->imageProfile == c->graphicsProfile)
        c->imageProfile = nullptr;
    if (c->graphicsProfile == c->monitor)
        c->graphicsProfile = nullptr;
    if (c->imageProfile == c->monitor)
        c->imageProfile = nullptr;
    for (IccTransform *t : {c->monitor, c->graphicsProfile, c->imageProfile}) {
        if (t)
            icc_ResetTransform(t);
    }
    // Storage that was filled but never pointed at (a failed load) holds no table either way.
    icc_ResetTransform(&c->transform1);
    icc_ResetTransform(&c->transform2);
    clr_ReleaseEngine(c);
    icc_Free(c);
    *slot = nullptr;
    return 0;
}

INT clr_SetupColour(ColourContext **slot, DocumentSettings *document, DeviceSettings *device, HMODULE resources,
                    HANDLE printer)
{
    if (!slot || !document)
        return TRC_ERROR(CLR_BAD_ARGUMENT);
    *slot = nullptr;
    ColourContext *c = static_cast<ColourContext *>(icc_Alloc(sizeof(ColourContext)));
    if (!c)
        return TRC_ERROR(CLR_NO_MEMORY);
    c->transform1.mode = ICC_MODE_NONE;
    c->transform2.mode = ICC_MODE_NONE;
    c->setupFlags = SetupFlags(document, device);
    c->engineMode = static_cast<BYTE>(ReadOr0(ITEM_COLOR_ENGINE_MODE, document, device));
    WCHAR failed[CLR_PROFILE_PATH_BYTES];
    failed[0] = 0;
    INT result = clr_LoadProfiles(c, document, device, printer, failed, CLR_PROFILE_PATH_BYTES);
    if (result == CLR_GRAPHICS_PROFILE_FAILED || result == CLR_IMAGE_PROFILE_FAILED)
        result = clr_ShowProfileWarning(result, failed, resources);
    if (result != 0) {
        clr_FreeColourContext(&c);
        return result;
    }
    *slot = c;
    return 0;
}
