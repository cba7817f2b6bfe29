// The cover texts of a fax cover sheet: the template table, the cover settings
// and dial prefixes, the layout of each template text into lines (split at CR
// LF and at the line's byte room, never inside a double-byte character), and
// the page-stream records that draw them (font, size and text operators with
// every number big-endian), sized first so that the build never writes past
// the size computed; and the form-reference record of cover kind 2.
#include "fax.h"
#include "job.h"

#include "ddd.h"
#include "ddd_session.h"
#include "itm.h"
#include "trc.h"
#include "utl.h"

#include <cstring>

namespace {

// Header fields of the model: the cover fonts (element 0 the normal style,
// element 1 style 2).
const DWORD kFieldCoverFonts = 27;
// The strings of the optional texts.
const WORD kStringUrgent = 1770;
// Strings 1770 and 1772 each start a pair: ItemText adds the setting's value less 1, so a reply
// setting of 2 loads 1773. The ids of a pair must stay consecutive.
const WORD kStringReply = 1772;
// The most characters of a template's resource string.
const INT kStringChars = 50;
// The record's font id: the font record's id with bit 1 set.
const WORD kFontIdBit = 0x2;

// Settings of the cover texts.
const WORD kItemVariant = 1804;
const WORD kItemCompanyMark = 1805;
const WORD kItemSharedRecipient = 1806;
const WORD kItemUrgency = 1807;
const WORD kItemReply = 1808;
const WORD kItemShowPrefix = 1809;
// The order is fixed by fax_ReadCoverSettings, which reads these by index into the sender's name,
// text, phone and fax fields.
const WORD kItemSender[4] = {1820, 1821, 1822, 1823};
const WORD kItemFormPath = 1830;

// One line fills both variants of an item, which can differ in nothing but string id and x. Style
// 1 and baseline 0 are set here, so a row needing another value has to be written out without the
// macro.
#define ROW(table, variants, kind, s1, s2, align, size, x1, x2, y, bytes, lines, pitch)                                \
    {                                                                                                                  \
        table, variants, {                                                                                             \
            {kind, s1, 1, align, 0, size, x1, y, bytes, lines, pitch},                                                 \
            {kind, s2, 1, align, 0, size, x2, y, bytes, lines, pitch},                                                 \
        }                                                                                                              \
    }
const SHORT kBoth = COVER_VARIANT_FIRST | COVER_VARIANT_SECOND;


// Copies a text setting into a field of count characters (zero-filled, ended
// with a zero); -1 when the setting cannot be read.
INT ReadText(Pdev *pdev, WORD item, WCHAR *field, size_t count)
{
    // Clearing comes before the read, so a caller that goes on after -1 finds an empty string, and
    // the copy below needs no terminator of its own.
    std::memset(field, 0, count * sizeof(WCHAR));
    WORD type = 0;
    DWORD size = 0;
    ValueSlot value{};
    // The type is tested because value.pointer is followed as a string below; a numeric setting
    // would leave a number there.
    if (itm_GetValue(item, &pdev->settings, pdev->deviceSettings, &type, &size, &value) != ITM_STATUS_OK ||
        type != ITEM_TYPE_STRING)
        return -1;
    const WCHAR *text = static_cast<const WCHAR *>(value.pointer);
    size_t chars = size / sizeof(WCHAR);
    // The copy stops at the field's room, at the setting's byte size or at a zero, whichever comes
    // first. A field of 6 takes at most 5 characters, and a null pointer leaves it empty.
    for (size_t i = 0; text && i + 1 < count && i < chars && text[i]; i++)
        field[i] = text[i];
    return 0;
}

// A zero-terminated copy of at most count - 1 characters.
void CopyText(WCHAR *to, const WCHAR *from, size_t count)
{
    // A null source gives an empty string. count must be at least 1, since the terminator is
    // written in every case.
    size_t i = 0;
    for (; from && i + 1 < count && from[i]; i++)
        to[i] = from[i];
    to[i] = 0;
}

// The text must be non-null and zero-terminated; ToAnsi tests for null before it calls this.
size_t Length(const WCHAR *text)
{
    size_t n = 0;
    while (text[n])
        n++;
    return n;
}

// The text in the ANSI code page, without its terminator; its byte count, 0
// for an empty text or a failed conversion. bytes has room for 2 x chars + 2.
INT ToAnsi(const WCHAR *text, CHAR *bytes, INT capacity)
{
    if (!text || !text[0])
        return 0;
    // Passing the length instead of -1 keeps the terminator out of the bytes and out of the count.
    // Text that does not fit the capacity makes the call return 0, so it counts as empty and is
    // not cut short.
    INT n = WideCharToMultiByte(CP_ACP, 0, text, static_cast<INT>(Length(text)), bytes, capacity, nullptr, nullptr);
    return n > 0 ? n : 0;
}

// Widths, line room and record sizes are counted in these bytes, not in characters, so a
// double-byte character counts as two.
INT AnsiBytes(const WCHAR *text)
{
    CHAR bytes[2 * 1024 + 2];
    return ToAnsi(text, bytes, static_cast<INT>(sizeof bytes));
}

// One template's text as the layout takes it; empty when the item shows nothing.
void ItemText(const CoverTemplateRow &row, const CoverTemplateItem &item, const FaxRecipient *recipient,
              const CoverSettings *settings, const FaxDialPrefixes *prefixes, WCHAR *text, size_t count)
{
    // Text starts empty and stays so on each path that shows nothing, including a resource string
    // that fails to load. LayOut then skips the item.
    text[0] = 0;
    // With several recipients sharing one cover, the urgency, recipient text, reply and number
    // items stay empty, and the shared text stands in for the name.
    bool several = settings->severalRecipients != 0;
    bool nameEntry = recipient->entry.kind == 1;
    auto resource = [&](UINT id) {
        WCHAR buffer[kStringChars + 1] = {};
        if (LoadStringW(utl_GetResourceModule(), id, buffer, kStringChars + 1) > 0)
            CopyText(text, buffer, count);
    };
    // Kind 1 is a fixed caption in every table, so it is settled before the table is looked at and
    // appears whether or not the text beside it is empty.
    if (item.kind == 1) {
        resource(static_cast<UINT>(item.stringId));
        return;
    }
    switch (row.table) {
    case 1:
        if (item.kind == 0)
            CopyText(text, settings->companyMark, count);
        break;
    case 2:
        switch (item.kind) {
        case 2: CopyText(text, several ? settings->sharedRecipient : recipient->entry.recipientName, count); break;
        case 3:
            // Values other than 1 and 2 show nothing. An urgency of 1 loads string 1770 and 2
            // loads 1771.
            if (!several && (settings->urgency == 1 || settings->urgency == 2))
                resource(kStringUrgent + static_cast<UINT>(settings->urgency) - 1);
            break;
        case 4:
            if (!several)
                CopyText(text, recipient->entry.recipientText, count);
            break;
        case 5:
            if (!several && (settings->reply == 1 || settings->reply == 2))
                resource(kStringReply + static_cast<UINT>(settings->reply) - 1);
            break;
        case 7:
            // This condition must match the one of kind 8 below: the caption and the number it
            // belongs to appear together or not at all.
            if (!several && !nameEntry)
                resource(static_cast<UINT>(item.stringId));
            break;
        case 8:
            if (!several && !nameEntry) {
                const WCHAR *prefix = nullptr;
                if (settings->showPrefix == 1)
                    prefix = recipient->entry.prefixChoice == 2   ? prefixes->firstPrefix
                             : recipient->entry.prefixChoice == 1 ? prefixes->secondPrefix
                                                                  : nullptr;
                // The room covers the worst case: 5 prefix characters, 128 of the destination and
                // the terminator make 134 of the 135 elements.
                WCHAR number[6 + 129] = {};
                size_t n = 0;
                for (size_t i = 0; prefix && i < 5 && prefix[i]; i++)
                    number[n++] = prefix[i];
                for (size_t i = 0; i < 128 && recipient->entry.destination[i]; i++)
                    number[n++] = recipient->entry.destination[i];
                number[n] = 0;
                CopyText(text, number, count);
            }
            break;
        default: break;
        }
        break;
    case 3:
        if (item.kind == 2 || item.kind == 4 || item.kind == 6 || item.kind == 8) {
            const WCHAR *sender[4] = {settings->senderName, settings->senderText, settings->senderPhone,
                                      settings->senderFax};
            // The even kinds 2, 4, 6 and 8 map to indexes 0 to 3; kind 6 gives 6 / 2 - 1 = 2, the
            // phone number.
            CopyText(text, sender[item.kind / 2 - 1], count);
        }
        break;
    case 4:
        if (item.kind == 9)
            CopyText(text, recipient->subject, count);
        else if (item.kind == 10)
            CopyText(text, recipient->message, count);
        break;
    default: break;
    }
}

// The lines of the layout, in a fixed array.
struct Layout {
    // This must stay the first member. fax_LayoutCoverText hands out its address as the array, and
    // fax_FreeCoverText frees the whole block through that same address.
    CoverTextLine lines[COVER_MAX_LINES];
    INT count;
};

// Walks the template table in order, takes each row's text from ItemText and lets
// fax_PlaceCoverText append its lines. One text that does not fit fails the whole layout, so no
// cover goes out with a text missing for lack of room.
bool LayOut(const FaxRecipient *recipient, const CoverSettings *settings, const FaxDialPrefixes *prefixes,
            Layout *layout)
{
    layout->count = 0;
    // Any value but 0 selects the second variant; the index chosen here and the bit below must
    // agree.
    INT variant = settings->variant == 0 ? 0 : 1;
    SHORT bit = variant == 0 ? COVER_VARIANT_FIRST : COVER_VARIANT_SECOND;
    for (INT r = 0; r < CoverTemplateRows; r++) {
        const CoverTemplateRow &row = CoverTemplates[r];
        if (!(row.variants & bit))
            continue;
        const CoverTemplateItem &item = row.item[variant];
        // Large enough for the longest source, the recipient's message of 671 characters with its
        // terminator.
        WCHAR text[672];
        ItemText(row, item, recipient, settings, prefixes, text, sizeof text / sizeof text[0]);
        // An empty text uses up no line. The others do not move up, because each row carries its
        // own absolute position.
        if (!text[0])
            continue;
        if (fax_PlaceCoverText(&item, text, layout->lines, &layout->count, COVER_MAX_LINES) != 0)
            return false;
    }
    return true;
}

// Big-endian writers that never pass the capacity.
struct Out {
    // The buffer belongs to the caller. length never exceeds capacity, which the subtraction in
    // Bytes relies on.
    BYTE *buffer;
    DWORD capacity;
    DWORD length;
    bool failed;
    void Bytes(const void *bytes, DWORD n)
    {
        // Comparing with the room left cannot wrap, as length + n could. A failure sticks: later,
        // shorter writes are dropped too, so the output never has a hole, and callers need to test
        // failed just once at the end.
        if (failed || n > capacity - length) {
            failed = true;
            return;
        }
        std::memcpy(buffer + length, bytes, n);
        length += n;
    }
    void U8(BYTE v) { Bytes(&v, 1); }
    void U16(WORD v)
    {
        BYTE b[2] = {static_cast<BYTE>(v >> 8), static_cast<BYTE>(v)};
        Bytes(b, 2);
    }
    // The high byte goes first whatever the processor's order: 13 is written as 00 00 00 0D.
    void U32(DWORD v)
    {
        BYTE b[4] = {static_cast<BYTE>(v >> 24), static_cast<BYTE>(v >> 16), static_cast<BYTE>(v >> 8),
                     static_cast<BYTE>(v)};
        Bytes(b, 4);
    }
    // The float's bit pattern is copied, not its value converted: 1.0 goes out as 3F 80 00 00.
    void F32(FLOAT f)
    {
        DWORD v;
        std::memcpy(&v, &f, 4);
        U32(v);
    }
    // An operator is exactly two characters; the string's terminator is not written.
    void Op(const char *op) { Bytes(op, 2); }
};

// The font record of a style with its width table opened; null when the
// model has no font id, no record or no metrics for it.
void *OpenFont(Pdev *pdev, SHORT style, WidthTable *table, WORD *fontId)
{
    // The header field must have the element the style asks for: style 2 needs at least two
    // entries, any other style one.
    if (!pdev->mainFile || ddd_GetHeaderFieldCount(pdev->mainFile, kFieldCoverFonts) <= (style == 2 ? 1 : 0))
        return nullptr;
    WORD id = static_cast<WORD>(ddd_GetHeaderNumber(pdev->mainFile, kFieldCoverFonts, 2, style == 2 ? 1 : 0));
    if (id == 0)
        return nullptr;
    void *record = nullptr;
    if (ddd_FetchRecord(DDD_FULL, pdev->mainFile, pdev->linkedFile, DDD_T_FONT, id, 0, &record) != DDD_OK ||
        !record)
        return nullptr;
    DWORD size = 0;
    const BYTE *metrics = ddd_GetFontMetrics(record, &size);
    // From here on the record is held, so a refusal has to release it before returning.
    if (!metrics || fax_OpenWidthTable(metrics, table, size) != 0) {
        ddd_ReleaseRecord(record);
        return nullptr;
    }
    *fontId = static_cast<WORD>(id | kFontIdBit);
    // The caller takes over the record and releases it with ddd_ReleaseRecord;
    // fax_BuildCoverRecords does so after the last width has been read from the table.
    return record;
}

// The text run of a line: its position and each character's advance in
// device dots. A character without a width takes the table's average width.
bool MakeRun(const CoverTextLine &line, WidthTable *table, WORD fontId, INT xResolution, INT yResolution,
             CoverTextRun *run)
{
    *run = CoverTextRun{};
    run->fontId = static_cast<SHORT>(fontId);
    // Positions are in tenths of a millimetre and an inch has 254 of them: x = 680 at 600 dpi
    // becomes 680 * 600 / 254, about 1606.3 dots.
    run->x = static_cast<FLOAT>(static_cast<double>(line.x) * xResolution / 254.0);
    run->y = static_cast<FLOAT>(static_cast<double>(line.y) * yResolution / 254.0);
    // A line holds at most 128 characters, so 256 bytes of double-byte text still fit the run's
    // 258.
    INT bytes = ToAnsi(line.text, run->text, COVER_RUN_BYTES);
    run->bytes = static_cast<SHORT>(bytes);
    INT count = 0;
    for (INT i = 0; i < bytes; i++) {
        BYTE lead = static_cast<BYTE>(run->text[i]);
        DWORD code = lead;
        // Lead and trail byte form one code, 0x82 0xA0 becoming 0x82A0, and get one advance. A
        // lead byte at the very end has no partner and is looked up alone.
        if (IsDBCSLeadByte(lead) && i + 1 < bytes) {
            code = static_cast<DWORD>(lead) * 256u + static_cast<BYTE>(run->text[i + 1]);
            i++;
        }
        INT width = fax_GetCharWidth(table, code);
        // Takes the average width rather than failing the cover: one character the table lacks (an "e" with an
        // accent in a name) would otherwise abort the fax to every recipient.
        if (width < 0) {
            width = fax_AverageWidth(table);
            trc_Printf(TEXT("fax cover: character 0x%X has no width; the average width %d is used"), code, width);
        }
        // Widths are thousandths of the font size, and the size is in tenths of a point. A width
        // of 500 at size 100 and 600 dpi gives 500 * 100 / 1000 * 600 / 72 / 10, about 41.7 dots.
        // The horizontal resolution applies because advances run along x.
        run->advances[count++] =
            static_cast<FLOAT>(static_cast<double>(width) * line.fontSize / 1000.0 * xResolution / 72.0 / 10.0);
    }
    run->count = static_cast<SHORT>(count);
    return true;
}

} // namespace

// The first variant uses all 20 rows. With the three multi-line rows full (2, 5 and 16 lines) that
// makes 17 + 23 = 40 lines, exactly COVER_MAX_LINES, so one more row or a larger line count needs
// a larger array, or a full cover fails. Row order is also drawing order, and each change of font
// size between neighbours costs another size record.
const CoverTemplateRow CoverTemplates[] = {
    // table 1: the title line
    ROW(1, kBoth, 1, 1774, 1775, 1, 100, 1750, 1750, 518, 0, 1, 0),
    ROW(1, kBoth, 0, 0, 0, 1, 100, 1397, 1715, 518, 0, 1, 0),
    // table 2: the recipient
    ROW(2, kBoth, 1, 1776, 1777, 0, 110, 350, 350, 680, 0, 1, 0),
    ROW(2, kBoth, 2, 0, 0, 0, 145, 680, 680, 669, 40, 1, 0),
    ROW(2, COVER_VARIANT_FIRST, 3, 0, 0, 0, 120, 1708, 1708, 676, 0, 1, 0),
    ROW(2, kBoth, 4, 0, 0, 0, 90, 680, 680, 762, 40, 2, 40),
    ROW(2, COVER_VARIANT_FIRST, 5, 0, 0, 1, 90, 1750, 1750, 762, 0, 1, 0),
    ROW(2, kBoth, 7, 1778, 1779, 0, 90, 350, 350, 870, 0, 1, 0),
    ROW(2, kBoth, 8, 0, 0, 0, 120, 680, 680, 864, 100, 1, 0),
    // table 3: the sender
    ROW(3, kBoth, 1, 1780, 1781, 0, 110, 350, 350, 1021, 0, 1, 0),
    ROW(3, kBoth, 2, 0, 0, 0, 145, 680, 680, 1010, 40, 1, 0),
    ROW(3, kBoth, 4, 0, 0, 0, 90, 680, 680, 1101, 40, 5, 40),
    ROW(3, kBoth, 1, 1782, 1783, 0, 90, 350, 350, 1335, 0, 1, 0),
    ROW(3, kBoth, 6, 0, 0, 0, 140, 680, 680, 1323, 30, 1, 0),
    ROW(3, kBoth, 1, 1784, 1785, 0, 90, 350, 350, 1418, 0, 1, 0),
    ROW(3, kBoth, 8, 0, 0, 0, 140, 680, 680, 1406, 30, 1, 0),
    // table 4: subject and message
    ROW(4, kBoth, 1, 1786, 1787, 0, 100, 350, 350, 1650, 0, 1, 0),
    ROW(4, kBoth, 9, 0, 0, 0, 130, 680, 680, 1640, 40, 1, 0),
    ROW(4, kBoth, 1, 1788, 1789, 0, 90, 350, 350, 1744, 0, 1, 0),
    ROW(4, kBoth, 10, 0, 0, 0, 110, 680, 680, 1744, 40, 16, 49),
};
const INT CoverTemplateRows = static_cast<INT>(sizeof CoverTemplates / sizeof CoverTemplates[0]);

// Each text is read even after one has failed, and the failures are gathered into one -1. The
// failed fields are then empty while the rest are filled.
INT fax_ReadCoverSettings(Pdev *pdev, CoverSettings *settings)
{
    if (!pdev || !settings)
        return -1;
    *settings = CoverSettings{};
    INT result = 0;
    settings->variant = static_cast<SHORT>(job_RecordItem(pdev, kItemVariant));
    result |= ReadText(pdev, kItemCompanyMark, settings->companyMark, 6);
    // The one-header setting counts just when there are two or more recipients; a single recipient
    // is printed with his own name and number even if the setting is on.
    settings->severalRecipients =
        job_RecordItem(pdev, ITEM_FAX_RECIPIENT_COUNT) >= 2 ? static_cast<SHORT>(job_RecordItem(pdev, ITEM_FAX_ONE_HEADER)) : 0;
    result |= ReadText(pdev, kItemSharedRecipient, settings->sharedRecipient, 29);
    settings->urgency = static_cast<SHORT>(job_RecordItem(pdev, kItemUrgency));
    settings->reply = static_cast<SHORT>(job_RecordItem(pdev, kItemReply));
    settings->showPrefix = static_cast<SHORT>(job_RecordItem(pdev, kItemShowPrefix));
    result |= ReadText(pdev, kItemSender[0], settings->senderName, 41);
    result |= ReadText(pdev, kItemSender[1], settings->senderText, 209);
    result |= ReadText(pdev, kItemSender[2], settings->senderPhone, 31);
    result |= ReadText(pdev, kItemSender[3], settings->senderFax, 31);
    return result != 0 ? -1 : 0;
}

INT fax_ReadDialPrefixes(Pdev *pdev, FaxDialPrefixes *prefixes)
{
    if (!pdev || !prefixes)
        return -1;
    *prefixes = FaxDialPrefixes{};
    INT result = 0;
    prefixes->item4111 = static_cast<DWORD>(job_RecordItem(pdev, ITEM_FAX_PREFIX_OPTION));
    // Six characters are five and the terminator, the same five that ItemText copies in front of a
    // number.
    result |= ReadText(pdev, ITEM_FAX_FIRST_PREFIX, prefixes->firstPrefix, 6);
    prefixes->firstFlag = static_cast<WORD>(job_RecordItem(pdev, ITEM_FAX_FIRST_PREFIX_ON));
    result |= ReadText(pdev, ITEM_FAX_SECOND_PREFIX, prefixes->secondPrefix, 6);
    prefixes->secondFlag = static_cast<WORD>(job_RecordItem(pdev, ITEM_FAX_SECOND_PREFIX_ON));
    prefixes->noPrefixFlag = static_cast<WORD>(job_RecordItem(pdev, ITEM_FAX_NO_PREFIX));
    return result != 0 ? -1 : 0;
}

// Works on the ANSI bytes, since a line's room is given in bytes, and turns each finished line
// back into UTF-16. Text left over once maxLines is reached is dropped without an error, and an
// empty text gives 0 lines.
INT fax_SplitCoverText(const WCHAR *text, INT bytesPerLine, INT maxLines, WCHAR (*lines)[COVER_LINE_CHARS])
{
    if (!text || !lines || maxLines < 1 || bytesPerLine < 1)
        return -1;
    CHAR bytes[2 * 1024 + 2];
    INT length = ToAnsi(text, bytes, static_cast<INT>(sizeof bytes));
    INT count = 0;
    CHAR line[2 * COVER_LINE_CHARS];
    INT used = 0;
    INT room = bytesPerLine < static_cast<INT>(sizeof line) ? bytesPerLine : static_cast<INT>(sizeof line);
    // Each call uses up one line even when nothing is held. That keeps blank lines, and it also
    // ends the loop when a double-byte character meets a room of 1, because count still rises to
    // maxLines.
    auto finish = [&]() {
        INT n = used > 0 ? MultiByteToWideChar(CP_ACP, 0, line, used, lines[count], COVER_LINE_CHARS - 1) : 0;
        lines[count][n > 0 ? n : 0] = 0;
        count++;
        used = 0;
    };
    INT i = 0;
    while (i < length && count < maxLines) {
        BYTE c = static_cast<BYTE>(bytes[i]);
        // Two line ends in a row give an empty line between them. A line filled exactly to its
        // room and then ended by CR LF stays one line, as wrapping waits for a further character.
        if (c == '\r' && i + 1 < length && bytes[i + 1] == '\n') {
            finish();
            i += 2;
            continue;
        }
        INT size = IsDBCSLeadByte(c) && i + 1 < length ? 2 : 1;
        // The index is not advanced here, so the same character is tried again on the new line.
        // With a room of 40 and 39 bytes used, a double-byte character starts the next line and
        // this one ends at 39.
        if (used + size > room) {
            finish();
            continue;
        }
        std::memcpy(line + used, bytes + i, static_cast<size_t>(size));
        used += size;
        i += size;
    }
    // Takes the last line when no CR LF follows it; a text that ends with CR LF gets no extra
    // empty line.
    if (used > 0 && count < maxLines)
        finish();
    return count;
}

SHORT fax_NumberFontSize(SHORT itemSize, INT bytes)
{
    if (bytes < 52)
        return itemSize;
    // From 52 bytes on the item's size no longer matters. Dividing by 25.4 / 72 turns millimetres
    // into points, and the last factor gives tenths: 52 bytes yield 116 and 100 bytes yield 60,
    // both below the 120 and 140 of the kind 8 rows.
    return static_cast<SHORT>(107.0 / bytes * 2.0 / 0.35277777777777775 * 10.0);
}

INT fax_PlaceCoverText(const CoverTemplateItem *item, const WCHAR *text, CoverTextLine *lines, INT *count,
                       INT capacity)
{
    if (!item || !text || !lines || !count || *count < 0)
        return -1;
    WCHAR one[1][COVER_LINE_CHARS];
    WCHAR (*parts)[COVER_LINE_CHARS] = one;
    INT n = 1;
    WCHAR local[16][COVER_LINE_CHARS];
    // Single-line items are not split, so their bytesPerLine has no effect; the text is cut at 128
    // characters instead. Rows with a byte room of 0 depend on this, because fax_SplitCoverText
    // refuses 0.
    if (item->maxLines < 2) {
        CopyText(one[0], text, COVER_LINE_CHARS);
    } else {
        // The cap is the size of the local array; the message row, with 16 lines, already reaches
        // it.
        INT most = item->maxLines < 16 ? item->maxLines : 16;
        n = fax_SplitCoverText(text, item->bytesPerLine, most, local);
        if (n < 0)
            return -1;
        parts = local;
    }
    // Tested before a line is written, so a refused text leaves both the array and *count as they
    // were.
    if (n > capacity - *count)
        return -1;
    // The size in points used for placing. It keeps the item's own size even when kind 8 shrinks
    // the font below, which has no effect on the kind 8 rows since they are left-aligned.
    double p = static_cast<double>(static_cast<float>(item->fontSize / 10.0));
    SHORT size = item->fontSize;
    if (item->kind == 8)
        size = fax_NumberFontSize(item->fontSize, AnsiBytes(text));
    for (INT i = 0; i < n; i++) {
        CoverTextLine &line = lines[*count + i];
        line = CoverTextLine{};
        double x = item->x;
        if (item->align == 1) {
            // The text's width is estimated at half the font size per ANSI byte, without font
            // metrics. Ten bytes at 10 points take 176 tenths of a millimetre, so a right edge of
            // 1750 puts the start at 1574.
            double h = AnsiBytes(parts[i]) / 2.0;
            x -= static_cast<INT>(p * 25.4 / 72.0 * h * 10.0);
        }
        // Further lines step down by the pitch: the second line of a row at y 762 with pitch 40
        // lies at 802.
        double y = item->y + static_cast<double>(i) * item->pitch;
        if (item->baseline == 2)
            y -= static_cast<INT>(p * 25.4 / 72.0 * 860.0 / 1000.0 * 10.0);
        line.x = static_cast<SHORT>(x);
        line.y = static_cast<SHORT>(y);
        line.fontSize = size;
        line.style = item->style;
        CopyText(line.text, parts[i], COVER_LINE_CHARS);
    }
    *count += n;
    return 0;
}

// Answers 1 for success and 0 for failure, unlike its neighbours with 0 and -1. On failure after
// the argument check, *lines is null and *count 0, so there is nothing to free.
INT fax_LayoutCoverText(const FaxRecipient *recipient, const CoverSettings *settings,
                        const FaxDialPrefixes *prefixes, CoverTextLine **lines, INT *count)
{
    if (!recipient || !settings || !prefixes || !lines || !count)
        return 0;
    *lines = nullptr;
    *count = 0;
    // The forty lines of 266 bytes take over 10 KB, which is kept off the stack.
    Layout *layout = static_cast<Layout *>(GlobalAlloc(GPTR, sizeof(Layout)));
    if (!layout)
        return 0;
    if (!LayOut(recipient, settings, prefixes, layout)) {
        GlobalFree(layout);
        return 0;
    }
    *count = layout->count;
    *lines = layout->lines;
    static_assert(offsetof(Layout, lines) == 0);
    return 1;
}

void fax_FreeCoverText(CoverTextLine *lines)
{
    if (lines)
        GlobalFree(lines);
}

// Runs the same layout as fax_BuildCoverRecords and adds up its records without opening a font.
// The two must change together: a record added there and not here makes the build run out of room
// and fail.
INT fax_CoverTextSize(const FaxRecipient *recipient, const CoverSettings *settings, const FaxDialPrefixes *prefixes)
{
    CoverTextLine *lines = nullptr;
    INT count = 0;
    if (!fax_LayoutCoverText(recipient, settings, prefixes, &lines, &count))
        return -1;
    // The prologue: AR 2 bytes, AK with its byte 3, AL with a byte and a DWORD 7, AM with five
    // bytes 7, together 19.
    INT size = 19;
    for (INT i = 0; i < count; i++) {
        // The tests for style and size repeat those of the build: a font record is 2 + 2 bytes, a
        // size record 2 + 6 * 4 = 26.
        if (i == 0 || lines[i].style != lines[i - 1].style)
            size += 4;
        if (i == 0 || lines[i].fontSize != lines[i - 1].fontSize)
            size += 26;
        // A text record has 15 fixed bytes: operator 2, position 8, one byte, and two counts of 2.
        // Each text byte adds itself and a 4-byte advance. This is exact for single-byte text and
        // too high for double-byte text, where two bytes share one advance, so the sum is an upper
        // bound.
        size += 15 + 5 * AnsiBytes(lines[i].text);
    }
    fax_FreeCoverText(lines);
    return size;
}

INT fax_BuildCoverRecords(const FaxRecipient *recipient, const CoverSettings *settings,
                          const FaxDialPrefixes *prefixes, Pdev *pdev, const JobPaperRecord *a4, BYTE *buffer,
                          DWORD capacity)
{
    (void)a4;  // the texts are placed in tenths of a millimetre from the paper's corner
    if (!pdev || !buffer)
        return -1;
    CoverTextLine *lines = nullptr;
    INT count = 0;
    if (!fax_LayoutCoverText(recipient, settings, prefixes, &lines, &count))
        return -1;
    // Both resolutions are read because they may differ; x positions, advances and font width use
    // the first, y positions and font height the second.
    INT xResolution = static_cast<SHORT>(job_RecordItem(pdev, ITEM_DM_PRINT_QUALITY));
    INT yResolution = static_cast<SHORT>(job_RecordItem(pdev, ITEM_DM_Y_RESOLUTION));
    Out out{buffer, capacity, 0, false};
    // Prologue: begin, solid colour, RGB kind, black.
    out.Op("AR");
    out.Op("AK");
    out.U8(2);
    out.Op("AL");
    out.U8(1);
    out.U32(13);
    out.Op("AM");
    const BYTE black[5] = {2, 4, 0, 0, 0};
    out.Bytes(black, 5);
    // Failures after this point clear ok instead of returning, so that fonts, run and lines are
    // released in one place below.
    bool ok = true;
    // One font record a style, opened when the style first appears.
    void *fonts[2] = {nullptr, nullptr};
    // An entry has meaning only once the font of the same index has been opened.
    WidthTable tables[2];
    WORD ids[2] = {0, 0};
    CoverTextRun *run = static_cast<CoverTextRun *>(GlobalAlloc(GPTR, sizeof(CoverTextRun)));
    if (!run)
        ok = false;
    for (INT i = 0; ok && i < count; i++) {
        const CoverTextLine &line = lines[i];
        INT f = line.style == 2 ? 1 : 0;
        if (!fonts[f]) {
            fonts[f] = OpenFont(pdev, line.style, &tables[f], &ids[f]);
            if (!fonts[f]) {
                trc_Printf(TEXT("fax cover: no font with metrics for style %d"), line.style);
                ok = false;
                break;
            }
        }
        MakeRun(line, &tables[f], ids[f], xResolution, yResolution, run);
        // Font and size records are written only on a change from the line before, so they hold
        // for the lines that follow until the next change.
        if (i == 0 || line.style != lines[i - 1].style) {
            out.Op("DA");
            out.U16(ids[f]);
        }
        if (i == 0 || line.fontSize != lines[i - 1].fontSize) {
            out.Op("Db");
            // Tenths of a point become dots through 720 units an inch: size 100 at 600 dpi gives
            // 83.3 here and -83.3 for the vertical entry below.
            out.F32(static_cast<FLOAT>(xResolution * static_cast<double>(line.fontSize) / 720.0));
            out.F32(0);
            out.F32(0);
            out.F32(static_cast<FLOAT>(yResolution * static_cast<double>(line.fontSize) / -720.0));
            out.F32(0);
            out.F32(0);
        }
        // A line without bytes draws nothing, but its font and size records have already gone out,
        // so comparing the next line with this one still holds.
        if (run->bytes > 0) {
            out.Op("Dd");
            out.F32(run->x);
            out.F32(run->y);
            out.U8(2);
            // Characters and bytes are counted separately: five double-byte characters write a
            // count of 5 with five advances, then a byte count of 10.
            out.U16(static_cast<WORD>(run->count));
            for (INT k = 0; k < run->count; k++)
                out.F32(run->advances[k]);
            out.U16(static_cast<WORD>(run->bytes));
            out.Bytes(run->text, static_cast<DWORD>(run->bytes));
        }
    }
    // Released after the loop because later lines of the same style reuse the font and its width
    // table.
    for (void *font : fonts)
        if (font)
            ddd_ReleaseRecord(font);
    if (run)
        GlobalFree(run);
    fax_FreeCoverText(lines);
    // Reached after the clean-up. With -1 the buffer may already hold part of the records and must
    // not be used.
    if (!ok || out.failed)
        return -1;
    return static_cast<INT>(out.length);
}

// ---- form reference ----

namespace {

// The form name of setting 1830: the file name without its folder and
// extension, in the ANSI code page; its byte count (at most 255), 0 for none.
INT FormName(Pdev *pdev, CHAR name[256])
{
    WCHAR path[130] = {};
    if (ReadText(pdev, kItemFormPath, path, 130) != 0)
        return 0;
    size_t start = 0, end = Length(path);
    // Ends with start just past the last separator. The colon counts as one, so a path such as
    // C:form.frm also loses its drive.
    for (size_t i = 0; path[i]; i++)
        if (path[i] == u'\\' || path[i] == u'/' || path[i] == u':')
            start = i + 1;
    // Searching backwards removes just the last extension, fax.cover.frm giving fax.cover, and
    // stopping at start keeps a dot in a folder name from being taken.
    for (size_t i = end; i > start; i--)
        if (path[i - 1] == u'.') {
            end = i - 1;
            break;
        }
    // A path that ends in a separator, or a name that is nothing but an extension, leaves no form
    // name.
    if (end <= start)
        return 0;
    // No terminator is written; the callers work with the returned count. A name of more than 255
    // bytes fails to convert and counts as none, so it is never cut to the name of another form.
    INT n = WideCharToMultiByte(CP_ACP, 0, path + start, static_cast<INT>(end - start), name, 255, nullptr,
                                nullptr);
    return n > 0 ? n : 0;
}

} // namespace

INT fax_DocNameSize(Pdev *pdev)
{
    if (!pdev)
        return -1;
    CHAR name[256];
    INT n = FormName(pdev, name);
    // The 29 fixed bytes are the operator 2, the length 2, six floats 24 and the closing byte 1; a
    // name of 3 bytes makes a record of 32. This sum has to follow the writes in
    // fax_BuildDocNameRecord.
    return n > 0 ? n + 29 : 0;
}

INT fax_BuildDocNameRecord(Pdev *pdev, BYTE *buffer, DWORD capacity)
{
    if (!pdev || !buffer)
        return -1;
    CHAR name[256];
    INT n = FormName(pdev, name);
    if (n == 0)
        return 0;
    Out out{buffer, capacity, 0, false};
    out.Op("Eg");
    out.U16(static_cast<WORD>(n));
    out.Bytes(name, static_cast<DWORD>(n));
    // The six numbers are an identity matrix, so the form is neither scaled nor moved.
    const FLOAT identity[6] = {1, 0, 0, 1, 0, 0};
    for (FLOAT v : identity)
        out.F32(v);
    out.U8(0);
    return out.failed ? -1 : static_cast<INT>(out.length);
}
