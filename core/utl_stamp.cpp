// Stamp placement, finishing positions and the bridge between the spooler's
// forms and the model's paper ids.
#include "utl_stamp.h"

#include "ddd.h"
#include "ddd_session.h"

#include <cmath>

namespace {

const WORD kPortrait = 1;
const WORD kLandscape = 2;
const WORD kPaperSizeItem = 8;

// Physical binding positions for logical 1-4, by (portrait, upright),
// (portrait, turned), (landscape, upright), (landscape, turned).
const WORD kBindingTable[4][4] = {
    {6, 5, 5, 6},
    {8, 4, 4, 8},
    {1, 3, 3, 1},
    {2, 7, 7, 2},
};

// Canonical positions 0-10: {staple value (item 326), punch value (item 344)}; -1 none.
const INT kLogicalFinisher[11][2] = {
    {0, 0},           {0x0101, 0x0101}, {0x0202, 0x0202}, {0x0303, 0x0303}, {0x0404, 0x0404}, {0x0103, -1},
    {0x0104, -1},     {0x0204, -1},     {0x0203, -1},     {0x0606, 0x0606}, {0x0707, -1},
};

// Physical position index 0-10: {staple value (item 320), punch value (item 341)}.
const SHORT kPhysicalFinisher[11][2] = {
    {0, 0}, {3, 2}, {5, 3}, {7, 4}, {1, 1}, {4, -1}, {2, -1}, {6, -1}, {8, -1}, {9, 5}, {10, -1},
};

// Physical index of canonical positions 1-8 by the same four layouts.
const WORD kTurningTable[8][4] = {
    {1, 2, 2, 1}, {3, 4, 4, 3}, {4, 1, 1, 4}, {2, 3, 3, 2},
    {6, 5, 5, 6}, {5, 7, 7, 5}, {7, 8, 8, 7}, {8, 6, 6, 8},
};

// The four rows of one line of a layout table, ended by the end row.
void BuildRows(const WORD results[4], PositionRow rows[5])
{
    const WORD orientations[4] = {kPortrait, kPortrait, kLandscape, kLandscape};
    const WORD classes[4] = {POSITION_CLASS_UPRIGHT, POSITION_CLASS_TURNED, POSITION_CLASS_UPRIGHT,
                             POSITION_CLASS_TURNED};
    for (int i = 0; i < 4; ++i)
        rows[i] = {orientations[i], classes[i], results[i], 0};
    rows[4] = {0, POSITION_CLASS_END, 0, 0};
}

// 1 when a pages-per-sheet count belongs to the rotation class.
bool ClassMatches(WORD rotationClass, WORD pagesPerSheet)
{
    if (rotationClass == POSITION_CLASS_UPRIGHT)
        return pagesPerSheet == 1 || pagesPerSheet == 4 || pagesPerSheet == 16;
    return pagesPerSheet == 2 || pagesPerSheet == 8 || pagesPerSheet == 32;
}

// Whole cells of size across length, one more for a part left over; a cell of
// no size (or a length of none) counts as one.
DWORD CellCount(float length, float size)
{
    if (!(size > 0.0f) || !(length > 0.0f))
        return 1;
    double whole = std::floor((double)length / (double)size);
    if (whole >= (double)STAMP_MAX_PLACEMENTS)
        return STAMP_MAX_PLACEMENTS;
    DWORD count = (DWORD)whole;
    if (length > (float)count * size)
        ++count;
    return count;
}

// The option's value as a number (the first 4 bytes, little-endian); flags,
// texts and array references are no paper id and answer 0xFFFFFFFF.
DWORD OptionNumber(const OptionRecord *option)
{
    DWORD number = 0;
    const BYTE *bytes = (const BYTE *)option->value.value;
    WORD type = option->value.type;
    if (!bytes || type == DDD_V_FLAG || type == DDD_V_STRING || type == DDD_V_ARRAY)
        return 0xFFFFFFFFu;
    WORD length = option->value.length < 4 ? option->value.length : 4;
    for (WORD i = 0; i < length; ++i)
        number |= (DWORD)bytes[i] << (8 * i);
    return number;
}

} // namespace

// Lays out a stamp on a page.
INT utl_LayoutStamp(const StampSize *page, const StampSize *box, SHORT angle, WORD mode, WORD alignment,
                    StampLayout *out)
{
    if (!page || !box || !out)
        return -1;
    float w = box->width, h = box->height;
    float a = (float)((double)angle * 3.1415926536 / 180.0);
    float s = sinf(a), c = cosf(a);
    float bw, bh;
    if (mode == STAMP_MODE_CENTRE_TURN) {
        out->originX = w / 2 - (w / 2 * c + h / 2 * s);
        out->originY = h / 2 - (-(w / 2) * s + h / 2 * c);
        bw = w;
        bh = h;
    } else if (angle >= 0) {
        out->originX = 0;
        out->originY = w * s;
        bw = w * c + h * s;
        bh = w * s + h * c;
    } else {
        float sp = sinf(-a), cp = cosf(-a);
        out->originX = h * sp;
        out->originY = 0;
        bw = w * cp + h * sp;
        bh = w * sp + h * cp;
    }
    out->matrix[0] = c;
    out->matrix[1] = s;
    out->matrix[2] = -s;
    out->matrix[3] = c;
    if (alignment != 0) {
        out->columns = 0;
        out->rows = 0;
        out->cellWidth = 0;
        out->cellHeight = 0;
        switch (alignment & 0x0F00) {
        case 0x200: out->originX += page->width / 2 - bw / 2; break;
        case 0x300: out->originX += page->width - bw; break;
        default: break;
        }
        switch (alignment & 0x000F) {
        case 2: out->originY += page->height / 2 - bh / 2; break;
        case 3: out->originY += page->height - bh; break;
        default: break;
        }
        return 1;
    }
    out->cellWidth = bw;
    out->cellHeight = bh;
    DWORD columns = CellCount(page->width, bw);
    DWORD rows = CellCount(page->height, bh);
    // The grid is kept in 16 bits; the answer is limited as well.
    if (columns > 0xFFFF)
        columns = 0xFFFF;
    if (rows > 0xFFFF)
        rows = 0xFFFF;
    out->columns = (WORD)columns;
    out->rows = (WORD)rows;
    ULONGLONG count = (ULONGLONG)columns * rows;
    return count > STAMP_MAX_PLACEMENTS ? STAMP_MAX_PLACEMENTS : (INT)count;
}

// Maps a text point to the page for one placement.
INT utl_MapStampPoint(const StampLayout *layout, const StampPoint *point, WORD placement, StampPoint *out)
{
    if (!layout || !point || !out)
        return -1;
    float x = point->x * layout->matrix[0] + point->y * layout->matrix[1] + layout->originX;
    float y = point->x * layout->matrix[2] + point->y * layout->matrix[3] + layout->originY;
    if (layout->columns != 0 && layout->rows != 0) {
        if ((DWORD)placement + 1 > (DWORD)layout->columns * layout->rows)
            return -1;
        x += layout->cellWidth * (float)(placement % layout->columns);
        y += layout->cellHeight * (float)(placement / layout->columns);
    } else if (placement != 0) {
        return -1;  // one placement only
    }
    out->x = x;
    out->y = y;
    return 0;
}

// Searches a position table for the layout.
INT utl_LookupPositionTable(const PositionRow *rows, const FinishingLayout *layout, WORD *result)
{
    if (!rows || !layout || !result)
        return 1;
    for (const PositionRow *row = rows; row->rotationClass != POSITION_CLASS_END; ++row) {
        if (row->orientation != layout->orientation)
            continue;
        if (row->rotationClass != POSITION_CLASS_UPRIGHT && row->rotationClass != POSITION_CLASS_TURNED)
            return 1;
        if (ClassMatches(row->rotationClass, layout->pagesPerSheet)) {
            *result = row->result;
            return 0;
        }
    }
    return 1;
}

// Maps the logical binding edge.
INT utl_MapBindingEdge(const FinishingLayout *layout, WORD *physical)
{
    if (!layout || !physical)
        return 1;
    if (layout->position == 0) {
        *physical = 0;
        return 0;
    }
    if (layout->position > 4)
        return 1;
    PositionRow rows[5];
    BuildRows(kBindingTable[layout->position - 1], rows);
    return utl_LookupPositionTable(rows, layout, physical);
}

// Maps a logical staple or punch position.
INT utl_MapFinisherPosition(WORD target, const FinishingLayout *layout, SHORT *physical)
{
    if (!layout || !physical)
        return 1;
    int column;
    if (target == FINISHER_TARGET_STAPLE)
        column = 0;
    else if (target == FINISHER_TARGET_PUNCH)
        column = 1;
    else
        return 1;
    int canonical = -1;
    for (int i = 0; i < 11 && canonical < 0; ++i)
        if (kLogicalFinisher[i][column] == (INT)layout->position)
            canonical = i;
    if (canonical < 0)
        return 1;
    if (canonical == 0 || canonical == 9 || canonical == 10) {
        *physical = kPhysicalFinisher[canonical][column];
        return 0;
    }
    PositionRow rows[5];
    BuildRows(kTurningTable[canonical - 1], rows);
    WORD index = 0;
    if (utl_LookupPositionTable(rows, layout, &index) != 0 || index > 10)
        return 1;
    *physical = kPhysicalFinisher[index][column];
    return 0;
}

// Every level-1 form in a new block.
INT utl_EnumFormsAlloc(HANDLE printer, FORM_INFO_1W **forms, DWORD *needed, DWORD *returned)
{
    if (!forms || !needed || !returned)
        return 10;
    *forms = NULL;
    *needed = 0;
    *returned = 0;
    if (EnumFormsW(printer, 1, NULL, 0, needed, returned) || GetLastError() != ERROR_INSUFFICIENT_BUFFER ||
        *needed == 0)
        return 3;
    FORM_INFO_1W *block = (FORM_INFO_1W *)GlobalAlloc(GPTR, *needed);
    if (!block)
        return 10;
    if (!EnumFormsW(printer, 1, (LPBYTE)block, *needed, needed, returned)) {
        GlobalFree(block);
        *returned = 0;
        return 3;
    }
    *forms = block;
    return 1;
}

// 1 when form n is built in.
INT utl_IsBuiltinForm(HANDLE printer, WORD n)
{
    if (n == 0)
        return 0;
    FORM_INFO_1W *forms = NULL;
    DWORD needed = 0, returned = 0;
    if (utl_EnumFormsAlloc(printer, &forms, &needed, &returned) != 1)
        return 0;
    INT builtin = n <= returned && (forms[n - 1].Flags & FORM_BUILTIN) ? 1 : 0;
    GlobalFree(forms);
    return builtin;
}

// The built-in form of a paper id has that number.
WORD utl_PaperIdToFormIndex(WORD id)
{
    return id;
}

// A new copy of form n's name.
INT utl_CopyFormName(HANDLE printer, WORD n, LPWSTR *name)
{
    if (!name)
        return 10;
    *name = NULL;
    FORM_INFO_1W *forms = NULL;
    DWORD needed = 0, returned = 0;
    INT rc = utl_EnumFormsAlloc(printer, &forms, &needed, &returned);
    if (rc != 1)
        return rc;
    if (returned == 0) {
        GlobalFree(forms);
        return 3;
    }
    if (n == 0 || n > returned) {
        GlobalFree(forms);
        return 2;
    }
    LPCWSTR source = forms[n - 1].pName ? forms[n - 1].pName : TEXT("");
    LPWSTR copy = (LPWSTR)GlobalAlloc(GPTR, ((SIZE_T)lstrlenW(source) + 1) * sizeof(WCHAR));
    if (copy)
        lstrcpyW(copy, source);
    GlobalFree(forms);
    if (!copy)
        return 10;
    *name = copy;
    return 1;
}

// Form n's name or null.
LPWSTR utl_GetFormName(HANDLE printer, WORD n)
{
    LPWSTR name = NULL;
    return utl_CopyFormName(printer, n, &name) == 1 ? name : NULL;
}

// 1 when the paper-size item has an option of that value.
INT utl_ModelHasPaperId(ModelSession *model, WORD id)
{
    if (!model || !model->mainFile)
        return 0;
    for (WORD n = 1; n != 0; ++n) {
        WORD type = 0;
        void *record = NULL;
        if (ddd_GetOptionByIndex(DDD_BRIEF, model->mainFile, model->linkedFile, kPaperSizeItem, n, &type, &record) !=
                DDD_OK ||
            !record)
            return 0;
        DWORD value = OptionNumber((const OptionRecord *)record);
        ddd_ReleaseRecord(record);
        if (value <= 0xFFFF && (WORD)value == id)
            return 1;
    }
    return 0;
}

// The model's paper id of a form: a built-in form whose number the model
// has, else the option whose linked record carries the form's name.
INT utl_FormIndexToPaperId(HANDLE printer, WORD formIndex, INT *paperId)
{
    if (!paperId)
        return 0;
    *paperId = 0;
    ModelSession *model = ddd_OpenSession(printer);
    if (!model)
        return 0;
    INT answer = 0;
    if (utl_IsBuiltinForm(printer, formIndex) && utl_ModelHasPaperId(model, formIndex)) {
        *paperId = formIndex;
        answer = 1;
    } else {
        LPWSTR formName = utl_GetFormName(printer, formIndex);
        if (!formName) {
            answer = 10;
        } else {
            for (WORD n = 1;; ++n) {
                WORD type = 0;
                void *record = NULL;
                WORD rc = ddd_GetOptionByIndex(DDD_BRIEF, model->mainFile, model->linkedFile, kPaperSizeItem, n, &type,
                                               &record);
                if (rc != DDD_OK || !record) {
                    answer = rc != DDD_OK ? rc : 0;
                    break;
                }
                const OptionRecord *option = (const OptionRecord *)record;
                WCHAR *linkedName = NULL;
                if (ddd_ReadRecordName(model->mainFile, model->linkedFile, option->linkType, option->linkId, 0,
                                       &linkedName) != DDD_OK ||
                    !linkedName) {
                    ddd_ReleaseRecord(record);
                    answer = 0;
                    break;
                }
                bool same = lstrcmpW(linkedName, formName) == 0;
                DWORD value = OptionNumber(option);
                GlobalFree(linkedName);
                ddd_ReleaseRecord(record);
                if (same && value <= 0xFFFF) {
                    *paperId = (INT)(WORD)value;
                    answer = 1;
                    break;
                }
                if (n == 0xFFFF)
                    break;
            }
            GlobalFree(formName);
        }
    }
    ddd_CloseSession(model);
    return answer;
}
