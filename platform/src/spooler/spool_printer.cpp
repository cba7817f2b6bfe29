// Printers and drivers: handles, printer information, installing printers and
// drivers, and the driver directory.
#include "spool_internal.h"

#include "plt/root.h"
#include "plt/spooler.h"

#include <winddiui.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;
using namespace spl;

namespace {

// Whether the root's user is an administrator (the root's identity rule).
bool IsAdministrator()
{
    return plt_IsAdministrator();
}

// This computer's name (system setting "computer").
std::u16string ComputerName()
{
    return Utf16(plt_GetSetting("computer", "BRENNA-PC"));
}

// The rights a request asks for, generic rights mapped, for a printer or the server.
DWORD MapAccess(DWORD desired, bool server)
{
    DWORD all = server ? SERVER_ALL_ACCESS : PRINTER_ALL_ACCESS;
    DWORD read = server ? (READ_CONTROL | SERVER_ACCESS_ENUMERATE) : PRINTER_READ;
    // Generic bits and MAXIMUM_ALLOWED are requests to be translated, not rights to store, so they
    // are stripped first; specific rights stay in out and the mapped ones are added to them.
    DWORD out = desired & ~(GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE | GENERIC_ALL | MAXIMUM_ALLOWED);
    // GENERIC_WRITE maps to the same rights as read and execute. A caller that wants to administer
    // a printer must name that right or use GENERIC_ALL or MAXIMUM_ALLOWED.
    if (desired & (GENERIC_READ | GENERIC_WRITE | GENERIC_EXECUTE))
        out |= read;
    if (desired & GENERIC_ALL)
        out |= all;
    // Asked for alone, MAXIMUM_ALLOWED is cut to what the user can have, so the NeedsAdministrator
    // test in OpenPrinterW does not refuse an ordinary user for it.
    if (desired & MAXIMUM_ALLOWED)
        out |= IsAdministrator() ? all : read;
    // A request of 0, which OpenPrinterW passes when it gets no defaults, becomes the smallest
    // useful right. For a printer that is PRINTER_ACCESS_USE, which StartDocPrinterW demands.
    if (out == 0)
        out = server ? SERVER_ACCESS_ENUMERATE : PRINTER_ACCESS_USE;
    // Administering a printer includes using it.
    if (!server && (out & PRINTER_ACCESS_ADMINISTER))
        out |= PRINTER_ACCESS_USE;
    return out;
}

// Whether rights include one that only an administrator gets.
bool NeedsAdministrator(DWORD access, bool server)
{
    // DELETE counts here because DeletePrinter tests nothing but that bit in the handle; the
    // user's identity is checked when the handle is opened, not when it is used.
    DWORD admin = DELETE | 0x00040000 /* WRITE_DAC */ | 0x00080000 /* WRITE_OWNER */ |
                  (server ? SERVER_ACCESS_ADMINISTER : PRINTER_ACCESS_ADMINISTER);
    return (access & admin) != 0;
}

// The printer part of "\\<computer>\<printer>" when the computer is this one;
// a plain name as it is. Answers false for another computer.
bool LocalName(const std::u16string &name, std::u16string &printer, bool &serverOnly)
{
    serverOnly = false;
    // A name without two leading backslashes passes unchecked, even when empty; whether such a
    // printer exists is for the caller to find out.
    if (name.size() < 2 || name[0] != '\\' || name[1] != '\\') {
        printer = name;
        return true;
    }
    // The search starts behind the two leading backslashes. In "\\PC\Laser" the next one is at
    // index 4, so the server is the 2 characters from index 2, "PC", and the printer starts at
    // index 5, "Laser".
    size_t slash = name.find(u'\\', 2);
    std::u16string server = name.substr(2, slash == std::u16string::npos ? std::u16string::npos : slash - 2);
    if (!SameName(server, ComputerName()))
        return false;
    // Both "\\PC" and "\\PC\" mean the server itself. The printer argument is left untouched then,
    // so callers must look at serverOnly before they use it.
    if (slash == std::u16string::npos || slash + 1 == name.size()) {
        serverOnly = true;
        return true;
    }
    printer = name.substr(slash + 1);
    return true;
}

// Whether a data type is null or "RAW" (without case).
bool IsRaw(const WCHAR *datatype)
{
    return !datatype || SameName(datatype, TEXT("RAW"));
}

// Writes one printer record of a level; rec is null on the counting pass.
bool FillPrinter(Packer &p, const PrinterRec &pr, DWORD level, BYTE *rec)
{
    // Each string goes through p on both passes, even when rec is null; skipping one on the
    // counting pass would make the reported size too small. A level added here also needs its size
    // in PrinterRecordSize.
    switch (level) {
    case 1: {
        PRINTER_INFO_1W info{};
        info.Flags = PRINTER_ENUM_ICON8;
        // The parts are joined whether or not they are empty, so a printer "Laser" on driver "Drv"
        // without a location reads "Laser,Drv,".
        std::u16string desc = pr.name + TEXT(",") + pr.driver + TEXT(",") + pr.location;
        info.pDescription = p.Str(desc);
        info.pName = p.Str(pr.name);
        info.pComment = p.Str(pr.comment);
        // The record is built in a local and copied bytewise, so the caller's byte buffer needs no
        // particular alignment.
        if (rec)
            std::memcpy(rec, &info, sizeof info);
        return true;
    }
    case 2: {
        PRINTER_INFO_2W info{};
        info.pServerName = nullptr;
        info.pPrinterName = p.Str(pr.name);
        info.pShareName = p.Str(pr.share);
        info.pPortName = p.Str(pr.port);
        info.pDriverName = p.Str(pr.driver);
        info.pComment = p.Str(pr.comment);
        info.pLocation = p.Str(pr.location);
        info.pDevMode = p.Devmode(pr.devmode);
        info.pSepFile = p.Str(pr.sepFile);
        info.pPrintProcessor = p.Str(pr.printProcessor);
        info.pDatatype = p.Str(pr.datatype);
        info.pParameters = p.Str(pr.parameters);
        info.pSecurityDescriptor = nullptr;
        info.Attributes = pr.attributes;
        info.Priority = pr.priority;
        info.DefaultPriority = pr.defaultPriority;
        info.StartTime = pr.startTime;
        info.UntilTime = pr.untilTime;
        info.Status = pr.status;
        if (rec)
            std::memcpy(rec, &info, sizeof info);
        return true;
    }
    case 4: {
        PRINTER_INFO_4W info{};
        info.pPrinterName = p.Str(pr.name);
        info.Attributes = pr.attributes;
        if (rec)
            std::memcpy(rec, &info, sizeof info);
        return true;
    }
    case 5: {
        PRINTER_INFO_5W info{};
        info.pPrinterName = p.Str(pr.name);
        info.pPortName = p.Str(pr.port);
        info.Attributes = pr.attributes;
        // Both timeouts are fixed values in milliseconds, 15 and 45 seconds. They are not part of
        // the printer record, so no call can change them.
        info.DeviceNotSelectedTimeout = 15000;
        info.TransmissionRetryTimeout = 45000;
        if (rec)
            std::memcpy(rec, &info, sizeof info);
        return true;
    }
    case 8:
    case 9: {
        // Levels 8 and 9 have the same layout, a single DEVMODE pointer, and both answer the one
        // DEVMODE kept with the printer; there is no separate one per user.
        PRINTER_INFO_8W info{};
        info.pDevMode = p.Devmode(pr.devmode);
        if (rec)
            std::memcpy(rec, &info, sizeof info);
        return true;
    }
    }
    return false;
}

// Size of a printer information record, 0 for an unknown level.
size_t PrinterRecordSize(DWORD level)
{
    // Each size must be that of the structure FillPrinter copies for the level. EnumPrintersW also
    // uses it as the distance between records, and callers take 0 as the sign to answer
    // ERROR_INVALID_LEVEL.
    switch (level) {
    case 1: return sizeof(PRINTER_INFO_1W);
    case 2: return sizeof(PRINTER_INFO_2W);
    case 4: return sizeof(PRINTER_INFO_4W);
    case 5: return sizeof(PRINTER_INFO_5W);
    case 8:
    case 9: return sizeof(PRINTER_INFO_8W);
    }
    return 0;
}

// Copies a DEVMODE given by a caller into bytes; false when its sizes are not sane.
bool TakeDevmode(const DEVMODEW *dm, std::string &bytes)
{
    // A null DEVMODE succeeds and empties the bytes. Callers for whom null means "leave it as it
    // is" must test the pointer themselves, as level 2 of SetPrinterW does.
    if (!dm) {
        bytes.clear();
        return true;
    }
    // The limit leaves room for a standard DEVMODEW followed by 0xffff bytes of private driver
    // data, the most that the 16-bit dmDriverExtra field can announce.
    size_t n = DevmodeSize(dm, 0xffff + sizeof(DEVMODEW));
    if (!n)
        return false;
    bytes.assign(reinterpret_cast<const char *>(dm), n);
    return true;
}

// Base name of a driver file given bare or with a Windows or host path.
std::u16string BaseName(const std::u16string &file)
{
    // The colon is a separator too, so "C:x.dll" gives "x.dll" just as "C:\x.dll" does. A path
    // that ends in a separator gives an empty name, which InDriverDirectory refuses.
    size_t cut = file.find_last_of(u"\\/:");
    return cut == std::u16string::npos ? file : file.substr(cut + 1);
}

// Whether a file of that name (without case) lies in the driver directory.
bool InDriverDirectory(const std::u16string &file)
{
    // The folder is scanned and compared name by name because a host file system may tell upper
    // from lower case, where a direct lookup would miss "Driver.DLL" for "driver.dll". A folder
    // that cannot be opened counts as not holding the file.
    std::string dir = plt_DriverDirectoryHostPath();
    std::error_code ec;
    if (dir.empty() || file.empty())
        return false;
    for (const auto &entry : fs::directory_iterator(dir, ec))
        if (entry.is_regular_file(ec) && SameName(Utf16(entry.path().filename().string()), file))
            return true;
    return false;
}

} // namespace

// Opens a printer or the local server with the rights asked for.
BOOL WINAPI OpenPrinterW(LPWSTR pPrinterName, LPHANDLE phPrinter, LPPRINTER_DEFAULTSW pDefault)
{
    // This test comes first because the handle is zeroed right after it; from then on every
    // failure leaves null in *phPrinter.
    if (!phPrinter) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *phPrinter = nullptr;
    if (CallFails(PLT_SPL_OPEN_PRINTER))
        return FALSE;
    if (plt_RootDir().empty()) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    if (pDefault && !IsRaw(pDefault->pDatatype)) {
        SetLastError(ERROR_INVALID_DATATYPE);
        return FALSE;
    }
    HandleRec rec;
    std::u16string name;
    // No name at all means the local server. For a given name LocalName sets the flag anew, so
    // "\\computer" alone opens the server as well.
    bool serverOnly = !pPrinterName;
    if (pPrinterName && !LocalName(pPrinterName, name, serverOnly)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    rec.server = serverOnly;
    if (!serverOnly) {
        PrinterRec pr;
        if (!LoadPrinter(name, pr)) {
            SetLastError(ERROR_INVALID_PRINTER_NAME);
            return FALSE;
        }
        // The handle keeps the name from the printer's record, not the caller's text, so a leading
        // "\\computer\" is gone and later calls can load the printer by it.
        rec.printer = pr.name;
    }
    // The rights are settled here for the life of the handle: StartDocPrinterW, SetPrinterW and
    // DeletePrinter look only at rec.access. A request beyond the user's rights is refused as a
    // whole, not reduced.
    rec.access = MapAccess(pDefault ? pDefault->DesiredAccess : 0, rec.server);
    if (NeedsAdministrator(rec.access, rec.server) && !IsAdministrator()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    HANDLE h = NewHandle(rec);
    if (!h) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    *phPrinter = h;
    return TRUE;
}

// Ends the handle's document, if any, and closes the handle.
BOOL WINAPI ClosePrinter(HANDLE hPrinter)
{
    HandleRec rec;
    if (!LoadHandle(hPrinter, rec))
        return FALSE;
    // A document still open counts as completed. EndJob has to run before DropHandle because it
    // saves the handle record, which would otherwise be written again after it was dropped. Its
    // result is ignored, so a job record that cannot be written does not keep the handle open.
    if (rec.job)
        EndJob(rec, "completed");
    DropHandle(rec);
    return TRUE;
}

// Printer information of a level with the buffer protocol.
BOOL WINAPI GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded)
{
    if (CallFails(PLT_SPL_GET_PRINTER))
        return FALSE;
    HandleRec h;
    PrinterRec pr;
    if (!LoadPrinterHandle(hPrinter, h, pr))
        return FALSE;
    size_t fixed = PrinterRecordSize(Level);
    if (!fixed) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // A null buffer with a size of 0 is allowed: that is how a caller asks for the size it needs.
    // A null buffer with a nonzero size is an error of its own, told apart from a missing
    // pcbNeeded.
    if (!pcbNeeded || (!pPrinter && cbBuf)) {
        SetLastError(pcbNeeded ? ERROR_INVALID_USER_BUFFER : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // FillPrinter's result can be ignored because PrinterRecordSize has already turned away the
    // levels it does not know.
    auto fill = [&](Packer &p, BYTE *out) { FillPrinter(p, pr, Level, out); };
    if (!PackInto(pPrinter, cbBuf, fixed, pcbNeeded, fill)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}

// Changes printer fields (level 2), the default DEVMODE (8, 9) or the status (level 0 commands).
BOOL WINAPI SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command)
{
    HandleRec h;
    PrinterRec pr;
    if (!LoadPrinterHandle(hPrinter, h, pr))
        return FALSE;
    if (!(h.access & PRINTER_ACCESS_ADMINISTER)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    RootLock lock;
    // The printer is loaded a second time, now under the lock, since the first load was made
    // without it. Changes then start from the current record, and a printer deleted in between is
    // noticed.
    if (!LoadPrinter(h.printer, pr, true)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    if (Level == 0) {
        // Printer controls: 1 pause, 2 resume, 3 purge, 4 set status (pPrinter holds the DWORD).
        switch (Command) {
        // Pause and resume touch only their own bit, while command 4 replaces the whole status.
        // Setting status 0 on a paused printer therefore resumes it as well.
        case 1: pr.status |= PRINTER_STATUS_PAUSED; break;
        case 2: pr.status &= ~PRINTER_STATUS_PAUSED; break;
        case 3: break;
        case 4:
            if (!pPrinter) {
                SetLastError(ERROR_INVALID_PARAMETER);
                return FALSE;
            }
            std::memcpy(&pr.status, pPrinter, sizeof(DWORD));
            break;
        default:
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    } else if (Command != 0) {
        // Commands belong to level 0; with any other level the command must be 0.
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    } else if (!pPrinter) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    } else if (Level == 2) {
        PRINTER_INFO_2W info;
        // Only the structure is copied. Its string and DEVMODE pointers still lead into the
        // caller's memory, which must stay valid until the call returns.
        std::memcpy(&info, pPrinter, sizeof info);
        // A null driver name keeps the current driver, and so does its own name in another case.
        // Neither looks up the driver record; only a real change needs the new driver to be
        // installed.
        if (info.pDriverName && !SameName(info.pDriverName, pr.driver)) {
            DriverRec dr;
            if (!LoadDriver(info.pDriverName, dr)) {
                SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
                return FALSE;
            }
            pr.driver = dr.name;
        }
        if (!IsRaw(info.pDatatype)) {
            SetLastError(ERROR_INVALID_DATATYPE);
            return FALSE;
        }
        // The copy starts as the stored DEVMODE so that a null pDevMode keeps it; handing the null
        // to TakeDevmode would clear it.
        std::string dm = pr.devmode;
        if (info.pDevMode && !TakeDevmode(info.pDevMode, dm)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        pr.devmode = dm;
        // Driver, DEVMODE and port keep their value when their pointer is null, but the other
        // fields here are overwritten each time, so a caller should start from what GetPrinterW
        // returned. The structure's printer name, print processor and status are not taken over,
        // and the data type is only checked.
        pr.share = FromW(info.pShareName);
        if (info.pPortName)
            pr.port = info.pPortName;
        pr.comment = FromW(info.pComment);
        pr.location = FromW(info.pLocation);
        pr.sepFile = FromW(info.pSepFile);
        pr.parameters = FromW(info.pParameters);
        pr.attributes = info.Attributes;
        pr.priority = info.Priority;
        pr.defaultPriority = info.DefaultPriority;
        pr.startTime = info.StartTime;
        pr.untilTime = info.UntilTime;
    } else if (Level == 8 || Level == 9) {
        PRINTER_INFO_8W info;
        std::memcpy(&info, pPrinter, sizeof info);
        // Unlike at level 2, a null DEVMODE here removes the printer's stored default.
        if (!TakeDevmode(info.pDevMode, pr.devmode)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    } else {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    // Changes reach the store only here. An earlier refusal drops them all, for example a new
    // driver already put into pr when the data type then proves wrong.
    if (!SavePrinter(pr)) {
        SetLastError(ERROR_CANTWRITE);
        return FALSE;
    }
    return TRUE;
}

// The local printers sorted by name, with the buffer protocol.
BOOL WINAPI EnumPrintersW(DWORD Flags, LPWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                          LPDWORD pcbNeeded, LPDWORD pcReturned)
{
    if (!pcbNeeded || !pcReturned) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *pcReturned = 0;
    // PrinterRecordSize also knows levels 8 and 9, but their record holds only a DEVMODE without
    // the printer's name, so a list of them is refused.
    size_t fixed = (Level == 1 || Level == 2 || Level == 4 || Level == 5) ? PrinterRecordSize(Level) : 0;
    if (!fixed) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (!pPrinterEnum && cbBuf) {
        SetLastError(ERROR_INVALID_USER_BUFFER);
        return FALSE;
    }
    std::vector<PrinterRec> printers;
    // With none of these flags, and without PRINTER_ENUM_NAME, the list stays empty.
    bool local = Flags & (PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS | PRINTER_ENUM_DEFAULT);
    if (Flags & PRINTER_ENUM_NAME) {
        std::u16string printer;
        bool serverOnly = false;
        // With PRINTER_ENUM_NAME the name alone decides, whatever the other flags said: null,
        // empty or this computer's name gives the local printers, while another computer or a
        // plain printer name lists nothing.
        local = !Name || !*Name || (LocalName(Name, printer, serverOnly) && serverOnly);
    }
    if (local)
        printers = ListPrinters();
    // This flag narrows the list already chosen and adds nothing to it; given alone it finds no
    // printers to filter.
    if (Flags & PRINTER_ENUM_SHARED) {
        std::vector<PrinterRec> shared;
        for (const auto &p : printers)
            if (p.attributes & PRINTER_ATTRIBUTE_SHARED)
                shared.push_back(p);
        printers.swap(shared);
    }
    // The fixed records form an array at the front of the buffer and the packer must keep strings
    // out of it. Three printers take 3 * fixed bytes, with record i at offset i * fixed.
    size_t all = fixed * printers.size();
    Packer count(nullptr, 0, all);
    for (const auto &p : printers)
        FillPrinter(count, p, Level, nullptr);
    *pcbNeeded = static_cast<DWORD>(count.Needed());
    // A buffer that is too small gets no partial list: *pcbNeeded holds the full size and
    // *pcReturned is still 0.
    if (cbBuf < count.Needed()) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Both passes walk the same vector, read once above, so a printer added or removed meanwhile
    // cannot make the second pass need more than was counted.
    Packer write(pPrinterEnum, cbBuf, all);
    for (size_t i = 0; i < printers.size(); ++i)
        FillPrinter(write, printers[i], Level, pPrinterEnum + i * fixed);
    *pcReturned = static_cast<DWORD>(printers.size());
    return TRUE;
}

// Creates a printer and answers a handle with every right; when asked, the
// printer's configuration module is told (PRINTER_EVENT_INITIALIZE) before it
// returns.
static HANDLE AddPrinterAs(LPWSTR pName, DWORD Level, LPBYTE pPrinter, bool initialize)
{
    std::u16string dummy;
    bool serverOnly = false;
    // The target must be this computer: null, an empty name or "\\computer" pass, while a printer
    // name or another computer is refused.
    if (pName && *pName && !(LocalName(pName, dummy, serverOnly) && serverOnly)) {
        SetLastError(ERROR_INVALID_NAME);
        return nullptr;
    }
    if (Level != 2) {
        SetLastError(ERROR_INVALID_LEVEL);
        return nullptr;
    }
    if (!pPrinter || plt_RootDir().empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // There is no handle yet whose rights could be tested, so the user is checked directly; the
    // full rights put into the new handle below rest on this test.
    if (!IsAdministrator()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
    }
    PRINTER_INFO_2W info;
    std::memcpy(&info, pPrinter, sizeof info);
    PrinterRec pr;
    pr.name = FromW(info.pPrinterName);
    if (!ValidPrinterName(pr.name)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return nullptr;
    }
    // A port only has to be named; it is not looked up in any list.
    if (!info.pPortName || !*info.pPortName) {
        SetLastError(ERROR_UNKNOWN_PORT);
        return nullptr;
    }
    if (info.pPrintProcessor && *info.pPrintProcessor && !SameName(info.pPrintProcessor, TEXT("winprint"))) {
        SetLastError(ERROR_UNKNOWN_PRINTPROCESSOR);
        return nullptr;
    }
    if (!IsRaw(info.pDatatype)) {
        SetLastError(ERROR_INVALID_DATATYPE);
        return nullptr;
    }
    if (!TakeDevmode(info.pDevMode, pr.devmode)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    {
        // The lock spans the test for an existing printer, the driver lookup and the save, so two
        // calls cannot both find the name free. The block ends before TellPrinterEvent, which runs
        // without this lock.
        RootLock lock;
        PrinterRec existing;
        if (LoadPrinter(pr.name, existing)) {
            SetLastError(ERROR_PRINTER_ALREADY_EXISTS);
            return nullptr;
        }
        DriverRec dr;
        if (!info.pDriverName || !LoadDriver(info.pDriverName, dr)) {
            SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
            return nullptr;
        }
        pr.driver = dr.name;
        pr.share = FromW(info.pShareName);
        pr.port = info.pPortName;
        pr.comment = FromW(info.pComment);
        pr.location = FromW(info.pLocation);
        pr.sepFile = FromW(info.pSepFile);
        pr.printProcessor = TEXT("winprint");
        pr.datatype = TEXT("RAW");
        pr.parameters = FromW(info.pParameters);
        pr.attributes = info.Attributes;
        // Priority 0 is raised to 1, the lowest priority a printer can have; the default priority
        // is stored as given.
        pr.priority = info.Priority ? info.Priority : 1;
        pr.defaultPriority = info.DefaultPriority;
        pr.startTime = info.StartTime;
        pr.untilTime = info.UntilTime;
        pr.status = 0;
        if (!SavePrinter(pr)) {
            SetLastError(ERROR_CANTWRITE);
            return nullptr;
        }
    }
    // The event is sent only after the record is saved, so the printer already exists when its
    // configuration module is told about it.
    if (initialize)
        TellPrinterEvent(pr.name, PRINTER_EVENT_INITIALIZE);
    HandleRec h;
    h.printer = pr.name;
    h.access = PRINTER_ALL_ACCESS;
    HANDLE handle = NewHandle(h);
    if (!handle)
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return handle;
}

// Creates a printer as Windows does: its configuration module initialises it.
HANDLE WINAPI AddPrinterW(LPWSTR pName, DWORD Level, LPBYTE pPrinter)
{
    return AddPrinterAs(pName, Level, pPrinter, true);
}

// Removes the printer with its printer data.
BOOL WINAPI DeletePrinter(HANDLE hPrinter)
{
    HandleRec h;
    PrinterRec pr;
    if (!LoadPrinterHandle(hPrinter, h, pr))
        return FALSE;
    // The right to administer the printer is not enough; the handle must carry DELETE, as one from
    // AddPrinterW does.
    if (!(h.access & DELETE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    RootLock lock;
    std::error_code ec;
    // Record and printer data go together with the printer's folder. A folder that is already gone
    // is not an error. The handle stays open, and the caller still has to close it.
    fs::remove_all(pr.dir, ec);
    if (ec) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

// The printer's driver information (levels 1 to 3) with full paths.
BOOL WINAPI GetPrinterDriverW(HANDLE hPrinter, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo,
                              DWORD cbBuf, LPDWORD pcbNeeded)
{
    if (CallFails(PLT_SPL_GET_PRINTER_DRIVER))
        return FALSE;
    HandleRec h;
    PrinterRec pr;
    if (!LoadPrinterHandle(hPrinter, h, pr))
        return FALSE;
    if (pEnvironment && *pEnvironment && !SameName(pEnvironment, PLT_DRIVER_ENVIRONMENT)) {
        SetLastError(ERROR_INVALID_ENVIRONMENT);
        return FALSE;
    }
    size_t fixed = Level == 1 ? sizeof(DRIVER_INFO_1W)
                 : Level == 2 ? sizeof(DRIVER_INFO_2W)
                 : Level == 3 ? sizeof(DRIVER_INFO_3W) : 0;
    if (!fixed) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (!pcbNeeded || (!pDriverInfo && cbBuf)) {
        SetLastError(pcbNeeded ? ERROR_INVALID_USER_BUFFER : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DriverRec dr;
    if (!LoadDriver(pr.driver, dr)) {
        SetLastError(ERROR_UNKNOWN_PRINTER_DRIVER);
        return FALSE;
    }
    auto fill = [&](Packer &p, BYTE *out) {
        // One structure serves all three levels. The level tests below keep strings that the level
        // does not return out of the packer, so they do not add to the size asked for.
        DRIVER_INFO_3W info{};
        info.cVersion = dr.version;
        info.pName = p.Str(dr.name);
        if (Level >= 2) {
            info.pEnvironment = p.Str(PLT_DRIVER_ENVIRONMENT);
            info.pDriverPath = p.Str(DriverPath(dr.driverFile));
            info.pDataFile = p.Str(DriverPath(dr.dataFile));
            info.pConfigFile = p.Str(DriverPath(dr.configFile));
        }
        if (Level >= 3) {
            info.pHelpFile = dr.helpFile.empty() ? nullptr : p.Str(DriverPath(dr.helpFile));
            std::vector<std::u16string> deps;
            for (const auto &d : dr.dependentFiles)
                deps.push_back(DriverPath(d));
            info.pDependentFiles = p.MultiSz(deps);
            info.pMonitorName = p.StrOrNull(dr.monitor);
            info.pDefaultDataType = p.StrOrNull(dr.defaultDatatype);
        }
        // This return must stay behind the last string: the counting pass passes a null out and
        // still has to see them all.
        if (!out)
            return;
        if (Level == 1) {
            // Level 1 needs its own structure because it holds only the name, whereas the others
            // begin with the version.
            DRIVER_INFO_1W one{info.pName};
            std::memcpy(out, &one, sizeof one);
        } else {
            std::memcpy(out, &info, fixed);  // DRIVER_INFO_2W is the head of DRIVER_INFO_3W
        }
    };
    if (!PackInto(pDriverInfo, cbBuf, fixed, pcbNeeded, fill)) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    return TRUE;
}

// The driver directory's Windows path, with the buffer protocol.
BOOL WINAPI GetPrinterDriverDirectoryW(LPWSTR pName, LPWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                       DWORD cbBuf, LPDWORD pcbNeeded)
{
    std::u16string dummy;
    bool serverOnly = false;
    if (pName && *pName && !(LocalName(pName, dummy, serverOnly) && serverOnly)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    if (pEnvironment && *pEnvironment && !SameName(pEnvironment, PLT_DRIVER_ENVIRONMENT)) {
        SetLastError(ERROR_INVALID_ENVIRONMENT);
        return FALSE;
    }
    if (Level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (!pcbNeeded || (!pDriverDirectory && cbBuf)) {
        SetLastError(pcbNeeded ? ERROR_INVALID_USER_BUFFER : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // The size is in bytes and includes the terminating null: a path of 10 characters needs (10 +
    // 1) * 2 = 22.
    DWORD n = static_cast<DWORD>((std::char_traits<char16_t>::length(PLT_DRIVER_DIRECTORY) + 1) * sizeof(WCHAR));
    *pcbNeeded = n;
    // The size is already stored, so a call with a null buffer and size 0 fails with this error
    // yet learns how much to allocate.
    if (!pDriverDirectory || cbBuf < n) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(pDriverDirectory, PLT_DRIVER_DIRECTORY, n);
    return TRUE;
}

// Installs (or replaces) a driver whose files lie in the driver directory.
BOOL WINAPI AddPrinterDriverW(LPWSTR pName, DWORD Level, LPBYTE pDriverInfo)
{
    std::u16string dummy;
    bool serverOnly = false;
    if (pName && *pName && !(LocalName(pName, dummy, serverOnly) && serverOnly)) {
        SetLastError(ERROR_INVALID_NAME);
        return FALSE;
    }
    if (Level != 2 && Level != 3) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (!pDriverInfo || plt_RootDir().empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!IsAdministrator()) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DRIVER_INFO_3W info{};
    // A level 2 caller supplies only the shorter structure, and reading more would run past it.
    // The fields of level 3 then stay null from the initialiser.
    std::memcpy(&info, pDriverInfo, Level == 2 ? sizeof(DRIVER_INFO_2W) : sizeof(DRIVER_INFO_3W));
    if (info.pEnvironment && *info.pEnvironment && !SameName(info.pEnvironment, PLT_DRIVER_ENVIRONMENT)) {
        SetLastError(ERROR_INVALID_ENVIRONMENT);
        return FALSE;
    }
    if (info.cVersion != PLT_DRIVER_VERSION || !info.pName || !*info.pName || !info.pDriverPath ||
        !info.pDataFile || !info.pConfigFile) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DriverRec dr;
    dr.name = info.pName;
    // Folders in the caller's paths are dropped and only file names are stored; GetPrinterDriverW
    // puts the driver directory in front again.
    dr.driverFile = BaseName(info.pDriverPath);
    dr.dataFile = BaseName(info.pDataFile);
    dr.configFile = BaseName(info.pConfigFile);
    if (Level == 3) {
        dr.helpFile = BaseName(FromW(info.pHelpFile));
        // The list is a run of null-terminated names closed by an empty one. For "a.dll", "b.dll"
        // the pointer moves 5 + 1 = 6 characters twice and then stands on the closing null, which
        // ends the loop. A null list has no names.
        for (const WCHAR *p = info.pDependentFiles; p && *p; p += std::char_traits<char16_t>::length(p) + 1)
            dr.dependentFiles.push_back(BaseName(p));
        dr.monitor = FromW(info.pMonitorName);
        dr.defaultDatatype = FromW(info.pDefaultDataType);
    }
    // Every file is checked before anything is saved, so one missing file leaves an installed
    // driver of the same name as it was. The help file is checked only when one is named,
    // dependent files each time.
    std::vector<std::u16string> files = {dr.driverFile, dr.dataFile, dr.configFile};
    if (!dr.helpFile.empty())
        files.push_back(dr.helpFile);
    files.insert(files.end(), dr.dependentFiles.begin(), dr.dependentFiles.end());
    for (const auto &f : files)
        if (!InDriverDirectory(f)) {
            SetLastError(ERROR_FILE_NOT_FOUND);
            return FALSE;
        }
    std::vector<std::u16string> upgraded;
    {
        RootLock lock;
        DriverRec old;
        // The old record serves only to tell a replacement from a first installation, so it must
        // be looked up before SaveDriver writes the new one.
        bool replaced = LoadDriver(dr.name, old);
        if (!SaveDriver(dr)) {
            SetLastError(ERROR_CANTWRITE);
            return FALSE;
        }
        if (replaced)
            for (const auto &p : ListPrinters())
                if (SameName(p.driver, dr.name))
                    upgraded.push_back(p.name);
    }
    // Over an installed driver, each of its printers is upgraded by the new
    // configuration module, as the spooler does after copying the files.
    for (const auto &printer : upgraded)
        TellDriverUpgrade(printer);
    return TRUE;
}

// Makes the spooler's folders and an empty user forms store.
bool plt_InitSpooler()
{
    std::string root = plt_RootDir();
    if (root.empty())
        return false;
    std::error_code ec;
    // Folders that already exist are no error, so this can run again on a root that is already set
    // up.
    for (const std::string &dir : {PrintersDir(), DriversDir(), SpoolDir(), SpoolDir() + "/handles",
                                   plt_DriverDirectoryHostPath()}) {
        fs::create_directories(dir, ec);
        if (ec)
            return false;
    }
    std::string forms = PrintersDir() + "/forms.conf";
    // An existing forms store is kept, so forms the user has added survive another start.
    if (!fs::exists(forms, ec) && !WriteFields(forms, {}, "user forms"))
        return false;
    return true;
}

// A driver record without file checks and a printer on it, for tests.
bool plt_AddTestPrinter(const std::u16string &printer, const std::u16string &driver,
                        const std::u16string &dataFile, DWORD attributes, bool initialize)
{
    if (plt_RootDir().empty()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    {
        RootLock lock;
        DriverRec dr;
        // A driver already recorded under this name is used unchanged, and dataFile then has no
        // effect.
        if (!LoadDriver(driver, dr)) {
            dr.name = driver;
            dr.driverFile = TEXT("brennagr.dll");
            dr.configFile = TEXT("brennaui.dll");
            dr.dataFile = BaseName(dataFile);
            if (!SaveDriver(dr)) {
                SetLastError(ERROR_CANTWRITE);
                return false;
            }
        }
    }
    PRINTER_INFO_2W info{};
    // The structure takes pointers to writable text, so the names are copied into locals that live
    // until AddPrinterAs has returned.
    std::u16string name = printer, port = TEXT("LPT1:"), drv = driver;
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = drv.data();
    info.pShareName = (attributes & PRINTER_ATTRIBUTE_SHARED) ? name.data() : nullptr;
    info.Attributes = attributes;
    // Only the driver's file checks are bypassed: the user must still be an administrator and the
    // printer name must be valid and free. The unset priority of 0 is stored as 1.
    HANDLE h = AddPrinterAs(nullptr, 2, reinterpret_cast<LPBYTE>(&info), initialize);
    if (!h)
        return false;
    // Only the printer is wanted, so the handle that came with it is given back at once.
    ClosePrinter(h);
    return true;
}

// Replaces a printer's default DEVMODE without the access check.
bool plt_SetPrinterDevmode(const std::u16string &printer, const std::string &devmode)
{
    RootLock lock;
    PrinterRec pr;
    if (!LoadPrinter(printer, pr, true))
        return false;
    // The size found in the DEVMODE must match the string's length exactly, so trailing or missing
    // bytes are refused. An empty string passes and removes the default.
    if (!devmode.empty() && DevmodeSize(devmode.data(), devmode.size()) != devmode.size())
        return false;
    pr.devmode = devmode;
    return SavePrinter(pr);
}
