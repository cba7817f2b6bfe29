// brenna printer add|list: installs the driver with a model description and
// creates a printer; lists the printers of the system root.
#include "commands.h"

#include "windows.h"
#include "winspool.h"

#include "mdc.h"

#include "plt/paths.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/text.h"

#include "ddd_session.h"
#include "krl_calls.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

namespace fs = std::filesystem;

namespace brenna {

namespace {

const char kAddUsage[] =
    "usage: brenna printer add --name NAME --model FILE [--port PORT] [--shared] [--network] [--bidi] [--replace]";
const char kPrinterUsage[] = "usage: brenna printer add|list|show|remove|data|forms|fontsub|margins|query|monitor ... (see 'brenna help printer')";
const char kShowUsage[] = "usage: brenna printer show --printer NAME";
const char kRemoveUsage[] = "usage: brenna printer remove --printer NAME";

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
    bool shared = false, network = false, replace = false, bidi = false;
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
        else if (a == "--replace")
            o.replace = true;
        else if (a == "--bidi")
            o.bidi = true;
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

// The names of the root's printers.
std::vector<std::u16string> PrinterNames()
{
    DWORD needed = 0, returned = 0;
    EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, nullptr, 0, &needed, &returned);
    std::vector<BYTE> buf(needed ? needed : 1);
    std::vector<std::u16string> names;
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buf.data(), needed, &needed, &returned))
        return names;
    auto *pi = reinterpret_cast<PRINTER_INFO_2W *>(buf.data());
    for (DWORD i = 0; i < returned; ++i)
        names.push_back(pi[i].pPrinterName);
    return names;
}

// A printer's driver information, level 3 (empty when it cannot be read).
std::vector<BYTE> DriverInfoOf(HANDLE printer)
{
    DWORD needed = 0;
    GetPrinterDriverW(printer, nullptr, 3, nullptr, 0, &needed);
    std::vector<BYTE> buf(needed);
    if (!needed || !GetPrinterDriverW(printer, nullptr, 3, buf.data(), needed, &needed))
        buf.clear();
    return buf;
}

// The file name part of a Windows path.
std::string FileName(const WCHAR *path)
{
    std::u16string p = path ? path : TEXT("");
    size_t cut = p.rfind(u'\\');
    return plt_ToUtf8(cut == std::u16string::npos ? p : p.substr(cut + 1));
}

// The printers whose driver has the driver-directory file name as its data file or a dependent file.
std::vector<std::string> PrintersUsing(const std::string &file)
{
    std::vector<std::string> users;
    for (std::u16string &name : PrinterNames()) {
        HANDLE h = nullptr;
        if (!OpenPrinterW(name.data(), &h, nullptr))
            continue;
        std::vector<BYTE> buf = DriverInfoOf(h);
        ClosePrinter(h);
        if (buf.empty())
            continue;
        const auto *di = reinterpret_cast<const DRIVER_INFO_3W *>(buf.data());
        bool uses = FileName(di->pDataFile) == file;
        for (const WCHAR *p = di->pDependentFiles; !uses && p && *p; p += std::char_traits<char16_t>::length(p) + 1)
            uses = FileName(p) == file;
        if (uses)
            users.push_back(plt_ToUtf8(name));
    }
    return users;
}

// "printer 'A'" or "printers 'A', 'B'": printer names for a message.
std::string NameList(const std::vector<std::string> &names)
{
    std::string out = names.size() == 1 ? "printer " : "printers ";
    for (size_t i = 0; i < names.size(); ++i)
        out += (i ? ", '" : "'") + names[i] + "'";
    return out;
}

// True when the driver directory holds a file of this name with other bytes than from.
bool DiffersFromInstalled(const fs::path &from, const std::string &name)
{
    std::string installed, incoming;
    std::string host = plt_DriverDirectoryHostPath() + "/" + name;
    std::error_code ec;
    if (!fs::is_regular_file(host, ec) || !plt_ReadFile(host, installed))
        return false;
    return !plt_ReadFile(from.string(), incoming) || incoming != installed;
}

// The cover files a fax model names (header field 28); false with an error
// line for a model that cannot be read or a name that is not a plain file name.
bool CoverFilesOf(const std::string &model, std::vector<std::string> &covers, std::string &error)
{
    covers.clear();
    MdcModelFiles files;
    std::string reason;
    if (mdc_OpenHostModel(model, files, reason) != DDD_OK)
        return true;  // the model check below names the fault
    WORD count = ddd_GetHeaderFieldCount(&files.main, 28);
    for (WORD i = 0; i < count; i++) {
        WCHAR *name = nullptr;
        if (ddd_GetHeaderString(&files.main, 28, i, &name) != DDD_OK || !name)
            continue;
        std::string n = plt_ToUtf8(name);
        GlobalFree(name);
        if (n.empty())
            continue;
        if (n == "." || n == ".." || n.find_first_of("/\\:") != std::string::npos) {
            mdc_CloseHostModel(files);
            error = "model file '" + model + "' names a cover file that is not a plain file name";
            return false;
        }
        covers.push_back(n);
    }
    mdc_CloseHostModel(files);
    return true;
}

// The driver's own files beside its two modules, which both load by name from the driver directory.
const char *const kDriverOwnFiles[] = {"brennamod.dll", "brennares.zrs"};

// Lower case, for names the file system matches without regard to case.
std::string Lower(std::string text)
{
    for (char &c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The file names a model description gives (in lower case): its model strings
// (libraries, data files), its resource modules (also as given, plain names
// only) and the page-description library under the name the driver loads it
// by. Empty for a model that cannot be read.
std::vector<std::string> NamedFilesOf(const std::string &model, std::string &pdlLibrary,
                                      std::vector<std::string> &resourceModules)
{
    std::vector<std::string> names;
    pdlLibrary.clear();
    resourceModules.clear();
    MdcModelFiles files;
    std::string reason;
    if (mdc_OpenHostModel(model, files, reason) != DDD_OK)
        return names;
    auto take = [&](WCHAR *text) {
        if (text && text[0])
            names.push_back(Lower(plt_ToUtf8(text)));
        if (text)
            GlobalFree(text);
    };
    for (WORD n = 0; n < 14; n++) {
        WCHAR *text = nullptr;
        if (ddd_GetModelString(&files.main, n, &text) == DDD_OK && n == 12 && text && text[0])
            pdlLibrary = krl_LibraryFileName(plt_ToUtf8(text));
        take(text);
    }
    WORD modules = ddd_GetHeaderFieldCount(&files.main, 35);
    for (WORD i = 0; i < modules; i++) {
        WCHAR *text = nullptr;
        ddd_GetHeaderString(&files.main, 35, i, &text);
        std::string module = text ? plt_ToUtf8(text) : "";
        if (!module.empty() && module.find_first_of("/\\:") == std::string::npos)
            resourceModules.push_back(module);
        take(text);
    }
    if (!pdlLibrary.empty())
        names.push_back(Lower(pdlLibrary));
    mdc_CloseHostModel(files);
    return names;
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

// Installs the driver files and the model description and creates the printer.
int RunAdd(int argc, char **argv)
{
    AddOptions o;
    std::string error;
    if (!ParseAdd(argc, argv, o, error))
        return Fail(error);
    if (!RootIsMade(error))
        return Fail(error);
    if (!plt_InitSpooler())
        return Fail("cannot use the system root " + plt_RootDir());
    std::error_code ec;
    if (!fs::exists(o.model, ec))
        return Fail("model file '" + o.model + "' not found");
    std::string modelBytes;
    if (!ReadInputFile(o.model, modelBytes, error))
        return Fail("model file: " + error);
    std::u16string name = plt_FromUtf8(o.name);
    HANDLE existing = nullptr;
    if (OpenPrinterW(name.data(), &existing, nullptr)) {
        ClosePrinter(existing);
        return Fail("printer '" + o.name + "' already exists");
    }
    // A model description may name a linked file, which is installed beside it.
    std::string linked;
    if (!LinkedFileOf(o.model, linked, error))
        return Fail(error);
    fs::path linkedFrom = fs::path(o.model).parent_path() / linked;
    if (!linked.empty() && !fs::is_regular_file(linkedFrom, ec))
        return Fail("model file '" + o.model + "' names the linked file '" + linked + "', which is not beside it");
    // A fax model names its ready-made cover files (header field 28), installed beside it.
    std::vector<std::string> covers;
    if (!CoverFilesOf(o.model, covers, error))
        return Fail(error);
    // One that is missing is left out: the printer works but for its cover pages.
    for (auto c = covers.begin(); c != covers.end();) {
        if (fs::is_regular_file(fs::path(o.model).parent_path() / *c, ec)) {
            ++c;
            continue;
        }
        c = covers.erase(c);
    }
    // The driver reads the file as "model check" does; one it cannot read is not installed.
    MdcFault fault;
    unsigned records = 0;
    if (!mdc_CheckModel(o.model, fault, records))
        return Fail("model file '" + o.model + "' does not open: fault in the " + fault.file + " file at offset " +
                    std::to_string(fault.offset) + ": " + fault.what);
    std::string modelFile = fs::path(o.model).filename().string();
    // A file of the same name that printers use is replaced only when asked.
    std::vector<std::string> touched;
    for (const auto &[from, file] : {std::pair<fs::path, std::string>{o.model, modelFile}, {linkedFrom, linked}}) {
        if (file.empty() || !DiffersFromInstalled(from, file))
            continue;
        std::vector<std::string> users = PrintersUsing(file);
        if (users.empty())
            continue;
        if (!o.replace)
            return Fail("the driver directory holds another " + file + ", used by " + NameList(users) +
                        " (give --replace to replace it)");
        for (const std::string &u : users)
            if (std::find(touched.begin(), touched.end(), u) == touched.end())
                touched.push_back(u);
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
    if (!Install(o.model, modelFile, error))
        return Fail(error);
    if (!linked.empty()) {
        if (!Install(linkedFrom, linked, error))
            return Fail(error);
        staged.push_back(linked);
    }
    for (const std::string &c : covers) {
        if (!Install(fs::path(o.model).parent_path() / c, c, error))
            return Fail(error);
        staged.push_back(c);
    }
    if (!touched.empty())
        std::printf("replaced the model files of %s\n", NameList(touched).c_str());

    // The page-description library is staged apart and installed under the name
    // the model gives it, so that the driver loads it by name.
    std::string pdl;
    std::vector<std::string> resourceModules;
    std::vector<std::string> named = NamedFilesOf(o.model, pdl, resourceModules);
    // The model's string-resource modules are installed from beside it, as its cover files are.
    for (const std::string &module : resourceModules) {
        fs::path from = fs::path(o.model).parent_path() / module;
        if (!fs::is_regular_file(from, ec))
            continue;
        if (!Install(from, module, error))
            return Fail(error);
        staged.push_back(module);
    }
    if (!pdl.empty()) {
        fs::path from = fs::path(BRENNA_DRIVER_STAGE) / "pdl" / "krpdl.dll";
        if (!fs::is_regular_file(from, ec))
            return Fail("the driver stage folder has no pdl/krpdl.dll (build the modules first)");
        if (!Install(from, pdl, error))
            return Fail(error);
        staged.push_back(pdl);
    }
    // The driver's files are the ones this printer uses: the driver's own, the
    // files its model names and the linked and cover files; the rest of the
    // stage (other models' libraries and data) is installed but not the printer's.
    for (const char *own : kDriverOwnFiles)
        named.push_back(own);
    for (const std::string &file : covers)
        named.push_back(Lower(file));
    if (!linked.empty())
        named.push_back(Lower(linked));
    std::string helpFile;
    std::u16string dependents;
    size_t dependentCount = 0;
    for (const auto &file : staged) {
        std::string ext = fs::path(file).extension().string();
        if (file == kDriverFile || file == kConfigFile || file == modelFile)
            continue;
        if (std::find(named.begin(), named.end(), Lower(file)) == named.end())
            continue;
        if (helpFile.empty() && (ext == ".chm" || ext == ".hlp")) {
            helpFile = file;
            continue;
        }
        dependents += plt_FromUtf8(file);
        dependents.push_back(u'\0');
        dependentCount++;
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
                    (o.network ? PRINTER_ATTRIBUTE_NETWORK : PRINTER_ATTRIBUTE_LOCAL) |
                    (o.bidi ? PRINTER_ATTRIBUTE_ENABLE_BIDI : 0);
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&pi));
    if (!h)
        return Fail("cannot create printer '" + o.name + "': " + ErrorText(GetLastError()));
    ClosePrinter(h);
    // The graphics and user-interface modules, the model, the help file and the dependent files.
    std::printf("printer '%s' added: driver '%s', data file %s, %zu driver files\n", o.name.c_str(),
                plt_ToUtf8(driverName).c_str(), modelFile.c_str(), 3 + (helpFile.empty() ? 0 : 1) + dependentCount);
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
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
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

// Opens a printer by name with the given rights; false with the error line.
bool OpenByName(const std::string &printer, DWORD access, HANDLE &h, std::string &error)
{
    std::u16string name = plt_FromUtf8(printer);
    PRINTER_DEFAULTSW rights{nullptr, nullptr, access};
    h = nullptr;
    if (!OpenPrinterW(name.data(), &h, access ? &rights : nullptr)) {
        DWORD code = GetLastError();
        error = code == ERROR_INVALID_PRINTER_NAME ? NoPrinter(printer) : "cannot open printer '" +
                                                                                         printer + "': " +
                                                                                         ErrorText(code);
        return false;
    }
    return true;
}

// Reads "--printer NAME" as the only option; false with the usage.
bool ParsePrinterOption(int argc, char **argv, const char *usage, std::string &printer, std::string &error)
{
    if (argc != 2 || std::strcmp(argv[0], "--printer") || !argv[1][0]) {
        error = usage;
        return false;
    }
    printer = argv[1];
    return true;
}

const char kEventUsage[] = "usage: brenna printer event --printer NAME initialize|add-link";
const char kUpgradeUsage[] = "usage: brenna printer upgrade --printer NAME";

// Opens and closes the printer to tell an unknown one from a failing module.
bool PrinterExists(const std::string &printer, std::string &error)
{
    HANDLE h = nullptr;
    if (!OpenByName(printer, 0, h, error))
        return false;
    ClosePrinter(h);
    return true;
}

// printer event --printer NAME initialize|add-link: what the spooler tells the
// printer's configuration module when the printer is set up or a user links to it.
int RunEvent(int argc, char **argv)
{
    std::string printer, error;
    if (argc != 3 || !ParsePrinterOption(2, argv, kEventUsage, printer, error))
        return Fail(kEventUsage);
    std::string which = argv[2];
    int event = which == "initialize" ? 3 : which == "add-link" ? 1 : 0;
    if (!event)
        return Fail("printer event: unknown event '" + which + "' (initialize or add-link)");
    if (!RootIsMade(error))
        return Fail(error);
    if (!PrinterExists(printer, error))
        return Fail("printer event: " + error);
    int answer = plt_TellPrinterEvent(plt_FromUtf8(printer), event);
    if (answer < 0)
        return Fail("printer event: the configuration module of '" + printer + "' cannot be loaded");
    std::printf("%s: %s told\n", printer.c_str(), which.c_str());
    return 0;
}

// printer upgrade --printer NAME: the settings migration a new driver version
// runs on each of its printers.
int RunUpgrade(int argc, char **argv)
{
    std::string printer, error;
    if (!ParsePrinterOption(argc, argv, kUpgradeUsage, printer, error))
        return Fail(error);
    if (!RootIsMade(error))
        return Fail(error);
    if (!PrinterExists(printer, error))
        return Fail("printer upgrade: " + error);
    int answer = plt_UpgradePrinter(plt_FromUtf8(printer));
    if (answer < 0)
        return Fail("printer upgrade: the configuration module of '" + printer + "' cannot be loaded");
    if (answer == 0)
        return Fail("printer upgrade: the stored settings of '" + printer + "' could not all be migrated");
    std::printf("%s: stored settings migrated\n", printer.c_str());
    return 0;
}

// printer show --printer NAME: driver, model, port and attributes, with the model file checked.
int RunShow(int argc, char **argv)
{
    std::string printer, error;
    if (!ParsePrinterOption(argc, argv, kShowUsage, printer, error))
        return Fail(error);
    if (!RootIsMade(error))
        return Fail(error);
    HANDLE h = nullptr;
    if (!OpenByName(printer, 0, h, error))
        return Fail("printer show: " + error);
    DWORD needed = 0;
    GetPrinterW(h, 2, nullptr, 0, &needed);
    std::vector<BYTE> info(needed ? needed : 1);
    std::vector<BYTE> driver = DriverInfoOf(h);
    if (!needed || !GetPrinterW(h, 2, info.data(), needed, &needed) || driver.empty()) {
        ClosePrinter(h);
        return Fail("printer show: cannot read printer '" + printer + "': " + ErrorText(GetLastError()));
    }
    const auto *pi = reinterpret_cast<const PRINTER_INFO_2W *>(info.data());
    const auto *di = reinterpret_cast<const DRIVER_INFO_3W *>(driver.data());
    auto text = [](const WCHAR *s) { return s && *s ? plt_ToUtf8(s) : std::string("(none)"); };
    std::printf("printer: %s\nport: %s\nshare name: %s\nattributes: %s\ndriver: %s\n"
                "graphics module: %s\nuser-interface module: %s\ndata file: %s\n",
                text(pi->pPrinterName).c_str(), text(pi->pPortName).c_str(), text(pi->pShareName).c_str(),
                AttributeText(pi->Attributes).c_str(), text(pi->pDriverName).c_str(), text(di->pDriverPath).c_str(),
                text(di->pConfigFile).c_str(), text(di->pDataFile).c_str());
    for (const WCHAR *p = di->pDependentFiles; p && *p; p += std::char_traits<char16_t>::length(p) + 1)
        std::printf("dependent file: %s\n", plt_ToUtf8(p).c_str());
    int status = 0;
    ModelSession *session = ddd_OpenSession(h);
    if (session) {
        WORD code = 0;
        WCHAR *model = ddd_GetModelName(session, &code);
        std::printf("model: %s\n", model ? plt_ToUtf8(model).c_str() : "(no name)");
        if (model)
            GlobalFree(model);
        ddd_CloseSession(session);
    } else {
        std::printf("model: (the model description cannot be opened)\n");
        status = 1;
    }
    ClosePrinter(h);
    std::string host;
    if (!di->pDataFile || plt_MapPath(di->pDataFile, host) != ERROR_SUCCESS) {
        std::printf("model file: not found\n");
        return Fail("printer show: the data file of '" + printer + "' is not in the system root");
    }
    MdcFault fault;
    unsigned records = 0;
    if (mdc_CheckModel(host, fault, records)) {
        std::printf("model file: %u records, no fault\n", records);
    } else {
        std::printf("model file: fault in the %s file at offset %u: %s\n", fault.file.c_str(), fault.offset,
                    fault.what.c_str());
        status = 1;
    }
    if (status)
        return Fail("printer show: the model description of '" + printer + "' is damaged");
    return 0;
}

// printer remove --printer NAME: deletes the printer; the driver stays installed.
int RunRemove(int argc, char **argv)
{
    std::string printer, error;
    if (!ParsePrinterOption(argc, argv, kRemoveUsage, printer, error))
        return Fail(error);
    if (!RootIsMade(error))
        return Fail(error);
    if (!plt_InitSpooler())
        return Fail("cannot use the system root " + plt_RootDir());
    HANDLE h = nullptr;
    if (!OpenByName(printer, PRINTER_ALL_ACCESS, h, error))
        return Fail("printer remove: " + error);
    BOOL removed = DeletePrinter(h);
    DWORD code = GetLastError();
    ClosePrinter(h);
    if (!removed)
        return Fail("printer remove: cannot remove '" + printer + "': " + ErrorText(code));
    // Its jobs stay in the spooler's list: say how many, and how they go.
    unsigned jobs = JobsListedForPrinter(printer);
    if (jobs)
        std::printf("printer '%s' removed; %u job(s) of it remain listed (brenna jobs purge --printer %s removes "
                    "them)\n",
                    printer.c_str(), jobs, printer.c_str());
    else
        std::printf("printer '%s' removed; no job of it remains listed\n", printer.c_str());
    return 0;
}

} // namespace

// printer data: the printer's printer data values and sections (cmd_printer_data.cpp).
int RunPrinterData(int argc, char **argv);
// printer forms: the spooler's forms and the user papers (cmd_printer_forms.cpp).
int RunPrinterForms(int argc, char **argv);
// printer fontsub: the font substitution table (cmd_printer_fontsub.cpp).
int RunPrinterFontSub(int argc, char **argv);
// printer margins: the stored paper margins at each level (cmd_printer_margins.cpp).
int RunPrinterMargins(int argc, char **argv);

// printer query and monitor: the printer query and the port monitor's values (cmd_printer_query.cpp).
int RunPrinterQuery(int argc, char **argv);
int RunPrinterMonitor(int argc, char **argv);

// Dispatches "printer add", "list", "show", "remove", "data", "event" and "upgrade".
int RunPrinter(int argc, char **argv)
{
    if (argc >= 1 && !std::strcmp(argv[0], "data"))
        return RunPrinterData(argc - 1, argv + 1);
    if (argc >= 1 && !std::strcmp(argv[0], "forms"))
        return RunPrinterForms(argc - 1, argv + 1);
    if (argc >= 1 && !std::strcmp(argv[0], "margins"))
        return RunPrinterMargins(argc - 1, argv + 1);
    if (argc >= 1 && !std::strcmp(argv[0], "fontsub"))
        return RunPrinterFontSub(argc - 1, argv + 1);
    if (argc >= 1 && !std::strcmp(argv[0], "query"))
        return RunPrinterQuery(argc - 1, argv + 1);
    if (argc >= 1 && !std::strcmp(argv[0], "monitor"))
        return RunPrinterMonitor(argc - 1, argv + 1);
    if (argc >= 1 && !std::strcmp(argv[0], "add"))
        return RunAdd(argc - 1, argv + 1);
    if (argc >= 1 && !std::strcmp(argv[0], "list"))
        return RunList(argc - 1, argv + 1);
    if (argc >= 1 && !std::strcmp(argv[0], "show"))
        return RunShow(argc - 1, argv + 1);
    if (argc >= 1 && !std::strcmp(argv[0], "remove"))
        return RunRemove(argc - 1, argv + 1);
    if (argc >= 1 && !std::strcmp(argv[0], "event"))
        return RunEvent(argc - 1, argv + 1);
    if (argc >= 1 && !std::strcmp(argv[0], "upgrade"))
        return RunUpgrade(argc - 1, argv + 1);
    if (argc >= 1)
        return Fail(std::string("printer: unknown subcommand '") + argv[0] + "'\n" + kPrinterUsage);
    return Fail(kPrinterUsage);
}

} // namespace brenna
