// The page ring's slots: the paper tables, page sizes, raster buffers, blank
// lines and the temporary page files of collated replays.
#include "pjl.h"
#include "pls.h"
#include "pls_compress.h"
#include "pls_ring.h"

#include <cstring>

// Internal paper codes: size in dots at 600 dpi and duplex class (1 long-edge
// sheet, 2 short-edge paper that groups four pages).
static const PaperRow kPapers[] = {
    {2, 7040, 9984, 1},  {3, 6080, 8640, 1},  {5, 7040, 4992, 2},  {7, 6080, 4352, 2},  {9, 4992, 3520, 2},
    {12, 2368, 3520, 1}, {13, 3520, 4736, 0}, {15, 2496, 5568, 0}, {25, 5120, 8448, 1}, {28, 6656, 5120, 2},
    {32, 6111, 4162, 2}, {34, 4911, 3111, 2}, {36, 2135, 4311, 0}, {37, 2287, 5511, 0}, {38, 2409, 5008, 0},
    {39, 3638, 5220, 0}, {44, 1611, 2811, 0}, {45, 0, 0, 0},       {49, 0, 0, 0},       {54, 0, 0, 0},
    {55, 5511, 2287, 0}, {56, 0, 0, 0},       {57, 0, 0, 0},       {61, 0, 0, 0},       {62, 0, 0, 0},
    {63, 0, 0, 0},       {67, 0, 0, 0},       {76, 0, 0, 0},       {-1, 0, 0, 0},
};

// Stream paper identifier to internal code, portrait and landscape (-1 not available).
struct PaperMapRow {
    INT id;
    INT portrait;
    INT landscape;
};
static const PaperMapRow kPaperMap[] = {
    {0, -1, 28}, {1, 25, -1}, {2, -1, 5},   {5, 2, -1},   {10, 3, -1},  {11, -1, 7},
    {13, 12, -1}, {14, 13, -1}, {15, -1, 9}, {226, 15, -1}, {255, 49, 49}, {-1, -1, -1},
};

// The row of an internal paper code, or NULL.
const PaperRow *pls_FindPaper(INT code)
{
    for (const PaperRow *row = kPapers; row->code != -1; ++row)
        if (row->code == code)
            return row;
    return NULL;
}

// Internal code of a stream paper identifier in an orientation, or -1.
INT pls_MapPaperId(INT id, INT landscape)
{
    for (const PaperMapRow *row = kPaperMap; row->id != -1; ++row)
        if (row->id == id)
            return landscape ? row->landscape : row->portrait;
    return -1;
}

// Takes the slot at the parser page index, zero-filled with the defaults of a new page.
INT pls_AllocPageSlot(HostContext *context)
{
    DWORD index = context->parserPage;
    if (__atomic_load_n(&context->pages[index], __ATOMIC_ACQUIRE))
        return 0;
    PageSlot *page = (PageSlot *)hst_Alloc(sizeof(PageSlot));
    if (!page)
        return 0;
    page->paperId = 2;
    page->compression = 1;
    page->copies = 1;
    page->one22 = 1;
    page->one24 = 1;
    page->job = (BYTE)context->parserJob;
    HostJobRecord *job = pjl_CurrentJob(context);
    page->mediaType = job && job->mediaType <= 2 ? job->mediaType : 0;
    EnterCriticalSection(&context->ringLock);
    __atomic_store_n(&context->pages[index], page, __ATOMIC_RELEASE);
    LeaveCriticalSection(&context->ringLock);
    return 1;
}

// Frees a page record held outside the ring, with its raster buffer.
void pls_FreePage(PageSlot *page)
{
    if (!page)
        return;
    hst_Free(page->raster);
    hst_Free(page);
}

// Frees the slot at index with its raster buffer.
void pls_FreePageSlot(HostContext *context, DWORD index)
{
    if (index >= HST_PAGE_RING)
        return;
    EnterCriticalSection(&context->ringLock);
    PageSlot *page = __atomic_exchange_n(&context->pages[index], (PageSlot *)NULL, __ATOMIC_ACQ_REL);
    // A few raster buffers are kept for the next pages of the same size: a
    // fresh buffer costs a page fault for every page of memory the lines fill,
    // as much as coding a dense page's lines takes.
    for (DWORD i = 0; page && page->raster && i < HST_SPARE_RASTERS; ++i)
        if (!context->spareRaster[i]) {
            context->spareRaster[i] = page->raster;
            context->spareCapacity[i] = pls_RasterCapacity(page->bytesPerLine, page->height);
            page->raster = NULL;
        }
    LeaveCriticalSection(&context->ringLock);
    pls_FreePage(page);
}

// Frees the kept raster buffers.
static void pls_FreeSpareRasters(HostContext *context)
{
    BYTE *spares[HST_SPARE_RASTERS];
    EnterCriticalSection(&context->ringLock);
    for (DWORD i = 0; i < HST_SPARE_RASTERS; ++i) {
        spares[i] = context->spareRaster[i];
        context->spareRaster[i] = NULL;
        context->spareCapacity[i] = 0;
    }
    LeaveCriticalSection(&context->ringLock);
    for (BYTE *spare : spares)
        hst_Free(spare);
}

// Number of empty ring entries.
INT pls_CountFreeSlots(HostContext *context)
{
    INT free = 0;
    for (DWORD i = 0; i < HST_PAGE_RING; ++i)
        if (!__atomic_load_n(&context->pages[i], __ATOMIC_ACQUIRE))
            ++free;
    return free;
}

// Frees all ten slots; the indexes start again at 0.
void pls_FreeAllPages(HostContext *context)
{
    for (DWORD i = 0; i < HST_PAGE_RING; ++i)
        pls_FreePageSlot(context, i);
    context->parserPage = 0;
    context->sendPage = 0;
    context->printedPage = 0;
}

// Bytes a raster buffer needs for every line in its longest (raw) encoding.
ULONGLONG pls_RasterCapacity(DWORD bytesPerLine, DWORD height)
{
    return (ULONGLONG)PLS_ENCODED_MAX(bytesPerLine) * height;
}

// A copy of a page with its own raster buffer of the same capacity.
PageSlot *pls_CopyPage(const PageSlot *page)
{
    PageSlot *copy = (PageSlot *)hst_Alloc(sizeof(PageSlot));
    if (!copy)
        return NULL;
    *copy = *page;
    copy->raster = NULL;
    if (page->raster) {
        ULONGLONG capacity = pls_RasterCapacity(page->bytesPerLine, page->height);
        copy->raster = (BYTE *)hst_Alloc((SIZE_T)capacity);
        if (!copy->raster) {
            hst_Free(copy);
            return NULL;
        }
        std::memcpy(copy->raster, page->raster, page->rasterBytes);
    }
    return copy;
}

// Dots of one custom side: value in its unit to 600 dpi, half up, then up to a
// multiple of 64; mm as the unit gives it. 0 for a zero or oversized side.
static DWORD pls_CustomSide(DWORD value, INT unit, SHORT *mm)
{
    ULONGLONG d;
    ULONGLONG millimetres;
    if (unit == 0) {
        d = (ULONGLONG)value * 152400u;
        millimetres = (ULONGLONG)value * 254u / 10u;
    } else if (unit == 1) {
        d = (ULONGLONG)value * 6000u;
        millimetres = value;
    } else {
        d = (ULONGLONG)value * 600u;
        millimetres = ((ULONGLONG)value + 9u) / 10u;
    }
    ULONGLONG dots = d / 254u + (d % 254u >= 127u ? 1u : 0u);
    dots = (dots + 63u) / 64u * 64u;
    if (dots == 0 || dots > PLS_MAX_DOTS)
        return 0;
    *mm = (SHORT)millimetres;
    return (DWORD)dots;
}

// Size in dots and mm of a custom size; 0 when a side is zero or too large.
INT pls_CustomSize(DWORD width, DWORD height, INT unit, WORD *widthDots, WORD *heightDots, SHORT *widthMm,
                   SHORT *heightMm)
{
    SHORT wm = 0, hm = 0;
    DWORD w = pls_CustomSide(width, unit, &wm);
    DWORD h = pls_CustomSide(height, unit, &hm);
    if (!w || !h)
        return 0;
    *widthDots = (WORD)w;
    *heightDots = (WORD)h;
    *widthMm = wm;
    *heightMm = hm;
    return 1;
}

// Takes the size of a table paper into the page; FALSE for an unknown code.
static BOOL pls_TakeTablePaper(HostContext *context, PageSlot *page, INT code)
{
    const PaperRow *row = pls_FindPaper(code);
    page->widthMm = 0;
    page->heightMm = 0;
    if (!row)
        return FALSE;
    page->paperCode = (BYTE)code;
    page->width = row->width;
    page->height = row->height;
    HostJobRecord *job = pjl_CurrentJob(context);
    if (job && job->duplex == 1 && row->duplexClass == 2)
        job->duplex = 2;
    return TRUE;
}

// Fixes the code and size in dots of the current page. A custom size that is
// zero or too large, and a table paper without a size, take the default paper,
// so that every page has lines to hold.
void pls_ResolvePageSize(HostContext *context)
{
    PageSlot *page = context->pages[context->parserPage];
    if (!page)
        return;
    INT code = pls_MapPaperId(page->paperId, page->orientation);
    if (code == -1)
        code = PLS_PAPER_DEFAULT;
    page->paperCode = (BYTE)code;
    if (code != PLS_PAPER_CUSTOM) {
        pls_TakeTablePaper(context, page, code);
    } else {
        if (page->orientation == 1) {
            SHORT w = page->customWidth;
            page->customWidth = page->customHeight;
            page->customHeight = w;
        }
        if (!pls_CustomSize((WORD)page->customWidth, (WORD)page->customHeight, page->customUnit, &page->width,
                            &page->height, &page->widthMm, &page->heightMm))
            code = PLS_PAPER_DEFAULT;
    }
    if (code != PLS_PAPER_CUSTOM && page->width == 0)
        pls_TakeTablePaper(context, page, PLS_PAPER_DEFAULT);
}

// Makes the raster buffer of the current page.
INT pls_AllocRaster(HostContext *context)
{
    PageSlot *page = context->pages[context->parserPage];
    if (!page || page->raster || page->width == 0 || page->height == 0)
        return 0;
    page->bytesPerLine = (WORD)((page->width - 1) / 8 + 1);
    const ULONGLONG capacity = pls_RasterCapacity(page->bytesPerLine, page->height);
    // A kept buffer serves a page of its size; a page of another size gives
    // back the kept buffers of other sizes.
    BYTE *unfit[HST_SPARE_RASTERS] = {};
    page->raster = NULL;
    EnterCriticalSection(&context->ringLock);
    for (DWORD i = 0; i < HST_SPARE_RASTERS; ++i) {
        if (!context->spareRaster[i])
            continue;
        if (!page->raster && context->spareCapacity[i] == capacity)
            page->raster = context->spareRaster[i];
        else if (context->spareCapacity[i] != capacity)
            unfit[i] = context->spareRaster[i];
        else
            continue;
        context->spareRaster[i] = NULL;
        context->spareCapacity[i] = 0;
    }
    LeaveCriticalSection(&context->ringLock);
    for (BYTE *spare : unfit)
        hst_Free(spare);
    if (!page->raster)
        page->raster = (BYTE *)hst_Alloc((SIZE_T)capacity);
    page->rasterBytes = 0;
    page->lines = 0;
    return page->raster ? 1 : 0;
}

// Duplex class of a page: the table's, or for a custom size 1 within the
// sizes a long-edge sheet takes.
INT pls_DuplexClass(const PageSlot *page)
{
    if (page->paperCode == PLS_PAPER_CUSTOM)
        return page->customWidth >= 762 && page->customWidth <= 3048 && page->customHeight >= 1270 &&
                       page->customHeight <= 2970
                   ? 1
                   : 0;
    const PaperRow *row = pls_FindPaper(page->paperCode);
    return row ? row->duplexClass : 0;
}

// Nonzero when two pages are on the same paper.
INT pls_SamePaper(const PageSlot *a, const PageSlot *b)
{
    if (a->paperCode != b->paperCode)
        return 0;
    if (a->paperCode == PLS_PAPER_CUSTOM)
        return a->widthMm == b->widthMm && a->heightMm == b->heightMm;
    return 1;
}

// Appends count blank lines to the current page: one encoded blank line,
// copied, stopping at the page's height.
void pls_FillBlankLines(HostContext *context, DWORD count)
{
    PageSlot *page = context->pages[context->parserPage];
    if (!page || !page->raster || page->lines >= page->height || count == 0)
        return;
    BYTE zero[PLS_MAX_LINE_BYTES] = {};
    BYTE encoded[PLS_ENCODED_MAX(PLS_MAX_LINE_BYTES)];
    DWORD n = pls_CompressLine(zero, encoded, page->bytesPerLine);
    ULONGLONG capacity = pls_RasterCapacity(page->bytesPerLine, page->height);
    while (count-- && page->lines < page->height && page->rasterBytes + (ULONGLONG)n <= capacity) {
        std::memcpy(page->raster + page->rasterBytes, encoded, n);
        page->rasterBytes += n;
        ++page->lines;
    }
}

// Makes the handle's folder of temporary page files under the module's folder:
// a new folder per handle, taken exclusively, so two handles (or processes)
// never share a file name. FALSE when none can be made.
static BOOL pls_TempFolder(HostContext *context)
{
    if (context->tempFolder[0])
        return TRUE;
    CreateDirectoryW(PLS_TEMP_ROOT, NULL);
    static volatile LONG serial = 0;
    for (int attempt = 0; attempt < 100; ++attempt) {
        LONG n = __atomic_add_fetch(&serial, 1, __ATOMIC_ACQ_REL);
        WCHAR folder[64];
        wsprintfW(folder, TEXT("%s\\pyx%u_%u"), PLS_TEMP_ROOT, (unsigned)GetCurrentProcessId(), (unsigned)n);
        if (CreateDirectoryW(folder, NULL)) {
            lstrcpynW(context->tempFolder, folder, 64);
            return TRUE;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            return FALSE;
    }
    return FALSE;
}

// Path of temporary page file number in the handle's folder.
static void pls_TempPath(HostContext *context, DWORD number, WCHAR *path)
{
    wsprintfW(path, TEXT("%s\\temp%04d.tmp"), context->tempFolder, (int)number);
}

// Writes the page record and its raster bytes to a new file; on failure the
// file is deleted and 0 answered.
INT pls_WritePageTempFile(HostContext *context, const PageSlot *page, DWORD number)
{
    if (!pls_TempFolder(context))
        return 0;
    WCHAR path[96];
    pls_TempPath(context, number, path);
    const DWORD attributes = FILE_ATTRIBUTE_TEMPORARY | FILE_ATTRIBUTE_HIDDEN;
    HANDLE file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, attributes, NULL);
    if (file == INVALID_HANDLE_VALUE && GetLastError() == ERROR_FILE_EXISTS) {
        // Only this handle writes in its folder: a file left by a replay that
        // ended early is its own.
        DeleteFileW(path);
        file = CreateFileW(path, GENERIC_WRITE, 0, NULL, CREATE_NEW, attributes, NULL);
    }
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    PageSlot head = *page;
    head.raster = NULL;
    head.ready = 0;
    DWORD written = 0;
    BOOL ok = WriteFile(file, &head, sizeof(head), &written, NULL) && written == sizeof(head);
    if (ok && page->rasterBytes) {
        ok = page->raster && WriteFile(file, page->raster, page->rasterBytes, &written, NULL) &&
             written == page->rasterBytes;
    }
    if (!CloseHandle(file))
        ok = FALSE;
    if (!ok) {
        DeleteFileW(path);
        return 0;
    }
    return 1;
}

// TRUE when a page record read from a file is one this module could have written.
static BOOL pls_CheckPageHead(const PageSlot *page, ULONGLONG fileBytes)
{
    if (page->width == 0 || page->height == 0 || page->width > PLS_MAX_DOTS || page->height > PLS_MAX_DOTS)
        return FALSE;
    if (page->bytesPerLine != (page->width - 1) / 8 + 1 || page->lines > page->height)
        return FALSE;
    if (page->rasterBytes > pls_RasterCapacity(page->bytesPerLine, page->lines))
        return FALSE;
    if (page->copies == 0 || page->job >= HST_JOB_RING)
        return FALSE;
    return fileBytes == sizeof(PageSlot) + (ULONGLONG)page->rasterBytes;
}

// Reads temporary page file number into page, checked against its size.
INT pls_ReadPageTempFile(HostContext *context, PageSlot *page, DWORD number, BOOL remove)
{
    if (!context->tempFolder[0])
        return 0;
    WCHAR path[96];
    pls_TempPath(context, number, path);
    HANDLE file = CreateFileW(path, GENERIC_READ, 0, NULL, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return 0;
    PageSlot head = {};
    DWORD got = 0;
    LARGE_INTEGER size = {};
    BOOL ok = GetFileSizeEx(file, &size) && ReadFile(file, &head, sizeof(head), &got, NULL) &&
              got == sizeof(head) && pls_CheckPageHead(&head, (ULONGLONG)size.QuadPart);
    BYTE *raster = NULL;
    if (ok) {
        raster = (BYTE *)hst_Alloc((SIZE_T)pls_RasterCapacity(head.bytesPerLine, head.height));
        ok = raster != NULL;
    }
    if (ok && head.rasterBytes)
        ok = ReadFile(file, raster, head.rasterBytes, &got, NULL) && got == head.rasterBytes;
    CloseHandle(file);
    if (!ok) {
        hst_Free(raster);
        return 0;
    }
    if (remove)
        DeleteFileW(path);
    *page = head;
    page->raster = raster;
    return 1;
}

// Deletes every temporary page file of the handle.
static void pls_DeleteTempFiles(HostContext *context)
{
    if (!context->tempFolder[0])
        return;
    WCHAR pattern[96];
    wsprintfW(pattern, TEXT("%s\\temp*.tmp"), context->tempFolder);
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW(pattern, &found);
    if (find == INVALID_HANDLE_VALUE)
        return;
    do {
        WCHAR path[96 + MAX_PATH];
        wsprintfW(path, TEXT("%s\\%s"), context->tempFolder, found.cFileName);
        DeleteFileW(path);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

// Ends the replay in progress: its held pages freed, its files deleted.
// Replay-busy is left as it is: a worker that holds the parser out with it
// must not have PYX_Write let in by this.
void pls_DeleteTempPages(HostContext *context)
{
    EnterCriticalSection(&context->ringLock);
    pls_FreePage(context->replayPageA);
    pls_FreePage(context->replayPageB);
    context->replayPageA = NULL;
    context->replayPageB = NULL;
    context->replayCount = 0;
    context->replayIndex = 0;
    context->replayContinue = 0;
    context->replayState = 0;
    context->tempFailed = 0;
    pls_DeleteTempFiles(context);
    LeaveCriticalSection(&context->ringLock);
}

// Everything of the ring at handle close.
void pls_FreeRing(HostContext *context)
{
    pls_DeleteTempPages(context);
    pls_FreeAllPages(context);
    pls_FreeSpareRasters(context);
    pls_FreeMerge(context);
    if (context->tempFolder[0]) {
        RemoveDirectoryW(context->tempFolder);
        context->tempFolder[0] = 0;
    }
}

// Parser state back to its start; the carry-over is freed. Replay-busy is
// cleared last: it lets PYX_Write in again, which must find the state reset.
void pls_ResetParser(HostContext *context)
{
    context->streamMode = HST_MODE_PJL;
    context->currentOperator = 0;
    context->nesting = 0;
    context->skipRemaining = 0;
    pls_FreeCarry(context);
    __atomic_store_n(&context->replayBusy, 0, __ATOMIC_SEQ_CST);
}
