// Units, the model paper lookups and the resolution of the device record's
// page paper and output paper from its DEVMODE, the spooler's forms and the
// model description's paper records.
#include "gdv.h"

#include "ddd_graphics.h"
#include "ddd_session.h"
#include "utl_stamp.h"
#include "trc.h"
#include "utl_graphics.h"

#include <cstring>
#include <string>

namespace {

// Lookup answers: the record and 0, DDD_END when none matches, another status on error.
const WORD kFound = DDD_OK;
const WORD kNone = DDD_END;
// Header field of the model: the grid (0.1 mm) that custom sizes are cut to.
const DWORD kCustomGridField = 10;
// Within this many tenths of a millimetre a size matches a model paper.
const INT kSizeTolerance = 10;
// A paper whose word after the size pairs is this prints on the model's default paper.
const WORD kPrintsOnDefault = 0xFFFF;

// ---- model paper lookups ----

WORD PaperByCode(Pdev *pdev, WORD code, PaperRecord **out)
{
    *out = nullptr;
    WORD type = 0;
    void *record = nullptr;
    WORD status = ddd_FindOption(DDD_FULL, pdev->mainFile, pdev->linkedFile, DDD_ITEM_PAPER, &code, &type, &record);
    if (status != DDD_OK)
        return status == DDD_BAD ? kNone : status;
    if (type != DDD_T_PAPER) {
        ddd_ReleaseRecord(record);
        return kNone;
    }
    *out = reinterpret_cast<PaperRecord *>(record);
    return kFound;
}

// Visits the model's paper records by index from 1; match answers true to keep one.
template <typename Match>
WORD PaperWhere(Pdev *pdev, PaperRecord **out, Match match)
{
    *out = nullptr;
    WORD count = ddd_GetRecordCount(pdev->mainFile, DDD_T_PAPER);
    for (WORD k = 1; k <= count; k++) {
        void *record = nullptr;
        WORD status = ddd_LoadRecordByIndex(DDD_FULL, pdev->mainFile, pdev->linkedFile, DDD_T_PAPER, k, &record);
        if (status == DDD_END)
            break;
        if (status != DDD_OK)
            return status;
        if (match(reinterpret_cast<PaperRecord *>(record))) {
            *out = reinterpret_cast<PaperRecord *>(record);
            return kFound;
        }
        ddd_ReleaseRecord(record);
    }
    return kNone;
}

bool SameName(const WCHAR *a, const WCHAR *b)
{
    if (!a || !b)
        return false;
    while (*a && *a == *b) {
        a++;
        b++;
    }
    return *a == *b;
}

WORD PaperByName(Pdev *pdev, const WCHAR *name, PaperRecord **out)
{
    return PaperWhere(pdev, out, [&](PaperRecord *p) { return SameName(p->name, name); });
}

// The first paper (custom paper codes skipped) whose width and height each lie
// within 1 mm of the size; a paper turned the other way does not match.
WORD PaperBySize(Pdev *pdev, INT width, INT height, PaperRecord **out)
{
    return PaperWhere(pdev, out, [&](PaperRecord *p) {
        if (itm_IsCustomPaperCode(p->head.id))
            return false;
        INT dw = static_cast<INT>(p->size.cx) - width, dh = static_cast<INT>(p->size.cy) - height;
        return dw >= -kSizeTolerance && dw <= kSizeTolerance && dh >= -kSizeTolerance && dh <= kSizeTolerance;
    });
}

WORD DefaultPaper(Pdev *pdev, PaperRecord **out)
{
    *out = nullptr;
    void *value = nullptr;
    WORD type = 0;
    WORD status = ddd_ReadItemDefault(pdev->mainFile, pdev->linkedFile, ITEM_DM_PAPER_SIZE, &value, &type);
    if (status != DDD_OK)
        return status == DDD_END ? kNone : status;
    WORD code = 0;
    if (value)
        std::memcpy(&code, value, sizeof code);
    GlobalFree(value);
    return PaperByCode(pdev, code, out);
}

// The model paper of a frame's name: by its built-in form index, else by name.
WORD PaperOfName(Pdev *pdev, const WCHAR *name, PaperRecord **out)
{
    WORD index = utl_BuiltinFormIndex(pdev->printer, name);
    if (index) {
        WORD status = PaperByCode(pdev, index, out);
        if (status != kNone)
            return status;
    }
    return PaperByName(pdev, name, out);
}

bool IsFixedSize(const PaperRecord *paper)
{
    return paper->size.cx == paper->maxSize.cx;
}

void Release(PaperRecord *paper)
{
    if (paper)
        ddd_ReleaseRecord(paper);
}

// ---- frames ----

// Keeps a signed rectangle in the frame; false when a margin passes the paper
// (the unsigned fields would wrap).
bool SetRect(PaperFrame *frame, INT left, INT top, INT right, INT bottom, INT width, INT height)
{
    if (left < 0 || top < 0 || right < left || bottom < top || width <= 0 || height <= 0) {
        trc_Printf(TEXT("paper: the margins (%d, %d, %d, %d) do not fit the paper %d x %d"), left, top, right, bottom,
                   width, height);
        return false;
    }
    frame->left = static_cast<DWORD>(left);
    frame->top = static_cast<DWORD>(top);
    frame->right = static_cast<DWORD>(right);
    frame->bottom = static_cast<DWORD>(bottom);
    frame->width = static_cast<DWORD>(width);
    frame->height = static_cast<DWORD>(height);
    return true;
}

void SetName(PaperFrame *frame, const WCHAR *name)
{
    utl_CopyWideBounded(frame->name, name ? name : TEXT(""), 32);
}

bool NoMargins(Pdev *pdev)
{
    return gdv_GetModelValue(pdev, ITEM_EDGE_TO_EDGE) == 1;
}

// The paper's margins measured against a size in tenths of a millimetre.
bool MarginsFor(Pdev *pdev, PaperFrame *frame, const PaperRecord *paper, INT width, INT height, INT growRight = 0,
                INT growBottom = 0)
{
    INT l = 0, t = 0, r = 0, b = 0;
    if (paper && !NoMargins(pdev)) {
        l = paper->marginLeftTop.cx;
        t = paper->marginLeftTop.cy;
        r = paper->marginRightBottom.cx + growRight;
        b = paper->marginRightBottom.cy + growBottom;
    }
    return SetRect(frame, gdv_TenthsToUnits(l), gdv_TenthsToUnits(t), gdv_TenthsToUnits(width - r),
                   gdv_TenthsToUnits(height - b), gdv_TenthsToUnits(width), gdv_TenthsToUnits(height));
}

// Margins of a custom size: those of the model's custom paper, with the right
// and bottom margins grown by what the model's grid leaves over.
bool CustomMargins(Pdev *pdev, PaperFrame *frame, INT width, INT height)
{
    PaperRecord *custom = nullptr;
    WORD status = PaperByCode(pdev, PAPER_CODE_USER_FIRST, &custom);
    if (status != kFound && status != kNone)
        return false;
    INT grid = static_cast<INT>(ddd_GetHeaderNumber(pdev->mainFile, kCustomGridField, 2, 0));
    INT growRight = grid > 1 ? width % grid : 0, growBottom = grid > 1 ? height % grid : 0;
    bool ok = MarginsFor(pdev, frame, custom, width, height, growRight, growBottom);
    Release(custom);
    return ok;
}

// Gives the frame the name of the built-in form its model paper stands for.
void FixName(Pdev *pdev, PaperFrame *frame)
{
    if (!frame->modelPaper || !utl_IsBuiltinForm(pdev->printer, frame->modelPaper->head.id))
        return;
    FORM_INFO_1W *form = nullptr;
    if (utl_GetFormByIndex(pdev->printer, frame->modelPaper->head.id, &form) == UTL_FORM_DONE) {
        SetName(frame, form->pName);
        GlobalFree(form);
    }
}

// Keeps a model paper in a frame, releasing the one it held.
void KeepPaper(PaperFrame *frame, PaperRecord *paper)
{
    if (frame->modelPaper && frame->modelPaper != paper)
        Release(frame->modelPaper);
    frame->modelPaper = paper;
}

// Form size in tenths of a millimetre.
void FormTenths(const FORM_INFO_1W *form, INT *width, INT *height)
{
    *width = gdv_FormToTenths(form->Size.cx);
    *height = gdv_FormToTenths(form->Size.cy);
}

// ---- page paper ----

enum Outcome { DONE, NEXT, FAILED };

Outcome PageByForm(Pdev *pdev, PaperFrame *frame)
{
    const WCHAR *formName = gdv_GetModelString(pdev, ITEM_DM_FORM_NAME);
    FORM_INFO_1W *form = nullptr;
    INT r = utl_GetFormByName(pdev->printer, formName ? formName : TEXT(""), &form);
    if (r == UTL_FORM_NOT_FOUND || (r == UTL_FORM_BAD_ARGUMENT && !formName))
        return NEXT;
    if (r != UTL_FORM_DONE)
        return FAILED;
    INT w = 0, h = 0;
    FormTenths(form, &w, &h);
    SetName(frame, formName);
    PaperRecord *paper = nullptr;
    WORD status = PaperOfName(pdev, formName, &paper);
    GlobalFree(form);
    if (status != kFound && status != kNone)
        return FAILED;
    if (status == kNone)
        return CustomMargins(pdev, frame, w, h) ? DONE : FAILED;
    bool ok = IsFixedSize(paper) ? MarginsFor(pdev, frame, paper, w, h) : CustomMargins(pdev, frame, w, h);
    KeepPaper(frame, paper);
    frame->source = 0;
    return ok ? DONE : FAILED;
}

Outcome PageBySize(Pdev *pdev, PaperFrame *frame)
{
    INT w = static_cast<SHORT>(gdv_GetModelValue(pdev, ITEM_DM_PAPER_WIDTH));
    INT h = static_cast<SHORT>(gdv_GetModelValue(pdev, ITEM_DM_PAPER_LENGTH));
    PaperRecord *paper = nullptr;
    WORD status = PaperBySize(pdev, w, h, &paper);
    if (status != kFound && status != kNone)
        return FAILED;
    if (status == kNone) {
        SetName(frame, nullptr);
        return CustomMargins(pdev, frame, w, h) ? DONE : FAILED;
    }
    if (IsFixedSize(paper)) {
        gdv_FillFrameFromPaper(pdev, frame, paper);
        if (!frame->width)
            return FAILED;
        FixName(pdev, frame);
        return DONE;
    }
    bool ok = CustomMargins(pdev, frame, w, h);
    KeepPaper(frame, paper);
    return ok ? DONE : FAILED;
}

Outcome PageByCode(Pdev *pdev, PaperFrame *frame)
{
    WORD code = gdv_GetModelValue(pdev, ITEM_DM_PAPER_SIZE);
    PaperRecord *paper = nullptr;
    WORD status = PaperByCode(pdev, code, &paper);
    if (status != kFound && status != kNone)
        return FAILED;
    if (status == kFound && IsFixedSize(paper)) {
        gdv_FillFrameFromPaper(pdev, frame, paper);
        if (!frame->width)
            return FAILED;
        FixName(pdev, frame);
        return DONE;
    }
    FORM_INFO_1W *form = nullptr;
    INT r = code ? utl_GetFormByIndex(pdev->printer, code, &form) : UTL_FORM_NOT_FOUND;
    if (r != UTL_FORM_DONE) {
        Release(paper);
        return r == UTL_FORM_NOT_FOUND || r == UTL_FORM_SPOOLER_ERROR ? NEXT : FAILED;
    }
    INT w = 0, h = 0;
    FormTenths(form, &w, &h);
    GlobalFree(form);
    SetName(frame, nullptr);
    bool ok = CustomMargins(pdev, frame, w, h);
    KeepPaper(frame, paper);
    return ok ? DONE : FAILED;
}

Outcome PageByDefault(Pdev *pdev, PaperFrame *frame)
{
    PaperRecord *paper = nullptr;
    if (DefaultPaper(pdev, &paper) != kFound)
        return FAILED;
    bool ok = MarginsFor(pdev, frame, paper, paper->size.cx, paper->size.cy);
    SetName(frame, paper->name);
    Release(paper);
    return ok ? DONE : FAILED;
}

bool ResolvePagePaper(Pdev *pdev)
{
    PaperFrame *frame = &pdev->pagePaper;
    DWORD fields = gdv_GetModelDword(pdev, ITEM_DM_FIELDS);
    Outcome o = NEXT;
    if (fields & DM_FORMNAME)
        o = PageByForm(pdev, frame);
    if (o == NEXT && (fields & (DM_PAPERWIDTH | DM_PAPERLENGTH)))
        o = PageBySize(pdev, frame);
    if (o == NEXT && (fields & DM_PAPERSIZE))
        o = PageByCode(pdev, frame);
    if (o == NEXT)
        o = PageByDefault(pdev, frame);
    return o == DONE;
}

// ---- output paper ----

// The frame filled from the model's default paper, source 1.
bool OutputFromDefault(Pdev *pdev, PaperFrame *frame)
{
    PaperRecord *paper = nullptr;
    if (DefaultPaper(pdev, &paper) != kFound)
        return false;
    gdv_FillFrameFromPaper(pdev, frame, paper);
    if (!frame->width)
        return false;
    FixName(pdev, frame);
    frame->source = 1;
    return true;
}

// A copy of the page frame over a model paper.
void OutputAsPage(Pdev *pdev, PaperRecord *paper)
{
    PaperRecord *held = pdev->outputPaper.modelPaper;
    pdev->outputPaper = pdev->pagePaper;
    pdev->outputPaper.modelPaper = held;
    KeepPaper(&pdev->outputPaper, paper);
    pdev->outputPaper.landscape = 0;
    pdev->outputPaper.source = 0;
}

bool ResolveOutputPaper(Pdev *pdev)
{
    PaperFrame *frame = &pdev->outputPaper;
    WORD chosen = gdv_GetModelValue(pdev, ITEM_OUTPUT_PAPER);
    if (chosen != PAPER_CODE_SAME_AS_PAPER) {
        PaperRecord *paper = nullptr;
        WORD status = PaperByCode(pdev, chosen, &paper);
        if (status != kFound && status != kNone)
            return false;
        if (status == kFound) {
            FORM_INFO_1W *form = nullptr;
            INT r = utl_IsBuiltinForm(pdev->printer, paper->head.id)
                        ? utl_GetFormByIndex(pdev->printer, paper->head.id, &form)
                        : utl_GetFormByName(pdev->printer, paper->name, &form);
            if (r == UTL_FORM_DONE) {
                INT w = 0, h = 0;
                FormTenths(form, &w, &h);
                GlobalFree(form);
                bool ok = MarginsFor(pdev, frame, paper, w, h);
                SetName(frame, paper->name);
                KeepPaper(frame, paper);
                frame->source = 0;
                FixName(pdev, frame);
                return ok;
            }
            if (!IsFixedSize(paper)) {
                Release(paper);
                return false;
            }
            gdv_FillFrameFromPaper(pdev, frame, paper);
            if (!frame->width)
                return false;
            FixName(pdev, frame);
            return true;
        }
    }
    PaperRecord *paper = nullptr;
    WORD status = PaperOfName(pdev, pdev->pagePaper.name, &paper);
    if (status != kFound && status != kNone)
        return false;
    if (status == kFound && ddd_GetPaperWord(paper) == kPrintsOnDefault) {
        Release(paper);
        // The default paper is filled in whole, also when it is at least as
        // large as the page paper (source 1, resolved again when the paper
        // region changes), so that the frame's readers find its size and margins.
        PaperFrame page = pdev->pagePaper;
        if (!OutputFromDefault(pdev, frame))
            return false;
        if (frame->width < page.width || frame->height < page.height)
            frame->source = 0;
        return true;
    }
    if (status == kFound) {
        INT w = gdv_UnitsToTenths(static_cast<INT>(pdev->pagePaper.width)), h = gdv_UnitsToTenths(static_cast<INT>(pdev->pagePaper.height));
        bool within = w >= paper->size.cx && w <= paper->maxSize.cx && h >= paper->size.cy && h <= paper->maxSize.cy;
        if (IsFixedSize(paper) || within) {
            OutputAsPage(pdev, paper);
            return true;
        }
        Release(paper);
    }
    if (gdv_GetModelValue(pdev, ITEM_DM_PAPER_SIZE) == PAPER_CODE_DEVMODE_SIZE) {
        PaperRecord *custom = nullptr;
        WORD found = PaperByCode(pdev, PAPER_CODE_USER_FIRST, &custom);
        if (found != kFound && found != kNone)
            return false;
        if (found == kFound) {
            OutputAsPage(pdev, custom);
            return true;
        }
    }
    return OutputFromDefault(pdev, frame);
}

} // namespace

INT gdv_MicronsToUnits(INT microns)
{
    return static_cast<INT>(static_cast<float>(microns) * 18432.0f / 25400.0f);
}

INT gdv_UnitsToMicrons(INT units)
{
    return static_cast<INT>(static_cast<float>(units) * 25400.0f / 18432.0f);
}

INT gdv_UnitsToPixels(INT units, INT dpi)
{
    return static_cast<INT>(static_cast<float>(units) * static_cast<float>(dpi) / 18432.0f);
}

INT gdv_TenthsToUnits(INT tenths)
{
    return gdv_MicronsToUnits(tenths * 100);
}

INT gdv_UnitsToTenths(INT units)
{
    return (gdv_UnitsToMicrons(units) + 50) / 100;
}

INT gdv_FormToTenths(INT value)
{
    return (value + 50) / 100;
}

void gdv_FillFrameFromPaper(Pdev *pdev, PaperFrame *frame, PaperRecord *paper)
{
    SetName(frame, paper->name);
    if (!MarginsFor(pdev, frame, paper, paper->size.cx, paper->size.cy))
        frame->width = 0;  // the caller fails on a frame without size
    frame->landscape = 0;
    frame->source = 0;
    KeepPaper(frame, paper);
}

void gdv_TurnLandscape(PaperFrame *frame)
{
    DWORD w = frame->width;
    DWORD left = frame->left, top = frame->top, right = frame->right, bottom = frame->bottom;
    frame->left = top;
    frame->top = w - right;
    frame->right = bottom;
    frame->bottom = w - left;
    frame->width = frame->height;
    frame->height = w;
    frame->landscape = 1;
}

BOOL gdv_FillOutputFromDefault(Pdev *pdev)
{
    return pdev && OutputFromDefault(pdev, &pdev->outputPaper) ? TRUE : FALSE;
}

BOOL gdv_ResolvePaper(Pdev *pdev)
{
    if (!ResolvePagePaper(pdev) || !ResolveOutputPaper(pdev))
        return FALSE;
    DWORD fields = gdv_GetModelDword(pdev, ITEM_DM_FIELDS);
    if ((fields & DM_ORIENTATION) && gdv_GetModelValue(pdev, ITEM_DM_ORIENTATION) == DMORIENT_LANDSCAPE)
        gdv_TurnLandscape(&pdev->pagePaper);
    return TRUE;
}
