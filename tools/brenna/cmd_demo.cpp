// brenna demo: the main job in a throwaway system root, as a table of small
// steps: make the root, install the sample printer, list it, show its driver
// and capture a RAW job.
#include "commands.h"

#include "windows.h"
#include "winspool.h"

#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace brenna {

int RunRoot(int argc, char **argv);
int RunPrinter(int argc, char **argv);
int RunGdi(int argc, char **argv);

namespace {

const char kPrinterName[] = "brenna Demo";
// The sample model the build compiles.
const char kSampleModel[] = "brk2040.ddd";
// The job's bytes: a PJL frame around nothing, as the driver's header and trailer would frame a page.
const char kJobBytes[] = "\x1b%-12345X@PJL JOB NAME=\"brenna demo\"\r\n@PJL EOJ\r\n\x1b%-12345X";

struct Demo {
    std::string dir;     // the throwaway root
    std::string model;   // host path of the model description
    DWORD job = 0;
};

// Runs a subcommand with words as its arguments; answers its exit status.
int Run(int (*command)(int, char **), std::vector<std::string> words)
{
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return command(static_cast<int>(words.size()), argv.data());
}

// Makes the throwaway root with "root init".
bool MakeRoot(Demo &d)
{
    std::string pattern = (fs::temp_directory_path() / "brenna-demo-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
        return false;
    d.dir = pattern;
    return Run(RunRoot, {"init", d.dir}) == 0;
}

// Finds the compiled sample model (the build makes it with the models).
bool FindModel(Demo &d)
{
#ifdef BRENNA_MODELS_DIR
    std::error_code ec;
    std::string sample = std::string(BRENNA_MODELS_DIR) + "/" + kSampleModel;
    if (fs::is_regular_file(sample, ec)) {
        d.model = sample;
        std::printf("sample model %s\n", sample.c_str());
        return true;
    }
#endif
    std::fprintf(stderr, "brenna: demo: the sample model %s is not compiled (build the target brenna_models)\n",
                 kSampleModel);
    return false;
}

// Installs the sample printer with "printer add".
bool InstallPrinter(Demo &d)
{
    return Run(RunPrinter, {"add", "--name", kPrinterName, "--model", d.model, "--port", "LPT1:"}) == 0;
}

// Lists the printers with "printer list".
bool ListPrinters(Demo &)
{
    return Run(RunPrinter, {"list"}) == 0;
}

// Prints the sample printer's driver information, level 3.
bool ShowDriver(Demo &)
{
    std::u16string name = plt_FromUtf8(kPrinterName);
    HANDLE h = nullptr;
    if (!OpenPrinterW(name.data(), &h, nullptr))
        return false;
    DWORD needed = 0;
    GetPrinterDriverW(h, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> buf(needed ? needed : 1);
    bool ok = GetPrinterDriverW(h, nullptr, 3, buf.data(), needed, &needed);
    ClosePrinter(h);
    if (!ok)
        return false;
    const auto *di = reinterpret_cast<const DRIVER_INFO_3W *>(buf.data());
    auto text = [](const WCHAR *s) { return s ? plt_ToUtf8(s) : std::string("(none)"); };
    std::printf("  version     %u\n  name        %s\n  environment %s\n  driver      %s\n  data file   %s\n"
                "  config file %s\n  help file   %s\n",
                di->cVersion, text(di->pName).c_str(), text(di->pEnvironment).c_str(),
                text(di->pDriverPath).c_str(), text(di->pDataFile).c_str(), text(di->pConfigFile).c_str(),
                text(di->pHelpFile).c_str());
    for (const WCHAR *p = di->pDependentFiles; p && *p; p += std::char_traits<char16_t>::length(p) + 1)
        std::printf("  dependent   %s\n", plt_ToUtf8(p).c_str());
    return true;
}

// Writes a small RAW job and checks what the spool folder captured.
bool PrintRawJob(Demo &d)
{
    std::u16string name = plt_FromUtf8(kPrinterName), doc = TEXT("brenna demo page"), raw = TEXT("RAW");
    HANDLE h = nullptr;
    if (!OpenPrinterW(name.data(), &h, nullptr))
        return false;
    DOC_INFO_1W info{doc.data(), nullptr, raw.data()};
    d.job = StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info));
    DWORD written = 0;
    bool ok = d.job && StartPagePrinter(h) &&
              WritePrinter(h, const_cast<char *>(kJobBytes), sizeof kJobBytes - 1, &written) &&
              written == sizeof kJobBytes - 1 && EndPagePrinter(h) && EndDocPrinter(h);
    ClosePrinter(h);
    PltSpoolJob job;
    std::string bytes;
    if (!ok || !plt_ReadSpoolJob(d.job, job, &bytes))
        return false;
    std::printf("  job %u on '%s': document '%s' by %s, %u page(s), %llu bytes, %s\n  bytes: ", job.id,
                plt_ToUtf8(job.printer).c_str(), plt_ToUtf8(job.document).c_str(), plt_ToUtf8(job.user).c_str(),
                job.pages, job.bytes, job.state.c_str());
    for (unsigned char c : bytes) {
        if (c == 0x1b)
            std::fputs("<ESC>", stdout);
        else if (c == '\r')
            std::fputs("\\r", stdout);
        else if (c == '\n')
            std::fputs("\\n", stdout);
        else
            std::putchar(c);
    }
    std::putchar('\n');
    return job.state == "completed" && bytes == kJobBytes;
}

// Shows what the graphics driver tells GDI of a device context on the sample
// printer, loaded through the GDI host; needs the compiled sample model.
bool ShowDeviceContext(Demo &d)
{
    if (d.model.size() < 4 || d.model.compare(d.model.size() - std::strlen(kSampleModel), std::string::npos,
                                              kSampleModel) != 0) {
        std::printf("  (the placeholder model has no papers: no device context)\n");
        return true;
    }
    return Run(RunGdi, {"info", "--printer", kPrinterName}) == 0;
}

struct Step {
    const char *title;
    bool (*run)(Demo &);
};

const Step kSteps[] = {
    {"make a throwaway system root", MakeRoot},
    {"find the sample model description", FindModel},
    {"install the sample printer", InstallPrinter},
    {"list the printers", ListPrinters},
    {"show the printer's driver (level 3)", ShowDriver},
    {"print a RAW job and read it back from the spool folder", PrintRawJob},
    {"open a device context through the graphics driver (brenna gdi info)", ShowDeviceContext},
};

} // namespace

// Runs the steps in order, stops at the first that fails, and removes the root.
int RunDemo(int argc, char **argv)
{
    if (argc != 0)
        return Fail("usage: brenna demo");
    Demo d;
    int status = 0;
    int n = 1;
    for (const Step &s : kSteps) {
        std::printf("[%d] %s\n", n++, s.title);
        std::fflush(stdout);
        if (!s.run(d)) {
            status = Fail(std::string("demo: step '") + s.title + "' failed");
            break;
        }
    }
    if (!d.dir.empty()) {
        std::error_code ec;
        fs::remove_all(d.dir, ec);
    }
    if (status == 0)
        std::puts("demo done");
    return status;
}

} // namespace brenna
