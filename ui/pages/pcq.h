// The printer's configuration as the sheets show it: the printer picture's
// tooltips of the tray list.
#pragma once

#include "controls/ctl_list.h"
#include "engine/pge_records.h"

#include "ddd.h"
#include "vdz_library.h"

// One tray of the printer picture: its tool id, the model's installed-source
// bit, the items of its region and of whether it is shown, and the byte offset
// of its tip text in the PrinterTipRecord.
struct PrinterTipRow {
    WORD trayKey;
    DWORD sourceBit;
    WORD regionItem;
    WORD shownItem;
    DWORD textOffset;
};
// The trays, ended by a zero row.
extern const PrinterTipRow PrinterTipTable[];

// The most characters of a tip text with its terminator.
#define PCQ_TIP_TEXT_CHARS 128

// A sheet's printer tooltips: the page tooltip window, the installed sources
// and a tip text for each tray of the table.
struct PrinterTipRecord {
    HWND tooltip;
    DWORD installedSources;
    WCHAR texts[13][PCQ_TIP_TEXT_CHARS];
};

// The installed-source bit of a paper-source record id; 0 for others.
DWORD pcq_InstalledSourceBit(WORD sourceId);
// The bits of the model's paper-source records; 1, 0 when it has none or one cannot be read.
INT pcq_GetInstalledSources(ModelSession *model, DWORD *mask);
// The tip text slot of a table row in the record; null when out of it.
WCHAR *pcq_TipTextSlot(PrinterTipRecord *tips, const PrinterTipRow *row);

// Frees the sheet's printer tooltips record and clears the slot; 1.
INT pcq_FreePrinterTips(SheetState *sheet);

// 1 when the sheet of the page holds its printer tooltips record (made on
// first use from the model's paper sources and the page tooltip window); 0
// when it cannot be made.
INT pcq_EnsurePrinterTips(HWND page);
// Adds a tool of empty text for each installed tray; 1 when every tool was added.
INT pcq_AddPrinterTips(HWND page);
// Updates the tools' regions and texts; 1 when every tool was updated.
INT pcq_UpdatePrinterTips(MessageContext *context, HWND page);
// The tip text of a tray (paper size item P, orientation item S) into text
// (at most chars - 1 characters); 1, or 0 when no text can be had.
INT pcq_MakeTrayTipText(MessageContext *context, HWND page, WORD trayKey, WORD paperItem, WORD orientItem,
                        WCHAR *text, INT chars);

// ---- tray list (pcq_tray.cpp) ----

// The ellipsis of shortened texts (resource string 477) and its most characters.
#define PCQ_ELLIPSIS_STRING 477
#define PCQ_ELLIPSIS_CHARS 8
// The most characters of a text drawn in a column.
#define PCQ_FITTED_TEXT_CHARS 255

// Fits count columns into width. candidates holds levels widths per column
// (wide first, then narrower), column after column. The first level whose sum
// fits is widened towards the level before it; the wide level grows to fill
// the width; when none fits the narrowest shrink in proportion. 1, 0 on bad
// arguments.
INT pcq_FitColumns(INT width, const INT *candidates, INT count, INT levels, INT *widths);
// Draws text (its first 255 characters) on one line from left to right,
// shortened with the ellipsis while it is wider; 1, 0 on bad arguments.
INT pcq_DrawFittedText(HDC dc, HINSTANCE module, INT left, INT top, INT right, LPCWSTR text);
// The text up to its last "(" (all of it without one); 1, 0 on bad arguments.
INT pcq_CutAtLastParen(LPCWSTR text, WCHAR *out, INT capacity);
// A custom size's text: what stands between its first "(" and the last ")"
// after it; a text without them is cut at its last "("; 1, 0 on bad arguments.
INT pcq_CustomSizeText(LPCWSTR text, WCHAR *out, INT capacity);
// A media text without its parenthesised part (its last "(" through the last
// ")" after it); a "(" without a ")" after it ends the text; 1, 0 on bad arguments.
INT pcq_StripMediaParens(LPCWSTR text, WCHAR *out, INT capacity);

// The tray items of the first tray-table row; row k's items follow at + k.
#define PCQ_FIRST_PAPER_ITEM 6145
#define PCQ_FIRST_ORIENTATION_ITEM 6160
#define PCQ_FIRST_MEDIA_ITEM 6175
// The feed-orientation icons of the paper column: orientation 1, and any other.
#define PCQ_ICON_UPRIGHT 1011
#define PCQ_ICON_TURNED 1012

// Where one entry's parts go, in the control's client coordinates: the tray
// name from left to paper, the paper and orientation from paper to media, the
// media from media to right; top is the text's top line.
struct PcqTrayColumns {
    INT left, top, paper, media, right;
};

// The kind data of a single-item list or combo row that draws its entries
// as tray-list entries.
extern const ListSpec pcq_TrayListSpec;
// The draw callback of the tray list's rows: the engine's entry drawing
// with pcq_DrawTrayEntry painting the text; 1 drawn.
INT pcq_TrayListDrawHandler(MessageContext *context, const ControlRow *row, const ListSpec *listing, INT index,
                            const DRAWITEMSTRUCT *draw);
// Paints one entry's columns after its background and icon (x, y: where its
// text starts): the tray's name, and the paper, orientation and media of a
// tray of the tray table or what another source shows; 1, 0 when the entry's
// text cannot be read.
INT pcq_DrawTrayEntry(MessageContext *context, const ControlRow *row, const DRAWITEMSTRUCT *draw, INT index, INT x,
                      INT y);
// The paper column (the orientation icon, the paper and orientation texts)
// and the media column of a tray with these items; 1.
INT pcq_DrawTrayDetails(MessageContext *context, HDC dc, WORD paperItem, WORD orientItem, WORD mediaItem,
                        const PcqTrayColumns *place);
// The media column of a source without tray items: the automatic selection's
// media (key 7) or the manual sources' kind (keys 4 and 260); 1.
INT pcq_DrawSourceDetails(MessageContext *context, HDC dc, DWORD controlId, WORD trayKey, const PcqTrayColumns *place);

// ---- The printer query: sources, binding and comparisons (pcq_query.cpp) ----

// A tray as the printer reports it: sizes in micrometres.
struct TrayInfo {
    DWORD number;
    DWORD mediaDirection;
    DWORD feedSize;
    DWORD crossFeedSize;
    WCHAR mediaName[256];
};

// A user-defined paper handed in by the caller (tenths of a millimetre).
struct UserPaperEntry {
    WORD paperCode;
    WORD width;
    WORD height;
};
static_assert(sizeof(UserPaperEntry) == 6);

// A paper of the model (tenths of a millimetre).
struct ModelPaperEntry {
    WORD paperCode;
    WORD width;
    WORD height;
};

// A media name of the model.
struct ModelMediaEntry {
    WORD mediaCode;
    const WCHAR *name;
};

// A paper source of the model with its custom-size limits, the paper codes
// it accepts and the device tray number the mappings gave it.
struct ModelTrayInfo {
    WORD trayKey;
    WORD minWidth;
    WORD minHeight;
    WORD maxWidth;
    WORD maxHeight;
    WORD paperCount;
    const WORD *papers;
    WORD deviceTray;
};

// One opening of the device-access library: its path, the loaded module and
// the device handle. The module stays loaded from the opening to the close,
// so that every call of the opening reaches the same instance.
struct PcqLibrary {
    CHAR path[MAX_PATH];
    HMODULE module;
    VIDIZAHANDLE device;
};

// The port monitor's media codes to media names; a code not in it gives "Anything".
const WCHAR *pcq_MonitorMediaName(INT code);

// True for "LPT1:" to "LPT3:" and names beginning "USB", "VTUSB" or "KDRUSB".
BOOL pcq_IsBidiPort(LPCWSTR port);
// True when the printer's port is two-way and two-way communication is on.
BOOL pcq_UseMonitorData(HANDLE printer);

// Sets the opening's library path (up to 259 characters); a later call
// succeeds only with the same path. 1 or 0.
INT pcq_SetLibraryPath(PcqLibrary *library, LPCSTR path);
// The binding: the library's functions through the opening. The opening loads
// the library and the close frees it; a library or function that cannot be
// had answers 0 for the opening and 1 for the others.
VIDIZAHANDLE pcq_LibOpenDevice(PcqLibrary *library, LPCSTR connection, LPCSTR model, DWORD flags);
INT pcq_LibCloseDevice(PcqLibrary *library, VIDIZAHANDLE handle);
INT pcq_LibSelectDevice(PcqLibrary *library, VIDIZAHANDLE handle, HWND window, LPCSTR port, LPCSTR device,
                        LPCSTR select);
INT pcq_LibSetAttribute(PcqLibrary *library, VIDIZAHANDLE handle, LPCSTR name, const void *value);
INT pcq_LibGetValueBoolean(PcqLibrary *library, VIDIZAHANDLE handle, LPCSTR name, WORD index, DWORD *value);
INT pcq_LibGetValueInteger(PcqLibrary *library, VIDIZAHANDLE handle, LPCSTR name, WORD index, INT *value);
INT pcq_LibGetValueUInteger(PcqLibrary *library, VIDIZAHANDLE handle, LPCSTR name, WORD index, DWORD *value);
INT pcq_LibGetValueString(PcqLibrary *library, VIDIZAHANDLE handle, LPCSTR name, WORD index, CHAR *buffer);

// Compares a condition's constant K with the queried value V: 1 with *holds
// set, 0 for a comparison error (types or sizes that do not match, an
// operator the type does not know).
INT pcq_TestCondition(const ChainedCondition *condition, const ValueRecord *value, INT *holds);
// Walks a mapping's conditions over the queried values: 1 with *holds set, 0
// for an error (an item not among the values, no values, a comparison error).
INT pcq_EvaluateConditions(const ChainedList *conditions, const ValueRecord *values, DWORD count, INT *holds);

// The paper code, width and height (tenths of a millimetre) of a tray's size.
WORD pcq_MatchPaperSize(const TrayInfo *tray, const ModelPaperEntry *papers, DWORD paperCount,
                        const UserPaperEntry *userPapers, DWORD userCount, const ModelTrayInfo *modelTray,
                        WORD *width, WORD *height);
// The media code of a tray's media name (28 when none matches) and, for a
// custom media code, its custom name (empty when none) in customName[256].
WORD pcq_MatchMediaType(const WCHAR *mediaName, const ModelMediaEntry *media, DWORD mediaCount,
                        WCHAR *customName);

// Attribute kinds of the device-query rules.
#define PCQ_KIND_BOOLEAN 1
#define PCQ_KIND_INTEGER 4
#define PCQ_KIND_UNSIGNED 5
#define PCQ_KIND_STRING 6
#define PCQ_KIND_COMPOSITE 129

// Characters of a string attribute's out buffer.
#define PCQ_STRING_CHARS 256

// One attribute from the monitor data (printer given) or the opening's
// library: out is 32 bits for booleans (16 bits written from monitor data),
// integers and unsigned values, PCQ_STRING_CHARS characters for strings.
// 1 or 0 (with a trace line naming the cause for damaged monitor data).
INT pcq_GetAttribute(INT kind, HANDLE printer, PcqLibrary *library, LPCWSTR name, WORD index, void *out);

// What one opening of the device needs, in ANSI: the printer's port, the
// device name (item 259), the library path (driver directory and model
// string 6), model strings 7 and 8 and the device-select text (model header
// field 37).
#define PCQ_OPEN_TEXT_CHARS 260
struct DeviceOpenInfo {
    CHAR port[PCQ_OPEN_TEXT_CHARS];
    CHAR device[PCQ_OPEN_TEXT_CHARS];
    CHAR libraryPath[PCQ_OPEN_TEXT_CHARS];
    CHAR connection[PCQ_OPEN_TEXT_CHARS];
    CHAR model[PCQ_OPEN_TEXT_CHARS];
    CHAR select[PCQ_OPEN_TEXT_CHARS];
};

// Opening modes.
#define PCQ_MODE_QUERY 1
#define PCQ_MODE_WEB_PAGE 2

// Opens the device through the opening's library: language (string 5146)
// and mode set, address to try in mode 2, device chosen on the port. The
// device handle, or 0 with the device closed again.
VIDIZAHANDLE pcq_OpenDevice(HWND window, const DeviceOpenInfo *info, PcqLibrary *library, WORD mode,
                            LPCWSTR address);

// The printer's trays from the monitor data (printer given) or the library,
// sizes in micrometres: 1 with *trays (freed with delete[]) and *count, or 0.
INT pcq_ReadDeviceTrays(HANDLE printer, PcqLibrary *library, TrayInfo **trays, DWORD *count);

// The printer's network address: opens the device in web-page mode with the
// address to try (or none), reads "_VIDIZA_NetworkAddress" into
// address[PCQ_STRING_CHARS] and closes the device. 1 or 0.
INT pcq_QueryNetworkAddress(HWND window, const DeviceOpenInfo *info, LPCWSTR tryAddress, WCHAR *address);
// True when the address holds host-name or IP-address characters alone
// (letters, digits, '.', '-', ':', '[' and ']'), so that it may go into a URL.
BOOL pcq_IsPlainAddress(LPCWSTR address);
// The version number of three version parts, (D << 8 | E) << 8 | F, formed
// in unsigned arithmetic.
DWORD pcq_VersionNumber(INT d, INT e, INT f);

// The tray values of one reported tray: the paper (P), orientation (S),
// media (M), width (W) and height (H) items of the paper source the mappings
// gave that tray number, all WORDs. The count written to out[5] (0 when no
// paper source of the model has the tray's number); *mediaCode gets the
// media code and customName[256] its custom name, for the caller's custom
// media item.
DWORD pcq_BuildTrayValues(const TrayInfo *tray, const ModelTrayInfo *modelTrays, DWORD modelTrayCount,
                          const ModelPaperEntry *papers, DWORD paperCount, const UserPaperEntry *userPapers,
                          DWORD userCount, const ModelMediaEntry *media, DWORD mediaCount, BOOL feedFlag,
                          ValueRecord out[5], WORD *mediaCode, WCHAR *customName);

// ---- the whole query ----

// The query's answer: the network address (item 8209) or none, the values of
// rules applied as the user's choice, the trays' values and the other rules'
// values. String entries own their text; free with pcq_FreeQueryResult.
struct PrinterConfigResult {
    ValueRecord *address;
    DWORD targetCount;
    ValueRecord *targetValues;
    DWORD trayCount;
    ValueRecord *trayValues;
    DWORD otherCount;
    ValueRecord *otherValues;
};

#define PCQ_ITEM_NETWORK_ADDRESS 8209
#define PCQ_TARGET_CHOICE 3

// Frees the address, the three arrays and the texts of their string entries; clears the result.
void pcq_FreeQueryResult(PrinterConfigResult *result);

// Values from the model's device-query rules, read from monitor data (printer
// given) or the library; a rule whose attribute cannot be read adds nothing.
INT pcq_ReadModelAttributes(ModelSession *model, HANDLE printer, PcqLibrary *library, ValueRecord **targets,
                            DWORD *targetCount, ValueRecord **others, DWORD *otherCount);

// One ModelTrayInfo per paper-source record, its device tray number from the
// first mapping whose conditions hold on the values; free with pcq_FreeModelTrays.
INT pcq_ReadModelTrays(ModelSession *model, const ValueRecord *values, DWORD valueCount, ModelTrayInfo **trays,
                       DWORD *trayCount);
void pcq_FreeModelTrays(ModelTrayInfo *trays, DWORD trayCount);

// The trays' values: the model's papers, media and sources against the trays
// the printer reports.
INT pcq_ReadTrays(ModelSession *model, HANDLE printer, PcqLibrary *library, const ValueRecord *values,
                  DWORD valueCount, const UserPaperEntry *userPapers, DWORD userCount, ValueRecord **out,
                  DWORD *outCount);

// The opening's texts for a printer and model; 0 when one cannot be made.
INT pcq_MakeOpenInfo(HANDLE printer, ModelSession *model, LPCWSTR port, LPCWSTR device, DeviceOpenInfo *info);

// The query for a printer handle (null: the library is the source without
// monitor data); pcq_QueryPrinterConfig finds the handle through the page.
INT pcq_QueryPrinterConfigFor(HWND window, HANDLE printer, ModelSession *model, LPCWSTR port, LPCWSTR device,
                              DWORD userCount, const UserPaperEntry *userPapers, PrinterConfigResult *result);
INT pcq_QueryPrinterConfig(HWND page, ModelSession *model, LPCWSTR port, LPCWSTR device, DWORD userCount,
                           const UserPaperEntry *userPapers, PrinterConfigResult *result);

// ---- the monitor button (pcq_monitor.cpp) ----

// Starts the model's status monitor on the printer of the page's sheet: the
// program named by the registry (value 9402 of key 9400, when key 9400 + 9401
// + model name exists) with the command line "PATH" /L:PRINTER. 1 when it
// was started.
INT pcq_LaunchStatusMonitor(MessageContext *context);
// Opens the printer's web page: the device, opened in web-page mode with
// item 8209 as the address to try on the printer's port, tells its network
// address, which the shell opens as "http://ADDRESS/" when it is a host name
// or IP address. 1 when the shell opened it, 0 (with a trace line) otherwise.
INT pcq_OpenPrinterWebPage(MessageContext *context, HANDLE printer);
// The monitor button: on a page of a sheet the status monitor, with a
// warning when it was not started (9502) or the printer has two-way
// communication off (9504), 1 in every case; on a page without a sheet the
// web page, 1 when it opened, else 0.
INT pcq_OpenStatusOrWebPage(MessageContext *context);
