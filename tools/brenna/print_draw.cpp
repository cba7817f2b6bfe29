// The drawing calls of "brenna print"'s script. Each line names a GDI call
// and gives its arguments: numbers (decimal or 0x hex; colours as 0x00BBGGRR,
// as a COLORREF), the Windows constant names (PS_DASH, HS_CROSS, R2_XORPEN,
// WINDING, RGN_AND, ...; several joined with '|'), stock objects by name
// (BLACK_PEN, NULL_BRUSH, ...), and the objects the script made as $1, $2, ...
// in the order they were made. Points are given as x y pairs. A text runs to
// the end of its line (its words joined by one space, up to a '#' comment).
#include "print_draw.h"

#include "plt/text.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>

namespace brenna {

extern const char kDrawCallsHelp[] =
    "  drawing calls (on the page they follow; arguments are numbers, Windows constant names joined\n"
    "  with '|', stock objects by name, and $N for the N-th object the script made):\n"
    "    CreatePen STYLE WIDTH COLOUR, ExtCreatePen STYLE WIDTH BRUSHSTYLE COLOUR HATCH [LENGTH...],\n"
    "    CreateSolidBrush COLOUR, CreateHatchBrush HATCH COLOUR, CreatePatternBrush ROW0..ROW7 (8 x 8, one\n"
    "    bit), CreateDIBPatternBrushPt COLOUR0 COLOUR1 ROW0..ROW7, CreateRectRgn L T R B,\n"
    "    CreateEllipticRgn L T R B, SelectObject OBJECT, DeleteObject OBJECT, SetPolyFillMode MODE,\n"
    "    SetROP2 ROP2, SetBkMode MODE, SetBkColor COLOUR, SetTextColor COLOUR, SetArcDirection DIR,\n"
    "    SetMiterLimit LIMIT, SetMapMode MM_TEXT, SetViewportOrgEx X Y, SetGraphicsMode MODE,\n"
    "    SetWorldTransform M11 M12 M21 M22 DX DY, MoveToEx X Y, LineTo X Y, Polyline X Y X Y...,\n"
    "    PolyBezier X Y..., Polygon X Y..., Rectangle L T R B, RoundRect L T R B W H, Ellipse L T R B,\n"
    "    Arc|Chord|Pie L T R B XS YS XE YE, BeginPath, EndPath, StrokePath, FillPath, StrokeAndFillPath,\n"
    "    IntersectClipRect L T R B, SelectClipRgn OBJECT|0, SelectClipPath MODE, SaveDC, RestoreDC N,\n"
    "    CreateFont HEIGHT ESCAPEMENT WEIGHT ITALIC UNDERLINE STRIKEOUT FACE (a LOGFONT: HEIGHT in\n"
    "    pixels, negative for the character height; ESCAPEMENT in tenths of a degree; WEIGHT FW_NORMAL,\n"
    "    FW_BOLD, ...), SetTextAlign MODE, TextOut X Y TEXT, ExtTextOut X Y OPTIONS TEXT,\n"
    "    ExtTextOutDx X Y OPTIONS DX,DX,... TEXT (one advance a character of TEXT)\n";

namespace {

const std::map<std::string, long long> &Constants()
{
    static const std::map<std::string, long long> k = {
        {"PS_SOLID", PS_SOLID}, {"PS_DASH", PS_DASH}, {"PS_DOT", PS_DOT}, {"PS_DASHDOT", PS_DASHDOT},
        {"PS_DASHDOTDOT", PS_DASHDOTDOT}, {"PS_NULL", PS_NULL}, {"PS_INSIDEFRAME", PS_INSIDEFRAME},
        {"PS_USERSTYLE", PS_USERSTYLE}, {"PS_ALTERNATE", PS_ALTERNATE}, {"PS_ENDCAP_ROUND", PS_ENDCAP_ROUND},
        {"PS_ENDCAP_SQUARE", PS_ENDCAP_SQUARE}, {"PS_ENDCAP_FLAT", PS_ENDCAP_FLAT}, {"PS_JOIN_ROUND", PS_JOIN_ROUND},
        {"PS_JOIN_BEVEL", PS_JOIN_BEVEL}, {"PS_JOIN_MITER", PS_JOIN_MITER}, {"PS_COSMETIC", PS_COSMETIC},
        {"PS_GEOMETRIC", PS_GEOMETRIC}, {"BS_SOLID", BS_SOLID}, {"BS_NULL", BS_NULL}, {"BS_HOLLOW", BS_HOLLOW},
        {"BS_HATCHED", BS_HATCHED}, {"HS_HORIZONTAL", HS_HORIZONTAL}, {"HS_VERTICAL", HS_VERTICAL},
        {"HS_FDIAGONAL", HS_FDIAGONAL}, {"HS_BDIAGONAL", HS_BDIAGONAL}, {"HS_CROSS", HS_CROSS},
        {"HS_DIAGCROSS", HS_DIAGCROSS}, {"R2_BLACK", R2_BLACK}, {"R2_NOTMERGEPEN", R2_NOTMERGEPEN},
        {"R2_MASKNOTPEN", R2_MASKNOTPEN}, {"R2_NOTCOPYPEN", R2_NOTCOPYPEN}, {"R2_MASKPENNOT", R2_MASKPENNOT},
        {"R2_NOT", R2_NOT}, {"R2_XORPEN", R2_XORPEN}, {"R2_NOTMASKPEN", R2_NOTMASKPEN}, {"R2_MASKPEN", R2_MASKPEN},
        {"R2_NOTXORPEN", R2_NOTXORPEN}, {"R2_NOP", R2_NOP}, {"R2_MERGENOTPEN", R2_MERGENOTPEN},
        {"R2_COPYPEN", R2_COPYPEN}, {"R2_MERGEPENNOT", R2_MERGEPENNOT}, {"R2_MERGEPEN", R2_MERGEPEN},
        {"R2_WHITE", R2_WHITE}, {"ALTERNATE", ALTERNATE}, {"WINDING", WINDING}, {"TRANSPARENT", TRANSPARENT},
        {"OPAQUE", OPAQUE}, {"AD_COUNTERCLOCKWISE", AD_COUNTERCLOCKWISE}, {"AD_CLOCKWISE", AD_CLOCKWISE},
        {"MM_TEXT", MM_TEXT}, {"GM_COMPATIBLE", GM_COMPATIBLE}, {"GM_ADVANCED", GM_ADVANCED}, {"RGN_AND", RGN_AND},
        {"RGN_OR", RGN_OR}, {"RGN_XOR", RGN_XOR}, {"RGN_DIFF", RGN_DIFF}, {"RGN_COPY", RGN_COPY},
        {"FW_THIN", FW_THIN}, {"FW_LIGHT", FW_LIGHT}, {"FW_NORMAL", FW_NORMAL}, {"FW_MEDIUM", FW_MEDIUM},
        {"FW_SEMIBOLD", FW_SEMIBOLD}, {"FW_BOLD", FW_BOLD}, {"FW_HEAVY", FW_HEAVY}, {"ETO_OPAQUE", ETO_OPAQUE},
        {"ETO_CLIPPED", ETO_CLIPPED}, {"TA_LEFT", TA_LEFT}, {"TA_RIGHT", TA_RIGHT}, {"TA_CENTER", TA_CENTER},
        {"TA_TOP", TA_TOP}, {"TA_BOTTOM", TA_BOTTOM}, {"TA_BASELINE", TA_BASELINE},
    };
    return k;
}

const std::map<std::string, int> &Stock()
{
    static const std::map<std::string, int> k = {
        {"WHITE_BRUSH", WHITE_BRUSH}, {"LTGRAY_BRUSH", LTGRAY_BRUSH}, {"GRAY_BRUSH", GRAY_BRUSH},
        {"DKGRAY_BRUSH", DKGRAY_BRUSH}, {"BLACK_BRUSH", BLACK_BRUSH}, {"NULL_BRUSH", NULL_BRUSH},
        {"HOLLOW_BRUSH", HOLLOW_BRUSH}, {"WHITE_PEN", WHITE_PEN}, {"BLACK_PEN", BLACK_PEN}, {"NULL_PEN", NULL_PEN},
    };
    return k;
}

// An integer argument: a number or constants joined with '|'.
bool Integer(const std::string &text, long long &value)
{
    value = 0;
    size_t at = 0;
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
            long long n = std::strtoll(part.c_str(), &end, 0);
            if (*end || errno || n < -2147483648LL || n > 4294967295LL)
                return false;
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

bool Real(const std::string &text, double &value)
{
    char *end = nullptr;
    value = std::strtod(text.c_str(), &end);
    return !text.empty() && !*end && std::isfinite(value) && std::fabs(value) < 1e9;
}

// An object argument: $N, a stock object's name, or 0 (none).
bool Object(const std::string &text, const DrawObjects *objects, HGDIOBJ &object)
{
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

// A call's signature: one letter an argument (i integer, f real, o object, w
// integers joined by commas, t a text: the rest of the line), a trailing '*'
// repeating the letter before it (at least as many as given).
struct Call {
    const char *name;
    const char *args;
    int pairs;  // '*' calls: the repeated arguments come in groups of this many
};
const Call kCalls[] = {
    {"CreatePen", "iii", 0}, {"ExtCreatePen", "iiiii*", 1}, {"CreateSolidBrush", "i", 0},
    {"CreateHatchBrush", "ii", 0}, {"CreatePatternBrush", "iiiiiiii", 0},
    {"CreateDIBPatternBrushPt", "iiiiiiiiii", 0}, {"CreateRectRgn", "iiii", 0}, {"CreateEllipticRgn", "iiii", 0},
    {"SelectObject", "o", 0}, {"DeleteObject", "o", 0}, {"SetPolyFillMode", "i", 0}, {"SetROP2", "i", 0},
    {"SetBkMode", "i", 0}, {"SetBkColor", "i", 0}, {"SetTextColor", "i", 0}, {"SetArcDirection", "i", 0},
    {"SetMiterLimit", "f", 0}, {"SetMapMode", "i", 0}, {"SetViewportOrgEx", "ii", 0},
    {"SetGraphicsMode", "i", 0}, {"SetWorldTransform", "ffffff", 0}, {"MoveToEx", "ii", 0}, {"LineTo", "ii", 0},
    {"Polyline", "iiii*", 2}, {"PolyBezier", "iiii*", 2}, {"Polygon", "iiii*", 2}, {"Rectangle", "iiii", 0},
    {"RoundRect", "iiiiii", 0}, {"Ellipse", "iiii", 0}, {"Arc", "iiiiiiii", 0}, {"Chord", "iiiiiiii", 0},
    {"Pie", "iiiiiiii", 0}, {"BeginPath", "", 0}, {"EndPath", "", 0}, {"StrokePath", "", 0}, {"FillPath", "", 0},
    {"StrokeAndFillPath", "", 0}, {"IntersectClipRect", "iiii", 0}, {"SelectClipRgn", "o", 0},
    {"SelectClipPath", "i", 0}, {"SaveDC", "", 0}, {"RestoreDC", "i", 0}, {"CreateFont", "iiiiiit", 0},
    {"SetTextAlign", "i", 0}, {"TextOut", "iit", 0}, {"ExtTextOut", "iiit", 0}, {"ExtTextOutDx", "iiiwt", 0},
};

// The arguments with a trailing text's words joined into one.
std::vector<std::string> Arguments(const Call &c, const std::vector<std::string> &given)
{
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
    return i < fixed ? c.args[i] : repeats ? c.args[fixed - 1] : 0;
}

std::vector<POINT> Points(const std::vector<long long> &n, size_t from)
{
    std::vector<POINT> points;
    for (size_t i = from; i + 1 < n.size(); i += 2)
        points.push_back(POINT{(LONG)n[i], (LONG)n[i + 1]});
    return points;
}

} // namespace

DrawObjects::~DrawObjects()
{
    for (HGDIOBJ o : made)
        if (o)
            DeleteObject(o);
}

bool IsDrawCall(const std::string &word)
{
    return FindCall(word) != nullptr;
}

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
    if (args.size() < fixed || (!repeats && args.size() > fixed) ||
        (repeats && c->pairs > 1 && args.size() % (size_t)c->pairs)) {
        error = where + "'" + call.name + "' takes " + (repeats ? "at least " : "") + std::to_string(fixed) +
                " argument(s)" + (repeats && c->pairs > 1 ? " in x y pairs" : "") + ", not " +
                std::to_string(args.size());
        if (n && c->args[n - 1] == 't' && args.size() + 1 == fixed)
            error = where + "'" + call.name + "' needs its text";
        return false;
    }
    std::vector<INT> list;
    for (size_t i = 0; i < args.size(); i++) {
        long long v = 0;
        double f = 0;
        HGDIOBJ o = nullptr;
        char letter = Letter(*c, i);
        bool ok = letter == 'i'   ? Integer(args[i], v)
                  : letter == 'f' ? Real(args[i], f)
                  : letter == 'w' ? IntegerList(args[i], list)
                  : letter == 't' ? true
                                  : Object(args[i], nullptr, o);
        if (!ok) {
            const char *what = letter == 'i'   ? "a number"
                               : letter == 'f' ? "a real number"
                               : letter == 'w' ? "a list of numbers joined by commas"
                                               : "an object";
            error = where + "'" + args[i] + "' is not " + what + " for '" + call.name + "'";
            return false;
        }
    }
    if (call.name == "ExtTextOutDx" && list.size() != plt_FromUtf8(args.back()).size()) {
        error = where + "'ExtTextOutDx' gives " + std::to_string(list.size()) + " advance(s) for a text of " +
                std::to_string(plt_FromUtf8(args.back()).size()) + " character(s)";
        return false;
    }
    return true;
}

bool PlayDrawCall(HDC dc, const DrawCall &call, DrawObjects &objects, std::string &error)
{
    std::string where = "line " + std::to_string(call.line) + ": ";
    const Call *c = FindCall(call.name);
    if (!c) {
        error = where + "unknown call '" + call.name + "'";
        return false;
    }
    const std::vector<std::string> args = Arguments(*c, call.args);
    std::vector<long long> n(args.size(), 0);
    std::vector<double> f(args.size(), 0);
    std::vector<HGDIOBJ> o(args.size(), nullptr);
    std::vector<INT> dx;
    std::u16string text;
    for (size_t i = 0; i < args.size(); i++) {
        char letter = Letter(*c, i);
        bool ok = letter == 'i'   ? Integer(args[i], n[i])
                  : letter == 'f' ? Real(args[i], f[i])
                  : letter == 'w' ? IntegerList(args[i], dx)
                  : letter == 't' ? (text = plt_FromUtf8(args[i]), true)
                                  : Object(args[i], &objects, o[i]);
        if (!ok) {
            error = where + "'" + args[i] + "' names no object the script made";
            return false;
        }
    }
    auto I = [&](size_t i) { return (int)n[i]; };
    HGDIOBJ made = nullptr;
    bool makes = call.name.find("Create") != std::string::npos;
    BOOL ok = FALSE;
    const std::string &name = call.name;
    if (name == "CreatePen") {
        made = CreatePen(I(0), I(1), (COLORREF)n[2]);
    } else if (name == "ExtCreatePen") {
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
        struct {
            BITMAPINFOHEADER h;
            RGBQUAD table[2];
            BYTE rows[8 * 4];
        } dib{};
        dib.h = BITMAPINFOHEADER{sizeof(BITMAPINFOHEADER), 8, -8, 1, 1, BI_RGB, 0, 0, 0, 2, 0};
        for (int i = 0; i < 2; i++)
            dib.table[i] = RGBQUAD{GetBValue(n[(size_t)i]), GetGValue(n[(size_t)i]), GetRValue(n[(size_t)i]), 0};
        for (int r = 0; r < 8; r++)
            dib.rows[r * 4] = (BYTE)n[2 + (size_t)r];
        made = CreateDIBPatternBrushPt(&dib, DIB_RGB_COLORS);
    } else if (name == "CreateRectRgn") {
        made = CreateRectRgn(I(0), I(1), I(2), I(3));
    } else if (name == "CreateEllipticRgn") {
        made = CreateEllipticRgn(I(0), I(1), I(2), I(3));
    } else if (name == "SelectObject") {
        // A context without a font of its own answers the first font's selection
        // with no previous font: only a null answer that sets an error fails.
        SetLastError(ERROR_SUCCESS);
        HGDIOBJ old = SelectObject(dc, o[0]);
        ok = old != HGDI_ERROR && (old != nullptr || GetLastError() == ERROR_SUCCESS);
    } else if (name == "DeleteObject") {
        ok = DeleteObject(o[0]);
        for (HGDIOBJ &m : objects.made)
            if (ok && m == o[0])
                m = nullptr;
    } else if (name == "SetPolyFillMode") {
        ok = SetPolyFillMode(dc, I(0)) != 0;
    } else if (name == "SetROP2") {
        ok = SetROP2(dc, I(0)) != 0;
    } else if (name == "SetBkMode") {
        ok = SetBkMode(dc, I(0)) != 0;
    } else if (name == "SetBkColor") {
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
        ok = IntersectClipRect(dc, I(0), I(1), I(2), I(3)) != ERROR;
    } else if (name == "SelectClipRgn") {
        ok = SelectClipRgn(dc, reinterpret_cast<HRGN>(o[0])) != ERROR;
    } else if (name == "SelectClipPath") {
        ok = SelectClipPath(dc, I(0));
    } else if (name == "SaveDC") {
        ok = SaveDC(dc) != 0;
    } else if (name == "RestoreDC") {
        ok = RestoreDC(dc, I(0));
    } else if (name == "CreateFont") {
        LOGFONTW font{};
        font.lfHeight = I(0);
        font.lfEscapement = font.lfOrientation = I(1);
        font.lfWeight = I(2);
        font.lfItalic = static_cast<BYTE>(n[3] != 0);
        font.lfUnderline = static_cast<BYTE>(n[4] != 0);
        font.lfStrikeOut = static_cast<BYTE>(n[5] != 0);
        font.lfCharSet = DEFAULT_CHARSET;
        lstrcpynW(font.lfFaceName, text.c_str(), LF_FACESIZE);
        made = CreateFontIndirectW(&font);
    } else if (name == "SetTextAlign") {
        ok = SetTextAlign(dc, static_cast<UINT>(n[0])) != GDI_ERROR;
    } else if (name == "TextOut") {
        ok = TextOutW(dc, I(0), I(1), text.c_str(), static_cast<int>(text.size()));
    } else if (name == "ExtTextOut" || name == "ExtTextOutDx") {
        ok = ExtTextOutW(dc, I(0), I(1), static_cast<UINT>(n[2]), nullptr, text.c_str(),
                         static_cast<UINT>(text.size()), dx.empty() ? nullptr : dx.data());
    }
    if (makes) {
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

} // namespace brenna
