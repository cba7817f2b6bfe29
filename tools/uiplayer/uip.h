// A player of the user-interface module's side of a print job: at each
// document event (STARTDOC, STARTDOCPOST, RESETDCPOST, STARTPAGE, ENDPAGE,
// ENDDOC) it sends through ExtEscape, on the job's device context, the
// private escapes the user-interface module sends, in their order, with the
// records it builds: the settings block (the printer's defaults, the extended
// part from the model's default block), the job information, the job-header
// table (one prebuilt header per copy or fax recipient) and the page-margins
// trailer. Records are written at their wire offsets here, independently of
// the graphics module's own definitions, so that a test played through it
// checks both sides of each record. Every escape sent is logged with its
// answer. Test support only: it draws no stamps or texts, it brackets them.
#pragma once

#include <windows.h>

#include "dmv.h"
#include "itm.h"

#include <string>
#include <utility>
#include <vector>

// Sizes of the records on the wire.
#define UIP_JOB_INFO_BYTES 768u
#define UIP_MARGINS_BYTES 10u
#define UIP_APPESC_STATE_BYTES 12u
#define UIP_OVERLAY_INFO_BYTES 44u
#define UIP_DOCUMENT_NAME_BYTES 522u
// A paper margin the user has not set, in tenths of a millimetre.
#define UIP_DEFAULT_MARGIN 46u
// The paper field of a margins trailer when no paper applies.
#define UIP_NO_PAPER 256u

// One escape the player sent, and what ExtEscape answered.
struct UipSent {
    int code;
    int answer;
};

// The player's record of one device context, as the user-interface module
// keeps it per printer handle.
struct UipPlayer {
    std::u16string printerName;
    HANDLE printer = nullptr;
    HDC dc = nullptr;
    DocumentSettings settings{};  // as fetched from the graphics module and completed here
    DocumentSettings defaults{};  // the printer's defaults; the extended part of the model's default block
    DeviceSettings device{};
    std::vector<std::pair<WORD, ULONGLONG>> changes;  // set on the settings whenever they are completed
    DWORD attached = 0;
    DWORD faxAnswer = 0;
    DWORD promptDue = 0;
    DWORD prompted = 0;
    BYTE appState[UIP_APPESC_STATE_BYTES] = {};
    BYTE jobInfo[UIP_JOB_INFO_BYTES] = {};
    std::u16string documentName;
    std::vector<BYTE> headerTable;  // empty when none was built
    bool hasHeaderTable = false;
    std::vector<BYTE> faxList;  // sent with the resend when not empty
    WORD margins[4] = {UIP_DEFAULT_MARGIN, UIP_DEFAULT_MARGIN, UIP_DEFAULT_MARGIN,
                       UIP_DEFAULT_MARGIN};  // left, right, top, bottom for each page
    std::vector<UipSent> sent;
};

// Opens the printer, builds its default settings (with the changes applied)
// and creates a device context on them; false with nothing left open.
bool uip_Open(UipPlayer *player, const char16_t *printerName, std::vector<std::pair<WORD, ULONGLONG>> changes = {});
// Deletes the device context and closes the printer.
void uip_Close(UipPlayer *player);

// The document events; each answers 1, or -1 when an escape it needed
// answered 0 or less (every escape of a batch is sent even so).
int uip_OnStartDoc(UipPlayer *player, const char16_t *documentName);
int uip_OnStartDocPost(UipPlayer *player);
int uip_OnResetDcPost(UipPlayer *player);
int uip_OnStartPage(UipPlayer *player);
// The overlays of a page end (endOfDocument 0) or the document end (1).
int uip_OnPageOverlays(UipPlayer *player, int endOfDocument);

// A whole document of pages on the player's device context, each event at
// its place around StartDocW, StartPage, EndPage and EndDoc; the job id, or
// 0 when a GDI call failed.
int uip_PlayDocument(UipPlayer *player, const char16_t *documentName, int pages);

// The job-header table the player sends: count entries of bound + 4 bytes
// (a u32 length and the header), then count u32 placeholder offsets.
std::vector<BYTE> uip_BuildHeaderTable(UipPlayer *player, int *result);
// The codes of the escapes sent since the last clear, oldest first.
std::vector<int> uip_SentCodes(const UipPlayer *player);
// The answer of the last escape of that code (0 when none was sent).
int uip_LastAnswer(const UipPlayer *player, int code);
