// brenna jobs list [--printer NAME]: the spooler's jobs, one a line (id,
// printer, document, user, pages, bytes, state).
// brenna jobs save ID -o FILE [--partial]: a job's bytes into FILE, for "brenna
// host run"; those of an incomplete job only with --partial.
// brenna jobs remove ID, brenna jobs purge [--printer NAME]: deletes one job,
// or every job (of a printer, also of one that was removed), with the
// spooler's SetJobW and JOB_CONTROL_DELETE on the print server's handle.
// brenna jobs workfiles --printer NAME [--clean]: the graphics module's work
// files listed under the printer model's machine registry base, with their
// creation time and whether the file is still there; --clean runs the
// cleanup the next document would run, then lists what stays. So a person
// finds a job and what a failed one left behind.
#include "commands.h"

#include "ddd_session.h"
#include "och.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/text.h"

#include <windows.h>
#include <winspool.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace brenna {

namespace {

const char kUsage[] = "usage: brenna jobs list [--printer NAME] | jobs save ID -o FILE [--partial] | "
                      "jobs remove ID | jobs purge [--printer NAME] | jobs workfiles --printer NAME [--clean]";

// Printer names compare without case.
std::u16string Folded(std::u16string text)
{
    for (auto &c : text)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char16_t>(c - 'a' + 'A');
    return text;
}

// True when a printer of that name exists.
bool PrinterExists(const std::string &name)
{
    std::u16string wide = plt_FromUtf8(name);
    HANDLE h = nullptr;
    if (!OpenPrinterW(wide.data(), &h, nullptr))
        return false;
    ClosePrinter(h);
    return true;
}

// Reads the arguments of a listing that may be limited to one printer
// ("--printer NAME"); false with the argument that is not one.
bool ReadPrinterFilter(int argc, char **argv, std::string &printer, bool &byPrinter, std::string &bad)
{
    byPrinter = false;
    for (int i = 0; i < argc; i++) {
        if (!std::strcmp(argv[i], "--printer") && i + 1 < argc && !byPrinter) {
            printer = argv[++i];
            byPrinter = true;
        } else {
            bad = argv[i];
            return false;
        }
    }
    return true;
}

int List(int argc, char **argv)
{
    std::string printer, bad;
    bool byPrinter = false;
    if (!ReadPrinterFilter(argc, argv, printer, byPrinter, bad))
        return Fail(kUsage);
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
    if (byPrinter && !PrinterExists(printer))
        return Fail("jobs list: " + NoPrinter(printer));
    std::printf("id\tprinter\tdocument\tuser\tpages\tbytes\tstate\n");
    for (const PltSpoolJob &job : plt_ListSpoolJobs()) {
        std::string name = plt_ToUtf8(job.printer);
        if (byPrinter && Folded(job.printer) != Folded(plt_FromUtf8(printer)))
            continue;
        std::printf("%u\t%s\t%s\t%s\t%u\t%llu\t%s\n", static_cast<unsigned>(job.id), name.c_str(),
                    plt_ToUtf8(job.document).c_str(), plt_ToUtf8(job.user).c_str(), static_cast<unsigned>(job.pages),
                    job.bytes, job.state.c_str());
    }
    return 0;
}

int Save(int argc, char **argv)
{
    bool partial = argc == 4 && !std::strcmp(argv[3], "--partial");
    if ((argc != 3 && !partial) || std::strcmp(argv[1], "-o") != 0)
        return Fail(kUsage);
    char *end = nullptr;
    errno = 0;
    unsigned long long id = std::strtoull(argv[0], &end, 10);
    if (!argv[0][0] || *end || errno || id == 0 || id > 0xFFFFFFFFull)
        return Fail(std::string("jobs save: '") + argv[0] + "' is not a job id");
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
    PltSpoolJob job;
    std::string bytes;
    if (!plt_ReadSpoolJob(static_cast<DWORD>(id), job, &bytes))
        return Fail(std::string("jobs save: no job ") + argv[0]);
    // The bytes of a job that did not complete are a part of a job; only asked for are they saved.
    if (job.state != "completed" && !partial)
        return Fail(std::string("jobs save: job ") + argv[0] + " is incomplete (" + job.state +
                    "); --partial saves the bytes it has");
    if (!WriteOutputFile(argv[2], bytes, error))
        return Fail("jobs save: " + error);
    std::printf("job %s: %zu bytes written to %s\n", argv[0], bytes.size(), argv[2]);
    return 0;
}

// A job id of the command line (1 to 4294967295); false for anything else.
bool ReadJobId(const char *text, DWORD &id)
{
    char *end = nullptr;
    errno = 0;
    unsigned long long value = std::strtoull(text, &end, 10);
    if (!text[0] || !std::isdigit(static_cast<unsigned char>(text[0])) || *end || errno || value == 0 ||
        value > 0xFFFFFFFFull)
        return false;
    id = static_cast<DWORD>(value);
    return true;
}

// Deletes a job through the print server's handle, which reaches the jobs of
// every printer, also of one that was removed; false with the reason.
bool DeleteJob(DWORD id, std::string &error)
{
    HANDLE server = nullptr;
    PRINTER_DEFAULTSW wanted{nullptr, nullptr, MAXIMUM_ALLOWED};
    if (!OpenPrinterW(nullptr, &server, &wanted)) {
        error = "the print server cannot be opened (error " + std::to_string(GetLastError()) + ")";
        return false;
    }
    BOOL deleted = SetJobW(server, id, 0, nullptr, JOB_CONTROL_DELETE);
    DWORD code = GetLastError();
    ClosePrinter(server);
    if (!deleted)
        error = code == ERROR_ACCESS_DENIED ? "another user's job needs an administrator"
                                            : "the spooler refused (error " + std::to_string(code) + ")";
    return deleted != FALSE;
}

int Remove(int argc, char **argv)
{
    DWORD id = 0;
    if (argc != 1)
        return Fail(std::string("jobs remove: give one job id\n") + kUsage);
    if (!ReadJobId(argv[0], id))
        return Fail(std::string("jobs remove: '") + argv[0] + "' is not a job id");
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
    PltSpoolJob job;
    if (!plt_ReadSpoolJob(id, job))
        return Fail(std::string("jobs remove: no job ") + argv[0] + " (brenna jobs list shows the jobs)");
    if (!DeleteJob(id, error))
        return Fail(std::string("jobs remove: job ") + argv[0] + " cannot be removed: " + error);
    std::printf("job %u removed (\"%s\" on printer '%s', %s)\n", static_cast<unsigned>(id),
                plt_ToUtf8(job.document).c_str(), plt_ToUtf8(job.printer).c_str(), job.state.c_str());
    return 0;
}

int Purge(int argc, char **argv)
{
    std::string printer, bad;
    bool byPrinter = false;
    if (!ReadPrinterFilter(argc, argv, printer, byPrinter, bad))
        return Fail("jobs purge: unknown, repeated or incomplete argument '" + bad + "'\n" + kUsage);
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
    // A removed printer's jobs are still found by its name.
    unsigned removed = 0, refused = 0;
    for (const PltSpoolJob &job : plt_ListSpoolJobs()) {
        if (byPrinter && Folded(job.printer) != Folded(plt_FromUtf8(printer)))
            continue;
        if (DeleteJob(job.id, error)) {
            removed++;
            continue;
        }
        refused++;
        std::fprintf(stderr, "job %u cannot be removed: %s\n", static_cast<unsigned>(job.id), error.c_str());
    }
    std::string of = byPrinter ? " of printer '" + printer + "'" : "";
    if (refused)
        return Fail("jobs purge: " + std::to_string(refused) + " job(s)" + of + " cannot be removed, " +
                    std::to_string(removed) + " removed");
    std::printf("%u job(s)%s removed\n", removed, of.c_str());
    return 0;
}

// The model's machine registry base of a printer; false with an error line.
bool MachineBase(const std::string &printer, std::u16string &base, std::string &error)
{
    std::u16string wide = plt_FromUtf8(printer);
    HANDLE h = nullptr;
    if (!OpenPrinterW(wide.data(), &h, nullptr)) {
        error = "jobs workfiles: " + NoPrinter(printer);
        return false;
    }
    ModelSession *session = ddd_OpenSession(h);
    ClosePrinter(h);
    if (!session) {
        error = "jobs workfiles: the model of printer '" + printer + "' cannot be opened";
        return false;
    }
    WCHAR *text = nullptr;
    bool ok = ddd_GetRegistryBasePath(session->mainFile, 0, &text) == DDD_OK && text && text[0];
    if (ok)
        base = text;
    if (text)
        GlobalFree(text);
    ddd_CloseSession(session);
    if (!ok)
        error = "jobs workfiles: the model of printer '" + printer + "' has no machine registry base";
    return ok;
}

// Lists the work files under the base; the count.
int ListWorkFiles(const std::u16string &base)
{
    std::u16string listKey = base + u"TempFile";
    std::printf("work files under HKEY_LOCAL_MACHINE\\%s:\n", plt_ToUtf8(listKey).c_str());
    HKEY list = nullptr;
    int count = 0;
    if (RegOpenKeyW(HKEY_LOCAL_MACHINE, listKey.c_str(), &list) == ERROR_SUCCESS) {
        WCHAR name[MAX_PATH];
        for (DWORD i = 0; RegEnumKeyW(list, i, name, MAX_PATH) == ERROR_SUCCESS; i++) {
            std::u16string path(name);
            for (auto &c : path)
                if (c == '/')
                    c = '\\';
            WCHAR when[64] = {};
            HKEY entry = nullptr;
            if (RegOpenKeyW(list, name, &entry) == ERROR_SUCCESS) {
                DWORD type = 0, size = sizeof when - sizeof(WCHAR);
                if (RegQueryValueExW(entry, nullptr, nullptr, &type, reinterpret_cast<BYTE *>(when), &size) !=
                        ERROR_SUCCESS ||
                    type != REG_SZ)
                    when[0] = 0;
                RegCloseKey(entry);
            }
            bool exists = GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
            std::printf("  %s  %s  %s\n", when[0] ? plt_ToUtf8(when).c_str() : "(no time)", plt_ToUtf8(path).c_str(),
                        exists ? "exists" : "missing");
            count++;
        }
        RegCloseKey(list);
    }
    if (count == 0)
        std::printf("  none\n");
    return count;
}

int WorkFilesCommand(int argc, char **argv)
{
    std::string printer;
    bool byPrinter = false, clean = false;
    for (int i = 0; i < argc; i++) {
        if (!std::strcmp(argv[i], "--printer") && i + 1 < argc && !byPrinter) {
            printer = argv[++i];
            byPrinter = true;
        } else if (!std::strcmp(argv[i], "--clean") && !clean) {
            clean = true;
        } else {
            return Fail(kUsage);
        }
    }
    if (!byPrinter)
        return Fail(kUsage);
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
    std::u16string base;
    if (!MachineBase(printer, base, error))
        return Fail(error);
    if (clean) {
        if (och_SetTempKeyBase(base.c_str()) != 0)
            return Fail("jobs workfiles: the registry base of printer '" + printer + "' is too long");
        // The list is shared with every process that prints: an empty one is no error.
        ListWorkFiles(base);
        if (och_CleanStaleTempFiles() != 0 && ListWorkFiles(base) > 0)
            return Fail(
                "jobs workfiles: the list cannot be cleaned (writing HKEY_LOCAL_MACHINE needs an administrator)");
        std::printf("after the cleanup:\n");
    }
    ListWorkFiles(base);
    return 0;
}

struct Sub {
    const char *name;
    int (*run)(int, char **);
};
const Sub kSubs[] = {
    {"list", List}, {"save", Save}, {"remove", Remove}, {"purge", Purge}, {"workfiles", WorkFilesCommand}};

} // namespace

unsigned JobsListedForPrinter(const std::string &printer)
{
    unsigned count = 0;
    for (const PltSpoolJob &job : plt_ListSpoolJobs())
        count += Folded(job.printer) == Folded(plt_FromUtf8(printer)) ? 1 : 0;
    return count;
}

int RunJobs(int argc, char **argv)
{
    if (argc < 1)
        return Fail(kUsage);
    for (const Sub &s : kSubs)
        if (!std::strcmp(argv[0], s.name))
            return s.run(argc - 1, argv + 1);
    return Fail(std::string("jobs: unknown subcommand '") + argv[0] + "'\n" + kUsage);
}

} // namespace brenna
