// The engine's string objects: a STROBJ of a string's glyph handles and
// positions, enumerated in runs by STROBJ_bEnum, and its builder.
#include "eng_font_internal.h"

#include "plt/fontobj.h"

#include <cmath>

// Lays out a string once into an array of glyph handles and positions, then lends that array to
// the driver in runs. plt_MakeStringObject computes the positions, STROBJ_bEnum moves a cursor in
// the string's data over them, and STROBJ_vEnumStart puts it back. Calls get from the STROBJ to
// that data through fnt_String, which gives null for a null pointer, a wrong mark or absent data.
FntString *fnt_String(STROBJ *str)
{
    auto *s = reinterpret_cast<FntString *>(str);
    return s && s->mark == kFntStrMark && s->data ? s : nullptr;
}

void PltStringObjectFree::operator()(STROBJ *str) const
{
    FntString *s = fnt_String(str);
    if (!s)
        return;
    delete s->data;
    s->mark = 0;
    delete s;
}

VOID APIENTRY STROBJ_vEnumStart(STROBJ *pstro)
{
    if (FntString *s = fnt_String(pstro))
        s->data->next = 0;
}

// The last run comes with FALSE, so *pc has to be read before the result is taken as the end: 5
// glyphs with runGlyphs 2 give 2, 2 and 1 with TRUE, TRUE, FALSE.
BOOL APIENTRY STROBJ_bEnum(STROBJ *pstro, ULONG *pc, PGLYPHPOS *ppgpos)
{
    FntString *s = fnt_String(pstro);
    if (pc)
        *pc = 0;
    if (ppgpos)
        *ppgpos = nullptr;
    // A bad call is told apart from the end of the string, which is FALSE.
    if (!s || !pc || !ppgpos)
        return static_cast<BOOL>(DDI_ERROR);
    FntStrData &d = *s->data;
    size_t total = d.glyphs.size();
    if (d.next >= total)
        return FALSE;
    // A string whose positions GDI gave in pgp goes in one run.
    size_t run = (s->so.pgp || d.runGlyphs == 0) ? total - d.next : std::min<size_t>(d.runGlyphs, total - d.next);
    *pc = static_cast<ULONG>(run);
    *ppgpos = d.glyphs.data() + d.next;
    d.next += run;
    return d.next < total ? TRUE : FALSE;
}

DWORD APIENTRY STROBJ_dwGetCodePage(STROBJ *pstro)
{
    FntString *s = fnt_String(pstro);
    return s ? s->data->codePage : 0;
}

PltStringObject plt_MakeStringObject(const PltTextDesc &desc, FONTOBJ *font)
{
    size_t count = desc.text.size();
    if (!desc.positions.empty() && desc.positions.size() != count)
        return nullptr;
    auto *s = new FntString{};
    s->mark = kFntStrMark;
    s->data = new FntStrData();
    FntStrData &d = *s->data;
    d.text = desc.text;
    d.runGlyphs = desc.runGlyphs;
    d.codePage = desc.codePage;
    d.glyphs.resize(count);
    // The baseline's direction from the font's escapement (device y down).
    double angle = 0;
    if (FntObject *object = fnt_Object(font)) {
        XFORML m{};
        // Device y grows downward, so a baseline that climbs has a negative eM12: eM11 0 and eM12
        // -1 give 90 degrees.
        if (object->xform && XFORMOBJ_iGetXform(object->xform, &m) != DDI_ERROR)
            angle = std::atan2(-static_cast<double>(m.eM12), static_cast<double>(m.eM11));
    }
    double along = 0;
    for (size_t i = 0; i < count; i++) {
        GLYPHPOS &g = d.glyphs[i];
        g.hg = plt_FontGlyph(font, desc.text[i]);
        g.pgdf = nullptr;
        if (!desc.positions.empty()) {
            g.ptl = desc.positions[i];
        } else if (desc.charInc) {
            // With charInc 10 and origin x 100 the third glyph stands at 120, or at 80 under
            // SO_REVERSED.
            LONG step = static_cast<LONG>(i * desc.charInc) * ((desc.accel & SO_REVERSED) ? -1 : 1);
            g.ptl = (desc.accel & SO_VERTICAL) ? POINTL{desc.origin.x, desc.origin.y + step}
                                               : POINTL{desc.origin.x + step, desc.origin.y};
        } else {
            // Only the position is rounded, not the running sum, so rounding errors do not add up
            // along the string.
            g.ptl = POINTL{desc.origin.x + static_cast<LONG>(std::lround(along * std::cos(angle))),
                           desc.origin.y - static_cast<LONG>(std::lround(along * std::sin(angle)))};
            along += plt_FontAdvance(font, g.hg);
        }
    }
    s->so.cGlyphs = static_cast<ULONG>(count);
    s->so.flAccel = desc.accel;
    s->so.ulCharInc = desc.charInc;
    s->so.rclBkGround = desc.background;
    s->so.pgp = desc.positionsGiven ? d.glyphs.data() : nullptr;
    s->so.pwszOrg = d.text.empty() ? nullptr : d.text.data();
    return PltStringObject(&s->so);
}

PltTextObjects plt_MakeTextObjects(const PltFontDesc &font, const PltTextDesc &text)
{
    PltTextObjects out;
    out.font = plt_MakeRealizedFont(font);
    if (!out.font)
        return out;
    out.str = plt_MakeStringObject(text, out.font.get());
    // The caller gets both objects or neither.
    if (!out.str)
        out.font.reset();
    return out;
}
