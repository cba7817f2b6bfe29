// wsprintf and wvsprintf in their wide and ANSI forms, with the Windows rules:
// a 1024-character output cap, 32-bit integers unless h or I64 says otherwise,
// no floating point, unknown directives printed as their type character.
#include "windows.h"

#include <string>

namespace {

// Characters written at most, with the terminating NUL.
const size_t kMaxOutput = 1024;

// One parsed directive.
struct Directive {
    bool left = false;
    bool alternate = false;
    bool zero = false;
    int width = 0;
    int precision = -1; // -1 = none
    char size = 0;      // 'h', 'l', '6' (I64) or 0
};

// Output text of one form; stops growing at the cap.
template <typename C>
struct Output {
    std::basic_string<C> text;
    bool Full() const { return text.size() >= kMaxOutput - 1; }
    void Put(C c)
    {
        if (!Full())
            text.push_back(c);
    }
    void Pad(size_t n, C c)
    {
        while (n-- > 0 && !Full())
            text.push_back(c);
    }
};

// Length of a text, reading no further than limit characters (limit < 0: none).
template <typename T>
size_t BoundedLength(const T *text, int limit)
{
    size_t n = 0;
    while ((limit < 0 || n < (size_t)limit) && text[n])
        ++n;
    return n;
}

// Text of the output's form for a wide or narrow argument text of count characters.
std::u16string AsWide(const char *text, size_t count)
{
    std::u16string out;
    if (count == 0)
        return out;
    int n = MultiByteToWideChar(CP_ACP, 0, text, (int)count, nullptr, 0);
    if (n > 0) {
        out.resize(n);
        MultiByteToWideChar(CP_ACP, 0, text, (int)count, &out[0], n);
    }
    return out;
}

// ANSI form of count wide characters, through the ANSI code page.
std::string AsNarrow(const WCHAR *text, size_t count)
{
    std::string out;
    if (count == 0)
        return out;
    int n = WideCharToMultiByte(CP_ACP, 0, text, (int)count, nullptr, 0, nullptr, nullptr);
    if (n > 0) {
        out.resize(n);
        WideCharToMultiByte(CP_ACP, 0, text, (int)count, &out[0], n, nullptr, nullptr);
    }
    return out;
}

std::u16string Convert(const WCHAR *text, size_t count, WCHAR *) { return std::u16string(text, count); }
std::u16string Convert(const char *text, size_t count, WCHAR *) { return AsWide(text, count); }
std::string Convert(const WCHAR *text, size_t count, char *) { return AsNarrow(text, count); }
std::string Convert(const char *text, size_t count, char *) { return std::string(text, count); }

// Writes a field: the body padded to the width.
template <typename C>
void PutField(Output<C> &out, const Directive &dir, const std::basic_string<C> &body)
{
    size_t pad = dir.width > 0 && (size_t)dir.width > body.size() ? dir.width - body.size() : 0;
    if (!dir.left)
        out.Pad(pad, dir.zero ? (C)'0' : (C)' ');
    for (C c : body)
        out.Put(c);
    if (dir.left)
        out.Pad(pad, (C)' ');
}

// Writes a text argument (wide or narrow) with precision as the most characters taken.
template <typename C, typename T>
void PutText(Output<C> &out, const Directive &dir, const T *text)
{
    static const char kNull[] = "(null)";
    std::basic_string<C> body;
    if (!text) {
        size_t n = BoundedLength(kNull, dir.precision);
        body.assign(kNull, kNull + n);
    } else {
        body = Convert(text, BoundedLength(text, dir.precision), (C *)nullptr);
    }
    PutField(out, dir, body);
}

// Writes an integer: sign, hex prefix, zeros up to the precision, digits.
template <typename C>
void PutNumber(Output<C> &out, const Directive &dir, unsigned long long magnitude, bool negative, int base,
               bool upper)
{
    const char *digits = upper ? "0123456789ABCDEF" : "0123456789abcdef";
    char buf[32];
    int n = 0;
    do {
        buf[n++] = digits[magnitude % base];
        magnitude /= base;
    } while (magnitude);
    std::basic_string<C> prefix;
    if (negative)
        prefix.push_back('-');
    if (dir.alternate && base == 16) {
        prefix.push_back('0');
        prefix.push_back(upper ? 'X' : 'x');
    }
    std::basic_string<C> body;
    for (int i = n; i < dir.precision; ++i)
        body.push_back('0');
    while (n > 0)
        body.push_back(buf[--n]);
    size_t used = prefix.size() + body.size();
    size_t pad = dir.width > 0 && (size_t)dir.width > used ? dir.width - used : 0;
    if (!dir.left && !dir.zero)
        out.Pad(pad, ' ');
    for (C c : prefix)
        out.Put(c);
    if (!dir.left && dir.zero)
        out.Pad(pad, '0');
    for (C c : body)
        out.Put(c);
    if (dir.left)
        out.Pad(pad, ' ');
}

// Formats into out; wideForm says whether %s and %c mean wide text.
template <typename C>
void Format(Output<C> &out, const C *f, va_list args, bool wideForm)
{
    while (*f && !out.Full()) {
        if (*f != '%') {
            out.Put(*f++);
            continue;
        }
        ++f;
        Directive dir;
        for (;; ++f) {
            if (*f == '-')
                dir.left = true;
            else if (*f == '#')
                dir.alternate = true;
            else if (*f == '0')
                dir.zero = true;
            else
                break;
        }
        for (; *f >= '0' && *f <= '9'; ++f)
            dir.width = dir.width < 100000 ? dir.width * 10 + (*f - '0') : dir.width;
        if (*f == '.') {
            dir.precision = 0;
            for (++f; *f >= '0' && *f <= '9'; ++f)
                dir.precision = dir.precision < 100000 ? dir.precision * 10 + (*f - '0') : dir.precision;
        }
        // Sizes: h narrow or 16 bits, l and w wide or 32 bits, I64 (and I, the
        // size of a pointer) 64 bits, I32 32 bits.
        if (*f == 'h' || *f == 'l') {
            dir.size = (char)*f++;
        } else if (*f == 'w') {
            dir.size = 'l';
            ++f;
        } else if (f[0] == 'I' && f[1] == '6' && f[2] == '4') {
            dir.size = '6';
            f += 3;
        } else if (f[0] == 'I' && f[1] == '3' && f[2] == '2') {
            f += 3;
        } else if (f[0] == 'I') {
            dir.size = '6';
            ++f;
        }
        C type = *f;
        if (type == 0)
            break;
        ++f;
        switch (type) {
        case 'c':
        case 'C': {
            bool wide = dir.size == 'h' ? false : dir.size == 'l' ? true : wideForm == (type == 'c');
            int value = va_arg(args, int);
            if ((wide ? (WCHAR)value : (char)value) == 0) // a NUL character prints nothing
                break;
            if (wide) {
                WCHAR ch = (WCHAR)value;
                PutField(out, dir, Convert(&ch, 1, (C *)nullptr));
            } else {
                char ch = (char)value;
                PutField(out, dir, Convert(&ch, 1, (C *)nullptr));
            }
            break;
        }
        case 's':
        case 'S': {
            bool wide = dir.size == 'h' ? false : dir.size == 'l' ? true : wideForm == (type == 's');
            const void *text = va_arg(args, const void *);
            if (wide)
                PutText(out, dir, static_cast<const WCHAR *>(text));
            else
                PutText(out, dir, static_cast<const char *>(text));
            break;
        }
        case 'd':
        case 'i': {
            long long value;
            if (dir.size == '6')
                value = va_arg(args, long long);
            else if (dir.size == 'h')
                value = (short)va_arg(args, int);
            else
                value = va_arg(args, int);
            unsigned long long magnitude = value < 0 ? 0ull - (unsigned long long)value : (unsigned long long)value;
            PutNumber(out, dir, magnitude, value < 0, 10, false);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            unsigned long long value;
            if (dir.size == '6')
                value = va_arg(args, unsigned long long);
            else if (dir.size == 'h')
                value = (unsigned short)va_arg(args, unsigned int);
            else
                value = va_arg(args, unsigned int);
            PutNumber(out, dir, value, false, type == 'u' ? 10 : 16, type == 'X');
            break;
        }
        case 'p': {
            Directive pointer = dir;
            pointer.precision = 16;
            PutNumber(out, pointer, (unsigned long long)(uintptr_t)va_arg(args, void *), false, 16, true);
            break;
        }
        default: // %% and unknown types: the character itself, no argument taken
            out.Put(type);
            break;
        }
    }
}

// Formats and copies the result with its NUL; answers the characters without it.
template <typename C>
int FormatInto(C *buffer, const C *format, va_list args, bool wideForm)
{
    if (!buffer)
        return 0;
    DWORD saved = GetLastError();
    Output<C> out;
    if (format) {
        va_list copy;
        va_copy(copy, args);
        Format(out, format, copy, wideForm);
        va_end(copy);
    }
    size_t n = out.text.size();
    for (size_t i = 0; i < n; ++i)
        buffer[i] = out.text[i];
    buffer[n] = 0;
    SetLastError(saved);
    return (int)n;
}

} // namespace

int WINAPI wvsprintfW(LPWSTR buffer, LPCWSTR format, va_list args)
{
    return FormatInto(buffer, format, args, true);
}

int WINAPI wvsprintfA(LPSTR buffer, LPCSTR format, va_list args)
{
    return FormatInto(buffer, format, args, false);
}

int WINAPIV wsprintfW(LPWSTR buffer, LPCWSTR format, ...)
{
    va_list args;
    va_start(args, format);
    int n = FormatInto(buffer, format, args, true);
    va_end(args);
    return n;
}

int WINAPIV wsprintfA(LPSTR buffer, LPCSTR format, ...)
{
    va_list args;
    va_start(args, format);
    int n = FormatInto(buffer, format, args, false);
    va_end(args);
    return n;
}
