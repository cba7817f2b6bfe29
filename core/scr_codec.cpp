// Credential texts: the key-driven byte scrambler, Base64 (RFC 4648 alphabet,
// "=" padding, no line breaks) and the combined conversions.
#include "scr.h"

#include "itm.h"
#include "utl_text.h"

// The key every stored secret was made with; kept as the default of the setting.
const BYTE SCR_BUILTIN_KEY[4] = {0xA7, 0x5C, 0x3E, 0x91};

// A character's position is its six-bit value, so Base64Value has to stay the exact inverse of
// this table.
static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Reads the key from brenna.cfg; the built-in key when absent or malformed.
INT scr_GetScrambleKey(BYTE key[4])
{
    // The default goes in first, so each early return below leaves a complete usable key.
    for (INT k = 0; k < 4; k++)
        key[k] = SCR_BUILTIN_KEY[k];
    WCHAR path[MAX_PATH + 1];
    if (!itm_CopyDriverDirectory(path, (INT)sizeof(path)) || !path[0])
        return 1;
    // The sum leaves one unit of the array for the terminator. The name is appended without a
    // separator, so the directory has to end in one already.
    if (lstrlenW(path) + lstrlenW(TEXT("brenna.cfg")) > MAX_PATH)
        return 1;
    lstrcatW(path, TEXT("brenna.cfg"));
    WCHAR value[32];
    DWORD got = GetPrivateProfileStringW(SCR_KEY_SECTION, SCR_KEY_NAME, TEXT(""), value, 32, path);
    if (got != 8)
        return 1;
    // Digits are collected apart from key, so a bad digit in a later pair cannot leave a mix of
    // configured and built-in bytes.
    BYTE parsed[4];
    for (INT k = 0; k < 4; k++) {
        INT high = utl_HexDigit(value[2 * k]);
        INT low = utl_HexDigit(value[2 * k + 1]);
        if (high < 0 || low < 0)
            return 1;
        // Two digits make one byte, high digit first: "1F" gives 1 * 16 + 15 = 31.
        parsed[k] = (BYTE)(high * 16 + low);
    }
    for (INT k = 0; k < 4; k++)
        key[k] = parsed[k];
    return 1;
}

// Scrambles whole groups of four, then the rest; stops with -3 at the first
// group that would pass the capacity.
INT scr_XorScramble(const BYTE *in, INT length, BYTE *out, INT *outLength, INT capacity)
{
    if (!in || !out || !outLength)
        return SCR_NULL_ARGUMENT;
    if (length <= 0 || capacity <= 0)
        return SCR_BAD_LENGTH;
    BYTE key[4];
    scr_GetScrambleKey(key);
    *outLength = 0;
    INT i = 0;
    for (; i + 4 <= length; i += 4) {
        // The check precedes the group's writes. With length 6 and capacity 5 the first group is
        // written, *outLength stays 4 and the tail is refused.
        if (*outLength + 4 > capacity)
            return SCR_TOO_SMALL;
        *outLength += 4;
        for (INT k = 0; k < 4; k++)
            out[i + k] = (BYTE)(in[i + k] ^ key[k]);
    }
    // One to three bytes can remain. They take the key from byte 0 again, as each full group does,
    // so a byte's key depends only on its index modulo 4.
    INT rest = length - i;
    if (rest > 0) {
        if (*outLength + rest > capacity)
            return SCR_TOO_SMALL;
        *outLength += rest;
        for (INT k = 0; k < rest; k++)
            out[i + k] = (BYTE)(in[i + k] ^ key[k]);
    }
    return SCR_OK;
}

INT scr_EncodedSize(INT length)
{
    if (length < 0)
        return SCR_NO_MEMORY;
    // Beyond this bound the product below would pass the range of INT.
    if (length > (0x7FFFFFFF / 4) * 3 - 3)
        return SCR_NO_MEMORY;
    // Rounds up to whole groups of three: 5 bytes give 7 / 3 = 2 groups, 8 characters and one for
    // the terminator, 9.
    return (length + 2) / 3 * 4 + 1;
}

// Standard Base64 of length bytes; nothing is written when the capacity is short.
INT scr_Base64Encode(const BYTE *in, INT length, char *out, INT *outLength, INT capacity)
{
    if (!in || !out || !outLength)
        return SCR_NULL_ARGUMENT;
    if (length <= 0 || capacity <= 0)
        return SCR_BAD_LENGTH;
    INT needed = scr_EncodedSize(length);
    if (needed < 0)
        return SCR_BAD_LENGTH;
    // The terminator's place is demanded although none is written: 5 bytes need capacity 9, while
    // *outLength becomes 8.
    if (capacity < needed)
        return SCR_TOO_SMALL;
    INT o = 0;
    for (INT i = 0; i < length; i += 3) {
        INT left = length - i;
        // Up to three bytes are packed into 24 bits, and bytes that are missing count as zero. The
        // bytes 77 and 97 give 0x4D6100, whose six-bit parts 19, 22 and 4 print as "TWE", with "="
        // for the missing third byte.
        DWORD group = (DWORD)in[i] << 16;
        if (left > 1)
            group |= (DWORD)in[i + 1] << 8;
        if (left > 2)
            group |= in[i + 2];
        out[o++] = kAlphabet[(group >> 18) & 63];
        out[o++] = kAlphabet[(group >> 12) & 63];
        out[o++] = left > 1 ? kAlphabet[(group >> 6) & 63] : '=';
        out[o++] = left > 2 ? kAlphabet[group & 63] : '=';
    }
    *outLength = o;
    return SCR_OK;
}

// Value of a Base64 character, or -1 outside the alphabet.
static INT Base64Value(char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

// Characters 9 to 13 and the space, skipped anywhere in the text.
static bool IsBlank(char c)
{
    return c == ' ' || (c >= 9 && c <= 13);
}

// The next significant character at *pos (NUL at the end of the text or its length).
static char NextSignificant(const char *text, INT length, INT *pos)
{
    // The cast-free NUL test comes before the blank test so that a NUL inside the given length
    // also ends the text.
    while (*pos < length && text[*pos] && IsBlank(text[*pos]))
        (*pos)++;
    if (*pos >= length || !text[*pos])
        return 0;
    return text[(*pos)++];
}

// Decodes groups of four significant characters; a partial group of one or two
// characters gives nothing, padding ends the text. A character outside the
// alphabet is refused with SCR_BAD_LENGTH rather than read as a value.
INT scr_Base64Decode(const char *text, INT length, BYTE *out, INT *outLength, INT capacity)
{
    if (!text || !out || !outLength)
        return SCR_NULL_ARGUMENT;
    if (length <= 0 || capacity <= 0)
        return SCR_BAD_LENGTH;
    // Keeps the length + 3 of the rounding below from overflowing.
    if (length > 0x7FFFFFFF - 3)
        return SCR_BAD_LENGTH;
    INT limit = (length + 3) / 4 * 4;
    // The capacity is judged by the raw length, blanks and padding included, so it may exceed what
    // is finally produced: 5 characters require 6 bytes.
    if ((LONGLONG)capacity < (LONGLONG)limit / 4 * 3)
        return SCR_TOO_SMALL;
    INT produced = 0;
    INT pos = 0;
    for (;;) {
        INT start = pos;
        char c0 = NextSignificant(text, length, &pos);
        if (!c0 || start >= limit)
            break;
        char c1 = NextSignificant(text, length, &pos);
        if (!c1)
            break;
        char c2 = NextSignificant(text, length, &pos);
        // The first byte is written only once a third character is present, which is why "TW"
        // gives no output. An unpadded "TWE" still gives its first byte, 77, and ends successfully
        // at the missing fourth character.
        if (!c2)
            break;
        INT v0 = Base64Value(c0), v1 = Base64Value(c1);
        INT v2 = c2 == '=' ? 0 : Base64Value(c2);
        // Only the third and fourth places accept "=". In the first two it has no value and the
        // text is refused; *outLength is then left unset, though earlier groups are already in
        // out.
        if (v0 < 0 || v1 < 0 || v2 < 0)
            return SCR_BAD_LENGTH;
        if (produced >= capacity)
            return SCR_TOO_SMALL;
        out[produced++] = (BYTE)((v0 << 2) | (v1 >> 4));
        // Ends here without looking at the fourth character; whatever follows the padding is
        // ignored.
        if (c2 == '=')
            break;
        char c3 = NextSignificant(text, length, &pos);
        if (!c3)
            break;
        INT v3 = c3 == '=' ? 0 : Base64Value(c3);
        if (v3 < 0)
            return SCR_BAD_LENGTH;
        if (produced >= capacity)
            return SCR_TOO_SMALL;
        out[produced++] = (BYTE)(((v1 & 15) << 4) | (v2 >> 2));
        if (c3 == '=')
            break;
        if (produced >= capacity)
            return SCR_TOO_SMALL;
        out[produced++] = (BYTE)(((v2 & 3) << 6) | v3);
    }
    *outLength = produced;
    return SCR_OK;
}

// Works through a temporary copy, so the input stays unchanged. *outLength is set by the encoder
// alone and keeps its old value on failure.
INT scr_ScrambleToBase64(const BYTE *in, INT length, char *text, INT *outLength, INT capacity)
{
    if (!in || !text || !outLength)
        return SCR_NULL_ARGUMENT;
    if (length <= 0 || capacity <= 0)
        return SCR_BAD_LENGTH;
    // Guards the length + 1 used for the allocation and the capacity.
    if (length == 0x7FFFFFFF)
        return SCR_NO_MEMORY;
    BYTE *temp = (BYTE *)GlobalAlloc(GPTR, (SIZE_T)length + 1);
    if (!temp)
        return SCR_NO_MEMORY;
    INT scrambled = 0;
    INT result = scr_XorScramble(in, length, temp, &scrambled, length + 1);
    if (result == SCR_OK)
        result = scr_Base64Encode(temp, scrambled, text, outLength, capacity);
    ZeroMemory(temp, (SIZE_T)length + 1);
    GlobalFree(temp);
    return result;
}

// Reverses the order of scr_ScrambleToBase64. Text that decodes to zero bytes fails with
// SCR_BAD_LENGTH, because scr_XorScramble refuses an empty input.
INT scr_UnscrambleFromBase64(const char *text, INT length, BYTE *out, INT *outLength, INT capacity)
{
    if (!text || !out || !outLength)
        return SCR_NULL_ARGUMENT;
    if (length <= 0 || capacity <= 0)
        return SCR_BAD_LENGTH;
    if (length == 0x7FFFFFFF)
        return SCR_NO_MEMORY;
    // One byte more than the text is enough for the decoder's capacity rule from two characters
    // up: 5 characters need 6 bytes. A single character is refused as too small.
    BYTE *temp = (BYTE *)GlobalAlloc(GPTR, (SIZE_T)length + 1);
    if (!temp)
        return SCR_NO_MEMORY;
    INT decoded = 0;
    INT result = scr_Base64Decode(text, length, temp, &decoded, length + 1);
    if (result == SCR_OK)
        result = scr_XorScramble(temp, decoded, out, outLength, capacity);
    ZeroMemory(temp, (SIZE_T)length + 1);
    GlobalFree(temp);
    return result;
}

// Encodes or decodes through the ANSI code page; the clear bytes never outlive the call.
INT scr_ConvertSecretText(SHORT mode, LPCWSTR text, LPWSTR *out)
{
    // Empty text counts as a failure, and *out is not touched on any failing path.
    if (!text || !out || !text[0])
        return 0;
    LPSTR ansi = NULL;
    INT ansiLength = 0;
    if (!utl_WideToAcp(text, &ansi, &ansiLength) || !ansi || ansiLength <= 0) {
        utl_FreeMemory(ansi);
        return 0;
    }
    INT ok = 0;
    LPWSTR wide = NULL;
    INT wideLength = 0;
    if (mode == SCR_MODE_ENCODE) {
        INT size = scr_EncodedSize(ansiLength);
        char *buffer = size > 0 ? (char *)GlobalAlloc(GPTR, (SIZE_T)size) : NULL;
        INT written = 0;
        if (buffer && scr_ScrambleToBase64((const BYTE *)ansi, ansiLength, buffer, &written, size) == SCR_OK &&
            written < size) {
            // The encoder writes no terminator, and the conversion gets no length, so it is added
            // here. scr_EncodedSize has counted its place.
            buffer[written] = 0;
            ok = utl_AcpToWide(buffer, &wide, &wideLength);
        }
        GlobalFree(buffer);
    } else {
        // The extra byte serves an unpadded tail of three characters: 7 characters decode to 3 + 1
        // = 4 bytes, exactly this size. The allocation adds another byte for the terminator.
        INT size = ansiLength / 4 * 3 + 1;
        BYTE *buffer = (BYTE *)GlobalAlloc(GPTR, (SIZE_T)size + 1);
        INT written = 0;
        if (buffer && scr_UnscrambleFromBase64(ansi, ansiLength, buffer, &written, size) == SCR_OK) {
            buffer[written] = 0;
            ok = utl_AcpToWide((LPCSTR)buffer, &wide, &wideLength);
        }
        if (buffer) {
            // The buffer holds the clear text after decoding, so it is cleared over its full
            // allocated size before being freed.
            ZeroMemory(buffer, (SIZE_T)size + 1);
            GlobalFree(buffer);
        }
    }
    // When encoding, these bytes are the clear credential. Clearing has to come before the release
    // and uses the length reported by the conversion.
    ZeroMemory(ansi, (SIZE_T)ansiLength);
    utl_FreeMemory(ansi);
    if (!ok || !wide) {
        utl_FreeMemory(wide);
        return 0;
    }
    *out = wide;
    return 1;
}
