// Page placement: the layout settings of the page geometry, and where each
// logical page lands on its sheet side (N-up cell, order, scale, turns,
// alignment, binding gutter, image shift, back sides), as a page transform and
// a cell rectangle; the sheet colour state. Works on the job records only, in
// single precision as the device's axis takes it.
#include "job.h"

#include "trc.h"

#include <cmath>
#include <cstring>

namespace {

// Names the refused setting for the caller that asks, and answers -1.
INT Refuse(WORD *refused, WORD item)
{
    if (refused)
        *refused = item;
    return -1;
}

// The six values stand for m11, m12, m21, m22, dx and dy. As the placements below use them, a
// point goes to x' = x * m11 + y * m21 + dx and y' = x * m12 + y * m22 + dy.
const PageTransform kIdentity = {1, 0, 0, 1, 0, 0};



PageTransform Translate(float x, float y)
{
    return PageTransform{1, 0, 0, 1, x, y};
}

// A half turn inside a box of w by h: (x, y) becomes (w - x, h - y). Passing left + right and top
// + bottom instead turns a rectangle about its own centre.
PageTransform Turn(float w, float h)
{
    return PageTransform{-1, 0, 0, -1, w, h};
}

bool IsPagesPerSheet(INT n)
{
    return n == 1 || n == 2 || n == 4 || n == 8 || n == 16 || n == 32;
}

// Dots per inch for both directions of a placement; only xResolution is read here, and 0 or less
// counts as 600.
INT Resolution(const PageGeometry &g)
{
    return g.xResolution > 0 ? g.xResolution : 600;
}

// Fill variant of the cells from pages per sheet, page order and sheet turn.
INT FillVariant(INT pages, INT order, INT turned)
{
    // The order plays no part with one page. Variant 4 still matters when a copied geometry keeps
    // a larger grid: the cells then fill row by row from the top, left to right.
    if (pages == 1)
        return 4;
    // With two pages the order only decides which cell comes first. On a turned sheet orders 1, 3
    // and 4 take variant 1, starting in the lower row, which is the reader's left; the other
    // orders start in the upper row.
    bool across = order == 1 || order == 3 || order == 4;
    if (pages == 2)
        return turned ? (across ? 1 : 5) : (across ? 5 : 1);
    // Orders 0 to 2 name no variant with four or more pages: they fill as order 3.
    static const INT kUpright[7] = {4, 4, 4, 4, 5, 6, 7};
    // The same reading orders on a sheet turned by a quarter, where the reader's right is up the
    // sheet and the reader's down is to its right. Order 3, across and then down, is therefore
    // variant 4 upright but variant 1 turned.
    static const INT kTurned[7] = {1, 1, 1, 1, 0, 5, 4};
    if (order < 0 || order > 6)
        order = 3;
    return turned ? kTurned[order] : kUpright[order];
}

// The alignment value seen from a back side.
INT MirrorAlignment(INT v, INT duplexMode, INT turned)
{
    // Values 0 to 3 are the corners top left, top right, bottom right and bottom left as the
    // reader sees the page, and 4 is the centre. kSwapPairs mirrors left and right (0 with 1, 2
    // with 3), kSwapCross top and bottom (0 with 3, 1 with 2).
    static const INT kSwapPairs[5] = {1, 0, 3, 2, 4};
    static const INT kSwapCross[5] = {3, 2, 1, 0, 4};
    if (v < 0 || v > 4)
        return v;
    if ((duplexMode == 2 && !turned) || (duplexMode == 1 && turned))
        return kSwapPairs[v];
    if ((duplexMode == 1 && !turned) || (duplexMode == 2 && turned))
        return kSwapCross[v];
    return v;
}

}  // namespace

// ---- layout settings ----

INT job_LoadLayoutSettingsNaming(PageGeometry *g, const JobOptions *o, DocumentSettings *doc, WORD *refused)
{
    // The paper records and the landscape flag are not set here, and the printable size of the
    // paper must be filled in before the call. Settings are stored as they are checked, so after
    // -1 the geometry is partly changed.
    if (!g || !o || !doc)
        return -1;
    // Poster and booklet jobs are laid out here as one-sided, unbound, one page per sheet. Their
    // duplex, binding, order and pages settings are still checked first, so a bad value is refused
    // for them too.
    bool imposed = o->poster || o->booklet;
    INT turn = job_ReadIntItem(doc, nullptr, ITEM_TURN_PAGES);
    if (turn < 0 || turn > 3)
        return TRC_ERROR(Refuse(refused, ITEM_TURN_PAGES));
    g->turnMode = turn;
    switch (job_ReadIntItem(doc, nullptr, ITEM_DM_DUPLEX)) {
    case 1: g->duplexMode = 0; break;
    case 2: g->duplexMode = 2; break;
    case 3: g->duplexMode = 1; break;
    default: return TRC_ERROR(Refuse(refused, ITEM_DM_DUPLEX));
    }
    switch (job_ReadIntItem(doc, nullptr, ITEM_BINDING_EDGE)) {
    case 0: g->bindingEdge = 0; break;
    case 1:
    case 3: g->bindingEdge = 1; break;
    case 2:
    case 7: g->bindingEdge = 2; break;
    case 4:
    case 8: g->bindingEdge = 4; break;
    case 5:
    case 6: g->bindingEdge = 3; break;
    default: return TRC_ERROR(Refuse(refused, ITEM_BINDING_EDGE));
    }
    if (imposed)
        g->duplexMode = g->bindingEdge = 0;
    // Read after the edge has been settled: without a binding edge, or for an imposed job, both
    // gutters are 0 whatever the settings hold.
    g->frontGutter = static_cast<SHORT>(g->bindingEdge ? job_ReadIntItem(doc, nullptr, ITEM_BINDING_MARGIN) : 0);
    g->backGutter = static_cast<SHORT>(g->bindingEdge ? job_ReadIntItem(doc, nullptr, ITEM_MARGIN_B) : 0);
    INT order = job_ReadIntItem(doc, nullptr, ITEM_PAGE_ORDER);
    if (order < 0 || order > 6)
        return TRC_ERROR(Refuse(refused, ITEM_PAGE_ORDER));
    g->pageOrder = imposed ? 0 : order;
    INT pages = job_PagesPerSheet(doc);
    if (!IsPagesPerSheet(pages))
        return TRC_ERROR(Refuse(refused, ITEM_PAGES_PER_SHEET));
    if (imposed)
        pages = 1;
    g->pagesPerSheet = static_cast<WORD>(pages);
    // Columns and rows are counted on the portrait sheet. Two pages are one column of two rows,
    // which a reader of a portrait layout sees side by side because the sheet is then turned.
    static const struct {
        INT pages;
        WORD columns, rows;
    } kGrids[] = {{1, 1, 1}, {2, 1, 2}, {4, 2, 2}, {8, 2, 4}, {16, 4, 4}, {32, 4, 8}};
    for (const auto &grid : kGrids) {
        if (grid.pages == pages) {
            g->columns = grid.columns;
            g->rows = grid.rows;
        }
    }
    // Zoom applies with one page per sheet only.
    g->zoomOn = job_ReadIntItem(doc, nullptr, ITEM_SCALING_ON) ? 1 : 0;
    g->zoomPercent = g->zoomOn ? static_cast<WORD>(job_ReadIntItem(doc, nullptr, ITEM_SCALING)) : 100;
    if (pages > 1) {
        g->zoomOn = 0;
        g->zoomPercent = 100;
    }
    // Accepts 25 to 400 percent. With zoom off or several pages per sheet the value is 100 by now,
    // so a bad scaling setting is refused only where it would be used.
    if (g->zoomPercent <= 24u || g->zoomPercent > 400u)
        return TRC_ERROR(Refuse(refused, ITEM_SCALING));
    g->shrinkGutter = g->zoomOn ? 0 : job_ReadIntItem(doc, nullptr, ITEM_SCALING_SHRINKS_GUTTER);
    INT layout = job_ReadIntItem(doc, nullptr, ITEM_LAYOUT_ORIENTATION);
    if (layout == 0)
        layout = job_ReadIntItem(doc, nullptr, ITEM_DM_ORIENTATION);
    if (layout != DMORIENT_PORTRAIT && layout != DMORIENT_LANDSCAPE)
        return TRC_ERROR(Refuse(refused, ITEM_LAYOUT_ORIENTATION));
    g->layoutLandscape = layout == DMORIENT_LANDSCAPE;
    // These grids have twice as many rows as columns or, for one page width, leave cells wider
    // than high, so a portrait page lies across its cell.
    g->gridTurned = pages == 2 || pages == 8 || pages == 32;
    // The page content needs a quarter turn when exactly one of landscape layout and turned grid
    // holds: one landscape page or two portrait pages are turned, two landscape pages are not.
    g->sheetTurned = g->layoutLandscape ? !g->gridTurned : g->gridTurned;
    INT align = job_ReadIntItem(doc, nullptr, ITEM_PAGE_ALIGNMENT);
    g->alignment = align >= 1 && align <= 4 && !o->poster ? align : 0;
    if (o->poster) {
        if (o->posterTiles[0] < 2 || o->posterTiles[0] > 4 || o->posterTiles[1] < 2 || o->posterTiles[1] > 4)
            return TRC_ERROR(Refuse(refused, ITEM_POSTER_TILES));
        g->posterColumns = o->posterTiles[0];
        g->posterRows = o->posterTiles[1];
    } else {
        g->posterColumns = g->posterRows = 1;
    }
    INT shift = job_ReadIntItem(doc, nullptr, ITEM_IMAGE_SHIFT_MODE);
    // Mode 2 is kept in the record, but its distances load as 0, so a placement with it moves
    // nothing.
    g->shiftMode = shift == 1 || shift == 2 ? shift : 0;
    g->shiftX = static_cast<SHORT>(g->shiftMode == 1 ? job_ReadIntItem(doc, nullptr, ITEM_IMAGE_SHIFT_X) : 0);
    g->shiftY = static_cast<SHORT>(g->shiftMode == 1 ? job_ReadIntItem(doc, nullptr, ITEM_IMAGE_SHIFT_Y) : 0);
    g->bookletGutterOn = g->bookletGutter = g->bookletGutterShrinks = g->bookletBinding = 0;
    if (o->booklet) {
        g->bookletGutterOn = job_ReadIntItem(doc, nullptr, ITEM_BOOKLET_GUTTER_ON) ? 1 : 0;
        if (g->bookletGutterOn) {
            g->bookletGutter = static_cast<SHORT>(job_ReadIntItem(doc, nullptr, ITEM_MARGIN_C));
            g->bookletGutterShrinks = job_ReadIntItem(doc, nullptr, ITEM_BOOKLET_GUTTER_SHRINKS);
        }
        switch (job_ReadIntItem(doc, nullptr, ITEM_BOOKLET_BINDING)) {
        case 0: g->bookletBinding = 1; break;
        case 1: g->bookletBinding = 2; break;
        default: return TRC_ERROR(Refuse(refused, ITEM_BOOKLET_BINDING));
        }
    }
    // The fit scale divides by the page's printable extent: a page without one cannot be placed.
    if (g->paper.printableWidth <= 0 || g->paper.printableHeight <= 0)
        return TRC_ERROR(Refuse(refused, ITEM_DM_PAPER_SIZE));
    return 0;
}

// ---- placement ----

float job_ToDots(INT tenths, INT resolution)
{
    return static_cast<float>(tenths) * static_cast<float>(resolution) / 254.0f;
}

// The cast drops the fraction: 2100 tenths at 600 dpi are 4960.63 dots and give 4960.
INT job_ToDotsInt(INT tenths, INT resolution)
{
    return static_cast<INT>(job_ToDots(tenths, resolution));
}

// Turns the record's tenths of a millimetre into dots. Paper records describe the portrait paper,
// so a landscape page swaps width with height and the x with the y offsets. The sheet and its
// printable area are not swapped, and neither are the margins; job_ComputePlacement picks the
// margin that fits the orientation.
INT job_BuildPlacementInput(PlacementInput *in, const PageGeometry *g)
{
    if (!in || !g)
        return -1;
    std::memset(in, 0, sizeof *in);
    const INT r = Resolution(*g);
    auto dots = [r](INT v) { return job_ToDots(v, r); };
    const JobPaperRecord &p = g->paper;
    const JobPaperRecord &s = g->outputPaper;
    if (g->landscape) {
        in->paperWidth = dots(p.height);
        in->paperHeight = dots(p.width);
        in->printableLeft = dots(p.yOffset);
        in->printableRight = dots(p.yOffset + p.printableHeight);
        in->printableTop = dots(p.xOffset);
        in->printableBottom = dots(p.xOffset + p.printableWidth);
    } else {
        in->paperWidth = dots(p.width);
        in->paperHeight = dots(p.height);
        in->printableLeft = dots(p.xOffset);
        in->printableRight = dots(p.xOffset + p.printableWidth);
        in->printableTop = dots(p.yOffset);
        in->printableBottom = dots(p.yOffset + p.printableHeight);
    }
    in->sheetWidth = dots(s.width);
    in->sheetHeight = dots(s.height);
    in->areaLeft = dots(s.xOffset);
    in->areaRight = dots(s.xOffset + s.printableWidth);
    in->areaTop = dots(s.yOffset);
    in->areaBottom = dots(s.yOffset + s.printableHeight);
    in->turnMode = static_cast<BYTE>(g->turnMode);
    in->zoomOn = g->zoomOn;
    in->zoomPercent = g->zoomPercent;
    in->paperLandscape = g->landscape;
    in->layoutLandscape = g->layoutLandscape;
    in->duplexMode = g->duplexMode;
    in->pageOrder = g->pageOrder;
    in->pagesPerSheet = g->pagesPerSheet;
    in->gridTurned = g->gridTurned;
    in->columns = g->columns;
    in->rows = g->rows;
    in->sheetTurned = g->sheetTurned;
    in->bindingEdge = g->bindingEdge;
    in->frontGutter = dots(g->frontGutter);
    in->backGutter = dots(g->backGutter);
    in->gutterShrinks = g->shrinkGutter;
    in->alignment = g->alignment;
    in->marginLeft = dots(p.marginLeft);
    in->marginRight = dots(p.marginRight);
    in->marginTop = dots(p.marginTop);
    in->marginBottom = dots(p.marginBottom);
    in->shiftOn = g->shiftMode;
    in->shiftX = dots(g->shiftX);
    in->shiftY = dots(g->shiftY);
    return 0;
}

// Moves the printable area away from the bound edge before it is divided into cells. Only the part
// of the gutter beyond the existing unprintable border counts. In this y-up space areaTop is the
// lower y and areaBottom the higher one.
void job_ApplyGutter(PlacementInput *w, INT side)
{
    // Indexed by bindingEdge: edge 0 is low x, 1 high y, 2 low y and 3 high x. flipRule is the
    // duplex mode in which the bound edge appears on the opposite side of the back.
    static const struct {
        INT edge, flipRule;
    } kEdges[5] = {{-1, 0}, {0, 2}, {3, 2}, {1, 1}, {2, 1}};
    if (w->bindingEdge < 1 || w->bindingEdge > 4)
        return;
    INT edge = kEdges[w->bindingEdge].edge;
    float g = w->frontGutter;
    if (side == 2 && w->duplexMode != 0) {
        // Opposite edges add up to 3, so the subtraction swaps 0 with 3 and 1 with 2.
        if (w->duplexMode == kEdges[w->bindingEdge].flipRule)
            edge = 3 - edge;
        g = w->backGutter;
    }
    // A gutter that does not shrink the area shifts it at full size. With areaLeft 100, areaRight
    // 4900 and a gutter of 300, the area becomes 300 to 5100; a shrinking gutter gives 300 to
    // 4900.
    const bool moves = !w->gutterShrinks;
    float d = 0;
    switch (edge) {
    case 0:
        if (g > w->areaLeft) {
            d = g - w->areaLeft;
            w->areaLeft = g;
            if (moves)
                w->areaRight += d;
        }
        break;
    case 1:
        d = g - w->sheetHeight + w->areaBottom;
        if (d > 0) {
            w->areaBottom -= d;
            if (moves)
                w->areaTop -= d;
        }
        break;
    case 2:
        if (g > w->areaTop) {
            d = g - w->areaTop;
            w->areaTop = g;
            if (moves)
                w->areaBottom += d;
        }
        break;
    default:
        d = g - w->sheetWidth + w->areaRight;
        if (d > 0) {
            w->areaRight -= d;
            if (moves)
                w->areaLeft -= d;
        }
        break;
    }
}

// The largest scale at which the page's printable extent fits the cell in both directions; it can
// be above 1. With zoom on it is 1, because the zoom factor is applied separately as z.
float job_FitScale(const PlacementInput *w, float x0, float y0, float x1, float y1)
{
    if (w->zoomOn)
        return 1.0f;
    float a = std::fabs(w->printableRight - w->printableLeft);
    float b = std::fabs(w->printableBottom - w->printableTop);
    // After the swap a is the printable height and b the printable width of the portrait paper,
    // whatever the page's orientation.
    if (!w->paperLandscape) {
        float t = a;
        a = b;
        b = t;
    }
    // A page without a printable extent has no scale (refused when the layout loads).
    if (a <= 0 || b <= 0)
        return 0.0f;
    // True when the portrait height of the page runs along the cell's y. A 4800 x 6800 page in a
    // 4800 x 3400 cell of a two-page sheet lies across it: 4800 / 6800 = 0.706 and 3400 / 4800 =
    // 0.708, so the scale is 0.706.
    bool across = w->layoutLandscape ? w->sheetTurned != 0 : w->sheetTurned == 0;
    float c = across ? std::fabs(y1 - y0) : std::fabs(x1 - x0);
    float d = across ? std::fabs(x1 - x0) : std::fabs(y1 - y0);
    return c / a < d / b ? c / a : d / b;
}

// Brings the page's printable corner to the origin, with a quarter turn when page and layout
// orientation differ, applies the zoom z, then scales and moves it into its cell. The cell comes
// back as x0, y0, x1, y1 with y up, and the fit scale goes to job_AlignInCell.
PageTransform job_PlaceInCell(const PlacementInput *w, INT pageNumber, float z, float *scale, float cell[4])
{
    const float pl = w->printableLeft, pr = w->printableRight, pt = w->printableTop, pb = w->printableBottom;
    PageTransform c;
    if (!w->layoutLandscape && w->paperLandscape)
        c = PageTransform{0, 1, -1, 0, pb, -pr};
    else if (w->layoutLandscape && !w->paperLandscape)
        c = PageTransform{0, -1, 1, 0, -pt, pl};
    else
        c = Translate(-pl, -pb);
    c.m11 *= z;
    c.m12 *= z;
    c.m21 *= z;
    c.m22 *= z;
    c.dx *= z;
    c.dy *= z;
    const INT t = w->sheetTurned ? 1 : 0;
    const INT variant = FillVariant(w->pagesPerSheet, w->pageOrder, t);
    // The grid is at most 4 x 8; a hostile one is taken as it is, without overflowing its cell count.
    const INT r = w->columns ? w->columns : 1, q = w->rows ? w->rows : 1;
    // Page numbers start at 1 and wrap around the grid: page 5 on a 2 x 2 grid takes the first
    // cell again.
    const INT u = static_cast<INT>(static_cast<LONGLONG>(pageNumber - 1) % (static_cast<LONGLONG>(r) * q));
    // Row 0 is the lowest on the sheet because y points up. Variant 4 on a 2 x 2 grid puts pages 1
    // to 4 in (row, column) (1, 0), (1, 1), (0, 0) and (0, 1).
    INT row = 0, col = 0;
    switch (variant) {
    case 0:
        row = u / r;
        col = u % r;
        break;
    case 1:
        row = u % q;
        col = u / q;
        break;
    case 2:
        row = u / r;
        col = r - 1 - u % r;
        break;
    case 3:
        row = u % q;
        col = r - 1 - u / q;
        break;
    case 4:
        row = q - 1 - u / r;
        col = u % r;
        break;
    case 5:
        row = q - 1 - u % q;
        col = u / q;
        break;
    case 6:
        row = q - 1 - u / r;
        col = r - 1 - u % r;
        break;
    default:
        row = q - 1 - u % q;
        col = r - 1 - u / q;
        break;
    }
    const float cw = (w->areaRight - w->areaLeft) / static_cast<float>(r);
    const float ch = (w->areaBottom - w->areaTop) / static_cast<float>(q);
    const float x0 = w->areaLeft + static_cast<float>(col) * cw, x1 = x0 + cw;
    const float y0 = w->areaTop + static_cast<float>(row) * ch, y1 = y0 + ch;
    const float d = job_FitScale(w, x0, y0, x1, y1);
    // The page hangs below its origin, so an upright page starts at the cell's upper left corner
    // (x0, y1). A turned one starts at (x0, y0), with its x running up the sheet and its downward
    // direction running right.
    c = job_ThenTransform(c, t ? PageTransform{0, d, -d, 0, x0, y0} : PageTransform{d, 0, 0, d, x0, y1});
    *scale = d;
    cell[0] = x0;
    cell[1] = y0;
    cell[2] = x1;
    cell[3] = y1;
    return c;
}

// Moves the page by the room left over in its cell. It needs the same z and fit scale d that
// placed the page, as the room is measured from the size they produced.
PageTransform job_AlignInCell(const PlacementInput *w, INT side, float z, float d)
{
    const INT t = w->sheetTurned ? 1 : 0;
    INT v = w->alignment;
    if (side == 2 && w->duplexMode != 0)
        v = MirrorAlignment(v, w->duplexMode, t);
    // Direction factors for the leftover room, from the corner where job_PlaceInCell put the page.
    // Value 2 upright moves fully right and down; value 4 has the same directions, but its room is
    // halved below.
    static const float kUpright[5][2] = {{0, 0}, {1, 0}, {1, -1}, {0, -1}, {1, -1}};
    static const float kTurned[5][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {1, 1}};
    if (v < 0 || v > 4)
        v = 0;
    const float kx = t ? kTurned[v][0] : kUpright[v][0];
    const float ky = t ? kTurned[v][1] : kUpright[v][1];
    float lx = w->printableRight - w->printableLeft;
    float ly = w->printableBottom - w->printableTop;
    // The first swap brings the extents to portrait, the second to the way the page lies in a
    // turned grid, so that lx runs along the cell's x.
    if (w->paperLandscape) {
        float s = lx;
        lx = ly;
        ly = s;
    }
    if (w->gridTurned) {
        float s = lx;
        lx = ly;
        ly = s;
    }
    const float columns = w->columns ? w->columns : 1, rows = w->rows ? w->rows : 1;
    // The room is negative when a zoomed page is larger than its cell. A 4800-dot page in a
    // 4800-dot cell has 2400 dots left at 50 percent and is centred by 1200; at 200 percent it has
    // -4800 and is centred by -2400.
    float sx = (w->areaRight - w->areaLeft) / columns - z * lx * d;
    float sy = (w->areaBottom - w->areaTop) / rows - z * ly * d;
    if (v == 4) {
        sx /= 2;
        sy /= 2;
    }
    return Translate(kx * sx, ky * sy);
}

// Page numbers and sides start at 1 here. The result works in y-up space on both the page and the
// sheet; only cellRect is given y down.
INT job_ComputePlacement(PageTransform *result, const PlacementInput *input, INT pageNumber, INT side, float *cellRect)
{
    if (!result || !input || pageNumber < 1)
        return -1;
    // The gutter and the shift change the area, so they work on a copy. Both must come before the
    // cells are cut from it.
    PlacementInput w = *input;
    // 1. The page's margins against its printable area.
    PageTransform m = kIdentity;
    if (w.paperLandscape)
        m = job_ThenTransform(m, Translate(w.marginBottom - w.printableLeft, -(w.marginLeft - w.paperHeight + w.printableBottom)));
    else
        m = job_ThenTransform(m, Translate(w.marginLeft - w.printableLeft, -(w.marginTop - w.paperHeight + w.printableBottom)));
    // 2. Binding gutter.
    if (w.bindingEdge != 0)
        job_ApplyGutter(&w, side);
    // 3. Image shift.
    if (w.shiftOn) {
        INT n = w.pagesPerSheet;
        // Holds when the reader's directions agree with the sheet's. Otherwise the shift turns
        // with the content: a shift of (100, 50) moves the area by -50 in x and +100 in y.
        bool upright = (!w.layoutLandscape && (n == 1 || n == 4 || n == 16)) ||
                       (w.layoutLandscape && (n == 2 || n == 8 || n == 32));
        if (upright) {
            w.areaLeft += w.shiftX;
            w.areaRight += w.shiftX;
            w.areaTop += w.shiftY;
            w.areaBottom += w.shiftY;
        } else {
            w.areaLeft -= w.shiftY;
            w.areaRight -= w.shiftY;
            w.areaTop += w.shiftX;
            w.areaBottom += w.shiftX;
        }
    }
    // 4. 180-degree turn of the page.
    if ((w.turnMode == 1 && w.paperLandscape) || (w.turnMode == 2 && !w.paperLandscape) || w.turnMode == 3)
        m = job_ThenTransform(m, Turn(w.printableRight + w.printableLeft, w.printableTop + w.printableBottom));
    // 5. Zoom.
    const float z = w.zoomOn ? static_cast<float>(w.zoomPercent) / 100.0f : 1.0f;
    // 6. The page in its cell.
    float d = 0, cell[4] = {};
    m = job_ThenTransform(m, job_PlaceInCell(&w, pageNumber, z, &d, cell));
    // 7. Alignment in the cell.
    m = job_ThenTransform(m, job_AlignInCell(&w, side, z, d));
    // 8. The cell, y down.
    if (cellRect) {
        cellRect[0] = cell[0];
        cellRect[1] = w.sheetHeight - cell[3];
        cellRect[2] = cell[2];
        cellRect[3] = w.sheetHeight - cell[1];
    }
    *result = m;
    return 0;
}

// Corrects by one dot where a turn makes an axis run backwards. A half turn on 4800 dots sends
// column 0 to 4800, and taking 1 off gives 4799, the last column. Quarter turns are told by m11
// and m22 being exactly 0.
void job_SnapTransform(PageTransform *f)
{
    if (f->m12 == 0 && f->m21 == 0) {
        if (f->m11 < 0 && f->m22 < 0) {
            f->dx -= 1;
            f->dy -= 1;
        } else if (f->m11 > 0 && f->m22 < 0) {
            f->dx -= 1;
        } else if (f->m11 < 0 && f->m22 > 0) {
            f->dy -= 1;
        }
    } else if (f->m11 == 0 && f->m22 == 0) {
        if (f->m12 > 0 && f->m21 < 0) {
            f->dx -= 1;
        } else if (f->m12 < 0 && f->m21 > 0) {
            f->dy -= 1;
        } else if (f->m12 > 0 && f->m21 > 0) {
            f->dx -= 1;
            f->dy -= 1;
        }
    }
}

namespace {

// Takes a cell index from 0 to 31 and side 0 or 1, and passes both on counted from 1.
INT PlaceOnSheet(PageTransform *result, const PageGeometry *g, INT index, INT side, float *cellRect)
{
    if (!result || !g || index < 0 || index >= 32 || (side != 0 && side != 1))
        return -1;
    PlacementInput in;
    if (job_BuildPlacementInput(&in, g) != 0)
        return -1;
    // Without zoom the page is scaled to its cell by its printable extent: refuse a page without one.
    if (!in.zoomOn && (in.printableRight - in.printableLeft <= 0 || in.printableBottom - in.printableTop <= 0))
        return -1;
    PageTransform m;
    if (job_ComputePlacement(&m, &in, index + 1, side + 1, cellRect) != 0)
        return -1;
    // Page and sheet coordinates have y down while the placement works with y up, so it is
    // enclosed by a flip on the paper height and one on the sheet height.
    PageTransform f =
        job_ThenTransform(job_ThenTransform(PageTransform{1, 0, 0, -1, 0, in.paperHeight}, m), PageTransform{1, 0, 0, -1, 0, in.sheetHeight});
    job_SnapTransform(&f);
    // Applied first to a point: the page's own origin is the corner of its printable area, not of
    // the paper.
    f = job_ThenTransform(Translate(in.printableLeft, in.printableTop), f);
    // The back of a long-edge sheet is turned by 180 degrees as a whole, after everything on it
    // has been placed.
    if (g->duplexMode == 2 && side == 1)
        f = job_ThenTransform(f, Turn(in.sheetWidth, in.sheetHeight));
    *result = f;
    return 0;
}

// A copy of the geometry with the output paper in the paper's place and one
// page per sheet, nothing turned or zoomed, no binding and page order 0.
PageGeometry OnOutputPaper(const PageGeometry &g)
{
    // Works on a copy, so the job's geometry stays as loaded. Grid, sheet turn, layout
    // orientation, duplex mode, alignment and image shift are carried over; a caller that does not
    // want them resets them.
    PageGeometry c = g;
    c.paper = g.outputPaper;
    c.pagesPerSheet = 1;
    c.gridTurned = 0;
    c.zoomOn = 0;
    c.zoomPercent = 100;
    c.bindingEdge = 0;
    c.turnMode = 0;
    c.pageOrder = 0;
    return c;
}

// Equal margins cancel the margin step of job_ComputePlacement for a centred printable area: with
// height 2970, offset 42 and printable height 2886, 42 - 2970 + (42 + 2886) is 0.
void CentredMargins(JobPaperRecord *p)
{
    p->marginLeft = p->marginRight = p->xOffset;
    p->marginTop = p->marginBottom = p->yOffset;
}

}  // namespace

INT job_PageTransformOnSheet(PageTransform *result, const PageGeometry *g, INT index, INT side)
{
    return PlaceOnSheet(result, g, index, side, nullptr);
}

// pagesOnSide counts the pages already ended, so it is also the index of the current page: after
// two ended pages this places the third.
INT job_CurrentPageTransform(Pdev *pdev, PageTransform *result)
{
    if (!pdev)
        return -1;
    return job_PageTransformOnSheet(result, &pdev->pageGeometry, pdev->jobState.pagesOnSide,
                                    pdev->jobState.sideOfSheet);
}

// Runs the whole placement and keeps only the cell, with fractions cut off. rect is left alone on
// failure.
INT job_CellRect(INT rect[4], const PageGeometry *g, INT index, INT side)
{
    if (!rect)
        return -1;
    PageTransform t;
    float cell[4] = {};
    if (PlaceOnSheet(&t, g, index, side, cell) != 0)
        return -1;
    for (int i = 0; i < 4; i++)
        rect[i] = static_cast<INT>(cell[i]);
    return 0;
}

INT job_CurrentCellRect(Pdev *pdev, INT rect[4], INT index)
{
    if (!pdev)
        return -1;
    return job_CellRect(rect, &pdev->pageGeometry, index, pdev->jobState.sideOfSheet);
}

// The grid and sheet turn are kept, so the result still lies in the current page's cell. The
// offsets are added last and so count in sheet dots, unaffected by scale or turns.
INT job_NeutralPageTransform(Pdev *pdev, PageTransform *result, float offsetX, float offsetY, INT landscape)
{
    if (!pdev || !result)
        return -1;
    PageGeometry c = OnOutputPaper(pdev->pageGeometry);
    c.landscape = landscape ? 1 : 0;
    CentredMargins(&c.paper);
    if (job_PageTransformOnSheet(result, &c, pdev->jobState.pagesOnSide, pdev->jobState.sideOfSheet) != 0)
        return -1;
    result->dx += offsetX;
    result->dy += offsetY;
    return 0;
}

// With zero margins and a centred printable area, coordinates count from the sheet's corner
// instead of the printable corner. Index 1 wraps to the only cell of the 1 x 1 grid.
INT job_SheetTransform(Pdev *pdev, PageTransform *result)
{
    if (!pdev)
        return -1;
    PageGeometry c = OnOutputPaper(pdev->pageGeometry);
    c.landscape = 0;
    c.layoutLandscape = 0;
    c.sheetTurned = 0;
    c.columns = c.rows = 1;
    c.paper.marginLeft = c.paper.marginRight = c.paper.marginTop = c.paper.marginBottom = 0;
    c.alignment = 0;
    c.shiftMode = 0;
    return job_PageTransformOnSheet(result, &c, 1, pdev->jobState.sideOfSheet);
}

INT job_OverlayTransform(Pdev *pdev, PageTransform *result, INT x, INT y, INT landscape)
{
    if (!pdev || !result)
        return -1;
    const PageGeometry &g = pdev->pageGeometry;
    PageGeometry c = OnOutputPaper(g);
    landscape = landscape ? 1 : 0;
    CentredMargins(&c.paper);
    const INT r = Resolution(g);
    c.landscape = c.layoutLandscape = c.sheetTurned = landscape;
    c.columns = c.rows = 1;
    c.shiftMode = 0;
    if (job_PageTransformOnSheet(result, &c, 0, pdev->jobState.sideOfSheet) != 0)
        return -1;
    const bool booklet = pdev->jobOptions.booklet != 0;
    // Uses the job's own turn mode, because the copy has it cleared, and the overlay's orientation
    // instead of the page's.
    const bool turnRule = (g.turnMode == 1 && landscape) || (g.turnMode == 2 && !landscape) || g.turnMode == 3;
    const float w = job_ToDots(g.outputPaper.width, r), h = job_ToDots(g.outputPaper.height, r);
    if ((booklet && !landscape) || (!booklet && g.pagesPerSheet == 1 && turnRule))
        *result = job_ThenTransform(*result, Turn(w, h));
    // For a portrait overlay in a booklet this second half turn cancels the one above.
    if (g.bookletBinding == 2)
        *result = job_ThenTransform(*result, Turn(w, h));
    // The instance moves to the page's point (x, y), then is placed as the page
    // is (moving the paper's offsets by it sent it the other way, off the sheet).
    const PageTransform to = {1, 0, 0, 1, static_cast<float>(x), static_cast<float>(y)};
    *result = job_ThenTransform(to, *result);
    return 0;
}

// A booklet takes the opposite of the layout orientation, a single page its own orientation, and
// several pages per sheet the layout's.
INT job_OverlayLandscape(Pdev *pdev)
{
    if (!pdev)
        return 0;
    const PageGeometry &g = pdev->pageGeometry;
    if (pdev->jobOptions.booklet)
        return g.layoutLandscape ? 0 : 1;
    return g.pagesPerSheet == 1 ? g.landscape : g.layoutLandscape;
}

// ---- sheet colour state ----

INT job_SetSheetColourState(Pdev *pdev, INT value)
{
    if (!pdev)
        return -1;
    // Only the low word counts: 0x10002 sets 2, while -1 becomes 65535 and is refused.
    INT low = value & 0xFFFF;
    if (low > 3)
        return -1;
    pdev->jobState.sheetColour = low;
    return 0;
}

// Answers 0 only while a side is active and its colour is undecided, or without a device. With no
// active side the colour counts as known, so job_MarkSheetColour refuses then.
INT job_IsSheetColourKnown(const Pdev *pdev)
{
    if (!pdev)
        return 0;
    const DWORD needed = JOB_OPEN | JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE;
    return (pdev->jobState.state & needed) == needed && pdev->jobState.sheetColour == 0 ? 0 : 1;
}

// The null test must come first, since job_IsSheetColourKnown also answers 0 for null.
INT job_WantsExactGray(const Pdev *pdev)
{
    return pdev && !job_IsSheetColourKnown(pdev) && pdev->jobOptions.nearGrey == 0 ? 1 : 0;
}

// Changes only an undecided side to colour; an earlier decision, including monochrome, stays and
// gives -1.
INT job_MarkSheetColour(Pdev *pdev)
{
    if (!pdev || job_IsSheetColourKnown(pdev))
        return -1;
    pdev->jobState.sheetColour = 2;
    return 0;
}

void job_ClearJobOptions(JobOptions *options)
{
    if (options)
        std::memset(options, 0, sizeof *options);
}

// A cleared geometry has no printable extent, so the layout load and the unzoomed placement refuse
// it until a paper is filled in.
void job_ClearPageGeometry(PageGeometry *geometry)
{
    if (geometry)
        std::memset(geometry, 0, sizeof *geometry);
}

INT job_LoadLayoutSettings(PageGeometry *g, const JobOptions *o, DocumentSettings *doc)
{
    return job_LoadLayoutSettingsNaming(g, o, doc, nullptr);
}
