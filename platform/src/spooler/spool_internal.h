// Shared parts of the spooler: the stores in the system root (printers,
// drivers, printer data, forms, handles, jobs), the lock between every copy of
// the layer, and the packer of the Windows buffer protocol.
#pragma once

#include "windows.h"
#include "winspool.h"

#include "plt/spooler.h"
#include "root/root_lock.h"

#include "plt/root.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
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

// The identity of one version of a file: a write by anyone (another copy of
// the layer, another process) gives the file another.
struct FileIdentity {
    uint64_t dev = 0, ino = 0;
    int64_t size = -1, mtimeNs = 0, ctimeNs = 0;
    bool operator==(const FileIdentity &o) const
    {
        return dev == o.dev && ino == o.ino && size == o.size && mtimeNs == o.mtimeNs && ctimeNs == o.ctimeNs;
    }
};
// The identity of the file at path; false when there is none.
bool IdentityOf(const std::string &path, FileIdentity &id);
// Bumped by plt_ResetSpoolerState: every StoreCache empties at its next use.
std::atomic<unsigned> &StoreEpoch();

// Records read from the store files, kept by this copy of the layer so that a
// call costs a stat, not a read and a parse: a file is read again when its
// identity changed, and parsed again when its bytes did. A read-change-write
// passes exact under the root lock, where the file's bytes decide: a file
// replaced within one timestamp tick may show the identity it had.
template <class T>
class StoreCache {
public:
    typedef std::shared_ptr<const T> Ptr;

    // Keeps at most that many files: a new one then takes the place of another.
    explicit StoreCache(size_t most) : most_(most) {}

    // The record of the file at path, made by parse(text, record) when the file
    // is new to the cache or changed; null when there is no readable file or
    // parse refused it.
    template <class Parse>
    Ptr Read(const std::string &path, bool exact, const Parse &parse)
    {
        FileIdentity id;
        if (!IdentityOf(path, id)) {
            Drop(path);
            return nullptr;
        }
        if (!exact) {
            std::lock_guard<std::mutex> guard(lock_);
            auto &entries = Entries();
            auto it = entries.find(path);
            if (it != entries.end() && it->second.id == id)
                return it->second.record;
        }
        // The identity was taken before the bytes: a write between the two
        // leaves an identity that the next call finds changed.
        std::string text;
        if (!plt_ReadFile(path, text)) {
            Drop(path);
            return nullptr;
        }
        {
            std::lock_guard<std::mutex> guard(lock_);
            auto &entries = Entries();
            auto it = entries.find(path);
            if (it != entries.end() && it->second.text == text) {
                it->second.id = id;
                return it->second.record;
            }
        }
        auto made = std::make_shared<T>();
        Ptr record = parse(text, *made) ? Ptr(std::move(made)) : nullptr;
        Keep(path, id, std::move(text), record);
        return record;
    }

    // This copy wrote text to path holding the root lock, which every writer of
    // the file takes: record is what the file now holds.
    void Wrote(const std::string &path, std::string text, Ptr record)
    {
        FileIdentity id;
        if (IdentityOf(path, id))
            Keep(path, id, std::move(text), std::move(record));
        else
            Forget(path);
    }

    // The file at path was written outside the root lock: it is read at the
    // next call. Its entry stays, to be refilled in place, so that a fuzz
    // input's allocations stay even with its frees and leak checks stay rare.
    void Forget(const std::string &path)
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto &entries = Entries();
        auto it = entries.find(path);
        if (it != entries.end())
            it->second.id = FileIdentity{};
    }

    // The file at path was removed.
    void Drop(const std::string &path)
    {
        std::lock_guard<std::mutex> guard(lock_);
        Entries().erase(path);
    }

private:
    struct Entry {
        FileIdentity id;
        std::string text;
        Ptr record;
    };
    // The entries, emptied when the state was reset since their last use.
    std::unordered_map<std::string, Entry> &Entries()
    {
        unsigned epoch = StoreEpoch().load();
        if (epoch != epoch_) {
            entries_.clear();
            epoch_ = epoch;
        }
        return entries_;
    }

    void Keep(const std::string &path, const FileIdentity &id, std::string text, Ptr record)
    {
        std::lock_guard<std::mutex> guard(lock_);
        auto &entries = Entries();
        // Another copy of the layer may have removed a file this one read (a
        // closed handle's): the bound keeps such entries from piling up.
        if (entries.size() >= most_ && !entries.count(path))
            entries.erase(entries.begin());
        entries[path] = Entry{id, std::move(text), std::move(record)};
    }

    std::mutex lock_;
    std::unordered_map<std::string, Entry> entries_;
    unsigned epoch_ = 0;
    size_t most_;
};

// "key=value" files, one field a line, in order; a key may repeat.
typedef std::vector<std::pair<std::string, std::string>> Fields;
bool ReadFields(const std::string &path, Fields &fields);
// The key=value lines of a store's text.
void ParseFields(const std::string &text, Fields &fields);
// The text WriteFields writes.
std::string FieldsText(const Fields &fields, const char *heading);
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
// exact: the caller holds the root lock and changes the record (see StoreCache).
bool LoadPrinter(const std::u16string &name, PrinterRec &rec, bool exact = false);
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
// Calls the printer's configuration module: DrvPrinterEvent with the event,
// DrvUpgradePrinter at level 1. -1 when the module or its entry cannot be
// loaded, else 1 or 0 by the module's answer (its last error in *error); the
// caller's last error is kept.
int TellPrinterEvent(const std::u16string &printer, INT event, DWORD *error = nullptr);
int TellDriverUpgrade(const std::u16string &printer, DWORD *error = nullptr);
// Host path of the injected failures, "" without a root.
std::string FaultPath();
void SetReadFault(const std::string &name, DWORD error);
// The error an injected read of this value name fails with; 0 when none.
DWORD ReadFailsFor(const WCHAR *valueName);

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
