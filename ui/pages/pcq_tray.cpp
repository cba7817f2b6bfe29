// The tray list's columns and texts: the column widths fitted to a control,
// one-line texts shortened with an ellipsis, and the paper and media texts of
// a tray's settings.
#include "pages/pcq.h"

namespace {

INT CandidateSum(const INT *candidates, INT count, INT levels, INT level)
{
    INT sum = 0;
    for (INT column = 0; column < count; ++column)
        sum += candidates[column * levels + level];
    return sum;
}

INT TextLength(LPCWSTR text)
{
    INT length = 0;
    while (text[length])
        ++length;
    return length;
}

// The width of text on one line of the context, 0 when it cannot be measured.
INT MeasureLine(HDC dc, LPCWSTR text, INT length)
{
    RECT box = {0, 0, 0, 0};
    if (!DrawTextW(dc, text, length, &box, DT_NOPREFIX | DT_CALCRECT | DT_SINGLELINE))
        return 0;
    return box.right - box.left;
}

// The position of the last ch in text[begin, end), -1 for none.
INT LastOf(LPCWSTR text, INT begin, INT end, WCHAR ch)
{
    for (INT i = end - 1; i >= begin; --i)
        if (text[i] == ch)
            return i;
    return -1;
}

// Appends text[begin, end) to out as far as capacity allows, keeping it ended.
void AppendSpan(WCHAR *out, INT capacity, INT *written, LPCWSTR text, INT begin, INT end)
{
    for (INT i = begin; i < end && *written < capacity - 1; ++i)
        out[(*written)++] = text[i];
    out[*written] = 0;
}

// The text without its part from the last "(" on; with keepTail what follows
// the last ")" after that "(" is kept. Only a ")" after the "(" closes the
// part; without one the text ends at the "(".
INT CutParenthesised(LPCWSTR text, WCHAR *out, INT capacity, bool keepTail)
{
    if (!text || !out || capacity <= 0)
        return 0;
    const INT length = TextLength(text);
    const INT open = LastOf(text, 0, length, u'(');
    const INT close = keepTail && open >= 0 ? LastOf(text, open + 1, length, u')') : -1;
    INT written = 0;
    AppendSpan(out, capacity, &written, text, 0, open >= 0 ? open : length);
    if (close >= 0)
        AppendSpan(out, capacity, &written, text, close + 1, length);
    return 1;
}

} // namespace

INT pcq_FitColumns(INT width, const INT *candidates, INT count, INT levels, INT *widths)
{
    if (!candidates || !widths || count <= 0 || levels <= 0)
        return 0;
    INT level = 0;
    while (level < levels && CandidateSum(candidates, count, levels, level) > width)
        ++level;
    if (level == levels) {
        // Not even the narrowest widths fit: all shrink in proportion.
        const INT sum = CandidateSum(candidates, count, levels, levels - 1);
        for (INT column = 0; column < count; ++column)
            widths[column] = sum > 0 ? MulDiv(candidates[column * levels + levels - 1], width, sum) : 0;
        return 1;
    }
    const INT sum = CandidateSum(candidates, count, levels, level);
    if (level == 0) {
        for (INT column = 0; column < count; ++column)
            widths[column] = sum > 0 ? MulDiv(candidates[column * levels], width, sum) : 0;
        return 1;
    }
    const INT wider = CandidateSum(candidates, count, levels, level - 1);
    for (INT column = 0; column < count; ++column) {
        const INT narrow = candidates[column * levels + level];
        const INT broad = candidates[column * levels + level - 1];
        widths[column] = narrow + (wider > sum ? MulDiv(broad - narrow, width - sum, wider - sum) : 0);
    }
    return 1;
}

INT pcq_DrawFittedText(HDC dc, HINSTANCE module, INT left, INT top, INT right, LPCWSTR text)
{
    if (!dc || !text)
        return 0;
    WCHAR ellipsis[PCQ_ELLIPSIS_CHARS + 1] = {};
    if (!module || LoadStringW(module, PCQ_ELLIPSIS_STRING, ellipsis, PCQ_ELLIPSIS_CHARS + 1) <= 0) {
        ellipsis[0] = ellipsis[1] = ellipsis[2] = u'.';
        ellipsis[3] = 0;
    }
    const INT ellipsisLength = TextLength(ellipsis);
    WCHAR line[PCQ_FITTED_TEXT_CHARS + PCQ_ELLIPSIS_CHARS + 1] = {};
    INT kept = TextLength(text);
    if (kept > PCQ_FITTED_TEXT_CHARS)
        kept = PCQ_FITTED_TEXT_CHARS;
    for (INT i = 0; i < kept; ++i)
        line[i] = text[i];
    INT length = kept;
    const INT space = right - left;
    // Shortening ends when no character of the text is left, even when the
    // ellipsis alone is still wider than the space.
    while (kept > 0 && MeasureLine(dc, line, length) > space) {
        --kept;
        for (INT i = 0; i < ellipsisLength; ++i)
            line[kept + i] = ellipsis[i];
        length = kept + ellipsisLength;
        line[length] = 0;
    }
    RECT box = {left, top, right, top + 0x7FFF};
    DrawTextW(dc, line, length, &box, DT_NOPREFIX | DT_SINGLELINE);
    return 1;
}

INT pcq_CutAtLastParen(LPCWSTR text, WCHAR *out, INT capacity)
{
    return CutParenthesised(text, out, capacity, false);
}

INT pcq_CustomSizeText(LPCWSTR text, WCHAR *out, INT capacity)
{
    if (!text || !out || capacity <= 0)
        return 0;
    const INT length = TextLength(text);
    INT open = -1;
    for (INT i = 0; i < length && open < 0; ++i)
        if (text[i] == u'(')
            open = i;
    const INT close = open >= 0 ? LastOf(text, open + 1, length, u')') : -1;
    // Without a "(" followed by a ")" the text is cut as any paper text.
    if (close < 0)
        return pcq_CutAtLastParen(text, out, capacity);
    INT written = 0;
    AppendSpan(out, capacity, &written, text, open + 1, close);
    return 1;
}

INT pcq_StripMediaParens(LPCWSTR text, WCHAR *out, INT capacity)
{
    return CutParenthesised(text, out, capacity, true);
}
