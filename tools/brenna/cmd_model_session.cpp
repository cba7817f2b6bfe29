// brenna model session --printer NAME | model session FILE: the model description as
// the driver's session sees it, for a person configuring a printer: the model
// strings, capability bits, features with their options and defaults (after
// the locale rules), and papers.
#include "commands.h"

#include "ddd_session.h"

#include "plt/paths.h"
#include "plt/root.h"
#include "plt/spooler.h"
#include "plt/text.h"

#include <windows.h>
#include <winspool.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace brenna {

namespace {

// Opens a model description through the driver's session code and prints what that session
// answers: header data first, then the features with their options, then the papers. The session
// comes from an installed printer or from a file; a file outside the system root is first copied
// into it, because the session opens by Windows path. The copy is removed as soon as the open has
// returned. The Show functions share just the session, and each record, string or option they
// fetch is released by the function that fetched it. An unreadable feature, option or paper gets a
// line of its own and the listing goes on.
const char kSessionUsage[] = "usage: brenna model session --printer NAME | model session FILE";

// What each model string is for.
const char *const kModelStringNames[14] = {
    "string 0", "string 1", "string 2", "string 3", "string 4", "string 5", "device module",
    "argument 1", "argument 2", "argument 3", "argument 4", "argument 5", "argument 6", "argument 7",
};

// Names of the option value types.
struct TypeName {
    WORD type;
    const char *name;
};
// The codes have gaps: 9 is not listed, for example, and shows as "?".
const TypeName kTypeNames[] = {{1, "flag"}, {2, "short"}, {3, "word"},  {4, "long"},  {5, "dword"},
                               {6, "text"}, {7, "float"}, {8, "byte"},  {10, "int"}, {128, "array"}};

const char *TypeNameOf(WORD type)
{
    for (const TypeName &t : kTypeNames)
        if (t.type == type)
            return t.name;
    return "?";
}

// Turns a null into an empty string, so the result can go straight to printf.
std::string U8(const WCHAR *text)
{
    return text ? plt_ToUtf8(text) : std::string();
}

// A value of the given type as text; null values print as "-".
std::string ValueText(const void *value, WORD type)
{
    if (!value)
        return "-";
    // For a text the value pointer is the string itself, not the address of a pointer to it.
    if (type == 6)
        return "\"" + U8((const WCHAR *)value) + "\"";
    char buffer[64];
    const BYTE *b = (const BYTE *)value;
    // Only as many bytes as the type holds are read: a value block is no longer than its type.
    int bytes = type == 8 || type == 1 ? 1 : type == 2 || type == 3 ? 2 : 4;
    // The bytes are joined lowest first, which needs no alignment of the value: 2C 01 as a word
    // gives 0x012C, 300.
    DWORD d = 0;
    for (int i = 0; i < bytes; i++)
        d |= (DWORD)b[i] << (8 * i);
    switch (type) {
    case 1:
        return b[0] ? "on" : "off";
    case 2:
        // The cast to SHORT brings back the sign: the bytes FE FF give 65534 and print as -2.
        std::snprintf(buffer, sizeof(buffer), "%d", (int)(SHORT)(d & 0xFFFF));
        break;
    case 3:
        std::snprintf(buffer, sizeof(buffer), "%u", (unsigned)(d & 0xFFFF));
        break;
    case 7: {
        float f;
        // The four bytes are copied as they are, since the number in d would be the float's bit
        // pattern and not its value.
        std::memcpy(&f, value, 4);
        std::snprintf(buffer, sizeof(buffer), "%g", (double)f);
        break;
    }
    case 8:
        std::snprintf(buffer, sizeof(buffer), "%u", (unsigned)b[0]);
        break;
    case 4:
    case 10:
        std::snprintf(buffer, sizeof(buffer), "%d", (int)d);
        break;
    default:
        // Reached by type 5 and by types without a case of their own, such as 128: their first
        // four bytes show as one unsigned number.
        std::snprintf(buffer, sizeof(buffer), "%u", (unsigned)d);
        break;
    }
    return buffer;
}

// A value as the change "ID=VALUE" that the commands taking settings read: a
// flag as 0 or 1, a DWORD in hexadecimal, a text as it stands.
std::string ChangeText(WORD item, const void *value, WORD type)
{
    // ValueText supplies the default form, and just the types whose input form differs are
    // replaced: a flag's "on" becomes 1 and a text loses its quotes. A null value keeps the "-",
    // giving for example "12=-".
    std::string text = ValueText(value, type);
    if (value && type == 1)
        text = *(const BYTE *)value ? "1" : "0";
    else if (value && type == 6)
        text = U8((const WCHAR *)value);
    else if (value && type == 5) {
        char buffer[16];
        // Each byte is widened to unsigned before its shift, because a top byte of 0x80 or more
        // shifted by 24 would not fit a signed int. The bytes 01 00 00 80 print as 0x80000001.
        std::snprintf(buffer, sizeof buffer, "0x%X", (unsigned)((const BYTE *)value)[0] |
                                                        ((unsigned)((const BYTE *)value)[1] << 8) |
                                                        ((unsigned)((const BYTE *)value)[2] << 16) |
                                                        ((unsigned)((const BYTE *)value)[3] << 24));
        text = buffer;
    }
    return std::to_string(item) + "=" + text;
}

// A size in 0.1 mm as "210.0 x 297.0 mm".
std::string SizeText(const SizePair &s)
{
    char buffer[64];
    // Whole-number division and remainder give the one decimal without rounding: 2159 prints as
    // 215.9.
    std::snprintf(buffer, sizeof(buffer), "%u.%u x %u.%u mm", s.cx / 10u, s.cx % 10u, s.cy / 10u, s.cy % 10u);
    return buffer;
}

// Prints the facts that belong to the model as a whole. The strings the session code hands out are
// owned here and go back with GlobalFree, also when they are empty and not printed.
void ShowHeader(ModelSession *session)
{
    WORD error = 0;
    WCHAR *name = ddd_GetModelName(session, &error);
    std::printf("model: %s\n", U8(name).c_str());
    if (name)
        GlobalFree(name);
    ModelFile *main = session->mainFile;
    // linkedFile is a valid pointer even for a model without a linked file; its openMarker tells
    // whether one was loaded.
    std::printf("linked file: %s\n", session->linkedFile->openMarker ? "loaded" : "none");
    std::printf("policy: %s\n", session->policy ? "present" : "none");
    WORD jobKind = ddd_GetJobControlKind(main);
    std::printf("kind: %s\n", jobKind == 2 ? "fax" : jobKind == 1 ? "printer" : "unknown");
    WORD colour = ddd_GetColorDeviceKind(session);
    std::printf("colour: class %s, support %d\n",
                colour == 0xFFFF ? "none" : std::to_string(colour).c_str(), ddd_GetColorSupport(session));
    std::printf("highest copy count: %u\n", ddd_GetMaxCopies(session));
    std::printf("model strings:\n");
    for (WORD n = 0; n < 14; ++n) {
        WCHAR *text = nullptr;
        if (ddd_GetModelString(main, n, &text) == DDD_OK && text && text[0])
            std::printf("  %2u %-12s %s\n", n, kModelStringNames[n], U8(text).c_str());
        // Outside the test above, since an empty string is skipped in the listing but still has to
        // be freed.
        if (text)
            GlobalFree(text);
    }
    // Index 0 is the machine base and 1 the per-user one; a base that is absent or empty gets no
    // line.
    for (WORD which = 0; which < 2; ++which) {
        WCHAR *text = nullptr;
        if (ddd_GetRegistryBasePath(main, which, &text) == DDD_OK && text && text[0])
            std::printf("registry base (%s): %s\n", which ? "user" : "machine", U8(text).c_str());
        if (text)
            GlobalFree(text);
    }
    CapabilitySet caps = {{0, 0}};
    ddd_GetCapabilityBits(main, &caps);
    std::printf("capabilities: 0x%08X 0x%08X  bits:", (unsigned)caps.words[0], (unsigned)caps.words[1]);
    bool any = false;
    // The set is two 32-bit words, hence the bit numbers 0 to 63. The raw words are printed as
    // well, so the list can be checked against them.
    for (DWORD n = 0; n < 64; ++n)
        if (ddd_TestCapabilityBit(&caps, DDD_CAP_BIT(n))) {
            std::printf(" %u", (unsigned)n);
            any = true;
        }
    std::printf("%s\n", any ? "" : " none");
}

// One feature with its options; the default is the model's after the locale rules.
void ShowFeature(ModelSession *session, const FeatureRecord *feature)
{
    WORD item = feature->head.id;
    bool device = feature->head.type == DDD_T_DEVICE_FEATURE;
    std::printf("  %u %s (%s, control %u, %u options", item, U8(feature->name).c_str(),
                device ? "device" : "document", feature->controlKind, feature->optionIds.count);
    // Standard or extra is told just for device features that have a standard option bit; for
    // others the question does not apply and nothing is added.
    if (device && ddd_StandardOptionBit(item))
        std::printf(", %s", ddd_IsExtraEquipment(session->mainFile, session->linkedFile, item) ? "extra"
                                                                                                : "standard");
    std::printf(")\n");
    // Option numbers start at 1, as in defaultOption, which is compared with n below to place the
    // star. A default outside 1 to the count marks no option.
    for (WORD n = 1; n <= feature->optionIds.count; ++n) {
        OptionValue *option = nullptr;
        WORD error = 0;
        if (!ddd_GetOptionValue(session, item, n, &option, &error)) {
            std::printf("     %2u  (unreadable, error %u)\n", n, error);
            continue;
        }
        // The choice as settings check, print and jobheader take it: ID=VALUE, then its place in the
        // list. A list of the model that no setting holds (from 0x9000 on, such as the favourites'
        // presets) shows its value alone; a name's line break (name, comment) shows as " | ".
        std::string name = U8(option->name);
        // The search resumes at the replaced spot, and the inserted " | " holds no '\r', so the
        // loop ends. "A\rB" becomes "A | B".
        for (size_t at = name.find('\r'); at != std::string::npos; at = name.find('\r', at))
            name.replace(at, 1, " | ");
        std::string choice = item >= 0x9000 ? "value " + ValueText(option->value, option->valueType)
                                            : ChangeText(item, option->value, option->valueType);
        // The line is built as a string of its own, so nothing in it points into the option when
        // that is freed. A flag gets its on or off added after the type, because the choice shows
        // it as 0 or 1.
        std::string line = std::string(n == feature->defaultOption ? "   * " : "     ") + choice + "  " + name +
                           "  (option " + std::to_string(n) + ", " + TypeNameOf(option->valueType) +
                           (option->valueType == 1 ? std::string(", ") + ValueText(option->value, 1) : "") + ")";
        WORD type = 0;
        // Answers a record of whatever kind it found, with the kind in type. Just a paper record
        // may be read as PaperRecord, but any record returned has to be released.
        void *paper = option->value ? ddd_GetPaperRecordForValue(session, item, option->value, &type, &error)
                                    : nullptr;
        if (paper && type == DDD_T_PAPER)
            line += "  paper " + std::to_string(((PaperRecord *)paper)->head.id);
        if (paper)
            ddd_ReleaseRecord(paper);
        std::printf("%s\n", line.c_str());
        ddd_FreeOptionValue(&option);
    }
    ULONG_PTR value = 0;
    WORD type = 0, error = 0;
    if (ddd_GetDefaultValue(session, item, &value, &type, &error)) {
        // A default comes back inside value itself, except for a text, where value is the pointer.
        // ChangeText wants an address, so the number is put into a DWORD, whose low bytes come
        // first in memory: a short or byte read from its start is therefore right.
        DWORD number = (DWORD)value;
        std::printf("     default: %s\n",
                    ChangeText(item, type == 6 ? (const void *)value : (const void *)&number, type).c_str());
        // Freed after printing, as a text default is read through the pointer in value.
        ddd_FreeValue(value, type);
    } else {
        std::printf("     default: none (error %u)\n", error);
    }
}

void ShowFeatures(ModelSession *session)
{
    // Sets the printed order too: all device features, then the document features.
    const WORD types[] = {DDD_T_DEVICE_FEATURE, DDD_T_DOCUMENT_FEATURE};
    WORD total = 0;
    // Summed in a pass of its own because the heading shows the total before the first feature.
    for (WORD t : types)
        total += ddd_GetRecordCount(session->mainFile, t);
    std::printf("features (%u; each choice as ID=VALUE, as settings check, print and jobheader take it; * the "
                "model's default option, default: the value for this user's locale):\n",
                total);
    for (WORD t : types) {
        WORD count = ddd_GetRecordCount(session->mainFile, t);
        // Record indexes start at 1, so the loop runs up to and including count.
        for (WORD k = 1; k <= count; ++k) {
            void *record = nullptr;
            if (ddd_LoadRecordByIndex(DDD_BRIEF, session->mainFile, session->linkedFile, t, k, &record) !=
                DDD_OK) {
                std::printf("  (feature %u of type %u unreadable)\n", k, t);
                continue;
            }
            ShowFeature(session, (FeatureRecord *)record);
            ddd_ReleaseRecord(record);
        }
    }
}

// Prints one line for each paper; sizes and margins are in 0.1 mm and are shown with one decimal.
void ShowPapers(ModelSession *session)
{
    WORD count = ddd_GetRecordCount(session->mainFile, DDD_T_PAPER);
    std::printf("papers (%u):\n", count);
    for (WORD k = 1; k <= count; ++k) {
        void *record = nullptr;
        if (ddd_LoadRecordByIndex(DDD_FULL, session->mainFile, session->linkedFile, DDD_T_PAPER, k, &record) !=
            DDD_OK) {
            std::printf("  (paper %u unreadable)\n", k);
            continue;
        }
        const PaperRecord *p = (const PaperRecord *)record;
        // lt takes the left and top margins, rb the right and bottom ones. Both start at zero, so
        // margins that are not filled in print as 0.0.
        SizePair lt = {0, 0}, rb = {0, 0};
        ddd_GetPaperMargins(record, &lt, &rb);
        std::printf("  %u %s  %s  printable %s  margins %u.%u %u.%u %u.%u %u.%u mm\n", p->head.id, U8(p->name).c_str(),
                    SizeText(p->size).c_str(), SizeText(p->maxPrintable).c_str(), lt.cx / 10u, lt.cx % 10u,
                    lt.cy / 10u, lt.cy % 10u, rb.cx / 10u, rb.cx % 10u, rb.cy / 10u, rb.cy % 10u);
        ddd_ReleaseRecord(record);
    }
}

// Copies a model file, its linked file and its policy file into a new folder
// of the root's temp folder; answers the copy's Windows path and the folder.
bool CopyIntoRoot(const std::string &file, std::u16string &path, std::string &folder, std::string &error)
{
    // The process id in the name keeps two runs at the same time out of each other's folder.
    std::u16string windowsFolder =
        TEXT("C:\\Windows\\Temp\\brenna-session-") + plt_FromUtf8(std::to_string(GetCurrentProcessId()));
    // Maps the path of a file "x" inside the folder and then drops that last part, which leaves
    // the folder's own host path. No file "x" is made here.
    if (plt_MapPath((windowsFolder + TEXT("\\x")).c_str(), folder, true) != ERROR_SUCCESS) {
        error = "cannot make a folder for the model in the system root";
        return false;
    }
    // Set before anything is copied, so the caller can remove the folder also when a later step
    // fails.
    folder = fs::path(folder).parent_path().string();
    std::error_code ec;
    fs::create_directories(folder, ec);
    fs::path from(file);
    std::string linked;
    if (!LinkedFileOf(file, linked, error))
        return false;
    // The driver looks for the other files beside the model, so they keep their names and go into
    // the same folder. The policy file is the model's name with its last extension replaced:
    // "a.b.dat" gives "a.b.cfg".
    std::vector<std::string> names = {from.filename().string(), from.stem().string() + ".cfg"};
    if (!linked.empty())
        names.push_back(linked);
    for (const std::string &name : names) {
        fs::path source = from.parent_path() / name;
        // A file that is not there is passed over, as a model need not have a policy file.
        if (!fs::is_regular_file(source, ec))
            continue;
        fs::copy_file(source, fs::path(folder) / name, fs::copy_options::overwrite_existing, ec);
        if (ec) {
            error = "cannot copy " + source.string() + " into the system root: " + ec.message();
            return false;
        }
    }
    // Answers the Windows form of the copy's path, which is what the session is opened with;
    // folder holds the host form for the cleanup.
    path = windowsFolder + TEXT("\\") + plt_FromUtf8(from.filename().string());
    return true;
}

} // namespace

// session --printer NAME | session FILE: opens the session and prints it.
int RunModelSession(int argc, char **argv)
{
    std::string printer, file;
    for (int i = 0; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--printer") && i + 1 < argc)
            printer = argv[++i];
        else if (file.empty() && argv[i][0] != '-')
            file = argv[i];
        else
            return Fail(kSessionUsage);
    }
    // True when both are empty or both are given; exactly one source is wanted.
    if (printer.empty() == file.empty())
        return Fail(kSessionUsage);
    std::string error;
    if (!RootIsMade(error))
        return Fail(error);
    ModelSession *session = nullptr;
    std::string copyFolder;
    if (!printer.empty()) {
        if (!plt_InitSpooler())
            return Fail("cannot use the system root " + plt_RootDir());
        std::u16string name = plt_FromUtf8(printer);
        HANDLE h = nullptr;
        if (!OpenPrinterW(name.data(), &h, nullptr))
            return Fail("model session: " + NoPrinter(printer));
        WCHAR *path = ddd_GetDataFileName(h);
        // Printed before the session is opened, so the file in question is known even when the
        // open fails.
        std::printf("printer: %s\ndata file: %s\n", printer.c_str(), U8(path).c_str());
        if (path)
            GlobalFree(path);
        session = ddd_OpenSession(h);
        // The handle is needed just for the open; the listing below works from the session alone.
        ClosePrinter(h);
    } else {
        std::string bytes;
        // The bytes are not used further. The read is there so that a missing or unreadable file
        // is reported with its reason, before any copying.
        if (!ReadInputFile(file, bytes, error))
            return Fail("model session: " + error);
        // A file inside the system root opens where it is; any other is copied
        // with the files the driver reads beside it into the root's temp folder.
        std::u16string path = plt_WindowsPathOf(file);
        // An empty path means the file lies outside the system root. A copy that failed halfway
        // may have left files, so its folder is removed before the error is reported.
        if (path.empty() && !CopyIntoRoot(file, path, copyFolder, error)) {
            std::error_code ec;
            if (!copyFolder.empty())
                fs::remove_all(copyFolder, ec);
            return Fail("model session: " + error);
        }
        std::printf("data file: %s\n", file.c_str());
        session = ddd_OpenSessionForPath(path.c_str());
    }
    // Done before the session is tested, so a failed open leaves no folder behind either. The
    // error code form keeps a failed removal from throwing, and the listing goes on. copyFolder is
    // empty for a printer or a file opened in place, so an original is not touched.
    if (!copyFolder.empty()) {
        std::error_code ec;
        fs::remove_all(copyFolder, ec);
    }
    if (!session)
        return Fail("model session: the model description cannot be opened");
    ShowHeader(session);
    ShowFeatures(session);
    ShowPapers(session);
    ddd_CloseSession(session);
    return 0;
}

} // namespace brenna
