// brenna demo [--out DIR] [--short]: the main job in a throwaway system root
// inside the output folder, as a table of small steps: make the root, install
// the sample printer, list it, show its driver, capture a RAW job, draw and
// print a test page, open a device context; then the road of a job end to end:
// the sample document printed through the GDI host and the graphics module,
// its RAW job run through the host module on the simulated printer, every
// printed page written as PBM and PNG beside a summary and checked against the
// pages the page-description library rendered; the same for 2-up duplex, two
// collated copies and a booklet; the document printed in colour on the colour
// PCL XL sample, its job stream read back into PNG pages and checked against
// the library's 24-bit pages; and an EMF page made elsewhere (the letter
// fixture, found in the build folder) on the road of the plain document; two
// pages printed with the user-interface module's document events shown; last
// the printer's printing preferences opened, OK pressed and every tab pictured.
#include "commands.h"

#include "windows.h"
#include "winspool.h"

#include "plt/paths.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/text.h"

#include "pgf.h"
#include "pxr.h"
#include "utl_md5.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace brenna {

int RunRoot(int argc, char **argv);
int RunPrinter(int argc, char **argv);
int RunPdl(int argc, char **argv);
int RunHost(int argc, char **argv);
int RunGdi(int argc, char **argv);
int RunUi(int argc, char **argv);
int PrintDocument(int argc, char **argv, bool summary);

namespace {

const char kPrinterName[] = "brenna Demo";
const char kColourPrinterName[] = "brenna Colour";
// The sample model the build compiles, and the colour PCL XL sample.
const char kSampleModel[] = "brk2040.ddd";
const char kColourModel[] = "brc5150.ddd";
// Pages of each document a short run prints.
const char kShortPages[] = "2";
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

std::vector<std::string> FilesOf(const std::string &folder, const std::string &prefix, const std::string &suffix);

struct Demo {
    std::string out;     // the output folder
    std::string dir;     // the throwaway root, inside it
    std::string model;   // host path of the model description
    DWORD job = 0;
    bool sample = false; // the compiled sample model is installed
    bool shortRun = false;
    std::string emf;     // host path of the EMF page the demo prints
    std::string setup;   // what the quiet setup printed, shown by its steps
    std::string digests; // one line a page written: its digest and its file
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

// Makes the throwaway root with "root init", in the output folder.
bool MakeRoot(Demo &d)
{
    d.dir = d.out + "/root";
    std::error_code ec;
    fs::remove_all(d.dir, ec);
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
    Fail(std::string("demo: the sample model ") + kSampleModel + " is not compiled (build the target brenna_models)");
    return false;
}

// Finds the EMF page (the letter fixture, copied into the build folder by the build).
bool FindEmfPage(Demo &d)
{
#ifdef BRENNA_DEMO_EMF
    std::error_code ec;
    if (fs::is_regular_file(BRENNA_DEMO_EMF, ec)) {
        d.emf = BRENNA_DEMO_EMF;
        std::printf("EMF page %s\n", d.emf.c_str());
        return true;
    }
    Fail(std::string("demo: the EMF page ") + BRENNA_DEMO_EMF + " is not in the build folder (build the target brenna)");
#else
    Fail("demo: this build names no EMF page");
#endif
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
    std::vector<std::string> pages = FilesOf(d.dir + "/printed", "page0001-", ".pbm");
    bool ok = pages.size() == 1 && plt_ReadFile(d.dir + "/printed/" + pages[0], printed) &&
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
    if (d.shortRun)
        words.insert(words.end(), {"--first", kShortPages});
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

// Prints the sample document as a booklet (setting 321 = 2): its pages held
// and replayed two to a side, as the page setups show.
bool PrintSampleBooklet(Demo &d)
{
    if (!d.sample)
        return true;
    std::vector<std::string> words = {"--printer", kPrinterName, "--sample", "-o", d.dir + "/booklet.prn", "--trace",
                                      "321=2"};
    if (d.shortRun)
        words.insert(words.end(), {"--first", kShortPages});
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return PrintDocument(static_cast<int>(words.size()), argv.data(), true) == 0;
}

// Milliseconds of wall time since start.
double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// The host path of a path inside the root ("" when it cannot be mapped).
std::string InRoot(const std::string &windowsPath)
{
    std::string host;
    std::u16string w = plt_FromUtf8(windowsPath);
    return plt_MapPath(w.c_str(), host, true) == ERROR_SUCCESS ? host : "";
}

// Bytes shown as text: ESC as <ESC>, line ends dropped.
std::string Shown(const std::string &bytes)
{
    std::string text;
    for (unsigned char c : bytes)
        if (c == 0x1b)
            text += "<ESC>";
        else if (c == '\f')
            text += "<FF>";
        else if (c != '\r' && c != '\n')
            text += static_cast<char>(c);
    return text;
}

// The job header's lines: from the start of the job to the line that enters the page language.
std::vector<std::string> HeaderLines(const std::string &job)
{
    std::vector<std::string> lines;
    size_t at = 0;
    while (at < job.size() && lines.size() < 200) {
        size_t end = job.find('\n', at);
        if (end == std::string::npos)
            break;
        std::string line = Shown(job.substr(at, end - at));
        lines.push_back(line);
        at = end + 1;
        if (line.find("ENTER LANGUAGE") != std::string::npos)
            break;
    }
    return lines;
}

// The library's calls counted by name, in name order.
std::map<std::string, unsigned> CallsByKind(const std::string &log)
{
    std::map<std::string, unsigned> kinds;
    std::istringstream in(log);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("KR_", 0) == 0)
            kinds[line.substr(0, line.find(' '))]++;
    return kinds;
}

// The USTATUS messages of the module's messages (pgf_MessageLines), one a line.
std::vector<std::string> UstatusMessages(const std::string &lines)
{
    std::vector<std::string> messages;
    std::istringstream in(lines);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("@PJL USTATUS", 0) == 0)
            messages.push_back(line);
    return messages;
}

// The hex MD5 digest of size bytes at data.
std::string Digest(const void *data, size_t size)
{
    Md5Context md5;
    utl_Md5Init(&md5);
    utl_Md5Update(&md5, data, static_cast<DWORD>(size));
    BYTE digest[16];
    utl_Md5Finish(&md5, digest);
    char hex[33];
    for (int i = 0; i < 16; ++i)
        std::snprintf(hex + i * 2, 3, "%02x", digest[i]);
    return hex;
}

std::string Digest(const std::string &bytes)
{
    return Digest(bytes.data(), bytes.size());
}

// The files of folder whose names begin with prefix and end with suffix, in name order.
std::vector<std::string> FilesOf(const std::string &folder, const std::string &prefix, const std::string &suffix)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(folder, ec)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(prefix, 0) == 0 && name.size() > suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// A binary PBM read: size and rows; false for another file.
bool ReadPbm(const std::string &bytes, DWORD &width, DWORD &height, size_t &data)
{
    unsigned w = 0, h = 0;
    int used = 0;
    if (std::sscanf(bytes.c_str(), "P4\n%u %u\n%n", &w, &h, &used) != 2 || !used)
        return false;
    width = w, height = h, data = static_cast<size_t>(used);
    return bytes.size() - data == static_cast<size_t>((w + 7) / 8) * h;
}

// Whether a printed page is the rendered sheet bit for bit within the size of
// the printed page (the page size the host module resolved for the paper);
// why says where they part.
bool SamePage(const std::string &printed, const std::string &rendered, std::string &why)
{
    DWORD pw, ph, rw, rh;
    size_t pd, rd;
    if (!ReadPbm(printed, pw, ph, pd) || !ReadPbm(rendered, rw, rh, rd)) {
        why = "not a whole PBM";
        return false;
    }
    if (pw > rw || ph > rh) {
        why = "printed " + std::to_string(pw) + " x " + std::to_string(ph) + " dots, rendered " + std::to_string(rw) +
              " x " + std::to_string(rh);
        return false;
    }
    size_t ps = (pw + 7) / 8, rs = (rw + 7) / 8;
    for (DWORD y = 0; y < ph; ++y)
        for (DWORD x = 0; x < pw; ++x) {
            bool a = (static_cast<BYTE>(printed[pd + y * ps + x / 8]) >> (7 - x % 8)) & 1;
            bool b = (static_cast<BYTE>(rendered[rd + y * rs + x / 8]) >> (7 - x % 8)) & 1;
            if (a != b) {
                why = "dot " + std::to_string(x) + "," + std::to_string(y) + " differs";
                return false;
            }
        }
    return true;
}

// One document of the road: where its files go, its printer and settings.
struct Road {
    const char *folder;   // under the output folder
    const char *title;
    const char *printer;
    std::vector<std::string> settings;
    const char *sides;    // the sides its pages print on, repeated: "s" simplex, "fb" front and back
    const char *shortPages = kShortPages;  // pages of the document a short run prints
    const char *shortSetting = nullptr;    // a setting a short run adds
    bool emf = false;     // prints the EMF page found at the setup, not the sample document
};

const Road kPlain = {"plain", "the sample document", kPrinterName, {}, "s"};
const Road kVariants[] = {
    // Four pages 2-up: two printed pages, the front and back of one sheet.
    // Two-sided printing needs the duplex unit (4103), which these jobs say is installed.
    {"nup-duplex", "2-up, printed on both sides", kPrinterName, {"4103=1", "295=2", "16=2"}, "fb", "4"},
    {"collated", "two copies, collation asked for", kPrinterName, {"12=2", "18=1"}, "s"},
    {"booklet", "a booklet, printed on both sides", kPrinterName, {"4103=1", "321=2", "16=2"}, "fb"},
};
// In colour (setting 270 = 2), so that every page goes out 24-bit: on
// automatic colour, the printer's default, the grey pages of the document
// print monochrome and only the page of pictures in colour. One-sided, so
// that no back is turned and every page reads upright. A short run prints four
// pages 2-up, so that its second sheet carries the page of pictures in colour
// and only two 24-bit sheets are read back.
// A page made elsewhere: the letter LibreOffice wrote as EMF, played as the
// print processor plays a spooled page, on A4 as it was made.
const Road kLetter = {"letter", "an EMF page made elsewhere (the letter, brenna print --emf)", kPrinterName,
                      {"8=9"}, "s", "1", nullptr, true};
const Road kColour = {"colour", "the sample document in colour on the colour PCL XL sample", kColourPrinterName,
                      {"270=2", "16=1"}, "s", "4", "295=2"};

// Prints the road's document through the GDI host and the graphics module,
// the library's sheets kept in the root; the job's bytes and the call log in
// the road's folder. Times go into lines.
bool PrintRoad(Demo &d, const Road &r, std::string &job, std::string &calls, std::vector<std::string> &lines)
{
    std::string folder = d.out + "/" + r.folder;
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder, ec);
    if (ec)
        return false;
    std::string sheets = std::string("C:\\rendered-") + r.folder;
    fs::remove_all(InRoot(sheets), ec);
    if (!plt_SetSetting("krpdl_sheets", sheets))
        return false;
    std::vector<std::string> words = {"--printer", r.printer, "-o", folder + "/job.prn", "--calls",
                                      folder + "/calls.log"};
    if (r.emf)
        words.insert(words.end(), {"--emf", d.emf});
    else
        words.push_back("--sample");
    if (d.shortRun && !r.emf)
        words.insert(words.end(), {"--first", r.shortPages});
    words.insert(words.end(), r.settings.begin(), r.settings.end());
    if (d.shortRun && r.shortSetting)
        words.push_back(r.shortSetting);
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    auto start = std::chrono::steady_clock::now();
    int status = PrintDocument(static_cast<int>(words.size()), argv.data(), true);
    char line[120];
    std::snprintf(line, sizeof(line), "  print through the GDI host and the graphics module: %.0f ms", Since(start));
    lines.push_back(line);
    plt_SetSetting("krpdl_sheets", "");
    return status == 0 && plt_ReadFile(folder + "/job.prn", job) && plt_ReadFile(folder + "/calls.log", calls);
}

// The summary's lines of what the job was: header, calls, bytes.
void JobLines(const std::string &job, const std::string &calls, std::vector<std::string> &lines)
{
    lines.push_back("job header:");
    for (const std::string &l : HeaderLines(job))
        lines.push_back("  " + l);
    lines.push_back("library calls by kind:");
    for (const auto &k : CallsByKind(calls))
        lines.push_back("  " + k.first + " " + std::to_string(k.second));
    lines.push_back("job bytes: " + std::to_string(job.size()));
}

// Writes the summary into the road's folder and shows it.
bool Summarize(Demo &d, const Road &r, const std::vector<std::string> &lines)
{
    std::string text;
    for (const std::string &l : lines)
        text += l + "\n";
    std::fputs(text.c_str(), stdout);
    return pgf_WriteText(d.out + "/" + r.folder + "/summary.txt", text) != FALSE;
}

// A document of the road on the KRDL sample: printed, its RAW job run through
// the host module, its printed pages checked against the rendered sheets in
// order, on the sides the road gives, and summarized.
bool RunRoad(Demo &d, const Road &r)
{
    std::vector<std::string> lines;
    std::string job, calls;
    if (!PrintRoad(d, r, job, calls, lines))
        return false;
    std::string folder = d.out + "/" + r.folder;
    auto start = std::chrono::steady_clock::now();
    int hosted = Run(RunHost, {"run", folder + "/job.prn", "--out", folder});
    char line[120];
    std::snprintf(line, sizeof(line), "  run through the host module on the simulated printer: %.0f ms", Since(start));
    lines.push_back(line);
    if (hosted != 0)
        return false;
    std::vector<std::string> times = lines;
    lines.clear();
    lines.push_back(std::string("summary of ") + r.title + " (" + r.folder + "/summary.txt)");
    JobLines(job, calls, lines);
    std::string pages, replies;
    plt_ReadFile(folder + "/pages.txt", pages);
    plt_ReadFile(folder + "/ustatus.txt", replies);
    lines.push_back("pages:");
    std::istringstream in(pages);
    for (std::string l; std::getline(in, l);)
        lines.push_back("  " + l);
    lines.push_back("USTATUS messages:");
    for (const std::string &m : UstatusMessages(replies))
        lines.push_back("  " + m);
    lines.push_back("time of each step:");
    lines.insert(lines.end(), times.begin(), times.end());
    // The printed pages against the library's sheets, which are in the order
    // the module received the pages. The module prints each page its copies
    // times over; it gives the sides of a duplex group backs first: a
    // sheet's second page, then its first; of a four-page group the second
    // and fourth, then the first and third.
    std::vector<std::string> printed = FilesOf(folder, "page", ".pbm");
    std::string sheets = InRoot(std::string("C:\\rendered-") + r.folder);
    std::vector<std::string> rendered = FilesOf(sheets, "sheet", ".pbm");
    size_t copies = 1;
    for (const std::string &l : HeaderLines(job))
        if (l.rfind("@PJL SET COPIES=", 0) == 0)
            copies = std::strtoul(l.c_str() + 16, nullptr, 10);
    copies = copies < 1 ? 1 : copies;
    std::vector<std::string> listed;
    std::istringstream listing(pages);
    for (std::string l; std::getline(listing, l);)
        listed.push_back(l);
    bool same = !printed.empty() && printed.size() == rendered.size() * copies && listed.size() == printed.size();
    std::string why = same ? "" : std::to_string(printed.size()) + " printed, " + std::to_string(rendered.size()) +
                                      " rendered, " + std::to_string(copies) + " copies";
    bool duplex = std::strcmp(r.sides, "fb") == 0;
    std::vector<std::string> sideOf;
    for (const std::string &l : listed) {
        size_t at = l.find(", side ");
        sideOf.push_back(at == std::string::npos ? "" : l.substr(at + 7, l.find(',', at + 7) - at - 7));
    }
    // The sheet each printed page should be.
    std::vector<size_t> expected;
    for (size_t i = 0, base = 0; i < sideOf.size();) {
        size_t backs = 0;
        while (i + backs < sideOf.size() && sideOf[i + backs] == "back")
            backs++;
        if (!backs) {
            for (size_t c = 0; c < copies && i < sideOf.size(); ++c, ++i)
                expected.push_back(base);
            base++;
            continue;
        }
        for (size_t j = 0; j < 2 * backs && i < sideOf.size(); ++j, ++i)
            expected.push_back(j < backs ? base + 2 * j + 1 : base + 2 * (j - backs));
        base += 2 * backs;
    }
    std::vector<size_t> printings(rendered.size(), 0);
    for (size_t i = 0; same && i < printed.size(); ++i) {
        unsigned number = 0, job1 = 0, page = 0, copy = 0, of = 0;
        char side[16] = "";
        std::sscanf(listed[i].c_str(), "page %u: job %u, page %u, copy %u of %u, side %15[a-z]", &number, &job1,
                    &page, &copy, &of, side);
        // A duplex job's last page prints alone, on one side, when the job
        // ends with an odd number of sides.
        bool sideRight = duplex ? std::strcmp(side, "simplex") != 0 || i + 1 == printed.size()
                                : std::strcmp(side, "simplex") == 0;
        bool copyRight = duplex ? copy == 1 : copy == i % copies + 1;
        page = expected[i] < rendered.size() ? static_cast<unsigned>(expected[i] + 1) : 0;
        if (!page || of != copies || !copyRight || !sideRight) {
            same = false;
            why = "out of order or on the wrong side: " + listed[i];
            break;
        }
        std::string a, b;
        plt_ReadFile(folder + "/" + printed[i], a);
        plt_ReadFile(sheets + "/" + rendered[page - 1], b);
        if (!SamePage(a, b, why)) {
            same = false;
            why = printed[i] + " is not " + rendered[page - 1] + ": " + why;
        }
        printings[page - 1]++;
        d.digests += Digest(a) + "  " + r.folder + "/" + printed[i] + "\n";
    }
    for (size_t k = 0; same && k < printings.size(); ++k)
        if (printings[k] != copies) {
            same = false;
            why = rendered[k] + " printed " + std::to_string(printings[k]) + " times";
        }
    lines.push_back(same ? "the printed pages are the rendered pages, in order, with their copies, on their sides"
                         : "the printed pages are NOT the rendered pages: " + why);
    return Summarize(d, r, lines) && same;
}

// What the colour road reads back: each page of the PCL XL stream written as
// PNG and held against the library's 24-bit sheet of the same number.
struct ColourPages {
    Demo &d;
    std::string folder, sheets;
    std::vector<std::string> rendered;
    std::vector<std::string> lines;
    size_t count = 0;
    bool same = true;
    std::string why;
};

// Takes one page read back from the stream (its rows dropped after).
BOOL TakeColourPage(PxrPage &page, void *context)
{
    ColourPages &c = *static_cast<ColourPages *>(context);
    size_t number = ++c.count;
    PgfImage image;
    std::string name, line;
    if (!WritePclXlPage(page, number, c.folder, image, name, line, c.why))
        return FALSE;
    std::vector<BYTE>().swap(page.rows);
    c.lines.push_back("  " + line);
    c.d.digests += Digest(image.rgb.data(), image.rgb.size()) + "  colour/" + name + "\n";
    if (!c.same)
        return TRUE;
    PgfImage sheet;
    std::string bad;
    if (number > c.rendered.size()) {
        c.same = false;
        c.why = std::string(name) + " has no rendered sheet";
    } else if (page.depth != 2) {
        c.same = false;
        c.why = std::string(name) + " is not a 24-bit page";
    } else if (!pgf_ReadPng(c.sheets + "/" + c.rendered[number - 1], sheet, bad) || sheet.width != image.width ||
               sheet.height != image.height ||
               std::memcmp(sheet.rgb.data(), image.rgb.data(), image.rgb.size()) != 0) {
        c.same = false;
        c.why = std::string(name) + " differs from " + c.rendered[number - 1] + (bad.empty() ? "" : ": " + bad);
    }
    return TRUE;
}

// The colour PCL XL sample: the document printed through the GDI host and the
// graphics module in colour, the RAW job taken from the spooler, its PCL XL
// stream read back into PNG pages, each checked against the library's 24-bit
// sheet. A PCL XL job does not go through the host module, which takes KRDL.
bool RunColourRoad(Demo &d)
{
    const Road &r = kColour;
    std::vector<std::string> lines;
    std::string job, calls;
    if (!PrintRoad(d, r, job, calls, lines))
        return false;
    auto start = std::chrono::steady_clock::now();
    ColourPages c{d, d.out + "/" + r.folder, InRoot(std::string("C:\\rendered-") + r.folder), {}, {}};
    c.rendered = FilesOf(c.sheets, "sheet", ".png");
    std::string why;
    bool read = pxr_ReadPagesEach(job, TakeColourPage, &c, why);
    bool same = read && c.same && c.count && c.count == c.rendered.size();
    if (!read)
        why = c.why.empty() ? why : c.why;
    else if (!c.same)
        why = c.why;
    else if (!same)
        why = std::to_string(c.count) + " pages read back, " + std::to_string(c.rendered.size()) + " rendered";
    char line[120];
    std::snprintf(line, sizeof(line), "  read the PCL XL job stream back into PNG pages: %.0f ms", Since(start));
    lines.push_back(line);
    std::vector<std::string> times = lines;
    lines.clear();
    lines.push_back(std::string("summary of ") + r.title + " (" + r.folder + "/summary.txt)");
    JobLines(job, calls, lines);
    lines.push_back("pages:");
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    lines.push_back("time of each step:");
    lines.insert(lines.end(), times.begin(), times.end());
    lines.push_back(same ? "the pages read back are the library's 24-bit pages"
                         : "the pages read back are NOT the library's pages: " + why);
    return Summarize(d, r, lines) && same;
}

bool PrintPlainRoad(Demo &d)
{
    return RunRoad(d, kPlain);
}

bool PrintLetterRoad(Demo &d)
{
    return RunRoad(d, kLetter);
}

bool PrintVariantRoads(Demo &d)
{
    for (const Road &r : kVariants) {
        std::printf("-- %s\n", r.title);
        if (!RunRoad(d, r))
            return false;
    }
    return true;
}

// Prints two plain pages as an application would and shows what the
// user-interface module's document events sent the graphics module (the
// escapes decoded, the overlay calls) with each event's answer.
bool PrintWithEvents(Demo &d)
{
    if (!d.sample) {
        std::printf("  (the placeholder model has no papers: nothing to print)\n");
        return true;
    }
    std::vector<std::string> words = {"--printer", kPrinterName, "--pages", "2", "--events"};
    std::vector<char *> argv;
    for (auto &w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    return PrintDocument(static_cast<int>(words.size()), argv.data(), false) == 0;
}

// Opens the printer's printing preferences (the user's defaults) as the
// shell's preferences window does, chooses A5 on the Basic tab, presses OK,
// which stores them to the per-user key, and writes a picture of every tab
// into preferences/.
bool OpenPreferences(Demo &d)
{
    return Run(RunUi, {"prefs", "--printer", kPrinterName, "--host", "shell", "8=11", "--ok", "--out",
                       d.out + "/preferences"}) == 0;
}

// Writes the digest of every page written, and says where the pages are.
bool SayWhere(Demo &d)
{
    if (!pgf_WriteText(d.out + "/digests.txt", d.digests))
        return false;
    std::printf("the pages are in %s: plain/, nup-duplex/, collated/, booklet/, letter/ (the EMF page)\n"
                "(PBM and PNG of each printed page, summary.txt, the job and the library's calls) and colour/ (PNG\n"
                "pages read back from the PCL XL stream); digests.txt holds a digest of each page\n",
                d.out.c_str());
    return true;
}

// The colour sample printer: its installation is part of the quiet setup.
bool InstallColourPrinter(Demo &d)
{
#ifdef BRENNA_MODELS_DIR
    std::string model = std::string(BRENNA_MODELS_DIR) + "/" + kColourModel;
    return Run(RunPrinter, {"add", "--name", kColourPrinterName, "--model", model, "--port", "LPT2:"}) == 0;
#else
    return false;
#endif
}

// Shows what the quiet setup printed.
bool ShowSetup(Demo &d)
{
    std::fputs(d.setup.c_str(), stdout);
    return true;
}

struct Step {
    const char *title;
    bool (*run)(Demo &);
};

// Made before anything prints, so that an output folder or a printer that
// fails gives one line; their steps show what they printed.
const Step kSetup[] = {
    {"make a throwaway system root", MakeRoot},
    {"find the sample model description", FindModel},
    {"find the EMF page", FindEmfPage},
    {"install the sample printer", InstallPrinter},
    {"install the colour PCL XL sample printer", InstallColourPrinter},
};

const Step kSteps[] = {
    {"make a throwaway system root, find the sample model and the EMF page, install the sample printers",
     ShowSetup},
    {"list the printers", ListPrinters},
    {"show the printer's driver (level 3)", ShowDriver},
    {"print a RAW job and read it back from the spool folder", PrintRawJob},
    {"draw a test page through the page-description library", DrawTestPage},
    {"print the test page through the host module", PrintTestPage},
    {"open a device context through the graphics driver (brenna gdi info)", ShowDeviceContext},
    {"print the sample document through the graphics driver (brenna print --sample)", PrintSampleDocument},
    {"print the sample document's job through the host module", PrintSampleJob},
    {"print the sample document as a booklet (brenna print --sample 321=2)", PrintSampleBooklet},
    {"print the sample document through the GDI host, the graphics module and the host module", PrintPlainRoad},
    {"print it shorter: 2-up duplex, two copies, a booklet", PrintVariantRoads},
    {"print it in colour on the colour PCL XL sample and read its job stream back into pages", RunColourRoad},
    {"print an EMF page made elsewhere (brenna print --emf) through the GDI host, the graphics module and the host "
     "module",
     PrintLetterRoad},
    {"show the document events of a print: each event's answer and escapes (brenna print --pages 2 --events)",
     PrintWithEvents},
    {"open the printing preferences, choose A5, press OK and picture every tab (brenna ui prefs 8=11 --ok)",
     OpenPreferences},
    {"say where the pages are", SayWhere},
};


// Runs fn with standard output and error going into text; answers its result.
bool Quietly(Demo &d, const Step &step, std::string &text)
{
    std::string capture = d.out + "/setup.log";
    std::fflush(stdout);
    std::fflush(stderr);
    int out = dup(1), err = dup(2);
    FILE *file = std::fopen(capture.c_str(), "wb");
    if (out < 0 || err < 0 || !file) {
        if (file)
            std::fclose(file);
        return false;
    }
    dup2(fileno(file), 1);
    dup2(fileno(file), 2);
    bool ok = step.run(d);
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(out, 1);
    dup2(err, 2);
    close(out);
    close(err);
    std::fclose(file);
    plt_ReadFile(capture, text);
    std::remove(capture.c_str());
    return ok;
}

// Makes the output folder and checks that it can be written.
bool MakeOutput(const std::string &out, std::string &error)
{
    std::error_code ec;
    fs::create_directories(out, ec);
    if (ec || !fs::is_directory(out, ec)) {
        error = "demo: cannot make the output folder " + out + (ec ? ": " + ec.message() : ": not a folder");
        return false;
    }
    std::string probe = out + "/.brenna-demo-probe";
    if (!pgf_WriteText(probe, "probe")) {
        error = "demo: cannot write in the output folder " + out;
        return false;
    }
    std::remove(probe.c_str());
    return true;
}

} // namespace

// Runs the steps in order, stops at the first that fails, and removes the root.
int RunDemo(int argc, char **argv)
{
    Demo d;
    d.out = "demo-pages";
    bool outGiven = false;
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--short" && !d.shortRun)
            d.shortRun = true;
        else if (a == "--out" && i + 1 < argc && !outGiven && argv[i + 1][0])
            d.out = argv[++i], outGiven = true;
        else
            return Fail("demo: unknown, repeated or incomplete argument '" + a + "' (usage: brenna demo [--out DIR] [--short])");
    }
    // Lines in the order they are made, also when standard output is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    std::string error;
    if (!MakeOutput(d.out, error))
        return Fail(error);
    d.out = fs::absolute(d.out).lexically_normal().string();
    if (!d.out.empty() && d.out.back() == '/')
        d.out.pop_back();
    int status = 0;
    for (const Step &s : kSetup) {
        std::string text;
        bool ok = Quietly(d, s, text);
        d.setup += text;
        if (!ok) {
            std::string first = text.substr(0, text.find('\n'));
            if (first.rfind("brenna: ", 0) == 0)
                first.erase(0, 8);
            status = Fail(std::string("demo: ") + s.title + " failed" + (first.empty() ? "" : ": " + first));
            break;
        }
    }
    int n = 1;
    for (const Step &s : kSteps) {
        if (status)
            break;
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
