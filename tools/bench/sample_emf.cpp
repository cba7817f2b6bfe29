// The sample document's pages as enhanced metafiles: each call of the
// sample's script becomes the record (or the records) a metafile device
// context writes for it, in the printer's device units. The page's origin is
// moved by the printable area's offset, so that the metafile's frame is the
// whole paper as Ghostscript renders it. Memory device contexts and their
// bitmaps make no records: a blit from one carries the bitmap's bits, a
// one-bit bitmap in the text and background colours it is drawn in.
#include "sample_emf.h"

#include "print_draw.h"
#include "print_image.h"

#include "plt/emf.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace {

static_assert(sizeof(LOGFONTW) == 92, "the font record holds a LOGFONTW as the format lays it out");

// One record's bytes, its size put in when it is done.
class Record {
public:
    explicit Record(DWORD type) : bytes_(8, '\0')
    {
        At(0, type);
    }
    template <typename T> void Put(const T &value)
    {
        Bytes(&value, sizeof value);
    }
    void Bytes(const void *data, size_t size)
    {
        bytes_.append(static_cast<const char *>(data), size);
    }
    void Pad()
    {
        bytes_.resize((bytes_.size() + 3) / 4 * 4, '\0');
    }
    DWORD Size() const
    {
        return static_cast<DWORD>(bytes_.size());
    }
    // Puts a DWORD at an offset already written (an offset or count known later).
    void At(size_t offset, DWORD value)
    {
        std::memcpy(&bytes_[offset], &value, sizeof value);
    }
    const std::string &Done()
    {
        Pad();
        At(4, Size());
        return bytes_;
    }

private:
    std::string bytes_;  // a string's appends, which GCC 12 does not misread as overflows
};

// A device-independent bitmap as a record carries it: the header with its
// colour table, and the rows bottom row first.
struct Dib {
    std::vector<BYTE> info;
    std::vector<BYTE> bits;
};

// A script picture as a bottom-up DIB; colours, when given, replace a one-bit
// picture's table (a one-bit bitmap takes the colours it is drawn in).
Dib DibOf(const brenna::ScriptImage &image, const COLORREF *colours = nullptr)
{
    Dib dib{image.info, {}};
    BITMAPINFOHEADER h = image.Header();
    LONG rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    size_t stride = (static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    if (h.biHeight < 0) {
        for (LONG y = rows - 1; y >= 0; --y)
            dib.bits.insert(dib.bits.end(), image.bits.begin() + static_cast<std::ptrdiff_t>(stride * y),
                            image.bits.begin() + static_cast<std::ptrdiff_t>(stride * (y + 1)));
        h.biHeight = rows;
    } else {
        dib.bits = image.bits;
    }
    std::memcpy(dib.info.data(), &h, sizeof h);
    if (colours && h.biBitCount == 1 && dib.info.size() >= sizeof h + 2 * sizeof(RGBQUAD))
        for (int i = 0; i < 2; ++i) {
            RGBQUAD q{GetBValue(colours[i]), GetGValue(colours[i]), GetRValue(colours[i]), 0};
            std::memcpy(dib.info.data() + sizeof h + i * sizeof q, &q, sizeof q);
        }
    return dib;
}

// An 8 x 8 one-bit DIB of a pattern brush: rows top row first, bit 7 the left dot.
Dib PatternDib(const long long *rows, COLORREF zero, COLORREF one)
{
    Dib dib;
    BITMAPINFOHEADER h{sizeof(BITMAPINFOHEADER), 8, 8, 1, 1, BI_RGB, 32, 0, 0, 2, 0};
    dib.info.resize(sizeof h + 2 * sizeof(RGBQUAD));
    std::memcpy(dib.info.data(), &h, sizeof h);
    RGBQUAD table[2] = {{GetBValue(zero), GetGValue(zero), GetRValue(zero), 0},
                        {GetBValue(one), GetGValue(one), GetRValue(one), 0}};
    std::memcpy(dib.info.data() + sizeof h, table, sizeof table);
    dib.bits.assign(32, 0);
    for (int r = 0; r < 8; ++r)
        dib.bits[static_cast<size_t>(7 - r) * 4] = static_cast<BYTE>(rows[r]);
    return dib;
}

const XFORM kIdentity{1, 0, 0, 1, 0, 0};

// One page's metafile as it is written.
class Metafile {
public:
    Metafile(SIZE paper, POINT offset, int dpi) : paper_(paper)
    {
        frame_ = {0, 0, MulDiv(paper.cx, 2540, dpi), MulDiv(paper.cy, 2540, dpi)};
        // The script's origin is the printable area's corner.
        Record r(EMR_SETVIEWPORTORGEX);
        r.Put(offset);
        Add(r);
    }

    void Add(Record &r)
    {
        body_ += r.Done();
        ++records_;
    }
    void Handle(long long index)
    {
        handles_ = std::max(handles_, static_cast<DWORD>(index) + 1);
    }
    RECTL Bounds() const
    {
        return {0, 0, paper_.cx - 1, paper_.cy - 1};
    }
    // A record of one DWORD argument after its type.
    void One(DWORD type, DWORD value)
    {
        Record r(type);
        r.Put(value);
        Add(r);
    }
    // A record of its type alone.
    void Bare(DWORD type)
    {
        Record r(type);
        Add(r);
    }

    std::string Bytes()
    {
        Record eof(EMR_EOF);
        eof.Put(DWORD{0});
        eof.Put(DWORD{16});
        eof.Put(DWORD{20});
        Add(eof);
        ENHMETAHEADER h{};
        h.iType = EMR_HEADER;
        h.nSize = sizeof h;
        h.rclBounds = Bounds();
        h.rclFrame = frame_;
        h.dSignature = ENHMETA_SIGNATURE;
        h.nVersion = 0x10000;
        h.nBytes = static_cast<DWORD>(sizeof h + body_.size());
        h.nRecords = records_ + 1;
        h.nHandles = static_cast<WORD>(handles_);
        h.szlDevice = {paper_.cx, paper_.cy};
        h.szlMillimeters = {frame_.right / 100, frame_.bottom / 100};
        h.szlMicrometers = {frame_.right * 10, frame_.bottom * 10};
        std::string bytes(reinterpret_cast<const char *>(&h), sizeof h);
        return bytes + body_;
    }

private:
    SIZE paper_;
    RECTL frame_{};
    std::string body_;
    DWORD records_ = 0;
    DWORD handles_ = 1;  // the metafile's own entry
};

// What the script made, by its $N.
struct Made {
    enum Kind { Gdi, Font, MemoryDc, Bitmap } kind = Gdi;
    HFONT font = nullptr;                        // Font: the same font on the printer, for its advances
    const brenna::ScriptImage *image = nullptr;  // Bitmap: the picture it holds
    long long selected = 0;                      // MemoryDc: the $N of the bitmap in it
};

// The state the writer follows to write what playback will need.
struct Page {
    Metafile emf;
    std::map<long long, Made> made;
    COLORREF text = 0, back = 0xFFFFFF;
    DWORD graphicsMode = GM_COMPATIBLE;
    long long font = 0;  // $N of the font selected (0: the device's)
};

// A record's bitmap part: the header and bits placed after what is written,
// their offsets and sizes put at the four DWORDs from at (offBmi, cbBmi, offBits, cbBits).
void PutDib(Record &r, size_t at, const Dib &dib)
{
    r.Pad();
    r.At(at, r.Size());
    r.At(at + 4, static_cast<DWORD>(dib.info.size()));
    r.Bytes(dib.info.data(), dib.info.size());
    r.Pad();
    r.At(at + 8, r.Size());
    r.At(at + 12, static_cast<DWORD>(dib.bits.size()));
    r.Bytes(dib.bits.data(), dib.bits.size());
}

// A record of points: the bounds, the count and the points.
void PutPoints(Page &p, DWORD type, const std::vector<long long> &n)
{
    Record r(type);
    r.Put(p.emf.Bounds());
    r.Put(static_cast<DWORD>(n.size() / 2));
    for (size_t i = 0; i + 1 < n.size(); i += 2)
        r.Put(POINTL{static_cast<LONG>(n[i]), static_cast<LONG>(n[i + 1])});
    p.emf.Add(r);
}

// The bitmap of the memory device context $N, or null.
const brenna::ScriptImage *SelectedImage(const Page &p, long long dc)
{
    auto d = p.made.find(dc);
    if (d == p.made.end() || d->second.kind != Made::MemoryDc)
        return nullptr;
    auto b = p.made.find(d->second.selected);
    return b == p.made.end() ? nullptr : b->second.image;
}

// A blit record (EMR_BITBLT, EMR_STRETCHBLT or EMR_MASKBLT) up to its source's
// bitmap part; false when the source context holds no bitmap.
bool PutBlit(Page &p, DWORD type, const std::vector<long long> &n, const std::vector<long long> &objects,
             std::string &error)
{
    const bool stretch = type == EMR_STRETCHBLT, mask = type == EMR_MASKBLT;
    // The arguments: dest x y w h, the source dc and its x y, then [w h] (stretch) or [mask x y] (mask), and the ROP.
    const brenna::ScriptImage *source = SelectedImage(p, objects[4]);
    if (!source) {
        error = "a blit from a context that holds no picture";
        return false;
    }
    Record r(type);
    r.Put(p.emf.Bounds());
    for (size_t i = 0; i < 4; ++i)
        r.Put(static_cast<LONG>(n[i]));
    r.Put(static_cast<DWORD>(n.back()));
    r.Put(static_cast<LONG>(n[5]));
    r.Put(static_cast<LONG>(n[6]));
    r.Put(kIdentity);
    r.Put(p.back);
    r.Put(static_cast<DWORD>(DIB_RGB_COLORS));
    size_t dibAt = r.Size();
    for (int i = 0; i < 4; ++i)
        r.Put(DWORD{0});
    size_t maskAt = 0;
    if (stretch) {
        r.Put(static_cast<LONG>(n[7]));
        r.Put(static_cast<LONG>(n[8]));
    } else if (mask) {
        r.Put(static_cast<LONG>(n[8]));
        r.Put(static_cast<LONG>(n[9]));
        r.Put(static_cast<DWORD>(DIB_RGB_COLORS));
        maskAt = r.Size();
        for (int i = 0; i < 4; ++i)
            r.Put(DWORD{0});
    }
    const COLORREF colours[2] = {p.text, p.back};
    PutDib(r, dibAt, DibOf(*source, colours));
    if (mask) {
        auto m = p.made.find(objects[7]);
        if (m == p.made.end() || !m->second.image) {
            error = "a mask that is no picture";
            return false;
        }
        const COLORREF mono[2] = {0, 0xFFFFFF};
        PutDib(r, maskAt, DibOf(*m->second.image, mono));
    }
    p.emf.Add(r);
    return true;
}

// The advances of a text in the selected font as the printer sets it.
std::vector<INT> Advances(HDC dc, const Page &p, const std::u16string &text, SIZE &extent)
{
    auto f = p.made.find(p.font);
    HGDIOBJ old = f != p.made.end() && f->second.font ? SelectObject(dc, f->second.font) : nullptr;
    // Each advance is the growth of the text's extent by its character, so that they add up to the line's width.
    std::vector<INT> dx(text.size(), 0);
    extent = {};
    for (size_t i = 0; i < text.size(); ++i) {
        SIZE upTo{};
        GetTextExtentPoint32W(dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(i + 1), &upTo);
        dx[i] = upTo.cx - extent.cx;
        extent = upTo;
    }
    if (old)
        SelectObject(dc, old);
    return dx;
}

// EMR_EXTTEXTOUTW: x y, the options, the text and its advances (the printer's when not given).
void PutText(HDC dc, Page &p, long long x, long long y, UINT options, const std::u16string &text, std::vector<INT> dx)
{
    SIZE extent{};
    std::vector<INT> measured = Advances(dc, p, text, extent);
    if (dx.empty())
        dx = measured;
    RECTL box{};
    if (options & ETO_OPAQUE) {
        // The box behind the line: the text's cell from its baseline.
        auto f = p.made.find(p.font);
        HGDIOBJ old = f != p.made.end() && f->second.font ? SelectObject(dc, f->second.font) : nullptr;
        TEXTMETRICW tm{};
        GetTextMetricsW(dc, &tm);
        if (old)
            SelectObject(dc, old);
        box = {static_cast<LONG>(x), static_cast<LONG>(y) - tm.tmAscent, static_cast<LONG>(x) + extent.cx,
               static_cast<LONG>(y) + tm.tmDescent};
    }
    Record r(EMR_EXTTEXTOUTW);
    r.Put(p.emf.Bounds());
    r.Put(p.graphicsMode);
    r.Put(FLOAT{0});
    r.Put(FLOAT{0});
    r.Put(POINTL{static_cast<LONG>(x), static_cast<LONG>(y)});
    r.Put(static_cast<DWORD>(text.size()));
    size_t stringAt = r.Size();
    r.Put(DWORD{0});
    r.Put(static_cast<DWORD>(options));
    r.Put(box);
    size_t dxAt = r.Size();
    r.Put(DWORD{0});
    r.At(stringAt, r.Size());
    r.Bytes(text.data(), text.size() * sizeof(char16_t));
    r.Pad();
    r.At(dxAt, r.Size());
    r.Bytes(dx.data(), dx.size() * sizeof(INT));
    p.emf.Add(r);
}

// Writes one call's records; false with the reason for a call not taken.
bool PutCall(HDC dc, Page &p, const brenna::DrawCall &call, std::string &error)
{
    brenna::DrawArguments a;
    if (!brenna::ReadDrawArguments(call, a, error))
        return false;
    const std::string &name = call.name;
    const std::vector<long long> &n = a.n;
    const long long next = static_cast<long long>(p.made.size()) + 1;  // the $N a making call makes
    auto object = [](long long k) {
        return k < 0 ? static_cast<DWORD>(0x80000000u | static_cast<DWORD>(-1 - k)) : static_cast<DWORD>(k);
    };
    auto rect = [&](DWORD type, size_t extra) {
        Record r(type);
        for (size_t i = 0; i < 4 + extra; ++i)
            r.Put(static_cast<LONG>(n[i]));
        p.emf.Add(r);
    };
    static const std::map<std::string, DWORD> kSetters = {
        {"SetPolyFillMode", EMR_SETPOLYFILLMODE},
        {"SetROP2", EMR_SETROP2},
        {"SetBkMode", EMR_SETBKMODE},
        {"SetBkColor", EMR_SETBKCOLOR},
        {"SetTextColor", EMR_SETTEXTCOLOR},
        {"SetArcDirection", EMR_SETARCDIRECTION},
        {"SetMapMode", EMR_SETMAPMODE},
        {"SetStretchBltMode", EMR_SETSTRETCHBLTMODE},
        {"SetTextAlign", EMR_SETTEXTALIGN},
        {"SelectClipPath", EMR_SELECTCLIPPATH},
        {"RestoreDC", EMR_RESTOREDC},
    };
    static const std::map<std::string, DWORD> kBare = {
        {"BeginPath", EMR_BEGINPATH}, {"EndPath", EMR_ENDPATH}, {"SaveDC", EMR_SAVEDC}};
    static const std::map<std::string, DWORD> kBounded = {
        {"StrokePath", EMR_STROKEPATH}, {"FillPath", EMR_FILLPATH}, {"StrokeAndFillPath", EMR_STROKEANDFILLPATH}};
    static const std::map<std::string, DWORD> kPoints = {
        {"Polyline", EMR_POLYLINE}, {"PolyBezier", EMR_POLYBEZIER}, {"Polygon", EMR_POLYGON}};
    if (auto s = kSetters.find(name); s != kSetters.end()) {
        p.emf.One(s->second, static_cast<DWORD>(n[0]));
        if (name == "SetTextColor")
            p.text = static_cast<COLORREF>(n[0]);
        if (name == "SetBkColor")
            p.back = static_cast<COLORREF>(n[0]);
    } else if (auto b = kBare.find(name); b != kBare.end()) {
        p.emf.Bare(b->second);
    } else if (auto d = kBounded.find(name); d != kBounded.end()) {
        Record r(d->second);
        r.Put(p.emf.Bounds());
        p.emf.Add(r);
    } else if (auto t = kPoints.find(name); t != kPoints.end()) {
        PutPoints(p, t->second, n);
    } else if (name == "CreatePen") {
        Record r(EMR_CREATEPEN);
        r.Put(static_cast<DWORD>(next));
        r.Put(static_cast<DWORD>(n[0]));
        r.Put(POINTL{static_cast<LONG>(n[1]), 0});
        r.Put(static_cast<COLORREF>(n[2]));
        p.emf.Add(r);
    } else if (name == "ExtCreatePen") {
        Record r(EMR_EXTCREATEPEN);
        r.Put(static_cast<DWORD>(next));
        for (int i = 0; i < 4; ++i)
            r.Put(DWORD{0});  // no brush bitmap
        r.Put(static_cast<DWORD>(n[0]));
        r.Put(static_cast<DWORD>(n[1]));
        r.Put(static_cast<DWORD>(n[2]));
        r.Put(static_cast<COLORREF>(n[3]));
        r.Put(static_cast<DWORD>(n[4]));
        r.Put(static_cast<DWORD>(n.size() - 5));
        for (size_t i = 5; i < n.size(); ++i)
            r.Put(static_cast<DWORD>(n[i]));
        p.emf.Add(r);
    } else if (name == "CreateSolidBrush" || name == "CreateHatchBrush") {
        Record r(EMR_CREATEBRUSHINDIRECT);
        r.Put(static_cast<DWORD>(next));
        bool hatch = name == "CreateHatchBrush";
        r.Put(static_cast<DWORD>(hatch ? BS_HATCHED : BS_SOLID));
        r.Put(static_cast<COLORREF>(hatch ? n[1] : n[0]));
        r.Put(static_cast<DWORD>(hatch ? n[0] : 0));
        p.emf.Add(r);
    } else if (name == "CreatePatternBrush" || name == "CreateDIBPatternBrushPt") {
        // A one-bit pattern: its zeros in the text colour and its ones in the background's, or the DIB's two colours.
        bool mono = name == "CreatePatternBrush";
        Dib bits = mono ? PatternDib(&n[0], p.text, p.back)
                        : PatternDib(&n[2], static_cast<COLORREF>(n[0]), static_cast<COLORREF>(n[1]));
        Record r(mono ? EMR_CREATEMONOBRUSH : EMR_CREATEDIBPATTERNBRUSHPT);
        r.Put(static_cast<DWORD>(next));
        r.Put(static_cast<DWORD>(DIB_RGB_COLORS));
        size_t at = r.Size();
        for (int i = 0; i < 4; ++i)
            r.Put(DWORD{0});
        PutDib(r, at, bits);
        p.emf.Add(r);
    } else if (name == "CreateFont") {
        LOGFONTW font{};
        font.lfHeight = static_cast<LONG>(n[0]);
        font.lfEscapement = font.lfOrientation = static_cast<LONG>(n[1]);
        font.lfWeight = static_cast<LONG>(n[2]);
        font.lfItalic = static_cast<BYTE>(n[3] != 0);
        font.lfUnderline = static_cast<BYTE>(n[4] != 0);
        font.lfStrikeOut = static_cast<BYTE>(n[5] != 0);
        font.lfCharSet = DEFAULT_CHARSET;
        lstrcpynW(font.lfFaceName, reinterpret_cast<LPCWSTR>(a.text.c_str()), LF_FACESIZE);
        Record r(EMR_EXTCREATEFONTINDIRECTW);
        r.Put(static_cast<DWORD>(next));
        r.Put(font);
        p.emf.Add(r);
        p.made[next] = Made{Made::Font, CreateFontIndirectW(&font), nullptr, 0};
        p.emf.Handle(next);
        return true;
    } else if (name == "SelectObject" && a.objects.size() == 2) {
        p.made[a.objects[0]].selected = a.objects[1];
    } else if (name == "SelectObject" || name == "DeleteObject") {
        long long k = a.objects[0];
        p.emf.One(name == "SelectObject" ? EMR_SELECTOBJECT : EMR_DELETEOBJECT, object(k));
        auto m = p.made.find(k);
        if (name == "SelectObject" && m != p.made.end() && m->second.kind == Made::Font)
            p.font = k;
    } else if (name == "SetGraphicsMode") {
        p.graphicsMode = static_cast<DWORD>(n[0]);  // no record: the transform records say it
    } else if (name == "SetWorldTransform") {
        Record r(EMR_SETWORLDTRANSFORM);
        r.Put(XFORM{static_cast<FLOAT>(a.f[0]), static_cast<FLOAT>(a.f[1]), static_cast<FLOAT>(a.f[2]),
                    static_cast<FLOAT>(a.f[3]), static_cast<FLOAT>(a.f[4]), static_cast<FLOAT>(a.f[5])});
        p.emf.Add(r);
    } else if (name == "MoveToEx" || name == "LineTo" || name == "SetBrushOrgEx") {
        Record r(name == "MoveToEx" ? EMR_MOVETOEX : name == "LineTo" ? EMR_LINETO : EMR_SETBRUSHORGEX);
        r.Put(POINTL{static_cast<LONG>(n[0]), static_cast<LONG>(n[1])});
        p.emf.Add(r);
    } else if (name == "Rectangle" || name == "Ellipse") {
        rect(name == "Rectangle" ? EMR_RECTANGLE : EMR_ELLIPSE, 0);
    } else if (name == "RoundRect") {
        rect(EMR_ROUNDRECT, 2);
    } else if (name == "Arc" || name == "Chord" || name == "Pie") {
        rect(name == "Arc" ? EMR_ARC : name == "Chord" ? EMR_CHORD : EMR_PIE, 4);
    } else if (name == "IntersectClipRect") {
        rect(EMR_INTERSECTCLIPRECT, 0);
    } else if (name == "StretchDIBits") {
        Dib dib = DibOf(*a.picture);
        Record r(EMR_STRETCHDIBITS);
        r.Put(p.emf.Bounds());
        r.Put(static_cast<LONG>(n[0]));
        r.Put(static_cast<LONG>(n[1]));
        // The script's source y is from the picture's top; the bottom-up DIB's is from its bottom.
        const BITMAPINFOHEADER &h = a.picture->Header();
        LONG rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        r.Put(static_cast<LONG>(n[4]));
        r.Put(static_cast<LONG>(rows - n[5] - n[7]));
        r.Put(static_cast<LONG>(n[6]));
        r.Put(static_cast<LONG>(n[7]));
        size_t at = r.Size();
        for (int i = 0; i < 4; ++i)
            r.Put(DWORD{0});
        r.Put(static_cast<DWORD>(DIB_RGB_COLORS));
        r.Put(static_cast<DWORD>(n[9]));
        r.Put(static_cast<LONG>(n[2]));
        r.Put(static_cast<LONG>(n[3]));
        PutDib(r, at, dib);
        p.emf.Add(r);
    } else if (name == "SetDIBitsToDevice") {
        Dib dib = DibOf(*a.picture);
        const BITMAPINFOHEADER &h = a.picture->Header();
        LONG rows = h.biHeight < 0 ? -h.biHeight : h.biHeight;
        Record r(EMR_SETDIBITSTODEVICE);
        r.Put(p.emf.Bounds());
        r.Put(static_cast<LONG>(n[0]));
        r.Put(static_cast<LONG>(n[1]));
        r.Put(static_cast<LONG>(n[4]));
        r.Put(static_cast<LONG>(rows - n[5] - n[3]));
        r.Put(static_cast<LONG>(n[2]));
        r.Put(static_cast<LONG>(n[3]));
        size_t at = r.Size();
        for (int i = 0; i < 4; ++i)
            r.Put(DWORD{0});
        r.Put(static_cast<DWORD>(DIB_RGB_COLORS));
        r.Put(DWORD{0});
        r.Put(static_cast<DWORD>(rows));
        PutDib(r, at, dib);
        p.emf.Add(r);
    } else if (name == "CreateCompatibleDC") {
        p.made[next] = Made{Made::MemoryDc, nullptr, nullptr, 0};
        return true;
    } else if (name == "LoadImage") {
        p.made[next] = Made{Made::Bitmap, nullptr, a.picture, 0};
        return true;
    } else if (name == "DeleteDC") {
        // A memory device context makes no record.
    } else if (name == "BitBlt" || name == "StretchBlt" || name == "MaskBlt") {
        if (!PutBlit(p,
                     name == "BitBlt"       ? EMR_BITBLT
                     : name == "StretchBlt" ? EMR_STRETCHBLT
                                            : EMR_MASKBLT,
                     n, a.objects, error)) {
            error = "line " + std::to_string(call.line) + ": " + name + ": " + error;
            return false;
        }
    } else if (name == "PatBlt") {
        // A blit without a source: its bitmap part empty.
        Record r(EMR_BITBLT);
        r.Put(p.emf.Bounds());
        for (size_t i = 0; i < 4; ++i)
            r.Put(static_cast<LONG>(n[i]));
        r.Put(static_cast<DWORD>(n[4]));
        r.Put(POINTL{0, 0});
        r.Put(kIdentity);
        r.Put(DWORD{0});
        for (int i = 0; i < 5; ++i)
            r.Put(DWORD{0});
        p.emf.Add(r);
    } else if (name == "TextOut") {
        PutText(dc, p, n[0], n[1], 0, a.text, {});
    } else if (name == "ExtTextOut" || name == "ExtTextOutDx") {
        PutText(dc, p, n[0], n[1], static_cast<UINT>(n[2]), a.text, a.dx);
    } else {
        error = "line " + std::to_string(call.line) + ": the metafile writer does not take '" + name + "'";
        return false;
    }
    static const std::set<std::string> kMakes = {"CreatePen",        "ExtCreatePen",       "CreateSolidBrush",
                                                 "CreateHatchBrush", "CreatePatternBrush", "CreateDIBPatternBrushPt"};
    if (kMakes.count(name)) {
        p.made[next] = Made{};
        p.emf.Handle(next);
    }
    return true;
}

}  // namespace

bool WriteSampleMetafiles(HDC dc, const std::string &folder, std::vector<std::string> &files, std::string &error)
{
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    const SIZE portrait{GetDeviceCaps(dc, PHYSICALWIDTH), GetDeviceCaps(dc, PHYSICALHEIGHT)};
    const POINT offset{GetDeviceCaps(dc, PHYSICALOFFSETX), GetDeviceCaps(dc, PHYSICALOFFSETY)};
    std::vector<std::vector<brenna::DrawCall>> pages;
    std::vector<bool> landscape;
    bool turned = false;
    std::istringstream in(brenna::SampleDocumentScript());
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string word;
        if (!(words >> word) || word[0] == '#')
            continue;
        if (word == "page") {
            pages.emplace_back();
            landscape.push_back(turned);
        } else if (word == "reset") {
            // The sample's one reset turns the paper to landscape.
            turned = true;
        } else if (brenna::IsDrawCall(word) && !pages.empty()) {
            brenna::DrawCall call{word, {}, number};
            for (std::string arg; words >> arg && arg[0] != '#';)
                call.args.push_back(arg);
            pages.back().push_back(call);
        } else {
            error = "line " + std::to_string(number) + " of the sample's script: '" + word + "' is not written";
            return false;
        }
    }
    for (size_t i = 0; i < pages.size(); ++i) {
        SIZE paper = landscape[i] ? SIZE{portrait.cy, portrait.cx} : portrait;
        POINT origin = landscape[i] ? POINT{offset.y, offset.x} : offset;
        Page page{Metafile(paper, origin, dpi), {}, 0, 0xFFFFFF, GM_COMPATIBLE, 0};
        bool ok = true;
        for (const brenna::DrawCall &call : pages[i])
            if (!(ok = PutCall(dc, page, call, error)))
                break;
        for (auto &m : page.made)
            if (m.second.font)
                DeleteObject(m.second.font);
        if (!ok)
            return false;
        std::string bytes = page.emf.Bytes();
        std::string path = folder + "/sample-" + std::to_string(i + 1) + ".emf";
        std::ofstream out(path, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (!out) {
            error = "cannot write " + path;
            return false;
        }
        files.push_back(path);
    }
    return true;
}
