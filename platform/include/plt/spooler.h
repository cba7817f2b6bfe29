// Control and test interface of the print spooler: the stores in the system
// root, the captured RAW jobs and injected failures.
//
// Layout in the root (all readable text, written atomically):
//   printers/<name>/printer.conf   the printer's fields, its DEVMODE as hex
//   printers/<name>/data.conf      its printer data, "[key]" then "name"=type:hex
//   printers/.drivers/<name>.conf  installed drivers (a folder no printer name can give)
//   printers/forms.conf            user forms
//   spool/job-<id>.prn             the bytes of a RAW job
//   spool/job-<id>.conf            its record (printer, document, user, pages, state)
//   spool/handles/<n>.conf         open printer handles, so that a handle made by
//                                  one module's copy of this layer works in another's
// Folder names are the printer or driver names with unusual bytes as %XX.
#pragma once

#include "win_base.h"

#include <string>
#include <vector>

// The driver directory "C:\Windows\System32\spool\drivers\x64\3" and its host
// folder in the root ("" without a root).
extern const WCHAR PLT_DRIVER_DIRECTORY[];
extern const WCHAR PLT_DRIVER_ENVIRONMENT[];  // "Windows x64"
std::string plt_DriverDirectoryHostPath();

// Makes the spooler's stores of a new root (printers, drivers, forms, spool
// folders); answers false without a root or when they cannot be written.
bool plt_InitSpooler();

// A captured RAW job.
struct PltSpoolJob {
    DWORD id;
    std::u16string printer;
    std::u16string document;
    std::u16string user;
    std::u16string datatype;
    std::u16string outputFile;  // DOC_INFO_1W's pOutputFile, "" when none
    DWORD pages;                // pages ended with EndPagePrinter
    unsigned long long bytes;   // bytes written
    std::string state;          // "printing", "completed" or "aborted"
    std::string dataPath;       // host path of the job's bytes
};

// The jobs in the spool folder in id order.
std::vector<PltSpoolJob> plt_ListSpoolJobs();
// One job's record and, when bytes is given, its data; false when unknown.
bool plt_ReadSpoolJob(DWORD id, PltSpoolJob &job, std::string *bytes = nullptr);
// Removes every job from the spool folder.
void plt_ClearSpoolJobs();

// Failure injection, kept in the root so that every copy of this layer sees it.
// The count-th next printer-data write (SetPrinterDataW/ExW; 1 = the next one)
// fails with error and changes nothing; count 0 ends it.
void plt_FailPrinterDataWrite(int count, DWORD error);
// The count-th next WritePrinter fails with error and writes nothing.
void plt_FailWritePrinter(int count, DWORD error);
// The count-th next WritePrinter writes only the first bytes bytes (less when
// fewer are asked), answering TRUE with that count in *pcWritten.
void plt_ShortWritePrinter(int count, DWORD bytes);

// Every read of a printer-data value of this name (any key, without case)
// fails with error until the injection is ended with an empty name, so that a
// stored block can stand unreadable however often it is asked for.
void plt_FailPrinterDataRead(const std::u16string &valueName, DWORD error);

// Spooler functions whose failure can be injected.
enum PltSpoolerCall {
    PLT_SPL_OPEN_PRINTER,        // OpenPrinterW
    PLT_SPL_GET_PRINTER,         // GetPrinterW
    PLT_SPL_GET_PRINTER_DRIVER,  // GetPrinterDriverW
    PLT_SPL_GET_PRINTER_DATA,    // GetPrinterDataW, GetPrinterDataExW (answer the error)
    PLT_SPL_ENUM_FORMS,          // EnumFormsW
    PLT_SPL_GET_FORM,            // GetFormW
    PLT_SPL_ADD_FORM,            // AddFormW
    PLT_SPL_SET_FORM,            // SetFormW
    PLT_SPL_START_DOC,           // StartDocPrinterW
    PLT_SPL_START_PAGE,          // StartPagePrinter
    PLT_SPL_END_PAGE,            // EndPagePrinter
    PLT_SPL_END_DOC,             // EndDocPrinter
    PLT_SPL_CALL_COUNT
};
// The count-th next call of that function (1 = the next one) fails with error
// as its last error (or its answer, for the printer-data reads) and changes
// nothing; count 0 ends it.
void plt_FailSpoolerCall(PltSpoolerCall call, int count, DWORD error);

// Printer handles this process holds open (all copies of the layer), for leak checks.
size_t plt_OpenPrinterCount();

// A printer for tests: installs a driver record (driver "brennagr.dll", config
// "brennaui.dll", the given data file name, without checking the files) unless
// one of that name exists, and creates the printer on port "LPT1:". Answers
// false (last error set) when the printer cannot be made. AddPrinterW tells
// the configuration module (DrvPrinterEvent, PRINTER_EVENT_INITIALIZE); this
// one only when initialize is set, so that a test's printer data stays as the
// test writes it.
bool plt_AddTestPrinter(const std::u16string &printer, const std::u16string &driver,
                        const std::u16string &dataFile, DWORD attributes = 0, bool initialize = false);

// What the spooler tells a printer's configuration module, for commands and
// tests: DrvPrinterEvent with an event, DrvUpgradePrinter at level 1 (as
// AddPrinterDriverW over an installed driver does). -1 when the module or the
// entry cannot be loaded, else 1 or 0 by its answer, with the last error it
// left in *error when given.
int plt_TellPrinterEvent(const std::u16string &printer, int event, DWORD *error = nullptr);
int plt_UpgradePrinter(const std::u16string &printer, DWORD *error = nullptr);

// Replaces the printer's default DEVMODE by bytes (dmSize + dmDriverExtra of
// them; empty removes it) without the access check; false for an unknown
// printer or a DEVMODE whose sizes do not match the bytes.
bool plt_SetPrinterDevmode(const std::u16string &printer, const std::string &devmode);
