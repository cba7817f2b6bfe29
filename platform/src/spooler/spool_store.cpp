// The spooler's stores in the system root: printers, drivers, handles and
// injected failures, as readable "key=value" files written atomically, and
// the records read from them kept while the files stay as they were.
#include "root/root_fields.h"
#include "spool_internal.h"

#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/text.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sstream>
#include <ctime>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

const WCHAR PLT_DRIVER_DIRECTORY[] = TEXT("C:\\Windows\\System32\\spool\\drivers\\x64\\3");
const WCHAR PLT_DRIVER_ENVIRONMENT[] = TEXT("Windows x64");

// Host folder of the driver directory in the root.
std::string plt_DriverDirectoryHostPath()
{
    std::string root = plt_RootDir();
    return root.empty() ? root : root + "/drives/c/Windows/System32/spool/drivers/x64/3";
}

namespace spl {

namespace {

// Printer handles are values far above the kernel table's, 16 apart.
const uint64_t kHandleBase = 0x00007A0000000000ull;
const uint64_t kHandleStep = 16;

// Host path of a folder in the root, "" without a root.
std::string RootSub(const char *sub)
{
    std::string root = plt_RootDir();
    return root.empty() ? root : root + "/" + sub;
}

// Folder of the open printer handles.
std::string HandlesDir()
{
    return RootSub("spool/handles");
}

} // namespace

// Folder of the printers, the drivers and the forms.
std::string PrintersDir()
{
    return RootSub("printers");
}

// Folder of the jobs, the counters and the injected failures.
std::string SpoolDir()
{
    return RootSub("spool");
}

// Folder of the installed drivers' records.
std::string DriversDir()
{
    return RootSub("printers/.drivers");
}

// Takes the lock; without a root there is nothing to guard.
RootLock::RootLock() : PltFileLock(PrintersDir(), ".lock") {}

// Upper-case form of the characters that names compare without: ASCII,
// Latin-1, Greek, Cyrillic and the full-width Latin letters.
static WCHAR FoldChar(WCHAR c)
{
    if (c >= 'a' && c <= 'z')
        return c - 32;
    if ((c >= 0xe0 && c <= 0xfe && c != 0xf7))
        return c - 32;
    if (c >= 0x3b1 && c <= 0x3c9 && c != 0x3c2)
        return c - 32;
    if (c >= 0x430 && c <= 0x44f)
        return c - 32;
    if (c >= 0x450 && c <= 0x45f)
        return c - 80;
    if (c >= 0xff41 && c <= 0xff5a)
        return c - 32;
    return c;
}

// Upper-case form of a name, for sorting and comparing without case.
std::u16string Fold(const std::u16string &s)
{
    std::u16string out(s);
    for (auto &c : out)
        c = FoldChar(c);
    return out;
}

// Whether two names are equal without case.
bool SameName(const std::u16string &a, const std::u16string &b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (FoldChar(a[i]) != FoldChar(b[i]))
            return false;
    return true;
}

// A caller's string, null taken as "".
std::u16string FromW(const WCHAR *s)
{
    return s ? std::u16string(s) : std::u16string();
}

// UTF-8 form of a text, for the stores.
std::string Utf8(const std::u16string &s)
{
    return plt_ToUtf8(s);
}

// UTF-16 form of a stored text.
std::u16string Utf16(const std::string &s)
{
    return plt_FromUtf8(s);
}

static const char kHexDigits[] = "0123456789abcdef";

// Value of a hex digit, or -1.
static int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The bytes that keep() refuses as %XX.
static std::string PercentEncode(const std::string &s, bool (*keep)(unsigned char))
{
    std::string out;
    for (unsigned char c : s) {
        if (keep(c)) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHexDigits[c >> 4];
            out += kHexDigits[c & 15];
        }
    }
    return out;
}

// Undoes PercentEncode; a stray '%' stays as it is.
static std::string PercentDecode(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && i + 2 < s.size() && HexValue(s[i + 1]) >= 0 && HexValue(s[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(s[i + 1]) * 16 + HexValue(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Bytes that stand for themselves in a folder or file name.
static bool KeepInFileName(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == ' ' || c == '.' ||
           c == '_' || c == '-';
}

// Bytes that stand for themselves in a stored value.
static bool KeepInValue(unsigned char c)
{
    return c >= 0x20 && c != '%' && c != '=' && c != 0x7f;
}

// A name as a folder or file name that no other name gives.
std::string EncodeFileName(const std::u16string &name)
{
    std::string enc = PercentEncode(Utf8(name), KeepInFileName);
    // "." and ".." are not names of their own.
    if (!enc.empty() && enc[0] == '.')
        enc = "%2e" + enc.substr(1);
    return enc;
}

// The name behind an encoded folder or file name.
std::u16string DecodeFileName(const std::string &name)
{
    return Utf16(PercentDecode(name));
}

// A value as one line of a store.
std::string EscapeValue(const std::string &s)
{
    return PercentEncode(s, KeepInValue);
}

// The value behind an escaped one.
std::string UnescapeValue(const std::string &s)
{
    return PercentDecode(s);
}

// Bytes as lower-case hex digits.
std::string Hex(const std::string &bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out += kHexDigits[c >> 4];
        out += kHexDigits[c & 15];
    }
    return out;
}

// Hex digits back to bytes; false for an odd count or a stray character.
bool Unhex(const std::string &hex, std::string &bytes)
{
    bytes.clear();
    if (hex.size() % 2)
        return false;
    bytes.reserve(hex.size() / 2);
    for (size_t i = 0; i < hex.size(); i += 2) {
        int hi = HexValue(hex[i]), lo = HexValue(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        bytes += static_cast<char>(hi * 16 + lo);
    }
    return true;
}

// The identity of the file at path from its status.
bool IdentityOf(const std::string &path, FileIdentity &id)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    id.dev = st.st_dev;
    id.ino = st.st_ino;
    id.size = st.st_size;
    id.mtimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
    id.ctimeNs = int64_t(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
    return true;
}

// The count of resets of the spooler's state.
std::atomic<unsigned> &StoreEpoch()
{
    static std::atomic<unsigned> epoch{0};
    return epoch;
}

// The key=value lines of a store's text.
void ParseFields(const std::string &text, Fields &fields)
{
    fields.clear();
    std::istringstream in(text);
    std::string line, key, value;
    while (std::getline(in, line))
        if (plt_SplitKeyValue(line, key, value))
            fields.emplace_back(key, UnescapeValue(value));
}

// The key=value lines of a store; false when it cannot be read.
bool ReadFields(const std::string &path, Fields &fields)
{
    fields.clear();
    std::string text;
    if (!plt_ReadFile(path, text))
        return false;
    ParseFields(text, fields);
    return true;
}

// Key=value lines under a comment line.
std::string FieldsText(const Fields &fields, const char *heading)
{
    std::string text;
    if (heading)
        text += std::string("# ") + heading + "\n";
    for (const auto &f : fields)
        text += f.first + "=" + EscapeValue(f.second) + "\n";
    return text;
}

// Writes key=value lines atomically under a comment line.
bool WriteFields(const std::string &path, const Fields &fields, const char *heading)
{
    return plt_WriteFileAtomic(path, FieldsText(fields, heading));
}

// The first value of a key, or fallback.
std::string Field(const Fields &f, const std::string &key, const std::string &fallback)
{
    for (const auto &kv : f)
        if (kv.first == key)
            return kv.second;
    return fallback;
}

// A key's value as a 32-bit number (decimal or 0x hex), or fallback.
DWORD FieldDword(const Fields &f, const std::string &key, DWORD fallback)
{
    std::string v = Field(f, key);
    if (v.empty())
        return fallback;
    char *end = nullptr;
    unsigned long long n = std::strtoull(v.c_str(), &end, 0);
    return (end && !*end && n <= 0xffffffffull) ? static_cast<DWORD>(n) : fallback;
}

// Adds a text field.
void Put(Fields &f, const std::string &key, const std::u16string &value)
{
    f.emplace_back(key, Utf8(value));
}

// Adds a number field in hex.
void PutDword(Fields &f, const std::string &key, DWORD value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%08x", value);
    f.emplace_back(key, text);
}

// dmSize + dmDriverExtra of a sane DEVMODE within the bytes available, else 0.
size_t DevmodeSize(const void *devmode, size_t available)
{
    if (!devmode || available < offsetof(DEVMODEW, dmFields))
        return 0;
    WORD size, extra;
    std::memcpy(&size, static_cast<const BYTE *>(devmode) + offsetof(DEVMODEW, dmSize), 2);
    std::memcpy(&extra, static_cast<const BYTE *>(devmode) + offsetof(DEVMODEW, dmDriverExtra), 2);
    // The public part reaches at least dmFields and at most the whole DEVMODEW.
    if (size < offsetof(DEVMODEW, dmFields) + sizeof(DWORD) || size > sizeof(DEVMODEW))
        return 0;
    size_t total = static_cast<size_t>(size) + extra;
    return total <= available ? total : 0;
}

// Printers.

// Whether Windows accepts the printer name.
bool ValidPrinterName(const std::u16string &name)
{
    if (name.empty() || name.size() > 220)
        return false;
    for (WCHAR c : name)
        if (c == '\\' || c == ',' || c < 0x20)
            return false;
    return true;
}

namespace {

// The printers, drivers and handles as last read.
StoreCache<PrinterRec> g_printers(256);
StoreCache<DriverRec> g_drivers(256);
StoreCache<HandleRec> g_handles(64);

// A printer's record from its printer.conf; false when it names no printer.
bool ParsePrinter(const std::string &text, PrinterRec &rec)
{
    Fields f;
    ParseFields(text, f);
    rec.name = Utf16(Field(f, "name"));
    rec.share = Utf16(Field(f, "share"));
    rec.port = Utf16(Field(f, "port"));
    rec.driver = Utf16(Field(f, "driver"));
    rec.comment = Utf16(Field(f, "comment"));
    rec.location = Utf16(Field(f, "location"));
    rec.sepFile = Utf16(Field(f, "sepfile"));
    rec.printProcessor = Utf16(Field(f, "printprocessor", "winprint"));
    rec.datatype = Utf16(Field(f, "datatype", "RAW"));
    rec.parameters = Utf16(Field(f, "parameters"));
    rec.attributes = FieldDword(f, "attributes");
    rec.priority = FieldDword(f, "priority", 1);
    rec.defaultPriority = FieldDword(f, "defaultpriority", 1);
    rec.startTime = FieldDword(f, "starttime");
    rec.untilTime = FieldDword(f, "untiltime");
    rec.status = FieldDword(f, "status");
    // A damaged DEVMODE reads as none rather than as bytes of the wrong size.
    std::string dm;
    if (Unhex(Field(f, "devmode"), dm) && DevmodeSize(dm.data(), dm.size()) == dm.size())
        rec.devmode = dm;
    return !rec.name.empty();
}

// Reads the printer stored in a folder; false when there is none.
bool ReadPrinterDir(const std::string &dir, PrinterRec &rec, bool exact = false)
{
    StoreCache<PrinterRec>::Ptr stored = g_printers.Read(dir + "/printer.conf", exact, ParsePrinter);
    if (!stored)
        return false;
    rec = *stored;
    rec.dir = dir;
    return true;
}

} // namespace

// Finds a printer by name, trying its own folder first.
bool LoadPrinter(const std::u16string &name, PrinterRec &rec, bool exact)
{
    std::string base = PrintersDir();
    if (base.empty() || name.empty())
        return false;
    std::string own = base + "/" + EncodeFileName(name);
    if (ReadPrinterDir(own, rec, exact) && SameName(rec.name, name))
        return true;
    for (const PrinterRec &p : ListPrinters())
        if (SameName(p.name, name))
            return ReadPrinterDir(p.dir, rec, exact) && SameName(rec.name, name);
    return false;
}

// Writes a printer's record atomically, making its folder on first save.
bool SavePrinter(PrinterRec &rec)
{
    if (rec.dir.empty())
        rec.dir = PrintersDir() + "/" + EncodeFileName(rec.name);
    Fields f;
    Put(f, "name", rec.name);
    Put(f, "share", rec.share);
    Put(f, "port", rec.port);
    Put(f, "driver", rec.driver);
    Put(f, "comment", rec.comment);
    Put(f, "location", rec.location);
    Put(f, "sepfile", rec.sepFile);
    Put(f, "printprocessor", rec.printProcessor);
    Put(f, "datatype", rec.datatype);
    Put(f, "parameters", rec.parameters);
    PutDword(f, "attributes", rec.attributes);
    PutDword(f, "priority", rec.priority);
    PutDword(f, "defaultpriority", rec.defaultPriority);
    PutDword(f, "starttime", rec.startTime);
    PutDword(f, "untiltime", rec.untilTime);
    PutDword(f, "status", rec.status);
    f.emplace_back("devmode", Hex(rec.devmode));
    std::string path = rec.dir + "/printer.conf";
    bool ok = WriteFields(path, f, "printer");
    g_printers.Forget(path);
    return ok;
}

// Every printer of the root, sorted by name without case.
std::vector<PrinterRec> ListPrinters()
{
    std::vector<PrinterRec> out;
    std::string base = PrintersDir();
    std::error_code ec;
    if (base.empty() || !fs::is_directory(base, ec))
        return out;
    for (const auto &entry : fs::directory_iterator(base, ec)) {
        PrinterRec rec;
        if (entry.is_directory(ec) && entry.path().filename() != ".drivers" &&
            ReadPrinterDir(entry.path().string(), rec))
            out.push_back(rec);
    }
    std::sort(out.begin(), out.end(),
              [](const PrinterRec &a, const PrinterRec &b) { return Fold(a.name) < Fold(b.name); });
    return out;
}

// Drivers.

namespace {

// A driver's record from its .conf file.
bool ParseDriver(const std::string &text, DriverRec &rec)
{
    Fields f;
    ParseFields(text, f);
    rec.name = Utf16(Field(f, "name"));
    rec.version = FieldDword(f, "version", PLT_DRIVER_VERSION);
    rec.driverFile = Utf16(Field(f, "driver"));
    rec.dataFile = Utf16(Field(f, "data"));
    rec.configFile = Utf16(Field(f, "config"));
    rec.helpFile = Utf16(Field(f, "help"));
    rec.monitor = Utf16(Field(f, "monitor"));
    rec.defaultDatatype = Utf16(Field(f, "defaultdatatype"));
    for (const auto &kv : f)
        if (kv.first == "dependent")
            rec.dependentFiles.push_back(Utf16(kv.second));
    return true;
}

// The driver of that name (without case) in a driver record file.
bool ReadDriverFile(const std::string &path, const std::u16string &name, DriverRec &rec)
{
    StoreCache<DriverRec>::Ptr stored = g_drivers.Read(path, false, ParseDriver);
    if (!stored || !SameName(stored->name, name))
        return false;
    rec = *stored;
    return true;
}

} // namespace

// Finds an installed driver by name (without case).
bool LoadDriver(const std::u16string &name, DriverRec &rec)
{
    std::string dir = DriversDir();
    if (dir.empty() || name.empty())
        return false;
    std::error_code ec;
    if (ReadDriverFile(dir + "/" + EncodeFileName(name) + ".conf", name, rec))
        return true;
    if (fs::is_directory(dir, ec))
        for (const auto &entry : fs::directory_iterator(dir, ec))
            if (ReadDriverFile(entry.path().string(), name, rec))
                return true;
    return false;
}

// Writes a driver's record atomically.
bool SaveDriver(const DriverRec &rec)
{
    Fields f;
    Put(f, "name", rec.name);
    PutDword(f, "version", rec.version);
    Put(f, "driver", rec.driverFile);
    Put(f, "data", rec.dataFile);
    Put(f, "config", rec.configFile);
    Put(f, "help", rec.helpFile);
    Put(f, "monitor", rec.monitor);
    Put(f, "defaultdatatype", rec.defaultDatatype);
    for (const auto &d : rec.dependentFiles)
        Put(f, "dependent", d);
    std::string path = DriversDir() + "/" + EncodeFileName(rec.name) + ".conf";
    bool ok = WriteFields(path, f, "printer driver");
    g_drivers.Forget(path);
    return ok;
}

// Windows path of a file in the driver directory.
std::u16string DriverPath(const std::u16string &file)
{
    return std::u16string(PLT_DRIVER_DIRECTORY) + TEXT("\\") + file;
}

// Handles.

// Host path of an open handle's record.
static std::string HandlePath(uint64_t serial)
{
    return HandlesDir() + "/" + std::to_string(serial) + ".conf";
}

// Stores a new handle's record and answers its value; null when it cannot be kept.
HANDLE NewHandle(HandleRec &rec)
{
    if (HandlesDir().empty())
        return nullptr;
    RootLock lock;
    std::string counter = SpoolDir() + "/next-handle";
    std::string text;
    // A new root starts its handles at a value taken from the clock, so that a
    // handle left over from an earlier root in the same process finds nothing.
    static std::atomic<uint32_t> roots{0};
    uint64_t serial = ((static_cast<uint64_t>(time(nullptr)) & 0xffffff) << 20) +
                      (static_cast<uint64_t>(roots++ & 0xff) << 12) + 1;
    if (plt_ReadFile(counter, text))
        serial = std::max<uint64_t>(1, std::strtoull(text.c_str(), nullptr, 10));
    if (!plt_WriteFileAtomic(counter, std::to_string(serial + 1) + "\n"))
        return nullptr;
    rec.serial = serial;
    rec.pid = getpid();
    if (!SaveHandle(rec))
        return nullptr;
    return reinterpret_cast<HANDLE>(kHandleBase + serial * kHandleStep);
}

// A handle's record from its file.
static bool ParseHandle(const std::string &text, HandleRec &rec)
{
    Fields f;
    ParseFields(text, f);
    rec.server = FieldDword(f, "server") != 0;
    rec.printer = Utf16(Field(f, "printer"));
    rec.access = FieldDword(f, "access");
    rec.job = FieldDword(f, "job");
    rec.inPage = FieldDword(f, "inpage") != 0;
    rec.pages = FieldDword(f, "pages");
    rec.pid = static_cast<int>(FieldDword(f, "pid"));
    return true;
}

// The record in a handle's file; null when there is none.
static StoreCache<HandleRec>::Ptr ReadHandleFile(const std::string &path)
{
    return g_handles.Read(path, false, ParseHandle);
}

// Reads the record behind a handle value.
bool LoadHandle(HANDLE h, HandleRec &rec)
{
    uint64_t v = reinterpret_cast<uint64_t>(h);
    StoreCache<HandleRec>::Ptr stored;
    if (v <= kHandleBase || (v - kHandleBase) % kHandleStep || HandlesDir().empty() ||
        !(stored = ReadHandleFile(HandlePath((v - kHandleBase) / kHandleStep)))) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    rec = *stored;
    rec.serial = (v - kHandleBase) / kHandleStep;
    return true;
}

// Writes a handle's record atomically.
bool SaveHandle(const HandleRec &rec)
{
    Fields f;
    PutDword(f, "server", rec.server);
    Put(f, "printer", rec.printer);
    PutDword(f, "access", rec.access);
    PutDword(f, "job", rec.job);
    PutDword(f, "inpage", rec.inPage);
    PutDword(f, "pages", rec.pages);
    f.emplace_back("pid", std::to_string(rec.pid));
    std::string path = HandlePath(rec.serial);
    bool ok = WriteFields(path, f, "printer handle");
    g_handles.Forget(path);
    return ok;
}

// Forgets a handle.
void DropHandle(const HandleRec &rec)
{
    std::string path = HandlePath(rec.serial);
    std::remove(path.c_str());
    g_handles.Drop(path);
}

// A printer handle's record and its printer.
bool LoadPrinterHandle(HANDLE h, HandleRec &handle, PrinterRec &printer)
{
    if (!LoadHandle(h, handle))
        return false;
    if (handle.server) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!LoadPrinter(handle.printer, printer)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return false;
    }
    return true;
}

// Injected failures.

static const char *const kFaultKeys[][2] = {
    {"data_write_count", "data_write_error"},
    {"write_count", "write_error"},
    {"short_count", "short_bytes"},
    {"open_printer_count", "open_printer_error"},
    {"get_printer_count", "get_printer_error"},
    {"get_printer_driver_count", "get_printer_driver_error"},
    {"get_printer_data_count", "get_printer_data_error"},
    {"enum_forms_count", "enum_forms_error"},
    {"get_form_count", "get_form_error"},
    {"add_form_count", "add_form_error"},
    {"set_form_count", "set_form_error"},
    {"start_doc_count", "start_doc_error"},
    {"start_page_count", "start_page_error"},
    {"end_page_count", "end_page_error"},
    {"end_doc_count", "end_doc_error"},
};
static_assert(ARRAYSIZE(kFaultKeys) == static_cast<size_t>(FAULT_CALL) + PLT_SPL_CALL_COUNT);

// Host path of the injected failures, "" without a root.
std::string FaultPath()
{
    std::string dir = SpoolDir();
    return dir.empty() ? dir : dir + "/faults.conf";
}

// Counts one event of an injection down; true when it is the one that fails.
bool TakeFault(int kind, DWORD *value)
{
    std::string path = FaultPath();
    std::error_code ec;
    if (path.empty() || !fs::exists(path, ec))
        return false;
    RootLock lock;
    Fields f;
    if (!ReadFields(path, f))
        return false;
    DWORD count = FieldDword(f, kFaultKeys[kind][0]);
    if (count == 0)
        return false;
    for (auto &kv : f)
        if (kv.first == kFaultKeys[kind][0])
            kv.second = std::to_string(count - 1);
    WriteFields(path, f, "injected spooler failures");
    if (count != 1)
        return false;
    *value = FieldDword(f, kFaultKeys[kind][1]);
    return true;
}

// Replaces one injection's two fields in the failures file.
static void PutFaultFields(const std::string &firstKey, const std::string &first, const std::string &secondKey,
                           const std::string &second)
{
    std::string path = FaultPath();
    if (path.empty())
        return;
    RootLock lock;
    Fields f, out;
    ReadFields(path, f);
    for (const auto &kv : f)
        if (kv.first != firstKey && kv.first != secondKey)
            out.push_back(kv);
    out.emplace_back(firstKey, first);
    out.emplace_back(secondKey, second);
    WriteFields(path, out, "injected spooler failures");
}

// Arms (or with count 0 ends) one injection.
void SetFault(int kind, int count, DWORD value)
{
    PutFaultFields(kFaultKeys[kind][0], std::to_string(count > 0 ? count : 0), kFaultKeys[kind][1],
                   std::to_string(value));
}

// Arms the failing read of a value name (error 0 ends it).
void SetReadFault(const std::string &name, DWORD error)
{
    PutFaultFields("data_read_name", name, "data_read_error", std::to_string(error));
}

// The error a read of the value name is to fail with, 0 when none.
DWORD ReadFailsFor(const WCHAR *valueName)
{
    std::string path = FaultPath();
    std::error_code ec;
    if (path.empty() || !valueName || !fs::exists(path, ec))
        return 0;
    RootLock lock;
    Fields f;
    if (!ReadFields(path, f))
        return 0;
    DWORD error = FieldDword(f, "data_read_error");
    std::u16string name = plt_FromUtf8(Field(f, "data_read_name"));
    return error && !name.empty() && SameName(valueName, name) ? error : 0;
}

// Takes an event of a call's injection; sets the last error when it fails.
bool CallFails(int call)
{
    DWORD error = 0;
    if (!TakeFault(FAULT_CALL + call, &error))
        return false;
    SetLastError(error);
    return true;
}

// Packer.

// A packer over a buffer (null to count) whose first fixed bytes hold the records.
Packer::Packer(BYTE *buf, DWORD cbBuf, size_t fixed)
    : buf_(buf), up_(fixed), down_(buf ? (cbBuf & ~1u) : 0), need_(fixed)
{
}

// Places a string with its NUL at the end of the buffer.
LPWSTR Packer::Str(const std::u16string &s)
{
    size_t n = (s.size() + 1) * sizeof(WCHAR);
    need_ += n;
    if (!buf_)
        return nullptr;
    down_ -= n;
    std::memcpy(buf_ + down_, s.c_str(), n);
    return reinterpret_cast<LPWSTR>(buf_ + down_);
}

// Places a double-NUL list; null for an empty list.
LPWSTR Packer::MultiSz(const std::vector<std::u16string> &list)
{
    if (list.empty())
        return nullptr;
    std::u16string all;
    for (const auto &s : list) {
        all += s;
        all += u'\0';
    }
    return Str(all);  // Str adds the closing NUL
}

// Places bytes after the records, 8-byte aligned.
LPBYTE Packer::Bytes(const std::string &bytes)
{
    size_t n = (bytes.size() + 7) & ~size_t(7);
    need_ += n;
    if (!buf_)
        return nullptr;
    BYTE *p = buf_ + up_;
    if (!bytes.empty())
        std::memcpy(p, bytes.data(), bytes.size());
    std::memset(p + bytes.size(), 0, n - bytes.size());
    up_ += n;
    return p;
}

// Places a DEVMODE after the records; null when there is none.
LPDEVMODEW Packer::Devmode(const std::string &bytes)
{
    if (bytes.empty())
        return nullptr;
    return reinterpret_cast<LPDEVMODEW>(Bytes(bytes));
}

} // namespace spl

// Counts the handle records this process made.
size_t plt_OpenPrinterCount()
{
    std::string dir = spl::HandlesDir();
    std::error_code ec;
    size_t n = 0;
    if (dir.empty() || !fs::is_directory(dir, ec))
        return 0;
    for (const auto &entry : fs::directory_iterator(dir, ec)) {
        if (entry.path().extension() != ".conf")
            continue;
        spl::StoreCache<spl::HandleRec>::Ptr stored = spl::ReadHandleFile(entry.path().string());
        if (stored && stored->pid == getpid())
            ++n;
    }
    return n;
}

// Arms the printer-data write injection.
void plt_FailPrinterDataWrite(int count, DWORD error)
{
    spl::SetFault(spl::FAULT_DATA_WRITE, count, error);
}

// Arms (or with an empty name ends) the failing read of one value name.
void plt_FailPrinterDataRead(const std::u16string &valueName, DWORD error)
{
    spl::SetReadFault(plt_ToUtf8(valueName), valueName.empty() ? 0 : error);
}

// Arms the failed-write injection.
void plt_FailWritePrinter(int count, DWORD error)
{
    spl::SetFault(spl::FAULT_WRITE_PRINTER, count, error);
}

// Arms the short-write injection.
void plt_ShortWritePrinter(int count, DWORD bytes)
{
    spl::SetFault(spl::FAULT_SHORT_WRITE, count, bytes);
}

// Arms the injection of one spooler call.
void plt_FailSpoolerCall(PltSpoolerCall call, int count, DWORD error)
{
    if (call >= 0 && call < PLT_SPL_CALL_COUNT)
        spl::SetFault(static_cast<int>(spl::FAULT_CALL) + call, count, error);
}
