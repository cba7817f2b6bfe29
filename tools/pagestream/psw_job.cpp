// Whole job streams and the slots a printer must print for them: the PJL
// around the byte code, the paper sizes the printer gives each page, and the
// order that copies, collation, slip sheets and duplex sheets put pages in.
#include "psw.h"

#include "rst.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

// Internal paper codes: size in dots at 600 dpi and duplex class.
struct PaperSize {
    BYTE code;
    WORD width;
    WORD height;
    BYTE duplexClass;
};
const PaperSize kPapers[] = {
    {2, 7040, 9984, 1},  {3, 6080, 8640, 1},  {5, 7040, 4992, 2},  {7, 6080, 4352, 2},
    {9, 4992, 3520, 2},  {12, 2368, 3520, 1}, {13, 3520, 4736, 0}, {15, 2496, 5568, 0},
    {25, 5120, 8448, 1}, {28, 6656, 5120, 2}, {32, 6111, 4162, 2}, {34, 4911, 3111, 2},
    {36, 2135, 4311, 0}, {37, 2287, 5511, 0}, {38, 2409, 5008, 0}, {39, 3638, 5220, 0},
    {44, 1611, 2811, 0}, {55, 5511, 2287, 0},
};

// Custom paper code.
const BYTE kCustomCode = 49;
// Code of a stream paper that has no code for its orientation.
const BYTE kDefaultCode = 5;

// Stream paper identifier to internal code, portrait and landscape (-1 none).
struct PaperMap {
    BYTE id;
    SHORT portrait;
    SHORT landscape;
};
const PaperMap kPaperMap[] = {
    {0, -1, 28},  {1, 25, -1}, {2, -1, 5},  {5, 2, -1},   {10, 3, -1},   {11, -1, 7},
    {13, 12, -1}, {14, 13, -1}, {15, -1, 9}, {226, 15, -1}, {255, 49, 49},
};

const char *const kMediaNames[] = {"PAPER", "THICK", "TRANSPARENCY", "ENVELOPE", "LABEL"};
const char *const kSlipNames[] = {"OFF", "BLANK", "COPY"};

// Paper identifier the page carries: the one written when the map knows it,
// else the slot's initial 2.
BYTE StreamPaper(const PswPage *page)
{
    for (const PaperMap &m : kPaperMap) {
        if (m.id == page->paper) {
            return page->paper;
        }
    }
    return 2;
}

// Internal paper code of a page.
BYTE PaperCode(const PswPage *page)
{
    BYTE id = StreamPaper(page);
    for (const PaperMap &m : kPaperMap) {
        if (m.id == id) {
            SHORT code = page->orientation == 1 ? m.landscape : m.portrait;
            return code < 0 ? kDefaultCode : (BYTE)code;
        }
    }
    return kDefaultCode;
}

// Custom size in dots: value in the unit, rounded half up, then up to a multiple of 64.
ULONGLONG CustomDots(WORD value, BYTE unit)
{
    ULONGLONG factor = unit == 0 ? 152400ull : unit == 1 ? 6000ull : 600ull;
    ULONGLONG dots = (value * factor + 127) / 254;
    return (dots + 63) / 64 * 64;
}

// Custom size in mm, as the printer is told it.
DWORD CustomMm(WORD value, BYTE unit)
{
    return unit == 0 ? value * 254u / 10u : unit == 1 ? value : (value + 9u) / 10u;
}

// Paper source of a slot from the 0x92 value.
BYTE SlotSource(BYTE value)
{
    switch (value) {
    case 1:
        return 0;
    case 2:
        return 1;
    case 0:
    case 3:
    case 4:
        return 255;
    default:
        return 0;
    }
}

// Appends a formatted PJL line with CR LF.
BOOL PjlLine(PswStream *s, const char *format, const char *text, DWORD number)
{
    char line[320];
    int n = text != NULL ? snprintf(line, sizeof(line), format, text) : snprintf(line, sizeof(line), format, (unsigned)number);
    if (n < 0 || (size_t)n >= sizeof(line) - 2) {
        s->failed = TRUE;
        return FALSE;
    }
    return psw_Text(s, line) && psw_Text(s, "\r\n");
}

// The settings PJL leaves a job with: copies and qty limited to 999, and qty
// wins when both are above 1 since it is set last.
void JobCounts(const PswJob *job, DWORD *copies, DWORD *qty)
{
    *copies = job->copies == 0 ? 0 : job->copies > 999 ? 999 : job->copies;
    *qty = job->qty == 0 ? 0 : job->qty > 999 ? 999 : job->qty;
    if (*copies > 1 && *qty > 1) {
        *copies = 1;
    }
}

// A slot of the expected list before it is copied out.
struct Slot {
    INT page;
    BYTE copies;
    BYTE source;
    BYTE side;
    BYTE mediaType;
};

// Groups one collated pass of pages into duplex sheets, as the ring does at
// each page end and at the end of the pass.
void DuplexPass(const PswJob *job, std::vector<Slot> *pass, std::vector<Slot> *out)
{
    std::vector<Slot> group;
    auto alone = [&](const Slot &p) { out->push_back(p); };
    // A two-page sheet: the second page first, on side 1; the first on side 2.
    auto sheet = [&](Slot first, Slot second) {
        second.side = 1;
        first.side = 2;
        first.source = 64;
        out->push_back(second);
        out->push_back(first);
    };
    auto same = [&](const Slot &a, const Slot &b) {
        const PswPage *pa = &job->pages[a.page];
        const PswPage *pb = &job->pages[b.page];
        BYTE ca = PaperCode(pa);
        if (ca != PaperCode(pb)) {
            return false;
        }
        if (ca != kCustomCode) {
            return true;
        }
        WORD wa = pa->orientation == 1 ? pa->customHeight : pa->customWidth;
        WORD ha = pa->orientation == 1 ? pa->customWidth : pa->customHeight;
        WORD wb = pb->orientation == 1 ? pb->customHeight : pb->customWidth;
        WORD hb = pb->orientation == 1 ? pb->customWidth : pb->customHeight;
        return CustomMm(wa, pa->customUnit) == CustomMm(wb, pb->customUnit) &&
               CustomMm(ha, pa->customUnit) == CustomMm(hb, pb->customUnit);
    };
    // A page that starts a group waits for a partner unless its paper has no duplex class.
    auto start = [&](const Slot &p) {
        if (psw_DuplexClass(&job->pages[p.page]) != 0) {
            group.assign(1, p);
        } else {
            group.clear();
            alone(p);
        }
    };
    for (const Slot &cur : *pass) {
        if (group.empty()) {
            start(cur);
            continue;
        }
        const Slot &prev = group.back();
        bool samePaper = same(prev, cur);
        DWORD cls = psw_DuplexClass(&job->pages[cur.page]);
        if (group.size() == 1) {
            if (!samePaper) {
                alone(group[0]);
                start(cur);
            } else if (cls == 2) {
                group.push_back(cur);
            } else {
                sheet(group[0], cur);
                group.clear();
            }
        } else if (group.size() == 2) {
            if (samePaper) {
                group.push_back(cur);
            } else {
                sheet(group[0], group[1]);
                start(cur);
            }
        } else {
            if (samePaper) {
                Slot order[4] = {group[1], cur, group[0], group[2]};
                for (int i = 0; i < 4; i++) {
                    order[i].side = (BYTE)(i + 1);
                    if (i >= 2) {
                        order[i].source = 64;
                    }
                    out->push_back(order[i]);
                }
                group.clear();
            } else {
                sheet(group[0], group[1]);
                alone(group[2]);
                start(cur);
            }
        }
    }
    // The end of the pass pairs what is left.
    if (group.size() == 3) {
        sheet(group[0], group[1]);
        alone(group[2]);
    } else if (group.size() == 2) {
        sheet(group[0], group[1]);
    } else if (group.size() == 1) {
        alone(group[0]);
    }
}

} // namespace

// Page size of a page: paper code and dots; FALSE for an unusable custom size.
BOOL psw_PageSize(const PswPage *page, BYTE *code, WORD *width, WORD *height)
{
    if (page == NULL) {
        return FALSE;
    }
    BYTE c = PaperCode(page);
    if (code != NULL) {
        *code = c;
    }
    if (c == kCustomCode) {
        WORD w = page->orientation == 1 ? page->customHeight : page->customWidth;
        WORD h = page->orientation == 1 ? page->customWidth : page->customHeight;
        ULONGLONG dw = CustomDots(w, page->customUnit);
        ULONGLONG dh = CustomDots(h, page->customUnit);
        if (dw == 0 || dh == 0 || dw > 0xFFFF || dh > 0xFFFF) {
            return FALSE;
        }
        if (width != NULL) {
            *width = (WORD)dw;
        }
        if (height != NULL) {
            *height = (WORD)dh;
        }
        return TRUE;
    }
    for (const PaperSize &p : kPapers) {
        if (p.code == c) {
            if (width != NULL) {
                *width = p.width;
            }
            if (height != NULL) {
                *height = p.height;
            }
            return TRUE;
        }
    }
    return FALSE;
}

// Orientation of a stream paper in the map.
INT psw_PaperOrientation(BYTE paper)
{
    for (const PaperMap &m : kPaperMap) {
        if (m.id == paper) {
            return m.portrait >= 0 ? 0 : 1;
        }
    }
    return -1;
}

// Duplex class of a page.
DWORD psw_DuplexClass(const PswPage *page)
{
    BYTE c = PaperCode(page);
    if (c == kCustomCode) {
        WORD w = page->orientation == 1 ? page->customHeight : page->customWidth;
        WORD h = page->orientation == 1 ? page->customWidth : page->customHeight;
        return w >= 762 && w <= 3048 && h >= 1270 && h <= 2970 ? 1 : 0;
    }
    for (const PaperSize &p : kPapers) {
        if (p.code == c) {
            return p.duplexClass;
        }
    }
    return 0;
}

// Writes the whole job stream.
BOOL psw_WriteJob(PswStream *s, const PswJob *job)
{
    if (job == NULL || (job->pageCount != 0 && job->pages == NULL) || job->mediaType > 4 || job->slipSheet > 2 ||
        (job->name != NULL && (strlen(job->name) > 80 || strpbrk(job->name, "\"\r\n\x1b") != NULL))) {
        // A name the PJL line could not carry: quotes, line ends, escapes, more than 80 characters.
        s->failed = TRUE;
        return FALSE;
    }
    psw_UniversalExit(s);
    if (job->name != NULL) {
        PjlLine(s, "@PJL JOB NAME=\"%s\" MODE=PRINTER", job->name, 0);
    } else {
        psw_Text(s, "@PJL JOB MODE=PRINTER\r\n");
    }
    // After JOB, so that the job record takes every setting.
    PjlLine(s, "@PJL SET COPIES=%u", NULL, job->copies);
    PjlLine(s, "@PJL SET QTY=%u", NULL, job->qty);
    PjlLine(s, "@PJL SET DUPLEX=%s", job->duplex ? "ON" : "OFF", 0);
    PjlLine(s, "@PJL SET MEDIATYPE=%s", kMediaNames[job->mediaType], 0);
    PjlLine(s, "@PJL SET SLIPSHEET=%s", kSlipNames[job->slipSheet], 0);
    for (DWORD i = 0; i < job->pjlCount; i++) {
        PjlLine(s, "%s", job->pjl[i], 0);
    }
    psw_Text(s, "@PJL ENTER LANGUAGE=KRDL\r\n");
    psw_BeginJob(s);
    BYTE *line = NULL;
    for (DWORD p = 0; p < job->pageCount && !s->failed; p++) {
        const PswPage *page = &job->pages[p];
        WORD width = 0;
        WORD height = 0;
        if (page->width == 0 || (page->bitmap == NULL && page->height != 0) ||
            page->stride < (page->width + 7) / 8 || !psw_PageSize(page, NULL, &width, &height)) {
            s->failed = TRUE;
            break;
        }
        psw_BeginPage(s);
        psw_PageAttribute(s, PSW_ATTR_ORIENTATION, page->orientation);
        psw_PageAttribute(s, PSW_ATTR_PAPER, page->paper);
        if (page->source != 0) {
            psw_PageAttribute(s, PSW_ATTR_SOURCE, page->source);
        }
        if (page->paper == 255) {
            psw_PageAttribute2(s, PSW_ATTR_CUSTOM_SIZE, page->customWidth, page->customHeight);
            psw_PageAttribute(s, PSW_ATTR_CUSTOM_UNIT, page->customUnit);
        }
        psw_PageAttribute(s, PSW_ATTR_COMPRESSION, page->compression);
        if (page->compression == PSW_COMPRESSION_ENCODED) {
            // Encoded lines are stored as they come, so they must have the
            // page's width: rows are cut or padded to it before encoding.
            DWORD pageBytes = (width - 1u) / 8u + 1u;
            DWORD rows = page->height;
            free(line);
            line = (BYTE *)calloc((size_t)pageBytes * (rows == 0 ? 1 : rows), 1);
            if (line == NULL) {
                s->failed = TRUE;
                break;
            }
            DWORD own = (page->width + 7) / 8;
            DWORD take = own < pageBytes ? own : pageBytes;
            for (DWORD r = 0; r < rows; r++) {
                memcpy(line + (size_t)r * pageBytes, page->bitmap + (size_t)r * page->stride, take);
            }
            psw_WriteRaster(s, line, pageBytes, pageBytes, rows, PSW_COMPRESSION_ENCODED);
        } else {
            psw_WriteRaster(s, page->bitmap, page->stride, (page->width + 7) / 8, page->height, page->compression);
        }
        psw_EndPage(s);
    }
    free(line);
    psw_EndJob(s);
    psw_UniversalExit(s);
    if (job->name != NULL) {
        PjlLine(s, "@PJL EOJ NAME=\"%s\"", job->name, 0);
    } else {
        psw_Text(s, "@PJL EOJ\r\n");
    }
    psw_UniversalExit(s);
    return s->failed ? FALSE : TRUE;
}

// Lists the slots the printer must print, in order.
DWORD psw_ExpectedPages(const PswJob *job, PswPrinted *out, DWORD capacity)
{
    if (job == NULL || (job->pageCount != 0 && job->pages == NULL)) {
        return 0;
    }
    DWORD copies = 0;
    DWORD qty = 0;
    JobCounts(job, &copies, &qty);
    if (job->duplex && (copies > 1 || job->slipSheet != 0)) {
        return 0;
    }
    BYTE media = job->mediaType <= 2 ? job->mediaType : 0;
    std::vector<Slot> pass;
    for (DWORD p = 0; p < job->pageCount; p++) {
        if (!psw_PageSize(&job->pages[p], NULL, NULL, NULL)) {
            return 0;
        }
        Slot page = {(INT)p, 1, SlotSource(job->pages[p].source), 0, media};
        if (job->slipSheet != 0) {
            // The transparency from source 0, then its slip sheet from source 1,
            // the pair again for each further copy.
            Slot transparency = page;
            transparency.source = 0;
            transparency.mediaType = 2;
            Slot slip = page;
            slip.source = 1;
            slip.mediaType = 0;
            if (job->slipSheet == PSW_SLIP_BLANK) {
                slip.page = PSW_PAGE_BLANK;
            }
            for (DWORD c = 0; c < (copies < 1 ? 1 : copies); c++) {
                pass.push_back(transparency);
                pass.push_back(slip);
            }
        } else if (job->duplex) {
            pass.push_back(page);
        } else {
            // At most 255 copies a slot; more come as further slots.
            DWORD left = copies < 1 ? 1 : copies;
            while (left > 0) {
                page.copies = (BYTE)(left > 255 ? 255 : left);
                left -= page.copies;
                pass.push_back(page);
            }
        }
    }
    std::vector<Slot> all;
    // Collated copies print every pass alike; copies and qty never both exceed 1.
    DWORD passes = copies <= 1 && qty > 1 ? qty : 1;
    for (DWORD n = 0; n < passes; n++) {
        if (job->duplex) {
            DuplexPass(job, &pass, &all);
        } else {
            all.insert(all.end(), pass.begin(), pass.end());
        }
    }
    for (DWORD i = 0; i < all.size() && i < capacity && out != NULL; i++) {
        PswPrinted *o = &out[i];
        memset(o, 0, sizeof(*o));
        const PswPage *page = &job->pages[all[i].page == PSW_PAGE_BLANK ? 0 : all[i].page];
        // A blank slip sheet has the size of the page before it.
        if (all[i].page == PSW_PAGE_BLANK && i > 0) {
            page = &job->pages[all[i - 1].page];
        }
        psw_PageSize(page, &o->paperCode, &o->width, &o->height);
        o->page = all[i].page;
        o->copies = all[i].copies;
        o->source = all[i].source;
        o->side = all[i].side;
        o->mediaType = all[i].mediaType;
    }
    return (DWORD)all.size();
}

// What a printed slot shows: the page's bitmap cut or padded with white.
BOOL psw_ExpectedBitmap(const PswJob *job, const PswPrinted *printed, BYTE *bitmap, DWORD stride)
{
    DWORD bytes = (printed->width - 1u) / 8u + 1u;
    if (job == NULL || printed == NULL || bitmap == NULL || printed->width == 0 || stride < bytes) {
        return FALSE;
    }
    for (DWORD r = 0; r < printed->height; r++) {
        memset(bitmap + (size_t)r * stride, 0, bytes);
    }
    if (printed->page == PSW_PAGE_BLANK) {
        return TRUE;
    }
    if (printed->page < 0 || (DWORD)printed->page >= job->pageCount) {
        return FALSE;
    }
    const PswPage *page = &job->pages[printed->page];
    DWORD own = (page->width + 7) / 8;
    DWORD take = own < bytes ? own : bytes;
    DWORD rows = page->height < printed->height ? page->height : printed->height;
    for (DWORD r = 0; r < rows; r++) {
        memcpy(bitmap + (size_t)r * stride, page->bitmap + (size_t)r * page->stride, take);
    }
    return TRUE;
}
