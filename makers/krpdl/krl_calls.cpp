// The text form of the library's calls: formatting, reading and playing.
#include "krl_calls.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Argument kinds of the entry points in table order (see krl_Signature).
const char *const kSignatures[PDL_ENTRY_COUNT] = {
    "ffffff",                       // SetAxis
    "",                             // InitClip
    "wpp",                          // SetRectangleClip
    "w",                            // ClipPath
    "f",                            // SetLineWidth
    "w",                            // SetLineCap
    "w",                            // SetLineJoin
    "f",                            // SetMiterLimit
    "wfwa",                         // SetLineType
    "d",                            // AdjustStroke
    "w",                            // SetFillMode
    "w",                            // SetDrawMode
    "wd",                           // SetRopMode
    "wwc",                          // SetSolidColor
    "pwwwwccww",                    // SetHatchPattern
    "pwwwcwwbwcw",                  // SetMaskPattern
    "pwwwwwwdb",                    // SetRasterPattern
    "ww",                           // SetGraphicsMode
    "",                             // InitPath
    "",                             // ClosePath
    "",                             // DrawPath
    "wa",                           // AddLinePath
    "ff",                           // AddRectanglePath
    "wa",                           // DrawLine
    "",                             // DrawScanline
    "ffffw",                        // DrawRectangle
    "ffffffffwwwdb",                // DrawImageMask
    "ffffffffwwwwdwwwwwdbwwwdbbd",  // DrawImage
    "",                             // DrawFont
    "w",                            // StartJob
    "",                             // EndJob
    "MSU",                          // StartPage
    "U",                            // EndPage
    "",                             // ShowPage
    "w",                            // SetPatternResolution
    "C",                            // SetColorParameter
    "ff",                           // MovePoint
    "DSRCGN",                       // Initialize
    "",                             // Finalize
    "",                             // GetMemSize
    "ffffff",                       // AddEllipseArcPath
    "ffffff",                       // AddEllipseChordPath
    "ffffff",                       // AddEllipsePiePath
    "wa",                           // AddBezierPath
    "ffffff",                       // AddRoundRectanglePath
    "fffff",                        // DrawCircleArc
    "ffffff",                       // DrawEllipseArc
    "ffffff",                       // DrawEllipseChord
    "fffff",                        // DrawCirclePie
    "ffffff",                       // DrawEllipsePie
    "wffa",                         // DrawBezier
    "ffffff",                       // DrawRoundRectangle
    "",                             // SetLogFont
    "",                             // DrawCodeFont
    "ffdY",                         // DrawDataFont
    "J",                            // SendJobHeader
    "J",                            // SendJobTrailer
    "",                             // ErrorFinalize
    "ww",                           // SetRasterSmoothingMode
};

// The largest pointed-to data a call may carry.
const size_t kMaxData = 256u << 20;  // a 600-dpi page-size 24-bit image fits

// Where a pointer's length comes from: the argument that holds a count or a
// length (or a colour kind) and what one unit of it is.
struct LengthRule {
    // An index into the entry table, the same number that KrlCall::entry carries.
    DWORD entry;
    // Counted from 0 in the signature string, as is the field below it.
    BYTE arg;   // the pointer argument
    // The argument named here is a w or d in its signature, so its parsed value is a whole number
    // that fits a DWORD.
    BYTE from;  // the argument that gives the length
    // For mask rows each row is rounded up to whole bytes: width 10 and height 4 give (10 + 7) / 8
    // = 2 bytes a row and 8 bytes in all.
    BYTE unit;  // bytes per unit; 0: colour kind; 255: mask rows (from = width, next = height)
};
// Each a, b and c argument in the signatures needs a row here. Without one krl_PointedLength finds
// no length for it and krl_ParseLine refuses the call unless the argument is null. The units 4, 8
// and 24 are one, two and six floats per counted item.
const LengthRule kLengthRules[] = {
    {PDL_INDEX_SetLineType, 3, 2, 4},     {PDL_INDEX_SetSolidColor, 2, 1, 0},    {PDL_INDEX_SetHatchPattern, 5, 2, 0},
    {PDL_INDEX_SetHatchPattern, 6, 3, 0}, {PDL_INDEX_SetMaskPattern, 4, 2, 0},   {PDL_INDEX_SetMaskPattern, 7, 5, 255},
    {PDL_INDEX_SetMaskPattern, 9, 8, 0},  {PDL_INDEX_SetRasterPattern, 8, 7, 1}, {PDL_INDEX_AddLinePath, 1, 0, 8},
    {PDL_INDEX_DrawLine, 1, 0, 8},        {PDL_INDEX_DrawImageMask, 12, 11, 1},  {PDL_INDEX_DrawImage, 19, 18, 1},
    {PDL_INDEX_DrawImage, 24, 12, 1},     {PDL_INDEX_DrawImage, 25, 23, 1},      {PDL_INDEX_AddBezierPath, 1, 0, 24},
    {PDL_INDEX_DrawBezier, 3, 0, 24},
};

// Block fields for the {field=value} form.
enum FieldType : BYTE { F_U8, F_I8, F_U16, F_I16, F_U32, F_I32, F_F32, F_TEXT, F_HANDLE };
// One named stretch of a block. FormatBlock and Reader::Block both work from these rows, so a
// changed offset, type or count changes writing and reading together. Bytes that no row names are
// left out of the text and read back as 0.
struct Field {
    const char *name;
    // Bytes from the start of the block. It must agree with the structure's real layout, since
    // nothing here checks it.
    WORD offset;
    FieldType type;
    // A count of 1 is written as a bare value, a larger one as a list in brackets. For text it
    // includes the room for the closing zero byte.
    WORD count;  // elements (text: field bytes)
};
// Ties a signature letter to a block's size and fields. The size is the structure's own, so a
// block read from text has exactly the length krl_PointedLength asks for.
struct BlockLayout {
    char kind;
    DWORD size;
    const Field *fields;
    size_t fieldCount;
};

// The rows meet without a gap: 21 values of 4 bytes from offset 4 end at 88, and the one at 88
// ends where the tail begins.
const Field kRenderFields[] = {
    {"size", 0, F_U32, 1}, {"head", 4, F_U32, 21}, {"language", 88, F_U32, 1}, {"tail", 92, F_U32, 36}};
// The handle takes 8 bytes, from 8 up to the path at 16, which supposes 64-bit handles.
const Field kSpoolFields[] = {{"size", 0, F_U32, 1},     {"reserved", 4, F_U32, 1}, {"printer", 8, F_HANDLE, 1},
                              {"path", 16, F_TEXT, 520}, {"w536", 536, F_U16, 1},   {"w538", 538, F_U16, 1},
                              {"d540", 540, F_U32, 1},   {"w544", 544, F_U16, 1}};
// Bytes 40 to 51 have no row, because the six values from 16 end at 40 and the next field starts
// at 52. They do not travel in the text.
const Field kColourFields[] = {{"zero", 0, F_U32, 1}, {"options", 4, F_U32, 3}, {"whitegamma", 16, F_U32, 6},
                               {"w52", 52, F_U16, 1}, {"output", 54, F_U16, 1}, {"w56", 56, F_U32, 3},
                               {"w68", 68, F_U8, 12}, {"balance", 80, F_I8, 48}};
// Bytes 4 to 15 have no row and so come back as 0 from the text.
const Field kDeviceFields[] = {{"size", 0, F_U32, 1},     {"dots", 16, F_U16, 2},   {"resolution", 20, F_U16, 2},
                               {"w24", 24, F_U16, 2},     {"w28", 28, F_U16, 1},    {"largest", 30, F_U16, 1},
                               {"temp", 32, F_TEXT, 260}, {"duplex", 292, F_U16, 1}};
const Field kDebugFields[] = {{"size", 0, F_U32, 1}, {"path", 4, F_TEXT, 260}, {"zero", 264, F_U32, 1}};
const Field kNameFields[] = {{"size", 0, F_U32, 1}, {"name", 4, F_TEXT, 260}};
const Field kModeFields[] = {{"size", 0, F_U32, 1}, {"colour", 4, F_U16, 1}, {"dots", 6, F_I16, 2},
                             {"one", 10, F_U16, 1}, {"width", 12, F_F32, 1}, {"height", 16, F_F32, 1}};
const Field kSetupFields[] = {{"size", 0, F_U32, 1},   {"source", 4, F_U16, 1},  {"paper", 6, F_U16, 1},
                              {"offset", 8, F_F32, 2}, {"custom", 16, F_I32, 2}, {"customkind", 24, F_U16, 1},
                              {"tray", 26, F_U16, 1},  {"w28", 28, F_U16, 1},    {"blank", 30, F_U16, 1},
                              {"w32", 32, F_U16, 1},   {"side", 34, F_U16, 1},   {"printable", 36, F_F32, 2},
                              {"w44", 44, F_U32, 1}};

// The field count comes from sizeof, so f must be the array itself; a pointer to its first field
// would give a wrong count.
#define KRL_LAYOUT(k, s, f)                                                                                            \
    {                                                                                                                  \
        k, s, f, sizeof(f) / sizeof(f[0])                                                                              \
    }
// The letters must stay clear of the other argument kinds (f, w, d, p, a, b, c, J and Y), because
// LayoutOf is how the code tells a block from the rest.
const BlockLayout kLayouts[] = {
    KRL_LAYOUT('R', sizeof(PdlRenderBlock), kRenderFields), KRL_LAYOUT('S', sizeof(PdlSpoolBlock), kSpoolFields),
    KRL_LAYOUT('C', sizeof(PdlColourBlock), kColourFields), KRL_LAYOUT('D', sizeof(PdlDeviceBlock), kDeviceFields),
    KRL_LAYOUT('G', sizeof(PdlDebugBlock), kDebugFields),   KRL_LAYOUT('N', sizeof(PdlNameBlock), kNameFields),
    KRL_LAYOUT('M', sizeof(PdlPageMode), kModeFields),      KRL_LAYOUT('U', sizeof(PdlPageSetup), kSetupFields),
};
#undef KRL_LAYOUT

// Returns nullptr for a letter that is no block. Callers use that as the test for whether an
// argument is a block at all.
const BlockLayout *LayoutOf(char kind)
{
    for (const BlockLayout &l : kLayouts)
        if (l.kind == kind)
            return &l;
    return nullptr;
}

// The step between the elements of a list field. Text fields would fall into the default, but both
// callers deal with text before they ask.
size_t FieldElementSize(FieldType t)
{
    switch (t) {
    case F_U8:
    case F_I8: return 1;
    case F_U16:
    case F_I16: return 2;
    case F_HANDLE: return sizeof(HANDLE);
    default: return 4;
    }
}

// ---- formatting ----

std::string FormatFloat(float f)
{
    char text[32];
    // Takes the fewest digits that read back as the same float, and nine are enough for any finite
    // one. 0.1f stops at six digits as 0.1, while 16777216 needs eight, since six give
    // 1.67772e+07, which is 16777200.
    for (int digits = 6; digits <= 9; ++digits) {
        std::snprintf(text, sizeof(text), "%.*g", digits, static_cast<double>(f));
        // NaN is unequal even to itself, so without the second test it would go through every
        // digit count.
        if (std::strtof(text, nullptr) == f || std::isnan(f))
            break;
    }
    return text;
}

// Writes bytes in the quoted form that Reader::Text takes back. Line ends and other unprintable
// bytes become escapes, so a call stays on one line whatever its data holds; byte 0x1b, for
// example, comes out as \x1b.
std::string FormatText(const BYTE *bytes, size_t n)
{
    std::string out = "\"";
    for (size_t i = 0; i < n; ++i) {
        BYTE c = bytes[i];
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c >= 0x20 && c < 0x7f) {
            out += static_cast<char>(c);
        } else {
            // An escape takes four characters and the closing zero, so eight bytes are enough.
            char hex[8];
            std::snprintf(hex, sizeof(hex), "\\x%02x", c);
            out += hex;
        }
    }
    return out + "\"";
}

std::string FormatHex(const std::vector<BYTE> &bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out = "<";
    out.reserve(bytes.size() * 2 + 2);
    for (BYTE b : bytes) {
        // The high half goes first, as Reader::Hex expects: 0xa5 gives a5.
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out + ">";
}

// Reads one element at p in the machine's byte order. The wider types are copied out with memcpy
// because p points into a byte buffer and need not be aligned for them.
std::string FormatElement(const BYTE *p, FieldType t)
{
    switch (t) {
    case F_U8: return std::to_string(*p);
    // The cast makes the byte signed before it is widened, so 0xff prints as -1 and not 255.
    case F_I8: return std::to_string(static_cast<signed char>(*p));
    case F_U16: {
        WORD v;
        std::memcpy(&v, p, 2);
        return std::to_string(v);
    }
    case F_I16: {
        SHORT v;
        std::memcpy(&v, p, 2);
        return std::to_string(v);
    }
    case F_U32: {
        DWORD v;
        std::memcpy(&v, p, 4);
        return std::to_string(v);
    }
    case F_I32: {
        INT v;
        std::memcpy(&v, p, 4);
        return std::to_string(v);
    }
    case F_F32: {
        float v;
        std::memcpy(&v, p, 4);
        return FormatFloat(v);
    }
    case F_HANDLE: {
        HANDLE v;
        std::memcpy(&v, p, sizeof(v));
        // A handle's value means nothing outside its own process, so only its presence is written.
        return v ? "1" : "0";
    }
    default: return "";
    }
}

// Needs bytes to be exactly layout.size long, because the field offsets are used without a check.
// krl_FormatCall compares the sizes before it calls this.
std::string FormatBlock(const BlockLayout &layout, const std::vector<BYTE> &bytes)
{
    std::string out = "{";
    for (size_t i = 0; i < layout.fieldCount; ++i) {
        const Field &f = layout.fields[i];
        if (i)
            out += ' ';
        out += f.name;
        out += '=';
        const BYTE *p = bytes.data() + f.offset;
        if (f.type == F_TEXT) {
            // strnlen stops at the field's end, so text that fills its field with no closing zero
            // is still read within bounds. Whatever lies behind the first zero byte is not
            // written.
            out += FormatText(p, strnlen(reinterpret_cast<const char *>(p), f.count));
        } else if (f.count == 1) {
            out += FormatElement(p, f.type);
        } else {
            out += '[';
            for (WORD e = 0; e < f.count; ++e) {
                if (e)
                    out += ' ';
                out += FormatElement(p + e * FieldElementSize(f.type), f.type);
            }
            out += ']';
        }
    }
    return out + "}";
}

std::string FormatFloats(const std::vector<BYTE> &bytes)
{
    std::string out = "[";
    // Takes only whole floats: ten bytes give two, and the last two bytes are dropped.
    for (size_t i = 0; i + 4 <= bytes.size(); i += 4) {
        float f;
        std::memcpy(&f, bytes.data() + i, 4);
        if (i)
            out += ' ';
        out += FormatFloat(f);
    }
    return out + "]";
}

// ---- reading ----

struct Reader {
    // A reference and not a copy, so the line must outlive the Reader.
    const std::string &text;
    // Never goes past text.size(). Error messages add 1 to it, so columns count from 1.
    size_t pos = 0;
    std::string error;

    explicit Reader(const std::string &t) : text(t) {}
    // Line ends of the CR LF kind leave a CR behind when the text is split at LF; counting it as a
    // blank keeps such lines readable.
    void Skip()
    {
        while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\r'))
            ++pos;
    }
    // Keeps the first reason only, so an outer reader can report a general failure without hiding
    // the precise one from deeper down. It returns false so that callers can fail and return in
    // one statement.
    bool Fail(const std::string &why)
    {
        if (error.empty())
            error = why;
        return false;
    }
    // Moves past blanks even when the character is not there. The loops that look for a closing
    // bracket rely on this when they then test for the end of the line.
    bool Take(char c)
    {
        Skip();
        if (pos < text.size() && text[pos] == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool Word(std::string &out)
    {
        Skip();
        size_t start = pos;
        while (pos < text.size() && (std::isalnum(static_cast<unsigned char>(text[pos])) || text[pos] == '_'))
            ++pos;
        out = text.substr(start, pos - start);
        return !out.empty();
    }
    // A decimal number (integers and floats).
    bool Number(double &out)
    {
        Skip();
        size_t start = pos;
        // The letters are those of an exponent, inf, infinity and nan, so that the special values
        // FormatFloat can print are read again.
        while (pos < text.size() && std::strchr("+-.0123456789eEinfatyINFATY", text[pos]))
            ++pos;
        if (start == pos)
            return Fail("a number was expected at column " + std::to_string(start + 1));
        std::string token = text.substr(start, pos - start);
        char *end = nullptr;
        out = std::strtod(token.c_str(), &end);
        // strtod stops at the first character it cannot use, so a token such as 1.2.3 leaves a
        // rest and is refused.
        if (*end)
            return Fail("'" + token + "' is not a number");
        return true;
    }
    // Whole numbers come through a double, which holds every 32-bit value exactly. Exponent forms
    // pass as well: 1e3 is read as 1000.
    bool Integer(double &out, double low, double high)
    {
        size_t start = pos;
        if (!Number(out))
            return false;
        // This also stops the special values before a caller converts them: NaN differs from its
        // own floor, and an infinity lies outside any finite range.
        if (out != std::floor(out) || out < low || out > high)
            return Fail("'" + text.substr(start, pos - start) + "' is out of range");
        return true;
    }
    bool Float(float &out)
    {
        // Taken before Number skips blanks, so the token may begin with some; strtof passes over
        // them by itself.
        size_t start = pos;
        double v;
        if (!Number(v))
            return false;
        // Read as a float directly so that the shortest text gives the same float.
        std::string token = text.substr(start, pos - start);
        out = std::strtof(token.c_str(), nullptr);
        return true;
    }
    // Reads digit pairs between angle brackets, in either case and with no blanks among them. An
    // empty pair of brackets is valid and gives no bytes.
    bool Hex(std::vector<BYTE> &out)
    {
        if (!Take('<'))
            return Fail("byte data <...> was expected at column " + std::to_string(pos + 1));
        out.clear();
        while (pos < text.size() && text[pos] != '>') {
            auto digit = [](char c) -> int {
                if (c >= '0' && c <= '9')
                    return c - '0';
                if (c >= 'a' && c <= 'f')
                    return c - 'a' + 10;
                if (c >= 'A' && c <= 'F')
                    return c - 'A' + 10;
                return -1;
            };
            // Checked before the second digit is read, so the pair never reaches past the line or
            // takes the closing bracket as a digit. With abc, the pair ab is read and the lone c
            // fails here.
            if (pos + 1 >= text.size() || text[pos + 1] == '>')
                return Fail("byte data has an odd number of digits");
            int hi = digit(text[pos]), lo = digit(text[pos + 1]);
            if (hi < 0 || lo < 0)
                return Fail("byte data has a character that is not a hexadecimal digit");
            // The first digit is the high half: 1f gives 1 * 16 + 15 = 31.
            out.push_back(static_cast<BYTE>(hi * 16 + lo));
            pos += 2;
            if (out.size() > kMaxData)
                return Fail("byte data is too long");
        }
        if (pos >= text.size())
            return Fail("byte data is not closed with '>'");
        ++pos;
        return true;
    }
    bool Text(std::vector<BYTE> &out)
    {
        if (!Take('"'))
            return Fail("a text \"...\" was expected at column " + std::to_string(pos + 1));
        out.clear();
        while (pos < text.size() && text[pos] != '"') {
            char c = text[pos++];
            if (c != '\\') {
                out.push_back(static_cast<BYTE>(c));
                continue;
            }
            // A backslash that ends the line has nothing to escape. Leaving the loop here leads to
            // the error for unclosed text below.
            if (pos >= text.size())
                break;
            char e = text[pos++];
            if (e == 'x') {
                if (pos + 2 > text.size())
                    return Fail("a \\x escape needs two digits");
                std::string digits = text.substr(pos, 2);
                char *end = nullptr;
                long v = std::strtol(digits.c_str(), &end, 16);
                if (*end)
                    return Fail("a \\x escape needs two hexadecimal digits");
                out.push_back(static_cast<BYTE>(v));
                pos += 2;
            } else if (e == 'r') {
                out.push_back('\r');
            } else if (e == 'n') {
                out.push_back('\n');
            } else if (e == 't') {
                out.push_back('\t');
            } else {
                // Any other escaped character stands for itself, which is how an escaped quote or
                // backslash gets into the text.
                out.push_back(static_cast<BYTE>(e));
            }
        }
        if (pos >= text.size())
            return Fail("a text is not closed with '\"'");
        ++pos;
        return true;
    }
    // Reads floats separated by blanks into their raw bytes, four each. Their number is not
    // checked here; krl_ParseLine compares the byte length with the call's own count afterwards.
    bool Floats(std::vector<BYTE> &out)
    {
        if (!Take('['))
            return Fail("a float array [...] was expected at column " + std::to_string(pos + 1));
        out.clear();
        while (!Take(']')) {
            // Take has already passed the blanks, so this sees the true end of the line even when
            // spaces follow the last number.
            if (pos >= text.size())
                return Fail("a float array is not closed with ']'");
            float f;
            if (!Float(f))
                return false;
            BYTE b[4];
            std::memcpy(b, &f, 4);
            out.insert(out.end(), b, b + 4);
            if (out.size() > kMaxData)
                return Fail("a float array is too long");
        }
        return true;
    }
    // Reads one value into p, which must have room for the element's size. Each integer type is
    // held to its range before the cast, because converting a double that does not fit is
    // undefined behaviour.
    bool Element(BYTE *p, FieldType t)
    {
        double v = 0;
        float f = 0;
        switch (t) {
        case F_U8:
            if (!Integer(v, 0, 255))
                return false;
            *p = static_cast<BYTE>(v);
            return true;
        case F_I8:
            if (!Integer(v, -128, 127))
                return false;
            *p = static_cast<BYTE>(static_cast<signed char>(v));
            return true;
        case F_U16: {
            if (!Integer(v, 0, 65535))
                return false;
            WORD w = static_cast<WORD>(v);
            std::memcpy(p, &w, 2);
            return true;
        }
        case F_I16: {
            if (!Integer(v, -32768, 32767))
                return false;
            SHORT s = static_cast<SHORT>(v);
            std::memcpy(p, &s, 2);
            return true;
        }
        case F_U32: {
            if (!Integer(v, 0, 4294967295.0))
                return false;
            DWORD d = static_cast<DWORD>(v);
            std::memcpy(p, &d, 4);
            return true;
        }
        case F_I32: {
            if (!Integer(v, -2147483648.0, 2147483647.0))
                return false;
            INT i = static_cast<INT>(v);
            std::memcpy(p, &i, 4);
            return true;
        }
        case F_F32:
            if (!Float(f))
                return false;
            std::memcpy(p, &f, 4);
            return true;
        case F_HANDLE: {
            // Only whether a handle was there travels; the player puts its own in.
            if (!Integer(v, 0, 1))
                return false;
            // The value 1 is only a mark for a handle that was there and must not be used as one.
            // FormatElement writes any non-null handle as 1, so the text stays the same when it is
            // read and written again.
            HANDLE h = v ? reinterpret_cast<HANDLE>(static_cast<uintptr_t>(1)) : nullptr;
            std::memcpy(p, &h, sizeof(h));
            return true;
        }
        // Text fields do not come here, since Block reads them itself.
        default: return false;
        }
    }
    // Reads a block in braces, its fields in any order. A field left out stays 0, its size field
    // included, as nothing fills that in from the layout.
    bool Block(const BlockLayout &layout, std::vector<BYTE> &out)
    {
        if (!Take('{'))
            return Fail("a block {...} was expected at column " + std::to_string(pos + 1));
        // Gives the block its full length at once, so field offsets can be written to directly,
        // and supplies the zero byte that closes each text.
        out.assign(layout.size, 0);
        while (!Take('}')) {
            std::string name;
            // Also what ends the loop when the line stops before the closing brace, since no field
            // name can be read there.
            if (!Word(name) || !Take('='))
                return Fail("a block field name=value was expected at column " + std::to_string(pos + 1));
            const Field *field = nullptr;
            for (size_t i = 0; i < layout.fieldCount; ++i)
                if (name == layout.fields[i].name)
                    field = &layout.fields[i];
            if (!field)
                return Fail("the block has no field '" + name + "'");
            BYTE *p = out.data() + field->offset;
            if (field->type == F_TEXT) {
                std::vector<BYTE> t;
                if (!Text(t))
                    return false;
                // The length must be below the count to leave a closing zero: a field of 260 bytes
                // takes at most 259. A zero byte inside is refused because FormatBlock would cut
                // the text there.
                if (t.size() >= field->count || (!t.empty() && std::memchr(t.data(), 0, t.size())))
                    return Fail("the text of field '" + name + "' does not fit it");
                if (!t.empty())
                    std::memcpy(p, t.data(), t.size());
            } else if (field->count == 1) {
                if (!Element(p, field->type))
                    return false;
            } else {
                if (!Take('['))
                    return Fail("field '" + name + "' takes a list [...]");
                // A list needs exactly count values. With too few, Element meets the closing
                // bracket where it wants a number; with too many, the check for the bracket after
                // the loop fails.
                for (WORD e = 0; e < field->count; ++e)
                    if (!Element(p + e * FieldElementSize(field->type), field->type))
                        return false;
                if (!Take(']'))
                    return Fail("field '" + name + "' takes " + std::to_string(field->count) + " values");
            }
        }
        return true;
    }
};

// Gives the value of a w or d argument, or 0 when the call has no such argument, so a call with
// too few arguments can still be asked for its lengths.
DWORD NumberArg(const KrlCall &call, size_t i)
{
    return i < call.args.size() ? static_cast<DWORD>(call.args[i].number) : 0;
}

}  // namespace

// Each letter stands for one argument, in call order. An entry out of range gives the same empty
// string as a call without arguments, so callers can walk the result without a null check but
// cannot tell the two apart.
const char *krl_Signature(DWORD entry)
{
    return entry < PDL_ENTRY_COUNT ? kSignatures[entry] : "";
}

// Works out how many bytes a pointer argument must have from its kind or from the call's other
// arguments. It answers false, with length 0, for plain values, for the J and Y kinds, and where
// the other arguments give no usable length.
bool krl_PointedLength(const KrlCall &call, size_t i, size_t &length)
{
    length = 0;
    const char *sig = krl_Signature(call.entry);
    if (i >= std::strlen(sig))
        return false;
    char kind = sig[i];
    if (const BlockLayout *layout = LayoutOf(kind)) {
        length = layout->size;
        return true;
    }
    if (kind == 'p') {
        length = sizeof(PdlPoint);
        return true;
    }
    for (const LengthRule &r : kLengthRules) {
        if (r.entry != call.entry || r.arg != i)
            continue;
        // Held in 64 bits so the products below cannot wrap: the largest DWORD times 24 still
        // fits, and so does a mask of 65535 by 65535 dots, at 8192 bytes a row.
        unsigned long long n = NumberArg(call, r.from);
        // Colour kind 3 means one byte and 4 means three. With any other kind the colour has no
        // length, so krl_ParseLine accepts only null there.
        if (r.unit == 0) {
            // Colour bytes: one grey byte or red, green, blue.
            if (n == 3)
                length = 1;
            else if (n == 4)
                length = 3;
            else
                return false;
            return true;
        }
        if (r.unit == 255)
            n = (n + 7) / 8 * NumberArg(call, r.from + 1u);
        else
            n *= r.unit;
        // Tested before the cast below, so a huge count is refused and not cut down to a small
        // length where size_t is narrower.
        if (n > kMaxData)
            return false;
        length = static_cast<size_t>(n);
        return true;
    }
    return false;
}

// Writes a call as the line krl_ParseLine reads, following the same signature letter by letter. It
// stops at the shorter of the signature and the arguments, so an incomplete call can be written
// too.
std::string krl_FormatCall(const KrlCall &call)
{
    std::string out = pdl_EntryName(call.entry) ? pdl_EntryName(call.entry) : "?";
    const char *sig = krl_Signature(call.entry);
    for (size_t i = 0; sig[i] && i < call.args.size(); ++i) {
        const KrlArg &a = call.args[i];
        out += ' ';
        char kind = sig[i];
        if (kind == 'f') {
            // The number is a float that was widened to double, so casting it back loses nothing
            // and FormatFloat sees the original value.
            out += FormatFloat(static_cast<float>(a.number));
        } else if (kind == 'w' || kind == 'd') {
            out += std::to_string(static_cast<DWORD>(a.number));
        } else if (a.null) {
            out += "null";
        } else if (kind == 'p') {
            INT p[2] = {0, 0};
            if (a.bytes.size() >= 8)
                std::memcpy(p, a.bytes.data(), 8);
            out += "(" + std::to_string(p[0]) + "," + std::to_string(p[1]) + ")";
        } else if (kind == 'a') {
            out += FormatFloats(a.bytes);
        } else if (kind == 'J') {
            // Only the text behind the head is written. The head holds nothing but the two
            // lengths, which the reader works out again from the text.
            if (a.bytes.size() >= sizeof(JobBlockHead))
                out += FormatText(a.bytes.data() + sizeof(JobBlockHead), a.bytes.size() - sizeof(JobBlockHead));
            else
                out += FormatHex(a.bytes);
        } else if (const BlockLayout *layout = LayoutOf(kind)) {
            // A block of another length cannot be taken apart by field offsets, as those could lie
            // past its end, so its bytes are written as they are.
            if (a.bytes.size() == layout->size)
                out += FormatBlock(*layout, a.bytes);
            else
                out += FormatHex(a.bytes);
        } else {
            out += FormatHex(a.bytes);
        }
    }
    return out;
}

// Works in two passes: the first reads the arguments in signature order, the second checks
// pointed-to data against the lengths the call gives, which needs every argument to be there. On
// false, error holds the reason and call may be partly filled, so it must not be played.
bool krl_ParseLine(const std::string &line, KrlCall &call, std::string &error)
{
    Reader r(line);
    std::string name;
    call = KrlCall();
    // Empty lines and lines that begin with a sign such as # end here too, so a caller that allows
    // them has to skip them first or ignore the error.
    if (!r.Word(name)) {
        error = "a line must start with the name of a call";
        return false;
    }
    DWORD entry = PDL_ENTRY_COUNT;
    for (DWORD e = 0; e < PDL_ENTRY_COUNT; ++e)
        if (name == pdl_EntryName(e))
            entry = e;
    // The count is one past the last valid index, so it serves as the mark for a name that was not
    // found.
    if (entry == PDL_ENTRY_COUNT) {
        error = "'" + name + "' is not a call of the library";
        return false;
    }
    call.entry = entry;
    const char *sig = krl_Signature(entry);
    for (size_t i = 0; sig[i]; ++i) {
        KrlArg a;
        char kind = sig[i];
        bool ok = true;
        r.Skip();
        // Here i is the number of arguments already read, so AddLinePath with only its count
        // reports that it takes 2 arguments, not 1.
        if (r.pos >= line.size()) {
            error = name + " takes " + std::to_string(std::strlen(sig)) + " arguments, not " + std::to_string(i);
            return false;
        }
        if (kind == 'f') {
            float f = 0;
            ok = r.Float(f);
            a.number = f;
        } else if (kind == 'w') {
            ok = r.Integer(a.number, 0, 65535);
        } else if (kind == 'd') {
            ok = r.Integer(a.number, 0, 4294967295.0);
        } else if (line.compare(r.pos, 4, "null") == 0) {
            // Comes after the plain values, so null is accepted only where the call takes a
            // pointer. The argument's bytes stay empty, and the length check below passes over it.
            r.pos += 4;
            a.null = true;
        } else if (kind == 'p') {
            double x = 0, y = 0;
            ok = r.Take('(') && r.Integer(x, -2147483648.0, 2147483647.0) && r.Take(',') &&
                 r.Integer(y, -2147483648.0, 2147483647.0) && r.Take(')');
            if (!ok) {
                // Adds a reason only when a bracket or the comma was missing; if a number failed,
                // its own message is already set and stays.
                r.Fail("a point (x,y) was expected");
            } else {
                // Converted only once both numbers are known to fit.
                INT p[2] = {static_cast<INT>(x), static_cast<INT>(y)};
                a.bytes.assign(reinterpret_cast<BYTE *>(p), reinterpret_cast<BYTE *>(p) + 8);
            }
        } else if (kind == 'a') {
            ok = r.Floats(a.bytes);
        } else if (kind == 'J') {
            std::vector<BYTE> payload;
            ok = r.Text(payload);
            if (payload.size() > kMaxData)
                ok = r.Fail("the job block is too long");
            // Rebuilds the head that the text form leaves out: the total length with the head,
            // then the length of the text alone. For the text abc these are sizeof(JobBlockHead) +
            // 3 and 3. The limit above keeps both within an INT.
            JobBlockHead head{static_cast<INT>(payload.size() + sizeof(JobBlockHead)),
                              static_cast<INT>(payload.size())};
            a.bytes.assign(reinterpret_cast<BYTE *>(&head), reinterpret_cast<BYTE *>(&head) + sizeof(head));
            a.bytes.insert(a.bytes.end(), payload.begin(), payload.end());
        } else if (const BlockLayout *layout = LayoutOf(kind)) {
            ok = r.Block(*layout, a.bytes);
        } else {
            // Colours, byte data and glyph records are left for this branch.
            ok = r.Hex(a.bytes);
        }
        if (!ok) {
            error = "argument " + std::to_string(i + 1) + " of " + name + ": " + r.error;
            return false;
        }
        // One argument is added per letter, so args[i] and sig[i] stay in step. The second pass
        // and krl_PointedLength index both by the same number.
        call.args.push_back(std::move(a));
    }
    r.Skip();
    if (r.pos < line.size()) {
        error = name + " takes " + std::to_string(std::strlen(sig)) + " arguments; more follow";
        return false;
    }
    // Pointed-to data must have the length the other arguments give it; a
    // glyph record the length its own head gives.
    for (size_t i = 0; sig[i]; ++i) {
        char kind = sig[i];
        if (kind == 'Y' && !call.args[i].null) {
            const std::vector<BYTE> &g = call.args[i].bytes;
            DWORD length = 0;
            // The length is copied out only when the whole head is there. A shorter record keeps
            // length 0 and is refused by the next test.
            if (g.size() >= sizeof(GlyphRecordHead))
                std::memcpy(&length, g.data() + 4, 4);
            if (g.size() < sizeof(GlyphRecordHead) || length != g.size()) {
                error = "argument " + std::to_string(i + 1) + " of " + name + " holds " + std::to_string(g.size()) +
                        " bytes where its head gives " + std::to_string(length);
                return false;
            }
        }
        // Plain values have no data, the job block's lengths were made from its own text, and
        // glyph records were checked just above. Null pointers pass whatever length the other
        // arguments name.
        if (std::strchr("fwdJY", kind) || call.args[i].null)
            continue;
        size_t want = 0;
        if (!krl_PointedLength(call, i, want)) {
            error = "argument " + std::to_string(i + 1) + " of " + name + " has no length the call can give";
            return false;
        }
        // The sizes must be equal, so code that goes by the count stays inside the bytes.
        // AddLinePath 2 [0 0 10 10] wants 2 * 8 = 16 bytes and has four floats, which is 16; with
        // a count of 3 it would want 24 and be refused.
        if (call.args[i].bytes.size() != want) {
            error = "argument " + std::to_string(i + 1) + " of " + name + " holds " +
                    std::to_string(call.args[i].bytes.size()) + " bytes where the call gives " + std::to_string(want);
            return false;
        }
    }
    return true;
}
