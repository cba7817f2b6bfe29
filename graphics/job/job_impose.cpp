// Booklet and poster imposition: which stored page goes on which position of
// which booklet side, the sections of a booklet, the transform that puts a
// page into one half of a sheet used turned by 90 degrees, the poster
// transform over a grid of tiles with each tile's part of it, and the cut
// marks of a poster tile.
#include "job_replay.h"
#include "job.h"
#include "job_page.h"
#include "job_seq.h"

#include "draw/gst.h"

#include <cstring>

namespace {


// Turns y over within the given height: with height 100, y = 30 becomes 70. Applying it twice
// gives the starting point back.
PageTransform Flip(float height)
{
    return PageTransform{1, 0, 0, -1, 0, height};
}

// A section of fewer than one sheet counts as two sheets.
INT SectionSheets(INT sheets)
{
    return sheets < 1 ? 2 : sheets;
}

} // namespace

// With s sides the booklet has 2 * s page places, and the two pages on a side mirror each other
// around its middle. Without order the sides run from the middle outwards: for first 0 and s = 4,
// side 0 holds pages 3 and 4. With order they run from the outside inwards, so side 0 holds pages
// 0 and 7.
INT job_BookletPageOnSide(INT first, INT last, INT side, INT binding, INT position, INT order, INT cover)
{
    const INT s = job_BookletSideCount(first, last, cover);
    if (s <= 0 || side < 0 || side >= s || (position != 0 && position != 1))
        return -1;
    // The cover shift applies only to the part of the booklet that starts at page 0; later
    // sections are laid out as if no cover were asked for.
    const bool coverFirst = cover && first == 0;
    INT k = side;
    INT page;
    if (!order) {
        // k decides only which half a page goes to; the page number still comes from side. Here
        // the last side, the outermost one, counts as the next side and swaps its halves.
        if (coverFirst && side == s - 1)
            k = side + 1;
        // x picks the lower page of the pair. An odd k, binding 1 and position 1 each reverse the
        // choice, so two of them together cancel out.
        bool x = ((k % 2) == 1) != (binding == 1);
        x = x != (position == 1);
        page = x ? first + s - side - 1 : first + s + side;
    } else {
        // Outermost first, the cover is side 0 and keeps its halves; the sides after it count one
        // further, so side 1 is laid out like an even side.
        if (coverFirst && side != 0)
            k = side + 1;
        bool x = ((k % 2) == 1) != (binding == 1);
        x = x != (position == 1);
        // Example with first 0, s = 4, binding 0 and no cover: side 1 has k = 1, so position 0
        // gets page 6 and position 1 gets page 1.
        page = x ? first + 2 * s - side - 1 : first + side;
    }
    // Places past the last page stay empty: with last 5 and s = 4, places 6 and 7 are blank.
    return page > last ? JOB_BOOKLET_BLANK : page;
}

// Answers 1 when the pages from first to last fill a whole section, otherwise 2. Two sheets need 8
// pages, or 6 when the section starts with the cover, which takes two places fewer.
INT job_BookletSectionDue(INT first, INT last, INT sheets, INT cover)
{
    const INT c = SectionSheets(sheets);
    if (cover && first == 0)
        return last + 1 >= 4 * c - 2 ? 1 : 2;
    return last - first + 1 >= 4 * c ? 1 : 2;
}

// Call it first with null sections to get their number, then with an array of that size; the
// second call returns 0. A count below 1 returns 0 both times and writes nothing.
INT job_SplitBookletSections(INT count, INT reverse, INT sheets, BookletSection *sections)
{
    if (count < 1)
        return 0;
    // The sections hold their page numbers as WORDs, so larger counts are refused.
    if (count > 0xFFFF)
        return -1;
    const INT c = SectionSheets(sheets);
    // Pages are rounded up to sheets of four and the sheets up to sections: 18 pages with 3 sheets
    // a section give d = 5 and n = 2.
    const INT d = (count + 3) / 4;
    const INT n = (d + c - 1) / c;
    if (!sections)
        return n;
    INT m = 0;
    for (INT j = 0; j < n; j++) {
        // The sheets are spread evenly, the earlier sections taking the remainder. For d = 5 and n
        // = 2 the sections get 3 and 2 sheets: pages 0 to 11 and 12 to 17, the second cut from 19
        // to the last page.
        INT own = d / n + (j < d % n ? 1 : 0);
        INT last = m + 4 * own - 1;
        if (last > count - 1)
            last = count - 1;
        // Reverse changes only the slot a section is stored in; its page range stays the same.
        BookletSection &s = sections[reverse ? n - 1 - j : j];
        s.first = static_cast<WORD>(m);
        s.last = static_cast<WORD>(last);
        m = last + 1;
    }
    return 0;
}

INT job_BuildBookletSide(BookletSide *side, const JobOptions *options, const PageGeometry *g, INT half, INT turned,
                         INT page)
{
    if (!side || !options || !g)
        return -1;
    std::memset(side, 0, sizeof *side);
    // A resolution that is not set counts as 600, and the same value is used for the conversion
    // and stored in the side.
    const INT rx = g->xResolution > 0 ? g->xResolution : 600;
    const INT ry = g->yResolution > 0 ? g->yResolution : 600;
    auto x = [rx](INT v) { return job_ToDots(v, rx); };
    auto y = [ry](INT v) { return job_ToDots(v, ry); };
    const JobPaperRecord &p = g->paper;
    const JobPaperRecord &o = g->outputPaper;
    side->paperWidth = x(p.width);
    side->paperHeight = y(p.height);
    side->printableLeft = x(p.xOffset);
    // The bottom is the offset plus the printable height, so y grows downwards from the top edge
    // here.
    side->printableBottom = y(p.yOffset + p.printableHeight);
    side->printableRight = x(p.xOffset + p.printableWidth);
    side->printableTop = y(p.yOffset);
    side->paperLandscape = g->landscape ? 1 : 0;
    side->outputWidth = x(o.width);
    side->outputHeight = y(o.height);
    side->areaLeft = x(o.xOffset);
    side->areaBottom = y(o.yOffset + o.printableHeight);
    side->areaRight = x(o.xOffset + o.printableWidth);
    side->areaTop = y(o.yOffset);
    side->layoutLandscape = g->layoutLandscape;
    // A landscape page has its left and right margins along the device's y.
    if (g->landscape) {
        side->marginLeft = y(p.marginLeft);
        side->marginRight = y(p.marginRight);
        side->marginTop = x(p.marginTop);
        side->marginBottom = x(p.marginBottom);
    } else {
        side->marginLeft = x(p.marginLeft);
        side->marginRight = x(p.marginRight);
        side->marginTop = y(p.marginTop);
        side->marginBottom = y(p.marginBottom);
    }
    // Alignments outside 0 to 4 become 4, which also keeps the table lookup below in range.
    INT a = g->alignment >= 0 && g->alignment <= 4 ? g->alignment : 4;
    // Odd pages take the swapped alignment: 0 with 3 and 1 with 2 on a landscape layout, 0 with 1
    // and 2 with 3 on a portrait one. Alignment 4 stays as it is.
    if (page % 2 != 0) {
        static const INT kLandscape[5] = {3, 2, 1, 0, 4};
        static const INT kPortrait[5] = {1, 0, 3, 2, 4};
        a = g->layoutLandscape ? kLandscape[a] : kPortrait[a];
    }
    side->alignment = a;
    side->xResolution = static_cast<WORD>(rx);
    side->yResolution = static_cast<WORD>(ry);
    side->bookletGutter = g->bookletGutterOn ? x(g->bookletGutter) : 0.0f;
    side->firstHalf = half == 0 ? 1 : 0;
    side->bindingTurned = turned ? 1 : 0;
    side->turnMode = static_cast<BYTE>(g->turnMode);
    side->gutterShrinks = g->bookletGutterShrinks;
    side->shiftMode = g->shiftMode;
    side->shiftX = x(g->shiftX);
    side->shiftY = y(g->shiftY);
    (void)options;
    return 0;
}

// Places the page on the sheet as if it lay turned, then turns the result back to the sheet as it
// is fed. The returned transform takes points counted from the corner of the page's printable
// area.
INT job_BookletPageTransform(PageTransform *result, const BookletSide *r)
{
    if (!result || !r)
        return -1;
    PlacementInput in;
    std::memset(&in, 0, sizeof in);
    // The record holds the upright paper, so a landscape page exchanges its width with its height
    // and x with y in its printable edges.
    if (r->paperLandscape) {
        in.paperWidth = r->paperHeight;
        in.paperHeight = r->paperWidth;
        in.printableLeft = r->printableTop;
        in.printableBottom = r->printableRight;
        in.printableRight = r->printableBottom;
        in.printableTop = r->printableLeft;
    } else {
        in.paperWidth = r->paperWidth;
        in.paperHeight = r->paperHeight;
        in.printableLeft = r->printableLeft;
        in.printableBottom = r->printableBottom;
        in.printableRight = r->printableRight;
        in.printableTop = r->printableTop;
    }
    // The sheet is used turned: its width and height exchange their roles.
    in.sheetWidth = r->outputHeight;
    in.sheetHeight = r->outputWidth;
    // The fold lies in the middle of the printable area along the sheet's height. With areaTop 100
    // and areaBottom 6900 it is at 3500: the first half covers 3500 to 6900, the other 100 to
    // 3500.
    const float m = (r->areaBottom + r->areaTop) / 2.0f;
    if (r->firstHalf) {
        in.areaLeft = m;
        in.areaBottom = r->areaRight;
        in.areaRight = r->areaBottom;
        in.areaTop = r->areaLeft;
        in.bindingEdge = 1;
    } else {
        in.areaLeft = r->areaTop;
        in.areaBottom = r->areaRight;
        in.areaRight = m;
        in.areaTop = r->areaLeft;
        in.bindingEdge = 2;
    }
    in.turnMode = r->turnMode;
    in.zoomOn = 0;
    in.zoomPercent = 100;
    in.paperLandscape = r->paperLandscape;
    in.layoutLandscape = r->layoutLandscape;
    in.sheetTurned = r->layoutLandscape;
    in.duplexMode = 0;
    in.pageOrder = 0;
    // Each half is placed as a sheet of its own with a single page, so no grid or duplex handling
    // applies inside the placement.
    in.pagesPerSheet = 1;
    in.columns = in.rows = 1;
    in.gridTurned = 0;
    // The binding gutter keeps the page the booklet gutter away from the fold.
    in.frontGutter = in.backGutter = r->outputHeight / 2.0f + r->bookletGutter;
    in.gutterShrinks = r->gutterShrinks;
    in.alignment = r->alignment;
    in.marginLeft = r->marginLeft;
    in.marginRight = r->marginRight;
    in.marginTop = r->marginTop;
    in.marginBottom = r->marginBottom;
    in.shiftOn = r->shiftMode;
    in.shiftX = r->shiftX;
    in.shiftY = r->shiftY;
    PageTransform mt;
    INT result_ = job_ComputePlacement(&mt, &in, 1, 1, nullptr);
    if (result_ != 0)
        return result_;
    // A turned binding rotates the page by 180 degrees about the middle of the turned sheet. This
    // must come before the quarter turn, while width and height are still exchanged.
    if (r->bindingTurned)
        mt = job_ThenTransform(mt, PageTransform{-1, 0, 0, -1, r->outputHeight, r->outputWidth});
    // The quarter turn sends x to y and y to outputWidth - y. On a sheet of 4960 by 7016 dots, the
    // turned point (7016, 4960) lands on (0, 7016).
    mt = job_ThenTransform(mt, PageTransform{0, 1, -1, 0, r->outputWidth, 0});
    // y is turned over in the page's height before the placement and in the sheet's height after
    // it, so the final transform starts and ends with y counted from the usual edge.
    PageTransform f = job_ThenTransform(job_ThenTransform(Flip(in.paperHeight), mt), Flip(r->outputHeight));
    // The snap works on the placement alone; the shift to the printable corner is put in front of
    // it afterwards.
    job_SnapTransform(&f);
    *result = job_ThenTransform(PageTransform{1, 0, 0, 1, in.printableLeft, in.printableTop}, f);
    return 0;
}

// Fits the page to one large sheet and records the order in which its tiles are walked. After -1
// the frame may be partly filled and must not be used.
INT job_PosterFrame(const PageGeometry *g, PosterFrame *frame)
{
    if (!g || !frame)
        return -1;
    std::memset(frame, 0, sizeof *frame);
    const INT columns = g->posterColumns, rows = g->posterRows;
    if (columns < 1 || rows < 1 || columns > 16 || rows > 16)
        return -1;
    // The page fitted to a virtual sheet of all the tiles.
    PageGeometry c = *g;
    // Only the printable parts are multiplied; the offsets count once on each edge. Tiles of 2000
    // by 2870 with offsets of 50, in a grid of 2 by 2, give a sheet of 4100 by 5840.
    const INT width = c.outputPaper.printableWidth * columns, height = c.outputPaper.printableHeight * rows;
    const INT sheetWidth = width + 2 * c.outputPaper.xOffset, sheetHeight = height + 2 * c.outputPaper.yOffset;
    // The sizes go into SHORT fields below, so a sheet beyond 32767 is refused before it could be
    // cut off.
    if (width <= 0 || height <= 0 || sheetWidth > 0x7FFF || sheetHeight > 0x7FFF || sheetWidth <= 0 ||
        sheetHeight <= 0)
        return -1;
    c.outputPaper.printableWidth = static_cast<SHORT>(width);
    c.outputPaper.printableHeight = static_cast<SHORT>(height);
    c.outputPaper.width = static_cast<SHORT>(sheetWidth);
    c.outputPaper.height = static_cast<SHORT>(sheetHeight);
    if (job_PageTransformOnSheet(&frame->transform, &c, 0, 0) != 0)
        return -1;
    const INT rx = g->xResolution > 0 ? g->xResolution : 600;
    const INT ry = g->yResolution > 0 ? g->yResolution : 600;
    // Tile sizes come from the real output paper in g, not from the enlarged copy.
    frame->tileWidth = job_ToDots(g->outputPaper.printableWidth, rx);
    frame->tileHeight = job_ToDots(g->outputPaper.printableHeight, ry);
    frame->columns = static_cast<WORD>(columns);
    frame->rows = static_cast<WORD>(rows);
    const PageTransform &t = frame->transform;
    // Only a straight or quarter-turned page walks the tiles in a known order.
    if ((t.m11 != 0) == (t.m12 != 0) || (t.m21 != 0) == (t.m22 != 0))
        return -1;
    frame->rowMajor = 1;
    frame->columnStep = 1;
    frame->rowStep = 1;
    // Off-diagonal values of opposite sign mean a quarter turn: the tiles then go column by
    // column, from the bottom row up. With 2 columns and 3 rows, tile 0 is column 0, row 2 and
    // tile 3 is column 1, row 2.
    if (t.m12 != 0 && t.m21 != 0 && ((t.m12 > 0) != (t.m21 > 0))) {
        frame->rowMajor = 0;
        frame->rowStep = -1;
    }
    frame->firstColumn = 0;
    frame->lastColumn = static_cast<SHORT>(columns - 1);
    if (frame->rowStep == 1) {
        frame->firstRow = 0;
        frame->lastRow = static_cast<SHORT>(rows - 1);
    } else {
        frame->firstRow = static_cast<SHORT>(rows - 1);
        frame->lastRow = 0;
    }
    return 0;
}

// Moves the whole poster so that the wanted tile lies at the sheet's origin. Tiles are numbered
// from 0 in the walking order of job_PosterFrame.
INT job_PosterTileTransform(PageTransform *result, const PosterFrame *f, INT tile)
{
    if (!result || !f || f->columns == 0 || f->rows == 0 || tile < 0 || tile >= f->columns * f->rows)
        return -1;
    if (f->columnStep == 0 || f->rowStep == 0)
        return -1;
    INT d, c;
    // d counts columns and c counts rows in both orders; only the one that advances first differs.
    if (f->rowMajor) {
        d = tile % f->columns;
        c = tile / f->columns;
    } else {
        d = tile / f->rows;
        c = tile % f->rows;
    }
    const INT g = f->firstColumn + d * f->columnStep;
    const INT h = f->firstRow + c * f->rowStep;
    if (g < 0 || h < 0)
        return -1;
    // The walk from the first tile must arrive here: inside the columns and
    // rows it covers, between its first and last.
    auto between = [](INT v, INT a, INT b) { return a <= b ? v >= a && v <= b : v >= b && v <= a; };
    if (!between(g, f->firstColumn, f->lastColumn) || !between(h, f->firstRow, f->lastRow))
        return -1;
    *result = f->transform;
    // In a grid of 2 by 2 walked by rows, tile 3 is column 1, row 1, so the poster moves left by
    // one tile width and up by one tile height.
    result->dx -= static_cast<float>(g) * f->tileWidth;
    result->dy -= static_cast<float>(h) * f->tileHeight;
    return 0;
}

INT job_DrawLine(Pdev *pdev, INT x0, INT y0, INT x1, INT y1)
{
    if (!pdev || !pdev->commandLayer)
        return -1;
    CommandLayer *layer = pdev->commandLayer;
    // Path coordinates are handed over multiplied by 16, so dot 100 becomes 1600; the start point
    // below must use the same scale.
    const INT to[2] = {x1 * 16, y1 * 16};
    INT result = gst_InitPath(layer);
    result |= gst_MovePoint(layer, x0 * 16, y0 * 16);
    result |= gst_AddLinePath(layer, 1, to);
    result |= gst_DrawPath(layer);
    return result != 0 ? -1 : 0;
}

INT job_SetMarkPen(Pdev *pdev, const JobMarkPen *pen, INT dashed)
{
    if (!pdev || !pdev->commandLayer || !pen)
        return -1;
    CommandLayer *layer = pdev->commandLayer;
    const INT rx = pdev->pageGeometry.xResolution > 0 ? pdev->pageGeometry.xResolution : 600;
    // The dash and gap are set for 600 dots per inch and scaled to the x resolution: 40 and 10
    // there, 20 and 5 at 300.
    const INT dashes[2] = {40 * rx / 600, 10 * rx / 600};
    static const BYTE kBlack[3] = {0, 0, 0};
    INT result = gst_SetLineWidth(layer, static_cast<FLOAT>(pen->lineWidth));
    result |= gst_SetLineCap(layer, 2);
    result |= gst_SetLineJoin(layer, 2);
    result |= dashed ? gst_SetLineTypeInt(layer, 6, 0, 2, dashes) : gst_SetLineTypeInt(layer, 1, 0, 0, nullptr);
    result |= gst_SetDrawMode(layer, 1);
    result |= gst_SetRopMode(layer, 1, 13);
    result |= gst_SetSolidColor(layer, 1, 4, kBlack);
    return result != 0 ? -1 : 0;
}

INT job_DrawPosterMarks(Pdev *pdev)
{
    if (!pdev || !pdev->commandLayer)
        return -1;
    CommandLayer *layer = pdev->commandLayer;
    const PageGeometry &g = pdev->pageGeometry;
    // The marks stand on every tile sheet as they are: their axis goes into
    // the side's own drawing, not into a transform record the tile changes.
    PageTransform neutral{};
    // This can fail before anything in the layer has changed, so returning here needs no clean-up.
    if (job_NeutralPageTransform(pdev, &neutral, 0, 0, g.landscape) != 0)
        return -1;
    // The earlier mode is kept and put back at the end. Nothing in between may return early, or
    // the layer would stay in the wrong mode.
    const DWORD cacheMode = gst_SetCacheMode(layer, 0);
    INT result = gst_SetAxis(layer, &neutral.m11) != 0 ? -1 : 0;
    const INT rx = g.xResolution > 0 ? g.xResolution : 600;
    const INT ry = g.yResolution > 0 ? g.yResolution : 600;
    INT w = job_ToDotsInt(g.outputPaper.printableWidth, rx);
    INT h = job_ToDotsInt(g.outputPaper.printableHeight, ry);
    // The marks are drawn in the page's orientation, so a landscape page exchanges the sheet's
    // width and height.
    if (g.landscape) {
        INT t = w;
        w = h;
        h = t;
    }
    // 100 tenths of a millimetre make each mark 10 mm long, about 236 dots at 600 dots per inch.
    const INT l = job_ToDotsInt(100, rx), lv = job_ToDotsInt(100, ry);
    JobMarkPen pen{};
    INT lines = job_GetMarkPen(&g, &pen);
    lines |= job_SetMarkPen(pdev, &pen, 1);
    const INT a = pen.insetX, b = pen.insetY;
    const INT e = h - b, r = w - a;
    // The first eight strokes run inwards from the four corners, two for each; the last four are
    // centred on the edges. With w = 4800 and l = 236 the middle strokes reach from 2282 to 2518.
    const INT marks[12][4] = {
        {a, e, a + l, e}, {a, e, a, e - lv}, {a, b, a + l, b}, {a, b, a, b + lv},
        {r, e, r - l, e}, {r, e, r, e - lv}, {r, b, r - l, b}, {r, b, r, b + lv},
        {w / 2 - l / 2, e, w / 2 + l / 2, e}, {w / 2 - l / 2, b, w / 2 + l / 2, b},
        {a, h / 2 + lv / 2, a, h / 2 - lv / 2}, {r, h / 2 + lv / 2, r, h / 2 - lv / 2},
    };
    // A failed line does not stop the others; it only makes the final result -1.
    for (const auto &m : marks)
        lines |= job_DrawLine(pdev, m[0], m[1], m[2], m[3]);
    // The axis is set to identity, not to what it was on entry, so drawing that follows must set
    // its own if it needs another.
    const FLOAT identity[6] = {1, 0, 0, 1, 0, 0};
    if (gst_SetAxis(layer, identity) != 0)
        result = -1;
    gst_SetCacheMode(layer, cacheMode);
    return result != 0 || lines != 0 ? -1 : 0;
}
