// brenna model compile|dump|check: builds a model description from its YAML
// source, shows one field by field, and checks one record by record.
#include "commands.h"

#include "mdc.h"

#include "ddd_session.h"
#include "plt/text.h"

#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace brenna {

namespace {

const char kUsage[] =
    "usage: brenna model compile SOURCE -o FILE | model dump [--json] FILE | model check FILE | "
    "model session FILE|--printer NAME";

const char *const kStatusNames[] = {"done", "bad or malformed", "end or absent", "?", "out of memory"};

std::string StatusText(WORD status)
{
    if (status < 5)
        return std::to_string(status) + " (" + kStatusNames[status] + ")";
    return std::to_string(status);
}

// A model file's fault in one line.
std::string FaultText(const std::string &file, const MdcFault &fault)
{
    char where[64];
    std::snprintf(where, sizeof(where), "%u (0x%X)", fault.offset, fault.offset);
    return file + ": fault in the " + fault.file + " file at offset " + where + ": " + fault.what + ": status " +
           StatusText(fault.status);
}

// compile SOURCE -o FILE: writes FILE (and the linked file beside it).
int Compile(int argc, char **argv)
{
    std::string source, output;
    for (int i = 0; i < argc; ++i) {
        if (!std::strcmp(argv[i], "-o") && i + 1 < argc)
            output = argv[++i];
        else if (source.empty() && argv[i][0] != '-')
            source = argv[i];
        else
            return Fail(std::string("model compile: unexpected '") + argv[i] + "'\n" + kUsage);
    }
    if (source.empty() || output.empty())
        return Fail(kUsage);
    std::string text, why;
    if (!ReadInputFile(source, text, why))
        return Fail("model compile: " + why);
    std::string outputName = output.substr(output.find_last_of('/') == std::string::npos
                                               ? 0
                                               : output.find_last_of('/') + 1);
    MbdModel model;
    std::vector<MdcResourceModule> resources;
    std::vector<std::string> warnings;
    MdcError error;
    bool ok = mdc_CompileTextWithResources(text, outputName, model, resources, warnings, error);
    for (const std::string &w : warnings)
        std::fprintf(stderr, "%s:%s warning\n", source.c_str(), w.c_str());
    if (!ok) {
        std::fprintf(stderr, "%s:%d:%d: %s\n", source.c_str(), error.line, error.column, error.message.c_str());
        return 1;
    }
    if (!mbd_WriteFiles(model, output, &why))
        return Fail("model compile: " + why);
    // String-resource modules go beside the model, where the driver looks for them.
    std::string folder = output.substr(0, output.size() - outputName.size());
    for (const MdcResourceModule &m : resources)
        if (!mbd_WriteBytes(folder + m.fileName, m.bytes))
            return Fail("model compile: cannot write " + folder + m.fileName);
    return 0;
}

// dump [--json] FILE: every header field and record as the reader sees them.
int Dump(int argc, char **argv)
{
    bool json = false;
    std::string file;
    for (int i = 0; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--json"))
            json = true;
        else if (file.empty())
            file = argv[i];
        else
            return Fail(kUsage);
    }
    if (file.empty())
        return Fail(kUsage);
    std::string bytes, reason;
    if (!ReadInputFile(file, bytes, reason))
        return Fail("model dump: " + reason);
    MdcModelFiles files;
    WORD status = mdc_OpenHostModel(file, files, reason);
    if (status != 0)
        return Fail("model dump: " + reason + ": status " + StatusText(status));
    std::string text = mdc_DumpModel(files, json);
    mdc_CloseHostModel(files);
    std::fwrite(text.data(), 1, text.size(), stdout);
    // The dump shows a damaged record as far as it reads; the check names the fault.
    MdcFault fault;
    unsigned records = 0;
    if (!mdc_CheckModel(file, fault, records))
        return Fail("model dump: " + FaultText(file, fault));
    return 0;
}

// The machine and per-user registry bases (header fields 30 and 33) are
// followed directly by key names: one without its trailing backslash runs
// into them ("...BR-K2040Stamps"). A warning each; the check still passes.
void WarnRegistryBases(const std::string &file)
{
    MdcModelFiles files;
    std::string reason;
    if (mdc_OpenHostModel(file, files, reason) != 0)
        return;
    const char *const kWhich[] = {"machine", "per-user"};
    for (WORD which = 0; which < 2; ++which) {
        WCHAR *text = nullptr;
        if (ddd_GetRegistryBasePath(&files.main, which, &text) == DDD_OK && text && text[0]) {
            std::u16string base(text);
            if (base.back() != u'\\')
                std::fprintf(stderr, "model check: warning: %s: the %s registry base \"%s\" does not end with a backslash\n",
                             file.c_str(), kWhich[which], plt_ToUtf8(base).c_str());
        }
        if (text)
            GlobalFree(text);
    }
    mdc_CloseHostModel(files);
}

// check FILE: 0 when every record reads, else 1 with the first fault.
int Check(int argc, char **argv)
{
    if (argc != 1)
        return Fail(kUsage);
    std::string bytes, error;
    if (!ReadInputFile(argv[0], bytes, error))
        return Fail("model check: " + error);
    MdcFault fault;
    unsigned records = 0;
    if (!mdc_CheckModel(argv[0], fault, records)) {
        std::printf("%s\n", FaultText(argv[0], fault).c_str());
        return 1;
    }
    std::printf("%s: %u records, no fault\n", argv[0], records);
    WarnRegistryBases(argv[0]);
    return 0;
}

struct Sub {
    const char *name;
    int (*run)(int, char **);
};

const Sub kSubs[] = {{"compile", Compile}, {"dump", Dump}, {"check", Check}, {"session", RunModelSession}};

} // namespace

int RunModel(int argc, char **argv)
{
    if (argc < 1)
        return Fail(kUsage);
    for (const Sub &s : kSubs)
        if (!std::strcmp(s.name, argv[0]))
            return s.run(argc - 1, argv + 1);
    return Fail(std::string("model: unknown subcommand '") + argv[0] + "'\n" + kUsage);
}

} // namespace brenna
