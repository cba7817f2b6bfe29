// The blocks handed to the library: the five parameter blocks kept by the
// session (render, spool, colour, device, debug), the page setup and page mode
// rewritten for every page, and the arithmetic they share. Every block is
// zero-filled before it is written and, but for the colour block, carries its
// size in its first word.
#include "pdl.h"
#include "pdl_inner.h"

#include "och.h"

#include "ddd_graphics.h"
#include "itm_ids.h"
#include "trc.h"

#include <cstring>

namespace {

// Settings the blocks read that have no name elsewhere.
constexpr WORD kItemGraphicsOption = 1346;    // non-zero: the render and colour blocks' 256 words
constexpr WORD kItemQueryKey = 4355;          // key of the device-query rules for the render block
constexpr WORD kItemLowResolution = 1302;     // 1: the device block's 200-dpi pair
constexpr WORD kItemToneAllClasses = 1320;    // 1: all twelve tone bytes
constexpr WORD kItemBalanceFirst = 392;       // 392-403: colour-balance codes, one-hot
constexpr WORD kLayoutBooklet = 2;            // ITEM_LAYOUT_KIND of a booklet
constexpr SHORT kPaperSameAsPaper = 267;      // an output paper that is the page's own

// The largest page, 3048 x 9000 tenths of a millimetre.
constexpr INT kLargestWidth = 3048;
constexpr INT kLargestLength = 9000;
// Dots of the page blocks per inch, and tenths of a millimetre per inch.
constexpr INT kDots = 600;
constexpr INT kTenthsPerInch = 254;

const DWORD kWhitePoints[4] = {5000, 6500, 9300, 0};
const DWORD kGammas[20] = {10, 14, 18, 22, 26};

void Put32(void *block, size_t offset, DWORD value)
{
    std::memcpy(static_cast<BYTE *>(block) + offset, &value, sizeof value);
}

DWORD Setting(Pdev *pdev, WORD item)
{
    return gdv_GetModelDword(pdev, item);
}

// A length in tenths of a millimetre as exact page-block dots.
FLOAT Dots(INT tenths)
{
    return static_cast<FLOAT>(static_cast<double>(tenths) * kDots / kTenthsPerInch);
}

// The paper record the page blocks describe: the output paper, or the page's
// paper when the output paper is "same as the paper".
const JobPaperRecord &PagePaper(const Pdev *pdev)
{
    const PageGeometry &g = pdev->pageGeometry;
    return g.outputPaper.code == kPaperSameAsPaper ? g.paper : g.outputPaper;
}

// Model string n through ddd_GetDLLName as ANSI into a text field, with the
// last '?' (from index 1 on) turned into 'I' when marked; false when the
// string is missing or does not fit.
bool LibraryPath(Pdev *pdev, WORD number, bool markData, CHAR field[PDL_TEXT_FIELD])
{
    WCHAR *path = ddd_GetDLLName(pdev->printer, number);
    if (!path)
        return false;
    if (markData) {
        for (INT i = lstrlenW(path) - 1; i >= 1; --i) {
            if (path[i] == u'?') {
                path[i] = u'I';
                break;
            }
        }
    }
    bool ok = pdl_ToAnsi(path, field);
    GlobalFree(path);
    return ok;
}

// A folder of the session's own in the temporary folder; its name in folder.
bool MakeTempFolder(WCHAR folder[MAX_PATH])
{
    static LONG s_serial = 0;
    WCHAR temp[MAX_PATH];
    DWORD length = GetTempPathW(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH - 32)
        return false;
    for (int attempt = 0; attempt < 64; ++attempt) {
        LONG serial = InterlockedIncrement(&s_serial);
        wsprintfW(folder, TEXT("%sKRS%08X.%u"), temp, GetCurrentProcessId(), static_cast<DWORD>(serial));
        if (CreateDirectoryW(folder, nullptr))
            return true;
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    folder[0] = 0;
    return false;
}

// The name handed to the library inside the session's folder.
void TempNameIn(const WCHAR *folder, WCHAR name[MAX_PATH])
{
    wsprintfW(name, TEXT("%s\\KRD.tmp"), folder);
}

} // namespace

bool pdl_ToAnsi(const WCHAR *text, CHAR field[PDL_TEXT_FIELD])
{
    field[0] = 0;
    if (!text)
        return false;
    int bytes = WideCharToMultiByte(CP_ACP, 0, text, -1, field, PDL_TEXT_FIELD, nullptr, nullptr);
    if (bytes <= 0 || bytes > PDL_TEXT_FIELD) {
        std::memset(field, 0, PDL_TEXT_FIELD);
        return false;
    }
    return true;
}

void pdl_RemoveTempFolder(PdlSession *session)
{
    if (!session || !session->tempFolder[0])
        return;
    WCHAR name[MAX_PATH];
    TempNameIn(session->tempFolder, name);
    // The library may have made the file of the name; it is the session's own.
    DeleteFileW(name);
    if (!RemoveDirectoryW(session->tempFolder))
        trc_Printf(TEXT("pdl_CloseSession: the folder %s stays (error %u)"), session->tempFolder, GetLastError());
    session->tempFolder[0] = 0;
}

INT pdl_ScaleRound(INT a, INT b, INT c)
{
    if (c == 0)
        return 0;
    LONGLONG product = static_cast<LONGLONG>(a) * b;
    LONGLONG quotient = product / c;
    LONGLONG remainder = product % c;
    if (remainder * 10 / c >= 5)
        ++quotient;
    return static_cast<INT>(quotient);
}

void pdl_ScaleRoundBoth(INT a, INT b, INT c, SHORT *rounded, FLOAT *exact)
{
    if (rounded)
        *rounded = static_cast<SHORT>(pdl_ScaleRound(a, b, c));
    if (exact)
        *exact = c == 0 ? 0.0f : static_cast<FLOAT>(static_cast<double>(a) * b / c);
}

CHAR pdl_GetBalanceLevel(DWORD code)
{
    for (DWORD shift = 0; shift <= 16; shift += 8) {
        for (DWORD bit = 0; bit < 7; ++bit) {
            if (code == (1u << (bit + shift)))
                return static_cast<CHAR>(static_cast<INT>(bit) - 3);
        }
    }
    return 0;
}

WORD pdl_LookupQueryValue(Pdev *pdev)
{
    if (!pdev || !pdev->mainFile)
        return 0;
    WORD key = static_cast<WORD>(Setting(pdev, kItemQueryKey));
    WORD result = 0;
    for (WORD index = 1; index != 0; ++index) {
        void *record = nullptr;
        WORD status =
            ddd_LoadRecordByIndex(DDD_FULL, pdev->mainFile, pdev->linkedFile, DDD_T_QUERY_RULE, index, &record);
        if (status != DDD_OK) {
            if (record)
                ddd_FreeRecord(&record, -1);
            break;
        }
        WORD count = 0;
        if (ddd_GetValueListCount(record, &count) == DDD_OK && count % 2 == 0) {
            for (WORD n = 1; n + 1 <= count; n += 2) {
                WORD length = 0, type = 0;
                const void *first = nullptr, *second = nullptr;
                if (ddd_GetValueListEntry(record, n, &length, &type, &first) != DDD_OK || type == DDD_V_STRING ||
                    ddd_GetValueListEntry(record, n + 1, &length, &type, &second) != DDD_OK || type == DDD_V_STRING)
                    continue;
                WORD a, b;
                std::memcpy(&a, first, sizeof a);
                std::memcpy(&b, second, sizeof b);
                if (b == key) {
                    result = a;
                    break;
                }
            }
        }
        ddd_FreeRecord(&record, -1);
    }
    return result;
}

INT pdl_BuildRenderBlock(Pdev *pdev, PdlSession *session)
{
    if (!pdev || !session)
        return -1;
    auto *block = static_cast<PdlRenderBlock *>(pdl_Alloc(pdev->channel, nullptr, sizeof(PdlRenderBlock)));
    if (!block)
        return -1;
    session->render = block;
    // Offsets 0 to 96 as the library wants them; all else 0 but 160, 224 and 228.
    static const DWORD head[25] = {PDL_RENDER_BLOCK_SIZE, 0, 0, 1, 1, 1, 3, 4, 1, 1, 1, 0, 1, 1, 0, 0, 8,
                                   0x01000008u, 3, 3, 0, 1, PDL_LANGUAGE_DEFAULT, 0, 4096};
    for (size_t i = 0; i < 25; ++i)
        Put32(block, i * 4, head[i]);
    Put32(block, 160, Setting(pdev, kItemGraphicsOption) != 0 ? 1 : 0);
    Put32(block, 224, 4096);
    WORD query = pdl_LookupQueryValue(pdev);
    Put32(block, 228, query != 0 ? query : 64);
    return 0;
}

INT pdl_BuildSpoolBlock(Pdev *pdev, PdlSession *session)
{
    if (!pdev || !session || !pdev->channel)
        return -1;
    auto *block = static_cast<PdlSpoolBlock *>(pdl_Alloc(pdev->channel, nullptr, sizeof(PdlSpoolBlock)));
    if (!block)
        return -1;
    session->spool = block;
    block->size = PDL_SPOOL_BLOCK_SIZE;
    block->printer = pdev->channel->printer;
    if (!LibraryPath(pdev, 12, true, block->path)) {
        trc_Printf(TEXT("pdl_BuildSpoolBlock: no library path of model string 12 fits the block"));
        return -1;
    }
    return 0;
}

INT pdl_BuildColourBlock(Pdev *pdev, PdlSession *session)
{
    if (!pdev || !session)
        return -1;
    // Built apart and handed over whole, so that a refused index leaves nothing.
    PdlColourBlock work;
    std::memset(&work, 0, sizeof work);
    DWORD mode = Setting(pdev, ITEM_COLOR_MODE);
    DWORD blackB = Setting(pdev, ITEM_BLACK_PRINT_B_LOW);
    DWORD blackC = Setting(pdev, ITEM_BLACK_PRINT_B_HIGH);
    DWORD mask = Setting(pdev, ITEM_IMAGE_ADJUST_MASK);
    DWORD *words = work.classOptions;
    if (Setting(pdev, ITEM_IMAGE_ADJUST_DETAILED) == 1) {
        words[0] = (mask & 1) ? (blackC == 1 ? 3 : 1) : 0;
        words[1] = (mask & 2) ? (blackB == 1 ? 3 : 1) : 0;
        words[2] = (mask & 4) ? 1 : 0;
    } else {
        DWORD on = (mask & 7) ? 1 : 0;
        words[0] = words[1] = words[2] = on;
        if (blackC == 1)
            words[0] |= 3;
        if (blackB == 1)
            words[1] |= 3;
    }
    if (Setting(pdev, ITEM_COLOR_PROFILE_KIND) == 1) {
        INT white = static_cast<SHORT>(gdv_GetModelValue(pdev, ITEM_WHITE_POINT));
        INT gamma = static_cast<SHORT>(gdv_GetModelValue(pdev, ITEM_GAMMA));
        if (white < 0 || white >= 4 || gamma < 0 || gamma >= 20) {
            trc_Printf(TEXT("pdl_BuildColourBlock: white point %d or gamma %d has no table entry"), white, gamma);
            return -1;
        }
        for (int c = 0; c < 3; ++c) {
            work.whiteGamma[c * 2] = kWhitePoints[white];
            work.whiteGamma[c * 2 + 1] = kGammas[gamma];
            words[c] |= 1;
        }
    }
    for (int c = 0; c < 3; ++c)
        words[c] = (words[c] & ~0x7F8u) | 0x1000u;
    work.w52 = 1;
    work.outputKind = mode == 1 ? 4 : 3;
    DWORD option = Setting(pdev, kItemGraphicsOption) != 0 ? 256 : 0;
    work.w56[0] = work.w56[1] = work.w56[2] = option;
    if (Setting(pdev, kItemToneAllClasses) == 1)
        std::memset(work.w68, 77, sizeof work.w68);
    else if (Setting(pdev, ITEM_MONO_ONLY_FLAG) == 1)
        work.w68[0] = work.w68[4] = work.w68[8] = 77;
    // The levels of 401-403, 398-400, 395-397 and 392-394, each group ended by a 0.
    CHAR levels[16] = {};
    for (int group = 0; group < 4; ++group)
        for (int k = 0; k < 3; ++k)
            levels[group * 4 + k] = pdl_GetBalanceLevel(
                Setting(pdev, static_cast<WORD>(kItemBalanceFirst + 9 - group * 3 + k)));
    for (int copy = 0; copy < 3; ++copy)
        std::memcpy(work.balance[copy], levels, sizeof levels);
    auto *block = static_cast<PdlColourBlock *>(pdl_Alloc(pdev->channel, nullptr, sizeof(PdlColourBlock)));
    if (!block)
        return -1;
    std::memcpy(block, &work, sizeof work);
    session->colour = block;
    return 0;
}

INT pdl_BuildDeviceBlock(Pdev *pdev, PdlSession *session)
{
    if (!pdev || !session)
        return -1;
    auto *block = static_cast<PdlDeviceBlock *>(pdl_Alloc(pdev->channel, nullptr, sizeof(PdlDeviceBlock)));
    if (!block)
        return -1;
    session->device = block;
    block->size = PDL_DEVICE_BLOCK_SIZE;
    block->dotsX = block->dotsY = kDots;
    block->resolutionX = gdv_GetModelValue(pdev, ITEM_DM_PRINT_QUALITY);
    // GDI is told the x resolution for both directions, so the drawing's y units are at it too.
    block->resolutionY = block->resolutionX;
    WORD low = Setting(pdev, kItemLowResolution) == 1 ? 200 : 600;
    block->w24 = block->w26 = low;
    block->w28 = static_cast<WORD>(pdl_ScaleRound(kLargestWidth, kDots, kTenthsPerInch));
    block->largestPage = static_cast<WORD>(pdl_ScaleRound(kLargestLength, kDots, kTenthsPerInch));
    // A name no file has yet, in a folder only this session uses: nobody else
    // can take the name between here and the library's use of it.
    if (!MakeTempFolder(session->tempFolder)) {
        trc_Printf(TEXT("pdl_BuildDeviceBlock: no folder of the session can be made in the temporary folder"));
        return -1;
    }
    WCHAR name[MAX_PATH];
    TempNameIn(session->tempFolder, name);
    if (!pdl_ToAnsi(name, block->tempName)) {
        trc_Printf(TEXT("pdl_BuildDeviceBlock: the temporary name does not fit the block"));
        return -1;
    }
    DWORD duplex = Setting(pdev, ITEM_DM_DUPLEX);
    if (duplex == 2)
        block->duplex = Setting(pdev, ITEM_LAYOUT_KIND) == kLayoutBooklet ? 3 : 2;
    else
        block->duplex = duplex == 3 ? 3 : 1;
    return 0;
}

INT pdl_BuildDebugBlock(Pdev *pdev, PdlSession *session)
{
    if (!pdev || !session)
        return -1;
    auto *block = static_cast<PdlDebugBlock *>(pdl_Alloc(pdev->channel, nullptr, sizeof(PdlDebugBlock)));
    if (!block)
        return -1;
    session->debug = block;
    block->size = PDL_DEBUG_BLOCK_SIZE;
    WCHAR system[MAX_PATH];
    UINT length = GetSystemDirectoryW(system, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return -1;
    WCHAR path[MAX_PATH * 2];
    wsprintfW(path, TEXT("%s\\Spool\\Drivers\\x64\\3\\VTDBG.tmp"), system);
    if (!pdl_ToAnsi(path, block->path)) {
        trc_Printf(TEXT("pdl_BuildDebugBlock: the debug path does not fit the block"));
        return -1;
    }
    return 0;
}

WORD pdl_SourcePaperFlag(Pdev *pdev)
{
    if (!pdev || !pdev->mainFile)
        return 0;
    SHORT tray = pdev->pageGeometry.tray;
    if (tray <= 0)
        return 0;
    WORD value = static_cast<WORD>(tray);
    WORD type = 0;
    void *record = nullptr;
    if (ddd_FindOption(DDD_FULL, pdev->mainFile, pdev->linkedFile, DDD_ITEM_SOURCE_A, &value, &type, &record) !=
            DDD_OK ||
        !record) {
        if (record)
            ddd_ReleaseRecord(record);
        return 0;
    }
    WORD code = static_cast<WORD>(PagePaper(pdev).code);
    // A paper the tray does not list gives no mode, so the flag stays 0.
    WORD flag = 0;
    WORD id = 0;
    for (WORD n = 1; ddd_GetSourcePaper(record, n, &id) == DDD_OK; ++n) {
        if (id != code)
            continue;
        WORD mode = 0;
        if (ddd_GetSourcePaperMode(record, n, &mode) == DDD_OK) {
            if (mode == 2)
                flag = 1;
            else if (mode == 0 || mode == 3)
                flag = Setting(pdev, ITEM_FEED_EDGE) == 1 ? 0 : 1;
        }
        break;
    }
    ddd_ReleaseRecord(record);
    return flag;
}

INT pdl_BuildPageBlocks(Pdev *pdev, WORD colourKind, BYTE trayCode, BYTE paperCode, FLOAT widthMm, FLOAT heightMm,
                        WORD pageMode)
{
    PdlSession *session = pdev ? pdl_GetSession(pdev->channel) : nullptr;
    if (!session)
        return -1;
    if (!pdev->mainFile) {
        trc_Printf(TEXT("pdl_BuildPageBlocks: the model description is not open"));
        return -1;
    }
    const JobPaperRecord &paper = PagePaper(pdev);
    PdlPageSetup &setup = session->pageSetup;
    std::memset(&setup, 0, sizeof setup);
    setup.size = PDL_PAGE_SETUP_SIZE;
    setup.sourceFlag = pdl_SourcePaperFlag(pdev);
    setup.paperCode = paperCode;
    setup.offsetX = Dots(paper.xOffset);
    setup.offsetY = Dots(paper.yOffset);
    if (paperCode == PDL_PAPER_CUSTOM) {
        // A size read back from a stored page may be damaged; a custom sheet is at most 10 m a side.
        if (!(widthMm >= 0.0f && widthMm <= 10000.0f && heightMm >= 0.0f && heightMm <= 10000.0f)) {
            trc_Printf(TEXT("pdl_BuildPageBlocks: custom paper size out of range"));
            return -1;
        }
        setup.customWidth = static_cast<INT>(widthMm * 10.0f + 0.5f);
        setup.customHeight = static_cast<INT>(heightMm * 10.0f + 0.5f);
        setup.customKind = 2;
    }
    setup.trayCode = trayCode;
    setup.w28 = static_cast<WORD>(Setting(pdev, ITEM_SOURCE_B));
    setup.blank = pageMode == 0 ? 1 : 0;
    INT duplex = pdev->pageGeometry.duplexMode;
    if (duplex == 1 || duplex == 2 || pdev->jobOptions.booklet)
        setup.side = (pdev->jobState.sideOfSheet & 1) ? 2 : 1;
    setup.printableWidth = Dots(paper.printableWidth);
    setup.printableHeight = Dots(paper.printableHeight);
    session->offsetX = paper.xOffset;
    session->offsetY = paper.yOffset;

    PdlPageMode &mode = session->pageMode;
    std::memset(&mode, 0, sizeof mode);
    mode.size = PDL_PAGE_MODE_SIZE;
    if (Setting(pdev, ITEM_COLOR_MODE) == 1) {
        mode.colourMode = PDL_PAGE_MONOCHROME;
    } else if ((colourKind & 0xFF) == 1) {
        mode.colourMode = PDL_PAGE_MONOCHROME;
        // A monochrome page turns the output kind to monochrome for the rest of the session.
        if (session->colour)
            session->colour->outputKind = 4;
    } else {
        mode.colourMode = PDL_PAGE_COLOUR;
    }
    pdl_ScaleRoundBoth(paper.width, kDots, kTenthsPerInch, &mode.widthDots, &mode.width);
    pdl_ScaleRoundBoth(paper.height, kDots, kTenthsPerInch, &mode.heightDots, &mode.height);
    mode.one = 1;
    return 0;
}
