// Shared parts of the spooler: the stores in the system root (printers,
// drivers, printer data, forms, handles, jobs), the lock between every copy of
// the layer, and the packer of the Windows buffer protocol.
#pragma once

#include "windows.h"
#include "winspool.h"

#include "plt/spooler.h"
#include "root/root_lock.h"

#include <string>
#include <utility>
#include <vector>

namespace spl {

// Folders of the stores; "" without a root.
std::string PrintersDir();
std::string SpoolDir();
std::string DriversDir();

// Exclusive lock between every copy of this layer and every process on the
// root (an flock on <root>/printers/.lock); held by each read-change-write.
class RootLock : public PltFileLock {
public:
    RootLock();
};

// Text helpers.
std::u16string Fold(const std::u16string &s);
bool SameName(const std::u16string &a, const std::u16string &b);
std::u16string FromW(const WCHAR *s);  // null gives ""
std::string Utf8(const std::u16string &s);
std::u16string Utf16(const std::string &s);
// A name as a folder or file name: bytes outside [A-Za-z0-9 ._-] become %XX.
std::string EncodeFileName(const std::u16string &name);
std::u16string DecodeFileName(const std::string &name);
// A value inside a "key=value" line: '%', control bytes and '=' as %XX.
std::string EscapeValue(const std::string &s);
std::string UnescapeValue(const std::string &s);
std::string Hex(const std::string &bytes);
bool Unhex(const std::string &hex, std::string &bytes);

// "key=value" files, one field a line, in order; a key may repeat.
typedef std::vector<std::pair<std::string, std::string>> Fields;
bool ReadFields(const std::string &path, Fields &fields);
bool WriteFields(const std::string &path, const Fields &fields, const char *heading);
std::string Field(const Fields &f, const std::string &key, const std::string &fallback = "");
DWORD FieldDword(const Fields &f, const std::string &key, DWORD fallback = 0);
void Put(Fields &f, const std::string &key, const std::u16string &value);
void PutDword(Fields &f, const std::string &key, DWORD value);

// A DEVMODE given as bytes is usable when its sizes are sane and the bytes hold
// dmSize + dmDriverExtra of them; answers that total, or 0.
size_t DevmodeSize(const void *devmode, size_t available);

// A printer as stored in printers/<name>/printer.conf.
struct PrinterRec {
    std::u16string name, share, port, driver, comment, location, sepFile, printProcessor, datatype, parameters;
    DWORD attributes = 0, priority = 1, defaultPriority = 1, startTime = 0, untilTime = 0, status = 0;
    std::string devmode;  // the default DEVMODE's bytes, empty when none
    std::string dir;      // host folder
};
// Finds a printer by name (without case); false when unknown.
bool LoadPrinter(const std::u16string &name, PrinterRec &rec);
bool SavePrinter(PrinterRec &rec);
std::vector<PrinterRec> ListPrinters();
// A printer name that Windows accepts: not empty, at most 220 characters, no '\' or ','.
bool ValidPrinterName(const std::u16string &name);

// A driver as stored in printers/drivers/<name>.conf; files are bare names in
// the driver directory.
struct DriverRec {
    std::u16string name, driverFile, dataFile, configFile, helpFile, monitor, defaultDatatype;
    std::vector<std::u16string> dependentFiles;
    DWORD version = PLT_DRIVER_VERSION;
};
bool LoadDriver(const std::u16string &name, DriverRec &rec);
bool SaveDriver(const DriverRec &rec);
// Full Windows path of a file in the driver directory.
std::u16string DriverPath(const std::u16string &file);

// An open printer handle, stored in spool/handles/<n>.conf.
struct HandleRec {
    uint64_t serial = 0;
    bool server = false;        // the local print server (OpenPrinterW with a null name)
    std::u16string printer;
    DWORD access = 0;           // rights granted
    DWORD job = 0;              // open document's job id, 0 = none
    bool inPage = false;
    DWORD pages = 0;
    int pid = 0;
};
HANDLE NewHandle(HandleRec &rec);
// The record of an open handle; false (ERROR_INVALID_HANDLE) when there is none.
bool LoadHandle(HANDLE h, HandleRec &rec);
bool SaveHandle(const HandleRec &rec);
void DropHandle(const HandleRec &rec);
// The record and printer of an open printer handle (not the server): false with
// ERROR_INVALID_HANDLE, or ERROR_INVALID_PRINTER_NAME when the printer went.
bool LoadPrinterHandle(HANDLE h, HandleRec &handle, PrinterRec &printer);
// Ends a handle's open document as completed or aborted.
bool EndJob(HandleRec &h, const char *state);

// Injected failures (spool/faults.conf). Each call takes one event of its
// kind and answers whether it fails; *value receives the error or the byte count.
// FAULT_CALL + n is the injection of PltSpoolerCall n.
enum FaultKind { FAULT_DATA_WRITE, FAULT_WRITE_PRINTER, FAULT_SHORT_WRITE, FAULT_CALL };
bool TakeFault(int kind, DWORD *value);
void SetFault(int kind, int count, DWORD value);
// Takes one event of a call's injection; when it fails, sets the last error and answers true.
bool CallFails(int call);

// The Windows buffer protocol: a record (or an array of them) at the start of
// the caller's buffer, DEVMODEs after the records and strings packed at the end.
// The first pass (buf null) only counts; Fits() then says whether the second
// pass, over the real buffer, may write.
class Packer {
public:
    Packer(BYTE *buf, DWORD cbBuf, size_t fixed);
    LPWSTR Str(const std::u16string &s);
    LPWSTR StrOrNull(const std::u16string &s) { return s.empty() ? nullptr : Str(s); }
    LPWSTR MultiSz(const std::vector<std::u16string> &list);  // null when the list is empty
    LPDEVMODEW Devmode(const std::string &bytes);                // null when empty
    LPBYTE Bytes(const std::string &bytes);                      // pointer-aligned
    size_t Needed() const { return need_; }

private:
    BYTE *buf_;
    size_t up_, down_, need_;
};

// Runs the buffer protocol over fill(Packer &, BYTE *out): a counting pass,
// *needed set to the full size, then the writing pass when buf holds it.
// Answers false, having written nothing, when buf is null or too small.
template <class Fill>
bool PackInto(BYTE *buf, DWORD cbBuf, size_t fixed, DWORD *needed, const Fill &fill)
{
    Packer count(nullptr, 0, fixed);
    fill(count, nullptr);
    *needed = static_cast<DWORD>(count.Needed());
    if (!buf || cbBuf < count.Needed())
        return false;
    Packer write(buf, cbBuf, fixed);
    fill(write, buf);
    return true;
}

} // namespace spl
