// The escape handler of the graphics module: the three standard escapes
// (QUERYESCSUPPORT, SETCOPYCOUNT, GETTECHNOLOGY) and the private PESC_* codes
// the user-interface module sends through ExtEscape. Any application can send
// these codes, so every size is checked against what GDI passed before a byte
// is read or written. Touches only the device record it is given.
#include "gdv_body.h"

#include "gdv_escape.h"

#include "ddd_session.h"
#include "dmv.h"
#include "draw/drw.h"
#include "draw/gst.h"
#include "utl.h"
#include "utl_graphics.h"
#include "job/job.h"

#include <cstring>

namespace {

// How a buffer of an escape is checked before its handler runs.
enum SizeRule : BYTE {
    SIZE_ANY,       // not examined
    SIZE_EXACT,     // present and exactly bytes long
    SIZE_AT_LEAST,  // present and at least bytes long
    SIZE_SOME,      // present and not empty
};

// The arguments of one escape as GDI passed them.
struct EscapeCall {
    Pdev *pdev;
    const BYTE *in;
    ULONG inSize;
    BYTE *out;
    ULONG outSize;
};

typedef ULONG (*EscapeHandler)(const EscapeCall &call);

// One private code: its size checks, whether the settings lock holds it off,
// and what a refused size answers.
struct PrivateEscape {
    WORD code;
    SizeRule inRule;
    ULONG inBytes;
    SizeRule outRule;
    ULONG outBytes;
    bool locked;            // answers 1 and changes nothing while the settings lock is set
    ULONG refusal;          // answer to a buffer that fails its check
    bool refusalSetsError;  // the refusal also sets ERROR_INVALID_PARAMETER
    EscapeHandler handler;
};

const ULONG kRefused = 0xFFFFFFFFu;

bool Fits(SizeRule rule, ULONG bytes, const void *buffer, ULONG size)
{
    switch (rule) {
    case SIZE_ANY: return true;
    case SIZE_EXACT: return buffer && size == bytes;
    case SIZE_AT_LEAST: return buffer && size >= bytes;
    case SIZE_SOME: return buffer && size > 0;
    }
    return false;
}

WORD ReadWord(const BYTE *p)
{
    WORD w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

DWORD ReadDword(const BYTE *p)
{
    DWORD d;
    std::memcpy(&d, p, sizeof d);
    return d;
}

void WriteDword(BYTE *p, DWORD d)
{
    std::memcpy(p, &d, sizeof d);
}

// Replaces a held block with a new copy of bytes; false when memory runs out,
// and then the held block stays.
bool ReplaceBlock(void **held, const BYTE *bytes, ULONG size)
{
    void *copy = GlobalAlloc(GMEM_FIXED, size ? size : 1);
    if (!copy)
        return false;
    if (size)
        std::memcpy(copy, bytes, size);
    if (*held)
        GlobalFree(*held);
    *held = copy;
    return true;
}

ULONG GetSettingsBlock(const EscapeCall &c)
{
    std::memcpy(c.out, &c.pdev->settings, DOCUMENT_SETTINGS_SIZE);
    return 1;
}

ULONG SetSettingsBlock(const EscapeCall &c)
{
    std::memcpy(&c.pdev->settings, c.in, DOCUMENT_SETTINGS_SIZE);
    return 1;
}

ULONG GetFaxMode(const EscapeCall &c)
{
    DWORD fax = c.pdev->mainFile && ddd_GetJobControlKind(c.pdev->mainFile) == 2 ? 1 : 0;
    WriteDword(c.out, fax);
    return 1;
}

ULONG GetPageIndex(const EscapeCall &c)
{
    WriteDword(c.out, c.pdev->jobState.sides);
    return 1;
}

ULONG SetDeviceConfig(const EscapeCall &c)
{
    if (!c.pdev->deviceSettings)
        return kRefused;
    std::memcpy(c.pdev->deviceSettings, c.in, DEVICE_SETTINGS_SIZE);
    return 1;
}

// The margins trailer: the four margins, then the paper id, into the page geometry.
ULONG SetPageMargins(const EscapeCall &c)
{
    MarginTrailer t;
    std::memcpy(&t, c.in, sizeof t);
    PageGeometry &g = c.pdev->pageGeometry;
    g.receivedLeft = static_cast<SHORT>(t.left);
    g.receivedRight = static_cast<SHORT>(t.right);
    g.receivedTop = static_cast<SHORT>(t.top);
    g.receivedBottom = static_cast<SHORT>(t.bottom);
    g.receivedPaperId = t.paperId;
    return 1;
}

ULONG SetUiAttached(const EscapeCall &c)
{
    c.pdev->uiAttached = 1;
    return 1;
}

// 0 locks the settings outside the window between the document start and the
// first page; 1 unlocks; other values change nothing.
ULONG SettingsBatch(const EscapeCall &c)
{
    WORD value = ReadWord(c.in);
    DWORD state = c.pdev->jobState.state;
    if (value == 0 && (!(state & JOB_OPEN) || (state & JOB_PAGE_BEGUN)))
        c.pdev->jobOptions.flags |= JOB_OPTION_SETTINGS_LOCK;
    else if (value == 1)
        c.pdev->jobOptions.flags &= ~JOB_OPTION_SETTINGS_LOCK;
    return 1;
}

// At most 260 characters, and never more than the input holds.
ULONG SetDocumentName(const EscapeCall &c)
{
    WCHAR *name = c.pdev->jobOptions.documentName;
    ULONG chars = c.inSize / sizeof(WCHAR);
    if (chars > PESC_DOCUMENT_NAME_CHARS)
        chars = PESC_DOCUMENT_NAME_CHARS;
    std::memcpy(name, c.in, chars * sizeof(WCHAR));
    name[chars] = 0;
    return 1;
}

ULONG GetAppEscState(const EscapeCall &c)
{
    AppEscapeState s{};
    s.enabled = c.pdev->appEscape.enabled;
    s.colourOverrideActive = c.pdev->appEscape.colourOverrideActive;
    s.colourOverrideMode = c.pdev->appEscape.colourOverrideMode;
    std::memcpy(c.out, &s, sizeof s);
    return 1;
}

ULONG SetAppEscState(const EscapeCall &c)
{
    AppEscapeState s;
    std::memcpy(&s, c.in, sizeof s);
    c.pdev->appEscape.enabled = s.enabled;
    c.pdev->appEscape.colourOverrideActive = s.colourOverrideActive;
    c.pdev->appEscape.colourOverrideMode = s.colourOverrideMode;
    return 1;
}

// Whether the user-interface module is to ask for a confirmation.
ULONG GetPromptDue(const EscapeCall &c)
{
    bool open = (c.pdev->jobState.state & JOB_OPEN) != 0;
    if (c.pdev->uiAttached) {
        WriteDword(c.out, open ? 0 : 1);
        return 1;
    }
    WriteDword(c.out, open ? 1 : 0);
    return open ? 1 : kRefused;
}

ULONG SetPrompted(const EscapeCall &c)
{
    c.pdev->jobOptions.prompted = ReadDword(c.in);
    return 1;
}

ULONG SetExtraBlock(const EscapeCall &c)
{
    std::memcpy(c.pdev->extraBlock, c.in, sizeof c.pdev->extraBlock);
    return 1;
}

ULONG SetAppData(const EscapeCall &c)
{
    if (!ReplaceBlock(&c.pdev->appData, c.in, c.inSize))
        return kRefused;
    c.pdev->appDataSize = c.inSize;
    return 1;
}

// 0: the block's size into a 4-byte output; 1: the block into an output of its size.
ULONG GetAppData(const EscapeCall &c)
{
    if (!c.out)
        return kRefused;
    WORD what = ReadWord(c.in);
    if (what == 0 && c.outSize == sizeof(DWORD)) {
        WriteDword(c.out, c.pdev->appDataSize);
        return 1;
    }
    if (what == 1 && c.pdev->appData && c.outSize == c.pdev->appDataSize) {
        std::memcpy(c.out, c.pdev->appData, c.pdev->appDataSize);
        return 1;
    }
    return kRefused;
}

ULONG SetExtraBlob(const EscapeCall &c)
{
    return ReplaceBlock(&c.pdev->extraBlob, c.in, c.inSize) ? 1 : kRefused;
}

ULONG SetExtraValue(const EscapeCall &c)
{
    std::memcpy(&c.pdev->jobOptions.extraValue, c.in, sizeof c.pdev->jobOptions.extraValue);
    return 1;
}

ULONG SetHeaderTable(const EscapeCall &c)
{
    HeaderTableCopy *copy = nullptr;
    if (gdv_CopyHeaderTable(c.in, c.inSize, &copy) != GDV_HEADER_OK)
        return kRefused;
    gdv_FreeHeaderTable(static_cast<HeaderTableCopy *>(c.pdev->headerTable));
    c.pdev->headerTable = copy;
    return 1;
}

// The stamp and annotation passes: with a 4-byte output the pass flag goes
// out first; without a 4-byte input nothing changes.
ULONG OverlayPass(const EscapeCall &c, bool stamp)
{
    if (c.out && c.outSize >= sizeof(DWORD))
        WriteDword(c.out, stamp ? static_cast<DWORD>(job_IsStampPass(c.pdev)) : c.pdev->jobState.annotationPass);
    if (!c.in || c.inSize < sizeof(DWORD))
        return 1;
    bool begin = ReadDword(c.in) == 1;
    INT result = stamp ? job_SetOverlayPass(c.pdev, begin ? 1 : 0, 0) : job_SetOverlayPass(c.pdev, 0, begin ? 1 : 0);
    return result == 0 ? 1 : kRefused;
}

ULONG StampDrawing(const EscapeCall &c)
{
    return OverlayPass(c, true);
}

ULONG AnnotationDrawing(const EscapeCall &c)
{
    return OverlayPass(c, false);
}

bool Present(const BYTE *part)
{
    return part[0] != 0 || part[1] != 0;
}

// Copies a part into the store, allocating its copy when first needed.
bool StorePart(BYTE **held, const BYTE *part, size_t size)
{
    if (!*held) {
        *held = static_cast<BYTE *>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, size));
        if (!*held)
            return false;
    }
    std::memcpy(*held, part, size);
    return true;
}

// The owner text the account settings choose in place of the one received, or null.
const WCHAR *ChosenOwner(Pdev *pdev)
{
    auto value = [pdev](WORD item) { return dmv_GetValueOrMinusOne(&pdev->settings, pdev->deviceSettings, item); };
    bool accounts = value(ITEM_ACCOUNT_MODE) != 0 && value(ITEM_ACCOUNT_MODE) != ~0ull;
    if (pdev->mainFile && ddd_HasCapability(pdev->mainFile, GDV_CAP_OWNER_FROM_ACCOUNT)) {
        if (accounts) {
            if (value(ITEM_PROMPT_USER) == 1)
                return gdv_GetModelString(pdev, ITEM_ACCOUNT_OWNER_NAME);
            if (value(ITEM_ACCOUNT_USER_ID_MODE) == 7)
                return gdv_GetModelString(pdev, ITEM_ACCOUNT_USER_NAME);
            return nullptr;
        }
        if (value(ITEM_PROMPT_ADMIN) == 1)
            return gdv_GetModelString(pdev, ITEM_ACCOUNT_OWNER_NAME);
        if (value(ITEM_USER_ID_MODE) == 7)
            return gdv_GetModelString(pdev, ITEM_USER_NAME);
        return nullptr;
    }
    if (accounts) {
        ULONGLONG mode = value(ITEM_ACCOUNT_USER_ID_MODE);
        return mode != 0 && mode != ~0ull ? gdv_GetModelString(pdev, ITEM_ACCOUNT_USER_NAME) : nullptr;
    }
    ULONGLONG mode = value(ITEM_USER_ID_MODE);
    return mode != 0 && mode != ~0ull ? gdv_GetModelString(pdev, ITEM_USER_NAME) : nullptr;
}

ULONG SetJobInfo(const EscapeCall &c)
{
    auto *store = static_cast<JobInfoStore *>(c.pdev->jobInfo);
    if (!store) {
        store = static_cast<JobInfoStore *>(GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, sizeof(JobInfoStore)));
        if (!store)
            return kRefused;
        c.pdev->jobInfo = store;
    }
    JobInfo info;
    std::memcpy(&info, c.in, sizeof info);
    ULONG answer = 1;
    if (Present(info.userText) && !StorePart(&store->userText, info.userText, sizeof info.userText))
        answer = kRefused;
    if (Present(info.ownerText)) {
        BYTE owner[sizeof info.ownerText];
        std::memcpy(owner, info.ownerText, sizeof owner);
        if (const WCHAR *chosen = ChosenOwner(c.pdev)) {
            // At most 31 characters and a terminator, zero-filled.
            std::memset(owner, 0, sizeof owner);
            size_t n = 0;
            while (n < sizeof owner / sizeof(WCHAR) - 1 && chosen[n])
                n++;
            std::memcpy(owner, chosen, n * sizeof(WCHAR));
        }
        if (!StorePart(&store->ownerText, owner, sizeof owner))
            answer = kRefused;
    }
    const BYTE *name = reinterpret_cast<const BYTE *>(info.documentName);
    if (Present(name)) {
        info.documentName[PESC_DOCUMENT_NAME_CHARS] = 0;
        if (!StorePart(&store->documentName, name, sizeof info.documentName))
            answer = kRefused;
    }
    if (Present(info.dateBlock) && !StorePart(&store->dateBlock, info.dateBlock, sizeof info.dateBlock))
        answer = kRefused;
    if (Present(info.timeBlock) && !StorePart(&store->timeBlock, info.timeBlock, sizeof info.timeBlock))
        answer = kRefused;
    return answer;
}

// The positions of settings 351 to 356: the text at index i is on when its position is not -1.
bool TextOn(const Pdev *pdev, int index)
{
    return pdev->jobOptions.annotation[index] != -1;
}

ULONG GetJobInfo(const EscapeCall &c)
{
    JobInfo info{};
    const auto *store = static_cast<const JobInfoStore *>(c.pdev->jobInfo);
    const JobOptions &o = c.pdev->jobOptions;
    if (!store) {
        info.pageNumber = c.pdev->jobState.sides;
        std::memcpy(c.out, &info, sizeof info);
        return kRefused;
    }
    info.annotationOn = o.annotationOn;
    std::memcpy(info.positions, o.annotation, sizeof info.positions);
    if (TextOn(c.pdev, GDV_TEXT_USER) && store->userText)
        std::memcpy(info.userText, store->userText, sizeof info.userText);
    if (TextOn(c.pdev, GDV_TEXT_OWNER) && store->ownerText)
        std::memcpy(info.ownerText, store->ownerText, sizeof info.ownerText);
    if (TextOn(c.pdev, GDV_TEXT_DOCUMENT))
        std::memcpy(info.documentName, o.documentName, PESC_DOCUMENT_NAME_CHARS * sizeof(WCHAR));
    info.pageNumber = static_cast<WORD>(c.pdev->jobState.sides + 1);
    if (TextOn(c.pdev, GDV_TEXT_DATE) && store->dateBlock)
        std::memcpy(info.dateBlock, store->dateBlock, sizeof info.dateBlock);
    if (TextOn(c.pdev, GDV_TEXT_TIME) && store->timeBlock)
        std::memcpy(info.timeBlock, store->timeBlock, sizeof info.timeBlock);
    std::memcpy(c.out, &info, sizeof info);
    return 1;
}

float Pixels(INT units, INT dpi)
{
    return static_cast<float>(gdv_UnitsToPixels(units, dpi));
}

// The overlay flags and areas at a page end or the document end. Works on
// copies of the page and side counts: the question changes no counter.
ULONG GetOverlayInfo(const EscapeCall &c)
{
    OverlayInfo info{};
    const JobState &js = c.pdev->jobState;
    const JobOptions &o = c.pdev->jobOptions;
    const DWORD needed = JOB_OPEN | JOB_PAGE_BEGUN | JOB_SIDE_ACTIVE;
    if ((js.state & needed) != needed) {
        std::memcpy(c.out, &info, sizeof info);
        return 1;
    }
    DWORD n = o.pagesPerSide;
    if (n == 0)
        return kRefused;
    bool endOfDocument = c.in && c.inSize >= sizeof(DWORD) && ReadDword(c.in) != 0;
    DWORD p = js.pagesEnded;
    DWORD sides = js.sides;
    bool sheet;
    if (!endOfDocument) {
        p++;
        sheet = p % n == 0;
    } else {
        sheet = p % n != 0;
    }
    if (sheet)
        sides++;
    info.sheetOverlay = sheet ? 1 : 0;
    info.pageStamp = endOfDocument ? 0 : 1;
    if (!o.stampPerPage || (o.stampOption && p != 1))
        info.pageStamp = 0;
    info.annotation = info.sheetOverlay;
    if (info.sheetOverlay) {
        if (!o.stampPerSheet || (o.stampOption && sides != 1))
            info.sheetOverlay = 0;
        info.annotation = o.annotationOn ? 1 : 0;
    }
    if (!endOfDocument && !(js.state & JOB_PAGE_OPEN) && o.skipBlankPages)
        info.sheetOverlay = info.pageStamp = info.annotation = 0;
    // The drawing area: the page's printable rectangle, moved in to the page margins for a page stamp.
    const PaperFrame &page = c.pdev->pagePaper;
    INT area[4] = {static_cast<INT>(page.left), static_cast<INT>(page.top), static_cast<INT>(page.right),
                   static_cast<INT>(page.bottom)};
    if (info.pageStamp) {
        const PageGeometry &g = c.pdev->pageGeometry;
        INT x = g.paper.xOffset, y = g.paper.yOffset;
        INT left = g.receivedLeft, right = g.receivedRight, top = g.receivedTop, bottom = g.receivedBottom;
        if (g.landscape) {
            area[0] += gdv_TenthsToUnits(bottom - y);
            area[2] -= gdv_TenthsToUnits(top - y);
            area[1] += gdv_TenthsToUnits(left - x);
            area[3] -= gdv_TenthsToUnits(right - x);
        } else {
            area[0] += gdv_TenthsToUnits(left - x);
            area[2] -= gdv_TenthsToUnits(right - x);
            area[1] += gdv_TenthsToUnits(top - y);
            area[3] -= gdv_TenthsToUnits(bottom - y);
        }
    }
    INT dpi = static_cast<SHORT>(gdv_GetModelValue(c.pdev, ITEM_DM_PRINT_QUALITY));
    for (int i = 0; i < 4; i++)
        info.area[i] = Pixels(area[i], dpi);
    const PaperFrame &output = c.pdev->outputPaper;
    float printable[4] = {Pixels(static_cast<INT>(output.left), dpi), Pixels(static_cast<INT>(output.top), dpi),
                          Pixels(static_cast<INT>(output.right), dpi), Pixels(static_cast<INT>(output.bottom), dpi)};
    bool turned = job_OverlayLandscape(c.pdev) == 1;
    info.printable[0] = printable[turned ? 1 : 0];
    info.printable[1] = printable[turned ? 0 : 1];
    info.printable[2] = printable[turned ? 3 : 2];
    info.printable[3] = printable[turned ? 2 : 3];
    std::memcpy(c.out, &info, sizeof info);
    return 1;
}

// Places the next overlay instance at (x, y), device pixels of the page: a
// page is opened when none is, the queued images go out, the overlay's
// transform becomes the device axis and the clip is reset. Without the
// 8-byte point nothing is done.
ULONG PlaceOverlay(const EscapeCall &c)
{
    if (!c.in || c.inSize < 2 * sizeof(DWORD))
        return 1;
    INT x = static_cast<INT>(ReadDword(c.in));
    INT y = static_cast<INT>(ReadDword(c.in + 4));
    Pdev *pdev = c.pdev;
    if (!(pdev->jobState.state & JOB_PAGE_OPEN) && job_BeginPage(pdev) != 0)
        return kRefused;
    // Held images are lost when their flush fails: the placement fails too.
    if (drw_FlushImageQueue(pdev, 1) != 0)
        return kRefused;
    PageTransform t{};
    if (job_OverlayTransform(pdev, &t, x, y, job_OverlayLandscape(pdev)) != 0)
        return kRefused;
    const FLOAT axis[6] = {t.m11, t.m12, t.m21, t.m22, t.dx, t.dy};
    if (gst_SetAxis(pdev->commandLayer, axis) != 0 || gst_InitClip(pdev->commandLayer) != 0)
        return kRefused;
    return 1;
}

// Replaces the held fax recipient list on a fax model; other models ignore it.
ULONG SetFaxList(const EscapeCall &c)
{
    return fax_SetListEscape(c.pdev, c.inSize, c.in) == 0 ? 1 : kRefused;
}

// The model capability under which the paper region follows the user's locale.
const DWORD kCapInchRegion = 0x400000u;

// Keeps the region received (1 inch, 2 metric; its low byte) for the process;
// an output paper taken from the model's default paper is filled again when
// the region changed.
ULONG SetPaperRegion(const EscapeCall &c)
{
    Pdev *pdev = c.pdev;
    bool follows = pdev->mainFile && ddd_HasCapability(pdev->mainFile, kCapInchRegion);
    INT before = utl_IsInchRegion(follows ? 1 : 0);
    INT region = ReadWord(c.in) & 0xFF;
    utl_SetPaperRegion(region);
    if (pdev->outputPaper.source == 0 || region == before)
        return 1;
    return gdv_FillOutputFromDefault(pdev) ? 1 : kRefused;
}

const PrivateEscape kPrivateEscapes[] = {
    {PESC_GET_OVERLAY_INFO, SIZE_ANY, 0, SIZE_EXACT, sizeof(OverlayInfo), false, kRefused, false, GetOverlayInfo},
    {PESC_GET_SETTINGS_BLOCK, SIZE_ANY, 0, SIZE_EXACT, DOCUMENT_SETTINGS_SIZE, false, kRefused, false,
     GetSettingsBlock},
    {PESC_STAMP_DRAWING, SIZE_ANY, 0, SIZE_ANY, 0, false, kRefused, false, StampDrawing},
    {PESC_PLACE_OVERLAY, SIZE_ANY, 0, SIZE_ANY, 0, false, kRefused, false, PlaceOverlay},
    {PESC_SET_SETTINGS_BLOCK, SIZE_EXACT, DOCUMENT_SETTINGS_SIZE, SIZE_ANY, 0, true, kRefused, false, SetSettingsBlock},
    {PESC_GET_JOB_INFO, SIZE_ANY, 0, SIZE_EXACT, sizeof(JobInfo), false, kRefused, false, GetJobInfo},
    {PESC_SET_JOB_INFO, SIZE_EXACT, sizeof(JobInfo), SIZE_ANY, 0, true, kRefused, false, SetJobInfo},
    {PESC_ANNOTATION_DRAWING, SIZE_ANY, 0, SIZE_ANY, 0, false, kRefused, false, AnnotationDrawing},
    {PESC_GET_FAX_MODE, SIZE_ANY, 0, SIZE_AT_LEAST, sizeof(DWORD), false, 0, true, GetFaxMode},
    {PESC_GET_PAGE_INDEX, SIZE_ANY, 0, SIZE_AT_LEAST, sizeof(DWORD), false, kRefused, false, GetPageIndex},
    {PESC_SET_DEVICE_CONFIG, SIZE_EXACT, DEVICE_SETTINGS_SIZE, SIZE_ANY, 0, true, kRefused, false, SetDeviceConfig},
    {PESC_SET_PAGE_MARGINS, SIZE_EXACT, sizeof(MarginTrailer), SIZE_ANY, 0, false, kRefused, false, SetPageMargins},
    {PESC_SET_UI_ATTACHED, SIZE_ANY, 0, SIZE_ANY, 0, false, kRefused, false, SetUiAttached},
    {PESC_SETTINGS_BATCH, SIZE_AT_LEAST, sizeof(WORD), SIZE_ANY, 0, false, kRefused, false, SettingsBatch},
    {PESC_SET_DOCUMENT_NAME, SIZE_SOME, 0, SIZE_ANY, 0, true, kRefused, false, SetDocumentName},
    {PESC_SET_FAX_LIST, SIZE_SOME, 0, SIZE_ANY, 0, true, 0, false, SetFaxList},
    {PESC_SET_HEADER_TABLE, SIZE_AT_LEAST, PESC_HEADER_HEAD_BYTES, SIZE_ANY, 0, true, kRefused, false, SetHeaderTable},
    {PESC_GET_APPESC_STATE, SIZE_ANY, 0, SIZE_EXACT, sizeof(AppEscapeState), false, kRefused, false, GetAppEscState},
    {PESC_SET_APPESC_STATE, SIZE_EXACT, sizeof(AppEscapeState), SIZE_ANY, 0, false, kRefused, false, SetAppEscState},
    {PESC_GET_PROMPT_DUE, SIZE_ANY, 0, SIZE_EXACT, sizeof(DWORD), false, kRefused, false, GetPromptDue},
    {PESC_SET_PROMPTED, SIZE_EXACT, sizeof(DWORD), SIZE_ANY, 0, false, kRefused, false, SetPrompted},
    {PESC_SET_EXTRA_BLOCK, SIZE_EXACT, PESC_EXTRA_BLOCK_BYTES, SIZE_ANY, 0, false, kRefused, false, SetExtraBlock},
    {PESC_SET_APP_DATA, SIZE_SOME, 0, SIZE_ANY, 0, false, kRefused, false, SetAppData},
    {PESC_GET_APP_DATA, SIZE_EXACT, sizeof(WORD), SIZE_ANY, 0, false, kRefused, false, GetAppData},
    {PESC_SET_EXTRA_BLOB, SIZE_SOME, 0, SIZE_ANY, 0, false, kRefused, false, SetExtraBlob},
    {PESC_SET_EXTRA_VALUE, SIZE_EXACT, sizeof(ULONGLONG), SIZE_ANY, 0, false, kRefused, false, SetExtraValue},
    {PESC_SET_PAPER_REGION, SIZE_AT_LEAST, sizeof(WORD), SIZE_ANY, 0, false, kRefused, false, SetPaperRegion},
};

const PrivateEscape *FindPrivateEscape(WORD code)
{
    for (const auto &e : kPrivateEscapes)
        if (e.code == code)
            return &e;
    return nullptr;
}

bool IsAppEscape(WORD code)
{
    return (code >= APPESC_FIRST && code <= APPESC_LAST) || code == APPESC_LAST_EXTRA;
}

// QUERYESCSUPPORT's answer for a code. The record is not checked; the
// application escapes other than the control escape answer for a valid one.
ULONG QuerySupport(SURFOBJ *so, WORD code)
{
    if (code == ESC_SETCOPYCOUNT)
        return GDV_MAX_COPY_ANSWER;
    if (code == ESC_GETTECHNOLOGY)
        return APPESC_FIRST;
    if (IsAppEscape(code)) {
        Pdev *pdev = reinterpret_cast<Pdev *>(so->dhpdev);
        return static_cast<ULONG>(
            job_AppEscape(gdv_IsValidPdev(pdev) ? pdev : nullptr, code, nullptr, 0, nullptr, 0, TRUE));
    }
    if (FindPrivateEscape(code))
        return 1;
    return 0;
}

ULONG SetCopyCount(Pdev *pdev, const BYTE *in, ULONG inSize, BYTE *out, ULONG outSize)
{
    if (!in || inSize < sizeof(DWORD))
        return kRefused;
    DWORD count = ReadDword(in);
    DWORD most = pdev->mainFile ? ddd_GetHeaderNumber(pdev->mainFile, GDV_HEADER_MAX_COPIES, 2, 0) : 0;
    if (most != 0 && count > most)
        count = most;
    if (count == 0)
        count = 1;
    pdev->copyCount = count;
    if (out && outSize >= sizeof(DWORD))
        WriteDword(out, count);
    return 1;
}

ULONG GetTechnology(BYTE *out, ULONG outSize)
{
    if (!out || outSize <= 4) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    static const BYTE kTechnology[5] = {'K', 'R', 'D', 'L', 0};
    std::memcpy(out, kTechnology, sizeof kTechnology);
    return 1;
}

}  // namespace

ULONG gdv_Escape(SURFOBJ *so, ULONG escape, ULONG cjIn, PVOID in, ULONG cjOut, PVOID out)
{
    if (!so)
        return kRefused;
    const BYTE *input = static_cast<const BYTE *>(in);
    BYTE *output = static_cast<BYTE *>(out);
    WORD code = static_cast<WORD>(escape & 0xFFFFu);
    if (code == ESC_QUERYESCSUPPORT) {
        if (!input || cjIn < sizeof(WORD))
            return kRefused;
        return QuerySupport(so, ReadWord(input));
    }
    Pdev *pdev = reinterpret_cast<Pdev *>(so->dhpdev);
    if (!gdv_IsValidPdev(pdev)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (code == ESC_SETCOPYCOUNT)
        return SetCopyCount(pdev, input, cjIn, output, cjOut);
    if (code == ESC_GETTECHNOLOGY)
        return GetTechnology(output, cjOut);
    if (IsAppEscape(code))
        return static_cast<ULONG>(job_AppEscape(pdev, code, input, cjIn, output, cjOut, FALSE));
    const PrivateEscape *e = FindPrivateEscape(code);
    if (!e)
        return 0;
    if (!Fits(e->inRule, e->inBytes, input, cjIn) || !Fits(e->outRule, e->outBytes, output, cjOut)) {
        if (e->refusalSetsError)
            SetLastError(ERROR_INVALID_PARAMETER);
        return e->refusal;
    }
    if (e->locked && (pdev->jobOptions.flags & JOB_OPTION_SETTINGS_LOCK))
        return 1;
    return e->handler(EscapeCall{pdev, input, cjIn, output, cjOut});
}
