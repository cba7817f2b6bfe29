// brenna ui preview --printer NAME --kind layout|feed|colour [ID=VALUE...] --out FILE.png:
// the preview a page paints for the printer's own settings with the changes,
// and the layers it chose (bitmap id, x, y), so that a user can see why a
// combination looks as it does. Nothing is stored.
#include "commands.h"
#include "item_number.h"
#include "settings_page.h"
#include "tool_settings.h"

#include "dmv.h"
#include "engine/pge.h"
#include "itm.h"
#include "pages/pic.h"
#include "plt/desktop.h"
#include "utl.h"
#include "uut.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace brenna {

// Parses a preview command, applies the requested changes to the printer's settings held in
// memory, and opens a settings page over the result. The preview is worked out from the settings
// that page reports, so the changes must be made before it opens. Layout and feed first choose
// rows of bitmap ids and positions, which are printed and then loaded as layers, while the colour
// kind draws a sample bitmap. With an output file, the layers are composed off screen, read back
// as RGB and written as a picture; without one, the command ends after the listing.
bool WritePicture(const std::string &file, const PltPicture &picture, std::string *reason);

namespace {

const char kPreviewUsage[] =
    "usage: brenna ui preview --printer NAME --kind layout|feed|colour [ID=VALUE...] [--out FILE.png]";

// Draws the layers as the control does into a picture just large enough for them.
int Draw(HWND window, const PictureLayer *layers, HPALETTE palette, const std::string &out)
{
    // The size starts at 1 by 1, so an empty layer list still gives a bitmap that can be created.
    // The list ends at the first entry with a null bitmap. Layers 100 wide at x 0 and 50 wide at x
    // 80 give a width of max(100, 130) = 130.
    LONG width = 1, height = 1;
    for (const PictureLayer *layer = layers; layer && layer->bitmap; layer++) {
        BITMAP info = {};
        if (GetObjectW(layer->bitmap, sizeof info, &info)) {
            width = std::max<LONG>(width, layer->x + info.bmWidth);
            height = std::max<LONG>(height, layer->y + info.bmHeight);
        }
    }
    HDC screen = GetDC(nullptr);
    HDC dc = screen ? CreateCompatibleDC(screen) : nullptr;
    // The bitmap is made compatible with the screen DC because a new memory DC holds a 1 by 1
    // monochrome bitmap, and one compatible with that would lose the colours.
    HBITMAP target = dc ? CreateCompatibleBitmap(screen, width, height) : nullptr;
    HGDIOBJ old = target ? SelectObject(dc, target) : nullptr;
    RECT rect = {0, 0, width, height};
    PictureStatus status = target ? pic_ComposeLayers(utl_ResourceModule(), window, dc, &rect, layers, palette, TRUE,
                                                      TRUE, PIC_BACK_BUTTON_FACE)
                                  : static_cast<PictureStatus>(PIC_CALL_FAILED);
    PltPicture picture;
    bool read = false;
    if (status == PIC_OK) {
        // GetDIBits requires that the bitmap is not selected into a DC, so the old one goes back
        // before the read.
        if (old)
            SelectObject(dc, old);
        BITMAPINFO bi = {};
        bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        bi.bmiHeader.biWidth = width;
        // A negative height asks for top-down rows; with a positive one the picture would come out
        // upside down.
        bi.bmiHeader.biHeight = -height;
        bi.bmiHeader.biPlanes = 1;
        bi.bmiHeader.biBitCount = 32;
        bi.bmiHeader.biCompression = BI_RGB;
        // At 32 bits a pixel the rows need no padding, so the buffer is exactly width * height * 4
        // bytes.
        std::vector<BYTE> bits(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        // GetDIBits returns the number of rows copied, so a partial read counts as a failure too.
        read = GetDIBits(dc, target, 0, static_cast<UINT>(height), bits.data(), &bi, DIB_RGB_COLORS) == height;
        picture.width = static_cast<DWORD>(width);
        picture.height = static_cast<DWORD>(height);
        // Each pixel is stored as blue, green, red and an unused byte; the order is turned to RGB
        // and the fourth byte dropped. A 2 by 1 picture turns 8 bytes into 6.
        for (size_t i = 0; read && i + 3 < bits.size(); i += 4) {
            picture.rgb.push_back(bits[i + 2]);
            picture.rgb.push_back(bits[i + 1]);
            picture.rgb.push_back(bits[i]);
        }
        // Cleared so that the cleanup below, shared with the failure path, does not restore the
        // bitmap a second time.
        old = nullptr;
    }
    if (old)
        SelectObject(dc, old);
    if (target)
        DeleteObject(target);
    if (dc)
        DeleteDC(dc);
    if (screen)
        ReleaseDC(nullptr, screen);
    // Failures are reported only after the GDI objects are released, so these returns leak none of
    // them.
    if (status != PIC_OK)
        return Fail("ui preview: the preview cannot be drawn (" + std::string(pic_StatusName(status)) + ")");
    if (!read)
        return Fail("ui preview: the drawn preview cannot be read back");
    std::string why;
    if (!WritePicture(out, picture, &why))
        return Fail("ui preview: " + why);
    std::printf("wrote %s (%ux%u)\n", out.c_str(), picture.width, picture.height);
    return 0;
}

void PrintRows(const LayerEntry *rows, INT count)
{
    if (count == 0)
        std::printf("no layers\n");
    for (INT i = 0; i < count; i++)
        std::printf("%d at %u, %u\n", rows[i].bitmapId, rows[i].x, rows[i].y);
}

}  // namespace

int RunUiPreview(int argc, char **argv)
{
    std::string printer, kind, out;
    std::vector<std::string> changes;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        // An option that comes last without its value fails the i + 1 test and falls through to
        // the "--" branch, which reports it as incomplete. A repeated option keeps its last value.
        if (a == "--printer" && i + 1 < argc)
            printer = argv[++i];
        else if (a == "--kind" && i + 1 < argc)
            kind = argv[++i];
        else if (a == "--out" && i + 1 < argc)
            out = argv[++i];
        else if (a.rfind("--", 0) == 0)
            return Fail("ui preview: unknown or incomplete option '" + a + "'\n" + kPreviewUsage, 2);
        else
            changes.push_back(a);
    }
    if (printer.empty() || kind.empty())
        return Fail(std::string("ui preview: --printer NAME and --kind KIND are needed\n") + kPreviewUsage, 2);
    if (kind != "layout" && kind != "feed" && kind != "colour")
        return Fail("ui preview: unknown kind '" + kind + "' (layout, feed or colour)");

    PrinterDefaults run;
    std::string error;
    if (!OpenPrinterDefaults(printer, run, error))
        return Fail("ui preview: " + error);
    // The printer's own document settings, as a sheet starts from them.
    if (!LoadPrinterDocument(run) && !run.complete)
        return Fail("ui preview: the printer's settings cannot be built (the model description is damaged)");
    // Changes are applied in the order given, and the first that cannot be parsed or set ends the
    // command.
    for (const std::string &arg : changes) {
        ItemChange change;
        if (!ParseItemChange(arg.c_str(), run.session, change, error))
            return Fail("ui preview: " + error);
        if (!itm_SetItemValue(change.item, run.document.get(), run.device.get(), -1, change.type, &change.value))
            return Fail("ui preview: setting " + std::to_string(change.item) + " does not take '" +
                        arg.substr(arg.find('=') + 1) + "'");
    }
    std::string refusal;
    if (RefusedCombination(printer, changes, refusal))
        return Fail("ui preview: " + refusal);

    SettingsPage page;
    page.beforeClose = pic_FreeColorSample;
    if (!OpenSettingsPage(run, page))
        return Fail("ui preview: the page the preview reads its settings through cannot be made");
    // From here on the settings are read from the page, not from run.
    DocumentSettings *document = nullptr;
    DeviceSettings *device = nullptr;
    pge_GetCurrentSettings(page.window, &document, &device);

    PictureLayer *layers = nullptr;
    HPALETTE palette = nullptr;
    PictureStatus status = PIC_OK;
    if (kind == "layout") {
        LayoutState state;
        INT collected = pic_CollectLayoutState(document, page.window, &state);
        if (collected != 0)
            return Fail("ui preview: the layout settings cannot be read");
        LayerEntry rows[PIC_MOST_LAYOUT_ROWS];
        INT count = 0;
        status = pic_SelectLayoutLayers(&state, uut_IsFaxModel(page.sheet), rows, &count);
        if (status != PIC_OK)
            return Fail("ui preview: the layout preview has no picture for these settings (a value outside "
                        "its tables)");
        PrintRows(rows, count);
        // No bitmap has been loaded yet, so there is nothing to free on this return.
        if (out.empty())
            return 0;
        status = pic_LoadLayerRows(utl_ResourceModule(), page.window, rows, count, &layers, &palette);
    } else if (kind == "feed") {
        FeedState state;
        if (pic_CollectFeedState(document, device, &state) != PIC_OK)
            return Fail("ui preview: the paper-feed settings cannot be read");
        LayerEntry rows[PIC_MOST_FEED_ROWS];
        INT count = 0;
        pic_SelectFeedLayers(&state, rows, &count);
        PrintRows(rows, count);
        if (out.empty())
            return 0;
        status = pic_LoadLayerRows(utl_ResourceModule(), page.window, rows, count, &layers, &palette);
    } else {
        // The sample must load before it can be drawn, and a failure of either step is reported
        // here rather than by the shared check below.
        status = pic_LoadColorSample(utl_ResourceModule(), page.window);
        if (status == PIC_OK)
            status =
                pic_DrawColorSample(utl_ResourceModule(), page.window, page.window, 1282, document, &layers, &palette);
        if (status != PIC_OK)
            return Fail("ui preview: the colour sample cannot be made (" + std::string(pic_StatusName(status)) + ")");
        std::printf("%d at 0, 0\n", PIC_BITMAP_COLOUR_SAMPLE);
        if (out.empty()) {
            // Unlike the other kinds, the sample is drawn even without an output file, so its
            // layers and palette must be freed here.
            pic_FreeLayers(layers);
            if (palette)
                DeleteObject(palette);
            return 0;
        }
    }
    int answer = 0;
    if (status != PIC_OK)
        answer = Fail("ui preview: a layer's bitmap cannot be loaded (" + std::string(pic_StatusName(status)) + ")");
    else
        answer = Draw(page.window, layers, palette, out);
    // Draw only reads the layers and palette; they stay owned here and are freed whether or not
    // drawing succeeded.
    pic_FreeLayers(layers);
    if (palette)
        DeleteObject(palette);
    return answer;
}

}  // namespace brenna
