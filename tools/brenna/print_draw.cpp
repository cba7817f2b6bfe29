// The drawing calls of "brenna print"'s script. Each line names a GDI call
// and gives its arguments: numbers (decimal or 0x hex; colours as 0x00BBGGRR,
// as a COLORREF), the Windows constant names (PS_DASH, HS_CROSS, R2_XORPEN,
// WINDING, RGN_AND, ...; several joined with '|'), stock objects by name
// (BLACK_PEN, NULL_BRUSH, ...), and the objects the script made as $1, $2, ...
// in the order they were made. Points are given as x y pairs. Pictures are
// PNG or JPEG files (or the built-in ones) decoded as an application decodes
// them, drawn as DIBs, selected into memory device contexts, or handed to the
// driver whole through the application image escape. A text runs to the end
// of its line (its words joined by one space, up to a '#' comment).
#include "print_draw.h"
#include "print_image.h"

#include "job/job.h"
#include "plt/text.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

namespace brenna {

namespace {

// Names that may stand for a number in a script. The table is flat: a name is taken wherever a
// signature has an integer, whatever the call, so PS_DASH as a colour is simply 1. The map is
// built at the first use and kept. Values are long long because arguments range over both signed
// and unsigned 32-bit numbers.
const std::map<std::string, long long> &Constants()
{
    static const std::map<std::string, long long> k = {
        {"PS_SOLID", PS_SOLID},
        {"PS_DASH", PS_DASH},
        {"PS_DOT", PS_DOT},
        {"PS_DASHDOT", PS_DASHDOT},
        {"PS_DASHDOTDOT", PS_DASHDOTDOT},
        {"PS_NULL", PS_NULL},
        {"PS_INSIDEFRAME", PS_INSIDEFRAME},
        {"PS_USERSTYLE", PS_USERSTYLE},
        {"PS_ALTERNATE", PS_ALTERNATE},
        {"PS_ENDCAP_ROUND", PS_ENDCAP_ROUND},
        {"PS_ENDCAP_SQUARE", PS_ENDCAP_SQUARE},
        {"PS_ENDCAP_FLAT", PS_ENDCAP_FLAT},
        {"PS_JOIN_ROUND", PS_JOIN_ROUND},
        {"PS_JOIN_BEVEL", PS_JOIN_BEVEL},
        {"PS_JOIN_MITER", PS_JOIN_MITER},
        {"PS_COSMETIC", PS_COSMETIC},
        {"PS_GEOMETRIC", PS_GEOMETRIC},
        {"BS_SOLID", BS_SOLID},
        {"BS_NULL", BS_NULL},
        {"BS_HOLLOW", BS_HOLLOW},
        {"BS_HATCHED", BS_HATCHED},
        {"HS_HORIZONTAL", HS_HORIZONTAL},
        {"HS_VERTICAL", HS_VERTICAL},
        {"HS_FDIAGONAL", HS_FDIAGONAL},
        {"HS_BDIAGONAL", HS_BDIAGONAL},
        {"HS_CROSS", HS_CROSS},
        {"HS_DIAGCROSS", HS_DIAGCROSS},
        {"R2_BLACK", R2_BLACK},
        {"R2_NOTMERGEPEN", R2_NOTMERGEPEN},
        {"R2_MASKNOTPEN", R2_MASKNOTPEN},
        {"R2_NOTCOPYPEN", R2_NOTCOPYPEN},
        {"R2_MASKPENNOT", R2_MASKPENNOT},
        {"R2_NOT", R2_NOT},
        {"R2_XORPEN", R2_XORPEN},
        {"R2_NOTMASKPEN", R2_NOTMASKPEN},
        {"R2_MASKPEN", R2_MASKPEN},
        {"R2_NOTXORPEN", R2_NOTXORPEN},
        {"R2_NOP", R2_NOP},
        {"R2_MERGENOTPEN", R2_MERGENOTPEN},
        {"R2_COPYPEN", R2_COPYPEN},
        {"R2_MERGEPENNOT", R2_MERGEPENNOT},
        {"R2_MERGEPEN", R2_MERGEPEN},
        {"R2_WHITE", R2_WHITE},
        {"ALTERNATE", ALTERNATE},
        {"WINDING", WINDING},
        {"TRANSPARENT", TRANSPARENT},
        {"OPAQUE", OPAQUE},
        {"AD_COUNTERCLOCKWISE", AD_COUNTERCLOCKWISE},
        {"AD_CLOCKWISE", AD_CLOCKWISE},
        {"MM_TEXT", MM_TEXT},
        {"GM_COMPATIBLE", GM_COMPATIBLE},
        {"GM_ADVANCED", GM_ADVANCED},
        {"RGN_AND", RGN_AND},
        {"RGN_OR", RGN_OR},
        {"RGN_XOR", RGN_XOR},
        {"RGN_DIFF", RGN_DIFF},
        {"RGN_COPY", RGN_COPY},
        {"SRCCOPY", SRCCOPY},
        {"SRCPAINT", SRCPAINT},
        {"SRCAND", SRCAND},
        {"SRCINVERT", SRCINVERT},
        {"SRCERASE", SRCERASE},
        {"NOTSRCCOPY", NOTSRCCOPY},
        {"NOTSRCERASE", NOTSRCERASE},
        {"MERGECOPY", MERGECOPY},
        {"MERGEPAINT", MERGEPAINT},
        {"PATCOPY", PATCOPY},
        {"PATPAINT", PATPAINT},
        {"PATINVERT", PATINVERT},
        {"DSTINVERT", DSTINVERT},
        {"BLACKNESS", BLACKNESS},
        {"WHITENESS", WHITENESS},
        {"BLACKONWHITE", BLACKONWHITE},
        {"WHITEONBLACK", WHITEONBLACK},
        {"COLORONCOLOR", COLORONCOLOR},
        {"HALFTONE", HALFTONE},
        {"FW_THIN", FW_THIN},
        {"FW_LIGHT", FW_LIGHT},
        {"FW_NORMAL", FW_NORMAL},
        {"FW_MEDIUM", FW_MEDIUM},
        {"FW_SEMIBOLD", FW_SEMIBOLD},
        {"FW_BOLD", FW_BOLD},
        {"FW_HEAVY", FW_HEAVY},
        {"ETO_OPAQUE", ETO_OPAQUE},
        {"ETO_CLIPPED", ETO_CLIPPED},
        {"TA_LEFT", TA_LEFT},
        {"TA_RIGHT", TA_RIGHT},
        {"TA_CENTER", TA_CENTER},
        {"TA_TOP", TA_TOP},
        {"TA_BOTTOM", TA_BOTTOM},
        {"TA_BASELINE", TA_BASELINE},
    };
    return k;
}

// Stock objects go by index, not by handle, so ReadDrawArguments can store one as a plain number
// that PlayDrawCall turns into the handle. HOLLOW_BRUSH and NULL_BRUSH are two names of one index.
const std::map<std::string, int> &Stock()
{
    static const std::map<std::string, int> k = {
        {"WHITE_BRUSH", WHITE_BRUSH},   {"LTGRAY_BRUSH", LTGRAY_BRUSH}, {"GRAY_BRUSH", GRAY_BRUSH},
        {"DKGRAY_BRUSH", DKGRAY_BRUSH}, {"BLACK_BRUSH", BLACK_BRUSH},   {"NULL_BRUSH", NULL_BRUSH},
        {"HOLLOW_BRUSH", HOLLOW_BRUSH}, {"WHITE_PEN", WHITE_PEN},       {"BLACK_PEN", BLACK_PEN},
        {"NULL_PEN", NULL_PEN},
    };
    return k;
}

// An integer argument: a number or constants joined with '|'.
bool Integer(const std::string &text, long long &value)
{
    value = 0;
    size_t at = 0;
    // Running while at equals the length lets an empty text, or the empty part after a trailing
    // '|', reach the test below and be refused.
    while (at <= text.size()) {
        size_t bar = text.find('|', at);
        std::string part = text.substr(at, bar == std::string::npos ? std::string::npos : bar - at);
        auto found = Constants().find(part);
        if (found != Constants().end()) {
            value |= found->second;
        } else {
            if (part.empty())
                return false;
            char *end = nullptr;
            errno = 0;
            // Base 0 lets the prefix choose: 0x10 is 16, and a leading zero reads as octal, so 010
            // is 8.
            long long n = std::strtoll(part.c_str(), &end, 0);
            // The bounds join the signed and unsigned 32-bit ranges, so both -1 and 0xFFFFFFFF
            // pass; a caller's cast to 32 bits gives either the same bits.
            if (*end || errno || n < -2147483648LL || n > 4294967295LL)
                return false;
            // A number standing alone keeps its sign and skips the joining below, which is for
            // flags: PS_GEOMETRIC|PS_DASH gives 0x10000 | 1 = 0x10001.
            if (bar == std::string::npos && at == 0) {
                value = n;
                return true;
            }
            value |= n;
        }
        if (bar == std::string::npos)
            break;
        at = bar + 1;
    }
    return true;
}

// A real number must use up the whole text. strtod also reads "inf" and "nan", which isfinite
// turns away, and the bound of 1e9 keeps the later cast to FLOAT in range.
bool Real(const std::string &text, double &value)
{
    char *end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && !*end && std::isfinite(value) && std::fabs(value) < 1e9;
}

// An object argument: $N, a stock object's name, or 0 (none).
bool Object(const std::string &text, const DrawObjects *objects, HGDIOBJ &object)
{
    // CheckDrawCall and ReadDrawArguments both pass null objects, so for them this tests the
    // spelling alone: how many objects exist is known when the script plays, and PlayDrawCall then
    // looks $N up.
    object = nullptr;
    auto stock = Stock().find(text);
    if (stock != Stock().end()) {
        object = GetStockObject(stock->second);
        return true;
    }
    if (text == "0" || text == "NULL")
        return true;
    if (text.size() < 2 || text[0] != '$')
        return false;
    char *end = nullptr;
    long n = std::strtol(text.c_str() + 1, &end, 10);
    if (*end || n < 1 || n > 100000)
        return false;
    if (objects) {
        if ((size_t)n > objects->made.size())
            return false;
        object = objects->made[(size_t)n - 1];
    }
    return true;
}

// A call's signature: one letter an argument (i integer, f real, o object,
// p a picture, h hex bytes, w integers joined by commas, t a text: the rest
// of the line), a trailing '*' repeating the letter before it (at least as
// many as given).
struct Call {
    const char *name;
    const char *args;
    int pairs;     // '*' calls: the repeated arguments come in groups of this many
    int optional;  // how many arguments may be left out (the last ones; SelectObject's first)
    bool makes;    // the call makes an object ($N)
};
// The one list of calls that the reader, the checker and the player share. Argument positions here
// are the indexes PlayDrawCall uses, so a changed signature needs its branch changed too; a new
// row without a branch there fails when played. "iiii*" in pairs of 2 asks for at least two
// points, and ExtCreatePen's "iiiii*" for five numbers followed by any count of dash lengths.
const Call kCalls[] = {
    {"CreatePen", "iii", 0, 0, true},
    {"ExtCreatePen", "iiiii*", 1, 0, true},
    {"CreateSolidBrush", "i", 0, 0, true},
    {"CreateHatchBrush", "ii", 0, 0, true},
    {"CreatePatternBrush", "iiiiiiii", 0, 0, true},
    {"CreateDIBPatternBrushPt", "iiiiiiiiii", 0, 0, true},
    {"CreateRectRgn", "iiii", 0, 0, true},
    {"CreateEllipticRgn", "iiii", 0, 0, true},
    {"SelectObject", "oo", 0, 1, false},
    {"DeleteObject", "o", 0, 0, false},
    {"SetPolyFillMode", "i", 0, 0, false},
    {"SetROP2", "i", 0, 0, false},
    {"SetBkMode", "i", 0, 0, false},
    {"SetBkColor", "i", 0, 0, false},
    {"SetTextColor", "i", 0, 0, false},
    {"SetArcDirection", "i", 0, 0, false},
    {"SetMiterLimit", "f", 0, 0, false},
    {"SetMapMode", "i", 0, 0, false},
    {"SetViewportOrgEx", "ii", 0, 0, false},
    {"SetGraphicsMode", "i", 0, 0, false},
    {"SetWorldTransform", "ffffff", 0, 0, false},
    {"MoveToEx", "ii", 0, 0, false},
    {"LineTo", "ii", 0, 0, false},
    {"Polyline", "iiii*", 2, 0, false},
    {"PolyBezier", "iiii*", 2, 0, false},
    {"Polygon", "iiii*", 2, 0, false},
    {"Rectangle", "iiii", 0, 0, false},
    {"RoundRect", "iiiiii", 0, 0, false},
    {"Ellipse", "iiii", 0, 0, false},
    {"Arc", "iiiiiiii", 0, 0, false},
    {"Chord", "iiiiiiii", 0, 0, false},
    {"Pie", "iiiiiiii", 0, 0, false},
    {"BeginPath", "", 0, 0, false},
    {"EndPath", "", 0, 0, false},
    {"StrokePath", "", 0, 0, false},
    {"FillPath", "", 0, 0, false},
    {"StrokeAndFillPath", "", 0, 0, false},
    {"IntersectClipRect", "iiii", 0, 0, false},
    {"SelectClipRgn", "o", 0, 0, false},
    {"SelectClipPath", "i", 0, 0, false},
    {"SaveDC", "", 0, 0, false},
    {"RestoreDC", "i", 0, 0, false},
    {"StretchDIBits", "iiiiiiiipi", 0, 0, false},
    {"SetDIBitsToDevice", "iiiiiip", 0, 0, false},
    {"ImageEscape", "iiiipi", 0, 1, false},
    {"CreateCompatibleDC", "", 0, 0, true},
    {"LoadImage", "p", 0, 0, true},
    {"CreateBitmap", "iiih", 0, 0, true},
    {"DeleteDC", "o", 0, 0, false},
    {"BitBlt", "iiiioiii", 0, 0, false},
    {"StretchBlt", "iiiioiiiii", 0, 0, false},
    {"PatBlt", "iiiii", 0, 0, false},
    {"MaskBlt", "iiiioiioiii", 0, 0, false},
    {"SetStretchBltMode", "i", 0, 0, false},
    {"SetBrushOrgEx", "ii", 0, 0, false},
    {"CreateFont", "iiiiiit", 0, 0, true},
    {"SetTextAlign", "i", 0, 0, false},
    {"TextOut", "iit", 0, 0, false},
    {"ExtTextOut", "iiit", 0, 0, false},
    {"ExtTextOutDx", "iiiwt", 0, 0, false},
};

// The arguments with a trailing text's words joined into one.
std::vector<std::string> Arguments(const Call &c, const std::vector<std::string> &given)
{
    // A call without a text, or with too few words, is passed through unchanged, so that the
    // caller's count shows what is wanting.
    size_t n = std::strlen(c.args);
    if (!n || c.args[n - 1] != 't' || given.size() < n)
        return given;
    std::vector<std::string> args(given.begin(), given.begin() + static_cast<std::ptrdiff_t>(n - 1));
    std::string text;
    for (size_t i = n - 1; i < given.size(); i++)
        text += (i > n - 1 ? " " : "") + given[i];
    args.push_back(text);
    return args;
}

// Integers joined by commas ("120,130,125").
bool IntegerList(const std::string &text, std::vector<INT> &values)
{
    values.clear();
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find(',', at);
        std::string one = text.substr(at, end == std::string::npos ? std::string::npos : end - at);
        long long v = 0;
        // Integer takes numbers up to 4294967295; the narrower bounds here keep the cast to INT
        // from turning a large advance negative.
        if (!Integer(one, v) || v < -0x7FFFFFFFll || v > 0x7FFFFFFFll)
            return false;
        values.push_back(static_cast<INT>(v));
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return !values.empty();
}

const Call *FindCall(const std::string &name)
{
    for (const Call &c : kCalls)
        if (name == c.name)
            return &c;
    return nullptr;
}

// The letter that checks argument i of a call.
char Letter(const Call &c, size_t i)
{
    size_t n = std::strlen(c.args);
    bool repeats = n && c.args[n - 1] == '*';
    size_t fixed = repeats ? n - 1 : n;
    // Past the fixed letters a repeating call goes on with the last one: argument 7 of
    // ExtCreatePen is checked with args[4], an 'i'. Zero is for a position the call does not have.
    return i < fixed ? c.args[i] : repeats ? c.args[fixed - 1] : 0;
}

// Pairs the numbers from the given index on into points. A single number left at the end is
// dropped, though CheckDrawCall has already refused an odd count for the calls that use this.
std::vector<POINT> Points(const std::vector<long long> &n, size_t from)
{
    std::vector<POINT> points;
    for (size_t i = from; i + 1 < n.size(); i += 2)
        points.push_back(POINT{(LONG)n[i], (LONG)n[i + 1]});
    return points;
}

// Hex digits into bytes; false for an odd count or another character.
bool Hex(const std::string &text, std::vector<BYTE> &bytes)
{
    bytes.clear();
    if (text.size() % 2)
        return false;
    for (size_t i = 0; i < text.size(); i += 2) {
        // The digits are tested first because stoul would accept a sign or a blank and throws when
        // it finds no digit.
        if (!std::isxdigit((unsigned char)text[i]) || !std::isxdigit((unsigned char)text[i + 1]))
            return false;
        bytes.push_back((BYTE)std::stoul(text.substr(i, 2), nullptr, 16));
    }
    return true;
}

// The pictures the script names, each decoded once.
std::map<std::string, ScriptImage> &Pictures()
{
    // The cache lives until the program ends and nothing is removed from it. A std::map does not
    // move its entries when others are added, so the pointers that Picture hands out, and
    // DrawArguments keeps, stay valid.
    static std::map<std::string, ScriptImage> pictures;
    return pictures;
}

// The picture of a name, decoded at its first use; null with the reason.
const ScriptImage *Picture(const std::string &name, std::string &error)
{
    auto found = Pictures().find(name);
    if (found != Pictures().end())
        return &found->second;
    ScriptImage image;
    if (!LoadScriptImage(name, image, error))
        return nullptr;
    return &Pictures().emplace(name, std::move(image)).first->second;
}

// The bytes of CreateBitmap's rows: each row of width x bits padded to two bytes.
size_t BitmapBytes(long long width, long long bits, long long height)
{
    // For 3 dots of 24 bits a row is 72 bits, rounded up to five 16-bit words, or 10 bytes.
    // LoadImage passes a height of 1 to get the length of one row.
    return (size_t)((width * bits + 15) / 16 * 2 * height);
}

// The ranges a call's numbers must keep beyond being numbers.
bool CheckRanges(const DrawCall &call, std::string &why)
{
    std::vector<long long> n(call.args.size(), 0);
    // The answer is ignored: a picture or hex argument leaves a meaningless number in its place,
    // and the tests below read the integer positions alone. The count and kind checks must have
    // passed, as the indexes below are not tested, save for the optional rotation.
    for (size_t i = 0; i < call.args.size(); i++)
        Integer(call.args[i], n[i]);
    if (call.name == "ImageEscape") {
        // The position and sides are later cut to 16-bit fields by SendImageEscape; without these
        // bounds a width of 65537 would arrive as 1.
        for (size_t i = 0; i < 4; i++)
            if (n[i] < (i < 2 ? -32768 : 1) || n[i] > 32767) {
                why = "the position must lie within -32768 to 32767 and the sides within 1 to 32767";
                return false;
            }
        if (call.args.size() > 5 && (n[5] < 0 || n[5] > 65535)) {
            why = "the rotation is a number of degrees from 0 to 65535";
            return false;
        }
    }
    if (call.name == "CreateBitmap") {
        if (n[0] < 1 || n[0] > 32767 || n[1] < 1 || n[1] > 32767 ||
            (n[2] != 1 && n[2] != 4 && n[2] != 8 && n[2] != 16 && n[2] != 24 && n[2] != 32)) {
            why = "the sides must lie within 1 to 32767 and the bits be 1, 4, 8, 16, 24 or 32";
            return false;
        }
        // CreateBitmap is given no length and reads as many bytes as the size implies, so the hex
        // must match exactly. 16 x 2 dots at one bit need 2 rows of 2 bytes, that is 4 bytes or 8
        // digits.
        size_t want = BitmapBytes(n[0], n[2], n[1]);
        if (call.args[3].size() / 2 != want) {
            why = "the rows need " + std::to_string(want) + " bytes, not " + std::to_string(call.args[3].size() / 2);
            return false;
        }
    }
    return true;
}

// Hands a picture's file to the driver whole through the application image
// escape, after switching the escapes on: the driver's answer (the transfer
// id when drawn, 251 for an image it does not take, 0 or -1 otherwise).
int SendImageEscape(HDC dc, int x, int y, int width, int height, int rotation, const ScriptImage &image)
{
    AppEscapeControl enable{sizeof(AppEscapeControl), 1, 0};
    int on = ExtEscape(dc, (int)APPESC_CONTROL, sizeof enable, (LPCSTR)&enable, 0, nullptr);
    if (on != 1)
        return on;
    // The input: its size, the transfer header, two unused words, the
    // rectangle's offset and the rectangle, the image record, the bitmap
    // information with the file's palette, then the file.
    const DWORD rectAt = 40, recordAt = 48, infoAt = recordAt + sizeof(AppImageRecord);
    const DWORD tableAt = infoAt + sizeof(BITMAPINFOHEADER);
    bool palette = image.fileBitCount == 8;
    DWORD entries = palette ? (DWORD)image.filePalette.size() : 0;
    // The palette sits between the bitmap information and the file, so the file's place depends on
    // its length: 256 entries of 4 bytes push it back by 1024. Pictures that are not 8 bits have
    // no table.
    DWORD dataAt = tableAt + entries * sizeof(RGBQUAD);
    DWORD total = (DWORD)image.file.size();
    std::vector<BYTE> in(dataAt + total, 0);
    DWORD size = (DWORD)in.size();
    // Each part is copied in with memcpy, as its offset in a byte buffer need not suit the
    // alignment of its type. The first four bytes hold the length of the whole input.
    std::memcpy(in.data(), &size, sizeof size);
    AppImageHeader header{0, recordAt, total, 0, total, 0, (WORD)rotation};
    std::memcpy(in.data() + APPESC_IMAGE_HEADER_AT, &header, sizeof header);
    std::memcpy(in.data() + APPESC_IMAGE_RECT_AT, &rectAt, sizeof rectAt);
    AppImageRect rect{(SHORT)x, (SHORT)y, (SHORT)width, (SHORT)height};
    std::memcpy(in.data() + rectAt, &rect, sizeof rect);
    const BITMAPINFOHEADER &dib = image.Header();
    // A negative height marks a DIB stored top row first; the record and the header below carry
    // the plain count of rows.
    LONG rows = dib.biHeight < 0 ? -dib.biHeight : dib.biHeight;
    AppImageRecord record{};
    record.x = (SHORT)x;
    record.y = (SHORT)y;
    record.scaleWidth = (WORD)width;
    record.scaleHeight = (WORD)height;
    record.imageWidth = (WORD)dib.biWidth;
    record.imageHeight = (WORD)rows;
    record.dataOffset = dataAt;
    record.infoOffset = infoAt;
    record.rop = SRCCOPY;
    std::memcpy(in.data() + recordAt, &record, sizeof record);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof info;
    info.biWidth = dib.biWidth;
    info.biHeight = rows;
    info.biPlanes = 1;
    // Depth and compression describe the file's own data, not the decoded DIB, and biSizeImage is
    // the file's length.
    info.biBitCount = image.fileBitCount;
    info.biCompression = image.compression;
    info.biSizeImage = total;
    info.biClrUsed = entries;
    std::memcpy(in.data() + infoAt, &info, sizeof info);
    if (entries)
        std::memcpy(in.data() + tableAt, image.filePalette.data(), entries * sizeof(RGBQUAD));
    std::memcpy(in.data() + dataAt, image.file.data(), total);
    return ExtEscape(dc, (int)APPESC_IMAGE, (int)in.size(), (LPCSTR)in.data(), 0, nullptr);
}

} // namespace

// Releases what the script made and did not delete itself. Slots that DeleteObject or DeleteDC
// emptied are null and skipped, so no handle is released twice. Destroying a memory context needs
// DeleteDC, which is why dcs remembers which handles are contexts.
DrawObjects::~DrawObjects()
{
    // Memory device contexts first, so that the bitmaps selected into them can go.
    for (HGDIOBJ o : made)
        if (o && dcs.count(o))
            DeleteDC((HDC)o);
    for (HGDIOBJ o : made)
        if (o && !dcs.count(o))
            DeleteObject(o);
}

bool IsDrawCall(const std::string &word)
{
    return FindCall(word) != nullptr;
}

// Checks a call without a device context or any objects, so a whole script can be refused before
// anything is drawn. It covers the count and form of the arguments and the limits of their values;
// whether $N exists is left to PlayDrawCall. Pictures are decoded here, which leaves them in the
// cache for the play.
bool CheckDrawCall(const DrawCall &call, std::string &error)
{
    const Call *c = FindCall(call.name);
    std::string where = "line " + std::to_string(call.line) + ": ";
    if (!c) {
        error = where + "unknown call '" + call.name + "'";
        return false;
    }
    const std::vector<std::string> args = Arguments(*c, call.args);
    size_t n = std::strlen(c->args);
    bool repeats = n && c->args[n - 1] == '*';
    size_t fixed = repeats ? n - 1 : n;
    size_t least = fixed - (size_t)c->optional;
    // Polyline with 5 numbers passes the minimum of 4 but fails here, since 5 leaves a remainder
    // of 1 by its groups of 2.
    if (args.size() < least || (!repeats && args.size() > fixed) ||
        (repeats && c->pairs > 1 && args.size() % (size_t)c->pairs)) {
        std::string count = repeats         ? "at least " + std::to_string(fixed)
                            : least < fixed ? std::to_string(least) + " or " + std::to_string(fixed)
                                            : std::to_string(fixed);
        error = where + "'" + call.name + "' takes " + count + " argument(s)" +
                (repeats && c->pairs > 1 ? " in x y pairs" : "") + ", not " + std::to_string(args.size());
        // When just the text is missing, the count message is replaced by one that says so: for
        // TextOut with two arguments, 2 + 1 equals its three letters.
        if (n && c->args[n - 1] == 't' && args.size() + 1 == fixed)
            error = where + "'" + call.name + "' needs its text";
        return false;
    }
    std::vector<INT> list;
    for (size_t i = 0; i < args.size(); i++) {
        long long v = 0;
        double f = 0;
        HGDIOBJ o = nullptr;
        std::vector<BYTE> bytes;
        char letter = Letter(*c, i);
        // The picture is loaded, not just its name checked, so a missing or unreadable file is
        // reported with its own reason before play.
        if (letter == 'p') {
            std::string why;
            if (!Picture(args[i], why)) {
                error = where + why;
                return false;
            }
            continue;
        }
        // The branch left over is the letter 'o'. The parsed values are thrown away, apart from
        // list; ReadDrawArguments parses the words again when the call plays.
        bool ok = letter == 'i'   ? Integer(args[i], v)
                  : letter == 'f' ? Real(args[i], f)
                  : letter == 'h' ? Hex(args[i], bytes)
                  : letter == 'w' ? IntegerList(args[i], list)
                  : letter == 't' ? true
                                  : Object(args[i], nullptr, o);
        if (!ok) {
            const char *what = letter == 'i'   ? "a number"
                               : letter == 'f' ? "a real number"
                               : letter == 'h' ? "an even count of hex digits"
                               : letter == 'w' ? "a list of numbers joined by commas"
                                               : "an object";
            error = where + "'" + args[i] + "' is not " + what + " for '" + call.name + "'";
            return false;
        }
    }
    // ExtTextOutW reads one advance for each UTF-16 unit and is given no count of them, so a short
    // list would be read past its end. A character outside the basic plane counts as two.
    if (call.name == "ExtTextOutDx" && list.size() != plt_FromUtf8(args.back()).size()) {
        error = where + "'ExtTextOutDx' gives " + std::to_string(list.size()) + " advance(s) for a text of " +
                std::to_string(plt_FromUtf8(args.back()).size()) + " character(s)";
        return false;
    }
    std::string why;
    if (!CheckRanges(call, why)) {
        error = where + "'" + call.name + "': " + why;
        return false;
    }
    return true;
}

// Turns the words into typed values without touching a device context. n, f and objects have one
// slot per argument, so an index is the argument's place in the signature; hex, dx, text and
// picture are single, as no signature holds two of them. The counts are not checked again, so
// CheckDrawCall must have accepted the call.
bool ReadDrawArguments(const DrawCall &call, DrawArguments &a, std::string &error)
{
    std::string where = "line " + std::to_string(call.line) + ": ";
    const Call *c = FindCall(call.name);
    if (!c) {
        error = where + "unknown call '" + call.name + "'";
        return false;
    }
    const std::vector<std::string> args = Arguments(*c, call.args);
    // Clears what an earlier call may have left, so an empty dx or a null picture means this call
    // has none.
    a = DrawArguments{};
    a.n.assign(args.size(), 0);
    a.f.assign(args.size(), 0);
    a.objects.assign(args.size(), 0);
    for (size_t i = 0; i < args.size(); i++) {
        char letter = Letter(*c, i);
        if (letter == 'p') {
            std::string why;
            a.picture = Picture(args[i], why);
            if (!a.picture) {
                error = where + why;
                return false;
            }
            continue;
        }
        HGDIOBJ unused = nullptr;
        bool ok = letter == 'i'   ? Integer(args[i], a.n[i])
                  : letter == 'f' ? Real(args[i], a.f[i])
                  : letter == 'h' ? Hex(args[i], a.hex)
                  : letter == 'w' ? IntegerList(args[i], a.dx)
                  : letter == 't' ? (a.text = plt_FromUtf8(args[i]), true)
                                  : Object(args[i], nullptr, unused);
        // An object is kept as a number: $3 is 3, none is 0, and a stock object is -1 minus its
        // index. The extra 1 is needed because WHITE_BRUSH has index 0 and would otherwise read as
        // none.
        if (letter == 'o' && ok) {
            auto stock = Stock().find(args[i]);
            a.objects[i] = stock != Stock().end() ? -1 - stock->second
                           : args[i][0] == '$'    ? std::strtoll(args[i].c_str() + 1, nullptr, 10)
                                                  : 0;
        }
        if (!ok) {
            error = where + "'" + args[i] + "' names no object the script made";
            return false;
        }
    }
    return true;
}

// Carries out one checked call on dc. References such as $2 are resolved against objects, the one
// branch that fits the name makes the GDI call, and a shared ending records a new object or
// reports the failure. The branches index their arguments without testing the count, so
// CheckDrawCall must have passed first. The same objects must be passed for a whole script, since
// its numbers build up over the calls.
bool PlayDrawCall(HDC dc, const DrawCall &call, DrawObjects &objects, std::string &error)
{
    std::string where = "line " + std::to_string(call.line) + ": ";
    DrawArguments a;
    if (!ReadDrawArguments(call, a, error))
        return false;
    const Call *c = FindCall(call.name);
    const std::vector<long long> &n = a.n;
    const std::vector<double> &f = a.f;
    const std::vector<BYTE> &hex = a.hex;
    const std::vector<INT> &dx = a.dx;
    const std::u16string &text = a.text;
    const ScriptImage *picture = a.picture;
    std::vector<HGDIOBJ> o(a.objects.size(), nullptr);
    for (size_t i = 0; i < a.objects.size(); i++) {
        long long k = a.objects[i];
        if (k < 0) {
            o[i] = GetStockObject(static_cast<int>(-1 - k));
        } else if (k > 0) {
            // This can be tested only now: the number is good when at least that many creating
            // calls have succeeded so far.
            if (static_cast<size_t>(k) > objects.made.size()) {
                error = where + "'" + call.args[i] + "' names no object the script made";
                return false;
            }
            o[i] = objects.made[static_cast<size_t>(k) - 1];
        }
    }
    auto I = [&](size_t i) { return (int)n[i]; };
    auto Dc = [&](size_t i) { return (HDC)o[i]; };
    HGDIOBJ made = nullptr;
    bool makes = c->makes;
    // A name that no branch below handles leaves this false and ends in the error line.
    BOOL ok = FALSE;
    const std::string &name = call.name;
    if (name == "CreatePen") {
        made = CreatePen(I(0), I(1), (COLORREF)n[2]);
    } else if (name == "ExtCreatePen") {
        // The third to fifth arguments are the brush's style, colour and hatch; from index 5 on
        // come the dash lengths. "PS_USERSTYLE 12 BS_SOLID 0 0 40 20 8 20" gives four lengths, and
        // with none the pointer passed is null.
        LOGBRUSH brush{(UINT)n[2], (COLORREF)n[3], (ULONG_PTR)n[4]};
        std::vector<DWORD> lengths;
        for (size_t i = 5; i < n.size(); i++)
            lengths.push_back((DWORD)n[i]);
        made = ExtCreatePen((DWORD)n[0], (DWORD)n[1], &brush, (DWORD)lengths.size(),
                            lengths.empty() ? nullptr : lengths.data());
    } else if (name == "CreateSolidBrush") {
        made = CreateSolidBrush((COLORREF)n[0]);
    } else if (name == "CreateHatchBrush") {
        made = CreateHatchBrush(I(0), (COLORREF)n[1]);
    } else if (name == "CreatePatternBrush") {
        BYTE rows[16] = {};
        for (int r = 0; r < 8; r++)
            rows[r * 2] = (BYTE)n[(size_t)r];  // rows padded to 16 bits
        HBITMAP bitmap = CreateBitmap(8, 8, 1, 1, rows);
        made = bitmap ? CreatePatternBrush(bitmap) : nullptr;
        if (bitmap)
            DeleteObject(bitmap);
    } else if (name == "CreateDIBPatternBrushPt") {
        // A packed DIB: header, colour table and rows must follow one another in memory, as the
        // call gets a single pointer.
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD table[2];
            BYTE rows[8 * 4];
        } dib{};
        // The height of -8 makes the first row given the top one.
        dib.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 8, -8, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
        // A COLORREF has red in its lowest byte while an RGBQUAD starts with blue, so the parts
        // are taken out and put back in order: 0x0000C0 becomes blue 0, green 0, red 0xC0.
        for (int i = 0; i < 2; i++)
            dib.table[i] = RGBQUAD{GetBValue(n[(size_t)i]), GetGValue(n[(size_t)i]), GetRValue(n[(size_t)i]), 0};
        // One-bit rows of a DIB are padded to four bytes, against two for CreateBitmap, hence the
        // step of 4.
        for (int r = 0; r < 8; r++)
            dib.rows[r * 4] = (BYTE)n[2 + (size_t)r];
        made = CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS);
    } else if (name == "CreateRectRgn") {
        made = CreateRectRgn(I(0), I(1), I(2), I(3));
    } else if (name == "CreateEllipticRgn") {
        made = CreateEllipticRgn(I(0), I(1), I(2), I(3));
    } else if (name == "SelectObject") {
        // With two arguments the first is the memory device context the object goes into.
        // A context without a font of its own answers the first font's selection
        // with no previous font: only a null answer that sets an error fails.
        SetLastError(ERROR_SUCCESS);
        HGDIOBJ old = o.size() == 2 ? SelectObject(Dc(0), o[1]) : SelectObject(dc, o[0]);
        ok = old != HGDI_ERROR && (old != nullptr || GetLastError() == ERROR_SUCCESS);
    } else if (name == "DeleteObject") {
        ok = DeleteObject(o[0]);
        // The slot is emptied, not removed: later numbers keep their meaning, and the destructor
        // does not delete the handle a second time. A stock object matches no slot.
        for (HGDIOBJ &m : objects.made)
            if (ok && m == o[0])
                m = nullptr;
    } else if (name == "SetPolyFillMode") {
        // The setters of a mode answer the former one, where 0 means failure, so the old value
        // serves as the success test.
        ok = SetPolyFillMode(dc, I(0)) != 0;
    } else if (name == "SetROP2") {
        ok = SetROP2(dc, I(0)) != 0;
    } else if (name == "SetBkMode") {
        ok = SetBkMode(dc, I(0)) != 0;
    } else if (name == "SetBkColor") {
        // A former colour of 0 is black and a good answer; CLR_INVALID marks the failure.
        ok = SetBkColor(dc, (COLORREF)n[0]) != CLR_INVALID;
    } else if (name == "SetTextColor") {
        ok = SetTextColor(dc, (COLORREF)n[0]) != CLR_INVALID;
    } else if (name == "SetArcDirection") {
        ok = SetArcDirection(dc, I(0)) != 0;
    } else if (name == "SetMiterLimit") {
        ok = SetMiterLimit(dc, (FLOAT)f[0], nullptr);
    } else if (name == "SetMapMode") {
        ok = SetMapMode(dc, I(0)) != 0;
    } else if (name == "SetViewportOrgEx") {
        ok = SetViewportOrgEx(dc, I(0), I(1), nullptr);
    } else if (name == "SetGraphicsMode") {
        ok = SetGraphicsMode(dc, I(0)) != 0;
    } else if (name == "SetWorldTransform") {
        XFORM x{(FLOAT)f[0], (FLOAT)f[1], (FLOAT)f[2], (FLOAT)f[3], (FLOAT)f[4], (FLOAT)f[5]};
        ok = SetWorldTransform(dc, &x);
    } else if (name == "MoveToEx") {
        ok = MoveToEx(dc, I(0), I(1), nullptr);
    } else if (name == "LineTo") {
        ok = LineTo(dc, I(0), I(1));
    } else if (name == "Polyline" || name == "PolyBezier" || name == "Polygon") {
        std::vector<POINT> p = Points(n, 0);
        ok = name == "Polyline"     ? Polyline(dc, p.data(), (int)p.size())
             : name == "PolyBezier" ? PolyBezier(dc, p.data(), (DWORD)p.size())
                                    : Polygon(dc, p.data(), (int)p.size());
    } else if (name == "Rectangle") {
        ok = Rectangle(dc, I(0), I(1), I(2), I(3));
    } else if (name == "RoundRect") {
        ok = RoundRect(dc, I(0), I(1), I(2), I(3), I(4), I(5));
    } else if (name == "Ellipse") {
        ok = Ellipse(dc, I(0), I(1), I(2), I(3));
    } else if (name == "Arc") {
        ok = Arc(dc, I(0), I(1), I(2), I(3), I(4), I(5), I(6), I(7));
    } else if (name == "Chord") {
        ok = Chord(dc, I(0), I(1), I(2), I(3), I(4), I(5), I(6), I(7));
    } else if (name == "Pie") {
        ok = Pie(dc, I(0), I(1), I(2), I(3), I(4), I(5), I(6), I(7));
    } else if (name == "BeginPath") {
        ok = BeginPath(dc);
    } else if (name == "EndPath") {
        ok = EndPath(dc);
    } else if (name == "StrokePath") {
        ok = StrokePath(dc);
    } else if (name == "FillPath") {
        ok = FillPath(dc);
    } else if (name == "StrokeAndFillPath") {
        ok = StrokeAndFillPath(dc);
    } else if (name == "IntersectClipRect") {
        // The clipping calls answer the kind of region that results, and an empty region is a
        // success; ERROR alone is the failure.
        ok = IntersectClipRect(dc, I(0), I(1), I(2), I(3)) != ERROR;
    } else if (name == "SelectClipRgn") {
        ok = SelectClipRgn(dc, reinterpret_cast<HRGN>(o[0])) != ERROR;
    } else if (name == "SelectClipPath") {
        ok = SelectClipPath(dc, I(0));
    } else if (name == "SaveDC") {
        ok = SaveDC(dc) != 0;
    } else if (name == "RestoreDC") {
        ok = RestoreDC(dc, I(0));
    } else if (name == "StretchDIBits") {
        // Index 8 is the picture, which is why the raster operation is n[9]. The answer is a count
        // of rows, and 0 is taken as failure.
        ok = StretchDIBits(dc, I(0), I(1), I(2), I(3), I(4), I(5), I(6), I(7), picture->bits.data(), picture->Info(),
                           DIB_RGB_COLORS, (DWORD)n[9]) != 0;
    } else if (name == "SetDIBitsToDevice") {
        const BITMAPINFOHEADER &h = picture->Header();
        // Every row of the picture is handed over from row 0, so the count must be positive even
        // for a top-down DIB.
        UINT lines = (UINT)(h.biHeight < 0 ? -h.biHeight : h.biHeight);
        ok = SetDIBitsToDevice(dc, I(0), I(1), (DWORD)n[2], (DWORD)n[3], I(4), I(5), 0, lines, picture->bits.data(),
                               picture->Info(), DIB_RGB_COLORS) != 0;
    } else if (name == "ImageEscape") {
        int answer = SendImageEscape(dc, I(0), I(1), I(2), I(3), call.args.size() > 5 ? I(5) : 0, *picture);
        // The driver's answer is the reason here, so the branch returns with its own line instead
        // of the shared one, which would show the last system error.
        if (answer <= 0 || answer == APPESC_IMAGE_NOT_TAKEN) {
            error = where + name + " (the driver answered " + std::to_string(answer) +
                    (answer == APPESC_IMAGE_NOT_TAKEN ? ": an image it does not take)" : ")");
            return false;
        }
        ok = TRUE;
    } else if (name == "CreateCompatibleDC") {
        made = CreateCompatibleDC(dc);
        if (made)
            objects.dcs.insert(made);
    } else if (name == "LoadImage") {
        // A one-bit picture stays one bit; every other becomes 24 bits, its rows padded to two bytes.
        const BITMAPINFOHEADER &h = picture->Header();
        LONG w = h.biWidth, rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        WORD bits = h.biBitCount == 1 ? 1 : 24;
        // DIB rows are padded to four bytes and CreateBitmap's to two, so the strides differ: 3
        // dots of 24 bits take 12 bytes in the source and 10 in the copy.
        size_t from = ((size_t)w * h.biBitCount + 31) / 32 * 4, to = BitmapBytes(w, bits, 1);
        std::vector<BYTE> data(to * (size_t)rows, 0);
        const RGBQUAD *table = reinterpret_cast<const RGBQUAD *>(picture->info.data() + sizeof(BITMAPINFOHEADER));
        for (LONG y = 0; y < rows; y++) {
            const BYTE *src = &picture->bits[(size_t)y * from];
            BYTE *dst = &data[(size_t)y * to];
            // These two need no colour conversion, so the used bytes of a row are copied whole; (w
            // + 7) / 8 covers a last byte that is partly filled.
            if (bits == 1 || h.biBitCount == 24) {
                std::memcpy(dst, src, bits == 1 ? (size_t)(w + 7) / 8 : (size_t)w * 3);
                continue;
            }
            for (LONG x = 0; x < w; x++) {
                // The remaining pictures are read as one palette index a byte. An index beyond the
                // palette gives black and does not read past the table.
                BYTE index = src[x];
                RGBQUAD q = index < h.biClrUsed ? table[index] : RGBQUAD{0, 0, 0, 0};
                dst[x * 3] = q.rgbBlue, dst[x * 3 + 1] = q.rgbGreen, dst[x * 3 + 2] = q.rgbRed;
            }
        }
        made = CreateBitmap(w, rows, 1, bits, data.data());
    } else if (name == "CreateBitmap") {
        made = CreateBitmap(I(0), I(1), 1, (UINT)n[2], hex.data());
    } else if (name == "DeleteDC") {
        // A handle that the script did not make as a context is refused before DeleteDC sees it,
        // and ERROR_INVALID_HANDLE gives the error line a number to show.
        ok = objects.dcs.count(o[0]) && DeleteDC(Dc(0));
        if (!objects.dcs.count(o[0]))
            SetLastError(ERROR_INVALID_HANDLE);
        for (HGDIOBJ &m : objects.made)
            if (ok && m == o[0])
                m = nullptr;
        // Forgotten only after a success, and needed because the system may give the same handle
        // value to a later object, which would then be deleted as a context.
        if (ok)
            objects.dcs.erase(o[0]);
    } else if (name == "BitBlt") {
        ok = BitBlt(dc, I(0), I(1), I(2), I(3), Dc(4), I(5), I(6), (DWORD)n[7]);
    } else if (name == "StretchBlt") {
        ok = StretchBlt(dc, I(0), I(1), I(2), I(3), Dc(4), I(5), I(6), I(7), I(8), (DWORD)n[9]);
    } else if (name == "MaskBlt") {
        ok = MaskBlt(dc, I(0), I(1), I(2), I(3), Dc(4), I(5), I(6), (HBITMAP)o[7], I(8), I(9), (DWORD)n[10]);
    } else if (name == "PatBlt") {
        ok = PatBlt(dc, I(0), I(1), I(2), I(3), (DWORD)n[4]);
    } else if (name == "SetStretchBltMode") {
        ok = SetStretchBltMode(dc, I(0)) != 0;
    } else if (name == "SetBrushOrgEx") {
        ok = SetBrushOrgEx(dc, I(0), I(1), nullptr);
    } else if (name == "CreateFont") {
        LOGFONTW font{};
        font.lfHeight = I(0);
        // One angle serves both fields, in tenths of a degree, so 900 turns the text a quarter
        // circle. In the compatible graphics mode the two must agree.
        font.lfEscapement = font.lfOrientation = I(1);
        font.lfWeight = I(2);
        font.lfItalic = static_cast<BYTE>(n[3] != 0);
        font.lfUnderline = static_cast<BYTE>(n[4] != 0);
        font.lfStrikeOut = static_cast<BYTE>(n[5] != 0);
        font.lfCharSet = DEFAULT_CHARSET;
        // Cuts a long face name to 31 characters and the ending zero, the most the field holds.
        lstrcpynW(font.lfFaceName, text.c_str(), LF_FACESIZE);
        made = CreateFontIndirectW(&font);
    } else if (name == "SetTextAlign") {
        // TA_LEFT with TA_TOP is 0, so a former alignment of 0 is a success and GDI_ERROR the
        // failure.
        ok = SetTextAlign(dc, static_cast<UINT>(n[0])) != GDI_ERROR;
    } else if (name == "TextOut") {
        ok = TextOutW(dc, I(0), I(1), text.c_str(), static_cast<int>(text.size()));
    } else if (name == "ExtTextOut" || name == "ExtTextOutDx") {
        // For ExtTextOut dx is empty, and the null pointer leaves the spacing to the font.
        // CheckDrawCall has matched the length for ExtTextOutDx.
        ok = ExtTextOutW(dc, I(0), I(1), static_cast<UINT>(n[2]), nullptr, text.c_str(), static_cast<UINT>(text.size()),
                         dx.empty() ? nullptr : dx.data());
    }
    if (makes) {
        // A creating call takes the next number only when it succeeds, so numbers count successes,
        // not lines.
        ok = made != nullptr;
        if (ok)
            objects.made.push_back(made);
    }
    if (!ok) {
        error = where + name + " (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    return true;
}

// A ready-made script in the same language as a user's file, returned as a string literal that
// must not be freed. The $N in it count the creating calls from the top, so adding or removing one
// shifts every later number. A pen or brush that is selected stays in use until the next one is,
// or until RestoreDC brings back an earlier one.
const char *SampleShapesPage()
{
    // Units are device pixels of the page's printable area.
    return "# lines of each width, cap, join and dash\n"
           "CreatePen PS_SOLID 0 0\n"  // $1 cosmetic
           "SelectObject $1\n"
           "MoveToEx 100 100\nLineTo 1100 100\n"
           "CreatePen PS_DASH 0 0\n"  // $2
           "SelectObject $2\n"
           "MoveToEx 100 150\nLineTo 1100 150\n"
           "CreatePen PS_SOLID 8 0\n"  // $3
           "SelectObject $3\n"
           "MoveToEx 100 200\nLineTo 1100 200\n"
           "ExtCreatePen PS_GEOMETRIC|PS_SOLID|PS_ENDCAP_FLAT|PS_JOIN_MITER 24 BS_SOLID 0 0\n"  // $4
           "SelectObject $4\n"
           "Polyline 100 300 400 260 700 300 1000 260\n"
           "ExtCreatePen PS_GEOMETRIC|PS_DASH|PS_ENDCAP_SQUARE|PS_JOIN_BEVEL 16 BS_SOLID 0x404040 0\n"  // $5
           "SelectObject $5\n"
           "Polyline 100 380 400 340 700 380 1000 340\n"
           "ExtCreatePen PS_GEOMETRIC|PS_USERSTYLE|PS_ENDCAP_ROUND|PS_JOIN_ROUND 12 BS_SOLID 0 0 40 20 8 20\n"  // $6
           "SelectObject $6\n"
           "Polyline 100 460 400 420 700 460 1000 420\n"
           "# Béziers\n"
           "SelectObject $3\n"
           "PolyBezier 100 700 300 500 500 900 700 700 900 500 1000 800 1100 700\n"
           "# ellipses and grey fills\n"
           "SelectObject $1\n"
           "SelectObject GRAY_BRUSH\n"
           "Ellipse 100 900 500 1200\n"
           "CreateSolidBrush 0x404040\n"  // $7
           "SelectObject $7\n"
           "Rectangle 600 900 1000 1200\n"
           "SetBkMode TRANSPARENT\n"
           "CreateSolidBrush 0x808080\n"  // $8
           "SelectObject $8\n"
           "RoundRect 100 1300 500 1600 80 80\n"
           "SelectObject LTGRAY_BRUSH\n"
           "Pie 600 1300 1000 1700 1000 1300 600 1300\n"
           "Chord 100 1700 500 2000 100 1700 500 2000\n"
           "Arc 600 1750 1000 2050 1000 1900 600 1900\n"
           "# a clip path: stripes seen through an ellipse\n"
           "SaveDC\n"
           "BeginPath\nEllipse 100 2200 1000 2800\nEndPath\n"
           "SelectClipPath RGN_COPY\n"
           "SelectObject NULL_PEN\n"
           "SelectObject DKGRAY_BRUSH\n"
           "Rectangle 100 2200 1000 2300\nRectangle 100 2400 1000 2500\nRectangle 100 2600 1000 2700\n"
           "RestoreDC -1\n"
           "# hatched fills: each of the six hatches, on an opaque white background\n"
           "SelectObject BLACK_PEN\n"
           "SetBkMode OPAQUE\n"
           "CreateHatchBrush HS_HORIZONTAL 0\n"  // $9
           "SelectObject $9\n"
           "Rectangle 100 2900 400 3200\n"
           "CreateHatchBrush HS_VERTICAL 0\n"  // $10
           "SelectObject $10\n"
           "Rectangle 450 2900 750 3200\n"
           "CreateHatchBrush HS_FDIAGONAL 0\n"  // $11
           "SelectObject $11\n"
           "Rectangle 800 2900 1100 3200\n"
           "CreateHatchBrush HS_BDIAGONAL 0\n"  // $12
           "SelectObject $12\n"
           "Rectangle 100 3250 400 3550\n"
           "CreateHatchBrush HS_CROSS 0\n"  // $13
           "SelectObject $13\n"
           "Rectangle 450 3250 750 3550\n"
           "CreateHatchBrush HS_DIAGCROSS 0x404040\n"  // $14
           "SelectObject $14\n"
           "Ellipse 800 3250 1100 3550\n"
           "SelectObject BLACK_PEN\n"
           "SelectObject WHITE_BRUSH\n";
}

// Another complete script, with numbers that start again at $1, so it needs a DrawObjects of its
// own. The mirrored copy uses a negative width: from x 2600 with -800 it covers 1800 to 2600. $6
// serves both as the bitmap selected into $5 and as MaskBlt's mask, which has to be one bit deep;
// LoadImage keeps a one-bit picture that way.
const char *SampleImagesPage()
{
    // Units are device pixels of the page's printable area; the pictures are built in.
    return "# a photo-like picture (24 bits) at twice its size\n"
           "StretchDIBits 100 100 1600 1200 0 0 800 600 :photo SRCCOPY\n"
           "# the same picture from a memory device context: as it is, mirrored, and inverted at half size\n"
           "CreateCompatibleDC\n"  // $1
           "LoadImage :photo\n"    // $2
           "SelectObject $1 $2\n"
           "BitBlt 1800 100 800 600 $1 0 0 SRCCOPY\n"
           "StretchBlt 2600 700 -800 600 $1 0 0 800 600 SRCCOPY\n"
           "SetStretchBltMode COLORONCOLOR\n"
           "StretchBlt 1800 1300 400 300 $1 0 0 800 600 NOTSRCCOPY\n"
           "# the destination inverted over a corner of the first picture, and a black bar\n"
           "PatBlt 100 100 400 300 DSTINVERT\n"
           "PatBlt 2300 1300 300 40 BLACKNESS\n"
           "# an indexed picture (8 bits, 16 colours) stretched, and a quarter of it unstretched\n"
           "StretchDIBits 100 1500 1024 1024 0 0 256 256 :indexed SRCCOPY\n"
           "SetDIBitsToDevice 1300 1500 128 128 64 64 :indexed\n"
           "# a one-bit mask: painted in a red brush where it is black\n"
           "CreateSolidBrush 0x0000C0\n"  // $3
           "SelectObject $3\n"
           "StretchDIBits 100 2700 1024 512 0 0 512 256 :mask 0xB8074A\n"
           "# the mask ANDed onto a cross-hatched field\n"
           "CreateHatchBrush HS_DIAGCROSS 0x404040\n"  // $4
           "SelectObject $4\n"
           "SetBrushOrgEx 4 4\n"
           "PatBlt 1300 2700 1024 512 PATCOPY\n"
           "StretchDIBits 1300 2700 1024 512 0 0 512 256 :mask SRCAND\n"
           "# the mask as a one-bit bitmap of a memory device context, in the text and background colours\n"
           "CreateCompatibleDC\n"  // $5
           "LoadImage :mask\n"     // $6
           "SelectObject $5 $6\n"
           "SetTextColor 0x008000\n"
           "SetBkColor 0xFFFFFF\n"
           "BitBlt 100 3300 512 256 $5 0 0 SRCCOPY\n"
           "# the photo through the mask: copied where the mask is white, the page kept where it is black\n"
           "MaskBlt 700 3300 512 256 $1 100 100 $6 0 0 0xAACC0020\n"
           "SelectObject WHITE_BRUSH\n";
}

} // namespace brenna
