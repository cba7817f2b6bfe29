// Dump and check of model files through the core's reader. The dump turns the
// header and every record, parsed as the driver parses them, into one tree of
// values and prints it as text or JSON, so that both forms say the same.
#include "mdc.h"
#include "mbd_font.h"

#include <windows.h>

#include "plt/text.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <utility>

namespace fs = std::filesystem;

namespace {

// ---- a small tree of values ----

struct Jv {
    // The kind says which one of the members below holds the value; the others keep their
    // defaults. A new kind needs a case in Json and in Inline, which switch on it.
    enum Kind { NUL, INT, FLT, STR, ARR, OBJ } kind = NUL;
    long long i = 0;
    double f = 0;
    std::string s;
    std::vector<Jv> arr;
    // Members are kept as a list, not a map, so both printed forms show them in the order they
    // were added. Nothing stops a key from being added twice.
    std::vector<std::pair<std::string, Jv>> obj;

    Jv() = default;
    // The conversion is implicit, so Add and Push take integers directly. A double passed the same
    // way would be cut to a whole number without an error, which is why fractions go through
    // Float.
    Jv(long long v) : kind(INT), i(v) {}
    static Jv Float(double v) { Jv j; j.kind = FLT; j.f = v; return j; }
    static Jv Str(const std::string &v) { Jv j; j.kind = STR; j.s = v; return j; }
    static Jv Arr() { Jv j; j.kind = ARR; return j; }
    static Jv Obj() { Jv j; j.kind = OBJ; return j; }
    // The reference points into the obj vector, so it is good only until the next Add to the same
    // object, which may move the elements.
    Jv &Add(const std::string &key, Jv v)
    {
        obj.emplace_back(key, std::move(v));
        return obj.back().second;
    }
    void Push(Jv v) { arr.push_back(std::move(v)); }
};

// A device font's metrics block by field, as the source's readable form names them.
Jv FontMetricsFields(const MbdFontMetrics &m)
{
    // Every value is copied into the tree, so the result does not depend on m after the call.
    Jv f = Jv::Obj();
    f.Add("version", (long long)m.version);
    f.Add("vertRes", (long long)m.vertRes);
    f.Add("horzRes", (long long)m.horzRes);
    f.Add("ascent", (long long)m.ascent);
    f.Add("internalLeading", (long long)m.internalLeading);
    f.Add("externalLeading", (long long)m.externalLeading);
    f.Add("italic", (long long)m.italic);
    f.Add("underline", (long long)m.underline);
    f.Add("strikeOut", (long long)m.strikeOut);
    f.Add("weight", (long long)m.weight);
    f.Add("charset", (long long)m.charset);
    f.Add("pitchAndFamily", (long long)m.pitchAndFamily);
    f.Add("averageWidth", (long long)m.averageWidth);
    f.Add("maxWidth", (long long)m.maxWidth);
    f.Add("firstChar", (long long)m.firstChar);
    f.Add("lastChar", (long long)m.lastChar);
    f.Add("defaultChar", (long long)m.defaultChar);
    f.Add("breakChar", (long long)m.breakChar);
    f.Add("face", Jv::Str(m.face));
    f.Add("family", Jv::Str(m.family));
    Jv e = Jv::Obj();
    // The names and the values are matched by index alone, so both arrays must keep the same order
    // and hold at least 26 entries.
    for (size_t i = 0; i < 26; i++)
        e.Add(mbd_ExtendedMetricNames[i], (long long)m.extended[i]);
    f.Add("extended", e);
    Jv w = Jv::Arr();
    for (WORD v : m.widths)
        w.Push((long long)v);
    f.Add("widths", w);
    Jv k = Jv::Arr();
    // A kerning pair becomes a list of three numbers, first, second and amount, so it stays short
    // when many are printed.
    for (const MbdKernPair &p : m.kernPairs) {
        Jv pair = Jv::Arr();
        pair.Push((long long)p.first);
        pair.Push((long long)p.second);
        pair.Push((long long)p.amount);
        k.Push(pair);
    }
    f.Add("kernPairs", k);
    f.Add("fontId", Jv::Str(m.fontId));
    Jv ranges = Jv::Arr();
    for (const MbdFontMetrics::Range &r : m.ranges) {
        Jv one = Jv::Arr();
        one.Push((long long)r.first);
        one.Push((long long)r.last);
        one.Push((long long)r.width);
        ranges.Push(one);
    }
    f.Add("ranges", ranges);
    Jv tables = Jv::Arr();
    // A range table carries one width list per range, so it is an object with named members,
    // unlike the plain ranges above that share a single width and fit in three numbers.
    for (const MbdFontMetrics::RangeTable &t : m.rangeTables) {
        Jv one = Jv::Obj();
        one.Add("first", (long long)t.first);
        one.Add("last", (long long)t.last);
        Jv widths = Jv::Arr();
        for (WORD v : t.widths)
            widths.Push((long long)v);
        one.Add("widths", widths);
        tables.Push(one);
    }
    f.Add("rangeTables", tables);
    Jv codes = Jv::Arr();
    for (const auto &p : m.codeWidths) {
        Jv one = Jv::Arr();
        one.Push((long long)p.first);
        one.Push((long long)p.second);
        codes.Push(one);
    }
    f.Add("codeWidths", codes);
    return f;
}

// A null pointer becomes a NUL value and an empty text stays a string, so the output can tell them
// apart: null or - for the first, "" for the second.
Jv Wide(const WCHAR *text)
{
    return text ? Jv::Str(plt_ToUtf8(text)) : Jv();
}


// Bytes as two-digit lower-case hex with a space between them: 0x01 0xAB gives "01 ab". With n of
// 0 the result is empty and p is not read. The buffer fits the longest piece exactly, a space, two
// digits and the terminator.
std::string HexText(const BYTE *p, size_t n)
{
    std::string out;
    char b[4];
    for (size_t i = 0; i < n; ++i) {
        std::snprintf(b, sizeof b, i ? " %02x" : "%02x", p[i]);
        out += b;
    }
    return out;
}

std::string Quote(const std::string &s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char b[8];
                std::snprintf(b, sizeof b, "\\u%04x", c);
                out += b;
            } else {
                out += (char)c;
            }
        }
    }
    return out + "\"";
}

// Expects INT or FLT; for other kinds it would print the unused f.
std::string Number(const Jv &v)
{
    if (v.kind == Jv::INT)
        return std::to_string(v.i);
    char b[32];
    // Nine significant digits are enough to tell any two 32-bit floats apart, so 0.1f prints as
    // 0.100000001 and reads back as the same float.
    std::snprintf(b, sizeof b, "%.9g", v.f);
    return b;
}

// Appends v to out and calls itself for nested values. The caller has already written the indent
// of the first line, so depth only sets the indent of the lines that follow: at depth 1, members
// get four spaces and the closing bracket two.
void Json(const Jv &v, std::string &out, int depth)
{
    std::string pad(2 * (depth + 1), ' '), end(2 * depth, ' ');
    switch (v.kind) {
    case Jv::NUL: out += "null"; break;
    case Jv::INT:
    case Jv::FLT: out += Number(v); break;
    case Jv::STR: out += Quote(v.s); break;
    case Jv::ARR: {
        // A list of scalars goes on one line, as in [1, 2, 3]. A single list or object inside it
        // puts each element on its own line. An empty list counts as flat and prints as [].
        bool flat = true;
        for (const Jv &e : v.arr)
            flat = flat && e.kind != Jv::ARR && e.kind != Jv::OBJ;
        out += "[";
        for (size_t k = 0; k < v.arr.size(); ++k) {
            out += k ? "," : "";
            out += flat ? (k ? " " : "") : "\n" + pad;
            Json(v.arr[k], out, depth + 1);
        }
        out += (!flat && !v.arr.empty()) ? "\n" + end + "]" : "]";
        break;
    }
    case Jv::OBJ:
        out += "{";
        for (size_t k = 0; k < v.obj.size(); ++k) {
            out += (k ? ",\n" : "\n") + pad + Quote(v.obj[k].first) + ": ";
            Json(v.obj[k].second, out, depth + 1);
        }
        out += v.obj.empty() ? "}" : "\n" + end + "}";
        break;
    }
}

// Compact one-line text of a value: scalars, [a, b], {key: value, ...}.
std::string Inline(const Jv &v)
{
    // Strings are quoted but keys are not, and a missing value is a dash, so this form is for
    // reading and is not valid JSON. A pair prints as [100, 200], an object as {x: 1, y: 2}.
    switch (v.kind) {
    case Jv::NUL: return "-";
    case Jv::INT:
    case Jv::FLT: return Number(v);
    case Jv::STR: return Quote(v.s);
    case Jv::ARR: {
        std::string out = "[";
        for (size_t k = 0; k < v.arr.size(); ++k)
            out += (k ? ", " : "") + Inline(v.arr[k]);
        return out + "]";
    }
    case Jv::OBJ: {
        std::string out = "{";
        for (size_t k = 0; k < v.obj.size(); ++k)
            out += (k ? ", " : "") + v.obj[k].first + ": " + Inline(v.obj[k].second);
        return out + "}";
    }
    }
    // Not reached for the kinds listed in the enum; it gives the function a value on every path.
    return "";
}

// Members of an object, one a line; a list of objects gets a line per element.
void TextMembers(const Jv &v, std::string &out, const std::string &pad)
{
    for (const auto &m : v.obj) {
        const Jv &x = m.second;
        // The first element decides for the whole list, so the elements of a list must all be of
        // one sort. An empty list fails the test and prints as [] on the line of its name.
        bool objects = x.kind == Jv::ARR && !x.arr.empty() && x.arr[0].kind == Jv::OBJ;
        if (objects) {
            out += pad + m.first + ":\n";
            for (const Jv &e : x.arr)
                out += pad + "  - " + Inline(e) + "\n";
        } else if (x.kind == Jv::INT && m.first == "dataVersion") {
            char b[16];
            std::snprintf(b, sizeof b, "0x%llX", (unsigned long long)x.i);
            out += pad + m.first + ": " + b + "\n";
        } else {
            out += pad + m.first + ": " + Inline(x) + "\n";
        }
    }
}

// ---- names ----

// Record types in the order of the type directory.
const WORD kDirectoryOrder[DDD_DIRECTORY_TYPES] = {3, 4, 5, 6, 17, 7, 8, 9, 10, 11, 12,
                                                   13, 14, 15, 16, 18, 19, 20, 21, 22, 23};

const char *TypeName(WORD type)
{
    // The grouping of types must match the one in RecordFields, which picks the struct for the
    // cast: types 3 and 4, for example, share one layout and so one name.
    switch (type) {
    case 3: case 4: return "FeatureRecord";
    case 5: case 6: return "SourceRecord";
    case 7: case 8: return "ConstraintRuleRecord";
    case 9: return "IllustrationRecord";
    case 10: return "PaperRecord";
    case 11: return "FontRecord";
    case 12: return "ImageRecord";
    case 13: case 14: return "OptionRecord";
    case 15: return "HeaderLineRecord";
    case 16: return "GatedDataRecord";
    case 17: return "SizeRecord";
    case 18: return "IconRecord";
    case 19: return "ValueNameRecord";
    case 20: return "ValueArrayRecord";
    case 21: return "PresetRecord";
    case 22: return "QueryRuleRecord";
    case 23: return "SourceRuleRecord";
    }
    return "record";
}

// ---- values ----

// A stored value of a type read from bytes that hold at least its size; raw
// bytes when they are fewer or the type is one the reader keeps as bytes.
Jv Scalar(WORD type, const BYTE *p, size_t n)
{
    // No data is shown as a missing value, apart from the hex text that data of an odd size gets.
    if (!p)
        return Jv();
    // Each case below tests the size before it copies. Bytes past the needed size are ignored;
    // with too few, the case breaks out to the hex text at the end.
    auto fits = [&](size_t need) { return n >= need; };
    switch (type) {
    // These types are signed 32-bit values: ff ff ff ff gives -1 here and 4294967295 for type 5.
    // The bytes are copied with memcpy because p may point at any offset in a block, where a
    // direct read through a wider pointer could be misaligned.
    case 1:
    case 4:
    case 10:
        if (fits(4)) {
            int32_t v;
            std::memcpy(&v, p, 4);
            return Jv((long long)v);
        }
        break;
    case 5:
        if (fits(4)) {
            uint32_t v;
            std::memcpy(&v, p, 4);
            return Jv((long long)v);
        }
        break;
    // The 16-bit types differ only in sign: the bytes fe ff give -2 for type 2 and 65534 for type
    // 3.
    case 2:
        if (fits(2)) {
            int16_t v;
            std::memcpy(&v, p, 2);
            return Jv((long long)v);
        }
        break;
    case 3:
    case DDD_V_ARRAY:
        if (fits(2)) {
            uint16_t v;
            std::memcpy(&v, p, 2);
            return Jv((long long)v);
        }
        break;
    // The float is widened to double without loss, and Number later prints enough digits for the
    // original 32 bits.
    case 7:
        if (fits(4)) {
            float v;
            std::memcpy(&v, p, 4);
            return Jv::Float(v);
        }
        break;
    case 8:
        if (fits(1))
            return Jv((long long)p[0]);
        break;
    }
    // Reached by types without a case and by values too short for their type: a type 4 value with
    // only the bytes 01 00 prints as "01 00".
    return Jv::Str(HexText(p, n));
}

// A string is read as wide text up to its terminator, so its stored length is printed but not used
// to bound it. For the other types the length is the number of bytes that Scalar may read.
Jv Typed(const TypedValue &v)
{
    Jv j = Jv::Obj();
    j.Add("type", (long long)v.type);
    j.Add("length", (long long)v.length);
    if (!v.value)
        j.Add("value", Jv());
    else if (v.type == DDD_V_STRING)
        j.Add("value", Wide((const WCHAR *)v.value));
    else
        j.Add("value", Scalar(v.type, (const BYTE *)v.value, v.length));
    return j;
}

// A value held in an 8-byte slot (list elements and preset values).
Jv Slot(WORD type, WORD length, const RecordValueSlot &slot, DWORD owned)
{
    Jv j = Jv::Obj();
    j.Add("type", (long long)type);
    j.Add("length", (long long)length);
    // The slot holds either a pointer or the value itself. The pointer is followed only for a
    // string with owned set; in other cases the slot's own bytes are read, since taking them for
    // an address would read from an arbitrary place.
    if (type == DDD_V_STRING && owned)
        j.Add("value", Wide((const WCHAR *)slot.pointer));
    else if (length == 0)
        j.Add("value", Jv());
    else
        j.Add("value", Scalar(type, slot.bytes, length < DDD_VALUE_SLOT ? length : DDD_VALUE_SLOT));
    j.Add("owned", (long long)owned);
    return j;
}

Jv Pair(const SizePair &p)
{
    Jv j = Jv::Arr();
    j.Push((long long)p.cx);
    j.Push((long long)p.cy);
    return j;
}

Jv Words(const WordList &l)
{
    Jv j = Jv::Arr();
    for (WORD k = 0; k < l.count; ++k)
        j.Push((long long)l.items[k].value);
    return j;
}

// Shared by Conditions, Chained and the subject of a constraint rule, so a condition has the same
// members in the same order wherever it is printed.
Jv Condition(WORD tag, BYTE op, WORD itemId, const TypedValue &value)
{
    Jv j = Jv::Obj();
    j.Add("tag", (long long)tag);
    j.Add("operator", (long long)op);
    j.Add("itemId", (long long)itemId);
    j.Add("value", Typed(value));
    return j;
}

Jv Conditions(const ConditionList &l)
{
    Jv j = Jv::Arr();
    for (WORD k = 0; k < l.count; ++k)
        j.Push(Condition(l.items[k].tag, l.items[k].op, l.items[k].itemId, l.items[k].value));
    return j;
}

Jv Chained(const ChainedList &l)
{
    Jv j = Jv::Arr();
    for (WORD k = 0; k < l.count; ++k) {
        const ChainedCondition &c = l.items[k];
        // A chained condition is a plain one with the combinator added as its last member.
        Jv e = Condition(c.tag, c.op, c.itemId, c.value);
        e.Add("combinator", (long long)c.combinator);
        j.Push(e);
    }
    return j;
}

Jv Strings(const StringList &l)
{
    Jv j = Jv::Arr();
    for (WORD k = 0; k < l.count; ++k)
        j.Push(Wide(l.items[k].text));
    return j;
}

Jv Values(const ValueList &l)
{
    Jv j = Jv::Arr();
    for (WORD k = 0; k < l.count; ++k)
        j.Push(Slot(l.items[k].type, l.items[k].length, l.items[k].slot, l.items[k].owned));
    return j;
}

// The fields of one parsed record, with the names its layout gives them.
Jv RecordFields(WORD type, void *record)
{
    // The type alone picks the struct for the cast, so it must be the type the record was loaded
    // as; nothing here can check it. Texts and numbers are copied into the tree, so the caller may
    // free the record afterwards. A type without a case gives an object with no members.
    Jv j = Jv::Obj();
    switch (type) {
    case 3:
    case 4: {
        const FeatureRecord *r = (const FeatureRecord *)record;
        j.Add("name", Wide(r->name));
        j.Add("controlKind", (long long)r->controlKind);
        j.Add("defaultOption", (long long)r->defaultOption);
        j.Add("sizeRecordId", (long long)r->sizeRecordId);
        j.Add("optionIds", Words(r->optionIds));
        j.Add("ruleList7", Words(r->ruleList7));
        j.Add("ruleList8", Words(r->ruleList8));
        j.Add("iconId", (long long)r->iconId);
        j.Add("secondName", Wide(r->secondName));
        break;
    }
    case 5:
    case 6: {
        const SourceRecord *r = (const SourceRecord *)record;
        j.Add("name", Wide(r->name));
        j.Add("sizeRecordId", (long long)r->sizeRecordId);
        j.Add("minCustomSize", Pair(r->minCustomSize));
        j.Add("maxCustomSize", Pair(r->maxCustomSize));
        j.Add("trayCode", (long long)r->trayCode);
        j.Add("paperIds", Words(r->paperIds));
        j.Add("paperModes", Words(r->paperModes));
        j.Add("backSideAllowed", (long long)r->backSideAllowed);
        j.Add("secondName", Wide(r->secondName));
        break;
    }
    case 7:
    case 8: {
        const ConstraintRuleRecord *r = (const ConstraintRuleRecord *)record;
        j.Add("subject", Condition(r->subject.tag, r->subject.op, r->subject.itemId, r->subject.value));
        j.Add("flags", (long long)r->flags);
        j.Add("text", Wide(r->text));
        j.Add("conditions", Chained(r->conditions));
        j.Add("actions", Conditions(r->actions));
        break;
    }
    case 9: {
        const IllustrationRecord *r = (const IllustrationRecord *)record;
        j.Add("conditions", Chained(r->conditions));
        Jv p = Jv::Obj();
        p.Add("x", (long long)r->placement.x);
        p.Add("y", (long long)r->placement.y);
        p.Add("imageId", (long long)r->placement.imageId);
        j.Add("placement", p);
        break;
    }
    case 10: {
        const PaperRecord *r = (const PaperRecord *)record;
        j.Add("name", Wide(r->name));
        j.Add("paperByte", (long long)r->paperByte);
        Jv ids = Jv::Arr();
        for (WORD id : r->sizeRecordIds)
            ids.Push((long long)id);
        j.Add("sizeRecordIds", ids);
        j.Add("size", Pair(r->size));
        j.Add("maxSize", Pair(r->maxSize));
        j.Add("minPrintable", Pair(r->minPrintable));
        j.Add("maxPrintable", Pair(r->maxPrintable));
        j.Add("marginLeftTop", Pair(r->marginLeftTop));
        j.Add("marginRightBottom", Pair(r->marginRightBottom));
        j.Add("libraryPaperCode", (long long)r->libraryPaperCode);
        j.Add("paperWord", (long long)r->paperWord);
        j.Add("duplexSizeMode", (long long)r->duplexSizeMode);
        j.Add("duplexMinSize", Pair(r->duplexMinSize));
        j.Add("duplexMaxSize", Pair(r->duplexMaxSize));
        j.Add("flags", (long long)r->flags);
        break;
    }
    case 11: {
        const FontRecord *r = (const FontRecord *)record;
        j.Add("name", Wide(r->name));
        j.Add("familyName", Wide(r->familyName));
        j.Add("faceNames", Strings(r->faceNames));
        j.Add("otherNames", Strings(r->otherNames));
        j.Add("metricsSize", (long long)r->metricsSize);
        // The metrics are given as raw hex and, when mbd_ReadFontMetrics accepts the block, also
        // by field. A block it refuses has no metricsFields member but can still be seen in hex.
        j.Add("metrics", r->metrics ? Jv::Str(HexText(r->metrics, r->metricsSize)) : Jv());
        MbdFontMetrics m;
        if (r->metrics && mbd_ReadFontMetrics(r->metrics, r->metricsSize, m))
            j.Add("metricsFields", FontMetricsFields(m));
        j.Add("flags", (long long)r->flags);
        j.Add("values", Values(r->values));
        break;
    }
    case 12: {
        const ImageRecord *r = (const ImageRecord *)record;
        j.Add("kind", (long long)r->kind);
        j.Add("aux1", (long long)r->aux1);
        j.Add("aux2", (long long)r->aux2);
        // Only the size of the picture data is shown, not the bytes; icons below are treated the
        // same way.
        j.Add("bitsSize", (long long)r->bitsSize);
        break;
    }
    case 13:
    case 14: {
        const OptionRecord *r = (const OptionRecord *)record;
        j.Add("name", Wide(r->name));
        j.Add("linkType", (long long)r->linkType);
        j.Add("linkId", (long long)r->linkId);
        j.Add("sizeRecordId", (long long)r->sizeRecordId);
        j.Add("ruleList7", Words(r->ruleList7));
        j.Add("ruleList8", Words(r->ruleList8));
        j.Add("value", Typed(r->value));
        j.Add("iconId", (long long)r->iconId);
        break;
    }
    case 15: {
        const HeaderLineRecord *r = (const HeaderLineRecord *)record;
        j.Add("valueItem", (long long)r->valueItem);
        j.Add("tests", Chained(r->tests));
        j.Add("text", Wide(r->text));
        j.Add("attributeText", Wide(r->attributeText));
        j.Add("flags", (long long)r->flags);
        break;
    }
    case 16: {
        const GatedDataRecord *r = (const GatedDataRecord *)record;
        j.Add("conditions", Chained(r->conditions));
        j.Add("byteA", (long long)r->byteA);
        j.Add("byteB", (long long)r->byteB);
        j.Add("data", r->data.data ? Jv::Str(HexText(r->data.data, r->data.length)) : Jv());
        break;
    }
    case 17: {
        const SizeRecord *r = (const SizeRecord *)record;
        j.Add("first", Pair(r->first));
        j.Add("second", Pair(r->second));
        break;
    }
    case 18: {
        const IconRecord *r = (const IconRecord *)record;
        j.Add("pictureSize", (long long)r->picture.length);
        break;
    }
    case 19: {
        const ValueNameRecord *r = (const ValueNameRecord *)record;
        j.Add("name", Wide(r->name));
        j.Add("flag", (long long)r->flag);
        j.Add("secondName", Wide(r->secondName));
        break;
    }
    case 20: {
        const ValueArrayRecord *r = (const ValueArrayRecord *)record;
        j.Add("key", (long long)r->key);
        j.Add("elementType", (long long)r->elementType);
        j.Add("elementSize", (long long)r->elementSize);
        j.Add("count", (long long)r->count);
        Jv e = Jv::Arr();
        // Elements lie one after another, elementSize bytes apart: with a size of 2, element 3 is
        // read at offset 6. The cast to size_t keeps the product from being computed as an int,
        // which two large 16-bit numbers could overflow. A null elements pointer gives an empty
        // list.
        for (WORD k = 0; r->elements && k < r->count; ++k)
            e.Push(Scalar(r->elementType, r->elements + (size_t)k * r->elementSize, r->elementSize));
        j.Add("elements", e);
        break;
    }
    case 21: {
        const PresetRecord *r = (const PresetRecord *)record;
        j.Add("name", Wide(r->name));
        Jv vs = Jv::Arr();
        for (WORD k = 0; k < r->valueCount; ++k) {
            const PresetValue &v = r->values[k];
            Jv e = Jv::Obj();
            e.Add("itemId", (long long)v.itemId);
            // The slot's members are copied in after itemId instead of being nested under a key,
            // so each preset value is one flat object and takes one line in the text form.
            Jv s = Slot(v.type, v.length, v.slot, v.owned);
            for (auto &m : s.obj)
                e.Add(m.first, m.second);
            vs.Push(e);
        }
        j.Add("values", vs);
        break;
    }
    case 22: {
        const QueryRuleRecord *r = (const QueryRuleRecord *)record;
        j.Add("group", (long long)r->group);
        j.Add("key", (long long)r->key);
        j.Add("valueType", (long long)r->valueType);
        j.Add("valueLength", (long long)r->valueLength);
        j.Add("kind", (long long)r->kind);
        j.Add("flags", (long long)r->flags);
        j.Add("extra", (long long)r->extra);
        j.Add("attributeNames", Strings(r->attributeNames));
        j.Add("values", Values(r->values));
        break;
    }
    case 23: {
        const SourceRuleRecord *r = (const SourceRuleRecord *)record;
        j.Add("conditions", Chained(r->conditions));
        Jv m = Jv::Arr();
        for (WORD k = 0; k < r->mappings.count; ++k) {
            // A mapping has no named parts in the output: it is a list in the order first, second,
            // third.
            Jv t = Jv::Arr();
            t.Push((long long)r->mappings.items[k].first);
            t.Push((long long)r->mappings.items[k].second);
            t.Push((long long)r->mappings.items[k].third);
            m.Push(t);
        }
        j.Add("mappings", m);
        break;
    }
    }
    return j;
}

// ---- header ----

// Reads header field key of a file into a value; status of the first failed read.
WORD ReadField(ModelFile *file, DWORD key, Jv &out)
{
    // The reads below take no offset, so they depend on ddd_FindHeaderField having moved the file
    // to the start of the field. Another read or seek in between would make them take the wrong
    // bytes.
    const HeaderFieldRow *row = ddd_FindHeaderField(file, key);
    if (!row)
        return DDD_BAD;
    // A count of 0 in the row means the file itself stores the number of elements in a word before
    // them.
    WORD count = row->count;
    if (count == 0 && ddd_ReadWord(file, &count) != DDD_OK)
        return DDD_BAD;
    Jv list = Jv::Arr();
    for (WORD e = 0; e < count; ++e) {
        // A size of 0 in the row marks text elements, each with its own length word in front.
        if (row->size == 0) {
            WORD length = 0;
            if (ddd_ReadWord(file, &length) != DDD_OK)
                return DDD_BAD;
            // A zero length means no text follows, so a missing value is put in the list to keep
            // the later elements at their positions.
            if (length == 0) {
                list.Push(Jv());
                continue;
            }
            WCHAR *text = nullptr;
            WORD status = ddd_ReadString(file, &text, &length);
            if (status != DDD_OK)
                return status;
            // Wide makes its own UTF-8 copy, so the text from ddd_ReadString can be freed at once.
            list.Push(Wide(text));
            GlobalFree(text);
        } else {
            // The buffer limits row->size to 4. It starts as zeros, so shorter fields are filled
            // up with zero high bytes, and the bytes are joined lowest first: a two-byte field 34
            // 12 gives 0x1234, which prints as 4660. Values are unsigned.
            BYTE b[4] = {0, 0, 0, 0};
            if (ddd_Read(file, b, row->size) != DDD_OK)
                return DDD_BAD;
            list.Push(Jv((long long)((DWORD)b[0] | (DWORD)b[1] << 8 | (DWORD)b[2] << 16 | (DWORD)b[3] << 24)));
        }
    }
    // A field whose count is stored in the file stays a list even with one element, so its shape
    // does not change from file to file. A field with a fixed count is given as its first value
    // without a list around it.
    if (row->count == 0)
        out = list;
    else
        out = list.arr.empty() ? Jv() : list.arr[0];
    return DDD_OK;
}

WORD HeaderOf(ModelFile *file, Jv &out)
{
    // On failure the function returns before it touches out.
    ModelHeader *h = nullptr;
    WORD status = ddd_ReadHeaderRecord(file, &h);
    if (status != DDD_OK)
        return status;
    out = Jv::Obj();
    out.Add("fileName", Wide(h->fileName));
    // The version text is taken from the raw bytes of the file, not from the parsed header.
    // strnlen stops at the width of the field, so a text that fills it without a terminator does
    // not run on into the next one.
    out.Add("versionText", Jv::Str(std::string((const char *)file->data + DDD_OFS_VERSION_TEXT,
                                               strnlen((const char *)file->data + DDD_OFS_VERSION_TEXT,
                                                       DDD_VERSION_TEXT_BYTES))));
    out.Add("formatVersion", Jv::Str(std::to_string(h->versionMajor) + "." + std::to_string(h->versionMinor) + "." +
                                     std::to_string(h->versionBuild)));
    out.Add("dataVersion", (long long)h->dataVersion);
    out.Add("modelName", Wide(h->modelName));
    out.Add("linkedFileName", Wide(h->linkedFileName));
    out.Add("length", (long long)file->length);
    // The tree holds copies by now, so the parsed header can be released.
    ddd_FreeRecord((void **)&h, DDD_T_HEADER);
    return DDD_OK;
}

// Number of records in a type's table of one file; 0 when it cannot be read.
WORD TableCount(ModelFile *file, WORD type)
{
    WORD count = 0;
    // The count is the first word of the type's table, so the seek has to come before the read.
    // Both move the file's read position.
    if (ddd_SeekTypeTable(file, type) != DDD_OK || ddd_ReadWord(file, &count) != DDD_OK)
        return 0;
    return count;
}

// The host file in dir whose name matches name without regard to case.
std::string FindBeside(const std::string &mainPath, const std::string &name)
{
    fs::path dir = fs::path(mainPath).parent_path();
    // A bare file name has no parent path, and the search then runs in the current directory.
    if (dir.empty())
        dir = ".";
    std::error_code ec;
    std::string exact = (dir / name).string();
    // The exact spelling is tried first, so it wins when the directory holds several names that
    // differ only in case.
    if (fs::exists(exact, ec))
        return exact;
    // With the error code given, a directory that cannot be opened yields an empty range and the
    // search just ends.
    for (const auto &e : fs::directory_iterator(dir, ec)) {
        std::string n = e.path().filename().string();
        // Equal lengths are required first, because the comparison covers only n.size() characters
        // and would otherwise accept a longer name that merely starts the same.
        if (n.size() == name.size() && strncasecmp(n.c_str(), name.c_str(), n.size()) == 0)
            return e.path().string();
    }
    // With no match the exact path is returned anyway, so that the caller's read fails and its
    // message names the file that was looked for.
    return exact;
}

} // namespace

// Names of header fields 1..39 (index = key), as the dump prints and the source names them.
const char *const mdc_FieldNames[40] = {
    "fieldBytes",          "printerImageId",     "headerTemplateSize", "words3",
    "maxCopies",           "colourClass",        "jobStartValue",      "colourCapable",
    "unused8",             "unused9",            "graphicsWord",       "unused11",
    "standardEquipment",   "colourProfile",      "bytes14",            "unused15",
    "printRate",           "modelString0",       "modelString1",       "modelString2",
    "modelString3",        "modelString4",       "modelString5",       "jobControlKind",
    "faxEntryFactorA",     "faxEntryFactorB",    "capabilities",       "faxCoverFonts",
    "faxCoverFiles",       "documentFile",       "machineRegistryBase", "uiString31",
    "uiString32",          "userRegistryBase",   "uiWords34",          "resourceModules",
    "modelStrings6to13",   "deviceSelect",       "uiString38",         "capabilitiesHigh",
};

// Opens the main file and, if its header names one, the linked file beside it. On DDD_OK the
// caller owns the open files and must pass them to mdc_CloseHostModel. On failure what was opened
// here is closed again and reason holds a message for the user.
WORD mdc_OpenHostModel(const std::string &path, MdcModelFiles &files, std::string &reason)
{
    // The old contents are overwritten, not closed, so files must not hold an open model on entry.
    files = MdcModelFiles();
    files.mainPath = path;
    std::string ext = fs::path(path).extension().string();
    if (strcasecmp(ext.c_str(), ".ddd") != 0) {
        reason = "a model description file ends in .ddd";
        return DDD_BAD;
    }
    std::string bytes;
    // An empty file is refused with the same message as one that cannot be read.
    if (!mdc_ReadHostFile(path, bytes) || bytes.empty()) {
        reason = "cannot read " + path;
        return DDD_BAD;
    }
    WORD status = ddd_OpenModelImage((const BYTE *)bytes.data(), (DWORD)bytes.size(), &files.main, nullptr);
    if (status != DDD_OK) {
        reason = "cannot load " + path;
        return status;
    }
    files.main.role = DDD_ROLE_MAIN;
    files.linked.role = DDD_ROLE_LINKED;
    status = ddd_CheckFormatVersion(&files.main);
    if (status != DDD_OK) {
        reason = "the fixed header of " + path + " is not valid (file name, version text, data version or names)";
        // Only the main file is open at this point, so it is closed alone.
        ddd_CloseModelFile(&files.main);
        return status;
    }
    std::string linkedName((const char *)files.main.data + DDD_OFS_LINKED_NAME,
                           strnlen((const char *)files.main.data + DDD_OFS_LINKED_NAME, DDD_NAME_BYTES));
    // A model without a linked name is complete with one file. The linked entry stays unopened,
    // and the dump skips it by its openMarker.
    if (linkedName.empty())
        return DDD_OK;
    files.linkedPath = FindBeside(path, linkedName);
    std::string linkedBytes;
    if (!mdc_ReadHostFile(files.linkedPath, linkedBytes) || linkedBytes.empty()) {
        reason = "cannot read the linked file " + files.linkedPath;
        ddd_CloseModelFile(&files.main);
        return DDD_BAD;
    }
    // The main file is passed along when the linked one is opened, so it must already be open and
    // checked.
    status = ddd_OpenModelImage((const BYTE *)linkedBytes.data(), (DWORD)linkedBytes.size(), &files.linked,
                                &files.main);
    if (status == DDD_OK) {
        files.linked.role = DDD_ROLE_LINKED;
        status = ddd_CheckFormatVersion(&files.linked);
        if (status != DDD_OK)
            reason = "the fixed header of the linked file " + files.linkedPath + " is not valid";
    } else {
        reason = "cannot load the linked file " + files.linkedPath;
    }
    // A failed load and a failed header check of the linked file both end here with reason set,
    // and both files are closed together.
    if (status != DDD_OK) {
        ddd_CloseModelFiles(&files.main, &files.linked);
        return status;
    }
    return DDD_OK;
}

void mdc_CloseHostModel(MdcModelFiles &files)
{
    // Both entries are handed over even when the model has no linked file.
    ddd_CloseModelFiles(&files.main, &files.linked);
}

// Builds the whole tree first; json only decides how it is printed at the end. The files must be
// open, and their read positions move during the dump, so they are not const.
std::string mdc_DumpModel(MdcModelFiles &files, bool json)
{
    Jv fileList = Jv::Obj();
    struct Which {
        const char *name;
        ModelFile *file;
    } which[2] = {{"main", &files.main}, {"linked", &files.linked}};
    for (const Which &w : which) {
        if (!w.file->openMarker)
            continue;
        Jv header;
        // When the header cannot be read, the file is still listed, with its tables and fields but
        // without the named header members.
        if (HeaderOf(w.file, header) != DDD_OK)
            header = Jv::Obj();
        Jv fields = Jv::Obj();
        for (DWORD key = 1; key < DDD_HEADER_FIELD_COUNT; ++key) {
            Jv v;
            // An unreadable field gets a placeholder instead of being left out. The text form
            // finds a field's name from its position in this object, so a gap would shift the
            // names of all later fields.
            if (ReadField(w.file, key, v) != DDD_OK)
                v = Jv::Str("<unreadable>");
            fields.Add(std::to_string(key), v);
        }
        Jv tables = Jv::Obj();
        for (WORD type : kDirectoryOrder)
            tables.Add(std::to_string(type), (long long)TableCount(w.file, type));
        header.Add("tables", tables);
        header.Add("fields", fields);
        fileList.Add(w.name, header);
    }
    // Records as the driver finds them: by table position of the main file.
    Jv records = Jv::Obj();
    std::vector<std::string> recordText;
    for (WORD type : kDirectoryOrder) {
        // The number of positions comes from the main file's table alone. The linked file is
        // passed to the load call, and each record's file member tells which of the two it came
        // from.
        WORD count = TableCount(&files.main, type);
        Jv byId = Jv::Obj();
        for (WORD k = 1; k <= count; ++k) {
            void *record = nullptr;
            WORD status = ddd_LoadRecordByIndex(DDD_FULL, &files.main, &files.linked, type, k, &record);
            Jv r = Jv::Obj();
            r.Add("type", (long long)type);
            r.Add("typeName", Jv::Str(TypeName(type)));
            r.Add("position", (long long)k);
            std::string id = "?";
            if (status == DDD_OK && record) {
                // The id and file are read through the common ModelRecord head, so each record
                // struct must begin with that layout.
                const ModelRecord *head = (const ModelRecord *)record;
                id = std::to_string(head->id);
                r.Add("id", (long long)head->id);
                r.Add("file", Jv::Str(head->file == DDD_FILE_MAIN ? "main" : "linked"));
                // The loop binds directly to a member of the returned object, which keeps that
                // temporary alive until the loop ends.
                for (auto &m : RecordFields(type, record).obj)
                    r.Add(m.first, m.second);
                // Freed only after RecordFields has copied what the dump needs.
                ddd_FreeRecord(&record, -1);
            } else {
                r.Add("status", (long long)status);
                // A record that failed to load has no id, so its position makes the key, as in
                // position3. This keeps several failed records of one type apart.
                id = "position" + std::to_string(k);
            }
            // Gives a heading such as: record 11 FontRecord id 7 (position 2). A failed load shows
            // ? as the id.
            std::string text = "record " + std::to_string(type) + " " + TypeName(type) + " id " +
                               (status == DDD_OK ? id : std::string("?")) + " (position " +
                               std::to_string(k) + ")\n";
            Jv body = Jv::Obj();
            // These four members are already in the heading line, so the text body leaves them
            // out; r keeps them for the JSON form.
            for (auto &m : r.obj)
                if (m.first != "type" && m.first != "typeName" && m.first != "id" && m.first != "position")
                    body.Add(m.first, m.second);
            TextMembers(body, text, "  ");
            // The text is stored per position, before the test for a repeated id, so the text form
            // lists a later record with the same id too.
            recordText.push_back(text);
            // The first record with an id is the one found by id.
            bool seen = false;
            for (auto &m : byId.obj)
                seen = seen || m.first == id;
            if (!seen)
                byId.Add(id, r);
        }
        // Types without records get no entry here; their zero count can still be seen in the
        // tables member of the file.
        if (!byId.obj.empty())
            records.Add(std::to_string(type), byId);
    }
    std::string out;
    if (json) {
        Jv top = Jv::Obj();
        top.Add("files", fileList);
        top.Add("records", records);
        Json(top, out, 0);
        return out + "\n";
    }
    for (const auto &f : fileList.obj) {
        out += f.first + " file\n";
        Jv header = Jv::Obj();
        // These point into fileList, which must not change while they are in use. They stay null
        // if the member is missing, and both uses below test for that.
        const Jv *fields = nullptr, *tables = nullptr;
        for (const auto &m : f.second.obj) {
            if (m.first == "fields")
                fields = &m.second;
            else if (m.first == "tables")
                tables = &m.second;
            else
                header.Add(m.first, m.second);
        }
        TextMembers(header, out, "  ");
        if (tables) {
            std::string t;
            // Types with a count of zero are left out of this line, which reads for example:
            // tables: {3: 12, 11: 4}.
            for (const auto &m : tables->obj)
                if (m.second.i)
                    t += (t.empty() ? "" : ", ") + m.first + ": " + std::to_string(m.second.i);
            out += "  tables: {" + t + "}\n";
        }
        // Keys start at 1 and list positions at 0, so position k holds key k + 1 and takes its
        // name from that index. Entry 0 of mdc_FieldNames is not used here.
        for (size_t k = 0; fields && k < fields->obj.size(); ++k) {
            const Jv &v = fields->obj[k].second;
            // Empty fields are left out of the text form; the JSON form has them all.
            bool empty = v.kind == Jv::NUL || (v.kind == Jv::INT && v.i == 0) || (v.kind == Jv::ARR && v.arr.empty());
            // Strings are not among the empty kinds tested above, so the <unreadable> placeholder
            // is printed as well.
            if (!empty)
                out += "  field " + fields->obj[k].first + " " + mdc_FieldNames[k + 1] + ": " + Inline(v) + "\n";
        }
    }
    // The records follow after the sections of both files, in directory order and by position
    // within a type.
    for (const std::string &r : recordText)
        out += r;
    return out;
}
