// A device-font record becomes its DeviceFontBlock: the record checked, the
// widths, names and font id read through the width reader, the IFIMETRICS
// with its names and simulations, the kerning pairs in Unicode, and a copy of
// the record. The block's size is computed first and every write is bounded
// by it.
#include "dfn.h"

#include "job/job_services.h"
#include "trc.h"

#include <cstring>
#include <initializer_list>

namespace {

// Validates a device-font record and builds from it one heap block of widths, IFIMETRICS, kerning
// pairs and the record itself. Check is the gate: the public functions that take a record run it
// first, then read the fixed fields and the offsets it returns, so the small readers here test no
// bounds. dfn_ConvertFontRecord measures the parts, allocates once and fills them, widths before
// metrics because the average width may be computed from them. A part whose filled size differs
// from its measured size discards the whole block.
BYTE R8(const BYTE *r, DWORD at)
{
    return r[at];
}

// Assembled from bytes because fields sit at odd positions, where a direct WORD read would be
// unaligned.
WORD R16(const BYTE *r, DWORD at)
{
    return static_cast<WORD>(r[at] | (r[at + 1] << 8));
}

// The same two bytes taken as signed: 0xFFCE gives -50.
SHORT S16(const BYTE *r, DWORD at)
{
    return static_cast<SHORT>(R16(r, at));
}

DWORD R32(const BYTE *r, DWORD at)
{
    // Each byte is widened to DWORD before its shift; as a plain int, a top byte of 0x80 or more
    // would shift into the sign bit.
    return static_cast<DWORD>(r[at]) | (static_cast<DWORD>(r[at + 1]) << 8) | (static_cast<DWORD>(r[at + 2]) << 16) |
           (static_cast<DWORD>(r[at + 3]) << 24);
}

// The Windows charsets for Shift-JIS, Hangul, GB2312 and Big5.
bool IsDoubleByteCharset(BYTE charset)
{
    return charset == 128 || charset == 129 || charset == 134 || charset == 136;
}

// The record position of a stored offset, when the bytes from it lie inside.
bool Place(DWORD offset, DWORD bytes, DWORD length, DWORD *at)
{
    // The 64-bit sum keeps an offset near 0xFFFFFFFF from wrapping to a small position. Testing
    // start first also keeps length - start from going below 0. For 2 bytes at offset 79, start is
    // 85, which fits a record of 87 bytes but not one of 86.
    ULONGLONG start = static_cast<ULONGLONG>(offset) + DFN_OFFSET_BASE;
    if (start > length || bytes > length - start)
        return false;
    *at = static_cast<DWORD>(start);
    return true;
}

// The end (past the terminator) of the NUL-terminated text at position at, or 0.
DWORD TextEnd(const BYTE *r, DWORD length, DWORD at)
{
    for (DWORD i = at; i < length; i++)
        if (!r[i])
            return i + 1;
    // 0 cannot be mistaken for an end, since a found terminator gives at least 1.
    return 0;
}

// Returns false so that a check can refuse and leave in one statement. The text is kept by
// pointer, so it must outlive info.
bool Refuse(DeviceFontRecordInfo *info, const WCHAR *why)
{
    info->fault = why;
    trc_Printf(TEXT("dfn: device-font record refused: %s"), why);
    return false;
}

// Fills info as the checks pass and does not clear it on refusal, so callers must go by the return
// value and not by the offsets found so far.
bool Check(const BYTE *r, DWORD length, DeviceFontRecordInfo *info)
{
    *info = DeviceFontRecordInfo{};
    if (!r || length < DFN_RECORD_MIN)
        return Refuse(info, TEXT("shorter than its fixed fields"));
    WidthTable table;
    if (fax_OpenWidthTable(r, &table, length) != 0)
        return Refuse(info, TEXT("its width table cannot be read"));
    BYTE first = R8(r, DFN_AT_FIRST), last = R8(r, DFN_AT_LAST);
    if (first > last)
        return Refuse(info, TEXT("first character above the last"));
    // The default character is stored relative to the first: first 32 and a stored 14 mean code
    // 46, which must not lie above last.
    if (static_cast<DWORD>(first) + R8(r, DFN_AT_DEFAULT) > last)
        return Refuse(info, TEXT("default character beyond the table"));
    // The names: the reader's offset is the low half of the 32-bit field.
    DWORD face = R32(r, DFN_AT_FACE);
    if (!face || face > 0xFFFF || face != table.nameOffset || !Place(face, 1, length, &info->faceAt))
        return Refuse(info, TEXT("face name outside the record"));
    if (!r[info->faceAt])
        return Refuse(info, TEXT("empty face name"));
    DWORD faceEnd = TextEnd(r, length, info->faceAt);
    // The family name starts right after the face name's terminator, so at least one byte must
    // remain there.
    if (!faceEnd || faceEnd >= length)
        return Refuse(info, TEXT("face name without its terminator"));
    info->familyAt = faceEnd;
    if (!TextEnd(r, length, info->familyAt))
        return Refuse(info, TEXT("family name without its terminator"));
    DWORD etm = R32(r, DFN_AT_ETM);
    if (etm > 0xFFFF || !Place(table.value53, sizeof(EXTTEXTMETRIC), length, &info->etmAt))
        return Refuse(info, TEXT("extended metrics outside the record"));
    DWORD extent = R32(r, DFN_AT_EXTENT);
    if (extent) {
        // Both ends count: characters 32 to 255 are 224 widths, 448 bytes.
        DWORD bytes = 2u * (static_cast<DWORD>(last - first) + 1u);
        if (extent > 0xFFFF || extent != table.singleWidths || !Place(extent, bytes, length, &info->extentAt))
            return Refuse(info, TEXT("extent table outside the record"));
    }
    DWORD kern = R32(r, DFN_AT_PAIR_KERN);
    if (kern) {
        DWORD at = 0;
        if (!Place(kern, 2, length, &at))
            return Refuse(info, TEXT("pair-kern table outside the record"));
        DWORD count = R16(r, at);
        // Place has already shown that the 2 count bytes fit, so this subtraction cannot wrap. A
        // count of 3 needs 12 more bytes.
        if (static_cast<ULONGLONG>(count) * DFN_KERN_PAIR_BYTES > length - at - 2)
            return Refuse(info, TEXT("kerning pairs outside the record"));
        info->kernAt = at + 2;
        info->kernCount = count;
    }
    DWORD driverInfo = R32(r, DFN_AT_DRIVER_INFO);
    if (driverInfo) {
        DWORD at = 0;
        if (driverInfo > 0xFFFF || !Place(driverInfo, 1, length, &at) || !TextEnd(r, length, at))
            return Refuse(info, TEXT("driver information outside the record"));
    }
    info->fontId = static_cast<DWORD>(table.fontId);
    if (table.bad)
        return Refuse(info, TEXT("a field outside the record"));
    return true;
}

// The length in wide characters (at most DFN_NAME_CHARS) of the ANSI name at
// position at; 0 when the conversion buffer cannot be had.
DWORD NameLength(const BYTE *r, DWORD at)
{
    // lstrlenA has no limit of its own. It stops inside the record only because Check found the
    // terminator, so at must be a position from a checked record.
    const CHAR *name = reinterpret_cast<const CHAR *>(r + at);
    int bytes = lstrlenA(name);
    if (bytes == 0)
        return 0;
    WCHAR *wide = static_cast<WCHAR *>(GlobalAlloc(GPTR, (static_cast<SIZE_T>(bytes) + 1) * sizeof(WCHAR)));
    if (!wide)
        return 0;
    int chars = MultiByteToWideChar(CP_ACP, 0, name, bytes, wide, bytes);
    GlobalFree(wide);
    if (chars <= 0)
        return 0;
    // A longer name is cut, not refused. The size and the fill both take their count from here, so
    // they cut at the same character.
    return static_cast<DWORD>(chars) > DFN_NAME_CHARS ? DFN_NAME_CHARS : static_cast<DWORD>(chars);
}

// Writes the ANSI name converted and cut to chars characters with its terminator.
void PutName(WCHAR *out, const BYTE *r, DWORD at, DWORD chars)
{
    const CHAR *name = reinterpret_cast<const CHAR *>(r + at);
    // The first chars characters lie within 2 x chars bytes.
    WCHAR wide[DFN_NAME_CHARS * 2] = {};
    int bytes = lstrlenA(name);
    // If this cut splits a double-byte character, 63 bytes of whole characters precede it. They
    // give at least 32 characters, so the damaged one falls beyond what is copied.
    if (bytes > static_cast<int>(DFN_NAME_CHARS * 2))
        bytes = static_cast<int>(DFN_NAME_CHARS * 2);
    int got = MultiByteToWideChar(CP_ACP, 0, name, bytes, wide, static_cast<int>(DFN_NAME_CHARS * 2));
    DWORD n = got > 0 ? static_cast<DWORD>(got) : 0;
    if (n > chars)
        n = chars;
    std::memcpy(out, wide, n * sizeof(WCHAR));
    // Needs room for chars + 1 characters at out, which NameArea reserves.
    out[n] = 0;
}

// The bytes a name area takes: the characters and terminator, rounded to 4.
DWORD NameArea(DWORD chars)
{
    // Adding 5 covers the 2-byte terminator and the rounding: 5 characters take exactly 12 bytes,
    // 6 take 16, and an empty name still takes 4.
    return (2u * chars + 5u) & ~3u;
}

WCHAR Through1252(BYTE code)
{
    CHAR c = static_cast<CHAR>(code);
    WCHAR w = 0;
    if (MultiByteToWideChar(1252, 0, &c, 1, &w, 1) != 1)
        return 0;
    return w;
}

// Reads the Windows weight and the pitch and family byte, so both must be set in ifi before the
// call.
void FillPanose(IFIMETRICS *ifi)
{
    ifi->panose = PANOSE{};
    // Maps the Windows weight scale to the PANOSE one: 400 gives 5 (book), 700 gives 8 (bold).
    ifi->panose.bWeight = static_cast<BYTE>(ifi->usWinWeight / 100 + 1);
    ifi->panose.bProportion = (ifi->jWinPitchAndFamily & 1) ? PAN_PROP_MONOSPACED : PAN_ANY;
    // The high four bits are the GDI font family: FF_SWISS, 0x20, arrives here as 2.
    switch (ifi->jWinPitchAndFamily >> 4) {
    case 0:
    case 1:
        break;
    case 2:
        ifi->panose.bSerifStyle = PAN_SERIF_NORMAL_SANS;
        break;
    case 3:
        ifi->panose.bProportion = PAN_PROP_MODERN;
        break;
    case 4:
        ifi->panose.bFamilyType = PAN_FAMILY_SCRIPT;
        break;
    case 5:
        ifi->panose.bFamilyType = PAN_FAMILY_DECORATIVE;
        break;
    default:
        ifi->panose.bFamilyType = PAN_NO_FIT;
        ifi->panose.bSerifStyle = PAN_NO_FIT;
        break;
    }
}

// Derives the bold, italic and bold italic variants from the finished metrics, so it must run
// after FillPanose and after the caret, widths and selection flags are set.
void FillSimulations(BYTE *at, const IFIMETRICS *ifi)
{
    // Offsets from the start of the FONTSIM: its own 12 bytes, then three FONTDIFF of 20 bytes
    // each, ending at 72, which is DFN_FONTSIM_BYTES.
    FONTSIM sim{12, 32, 52};
    std::memcpy(at, &sim, sizeof sim);
    FONTDIFF base{};
    base.bWeight = ifi->panose.bWeight;
    base.usWinWeight = ifi->usWinWeight;
    base.fsSelection = ifi->fsSelection;
    base.fwdAveCharWidth = ifi->fwdAveCharWidth;
    base.fwdMaxCharInc = ifi->fwdMaxCharInc;
    base.ptlCaret = ifi->ptlCaret;
    FONTDIFF bold = base, italic = base, both = base;
    // both takes part in this loop and the next, so it collects the bold and the italic changes. A
    // 400 font is offered as 700, with each width one unit larger.
    for (FONTDIFF *d : {&bold, &both}) {
        d->bWeight = static_cast<BYTE>(d->bWeight + 1);
        d->usWinWeight = static_cast<USHORT>(d->usWinWeight + 300);
        d->fsSelection |= FM_SEL_BOLD;
        d->fwdAveCharWidth = static_cast<FWORD>(d->fwdAveCharWidth + 1);
        d->fwdMaxCharInc = static_cast<FWORD>(d->fwdMaxCharInc + 1);
    }
    for (FONTDIFF *d : {&italic, &both}) {
        d->fsSelection |= FM_SEL_ITALIC;
        d->ptlCaret = POINTL{1, 3};
    }
    std::memcpy(at + 12, &bold, sizeof bold);
    std::memcpy(at + 32, &italic, sizeof italic);
    std::memcpy(at + 52, &both, sizeof both);
}

} // namespace

BOOL dfn_CheckFontRecord(const BYTE *record, DWORD length, DeviceFontRecordInfo *info)
{
    // Lets a caller that only wants the verdict pass a null info.
    DeviceFontRecordInfo scratch;
    return Check(record, length, info ? info : &scratch) ? TRUE : FALSE;
}

DWORD dfn_GetFaceNameLength(const BYTE *record, DWORD length)
{
    DeviceFontRecordInfo info;
    if (!Check(record, length, &info))
        return 0;
    return NameLength(record, info.faceAt);
}

DWORD dfn_GetFamilyNameLength(const BYTE *record, DWORD length)
{
    DeviceFontRecordInfo info;
    if (!Check(record, length, &info))
        return 0;
    return NameLength(record, info.familyAt);
}

BOOL dfn_BuildWidthTable(WORD widths[256], const BYTE *record, DWORD length)
{
    DeviceFontRecordInfo info;
    if (!widths || !Check(record, length, &info))
        return FALSE;
    BYTE first = R8(record, DFN_AT_FIRST), last = R8(record, DFN_AT_LAST);
    if (info.extentAt) {
        WidthTable table;
        // Check's own reader was local to it, so the table is opened again. The result is not
        // tested because the same open has just succeeded on these bytes.
        fax_OpenWidthTable(record, &table, length);
        auto width = [&](DWORD code) -> WORD {
            INT w = fax_GetCharWidth(&table, code);
            // A failed lookup or a value with bit 15 set counts as width 0, so a width cannot turn
            // negative when it is later stored as a signed FWORD.
            return (w < 0 || (w & 0x8000)) ? 0 : static_cast<WORD>(w);
        };
        WORD fallback = width(static_cast<DWORD>(first) + R8(record, DFN_AT_DEFAULT));
        // Codes outside first to last get the default character's width; the loop below then
        // overwrites those inside.
        for (DWORD c = 0; c < 256; c++)
            widths[c] = fallback;
        // The counter is a DWORD because last may be 255, where a BYTE would wrap to 0 and never
        // end the loop.
        for (DWORD c = first; c <= last; c++)
            widths[c] = width(c);
    } else {
        // Without an extent table each code gets the maximum width. For a double-byte charset that
        // is halved, as a single-byte character takes half a full cell: 1000 gives 500.
        WORD w = R16(record, DFN_AT_MAX_WIDTH);
        if (IsDoubleByteCharset(R8(record, DFN_AT_CHARSET)))
            w = static_cast<WORD>(w / 2);
        for (DWORD c = 0; c < 256; c++)
            widths[c] = w;
    }
    return TRUE;
}

DWORD dfn_IfiMetricsSize(const BYTE *record, DWORD length)
{
    DeviceFontRecordInfo info;
    if (!Check(record, length, &info))
        return 0;
    DWORD face = NameLength(record, info.faceAt);
    if (!face)
        return 0;
    // Must add up the same parts as dfn_FillIfiMetrics, whose result is compared with this number.
    // An empty family name is allowed and adds 4 bytes.
    return static_cast<DWORD>(sizeof(IFIMETRICS)) + NameArea(face) + NameArea(NameLength(record, info.familyAt)) +
           DFN_FONTSIM_BYTES;
}

DWORD dfn_FillIfiMetrics(BYTE *place, DWORD capacity, const WORD widths[256], const BYTE *record, DWORD length)
{
    DeviceFontRecordInfo info;
    if (!place || !widths || !Check(record, length, &info))
        return 0;
    DWORD faceChars = NameLength(record, info.faceAt);
    DWORD familyChars = NameLength(record, info.familyAt);
    if (!faceChars)
        return 0;  // no face name, or its conversion buffer could not be had
    DWORD faceAt = sizeof(IFIMETRICS);
    DWORD familyAt = faceAt + NameArea(faceChars);
    DWORD simAt = familyAt + NameArea(familyChars);
    DWORD used = simAt + DFN_FONTSIM_BYTES;
    if (used > capacity)
        return 0;
    // The zeros supply the padding of the name areas and the rest of a name that converts to fewer
    // characters than counted.
    std::memset(place, 0, used);
    EXTTEXTMETRIC etm;
    // Copied out because etmAt can be any byte position, unsuited to direct access through a
    // structure.
    std::memcpy(&etm, record + info.etmAt, sizeof etm);

    IFIMETRICS ifi{};
    ifi.cjThis = used;
    ifi.dpwszFaceName = static_cast<PTRDIFF>(faceAt);
    ifi.dpwszUniqueName = ifi.dpwszFaceName;
    ifi.dpwszFamilyName = static_cast<PTRDIFF>(familyAt);
    ifi.dpwszStyleName = static_cast<PTRDIFF>(familyAt + 2 * familyChars);  // the family's terminator: empty
    ifi.dpFontSim = static_cast<PTRDIFF>(simAt);
    BYTE charset = R8(record, DFN_AT_CHARSET);
    BYTE pitch = R8(record, DFN_AT_PITCH_FAMILY);
    // In the record a low half of 0 means fixed pitch, and it is rewritten as GDI's own flag: 0x30
    // becomes 0x31, while 0x22 stays 0x22.
    bool fixed = (pitch & 0x0F) == 0;
    bool dbcs = IsDoubleByteCharset(charset);
    ifi.jWinCharSet = charset;
    ifi.jWinPitchAndFamily = static_cast<BYTE>((pitch & 0xF0) | (fixed ? FIXED_PITCH : VARIABLE_PITCH));
    WORD weight = R16(record, DFN_AT_WEIGHT);
    ifi.usWinWeight = (weight == 0 || weight > 1000) ? FW_NORMAL : weight;
    ifi.flInfo = FM_INFO_RIGHT_HANDED | FM_INFO_NOT_CONTIGUOUS | FM_INFO_ARB_XFORMS;
    // A double-byte font is not marked constant width, because its full-width characters are wider
    // than the single-byte ones.
    if (fixed)
        ifi.flInfo |= dbcs ? (FM_INFO_OPTICALLY_FIXED_PITCH | FM_INFO_DBCS_FIXED_PITCH)
                           : (FM_INFO_OPTICALLY_FIXED_PITCH | FM_INFO_CONSTANT_WIDTH);
    if (R8(record, DFN_AT_UNDERLINE))
        ifi.fsSelection |= FM_SEL_UNDERSCORE;
    if (R8(record, DFN_AT_STRIKEOUT))
        ifi.fsSelection |= FM_SEL_STRIKEOUT;
    ifi.fsType = FM_NO_EMBEDDING;
    ifi.fwdUnitsPerEm = 1000;
    ifi.fwdLowestPPEm = etm.emMinScale;
    SHORT ascent = S16(record, DFN_AT_ASCENT);
    SHORT internal = S16(record, DFN_AT_INT_LEADING);
    SHORT external = S16(record, DFN_AT_EXT_LEADING);
    ifi.fwdWinAscender = ifi.fwdMacAscender = ifi.fwdTypoAscender = ascent;
    // Chosen so that ascent plus descent less internal leading is the em of 1000: ascent 880 and
    // internal leading 100 give 220.
    FWORD descent = static_cast<FWORD>(internal - ascent + 1000);
    ifi.fwdWinDescender = descent;
    // The Win descender is a positive distance below the baseline; the Mac and Typo ones are
    // coordinates with y upwards, hence negative.
    ifi.fwdMacDescender = ifi.fwdTypoDescender = static_cast<FWORD>(-descent);
    // Internal leading is already part of the cell height, so only external leading beyond it is a
    // gap: 150 and 100 give 50, while 50 and 100 give 0.
    INT gap = external - internal;
    ifi.fwdMacLineGap = ifi.fwdTypoLineGap = static_cast<FWORD>(gap < 0 ? 0 : gap);
    BYTE first = R8(record, DFN_AT_FIRST), last = R8(record, DFN_AT_LAST);
    WORD average = R16(record, DFN_AT_AVG_WIDTH);
    if (average) {
        ifi.fwdAveCharWidth = static_cast<FWORD>(average);
    } else {
        // Without a stated average, the mean over first to last is used, rounded to nearest:
        // widths 500 and 501 give 501. Check made first at most last, so n is at least 1.
        DWORD n = static_cast<DWORD>(last - first) + 1u, sum = 0;
        for (DWORD c = first; c <= last; c++)
            sum += widths[c];
        ifi.fwdAveCharWidth = static_cast<FWORD>((sum + n / 2) / n);
    }
    FWORD maximum = static_cast<FWORD>(R16(record, DFN_AT_MAX_WIDTH));
    // Keeps the maximum from lying below the average when the record states a smaller one or 0.
    ifi.fwdMaxCharInc = maximum < ifi.fwdAveCharWidth ? ifi.fwdAveCharWidth : maximum;
    ifi.fwdCapHeight = etm.emCapHeight;
    ifi.fwdXHeight = etm.emXHeight;
    ifi.fwdSubscriptYSize = etm.emSubScriptSize;
    ifi.fwdSubscriptYOffset = etm.emSubScript;
    ifi.fwdSuperscriptYSize = etm.emSuperScriptSize;
    ifi.fwdSuperscriptYOffset = etm.emSuperScript;
    ifi.fwdUnderscoreSize = etm.emUnderlineWidth;
    ifi.fwdUnderscorePosition = static_cast<FWORD>(-(etm.emUnderlineWidth / 2));
    ifi.fwdStrikeoutSize = etm.emStrikeOutWidth;
    ifi.fwdStrikeoutPosition =
        static_cast<FWORD>(etm.emLowerCaseAscent > 0x370 ? etm.emLowerCaseAscent / 4 : etm.emLowerCaseAscent / 2);
    ifi.chFirstChar = first;
    ifi.chLastChar = last;
    if (charset == SHIFTJIS_CHARSET) {
        // In Shift-JIS the byte 0xA5 is the half-width katakana middle dot, U+FF65, so the byte
        // and wide defaults must change together.
        ifi.chDefaultChar = 0xA5;
        ifi.chBreakChar = 0x20;
        ifi.wcDefaultChar = 0xFF65;
        ifi.wcBreakChar = 0x20;
        ifi.wcFirstChar = 0;
        ifi.wcLastChar = 0xFFE5;
    } else {
        // Every other charset, the double-byte ones 129, 134 and 136 too, through code page 1252.
        ifi.chDefaultChar = static_cast<BYTE>(first + R8(record, DFN_AT_DEFAULT));
        ifi.chBreakChar = static_cast<BYTE>(first + R8(record, DFN_AT_BREAK));
        ifi.wcDefaultChar = Through1252(ifi.chDefaultChar);
        ifi.wcBreakChar = Through1252(ifi.chBreakChar);
        // The range covers all 256 codes of the page, not just first to last, and wide values do
        // not rise with the codes: 0x99 maps to U+2122, above what 0xFF gives.
        WCHAR low = 0xFFFF, high = 0;
        for (DWORD c = 0; c < 256; c++) {
            WCHAR w = Through1252(static_cast<BYTE>(c));
            low = w < low ? w : low;
            high = w > high ? w : high;
        }
        ifi.wcFirstChar = low;
        ifi.wcLastChar = high;
    }
    ifi.ptlBaseline = POINTL{1, 0};
    // The record stores the vertical resolution before the horizontal one, while POINTL takes x
    // first.
    ifi.ptlAspect = POINTL{R16(record, DFN_AT_HORZ_RES), R16(record, DFN_AT_VERT_RES)};
    ifi.lItalicAngle = etm.emSlant;
    ifi.ptlCaret = etm.emSlant == 0 ? POINTL{0, 1} : POINTL{1, 2};
    ifi.rclFontBox = RECTL{0, ifi.fwdTypoAscender, ifi.fwdMaxCharInc, ifi.fwdTypoDescender};
    std::memcpy(ifi.achVendId, "Unkn", 4);
    ifi.cKerningPairs = info.kernCount;
    // From here the order matters: the PANOSE goes into ifi before it is copied to place, and the
    // simulations start from its weight.
    FillPanose(&ifi);
    std::memcpy(place, &ifi, sizeof ifi);
    PutName(reinterpret_cast<WCHAR *>(place + faceAt), record, info.faceAt, faceChars);
    PutName(reinterpret_cast<WCHAR *>(place + familyAt), record, info.familyAt, familyChars);
    FillSimulations(place + simAt, &ifi);
    return used;
}

DWORD dfn_ConvertKerningPairs(BYTE *place, DWORD capacity, const BYTE *record, DWORD length)
{
    DeviceFontRecordInfo info;
    if (!place || !Check(record, length, &info) || !info.kernCount)
        return 0;
    // The extra entry is the zero terminator. The count comes from 16 bits, so the product fits a
    // DWORD: 65536 entries of 6 bytes are 393216.
    DWORD used = (info.kernCount + 1) * static_cast<DWORD>(sizeof(FD_KERNINGPAIR));
    if (used > capacity)
        return 0;
    CHARSETINFO cs{};
    UINT codePage = CP_ACP;
    // With TCI_SRCCHARSET the pointer argument carries the charset number itself, not an address.
    // An unknown charset leaves the ANSI code page in use.
    if (TranslateCharsetInfo(reinterpret_cast<DWORD *>(static_cast<ULONG_PTR>(R8(record, DFN_AT_CHARSET))), &cs,
                             TCI_SRCCHARSET))
        codePage = cs.ciACP;
    auto wide = [&](BYTE code) -> WCHAR {
        CHAR c = static_cast<CHAR>(code);
        WCHAR w = 0;
        // A code that does not convert by itself becomes 0; its pair is still written, so the
        // entry count stays as announced in cKerningPairs.
        return MultiByteToWideChar(codePage, 0, &c, 1, &w, 1) == 1 ? w : 0;
    };
    for (DWORD i = 0; i < info.kernCount; i++) {
        const BYTE *pair = record + info.kernAt + i * DFN_KERN_PAIR_BYTES;
        FD_KERNINGPAIR out{wide(pair[0]), wide(pair[1]), S16(pair, 2)};
        std::memcpy(place + i * sizeof(FD_KERNINGPAIR), &out, sizeof out);
    }
    std::memset(place + info.kernCount * sizeof(FD_KERNINGPAIR), 0, sizeof(FD_KERNINGPAIR));
    return used;
}

DeviceFontBlock *dfn_ConvertFontRecord(Pdev *pdev, const BYTE *record, DWORD length)
{
    DeviceFontRecordInfo info;
    if (!Check(record, length, &info))
        return nullptr;
    DWORD ifiBytes = dfn_IfiMetricsSize(record, length);
    // The record has passed Check, so 0 here means the face name could not be converted or its
    // buffer could not be allocated.
    if (!ifiBytes) {
        trc_Printf(TEXT("dfn: device-font record refused: no face name"));
        return nullptr;
    }
    DWORD kernBytes = info.kernCount ? (info.kernCount + 1) * static_cast<DWORD>(sizeof(FD_KERNINGPAIR)) : 0;
    DWORD kernAt = DFN_IFI_OFFSET + ifiBytes;
    // Kerning entries are 6 bytes, so 2 pairs with the terminator take 18 and the record copy
    // moves up by 2 to a multiple of 4.
    DWORD rawAt = (kernAt + kernBytes + 3u) & ~3u;
    // Summed in 64 bits because length comes from the caller and could wrap a DWORD, giving a
    // block too small for the copy.
    ULONGLONG total = static_cast<ULONGLONG>(rawAt) + length;
    if (total > 0x7FFFFFFF)
        return nullptr;
    // dfn_FreeFontBlock repeats this choice, so the block must be freed with the same pdev and an
    // unchanged heap.
    HANDLE heap = pdev && pdev->heap ? pdev->heap : GetProcessHeap();
    auto *block = static_cast<DeviceFontBlock *>(HeapAlloc(heap, HEAP_ZERO_MEMORY, static_cast<SIZE_T>(total)));
    if (!block)
        return nullptr;
    BYTE *bytes = reinterpret_cast<BYTE *>(block);
    block->size = static_cast<DWORD>(total);
    block->ifiOffset = DFN_IFI_OFFSET;
    block->kernCount = info.kernCount;
    block->kernOffset = info.kernCount ? kernAt : 0;
    block->rawSize = length;
    block->rawOffset = rawAt;
    block->version = DFN_BLOCK_VERSION;
    block->fontId = info.fontId;
    std::memcpy(&block->etm, record + info.etmAt, sizeof block->etm);
    block->hasExtents = info.extentAt ? 1 : 0;
    // The && order fills the widths before the metrics read them. Each fill gets its measured size
    // as capacity and must use exactly that; without pairs both kerning sizes are 0 and agree. A
    // name buffer that fails only on this second pass also ends here.
    bool ok = dfn_BuildWidthTable(block->widths, record, length) &&
              dfn_FillIfiMetrics(bytes + DFN_IFI_OFFSET, ifiBytes, block->widths, record, length) == ifiBytes &&
              dfn_ConvertKerningPairs(bytes + kernAt, kernBytes, record, length) == kernBytes;
    if (!ok) {
        trc_Printf(TEXT("dfn: device-font block discarded: its filled size differs"));
        HeapFree(heap, 0, block);
        return nullptr;
    }
    std::memcpy(bytes + rawAt, record, length);
    return block;
}

void dfn_FreeFontBlock(Pdev *pdev, DeviceFontBlock *block)
{
    if (block)
        HeapFree(pdev && pdev->heap ? pdev->heap : GetProcessHeap(), 0, block);
}

IFIMETRICS *dfn_BlockMetrics(DeviceFontBlock *block)
{
    // The pointer leads into the block, so it is valid only until the block is freed and must not
    // be freed itself.
    return block ? reinterpret_cast<IFIMETRICS *>(reinterpret_cast<BYTE *>(block) + block->ifiOffset) : nullptr;
}
