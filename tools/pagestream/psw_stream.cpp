// Byte-code writer: commands, attributes, data blocks and blank-line counts,
// with the parser's nesting and operator tracked so that every command lands
// where the host module takes it.
#include "psw_stream.h"

#include "rst.h"

#include <stdlib.h>
#include <string.h>

namespace {

// Byte that follows each tag and is not examined by the parser.
const BYTE kUnexamined = 0x00;

// Makes room for more bytes; FALSE when memory fails.
BOOL Reserve(PswStream *s, DWORD more)
{
    if (s->failed) {
        return FALSE;
    }
    if (more > 0xFFFFFFFFu - s->length) {
        s->failed = TRUE;
        return FALSE;
    }
    DWORD need = s->length + more;
    if (need <= s->capacity) {
        return TRUE;
    }
    size_t grown = (size_t)s->capacity * 2;
    if (grown < need) {
        grown = need;
    }
    if (grown < 256) {
        grown = 256;
    }
    if (grown > 0xFFFFFFFFu) {
        grown = 0xFFFFFFFFu;
    }
    BYTE *bigger = (BYTE *)realloc(s->data, grown);
    if (bigger == NULL) {
        s->failed = TRUE;
        return FALSE;
    }
    s->data = bigger;
    s->capacity = (DWORD)grown;
    return TRUE;
}

// Appends one byte (room reserved by the caller).
inline void Put(PswStream *s, BYTE b) { s->data[s->length++] = b; }

// Appends a uint16 (room reserved by the caller).
inline void PutWord(PswStream *s, WORD w)
{
    Put(s, (BYTE)w);
    Put(s, (BYTE)(w >> 8));
}

// Refuses a call: marks the stream failed and answers FALSE.
BOOL Refuse(PswStream *s)
{
    s->failed = TRUE;
    return FALSE;
}

// Writes a one-byte operator valid at nesting `from`; moves to nesting `to`
// with operator `op`.
BOOL Operator(PswStream *s, BYTE code, BYTE from, BYTE to, BYTE op)
{
    if (s->failed || s->nesting != from) {
        return Refuse(s);
    }
    if (!Reserve(s, 1)) {
        return FALSE;
    }
    Put(s, code);
    s->nesting = to;
    s->op = op;
    return TRUE;
}

// Sets the operator of the data section (0x52 or 0x54) unless it is current.
BOOL DataOperator(PswStream *s, BYTE op)
{
    if (s->failed || s->nesting != 3) {
        return Refuse(s);
    }
    if (s->op == op) {
        return TRUE;
    }
    return Operator(s, op, 3, 3, op);
}

// True when a page attribute tag takes two uint16 values.
inline bool TwoWords(BYTE tag) { return tag == PSW_ATTR_CUSTOM_SIZE || tag == PSW_ATTR_97; }

// True when the row of bytes is all zero.
bool IsBlank(const BYTE *row, DWORD length)
{
    DWORD i = 0;
    // Eight bytes a word: most rows of a page are blank.
    for (; i + 8 <= length; i += 8) {
        ULONGLONG word;
        memcpy(&word, row + i, 8);
        if (word != 0) {
            return false;
        }
    }
    for (; i < length; i++) {
        if (row[i] != 0) {
            return false;
        }
    }
    return true;
}

} // namespace

// Starts an empty stream.
void psw_Init(PswStream *s) { memset(s, 0, sizeof(*s)); }

// Frees the stream's bytes.
void psw_Free(PswStream *s)
{
    free(s->data);
    memset(s, 0, sizeof(*s));
}

// Appends bytes unchanged.
BOOL psw_Bytes(PswStream *s, const void *bytes, DWORD length)
{
    if (length != 0 && bytes == NULL) {
        return Refuse(s);
    }
    if (!Reserve(s, length)) {
        return FALSE;
    }
    if (length != 0) {
        memcpy(s->data + s->length, bytes, length);
    }
    s->length += length;
    return TRUE;
}

// Appends a NUL-terminated text.
BOOL psw_Text(PswStream *s, const char *text)
{
    if (text == NULL) {
        return Refuse(s);
    }
    return psw_Bytes(s, text, (DWORD)strlen(text));
}

// Appends the universal exit; the parser leaves the byte code for PJL.
BOOL psw_UniversalExit(PswStream *s) { return psw_Text(s, PSW_UEL); }

// Begin job: outside a job only.
BOOL psw_BeginJob(PswStream *s) { return Operator(s, KOP_BEGIN_JOB, 0, 1, KOP_BEGIN_JOB); }

// A job attribute: right after begin job. 0x81 takes one byte; 0x82 and 0x83
// take a byte and are written as four bytes, as the parser skips them.
BOOL psw_JobAttribute(PswStream *s, BYTE tag, BYTE value)
{
    if (s->failed || s->op != KOP_BEGIN_JOB || tag < 0x81 || tag > 0x83) {
        return Refuse(s);
    }
    DWORD size = tag == PSW_ATTR_STRICT ? 3 : 4;
    if (!Reserve(s, size)) {
        return FALSE;
    }
    Put(s, tag);
    Put(s, kUnexamined);
    Put(s, value);
    if (size == 4) {
        Put(s, 0);
    }
    return TRUE;
}

// End job: in a job, outside a page.
BOOL psw_EndJob(PswStream *s) { return Operator(s, KOP_END_JOB, 1, 0, 0); }

// Begin page: in a job.
BOOL psw_BeginPage(PswStream *s) { return Operator(s, KOP_BEGIN_PAGE, 1, 2, KOP_BEGIN_PAGE); }

// A one-byte page attribute: after begin page, before the data section.
BOOL psw_PageAttribute(PswStream *s, BYTE tag, BYTE value)
{
    if (s->failed || s->op != KOP_BEGIN_PAGE || tag < 0x91 || tag > 0x9C || TwoWords(tag)) {
        return Refuse(s);
    }
    if (!Reserve(s, 3)) {
        return FALSE;
    }
    Put(s, tag);
    Put(s, kUnexamined);
    Put(s, value);
    return TRUE;
}

// A page attribute of two uint16 (custom size, 0x97).
BOOL psw_PageAttribute2(PswStream *s, BYTE tag, WORD first, WORD second)
{
    if (s->failed || s->op != KOP_BEGIN_PAGE || !TwoWords(tag)) {
        return Refuse(s);
    }
    if (!Reserve(s, 6)) {
        return FALSE;
    }
    Put(s, tag);
    Put(s, kUnexamined);
    PutWord(s, first);
    PutWord(s, second);
    return TRUE;
}

// End page: in a page, outside its data section.
BOOL psw_EndPage(PswStream *s) { return Operator(s, KOP_END_PAGE, 2, 1, 0); }

// Begin data: in a page. The parser fixes the page size here.
BOOL psw_BeginData(PswStream *s) { return Operator(s, KOP_BEGIN_DATA, 2, 3, 0); }

// End data: in a data section.
BOOL psw_EndData(PswStream *s) { return Operator(s, KOP_END_DATA, 3, 2, 0); }

// One raster line: the tag, a byte, the form (1 uint8, 2 uint16, 4 uint32 length), the data.
BOOL psw_DataBlock(PswStream *s, const BYTE *data, DWORD length)
{
    // A length of 0 would be read as 1.
    if (length == 0 || data == NULL) {
        return Refuse(s);
    }
    if (!DataOperator(s, KOP_DATA_BLOCKS)) {
        return FALSE;
    }
    DWORD header = length <= 0xFF ? 4 : length <= 0xFFFF ? 5 : 7;
    if (!Reserve(s, header) || !Reserve(s, header + length)) {
        return FALSE;
    }
    Put(s, PSW_TAG_DATA);
    Put(s, kUnexamined);
    if (header == 4) {
        Put(s, 1);
        Put(s, (BYTE)length);
    } else if (header == 5) {
        Put(s, 2);
        PutWord(s, (WORD)length);
    } else {
        Put(s, 4);
        PutWord(s, (WORD)length);
        PutWord(s, (WORD)(length >> 16));
    }
    memcpy(s->data + s->length, data, length);
    s->length += length;
    return TRUE;
}

// Blank lines: counts of at most 65535 per command.
BOOL psw_BlankLines(PswStream *s, DWORD count)
{
    if (count == 0) {
        return s->failed ? FALSE : TRUE;
    }
    if (!DataOperator(s, KOP_BLANK_LINES)) {
        return FALSE;
    }
    while (count > 0) {
        WORD n = count > 0xFFFF ? 0xFFFF : (WORD)count;
        if (!Reserve(s, 4)) {
            return FALSE;
        }
        Put(s, PSW_TAG_BLANK);
        Put(s, kUnexamined);
        PutWord(s, n);
        count -= n;
    }
    return TRUE;
}

// A bitmap's data section: blank rows as counts, other rows as data blocks.
BOOL psw_WriteRaster(PswStream *s, const BYTE *bitmap, DWORD stride, DWORD lineBytes, DWORD lines,
                     BYTE compression)
{
    if ((bitmap == NULL && lines != 0) || lineBytes == 0 || stride < lineBytes) {
        return Refuse(s);
    }
    if (!psw_BeginData(s)) {
        return FALSE;
    }
    BYTE *encoded = NULL;
    if (compression == PSW_COMPRESSION_ENCODED) {
        encoded = (BYTE *)malloc((size_t)lineBytes + 1);
        if (encoded == NULL) {
            return Refuse(s);
        }
    }
    DWORD blank = 0;
    BOOL ok = TRUE;
    for (DWORD row = 0; row < lines && ok; row++) {
        const BYTE *line = bitmap + (size_t)row * stride;
        if (IsBlank(line, lineBytes)) {
            blank++;
            continue;
        }
        ok = psw_BlankLines(s, blank);
        blank = 0;
        if (ok && encoded != NULL) {
            ok = psw_DataBlock(s, encoded, rst_EncodeLine(line, encoded, lineBytes));
        } else if (ok) {
            ok = psw_DataBlock(s, line, lineBytes);
        }
    }
    free(encoded);
    // Blank rows at the foot are written too, though the page end pads with them.
    return ok && psw_BlankLines(s, blank) && psw_EndData(s);
}
