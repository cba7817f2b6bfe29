#include "commands.h"

#include <cstdio>
#include <cstring>

namespace brenna {

int RunRoot(int argc, char **argv);
int RunPrinter(int argc, char **argv);
int RunDemo(int argc, char **argv);
int RunModel(int argc, char **argv);
int RunItem(int argc, char **argv);
int RunHost(int argc, char **argv);
int RunSettings(int argc, char **argv);
int RunCaps(int argc, char **argv);
int RunJobHeader(int argc, char **argv);
int RunFavourites(int argc, char **argv);
int RunColour(int argc, char **argv);

namespace {

const Command kCommands[] = {
    {"root", "root init DIR                       make a new system root", RunRoot},
    {"printer", "printer add|list|data ...           install and list printers; show a printer's printer data", RunPrinter},
    {"model", "model compile|dump|check|session ... build, show and check model descriptions", RunModel},
    {"demo", "demo                                run the main job on the sample model", RunDemo},
    {"item", "item get|set FILE ITEM [VALUE]      read or change a setting in a block file", RunItem},
    {"host", "host pjl | parse|run JOB.prn --out DIR  talk PJL to the host module; a job's pages as PBM", RunHost},
    {"settings", "settings defaults|check --printer NAME [ID=VALUE...]  default settings; check changes", RunSettings},
    {"caps", "caps --printer NAME [DC_NAME]       what DrvDeviceCapabilities answers", RunCaps},
    {"jobheader", "jobheader --printer NAME [ID=VALUE...]  the job header sent for the printer's settings", RunJobHeader},
    {"favourites", "favourites list|show --printer NAME [--user USER] [N]  a user's stored favourites", RunFavourites},
    {"colour", "colour profile FILE | colour match (--profile FILE | --monitor K:G) R,G,B...  colour matching", RunColour},
};

} // namespace

const Command *FindCommand(const char *name)
{
    for (const Command &c : kCommands)
        if (!std::strcmp(c.name, name))
            return &c;
    return nullptr;
}

const char *Usage()
{
    static std::string text;
    if (text.empty()) {
        text = "usage: brenna COMMAND [ARGS]\n"
               "The system root is the folder named by BRENNA_ROOT.\n\ncommands:\n";
        for (const Command &c : kCommands)
            text += std::string("  ") + c.summary + "\n";
    }
    return text.c_str();
}

int Fail(const std::string &message)
{
    std::fprintf(stderr, "brenna: %s\n", message.c_str());
    return 1;
}

} // namespace brenna
