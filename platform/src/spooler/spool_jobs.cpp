// RAW spool jobs: each job's bytes in spool/job-<id>.prn beside a readable
// record spool/job-<id>.conf (printer, document, user, pages, state).
#include "spool_internal.h"

#include "plt/root.h"
#include "plt/spooler.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace spl;

namespace {

// Host path of a job's files without their extension.
std::string JobBase(DWORD id)
{
    return SpoolDir() + "/job-" + std::to_string(id);
}

// Reads a job's record and the size of its bytes; false when there is none.
bool ReadJob(DWORD id, PltSpoolJob &job)
{
    Fields f;
    if (!ReadFields(JobBase(id) + ".conf", f))
        return false;
    job = PltSpoolJob{};
    job.id = id;
    job.printer = Utf16(Field(f, "printer"));
    job.document = Utf16(Field(f, "document"));
    job.user = Utf16(Field(f, "user"));
    job.datatype = Utf16(Field(f, "datatype"));
    job.outputFile = Utf16(Field(f, "output"));
    job.pages = FieldDword(f, "pages");
    job.state = Field(f, "state");
    job.dataPath = JobBase(id) + ".prn";
    std::error_code ec;
    auto size = fs::file_size(job.dataPath, ec);
    job.bytes = ec ? 0 : size;
    return true;
}

// Writes a job's record atomically.
bool WriteJob(const PltSpoolJob &job)
{
    Fields f;
    f.emplace_back("id", std::to_string(job.id));
    Put(f, "printer", job.printer);
    Put(f, "document", job.document);
    Put(f, "user", job.user);
    Put(f, "datatype", job.datatype);
    Put(f, "output", job.outputFile);
    f.emplace_back("pages", std::to_string(job.pages));
    f.emplace_back("state", job.state);
    return WriteFields(JobBase(job.id) + ".conf", f, "spool job");
}

// Next job id from the counter in the spool folder; 0 when it cannot be kept.
DWORD NextJobId()
{
    RootLock lock;
    std::string counter = SpoolDir() + "/next-job";
    std::string text;
    unsigned long long id = 1;
    if (plt_ReadFile(counter, text))
        id = std::max(1ull, std::strtoull(text.c_str(), nullptr, 10));
    if (id > 0xffffffffull || !plt_WriteFileAtomic(counter, std::to_string(id + 1) + "\n"))
        return 0;
    return static_cast<DWORD>(id);
}

// The handle of a printer with an open document; false with the error set.
bool LoadJobHandle(HANDLE h, HandleRec &rec)
{
    if (!LoadHandle(h, rec))
        return false;
    if (rec.server) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    if (!rec.job) {
        SetLastError(ERROR_SPL_NO_STARTDOC);
        return false;
    }
    // A job deleted while its document was open (SetJobW) ends the document.
    std::error_code ec;
    if (!fs::exists(JobBase(rec.job) + ".conf", ec)) {
        rec.job = 0;
        rec.inPage = false;
        rec.pages = 0;
        SaveHandle(rec);
        SetLastError(ERROR_PRINT_CANCELLED);
        return false;
    }
    return true;
}

// Appends bytes to a file; false when not all of them could be written.
bool AppendBytes(const std::string &path, const BYTE *data, size_t n)
{
    int fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < n) {
        ssize_t w = write(fd, data + done, n - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w <= 0)
            break;
        done += static_cast<size_t>(w);
    }
    close(fd);
    return done == n;
}

} // namespace

namespace spl {

// Closes the handle's job record with its final state and page count.
bool EndJob(HandleRec &h, const char *state)
{
    PltSpoolJob job;
    bool ok = ReadJob(h.job, job);
    if (ok) {
        job.state = state;
        job.pages = h.pages;
        ok = WriteJob(job);
    }
    h.job = 0;
    h.inPage = false;
    h.pages = 0;
    return SaveHandle(h) && ok;
}

} // namespace spl

// Opens a RAW job on the handle and answers its id.
DWORD WINAPI StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo)
{
    if (CallFails(PLT_SPL_START_DOC))
        return 0;
    HandleRec h;
    PrinterRec pr;
    if (!LoadPrinterHandle(hPrinter, h, pr))
        return 0;
    if (Level != 1) {
        SetLastError(ERROR_INVALID_LEVEL);
        return 0;
    }
    if (!pDocInfo) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!(h.access & PRINTER_ACCESS_USE)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return 0;
    }
    if (h.job) {
        SetLastError(ERROR_INVALID_PRINTER_STATE);
        return 0;
    }
    DOC_INFO_1W info;
    std::memcpy(&info, pDocInfo, sizeof info);
    if (info.pDatatype && !SameName(info.pDatatype, TEXT("RAW"))) {
        SetLastError(ERROR_INVALID_DATATYPE);
        return 0;
    }
    PltSpoolJob job{};
    job.id = NextJobId();
    if (!job.id) {
        SetLastError(ERROR_CANTWRITE);
        return 0;
    }
    job.printer = pr.name;
    job.document = FromW(info.pDocName);
    job.user = Utf16(plt_GetSetting("user", "alice"));
    job.datatype = TEXT("RAW");
    job.outputFile = FromW(info.pOutputFile);
    job.state = "printing";
    if (!plt_WriteFileAtomic(JobBase(job.id) + ".prn", "") || !WriteJob(job)) {
        SetLastError(ERROR_CANTWRITE);
        return 0;
    }
    h.job = job.id;
    h.inPage = false;
    h.pages = 0;
    if (!SaveHandle(h)) {
        SetLastError(ERROR_CANTWRITE);
        return 0;
    }
    return job.id;
}

// Begins a page of the open document.
BOOL WINAPI StartPagePrinter(HANDLE hPrinter)
{
    if (CallFails(PLT_SPL_START_PAGE))
        return FALSE;
    HandleRec h;
    if (!LoadJobHandle(hPrinter, h))
        return FALSE;
    h.inPage = true;
    return SaveHandle(h);
}

// Ends the page; a page begun counts in the job record.
BOOL WINAPI EndPagePrinter(HANDLE hPrinter)
{
    if (CallFails(PLT_SPL_END_PAGE))
        return FALSE;
    HandleRec h;
    if (!LoadJobHandle(hPrinter, h))
        return FALSE;
    if (h.inPage) {
        h.inPage = false;
        ++h.pages;
        PltSpoolJob job;
        if (ReadJob(h.job, job)) {
            job.pages = h.pages;
            WriteJob(job);
        }
    }
    return SaveHandle(h);
}

// Appends bytes to the open job; *pcWritten says how many were taken.
BOOL WINAPI WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten)
{
    if (pcWritten)
        *pcWritten = 0;
    HandleRec h;
    if (!LoadJobHandle(hPrinter, h))
        return FALSE;
    if (!pcWritten || (!pBuf && cbBuf)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Every call counts towards both injections.
    DWORD error = 0, shortBytes = 0;
    bool fail = TakeFault(FAULT_WRITE_PRINTER, &error);
    bool cut = TakeFault(FAULT_SHORT_WRITE, &shortBytes);
    if (fail) {
        SetLastError(error);
        return FALSE;
    }
    DWORD n = cut ? std::min(cbBuf, shortBytes) : cbBuf;
    if (n && !AppendBytes(JobBase(h.job) + ".prn", static_cast<const BYTE *>(pBuf), n)) {
        SetLastError(ERROR_WRITE_FAULT);
        return FALSE;
    }
    *pcWritten = n;
    return TRUE;
}

// Ends the open document as completed.
BOOL WINAPI EndDocPrinter(HANDLE hPrinter)
{
    if (CallFails(PLT_SPL_END_DOC))
        return FALSE;
    HandleRec h;
    if (!LoadJobHandle(hPrinter, h))
        return FALSE;
    if (!EndJob(h, "completed")) {
        SetLastError(ERROR_CANTWRITE);
        return FALSE;
    }
    return TRUE;
}

// Ends the open document as aborted; its bytes stay for inspection.
BOOL WINAPI AbortPrinter(HANDLE hPrinter)
{
    HandleRec h;
    if (!LoadJobHandle(hPrinter, h))
        return FALSE;
    if (!EndJob(h, "aborted")) {
        SetLastError(ERROR_CANTWRITE);
        return FALSE;
    }
    return TRUE;
}

// Deletes a job: its record and its bytes (the only command the stand-in knows).
BOOL WINAPI SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command)
{
    (void)pJob;
    HandleRec h;
    if (!LoadHandle(hPrinter, h))
        return FALSE;
    if (Level != 0) {
        SetLastError(ERROR_INVALID_LEVEL);
        return FALSE;
    }
    if (Command != JOB_CONTROL_DELETE && Command != JOB_CONTROL_CANCEL) {
        SetLastError(Command ? ERROR_NOT_SUPPORTED : ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    PrinterRec pr;
    if (!h.server && !LoadPrinter(h.printer, pr)) {
        SetLastError(ERROR_INVALID_PRINTER_NAME);
        return FALSE;
    }
    RootLock lock;
    PltSpoolJob job;
    // A printer's handle reaches only that printer's jobs; the server's every job.
    if (!JobId || !ReadJob(JobId, job) || (!h.server && !SameName(job.printer, pr.name))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    DWORD administer = h.server ? SERVER_ACCESS_ADMINISTER : PRINTER_ACCESS_ADMINISTER;
    if (!SameName(job.user, Utf16(plt_GetSetting("user", "alice"))) && !(h.access & administer)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    std::error_code ec;
    fs::remove(job.dataPath, ec);
    if (!fs::remove(JobBase(JobId) + ".conf", ec) || ec) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return TRUE;
}

// Every job record of the spool folder, in id order.
std::vector<PltSpoolJob> plt_ListSpoolJobs()
{
    std::vector<PltSpoolJob> jobs;
    std::string dir = SpoolDir();
    std::error_code ec;
    if (dir.empty() || !fs::is_directory(dir, ec))
        return jobs;
    for (const auto &entry : fs::directory_iterator(dir, ec)) {
        std::string name = entry.path().filename().string();
        if (name.size() < 10 || name.compare(0, 4, "job-") || entry.path().extension() != ".conf")
            continue;
        char *end = nullptr;
        unsigned long id = std::strtoul(name.c_str() + 4, &end, 10);
        PltSpoolJob job;
        if (end && !std::strcmp(end, ".conf") && ReadJob(static_cast<DWORD>(id), job))
            jobs.push_back(job);
    }
    std::sort(jobs.begin(), jobs.end(), [](const PltSpoolJob &a, const PltSpoolJob &b) { return a.id < b.id; });
    return jobs;
}

// One job record and, when asked, its bytes.
bool plt_ReadSpoolJob(DWORD id, PltSpoolJob &job, std::string *bytes)
{
    if (SpoolDir().empty() || !ReadJob(id, job))
        return false;
    if (bytes && !plt_ReadFile(job.dataPath, *bytes))
        bytes->clear();
    return true;
}

// Removes every job's files.
void plt_ClearSpoolJobs()
{
    for (const auto &job : plt_ListSpoolJobs()) {
        std::remove(job.dataPath.c_str());
        std::remove((JobBase(job.id) + ".conf").c_str());
    }
}
