// Device capabilities: the answers behind DrvDeviceCapabilities by DC_ index,
// with the paper, resolution and bin lists they are built from.
#pragma once

#include <windows.h>

#include "ddd_session.h"
#include "itm.h"

// DC_ indexes answered.
#ifndef DC_FIELDS
#define DC_FIELDS 1
#define DC_PAPERS 2
#define DC_PAPERSIZE 3
#define DC_MINEXTENT 4
#define DC_MAXEXTENT 5
#define DC_BINS 6
#define DC_DUPLEX 7
#define DC_SIZE 8
#define DC_EXTRA 9
#define DC_VERSION 10
#define DC_DRIVER 11
#define DC_BINNAMES 12
#define DC_ENUMRESOLUTIONS 13
#define DC_FILEDEPENDENCIES 14
#define DC_TRUETYPE 15
#define DC_PAPERNAMES 16
#define DC_ORIENTATION 17
#define DC_COPIES 18
#define DC_COLLATE 22
#define DC_PRINTRATE 26
#define DC_PRINTRATEUNIT 27
#define DC_MEDIAREADY 29
#define DC_STAPLE 30
#define DC_PRINTRATEPPM 31
#define DC_COLORDEVICE 32
#endif
#ifndef DCTT_DOWNLOAD
#define DCTT_BITMAP 0x1L
#define DCTT_DOWNLOAD 0x2L
#define DCTT_SUBDEV 0x4L
#endif

// Readiness flags handed to itm_DeviceCapabilities.
#define ITM_CAPS_MODEL 1u
#define ITM_CAPS_DOCUMENT 2u
#define ITM_CAPS_DEVICE 4u

#define ITM_PAPER_NAME_CHARS 64u
#define ITM_BIN_NAME_CHARS 24u

// One paper of the paper list: code, name, size in 0.1 mm.
struct PaperListEntry {
    WORD code;
    WCHAR name[ITM_PAPER_NAME_CHARS];
    INT width;
    INT height;
};
static_assert(sizeof(PaperListEntry) == 140);
static_assert(offsetof(PaperListEntry, width) == 132);

// One available bin: id and name (24 characters at most and a NUL).
struct BinListEntry {
    WORD id;
    WCHAR name[ITM_BIN_NAME_CHARS + 1];
};
static_assert(sizeof(BinListEntry) == 52);

// Flags of a SourceOption.
#define ITM_SOURCE_TRAY 1u
#define ITM_SOURCE_AVAILABLE 2u

// One choice of a paper source item: its display text (a copy, GlobalFree), value and flags.
struct SourceOption {
    WCHAR *text;
    WORD value;
    WORD flags;
};

// Handler of one DC_ index.
typedef LONG (*CapsHandler)(HANDLE printer, WORD index, void *output, WORD flags, DocumentSettings *document,
                            DeviceSettings *device, ModelSession *session);

struct CapsRow {
    WORD index;
    CapsHandler handler;
};

// The dispatch table, ended by a row with a null handler.
extern const CapsRow itm_CapsTable[];

// The answer of a DC_ index; -1 for an index not in the table or a handler
// whose needed readiness flags are not all set. A null output asks for the count.
LONG itm_DeviceCapabilities(HANDLE printer, WORD index, void *output, WORD flags, DocumentSettings *document,
                            DeviceSettings *device, ModelSession *session);
// Number of papers of item 8, filling out when given; 0 on failure.
INT itm_ListPapers(HANDLE printer, DocumentSettings *document, DeviceSettings *device, ModelSession *session,
                   PaperListEntry *out);
// Number of resolution choices of item 14, filling out when given; 0 when none or unreadable.
INT itm_ListResolutions(ModelSession *session, DWORD *out);
// A new list (GlobalFree) of the bins the constraints allow; 1, or 0.
INT itm_ListAvailableBins(HANDLE printer, ModelSession *session, DocumentSettings *document, DeviceSettings *device,
                          WORD *count, BinListEntry **list);
// A new array of the choices of item 13 or 265; 1, or 0 for another item or a failure.
INT itm_ListSourceOptions(ModelSession *session, WORD item, WORD *count, SourceOption **list);
// Frees the texts and the array of itm_ListSourceOptions.
void itm_FreeSourceOptions(WORD count, SourceOption *list);
// The DC_ index of a name such as "DC_PAPERS", or 0.
WORD itm_CapsIndexByName(const char *name);
// The name of a DC_ index of the table, or null.
const char *itm_CapsName(WORD index);
