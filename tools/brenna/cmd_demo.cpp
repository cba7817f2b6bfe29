// brenna demo: the main job in a throwaway system root, as a table of small
// steps: make the root, install the sample printer, list it, show its driver,
// capture a RAW job, draw and print a test page, and open a device context.
#include "commands.h"

#include "windows.h"
#include "winspool.h"

#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/text.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace brenna {

int RunRoot(int argc, char **argv);
int RunPrinter(int argc, char **argv);
int RunPdl(int argc, char **argv);
int RunHost(int argc, char **argv);
int RunGdi(int argc, char **argv);
int PrintDocument(int argc, char **argv, bool summary);

namespace {

const char kPrinterName[] = "brenna Demo";
// The sample model the build compiles.
const char kSampleModel[] = "brk2040.ddd";
// The job's bytes: a PJL frame around nothing, as the driver's header and trailer would frame a page.
const char kJobBytes[] = "\x1b%-12345X@PJL JOB NAME=\"brenna demo\"\r\n@PJL EOJ\r\n\x1b%-12345X";

// The test page as page-description library calls: an A4 sheet with a frame,
// grey steps, a hatched box, a disc and a dashed diagonal.
const char kTestPage[] =
    "KR_Initialize {size=296 dots=[600 600] resolution=[600 600] w24=[600 600] w28=7200 largest=21260 duplex=1} "
    "{size=552 printer=1 path=\"C:\\\\drv\\\\krpdlIS.dll\"} {size=236 language=8} {output=4} {size=268} "
    "{size=264 name=\"KRDL\"}\n"
    "KR_StartJob 2\nKR_SetRasterSmoothingMode 0 0\n"
    "KR_SendJobHeader \"\\x1b%-12345X@PJL JOB NAME=\\\"brenna demo\\\" MODE=PRINTER\\r\\n@PJL SET COPIES=1\\r\\n"
    "@PJL SET QTY=1\\r\\n@PJL ENTER LANGUAGE=KRDL\\r\\n\"\n"
    "KR_SetPatternResolution 300\n"
    "KR_StartPage {size=20 colour=1 dots=[4961 7016] one=1 width=4960.63 height=7015.75} {size=552 printer=1} "
    "{size=48 paper=2 tray=1}\n"
    "KR_SetColorParameter {output=4}\nKR_SetAxis 1 0 0 1 0 0\nKR_InitClip\n"
    "KR_SetSolidColor 3 3 <ff>\nKR_SetLineWidth 24\nKR_SetLineJoin 2\nKR_SetDrawMode 1\n"
    "KR_DrawRectangle 240 240 4720 6776 1\nKR_SetDrawMode 2\n"
    "KR_SetSolidColor 2 3 <20>\nKR_DrawRectangle 480 600 1280 1400 1\n"
    "KR_SetSolidColor 2 3 <60>\nKR_DrawRectangle 1280 600 2080 1400 1\n"
    "KR_SetSolidColor 2 3 <a0>\nKR_DrawRectangle 2080 600 2880 1400 1\n"
    "KR_SetSolidColor 2 3 <e0>\nKR_DrawRectangle 2880 600 3680 1400 1\n"
    "KR_SetSolidColor 2 3 <ff>\nKR_DrawRectangle 3680 600 4480 1400 1\n"
    "KR_SetHatchPattern (0,0) 2 3 3 0 <ff> <00> 1 5\nKR_DrawRectangle 480 1800 2280 3600 1\n"
    "KR_SetSolidColor 3 3 <ff>\nKR_SetDrawMode 3\nKR_SetSolidColor 2 3 <80>\n"
    "KR_DrawCircleArc 3580 2700 900 0 360\n"
    "KR_SetLineType 6 0 2 [120 60]\nKR_DrawLine 2 [480 4000 4480 6400]\n"
    "KR_ShowPage\nKR_EndPage {size=48 paper=2 tray=1}\n"
    "KR_SendJobTrailer \"\\x1b%-12345X@PJL EOJ NAME=\\\"brenna demo\\\"\\r\\n\\x1b%-12345X\"\n"
    "KR_EndJob\nKR_Finalize\n";

struct Demo {
    std::string dir;     // the throwaway root
    std::string model;   // host path of the model description
    DWORD job = 0;
    bool sample = false; // the compiled sample model is installed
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
        d.sample = true;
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

// Draws the test page through the page-description library into a job file.
bool DrawTestPage(Demo &d)
{
    if (!d.sample) {
        std::printf("  (the placeholder model names no page-description library)\n");
        return true;
    }
    std::string calls = d.dir + "/testpage.calls";
    if (!plt_WriteFileAtomic(calls, kTestPage))
        return false;
    return Run(RunPdl, {"run", calls, "--printer", kPrinterName, "-o", d.dir + "/testpage.prn", "--out",
                        d.dir + "/sheets"}) == 0;
}

// Prints the test page's job through the host module on the simulated printer.
bool PrintTestPage(Demo &d)
{
    if (!d.sample)
        return true;
    if (Run(RunHost, {"run", d.dir + "/testpage.prn", "--out", d.dir + "/printed"}) != 0)
        return false;
    // The printer printed the page as the library rendered it.
    std::string printed, rendered;
    bool ok = plt_ReadFile(d.dir + "/printed/page0001.pbm", printed) &&
              plt_ReadFile(d.dir + "/sheets/sheet0001.pbm", rendered) && printed == rendered;
    std::printf("  the printed page %s the rendered sheet\n", ok ? "is" : "is NOT");
    return ok;
}

// Shows what the graphics driver tells GDI of a device context on the sample
// printer, loaded through the GDI host; needs the compiled sample model.
bool ShowDeviceContext(Demo &d)
{
    if (!d.sample) {
        std::printf("  (the placeholder model has no papers: no device context)\n");
        return true;
    }
    return Run(RunGdi, {"info", "--printer", kPrinterName}) == 0;
}

// Prints the sample document through the graphics driver as an application
// would, showing the job header, the page setups and the trailer it sent.
bool PrintSampleDocument(Demo &d)
{
    if (!d.sample) {
        std::printf("  (the placeholder model has no papers: nothing to print)\n");
        return true;
    }
    std::vector<std::string> words = {"--printer", kPrinterName, "--sample", "-o", d.dir + "/sample.prn", "--trace"};
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return PrintDocument(static_cast<int>(words.size()), argv.data(), true) == 0;
}

// The sample document's job printed through the host module on the simulated printer.
bool PrintSampleJob(Demo &d)
{
    if (!d.sample)
        return true;
    return Run(RunHost, {"run", d.dir + "/sample.prn", "--out", d.dir + "/sample"}) == 0;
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
    {"draw a test page through the page-description library", DrawTestPage},
    {"print the test page through the host module", PrintTestPage},
    {"open a device context through the graphics driver (brenna gdi info)", ShowDeviceContext},
    {"print the sample document through the graphics driver (brenna print --sample)", PrintSampleDocument},
    {"print the sample document's job through the host module", PrintSampleJob},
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
