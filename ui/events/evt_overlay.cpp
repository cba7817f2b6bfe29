// The print-time overlays at the end of a page or document: the stamp text
// and the header and footer texts, drawn with ordinary GDI calls on the
// printer context between the graphics module's begin and end escapes, each
// instance announced by its placement.
#include "evt_docevent.h"

#include "trc.h"
#include "utl.h"
#include "utl_stamp.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

namespace {

const UINT kStringPageSuffix = 5145;
const INT kPageSuffixChars = 20;
// tan 15 degrees: how far an italic font leans out per unit of height.
const float kItalicSlant = 0.2679492f;
const LONG kBoldWeight = 700;
// The frame kinds of setting 302.
const WORD kFrameNone = 0;
const WORD kFrameRectangle = 1;
const WORD kFrameCircle = 2;
// The header and footer items in the order of the job information's alignment words.
enum { kItemUser, kItemOwner, kItemDocument, kItemPage, kItemDate, kItemTime, kItemCount };
const SHORT kItemOff = PESC_POSITION_OFF;
const WCHAR kJoin[] = TEXT(" : ");
// The joined header text: every item at one alignment with its separators.
const size_t kJoinedUnits = 512;
// The last placement utl_MapStampPoint can address.
const DWORD kLastPlacement = 0xFFFF;

int Send(HDC dc, DWORD code, const void *in, size_t inSize, void *out, size_t outSize)
{
    return ExtEscape(dc, static_cast<int>(code), static_cast<int>(inSize), static_cast<LPCSTR>(in),
                     static_cast<int>(outSize), static_cast<LPSTR>(out));
}

// A begin (1) or end (0) escape of an overlay drawing; true when answered above 0.
bool SendDrawingState(HDC dc, DWORD code, DWORD state)
{
    DWORD reply = 0;
    return Send(dc, code, &state, sizeof state, &reply, sizeof reply) > 0;
}

// A LOGFONTW setting into font; false (font zeroed) when it cannot be read.
bool ReadFont(DocumentSettings *doc, WORD item, LOGFONTW *font)
{
    *font = LOGFONTW{};
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value{};
    if (itm_GetValue(item, doc, nullptr, &type, &size, &value) != ITM_STATUS_OK || type != ITEM_TYPE_LOGFONT ||
        !value.pointer || size < sizeof(LOGFONTW))
        return false;
    *font = *static_cast<const LOGFONTW *>(value.pointer);
    return true;
}

// Copies a reply's text field (units with its terminator) and ends the copy
// within the field, whatever the reply holds.
void CopyField(WCHAR *out, size_t outUnits, const void *field, size_t units)
{
    const WCHAR *text = static_cast<const WCHAR *>(field);
    size_t n = 0;
    while (n + 1 < units && n + 1 < outUnits && text[n])
        ++n;
    memcpy(out, text, n * sizeof(WCHAR));
    out[n] = 0;
}

size_t Length(const WCHAR *text)
{
    size_t n = 0;
    while (text[n])
        ++n;
    return n;
}

// Appends text to out (capacity units), cut at the capacity.
void Append(WCHAR *out, size_t units, const WCHAR *text)
{
    size_t n = Length(out);
    while (*text && n + 1 < units)
        out[n++] = *text++;
    out[n] = 0;
}

// The page number in decimal followed by the suffix.
void FormatPageNumber(WORD number, const WCHAR *suffix, WCHAR *out, size_t units)
{
    WCHAR digits[8];
    int n = 0;
    do {
        digits[n++] = static_cast<WCHAR>(TEXT('0') + number % 10);
        number = static_cast<WORD>(number / 10);
    } while (number);
    size_t k = 0;
    while (n > 0 && k + 1 < units)
        out[k++] = digits[--n];
    out[k] = 0;
    Append(out, units, suffix);
}

// The text of one header item as the job information holds it.
void ItemText(const JobInfo &info, int item, const WCHAR *suffix, WCHAR *out, size_t units)
{
    switch (item) {
    case kItemUser: CopyField(out, units, info.userText, PESC_JOBINFO_USER_UNITS); break;
    case kItemOwner: CopyField(out, units, info.ownerText, PESC_JOBINFO_OWNER_UNITS); break;
    case kItemDocument: CopyField(out, units, info.documentName, EVT_DOCUMENT_NAME_UNITS); break;
    case kItemPage: FormatPageNumber(info.pageNumber, suffix, out, units); break;
    case kItemDate: CopyField(out, units, info.dateBlock, PESC_JOBINFO_DATE_UNITS); break;
    default: CopyField(out, units, info.timeBlock, PESC_JOBINFO_TIME_UNITS); break;
    }
}

// The GDI objects of one drawing, freed and the device context restored on
// every way out.
struct DrawingContext {
    HDC dc;
    int saved;
    HFONT font = nullptr;
    HPEN pen = nullptr;
    HGDIOBJ brush = nullptr;  // a stock brush, not deleted
    HGDIOBJ oldFont = nullptr, oldPen = nullptr, oldBrush = nullptr;
    explicit DrawingContext(HDC d) : dc(d), saved(SaveDC(d)) {}
    ~DrawingContext()
    {
        if (oldFont)
            SelectObject(dc, oldFont);
        if (oldPen)
            SelectObject(dc, oldPen);
        if (oldBrush)
            SelectObject(dc, oldBrush);
        if (font)
            DeleteObject(font);
        if (pen)
            DeleteObject(pen);
        if (saved)
            RestoreDC(dc, saved);
    }
};

bool FinitePositive(float v)
{
    return std::isfinite(v) && v > 0.0f;
}

LONG Round(float v)
{
    return static_cast<LONG>(std::lround(v));
}

} // namespace

// The outline of one instance's frame.
INT evt_FrameOutline(const StampLayout *layout, WORD kind, const StampSize *box, INT penWidth, WORD instance,
                     POINT points[4])
{
    if (!layout || !box || !points)
        return 0;
    float half = static_cast<float>(penWidth / 2);
    float w = box->width, h = box->height;
    if (kind == kFrameRectangle) {
        const StampPoint corners[4] = {{half, half}, {w - half, half}, {w - half, h - half}, {half, h - half}};
        for (int i = 0; i < 4; ++i) {
            StampPoint at{};
            if (utl_MapStampPoint(layout, &corners[i], instance, &at) != 0)
                return 0;
            points[i] = POINT{Round(at.x), Round(at.y)};
        }
        return 4;
    }
    if (kind == kFrameCircle) {
        const StampPoint centre{w / 2, h / 2};
        StampPoint at{};
        if (utl_MapStampPoint(layout, &centre, instance, &at) != 0)
            return 0;
        points[0] = POINT{Round(at.x - (w / 2 - half)), Round(at.y - (h / 2 - half))};
        points[1] = POINT{Round(at.x + (w / 2 - half)), Round(at.y + (h / 2 - half))};
        return 2;
    }
    return 0;
}

// Draws one overlay text, once, aligned or tiled.
INT evt_DrawOverlayText(HDC dc, const OverlayInfo *overlay, INT resolution, WORD alignment, const LOGFONTW *font,
                        LPCWSTR text, COLORREF colour, WORD frame, INT areaFlag)
{
    if (!dc || !overlay || !font || !text)
        return TRC_ERROR(-1);
    const float *rect = areaFlag == 1 ? overlay->area : overlay->printable;
    StampSize area{std::fabs(rect[2] - rect[0]), std::fabs(rect[3] - rect[1])};
    // An area that is no size or not a number draws nothing.
    if (!FinitePositive(area.width) || !FinitePositive(area.height)) {
        trc_Printf(TEXT("evt_DrawOverlayText: no drawing area"));
        return 1;
    }
    if (frame != kFrameNone && frame != kFrameRectangle && frame != kFrameCircle)
        return TRC_ERROR(-1);
    DrawingContext g(dc);
    SetMapMode(dc, MM_TEXT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetBkMode(dc, TRANSPARENT);
    SelectClipRgn(dc, nullptr);

    LOGFONTW scaled = *font;
    int pixelHeight = MulDiv(std::abs(static_cast<int>(font->lfHeight)), resolution, 72);
    scaled.lfHeight = -MulDiv(font->lfHeight, resolution, 72);
    scaled.lfWidth = -MulDiv(font->lfWidth, resolution, 72);
    g.font = CreateFontIndirectW(&scaled);
    if (!g.font)
        return TRC_ERROR(-1);
    g.oldFont = SelectObject(dc, g.font);

    RECT calc{0, 0, 0, 0};
    DrawTextW(dc, text, -1, &calc, DT_CALCRECT | DT_NOCLIP);
    float w = static_cast<float>(calc.right - calc.left);
    float h = static_cast<float>(calc.bottom - calc.top);
    if (font->lfItalic)
        w += h * kItalicSlant;

    StampSize box{w, h};
    INT pen = 0;
    if (frame != kFrameNone) {
        pen = static_cast<INT>(pixelHeight * (font->lfWeight == kBoldWeight ? 0.07 : 0.06));
        g.pen = CreatePen(PS_SOLID, pen, colour);
        g.brush = GetStockObject(HOLLOW_BRUSH);
        if (!g.pen || !g.brush)
            return TRC_ERROR(-1);
        g.oldPen = SelectObject(dc, g.pen);
        g.oldBrush = SelectObject(dc, g.brush);
        if (frame == kFrameRectangle) {
            box = StampSize{w * 1.2f + static_cast<float>(pen), h * 1.2f + static_cast<float>(pen)};
        } else {
            float side = std::sqrt(w * w + h * h) + 2.0f * static_cast<float>(pen);
            box = StampSize{side, side};
        }
    }
    const StampPoint textAt{(box.width - w) / 2, (box.height - h) / 2};

    StampLayout layout{};
    INT count = utl_LayoutStamp(&area, &box, static_cast<SHORT>(font->lfEscapement / 10), frame, alignment, &layout);
    if (count == -1)
        return TRC_ERROR(-1);
    if (count == 0)
        return 1;
    POINT windowOrigin{};
    GetWindowOrgEx(dc, &windowOrigin);
    layout.originX += static_cast<float>(windowOrigin.x);
    layout.originY += static_cast<float>(windowOrigin.y);
    // Placements beyond what a 16-bit placement addresses are left out rather
    // than drawn over earlier tiles.
    if (static_cast<DWORD>(count) > kLastPlacement + 1) {
        trc_Printf(TEXT("evt_DrawOverlayText: %d tiles, %u drawn"), count, kLastPlacement + 1);
        count = static_cast<INT>(kLastPlacement + 1);
    }

    SetROP2(dc, R2_COPYPEN);
    SetTextColor(dc, colour);
    StampPoint first{};
    if (utl_MapStampPoint(&layout, &textAt, 0, &first) != 0)
        return TRC_ERROR(-1);
    const LONG firstX = Round(first.x), firstY = Round(first.y);
    const int length = static_cast<int>(Length(text));
    for (INT i = 0; i < count; ++i) {
        StampPoint at{};
        if (utl_MapStampPoint(&layout, &textAt, static_cast<WORD>(i), &at) != 0)
            return TRC_ERROR(-1);
        LONG x = Round(at.x), y = Round(at.y);
        LONG shiftX = 0, shiftY = 0;  // subtracted from instance i's text and frame
        bool place = true;
        INT offset[2] = {0, 0};
        if (alignment == 0) {
            offset[0] = x - firstX;
            offset[1] = y - firstY;
            if (areaFlag != 1) {
                shiftX = offset[0];
                shiftY = offset[1];
            }
        } else if (areaFlag != 1) {
            offset[0] = firstX;
            offset[1] = firstY;
            shiftX = firstX;
            shiftY = firstY;
        } else {
            place = false;
        }
        if (place && Send(dc, PESC_PLACE_OVERLAY, offset, sizeof offset, nullptr, 0) <= 0)
            return TRC_ERROR(-1);
        if (!TextOutW(dc, x - shiftX, y - shiftY, text, length))
            return TRC_ERROR(-1);
        POINT outline[4];
        INT n = evt_FrameOutline(&layout, frame, &box, pen, static_cast<WORD>(i), outline);
        for (INT k = 0; k < n; ++k) {
            outline[k].x -= shiftX;
            outline[k].y -= shiftY;
        }
        if (n == 4 && !Polygon(dc, outline, 4))
            return TRC_ERROR(-1);
        if (n == 2 && !Ellipse(dc, outline[0].x, outline[0].y, outline[1].x, outline[1].y))
            return TRC_ERROR(-1);
    }
    return 1;
}

// The stamp between its begin and end escapes.
INT evt_DrawStamp(HDC dc, DocumentSettings *settings, const OverlayInfo *overlay)
{
    if (!dc || !settings || !overlay)
        return TRC_ERROR(-1);
    if (!SendDrawingState(dc, PESC_STAMP_DRAWING, PESC_DRAWING_BEGIN))
        return TRC_ERROR(-1);
    // Setting 1288 set: the stamp is tiled over the whole page.
    bool tiled = evt_ReadSetting(settings, nullptr, ITEM_STAMP_REPEAT) == 1;
    WORD alignment = tiled ? 0 : static_cast<WORD>(evt_ReadSetting(settings, nullptr, ITEM_STAMP_ALIGNMENT));
    LOGFONTW font;
    ReadFont(settings, ITEM_STAMP_FONT, &font);
    const WCHAR *stored =
        reinterpret_cast<const WCHAR *>(static_cast<ULONG_PTR>(
            itm_GetTypedValue(settings, nullptr, ITEM_STAMP_TEXT, ITEM_TYPE_STRING)));
    INT result = evt_DrawOverlayText(dc, overlay, evt_ReadSetting(settings, nullptr, ITEM_DM_PRINT_QUALITY), alignment, &font,
                                     stored ? stored : TEXT(""),
                                     static_cast<COLORREF>(evt_ReadSetting(settings, nullptr, ITEM_STAMP_COLOR)),
                                     static_cast<WORD>(evt_ReadSetting(settings, nullptr, ITEM_STAMP_FRAME)), tiled ? 0 : 1);
    SendDrawingState(dc, PESC_STAMP_DRAWING, PESC_DRAWING_END);
    return result;
}

// The header and footer texts between their begin and end escapes.
INT evt_DrawAnnotation(HDC dc, DocumentSettings *settings, const OverlayInfo *overlay)
{
    if (!dc || !settings || !overlay)
        return TRC_ERROR(-1);
    JobInfo info{};
    if (Send(dc, PESC_GET_JOB_INFO, nullptr, 0, &info, sizeof info) <= 0)
        return TRC_ERROR(-1);
    if (info.annotationOn == 0)
        return 1;
    if (!SendDrawingState(dc, PESC_ANNOTATION_DRAWING, PESC_DRAWING_BEGIN))
        return TRC_ERROR(-1);
    COLORREF colour = static_cast<COLORREF>(evt_ReadSetting(settings, nullptr, ITEM_ANNOTATION_COLOR));
    INT resolution = evt_ReadSetting(settings, nullptr, ITEM_DM_PRINT_QUALITY);
    LOGFONTW font;
    ReadFont(settings, ITEM_ANNOTATION_FONT, &font);
    WCHAR suffix[kPageSuffixChars + 1] = {};
    if (utl_LoadResourceString(kStringPageSuffix, suffix, kPageSuffixChars + 1) <= 0)
        suffix[0] = 0;

    SHORT positions[kItemCount];
    memcpy(positions, info.positions, sizeof positions);
    INT result = 1;
    for (int i = 0; i < kItemCount; ++i) {
        if (positions[i] == kItemOff)
            continue;
        WCHAR joined[kJoinedUnits];
        ItemText(info, i, suffix, joined, kJoinedUnits);
        for (int j = i + 1; j < kItemCount; ++j) {
            if (positions[j] != positions[i])
                continue;
            WCHAR more[kJoinedUnits];
            ItemText(info, j, suffix, more, kJoinedUnits);
            positions[j] = kItemOff;
            if (j == kItemOwner && more[0] == 0)
                continue;
            Append(joined, kJoinedUnits, kJoin);
            Append(joined, kJoinedUnits, more);
        }
        result = evt_DrawOverlayText(dc, overlay, resolution, static_cast<WORD>(positions[i]), &font, joined,
                                     colour, kFrameNone, 0);
        if (result == -1)
            break;
    }
    // The end escape follows even a failed drawing: without it the graphics
    // module would keep the overlay state and clip later pages' drawing wrongly.
    SendDrawingState(dc, PESC_ANNOTATION_DRAWING, PESC_DRAWING_END);
    return result;
}

// The overlays the graphics module asks for at a page's or the document's end.
INT evt_DrawPageOverlays(HDC dc, DWORD atEnd)
{
    if (!dc)
        return TRC_ERROR(-1);
    DWORD which = atEnd ? PESC_OVERLAY_DOCUMENT : PESC_OVERLAY_PAGE;
    OverlayInfo overlay{};
    if (Send(dc, PESC_GET_OVERLAY_INFO, &which, sizeof which, &overlay, sizeof overlay) <= 0)
        return 1;
    if (!overlay.sheetOverlay && !overlay.pageStamp && !overlay.annotation)
        return 1;
    std::unique_ptr<DocumentSettings> settings(new (std::nothrow) DocumentSettings());
    if (!settings || Send(dc, PESC_GET_SETTINGS_BLOCK, nullptr, 0, settings.get(), sizeof(DocumentSettings)) <= 0)
        return 1;
    INT result = 1;
    bool extraPage = false;
    if (overlay.pageStamp)
        result = evt_DrawStamp(dc, settings.get(), &overlay);
    if (overlay.sheetOverlay) {
        if (atEnd && !extraPage) {
            StartPage(dc);
            extraPage = true;
        }
        result = evt_DrawStamp(dc, settings.get(), &overlay);
    }
    if (overlay.annotation) {
        if (atEnd && !extraPage) {
            StartPage(dc);
            extraPage = true;
        }
        result = evt_DrawAnnotation(dc, settings.get(), &overlay);
    }
    if (extraPage)
        EndPage(dc);
    return result;
}
