// Job options: the settings condensed into the job options, the page
// geometry's paper records and tray, the stream version with its tests, and
// the colour census of a sheet side. Reads the document and device settings
// and the model description of the device record; writes only the job records.
#include "job.h"

#include "trc.h"

#include "ddd_session.h"
#include "dmv.h"
#include "jhd.h"

#include <cstring>

namespace {

// Names the refused setting for the caller that asks, and answers -1.
INT Refuse(WORD *refused, WORD item)
{
    if (refused)
        *refused = item;
    return -1;
}

// Capability masks of the model's first word and the bit numbers of its set.
const DWORD kCapTrayFromDevmode = 0x10u;       // the DEVMODE's source names the tray
const DWORD kCapDriverCollate = 0x10000u;      // the driver may collate copies itself
const DWORD kCapSheetTrays = DDD_CAP_BIT(38);  // cover, trailing and inserted sheets have their own trays

// The version the job options hold: device item 8205 within these bounds.
const DWORD kStreamLowest = JOB_STREAM_LOWEST;
const DWORD kStreamHighest = JOB_STREAM_HIGHEST;
// The graphics modes are read from this stream version on; every clamped version is above it.
const DWORD kStreamGraphicsModes = 0x1010701u;

// Data version of the model files that carry the duplex size rule and the back-side byte.
const DWORD kDataVersionDuplexRule = 0x200u;
// Header field 5, the model's colour class (a byte), and the class that offers nothing.
const DWORD kColourClassField = 5;
const BYTE kNoColourClass = 255;
// The tray whose backs also depend on its paper and on what it holds.
const SHORT kManualSourceTray = 4;
// A model paper of a size the user typed.
const WORD kCustomLibraryPaper = 0xFFFFu;


// True when a text item holds a non-empty text.
bool HasText(DocumentSettings *doc, WORD item)
{
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value{};
    if (itm_GetValue(item, doc, nullptr, &type, &size, &value) != ITM_STATUS_OK || type != ITEM_TYPE_STRING)
        return false;
    const WCHAR *text = static_cast<const WCHAR *>(value.pointer);
    return text && text[0] != 0;
}

// A length of the internal unit in tenths of a millimetre, rounded to the
// nearest in single precision as the device's page setup computes it.
SHORT UnitsToTenths(DWORD units)
{
    float value = (static_cast<float>(units) * 254.0f + 9216.0f) / 18432.0f;
    return static_cast<SHORT>(static_cast<INT>(value));
}

// Fills size, printable size and centred offsets of a record from a frame.
void FillFromFrame(JobPaperRecord *record, const PaperFrame &frame)
{
    record->width = UnitsToTenths(frame.width);
    record->height = UnitsToTenths(frame.height);
    record->printableWidth = UnitsToTenths(frame.right > frame.left ? frame.right - frame.left : 0);
    record->printableHeight = UnitsToTenths(frame.bottom > frame.top ? frame.bottom - frame.top : 0);
    record->xOffset = static_cast<SHORT>((record->width - record->printableWidth + 1) / 2);
    record->yOffset = static_cast<SHORT>((record->height - record->printableHeight + 1) / 2);
    record->reserved1 = 0;
    record->reserved2 = 0;
}

void NoMargins(JobPaperRecord *record)
{
    record->xOffset = 0;
    record->yOffset = 0;
    record->printableWidth = record->width;
    record->printableHeight = record->height;
}

bool Within(LONG value, LONG a, LONG b)
{
    return (value >= a && value <= b) || (value >= b && value <= a);
}

}  // namespace

INT job_PagesPerSheet(DocumentSettings *doc)
{
    // A model without N-up has no pages-per-sheet feature and leaves the item 0: one page.
    INT pages = job_ReadIntItem(doc, nullptr, ITEM_PAGES_PER_SHEET);
    return pages == 0 ? 1 : pages;
}

// ---- stream version and capabilities ----

DWORD job_ClampStreamVersion(DWORD version)
{
    if (version > kStreamHighest)
        return kStreamHighest;
    if (version < kStreamLowest)
        return kStreamLowest;
    return version;
}

DWORD job_ReadStreamVersion(DocumentSettings *doc, DeviceSettings *dev)
{
    return static_cast<DWORD>(dmv_GetValueOrMinusOne(doc, dev, ITEM_STREAM_VERSION));
}

DWORD job_GetStreamVersion(Pdev *pdev)
{
    if (!pdev)
        return kStreamLowest;
    return job_ClampStreamVersion(job_ReadStreamVersion(&pdev->settings, pdev->deviceSettings));
}

INT job_StreamAtLeast(Pdev *pdev, DWORD version)
{
    if (!pdev)
        return 0;
    return job_ReadStreamVersion(&pdev->settings, pdev->deviceSettings) >= version ? 1 : 0;
}

INT job_HasCapability(Pdev *pdev, DWORD bitOrMask, INT *flag)
{
    if (!pdev || !flag)
        return -1;
    *flag = 0;
    CapabilitySet caps{};
    if (!pdev->mainFile || !ddd_GetCapabilityBits(pdev->mainFile, &caps))
        return -1;
    *flag = ddd_TestCapabilityBit(&caps, bitOrMask) ? 1 : 0;
    return 0;
}

// ---- job options ----

INT job_BuildJobOptionsNaming(JobOptions *o, DWORD version, DocumentSettings *doc, DeviceSettings *dev,
                              const CapabilitySet *caps, WORD *refused)
{
    if (!o || !doc)
        return -1;
    // 1. Stream version and the system's version.
    o->streamVersion = version;
    if (version < kStreamLowest || version > kStreamHighest)
        return TRC_ERROR(Refuse(refused, ITEM_STREAM_VERSION));
    OSVERSIONINFOW os{};
    os.dwOSVersionInfoSize = sizeof os;
    if (GetVersionExW(&os)) {
        o->osMajor = static_cast<SHORT>(os.dwMajorVersion);
        o->osMinor = static_cast<SHORT>(os.dwMinorVersion);
    }
    // 2. Colour mode.
    INT nearGrey = job_ReadIntItem(doc, dev, ITEM_NEAR_GREY) != 0;
    switch (job_ReadIntItem(doc, dev, ITEM_COLOR_MODE)) {
    case 0: o->colourMode = 0; break;
    case 1: o->colourMode = 1; break;
    case 2: o->colourMode = 2; break;
    case 3: o->colourMode = nearGrey ? 0 : 2; break;
    default: return TRC_ERROR(Refuse(refused, ITEM_COLOR_MODE));
    }
    o->nearGrey = nearGrey ? 1 : 0;
    // 3. Colour census.
    o->censusOn = dev && job_ReadIntItem(doc, dev, ITEM_COLOR_CENSUS_OPTION) == 1 && job_ReadIntItem(doc, dev, ITEM_SPECIAL_1) == 1 &&
                          o->colourMode == 0
                      ? 1
                      : 0;
    o->censusMax = 0;
    o->censusCountWhite = 0;
    if (o->censusOn) {
        DWORD limit = static_cast<DWORD>(job_ReadIntItem(doc, dev, ITEM_COLOR_CENSUS_LIMIT));
        // The stored maximum is a byte, the census keeps at most 15 colours.
        DWORD most = limit & 0xFFu;
        o->censusMax = static_cast<SHORT>(most > JOB_CENSUS_MAX ? JOB_CENSUS_MAX : most);
        switch ((limit >> 8) & 0xFu) {
        case 0: o->censusCountWhite = 0; break;
        case 1: o->censusCountWhite = 1; break;
        default: return TRC_ERROR(Refuse(refused, ITEM_COLOR_CENSUS_LIMIT));
        }
    }
    // 4. Sides per sheet.
    switch (job_ReadIntItem(doc, dev, ITEM_DM_DUPLEX)) {
    case 1: o->sidesPerSheet = 1; break;
    case 2:
    case 3: o->sidesPerSheet = 2; break;
    default: return TRC_ERROR(Refuse(refused, ITEM_DM_DUPLEX));
    }
    // 5. Pages per side.
    INT pages = job_PagesPerSheet(doc);
    if (pages != 1 && pages != 2 && pages != 4 && pages != 8 && pages != 16 && pages != 32)
        return TRC_ERROR(Refuse(refused, ITEM_PAGES_PER_SHEET));
    o->pagesPerSide = static_cast<WORD>(pages);
    // 6. Poster or booklet.
    o->poster = 0;
    o->posterTiles[0] = o->posterTiles[1] = 0;
    o->posterMarks = 0;
    o->booklet = 0;
    o->bookletKind = 0;
    o->bookletSheets = 0;
    o->bookletAltOrder = 0;
    o->coverOneSided = 0;
    o->bktp = 0;
    o->stampPerSheet = o->stampPerPage = o->stampOption = o->stampPattern = 0;
    switch (job_ReadIntItem(doc, dev, ITEM_LAYOUT_KIND)) {
    case 0: break;
    case 1: o->poster = 1; break;
    case 2: o->booklet = 1; break;
    default: return TRC_ERROR(Refuse(refused, ITEM_LAYOUT_KIND));
    }
    // 7. Poster tiles.
    if (o->poster) {
        SHORT tiles = 0;
        switch (job_ReadIntItem(doc, dev, ITEM_POSTER_TILES)) {
        case 514: tiles = 2; break;
        case 771: tiles = 3; break;
        case 1028: tiles = 4; break;
        default: return TRC_ERROR(Refuse(refused, ITEM_POSTER_TILES));
        }
        o->posterTiles[0] = o->posterTiles[1] = tiles;
        o->posterMarks = job_ReadIntItem(doc, dev, ITEM_POSTER_MARKS);
    }
    // 8. Booklet.
    if (o->booklet) {
        INT kind = job_ReadIntItem(doc, dev, ITEM_BOOKLET_KIND);
        if (kind < 0 || kind > 2)
            return TRC_ERROR(Refuse(refused, ITEM_BOOKLET_KIND));
        o->bookletKind = kind;
        if (kind == 1)
            o->bookletSheets = static_cast<SHORT>(job_ReadIntItem(doc, dev, ITEM_BOOKLET_SECTION_SHEETS));
        else if (kind == 2)
            o->bookletSheets = static_cast<SHORT>(job_ReadIntItem(doc, dev, ITEM_BOOKLET_SHEETS));
        o->bktp = ddd_TestCapabilityBit(caps, JHF_BKTP) && kind == 1 && job_ReadIntItem(doc, dev, ITEM_BKTP_LINE_ON) == 1;
    }
    // 9. Stamps, when the stamp has a name and a text.
    if (HasText(doc, ITEM_STAMP_NAME) && HasText(doc, ITEM_STAMP_TEXT)) {
        if (job_ReadIntItem(doc, dev, ITEM_STAMP_REPEAT))
            o->stampPerSheet = 1;
        else
            o->stampPerPage = 1;
        o->stampOption = job_ReadIntItem(doc, dev, ITEM_STAMP_FIRST_PAGE_ONLY);
        o->stampPattern = job_ReadIntItem(doc, dev, ITEM_STAMP_LIGHT);
    }
    // 10. Output paper and trays.
    o->outputFollowsPaper = job_ReadIntItem(doc, dev, ITEM_OUTPUT_PAPER) == PAPER_CODE_SAME_AS_PAPER;
    o->trayPerSide = 1;
    o->skipBlankPages = job_ReadIntItem(doc, dev, ITEM_PRINTER_OPTION_B);
    if (o->pagesPerSide > 1 || o->booklet) {
        o->outputFollowsPaper = 0;
        o->trayPerSide = 0;
    }
    // 11. Graphics modes.
    if (job_ClampStreamVersion(version) >= kStreamGraphicsModes) {
        o->graphicsModeA = job_ReadIntItem(doc, dev, ITEM_GRAPHICS_MODE_A) == 1;
        o->graphicsModeB = job_ReadIntItem(doc, dev, ITEM_GRAPHICS_MODE_B) == 1;
    } else {
        o->graphicsModeA = o->graphicsModeB = -1;
    }
    // 12. Job copy and the reset at every side.
    o->jobCopy = job_ReadIntItem(doc, dev, ITEM_HEADER_MODE) == 1;
    o->resetEverySide = job_ReadIntItem(doc, dev, ITEM_RESET_EVERY_SIDE) == 1;
    // 13. Cover or separator sheet.
    bool sheetTrays = ddd_TestCapabilityBit(caps, kCapSheetTrays) != 0;
    if (sheetTrays && job_ReadIntItem(doc, dev, ITEM_COVER_SHEET_ON) == 1) {
        o->separatorMode = job_ReadIntItem(doc, dev, ITEM_COVER_FROM_TRAY) != 0 ? 1 : 2;
        o->separatorTray = static_cast<SHORT>(job_ReadIntItem(doc, dev, ITEM_COVER_TRAY));
    } else {
        INT banner = job_ReadIntItem(doc, dev, ITEM_BANNER_SHEET);
        if (banner < 0 || banner > 2)
            return TRC_ERROR(Refuse(refused, ITEM_BANNER_SHEET));
        o->separatorMode = banner;
        o->separatorTray = static_cast<SHORT>(job_ReadIntItem(doc, dev, ITEM_BANNER_TRAY));
    }
    // 14. Trailing and inserted sheets.
    o->trailingSheet = o->insertSheets = 0;
    o->trailingTray = o->insertTray = 0;
    std::memset(o->insertBefore, 0, sizeof o->insertBefore);
    if (sheetTrays) {
        if (job_ReadIntItem(doc, dev, ITEM_TRAILING_SHEET_ON) == 1) {
            o->trailingSheet = 1;
            o->trailingTray = static_cast<SHORT>(job_ReadIntItem(doc, dev, ITEM_TRAILING_TRAY));
        }
        if (job_ReadIntItem(doc, dev, ITEM_INSERT_SHEETS_ON) == 1) {
            o->insertSheets = 1;
            o->insertTray = static_cast<SHORT>(job_ReadIntItem(doc, dev, ITEM_INSERT_TRAY));
            for (WORD i = 0; i < 20; i++)
                o->insertBefore[i] = static_cast<SHORT>(job_ReadIntItem(doc, dev, static_cast<WORD>(ITEM_INSERT_PAGE_FIRST + i)));
        }
    }
    // 15. Header and footer values.
    o->annotationOn = 0;
    for (WORD i = 0; i < 6; i++) {
        o->annotation[i] = -1;
        if (job_ReadIntItem(doc, dev, static_cast<WORD>(ITEM_ANNOTATION_SWITCH_FIRST + i)) == 1) {
            o->annotationOn = 1;
            o->annotation[i] = static_cast<SHORT>(job_ReadIntItem(doc, dev, static_cast<WORD>(ITEM_ANNOTATION_VALUE_FIRST + i)));
        }
    }
    // 16. Margins.
    o->noMargins = job_ReadIntItem(doc, dev, ITEM_EDGE_TO_EDGE) == 1;
    o->marginMode = job_ReadIntItem(doc, dev, ITEM_PAPER_MARGIN_MODE) == 1;
    o->imageRotation = 0;
    // 17. Copies and collation.
    o->copies = static_cast<SHORT>(job_ReadIntItem(doc, dev, ITEM_DM_COPIES));
    o->driverCollate = 0;
    if (o->copies != 1 && ddd_TestCapabilityBit(caps, kCapDriverCollate) && job_ReadIntItem(doc, dev, ITEM_DM_COLLATE) == 1 &&
        (job_ReadIntItem(doc, dev, ITEM_DRIVER_COLLATE) == 0 ||
         (job_ReadIntItem(doc, dev, ITEM_COLLATE_OPTION_B) == 0 && job_ReadIntItem(doc, dev, ITEM_COLLATE_OPTION_A) == 0)))
        o->driverCollate = 1;
    // 18. Held pages.
    o->reverseOrder = job_ReadIntItem(doc, dev, ITEM_REVERSE_ORDER) == 1;
    o->extraHold = job_ReadIntItem(doc, dev, ITEM_EXTRA_HOLD) != 0 && o->extraValue != 0;
    o->holdPages = o->driverCollate || o->reverseOrder || o->extraHold;
    // 19. Attribute lines in the trailer.
    o->attributeTrailer = ddd_TestCapabilityBit(caps, JHF_ATTRIBUTE_LINES) ? 1 : 0;
    // 20. The job start waits for the end.
    o->startAtEnd = o->bktp || o->extraHold || o->jobCopy;
    return 0;
}

// ---- page geometry, paper records and trays ----

INT job_BuildPageGeometry(Pdev *pdev, DocumentSettings *doc, PageGeometry *geometry, INT *landscape, INT *customPaper)
{
    if (!pdev || !doc || !geometry)
        return -1;
    JobPaperRecord &p = geometry->paper;
    // 1-2. The page's sizes on the paper as it is fed: a frame turned for a
    // landscape page is taken crosswise, so that the record holds the upright
    // paper and the placement alone turns the page onto it.
    p.code = static_cast<SHORT>(geometry->receivedPaperId);
    PaperFrame frame = pdev->pagePaper;
    if (frame.landscape) {
        frame.width = pdev->pagePaper.height;
        frame.height = pdev->pagePaper.width;
        frame.left = pdev->pagePaper.top;
        frame.top = pdev->pagePaper.left;
        frame.right = pdev->pagePaper.bottom;
        frame.bottom = pdev->pagePaper.right;
    }
    FillFromFrame(&p, frame);
    p.duplex = 1;
    // 3. A custom size.
    INT custom = pdev->pagePaper.modelPaper && pdev->pagePaper.modelPaper->libraryPaperCode == kCustomLibraryPaper;
    if (customPaper)
        *customPaper = custom;
    // 4. Orientation.
    INT orientation = job_ReadIntItem(doc, pdev->deviceSettings, ITEM_DM_ORIENTATION);
    if (orientation != DMORIENT_PORTRAIT && orientation != DMORIENT_LANDSCAPE)
        return -1;
    geometry->landscape = orientation != DMORIENT_PORTRAIT;
    if (landscape)
        *landscape = geometry->landscape;
    // 5. Edge to edge.
    if (pdev->jobOptions.noMargins)
        NoMargins(&p);
    // 6. Margins, or those the page margins escape sent when they fit.
    p.marginLeft = p.xOffset;
    p.marginTop = p.yOffset;
    p.marginRight = static_cast<SHORT>(p.width - p.printableWidth - p.marginLeft);
    p.marginBottom = static_cast<SHORT>(p.height - p.printableHeight - p.marginTop);
    if (pdev->jobOptions.marginMode && geometry->receivedLeft + geometry->receivedRight < p.width &&
        geometry->receivedTop + geometry->receivedBottom < p.height) {
        p.marginLeft = geometry->receivedLeft;
        p.marginRight = geometry->receivedRight;
        p.marginTop = geometry->receivedTop;
        p.marginBottom = geometry->receivedBottom;
    }
    return 0;
}

INT job_BuildPaperRecord(Pdev *pdev, DocumentSettings *doc, JobPaperRecord *record)
{
    if (!pdev || !doc || !record)
        return -1;
    // 1. The output paper's code; "same as the paper" takes the page's.
    INT code = job_ReadIntItem(doc, pdev->deviceSettings, ITEM_OUTPUT_PAPER);
    record->code = static_cast<SHORT>(code == PAPER_CODE_SAME_AS_PAPER ? pdev->pageGeometry.paper.code : code);
    // 2. Sizes and centred offsets.
    FillFromFrame(record, pdev->outputPaper);
    // 3. Whether it prints on both sides, from the model's paper when it says.
    const PaperRecord *model = pdev->outputPaper.modelPaper;
    if (model && pdev->mainFile && pdev->mainFile->dataVersion >= kDataVersionDuplexRule) {
        switch (model->duplexSizeMode) {
        case 0: record->duplex = 0; break;
        case 2:
            record->duplex = Within(record->width, model->duplexMinSize.cx, model->duplexMaxSize.cx) &&
                             Within(record->height, model->duplexMinSize.cy, model->duplexMaxSize.cy);
            break;
        default: record->duplex = 1; break;
        }
    }
    // 4. Edge to edge.
    if (pdev->jobOptions.noMargins)
        NoMargins(record);
    // 5. Margins.
    record->marginLeft = record->marginRight = record->xOffset;
    record->marginTop = record->marginBottom = record->yOffset;
    return 0;
}

// 1 when the source record of the pseudo-setting and value is missing, has
// no back-side byte (files before the duplex rule) or allows the back side.
static INT SourceAllowsBackSide(Pdev *pdev, WORD pseudoSetting, WORD value)
{
    WORD type = 0;
    void *record = nullptr;
    if (ddd_FindOption(DDD_FULL, pdev->mainFile, pdev->linkedFile, pseudoSetting, &value, &type, &record) != DDD_OK)
        return 1;
    INT allowed = 1;
    if ((type == DDD_T_SOURCE_A || type == DDD_T_SOURCE_B) && pdev->mainFile->dataVersion >= kDataVersionDuplexRule &&
        reinterpret_cast<SourceRecord *>(record)->backSideAllowed == 0)
        allowed = 0;
    ddd_ReleaseRecord(record);
    return allowed;
}

INT job_CanPrintBackSide(Pdev *pdev, const JobPaperRecord *paper, SHORT tray)
{
    if (!pdev || !pdev->mainFile)
        return 1;
    bool paperOneSided = paper && paper->duplex == 0;
    // 1. The automatic tray prints backs only of a paper that has them.
    if (tray == DMBIN_AUTO) {
        if (paperOneSided)
            return 0;
    } else if (tray != 0) {
        // 2. A tray's own source; the manual source also by its paper and by what it holds.
        if (!SourceAllowsBackSide(pdev, DDD_ITEM_SOURCE_A, static_cast<WORD>(tray)))
            return 0;
        if (tray == kManualSourceTray) {
            if (paperOneSided)
                return 0;
            WORD kind = static_cast<WORD>(job_ReadIntItem(&pdev->settings, pdev->deviceSettings, ITEM_MANUAL_SOURCE_KIND));
            WORD type = 0;
            void *record = nullptr;
            if (ddd_FindOption(DDD_FULL, pdev->mainFile, pdev->linkedFile, ITEM_MANUAL_SOURCE_KIND, &kind, &type,
                               &record) == DDD_OK &&
                record) {
                BYTE flag = 0;
                bool forbids = ddd_GetValueRecordFlag(record, &flag) == DDD_OK && flag == 0;
                ddd_ReleaseRecord(record);
                if (forbids)
                    return 0;
            } else {
                ddd_ReleaseRecord(record);
            }
        }
    }
    // 3. The media's source.
    INT media = job_ReadIntItem(&pdev->settings, pdev->deviceSettings, ITEM_SOURCE_B);
    if (media != 0 && !SourceAllowsBackSide(pdev, DDD_ITEM_SOURCE_B, static_cast<WORD>(media)))
        return 0;
    return 1;
}

INT job_ChooseTray(Pdev *pdev, DocumentSettings *doc, SHORT *tray)
{
    if (!pdev || !doc || !tray)
        return -1;
    JobOptions &o = pdev->jobOptions;
    const JobState &js = pdev->jobState;
    INT fromDevmode = 0;
    job_HasCapability(pdev, kCapTrayFromDevmode, &fromDevmode);
    // 1. The tray the settings name.
    INT t = 0;
    if (fromDevmode) {
        t = job_ReadIntItem(doc, pdev->deviceSettings, ITEM_DM_DEFAULT_SOURCE);
        if (t == SOURCE_CODE_FORM_SOURCE)
            t = job_ReadIntItem(doc, pdev->deviceSettings, ITEM_PAPER_TRAY);
        else if (o.separatorMode == 1)
            o.separatorMode = 0;
    } else {
        t = job_ReadIntItem(doc, pdev->deviceSettings, ITEM_PAPER_TRAY);
        if (t == SOURCE_CODE_AUTO_SELECT) {
            t = job_ReadIntItem(doc, pdev->deviceSettings, ITEM_DM_DEFAULT_SOURCE);
            if (o.separatorMode == 1)
                o.separatorMode = 0;
        }
    }
    *tray = static_cast<SHORT>(t);
    // 2. The first side keeps its tray and learns whether the cover prints on one side only.
    if (js.sides == 0) {
        o.firstTray = *tray;
        if (o.separatorMode == 1 && !job_CanPrintBackSide(pdev, &pdev->pageGeometry.outputPaper, o.separatorTray))
            o.coverOneSided = 1;
    }
    // 3. Booklets and several pages per side stay on the first tray; a cover comes from its tray.
    if (o.booklet) {
        *tray = o.firstTray;
        return 0;
    }
    if (pdev->pageGeometry.pagesPerSheet > 1)
        *tray = o.firstTray;
    if (o.separatorMode == 1) {
        if (o.sidesPerSheet != 2) {
            if (js.sides == 0)
                *tray = o.separatorTray;
            else
                o.separatorMode = 0;
        } else if (js.sides == 0) {
            *tray = o.separatorTray;
        } else if (js.sides == 1 && !o.coverOneSided) {
            *tray = o.separatorTray;
        } else {
            o.separatorMode = 0;
        }
    }
    return 0;
}

INT job_SamePaper(const JobPaperRecord *a, const JobPaperRecord *b)
{
    return a && b && a->code == b->code && a->width == b->width && a->height == b->height ? 1 : 0;
}

INT job_LoadJobSettingsNaming(Pdev *pdev, DocumentSettings *doc, DeviceSettings *dev, WORD *refused)
{
    if (!pdev || !doc)
        return -1;
    // 1. The overrides of the application escapes go onto the settings.
    INT result = job_ApplyAppEscapeOverrides(pdev, doc, dev);
    // 2. The job options again, from the settings as they stand at the first page.
    CapabilitySet caps{};
    if (pdev->mainFile)
        ddd_GetCapabilityBits(pdev->mainFile, &caps);
    if (job_BuildJobOptionsNaming(&pdev->jobOptions, job_GetStreamVersion(pdev), doc, dev, &caps, refused) != 0)
        result = -1;
    // 3. Resolution.
    PageGeometry &g = pdev->pageGeometry;
    INT dpi = static_cast<SHORT>(job_ReadIntItem(doc, dev, ITEM_DM_PRINT_QUALITY));
    if (dpi <= 0)
        dpi = 600;
    g.xResolution = g.yResolution = static_cast<SHORT>(dpi);
    // 4. Papers, tray and layout.
    INT landscape = 0, custom = 0;
    if (job_BuildPageGeometry(pdev, doc, &g, &landscape, &custom) != 0) {
        if (!result)
            Refuse(refused, ITEM_DM_ORIENTATION);
        result = -1;
    }
    pdev->jobState.customPaper = static_cast<DWORD>(custom);
    result |= job_BuildPaperRecord(pdev, doc, &g.outputPaper);
    SHORT tray = 0;
    result |= job_ChooseTray(pdev, doc, &tray);
    g.tray = tray;
    result |= job_LoadLayoutSettingsNaming(&g, &pdev->jobOptions, doc, result ? nullptr : refused);
    // 5. The job counters start again.
    JobState &js = pdev->jobState;
    js.sheets = js.sides = js.pagesEnded = js.pagesOnSide = js.sideOfSheet = 0;
    js.firstStoredPage = js.storedPages = 0;
    js.stampPass = js.annotationPass = js.rotateImages = js.unclippedPage = 0;
    return result ? -1 : 0;
}

// ---- application-escape session ----

INT job_InitAppEscapeSession(Pdev *pdev)
{
    if (!pdev || !pdev->mainFile)
        return -1;
    // The model's colour class: 2 a colour model, 255 none to offer; unreadable leaves the session.
    BYTE colourClass = 0;
    if (ddd_ReadHeaderElement(pdev->mainFile, kColourClassField, 1, 0, &colourClass) != DDD_OK ||
        colourClass == kNoColourClass)
        return -1;
    AppEscapeSession &a = pdev->appEscape;
    a.enabled = 0;
    a.version = job_ReadIntItem(&pdev->settings, pdev->deviceSettings, ITEM_OFFER_STREAM_VERSION) ? job_GetStreamVersion(pdev)
                                                                                       : kStreamLowest;
    a.deviceWord = static_cast<DWORD>(job_ReadIntItem(&pdev->settings, pdev->deviceSettings, ITEM_DUPLEX_UNIT_INSTALLED));
    a.colourModel = colourClass == 2 ? 1 : 0;
    for (SHORT &o : a.overrides)
        o = -1;
    a.colourOverrideActive = 0;
    a.colourOverrideMode = 0;
    a.saved = 0;
    return 0;
}

// ---- colour census ----

INT job_InitCensus(ColourCensus *census, DWORD enabled, WORD max, DWORD mode)
{
    if (!census || max > JOB_CENSUS_MAX)
        return -1;
    census->enabled = enabled;
    census->count = 0;
    census->max = max;
    census->mode = mode;
    for (DWORD &c : census->colours)
        c = JOB_CENSUS_EMPTY;
    return 0;
}

INT job_CensusAddColour(ColourCensus *census, DWORD colour)
{
    if (!census)
        return -1;
    if (!census->enabled)
        return 0;
    if (census->mode > 1)
        return -1;
    if (census->mode == 0 && colour == JOB_CENSUS_EMPTY)
        return 0;
    // A count or maximum from outside beyond the slots gives the census up.
    if (census->count < 0 || census->count > JOB_CENSUS_MAX || census->max > JOB_CENSUS_MAX) {
        census->enabled = 0;
        return 0;
    }
    for (SHORT i = 0; i < census->count; i++) {
        if (census->colours[i] == colour)
            return 0;
    }
    census->count++;
    if (census->count > static_cast<SHORT>(census->max))
        census->enabled = 0;
    else
        census->colours[census->count - 1] = colour;
    return 0;
}

INT job_CountRowColours(ColourCensus *census, const BYTE *rows, INT width, INT height, INT bitsPerPixel, INT colourFlag,
                        const BYTE *palette, DWORD paletteCount)
{
    if (!census || (!rows && width > 0 && height > 0) || width < 0 || height < 0)
        return -1;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24)
        return -1;
    bool indexed = bitsPerPixel != 24;
    if (indexed && !palette && width > 0 && height > 0)
        return -1;
    const DWORD entryBytes = colourFlag ? 3 : 1;
    auto entry = [&](DWORD index, DWORD *colour) {
        if (index >= paletteCount)
            return false;
        const BYTE *e = palette + index * entryBytes;
        *colour = colourFlag ? (static_cast<DWORD>(e[0]) << 16) | (static_cast<DWORD>(e[1]) << 8) | e[2]
                             : static_cast<DWORD>(e[0]) * 0x010101u;
        return true;
    };
    size_t rowBytes = 0;
    switch (bitsPerPixel) {
    case 1: rowBytes = (static_cast<size_t>(width) + 7) / 8; break;
    case 4: rowBytes = (static_cast<size_t>(width) + 1) / 2; break;
    case 8: rowBytes = static_cast<size_t>(width); break;
    default: rowBytes = static_cast<size_t>(width) * (colourFlag ? 3 : 1); break;
    }
    for (INT y = 0; y < height && census->enabled; y++) {
        const BYTE *row = rows + static_cast<size_t>(y) * rowBytes;
        bool seen[2] = {false, false};
        for (INT x = 0; x < width && census->enabled; x++) {
            DWORD colour = 0;
            if (indexed) {
                DWORD index = 0;
                if (bitsPerPixel == 1)
                    index = (row[x / 8] >> (7 - x % 8)) & 1u;
                else if (bitsPerPixel == 4)
                    index = (row[x / 2] >> (x % 2 ? 0 : 4)) & 0xFu;
                else
                    index = row[x];
                // A pixel beyond the palette cannot be told: the side prints as colour.
                if (!entry(index, &colour)) {
                    census->enabled = 0;
                    break;
                }
                if (bitsPerPixel == 1) {
                    if (seen[index])
                        continue;
                    seen[index] = true;
                }
            } else if (colourFlag) {
                const BYTE *p = row + static_cast<size_t>(x) * 3;
                colour = (static_cast<DWORD>(p[0]) << 16) | (static_cast<DWORD>(p[1]) << 8) | p[2];
            } else {
                colour = static_cast<DWORD>(row[x]) * 0x010101u;
            }
            if (job_CensusAddColour(census, colour) != 0)
                return -1;
            if (bitsPerPixel == 1 && seen[0] && seen[1])
                break;
        }
    }
    return 0;
}

INT job_CensusMerge(ColourCensus *census, const ColourCensus *other)
{
    if (!census || !other)
        return -1;
    SHORT count = other->count < 0 ? 0 : other->count;
    if (count > JOB_CENSUS_SLOTS)
        count = JOB_CENSUS_SLOTS;
    for (SHORT i = 0; i < count && census->enabled; i++) {
        if (job_CensusAddColour(census, other->colours[i]) != 0)
            return -1;
    }
    return 0;
}

INT job_CensusPageKind(const ColourCensus *census, INT kind, BYTE *out)
{
    if (!census || !out || kind < 0 || kind > 3)
        return -1;
    *out = static_cast<BYTE>(kind);
    if (kind == 2 && census->enabled && census->count >= 0 && census->count <= JOB_CENSUS_MAX)
        *out = static_cast<BYTE>(census->count * 16 + 2);
    return 0;
}

INT job_DisableCensus(ColourCensus *census)
{
    if (!census)
        return -1;
    census->enabled = 0;
    return 0;
}

INT job_BuildJobOptions(JobOptions *o, DWORD version, DocumentSettings *doc, DeviceSettings *dev,
                        const CapabilitySet *caps)
{
    return job_BuildJobOptionsNaming(o, version, doc, dev, caps, nullptr);
}

INT job_LoadJobSettings(Pdev *pdev, DocumentSettings *doc, DeviceSettings *dev)
{
    return job_LoadJobSettingsNaming(pdev, doc, dev, nullptr);
}
