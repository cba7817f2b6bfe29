// brenna pdl run CALLS --printer NAME -o JOB.prn [--out DIR]: plays a file of
// page-description library calls (the form the library logs) through the
// library installed for the printer, loaded by name as the driver loads it, on
// a RAW job of that printer; writes the job's bytes and, when asked, the
// rendered sheets.
// brenna pdl pages JOB.prn --out DIR: reads a PCL XL job stream back into its
// pages, as PNG files, so that a PCL XL printer's job can be seen as a
// KRDL printer's is with "brenna host run".
#include "commands.h"

#include "windows.h"
#include "winspool.h"

#include "plt/paths.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/text.h"

#include "ddd_session.h"
#include "krl_calls.h"
#include "pgf.h"
#include "pxr.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace fs = std::filesystem;

namespace brenna {

// Two independent paths start at RunPdl. The run path collects its printer, job, library and old
// setting in one PdlRun, whose destructor releases whatever is still held, so a failure can return
// at any point. Its order matters: the printer gives the library's name, the library must load and
// export each entry before a job is started, and the job must be ended before its bytes are read
// from the spooler. The pages path hands a callback to the stream reader, which passes each page
// through WritePclXlPage to a PNG file and a line of the index.
std::string PdlLibraryOfPrinter(void *printer, std::string &error)
{
    ModelSession *session = ddd_OpenSession(printer);
    if (!session) {
        error = "the printer's model description cannot be opened";
        return "";
    }
    WCHAR *text = nullptr;
    std::string name;
    // An empty model string is treated like a missing one. In both cases name stays empty and the
    // check further down sets the error.
    if (ddd_GetModelString(session->mainFile, 12, &text) == DDD_OK && text && text[0])
        name = krl_LibraryFileName(plt_ToUtf8(text));
    // The string is the caller's to free, also when it was empty and gave no name; text starts as
    // null so that nothing is freed if none was handed back.
    if (text)
        GlobalFree(text);
    ddd_CloseSession(session);
    if (name.empty())
        error = "the printer's model names no page-description library (model string 12)";
    return name;
}

// Fills image, name and line for the caller. On failure why holds the reason and line is left as
// it was, so line may be used only after true.
bool WritePclXlPage(const PxrPage &page, size_t number, const std::string &folder, PgfImage &image,
                    std::string &name, std::string &line, std::string &why)
{
    image.width = static_cast<DWORD>(page.width);
    image.height = static_cast<DWORD>(page.height);
    char file[40];
    // The number is padded to at least four digits: 7 gives page0007.png and 12345 gives
    // page12345.png, so names sort in page order up to 9999.
    std::snprintf(file, sizeof(file), "page%04u.png", static_cast<unsigned>(number));
    name = file;
    // Decoding comes first and the write is skipped if it fails, so an undecodable page leaves no
    // new file. Both failures share one message.
    if (!pxr_PageRgb(page, image.rgb) || !pgf_WritePngRgb(folder + "/" + name, image)) {
        why = name + " cannot be decoded or written";
        return false;
    }
    // A finished line looks like "page 3: 4960 x 7016 dots, one-bit -> page0003.png". Any depth
    // other than 2 is listed as one-bit.
    line = "page " + std::to_string(number) + ": " + std::to_string(image.width) + " x " +
           std::to_string(image.height) + " dots, " + (page.depth == 2 ? "24-bit" : "one-bit") + " -> " + name;
    return true;
}

namespace {

const char kUsage[] = "usage: brenna pdl run CALLS --printer NAME -o JOB.prn [--out DIR]\n"
                      "       brenna pdl pages JOB.prn --out DIR\n"
                      "run    plays the library calls of CALLS (one a line, as the library logs them) through\n"
                      "       the page-description library of printer NAME on a RAW job, writes the job's bytes\n"
                      "       to JOB.prn and, with --out, the rendered sheets as PBM and PNG files into DIR\n"
                      "pages  reads the PCL XL job stream JOB.prn back into its pages, DIR/pageNNNN.png";
const char kPagesUsage[] = "usage: brenna pdl pages JOB.prn --out DIR";

// Where the library keeps the sheets during the run, inside the system root.
const char kSheetFolder[] = "C:\\Windows\\Temp\\brenna-pdl-sheets";

// Owns what a run acquires. A null handle, a zero job or a false sheetsSet means there is nothing
// to undo, so code that releases something early must also reset its field, or the destructor
// releases it again.
struct PdlRun {
    std::string calls, printerName, output, sheets;
    HANDLE printer = nullptr;
    DWORD job = 0;
    PdlFunctionTable table{};
    PDLHANDLE handle = nullptr;
    std::string oldSheets;
    bool sheetsSet = false;

    // The order is fixed: the library's handle is finalized while its code is still loaded and the
    // job and printer are still open, then the library is unloaded, the job ended and the printer
    // closed. The sheet setting goes back last, so it is in force during the finalize call.
    ~PdlRun()
    {
        if (handle && table.entries[PDL_INDEX_Finalize])
            reinterpret_cast<PFN_KR_Finalize>(reinterpret_cast<void *>(table.entries[PDL_INDEX_Finalize]))(handle);
        if (table.module)
            FreeLibrary(table.module);
        if (job)
            EndDocPrinter(printer);
        if (printer)
            ClosePrinter(printer);
        if (sheetsSet)
            plt_SetSetting("krpdl_sheets", oldSheets);
    }
};

// Options and the calls file may come in any order. A repeated option replaces the earlier value,
// while a second calls file is refused.
bool ParseRun(int argc, char **argv, PdlRun &run, std::string &error)
{
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument and moves i past it, so the loop does not read the value as an
        // option. The value is not inspected: "-o --out" makes "--out" the output name.
        auto value = [&](std::string &out) {
            if (i + 1 >= argc) {
                error = "pdl run: " + a + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (a == "--printer") {
            if (!value(run.printerName))
                return false;
        } else if (a == "-o") {
            if (!value(run.output))
                return false;
        } else if (a == "--out") {
            if (!value(run.sheets))
                return false;
        } else if (!a.empty() && a[0] == '-') {
            error = "pdl run: unknown option " + a;
            return false;
        } else if (run.calls.empty()) {
            run.calls = a;
        } else {
            error = "pdl run: more than one calls file";
            return false;
        }
    }
    // An option given an empty value counts as missing here.
    if (run.calls.empty() || run.printerName.empty() || run.output.empty()) {
        error = std::string("pdl run: CALLS, --printer and -o are required\n") + kUsage;
        return false;
    }
    return true;
}

int RunPdlRun(int argc, char **argv)
{
    PdlRun run;
    std::string error;
    if (!ParseRun(argc, argv, run, error))
        return Fail(error);
    if (plt_RootDir().empty())
        return Fail("BRENNA_ROOT is not set (make a system root with 'brenna root init DIR')");
    std::string text;
    // The calls are read before the printer is opened, so an unreadable file starts no job.
    if (!plt_ReadFile(run.calls, text))
        return Fail("cannot read " + run.calls);
    std::u16string name = plt_FromUtf8(run.printerName);
    if (!plt_InitSpooler() || !OpenPrinterW(name.data(), &run.printer, nullptr))
        return Fail(NoPrinter(run.printerName));
    std::string library = PdlLibraryOfPrinter(run.printer, error);
    if (library.empty())
        return Fail(error);
    std::u16string path = std::u16string(PLT_DRIVER_DIRECTORY) + TEXT("\\") + plt_FromUtf8(library);
    run.table.module = LoadLibraryW(path.c_str());
    if (!run.table.module)
        return Fail("cannot load " + library + " from the driver directory (error " + std::to_string(GetLastError()) +
                    ")");
    // All entries are resolved before the job starts, so a library lacking one is refused with
    // nothing spooled, and krl_PlayCall gets a full table.
    for (DWORD i = 0; i < PDL_ENTRY_COUNT; ++i) {
        run.table.entries[i] = GetProcAddress(run.table.module, pdl_EntryName(i));
        if (!run.table.entries[i])
            return Fail(library + " does not export " + pdl_EntryName(i));
    }
    if (!run.sheets.empty()) {
        std::u16string folder = plt_FromUtf8(kSheetFolder);
        std::string host;
        if (plt_MapPath(folder.c_str(), host, true) != ERROR_SUCCESS)
            return Fail("cannot place the sheet folder in the system root");
        std::error_code ec;
        // Sheets left from an earlier run would otherwise be copied and counted with this one's.
        fs::remove_all(host, ec);
        fs::create_directories(host, ec);
        // The old value is saved before it is replaced, and sheetsSet records whether the
        // replacement took hold, so the destructor restores only what was changed.
        run.oldSheets = plt_GetSetting("krpdl_sheets");
        run.sheetsSet = plt_SetSetting("krpdl_sheets", kSheetFolder);
    }
    // The job is named after the calls file without its folder. Both strings are local variables
    // because DOC_INFO_1W takes writable pointers that must stay valid through StartDocPrinterW.
    std::u16string doc = plt_FromUtf8(fs::path(run.calls).filename().string()), raw = TEXT("RAW");
    DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
    run.job = StartDocPrinterW(run.printer, 1, reinterpret_cast<LPBYTE>(&info));
    if (!run.job)
        return Fail("cannot start a job on '" + run.printerName + "' (error " + std::to_string(GetLastError()) + ")");

    std::istringstream in(text);
    std::string line;
    int number = 0;
    while (std::getline(in, line)) {
        // Blank and # lines are counted too, so that an error such as "calls.txt:12:" points at
        // the line an editor shows.
        ++number;
        // getline leaves the carriage return of a CRLF file at the end of the line.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        KrlCall call;
        if (!krl_ParseLine(line.substr(first), call, error))
            return Fail(run.calls + ":" + std::to_string(number) + ": " + error);
        INT rc = krl_PlayCall(run.table, &run.handle, run.printer, call);
        // The calls file has finalized the handle itself; clearing it keeps the code after the
        // loop and the destructor from finalizing it again.
        if (call.entry == PDL_INDEX_Finalize && rc == 0)
            run.handle = nullptr;
        if (rc != 0)
            return Fail(run.calls + ":" + std::to_string(number) + ": " + pdl_EntryName(call.entry) + " answered " +
                        std::to_string(rc) + " (the library's log says why)");
    }
    // A calls file may end without a finalize call. It is made here and not left to the
    // destructor, which ignores the answer and would run too late for the job's bytes.
    if (run.handle) {
        INT rc = reinterpret_cast<PFN_KR_Finalize>(reinterpret_cast<void *>(run.table.entries[PDL_INDEX_Finalize]))(
            run.handle);
        // Cleared before the answer is checked, so that the failure return does not finalize a
        // second time.
        run.handle = nullptr;
        if (rc != 0)
            return Fail(run.calls + ": KR_Finalize at the end answered " + std::to_string(rc));
    }
    if (!EndDocPrinter(run.printer))
        return Fail("cannot end the job (error " + std::to_string(GetLastError()) + ")");
    // The id is kept for reading the spooled bytes, while the field is zeroed because the job has
    // ended and the destructor must not end it again.
    DWORD job = run.job;
    run.job = 0;
    PltSpoolJob record;
    std::string bytes;
    if (!plt_ReadSpoolJob(job, record, &bytes))
        return Fail("cannot read the job's bytes");
    // A write, flush or close that fails is the run's failure, with nothing left under the name.
    if (!WriteOutputFile(run.output, bytes, error))
        return Fail(error);
    int sheets = 0;
    if (!run.sheets.empty()) {
        std::string host;
        std::u16string folder = plt_FromUtf8(kSheetFolder);
        plt_MapPath(folder.c_str(), host, true);
        std::error_code ec;
        fs::create_directories(run.sheets, ec);
        if (ec)
            return Fail("cannot make " + run.sheets + ": " + ec.message());
        for (const auto &entry : fs::directory_iterator(host, ec)) {
            fs::copy_file(entry.path(), fs::path(run.sheets) / entry.path().filename(),
                          fs::copy_options::overwrite_existing, ec);
            if (ec)
                return Fail("cannot copy " + entry.path().filename().string() + " to " + run.sheets);
            // Every file is copied but only .pbm files are counted, so a sheet present as both PBM
            // and PNG counts once.
            sheets += entry.path().extension() == ".pbm";
        }
        fs::remove_all(host, ec);
    }
    std::printf("%d call line(s) played through %s: %zu byte(s) written to %s", number, library.c_str(), bytes.size(),
                run.output.c_str());
    if (!run.sheets.empty())
        std::printf(", %d sheet(s) in %s", sheets, run.sheets.c_str());
    std::printf("\n");
    return 0;
}

// The pages read so far, written and listed.
struct PagesRead {
    // index gathers the lines for pages.txt. why holds a failure to write a page, apart from the
    // reader's own reason.
    std::string folder, index, why;
    size_t count = 0;
};

// Writes one page read back from the stream and prints its line.
BOOL TakePage(PxrPage &page, void *context)
{
    // The context is the PagesRead that RunPdlPages passes to pxr_ReadPagesEach.
    PagesRead &r = *static_cast<PagesRead *>(context);
    PgfImage image;
    std::string name, line;
    // The count is raised before use, so the first page is number 1. On failure the reason is
    // already in r.why when FALSE goes back to the reader.
    if (!WritePclXlPage(page, ++r.count, r.folder, image, name, line, r.why))
        return FALSE;
    std::printf("%s\n", line.c_str());
    r.index += line + "\n";
    return TRUE;
}

int RunPdlPages(int argc, char **argv)
{
    std::string job, out;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        // A second --out, or one with no value after it, fails this test and, as it starts with a
        // dash, the next one too, so it ends in the error branch.
        if (a == "--out" && i + 1 < argc && out.empty())
            out = argv[++i];
        else if (!a.empty() && a[0] != '-' && job.empty())
            job = a;
        else
            return Fail("pdl pages: unknown, repeated or incomplete argument '" + a + "'\n" + kPagesUsage);
    }
    if (job.empty() || out.empty())
        return Fail(std::string("pdl pages: a job file and --out DIR are required\n") + kPagesUsage);
    std::string stream, error;
    if (!ReadInputFile(job, stream, error))
        return Fail("pdl pages: " + error);
    if (stream.empty())
        return Fail("pdl pages: " + job + " is empty: there is no job to read");
    // The whole stream is searched, not just its start, so the marker is found behind any other
    // job header lines.
    if (stream.find("@PJL ENTER LANGUAGE=KRDL") != std::string::npos)
        return Fail("pdl pages: " + job + " is a KRDL job; brenna host run " + job +
                    " --out DIR prints it on the simulated printer");
    std::error_code ec;
    fs::create_directories(out, ec);
    // An existing folder is no error for create_directories; the second test catches a path that
    // is not a folder.
    if (ec || !fs::is_directory(out, ec))
        return Fail("pdl pages: cannot make " + out + (ec ? ": " + ec.message() : ": not a folder"));
    // The pages of an earlier run go first, so that the folder shows this job only.
    for (const auto &entry : fs::directory_iterator(out, ec)) {
        std::string name = entry.path().filename().string();
        // Only page files and the index are removed; anything else in the folder stays. This comes
        // after the checks on the stream, so an empty or KRDL job leaves the earlier pages in
        // place.
        if ((pgf_IsPageFile(name) || name == "pages.txt") && !fs::remove(entry.path(), ec))
            return Fail("pdl pages: cannot remove " + entry.path().string());
    }
    PagesRead read;
    read.folder = out;
    std::string why;
    BOOL whole = pxr_ReadPagesEach(stream, TakePage, &read, why);
    // The index is written before the result is checked, so a stream that breaks off midway still
    // leaves a list of the pages written until then.
    if (!pgf_WriteText(out + "/pages.txt", read.index))
        return Fail("pdl pages: cannot write " + out + "/pages.txt");
    // The callback's reason, when there is one, is preferred to the reader's because it names the
    // page file that failed.
    if (!whole)
        return Fail("pdl pages: " + job + ": " + (read.why.empty() ? why : read.why) + " (after " +
                    std::to_string(read.count) + " page(s))");
    // A stream read to its end without a page is a failure as well, although an empty pages.txt
    // has been written by then.
    if (!read.count)
        return Fail("pdl pages: " + job + " holds no page");
    std::printf("%zu page(s) read back from the PCL XL job stream; written to %s\n", read.count, out.c_str());
    return 0;
}

}  // namespace

// argv[0] is the subcommand here, and each subcommand receives only the arguments after it. Asking
// for help returns 0, whereas a missing or unknown subcommand goes through Fail with the usage
// text.
int RunPdl(int argc, char **argv)
{
    if (argc >= 1 && (!std::strcmp(argv[0], "--help") || !std::strcmp(argv[0], "-h"))) {
        std::printf("%s\n", kUsage);
        return 0;
    }
    if (argc >= 1 && !std::strcmp(argv[0], "run")) {
        if (argc >= 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
            std::printf("%s\n", kUsage);
            return 0;
        }
        return RunPdlRun(argc - 1, argv + 1);
    }
    if (argc >= 1 && !std::strcmp(argv[0], "pages"))
        return RunPdlPages(argc - 1, argv + 1);
    if (argc >= 1)
        return Fail(std::string("pdl: unknown subcommand '") + argv[0] + "'\n" + kUsage);
    return Fail(std::string("pdl: a subcommand is needed\n") + kUsage);
}

}  // namespace brenna
