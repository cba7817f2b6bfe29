// Engine paths and clip regions: PATHOBJ enumeration in records, bounds, the
// outline paths of clip regions and their deletion, and their builders.
#include "eng_internal.h"

#include "plt/gdi.h"

#include <algorithm>
#include <atomic>

namespace {

// Makes path and clip objects, lets a driver read them through the engine calls, and frees them.
// plt_MakePath cuts figures into records with ddi_AddRun, and ddi_NewPath copies records into one
// point array and works out the bounds and the curve count. PATHOBJ_bEnum then walks the records
// with a cursor kept in the path itself, so two readers of one path disturb each other. A clip
// holds its own copy of an outline; CLIPOBJ_ppoGetPath makes a new path from it, which has to go
// back through EngDeletePath.
std::atomic<ULONG> g_clipUniq{0};

ULONG ddi_NextClipUniq()
{
    // Using the value the increment returns, not a later read of the counter, gives concurrent
    // callers different numbers. After 0xFFFFFFFF the count wraps to 0 and the next line moves on
    // to 1.
    ULONG n = ++g_clipUniq;
    return n ? n : ++g_clipUniq;  // 0 would tell the driver not to cache
}

// Appends the pieces of one run of a figure as records of at most limit points
// (0: no limit); curve records hold whole curves, the figure's first record
// its start point too.
void ddi_AddRun(std::vector<PltPathRecord> &out, const PltPathRun &run, const POINTFIX *start, bool last,
                bool closed, ULONG limit)
{
    size_t step = run.beziers ? 3 : 1;
    size_t at = 0, total = run.points.size();
    bool first = start != nullptr;
    do {
        size_t room = limit ? limit : total + 1;
        if (first)
            room = room > 1 ? room - 1 : 1;
        // Rounds down to whole curves, but takes at least one piece so that a small limit is
        // exceeded instead of stalling the loop. A limit of 8 on a first curve record leaves room
        // 7, 7 / 3 = 2 curves, take 6, and 7 points with the start.
        size_t take = std::max<size_t>(room / step, 1) * step;
        take = std::min(take, total - at);
        PltPathRecord record;
        record.flags = (first ? PD_BEGINSUBPATH : 0) | (run.beziers ? PD_BEZIERS : 0);
        if (first)
            record.points.push_back(*start);
        record.points.insert(record.points.end(), run.points.begin() + (ptrdiff_t)at,
                             run.points.begin() + (ptrdiff_t)(at + take));
        at += take;
        if (last && at == total)
            record.flags |= PD_ENDSUBPATH | (closed ? PD_CLOSEFIGURE : 0);
        out.push_back(std::move(record));
        first = false;
    } while (at < total);
}

// A device coordinate in 28.4, held within the range 28.4 can carry.
FIX ddi_ToFix(LONG v)
{
    // Clamped before the multiplication so that the product fits a LONG: 0x7FFFFFF * 16 =
    // 2147483632.
    const LONG kLimit = 0x7FFFFFF;
    return (v < -kLimit ? -kLimit : v > kLimit ? kLimit : v) * 16;
}

} // namespace

DdiPath *ddi_Path(PATHOBJ *path)
{
    auto *p = reinterpret_cast<DdiPath *>(path);
    return p && p->mark == kDdiPathMark && p->data ? p : nullptr;
}

DdiClip *ddi_Clip(CLIPOBJ *clip)
{
    auto *c = reinterpret_cast<DdiClip *>(clip);
    return c && c->mark == kDdiClipMark && c->data ? c : nullptr;
}

// Works in two passes: the first gathers points and bounds, the second builds records that point
// into the gathered array. PO_BEZIERS is added to fl when a record holds curves, so callers need
// not set it.
DdiPath *ddi_NewPath(const std::vector<PltPathRecord> &records, FLONG fl)
{
    auto *path = new DdiPath{};
    path->mark = kDdiPathMark;
    path->data = new DdiPathData();
    DdiPathData &d = *path->data;
    size_t total = 0;
    for (const auto &r : records)
        total += r.points.size();
    d.points.reserve(total);
    // The first point seeds the bounds; starting from the zero rectangle would pull the origin
    // into them. Without points they stay zero.
    bool any = false;
    for (const auto &r : records) {
        for (const POINTFIX &p : r.points) {
            if (!any) {
                d.bounds = RECTFX{p.x, p.y, p.x, p.y};
                any = true;
            }
            d.bounds.xLeft = std::min(d.bounds.xLeft, p.x);
            d.bounds.yTop = std::min(d.bounds.yTop, p.y);
            d.bounds.xRight = std::max(d.bounds.xRight, p.x);
            d.bounds.yBottom = std::max(d.bounds.yBottom, p.y);
        }
        d.points.insert(d.points.end(), r.points.begin(), r.points.end());
    }
    // Record pointers are taken once d.points has its final size, as a vector that grows moves its
    // points and would leave earlier pointers dangling.
    size_t at = 0;
    ULONG curves = 0;
    for (const auto &r : records) {
        PATHDATA data{r.flags, (ULONG)r.points.size(), r.points.empty() ? nullptr : d.points.data() + at};
        d.records.push_back(data);
        at += r.points.size();
        // A figure's start point draws nothing by itself: 4 points with PD_BEGINSUBPATH are 3
        // lines, or 1 curve with PD_BEZIERS. The empty test keeps the unsigned subtraction from
        // wrapping.
        size_t segments = r.points.size() - ((r.flags & PD_BEGINSUBPATH) && !r.points.empty() ? 1 : 0);
        curves += (ULONG)((r.flags & PD_BEZIERS) ? segments / 3 : segments);
        if (r.flags & PD_BEZIERS)
            fl |= PO_BEZIERS;
    }
    path->po.fl = fl;
    path->po.cCurves = curves;
    return path;
}

void ddi_FreePath(DdiPath *path)
{
    if (!path)
        return;
    delete path->data;
    path->mark = 0;
    delete path;
}

// ---- engine calls ----

VOID APIENTRY PATHOBJ_vEnumStart(PATHOBJ *ppo)
{
    if (DdiPath *path = ddi_Path(ppo))
        path->data->next = 0;
}

// TRUE says that more records follow, so the last record comes with FALSE and must be used before
// the loop ends. Three records give TRUE, TRUE, FALSE; a fourth call gives FALSE and a zeroed
// record. The points still belong to the path.
BOOL APIENTRY PATHOBJ_bEnum(PATHOBJ *ppo, PATHDATA *ppd)
{
    DdiPath *path = ddi_Path(ppo);
    if (!ppd)
        return FALSE;
    *ppd = PATHDATA{};
    if (!path || path->data->next >= path->data->records.size())
        return FALSE;
    *ppd = path->data->records[path->data->next++];
    return path->data->next < path->data->records.size();
}

VOID APIENTRY PATHOBJ_vGetBounds(PATHOBJ *ppo, PRECTFX prectfx)
{
    if (!prectfx)
        return;
    DdiPath *path = ddi_Path(ppo);
    *prectfx = path ? path->data->bounds : RECTFX{};
}

// A rectangle clip answers its rectangle as one closed figure; a complex one a
// copy of its outline; a trivial one has none.
PATHOBJ *APIENTRY CLIPOBJ_ppoGetPath(CLIPOBJ *pco)
{
    DdiClip *clip = ddi_Clip(pco);
    if (!clip) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DdiPath *path = nullptr;
    if (pco->iDComplexity == DC_RECT) {
        const RECTL &r = pco->rclBounds;
        FIX left = ddi_ToFix(r.left), top = ddi_ToFix(r.top), right = ddi_ToFix(r.right), bottom = ddi_ToFix(r.bottom);
        PltPathRecord record;
        record.flags = PD_BEGINSUBPATH | PD_ENDSUBPATH | PD_CLOSEFIGURE;
        record.points = {{left, top}, {right, top}, {right, bottom}, {left, bottom}};
        path = ddi_NewPath({record}, 0);
    } else if (pco->iDComplexity == DC_COMPLEX) {
        path = ddi_NewPath(clip->data->records, clip->data->pathFlags);
    } else {
        return nullptr;
    }
    // EngDeletePath frees only paths with this flag. PltDdiFree would free the path but leave its
    // handle counted, so a path from here must not be put in a PltDdiOwner.
    path->data->fromClip = true;
    path->data->counted = gob_AddCounted(PLT_GDI_PATH);
    return &path->po;
}

// Frees a path of CLIPOBJ_ppoGetPath; a builder's path stays with its owner.
VOID APIENTRY EngDeletePath(PATHOBJ *ppo)
{
    DdiPath *path = ddi_Path(ppo);
    if (!path || !path->data->fromClip)
        return;
    gob_RemoveCounted(path->data->counted, PLT_GDI_PATH);
    ddi_FreePath(path);
}

// ---- builders ----

void PltDdiFree::operator()(PATHOBJ *path) const
{
    ddi_FreePath(ddi_Path(path));
}

void PltDdiFree::operator()(CLIPOBJ *clip) const
{
    DdiClip *c = ddi_Clip(clip);
    if (!c)
        return;
    delete c->data;
    c->mark = 0;
    delete c;
}

// A figure's first run carries the start point and its last run the end flags. One empty run, or a
// curve run whose points are not a multiple of three, makes the whole path null.
PltDdiOwner<PATHOBJ> plt_MakePath(const std::vector<PltPathFigure> &figures, FLONG fl, ULONG recordPoints)
{
    std::vector<PltPathRecord> records;
    for (const auto &figure : figures) {
        if (figure.runs.empty()) {
            PltPathRecord record;
            record.flags = PD_BEGINSUBPATH | PD_ENDSUBPATH | (figure.closed ? PD_CLOSEFIGURE : 0);
            record.points.push_back(figure.start);
            records.push_back(std::move(record));
            continue;
        }
        for (size_t i = 0; i < figure.runs.size(); i++) {
            const PltPathRun &run = figure.runs[i];
            if (run.points.empty() || (run.beziers && run.points.size() % 3))
                return nullptr;
            ddi_AddRun(records, run, i == 0 ? &figure.start : nullptr, i + 1 == figure.runs.size(), figure.closed,
                       recordPoints);
        }
    }
    return PltDdiOwner<PATHOBJ>(&ddi_NewPath(records, fl)->po);
}

PltDdiOwner<PATHOBJ> plt_MakePathRecords(const std::vector<PltPathRecord> &records, FLONG fl)
{
    return PltDdiOwner<PATHOBJ>(&ddi_NewPath(records, fl)->po);
}

std::vector<PltPathRecord> plt_PathRecords(PATHOBJ *path)
{
    std::vector<PltPathRecord> out;
    if (!ddi_Path(path))
        return out;
    PATHOBJ_vEnumStart(path);
    PATHDATA data;
    BOOL more;
    do {
        more = PATHOBJ_bEnum(path, &data);
        if (!data.count && !more)
            break;
        out.push_back(PltPathRecord{data.flags, std::vector<POINTFIX>(data.pptfx, data.pptfx + data.count)});
    } while (more);
    PATHOBJ_vEnumStart(path);
    return out;
}

size_t plt_LivePathCount()
{
    return plt_GdiObjectCount(PLT_GDI_PATH);
}

namespace {

PltDdiOwner<CLIPOBJ> ddi_NewClip(BYTE complexity, BYTE fComplexity, RECTL bounds)
{
    auto *clip = new DdiClip{};
    clip->mark = kDdiClipMark;
    clip->data = new DdiClipData();
    clip->co.iUniq = ddi_NextClipUniq();
    clip->co.rclBounds = bounds;
    clip->co.iDComplexity = complexity;
    clip->co.iFComplexity = fComplexity;
    clip->co.iMode = TC_RECTANGLES;
    clip->co.fjOptions = 0;
    return PltDdiOwner<CLIPOBJ>(&clip->co);
}

} // namespace

PltDdiOwner<CLIPOBJ> plt_MakeClipTrivial(RECTL bounds)
{
    return ddi_NewClip(DC_TRIVIAL, 0, bounds);
}

PltDdiOwner<CLIPOBJ> plt_MakeClipRect(RECTL rect)
{
    RECTL r{std::min(rect.left, rect.right), std::min(rect.top, rect.bottom), std::max(rect.left, rect.right),
            std::max(rect.top, rect.bottom)};
    return ddi_NewClip(DC_RECT, FC_RECT, r);
}

// Copies the outline, so the path may be freed while the clip lives. A path without records gives
// null.
PltDdiOwner<CLIPOBJ> plt_MakeClipPath(PATHOBJ *path)
{
    DdiPath *p = ddi_Path(path);
    if (!p || p->data->records.empty())
        return nullptr;
    // The device pixels the outline touches: 28.4 edges outward to whole units.
    const RECTFX &b = p->data->bounds;
    // The shift rounds left and top down; adding 15 first rounds right and bottom up: 24 (1.5)
    // becomes 1 and 40 (2.5) becomes 55 >> 4 = 3. The sum is 64-bit, as a coordinate near the LONG
    // maximum would overflow.
    RECTL bounds{b.xLeft >> 4, b.yTop >> 4, (LONG)(((LONGLONG)b.xRight + 15) >> 4),
                 (LONG)(((LONGLONG)b.yBottom + 15) >> 4)};
    auto clip = ddi_NewClip(DC_COMPLEX, FC_COMPLEX, bounds);
    DdiClip *c = ddi_Clip(clip.get());
    for (const PATHDATA &r : p->data->records)
        c->data->records.push_back(PltPathRecord{r.flags, std::vector<POINTFIX>(r.pptfx, r.pptfx + r.count)});
    c->data->pathFlags = path->fl;
    return clip;
}

// iDComplexity and the bounds stay as built, so CLIPOBJ_ppoGetPath answers as before whatever is
// set here.
void plt_SetClipFields(CLIPOBJ *clip, ULONG uniq, BYTE fComplexity, BYTE mode, BYTE options)
{
    if (!ddi_Clip(clip))
        return;
    clip->iUniq = uniq;
    clip->iFComplexity = fComplexity;
    clip->iMode = mode;
    clip->fjOptions = options;
}
