// The application escapes: the feature table and its lookup, the control,
// colour override, duplex and pages-per-sheet, data and image escapes, the
// overrides forced onto the settings at the first page and given back at the
// job's end, and the colour state of each sheet side. Any application can
// send these escapes, so every size field, offset and length is bounded by
// the sizes GDI passes, and an answer is written only within the output.
// Touches the application-escape session, the settings and the job state of
// the device record it is given.
#include "job.h"

#include "trc.h"

#include <cstring>

const AppEscapeRow AppEscapeTable[APPESC_TABLE_ROWS] = {
    {0x1101, 4209, JOB_STREAM_LOWEST, 0xF, 0xFF00, 0xFF00},  // the control escape
    {0x1102, 4210, JOB_STREAM_LOWEST, 0, 0, 0},              // images
    {0x1103, 4211, JOB_STREAM_HIGHEST, 0x1F, 0, 0},          // colour override
    {0x1104, 4212, JOB_STREAM_LOWEST, 0x31F, 139, 0},        // duplex and pages per sheet
    {0x1105, 4213, JOB_STREAM_LOWEST, 0, 0, 0},              // offered, not served
    {0x1106, 4215, JOB_STREAM_LOWEST, 0, 0, 0},
    {0x1107, 4215, JOB_STREAM_LOWEST, 0, 0, 0},
};

namespace {

// Answers of the application escapes.
const INT kBadInput = -1;
const INT kUnknownSubCode = -2;
const INT kUnavailable = -3;
const INT kBadSize = -4;
const INT kBadValue = -5;
const INT kNotNow = -6;

// Feature ids.
const WORD kFeatureImage = 0x1102;
const WORD kFeatureColour = 0x1103;
const WORD kFeatureDuplexNup = 0x1104;
// Flag bits of the duplex and pages-per-sheet feature that need setting 4103.
const DWORD kFlagsNeedingDevice = 0xC;

// Sub-codes of the control escape.
const WORD kEnable = 1;
const WORD kDisable = 2;
const WORD kFeatureQuery = 3;

// Sub-codes and values of the colour override.
const WORD kColourOn = 0x1201;
const WORD kColourOff = 0x1202;
const WORD kColourMono = 0x1203;
const WORD kColourColour = 0x1204;
const WORD kColourPerSheet = 0x1205;

// Sub-codes and values of the duplex and pages-per-sheet escape.
const WORD kAskDuplex = 0x1301;
const WORD kSetDuplex = 0x1302;
const WORD kAskPages = 0x1303;
const WORD kSetPages = 0x1304;
const WORD kSimplex = 0x1311;
const WORD kLongEdge = 0x1312;
const WORD kShortEdge = 0x1313;
const WORD kCancelDuplex = 0x1314;

// The raster operation an image block must carry (SRCCOPY).
const DWORD kRopSourceCopy = 0x00CC0020u;

// The overrides in the session's order, and the settings saved in theirs.
enum Override { OV_PAGES, OV_ORDER, OV_LAYOUT_ORIENTATION, OV_LAYOUT, OV_TILES, OV_DUPLEX };
const WORD kOverrideItems[6] = {ITEM_PAGES_PER_SHEET,    ITEM_PAGE_ORDER,   ITEM_LAYOUT_ORIENTATION,
                                ITEM_LAYOUT_KIND,        ITEM_POSTER_TILES, ITEM_DM_DUPLEX};
const int kSavedColour = 6;  // saved slot of setting 270
// The order the overrides are applied in: duplex first, then the layout.
const Override kApplyOrder[6] = {OV_DUPLEX, OV_PAGES, OV_ORDER, OV_LAYOUT_ORIENTATION, OV_LAYOUT, OV_TILES};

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


INT RecordItem(Pdev *pdev, WORD item)
{
    return job_ReadIntItem(&pdev->settings, pdev->deviceSettings, item);
}

// Reads an item and its type; false when it cannot be read.
bool ReadItem(DocumentSettings *doc, DeviceSettings *dev, WORD item, WORD *type, INT *value)
{
    DWORD size = 0;
    ValueSlot slot{};
    if (itm_GetValue(item, doc, dev, type, &size, &slot) != ITM_STATUS_OK)
        return false;
    *value = itm_ReadIntValue(*type, &slot);
    return true;
}

// Writes an item as its own type; false when it was not written.
bool WriteItem(DocumentSettings *doc, DeviceSettings *dev, WORD item, INT value)
{
    WORD type = 0;
    INT old = 0;
    if (!ReadItem(doc, dev, item, &type, &old))
        return false;
    ValueSlot slot{};
    switch (type) {
    case ITEM_TYPE_STRING:
    case ITEM_TYPE_FLOAT:
    case ITEM_TYPE_LOGFONT: return false;
    case ITEM_TYPE_BYTE: slot.raw = static_cast<BYTE>(value); break;
    case ITEM_TYPE_SHORT:
    case ITEM_TYPE_WORD: slot.raw = static_cast<WORD>(value); break;
    default: slot.raw = static_cast<DWORD>(value); break;
    }
    return itm_SetItemValue(item, doc, dev, -1, type, &slot) != 0;
}

bool ValidPagesPerSheet(INT n)
{
    return n == 1 || n == 2 || n == 4 || n == 8 || n == 16 || n == 32;
}

// Writes a u16 answer when the output GDI passed holds it.
INT WriteAnswerWord(BYTE *out, ULONG outSize, WORD value)
{
    if (!out || outSize < sizeof value)
        return kBadSize;
    std::memcpy(out, &value, sizeof value);
    return 1;
}

// ---- APPESC_CONTROL ----

INT Control(Pdev *pdev, const BYTE *in, ULONG inSize, BYTE *out, ULONG outSize)
{
    if (!in || inSize < sizeof(AppEscapeControl))
        return kBadInput;
    AppEscapeControl c;
    std::memcpy(&c, in, sizeof c);
    if (c.size != sizeof c)
        return kBadSize;
    AppEscapeSession &a = pdev->appEscape;
    switch (c.subCode) {
    case kEnable: a.enabled = 1; return 1;
    case kDisable: a.enabled = 0; return 1;
    case kFeatureQuery: {
        if (!out)
            return kBadInput;
        // The output's own size field or the size GDI passed may say 18; the
        // answer is written only when GDI passed room for it.
        bool says = outSize >= sizeof(DWORD) && ReadDword(out) == sizeof(AppEscapeFeature);
        if (outSize < sizeof(AppEscapeFeature) || (!says && outSize != sizeof(AppEscapeFeature)))
            return kBadSize;
        AppEscapeRow row{};
        if (job_LookupAppEscape(pdev, c.value, &row) != 0)
            return kUnavailable;
        AppEscapeFeature f{sizeof(AppEscapeFeature), row.escape, row.flags, row.word3, row.word4};
        std::memcpy(out, &f, sizeof f);
        return 1;
    }
    case APPESC_SUB_IDENTIFY: {
        if (!out)
            return kBadInput;
        if (outSize < sizeof(DWORD))
            return kBadSize;
        DWORD id = APPESC_DRIVER_IDENTIFICATION;
        std::memcpy(out, &id, sizeof id);
        return 1;
    }
    }
    return kUnknownSubCode;
}

// ---- APPESC_COLOUR_OVERRIDE ----

INT ColourOverride(Pdev *pdev, const BYTE *in, ULONG inSize)
{
    if (!in || inSize < sizeof(WORD))
        return kBadInput;
    AppEscapeSession &a = pdev->appEscape;
    if (!a.enabled || job_LookupAppEscape(pdev, kFeatureColour, nullptr) != 0)
        return 0;
    WORD sub = ReadWord(in);
    if (sub < kColourOn || sub > kColourPerSheet)
        return kUnavailable;
    bool started = (pdev->flags & PDEV_DOC_STARTED) != 0;
    switch (sub) {
    case kColourOn:
        if (started)
            return kNotNow;
        a.colourOverrideActive = 1;
        a.colourOverrideMode = 0;
        break;
    case kColourOff:
        if (started)
            return kNotNow;
        a.colourOverrideActive = 0;
        break;
    default:
        if (!a.colourOverrideActive)
            return kNotNow;
        a.colourOverrideMode = sub == kColourMono ? 1 : sub == kColourColour ? 2 : 0;
        break;
    }
    return 1;
}

// ---- APPESC_DUPLEX_NUP ----

INT DuplexNup(Pdev *pdev, const BYTE *in, ULONG inSize, BYTE *out, ULONG outSize)
{
    if (!in || inSize < sizeof(AppEscapeControl))
        return kBadInput;
    AppEscapeSession &a = pdev->appEscape;
    if (!a.enabled || job_LookupAppEscape(pdev, kFeatureDuplexNup, nullptr) != 0)
        return 0;
    AppEscapeControl c;
    std::memcpy(&c, in, sizeof c);
    if (c.size != sizeof c)
        return kBadSize;
    switch (c.subCode) {
    case kAskDuplex: {
        if (!out || outSize < sizeof(WORD))
            return kBadSize;
        INT duplex = RecordItem(pdev, ITEM_DM_DUPLEX);
        if (duplex < 1 || duplex > 3)
            return kBadInput;
        return WriteAnswerWord(out, outSize, static_cast<WORD>(kSimplex + duplex - 1));
    }
    case kSetDuplex:
        if (c.value == kSimplex) {
            a.overrides[OV_DUPLEX] = 1;
        } else if (c.value == kLongEdge || c.value == kShortEdge) {
            if (!(static_cast<DWORD>(RecordItem(pdev, ITEM_DM_FIELDS)) & DM_DUPLEX))
                return kNotNow;
            a.overrides[OV_DUPLEX] = c.value == kLongEdge ? 2 : 3;
        } else if (c.value == kCancelDuplex) {
            a.overrides[OV_DUPLEX] = -1;
        } else {
            return kBadValue;
        }
        return 1;
    case kAskPages: {
        if (!out || outSize < sizeof(WORD))
            return kBadSize;
        if (RecordItem(pdev, ITEM_LAYOUT_KIND) != 0)
            return WriteAnswerWord(out, outSize, 0);
        INT pages = RecordItem(pdev, ITEM_PAGES_PER_SHEET);
        if (!ValidPagesPerSheet(pages))
            return kBadInput;
        return WriteAnswerWord(out, outSize, static_cast<WORD>(pages));
    }
    case kSetPages:
        if (c.value == 0) {
            for (int i = OV_PAGES; i <= OV_TILES; i++)
                a.overrides[i] = -1;
            return 1;
        }
        if (!ValidPagesPerSheet(c.value))
            return kBadValue;
        a.overrides[OV_PAGES] = static_cast<SHORT>(c.value);
        a.overrides[OV_ORDER] = c.value == 1 ? 0 : c.value == 2 ? 1 : 3;
        a.overrides[OV_LAYOUT_ORIENTATION] = 1;
        a.overrides[OV_LAYOUT] = -1;
        a.overrides[OV_TILES] = 0;
        return 1;
    }
    return kUnavailable;
}

// ---- APPESC_DATA ----

// Drops the application data block.
void DropData(Pdev *pdev)
{
    if (pdev->appData)
        GlobalFree(pdev->appData);
    pdev->appData = nullptr;
    pdev->appDataSize = 0;
}

INT Data(Pdev *pdev, const BYTE *in, ULONG inSize)
{
    if (!in || inSize < sizeof(DWORD))
        return kBadInput;
    DWORD n = ReadDword(in);
    if (n > APPESC_DATA_MAX)
        return kBadSize;
    // The bytes counted must be in the input GDI passed.
    if (n > inSize - sizeof(DWORD))
        return kBadInput;
    if (n >= 1 && n <= 3) {
        DropData(pdev);
        return kBadInput;
    }
    if (!pdev->appData || pdev->appDataSize != n) {
        void *block = GlobalAlloc(GMEM_FIXED, n ? n : 1);
        if (!block) {
            DropData(pdev);
            return kBadInput;
        }
        DropData(pdev);
        pdev->appData = block;
        pdev->appDataSize = n;
    }
    if (n)
        std::memcpy(pdev->appData, in + sizeof(DWORD), n);
    return 1;
}

// ---- APPESC_IMAGE ----

INT Image(Pdev *pdev, const BYTE *in, ULONG inSize)
{
    if (!in || inSize < sizeof(DWORD))
        return kBadInput;
    AppEscapeSession &a = pdev->appEscape;
    if (!a.enabled || job_LookupAppEscape(pdev, kFeatureImage, nullptr) != 0)
        return 0;
    // The input's own size field bounds it further when it is given and smaller.
    DWORD given = ReadDword(in);
    ULONG size = given != 0 && given < inSize ? given : inSize;
    if (size < APPESC_IMAGE_HEADER_AT + sizeof(AppImageHeader))
        return kBadInput;
    AppImageHeader header;
    std::memcpy(&header, in + APPESC_IMAGE_HEADER_AT, sizeof header);
    // The image block must lie within the input up to its raster operation,
    // and the piece cannot hold more bytes than the input carries.
    ULONGLONG blockEnd = static_cast<ULONGLONG>(header.imageOffset) + APPESC_IMAGE_ROP_AT + sizeof(DWORD);
    if (header.imageOffset == 0 || blockEnd > size || header.pieceBytes > size)
        return kBadInput;
    if (ReadDword(in + header.imageOffset + APPESC_IMAGE_ROP_AT) != kRopSourceCopy)
        return 0;
    if (job_EnsurePageOpen(pdev) != 0)
        return kBadInput;
    WORD id = job_AppImageTransfer(pdev, &header);
    if (id == 0)
        return kBadSize;
    if (job_FlushForAppImage(pdev, &header) < 0)
        return kBadInput;
    INT drawn = job_DrawAppImage(pdev, in, &header, size);
    if (drawn != 0)
        return drawn;
    // A device-drawn image is taken as colour; the sheet's census cannot see it.
    if (!job_IsSheetColourKnown(pdev))
        job_MarkSheetColour(pdev);
    job_DisableCensus(&pdev->jobState.census);
    return id;
}

}  // namespace

INT job_LookupAppEscape(Pdev *pdev, WORD feature, AppEscapeRow *answer)
{
    if (!pdev)
        return -1;
    if (feature == kFeatureImage && RecordItem(pdev, ITEM_FAX_MODE) != 0)
        return -1;
    const AppEscapeSession &a = pdev->appEscape;
    for (const AppEscapeRow &row : AppEscapeTable) {
        if (row.feature != feature)
            continue;
        if (a.version < JOB_STREAM_LOWEST || a.version > JOB_STREAM_HIGHEST || a.version < row.minimumVersion)
            continue;
        if (feature == kFeatureColour && !a.colourModel)
            return -1;
        if (answer) {
            *answer = row;
            if (feature == kFeatureDuplexNup && a.deviceWord == 0)
                answer->flags &= ~kFlagsNeedingDevice;
        }
        return 0;
    }
    return -1;
}

WORD job_AppImageTransfer(Pdev *pdev, const AppImageHeader *header)
{
    AppEscapeSession &a = pdev->appEscape;
    if (a.currentTransfer == 0) {
        if (header->pieceOffset != 0 || header->transferId != 0)
            return 0;
        a.transferCounter = a.transferCounter >= APPESC_LAST_TRANSFER_ID ? 1 : static_cast<WORD>(a.transferCounter + 1);
        a.currentTransfer = a.transferCounter;
        a.receivedBytes = 0;
        a.expectedBytes = header->totalBytes;
    } else if (header->transferId != a.currentTransfer) {
        a.currentTransfer = 0;
        return 0;
    }
    if (header->pieceOffset != a.receivedBytes)
        return 0;
    WORD id = a.currentTransfer;
    ULONGLONG received = static_cast<ULONGLONG>(a.receivedBytes) + header->pieceBytes;
    if (received > a.expectedBytes)
        return 0;
    a.receivedBytes = static_cast<DWORD>(received);
    if (received == a.expectedBytes)
        a.currentTransfer = 0, a.expectedBytes = 0, a.receivedBytes = 0;
    return id;
}

INT job_AppEscape(Pdev *pdev, WORD code, const BYTE *in, ULONG inSize, BYTE *out, ULONG outSize, BOOL query)
{
    if (query) {
        if (code == APPESC_CONTROL)
            return 1;
        if (code == APPESC_IMAGE || code == APPESC_COLOUR_OVERRIDE || code == APPESC_DUPLEX_NUP || code == APPESC_DATA)
            return pdev && pdev->appEscape.enabled ? 1 : 0;
        return 0;
    }
    if (!pdev)
        return kBadInput;
    switch (code) {
    case APPESC_CONTROL: return Control(pdev, in, inSize, out, outSize);
    case APPESC_IMAGE: return Image(pdev, in, inSize);
    case APPESC_COLOUR_OVERRIDE: return ColourOverride(pdev, in, inSize);
    case APPESC_DUPLEX_NUP: return DuplexNup(pdev, in, inSize, out, outSize);
    case APPESC_DATA: return Data(pdev, in, inSize);
    }
    return 0;
}

INT job_RestoreAppEscapeOverrides(Pdev *pdev)
{
    if (!pdev)
        return -1;
    AppEscapeSession &a = pdev->appEscape;
    if (!a.saved)
        return 0;
    INT result = 0;
    for (int i = 0; i < 6; i++)
        if (!WriteItem(&pdev->settings, pdev->deviceSettings, kOverrideItems[i], static_cast<SHORT>(a.savedValues[i])))
            result = -1;
    if (!WriteItem(&pdev->settings, pdev->deviceSettings, ITEM_COLOR_MODE, a.savedValues[kSavedColour]))
        result = -1;
    a.saved = 0;
    return result;
}

INT job_ApplyAppEscapeOverrides(Pdev *pdev, DocumentSettings *doc, DeviceSettings *dev)
{
    if (!pdev || !doc)
        return -1;
    AppEscapeSession &a = pdev->appEscape;
    INT restored = job_RestoreAppEscapeOverrides(pdev);
    INT result = restored;
    bool forced = a.colourOverrideActive != 0;
    for (Override o : kApplyOrder) {
        WORD type = 0;
        INT value = 0;
        if (!ReadItem(doc, dev, kOverrideItems[o], &type, &value)) {
            result = TRC_ERROR(-1);
            continue;
        }
        a.savedValues[o] = static_cast<WORD>(value);
        if (a.overrides[o] == -1)
            continue;
        forced = true;
        if (!WriteItem(doc, dev, kOverrideItems[o], a.overrides[o]))
            result = TRC_ERROR(-1);
    }
    WORD type = 0;
    INT colour = 0;
    if (ReadItem(doc, dev, ITEM_COLOR_MODE, &type, &colour)) {
        a.savedValues[kSavedColour] = static_cast<WORD>(colour);
        if (a.colourOverrideActive && !WriteItem(doc, dev, ITEM_COLOR_MODE, 0))
            result = TRC_ERROR(-1);
    } else {
        result = TRC_ERROR(-1);
    }
    // Only settings that were forced are given back: a job without overrides
    // keeps no saved values that could later fall over settings sent since.
    a.saved = restored == 0 && forced ? 1 : 0;
    return result;
}

INT job_SetSideColour(Pdev *pdev)
{
    if (!pdev)
        return -1;
    INT value = pdev->appEscape.colourOverrideActive ? pdev->appEscape.colourOverrideMode : pdev->jobOptions.colourMode;
    if (value < 0 || value > 3)
        return TRC_ERROR(-1);
    return job_SetSheetColourState(pdev, value);
}
