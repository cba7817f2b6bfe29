// Fuzz target of path drawing: a path, a clip, a pen, a transform and two
// brushes are built from the input with the engine objects' builders and
// drawn through drw_DrawPath into an open document, once straight to the
// stand-in library (mode 1) and once recorded into a stored page (mode 2) that
// is then played back; pattern and hatch brushes are realized through
// DrvRealizeBrush. Paths, clips and brushes come from applications: nothing
// may crash, every clip path must be deleted and every block given back.
#include "../drw_open_doc_testing.h"

#include "draw/dl.h"
#include "draw/drw.h"
#include "draw/gst.h"
#include "plt/ddi.h"
#include "plt/memory.h"

#include <vector>

namespace {

// Reads the input from the front; zeros once it runs out.
struct Reader {
    const uint8_t *data;
    size_t size, at = 0;
    uint8_t Byte() { return at < size ? data[at++] : 0; }
    uint16_t Word() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
    int16_t Short() { return static_cast<int16_t>(Word()); }
    uint32_t Dword() { return Word() | static_cast<uint32_t>(Word()) << 16; }
    // A 28.4 coordinate: mostly on the page, now and then anywhere.
    FIX Coordinate()
    {
        uint8_t kind = Byte();
        return kind < 250 ? static_cast<FIX>(Short()) * 4 : static_cast<FIX>(Dword());
    }
    POINTFIX Point() { return POINTFIX{Coordinate(), Coordinate()}; }
    FLOAT Float() { return static_cast<FLOAT>(Short()) / 64.0f; }
};

std::vector<PltPathFigure> Figures(Reader &r, unsigned most)
{
    std::vector<PltPathFigure> figures(r.Byte() % most + 1);
    for (PltPathFigure &f : figures) {
        f.start = r.Point();
        f.closed = r.Byte() & 1;
        f.runs.resize(r.Byte() % 3 + 1);
        for (PltPathRun &run : f.runs) {
            run.beziers = r.Byte() & 1;
            size_t n = r.Byte() % 16 + 1;
            if (run.beziers)
                n = n / 3 * 3 + 3;
            for (size_t i = 0; i < n; ++i)
                run.points.push_back(r.Point());
        }
    }
    return figures;
}

PltDdiOwner<PATHOBJ> Path(Reader &r)
{
    uint8_t kind = r.Byte();
    FLONG fl = (kind & 0x10) ? PO_ELLIPSE : 0;
    if (kind & 1) {
        // Records as given, bad flag combinations and counts included.
        std::vector<PltPathRecord> records(r.Byte() % 4 + 1);
        for (PltPathRecord &rec : records) {
            rec.flags = r.Byte() & PD_ALL;
            size_t n = r.Byte() % 12;
            for (size_t i = 0; i < n; ++i)
                rec.points.push_back(r.Point());
        }
        return plt_MakePathRecords(records, fl);
    }
    if (kind & 2) {
        // A rectangle, the path GDI gives most.
        POINTFIX a = r.Point(), b = r.Point();
        PltPathFigure f;
        f.start = a;
        f.closed = true;
        f.runs.push_back(PltPathRun{false, {POINTFIX{b.x, a.y}, b, POINTFIX{a.x, b.y}}});
        return plt_MakePath({f}, fl);
    }
    std::vector<PltPathFigure> figures = Figures(r, 4);
    return plt_MakePath(figures, fl, r.Byte() % 8);
}

PltDdiOwner<CLIPOBJ> Clip(Reader &r, PltDdiOwner<PATHOBJ> &shape)
{
    switch (r.Byte() % 5) {
    case 0:
        return nullptr;
    case 1:
        return plt_MakeClipTrivial();
    case 2:
        return plt_MakeClipRect(RECTL{r.Short(), r.Short(), r.Short(), r.Short()});
    case 3:
        shape = plt_MakePath(Figures(r, 2));
        return shape ? plt_MakeClipPath(shape.get()) : nullptr;
    default: {
        PltDdiOwner<CLIPOBJ> c = plt_MakeClipRect(RECTL{r.Short(), r.Short(), r.Short(), r.Short()});
        if (c)
            c->iDComplexity = r.Byte();
        return c;
    }
    }
}

PltDdiOwner<LINEATTRS> Pen(Reader &r)
{
    PltLineDesc desc;
    desc.fl = r.Byte() & (LA_GEOMETRIC | LA_ALTERNATE | LA_STARTGAP);
    desc.join = r.Byte() % 4;
    desc.endCap = r.Byte() % 4;
    desc.geometricWidth = r.Float();
    desc.cosmeticWidth = r.Byte();
    desc.miterLimit = r.Float();
    size_t styles = r.Byte() % 6;
    for (size_t i = 0; i < styles; ++i) {
        desc.geometricStyle.push_back(r.Float());
        desc.cosmeticStyle.push_back(r.Short());
    }
    desc.geometricStyleState = r.Float();
    desc.cosmeticStyleState = r.Short();
    return plt_MakeLineAttrs(desc);
}

PltDdiOwner<BRUSHOBJ> Brush(Reader &r, const PltBrushTarget &target)
{
    uint8_t kind = r.Byte() % 4;
    if (kind == 0)
        return nullptr;
    if (kind == 1)
        return plt_MakeSolidBrush(r.Dword() & 0xFFFFFF);
    if (kind == 2) {
        ULONG hatch = r.Byte() % 7, fore = r.Dword() & 0xFFFFFF, back = r.Dword() & 0xFFFFFF;
        return plt_MakeHatchBrush(hatch, fore, back, target);
    }
    static const ULONG formats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP};
    PltBitmapDesc desc;
    desc.format = formats[r.Byte() % 6];
    desc.width = r.Byte() % 17;
    desc.height = r.Byte() % 17;
    desc.topDown = r.Byte() & 1;
    std::vector<ULONG> colours(r.Byte() % 20);
    for (ULONG &c : colours)
        c = r.Dword() & 0xFFFFFF;
    std::vector<BYTE> rows(16 * 4 * 17);
    for (BYTE &b : rows)
        b = r.Byte();
    desc.rows = rows.data();
    desc.rowStep = 16 * 4;
    return plt_MakePatternBrush(desc, colours, target);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 1 << 14)
        return 0;
    drwtest::OpenDoc &d = drwtest::OpenDocument();
    OutputChannel *channel = d.pdev->channel;
    size_t paths = plt_LivePathCount();
    INT live = channel->liveBlocks;
    size_t global = plt_LiveBlocks(PLT_MEM_GLOBAL), heap = plt_LiveBlocks(PLT_MEM_HEAP);
    {
        Reader r{data, size};
        PltBrushTarget target = plt_BrushTarget(&d.so, reinterpret_cast<PFN>(reinterpret_cast<void *>(DrvRealizeBrush)));
        PltDdiOwner<PATHOBJ> path = Path(r);
        PltDdiOwner<PATHOBJ> shape;
        PltDdiOwner<CLIPOBJ> clip = Clip(r, shape);
        PltDdiOwner<LINEATTRS> pen = Pen(r);
        XFORML matrix{};
        matrix.eM11 = r.Float();
        matrix.eM12 = r.Float();
        matrix.eM21 = r.Float();
        matrix.eM22 = r.Float();
        matrix.eDx = r.Float();
        matrix.eDy = r.Float();
        if (r.Byte() & 1)
            matrix = XFORML{1, 0, 0, 1, 0, 0};
        PltDdiOwner<XFORMOBJ> xform = plt_MakeXform(matrix);
        PltDdiOwner<BRUSHOBJ> stroke = Brush(r, target);
        PltDdiOwner<BRUSHOBJ> fill = Brush(r, target);
        MIX mix = r.Word();
        FLONG fillMode = r.Byte() % 4;
        INT kind = r.Byte() % 5;
        POINTL origin{};
        origin.x = r.Short();
        origin.y = r.Short();
        POINTL *originPlace = (r.Byte() & 1) ? &origin : nullptr;
        if (path) {
            for (int mode = 1; mode <= 2; ++mode) {
                WORD page = 0;
                if (mode == 2)
                    page = drwtest::BeginStoredPage(d);
                drw_DrawPath(&d.so, path.get(), clip.get(), xform.get(), stroke.get(), pen.get(), fill.get(),
                             originPlace, mix, fillMode, kind);
                if (mode == 2) {
                    if (och_EndStoredPage(channel) != 0 || och_SeekStoredPage(channel, page) != 0)
                        __builtin_trap();
                    // The recorded page plays back; a command the library refuses
                    // on replay (as it refused it in mode 1) fails its handler.
                    BYTE buffer[1024];
                    INT played = dl_Play(channel, sizeof buffer, buffer);
                    if (played != 0 && played != -4)
                        __builtin_trap();
                }
                // The next drawing starts from a device state nobody knows.
                drw_ResetClipState(d.pdev);
                gst_ResetCache(d.pdev->commandLayer);
            }
        }
    }
    if (plt_LivePathCount() != paths || channel->liveBlocks != live || plt_LiveBlocks(PLT_MEM_GLOBAL) != global ||
        plt_LiveBlocks(PLT_MEM_HEAP) != heap)
        __builtin_trap();
    return 0;
}
