// Dialog templates as resources hold them, read with every field checked
// against the end of the data.
#include "user_template.h"

#include "plt/desktop.h"

#include <cstring>

namespace {

// Turns the bytes of a dialog template into a UsrTemplate, and writes a PltDialogLayout out as
// such bytes. Reader is a cursor over the data whose position never passes the end;
// user_ReadTemplate draws the header, the optional font and then each control through it in file
// order, and stops with a reason at the first field that does not fit. It reads the classic and
// the extended layout, while plt_WriteDialogTemplate produces the classic one. Both directions
// share user_OrdinalClass for the class numbers. After a refusal the output may be partly filled.
class Reader {
public:
    Reader(const BYTE *data, size_t size) : data_(data), size_(size) {}
    bool Word(WORD *v)
    {
        return Bytes(v, 2);
    }
    bool Dword(DWORD *v)
    {
        return Bytes(v, 4);
    }
    bool Short(short *v)
    {
        return Bytes(v, 2);
    }
    bool Byte(BYTE *v)
    {
        return Bytes(v, 1);
    }
    bool Bytes(void *to, size_t n)
    {
        // Compares with what is left instead of adding n to the position, which could overflow;
        // at_ never exceeds size_, so the subtraction cannot wrap. A failed read leaves the
        // position where it was.
        if (n > size_ - at_)
            return false;
        std::memcpy(to, data_ + at_, n);
        at_ += n;
        return true;
    }
    // A NUL-ended text of 16-bit characters.
    bool Text(std::u16string *out)
    {
        out->clear();
        for (;;) {
            WORD c;
            if (!Word(&c))
                return false;
            if (!c)
                return true;
            out->push_back((char16_t)c);
        }
    }
    // Expects a fresh out, since an empty field leaves it untouched. The words 0xFFFF 0x0080 give
    // ordinal 0x80; the words 'O', 'K', 0 give the text "OK".
    bool SzOrOrd(UsrSzOrOrd *out)
    {
        WORD first;
        if (!Word(&first))
            return false;
        if (first == 0xFFFF) {
            out->isOrdinal = true;
            return Word(&out->ordinal);
        }
        if (first == 0)
            return true;
        // The first word was already consumed as a character, so it starts the text and Text reads
        // the remainder.
        out->text.assign(1, (char16_t)first);
        std::u16string rest;
        if (!Text(&rest))
            return false;
        out->text += rest;
        return true;
    }
    bool AlignDword()
    {
        // Rounds the offset from the start of the data, not the memory address: 26 becomes 28 and
        // 28 stays.
        size_t next = (at_ + 3) & ~(size_t)3;
        if (next > size_)
            return false;
        at_ = next;
        return true;
    }
    size_t At() const
    {
        return at_;
    }

private:
    const BYTE *data_;
    size_t size_;
    size_t at_ = 0;
};

}  // namespace

std::u16string user_OrdinalClass(WORD ordinal)
{
    switch (ordinal) {
    case 0x80: return u"Button";
    case 0x81: return u"Edit";
    case 0x82: return u"Static";
    case 0x83: return u"ListBox";
    case 0x84: return u"ScrollBar";
    case 0x85: return u"ComboBox";
    }
    return u"";
}

bool user_ReadTemplate(const BYTE *data, size_t size, UsrTemplate *out, std::string *why)
{
    *out = UsrTemplate{};
    if (!data) {
        *why = "no template";
        return false;
    }
    Reader r(data, size);
    WORD count = 0;
    WORD version = 0, signature = 0;
    // Peeks at the first two words without moving the reader, because the layout decides the order
    // in which the header is read. Data under 4 bytes counts as classic and then fails in the
    // header.
    if (size >= 4) {
        std::memcpy(&version, data, 2);
        std::memcpy(&signature, data + 2, 2);
    }
    out->extended = version == 1 && signature == 0xFFFF;
    bool ok;
    // The extended header puts the extended style before the style, the classic one after it. Each
    // chain stops at its first failed read.
    if (out->extended)
        ok = r.Word(&version) && r.Word(&signature) && r.Dword(&out->helpId) && r.Dword(&out->exStyle) &&
             r.Dword(&out->style) && r.Word(&count);
    else
        ok = r.Dword(&out->style) && r.Dword(&out->exStyle) && r.Word(&count);
    ok = ok && r.Short(&out->x) && r.Short(&out->y) && r.Short(&out->cx) && r.Short(&out->cy);
    if (!ok) {
        *why = "the template's header is cut off";
        return false;
    }
    UsrSzOrOrd title;
    if (!r.SzOrOrd(&out->menu) || !r.SzOrOrd(&out->cls) || !r.SzOrOrd(&title)) {
        *why = "the template's menu, class or title runs past the data";
        return false;
    }
    // Only a text title is kept; an ordinal is read past and leaves the title empty.
    out->title = title.text;
    // The font fields are present only with this style bit, so reading them without it would take
    // the first control's bytes for a font.
    if (out->style & DS_SETFONT) {
        out->hasFont = true;
        bool font = r.Word(&out->pointSize);
        if (out->extended)
            font = font && r.Word(&out->weight) && r.Byte(&out->italic) && r.Byte(&out->charset);
        if (!font || !r.Text(&out->face)) {
            *why = "the template's font runs past the data";
            return false;
        }
    }
    for (WORD i = 0; i < count; ++i) {
        UsrTemplateItem item;
        WORD id16 = 0;
        // Each control starts on a 4-byte boundary. Aligning before a control, not after it, means
        // the last one needs no padding behind it.
        if (!r.AlignDword()) {
            *why = "control " + std::to_string(i + 1) + " of " + std::to_string(count) + " lies past the data";
            return false;
        }
        if (out->extended)
            ok = r.Dword(&item.helpId) && r.Dword(&item.exStyle) && r.Dword(&item.style);
        else
            ok = r.Dword(&item.style) && r.Dword(&item.exStyle);
        ok = ok && r.Short(&item.x) && r.Short(&item.y) && r.Short(&item.cx) && r.Short(&item.cy);
        if (out->extended)
            ok = ok && r.Dword(&item.id);
        else if ((ok = ok && r.Word(&id16)))
            item.id = id16;
        if (!ok) {
            *why = "control " + std::to_string(i + 1) + " of " + std::to_string(count) + " lies past the data";
            return false;
        }
        if (!r.SzOrOrd(&item.cls) || !r.SzOrOrd(&item.title)) {
            *why = "the class or text of control " + std::to_string(i + 1) + " runs past the data";
            return false;
        }
        // An ordinal must be one that user_OrdinalClass knows; a class given as text only has to
        // be non-empty and is not looked up here.
        if (item.cls.isOrdinal ? user_OrdinalClass(item.cls.ordinal).empty() : item.cls.text.empty()) {
            *why = "control " + std::to_string(i + 1) + " has no known class";
            return false;
        }
        WORD extra = 0;
        if (!r.Word(&extra)) {
            *why = "the creation data of control " + std::to_string(i + 1) + " runs past the data";
            return false;
        }
        if (extra) {
            // The classic layout counts the size word in; the extended one
            // counts only the bytes that follow it.
            size_t follow = out->extended ? extra : (extra >= 2 ? extra - 2u : 0);
            if (!out->extended && extra < 2) {
                *why = "the creation data of control " + std::to_string(i + 1) + " has a bad size";
                return false;
            }
            // The size word is stored unchanged in front of the bytes, so its meaning still
            // depends on the layout. It has 16 bits, which keeps this buffer below 64 KB plus 2
            // even if the read then fails.
            item.creation.resize(follow + 2);
            std::memcpy(item.creation.data(), &extra, 2);
            if (!r.Bytes(item.creation.data() + 2, follow)) {
                *why = "the creation data of control " + std::to_string(i + 1) + " runs past the data";
                return false;
            }
        }
        // Reached only after every field was read, so items holds complete controls.
        out->items.push_back(item);
    }
    return true;
}

namespace {

// Writes the low byte first: 0x1234 becomes 34 12. PutDword follows the same order with its two
// words.
void PutWord(std::vector<BYTE> &out, WORD v)
{
    out.push_back((BYTE)(v & 0xFF));
    out.push_back((BYTE)(v >> 8));
}

void PutDword(std::vector<BYTE> &out, DWORD v)
{
    PutWord(out, (WORD)(v & 0xFFFF));
    PutWord(out, (WORD)(v >> 16));
}

void PutText(std::vector<BYTE> &out, const std::u16string &text)
{
    for (char16_t c : text)
        PutWord(out, (WORD)c);
    PutWord(out, 0);
}

// Reverse of user_OrdinalClass, ignoring the case of A to Z: "BUTTON" gives 0x80. Returns 0 for
// any other class, which the writer then stores as text. The equal sizes checked first keep
// known[i] in range.
WORD OrdinalOf(const std::u16string &cls)
{
    for (WORD o = 0x80; o <= 0x85; ++o)
        if (user_OrdinalClass(o).size() == cls.size()) {
            std::u16string known = user_OrdinalClass(o);
            bool same = true;
            for (size_t i = 0; i < cls.size(); ++i) {
                char16_t a = cls[i], b = known[i];
                a = (a >= u'A' && a <= u'Z') ? (char16_t)(a + 32) : a;
                b = (b >= u'A' && b <= u'Z') ? (char16_t)(b + 32) : b;
                same = same && a == b;
            }
            if (same)
                return o;
        }
    return 0;
}

}  // namespace

std::vector<BYTE> plt_WriteDialogTemplate(const PltDialogLayout &layout)
{
    std::vector<BYTE> out;
    // A point size switches DS_SETFONT on. The font block below tests the resulting style, so the
    // flag and the fields agree even when the caller set the flag with a size of 0.
    DWORD style = layout.style | (layout.pointSize ? DS_SETFONT : 0);
    PutDword(out, style);
    PutDword(out, layout.exStyle);
    PutWord(out, (WORD)layout.controls.size());
    PutWord(out, (WORD)layout.x);
    PutWord(out, (WORD)layout.y);
    PutWord(out, (WORD)layout.cx);
    PutWord(out, (WORD)layout.cy);
    PutWord(out, 0);  // no menu
    PutWord(out, 0);  // the dialog class
    PutText(out, layout.caption);
    if (style & DS_SETFONT) {
        PutWord(out, layout.pointSize);
        PutText(out, layout.face);
    }
    for (const PltDialogControl &c : layout.controls) {
        // Matches the reader's AlignDword: out starts at offset 0, so its size is the offset that
        // has to be a multiple of 4.
        while (out.size() % 4)
            out.push_back(0);
        PutDword(out, c.style);
        PutDword(out, c.exStyle);
        PutWord(out, (WORD)c.x);
        PutWord(out, (WORD)c.y);
        PutWord(out, (WORD)c.cx);
        PutWord(out, (WORD)c.cy);
        PutWord(out, c.id);
        if (WORD ordinal = OrdinalOf(c.cls)) {
            PutWord(out, 0xFFFF);
            PutWord(out, ordinal);
        } else
            PutText(out, c.cls);
        // A non-zero textId takes the place of the text, which is then not written.
        if (c.textId) {
            PutWord(out, 0xFFFF);
            PutWord(out, c.textId);
        } else
            PutText(out, c.text);
        PutWord(out, 0);  // no creation data
    }
    return out;
}
