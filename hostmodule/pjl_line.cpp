// PJL lines: cutting a line from the stream, the "@PJL" prefix and the tokens.
#include "pjl.h"
#include "pls.h"

#include <cstring>

#define PJL_LINE_MAX (PJL_LINE_SIZE - 1)
#define PJL_TOKEN_MAX (PJL_TOKEN_SIZE - 1)

// ASCII upper case of one character.
static CHAR pjl_Upper(CHAR c)
{
    return c >= 'a' && c <= 'z' ? (CHAR)(c - 'a' + 'A') : c;
}

// TRUE when the two texts are equal without regard to ASCII case.
BOOL pjl_EqualNoCase(LPCSTR a, LPCSTR b)
{
    for (; *a && *b; ++a, ++b)
        if (pjl_Upper(*a) != pjl_Upper(*b))
            return FALSE;
    return *a == *b;
}

// TRUE when text begins with prefix, without regard to ASCII case.
static BOOL pjl_StartsNoCase(LPCSTR text, LPCSTR prefix)
{
    for (; *prefix; ++text, ++prefix)
        if (!*text || pjl_Upper(*text) != pjl_Upper(*prefix))
            return FALSE;
    return TRUE;
}

// Cuts the next line: a line feed, CR LF or a lone CR ends it (a CR as the last
// byte leaves it incomplete); an ESC, or an "@" outside a quoted value, that is
// not the first character starts the next line; 255 characters make a full
// line. Answers the bytes taken, or 0 when the line is not complete yet.
DWORD pjl_ReadLine(const BYTE *bytes, CHAR *line, const BYTE *end)
{
    DWORD taken = 0;
    DWORD n = 0;
    BOOL quoted = FALSE;
    while (bytes + taken < end) {
        BYTE c = bytes[taken];
        if (c == '\n') {
            line[n] = 0;
            return taken + 1;
        }
        if (c == '\r') {
            if (bytes + taken + 1 >= end)
                return 0;
            line[n] = 0;
            return taken + (bytes[taken + 1] == '\n' ? 2 : 1);
        }
        if (n > 0 && (c == 0x1B || (c == '@' && !quoted))) {
            line[n] = 0;
            return taken;
        }
        if (c == '"')
            quoted = !quoted;
        line[n++] = (CHAR)c;
        ++taken;
        if (n == PJL_LINE_MAX) {
            line[n] = 0;
            return taken;
        }
    }
    return 0;
}

// Skips blanks, tabs and a universal exit; TRUE when "@PJL" (any case) follows,
// ended by a blank, a tab, a line end or the end of the line.
BOOL pjl_MatchPrefix(const CHAR **cursor)
{
    const CHAR *p = *cursor;
    while (*p == ' ' || *p == '\t')
        ++p;
    if (std::strncmp(p, PLS_UEL, PLS_UEL_LENGTH) == 0)
        p += PLS_UEL_LENGTH;
    if (!pjl_StartsNoCase(p, "@PJL"))
        return FALSE;
    CHAR after = p[4];
    if (after != ' ' && after != '\t' && after != '\r' && after != '\n' && after != 0)
        return FALSE;
    *cursor = p;
    return TRUE;
}

// Splits the line into at most 20 tokens: "=" and ":" stand alone, blanks and
// tabs separate, a quoted part (quotes included) belongs to its token, and
// after a command beginning with COMMENT the rest of the line is one token.
// Answers the number of tokens, or -1 for a line that ends inside quotes.
INT pjl_Tokenize(HostContext *context, const CHAR *cursor)
{
    std::memset(context->tokens, 0, sizeof(context->tokens));
    const CHAR *p = cursor;
    INT count = 0;
    while (count < PJL_TOKEN_COUNT) {
        while (*p == ' ' || *p == '\t')
            ++p;
        if (!*p)
            break;
        CHAR *token = context->tokens[count];
        DWORD k = 0;
        if (count == 2 && pjl_StartsNoCase(context->tokens[1], "COMMENT")) {
            while (*p && k < PJL_TOKEN_MAX)
                token[k++] = *p++;
            ++count;
            break;
        }
        if (*p == '=' || *p == ':') {
            token[0] = *p++;
            ++count;
            continue;
        }
        while (*p && *p != ' ' && *p != '\t' && *p != '=' && *p != ':') {
            if (*p == '"') {
                do {
                    if (k < PJL_TOKEN_MAX)
                        token[k++] = *p;
                    ++p;
                } while (*p && *p != '"');
                if (!*p)
                    return -1;
            }
            if (k < PJL_TOKEN_MAX)
                token[k++] = *p;
            ++p;
        }
        ++count;
    }
    return count;
}

// Token index, or "" past the last token.
LPCSTR pjl_Token(HostContext *context, INT index)
{
    if (index < 0 || index >= PJL_TOKEN_COUNT)
        return "";
    return context->tokens[index];
}

// name "=" value as the line's last words: token index is name (any case),
// index+1 is "=", index+2 is not empty and index+3 is empty.
BOOL pjl_IsAssignment(HostContext *context, INT index, LPCSTR name)
{
    return pjl_EqualNoCase(pjl_Token(context, index), name) && std::strcmp(pjl_Token(context, index + 1), "=") == 0 &&
           pjl_Token(context, index + 2)[0] != 0 && pjl_Token(context, index + 3)[0] == 0;
}

// name as the line's last word.
BOOL pjl_IsLastWord(HostContext *context, INT index, LPCSTR name)
{
    return pjl_EqualNoCase(pjl_Token(context, index), name) && pjl_Token(context, index + 1)[0] == 0;
}

// TRUE for a text of two or more characters that begins and ends with a double quote.
BOOL pjl_IsQuoted(LPCSTR text)
{
    size_t n = std::strlen(text);
    return n > 1 && text[0] == '"' && text[n - 1] == '"';
}
