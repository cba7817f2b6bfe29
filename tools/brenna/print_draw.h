// The drawing calls of "brenna print"'s script: one GDI call a line with its
// arguments, played on the page's device context as an application makes them.
#pragma once

#include <windows.h>

#include <set>
#include <string>
#include <vector>

// The help text of the drawing calls, a part of "brenna print --help".
#define BRENNA_DRAW_CALLS_HELP                                                                                         \
    "  drawing calls (on the page they follow; arguments are numbers, Windows constant names joined\n"                 \
    "  with '|', stock objects by name, and $N for the N-th object the script made):\n"                                \
    "    CreatePen STYLE WIDTH COLOUR, ExtCreatePen STYLE WIDTH BRUSHSTYLE COLOUR HATCH [LENGTH...],\n"                \
    "    CreateSolidBrush COLOUR, CreateHatchBrush HATCH COLOUR, CreatePatternBrush ROW0..ROW7 (8 x 8, one\n"          \
    "    bit), CreateDIBPatternBrushPt COLOUR0 COLOUR1 ROW0..ROW7, CreateRectRgn L T R B,\n"                           \
    "    CreateEllipticRgn L T R B, SelectObject OBJECT, DeleteObject OBJECT, SetPolyFillMode MODE,\n"                 \
    "    SetROP2 ROP2, SetBkMode MODE, SetBkColor COLOUR, SetTextColor COLOUR, SetArcDirection DIR,\n"                 \
    "    SetMiterLimit LIMIT, SetMapMode MM_TEXT, SetViewportOrgEx X Y, SetGraphicsMode MODE,\n"                       \
    "    SetWorldTransform M11 M12 M21 M22 DX DY, MoveToEx X Y, LineTo X Y, Polyline X Y X Y...,\n"                    \
    "    PolyBezier X Y..., Polygon X Y..., Rectangle L T R B, RoundRect L T R B W H, Ellipse L T R B,\n"              \
    "    Arc|Chord|Pie L T R B XS YS XE YE, BeginPath, EndPath, StrokePath, FillPath, StrokeAndFillPath,\n"            \
    "    IntersectClipRect L T R B, SelectClipRgn OBJECT|0, SelectClipPath MODE, SaveDC, RestoreDC N\n"                \
    "  pictures (PICTURE is a PNG or JPEG file, or a built-in picture of the sample document: :photo\n"                \
    "  24 bits, :indexed 8 bits with 16 colours, :mask one bit; ROP is a raster operation such as\n"                   \
    "  SRCCOPY, SRCAND, NOTSRCCOPY, PATINVERT, DSTINVERT, BLACKNESS, or a number such as 0xB8074A):\n"                 \
    "    StretchDIBits XD YD WD HD XS YS WS HS PICTURE ROP (the picture as a top-down DIB, YS from\n"                  \
    "    its top), SetDIBitsToDevice XD YD W H XS YS PICTURE, ImageEscape X Y W H PICTURE [DEGREES]\n"                 \
    "    (the file itself through the application image escape, turned by 0, 90, 180 or 270),\n"                       \
    "    CreateCompatibleDC (a memory device context), LoadImage PICTURE (a bitmap of it: one bit for a\n"             \
    "    one-bit picture, else 24 bits), CreateBitmap W H BITS HEX (rows top first, each padded to two\n"              \
    "    bytes), SelectObject DC OBJECT (into a memory device context), DeleteDC DC,\n"                                \
    "    BitBlt X Y W H DC|0 XS YS ROP, StretchBlt XD YD WD HD DC XS YS WS HS ROP, PatBlt X Y W H ROP,\n"              \
    "    MaskBlt X Y W H DC XS YS MASK XM YM ROP4 (MASK a one-bit bitmap; ROP4 the ROP where the mask is\n"            \
    "    1 with that where it is 0 in its high byte, as MAKEROP4 makes it: 0xAACC0020 copies where 1),\n"              \
    "    SetStretchBltMode MODE (BLACKONWHITE, COLORONCOLOR, HALFTONE, ...), SetBrushOrgEx X Y\n"                      \
    "  text (a text runs to the end of its line):\n"                                                                   \
    "    CreateFont HEIGHT ESCAPEMENT WEIGHT ITALIC UNDERLINE STRIKEOUT FACE (a LOGFONT: HEIGHT in\n"                  \
    "    pixels, negative for the character height; ESCAPEMENT in tenths of a degree; WEIGHT FW_NORMAL,\n"             \
    "    FW_BOLD, ...), SetTextAlign MODE, TextOut X Y TEXT, ExtTextOut X Y OPTIONS TEXT,\n"                           \
    "    ExtTextOutDx X Y OPTIONS DX,DX,... TEXT (one advance a character of TEXT)\n"

namespace brenna {

// One drawing call of a script: its name, its arguments and its line.
struct DrawCall {
    std::string name;
    std::vector<std::string> args;
    int line = 0;
};

// Whether word names a drawing call.
bool IsDrawCall(const std::string &word);
// Checks a call's arguments; false with "line N: ..." for a call that cannot be read.
bool CheckDrawCall(const DrawCall &call, std::string &error);

// The objects a script made, by number ($1, $2, ... in the order made).
struct DrawObjects {
    std::vector<HGDIOBJ> made;
    std::set<HGDIOBJ> dcs;  // those of made that are memory device contexts
    ~DrawObjects();
};

struct ScriptImage;

// A call's arguments as its player reads them: each argument's number (n) or
// real (f), an object argument as $N's N (a stock object as -1 - its index,
// none as 0), the hex bytes, the advances and the text of the calls that take
// them, and the picture (decoded once, kept for the process).
struct DrawArguments {
    std::vector<long long> n;
    std::vector<double> f;
    std::vector<long long> objects;
    std::vector<BYTE> hex;
    std::vector<INT> dx;
    std::u16string text;
    const ScriptImage *picture = nullptr;
};
// Reads a call's arguments; false with "line N: ..." for one that cannot be read.
bool ReadDrawArguments(const DrawCall &call, DrawArguments &arguments, std::string &error);

// Plays a call on the device context; false with "line N: NAME (error E)".
bool PlayDrawCall(HDC dc, const DrawCall &call, DrawObjects &objects, std::string &error);

// The lines of the sample document's page of shapes.
const char *SampleShapesPage();
// The lines of the sample document's page of pictures.
const char *SampleImagesPage();
// The script of the sample's pages of lines, curves and fills, and of its
// landscape page (a reset to landscape before it); print_sample.cpp.
const char *SampleDrawingPages();
// The script of the sample's page of text in the DejaVu faces; print_sample.cpp.
const char *SampleTextPage();
const char *SampleLandscapePage();
// The whole sample document's script: its drawn pages, three blank pages and
// its landscape page; print_sample.cpp.
std::string SampleDocumentScript();

} // namespace brenna
