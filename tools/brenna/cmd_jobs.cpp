// brenna jobs list [--printer NAME]: the spooler's jobs, one a line (id,
// printer, document, user, pages, bytes, state).
// brenna jobs save ID -o FILE [--partial]: a job's bytes into FILE, for "brenna
// host run"; those of an incomplete job only with --partial.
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

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace brenna {

namespace {

const char kUsage[] = "usage: brenna jobs list [--printer NAME] | jobs save ID -o FILE [--partial] | "
                      "jobs workfiles --printer NAME [--clean]";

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

int List(int argc, char **argv)
{
    std::string printer;
    bool byPrinter = false;
    for (int i = 0; i < argc; i++) {
        if (!std::strcmp(argv[i], "--printer") && i + 1 < argc && !byPrinter) {
            printer = argv[++i];
            byPrinter = true;
        } else {
            return Fail(kUsage);
        }
    }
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
const Sub kSubs[] = {{"list", List}, {"save", Save}, {"workfiles", WorkFilesCommand}};

} // namespace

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
