// Job header: the universal exit and the PJL lines of the model's header
// template (records of type 15), the job-attribute lines formed by the maker's
// job-attribute library, the fax entry lines and the user values.
#pragma once

#include <windows.h>

#include "ddd.h"
#include "itm.h"

// Result codes; every operation answers a byte count (0 or more) or one of these.
#define JHD_E_RECORD (-110)
#define JHD_E_NO_TEXT (-120)
#define JHD_E_NO_ATTRIBUTE (-130)
#define JHD_E_SIZE_BOUND (-140)
#define JHD_E_OPERATOR (-160)
#define JHD_E_VALUE_TYPE (-170)
#define JHD_E_TEXT_OPERATOR (-175)
#define JHD_E_SETTINGS (-210)
#define JHD_E_ITEM_TYPE (-220)
#define JHD_E_ITEM_SIZE (-230)
#define JHD_E_COPY (-310)
#define JHD_E_LENGTH (-320)
#define JHD_E_FULL (-330)  // the next bytes would not fit the caller's buffer
#define JHD_E_MEMORY (-340)
#define JHD_E_UNKNOWN_ITEM (-410)
#define JHD_E_TEST_TYPE (-420)
#define JHD_E_NO_EQUALS (-440)
#define JHD_E_ATTRIBUTE_LIBRARY (-510)
#define JHD_E_SPECIAL (-610)
#define JHD_E_NAME_MODE (-620)
#define JHD_E_COPIES (-630)  // a copy count outside 1 to the model's highest; ends the header in every mode

// JobHeaderFlags: header field 26 of the main model file.
#define JHF_LONG_DOCUMENT_NAME 0x2u
#define JHF_NUP 0x4u
#define JHF_HOST_ADDRESS 0x8u
#define JHF_SOURCE_FROM_DEVMODE 0x10u
#define JHF_COPIES_RULE 0x30000u
#define JHF_ATTRIBUTE_LINES 0x40000u
#define JHF_HOST_NAME 0x200000u
#define JHF_OWNER_FROM_INPUT 0x2000000u
#define JHF_BKTP 0x4000000u
#define JHF_FAX_ENCODED 0x40000000u

#define JHD_PER_COPY_TEXT 180u
#define JHD_REMEMBERED 128u

// Fax recipients whose entry lines go at the marker line.
struct FaxEntryRange {
    WORD first;
    WORD last;
    const void *list;  // fax recipient list block (HFAX001)
};

// What the caller gives for one header.
struct HeaderRequest {
    DocumentSettings *documentSettings;
    DeviceSettings *deviceSettings;
    DWORD perCopyTextFlag;
    CHAR perCopyText[JHD_PER_COPY_TEXT];
    const WCHAR *documentName;
    DWORD jobAttributes;
    const FaxEntryRange *faxEntries;
    HANDLE printer;
    WORD bktpValue;
    DWORD bktpOffset;  // out
    SHORT paperId;
};

// The memory of the previous template line.
struct HeaderLineState {
    DWORD written;
    WCHAR lastText[JHD_REMEMBERED];
    WCHAR lastAttribute[JHD_REMEMBERED];
    BYTE flags;
};

// The builder's state for one header: request, files, library, flags and the
// caller's buffer with its capacity and the bytes written so far.
struct HeaderContext {
    HeaderRequest *request;
    ModelFile *mainFile;
    ModelFile *linkedFile;
    HMODULE attributeLibrary;
    DWORD flags;
    CHAR *buffer;
    DWORD capacity;  // bytes of buffer, the terminating NUL included
    DWORD length;
};

// Names of the job-attribute library's functions.
typedef BOOL (*JHD_NUP_FN)(WORD code, CHAR *buffer, WORD *size, void *slot);
typedef BOOL (*JHD_HOST_ADDRESS_FN)(CHAR *buffer, WORD *size, void *slot);
typedef BOOL (*JHD_OWNER_HOST_FN)(WORD mode, WORD layout, WORD source, CHAR *buffer, WORD *size, void *slot);
typedef BOOL (*JHD_OWNER_INPUT_FN)(WORD mode, CHAR *owner, WORD layout, WORD source, CHAR *buffer, WORD *size,
                                   void *slot);
typedef BOOL (*JHD_HOST_NAME_FN)(DWORD kind, CHAR *buffer, WORD *size, DWORD reserved, void *slot);

// ---- builder (jhd_build.cpp) ----

// Upper bound of the header in bytes (the NUL not counted), or -140.
INT jhd_GetHeaderSize(ModelFile *mainFile, ModelFile *linkedFile);
// Builds the header into out (capacity bytes, NUL included): the bytes written
// without the NUL, or a negative code; -330 when it would not fit. Sets bktpOffset.
INT jhd_BuildHeader(ModelFile *mainFile, ModelFile *linkedFile, HeaderRequest *request, CHAR *out,
                    DWORD capacity);
// ESC "%-12345X" into out: 9, or -310 for a null buffer (capacity at least 10).
INT jhd_WriteUel(CHAR *out);
// The line end is LF alone: 1.
INT jhd_GetLineEnd();
// Appends bytes to the header (kept NUL-terminated); count, or -330 / -310.
INT jhd_Put(HeaderContext *context, const CHAR *bytes, DWORD count);
// Appends ANSI text as it is.
INT jhd_AppendAnsi(HeaderContext *context, const CHAR *text);
// Appends wide text converted to ANSI; -340 / -310 / -320 on failure.
INT jhd_AppendWideAsAnsi(HeaderContext *context, const WCHAR *text);
// Appends both texts; the sum.
INT jhd_AppendTwo(HeaderContext *context, const WCHAR *first, const WCHAR *second);
// Appends a setting's ANSI text with CR, LF, ESC and double quotes left out, so
// that no value can end a PJL line or its quoted attribute.
INT jhd_AppendValueAnsi(HeaderContext *context, const CHAR *text);
// jhd_AppendValueAnsi of a wide text's ANSI form.
INT jhd_AppendValueWide(HeaderContext *context, const WCHAR *text);
// 1 for the bytes a setting's text may not carry into a line (CR, LF, ESC, '"').
INT jhd_IsUnsafeByte(BYTE c);
// Reads an item as the type: 1 with the value (a text pointer for STRING); -210 / -410.
INT jhd_ReadTypedValue(WORD item, HeaderRequest *request, WORD type, ULONGLONG *out);
// 1 when the item differs from the operand, 0 when equal; -210 / -410.
INT jhd_ValueDiffers(WORD item, HeaderRequest *request, WORD type, ULONGLONG operand);
// 1 skip (a repeat, or an unflagged line while item 336 is 1), 0 go on.
INT jhd_ShouldSkipLine(const HeaderLineRecord *line, HeaderRequest *request, HeaderLineState *state,
                       DWORD flags);
// Above 0 write the line, 0 drop it, or a negative code.
INT jhd_EvaluateLineTests(const HeaderLineRecord *line, HeaderRequest *request, HeaderLineState *state,
                          DWORD flags);
// 1 when the test holds, 0 when not, or a negative code.
INT jhd_CompareTest(const ChainedCondition *test, HeaderRequest *request);
// Writes one template line (without its line end): bytes or a code.
INT jhd_WriteTemplateLine(const HeaderLineRecord *line, HeaderContext *context);
// Writes the text followed by the item's value: bytes or a code.
INT jhd_FormatItemValue(const WCHAR *text, WORD item, HeaderContext *context);
// Writes the text and the item's typed value: bytes or a code.
INT jhd_FormatTypedValue(const WCHAR *text, WORD item, HeaderContext *context);
// The value 2..9998 of items 1834..1853, sorted and each once, joined by ':'.
INT jhd_FormatPaperList(const WCHAR *text, HeaderContext *context);
// The delayed-print time of items 451 and 452 (today, or tomorrow when past).
INT jhd_FormatDelayedTime(const WCHAR *text, HeaderContext *context);
// The header paper name of items 410 and 411.
INT jhd_FormatPaperName(const WCHAR *text, WORD item, HeaderContext *context);

// ---- marker line and user values (jhd_attributes.cpp) ----

// The marker line: @BKTP, the job-attribute lines, the fax entry lines.
INT jhd_WriteMarkerLine(HeaderContext *context);
INT jhd_WriteBktpPlaceholder(HeaderContext *context);
INT jhd_WriteJobAttributes(HeaderContext *context);
// 1 with the function, 0 when the library or the name is missing.
INT jhd_GetAttributeFunction(HeaderContext *context, const CHAR *name, FARPROC *function);
// Releases the job-attribute library when this header loaded it.
void jhd_FreeAttributeLibrary(HeaderContext *context);
INT jhd_WriteNupAttribute(HeaderContext *context);
INT jhd_WriteHostAddressAttribute(HeaderContext *context);
INT jhd_WriteOwnerAttribute(HeaderContext *context);
INT jhd_WriteHostNameAttribute(HeaderContext *context);
// The paper-source code of the owner attribute, or a negative code.
INT jhd_GetSourceCode(HeaderContext *context, WORD *code);
INT jhd_WriteFaxEntries(HeaderContext *context);
INT jhd_WriteAccountLine(const WCHAR *text, HeaderContext *context);
INT jhd_WriteDocumentName(const WCHAR *text, HeaderContext *context);
INT jhd_WriteUserName(const WCHAR *text, HeaderContext *context);
// 1 when every character of an ANSI name is allowed (see the document name rules).
INT jhd_CheckCharacterClasses(const CHAR *text, DWORD flags);
// The longest prefix of at most limit bytes that splits no double-byte character.
DWORD jhd_TruncateToBytes(const CHAR *text, DWORD limit);
// 1 when a user name's characters are allowed and it is not only spaces.
INT jhd_CheckUserNameChars(const CHAR *text);
// A hook on the job information record: 1.
INT jhd_SubmitJobInfo(void *jobInfo);
