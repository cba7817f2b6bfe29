// Replays of stored pages: a stored page played back through the
// display-list player with its records applied, changed or skipped; a sheet
// side with its colour decided from the stored censuses; and the orders and
// numbers of the jobs that hold pages (collated copies, reverse order,
// posters, booklets and their sections, the fax broadcast, the job copy).
#include "job_replay.h"
#include "job_page.h"
#include "job_seq.h"
#include "och.h"
#include "pdl.h"

#include "draw/dl.h"
#include "draw/gst.h"

#include "trc.h"

#include <cstring>
#include <vector>

namespace {

JobState &State(Pdev *pdev)
{
    return pdev->jobState;
}

// Callers pass both -1 and values from JOB_NO_PAGE up to mean no page, so both ends are tested. A
// number that passes lies in 0 to 0x7FFF and survives the casts to WORD made later.
bool IsPage(INT page)
{
    return page >= 0 && page < JOB_NO_PAGE;
}

// Leaves the store's cursor idle after a walk that stopped before the page's
// end, so that the next page can be sought.
void StopReading(OutputChannel *channel)
{
    // Other cursor states are left as they are; only a read still in progress is turned back to
    // idle.
    if (channel && channel->cursor.state == STORE_READING)
        channel->cursor.state = STORE_IDLE;
}

// In the modes that keep display-list bytes besides the library (the job
// copy), the bytes of the stretch up to the next record are written to the
// channel before they are played, and given back to the player.
INT CopyStretch(OutputChannel *channel, BYTE *buffer, WORD capacity)
{
    // In the remaining modes nothing is read here, and the stretch is left whole for the player.
    if (channel->mode != CHANNEL_PRINTER_AND_FILE && channel->mode != CHANNEL_FILE)
        return 0;
    DWORD total = 0;
    for (;;) {
        // A stretch may be longer than the buffer, so it is read in pieces until 0 marks its end.
        // A negative count is a read failure and fails the page.
        INT n = och_ReadStoreBytes(channel, capacity, buffer);
        if (n < 0)
            return -1;
        if (n == 0)
            break;
        // A short write is a failure too, because the answer has to equal the number of bytes
        // asked for.
        if (och_Write(channel, static_cast<DWORD>(n), buffer) != n)
            return -1;
        total += static_cast<DWORD>(n);
    }
    // The player reads from the same cursor, so the whole stretch is given back in one step, by
    // the sum of the pieces. An empty stretch has nothing to give back.
    return total ? och_UnreadStoreBytes(channel, total) : 0;
}

// The page geometry with the stored page's own paper and orientation.
INT StoredGeometry(Pdev *pdev, INT page, PageGeometry *copy)
{
    *copy = pdev->pageGeometry;
    // The other fields keep the current page's values. The caller gets a local copy, so
    // pdev->pageGeometry itself does not change here.
    return job_GetStoredPageGeometry(pdev, static_cast<WORD>(page), &copy->paper, &copy->landscape);
}

// One page of a booklet side replayed into the half of its position.
INT ReplayBookletPage(Pdev *pdev, INT page, INT position, INT turned, DWORD flags, INT other, INT tray)
{
    PageGeometry copy;
    INT result = StoredGeometry(pdev, page, &copy);
    BookletSide side;
    // The steps up to the transform run without early exits; their joint result is tested once,
    // before anything is played.
    result |= job_BuildBookletSide(&side, &pdev->jobOptions, &copy, position, turned, page);
    PageTransform cell{};
    result |= job_BookletPageTransform(&cell, &side);
    if (result != 0)
        return -1;
    return job_ReplaySheet(pdev, page, flags, &cell, other, pdev->jobOptions.colourMode, tray);
}

INT ResetCache(Pdev *pdev, INT result)
{
    // The reset runs even after a failed replay, and a failed reset turns a good result into -1.
    if (gst_ResetCache(pdev->commandLayer) != 0)
        return -1;
    return result != 0 ? -1 : 0;
}

} // namespace

// Works out the colour kind for a page setup and leaves the side's colour and colour count in the
// job state. With two pages the decision covers the whole side, so either page alone may give a
// different answer from the pair.
INT job_DecideSheetColour(Pdev *pdev, INT page, INT other, INT fixed, BYTE *kind)
{
    if (!pdev || !kind)
        return -1;
    INT pages[2];
    INT n = 0;
    if (IsPage(page))
        pages[n++] = page;
    if (IsPage(other))
        pages[n++] = other;
    JobState &s = State(pdev);
    // A side without pages has no census to read: it counts as monochrome with no colours, and
    // fixed alone picks the kind.
    if (n == 0) {
        *kind = fixed != 0 ? JOB_PAGE_KIND_BLANK_FIXED : JOB_PAGE_KIND_MONOCHROME;
        s.sheetColour = 1;
        s.colourCount = 0;
        return 0;
    }
    StoredPageInfo info[2]{};
    for (INT i = 0; i < n; i++)
        if (och_GetPageInfo(pdev->channel, static_cast<WORD>(pages[i]), sizeof info[i], &info[i]) != 0)
            return -1;
    ColourCensus census = info[0].census;
    INT colour = info[0].sheetColour;
    INT result = 0;
    if (n == 2) {
        result |= job_CensusMerge(&census, &info[1].census);
        // One page of colour 2 is enough: 1 and 2 give 2. Two pages of colour 0 give 1, while a
        // single page keeps its 0; both values lead to the monochrome kind below.
        colour = info[0].sheetColour == 2 || info[1].sheetColour == 2 ? 2 : 1;
    }
    INT k;
    // A fixed mode overrides the kind but not the recorded colour: sheetColour below still takes
    // the value found in the stored pages.
    if (fixed != 0) {
        k = JOB_PAGE_KIND_BLANK_FIXED;
    } else if (colour == 0 || colour == 1) {
        k = JOB_PAGE_KIND_MONOCHROME;
    } else if (colour == 2) {
        k = JOB_PAGE_KIND_COLOUR;
    } else {
        *kind = static_cast<BYTE>(colour & 0xFF);
        return -1;
    }
    // k is the starting kind; the census step has the last word on what is written to kind.
    result |= job_CensusPageKind(&census, k, kind);
    s.sheetColour = colour;
    s.colourCount = census.enabled ? census.count : 0;
    return result != 0 ? -1 : 0;
}

INT job_ReplaySheet(Pdev *pdev, INT page, DWORD flags, const PageTransform *cell, INT other, INT fixed, INT trayCode)
{
    // A page must have been begun, else the call fails. A closed store is different: there is
    // nothing to play, and that counts as success.
    if (!pdev || !(State(pdev).state & JOB_PAGE_BEGUN))
        return -1;
    if (!(State(pdev).capture & CAPTURE_STORE_OPEN))
        return 0;
    // A page can't be its own partner on a side, since its census would be merged with itself.
    if (IsPage(other) && other == page)
        return -1;
    BYTE kind = 0;
    INT result = job_DecideSheetColour(pdev, page, other, fixed, &kind);
    result |= job_ReplayStoredPage(pdev, page, flags, kind, cell, trayCode);
    return result != 0 ? -1 : 0;
}

// Plays the page as alternating parts: a stretch of display-list bytes, then one record, until the
// store reports the page's end. Records are read whether or not flags apply them, so that the
// cursor stands at the next stretch.
INT job_ReplayStoredPage(Pdev *pdev, INT page, DWORD flags, BYTE kind, const PageTransform *cell, INT trayCode)
{
    if (!pdev || !pdev->channel || !pdev->commandLayer || !IsPage(page))
        return -1;
    OutputChannel *channel = pdev->channel;
    if (!och_IsStoreOpen(channel) || och_SeekStoredPage(channel, static_cast<WORD>(page)) != 0)
        return -1;
    // The earlier mode is kept and put back on both ways out below. Errors inside the loop
    // therefore leave by break, or restore the mode themselves.
    const DWORD cacheMode = gst_SetCacheMode(pdev->commandLayer, 0);
    BYTE buffer[JOB_REPLAY_BUFFER];
    INT result = 0;
    while (result == 0) {
        // The copy has to come first, because playing uses up the stretch. Both steps can share
        // the buffer, as the copied bytes are read again from the store.
        if (CopyStretch(channel, buffer, sizeof buffer) != 0 || dl_Play(channel, sizeof buffer, buffer) != 0) {
            result = -1;
            break;
        }
        StoreRecordHeader header{};
        INT next = och_NextRecord(channel, &header);
        // An answer of 3 is the normal end of the page and 0 means a record was found; other
        // answers are treated as damage.
        if (next == 3)
            break;
        if (next != 0) {
            // A damaged record fails the page: ending the page there as if it were whole would print it cut short.
            trc_Printf(TEXT("job_ReplayStoredPage: stored page %d has a damaged record"), page);
            result = -1;
            break;
        }
        // The length comes from the store, so it is checked against the buffer before the payload
        // is read. A larger record type would need a larger buffer here.
        BYTE payload[sizeof(StorePageSetup)];
        if (header.length > sizeof payload || och_ReadRecordPayload(channel, header.length, payload) != 0) {
            result = -1;
            break;
        }
        switch (header.tag) {
        case STORE_TAG_PAGE_SETUP:
            result |= job_ReplayPageSetup(pdev, payload, header.length, (flags & REPLAY_SETUP) != 0, kind, trayCode);
            break;
        case STORE_TAG_SHOW_PAGE:
            // Show and end records carry no payload. A length other than 0 fails the page even
            // when the flags would skip the record.
            if (header.length != 0)
                result = -1;
            else if (flags & REPLAY_SHOW)
                result |= gst_ShowPage(pdev->commandLayer);
            break;
        case STORE_TAG_END_PAGE:
            if (header.length != 0)
                result = -1;
            else if (flags & REPLAY_END)
                result |= gst_EndPage(pdev->commandLayer);
            break;
        case STORE_TAG_TRANSFORM:
            result |= job_ReplayTransform(pdev, payload, header.length, (flags & REPLAY_TRANSFORM) != 0, cell);
            break;
        // A tag without a case fails the page at once, after the same clean-up as the normal way
        // out.
        default:
            StopReading(channel);
            gst_SetCacheMode(pdev->commandLayer, cacheMode);
            return -1;
        }
    }
    StopReading(channel);
    gst_SetCacheMode(pdev->commandLayer, cacheMode);
    return result != 0 ? -1 : 0;
}

INT job_ReplayPageSetup(Pdev *pdev, const void *payload, WORD length, INT apply, BYTE kind, INT trayCode)
{
    // The length is checked before apply, so a malformed record fails even where it would be
    // skipped.
    if (!pdev || !payload || length != sizeof(StorePageSetup))
        return -1;
    if (!apply)
        return 0;
    StorePageSetup record;
    // Copied rather than cast, since the payload is a plain byte buffer with no promise of
    // alignment.
    std::memcpy(&record, payload, sizeof record);
    // The page's recorded state goes in before the device page is started, so that the start sees
    // this page's values and not those of the page replayed before it.
    pdev->pageGeometry.outputPaper = record.outputPaper;
    State(pdev).pageTray = record.pageTray;
    State(pdev).pageMode = record.pageMode;
    // A booklet's sides are set by its replay.
    if (!pdev->jobOptions.booklet)
        State(pdev).sideOfSheet = record.sideOfSheet;
    // A tray code of -1 keeps the tray recorded with the page; another value replaces it, as for a
    // booklet cover.
    BYTE tray = trayCode != -1 ? static_cast<BYTE>(trayCode) : record.trayCode;
    INT result = pdl_BuildPageBlocks(pdev, kind, tray, record.paperCode, record.paperWidth, record.paperHeight,
                                     static_cast<WORD>(record.pageMode));
    result |= job_StartDevicePage(pdev);
    return result != 0 ? -1 : 0;
}

INT job_ReplayTransform(Pdev *pdev, const void *payload, WORD length, INT apply, const PageTransform *cell)
{
    if (!pdev || !payload || length != STORE_TRANSFORM_SIZE)
        return -1;
    if (!apply)
        return 0;
    // The cell is needed only when the record is applied, so replays that skip transforms may pass
    // null.
    if (!cell)
        return -1;
    PageTransform s;
    std::memcpy(&s, payload, sizeof s);
    const PageTransform &c = *cell;
    // The product applies the stored transform first and the cell second. For example, a stored
    // scale of 2 with dx 10 and a cell scale of 0.5 with dx 100, both without rotation, give m[0]
    // = 0.5 * 2 = 1 and m[4] = 0.5 * 10 + 100 = 105. Swapping the operands would move the page by
    // unscaled cell offsets.
    FLOAT m[6];
    m[0] = c.m11 * s.m11 + c.m21 * s.m12;
    m[1] = c.m12 * s.m11 + c.m22 * s.m12;
    m[2] = c.m11 * s.m21 + c.m21 * s.m22;
    m[3] = c.m12 * s.m21 + c.m22 * s.m22;
    m[4] = c.m11 * s.dx + c.m21 * s.dy + c.dx;
    m[5] = c.m12 * s.dx + c.m22 * s.dy + c.dy;
    return gst_SetAxis(pdev->commandLayer, m) != 0 ? -1 : 0;
}

INT job_ReplayPages(Pdev *pdev)
{
    if (!pdev)
        return -1;
    const JobState &s = State(pdev);
    const INT first = s.firstStoredPage, count = s.storedPages;
    INT result = 0;
    for (INT i = 0; i < count; i++) {
        // With first 3 and count 4 the reverse order runs 6, 5, 4, 3. A failed page does not stop
        // the walk; its failure stays in result.
        INT page = pdev->jobOptions.reverseOrder ? first + count - 1 - i : first + i;
        if (pdev->jobOptions.poster)
            result |= job_ReplayPoster(pdev, page);
        else
            result |= job_ReplaySheet(pdev, page, REPLAY_SETUP, nullptr, -1, pdev->jobOptions.colourMode, -1);
    }
    return result != 0 ? -1 : 0;
}

INT job_ReplayCopies(Pdev *pdev)
{
    if (!pdev || !(State(pdev).capture & CAPTURE_STORE_OPEN) || !pdev->commandLayer)
        return -1;
    const JobOptions &o = pdev->jobOptions;
    // Copies are repeated here only when the driver collates; otherwise one pass is made. A copy
    // number of 0 or less counts as 1.
    const INT copies = o.driverCollate ? (o.copies > 0 ? o.copies : 1) : 1;
    const DWORD cacheMode = gst_SetCacheMode(pdev->commandLayer, 0);
    INT result = 0;
    for (INT copy = 0; copy < copies; copy++) {
        // Reverse order swaps the ends of the set: the trailing sheet goes out before the pages
        // and the separator after them, so the finished stack reads the right way round.
        if (o.reverseOrder) {
            if (o.trailingSheet) {
                result |= job_ResetCommandLayer(pdev, 0);
                result |= job_EmitBlankPage(pdev, o.trailingTray);
                result |= job_EmitSeparatorBack(pdev);
            }
        } else if (o.separatorMode == 2) {
            result |= job_EmitBlankPage(pdev, o.separatorTray);
            result |= job_EmitSeparatorBack(pdev);
        }
        if (o.booklet)
            result |= job_ReplayBookletIfHeld(pdev);
        else
            result |= job_ReplayPages(pdev);
        if (o.reverseOrder) {
            if (o.separatorMode == 2) {
                result |= job_EmitBlankPage(pdev, o.separatorTray);
                result |= job_EmitSeparatorBack(pdev);
            }
        } else if (o.trailingSheet) {
            result |= job_ResetCommandLayer(pdev, 0);
            result |= job_EmitBlankPage(pdev, o.trailingTray);
        }
    }
    // The page replays inside set the mode to 0 and restore the 0 they found; this call brings
    // back the caller's own mode.
    gst_SetCacheMode(pdev->commandLayer, cacheMode);
    return result != 0 ? -1 : 0;
}

INT job_ReplayPoster(Pdev *pdev, INT page)
{
    if (!pdev || !pdev->commandLayer)
        return -1;
    PageGeometry copy;
    PosterFrame frame;
    if (StoredGeometry(pdev, page, &copy) != 0 || job_PosterFrame(&copy, &frame) != 0)
        return -1;
    const INT tiles = frame.columns * frame.rows;
    INT result = 0;
    for (INT i = 0; i < tiles; i++) {
        // A frame of 2 columns and 3 rows has 6 tiles; in reverse order they go 5, 4, 3, 2, 1, 0.
        INT tile = pdev->jobOptions.reverseOrder ? tiles - 1 - i : i;
        PageTransform cell{};
        if (job_PosterTileTransform(&cell, &frame, tile) != 0) {
            // A tile without a transform is left out, but the remaining tiles are still replayed
            // and the failure is returned.
            result = -1;
            continue;
        }
        // The same stored page is played once for each tile. Its setup record starts a new device
        // page, and its transform records are combined with the tile's cell, which picks the part
        // that shows.
        result |= job_ReplaySheet(pdev, page, REPLAY_SETUP | REPLAY_TRANSFORM, &cell, -1,
                                  pdev->jobOptions.colourMode, -1);
    }
    return ResetCache(pdev, result);
}

INT job_ReplayBookletIfHeld(Pdev *pdev)
{
    if (!pdev)
        return -1;
    const JobOptions &o = pdev->jobOptions;
    // Booklets with posters or several pages a side are refused outright, before the store is
    // looked at.
    if (!o.booklet || o.poster || o.pagesPerSide != 1)
        return -1;
    if (!(State(pdev).capture & CAPTURE_STORE_OPEN))
        return 0;
    return job_ReplayBooklet(pdev);
}

INT job_ReplayBooklet(Pdev *pdev)
{
    if (!pdev || !(State(pdev).state & JOB_PAGE_BEGUN))
        return -1;
    const JobState &s = State(pdev);
    const JobOptions &o = pdev->jobOptions;
    const INT first = s.firstStoredPage, count = s.storedPages;
    if (count <= 0)
        return 0;
    INT result = 0;
    if (o.holdPages && o.bookletKind == 2) {
        // A folded sheet holds four pages, so b is the number of pages in a full section: 2 sheets
        // give 8. With 20 pages and no one-sided cover that makes 3 sections: 0 to 7, 8 to 15 and
        // 16 to 19.
        const INT b = (o.bookletSheets < 1 ? 2 : o.bookletSheets) * 4;
        const INT sections = o.coverOneSided ? (count + b - 3) / b : (count + b - 1) / b;
        for (INT i = 0; i < sections; i++) {
            INT k = o.reverseOrder ? sections - i - 1 : i;
            INT j = first + k * b;
            // The first section holds two pages fewer under a one-sided cover, so later sections
            // start two earlier. With first 0 and b 8, the first ends at page 5 and the next full
            // one runs from 6 to 13.
            if (j != 0 && o.coverOneSided)
                j -= 2;
            INT end;
            if (k == sections - 1)
                // Ends with the last page: counted from its first page, which a one-sided cover moves
                // back two, the last section would leave the last two pages out.
                end = first + count - 1;
            else if (j == 0 && o.coverOneSided)
                end = b - 3;
            else
                end = j + b - 1;
            if (end < j)
                return -1;
            result |= job_ReplayBookletRange(pdev, j, end);
        }
    } else if (o.bookletKind == 1) {
        // The first call counts the sections and the second fills the list. Their page numbers
        // start at 0, hence the added first; the reverse order is already in the list.
        INT sections = job_SplitBookletSections(count, o.reverseOrder, o.bookletSheets, nullptr);
        if (sections < 0)
            return -1;
        std::vector<BookletSection> list(static_cast<size_t>(sections));
        if (sections > 0 && job_SplitBookletSections(count, o.reverseOrder, o.bookletSheets, list.data()) != 0)
            return -1;
        for (const BookletSection &section : list)
            result |= job_ReplayBookletRange(pdev, first + section.first, first + section.last);
    } else {
        // Other kinds fold the whole job as a single section.
        result |= job_ReplayBookletRange(pdev, first, first + count - 1);
    }
    // The sections' failures are passed on rather than dropped, so that the job's end knows of them.
    return result != 0 ? -1 : 0;
}

INT job_ReplayBookletRange(Pdev *pdev, INT first, INT last)
{
    if (!pdev || !(State(pdev).state & JOB_PAGE_BEGUN) || first > last || !pdev->commandLayer)
        return -1;
    if (State(pdev).storedPages == 0)
        return ResetCache(pdev, 0);
    JobOptions &o = pdev->jobOptions;
    const INT sides = job_BookletSideCount(first, last, o.coverOneSided);
    if (sides <= 0)
        return -1;
    INT result = 0;
    for (INT i = 0; i < sides; i++) {
        const INT binding = pdev->pageGeometry.bookletBinding;
        const INT turned = binding == 2 ? 1 : 0;
        // Reversing an alternate order gives the plain one again: with both options set, alt is 0.
        const INT alt = (o.bookletAltOrder ? 1 : 0) ^ (o.reverseOrder ? 1 : 0);
        // Set before the pages are played, as the device page start inside the replay may depend
        // on it. Sides alternate 0, 1, 0, 1 within the range.
        State(pdev).sideOfSheet = static_cast<WORD>(i % 2);
        const INT p0 = job_BookletPageOnSide(first, last, i, binding, 0, alt, o.coverOneSided);
        const INT p1 = job_BookletPageOnSide(first, last, i, binding, 1, alt, o.coverOneSided);
        // -1 is a failure and must be told apart from JOB_BOOKLET_BLANK, which is -100 and a valid
        // answer.
        if (p0 == -1 || p1 == -1)
            return -1;
        // The cover comes from the separator tray.
        INT tray = -1;
        if (o.separatorMode == 1) {
            // Page 0 belongs to the cover, and so does page 1 unless the cover is one-sided. A
            // blank position matches neither number, so its partner decides.
            auto cover = [&](INT p) { return p == 0 || (!o.coverOneSided && p == 1); };
            if (cover(p0) || cover(p1)) {
                BYTE code = 0;
                result |= job_GetTrayCode(pdev, o.separatorTray, &code);
                tray = code;
            }
        }
        if (p0 == JOB_BOOKLET_BLANK && p1 == JOB_BOOKLET_BLANK) {
            // A side without a page: blank, from the tray its pages would have come from.
            if (!alt)
                result |= job_EmitBlankPage(pdev, tray != -1 ? o.separatorTray : o.firstTray);
            continue;
        }
        // One page has the side to itself, so its replay applies all four record types, and the
        // colour is decided from that page alone.
        if (p0 == JOB_BOOKLET_BLANK || p1 == JOB_BOOKLET_BLANK) {
            INT position = p0 == JOB_BOOKLET_BLANK ? 1 : 0;
            INT page = position ? p1 : p0;
            result |= ReplayBookletPage(pdev, page, position, turned, REPLAY_SETUP | REPLAY_SHOW | REPLAY_END |
                                                                         REPLAY_TRANSFORM,
                                        -1, tray);
            continue;
        }
        // The higher page sets the side up; the lower one shows and ends it.
        const INT highPosition = p0 > p1 ? 0 : 1;
        const INT high = highPosition ? p1 : p0, low = highPosition ? p0 : p1;
        result |= ReplayBookletPage(pdev, high, highPosition, turned, REPLAY_SETUP | REPLAY_TRANSFORM, low, tray);
        result |= ReplayBookletPage(pdev, low, 1 - highPosition, turned, REPLAY_SHOW | REPLAY_END | REPLAY_TRANSFORM,
                                    high, tray);
    }
    return ResetCache(pdev, result);
}

INT job_FaxBroadcast(Pdev *pdev)
{
    if (!pdev || !pdev->commandLayer)
        return -1;
    // GPTR gives zeroed memory. The one record is reused for the recipients in turn and filled
    // only when a cover page is wanted.
    auto *recipient = static_cast<FaxRecipient *>(GlobalAlloc(GPTR, FAX_RECIPIENT_BYTES));
    if (!recipient)
        return -1;
    const DWORD cacheMode = gst_SetCacheMode(pdev->commandLayer, 0);
    const DWORD count = fax_GetRecipientCount(pdev);
    INT result = 0;
    for (DWORD r = 0; r < count; r++) {
        if (pdev->faxCover)
            result |= fax_GetRecipient(pdev, r, recipient);
        // Each later recipient gets a spool job and a library session of its
        // own, so that its spool job holds the whole recipient.
        if (fax_BeginRecipientJob(pdev, r) != 0) {
            // Leaves the loop instead of returning, so that the cache mode is restored and the
            // record freed below.
            result = -1;
            break;
        }
        result |= job_EmitJobStart(pdev, r);
        if (pdev->faxCover)
            result |= fax_EmitCoverPage(pdev, recipient);
        result |= job_ReplayCopies(pdev);
        result |= job_EmitJobEnd(pdev);
        result |= fax_EndRecipientJob(pdev, r, result == 0);
    }
    gst_SetCacheMode(pdev->commandLayer, cacheMode);
    GlobalFree(recipient);
    return result != 0 ? -1 : 0;
}

INT job_ReplayJobCopy(Pdev *pdev)
{
    if (!pdev)
        return -1;
    // A side still being captured is closed first, so that the replay below can read it as a
    // complete stored page.
    INT result = job_EndCaptureIfActive(pdev, State(pdev).sides);
    const bool copy = !pdev->jobOptions.prompted;
    // The copy is opened before the job start and closed after the job end, which puts both inside
    // it.
    if (copy)
        result |= och_SaveJobCopy(pdev);
    result |= job_EmitJobStart(pdev, 0);
    // Every stored side, on paper and in the copy.
    result |= job_ReplayPages(pdev);
    result |= job_EmitJobEnd(pdev);
    // A replay that failed leaves the earlier copy of the name as it was.
    if (copy)
        result |= result == 0 ? och_EndJobCopy(pdev->channel) : och_AbandonJobCopy(pdev->channel);
    return result != 0 ? -1 : 0;
}
