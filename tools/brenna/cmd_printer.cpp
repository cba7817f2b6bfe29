// brenna printer add|list: installs the driver with a model description and
// creates a printer; lists the printers of the system root.
#include "commands.h"

#include "windows.h"
#include "winspool.h"

#include "plt/paths.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace brenna {

namespace {

const char kAddUsage[] = "usage: brenna printer add --name NAME --model FILE [--port PORT] [--shared] [--network]";

// The graphics module and the user-interface module, as the spooler names them.
const char kDriverFile[] = "brennagr.dll";
const char kConfigFile[] = "brennaui.dll";

struct AttributeName {
    DWORD bit;
    const char *name;
};

const AttributeName kAttributeNames[] = {
    {PRINTER_ATTRIBUTE_QUEUED, "queued"},   {PRINTER_ATTRIBUTE_DIRECT, "direct"},
    {PRINTER_ATTRIBUTE_DEFAULT, "default"}, {PRINTER_ATTRIBUTE_SHARED, "shared"},
    {PRINTER_ATTRIBUTE_NETWORK, "network"}, {PRINTER_ATTRIBUTE_HIDDEN, "hidden"},
    {PRINTER_ATTRIBUTE_LOCAL, "local"},     {PRINTER_ATTRIBUTE_ENABLE_BIDI, "bidi"},
    {PRINTER_ATTRIBUTE_RAW_ONLY, "raw-only"}, {PRINTER_ATTRIBUTE_PUBLISHED, "published"},
};

struct AddOptions {
    std::string name, model, port = "LPT1:";
    bool shared = false, network = false;
};

// Words for the spooler errors a user can meet here.
std::string ErrorText(DWORD code)
{
    switch (code) {
    case ERROR_ACCESS_DENIED: return "access denied (the root's user is not an administrator)";
    case ERROR_FILE_NOT_FOUND: return "a driver file is missing from the driver directory";
    case ERROR_PRINTER_ALREADY_EXISTS: return "the printer exists";
    case ERROR_INVALID_PRINTER_NAME: return "the printer name is not valid (no '\\' or ',')";
    case ERROR_UNKNOWN_PRINTER_DRIVER: return "the driver is not installed";
    }
    return "error " + std::to_string(code);
}

// Reads the options of "printer add"; false with the error line.
bool ParseAdd(int argc, char **argv, AddOptions &o, std::string &error)
{
    for (int i = 0; i < argc; ++i) {
        std::string a = argv[i];
        bool hasValue = i + 1 < argc;
        if (a == "--name" && hasValue)
            o.name = argv[++i];
        else if (a == "--model" && hasValue)
            o.model = argv[++i];
        else if (a == "--port" && hasValue)
            o.port = argv[++i];
        else if (a == "--shared")
            o.shared = true;
        else if (a == "--network")
            o.network = true;
        else {
            error = "printer add: unknown or incomplete option '" + a + "'\n" + kAddUsage;
            return false;
        }
    }
    if (o.name.empty() || o.model.empty()) {
        error = std::string("printer add: --name and --model are required\n") + kAddUsage;
        return false;
    }
    return true;
}

// Copies a file into the driver directory under the given name.
bool Install(const fs::path &from, const std::string &name, std::string &error)
{
    std::u16string target = std::u16string(PLT_DRIVER_DIRECTORY) + TEXT("\\") + plt_FromUtf8(name);
    std::string host;
    DWORD rc = plt_MapPath(target.c_str(), host, true);
    if (rc != ERROR_SUCCESS) {
        error = "cannot place " + name + " in the driver directory (error " + std::to_string(rc) + ")";
        return false;
    }
    std::error_code ec;
    fs::copy_file(from, host, fs::copy_options::overwrite_existing, ec);
    if (ec)
        error = "cannot copy " + from.string() + " into the driver directory: " + ec.message();
    return !ec;
}

// The name of the linked file that a model description's header names ("" for
// none or a file too short to have a header); false with an error line when the
// name is not a plain file name.
bool LinkedFileOf(const std::string &model, std::string &linked, std::string &error)
{
    // Header: the linked file's ANSI name in the 64 bytes at offset 160,
    // before header field 0 at offset 224.
    const size_t kLinkedAt = 160, kLinkedSize = 64, kHeaderEnd = 228;
    linked.clear();
    std::string bytes;
    if (!plt_ReadFile(model, bytes) || bytes.size() < kHeaderEnd)
        return true;
    std::string field = bytes.substr(kLinkedAt, kLinkedSize);
    linked = field.substr(0, field.find('\0'));
    if (linked.empty())
        return true;
    if (linked == "." || linked == ".." || linked.find_first_of("/\\:") != std::string::npos) {
        error = "model file '" + model + "' names a linked file that is not a plain file name";
        return false;
    }
    return true;
}

// Installs the driver files and the model description and creates the printer.
int RunAdd(int argc, char **argv)
{
    AddOptions o;
    std::string error;
    if (!ParseAdd(argc, argv, o, error))
        return Fail(error);
    if (plt_RootDir().empty())
        return Fail("BRENNA_ROOT is not set (make a system root with 'brenna root init DIR')");
    if (!plt_InitSpooler())
        return Fail("cannot use the system root " + plt_RootDir());
    std::error_code ec;
    if (!fs::is_regular_file(o.model, ec))
        return Fail("model file '" + o.model + "' not found");
    std::u16string name = plt_FromUtf8(o.name);
    HANDLE existing = nullptr;
    if (OpenPrinterW(name.data(), &existing, nullptr)) {
        ClosePrinter(existing);
        return Fail("printer '" + o.name + "' already exists");
    }

    // Every file of the stage folder goes into the driver directory.
    std::vector<std::string> staged;
    for (const auto &entry : fs::directory_iterator(BRENNA_DRIVER_STAGE, ec)) {
        if (!entry.is_regular_file(ec))
            continue;
        std::string file = entry.path().filename().string();
        if (!Install(entry.path(), file, error))
            return Fail(error);
        staged.push_back(file);
    }
    for (const char *needed : {kDriverFile, kConfigFile})
        if (std::find(staged.begin(), staged.end(), needed) == staged.end())
            return Fail(std::string("the driver stage folder ") + BRENNA_DRIVER_STAGE + " has no " + needed +
                        " (build the modules first)");
    std::string modelFile = fs::path(o.model).filename().string();
    if (!Install(o.model, modelFile, error))
        return Fail(error);
    // A model description may name a linked file, which is installed beside it.
    std::string linked;
    if (!LinkedFileOf(o.model, linked, error))
        return Fail(error);
    if (!linked.empty()) {
        fs::path from = fs::path(o.model).parent_path() / linked;
        if (!fs::is_regular_file(from, ec))
            return Fail("model file '" + o.model + "' names the linked file '" + linked + "', which is not beside it");
        if (!Install(from, linked, error))
            return Fail(error);
        staged.push_back(linked);
    }

    std::string helpFile;
    std::u16string dependents;
    for (const auto &file : staged) {
        std::string ext = fs::path(file).extension().string();
        if (file == kDriverFile || file == kConfigFile || file == modelFile)
            continue;
        if (helpFile.empty() && (ext == ".chm" || ext == ".hlp")) {
            helpFile = file;
            continue;
        }
        dependents += plt_FromUtf8(file);
        dependents.push_back(u'\0');
    }
    dependents.push_back(u'\0');

    std::u16string driverName = plt_FromUtf8("brenna " + fs::path(o.model).stem().string());
    std::u16string env = PLT_DRIVER_ENVIRONMENT, gr = plt_FromUtf8(kDriverFile), ui = plt_FromUtf8(kConfigFile);
    std::u16string data = plt_FromUtf8(modelFile), help = plt_FromUtf8(helpFile), raw = TEXT("RAW");
    DRIVER_INFO_3W di{};
    di.cVersion = PLT_DRIVER_VERSION;
    di.pName = driverName.data();
    di.pEnvironment = env.data();
    di.pDriverPath = gr.data();
    di.pDataFile = data.data();
    di.pConfigFile = ui.data();
    di.pHelpFile = helpFile.empty() ? nullptr : help.data();
    di.pDependentFiles = dependents.data();
    di.pDefaultDataType = raw.data();
    if (!AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&di)))
        return Fail("cannot install the driver: " + ErrorText(GetLastError()));

    std::u16string port = plt_FromUtf8(o.port), processor = TEXT("winprint");
    PRINTER_INFO_2W pi{};
    pi.pPrinterName = name.data();
    pi.pShareName = o.shared ? name.data() : nullptr;
    pi.pPortName = port.data();
    pi.pDriverName = driverName.data();
    pi.pPrintProcessor = processor.data();
    pi.pDatatype = raw.data();
    pi.Attributes = (o.shared ? PRINTER_ATTRIBUTE_SHARED : 0) |
                    (o.network ? PRINTER_ATTRIBUTE_NETWORK : PRINTER_ATTRIBUTE_LOCAL);
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
    if (!h)
        return Fail("cannot create printer '" + o.name + "': " + ErrorText(GetLastError()));
    // The page-description library is staged apart and installed under the name
    // the model gives it, so that the driver loads it by name.
    std::string pdlError;
    std::string pdl = PdlLibraryOfPrinter(h, pdlError);
    ClosePrinter(h);
    if (!pdl.empty()) {
        fs::path from = fs::path(BRENNA_DRIVER_STAGE) / "pdl" / "krpdl.dll";
        if (!fs::is_regular_file(from, ec))
            return Fail("the driver stage folder has no pdl/krpdl.dll (build the modules first)");
        if (!Install(from, pdl, error))
            return Fail(error);
        staged.push_back(pdl);
    }
    std::printf("printer '%s' added: driver '%s', data file %s, %zu driver files\n", o.name.c_str(),
                plt_ToUtf8(driverName).c_str(), modelFile.c_str(), staged.size());
    return 0;
}

// Attributes in hex with the names of their bits.
std::string AttributeText(DWORD attributes)
{
    char hex[16];
    std::snprintf(hex, sizeof hex, "0x%08x", attributes);
    std::string words;
    for (const auto &a : kAttributeNames)
        if (attributes & a.bit)
            words += (words.empty() ? "" : ",") + std::string(a.name);
    return std::string(hex) + (words.empty() ? "" : " (" + words + ")");
}

// The file name part of a Windows path.
std::string FileName(const WCHAR *path)
{
    std::u16string p = path ? path : TEXT("");
    size_t cut = p.rfind(u'\\');
    return plt_ToUtf8(cut == std::u16string::npos ? p : p.substr(cut + 1));
}

// File name of a printer's data file, "?" when it cannot be read.
std::string DataFileOf(const WCHAR *printer)
{
    HANDLE h = nullptr;
    std::u16string name = printer;
    if (!OpenPrinterW(name.data(), &h, nullptr))
        return "?";
    DWORD needed = 0;
    GetPrinterDriverW(h, nullptr, 2, nullptr, 0, &needed);
    std::vector<BYTE> buf(needed ? needed : 1);
    std::string out = "?";
    if (GetPrinterDriverW(h, nullptr, 2, buf.data(), needed, &needed))
        out = FileName(reinterpret_cast<DRIVER_INFO_2W *>(buf.data())->pDataFile);
    ClosePrinter(h);
    return out;
}

// Prints one line per printer.
int RunList(int argc, char **)
{
    if (argc != 0)
        return Fail("usage: brenna printer list");
    if (plt_RootDir().empty())
        return Fail("BRENNA_ROOT is not set (make a system root with 'brenna root init DIR')");
    DWORD needed = 0, returned = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buf(needed ? needed : 1);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buf.data(), needed, &needed, &returned))
        return Fail("cannot list the printers: " + ErrorText(GetLastError()));
    if (returned == 0)
        std::puts("no printers");
    auto *pi = reinterpret_cast<PRINTER_INFO_2W *>(buf.data());
    for (DWORD i = 0; i < returned; ++i)
        std::printf("%s  port=%s  driver=%s  data=%s  attributes=%s\n", plt_ToUtf8(pi[i].pPrinterName).c_str(),
                    plt_ToUtf8(pi[i].pPortName).c_str(), plt_ToUtf8(pi[i].pDriverName).c_str(),
                    DataFileOf(pi[i].pPrinterName).c_str(), AttributeText(pi[i].Attributes).c_str());
    return 0;
}

} // namespace

// printer data: the printer's printer data values and sections (cmd_printer_data.cpp).
int RunPrinterData(int argc, char **argv);

// Dispatches "printer add", "printer list" and "printer data".
int RunPrinter(int argc, char **argv)
{
    if (argc >= 1 && !std::strcmp(argv[0], "data"))
        return RunPrinterData(argc - 1, argv + 1);
    if (argc >= 1 && !std::strcmp(argv[0], "add"))
        return RunAdd(argc - 1, argv + 1);
    if (argc >= 1 && !std::strcmp(argv[0], "list"))
        return RunList(argc - 1, argv + 1);
    return Fail("usage: brenna printer add|list ...");
}

} // namespace brenna
